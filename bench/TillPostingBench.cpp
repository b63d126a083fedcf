// The till sale's posting on each kind.
// Pair: a saved 4-line member sale posted by PostTillSale (claim, stock rows in key order, lines
// last to first, trace codes, receivable, member values, vouchers, insurance and leg records),
// call by call in turn with a hand-written reference in the plain C libraries (libpq, sqlite3)
// that makes the same row changes in one transaction; each call posts a sale of its own (the till
// posts no reversal). The counters are each side's median and their ratio. SameRowChanges posts one
// sale by each side on two fresh sets and fails when any table differs.
// Tills: 50 tills, a thread and a connection each, post 3- to 5-line sales of shared batches at
// once (20 medicines, and the same sales over 500), every fourth batch too short for every sale: each posting's time (p50, p99, max), how many were
// refused, and a failure when a batch went below 0 or its stock is not what it was less the
// approved lines. Run by hand: build/bin/bench_till_posting (PostgreSQL through PHARMA_TEST_PG*;
// measure on a server with fsync and synchronous_commit on).
#include "Alternating.h"
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "PlainDb.h"
#include "SameRows.h"
#include "TillPosting.h"
#include "docs/Balances.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <latch>
#include <mutex>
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
    explicit TillSet(db::Kind kind, bool tills = true, int medicines = kMedicines) : BenchDatabase(kind)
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
        for (int s = 0; s < kPairSales; ++s) {
            // Ample batches only: the pair never runs short.
            store(projectSale(s), customer(kTills), {1, 2, 3, 5});
            store(referenceSale(s), customer(kTills), {1, 2, 3, 5});
        }
        if (tills)
            for (int till = 0; till < kTills; ++till)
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
        t.commit();
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;
    static QString customer(int c) { return QStringLiteral("C%1").arg(c, 2, 10, QLatin1Char('0')); }
    static QString projectSale(int s) { return QStringLiteral("P%1").arg(s, 4, 10, QLatin1Char('0')); }
    static QString referenceSale(int s) { return QStringLiteral("H%1").arg(s, 4, 10, QLatin1Char('0')); }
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

// One stock row the reference keeps current.
struct Row {
    std::string BMBM, CKBM, YPBM, SCPH, RKPH;
    double KCSL = 0, KYSL = 0, KCJE = 0;
};
struct Line {
    std::string YPBM, CKBM, CKMC, SCPH, RKPH, SCRQ, YXQZ;
    double SL = 0, XSCB = 0;
};
std::string cost(const Row& r) { return decimal(r.KCSL > 0 ? rounded(r.KCJE / r.KCSL, 2) : 0, 4); }

// The posting through libpq.
class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p)
    {
        c_.prepare("claim", "update XSD_ZB set SH='T', SHR=$2 where ID=$1 and SH='F'");
        c_.prepare("header", "select DWBM, WJS, YJS, BCJF, DXJF from XSD_ZB where ID=$1");
        c_.prepare("lines", "select YPBM, CKBM, CKMC, SCPH, RKPH, SL, XSCB, SCRQ, YXQZ from XSD_MX where ID=$1 and "
                            "coalesce(CB,'')<>'N' order by NB");
        c_.prepare("lock", "select BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE from KC_KCDTB where (BMBM, CKBM, YPBM, "
                           "SCPH, RKPH) in (select * from unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[])) "
                           "order by BMBM, CKBM, YPBM, SCPH, RKPH for update");
        c_.prepare("out", "update KC_KCDTB set KCSL=$1, KYSL=$2, KCJE=$3, SCRQ=$4, YXQZ=$5, CBJJ=$6 where BMBM=$7 and "
                          "CKBM=$8 and YPBM=$9 and SCPH=$10 and RKPH=$11");
        c_.prepare("codes", "update JG_JGDTB set SH='T' where DJLX='XSD' and DJID=$1");
        c_.prepare("partner", "select YINSYE, YUSYE, YINFYE, YUFYE, LJXF, LJJF, DXJF from BM_WLDW where BM=$1 for update");
        c_.prepare("member", "update BM_WLDW set YINSYE=$1, WLYE=$2, LJXF=$3, LJJF=$4, DXJF=$5, SYJF=$6, ZJXFRQ=$7 where BM=$8");
        c_.prepare("vouchers", "select PH from XSD_JS where ID=$1 and LX=4");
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

private:
    void inTransaction(const std::string& id)
    {
        if (c_.exec("claim", {id.c_str(), "张三"}).affected() != 1)
            throw plain::Error("claim lost");
        const plain::PgResult h = c_.exec("header", {id.c_str()});
        const std::string who = trimmed(h.text(0, 0));
        const plain::PgResult l = c_.exec("lines", {id.c_str()});
        std::vector<Line> lines;
        std::vector<std::string> k[5];
        for (int r = 0; r < l.rows(); ++r) {
            lines.push_back({l.text(r, 0), l.text(r, 1), l.text(r, 2), l.text(r, 3), l.text(r, 4), l.text(r, 7),
                             l.text(r, 8), l.number(r, 5), l.number(r, 6)});
            k[0].push_back("01");
            for (int i = 0; i < 4; ++i)
                k[i + 1].push_back(i == 0 ? lines.back().CKBM : i == 1 ? lines.back().YPBM : i == 2 ? lines.back().SCPH
                                                                                                    : lines.back().RKPH);
        }
        std::string a[5];
        for (int i = 0; i < 5; ++i)
            a[i] = pgArray(k[i]);
        const plain::PgResult locked = c_.exec("lock", {a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str()});
        std::vector<Row> rows;
        for (int r = 0; r < locked.rows(); ++r)
            rows.push_back({locked.text(r, 0), locked.text(r, 1), locked.text(r, 2), locked.text(r, 3), locked.text(r, 4),
                            locked.number(r, 5), locked.number(r, 6), locked.number(r, 7)});
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            Row* row = nullptr;
            for (Row& candidate : rows)
                if (candidate.CKBM == line->CKBM && candidate.YPBM == line->YPBM && candidate.SCPH == line->SCPH &&
                    candidate.RKPH == line->RKPH)
                    row = &candidate;
            if (!row)
                throw plain::Error("no stock row");
            const double before = row->KYSL;
            row->KCSL = rounded(row->KCSL - line->SL, 4);
            row->KYSL = rounded(row->KYSL - line->SL, 4);
            row->KCJE = rounded(row->KCJE - line->XSCB, 4);
            if (row->KYSL < 0)
                throw plain::Error("negative stock " + decimal(before, 2));
            const std::string v[] = {decimal(row->KCSL, 4), decimal(row->KYSL, 4), decimal(row->KCJE, 4), cost(*row)};
            c_.exec("out", {v[0].c_str(), v[1].c_str(), v[2].c_str(), line->SCRQ.c_str(), line->YXQZ.c_str(), v[3].c_str(),
                            row->BMBM.c_str(), row->CKBM.c_str(), row->YPBM.c_str(), row->SCPH.c_str(), row->RKPH.c_str()});
        }
        c_.exec("codes", {id.c_str()});
        const plain::PgResult p = c_.exec("partner", {who.c_str()});
        const double yinsye = p.number(0, 0) + h.number(0, 1);
        const double wlye = yinsye - p.number(0, 1) - p.number(0, 2) + p.number(0, 3);
        const double ljjf = p.number(0, 5) + h.number(0, 3), dxjf = p.number(0, 6) + h.number(0, 4);
        const std::string v[] = {decimal(yinsye, 2), decimal(wlye, 2), decimal(p.number(0, 4) + h.number(0, 2), 2),
                                 decimal(ljjf, 2), decimal(dxjf, 2), decimal(rounded(ljjf - dxjf, 0), 2)};
        c_.exec("member", {v[0].c_str(), v[1].c_str(), v[2].c_str(), v[3].c_str(), v[4].c_str(), v[5].c_str(),
                           "2024-05-06 00:00:00", who.c_str()});
        c_.exec("vouchers", {id.c_str()});
    }
    plain::Pg c_;
};

// The posting through sqlite3.
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p)
    {
        claim_ = c_.prepare("update XSD_ZB set SH='T', SHR=?2 where ID=?1 and SH='F'");
        header_ = c_.prepare("select DWBM, WJS, YJS, BCJF, DXJF from XSD_ZB where ID=?1");
        lines_ = c_.prepare("select YPBM, CKBM, CKMC, SCPH, RKPH, SL, XSCB, SCRQ, YXQZ from XSD_MX where ID=?1 and "
                            "coalesce(CB,'')<>'N' order by NB");
        read_ = c_.prepare("select KCSL, KYSL, KCJE from KC_KCDTB where BMBM='01' and CKBM=?1 and YPBM=?2 and SCPH=?3 and "
                           "RKPH=?4");
        out_ = c_.prepare("update KC_KCDTB set KCSL=?1, KYSL=?2, KCJE=?3, SCRQ=?4, YXQZ=?5, CBJJ=?6 where BMBM='01' and "
                          "CKBM=?7 and YPBM=?8 and SCPH=?9 and RKPH=?10");
        codes_ = c_.prepare("update JG_JGDTB set SH='T' where DJLX='XSD' and DJID=?1");
        partner_ = c_.prepare("select YINSYE, YUSYE, YINFYE, YUFYE, LJXF, LJJF, DXJF from BM_WLDW where BM=?1");
        member_ = c_.prepare("update BM_WLDW set YINSYE=?1, WLYE=?2, LJXF=?3, LJJF=?4, DXJF=?5, SYJF=?6, ZJXFRQ=?7 where BM=?8");
        vouchers_ = c_.prepare("select PH from XSD_JS where ID=?1 and LX=4");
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
        claim_->run();
        if (sqlite3_changes(c_.raw()) != 1)
            throw plain::Error("claim lost");
        header_->bind(1, id);
        if (!header_->step())
            throw plain::Error("no header");
        const std::string who(header_->text(0));
        const double wjs = header_->number(1), yjs = header_->number(2), bcjf = header_->number(3), dxjfNow = header_->number(4);
        header_->reset();
        std::vector<Line> lines;
        lines_->bind(1, id);
        while (lines_->step())
            lines.push_back({std::string(lines_->text(0)), std::string(lines_->text(1)), std::string(lines_->text(2)),
                             std::string(lines_->text(3)), std::string(lines_->text(4)), std::string(lines_->text(7)),
                             std::string(lines_->text(8)), lines_->number(5), lines_->number(6)});
        lines_->reset();
        std::vector<Row> rows;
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
            row->KCSL = rounded(row->KCSL - line->SL, 4);
            row->KYSL = rounded(row->KYSL - line->SL, 4);
            row->KCJE = rounded(row->KCJE - line->XSCB, 4);
            if (row->KYSL < 0)
                throw plain::Error("negative stock");
            out_->bind(1, row->KCSL).bind(2, row->KYSL).bind(3, row->KCJE).bind(4, line->SCRQ).bind(5, line->YXQZ);
            out_->bind(6, row->KCSL > 0 ? rounded(row->KCJE / row->KCSL, 2) : 0.0);
            out_->bind(7, row->CKBM).bind(8, row->YPBM).bind(9, row->SCPH).bind(10, row->RKPH);
            out_->run();
        }
        codes_->bind(1, id);
        codes_->run();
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
        vouchers_->bind(1, id);
        while (vouchers_->step()) {
        }
        vouchers_->reset();
    }
    plain::Lite c_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, read_, out_, codes_, partner_, member_, vouchers_;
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
            lite = std::make_unique<LiteReference>(set.params);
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

// One sale posted by each side on two fresh sets: every table alike.
void sameRowChanges(benchmark::State& state, db::Kind kind)
{
    for (auto _ : state) {
        TillSet project(kind, false), byHand(kind, false);
        if (!project.ok || !byHand.ok) {
            state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
            return;
        }
        try {
            const Masked masked = differing(contents(project.conn), contents(byHand.conn));
            post(project.conn, TillSet::projectSale(0));
            if (kind == db::Kind::PostgreSQL)
                PgReference(byHand.params).post(TillSet::projectSale(0).toStdString());
            else
                LiteReference(byHand.params).post(TillSet::projectSale(0).toStdString());
            const std::string diff = difference(contents(project.conn), contents(byHand.conn), masked);
            if (!diff.empty()) {
                state.SkipWithError(diff.c_str());
                return;
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
}

// 50 tills at once on the shared batches.
void tills(benchmark::State& state, db::Kind kind)
{
    const int medicines = int(state.range(0));
    TillSet set(kind, true, medicines);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    for (auto _ : state) {
        std::vector<double> times;
        std::mutex timesMutex;
        std::atomic<int> refused{0};
        std::string failure;
        std::latch ready(kTills);
        std::vector<std::thread> threads;
        for (int till = 0; till < kTills; ++till)
            threads.emplace_back([&, till] {
                db::Connection c;
                std::vector<double> mine;
                try {
                    c.open(set.params);
                } catch (const std::exception& e) {
                    std::lock_guard lock(timesMutex);
                    failure = e.what();
                }
                ready.arrive_and_wait();
                if (!c.isOpen())
                    return;
                for (int s = 0; s < kSalesPerTill; ++s) {
                    const auto start = std::chrono::steady_clock::now();
                    try {
                        post(c, TillSet::tillSale(till, s));
                    } catch (const PostingError&) {
                        ++refused;  // a batch ran short: the sale stays unapproved
                    } catch (const std::exception& e) {
                        std::lock_guard lock(timesMutex);
                        failure = e.what();
                    }
                    mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                }
                std::lock_guard lock(timesMutex);
                times.insert(times.end(), mine.begin(), mine.end());
            });
        for (auto& t : threads)
            t.join();
        if (!failure.empty()) {
            state.SkipWithError(("a posting failed: " + failure).c_str());
            return;
        }
        std::sort(times.begin(), times.end());
        const auto at = [&](double q) { return times.empty() ? 0 : times[std::min(times.size() - 1, size_t(q * times.size()))]; };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = times.empty() ? 0 : times.back();
        state.counters["refused"] = refused.load();
        state.counters["postings"] = double(times.size());
        // Nothing oversold: every batch at its stock less what the approved sales took, never below 0.
        for (int m = 0; m < medicines; ++m) {
            const double sold = db::scalar(set.conn, "select coalesce(sum(M.SL), 0) from XSD_MX M join XSD_ZB Z on Z.ID=M.ID "
                                                     "where Z.SH='T' and M.YPBM=:yp",
                                           {{"yp", medicine(m)}})
                                    .toDouble();
            const double kysl = db::scalar(set.conn, "select KYSL from KC_KCDTB where YPBM=:yp", {{"yp", medicine(m)}}).toDouble();
            if (kysl < 0 || kysl != stockOf(m, medicines) - sold) {
                state.SkipWithError(("oversold or lost: " + medicine(m).toStdString()).c_str());
                return;
            }
        }
        // The target is told, the counters stay visible.
        state.counters["p99_under_50ms"] = at(0.99) < 50 ? 1 : 0;
        if (at(0.99) >= 50)
            std::fprintf(stderr, "p99 of a posting: %.1f ms, not under 50 ms\n", at(0.99));
    }
}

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
BENCHMARK(BM_TillsPostgreSQL)->ArgName("medicines")->Arg(kMedicines)->Arg(kSpreadMedicines)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
