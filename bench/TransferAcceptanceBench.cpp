// The acceptance of a received transfer on each kind. Posting: a stored transfer of 20 or 200
// lines into D2/K2, approved and received, accepted and its acceptance cancelled
// (PostTransferAcceptance: the claim, the in leg, the incoming codes), call by call in turn with a
// hand-written reference in the plain C libraries (libpq, sqlite3) that makes the same row changes
// in one transaction: the claim, the stored header, lines and department read as the posting
// does, the missing stock rows made and the receiving rows locked in key order (PostgreSQL), the
// same rows written with the same values (figures, dates, supplier, receipt date and the lines'
// place), on PostgreSQL a statement per set of columns (StockReference.h), and the incoming codes
// copied from the outgoing ones in one statement (or removed). The counters are each side's median
// and the median of their per-round ratios. SameRowChanges runs both sides on two fresh sets
// (accept, cancel, accept) and fails when any table differs. Run by hand:
// build/bin/bench_transfer_acceptance (PostgreSQL through PHARMA_TEST_PG*; measure on a server
// with fsync on). SQLite runs at synchronous FULL (2), what the programs use, and NORMAL (1)
// beside it.
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "StockReference.h"
#include "TransferReceipt.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

constexpr int kMedicines = 200;
constexpr int kSizes[] = {20, 200};
constexpr int kPriceDecimals = 2;
constexpr const char* kOperator = "李四";
constexpr const char* kDayText = "2024-05-06 00:00:00";
const QDateTime kDay(QDate(2024, 5, 6), QTime(0, 0));

// 200 moving-average medicines with a row in D2/K2, and for each size two received transfers of
// one unit a line into it (two lines with an outgoing trace code): one for the posting, one for
// the reference.
struct ReceivedSet : BenchDatabase {
    explicit ReceivedSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店甲', '*', 0, '自营', 'T'), "
                       "('D2', '门店乙', '*', 0, '自营', 'T')");
        for (int m = 0; m < kMedicines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')", {{"bm", medicine(m)}});
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH) "
                           "values ('D2', 'K2', '乙库', :yp, 'B1', '', 1000000, 1000000, 5000000, 5, 'A-1')",
                     {{"yp", medicine(m)}});
        }
        for (const int n : kSizes) {
            store(projectDocument(n), n);
            store(referenceDocument(n), n);
        }
        t.commit();
        // The set's pages into the database file now, not into the first benchmark's commits.
        if (kind == db::Kind::SQLite)
            conn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 5, 10, QLatin1Char('0')); }
    static QString projectDocument(int lines) { return QStringLiteral("P%1").arg(lines); }
    static QString referenceDocument(int lines) { return QStringLiteral("H%1").arg(lines); }
    void store(const QString& id, int lines)
    {
        db::exec(conn, "insert into DBD_ZB (ID, RQ, DCBMBM, DCCKBM, DCCKMC, DRBMBM, DRCKBM, DRCKMC, SH, QR, YS) "
                       "values (:id, '2024-05-06 00:00:00', 'D1', 'K1', '甲库', 'D2', 'K2', '乙库', 'T', 'T', 'F')",
                 {{"id", id}});
        db::Query q(conn, "insert into DBD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, CBJJ, DBCB, SCRQ, YXQX, "
                          "YXQZ, DWBM, DWMC, HWBM, UID) values (:id, :nb, :nb, :yp, :yp, 'M', 'B1', '', 1, 6, 6, 5, 5, "
                          "'2024-01-01 00:00:00', 720, '2026-01-31 00:00:00', 'S1', '甲供', 'A-2', :uid)");
        for (int m = 0; m < lines; ++m)
            q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m)).bind("uid", QStringLiteral("U%1").arg(m + 1)).exec();
        for (int m = 0; m < 2; ++m)
            db::exec(conn, "insert into JG_JGDTB (DJLX, DJID, BMBM, YPBM, SCPH, RKPH, UID, CODE, NB, ZT, SH, CZY) values "
                           "('DCD', :id, 'D1', :yp, 'B1', :rk, :uid, :code, :nb, 1, 'T', '张三')",
                     {{"id", id}, {"yp", medicine(m)}, {"rk", m == 0 ? QStringLiteral("R1") : QString("")},
                      {"uid", QStringLiteral("U%1").arg(m + 1)}, {"code", id + QString::number(m)}, {"nb", m + 1}});
    }
};

void posting(db::Connection& c, const QString& id, bool accept)
{
    SystemSettings s;
    s.PriceDecimals = kPriceDecimals;
    inventory::PostTransferAcceptance(c, inventory::TransferSettingsOf(s), id, accept, QString::fromUtf8(kOperator), kDay);
}

constexpr const char* kAccept = "update DBD_ZB set YS='T', YSR=$1, YSRQ=$2 where ID=$3 and upper(substr(SH,1,1)) in "
                                "('T','Y') and upper(substr(QR,1,1)) in ('T','Y') and (YS is null or "
                                "upper(substr(YS,1,1)) not in ('T','Y'))";
constexpr const char* kCancel = "update DBD_ZB set YS='F', YSR=$1, YSRQ=$2 where ID=$3 and upper(substr(SH,1,1)) in "
                                "('T','Y') and upper(substr(QR,1,1)) in ('T','Y') and upper(substr(YS,1,1)) in ('T','Y')";
// RQ, DRBMBM, DRCKBM, DRCKMC
constexpr const char* kHeader = "select RQ, DRBMBM, DRCKBM, DRCKMC from DBD_ZB where ID=$1";
// YPBM, SCPH, RKPH, CB, SL, JE, SCRQ, YXQX, YXQZ, DWBM, DWMC, HWBM
constexpr const char* kLines = "select YPBM, SCPH, RKPH, CB, SL, JE, SCRQ, YXQX, YXQZ, DWBM, DWMC, HWBM from DBD_MX "
                               "where ID=$1 order by NB";
constexpr const char* kDepartment = "select BM, FL, LX from BM_BM where BM=$1";
constexpr const char* kNoIncoming = "delete from JG_JGDTB where DJLX='DRD' and DJID=$1";
// The incoming codes: each outgoing one in the receiving department, its receipt batch else its
// line's, an hour later.
constexpr const char* kIncoming =
    "insert into JG_JGDTB (DJLX, DJID, BMBM, YPBM, SCPH, RKPH, UID, CODE, NB, ZT, SH, SJ, CZY) "
    "select 'DRD', C.DJID, $2, C.YPBM, C.SCPH, coalesce(nullif(trim(C.RKPH), ''), (select trim(M.RKPH) from DBD_MX M "
    "where M.ID=C.DJID and trim(M.UID)=trim(C.UID) order by M.NB desc limit 1)), trim(C.UID), C.CODE, C.NB, 1, 'T', @SJ, "
    "C.CZY from JG_JGDTB C where C.DJLX='DCD' and C.DJID=$1 order by C.NB";
constexpr const char* kInColumns[] = {"SCRQ", "YXQX", "YXQZ", "DWBM", "DWMC"};

std::string lite(std::string sql)
{
    for (size_t at = sql.find('$'); at != std::string::npos; at = sql.find('$', at))
        sql[at] = '?';
    return sql;
}
std::string incoming(const char* later)
{
    std::string sql = kIncoming;
    return sql.replace(sql.find("@SJ"), 3, later);
}

class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p), stock_(c_, kPriceDecimals)
    {
        c_.prepare("accept", kAccept);
        c_.prepare("cancel", kCancel);
        c_.prepare("header", kHeader);
        c_.prepare("lines", kLines);
        c_.prepare("dept", kDepartment);
        c_.prepare("noIncoming", kNoIncoming);
        c_.prepare("incoming", incoming("C.SJ + interval '1 hour'").c_str());
    }
    void post(const std::string& id, bool accept)
    {
        inTransaction(c_, [&] {
            if (c_.exec(accept ? "accept" : "cancel", {kOperator, kDayText, id.c_str()}).affected() != 1)
                throw plain::Error("claim lost");
            const plain::PgResult h = c_.exec("header", {id.c_str()});
            const plain::PgResult l = c_.exec("lines", {id.c_str()});
            const std::string dept = trimmed(h.text(0, 1));
            const std::string in = stockDepartmentOf(c_, dept);
            const std::string CKBM = trimmed(h.text(0, 2)), CKMC = trimmed(h.text(0, 3));
            const auto column = [&](int r, int col) { return l.isNull(r, col) ? nullptr : l.text(r, col); };
            std::vector<PgMove> moves;
            for (int r = l.rows() - 1; r >= 0; --r) {
                if (trimmed(l.text(r, 3)) == "N")
                    continue;
                if (trimmed(l.text(r, 11)).empty())
                    throw plain::Error("a line without a place: not what the reference posts");
                PgMove m;
                m.key = {in, CKBM, trimmed(l.text(r, 0)), trimmed(l.text(r, 1)), trimmed(l.text(r, 2))};
                m.CKMC = CKMC;
                m.direction = accept ? 1 : -1;
                m.quantity = l.number(r, 4);
                m.value = l.number(r, 5);
                m.columns.push_back({"RKRQ", h.isNull(0, 0) ? nullptr : h.text(0, 0)});
                for (int i = 0; i < 5; ++i)
                    m.columns.push_back({kInColumns[i], column(r, 6 + i)});
                m.columns.push_back({"HWBH", column(r, 11)});
                moves.push_back(std::move(m));
            }
            stock_.lock(moves);
            for (const PgMove& m : moves)
                stock_.move(m, accept);
            stock_.write();
            c_.exec("noIncoming", {id.c_str()});
            if (accept)
                c_.exec("incoming", {id.c_str(), in.c_str()});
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
        accept_ = c_.prepare(lite(kAccept));
        cancel_ = c_.prepare(lite(kCancel));
        header_ = c_.prepare(lite(kHeader));
        lines_ = c_.prepare(lite(kLines));
        dept_ = c_.prepare(lite(kDepartment));
        noIncoming_ = c_.prepare(lite(kNoIncoming));
        incoming_ = c_.prepare(lite(incoming("datetime(C.SJ, '+1 hour')")));
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }
    void post(const std::string& id, bool accept)
    {
        inTransaction(c_, [&] { postInTransaction(id, accept); },
                      [&] {
                          for (auto* s : {accept_.get(), cancel_.get(), header_.get(), lines_.get(), dept_.get()})
                              s->reset();
                          stock_.reset();
                      });
    }

private:
    void postInTransaction(const std::string& id, bool accept)
    {
        plain::LiteStmt& claim = accept ? *accept_ : *cancel_;
        claim.bind(1, kOperator).bind(2, kDayText).bind(3, id);
        if (claim.run() != 1)
            throw plain::Error("claim lost");
        plain::header(*header_, id, "transfer");
        const auto ht = [&](int col) { return trimmed(std::string(header_->text(col)).c_str()); };
        const plain::LiteValue RQ = plain::keep(*header_, 0);
        const std::string dept = ht(1), CKBM = ht(2), CKMC = ht(3);
        header_->reset();
        const std::string in = stockDepartmentOf(*dept_, dept);

        std::vector<LiteMove> moves;
        std::vector<plain::LiteValue> kept;
        lines_->bind(1, id);
        while (lines_->step()) {
            const auto t = [&](int col) { return trimmed(std::string(lines_->text(col)).c_str()); };
            if (t(3) == "N")
                continue;
            if (t(11).empty())
                throw plain::Error("a line without a place: not what the reference posts");
            LiteMove m;
            m.key = {in, CKBM, t(0), t(1), t(2)};
            m.CKMC = CKMC;
            m.direction = accept ? 1 : -1;
            m.quantity = lines_->number(4);
            m.value = lines_->number(5);
            m.columns.push_back({"RKRQ", RQ.get()});
            for (int i = 0; i < 5; ++i) {
                kept.push_back(plain::keep(*lines_, 6 + i));
                m.columns.push_back({kInColumns[i], kept.back().get()});
            }
            kept.push_back(plain::keep(*lines_, 11));
            m.columns.push_back({"HWBH", kept.back().get()});
            moves.push_back(std::move(m));
        }
        lines_->reset();
        for (auto m = moves.rbegin(); m != moves.rend(); ++m)
            stock_.move(*m, accept);
        noIncoming_->bind(1, id);
        noIncoming_->run();
        if (accept) {
            incoming_->bind(1, id).bind(2, in);
            incoming_->run();
        }
    }

    plain::Lite c_;
    LiteStock stock_;
    std::unique_ptr<plain::LiteStmt> accept_, cancel_, header_, lines_, dept_, noIncoming_, incoming_;
};

using Reference = EitherReference<PgReference, LiteReference>;

[[maybe_unused]] const bool registered = PostingRuns<ReceivedSet, ReceivedSet, Reference>("Acceptance", posting, kSizes, 20);

}  // namespace
