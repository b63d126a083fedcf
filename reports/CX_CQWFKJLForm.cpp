/*
 * Fills a dialog with one customer's overdue items and turns its two added buttons into the accept
 * and reject results. Everything is read in the constructor, so a caller can look at HasRows right
 * after CreateFor returns. CreateFor only adds the global FormDM to the arguments.
 */
#include "CX_CQWFKJLForm.h"

#include "CustomerHistories.h"
#include "StockRecords.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QTableView>

TFormCX_CQWFKJL::TFormCX_CQWFKJL(QWidget* owner, TFormDM& dm, const QString& customerCode, const QString& customerName)
    : TReportDialog(owner, dm, QStringLiteral("FormCX_CQWFKJL"), QStringLiteral("客户超期未付款记录-") + customerName)
{
    resize(900, 360);
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    BitBtn1 = new QPushButton(QStringLiteral("继续销售(&O)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("停止销售(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    frame->addButton(BitBtn1);
    frame->addButton(BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ResultTable& t = frame->table();
    QList<ResultColumn> columns = OverdueColumns();
    // The footer kind is set on the local list, before AddColumns receives it.
    for (ResultColumn& c : columns)
        if (c.field == QLatin1String("YJS") || c.field == QLatin1String("EJS") || c.field == QLatin1String("WJS"))
            c.footer = QStringLiteral("sum");
    t.AddColumns(columns);
    const int n = ReadOverdueItems(dm.MainConnection, t, customerCode.trimmed(), RecordsDay(dm));
    HasRows = n > 0;
    frame->showTable();
    // Past this return at least one row exists, which the cell selection at the end relies on.
    if (!HasRows)
        return;
    // A true result means the right is missing, so 停止销售 is then the one button left showing.
    if (CheckOtherRight(dm, nullptr, QStringLiteral("CQWFKKHXS")))
        BitBtn1->hide();
    frame->setFooters({{QStringLiteral("ID"), QString::number(n)}});
    DBGridEh1->refreshFooter();
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 1));
}

TFormCX_CQWFKJL* TFormCX_CQWFKJL::CreateFor(QWidget* owner, const QString& customerCode, const QString& customerName)
{
    return new TFormCX_CQWFKJL(owner, *FormDM, customerCode, customerName);
}
