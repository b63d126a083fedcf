/*
 * Builds a dialog already filled with one partner's open items. The shared constructor does the
 * work: it sets up the frame's buttons and print options, adds the columns for the balance, reads
 * the rows and shows them. The four ShowData methods differ only in object name, caption and
 * balance.
 */
#include "JS30xForm.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTableView>

#include <memory>

using namespace settlement;

TFormJS30x::TFormJS30x(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                       PartnerBalance balance, const QString& partner, const QString& partnerName)
    : TReportDialog(owner, dm, objectName, caption + QStringLiteral("-") + partnerName)
{
    // These fields point at the frame's own buttons, which are given new captions here.
    tbDC = frame->btExport;
    tbPrint = frame->btPrint;
    tbExit = frame->btExit;
    tbDC->setText(QStringLiteral("导出[&O]"));
    tbPrint->setText(QStringLiteral("打印[&P]"));
    tbExit->setText(QStringLiteral("退出[&E]"));
    // The rows are read once below for a fixed partner, so there is nothing to run again.
    frame->btRun->hide();
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    frame->printOptions.Title = windowTitle();
    frame->printOptions.FooterText =
        QStringLiteral("制表日期：") + dm.SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->exportTitle = windowTitle();
    table().AddColumns(OpenItemAnalysisColumns(balance));
    // The columns must be there before the rows are read, and showTable comes after both.
    ReadOpenItemAnalysis(dm.MainConnection, table(), balance, partner, dm.SessionDate);
    frame->showTable();
    if (balance == PartnerBalance::AdvanceReceived) {
        StatusBar1 = new QLabel(QStringLiteral("说明：预收帐款余额 ＝ 未结算 + 充值 －消费"), this);
        StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
        layout()->addWidget(StatusBar1);
    }
    resize(balance == PartnerBalance::AdvanceReceived ? 1000 : 760, 480);
    // Without a model or rows there is no first row to make current.
    if (frame->model() && frame->model()->rowCount() > 0)
        DBGridEh1->view()->setCurrentIndex(frame->model()->index(0, 0));
}

// The base constructor is protected, so outside code gets one of these dialogs through ShowData.
TFormJS301* TFormJS301::ShowData(QWidget* owner, TFormDM& dm, const QString& code, const QString& name)
{
    return new TFormJS301(owner, dm, QStringLiteral("FormJS301"), QStringLiteral("应收账款分析"), PartnerBalance::Receivable,
                          code, name);
}

TFormJS302* TFormJS302::ShowData(QWidget* owner, TFormDM& dm, const QString& code, const QString& name)
{
    return new TFormJS302(owner, dm, QStringLiteral("FormJS302"), QStringLiteral("应付账款分析"), PartnerBalance::Payable, code,
                          name);
}

TFormJS303* TFormJS303::ShowData(QWidget* owner, TFormDM& dm, const QString& code, const QString& name)
{
    return new TFormJS303(owner, dm, QStringLiteral("FormJS303"), QStringLiteral("预收账款分析"),
                          PartnerBalance::AdvanceReceived, code, name);
}

TFormJS304* TFormJS304::ShowData(QWidget* owner, TFormDM& dm, const QString& code, const QString& name)
{
    return new TFormJS304(owner, dm, QStringLiteral("FormJS304"), QStringLiteral("预付账款分析"), PartnerBalance::AdvancePaid,
                          code, name);
}
