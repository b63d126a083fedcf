// The stock-taking of one warehouse of 100,000 stock rows (PHARMA_BENCH_ROWS to change it), on
// each kind: opening and saving its preparation list, generating the lines from the list and from
// the book stock (goal: each under 2 s on PostgreSQL), approving the 100,000-line document with
// its silent save and unapproving it (goal: each under 10 s); and a 50-line stock-taking's posting
// against a hand-written transaction of the same row changes (goal: a ratio of at most 1.5).
// Run by hand: build/bin/bench_stock_taking (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "GoodsDocument.h"
#include "PreparationList.h"
#include "StockTaking.h"
#include "base/Prompter.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>

namespace {

constexpr int kSmall = 50;

int rowCount() { return qEnvironmentVariableIsSet("PHARMA_BENCH_ROWS") ? qEnvironmentVariableIntValue("PHARMA_BENCH_ROWS") : 100000; }

// Medicines M000000 …, one moving-average stock row each in D1/K1 (10 units at 5), the warehouse's
// preparation list counting each 9 (so every medicine differs), and two stored 50-line documents
// (S0 posted by the posting, H0 by hand) on the warehouse K2 of their own.
struct StockTakingSet : BenchDatabase {
    int rows = rowCount();
    explicit StockTakingSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        const bool pg = kind == db::Kind::PostgreSQL;
        const QString series = pg ? QStringLiteral(" from generate_series(0, :n - 1) x")
                                  : QStringLiteral(" from (with recursive g(x) as (select 0 union all select x + 1 from g "
                                                   "where x < :n - 1) select x from g)");
        const QString code = pg ? QStringLiteral("'M' || lpad(x::text, 6, '0')") : QStringLiteral("printf('M%06d', x)");
        const QString place = pg ? QStringLiteral("'A-' || (x % 100)::text") : QStringLiteral("'A-' || (x % 100)");
        db::exec(conn, "insert into BM_YP (BM, MC, LB, QY_FLAG, CB_FLAG, YXQX) select " + code + ", " + code +
                           ", '01', 'T', 'M', 0" + series,
                 {{"n", rows}});
        for (const char* warehouse : {"K1", "K2"})
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH) select 'D1', '" +
                               QString::fromLatin1(warehouse) + "', '主库', " + code + ", '', '', 10, 10, 50, 5, " + place +
                               series + (QLatin1String(warehouse) == QLatin1String("K2") ? QStringLiteral(" where x < %1").arg(kSmall) : QString()),
                     {{"n", rows}});
        db::exec(conn, "insert into PDD_FB (CKBM, NB, XH, YPBM, YPMC, CB, SPSL, HWBH) select 'K1', x + 1, x + 1, " + code + ", " +
                           code + ", 'M', 9, " + place + series,
                 {{"n", rows}});
        for (const char* id : {"S0", "H0"}) {
            db::exec(conn, "insert into PDD_ZB (ID, RQ, BMBM, BMMC, CKBM, CKMC, JBRBM, SH) values (:id, "
                           "'2024-05-06 00:00:00', 'D1', '门店', 'K2', '主库', 'E0', 'F')",
                     {{"id", id}});
            db::exec(conn, "insert into PDD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, ZMSL, SPSL, SL, DJ, JE, HWBH, YXQX, FLAG) "
                           "select :id, x + 1, x + 1, " + code + ", " + code + ", 'M', '', '', 10, 11, 1, 5, 5, 'A-1', 0, 'T'" +
                           series,
                     {{"id", id}, {"n", kSmall}});
        }
        t.commit();
        ok = true;
    }
    static QString medicine(int m) { return QStringLiteral("M%1").arg(m, 6, 10, QLatin1Char('0')); }
};

// No one answers: every box takes its default button (a failure's text kept for the report).
class DefaultAnswers : public Prompter {
public:
    int showMessage(QWidget*, const QString& text, const QString&, unsigned flags) override
    {
        last = text;
        return DefaultButton(flags);
    }
    QString last;
};

// A data module logged in to the set, as the windows have it.
struct Module {
    QTemporaryDir folder;
    TFormDM dm;
    DefaultAnswers answers;
    Prompter* before;
    explicit Module(StockTakingSet& set) : dm(folder.path()), before(installPrompter(&answers))
    {
        dm.MainConnection.open(set.conn.params());
        dm.LoginName = dm.OperatorCode = QStringLiteral("admin");
        dm.OperatorName = QStringLiteral("张三");
        dm.OperatorDept = QStringLiteral("D1");
        dm.Settings.PriceDecimals = 2;
        dm.MachineCode = QStringLiteral("01");
        dm.SessionDate = QDate(2024, 5, 6);
        dm.ShowPostMessages = false;
    }
    ~Module()
    {
        installPrompter(before);
        dm.MainConnection.close();
    }
};

StockTakingSet* setOf(benchmark::State& state, db::Kind kind)
{
    StockTakingSet& set = bench::shared<StockTakingSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    return &set;
}

DocKind stockTaking(TFormDM& dm)
{
    DocKind k(inventory::StockTakingKind());
    inventory::UseStockTakingRules(k, inventory::MakeStockTakingRules(dm.Settings));
    return k;
}

std::unique_ptr<GoodsDocument> newDocument(TFormDM& dm, const QString& id)
{
    auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(dm, nullptr), stockTaking(dm));
    d->Load(id);
    d->setHeaderValue(QStringLiteral("BMBM"), QStringLiteral("D1"));
    d->setHeaderValue(QStringLiteral("CKBM"), QStringLiteral("K1"));
    d->setHeaderValue(QStringLiteral("CKMC"), QStringLiteral("主库"));
    d->setHeaderValue(QStringLiteral("JBRBM"), QStringLiteral("E0"));
    return d;
}

void BM_OpenAndSaveList(benchmark::State& state, db::Kind kind)
{
    StockTakingSet* set = setOf(state, kind);
    if (!set)
        return;
    Module m(*set);
    double opened = 0, saved = 0;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        inventory::PreparationList list(m.dm, QStringLiteral("D1"), QStringLiteral("K1"));
        list.Open();
        const auto read = std::chrono::steady_clock::now();
        // Every count changed (a device file read again), and saved.
        for (int r = 0; r < list.rows().count(); ++r)
            list.rows().setValue(r, QStringLiteral("SPSL"), n % 2 ? 9 : 8);
        list.Save();
        const auto end = std::chrono::steady_clock::now();
        opened += std::chrono::duration<double>(read - start).count();
        saved += std::chrono::duration<double>(end - read).count();
        ++n;
    }
    // Back to the counts the set was made with.
    db::exec(set->conn, "update PDD_FB set SPSL=9");
    state.counters["open_s"] = opened / n;
    state.counters["save_s"] = saved / n;
}

void BM_Generate(benchmark::State& state, db::Kind kind, bool fromList)
{
    StockTakingSet* set = setOf(state, kind);
    if (!set)
        return;
    Module m(*set);
    const inventory::StockTakingScope scope = inventory::MakeStockTakingScope(m.dm, "D1", "K1", "CBJJ");
    for (auto _ : state) {
        auto d = newDocument(m.dm, QStringLiteral("G1"));
        if (fromList)
            inventory::GenerateFromPreparationList(*d, scope);
        else
            inventory::GenerateFromBookStock(*d, scope, QStringLiteral("%"), QString(), false);
        if (d->lines().count() != set->rows)
            state.SkipWithError("not a line per stock row");
    }
}

// The whole document approved (its silent save included) and unapproved, each timed on its own.
void BM_ApproveWhole(benchmark::State& state, db::Kind kind)
{
    StockTakingSet* set = setOf(state, kind);
    if (!set)
        return;
    Module m(*set);
    const inventory::StockTakingScope scope = inventory::MakeStockTakingScope(m.dm, "D1", "K1", "CBJJ");
    double approving = 0, unapproving = 0;
    int n = 0;
    for (auto _ : state) {
        const QString id = QStringLiteral("W%1").arg(n);
        auto d = newDocument(m.dm, id);
        inventory::GenerateFromPreparationList(*d, scope);
        const auto start = std::chrono::steady_clock::now();
        if (!d->Approve(nullptr).ok) {
            state.SkipWithError(("approval failed: " + m.answers.last).toStdString().c_str());
            return;
        }
        const auto approved = std::chrono::steady_clock::now();
        GoodsDocument back(MakeDocumentContext(m.dm, nullptr), stockTaking(m.dm));
        back.Load(id);
        if (!back.Unapprove(nullptr).ok) {
            state.SkipWithError(("unapproval failed: " + m.answers.last).toStdString().c_str());
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        approving += std::chrono::duration<double>(approved - start).count();
        unapproving += std::chrono::duration<double>(end - approved).count();
        ++n;
    }
    state.counters["approve_s"] = approving / n;
    state.counters["unapprove_s"] = unapproving / n;
    // The set as it was made: the documents go, and on PostgreSQL the statistics follow, as a live
    // database's do. Otherwise one 100,000-line document among three steers the plans of the
    // benchmarks after this one (a stored statement's generic plan then scans every line).
    db::exec(set->conn, "delete from PDD_MX where ID like 'W%'");
    db::exec(set->conn, "delete from PDD_ZB where ID like 'W%'");
    if (kind == db::Kind::PostgreSQL)
        set->conn.execute(QStringLiteral("analyze PDD_MX"));
}

// The 50-line document: the claim and PostStockTaking, against the same row changes by hand.
void BM_Small(benchmark::State& state, db::Kind kind, bool handWritten)
{
    StockTakingSet* set = setOf(state, kind);
    if (!set)
        return;
    SystemSettings s;
    s.PriceDecimals = 2;
    const documents::PostingSettings settings = documents::PostingSettingsOf(s);
    db::Connection& c = set->conn;
    const QString lock = c.dialect().forUpdate();
    const QString where = QStringLiteral(" where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:s and RKPH=:r");
    try {
        for (auto _ : state) {
            for (const bool approve : {true, false}) {
                db::Transaction t(c);
                bench::claimDocument(c, "PDD_ZB", handWritten ? "H0" : "S0", approve);
                if (!handWritten) {
                    inventory::PostStockTaking(c, settings, QStringLiteral("S0"), approve, approve);
                } else {
                    const int sign = approve ? 1 : -1;
                    for (int i = kSmall - 1; i >= 0; --i) {
                        auto key = [&](db::Query& q) {
                            q.bind("b", "D1").bind("c", "K2").bind("y", StockTakingSet::medicine(i)).bind("s", "").bind("r", "");
                        };
                        db::Query read(c, QStringLiteral("select KCSL, KYSL, KCJE, CBJJ from KC_KCDTB") + where + lock);
                        key(read);
                        read.exec();
                        if (!read.next())
                            throw db::DbError(QStringLiteral("no row"));
                        double kcsl = read.value(0).toDouble(), kysl = read.value(1).toDouble(),
                               kcje = read.value(2).toDouble(), cbjj = read.value(3).toDouble();
                        if (approve && kcsl != 10)
                            throw db::DbError(QStringLiteral("book quantity"));
                        kcsl += sign;
                        kysl += sign;
                        kcje += sign * 5;
                        if (kcsl > 0)
                            cbjj = std::round(kcje / kcsl * 100) / 100;
                        db::Query w(c, QStringLiteral("update KC_KCDTB set KCSL=:q, KYSL=:k, KCJE=:je, CBJJ=:cb, SCRQ=:scrq, "
                                                      "YXQX=:yxqx, YXQZ=:yxqz, HWBH=:hw") + where);
                        w.bind("q", kcsl).bind("k", kysl).bind("je", kcje).bind("cb", cbjj);
                        w.bind("scrq", QVariant()).bind("yxqx", 0).bind("yxqz", QVariant()).bind("hw", "A-1");
                        key(w);
                        w.exec();
                    }
                }
                t.commit();
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_ListSQLite(benchmark::State& s) { BM_OpenAndSaveList(s, db::Kind::SQLite); }
void BM_ListPostgreSQL(benchmark::State& s) { BM_OpenAndSaveList(s, db::Kind::PostgreSQL); }
void BM_FromListSQLite(benchmark::State& s) { BM_Generate(s, db::Kind::SQLite, true); }
void BM_FromListPostgreSQL(benchmark::State& s) { BM_Generate(s, db::Kind::PostgreSQL, true); }
void BM_FromStockSQLite(benchmark::State& s) { BM_Generate(s, db::Kind::SQLite, false); }
void BM_FromStockPostgreSQL(benchmark::State& s) { BM_Generate(s, db::Kind::PostgreSQL, false); }
void BM_WholeSQLite(benchmark::State& s) { BM_ApproveWhole(s, db::Kind::SQLite); }
void BM_WholePostgreSQL(benchmark::State& s) { BM_ApproveWhole(s, db::Kind::PostgreSQL); }
void BM_SmallPostingSQLite(benchmark::State& s) { BM_Small(s, db::Kind::SQLite, false); }
void BM_SmallHandWrittenSQLite(benchmark::State& s) { BM_Small(s, db::Kind::SQLite, true); }
void BM_SmallPostingPostgreSQL(benchmark::State& s) { BM_Small(s, db::Kind::PostgreSQL, false); }
void BM_SmallHandWrittenPostgreSQL(benchmark::State& s) { BM_Small(s, db::Kind::PostgreSQL, true); }

BENCHMARK(BM_ListSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ListPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FromListSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FromListPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FromStockSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FromStockPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WholeSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WholePostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmallPostingSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SmallHandWrittenSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SmallPostingPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SmallHandWrittenPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
