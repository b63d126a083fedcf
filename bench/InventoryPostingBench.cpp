// The loss and overflow postings on each kind. Posting: a saved report of 20 or 200 lines approved
// and unapproved through its posting (the claim, then PostInventoryDocument), call by call in turn
// with a hand-written reference in the plain C libraries (libpq, sqlite3) that makes the same row
// changes in one transaction: it reads the stored header, lines and department as the posting
// does, makes the missing stock rows and locks them in key order (PostgreSQL), and writes the same
// rows with the same values (figures, the lines' dates, the overflow's receipt date and shelf),
// on PostgreSQL a statement for all of them (StockReference.h). The counters are each side's
// median and the median of their per-round ratios. SameRowChanges runs both sides on two fresh
// sets (approve, unapprove, approve) and fails when any table differs. Run by hand:
// build/bin/bench_inventory_posting (PostgreSQL through PHARMA_TEST_PG*; measure on a server with
// fsync on). SQLite runs at synchronous FULL (2), what the programs use, and NORMAL (1) beside it.
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "InventoryPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "StockReference.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

constexpr int kMedicines = 200;
constexpr int kSizes[] = {20, 200};
constexpr int kPriceDecimals = 2;

// 200 moving-average medicines with stock in D1/K1, and for each size a loss and an overflow of one
// unit a line for the posting and for the reference.
struct InventorySet : BenchDatabase {
    explicit InventorySet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        for (int m = 0; m < kMedicines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')", {{"bm", medicine(m)}});
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                           "('D1', 'K1', '主库', :yp, 'B1', '', 1000000, 1000000, 5000000, 5)",
                     {{"yp", medicine(m)}});
        }
        for (const char* kind : {"BSD", "BYD"})
            for (const int n : kSizes) {
                store(kind, projectDocument(n), n);
                store(kind, referenceDocument(n), n);
            }
        t.commit();
        if (kind == db::Kind::SQLite)
            conn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 5, 10, QLatin1Char('0')); }
    static QString projectDocument(int lines) { return QStringLiteral("P%1").arg(lines); }
    static QString referenceDocument(int lines) { return QStringLiteral("H%1").arg(lines); }
    void store(const QString& kind, const QString& id, int lines)
    {
        db::exec(conn, QStringLiteral("insert into %1_ZB (ID, RQ, BMBM, BMMC, CKBM, CKMC, SH, ZJE) values (:id, "
                                      "'2024-05-06 00:00:00', 'D1', '门店', 'K1', '主库', 'F', :zje)").arg(kind),
                 {{"id", id}, {"zje", 6 * lines}});
        db::Query q(conn, QStringLiteral("insert into %1_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, HWBH, SCRQ, "
                                         "YXQX, YXQZ) values (:id, :nb, :nb, :yp, :yp, 'M', 'B1', '', 1, 6, 6, 'A-1', "
                                         "'2024-01-01 00:00:00', 720, '2026-01-31 00:00:00')").arg(kind));
        for (int m = 0; m < lines; ++m)
            q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m)).exec();
    }
};

documents::PostingSettings settings()
{
    SystemSettings s;
    s.PriceDecimals = kPriceDecimals;
    return documents::PostingSettingsOf(s);
}

template <bool Loss>
void posting(db::Connection& c, const QString& id, bool approve)
{
    db::Transaction t(c);
    claimDocument(c, Loss ? "BSD_ZB" : "BYD_ZB", id, approve);
    inventory::PostInventoryDocument(c, Loss ? inventory::LossPosting() : inventory::OverflowPosting(), settings(), id,
                                     approve);
    t.commit();
}

// What both libraries' references read, by kind: the header's and the lines' columns.
template <bool Loss>
struct Texts {
    static std::string table(const char* part) { return std::string(Loss ? "BSD_" : "BYD_") + part; }
    static std::string claim() { return "update " + table("ZB") + " set SH=$1, SHR=$2 where ID=$3 and SH=$4"; }
    // BMBM, CKBM, CKMC, then RQ (overflow) or ZJE (loss).
    static std::string header()
    {
        return "select BMBM, CKBM, CKMC, " + std::string(Loss ? "ZJE" : "RQ") + " from " + table("ZB") + " where ID=$1";
    }
    // YPBM, SCPH, RKPH, CB, SL, JE, then the row's columns: SCRQ, YXQX, YXQZ (and HWBH).
    static std::string lines()
    {
        return "select YPBM, SCPH, RKPH, CB, SL, JE, SCRQ, YXQX, YXQZ" + std::string(Loss ? "" : ", HWBH") + " from " +
               table("MX") + " where ID=$1 order by NB";
    }
    static constexpr const char* rowColumns[] = {"SCRQ", "YXQX", "YXQZ", "HWBH"};
    static constexpr int rowColumnCount = Loss ? 3 : 4;
    // Approval of a loss takes out; of an overflow, brings in.
    static int direction(bool approve) { return (Loss ? -1 : 1) * (approve ? 1 : -1); }
};

template <bool Loss>
class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p), stock_(c_, kPriceDecimals)
    {
        c_.prepare("claim", Texts<Loss>::claim().c_str());
        c_.prepare("header", Texts<Loss>::header().c_str());
        c_.prepare("lines", Texts<Loss>::lines().c_str());
        c_.prepare("dept", "select BM, FL, LX from BM_BM where BM=$1");
    }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] {
            plain::claim(c_, id, approve);
            const plain::PgResult h = plain::header(c_, id, "document");
            const plain::PgResult l = c_.exec("lines", {id.c_str()});
            const std::string dept = trimmed(h.text(0, 0));
            const std::string stockDept = stockDepartmentOf(c_, dept);
            const std::string CKBM = trimmed(h.text(0, 1)), CKMC = trimmed(h.text(0, 2));
            std::vector<PgMove> moves;
            for (int r = l.rows() - 1; r >= 0; --r) {
                if (trimmed(l.text(r, 3)) == "N")
                    continue;
                PgMove m;
                m.key = {stockDept, CKBM, trimmed(l.text(r, 0)), trimmed(l.text(r, 1)), trimmed(l.text(r, 2))};
                m.CKMC = CKMC;
                m.direction = Texts<Loss>::direction(approve);
                m.quantity = l.number(r, 4);
                m.value = l.number(r, 5);
                m.takesRemainder = Loss;
                if (!Loss)
                    m.columns.push_back({"RKRQ", h.isNull(0, 3) ? nullptr : h.text(0, 3)});
                for (int i = 0; i < Texts<Loss>::rowColumnCount; ++i)
                    m.columns.push_back({Texts<Loss>::rowColumns[i], l.isNull(r, 6 + i) ? nullptr : l.text(r, 6 + i)});
                moves.push_back(std::move(m));
            }
            stock_.lock(moves);
            for (const PgMove& m : moves)
                stock_.move(m, approve);
            stock_.write();
        });
    }

private:
    plain::Pg c_;
    PgStock stock_;
};

template <bool Loss>
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p), stock_(c_, kPriceDecimals)
    {
        const auto lite = [](std::string sql) {
            for (size_t at = sql.find('$'); at != std::string::npos; at = sql.find('$', at))
                sql[at] = '?';
            return sql;
        };
        claim_ = c_.prepare(lite(Texts<Loss>::claim()));
        header_ = c_.prepare(lite(Texts<Loss>::header()));
        lines_ = c_.prepare(lite(Texts<Loss>::lines()));
        dept_ = c_.prepare("select BM, FL, LX from BM_BM where BM=?1");
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), lines_.get(), dept_.get()})
                              s->reset();
                          stock_.reset();
                      });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "document");
        const auto ht = [&](int col) { return trimmed(std::string(header_->text(col)).c_str()); };
        const std::string dept = ht(0), CKBM = ht(1), CKMC = ht(2);
        const plain::LiteValue RQ = plain::keep(*header_, 3);
        header_->reset();

        const std::string stockDept = stockDepartmentOf(*dept_, dept);

        std::vector<LiteMove> moves;
        std::vector<plain::LiteValue> kept;
        lines_->bind(1, id);
        while (lines_->step()) {
            const auto t = [&](int col) { return trimmed(std::string(lines_->text(col)).c_str()); };
            if (t(3) == "N")
                continue;
            LiteMove m;
            m.key = {stockDept, CKBM, t(0), t(1), t(2)};
            m.CKMC = CKMC;
            m.direction = Texts<Loss>::direction(approve);
            m.quantity = lines_->number(4);
            m.value = lines_->number(5);
            m.takesRemainder = Loss;
            if (!Loss)
                m.columns.push_back({"RKRQ", RQ.get()});
            for (int i = 0; i < Texts<Loss>::rowColumnCount; ++i) {
                kept.push_back(plain::keep(*lines_, 6 + i));
                m.columns.push_back({Texts<Loss>::rowColumns[i], kept.back().get()});
            }
            moves.push_back(std::move(m));
        }
        lines_->reset();
        for (auto m = moves.rbegin(); m != moves.rend(); ++m)
            stock_.move(*m, approve);
    }

    plain::Lite c_;
    LiteStock stock_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, dept_;
};

template <bool Loss>
using Reference = EitherReference<PgReference<Loss>, LiteReference<Loss>>;

template <bool Loss>
void postPair(benchmark::State& state, db::Kind kind)
{
    PostPair<InventorySet, Reference<Loss>>(state, kind, posting<Loss>);
}
template <bool Loss>
void sameRowChanges(benchmark::State& state, db::Kind kind)
{
    SameRowChanges<InventorySet, Reference<Loss>>(state, kind, posting<Loss>, InventorySet::projectDocument(20));
}

void BM_LossSQLite(benchmark::State& s) { postPair<true>(s, db::Kind::SQLite); }
void BM_LossPostgreSQL(benchmark::State& s) { postPair<true>(s, db::Kind::PostgreSQL); }
void BM_OverflowSQLite(benchmark::State& s) { postPair<false>(s, db::Kind::SQLite); }
void BM_OverflowPostgreSQL(benchmark::State& s) { postPair<false>(s, db::Kind::PostgreSQL); }
void BM_SameRowChangesLossSQLite(benchmark::State& s) { sameRowChanges<true>(s, db::Kind::SQLite); }
void BM_SameRowChangesLossPostgreSQL(benchmark::State& s) { sameRowChanges<true>(s, db::Kind::PostgreSQL); }
void BM_SameRowChangesOverflowSQLite(benchmark::State& s) { sameRowChanges<false>(s, db::Kind::SQLite); }
void BM_SameRowChangesOverflowPostgreSQL(benchmark::State& s) { sameRowChanges<false>(s, db::Kind::PostgreSQL); }

void sqliteSizes(benchmark::internal::Benchmark* b) { DocumentSizes(b, kSizes, true); }
void postgresSizes(benchmark::internal::Benchmark* b) { DocumentSizes(b, kSizes, false); }
BENCHMARK(BM_SameRowChangesLossSQLite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameRowChangesLossPostgreSQL)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameRowChangesOverflowSQLite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameRowChangesOverflowPostgreSQL)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LossSQLite)->Apply(sqliteSizes)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LossPostgreSQL)->Apply(postgresSizes)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OverflowSQLite)->Apply(sqliteSizes)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OverflowPostgreSQL)->Apply(postgresSizes)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
