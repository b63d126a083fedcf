/*
 * Edits purchase price corrections: each line names a stock batch with an old price YJ and a new
 * price XJ, and the header holds the total and the amount received now. Typed, picked and scanned
 * medicine codes go through AddMedicineLine, and the entry calls back into this window to choose a
 * batch and complete the line. The copy of a stock-in writes its lines directly and calculates the
 * totals once at the end. The callbacks, widgets and posting rules set up in build() must exist
 * before its last call, start().
 */
#include "CG_CJDForm.h"

#include "PriceCorrectionPosting.h"
#include "PurchaseKinds.h"
#include "RefCopy.h"

#include "SettlementLines.h"
#include "StockInTotals.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace purchasing {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A null amount stays blank while a stored 0 shows 0.00; 12.5 shows 12.50.
QString amountText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); }

}  // namespace

TFormCG_CJD::TFormCG_CJD(QWidget* owner, TFormDM& dm, bool asTab)
    : TSettledPurchaseForm(owner, dm, QStringLiteral("FormCG_CJD"), PriceCorrectionKind(), asTab)
{
    build();
}

TFormCG_CJD::~TFormCG_CJD()
{
    // A box that has the focus ends its editing as it goes, after the document it checks.
    DBEdit_XS->disconnect(this);
}

void TFormCG_CJD::build()
{
    // Both callbacks capture this window, and AddMedicineLine relies on them: the entry knows
    // nothing itself about batches or old and new prices.
    entry_->priceLine = [this](int row, const RowSet& drug, int d) { completeLine(row, drug, d); };
    entry_->beforeFill = [this](const RowSet& drug, int d) { return chooseBatch(drug, d); };
    splitLines_ = &SplitPriceCorrectionQuantity;
    useOutgoingEntry();
    sumColumns = {QStringLiteral("SL"), QStringLiteral("JE")};

    // Header: collection term, invoice, balances.
    DBComboBox_QX = buildInvoiceFields(QStringLiteral("收款期限："), QStringLiteral("SKQX"));
    header()->addWidget(new QLabel(QStringLiteral("天"), headerPanel), 2, 6);
    Edit_PJHM->setMaxLength(30);
    settledTotal_ = QStringLiteral("ZJE");
    wholeDiscountCommand_ = false;
    refillsLineWarehouses_ = false;
    Edit_BZ->setToolTip(QStringLiteral("Ctrl+Enter 换行"));

    // The line bar: the copy of a stock-in.
    tbCK = new QToolButton(navigator);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    navigator->addWidget(tbCK);

    // The barcode bar: the scanning box and the current line's name.
    Edit_Codebar = new QLineEdit;
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    addHeaderField(5, 0, QStringLiteral("药品条码："), Edit_Codebar, 8);
    header()->addWidget(lineNameBox(QStringLiteral("DBEdit_YPMC")), 5, 2, 1, 2);
    grid().view()->setToolTip(QStringLiteral("双击－显示药品图例（片） 、库存数量"));

    // The footer panel.
    Panel5 = beginFooterPanel();
    DBEdit_XS = footerEdit("DBEdit_XS", false);
    DBEdit_HJ = footerEdit("DBEdit_HJ", true);
    footerMethodBox();
    footerLabelled(0, 0, QStringLiteral("本次现收："), DBEdit_XS, 9);
    footerLabelled(0, 1, QStringLiteral("结算方式："), cbJSFS, 9);
    footerLabelled(1, 0, QStringLiteral("总 合 计："), DBEdit_HJ, 0);
    endFooterPanel(0);

    connect(tbCK, &QToolButton::clicked, this, [this] { tbCKClick(); });
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] { Edit_CodebarEnter(); });
    connect(DBEdit_XS, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the box merely loses the focus. With hideCost_ the box
        // is blank although XJS may hold an amount, so its text must not be written back.
        if (!doc_->isOpen() || doc_->approved() || hideCost_)
            return;
        const auto v = SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("本次现收"), 2}, DBEdit_XS->text(),
                                           QStringLiteral("本次现收"));
        // Only a real change is stored, so passing through the box does not mark the document as
        // edited: a stored 100 and the text 100.00 compare equal. A null XJS reads as 0, so
        // entering 0 over it changes nothing.
        if (v && v->toDouble() != doc_->headerValue(QStringLiteral("XJS")).toDouble()) {
            doc_->setHeaderValue(QStringLiteral("XJS"), *v);
            PaidNowChanged();
        }
        // Runs after a refused entry too, which puts the stored amount back into the box.
        showSettledHeader();
    });
    // Without the cost right the total and the amount received show nothing.
    finishOutgoingBuild(DBEdit_XS);
    // The rules are built from the settings, then given this window's refresh and moved onto the
    // document's kind. The refresh ignores its arguments and also reads the supplier again, since
    // its balances are on show.
    PriceCorrectionRules rules = MakePriceCorrectionRules(dm_.Settings);
    rules.refresh = [this](GoodsDocument&, bool) {
        refreshControls();
        showSupplier();
    };
    UsePriceCorrectionRules(doc_->kind(), std::move(rules));
    // Stays last: documentLoaded and refreshControls use the widgets created above, so no document
    // may be loaded before them.
    start();
}

// ---- Loading and header ----

void TFormCG_CJD::documentLoaded(GoodsDocument::LoadResult result)
{
    // The base goes first, as the steps below change the header it has loaded. They apply to a new
    // document only; a stored one keeps its method and date.
    TSettledPurchaseForm::documentLoaded(result);
    if (result != GoodsDocument::LoadResult::Created)
        return;
    nameDefaultMethod();
    // The day without a time of day.
    const QDateTime rq = doc_->headerValue(QStringLiteral("RQ")).toDateTime();
    // A creation time of 14:35 becomes 00:00 of the same day. An invalid date is left alone.
    if (rq.isValid())
        doc_->setHeaderValue(QStringLiteral("RQ"), QDateTime(rq.date(), QTime(0, 0)));
}

void TFormCG_CJD::supplierEntered()
{
    // Entering a supplier overwrites the term with its XYTS. An unknown supplier or a null XYTS
    // gives 0, not null.
    doc_->setHeaderValue(QStringLiteral("SKQX"), supplier_->count() > 0 ? supplier_->value(0, QStringLiteral("XYTS")).toInt() : 0);
}

void TFormCG_CJD::showSettledHeader()
{
    // The correction has no amount due box, no reduction and no tax: its total is ZJE.
    const bool open = doc_->isOpen();
    Edit_PJHM->setText(open ? text(doc_->headerValue(QStringLiteral("PJHM"))) : QString());
    const QVariant qx = doc_->headerValue(QStringLiteral("SKQX"));
    // A null term shows blank and a term of 0 shows 0.
    DBComboBox_QX->setCurrentText(qx.isNull() ? QString() : QString::number(qx.toInt()));
    DBEdit_XS->setText(hideCost_ ? QString() : amountText(doc_->headerValue(QStringLiteral("XJS"))));
    DBEdit_HJ->setText(hideCost_ ? QString() : amountText(doc_->headerValue(QStringLiteral("ZJE"))));
    // findData gives -1 for a code that is not in the list, which leaves the box without a choice.
    cbJSFS->setCurrentIndex(cbJSFS->findData(text(doc_->headerValue(QStringLiteral("JSFSBM")))));
    showMakers();
}

void TFormCG_CJD::refreshControls()
{
    TSettledPurchaseForm::refreshControls();
    const bool open = doc_->isOpen();
    const bool approved = open && doc_->approved();
    DBEdit_XS->setEnabled(open && !approved);
    cbJSFS->setEnabled(open && !approved);
    tbCK->setEnabled(open && !approved);
    showMakers();
}

void TFormCG_CJD::lineRemoving(int) {}

void TFormCG_CJD::closeEvent(QCloseEvent* event)
{
    // The correction asks under the shared question's own caption (the frame's is the stock-in's).
    writeHeader();
    // Asked after writeHeader, so that text still standing only in the boxes counts as a pending
    // edit.
    if (doc_->isOpen() && !doc_->approved() && doc_->HasPendingEdits()) {
        if (!ConfirmExitUnsaved(this)) {
            event->ignore();
            return;
        }
        // Once the user agrees to leave, the document is closed here; the base's closeEvent then
        // finds none open and does not ask a second time.
        doc_->Close();
    }
    TSettledPurchaseForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    settledWindowClosed();
}

// ---- Lines ----

bool TFormCG_CJD::AddMedicineLine(const QString& code, int mode)
{
    if (!doc_->isOpen() || doc_->approved() || code.trimmed().isEmpty())
        return false;
    // The batches are the department's: the supplier is not needed.
    if (lacksDepartment())
        return false;
    // Cleared before and after the entry. A batch left over from another medicine would otherwise
    // reach completeLine and be written onto the wrong line; if the entry throws, the next one
    // still starts empty.
    pendingBatch_.reset();
    const bool entered = enterMedicineLine(code, mode);
    pendingBatch_.reset();
    return entered;
}

void TFormCG_CJD::completeLine(int row, const RowSet& drug, int d)
{
    filledLine_ = row;
    // The line gets its batch and prices first. The totals come last because they add up what this
    // call has written.
    FillPriceCorrectionLine(lineContext(), *doc_, row, text(drug.value(d, QStringLiteral("CCTJ"))), pendingBatch_);
    warehouseWritten(row);
    CalcTotals();
}

void TFormCG_CJD::PickMedicinesClick()
{
    pickStockMedicines([this](const QString& code) { return AddMedicineLine(code, PickedCode); });
}

// With 30 in the batch and 18 of them available, a picked batch passes 18 as its limit and a typed
// one passes 30.
void TFormCG_CJD::putLineBatch(int row, const OutgoingBatch& batch, bool known, bool typed)
{
    // A picked batch's cost is both prices again (the difference starts over) within what is
    // available; a typed batch takes what the batch owns, not only what is available.
    PutPriceCorrectionBatch(lineContext(), *doc_, row, batch, known, batch.CBJJ, typed ? batch.KCSL : batch.KYSL);
}

bool TFormCG_CJD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("YPBM")) {
        const QString typed = value.toString().trimmed();
        if (typed.isEmpty())
            return false;
        // AddMedicineLine takes no row, so the edited line has to be made current first.
        setCurrentLine(row);
        AddMedicineLine(typed, TypedCode);
        // False in either outcome: the entry has written the line itself, and the typed text must
        // not be stored over the code it put there.
        return false;
    }
    // The condition tests whether there is an answer, not what it is: an answer of false is
    // returned as well. Only an empty optional passes the field on to the base.
    if (const std::optional<bool> taken = outgoingLineText(row, field, value))
        return *taken;
    return TSettledPurchaseForm::lineTextEntered(row, field, value);
}

void TFormCG_CJD::CalcTotals()
{
    if (!doc_->isOpen())
        return;
    // The order matters: the footers and the total box show what this calculation stores.
    CalcPriceCorrectionTotals(*doc_, this);
    refreshFooters();
    showSettledHeader();
}


// ---- Copy and scanning ----

void TFormCG_CJD::tbCKClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (lacksDepartment())
        return;
    // The supplier for the picker is read from the header below, so the boxes must be written to
    // it first.
    writeHeader();
    // The pointer is used unchecked, so the declaration of this kind must keep a stock-in source.
    const CopySource& source = *declaration().copySource(RefSource::RKD);
    const RefPickResult chosen = PickReferenceDocument(
        this, RefPickRequest{entry_->stockDept, text(doc_->headerValue(QStringLiteral("DWBM"))), source.source,
                             source.columns, source.mode});
    const QString id = chosen.chosenId;
    if (id.isEmpty())
        return;
    db::Connection& c = dm_.MainConnection;
    // The stock-in's department is turned into the department that keeps its stock. Only then can
    // it be compared with stockDept, which is also a stock department.
    QString from = text(db::scalar(c, QStringLiteral("select BMBM from RKD_ZB where ID=:id"), {{QStringLiteral("id"), id}}));
    ResolveStockDepartment(dm_, from);
    const bool sameStore = from == entry_->stockDept;
    // Lines of medicines gone from the catalogue are left out.
    RowSet in(c);
    // The alias keeps the catalogue's storage condition apart from whatever columns M.* brings.
    in.Open(QStringLiteral("select M.*, Y.CCTJ as YP_CCTJ from RKD_MX M join BM_YP Y on Y.BM=M.YPBM where M.ID=:id "
                           "order by M.NB"),
            {{QStringLiteral("id"), id}});
    RowSet& lines = doc_->lines();
    // A department with several warehouses and no rule for the storage condition keeps the
    // warehouse the fill wrote last.
    QString warehouse = LastWarehouse, warehouseName = LastWarehouseName;
    int row = currentLine();
    // The callback runs for each copied line, with r the line here and s the row of the stock-in.
    // It holds warehouse and warehouseName by reference, so a choice made for one line carries
    // over to the next.
    CopySourceLines(this, *doc_, source, in, row, [&](int r, const RowSet& src, int s, const RowSet&) {
        // The received quantity at the stock-in's price as both prices; no difference yet.
        const QVariant price = src.value(s, QStringLiteral("DJ"));
        lines.setValue(r, QStringLiteral("YJ"), price);
        lines.setValue(r, QStringLiteral("XJ"), price);
        lines.setValue(r, QStringLiteral("DJ"), QVariant());
        lines.setValue(r, QStringLiteral("JE"), QVariant());
        // The batch the stock-in's approval wrote back names the stock row.
        lines.setValue(r, QStringLiteral("RKPH"), src.value(s, QStringLiteral("RKPH")));
        // First choice is the window's default warehouse, then the stock-in's own if both share a
        // stock department, then the rule for the storage condition. If the rule finds nothing,
        // the previous line's warehouse stays: after a line in warehouse A the next one also gets
        // A.
        if (!DefaultWarehouse.isEmpty()) {
            warehouse = DefaultWarehouse;
            warehouseName = DefaultWarehouseName;
        } else if (sameStore) {
            warehouse = text(src.value(s, QStringLiteral("CKBM")));
            warehouseName = text(src.value(s, QStringLiteral("CKMC")));
        } else {
            QString code, name;
            GetDefaultWarehouse(dm_, code, name, entry_->stockDept, text(src.value(s, QStringLiteral("YP_CCTJ"))));
            if (!code.isEmpty()) {
                warehouse = code;
                warehouseName = name;
            }
        }
        lines.setValue(r, QStringLiteral("CKBM"), warehouse);
        lines.setValue(r, QStringLiteral("CKMC"), warehouseName);
        warehouseWritten(r);
    });
    // The lines were written straight into the row set, so the grid is reset once here and the
    // totals are calculated once for all of them.
    linesReset();
    CalcTotals();
    setCurrentLine(0, QStringLiteral("YPBM"));
}

void TFormCG_CJD::Edit_CodebarEnter()
{
    if (!doc_->isOpen())
        return;
    ScanHandlers scan;
    scan.steps.traceCode = false;
    scan.steps.settlementCodes = settlementScanCodes();
    // The callback refers to the local scan, so it may only be used while enterScan runs.
    scan.settlementCode = [this, &scan](int codeRow) { scannedSettlementCode(scan.steps.settlementCodes[codeRow]); };
    const bool entered = enterScan(
        Edit_Codebar->text(), [](const QString&) {},
        [this](const QString& code, bool exact) { AddMedicineLine(code, exact ? ScannedCode : ScannedText); }, scan);
    // Cleared whether or not anything was entered, ready for the next scan. When nothing was,
    // Enter just moves on to the next control.
    Edit_Codebar->clear();
    if (!entered)
        FocusNextControl(this, Edit_Codebar);
}

// ---- Hot keys ----

bool TFormCG_CJD::RunCommand(int command)
{
    if (focusCommand(command, {{161, cbYG}, {182, DBComboBox_QX}, {191, ComboBox_PJLX}, {192, Edit_PJHM}, {301, Edit_Codebar},
                               {321, DBEdit_XS}, {341, cbJSFS}, {352, Edit_BZ}}))
        return true;
    // The outgoing line commands are asked before the base, so they win where both know a number.
    if (outgoingLineCommand(command))
        return true;
    return TSettledPurchaseForm::RunCommand(command);
}

}  // namespace purchasing
