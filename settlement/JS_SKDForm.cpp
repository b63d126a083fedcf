/*
 * Drives the receipt window and the payment window with one set of code; the family given to the
 * constructor supplies the labels, hot key and settings key. Choosing a partner, a department or a
 * check box leads to GetWJSDJ, which lists the partner's open items as the document's lines.
 * Amounts typed in the header or on a line, or spread by the automatic allocation, then pass
 * through the settlement helpers. The document is the shared state: handlers write to it first,
 * then redraw the boxes from it with showTotals or showHeader. The header's entry handlers do
 * nothing without an open document or once it is approved.
 */
#include "JS_SKDForm.h"

#include "MoneySettlement.h"

#include "base/IniFile.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "session/SystemSettings.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

using namespace settlement;

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
QString amountText(const QVariant& v) { return v.isNull() ? QString() : FormatFloatText(12, 2, false, v.toDouble()); }

}  // namespace

TFormJS_SKD::TFormJS_SKD(QWidget* owner, TFormDM& dm, bool asTab)
    : TFormJS_SKD(owner, dm, ReceiptFamily(), "FormJS_SKD", asTab)
{
}

TFormJS_FKD::TFormJS_FKD(QWidget* owner, TFormDM& dm, bool asTab)
    : TFormJS_SKD(owner, dm, PaymentFamily(), "FormJS_FKD", asTab)
{
}

// family_ is a reference, so the family passed in must outlive the window. Virtual calls made
// while build runs reach this class's versions, not those of a derived class, so TFormJS_FKD can
// differ only by its family and object name.
TFormJS_SKD::TFormJS_SKD(QWidget* owner, TFormDM& dm, const SettlementFamily& family, const char* objectName, bool asTab)
    : TMoneyDocumentForm(owner, dm, QString::fromLatin1(objectName), SettlementKind(family), asTab), family_(family),
      methods_(std::make_unique<RowSet>(dm.MainConnection))
{
    build();
}

TFormJS_SKD::~TFormJS_SKD() = default;

void TFormJS_SKD::build()
{
    const bool receipt = family_.K == QLatin1String("SKD");
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(headerPanel);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    // Typed text and the partner button both end in SQL_ZBDWBMSetText; its flag tells EnterPartner
    // whether the text was typed or came from the picker.
    addPartnerRows(2, [this](const QString& t) { SQL_ZBDWBMSetText(t, true); }, [this] { btTSClick(); });
    DBEdit_SS = edit(receipt ? "DBEdit_SS" : "DBEdit_SF", false);
    DBEdit_TJ = edit("DBEdit_TJ", false);
    DBLookupComboboxEh_JSFS = new QComboBox(headerPanel);
    DBLookupComboboxEh_JSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    DBEdit11 = edit("DBEdit11", true);
    addHeaderField(4, 0, family_.amountLabel + QStringLiteral("："), DBEdit_SS, 9);
    addHeaderField(4, 1, QStringLiteral("调减："), DBEdit_TJ, 9);
    addHeaderField(4, 2, QStringLiteral("结算方式："), DBLookupComboboxEh_JSFS, 9);
    addHeaderField(4, 3, QStringLiteral("方式名称："), DBEdit11, 0);
    stSKHJ = new QLabel(headerPanel);
    stSKHJ->setObjectName(receipt ? QStringLiteral("stSKHJ") : QStringLiteral("stFKHJ"));
    stSKHJ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addHeaderField(5, 0, family_.totalLabel + QStringLiteral("："), stSKHJ, 0);
    CheckBox1 = new QCheckBox(family_.advanceBox, headerPanel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setProperty("Tag", 9);
    CheckBox2 = new QCheckBox(family_.onBehalfBox, headerPanel);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setProperty("Tag", 9);
    header()->addWidget(CheckBox1, 5, 2);
    header()->addWidget(CheckBox2, 5, 3);

    // Lines come only from the listing.
    for (QAction* a : navigator->actions())
        if (a->objectName() == QLatin1String("navInsert"))
            a->setVisible(false);
    tbAuto = navigator->addAction(QStringLiteral("自动分配[&K]"));
    tbAuto->setObjectName(QStringLiteral("tbAuto"));
    tbRefresh = navigator->addAction(QStringLiteral("刷新[&R]"));
    tbRefresh->setObjectName(QStringLiteral("tbRefresh"));
    // The number column names the footer row, whose settled-now column shows the lines' total.
    sumColumns = {QStringLiteral("XJS")};
    if (const int g = grid_->columnOf(QStringLiteral("DJID")); g >= 0)
        grid_->columns()[g].footer = QStringLiteral("合 计");
    refreshFooters();

    // editingFinished also fires when the box merely loses focus, so the modified flag tells real
    // typing from passing through; setText in showTotals clears that flag. It is cleared before
    // the handler runs, because a message window opened there takes the focus and would fire the
    // signal again.
    connect(DBEdit_SS, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_SS->isModified()) {
            DBEdit_SS->setModified(false);
            AmountEntered();
        }
    });
    connect(DBEdit_TJ, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_TJ->isModified()) {
            DBEdit_TJ->setModified(false);
            DeductionEntered();
        }
    });
    // activated and clicked come from the user's action, not from setCurrentIndex or setChecked.
    // Showing a loaded document therefore does not run these handlers and relist its lines.
    connect(DBLookupComboboxEh_JSFS, &QComboBox::activated, this, [this] { MethodChosen(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    connect(tbAuto, &QAction::triggered, this, [this] { tbAutoClick(); });
    connect(tbRefresh, &QAction::triggered, this, [this] {
        if (doc_->isOpen() && !doc_->approved() && !CheckBox1->isChecked())
            GetWJSDJ();
    });
    // Open items depend on the department, so a new one lists them afresh. GetWJSDJ reads the
    // department from this box and not from the header, so it sees the new choice even if the
    // header does not hold it yet.
    connect(cbBM, &QComboBox::activated, this, [this] {
        if (doc_->isOpen() && !doc_->approved())
            GetWJSDJ();
    });

    // Creation: the on-behalf choice of this workstation, the deduction right asked quietly.
    if (dm_.IniDefault)
        CheckBox2->setChecked(dm_.IniDefault->ReadBool(family_.iniSection, family_.iniKey, false));
    // Asked once per window: a right granted or withdrawn later takes effect in windows opened
    // afterwards.
    mayDeduct_ = HasOtherRight(dm_.OtherRights, QStringLiteral("JETJ")) || dm_.IsAdmin();
    // The combo box and methods_ must keep the same row order, because MethodChosen and
    // documentLoaded use a combo index as the row in methods_.
    openSettlementMethods(*methods_, DBLookupComboboxEh_JSFS, {0, 1});
    // A line the posting refused is the one the user stands on afterwards.
    auto posting = doc_->kind().posting;
    // The wrapper holds a copy of the earlier posting, so calling it does not call the wrapper
    // again. The exception is rethrown so that the caller still sees the failure; only the line
    // number is kept here, for documentLoaded to use after the lines have been read again.
    doc_->kind().posting = [this, posting](GoodsDocument& d, bool approve) {
        try {
            posting(d, approve);
        } catch (const OpenItemRefused& e) {
            refusedLine_ = e.line();
            throw;
        }
    };
    refreshControls();
}

// An advance takes no deduction whatever the user's rights are, since it has no open items to
// settle.
bool TFormJS_SKD::deductionEditable() const { return mayDeduct_ && !CheckBox1->isChecked(); }

// Sums the lines anew at each call, while the amount and the deduction come from the header. Text
// the user typed but the document did not accept is thus replaced by the stored value.
void TFormJS_SKD::showTotals()
{
    const SettlementTotals t = LineTotals(family_, doc_->lines());
    stSKHJ->setText(FormatFloatText(12, 2, false, t.total));
    DBEdit_SS->setText(doc_->isOpen() ? amountText(doc_->headerValue(QStringLiteral("ZJE"))) : QString());
    DBEdit_TJ->setText(doc_->isOpen() ? amountText(doc_->headerValue(QStringLiteral("TJE"))) : QString());
    refreshFooters();
}

void TFormJS_SKD::showHeader()
{
    TMoneyDocumentForm::showHeader();
    const bool open = doc_->isOpen();
    const QString method = open ? text(doc_->headerValue(QStringLiteral("JSFSBM"))) : QString();
    // findData gives -1 for a method missing from the list, which leaves the combo box without a
    // choice; the name beside it still shows, as it comes from the header.
    DBLookupComboboxEh_JSFS->setCurrentIndex(DBLookupComboboxEh_JSFS->findData(method));
    DBEdit11->setText(open ? text(doc_->headerValue(QStringLiteral("JSFSMC"))) : QString());
    showTotals();
}

// Prepares what the frame's own loading relies on, then calls it, and finally redraws. A new
// document starts without lines and with the default settlement method, if the settings name one;
// a stored one sets the advance box and reads its partner.
void TFormJS_SKD::documentLoaded(GoodsDocument::LoadResult result)
{
    if (result == GoodsDocument::LoadResult::Created) {
        doc_->lines().RemoveFrom(0);
        // A new document takes over the advance box as it stands, so a tick left from the previous
        // document carries on into this one.
        doc_->setHeaderValue(QStringLiteral("BJ"), CheckBox1->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
        if (!dm_.Settings.JSFS.isEmpty()) {
            doc_->setHeaderValue(QStringLiteral("JSFSBM"), dm_.Settings.JSFS);
            const int r = DBLookupComboboxEh_JSFS->findData(dm_.Settings.JSFS);
            if (r >= 0)
                doc_->setHeaderValue(QStringLiteral("JSFSMC"), text(methods_->value(r, QStringLiteral("MC"))));
            // The settlement line exists from the start with amount 0, and gets its amount once
            // one is entered.
            PutSettlementLine(dm_.MainConnection, doc_->side(0), doc_->currentId(), dm_.Settings.JSFS, 0);
        }
        partner_->Close();
    } else if (result == GoodsDocument::LoadResult::Loaded) {
        QSignalBlocker block(CheckBox1);
        CheckBox1->setChecked(text(doc_->headerValue(QStringLiteral("BJ"))) == QLatin1String("T"));
        readPartner();
    }
    // Read again after a failed step, the receipt keeps the amount and the deduction that were
    // typed (and saved by the approval's silent save); only a receipt opened afresh has them
    // recomputed from its lines.
    const bool keepTyped = result == GoodsDocument::LoadResult::Loaded && reloading() && !doc_->approved();
    // Both values must be read before the frame's documentLoaded, which may replace them with
    // figures worked out from the lines. Afterwards it would be too late to tell what the user had
    // typed.
    const QVariant typedAmount = doc_->headerValue(QStringLiteral("ZJE"));
    const QVariant typedDeduction = doc_->headerValue(QStringLiteral("TJE"));
    TMoneyDocumentForm::documentLoaded(result);
    if (keepTyped) {
        if (doc_->headerValue(QStringLiteral("ZJE")) != typedAmount)
            doc_->setHeaderValue(QStringLiteral("ZJE"), typedAmount);
        if (doc_->headerValue(QStringLiteral("TJE")) != typedDeduction)
            doc_->setHeaderValue(QStringLiteral("TJE"), typedDeduction);
        // The settlement line has to be matched again to the amount just put back.
        SettlementLineFollows(*doc_);
    }
    ShowWLDWYE();
    showHeader();
    // The line is looked up by its XH, since its row index may differ after the reload. The number
    // is reset even without a match, so a later load does not jump to an old line.
    if (refusedLine_ > 0) {
        for (int r = 0; r < doc_->lines().count(); ++r)
            if (doc_->lines().value(r, QStringLiteral("XH")).toInt() == refusedLine_)
                setCurrentLine(r, QStringLiteral("XJS"));
        refusedLine_ = 0;
    }
}

void TFormJS_SKD::writeHeader()
{
    TMoneyDocumentForm::writeHeader();
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString bj = CheckBox1->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    // Written only when it differs; a null BJ reads as empty text and so becomes T or F here.
    if (text(doc_->headerValue(QStringLiteral("BJ"))) != bj)
        doc_->setHeaderValue(QStringLiteral("BJ"), bj);
}

void TFormJS_SKD::refreshControls()
{
    TMoneyDocumentForm::refreshControls();
    if (!CheckBox1)
        return;
    const bool open = doc_->isOpen();
    const bool approved = doc_->approved();
    CheckBox1->setEnabled(open && !approved);
    CheckBox2->setVisible(!approved);
    // The box is enabled, writable and reachable by keyboard under one condition, so these three
    // settings must change together. CheckBox1Click calls refreshControls for this reason.
    const bool deduct = open && !approved && deductionEditable();
    DBEdit_TJ->setReadOnly(!deduct);
    DBEdit_TJ->setFocusPolicy(deduct ? Qt::StrongFocus : Qt::NoFocus);
    DBEdit_TJ->setEnabled(deduct);
    tbAuto->setEnabled(open && !approved);
    tbRefresh->setEnabled(open && !approved);
    // Only an advance document has a settlement history of its own.
    btJSLC->setEnabled(approved && text(doc_->headerValue(QStringLiteral("BJ"))) == QLatin1String("T"));
    ShowWLDWYE();
}

// Takes over the partner together with its own department and handler, or the operator's where the
// partner has none. For example, a partner with an empty LLBM gets OperatorDept in BMBM. Empty
// text keeps the present partner and lists its items again; other text that leads to no choice
// changes nothing in the header and returns the focus to the code.
void TFormJS_SKD::SQL_ZBDWBMSetText(const QString& typed, bool fromTyping)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    PartnerEntryOptions o;
    o.emptyKeepsPartner = true;
    o.cancelKeepsPartner = true;
    RowSet found(dm_.MainConnection);
    const PartnerEntry r = EnterPartner(dm_, this, typed, fromTyping, o, found);
    if (r == PartnerEntry::Chosen) {
        doc_->setHeaderValue(QStringLiteral("DWBM"), text(found.value(0, QStringLiteral("BM"))));
        doc_->setHeaderValue(QStringLiteral("DWMC"), text(found.value(0, QStringLiteral("MC"))));
        const QString dept = text(found.value(0, QStringLiteral("LLBM")));
        const QString person = text(found.value(0, QStringLiteral("LLR")));
        doc_->setHeaderValue(QStringLiteral("BMBM"), dept.isEmpty() ? dm_.OperatorDept : dept);
        doc_->setHeaderValue(QStringLiteral("JBRBM"), person.isEmpty() ? dm_.OperatorCode : person);
        partner_->Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", text(found.value(0, QStringLiteral("BM")))}});
        // The frame's showHeader runs before GetWJSDJ because the listing takes the department
        // from cbBM, which must first show the new partner's department.
        TMoneyDocumentForm::showHeader();
        DepartmentChosen();
        HandlerChosen();
        ShowWLDWYE();
        GetWJSDJ();
    } else if (typed.trimmed().isEmpty()) {
        GetWJSDJ();
    } else {
        DBEdit_DW->setFocus();
    }
    showHeader();
}

void TFormJS_SKD::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    QString code, name;
    if (PickPartner(code, name, family_.pickerKind) && !code.isEmpty())
        SQL_ZBDWBMSetText(code, false);
}

// Replaces the document's lines with the open items for the partner, department and date. For an
// advance, or while partner or department is missing, the list stays empty and so do the lines.
// The order matters: fill the lines, total them, tell the grid, then redraw.
void TFormJS_SKD::GetWJSDJ()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString partner = text(doc_->headerValue(QStringLiteral("DWBM")));
    const QString dept = cbBM->currentIndex() >= 0 ? cbBM->currentData().toString() : QString();
    QList<OpenItem> items;
    // With the on-behalf box ticked no department is passed to the listing, yet one must still be
    // chosen for anything to be listed.
    if (!CheckBox1->isChecked() && !partner.isEmpty() && !dept.isEmpty())
        items = ListOpenItems(dm_.MainConnection, family_, partner, CheckBox2->isChecked() ? QString() : dept, DateRQ->date());
    FillOpenItems(*doc_, items);
    // Nothing is settled yet; the amount received stays as typed for the allocation.
    ApplyLineTotals(family_, *doc_, this, false);
    linesReset();
    setCurrentLine(0);
    showTotals();
}

void TFormJS_SKD::tbAutoClick()
{
    if (!doc_->isOpen() || doc_->approved() || CheckBox1->isChecked())
        return;
    // A cell still being edited is stored first; otherwise its value would reach the line after
    // the allocation and upset it.
    grid_->commitEdit();
    // A toolbar button does not take the focus when clicked, so the amount box may not have
    // reported its text yet. It is read here so that the allocation works with the amount shown.
    AmountEntered();
    AutoAllocate(family_, *doc_, this);
    linesReset();
    showTotals();
}

void TFormJS_SKD::AmountEntered()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // No result means the text was refused: the header stays as it was and showTotals puts the old
    // amount back. A cleared box gives null, stored as 0.0, whereas a cleared deduction stays
    // null.
    const auto v = SetDecimalFieldText(this, NumericFieldInfo{family_.amountLabel, 2}, DBEdit_SS->text(), family_.amountLabel);
    if (v) {
        // ZJE goes into the header first, since the two calls below receive just the document and
        // take the amount from there.
        doc_->setHeaderValue(QStringLiteral("ZJE"), v->isNull() ? QVariant(0.0) : *v);
        AmountReceivedChanged(family_, *doc_, deductionEditable());
        SettlementLineFollows(*doc_);
    }
    showTotals();
}

void TFormJS_SKD::DeductionEntered()
{
    if (!doc_->isOpen() || doc_->approved() || !deductionEditable())
        return;
    const auto v = SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("调减"), 2}, DBEdit_TJ->text(), QStringLiteral("调减"));
    if (v) {
        doc_->setHeaderValue(QStringLiteral("TJE"), *v);
        DeductionChanged(family_, *doc_);
    }
    showTotals();
}

void TFormJS_SKD::MethodChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = DBLookupComboboxEh_JSFS->currentIndex();
    if (r < 0 || r >= methods_->count())
        return;
    const QString code = text(methods_->value(r, QStringLiteral("BM")));
    doc_->setHeaderValue(QStringLiteral("JSFSBM"), code);
    doc_->setHeaderValue(QStringLiteral("JSFSMC"), text(methods_->value(r, QStringLiteral("MC"))));
    // A null ZJE converts to 0, so choosing the method before entering an amount is possible.
    PutSettlementLine(dm_.MainConnection, doc_->side(0), doc_->currentId(), code,
                      doc_->headerValue(QStringLiteral("ZJE")).toDouble());
    DBEdit11->setText(text(doc_->headerValue(QStringLiteral("JSFSMC"))));
}

void TFormJS_SKD::CheckBox1Click()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const bool advance = CheckBox1->isChecked();
    doc_->setHeaderValue(QStringLiteral("BJ"), advance ? QStringLiteral("T") : QStringLiteral("F"));
    // As an advance the whole amount is unsettled: with ZJE at 500, WJS becomes 500, while the
    // deduction and EJS are emptied. GetWJSDJ then clears the lines because the box is ticked.
    // Unticking empties EJS and WJS and lists the open items again.
    if (advance) {
        doc_->setHeaderValue(QStringLiteral("TJE"), QVariant());
        doc_->setHeaderValue(QStringLiteral("EJS"), QVariant());
        doc_->setHeaderValue(QStringLiteral("WJS"), doc_->headerValue(QStringLiteral("ZJE")).toDouble());
    } else {
        doc_->setHeaderValue(QStringLiteral("EJS"), QVariant());
        doc_->setHeaderValue(QStringLiteral("WJS"), QVariant());
    }
    GetWJSDJ();
    refreshControls();
}

void TFormJS_SKD::CheckBox2Click()
{
    // The check for an approved document is left to GetWJSDJ.
    if (doc_->isOpen())
        GetWJSDJ();
}

// Posting and its reversal change the partner's balances, so the partner is read again before they
// are shown. After an approval the lines stay as posted.
void TFormJS_SKD::approvalChanged(bool approved)
{
    readPartner();
    // The unapproved receipt shows the partner's open items again.
    if (!approved && !CheckBox1->isChecked())
        GetWJSDJ();
    showHeader();
    ShowWLDWYE();
}

void TFormJS_SKD::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("ZJE"))
        DBEdit_SS->setFocus();
    else if (column == QLatin1String("JSFSBM"))
        DBLookupComboboxEh_JSFS->setFocus();
    else
        TMoneyDocumentForm::focusHeaderField(column);
}

void TFormJS_SKD::lineFieldChanged(int row, const QString& field)
{
    TMoneyDocumentForm::lineFieldChanged(row, field);
    // A line's amount settled now makes the amount received the lines' total, without deduction.
    if (field == QLatin1String("XJS"))
        ApplyLineTotals(family_, *doc_, this);
    showTotals();
}

void TFormJS_SKD::linesChanged()
{
    // Here the amount received follows the lines, unlike in GetWJSDJ, which passes false to keep
    // it.
    ApplyLineTotals(family_, *doc_, this);
    showTotals();
}

void TFormJS_SKD::closeEvent(QCloseEvent* event)
{
    // The frame decides first whether the window may close. If it refuses, the on-behalf choice is
    // not saved; otherwise it is stored under the section and key that build reads for the next
    // window.
    TMoneyDocumentForm::closeEvent(event);
    if (event->isAccepted() && dm_.IniDefault)
        dm_.IniDefault->WriteBool(family_.iniSection, family_.iniKey, CheckBox2->isChecked());
}

bool TFormJS_SKD::RunCommand(int command)
{
    // True means the command is dealt with. Commands 401 and 361 return true on an approved or
    // closed document as well, so they do nothing there and do not reach the frame.
    const bool editable = doc_->isOpen() && !doc_->approved();
    if (command == 401) {
        if (editable) {
            DBEdit_DW->setFocus();
            btTSClick();
        }
        return true;
    }
    if (command == 361) {
        if (editable) {
            grid_->view()->setFocus();
            // Without a current line the index is negative, and max moves it to the first row.
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("XJS"));
        }
        return true;
    }
    if (command == 151)
        return true;
    if (focusCommand(command, {{121, DBEdit_DW}, {311, DBEdit_TJ}, {family_.amountHotKey, DBEdit_SS}, {341, DBLookupComboboxEh_JSFS}}))
        return true;
    return TMoneyDocumentForm::RunCommand(command);
}
