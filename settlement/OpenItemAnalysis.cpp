/*
 * Fills a result table with the rows that make up one partner balance. ListOpenItems delivers the
 * open items of the family that FamilyOfBalance picks, and each becomes a ListedRow with the sort
 * number and caption of its Place. For the advances received, three more queries add top-ups and
 * card settlements, whose amounts sit in columns of their own. The sums are taken over the
 * unsorted rows, and AppendListedRows then sorts them and writes the totals row ahead of them. The
 * column list and the row values meet only through field names, so a field renamed in one must be
 * renamed in the other.
 */
#include "OpenItemAnalysis.h"

#include "OpenItems.h"
#include "PartnerAccount.h"
#include "WriteOff.h"

#include "db/Db.h"
#include "db/FixedPoint.h"

#include <algorithm>
#include <vector>

namespace settlement {

namespace {

// Decimals kept by the sums, finer than the two decimals at which the settle steps round, so the
// parts are not cut to cents before they are added.
constexpr int kScale = 4;
// Compared with the whole of item.kind, not with its beginning; a match makes the row take its
// date and number from the opening document.
const QString kOpening = QStringLiteral("QCWLD");

// sort ranks rows of the same date, so 0 puts an opening line before the documents of that day.
struct Place {
    QString kind;  // the source's kind (ListOpenItems), or the extra reads' own
    int sort;
    QString name;
};

// Each source's place in the window's list.
QList<Place> placesOf(PartnerBalance b)
{
    // Stays the first entry of each list, because placeOf falls back to the front.
    const Place opening{kOpening, 0, QStringLiteral("期初往来余额单")};
    switch (b) {
    case PartnerBalance::Receivable:
        return {opening, {QStringLiteral("XSD"), 1, QStringLiteral("销售出库单")}, {QStringLiteral("THD"), 2, QStringLiteral("采购退货单")},
                {QStringLiteral("SRD"), 3, QStringLiteral("收入单")}};
    case PartnerBalance::Payable:
        return {opening, {QStringLiteral("RKD"), 1, QStringLiteral("采购入库单")}, {QStringLiteral("XTD"), 2, QStringLiteral("销售退货单")},
                {QStringLiteral("ZCD"), 3, QStringLiteral("支出单")}};
    // CZD, XSD and XTD are looked up by the extra reads of ReadOpenItemAnalysis, which pass these
    // same kinds.
    case PartnerBalance::AdvanceReceived:
        return {opening,
                {QStringLiteral("SKD"), 1, QStringLiteral("收款单")},
                {QStringLiteral("CZD"), 2, QStringLiteral("充值单")},
                {QStringLiteral("XSD"), 3, QStringLiteral("销售出库单")},
                {QStringLiteral("XTD"), 4, QStringLiteral("销售退货单")},
                {QStringLiteral("XDD"), 5, QStringLiteral("销售订货单")}};
    // Leaves the switch for the final return, so the function returns a list on every path.
    case PartnerBalance::AdvancePaid: break;
    }
    return {opening, {QStringLiteral("FKD"), 1, QStringLiteral("付款单")}, {QStringLiteral("DHD"), 5, QStringLiteral("采购订货单")}};
}

// The result points into the caller's list, which must outlive it and must not be empty. A kind
// not listed gets the opening's caption and sort 0 instead of an error.
const Place& placeOf(const QList<Place>& places, const QString& kind)
{
    for (const Place& p : places)
        if (p.kind == kind)
            return p;
    return places.front();
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

const SettlementFamily& FamilyOfBalance(PartnerBalance b)
{
    switch (b) {
    case PartnerBalance::Receivable: return ReceivablesFamily();
    case PartnerBalance::Payable: return PayablesFamily();
    case PartnerBalance::AdvanceReceived: return AdvancesReceivedFamily();
    case PartnerBalance::AdvancePaid: break;
    }
    return AdvancesPaidFamily();
}

// Reorders the caller's vector in place. The sort is stable because two card lines of one document
// share date, sort and number, and they then keep the order in which they were read.
void AppendListedRows(ResultTable& out, std::vector<ListedRow>& rows, const QVariantMap& totals)
{
    std::stable_sort(rows.begin(), rows.end(), [](const ListedRow& a, const ListedRow& b) {
        return ListedBefore(a.rq, a.sort, a.id, b.rq, b.sort, b.id);
    });
    out.AppendTotalsRow(totals);
    for (const ListedRow& r : rows) {
        // Works on a copy; SORT, RQ and ID are inserted last and would replace values of the same
        // name.
        QVariantMap v = r.values;
        v.insert(QStringLiteral("SORT"), r.sort);
        v.insert(QStringLiteral("RQ"), r.rq);
        v.insert(QStringLiteral("ID"), r.id);
        out.AppendRow(v);
    }
}

QList<ResultColumn> OpenItemAnalysisColumns(PartnerBalance balance)
{
    ResultColumn sort = MakeResultColumn(QStringLiteral("SORT"), QStringLiteral("int"), QString(), -1, 40);
    // Hidden from the user, yet filled for each listed row by AppendListedRows.
    sort.shown = false;
    ResultColumn rq = MakeResultColumn(QStringLiteral("RQ"), QStringLiteral("datetime"), QStringLiteral("单据日期"), -1, 80);
    rq.displayFormat = QStringLiteral("yyyy-MM-dd");
    const auto money = [](const char* field, const char* title) {
        return MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), QString::fromUtf8(title), -1, 80);
    };
    QList<ResultColumn> out{sort,
                            rq,
                            MakeResultColumn(QStringLiteral("LX"), QStringLiteral("varchar"), QStringLiteral("单据类型"), -1, 110),
                            MakeResultColumn(QStringLiteral("ID"), QStringLiteral("varchar"), QStringLiteral("单据编号"), -1, 120),
                            money("YJS", "应结算"),
                            money("EJS", "已结算"),
                            money("WJS", "未结算")};
    // The same condition under which ReadOpenItemAnalysis fills these three fields; the two must
    // change together.
    if (balance == PartnerBalance::AdvanceReceived)
        out << money("CZE", "充值") << money("XFE", "消费") << money("JYE", "余额");
    out << MakeResultColumn(QStringLiteral("JBRMC"), QStringLiteral("varchar"), QStringLiteral("经办人"), -1, 80)
        << MakeResultColumn(QStringLiteral("BZ"), QStringLiteral("varchar"), QStringLiteral("备注"), -1, 200);
    return out;
}

void ReadOpenItemAnalysis(db::Connection& c, ResultTable& out, PartnerBalance balance, const QString& partner,
                          const QDate& sessionDate)
{
    const QList<Place> places = placesOf(balance);
    std::vector<ListedRow> rows;
    // The empty department leaves the department condition out of the query.
    for (const OpenItem& item : ListOpenItems(c, FamilyOfBalance(balance), partner, QString(), sessionDate)) {
        const Place& p = placeOf(places, item.kind);
        ListedRow r;
        const bool opening = item.kind == kOpening;
        // An opening item also carries the date and number of the single document it stands for;
        // the list shows those of the opening document instead.
        r.rq = opening ? item.openingDate : item.date;
        r.sort = p.sort;
        r.id = opening ? item.openingId : item.id;
        r.values = {{QStringLiteral("YJS"), item.YJS}, {QStringLiteral("EJS"), item.EJS}, {QStringLiteral("WJS"), item.WJS},
                    {QStringLiteral("JBRMC"), item.JBRMC}, {QStringLiteral("BZ"), item.BZ}};
        r.values.insert(QStringLiteral("LX"), p.name);
        rows.push_back(std::move(r));
    }
    const bool advances = balance == PartnerBalance::AdvanceReceived;
    if (advances) {
        // The same start as ListOpenItems works out for itself, so the extra reads cover the same
        // period as the open items.
        const QDateTime start(OpenItemsStart(c, sessionDate), QTime(0, 0));
        // Expects the columns in the order ID, RQ, amount, JBRMC, BZ and the parameters dw, rq and
        // sh. The amount goes into the named field times the sign, so a returned 30 with sign −1
        // is listed as XFE −30.
        const auto read = [&](const QString& sql, const QString& kind, const char* field, double sign) {
            const Place& p = placeOf(places, kind);
            db::Query q(c, sql);
            q.bind(QStringLiteral("dw"), partner).bind(QStringLiteral("rq"), start).bind(QStringLiteral("sh"), QStringLiteral("T"));
            q.exec();
            while (q.next()) {
                ListedRow r;
                r.rq = q.value(1).toDateTime();
                r.sort = p.sort;
                r.id = text(q.value(0));
                const double amount = sign * q.value(2).toDouble();
                // No WJS is set here; the summing below reads the absent field as 0.
                r.values = {{QStringLiteral("LX"), p.name}, {QLatin1String(field), amount},
                            {QStringLiteral("JBRMC"), text(q.value(3))}, {QStringLiteral("BZ"), text(q.value(4))}};
                rows.push_back(std::move(r));
            }
        };
        read(QStringLiteral("select ID,RQ,HJ,JBRMC,BZ from CZD_ZB where DWBM=:dw and RQ>=:rq and SH=:sh"), QStringLiteral("CZD"),
             "CZE", 1);
        // The stored-value card is the settlement lines of kind 2, one row per line.
        for (const auto& [table, sign] : {std::pair{QStringLiteral("XSD"), 1.0}, std::pair{QStringLiteral("XTD"), -1.0}})
            read(QStringLiteral("select Z.ID,Z.RQ,J.JSJE,Z.JBRMC,Z.BZ from %1_ZB Z,%1_JS J where Z.ID=J.ID and J.LX=2 "
                                "and Z.DWBM=:dw and Z.RQ>=:rq and Z.SH=:sh")
                     .arg(table),
                 table, "XFE", sign);
    }
    FixedSum wjs(kScale), cze(kScale), xfe(kScale);
    for (ListedRow& r : rows) {
        // A field the row lacks gives an invalid QVariant, which converts to 0, so one loop serves
        // both sorts of rows.
        const auto amount = [&r](const char* field) { return r.values.value(QLatin1String(field)).toDouble(); };
        wjs.add(amount("WJS"));
        cze.add(amount("CZE"));
        xfe.add(amount("XFE"));
        // A top-up of 500 gives JYE 0 + 500 − 0 = 500, and a card return with XFE −30 gives 0 + 0
        // + 30 = 30.
        if (advances)
            r.values.insert(QStringLiteral("JYE"),
                            FixedSum(kScale).add(amount("WJS")).add(amount("CZE")).subtract(amount("XFE")).value());
    }
    // YJS and EJS are not totalled; their cells get no value in this row.
    QVariantMap total{{QStringLiteral("LX"), QStringLiteral("合  计")}, {QStringLiteral("WJS"), wjs.value()}};
    if (advances) {
        total.insert(QStringLiteral("CZE"), cze.value());
        total.insert(QStringLiteral("XFE"), xfe.value());
        // With WJS 200, CZE 500 and XFE 120 the balance is 580, the same as adding up the JYE of
        // the rows.
        total.insert(QStringLiteral("JYE"), FixedSum(kScale).add(wjs.value()).add(cze.value()).subtract(xfe.value()).value());
    }
    AppendListedRows(out, rows, total);
}

}  // namespace settlement
