// The receipt on each kind.
// - Listing: one customer with 10,000 open documents over the seven sources among a million open
//   documents of other partners (100,000 on SQLite), the partner chosen to the lines allocated
//   (ListOpenItems, FillOpenItems, AutoAllocate), GUI-free; the goal is below one second.
// - Posting: a stored receipt of 20, 200 or 10,000 lines (one cent off each open document, every
//   source in turn) approved and unapproved through its posting (the claim, then PostSettlement),
//   call by call in turn with a hand-written reference in the plain C libraries (libpq, sqlite3)
//   making the same row changes in one transaction: it reads the stored header and lines, settles
//   each source table as SettleReference.h does (on PostgreSQL its rows locked in key order, then
//   one set statement), then reads the customer for update and writes its balances. The counters
//   are each side's median and their ratio. SameRowChanges runs both sides on two fresh small sets
//   and fails when any table differs.
// Run by hand: build/bin/bench_money_settlement (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "MoneySettlement.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "SameRows.h"
#include "SettleReference.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

using namespace settlement;

namespace {

constexpr int kCustomerDocuments = 10000;

int othersOf(db::Kind kind) { return kind == db::Kind::PostgreSQL ? 1000000 : 100000; }

// n open documents of the source (an opening kind: lines of QC0), of the partner or, when
// none is given, of a thousand others.
void fill(db::Connection& conn, const OpenSource& s, const QString& partner, int n, const QString& prefix)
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
            fill(conn, s, QStringLiteral("K1"), per, QStringLiteral("K"));
            fill(conn, s, QString(), others, QStringLiteral("O"));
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

// ---- Posting ----------------------------------------------------------------------------------

constexpr int kSizes[] = {20, 200, 10000};

// The customer's open documents, every source alike, and stored receipts of n of them taken in
// turn from each source, one cent each: "P<n>" for the posting, "H<n>" for the reference, over
// the same documents.
struct PostingSet : BenchDatabase {
    PostingSet(db::Kind kind, std::initializer_list<int> sizes, int others) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        const int most = *std::max_element(sizes.begin(), sizes.end());
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_WLDW (BM, MC, DWLX, YINSYE, YUFYE, WLYE) values ('K1', '客户', 2, 100000000, 100000000, 200000000)");
        db::exec(conn, "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        db::exec(conn, "insert into QCWLD_ZB (ID, RQ, SH) values ('QC0', '2023-01-01 00:00:00', 'T')");
        for (const OpenSource& s : ReceiptFamily().sources) {
            fill(conn, s, QStringLiteral("K1"), most / 7 + 1, QStringLiteral("K"));
            if (others > 0)
                fill(conn, s, QString(), others / 7 + 1, QStringLiteral("O"));
        }
        const QList<OpenItem> listed =
            ListOpenItems(conn, ReceiptFamily(), QStringLiteral("K1"), QStringLiteral("D1"), QDate(2024, 5, 6));
        // In turn from each source.
        std::vector<QList<OpenItem>> bySource(ReceiptFamily().sources.size());
        for (const OpenItem& it : listed)
            for (qsizetype s = 0; s < ReceiptFamily().sources.size(); ++s)
                if (ReceiptFamily().sources[s].kind == it.kind)
                    bySource[size_t(s)] << it;
        QList<OpenItem> items;
        for (qsizetype i = 0; items.size() < listed.size(); ++i)
            for (const QList<OpenItem>& of : bySource)
                if (i < of.size())
                    items << of[i];
        if (items.size() < most)
            return;
        for (const int n : sizes) {
            store(projectDocument(n), items.mid(0, n));
            store(referenceDocument(n), items.mid(0, n));
        }
        t.commit();
        // The statistics a database in use has: without them PostgreSQL plans the set statements
        // of both sides (prepared, so planned once for all values) by guesses on an unread table.
        if (kind == db::Kind::PostgreSQL)
            conn.execute(QStringLiteral("analyze"));
        params = conn.params();
        ok = true;
    }
    static QString projectDocument(int lines) { return QStringLiteral("P%1").arg(lines); }
    static QString referenceDocument(int lines) { return QStringLiteral("H%1").arg(lines); }
    void store(const QString& id, const QList<OpenItem>& items)
    {
        db::exec(conn, "insert into SKD_ZB (ID, RQ, DWBM, BMBM, JBRBM, JSFSBM, SH, BJ) values "
                       "(:id, '2024-05-06 00:00:00', 'K1', 'D1', 'E1', '01', 'F', 'F')",
                 {{"id", id}});
        db::Query q(conn, "insert into SKD_MX (ID, XH, DJLX, DJID, XJS, QCID, QCXH) values (:r, :xh, :lx, :id, 0.01, :qc, :qx)");
        for (int i = 0; i < items.size(); ++i)
            q.bind("r", id)
                .bind("xh", i + 1)
                .bind("lx", items[i].kind)
                .bind("id", items[i].id)
                .bind("qc", items[i].openingId.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(items[i].openingId))
                .bind("qx", items[i].openingId.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(items[i].openingLine))
                .exec();
    }
    db::ConnectParams params;
};

// The pairs' set: documents of every size among 10,000 open documents of other partners.
struct PairSet : PostingSet {
    explicit PairSet(db::Kind kind) : PostingSet(kind, {20, 200, 10000}, 10000) {}
};
// The equality check's: a 20-line receipt, nothing else.
struct SmallSet : PostingSet {
    explicit SmallSet(db::Kind kind) : PostingSet(kind, {20}, 0) {}
};

void post(db::Connection& c, const QString& id, bool approve)
{
    db::Transaction t(c);
    bench::claimDocument(c, "SKD_ZB", id, approve);
    PostSettlement(c, ReceiptFamily(), id, approve);
    t.commit();
}

// The receipt's sources as ReceiptFamily() names them.
const bench::SettleSource kReceiptSources[] = {
    {"DHD", "DHD_ZB", false, "", true},        {"XSD", "XSD_ZB", false, "", false},
    {"THD", "THD_ZB", false, "", false},       {"FKD", "FKD_ZB", true, "", true},
    {"SRD", "SRD_ZB", false, "", false},       {"QCWLD-YS", "QCWLD_ZB", false, "应收账款", false},
    {"QCWLD-YF", "QCWLD_ZB", false, "预付账款", true},
};

const bench::SettleSource* receiptSource(const std::string& kind)
{
    for (const bench::SettleSource& s : kReceiptSources)
        if (kind == s.kind)
            return &s;
    return nullptr;
}

// What a receipt's stored lines settle, sorted, and their debt and advance totals in cents.
struct ReceiptLines {
    std::vector<bench::SettleLine> lines;
    long long debt = 0, advance = 0;
    void add(const std::string& kind, std::string id, std::string openingId, long long openingLine, double amount)
    {
        const long long cents = bench::centsOf(amount);
        if (cents == 0)
            return;
        const bench::SettleSource* s = receiptSource(kind);
        if (!s || (s->isOpening() && openingId.empty()))
            throw plain::Error("a line settles no source the receipt knows");
        (s->advance ? advance : debt) += cents;
        lines.push_back({s, std::move(id), std::move(openingId), openingLine, cents});
    }
};

// The customer's balances after the receipt (approve lowers them): the debt from YINSYE, the
// advances from YUFYE, WLYE recomputed; in cents.
bench::Balances afterReceipt(bench::Balances b, const ReceiptLines& r, bool approve)
{
    const long long k = approve ? -1 : 1;
    b.YINSYE += k * r.debt;
    if (r.advance > 0)
        b.YUFYE += k * r.advance;
    return b;
}

// The receipt's approval and unapproval through libpq.
class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p), settle_(c_)
    {
        c_.prepare("claim", "update SKD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4");
        c_.prepare("header", "select DWBM, BJ, ZJE from SKD_ZB where ID=$1");
        c_.prepare("lines", "select XH, DJLX, DJID, XJS, QCID, QCXH from SKD_MX where ID=$1 order by XH");
        c_.prepare("partner", "select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=$1 for update");
        c_.prepare("balances", "update BM_WLDW set YINSYE=$1, YUFYE=$2, WLYE=$3 where BM=$4");
    }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(c_, id, approve);
        const plain::PgResult h = plain::header(c_, id, "receipt");
        if (bench::trimmed(h.text(0, 1)) == "T")
            throw plain::Error("the reference covers no advance receipt");
        const std::string partner = bench::trimmed(h.text(0, 0));
        const plain::PgResult l = c_.exec("lines", {id.c_str()});
        ReceiptLines r;
        for (int i = 0; i < l.rows(); ++i)
            r.add(bench::trimmed(l.text(i, 1)), bench::trimmed(l.text(i, 2)), bench::trimmed(l.text(i, 4)), l.integer(i, 5),
                  l.number(i, 3));
        if (r.lines.empty())
            return;
        bench::sortForSettling(r.lines);
        settle_.run(r.lines, partner, approve);
        const bench::Balances b = afterReceipt(bench::partnerBalances(c_, partner), r, approve);
        const std::string yinsye = bench::centsText(b.YINSYE), yufye = bench::centsText(b.YUFYE),
                          wlye = bench::centsText(b.net());
        c_.exec("balances", {yinsye.c_str(), yufye.c_str(), wlye.c_str(), partner.c_str()});
    }

    plain::Pg c_;
    bench::PgSettle settle_;
};

// The same through sqlite3 in one write transaction.
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p), settle_(c_)
    {
        claim_ = c_.prepare("update SKD_ZB set SH=?1, SHR=?2 where ID=?3 and SH=?4");
        header_ = c_.prepare("select DWBM, BJ, ZJE from SKD_ZB where ID=?1");
        lines_ = c_.prepare("select XH, DJLX, DJID, XJS, QCID, QCXH from SKD_MX where ID=?1 order by XH");
        partner_ = c_.prepare("select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=?1");
        balances_ = c_.prepare("update BM_WLDW set YINSYE=?1, YUFYE=?2, WLYE=?3 where BM=?4");
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), lines_.get(), partner_.get(), balances_.get()})
                              s->reset();
                          settle_.reset();
                      });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "receipt");
        const std::string partner = bench::trimmed(std::string(header_->text(0)).c_str());
        const bool advanceDocument = bench::trimmed(std::string(header_->text(1)).c_str()) == "T";
        header_->reset();
        if (advanceDocument)
            throw plain::Error("the reference covers no advance receipt");
        ReceiptLines r;
        lines_->bind(1, id);
        while (lines_->step())
            r.add(bench::trimmed(std::string(lines_->text(1)).c_str()), bench::trimmed(std::string(lines_->text(2)).c_str()),
                  bench::trimmed(std::string(lines_->text(4)).c_str()), lines_->integer(5), lines_->number(3));
        lines_->reset();
        if (r.lines.empty())
            return;
        bench::sortForSettling(r.lines);
        settle_.run(r.lines, partner, approve);
        const bench::Balances b = afterReceipt(bench::partnerBalances(*partner_, partner), r, approve);
        balances_->bind(1, double(b.YINSYE) / 100).bind(2, double(b.YUFYE) / 100).bind(3, double(b.net()) / 100).bind(4, partner);
        balances_->run();
    }

    plain::Lite c_;
    bench::LiteSettle settle_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, partner_, balances_;
};

// Each pair's reference on a connection as long-lived as the program's.
using Reference = bench::EitherReference<PgReference, LiteReference>;

void BM_ListSQLite(benchmark::State& s) { list(s, db::Kind::SQLite); }
void BM_ListPostgreSQL(benchmark::State& s) { list(s, db::Kind::PostgreSQL); }

[[maybe_unused]] const bool registered = bench::PostingRuns<PairSet, SmallSet, Reference>("Receipt", post, kSizes, 20);
BENCHMARK(BM_ListSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ListPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
