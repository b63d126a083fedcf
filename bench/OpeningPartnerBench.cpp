// The opening partner balances' posting on each kind: a saved 5,000-partner opening document
// approved and unapproved through its posting (the claim, then PostOpeningPartnerBalances),
// against a hand-written transaction making the same partner row changes from lines already in
// memory (claim, each partner read for update and written): the goal is a ratio of at most 1.5.
// Run by hand: build/bin/bench_opening_partners (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "OpeningPartnerBalances.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kPartners = 5000;

// Every other partner has a receivable, the rest a member top-up (four columns).
bool topUp(int p) { return p % 2 == 1; }

struct PartnerSet : BenchDatabase {
    explicit PartnerSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::Query p(conn, "insert into BM_WLDW (BM, MC, DWLX, YINSYE, WLYE) values (:bm, :bm, 3, 10, 10)");
        for (int i = 0; i < kPartners; ++i)
            p.bind("bm", partner(i)).exec();
        store("B0");
        store("H0");
        t.commit();
        ok = true;
    }
    static QString partner(int p) { return QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0')); }
    void store(const QString& id)
    {
        db::exec(conn, "insert into QCWLD_ZB (ID, RQ, SH) values (:id, '2024-01-01 00:00:00', 'F')", {{"id", id}});
        db::Query q(conn, "insert into QCWLD_MX (ID, XH, NB, DJLX, DJID, DWBM, DWMC, KXLX, YJS, EJS, WJS) values "
                          "(:id, :nb, :nb, '期初往来余额单', :id, :dw, :dw, :lx, 500, :ejs, 300)");
        for (int i = 0; i < kPartners; ++i)
            q.bind("id", id)
                .bind("nb", i + 1)
                .bind("dw", partner(i))
                .bind("lx", topUp(i) ? QStringLiteral("会员充值") : QStringLiteral("应收账款"))
                .bind("ejs", topUp(i) ? QVariant(200) : QVariant())
                .exec();
    }
};

void posting(db::Connection& c, const QString& id, bool approve)
{
    db::Transaction t(c);
    bench::claimDocument(c, "QCWLD_ZB", id, approve);
    reports::PostOpeningPartnerBalances(c, id, approve);
    t.commit();
}

double cents(double v) { return std::round(v * 100) / 100; }

// The same row changes written by hand from lines already read.
void byHand(db::Connection& c, const QStringList& partners, const QString& id, bool approve)
{
    const double sign = approve ? 1 : -1;
    const QString lock = c.dialect().forUpdate();
    db::Transaction t(c);
    bench::claimDocument(c, "QCWLD_ZB", id, approve);
    for (qsizetype i = 0; i < partners.size(); ++i) {
        db::Query read(c, QStringLiteral("select YINSYE, YUSYE, YINFYE, YUFYE, CARD_CZ, CARD_XF, CARD_YE from BM_WLDW "
                                         "where BM=:bm") + lock);
        read.bind("bm", partners[i]).exec();
        if (!read.next())
            throw std::runtime_error("partner gone");
        double v[7];
        for (int k = 0; k < 7; ++k)
            v[k] = read.value(k).toDouble();
        if (topUp(int(i))) {
            v[1] = cents(v[1] + sign * 300);
            v[4] = cents(v[4] + sign * 500);
            v[5] = cents(v[5] + sign * 200);
            v[6] = cents(v[6] + sign * 300);
            db::Query w(c, "update BM_WLDW set CARD_CZ=:cz, CARD_XF=:xf, CARD_YE=:ye, YUSYE=:ys, WLYE=:wl where BM=:bm");
            w.bind("cz", v[4]).bind("xf", v[5]).bind("ye", v[6]).bind("ys", v[1]);
            w.bind("wl", cents(v[0] - v[1] - v[2] + v[3])).bind("bm", partners[i]).exec();
        } else {
            v[0] = cents(v[0] + sign * 300);
            db::Query w(c, "update BM_WLDW set YINSYE=:ys, WLYE=:wl where BM=:bm");
            w.bind("ys", v[0]).bind("wl", cents(v[0] - v[1] - v[2] + v[3])).bind("bm", partners[i]).exec();
        }
    }
    t.commit();
}

void postOne(benchmark::State& state, db::Kind kind, bool handWritten)
{
    PartnerSet& set = bench::shared<PartnerSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    QStringList partners;
    for (int i = 0; i < kPartners; ++i)
        partners << PartnerSet::partner(i);
    const QString id = handWritten ? QStringLiteral("H0") : QStringLiteral("B0");
    try {
        for (auto _ : state) {
            for (const bool approve : {true, false}) {
                if (handWritten)
                    byHand(set.conn, partners, id, approve);
                else
                    posting(set.conn, id, approve);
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
