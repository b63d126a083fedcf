// The price correction's posting on each kind. Posting: a saved correction of 1, 20, 50 or 200 lines
// approved and unapproved through its posting (the claim, then PostPriceCorrection), call by call
// in turn with a hand-written reference in the plain C libraries (libpq, sqlite3) that makes the
// same row changes in one transaction: it reads the stored header and lines, makes the missing
// stock rows and locks them in key order as the posting does, takes each line's amount out of its
// batch's value (the average cost following while the batch holds stock, the line's dates onto
// the row), and moves the supplier's receivable by the open amount; the stock department is the
// stored department's store, read as the posting reads it. The counters are each side's
// median and their ratio. SameRowChanges runs both sides once on two fresh sets (one of the
// batches gone, so the posting makes it) and fails when any table differs. Run by hand:
// build/bin/bench_price_correction (PostgreSQL through PHARMA_TEST_PG*; measure on a server with
// fsync on, as users run it). The SQLite cases run at both durability levels: synchronous:2 is
// FULL, what the programs use; synchronous:1 is NORMAL, beside it to show what a synced commit costs.
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "SameRows.h"
#include "StockReference.h"
#include "PriceCorrectionPosting.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>
#include <map>

namespace {

using namespace bench;

constexpr int kMedicines = 200;
constexpr int kSizes[] = {1, 20, 50, 200};
// The equality check's document: every batch of it in stock but the last, of a medicine without
// a row, which the posting makes (the timed documents correct batches in stock). A size of its
// own: a timed document of the same number would be this one.
constexpr int kSameRowLines = 10;

struct CorrectionSet : BenchDatabase {
    explicit CorrectionSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        conn.execute("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '门店', '*', 0, '自营', 'T')");
        conn.execute("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YINSYE, YINFYE) values ('G1', '甲供货商', 1, 'T', 0, 0)");
        for (int m = 0; m <= kMedicines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'A')", {{"bm", medicine(m)}});
            if (m < kMedicines)
                db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                               "('01', 'K1', '主库', :yp, 'B1', 'RKD0001', 100, 100, 500, 5)",
                         {{"yp", medicine(m)}});
        }
        for (const int n : kSizes) {
            store(projectDocument(n), n);
            store(referenceDocument(n), n);
        }
        store(projectDocument(kSameRowLines), kSameRowLines, kMedicines);
        t.commit();
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 3, 10, QLatin1Char('0')); }
    static QString projectDocument(int lines) { return QStringLiteral("P%1").arg(lines); }
    static QString referenceDocument(int lines) { return QStringLiteral("H%1").arg(lines); }
    // Each line 10 of its batch from 5.00 to 4.50: 5.00 off the value; 2.00 received now. The last
    // line of medicine 'last' when given.
    void store(const QString& id, int lines, int last = -1)
    {
        db::exec(conn, "insert into CJD_ZB (ID, RQ, DWBM, DWMC, BMBM, SH, ZJE, YJS, XJS, EJS, WJS) values (:id, "
                       "'2024-05-06 00:00:00', 'G1', '甲供货商', '01', 'F', :zje, :zje, 2, 2, :wjs)",
                 {{"id", id}, {"zje", 5.0 * lines}, {"wjs", 5.0 * lines - 2}});
        for (int m = 0; m < lines; ++m)
            db::exec(conn, "insert into CJD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, YJ, XJ, DJ, JE, SCRQ, "
                           "YXQX, YXQZ) values (:id, :nb, :nb, :yp, :yp, 'A', 'K1', '主库', 'B1', 'RKD0001', 10, 5, 4.5, "
                           "0.5, 5, '2024-01-01 00:00:00', 731, '2026-01-01 00:00:00')",
                     {{"id", id}, {"nb", m + 1}, {"yp", medicine(m == lines - 1 && last >= 0 ? last : m)}});
    }
};

// The settings the bench posts with: two price decimals.
constexpr int kPriceDecimals = 2;
// The stored department's row: the posting takes its store's stock.
const char* const kDepartment = "select BM, FL, LX from BM_BM where BM=$1";

// The approval and unapproval through libpq: the same reads and locks as the posting, then the
// stock rows written by one statement over arrays (unnest), whatever the size.
class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p)
    {
        c_.prepare("claim", "update CJD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4");
        c_.prepare("header", "select ID, DWBM, BMBM, WJS, PZH, EJS, XJS from CJD_ZB where ID=$1");
        c_.prepare("dept", kDepartment);
        c_.prepare("lines", "select NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, JE, SCRQ, YXQX, YXQZ from CJD_MX "
                            "where ID=$1 order by NB");
        c_.prepare("make", "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select U.b, U.c, U.n, U.y, U.s, U.r "
                           "from unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[]) "
                           "with ordinality as U(b, c, n, y, s, r, o) order by U.o on conflict do nothing");
        c_.prepare("lock", "select K.BMBM, K.CKBM, K.YPBM, K.SCPH, K.RKPH, K.KCSL, K.KCJE from KC_KCDTB K "
                           "join unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[]) as U(b, c, y, s, r) "
                           "on K.BMBM=U.b and K.CKBM=U.c and K.YPBM=U.y and K.SCPH=U.s and K.RKPH=U.r "
                           "order by K.BMBM, K.CKBM, K.YPBM, K.SCPH, K.RKPH for update of K");
        c_.prepare("write", (std::string("update KC_KCDTB t set KCJE=v.kcje, SCRQ=v.scrq, YXQX=v.yxqx, YXQZ=v.yxqz, "
                                         "CBJJ=coalesce(v.cbjj, t.CBJJ) from unnest($1::text[], $2::text[], $3::text[], "
                                         "$4::text[], $5::text[], $6::numeric[], $7::timestamp[], $8::integer[], "
                                         "$9::timestamp[], $10::numeric[]) as v(bmbm, ckbm, ypbm, scph, rkph, kcje, scrq, "
                                         "yxqx, yxqz, cbjj) where") +
                                 kStockJoin)
                                    .c_str());
        c_.prepare("partner", "select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=$1 for update");
        c_.prepare("receivable", "update BM_WLDW set YINSYE=$1, WLYE=$2 where BM=$3");
    }

    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); });
    }

private:
    // A stock row as the last line left it: its figures, the line whose dates it takes, the
    // average cost (empty: kept).
    struct Written {
        double KCSL = 0, KCJE = 0;
        int line = -1;
        std::string cbjj;
    };

    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(c_, id, approve);
        const plain::PgResult h = plain::header(c_, id, "correction");
        if (!approve && (!trimmed(h.text(0, 4)).empty() || rounded(h.number(0, 5), 2) != rounded(h.number(0, 6), 2)))
            throw plain::Error("booked or settled");
        const std::string dept = stockDepartmentOf(c_, trimmed(h.text(0, 2)));
        const plain::PgResult l = c_.exec("lines", {id.c_str()});
        const int n = l.rows();
        const auto field = [&](int r, int col) { return l.isNull(r, col) ? nullptr : l.text(r, col); };
        std::vector<StockKey> keys(static_cast<size_t>(n));
        std::map<StockKey, std::string> locked;  // in key order, with the warehouse name a new row gets
        for (int r = 0; r < n; ++r) {
            keys[size_t(r)] = {dept, trimmed(l.text(r, 2)), trimmed(l.text(r, 1)), trimmed(l.text(r, 4)), trimmed(l.text(r, 5))};
            if (trimmed(l.text(r, 6)) != "N")
                locked.emplace(keys[size_t(r)], trimmed(l.text(r, 3)));
        }
        std::map<StockKey, Written> rows;
        if (!locked.empty()) {
            const std::array<std::string, 6> a = stockRowArrays(locked);
            c_.exec("make", {a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str(), a[5].c_str()});
            const plain::PgResult s = c_.exec("lock", {a[0].c_str(), a[1].c_str(), a[3].c_str(), a[4].c_str(), a[5].c_str()});
            for (int r = 0; r < s.rows(); ++r) {
                Written& w = rows[{s.text(r, 0), s.text(r, 1), s.text(r, 2), s.text(r, 3), s.text(r, 4)}];
                w.KCSL = s.number(r, 5);
                w.KCJE = s.number(r, 6);
            }
        }
        // Last line to first: approval takes the amount out of the value.
        const int sign = approve ? -1 : 1;
        for (int r = n - 1; r >= 0; --r) {
            if (trimmed(l.text(r, 6)) == "N")
                continue;
            Written& w = rows.at(keys[size_t(r)]);
            w.KCJE = rounded(w.KCJE + sign * rounded(l.number(r, 8), 4), 4);
            w.line = r;
            if (w.KCSL > 0)
                w.cbjj = decimal(rounded(w.KCJE / w.KCSL, kPriceDecimals), 4);
        }
        std::array<PgArray, 5> key;
        PgArray kcje, dates[3], cbjj;
        int written = 0;
        for (const auto& [k, w] : rows) {
            if (w.line < 0)
                continue;
            ++written;
            addKey(key, k);
            kcje.add(decimal(w.KCJE, 4));
            for (int i = 0; i < 3; ++i)
                dates[i].add(field(w.line, 9 + i));
            cbjj.add(w.cbjj.empty() ? nullptr : w.cbjj.c_str());
        }
        if (written > 0 &&
            c_.exec("write", {key[0].c_str(), key[1].c_str(), key[2].c_str(), key[3].c_str(), key[4].c_str(), kcje.c_str(),
                              dates[0].c_str(), dates[1].c_str(), dates[2].c_str(), cbjj.c_str()})
                    .affected() != written)
            throw plain::Error("a stock row was not written");
        const double amount = h.number(0, 3);
        if (amount != 0) {
            const char* dwbm = h.text(0, 1);
            const plain::PgResult p = c_.exec("partner", {dwbm});
            if (p.rows() != 1)
                throw plain::Error("the supplier is gone");
            const double yinsye = rounded(p.number(0, 0) - sign * amount, 2);
            const std::string balance = decimal(yinsye, 2);
            const std::string net = decimal(yinsye - p.number(0, 1) - p.number(0, 2) + p.number(0, 3), 2);
            c_.exec("receivable", {balance.c_str(), net.c_str(), dwbm});
        }
    }

    plain::Pg c_;
};

// The same through sqlite3: one write transaction (BEGIN IMMEDIATE keeps every other writer out,
// so no row is locked), each stock row read, made when missing, and written per line.
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p)
    {
        claim_ = c_.prepare("update CJD_ZB set SH=?1, SHR=?2 where ID=?3 and SH=?4");
        header_ = c_.prepare("select ID, DWBM, BMBM, WJS, PZH, EJS, XJS from CJD_ZB where ID=?1");
        dept_ = c_.prepare("select BM, FL, LX from BM_BM where BM=?1");
        lines_ = c_.prepare("select NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, JE, SCRQ, YXQX, YXQZ from CJD_MX "
                            "where ID=?1 order by NB");
        const std::string key = " where BMBM=?20 and CKBM=?21 and YPBM=?22 and SCPH=?23 and RKPH=?24";
        read_ = c_.prepare("select KCSL, KCJE from KC_KCDTB" + key);
        make_ = c_.prepare("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (?20, ?21, ?1, ?22, ?23, ?24) "
                           "on conflict do nothing");
        const std::string write = "update KC_KCDTB set KCJE=?1, SCRQ=?2, YXQX=?3, YXQZ=?4";
        write_ = c_.prepare(write + key);
        writeCost_ = c_.prepare(write + ", CBJJ=?5" + key);
        partner_ = c_.prepare("select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=?1");
        receivable_ = c_.prepare("update BM_WLDW set YINSYE=?1, WLYE=?2 where BM=?3");
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }

    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), dept_.get(), lines_.get(), read_.get(), partner_.get()})
                              s->reset();
                      });
    }

private:
    struct Line {
        StockKey key;
        std::string CKMC, CB;
        double JE = 0;
        std::vector<plain::LiteValue> dates;  // SCRQ, YXQX, YXQZ as read
    };

    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "correction");
        const auto t = [](std::string_view s) { return trimmed(std::string(s).c_str()); };
        if (!approve && (!t(header_->text(4)).empty() || rounded(header_->number(5), 2) != rounded(header_->number(6), 2)))
            throw plain::Error("booked or settled");
        const std::string department = t(header_->text(2));
        const std::string supplier = t(header_->text(1));
        const double amount = header_->number(3);
        header_->reset();
        const std::string dept = stockDepartmentOf(*dept_, department);

        std::vector<Line> lines;
        lines_->bind(1, id);
        while (lines_->step()) {
            Line l;
            l.key = {dept, t(lines_->text(2)), t(lines_->text(1)), t(lines_->text(4)), t(lines_->text(5))};
            l.CKMC = t(lines_->text(3));
            l.CB = t(lines_->text(6));
            l.JE = lines_->number(8);
            for (const int col : {9, 10, 11})
                l.dates.push_back(plain::keep(*lines_, col));
            lines.push_back(std::move(l));
        }
        lines_->reset();

        const int sign = approve ? -1 : 1;
        for (int r = int(lines.size()) - 1; r >= 0; --r) {
            const Line& l = lines[size_t(r)];
            if (l.CB == "N")
                continue;
            const auto bindKey = [&](plain::LiteStmt& s) {
                s.bind(20, std::get<0>(l.key)).bind(21, std::get<1>(l.key)).bind(22, std::get<2>(l.key))
                    .bind(23, std::get<3>(l.key)).bind(24, std::get<4>(l.key));
            };
            bindKey(*read_);
            if (!read_->step()) {
                read_->reset();
                bindKey(*make_);
                make_->bind(1, l.CKMC);
                make_->run();
                bindKey(*read_);
                if (!read_->step())
                    throw plain::Error("the stock row just made cannot be read");
            }
            const double kcsl = read_->number(0);
            const double kcje = rounded(read_->number(1) + sign * rounded(l.JE, 4), 4);
            read_->reset();
            const bool cost = kcsl > 0;
            plain::LiteStmt& w = cost ? *writeCost_ : *write_;
            w.bind(1, kcje);
            for (int i = 0; i < 3; ++i)
                w.bind(2 + i, l.dates[size_t(i)].get());
            if (cost)
                w.bind(5, rounded(rounded(kcje / kcsl, kPriceDecimals), 4));
            bindKey(w);
            if (w.run() != 1)
                throw plain::Error("the stock row was not written");
        }
        if (amount != 0) {
            partner_->bind(1, supplier);
            if (!partner_->step())
                throw plain::Error("the supplier is gone");
            const double yinsye = rounded(partner_->number(0) - sign * amount, 2);
            const double net = rounded(yinsye - partner_->number(1) - partner_->number(2) + partner_->number(3), 2);
            partner_->reset();
            receivable_->bind(1, yinsye).bind(2, net).bind(3, supplier);
            receivable_->run();
        }
    }

    plain::Lite c_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, dept_, lines_, read_, make_, write_, writeCost_, partner_, receivable_;
};

using Reference = EitherReference<PgReference, LiteReference>;

purchasing::PriceCorrectionRules rules()
{
    SystemSettings s;
    s.PriceDecimals = kPriceDecimals;
    return purchasing::MakePriceCorrectionRules(s);
}

// The posting as the runs take it: the claim and PostPriceCorrection in a transaction of its own.
void post(db::Connection& c, const QString& id, bool approve)
{
    static const purchasing::PriceCorrectionRules r = rules();
    db::Transaction t(c);
    bench::claimDocument(c, "CJD_ZB", id, approve);
    purchasing::PostPriceCorrection(c, r, id, approve);
    t.commit();
}

[[maybe_unused]] const bool registered =
    PostingRuns<CorrectionSet, CorrectionSet, Reference>("PriceCorrection", post, kSizes, kSameRowLines);

}  // namespace
