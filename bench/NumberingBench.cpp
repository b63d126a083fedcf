// Document numbers drawn per second from one and from eight connections, on each kind. Every
// connection draws for the same operator and kind, so all of them meet on one counter row.
// Every number drawn in a run of the program is checked against all others: a repeat fails it.
// Run by hand: build/bin/bench_numbering (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchDatabase.h"
#include "docs/Numbering.h"

#include <QSet>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

struct Counters : BenchDatabase {
    explicit Counters(db::Kind kind) : BenchDatabase(kind)
    {
        if (ok)
            conn.execute("CREATE TABLE GG_LSH (YGBM varchar(10) NOT NULL, DJLX varchar(20) NOT NULL, RQ varchar(8), "
                         "LSH int, PRIMARY KEY (YGBM, DJLX))");
    }
    std::mutex mutex;
    QSet<QString> drawn;
    qsizetype count = 0;
};

void draw(benchmark::State& state, db::Kind kind)
{
    Counters& counters = bench::shared<Counters>(kind);
    if (!counters.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    db::Connection c;  // each benchmark thread its own, as each workstation
    c.open(counters.conn.params());
    NumberingContext ctx{c, "0101", "7", "01", QDate(2024, 5, 6)};
    QStringList mine;
    std::string failure;
    try {
        mine << Numbering::NewBillNumber(ctx, "XSD");  // warm-up, not timed: the first draw makes the row
    } catch (const db::DbError& e) {
        failure = e.what();
    }
    for (auto _ : state) {
        if (!failure.empty())
            continue;  // the loop runs out: leaving it early would stall the other threads
        try {
            mine << Numbering::NewBillNumber(ctx, "XSD");
        } catch (const db::DbError& e) {
            failure = e.what();
        }
    }
    state.SetItemsProcessed(state.iterations());

    std::lock_guard<std::mutex> lock(counters.mutex);
    for (const QString& n : mine)
        counters.drawn.insert(n);
    counters.count += mine.size();
    if (!failure.empty())
        state.SkipWithError(("a draw failed: " + failure).c_str());
    else if (counters.drawn.size() != counters.count)
        state.SkipWithError("a number was drawn twice");
}

void BM_NumbersSQLite(benchmark::State& s) { draw(s, db::Kind::SQLite); }
void BM_NumbersPostgreSQL(benchmark::State& s) { draw(s, db::Kind::PostgreSQL); }
BENCHMARK(BM_NumbersSQLite)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NumbersPostgreSQL)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2)->Unit(benchmark::kMicrosecond);

}  // namespace
