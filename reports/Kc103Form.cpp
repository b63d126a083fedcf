/*
 * Fills the twin windows for borrowed-in and lent-out records. One shared constructor does the
 * work and takes the kind as its only difference: it selects the object name, the caption, the
 * columns and the records read. The CreateFor functions pack loose strings into RecordArguments
 * for it.
 */
#include "Kc103Form.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QTableView>

TLendingRecordsForm::TLendingRecordsForm(QWidget* owner, TFormDM& dm, LendingKind kind, const RecordArguments& args)
    : TReportDialog(owner, dm, kind == LendingKind::BorrowedIn ? QStringLiteral("FormKc103") : QStringLiteral("FormKc104"),
                    RecordsCaption(LendingCaption(kind), args.deptName, args.warehouseName, args.medicineName,
                                   args.batch)),
      kind_(kind)
{
    resize(900, 420);
    // The records are read once below, so there is nothing to run again.
    frame->btRun->hide();
    tbDC = frame->btExport;
    tbPrint = frame->btPrint;
    tbExit = frame->btExit;
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Takes the caption as print title, which the base constructor has already set.
    frame->printOptions = RecordsPrintOptions(windowTitle(), RecordsDay(dm));
    frame->table().AddColumns(LendingColumns(kind));
    // Comes after AddColumns, so that the rows find their columns, and before showTable, which
    // puts both on the grid.
    ReadLendingRecords(dm, frame->table(), kind, args.deptCode, args.warehouseCode, args.medicineCode, args.batch);
    frame->showTable();
    DBGridEh1->setFooterVisible(false);
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 0));
}

TFormKc103* TFormKc103::CreateFor(QWidget* owner, const QString& deptCode, const QString& deptName,
                                  const QString& warehouseCode, const QString& warehouseName,
                                  const QString& medicineCode, const QString& medicineName, const QString& batch)
{
    // The braces fill RecordArguments by position; with seven strings alike, the order alone keeps
    // code and name apart.
    return new TFormKc103(owner, *FormDM,
                          {deptCode, deptName, warehouseCode, warehouseName, medicineCode, medicineName, batch});
}

TFormKc104* TFormKc104::CreateFor(QWidget* owner, const QString& deptCode, const QString& deptName,
                                  const QString& warehouseCode, const QString& warehouseName,
                                  const QString& medicineCode, const QString& medicineName, const QString& batch)
{
    // The same order as in TFormKc103, and the order in which the stock detail window lists its
    // full row arguments.
    return new TFormKc104(owner, *FormDM,
                          {deptCode, deptName, warehouseCode, warehouseName, medicineCode, medicineName, batch});
}
