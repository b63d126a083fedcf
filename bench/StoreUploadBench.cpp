// A store's till uploading its day straight into the head office on PostgreSQL: one store set
// (SQLite) of PHARMA_BENCH_UPLOAD_DOCUMENTS sales delivery notes (default 500) with five lines
// each, into a head-office set of 2,000 stock rows and 1,000 partners. Measured against a plain
// bulk load of the same rows (the store read with plain sqlite3, headers and lines sent with COPY,
// the final stock and partner rows with one multi-row upsert). Goal: the upload within 2x the
// plain load. BM_StoreUploadEightStores runs eight such stores at once (documents_per_s).
// Run by hand: build/bin/bench_store_upload (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "PlainCopy.h"
#include "PlainDb.h"
#include "exchange/StoreUpload.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

int setting(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

const QDate kDay(2026, 6, 15);
const exchange::MergeSettings kSettings{4, 2, kDay};
constexpr int kMedicines = 2000, kPartners = 1000, kLines = 5, kStoresAtOnce = 8;

QList<exchange::ListedTable> salesTable() { return {{QStringLiteral("XSD_ZB"), QStringLiteral("销售出库单"), QStringLiteral("111"), true}}; }

const QString kLiteSeries = QStringLiteral("with recursive s(i) as (select 1 union all select i+1 from s where i<:n) select i from s");

// A store set holding one day of sales, its numbers prefixed by the store.
struct StoreSet : BenchDatabase {
    StoreSet(int store, int documents) : BenchDatabase(db::Kind::SQLite)
    {
        ok = ok && BuildAccountSetTables(conn);
        if (!ok)
            return;
        const QString prefix = QStringLiteral("S%1-").arg(store);
        db::Transaction t(conn);
        db::exec(conn, "insert into XSD_ZB (ID, RQ, SH, BMBM, DWBM, YJS, XJS, EJS, WJS) select :p || i, '2026-06-15 10:00:00', 'T', '0001', "
                       "'C' || (1 + (i * 7 + :s) % 1000), 50, 20, 20, 30 from (" + kLiteSeries + ") g",
                 {{"p", prefix}, {"s", store}, {"n", documents}});
        for (int l = 1; l <= kLines; ++l)
            db::exec(conn, "insert into XSD_MX (ID, NB, YPBM, SCPH, RKPH, SL, JE, XSCB, CKBM, CKMC) select :p || i, :l, "
                           "'Y' || (1 + (i * 5 + :l * 13 + :s) % 2000), 'P', 'R', 1, 10, 2.5, '01', '主库' from (" + kLiteSeries + ") g",
                     {{"p", prefix}, {"l", l}, {"s", store}, {"n", documents}});
        t.commit();
    }
};

struct UploadSet : BenchDatabase {
    int documents = setting("PHARMA_BENCH_UPLOAD_DOCUMENTS", 500);
    std::vector<std::unique_ptr<StoreSet>> stores;

    explicit UploadSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        const QString series = QStringLiteral("select i from generate_series(1, cast(:n as integer)) as s(i)");
        {
            db::Transaction t(conn);
            db::exec(conn, "insert into BM_YP (BM, MC, CB_FLAG, QY_FLAG) select 'Y' || cast(i as varchar(10)), '药品', 'M', 'T' from (" + series + ") g",
                     {{"n", kMedicines}});
            db::exec(conn, "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG) select 'C' || cast(i as varchar(10)), '客户', 1, 'T' from (" + series + ") g",
                     {{"n", kPartners}});
            t.commit();
        }
        for (int s = 1; s <= kStoresAtOnce; ++s) {
            stores.push_back(std::make_unique<StoreSet>(s, documents));
            if (!stores.back()->ok)
                return;
        }
        reset();
        conn.execute("ANALYZE");
        ok = true;
    }

    // The head office before the day: no documents, full stock, open balances 0.
    void reset()
    {
        db::Transaction t(conn);
        for (const char* table : {"XSD_ZB", "XSD_MX", "XSD_JS", "YB_JSXX", "KC_KCDTB"})
            db::exec(conn, QStringLiteral("delete from ") + table);
        db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) select '0001', '01', '主库', "
                       "'Y' || cast(i as varchar(10)), 'P', 'R', 100000, 100000, 250000, 2.5 from (select i from generate_series(1, cast(:n as integer)) as s(i)) g",
                 {{"n", kMedicines}});
        db::exec(conn, "update BM_WLDW set YINSYE=0, YUSYE=0, YINFYE=0, YUFYE=0, WLYE=0");
        t.commit();
    }

    exchange::MergeReport upload(StoreSet& store, db::Connection& head)
    {
        return frontdesk::UploadToHeadOffice(store.conn, head, salesTable(), kDay, kDay, false, kSettings);
    }
};

// ---- the plain reference ----

int columnNamed(const plain::LiteStmt& s, std::string_view name)
{
    for (int i = 0; i < s.columns(); ++i)
        if (name == s.name(i))
            return i;
    throw plain::Error("no column " + std::string(name));
}

void plainLoad(const UploadSet& set, const StoreSet& store)
{
    const db::ConnectParams& p = set.conn.params();
    const std::string info = "host=" + p.host.toStdString() + " port=" + std::to_string(p.port) + " user=" + p.user.toStdString() +
                             " dbname=" + p.database.toStdString() + " client_encoding=UTF8";
    PGconn* pg = PQconnectdb(info.c_str());
    if (PQstatus(pg) != CONNECTION_OK)
        throw plain::Error("libpq connect");
    std::map<std::string, std::pair<double, double>> stock;  // YPBM → Σ quantity, Σ cost
    std::map<std::string, double> receivable;                 // DWBM → Σ open
    try {
        plain::Lite lite(store.conn.params());
        plain::pgRun(pg, "begin");
        const std::string day = " where RQ between '2026-06-15 00:00:00' and '2026-06-15 23:59:59' and SH='T'";
        plain::copyRows(pg, lite, "select * from XSD_ZB" + day, "XSD_ZB", [&](const plain::LiteStmt& s) {
            receivable[std::string(s.text(columnNamed(s, "DWBM")))] += s.number(columnNamed(s, "YJS")) - s.number(columnNamed(s, "XJS"));
        });
        plain::copyRows(pg, lite, "select * from XSD_MX where ID in (select ID from XSD_ZB" + day + ")", "XSD_MX", [&](const plain::LiteStmt& s) {
            auto& [q, v] = stock[std::string(s.text(columnNamed(s, "YPBM")))];
            q += s.number(columnNamed(s, "SL"));
            v += s.number(columnNamed(s, "XSCB"));
        });
        plain::upsertFinalRows(pg, stock, receivable);
        plain::pgRun(pg, "commit");
    } catch (...) {
        PQfinish(pg);
        throw;
    }
    PQfinish(pg);
}

UploadSet* prepared(benchmark::State& state)
{
    UploadSet& set = bench::shared<UploadSet>(db::Kind::PostgreSQL);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    return &set;
}

void BM_StoreUpload(benchmark::State& state)
{
    UploadSet* set = prepared(state);
    if (!set)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        set->reset();
        state.ResumeTiming();
        const exchange::MergeReport r = set->upload(*set->stores.front(), set->conn);
        if (!r.ok()) {
            state.SkipWithError((r.failure->text + r.failure->reason).toStdString().c_str());
            return;
        }
    }
    state.counters["documents"] = set->documents;
}

void BM_StoreUploadPlainReference(benchmark::State& state)
{
    UploadSet* set = prepared(state);
    if (!set)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        set->reset();
        state.ResumeTiming();
        try {
            plainLoad(*set, *set->stores.front());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    state.counters["documents"] = set->documents;
}

// Eight stores at once, each on its own head-office connection.
void BM_StoreUploadEightStores(benchmark::State& state)
{
    UploadSet* set = prepared(state);
    if (!set)
        return;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        set->reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (auto& store : set->stores)
            threads.emplace_back([&, s = store.get()] {
                try {
                    // The store's own connection is this thread's alone; the head office's is new.
                    db::Connection head;
                    head.open(set->conn.params());
                    if (!set->upload(*s, head).ok())
                        ++failures;
                } catch (const std::exception&) {
                    ++failures;
                }
            });
        for (std::thread& t : threads)
            t.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (failures) {
            state.SkipWithError("an upload failed");
            return;
        }
    }
    const double documents = double(set->documents) * kStoresAtOnce * double(state.iterations());
    state.counters["documents_per_s"] = seconds > 0 ? documents / seconds : 0;
}

}  // namespace

BENCHMARK(BM_StoreUpload)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StoreUploadPlainReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StoreUploadEightStores)->Unit(benchmark::kMillisecond)->Iterations(1);
