/*
 * Drives the sales return window on top of the shared sales frame. Both constructors end in
 * build(), which adds the option box and the reference button, installs the posting rules in the
 * document's kind, calls start() and then applies the user's rights. The rules are installed again
 * before each btOK and btNotOK, since they hold a copy of the session day. A reference note fills
 * header and lines inside one fillLines call. On the settlement side, a chosen method rebuilds the
 * lines in side(0), a typed XJS is carried on to them, and a changed total recomputes the amounts
 * to settle.
 */
#include "XS_THDForm.h"

#include "SalesApproval.h"
#include "SalesFill.h"
#include "SalesKinds.h"
#include "SalesReturnPosting.h"
#include "SalesSettlement.h"

#include "SettlementLines.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"
#include "ui/BLL_2.h"
#include "ui/GridSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

namespace sales {

namespace {

// The column keys listed here are the ones amountBox() and amountEntered() use later, so renaming
// "TJE" or "XJS" means changing those places too. The same goes for "XTD", which the option
// methods and btAssignJEClick repeat as a literal.
SalesHeader returnHeader()
{
    SalesHeader h;
    h.invoice = true;
    h.termColumn = QStringLiteral("FKQX");
    h.termLabel = QStringLiteral("付款期限");
    h.amounts = {{QStringLiteral("TJE"), QStringLiteral("调减")},
                 {QStringLiteral("YJS"), QStringLiteral("应付")},
                 {QStringLiteral("XJS"), QStringLiteral("本次现付")}};
    h.allocation = true;
    h.section = QStringLiteral("XTD");
    return h;
}

}  // namespace

TFormXS_THD::TFormXS_THD(QWidget* owner, TFormDM& dm, bool asTab)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_THD"), SalesReturnKind(), returnHeader(), asTab)
{
    build();
}

// build() has to come before startReview(), so that the controls and rules exist when the review
// receives its document number.
TFormXS_THD::TFormXS_THD(QWidget* owner, TFormDM& dm, const QString& reviewId)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_THD"), SalesReturnKind(), returnHeader(), false, true)
{
    build();
    startReview(QStringLiteral("验收"), reviewId);
}

// The review constructor is private, so outside callers get a review window only through this
// function.
TFormXS_THD* TFormXS_THD::CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormXS_THD(owner, dm, id);
}

TFormXS_THD::~TFormXS_THD() = default;

// A hidden box counts as unchecked, whatever state it still holds. isHidden() is used rather than
// !isVisible() because a child of a window not yet shown is not visible, which would give the
// wrong answer during build().
bool TFormXS_THD::lastPriceChosen() const { return !CheckBox_DJ->isHidden() && CheckBox_DJ->isChecked(); }

// The order matters: lineDefaults and the return rules are in the kind before start(), and
// readOptions() follows applyPriceRight() because it leaves a hidden CheckBox_DJ alone.
void TFormXS_THD::build()
{
    addDiscountButtons();
    CheckBox_DJ = addOption("CheckBox_DJ", QStringLiteral("使用当前客户最近一次购买价格"));
    // The box reprices the lines: the header's customer entered again.
    connect(CheckBox_DJ, &QCheckBox::clicked, this, [this] {
        // The signal is clicked, which setChecked() does not emit, so readOptions() can restore
        // the box without entering the customer again and repricing the lines.
        if (doc_->isOpen() && !doc_->approved())
            enterCustomer(doc_->headerValue(QStringLiteral("DWBM")).toString().trimmed(), false);
    });
    auto* tbCK = new QToolButton(navigator);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    connect(tbCK, &QToolButton::clicked, this, &TFormXS_THD::tbCKClick);
    navigator->addWidget(tbCK);
    // Returned goods pass the acceptance unless quality control asks for an acceptor.
    doc_->kind().lineDefaults = [this](GoodsDocument& d, int row) {
        // With GspCheck on, the three result columns and the date stay as they were, for a person
        // to fill in.
        if (dm_.Settings.GspCheck)
            return;
        for (const char* c : {"BZQK", "ZLZK", "YSJL"})
            d.lines().setValue(row, QString::fromLatin1(c), QStringLiteral("合格"));
        // The session day is preferred; the computer's date serves only when no valid session day
        // is set. The time is fixed at midnight, so the column carries just a day.
        const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
        d.lines().setValue(row, QStringLiteral("YSRQ"), QDateTime(today, QTime(0, 0)));
    };
    useReturnRules();
    start();
    // A returned item goes back to a warehouse the operator names.
    SetColumnsReadOnly(*grid_, QStringLiteral("CKBM"), false, Qt::blue);
    // A true result is taken as the right being absent, so a true answer for JETJ locks the TJE
    // box.
    auto missing = [this](const char* key) { return CheckOtherRight(dm_, nullptr, QString::fromLatin1(key)); };
    applyPriceRight(CheckBox_DJ);
    if (missing("JETJ"))
        lockControl(amountBox(QStringLiteral("TJE")));
    readOptions();
    refreshControls();
}

// sessionDate is copied when this runs, while StockDept is read through a callback at the moment
// of posting. Without a fresh call before approval, the posting would keep the day on which the
// window was built.
void TFormXS_THD::useReturnRules()
{
    SalesReturnRules rules = MakeSalesReturnRules(dm_.Settings);
    rules.sessionDate = dm_.SessionDate;
    rules.stockDepartment = [this] { return StockDept; };
    rules.refresh = [this](GoodsDocument&, bool) {
        customerLoaded();
        refreshControls();
    };
    // The customer, CZJE, the card number and the session day are read when the check runs, not
    // when it is installed, so later edits in the header count.
    doc_->kind().approvalCheck = [this](GoodsDocument& doc, QWidget* owner) {
        return MemberCardAccepted(dm_.MainConnection, doc.headerValue(QStringLiteral("DWBM")).toString().trimmed(),
                                  doc.headerValue(QStringLiteral("CZJE")).toDouble(), CardNumber, dm_.SessionDate, owner);
    };
    UseSalesReturnRules(doc_->kind(), std::move(rules));
}

// The rules are replaced before the base handler starts, because that handler works with what the
// kind holds at that time. btNotOKClick keeps the same order.
void TFormXS_THD::btOKClick()
{
    useReturnRules();
    TSalesDocumentForm::btOKClick();
}

void TFormXS_THD::btNotOKClick()
{
    useReturnRules();
    TSalesDocumentForm::btNotOKClick();
}

void TFormXS_THD::tbCKClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const auto text = [](const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); };
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    writeHeader();
    const RefPickResult chosen =
        PickReferenceDocument(this, RefPickRequest{StockDept, text(doc_->headerValue(QStringLiteral("DWBM"))),
                                                   RefSource::XSD, SalesSourceColumns(), RefPickMode::Plain});
    const QString id = chosen.chosenId;
    doc_->setHeaderValue(QStringLiteral("ID_XSD"), id);
    if (id.isEmpty())
        return;
    // The flag carries the result out of the fill, so the message box opens after fillLines has
    // returned and not in the middle of it.
    bool missingCustomer = false;
    fillLines([&](int& row) {
        db::Query note(dm_.MainConnection,
                       QStringLiteral("select DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC from XSD_ZB where ID=:id"));
        note.bind(QStringLiteral("id"), id).exec();
        // If the note cannot be read any more, the fill ends here with no header field or line
        // taken from it.
        if (!note.next())
            return;
        doc_->setHeaderValue(QStringLiteral("DWBM"), note.value(0));
        doc_->setHeaderValue(QStringLiteral("DWMC"), note.value(1));
        // The department's own handling clears the handler; the note's comes after it.
        if (text(doc_->headerValue(QStringLiteral("BMBM"))) != text(note.value(2))) {
            doc_->setHeaderValue(QStringLiteral("BMBM"), note.value(2));
            doc_->setHeaderValue(QStringLiteral("BMMC"), note.value(3));
            DepartmentChanged();
        }
        doc_->setHeaderValue(QStringLiteral("JBRBM"), note.value(4));
        doc_->setHeaderValue(QStringLiteral("JBRMC"), note.value(5));
        showHeader();
        missingCustomer = db::scalar(dm_.MainConnection, QStringLiteral("select count(*) from BM_WLDW where BM=:bm"),
                                     {{QStringLiteral("bm"), text(note.value(0))}})
                              .toInt() == 0;
        // Leaving here skips both customerLoaded() and the line fill, so a customer absent from
        // BM_WLDW brings no lines with it.
        if (missingCustomer)
            return;
        // Balances, member flags and price level of the customer taken over; the lines keep their prices.
        customerLoaded();
        FillReturnFromNote(dm_, *doc_, id, row, ReturnFillContext{StockDept, DefaultWarehouse, DefaultWarehouseName});
    });
    if (missingCustomer)
        MsgBox(this, QStringLiteral("参考单据中的客户不存在！"), QStringLiteral("提示："), mb::IconWarning);
}

void TFormXS_THD::readOptions()
{
    // The base reads its own options first. Without an IniDefault, or with the box hidden, the box
    // keeps its present state; a key never written reads as unchecked.
    TSalesDocumentForm::readOptions();
    if (dm_.IniDefault && !CheckBox_DJ->isHidden())
        CheckBox_DJ->setChecked(dm_.IniDefault->ReadBool(QStringLiteral("XTD"), QStringLiteral("DJ"), false));
}

void TFormXS_THD::writeOptions()
{
    TSalesDocumentForm::writeOptions();
    if (dm_.IniDefault)
        dm_.IniDefault->WriteBool(QStringLiteral("XTD"), QStringLiteral("DJ"), CheckBox_DJ->isChecked());
}



// ---- Settlement fields ----

void TFormXS_THD::settlementMethodChosen(bool chosen)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = doc_->headerValue(QStringLiteral("JSFSBM")).toString().trimmed();
    const int m = MethodRow(methods(), code);
    // A code not found among the methods leaves the settlement lines as they are.
    if (m < 0)
        return;
    const int current = RebuildSettlementLines(doc_->side(0), methods(), m, doc_->currentId(), code);
    // Only a several-methods choice lets the button take focus. NoFocus does not stop a mouse
    // click, which is why btAssignJEClick tests the method kind again.
    btAssignJE->setFocusPolicy(methods().value(m, QStringLiteral("LX")).toInt() == kSeveralMethods ? Qt::StrongFocus
                                                                                                  : Qt::NoFocus);
    // With chosen true the whole XJS goes on the current method's line: an XJS of 120 gives that
    // line a JSJE of 120. With chosen false the lines are rebuilt and no amount is put on them
    // here.
    if (chosen && current >= 0)
        doc_->side(0).setValue(current, QStringLiteral("JSJE"), doc_->headerValue(QStringLiteral("XJS")));
}

void TFormXS_THD::amountEntered(const QString& column, const QString& typed)
{
    const bool paidNow = column == QLatin1String("XJS");
    if (!paidNow && column != QLatin1String("TJE"))
        return;
    const QString label = paidNow ? QStringLiteral("本次现付") : QStringLiteral("调减");
    const auto v = SetDecimalFieldText(this, NumericFieldInfo{label, 2}, typed, label);
    // Text that yields no value ends the entry, and the header keeps its former amount.
    if (!v)
        return;
    doc_->setHeaderValue(column, *v);
    // Only XJS is passed on to the settlement lines; TJE is just stored in the header here.
    if (paidNow)
        ReturnPaidNowChanged(*doc_, doc_->side(0));
}

void TFormXS_THD::totalChanged()
{
    // An approved return keeps its stored amounts, even if loading or showing it reports a total.
    if (!doc_->isOpen() || doc_->approved())
        return;
    documents::UpdateAmountsToSettle(*doc_);
    showAmounts();
}

void TFormXS_THD::btAssignJEClick()
{
    if (!doc_->isOpen() || headerMethodKind() != kSeveralMethods)
        return;
    // The flag stays up exactly as long as the dialog runs. The dialog is given the header and
    // both side tables directly, so the amounts are shown again whatever way it was closed.
    allocating = true;
    AssignSettlementAmounts(this, doc_->header(), doc_->side(0), &doc_->side(1), methods(), QStringLiteral("XTD"), QString());
    allocating = false;
    showAmounts();
    if (btOK->isEnabled())
        btOK->setFocus();
}

void TFormXS_THD::documentDiscountChanged() { spreadDocumentDiscount(); }

}  // namespace sales
