// The sales order's posting on each kind: a saved order of 1, 20 or 200 lines (one medicine each, 50
// prepaid), approved and reversed through its posting (the claim, then PostSalesOrder), call by
// call in turn with a hand-written reference in the plain C libraries (libpq, sqlite3) that makes
// the same row changes in one transaction: it reads the stored header and lines, makes the
// missing reservation rows and locks them in key order, on reversal locks the order's lines and
// checks that nothing was delivered, writes each reservation row, the customer's advance and the
// order's open amount. The counters are each side's median and their ratio. SameRowChanges runs
// both sides on two fresh sets and fails when any table differs. Run by hand:
// build/bin/bench_sales_order (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "SameRows.h"
#include "SalesOrderPosting.h"

#include <benchmark/benchmark.h>
#include <map>

namespace {

using namespace bench;

// Has to be at least the largest entry of kSizes, because line m of an order takes medicine m and
// no medicine appears twice in an order.
constexpr int kMedicines = 200;
constexpr int kSizes[] = {1, 20, 200};
// Above 0 on purpose: both references move the customer's advance and write a value to WJS only
// for a prepaid order, so 0 would leave that part of the posting out of the measurement.
constexpr double kPrepaid = 50;

// Fills one database with two orders of the same content per size, one under a P name and one
// under an H name. Two sides can then post equal work on separate order rows. The reservation rows
// carry the order's ID in SCPH, so those stay apart as well, while the customer C1 is shared.
struct OrderSet : BenchDatabase {
    explicit OrderSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        // Stays false until the rows are committed, so an early return on missing tables leaves a
        // set that callers can tell is not usable.
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        conn.execute("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) values "
                     "('C1', '王客户', 2, 'T', 0, 0, 0, 0, 0)");
        for (int m = 0; m < kMedicines; ++m)
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')", {{"bm", medicine(m)}});
        for (const int n : kSizes) {
            store(projectDocument(n), n);
            store(referenceDocument(n), n);
        }
        t.commit();
        // Set after the commit: a connection opened from these parameters sees only committed
        // rows.
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;
    // Pads the number to three digits, so medicine(7) is Y007 and the text order of the codes
    // equals their number order.
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 3, 10, QLatin1Char('0')); }
    static QString projectDocument(int lines) { return QStringLiteral("P%1").arg(lines); }
    static QString referenceDocument(int lines) { return QStringLiteral("H%1").arg(lines); }
    // SH 'F' is the state that an approval's claim looks for. The lines are numbered from 1 and
    // reserve 4 each. CB 'M' keeps them from being skipped as 'N' lines, and YFSL 0 lets the
    // reversal pass its check on delivered quantities.
    void store(const QString& id, int lines)
    {
        db::exec(conn, "insert into XDD_ZB (ID, RQ, DWBM, DWMC, BMBM, SH, YJS, LX) values (:id, '2024-05-06 09:00:00', "
                       "'C1', '王客户', '01', 'F', :yjs, '批发')",
                 {{"id", id}, {"yjs", kPrepaid}});
        for (int m = 0; m < lines; ++m)
            db::exec(conn, "insert into XDD_MX (ID, NB, XH, YPBM, YPMC, CB, SL, YFSL, WFSL) values (:id, :nb, :nb, :yp, "
                           ":yp, 'M', 4, 0, 4)",
                     {{"id", id}, {"nb", m + 1}, {"yp", medicine(m)}});
    }
};

// The claim and the posting share one transaction, so an exception from either leaves before the
// commit. The claim comes first because it settles whether this call may post the order at all.
void post(db::Connection& c, const QString& id, bool approve)
{
    db::Transaction t(c);
    claimDocument(c, "XDD_ZB", id, approve);
    sales::PostSalesOrder(c, id, approve);
    t.commit();
}

// The order's header with its stock department as the posting takes it: a clinic section's store
// (BM_BM's FL), else the header's own department.
constexpr const char* kOrderHeader = "select case when trim(B.LX)='科室' and trim(coalesce(B.FL, ''))<>'' then trim(B.FL) "
                                     "else Z.BMBM end, Z.DWBM, Z.YJS from XDD_ZB Z left join BM_BM B on B.BM=Z.BMBM "
                                     "where Z.ID=";

// The order's approval and reversal through libpq: the same reads and locks as the posting, then
// each table written by one statement (the reservation rows over arrays), whatever the size.
class PgReference {
public:
    // Prepares each statement once per connection, so the runs measure execution and not parsing.
    // kOrderHeader ends in an open comparison, and each reference appends its own placeholder to
    // it.
    explicit PgReference(const db::ConnectParams& p) : c_(p)
    {
        // The old state in the condition makes the claim work once: an order already in the wanted
        // state matches no row. The update also holds the header row until the transaction ends,
        // so a second claim waits and then finds the state changed.
        c_.prepare("claim", "update XDD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4");
        c_.prepare("header", (std::string(kOrderHeader) + "$1").c_str());
        c_.prepare("lines", "select YPBM, CB, SL from XDD_MX where ID=$1 order by NB");
        // A reservation row has an empty CKBM and RKPH and carries the order's ID in SCPH. A
        // reversal finds the rows of the approval, and the conflict clause then turns the insert
        // into nothing.
        c_.prepare("make", "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select $1, '', '预定', y, $2, '' "
                           "from unnest($3::text[]) as y on conflict do nothing");
        // Rows are locked in key order so that two transactions which need the same rows queue up
        // instead of deadlocking.
        c_.prepare("lock", "select YPBM, YDSL, KYSL from KC_KCDTB where BMBM=$1 and CKBM='' and SCPH=$2 and RKPH='' and "
                           "YPBM in (select * from unnest($3::text[])) order by BMBM, CKBM, YPBM, SCPH, RKPH for update");
        // Locking the lines keeps YFSL from changing between the check and the commit of the
        // reversal.
        c_.prepare("delivered", "select YFSL from XDD_MX where ID=$1 order by NB for update");
        // Writes finished figures, not differences, so it is correct only while the rows read by
        // "lock" are still held. The three arrays are matched by position and must have the same
        // length and order.
        c_.prepare("reserve", "update KC_KCDTB t set YDSL=v.ydsl, KYSL=v.kysl from unnest($3::text[], $4::numeric[], "
                              "$5::numeric[]) as v(ypbm, ydsl, kysl) where t.BMBM=$1 and t.CKBM='' and t.YPBM=v.ypbm and "
                              "t.SCPH=$2 and t.RKPH=''");
        c_.prepare("partner", "select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=$1 for update");
        c_.prepare("advance", "update BM_WLDW set YUSYE=$1, WLYE=$2 where BM=$3");
        c_.prepare("open", "update XDD_ZB set WJS=$1 where ID=$2");
    }

    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); });
    }

private:
    // Claims the order, reserves or releases the stock, then moves the customer's advance and
    // writes the open amount. Any throw on the way has to end the whole transaction, since the
    // claim has already changed SH.
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(c_, id, approve);
        const plain::PgResult h = plain::header(c_, id, "order");
        const std::string dept = trimmed(h.text(0, 0)), customer = trimmed(h.text(0, 1));
        const double prepaid = h.number(0, 2);
        const plain::PgResult l = c_.exec("lines", {id.c_str()});
        // Sums the lines of one medicine, so two lines of 4 give one entry of 8. This is needed
        // because an update joined to an array with a repeated code would apply just one of the
        // entries. The map also yields the codes in sorted order.
        std::map<std::string, double> quantities;
        for (int r = 0; r < l.rows(); ++r)
            if (trimmed(l.text(r, 1)) != "N")
                quantities[l.text(r, 0)] = rounded(quantities[l.text(r, 0)] + l.number(r, 2), 2);
        std::vector<std::string> codes;
        for (const auto& [code, q] : quantities)
            codes.push_back(code);
        const std::string array = pgArray(codes);
        c_.exec("make", {dept.c_str(), id.c_str(), array.c_str()});
        const plain::PgResult s = c_.exec("lock", {dept.c_str(), id.c_str(), array.c_str()});
        // Checked before any reservation figure is written: a single line with a delivered
        // quantity above 0 stops the reversal.
        if (!approve) {
            const plain::PgResult d = c_.exec("delivered", {id.c_str()});
            for (int r = 0; r < d.rows(); ++r)
                if (d.number(r, 0) > 0)
                    throw plain::Error("delivered");
        }
        const int sign = approve ? 1 : -1;
        PgArray medicines, reservedNow, available;
        // Reserved and available move in opposite directions. With q 4, a row at 0 and 0 becomes 4
        // and -4 on approval and returns to 0 and 0 on reversal. The row itself stays in the
        // table.
        for (int r = 0; r < s.rows(); ++r) {
            const double q = quantities.at(s.text(r, 0));
            medicines.add(s.text(r, 0));
            reservedNow.add(decimal(rounded(s.number(r, 1) + sign * q, 4), 4));
            available.add(decimal(rounded(s.number(r, 2) - sign * q, 4), 4));
        }
        // Nothing to write when the order has no lines or only lines with CB 'N'.
        if (medicines.count() > 0)
            c_.exec("reserve", {dept.c_str(), id.c_str(), medicines.c_str(), reservedNow.c_str(), available.c_str()});
        if (prepaid > 0) {
            const plain::PgResult p = c_.exec("partner", {customer.c_str()});
            if (p.rows() != 1)
                throw plain::Error("the customer is gone");
            // The balance has to be built from the new advance. With all figures at 0 and 50
            // prepaid, approval writes YUSYE 50.00 and WLYE 0 - 50 - 0 + 0 = -50.00, and the
            // reversal brings both back to 0.
            const double yusye = rounded(p.number(0, 1) + sign * prepaid, 2);
            const std::string a = decimal(yusye, 2),
                              b = decimal(p.number(0, 0) - yusye - p.number(0, 2) + p.number(0, 3), 2);
            c_.exec("advance", {a.c_str(), b.c_str(), customer.c_str()});
        }
        const std::string open = decimal(prepaid, 2);
        // The value depends on the prepayment alone, so approval and reversal write the same one.
        // Without a prepayment the null pointer stands for an SQL null, as bindNull does in the
        // sqlite3 version.
        c_.exec("open", {prepaid > 0 ? open.c_str() : nullptr, id.c_str()});
    }

    plain::Pg c_;
};

// The same through sqlite3 in one write transaction.
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p)
    {
        claim_ = c_.prepare("update XDD_ZB set SH=?1, SHR=?2 where ID=?3 and SH=?4");
        header_ = c_.prepare(std::string(kOrderHeader) + "?1");
        lines_ = c_.prepare("select YPBM, CB, SL from XDD_MX where ID=?1 order by NB");
        // Needs no row lock: the write transaction already keeps other writers out, so the figures
        // cannot change before they are written back.
        read_ = c_.prepare("select YDSL, KYSL from KC_KCDTB where BMBM=?1 and CKBM='' and YPBM=?2 and SCPH=?3 and RKPH=''");
        make_ = c_.prepare("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (?1, '', '预定', ?2, ?3, '') "
                           "on conflict do nothing");
        delivered_ = c_.prepare("select YFSL from XDD_MX where ID=?1 order by NB");
        reserve_ = c_.prepare("update KC_KCDTB set YDSL=?1, KYSL=?2 where BMBM=?3 and CKBM='' and YPBM=?4 and SCPH=?5 "
                              "and RKPH=''");
        partner_ = c_.prepare("select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=?1");
        advance_ = c_.prepare("update BM_WLDW set YUSYE=?1, WLYE=?2 where BM=?3");
        open_ = c_.prepare("update XDD_ZB set WJS=?1 where ID=?2");
    }
    // Any level but 1 gives FULL. SQLite refuses to change this setting inside a transaction, so
    // it belongs between two posts.
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }

    void post(const std::string& id, bool approve)
    {
        // The second function resets the statements that a throw can leave on a row. sqlite3
        // rejects new bindings on a statement that was stepped and not reset, so without it the
        // next post would fail.
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), lines_.get(), read_.get(), delivered_.get(), partner_.get()})
                              s->reset();
                      });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "order");
        // Copied into strings before the reset, because sqlite3's column text is gone once the
        // statement is reset.
        const std::string dept = trimmed(std::string(header_->text(0)).c_str()),
                          customer = trimmed(std::string(header_->text(1)).c_str());
        const double prepaid = header_->number(2);
        header_->reset();
        std::map<std::string, double> quantities;
        lines_->bind(1, id);
        while (lines_->step())
            if (trimmed(std::string(lines_->text(1)).c_str()) != "N") {
                const std::string code(lines_->text(0));
                quantities[code] = rounded(quantities[code] + lines_->number(2), 2);
            }
        lines_->reset();
        if (!approve) {
            delivered_->bind(1, id);
            while (delivered_->step())
                if (delivered_->number(0) > 0) {
                    delivered_->reset();
                    throw plain::Error("delivered");
                }
            delivered_->reset();
        }
        const int sign = approve ? 1 : -1;
        for (const auto& [code, q] : quantities) {
            read_->bind(1, dept).bind(2, code).bind(3, id);
            // On a first approval the row is missing, so it is made and read again to get the
            // figures the table gave it. On a reversal the first read finds it.
            if (!read_->step()) {
                read_->reset();
                make_->bind(1, dept).bind(2, code).bind(3, id);
                make_->run();
                read_->bind(1, dept).bind(2, code).bind(3, id);
                if (!read_->step())
                    throw plain::Error("the reservation row just made cannot be read");
            }
            // Both figures are taken before the reset that follows, after which the columns can no
            // longer be read.
            const double ydsl = rounded(read_->number(0) + sign * q, 4), kysl = rounded(read_->number(1) - sign * q, 4);
            read_->reset();
            reserve_->bind(1, ydsl).bind(2, kysl).bind(3, dept).bind(4, code).bind(5, id);
            reserve_->run();
        }
        if (prepaid > 0) {
            partner_->bind(1, customer);
            if (!partner_->step())
                throw plain::Error("the customer is gone");
            const double yusye = rounded(partner_->number(1) + sign * prepaid, 2);
            const double wlye = rounded(partner_->number(0) - yusye - partner_->number(2) + partner_->number(3), 2);
            partner_->reset();
            advance_->bind(1, yusye).bind(2, wlye).bind(3, customer);
            advance_->run();
            open_->bind(1, prepaid);
        } else {
            // Parameter 1 is bound in both branches, since bindings outlive a run and the amount
            // of an earlier order would otherwise be written again.
            open_->bindNull(1);
        }
        open_->bind(2, id);
        open_->run();
    }

    plain::Lite c_;
    // Declared after the connection, so the statements are destroyed before it closes.
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, read_, make_, delivered_, reserve_, partner_, advance_, open_;
};

using Reference = EitherReference<PgReference, LiteReference>;

// Exists for its initializer, which registers the benchmarks at program start; nothing reads the
// value.
[[maybe_unused]] const bool registered = PostingRuns<OrderSet, OrderSet, Reference>("SalesOrder", post, kSizes, 200);

}  // namespace
