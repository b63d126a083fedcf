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

// "a = b AND …" over the key columns of two row names.
QString keysEqual(const Dialect& d, const QList<Name>& keys, const QString& left, const QString& right)
{
    QStringList out;
    for (const Name& k : keys)
        out << left + u'.' + k.sql(d) + QStringLiteral(" = ") + right + u'.' + k.sql(d);
    return out.join(QStringLiteral(" AND "));
}

QStringList createOnServer(const SearchIndex& index)
{
    const Dialect d(Kind::PostgreSQL);
    const QString name = index.name.sql(d), table = index.table.sql(d);
    // A plain name with a plain suffix is plain: written as it is, as on SQLite.
    const auto named = [&](const char* suffix) { return index.name.text() + QLatin1String(suffix); };
    const QString keep = named("_KEEP"), inserted = named("_NEW"), removed = named("_OLD");
    // The key as it is (a key may be searched too), the other searched columns as text: a column
    // widened by a later upgrade still fits.
    QList<Name> all = index.keys;
    QStringList selected;
    for (const Name& k : index.keys)
        selected << k.sql(d);
    for (const Name& c : index.columns)
        if (!index.keys.contains(c)) {
            all << c;
            selected << c.sql(d) + QStringLiteral("::text AS ") + c.sql(d);
        }
    QStringList expressions, changed, set;
    for (const Name& c : index.columns)
        expressions << MatchedExpression(d, c) + QStringLiteral(" gin_trgm_ops");
    for (const Name& c : all) {
        changed << QStringLiteral("OLD.") + c.sql(d) + QStringLiteral(" IS DISTINCT FROM NEW.") + c.sql(d);
        set << c.sql(d) + QStringLiteral(" = NEW.") + c.sql(d);
    }
    QStringList out{QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")};
    out << DropSearchIndexSql(index, Kind::PostgreSQL);
    out << QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" AS SELECT ") + selected.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM ") + table
        << QStringLiteral("CREATE INDEX ") + named("_KEY") + QStringLiteral(" ON ") + name + u'(' + joined(d, index.keys) + u')'
        << QStringLiteral("CREATE INDEX ") + named("_TRGM") + QStringLiteral(" ON ") + name + QStringLiteral(" USING gin (") +
               expressions.join(QStringLiteral(", ")) + u')'
        // One function for the four triggers. Rows are found by the table's unique key, so an
        // update moves its row's copy whatever else the statement changes.
        << QStringLiteral("CREATE FUNCTION ") + keep + QStringLiteral("() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                                                      "IF TG_OP = 'INSERT' THEN INSERT INTO ") +
               name + u'(' + joined(d, all) + QStringLiteral(") SELECT ") + joined(d, all) + QStringLiteral(" FROM ") + inserted +
               QStringLiteral("; ELSIF TG_OP = 'DELETE' THEN DELETE FROM ") + name + QStringLiteral(" S USING ") + removed +
               QStringLiteral(" O WHERE ") + keysEqual(d, index.keys, QStringLiteral("S"), QStringLiteral("O")) +
               QStringLiteral("; ELSIF TG_OP = 'UPDATE' THEN UPDATE ") + name + QStringLiteral(" S SET ") +
               set.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
               keysEqual(d, index.keys, QStringLiteral("S"), QStringLiteral("OLD")) +
               QStringLiteral("; ELSE DELETE FROM ") + name + QStringLiteral("; END IF; RETURN NULL; END $$")
        // Imports insert many rows in one statement: one insert of them all.
        << QStringLiteral("CREATE TRIGGER ") + named("_AI") + QStringLiteral(" AFTER INSERT ON ") + table +
               QStringLiteral(" REFERENCING NEW TABLE AS ") + inserted + QStringLiteral(" FOR EACH STATEMENT EXECUTE PROCEDURE ") +
               keep + QStringLiteral("()")
        << QStringLiteral("CREATE TRIGGER ") + named("_AD") + QStringLiteral(" AFTER DELETE ON ") + table +
               QStringLiteral(" REFERENCING OLD TABLE AS ") + removed + QStringLiteral(" FOR EACH STATEMENT EXECUTE PROCEDURE ") +
               keep + QStringLiteral("()")
        // Only when a key or searched column really changes: the bulk match, price pushes and
        // the stock mark leave the side table alone.
        << QStringLiteral("CREATE TRIGGER ") + named("_AU") + QStringLiteral(" AFTER UPDATE OF ") + joined(d, all) +
               QStringLiteral(" ON ") + table + QStringLiteral(" FOR EACH ROW WHEN (") + changed.join(QStringLiteral(" OR ")) +
               QStringLiteral(") EXECUTE PROCEDURE ") + keep + QStringLiteral("()")
        << QStringLiteral("CREATE TRIGGER ") + named("_AT") + QStringLiteral(" AFTER TRUNCATE ON ") + table +
               QStringLiteral(" FOR EACH STATEMENT EXECUTE PROCEDURE ") + keep + QStringLiteral("()")
        << QStringLiteral("ANALYZE ") + name;
    return out;
}

}  // namespace

const QList<SearchIndex>& SearchIndexes()
{
    // The medicine search fields (lists/ListPaging's "全部") and the national catalogue's filter.
    static const QList<SearchIndex> list{
        {"SEARCH_BM_YP", "BM_YP", {"BM", "TM", "MC", "JP", "GG", "JXMC", "TYMC", "SCCJ", "PZWH", "HWBH"}, {"BM"}},
        {"SEARCH_YB_YPXX", "YB_YPXX", {"YbName", "YbFactory", "YbApproval"}, {"ID"}},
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
    if (kind == Kind::PostgreSQL)
        return createOnServer(index);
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
    if (kind == Kind::PostgreSQL) {
        const QString relation = QStringLiteral("to_regclass('") + name + QStringLiteral("')");
        // An older set has a GIN index of this name on the table itself. The function goes with
        // the triggers that call it.
        return {QStringLiteral("DO $$BEGIN IF (SELECT relkind FROM pg_class WHERE oid = ") + relation +
                    QStringLiteral(") IN ('i', 'I') THEN DROP INDEX ") + name + QStringLiteral("; END IF; END$$"),
                QStringLiteral("DROP FUNCTION IF EXISTS ") + index.name.text() + QStringLiteral("_KEEP() CASCADE"),
                QStringLiteral("DROP TABLE IF EXISTS ") + name};
    }
    return {QStringLiteral("DROP TRIGGER IF EXISTS ") + name + QStringLiteral("_AI"),
            QStringLiteral("DROP TRIGGER IF EXISTS ") + name + QStringLiteral("_AD"),
            QStringLiteral("DROP TRIGGER IF EXISTS ") + name + QStringLiteral("_AU"),
            QStringLiteral("DROP TABLE IF EXISTS ") + name};
}

// exactRows: a condition on the table's own columns whose rows the narrowing lets through too
// (a look-up's exact code match), taken from the table by its indexes beside the side table's rows.
static TextCondition narrowing(const Dialect& d, const Name& table, const QList<Name>& columns, const Name& tableAlias,
                               const QString& param, const QString& text, const QString& exactRows)
{
    // A NUL in the text finds nothing by the plain condition, which is left to decide.
    if (columns.isEmpty() || text.toUcs4().size() < 3 || text.contains(QChar(0)))
        return {};
    const SearchIndex* index = SearchIndexOn(table);
    if (!index || !d.hasSearchTable(index->name.text()))
        return {};
    for (const Name& c : columns)
        if (!index->columns.contains(c))
            return {};
    TextCondition out;
    out.param = param.startsWith(u':') ? param.mid(1) : param;
    const Name rows = tableAlias.isEmpty() ? index->table : tableAlias;
    if (d.kind() == Kind::PostgreSQL) {
        // The plain match over the side table's copies, which its GIN index serves; one pattern
        // for every column.
        QStringList matches;
        for (const Name& c : columns) {
            const TextCondition m = MatchText(d, c, out.param, text);
            matches << m.sql;
            out.value = m.value;
        }
        QStringList keys;
        for (const Name& k : index->keys)
            keys << rows.sql(d) + u'.' + k.sql(d);
        const QString key = keys.size() == 1 ? keys.first() : u'(' + keys.join(QStringLiteral(", ")) + u')';
        const QString exact = exactRows.isEmpty() ? QString()
                                                  : QStringLiteral("SELECT ") + joined(d, index->keys) + QStringLiteral(" FROM ") +
                                                        index->table.sql(d) + QStringLiteral(" WHERE ") + exactRows +
                                                        QStringLiteral(" UNION ALL ");
        out.sql = key + QStringLiteral(" IN (") + exact + QStringLiteral("SELECT ") + joined(d, index->keys) + QStringLiteral(" FROM ") +
                  index->name.sql(d) + QStringLiteral(" WHERE ") + matches.join(QStringLiteral(" OR ")) + u')';
        return out;
    }
    // A phrase of the columns: the text as it is (a typed "%" or "_" is no wildcard there), quotes doubled.
    QString phrase = text;
    phrase.replace(u'"', QStringLiteral("\"\""));
    out.value = u'{' + joined(d, columns, {}, QStringLiteral(" ")) + QStringLiteral("} : \"") + phrase + u'"';
    const QString exact = exactRows.isEmpty() ? QString()
                                              : QStringLiteral("SELECT rowid FROM ") + index->table.sql(d) + QStringLiteral(" WHERE ") +
                                                    exactRows + QStringLiteral(" UNION ALL ");
    out.sql = rows.sql(d) + QStringLiteral(".rowid IN (") + exact + QStringLiteral("SELECT rowid FROM ") + index->name.sql(d) +
              QStringLiteral(" WHERE ") + index->name.sql(d) + QStringLiteral(" MATCH :") + out.param + u')';
    return out;
}

TextCondition SearchNarrowing(const Dialect& d, const Name& table, const QList<Name>& columns, const Name& tableAlias,
                              const QString& param, const QString& text)
{
    return narrowing(d, table, columns, tableAlias, param, text, {});
}

SearchCondition CodeOrColumnsContain(const Dialect& d, const Name& table, const QList<Name>& codeColumns, const QString& codeParam,
                                     const QList<Name>& columns, const Name& tableAlias, const QString& paramPrefix,
                                     const QString& text)
{
    SearchCondition out;
    QStringList any, exact;
    const QString code = QStringLiteral("=:") + (codeParam.startsWith(u':') ? codeParam.mid(1) : codeParam);
    for (const Name& c : codeColumns) {
        any << (tableAlias.isEmpty() ? c : c.qualified(tableAlias)).sql(d) + code;
        exact << c.sql(d) + code;
    }
    for (const Name& c : columns) {
        const TextCondition m =
            MatchText(d, tableAlias.isEmpty() ? c : c.qualified(tableAlias), paramPrefix + QString::number(out.params.size()), text);
        any << m.sql;
        out.params.append({m.param, m.value});
    }
    out.sql = u'(' + any.join(QStringLiteral(" OR ")) + u')';
    // Under an OR a subquery is tested row by row over the whole table: the narrowing is the
    // exact rows and the side table's together, beside the whole condition.
    const TextCondition n = narrowing(d, table, columns, tableAlias, paramPrefix + QStringLiteral("_ss"), text,
                                      exact.isEmpty() ? QString() : exact.join(QStringLiteral(" OR ")));
    if (n.sql.isEmpty())
        return out;
    out.sql = u'(' + out.sql + QStringLiteral(" AND ") + n.sql + u')';
    out.params.append({n.param, n.value});
    return out;
}

}  // namespace db
