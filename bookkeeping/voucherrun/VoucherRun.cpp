/*
 * Makes accounting vouchers out of approved documents, kind by kind, and takes them back again. A
 * KindDesc from the registry names a kind's tables and lines; prepare interprets it and builds the
 * vouchers in memory, and commit writes the prepared kinds in one transaction, after checking that
 * their documents are still open. The order is start, prepare per kind, commit, with one number
 * sequence and one set of role codes shared by the kinds. Amounts travel as whole cents, so sums
 * and the balance check are exact. Undo works from the stored vouchers, one transaction per kind.
 */
#include "VoucherRun.h"

#include "KindBuilders.h"

#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "vouchers/VoucherRecord.h"

#include <QMap>
#include <QSet>
#include <map>
#include <stdexcept>
#include <utility>

namespace voucherrun {

namespace {

using Params = QList<QPair<QString, QVariant>>;

// The map is built on first use, so registration does not depend on the order of static
// initialisation. A std::map keeps its entries in place, so the pointers FindKind hands out stay
// valid while other kinds are added.
std::map<QString, KindDesc>& registry()
{
    static std::map<QString, KindDesc> kinds;
    return kinds;
}

// A reason the kind fails before anything is written.
class KindError : public std::runtime_error {
public:
    // The QString is kept beside the what() text so that the message reaches the outcome without a
    // conversion back.
    explicit KindError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The machine vouchers of the run: every source kind but manual, close and
// payroll.
const QString kMachineCondition = QStringLiteral("DJLX not in (:sg, :jz, :jtgz, :zfgz)");
// The values for the placeholders of kMachineCondition; a type added to one has to be added to the
// other.
Params machineParams()
{
    return {{QStringLiteral("sg"), QStringLiteral("SG")},
            {QStringLiteral("jz"), QStringLiteral("JZ")},
            {QStringLiteral("jtgz"), QStringLiteral("JTGZ")},
            {QStringLiteral("zfgz"), QStringLiteral("ZFGZ")}};
}

// Takes a column that comes back as a date-time, a date or text. Null and text that does not parse
// give an invalid QDate, which the caller has to test for.
QDate dateOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    const std::optional<QDateTime> parsed = DateTimeUtils::ParseDateTimeText(v.toString());
    return parsed ? parsed->date() : QDate();
}

// Empty until a test sets it, so commit tests it before the call.
std::function<void(const QString&)>& runHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// A settlement or detail row: its amount and the account it carries.
struct AccountRow {
    // In cents. For a settlement row it is JSJE, for a detail row the column named by
    // detailAmount.
    qint64 amount = 0;
    // method is filled for settlement rows only and serves the message about a missing account.
    QString km1, km2, km3, kmbm, kmqc, method;
};

// Multi-row inserts of bound values, a batch at a time.
void insertRows(db::Connection& c, const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    // 450 rows go out as statements of 200, 200 and 50; no rows, no statement. The batches are
    // separate statements, so it is the caller's transaction that makes them one unit.
    const int batch = 200;
    for (int start = 0; start < rows.size(); start += batch) {
        const int end = std::min<int>(int(rows.size()), start + batch);
        QString sql = QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                      QStringLiteral(") values ");
        Params params;
        params.reserve((end - start) * columns.size());
        for (int r = start; r < end; ++r) {
            if (r > start)
                sql += QLatin1Char(',');
            sql += QLatin1Char('(');
            for (int k = 0; k < columns.size(); ++k) {
                // Named by the row's place in its batch and by the column: row 200, the first of
                // the second batch, has v0_0, v0_1 and so on. Counting from the batch start keeps
                // the names unique within a statement.
                const QString name = QStringLiteral("v%1_%2").arg(r - start).arg(k);
                if (k)
                    sql += QLatin1Char(',');
                sql += QLatin1Char(':') + name;
                params.append({name, rows[r].value(k)});
            }
            sql += QLatin1Char(')');
        }
        db::exec(c, sql, params);
    }
}

QString money(qint64 cents)
{
    return QString::number(vouchers::FromCents(cents), 'f', 2);
}

}  // namespace

// A kind made in memory, waiting for the run's transaction.
struct PreparedKind {
    // One voucher. id is the PZH plus the voucher's suffix, so two vouchers of a document share
    // pzh and differ in id; docId is stored as DJID, by which UndoKind finds the document again.
    struct Header {
        QString id, pzh, docId;
    };
    struct Line {
        QString id;
        int xh = 0;
        QString zy, km1, km2, km3, kmbm, kmqc, dwbm, bmbm, ckbm;
        // Cents. One of the two is set, on the side isDebit tells; commit writes the other as
        // null. The flag is needed because a line of zero amount still belongs to a side.
        qint64 debit = 0, credit = 0;
        bool isDebit = true;
    };
    KindOutcome outcome;
    // Points into the registry, and is null for a kind nobody registered. Such a kind has nothing
    // in booked, so commit passes it by before using the pointer.
    const KindDesc* desc = nullptr;
    QList<Header> headers;
    QList<Line> lines;
    QList<QPair<QString, QString>> booked;  // document ID, PZH
};

// The hook runs inside commit's transaction, before a kind's documents are selected again, which
// is the moment to imitate another user changing them.
void SetVoucherRunHookForTests(std::function<void(const QString& code)> hook) { runHook() = std::move(hook); }

// The roles ResolveRoles looks up. A descriptor using a role that is not listed here finds no code
// for it, and its kind fails when such a line is built.
const QStringList& RoleNames()
{
    static const QStringList names = {
        QStringLiteral("应收账款"),           QStringLiteral("应付账款"),     QStringLiteral("预收账款"),
        QStringLiteral("预付账款"),           QStringLiteral("其它应付款"),   QStringLiteral("组装费用"),
        QStringLiteral("主营业务收入"),       QStringLiteral("商品销售收入"), QStringLiteral("商品调拨收入"),
        QStringLiteral("主营业务成本"),       QStringLiteral("库存商品"),     QStringLiteral("待处理财产损溢"),
        QStringLiteral("待处理流动资产损溢"), QStringLiteral("应交税金"),     QStringLiteral("增值税"),
        QStringLiteral("进项税额"),           QStringLiteral("销项税额"),     QStringLiteral("财务费用"),
        QStringLiteral("现金折扣"),           QStringLiteral("原材料"),       QStringLiteral("生产成本"),
    };
    return names;
}

// The static initialiser runs once, however often this is called. The functions it calls may use
// RegisterKind but not FindKind, which would come back into the initialiser while it is still
// running.
void RegisterShippedKinds()
{
    static const bool done = [] {
        RegisterSalesKinds();
        RegisterPurchaseKinds();
        RegisterOrderAdvanceKinds();
        RegisterStockKinds();
        RegisterMoneyKinds();
        RegisterIncomeExpenseKinds();
        RegisterPartnerSettledKinds();
        return true;
    }();
    (void)done;
}

// A second registration under the same code replaces the first, in place, so a pointer already
// given out then shows the new description.
void RegisterKind(const KindDesc& kind)
{
    registry()[kind.code] = kind;
}

// Registers the shipped kinds first, so callers need no setup of their own. Null means the code is
// unknown.
const KindDesc* FindKind(const QString& code)
{
    RegisterShippedKinds();
    const auto it = registry().find(code);
    return it == registry().end() ? nullptr : &it->second;
}

// Only the first character counts, in either case: T, true and yes are ticked, while an empty text
// or one with a leading blank is not.
bool IsTicked(const QString& isMake)
{
    return isMake.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) ||
           isMake.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

// Unticked rows are returned too, with ticked false; RunKinds and UndoKinds skip them. The order
// by ID is also the order in which kinds are prepared and numbered.
QList<KindRow> LoadKindList(db::Connection& c)
{
    QList<KindRow> out;
    db::Query q(c, QStringLiteral("select ShortName, FullName, IsMake from GG_PZ "
                                  "where IsVoucher=:t order by ID"));
    q.bind(QStringLiteral("t"), QStringLiteral("T")).exec();
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), IsTicked(q.value(2).toString())});
    return out;
}

// Both ends belong to the period. With March as the period, 5 April becomes 31 March and 20
// February becomes 1 March; a disabled period returns the date as it is.
QDate Period::clamp(const QDate& d) const
{
    if (!enabled)
        return d;
    if (d < first)
        return first;
    if (d > last)
        return last;
    return d;
}

// Works on a copy because replace changes the string in place, and the message must keep its %s
// for the next call.
QString Period::refusal(const QString& what) const
{
    QString text = message;
    return text.replace(QStringLiteral("%s"), what);
}

// The last day is found by going one month on and one day back, which handles month lengths and
// leap years: 1 February 2024 gives 29 February. The %s stays in the message for refusal to fill
// in. When not enabled, year and month are not looked at.
Period BooksPeriod(bool enabled, int year, int month)
{
    Period p;
    p.enabled = enabled;
    if (!enabled)
        return p;
    p.first = QDate(year, month, 1);
    p.last = p.first.addMonths(1).addDays(-1);
    p.message = QStringLiteral("当前会计期间是") + QString::number(year) + QStringLiteral("年") +
                QString::number(month) + QStringLiteral("月。\r\r[%s]应该介于") + p.first.toString(fmt::ShortDate) +
                QStringLiteral("至") + p.last.toString(fmt::ShortDate) + QStringLiteral("之间。");
    return p;
}

// Returned by LastMakeDate in place of an invalid date when there is no machine voucher yet.
QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

// max over no rows is null, which dateOf turns into an invalid date and this into ZeroDate.
QDate LastMakeDate(db::Connection& c)
{
    const QDate d = dateOf(
        db::scalar(c, QStringLiteral("select max(RQ) from JZPZ_ZB where ") + kMachineCondition, machineParams()));
    return d.isValid() ? d : ZeroDate();
}

// A role without an account is kept with an empty code. That is no error here; it fails only the
// kinds that need the role. The codes are trimmed because the lines append sub-ledger codes to
// them, and padding would end up inside the account code.
QHash<QString, QString> ResolveRoles(db::Connection& c)
{
    QHash<QString, QString> codes;
    for (const QString& role : RoleNames())
        codes.insert(role, GetAccountCodeByName(c, role).trimmed());
    return codes;
}

// Reads nothing from the database; start has to be called before the first prepare, which numbers
// its documents from prefix_ and running_.
VoucherRun::VoucherRun(db::Connection& c, RunSettings settings) : c_(c), s_(std::move(settings)) {}

// The last number is read once, and prepare counts on from it in memory. The number is not
// reserved in the database by this.
void VoucherRun::start()
{
    prefix_ = vouchers::MachinePrefix(s_.makeDate, s_.operatorCode, QLatin1Char('9'));
    running_ = vouchers::LastRunningNumber(c_, prefix_);
}

// A run dropped before commit leaves the database as it was, since prepare only reads.
VoucherRun::~VoucherRun() = default;

namespace {

// The documents a kind takes: approved, unbooked, dated up to the end of the make date.
QString documentFilter(const KindDesc& desc)
{
    // Begins with a blank because it is put straight behind a table name. The same text serves the
    // first reading, the subqueries for the rows and the second look in commit; its placeholders
    // are filled by filterParams, extraCondition's by extraParams.
    return QStringLiteral(" where RQ<=:rq ") + desc.extraCondition + QStringLiteral(" and (PZH is null or PZH='') and SH=:sh");
}

Params filterParams(const KindDesc& desc, const QDate& makeDate)
{
    // The end of the day lets in documents that carry a time. There is no lower bound, so older
    // documents still unbooked are taken as well and booked under the make date.
    Params p{{QStringLiteral("rq"), QDateTime(makeDate, QTime(23, 59, 59))}, {QStringLiteral("sh"), QStringLiteral("T")}};
    p.append(desc.extraParams);
    return p;
}

// Spares the query for a kind whose lines read no such rows and which may have no such table.
bool readsRows(const KindDesc& desc, Rows rows)
{
    for (const VoucherDesc& v : desc.vouchers)
        for (const LineDesc& l : v.lines)
            if (l.rows == rows)
                return true;
    return false;
}

// The test includes the shape because the warehouse code is filled in for shape D alone. Both
// prepare, which probes for the column, and commit, which writes it, go by this answer.
bool writesWarehouse(const KindDesc& desc)
{
    for (const VoucherDesc& v : desc.vouchers)
        for (const LineDesc& l : v.lines)
            if (l.shape == Shape::D && l.sub == SubLedger::Warehouse)
                return true;
    return false;
}

// The rows of a settlement or detail table for all the kind's documents at once, by document, in
// XH order.
QHash<QString, QList<AccountRow>> readAccountRows(db::Connection& c, const KindDesc& desc, const QString& header,
                                                 const QString& filter, const Params& params, Rows rows)
{
    const db::Dialect& d = c.dialect();
    const bool settlement = rows == Rows::Settlement;
    const QString table = (settlement ? desc.settlement : desc.detail).sql(d);
    // Settlement rows have a fixed amount column; detail tables differ, so the kind names theirs.
    const QString amount = settlement ? QStringLiteral("JSJE") : desc.detailAmount;
    // Settlement rows of zero are left out in the query, so an unused method without an account
    // does no harm. Detail rows of zero are kept, need an account like the others and get a line.
    db::Query q(c, QStringLiteral("select s.ID, s.") + amount +
                       QStringLiteral(", s.KM1BM, s.KM2BM, s.KM3BM, s.KMBM, s.KMQC") +
                       (settlement ? QStringLiteral(", s.MC") : QString()) + QStringLiteral(" from ") + table +
                       QStringLiteral(" s where ") + (settlement ? QStringLiteral("s.JSJE<>0 and ") : QString()) +
                       QStringLiteral("s.ID in (select ID from ") + header + filter +
                       QStringLiteral(") order by s.ID, s.XH"));
    for (const auto& p : params)
        q.bind(p.first, p.second);
    q.exec();
    QHash<QString, QList<AccountRow>> out;
    while (q.next())
        out[q.value(0).toString()].append({vouchers::ToCents(q.value(1).toDouble()), q.value(2).toString(),
                                           q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                           q.value(6).toString(), settlement ? q.value(7).toString() : QString()});
    return out;
}

// A group of a document's detail rows: its code, name and the sum of its amounts.
struct GroupRow {
    QString code, name;
    qint64 amount = 0;
};

// The groups of the detail rows of all the kind's documents at once, by document, in code order.
// Each row's amount is taken in cents and added here, so a group's sum is exact on both kinds.
QHash<QString, QList<GroupRow>> readGroupRows(db::Connection& c, const KindDesc& desc, const LineDesc& line,
                                              const QString& header, const QString& filter, const Params& params)
{
    // Adjacent rows with the same code and name are merged, so the query's order matters. Rows of
    // 10.10 and 10.20 in one group become 1010 + 1020 = 2030 cents.
    const QString table = desc.detail.sql(c.dialect());
    const QString code = QStringLiteral("s.") + line.groupCode, name = QStringLiteral("s.") + line.groupName;
    db::Query q(c, QStringLiteral("select s.ID, ") + code + QStringLiteral(", ") + name + QStringLiteral(", s.") +
                       desc.detailAmount + QStringLiteral(" from ") + table +
                       QStringLiteral(" s where s.ID in (select ID from ") + header + filter +
                       QStringLiteral(") order by s.ID, ") + code + QStringLiteral(", ") + name);
    for (const auto& p : params)
        q.bind(p.first, p.second);
    q.exec();
    QHash<QString, QList<GroupRow>> out;
    while (q.next()) {
        QList<GroupRow>& groups = out[q.value(0).toString()];
        const QString groupCode = q.value(1).toString(), groupName = q.value(2).toString();
        const qint64 cents = vouchers::ToCents(q.value(3).toDouble());
        // Only the last group is compared; without the ordering by code and name a group could
        // appear twice.
        if (!groups.isEmpty() && groups.last().code == groupCode && groups.last().name == groupName)
            groups.last().amount += cents;
        else
            groups.append({groupCode, groupName, cents});
    }
    return out;
}

// Returns the first grouped line, and its code and name columns are used to read the groups for
// all grouped lines of the kind. Grouped lines in one kind therefore have to share those columns.
const LineDesc* groupedLine(const KindDesc& desc)
{
    for (const VoucherDesc& v : desc.vouchers)
        for (const LineDesc& l : v.lines)
            if (l.rows == Rows::Grouped)
                return &l;
    return nullptr;
}

QString failure(const KindOutcome& kind, const QString& reason)
{
    return QStringLiteral("根据[") + kind.name + QStringLiteral("]编制记帐凭证失败！原因：") + reason;
}

}  // namespace

// Builds the vouchers of one kind in memory. A failure stays with this kind and the run goes on;
// an unregistered kind gives an outcome with no failure and no documents.
KindOutcome VoucherRun::prepare(const KindRow& kind)
{
    auto p = std::make_shared<PreparedKind>();
    p->outcome = KindOutcome{kind.code, kind.name, false, {}, 0};
    KindOutcome& out = p->outcome;
    // Appended before anything can go wrong, so commit reports an outcome for each prepared kind,
    // failed and unregistered ones included.
    prepared_.append(p);
    const KindDesc* desc = FindKind(kind.code);
    p->desc = desc;
    if (!desc)
        return out;
    using Header = PreparedKind::Header;
    using Line = PreparedKind::Line;
    QList<Header>& headers = p->headers;
    QList<Line>& lines = p->lines;
    QList<QPair<QString, QString>>& booked = p->booked;
    const db::Dialect& d = c_.dialect();
    const QString header = desc->header.sql(d);
    const QString filter = documentFilter(*desc);
    const Params params = filterParams(*desc, s_.makeDate);
    try {
        // Voucher lines without the warehouse column fail the warehouse kinds here, alone, not
        // the run's one transaction.
        if (writesWarehouse(*desc))
            db::Query(c_, QStringLiteral("select CKBM from JZPZ_MX where 1=0")).exec();
        // The settlement and detail rows of all the kind's documents at once, when a line reads
        // them.
        const QHash<QString, QList<AccountRow>> settlement =
            readsRows(*desc, Rows::Settlement) ? readAccountRows(c_, *desc, header, filter, params, Rows::Settlement)
                                               : QHash<QString, QList<AccountRow>>();
        const QHash<QString, QList<AccountRow>> details =
            readsRows(*desc, Rows::Detail) ? readAccountRows(c_, *desc, header, filter, params, Rows::Detail)
                                           : QHash<QString, QList<AccountRow>>();
        const LineDesc* grouping = groupedLine(*desc);
        const QHash<QString, QList<GroupRow>> groups =
            grouping ? readGroupRows(c_, *desc, *grouping, header, filter, params) : QHash<QString, QList<GroupRow>>();

        // The documents are read before the transaction: nothing is written while
        // they are read.
        {
            // By date, then ID, so the running numbers follow the dates of the documents within a
            // kind.
            db::Query q(c_, QStringLiteral("select * from ") + header + filter + QStringLiteral(" order by RQ, ID"));
            for (const auto& p : params)
                q.bind(p.first, p.second);
            q.exec();
            while (q.next()) {
                const db::Record rec = q.record();
                // A set's own table lacking a column the kind reads fails the kind, rather than
                // booking empty codes or zero amounts.
                const auto field = [&](const QString& column) {
                    if (!rec.contains(column))
                        throw KindError(QStringLiteral("表[") + header + QStringLiteral("]缺少列[") + column +
                                        QStringLiteral("]。"));
                    return rec.value(column);
                };
                const auto text = [&](const QString& column) { return field(column).toString(); };
                const auto amountOf = [&](const QList<Term>& terms) {
                    qint64 sum = 0;
                    // Each column is turned into cents before it is added. YJS 100.10 less XJS
                    // 40.05 is 10010 - 4005 = 6005 cents. A null column counts as zero, while a
                    // column the table lacks fails the kind.
                    for (const Term& t : terms)
                        sum += t.sign * vouchers::ToCents(field(t.column).toDouble());
                    return sum;
                };
                const QString docId = text(QStringLiteral("ID"));
                // One number per document, shared by its vouchers. Numbers are used up even if the
                // kind fails later: after 12, a failing kind with three documents takes 13 to 15
                // and the next kind starts at 16.
                const QString pzh = vouchers::MachineNumber(prefix_, ++running_);
                // Recorded before the vouchers are built, so a document is marked as booked even
                // if its optional voucher is left out.
                booked.append({docId, pzh});
                const QString zy = text(QStringLiteral("ZY"));
                // BMBM is read only if the kind puts it on its lines; a table without that column
                // then does not fail a kind such as DBD.
                const QString dept = desc->departmentOnLines ? text(QStringLiteral("BMBM")) : QString();
                for (const VoucherDesc& v : desc->vouchers) {
                    // An optional voucher, such as the cost voucher of a sale, is left out when
                    // its deciding column is zero.
                    if (!v.madeWhen.isEmpty() && amountOf({{1, v.madeWhen}}) == 0)
                        continue;
                    const QString id = pzh + v.suffix;
                    // The header is kept even when all lines turn out to be skipped; a voucher
                    // without lines passes the balance check as zero against zero.
                    headers.append({id, pzh, docId});
                    int xh = 0;
                    qint64 debit = 0, credit = 0;
                    // Used for any role a line cannot do without: an empty code stops the kind
                    // rather than producing a line without an account.
                    const auto code = [&](const QString& role) {
                        const QString c = s_.roleCodes.value(role);
                        if (c.isEmpty())
                            throw KindError(QStringLiteral("科目[") + role +
                                            QStringLiteral("]没有对应的科目编码，单据[") + docId +
                                            QStringLiteral("]无法记帐。"));
                        return c;
                    };
                    // Finishes a line and adds it to the voucher's totals. The lines go through
                    // here, since an amount that bypassed the totals would escape the balance
                    // check.
                    const auto append = [&](Line l, const LineDesc& ld, qint64 amount,
                                            const QString* lineDept = nullptr) {
                        l.id = id;
                        // A fixed number also resets the counter, so an unnumbered line after a
                        // fixed 5 gets 6. Fixed numbers may run backwards, as in ASS, which writes
                        // 2 and then 1.
                        l.xh = ld.fixedXh ? ld.fixedXh : ++xh;
                        if (ld.fixedXh)
                            xh = ld.fixedXh;
                        l.zy = zy;
                        // The department comes from the group if there is one, else from the
                        // column the line names, else from the document.
                        l.bmbm = lineDept ? *lineDept : ld.department.isEmpty() ? dept : text(ld.department);
                        l.isDebit = ld.side == Side::Debit;
                        // Zero and negative amounts change sides and lose their sign. For PDD with
                        // ZJE -30.00, the stock line turns from debit into a credit of 30.00 and
                        // the opposite line from credit into a debit of 30.00; both lines must
                        // have bySign for the voucher to balance.
                        if (ld.bySign && amount <= 0) {
                            l.isDebit = !l.isDebit;
                            amount = -amount;
                        }
                        (l.isDebit ? l.debit : l.credit) = amount;
                        (l.isDebit ? debit : credit) += amount;
                        lines.append(l);
                    };
                    const auto copied = [&](const AccountRow& row) {
                        Line l;
                        l.km1 = row.km1;
                        l.km2 = row.km2;
                        l.km3 = row.km3;
                        l.kmbm = row.kmbm;
                        l.kmqc = row.kmqc;
                        return l;
                    };
                    for (const LineDesc& ld : v.lines) {
                        // The line is skipped when the match equals flagNegated. With flagValues T
                        // and a document holding T, a plain line is written and a negated one
                        // skipped; with another value it is the reverse.
                        if (!ld.flag.isEmpty() &&
                            ld.flagValues.contains(text(ld.flag).trimmed()) == ld.flagNegated)
                            continue;
                        if (ld.rows == Rows::Settlement) {
                            // The gate is a column of the document: when it is zero, the
                            // settlement rows are ignored even if there are some.
                            if (!ld.settlementGate.isEmpty() && amountOf({{1, ld.settlementGate}}) == 0)
                                continue;
                            for (const AccountRow& row : settlement.value(docId)) {
                                // A row without an account cannot be booked, and leaving it out
                                // would unbalance the voucher, so the kind fails with the method
                                // named.
                                if (row.kmbm.trimmed().isEmpty())
                                    throw KindError(QStringLiteral("结算方式[") + row.method +
                                                    QStringLiteral("]没有设置科目，单据[") + docId +
                                                    QStringLiteral("]无法记帐。"));
                                append(copied(row), ld, row.amount);
                            }
                            continue;
                        }
                        if (ld.rows == Rows::Detail) {
                            // A document without detail rows gets no lines from this; the balance
                            // check then decides whether the voucher can stand.
                            for (const AccountRow& row : details.value(docId)) {
                                if (row.kmbm.trimmed().isEmpty())
                                    throw KindError(QStringLiteral("单据[") + docId +
                                                    QStringLiteral("]的明细行没有设置科目，无法记帐。"));
                                append(copied(row), ld, row.amount);
                            }
                            continue;
                        }
                        if (ld.rows == Rows::Grouped) {
                            const QString role = ld.roles.value(0);
                            for (const GroupRow& g : groups.value(docId)) {
                                if (!ld.always && g.amount == 0)
                                    continue;
                                Line l;
                                l.km1 = code(role);
                                // The group's code is appended to the role's account: role code
                                // 1243 and group 01 would give 124301. The same group code goes to
                                // append as the department of the line.
                                l.km2 = l.kmbm = l.km1 + g.code;
                                l.kmqc = role + QStringLiteral(" - ") + g.name + QLatin1Char('(') + g.code +
                                         QLatin1Char(')');
                                append(l, ld, g.amount, &g.code);
                            }
                            continue;
                        }
                        const qint64 amount = amountOf(ld.amount);
                        // Lines of zero are dropped unless marked always. Roles are resolved after
                        // this, so a missing account code does not matter for a line that is not
                        // written.
                        if (!ld.always && amount == 0)
                            continue;
                        Line l;
                        const QStringList& r = ld.roles;
                        // The shape decides how the account levels are filled; in all of them kmbm
                        // is the account actually booked, equal to the deepest level for shapes A
                        // to D.
                        switch (ld.shape) {
                        case Shape::A:
                            l.km1 = l.kmbm = code(r.value(0));
                            l.kmqc = r.value(0);
                            break;
                        case Shape::C:
                            // Looks at the code directly because code() would throw. If the third
                            // level has no account, the line falls through to shape B and is
                            // booked on the first two roles.
                            if (!s_.roleCodes.value(r.value(2)).isEmpty()) {
                                l.km1 = code(r.value(0));
                                l.km2 = code(r.value(1));
                                l.km3 = l.kmbm = code(r.value(2));
                                l.kmqc = r.mid(0, 3).join(QStringLiteral(" - "));
                                break;
                            }
                            [[fallthrough]];
                        case Shape::B:
                            l.km1 = code(r.value(0));
                            l.km2 = l.kmbm = code(r.value(1));
                            l.kmqc = r.value(0) + QStringLiteral(" - ") + r.value(1);
                            break;
                        case Shape::D: {
                            // The second level is the role's account with the partner, department
                            // or warehouse code appended. Partner and warehouse codes also go to
                            // their own columns, dwbm and ckbm, which stay empty on the other
                            // lines.
                            QString subCode, subName;
                            switch (ld.sub) {
                            case SubLedger::Partner:
                                subCode = text(QStringLiteral("DWBM"));
                                subName = text(QStringLiteral("DWMC"));
                                l.dwbm = subCode;
                                break;
                            case SubLedger::Department:
                                // BMBM and BMMC unless the line names other columns, as the
                                // transfer does for its receiving and sending departments.
                                subCode = text(ld.subCode.isEmpty() ? QStringLiteral("BMBM") : ld.subCode);
                                subName = text(ld.subName.isEmpty() ? QStringLiteral("BMMC") : ld.subName);
                                break;
                            case SubLedger::Warehouse:
                                subCode = text(QStringLiteral("CKBM"));
                                subName = text(QStringLiteral("CKMC"));
                                l.ckbm = subCode;
                                break;
                            }
                            l.km1 = code(r.value(0));
                            l.km2 = l.kmbm = l.km1 + subCode;
                            l.kmqc = r.value(0) + QStringLiteral(" - ") + subName + QLatin1Char('(') + subCode +
                                     QLatin1Char(')');
                            break;
                        }
                        case Shape::E: {
                            // The account stands in the document itself, in five columns whose
                            // names start with the line's prefix. These are read as they are,
                            // without roles, so a blank account has to be checked here.
                            const QString& p = ld.accountPrefix;
                            l.km1 = text(p + QStringLiteral("KM1BM"));
                            l.km2 = text(p + QStringLiteral("KM2BM"));
                            l.km3 = text(p + QStringLiteral("KM3BM"));
                            l.kmbm = text(p + QStringLiteral("KMBM"));
                            l.kmqc = text(p + QStringLiteral("KMQC"));
                            if (l.kmbm.trimmed().isEmpty())
                                throw KindError(QStringLiteral("单据[") + docId + QStringLiteral("]的") +
                                                ld.accountName + QStringLiteral("没有设置科目，无法记帐。"));
                            break;
                        }
                        }
                        // After the switch, so that a text given by the line replaces the one the
                        // shape has built.
                        if (!ld.kmqc.isEmpty())
                            l.kmqc = ld.kmqc;
                        append(l, ld, amount);
                    }
                    // Compared per voucher, in cents, so no tolerance is needed: 110.00 against
                    // 117.00 fails, and so does a difference of 0.01. One unbalanced voucher fails
                    // the whole kind.
                    if (debit != credit)
                        throw KindError(QStringLiteral("单据[") + docId + QStringLiteral("]的凭证[") + id +
                                        QStringLiteral("]借贷不平衡：借方合计") + money(debit) +
                                        QStringLiteral("，贷方合计") + money(credit) + QStringLiteral("。"));
                }
            }
        }
    } catch (const KindError& e) {
        out.failed = true;
        out.message = failure(out, e.text());
    } catch (const db::DbError& e) {
        out.failed = true;
        out.message = failure(out, e.message());
    }
    if (out.failed) {
        // Documents read before the error may already have complete vouchers. All three lists are
        // emptied so that a kind is booked whole or not at all; an empty booked is what makes
        // commit skip it.
        headers.clear();
        lines.clear();
        booked.clear();
    }
    return out;
}

// Writes the prepared kinds in one transaction. Refusing a kind before its first write costs that
// kind only; an error after writing has begun takes back the whole run.
QList<KindOutcome> VoucherRun::commit()
{
    // Takes the list out of the run, so a second commit finds nothing and cannot write the same
    // vouchers twice.
    const QList<std::shared_ptr<PreparedKind>> kinds = std::exchange(prepared_, {});
    const db::Dialect& d = c_.dialect();
    const QDateTime rq(s_.makeDate, QTime(0, 0));
    // Kinds written but not yet committed; their document counts are set only after the commit has
    // succeeded.
    QList<PreparedKind*> written;
    try {
        bool any = false;
        for (const auto& p : kinds)
            any = any || !p->booked.isEmpty();
        if (any) {
            db::Transaction t(c_);
            for (const auto& p : kinds) {
                if (p->booked.isEmpty())
                    continue;
                if (runHook())
                    runHook()(p->outcome.code);
                const QString header = p->desc->header.sql(d);
                // The kind's documents as they stand now, held: one unapproved or booked since it
                // was read fails the kind before anything of it is written.
                QSet<QString> open;
                {
                    // In key order, as every run takes them.
                    db::Query q(c_, QStringLiteral("select ID from ") + header + documentFilter(*p->desc) +
                                        QStringLiteral(" order by ID") + d.forUpdate());
                    for (const auto& f : filterParams(*p->desc, s_.makeDate))
                        q.bind(f.first, f.second);
                    q.exec();
                    while (q.next())
                        open.insert(q.value(0).toString());
                }
                // The first document that is no longer open decides; the rest are not looked at.
                QString refusal;
                for (const auto& b : p->booked) {
                    if (open.contains(b.first))
                        continue;
                    db::Query q(c_, QStringLiteral("select SH, PZH from ") + header + QStringLiteral(" where ID=:id"));
                    q.bind(QStringLiteral("id"), b.first).exec();
                    // Chooses the wording only. Still approved and carrying a number means that
                    // another run has booked it; anything else, a deleted document included, is
                    // reported as changed by another user.
                    const bool bookedElsewhere = q.next() && q.value(0).toString() == QLatin1String("T") &&
                                                 !q.value(1).toString().trimmed().isEmpty();
                    refusal = bookedElsewhere
                                  ? QStringLiteral("另一工作站正在编制") + s_.makeDate.toString(fmt::ShortDate) +
                                        QStringLiteral("的记帐凭证，单据[") + b.first +
                                        QStringLiteral("]已由其记帐，请稍后再编制。")
                                  : QStringLiteral("单据[") + b.first +
                                        QStringLiteral("]已被其他用户修改(取消审核或已记帐)。");
                    break;
                }
                if (!refusal.isEmpty()) {
                    p->outcome.failed = true;
                    p->outcome.message = failure(p->outcome, refusal);
                    // Nothing of this kind has been written yet, so the transaction can go on with
                    // the next one.
                    continue;
                }
                // Repeats the conditions on approval and number, so a document is not overwritten
                // even where the select before did not hold it.
                const QString writeBack = QStringLiteral("update ") + header +
                                          QStringLiteral(" set PZH=:pzh where ID=:id and SH=:sh and (PZH is null "
                                                         "or PZH='')");
                for (const auto& b : p->booked) {
                    const int n = db::exec(c_, writeBack,
                                           {{QStringLiteral("pzh"), b.second},
                                            {QStringLiteral("id"), b.first},
                                            {QStringLiteral("sh"), QStringLiteral("T")}});
                    // Unlike the refusal above, this may come after other updates of the kind, so
                    // it throws and lets the whole transaction go.
                    if (n != 1)
                        throw KindError(QStringLiteral("单据[") + b.first +
                                        QStringLiteral("]已被其他用户修改(取消审核或已记帐)。"));
                }
                QList<QVariantList> headerRows, lineRows;
                headerRows.reserve(p->headers.size());
                // The values stand in the order of the JZPZ_ZB columns given to insertRows below.
                // The operator is entered as both ZDR and SHR, and SH is T from the start.
                for (const PreparedKind::Header& h : p->headers)
                    headerRows.append({h.id, rq, p->desc->word, 1, s_.operatorName, s_.operatorName,
                                       QStringLiteral("T"), p->outcome.code, p->outcome.name, h.docId, h.pzh});
                // Only the kinds booking a warehouse name the column (prepare checked it is there).
                const bool warehouse = writesWarehouse(*p->desc);
                lineRows.reserve(p->lines.size());
                for (const PreparedKind::Line& l : p->lines) {
                    // In the order of lineColumns. The unused side is null, not zero, and a line
                    // of zero amount still shows 0 on its own side.
                    lineRows.append({l.id, l.xh, l.zy, l.km1, l.km2, l.km3, l.kmbm, l.kmqc,
                                     l.isDebit ? QVariant(vouchers::FromCents(l.debit)) : QVariant(),
                                     l.isDebit ? QVariant() : QVariant(vouchers::FromCents(l.credit)), l.dwbm,
                                     l.bmbm});
                    // Last in the row, as CKBM is last in lineColumns; both additions hang on the
                    // same flag and have to stay together.
                    if (warehouse)
                        lineRows.last().append(l.ckbm);
                }
                QStringList lineColumns{QStringLiteral("ID"),     QStringLiteral("XH"),    QStringLiteral("ZY"),
                                        QStringLiteral("KM1BM"),  QStringLiteral("KM2BM"), QStringLiteral("KM3BM"),
                                        QStringLiteral("KMBM"),   QStringLiteral("KMQC"),  QStringLiteral("JFJE"),
                                        QStringLiteral("DFJE"),   QStringLiteral("DWBM"),  QStringLiteral("BMBM")};
                if (warehouse)
                    lineColumns << QStringLiteral("CKBM");
                insertRows(c_, QStringLiteral("JZPZ_ZB"),
                           {QStringLiteral("ID"), QStringLiteral("RQ"), QStringLiteral("PZZ"), QStringLiteral("FJS"),
                            QStringLiteral("ZDR"), QStringLiteral("SHR"), QStringLiteral("SH"), QStringLiteral("DJLX"),
                            QStringLiteral("DJMC"), QStringLiteral("DJID"), QStringLiteral("PZH")},
                           headerRows);
                insertRows(c_, QStringLiteral("JZPZ_MX"), lineColumns, lineRows);
                written.append(p.get());
            }
            t.commit();
        }
        // Reached only if no exception came, so after a rollback the counts remain 0.
        for (PreparedKind* p : written)
            p->outcome.documents = int(p->booked.size());
    } catch (const KindError& e) {
        // The run's transaction rolled back: no kind of it is booked.
        for (const auto& p : kinds)
            if (!p->outcome.failed && !p->booked.isEmpty())
                p->outcome = {p->outcome.code, p->outcome.name, true, failure(p->outcome, e.text()), 0};
    } catch (const db::DbError& e) {
        // The same: the database's words for every kind the transaction would have booked.
        for (const auto& p : kinds)
            if (!p->outcome.failed && !p->booked.isEmpty())
                p->outcome = {p->outcome.code, p->outcome.name, true, failure(p->outcome, e.message()), 0};
    }
    // In the order of the prepare calls, with kinds that failed or had no documents among them.
    QList<KindOutcome> out;
    for (const auto& p : kinds)
        out.append(p->outcome);
    return out;
}

// Frees the documents of one kind booked on the given day and deletes their vouchers, in one
// transaction. It goes by the vouchers' RQ, the make date, not by the dates of the documents.
KindOutcome UndoKind(db::Connection& c, const KindRow& kind, const QDate& date)
{
    KindOutcome out{kind.code, kind.name, false, {}, 0};
    const KindDesc* desc = FindKind(kind.code);
    if (!desc)
        return out;
    const Params day{{QStringLiteral("d1"), date.startOfDay()},
                     {QStringLiteral("d2"), QDateTime(date, QTime(23, 59, 59))},
                     {QStringLiteral("k"), kind.code}};
    // Starts at from so that it can follow a select, a subquery's select and a delete alike. All
    // three then mean the same vouchers.
    const QString vouchersOfDay = QStringLiteral("from JZPZ_ZB where RQ between :d1 and :d2 and DJLX=:k");
    try {
        db::Transaction t(c);
        // The documents one by one by their key (the vouchers name them in DJID): a join over an
        // unindexed PZH, or one the server plans without statistics, takes far longer.
        QStringList documents;
        {
            // distinct, because a sale's -1 and -2 vouchers name the same document, which is to be
            // freed and counted once. The list must be read before the vouchers are deleted.
            db::Query q(c, QStringLiteral("select distinct DJID ") + vouchersOfDay);
            for (const auto& p : day)
                q.bind(p.first, p.second);
            q.exec();
            while (q.next())
                documents << q.value(0).toString();
        }
        const QString free = QStringLiteral("update ") + desc->header.sql(c.dialect()) +
                             QStringLiteral(" set PZH=null where ID=:id");
        // Adds the rows actually updated; a document that no longer exists adds nothing.
        for (const QString& id : documents)
            out.documents += db::exec(c, free, {{QStringLiteral("id"), id}});
        // The lines go first: the subquery finds them through the headers, and with the headers
        // gone they would stay behind.
        db::exec(c, QStringLiteral("delete from JZPZ_MX where ID in (select ID ") + vouchersOfDay + QLatin1Char(')'),
                 day);
        db::exec(c, QStringLiteral("delete ") + vouchersOfDay, day);
        t.commit();
    } catch (const db::DbError& e) {
        out.failed = true;
        // The count may have grown before the error, but the updates behind it are not kept.
        out.documents = 0;
        out.message = kind.name + QStringLiteral("反制作记帐凭证失败！原因：") + e.message();
    }
    return out;
}

// Returns outcomes for the ticked kinds only. A kind failing in prepare does not stop those after
// it, and nothing is written until all of them have been prepared. progress may be empty.
QList<KindOutcome> RunKinds(db::Connection& c, const RunSettings& settings, const QList<KindRow>& kinds,
                            const std::function<void(const QString&)>& progress)
{
    QList<KindOutcome> out;
    VoucherRun run(c, settings);
    run.start();
    for (const KindRow& k : kinds) {
        if (!k.ticked)
            continue;
        if (progress)
            progress(QStringLiteral("正在编制") + k.name + QStringLiteral("..."));
        run.prepare(k);
    }
    // Every kind of the run in one transaction.
    out = run.commit();
    return out;
}

// Each kind has its own transaction here, so a failure leaves the kinds undone before it as they
// are, and the loop continues with the next.
QList<KindOutcome> UndoKinds(db::Connection& c, const QDate& date, const QList<KindRow>& kinds,
                             const std::function<void(const QString&)>& progress)
{
    QList<KindOutcome> out;
    for (const KindRow& k : kinds) {
        if (!k.ticked)
            continue;
        if (progress)
            progress(QStringLiteral("正在反编制") + k.name + QStringLiteral("..."));
        out.append(UndoKind(c, k, date));
    }
    return out;
}

}  // namespace voucherrun
