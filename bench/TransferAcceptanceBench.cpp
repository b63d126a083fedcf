// The acceptance of a received transfer on each kind: a stored 50-line transfer into D2/K2
// accepted and its acceptance cancelled (PostTransferAcceptance: the claim, the in leg, the
// incoming codes), against a hand-written transaction making the same row changes from lines
// already in memory (the claim, each receiving row read for update and written with its
// descriptive columns and place, the incoming codes cleared): the goal is a ratio of at most 1.5.
// The pair benchmarks time the two call by call in turn and report the ratio of their medians.
// Run by hand: build/bin/bench_transfer_acceptance (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "TransferReceipt.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kLines = 50;

// 50 moving-average medicines with a row in D2/K2, and two received transfers of one unit each
// into it: one for the posting, one for the reference.
struct ReceivedSet : BenchDatabase {
    explicit ReceivedSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店甲', '*', 0, '自营', 'T'), "
                       "('D2', '门店乙', '*', 0, '自营', 'T')");
        for (int m = 0; m < kLines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')", {{"bm", medicine(m)}});
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH) "
                           "values ('D2', 'K2', '乙库', :yp, 'B1', '', 1000000, 1000000, 5000000, 5, 'A-1')",
                     {{"yp", medicine(m)}});
        }
        for (const char* id : {"B0", "H0"}) {
            db::exec(conn, "insert into DBD_ZB (ID, RQ, DCBMBM, DCCKBM, DCCKMC, DRBMBM, DRCKBM, DRCKMC, SH, QR, YS) "
                           "values (:id, '2024-05-06 00:00:00', 'D1', 'K1', '甲库', 'D2', 'K2', '乙库', 'T', 'T', 'F')",
                     {{"id", id}});
            db::Query q(conn, "insert into DBD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, CBJJ, DBCB, YXQX, "
                              "DWBM, DWMC, HWBM) values (:id, :nb, :nb, :yp, :yp, 'M', 'B1', '', 1, 6, 6, 5, 5, 0, 'S1', "
                              "'甲供', 'A-2')");
            for (int m = 0; m < kLines; ++m)
                q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m)).exec();
        }
        t.commit();
        // The set's pages into the database file now, not into the first benchmark's commits.
        if (kind == db::Kind::SQLite)
            conn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        ok = true;
    }
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 5, 10, QLatin1Char('0')); }
};

const QDateTime kDay(QDate(2024, 5, 6), QTime(0, 0));

void posting(db::Connection& c, const inventory::TransferSettings& settings, const QString& id, bool accept)
{
    inventory::PostTransferAcceptance(c, settings, id, accept, QStringLiteral("李四"), kDay);
}

// The same row changes written by hand from lines already read.
void byHand(db::Connection& c, const QStringList& medicines, const QString& id, bool accept)
{
    const QString where = QStringLiteral(" where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:s and RKPH=:r");
    db::Transaction t(c);
    db::Query claim(c, QStringLiteral("update DBD_ZB set YS=:ys, YSR=:op, YSRQ=:d where ID=:id and SH='T' and QR='T' "
                                      "and YS=:from"));
    claim.bind("ys", accept ? "T" : "F").bind("op", "李四").bind("d", kDay).bind("id", id).bind("from", accept ? "F" : "T");
    claim.exec();
    if (claim.rowsAffected() != 1)
        throw db::DbError(QStringLiteral("claim lost"));
    const int sign = accept ? 1 : -1;
    for (qsizetype i = medicines.size() - 1; i >= 0; --i) {
        auto key = [&](db::Query& q) { q.bind("b", "D2").bind("c", "K2").bind("y", medicines[i]).bind("s", "B1").bind("r", ""); };
        db::Query read(c, QStringLiteral("select KCSL, KYSL, KCJE, CBJJ, HWBH from KC_KCDTB") + where + c.dialect().forUpdate());
        key(read);
        read.exec();
        if (!read.next())
            throw db::DbError(QStringLiteral("no row"));
        double kcsl = read.value(0).toDouble(), kysl = read.value(1).toDouble(), kcje = read.value(2).toDouble(),
               cbjj = read.value(3).toDouble();
        kcsl += sign;
        kysl += sign;
        kcje += sign * 6;
        if (kcsl > 0)
            cbjj = std::round(kcje / kcsl * 100) / 100;
        QString sql = QStringLiteral("update KC_KCDTB set KCSL=:q, KYSL=:k, KCJE=:je, CBJJ=:cb, SCRQ=:scrq, YXQX=:yxqx, "
                                     "YXQZ=:yxqz, DWBM=:dw, DWMC=:dm, HWBH=:hw");
        if (accept)
            sql += QStringLiteral(", RKRQ=:rkrq");
        db::Query w(c, sql + where);
        w.bind("q", kcsl).bind("k", kysl).bind("je", kcje).bind("cb", cbjj);
        w.bind("scrq", QVariant()).bind("yxqx", 0).bind("yxqz", QVariant()).bind("dw", "S1").bind("dm", "甲供").bind("hw", "A-2");
        if (accept)
            w.bind("rkrq", kDay);
        key(w);
        w.exec();
    }
    db::exec(c, QStringLiteral("delete from JG_JGDTB where DJLX=:k and DJID=:id"), {{"k", "DRD"}, {"id", id}});
    t.commit();
}

inventory::TransferSettings settings()
{
    SystemSettings s;
    s.PriceDecimals = 2;
    return inventory::TransferSettingsOf(s);
}

QStringList medicines()
{
    QStringList out;
    for (int m = 0; m < kLines; ++m)
        out << ReceivedSet::medicine(m);
    return out;
}

void acceptOne(benchmark::State& state, db::Kind kind, bool handWritten)
{
    ReceivedSet& set = bench::shared<ReceivedSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    const inventory::TransferSettings s = settings();
    const QStringList drugs = medicines();
    try {
        for (auto _ : state)
            for (const bool accept : {true, false}) {
                if (handWritten)
                    byHand(set.conn, drugs, QStringLiteral("H0"), accept);
                else
                    posting(set.conn, s, QStringLiteral("B0"), accept);
            }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// The acceptance and the hand-written transaction in turn, each accepting and cancelling its own
// transfer; which goes first alternates.
void acceptPair(benchmark::State& state, db::Kind kind)
{
    ReceivedSet& set = bench::shared<ReceivedSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    const inventory::TransferSettings s = settings();
    const QStringList drugs = medicines();
    bench::Alternating timing;
    try {
        for (auto _ : state)
            for (const bool accept : {true, false})
                timing.inTurn([&] { posting(set.conn, s, QStringLiteral("B0"), accept); },
                              [&] { byHand(set.conn, drugs, QStringLiteral("H0"), accept); });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    timing.report(state);
}

void BM_AcceptancePairSQLite(benchmark::State& s) { acceptPair(s, db::Kind::SQLite); }
void BM_AcceptancePairPostgreSQL(benchmark::State& s) { acceptPair(s, db::Kind::PostgreSQL); }
void BM_AcceptanceSQLite(benchmark::State& s) { acceptOne(s, db::Kind::SQLite, false); }
void BM_AcceptanceHandWrittenSQLite(benchmark::State& s) { acceptOne(s, db::Kind::SQLite, true); }
void BM_AcceptancePostgreSQL(benchmark::State& s) { acceptOne(s, db::Kind::PostgreSQL, false); }
void BM_AcceptanceHandWrittenPostgreSQL(benchmark::State& s) { acceptOne(s, db::Kind::PostgreSQL, true); }

BENCHMARK(BM_AcceptancePairSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(BM_AcceptancePairPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(BM_AcceptanceSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_AcceptanceHandWrittenSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_AcceptancePostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_AcceptanceHandWrittenPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
