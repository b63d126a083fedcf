// The runs the posting benchmarks share, over a set (a BenchDatabase with `ok`, `conn`, `params` and
// the static projectDocument(n) / referenceDocument(n)), a posting `post(conn, id, approve)` that
// runs the project's posting in a transaction of its own, and the hand-written references of the
// two kinds (each with setSynchronous and post(std::string id, bool approve)):
//  - the posting and the reference in turn, each approving and unapproving its own document of the
//    same lines over the same rows, which goes first alternating (their medians and ratio); on
//    SQLite each side in its own copy of the set;
//  - the same document approved, unapproved and approved again by the posting on one fresh set and
//    by the reference on another: every table alike after each step;
//  - eight workstations approving and unapproving their own documents at once, each its own
//    connection, the set checked once all are approved again.
#pragma once

#include "Alternating.h"
#include "BenchDatabase.h"
#include "KeptReference.h"
#include "SameRows.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// Either reference on the set's database, through a connection of its own.
template <class PgReference, class LiteReference>
class EitherReference {
public:
    EitherReference(db::Kind kind, const db::ConnectParams& p)
    {
        if (kind == db::Kind::PostgreSQL)
            pg_ = std::make_unique<PgReference>(p);
        else
            lite_ = std::make_unique<LiteReference>(p);
    }
    void setSynchronous(int level)
    {
        if (lite_)
            lite_->setSynchronous(level);
    }
    void post(const QString& id, bool approve)
    {
        if (pg_)
            pg_->post(id.toStdString(), approve);
        else
            lite_->post(id.toStdString(), approve);
    }

private:
    std::unique_ptr<PgReference> pg_;
    std::unique_ptr<LiteReference> lite_;
};

// The cases of the pair in turn (the reference kept for the set's whole run, as the program's
// connection is): the document sizes, SQLite at synchronous FULL (2) and NORMAL (1).
template <std::size_t N>
void DocumentSizes(benchmark::internal::Benchmark* b, const int (&sizes)[N], bool sqlite)
{
    for (const int synchronous : sqlite ? std::vector<int>{2, 1} : std::vector<int>{2})
        for (const int n : sizes)
            b->Args({n, synchronous});
    b->ArgNames({"lines", "synchronous"});
}

using Posting = std::function<void(db::Connection&, const QString& id, bool approve)>;

// A freshly loaded PostgreSQL set has no statistics yet: its prepared statements would fall to
// generic plans that scan, on both sides alike, and the pair would measure the scans.
inline void statisticsOnce(db::Connection& c)
{
    static std::mutex m;
    static std::set<const db::Connection*> done;
    std::lock_guard<std::mutex> lock(m);
    if (c.kind() == db::Kind::PostgreSQL && done.insert(&c).second)
        c.execute(QStringLiteral("ANALYZE"));
}

template <class Set, class Reference>
void PostPair(benchmark::State& state, db::Kind kind, const Posting& post)
{
    Set& set = shared<Set>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    const int lines = int(state.range(0));
    const QString mine = Set::projectDocument(lines), theirs = Set::referenceDocument(lines);
    Alternating timing;
    try {
        statisticsOnce(set.conn);
        // On SQLite the reference posts into a copy of the set (BenchDatabase::referenceParams).
        Kept<Reference> reference(kind, set.referenceParams());
        const int level = kind == db::Kind::SQLite ? synchronousOf(state) : 2;
        setSynchronous(set.conn, level);
        reference.setSynchronous(level);
        const auto project = [&] {
            post(set.conn, mine, true);
            post(set.conn, mine, false);
        };
        const auto byHand = [&] {
            reference.post(theirs, true);
            reference.post(theirs, false);
        };
        for (auto _ : state)
            timing.inTurn(project, byHand);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    timing.report(state);
}

template <class Set, class Reference>
void SameRowChanges(benchmark::State& state, db::Kind kind, const Posting& post, const QString& id)
{
    if (!qEnvironmentVariableIsEmpty("PHARMA_BENCH_PGDB") && kind == db::Kind::PostgreSQL) {
        state.SkipWithError("needs fresh databases (PHARMA_BENCH_PGDB is set)");
        return;
    }
    for (auto _ : state) {
        Set project(kind), byHand(kind);
        if (!project.ok || !byHand.ok) {
            state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
            return;
        }
        try {
            Reference reference(kind, byHand.params);
            const Masked masked = differing(contents(project.conn), contents(byHand.conn));
            for (const bool approve : {true, false, true}) {
                post(project.conn, id, approve);
                reference.post(id, approve);
                const std::string diff = difference(contents(project.conn), contents(byHand.conn), masked);
                if (!diff.empty()) {
                    state.SkipWithError((std::string(approve ? "approved: " : "unapproved: ") + diff).c_str());
                    return;
                }
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
}

// A posting program's usual runs, registered in this order: BM_SameRowChanges<kind> (the tables
// compared once each, on a SmallSet document of `sameRowLines`) and BM_<name><kind> over the
// document sizes on a PairSet; `size` names the first argument. Call it at namespace scope:
// `const bool registered = PostingRuns<…>(…);`.
template <class PairSet, class SmallSet, class Reference, std::size_t N>
bool PostingRuns(const char* name, const Posting& post, const int (&sizes)[N], int sameRowLines,
                 const char* size = "lines")
{
    const auto kindName = [](db::Kind kind) { return std::string(kind == db::Kind::SQLite ? "SQLite" : "PostgreSQL"); };
    for (const db::Kind kind : {db::Kind::SQLite, db::Kind::PostgreSQL})
        benchmark::RegisterBenchmark(("BM_SameRowChanges" + kindName(kind)).c_str(),
                                     [=](benchmark::State& s) {
                                         SameRowChanges<SmallSet, Reference>(s, kind, post,
                                                                             SmallSet::projectDocument(sameRowLines));
                                     })
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    for (const db::Kind kind : {db::Kind::SQLite, db::Kind::PostgreSQL}) {
        benchmark::internal::Benchmark* b =
            benchmark::RegisterBenchmark(("BM_" + std::string(name) + kindName(kind)).c_str(),
                                         [=](benchmark::State& s) { PostPair<PairSet, Reference>(s, kind, post); });
        DocumentSizes(b, sizes, kind == db::Kind::SQLite);
        b->ArgNames({size, "synchronous"})->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
    }
    return true;
}

// The documents "W0" … of the header table; check: what is wrong with the set once all are
// approved (empty: nothing).
template <class Set>
void Workstations(benchmark::State& state, db::Kind kind, const Posting& post, const char* headerTable, int count,
                  const std::function<std::string(db::Connection&)>& check)
{
    Set& set = shared<Set>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    db::Connection c;  // each workstation its own
    c.open(set.params);
    if (kind == db::Kind::SQLite)
        setSynchronous(c, int(state.range(0)));
    const QString id = QStringLiteral("W%1").arg(state.thread_index());
    std::string failure;
    for (auto _ : state) {
        if (!failure.empty())
            continue;  // leaving the loop early would stall the other threads
        try {
            post(c, id, true);
            post(c, id, false);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
    if (failure.empty()) {
        try {
            post(c, id, true);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (!failure.empty()) {
        state.SkipWithError(("a posting failed: " + failure).c_str());
        return;
    }
    if (state.thread_index() != 0)
        return;
    // Thread 0 checks once all are approved (the others may still be finishing: wait for them).
    const QString approved = QStringLiteral("select count(*) from %1 where ID like 'W%' and SH='T'").arg(QLatin1String(headerTable));
    for (int tries = 0; tries < 600; ++tries) {
        if (db::scalar(c, approved).toInt() == count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (const std::string wrong = check(c); !wrong.empty())
        state.SkipWithError(wrong.c_str());
    // Back to unapproved for the next run.
    for (int w = 0; w < count; ++w)
        post(c, QStringLiteral("W%1").arg(w), false);
}

}  // namespace bench
