// The automatic voucher run over 10,000 approved delivery notes with two settlement rows each
// (revenue and cost vouchers, about 80,000 lines), and over 10,000 income documents of three lines
// and one settlement row each (about 50,000 lines), then its undo, on each kind; the goal is under
// 10 s for each run. Run by hand: build/bin/bench_voucher_run (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "voucherrun/VoucherRun.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kNotes = 10000;
constexpr int kIncomes = 10000;
// The one day shared by the stored documents' RQ, the run's settings and the undo, so a change
// here moves all three together.
const QDate kDay(2024, 5, 6);

// Builds both document sets once in its constructor, so one instance serves the delivery note and
// the income benchmarks; every document is stored with SH 'T'.
struct NoteSet : BenchDatabase {
    explicit NoteSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        // From here ok stays false until the commit, so a failure to build the tables leaves a set
        // that runAndUndo refuses to measure.
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        // One transaction around all the inserts: a commit per row would make the set-up far
        // slower, and a half-filled set is never committed.
        db::Transaction t(conn);
        // The codes nest by prefix: 2171, then 217101, then 21710105 below it.
        const QList<QPair<QString, QString>> roles{{"应收账款", "1131"},     {"主营业务收入", "5101"}, {"商品销售收入", "510101"},
                                                   {"应交税金", "2171"},     {"增值税", "217101"},     {"销项税额", "21710105"},
                                                   {"主营业务成本", "5401"}, {"库存商品", "1243"},     {"财务费用", "5503"},
                                                   {"现金折扣", "550301"}};
        int id = 0;
        for (const auto& r : roles)
            db::exec(conn, "insert into GG_KM (ID, KMMC, KMBM) values (:id, :mc, :bm)",
                     {{"id", ++id}, {"mc", r.first}, {"bm", r.second}});
        // The amounts agree with each other: ZJE 100 + ZSE 13 = YJS 113, and the two settlement
        // rows below, 60 + 40, make XJS 100.
        db::Query note(conn, "insert into XSD_ZB (ID, RQ, SH, DWBM, DWMC, BMBM, BMMC, ZY, YJS, XJS, TJE, ZJE, ZSE, ZCB) "
                             "values (:id, :rq, 'T', 'C01', '甲诊所', '01', '门店', '销售', 113, 100, 0, 100, 13, 60)");
        db::Query row(conn, "insert into XSD_JS (ID, XH, MC, KM1BM, KMBM, KMQC, JSJE) values (:id, :xh, :mc, :km, :km, :mc, :je)");
        const QDateTime rq(kDay, QTime(9, 0));
        for (int i = 0; i < kNotes; ++i) {
            // Padded to six digits, so i = 42 gives X000042 and all the ids have the same length.
            const QString nid = QStringLiteral("X%1").arg(i, 6, 10, QLatin1Char('0'));
            note.bind("id", nid).bind("rq", rq).exec();
            row.bind("id", nid).bind("xh", 1).bind("mc", "现金").bind("km", "1001").bind("je", 60).exec();
            row.bind("id", nid).bind("xh", 2).bind("mc", "银行").bind("km", "1002").bind("je", 40).exec();
        }
        // Income documents: 300 in three lines, 100 received at once.
        db::Query income(conn, "insert into SRD_ZB (ID, RQ, SH, DWBM, DWMC, BMBM, BMMC, ZY, ZJE, XJS) "
                               "values (:id, :rq, 'T', 'C01', '甲诊所', '01', '门店', '收入', 300, 100)");
        db::Query settled(conn, "insert into SRD_JS (ID, XH, MC, KM1BM, KMBM, KMQC, JSJE) "
                                "values (:id, 1, '现金', '1001', '1001', '现金', 100)");
        db::Query line(conn, "insert into SRD_MX (ID, XH, KM1BM, KMBM, KMQC, JE) values (:id, :xh, :km, :km, :mc, 100)");
        for (int i = 0; i < kIncomes; ++i) {
            const QString sid = QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0'));
            income.bind("id", sid).bind("rq", rq).exec();
            settled.bind("id", sid).exec();
            // Codes 510201 to 510203, a different one for each line of a document.
            for (int xh = 1; xh <= 3; ++xh)
                line.bind("id", sid).bind("xh", xh).bind("km", QStringLiteral("51020%1").arg(xh)).bind("mc", "其他业务收入").exec();
        }
        t.commit();
        ok = true;
    }
};

// Times one half of a run and undo pair over the documents of one kind. Both halves work on the
// same stored set, so each iteration has to leave it without vouchers, as it was built.
void runAndUndo(benchmark::State& state, db::Kind kind, bool undo, const voucherrun::KindRow& row = {"XSD", "销售出库单", true},
                int documents = kNotes)
{
    NoteSet& set = bench::shared<NoteSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    const QList<voucherrun::KindRow> kinds{row};
    // The roles are resolved once, before the loop, so their lookup is not in the measured time.
    const voucherrun::RunSettings settings{kDay, "OP0123", "张三", voucherrun::ResolveRoles(set.conn)};
    for (auto _ : state) {
        // The half not measured brings the set back to where the measured half starts.
        if (undo) {
            state.PauseTiming();
            voucherrun::RunKinds(set.conn, settings, kinds);
            state.ResumeTiming();
        }
        const QList<voucherrun::KindOutcome> out =
            undo ? voucherrun::UndoKinds(set.conn, kDay, kinds) : voucherrun::RunKinds(set.conn, settings, kinds);
        // A run or undo that handles fewer documents than were stored would look fast, so a wrong
        // count ends the benchmark. With an empty list value(0) gives a default outcome instead of
        // reading past the end.
        if (out.value(0).failed || out.value(0).documents != documents) {
            state.SkipWithError(out.value(0).message.toStdString().c_str());
            // SkipWithError does not leave a range-for loop by itself, hence the return.
            return;
        }
        // Without this undo the second iteration would start with the vouchers of the first
        // already there.
        if (!undo) {
            state.PauseTiming();
            voucherrun::UndoKinds(set.conn, kDay, kinds);
            state.ResumeTiming();
        }
    }
    // Counts documents, not voucher lines: three iterations of 10,000 report 30,000 items, shown
    // as a rate per second.
    state.SetItemsProcessed(state.iterations() * documents);
}

void BM_RunSQLite(benchmark::State& s) { runAndUndo(s, db::Kind::SQLite, false); }
void BM_UndoSQLite(benchmark::State& s) { runAndUndo(s, db::Kind::SQLite, true); }
void BM_RunPostgreSQL(benchmark::State& s) { runAndUndo(s, db::Kind::PostgreSQL, false); }
void BM_UndoPostgreSQL(benchmark::State& s) { runAndUndo(s, db::Kind::PostgreSQL, true); }
const voucherrun::KindRow kIncome{"SRD", "收入单", true};
// The count goes with the kind: left out, it would fall back to kNotes, which fits only as long as
// both constants are equal.
void BM_IncomeRunSQLite(benchmark::State& s) { runAndUndo(s, db::Kind::SQLite, false, kIncome, kIncomes); }
void BM_IncomeUndoSQLite(benchmark::State& s) { runAndUndo(s, db::Kind::SQLite, true, kIncome, kIncomes); }
void BM_IncomeRunPostgreSQL(benchmark::State& s) { runAndUndo(s, db::Kind::PostgreSQL, false, kIncome, kIncomes); }
void BM_IncomeUndoPostgreSQL(benchmark::State& s) { runAndUndo(s, db::Kind::PostgreSQL, true, kIncome, kIncomes); }

}  // namespace

// Real time, because a PostgreSQL server works in its own process and this process's CPU time
// would miss it. The count is fixed at three since each iteration also pays for the untimed half.
BENCHMARK(BM_RunSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UndoSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RunPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UndoPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IncomeRunSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IncomeUndoSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IncomeRunPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IncomeUndoPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
