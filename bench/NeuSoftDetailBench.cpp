// The 东软(重庆) local settlement list ("医保本地结算明细表") over a chain's insurance journal: one
// million YB_JSXX rows over two years (2025–2026, a row every 63 seconds), every 20th a return of
// the visit before it; half the rows as the till keeps them (pending, their document approved in
// XSD_ZB/XTD_ZB), the others settled, and every 25th sale pending without an approved document.
// 汇总 for one month lists the settled sales without a settled return (about 36,000 rows) into
// the window's grid, with its footer; and the same month for one card. Goal: < 1 s on PostgreSQL (the journal's indexes on
// (DJLX, Status, SettlementDate) and (DJLX, VisitNumber)).
// Run by hand: build/bin/bench_neusoft_detail (PostgreSQL through PHARMA_TEST_PG*; the database is
// made for the run and dropped after it unless PHARMA_BENCH_PGDB keeps one).
#include "Alternating.h"
#include "BenchAccountSet.h"
#include "PeakMemory.h"

#include "YB_NeuSoftReportForms.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1000000;

struct Journal : BenchDatabase {
    explicit Journal(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (kept && db::scalar(conn, "SELECT 1 FROM pg_tables WHERE tablename = 'yb_jsxx'").isValid() &&
            db::scalar(conn, "select count(*) from YB_JSXX").toLongLong() == kRows) {
            ok = true;
            return;
        }
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        conn.execute(QStringLiteral(
            "insert into YB_JSXX (DJLX, DJID, BMBM, PersonNumber, PersonName, PersonSex, PersonAge, InsuranceType, "
            "VisitNumber, SettlementNumber, Status, HJ, TCZF, GRZF, GWYBZ, DETC, JGDZ, ZFZF, SettlementDate) "
            "select case when g % 20 = 0 then 'XTD' else 'XSD' end, 'J' || g, 'D' || (g % 50), 'C' || (g % 100000), "
            "'参保人' || (g % 100000), case when g % 2 = 0 then '男' else '女' end, (20 + g % 60)::text, "
            "(1 + g % 3)::text, 'MZ' || case when g % 20 = 0 then g - 1 else g end, 'JS' || g, "
            "case when g % 2 = 0 or g % 25 = 1 then '0' else '1' end, 88.5, 40, 20, 0, 0, 0, 28.5, "
            "timestamp '2025-01-01 00:00:00' + g * interval '63 second' from generate_series(1, %1) g")
                         .arg(kRows));
        // The till's documents of the pending rows, approved (a pending row without one is no
        // settlement).
        conn.execute(QStringLiteral("insert into XSD_ZB (ID, SH) select 'J' || g, 'T' from generate_series(1, %1) g "
                                    "where g % 20 <> 0 and g % 2 = 0 and g % 25 <> 1")
                         .arg(kRows));
        conn.execute(QStringLiteral("insert into XTD_ZB (ID, SH) select 'J' || g, 'T' from generate_series(1, %1) g "
                                    "where g % 20 = 0 and g % 25 <> 1")
                         .arg(kRows));
        t.commit();
        // As autovacuum leaves a working set: visible pages make the document lookups index-only
        // (a fresh table's estimate is twice as high and has the server compile the plan first).
        for (const char* table : {"YB_JSXX", "XSD_ZB", "XTD_ZB"})
            conn.execute(QStringLiteral("VACUUM ANALYZE ") + QLatin1String(table));
        ok = true;
    }
};

TFormDM& dataModule(db::Connection& c)
{
    static QTemporaryDir folder;
    static TFormDM dm(folder.path());
    dm.LoginName = QStringLiteral("admin");
    dm.Settings.InsuranceVendor = QStringLiteral("东软(重庆)");
    dm.SessionDate = QDate(2026, 6, 30);
    if (!dm.MainConnection.isOpen())
        dm.MainConnection.open(c.params());
    return dm;
}

void summary(benchmark::State& state, const char* card)
{
    Journal& d = bench::shared<Journal>(db::Kind::PostgreSQL);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    TFormDM& dm = dataModule(d.conn);
    TFormYB_NeuSoft_Detail w(nullptr, dm);
    w.DateTimePicker1->setDate(QDate(2026, 6, 1));
    w.DateTimePicker2->setDate(QDate(2026, 6, 30));
    w.Edit1->setText(QString::fromLatin1(card));
    int listed = 0;
    for (auto _ : state) {
        w.tbHZ->click();
        listed = w.rows().count();
    }
    state.counters["listed"] = listed;
    state.counters["journalRows"] = kRows;
    state.counters["peakMB"] = double(bench::peakKb()) / 1024.0;
    state.counters["load"] = bench::Alternating::loadAverage();
}

void BM_NeuSoftDetailMonth(benchmark::State& s) { summary(s, ""); }
void BM_NeuSoftDetailMonthOneCard(benchmark::State& s) { summary(s, "C12345"); }
BENCHMARK(BM_NeuSoftDetailMonth)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_NeuSoftDetailMonthOneCard)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
