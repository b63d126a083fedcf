// The purchase return's posting on each kind. Posting: a saved return of 1, 20, 50 or 200 lines
// approved and unapproved through its posting (the claim, then PostPurchaseReturn), call by call
// in turn with a hand-written reference in the plain C libraries (libpq, sqlite3) that makes the
// same row changes in one transaction: it reads the stored header, lines and department, makes
// the missing stock rows and locks them in key order (PostgreSQL), writes the same rows with the
// same values (figures and the lines' dates, on PostgreSQL a statement for all of them,
// StockReference.h), then the trace codes and the supplier's receivable, read for update last.
// The lines mix what a return meets: a line that empties its batch (its average cost kept),
// prices away from the batch's cost, two lines on one row, lines not stocked and lines without
// dates. The counters are each side's median and the median of their per-round ratios.
// SameRowChanges runs both sides on two fresh sets (approve, unapprove, approve) and fails when
// any table differs. Run by hand: build/bin/bench_purchase_return (PostgreSQL through
// PHARMA_TEST_PG*; measure on a server with fsync on). SQLite runs at synchronous FULL (2), what
// the programs use, and NORMAL (1) beside it.
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "PurchaseReturnPosting.h"
#include "StockReference.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

constexpr int kMedicines = 200;
constexpr int kSizes[] = {1, 20, 50, 200};
constexpr int kPriceDecimals = 2;

// 200 moving-average medicines with stock in D1/K1 on the receipt batch R1 (the first only 2
// pieces, which every return takes whole), a supplier, and for each size a return for the posting
// and one for the reference.
struct ReturnSet : BenchDatabase {
    explicit ReturnSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        conn.execute("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YINSYE, YINFYE, WLYE) values ('G1', '甲供货商', 1, 'T', "
                     "0, 1000, -1000)");
        for (int m = 0; m < kMedicines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')", {{"bm", medicine(m)}});
            const double pieces = m == 0 ? 2 : 1000000;
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                           "('D1', 'K1', '主库', :yp, 'B1', 'R1', :n, :n, :v, 5)",
                     {{"yp", medicine(m)}, {"n", pieces}, {"v", 5 * pieces}});
        }
        for (const int n : kSizes) {
            store(projectDocument(n), n);
            store(referenceDocument(n), n);
        }
        t.commit();
        if (kind == db::Kind::SQLite)
            conn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 3, 10, QLatin1Char('0')); }
    static QString projectDocument(int lines) { return QStringLiteral("P%1").arg(lines); }
    static QString referenceDocument(int lines) { return QStringLiteral("H%1").arg(lines); }
    // Line m: 2 pieces of medicine m at 5, 6 or 7 a piece (the batch costs 5); every tenth line on
    // the row of the line before; every thirteenth not stocked; every eleventh without dates.
    void store(const QString& id, int lines)
    {
        double open = 0;
        db::Query q(conn, "insert into THD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, SCRQ, YXQX, "
                          "YXQZ) values (:id, :nb, :nb, :yp, :yp, :cb, 'K1', '主库', 'B1', 'R1', 2, :dj, :je, "
                          "'2024-01-01 00:00:00', 730, '2026-01-01 00:00:00')");
        for (int m = 0; m < lines; ++m) {
            const double price = 5 + m % 3;
            q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m % 10 == 9 ? m - 1 : m));
            q.bind("cb", m % 13 == 6 ? "N" : "M").bind("dj", price).bind("je", 2 * price).exec();
            open += 2 * price;
        }
        db::exec(conn, "update THD_MX set SCRQ=null, YXQX=null, YXQZ=null where ID=:id and NB % 11 = 6", {{"id", id}});
        db::exec(conn, "insert into THD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, SH, ZHJ, YJS, XJS, EJS, WJS) values (:id, "
                       "'2024-05-06 09:00:00', 'G1', '甲供货商', 'D1', '门店', 'F', :wjs, :wjs, 0, 0, :wjs)",
                 {{"id", id}, {"wjs", open}});
        db::exec(conn, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('THD', :id, 'U1', :id, 1, 'F')",
                 {{"id", id}});
    }
};

purchasing::PurchaseReturnRules rules()
{
    SystemSettings s;
    s.PriceDecimals = kPriceDecimals;
    return purchasing::MakePurchaseReturnRules(s);
}

void posting(db::Connection& c, const QString& id, bool approve)
{
    static const purchasing::PurchaseReturnRules r = rules();
    db::Transaction t(c);
    claimDocument(c, "THD_ZB", id, approve);
    purchasing::PostPurchaseReturn(c, r, id, approve);
    t.commit();
}

// What both libraries' references read and write besides the stock rows.
const char* const kClaim = "update THD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4";
const char* const kHeader = "select BMBM, DWBM, WJS from THD_ZB where ID=$1";
// YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, JE, then the row's columns.
const char* const kLines = "select YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, JE, SCRQ, YXQX, YXQZ from THD_MX where ID=$1 "
                           "order by NB";
constexpr const char* kRowColumns[] = {"SCRQ", "YXQX", "YXQZ"};
// The stored department's stock department (stockDepartmentOf).
const char* const kDepartment = "select BM, FL, LX from BM_BM where BM=$1";
const char* const kCodes = "update JG_JGDTB set SH=$1 where DJLX='THD' and DJID=$2";
const char* const kReceivable = "update BM_WLDW set YINSYE=$1, WLYE=$2 where BM=$3";

// Approval takes out of the row; unapproval puts back.
int direction(bool approve) { return approve ? -1 : 1; }

// The supplier's receivable by the open amount and its net balance (YINSYE - YUSYE - YINFYE + YUFYE),
// from the balances read for update.
std::pair<double, double> receivable(const double balances[4], double amount, bool approve)
{
    const double yinsye = rounded(balances[0] + (approve ? amount : -amount), 2);
    return {yinsye, rounded(yinsye - balances[1] - balances[2] + balances[3], 2)};
}

class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p), stock_(c_, kPriceDecimals)
    {
        c_.prepare("claim", kClaim);
        c_.prepare("header", kHeader);
        c_.prepare("lines", kLines);
        c_.prepare("dept", kDepartment);
        c_.prepare("codes", kCodes);
        c_.prepare("partner", "select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=$1 for update");
        c_.prepare("receivable", kReceivable);
    }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] {
            plain::claim(c_, id, approve);
            const plain::PgResult h = plain::header(c_, id, "document");
            const plain::PgResult l = c_.exec("lines", {id.c_str()});
            const std::string dept = stockDepartmentOf(c_, trimmed(h.text(0, 0))), supplier = trimmed(h.text(0, 1));
            const double amount = h.number(0, 2);
            std::vector<PgMove> moves;
            for (int r = l.rows() - 1; r >= 0; --r) {
                if (trimmed(l.text(r, 5)) == "N")
                    continue;
                PgMove m;
                m.key = {dept, trimmed(l.text(r, 1)), trimmed(l.text(r, 0)), trimmed(l.text(r, 3)), trimmed(l.text(r, 4))};
                m.CKMC = trimmed(l.text(r, 2));
                m.direction = direction(approve);
                m.quantity = l.number(r, 6);
                m.value = l.number(r, 7);
                for (int i = 0; i < 3; ++i)
                    m.columns.push_back({kRowColumns[i], l.isNull(r, 8 + i) ? nullptr : l.text(r, 8 + i)});
                moves.push_back(std::move(m));
            }
            stock_.lock(moves);
            for (const PgMove& m : moves)
                stock_.move(m, approve);
            stock_.write();
            c_.exec("codes", {approve ? "T" : "F", id.c_str()});
            if (amount == 0)
                return;
            const plain::PgResult p = c_.exec("partner", {supplier.c_str()});
            if (p.rows() != 1)
                throw plain::Error("the supplier is gone");
            const double balances[4] = {p.number(0, 0), p.number(0, 1), p.number(0, 2), p.number(0, 3)};
            const auto [yinsye, net] = receivable(balances, amount, approve);
            const std::string a = decimal(yinsye, 2), b = decimal(net, 2);
            c_.exec("receivable", {a.c_str(), b.c_str(), supplier.c_str()});
        });
    }

private:
    plain::Pg c_;
    PgStock stock_;
};

// "$n" as SQLite's "?n".
std::string lite(std::string sql)
{
    for (size_t at = sql.find('$'); at != std::string::npos; at = sql.find('$', at))
        sql[at] = '?';
    return sql;
}

class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p), stock_(c_, kPriceDecimals)
    {
        claim_ = c_.prepare(lite(kClaim));
        header_ = c_.prepare(lite(kHeader));
        lines_ = c_.prepare(lite(kLines));
        dept_ = c_.prepare(lite(kDepartment));
        codes_ = c_.prepare(lite(kCodes));
        partner_ = c_.prepare("select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=?1");
        receivable_ = c_.prepare(lite(kReceivable));
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), lines_.get(), dept_.get(), partner_.get()})
                              s->reset();
                          stock_.reset();
                      });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "document");
        const std::string department = trimmed(std::string(header_->text(0)).c_str());
        const std::string supplier = trimmed(std::string(header_->text(1)).c_str());
        const double amount = header_->number(2);
        header_->reset();
        const std::string dept = stockDepartmentOf(*dept_, department);

        std::vector<LiteMove> moves;
        std::vector<plain::LiteValue> kept;
        lines_->bind(1, id);
        while (lines_->step()) {
            const auto t = [&](int col) { return trimmed(std::string(lines_->text(col)).c_str()); };
            if (t(5) == "N")
                continue;
            LiteMove m;
            m.key = {dept, t(1), t(0), t(3), t(4)};
            m.CKMC = t(2);
            m.direction = direction(approve);
            m.quantity = lines_->number(6);
            m.value = lines_->number(7);
            for (int i = 0; i < 3; ++i) {
                kept.push_back(plain::keep(*lines_, 8 + i));
                m.columns.push_back({kRowColumns[i], kept.back().get()});
            }
            moves.push_back(std::move(m));
        }
        lines_->reset();
        for (auto m = moves.rbegin(); m != moves.rend(); ++m)
            stock_.move(*m, approve);
        codes_->bind(1, approve ? "T" : "F").bind(2, id);
        codes_->run();
        if (amount == 0)
            return;
        partner_->bind(1, supplier);
        if (!partner_->step())
            throw plain::Error("the supplier is gone");
        const double balances[4] = {partner_->number(0), partner_->number(1), partner_->number(2), partner_->number(3)};
        partner_->reset();
        const auto [yinsye, net] = receivable(balances, amount, approve);
        receivable_->bind(1, yinsye).bind(2, net).bind(3, supplier);
        receivable_->run();
    }

    plain::Lite c_;
    LiteStock stock_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, dept_, codes_, partner_, receivable_;
};

using Reference = EitherReference<PgReference, LiteReference>;

[[maybe_unused]] const bool registered = PostingRuns<ReturnSet, ReturnSet, Reference>("PurchaseReturn", posting, kSizes, 50);

}  // namespace
