/*
 * Runs the window in which a department's opening stock is entered, imported and saved. A medicine
 * that is typed, scanned or picked goes through entry_, which calls back completeLine to fill the
 * line; completeLine leaves the row in filledLine_, where the trace-code steps pick it up. A sheet
 * import takes another path: its rows are appended with the recalculation off, completed in blocks
 * from ImportLookups and totalled once. Both paths share DefaultWarehouse and LastWarehouse, which
 * depend on the header's department and are renewed when a document is loaded or the department
 * changes.
 */
#include "QC_KCDForm.h"

#include "ImportLookups.h"
#include "OpeningStock.h"
#include "PurchaseEntry.h"

#include "session/DMForm.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QStringListModel>
#include <QStyle>

namespace purchasing {

namespace {
const QString kHint = QStringLiteral("提示：");
// A null and a value of blanks both read as empty, and padding is dropped, so codes compare equal
// whatever blanks surround them.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// Imported lines completed between two looks at the progress dialog: its cancel answers at once
// and each block's look-ups are a few statements.
constexpr int kImportBlock = 500;
}  // namespace

TFormQC_KCD::TFormQC_KCD(QWidget* owner, TFormDM& dm, bool asTab)
    : TGoodsDocumentForm(owner, dm, QStringLiteral("FormQC_KCD"), OpeningStockKind(), asTab),
      departments_(std::make_unique<RowSet>(dm.MainConnection))
{
    entry_ = std::make_unique<PurchaseEntry>(dm, *doc_, this);
    entry_->supplierRequired = false;
    entry_->qualityChecks = false;
    // This callback is what ties the entry to the window: without it filledLine_ would not be set
    // and AddMedicineLine would book a trace code on the wrong line.
    entry_->priceLine = [this](int row, const RowSet& drug, int d) { completeLine(row, drug, d); };
    OpeningStockRules rules = MakeOpeningStockRules(dm.Settings);
    TFormDM* module = &dm;
    // The insurance module is asked for when the rule runs, not while the window is built, so one
    // started later is still found.
    rules.insurance = [module] { return module->Insurance(); };
    UseOpeningStockRules(doc_->kind(), std::move(rules));
    // A new document starts in the operator's department. The name is looked up in departments_
    // when the hook runs, so the lookup must be loaded before a new document is made; a department
    // not in it gets its code without a name.
    doc_->kind().defaults = [this](GoodsDocument& d) {
        const QString dept = dm_.OperatorDept;
        d.setHeaderValue(QStringLiteral("BMBM"), dept);
        for (int r = 0; r < departments_->count(); ++r)
            if (text(departments_->value(r, QStringLiteral("BM"))) == dept)
                d.setHeaderValue(QStringLiteral("BMMC"), departments_->value(r, QStringLiteral("MC")));
        d.setHeaderValue(QStringLiteral("ZY"), QString());
        d.setHeaderValue(QStringLiteral("BZ"), QString());
    };
    // The opening stock is not printed; it is imported.
    tbPrint->setVisible(false);
    tbImport = new QAction(QStringLiteral("导入[&I]"), toolbar);
    tbImport->setObjectName(QStringLiteral("tbImport"));
    toolbar->insertAction(tbExit, tbImport);
    connect(tbImport, &QAction::triggered, this, [this] { tbImportClick(); });

    sumColumns = {QStringLiteral("SL"), QStringLiteral("JE"),   QStringLiteral("JS"),
                  QStringLiteral("SS"), QStringLiteral("JCSL"), QStringLiteral("JRSL")};
    // The clicked row is not passed on: the three handlers work on the current line.
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
            PickMedicinesClick();
        else if (field.compare(QLatin1String("CKBM"), Qt::CaseInsensitive) == 0)
            PickWarehouseClick();
        else if (field.compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0)
            TraceCodesClick();
    });
    grid_->setToolTip(QStringLiteral("双击－显示药品图例（片） 、库存数量"));

    cbBM = new QComboBox;
    cbBM->setObjectName(QStringLiteral("cbBM"));
    Memo_BZ = new QPlainTextEdit;
    Memo_BZ->setObjectName(QStringLiteral("Memo_BZ"));
    Memo_BZ->setMaximumHeight(48);
    MemoEnterKeys(Memo_BZ);
    stZDR = new QLabel;
    stZDR->setObjectName(QStringLiteral("stZDR"));
    stSHR = new QLabel;
    stSHR->setObjectName(QStringLiteral("stSHR"));
    addHeaderField(1, 0, QStringLiteral("部    门："), cbBM);
    addHeaderField(2, 0, QStringLiteral("备注："), Memo_BZ, 0);
    Edit_Codebar = new QLineEdit;
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    addHeaderField(3, 0, QStringLiteral("制单人："), stZDR, 0);
    addHeaderField(3, 1, QStringLiteral("审核人："), stSHR, 0);
    // Keeps its Enter (tag 8): a scanner's Enter enters the code instead of moving on.
    addHeaderField(4, 0, QStringLiteral("药品条码："), Edit_Codebar, 8);
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] { Edit_CodebarKeyPress(); });
    connect(cbBM, &QComboBox::activated, this, [this] { cbBMChange(); });

    LoadDepartmentLookup(dm, *departments_, true, true, QString());
    // The entries carry the department code BM as their data; showHeader finds the entry by it and
    // cbBMChange reads it back.
    FillLookupBox(cbBM, *departments_, QStringLiteral("BM"), QStringLiteral("MZ"));

    numbers = new QStringListModel(this);
    // Not the box's own completer: that would set the text and drop a draft without a question.
    numberList = new QCompleter(numbers, this);
    // Unfiltered, so the drop-down lists all the numbers and not just those beginning with the
    // text in the box.
    numberList->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    numberList->setWidget(Edit_ID);
    QCompleter* completer = numberList;
    // The box's own drop-down arrow, as a list box has.
    tbNumbers = Edit_ID->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    tbNumbers->setObjectName(QStringLiteral("tbNumbers"));
    tbNumbers->setToolTip(QStringLiteral("单号列表"));
    connect(tbNumbers, &QAction::triggered, this, [this, completer] {
        Edit_ID->setFocus();
        completer->setCompletionPrefix(QString());
        completer->complete();
    });
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& id) {
        // As typed: a draft with unsaved edits is asked about first.
        Edit_ID->selectAll();
        // Replaces the selected text as typing would; setText would reset the box's modified flag.
        Edit_ID->insert(id);
        Edit_IDExit();
    });
    fillNumbers();
    // After the frame's own save (connected first): a new number stored joins the list.
    connect(tbSave, &QAction::triggered, this, [this] { noteStoredNumber(); });
    // Must stay last: the defaults hook reads departments_, and the overrides of this class write
    // to the controls and the number list made above.
    start();
}

// Reads the numbers once, when the window is built; noteStoredNumber adds later ones without a
// query. The list has to be sorted, because the place of a new number is found by binary search.
void TFormQC_KCD::fillNumbers()
{
    QStringList ids;
    db::Query q(dm_.MainConnection, QStringLiteral("select ID from QCKCD_ZB order by ID"));
    q.exec();
    while (q.next())
        ids << q.value(0).toString();
    numbers->setStringList(ids);
}

// A new document is skipped, since its number is not stored yet. Calling this repeatedly does no
// harm: a number already listed is left alone. With 0001 and 0003 in the list, 0002 goes in at
// index 1.
void TFormQC_KCD::noteStoredNumber()
{
    if (!doc_->isOpen() || doc_->isNew())
        return;
    const QString id = doc_->currentId();
    QStringList ids = numbers->stringList();
    if (!id.isEmpty() && !ids.contains(id)) {
        ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
        numbers->setStringList(ids);
    }
}

TFormQC_KCD::~TFormQC_KCD() = default;

// Setting the index from here does not run cbBMChange, because activated is sent for a user's
// choice only; showing a document therefore never refills its lines. A department missing from the
// box gives index -1 and an empty box.
void TFormQC_KCD::showHeader()
{
    cbBM->setCurrentIndex(cbBM->findData(text(doc_->headerValue(QStringLiteral("BMBM")))));
    Memo_BZ->setPlainText(text(doc_->headerValue(QStringLiteral("BZ"))));
    stZDR->setText(text(doc_->headerValue(QStringLiteral("ZDR"))));
    stSHR->setText(text(doc_->headerValue(QStringLiteral("SHR"))));
}

void TFormQC_KCD::documentLoaded(GoodsDocument::LoadResult result)
{
    TGoodsDocumentForm::documentLoaded(result);
    // The last warehouse belongs to the document shown before, perhaps of another department, and
    // must not reach a line of this one. The false below renews the default warehouse but leaves
    // the stored lines as they are.
    LastWarehouse.clear();
    LastWarehouseName.clear();
    departmentChanged(false);
    showHeader();
}

// Of this window's own fields only the note is collected here; the department is written to the
// header as soon as it is chosen, in cbBMChange.
void TFormQC_KCD::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    // Only real changes: an unchanged approved document must not look edited.
    const QString note = Memo_BZ->toPlainText();
    if (note != text(doc_->headerValue(QStringLiteral("BZ"))))
        doc_->setHeaderValue(QStringLiteral("BZ"), note);
}

void TFormQC_KCD::refreshControls()
{
    TGoodsDocumentForm::refreshControls();
    if (doc_->isOpen()) {
        stSHR->setText(text(doc_->headerValue(QStringLiteral("SHR"))));
        // An approved document shows where its lines went, also right after its approval.
        SetWarehouseColumnsVisible(*grid_, DefaultWarehouse.isEmpty() || doc_->approved());
    }
    // Catches what the save button does not: a document opened here whose number was stored after
    // the list was read.
    noteStoredNumber();
}

void TFormQC_KCD::cbBMChange()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = cbBM->currentData().toString();
    // Choosing the same department again ends here, so the document is not marked as edited and
    // the lines' warehouses are not refilled.
    if (code == text(doc_->headerValue(QStringLiteral("BMBM"))))
        return;
    doc_->setHeaderValue(QStringLiteral("BMBM"), code);
    for (int r = 0; r < departments_->count(); ++r)
        if (text(departments_->value(r, QStringLiteral("BM"))) == code)
            doc_->setHeaderValue(QStringLiteral("BMMC"), departments_->value(r, QStringLiteral("MC")));
    // Cleared before the refill, so that no line of the new department falls back to a warehouse
    // of the old one.
    LastWarehouse.clear();
    LastWarehouseName.clear();
    departmentChanged(true);
}

void TFormQC_KCD::departmentChanged(bool refill)
{
    const QString dept = text(doc_->headerValue(QStringLiteral("BMBM")));
    // Emptied first, so that a document without a department is left with no default instead of
    // the previous department's.
    DefaultWarehouse.clear();
    DefaultWarehouseName.clear();
    if (!dept.isEmpty())
        GetDefaultWarehouse(dm_, DefaultWarehouse, DefaultWarehouseName, dept, QString());
    // A department of one warehouse needs no warehouse columns.
    SetWarehouseColumnsVisible(*grid_, DefaultWarehouse.isEmpty() || doc_->approved());
    if (!refill || doc_->approved())
        return;
    fillLinesWarehouse(dept);
}

// Checks the department in the header, not the one shown in the box. The ways of adding medicines
// ask this first, because a line's warehouse is looked up within the department. WarnIfEmpty is
// true when the value is missing.
bool TFormQC_KCD::requireDepartment()
{
    if (!WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门")))
        return true;
    cbBM->setFocus();
    return false;
}

// Fills a line whose medicine was just entered. The batch and dates go first, as the line may have
// held another medicine; the warehouse comes before the location, which is looked up for it. DJ is
// written last, with the recalculation on again, so that lineFieldChanged works once from a
// finished line: SL 1 at a JJ of 12.50 gives a JE of 12.50.
void TFormQC_KCD::completeLine(int row, const RowSet& drug, int d)
{
    // The recalculation is off while the entry fills the line.
    filledLine_ = row;
    RowSet& lines = doc_->lines();
    for (const char* column : {"SCPH", "SCRQ", "YXQZ"})
        lines.setValue(row, QString::fromLatin1(column), QVariant());
    lines.setValue(row, QStringLiteral("SL"), 1);
    lines.setValue(row, QStringLiteral("SS"), 1);
    QString code, name;
    lineWarehouse(text(drug.value(d, QStringLiteral("CCTJ"))), code, name);
    lines.setValue(row, QStringLiteral("CKBM"), code);
    lines.setValue(row, QStringLiteral("CKMC"), name);
    warehouseWritten(row);
    lines.setValue(row, QStringLiteral("HWBH"), GetLineLocation(row, text(drug.value(d, QStringLiteral("HWBH"))), 1));
    doc_->calcEnabled = true;
    lines.setValue(row, QStringLiteral("DJ"), drug.value(d, QStringLiteral("JJ")).toDouble());
    lineFieldChanged(row, QStringLiteral("DJ"));
}

// True promises that filledLine_ is the line just filled, and callers go on to use it. After the
// picker's add-new mode the answer is false although a medicine was entered, so that the outer
// call does not book or update that line a second time.
bool TFormQC_KCD::AddMedicineLine(const QString& code, int mode)
{
    if (!doc_->isOpen() || doc_->approved() || code.trimmed().isEmpty() || !requireDepartment())
        return false;
    // A medicine added through the picker's add-new mode was entered by the inner call alone.
    if (!enterMedicineLine(code, mode) || entry_->addedNew)
        return false;
    if (mode == TraceCode) {
        bookTraceCode(filledLine_, doc_->side(0), code);
        lineUpdated(filledLine_);
    }
    return true;
}

bool TFormQC_KCD::lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell)
{
    return entry_->EnterMedicine(row, code, lookup, fromCell) == PurchaseEntry::Outcome::Entered;
}

void TFormQC_KCD::PickMedicinesClick()
{
    if (!doc_->isOpen() || doc_->approved() || !requireDepartment())
        return;
    // The count before the picker tells whether lines were added: the grid is reset only then,
    // while the footers are refreshed either way.
    const int before = doc_->lines().count();
    entry_->PickMedicines(currentLine());
    if (doc_->lines().count() != before)
        linesReset();
    refreshFooters();
}

void TFormQC_KCD::Edit_CodebarKeyPress()
{
    if (!doc_->isOpen())
        return;
    const QString typed = Edit_Codebar->text();
    // Cleared before the code is handled, so the next scan starts in an empty box even when this
    // one ends in a message.
    Edit_Codebar->clear();
    // The first function takes trace codes, the second other codes. A repeated trace code is
    // refused before a line is made, so scanning a pack twice leaves nothing behind. When nothing
    // was entered, Enter moves on to the next control as it does elsewhere.
    const bool entered = enterScan(
        typed,
        [this](const QString& code) {
            const RowSet& codes = doc_->side(0);
            for (int r = 0; r < codes.count(); ++r)
                if (text(codes.value(r, QStringLiteral("CODE"))) == code) {
                    MsgBox(this, QStringLiteral("该追溯码重复(已扫过)！"), kHint, mb::IconWarning);
                    return;
                }
            if (AddMedicineLine(code, TraceCode) && takeTraceBatch(filledLine_, code))
                lineUpdated(filledLine_);
        },
        [this](const QString& code, bool exact) { AddMedicineLine(code, exact ? ScannedCode : ScannedText); });
    if (!entered)
        focusNextChild();
}

// The recalculation stays off while rows are appended and completed, and the totals are computed
// once at the end. After a cancel, completeImport has already restored the earlier lines and the
// new ones are cut off here: with 20 lines before the import, 20 remain. The grid is reset even
// then, because rows had been appended meanwhile.
void TFormQC_KCD::tbImportClick()
{
    if (!doc_->isOpen() || doc_->approved() || !requireDepartment())
        return;
    RowSet& lines = doc_->lines();
    const int before = lines.count();
    doc_->calcEnabled = false;
    ImportSheetRows(this, *grid_, doc_->kind().K);
    const bool appended = lines.count() != before;
    if (appended && !completeImport(before))
        lines.RemoveFrom(before);  // cancelled: nothing of the sheet stays
    doc_->calcEnabled = true;
    if (lines.count() != before)
        doc_->Totals(this);
    if (appended)
        linesReset();
}

// Completes the appended rows, from 'before' to the end; false means cancelled, with the earlier
// lines and the last warehouse put back and the new rows left for the caller to remove. With 10
// lines before and 1200 imported, the blocks are 10 to 510, 510 to 1010 and 1010 to 1210, and the
// bar shows 0, 500, 1000 and then 1200.
bool TFormQC_KCD::completeImport(int before)
{
    RowSet& lines = doc_->lines();
    const int count = lines.count();
    const QString lastWarehouse = LastWarehouse, lastWarehouseName = LastWarehouseName;
    doc_->AdoptLines(before);
    QProgressDialog progress(QStringLiteral("正在导入，请稍候..."), QStringLiteral("取消"), 0, count - before, this);
    progress.setWindowTitle(QStringLiteral("导入"));
    progress.setWindowModality(Qt::WindowModal);
    // Up from the second block on: a sheet of a block's lines is done before it could be read.
    progress.setMinimumDuration(0);
    ImportLookups lookups(dm_, stockDepartment());
    // Every line in order, the lines already there first; a cancel puts them back as they were.
    QList<QVariantList> kept;
    for (int r = 0; r < before; ++r) {
        QVariantList values;
        for (int c = 0; c < lines.columns().size(); ++c)
            values << lines.value(r, c);
        kept << values;
    }
    completeImportedLines(0, before, lookups);
    for (int from = before; from < count; from += kImportBlock) {
        // For a modal progress dialog setValue also processes waiting events, so a click on cancel
        // is seen by the test right after it.
        progress.setValue(from - before);
        if (progress.wasCanceled()) {
            // Writes back just the cells that differ, so a line the completion did not change is
            // not touched.
            for (int r = 0; r < before; ++r)
                for (int c = 0; c < lines.columns().size(); ++c)
                    if (lines.value(r, c) != kept[r][c])
                        lines.setValue(r, c, kept[r][c]);
            LastWarehouse = lastWarehouse;
            LastWarehouseName = lastWarehouseName;
            return false;
        }
        completeImportedLines(from, std::min(from + kImportBlock, count), lookups);
    }
    // Reaching the maximum makes the dialog reset and close by itself.
    progress.setValue(count - before);
    return true;
}

// Works on the rows from first up to but not including last, in three passes: read what the block
// needs, complete the lines, then look up the locations. A location the sheet already gives is
// kept, and rows with neither code nor barcode are left out.
void TFormQC_KCD::completeImportedLines(int first, int last, ImportLookups& lookups)
{
    RowSet& lines = doc_->lines();
    const auto col = [&](const char* name) { return lookups.Column(lines, QLatin1String(name)); };
    lookups.Read(lines, first, last);
    QList<int> completed;
    for (int r = first; r < last; ++r)
        if (completeImportedLine(r, lookups))
            completed << r;
    // The location needs the line's warehouse; no line's completion reads another's location.
    lookups.ReadLocations(lines, first, last);
    for (int r : completed)
        if (text(lines.value(r, col("HWBH"))).isEmpty())
            lines.setValue(r, QStringLiteral("HWBH"),
                           lookups.Location(text(lines.value(r, col("CKBM"))),
                                            text(lines.value(r, col("YPBM"))),
                                            text(lines.value(r, col("SCPH")))));
}

// False only for a row with neither code nor barcode. A medicine that is not found still gives
// true: the row keeps the sheet's text and gets its warehouse and quantities.
bool TFormQC_KCD::completeImportedLine(int row, ImportLookups& lookups)
{
    RowSet& lines = doc_->lines();
    const auto col = [&](const char* name) { return lookups.Column(lines, QLatin1String(name)); };
    const QString code = text(lines.value(row, col("YPBM")));
    const QString barcode = text(lines.value(row, col("YPTM")));
    if (code.isEmpty() && barcode.isEmpty())
        return false;
    // An imported medicine is taken whether enabled or not: the sheet is the shop's own stock.
    const QVector<QVariant>* drug = lookups.Medicine(code, barcode);
    const QStringList& columns = ImportLookups::MedicineColumns();
    // May be called only when drug is not null, as it dereferences the pointer.
    const auto drugValue = [&](const char* column) { return drug->at(columns.indexOf(QLatin1String(column))); };
    if (drug) {
        // Pairs of line column and medicine column. The sheet's own values win and the medicine
        // fills the blanks; a 0, for instance in MJSL, counts as a value and stays.
        const std::pair<const char*, const char*> copies[] = {
            {"YPBM", "BM"},     {"YPTM", "TM"},     {"YPMC", "MC"},     {"YPGG", "GG"}, {"JXMC", "JXMC"},
            {"CDMC", "CDMC"},   {"SCCJ", "SCCJ"},   {"PZWH", "PZWH"},   {"YXQX", "YXQX"}, {"JLDW", "JLDW"},
            {"MJSL", "MJSL"},   {"CB", "CB_FLAG"},  {"JG", "JG_FLAG"}};
        for (const auto& [to, from] : copies) {
            const int field = col(to);
            const QVariant current = lines.value(row, field);
            if (current.isNull() || current.toString().trimmed().isEmpty())
                lines.setValue(row, field, drugValue(from));
        }
    }
    // A warehouse given in the sheet is kept. Otherwise the order is the department's default, the
    // one for the medicine's storage condition, then the last one written; if none is found the
    // line stays without one.
    if (text(lines.value(row, col("CKBM"))).isEmpty()) {
        // The line-warehouse rule, with the department's warehouses read once per storage condition.
        QString warehouse = DefaultWarehouse, name = DefaultWarehouseName;
        if (warehouse.isEmpty())
            lookups.DefaultWarehouse(drug ? text(drugValue("CCTJ")) : QString(), warehouse, name);
        if (warehouse.isEmpty()) {
            warehouse = LastWarehouse;
            name = LastWarehouseName;
        }
        lines.setValue(row, col("CKBM"), warehouse);
        lines.setValue(row, col("CKMC"), name);
        warehouseWritten(row);
    }
    RowSetLineFields line(lines, row);
    const double sl = line.get(QStringLiteral("SL"));
    const double pieces = line.get(QStringLiteral("JS")) + line.get(QStringLiteral("SS"));
    bool busy = false;
    // Derives the side that is missing. SL 24 with JS and SS at 0 gets its packages from SL; SL 0
    // with JS 2 and SS 4 gets its SL from those. A row that has both is left as the sheet states
    // it, even if the two disagree.
    if (sl > 0 && pieces == 0)
        SyncPackageQuantity(QStringLiteral("SL"), line, dm_.Settings.QtyDecimals, busy);
    else if (sl == 0 && pieces > 0)
        SyncPackageQuantity(QStringLiteral("SS"), line, dm_.Settings.QtyDecimals, busy);
    return true;
}

void TFormQC_KCD::TraceCodesClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    if (text(lines.value(row, QStringLiteral("JG"))) != QLatin1String("T"))
        return;
    if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    enterLineTraceCodes(row, doc_->side(0), QStringLiteral("PurchaseWareHouseIn"));
}

// The answer says whether the typed text is to be stored as it stands. False covers both a refused
// entry and one this method has already written to the line itself.
bool TFormQC_KCD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    RowSet& lines = doc_->lines();
    const QString typed = value.toString().trimmed();
    if (field == QLatin1String("YPBM")) {
        // The typed text is never stored as it is: it names the medicine the line is filled with.
        if (typed.isEmpty())
            return false;
        // Trace codes already booked on the line belong to its present medicine, so the medicine
        // may not change under them.
        if (!text(lines.value(row, QStringLiteral("UID"))).isEmpty()) {
            MsgBox(this, QStringLiteral("该行已输入有[电子监管码]，不能再修改[药品编码]！"), kHint, mb::Ok);
            return false;
        }
        // AddMedicineLine takes no row, so the edited line has to be the current one before it is
        // called.
        setCurrentLine(row);
        if (!IsTraceCodeEntry(typed)) {
            AddMedicineLine(typed, TypedCode);
            return false;
        }
        const RowSet& codes = doc_->side(0);
        for (int r = 0; r < codes.count(); ++r)
            if (text(codes.value(r, QStringLiteral("CODE"))) == typed) {
                MsgBox(this, QStringLiteral("该电子监管码重复(已扫过)！"), kHint, mb::Ok);
                return false;
            }
        if (AddMedicineLine(typed, TraceCode))
            takeTraceBatch(filledLine_, typed);
        return false;
    }
    if (field == QLatin1String("SCPH")) {
        // Only a batch-costed line keeps a batch; a scanned link gives its code part.
        if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
            return false;
        lines.setValue(row, QStringLiteral("SCPH"), ExtractCodeFromUrl(typed));
        lineUpdated(row);
        return false;
    }
    // A line whose YXQX is 0 or empty takes no expiry date.
    if (field == QLatin1String("YXQZ"))
        return lines.value(row, QStringLiteral("YXQX")).toInt() > 0;
    if (field == QLatin1String("CKBM")) {
        if (typed.isEmpty())
            return false;
        if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
            setCurrentLine(row, QStringLiteral("YPBM"));
            return false;
        }
        const QString dept = text(doc_->headerValue(QStringLiteral("BMBM")));
        RowSet found(dm_.MainConnection);
        // A typed code is accepted directly only when it names an enabled warehouse of the
        // header's department; anything else opens the picker, and cancelling that leaves the line
        // unchanged.
        found.Open(QStringLiteral("select BM, MC from BM_CK where BM=:ck and BMBM=:bm and QY_FLAG=:qy"),
                   {{QStringLiteral("ck"), typed}, {QStringLiteral("bm"), dept}, {QStringLiteral("qy"), QStringLiteral("T")}});
        QString code, name;
        if (found.count() > 0) {
            code = text(found.value(0, QStringLiteral("BM")));
            name = text(found.value(0, QStringLiteral("MC")));
        } else if (!PickWarehouse(code, name, dept)) {
            return false;
        }
        lines.setValue(row, QStringLiteral("CKBM"), code);
        lines.setValue(row, QStringLiteral("CKMC"), name);
        lineFieldChanged(row, QStringLiteral("CKMC"));
        lineUpdated(row);
        return false;
    }
    return TGoodsDocumentForm::lineTextEntered(row, field, value);
}

// Keeps quantity, packages and amount in step. The packages are synchronised first, because SL may
// itself come from JS or SS, and the amount is then SL times DJ: 3 at 2.50 gives 7.50. An amount
// typed into JE is only totalled, so it stands until SL, DJ, JS or SS changes again.
void TFormQC_KCD::lineFieldChanged(int row, const QString& field)
{
    if (stockedLineFieldChanged(row, field))
        return;
    RowSet& lines = doc_->lines();
    const bool quantity = field == QLatin1String("SL") || field == QLatin1String("DJ");
    const bool packages = field == QLatin1String("JS") || field == QLatin1String("SS");
    if (quantity || packages) {
        // Packages and pieces follow the quantity (or it follows them), the amount follows both.
        RowSetLineFields line(lines, row);
        bool busy = false;
        SyncPackageQuantity(quantity ? QStringLiteral("SL") : field, line, dm_.Settings.QtyDecimals, busy);
        const double amount = RoundAmountChecked(this, QStringLiteral("金额"),
                                                 line.get(QStringLiteral("SL")) * line.get(QStringLiteral("DJ")));
        // Written only when different, so an unchanged amount causes no further edit of the line.
        if (line.get(QStringLiteral("JE")) != amount)
            lines.setValue(row, QStringLiteral("JE"), amount);
    }
    if (quantity || packages || field == QLatin1String("JE") || field == QLatin1String("JCSL") ||
        field == QLatin1String("JRSL"))
        doc_->Totals(this);
}

QString TFormQC_KCD::exportTitle() const { return dm_.Settings.DWMC + doc_->kind().caption; }

bool TFormQC_KCD::RunCommand(int command)
{
    // No hot key unapproves an opening stock.
    if (command == 502)
        return true;
    if (focusCommand(command, {{111, cbBM}, {301, Edit_Codebar}, {352, Memo_BZ}}))
        return true;
    if (command == 405 && doc_->isOpen() && !doc_->approved()) {
        // With no current line the index is below 0 and the first line is taken. On an approved
        // document this key and 402 are left to the frame.
        setCurrentLine(std::max(0, currentLine()), QStringLiteral("SL"));
        TraceCodesClick();
        return true;
    }
    if (command == 402 && doc_->isOpen() && !doc_->approved()) {
        setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
        PickMedicinesClick();
        return true;
    }
    return TGoodsDocumentForm::RunCommand(command);
}

}  // namespace purchasing
