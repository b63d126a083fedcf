// The transfer posting on each kind: a saved 50-line transfer from D1/K1 to D2/K2 approved and
// unapproved with both legs (the claim, then PostTransfer), against a hand-written transaction
// making the same row changes from lines already in memory (claim, each sending and receiving row
// read for update and written with its descriptive columns, the header's receipt flags): the goal
// is a ratio of at most 1.5. The pair benchmarks time the two call by call in turn and report the
// ratio of their medians; the separate ones run one after the other, so they also share the
// machine's changing load unevenly.
// Run by hand: build/bin/bench_transfer_posting (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "TransferPosting.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kLines = 50;

// 50 moving-average medicines with stock in D1/K1 and a row in D2/K2, and a transfer of one unit
// each for the posting and for the reference.
struct TransferSet : BenchDatabase {
    explicit TransferSet(db::Kind kind) : BenchDatabase(kind)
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
            for (const char* side : {"1", "2"})
                db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH) "
                               "values (:b, :c, '库', :yp, 'B1', '', 1000000, 1000000, 5000000, 5, 'A-1')",
                         {{"b", QString("D") + side}, {"c", QString("K") + side}, {"yp", medicine(m)}});
        }
        for (const char* id : {"B0", "H0"}) {
            db::exec(conn, "insert into DBD_ZB (ID, RQ, DCBMBM, DCCKBM, DCCKMC, DRBMBM, DRCKBM, DRCKMC, SH, QR, YS) "
                           "values (:id, '2024-05-06 00:00:00', 'D1', 'K1', '甲库', 'D2', 'K2', '乙库', 'F', 'F', 'F')",
                     {{"id", id}});
            db::Query q(conn, "insert into DBD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, CBJJ, DBCB, YXQX, "
                              "DWBM, DWMC) values (:id, :nb, :nb, :yp, :yp, 'M', 'B1', '', 1, 6, 6, 5, 5, 0, 'S1', '甲供')");
            for (int m = 0; m < kLines; ++m)
                q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m)).exec();
        }
        t.commit();
        // The set's pages into the database file now: else the first benchmark's commits pay for
        // moving the whole set out of the write-ahead log.
        if (kind == db::Kind::SQLite)
            conn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        ok = true;
    }
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 5, 10, QLatin1Char('0')); }
};

const QDateTime kDay(QDate(2024, 5, 6), QTime(0, 0));

void posting(db::Connection& c, const inventory::TransferSettings& settings, const QString& id, bool approve)
{
    db::Transaction t(c);
    bench::claimDocument(c, "DBD_ZB", id, approve);
    inventory::PostTransfer(c, settings, id, approve, QStringLiteral("张三"), kDay);
    t.commit();
}

// The same row changes written by hand from lines already read.
void byHand(db::Connection& c, const QStringList& medicines, const QString& id, bool approve)
{
    const QString lock = c.dialect().forUpdate();
    const QString where = QStringLiteral(" where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:s and RKPH=:r");
    db::Transaction t(c);
    bench::claimDocument(c, "DBD_ZB", id, approve);
    for (qsizetype i = medicines.size() - 1; i >= 0; --i) {
        for (const bool out : {true, false}) {
            const int sign = (out ? -1 : 1) * (approve ? 1 : -1);
            const double value = out ? 5 : 6;
            auto key = [&](db::Query& q) {
                q.bind("b", out ? "D1" : "D2").bind("c", out ? "K1" : "K2").bind("y", medicines[i]).bind("s", "B1").bind("r", "");
            };
            db::Query read(c, QStringLiteral("select KCSL, KYSL, KCJE, CBJJ, HWBH from KC_KCDTB") + where + lock);
            key(read);
            read.exec();
            if (!read.next())
                throw db::DbError(QStringLiteral("no row"));
            double kcsl = read.value(0).toDouble(), kysl = read.value(1).toDouble(), kcje = read.value(2).toDouble(),
                   cbjj = read.value(3).toDouble();
            kcsl += sign * 1;
            kysl += sign * 1;
            kcje += sign * value;
            if (kcsl > 0)
                cbjj = std::round(kcje / kcsl * 100) / 100;
            QString sql = QStringLiteral("update KC_KCDTB set KCSL=:q, KYSL=:k, KCJE=:je, CBJJ=:cb, SCRQ=:scrq, "
                                         "YXQX=:yxqx, YXQZ=:yxqz");
            if (!out)
                sql += approve ? QStringLiteral(", RKRQ=:rkrq, DWBM=:dw, DWMC=:dm") : QStringLiteral(", DWBM=:dw, DWMC=:dm");
            db::Query w(c, sql + where);
            w.bind("q", kcsl).bind("k", kysl).bind("je", kcje).bind("cb", cbjj);
            w.bind("scrq", QVariant()).bind("yxqx", 0).bind("yxqz", QVariant());
            if (!out) {
                if (approve)
                    w.bind("rkrq", kDay);
                w.bind("dw", "S1").bind("dm", "甲供");
            }
            key(w);
            w.exec();
        }
    }
    db::exec(c, approve ? QStringLiteral("update DBD_ZB set QR='T', YS='T', QRR=:op, YSR=:op, QRRQ=:d, YSRQ=:d where ID=:id")
                        : QStringLiteral("update DBD_ZB set QR='F', YS='F' where ID=:id"),
             approve ? QList<QPair<QString, QVariant>>{{"op", "张三"}, {"d", kDay}, {"id", id}}
                     : QList<QPair<QString, QVariant>>{{"id", id}});
    t.commit();
}

void postOne(benchmark::State& state, db::Kind kind, bool handWritten)
{
    TransferSet& set = bench::shared<TransferSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    SystemSettings s;
    s.PriceDecimals = 2;
    const inventory::TransferSettings settings = inventory::TransferSettingsOf(s);
    QStringList medicines;
    for (int m = 0; m < kLines; ++m)
        medicines << TransferSet::medicine(m);
    const QString id = handWritten ? QStringLiteral("H0") : QStringLiteral("B0");
    try {
        for (auto _ : state) {
            for (const bool approve : {true, false}) {
                if (handWritten)
                    byHand(set.conn, medicines, id, approve);
                else
                    posting(set.conn, settings, id, approve);
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// The posting and the hand-written transaction in turn, each approving and unapproving its own
// document; which goes first alternates.
void postPair(benchmark::State& state, db::Kind kind)
{
    TransferSet& set = bench::shared<TransferSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    SystemSettings s;
    s.PriceDecimals = 2;
    const inventory::TransferSettings settings = inventory::TransferSettingsOf(s);
    QStringList medicines;
    for (int m = 0; m < kLines; ++m)
        medicines << TransferSet::medicine(m);
    bench::Alternating timing;
    try {
        for (auto _ : state) {
            for (const bool approve : {true, false})
                timing.inTurn([&] { posting(set.conn, settings, QStringLiteral("B0"), approve); },
                              [&] { byHand(set.conn, medicines, QStringLiteral("H0"), approve); });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    timing.report(state);
}

void BM_TransferPairSQLite(benchmark::State& s) { postPair(s, db::Kind::SQLite); }
void BM_TransferPairPostgreSQL(benchmark::State& s) { postPair(s, db::Kind::PostgreSQL); }

void BM_TransferPostingSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, false); }
void BM_TransferHandWrittenSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, true); }
void BM_TransferPostingPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, false); }
void BM_TransferHandWrittenPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, true); }

BENCHMARK(BM_TransferPairSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(BM_TransferPairPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(BM_TransferPostingSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TransferHandWrittenSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TransferPostingPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TransferHandWrittenPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
