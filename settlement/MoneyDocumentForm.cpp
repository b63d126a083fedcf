/*
 * Supplies the shared frame of the money windows: department, handler, note, history and voucher
 * buttons, and optional partner rows. The constructor builds the controls, applies the kind's row
 * of window options if it has one, and starts the form; derived windows then add their own fields.
 * Data runs from the header to the controls in showHeader and back through the Chosen handlers and
 * writeHeader. RunCommand filters a command by kind and document state before acting on it or
 * passing it down to the goods-document form.
 */
#include "MoneyDocumentForm.h"

#include "ui/HotKeys.h"

#include "MoneyDocument.h"
#include "MoneyPartnerEntry.h"

#include "session/DMForm.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QDateEdit>
#include <QVBoxLayout>

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

MoneyWindowOptions row(const char* k)
{
    MoneyWindowOptions o;
    o.K = QString::fromLatin1(k);
    return o;
}

// Each row sets only what differs from the defaults of MoneyWindowOptions. A kind without a row
// gets no options at all, so code that reads options_ has to test the pointer first.
QList<MoneyWindowOptions> description()
{
    MoneyWindowOptions zcd = row("ZCD");
    zcd.historyCaption = QStringLiteral("结算历程(&H)");
    zcd.historyWindow = QStringLiteral("TFormCX_JSLC");
    zcd.hotKeys = {102, 111, 121, 161, 322, 341, 352, 361, 401, 501, 502, 801};
    zcd.printTitle = QStringLiteral("支出单");

    MoneyWindowOptions hxd = row("HXD");
    hxd.settlementMethod = false;
    hxd.twoGrids = true;
    hxd.defaultMethod = false;
    hxd.splitApproval = true;
    hxd.exportLines = false;
    hxd.voucherAlwaysEnabled = true;
    hxd.hotKeys = {102, 111, 121, 161, 352, 401, 501, 502};
    hxd.printTitle = QStringLiteral("核销单");

    MoneyWindowOptions fsd = row("FSD");
    fsd.partnerEntry = false;
    fsd.operatorDefaults = true;
    fsd.dateNeedsRight = true;
    fsd.historyCaption = QStringLiteral("摊销历程(&C)");
    fsd.historyWindow = QStringLiteral("TFormCX_TXLC");
    fsd.hotKeys = {102, 111, 161, 341, 352, 361, 501, 502, 801};
    fsd.printTitle = QStringLiteral("待摊费用发生单");

    MoneyWindowOptions txd = row("TXD");
    txd.partnerEntry = false;
    txd.settlementMethod = false;
    txd.layoutKey = QStringLiteral("TXD");
    txd.defaultMethod = false;
    txd.operatorDefaults = true;
    txd.dateNeedsRight = true;
    txd.splitApproval = true;
    txd.exportLines = false;
    txd.hotKeys = {102, 111, 141, 161, 352, 361, 501, 502, 801};
    txd.printTitle = QStringLiteral("待摊费用摊销单");
    return {zcd, hxd, fsd, txd};
}

}  // namespace

const MoneyWindowOptions* FindMoneyWindowOptions(const QString& kind)
{
    // The list is built once and never changed, so the pointers handed out stay valid for the rest
    // of the program; the form keeps one in options_.
    static const QList<MoneyWindowOptions> rows = description();
    for (const MoneyWindowOptions& o : rows)
        if (o.K == kind)
            return &o;
    return nullptr;
}

void ShowAmortisationHistory(const QString& kind, const QVariantMap& header)
{
    // The request takes a pointer to a record that may be written to. The copy keeps the caller's
    // header out of reach and lives until Run returns.
    QVariantMap record = header;
    Pickers::Request request{{{QStringLiteral("DocKind"), kind}}};
    request.record = &record;
    Pickers::Run(QStringLiteral("TFormCX_TXLC"), request);
}

TMoneyDocumentForm::TMoneyDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName,
                                       const DocumentKindDecl& declaration, bool asTab)
    : TGoodsDocumentForm(owner, dm, objectName, declaration, asTab),
      departments_(std::make_unique<RowSet>(dm.MainConnection)), handlers_(std::make_unique<RowSet>(dm.MainConnection)),
      partner_(std::make_unique<RowSet>(dm.MainConnection))
{
    // Replaces the check for changes by another user with the one for money documents. It reads
    // doc_->kind() when called, so it sees later changes to the kind.
    doc_->context().stateChanged = [this](QWidget* owner, const QVariantMap& header, const QString&) {
        return MoneyStateChanged(dm_.MainConnection, doc_->kind(), owner, header);
    };
    cbBM = new QComboBox(headerPanel);
    cbBM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    cbJBR = new QComboBox(headerPanel);
    cbJBR->setObjectName(QStringLiteral("DBLookupComboboxEh_JBR"));
    addHeaderField(0, 2, QStringLiteral("部    门："), cbBM, 9);
    // The caption is fixed here from the declaration; a derived window that clears the kind's
    // buyerLabel afterwards does not change it.
    addHeaderField(0, 3, declaration.buyerLabel + QStringLiteral("："), cbJBR, 9);
    // A memo: Enter moves on, Ctrl+Enter starts a new line.
    Edit_BZ = new QPlainTextEdit(headerPanel);
    Edit_BZ->setObjectName(QStringLiteral("DBMemo_BZ"));
    Edit_BZ->setTabChangesFocus(true);
    Edit_BZ->setMaximumHeight(Edit_BZ->fontMetrics().lineSpacing() * 3);
    MemoEnterKeys(Edit_BZ);
    addHeaderField(1, 0, QStringLiteral("备    注："), Edit_BZ, 9);
    addShownHeaderField(1, 1, QStringLiteral("制 单 人："), QStringLiteral("ZDR"));
    addShownHeaderField(1, 2, QStringLiteral("审 核 人："), QStringLiteral("SHR"));
    btJSLC = new QPushButton(QStringLiteral("结算历程(&H)"), headerPanel);
    btJSLC->setObjectName(QStringLiteral("btJSLC"));
    btDYPZ = new QPushButton(QStringLiteral("调阅凭证(&L)"), headerPanel);
    btDYPZ->setObjectName(QStringLiteral("btDYPZ"));
    // The header's fourth field (the handler) takes the columns where the goods documents keep
    // their approval buttons: the money documents keep theirs in a column pair of their own.
    header()->removeWidget(btOK);
    header()->removeWidget(btNotOK);
    // removeWidget takes a button out of the layout only. It remains a child of its panel and gets
    // its new cell here.
    header()->addWidget(btOK, 0, 8);
    header()->addWidget(btNotOK, 0, 9);
    header()->addWidget(btJSLC, 1, 8);
    header()->addWidget(btDYPZ, 1, 9);
    connect(btJSLC, &QPushButton::clicked, this, [this] { showHistory(); });
    connect(btDYPZ, &QPushButton::clicked, this, [this] { showVoucher(); });
    // Qt calls slots in the order they were connected. This one therefore runs before a slot that
    // a derived constructor adds to the same signal, and the amortisation window relies on finding
    // the new department in the header.
    connect(cbBM, &QComboBox::activated, this, [this] { DepartmentChosen(); });
    connect(cbJBR, &QComboBox::activated, this, [this] { HandlerChosen(); });
    if (!doc_->hasLines()) {
        // A document of its header alone: no grid, nothing to export or lay out.
        grid_->hide();
        navigator->hide();
        tbDC->setVisible(false);
        tbSZBL->setVisible(false);
    }
    options_ = FindMoneyWindowOptions(declaration.K);
    if (options_) {
        btJSLC->setVisible(!options_->historyCaption.isEmpty());
        if (!options_->historyCaption.isEmpty())
            btJSLC->setText(options_->historyCaption);
        // hasLines() is tested again because setVisible(true) would bring back the buttons hidden
        // above for a document without lines.
        tbDC->setVisible(options_->exportLines && doc_->hasLines());
        // Only a kind with a layout of its own offers the column layout.
        tbSZBL->setVisible(!options_->layoutKey.isEmpty() && doc_->hasLines());
    }
    // Before start(), because showHeader selects the department by looking its code up in this
    // box.
    openDepartments(cbBM, *departments_, false);
    // Virtual calls made from here reach this class's versions, not those of a derived window
    // still under construction. Such a window has to refresh itself at the end of its own
    // constructor.
    start();
}

// Takes two grid rows, the partner in the given one and the four balances in the next. Both
// callbacks are called without a test, so neither may be empty.
void TMoneyDocumentForm::addPartnerRows(int row, std::function<void(const QString& text)> entered, std::function<void()> pick)
{
    DBEdit_DW = new QLineEdit(headerPanel);
    DBEdit_DW->setObjectName(QStringLiteral("DBEdit_DW"));
    DBEdit_DW->setMaxLength(15);
    btTS = new QPushButton(QStringLiteral("..."), headerPanel);
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setProperty("Tag", 9);
    DBEdit_DWMC = new QLineEdit(headerPanel);
    DBEdit_DWMC->setObjectName(QStringLiteral("DBEdit_DWMC"));
    DBEdit_DWMC->setReadOnly(true);
    addHeaderField(row, 0, QStringLiteral("往来单位："), DBEdit_DW, 9);
    header()->addWidget(btTS, row, 2);
    addHeaderField(row, 2, QStringLiteral("名    称："), DBEdit_DWMC, 0);
    stYUSYE = addBalanceField(row + 1, 0, "stYUSYE", QStringLiteral("预收余额"));
    stYUFYE = addBalanceField(row + 1, 1, "stYUFYE", QStringLiteral("预付余额"));
    stYINSYE = addBalanceField(row + 1, 2, "stYINSYE", QStringLiteral("应收余额"));
    stYINFYE = addBalanceField(row + 1, 3, "stYINFYE", QStringLiteral("应付余额"));
    connect(DBEdit_DW, &QLineEdit::editingFinished, this, [this, entered = std::move(entered)] {
        // Leaving the field unchanged also emits editingFinished. Clearing the mark before the
        // call keeps a signal raised during it from entering the same code twice.
        if (DBEdit_DW->isModified()) {
            DBEdit_DW->setModified(false);
            entered(DBEdit_DW->text());
        }
    });
    connect(btTS, &QPushButton::clicked, this, std::move(pick));
}

void TMoneyDocumentForm::readPartner()
{
    // With no document or a blank code the row set is closed, so the former partner's row does not
    // linger.
    const QString code = doc_->isOpen() ? text(doc_->headerValue(QStringLiteral("DWBM"))) : QString();
    if (code.isEmpty())
        partner_->Close();
    else
        partner_->Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", code}});
}

void TMoneyDocumentForm::ShowWLDWYE()
{
    if (!DBEdit_DW)
        return;
    // Balances are handed over by position: advance received, advance paid, receivable, payable.
    // The row comes from partner_, which this method does not read again, so readPartner has to
    // run first after a change of partner.
    QLabel* const boxes[4] = {stYUSYE, stYUFYE, stYINSYE, stYINFYE};
    const bool named = doc_->isOpen() && !text(doc_->headerValue(QStringLiteral("DWBM"))).isEmpty();
    settlement::ShowPartnerBalances(boxes, named ? partner_.get() : nullptr);
}

void TMoneyDocumentForm::showHistory()
{
    // The amortisation history opens only for an approved document; on an unapproved one the call
    // does nothing. Kinds with another history window, or without options, go on to the settlement
    // history.
    if (options_ && options_->historyWindow == QLatin1String("TFormCX_TXLC")) {
        if (doc_->approved())
            ShowAmortisationHistory(doc_->kind().K, doc_->headerRecord());
        return;
    }
    showSettlementHistory();
}

// Defaulted here, where RowSet is a complete type, as the unique_ptr members need for their
// deletion.
TMoneyDocumentForm::~TMoneyDocumentForm() = default;

void TMoneyDocumentForm::fillHandlers()
{
    // The list depends on the header's department, so it must be loaded again after every change
    // of BMBM.
    LoadEmployeeLookup(dm_, *handlers_, text(doc_->headerValue(QStringLiteral("BMBM"))), doc_->kind().posts, QString());
    FillLookupBox(cbJBR, *handlers_, QStringLiteral("BM"), QStringLiteral("MC"));
    // A handler who is not in the list gives index -1: the box shows nobody while the header keeps
    // the code.
    cbJBR->setCurrentIndex(cbJBR->findData(text(doc_->headerValue(QStringLiteral("JBRBM")))));
}

void TMoneyDocumentForm::showHeader()
{
    const bool open = doc_->isOpen();
    // Index -1 clears the box when no document is open.
    cbBM->setCurrentIndex(open ? cbBM->findData(text(doc_->headerValue(QStringLiteral("BMBM")))) : -1);
    if (open)
        fillHandlers();
    else
        cbJBR->setCurrentIndex(-1);
    Edit_BZ->setPlainText(open ? text(doc_->headerValue(QStringLiteral("BZ"))) : QString());
    // The partner fields exist only in windows that called addPartnerRows.
    if (DBEdit_DW) {
        DBEdit_DW->setText(open ? text(doc_->headerValue(QStringLiteral("DWBM"))) : QString());
        DBEdit_DWMC->setText(open ? text(doc_->headerValue(QStringLiteral("DWMC"))) : QString());
    }
}

void TMoneyDocumentForm::documentLoaded(GoodsDocument::LoadResult result)
{
    if (result == GoodsDocument::LoadResult::Created) {
        doc_->setHeaderValue(QStringLiteral("ZY"), QString());
        doc_->setHeaderValue(QStringLiteral("BZ"), QString());
        if (options_ && options_->operatorDefaults) {
            doc_->setHeaderValue(QStringLiteral("BMBM"), dm_.OperatorDept);
            doc_->setHeaderValue(QStringLiteral("JBRBM"), dm_.OperatorCode);
        }
    }
    // A stored document's totals are recomputed without rewriting what depends on them.
    FEditing = result != GoodsDocument::LoadResult::Loaded;
    // FEditing is lowered for a stored document during this call only. Totals callbacks that test
    // it then leave their results alone, and it has to be up again before the operator edits.
    TGoodsDocumentForm::documentLoaded(result);
    FEditing = true;
    // The source documents' dates in the lines show as the money documents print them.
    const auto showDates = [](RowSet& rows) {
        // Row sets without a DJRQ column are left as they are.
        const int c = rows.columnIndex(QStringLiteral("DJRQ"));
        if (c < 0)
            return;
        // The display settings are copied and only the format is replaced, so the column's other
        // settings survive.
        RowSet::Column::Display d = rows.columns()[c].display;
        d.format = QStringLiteral("yyyy/MM/dd");
        rows.SetDisplay(c, d);
    };
    showDates(doc_->lines());
    for (int i = 0; i < doc_->sideCount(); ++i)
        showDates(doc_->side(i));
    showHeader();
}

void TMoneyDocumentForm::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    // An approved document's header is not touched, even if the memo shows something else.
    if (!doc_->isOpen() || doc_->approved())
        return;
    // The column keeps 250 characters.
    const QString note = Edit_BZ->toPlainText().left(250);
    // Both sides are compared without outer blanks: with "ab" stored, "ab " in the memo writes
    // nothing. A real change stores the note with its blanks.
    if (text(doc_->headerValue(QStringLiteral("BZ"))) != note.trimmed())
        doc_->setHeaderValue(QStringLiteral("BZ"), note);
}

void TMoneyDocumentForm::refreshControls()
{
    TGoodsDocumentForm::refreshControls();
    const bool approved = doc_->approved();
    btJSLC->setEnabled(approved);
    // A kind with voucherAlwaysEnabled, such as HXD, can open the voucher before approval as well.
    btDYPZ->setEnabled(approved || (options_ && options_->voucherAlwaysEnabled));
    // Only the kinds whose row says so keep the date of an unapproved document to ChangeBillRQ.
    if (options_ && !options_->dateNeedsRight && doc_->isOpen() && !approved)
        DateRQ->setEnabled(true);
    // With no document open, showHeader empties the controls of what the last one left in them.
    if (!doc_->isOpen())
        showHeader();
}

void TMoneyDocumentForm::DepartmentChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = cbBM->currentIndex();
    const QString code = r >= 0 ? cbBM->currentData().toString() : QString();
    if (code.isEmpty())
        return;
    // The box index serves as a row number of departments_, so both must keep the same order.
    if (r < departments_->count())
        doc_->setHeaderValue(QStringLiteral("BMMC"), text(departments_->value(r, QStringLiteral("MZ"))));
    // Going from department "01" to "02" clears the handler; choosing "01" again keeps the handler
    // and only renews the department's name.
    if (text(doc_->headerValue(QStringLiteral("BMBM"))) != code) {
        doc_->setHeaderValue(QStringLiteral("BMBM"), code);
        // Another department's handler is no handler of this one.
        doc_->setHeaderValue(QStringLiteral("JBRBM"), QString());
        doc_->setHeaderValue(QStringLiteral("JBRMC"), QString());
    }
    // Last, because the handler list is loaded for the BMBM now in the header.
    fillHandlers();
}

void TMoneyDocumentForm::HandlerChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = cbJBR->currentIndex();
    // The index is a row of handlers_ as last filled; -1 means nothing is selected and leaves the
    // header alone.
    if (r < 0 || r >= handlers_->count())
        return;
    doc_->setHeaderValue(QStringLiteral("JBRBM"), handlers_->value(r, QStringLiteral("BM")));
    doc_->setHeaderValue(QStringLiteral("JBRMC"), handlers_->value(r, QStringLiteral("MC")));
}

void TMoneyDocumentForm::focusHeaderField(const QString& column)
{
    // Derived windows try their own columns first and pass the rest here. A column unknown here
    // too leaves the focus where it is.
    if (column == QLatin1String("DWBM") && DBEdit_DW)
        DBEdit_DW->setFocus();
    else if (column == QLatin1String("BMBM"))
        cbBM->setFocus();
    else if (column == QLatin1String("JBRBM"))
        cbJBR->setFocus();
}

// Null in a window without partner rows.
QWidget* TMoneyDocumentForm::newDocumentEntry() { return DBEdit_DW; }

bool TMoneyDocumentForm::accountListed(const RowSet& accounts, const QVariant& typed)
{
    // Blank input is accepted, so an account can be cleared; any other code has to match a listed
    // BM exactly once outer blanks are removed.
    const QString code = typed.toString().trimmed();
    if (code.isEmpty())
        return true;
    for (int r = 0; r < accounts.count(); ++r)
        if (accounts.value(r, QStringLiteral("BM")).toString().trimmed() == code)
            return true;
    return false;
}

QString TMoneyDocumentForm::exportTitle() const { return dm_.Settings.DWMC + doc_->kind().caption; }

// True means the command is dealt with, including when it is deliberately ignored. The tests run
// from the widest to the narrowest: the kind's set, the document's state, the commands handled
// here, the focus moves, then the goods-document form.
bool TMoneyDocumentForm::RunCommand(int command)
{
    const bool open = doc_->isOpen();
    // A command outside the kind's set does nothing.
    if (options_ && command != 101 && command != 421 && command != 701 && command != 702 &&
        !options_->hotKeys.contains(command))
        return true;
    // Beside the frame's four, a command acts only on an open document, and but for the
    // unapproval only while it is unapproved.
    const bool always = command == 101 || command == 421 || command == 701 || command == 702;
    // Of the remaining commands, 161 on an approved document stops here while 502 passes; on a
    // closed document both stop.
    if (!always && (!open || (doc_->approved() && command != 502)))
        return true;
    switch (command) {
    case 502:
        // Unapproval is the one command of an approved document beside the frame's own.
        if (open && btNotOK->isEnabled()) {
            Operation op(this, QStringLiteral("取消审核失败！"));
            btNotOKClick();
        }
        return true;
    case 404:
    case 409:
        // No medicine on these documents.
        return true;
    case 361:
        if (open && !doc_->approved() && doc_->hasLines()) {
            grid_->view()->setFocus();
            // The second column the grid shows, in the order it shows them.
            const QHeaderView* header = grid_->view()->horizontalHeader();
            QString field;
            // The grid is walked in screen order, since the user may have moved columns. Hidden
            // sections are not counted: with A hidden and B and C shown, shown is 1 at B and 2 at
            // C, so C's field is taken. With fewer than two columns shown the field stays empty.
            for (int visual = 0, shown = 0; visual < header->count() && field.isEmpty(); ++visual) {
                const int logical = header->logicalIndex(visual);
                if (!header->isSectionHidden(logical) && ++shown == 2 && logical < grid_->columns().size())
                    field = grid_->columns()[logical].field;
            }
            // A current line of -1, meaning none, becomes row 0.
            setCurrentLine(std::max(0, currentLine()), field);
        }
        return true;
    case 801:
        // Swallowed for a document without lines; otherwise it goes on to the goods-document form.
        if (!doc_->hasLines())
            return true;
        break;
    default:
        break;
    }
    // 111 and 151 both lead to the department.
    if (focusCommand(command, {{111, cbBM}, {151, cbBM}, {161, cbJBR}, {352, Edit_BZ}}))
        return true;
    return TGoodsDocumentForm::RunCommand(command);
}

// The height follows the content: 600 when there is a grid of lines, 360 for a header alone.
TMoneyDocumentDialog::TMoneyDocumentDialog(QWidget* owner, TMoneyDocumentForm* form)
    : TGoodsDocumentDialog(owner, form, QSize(900, form->document().hasLines() ? 600 : 360)), form_(form)
{
}

TMoneyDocumentDialog* TMoneyDocumentDialog::CreateWithID(QWidget* owner, TFormDM& dm, const QString& objectName,
                                                         const DocumentKindDecl& declaration, const QString& id)
{
    auto* form = new TMoneyDocumentForm(nullptr, dm, objectName, declaration, false);
    auto* d = new TMoneyDocumentDialog(owner, form);
    // A blank number starts a new document. Any other is put into Edit_ID and handled as if the
    // user had typed it and left the field.
    if (id.trimmed().isEmpty()) {
        form->tbADDClick();
    } else {
        form->Edit_ID->setText(id.trimmed());
        form->Edit_IDExit();
    }
    return d;
}

TMoneyDocumentDialog::~TMoneyDocumentDialog() = default;

