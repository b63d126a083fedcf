/*
 * Collects the approved documents and opening lines with an open amount for one balance and
 * appends them to a result table with their total. The balance picks a family of sources from the
 * write-off code, and a local table of places gives each source its rank, title and due-date
 * column. One select runs per source, its conditions built as text with bound parameters, and the
 * two forms of select are brought to the same named values. The rows wait in memory until the last
 * source has been read and only then go to the table.
 */
#include "UnsettledDocuments.h"

#include "OpenItems.h"
#include "WriteOff.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"

#include <vector>

namespace settlement {

namespace {

constexpr int kScale = 4;

// A source's place in the list and the column its due date is kept in (none: not read while only
// overdue documents are listed; "-": the option does not apply to the balance).
struct Place {
    // Matched against the source's kind; QCWLD stands for an opening source of whatever opening
    // kind.
    QString kind;
    int sort;
    // Empty for the opening lines, which carry their document type in their own DJLX.
    QString name;
    QString due;
};

QList<Place> placesOf(PartnerBalance b)
{
    switch (b) {
    case PartnerBalance::Receivable:
        return {{QStringLiteral("QCWLD"), 0, {}, QStringLiteral("JSQZ")},
                {QStringLiteral("XSD"), 1, QStringLiteral("销售出库单"), QStringLiteral("SKQZ")},
                {QStringLiteral("THD"), 2, QStringLiteral("采购退货单"), QStringLiteral("SKQZ")},
                {QStringLiteral("SRD"), 3, QStringLiteral("收入单"), {}}};
    case PartnerBalance::Payable:
        return {{QStringLiteral("QCWLD"), 0, {}, QStringLiteral("JSQZ")},
                {QStringLiteral("RKD"), 1, QStringLiteral("采购入库单"), QStringLiteral("FKQZ")},
                {QStringLiteral("XTD"), 2, QStringLiteral("销售退货单"), QStringLiteral("FKQZ")},
                {QStringLiteral("ZCD"), 3, QStringLiteral("支出单"), {}}};
    case PartnerBalance::AdvanceReceived:
        // The order and the receipt share rank 1, so on the same date they are mixed by number
        // instead of standing in two groups.
        return {{QStringLiteral("QCWLD"), 0, {}, QStringLiteral("-")},
                {QStringLiteral("XDD"), 1, QStringLiteral("销售订货单"), QStringLiteral("-")},
                {QStringLiteral("SKD"), 1, QStringLiteral("收款单"), QStringLiteral("-")}};
    // This balance leaves the switch and gets its list from the return below, so each path yields
    // one.
    case PartnerBalance::AdvancePaid: break;
    }
    return {{QStringLiteral("QCWLD"), 0, {}, QStringLiteral("-")},
            {QStringLiteral("DHD"), 1, QStringLiteral("采购订货单"), QStringLiteral("-")},
            {QStringLiteral("FKD"), 1, QStringLiteral("付款单"), QStringLiteral("-")}};
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

// The field names are the keys under which ReadUnsettledDocuments stores its values; a name
// changed on one side alone leaves that column without its value.
QList<ResultColumn> UnsettledColumns()
{
    ResultColumn sort = MakeResultColumn(QStringLiteral("SORT"), QStringLiteral("int"), QString(), -1, 40);
    sort.shown = false;
    ResultColumn rq = MakeResultColumn(QStringLiteral("RQ"), QStringLiteral("datetime"), QStringLiteral("单据日期"), -1, 80);
    rq.displayFormat = QStringLiteral("yyyy-MM-dd");
    // Field names are plain ASCII, but the titles are Chinese and must be read as UTF-8; Latin-1
    // would garble them.
    const auto money = [](const char* field, const char* title) {
        return MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), QString::fromUtf8(title), -1, 80);
    };
    return {sort,
            rq,
            MakeResultColumn(QStringLiteral("LX"), QStringLiteral("varchar"), QStringLiteral("单据类型"), -1, 110),
            MakeResultColumn(QStringLiteral("ID"), QStringLiteral("varchar"), QStringLiteral("单据编号"), -1, 120),
            MakeResultColumn(QStringLiteral("ZY"), QStringLiteral("varchar"), QStringLiteral("摘要"), -1, 120),
            money("YJS", "应结算"),
            money("EJS", "已结算"),
            money("WJS", "未结算"),
            MakeResultColumn(QStringLiteral("DWMC"), QStringLiteral("varchar"), QStringLiteral("往来单位"), -1, 150),
            MakeResultColumn(QStringLiteral("JBRMC"), QStringLiteral("varchar"), QStringLiteral("经办人"), -1, 80),
            MakeResultColumn(QStringLiteral("BZ"), QStringLiteral("varchar"), QStringLiteral("备注"), -1, 300)};
}

void ReadUnsettledDocuments(TFormDM& dm, ResultTable& out, const UnsettledRequest& request)
{
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    const QList<Place> places = placesOf(request.balance);
    // The option is dropped for the two advance balances. Their due column is "-", which would
    // otherwise be put into the SQL as if it were a column name.
    const bool overdue = request.overdueOnly &&
                         (request.balance == PartnerBalance::Receivable || request.balance == PartnerBalance::Payable);
    // Dated headers: the period from the year's start (or the start of the books) to the as-of date.
    report::ReportScope dated;
    // Three scopes follow because the two kinds of source keep their columns in different places:
    // a document has date and department in its own header, while an opening line has the
    // department on the line and the date in its header.
    dated.from = OpenItemsStart(c, request.asOf);
    dated.to = request.asOf;
    dated.department = request.department;
    report::ScopeColumns headerColumns;
    headerColumns.date = db::Name("RQ");
    headerColumns.department = db::Name("BMBM");
    report::ReportScope period;
    period.from = dated.from;
    period.to = dated.to;
    period.department = QString();  // the opening document's header: its date alone
    report::ScopeColumns dateOnly;
    dateOnly.date = db::Name("RQ");
    report::ReportScope lines;
    lines.department = request.department;
    report::ScopeColumns lineColumns;
    lineColumns.department = db::Name("BMBM");

    // A chosen department reaches the ones below it by prefix: not those the operator may not read.
    const bool chosen = !request.department.isEmpty() && request.department != QStringLiteral("%");
    // Adds the operator's own limit to a chosen department. If "01" is chosen, its prefix also
    // reaches "0102", and the added condition drops that one when the operator may not read it.
    // Without a choice the filter is returned unchanged. The prefix argument gives these
    // parameters names of their own, apart from those already in the filter.
    const auto withinPermitted = [&](SqlFilter f, const char* prefix) {
        if (!chosen)
            return f;
        const SqlFilter permitted =
            GetDepartmentFilterSql(dm, db::Name("BMBM"), QString(), QString::fromLatin1(prefix));
        if (permitted.isEmpty())
            return f;
        // The joining " and " is left out when the filter is still empty, as the result is placed
        // after an " and " by the caller.
        f.sql += (f.sql.isEmpty() ? QString() : QStringLiteral(" and ")) + permitted.sql.trimmed();
        f.params += permitted.params;
        return f;
    };

    std::vector<ListedRow> rows;
    for (const OpenSource& s : FamilyOfBalance(request.balance).sources) {
        // Points into places, which is const and outlives the loop. A source without a place is
        // skipped, and so is one without a due column while only overdue documents are wanted.
        const Place* p = nullptr;
        for (const Place& candidate : places)
            if (candidate.kind == (s.isOpening() ? QStringLiteral("QCWLD") : s.kind))
                p = &candidate;
        if (!p || (overdue && p->due.isEmpty()))
            continue;
        SqlFilter where;
        QString sql;
        if (s.isOpening()) {
            // The prefixes differ because both conditions end up in one statement, where two
            // parameters of the same name would share a value.
            const SqlFilter own = withinPermitted(lines.condition(dm, d, lineColumns, QStringLiteral("ln")), "ln_dept");
            const SqlFilter header = period.condition(dm, d, dateOnly, QStringLiteral("hd"));
            // The column order is read by position below. The header condition follows its " and "
            // without a test for empty, so it must always contain at least the date.
            sql = QStringLiteral("select DJLX, DJID, DJRQ, ZY, YJS, EJS, WJS, DWMC, JBRMC, BZ from QCWLD_MX "
                                 "where KXLX=:kx and WJS<>0") +
                  (request.partner.isEmpty() ? QString() : QStringLiteral(" and DWBM=:dw")) +
                  (own.isEmpty() ? QString() : QStringLiteral(" and ") + own.sql) +
                  (overdue ? QStringLiteral(" and JSQZ<:due") : QString()) +
                  QStringLiteral(" and ID in (select ID from QCWLD_ZB where SH=:sh and ") + header.sql + u')';
            where.params = own.params + header.params;
            where.params.append({QStringLiteral("kx"), s.openingKind});
        } else {
            const SqlFilter scope = withinPermitted(dated.condition(dm, d, headerColumns, QStringLiteral("dt")), "dt_dept");
            // Some sources keep their full amount in ZJE, the others in YJS; either way it lands
            // in the same position. The scope is joined on after arg(), so a % in it is not taken
            // for a place marker. It too must never be empty, as " and " stands before it.
            sql = QStringLiteral("select ID, RQ, ZY, %1, EJS, WJS, DWMC, JBRMC, BZ from %2 where SH=:sh and WJS<>0")
                      .arg(s.amountFromTotal ? QStringLiteral("ZJE") : QStringLiteral("YJS"), s.table.sql(d)) +
                  (s.advancesOnly ? QStringLiteral(" and BJ=:sh") : QString()) + QStringLiteral(" and ") + scope.sql +
                  (request.partner.isEmpty() ? QString() : QStringLiteral(" and DWBM=:dw")) +
                  (overdue ? QStringLiteral(" and %1<:due").arg(p->due) : QString());
            where.params = scope.params;
        }
        db::Query q(c, sql);
        where.bindTo(q);
        // The one value serves both tests, SH for approved and BJ for advances.
        q.bind(QStringLiteral("sh"), QStringLiteral("T"));
        // The conditions here and below must stay the same as those that put :dw and :due into the
        // text, so that parameters and placeholders match.
        if (!request.partner.isEmpty())
            q.bind(QStringLiteral("dw"), request.partner);
        // Bound as midnight at the start of today: a document due today is not yet listed, one due
        // yesterday is. A row with a null due date fails the comparison and is left out.
        if (overdue)
            q.bind(QStringLiteral("due"), QDateTime(request.today, QTime(0, 0)));
        q.exec();
        while (q.next()) {
            ListedRow r;
            r.sort = p->sort;
            if (s.isOpening()) {
                r.id = text(q.value(1));
                r.rq = q.value(2).toDateTime();
                // A line with its own summary "运费" shows "期初往来余额-运费"; one without shows the fixed
                // text alone.
                const QString own = text(q.value(3));
                r.values = {{QStringLiteral("LX"), text(q.value(0))},
                            {QStringLiteral("ZY"), own.isEmpty() ? QStringLiteral("期初往来余额")
                                                                 : QStringLiteral("期初往来余额-") + own}};
            } else {
                r.id = text(q.value(0));
                r.rq = q.value(1).toDateTime();
                r.values = {{QStringLiteral("LX"), p->name}, {QStringLiteral("ZY"), text(q.value(2))}};
            }
            // The amounts and names follow the summary in both selects.
            const int at = s.isOpening() ? 4 : 3;
            r.values.insert(QStringLiteral("YJS"), q.value(at).toDouble());
            r.values.insert(QStringLiteral("EJS"), q.value(at + 1).toDouble());
            r.values.insert(QStringLiteral("WJS"), q.value(at + 2).toDouble());
            r.values.insert(QStringLiteral("DWMC"), text(q.value(at + 3)));
            r.values.insert(QStringLiteral("JBRMC"), text(q.value(at + 4)));
            r.values.insert(QStringLiteral("BZ"), text(q.value(at + 5)));
            rows.push_back(std::move(r));
        }
    }
    // Negative open amounts count with their sign, so 100 and -30 give a total of 70.
    FixedSum total(kScale);
    for (const ListedRow& r : rows)
        total.add(r.values.value(QStringLiteral("WJS")).toDouble());
    AppendListedRows(out, rows, {{QStringLiteral("LX"), QStringLiteral("合  计")}, {QStringLiteral("WJS"), total.value()}});
}

}  // namespace settlement
