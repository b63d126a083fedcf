// The write-off (预收冲应收) on each kind: one customer's advances received (sales orders, advance
// receipts, opening advance lines) set against its receivables (delivery notes, returns, income
// documents, opening receivables), a stored write-off of 20, 200 or 10,000 lines (half on each
// side, one cent each, every source in turn) approved and unapproved through its posting (the
// claim, then PostWriteOff), call by call in turn with a hand-written reference in the plain C
// libraries (libpq, sqlite3) making the same row changes in one transaction: it reads the stored
// header and lines, checks both sides, settles each source table as SettleReference.h does (on
// PostgreSQL its rows locked in key order, then one set statement), reads the customer for update
// and writes its balances, then the header's total. The counters are each side's median and their
// ratio. SameRowChanges runs both sides on two fresh small sets and fails when any table differs.
// Run by hand: build/bin/bench_write_off (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "SameRows.h"
#include "SettleReference.h"
#include "WriteOff.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <initializer_list>
#include <vector>

using namespace settlement;

namespace {

constexpr int kSizes[] = {20, 200, 10000};

// n open documents of the source (an opening kind: lines of QC0), of the partner or, when none
// is given, of a thousand others.
void fill(db::Connection& conn, const OpenSource& s, const QString& partner, int n, const QString& prefix)
{
    const QString who = partner.isEmpty() ? QStringLiteral("'P' || (i % 1000)") : QStringLiteral("'") + partner + u'\'';
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) ").arg(n);
    if (s.isOpening()) {
        const int base = (prefix == QLatin1String("K") ? 0 : 1000000) + (s.openingKind == QStringLiteral("应收账款") ? 0 : 5000000);
        db::exec(conn, QStringLiteral("insert into QCWLD_MX (ID, XH, NB, DJLX, DJID, DJRQ, DWBM, KXLX, YJS, EJS, WJS, BMBM) ") +
                           numbers + QStringLiteral("select 'QC0', i + %1, i, 'QC', 'QC0', '2023-01-01 00:00:00', ").arg(base) +
                           who + QStringLiteral(", '") + s.openingKind + QStringLiteral("', 100, 0, 100, 'D1' from n"));
        return;
    }
    const QString key = QStringLiteral("'") + prefix + s.kind.left(2) + QStringLiteral("' || i");
    const QString amount = s.amountFromTotal ? QStringLiteral("ZJE") : QStringLiteral("YJS");
    db::exec(conn, QStringLiteral("insert into ") + s.table.sql(conn.dialect()) + QStringLiteral(" (ID, RQ, DWBM, BMBM, SH, ") +
                       amount + (s.advancesOnly ? QStringLiteral(", BJ") : QString()) + QStringLiteral(", EJS, WJS) ") + numbers +
                       QStringLiteral("select ") + key + QStringLiteral(", '2024-03-01 00:00:00', ") + who +
                       QStringLiteral(", 'D1', 'T', 100") + (s.advancesOnly ? QStringLiteral(", 'T'") : QString()) +
                       QStringLiteral(", 0, 100 from n"));
}

// The customer's open documents of both sides, every source alike, and stored write-offs of n
// lines (n/2 a side, taken in turn from each source), one cent each: "P<n>" for the posting,
// "H<n>" for the reference, over the same documents.
struct PostingSet : BenchDatabase {
    PostingSet(db::Kind kind, std::initializer_list<int> sizes, int others) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        const int most = *std::max_element(sizes.begin(), sizes.end()) / 2;
        const WriteOffType& type = WriteOffTypes()[0];
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_WLDW (BM, MC, DWLX, YINSYE, YUSYE, WLYE) values ('K1', '客户', 2, 100000000, 100000000, 0)");
        db::exec(conn, "insert into QCWLD_ZB (ID, RQ, SH) values ('QC0', '2023-01-01 00:00:00', 'T')");
        QList<OpenItem> sides[2];
        for (int side = 0; side < 2; ++side) {
            const QList<OpenSource>& sources = type.sides[side]->sources;
            for (const OpenSource& s : sources) {
                fill(conn, s, QStringLiteral("K1"), most / int(sources.size()) + 1, QStringLiteral("K"));
                if (others > 0)
                    fill(conn, s, QString(), others / 7 + 1, QStringLiteral("O"));
            }
            const QList<OpenItem> listed =
                ListWriteOffSide(conn, type, side + 1, QStringLiteral("K1"), QStringLiteral("D1"), QDate(2024, 5, 6));
            std::vector<QList<OpenItem>> bySource(size_t(sources.size()));
            for (const OpenItem& it : listed)
                for (qsizetype s = 0; s < sources.size(); ++s)
                    if (sources[s].kind == it.kind)
                        bySource[size_t(s)] << it;
            for (qsizetype i = 0; sides[side].size() < listed.size(); ++i)
                for (const QList<OpenItem>& of : bySource)
                    if (i < of.size())
                        sides[side] << of[i];
            if (sides[side].size() < most)
                return;
        }
        for (const int n : sizes) {
            store(projectDocument(n), sides, n / 2);
            store(referenceDocument(n), sides, n / 2);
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
    void store(const QString& id, const QList<OpenItem> (&sides)[2], int perSide)
    {
        db::exec(conn, "insert into HXD_ZB (ID, RQ, DWBM, BMBM, JBRBM, LX, SH) values "
                       "(:id, '2024-05-06 00:00:00', 'K1', 'D1', 'E1', '0', 'F')",
                 {{"id", id}});
        db::Query q(conn, "insert into HXD_MX (ID, POS, XH, DJLX, DJID, XJS, QCID, QCXH) values (:w, :pos, :xh, :lx, :id, 0.01, :qc, :qx)");
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < perSide; ++i) {
                const OpenItem& it = sides[side][i];
                q.bind("w", id)
                    .bind("pos", side + 1)
                    .bind("xh", i + 1)
                    .bind("lx", it.kind)
                    .bind("id", it.id)
                    .bind("qc", it.openingId.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(it.openingId))
                    .bind("qx", it.openingId.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(it.openingLine))
                    .exec();
            }
    }
    db::ConnectParams params;
};

// The pairs' set: documents of every size among 10,000 open documents of other partners.
struct PairSet : PostingSet {
    explicit PairSet(db::Kind kind) : PostingSet(kind, {20, 200, 10000}, 10000) {}
};
// The equality check's: a 20-line write-off, nothing else.
struct SmallSet : PostingSet {
    explicit SmallSet(db::Kind kind) : PostingSet(kind, {20}, 0) {}
};

void post(db::Connection& c, const QString& id, bool approve)
{
    db::Transaction t(c);
    bench::claimDocument(c, "HXD_ZB", id, approve);
    PostWriteOff(c, id, approve);
    t.commit();
}

// The sources of the two sides of type 0 as AdvancesReceivedFamily() and ReceivablesFamily()
// name them.
const bench::SettleSource kSide1[] = {{"XDD", "XDD_ZB", false, "", false},
                                      {"SKD", "SKD_ZB", true, "", false},
                                      {"QCWLD", "QCWLD_ZB", false, "预收账款", false}};
const bench::SettleSource kSide2[] = {{"XSD", "XSD_ZB", false, "", false},
                                      {"THD", "THD_ZB", false, "", false},
                                      {"SRD", "SRD_ZB", false, "", false},
                                      {"QCWLD", "QCWLD_ZB", false, "应收账款", false}};

// What a write-off's stored lines settle, sorted, and each side's total in cents.
struct WriteOffLines {
    std::vector<bench::SettleLine> lines;
    long long totals[2] = {0, 0};
    void add(int pos, const std::string& kind, std::string id, std::string openingId, long long openingLine, double amount)
    {
        const long long cents = bench::centsOf(amount);
        if (cents == 0 || (pos != 1 && pos != 2))
            return;
        const std::ptrdiff_t at = index(pos, kind);
        const bench::SettleSource* s = at < 0 ? nullptr : (pos == 1 ? kSide1 : kSide2) + at;
        if (!s || (s->isOpening() && openingId.empty()))
            throw plain::Error("a line settles no source the write-off knows");
        totals[pos - 1] += cents;
        lines.push_back({s, std::move(id), std::move(openingId), openingLine, cents});
    }
    static std::ptrdiff_t index(int pos, const std::string& kind)
    {
        const bench::SettleSource* from = pos == 1 ? std::begin(kSide1) : std::begin(kSide2);
        const bench::SettleSource* to = pos == 1 ? std::end(kSide1) : std::end(kSide2);
        for (const bench::SettleSource* s = from; s != to; ++s)
            if (kind == s->kind)
                return s - from;
        return -1;
    }
    // Type 0's checks of an approval: something on both sides, the sides equal.
    void check(bool approve) const
    {
        if (approve && (totals[0] == 0 || totals[1] == 0 || totals[0] != totals[1]))
            throw plain::Error("the sides do not balance");
    }
};

// The customer's balances after the write-off (approve lowers both): YUSYE and YINSYE by the
// side-1 total, WLYE recomputed; in cents.
bench::Balances afterWriteOff(bench::Balances b, long long total, bool approve)
{
    const long long k = approve ? -1 : 1;
    b.YUSYE += k * total;
    b.YINSYE += k * total;
    return b;
}

// The write-off's approval and unapproval through libpq.
class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p), settle_(c_)
    {
        c_.prepare("claim", "update HXD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4");
        c_.prepare("header", "select DWBM, LX from HXD_ZB where ID=$1");
        c_.prepare("lines", "select POS, XH, DJLX, DJID, XJS, QCID, QCXH from HXD_MX where ID=$1 order by POS, XH");
        c_.prepare("partner", "select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=$1 for update");
        c_.prepare("balances", "update BM_WLDW set YUSYE=$1, YINSYE=$2, WLYE=$3 where BM=$4");
        c_.prepare("total", "update HXD_ZB set ZJE=$1 where ID=$2");
    }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(c_, id, approve);
        const plain::PgResult h = plain::header(c_, id, "write-off");
        if (bench::trimmed(h.text(0, 1)) != "0")
            throw plain::Error("the reference covers type 0 only");
        const std::string partner = bench::trimmed(h.text(0, 0));
        const plain::PgResult l = c_.exec("lines", {id.c_str()});
        WriteOffLines w;
        for (int i = 0; i < l.rows(); ++i)
            w.add(int(l.integer(i, 0)), bench::trimmed(l.text(i, 2)), bench::trimmed(l.text(i, 3)),
                  bench::trimmed(l.text(i, 5)), l.integer(i, 6), l.number(i, 4));
        w.check(approve);
        bench::sortForSettling(w.lines);
        settle_.run(w.lines, partner, approve);
        if (w.totals[0] != 0) {
            const bench::Balances b = afterWriteOff(bench::partnerBalances(c_, partner), w.totals[0], approve);
            const std::string yusye = bench::centsText(b.YUSYE), yinsye = bench::centsText(b.YINSYE),
                              wlye = bench::centsText(b.net());
            c_.exec("balances", {yusye.c_str(), yinsye.c_str(), wlye.c_str(), partner.c_str()});
        }
        const std::string total = bench::centsText(w.totals[0]);
        c_.exec("total", {total.c_str(), id.c_str()});
    }

    plain::Pg c_;
    bench::PgSettle settle_;
};

// The same through sqlite3 in one write transaction.
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p), settle_(c_)
    {
        claim_ = c_.prepare("update HXD_ZB set SH=?1, SHR=?2 where ID=?3 and SH=?4");
        header_ = c_.prepare("select DWBM, LX from HXD_ZB where ID=?1");
        lines_ = c_.prepare("select POS, XH, DJLX, DJID, XJS, QCID, QCXH from HXD_MX where ID=?1 order by POS, XH");
        partner_ = c_.prepare("select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=?1");
        balances_ = c_.prepare("update BM_WLDW set YUSYE=?1, YINSYE=?2, WLYE=?3 where BM=?4");
        total_ = c_.prepare("update HXD_ZB set ZJE=?1 where ID=?2");
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), lines_.get(), partner_.get(), balances_.get(), total_.get()})
                              s->reset();
                          settle_.reset();
                      });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "write-off");
        const std::string partner = bench::trimmed(std::string(header_->text(0)).c_str());
        const bool typeZero = bench::trimmed(std::string(header_->text(1)).c_str()) == "0";
        header_->reset();
        if (!typeZero)
            throw plain::Error("the reference covers type 0 only");
        WriteOffLines w;
        lines_->bind(1, id);
        const auto text = [&](int col) { return bench::trimmed(std::string(lines_->text(col)).c_str()); };
        while (lines_->step())
            w.add(int(lines_->integer(0)), text(2), text(3), text(5), lines_->integer(6), lines_->number(4));
        lines_->reset();
        w.check(approve);
        bench::sortForSettling(w.lines);
        settle_.run(w.lines, partner, approve);
        if (w.totals[0] != 0) {
            const bench::Balances b = afterWriteOff(bench::partnerBalances(*partner_, partner), w.totals[0], approve);
            balances_->bind(1, double(b.YUSYE) / 100).bind(2, double(b.YINSYE) / 100).bind(3, double(b.net()) / 100).bind(4, partner);
            balances_->run();
        }
        total_->bind(1, double(w.totals[0]) / 100).bind(2, id);
        total_->run();
    }

    plain::Lite c_;
    bench::LiteSettle settle_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, partner_, balances_, total_;
};

// Each pair's reference on a connection as long-lived as the program's.
using Reference = bench::EitherReference<PgReference, LiteReference>;

[[maybe_unused]] const bool registered = bench::PostingRuns<PairSet, SmallSet, Reference>("WriteOff", post, kSizes, 20);

}  // namespace
