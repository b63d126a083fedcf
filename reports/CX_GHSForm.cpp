/*
 * Shows one medicine's suppliers in a plain grid that the constructor fills at once, with the
 * frame's run, print, export and exit buttons hidden.
 */
#include "CX_GHSForm.h"

#include "SupplierPickers.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

TFormCX_GHS::TFormCX_GHS(QWidget* owner, TFormDM& dm, const QString& medicineCode, const QString& medicineName)
    : TReportDialog(owner, dm, QStringLiteral("FormCX_GHS"), QStringLiteral("供货商") + QStringLiteral(" - ") + medicineName)
{
    resize(480, 320);
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultTable& t = frame->table();
    // The columns must be in the table before ReadSuppliers is given it to fill; showTable then
    // displays both. The medicine code is trimmed, so padding does not spoil the lookup.
    t.AddColumns(SupplierColumns());
    ReadSuppliers(dm.MainConnection, t, medicineCode.trimmed());
    frame->showTable();
    DBGridEh1->setFooterVisible(false);
    DBGridEh1->view()->horizontalHeader()->setStretchLastSection(true);
}

TFormCX_GHS* TFormCX_GHS::CreateFor(QWidget* owner, const QString& medicineCode, const QString& medicineName)
{
    return new TFormCX_GHS(owner, *FormDM, medicineCode, medicineName);
}
