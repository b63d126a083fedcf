// The medicine picker's pinyin search over 100,000 medicines, on each kind (median of repeats).
// Run by hand: build/bin/bench_drug_search (PostgreSQL through PHARMA_TEST_PG*).
#include "AccountSetBuilder.h"
#include "BenchDatabase.h"
#include "lists/ListPaging.h"
#include "db/RowSet.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

struct Medicines : BenchDatabase {
    explicit Medicines(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        AccountSetBuilder b(conn, Catalogue::builtIn(), [](const QString&) { return false; });
        if (!b.CreateSystemTables())
            return;
        QRandomGenerator rng(7);
        db::Transaction t(conn);
        db::Query ins(conn, "INSERT INTO BM_YP (BM, MC, JP) VALUES (:bm, :mc, :jp)");
        for (int i = 0; i < 100000; ++i) {
            QString jp;
            for (int k = 0; k < 6; ++k)
                jp += QChar(u'A' + int(rng.bounded(26)));
            ins.bind("bm", QString::number(100000 + i)).bind("mc", "medicine " + jp).bind("jp", jp).exec();
        }
        t.commit();
        if (kind == db::Kind::PostgreSQL)
            conn.execute("ANALYZE BM_YP");
        ok = true;
    }
};

void search(benchmark::State& state, db::Kind kind)
{
    Medicines& m = bench::shared<Medicines>(kind);
    if (!m.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    const SqlFilter f = BuildDrugFilter(m.conn.dialect(), QStringLiteral("简拼"), QStringLiteral("AMX"), "Y");
    for (auto _ : state) {
        RowSet rows(m.conn);
        QList<QPair<QString, QVariant>> params = f.params;
        rows.Open("SELECT Y.BM, Y.MC, Y.JP FROM BM_YP Y WHERE " + f.sql + " ORDER BY Y.BM" + m.conn.dialect().limit(100),
                  params);
        benchmark::DoNotOptimize(rows.count());
    }
}

void BM_PinyinSearchSQLite(benchmark::State& s) { search(s, db::Kind::SQLite); }
void BM_PinyinSearchPostgreSQL(benchmark::State& s) { search(s, db::Kind::PostgreSQL); }
BENCHMARK(BM_PinyinSearchSQLite)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_PinyinSearchPostgreSQL)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
