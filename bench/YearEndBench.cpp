// The year-end carry-forward of 2024 over a set made set-based in the database, scaled by
// PHARMA_BENCH_YEAR_SCALE (1 = the chain-sized set: 2,000,000 stock rows in 20 departments,
// 100,000 partners, 10,000,000 voucher lines, 1,000,000 open sales documents; default 0.02).
// The goal at scale 1: the whole carry under 5 minutes and under 500 MB of peak growth. Each
// iteration carries a fresh year: the documents of the run before are removed untimed.
// Run by hand: build/bin/bench_year_end (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "PeakMemory.h"
#include "YearEnd.h"

#include <benchmark/benchmark.h>

namespace {

// An unset, empty or non-numeric variable leaves ok false, and zero or a negative number fails the
// second test; both give 0.02.
double scale()
{
    bool ok = false;
    const double s = qEnvironmentVariable("PHARMA_BENCH_YEAR_SCALE").toDouble(&ok);
    return ok && s > 0 ? s : 0.02;
}
// The product is cut to a whole number and never falls below 1, so the row generators and
// remainders below have at least one row to work on. At the default scale 2,000,000 becomes
// 40,000.
int scaled(double full) { return std::max(1, int(full * scale())); }

struct YearSet : BenchDatabase {
    // The voucher figure counts vouchers, not lines: each gets two lines, so 5,000,000 vouchers
    // make the 10,000,000 lines of scale 1.
    int stockRows = scaled(2000000), partners = scaled(100000), vouchers = scaled(5000000), openDocs = scaled(1000000);

    explicit YearSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        // Stays false until everything is committed, so a build that stops early leaves a set that
        // carry() refuses to time.
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        const bool pg = kind == db::Kind::PostgreSQL;
        // Yields the numbers 1 to :n on either database, and each insert below turns them into
        // rows. The cast fixes the parameter's type, since generate_series has several overloads.
        const QString series = pg ? QStringLiteral("select i from generate_series(1, cast(:n as integer)) as s(i)")
                                  : QStringLiteral("with recursive s(i) as (select 1 union all select i+1 from s where i<:n) "
                                                   "select i from s");
        // The remainder runs from 0 to 364, so the dates run from 2024-01-01 to 2024-12-30 and
        // none leaves the year being carried.
        const QString day = pg ? QStringLiteral("timestamp '2024-01-01 10:00:00' + (i % 365) * interval '1 day'")
                               : QStringLiteral("datetime('2024-01-01 10:00:00', '+' || (i % 365) || ' days')");
        // Builds an SQL expression, not a value: text("D", "1 + i % 20") gives 'D' || cast(1 + i %
        // 20 as varchar(20)). Both parts go in unescaped, so they must be literals of this code.
        const auto text = [&](const char* prefix, const char* expr) {
            return QStringLiteral("'%1' || cast(%2 as varchar(20))").arg(QLatin1String(prefix), QLatin1String(expr));
        };
        db::Transaction t(conn);
        db::exec(conn, "insert into GG_XTBL (ID, QYND, QYYF, DQYF) values (1, 2024, 1, 12)");
        // The departments stay at 20 whatever the scale, as does the document count that carry()
        // expects.
        db::exec(conn, "insert into BM_BM (BM, MC, LX, QY_FLAG) select " + text("D", "i") + ", " + text("门店", "i") +
                           ", '自营', 'T' from (" + series + ") g",
                 {{"n", 20}});
        db::exec(conn, "insert into BM_YP (BM, MC, GG, JLDW, CB_FLAG, QY_FLAG) select " + text("Y", "i") + ", " +
                           text("药品", "i") + ", '10片', '盒', 'M', 'T' from (" + series + ") g",
                 {{"n", 20000}});
        // Since 20 divides 20,000, a medicine falls in one department only: i = 21 and i = 20021
        // both give D2 and Y22. RKPH differs on every row, and the amount agrees with the
        // quantity, 10 * 2.55 = 25.5. It takes at least 20 stock rows to reach every department.
        db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, JCSL, JRSL, KCJE, CBJJ) select " +
                           text("D", "1 + i % 20") + ", 'K1', '主库', " + text("Y", "1 + i % 20000") + ", 'P', " +
                           text("R", "i") + ", 10, 10, 0, 0, 25.5, 2.55 from (" + series + ") g",
                 {{"n", stockRows}});
        db::exec(conn, "insert into BM_KM (ID, BM, MC, FL, FX, CC, QY_FLAG) values ('1001', '1001', '库存现金', '1', '借', 0, 'T')");
        // Makes the accounts 5101 to 5150, the same range that the credit lines below pick with
        // 5101 + i % 50.
        db::exec(conn, "insert into BM_KM (ID, BM, MC, FL, FX, CC, QY_FLAG) select " + text("", "5100 + i") + ", " +
                           text("", "5100 + i") + ", " + text("收入", "i") + ", '5', '贷', 0, 'T' from (" + series + ") g",
                 {{"n", 50}});
        db::exec(conn, "insert into JZPZ_ZB (ID, RQ, ZDR, SH, DJLX) select " + text("V", "i") + ", " + day +
                           ", '张三', 'T', 'SG' from (" + series + ") g",
                 {{"n", vouchers}});
        db::exec(conn, "insert into JZPZ_MX (ID, XH, KM1BM, KMBM, KMQC, JFJE, DFJE) select " + text("V", "i") +
                           ", 1, '1001', '1001', '库存现金', 10 + i % 7, 0 from (" + series + ") g",
                 {{"n", vouchers}});
        // The credit repeats the debit's 10 + i % 7, so each voucher balances: V9 has 12 on both
        // sides, credited to 5110.
        db::exec(conn, "insert into JZPZ_MX (ID, XH, KM1BM, KMBM, KMQC, JFJE, DFJE) select " + text("V", "i") + ", 2, " +
                           text("", "5101 + i % 50") + ", " + text("", "5101 + i % 50") + ", '收入', 0, 10 + i % 7 from (" +
                           series + ") g",
                 {{"n", vouchers}});
        db::exec(conn, "insert into BM_WLDW (BM, MC, QY_FLAG, LJXF, CARD_CZ, CARD_XF, CARD_YE, LJJF, DXJF, SYJF) select " +
                           text("C", "i") + ", " + text("客户", "i") + ", 'T', 100, 50, 20, 30, 9, 4, 5 from (" + series + ") g",
                 {{"n", partners}});
        // The documents go round the partners C1 to C1000. At the default scale that is 20
        // documents each, 800 open per partner.
        db::exec(conn, "insert into XSD_ZB (ID, RQ, DWBM, DWMC, WJS, SH) select " + text("S", "i") + ", " + day + ", " +
                           text("C", "1 + i % 1000") + ", '客户', 40, 'T' from (" + series + ") g",
                 {{"n", openDocs}});
        t.commit();
        // Gathers planner statistics on the freshly filled tables, so the timed statements are not
        // planned from default estimates.
        if (pg)
            conn.execute("ANALYZE");
        ok = true;
    }
    // Finds the documents by an RQ of exactly 2025-01-01 00:00. Without this, the second iteration
    // would start with the first one's documents still in place.
    void removeCarried()
    {
        const QDateTime d(QDate(2025, 1, 1), QTime(0, 0));
        for (const auto& [header, lines] : {std::pair{"QCKCD_ZB", "QCKCD_MX"}, {"QCKMD_ZB", "QCKMD_MX"}, {"QCWLD_ZB", "QCWLD_MX"}}) {
            // The lines go first because they are found through their headers. Table names cannot
            // be bound as parameters, so they are put into the text.
            db::exec(conn, QString("delete from %1 where ID in (select ID from %2 where RQ=:d)").arg(lines, header), {{"d", d}});
            db::exec(conn, QString("delete from %1 where RQ=:d").arg(header), {{"d", d}});
        }
    }
};

void carry(benchmark::State& state, db::Kind kind)
{
    YearSet& set = bench::shared<YearSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        set.removeCarried();
        // Created after the removal and before the clock resumes, so neither the deletes nor this
        // setup counts as part of the carry.
        bench::PeakGrowth growth;
        state.ResumeTiming();
        yearend::CarryContext ctx{NumberingContext{set.conn, "0000", "1", "01", QDate(2025, 1, 3)}, "管理员", false};
        const yearend::CarryOutcome out = yearend::CarryForward(ctx, 2024, yearend::kAll);
        state.PauseTiming();
        peak = std::max(peak, growth.kb());
        // A run with any count other than 25 is reported as an error, so the time of an incomplete
        // carry never passes as a result.
        if (out.documents.size() != 20 + 1 + 4) {
            state.SkipWithError("unexpected documents");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(peak) / 1024;
    state.counters["stock_rows"] = set.stockRows;
    state.counters["open_docs"] = set.openDocs;
    state.counters["voucher_lines"] = 2.0 * set.vouchers;
}

void BM_YearEndSQLite(benchmark::State& s) { carry(s, db::Kind::SQLite); }
void BM_YearEndPostgreSQL(benchmark::State& s) { carry(s, db::Kind::PostgreSQL); }

}  // namespace

// Wall time is used because a PostgreSQL server works in its own process, which this process's CPU
// time leaves out. The fixed two iterations keep the library from choosing its own, larger count
// for a long run.
BENCHMARK(BM_YearEndSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_YearEndPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
