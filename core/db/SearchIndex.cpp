#include "db/SearchIndex.h"

namespace db {

namespace {

QString joined(const Dialect& d, const QList<Name>& columns, const QString& prefix = {}, const QString& separator = QStringLiteral(", "))
{
    QStringList out;
    for (const Name& c : columns)
        out << prefix + c.sql(d);
    return out.join(separator);
}

}  // namespace

const QList<SearchIndex>& SearchIndexes()
{
    // The medicine search fields (lists/ListPaging's "全部") and the national catalogue's filter.
    static const QList<SearchIndex> list{
        {"SEARCH_BM_YP", "BM_YP", {"BM", "TM", "MC", "JP", "GG", "JXMC", "TYMC", "SCCJ", "PZWH", "HWBH"}},
        {"SEARCH_YB_YPXX", "YB_YPXX", {"YbName", "YbFactory", "YbApproval"}},
    };
    return list;
}

const SearchIndex* SearchIndexOn(const Name& table)
{
    for (const SearchIndex& i : SearchIndexes())
        if (i.table.text().compare(table.text(), Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

bool SearchIndexesPossible(Connection& c)
{
    if (c.kind() == Kind::PostgreSQL)
        return scalar(c, QStringLiteral("SELECT count(*) FROM pg_available_extensions WHERE name='pg_trgm'")).toInt() > 0;
    return scalar(c, QStringLiteral("SELECT sqlite_compileoption_used('ENABLE_FTS5')")).toInt() > 0;
}

QStringList CreateSearchIndexSql(const SearchIndex& index, Kind kind)
{
    const Dialect d(kind);
    const QString name = index.name.sql(d), table = index.table.sql(d);
    if (kind == Kind::PostgreSQL) {
        QStringList expressions;
        for (const Name& c : index.columns)
            expressions << MatchedExpression(d, c) + QStringLiteral(" gin_trgm_ops");
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS ") + name + QStringLiteral(" ON ") + table +
                    QStringLiteral(" USING gin (") + expressions.join(QStringLiteral(", ")) + u')'};
    }
    const QString cols = joined(d, index.columns);
    const QString into = QStringLiteral("INSERT INTO ") + name;
    const QString add = into + QStringLiteral("(rowid, ") + cols + QStringLiteral(") VALUES (new.rowid, ") +
                        joined(d, index.columns, QStringLiteral("new.")) + QStringLiteral(");");
    // External content: the table is told the old values it indexed.
    const QString remove = into + u'(' + name + QStringLiteral(", rowid, ") + cols + QStringLiteral(") VALUES ('delete', old.rowid, ") +
                           joined(d, index.columns, QStringLiteral("old.")) + QStringLiteral(");");
    QStringList out = DropSearchIndexSql(index, kind);
    out << QStringLiteral("CREATE VIRTUAL TABLE ") + name + QStringLiteral(" USING fts5(") + cols + QStringLiteral(", content='") +
               index.table.text() + QStringLiteral("', tokenize='trigram')")
        << QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral("_AI AFTER INSERT ON ") + table + QStringLiteral(" BEGIN ") +
               add + QStringLiteral(" END")
        << QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral("_AD AFTER DELETE ON ") + table + QStringLiteral(" BEGIN ") +
               remove + QStringLiteral(" END")
        // Only when a searched column is written: price pushes leave the table alone.
        << QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral("_AU AFTER UPDATE OF ") + cols + QStringLiteral(" ON ") +
               table + QStringLiteral(" BEGIN ") + remove + u' ' + add + QStringLiteral(" END")
        << into + u'(' + name + QStringLiteral(") VALUES ('rebuild')");
    return out;
}

QStringList DropSearchIndexSql(const SearchIndex& index, Kind kind)
{
    const Dialect d(kind);
    const QString name = index.name.sql(d);
    if (kind == Kind::PostgreSQL)
        return {QStringLiteral("DROP INDEX IF EXISTS ") + name};
    return {QStringLiteral("DROP TRIGGER IF EXISTS ") + name + QStringLiteral("_AI"),
            QStringLiteral("DROP TRIGGER IF EXISTS ") + name + QStringLiteral("_AD"),
            QStringLiteral("DROP TRIGGER IF EXISTS ") + name + QStringLiteral("_AU"),
            QStringLiteral("DROP TABLE IF EXISTS ") + name};
}

TextCondition SearchNarrowing(const Dialect& d, const Name& table, const QList<Name>& columns, const Name& tableAlias,
                              const QString& param, const QString& text)
{
    // A NUL in the text finds nothing by the plain condition, which is left to decide.
    if (d.kind() != Kind::SQLite || columns.isEmpty() || text.toUcs4().size() < 3 || text.contains(QChar(0)))
        return {};
    const SearchIndex* index = SearchIndexOn(table);
    if (!index || !d.hasSearchTable(index->name.text()))
        return {};
    for (const Name& c : columns)
        if (!index->columns.contains(c))
            return {};
    TextCondition out;
    out.param = param.startsWith(u':') ? param.mid(1) : param;
    // A phrase of the columns: the text as it is (a typed "%" or "_" is no wildcard there), quotes doubled.
    QString phrase = text;
    phrase.replace(u'"', QStringLiteral("\"\""));
    out.value = u'{' + joined(d, columns, {}, QStringLiteral(" ")) + QStringLiteral("} : \"") + phrase + u'"';
    const Name rows = tableAlias.isEmpty() ? index->table : tableAlias;
    out.sql = rows.sql(d) + QStringLiteral(".rowid IN (SELECT rowid FROM ") + index->name.sql(d) + QStringLiteral(" WHERE ") +
              index->name.sql(d) + QStringLiteral(" MATCH :") + out.param + u')';
    return out;
}

}  // namespace db
