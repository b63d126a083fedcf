/*
 * Fills result tables with purchase, sales and reservation lines, or with goods borrowed and lent,
 * from approved documents. Both readers build their conditions through scopeOf and scopeCondition,
 * add them to a fixed SELECT and bind the approval mark as :sh. ReadRecords lets the database
 * order the rows and sums what landed in the table, whereas ReadLendingRecords gathers three reads
 * in memory, sorts them together and puts the totals in first. The field names in the column
 * lists, the statements and the totals have to agree, because values are stored and looked up by
 * name.
 */
#include "StockRecords.h"

#include "session/DMForm.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "report/LineSums.h"
#include "report/ReportScope.h"
#include "report/ResultTable.h"

#include <QVariantMap>
#include <algorithm>

namespace {

// The value that stands for no restriction, compared literally before a warehouse or order
// condition is added.
const QString kAll = QStringLiteral("%");
const QString kTotals = QStringLiteral("合  计");
// Bound to :sh in every statement here, so unapproved documents stay out.
const QString kApproved = QStringLiteral("T");

struct Field {
    const char* name;
    // An empty title keeps the column in the table but does not show it, as with SORT.
    const char16_t* title;
    const char* type;
    int decimals;
    int width;
};

// Turns the short literal lists into result columns, in the order given.
QList<ResultColumn> columnsOf(std::initializer_list<Field> fields)
{
    QList<ResultColumn> out;
    for (const Field& f : fields) {
        ResultColumn c;
        c.field = QLatin1String(f.name);
        c.title = QString::fromUtf16(f.title);
        c.type = QLatin1String(f.type);
        c.decimals = f.decimals;
        c.width = f.width;
        c.shown = !c.title.isEmpty();
        // Dates are shown by day; the rows come ordered by the full date-time.
        if (c.field == QLatin1String("RQ"))
            c.dateFormat = QStringLiteral("yyyy-MM-dd");
        out << c;
    }
    return out;
}

// The scope of one statement: period, department (prefix or the permitted ones), medicine and
// batch through ReportScope; the warehouse whenever one is given, also under "%".
SqlFilter scopeCondition(TFormDM& dm, const report::ReportScope& scope, const report::ScopeColumns& columns,
                         const db::Name& warehouseColumn, const QString& warehouse, const QString& prefix)
{
    // The scope is not given the warehouse, so the condition for it is added here, and only once.
    // An empty column name means the statement has no warehouse to test.
    SqlFilter f = scope.condition(dm, dm.MainConnection.dialect(), columns, prefix);
    if (!warehouseColumn.isEmpty() && warehouse != kAll) {
        // Named after the prefix like the scope's own parameters: prefix "rec" gives :rec_wh.
        const QString param = prefix + QStringLiteral("_wh");
        // The scope's condition may be empty, in which case a leading " and " would break the
        // statement.
        f.sql += (f.sql.isEmpty() ? QString() : QStringLiteral(" and ")) +
                 warehouseColumn.sql(dm.MainConnection.dialect()) + QStringLiteral(" = :") + param;
        f.params.append({param, warehouse});
    }
    return f;
}

// Sets no period and no warehouse: ReadRecords adds its dates afterwards, and the warehouse goes
// to scopeCondition separately.
report::ReportScope scopeOf(const QString& department, const QString& medicine, const QString& batch)
{
    report::ReportScope scope;
    scope.department = department;
    scope.departmentMatch = report::DepartmentMatch::Prefix;
    scope.medicine = medicine;
    scope.batch = batch;
    return scope;
}

// Every parameter named in the SQL must come either from the condition or from the extra list
// before exec. The rows are added to those the table already holds.
void runInto(TFormDM& dm, const QString& sql, const SqlFilter& condition,
             const QList<QPair<QString, QVariant>>& more, ResultTable& out)
{
    db::Query q(dm.MainConnection, sql);
    condition.bindTo(q);
    for (const auto& [name, value] : more)
        q.bind(name, value);
    q.exec();
    out.AppendRows(q);
}

}  // namespace

// The looks are built once and live until the program ends, so the returned reference may be kept.
// Reservation leaves the switch and is served by the last return, which also gives the function a
// result on every path.
const RecordLook& LookOf(RecordKind kind)
{
    static const RecordLook purchase{QStringLiteral("药品采购入库记录"), QStringLiteral("采购入库记录"),
                                     QStringLiteral("过滤[供货商]："), QStringLiteral("FormCX_RKJL")};
    static const RecordLook sales{QStringLiteral("药品销售出库记录"), QStringLiteral("销售出库记录"),
                                  QStringLiteral("过滤[客户]："), QStringLiteral("FormCX_XSJL")};
    static const RecordLook reservation{QStringLiteral("药品预订记录"), QStringLiteral("预订记录"),
                                        QStringLiteral("过滤[客户]："), QStringLiteral("FormCX_YDJL")};
    switch (kind) {
    case RecordKind::Purchase:
        return purchase;
    case RecordKind::Sales:
        return sales;
    case RecordKind::Reservation:
        break;
    }
    return reservation;
}

// The fields stand in the same order and under the same names as in the SELECT lists of
// ReadRecords; a column added here needs its counterpart there.
QList<ResultColumn> RecordColumns(RecordKind kind)
{
    if (kind == RecordKind::Reservation)
        return columnsOf({{"RQ", u"单据日期", "varchar", -1, 90},
                          {"ID", u"订单号码", "varchar", -1, 120},
                          {"BMMC", u"部门", "varchar", -1, 100},
                          {"DWMC", u"客户", "varchar", -1, 150},
                          {"SL", u"预订数量", "numeric", 2, 80},
                          {"YFSL", u"已发货数量", "numeric", 2, 80},
                          {"WFSL", u"未发货数量", "numeric", 2, 80},
                          {"JBRMC", u"经办人", "varchar", -1, 70},
                          {"BZ", u"备注", "varchar", -1, 200}});
    // Purchases and sales share one layout and differ only in what the partner column is called.
    const char16_t* partner = kind == RecordKind::Purchase ? u"供货商" : u"客户";
    return columnsOf({{"RQ", u"单据日期", "varchar", -1, 90},
                      {"ID", u"单据号码", "varchar", -1, 120},
                      {"BMMC", u"部门", "varchar", -1, 100},
                      {"DWMC", partner, "varchar", -1, 150},
                      {"SL", u"数量", "numeric", 2, 70},
                      {"DJ", u"单价", "numeric", 3, 70},
                      {"JE", u"金额", "numeric", 2, 80},
                      {"SE", u"税额", "numeric", 2, 70},
                      {"HJ", u"价税合计", "numeric", 2, 80},
                      {"JBRMC", u"经办人", "varchar", -1, 70},
                      {"BZ", u"备注", "varchar", -1, 200}});
}

// Reads one kind of record into the table, then adds a totals row over the rows just read. With no
// matching line the totals row is still added, holding zeros.
void ReadRecords(TFormDM& dm, ResultTable& out, RecordKind kind, const RecordRequest& request)
{
    const bool reservation = kind == RecordKind::Reservation;
    // For reservations the batch field of the request carries an order number, so the scope gets
    // "%" and the number is tested against Z.ID below.
    report::ReportScope scope = scopeOf(request.department, request.medicine, reservation ? kAll : request.batch);
    scope.from = request.from;
    scope.to = request.to;
    report::ScopeColumns columns;
    columns.date = db::Name("Z.RQ");
    columns.department = db::Name("Z.BMBM");
    columns.medicine = db::Name("M.YPBM");

    QString sql;
    QList<QPair<QString, QVariant>> more{{QStringLiteral("sh"), kApproved}};
    QStringList sums;
    if (reservation) {
        // Only lines with a quantity still to deliver are listed, so an order delivered in full
        // drops out.
        sql = QStringLiteral("SELECT Z.RQ, Z.ID, Z.BMMC, Z.DWMC, M.SL, M.YFSL, M.WFSL, Z.JBRMC, Z.BZ "
                             "FROM XDD_MX M JOIN XDD_ZB Z ON Z.ID = M.ID WHERE Z.SH = :sh AND M.WFSL > :open");
        more.append({QStringLiteral("open"), 0});
        if (request.batch != kAll) {
            sql += QStringLiteral(" AND Z.ID = :order");
            more.append({QStringLiteral("order"), request.batch});
        }
        // Of the three quantities of a reservation only the undelivered one is totalled.
        sums = {QStringLiteral("WFSL")};
    } else {
        columns.batch = db::Name("M.SCPH");
        sql = kind == RecordKind::Purchase
                  ? QStringLiteral("SELECT Z.RQ, Z.ID, Z.BMMC, Z.DWMC, M.SL, M.DJ, M.JE, M.SE, M.HJ, Z.JBRMC, Z.BZ "
                                   "FROM RKD_MX M JOIN RKD_ZB Z ON Z.ID = M.ID WHERE Z.SH = :sh")
                  : QStringLiteral("SELECT Z.RQ, Z.ID, Z.BMMC, Z.DWMC, M.SL, M.DJ, M.JE, M.SE, M.HJ, Z.JBRMC, Z.BZ "
                                   "FROM XSD_MX M JOIN XSD_ZB Z ON Z.ID = M.ID WHERE Z.SH = :sh");
        // The unit price DJ is left out, as a sum of prices has no meaning.
        sums = {QStringLiteral("SL"), QStringLiteral("JE"), QStringLiteral("SE"), QStringLiteral("HJ")};
    }
    // Reservations pass an empty name, so a warehouse in the request has no effect on them.
    const SqlFilter condition = scopeCondition(dm, scope, columns, reservation ? db::Name() : db::Name("M.CKBM"),
                                               request.warehouse, QStringLiteral("rec"));
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND ") + condition.sql;
    // Reservations run from the oldest, purchases and sales from the newest; NB keeps the lines of
    // one document in order.
    sql += reservation ? QStringLiteral(" ORDER BY Z.RQ, Z.ID, M.NB") : QStringLiteral(" ORDER BY Z.RQ DESC, Z.ID DESC, M.NB");
    // The table may already hold rows; the totals start from here and leave those out.
    const int first = out.count();
    runInto(dm, sql, condition, more, out);

    QVariantMap totals{{QStringLiteral("ID"), kTotals}};
    for (const QString& field : sums) {
        double sum = 0;
        for (int r = first; r < out.count(); ++r)
            sum += out.value(r, field).toDouble();
        // Rounded once after adding, which removes the noise of summing doubles.
        totals.insert(field, RoundShown(sum, 2));
    }
    out.AppendTotalsRow(totals);
}

// Narrows the rows to partners matching the text without reading again; an empty text brings all
// rows back.
void FilterByPartner(ResultTable& table, const QString& text)
{
    if (text.isEmpty()) {
        table.rows().ClearFilter();
        return;
    }
    // The text is captured by value because the filter outlives this call.
    table.rows().SetFilter([text](const RowSet& rows, int row) {
        const QVariant partner = rows.value(row, QStringLiteral("DWMC"));
        // A row without a partner is dropped as long as a filter text is set.
        return !partner.isNull() && db::TextMatches(partner.toString(), text);
    }, false);  // the table's rows are all appended ones: they must be filtered too
}

// Puts the chosen names behind the caption as bracketed parts, such as "[部门:A][仓库:B][品名:C][批号:D]";
// the warehouse part is left out when withWarehouse is false.
QString RecordsCaption(const QString& caption, const QString& deptName, const QString& warehouseName,
                       const QString& medicineName, const QString& batch, bool withWarehouse)
{
    return caption + QStringLiteral("[部门:") + deptName + u']' +
           (withWarehouse ? QStringLiteral("[仓库:") + warehouseName + u']' : QString()) + QStringLiteral("[品名:") +
           medicineName + QStringLiteral("][批号:") + batch + u']';
}

// The session's date goes first; the machine's clock is used only when the session has no valid
// one.
QDate RecordsDay(const TFormDM& dm)
{
    return dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
}

TablePrintOptions RecordsPrintOptions(const QString& title, const QDate& day)
{
    TablePrintOptions options;
    options.Title = title;
    options.FooterText = QStringLiteral("制表日期：") + day.toString(QStringLiteral("yyyy-MM-dd"));
    options.PaperSize = 9;
    options.Orientation = 0;
    options.TitleAlign = 0;
    options.HeaderAlign = 0;
    return options;
}

// ---- borrowed and lent

QString LendingCaption(LendingKind kind)
{
    return kind == LendingKind::BorrowedIn ? QStringLiteral("药品借入记录") : QStringLiteral("药品借出记录");
}

namespace {

// The quantity columns of each side: moved, returned, outstanding.
struct LendingFields {
    // These names serve as keys of the row values, so they must equal the field names in
    // LendingColumns.
    QString moved, returned, outstanding;
};
LendingFields fieldsOf(LendingKind kind)
{
    if (kind == LendingKind::BorrowedIn)
        return {QStringLiteral("JRSL"), QStringLiteral("GHSL"), QStringLiteral("WHSL")};
    return {QStringLiteral("JCSL"), QStringLiteral("SHSL"), QStringLiteral("WSSL")};
}

}  // namespace

// The columns around the three quantities are the same for both sides. SORT holds 0 for opening
// stock, 1 for the movement and 2 for its return.
QList<ResultColumn> LendingColumns(LendingKind kind)
{
    QList<ResultColumn> out = columnsOf({{"SORT", u"", "int", -1, 0},
                                         {"RQ", u"单据日期", "varchar", -1, 90},
                                         {"LX", u"单据类型", "varchar", -1, 90},
                                         {"ID", u"单据编号", "varchar", -1, 120},
                                         {"DWMC", u"往来单位", "varchar", -1, 150}});
    if (kind == LendingKind::BorrowedIn)
        out += columnsOf({{"JRSL", u"借入数量", "numeric", -1, 75},
                          {"GHSL", u"归还数量", "numeric", -1, 75},
                          {"WHSL", u"尚未归还", "numeric", -1, 75}});
    else
        out += columnsOf({{"JCSL", u"借出数量", "numeric", -1, 75},
                          {"SHSL", u"收回数量", "numeric", -1, 75},
                          {"WSSL", u"尚未收回", "numeric", -1, 75}});
    out += columnsOf({{"BMMC", u"部门", "varchar", -1, 75},
                      {"JBRMC", u"经办人", "varchar", -1, 70},
                      {"BZ", u"备注", "varchar", -1, 200}});
    return out;
}

// Lists the opening quantities, the movements and their returns of one side, with the totals ahead
// of them. Neither a period nor a date column is given to the scope, so the outstanding figure is
// not confined to a span of days.
void ReadLendingRecords(TFormDM& dm, ResultTable& out, LendingKind kind, const QString& department,
                        const QString& warehouse, const QString& medicine, const QString& batch)
{
    const LendingFields fields = fieldsOf(kind);
    const report::ReportScope scope = scopeOf(department, medicine, batch);
    report::ScopeColumns columns;
    columns.department = db::Name("Z.BMBM");
    columns.medicine = db::Name("M.YPBM");
    columns.batch = db::Name("M.SCPH");

    // The rows of the three reads, ordered together before they go into the table.
    struct Row {
        // Year, month and day as ISO text, so comparing the strings compares the dates.
        QString day;
        int sort;
        QString id;
        QVariantMap values;
    };
    QList<Row> rows;
    // Runs one statement and adds its lines to rows, putting the quantity, selected as SL in each,
    // under the target field. An empty movement marks the opening stock read.
    const auto read = [&](const QString& sql, const db::Name& warehouseColumn, const QString& movement, int sort,
                          const QString& type, const QString& target) {
        const SqlFilter condition =
            scopeCondition(dm, scope, columns, warehouseColumn, warehouse, QStringLiteral("s%1").arg(sort));
        QString text = sql;
        if (!condition.isEmpty())
            text += QStringLiteral(" AND ") + condition.sql;
        text += QStringLiteral(" ORDER BY Z.RQ, Z.ID, M.NB");
        db::Query q(dm.MainConnection, text);
        condition.bindTo(q);
        q.bind(QStringLiteral("sh"), kApproved);
        // The opening statement has no :lx parameter, so it is bound only for the other two.
        if (!movement.isEmpty())
            q.bind(QStringLiteral("lx"), movement);
        q.exec();
        while (q.next()) {
            Row row;
            const QVariant rq = q.value(QStringLiteral("RQ"));
            // The time of day is dropped for sorting, while RQ keeps the full value.
            row.day = db::toDateTime(rq).date().toString(Qt::ISODate);
            row.sort = sort;
            row.id = q.value(QStringLiteral("ID")).toString();
            row.values = {{QStringLiteral("SORT"), sort},
                          {QStringLiteral("RQ"), rq},
                          {QStringLiteral("LX"), type},
                          {QStringLiteral("ID"), row.id},
                          {target, q.value(QStringLiteral("SL")).toDouble()},
                          {QStringLiteral("BMMC"), q.value(QStringLiteral("BMMC"))},
                          {QStringLiteral("BZ"), q.value(QStringLiteral("BZ"))}};
            // The opening statement selects neither partner nor handler, so these keys are missing
            // from its rows.
            if (!movement.isEmpty()) {
                row.values.insert(QStringLiteral("DWMC"), q.value(QStringLiteral("DWMC")));
                row.values.insert(QStringLiteral("JBRMC"), q.value(QStringLiteral("JBRMC")));
            }
            rows << row;
        }
    };

    // The opening lines carry both quantities in separate columns; the one for the asked side is
    // chosen here and renamed SL, so that read can treat all statements alike.
    const QString opening = QStringLiteral("SELECT Z.ID, Z.RQ, Z.BMMC, M.%1 AS SL, Z.BZ FROM QCKCD_MX M "
                                           "JOIN QCKCD_ZB Z ON Z.ID = M.ID WHERE Z.SH = :sh")
                                .arg(kind == LendingKind::BorrowedIn ? QStringLiteral("JRSL") : QStringLiteral("JCSL"));
    // The borrowing members of the line reports' families: the movement (LX "0") and its return.
    const auto member = [](const QString& kind) {
        const report::DocumentFamily& f = report::FamilyOf(kind);
        return std::pair{QStringLiteral("SELECT Z.ID, Z.RQ, Z.DWMC, M.SL, Z.BMMC, Z.JBRMC, Z.BZ FROM %1 M "
                                        "JOIN %2 Z ON Z.ID = M.ID WHERE Z.SH = :sh AND Z.LX = :lx")
                             .arg(f.lines, f.header),
                         f.lx};
    };
    const QString inboundName = QStringLiteral("其它入库单"), outboundName = QStringLiteral("其它出库单");
    const bool borrowed = kind == LendingKind::BorrowedIn;
    // Opening stock names the warehouse on its lines, the other two documents on their header.
    read(opening, db::Name("M.CKBM"), QString(), 0, QStringLiteral("期初库存单"), fields.moved);
    // Goods borrowed come in and go back out; goods lent go out and come back in.
    const auto [movedSql, movedLx] = member(borrowed ? QStringLiteral("ORD0") : QStringLiteral("OCD0"));
    // The return sits in the opposite family, so the codes cross over: ORD0 is answered by OCD1,
    // and OCD0 by ORD1.
    const auto [returnSql, returnLx] = member(borrowed ? QStringLiteral("OCD1") : QStringLiteral("ORD1"));
    read(movedSql, db::Name("Z.CKBM"), movedLx, 1, borrowed ? inboundName : outboundName, fields.moved);
    read(returnSql, db::Name("Z.CKBM"), returnLx, 2, borrowed ? outboundName : inboundName, fields.returned);

    // A row holds either a moved or a returned quantity; the missing key reads as 0 and adds
    // nothing.
    double moved = 0, returned = 0;
    for (const Row& r : rows) {
        moved += r.values.value(fields.moved).toDouble();
        returned += r.values.value(fields.returned).toDouble();
    }
    // Within a day the opening comes first, then movements, then returns, whatever their time. The
    // sort must be stable: lines of one document compare equal and keep the NB order they were
    // read in.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.sort != b.sort)
            return a.sort < b.sort;
        return a.id < b.id;
    });
    // Undated, so ahead of every dated row.
    moved = RoundShown(moved, 4);
    returned = RoundShown(returned, 4);
    // The outstanding quantity appears in this row alone. The difference is rounded again because
    // subtracting can bring noise back: 0.3 - 0.1 gives 0.19999999999999998. Borrowed 15 and
    // returned 4 leave 11.
    out.AppendTotalsRow({{QStringLiteral("LX"), kTotals},
                         {fields.moved, moved},
                         {fields.returned, returned},
                         {fields.outstanding, RoundShown(moved - returned, 4)}});
    for (const Row& r : rows)
        out.AppendRow(r.values);
}
