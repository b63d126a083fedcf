// The split's posting on each kind: a saved split of one package into 10 outputs approved and
// unapproved through its posting (the claim, then PostSplit), against a hand-written transaction
// making the same row changes from what is already in memory (claim, the package's row and every
// output's read for update and written): the goal is a ratio of at most 1.5.
// Run by hand: build/bin/bench_split_posting (PostgreSQL through PHARMA_TEST_PG*).
#include "Split.h"
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kOutputs = 10;

// The package P with stock in D1/K1 under batch B1, 10 outputs already in stock under it, and a
// split of one P into one of each for the posting and for the reference.
struct SplitSet : BenchDatabase {
    explicit SplitSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values ('P', 'P', 'T', 'A')");
        db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                       "('D1', 'K1', '主库', 'P', 'B1', '', 1000000, 1000000, 10000000, 10)");
        for (int m = 0; m < kOutputs; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'A')", {{"bm", medicine(m)}});
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                           "('D1', 'K1', '主库', :yp, 'B1', '', 1000000, 1000000, 1000000, 1)",
                     {{"yp", medicine(m)}});
        }
        for (const char* id : {"B0", "H0"})
            store(id);
        t.commit();
        ok = true;
    }
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 5, 10, QLatin1Char('0')); }
    void store(const QString& id)
    {
        db::exec(conn, "insert into CLD_ZB (ID, RQ, BMBM, BMMC, CKBM, CKMC, YPBM, CB, SCPH, RKPH, YXQX, SL, DJ, JE, SH) "
                       "values (:id, '2024-05-06 00:00:00', 'D1', '门店', 'K1', '主库', 'P', 'A', 'B1', '', 0, 1, 10, 10, 'F')",
                 {{"id", id}});
        db::Query q(conn, "insert into CLD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, SPLIT_NUM, CBBL, YXQX, HWBH) "
                          "values (:id, :nb, :nb, :yp, :yp, 'A', 'B1', '', 1, 1, 1, 1, 10, 0, '')");
        for (int m = 0; m < kOutputs; ++m)
            q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m)).exec();
    }
};

void posting(db::Connection& c, const documents::PostingSettings& settings, const QString& id, bool approve)
{
    db::Transaction t(c);
    bench::claimDocument(c, "CLD_ZB", id, approve);
    inventory::PostSplit(c, settings, id, approve);
    t.commit();
}

// The same row changes written by hand: the package out, the outputs in with their dates.
void byHand(db::Connection& c, const QStringList& medicines, const QString& id, bool approve)
{
    const QString lock = c.dialect().forUpdate();
    const QString where = QStringLiteral(" where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:s and RKPH=:r");
    const QDateTime day(QDate(2024, 5, 6), QTime(0, 0));
    db::Transaction t(c);
    bench::claimDocument(c, "CLD_ZB", id, approve);
    auto move = [&](const QString& drug, int sign, double qty, double value, bool dated) {
        auto key = [&](db::Query& q) { q.bind("b", "D1").bind("c", "K1").bind("y", drug).bind("s", "B1").bind("r", ""); };
        db::Query read(c, QStringLiteral("select KCSL, KYSL, KCJE, CBJJ from KC_KCDTB") + where + lock);
        key(read);
        read.exec();
        if (!read.next())
            throw db::DbError(QStringLiteral("no row"));
        double kcsl = read.value(0).toDouble() + sign * qty, kysl = read.value(1).toDouble() + sign * qty;
        double kcje = read.value(2).toDouble() + sign * value, cbjj = read.value(3).toDouble();
        if (kcsl > 0)
            cbjj = std::round(kcje / kcsl * 100) / 100;
        QString sql = QStringLiteral("update KC_KCDTB set KCSL=:q, KYSL=:k, KCJE=:je, CBJJ=:cb");
        if (dated)
            sql += QStringLiteral(", RKRQ=:rkrq, SCRQ=:scrq, YXQX=:yxqx, YXQZ=:yxqz, HWBH=:hwbh");
        db::Query w(c, sql + where);
        w.bind("q", kcsl).bind("k", kysl).bind("je", kcje).bind("cb", cbjj);
        if (dated)
            w.bind("rkrq", day).bind("scrq", QVariant()).bind("yxqx", 0).bind("yxqz", QVariant()).bind("hwbh", "");
        key(w);
        w.exec();
    };
    const int sign = approve ? 1 : -1;
    move(QStringLiteral("P"), -sign, 1, 10, false);
    for (qsizetype i = medicines.size() - 1; i >= 0; --i)
        move(medicines[i], sign, 1, 1, true);
    t.commit();
}

void postOne(benchmark::State& state, db::Kind kind, bool handWritten)
{
    SplitSet& set = bench::shared<SplitSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    SystemSettings s;
    s.PriceDecimals = 2;
    const documents::PostingSettings settings = documents::PostingSettingsOf(s);
    QStringList medicines;
    for (int m = 0; m < kOutputs; ++m)
        medicines << SplitSet::medicine(m);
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

void BM_SplitPostingSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, false); }
void BM_SplitHandWrittenSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, true); }
void BM_SplitPostingPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, false); }
void BM_SplitHandWrittenPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, true); }

BENCHMARK(BM_SplitPostingSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SplitHandWrittenSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SplitPostingPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SplitHandWrittenPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
