/*
 * Builds a partner's account statement: an opening line, the period's documents with running
 * balances, and a period and a cumulative line. ReadPartnerAccount fixes the day reading starts,
 * then turns the approved opening documents and each kind in accountSources() into Row values,
 * whose mappings spread the amounts over eight movements. The rows are sorted with ListedBefore,
 * because the pass that follows accumulates balances and depends on date order. The Movement enum,
 * PartnerAccountPrefixes, the column captions and the list of opening kinds share one account
 * order, on which the index arithmetic relies, so a change to one must be made in all.
 */
#include "PartnerAccount.h"

#include "OpenItems.h"

#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "docs/DocumentHelpers.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace settlement {

namespace {

// The eight movements, two per account (increase, decrease), in the columns' order.
enum Movement { YS_ZJ, YS_JS, YF_ZJ, YF_JS, US_ZJ, US_JS, UF_ZJ, UF_JS, kMovements };
using Amounts = std::array<double, kMovements>;
constexpr int kScale = 4;  // the places the amounts are kept at

const QString kOpeningLine = QStringLiteral("期初发生额及余额");
const QString kPeriodLine = QStringLiteral("本期发生额");
const QString kTotalLine = QStringLiteral("累计发生额及余额");

// Even movements are increases and odd ones decreases, two to a prefix: m = 3 gives prefix 3 / 2 =
// 1 and remainder 1, so "YF_JS". The names must equal those built in PartnerAccountColumns, since
// the rows are keyed by them.
QString movementField(int m)
{
    return PartnerAccountPrefixes()[m / 2] + (m % 2 ? QStringLiteral("JS") : QStringLiteral("ZJ"));
}

// Takes RQ as a date with time, a plain date (read as midnight) or text. A null or text that
// cannot be parsed gives an invalid QDateTime, which ListedBefore puts first.
QDateTime dateTimeOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return DateTimeUtils::ParseDateTimeText(v.toString()).value_or(QDateTime());
}

// A NULL column reads as 0, so the mappings can add and subtract columns without testing them.
double number(const db::Query& q, const char* column) { return q.value(QLatin1String(column)).toDouble(); }

struct Row {
    QDateTime rq;
    int sort = 0;
    QString lx, id, zy;
    // Starts at zero, so a mapping sets only the movements its document causes.
    Amounts amounts{};
    // Only displayed, in each document's own row; it enters no sum or balance.
    double open = 0;  // BDWJS
};

// A document kind of the account: its table, the columns its mapping reads and the mapping.
struct AccountSource {
    int sort;
    QString name;
    QString table;
    // Must name each column that 'map' or its helper reads beyond RQ, ID and ZY, which the query
    // always selects.
    QString columns;
    bool dateOnly;       // listed by its day
    bool partnerNeeded;  // with every partner listed, rows without a partner are left out
    QString extra;       // a further condition on the kind's own columns
    std::function<void(const db::Query&, Row&)> map;
};

const QList<AccountSource>& accountSources()
{
    // The mappings capture this helper by value because the static list outlives the call that
    // builds it.
    const auto open = [](const db::Query& q, Row& r) { r.open = number(q, "WJS"); };
    static const QList<AccountSource> sources{
        {2, QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), QStringLiteral("YJS,XJS,WJS"), false, false, {},
         [open](const db::Query& q, Row& r) {
             r.amounts[YF_ZJ] = number(q, "YJS");
             // Only XJS counts as a decrease here. A later settlement through SettleOpenItem moves
             // EJS and WJS instead, and reaches the account through the settling document's own
             // row.
             r.amounts[YF_JS] = number(q, "XJS");
             open(q, r);
         }},
        {3, QStringLiteral("采购退货单"), QStringLiteral("THD_ZB"), QStringLiteral("YJS,XJS,WJS"), false, false, {},
         [open](const db::Query& q, Row& r) {
             r.amounts[YS_ZJ] = number(q, "YJS");
             r.amounts[YS_JS] = number(q, "XJS");
             open(q, r);
         }},
        // The part of the settled amount charged to the advance received lowers that advance.
        {4, QStringLiteral("销售出库单"), QStringLiteral("XSD_ZB"), QStringLiteral("YJS,XJS,WJS,CZJE"), true, false, {},
         [open](const db::Query& q, Row& r) {
             r.amounts[YS_ZJ] = number(q, "YJS");
             // With YJS 100, XJS 60 and CZJE 20 the receivable rises by 100 and falls by 40, and
             // the advance received falls by 20. Without the subtraction the 20 would lower both
             // accounts in full.
             r.amounts[YS_JS] = number(q, "XJS") - number(q, "CZJE");
             r.amounts[US_JS] = number(q, "CZJE");
             open(q, r);
         }},
        {5, QStringLiteral("销售退货单"), QStringLiteral("XTD_ZB"), QStringLiteral("YJS,XJS,WJS,CZJE"), true, false, {},
         [open](const db::Query& q, Row& r) {
             r.amounts[YF_ZJ] = number(q, "YJS");
             r.amounts[YF_JS] = number(q, "XJS") - number(q, "CZJE");
             // The reverse of the sale: the part in CZJE goes back to the advance received, and
             // only the rest of XJS lowers the payable.
             r.amounts[US_ZJ] = number(q, "CZJE");
             open(q, r);
         }},
        {6, QStringLiteral("收款单"), QStringLiteral("SKD_ZB"), QStringLiteral("ZJE,WJS,BJ,YSE,YFE"), false, false, {},
         [open](const db::Query& q, Row& r) {
             // An advance receipt raises the advance received by its whole ZJE and has an open
             // amount of its own. Any other receipt lowers the accounts its lines settled and
             // shows no open amount.
             if (q.value(QStringLiteral("BJ")).toString().trimmed() == QLatin1String("T")) {
                 r.amounts[US_ZJ] = number(q, "ZJE");
                 open(q, r);
                 return;
             }
             // A negative split counts as nothing: YSE 80 and YFE -5 lower the receivable by 80
             // and leave the advance paid unchanged.
             r.amounts[YS_JS] = std::max(0.0, number(q, "YSE"));
             r.amounts[UF_JS] = std::max(0.0, number(q, "YFE"));
         }},
        {7, QStringLiteral("付款单"), QStringLiteral("FKD_ZB"), QStringLiteral("ZJE,WJS,BJ,YSE,YFE"), false, false, {},
         [open](const db::Query& q, Row& r) {
             if (q.value(QStringLiteral("BJ")).toString().trimmed() == QLatin1String("T")) {
                 r.amounts[UF_ZJ] = number(q, "ZJE");
                 open(q, r);
                 return;
             }
             // The same two columns as on the receipt, but they lower other accounts: here YFE
             // belongs to the payable and YSE to the advance received.
             r.amounts[YF_JS] = std::max(0.0, number(q, "YFE"));
             r.amounts[US_JS] = std::max(0.0, number(q, "YSE"));
         }},
        // Types 0 to 2 set two accounts against each other; the others (one account against
        // itself) give a row without amounts.
        {8, QStringLiteral("核销单"), QStringLiteral("HXD_ZB"), QStringLiteral("ZJE,LX"), false, false, {},
         [](const db::Query& q, Row& r) {
             const double amount = number(q, "ZJE");
             const QVariant type = q.value(QStringLiteral("LX"));
             // A null would turn into 0 in toInt() and be booked as type 0, so it leaves first,
             // without amounts.
             if (type.isNull())
                 return;
             switch (type.toInt()) {
             case 0: r.amounts[YS_JS] = r.amounts[US_JS] = amount; break;
             case 1: r.amounts[YF_JS] = r.amounts[UF_JS] = amount; break;
             case 2: r.amounts[YS_JS] = r.amounts[YF_JS] = amount; break;
             default: break;
             }
         }},
        {9, QStringLiteral("充值单"), QStringLiteral("CZD_ZB"), QStringLiteral("HJ"), false, false, {},
         [](const db::Query& q, Row& r) { r.amounts[US_ZJ] = number(q, "HJ"); }},
        {10, QStringLiteral("收入单"), QStringLiteral("SRD_ZB"), QStringLiteral("ZJE,XJS,WJS"), false, true, {},
         [open](const db::Query& q, Row& r) {
             r.amounts[YS_ZJ] = number(q, "ZJE");
             r.amounts[YS_JS] = number(q, "XJS");
             open(q, r);
         }},
        {11, QStringLiteral("支出单"), QStringLiteral("ZCD_ZB"), QStringLiteral("ZJE,XJS,WJS"), false, true, {},
         [open](const db::Query& q, Row& r) {
             r.amounts[YF_ZJ] = number(q, "ZJE");
             r.amounts[YF_JS] = number(q, "XJS");
             open(q, r);
         }},
        {13, QStringLiteral("采购订货单"), QStringLiteral("DHD_ZB"), QStringLiteral("YJS,WJS"), false, true,
         QStringLiteral("YJS>0"),
         [open](const db::Query& q, Row& r) {
             r.amounts[UF_ZJ] = number(q, "YJS");
             open(q, r);
         }},
        {13, QStringLiteral("销售订货单"), QStringLiteral("XDD_ZB"), QStringLiteral("YJS,WJS"), false, true,
         QStringLiteral("YJS>0"),
         [open](const db::Query& q, Row& r) {
             r.amounts[US_ZJ] = number(q, "YJS");
             open(q, r);
         }},
    };
    return sources;
}

// Zero becomes an empty cell, so an account whose balance is exactly zero shows blank rather than
// 0.
QVariant amountCell(double v) { return v == 0 ? QVariant() : QVariant(v); }

struct Sums {
    std::vector<FixedSum> of = std::vector<FixedSum>(kMovements, FixedSum(kScale));
    void add(const Amounts& a)
    {
        for (int m = 0; m < kMovements; ++m)
            of[size_t(m)].add(a[size_t(m)]);
    }
    double operator[](int m) const { return of[size_t(m)].value(); }
};

// Increases less decreases of the account, over the sums given, at the kept places.
double balance(const Sums& a, const Sums* b, int account)
{
    // An opening increase of 100 and decrease of 40, with a period increase of 25, give 85.
    // Without 'b' the result is 60.
    FixedSum s(kScale);
    s.add(a[account * 2]).subtract(a[account * 2 + 1]);
    if (b)
        s.add((*b)[account * 2]).subtract((*b)[account * 2 + 1]);
    return s.value();
}

}  // namespace

// A strict ordering, as std::stable_sort requires: undated rows first, then by time, by kind and
// by number. Rows equal in all of these keep the order in which they were read.
bool ListedBefore(const QDateTime& rqA, int sortA, const QString& idA, const QDateTime& rqB, int sortB, const QString& idB)
{
    if (rqA.isValid() != rqB.isValid())
        return !rqA.isValid();
    if (rqA != rqB)
        return rqA < rqB;
    if (sortA != sortB)
        return sortA < sortB;
    // Compares the bytes of the UTF-8 form, so the order of numbers does not depend on the user's
    // locale.
    return idA.toUtf8() < idB.toUtf8();
}

const QStringList& PartnerAccountPrefixes()
{
    static const QStringList prefixes{QStringLiteral("YS_"), QStringLiteral("YF_"), QStringLiteral("US_"),
                                      QStringLiteral("UF_")};
    return prefixes;
}

QList<ResultColumn> PartnerAccountColumns()
{
    ResultColumn sort = MakeResultColumn(QStringLiteral("SORT"), QStringLiteral("int"), QString(), -1, 40);
    // Stays in the result though hidden, so each row still carries its kind number or the special
    // number of a summary line.
    sort.shown = false;
    ResultColumn rq = MakeResultColumn(QStringLiteral("RQ"), QStringLiteral("datetime"), QStringLiteral("单据日期"), -1, 80);
    rq.displayFormat = QStringLiteral("yyyy-MM-dd");
    QList<ResultColumn> out{sort, rq,
                            MakeResultColumn(QStringLiteral("LX"), QStringLiteral("varchar"), QStringLiteral("单据类型"), -1, 110),
                            MakeResultColumn(QStringLiteral("ID"), QStringLiteral("varchar"), QStringLiteral("单据编号"), -1, 120),
                            MakeResultColumn(QStringLiteral("ZY"), QStringLiteral("varchar"), QStringLiteral("摘要"), -1, 120)};
    const QStringList accounts{QStringLiteral("应收账款"), QStringLiteral("应付账款"), QStringLiteral("预收账款"),
                               QStringLiteral("预付账款")};
    for (int a = 0; a < accounts.size(); ++a) {
        const QString& p = PartnerAccountPrefixes()[a];
        out << MakeResultColumn(p + QStringLiteral("ZJ"), QStringLiteral("numeric"), accounts[a] + QStringLiteral("|增加"), -1, 80)
            << MakeResultColumn(p + QStringLiteral("JS"), QStringLiteral("numeric"), accounts[a] + QStringLiteral("|减少"), -1, 80)
            << MakeResultColumn(p + QStringLiteral("YE"), QStringLiteral("numeric"), accounts[a] + QStringLiteral("|累计余额"), -1,
                                80);
    }
    out << MakeResultColumn(QStringLiteral("BDWJS"), QStringLiteral("numeric"), QStringLiteral("本单未结算"), -1, 80);
    return out;
}

bool PartnerAccountCrossesYear(db::Connection& c, const QDate& from, const QDate& to)
{
    // With the end in February 2024 and reading starting on 2024-01-01, a start in November 2023
    // gives true; if reading starts earlier than that January, the same range gives false.
    return from.year() != to.year() && OpenItemsStart(c, to) == QDate(to.year(), 1, 1);
}

PartnerAccountResult ReadPartnerAccount(db::Connection& c, ResultTable& out, const PartnerAccountRequest& request)
{
    PartnerAccountResult result;
    // An opening document in the end's year stands for everything before that year.
    result.readFrom = OpenItemsStart(c, request.to);
    const bool yearOpened = result.readFrom == QDate(request.to.year(), 1, 1);
    if (yearOpened && request.from.year() != request.to.year()) {
        // Returns before anything is read or appended, so the caller must check crossesYear before
        // taking an empty table for an account without movements.
        result.crossesYear = true;
        return result;
    }
    // Supplies both the condition's text and its values: each query that embeds range.sql must
    // also call range.bindTo before exec.
    const SqlFilter range = SqlDateRange(result.readFrom, request.to, QStringLiteral("rq"));
    const bool onePartner = !request.partner.isEmpty();
    std::vector<Row> rows;

    {
        // One row per document and account kind, so an opening document covering two kinds is
        // listed twice under the same number, each time with the sums of its own lines.
        QString sql = QStringLiteral("select Z.ID,Z.RQ,M.KXLX,sum(M.YJS) as YJS,sum(M.WJS) as WJS from QCWLD_ZB Z,QCWLD_MX M "
                                     "where Z.ID=M.ID and Z.SH=:sh and Z.RQ between ") +
                      range.sql;
        if (onePartner)
            sql += QStringLiteral(" and M.DWBM=:dw");
        sql += QStringLiteral(" group by Z.ID,Z.RQ,M.KXLX");
        db::Query q(c, sql);
        range.bindTo(q);
        q.bind(QStringLiteral("sh"), QStringLiteral("T"));
        if (onePartner)
            q.bind(QStringLiteral("dw"), request.partner);
        q.exec();
        static const QStringList kinds{QStringLiteral("应收账款"), QStringLiteral("应付账款"), QStringLiteral("预收账款"),
                                       QStringLiteral("预付账款")};
        while (q.next()) {
            Row r;
            r.sort = 1;
            r.lx = QStringLiteral("期初往来单");
            r.id = q.value(QStringLiteral("ID")).toString();
            r.rq = dateTimeOf(q.value(QStringLiteral("RQ")));
            // The member kinds move none of the four accounts.
            const int k = int(kinds.indexOf(q.value(QStringLiteral("KXLX")).toString().trimmed()));
            if (k >= 0)
                r.amounts[size_t(k * 2)] = number(q, "YJS");
            r.open = number(q, "WJS");
            rows.push_back(std::move(r));
        }
    }

    for (const AccountSource& s : accountSources()) {
        // Only fixed text from accountSources() and the range condition is put into the statement;
        // the partner and the approval mark are bound.
        QString sql = QStringLiteral("select RQ,ID,ZY,%1 from %2 where RQ between %3 and SH=:sh")
                          .arg(s.columns, s.table, range.sql);
        if (onePartner)
            sql += QStringLiteral(" and DWBM=:dw");
        else if (s.partnerNeeded)
            sql += QStringLiteral(" and DWBM is not null and DWBM<>:none");
        if (!s.extra.isEmpty())
            sql += QStringLiteral(" and ") + s.extra;
        db::Query q(c, sql);
        range.bindTo(q);
        q.bind(QStringLiteral("sh"), QStringLiteral("T"));
        if (onePartner)
            q.bind(QStringLiteral("dw"), request.partner);
        else if (s.partnerNeeded)
            q.bind(QStringLiteral("none"), QString(""));
        q.exec();
        while (q.next()) {
            Row r;
            r.sort = s.sort;
            r.lx = s.name;
            r.id = q.value(QStringLiteral("ID")).toString();
            r.zy = q.value(QStringLiteral("ZY")).toString();
            r.rq = dateTimeOf(q.value(QStringLiteral("RQ")));
            // Drops the time of day, so a sale made at 15:30 sorts ahead of a receipt entered at
            // 09:00 the same day.
            if (s.dateOnly && r.rq.isValid())
                r.rq = QDateTime(r.rq.date(), QTime(0, 0));
            s.map(q, r);
            rows.push_back(std::move(r));
        }
    }

    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return ListedBefore(a.rq, a.sort, a.id, b.rq, b.sort, b.id); });

    const QDateTime start(request.from, QTime(0, 0));
    Sums opening, period;
    QList<QVariantMap> shown;
    for (const Row& r : rows) {
        // Rows before the first day are read only for their amounts: they feed the opening balance
        // and are not listed.
        if (r.rq < start) {
            opening.add(r.amounts);
            continue;
        }
        // Must come before the balances below, which include the row itself.
        period.add(r.amounts);
        QVariantMap v{{QStringLiteral("SORT"), r.sort}, {QStringLiteral("RQ"), r.rq},    {QStringLiteral("LX"), r.lx},
                      {QStringLiteral("ID"), r.id},     {QStringLiteral("ZY"), r.zy},    {QStringLiteral("BDWJS"), amountCell(r.open)}};
        for (int m = 0; m < kMovements; ++m)
            v.insert(movementField(m), amountCell(r.amounts[size_t(m)]));
        // A running balance appears only for the accounts this row moves; the others stay blank
        // although their balance may not be zero.
        for (int a = 0; a < 4; ++a)
            if (r.amounts[size_t(a * 2)] != 0 || r.amounts[size_t(a * 2 + 1)] != 0)
                v.insert(PartnerAccountPrefixes()[a] + QStringLiteral("YE"), amountCell(balance(opening, &period, a)));
        shown << v;
    }

    // Adds up one or two sets of sums, movement by movement. The period line passes no second set
    // and asks for no balances, as its movements alone would not give the account's standing.
    const auto line = [&](int sort, const QString& lx, const QVariant& rq, const Sums& a, const Sums* b, bool balances) {
        QVariantMap v{{QStringLiteral("SORT"), sort}, {QStringLiteral("LX"), lx}, {QStringLiteral("RQ"), rq}};
        for (int m = 0; m < kMovements; ++m) {
            FixedSum s(kScale);
            s.add(a[m]);
            if (b)
                s.add((*b)[m]);
            v.insert(movementField(m), amountCell(s.value()));
        }
        if (balances)
            for (int acc = 0; acc < 4; ++acc)
                v.insert(PartnerAccountPrefixes()[acc] + QStringLiteral("YE"), amountCell(balance(a, b, acc)));
        return v;
    };
    const QDateTime today(request.today, QTime(0, 0));
    out.AppendRow(line(kAccountOpeningSort, kOpeningLine, QVariant(), opening, nullptr, true));
    // The period's and the cumulative lines take their place by date among the documents.
    const QVariantMap periodLine = line(kAccountPeriodSort, kPeriodLine, today, period, nullptr, false);
    const QVariantMap totalLine = line(kAccountTotalSort, kTotalLine, today, opening, &period, true);
    bool placed = false;
    for (const QVariantMap& v : shown) {
        const QDateTime rq = v.value(QStringLiteral("RQ")).toDateTime();
        // The two lines go in once, ahead of the first document later than midnight of today.
        // Their sums are already complete, so they also include the documents listed below them.
        if (!placed && rq > today) {
            out.AppendRow(periodLine);
            out.AppendRow(totalLine);
            placed = true;
        }
        out.AppendRow(v);
    }
    // Nothing is dated later, or nothing was listed at all: the two lines close the table, which
    // therefore holds at least three rows.
    if (!placed) {
        out.AppendRow(periodLine);
        out.AppendRow(totalLine);
    }
    // Receivables and advances paid count for the partner's debt, payables and advances received
    // against it: 100, 30, 20 and 5 in column order give 100 - 30 - 20 + 5 = 55.
    result.netBalance = balance(opening, &period, 0) - balance(opening, &period, 1) - balance(opening, &period, 2) +
                        balance(opening, &period, 3);
    return result;
}

}  // namespace settlement
