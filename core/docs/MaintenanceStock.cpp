/*
 * Turns a set of stock conditions into one SQL filter with bound values, and runs it to list or
 * count a department's stock. StockConditionFilter() builds the text and its parameters side by
 * side; ReadConditionStock() and CountDueForMaintenance() put it behind the same join, whose
 * aliases Y and K the filter relies on. Both therefore apply the same day rules.
 */
#include "docs/MaintenanceStock.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"

namespace maintenance {

namespace {
// K.KCSL>0 and the department, first: the rows every condition narrows.
const QString kBase = QStringLiteral("K.BMBM=:ms_dept and K.KCSL>0");
}  // namespace

// " 15 " gives 15, while an empty text or "1.5" gives none. A minus sign is accepted, so "-3"
// gives -3.
std::optional<int> DayCount(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

SqlFilter StockConditionFilter(const db::Dialect& dialect, const QString& department, const StockConditions& k)
{
    SqlFilter f;
    QStringList parts{kBase};
    // Bound once under this name, though the key variety conditions below use :ms_dept again.
    f.params << qMakePair(QStringLiteral("ms_dept"), QVariant(department));
    if (k.withoutHidden) {
        // The null test is needed because in SQL a null BJ compared with <> is not true, which
        // would drop the medicine.
        parts << QStringLiteral("(Y.BJ is null or Y.BJ<>:ms_hidden)");
        f.params << qMakePair(QStringLiteral("ms_hidden"), QVariant(QStringLiteral("*")));
    }
    if (!k.category.isEmpty() && k.category != QLatin1String("%")) {
        // The category and those below it; a "%" or "_" in the code matches itself.
        const db::TextCondition lb = db::MatchCodePrefix(dialect, db::Name("Y.LB"), QStringLiteral("ms_lb"), k.category);
        parts << lb.sql;
        f.params << qMakePair(lb.param, QVariant(lb.value));
    }
    if (k.keyVarieties)
        parts << (*k.keyVarieties == KeyVarieties::Any
                      ? QStringLiteral("exists (select 1 from GSP_ZDYHPZ P where P.YPBM=Y.BM)")
                      : QStringLiteral("exists (select 1 from GSP_ZDYHPZ P where P.BMBM=:ms_dept and P.YPBM=Y.BM)"));
    if (k.split)
        parts << QStringLiteral("exists (select 1 from YP_SPLIT S where S.SPLIT_YPBM=Y.BM)");
    if (k.expiresWithin) {
        // Days to expiry are the days since it, negated: from today (0) to N days ahead.
        parts << QStringLiteral("%1 between :ms_exp and 0").arg(dialect.daysSince(QStringLiteral("K.YXQZ")));
        // With 30 the range is -30 to 0: a batch expiring in 10 days counts -10 and is listed, one
        // that expired yesterday counts 1 and is not. A negative N leaves an empty range.
        f.params << qMakePair(QStringLiteral("ms_exp"), QVariant(-*k.expiresWithin));
    }
    if (k.inStockOver) {
        // Strictly more, unlike the maintenance rules below: with 30, a batch received 30 days ago
        // is left out and one of 31 days is listed.
        parts << QStringLiteral("%1 > :ms_in").arg(dialect.daysSince(QStringLiteral("K.RKRQ")));
        f.params << qMakePair(QStringLiteral("ms_in"), QVariant(*k.inStockOver));
    }
    // A batch without a maintenance date has no days since it: never due.
    const QString since = dialect.daysSince(QStringLiteral("K.YHRQ"));
    const QString ofDepartment = QStringLiteral("exists (select 1 from GSP_ZDYHPZ P where P.BMBM=:ms_dept and P.YPBM=Y.BM)");
    // This and keyDueAfter exclude each other, one demanding that the medicine is no key variety
    // of the department and the other that it is. Setting both selects nothing.
    if (k.routineDueAfter) {
        parts << QStringLiteral("%1 >= :ms_routine").arg(since) << QStringLiteral("not ") + ofDepartment;
        f.params << qMakePair(QStringLiteral("ms_routine"), QVariant(*k.routineDueAfter));
    }
    if (k.keyDueAfter) {
        parts << QStringLiteral("%1 >= :ms_key").arg(since) << ofDepartment;
        f.params << qMakePair(QStringLiteral("ms_key"), QVariant(*k.keyDueAfter));
    }
    f.sql = parts.join(QStringLiteral(" and "));
    return f;
}

void ReadConditionStock(db::Connection& c, const QString& department, const StockConditions& conditions, RowSet& rows,
                        const QString& drugCode)
{
    SqlFilter f = StockConditionFilter(c.dialect(), department, conditions);
    QString sql = QStringLiteral("select K.*, Y.MC, Y.TYMC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, Y.PZWH, Y.JLDW, Y.LB "
                                 "from BM_YP Y, KC_KCDTB K where Y.BM=K.YPBM and ") + f.sql;
    // The filter has no trailing connector, so this condition brings its own "and"; its parameter
    // name must differ from those the filter binds.
    if (!drugCode.isEmpty()) {
        sql += QStringLiteral(" and Y.BM=:ms_code");
        f.params << qMakePair(QStringLiteral("ms_code"), QVariant(drugCode));
    }
    rows.Open(sql + QStringLiteral(" order by Y.LB, Y.BM, K.YXQZ, K.SCPH"), f.params);
}

int CountDueForMaintenance(db::Connection& c, const QString& department, bool keyVarieties)
{
    // The other conditions keep their defaults, so medicines whose BJ is "*" are counted too.
    StockConditions k;
    // Exactly one of the two is set. The limit day itself counts: a key variety last maintained 15
    // days ago is due.
    if (keyVarieties)
        k.keyDueAfter = kKeyDays;
    else
        k.routineDueAfter = kRoutineDays;
    const SqlFilter f = StockConditionFilter(c.dialect(), department, k);
    return db::scalar(c, QStringLiteral("select count(1) from BM_YP Y, KC_KCDTB K where Y.BM=K.YPBM and ") + f.sql,
                      f.params)
        .toInt();
}

}  // namespace maintenance
