// The write-off on each kind: one customer with 5,000 advances received (sales orders and
// advance receipts) and 5,000 receivables (delivery notes and income documents) among the open
// documents of other partners (a million on PostgreSQL, 100,000 on SQLite).
// - Approving: a stored write-off of 2 × 5,000 lines approved and unapproved through its posting
//   (the claim, then PostWriteOff), against a hand-written transaction making the same row
//   changes from lines already read (each source row, the partner, the header's total); the goal
//   is a ratio of at most 1.5.
// Run by hand: build/bin/bench_write_off (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "WriteOff.h"

#include <benchmark/benchmark.h>
#include <cmath>

using namespace settlement;

namespace {

constexpr int kPerSource = 2500;

int othersOf(db::Kind kind) { return kind == db::Kind::PostgreSQL ? 1000000 : 100000; }

struct Source {
    const char* kind;
    db::Name table;
    bool fromTotal, advance;
    int side;
};
const Source kSources[] = {{"XDD", db::Name("XDD_ZB"), false, false, 1},
                           {"SKD", db::Name("SKD_ZB"), true, true, 1},
                           {"XSD", db::Name("XSD_ZB"), false, false, 2},
                           {"SRD", db::Name("SRD_ZB"), true, false, 2}};

struct WriteOffSet : BenchDatabase {
    explicit WriteOffSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        {
            db::Transaction t(conn);
            db::exec(conn, "insert into BM_WLDW (BM, MC, DWLX, YINSYE, YUSYE, WLYE) values ('K1', '客户', 2, 100000000, 100000000, 0)");
            const int others = othersOf(kind) / 4 + 1;
            for (const Source& s : kSources) {
                fill(s, QStringLiteral("K1"), kPerSource, QStringLiteral("K"));
                fill(s, QString(), others, QStringLiteral("O"));
            }
            t.commit();
        }
        // The stored write-off of every open document of the customer, one cent each.
        db::Transaction w(conn);
        db::exec(conn, "insert into HXD_ZB (ID, RQ, DWBM, BMBM, JBRBM, LX, SH) values "
                       "('W0', '2024-05-06 00:00:00', 'K1', 'D1', 'E1', '0', 'F')");
        db::Query q(conn, "insert into HXD_MX (ID, POS, XH, DJLX, DJID, XJS) values ('W0', :pos, :xh, :lx, :id, 0.01)");
        for (int side = 1; side <= 2; ++side) {
            const QList<OpenItem> listed =
                ListWriteOffSide(conn, WriteOffTypes()[0], side, QStringLiteral("K1"), QStringLiteral("D1"), QDate(2024, 5, 6));
            for (int i = 0; i < listed.size(); ++i)
                q.bind("pos", side).bind("xh", i + 1).bind("lx", listed[i].kind).bind("id", listed[i].id).exec();
            items[side - 1] = listed;
        }
        w.commit();
        ok = items[0].size() == 2 * kPerSource && items[1].size() == 2 * kPerSource;
    }
    // n open documents of the source, of the partner or, when none is given, of a thousand others.
    void fill(const Source& s, const QString& partner, int n, const QString& prefix)
    {
        const QString who = partner.isEmpty() ? QStringLiteral("'P' || (i % 1000)") : QStringLiteral("'") + partner + u'\'';
        const QString key = QStringLiteral("'") + prefix + QString::fromLatin1(s.kind).left(2) + QStringLiteral("' || i");
        const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) ").arg(n);
        const QString amount = s.fromTotal ? QStringLiteral("ZJE") : QStringLiteral("YJS");
        db::exec(conn, QStringLiteral("insert into ") + s.table.sql(conn.dialect()) + QStringLiteral(" (ID, RQ, DWBM, BMBM, SH, ") +
                           amount + (s.advance ? QStringLiteral(", BJ") : QString()) + QStringLiteral(", EJS, WJS) ") + numbers +
                           QStringLiteral("select ") + key + QStringLiteral(", '2024-03-01 00:00:00', ") + who +
                           QStringLiteral(", 'D1', 'T', 100") + (s.advance ? QStringLiteral(", 'T'") : QString()) +
                           QStringLiteral(", 0, 100 from n"));
    }
    QList<OpenItem> items[2];
};

void posting(db::Connection& c, bool approve)
{
    db::Transaction t(c);
    bench::claimDocument(c, "HXD_ZB", QStringLiteral("W0"), approve);
    PostWriteOff(c, QStringLiteral("W0"), approve);
    t.commit();
}

// The same row changes by hand from the lines already read.
void byHand(db::Connection& c, const QList<OpenItem> (&items)[2], bool approve)
{
    const QString sign = approve ? QStringLiteral("+") : QStringLiteral("-");
    const QString other = approve ? QStringLiteral("-") : QStringLiteral("+");
    const QString set = QStringLiteral(" set EJS=EJS") + sign + QStringLiteral("0.01, WJS=WJS") + other + QStringLiteral("0.01");
    db::Transaction t(c);
    bench::claimDocument(c, "HXD_ZB", QStringLiteral("W0"), approve);
    qint64 cents = 0;
    for (int side = 0; side < 2; ++side)
        for (const OpenItem& it : items[side]) {
            for (const Source& s : kSources)
                if (it.kind == QLatin1String(s.kind)) {
                    db::Query u(c, QStringLiteral("update ") + s.table.sql(c.dialect()) + set + QStringLiteral(" where ID=:id"));
                    u.bind("id", it.id).exec();
                }
            if (side == 0)
                ++cents;
        }
    const double total = double(cents) / 100;
    const double k = approve ? -1 : 1;
    db::Query p(c, QStringLiteral("select YUSYE, YINSYE from BM_WLDW where BM='K1'") + c.dialect().forUpdate());
    p.exec();
    p.next();
    db::Query w(c, "update BM_WLDW set YUSYE=:a, YINSYE=:b where BM='K1'");
    w.bind("a", std::round((p.value(0).toDouble() + k * total) * 100) / 100)
        .bind("b", std::round((p.value(1).toDouble() + k * total) * 100) / 100)
        .exec();
    db::Query h(c, "update HXD_ZB set ZJE=:t where ID='W0'");
    h.bind("t", total).exec();
    t.commit();
}

void approve(benchmark::State& state, db::Kind kind, bool handWritten)
{
    WriteOffSet& set = bench::shared<WriteOffSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT), or the set was not made");
        return;
    }
    try {
        for (auto _ : state)
            for (const bool a : {true, false}) {
                if (handWritten)
                    byHand(set.conn, set.items, a);
                else
                    posting(set.conn, a);
            }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_PostingSQLite(benchmark::State& s) { approve(s, db::Kind::SQLite, false); }
void BM_HandWrittenSQLite(benchmark::State& s) { approve(s, db::Kind::SQLite, true); }
void BM_PostingPostgreSQL(benchmark::State& s) { approve(s, db::Kind::PostgreSQL, false); }
void BM_HandWrittenPostgreSQL(benchmark::State& s) { approve(s, db::Kind::PostgreSQL, true); }

BENCHMARK(BM_PostingSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HandWrittenSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PostingPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HandWrittenPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
