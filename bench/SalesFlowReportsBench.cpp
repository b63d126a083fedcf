// The store summary, the slow movers, the single-item analysis and a medicine's buyers on the
// chain-sized set (bench/StockData.h ChainSalesData: 10 million sales lines over three years, the
// last one measured, over 50 departments, 20 of them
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
    bench::StockData& d = bench::shared<bench::ChainSalesData>(kind);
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
    // month's quantity sold and the quantity owned now, pivoted into one row per medicine. Listed
    // as the report lists them: every medicine of a listed category sold in the period or with a
    // stock row in any department, its descriptive columns beside the store pairs.
    struct SummaryRow {
        std::vector<double> stores;
        std::vector<std::string> medicine;
    };
    size_t storeSummary(const std::string& from, const std::string& to)
    {
        static const char* const sql =
            "SELECT A.YPBM, substr(A.BMBM,1,2) AS S, SUM(A.XS), SUM(A.KC) FROM ("
            "SELECT M.YPBM, Z.BMBM, M.SL AS XS, 0 AS KC FROM XSD_ZB Z JOIN XSD_MX M ON M.ID=Z.ID "
            "WHERE Z.RQ BETWEEN %s AND %s AND Z.SH='T' UNION ALL SELECT YPBM, BMBM, 0, KCSL FROM KC_KCDTB) A "
            "GROUP BY A.YPBM, substr(A.BMBM,1,2)";
        static const char* const medicines =
            "SELECT Y.BM, Y.TM, Y.MC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, L.MC, Y.JLDW, Y.YXFL, Y.PFJ, Y.LSJ, Y.HYJ, Y.JJ "
            "FROM BM_YP Y JOIN BM_YPLB L ON L.BM=Y.LB";
        std::map<std::string, SummaryRow> rows;
        const auto take = [&](std::string_view medicine, std::string_view store, double xs, double kc) {
            auto& row = rows[std::string(medicine)];
            row.stores.resize(2 * kStores);
            const int s = std::atoi(std::string(store).c_str());
            if (s < 1 || s > kStores)
                return;
            row.stores[size_t(2 * (s - 1))] += kc;
            row.stores[size_t(2 * (s - 1) + 1)] += xs;
        };
        size_t listed = 0;
        const auto describe = [&](const auto& column) {
            const auto at = rows.find(std::string(column(0)));
            if (at == rows.end())
                return;
            for (int i = 1; i < 14; ++i)
                at->second.medicine.emplace_back(column(i));
            ++listed;
        };
        if (pg_) {
            if (!summaryPrepared_) {
                pg_->prepare("summary", format(sql, "$1::timestamp", "$2::timestamp").c_str());
                pg_->prepare("summary_medicines", medicines);
                summaryPrepared_ = true;
            }
            const plain::PgResult r = pg_->exec("summary", {from.c_str(), to.c_str()});
            for (int i = 0; i < r.rows(); ++i)
                take(r.text(i, 0), r.text(i, 1), r.number(i, 2), r.number(i, 3));
            const plain::PgResult m = pg_->exec("summary_medicines", {});
            for (int i = 0; i < m.rows(); ++i)
                describe([&](int c) { return std::string_view(m.text(i, c), size_t(m.length(i, c))); });
        } else {
            if (!summary_) {
                summary_ = lite_->prepare(format(sql, "?1", "?2"));
                summaryMedicines_ = lite_->prepare(medicines);
            }
            summary_->bind(1, from).bind(2, to);
            while (summary_->step())
                take(summary_->text(0), summary_->text(1), summary_->number(2), summary_->number(3));
            summary_->reset();
            while (summaryMedicines_->step())
                describe([&](int c) { return summaryMedicines_->text(c); });
            summaryMedicines_->reset();
        }
        return listed;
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

    // The slow movers' first page: the count and the first 50 rows by category and code, one
    // statement (the count over the whole result beside the page).
    struct Page {
        long long count = 0;
        int rows = 0;
    };
    Page slowMovers(const std::string& from, const std::string& to, double threshold)
    {
        static const char* const sql =
            "SELECT count(*) OVER () AS N, Y.BM, Y.MC, Y.GG, Y.JXMC, Y.SCCJ, Y.JLDW, coalesce(Y.LB,'') AS LB, X.XS_SL, "
            "S.KC_SL, S.KC_JE FROM BM_YP Y JOIN (SELECT YPBM, SUM(KCSL) AS KC_SL, SUM(KCJE) AS KC_JE FROM KC_KCDTB "
            "WHERE KCSL>0 GROUP BY YPBM HAVING SUM(KCSL)>0) S ON S.YPBM=Y.BM LEFT JOIN (SELECT M.YPBM, SUM(M.SL) AS XS_SL "
            "FROM XSD_ZB Z JOIN XSD_MX M ON M.ID=Z.ID WHERE Z.SH='T' AND Z.RQ BETWEEN %s AND %s GROUP BY M.YPBM) X "
            "ON X.YPBM=Y.BM WHERE Y.QY_FLAG='T' AND (X.XS_SL IS NULL OR X.XS_SL<%s) ORDER BY 8, Y.BM LIMIT 50";
        return page(sql, slowMoversPrepared_, slowMovers_, "slow", {from, to, std::to_string(threshold)});
    }

    // The single items' first page: the period's lines summed per department and medicine, the
    // first 50 by department and code with their names and the department's available stock.
    Page singleItems(const std::string& from, const std::string& to)
    {
        static const char* const sql =
            "SELECT P.*, (SELECT SUM(K.KYSL) FROM KC_KCDTB K WHERE K.BMBM=P.BMBM AND K.YPBM=P.YPBM) AS KCSL FROM ("
            "SELECT count(*) OVER () AS N, S.BMBM, B.MC AS BMMC, S.YPBM, Y.TM, Y.MC, Y.JP, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, "
            "Y.JLDW, S.XSSL, S.XSJE, S.XSCB, S.XSML FROM (SELECT Z.BMBM, M.YPBM, SUM(M.SL) AS XSSL, SUM(M.JE) AS XSJE, "
            "SUM(M.XSCB) AS XSCB, SUM(M.XSML) AS XSML FROM XSD_ZB Z JOIN XSD_MX M ON M.ID=Z.ID WHERE Z.SH='T' "
            "AND Z.RQ BETWEEN %s AND %s GROUP BY Z.BMBM, M.YPBM) S JOIN BM_BM B ON B.BM=S.BMBM JOIN BM_YP Y ON Y.BM=S.YPBM "
            "ORDER BY S.BMBM, S.YPBM LIMIT 50) P ORDER BY P.BMBM, P.YPBM";
        return page(sql, singleItemsPrepared_, singleItems_, "single", {from, to});
    }

    ~Reference()
    {
        summary_.reset();
        summaryMedicines_.reset();
        buyers_.reset();
        slowMovers_.reset();
        singleItems_.reset();
    }

private:
    // A first page: the count (column 0 of every row) and the rows, the values bound as text.
    Page page(const char* sql, bool& prepared, std::unique_ptr<plain::LiteStmt>& lite, const char* name,
              const std::vector<std::string>& values)
    {
        std::string s(sql);
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string pgType = i == 2 ? "::numeric" : "::timestamp";
            s.replace(s.find("%s"), 2, pg_ ? "$" + std::to_string(i + 1) + pgType : "?" + std::to_string(i + 1));
        }
        Page out;
        if (pg_) {
            if (!prepared) {
                pg_->prepare(name, s.c_str());
                prepared = true;
            }
            std::vector<const char*> bound;
            for (const std::string& v : values)
                bound.push_back(v.c_str());
            const plain::PgResult r = pg_->exec(name, bound);
            out.rows = r.rows();
            out.count = r.rows() > 0 ? r.integer(0, 0) : 0;
            return out;
        }
        if (!lite)
            lite = lite_->prepare(s);
        for (size_t i = 0; i < values.size(); ++i) {
            if (i == 2)
                lite->bind(int(i + 1), std::strtod(values[i].c_str(), nullptr));
            else
                lite->bind(int(i + 1), values[i]);
        }
        while (lite->step()) {
            out.count = lite->integer(0);
            ++out.rows;
        }
        lite->reset();
        return out;
    }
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
    std::unique_ptr<plain::LiteStmt> summary_, summaryMedicines_, buyers_, slowMovers_, singleItems_;
    bool summaryPrepared_ = false, buyersPrepared_ = false, slowMoversPrepared_ = false, singleItemsPrepared_ = false;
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

// The first page as the window shows it (the count, then 50 rows), in turn with the reference's.
template <class MakeQuery, class Plain>
void firstPage(benchmark::State& state, db::Kind kind, MakeQuery make, Plain plainPage)
{
    bench::StockData* d = prepared(state, kind);
    if (!d)
        return;
    TFormDM& dm = administrator(d->conn);
    Reference reference(d->conn.params());
    bench::Alternating turns;
    int count = 0, rows = 0;
    Reference::Page referencePage;
    for (auto _ : state)
        turns.inTurn(
            [&] {
                PagedResult r(dm.MainConnection, make(dm));
                r.Open();
                count = r.count();
                rows = int(r.ReadNext().rows.size());
            },
            [&] { referencePage = plainPage(reference); });
    turns.report(state);
    state.counters["count"] = count;
    state.counters["rows"] = rows;
    state.counters["reference_count"] = double(referencePage.count);
    state.counters["reference_rows"] = referencePage.rows;
    state.counters["lines"] = double(d->lines);
}

void slowMovers(benchmark::State& state, db::Kind kind)
{
    firstPage(
        state, kind,
        [](TFormDM& dm) {
            sales::SlowMoverFilters f;
            f.from = day(6, 1);
            f.to = day(6, 30);
            // Every stocked medicine of the set sells 5 or more in a month; below 10 lists a fifth.
            f.threshold = 10;
            return sales::SlowMoversQuery(dm, f);
        },
        [](Reference& r) { return r.slowMovers(text(day(6, 1), "00:00:00"), text(day(6, 30), "23:59:59"), 10); });
}

void singleItems(benchmark::State& state, db::Kind kind)
{
    firstPage(
        state, kind,
        [](TFormDM& dm) {
            sales::SingleItemFilters f;
            f.from = day(6, 1);
            f.to = day(6, 30);
            return sales::SingleItemQuery(dm, f, 2);
        },
        [](Reference& r) { return r.singleItems(text(day(6, 1), "00:00:00"), text(day(6, 30), "23:59:59")); });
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
