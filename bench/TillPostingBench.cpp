// The till sale's posting on each kind.
// Pair: a saved 4-line member sale posted by PostTillSale (claim, trace codes, leg record, then the
// stock rows in key order, lines last to first, the member's receivable and values, vouchers,
// insurance record), call by call in turn with a hand-written reference in the plain C libraries
// (libpq, sqlite3) that makes the same row changes in one transaction, set-based on PostgreSQL;
// each call posts a sale of its own (the till posts no reversal); on SQLite each side posts into its
// own copy of the set. The counters are each side's
// median and their median per-round ratio. SameRowChanges posts one sale by each side on two fresh
// sets and fails when any table differs. MemberRow times the member row a sale moves, alone.
// Tills: 50 tills, a thread and a connection each, post a first sale of two ample batches (not
// timed: what a session prepares once, the statements of a sale of several lines among it; a
// one-line first sale left them to the first timed sale of every till, all fifty at the same
// instant), then 40 sales each of 3 to 5 lines of shared batches at once (20 medicines, and the
// same sales over 500), every fourth batch too short for every sale; then the reference's 50 tills
// the same sales on a set of their own, which side goes first alternating by round. For each side:
// each posting's time (p50, p99, max), the time from its stock rows' lock to its commit (held_) and
// before it (pre_), postings a second, the sales refused for stock; a failure when a batch went
// below 0 or away from its stock less the approved lines, or a refused sale left anything.
// PHARMA_BENCH_WAITS=1 prints what the sessions waited for (pg_stat_activity samples).
// Run by hand: build/bin/bench_till_posting (PostgreSQL through PHARMA_TEST_PG*; measure on a
// server with fsync and synchronous_commit on).
#include "Alternating.h"
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "PlainDb.h"
#include "SameRows.h"
#include "TillPosting.h"
#include "docs/Balances.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace bench;

constexpr int kMedicines = 20;        // the pair's set, and the tills' dense case
constexpr int kSpreadMedicines = 500;  // the tills' chain-like case: the same sales over more medicines
constexpr int kPairSales = 400;    // of each side
constexpr int kPairLines = 4;
constexpr int kTills = 50;
constexpr int kSalesPerTill = 40;
constexpr double kStock = 1000000;  // of an ample batch
// Every fourth medicine's batch holds too little for all the sales that want it.
double shortStock(int medicines) { return 3000.0 / medicines; }
const QDate kSessionDate(2024, 5, 6);

QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 3, 10, QLatin1Char('0')); }
double stockOf(int m, int medicines) { return m % 4 == 0 ? shortStock(medicines) : kStock; }

struct TillSet : BenchDatabase {
    // The pair's first sales of each side, or (tills) the tills' sales over so many medicines.
    explicit TillSet(db::Kind kind, bool tills = false, int medicines = kMedicines, int pairSales = kPairSales)
        : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        for (int m = 0; m < medicines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'A')", {{"bm", medicine(m)}});
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT, SCRQ, "
                           "YXQZ) values ('01', 'K1', '主库', :bm, 'B1', 'R1', :q, :q, 0, :v, 5, 0, '2024-01-01 00:00:00', "
                           "'2026-01-31 00:00:00')",
                     {{"bm", medicine(m)}, {"q", stockOf(m, medicines)}, {"v", stockOf(m, medicines) * 5}});
        }
        for (int c = 0; c <= kTills; ++c)
            db::exec(conn, "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YINSYE, YUSYE, YINFYE, YUFYE, WLYE, LJXF, LJJF, DXJF, "
                           "SYJF) values (:bm, '会员', 3, 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0)",
                     {{"bm", customer(c)}});
        if (!tills)
            for (int s = 0; s < pairSales; ++s) {
                // Ample batches only: the pair never runs short.
                store(projectSale(s), customer(kTills), {1, 2, 3, 5});
                store(referenceSale(s), customer(kTills), {1, 2, 3, 5});
            }
        else
            for (int till = 0; till < kTills; ++till) {
                // Each till's first sale of the session, of two ample batches (a sale of more than
                // one line writes its stock rows together), before the others start.
                store(warmSale(till), customer(till), {1, 2});
                for (int s = 0; s < kSalesPerTill; ++s) {
                    // 3 to 5 lines of distinct medicines, spread over the shared batches.
                    const int n = 3 + (till + s) % 3;
                    QList<int> picked;
                    for (int i = 0; i < n; ++i)
                        picked << (till * 7 + s * 3 + i * 5 + (till * kSalesPerTill + s) * 11) % medicines;
                    std::sort(picked.begin(), picked.end());
                    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
                    store(tillSale(till, s), customer(till), picked);
                }
            }
        t.commit();
        // A shop's database has its statistics (the server gathers them soon after rows come in);
        // a set made a moment ago has none, and its plans would be no shop's.
        if (tills && kind == db::Kind::PostgreSQL)
            db::exec(conn, "analyze");
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;
    static QString customer(int c) { return QStringLiteral("C%1").arg(c, 2, 10, QLatin1Char('0')); }
    static QString projectSale(int s) { return QStringLiteral("P%1").arg(s, 4, 10, QLatin1Char('0')); }
    static QString referenceSale(int s) { return QStringLiteral("H%1").arg(s, 4, 10, QLatin1Char('0')); }
    static QString warmSale(int till) { return QStringLiteral("W%1").arg(till, 2, 10, QLatin1Char('0')); }
    static QString tillSale(int till, int s)
    {
        return QStringLiteral("T%1-%2").arg(till, 2, 10, QLatin1Char('0')).arg(s, 3, 10, QLatin1Char('0'));
    }
    // A saved member sale of one of each medicine, 1 unit a line, owing 2 and earning 3 points.
    void store(const QString& id, const QString& who, const QList<int>& medicines)
    {
        db::exec(conn, "insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, SH, YJS, ZJE, XJS, EJS, WJS, BCJF, DXJF, CZJE, LX) values "
                       "(:id, '2024-05-06 09:00:00', :dw, '会员', '01', 'F', 40, 40, 38, 38, 2, 3, 0, 0, '零售')",
                 {{"id", id}, {"dw", who}});
        int nb = 0;
        for (const int m : medicines) {
            ++nb;
            db::exec(conn, "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, XSCB, CBJJ, "
                           "SCRQ, YXQZ) values (:id, :nb, :nb, :yp, :yp, 'A', 'K1', '主库', 'B1', 'R1', 1, 10, 10, 5, 5, "
                           "'2024-01-01 00:00:00', '2026-01-31 00:00:00')",
                     {{"id", id}, {"nb", nb}, {"yp", medicine(m)}});
        }
        db::exec(conn, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('XSD', :id, 'U1', :id, 1, 'F')",
                 {{"id", id}});
    }
};

till::TillPostingRules rules()
{
    till::TillPostingRules r;
    r.operatorName = QStringLiteral("张三");
    r.priceDecimals = 2;
    r.sessionDate = kSessionDate;
    return r;
}

void post(db::Connection& c, const QString& id)
{
    till::TillPostingInput in;
    in.id = id;
    in.stockDepartment = QStringLiteral("01");
    in.saleType = QStringLiteral("零售");
    if (till::PostTillSale(c, rules(), in) != till::TillPostingResult::Posted)
        throw db::DbError(QStringLiteral("claim lost"));
}

// A sale the reference refused for its stock, as the till refuses it.
struct ShortStock : plain::Error {
    using plain::Error::Error;
};

// One stock row the reference keeps current.
struct Row {
    std::string BMBM, CKBM, YPBM, SCPH, RKPH;
    double KCSL = 0, KYSL = 0, KCJE = 0;
};
struct Line {
    std::string YPBM, CKBM, CKMC, SCPH, RKPH, SCRQ, YXQZ;
    double SL = 0, XSCB = 0;
    int NB = 0;
    double XSML = 0;
};
std::string cost(const Row& r) { return decimal(r.KCSL > 0 ? rounded(r.KCJE / r.KCSL, 2) : 0, 4); }

// The posting through libpq, as a skilled hand would write it: the sale's own rows first (claim,
// reads, trace codes, leg record, the voucher numbers), then the shared rows as late as it can: the
// stock rows made when missing and read for update in key order, the medicines whose has-stock
// mark moves, one statement for every stock row, the member's row, the vouchers; then the commit.
class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p)
    {
        c_.prepare("claim", "update XSD_ZB set SH='T', SHR=$2 where ID=$1 and SH='F'");
        c_.prepare("header", "select DWBM, WJS, YJS, BCJF, DXJF, ZCB, ZML from XSD_ZB where ID=$1");
        c_.prepare("lines", "select YPBM, CKBM, CKMC, SCPH, RKPH, SL, XSCB, SCRQ, YXQZ, NB, XSML from XSD_MX where ID=$1 "
                            "and coalesce(CB,'')<>'N' order by NB");
        c_.prepare("codes", "update JG_JGDTB set SH='T' where DJLX='XSD' and DJID=$1");
        c_.prepare("legs", "update XSD_WBJL set ZT='3' where DJID=$1 and ZT='1'");
        c_.prepare("vouchers", "select PH from XSD_JS where ID=$1 and LX=4 order by XH");
        c_.prepare("make", "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select * from "
                           "unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[]) "
                           "on conflict do nothing");
        c_.prepare("lock", "select BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE from KC_KCDTB where (BMBM, CKBM, YPBM, "
                           "SCPH, RKPH) in (select * from unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[])) "
                           "order by BMBM, CKBM, YPBM, SCPH, RKPH for update");
        c_.prepare("medicines", "select 1 from BM_YP where BM = any($1::text[]) order by BM for update");
        c_.prepare("out", "update KC_KCDTB K set KCSL=U.q, KYSL=U.a, KCJE=U.v, SCRQ=U.p, YXQZ=U.e, CBJJ=coalesce(U.c, K.CBJJ) "
                          "from unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::numeric[], "
                          "$7::numeric[], $8::numeric[], $9::timestamp[], $10::timestamp[], $11::numeric[]) "
                          "as U(b, w, y, s, r, q, a, v, p, e, c) "
                          "where K.BMBM=U.b and K.CKBM=U.w and K.YPBM=U.y and K.SCPH=U.s and K.RKPH=U.r");
        c_.prepare("lineCosts", "update XSD_MX M set XSCB=U.c, XSML=U.m from unnest($2::int[], $3::numeric[], $4::numeric[]) "
                                "as U(n, c, m) where M.ID=$1 and M.NB=U.n");
        c_.prepare("headerCosts", "update XSD_ZB set ZCB=$2, ZML=$3 where ID=$1");
        c_.prepare("partner", "select YINSYE, YUSYE, YINFYE, YUFYE, LJXF, LJJF, DXJF from BM_WLDW where BM=$1 for update");
        c_.prepare("member", "update BM_WLDW set YINSYE=$1, WLYE=$2, LJXF=$3, LJJF=$4, DXJF=$5, SYJF=$6, ZJXFRQ=$7 where BM=$8");
        c_.prepare("take", "update DJQ_MX set ID=$1, ZT=1 where HM = any($2::text[]) and (ZT is null or ZT=0)");
    }
    void post(const std::string& id)
    {
        c_.run("begin");
        try {
            inTransaction(id);
            c_.run("commit");
        } catch (...) {
            c_.rollback();
            throw;
        }
    }
    // When the last posting held its stock rows (steady clock): from the lock's answer on.
    std::chrono::steady_clock::time_point lockedAt;

private:
    void inTransaction(const std::string& id)
    {
        if (c_.exec("claim", {id.c_str(), "张三"}).affected() != 1)
            throw plain::Error("claim lost");
        const plain::PgResult h = c_.exec("header", {id.c_str()});
        const std::string who = trimmed(h.text(0, 0));
        const plain::PgResult l = c_.exec("lines", {id.c_str()});
        std::vector<Line> lines;
        std::map<StockKey, std::string> keys;
        for (int r = 0; r < l.rows(); ++r) {
            lines.push_back({l.text(r, 0), l.text(r, 1), l.text(r, 2), l.text(r, 3), l.text(r, 4), l.text(r, 7),
                             l.text(r, 8), l.number(r, 5), l.number(r, 6), int(l.integer(r, 9)), l.number(r, 10)});
            const Line& n = lines.back();
            keys.emplace(StockKey{"01", n.CKBM, n.YPBM, n.SCPH, n.RKPH}, n.CKMC);
        }
        c_.exec("codes", {id.c_str()});
        c_.exec("legs", {id.c_str()});
        std::vector<std::string> vouchers;
        const plain::PgResult v = c_.exec("vouchers", {id.c_str()});
        for (int r = 0; r < v.rows(); ++r) {
            std::string all = v.text(r, 0);
            for (std::size_t from = 0; from <= all.size();) {
                const std::size_t comma = std::min(all.find(',', from), all.size());
                if (const std::string n = trimmed(all.substr(from, comma - from).c_str()); !n.empty())
                    vouchers.push_back(n);
                from = comma + 1;
            }
        }

        // The shared rows, in the one order.
        const std::array<std::string, 6> made = stockRowArrays(keys);
        c_.exec("make", {made[0].c_str(), made[1].c_str(), made[2].c_str(), made[3].c_str(), made[4].c_str(), made[5].c_str()});
        const plain::PgResult locked = c_.exec("lock", {made[0].c_str(), made[1].c_str(), made[3].c_str(), made[4].c_str(),
                                                        made[5].c_str()});
        lockedAt = std::chrono::steady_clock::now();
        std::map<StockKey, Row> rows;
        for (int r = 0; r < locked.rows(); ++r)
            rows[StockKey{locked.text(r, 0), locked.text(r, 1), locked.text(r, 2), locked.text(r, 3), locked.text(r, 4)}] =
                Row{locked.text(r, 0), locked.text(r, 1), locked.text(r, 2), locked.text(r, 3), locked.text(r, 4),
                    locked.number(r, 5), locked.number(r, 6), locked.number(r, 7)};
        // A row whose available stock may stop (or start) being above 0 moves its medicine's mark.
        std::map<StockKey, double> down;
        for (const Line& n : lines)
            down[StockKey{"01", n.CKBM, n.YPBM, n.SCPH, n.RKPH}] += n.SL;
        std::set<std::string> marks;
        for (const auto& [k, taken] : down) {
            const auto row = rows.find(k);
            if (row == rows.end() || (row->second.KYSL > 0 && rounded(row->second.KYSL - taken, 4) <= 0))
                marks.insert(std::get<2>(k));
        }
        if (!marks.empty()) {
            const std::string m = pgArray({marks.begin(), marks.end()});
            c_.exec("medicines", {m.c_str()});
        }
        // The lines last to first, each row kept current; a row's descriptive columns are the
        // last line's to reach it.
        struct Written {
            std::string SCRQ, YXQZ, CBJJ;
        };
        std::map<StockKey, Written> written;
        std::vector<std::string> nb, lineCost, lineMargin;
        double headerDifference = 0;
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            const StockKey k{"01", line->CKBM, line->YPBM, line->SCPH, line->RKPH};
            const auto found = rows.find(k);
            if (found == rows.end())
                throw plain::Error("no stock row");
            Row& row = found->second;
            const double before = row.KYSL, owned = row.KCSL;
            row.KCSL = rounded(row.KCSL - line->SL, 4);
            row.KYSL = rounded(row.KYSL - line->SL, 4);
            // The line that empties its row takes what the row still held.
            const double value = owned > 0 && row.KCSL == 0 ? row.KCJE : line->XSCB;
            row.KCJE = rounded(row.KCJE - value, 4);
            if (row.KYSL < 0)
                throw ShortStock("落单后，当前行药品的可用库存数量(" + decimal(before, 2) + ")将为负数！");
            Written& w = written[k];
            w.SCRQ = line->SCRQ;
            w.YXQZ = line->YXQZ;
            if (row.KCSL > 0)
                w.CBJJ = cost(row);
            if (const double difference = rounded(value - line->XSCB, 2); difference != 0) {
                nb.push_back(std::to_string(line->NB));
                lineCost.push_back(decimal(value, 2));
                lineMargin.push_back(decimal(line->XSML - difference, 2));
                headerDifference += difference;
            }
        }
        std::vector<std::string> cols[11];
        for (const auto& [k, row] : rows) {
            const auto w = written.find(k);
            if (w == written.end())
                continue;
            const std::string values[11] = {row.BMBM, row.CKBM, row.YPBM, row.SCPH, row.RKPH, decimal(row.KCSL, 4),
                                            decimal(row.KYSL, 4), decimal(row.KCJE, 4), w->second.SCRQ, w->second.YXQZ,
                                            w->second.CBJJ};
            for (int i = 0; i < 11; ++i)
                cols[i].push_back(values[i]);
        }
        std::string a[11];
        for (int i = 0; i < 10; ++i)
            a[i] = pgArray(cols[i]);
        // An emptied row's cost goes as null: the row keeps its own.
        a[10] = "{";
        for (const std::string& c : cols[10])
            a[10] += (a[10].size() > 1 ? "," : "") + (c.empty() ? std::string("NULL") : c);
        a[10] += "}";
        c_.exec("out", {a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str(), a[5].c_str(), a[6].c_str(),
                        a[7].c_str(), a[8].c_str(), a[9].c_str(), a[10].c_str()});
        if (!nb.empty()) {
            const std::string n = "{" + join(nb) + "}", cs = "{" + join(lineCost) + "}", ms = "{" + join(lineMargin) + "}";
            c_.exec("lineCosts", {id.c_str(), n.c_str(), cs.c_str(), ms.c_str()});
            const std::string zcb = decimal(h.number(0, 5) + headerDifference, 2), zml = decimal(h.number(0, 6) - headerDifference, 2);
            c_.exec("headerCosts", {id.c_str(), zcb.c_str(), zml.c_str()});
        }
        const plain::PgResult p = c_.exec("partner", {who.c_str()});
        const double yinsye = p.number(0, 0) + h.number(0, 1);
        const double wlye = yinsye - p.number(0, 1) - p.number(0, 2) + p.number(0, 3);
        const double ljjf = p.number(0, 5) + h.number(0, 3), dxjf = p.number(0, 6) + h.number(0, 4);
        const std::string m[] = {decimal(yinsye, 2), decimal(wlye, 2), decimal(p.number(0, 4) + h.number(0, 2), 2),
                                 decimal(ljjf, 2), decimal(dxjf, 2), decimal(rounded(ljjf - dxjf, 0), 2)};
        c_.exec("member", {m[0].c_str(), m[1].c_str(), m[2].c_str(), m[3].c_str(), m[4].c_str(), m[5].c_str(),
                           "2024-05-06 00:00:00", who.c_str()});
        if (!vouchers.empty()) {
            const std::string hm = pgArray(vouchers);
            if (c_.exec("take", {id.c_str(), hm.c_str()}).affected() != (long long)vouchers.size())
                throw plain::Error("voucher taken");
        }
    }
    static std::string join(const std::vector<std::string>& items)
    {
        std::string out;
        for (const std::string& i : items)
            out += (out.empty() ? "" : ",") + i;
        return out;
    }
    plain::Pg c_;
};

// The posting through sqlite3: the same rows as the program, a statement per row (nothing is
// gathered on SQLite, where a statement costs what the library does): each stock row read once and
// kept current by its lines, last to first (an emptied row keeps its cost and its last line takes
// what the row still held, the line's and the header's cost and margin following), the trace codes,
// the leg record, the member's row, the free vouchers taken.
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p)
    {
        claim_ = c_.prepare("update XSD_ZB set SH='T', SHR=?2 where ID=?1 and SH='F'");
        header_ = c_.prepare("select DWBM, WJS, YJS, BCJF, DXJF, ZCB, ZML from XSD_ZB where ID=?1");
        lines_ = c_.prepare("select YPBM, CKBM, CKMC, SCPH, RKPH, SL, XSCB, SCRQ, YXQZ, NB, XSML from XSD_MX where ID=?1 and "
                            "coalesce(CB,'')<>'N' order by NB");
        read_ = c_.prepare("select KCSL, KYSL, KCJE from KC_KCDTB where BMBM='01' and CKBM=?1 and YPBM=?2 and SCPH=?3 and "
                           "RKPH=?4");
        out_ = c_.prepare("update KC_KCDTB set KCSL=?1, KYSL=?2, KCJE=?3, SCRQ=?4, YXQZ=?5, CBJJ=coalesce(?6, CBJJ) where "
                          "BMBM='01' and CKBM=?7 and YPBM=?8 and SCPH=?9 and RKPH=?10");
        lineCost_ = c_.prepare("update XSD_MX set XSCB=?3, XSML=?4 where ID=?1 and NB=?2");
        headerCost_ = c_.prepare("update XSD_ZB set ZCB=?2, ZML=?3 where ID=?1");
        codes_ = c_.prepare("update JG_JGDTB set SH='T' where DJLX='XSD' and DJID=?1");
        legs_ = c_.prepare("update XSD_WBJL set ZT='3' where DJID=?1 and ZT='1'");
        partner_ = c_.prepare("select YINSYE, YUSYE, YINFYE, YUFYE, LJXF, LJJF, DXJF from BM_WLDW where BM=?1");
        member_ = c_.prepare("update BM_WLDW set YINSYE=?1, WLYE=?2, LJXF=?3, LJJF=?4, DXJF=?5, SYJF=?6, ZJXFRQ=?7 where BM=?8");
        vouchers_ = c_.prepare("select PH from XSD_JS where ID=?1 and LX=4 order by XH");
        take_ = c_.prepare("update DJQ_MX set ID=?1, ZT=1 where HM=?2 and (ZT is null or ZT=0)");
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }
    void post(const std::string& id)
    {
        c_.run("BEGIN IMMEDIATE");
        try {
            inTransaction(id);
            c_.run("COMMIT");
        } catch (...) {
            for (auto* s : {claim_.get(), header_.get(), lines_.get(), read_.get(), partner_.get(), vouchers_.get()})
                s->reset();
            c_.rollback();
            throw;
        }
    }

private:
    void inTransaction(const std::string& id)
    {
        claim_->bind(1, id).bind(2, std::string_view("张三"));
        if (claim_->run() != 1)
            throw plain::Error("claim lost");
        codes_->bind(1, id);
        codes_->run();
        legs_->bind(1, id);
        legs_->run();
        std::vector<std::string> vouchers;
        vouchers_->bind(1, id);
        while (vouchers_->step()) {
            const std::string all(vouchers_->text(0));
            for (std::size_t from = 0; from <= all.size();) {
                const std::size_t comma = std::min(all.find(',', from), all.size());
                if (const std::string n = trimmed(all.substr(from, comma - from).c_str()); !n.empty())
                    vouchers.push_back(n);
                from = comma + 1;
            }
        }
        vouchers_->reset();
        header_->bind(1, id);
        if (!header_->step())
            throw plain::Error("no header");
        const std::string who = trimmed(std::string(header_->text(0)).c_str());
        const double wjs = header_->number(1), yjs = header_->number(2), bcjf = header_->number(3), dxjfNow = header_->number(4);
        const double zcb = header_->number(5), zml = header_->number(6);
        header_->reset();
        std::vector<Line> lines;
        lines_->bind(1, id);
        while (lines_->step())
            lines.push_back({std::string(lines_->text(0)), std::string(lines_->text(1)), std::string(lines_->text(2)),
                             std::string(lines_->text(3)), std::string(lines_->text(4)), std::string(lines_->text(7)),
                             std::string(lines_->text(8)), lines_->number(5), lines_->number(6), int(lines_->integer(9)),
                             lines_->number(10)});
        lines_->reset();
        std::vector<Row> rows;
        double headerDifference = 0;
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            Row* row = nullptr;
            for (Row& candidate : rows)
                if (candidate.CKBM == line->CKBM && candidate.YPBM == line->YPBM && candidate.SCPH == line->SCPH &&
                    candidate.RKPH == line->RKPH)
                    row = &candidate;
            if (!row) {
                read_->bind(1, line->CKBM).bind(2, line->YPBM).bind(3, line->SCPH).bind(4, line->RKPH);
                if (!read_->step())
                    throw plain::Error("no stock row");
                rows.push_back({"01", line->CKBM, line->YPBM, line->SCPH, line->RKPH, read_->number(0), read_->number(1),
                                read_->number(2)});
                read_->reset();
                row = &rows.back();
            }
            const double before = row->KYSL, owned = row->KCSL;
            row->KCSL = rounded(row->KCSL - line->SL, 4);
            row->KYSL = rounded(row->KYSL - line->SL, 4);
            // The line that empties its row takes what the row still held.
            const double value = owned > 0 && row->KCSL == 0 ? row->KCJE : line->XSCB;
            row->KCJE = rounded(row->KCJE - value, 4);
            if (row->KYSL < 0)
                throw ShortStock("落单后，当前行药品的可用库存数量(" + decimal(before, 2) + ")将为负数！");
            out_->bind(1, row->KCSL).bind(2, row->KYSL).bind(3, row->KCJE).bind(4, line->SCRQ).bind(5, line->YXQZ);
            if (row->KCSL > 0)
                out_->bind(6, rounded(row->KCJE / row->KCSL, 2));
            else
                out_->bindNull(6);
            out_->bind(7, row->CKBM).bind(8, row->YPBM).bind(9, row->SCPH).bind(10, row->RKPH);
            if (out_->run() != 1)
                throw plain::Error("stock row not written");
            if (const double difference = rounded(rounded(value, 2) - line->XSCB, 2); difference != 0) {
                lineCost_->bind(1, id).bind(2, line->NB).bind(3, rounded(value, 2)).bind(4, rounded(line->XSML - difference, 2));
                lineCost_->run();
                headerDifference += difference;
            }
        }
        if (headerDifference != 0) {
            headerCost_->bind(1, id).bind(2, rounded(zcb + headerDifference, 2)).bind(3, rounded(zml - headerDifference, 2));
            headerCost_->run();
        }
        partner_->bind(1, who);
        if (!partner_->step())
            throw plain::Error("no customer");
        const double yinsye = partner_->number(0) + wjs;
        const double wlye = yinsye - partner_->number(1) - partner_->number(2) + partner_->number(3);
        const double ljxf = partner_->number(4) + yjs, ljjf = partner_->number(5) + bcjf, dxjf = partner_->number(6) + dxjfNow;
        partner_->reset();
        member_->bind(1, yinsye).bind(2, wlye).bind(3, ljxf).bind(4, ljjf).bind(5, dxjf).bind(6, rounded(ljjf - dxjf, 0));
        member_->bind(7, std::string_view("2024-05-06 00:00:00")).bind(8, who);
        member_->run();
        for (const std::string& hm : vouchers) {
            take_->bind(1, id).bind(2, hm);
            if (take_->run() != 1)
                throw plain::Error("voucher taken");
        }
    }
    plain::Lite c_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, read_, out_, lineCost_, headerCost_, codes_, legs_, partner_,
        member_, vouchers_, take_;
};

void pair(benchmark::State& state, db::Kind kind)
{
    TillSet& set = shared<TillSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    // Each run of the pair posts fresh sales: the counter goes on across the runs of a set.
    static std::atomic<int> next[2];
    std::atomic<int>& n = next[kind == db::Kind::PostgreSQL ? 1 : 0];
    Alternating timing;
    try {
        const int level = kind == db::Kind::SQLite ? synchronousOf(state) : 2;
        setSynchronous(set.conn, level);
        std::unique_ptr<PgReference> pg;
        std::unique_ptr<LiteReference> lite;
        if (kind == db::Kind::PostgreSQL) {
            pg = std::make_unique<PgReference>(set.params);
        } else {
            // Its own copy of the set: one file written by both sides drops each one's cache at the other's commit.
            lite = std::make_unique<LiteReference>(set.referenceParams());
            lite->setSynchronous(level);
        }
        for (auto _ : state) {
            const int s = n++;
            if (s >= kPairSales) {
                state.SkipWithError("out of sales: fewer iterations");
                return;
            }
            timing.inTurn([&] { post(set.conn, TillSet::projectSale(s)); },
                          [&] {
                              const std::string id = TillSet::referenceSale(s).toStdString();
                              pg ? pg->post(id) : lite->post(id);
                          });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    timing.report(state);
}

// One sale posted by each side on two fresh sets: every table alike. Twice: on ample batches, and
// with one line taking the last of its batch (the line's and the header's cost follow what the batch
// still held, the emptied row keeps its cost, the medicine's has-stock mark goes).
void sameRowChanges(benchmark::State& state, db::Kind kind)
{
    for (auto _ : state) {
        for (const bool emptying : {false, true}) {
            TillSet project(kind, false, kMedicines, 1), byHand(kind, false, kMedicines, 1);
            if (!project.ok || !byHand.ok) {
                state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
                return;
            }
            try {
                if (emptying)
                    for (TillSet* set : {&project, &byHand})
                        db::exec(set->conn, "update KC_KCDTB set KCSL=1, KYSL=1, KCJE=4.99 where YPBM=:yp", {{"yp", medicine(5)}});
                const Masked masked = differing(contents(project.conn), contents(byHand.conn));
                post(project.conn, TillSet::projectSale(0));
                if (kind == db::Kind::PostgreSQL)
                    PgReference(byHand.params).post(TillSet::projectSale(0).toStdString());
                else
                    LiteReference(byHand.params).post(TillSet::projectSale(0).toStdString());
                const std::string diff = difference(contents(project.conn), contents(byHand.conn), masked);
                if (!diff.empty()) {
                    state.SkipWithError(((emptying ? "the last of a batch: " : "") + diff).c_str());
                    return;
                }
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
                return;
            }
        }
    }
}

// What one side's 50 tills did: each posting's time, and from its stock rows' lock to its commit.
struct TillsRun {
    std::vector<double> times, held;
    int refused = 0;
    double seconds = 0;
    double cpuSeconds = 0;  // of this process (the tills' side of the work)
    std::string failure;
};

// The locking posting of the program: the first line's step runs once its stock rows are held.
thread_local std::chrono::steady_clock::time_point programLockedAt;

// 50 tills at once, a thread and a connection each (opened by 'open', which gives the thread's
// posting of one sale: false when it was refused for stock), all starting together.
template <class Open>
TillsRun runTills(const Open& open)
{
    TillsRun out;
    std::mutex m;
    std::latch ready(kTills);
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    std::chrono::steady_clock::time_point began;
    for (int till = 0; till < kTills; ++till)
        threads.emplace_back([&, till] {
            std::function<bool(const QString& id, std::chrono::steady_clock::time_point& locked)> post;
            try {
                post = open();
                // The session's first sale prepares what a session prepares once: not timed.
                std::chrono::steady_clock::time_point locked;
                if (!post(TillSet::warmSale(till), locked))
                    throw std::runtime_error("the first sale was refused");
            } catch (const std::exception& e) {
                std::lock_guard lock(m);
                out.failure = e.what();
                post = nullptr;
            }
            ready.arrive_and_wait();
            if (till == 0)
                began = std::chrono::steady_clock::now();
            if (!post)
                return;
            std::vector<double> times, held;
            int refused = 0;
            for (int s = 0; s < kSalesPerTill; ++s) {
                const auto t0 = std::chrono::steady_clock::now();
                std::chrono::steady_clock::time_point locked = t0;
                try {
                    if (!post(TillSet::tillSale(till, s), locked))
                        ++refused;
                } catch (const std::exception& e) {
                    std::lock_guard lock(m);
                    out.failure = e.what();
                }
                const auto t1 = std::chrono::steady_clock::now();
                times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                held.push_back(std::chrono::duration<double, std::milli>(t1 - locked).count());
            }
            std::lock_guard lock(m);
            out.times.insert(out.times.end(), times.begin(), times.end());
            out.held.insert(out.held.end(), held.begin(), held.end());
            out.refused += refused;
        });
    for (auto& t : threads)
        t.join();
    out.cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - (began > start ? began : start)).count();
    return out;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// What is wrong with a set after its tills: a batch below 0 or not at its stock less the approved
// lines, or a refused sale that left anything (its claim, trace codes or the member's values).
std::string afterTills(TillSet& set, int medicines)
{
    int wrong = 0;
    for (int m = 0; m < medicines; ++m) {
        const double sold = db::scalar(set.conn, "select coalesce(sum(M.SL), 0) from XSD_MX M join XSD_ZB Z on Z.ID=M.ID "
                                                 "where Z.SH='T' and M.YPBM=:yp",
                                       {{"yp", medicine(m)}})
                                .toDouble();
        const double kysl = db::scalar(set.conn, "select KYSL from KC_KCDTB where YPBM=:yp", {{"yp", medicine(m)}}).toDouble();
        if (kysl < 0 || kysl != stockOf(m, medicines) - sold)
            ++wrong;
    }
    std::string out;
    if (wrong)
        out = std::to_string(wrong) + " batches oversold or lost";
    const int codes = db::scalar(set.conn, "select count(*) from JG_JGDTB J join XSD_ZB Z on Z.ID=J.DJID where J.SH<>Z.SH").toInt();
    const int members = db::scalar(set.conn, "select count(*) from BM_WLDW W where W.YINSYE <> (select coalesce(sum(Z.WJS), 0) "
                                             "from XSD_ZB Z where Z.DWBM=W.BM and Z.SH='T')")
                            .toInt();
    if (codes || members)
        out += (out.empty() ? "" : "; ") + std::to_string(codes) + " trace codes and " + std::to_string(members) +
               " members not as the approved sales left them";
    return out;
}

// Polls the set's sessions while the tills run: what they wait for, as shares of the samples.
class WaitSampler {
public:
    WaitSampler(const db::ConnectParams& p, bool on) : on_(on)
    {
        if (!on_)
            return;
        c_ = std::make_unique<plain::Pg>(p);
        c_->prepare("waits", "select coalesce(wait_event_type || ':' || wait_event, 'running'), count(*) from "
                             "pg_stat_activity where datname=current_database() and pid<>pg_backend_pid() and "
                             "state like 'active%' group by 1");
        thread_ = std::thread([this] {
            while (!stop_) {
                const plain::PgResult r = c_->exec("waits", {});
                for (int i = 0; i < r.rows(); ++i)
                    seen_[r.text(i, 0)] += r.integer(i, 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~WaitSampler() { finish(); }
    void finish()
    {
        if (!on_ || stop_)
            return;
        stop_ = true;
        thread_.join();
    }
    void print(const char* side)
    {
        finish();
        if (!on_)
            return;
        long long all = 0;
        for (const auto& [what, n] : seen_)
            all += n;
        std::vector<std::pair<long long, std::string>> byCount;
        for (const auto& [what, n] : seen_)
            byCount.emplace_back(n, what);
        std::sort(byCount.rbegin(), byCount.rend());
        std::fprintf(stderr, "%s, active sessions sampled: ", side);
        for (const auto& [n, what] : byCount)
            std::fprintf(stderr, "%s %.1f%%  ", what.c_str(), 100.0 * double(n) / double(all ? all : 1));
        std::fprintf(stderr, "\n");
    }

private:
    bool on_;
    std::unique_ptr<plain::Pg> c_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::map<std::string, long long> seen_;
};

// 50 tills at once on the shared batches, then the reference's 50 on a set of their own (the same
// sales), which goes first alternating by round: each side's p50/p99/max, postings a second, the
// sales refused for stock, what was oversold. PHARMA_BENCH_WAITS=1 prints what the sessions waited for.
void tills(benchmark::State& state, db::Kind kind)
{
    const int medicines = int(state.range(0));
    const int rounds = int(state.range(1));
    const bool waits = qEnvironmentVariableIntValue("PHARMA_BENCH_WAITS") == 1;
    TillsRun project, reference;
    std::string wrong;
    for (auto _ : state) {
        for (int round = 0; round < rounds && wrong.empty(); ++round) {
            for (int side = 0; side < 2 && wrong.empty(); ++side) {
                const bool isProject = (side == 0) == (round % 2 == 0);
                TillSet set(kind, true, medicines);
                if (!set.ok) {
                    state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
                    return;
                }
                WaitSampler sampler(set.params, waits);
                TillsRun run;
                if (isProject) {
                    documents::SetStockLineHookForTests([](const documents::StockLine&) {
                        if (programLockedAt == std::chrono::steady_clock::time_point())
                            programLockedAt = std::chrono::steady_clock::now();
                    });
                    run = runTills([&] {
                        auto c = std::make_shared<db::Connection>();
                        c->open(set.params);
                        return std::function<bool(const QString&, std::chrono::steady_clock::time_point&)>(
                            [c](const QString& id, std::chrono::steady_clock::time_point& locked) {
                                programLockedAt = {};
                                bool posted = true;
                                try {
                                    post(*c, id);
                                } catch (const PostingError& e) {
                                    // Refused for its stock, in the till's words; anything else fails the run.
                                    if (!e.text().startsWith(documents::kAvailableAtTill))
                                        throw;
                                    posted = false;
                                }
                                if (programLockedAt != std::chrono::steady_clock::time_point())
                                    locked = programLockedAt;
                                return posted;
                            });
                    });
                    documents::SetStockLineHookForTests({});
                } else {
                    run = runTills([&] {
                        auto r = std::make_shared<PgReference>(set.params);
                        return std::function<bool(const QString&, std::chrono::steady_clock::time_point&)>(
                            [r](const QString& id, std::chrono::steady_clock::time_point& locked) {
                                r->lockedAt = {};
                                bool posted = true;
                                try {
                                    r->post(id.toStdString());
                                } catch (const ShortStock&) {
                                    posted = false;
                                }
                                if (r->lockedAt != std::chrono::steady_clock::time_point())
                                    locked = r->lockedAt;
                                return posted;
                            });
                    });
                }
                sampler.print(isProject ? "program" : "reference");
                if (!run.failure.empty()) {
                    state.SkipWithError(((isProject ? "a posting failed: " : "a reference posting failed: ") + run.failure).c_str());
                    return;
                }
                if (const std::string w = afterTills(set, medicines); !w.empty())
                    wrong = (isProject ? "program: " : "reference: ") + w;
                TillsRun& into = isProject ? project : reference;
                into.times.insert(into.times.end(), run.times.begin(), run.times.end());
                into.held.insert(into.held.end(), run.held.begin(), run.held.end());
                into.refused += run.refused;
                into.seconds += run.seconds;
                into.cpuSeconds += run.cpuSeconds;
            }
        }
    }
    if (!wrong.empty()) {
        state.SkipWithError(("oversold or left behind: " + wrong).c_str());
        return;
    }
    const auto put = [&](const char* prefix, const TillsRun& r) {
        const std::string p(prefix);
        state.counters[p + "p50_ms"] = quantile(r.times, 0.5);
        state.counters[p + "p99_ms"] = quantile(r.times, 0.99);
        state.counters[p + "max_ms"] = quantile(r.times, 1);
        state.counters[p + "held_p50_ms"] = quantile(r.held, 0.5);
        state.counters[p + "held_p99_ms"] = quantile(r.held, 0.99);
        std::vector<double> before(r.times.size());
        for (size_t i = 0; i < before.size(); ++i)
            before[i] = r.times[i] - r.held[i];
        state.counters[p + "pre_p50_ms"] = quantile(before, 0.5);
        state.counters[p + "pre_p99_ms"] = quantile(before, 0.99);
        state.counters[p + "per_s"] = r.seconds > 0 ? double(r.times.size()) / r.seconds : 0;
        state.counters[p + "refused"] = double(r.refused) / std::max(1, rounds);
        state.counters[p + "cpu_ms"] = r.times.empty() ? 0 : 1e3 * r.cpuSeconds / double(r.times.size());
    };
    put("", project);
    put("ref_", reference);
    const double p99 = quantile(project.times, 0.99), refP99 = quantile(reference.times, 0.99);
    state.counters["p99_ratio"] = refP99 > 0 ? p99 / refP99 : 0;
    state.counters["oversold"] = 0;
    state.counters["load"] = Alternating::loadAverage();
    // The target is told, the counters stay visible.
    state.counters["p99_under_50ms"] = p99 < 50 ? 1 : 0;
    if (p99 >= 50 || (refP99 > 0 && p99 > 1.3 * refP99))
        std::fprintf(stderr, "p99 of a posting: %.1f ms (the reference's %.1f ms): the goal is under 50 ms and 1.3 times\n",
                     p99, refP99);
}

// The member row a sale moves, on its own: read for update, the sale's consumption moved, stored;
// a round a posting's worth, all in one transaction rolled back at the end.
void memberRow(benchmark::State& state, db::Kind kind)
{
    TillSet& set = shared<TillSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    try {
        db::Transaction t(set.conn);
        const till::TillPostingRules r = rules();
        ConsumptionHeader h;
        h.YJS = 40;
        h.BCJF = 3;
        for (auto _ : state) {
            std::optional<PartnerRow> p = PartnerRow::LoadForConsumption(set.conn, TillSet::customer(kTills));
            AdjustPartnerBalance(*p, QStringLiteral("YINSYE"), true, 2);
            PostMemberConsumption(set.conn, *p, h, true, r.pointsDecimals, r.sessionDate);
            p->Store(set.conn);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["load"] = Alternating::loadAverage();
}

void BM_MemberRowSQLite(benchmark::State& s) { memberRow(s, db::Kind::SQLite); }
void BM_MemberRowPostgreSQL(benchmark::State& s) { memberRow(s, db::Kind::PostgreSQL); }
void BM_TillPostingSQLite(benchmark::State& s) { pair(s, db::Kind::SQLite); }
void BM_TillPostingPostgreSQL(benchmark::State& s) { pair(s, db::Kind::PostgreSQL); }
void BM_SameRowChangesSQLite(benchmark::State& s) { sameRowChanges(s, db::Kind::SQLite); }
void BM_SameRowChangesPostgreSQL(benchmark::State& s) { sameRowChanges(s, db::Kind::PostgreSQL); }
void BM_TillsPostgreSQL(benchmark::State& s) { tills(s, db::Kind::PostgreSQL); }

BENCHMARK(BM_SameRowChangesSQLite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameRowChangesPostgreSQL)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillPostingSQLite)->Args({kPairLines, 2})->Args({kPairLines, 1})->ArgNames({"lines", "synchronous"})
    ->Iterations(kPairSales / 2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillPostingPostgreSQL)->Args({kPairLines, 2})->ArgNames({"lines", "synchronous"})->Iterations(kPairSales)
    ->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberRowSQLite)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemberRowPostgreSQL)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TillsPostgreSQL)->ArgNames({"medicines", "rounds"})->Args({kMedicines, 2})->Args({kSpreadMedicines, 2})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
