/*
 * Drives the sales delivery note window on the shared sales frame, for editing and for review.
 * build() sets up controls, line defaults, the prescription helper and the posting rules before
 * start(), then applies rights and stored options. Posting runs through callbacks kept in the
 * document's kind; they are renewed before each btOK and btNotOK and reach back into the window
 * for the department, the card and the prescription option. Lines can be filled from an order or
 * from another note. The received amount SK leads the settlement: entering it or choosing a method
 * updates the lines in side(0), and XJS and ZL cannot be typed.
 */
#include "XS_XSDForm.h"

#include "AutoPrescription.h"
#include "RestrictedMedicines.h"
#include "SalesApproval.h"
#include "SalesDeliveryPosting.h"
#include "SalesFill.h"
#include "SalesKinds.h"
#include "SalesSettlement.h"
#include "XS_BHDForm.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "ui/DataGrid.h"
#include "ui/BLL_2.h"
#include "ui/GridSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace sales {

namespace {

// Null and blank text both come out as an empty string, so isEmpty() tests further down also catch
// a code made of spaces.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The keys given here are what amountBox() and amountEntered() are called with, so a renamed
// column has to change in build() and in the settlement methods as well.
SalesHeader noteHeader()
{
    SalesHeader h;
    h.invoice = true;
    h.termColumn = QStringLiteral("SKQX");
    h.termLabel = QStringLiteral("收款期限");
    h.amounts = {{QStringLiteral("TJE"), QStringLiteral("调减")},
                 {QStringLiteral("YJS"), QStringLiteral("应收")},
                 {QStringLiteral("XJS"), QStringLiteral("本次现收")},
                 {QStringLiteral("SK"), QStringLiteral("收款")},
                 {QStringLiteral("ZL"), QStringLiteral("找零")}};
    h.allocation = true;
    h.section = QStringLiteral("XSD");
    return h;
}

}  // namespace

TFormXS_XSD::TFormXS_XSD(QWidget* owner, TFormDM& dm, bool asTab)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_XSD"), DeliveryNoteKind(), noteHeader(), asTab)
{
    build();
}

// build() precedes startReview(), so the document opens in a window whose controls and rules are
// complete.
TFormXS_XSD::TFormXS_XSD(QWidget* owner, TFormDM& dm, const QString& reviewId)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_XSD"), DeliveryNoteKind(), noteHeader(), false, true)
{
    build();
    startReview(QStringLiteral("复核"), reviewId);
}

TFormXS_XSD* TFormXS_XSD::CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormXS_XSD(owner, dm, id);
}

TFormXS_XSD::~TFormXS_XSD() = default;

// A box that was hidden never counts as chosen, even if it is still checked. isHidden() also
// answers correctly before the window is first shown, when isVisible() is false for every child.
bool TFormXS_XSD::lastPriceChosen() const { return !CheckBox_DJ->isHidden() && CheckBox_DJ->isChecked(); }

bool TFormXS_XSD::printsByClass() const { return CheckBox_FL->isChecked(); }

// Steps here depend on each other: prescriptions_ before useDeliveryRules(), the rules before
// start(), and applyPriceRight() before readOptions(), which skips a hidden CheckBox_DJ.
void TFormXS_XSD::build()
{
    addDiscountButtons();
    CheckBox_FL = addOption("CheckBox_FL", QStringLiteral("分类打印"));
    CheckBox_DJ = addOption("CheckBox_DJ", QStringLiteral("使用当前客户最近一次购买价格"));
    // The box reprices the lines: the header's customer entered again.
    connect(CheckBox_DJ, &QCheckBox::clicked, this, [this] {
        // Only a click by the user gets here, since setChecked() does not emit clicked; restoring
        // the option therefore reprices nothing. Approved notes are left alone.
        if (doc_->isOpen() && !doc_->approved())
            enterCustomer(doc_->headerValue(QStringLiteral("DWBM")).toString().trimmed(), false);
    });
    grid_->setTitleSorting(true);
    auto* tbCK = new QToolButton(navigator);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    PopupMenu1 = new QMenu(tbCK);
    PopupMenu1_DHD = PopupMenu1->addAction(QStringLiteral("销售订货单(&D)"));
    PopupMenu1_DHD->setObjectName(QStringLiteral("PopupMenu1_DHD"));
    PopupMenu1_XSD = PopupMenu1->addAction(QStringLiteral("销售出库单(&C)"));
    PopupMenu1_XSD->setObjectName(QStringLiteral("PopupMenu1_XSD"));
    // Both entries share one handler, which tells them apart by the action pointer. The pointer is
    // captured by value because the loop variable is gone by the time an entry is triggered.
    for (QAction* item : {PopupMenu1_DHD, PopupMenu1_XSD})
        connect(item, &QAction::triggered, this, [this, item] { PopupMenu1_DHDClick(item); });
    tbCK->setMenu(PopupMenu1);
    // InstantPopup makes a plain click open the menu; the button has no action of its own.
    tbCK->setPopupMode(QToolButton::InstantPopup);
    navigator->addWidget(tbCK);
    auto* tbBH = new QToolButton(navigator);
    tbBH->setObjectName(QStringLiteral("tbBH"));
    tbBH->setText(QStringLiteral("补货[&H]"));
    connect(tbBH, &QToolButton::clicked, this, &TFormXS_XSD::tbBHClick);
    navigator->addWidget(tbBH);
    addImportAction();
    tbCL = new QAction(QStringLiteral("拆零[&C]"), this);
    tbCL->setObjectName(QStringLiteral("tbCL"));
    toolbar->insertAction(tbExit, tbCL);
    connect(tbCL, &QAction::triggered, this, &TFormXS_XSD::tbCLClick);
    tbCF = new QToolButton(navigator);
    tbCF->setObjectName(QStringLiteral("tbCF"));
    tbCF->setText(QStringLiteral("处方[&I]"));
    connect(tbCF, &QToolButton::clicked, this, &TFormXS_XSD::tbCFClick);
    navigator->addWidget(tbCF);
    // New lines pass the outbound review unless quality control asks for a reviewer.
    doc_->kind().lineDefaults = [this](GoodsDocument& d, int row) {
        // With GspCheck on, the three result columns and the review date are not filled in, so a
        // reviewer has to supply them.
        if (dm_.Settings.GspCheck)
            return;
        for (const char* c : {"BZQK", "ZLZK", "FHJL"})
            d.lines().setValue(row, QString::fromLatin1(c), QStringLiteral("合格"));
        // Falls back to the computer's date when the session day is not valid. Midnight is stored,
        // so the value means a day and no time.
        const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
        d.lines().setValue(row, QStringLiteral("FHRQ"), QDateTime(today, QTime(0, 0)));
    };
    // Must exist before useDeliveryRules(), whose callback copies this pointer; created later, the
    // first set of rules would hold a null one. The default number is read from the ini through
    // the callback when it is asked for, and is empty without an ini.
    prescriptions_ = std::make_shared<AutomaticPrescription>([this] {
        return dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("CFD"), QStringLiteral("DefaultID"), QString())
                              : QString();
    });
    useDeliveryRules();
    usePromotions();
    // The customer is looked up at each check, so a change of customer takes effect at once. With
    // no customer loaded the line is checked as for a non-member.
    rules().lineRules.dailyLimit = [this](GoodsDocument& d, int row, QWidget* owner) {
        return CheckLimitQty(d, row, customer() && customer()->member, owner);
    };
    start();
    auto missing = [this](const char* key) { return CheckOtherRight(dm_, nullptr, QString::fromLatin1(key)); };
    if (dm_.Settings.ALLOW_FKC)
        SetColumnsReadOnly(*grid_, QStringLiteral("SCRQ,YXQZ,CKBM"), false, Qt::blue);
    // The sense flips twice: a missing CanLowPrice right sets LowPriceRefused, which in turn makes
    // mayBelowCost false.
    LowPriceRefused = missing("CanLowPrice");
    rules().options.mayBelowCost = !LowPriceRefused;
    applyPriceRight(CheckBox_DJ);
    // Without the JETJ right both boxes are locked, because the due amount YJS can be typed here
    // just like the reduction TJE.
    if (missing("JETJ")) {
        lockControl(amountBox(QStringLiteral("TJE")));
        lockControl(amountBox(QStringLiteral("YJS")));
    }
    // Settled now and the change follow the received amount; they are not typed.
    amountBox(QStringLiteral("XJS"))->setReadOnly(true);
    amountBox(QStringLiteral("ZL"))->setReadOnly(true);
    // Runs after the rights, so a price box hidden by then is not checked again from the ini.
    readOptions();
    refreshControls();
}

// The session day and settings are copied into the rules, so they age with the window; the
// callbacks read StockDept, AutoPrescription and CardNumber when they run. Calling this again
// replaces the rules in the kind but keeps the same prescriptions_ object.
void TFormXS_XSD::useDeliveryRules()
{
    SalesDeliveryRules rules = MakeSalesDeliveryRules(dm_.Settings);
    rules.sessionDate = dm_.SessionDate;
    rules.stockDepartment = [this] { return StockDept; };
    rules.refresh = [this](GoodsDocument&, bool) {
        customerLoaded();
        refreshControls();
    };
    // The copied shared pointer keeps the helper alive as long as the rules hold it, and every
    // renewal hands over the same object. AutoPrescription is read through the window, so the
    // option in force at posting decides.
    rules.automaticPrescription = [this, made = prescriptions_](db::Connection& c, const QString& id, bool approve,
                                                                 bool prescription, const QString& saleType) {
        made->post(c, id, approve, AutoPrescription, prescription, saleType);
    };
    rules.syncStore = [this](GoodsDocument& doc) {
        // An empty StockDept falls back to the note's own department: with StockDept empty and
        // BMBM "02", the store is synchronised for "02".
        SyncStoreProducts(this, doc.lines(), StockDept.isEmpty() ? text(doc.headerValue(QStringLiteral("BMBM"))) : StockDept);
    };
    // Customer, CZJE and card number are taken at the time of the check, so it sees the note as it
    // then stands.
    doc_->kind().approvalCheck = [this](GoodsDocument& doc, QWidget* owner) {
        return MemberCardAccepted(dm_.MainConnection, text(doc.headerValue(QStringLiteral("DWBM"))),
                                  doc.headerValue(QStringLiteral("CZJE")).toDouble(), CardNumber, dm_.SessionDate, owner);
    };
    UseSalesDeliveryRules(doc_->kind(), std::move(rules));
}

void TFormXS_XSD::PopupMenu1_DHDClick(QAction* sender)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // Comes before the department test, because that test and the pick request read the document's
    // header and not the edit boxes.
    writeHeader();
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    const bool fromOrder = sender == PopupMenu1_DHD;
    const RefSource source = fromOrder ? RefSource::XDD : RefSource::XSD;
    const RefPickResult chosen =
        PickReferenceDocument(this, RefPickRequest{StockDept, text(doc_->headerValue(QStringLiteral("DWBM"))), source,
                                                   SalesSourceColumns(), RefPickMode::Plain});
    // The link follows the item also when nothing was chosen.
    doc_->setHeaderValue(QStringLiteral("ID_DHD"), fromOrder ? chosen.chosenId : QString());
    // Nothing chosen ends here, before any line is touched.
    if (chosen.chosenId.isEmpty())
        return;
    // The context is a snapshot of the window's warehouse and doses, taken after the pick dialog
    // has closed.
    SalesAllocationContext context;
    context.stockDept = StockDept;
    context.deptWarehouse = DefaultWarehouse;
    context.deptWarehouseName = DefaultWarehouseName;
    context.doses = Doses;
    context.owner = this;
    fillLines([&](int& row) {
        RowSet from(dm_.MainConnection);
        ReadSalesSourceLines(dm_.MainConnection, source, chosen.chosenId, from);
        // The quantity column depends on the source: lines of an order are taken by WFSL, those of
        // a delivery note by SL.
        FillFromOrder(dm_, *doc_, from, fromOrder ? QStringLiteral("WFSL") : QStringLiteral("SL"), row, context);
    });
}

void TFormXS_XSD::tbBHClick()
{
    const QString section = QStringLiteral("XSD"), key = QStringLiteral("ID_BHD");
    // Without an ini the request window opens with an empty number and nothing is remembered
    // afterwards.
    const QString last = dm_.IniDefault ? dm_.IniDefault->ReadString(section, key, QString()) : QString();
    std::unique_ptr<TFormXS_BHD> request(TFormXS_BHD::CreateFor(this, dm_, last, QString()));
    request->exec();
    // Whatever exec() returned, the window's current number is stored for next time. It has to be
    // read here, because the unique_ptr deletes the window on return.
    if (dm_.IniDefault)
        dm_.IniDefault->WriteString(section, key, request->currentId());
}

void TFormXS_XSD::approvalChanged(bool approved)
{
    TSalesDocumentForm::approvalChanged(approved);
    // The member hears of the sale after the approval's own message.
    if (approved && customer_->member)
        NotifyMember(dm_.MainConnection, doc_->header(), dm_.Settings.SMS_msgXf, CardNumber);
}

// The rules are renewed first, so the base handler posts with the present session day and
// settings. btNotOKClick does the same.
void TFormXS_XSD::btOKClick()
{
    useDeliveryRules();
    TSalesDocumentForm::btOKClick();
}

void TFormXS_XSD::btNotOKClick()
{
    useDeliveryRules();
    TSalesDocumentForm::btNotOKClick();
}

void TFormXS_XSD::readOptions()
{
    TSalesDocumentForm::readOptions();
    // Without an ini the boxes and AutoPrescription keep the values they have.
    if (!dm_.IniDefault)
        return;
    CheckBox_FL->setChecked(dm_.IniDefault->ReadBool(QStringLiteral("XSD"), QStringLiteral("FL"), false));
    // Comes from the GSP section, unlike the two boxes, and writeOptions() does not write it back:
    // this window only reads it.
    AutoPrescription = dm_.IniDefault->ReadBool(QStringLiteral("GSP"), QStringLiteral("GenerateCFD_HT"), false);
    if (!CheckBox_DJ->isHidden())
        CheckBox_DJ->setChecked(dm_.IniDefault->ReadBool(QStringLiteral("XSD"), QStringLiteral("DJ"), false));
}

void TFormXS_XSD::writeOptions()
{
    TSalesDocumentForm::writeOptions();
    if (!dm_.IniDefault)
        return;
    dm_.IniDefault->WriteBool(QStringLiteral("XSD"), QStringLiteral("DJ"), CheckBox_DJ->isChecked());
    dm_.IniDefault->WriteBool(QStringLiteral("XSD"), QStringLiteral("FL"), CheckBox_FL->isChecked());
}


// ---- Settlement fields ----

void TFormXS_XSD::settlementMethodChosen(bool chosen)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = doc_->headerValue(QStringLiteral("JSFSBM")).toString().trimmed();
    const int m = MethodRow(methods(), code);
    // An unknown method code changes neither the lines nor the amounts.
    if (m < 0)
        return;
    const int kind = methods().value(m, QStringLiteral("LX")).toInt();
    RebuildSettlementLines(doc_->side(0), methods(), m, doc_->currentId(), code);
    // Tab reaches the allocation button only for a several-methods choice; a mouse click still
    // gets through, so btAssignJEClick repeats the test.
    btAssignJE->setFocusPolicy(kind == kSeveralMethods ? Qt::StrongFocus : Qt::NoFocus);
    if (chosen) {
        // Only cash may be over-paid; the received amount is then spread on the new lines.
        doc_->setHeaderValue(QStringLiteral("SK"),
                             ReceivedForMethod(kind, doc_->headerValue(QStringLiteral("SK")),
                                               doc_->headerValue(QStringLiteral("YJS")).toDouble()));
        // While the allocation dialog is open it writes the settlement lines itself; spreading the
        // received amount here as well would overwrite its split.
        if (!allocating)
            ReceivedChanged(*doc_, doc_->side(0));
    }
    showAmounts();
}

// Handles SK, YJS and TJE and ignores other columns. Every refusal returns before the header is
// written, so the former amount stays in the document.
void TFormXS_XSD::amountEntered(const QString& column, const QString& typed)
{
    if (column == QLatin1String("SK")) {
        const int kind = headerMethodKind();
        // With several methods the received amount comes from the allocation dialog; a single
        // typed figure could not say how it is split.
        if (kind == kSeveralMethods) {
            MsgBox(this, QStringLiteral("使用当前结算方式时,不能直接输入[收款金额],应在[结算金额分配]中操作！"),
                   QStringLiteral("提示："), mb::IconWarning);
            return;
        }
        double received = 0;
        // True means the text was rejected, the reverse of SetDecimalFieldText below, where a
        // result means success.
        if (ParseDecimalText(this, NumericFieldInfo{QStringLiteral("收款"), 2}, typed, QStringLiteral("收款"), received))
            return;
        // The figure is tested against YJS before it is stored. On refusal the cursor goes back to
        // the box for another entry.
        if (ReceivedRefused(kind, received, doc_->headerValue(QStringLiteral("YJS")).toDouble()) != ReceivedRefusal::None) {
            MsgBox(this, QStringLiteral("使用当前结算方式时,[收款金额]不能大于[应收金额]！"), QStringLiteral("提示："),
                   mb::IconWarning);
            amountBox(QStringLiteral("SK"))->setFocus();
            return;
        }
        // An emptied box is stored as null and not as 0, which keeps "nothing entered" apart from
        // a typed zero. The settlement lines then follow the new value.
        doc_->setHeaderValue(QStringLiteral("SK"), typed.isEmpty() ? QVariant() : QVariant(received));
        ReceivedChanged(*doc_, doc_->side(0));
    } else if (column == QLatin1String("YJS") || column == QLatin1String("TJE")) {
        const QString label = column == QLatin1String("YJS") ? QStringLiteral("应收") : QStringLiteral("调减");
        const auto v = SetDecimalFieldText(this, NumericFieldInfo{label, 2}, typed, label);
        if (!v)
            return;
        doc_->setHeaderValue(column, *v);
        // Only a typed due amount needs the follow-up by DueTyped; a typed TJE is just stored
        // here.
        if (column == QLatin1String("YJS"))
            DueTyped(*doc_);
    }
}

void TFormXS_XSD::totalChanged()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // The boxes are redrawn only when NoteTotalChanged returns true. Approved notes never get this
    // far, so their amounts are not recalculated.
    if (NoteTotalChanged(*doc_, doc_->side(0)))
        showAmounts();
}

void TFormXS_XSD::btAssignJEClick()
{
    // The kind is tested here too, since the button's focus policy does not keep a mouse click
    // away.
    if (!doc_->isOpen() || headerMethodKind() != kSeveralMethods)
        return;
    // Points are offered for a loaded member only; a non-member or no customer gives 0.
    const double points = customer() && customer()->member ? customer()->customer().value(QStringLiteral("SYJF")).toDouble() : 0;
    // The dialog writes the lines and the header amounts itself; how it closed does not matter.
    allocating = true;
    // allocating is up around this call because settlementMethodChosen() reads it and then leaves
    // the dialog's lines alone. It must be lowered again afterwards, or later method changes would
    // no longer spread SK.
    TakeCheckoutPayment(this, doc_->header(), &doc_->lines(), doc_->side(0), &doc_->side(2), &doc_->side(1), methods(),
                        points);
    allocating = false;
    showAmounts();
    if (btOK->isEnabled())
        btOK->setFocus();
}

void TFormXS_XSD::documentDiscountChanged() { spreadDocumentDiscount(); }

}  // namespace sales
