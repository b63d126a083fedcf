/*
 * Loads a medicine list under typed conditions, lays one department's prices over it, recalculates
 * prices by percentage and writes the result back. All steps work on the caller's one RowSet,
 * whose pending edits carry the data from step to step: open, overlay, adjust, save. A department
 * that is empty or "%" means the common prices in BM_YP; another code means that department's rows
 * in YP_PRICE. The eight sale prices travel by position, so the same index has to mean the same
 * column in the arrays, the select list and the bound values.
 */
#include "PriceManager.h"
#include "FormHelpers.h"

#include "StockPosting.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"

#include <QHash>

namespace inventory {

using namespace helpers;

// The order is a contract: index i here pairs with label i, percentage i, the i-th price selected
// in departmentPrices and the value :v{i} in SavePrices. Reordering one of them alone would put
// prices into the wrong columns.
const std::array<const char*, 8>& SalePriceColumns()
{
    static const std::array<const char*, 8> c{"PFJ", "LSJ", "HYJ", "P1", "P2", "P3", "P4", "P5"};
    return c;
}

const std::array<const char*, 8>& SalePriceLabels()
{
    static const std::array<const char*, 8> l{"批发价", "零售价", "会员价", "售价一",
                                              "售价二", "售价三", "售价四", "售价五"};
    return l;
}

// An index that maps to no column gives an empty name; AdjustPrices looks the name up and changes
// nothing when no such column is found.
QString PriceColumnOf(int index)
{
    const std::optional<db::Name> c = PromotionPriceColumn(index);
    return c ? c->text() : QString();
}

void OpenPriceList(RowSet& rows, const PriceListQuery& q)
{
    const db::Dialect& d = rows.connection().dialect();
    // The category is matched as a prefix: "01" is bound as "01%" and takes in its subcategories,
    // while "%" becomes "%%" and matches every LB that is not null.
    QString sql = QStringLiteral("select * from BM_YP where LB like :lb");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("lb"), q.category + u'%'}};
    const char* const comparisons[] = {"=", ">", "<"};
    for (int i = 0; i < 3; ++i) {
        // A condition with no column or with text that is not a number is skipped without a
        // message. The others are joined by "and".
        const QString typed = q.conditions[i].typed.trimmed();
        const std::optional<db::Name> column = PromotionPriceColumn(q.conditions[i].column);
        if (!column || !IsNumber(typed))
            continue;
        // The name comes from the condition's own position, so it stays unique when an earlier one
        // is skipped. With only the second filled in, column LSJ and text "10", the sql gains
        // LSJ>:p1 with 10.0 bound.
        const QString name = QStringLiteral("p%1").arg(i);
        sql += QStringLiteral(" and ") + column->sql(d) + QString::fromLatin1(comparisons[i]) + u':' + name;
        params.append({name, typed.toDouble()});
    }
    if (!q.seeAll) {
        // The null test is needed because in SQL null<>'*' is not true, so unmarked medicines
        // would drop out of the list too.
        sql += QStringLiteral(" and (BJ is null or BJ<>:bj)");
        params.append({QStringLiteral("bj"), QStringLiteral("*")});
    }
    if (!q.salesClass.isEmpty() && q.salesClass != QStringLiteral("全部")) {
        sql += QStringLiteral(" and YXFL=:yx");
        params.append({QStringLiteral("yx"), q.salesClass});
    }
    // This piece is appended last because it carries the order by, which has to follow every
    // "and".
    sql += QStringLiteral(" and QY_FLAG=:qy order by LB, BM");
    params.append({QStringLiteral("qy"), QStringLiteral("T")});
    rows.Open(sql, params, db::Name("BM_YP"));
}

namespace {

// The department's price rows by upper-case medicine code: the eight prices as read.
QHash<QString, QVariantList> departmentPrices(db::Connection& c, const QString& dept)
{
    QHash<QString, QVariantList> out;
    db::Query q(c, QStringLiteral("select YPBM, PFJ, LSJ, HYJ, P1, P2, P3, P4, P5 from YP_PRICE where BMBM=:bm"));
    q.bind(QStringLiteral("bm"), dept).exec();
    // Column 0 is the code, so values 1 to 8 land at list positions 0 to 7, in the order of
    // SalePriceColumns. Should two codes differ only in case, the one read last wins.
    while (q.next()) {
        QVariantList prices;
        for (int i = 1; i <= 8; ++i)
            prices << q.value(i);
        out.insert(text(q.value(0)).toUpper(), prices);
    }
    return out;
}

}  // namespace

void OverlayDepartmentPrices(RowSet& rows, const QString& dept)
{
    if (dept.isEmpty() || dept == QLatin1String("%"))
        return;
    const QHash<QString, QVariantList> prices = departmentPrices(rows.connection(), dept);
    if (prices.isEmpty())
        return;
    const int bm = rows.columnIndex(QStringLiteral("BM"));
    std::array<int, 8> at{};
    for (int i = 0; i < 8; ++i)
        at[i] = rows.columnIndex(QString::fromLatin1(SalePriceColumns()[i]));
    // A medicine without a row for this department keeps its BM_YP prices. Where there is a row,
    // all eight values are taken from it, a null one included.
    for (int r = 0; r < rows.count(); ++r) {
        const auto it = prices.constFind(text(rows.value(r, bm)).toUpper());
        if (it == prices.cend())
            continue;
        for (int i = 0; i < 8; ++i)
            rows.setValue(r, at[i], it->at(i));
    }
}

// Parses into a local array and hands it over only at the end, so a bad text leaves the caller's
// percentages untouched. A missing or empty text means "leave this column alone", whereas "0" sets
// the column to the base price.
bool ParsePercentages(const QStringList& texts, std::array<std::optional<double>, 8>& percentages)
{
    std::array<std::optional<double>, 8> parsed{};
    for (int i = 0; i < 8; ++i) {
        const QString t = texts.value(i).trimmed();
        if (t.isEmpty())
            continue;
        if (!IsNumber(t))
            return false;
        parsed[i] = t.toDouble();
    }
    percentages = parsed;
    return true;
}

// The changes stay in the row set until SavePrices. If the base is itself one of the adjusted
// columns, a second run compounds: 100 at 10% gives 110, then 121.
void AdjustPrices(RowSet& rows, int baseIndex, const std::array<std::optional<double>, 8>& percentages,
                  int priceDecimals, QWidget* owner)
{
    const int base = rows.columnIndex(PriceColumnOf(baseIndex));
    if (base < 0)
        return;
    std::array<int, 8> at{};
    for (int i = 0; i < 8; ++i)
        at[i] = rows.columnIndex(QString::fromLatin1(SalePriceColumns()[i]));
    for (int r = rows.count() - 1; r >= 0; --r) {
        // The base is read once before the row is written, because the loop may overwrite that
        // very column. With base 20, a percentage of 15 gives 20 × 1.15 = 23 and -10 gives 18,
        // before rounding.
        const double b = rows.value(r, base).toDouble();
        for (int i = 0; i < 8; ++i)
            if (percentages[i] && at[i] >= 0)
                rows.setValue(r, at[i],
                              RoundChecked(owner, priceDecimals, QString::fromUtf8(SalePriceLabels()[i]),
                                           b * (*percentages[i] / 100 + 1)));
    }
}

void SavePrices(RowSet& rows, const QString& dept)
{
    db::Connection& c = rows.connection();
    const bool all = dept.isEmpty() || dept == QLatin1String("%");
    const int bm = rows.columnIndex(QStringLiteral("BM"));
    db::Transaction t(c);
    documents::RowLocks locks;
    // Where the write transaction itself holds every other writer off (SQLite) nothing is gathered.
    for (int r = 0; documents::RowLocks::takesLocks(c) && r < rows.count(); ++r) {
        const QString code = text(rows.value(r, bm));
        // The locks match what will be written: the common save writes just the changed medicines,
        // a department save writes each listed one.
        if (all) {
            if (rows.state(r) == RowSet::State::Modified)
                locks.addMedicine(code);
        } else {
            locks.addDepartmentPricesOf(code);
        }
    }
    // Locks are taken before the stored codes are read, since that reading decides between update
    // and insert for each row.
    locks.lock(c);
    if (all) {
        rows.ApplyUpdates();
        t.commit();
        return;
    }
    // The department's medicines as stored, by upper-case code (the match is case-insensitive).
    QHash<QString, QString> stored;
    {
        db::Query q(c, QStringLiteral("select YPBM from YP_PRICE where BMBM=:bm"));
        q.bind(QStringLiteral("bm"), dept).exec();
        while (q.next()) {
            const QString code = text(q.value(0));
            // The key is folded for the lookup, the value keeps the stored spelling for the
            // update's where clause.
            stored.insert(code.toUpper(), code);
        }
    }
    std::array<int, 8> at{};
    for (int i = 0; i < 8; ++i)
        at[i] = rows.columnIndex(QString::fromLatin1(SalePriceColumns()[i]));
    const QString sets = QStringLiteral("PFJ=:v0, LSJ=:v1, HYJ=:v2, P1=:v3, P2=:v4, P3=:v5, P4=:v6, P5=:v7");
    db::Query update(c, QStringLiteral("update YP_PRICE set ") + sets + QStringLiteral(" where BMBM=:bm and YPBM=:yp"));
    db::Query insert(c, QStringLiteral("insert into YP_PRICE (BMBM, YPBM, PFJ, LSJ, HYJ, P1, P2, P3, P4, P5) "
                                       "values (:bm, :yp, :v0, :v1, :v2, :v3, :v4, :v5, :v6, :v7)"));
    // The bound names made once: a save binds ten values for each of many rows.
    static const QStringList names{QStringLiteral("v0"), QStringLiteral("v1"), QStringLiteral("v2"),
                                   QStringLiteral("v3"), QStringLiteral("v4"), QStringLiteral("v5"),
                                   QStringLiteral("v6"), QStringLiteral("v7")};
    const QString bmName = QStringLiteral("bm"), ypName = QStringLiteral("yp");
    for (int r = rows.count() - 1; r >= 0; --r) {
        const QString code = text(rows.value(r, bm));
        const auto found = stored.constFind(code.toUpper());
        const bool exists = found != stored.cend();
        // Both statements use the same parameter names, so one set of binds serves either.
        db::Query& q = exists ? update : insert;
        for (int i = 0; i < 8; ++i)
            q.bind(names[i], rows.value(r, at[i]));
        q.bind(bmName, dept);
        // An update has to name the code as YP_PRICE spells it: for "ab01" in the list and "AB01"
        // stored, "AB01" is bound, as an exact comparison would otherwise find no row.
        q.bind(ypName, exists ? *found : code);
        q.exec();
    }
    // What the list showed is now the department's; nothing of it is a pending change of BM_YP.
    if (rows.HasPendingUpdates())
        t.onCommit([&rows] { rows.MergeChangeLog(); });
    // The merge is tied to the commit, so an exception thrown earlier leaves the edits pending for
    // another try.
    t.commit();
}

}  // namespace inventory
