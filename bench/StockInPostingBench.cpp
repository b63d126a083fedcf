// The stock-in's posting on each kind. Posting: a saved 50-line stock-in approved and unapproved
// through its posting (the claim, then PostStockIn), against a hand-written transaction making the
// same row changes from lines already in memory (claim, stock rows read for update and written,
// trace codes, payable): the goal is a ratio of at most 1.5. Workstations: 8 connections approve
// and unapprove their own 50-line documents over the same medicines at once (postings per
// second); each ends approved, and the stock must equal the sum of the lines. Run by hand:
// build/bin/bench_stock_in (PostgreSQL through PHARMA_TEST_PG*). The sale-price step runs in the
// approval as it does for users; the hand-written transaction makes its medicine changes too.
// The SQLite cases run at both durability levels: synchronous:2 is FULL, what the programs use;
// synchronous:1 is NORMAL, beside it to show what a synced commit costs.
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "catalogue/Catalogue.h"
#include "StockInPosting.h"
#include "session/SystemSettings.h"
#include "docs/Balances.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace {

constexpr int kLines = 50;
constexpr int kWorkstations = 8;

struct StockInSet : BenchDatabase {
    explicit StockInSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        conn.execute("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YINFYE) values ('G1', '甲供货商', 1, 'T', 0)");
        for (int m = 0; m < kLines; ++m)
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')",
                     {{"bm", medicine(m)}});
        store("B0");
        store("H0");
        for (int w = 0; w < kWorkstations; ++w)
            store(QStringLiteral("W%1").arg(w));
        t.commit();
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;  // read where the set was made: each workstation opens its own
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 3, 10, QLatin1Char('0')); }
    void store(const QString& id)
    {
        db::exec(conn, "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, SH, WJS) values (:id, '2024-05-06 09:00:00', 'G1', "
                       "'甲供货商', '01', 'F', 500)",
                 {{"id", id}});
        for (int m = 0; m < kLines; ++m)
            db::exec(conn, "insert into RKD_MX (ID, NB, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE) values (:id, "
                           ":nb, :yp, :yp, 'M', 'K1', '主库', 'B1', '', 10, 1, 10)",
                     {{"id", id}, {"nb", m + 1}, {"yp", medicine(m)}});
        db::exec(conn, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('RKD', :id, 'U1', :id, 1, 'F')",
                 {{"id", id}});
    }
};

void posting(db::Connection& c, const purchasing::StockInRules& rules, const QString& id, bool approve)
{
    db::Transaction t(c);
    bench::claimDocument(c, "RKD_ZB", id, approve);
    purchasing::PostStockIn(c, rules, id, approve);
    t.commit();
}

// The same row changes written by hand from lines already read.
struct HandLine {
    QString YPBM;
    double SL = 10;
    double JE = 10;
};

void byHand(db::Connection& c, const QList<HandLine>& lines, const QString& id, bool approve)
{
    const int sign = approve ? 1 : -1;
    const QString lock = c.dialect().forUpdate();
    db::Transaction t(c);
    bench::claimDocument(c, "RKD_ZB", id, approve);
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        const HandLine& l = lines[i];
        if (approve) {
            // The medicine learns its purchase price and last supplier.
            db::Query m(c, QStringLiteral("select CB_FLAG, YXQX from BM_YP where BM=:bm") + lock);
            m.bind("bm", l.YPBM).exec();
            if (m.next()) {
                db::Query u(c, "update BM_YP set GZJ=:p, JJ=:p2, GHSBM=:g, GHSMC=:gm where BM=:bm");
                u.bind("p", l.JE / l.SL).bind("p2", l.JE / l.SL).bind("g", "G1").bind("gm", "甲供货商").bind("bm", l.YPBM).exec();
            }
        }
        auto key = [&](db::Query& q) { q.bind("b", "01").bind("c", "K1").bind("y", l.YPBM).bind("s", "B1").bind("r", ""); };
        const QString where = QStringLiteral(" where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:s and RKPH=:r");
        db::Query read(c, QStringLiteral("select KCSL, KYSL, KCJE, CBJJ from KC_KCDTB") + where + lock);
        key(read);
        read.exec();
        double kcsl = 0, kysl = 0, kcje = 0, cbjj = 0;
        if (read.next()) {
            kcsl = read.value(0).toDouble();
            kysl = read.value(1).toDouble();
            kcje = read.value(2).toDouble();
            cbjj = read.value(3).toDouble();
        } else {
            db::Query ins(c, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (:b, :c, '主库', :y, :s, :r)");
            key(ins);
            ins.exec();
        }
        kcsl += sign * l.SL;
        kysl += sign * l.SL;
        kcje += sign * l.JE;
        if (kcsl > 0)
            cbjj = std::round(kcje / kcsl * 100) / 100;
        db::Query w(c, QStringLiteral("update KC_KCDTB set KCSL=:q, KYSL=:k, KCJE=:je, CBJJ=:cb, SCRQ=:scrq, YXQX=:yxqx, "
                                      "YXQZ=:yxqz, HWBH=:hw, BZ=:bz") +
                           (approve ? QStringLiteral(", DWBM=:dw, DWMC=:dm, RKRQ=:rk, YHRQ=:yh") : QString()) + where);
        w.bind("q", kcsl).bind("k", kysl).bind("je", kcje).bind("cb", cbjj).bind("scrq", QVariant()).bind("yxqx", QVariant());
        w.bind("yxqz", QVariant()).bind("hw", QVariant()).bind("bz", QVariant());
        if (approve)
            w.bind("dw", "G1").bind("dm", "甲供货商").bind("rk", "2024-05-06 09:00:00").bind("yh", "2024-05-06 09:00:00");
        key(w);
        w.exec();
    }
    db::Query codes(c, "update JG_JGDTB set SH=:sh where DJLX='RKD' and DJID=:id");
    codes.bind("sh", approve ? "T" : "F").bind("id", id).exec();
    std::optional<PartnerRow> partner = PartnerRow::Load(c, QStringLiteral("G1"));
    AdjustPartnerBalance(*partner, QStringLiteral("YINFYE"), approve, 500);
    partner->Store(c);
    t.commit();
}

purchasing::StockInRules rules()
{
    SystemSettings s;
    s.PriceDecimals = 2;
    return purchasing::MakeStockInRules(s);
}

// A SQLite case's argument is the connection's synchronous level for the run.
void setSynchronous(db::Connection& c, const benchmark::State& state)
{
    if (c.kind() == db::Kind::SQLite)
        c.execute(state.range(0) == 1 ? QStringLiteral("PRAGMA synchronous=NORMAL") : QStringLiteral("PRAGMA synchronous=FULL"));
}

void postOne(benchmark::State& state, db::Kind kind, bool handWritten)
{
    StockInSet& set = bench::shared<StockInSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    const purchasing::StockInRules r = rules();
    QList<HandLine> lines;
    for (int m = 0; m < kLines; ++m)
        lines << HandLine{StockInSet::medicine(m)};
    const QString id = handWritten ? QStringLiteral("H0") : QStringLiteral("B0");
    try {
        setSynchronous(set.conn, state);
        for (auto _ : state) {
            for (const bool approve : {true, false}) {
                if (handWritten)
                    byHand(set.conn, lines, id, approve);
                else
                    posting(set.conn, r, id, approve);
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void workstations(benchmark::State& state, db::Kind kind)
{
    StockInSet& set = bench::shared<StockInSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    db::Connection c;  // each workstation its own
    c.open(set.params);
    setSynchronous(c, state);
    const purchasing::StockInRules r = rules();
    const QString id = QStringLiteral("W%1").arg(state.thread_index());
    std::string failure;
    for (auto _ : state) {
        if (!failure.empty())
            continue;  // leaving the loop early would stall the other threads
        try {
            posting(c, r, id, true);
            posting(c, r, id, false);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
    if (failure.empty()) {
        try {
            posting(c, r, id, true);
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
    for (int tries = 0; tries < 600; ++tries) {
        if (db::scalar(c, "select count(*) from RKD_ZB where ID like 'W%' and SH='T'").toInt() == kWorkstations)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double stock = db::scalar(c, "select sum(KCSL) from KC_KCDTB where BMBM='01' and SCPH='B1'").toDouble();
    const double expected = kWorkstations * kLines * 10.0 +
                            10.0 * kLines * db::scalar(c, "select count(*) from RKD_ZB where ID in ('B0', 'H0') and SH='T'").toInt();
    if (stock != expected)
        state.SkipWithError(("stock " + std::to_string(stock) + " is not the sum " + std::to_string(expected)).c_str());
    // Back to unapproved for the next run.
    for (int w = 0; w < kWorkstations; ++w)
        posting(c, r, QStringLiteral("W%1").arg(w), false);
}

// The shared set is made on the main thread (its connections belong to it), before the threads.
void makeSQLite(const benchmark::State&) { bench::shared<StockInSet>(db::Kind::SQLite); }
void makePostgreSQL(const benchmark::State&) { bench::shared<StockInSet>(db::Kind::PostgreSQL); }

void BM_PostingSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, false); }
void BM_HandWrittenSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, true); }
void BM_PostingPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, false); }
void BM_HandWrittenPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, true); }
void BM_WorkstationsSQLite(benchmark::State& s) { workstations(s, db::Kind::SQLite); }
void BM_WorkstationsPostgreSQL(benchmark::State& s) { workstations(s, db::Kind::PostgreSQL); }

BENCHMARK(BM_PostingSQLite)->ArgName("synchronous")->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HandWrittenSQLite)->ArgName("synchronous")->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PostingPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HandWrittenPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WorkstationsSQLite)->ArgName("synchronous")->Arg(2)->Arg(1)->Setup(makeSQLite)->Threads(kWorkstations)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WorkstationsPostgreSQL)->Setup(makePostgreSQL)->Threads(kWorkstations)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
