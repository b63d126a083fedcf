#include "DataClearing.h"

#include "ZT_QYForm.h"
#include "db/SqlText.h"

#include <QSet>

namespace clearing {

namespace {

using Params = QList<QPair<QString, QVariant>>;

// The list file's own tables and the set's system tables are never emptied.
const QString kListFileClass = QStringLiteral("5");
const QString kSystemClass = QStringLiteral("9");

// The tables of the set's catalogue that have a YPBM column and exist in the set.
// The tables (upper case) that the set both has and catalogues.
QSet<QString> catalogued(db::Connection& c)
{
    QSet<QString> listed;
    db::Query q(c, QStringLiteral("select TableName from GG_TB_ZB"));
    q.exec();
    while (q.next())
        listed.insert(q.value(0).toString().toUpper());
    QSet<QString> out;
    for (const QString& t : c.tables())
        if (listed.contains(t.toUpper()))
            out.insert(t.toUpper());
    return out;
}

QStringList medicineColumnTables(db::Connection& c)
{
    const QSet<QString> existing = catalogued(c);
    QStringList out;
    db::Query q(c, QStringLiteral("select distinct TableName from GG_TB_MX where upper(MC)=:mc order by TableName"));
    q.bind(QStringLiteral("mc"), QStringLiteral("YPBM")).exec();
    while (q.next()) {
        const QString t = q.value(0).toString();
        if (existing.contains(t.toUpper()))
            out << t;
    }
    return out;
}

}  // namespace

QList<ClearableTable> ClearableTables(db::Connection& c)
{
    QList<ClearableTable> out;
    db::Query q(c, QStringLiteral("select TableName, DisplayName, IsType from GG_TB_ZB "
                                  "where IsType<>:list and IsType<>:system order by IsType, ID"));
    q.bind(QStringLiteral("list"), kListFileClass).bind(QStringLiteral("system"), kSystemClass).exec();
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

void ClearTables(db::Connection& c, const QStringList& tables, const std::function<void(int)>& progress)
{
    db::Transaction t(c);
    // The flag as stored now: another workstation may have enabled the books since the login.
    if (Books::Read(c).enabled)
        throw Refused(kBooksEnabled);
    QSet<QString> clearable;
    for (const ClearableTable& table : ClearableTables(c))
        clearable.insert(table.table.toUpper());
    QList<db::Name> names;
    for (const QString& table : tables) {
        if (!clearable.contains(table.toUpper()))
            throw Refused(QStringLiteral("[%1]不能被清理！").arg(table));
        names << db::Name::table(c, table);
    }
    for (int i = 0; i < names.size(); ++i) {
        if (progress)
            progress(i + 1);
        db::exec(c, QStringLiteral("delete from ") + names[i].sql(c.dialect()));
    }
    t.commit();
}

const QStringList& MedicineTables()
{
    static const QStringList tables{QStringLiteral("BM_YP"),   QStringLiteral("YP_PRICE"), QStringLiteral("YP_TMDY"),
                                    QStringLiteral("YP_JQDY"), QStringLiteral("YP_HWBH"),  QStringLiteral("YP_PIC"),
                                    QStringLiteral("YP_BZ")};
    return tables;
}

int DeleteUnusedMedicines(db::Connection& c)
{
    const db::Dialect& d = c.dialect();
    db::Transaction t(c);
    QSet<QString> own;
    for (const QString& table : MedicineTables())
        own.insert(table.toUpper());
    // Every other table naming a medicine keeps it: documents, stock, trace codes, registers.
    QString unused;
    for (const QString& table : medicineColumnTables(c)) {
        if (own.contains(table.toUpper()))
            continue;
        const db::Name name = db::Name::table(c, table);
        unused += QStringLiteral(" and not exists(select 1 from ") + name.sql(d) +
                  QStringLiteral(" U where U.YPBM=BM_YP.BM)");
    }
    // The medicines are held while they are tested and deleted.
    QStringList codes;
    {
        db::Query q(c, QStringLiteral("select BM from BM_YP where QY_FLAG=:off") + unused + QStringLiteral(" order by BM") +
                           d.forUpdate());
        q.bind(QStringLiteral("off"), QStringLiteral("F")).exec();
        while (q.next())
            codes << q.value(0).toString();
    }
    if (codes.isEmpty()) {
        t.commit();
        return 0;
    }
    QList<db::Name> sides;
    bool first = true;
    const QSet<QString> existing = catalogued(c);
    for (const QString& table : MedicineTables()) {
        if (first) {
            first = false;
            continue;
        }
        // A side table the set neither catalogues nor has holds nothing to delete.
        if (existing.contains(table.toUpper()))
            sides << db::Name::table(c, table);
    }
    for (const QString& code : codes) {
        const Params p{{QStringLiteral("bm"), code}};
        for (const db::Name& side : sides)
            db::exec(c, QStringLiteral("delete from ") + side.sql(d) + QStringLiteral(" where YPBM=:bm"), p);
        db::exec(c, QStringLiteral("delete from BM_YP where BM=:bm"), p);
    }
    t.commit();
    return int(codes.size());
}

}  // namespace clearing
