/*
 * Lists the batches of one medicine in a dialog that is filled once, in the constructor, and
 * offers no recomputation, so the frame's buttons are hidden. A double click combines the
 * department, warehouse and batch of the row with the medicine kept from construction and opens
 * the editor on them.
 */
#include "Kc004Form.h"

#include "StockDrillDowns.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/WindowRegistry.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QTableView>

TFormKc004::TFormKc004(QWidget* owner, TFormDM& dm, const QString& dept, const QString& warehouse,
                       const QString& drugCode, const QString& drugName)
    : TReportDialog(owner, dm, QStringLiteral("FormKc004"),
                    QStringLiteral("批号明细(品名:") + drugName + u')'),
      dm_(dm), drugCode_(drugCode), drugName_(drugName)
{
    resize(900, 420);
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－库存调整"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->table().AddColumns(BatchDetailColumns());
    ReadBatchDetail(dm, frame->table(), dept, warehouse, drugCode);
    frame->showTable();
    DBGridEh1->setFooterVisible(false);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { DBGridEh1DblClick(index.row()); });
}

TFormKc004* TFormKc004::CreateFor(QWidget* owner, const QString& dept, const QString& warehouse,
                                  const QString& drugCode, const QString& drugName)
{
    // Uses the global FormDM, which must already exist because it is dereferenced here. The new
    // dialog is returned to the caller, not shown.
    return new TFormKc004(owner, *FormDM, dept, warehouse, drugCode, drugName);
}

void TFormKc004::DBGridEh1DblClick(int row)
{
    if (dm_.Settings.HideCost || row < 0 || row >= frame->table().count())
        return;
    // CheckOtherRight answers true when the right is missing, so true ends the action.
    if (CheckOtherRight(dm_, this, QStringLiteral("KCTZ")))
        return;
    const ResultTable& t = frame->table();
    // The window receives plain texts by position: department code and name, warehouse code and
    // name, medicine code and name, then the batch. Their order must not change.
    WindowRegistry::RunModal(QStringLiteral("TFormKC_KCTZ"), this,
                             {t.value(row, QStringLiteral("BMBM")).toString(), t.value(row, QStringLiteral("BMMC")).toString(),
                              t.value(row, QStringLiteral("CKBM")).toString(), t.value(row, QStringLiteral("CKMC")).toString(),
                              drugCode_, drugName_, t.value(row, QStringLiteral("SCPH")).toString()});
}
