/*
 * Reports money received and paid by reading the same pair of tables, header _ZB and settlement
 * _JS, for twelve kinds of document. Each kind is queried separately with one shared condition,
 * and the results are merged in memory. The two summaries go through readGroups, which makes one
 * row per key with a column per kind, while the analysis lists single documents in time order.
 * Sums stay whole cents until they are put into a cell. If a query fails, the rows gathered so far
 * are still delivered, without a totals row, and the error goes on to the caller.
 */
#include "ReceiptsPayments.h"

#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

namespace settlement {

namespace {

// Size of the per-kind arrays, which are indexed by position in MoneyMovementKinds(). A kind added
// there needs this raised as well, or the indexing runs past the end.
constexpr int kKinds = 12;
const QString kSummaryTotal = QStringLiteral("合  计");
const QString kAnalysisTotal = QStringLiteral("合 计");

// The settlement lines' amount summed in whole cents, line by line, so that the sum is exact and
// the same on both kinds.
const QString kCents = QStringLiteral("SUM(ROUND(J.JSJE*100))");

// Takes the cents as units of the amount scale, so that scale and the factor 100 in kCents have to
// agree: 1300 becomes 13.00.
double fromCents(qint64 cents) { return FixedSum(kAmountScale).addUnits(cents).value(); }

// Zero becomes an empty cell, so that a wide table shows figures only where money moved.
QVariant moneyCell(qint64 cents) { return cents == 0 ? QVariant() : QVariant(fromCents(cents)); }

// Does not trim, so keys that differ only in blanks stay separate rows.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Gives names such as SK_XSD or FK_RKD. The column lists and the rows both take their field names
// from here, which keeps them matched.
QString moneyField(const MoneyMovementKind& k) { return (k.receipt ? QStringLiteral("SK_") : QStringLiteral("FK_")) + k.code; }

// The period, the department and the filters, every value bound, after "Z.ID=J.ID and Z.SH='T'".
SqlFilter movementCondition(TFormDM& dm, const db::Dialect& d, const report::ReportScope& scope,
                            const MovementFilters& filters)
{
    report::ScopeColumns columns;
    columns.date = db::Name("Z.RQ");
    columns.department = db::Name("Z.BMBM");
    SqlFilter out = scope.condition(dm, d, columns, QStringLiteral("js"));
    QStringList parts{QStringLiteral("Z.ID=J.ID and Z.SH=:js_approved")};
    // Put in front because its condition also comes first in the text.
    out.params.prepend({QStringLiteral("js_approved"), QStringLiteral("T")});
    if (!out.sql.isEmpty())
        parts << out.sql;
    // An empty filter sets no restriction. Only the column and parameter names, which are literals
    // of this method, go into the SQL text; the value is bound.
    const auto add = [&](const QString& value, const char* column, const char* param) {
        if (value.isEmpty())
            return;
        parts << QStringLiteral("%1=:%2").arg(QLatin1String(column), QLatin1String(param));
        out.params.append({QLatin1String(param), value});
    };
    // This filter acts on the settlement line and the others on the document header. A document
    // settled with 300 by one method and 200 by another therefore counts with only 300 when the
    // first is chosen.
    add(filters.method, "J.BM", "js_method");
    add(filters.handler, "Z.JBRBM", "js_handler");
    add(filters.maker, "Z.ZDR", "js_maker");
    add(filters.approver, "Z.SHR", "js_approver");
    out.sql = parts.join(QStringLiteral(" and "));
    return out;
}

// The key and name expressions a summary groups by.
QPair<QString, QString> groupExpressions(const QString& mode, const db::Dialect& d)
{
    // The names compared here have to stay the same as those in SummaryModes. Both expressions go
    // into the select list and the group by, so they must be valid in either place.
    if (mode == QStringLiteral("部门"))
        return {QStringLiteral("Z.BMBM"), QStringLiteral("Z.BMMC")};
    if (mode == QStringLiteral("日期")) {
        const QString day = d.dateText(QStringLiteral("Z.RQ"));
        return {day, day};
    }
    if (mode == QStringLiteral("年月")) {
        // The first seven characters are year and month, which relies on the date text having the
        // form yyyy-MM-dd.
        const QString month = QStringLiteral("substr(%1,1,7)").arg(d.dateText(QStringLiteral("Z.RQ")));
        return {month, month};
    }
    if (mode == QStringLiteral("经办人"))
        return {QStringLiteral("Z.JBRBM"), QStringLiteral("Z.JBRMC")};
    if (mode == QStringLiteral("制单人"))
        return {QStringLiteral("Z.ZDR"), QStringLiteral("Z.ZDR")};
    if (mode == QStringLiteral("审核人"))
        return {QStringLiteral("Z.SHR"), QStringLiteral("Z.SHR")};
    // An unknown grouping ends here, before any query has run or any row has been added.
    throw std::invalid_argument("no such grouping: " + mode.toStdString());
}

struct Group {
    QString key, name;
    // Starts at zero, so a kind without movements for this key needs no special case.
    std::array<qint64, kKinds> cents{};
};

// The twelve grouped queries merged by key. A key met with two names keeps the first, and its
// sums add up (the key alone is the row).
void readGroups(TFormDM& dm, ResultTable& out, const QString& key, const QString& name,
                const report::ReportScope& scope, const MovementFilters& filters)
{
    db::Connection& c = dm.MainConnection;
    // Built once and used for all the kinds, so it may name only columns that each kind's tables
    // have under the aliases Z and J.
    const SqlFilter where = movementCondition(dm, c.dialect(), scope, filters);
    std::map<QByteArray, Group> groups;  // byte order of the key
    const QList<MoneyMovementKind>& kinds = MoneyMovementKinds();
    // Called from two places: after a complete read, and from the catch block with what has been
    // read so far.
    const auto appendGroups = [&] {
        for (const auto& [bytes, g] : groups) {
            QVariantMap row{{QStringLiteral("BM"), g.key}, {QStringLiteral("MC"), g.name}};
            qint64 in = 0, outgoing = 0;
            for (int i = 0; i < kinds.size(); ++i) {
                const qint64 v = g.cents[size_t(i)];
                (kinds[i].receipt ? in : outgoing) += v;
                row.insert(moneyField(kinds[i]), moneyCell(v));
            }
            row.insert(QStringLiteral("SK_HJ"), moneyCell(in));
            row.insert(QStringLiteral("FK_HJ"), moneyCell(outgoing));
            // Receipts less payments: 800 in and 300 out give 500, and equal sums leave the cell
            // empty.
            row.insert(QStringLiteral("SFKJE"), moneyCell(in - outgoing));
            out.AppendRow(row);
        }
    };
    try {
        for (int i = 0; i < kinds.size(); ++i) {
            const MoneyMovementKind& k = kinds[i];
            // The cast to an integer type lets the cents be read without going through a double.
            // All five texts are put in by a single arg call, so a percent sign inside one of them
            // is not taken for a placeholder.
            const QString sql = QStringLiteral("select %1 as GK, %2 as GN, CAST(COALESCE(%3,0) AS bigint) as C from %4_ZB Z, "
                                               "%4_JS J where %5 group by %1, %2")
                                    .arg(key, name, kCents, k.code, where.sql);
            db::Query q(c, sql);
            where.bindTo(q);
            q.exec();
            while (q.next()) {
                const QString gk = text(q.value(0));
                // Creates the group when the key is new, so a key that occurs in only one kind
                // still gets its row.
                Group& g = groups[gk.toUtf8()];
                if (g.key.isNull()) {
                    g.key = gk;
                    g.name = text(q.value(1));
                }
                // Adds and does not assign, because the query also groups by name. One key with
                // 500 under its former name and 300 under the present one comes back as two rows
                // and makes 800.
                g.cents[size_t(i)] += q.value(2).toLongLong();
            }
        }
    } catch (...) {
        // The kinds read so far stay, without totals: the user sees how far it got.
        appendGroups();
        throw;
    }
    appendGroups();
    // The totals are added up from the same groups as the rows, not queried again, so they agree
    // with the rows even if documents change meanwhile.
    std::array<qint64, kKinds> totals{};
    qint64 totalIn = 0, totalOut = 0;
    for (const auto& [bytes, g] : groups)
        for (int i = 0; i < kinds.size(); ++i) {
            const qint64 v = g.cents[size_t(i)];
            (kinds[i].receipt ? totalIn : totalOut) += v;
            totals[size_t(i)] += v;
        }
    // Has no BM value, as the row belongs to no key.
    QVariantMap total{{QStringLiteral("MC"), kSummaryTotal}};
    for (int i = 0; i < kinds.size(); ++i)
        total.insert(moneyField(kinds[i]), moneyCell(totals[size_t(i)]));
    total.insert(QStringLiteral("SK_HJ"), moneyCell(totalIn));
    total.insert(QStringLiteral("FK_HJ"), moneyCell(totalOut));
    total.insert(QStringLiteral("SFKJE"), moneyCell(totalIn - totalOut));
    out.AppendTotalsRow(total);
}

// Takes the width before the decimals, the reverse of MakeResultColumn, so that the decimals can
// be left out.
ResultColumn column(const QString& field, const QString& type, const QString& title, int width, int decimals = -1)
{
    return MakeResultColumn(field, type, title, decimals, width);
}

QList<ResultColumn> moneyColumns()
{
    // Receipts come first and then payments, each family followed by its sum, and the balance
    // stands last. Within a family the columns follow the order of MoneyMovementKinds().
    QList<ResultColumn> out;
    const auto family = [&](bool receipt) {
        const QString top = receipt ? QStringLiteral("收款|") : QStringLiteral("付款|");
        for (const MoneyMovementKind& k : MoneyMovementKinds())
            if (k.receipt == receipt)
                out << column(moneyField(k), QStringLiteral("numeric"), top + k.name, k.code == QLatin1String("FSD") ? 120 : 90);
        out << column(receipt ? QStringLiteral("SK_HJ") : QStringLiteral("FK_HJ"), QStringLiteral("numeric"),
                      top + QStringLiteral("合计"), 90);
    };
    family(true);
    family(false);
    out << column(QStringLiteral("SFKJE"), QStringLiteral("numeric"), QStringLiteral("余额"), 90);
    return out;
}

QDateTime dateTimeOf(const QVariant& v)
{
    // The value may arrive as date and time, as a date alone or as text. A date alone is set to
    // midnight, and text that cannot be parsed gives an invalid QDateTime, not an error.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return DateTimeUtils::ParseDateTimeText(v.toString()).value_or(QDateTime());
}

}  // namespace

const QList<MoneyMovementKind>& MoneyMovementKinds()
{
    // The position in this list is the index into Group::cents and sets the order of the columns.
    // The number after the name is a separate matter: it only ranks documents of the same time in
    // the analysis. The code becomes part of the table names.
    static const QList<MoneyMovementKind> kinds{
        {QStringLiteral("XDD"), QStringLiteral("销售订货单"), 0, true, true, false},
        {QStringLiteral("XSD"), QStringLiteral("销售出库单"), 1, true, true, true},
        {QStringLiteral("THD"), QStringLiteral("采购退货单"), 2, true, true, false},
        {QStringLiteral("SKD"), QStringLiteral("收款单"), 3, true, true, false},
        {QStringLiteral("SRD"), QStringLiteral("收入单"), 4, true, true, false},
        {QStringLiteral("CZD"), QStringLiteral("充值单"), 5, true, true, false},
        // The purchase order shares the sales return's sort key: on one date they go by number.
        {QStringLiteral("DHD"), QStringLiteral("采购订货单"), 7, false, true, false},
        {QStringLiteral("RKD"), QStringLiteral("采购入库单"), 6, false, true, false},
        {QStringLiteral("XTD"), QStringLiteral("销售退货单"), 7, false, true, true},
        {QStringLiteral("FKD"), QStringLiteral("付款单"), 8, false, true, false},
        {QStringLiteral("ZCD"), QStringLiteral("支出单"), 9, false, true, false},
        {QStringLiteral("FSD"), QStringLiteral("待摊费用发生单"), 10, false, false, false},
    };
    return kinds;
}

const QStringList& MoneyMovementKindChoices()
{
    // Apart from the first entry, which stands for all kinds, each text has to equal a name in
    // MoneyMovementKinds(), because ReadMovementAnalysis compares them directly.
    static const QStringList choices{QStringLiteral("全部"),   QStringLiteral("采购订货单"), QStringLiteral("采购入库单"),
                                     QStringLiteral("采购退货单"), QStringLiteral("销售订货单"), QStringLiteral("销售出库单"),
                                     QStringLiteral("销售退货单"), QStringLiteral("充值单"),   QStringLiteral("收款单"),
                                     QStringLiteral("付款单"),   QStringLiteral("收入单"),   QStringLiteral("支出单"),
                                     QStringLiteral("待摊费用发生单")};
    return choices;
}

const QStringList& SummaryModes()
{
    // Each text serves as the choice, as the key for groupExpressions and as the heading of the
    // name column.
    static const QStringList modes{QStringLiteral("部门"),   QStringLiteral("日期"),   QStringLiteral("年月"),
                                   QStringLiteral("经办人"), QStringLiteral("制单人"), QStringLiteral("审核人")};
    return modes;
}

QList<ResultColumn> SummaryColumns(const QString& mode)
{
    ResultColumn key = column(QStringLiteral("BM"), QStringLiteral("varchar"), QString(), 80);
    // The key stays in the rows but is hidden; for groupings such as the day it would only repeat
    // the name.
    key.shown = false;
    return QList<ResultColumn>{key, column(QStringLiteral("MC"), QStringLiteral("varchar"), mode, 120)} + moneyColumns();
}

QList<ResultColumn> MethodColumns()
{
    return QList<ResultColumn>{column(QStringLiteral("BM"), QStringLiteral("varchar"), QStringLiteral("结算方式|编码"), 60),
                               column(QStringLiteral("MC"), QStringLiteral("varchar"), QStringLiteral("结算方式|名称"), 100)} +
           moneyColumns();
}

QList<ResultColumn> AnalysisColumns()
{
    ResultColumn sort = column(QStringLiteral("SORT"), QStringLiteral("int"), QString(), 40);
    // Carried along for the order among documents of the same time, and of no use to the reader.
    sort.shown = false;
    // The day alone on screen; the value keeps its time for the order.
    ResultColumn rq = column(QStringLiteral("RQ"), QStringLiteral("datetime"), QStringLiteral("单据日期"), 90);
    rq.displayFormat = QStringLiteral("yyyy-MM-dd");
    return {sort,
            rq,
            column(QStringLiteral("LX"), QStringLiteral("varchar"), QStringLiteral("单据类型"), 110),
            column(QStringLiteral("ID"), QStringLiteral("varchar"), QStringLiteral("单据编号"), 130),
            column(QStringLiteral("ZY"), QStringLiteral("varchar"), QStringLiteral("摘要"), 130),
            column(QStringLiteral("ZJ"), QStringLiteral("numeric"), QStringLiteral("金额|增加"), 90),
            column(QStringLiteral("JS"), QStringLiteral("numeric"), QStringLiteral("金额|减少"), 90),
            column(QStringLiteral("DWMC"), QStringLiteral("varchar"), QStringLiteral("往来单位"), 200),
            column(QStringLiteral("JBRMC"), QStringLiteral("varchar"), QStringLiteral("经办人"), 80),
            column(QStringLiteral("BZ"), QStringLiteral("varchar"), QStringLiteral("备注"), 300)};
}

void ReadMovementSummary(TFormDM& dm, ResultTable& out, const QString& mode, const report::ReportScope& scope)
{
    const auto [key, name] = groupExpressions(mode, dm.MainConnection.dialect());
    // The empty braces mean no filters, so only the scope and the approval limit the documents.
    readGroups(dm, out, key, name, scope, {});
}

void ReadMovementsByMethod(TFormDM& dm, ResultTable& out, const report::ReportScope& scope,
                           const MovementFilters& filters)
{
    // Groups by columns of the settlement line, so a document settled by two methods adds to two
    // rows.
    readGroups(dm, out, QStringLiteral("J.BM"), QStringLiteral("J.MC"), scope, filters);
}

void ReadMovementAnalysis(TFormDM& dm, ResultTable& out, const report::ReportScope& scope, const QString& kind,
                          const MovementFilters& filters, const QDate& today)
{
    db::Connection& c = dm.MainConnection;
    const SqlFilter where = movementCondition(dm, c.dialect(), scope, filters);
    // Holds the three sort keys beside the finished row, so sorting need not unpack variants. The
    // number is kept as UTF-8 bytes and is therefore ordered by byte, independent of the locale.
    struct Document {
        QDateTime rq;
        int sort;
        QByteArray id;
        QVariantMap values;
    };
    std::vector<Document> documents;
    qint64 in = 0, outgoing = 0;
    const auto appendDocuments = [&] {
        // The documents arrive kind by kind and have to be brought into one sequence: by time,
        // then by the kind's sort number, then by document number.
        std::stable_sort(documents.begin(), documents.end(), [](const Document& a, const Document& b) {
            if (a.rq != b.rq)
                return a.rq < b.rq;
            if (a.sort != b.sort)
                return a.sort < b.sort;
            return a.id < b.id;
        });
        for (const Document& d : documents)
            out.AppendRow(d.values);
    };
    try {
        for (const MoneyMovementKind& k : MoneyMovementKinds()) {
            // A name that matches no kind runs no query and leaves just a totals row with empty
            // amounts.
            if (kind != QStringLiteral("全部") && kind != k.name)
                continue;
            // A kind without a partner is not asked for DWMC. The same list serves as the group
            // by, so a column added here is grouped as well.
            const QString columns = k.partner ? QStringLiteral("Z.RQ,Z.ID,Z.ZY,Z.BZ,Z.JBRMC,Z.DWMC")
                                              : QStringLiteral("Z.RQ,Z.ID,Z.ZY,Z.BZ,Z.JBRMC");
            // Grouping by the header's columns joins the settlement lines of a document: 300 and
            // 200 by two methods make one row of 500. A document whose lines cancel out to zero is
            // left out.
            const QString sql = QStringLiteral("select %1, CAST(%2 AS bigint) as C from %3_ZB Z, %3_JS J where %4 "
                                               "group by %1 having %2<>0")
                                    .arg(columns, kCents, k.code, where.sql);
            db::Query q(c, sql);
            where.bindTo(q);
            q.exec();
            while (q.next()) {
                QDateTime rq = dateTimeOf(q.value(QStringLiteral("RQ")));
                // Dropping the time moves these documents to the start of their day: one made at
                // 15:30 is listed before another kind's document of 09:00.
                if (k.dateOnly && rq.isValid())
                    rq = QDateTime(rq.date(), QTime(0, 0));
                const qint64 cents = q.value(QStringLiteral("C")).toLongLong();
                (k.receipt ? in : outgoing) += cents;
                const QString id = text(q.value(QStringLiteral("ID")));
                Document d{rq, k.sort, id.toUtf8(), {}};
                // Only one of ZJ and JS is filled, depending on the direction; the other stays
                // absent and not zero.
                d.values = {{QStringLiteral("SORT"), k.sort},
                            {QStringLiteral("RQ"), rq},
                            {QStringLiteral("LX"), k.name},
                            {QStringLiteral("ID"), id},
                            {QStringLiteral("ZY"), text(q.value(QStringLiteral("ZY")))},
                            {QStringLiteral("BZ"), text(q.value(QStringLiteral("BZ")))},
                            {QStringLiteral("JBRMC"), text(q.value(QStringLiteral("JBRMC")))},
                            {QStringLiteral("DWMC"), k.partner ? text(q.value(QStringLiteral("DWMC"))) : QString()},
                            {k.receipt ? QStringLiteral("ZJ") : QStringLiteral("JS"), fromCents(cents)}};
                documents.push_back(std::move(d));
            }
        }
    } catch (...) {
        // The documents read so far stay, without the totals row.
        appendDocuments();
        throw;
    }
    appendDocuments();
    // The sort number 99 lies above those of the kinds, which end at 10, and the date is the day
    // passed in. Sums of zero are shown as empty cells.
    out.AppendTotalsRow({{QStringLiteral("SORT"), 99},
                         {QStringLiteral("RQ"), QDateTime(today, QTime(0, 0))},
                         {QStringLiteral("LX"), kAnalysisTotal},
                         {QStringLiteral("ZJ"), moneyCell(in)},
                         {QStringLiteral("JS"), moneyCell(outgoing)}});
}

}  // namespace settlement
