// The books over 1,000,000 voucher lines (500,000 approved vouchers of 2024, each with a line on
// the busiest account 1001 and one on one of 50 others), made set-based in the database: the
// trial balance of the year and the general ledger of 1001 over the year, on each kind; the goal
// is under 1 s each. Run by hand: build/bin/bench_books (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "books/Ledgers.h"

#include <benchmark/benchmark.h>

namespace {

// Builds one set of generated vouchers per database kind and times two book queries over it,
// checking the shape of each result so that a wrong answer is not reported as a fast one. The
// first benchmark of a kind makes the set through bench::shared before its timed loop starts, and
// the other one reuses it. The row counts the loops expect follow from the accounts and dates the
// constructor generates, so they have to change together.
constexpr int kVouchers = 500000;

struct VoucherSet : BenchDatabase {
    explicit VoucherSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        // Withdrawn until the rows are committed, so a failed table build leaves the set marked
        // unusable.
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        const bool pg = kind == db::Kind::PostgreSQL;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, QY_FLAG) values "
                       "('1001', '1001', '库存现金', '库存现金', '1', '借', 0, 'T')");
        for (int i = 0; i < 50; ++i) {
            // Codes 5100 to 5149; the credit lines below compute the same codes as 5100 + i % 50.
            const QString code = QStringLiteral("5%1").arg(100 + i);
            db::exec(conn, "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, QY_FLAG) values (:bm, :bm, :mc, :mc, '5', '贷', 0, 'T')",
                     {{"bm", code}, {"mc", QStringLiteral("收入%1").arg(i)}});
        }
        // The numbers and the day of each voucher from one generated series.
        const QString series = pg ? QStringLiteral("select i from generate_series(1, cast(:n as integer)) as s(i)")
                                  : QStringLiteral("with recursive s(i) as (select 1 union all select i+1 from s where i<:n) "
                                                   "select i from s");
        // The offset runs from 0 to 364: i = 1 falls on 2 January, i = 365 on 1 January, and 31
        // December of this leap year gets no voucher.
        const QString day = pg ? QStringLiteral("timestamp '2024-01-01 10:00:00' + (i % 365) * interval '1 day'")
                               : QStringLiteral("datetime('2024-01-01 10:00:00', '+' || (i % 365) || ' days')");
        // Both forms turn 42 into V0000042. The header and line inserts share this expression,
        // which ties lines to their voucher; past 9,999,999 both would cut digits and ids would
        // repeat.
        const QString id = pg ? QStringLiteral("'V' || lpad(cast(i as text), 7, '0')")
                              : QStringLiteral("'V' || substr('0000000' || i, -7)");
        db::exec(conn, "insert into JZPZ_ZB (ID, RQ, PZZ, FJS, ZDR, SH, DJLX) select " + id + ", " + day +
                           ", '记帐', 1, '张三', 'T', 'SG' from (" + series + ") g",
                 {{"n", kVouchers}});
        db::exec(conn, "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KMBM, KMQC, JFJE, DFJE) select " + id +
                           ", 1, '收款', '1001', '1001', '库存现金', 10 + i % 7, 0 from (" + series + ") g",
                 {{"n", kVouchers}});
        // The credit repeats the debit's 10 + i % 7, so each voucher balances: i = 51 puts 12 on
        // 1001 and 12 on 5101.
        db::exec(conn, "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KMBM, KMQC, JFJE, DFJE) select " + id +
                           ", 2, '收款', cast(5100 + i % 50 as varchar(20)), cast(5100 + i % 50 as varchar(20)), '收入', 0, "
                           "10 + i % 7 from (" + series + ") g",
                 {{"n", kVouchers}});
        t.commit();
        // Gives the planner statistics on the freshly loaded rows before anything is timed.
        if (pg)
            conn.execute("ANALYZE");
        ok = true;
    }
};

void trialBalance(benchmark::State& state, db::Kind kind)
{
    VoucherSet& set = bench::shared<VoucherSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    for (auto _ : state) {
        const QList<books::TrialRow> rows = books::TrialBalance(set.conn, QDate(2024, 1, 1), QDate(2024, 12, 31));
        // 52 is the 51 accounts inserted plus a last row, whose debit and credit movements must
        // agree.
        if (rows.size() != 52 || rows.last().movedDebit != rows.last().movedCredit) {
            state.SkipWithError("unexpected trial balance");
            return;
        }
    }
}

void generalLedger(benchmark::State& state, db::Kind kind)
{
    VoucherSet& set = bench::shared<VoucherSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    // Looked up once, outside the timing; the dereference below relies on the set having inserted
    // 1001.
    const std::optional<books::LedgerAccount> cash = books::AccountOf(set.conn, "1001");
    for (auto _ : state) {
        const QList<books::LedgerRow> rows = books::Ledger(set.conn, *cash, QDate(2024, 1, 1), QDate(2024, 12, 31), false);
        // 365 is the number of distinct voucher days the set generates.
        if (rows.size() != 365 + 3) {
            state.SkipWithError("unexpected ledger");
            return;
        }
    }
}

void BM_TrialBalanceSQLite(benchmark::State& s) { trialBalance(s, db::Kind::SQLite); }
void BM_GeneralLedgerSQLite(benchmark::State& s) { generalLedger(s, db::Kind::SQLite); }
void BM_TrialBalancePostgreSQL(benchmark::State& s) { trialBalance(s, db::Kind::PostgreSQL); }
void BM_GeneralLedgerPostgreSQL(benchmark::State& s) { generalLedger(s, db::Kind::PostgreSQL); }

}  // namespace

// Wall-clock time is used because PostgreSQL does its work in a server process, which this
// process's CPU time would not count.
BENCHMARK(BM_TrialBalanceSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GeneralLedgerSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TrialBalancePostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GeneralLedgerPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
