/*
 * Builds one medicine's ledger from the document movements and hands it out whole or in pages with
 * a running balance. The StockLedger constructor reads the sums before the range and inside it
 * once; rows, pages and the state are then worked out from these stored sums and the movements the
 * period query returns. The totals rows have keys of their own, so a page can begin or stop at
 * them as at a movement. LedgerPages remembers the last key it gave out and asks for the rows
 * after it.
 */
#include "StockLedger.h"

#include "db/Db.h"
#include "docs/DocumentHelpers.h"  // SqlDateRange
#include "report/ResultTable.h"  // RoundShown

#include <QStringList>
#include <algorithm>

namespace reports {

using report::Movement;
using report::MovementKey;
using report::MovementSums;

namespace {
// Places of the totals rows among a day's keys: the opening comes before the movements of the
// first day, the other two after those of the last. A movement kind therefore needs a sort from 1
// to 97; at 98 or more, move() would skip it and isTotal() would take it for a total.
constexpr int kOpeningSort = 0, kPeriodSort = 98, kClosingSort = 99;
// The balance columns keep the ledger's four places; below that is the noise of adding doubles.
constexpr int kBalanceDecimals = 4;

QList<const report::MovementKind*> ledgerKinds()
{
    QList<const report::MovementKind*> kinds;
    for (const report::MovementKind& k : report::LedgerKinds())
        kinds << &k;
    return kinds;
}

bool allBatches(const QString& receiptBatch) { return receiptBatch.isEmpty() || receiptBatch == kAllBatches; }


// Gives a blank in place of 0. move() reads a blank back as 0, so the balance loses nothing.
std::optional<double> unlessZero(double value)
{
    return value == 0 ? std::nullopt : std::optional<double>(value);
}

}  // namespace

bool OpeningStockInYear(db::Connection& c, int year)
{
    const SqlFilter range = SqlDateRange(QDate(year, 1, 1), QDate(year, 12, 31), QStringLiteral("year"));
    SqlFilter f = range;
    f.params.append({QStringLiteral("sh"), QStringLiteral("T")});
    db::Query q(c, QStringLiteral("select 1 from QCKCD_ZB where SH = :sh and RQ between ") + range.sql +
                       c.dialect().limit(1));
    f.bindTo(q);
    q.exec();
    return q.next();
}

// A refused range raises no exception: the constructor returns early with message_ set, the sums
// at their defaults and period_ empty. The paging methods must therefore test message_ before they
// touch period_.
StockLedger::StockLedger(db::Connection& connection, const TFormDM& rights, const StockLedgerRequest& request,
                         int priceDecimals)
    : request_(request), priceDecimals_(priceDecimals)
{
    // The year of the last day decides. With an opening stock in that year, a range from March to
    // May has January and February in its opening total. A range from the December before to
    // January is refused, as an accumulation from 1 January cannot cover December.
    if (OpeningStockInYear(connection, request.to.year())) {
        accumulatedFrom_ = QDate(request.to.year(), 1, 1);
        if (request.from.year() != request.to.year()) {
            message_ = QStringLiteral("日期范围不能跨年度！");
            return;
        }
    } else {
        accumulatedFrom_ = QDate(1899, 1, 1);
    }
    report::ReportScope scope;
    scope.department = request.department;
    scope.departmentMatch = report::DepartmentMatch::Prefix;
    scope.warehouse = request.warehouse;
    scope.medicine = request.medicine;
    if (!allBatches(request.receiptBatch)) {
        scope.receiptBatch = request.receiptBatch;
        scope.batch = request.batch;
    }
    // From the earlier of the two, so that the rows from the range's first day on are the range's
    // rows (a range from before 1899 has no opening rows).
    scope.from = std::min(accumulatedFrom_, request.from);
    scope.to = request.to;
    const report::MovementQuery all(connection, rights, ledgerKinds(), report::Valuation::Cost, scope);
    scope.from = request.from;
    period_.emplace(connection, rights, ledgerKinds(), report::Valuation::Cost, scope);

    // The opening and the period in one reading: the rows before the range's first day and the rest.
    const report::MovementQuery::SplitSums sums = all.sumsSplitAt(openingKey());
    // In and out are kept apart, and a balance is their difference. An opening of 100 in and 60
    // out with a period of 20 in and 5 out closes at 120 in and 65 out, a balance of 55.
    openingSums_ = report::Total(sums.before);
    periodSums_ = report::Total(sums.from);
    closingSums_ = openingSums_;
    closingSums_ += periodSums_;
}

// Sorts after all movements of earlier days and before those of the first day, so it serves both
// as the opening row's key and as the point where the sums are split.
MovementKey StockLedger::openingKey() const { return {request_.from, kOpeningSort, {}, {}, 0}; }
MovementKey StockLedger::closingKey(int sort) const { return {request_.to, sort, {}, {}, 0}; }

// Movements before the range show as one opening row and are not counted singly. A range without
// movements still has 3 rows, a refused one 0.
qint64 StockLedger::rowCount() const { return message_.isEmpty() ? periodSums_.rows + 3 : 0; }

LedgerRow StockLedger::total(const QString& caption, const QDate& day, int sort, const MovementSums& sums) const
{
    LedgerRow r;
    r.SORT = sort;
    r.RQ = day;
    r.key = {day, sort, {}, {}, 0};
    r.LX = QStringLiteral("【") + caption + QStringLiteral("】");
    // Signed: a negative sum still moves the balance; only 0 is left blank.
    r.RKSL = unlessZero(sums.inQty);
    r.RKJE = unlessZero(sums.inAmount);
    r.CKSL = unlessZero(sums.outQty);
    r.CKJE = unlessZero(sums.outAmount);
    // The price is the average over the sum: 25 for 10 pieces gives 2.5. With a quantity of 0 or
    // below it stays blank.
    if (sums.inQty > 0)
        r.RKDJ = RoundShown(sums.inAmount / sums.inQty, priceDecimals_);
    if (sums.outQty > 0)
        r.CKDJ = RoundShown(sums.outAmount / sums.outQty, priceDecimals_);
    return r;
}

LedgerRow StockLedger::movement(const Movement& m) const
{
    LedgerRow r;
    r.SORT = m.key.sort;
    r.RQ = m.key.day;
    r.key = m.key;
    r.LX = m.kind ? m.kind->name() : QString();
    r.ID = m.key.id;
    r.ZY = m.summary.left(98);
    r.SCPH = m.key.batch;
    r.JBRMC = m.handler;
    r.RKSL = m.inQty;
    r.RKDJ = m.inPrice;
    r.RKJE = m.inAmount;
    r.CKSL = m.outQty;
    r.CKDJ = m.outPrice;
    r.CKJE = m.outAmount;
    return r;
}

namespace {
// Adds what the row moves (sign -1: takes it away); totals of the period and the close move nothing.
void move(MovementSums& run, const LedgerRow& r, int sign = 1)
{
    // The opening row passes, since its columns carry the sums the balance starts with. The two
    // later totals repeat what was already added and would count it twice.
    if (r.SORT >= kPeriodSort)
        return;
    run.inQty += sign * r.RKSL.value_or(0);
    run.inAmount += sign * r.RKJE.value_or(0);
    run.outQty += sign * r.CKSL.value_or(0);
    run.outAmount += sign * r.CKJE.value_or(0);
}
}  // namespace

// The start depends on the first row: an opening row starts from zero and adds its own sums, a
// movement starts from carried, and a page of nothing but end totals starts from the closing sums.
// Opening 10, then 5 in and 3 out, shows 10, 15 and 12, and 12 again on both end totals.
void StockLedger::balance(QList<LedgerRow>& rows, const MovementSums& carried) const
{
    if (rows.isEmpty())
        return;
    MovementSums run;
    const LedgerRow& first = rows.first();
    if (first.SORT >= kPeriodSort)
        run = closingSums_;
    else if (first.SORT != kOpeningSort)
        run = carried;
    for (LedgerRow& r : rows) {
        move(run, r);
        const double qty = RoundShown(run.inQty - run.outQty, kBalanceDecimals);
        const double amount = RoundShown(run.inAmount - run.outAmount, kBalanceDecimals);
        r.JCSL = unlessZero(qty);
        r.JCJE = unlessZero(amount);
        // A quantity of 0.0001 or less, negative ones included, has no average; dividing by it
        // would fail or give a meaningless price.
        r.CBJJ = qty > 0.0001 ? std::optional<double>(RoundShown(amount / qty, priceDecimals_)) : std::nullopt;
    }
}

QList<LedgerRow> StockLedger::pageAfter(const std::optional<MovementKey>& after, int size) const
{
    QList<LedgerRow> out;
    if (!message_.isEmpty())
        return out;
    const auto room = [&] { return size <= 0 || out.size() < size; };
    const auto follows = [&](const MovementKey& k) { return !after || *after < k; };
    const bool opening = follows(openingKey());
    if (opening)
        out << total(QStringLiteral("期初合计"), request_.from, kOpeningSort, openingSums_);
    // A page starting at a movement carries in the opening and the period's rows before it.
    MovementSums carried = openingSums_;
    bool exhausted = true;
    if (room() && follows(closingKey(kPeriodSort))) {
        const int want = size <= 0 ? 0 : size - int(out.size());
        MovementSums before;
        // The sums of the range's rows before the page are needed only when the opening row is not
        // on it; otherwise balance() starts at that row and ignores carried.
        const QList<Movement> moves = period_->rowsAfter(after, want, opening ? nullptr : &before);
        carried += before;
        for (const Movement& m : moves)
            out << movement(m);
        // A full count may mean that more movements follow, so the totals wait for the next page.
        // With 48 movements and a size of 50, the first page holds the opening, the movements and
        // the period total; the closing total comes alone on the second.
        exhausted = want == 0 || moves.size() < want;
    }
    if (exhausted) {
        if (room() && follows(closingKey(kPeriodSort)))
            out << total(QStringLiteral("本期合计"), request_.to, kPeriodSort, periodSums_);
        if (room() && follows(closingKey(kClosingSort)))
            out << total(QStringLiteral("期未合计"), request_.to, kClosingSort, closingSums_);
    }
    balance(out, carried);
    return out;
}

// Filled from the end backwards: closing total, period total, the latest movements, and the
// opening row only if the movements run out before the places do. Unlike in pageAfter(), size 0
// gives no rows.
QList<LedgerRow> StockLedger::lastPage(int size) const
{
    QList<LedgerRow> out;
    if (!message_.isEmpty() || size <= 0)
        return out;
    out << total(QStringLiteral("期未合计"), request_.to, kClosingSort, closingSums_);
    if (size > 1)
        out.prepend(total(QStringLiteral("本期合计"), request_.to, kPeriodSort, periodSums_));
    const int want = size - int(out.size());
    if (want > 0) {
        const QList<Movement> moves = period_->rowsBefore(std::nullopt, want);
        for (auto m = moves.rbegin(); m != moves.rend(); ++m)
            out.prepend(movement(*m));
        if (moves.size() < want)
            out.prepend(total(QStringLiteral("期初合计"), request_.from, kOpeningSort, openingSums_));
    }
    // The page ends the ledger: it carries in the closing sums less its own rows.
    MovementSums carried = closingSums_;
    // Finds the carry without another query: with a closing balance of 12 and 3 out on the page,
    // the page starts from 15.
    for (const LedgerRow& r : out)
        move(carried, r, -1);
    balance(out, carried);
    return out;
}

StockLedgerState StockLedger::state() const
{
    StockLedgerState s;
    s.department = request_.department;
    s.warehouse = request_.department == QLatin1String("%") ? QStringLiteral("%") : request_.warehouse;
    s.medicine = request_.medicine;
    if (!allBatches(request_.receiptBatch)) {
        s.receiptBatch = request_.receiptBatch;
        s.batch = request_.batch;
    }
    s.startText = request_.from.toString(Qt::ISODate);
    s.endText = request_.to.toString(Qt::ISODate);
    if (message_.isEmpty()) {
        s.closingQuantity = RoundShown(closingSums_.inQty - closingSums_.outQty, kBalanceDecimals);
        s.closingAmount = RoundShown(closingSums_.inAmount - closingSums_.outAmount, kBalanceDecimals);
    }
    return s;
}

StockLedgerResult StockLedger::run() const
{
    StockLedgerResult r;
    r.message = message_;
    r.rows = pageAfter(std::nullopt, 0);
    r.state = state();
    return r;
}

namespace {
QVariant shown(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }
}  // namespace

// LedgerPage() fills its rows by position, so a column added, removed or moved here must change
// there as well.
QList<ResultColumn> StockLedgerColumns()
{
    const auto number = [](const char* field, const char* title, bool cost = false) {
        ResultColumn c;
        c.field = QString::fromLatin1(field);
        c.type = QStringLiteral("numeric");
        c.title = QString::fromUtf8(title);
        c.cost = cost;
        return c;
    };
    const auto text = [](const char* field, const char* title, int width, bool shown = true) {
        ResultColumn c;
        c.field = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.shown = shown;
        return c;
    };
    ResultColumn sort = text("SORT", "", 40, false);
    sort.type = QStringLiteral("int");
    return {sort,
            text("RQ", "单据日期", 80),
            text("LX", "单据类型", 90),
            text("ID", "单据编号", 110),
            text("ZY", "摘要", 160, false),
            text("SCPH", "生产批号", 80),
            number("RKSL", "增加|数量"),
            number("RKDJ", "增加|单价", true),
            number("RKJE", "增加|金额", true),
            number("CKSL", "减少|数量"),
            number("CKDJ", "减少|单价", true),
            number("CKJE", "减少|金额", true),
            number("JCSL", "结存|数量"),
            number("CBJJ", "结存|均价", true),
            number("JCJE", "结存|金额", true),
            text("JBRMC", "经办人", 70)};
}

const QStringList& LedgerFields()
{
    static const QStringList fields = [] {
        QStringList out;
        for (const ResultColumn& c : StockLedgerColumns())
            out << c.field;
        return out;
    }();
    return fields;
}

ResultPage LedgerPage(const QList<LedgerRow>& rows)
{
    ResultPage page;
    page.fields = LedgerFields();
    page.rows.reserve(rows.size());
    for (const LedgerRow& r : rows) {
        if (r.isTotal())
            page.totalsRows.insert(int(page.rows.size()));
        page.rows.append({r.SORT, r.RQ.toString(QStringLiteral("yyyy-MM-dd")), r.LX, r.ID, r.ZY, r.SCPH, shown(r.RKSL),
                          shown(r.RKDJ), shown(r.RKJE), shown(r.CKSL), shown(r.CKDJ), shown(r.CKJE), shown(r.JCSL),
                          shown(r.CBJJ), shown(r.JCJE), r.JBRMC});
    }
    return page;
}

LedgerPages::LedgerPages(std::shared_ptr<const StockLedger> ledger, int pageSize, int readWholeUpTo)
    : ledger_(std::move(ledger)), pageSize_(std::max(1, pageSize)), readWholeUpTo_(readWholeUpTo)
{
}

ResultPage LedgerPages::taken(const QList<LedgerRow>& rows)
{
    if (!rows.isEmpty())
        after_ = rows.last().key;
    return LedgerPage(rows);
}

ResultPage LedgerPages::ReadNext()
{
    if (atEnd_)
        return LedgerPage({});
    // A short ledger comes as one page. atEnd_ has to be set with it, or the next call would
    // return all the rows again.
    if (ledger_->rowCount() <= readWholeUpTo_) {
        atEnd_ = true;
        return taken(ledger_->pageAfter(std::nullopt, 0));
    }
    const QList<LedgerRow> rows = ledger_->pageAfter(after_, pageSize_);
    // A full page leaves the end open: 250 rows at 50 a page give five full pages, then an empty
    // one that sets atEnd_.
    if (rows.size() < pageSize_)
        atEnd_ = true;
    return taken(rows);
}

// Cuts the last page where reading forward would cut it: 203 rows at 50 a page give the last 3,
// 250 give the last 50. Afterwards ReadNext() returns empty pages until Restart().
ResultPage LedgerPages::ReadLast()
{
    Restart();
    if (ledger_->rowCount() <= readWholeUpTo_)
        return ReadNext();
    const qint64 rest = ledger_->rowCount() % pageSize_;
    atEnd_ = true;
    return taken(ledger_->lastPage(rest == 0 ? pageSize_ : int(rest)));
}

void LedgerPages::Restart()
{
    after_.reset();
    atEnd_ = false;
}

std::unique_ptr<PageSource> LedgerPages::Reader() const
{
    return std::make_unique<LedgerPages>(ledger_, pageSize_, readWholeUpTo_);
}

QList<LedgerBatch> LedgerBatches(db::Connection& connection, const QString& medicine, const QString& costMethod)
{
    QList<LedgerBatch> out;
    if (costMethod != QLatin1String("M")) {
        const db::Name tables[] = {"QCKCD_MX", "RKD_MX", "THD_MX", "DBD_MX", "BYD_MX", "PDD_MX", "XTD_MX", "XSD_MX"};
        const db::Dialect& d = connection.dialect();
        QStringList parts;
        SqlFilter f;
        for (const db::Name& t : tables) {
            const QString p = QStringLiteral("yp%1").arg(parts.size());
            // Null and empty batches become equal and union drops duplicates, so a batch both
            // received and sold is listed once. Each part binds a parameter of its own, yp0 to
            // yp7.
            parts << QStringLiteral("select COALESCE(RKPH, '') as RKPH, COALESCE(SCPH, '') as SCPH from %1 where YPBM = :%2")
                         .arg(t.sql(d), p);
            f.params.append({p, medicine});
        }
        db::Query q(connection, parts.join(QStringLiteral(" union ")) + QStringLiteral(" order by 1, 2"));
        f.bindTo(q);
        q.exec();
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString()});
    }
    out.append({kAllBatches, QString()});
    return out;
}

}  // namespace reports
