/*
 * Shows one salesperson's commission lines, read once while the window is being built. CreateFor
 * gathers the criteria and the rate setting into a CommissionRequest, and the constructor passes
 * it to the reader and shows the result.
 */
#include "CX_TCFXForm.h"

#include "StockRecords.h"

#include "base/IniFile.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QTableView>

TFormCX_TCFX::TFormCX_TCFX(QWidget* owner, TFormDM& dm, const CommissionRequest& request)
    : TReportDialog(owner, dm, QStringLiteral("FormCX_TCFX"), QStringLiteral("提成分析"))
{
    setWindowState(Qt::WindowMaximized);
    // The request is fixed when the window opens, so there is nothing to run again.
    frame->btRun->hide();
    tbDC = frame->btExport;
    tbDC->setText(QStringLiteral("导出[&O]"));
    tbPrint = frame->btPrint;
    tbPrint->setText(QStringLiteral("打印[&P]"));
    tbExit = frame->btExit;
    tbExit->setText(QStringLiteral("退出[&E]"));
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->printOptions = RecordsPrintOptions(windowTitle(), RecordsDay(dm));

    ResultTable& t = frame->table();
    // Columns first: the rows that ReadCommission delivers need them.
    t.AddColumns(CommissionColumns());
    ReadCommission(dm, t, request);
    frame->showTable();
    DBGridEh1->setFooterVisible(false);
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 1));
}

TFormCX_TCFX* TFormCX_TCFX::CreateFor(QWidget* owner, const QString& salesperson, const QDate& from, const QDate& to,
                                      const QString& department)
{
    CommissionRequest r;
    r.salesperson = salesperson.trimmed();
    r.from = from;
    r.to = to;
    r.department = department.trimmed();
    // Without an ini file, or without the TC entry, the rate source is 0. With TC=1 in [Public]
    // the request carries 1.
    r.rateSource = FormDM->IniDefault ? FormDM->IniDefault->ReadInteger(QStringLiteral("Public"), QStringLiteral("TC"), 0) : 0;
    return new TFormCX_TCFX(owner, *FormDM, r);
}
