/*
 * Fills the header and lines of purchase documents from what the user types, picks, scans or
 * copies from another bill, and adds the settlement footer for kinds that are paid for. The
 * document object holds the values: handlers write into it and then redraw the boxes from it, so
 * text not yet stored is lost unless writeHeader runs first. PurchaseEntry makes the supplier,
 * department and medicine decisions and keeps the resolved stock department, which warehouse and
 * batch lookups read afterwards. A supplier entry is therefore followed by a department refresh,
 * then by the redraw. The settled form routes these steps through its own versions, which also
 * handle balances, warehouses, repricing and totals.
 */
#include "PurchaseFrame.h"

#include "BLL_3.h"
#include "LineSources.h"
#include "SettlementLines.h"
#include "StockInTotals.h"
#include "UpstreamBills.h"

#include "base/IniFile.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "db/DateTimeUtils.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/InputQueryText.h"
#include "ui/MsgUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QScopeGuard>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace purchasing {

namespace {
// Null and blank columns both come out empty and padding is dropped, so a stored "01 " equals a
// box's "01" in the comparisons below.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Null stays blank while a stored zero shows as "0.00"; 12.5 becomes "12.50".
QString amountText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); }
}  // namespace

TPurchaseDocumentForm::TPurchaseDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName,
                                             const DocumentKindDecl& declaration, bool asTab, Departments departments)
    : TGoodsDocumentForm(owner, dm, objectName, declaration, asTab),
      departments_(std::make_unique<RowSet>(dm.MainConnection)), buyers_(std::make_unique<RowSet>(dm.MainConnection))
{
    // The entry keeps a reference to the document, so the base constructor must already have made
    // doc_, and the entry must not be used after doc_ is gone.
    entry_ = std::make_unique<PurchaseEntry>(dm, *doc_, this);
    if (!doc_->kind().posts.isEmpty())
        entry_->posts = doc_->kind().posts;
    // The certificates are tested against the date box as it stands, so a date the user has
    // changed but not yet stored already counts.
    entry_->documentDate = [this] { return DateRQ->date(); };
    entry_->focusHeader = [this](const QString& column) { focusHeaderField(column); };

    Edit_DWBM = new QLineEdit;
    Edit_DWBM->setObjectName(QStringLiteral("Edit_DWBM"));
    Edit_DWMC = new QLineEdit;
    Edit_DWMC->setObjectName(QStringLiteral("Edit_DWMC"));
    Edit_DWMC->setReadOnly(true);
    btTS = new QToolButton;
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setText(QStringLiteral("…"));
    cbBM = new QComboBox;
    cbBM->setObjectName(QStringLiteral("cbBM"));
    cbYG = new QComboBox;
    cbYG->setObjectName(QStringLiteral("cbYG"));
    Edit_BZ = new QLineEdit;
    Edit_BZ->setObjectName(QStringLiteral("Edit_BZ"));
    addHeaderField(1, 0, QStringLiteral("供 货 商："), Edit_DWBM);
    btTS->setProperty("Tag", 5);
    header()->addWidget(btTS, 1, 2);
    header()->addWidget(Edit_DWMC, 1, 3, 1, 3);
    addHeaderField(2, 0, QStringLiteral("部    门："), cbBM);
    addHeaderField(2, 1, doc_->kind().buyerLabel + QStringLiteral("："), cbYG);
    addHeaderField(3, 0, QStringLiteral("备注："), Edit_BZ, 0);

    // editingFinished comes on Enter and again when the focus leaves; the handler compares with
    // the stored code, so the second signal finds nothing to do.
    connect(Edit_DWBM, &QLineEdit::editingFinished, this, [this] { Edit_DWBMExit(); });
    connect(btTS, &QToolButton::clicked, this, [this] { btTSClick(); });
    // activated is sent for a user's choice and not for setCurrentIndex, so showHeader can set
    // both boxes without running these handlers.
    connect(cbBM, &QComboBox::activated, this, [this] { cbBMChange(); });
    connect(cbYG, &QComboBox::activated, this, [this] { cbYGChange(); });

    openDepartments(cbBM, *departments_, departments == Departments::WithoutClinicSections);

    // The code cell's "..." opens the medicine picker on its line, as command 402 does; the
    // window's own column setup keeps the flag.
    if (const int code = grid_->columnOf(QStringLiteral("YPBM")); code >= 0) {
        grid_->columns()[code].ellipsis = true;
        grid_->applyColumns();
    }
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
            PickMedicinesClick();
    });
}

// Defined here because the unique pointers need the complete types of what they delete.
TPurchaseDocumentForm::~TPurchaseDocumentForm() = default;

// Gate for copying another bill into the lines: a closed or approved document ends it silently, a
// missing department with a warning. The header is written at the end because fillEnded redraws
// the boxes from the document, and a remark typed but not stored would vanish.
bool TPurchaseDocumentForm::fillStarts(bool needsDepartment)
{
    if (!doc_->isOpen() || doc_->approved())
        return false;
    if (needsDepartment && WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return false;
    }
    writeHeader();
    return true;
}

// Closes a copy whether it succeeded or not. Totals are computed before the grid is reset, and the
// failure message comes last, so the user reads it with the copied lines already in view. With
// nothing reported as copied the current line is not set.
void TPurchaseDocumentForm::fillEnded(int copied, const QString& failure)
{
    showHeader();
    doc_->Totals(this);
    linesReset();
    if (copied > 0)
        setCurrentLine(0);
    if (!failure.isEmpty())
        MsgBoxWithReason(this, QStringLiteral("读取参考单据失败！"), failure, QStringLiteral("提示："), mb::IconWarning);
}

// Copies a wholesaler's delivery bill into the lines: gate, picker, fetch, reading of the reply,
// copy, then fillEnded. Closing the picker or choosing a blank bill number ends it before anything
// is fetched. The step callback is passed on to the copying routine.
void TPurchaseDocumentForm::copyWholesalerBill(const std::function<void(int row)>& step)
{
    if (!fillStarts(true) || !Pickers::Require(QStringLiteral("TFormCX_SK_CKD"), QStringLiteral("时空软件上游企业出库单"), this))
        return;
    Pickers::Request request;
    // The picker gets the resolved stock department, which can differ from the department in the
    // header.
    request.args.insert(QStringLiteral("Dept"), entry_->stockDept);
    QVariantMap chosen;
    if (!Pickers::Run(QStringLiteral("TFormCX_SK_CKD"), request, &chosen))
        return;
    const QString bill = chosen.value(QStringLiteral("ID")).toString().trimmed();
    if (bill.isEmpty())
        return;
    QString answer;
    try {
        answer = BLL_3::GetSkBillLines(bill);
    } catch (const net::HttpError& e) {
        MsgBox(this, QString::fromUtf8(e.what()), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    // The stock-in's reader: an answer that is not the promised array is said, not dropped.
    const UpstreamReply reply = ReadSkBillReply(answer);
    // An empty reply ends quietly; every other status except Items carries a message for the user.
    if (reply.status == UpstreamReply::Status::Empty)
        return;
    if (reply.status != UpstreamReply::Status::Items) {
        MsgBox(this, reply.message, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    int row = currentLine();
    int copied = 0;
    QStringList unmatched;
    QString failure;
    {
        // The grid waits until the lines are all in, whatever ends the fill.
        grid().view()->setUpdatesEnabled(false);
        // The guard belongs to this inner block, so painting is on again before fillEnded touches
        // the grid, and also when an exception other than DbError passes through.
        const auto attach = qScopeGuard([this] { grid().view()->setUpdatesEnabled(true); });
        try {
            // When the copy throws, this assignment does not happen and copied stays 0, although
            // lines may already be in the document. fillEnded still sums and shows them.
            copied = CopyWholesalerBillIntoReceipt(this, *doc_, reply.items, row, unmatched, step);
        } catch (const db::DbError& e) {
            // What was copied stays, unsaved.
            failure = e.message();
        }
    }
    fillEnded(copied, failure);
    // Goods that came without a medicine of ours are named, not dropped from the record unseen.
    if (failure.isEmpty() && !unmatched.isEmpty())
        ShowTextDialog(QStringLiteral("提示："), QStringLiteral("未在[药品资料]中找到以下时空软件商品编码对应的药品信息："),
                       unmatched.join(QLatin1Char('\r')));
}

// Same course as copyWholesalerBill, but the picker is opened with the platform's id of the
// header's supplier, and the chosen bill is identified by its number together with its sender.
void TPurchaseDocumentForm::copyTraceBill(const std::function<void(int row)>& step)
{
    if (!fillStarts(true) || !Pickers::Require(QStringLiteral("TFormCX_UperBill"), QStringLiteral("码上放心上游企业出库单"), this))
        return;
    Pickers::Request request;
    // The id is read from the database before the picker opens; a failure there is reported and
    // nothing has changed yet.
    try {
        request.args.insert(QStringLiteral("SupplierId"),
                            SupplierPlatformId(dm_.MainConnection, text(doc_->headerValue(QStringLiteral("DWBM")))));
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("读取参考单据失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    QVariantMap chosen;
    if (!Pickers::Run(QStringLiteral("TFormCX_UperBill"), request, &chosen))
        return;
    const QString bill = chosen.value(QStringLiteral("BillNo")).toString().trimmed();
    const QString sender = chosen.value(QStringLiteral("FromUserId")).toString().trimmed();
    if (bill.isEmpty())
        return;
    // The platform's refusal was shown by the client.
    const std::optional<QJsonValue> data = GetTraceUpoutDetail(this, bill, sender);
    if (!data)
        return;
    int row = currentLine();
    int copied = 0;
    QString missing, failure;
    {
        grid().view()->setUpdatesEnabled(false);
        const auto attach = qScopeGuard([this] { grid().view()->setUpdatesEnabled(true); });
        try {
            // toArray gives an empty array when the value is not one, so such an answer reaches
            // the copy as a bill without items.
            copied = CopyTraceBillIntoReceipt(this, *doc_, data->toArray(), sender, dm_.Settings.RT, row, missing, step);
        } catch (const db::DbError& e) {
            failure = e.message();
        }
    }
    fillEnded(copied, failure);
    if (failure.isEmpty() && !missing.isEmpty())
        ShowTextDialog(QStringLiteral("提示："), QStringLiteral("未在[药品资料]中找到以下追溯码对应的药品信息："), missing);
}

// Lets the user pick a source document and refuses one already copied into this document. The mark
// is the pair of source and id, so the same id from another source is still accepted. A refusal
// returns a default result, which callers recognise by its empty chosenId.
RefPickResult TPurchaseDocumentForm::pickSourceToCopy(const RefPickRequest& request)
{
    RefPickResult chosen = PickReferenceDocument(this, request);
    chosen.chosenId = chosen.chosenId.trimmed();
    if (!chosen.chosenId.isEmpty() && doc_->hasCopyMark({request.source, chosen.chosenId})) {
        MsgBox(this, QStringLiteral("该单据已经参考过！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return {};
    }
    return chosen;
}

// A buyer code missing from the department's list gives index -1: the box is blank while the
// document keeps its code.
void TPurchaseDocumentForm::fillBuyers()
{
    FillLookupBox(cbYG, *buyers_, QStringLiteral("BM"), QStringLiteral("MC"));
    cbYG->setCurrentIndex(cbYG->findData(text(doc_->headerValue(QStringLiteral("JBRBM")))));
}

// Redraws the boxes from the document. The buyer box is filled from buyers_, so DepartmentChanged
// must have refilled that list first, otherwise the former department's staff would be offered.
void TPurchaseDocumentForm::showHeader()
{
    Edit_DWBM->setText(text(doc_->headerValue(QStringLiteral("DWBM"))));
    Edit_DWMC->setText(text(doc_->headerValue(QStringLiteral("DWMC"))));
    Edit_BZ->setText(text(doc_->headerValue(QStringLiteral("BZ"))));
    cbBM->setCurrentIndex(cbBM->findData(text(doc_->headerValue(QStringLiteral("BMBM")))));
    fillBuyers();
}

// Call this after the header fields are placed: row and column counts are read at this moment to
// put the label below them and across the full width. documentLoaded skips the mark when this was
// never called.
void TPurchaseDocumentForm::showGeneratedMark()
{
    lbGenerated = new QLabel(headerPanel);
    lbGenerated->setObjectName(QStringLiteral("lbGenerated"));
    lbGenerated->setStyleSheet(QStringLiteral("color: red"));
    lbGenerated->hide();
    header()->addWidget(lbGenerated, header()->rowCount(), 0, 1, std::max(1, header()->columnCount()));
}

void TPurchaseDocumentForm::documentLoaded(GoodsDocument::LoadResult result)
{
    TGoodsDocumentForm::documentLoaded(result);
    if (lbGenerated) {
        const QString from = doc_->isOpen() ? text(doc_->headerValue(QStringLiteral("ID_RKD"))) : QString();
        lbGenerated->setText(from.isEmpty() ? QString() : QStringLiteral("由采购入库单 ") + from + QStringLiteral(" 自动生成"));
        lbGenerated->setVisible(!from.isEmpty());
    }
    // The scope of the previously shown supplier must not stay, or this document's medicines would
    // be tested against it.
    entry_->supplierScope.clear();
    if (result == GoodsDocument::LoadResult::Created) {
        // A new document takes the default supplier as the picker would enter it.
        entry_->EnterSupplier(dm_.Settings.DEFAULT_GHS, false);
    } else {
        // For an existing document the supplier is not entered again: its scope is read for later
        // medicine checks and the stored header is left as it was.
        const QString supplier = text(doc_->headerValue(QStringLiteral("DWBM")));
        if (!supplier.isEmpty())
            entry_->supplierScope = GetFieldValue(dm_.MainConnection, QStringLiteral("BM_WLDW"),
                                                           QStringLiteral("JYFW"), QStringLiteral("BM"), supplier);
    }
    // Runs after the supplier is settled, since entering one can change the department, and before
    // showHeader, which needs the refilled buyer list. The stored buyer is kept.
    entry_->DepartmentChanged(departments_.get(), buyers_.get(), false);
    showHeader();
}

// The remark is written when the box differs from the stored text, so an untouched box causes no
// header change.
void TPurchaseDocumentForm::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    if (doc_->isOpen() && Edit_BZ->text() != text(doc_->headerValue(QStringLiteral("BZ"))))
        doc_->setHeaderValue(QStringLiteral("BZ"), Edit_BZ->text());
}

void TPurchaseDocumentForm::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("DWBM"))
        Edit_DWBM->setFocus();
    else if (column == QLatin1String("BMBM"))
        cbBM->setFocus();
    else if (column == QLatin1String("JBRBM"))
        cbYG->setFocus();
}

// Handles the supplier box when its editing ends. Text equal to the stored code is ignored, so
// just passing through the box does not repeat the supplier checks.
void TPurchaseDocumentForm::Edit_DWBMExit()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString typed = Edit_DWBM->text().trimmed();
    if (typed == text(doc_->headerValue(QStringLiteral("DWBM"))))
        return;
    if (supplierTyped(typed))
        return;
    // Not entered: the previous supplier stays, and the focus goes back to its code.
    Edit_DWBM->setText(text(doc_->headerValue(QStringLiteral("DWBM"))));
    // The old code is put back before the focus returns, so leaving the box again compares equal
    // and the refusal does not repeat.
    Edit_DWBM->setFocus();
}

// Step used by Edit_DWBMExit; true means the supplier was taken and the boxes are already redrawn,
// false leaves the restoring to the caller.
bool TPurchaseDocumentForm::supplierTyped(const QString& typed)
{
    if (entry_->EnterSupplier(typed, true) != PurchaseEntry::Outcome::Entered)
        return false;
    entry_->DepartmentChanged(departments_.get(), buyers_.get(), false);
    showHeader();
    return true;
}

void TPurchaseDocumentForm::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (entry_->PickSupplier() == PurchaseEntry::Outcome::Entered)
        entry_->DepartmentChanged(departments_.get(), buyers_.get(), false);
    // Also redrawn when the picker entered nothing, which replaces a half-typed code with the
    // stored one.
    showHeader();
}

void TPurchaseDocumentForm::cbBMChange()
{
    if (!doc_->isOpen())
        return;
    const QString code = cbBM->currentData().toString();
    // Choosing the same department again must end here, because going on would clear the buyer.
    if (code == text(doc_->headerValue(QStringLiteral("BMBM"))))
        return;
    doc_->setHeaderValue(QStringLiteral("BMBM"), code);
    entry_->DepartmentChanged(departments_.get(), buyers_.get(), true);
    showHeader();
}

// The position in the box is used as the row number in buyers_, so the box must hold those rows in
// the same order with no extra entry. The range test covers an empty selection, which is -1.
void TPurchaseDocumentForm::cbYGChange()
{
    const int r = cbYG->currentIndex();
    if (r < 0 || r >= buyers_->count())
        return;
    entry_->BuyerChosen(text(buyers_->value(r, QStringLiteral("BM"))), text(buyers_->value(r, QStringLiteral("MC"))));
}

// The grid is reset for cancelled and refused outcomes too, because lines may have been added for
// earlier codes before the picker's last code failed.
void TPurchaseDocumentForm::PickMedicinesClick()
{
    if (entry_->PickMedicines(currentLine()) != PurchaseEntry::Outcome::Nothing)
        linesReset();
}

// Returning false tells the caller not to store the typed text. For the medicine code the entry
// has written the line itself, and a blank code is dropped without a search.
bool TPurchaseDocumentForm::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("YPBM")) {
        const QString code = value.toString().trimmed();
        if (!code.isEmpty() && entry_->EnterMedicine(row, code, PurchaseEntry::Mode::Search) == PurchaseEntry::Outcome::Entered)
            lineUpdated(row);
        // The code cell shows what the entry wrote, never the typed text.
        return false;
    }
    return TGoodsDocumentForm::lineTextEntered(row, field, value);
}

// Enters several chosen codes, one line each. With A, B and C where B is refused: A fills the
// current line, a new line is inserted below it, B leaves that line unused, and C fills it. No
// line is added after the last code. The enter callback gets no row and so has to work on the
// current line.
void TPurchaseDocumentForm::enterPickedCodes(const QStringList& codes, const std::function<bool(const QString&)>& enter)
{
    for (int i = 0; i < codes.size(); ++i) {
        // Every chosen code is tried; one that enters nothing leaves its line for the next.
        if (!enter(codes[i]) || i + 1 == codes.size())
            continue;
        const int row = doc_->InsertLine(currentLine() + 1);
        // The grid must learn of the inserted line before it can be made current.
        linesReset();
        setCurrentLine(row, QStringLiteral("YPBM"));
    }
}

// Commands for the header and the pickers work on an open, unapproved document; otherwise they
// fall through to the base form.
bool TPurchaseDocumentForm::RunCommand(int command)
{
    if (doc_->isOpen() && !doc_->approved()) {
        switch (command) {
        case 111:
            cbBM->setFocus();
            return true;
        case 121:
            Edit_DWBM->setFocus();
            return true;
        case 401:
            // Moving the focus first ends the editing of the box that had it, so its text is dealt
            // with before the picker opens.
            Edit_DWBM->setFocus();
            btTSClick();
            return true;
        case 402:
            grid_->view()->setFocus();
            // Without a current line the index is -1, and max turns it into the first row.
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPMC"));
            PickMedicinesClick();
            return true;
        default:
            break;
        }
    }
    return TGoodsDocumentForm::RunCommand(command);
}

// Reduces the outcome to whether a medicine was entered. Unlike lineTextEntered it does not
// refresh the line, so the caller has to.
bool TPurchaseDocumentForm::lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell)
{
    return entry_->EnterMedicine(row, code, lookup, fromCell) == PurchaseEntry::Outcome::Entered;
}

// ---- Settled purchase documents ----

TSettledPurchaseForm::TSettledPurchaseForm(QWidget* owner, TFormDM& dm, const QString& objectName,
                                           const DocumentKindDecl& declaration, bool asTab, Departments departments)
    : TPurchaseDocumentForm(owner, dm, objectName, declaration, asTab, departments),
      methods_(std::make_unique<RowSet>(dm.MainConnection)), supplier_(std::make_unique<RowSet>(dm.MainConnection))
{
    // Read once here: a change of the setting takes effect with the next window.
    hideCost_ = dm.Settings.HideCost;
}

// Boxes that useAmountBoxes never supplied are null and skipped.
TSettledPurchaseForm::~TSettledPurchaseForm()
{
    // A box that has the focus ends its editing as it goes, after the document it checks.
    for (QObject* box : std::initializer_list<QObject*>{amounts_.paidNow, amounts_.reduction})
        if (box)
            box->disconnect(this);
}

// Adds the payment term, invoice and balance fields. Kinds store the term under different columns,
// so the column name is kept for showSettledHeader and writeHeader. The box is returned so that
// the kind can connect to it.
QComboBox* TSettledPurchaseForm::buildInvoiceFields(const QString& termLabel, const QString& termColumn)
{
    termColumn_ = termColumn;
    termBox_ = new QComboBox;
    termBox_->setObjectName(QStringLiteral("DBComboBox_QX"));
    // The listed terms are suggestions; writeHeader accepts any whole number typed here.
    termBox_->setEditable(true);
    termBox_->addItems({QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("270"),
                        QStringLiteral("360")});
    termBox_->setCurrentIndex(-1);
    addHeaderField(2, 2, termLabel, termBox_, 9);
    ComboBox_PJLX = new QComboBox;
    ComboBox_PJLX->setObjectName(QStringLiteral("ComboBox_PJLX"));
    // The position in this list is what the document and the ini file store, so reordering the
    // types would change the meaning of stored documents.
    ComboBox_PJLX->addItems(GetInvoiceTypes().split(QLatin1Char(',')));
    Edit_PJHM = new QLineEdit;
    Edit_PJHM->setObjectName(QStringLiteral("Edit_PJHM"));
    Edit_PJHM->setMaxLength(255);
    addHeaderField(3, 1, QStringLiteral("票据类型："), ComboBox_PJLX, 0);
    addHeaderField(3, 2, QStringLiteral("票据号码："), Edit_PJHM, 0);
    stYUFYE = addBalanceField(4, 0, "stYUFYE", QStringLiteral("预付余额"));
    stYINFYE = addBalanceField(4, 1, "stYINFYE", QStringLiteral("应付余额"));
    stYINSYE = addBalanceField(4, 2, "stYINSYE", QStringLiteral("应收余额"));
    if (dm_.IniDefault) {
        const int pjlx = dm_.IniDefault->ReadInteger(doc_->kind().K, QStringLiteral("PJLX"), 0);
        // A remembered position outside the list falls back to the first type; with five types, 7
        // becomes 0.
        ComboBox_PJLX->setCurrentIndex(pjlx >= 0 && pjlx < ComboBox_PJLX->count() ? pjlx : 0);
    }
    return termBox_;
}

// Remembered per document kind, and read back by buildInvoiceFields when the next window of that
// kind is built.
void TSettledPurchaseForm::writeInvoiceType()
{
    if (dm_.IniDefault && ComboBox_PJLX)
        dm_.IniDefault->WriteInteger(doc_->kind().K, QStringLiteral("PJLX"), ComboBox_PJLX->currentIndex());
}

// Connects the paid-now and reduction boxes to their header columns. Editing runs through two
// steps: refused decides whether the text may count at all, then typed parses it, stores a real
// change and calls that column's follow-up. Both paths redraw the box from the document.
void TSettledPurchaseForm::useAmountBoxes(const AmountBoxes& boxes)
{
    amounts_ = boxes;
    // A typed amount that cannot be kept is refused aloud and the stored one shown again: a save
    // would otherwise announce success without it.
    auto refused = [this](QLineEdit* box, const QString& column, const QString& label) {
        // True means the edit is finished with and nothing may be stored; with no open document
        // there is nothing to restore either.
        if (!doc_->isOpen())
            return true;
        // Without the cost right the paid-now box is kept blank, so its text says nothing about
        // the stored amount and must not overwrite it.
        const bool hidden = hideCost_ && box == amounts_.paidNow;
        if (!doc_->approved() && !hidden)
            return false;
        const QString shown = hidden ? QString() : amountText(doc_->headerValue(column));
        // Taken before the redraw below replaces the text. It compares with what the box
        // displayed, so leaving a blanked box untouched counts as no change.
        const bool changed = box->text().trimmed() != shown;
        // Shown again before the message: the box's own focus-out under it then finds nothing to refuse.
        showSettledHeader();
        if (changed && doc_->approved())
            MsgBox(this, QStringLiteral("单据已审核，不能修改[") + label + QStringLiteral("]！"), QStringLiteral("提示："),
                   mb::IconWarning);
        else if (changed)
            CheckOtherRight(dm_, this, QStringLiteral("SEE_CB"));
        return true;
    };
    auto typed = [this, refused](QLineEdit* box, const QString& column, const QString& label,
                                 const std::function<void()>& changed) {
        connect(box, &QLineEdit::editingFinished, this, [this, box, column, label, changed, refused] {
            // Read-only boxes are ignored, except paid-now: it can be read-only because costs are
            // hidden, and refused handles that case.
            if (box->isReadOnly() && box != amounts_.paidNow)
                return;
            if (refused(box, column, label))
                return;
            const auto v = SetDecimalFieldText(this, NumericFieldInfo{label, 2}, box->text(), label);
            // Compared as numbers: typing "12.5" over a stored 12.50 stores nothing and just
            // redraws. Text that gives no value also ends in the redraw, which restores the old
            // amount.
            if (v && v->toDouble() != doc_->headerValue(column).toDouble()) {
                // Stored before the follow-up runs, since PaidNowChanged reads the amount back
                // from the header.
                doc_->setHeaderValue(column, *v);
                changed();
            }
            showSettledHeader();
        });
    };
    typed(amounts_.paidNow, QStringLiteral("XJS"), amounts_.paidNowLabel, [this] { PaidNowChanged(); });
    typed(amounts_.reduction, QStringLiteral("TJE"), QStringLiteral("调减"), [this] { AmountsToSettle(); });
    // A true answer locks the reduction box for this user.
    if (CheckOtherRight(dm_, nullptr, QStringLiteral("JETJ"))) {
        amounts_.reduction->setReadOnly(true);
        amounts_.reduction->setFocusPolicy(Qt::NoFocus);
        amounts_.reduction->setProperty("Tag", 0);
        amounts_.reduction->setEnabled(false);
    }
}

// Must be called first when building the footer: the other footer helpers put their controls into
// this panel and its grid. footerMethodBox has to follow before endFooterPanel, which connects to
// the box it makes.
QWidget* TSettledPurchaseForm::beginFooterPanel()
{
    footerPanel_ = new QWidget(this);
    footerPanel_->setObjectName(QStringLiteral("Panel5"));
    footerGrid_ = new QGridLayout(footerPanel_);
    return footerPanel_;
}

QLineEdit* TSettledPurchaseForm::footerEdit(const char* name, bool readOnly)
{
    auto* e = new QLineEdit(footerPanel_);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

QComboBox* TSettledPurchaseForm::footerMethodBox()
{
    cbJSFS = new QComboBox(footerPanel_);
    cbJSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    return cbJSFS;
}

// A footer column is a label and control pair and so takes two grid columns: column 1 lands in
// grid columns 2 and 3.
void TSettledPurchaseForm::footerLabelled(int row, int column, const QString& label, QWidget* control, int tag)
{
    control->setProperty("Tag", tag);
    footerGrid_->addWidget(new QLabel(label, footerPanel_), row, column * 2);
    footerGrid_->addWidget(control, row, column * 2 + 1);
}

// Finishes the footer with buttons, maker boxes and connections. The buttons' columns are plain
// grid columns, not label and control pairs: 4 for the amount allocation in the given row, 5 and 6
// in row 1.
void TSettledPurchaseForm::endFooterPanel(int assignRow)
{
    auto button = [this](const char* name, const QString& caption, int row, int column, int tag) {
        auto* b = new QPushButton(caption, footerPanel_);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("Tag", tag);
        footerGrid_->addWidget(b, row, column);
        return b;
    };
    btAssignJE = button("btAssignJE", QStringLiteral("结算金额分配(&F)"), assignRow, 4, 1);
    btJSLC = button("btJSLC", QStringLiteral("结算历程(&H)"), 1, 5, 0);
    btDYPZ = button("btDYPZ", QStringLiteral("调阅凭证(&L)"), 1, 6, 0);
    auto shown = [this](const char* name, int row, int column, const QString& label) {
        auto* e = new QLineEdit(footerPanel_);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setProperty("Tag", 0);
        footerGrid_->addWidget(new QLabel(label, footerPanel_), row, column * 2);
        footerGrid_->addWidget(e, row, column * 2 + 1);
        return e;
    };
    makerBox_ = shown("DBEdit_ZDR", 2, 0, QStringLiteral("制单人："));
    approverBox_ = shown("DBEdit_SHR", 2, 1, QStringLiteral("复核人："));
    // The cast is unchecked, so the form's own layout has to be a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(footerPanel_);
    connect(cbJSFS, &QComboBox::activated, this, [this] { SettlementMethodChosen(); });
    connect(btAssignJE, &QPushButton::clicked, this, [this] { btAssignJEClick(); });
    connect(btJSLC, &QPushButton::clicked, this, [this] { btJSLCClick(); });
    connect(btDYPZ, &QPushButton::clicked, this, [this] { btDYPZClick(); });
}

void TSettledPurchaseForm::showMakers()
{
    makerBox_->setText(doc_->isOpen() ? text(doc_->headerValue(QStringLiteral("ZDR"))) : QString());
    approverBox_->setText(doc_->isOpen() ? text(doc_->headerValue(QStringLiteral("SHR"))) : QString());
}

void TSettledPurchaseForm::useLastPriceBox(QCheckBox* box)
{
    lastPriceBox_ = box;
    // clicked answers the user alone; setting the check from code does not reprice the lines.
    connect(box, &QCheckBox::clicked, this, [this] { CheckBoxPriceClick(); });
}

// Enters the stored supplier again as if picked, because EnterSupplier does the repricing when the
// box is ticked. After unticking, the same path runs but the prices stay.
void TSettledPurchaseForm::CheckBoxPriceClick()
{
    if (doc_->isOpen() && !doc_->approved())
        EnterSupplier(text(doc_->headerValue(QStringLiteral("DWBM"))), false);
}

void TSettledPurchaseForm::documentLeft()
{
    // The labels are null for a kind that never called buildInvoiceFields.
    for (QLabel* label : {stYUFYE, stYINFYE, stYINSYE})
        if (label)
            label->clear();
}

void TSettledPurchaseForm::documentLoaded(GoodsDocument::LoadResult result)
{
    // The frame's own default supplier is not taken: the kind enters it with its term.
    TGoodsDocumentForm::documentLoaded(result);
    entry_->supplierScope.clear();
    supplier_->Close();
    if (result == GoodsDocument::LoadResult::Created) {
        WholeDiscount = 100;
        // Calculation is off while the defaults go in, so setting the discount does not start a
        // recalculation. The former state is restored before the supplier is entered.
        const bool calc = doc_->calcEnabled;
        doc_->calcEnabled = false;
        doc_->setHeaderValue(QStringLiteral("ZDZK"), 100);
        doc_->setHeaderValue(QStringLiteral("JSFSBM"), dm_.Settings.JSFS);
        doc_->setHeaderValue(QStringLiteral("ZY"), QString());
        doc_->setHeaderValue(QStringLiteral("BZ"), QString());
        // A new document carries the server's date and time of day.
        const QDateTime now = dm_.GetServerNow();
        doc_->setHeaderValue(QStringLiteral("RQ"), now);
        // The box needs the date as well: the certificate test in the supplier entry below reads
        // the box, not the header.
        DateRQ->setDate(now.date());
        doc_->calcEnabled = calc;
        // The default supplier, silently: one that names nobody leaves the header as it is.
        if (!EnterSupplier(dm_.Settings.DEFAULT_GHS, false))
            departmentChanged(false, false);
    } else if (doc_->isOpen()) {
        // A blank or out-of-range stored type shows the first one.
        const int pjlx = text(doc_->headerValue(QStringLiteral("PJLX"))).toInt();
        ComboBox_PJLX->setCurrentIndex(pjlx >= 0 && pjlx < ComboBox_PJLX->count() ? pjlx : 0);
        WholeDiscount = doc_->headerValue(QStringLiteral("ZDZK")).toDouble();
        showSupplier();
        // No refill, because the lines of a stored document keep their own warehouses.
        departmentChanged(false, false);
    }
    // Without lines the totals are not recomputed, so the amounts already in the header are shown
    // as they are.
    if (doc_->lines().count() > 0)
        CalcTotals();
    showHeader();
    showSettledHeader();
}

void TSettledPurchaseForm::showSettledHeader()
{
    const bool open = doc_->isOpen();
    Edit_PJHM->setText(open ? text(doc_->headerValue(QStringLiteral("PJHM"))) : QString());
    // An unset term shows blank, while a term of zero shows "0".
    const QVariant term = doc_->headerValue(termColumn_);
    termBox_->setCurrentText(term.isNull() ? QString() : QString::number(term.toInt()));
    // Without the cost right the amounts show nothing.
    amounts_.due->setText(hideCost_ ? QString() : amountText(doc_->headerValue(QStringLiteral("YJS"))));
    amounts_.paidNow->setText(hideCost_ ? QString() : amountText(doc_->headerValue(QStringLiteral("XJS"))));
    amounts_.total->setText(hideCost_ ? QString() : amountText(doc_->headerValue(QStringLiteral("ZHJ"))));
    // The reduction is shown even when costs are hidden, unlike the three amounts above.
    amounts_.reduction->setText(amountText(doc_->headerValue(QStringLiteral("TJE"))));
    cbJSFS->setCurrentIndex(cbJSFS->findData(text(doc_->headerValue(QStringLiteral("JSFSBM")))));
}

void TSettledPurchaseForm::writeHeader()
{
    TPurchaseDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    // Writes a column when its value really differs, so saving an untouched header changes
    // nothing.
    auto put = [this](const char* column, const QVariant& value) {
        const QString c = QString::fromLatin1(column);
        if (doc_->headerValue(c) != value)
            doc_->setHeaderValue(c, value);
    };
    put("PJLX", QString::number(std::max(0, ComboBox_PJLX->currentIndex())));
    put("PJHM", Edit_PJHM->text());
    // Invoice type and number are written for an approved document too; the term is fixed once it
    // is approved.
    if (!doc_->approved()) {
        bool ok = false;
        // Text that is not a whole number, including a blank box, leaves the stored term alone.
        const int days = termBox_->currentText().trimmed().toInt(&ok);
        const QVariant stored = doc_->headerValue(termColumn_);
        // The null test matters for a typed 0: an unset term also converts to 0 and would look
        // unchanged.
        if (ok && (stored.isNull() || stored.toInt() != days))
            doc_->setHeaderValue(termColumn_, days);
    }
}

void TSettledPurchaseForm::refreshControls()
{
    TPurchaseDocumentForm::refreshControls();
    const bool open = doc_->isOpen();
    const bool approved = open && doc_->approved();
    // Allocation and scanning need an unapproved document, while the history and voucher buttons
    // below need an approved one.
    btAssignJE->setEnabled(open && !approved);
    Edit_Codebar->setEnabled(open && !approved);
    // The side views of an approved document, usable once their windows are registered.
    btJSLC->setEnabled(approved && Pickers::Has(QStringLiteral("TFormCX_JSLC")));
    btDYPZ->setEnabled(approved && Pickers::Has(QStringLiteral("TFormCX_JZPZ")));
}

void TSettledPurchaseForm::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("JSFSBM"))
        cbJSFS->setFocus();
    else
        TPurchaseDocumentForm::focusHeaderField(column);
}

QString TSettledPurchaseForm::exportTitle() const { return dm_.Settings.DWMC + windowTitle(); }

QString TSettledPurchaseForm::pictureDepartment() const { return entry_->stockDept; }

QString TSettledPurchaseForm::stockDepartment() const { return entry_->stockDept; }

void TSettledPurchaseForm::btJSLCClick() { showSettlementHistory(); }

void TSettledPurchaseForm::btDYPZClick() { showVoucher(); }

// Common path for a typed, picked, default or re-entered supplier. After acceptance the order
// counts: the supplier row is loaded for scope and balances, the kind adds its own data, the
// department is resolved, the lines are repriced if asked, and the boxes are drawn last. A blank
// code or closed document returns false with nothing touched; a refusal redraws the stored header.
bool TSettledPurchaseForm::EnterSupplier(const QString& code, bool typed)
{
    if (code.trimmed().isEmpty() || !doc_->isOpen())
        return false;
    // Kept from before the entry, which can change the department; the line warehouses are
    // refilled just when it did.
    const QString before = text(doc_->headerValue(QStringLiteral("BMBM")));
    const PurchaseEntry::Outcome outcome = entry_->EnterSupplier(code, typed);
    if (outcome != PurchaseEntry::Outcome::Entered) {
        if (typed)
            Edit_DWBM->setFocus();
        showHeader();
        return false;
    }
    showSupplier();
    supplierEntered();
    // The department's own change (warehouses refilled) before the handler of the supplier stays.
    departmentChanged(text(doc_->headerValue(QStringLiteral("BMBM"))) != before, false);
    if (lastPriceBox_ && lastPriceBox_->isChecked() && doc_->lines().count() > 0)
        repriceLines();
    showHeader();
    showSettledHeader();
    return true;
}

// Hooks the box handler into the fuller path above, so a typed supplier also gets balances,
// warehouses and repricing.
bool TSettledPurchaseForm::supplierTyped(const QString& typed) { return EnterSupplier(typed, true); }

// Picks the code itself and does not call the entry's PickSupplier, so that the choice goes
// through this form's EnterSupplier with its follow-up steps.
void TSettledPurchaseForm::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    QString code, name;
    if (PickPartner(code, name, QStringLiteral("GHS")))
        EnterSupplier(code, false);
}

// Leaves the supplier row open for ShowPartnerBalances. When the code names no row the scope is
// empty, and an empty scope admits every category.
void TSettledPurchaseForm::showSupplier()
{
    supplier_->Open(QStringLiteral("select * from BM_WLDW where BM=:bm"),
                    {{QStringLiteral("bm"), text(doc_->headerValue(QStringLiteral("DWBM")))}});
    entry_->supplierScope = supplier_->count() > 0 ? text(supplier_->value(0, QStringLiteral("JYFW"))) : QString();
    ShowPartnerBalances();
}

// The labels are cleared first, so a former supplier's figures cannot stay when costs are hidden
// or no row was found. Zero balances stay blank; negative ones are shown.
void TSettledPurchaseForm::ShowPartnerBalances()
{
    stYUFYE->clear();
    stYINFYE->clear();
    stYINSYE->clear();
    if (hideCost_ || supplier_->count() == 0)
        return;
    // The field's text: with the places its column shows, as a grid shows it.
    auto show = [this](QLabel* label, const char* column) {
        const QString field = QString::fromLatin1(column);
        const double v = supplier_->value(0, field).toDouble();
        if (v != 0)
            label->setText(QString::number(v, 'f', DecimalPlaces(supplier_->connection(), field)));
    };
    show(stYUFYE, "YUFYE");
    show(stYINFYE, "YINFYE");
    show(stYINSYE, "YINSYE");
}

// On an unapproved document a new department is stored, the buyer cleared and the lines'
// warehouses refilled. On an approved one the choice just switches the stock department used for
// viewing.
void TSettledPurchaseForm::cbBMChange()
{
    if (!doc_->isOpen())
        return;
    const QString code = cbBM->currentData().toString();
    if (code.isEmpty())
        return;
    if (!doc_->approved()) {
        if (code == text(doc_->headerValue(QStringLiteral("BMBM"))))
            return;
        doc_->setHeaderValue(QStringLiteral("BMBM"), code);
        departmentChanged(true, true);
    } else {
        // Viewing: the stock department of the chosen department, nothing written.
        entry_->stockDept = code;
        ResolveStockDepartment(dm_, entry_->stockDept);
        GetDefaultWarehouse(dm_, DefaultWarehouse, DefaultWarehouseName, entry_->stockDept, QString());
    }
    showHeader();
}

// Resolves everything that hangs on the department. The entry must run first because it sets the
// stock department that the default warehouse is looked up with. refill is for a real change of
// department; on loading it is false and the lines are left alone.
void TSettledPurchaseForm::departmentChanged(bool refill, bool clearHandler)
{
    entry_->DepartmentChanged(departments_.get(), buyers_.get(), clearHandler);
    stockDepartmentResolved();
    const QString stock = entry_->stockDept;
    // Cleared before the lookup, so a department without a stock department ends with no default
    // warehouse and not with the former one.
    DefaultWarehouse.clear();
    DefaultWarehouseName.clear();
    if (!stock.isEmpty())
        GetDefaultWarehouse(dm_, DefaultWarehouse, DefaultWarehouseName, stock, QString());
    SetWarehouseColumnsVisible(grid(), true);
    if (!refill)
        return;
    // The last used warehouse belongs to the former department, and lineContext would otherwise
    // offer it to new lines.
    LastWarehouse.clear();
    LastWarehouseName.clear();
    // Where a line's warehouse names the very stock row it corrects, a new department keeps it.
    if (refillsLineWarehouses_)
        fillLinesWarehouse(stock);
}

// Takes the rate from the header, so the caller stores ZDZK first. If the discount could not be
// applied, no display is refreshed.
void TSettledPurchaseForm::WholeDiscountChanged()
{
    if (!doc_->isOpen())
        return;
    WholeDiscount = doc_->headerValue(QStringLiteral("ZDZK")).toDouble();
    if (!ApplyWholeDiscount(*doc_, this))
        return;
    refreshFooters();
    showSettledHeader();
    linesReset();
}

double TSettledPurchaseForm::GetLastSupplierPrice(int row) { return ApplyLastPurchasePrice(dm_, *doc_, row); }

// Stores the chosen method's code and name and rebuilds the settlement lines from its row in
// methods_. A code not found there changes nothing.
void TSettledPurchaseForm::SettlementMethodChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = cbJSFS->currentData().toString();
    int m = -1;
    for (int r = 0; r < methods_->count(); ++r)
        if (text(methods_->value(r, QStringLiteral("BM"))) == code)
            m = r;
    if (code.isEmpty() || m < 0)
        return;
    doc_->setHeaderValue(QStringLiteral("JSFSBM"), code);
    doc_->setHeaderValue(QStringLiteral("JSFSMC"), text(methods_->value(m, QStringLiteral("MC"))));
    const bool several = documents::FillSettlementLines(settlementLines(), *methods_, m, doc_->currentId(),
                                                         cbJSFS->currentText(), doc_->headerValue(QStringLiteral("XJS")));
    // The allocation button joins the Tab order when the method spreads the payment over several
    // lines; otherwise the keyboard passes it by.
    btAssignJE->setFocusPolicy(several ? Qt::StrongFocus : Qt::NoFocus);
    showSettledHeader();
}

// Does nothing on an approved document, whose settled amounts have to stay as approved.
void TSettledPurchaseForm::AmountsToSettle()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    documents::UpdateAmountsToSettle(*doc_, settledTotal_);
}

// The new amount goes onto the first settlement line before the amounts to settle are updated.
// While the allocation dialog is open the flag stops this, or the dialog's own distribution would
// be overwritten.
void TSettledPurchaseForm::PaidNowChanged()
{
    if (allocating || !doc_->isOpen())
        return;
    documents::PutPaidNowOnFirstLine(settlementLines(), doc_->headerValue(QStringLiteral("XJS")));
    AmountsToSettle();
}

void TSettledPurchaseForm::btAssignJEClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = cbJSFS->currentData().toString();
    bool several = false;
    for (int r = 0; r < methods_->count(); ++r)
        several = several || (text(methods_->value(r, QStringLiteral("BM"))) == code &&
                              methods_->value(r, QStringLiteral("LX")).toInt() == 9);
    // For a method without an LX of 9 there is nothing to distribute, and the click ends silently.
    if (!several)
        return;
    // The dialog lays out the settlement lines itself: the amount's own handler leaves them alone
    // meanwhile. Whatever it did, the focus goes to approval.
    allocating = true;
    AssignSettlementAmounts(this, doc_->header(), settlementLines(), nullptr, *methods_, doc_->kind().K, QString());
    allocating = false;
    showSettledHeader();
    if (btOK->isEnabled())
        btOK->setFocus();
}

// The typed text must be the exact code of a warehouse of the stock department with QY_FLAG "T";
// anything else opens the picker, and closing that leaves the line as it was.
void TSettledPurchaseForm::typedWarehouse(int row, const QString& typed)
{
    RowSet& lines = doc_->lines();
    RowSet found(dm_.MainConnection);
    found.Open(QStringLiteral("select BM, MC from BM_CK where BMBM=:bm and QY_FLAG=:qy and BM=:ck"),
               {{QStringLiteral("bm"), entry_->stockDept}, {QStringLiteral("qy"), QStringLiteral("T")},
                {QStringLiteral("ck"), typed}});
    QString code, name;
    if (found.count() > 0) {
        code = text(found.value(0, QStringLiteral("BM")));
        name = text(found.value(0, QStringLiteral("MC")));
    } else if (!PickWarehouse(code, name, entry_->stockDept)) {
        return;
    }
    lines.setValue(row, QStringLiteral("CKBM"), code);
    lines.setValue(row, QStringLiteral("CKMC"), name);
    // Reported once, after code and name are both in the line, so the handlers never see one
    // without the other.
    lineFieldChanged(row, QStringLiteral("CKMC"));
    lineUpdated(row);
}

// True means the medicine is missing and the caller must stop; the warning has then been shown.
bool TSettledPurchaseForm::lineNeedsMedicine(int row, bool focus)
{
    if (!WarnIfEmpty(this, text(doc_->lines().value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码")))
        return false;
    if (focus)
        setCurrentLine(row, QStringLiteral("YPBM"));
    return true;
}

// A line that already has a UID keeps its medicine and gets the caller's refusal text. Otherwise
// the line is made current first, because the enter callback receives no row.
void TSettledPurchaseForm::typedLineCode(int row, const QString& refusal, const std::function<void()>& enter)
{
    if (!text(doc_->lines().value(row, QStringLiteral("UID"))).isEmpty()) {
        MsgBox(this, refusal, QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    setCurrentLine(row);
    enter();
}

void TSettledPurchaseForm::lineFieldChanged(int row, const QString& field)
{
    // A kind that answers true has dealt with the change completely: neither the base handling nor
    // the totals run after it.
    if (stockedLineFieldChanged(row, field))
        return;
    TPurchaseDocumentForm::lineFieldChanged(row, field);
    CalcTotals();
}

void TSettledPurchaseForm::lineRemoving(int row)
{
    // The line's trace codes go with it.
    removeLineTraceCodes(row, traceCodes());
}

void TSettledPurchaseForm::linesChanged() { CalcTotals(); }

// Meeting point for line edits, removals and loading: the sums go into the header first, then the
// footers and amount boxes are redrawn from them.
void TSettledPurchaseForm::CalcTotals()
{
    if (!doc_->isOpen())
        return;
    CalcStockInTotals(*doc_, this);
    refreshFooters();
    showSettledHeader();
}

void TSettledPurchaseForm::refreshFooters()
{
    for (const QString& field : sumColumns) {
        const int g = grid().columnOf(field);
        // Columns this grid does not have are skipped, so one list of summed columns can serve
        // differing layouts.
        if (g < 0)
            continue;
        const double sum = FooterSum(doc_->lines(), field, dm_.Settings.PriceDecimals);
        const int decimals = field == QLatin1String("SL") ? dm_.Settings.QtyDecimals : 2;
        grid().columns()[g].footer = FormatFloatText(12, decimals, false, sum);
    }
    grid().refreshFooter();
}

// Sets the medicine entry up for goods leaving stock: no supplier or certificate tests, and no
// offer to create a medicine.
void TSettledPurchaseForm::useOutgoingEntry()
{
    entry_->withAvailableStock = true;
    // When the setting allows negative stock, medicines without stock can be found too;
    // lineContext passes on the same setting.
    entry_->inStockOnly = !dm_.Settings.ALLOW_FKC;
    entry_->offerNewMedicine = false;
    entry_->supplierRequired = false;
    entry_->qualityChecks = false;
    // This connection adds to the one from the base constructor. Both run on a click, and each
    // answers to its own columns.
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("SCPH"), Qt::CaseInsensitive) == 0)
            PickBatchClick();
        else if (field.compare(QLatin1String("CKBM"), Qt::CaseInsensitive) == 0)
            PickWarehouseClick();
    });
}

// Last building step for outgoing kinds. It also loads methods_, which the settlement handlers
// search; before that they find no method.
void TSettledPurchaseForm::finishOutgoingBuild(QLineEdit* paidNow)
{
    if (hideCost_) {
        paidNow->setReadOnly(true);
        paidNow->setFocusPolicy(Qt::NoFocus);
    }
    if (dm_.Settings.ALLOW_FKC)
        SetColumnsReadOnly(grid(), QStringLiteral("SCRQ,YXQZ,CKBM"), false, QColor(0, 0, 255));
    openSettlementMethods(*methods_, cbJSFS, {0, 1, 9});
}

// documentLoaded stores just the default method's code; this adds the matching name. Without a
// match the name is left as it is.
void TSettledPurchaseForm::nameDefaultMethod()
{
    for (int r = 0; r < methods_->count(); ++r)
        if (text(methods_->value(r, QStringLiteral("BM"))) == dm_.Settings.JSFS.trimmed())
            doc_->setHeaderValue(QStringLiteral("JSFSMC"), text(methods_->value(r, QStringLiteral("MC"))));
}

void TSettledPurchaseForm::settledWindowClosed()
{
    writeInvoiceType();
    supplier_->Close();
    methods_->Close();
}

// True means the department is missing, the warning was shown and the focus is already on its box.
bool TSettledPurchaseForm::lacksDepartment()
{
    if (!WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门")))
        return false;
    cbBM->setFocus();
    return true;
}

// Built anew at each call, so it carries the stock department and warehouses as they are now and
// should not be kept across a change of department. The const_cast is needed because the owner
// pointer is not const.
OutgoingLines TSettledPurchaseForm::lineContext() const
{
    OutgoingLines ctx(dm_);
    ctx.stockDept = entry_->stockDept;
    ctx.deptWarehouse = DefaultWarehouse;
    ctx.deptWarehouseName = DefaultWarehouseName;
    ctx.lastWarehouse = LastWarehouse;
    ctx.lastWarehouseName = LastWarehouseName;
    ctx.negativeStock = dm_.Settings.ALLOW_FKC;
    ctx.owner = const_cast<TSettledPurchaseForm*>(this);
    return ctx;
}

// Finds the batch for a medicine and parks it in pendingBatch_, leaving the lines untouched. False
// means the user closed the dialog, and any earlier pending batch is then unchanged.
bool TSettledPurchaseForm::chooseBatch(const RowSet& drug, int d, const QString& batch)
{
    RowSet rows(dm_.MainConnection);
    OpenOutgoingBatches(dm_.MainConnection, rows, entry_->stockDept, text(drug.value(d, QStringLiteral("BM"))), batch);
    const QDateTime day(DateRQ->date(), QTime(0, 0));
    const QString kind = doc_->kind().K;
    const BatchPick pick = ChooseOutgoingBatch(rows, dm_.Settings.PH_Auto, [this, &day, &kind](RowSet& batches) {
        int chosen = 0;
        // -1 reports a closed dialog; otherwise the result is the row in the batch list.
        return ChooseLineBatch(this, batches, kind, true, day, chosen) ? chosen : -1;
    });
    // A closed dialog leaves the line as it was.
    if (pick.cancelled)
        return false;
    pendingBatch_ = pick.batch;
    return true;
}

void TSettledPurchaseForm::pickStockMedicines(const std::function<bool(const QString&)>& enter)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (lacksDepartment())
        return;
    StockDrugOptions options;
    options.dept = entry_->stockDept;
    options.docKind = doc_->kind().K;
    QStringList codes;
    if (!PickStockDrug(options, codes) || codes.isEmpty())
        return;
    enterPickedCodes(codes, enter);
}

// Writes nothing by itself: a kind whose lines carry batches has to supply its own body, or
// picking and typing a batch leave the line's batch columns alone.
void TSettledPurchaseForm::putLineBatch(int, const OutgoingBatch&, bool, bool) {}

// Picks a batch for the current line, which needs a medicine and a CB of "A". The batch is written
// before the warehouse is remembered, because the remembered one is the line's new warehouse.
void TSettledPurchaseForm::PickBatchClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    if (lineNeedsMedicine(row, true))
        return;
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    BatchChoice choice;
    if (!PickBatch(choice, entry_->stockDept, text(lines.value(row, QStringLiteral("YPBM"))), doc_->kind().K,
                   QDateTime(DateRQ->date(), QTime(0, 0)), true))
        return;
    putLineBatch(row, OutgoingBatchOf(choice), true, false);
    warehouseWritten(row);
    CalcTotals();
    lineUpdated(row);
}

void TSettledPurchaseForm::typedBatch(int row, const QString& typed)
{
    const QString drug = text(doc_->lines().value(row, QStringLiteral("YPBM")));
    const TypedOutgoingBatch found = LookUpTypedBatch(dm_.MainConnection, entry_->stockDept, drug, typed);
    // An unknown batch becomes an empty record carrying just the code, so the line gets the batch
    // number without stock data. Its warehouse is then not remembered either.
    OutgoingBatch batch = found.row.value_or(OutgoingBatch{});
    batch.SCPH = found.code;
    putLineBatch(row, batch, found.row.has_value(), true);
    if (found.row)
        warehouseWritten(row);
    CalcTotals();
    lineUpdated(row);
}

// Spreads a typed quantity over the medicine's batches. False means it did not take the quantity,
// as for zero, negative or non-numeric text, or a kind without a splitter, and the caller stores
// it in the usual way. True means the lines are already written.
bool TSettledPurchaseForm::splitQuantity(int row, const QString& typed)
{
    RowSet& lines = doc_->lines();
    bool ok = false;
    const double quantity = typed.trimmed().toDouble(&ok);
    if (!splitLines_ || text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A") || !ok || quantity <= 0)
        return false;
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    RowSet rows(dm_.MainConnection);
    OpenOutgoingBatches(dm_.MainConnection, rows, entry_->stockDept, drug);
    const QList<int> written = splitLines_(lineContext(), *doc_, row, quantity, OutgoingBatches(rows),
                                           ReadOutgoingMedicine(dm_.MainConnection, drug));
    // Splitting can add lines, so the grid is reset before the cursor goes to the last line
    // written; for rows 2 and 3 it ends on 3.
    linesReset();
    CalcTotals();
    if (splitRemembersWarehouses_)
        for (int r : written)
            warehouseWritten(r);
    if (!written.isEmpty())
        setCurrentLine(written.last(), QStringLiteral("SL"));
    return true;
}

// Three answers: no value means the field is not handled here and the caller goes on, false means
// the typed text must not be stored, true lets it be stored.
std::optional<bool> TSettledPurchaseForm::outgoingLineText(int row, const QString& field, const QVariant& value)
{
    RowSet& lines = doc_->lines();
    const QString typed = value.toString().trimmed();
    auto needsMedicine = [&] { return lineNeedsMedicine(row, true); };
    if (field == QLatin1String("SCPH")) {
        if (needsMedicine() || text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
            return false;
        typedBatch(row, typed);
        return false;
    }
    if (field == QLatin1String("SL")) {
        const NumericFieldInfo info{QStringLiteral("数量"), lines.columns()[lines.columnIndex(field)].XSW};
        // The number is tested before the medicine, so an invalid quantity is reported first;
        // either refusal leaves the old quantity.
        if (ValidateDecimalText(this, info, typed, QString()) || needsMedicine())
            return false;
        if (splitQuantity(row, typed))
            return false;
        // Names the purchase form's version explicitly, which avoids coming back into a kind's own
        // override that called this method.
        return TPurchaseDocumentForm::lineTextEntered(row, field, value);
    }
    // An expiry date may be typed when the line's YXQX is above zero; otherwise the text is
    // dropped.
    if (field == QLatin1String("YXQZ"))
        return lines.value(row, QStringLiteral("YXQX")).toInt() > 0;
    if (field == QLatin1String("CKBM")) {
        if (!typed.isEmpty() && !needsMedicine())
            typedWarehouse(row, typed);
        return false;
    }
    return std::nullopt;
}

// True means the command was taken, even if its picker was closed. A kind has to ask here before
// RunCommand, whose own 402 would put the cursor on the name column and not on the code.
bool TSettledPurchaseForm::outgoingLineCommand(int command)
{
    if (!doc_->isOpen() || doc_->approved())
        return false;
    switch (command) {
    case 402:
        grid().view()->setFocus();
        setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
        PickMedicinesClick();
        return true;
    case 403:
        grid().view()->setFocus();
        setCurrentLine(currentLine(), QStringLiteral("SCPH"));
        PickBatchClick();
        return true;
    default:
        return false;
    }
}

QStringList TSettledPurchaseForm::settlementScanCodes() const
{
    QStringList codes;
    for (int r = 0; r < methods_->count(); ++r)
        codes << text(methods_->value(r, QStringLiteral("BM")));
    return codes;
}

void TSettledPurchaseForm::scannedSettlementCode(const QString& code)
{
    if (doc_->approved())
        return;
    cbJSFS->setCurrentIndex(cbJSFS->findData(code));
    // Called directly because setCurrentIndex does not send activated.
    SettlementMethodChosen();
}

bool TSettledPurchaseForm::RunCommand(int command)
{
    // The command counts as handled even when the user cancels the input; the discount then stays
    // as it was.
    if (command == 406 && wholeDiscountCommand_ && doc_->isOpen() && !doc_->approved()) {
        QString value = text(doc_->headerValue(QStringLiteral("ZDZK")));
        if (InputQueryText(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), false, value)) {
            bool ok = false;
            const double n = value.trimmed().toDouble(&ok);
            // Text that is not a number, including an empty one, resets the discount to 100; "90"
            // is stored as 90. The header is set first because WholeDiscountChanged reads the rate
            // from it.
            doc_->setHeaderValue(QStringLiteral("ZDZK"), ok ? RoundAmountChecked(this, QStringLiteral("整单折扣"), n) : 100.0);
            WholeDiscountChanged();
        }
        return true;
    }
    return TPurchaseDocumentForm::RunCommand(command);
}

}  // namespace purchasing
