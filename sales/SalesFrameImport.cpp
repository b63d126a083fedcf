// The lines' outside sources of the sales frame: the sheet import of the note and the order, and
// the note's split of a package (the till's split reads its result the same way).
#include "SalesFrame.h"
#include "SalesImport.h"
#include "XS_XSDForm.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>

#include <memory>

namespace sales {

namespace {

QString text(const QVariant& value) { return value.toString().trimmed(); }

}  // namespace

void TSalesDocumentForm::addImportAction()
{
    // The action is placed in front of tbExit, so that one has to be on the toolbar before this
    // runs.
    tbImport = new QAction(QStringLiteral("导入[&I]"), this);
    tbImport->setObjectName(QStringLiteral("tbImport"));
    toolbar->insertAction(tbExit, tbImport);
    connect(tbImport, &QAction::triggered, this, &TSalesDocumentForm::tbImportClick);
}

// Runs in two stages: the dialog appends raw rows, then the completion fills them from the
// database. The grid and the totals are renewed after both, whether or not the completion
// succeeded.
void TSalesDocumentForm::tbImportClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString kind = doc_->kind().K;
    const bool note = kind == QLatin1String("XSD");
    if (!Pickers::Require(QStringLiteral("TFormImportData"), QStringLiteral("导入外部数据"), this))
        return;
    RowSet& lines = doc_->lines();
    // The old count is also the index of the first imported row: with 3 lines present and 5
    // imported, rows 3 to 7 are new and AdoptLines() starts at 3.
    const int before = lines.count();
    {
        // The dialog appends the rows: no calculator runs on them meanwhile.
        const bool guard = doc_->calcEnabled;
        doc_->calcEnabled = false;
        ImportSheetRows(this, *grid_, kind);
        doc_->calcEnabled = guard;
    }
    // Pending events, such as the repaint after the dialog closes, are handled before the database
    // work keeps the event loop waiting.
    QApplication::processEvents();
    if (lines.count() == before)
        return;
    doc_->AdoptLines(before, true);
    ImportCompletion context;
    context.stockDept = StockDept;
    context.deptWarehouse = DefaultWarehouse;
    context.deptWarehouseName = DefaultWarehouseName;
    context.doses = Doses;
    context.documentDiscount = DocDiscount;
    context.owner = this;
    // The error text is only stored at first. The message waits until the normal cursor is back
    // and the grid shows the rows, which stay in the document after a database failure.
    QString failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        CompleteImportedLines(dm_, *doc_, note ? ImportedInto::DeliveryNote : ImportedInto::SalesOrder, context);
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    linesReset();
    CalcTotal();
    if (!failure.isEmpty())
        MsgBoxWithReason(this, QStringLiteral("导入失败！"), failure, QStringLiteral("提示："), mb::IconWarning);
}

// The split window hands its outcome over as properties. One that was never set reads as empty
// text, and enterSplitUnit() takes an empty source as no split.
TSalesDocumentForm::SplitResult TSalesDocumentForm::SplitResult::Of(const QObject& splitWindow)
{
    return {text(splitWindow.property("SourceYPBM")), text(splitWindow.property("SplitYPBM")),
            text(splitWindow.property("SplitBatch"))};
}

// Enters the split unit as a line and returns the row it went to, or -1 if nothing was entered.
int TSalesDocumentForm::enterSplitUnit(const SplitResult& split)
{
    if (split.source.isEmpty() || !doc_->isOpen() || doc_->approved())
        return -1;
    int row = currentLine();
    const QString current = row >= 0 ? text(doc_->lines().value(row, QStringLiteral("YPBM"))) : QString();
    // The current line is reused when it is blank or holds the package just split. If it holds
    // another medicine, or there is no current line, a new one is appended so that nothing is
    // overwritten.
    if (row < 0 || (!current.isEmpty() && current != split.source))
        row = doc_->AppendLine();
    linesReset();
    setCurrentLine(row, QStringLiteral("YPBM"));
    // Cleared first, so a row left over from an earlier entry cannot be returned as this one's.
    filledLine_ = -1;
    if (!InputYP(split.unit, PickedCode))
        return -1;
    return filledLine_;
}

std::optional<TSalesDocumentForm::SplitResult> TSalesDocumentForm::runSplitWindow(bool drawNumber)
{
    if (!doc_->isOpen() || doc_->approved())
        return std::nullopt;
    // The department check below reads the header, not the input box, so the boxes have to be
    // written into it first.
    writeHeader();
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return std::nullopt;
    }
    if (!WindowRegistry::Require(QStringLiteral("TFormKC_CLD_POS"), QStringLiteral("拆零"), this))
        return std::nullopt;
    // Drawn only after the checks above have passed, so a refused call uses up no number.
    if (drawNumber && !doc_->DrawNumber(this))
        return std::nullopt;
    const int at = currentLine();
    const QString package = at >= 0 ? text(doc_->lines().value(at, QStringLiteral("YPBM"))) : QString();
    // The pointer deletes the window on return although it also has a parent; the result is
    // therefore copied out as plain text beforehand.
    std::unique_ptr<QWidget> w(
        WindowRegistry::Create(QStringLiteral("TFormKC_CLD_POS"), this, {doc_->currentId(), StockDept, package}));
    auto* d = qobject_cast<QDialog*>(w.get());
    if (!d)
        return std::nullopt;
    // The dialog's return code is not looked at; only the properties tell whether a split was
    // made.
    d->exec();
    return SplitResult::Of(*d);
}

void TFormXS_XSD::tbCLClick()
{
    const std::optional<SplitResult> split = runSplitWindow(false);
    if (!split)
        return;
    const int row = enterSplitUnit(*split);
    if (row < 0)
        return;
    // The batch is entered only if the line does not carry it already, which spares a second
    // lookup and recalculation.
    if (!split->batch.isEmpty() && text(doc_->lines().value(row, QStringLiteral("SCPH"))) != split->batch)
        batchTyped(row, split->batch);
    // The fourteenth column as laid out (in the operator's order).
    QTableView* view = grid_->view();
    // Positions count from 0, so 13 is the fourteenth. With fewer columns the header answers -1,
    // which the check below catches.
    const int column = view->horizontalHeader()->logicalIndex(13);
    if (view->isEnabled() && column >= 0 && column < grid_->columns().size()) {
        if (view->isVisible())
            view->setFocus();
        setCurrentLine(row, grid_->columns()[column].field);
    }
}

}  // namespace sales
