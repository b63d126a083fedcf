// The stock-in's posting on each kind. Posting: a saved stock-in of 1, 20, 50 or 200 lines approved
// and unapproved through its posting (the claim, then PostStockIn), call by call in turn with a
// hand-written reference in the plain C libraries (libpq, sqlite3) that makes the same row changes
// in one transaction: it reads the stored header and lines, makes the missing stock rows, locks
// the stock rows, medicines and supplier as the posting does, writes the same rows with the same
// values (stock rows, medicines' purchase price and supplier, trace codes, payable). The counters
// are each side's median and their ratio. SameRowChanges runs both sides once on two fresh sets
// and fails when any table differs. Workstations: 8 connections approve and unapprove their own
// 50-line documents over the same medicines at once (postings per second); each ends approved,
// and the stock must equal the sum of the approved lines. Run by hand: build/bin/bench_stock_in
// (PostgreSQL through PHARMA_TEST_PG*; measure on a server with fsync on, as users run it).
// The SQLite cases run at both durability levels: synchronous:2 is FULL, what the programs use;
// synchronous:1 is NORMAL, beside it to show what a synced commit costs.
#include "Alternating.h"
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "SameRows.h"
#include "catalogue/Catalogue.h"
#include "StockInPosting.h"
#include "session/SystemSettings.h"

#include <QSet>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

namespace {

using namespace bench;

constexpr int kMedicines = 200;
constexpr int kSizes[] = {1, 20, 50, 200};
constexpr int kWorkstationLines = 50;
constexpr int kWorkstations = 8;

struct StockInSet : BenchDatabase {
    explicit StockInSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        conn.execute("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YINFYE) values ('G1', '甲供货商', 1, 'T', 0)");
        for (int m = 0; m < kMedicines; ++m)
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')",
                     {{"bm", medicine(m)}});
        for (const int n : kSizes) {
            store(projectDocument(n), n);
            store(referenceDocument(n), n);
        }
        for (int w = 0; w < kWorkstations; ++w)
            store(QStringLiteral("W%1").arg(w), kWorkstationLines);
        t.commit();
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;  // read where the set was made: each workstation opens its own
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 3, 10, QLatin1Char('0')); }
    static QString projectDocument(int lines) { return QStringLiteral("P%1").arg(lines); }
    static QString referenceDocument(int lines) { return QStringLiteral("H%1").arg(lines); }
    void store(const QString& id, int lines)
    {
        db::exec(conn, "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, SH, WJS) values (:id, '2024-05-06 09:00:00', 'G1', "
                       "'甲供货商', '01', 'F', 500)",
                 {{"id", id}});
        for (int m = 0; m < lines; ++m)
            db::exec(conn, "insert into RKD_MX (ID, NB, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE) values (:id, "
                           ":nb, :yp, :yp, 'M', 'K1', '主库', 'B1', '', 10, 1, 10)",
                     {{"id", id}, {"nb", m + 1}, {"yp", medicine(m)}});
        db::exec(conn, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('RKD', :id, 'U1', :id, 1, 'F')",
                 {{"id", id}});
    }
};

void posting(db::Connection& c, const purchasing::StockInRules& rules, const QString& id, bool approve)
{
    db::Transaction t(c);
    bench::claimDocument(c, "RKD_ZB", id, approve);
    purchasing::PostStockIn(c, rules, id, approve);
    t.commit();
}

// Whole days between two "yyyy-mm-dd[ hh:mm:ss]" texts, fractions cut off; -1 when either is no date.
long long daysBetween(const char* from, const char* to)
{
    const auto seconds = [](const char* s, long long& out) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
        if (!s || std::sscanf(s, "%d-%d-%d%*c%d:%d:%d", &y, &mo, &d, &h, &mi, &se) < 3)
            return false;
        // Days from the civil date (proleptic Gregorian).
        y -= mo <= 2;
        const long long era = (y >= 0 ? y : y - 399) / 400;
        const long long yoe = y - era * 400;
        const long long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const long long days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
        out = days * 86400 + h * 3600 + mi * 60 + se;
        return true;
    };
    long long a = 0, b = 0;
    if (!seconds(from, a) || !seconds(to, b))
        return -1;
    return std::llabs(b - a) / 86400;
}

// The settings the bench posts with (rules() below): two price decimals, no negative stock, no
// automatic receipt batches, the sale-price step's defaults (no margins, no typed prices), the
// header's department. The reference covers these; a document on an order it refuses.
constexpr int kPriceDecimals = 2;

// The stock-in's approval and unapproval through libpq: the same reads and locks as the posting,
// then each table written by one statement over arrays (unnest), whatever the size.
class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p)
    {
        c_.prepare("claim", "update RKD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4");
        c_.prepare("header", "select ID, RQ, DWBM, DWMC, BMBM, WJS, ID_DHD from RKD_ZB where ID=$1");
        c_.prepare("lines", "select NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, JE, SCRQ, YXQX, YXQZ, HWBH, BZ, YJ, "
                            "YJ_HS, ZK, DJ, DJ_HS, RT, PFJ, LSJ, HYJ from RKD_MX where ID=$1 order by NB");
        c_.prepare("make", "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select * from "
                           "unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[]) "
                           "on conflict do nothing");
        c_.prepare("lock", "select BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE from KC_KCDTB "
                           "where (BMBM, CKBM, YPBM, SCPH, RKPH) in (select * from unnest($1::text[], $2::text[], "
                           "$3::text[], $4::text[], $5::text[])) order by BMBM, CKBM, YPBM, SCPH, RKPH for update");
        c_.prepare("medicines", "select BM, CB_FLAG, YXQX from BM_YP where BM = any($1::text[]) order by BM for update");
        // The medicines learn their purchase price and last supplier, the shelf life where one is derived.
        c_.prepare("priced", "update BM_YP t set GZJ=v.price, JJ=v.price, GHSBM=$4, GHSMC=$5, YXQX=coalesce(v.life, t.YXQX) "
                             "from unnest($1::text[], $2::numeric[], $3::integer[]) as v(bm, price, life) where t.BM=v.bm");
        static const char* const rows = " from unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], "
                                        "$6::numeric[], $7::numeric[], $8::numeric[], $9::timestamp[], $10::integer[], "
                                        "$11::timestamp[], $12::text[], $13::text[], $14::numeric[]) as v(bmbm, ckbm, ypbm, "
                                        "scph, rkph, kcsl, kysl, kcje, scrq, yxqx, yxqz, hwbh, bz, cbjj) where";
        static const char* const moved = "update KC_KCDTB t set KCSL=v.kcsl, KYSL=v.kysl, KCJE=v.kcje, SCRQ=v.scrq, "
                                         "YXQX=v.yxqx, YXQZ=v.yxqz, HWBH=v.hwbh, BZ=v.bz, CBJJ=coalesce(v.cbjj, t.CBJJ)";
        c_.prepare("in", (std::string(moved) + ", DWBM=$15, DWMC=$16, RKRQ=$17, YHRQ=$17" + rows + kStockJoin).c_str());
        c_.prepare("out", (std::string(moved) + rows + kStockJoin).c_str());
        c_.prepare("codes", "update JG_JGDTB set SH=$1 where DJLX=$2 and DJID=$3");
        c_.prepare("partner", "select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=$1 for update");
        c_.prepare("payable", "update BM_WLDW set YINFYE=$1, WLYE=$2 where BM=$3");
    }

    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); });
    }

private:
    // A stock row as the last line left it: its figures, the descriptive columns of that line (as
    // read), the average cost of the last line that kept one.
    struct Written {
        Figures f;
        int line = -1;
        std::string cbjj;
    };

    void postInTransaction(const std::string& id, bool approve)
    {
        const char* to = approve ? "T" : "F";
        const char* from = approve ? "F" : "T";
        if (c_.exec("claim", {to, "张三", id.c_str(), from}).affected() != 1)
            throw plain::Error("claim lost");
        const plain::PgResult h = plain::header(c_, id, "document");
        if (!trimmed(h.text(0, 6)).empty())
            throw plain::Error("the reference covers no stock-in on an order");
        const std::string dept = trimmed(h.text(0, 4));
        const char* rq = h.isNull(0, 1) ? nullptr : h.text(0, 1);
        const char* dwbm = h.isNull(0, 2) ? nullptr : h.text(0, 2);
        const char* dwmc = h.isNull(0, 3) ? nullptr : h.text(0, 3);
        const plain::PgResult l = c_.exec("lines", {id.c_str()});
        const int n = l.rows();
        const auto field = [&](int r, int col) { return l.isNull(r, col) ? nullptr : l.text(r, col); };
        std::vector<StockKey> keys(static_cast<size_t>(n));
        std::map<StockKey, std::string> made;  // in key order, with the warehouse name a new row gets
        std::vector<std::string> medicines;
        for (int r = 0; r < n; ++r) {
            keys[size_t(r)] = {dept, trimmed(l.text(r, 2)), trimmed(l.text(r, 1)), trimmed(l.text(r, 4)), trimmed(l.text(r, 5))};
            if (trimmed(l.text(r, 6)) != "N")
                made.emplace(keys[size_t(r)], trimmed(l.text(r, 3)));
            if (approve)
                medicines.push_back(trimmed(l.text(r, 1)));
        }
        // Missing stock rows first, then every row read for update, in key order.
        const std::array<std::string, 6> arrays = stockRowArrays(made);
        std::map<StockKey, Written> rows;
        if (!made.empty()) {
            c_.exec("make", {arrays[0].c_str(), arrays[1].c_str(), arrays[2].c_str(), arrays[3].c_str(), arrays[4].c_str(),
                             arrays[5].c_str()});
            const plain::PgResult s = c_.exec("lock", {arrays[0].c_str(), arrays[1].c_str(), arrays[3].c_str(),
                                                       arrays[4].c_str(), arrays[5].c_str()});
            for (int r = 0; r < s.rows(); ++r)
                rows[{s.text(r, 0), s.text(r, 1), s.text(r, 2), s.text(r, 3), s.text(r, 4)}].f =
                    Figures{s.number(r, 5), s.number(r, 6), s.number(r, 7)};
        }
        if (!approve) {
            // The medicines whose has-stock mark the reversal changes (a row's available stock
            // leaving or reaching 0) are held after the rows, as the posting holds them.
            std::map<StockKey, double> moved;
            for (int r = 0; r < n; ++r)
                if (trimmed(l.text(r, 6)) != "N")
                    moved[keys[size_t(r)]] -= rounded(l.number(r, 7), 4);
            for (const auto& [k, delta] : moved) {
                const double before = rows.at(k).f.KYSL;
                if ((before > 0) != (rounded(before + delta, 4) > 0))
                    medicines.push_back(std::get<2>(k));
            }
        }
        std::map<std::string, std::pair<std::string, long long>> medicine;  // code: costing, shelf life
        if (!medicines.empty()) {
            std::sort(medicines.begin(), medicines.end());
            medicines.erase(std::unique(medicines.begin(), medicines.end()), medicines.end());
            const std::string codes = pgArray(medicines);
            const plain::PgResult m = c_.exec("medicines", {codes.c_str()});
            if (approve)
                for (int r = 0; r < m.rows(); ++r)
                    medicine[m.text(r, 0)] = {m.text(r, 1), m.integer(r, 2)};
        }

        // The lines from the last to the first, each row and medicine kept as the last line leaves it.
        std::map<std::string, std::pair<std::string, std::string>> priced;  // code: price, shelf life ("" none)
        const int sign = approve ? 1 : -1;
        for (int r = n - 1; r >= 0; --r) {
            const StockKey& k = keys[size_t(r)];
            if (approve) {
                const auto m = medicine.find(std::get<2>(k));
                if (m != medicine.end()) {
                    if (!(l.number(r, 17) > 0))
                        throw plain::Error("the reference covers priced lines only");
                    const long long days =
                        m->second.first == "A" && m->second.second > 0 ? daysBetween(field(r, 9), field(r, 11)) : -1;
                    auto& [price, life] = priced[std::get<2>(k)];
                    price = decimal(l.number(r, 17), 2);
                    if (days >= 0)
                        life = std::to_string(days);
                }
            }
            if (trimmed(l.text(r, 6)) == "N")
                continue;
            Written& w = rows.at(k);
            Figures& f = w.f;
            const double before = f.KYSL;
            f.KCSL = rounded(f.KCSL + sign * rounded(l.number(r, 7), 4), 4);
            f.KYSL = rounded(f.KYSL + sign * rounded(l.number(r, 7), 4), 4);
            f.KCJE = rounded(f.KCJE + sign * rounded(l.number(r, 8), 4), 4);
            if (f.KYSL < 0)
                throw plain::Error("available stock " + std::to_string(before) + " would go negative");
            w.line = r;
            if (f.KCSL > 0)
                w.cbjj = decimal(rounded(f.KCJE / f.KCSL, kPriceDecimals), 4);
        }
        if (!priced.empty()) {
            PgArray codes, prices, lives;
            for (const auto& [code, v] : priced) {
                codes.add(code);
                prices.add(v.first);
                lives.add(v.second.empty() ? nullptr : v.second.c_str());
            }
            c_.exec("priced", {codes.c_str(), prices.c_str(), lives.c_str(), dwbm, dwmc});
        }
        std::array<PgArray, 5> key;
        PgArray figures[3], columns[5], cbjj;
        int written = 0;
        for (const auto& [k, w] : rows) {
            if (w.line < 0)
                continue;
            ++written;
            addKey(key, k);
            const std::string values[] = {decimal(w.f.KCSL, 4), decimal(w.f.KYSL, 4), decimal(w.f.KCJE, 4)};
            for (int i = 0; i < 3; ++i)
                figures[i].add(values[i]);
            for (int i = 0; i < 5; ++i)
                columns[i].add(field(w.line, 9 + i));
            cbjj.add(w.cbjj.empty() ? nullptr : w.cbjj.c_str());
        }
        if (written > 0) {
            std::vector<const char*> v{key[0].c_str(), key[1].c_str(), key[2].c_str(), key[3].c_str(), key[4].c_str(),
                                       figures[0].c_str(), figures[1].c_str(), figures[2].c_str()};
            for (PgArray& c : columns)
                v.push_back(c.c_str());
            v.push_back(cbjj.c_str());
            if (approve)
                v.insert(v.end(), {dwbm, dwmc, rq});
            if (c_.exec(approve ? "in" : "out", v).affected() != written)
                throw plain::Error("a stock row was not written");
        }
        c_.exec("codes", {approve ? "T" : "F", "RKD", id.c_str()});
        const double amount = h.number(0, 5);
        if (amount != 0) {
            const plain::PgResult p = c_.exec("partner", {dwbm});
            if (p.rows() != 1)
                throw plain::Error("the supplier is gone");
            const double yinfye = rounded(p.number(0, 2) + sign * amount, 2);
            const std::string balance = decimal(yinfye, 2);
            const std::string net = decimal(p.number(0, 0) - p.number(0, 1) - yinfye + p.number(0, 3), 2);
            c_.exec("payable", {balance.c_str(), net.c_str(), dwbm});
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
        claim_ = c_.prepare("update RKD_ZB set SH=?1, SHR=?2 where ID=?3 and SH=?4");
        header_ = c_.prepare("select ID, RQ, DWBM, DWMC, BMBM, WJS, ID_DHD from RKD_ZB where ID=?1");
        lines_ = c_.prepare("select NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, JE, SCRQ, YXQX, YXQZ, HWBH, BZ, YJ, "
                            "YJ_HS, ZK, DJ, DJ_HS, RT, PFJ, LSJ, HYJ from RKD_MX where ID=?1 order by NB");
        medicine_ = c_.prepare("select CB_FLAG, YXQX from BM_YP where BM=?1");
        priced_ = c_.prepare("update BM_YP set GZJ=?1, JJ=?2, GHSBM=?3, GHSMC=?4 where BM=?5");
        pricedLife_ = c_.prepare("update BM_YP set YXQX=?1, GZJ=?2, JJ=?3, GHSBM=?4, GHSMC=?5 where BM=?6");
        const std::string key = " where BMBM=?20 and CKBM=?21 and YPBM=?22 and SCPH=?23 and RKPH=?24";
        read_ = c_.prepare("select KCSL, KYSL, KCJE from KC_KCDTB" + key);
        make_ = c_.prepare("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (?20, ?21, ?1, ?22, ?23, ?24) "
                           "on conflict do nothing");
        const std::string in = "update KC_KCDTB set KCSL=?1, KYSL=?2, KCJE=?3, DWBM=?4, DWMC=?5, RKRQ=?6, YHRQ=?7, "
                               "SCRQ=?8, YXQX=?9, YXQZ=?10, HWBH=?11, BZ=?12";
        const std::string out = "update KC_KCDTB set KCSL=?1, KYSL=?2, KCJE=?3, SCRQ=?8, YXQX=?9, YXQZ=?10, HWBH=?11, BZ=?12";
        in_ = c_.prepare(in + key);
        inCost_ = c_.prepare(in + ", CBJJ=?13" + key);
        out_ = c_.prepare(out + key);
        outCost_ = c_.prepare(out + ", CBJJ=?13" + key);
        codes_ = c_.prepare("update JG_JGDTB set SH=?1 where DJLX=?2 and DJID=?3");
        partner_ = c_.prepare("select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM=?1");
        payable_ = c_.prepare("update BM_WLDW set YINFYE=?1, WLYE=?2 where BM=?3");
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }

    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), lines_.get(), medicine_.get(), read_.get(), partner_.get()})
                              s->reset();
                      });
    }

private:
    struct Line {
        StockKey key;
        std::string CKMC, CB;
        double SL = 0, JE = 0, DJ = 0;
        bool priced = false;
        std::string SCRQ, YXQZ;  // as text, for the shelf life
        bool dated = false;
        std::vector<plain::LiteValue> copied;  // SCRQ, YXQX, YXQZ, HWBH, BZ as read
    };

    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "document");
        if (!trimmed(std::string(header_->text(6)).c_str()).empty())
            throw plain::Error("the reference covers no stock-in on an order");
        const std::string dept = trimmed(std::string(header_->text(4)).c_str());
        const plain::LiteValue rq = plain::keep(*header_, 1), dwbm = plain::keep(*header_, 2), dwmc = plain::keep(*header_, 3);
        const std::string supplier(header_->text(2));
        const double amount = header_->number(5);
        header_->reset();

        std::vector<Line> lines;
        lines_->bind(1, id);
        while (lines_->step()) {
            Line l;
            const auto t = [&](int col) { return trimmed(std::string(lines_->text(col)).c_str()); };
            l.key = {dept, t(2), t(1), t(4), t(5)};
            l.CKMC = t(3);
            l.CB = t(6);
            l.SL = lines_->number(7);
            l.JE = lines_->number(8);
            l.DJ = lines_->number(17);
            l.priced = !lines_->isNull(17) && l.DJ > 0;
            l.dated = !lines_->isNull(9) && !lines_->isNull(11);
            if (l.dated) {
                l.SCRQ = lines_->text(9);
                l.YXQZ = lines_->text(11);
            }
            for (const int col : {9, 10, 11, 12, 13})
                l.copied.push_back(plain::keep(*lines_, col));
            lines.push_back(std::move(l));
        }
        lines_->reset();

        const int sign = approve ? 1 : -1;
        for (int r = int(lines.size()) - 1; r >= 0; --r) {
            const Line& l = lines[size_t(r)];
            const std::string& code = std::get<2>(l.key);
            if (approve) {
                medicine_->bind(1, code);
                if (medicine_->step()) {
                    const std::string costing(medicine_->text(0));
                    const long long life = medicine_->integer(1);
                    medicine_->reset();
                    if (!l.priced)
                        throw plain::Error("the reference covers priced lines only");
                    const long long days =
                        costing == "A" && life > 0 && l.dated ? daysBetween(l.SCRQ.c_str(), l.YXQZ.c_str()) : -1;
                    const double price = rounded(l.DJ, 2);
                    if (days >= 0) {
                        pricedLife_->bind(1, days).bind(2, price).bind(3, price).bind(4, dwbm.get()).bind(5, dwmc.get()).bind(6, code);
                        pricedLife_->run();
                    } else {
                        priced_->bind(1, price).bind(2, price).bind(3, dwbm.get()).bind(4, dwmc.get()).bind(5, code);
                        priced_->run();
                    }
                } else {
                    medicine_->reset();
                }
            }
            if (l.CB == "N")
                continue;
            const auto bindKey = [&](plain::LiteStmt& s) {
                s.bind(20, std::get<0>(l.key)).bind(21, std::get<1>(l.key)).bind(22, code).bind(23, std::get<3>(l.key)).bind(24, std::get<4>(l.key));
            };
            Figures f;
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
            f = Figures{read_->number(0), read_->number(1), read_->number(2)};
            read_->reset();
            const double before = f.KYSL;
            f.KCSL = rounded(f.KCSL + sign * rounded(l.SL, 4), 4);
            f.KYSL = rounded(f.KYSL + sign * rounded(l.SL, 4), 4);
            f.KCJE = rounded(f.KCJE + sign * rounded(l.JE, 4), 4);
            if (f.KYSL < 0)
                throw plain::Error("available stock " + std::to_string(before) + " would go negative");
            const bool cost = f.KCSL > 0;
            plain::LiteStmt& w = approve ? (cost ? *inCost_ : *in_) : (cost ? *outCost_ : *out_);
            w.bind(1, f.KCSL).bind(2, f.KYSL).bind(3, f.KCJE);
            if (approve)
                w.bind(4, dwbm.get()).bind(5, dwmc.get()).bind(6, rq.get()).bind(7, rq.get());
            for (int i = 0; i < 5; ++i)
                w.bind(8 + i, l.copied[size_t(i)].get());
            if (cost)
                w.bind(13, rounded(rounded(f.KCJE / f.KCSL, kPriceDecimals), 4));
            bindKey(w);
            if (w.run() != 1)
                throw plain::Error("the stock row was not written");
        }
        codes_->bind(1, approve ? "T" : "F").bind(2, "RKD").bind(3, id);
        codes_->run();
        if (amount != 0) {
            partner_->bind(1, supplier);
            if (!partner_->step())
                throw plain::Error("the supplier is gone");
            const double yinfye = rounded(partner_->number(2) + sign * amount, 2);
            const double net = rounded(partner_->number(0) - partner_->number(1) - yinfye + partner_->number(3), 2);
            partner_->reset();
            payable_->bind(1, yinfye).bind(2, net).bind(3, supplier);
            payable_->run();
        }
    }

    plain::Lite c_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, medicine_, priced_, pricedLife_, read_, make_, in_, inCost_,
        out_, outCost_, codes_, partner_, payable_;
};

using Reference = EitherReference<PgReference, LiteReference>;

purchasing::StockInRules rules()
{
    SystemSettings s;
    s.PriceDecimals = 2;
    return purchasing::MakeStockInRules(s);
}

// The posting as the runs take it: the rules of rules(), in a transaction of its own.
void post(db::Connection& c, const QString& id, bool approve) { posting(c, rules(), id, approve); }

std::string stockIsTheLinesSum(db::Connection& c)
{
    const double stock = db::scalar(c, "select sum(KCSL) from KC_KCDTB where BMBM='01' and SCPH='B1'").toDouble();
    const double expected =
        db::scalar(c, "select sum(M.SL) from RKD_MX M join RKD_ZB Z on Z.ID=M.ID where Z.SH='T'").toDouble();
    if (stock != expected)
        return "stock " + std::to_string(stock) + " is not the sum " + std::to_string(expected);
    return {};
}

void workstations(benchmark::State& state, db::Kind kind)
{
    Workstations<StockInSet>(state, kind, post, "RKD_ZB", kWorkstations, stockIsTheLinesSum);
}

// The shared set is made on the main thread (its connections belong to it), before the threads.
void makeSQLite(const benchmark::State&) { bench::shared<StockInSet>(db::Kind::SQLite); }
void makePostgreSQL(const benchmark::State&) { bench::shared<StockInSet>(db::Kind::PostgreSQL); }

void BM_WorkstationsSQLite(benchmark::State& s) { workstations(s, db::Kind::SQLite); }
void BM_WorkstationsPostgreSQL(benchmark::State& s) { workstations(s, db::Kind::PostgreSQL); }

[[maybe_unused]] const bool registered = PostingRuns<StockInSet, StockInSet, Reference>("StockIn", post, kSizes, 200);
BENCHMARK(BM_WorkstationsSQLite)->ArgName("synchronous")->Arg(2)->Arg(1)->Setup(makeSQLite)->Threads(kWorkstations)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WorkstationsPostgreSQL)->Setup(makePostgreSQL)->Threads(kWorkstations)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
