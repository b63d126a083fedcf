/*
 * Reads and writes the operators' print lists through RowSet and plain SQL, and turns a finished
 * list into printable copies. A list is loaded with OpenList, filled from one of the medicine or
 * stock queries, and written back by SaveList, which renumbers it first. The extract functions
 * build their SQL piece by piece, and bind a parameter under the same test that put its
 * placeholder in the text. Functions that take a RowSet work on its own connection.
 * GenerateBarcodes writes the medicine table and the list together, so it holds one transaction
 * around both.
 */
#include "docs/PrintLists.h"

#include "catalogue/Catalogue.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"
#include "lists/ListPaging.h"

#include <QHash>

namespace printlists {

namespace {

// Expects a query that has already been executed. Keys are upper-cased so that callers find a
// column whatever case the database reports it in; of two columns with one name, the later value
// stays.
QList<QVariantMap> rowsOf(db::Query& q)
{
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.columnCount(); ++i)
            row.insert(q.columnName(i).toUpper(), q.value(i));
        out << row;
    }
    return out;
}

// Each extract asks this twice, once to add the category condition and once to bind its value. The
// two answers have to agree, or a value would be bound that has no placeholder.
bool allCategories(const QString& category)
{
    return category.isEmpty() || category == QLatin1String("%");
}

}  // namespace

// The table name cannot be a bound value, so it is written into the SQL in the connection's
// dialect; the operator code is bound.
void OpenList(RowSet& rows, const db::Name& table, const QString& operatorCode)
{
    rows.Open(QStringLiteral("select * from ") + table.sql(rows.connection().dialect()) + QStringLiteral(" where ID = :id order by XH"),
              {{QStringLiteral("id"), operatorCode}}, table);
}

void SaveList(RowSet& rows, const QString& operatorCode)
{
    // Only cells that differ are set, so a row already in place is left alone. With XH 1, 2, 4
    // after a removal, the third row alone is changed, to 3. A new row's empty XH reads as 0,
    // which never equals r + 1, so it gets its number here.
    for (int r = 0; r < rows.count(); ++r) {
        if (rows.value(r, QStringLiteral("XH")).toInt() != r + 1)
            rows.setValue(r, QStringLiteral("XH"), r + 1);
        if (rows.value(r, QStringLiteral("ID")).toString() != operatorCode)
            rows.setValue(r, QStringLiteral("ID"), operatorCode);
    }
    rows.ApplyUpdates();
}

void DeleteAll(RowSet& rows, const db::Name& table, const QString& operatorCode)
{
    // The stored rows go through a set of their own, so that a failure leaves the shown list, with
    // its unsaved edits, as it was.
    RowSet stored(rows.connection());
    OpenList(stored, table, operatorCode);
    // Runs backwards because a removal shifts the rows behind it; counting up would skip every
    // second row.
    for (int r = stored.count() - 1; r >= 0; --r)
        stored.Remove(r);
    // Must come before the shown rows are touched: a throw here leaves the function while they are
    // still complete.
    stored.ApplyUpdates();
    for (int r = rows.count() - 1; r >= 0; --r)
        rows.Remove(r);
    // The stored rows are already gone, so the removals just made are settled here and not left as
    // pending changes for a later save to write again.
    rows.MergeChangeLog();
}

// A department row replaces all three prices together: a null price in it is returned as null and
// is not filled from the medicine's own.
Prices DepartmentPrices(db::Connection& c, const QString& department, const QString& medicine, const Prices& own)
{
    db::Query q(c, QStringLiteral("select PFJ, LSJ, HYJ from YP_PRICE where BMBM = :bm and YPBM = :yp"));
    q.bind(QStringLiteral("bm"), department).bind(QStringLiteral("yp"), medicine).exec();
    if (q.next())
        return {q.value(0), q.value(1), q.value(2)};
    return own;
}

double AvailableStock(db::Connection& c, const QString& department, const QString& medicine)
{
    return db::scalar(c, QStringLiteral("select sum(KYSL) from KC_KCDTB where BMBM = :bm and YPBM = :yp"),
                      {{QStringLiteral("bm"), department}, {QStringLiteral("yp"), medicine}})
        .toDouble();
}

namespace {

// The look-up of a typed or picked text, shared by the row's fill and the match list it offers.
QPair<QString, QList<QPair<QString, QVariant>>> medicineQuery(const db::Dialect& d, const QString& text, bool byCode)
{
    // Both forms of the condition use :t, so it is always bound; the wider search appends the
    // parameters its own condition needs.
    QList<QPair<QString, QVariant>> params{{QStringLiteral("t"), text}};
    QString where = QStringLiteral("BM = :t");
    if (!byCode) {
        const db::SearchCondition typed = db::CodeOrColumnsContain(d, db::Name("BM_YP"), {db::Name("TM"), db::Name("BM")}, QStringLiteral("t"),
                                                                   {db::Name("JP"), db::Name("PZWH")}, {}, QStringLiteral("jp"), text);
        where = typed.sql;
        params.append(typed.params);
    }
    return {QStringLiteral("select * from BM_YP where ") + where + QStringLiteral(" and QY_FLAG = 'T' order by LB, BM"), params};
}

}  // namespace

// Takes its SQL from the same builder as OpenMedicines, so the filled row and the offered match
// list cannot disagree on which medicines fit or in what order.
QList<QVariantMap> FindMedicines(db::Connection& c, const QString& text, bool byCode)
{
    const auto [sql, params] = medicineQuery(c.dialect(), text, byCode);
    db::Query q(c, sql);
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    return rowsOf(q);
}

void OpenMedicines(RowSet& rows, const QString& text, bool byCode)
{
    const auto [sql, params] = medicineQuery(rows.connection().dialect(), text, byCode);
    rows.Open(sql, params);
}

// Gives a shown row the same upper-case keys as the maps from FindMedicines, so code that fills a
// line can take either.
QVariantMap RowOf(const RowSet& rows, int row)
{
    QVariantMap out;
    for (const RowSet::Column& c : rows.columns())
        out.insert(c.name.toUpper(), rows.value(row, c.name));
    return out;
}

// Stock is summed per medicine before the join, so several stock rows give one label row. A
// medicine whose rows add up to 0 still comes, with SL 0, and FillPrintBuffer would make no copy
// of it. QY_FLAG is not tested here, unlike in TagStockRows.
QList<QVariantMap> LabelStockRows(db::Connection& c, const QString& department, const QString& category, bool limited)
{
    QString sql = QStringLiteral(
        "select Y.BM, Y.TM, Y.MC, Y.GG, Y.JXMC, Y.SCCJ, Y.JLDW, K.SL, Y.PFJ, Y.LSJ, Y.HYJ from BM_YP Y "
        "inner join (select YPBM, sum(KYSL) as SL from KC_KCDTB where BMBM = :bm group by YPBM) K on Y.BM = K.YPBM "
        "where Y.BM is not null");
    if (limited)
        sql += QStringLiteral(" and (Y.TM is null or Y.TM = '' or substr(Y.TM, 1, 2) = '20')");
    // The condition is built even when all categories are wanted, but then neither its text nor
    // its value is used.
    const db::TextCondition lb = db::MatchCodePrefix(c.dialect(), "Y.LB", QStringLiteral("lb"), category);
    if (!allCategories(category))
        sql += QStringLiteral(" and ") + lb.sql;
    sql += QStringLiteral(" order by Y.LB, Y.BM");
    db::Query q(c, sql);
    q.bind(QStringLiteral("bm"), department);
    if (!allCategories(category))
        q.bind(lb.param, lb.value);
    q.exec();
    return rowsOf(q);
}

QList<QVariantMap> TagStockRows(db::Connection& c, const QString& department, const QString& category, bool inStock)
{
    QString sql = QStringLiteral("select * from BM_YP where QY_FLAG = 'T'");
    const db::TextCondition lb = db::MatchCodePrefix(c.dialect(), "LB", QStringLiteral("lb"), category);
    if (!allCategories(category))
        sql += QStringLiteral(" and ") + lb.sql;
    // An exists test and not a join: a medicine with three stock rows in the department must still
    // give one tag.
    if (inStock)
        sql += QStringLiteral(" and exists (select 1 from KC_KCDTB where BMBM = :bm and KYSL > 0 and YPBM = BM_YP.BM)");
    sql += QStringLiteral(" order by LB, BM");
    db::Query q(c, sql);
    if (!allCategories(category))
        q.bind(lb.param, lb.value);
    if (inStock)
        q.bind(QStringLiteral("bm"), department);
    q.exec();
    return rowsOf(q);
}

// One map per ticked line, so a medicine entered on two lines comes twice, each with its own SL.
QList<QVariantMap> StockInLines(db::Connection& c, const QString& number)
{
    db::Query q(c, QStringLiteral("select Y.BM, Y.TM, Y.MC, Y.GG, Y.JXMC, Y.SCCJ, Y.JLDW, M.SL, Y.PFJ, Y.LSJ, Y.HYJ "
                                  "from RKD_MX M, BM_YP Y where M.YPBM = Y.BM and M.ID = :id and M.FLAG = 'T' order by M.XH"));
    q.bind(QStringLiteral("id"), number).exec();
    return rowsOf(q);
}

QString WriteBarcode(db::Connection& c, const QString& medicine, const QString& barcode)
{
    // The permitted width is the catalogue's KD for BM_YP.TM. A column the catalogue does not know
    // gives 0, which turns the length check off. With a width of 20, a 21-character code returns
    // the message and nothing is written.
    const CatalogueColumn* column = Catalogue::builtIn().column(QStringLiteral("BM_YP"), QStringLiteral("TM"));
    const int width = column ? column->KD : 0;
    if (width > 0 && barcode.size() > width)
        return QStringLiteral("药品条码[%1]超过%2个字符！").arg(barcode).arg(width);
    db::Transaction t(c);
    db::exec(c, QStringLiteral("update BM_YP set TM = :tm where BM = :bm"), {{QStringLiteral("tm"), barcode}, {QStringLiteral("bm"), medicine}});
    t.commit();
    return {};
}

QStringList GenerateBarcodes(RowSet& rows, const QString& operatorCode)
{
    db::Connection& c = rows.connection();
    QStringList refused;
    QHash<QString, QString> given;  // barcode → the medicine this run gave it
    // Opened before the first update and committed after SaveList, so the medicines' barcodes and
    // the list's rows are stored together or not at all. An exception on the way leaves before the
    // commit.
    db::Transaction t(c);
    // Going from the last row up while prepending the refusals leaves them in list order: rows 3
    // and 1 refused in that order are reported as 1, 3.
    for (int r = rows.count() - 1; r >= 0; --r) {
        const QString code = rows.value(r, QStringLiteral("YPBM")).toString();
        if (code.isEmpty())
            continue;
        const QString barcode = InStoreBarcode(code);
        // Two medicines with one barcode sell as each other at the till: such a code is not given.
        const bool taken =
            (given.contains(barcode) && given.value(barcode) != code) ||
            db::scalar(c, QStringLiteral("select count(*) from BM_YP where TM = :tm and BM <> :bm"),
                       {{QStringLiteral("tm"), barcode}, {QStringLiteral("bm"), code}})
                    .toInt() > 0 ||
            db::scalar(c, QStringLiteral("select count(*) from YP_YPDM where YPTM = :tm and YPBM <> :bm"),
                       {{QStringLiteral("tm"), barcode}, {QStringLiteral("bm"), code}})
                    .toInt() > 0;
        // A medicine on two rows is not refused for its own code, since each test looks for a
        // different medicine. If its code is refused, it is named once however many rows it has.
        if (taken) {
            const QString name = rows.value(r, QStringLiteral("YPMC")).toString();
            const QString named = (name.isEmpty() ? code : name) + u'[' + code + u']';
            if (!refused.contains(named))
                refused.prepend(named);
            continue;
        }
        given.insert(barcode, code);
        db::exec(c, QStringLiteral("update BM_YP set TM = :tm where BM = :bm"), {{QStringLiteral("tm"), barcode}, {QStringLiteral("bm"), code}});
        // The list's copy of the barcode has to follow the medicine's, and is set before SaveList
        // below writes the rows.
        if (rows.value(r, QStringLiteral("YPTM")).toString() != barcode)
            rows.setValue(r, QStringLiteral("YPTM"), barcode);
    }
    SaveList(rows, operatorCode);
    t.commit();
    return refused;
}

QString ExtraBarcodeMedicine(db::Connection& c, const QString& barcode)
{
    return db::scalar(c, QStringLiteral("select YPBM from YP_YPDM where YPTM = :tm"), {{QStringLiteral("tm"), barcode}}).toString();
}

QString ShelfPlace(db::Connection& c, const QString& department, const QString& medicine)
{
    // When the department has several places for the medicine, the first by CKBM is taken. A
    // missing row and an empty place both fall through to the medicine's own.
    const QString own = db::scalar(c, QStringLiteral("select HWBH from YP_HWBH where BMBM = :bm and YPBM = :yp order by CKBM"),
                                   {{QStringLiteral("bm"), department}, {QStringLiteral("yp"), medicine}})
                            .toString();
    if (!own.isEmpty())
        return own;
    return db::scalar(c, QStringLiteral("select HWBH from BM_YP where BM = :bm"), {{QStringLiteral("bm"), medicine}}).toString();
}

void FillPrintBuffer(const RowSet& list, RowSet& buffer)
{
    // Columns are copied only into a buffer that has none. The rows below are appended, so a
    // buffer that already holds rows keeps them.
    if (buffer.columns().isEmpty())
        for (const RowSet::Column& c : list.columns())
            buffer.AddColumn({c.name, c.LX, c.XSW, false, c.KD});
    for (int r = 0; r < list.count(); ++r) {
        const int copies = list.value(r, QStringLiteral("SL")).toInt();
        // SL 2, 0 and 1 on rows A, B and C give the buffer A, A, C.
        for (int n = 0; n < copies; ++n) {
            const int b = buffer.Append();
            for (const RowSet::Column& c : list.columns())
                buffer.setValue(b, c.name, list.value(r, c.name));
        }
    }
    buffer.MergeChangeLog();
}

}  // namespace printlists
