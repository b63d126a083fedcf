/*
 * Finds medicines whose stock is below their minimum and turns them into lines of a goods
 * document. ProposeReplenishment assembles one query, collecting named parameters beside the text,
 * and applies the limits while reading the result. Its rows are keyed by column name;
 * ProposalColumns describes those keys for display and AppendProposalLines copies from them into
 * the document. A key renamed in one of the three therefore has to be renamed in the others.
 */
#include "ReplenishmentProposal.h"

#include "GoodsDocument.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/Rounding.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"

#include <QScopeGuard>

namespace sales {

namespace {

// Each name is used both as a key of the proposal row and as a column of the document's lines, so
// it must be spelled the same in both.
const char* const kMedicineColumns[] = {"YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "PZWH", "JLDW", "MJSL"};

}  // namespace

QList<ProposalRow> ProposeReplenishment(TFormDM& dm, const ProposalRequest& request)
{
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    // "%" stands for all departments; any other value is compared as one exact department.
    const bool oneDept = request.department != QLatin1String("%");
    QList<QPair<QString, QVariant>> params;

    report::ReportScope sales;
    sales.from = request.from;
    sales.to = request.to;
    sales.department = request.department;
    sales.departmentMatch = report::DepartmentMatch::Exact;
    report::ScopeColumns columns;
    // These columns use the alias Z, which exists only inside the subquery on sales below, so the
    // condition can be placed only there.
    columns.date = db::Name("Z.RQ");
    columns.department = db::Name("Z.BMBM");
    const SqlFilter sold = sales.condition(dm, d, columns, QStringLiteral("xs"));
    params += sold.params;

    QString sql = QStringLiteral("select Y.BM, Y.TM, Y.MC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, Y.PZWH, Y.YXQX, Y.JLDW, Y.MJSL, "
                                 "Y.LSJ, Y.MIN_KC, Y.MAX_KC, ");
    // The left join keeps medicines for which the department has no limits of its own; L_YPBM is
    // then null, and the reading loop uses that to tell the two cases apart. Stock is summed for
    // the same department only.
    if (oneDept) {
        sql += QStringLiteral("L.YPBM as L_YPBM, L.MIN_KC as L_MIN, L.MAX_KC as L_MAX, "
                              "(select sum(K.KCSL) from KC_KCDTB K where K.YPBM=Y.BM and K.BMBM=:kc_bm) as KCSL "
                              "from BM_YP Y left join YP_KCYJ L on L.YPBM=Y.BM and L.BMBM=:yj_bm ");
        params += {{QStringLiteral("kc_bm"), request.department}, {QStringLiteral("yj_bm"), request.department}};
    } else {
        sql += QStringLiteral("(select sum(K.KCSL) from KC_KCDTB K where K.YPBM=Y.BM) as KCSL from BM_YP Y ");
    }
    // This tests the medicine's general maximum, also when a department is chosen and its own
    // limits are used later.
    sql += QStringLiteral("where Y.QY_FLAG='T' and Y.MAX_KC>0 ");
    if (!request.category.isEmpty() && request.category != QLatin1String("%")) {
        const db::TextCondition lb = db::MatchCodePrefix(d, db::Name("Y.LB"), QStringLiteral("lb"), request.category);
        sql += QStringLiteral("and ") + lb.sql + u' ';
        params.append({lb.param, lb.value});
    }
    // An exists test, not a join, so a medicine sold on many lines still gives one row. Only
    // approved sales with a positive quantity count.
    sql += QStringLiteral("and exists (select 1 from XSD_ZB Z join XSD_MX M on Z.ID=M.ID where M.YPBM=Y.BM and Z.SH='T' "
                          "and M.SL>0");
    // Has to be added before the bracket of the subquery is closed in the next step.
    if (!sold.isEmpty())
        sql += QStringLiteral(" and ") + sold.sql;
    sql += QStringLiteral(") order by Y.LB, Y.BM");

    db::Query q(c, sql);
    // Binding goes by name, so the parameters may be collected in another order than they appear
    // in the text.
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    QList<ProposalRow> rows;
    while (q.next()) {
        // Both limits come from the same source: the department's row if there is one, even where
        // its values are null and read as 0, otherwise the medicine's.
        const bool own = oneDept && !q.value(QStringLiteral("L_YPBM")).isNull();
        const double minimum = q.value(own ? QStringLiteral("L_MIN") : QStringLiteral("MIN_KC")).toDouble();
        const double maximum = q.value(own ? QStringLiteral("L_MAX") : QStringLiteral("MAX_KC")).toDouble();
        const QVariant stock = q.value(QStringLiteral("KCSL"));
        // No stock rows count as none.
        const double onHand = stock.isNull() ? 0 : stock.toDouble();
        // Stock equal to the minimum is enough. With minimum 10 and maximum 50, a stock of 10 is
        // left out, while a stock of 4 is listed with a proposal of 46, filling up to the maximum.
        if (minimum <= onHand)
            continue;
        ProposalRow r;
        r[QStringLiteral("YPBM")] = q.value(QStringLiteral("BM"));
        r[QStringLiteral("YPTM")] = q.value(QStringLiteral("TM"));
        r[QStringLiteral("YPMC")] = q.value(QStringLiteral("MC"));
        r[QStringLiteral("YPGG")] = q.value(QStringLiteral("GG"));
        for (const char* column : {"JXMC", "CDMC", "SCCJ", "PZWH", "YXQX", "JLDW", "MJSL"})
            r[QLatin1String(column)] = q.value(QLatin1String(column));
        r[QStringLiteral("BHDJ")] = q.value(QStringLiteral("LSJ"));
        r[QStringLiteral("MINSL")] = minimum;
        r[QStringLiteral("MAXSL")] = maximum;
        // The null is kept here, so a medicine without stock rows can be told from one whose rows
        // add up to 0, though both are calculated as 0.
        r[QStringLiteral("KCSL")] = stock.isNull() ? QVariant() : QVariant(onHand);
        // The proposal's quantities keep four places, as its columns do.
        r[QStringLiteral("BHSL")] = RoundToScale(4, maximum - onHand);
        rows.append(r);
    }
    return rows;
}

QList<ResultColumn> ProposalColumns()
{
    const auto col = [](const char* field, const QString& title, int width) {
        return MakeResultColumn(QLatin1String(field), QStringLiteral("varchar"), title, -1, width);
    };
    const auto num = [](const char* field, const QString& title) {
        return MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, 4, 70);
    };
    // Hidden columns stay in the list, so their values remain described although they are not
    // displayed.
    ResultColumn hiddenDays = MakeResultColumn(QStringLiteral("YXQX"), QStringLiteral("int"), QString(), -1, 40);
    hiddenDays.shown = false;
    ResultColumn hiddenPieces = num("MJSL", QString());
    hiddenPieces.shown = false;
    ResultColumn price = num("BHDJ", QStringLiteral("建议补货|单价"));
    price.cost = true;
    return {col("YPBM", QStringLiteral("药品编码"), 90), col("YPTM", QStringLiteral("药品条码"), 100),
            col("YPMC", QStringLiteral("药品名称"), 140), col("YPGG", QStringLiteral("规格"), 80),
            col("JXMC", QStringLiteral("剂型"), 50), col("CDMC", QStringLiteral("产地"), 80),
            col("SCCJ", QStringLiteral("生产厂家"), 120), col("PZWH", QStringLiteral("批准文号"), 100), hiddenDays,
            col("JLDW", QStringLiteral("单位"), 40), hiddenPieces, num("MAXSL", QStringLiteral("库存数量|最高")),
            num("MINSL", QStringLiteral("库存数量|最低")), num("KCSL", QStringLiteral("库存数量|当前")),
            num("BHSL", QStringLiteral("建议补货|数量")), price};
}

int AppendProposalLines(GoodsDocument& doc, const QList<ProposalRow>& rows)
{
    RowSet& lines = doc.lines();
    const int qtyDecimals = doc.context().lineSettings.QtyDecimals;
    const bool calc = doc.calcEnabled;
    doc.calcEnabled = false;
    // The guard puts back the value found on entry, not simply true, so a caller that had
    // calculation off keeps it off. It also runs on the early break and when something throws.
    const auto restore = qScopeGuard([&] { doc.calcEnabled = calc; });
    int written = 0;
    for (const ProposalRow& r : rows) {
        const int row = doc.AppendLine();
        // A negative row means no line could be added. Lines written so far stay, and the returned
        // count tells the caller how many of the rows were taken.
        if (row < 0)
            break;
        for (const char* column : kMedicineColumns)
            if (lines.columnIndex(QLatin1String(column)) >= 0)
                lines.setValue(row, QLatin1String(column), r.value(QLatin1String(column)));
        // Each value is stored before its change is announced, so LineFieldChanged finds the new
        // one in the row. Quantity comes first, then price.
        lines.setValue(row, QStringLiteral("SL"), r.value(QStringLiteral("BHSL")));
        doc.LineFieldChanged(row, QStringLiteral("SL"));
        lines.setValue(row, QStringLiteral("DJ"), r.value(QStringLiteral("BHDJ")));
        doc.LineFieldChanged(row, QStringLiteral("DJ"));
        RowSetLineFields fields(lines, row);
        // A fresh flag for each line, so nothing left from the line before can influence this one.
        bool busy = false;
        SyncPackageQuantity(QStringLiteral("SL"), fields, qtyDecimals, busy);
        ++written;
    }
    return written;
}

}  // namespace sales
