// The opening stock's posting on each kind: a saved 5,000-line opening stock approved and
// unapproved through its posting (the claim, then PostOpeningStock), against a hand-written
// transaction making the same row changes from lines already in memory (claim, stock rows read
// for update, made when missing and written, trace codes): the goal is a ratio of at most 1.5.
// Run by hand: build/bin/bench_opening_stock (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "catalogue/Catalogue.h"
#include "OpeningStock.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kLines = 5000;

struct OpeningSet : BenchDatabase {
    explicit OpeningSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        for (int m = 0; m < kLines; ++m)
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')",
                     {{"bm", medicine(m)}});
        store("B0");
        store("H0");
        t.commit();
        ok = true;
    }
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 5, 10, QLatin1Char('0')); }
    void store(const QString& id)
    {
        db::exec(conn, "insert into QCKCD_ZB (ID, RQ, BMBM, BMMC, SH) values (:id, '2024-05-06 09:00:00', '01', '门店', 'F')",
                 {{"id", id}});
        db::Query q(conn, "insert into QCKCD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, JCSL, "
                          "JRSL) values (:id, :nb, :nb, :yp, :yp, 'M', 'K1', '主库', 'B1', '', 10, 1, 10, 1, 0)");
        for (int m = 0; m < kLines; ++m)
            q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m)).exec();
        db::exec(conn, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('QCKCD', :id, 'U1', :id, 1, 'F')",
                 {{"id", id}});
    }
};

void posting(db::Connection& c, const purchasing::OpeningStockRules& rules, const QString& id, bool approve)
{
    db::Transaction t(c);
    bench::claimDocument(c, "QCKCD_ZB", id, approve);
    purchasing::PostOpeningStock(c, rules, id, approve);
    t.commit();
}

// The same row changes written by hand from lines already read.
void byHand(db::Connection& c, const QStringList& medicines, const QString& id, bool approve)
{
    const int sign = approve ? 1 : -1;
    const QString lock = c.dialect().forUpdate();
    const QString where = QStringLiteral(" where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:s and RKPH=:r");
    db::Transaction t(c);
    bench::claimDocument(c, "QCKCD_ZB", id, approve);
    for (qsizetype i = medicines.size() - 1; i >= 0; --i) {
        auto key = [&](db::Query& q) {
            q.bind("b", "01").bind("c", "K1").bind("y", medicines[i]).bind("s", "B1").bind("r", "");
        };
        db::Query read(c, QStringLiteral("select KCSL, KYSL, JCSL, JRSL, KCJE, CBJJ from KC_KCDTB") + where + lock);
        key(read);
        read.exec();
        double kcsl = 0, kysl = 0, jcsl = 0, jrsl = 0, kcje = 0, cbjj = 0;
        if (read.next()) {
            kcsl = read.value(0).toDouble();
            kysl = read.value(1).toDouble();
            jcsl = read.value(2).toDouble();
            jrsl = read.value(3).toDouble();
            kcje = read.value(4).toDouble();
            cbjj = read.value(5).toDouble();
        } else {
            db::Query ins(c, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (:b, :c, '主库', :y, :s, :r)");
            key(ins);
            ins.exec();
        }
        kcsl += sign * 10;
        kysl += sign * 10;
        jcsl += sign * 1;
        kcje += sign * 10;
        if (kcsl > 0)
            cbjj = std::round(kcje / kcsl * 100) / 100;
        db::Query w(c, QStringLiteral("update KC_KCDTB set KCSL=:q, KYSL=:k, JCSL=:jc, JRSL=:jr, KCJE=:je, CBJJ=:cb, "
                                      "SCRQ=:scrq, YXQX=:yxqx, YXQZ=:yxqz, HWBH=:hw") + where);
        w.bind("q", kcsl).bind("k", kysl).bind("jc", jcsl).bind("jr", jrsl).bind("je", kcje).bind("cb", cbjj);
        w.bind("scrq", QVariant()).bind("yxqx", QVariant()).bind("yxqz", QVariant()).bind("hw", QVariant());
        key(w);
        w.exec();
    }
    db::Query codes(c, "update JG_JGDTB set SH=:sh where DJLX='QCKCD' and DJID=:id");
    codes.bind("sh", approve ? "T" : "F").bind("id", id).exec();
    t.commit();
}

void postOne(benchmark::State& state, db::Kind kind, bool handWritten)
{
    OpeningSet& set = bench::shared<OpeningSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    SystemSettings s;
    s.PriceDecimals = 2;
    const purchasing::OpeningStockRules rules = purchasing::MakeOpeningStockRules(s);
    QStringList medicines;
    for (int m = 0; m < kLines; ++m)
        medicines << OpeningSet::medicine(m);
    const QString id = handWritten ? QStringLiteral("H0") : QStringLiteral("B0");
    try {
        for (auto _ : state) {
            for (const bool approve : {true, false}) {
                if (handWritten)
                    byHand(set.conn, medicines, id, approve);
                else
                    posting(set.conn, rules, id, approve);
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_PostingSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, false); }
void BM_HandWrittenSQLite(benchmark::State& s) { postOne(s, db::Kind::SQLite, true); }
void BM_PostingPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, false); }
void BM_HandWrittenPostgreSQL(benchmark::State& s) { postOne(s, db::Kind::PostgreSQL, true); }

BENCHMARK(BM_PostingSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HandWrittenSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PostingPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HandWrittenPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
