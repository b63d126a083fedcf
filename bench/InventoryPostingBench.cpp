// The loss and overflow postings on each kind: a saved 50-line report approved and unapproved
// through its posting (the claim, then PostInventoryDocument), against a hand-written transaction
// making the same row changes from lines already in memory (claim, stock rows read for update and
// written with their descriptive columns): the goal is a ratio of at most 1.5.
// Run by hand: build/bin/bench_inventory_posting (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "InventoryPosting.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kLines = 50;

// 50 moving-average medicines with stock in D1/K1, and a loss and an overflow of one unit each
// for the posting and for the reference.
struct InventorySet : BenchDatabase {
    explicit InventorySet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        for (int m = 0; m < kLines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')", {{"bm", medicine(m)}});
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                           "('D1', 'K1', '主库', :yp, 'B1', '', 1000000, 1000000, 5000000, 5)",
                     {{"yp", medicine(m)}});
        }
        for (const char* kind : {"BSD", "BYD"})
            for (const char* id : {"B0", "H0"})
                store(kind, id);
        t.commit();
        ok = true;
    }
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 5, 10, QLatin1Char('0')); }
    void store(const QString& kind, const QString& id)
    {
        db::exec(conn, QStringLiteral("insert into %1_ZB (ID, RQ, BMBM, BMMC, CKBM, CKMC, SH) values (:id, "
                                      "'2024-05-06 00:00:00', 'D1', '门店', 'K1', '主库', 'F')").arg(kind),
                 {{"id", id}});
        db::Query q(conn, QStringLiteral("insert into %1_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, HWBH, YXQX) "
                                         "values (:id, :nb, :nb, :yp, :yp, 'M', 'B1', '', 1, 6, 6, 'A-1', 0)").arg(kind));
        for (int m = 0; m < kLines; ++m)
            q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m)).exec();
    }
};

void posting(db::Connection& c, const documents::PostingSettings& settings, bool loss, const QString& id, bool approve)
{
    db::Transaction t(c);
    bench::claimDocument(c, loss ? "BSD_ZB" : "BYD_ZB", id, approve);
    inventory::PostInventoryDocument(c, loss ? inventory::LossPosting() : inventory::OverflowPosting(), settings, id,
                                     approve);
    t.commit();
}

// The same row changes written by hand from lines already read.
void byHand(db::Connection& c, const QStringList& medicines, bool loss, const QString& id, bool approve)
{
    const int sign = (loss ? -1 : 1) * (approve ? 1 : -1);
    const QString lock = c.dialect().forUpdate();
    const QString where = QStringLiteral(" where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:s and RKPH=:r");
    const QDateTime day(QDate(2024, 5, 6), QTime(0, 0));
    db::Transaction t(c);
    bench::claimDocument(c, loss ? "BSD_ZB" : "BYD_ZB", id, approve);
    for (qsizetype i = medicines.size() - 1; i >= 0; --i) {
        auto key = [&](db::Query& q) {
            q.bind("b", "D1").bind("c", "K1").bind("y", medicines[i]).bind("s", "B1").bind("r", "");
        };
        db::Query read(c, QStringLiteral("select KCSL, KYSL, KCJE, CBJJ from KC_KCDTB") + where + lock);
        key(read);
        read.exec();
        if (!read.next())
            throw db::DbError(QStringLiteral("no row"));
        double kcsl = read.value(0).toDouble(), kysl = read.value(1).toDouble(), kcje = read.value(2).toDouble(),
               cbjj = read.value(3).toDouble();
        kcsl += sign * 1;
        kysl += sign * 1;
        kcje += sign * 6;
        if (kcsl > 0)
            cbjj = std::round(kcje / kcsl * 100) / 100;
        QString sql = QStringLiteral("update KC_KCDTB set KCSL=:q, KYSL=:k, KCJE=:je, CBJJ=:cb, SCRQ=:scrq, YXQX=:yxqx, "
                                     "YXQZ=:yxqz");
        if (!loss)
            sql += QStringLiteral(", RKRQ=:rkrq, HWBH=:hw");
        db::Query w(c, sql + where);
        w.bind("q", kcsl).bind("k", kysl).bind("je", kcje).bind("cb", cbjj);
        w.bind("scrq", QVariant()).bind("yxqx", 0).bind("yxqz", QVariant());
        if (!loss)
            w.bind("rkrq", day).bind("hw", "A-1");
        key(w);
        w.exec();
    }
    t.commit();
}

void postOne(benchmark::State& state, db::Kind kind, bool loss, bool handWritten)
{
    InventorySet& set = bench::shared<InventorySet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    SystemSettings s;
    s.PriceDecimals = 2;
    const documents::PostingSettings settings = documents::PostingSettingsOf(s);
    QStringList medicines;
    for (int m = 0; m < kLines; ++m)
        medicines << InventorySet::medicine(m);
    const QString id = handWritten ? QStringLiteral("H0") : QStringLiteral("B0");
    try {
        for (auto _ : state) {
            for (const bool approve : {true, false}) {
                if (handWritten)
                    byHand(set.conn, medicines, loss, id, approve);
                else
                    posting(set.conn, settings, loss, id, approve);
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_LossPostingSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, true, false); }
void BM_LossHandWrittenSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, true, true); }
void BM_LossPostingPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, true, false); }
void BM_LossHandWrittenPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, true, true); }
void BM_OverflowPostingSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, false, false); }
void BM_OverflowHandWrittenSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, false, true); }
void BM_OverflowPostingPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, false, false); }
void BM_OverflowHandWrittenPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, false, true); }

BENCHMARK(BM_LossPostingSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LossHandWrittenSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LossPostingPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LossHandWrittenPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OverflowPostingSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OverflowHandWrittenSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OverflowPostingPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OverflowHandWrittenPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
