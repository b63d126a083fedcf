/*
 * Builds the summary and the detail of transfers between departments, seen from the sending or the
 * receiving side. Both reads pass through sidesOf, which splits the filters into the window's own
 * side, the opposite side and extra conditions, and both take the own side's department and
 * warehouse columns from ownKind. The summary is read at once and written into the caller's table
 * with average prices added, while the detail comes back as a PagedQuery. The column lists have to
 * carry the same field names as the reads deliver.
 */
#include "TransferReports.h"

#include "db/Db.h"
#include "report/LineList.h"
#include "report/LineSums.h"
#include "report/MovementKind.h"
#include "session/DMForm.h"

namespace transfers {

namespace {

constexpr int kScale = 4;
const QString kAll = QStringLiteral("%");

ResultColumn text(const char* field, const QString& title, int width)
{
    return MakeResultColumn(QLatin1String(field), QStringLiteral("varchar"), title, -1, width);
}

ResultColumn number(const char* field, const QString& title, int decimals, bool cost)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, decimals, 90);
    c.cost = cost;
    return c;
}

// The window's own side is the ledger's movement of its direction: out of the sending
// department (kind 14), into the receiving one (kind 6).
const report::MovementKind& ownKind(Side side) { return *report::LedgerKind(side == Side::Out ? 14 : 6); }
// The opposite end of the same transfer: for Side::Out the receiving columns of kind 6, for
// Side::In the sending ones of kind 14.
const report::MovementKind& otherKind(Side side) { return *report::LedgerKind(side == Side::Out ? 6 : 14); }

struct SideFilters {
    report::ReportScope scope;  // the period and the own side (全部: the operator's departments)
    SqlFilter other;            // the other side, when chosen
    QList<QPair<db::Name, QVariant>> equals;
};

// Works out which filters belong to which end. For Side::In with sendingDepartment 01, scope gets
// the receiving department and warehouse, and other gets a condition on the sending department
// with 01 as a code prefix.
SideFilters sidesOf(TFormDM& dm, Side side, const TransferFilters& f)
{
    SideFilters s;
    s.scope.from = f.from;
    s.scope.to = f.to;
    const bool out = side == Side::Out;
    s.scope.department = out ? f.sendingDepartment : f.receivingDepartment;
    s.scope.warehouse = out ? f.sendingWarehouse : f.receivingWarehouse;
    const QString otherDept = out ? f.receivingDepartment : f.sendingDepartment;
    const QString otherWarehouse = out ? f.receivingWarehouse : f.sendingWarehouse;
    if (otherDept != kAll) {
        const db::Dialect& d = dm.MainConnection.dialect();
        const db::TextCondition c = db::MatchCodePrefix(d, otherKind(side).department, QStringLiteral("tr_bm"), otherDept);
        s.other.sql = c.sql;
        s.other.params.append({c.param, c.value});
        // The warehouse only narrows a chosen department; with the department at % it is not
        // tested.
        if (otherWarehouse != kAll) {
            // tr_bm and tr_ck share a statement with the other bound values, so their names must
            // stay unique in it.
            s.other.sql += QStringLiteral(" and ") + otherKind(side).warehouse.sql(d) + QStringLiteral("=:tr_ck");
            s.other.params.append({QStringLiteral("tr_ck"), otherWarehouse});
        }
    }
    // Both marks must be T on the receiving side. The sending side sets no such condition, so a
    // transfer not yet received can already count as sent out.
    if (!out)
        s.equals = {{db::Name("Z.QR"), QStringLiteral("T")}, {db::Name("Z.YS"), QStringLiteral("T")}};
    return s;
}

}  // namespace

QList<ResultColumn> SummaryColumns(bool franchise)
{
    QList<ResultColumn> c{text("YPBM", QStringLiteral("药品编码"), 100), text("YPMC", QStringLiteral("药品名称"), 160),
                          text("YPGG", QStringLiteral("规格"), 100),     text("JXMC", QStringLiteral("剂型"), 80),
                          text("SCCJ", QStringLiteral("生产厂家"), 160), text("JLDW", QStringLiteral("单位"), 40),
                          number("DBSL", QStringLiteral("调拨数量"), -1, false),
                          number("DBJE", QStringLiteral("调拨金额"), -1, true),
                          number("DBCB", QStringLiteral("调拨成本"), -1, true),
                          number("DBCE", QStringLiteral("调拨差额"), -1, true),
                          number("DBDJ", QStringLiteral("调拨均价"), 2, true)};
    // The two columns are hidden, not removed: ReadTransferSummary fills DBCB and DBCE whoever the
    // operator is.
    if (franchise)
        for (ResultColumn& col : c)
            if (col.field == QStringLiteral("DBCB") || col.field == QStringLiteral("DBCE"))
                col.shown = false;
    return c;
}

void ReadTransferSummary(TFormDM& dm, Side side, const TransferFilters& f, ResultTable& out)
{
    const SideFilters s = sidesOf(dm, side, f);
    report::LineSumsRequest r;
    r.kind = QStringLiteral("DBD");
    // The texts are grouped from Y here, while the detail reads them from the line (M), so the two
    // reports may show different names for one code where those differ.
    r.group = {{QStringLiteral("YPBM"), QStringLiteral("Y.BM")},   {QStringLiteral("YPMC"), QStringLiteral("Y.MC")},
               {QStringLiteral("YPGG"), QStringLiteral("Y.GG")},   {QStringLiteral("JXMC"), QStringLiteral("Y.JXMC")},
               {QStringLiteral("SCCJ"), QStringLiteral("Y.SCCJ")}, {QStringLiteral("JLDW"), QStringLiteral("Y.JLDW")}};
    const QList<report::LineSum> sums{{QStringLiteral("DBSL"), QStringLiteral("SL"), kScale},
                                      {QStringLiteral("DBJE"), QStringLiteral("JE"), kScale},
                                      {QStringLiteral("DBCB"), QStringLiteral("DBCB"), kScale},
                                      {QStringLiteral("DBCE"), QStringLiteral("DBCE"), kScale}};
    r.sums = sums;
    r.scope = s.scope;
    r.department = ownKind(side).department;
    r.warehouse = ownKind(side).warehouse;
    r.category = f.category;
    r.equals = s.equals;
    r.more = s.other;
    // DBDJ joins the result's numeric fields but not r.sums, since it is a quotient worked out
    // below and no column to add up.
    QList<report::LineSum> numeric = sums;
    numeric << report::LineSum{QStringLiteral("DBDJ"), QString(), 2};
    report::GroupedResult result(numeric);
    QStringList texts;
    QMap<QString, QString> same;
    for (const report::GroupColumn& g : r.group)
        texts << g.field;
    for (const report::LineSum& x : sums)
        same[x.field] = x.field;
    result.merge(report::ReadLineSumRows(dm, r), QStringLiteral("YPBM"), texts, same);
    result.writeTo(out, QStringLiteral("YPBM"), QStringLiteral("YPMC"), QStringLiteral("合  计"), true);
    // The average price of each medicine's row; the totals row has none.
    for (int row = 0; row < out.count(); ++row) {
        if (out.isTotalsRow(row)) {
            out.rows().setValue(row, QStringLiteral("DBDJ"), QVariant());
            continue;
        }
        // An empty DBSL reads as 0 and so also skips the division. With DBJE 10 and DBSL 3 the
        // price is 3.33; a zero or negative quantity gets no price here.
        const double sl = out.value(row, QStringLiteral("DBSL")).toDouble();
        if (sl > 0)
            out.rows().setValue(row, QStringLiteral("DBDJ"),
                                RoundShown(out.value(row, QStringLiteral("DBJE")).toDouble() / sl, 2));
    }
}

QList<ResultColumn> DetailColumns()
{
    ResultColumn rq = MakeResultColumn(QStringLiteral("RQ"), QStringLiteral("datetime"), QStringLiteral("单据日期"), -1, 140);
    rq.displayFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    ResultColumn yxqz = MakeResultColumn(QStringLiteral("YXQZ"), QStringLiteral("datetime"), QStringLiteral("有效期至"), -1, 90);
    yxqz.displayFormat = QStringLiteral("yyyy/MM/dd");
    // Hidden from the grid but needed in the row, as TransferDetailQuery uses it together with ID
    // as the key of a line.
    ResultColumn nb = MakeResultColumn(QStringLiteral("NB"), QStringLiteral("int"), QStringLiteral("NB"));
    nb.shown = false;
    return {rq,
            text("ID", QStringLiteral("单据编号"), 120),
            text("YPBM", QStringLiteral("药品编码"), 100),
            text("YPMC", QStringLiteral("药品名称"), 160),
            text("YPGG", QStringLiteral("规格"), 100),
            text("JXMC", QStringLiteral("剂型"), 80),
            text("SCCJ", QStringLiteral("生产厂家"), 160),
            text("SCPH", QStringLiteral("生产批号"), 100),
            yxqz,
            text("JLDW", QStringLiteral("单位"), 40),
            number("SL", QStringLiteral("数量"), 2, false),
            number("DJ", QStringLiteral("单价"), 2, true),
            number("JE", QStringLiteral("金额"), 2, true),
            text("DCBMMC", QStringLiteral("调出部门"), 120),
            text("DRBMMC", QStringLiteral("调入部门"), 120),
            text("JBRMC", QStringLiteral("经办人"), 80),
            text("ZDR", QStringLiteral("制单人"), 80),
            text("SHR", QStringLiteral("审核人"), 80),
            nb};
}

PagedQuery TransferDetailQuery(TFormDM& dm, Side side, const TransferFilters& f)
{
    const SideFilters s = sidesOf(dm, side, f);
    report::LineListRequest r;
    for (const char* c : {"Z.ID", "Z.RQ", "M.NB", "M.YPBM", "M.YPMC", "M.YPGG", "M.JXMC", "M.SCCJ", "M.SCPH", "M.YXQZ",
                          "M.JLDW", "M.SL", "M.DJ", "M.JE", "Z.DCBMMC", "Z.DRBMMC", "Z.JBRMC", "Z.ZDR", "Z.SHR"}) {
        // mid(2) cuts the alias and its dot, so Z.RQ is delivered as RQ. An entry therefore needs
        // a one-letter alias, and the rest must match a field of DetailColumns.
        const QString e = QLatin1String(c);
        r.columns << report::LineListColumn{e.mid(2), e};
    }
    report::LineListMember member;
    member.family = report::FamilyOf(QStringLiteral("DBD"));
    r.members = {member};
    r.scope = s.scope;
    r.department = ownKind(side).department;
    r.warehouse = ownKind(side).warehouse;
    r.category = f.category;
    r.equals = s.equals;
    // The three optional filters are added to the QR and YS conditions of the receiving side
    // rather than replacing them, so r.equals must be assigned first.
    if (!f.number.isEmpty())
        r.equals.append({db::Name("Z.ID"), f.number});
    if (!f.medicine.isEmpty())
        r.equals.append({db::Name("M.YPBM"), f.medicine});
    if (!f.manufacturer.isEmpty())
        r.equals.append({db::Name("M.SCCJ"), f.manufacturer});
    r.more = s.other;
    // Keys and totals name the delivered fields, without alias, unlike the conditions above.
    r.keys = {db::Name("ID"), db::Name("NB")};
    r.totals = {db::Name("SL"), db::Name("JE")};
    return report::LineListQuery(dm, r);
}

}  // namespace transfers
