/*
 * Builds and runs the SQL that keeps a text mark of stocked department and warehouse pairs on each
 * BM_YP row, and builds the query condition that searches it. MakeStockMark adds the column,
 * replaces the triggers and then recounts the marks; from then on the triggers follow each change
 * of the stock rows. The recount and PostgreSQL's trigger function share aggregateSql, while
 * SQLite's triggers count one medicine with countedSql. StockMarkCondition searches with the same
 * two separators the SQL writes, so the mark's format must change in all of these together.
 */
#include "db/StockMark.h"

namespace db {

namespace {

const QChar kPair(0x1e);
const QChar kWithin(0x1f);

// A start or stop of available stock, or a row with stock moved elsewhere: the mark may change
// (SQLite's row triggers).
const QString kChanges = QStringLiteral(
    "(COALESCE(OLD.KYSL,0) > 0) <> (COALESCE(NEW.KYSL,0) > 0) OR (COALESCE(NEW.KYSL,0) > 0 AND "
    "(OLD.YPBM <> NEW.YPBM OR OLD.BMBM <> NEW.BMBM OR OLD.CKBM <> NEW.CKBM))");

// The mark of the medicine 'code' (an expression) from its stock rows (SQLite).
QString countedSql(const QString& code)
{
    // DISTINCT makes several stock rows of one pair count once. Over no rows group_concat gives
    // null, and joining text to null gives null again, so a medicine without stock gets a null
    // mark, not a lone separator.
    return QStringLiteral("(SELECT char(30) || group_concat(BMBM || char(31) || CKBM, char(30)) || char(30) FROM "
                          "(SELECT DISTINCT BMBM, CKBM FROM KC_KCDTB WHERE YPBM = ") +
           code + QStringLiteral(" AND KYSL > 0 ORDER BY BMBM, CKBM))");
}

// Per medicine (of those 'where' picks, when given: "<condition> AND "), its mark from its rows.
QString aggregateSql(Kind kind, const QString& where = {})
{
    // The "C" collation sorts by bytes, so the order of the pairs does not depend on the
    // database's locale. A medicine without stock forms no group and yields no row here; both
    // users therefore join this result to BM_YP with a LEFT JOIN.
    if (kind == Kind::PostgreSQL)
        return QStringLiteral("SELECT YPBM, chr(30) || string_agg(BMBM || chr(31) || CKBM, chr(30) ORDER BY BMBM COLLATE \"C\", "
                              "CKBM COLLATE \"C\") || chr(30) AS M FROM (SELECT DISTINCT YPBM, BMBM, CKBM FROM KC_KCDTB WHERE ") +
               where + QStringLiteral("KYSL > 0) D GROUP BY YPBM");
    return QStringLiteral("SELECT YPBM, char(30) || group_concat(BMBM || char(31) || CKBM, char(30)) || char(30) AS M FROM "
                          "(SELECT DISTINCT YPBM, BMBM, CKBM FROM KC_KCDTB WHERE ") +
           where + QStringLiteral("KYSL > 0 ORDER BY YPBM, BMBM, CKBM) GROUP BY YPBM");
}

// Every medicine's mark counted again; only rows whose mark differs are written.
QString recountSql(Kind kind)
{
    // Both operators treat null as a value. A plain <> against null is never true, so a mark going
    // from null to text or back would not be written.
    const QString differs = kind == Kind::PostgreSQL ? QStringLiteral(" IS DISTINCT FROM ") : QStringLiteral(" IS NOT ");
    // The LEFT JOIN keeps medicines for which the count gave no row: their S.M is null, which
    // clears a mark left from stock that is gone.
    return QStringLiteral("UPDATE BM_YP SET KCBJ = S.M FROM (SELECT B.BM, A.M FROM BM_YP B LEFT JOIN (") + aggregateSql(kind) +
           QStringLiteral(") A ON A.YPBM = B.BM) S WHERE BM_YP.BM = S.BM AND BM_YP.KCBJ") + differs + QStringLiteral("S.M");
}

QStringList dropTriggersSql(Kind kind)
{
    QStringList out;
    for (const char* name : {"KC_KCDTB_KCBJ_I", "KC_KCDTB_KCBJ_U", "KC_KCDTB_KCBJ_D"})
        out << QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(name) +
                   (kind == Kind::PostgreSQL ? QStringLiteral(" ON KC_KCDTB") : QString());
    return out;
}

QStringList triggersSql(Kind kind)
{
    // Dropping first lets the plain CREATE TRIGGER statements run again on a set that already has
    // them. The order of the list matters: on PostgreSQL the trigger function must exist before a
    // trigger names it.
    QStringList out = dropTriggersSql(kind);
    // In the update branch an old row with stock counts -1 and a new one +1 for its medicine,
    // department and warehouse. KYSL going from 5 to 3 sums to 0 and is passed over; from 3 to 0
    // it sums to -1 and the medicine is recounted. With nothing to recount array_agg gives null
    // and the function stops there. PostgreSQL allows no column list and no second event on a
    // trigger with transition tables, hence three triggers and the filter inside the function.
    if (kind == Kind::PostgreSQL) {
        // Once per statement, over the rows it changed: the medicines with a department and
        // warehouse whose number of rows with stock changed. Their rows are held in code order (the
        // one lock order), then their marks counted afresh: a writer counting after another one's
        // commit sees that one's rows.
        out << QStringLiteral("CREATE OR REPLACE FUNCTION BM_YP_KCBJ_COUNT(codes text[]) RETURNS void LANGUAGE plpgsql AS $$ "
                              "BEGIN "
                              "PERFORM 1 FROM BM_YP WHERE BM = ANY(codes) ORDER BY BM FOR UPDATE; "
                              "UPDATE BM_YP SET KCBJ = S.M FROM (SELECT B.BM, A.M FROM BM_YP B LEFT JOIN (") +
                   aggregateSql(kind, QStringLiteral("YPBM = ANY(codes) AND ")) +
                   QStringLiteral(") A ON A.YPBM = B.BM WHERE B.BM = ANY(codes)) S WHERE BM_YP.BM = S.BM AND "
                                  "BM_YP.KCBJ IS DISTINCT FROM S.M; END $$")
            << QStringLiteral(
                   "CREATE OR REPLACE FUNCTION KC_KCDTB_KCBJ_KEEP() RETURNS trigger LANGUAGE plpgsql AS $$ "
                   "DECLARE codes text[]; BEGIN "
                   "IF TG_OP = 'INSERT' THEN "
                   "SELECT array_agg(DISTINCT YPBM) INTO codes FROM KCBJ_NEW WHERE KYSL > 0; "
                   "ELSIF TG_OP = 'DELETE' THEN "
                   "SELECT array_agg(DISTINCT YPBM) INTO codes FROM KCBJ_OLD WHERE KYSL > 0; "
                   "ELSE "
                   "SELECT array_agg(DISTINCT YPBM) INTO codes FROM (SELECT YPBM FROM "
                   "(SELECT YPBM, BMBM, CKBM, -1 AS S FROM KCBJ_OLD WHERE KYSL > 0 "
                   "UNION ALL SELECT YPBM, BMBM, CKBM, 1 FROM KCBJ_NEW WHERE KYSL > 0) C "
                   "GROUP BY YPBM, BMBM, CKBM HAVING SUM(S) <> 0) G; "
                   "END IF; "
                   "IF codes IS NOT NULL THEN PERFORM BM_YP_KCBJ_COUNT(codes); END IF; "
                   "RETURN NULL; END $$")
            << QStringLiteral("CREATE TRIGGER KC_KCDTB_KCBJ_I AFTER INSERT ON KC_KCDTB REFERENCING NEW TABLE AS KCBJ_NEW "
                              "FOR EACH STATEMENT EXECUTE PROCEDURE KC_KCDTB_KCBJ_KEEP()")
            << QStringLiteral("CREATE TRIGGER KC_KCDTB_KCBJ_U AFTER UPDATE ON KC_KCDTB REFERENCING OLD TABLE AS KCBJ_OLD "
                              "NEW TABLE AS KCBJ_NEW FOR EACH STATEMENT EXECUTE PROCEDURE KC_KCDTB_KCBJ_KEEP()")
            << QStringLiteral("CREATE TRIGGER KC_KCDTB_KCBJ_D AFTER DELETE ON KC_KCDTB REFERENCING OLD TABLE AS KCBJ_OLD "
                              "FOR EACH STATEMENT EXECUTE PROCEDURE KC_KCDTB_KCBJ_KEEP()");
        return out;
    }
    const auto count = [](const QString& code) {
        return QStringLiteral("UPDATE BM_YP SET KCBJ = ") + countedSql(code) + QStringLiteral(" WHERE BM = ") +
               code + QStringLiteral("; ");
    };
    // An update recounts the old and the new medicine, since a row moved between two changes both
    // marks; when the medicine is the same the second count repeats the first. Inserting or
    // deleting a row without stock cannot alter a mark, so the WHEN clauses skip it.
    out << QStringLiteral("CREATE TRIGGER KC_KCDTB_KCBJ_I AFTER INSERT ON KC_KCDTB WHEN COALESCE(NEW.KYSL,0) > 0 BEGIN ") +
               count(QStringLiteral("NEW.YPBM")) + QStringLiteral("END")
        << QStringLiteral("CREATE TRIGGER KC_KCDTB_KCBJ_U AFTER UPDATE OF KYSL, YPBM, BMBM, CKBM ON KC_KCDTB WHEN ") + kChanges +
               QStringLiteral(" BEGIN ") + count(QStringLiteral("OLD.YPBM")) + count(QStringLiteral("NEW.YPBM")) +
               QStringLiteral("END")
        << QStringLiteral("CREATE TRIGGER KC_KCDTB_KCBJ_D AFTER DELETE ON KC_KCDTB WHEN COALESCE(OLD.KYSL,0) > 0 BEGIN ") +
               count(QStringLiteral("OLD.YPBM")) + QStringLiteral("END");
    return out;
}

}  // namespace

const Name& StockMarkColumn()
{
    static const Name column("KCBJ");
    return column;
}

bool KeptByTheDatabase(const QString& column)
{
    // PostgreSQL folds the unquoted KCBJ to lower case, so the name can come back in either case.
    return column.compare(StockMarkColumn().text(), Qt::CaseInsensitive) == 0;
}

bool HasStockMark(Connection& c)
{
    // Asked at every posting: the column as each kind spells it is found without folding the case
    // of the table's other columns.
    static const QString upper = StockMarkColumn().text().toUpper(), lower = StockMarkColumn().text().toLower();
    const QStringList columns = c.columnsOf(QStringLiteral("BM_YP"));
    return columns.contains(upper) || columns.contains(lower) || columns.contains(upper, Qt::CaseInsensitive);
}

void MakeStockMark(Connection& c)
{
    // The column comes first because the triggers and the recount write it. The recount covers
    // stock rows that were there before the triggers; it updates BM_YP, so it does not fire them.
    if (!HasStockMark(c))
        c.execute(QStringLiteral("ALTER TABLE BM_YP ADD COLUMN KCBJ text"));
    for (const QString& sql : triggersSql(c.kind()))
        c.execute(sql);
    c.execute(recountSql(c.kind()));
}

void DropStockMarkTriggers(Connection& c)
{
    for (const QString& sql : dropTriggersSql(c.kind()))
        c.execute(sql);
}

TextCondition StockMarkCondition(const Dialect& d, const QString& alias, const QString& param, const QString& dept,
                                 const QString& warehouse)
{
    // A separator inside a code could make the search text match across the border of two pairs.
    for (const QString* code : {&dept, &warehouse})
        if (code->contains(kPair) || code->contains(kWithin))
            return {};
    // For department 1 and warehouse 2 the text is RS 1 US 2 RS. The leading RS keeps it from
    // matching department 11, the closing one from matching warehouse 20. Without a warehouse it
    // ends at US and matches the department with whatever warehouse follows.
    QString needle = kPair + dept + kWithin;
    if (!warehouse.isEmpty())
        needle += warehouse + kPair;
    const QString column = alias.isEmpty() ? StockMarkColumn().sql(d) : alias + u'.' + StockMarkColumn().sql(d);
    // Both functions take the searched text first and answer a position from 1, or 0 when nothing
    // is found. A null mark gives null, which is not true, so medicines without stock drop out.
    const QString at = d.kind() == Kind::PostgreSQL ? QStringLiteral("strpos(") : QStringLiteral("instr(");
    return {at + column + QStringLiteral(", :") + param + QStringLiteral(") > 0"), param, needle};
}

}  // namespace db
