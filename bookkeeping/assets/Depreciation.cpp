/*
 * Carries a month of depreciation through its stages: rows are generated from FA_Info into
 * FA_Depreciation, work amounts are filled in, and the audit adds the results to the assets. Until
 * then the assets' accumulated values stay untouched, so an unaudited month can be deleted and
 * generated again. The functions that change a whole month open a transaction, take LockMonth and
 * only then test the state, since an earlier test could be out of date at the write. A refusal
 * comes back as its message, without a commit; an empty string means no refusal.
 */
#include "Depreciation.h"

#include "AssetCard.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

using Params = QList<QPair<QString, QVariant>>;

// Null counts as zero, so an asset without earlier depreciation starts from nothing.
double num(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

double r2(double v)
{
    return RoundChecked(nullptr, 2, QString(), v);
}

// Rounds and does not cut off: 0.29 * 100 is slightly below 29 as a double, and a cast would give
// 28.
qint64 cents(double v)
{
    return std::llround(v * 100);
}

double money(qint64 c)
{
    return double(c) / 100;
}

// The columns a row copies from its asset, as FA_Depreciation names them and FA_Info does.
const QList<QPair<QString, QString>>& CopiedColumns()
{
    // Each pair is the FA_Depreciation column and the FA_Info column; only code and name differ.
    // The insert text and the row values are both built from this list, so a column added here
    // reaches both. The row keeps its copy: a later change of the asset's accounts or rates does
    // not reach a month already generated.
    static const QList<QPair<QString, QString>> list = [] {
        QList<QPair<QString, QString>> l{{QStringLiteral("FaCode"), QStringLiteral("Code")},
                                         {QStringLiteral("FaName"), QStringLiteral("Name")}};
        for (const QString& c : QStringLiteral("Specs,Factory,Unit,TypeCode,TypeName,UseDept,UseState,Locat,Remark,"
                                               "DepMode,OrgValue,LifeSpan,PerRate,PerValue,WorkUnit,NetValue,"
                                               "AccDepSubCode,AccDepSubName,DepExpSubCode,DepExpSubName")
                                    .split(u','))
            l.append({c, c});
        return l;
    }();
    return list;
}

Params period(const QString& p)
{
    return {{QStringLiteral("p"), p}};
}

}  // namespace

QString PeriodOf(int year, int month)
{
    // The result has six digits, 2024 and 3 giving "202403", and GenerateMonth cuts year and month
    // out by position. Values outside the ranges give an empty string.
    if (year < 1000 || year > 9999 || month < 1 || month > 12)
        return {};
    return QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

// Call it inside an open transaction, as the callers do. The key contains the period, so work on
// different months does not wait for each other. A dialect with no such lock gives an empty
// statement and nothing is run.
void LockMonth(db::Connection& c, const QString& p)
{
    const QString sql = c.dialect().transactionLock();
    if (!sql.isEmpty())
        db::exec(c, sql, {{QStringLiteral("key"), QStringLiteral("FA_Depreciation:") + p}});
}

int MonthRows(db::Connection& c, const QString& p)
{
    return db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM FA_Depreciation WHERE Period=:p"), period(p)).toInt();
}

// One audited row makes the whole month count as audited.
bool MonthAudited(db::Connection& c, const QString& p)
{
    return db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM FA_Depreciation WHERE Period=:p AND Audit='T'"), period(p))
               .toInt() > 0;
}

// This text is stored in DJID of the vouchers and looked up again by MonthVouchered, so with a
// changed form the vouchers already written would no longer be found.
QString MonthVoucherMark(const QString& p)
{
    return QStringLiteral("FA_Depreciation:") + p;
}

bool MonthVouchered(db::Connection& c, const QString& p)
{
    return db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM JZPZ_ZB WHERE DJID=:mark"),
                      {{QStringLiteral("mark"), MonthVoucherMark(p)}})
               .toInt() > 0;
}

QString GenerateMonth(db::Connection& c, const QString& p, const QDate& sessionDate)
{
    // The first day of the month is the limit for InDate: for "202403" it is 2024-03-01, so an
    // asset entered during March gets its first row in April.
    const QDate first(p.left(4).toInt(), p.mid(4, 2).toInt(), 1);
    db::Transaction t(c);
    LockMonth(c, p);
    // Tested under the lock, so that two workstations cannot both find the month empty and fill it
    // twice.
    if (MonthRows(c, p) > 0)
        return kGenerated;

    // Each name here is also the name of its parameter. Both branches of the loop below therefore
    // have to append the same seven value columns, with a null where they have no value.
    QStringList columns{QStringLiteral("Period"),      QStringLiteral("Audit"),        QStringLiteral("AddDate"),
                        QStringLiteral("CurWork"),     QStringLiteral("LastWork"),     QStringLiteral("AccDepPerid"),
                        QStringLiteral("CurDepValue"), QStringLiteral("LastDepValue"), QStringLiteral("AccDepValue"),
                        QStringLiteral("RemainderValue")};
    for (const auto& [mine, theirs] : CopiedColumns())
        columns.append(mine);
    QStringList marks;
    for (const QString& col : columns)
        marks.append(u':' + col);
    const QString insert = QStringLiteral("INSERT INTO FA_Depreciation (%1) VALUES (%2)")
                               .arg(columns.join(u','), marks.join(u','));

    // The whole life counts from entry: the periods before it are not part of it.
    db::Query assets(c, QStringLiteral("SELECT * FROM FA_Info WHERE InDate<:rq AND DepMode<>:none AND InState=:in "
                                       "AND COALESCE(AccDepPerid,0)-COALESCE(LastDepPerid,0)<COALESCE(LifeSpan,0) "
                                       "ORDER BY Code"));
    assets.bind(QStringLiteral("rq"), QDateTime(first, QTime(0, 0)))
        .bind(QStringLiteral("none"), kNoDepreciation)
        .bind(QStringLiteral("in"), kInRegister)
        .exec();
    // Collected first and inserted after the query has been read to its end.
    QList<Params> rows;
    while (assets.next()) {
        Params row{{QStringLiteral("Period"), p},
                   {QStringLiteral("Audit"), QStringLiteral("F")},
                   {QStringLiteral("AddDate"), QDateTime(sessionDate, QTime(0, 0))}};
        for (const auto& [mine, theirs] : CopiedColumns())
            row.append({mine, assets.value(theirs)});
        // These are the asset's totals before this month. They are only read here; the asset
        // itself changes at the audit.
        const double accPeriods = num(assets.value(QStringLiteral("AccDepPerid")));
        const qint64 accDep = cents(num(assets.value(QStringLiteral("AccDepValue"))));
        const qint64 org = cents(num(assets.value(QStringLiteral("OrgValue"))));
        const QVariant none;
        // The work of the month is not known yet, so its results stay null until ApplyWork fills
        // them. LastWork and LastDepValue keep the starting totals that it counts from.
        if (assets.value(QStringLiteral("DepMode")).toString() == kWorkLoad) {
            row.append({QStringLiteral("CurWork"), none});
            row.append({QStringLiteral("LastWork"), accPeriods});
            row.append({QStringLiteral("AccDepPerid"), none});
            row.append({QStringLiteral("CurDepValue"), none});
            row.append({QStringLiteral("LastDepValue"), money(accDep)});
            row.append({QStringLiteral("AccDepValue"), none});
            row.append({QStringLiteral("RemainderValue"), none});
        } else {
            // Never below the residual, and down to it exactly in the life's last period.
            const qint64 left = std::max<qint64>(0, org - accDep - cents(num(assets.value(QStringLiteral("NetValue")))));
            // With 83 periods so far, 24 of them before entry and a life of 60, 83 + 1 - 24 = 60
            // reaches the life and this is the last period.
            const bool last = accPeriods + 1 - num(assets.value(QStringLiteral("LastDepPerid"))) >=
                              num(assets.value(QStringLiteral("LifeSpan")));
            // The last period takes all that is left, also when that is more than PerValue, which
            // clears up the rounding of the months before. Otherwise, with 10000.00 original
            // value, 9400.00 accumulated and 500.00 residual, 100.00 is left and a PerValue of
            // 158.33 is cut to 100.00.
            const qint64 month =
                last ? left : std::min(left, cents(num(assets.value(QStringLiteral("PerValue")))));
            row.append({QStringLiteral("CurWork"), 1.0});
            row.append({QStringLiteral("LastWork"), none});
            row.append({QStringLiteral("AccDepPerid"), accPeriods + 1});
            row.append({QStringLiteral("CurDepValue"), money(month)});
            row.append({QStringLiteral("LastDepValue"), none});
            row.append({QStringLiteral("AccDepValue"), money(accDep + month)});
            // The residual value is still contained in this figure: in the example 10000.00 -
            // 9400.00 - 100.00 leaves 500.00.
            row.append({QStringLiteral("RemainderValue"), money(org - accDep - month)});
        }
        rows.append(row);
    }
    for (const Params& row : rows)
        db::exec(c, insert, row);
    t.commit();
    return {};
}

QString DeleteMonth(db::Connection& c, const QString& p)
{
    db::Transaction t(c);
    LockMonth(c, p);
    // The amounts of an audited month are already in the assets, and its rows are what
    // UnauditMonth needs to take them out again.
    if (MonthAudited(c, p))
        return kAuditedNoDelete;
    db::exec(c, QStringLiteral("DELETE FROM FA_Depreciation WHERE Period=:p"), period(p));
    t.commit();
    return {};
}

QString DeleteRow(db::Connection& c, const QString& p, const QString& faCode)
{
    const Params key{{QStringLiteral("p"), p}, {QStringLiteral("code"), faCode}};
    db::Transaction t(c);
    // The audit test is part of the delete itself. When nothing was deleted, the count tells an
    // audited row from one that is not there; the latter is no refusal.
    if (db::exec(c, QStringLiteral("DELETE FROM FA_Depreciation WHERE Period=:p AND FaCode=:code AND Audit<>'T'"),
                 key) == 0 &&
        db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM FA_Depreciation WHERE Period=:p AND FaCode=:code"), key)
                .toInt() > 0)
        return kRowAuditedNoDelete;
    t.commit();
    return {};
}

void ApplyWork(RowSet& rows, int row, const QVariant& work)
{
    const auto v = [&](const char* column) { return num(rows.value(row, QString::fromLatin1(column))); };
    rows.setValue(row, QStringLiteral("CurWork"), work);
    // Clearing the work puts the row back to the state GenerateMonth left it in, with no results.
    // A typed 0 is a value and is calculated.
    if (work.isNull() || work.toString().isEmpty()) {
        for (const char* column : {"AccDepPerid", "CurDepValue", "AccDepValue", "RemainderValue"})
            rows.setValue(row, QString::fromLatin1(column), QVariant());
        return;
    }
    const double w = work.toDouble();
    // Never below the residual: the month takes at most what is left above it.
    const qint64 left = std::max<qint64>(0, cents(v("OrgValue")) - cents(v("LastDepValue")) - cents(v("NetValue")));
    // With 50000.00 original value, 44900.00 depreciated and 5000.00 residual, 100.00 is left; 300
    // units at 0.50 would be 150.00 and are cut to 100.00.
    const qint64 dep = std::min(left, cents(r2(w * v("PerValue"))));
    const qint64 acc = dep + cents(v("LastDepValue"));
    // The totals start from LastWork and LastDepValue, which are not changed here, so entering the
    // work again replaces the earlier result and does not add to it.
    rows.setValue(row, QStringLiteral("AccDepPerid"), w + v("LastWork"));
    rows.setValue(row, QStringLiteral("CurDepValue"), money(dep));
    rows.setValue(row, QStringLiteral("AccDepValue"), money(acc));
    rows.setValue(row, QStringLiteral("RemainderValue"), money(cents(v("OrgValue")) - acc));
}

namespace {

// Adds (sign 1) or takes back (sign -1) every row of the month in its asset, rows already claimed.
void IntoAssets(db::Connection& c, const QString& p, int sign)
{
    struct Row {
        QString code;
        double work;
        qint64 dep;
    };
    // Read in full before the assets are touched. The order by code makes two transactions lock
    // the assets in the same sequence.
    QList<Row> rows;
    {
        db::Query q(c, QStringLiteral("SELECT FaCode, CurWork, CurDepValue FROM FA_Depreciation WHERE Period=:p "
                                      "ORDER BY FaCode"));
        q.bind(QStringLiteral("p"), p).exec();
        while (q.next())
            rows.append({q.value(0).toString(), num(q.value(1)), cents(num(q.value(2)))});
    }
    for (const Row& row : rows) {
        const Params code{{QStringLiteral("code"), row.code}};
        // The code is matched without regard to case, and the update below uses the spelling found
        // in FA_Info. The row is held between reading the totals and writing them, so that a
        // change made meanwhile is not overwritten.
        db::Query a(c, QStringLiteral("SELECT Code, AccDepPerid, AccDepValue, OrgValue FROM FA_Info "
                                      "WHERE UPPER(Code)=UPPER(:code)") +
                           c.dialect().forUpdate());
        a.bind(QStringLiteral("code"), row.code).exec();
        QList<std::tuple<QString, double, qint64, qint64>> found;
        while (a.next())
            found.append({a.value(0).toString(), num(a.value(1)), cents(num(a.value(2))), cents(num(a.value(3)))});
        for (const auto& [assetCode, periods, dep, org] : found) {
            // The remainder is worked out anew from the original value: with 1200.00 accumulated,
            // 100.00 in the row and sign -1, acc becomes 1100.00, and an original value of
            // 10000.00 leaves 8900.00.
            const qint64 acc = dep + sign * row.dep;
            db::exec(c,
                     QStringLiteral("UPDATE FA_Info SET AccDepPerid=:per, AccDepValue=:acc, RemainderValue=:rem "
                                    "WHERE Code=:code"),
                     {{QStringLiteral("per"), periods + sign * row.work},
                      {QStringLiteral("acc"), money(acc)},
                      {QStringLiteral("rem"), money(org - acc)},
                      {QStringLiteral("code"), assetCode}});
        }
    }
}

}  // namespace

QString AuditMonth(db::Connection& c, const QString& p, const QString& operatorName)
{
    db::Transaction t(c);
    LockMonth(c, p);
    // A month without rows is no refusal: the empty result is the same as after a successful
    // audit.
    if (MonthRows(c, p) == 0)
        return {};
    // The claim: a month another workstation has audited meanwhile changes no row here.
    if (db::exec(c, QStringLiteral("UPDATE FA_Depreciation SET Audit='T', AuditMan=:man WHERE Period=:p AND Audit<>'T'"),
                 {{QStringLiteral("man"), operatorName}, {QStringLiteral("p"), p}}) == 0)
        return kAuditedTwice;
    // Runs only after the claim has changed rows, and in the same transaction, so the flag and the
    // amounts in the assets change together.
    IntoAssets(c, p, 1);
    t.commit();
    return {};
}

QString UnauditMonth(db::Connection& c, const QString& p)
{
    db::Transaction t(c);
    LockMonth(c, p);
    if (MonthRows(c, p) == 0)
        return {};
    if (!MonthAudited(c, p))
        return kNotAudited;
    // A voucher with the month's mark books these amounts, so the month has to stay audited while
    // one exists.
    if (MonthVouchered(c, p))
        return kVouchered;
    db::exec(c, QStringLiteral("UPDATE FA_Depreciation SET Audit='F', AuditMan=NULL WHERE Period=:p AND Audit='T'"),
             period(p));
    // Subtracts what the rows hold now. This cancels the audit exactly only while CurWork and
    // CurDepValue are as they were when it was made.
    IntoAssets(c, p, -1);
    t.commit();
    return {};
}

}  // namespace assets
