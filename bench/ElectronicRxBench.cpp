// The e-prescription download's medicine match on each kind: the 20 lines of one prescription
// matched by insurance code over 100,000 medicines (a third exact, a third by a western code's
// 14-character prefix, a third by a Chinese medicine's 11; goal < 20 ms a line), and one page of a
// doctor's medicine list among 200 doctors' 100,000 rows (goal < 1 s).
// Run by hand: build/bin/bench_electronic_rx (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "BenchDatabase.h"
#include "DoctorMedicineList.h"
#include "OutsidePrescriptions.h"

#include "catalogue/AccountSetBuilder.h"
#include "catalogue/Catalogue.h"
#include "db/RowSet.h"

#include <benchmark/benchmark.h>

namespace {

// Fills one database with medicines and doctors' list rows, then times two lookups on it: twenty
// insurance codes matched one after another, and one doctor's list opened. The code makers serve
// both the filling and the prescription, so a line's code can be derived from a row number known
// to exist. Filling happens before the timed loops, and a set that could not be filled makes the
// benchmark skip. The macro at the end registers each body for both databases.
constexpr int Medicines = 100000;
constexpr int ListRows = 100000;
constexpr int Doctors = 200;

// Twenty characters: 1000 gives XA00000001000E000030, the tail being 1000 % 97. The first 14, up
// to and including the E, already differ for every medicine.
QString westernCode(int i) { return QStringLiteral("XA%1E%2").arg(i, 11, 10, QLatin1Char('0')).arg(i % 97, 6, 10, QLatin1Char('0')); }
// Sixteen characters: 5001 gives Z0000005001-0017. The first 11, the Z and ten digits, already
// name one medicine.
QString chineseCode(int i) { return QStringLiteral("Z%1-%2").arg(i, 10, 10, QLatin1Char('0')).arg(i % 89, 4, 10, QLatin1Char('0')); }

struct RxSet : BenchDatabase {
    explicit RxSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        // Stays false until everything is committed, so an early return leaves a set that open()
        // refuses.
        ok = false;
        AccountSetBuilder b(conn, Catalogue::builtIn(), [](const QString&) { return false; });
        if (!b.CreateSystemTables())
            return;
        // One transaction spans both loads, instead of a commit for each of the 200,000 rows.
        db::Transaction t(conn);
        {
            db::Query ins(conn, "INSERT INTO BM_YP (BM, MC, QY_FLAG, YBBM) VALUES (:bm, '药', 'T', :yb)");
            // Even numbers get a western code and odd ones a Chinese code, the same split
            // prescriptionCodes() relies on.
            for (int i = 0; i < Medicines; ++i)
                ins.bind("bm", QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')))
                    .bind("yb", i % 2 == 0 ? westernCode(i) : chineseCode(i))
                    .exec();
        }
        {
            db::Query ins(conn, "INSERT INTO CF_YPXX (ID, NB, CFLB, YSBM, XZ, YPBM, YPMC) "
                                "VALUES (:id, :nb, :lb, :ys, 0, :yp, '药')");
            // Rows go round the doctors: row 207 is doctor D007 with NB 1, so each doctor ends up
            // with 500 rows, NB 0 to 499.
            for (int i = 0; i < ListRows; ++i)
                ins.bind("id", QStringLiteral("%1").arg(i, 20, 10, QLatin1Char('0')))
                    .bind("nb", i / Doctors)
                    .bind("lb", QStringLiteral("01%1").arg(i % 7, 2, 10, QLatin1Char('0')))
                    .bind("ys", QStringLiteral("D%1").arg(i % Doctors, 3, 10, QLatin1Char('0')))
                    .bind("yp", QStringLiteral("%1").arg(i % Medicines, 8, 10, QLatin1Char('0')))
                    .exec();
        }
        t.commit();
        // Gives the planner statistics on the new rows. It follows the commit because PostgreSQL
        // refuses VACUUM inside a transaction.
        conn.execute(kind == db::Kind::PostgreSQL ? "VACUUM ANALYZE" : "ANALYZE");
        ok = true;
    }
};

RxSet* open(benchmark::State& state, db::Kind kind)
{
    RxSet& d = bench::shared<RxSet>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    return &d;
}

// The 20 lines' codes: exact ones, and western and Chinese codes whose tails no medicine has.
QStringList prescriptionCodes()
{
    QStringList codes;
    for (int n = 0; n < 20; ++n) {
        // The step is odd, so western and Chinese codes alternate; the last number, 77019, is
        // still below the number of medicines.
        const int i = 1000 + n * 4001;
        const QString code = i % 2 == 0 ? westernCode(i) : chineseCode(i);
        // Every third code stays whole, seven in all. The others keep their prefix and get a tail
        // of letters: 9002 becomes XA00000009002EZZZZZZ, which can match by prefix only.
        codes << (n % 3 == 0 ? code : code.left(code.startsWith(u'X') ? 14 : 11) + QStringLiteral("ZZZZZZ"));
    }
    return codes;
}

void matchLines(benchmark::State& state, db::Kind kind)
{
    RxSet* d = open(state, kind);
    if (!d)
        return;
    const QStringList codes = prescriptionCodes();
    int found = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter tells the matches of one prescription, 20 at most.
        found = 0;
        for (const QString& code : codes)
            found += clinic::MedicineOfInsuranceCode(d->conn, code).isEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    // The inverted rate is elapsed time divided by lines matched: 100 passes in 10 seconds give
    // 0.005 seconds a line.
    state.counters["perLineMs"] = benchmark::Counter(double(codes.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
    state.counters["load"] = bench::Alternating::loadAverage();
}

void listPage(benchmark::State& state, db::Kind kind)
{
    RxSet* d = open(state, kind);
    if (!d)
        return;
    int shown = 0;
    for (auto _ : state) {
        RowSet rows(d->conn);
        clinic::OpenDoctorList(rows, QStringLiteral("01"), QStringLiteral("D007"));
        shown = rows.count();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = shown;
    state.counters["load"] = bench::Alternating::loadAverage();
}

// The last registration has no semicolon; the line using the macro supplies it.
#define RX_BENCH(name, body)                                                                                    \
    void BM_##name##SQLite(benchmark::State& s) { body(s, db::Kind::SQLite); }                                  \
    void BM_##name##PostgreSQL(benchmark::State& s) { body(s, db::Kind::PostgreSQL); }                          \
    BENCHMARK(BM_##name##SQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_##name##PostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

RX_BENCH(MatchTwentyLines, matchLines);
RX_BENCH(DoctorListPage, listPage);

}  // namespace
