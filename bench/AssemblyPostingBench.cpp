// The assembly's posting on each kind. Posting: a saved assembly of one product from 20 or 200
// components approved and unapproved through its posting (the claim, then PostAssembly), call by
// call in turn with a hand-written reference in the plain C libraries (libpq, sqlite3) that makes
// the same row changes in one transaction: it reads the stored header, department and components
// as the posting does, makes the missing stock rows and locks the product's and the components'
// together in key order (PostgreSQL), and writes the same rows with the same values (the
// components out, a row they made dated from its line; the product in, dated from the header), on
// PostgreSQL a statement per set of columns (StockReference.h). The counters are each side's median and the median of their
// per-round ratios. SameRowChanges runs both sides on two fresh sets (approve, unapprove,
// approve) and fails when any table differs. Run by hand: build/bin/bench_assembly_posting
// (PostgreSQL through PHARMA_TEST_PG*; measure on a server with fsync on). SQLite runs at
// synchronous FULL (2), what the programs use, and NORMAL (1) beside it.
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "Assembly.h"
#include "StockReference.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

constexpr int kMedicines = 200;
constexpr int kSizes[] = {20, 200};
constexpr int kPriceDecimals = 2;

// 200 moving-average components with stock in D1/K1, the product P, and for each size an assembly
// of one P from one unit of each of that many components, for the posting and for the reference.
struct AssemblySet : BenchDatabase {
    explicit AssemblySet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values ('P', 'P', 'T', 'M')");
        for (int m = 0; m < kMedicines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')", {{"bm", medicine(m)}});
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                           "('D1', 'K1', '主库', :yp, 'B1', '', 1000000, 1000000, 5000000, 5)",
                     {{"yp", medicine(m)}});
        }
        db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                       "('D1', 'K1', '主库', 'P', '', '', 1000000, 1000000, 300000000, 300)");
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
    static QString projectDocument(int components) { return QStringLiteral("P%1").arg(components); }
    static QString referenceDocument(int components) { return QStringLiteral("H%1").arg(components); }
    void store(const QString& id, int components)
    {
        db::exec(conn, "insert into ASS_ZB (ID, RQ, BMBM, BMMC, CKBM, CKMC, YPBM, CB, SCPH, RKPH, SCRQ, YXQX, YXQZ, SL, FY, "
                       "JE, SH) values (:id, '2024-05-06 00:00:00', 'D1', '门店', 'K1', '主库', 'P', 'M', '', '', "
                       "'2024-05-06 00:00:00', 360, '2025-05-06 00:00:00', 1, 0, :je, 'F')",
                 {{"id", id}, {"je", 6 * components}});
        db::Query q(conn, "insert into ASS_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, SCRQ, YXQX, YXQZ) "
                          "values (:id, :nb, :nb, :yp, :yp, 'M', 'B1', '', 1, 6, 6, '2024-01-01 00:00:00', 720, "
                          "'2026-01-31 00:00:00')");
        for (int m = 0; m < components; ++m)
            q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m)).exec();
    }
};

void posting(db::Connection& c, const QString& id, bool approve)
{
    SystemSettings s;
    s.PriceDecimals = kPriceDecimals;
    db::Transaction t(c);
    claimDocument(c, "ASS_ZB", id, approve);
    inventory::PostAssembly(c, documents::PostingSettingsOf(s), id, approve);
    t.commit();
}

constexpr const char* kClaim = "update ASS_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4";
// BMBM, CKBM, CKMC, YPBM, CB, SCPH, RKPH, RQ, SCRQ, YXQX, YXQZ, SL, JE
constexpr const char* kHeader = "select BMBM, CKBM, CKMC, YPBM, CB, SCPH, RKPH, RQ, SCRQ, YXQX, YXQZ, SL, JE from ASS_ZB "
                                "where ID=$1";
constexpr const char* kDepartment = "select BM, FL, LX from BM_BM where BM=$1";
// YPBM, CB, SCPH, RKPH, SL, JE, SCRQ, YXQX, YXQZ
constexpr const char* kComponents = "select YPBM, CB, SCPH, RKPH, SL, JE, SCRQ, YXQX, YXQZ from ASS_MX where ID=$1 "
                                    "order by NB";
constexpr const char* kDates[] = {"SCRQ", "YXQX", "YXQZ"};
constexpr const char* kProductColumns[] = {"RKRQ", "SCRQ", "YXQX", "YXQZ"};

std::string lite(std::string sql)
{
    for (size_t at = sql.find('$'); at != std::string::npos; at = sql.find('$', at))
        sql[at] = '?';
    return sql;
}

// The order the posting walks: an approval takes the components (last to first) before the
// product comes in at their cost, an unapproval takes the product back first.
template <class Move>
std::vector<const Move*> walk(const Move& product, const std::vector<Move>& components, bool approve)
{
    std::vector<const Move*> out;
    const bool withProduct = product.CB != "N";
    if (!approve && withProduct)
        out.push_back(&product);
    for (auto m = components.rbegin(); m != components.rend(); ++m)
        if (m->CB != "N")
            out.push_back(&*m);
    if (approve && withProduct)
        out.push_back(&product);
    return out;
}

class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p), stock_(c_, kPriceDecimals)
    {
        c_.prepare("claim", kClaim);
        c_.prepare("header", kHeader);
        c_.prepare("dept", kDepartment);
        c_.prepare("components", kComponents);
    }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] {
            plain::claim(c_, id, approve);
            const plain::PgResult h = plain::header(c_, id, "assembly");
            const std::string dept = trimmed(h.text(0, 0));
            const std::string stockDept = stockDepartmentOf(c_, dept);
            const plain::PgResult l = c_.exec("components", {id.c_str()});
            const auto column = [](const plain::PgResult& r, int row, int col) { return r.isNull(row, col) ? nullptr : r.text(row, col); };
            const std::string CKBM = trimmed(h.text(0, 1)), CKMC = trimmed(h.text(0, 2));
            PgMove product;
            product.key = {stockDept, CKBM, trimmed(h.text(0, 3)), trimmed(h.text(0, 5)), trimmed(h.text(0, 6))};
            product.CKMC = CKMC;
            product.direction = approve ? 1 : -1;
            product.quantity = h.number(0, 11);
            product.value = h.number(0, 12);
            product.CB = trimmed(h.text(0, 4));
            for (int i = 0; i < 4; ++i)
                product.columns.push_back({kProductColumns[i], column(h, 0, 7 + i)});
            std::vector<PgMove> components;
            for (int r = 0; r < l.rows(); ++r) {
                PgMove m;
                m.key = {stockDept, CKBM, trimmed(l.text(r, 0)), trimmed(l.text(r, 2)), trimmed(l.text(r, 3))};
                m.CKMC = CKMC;
                m.direction = approve ? -1 : 1;
                m.quantity = l.number(r, 4);
                m.value = l.number(r, 5);
                m.takesRemainder = true;
                m.CB = trimmed(l.text(r, 1));
                for (int i = 0; i < 3; ++i)
                    m.ifMade.push_back({kDates[i], column(l, r, 6 + i)});
                components.push_back(std::move(m));
            }
            std::vector<PgMove> all;
            for (const PgMove* m : walk(product, components, approve))
                all.push_back(*m);
            stock_.lock(all);
            for (const PgMove& m : all)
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
        components_ = c_.prepare(lite(kComponents));
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), dept_.get(), components_.get()})
                              s->reset();
                          stock_.reset();
                      });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "assembly");
        const auto ht = [&](int col) { return trimmed(std::string(header_->text(col)).c_str()); };
        const std::string dept = ht(0), CKBM = ht(1), CKMC = ht(2);
        LiteMove product;
        product.key = {std::string(), CKBM, ht(3), ht(5), ht(6)};
        product.CKMC = CKMC;
        product.direction = approve ? 1 : -1;
        product.quantity = header_->number(11);
        product.value = header_->number(12);
        product.CB = ht(4);
        std::vector<plain::LiteValue> kept;
        for (int i = 0; i < 4; ++i) {
            kept.push_back(plain::keep(*header_, 7 + i));
            product.columns.push_back({kProductColumns[i], kept.back().get()});
        }
        header_->reset();
        const std::string stockDept = stockDepartmentOf(*dept_, dept);
        std::get<0>(product.key) = stockDept;

        std::vector<LiteMove> components;
        components_->bind(1, id);
        while (components_->step()) {
            const auto t = [&](int col) { return trimmed(std::string(components_->text(col)).c_str()); };
            LiteMove m;
            m.key = {stockDept, CKBM, t(0), t(2), t(3)};
            m.CKMC = CKMC;
            m.direction = approve ? -1 : 1;
            m.quantity = components_->number(4);
            m.value = components_->number(5);
            m.takesRemainder = true;
            m.CB = t(1);
            for (int i = 0; i < 3; ++i) {
                kept.push_back(plain::keep(*components_, 6 + i));
                m.ifMade.push_back({kDates[i], kept.back().get()});
            }
            components.push_back(std::move(m));
        }
        components_->reset();
        for (const LiteMove* m : walk(product, components, approve))
            stock_.move(*m, approve);
    }

    plain::Lite c_;
    LiteStock stock_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, dept_, components_;
};

using Reference = EitherReference<PgReference, LiteReference>;

[[maybe_unused]] const bool registered = PostingRuns<AssemblySet, AssemblySet, Reference>("Assembly", posting, kSizes, 20, "components");

}  // namespace
