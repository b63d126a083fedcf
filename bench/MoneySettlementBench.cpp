// The receipt on each kind: one customer with 10,000 open documents over the seven sources among
// a million open documents of other partners (100,000 on SQLite).
// - Listing: the partner chosen to the lines allocated (ListOpenItems, FillOpenItems,
//   AutoAllocate), GUI-free; the goal is below one second.
// - Approving: a stored receipt of those 10,000 lines approved and unapproved through its posting
//   (the claim, then PostSettlement), against a hand-written transaction making the same row
//   changes from lines already read (each source row, the opening lines after their header, the
//   partner); the goal is a ratio of at most 1.5.
// Run by hand: build/bin/bench_money_settlement (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "MoneySettlement.h"

#include <benchmark/benchmark.h>
#include <cmath>

using namespace settlement;

namespace {

constexpr int kCustomerDocuments = 10000;

int othersOf(db::Kind kind) { return kind == db::Kind::PostgreSQL ? 1000000 : 100000; }

struct ReceiptSet : BenchDatabase {
    explicit ReceiptSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_WLDW (BM, MC, DWLX, YINSYE, YUFYE, WLYE) values ('K1', '客户', 2, 100000000, 100000000, 200000000)");
        db::exec(conn, "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        db::exec(conn, "insert into QCWLD_ZB (ID, RQ, SH) values ('QC0', '2023-01-01 00:00:00', 'T')");
        // The documents of every source in turn: the customer's first, then the others'.
        const int per = kCustomerDocuments / 7 + 1;
        const int others = othersOf(kind) / 7 + 1;
        for (const OpenSource& s : ReceiptFamily().sources) {
            fill(s, QStringLiteral("K1"), per, QStringLiteral("K"));
            fill(s, QString(), others, QStringLiteral("O"));
        }
        t.commit();
        // The stored receipt of every open document of the customer, one cent each.
        db::Transaction r(conn);
        db::exec(conn, "insert into SKD_ZB (ID, RQ, DWBM, BMBM, JBRBM, JSFSBM, SH, BJ) values "
                       "('R0', '2024-05-06 00:00:00', 'K1', 'D1', 'E1', '01', 'F', 'F')");
        items = ListOpenItems(conn, ReceiptFamily(), QStringLiteral("K1"), QStringLiteral("D1"), QDate(2024, 5, 6));
        db::Query q(conn, "insert into SKD_MX (ID, XH, DJLX, DJID, XJS, QCID, QCXH) values ('R0', :xh, :lx, :id, 0.01, :qc, :qx)");
        for (int i = 0; i < items.size(); ++i)
            q.bind("xh", i + 1)
                .bind("lx", items[i].kind)
                .bind("id", items[i].id)
                .bind("qc", items[i].openingId.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(items[i].openingId))
                .bind("qx", items[i].openingLine)
                .exec();
        r.commit();
        ok = items.size() >= kCustomerDocuments;
    }
    // n open documents of the source (an opening kind: lines of QC0), of the partner or, when
    // none is given, of a thousand others.
    void fill(const OpenSource& s, const QString& partner, int n, const QString& prefix)
    {
        const QString who = partner.isEmpty() ? QStringLiteral("'P' || (i % 1000)") : QStringLiteral("'") + partner + u'\'';
        const QString key = QStringLiteral("'") + prefix + s.kind.left(2) + QStringLiteral("' || i");
        const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) ").arg(n);
        if (s.isOpening()) {
            const int base = (prefix == QLatin1String("K") ? 0 : 1000000) + (s.openingKind == QStringLiteral("应收账款") ? 0 : 5000000);
            db::exec(conn, QStringLiteral("insert into QCWLD_MX (ID, XH, NB, DJLX, DJID, DJRQ, DWBM, KXLX, YJS, EJS, WJS, BMBM) ") +
                               numbers + QStringLiteral("select 'QC0', i + %1, i, 'QC', 'QC0', '2023-01-01 00:00:00', ").arg(base) +
                               who + QStringLiteral(", '") + s.openingKind + QStringLiteral("', 100, 0, 100, 'D1' from n"));
            return;
        }
        const QString amount = s.amountFromTotal ? QStringLiteral("ZJE") : QStringLiteral("YJS");
        db::exec(conn, QStringLiteral("insert into ") + s.table.sql(conn.dialect()) + QStringLiteral(" (ID, RQ, DWBM, BMBM, SH, ") +
                           amount + (s.advancesOnly ? QStringLiteral(", BJ") : QString()) + QStringLiteral(", EJS, WJS) ") + numbers +
                           QStringLiteral("select ") + key + QStringLiteral(", '2024-03-01 00:00:00', ") + who +
                           QStringLiteral(", 'D1', 'T', 100") + (s.advancesOnly ? QStringLiteral(", 'T'") : QString()) +
                           QStringLiteral(", 0, 100 from n"));
    }
    QList<OpenItem> items;
};

DocumentContext context(db::Connection& c)
{
    DocumentContext ctx{c, "张三", "E1", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
    ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return false; };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

void list(benchmark::State& state, db::Kind kind)
{
    ReceiptSet& set = bench::shared<ReceiptSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT), or the set was not made");
        return;
    }
    try {
        for (auto _ : state) {
            GoodsDocument d(context(set.conn), SettlementKind(ReceiptFamily()));
            d.Load(QStringLiteral("L0"));
            d.setHeaderValue(QStringLiteral("DWBM"), QStringLiteral("K1"));
            FillOpenItems(d, ListOpenItems(set.conn, ReceiptFamily(), QStringLiteral("K1"), QStringLiteral("D1"), QDate(2024, 5, 6)));
            d.setHeaderValue(QStringLiteral("ZJE"), 500000.0);
            AutoAllocate(ReceiptFamily(), d);
            benchmark::DoNotOptimize(d.lines().count());
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void posting(db::Connection& c, bool approve)
{
    db::Transaction t(c);
    bench::claimDocument(c, "SKD_ZB", QStringLiteral("R0"), approve);
    PostSettlement(c, ReceiptFamily(), QStringLiteral("R0"), approve);
    t.commit();
}

// The same row changes by hand from the lines already read.
void byHand(db::Connection& c, const QList<OpenItem>& items, bool approve)
{
    const QString sign = approve ? QStringLiteral("+") : QStringLiteral("-");
    const QString other = approve ? QStringLiteral("-") : QStringLiteral("+");
    const QString set = QStringLiteral(" set EJS=EJS") + sign + QStringLiteral("0.01, WJS=WJS") + other + QStringLiteral("0.01");
    db::Transaction t(c);
    bench::claimDocument(c, "SKD_ZB", QStringLiteral("R0"), approve);
    double debt = 0, advance = 0;
    for (const OpenItem& it : items) {
        const OpenSource* s = ReceiptFamily().find(it.kind);
        (s->advance ? advance : debt) += 0.01;
        if (s->isOpening()) {
            db::Query h(c, QStringLiteral("select SH from QCWLD_ZB where ID=:id") + c.dialect().forUpdate());
            h.bind("id", it.openingId).exec();
            db::Query u(c, QStringLiteral("update QCWLD_MX") + set + QStringLiteral(" where ID=:id and XH=:xh"));
            u.bind("id", it.openingId).bind("xh", it.openingLine).exec();
        } else {
            db::Query u(c, QStringLiteral("update ") + s->table.sql(c.dialect()) + set + QStringLiteral(" where ID=:id"));
            u.bind("id", it.id).exec();
        }
    }
    const double k = approve ? -1 : 1;
    db::Query p(c, QStringLiteral("select YINSYE, YUFYE from BM_WLDW where BM='K1'") + c.dialect().forUpdate());
    p.exec();
    p.next();
    db::Query w(c, "update BM_WLDW set YINSYE=:a, YUFYE=:b where BM='K1'");
    w.bind("a", std::round((p.value(0).toDouble() + k * debt) * 100) / 100)
        .bind("b", std::round((p.value(1).toDouble() + k * advance) * 100) / 100)
        .exec();
    t.commit();
}

void approve(benchmark::State& state, db::Kind kind, bool handWritten)
{
    ReceiptSet& set = bench::shared<ReceiptSet>(kind);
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

void BM_ListSQLite(benchmark::State& s) { list(s, db::Kind::SQLite); }
void BM_ListPostgreSQL(benchmark::State& s) { list(s, db::Kind::PostgreSQL); }
void BM_PostingSQLite(benchmark::State& s) { approve(s, db::Kind::SQLite, false); }
void BM_HandWrittenSQLite(benchmark::State& s) { approve(s, db::Kind::SQLite, true); }
void BM_PostingPostgreSQL(benchmark::State& s) { approve(s, db::Kind::PostgreSQL, false); }
void BM_HandWrittenPostgreSQL(benchmark::State& s) { approve(s, db::Kind::PostgreSQL, true); }

BENCHMARK(BM_ListSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PostingSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HandWrittenSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ListPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PostingPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HandWrittenPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
