// Document numbers drawn per second from one and from eight connections, on each kind. Every
// connection draws for the same operator and kind, so all of them meet on one counter row.
// Every number drawn in a run of the program is checked against all others: a repeat fails it.
// Each thread draws in turn through the project and through a hand-written reference in the plain
// C libraries (the same upsert ... RETURNING, prepared once, one round trip a number) on the same
// counter row; the counters are each side's median time a number and their ratio.
// Run by hand: build/bin/bench_numbering (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "BenchDatabase.h"
#include "PlainDb.h"
#include "docs/Numbering.h"

#include <QSet>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kUpsert = "INSERT INTO GG_LSH (YGBM, DJLX, RQ, LSH) VALUES ($1, $2, $3, 1) "
                                "ON CONFLICT (YGBM, DJLX) DO UPDATE SET RQ=excluded.RQ, "
                                "LSH=CASE WHEN GG_LSH.RQ=excluded.RQ THEN COALESCE(GG_LSH.LSH, 0)+1 ELSE 1 END "
                                "RETURNING LSH";

// The reference's draw for operator 0101 (id 7) on machine 01, 6 May 2024: the day, operator and
// machine, then the counter in four digits or more.
class PlainCounter {
public:
    explicit PlainCounter(const db::ConnectParams& p)
    {
        if (p.kind == db::Kind::PostgreSQL) {
            pg_ = std::make_unique<plain::Pg>(p);
            pg_->prepare("draw", kUpsert);
        } else {
            lite_ = std::make_unique<plain::Lite>(p);
            std::string sql = kUpsert;
            for (const char* n : {"$1", "$2", "$3"})
                sql.replace(sql.find(n), 1, "?");
            draw_ = lite_->prepare(sql);
        }
    }
    ~PlainCounter() { draw_.reset(); }  // finalized before its connection closes

    QString draw(const std::string& billType)
    {
        long long n = 0;
        if (pg_) {
            const plain::PgResult r = pg_->exec("draw", {"0101", billType.c_str(), "20240506"});
            if (r.rows() != 1)
                throw plain::Error("the counter returned no number");
            n = r.integer(0, 0);
        } else {
            draw_->bind(1, "0101").bind(2, billType).bind(3, "20240506");
            if (!draw_->step()) {
                draw_->reset();
                throw plain::Error("the counter returned no number");
            }
            n = draw_->integer(0);
            draw_->reset();  // frees the write
        }
        char sequence[32];
        std::snprintf(sequence, sizeof sequence, "%04lld", n);
        return QStringLiteral("240506701") + QLatin1String(sequence);
    }

private:
    std::unique_ptr<plain::Pg> pg_;
    std::unique_ptr<plain::Lite> lite_;
    std::unique_ptr<plain::LiteStmt> draw_;
};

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
    std::unique_ptr<PlainCounter> reference;
    bench::Alternating timing;
    try {
        reference = std::make_unique<PlainCounter>(counters.conn.params());
        mine << Numbering::NewBillNumber(ctx, "XSD");  // warm-up, not timed: the first draw makes the row
        mine << reference->draw("XSD");
    } catch (const std::exception& e) {
        failure = e.what();
    }
    timing.firstIsProject(state.thread_index() % 2 == 0);
    for (auto _ : state) {
        if (!failure.empty())
            continue;  // the loop runs out: leaving it early would stall the other threads
        try {
            const auto project = [&] { mine << Numbering::NewBillNumber(ctx, "XSD"); };
            const auto byHand = [&] { mine << reference->draw("XSD"); };
            timing.inTurn(project, byHand);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
    timing.report(state);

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
