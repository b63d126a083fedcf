/*
 * Reads and writes templates kept as a header in CF_MBZB and numbered lines in CF_MBMX, joined by
 * ID. TemplateLineColumns is the one list behind both reading and saving, so a column added there
 * takes part in both and has to exist in CF_MBMX and in the rows passed to SaveTemplateLines. The
 * writes catch database errors and return the message, empty meaning success, while the reads let
 * errors through to the caller.
 */
#include "PrescriptionTemplates.h"

#include "db/Db.h"
#include "db/RowSet.h"

namespace clinic {

namespace {
// Not trimmed, so template IDs and names come back exactly as stored; the blank test in
// SaveTemplateLines trims for itself.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
}  // namespace

const QStringList& TemplateLineColumns()
{
    static const QStringList columns{"YPBM", "YPMC", "YPGG", "JXMC", "SCCJ", "CDMC", "JLDW",
                                     "YL",   "DW",   "YF",   "PL",   "TS",   "JL",   "ZL"};
    return columns;
}

QList<TemplateEntry> TemplatesOf(db::Connection& c, const QString& diseaseCode, const QString& doctor)
{
    // An empty diagnosis returns here without a query, so templates stored with an empty JBBM are
    // not offered.
    QList<TemplateEntry> list;
    if (diseaseCode.isEmpty())
        return list;
    db::Query q(c, QStringLiteral("select ID, MC from ") + db::Name("CF_MBZB").sql(c.dialect()) +
                       QStringLiteral(" where JBBM=:jb and YSBM=:ys order by MC, ID"));
    q.bind(QStringLiteral("jb"), diseaseCode).bind(QStringLiteral("ys"), doctor).exec();
    while (q.next())
        list.append({text(q.value(0)), text(q.value(1))});
    return list;
}

QList<QVariantMap> TemplateLines(db::Connection& c, const QString& id)
{
    QList<QVariantMap> lines;
    db::Query q(c, QStringLiteral("select ") + TemplateLineColumns().join(u',') + QStringLiteral(" from ") +
                       db::Name("CF_MBMX").sql(c.dialect()) + QStringLiteral(" where ID=:id order by XH"));
    q.bind(QStringLiteral("id"), id).exec();
    while (q.next()) {
        QVariantMap line;
        // The select was built from the same list, so position i in the row belongs to column i.
        // XH only sorts the lines and is not in the map.
        for (int i = 0; i < TemplateLineColumns().size(); ++i)
            line.insert(TemplateLineColumns()[i], q.value(i));
        lines.append(line);
    }
    return lines;
}

// Overwriting and saving as new share this path: the old lines of the ID are deleted and the given
// ones inserted. With newName null the header is left alone, and diseaseCode and doctor are not
// used.
QString SaveTemplateLines(db::Connection& c, const QString& id, const RowSet& lines, const QString* newName,
                          const QString& diseaseCode, const QString& doctor)
{
    const db::Dialect& d = c.dialect();
    const QStringList& columns = TemplateLineColumns();
    QStringList params;
    // Each placeholder is the column name in lower case, YPBM becoming :ypbm, and the values below
    // are bound under the same names. A column called ID or XH in the list would clash with :id
    // and :xh.
    for (const QString& column : columns)
        params << u':' + column.toLower();
    const QString insert = QStringLiteral("insert into ") + db::Name("CF_MBMX").sql(d) + QStringLiteral(" (ID, XH, ") +
                           columns.join(QStringLiteral(", ")) + QStringLiteral(") values (:id, :xh, ") +
                           params.join(QStringLiteral(", ")) + u')';
    try {
        db::Transaction t(c);
        db::exec(c, QStringLiteral("delete from ") + db::Name("CF_MBMX").sql(d) + QStringLiteral(" where ID=:id"),
                 {{QStringLiteral("id"), id}});
        int xh = 0;
        for (int r = 0; r < lines.count(); ++r) {
            // Skipped before XH is counted up, so the numbers stay without gaps: codes A, blank, B
            // are stored as A with XH 1 and B with XH 2.
            if (text(lines.value(r, QStringLiteral("YPBM"))).trimmed().isEmpty())
                continue;
            QList<QPair<QString, QVariant>> values{{QStringLiteral("id"), id}, {QStringLiteral("xh"), ++xh}};
            for (const QString& column : columns)
                values.append({column.toLower(), lines.value(r, column)});
            db::exec(c, insert, values);
        }
        if (newName)
            db::exec(c,
                     QStringLiteral("insert into ") + db::Name("CF_MBZB").sql(d) +
                         QStringLiteral(" (ID, MC, JBBM, YSBM) values (:id, :mc, :jb, :ys)"),
                     {{QStringLiteral("id"), id},
                      {QStringLiteral("mc"), *newName},
                      {QStringLiteral("jb"), diseaseCode},
                      {QStringLiteral("ys"), doctor}});
        t.commit();
        return {};
    } catch (const db::DbError& e) {
        return e.message();
    }
}

QString DeleteTemplate(db::Connection& c, const QString& id)
{
    const db::Dialect& d = c.dialect();
    try {
        db::Transaction t(c);
        // Lines first, then the header, so no line is left without its header at any step.
        // Deleting an ID that has no rows also counts as success.
        for (const db::Name& table : {db::Name("CF_MBMX"), db::Name("CF_MBZB")})
            db::exec(c, QStringLiteral("delete from ") + table.sql(d) + QStringLiteral(" where ID=:id"),
                     {{QStringLiteral("id"), id}});
        t.commit();
        return {};
    } catch (const db::DbError& e) {
        return e.message();
    }
}

}  // namespace clinic
