// Checks the built-in catalogue that every subsystem ships, before it builds anybody's account set.
#include "AccountSetMaintenance.h"
#include "catalogue/Catalogue.h"
#include "TestDatabase.h"
#include "db/DateTimeUtils.h"
#include "ui/HotKeys.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Keywords of SQLite and PostgreSQL and reserved words of standard SQL: a table or column with one
// of these names must be quoted by the dialect.
const QSet<QString>& keywords()
{
    // The set is built by the lambda on the first call and kept for the rest of the run, so the
    // returned reference stays valid. QSet compares with case, and the entries are in capitals, so
    // a name must go through toUpper() before the lookup. An entry added in lower case would never
    // match.
    static const QSet<QString> words = [] {
        const char* const list[] = {
            "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY",
            "AS", "ASC", "ASYMMETRIC", "ATTACH", "AUTHORIZATION", "AUTOINCREMENT", "BEFORE", "BEGIN", "BETWEEN",
            "BINARY", "BOTH", "BY", "CASCADE", "CASE", "CAST", "CHECK", "COLLATE", "COLLATION", "COLUMN", "COMMIT",
            "CONCURRENTLY", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT", "CURRENT_CATALOG", "CURRENT_DATE",
            "CURRENT_ROLE", "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "DATABASE",
            "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC", "DETACH", "DISTINCT", "DO", "DROP", "EACH", "ELSE",
            "END", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE", "EXISTS", "EXPLAIN", "FAIL", "FALSE", "FETCH", "FILTER",
            "FIRST", "FOLLOWING", "FOR", "FOREIGN", "FREEZE", "FROM", "FULL", "GENERATED", "GLOB", "GRANT", "GROUP",
            "GROUPS", "HAVING", "IF", "IGNORE", "ILIKE", "IMMEDIATE", "IN", "INDEX", "INDEXED", "INITIALLY", "INNER",
            "INSERT", "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY", "LAST", "LATERAL", "LEADING",
            "LEFT", "LIKE", "LIMIT", "LOCALTIME", "LOCALTIMESTAMP", "MATCH", "MATERIALIZED", "NATURAL", "NO", "NOT",
            "NOTHING", "NOTNULL", "NULL", "NULLS", "OF", "OFFSET", "ON", "ONLY", "OR", "ORDER", "OTHERS", "OUTER",
            "OVER", "OVERLAPS", "PARTITION", "PLACING", "PLAN", "PRAGMA", "PRECEDING", "PRIMARY", "QUERY", "RAISE",
            "RANGE", "RECURSIVE", "REFERENCES", "REGEXP", "REINDEX", "RELEASE", "RENAME", "REPLACE", "RESTRICT",
            "RETURNING", "RIGHT", "ROLLBACK", "ROW", "ROWS", "SAVEPOINT", "SELECT", "SESSION_USER", "SET", "SIMILAR",
            "SOME", "SYMMETRIC", "TABLE", "TABLESAMPLE", "TEMP", "TEMPORARY", "THEN", "TIES", "TO", "TRAILING",
            "TRANSACTION", "TRIGGER", "TRUE", "UNBOUNDED", "UNION", "UNIQUE", "UPDATE", "USER", "USING", "VACUUM",
            "VALUES", "VARIADIC", "VERBOSE", "VIEW", "VIRTUAL", "WHEN", "WHERE", "WINDOW", "WITH", "WITHOUT",
        };
        QSet<QString> s;
        for (const char* w : list)
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Words that SQLite and PostgreSQL both accept bare as column names although they are keywords.
const QSet<QString>& acceptedBare()
{
    // These words are an exception for columns only, as the table check below never asks this set.
    // A column named Key passes, while a table named Key is reported.
    static const QSet<QString> words = {
        "ABORT", "ACTION", "AFTER", "ATTACH", "BEFORE", "BEGIN", "BY", "CASCADE", "CONFLICT", "CURRENT", "DATABASE",
        "DEFERRED", "DETACH", "EACH", "EXCLUDE", "EXCLUSIVE", "EXPLAIN", "FAIL", "FILTER", "FIRST", "FOLLOWING",
        "GENERATED", "GLOB", "GROUPS", "IF", "IGNORE", "IMMEDIATE", "INDEXED", "INSTEAD", "KEY", "LAST", "MATCH",
        "MATERIALIZED", "NO", "NOTHING", "NULLS", "OF", "OTHERS", "OVER", "PARTITION", "PLAN", "PRAGMA", "PRECEDING",
        "QUERY", "RAISE", "RANGE", "RECURSIVE", "REGEXP", "REINDEX", "RELEASE", "RENAME", "REPLACE", "RESTRICT", "ROW",
        "ROWS", "SAVEPOINT", "TEMP", "TEMPORARY", "TIES", "TRIGGER", "UNBOUNDED", "VACUUM", "VIEW", "VIRTUAL",
        "WITHOUT", "ROLLBACK",
    };
    return words;
}


}  // namespace

TEST(CatalogueLint, TablesAndColumns)
{
    const Catalogue& c = Catalogue::builtIn();
    // An empty catalogue would let the loops below run zero times and pass, so the test stops here
    // instead.
    ASSERT_FALSE(c.tables().isEmpty()) << "the built-in catalogue is empty";
    EXPECT_TRUE(c.loadProblems().isEmpty()) << c.loadProblems().join("\n").toStdString();

    // The rules the loader of zt.db applies as well; then the words the dialect must quote.
    QStringList problems = c.checkRules();
    for (const CatalogueTable& t : c.tables()) {
        const QString tn = t.TableName;
        // Tables get the strict rule: a keyword is refused here even if the dialect would quote
        // it.
        if (keywords().contains(tn.toUpper()))
            problems << tn + ": a table may not be named with a keyword";
        for (const CatalogueColumn& col : c.columns(tn)) {
            const QString upper = col.MC.toUpper();
            // A column fails only if all three conditions hold. ORDER is in keywords() and not in
            // acceptedBare(), so a column of that name passes only while
            // db::Dialect::isReserved("ORDER") is true. A keyword dropped from the dialect's list
            // therefore shows up here as soon as a column uses it.
            if (keywords().contains(upper) && !acceptedBare().contains(upper) && !db::Dialect::isReserved(upper))
                problems << tn + "." + col.MC + ": keyword the dialect does not quote";
        }
    }
    // The problems are collected and asserted once, so a single run names every offending table
    // and column.
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

// Checks the rows shipped with the catalogue against its own column definitions: known table,
// known columns, key columns present and filled, values that fit their type, and no key twice. The
// key of a row is taken to be its columns that are not nullable.
TEST(CatalogueLint, ShippedBaseData)
{
    const Catalogue& c = Catalogue::builtIn();
    QStringList problems;
    for (const QString& table : c.baseDataTables()) {
        const CatalogueTable* t = c.table(table);
        // Without a catalogue entry there are no columns to check against, so the table is
        // reported once and skipped.
        if (!t) {
            problems << table + ": base data of a table the catalogue does not list";
            continue;
        }
        // The optional is dereferenced directly, which relies on baseDataTables() naming only
        // tables that have base data.
        const TsvTable rows = *c.baseData(table);
        QList<const CatalogueColumn*> cols;
        for (const QString& h : rows.header) {
            const CatalogueColumn* col = c.column(table, h);
            if (!col)
                problems << table + ": base data names the unknown column " + h;
            // An unknown column is added as a null pointer on purpose. cols[i] must describe the
            // same position as rows.rows[r][i], and leaving the entry out would shift every later
            // column onto the wrong values.
            cols << col;
        }
        // Looks from the catalogue towards the header, the opposite direction to the loop above.
        // An identity column may be absent from the shipped rows, but any other column that is not
        // nullable has to be there.
        for (const CatalogueColumn& col : c.columns(table))
            if (!col.nullable() && col.LX != "identity" && rows.column(col.MC) < 0)
                problems << table + ": base data lacks the key column " + col.MC;
        // Starts afresh for each table, so equal keys in different tables do not clash.
        QSet<QString> keys;
        for (int r = 0; r < rows.rows.size(); ++r) {
            QString key;
            for (int i = 0; i < cols.size(); ++i) {
                const CatalogueColumn* col = cols[i];
                if (!col)
                    continue;
                const QVariant v = rows.rows[r][i];
                // Rows are counted from 1 in the messages and the header is not counted, so r = 0
                // is reported as row 1.
                const QString where = QString("%1 row %2 %3").arg(table).arg(r + 1).arg(col->MC);
                if (!col->nullable()) {
                    if (v.isNull())
                        problems << where + ": null in a key column";
                    // The separator after each part keeps different keys apart. Without it the
                    // parts "1", "23" and "12", "3" would both become "123" and be reported as a
                    // repeat.
                    key += v.toString() + "\x1f";
                }
                // Null and empty values have no type to check. An empty string in a key column is
                // thus not reported, but it has already become part of the key above.
                if (v.isNull() || v.toString().isEmpty())
                    continue;
                // A type that none of the branches names leaves ok true and passes. For int the
                // conversion also refuses what does not fit 32 bits, such as 3000000000. For
                // varchar the length is counted in UTF-16 units, so a Chinese character of the
                // basic plane counts as one, and a length equal to KD still fits.
                bool ok = true;
                if (col->LX == "int" || col->LX == "identity")
                    v.toString().toInt(&ok);
                else if (col->LX == "numeric")
                    v.toString().toDouble(&ok);
                else if (col->LX == "datetime")
                    ok = DateTimeUtils::ParseDateTimeText(v.toString()).has_value();
                else if (col->LX == "varchar")
                    ok = v.toString().size() <= col->KD;
                if (!ok)
                    problems << where + ": value [" + v.toString() + "] does not fit a " + col->LX;
            }
            // Base data of more than one row needs at least one column that is not nullable in its
            // header. Otherwise the key is empty for each row and the second one counts as
            // repeated.
            if (keys.contains(key))
                problems << QString("%1 row %2: key repeated").arg(table).arg(r + 1);
            keys.insert(key);
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

TEST(CatalogueLint, TheListFilesCatalogueIsCheckedWhenLoaded)
{
    // The builder puts names and defaults of the list file's catalogue into DDL: a changed row
    // that the lint would refuse stops the load.
    struct Case {
        // The statement that spoils one part of a freshly created catalogue.
        const char* change;
        // Text that the message of the resulting DbError must contain.
        const char* problem;
    };
    // The first two cases spoil a default, the other two a column name and a table name. The
    // subselects take the lowest XH of GG_LOG, so the cases do not depend on a particular column
    // name.
    const Case cases[] = {
        {"UPDATE TB_MX SET MR='default 0); DROP TABLE GG_ZT; --' WHERE TableName='GG_LOG' AND XH=(SELECT min(XH) "
         "FROM TB_MX WHERE TableName='GG_LOG' AND AllowNull='T')",
         "default not portable"},
        {"UPDATE TB_MX SET MR='default now()' WHERE TableName='GG_LOG' AND XH=(SELECT min(XH) FROM TB_MX WHERE "
         "TableName='GG_LOG' AND AllowNull='T')",
         "default not portable"},
        {"UPDATE TB_MX SET MC='BM INT, X' WHERE TableName='GG_LOG' AND XH=(SELECT min(XH) FROM TB_MX WHERE "
         "TableName='GG_LOG')",
         "not a plain identifier"},
        {"UPDATE TB_ZB SET TableName='GG_LOG(x' WHERE TableName='GG_LOG'", "not a plain identifier"},
    };
    for (const Case& c : cases) {
        // Each case gets a database of its own, so an earlier change cannot be the reason for a
        // later refusal.
        testkit::TestDatabase zt(db::Kind::SQLite);
        AccountSetMaintenance::CreateZtDatabase(zt.conn(), Catalogue::builtIn());
        // The unchanged copy has to load with all its tables first. Only then does the refusal
        // below prove something about the change.
        EXPECT_EQ(Catalogue::fromDatabase(zt.conn()).tables().size(), Catalogue::builtIn().tables().size());
        // An update that matches no row would leave the catalogue valid and make the case
        // meaningless, so at least one row must have changed.
        ASSERT_GT(db::exec(zt.conn(), c.change), 0) << c.change;
        try {
            Catalogue::fromDatabase(zt.conn());
            // Reached only if the load did not throw. An exception other than DbError is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "loaded after " << c.change;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(c.problem)) << e.message().toStdString();
        }
    }
}

// Two commands of one window bound to the same key: only the first would ever run.
TEST(CatalogueLint, ShippedHotKeysAreUniqueWithinEachWindow)
{
    const std::optional<TsvTable> rows = Catalogue::builtIn().baseData(QStringLiteral("GG_KEY_HOT"));
    ASSERT_TRUE(rows.has_value());
    QMap<QString, QString> seen;  // range, modifiers, key -> XH
    QStringList problems;
    for (int r = 0; r < rows->rows.size(); ++r) {
        // A row without a key value is bound to nothing and cannot collide.
        if (rows->text(r, "KEY_VALUE").isEmpty())
            continue;
        // One row may serve several windows, listed with commas. With RANGE "A,B" it claims its
        // key in A and in B, and a second row for B alone with the same key is a clash. Empty
        // parts are dropped, so a trailing comma adds no window.
        for (const QString& range : rows->text(r, "RANGE").split(',', Qt::SkipEmptyParts)) {
            const QString key = range + "/" + rows->text(r, "MOD_VALUE") + "/" + rows->text(r, "KEY_VALUE");
            if (seen.contains(key))
                problems << range + ": " + rows->text(r, "XH") + " and " + seen[key] + " share " + rows->text(r, "KEY_LIST");
            // Replaces the earlier holder of the key. If rows 1, 2 and 3 share one key, the
            // messages name 2 with 1 and then 3 with 2.
            seen.insert(key, rows->text(r, "XH"));
        }
    }
    // Guards against passing because no row had both a key and a window.
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

// A row is matched by MOD_VALUE and KEY_VALUE while the editor shows its flags and KEY_LIST: the
// two must say the same key, or a row shown as "Ctrl+Y" fires on a plain Y typed into any box.
TEST(CatalogueLint, ShippedHotKeysSayTheKeyTheyMatch)
{
    const Catalogue& c = Catalogue::builtIn();
    const std::optional<TsvTable> rows = c.baseData(QStringLiteral("GG_KEY_HOT"));
    const std::optional<TsvTable> names = c.baseData(QStringLiteral("GG_KEY_LIST"));
    ASSERT_TRUE(rows && names);
    // Maps KEY_VALUE to KEY_NAME. If a value is listed twice, the later name wins.
    QMap<QString, QString> keyName;
    for (int r = 0; r < names->rows.size(); ++r)
        keyName.insert(names->text(r, "KEY_VALUE"), names->text(r, "KEY_NAME"));
    QStringList problems;
    for (int r = 0; r < rows->rows.size(); ++r) {
        const QString xh = rows->text(r, "XH");
        const bool ctrl = rows->text(r, "CTRL") == "T", alt = rows->text(r, "ALT") == "T", shift = rows->text(r, "SHIFT") == "T";
        // MOD_VALUE is a sum of Alt 1, Ctrl 2 and Shift 4. Ctrl with Shift must give 6, and a row
        // with no flags 0. Text that is no number, including an empty one, converts to 0 and so
        // agrees with no flags.
        if (rows->text(r, "MOD_VALUE").toInt() != (ctrl ? 2 : 0) + (alt ? 1 : 0) + (shift ? 4 : 0))
            problems << xh + ": MOD_VALUE " + rows->text(r, "MOD_VALUE") + " against its flags";
        const QString key = rows->text(r, "KEY_VALUE");
        if (!key.isEmpty() && !keyName.contains(key))
            problems << xh + ": KEY_VALUE " + key + " is no key of GG_KEY_LIST";
        // The expected text is built with the program's own formatter, so a change to its format
        // requires the shipped KEY_LIST texts to change too. For an empty or unknown key, value()
        // supplies an empty name.
        const QString list = HotKeys::KeyListText(ctrl, alt, shift, keyName.value(key));
        if (rows->text(r, "KEY_LIST") != list)
            problems << xh + ": KEY_LIST " + rows->text(r, "KEY_LIST") + " where its key is " + list;
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}
