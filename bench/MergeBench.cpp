// The head office on PostgreSQL receiving a day of its stores: PHARMA_BENCH_MERGE_STORES store
// files (default 200) of PHARMA_BENCH_MERGE_DOCUMENTS sales delivery notes (default 500) with five
// lines each, over a head-office set of 2,000 stock rows and 1,000 partners. Measured against a
// plain bulk load of the same rows (the files read with plain sqlite3, headers, lines and
// settlement lines sent with COPY, the final stock and partner rows with one multi-row upsert).
// Goals: the receive within 2x the plain load, its memory bounded by one table batch of one store
// (peak_MB); the same receive again (nothing new) within 0.1x the first.
// Run by hand: build/bin/bench_merge (PostgreSQL through PHARMA_TEST_PG*; PHARMA_BENCH_MERGE_FILES
// keeps the store files in a folder for the next run).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "PeakMemory.h"
#include "PlainCopy.h"
#include "PlainDb.h"
#include "exchange/MergeEngine.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <map>

namespace {

int setting(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

const QString kKey = QStringLiteral("bench chain key");
const QDate kDay(2026, 6, 15);
constexpr int kMedicines = 2000, kPartners = 1000, kLines = 5;

exchange::ListedTable salesTable() { return {QStringLiteral("XSD_ZB"), QStringLiteral("销售出库单"), QStringLiteral("111"), true}; }

struct MergeSet : BenchDatabase {
    int stores = setting("PHARMA_BENCH_MERGE_STORES", 200);
    int documents = setting("PHARMA_BENCH_MERGE_DOCUMENTS", 500);
    QList<exchange::StoreFile> files;

    explicit MergeSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        const bool pg = kind == db::Kind::PostgreSQL;
        const QString series = pg ? QStringLiteral("select i from generate_series(1, cast(:n as integer)) as s(i)")
                                  : QStringLiteral("with recursive s(i) as (select 1 union all select i+1 from s where i<:n) select i from s");
        {
            db::Transaction t(conn);
            db::exec(conn, "insert into BM_YP (BM, MC, CB_FLAG, QY_FLAG) select 'Y' || cast(i as varchar(10)), '药品', 'M', 'T' from (" + series + ") g",
                     {{"n", kMedicines}});
            db::exec(conn, "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG) select 'C' || cast(i as varchar(10)), '客户', 1, 'T' from (" + series + ") g",
                     {{"n", kPartners}});
            t.commit();
        }
        reset();

        // The store files may be kept in PHARMA_BENCH_MERGE_FILES between runs (writing 200 of them
        // takes minutes on a busy disk); a folder whose mark names this set is taken as it is.
        const QString kept = qEnvironmentVariable("PHARMA_BENCH_MERGE_FILES");
        const QString folder = kept.isEmpty() ? dir.path() : kept;
        const QByteArray stamp = QStringLiteral("%1 stores, %2 documents of %3 lines\n").arg(stores).arg(documents).arg(kLines).toUtf8();
        QFile mark(QDir(folder).filePath("set.txt"));
        if (!kept.isEmpty() && mark.open(QIODevice::ReadOnly) && mark.readAll() == stamp) {
            mark.close();
            for (int s = 1; s <= stores; ++s) {
                const QString code = QStringLiteral("D%1").arg(s);
                files << exchange::StoreFile{code, QStringLiteral("门店") + code, QDir(folder).filePath("BusinessData" + code + ".db")};
            }
            if (pg)
                conn.execute("ANALYZE");
            ok = true;
            return;
        }
        mark.close();
        if (!kept.isEmpty() && !QDir().mkpath(folder))
            return;
        QFile::remove(mark.fileName());

        // One store set writes every store's file in turn, its documents renumbered per store.
        BenchDatabase store(db::Kind::SQLite);
        if (!store.ok || !BuildAccountSetTables(store.conn))
            return;
        const QString storeSeries = QStringLiteral("with recursive s(i) as (select 1 union all select i+1 from s where i<:n) select i from s");
        for (int s = 1; s <= stores; ++s) {
            const QString prefix = QStringLiteral("S%1-").arg(s);
            db::Transaction t(store.conn);
            db::exec(store.conn, "delete from XSD_ZB");
            db::exec(store.conn, "delete from XSD_MX");
            db::exec(store.conn, "insert into XSD_ZB (ID, RQ, SH, BMBM, DWBM, YJS, XJS, EJS, WJS) select :p || i, '2026-06-15 10:00:00', 'T', '0001', "
                                 "'C' || (1 + (i * 7 + :s) % 1000), 50, 20, 20, 30 from (" + storeSeries + ") g",
                     {{"p", prefix}, {"s", s}, {"n", documents}});
            for (int l = 1; l <= kLines; ++l)
                db::exec(store.conn, "insert into XSD_MX (ID, NB, YPBM, SCPH, RKPH, SL, JE, XSCB, CKBM, CKMC) select :p || i, :l, "
                                     "'Y' || (1 + (i * 5 + :l * 13 + :s) % 2000), 'P', 'R', 1, 10, 2.5, '01', '主库' from (" + storeSeries + ") g",
                         {{"p", prefix}, {"l", l}, {"s", s}, {"n", documents}});
            t.commit();
            const QString code = QStringLiteral("D%1").arg(s);
            const QString file = QDir(folder).filePath("BusinessData" + code + ".db");
            QFile::remove(file);
            const exchange::Outcome out = exchange::ExportBusinessData(store.conn, file, {salesTable()}, {kDay, kDay}, false, 1, {code, kKey});
            if (!out.ok())
                return;
            files << exchange::StoreFile{code, QStringLiteral("门店") + code, file};
        }
        if (!kept.isEmpty() && (!mark.open(QIODevice::WriteOnly) || mark.write(stamp) != stamp.size()))
            return;
        mark.close();
        if (pg)
            conn.execute("ANALYZE");
        ok = true;
    }

    // The head office before the day: no documents, full stock, open balances 0.
    void reset()
    {
        db::Transaction t(conn);
        for (const char* table : {"XSD_ZB", "XSD_MX", "XSD_JS", "YB_JSXX", "KC_KCDTB"})
            db::exec(conn, QStringLiteral("delete from ") + table);
        const bool pg = conn.kind() == db::Kind::PostgreSQL;
        const QString series = pg ? QStringLiteral("select i from generate_series(1, cast(:n as integer)) as s(i)")
                                  : QStringLiteral("with recursive s(i) as (select 1 union all select i+1 from s where i<:n) select i from s");
        db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) select '0001', '01', '主库', "
                       "'Y' || cast(i as varchar(10)), 'P', 'R', 100000, 100000, 250000, 2.5 from (" + series + ") g",
                 {{"n", kMedicines}});
        db::exec(conn, "update BM_WLDW set YINSYE=0, YUSYE=0, YINFYE=0, YUFYE=0, WLYE=0");
        t.commit();
    }

    exchange::Outcome receive()
    {
        return exchange::ReceiveStoreData(conn, files, {salesTable()}, false, kKey, {4, 2, kDay});
    }
};

// ---- the plain reference ----

// A COPY text field: backslash, tab, newline and carriage return escaped; null as \N.
void plainLoad(const MergeSet& set)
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
        for (const exchange::StoreFile& f : set.files) {
            db::ConnectParams fp;
            fp.file = f.dataFile;
            plain::Lite file(fp);
            plain::pgRun(pg, "begin");
            plain::copyRows(pg, file, "select * from XSD_ZB", "XSD_ZB", [&](const plain::LiteStmt& s) {
                int dwbm = -1, yjs = -1, xjs = -1;
                for (int i = 0; i < s.columns(); ++i) {
                    const std::string_view n = s.name(i);
                    dwbm = n == "DWBM" ? i : dwbm, yjs = n == "YJS" ? i : yjs, xjs = n == "XJS" ? i : xjs;
                }
                receivable[std::string(s.text(dwbm))] += s.number(yjs) - s.number(xjs);
            });
            plain::copyRows(pg, file, "select * from XSD_MX", "XSD_MX", [&](const plain::LiteStmt& s) {
                int ypbm = -1, sl = -1, xscb = -1;
                for (int i = 0; i < s.columns(); ++i) {
                    const std::string_view n = s.name(i);
                    ypbm = n == "YPBM" ? i : ypbm, sl = n == "SL" ? i : sl, xscb = n == "XSCB" ? i : xscb;
                }
                auto& [q, v] = stock[std::string(s.text(ypbm))];
                q += s.number(sl);
                v += s.number(xscb);
            });
            plain::copyRows(pg, file, "select * from XSD_JS", "XSD_JS", [](const plain::LiteStmt&) {});
            plain::pgRun(pg, "commit");
        }
        // The final rows in one statement each, from the rows as they stood.
        plain::pgRun(pg, "begin");
        plain::upsertFinalRows(pg, stock, receivable);
        plain::pgRun(pg, "commit");
    } catch (...) {
        PQfinish(pg);
        throw;
    }
    PQfinish(pg);
}

MergeSet* prepared(benchmark::State& state)
{
    MergeSet& set = bench::shared<MergeSet>(db::Kind::PostgreSQL);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    return &set;
}

void counters(benchmark::State& state, const MergeSet& set, long peakKb)
{
    state.counters["peak_MB"] = double(peakKb) / 1024;
    state.counters["stores"] = set.stores;
    state.counters["documents"] = double(set.stores) * set.documents;
}

void BM_MergeReceive(benchmark::State& state)
{
    MergeSet* set = prepared(state);
    if (!set)
        return;
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        set->reset();
        bench::PeakGrowth growth;
        state.ResumeTiming();
        const exchange::Outcome out = set->receive();
        state.PauseTiming();
        peak = std::max(peak, growth.kb());
        if (!out.ok()) {
            state.SkipWithError(out.log.join(u'\n').toStdString().c_str());
            return;
        }
        state.ResumeTiming();
    }
    counters(state, *set, peak);
}

void BM_MergeReceiveAgain(benchmark::State& state)
{
    MergeSet* set = prepared(state);
    if (!set)
        return;
    set->reset();
    if (!set->receive().ok()) {
        state.SkipWithError("the first receive failed");
        return;
    }
    long peak = 0;
    for (auto _ : state) {
        bench::PeakGrowth growth;
        const exchange::Outcome out = set->receive();
        peak = std::max(peak, growth.kb());
        if (!out.ok() || out.log.join(u'\n').contains(QStringLiteral(" 条"))) {
            state.SkipWithError("the second receive wrote something");
            return;
        }
    }
    counters(state, *set, peak);
}

void BM_MergePlainReference(benchmark::State& state)
{
    MergeSet* set = prepared(state);
    if (!set)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        set->reset();
        state.ResumeTiming();
        try {
            plainLoad(*set);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    counters(state, *set, 0);
}

}  // namespace

BENCHMARK(BM_MergeReceive)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MergeReceiveAgain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MergePlainReference)->Unit(benchmark::kMillisecond)->Iterations(1);
