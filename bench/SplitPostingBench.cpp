// The split's posting on each kind. Posting: a saved split of one package into 20 or 200 outputs
// approved and unapproved through its posting (the claim, then PostSplit), call by call in turn
// with a hand-written reference in the plain C libraries (libpq, sqlite3) that makes the same row
// changes in one transaction: it reads the stored header, department and outputs as the posting
// does, makes the missing stock rows and locks the package's and the outputs' together in key
// order (PostgreSQL), and writes the same rows with the same values (the package out, the outputs
// in under its batch, dated and shelved from their lines), on PostgreSQL a statement per set of
// columns (StockReference.h). The counters are each side's median and the median of their
// per-round ratios. SameRowChanges runs both sides on two fresh sets (approve, unapprove,
// approve) and fails when any table differs. Run by hand: build/bin/bench_split_posting
// (PostgreSQL through PHARMA_TEST_PG*; measure on a server with fsync on). SQLite runs at
// synchronous FULL (2), what the programs use, and NORMAL (1) beside it.
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "Split.h"
#include "StockReference.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

constexpr int kMedicines = 200;
constexpr int kSizes[] = {20, 200};
constexpr int kPriceDecimals = 2;

// The package P with stock in D1/K1 under batch B1, 200 outputs already in stock under it, and for
// each size a split of one P into one of each of that many outputs, for the posting and for the
// reference.
struct SplitSet : BenchDatabase {
    explicit SplitSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values ('P', 'P', 'T', 'A')");
        db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                       "('D1', 'K1', '主库', 'P', 'B1', '', 1000000, 1000000, 200000000, 200)");
        for (int m = 0; m < kMedicines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'A')", {{"bm", medicine(m)}});
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                           "('D1', 'K1', '主库', :yp, 'B1', '', 1000000, 1000000, 1000000, 1)",
                     {{"yp", medicine(m)}});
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
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 5, 10, QLatin1Char('0')); }
    static QString projectDocument(int outputs) { return QStringLiteral("P%1").arg(outputs); }
    static QString referenceDocument(int outputs) { return QStringLiteral("H%1").arg(outputs); }
    void store(const QString& id, int outputs)
    {
        db::exec(conn, "insert into CLD_ZB (ID, RQ, BMBM, BMMC, CKBM, CKMC, YPBM, CB, SCPH, RKPH, SCRQ, YXQX, YXQZ, SL, DJ, "
                       "JE, SH) values (:id, '2024-05-06 00:00:00', 'D1', '门店', 'K1', '主库', 'P', 'A', 'B1', '', "
                       "'2024-01-01 00:00:00', 720, '2026-01-31 00:00:00', 1, :je, :je, 'F')",
                 {{"id", id}, {"je", outputs}});
        db::Query q(conn, "insert into CLD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, SPLIT_NUM, CBBL, SCRQ, "
                          "YXQX, YXQZ, HWBH) values (:id, :nb, :nb, :yp, :yp, 'A', 'B1', '', 1, 1, 1, 1, 10, "
                          "'2024-01-01 00:00:00', 720, '2026-01-31 00:00:00', 'A-1')");
        for (int m = 0; m < outputs; ++m)
            q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m)).exec();
    }
};

void posting(db::Connection& c, const QString& id, bool approve)
{
    SystemSettings s;
    s.PriceDecimals = kPriceDecimals;
    db::Transaction t(c);
    claimDocument(c, "CLD_ZB", id, approve);
    inventory::PostSplit(c, documents::PostingSettingsOf(s), id, approve);
    t.commit();
}

constexpr const char* kClaim = "update CLD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4";
// BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, RQ, SCRQ, YXQX, YXQZ, SL, JE
constexpr const char* kHeader = "select BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, RQ, SCRQ, YXQX, YXQZ, SL, JE from CLD_ZB "
                                "where ID=$1";
constexpr const char* kDepartment = "select BM, FL, LX from BM_BM where BM=$1";
// YPBM, SL, JE, SCRQ, YXQX, YXQZ, HWBH
constexpr const char* kOutputs = "select YPBM, SL, JE, SCRQ, YXQX, YXQZ, HWBH from CLD_MX where ID=$1 order by NB";
constexpr const char* kDates[] = {"SCRQ", "YXQX", "YXQZ"};
constexpr const char* kOutputColumns[] = {"SCRQ", "YXQX", "YXQZ", "HWBH"};

std::string lite(std::string sql)
{
    for (size_t at = sql.find('$'); at != std::string::npos; at = sql.find('$', at))
        sql[at] = '?';
    return sql;
}

class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p), stock_(c_, kPriceDecimals)
    {
        c_.prepare("claim", kClaim);
        c_.prepare("header", kHeader);
        c_.prepare("dept", kDepartment);
        c_.prepare("outputs", kOutputs);
    }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] {
            plain::claim(c_, id, approve);
            const plain::PgResult h = plain::header(c_, id, "split");
            const std::string dept = trimmed(h.text(0, 0));
            const std::string stockDept = stockDepartmentOf(c_, dept);
            const plain::PgResult l = c_.exec("outputs", {id.c_str()});
            const auto column = [](const plain::PgResult& r, int row, int col) { return r.isNull(row, col) ? nullptr : r.text(row, col); };
            const std::string CKBM = trimmed(h.text(0, 1)), CKMC = trimmed(h.text(0, 2)), SCPH = trimmed(h.text(0, 4)),
                              RKPH = trimmed(h.text(0, 5));
            std::vector<PgMove> moves;
            PgMove package;
            package.key = {stockDept, CKBM, trimmed(h.text(0, 3)), SCPH, RKPH};
            package.CKMC = CKMC;
            package.direction = approve ? -1 : 1;
            package.quantity = h.number(0, 10);
            package.value = h.number(0, 11);
            package.takesRemainder = true;
            for (int i = 0; i < 3; ++i)
                package.ifMade.push_back({kDates[i], column(h, 0, 7 + i)});
            moves.push_back(std::move(package));
            for (int r = l.rows() - 1; r >= 0; --r) {
                PgMove m;
                m.key = {stockDept, CKBM, trimmed(l.text(r, 0)), SCPH, RKPH};
                m.CKMC = CKMC;
                m.direction = approve ? 1 : -1;
                m.quantity = l.number(r, 1);
                m.value = l.number(r, 2);
                m.columns.push_back({"RKRQ", column(h, 0, 6)});
                for (int i = 0; i < 4; ++i)
                    m.columns.push_back({kOutputColumns[i], column(l, r, 3 + i)});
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

class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p), stock_(c_, kPriceDecimals)
    {
        claim_ = c_.prepare(lite(kClaim));
        header_ = c_.prepare(lite(kHeader));
        dept_ = c_.prepare(lite(kDepartment));
        outputs_ = c_.prepare(lite(kOutputs));
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), dept_.get(), outputs_.get()})
                              s->reset();
                          stock_.reset();
                      });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "split");
        const auto ht = [&](int col) { return trimmed(std::string(header_->text(col)).c_str()); };
        const std::string dept = ht(0), CKBM = ht(1), CKMC = ht(2), YPBM = ht(3), SCPH = ht(4), RKPH = ht(5);
        std::vector<plain::LiteValue> kept;
        for (int col = 6; col <= 9; ++col)
            kept.push_back(plain::keep(*header_, col));  // RQ, SCRQ, YXQX, YXQZ
        const double SL = header_->number(10), JE = header_->number(11);
        header_->reset();
        const std::string stockDept = stockDepartmentOf(*dept_, dept);

        LiteMove package;
        package.key = {stockDept, CKBM, YPBM, SCPH, RKPH};
        package.CKMC = CKMC;
        package.direction = approve ? -1 : 1;
        package.quantity = SL;
        package.value = JE;
        package.takesRemainder = true;
        for (int i = 0; i < 3; ++i)
            package.ifMade.push_back({kDates[i], kept[size_t(1 + i)].get()});
        const plain::LiteValue RQ = std::move(kept[0]);

        std::vector<LiteMove> outputs;
        outputs_->bind(1, id);
        while (outputs_->step()) {
            LiteMove m;
            m.key = {stockDept, CKBM, trimmed(std::string(outputs_->text(0)).c_str()), SCPH, RKPH};
            m.CKMC = CKMC;
            m.direction = approve ? 1 : -1;
            m.quantity = outputs_->number(1);
            m.value = outputs_->number(2);
            m.columns.push_back({"RKRQ", RQ.get()});
            for (int i = 0; i < 4; ++i) {
                kept.push_back(plain::keep(*outputs_, 3 + i));
                m.columns.push_back({kOutputColumns[i], kept.back().get()});
            }
            outputs.push_back(std::move(m));
        }
        outputs_->reset();
        stock_.move(package, approve);
        for (auto m = outputs.rbegin(); m != outputs.rend(); ++m)
            stock_.move(*m, approve);
    }

    plain::Lite c_;
    LiteStock stock_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, dept_, outputs_;
};

using Reference = EitherReference<PgReference, LiteReference>;

[[maybe_unused]] const bool registered = PostingRuns<SplitSet, SplitSet, Reference>("Split", posting, kSizes, 20, "outputs");

}  // namespace
