/*
 * Turns a scheme, a category and three price conditions into one query for the medicines, computes
 * the margin a scheme leaves, and rewrites bindings in YP_ZPCX. A condition travels as a column
 * index and a typed text: the index picks a column from a fixed list and the text becomes a bound
 * number. The margin needs no database, while the binding functions open and commit their own
 * transactions.
 */
#include "Promotions.h"

#include "base/Prompter.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/Rounding.h"

namespace inventory {

namespace {

// Any message from the rounding lands in a local that is dropped, so the callers get the number
// alone.
double rounded(int decimals, double value)
{
    PendingMessage ignored;
    return RoundChecked(nullptr, decimals, QString(), value, &ignored);
}

}  // namespace

QString PromotionDepartment(const QString& chosen)
{
    return chosen == QLatin1String("%") ? QStringLiteral("ALL") : chosen;
}

QStringList PromotionPriceItems()
{
    return {QStringLiteral("进价"),   QStringLiteral("批发价"), QStringLiteral("零售价"),
            QStringLiteral("会员价"), QStringLiteral("售价一"), QStringLiteral("售价二"),
            QStringLiteral("售价三"), QStringLiteral("售价四"), QStringLiteral("售价五")};
}

// The order must match PromotionPriceItems, since the box's index is the only link between label
// and column. The -1 of a box without a selection gives no column, and so no condition.
std::optional<db::Name> PromotionPriceColumn(int index)
{
    static const db::Name columns[] = {"JJ", "PFJ", "LSJ", "HYJ", "P1", "P2", "P3", "P4", "P5"};
    if (index < 0 || index >= int(std::size(columns)))
        return std::nullopt;
    return columns[index];
}

void OpenSchemeMedicines(RowSet& rows, const QString& dept, const QString& scheme, const QString& category,
                         const std::array<PriceCondition, 3>& conditions, bool bound)
{
    const db::Dialect& d = rows.connection().dialect();
    QString sql = QStringLiteral("select Y.BM, Y.TM, Y.MC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, Y.PZWH, Y.JLDW, Y.JJ, Y.PFJ, "
                                 "Y.LSJ, Y.HYJ, Y.ZP_FLAG, Y.DZ_FLAG, Y.JF_FLAG, Y.P1, Y.P2, Y.P3, Y.P4, Y.P5, Y.LB, "
                                 "Y.JP from BM_YP Y where Y.QY_FLAG=:qy");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("qy"), QStringLiteral("T")}};
    // A category is matched as a prefix, so "01" also takes in "0103"; "%" or an empty one adds no
    // restriction.
    if (category != QLatin1String("%") && !category.isEmpty()) {
        const db::TextCondition m = db::MatchText(d, db::Name("LB"), QStringLiteral("lb"), category, db::TextMatch::StartsWith);
        sql += QStringLiteral(" and ") + m.sql;
        params.append({m.param, m.value});
    }
    static const char* const comparisons[] = {"=", ">", "<"};
    for (int i = 0; i < 3; ++i) {
        // A condition needs both a known column and a number. With LSJ chosen and 50 typed in the
        // second row, LSJ > :p1 is added with p1 = 50. The index in the name keeps the three
        // parameters apart.
        const QString typed = conditions[i].typed.trimmed();
        const std::optional<db::Name> column = PromotionPriceColumn(conditions[i].column);
        if (!column || !IsNumber(typed))
            continue;
        const QString name = QStringLiteral("p%1").arg(i);
        sql += QStringLiteral(" and Y.") + column->sql(d) + QString::fromLatin1(comparisons[i]) + u':' + name;
        params.append({name, typed.toDouble()});
    }
    sql += bound ? QStringLiteral(" and exists") : QStringLiteral(" and not exists");
    sql += QStringLiteral(" (select 1 from YP_ZPCX where BMBM=:dept and YPBM=Y.BM and ZPCX=:scheme)"
                          " order by Y.LB, Y.BM");
    params.append({QStringLiteral("dept"), dept});
    params.append({QStringLiteral("scheme"), scheme});
    rows.Open(sql, params);
}

// Compares the sales of one triggering purchase with the cost of the goods handed over. With cost
// 6, price 10, MZSL 2 and ZSSL 1, sales are 20 and goods 12 + 6 = 18, which leaves 10.00 percent.
std::optional<double> SchemeMargin(const SchemeTerms& s, double cost, double price, double giftCost, int qtyDecimals)
{
    if (s.LX != QLatin1String("0"))
        return std::nullopt;
    // This also protects the division by price below.
    if (price == 0 || (s.MZSL == 0 && s.MZJE == 0))
        return 0.0;
    double quantity = s.MZSL;
    double sales = price * s.MZSL;
    // MZSL decides when both triggers are set. With MZJE alone the quantity is derived: 100 at a
    // price of 30 and no quantity decimals gives 3 pieces, while sales stay 100.
    if (s.MZSL == 0) {
        quantity = rounded(qtyDecimals, s.MZJE / price);
        sales = s.MZJE;
    }
    double goods = cost * quantity;
    // The first gift the scheme sets counts.
    if (s.ZSSL > 0)
        goods += rounded(2, cost * s.ZSSL);
    else if (s.ZSJE > 0)
        sales -= s.ZSJE;
    else if (s.ZSZK > 0)
        sales = rounded(2, (1 - s.ZSZK) * sales);
    else if (!s.ZPBM.trimmed().isEmpty())
        goods += rounded(2, giftCost * s.ZPSL);
    // A deduction can use up the sales: 2 pieces at 10 less ZSJE 20 leaves 0, which must not
    // become the divisor.
    if (!(sales > 0))
        return 0.0;
    return rounded(2, (sales - goods) / sales * 100);
}

void BindMedicines(db::Connection& c, const QString& dept, const QString& scheme, const QStringList& medicines)
{
    db::Transaction t(c);
    db::Query drop(c, QStringLiteral("delete from YP_ZPCX where BMBM=:dept and YPBM=:yp"));
    db::Query bind(c, QStringLiteral("insert into YP_ZPCX (BMBM, YPBM, ZPCX) values (:dept, :yp, :scheme)"));
    // Deleting before each insert keeps one row per department and medicine, and lets a code that
    // occurs twice in the list pass.
    for (const QString& medicine : medicines) {
        drop.bind(QStringLiteral("dept"), dept).bind(QStringLiteral("yp"), medicine).exec();
        bind.bind(QStringLiteral("dept"), dept)
            .bind(QStringLiteral("yp"), medicine)
            .bind(QStringLiteral("scheme"), scheme)
            .exec();
    }
    t.commit();
}

void UnbindMedicines(db::Connection& c, const QString& dept, const QStringList& medicines)
{
    db::Transaction t(c);
    // The scheme is not part of the condition: whichever one the medicine has in this department
    // goes. A code without a binding deletes no row.
    db::Query drop(c, QStringLiteral("delete from YP_ZPCX where BMBM=:dept and YPBM=:yp"));
    for (const QString& medicine : medicines)
        drop.bind(QStringLiteral("dept"), dept).bind(QStringLiteral("yp"), medicine).exec();
    t.commit();
}

}  // namespace inventory
