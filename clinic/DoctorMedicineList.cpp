/*
 * Works on a doctor's medicine list held in a RowSet that the caller owns. The list is opened,
 * rows are added and filled from a medicine search, and the whole set is then saved. Edits stay
 * pending in the set until the save, which also puts the row numbers in order.
 */
#include "DoctorMedicineList.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"
#include "docs/Numbering.h"

namespace clinic {

namespace {
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
}  // namespace

const QStringList& ListLineColumns()
{
    static const QStringList columns{"YPBM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "JLDW",
                                     "YL",   "DW",   "YF",   "PL",   "TS",   "JL",   "ZL"};
    return columns;
}

void OpenDoctorList(RowSet& rows, const QString& category, const QString& doctor)
{
    db::Connection& c = rows.connection();
    const db::TextCondition prefix = db::MatchCodePrefix(c.dialect(), db::Name("CFLB"), QStringLiteral("lb"), category);
    rows.Open(QStringLiteral("select * from ") + db::Name("CF_YPXX").sql(c.dialect()) +
                  QStringLiteral(" where YSBM=:ys and ") + prefix.sql + QStringLiteral(" order by NB, ID"),
              {{QStringLiteral("ys"), doctor}, {prefix.param, prefix.value}}, db::Name("CF_YPXX"));
    // Setting the marks counts as an edit of the rows, so MergeChangeLog must follow the loop;
    // without it a list just opened would already have changes to save.
    for (int r = 0; r < rows.count(); ++r)
        rows.setValue(r, QStringLiteral("XZ"), 0);
    rows.MergeChangeLog();
}

void FillNewListRow(RowSet& rows, int row, const QString& category, const QString& doctor)
{
    // The row must already be in the set, as the count includes it: added to two rows it gets NB
    // 3. A number can repeat after a removal, and SaveDoctorList renumbers by position.
    const int n = rows.count();
    rows.setValue(row, QStringLiteral("ID"), Numbering::NewTimeKey(n));
    rows.setValue(row, QStringLiteral("NB"), n);
    rows.setValue(row, QStringLiteral("XZ"), 0);
    rows.setValue(row, QStringLiteral("CFLB"), category);
    rows.setValue(row, QStringLiteral("YSBM"), doctor);
}

void FindListMedicines(db::Connection& c, RowSet& found, const QString& typed, const QString& stockDept)
{
    const db::Dialect& d = c.dialect();
    const db::SearchCondition jp = db::CodeOrColumnsContain(d, db::Name("BM_YP"), {db::Name("TM"), db::Name("BM")}, QStringLiteral("t"), {db::Name("JP")},
                                                            db::Name("y"), QStringLiteral("jp"), typed);
    // The stock is shown only; no stock condition.
    found.Open(QStringLiteral("select BM, MC, JP, GG, JXMC, CDMC, SCCJ, JLDW, LSJ, LB, (select sum(KYSL) from ") +
                   db::Name("KC_KCDTB").sql(d) + QStringLiteral(" k where k.YPBM=y.BM and k.BMBM=:dept) as KYSL from ") +
                   db::Name("BM_YP").sql(d) + QStringLiteral(" y where QY_FLAG=:qy and ") + jp.sql +
                   QStringLiteral(" order by LB, BM"),
               QList<QPair<QString, QVariant>>{{QStringLiteral("dept"), stockDept},
                                               {QStringLiteral("qy"), QStringLiteral("T")},
                                               {QStringLiteral("t"), typed}} +
                   jp.params);
}

void FillListRowFromMedicine(RowSet& rows, int row, const RowSet& found, int medicine)
{
    for (const auto& [column, source] : {std::pair{"YPBM", "BM"}, std::pair{"YPMC", "MC"}, std::pair{"YPJP", "JP"},
                                         std::pair{"YPGG", "GG"}, std::pair{"JXMC", "JXMC"}, std::pair{"CDMC", "CDMC"},
                                         std::pair{"SCCJ", "SCCJ"}, std::pair{"JLDW", "JLDW"}}) {
        const int c = rows.columnIndex(QLatin1String(column));
        // A target column the set does not have is skipped.
        if (c >= 0)
            rows.TrySetValue(row, c, found.value(medicine, QLatin1String(source)));
    }
    rows.setValue(row, QStringLiteral("ZL"), 1);
}

bool ListRowMatches(const RowSet& rows, int row, const QString& column, const QString& typed)
{
    static const std::pair<const char*, const char*> columns[] = {
        {"编码", "YPBM"}, {"名称", "YPMC"}, {"简拼", "YPJP"}, {"规格", "YPGG"},
        {"剂型", "JXMC"}, {"产地", "CDMC"}, {"厂家", "SCCJ"}};
    for (const auto& [caption, field] : columns) {
        // A named column is decided by its own test, hit or miss. "全部" goes on until one of the
        // columns matches, and an unknown caption matches nothing.
        const bool chosen = column == QString::fromUtf8(caption);
        if ((chosen || column == QStringLiteral("全部")) &&
            db::TextMatches(text(rows.value(row, QLatin1String(field))), typed))
            return true;
        if (chosen)
            return false;
    }
    return false;
}

QString SaveDoctorList(RowSet& rows)
{
    // Runs from the end so that a removal does not shift the rows still to be checked.
    for (int r = rows.count() - 1; r >= 0; --r)
        if (text(rows.value(r, QStringLiteral("YPBM"))).trimmed().isEmpty())
            rows.Remove(r);
    // Rows already in place are left untouched and so cause no update: after a removal, NB 1, 3, 4
    // becomes 1, 2, 3 and two rows change.
    for (int r = 0; r < rows.count(); ++r)
        if (rows.value(r, QStringLiteral("NB")).toInt() != r + 1)
            rows.setValue(r, QStringLiteral("NB"), r + 1);
    // The removals and new numbers are made in the set before the transaction, so they remain
    // there when the database refuses the write.
    try {
        db::Transaction t(rows.connection());
        rows.ApplyUpdates();
        t.commit();
        return {};
    } catch (const db::DbError& e) {
        return e.message();
    }
}

}  // namespace clinic
