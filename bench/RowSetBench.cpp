// Loading 100,000 rows into a row set and its grid model, writing 10,000 edits back in one
// batch, and one statement run 10,000 times, on each kind. The load and the write-back run call by
// call in turn with a hand-written reference in the plain C libraries: the same columns read into
// a simple row storage (with each side's peak memory growth), and the same edits written by one
// UPDATE ... FROM unnest(...) on PostgreSQL, a prepared UPDATE per row in one transaction on
// SQLite, each row matched as read like the row set's. Run by hand: build/bin/bench_row_set
// (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "BenchDatabase.h"
#include "PeakMemory.h"
#include "PlainDb.h"
#include "db/RowSet.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Fixture : BenchDatabase {
    explicit Fixture(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        const bool pg = kind == db::Kind::PostgreSQL;
        conn.execute(QString("CREATE TABLE KC_B (ID varchar(20) NOT NULL, NB integer NOT NULL, MC varchar(50), SL %1, "
                             "PRIMARY KEY (ID, NB))")
                         .arg(pg ? "numeric(16,4)" : "REAL"));
        db::Transaction t(conn);
        db::Query ins(conn, "INSERT INTO KC_B (ID, NB, MC, SL) VALUES (:id, :nb, :mc, :sl)");
        for (int i = 0; i < 100000; ++i)
            ins.bind("id", QString("D%1").arg(i / 100)).bind("nb", i % 100).bind("mc", QString("medicine %1").arg(i)).bind("sl", i * 0.5).exec();
        t.commit();
    }
};

// The reference's rows: the table's columns as they are typed, null where null.
struct PlainRow {
    std::string ID;
    int NB = 0;
    std::optional<std::string> MC;
    std::optional<double> SL;
    std::string SLText;  // PostgreSQL: the numeric as read, to match the row by
};

std::vector<PlainRow> plainLoad(db::Kind kind, plain::Pg* pg, plain::Lite* lite)
{
    std::vector<PlainRow> rows;
    if (kind == db::Kind::PostgreSQL) {
        const plain::PgResult r = pg->exec("load", {});
        rows.reserve(size_t(r.rows()));
        for (int i = 0; i < r.rows(); ++i) {
            PlainRow row;
            row.ID.assign(r.text(i, 0), size_t(r.length(i, 0)));
            row.NB = int(r.integer(i, 1));
            if (!r.isNull(i, 2))
                row.MC.emplace(r.text(i, 2), size_t(r.length(i, 2)));
            if (!r.isNull(i, 3)) {
                row.SL = r.number(i, 3);
                row.SLText.assign(r.text(i, 3), size_t(r.length(i, 3)));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }
    const std::unique_ptr<plain::LiteStmt> q = lite->prepare("SELECT ID, NB, MC, SL FROM KC_B");
    while (q->step()) {
        PlainRow row;
        row.ID = q->text(0);
        row.NB = int(q->integer(1));
        if (!q->isNull(2))
            row.MC = std::string(q->text(2));
        if (!q->isNull(3))
            row.SL = q->number(3);
        rows.push_back(std::move(row));
    }
    return rows;
}

struct PlainConnection {
    std::unique_ptr<plain::Pg> pg;
    std::unique_ptr<plain::Lite> lite;
    explicit PlainConnection(const Fixture& f)
    {
        if (f.conn.kind() == db::Kind::PostgreSQL) {
            pg = std::make_unique<plain::Pg>(f.conn.params());
            pg->prepare("load", "SELECT ID, NB, MC, SL FROM KC_B");
        } else {
            lite = std::make_unique<plain::Lite>(f.conn.params());
        }
    }
};

void load(benchmark::State& state, db::Kind kind)
{
    Fixture f(kind);
    if (!f.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    PlainConnection plainDb(f);
    bench::Alternating timing;
    long projectKb = 0, referenceKb = 0;
    for (auto _ : state) {
        {
            bench::PeakGrowth peak;
            timing.project([&] {
                RowSet rs(f.conn);
                rs.Open("SELECT * FROM KC_B", {}, "KC_B", {"ID", "NB"});
                RowSetModel model(rs);
                benchmark::DoNotOptimize(model.rowCount());
            });
            projectKb = std::max(projectKb, peak.kb());
        }
        {
            bench::PeakGrowth peak;
            timing.reference([&] {
                const std::vector<PlainRow> rows = plainLoad(kind, plainDb.pg.get(), plainDb.lite.get());
                benchmark::DoNotOptimize(rows.size());
            });
            referenceKb = std::max(referenceKb, peak.kb());
        }
    }
    timing.report(state);
    state.counters["project_peak_kB"] = double(projectKb);
    state.counters["reference_peak_kB"] = double(referenceKb);
    state.counters["peak_kB"] = double(bench::peakKb());
}

// The reference's write-back of the edited rows (each matched by its key and its values as read).
void plainWrite(db::Kind kind, PlainConnection& c, const std::vector<const PlainRow*>& edited)
{
    char number[64];
    if (kind == db::Kind::PostgreSQL) {
        // Arrays of text: ids and names quoted, numbers as they are.
        std::string ids = "{", nbs = "{", names = "{", old = "{", now = "{";
        const auto quoted = [](std::string& out, const std::string& s) {
            out += '"';
            for (const char ch : s) {
                if (ch == '"' || ch == '\\')
                    out += '\\';
                out += ch;
            }
            out += '"';
        };
        for (size_t i = 0; i < edited.size(); ++i) {
            const PlainRow& r = *edited[i];
            const char* sep = i ? "," : "";
            ids += sep;
            quoted(ids, r.ID);
            nbs += sep + std::to_string(r.NB);
            names += sep;
            if (r.MC)
                quoted(names, *r.MC);
            else
                names += "NULL";
            old += sep + (r.SL ? r.SLText : std::string("NULL"));
            std::snprintf(number, sizeof number, "%.4f", r.SL.value_or(0) + 1);
            now += sep;
            now += number;
        }
        for (std::string* a : {&ids, &nbs, &names, &old, &now})
            *a += '}';
        const plain::PgResult r = c.pg->exec("write", {ids.c_str(), nbs.c_str(), names.c_str(), old.c_str(), now.c_str()});
        if (r.affected() != qsizetype(edited.size()))
            throw plain::Error("a row was changed meanwhile");
        return;
    }
    c.lite->run("BEGIN IMMEDIATE");
    const std::unique_ptr<plain::LiteStmt> u = c.lite->prepare("UPDATE KC_B SET SL=?1 WHERE ID=?2 AND NB=?3 AND MC IS ?4 AND SL IS ?5");
    for (const PlainRow* r : edited) {
        u->bind(1, r->SL.value_or(0) + 1).bind(2, r->ID).bind(3, r->NB);
        if (r->MC)
            u->bind(4, *r->MC);
        else
            u->bindNull(4);
        if (r->SL)
            u->bind(5, *r->SL);
        else
            u->bindNull(5);
        if (u->run() != 1) {
            c.lite->rollback();
            throw plain::Error("a row was changed meanwhile");
        }
    }
    c.lite->run("COMMIT");
}

void write(benchmark::State& state, db::Kind kind)
{
    Fixture f(kind);
    if (!f.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    PlainConnection plainDb(f);
    if (plainDb.pg)
        plainDb.pg->prepare("write", "UPDATE KC_B AS t SET SL = u.sl FROM unnest($1::text[], $2::integer[], $3::text[], "
                                     "$4::numeric[], $5::numeric[]) AS u(id, nb, mc, old, sl) WHERE t.ID = u.id AND "
                                     "t.NB = u.nb AND t.MC IS NOT DISTINCT FROM u.mc AND t.SL IS NOT DISTINCT FROM u.old");
    bench::Alternating timing;
    try {
        for (auto _ : state) {
            // Read and edited untimed on both sides; only the write-back counts.
            RowSet rs(f.conn);
            rs.Open("SELECT * FROM KC_B", {}, "KC_B", {"ID", "NB"});
            for (int i = 0; i < 10000; ++i)
                rs.setValue(i * 10, "SL", rs.value(i * 10, "SL").toDouble() + 1);
            timing.project([&] { rs.ApplyUpdates(); });

            const std::vector<PlainRow> rows = plainLoad(kind, plainDb.pg.get(), plainDb.lite.get());
            std::vector<const PlainRow*> edited;
            for (int i = 0; i < 10000; ++i)
                edited.push_back(&rows[size_t(i) * 10]);
            timing.reference([&] { plainWrite(kind, plainDb, edited); });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    timing.report(state);
}

// One statement repeated with new values, as a posting reads and writes row after row: prepared
// once per connection, then one round trip each.
void repeat(benchmark::State& state, db::Kind kind)
{
    Fixture f(kind);
    if (!f.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(db::scalar(f.conn, "SELECT SL FROM KC_B WHERE ID=:id AND NB=:nb",
                                                {{"id", QString("D%1").arg(i / 100)}, {"nb", i % 100}}));
}

void BM_LoadSQLite(benchmark::State& s) { load(s, db::Kind::SQLite); }
void BM_LoadPostgreSQL(benchmark::State& s) { load(s, db::Kind::PostgreSQL); }
void BM_WriteSQLite(benchmark::State& s) { write(s, db::Kind::SQLite); }
void BM_WritePostgreSQL(benchmark::State& s) { write(s, db::Kind::PostgreSQL); }
void BM_RepeatSQLite(benchmark::State& s) { repeat(s, db::Kind::SQLite); }
void BM_RepeatPostgreSQL(benchmark::State& s) { repeat(s, db::Kind::PostgreSQL); }
BENCHMARK(BM_LoadSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_LoadPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_WriteSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WritePostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepeatSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RepeatPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
