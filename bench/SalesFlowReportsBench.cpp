// The store summary, the slow movers, the single-item analysis and a medicine's buyers on the
// chain-sized set (bench/StockData.h: its sales of one year over 50 departments, 20 of them
// marked as stores here), each timed in turn with a hand-written libpq / sqlite3 reference of the
// same rows. Goals on PostgreSQL: the store summary of a month < 1 s, the first page of the slow
// movers and of the single-item analysis < 1 s, one medicine's buyers over the year < 0.2 s.
// Run by hand: build/bin/bench_sales_flow_reports (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "PlainDb.h"
#include "StockData.h"
#include "MedicineFlow.h"
#include "SingleItems.h"
#include "SlowMovers.h"
#include "session/DMForm.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kStores = 20;

TFormDM& administrator(db::Connection& c)
{
    static QTemporaryDir folder;
    static TFormDM dm(folder.path());
    dm.LoginName = QStringLiteral("admin");
    if (!dm.MainConnection.isOpen())
        dm.MainConnection.open(c.params());
    return dm;
}

// The documents name the partner W01; the first 20 departments are stores (top level), the
// others departments of no store.
bench::StockData* prepared(benchmark::State& state, db::Kind kind)
{
    bench::StockData& d = bench::shared<bench::StockData>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    if (db::scalar(d.conn, "select count(*) from BM_WLDW where BM='W01'").toInt() == 0)
        db::exec(d.conn, "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG) values ('W01', '往来单位', 1, 'T')");
    if (db::scalar(d.conn, "select count(*) from BM_BM where FL='*'").toInt() == 0) {
        db::exec(d.conn, "update BM_BM set FL='*' where BM<=:last", {{"last", QStringLiteral("%1").arg(kStores, 2, 10, QChar('0'))}});
        db::exec(d.conn, "update BM_BM set FL='00' where FL is null or FL<>'*'");
    }
    // The summary lists only medicines of a listed category.
    if (db::scalar(d.conn, "select count(*) from BM_YPLB").toInt() == 0)
        db::exec(d.conn, "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) select distinct LB, LB, '*', 0, 'T' from BM_YP");
    return &d;
}

QDate day(int month, int dayOfMonth) { return QDate(bench::StockData::Year(), month, dayOfMonth); }

std::string text(const QDate& d, const char* time)
{
    return (d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + QLatin1String(time)).toStdString();
}

// The references: the same rows by hand, through the plain connections.
class Reference {
public:
    explicit Reference(const db::ConnectParams& p)
    {
        if (p.kind == db::Kind::PostgreSQL)
            pg_ = std::make_unique<plain::Pg>(p);
        else
            lite_ = std::make_unique<plain::Lite>(p);
    }

    // Per medicine and store (the stores' codes are the departments' first two characters): the
    // month's quantity sold and the quantity owned now, pivoted into one row per medicine.
    size_t storeSummary(const std::string& from, const std::string& to)
    {
        static const char* const sql =
            "SELECT A.YPBM, substr(A.BMBM,1,2) AS S, SUM(A.XS), SUM(A.KC) FROM ("
            "SELECT M.YPBM, Z.BMBM, M.SL AS XS, 0 AS KC FROM XSD_ZB Z JOIN XSD_MX M ON M.ID=Z.ID "
            "WHERE Z.RQ BETWEEN %s AND %s AND Z.SH='T' UNION ALL SELECT YPBM, BMBM, 0, KCSL FROM KC_KCDTB) A "
            "GROUP BY A.YPBM, substr(A.BMBM,1,2)";
        std::map<std::string, std::vector<double>> rows;
        const auto take = [&](std::string_view medicine, std::string_view store, double xs, double kc) {
            const int s = std::atoi(std::string(store).c_str());
            if (s < 1 || s > kStores)
                return;
            auto& row = rows[std::string(medicine)];
            row.resize(2 * kStores);
            row[size_t(2 * (s - 1))] += kc;
            row[size_t(2 * (s - 1) + 1)] += xs;
        };
        if (pg_) {
            if (!summaryPrepared_) {
                pg_->prepare("summary", format(sql, "$1::timestamp", "$2::timestamp").c_str());
                summaryPrepared_ = true;
            }
            const plain::PgResult r = pg_->exec("summary", {from.c_str(), to.c_str()});
            for (int i = 0; i < r.rows(); ++i)
                take(r.text(i, 0), r.text(i, 1), r.number(i, 2), r.number(i, 3));
        } else {
            if (!summary_)
                summary_ = lite_->prepare(format(sql, "?1", "?2"));
            summary_->bind(1, from).bind(2, to);
            while (summary_->step())
                take(summary_->text(0), summary_->text(1), summary_->number(2), summary_->number(3));
            summary_->reset();
        }
        return rows.size();
    }

    // One medicine's approved lines of the year with the customer, newest first.
    int buyers(const std::string& medicine, const std::string& from, const std::string& to)
    {
        static const char* const sql =
            "SELECT Z.ID, Z.RQ, Z.DWBM, Z.DWMC, W.DZ, W.DH, W.SJ, M.SCPH, M.YXQZ, M.SL, M.DJ, M.JE, M.XSCB, M.XSML, Z.BMMC "
            "FROM XSD_MX M JOIN XSD_ZB Z ON Z.ID=M.ID JOIN BM_WLDW W ON W.BM=Z.DWBM WHERE M.YPBM=%s AND Z.SH='T' "
            "AND Z.RQ BETWEEN %s AND %s ORDER BY Z.RQ DESC, Z.ID DESC";
        int n = 0;
        if (pg_) {
            if (!buyersPrepared_) {
                pg_->prepare("buyers", format3(sql, "$1", "$2::timestamp", "$3::timestamp").c_str());
                buyersPrepared_ = true;
            }
            const plain::PgResult r = pg_->exec("buyers", {medicine.c_str(), from.c_str(), to.c_str()});
            for (int i = 0; i < r.rows(); ++i)
                n += r.length(i, 0) > 0;
            return n;
        }
        if (!buyers_)
            buyers_ = lite_->prepare(format3(sql, "?1", "?2", "?3"));
        buyers_->bind(1, medicine).bind(2, from).bind(3, to);
        while (buyers_->step())
            n += !buyers_->text(0).empty();
        buyers_->reset();
        return n;
    }

    ~Reference()
    {
        summary_.reset();
        buyers_.reset();
    }

private:
    static std::string format(const char* sql, const char* a, const char* b)
    {
        std::string s(sql);
        s.replace(s.find("%s"), 2, a);
        s.replace(s.find("%s"), 2, b);
        return s;
    }
    static std::string format3(const char* sql, const char* a, const char* b, const char* c)
    {
        std::string s(sql);
        s.replace(s.find("%s"), 2, a);
        s.replace(s.find("%s"), 2, b);
        s.replace(s.find("%s"), 2, c);
        return s;
    }
    std::unique_ptr<plain::Pg> pg_;
    std::unique_ptr<plain::Lite> lite_;
    std::unique_ptr<plain::LiteStmt> summary_, buyers_;
    bool summaryPrepared_ = false, buyersPrepared_ = false;
};

void storeSummary(benchmark::State& state, db::Kind kind)
{
    bench::StockData* d = prepared(state, kind);
    if (!d)
        return;
    TFormDM& dm = administrator(d->conn);
    const QList<sales::Store> stores = sales::SummaryStores(dm);
    sales::StoreSummaryFilters f;
    f.from = day(6, 1);
    f.to = day(6, 30);
    Reference reference(d->conn.params());
    bench::Alternating turns;
    int rows = 0;
    size_t referenceRows = 0;
    for (auto _ : state)
        turns.inTurn(
            [&] {
                ResultTable out(dm.MainConnection);
                out.AddColumns(sales::StoreSummaryColumns(stores));
                sales::ReadStoreSummary(dm, stores, f, out);
                rows = out.count();
            },
            [&] { referenceRows = reference.storeSummary(text(f.from, "00:00:00"), text(f.to, "23:59:59")); });
    turns.report(state);
    state.counters["rows"] = rows;
    state.counters["reference_rows"] = double(referenceRows);
    state.counters["stores"] = double(stores.size());
    state.counters["lines"] = double(d->lines);
}

// The first page as the window shows it: the count, then 50 rows.
template <class MakeQuery>
void firstPage(benchmark::State& state, db::Kind kind, MakeQuery make)
{
    bench::StockData* d = prepared(state, kind);
    if (!d)
        return;
    TFormDM& dm = administrator(d->conn);
    int count = 0, rows = 0;
    for (auto _ : state) {
        PagedResult r(dm.MainConnection, make(dm));
        r.Open();
        count = r.count();
        rows = int(r.ReadNext().rows.size());
    }
    state.counters["count"] = count;
    state.counters["rows"] = rows;
    state.counters["lines"] = double(d->lines);
}

void slowMovers(benchmark::State& state, db::Kind kind)
{
    firstPage(state, kind, [](TFormDM& dm) {
        sales::SlowMoverFilters f;
        f.from = day(6, 1);
        f.to = day(6, 30);
        f.threshold = 5;
        return sales::SlowMoversQuery(dm, f);
    });
}

void singleItems(benchmark::State& state, db::Kind kind)
{
    firstPage(state, kind, [](TFormDM& dm) {
        sales::SingleItemFilters f;
        f.from = day(6, 1);
        f.to = day(6, 30);
        return sales::SingleItemQuery(dm, f, 2);
    });
}

void buyers(benchmark::State& state, db::Kind kind)
{
    bench::StockData* d = prepared(state, kind);
    if (!d)
        return;
    TFormDM& dm = administrator(d->conn);
    const QString medicine = bench::StockData::AverageMedicine();
    Reference reference(d->conn.params());
    bench::Alternating turns;
    int rows = 0, referenceRows = 0;
    for (auto _ : state)
        turns.inTurn(
            [&] {
                ResultTable out(dm.MainConnection);
                out.AddColumns(sales::MedicineFlowColumns());
                sales::ReadMedicineFlow(dm, day(1, 1), day(12, 31), medicine, QString(), out);
                rows = out.count();
            },
            [&] { referenceRows = reference.buyers(medicine.toStdString(), text(day(1, 1), "00:00:00"), text(day(12, 31), "23:59:59")); });
    turns.report(state);
    state.counters["rows"] = rows;
    state.counters["reference_rows"] = referenceRows;
}

#define FLOW_BENCH(name, f, kind)                                                                 \
    void BM_##name(benchmark::State& s) { f(s, kind); }                                           \
    BENCHMARK(BM_##name)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

FLOW_BENCH(StoreSummaryMonthPostgreSQL, storeSummary, db::Kind::PostgreSQL);
FLOW_BENCH(SlowMoversFirstPagePostgreSQL, slowMovers, db::Kind::PostgreSQL);
FLOW_BENCH(SingleItemsFirstPagePostgreSQL, singleItems, db::Kind::PostgreSQL);
FLOW_BENCH(MedicineBuyersYearPostgreSQL, buyers, db::Kind::PostgreSQL);
FLOW_BENCH(StoreSummaryMonthSQLite, storeSummary, db::Kind::SQLite);
FLOW_BENCH(SlowMoversFirstPageSQLite, slowMovers, db::Kind::SQLite);
FLOW_BENCH(SingleItemsFirstPageSQLite, singleItems, db::Kind::SQLite);
FLOW_BENCH(MedicineBuyersYearSQLite, buyers, db::Kind::SQLite);

}  // namespace
