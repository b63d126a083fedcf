// The transfer posting on each kind. Posting: a saved transfer of 20 or 200 lines from D1/K1 to
// D2/K2, without a receipt to wait for, approved and unapproved with both legs through its posting
// (the claim, then PostTransfer), call by call in turn with a hand-written reference in the plain
// C libraries (libpq, sqlite3) that makes the same row changes in one transaction: it reads the
// stored header, lines and both departments, makes the missing stock rows and locks the sending
// and receiving rows together in key order (PostgreSQL), reads the receiving rows without a place,
// and writes the same rows with the same values (both legs with their dates, the receiving side's
// supplier and receipt date), on PostgreSQL a statement per set of columns (StockReference.h); then
// the outgoing codes' state, the incoming codes copied from them (one statement) and the header's
// receipt flags. The counters are each side's median and the median of their per-round ratios.
// SameRowChanges runs both sides on two fresh sets (approve, unapprove, approve) and fails when
// any table differs. Run by hand: build/bin/bench_transfer_posting (PostgreSQL through
// PHARMA_TEST_PG*; measure on a server with fsync on). SQLite runs at synchronous FULL (2), what
// the programs use, and NORMAL (1) beside it.
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "StockReference.h"
#include "TransferPosting.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

constexpr int kMedicines = 200;
constexpr int kSizes[] = {20, 200};
constexpr int kPriceDecimals = 2;
constexpr const char* kOperator = "张三";
constexpr const char* kDayText = "2024-05-06 00:00:00";
const QDateTime kDay(QDate(2024, 5, 6), QTime(0, 0));

// 200 moving-average medicines with stock in D1/K1 and a row in D2/K2, and for each size a
// transfer of one unit a line (two of its lines with an outgoing trace code) for the posting and
// for the reference.
struct TransferSet : BenchDatabase {
    explicit TransferSet(db::Kind kind) : BenchDatabase(kind)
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
            for (const char* side : {"1", "2"})
                db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH) "
                               "values (:b, :c, '库', :yp, 'B1', '', 1000000, 1000000, 5000000, 5, 'A-1')",
                         {{"b", QString("D") + side}, {"c", QString("K") + side}, {"yp", medicine(m)}});
        }
        for (const int n : kSizes) {
            store(projectDocument(n), n);
            store(referenceDocument(n), n);
        }
        t.commit();
        // The set's pages into the database file now: else the first benchmark's commits pay for
        // moving the whole set out of the write-ahead log.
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
                       "values (:id, '2024-05-06 00:00:00', 'D1', 'K1', '甲库', 'D2', 'K2', '乙库', 'F', 'F', 'F')",
                 {{"id", id}});
        db::Query q(conn, "insert into DBD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, CBJJ, DBCB, SCRQ, YXQX, "
                          "YXQZ, DWBM, DWMC, UID) values (:id, :nb, :nb, :yp, :yp, 'M', 'B1', '', 1, 6, 6, 5, 5, "
                          "'2024-01-01 00:00:00', 720, '2026-01-31 00:00:00', 'S1', '甲供', :uid)");
        for (int m = 0; m < lines; ++m)
            q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m)).bind("uid", QStringLiteral("U%1").arg(m + 1)).exec();
        for (int m = 0; m < 2; ++m)
            db::exec(conn, "insert into JG_JGDTB (DJLX, DJID, BMBM, YPBM, SCPH, RKPH, UID, CODE, NB, ZT, SH, CZY) values "
                           "('DCD', :id, 'D1', :yp, 'B1', :rk, :uid, :code, :nb, 1, 'F', '张三')",
                     {{"id", id}, {"yp", medicine(m)}, {"rk", m == 0 ? QStringLiteral("R1") : QString("")},
                      {"uid", QStringLiteral("U%1").arg(m + 1)}, {"code", id + QString::number(m)}, {"nb", m + 1}});
    }
};

void posting(db::Connection& c, const QString& id, bool approve)
{
    SystemSettings s;
    s.PriceDecimals = kPriceDecimals;
    db::Transaction t(c);
    claimDocument(c, "DBD_ZB", id, approve);
    inventory::PostTransfer(c, inventory::TransferSettingsOf(s), id, approve, QString::fromUtf8(kOperator), kDay);
    t.commit();
}

constexpr const char* kClaim = "update DBD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4";
// RQ, DCBMBM, DCCKBM, DCCKMC, DRBMBM, DRCKBM, DRCKMC, YS
constexpr const char* kHeader = "select RQ, DCBMBM, DCCKBM, DCCKMC, DRBMBM, DRCKBM, DRCKMC, YS from DBD_ZB where ID=$1";
// YPBM, SCPH, RKPH, CB, SL, DBCB, JE, SCRQ, YXQX, YXQZ, DWBM, DWMC
constexpr const char* kLines = "select YPBM, SCPH, RKPH, CB, SL, DBCB, JE, SCRQ, YXQX, YXQZ, DWBM, DWMC from DBD_MX "
                               "where ID=$1 order by NB";
// Both departments at once: BM, FL, LX.
constexpr const char* kDepartments = "select BM, FL, LX from BM_BM where BM in ($1, $2)";
// The receiving rows of the lines without a place (the approval gives them the medicine's).
constexpr const char* kUnplaced = "select K.YPBM from KC_KCDTB K join DBD_MX M on M.YPBM=K.YPBM and M.SCPH=K.SCPH "
                                  "and M.RKPH=K.RKPH where M.ID=$1 and K.BMBM=$2 and K.CKBM=$3 and (K.HWBH is null or "
                                  "K.HWBH='')";
constexpr const char* kOutgoing = "update JG_JGDTB set SH=$1 where DJLX='DCD' and DJID=$2";
constexpr const char* kNoIncoming = "delete from JG_JGDTB where DJLX='DRD' and DJID=$1";
// The incoming codes: each outgoing one in the receiving department, its receipt batch else its
// line's, an hour later.
constexpr const char* kIncoming =
    "insert into JG_JGDTB (DJLX, DJID, BMBM, YPBM, SCPH, RKPH, UID, CODE, NB, ZT, SH, SJ, CZY) "
    "select 'DRD', C.DJID, $2, C.YPBM, C.SCPH, coalesce(nullif(trim(C.RKPH), ''), (select trim(M.RKPH) from DBD_MX M "
    "where M.ID=C.DJID and trim(M.UID)=trim(C.UID) order by M.NB desc limit 1)), trim(C.UID), C.CODE, C.NB, 1, 'T', @SJ, "
    "C.CZY from JG_JGDTB C where C.DJLX='DCD' and C.DJID=$1 order by C.NB";
constexpr const char* kReceived = "update DBD_ZB set QR='T', YS='T', QRR=$1, YSR=$1, QRRQ=$2, YSRQ=$2 where ID=$3";
constexpr const char* kNotReceived = "update DBD_ZB set QR='F', YS='F' where ID=$1";
constexpr const char* kOutColumns[] = {"SCRQ", "YXQX", "YXQZ"};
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
bool flagSet(const std::string& t) { return !t.empty() && std::string("TtYy").find(t[0]) != std::string::npos; }

class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p), stock_(c_, kPriceDecimals)
    {
        c_.prepare("claim", kClaim);
        c_.prepare("header", kHeader);
        c_.prepare("lines", kLines);
        c_.prepare("depts", kDepartments);
        c_.prepare("unplaced", kUnplaced);
        c_.prepare("outgoing", kOutgoing);
        c_.prepare("noIncoming", kNoIncoming);
        c_.prepare("incoming", incoming("C.SJ + interval '1 hour'").c_str());
        c_.prepare("received", kReceived);
        c_.prepare("notReceived", kNotReceived);
    }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] {
            plain::claim(c_, id, approve, kOperator);
            const plain::PgResult h = plain::header(c_, id, "transfer");
            const plain::PgResult l = c_.exec("lines", {id.c_str()});
            const std::string outDept = trimmed(h.text(0, 1)), inDept = trimmed(h.text(0, 4));
            const plain::PgResult d = c_.exec("depts", {outDept.c_str(), inDept.c_str()});
            std::map<std::string, std::string> stockOf;
            for (int r = 0; r < d.rows(); ++r)
                stockOf[trimmed(d.text(r, 0))] = trimmed(d.text(r, 2)) == "科室" ? trimmed(d.text(r, 1)) : trimmed(d.text(r, 0));
            if (!stockOf.count(outDept) || !stockOf.count(inDept))
                throw plain::Error("no department");
            const std::string out = stockOf[outDept], in = stockOf[inDept];
            // Without a receipt to wait for, the approval brings the goods in too.
            const bool inLeg = approve || flagSet(trimmed(h.text(0, 7)));
            const std::string outCK = trimmed(h.text(0, 2)), outMC = trimmed(h.text(0, 3)), inCK = trimmed(h.text(0, 5)),
                              inMC = trimmed(h.text(0, 6));
            const auto column = [&](int r, int col) { return l.isNull(r, col) ? nullptr : l.text(r, col); };
            std::vector<PgMove> moves;
            for (int r = l.rows() - 1; r >= 0; --r) {
                if (trimmed(l.text(r, 3)) == "N")
                    continue;
                const std::string YPBM = trimmed(l.text(r, 0)), SCPH = trimmed(l.text(r, 1)), RKPH = trimmed(l.text(r, 2));
                PgMove o;
                o.key = {out, outCK, YPBM, SCPH, RKPH};
                o.CKMC = outMC;
                o.direction = approve ? -1 : 1;
                o.quantity = l.number(r, 4);
                o.value = l.number(r, 5);
                o.takesRemainder = o.stopSale = true;
                for (int i = 0; i < 3; ++i)
                    o.columns.push_back({kOutColumns[i], column(r, 7 + i)});
                moves.push_back(std::move(o));
                if (!inLeg)
                    continue;
                PgMove m;
                m.key = {in, inCK, YPBM, SCPH, RKPH};
                m.CKMC = inMC;
                m.direction = approve ? 1 : -1;
                m.quantity = l.number(r, 4);
                m.value = l.number(r, 6);
                m.columns.push_back({"RKRQ", h.text(0, 0)});
                for (int i = 0; i < 5; ++i)
                    m.columns.push_back({kInColumns[i], column(r, 7 + i)});
                moves.push_back(std::move(m));
            }
            stock_.lock(moves);
            if (approve && inLeg && c_.exec("unplaced", {id.c_str(), in.c_str(), inCK.c_str()}).rows() != 0)
                throw plain::Error("a receiving row without a place: not what the reference posts");
            for (const PgMove& m : moves)
                if (stock_.move(m, approve) && m.direction > 0 && approve)
                    throw plain::Error("a receiving row made: not what the reference posts");
            stock_.write();
            c_.exec("outgoing", {approve ? "T" : "F", id.c_str()});
            if (inLeg)
                c_.exec("noIncoming", {id.c_str()});
            if (approve) {
                c_.exec("incoming", {id.c_str(), in.c_str()});
                c_.exec("received", {kOperator, kDayText, id.c_str()});
            } else {
                c_.exec("notReceived", {id.c_str()});
            }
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
        lines_ = c_.prepare(lite(kLines));
        depts_ = c_.prepare(lite(kDepartments));
        unplaced_ = c_.prepare(lite(kUnplaced));
        outgoing_ = c_.prepare(lite(kOutgoing));
        noIncoming_ = c_.prepare(lite(kNoIncoming));
        incoming_ = c_.prepare(lite(incoming("datetime(C.SJ, '+1 hour')")));
        received_ = c_.prepare(lite(kReceived));
        notReceived_ = c_.prepare(lite(kNotReceived));
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), lines_.get(), depts_.get(), unplaced_.get()})
                              s->reset();
                          stock_.reset();
                      });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve, kOperator);
        plain::header(*header_, id, "transfer");
        const auto ht = [&](int col) { return trimmed(std::string(header_->text(col)).c_str()); };
        const plain::LiteValue RQ = plain::keep(*header_, 0);
        const std::string outDept = ht(1), outCK = ht(2), outMC = ht(3), inDept = ht(4), inCK = ht(5), inMC = ht(6);
        const bool inLeg = approve || flagSet(ht(7));
        header_->reset();
        depts_->bind(1, outDept).bind(2, inDept);
        std::map<std::string, std::string> stockOf;
        while (depts_->step()) {
            const auto dt = [&](int col) { return trimmed(std::string(depts_->text(col)).c_str()); };
            stockOf[dt(0)] = dt(2) == "科室" ? dt(1) : dt(0);
        }
        depts_->reset();
        if (!stockOf.count(outDept) || !stockOf.count(inDept))
            throw plain::Error("no department");
        const std::string out = stockOf[outDept], in = stockOf[inDept];

        std::vector<LiteMove> moves;
        std::vector<plain::LiteValue> kept;
        lines_->bind(1, id);
        while (lines_->step()) {
            const auto t = [&](int col) { return trimmed(std::string(lines_->text(col)).c_str()); };
            if (t(3) == "N")
                continue;
            LiteMove o;
            o.key = {out, outCK, t(0), t(1), t(2)};
            o.CKMC = outMC;
            o.direction = approve ? -1 : 1;
            o.quantity = lines_->number(4);
            o.value = lines_->number(5);
            o.takesRemainder = o.stopSale = true;
            LiteMove m;
            m.key = {in, inCK, t(0), t(1), t(2)};
            m.CKMC = inMC;
            m.direction = approve ? 1 : -1;
            m.quantity = lines_->number(4);
            m.value = lines_->number(6);
            m.columns.push_back({"RKRQ", RQ.get()});
            for (int i = 0; i < 5; ++i) {
                kept.push_back(plain::keep(*lines_, 7 + i));
                if (i < 3)
                    o.columns.push_back({kOutColumns[i], kept.back().get()});
                m.columns.push_back({kInColumns[i], kept.back().get()});
            }
            // Walked last to first: the receiving side follows its sending side.
            if (inLeg)
                moves.push_back(std::move(m));
            moves.push_back(std::move(o));
        }
        lines_->reset();
        if (approve && inLeg) {
            unplaced_->bind(1, id).bind(2, in).bind(3, inCK);
            const bool any = unplaced_->step();
            unplaced_->reset();
            if (any)
                throw plain::Error("a receiving row without a place: not what the reference posts");
        }
        for (auto m = moves.rbegin(); m != moves.rend(); ++m)
            if (stock_.move(*m, approve) && m->direction > 0 && approve)
                throw plain::Error("a receiving row made: not what the reference posts");
        outgoing_->bind(1, approve ? "T" : "F").bind(2, id);
        outgoing_->run();
        if (inLeg) {
            noIncoming_->bind(1, id);
            noIncoming_->run();
        }
        if (approve) {
            incoming_->bind(1, id).bind(2, in);
            incoming_->run();
            received_->bind(1, kOperator).bind(2, kDayText).bind(3, id);
            received_->run();
        } else {
            notReceived_->bind(1, id);
            notReceived_->run();
        }
    }

    plain::Lite c_;
    LiteStock stock_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, depts_, unplaced_, outgoing_, noIncoming_, incoming_,
        received_, notReceived_;
};

using Reference = EitherReference<PgReference, LiteReference>;

[[maybe_unused]] const bool registered = PostingRuns<TransferSet, TransferSet, Reference>("Transfer", posting, kSizes, 20);

}  // namespace
