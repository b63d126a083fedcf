/*
 * Collects one member's uses of points from three document tables and shows them in a read-only
 * grid with a total. PointsHistory runs one query per table, brings the rows into a common record
 * and sorts them together; the dialog calls it once in its constructor, so the list is a snapshot
 * from the moment of opening.
 */
#include "HY_DxjfForm.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QTableView>
#include <algorithm>

namespace members {

namespace {

// Describes one source table, so that a single loop can build the query for each; caption becomes
// the document type shown in the row.
struct UsingKind {
    db::Name table;
    const char16_t* caption;
    bool paidOnSale;  // a sale's or return's points paid as cash: only DXJF above 0, the fixed content
};

}  // namespace

QList<PointsUse> PointsHistory(db::Connection& c, const QString& memberCode)
{
    const UsingKind kinds[] = {{db::Name("XSD_ZB"), u"销售出库单", true},
                               {db::Name("XTD_ZB"), u"销售退货单", true},
                               {db::Name("DFD_ZB"), u"兑现积分单", false}};
    QList<PointsUse> uses;
    for (const UsingKind& k : kinds) {
        // DXNR is selected only from DFD_ZB and is then column 5. For the two sales tables there
        // is no column 5, which is why the read below is guarded by the same flag.
        db::Query q(c, QStringLiteral("select ID, RQ, DXJF, JBRMC, BZ") + (k.paidOnSale ? QString() : QStringLiteral(", DXNR")) +
                           QStringLiteral(" from ") + k.table.sql(c.dialect()) + QStringLiteral(" where DWBM=:bm and SH=:sh") +
                           (k.paidOnSale ? QStringLiteral(" and DXJF>0") : QString()));
        // Only rows with SH equal to T count, so unapproved documents appear neither in the list
        // nor in the total.
        q.bind(QStringLiteral("bm"), memberCode.trimmed()).bind(QStringLiteral("sh"), QStringLiteral("T")).exec();
        while (q.next()) {
            PointsUse u;
            u.ID = q.value(0).toString().trimmed();
            u.RQ = db::toDateTime(q.value(1)).date();
            u.DXJF = q.value(2).toDouble();
            u.JBRMC = q.value(3).toString();
            u.BZ = q.value(4).toString();
            u.LX = QString::fromUtf16(k.caption);
            u.DXNR = k.paidOnSale ? QStringLiteral("用积分兑换现金") : q.value(5).toString();
            uses << u;
        }
    }
    // The tables were read one after another, so the order by date has to be made here. Numbers
    // compare as text, "10" before "9"; rows equal in both keys keep the order of the kinds table.
    std::stable_sort(uses.begin(), uses.end(), [](const PointsUse& a, const PointsUse& b) {
        return a.RQ != b.RQ ? a.RQ < b.RQ : a.ID < b.ID;
    });
    return uses;
}

}  // namespace members

namespace {

ResultColumn column(const char* field, const QString& title, const char* type, int width)
{
    ResultColumn c;
    c.field = QLatin1String(field);
    c.title = title;
    c.type = QLatin1String(type);
    c.width = width;
    if (c.field == QLatin1String("RQ"))
        c.dateFormat = QStringLiteral("yyyy-MM-dd");
    return c;
}

}  // namespace

TFormHY_Dxjf::TFormHY_Dxjf(QWidget* owner, TFormDM& dm, const QString& memberCode, const QString& memberName)
    : TReportDialog(owner, dm, QStringLiteral("FormHY_Dxjf"), QStringLiteral("兑现积分历程 - ") + memberName)
{
    resize(760, 360);
    // The rows are loaded below without a run button, so the report frame's own buttons are not
    // needed.
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultTable& t = frame->table();
    t.AddColumns({
        column("RQ", QStringLiteral("单据日期"), "varchar", 90),
        column("LX", QStringLiteral("单据类型"), "varchar", 80),
        column("ID", QStringLiteral("单据编号"), "varchar", 130),
        column("DXJF", QStringLiteral("兑现积分"), "numeric", 90),
        column("DXNR", QStringLiteral("兑现内容"), "varchar", 160),
        column("JBRMC", QStringLiteral("经办人"), "varchar", 80),
        column("BZ", QStringLiteral("备注"), "varchar", 180),
    });
    FixedSum total(2);
    for (const members::PointsUse& u : members::PointsHistory(dm.MainConnection, memberCode)) {
        total += u.DXJF;
        // An invalid date is passed as a null value, leaving the cell without a date.
        t.AppendRow({{QStringLiteral("RQ"), u.RQ.isValid() ? QVariant(u.RQ) : QVariant()},
                     {QStringLiteral("LX"), u.LX},
                     {QStringLiteral("ID"), u.ID},
                     {QStringLiteral("DXJF"), u.DXJF},
                     {QStringLiteral("DXNR"), u.DXNR},
                     {QStringLiteral("JBRMC"), u.JBRMC},
                     {QStringLiteral("BZ"), u.BZ}});
    }
    // Every row adds to the total, returns included: a sale with 50 and a return with 30 give 80.
    t.AppendTotalsRow({{QStringLiteral("LX"), QStringLiteral("合  计")}, {QStringLiteral("DXJF"), total.value()}});
    // Shown only after all rows, the total among them, are in the table.
    frame->showTable();
    // The total is a row of its own; the grid has no footer.
    DBGridEh1->setFooterVisible(false);
}
