// The clinic re-visit's source on each kind: a patient's latest approved prescription among a
// chain's 1,000,000 prescriptions of 100,000 patients (goal < 20 ms, through CFD_ZB(BM, SH, RQ)).
// Run by hand: build/bin/bench_revisit (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "BenchDatabase.h"
#include "ClinicRevisit.h"

#include "catalogue/AccountSetBuilder.h"
#include "catalogue/Catalogue.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

constexpr int Prescriptions = 1000000;
constexpr int Patients = 100000;

QString patient(int i) { return QStringLiteral("K%1").arg(i % Patients, 6, 10, QLatin1Char('0')); }

struct RevisitSet : BenchDatabase {
    explicit RevisitSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        AccountSetBuilder b(conn, Catalogue::builtIn(), [](const QString&) { return false; });
        if (!b.CreateSystemTables())
            return;
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
        db::Transaction t(conn);
        {
            db::Query ins(conn, "INSERT INTO CFD_ZB (ID, RQ, BM, SH) VALUES (:id, :rq, :bm, :sh)");
            for (int i = 0; i < Prescriptions; ++i)
                ins.bind("id", QStringLiteral("CF%1").arg(i, 10, 10, QLatin1Char('0')))
                    .bind("rq", start.addSecs(qint64(i) * 60))
                    .bind("bm", patient(i))
                    .bind("sh", i % 3 == 0 ? QStringLiteral("F") : QStringLiteral("T"))
                    .exec();
        }
        t.commit();
        conn.execute(kind == db::Kind::PostgreSQL ? "VACUUM ANALYZE" : "ANALYZE");
        ok = true;
    }
};

void latestApproved(benchmark::State& state, db::Kind kind)
{
    RevisitSet& d = bench::shared<RevisitSet>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    int n = 0;
    QString found;
    for (auto _ : state) {
        found = clinic::LatestApprovedPrescription(d.conn, patient(++n * 7919), QString());
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found.isEmpty() ? 0 : 1;
    state.counters["load"] = bench::Alternating::loadAverage();
}

void BM_LatestApprovedSQLite(benchmark::State& s) { latestApproved(s, db::Kind::SQLite); }
void BM_LatestApprovedPostgreSQL(benchmark::State& s) { latestApproved(s, db::Kind::PostgreSQL); }
BENCHMARK(BM_LatestApprovedSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_LatestApprovedPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
