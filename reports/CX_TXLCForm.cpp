/*
 * Lists the approved amortisation lines booked against one prepaid-expense line, with their total
 * in the footer. The constructor does all the work: it declares the columns, builds a query as
 * narrow as the line's account codes allow, and appends the result to the frame's table.
 */
#include "CX_TXLCForm.h"

#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QTableView>

namespace {

// Builds one column description. The text columns here pass -1 for decimals, and an empty footer
// leaves the cell under the column blank.
ResultColumn column(const char* field, const QString& title, const char* type, int decimals, int width,
                    const QString& footer = {})
{
    ResultColumn c;
    c.field = QLatin1String(field);
    c.title = title;
    c.type = QLatin1String(type);
    c.decimals = decimals;
    c.width = width;
    c.footer = footer;
    return c;
}

}  // namespace

TFormCX_TXLC::TFormCX_TXLC(QWidget* owner, TFormDM& dm, const QVariantMap& line)
    : TReportDialog(owner, dm, QStringLiteral("FormCX_TXLC"), QStringLiteral("摊销历程"))
{
    resize(640, 360);
    // With all four frame buttons hidden, the window is closed by its own title bar or the
    // keyboard.
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultTable& t = frame->table();
    // This footer is plain text, the label of the total; the "sum" given to XTX below asks for the
    // column's sum instead.
    ResultColumn rq = column("RQ", QStringLiteral("开单日期"), "varchar", -1, 90, QStringLiteral("合 计"));
    rq.dateFormat = QStringLiteral("yyyy/MM/dd");
    t.AddColumns({
        rq,
        column("ID", QStringLiteral("单据编号"), "varchar", -1, 130),
        column("XTX", QStringLiteral("本次摊销"), "numeric", 2, 90, QStringLiteral("sum")),
        column("JBRMC", QStringLiteral("经办人"), "varchar", -1, 80),
        column("BZ", QStringLiteral("备注"), "varchar", -1, 200),
    });

    // The second and third account levels narrow the match only when the line has them.
    const auto value = [&line](const char* field) { return line.value(QLatin1String(field)).toString().trimmed(); };
    // A line with KM1BM and KM2BM but a blank KM3BM is matched on its number and those two codes,
    // whatever third code the amortisation line has.
    QString sql = QStringLiteral("select z.ID, z.RQ, z.JBRMC, z.BZ, m.XTX from TXD_ZB z inner join TXD_MX m on m.ID = z.ID "
                                 "where z.SH = :sh and m.DJID = :id and m.KM1BM = :km1");
    if (!value("KM2BM").isEmpty())
        sql += QStringLiteral(" and m.KM2BM = :km2");
    if (!value("KM3BM").isEmpty())
        sql += QStringLiteral(" and m.KM3BM = :km3");
    sql += QStringLiteral(" order by z.RQ, z.ID, m.XH");
    db::Query q(dm.MainConnection, sql);
    q.bind(QStringLiteral("sh"), QStringLiteral("T"))
        .bind(QStringLiteral("id"), value("ID"))
        .bind(QStringLiteral("km1"), value("KM1BM"));
    // These tests must mirror the ones that built the text: a placeholder without a value, or a
    // value without its placeholder, makes the query fail.
    if (!value("KM2BM").isEmpty())
        q.bind(QStringLiteral("km2"), value("KM2BM"));
    if (!value("KM3BM").isEmpty())
        q.bind(QStringLiteral("km3"), value("KM3BM"));
    q.exec();
    t.AppendRows(q);
    frame->showTable();
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->refreshFooter();
}

TFormCX_TXLC* TFormCX_TXLC::CreateFor(QWidget* owner, const QVariantMap& line)
{
    return new TFormCX_TXLC(owner, *FormDM, line);
}
