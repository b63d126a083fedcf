// The delivery note's posting on each kind. Posting: a saved note of 1, 20 or 200 lines, filled
// from a sales order and sold to a member with a voucher, approved and reversed through its posting
// (the claim, then PostSalesDelivery), call by call in turn with a hand-written reference in the
// plain C libraries (libpq, sqlite3) that makes the same row changes in one transaction: it reads
// the stored header and lines, makes the missing stock rows, locks the stock rows, the order's
// reservation rows, its lines and the customer as the posting does, and writes the same rows with
// the same values (stock rows, released quantities, reservation rows, order lines, trace codes,
// receivable and member values, voucher). The counters are each side's median and their ratio.
// SameRowChanges runs both sides on two fresh sets and fails when any table differs.
// Workstations: 8 connections approve and reverse their own 50-line notes on the same batches at
// once (postings per second); each ends approved, and the stock must equal what it was less the
// approved lines. Prescribing: a 50-line retail note of prescription medicines whose approval
// makes its prescription from the default one (AutomaticPrescription) and whose reversal deletes
// it, against the reference doing the same rows by hand. Run by hand: build/bin/bench_sales_delivery (PostgreSQL through PHARMA_TEST_PG*;
// measure on a server with fsync on). SQLite runs at synchronous FULL (2), what the programs use,
// and NORMAL (1) beside it.
#include "Alternating.h"
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "SameRows.h"
#include "AutoPrescription.h"
#include "SalesDeliveryPosting.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {

using namespace bench;

// A note's lines take the medicines from number 0 upward, one line each, so this must not be below
// the largest of kSizes: a 200-line note uses Y000 to Y199 once each.
constexpr int kMedicines = 200;
constexpr int kSizes[] = {1, 20, 200};
constexpr int kWorkstationLines = 50;
constexpr int kWorkstations = 8;
constexpr double kStock = 1000000;  // of each batch: no posting here runs short
// Both sides round the unit cost with this value: the project through the rules, the references in
// their own arithmetic. A different value on one side would show up as a differing CBJJ.
constexpr int kPriceDecimals = 2;
// The references write this day as the literal '2024-05-06 00:00:00' into ZJXFRQ, so a change here
// has to be made in PgReference and LiteReference as well.
const QDate kSessionDate(2024, 5, 6);

constexpr int kPrescribedLines = 50;

struct SalesSet : BenchDatabase {
    // prescribing: the default prescription and the two notes of prescription medicines alone.
    explicit SalesSet(db::Kind kind, bool prescribing = false) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        // The flag is taken back while the set is being filled and given again after the commit.
        // An early return therefore leaves a set that reports itself unusable.
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        conn.execute("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YINSYE, YUSYE, YINFYE, YUFYE, WLYE, LJXF, LJJF, DXJF, "
                     "SYJF) values ('C1', '王会员', 3, 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0)");
        // Each medicine gets one stock row in store K1, batch B1/R1, with KCJE kept at quantity
        // times unit cost: 1000000 x 5 = 5000000. With these figures a sale at cost leaves the
        // unit cost at 5.
        for (int m = 0; m < kMedicines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')", {{"bm", medicine(m)}});
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) "
                           "values ('01', 'K1', '主库', :bm, 'B1', 'R1', :q, :q, 0, :v, 5, 0)",
                     {{"bm", medicine(m)}, {"q", kStock}, {"v", kStock * 5}});
        }
        if (prescribing) {
            conn.execute("insert into CFD_ZB (ID, CFLY, CFLX, CFYS, TPRY, SFYS, SH, SFZT) values "
                         "('DEF', '院外', '普通处方', '王医生', '赵调配', '钱药师', 'T', '4')");
            for (const QString& id : {prescribingDocument(kPrescribedLines), prescribingReference(kPrescribedLines)})
                store(id, kPrescribedLines, QStringLiteral("单轨制处方药"));
        } else {
            for (const int n : kSizes) {
                store(projectDocument(n), n);
                store(referenceDocument(n), n);
            }
            // The notes W0 to W7 have the same 50 medicines and so the same 50 stock rows, which
            // makes the connections wait for one another. Their orders, reservation rows and
            // vouchers are their own; the customer C1 is shared.
            for (int w = 0; w < kWorkstations; ++w)
                store(QStringLiteral("W%1").arg(w), kWorkstationLines);
        }
        t.commit();
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;
    // The zero padding (7 becomes Y007) makes the text order of the codes the same as their number
    // order, for up to 1000 medicines.
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 3, 10, QLatin1Char('0')); }
    static QString projectDocument(int lines) { return QStringLiteral("P%1").arg(lines); }
    static QString referenceDocument(int lines) { return QStringLiteral("H%1").arg(lines); }
    static QString prescribingDocument(int lines) { return QStringLiteral("RP%1").arg(lines); }
    static QString prescribingReference(int lines) { return QStringLiteral("RH%1").arg(lines); }
    // The note, its order (3 of each medicine still open, reserved) and its voucher.
    void store(const QString& id, int lines, const QString& type = QString())
    {
        // The order, its reservation rows and the voucher take their keys from the note's ID: note
        // P20 has order OP20 and voucher VP20. One note's approval thus leaves the other notes'
        // orders and vouchers alone.
        const QString order = QStringLiteral("O") + id;
        db::exec(conn, "insert into XDD_ZB (ID, SH) values (:o, 'T')", {{"o", order}});
        db::exec(conn, "insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, SH, YJS, ZJE, XJS, EJS, WJS, BCJF, DXJF, CZJE, "
                       "ID_DHD, LX) values (:id, '2024-05-06 09:00:00', 'C1', '王会员', '01', 'F', 100, 100, 50, 50, 50, "
                       "10, 0, 0, :o, '零售')",
                 {{"id", id}, {"o", order}});
        for (int m = 0; m < lines; ++m) {
            db::exec(conn, "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, XSCB, "
                           "CBJJ, SCRQ, YXQZ, YPLX) values (:id, :nb, :nb, :yp, :yp, 'M', 'K1', '主库', 'B1', 'R1', 2, 8, 16, "
                           "10, 5, '2024-01-01 00:00:00', '2026-01-31 00:00:00', :lx)",
                     {{"id", id}, {"nb", m + 1}, {"yp", medicine(m)}, {"lx", type}});
            // Ordered 4, delivered 1, open 3. Approving the note's line of 2 gives YFSL 3 and WFSL
            // 1, and the reversal gives 1 and 3 again, so a note can be posted back and forth
            // without end.
            db::exec(conn, "insert into XDD_MX (ID, NB, XH, YPBM, SL, YFSL, WFSL) values (:o, :nb, :nb, :yp, 4, 1, 3)",
                     {{"o", order}, {"nb", m + 1}, {"yp", medicine(m)}});
            // A reservation is a stock row with an empty CKBM and the order's ID in SCPH, which is
            // how both references find it. It holds no stock (KCSL 0) but takes the 3 open pieces
            // from what is available: YDSL 3, KYSL -3.
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) "
                           "values ('01', '', '', :yp, :o, '', 0, -3, 3, 0, 0, 0)",
                     {{"yp", medicine(m)}, {"o", order}});
        }
        // LX 4 is what the references' voucher queries select on, and PH carries the number that
        // must match HM in DJQ_MX.
        db::exec(conn, "insert into XSD_JS (ID, XH, BM, MC, LX, JSJE, PH) values (:id, 1, '04', '代金券', 4, 10, :v)",
                 {{"id", id}, {"v", QStringLiteral("V") + id}});
        db::exec(conn, "insert into DJQ_MX (PH, HM, ZT) values ('P', :v, 0)", {{"v", QStringLiteral("V") + id}});
        db::exec(conn, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('XSD', :id, 'U1', :id, 1, 'F')",
                 {{"id", id}});
    }
};

// The notes of prescription medicines, on a set of their own.
struct PrescribingSet : SalesSet {
    explicit PrescribingSet(db::Kind kind) : SalesSet(kind, true) {}
    // This hides the base's function of the same name, so code that asks the set type for its
    // document gets RP50 here instead of P50. The choice is made at compile time; nothing is
    // virtual.
    static QString projectDocument(int lines) { return prescribingDocument(lines); }
    static QString referenceDocument(int lines) { return prescribingReference(lines); }
};

sales::SalesDeliveryRules rules()
{
    SystemSettings s;
    s.PriceDecimals = kPriceDecimals;
    sales::SalesDeliveryRules r = sales::MakeSalesDeliveryRules(s);
    r.sessionDate = kSessionDate;
    return r;
}

void posting(db::Connection& c, const sales::SalesDeliveryRules& rules, const QString& id, bool approve)
{
    // The claim and the posting share one transaction. An exception from either skips the commit,
    // so a note cannot end up marked approved without its stock rows having been written.
    db::Transaction t(c);
    claimDocument(c, "XSD_ZB", id, approve);
    sales::PostSalesDelivery(c, rules, id, approve);
    t.commit();
}

// One order line as the reference keeps it current.
struct OrderLine {
    // NB stays the text the database returned, because it serves only as a key for writing the
    // line back. YPBM is stored trimmed so that it can be compared with the note's trimmed codes.
    std::string NB, YPBM;
    double YFSL = 0, WFSL = 0;
};

// What a line releases of its order line: approval what is open, at most the line; the reversal
// what the approval kept with the line.
double releasedBy(bool approve, double quantity, const OrderLine& o, bool kept, double keptValue)
{
    // For a line of 2, an open quantity of 3 gives 2 and an open quantity of 1 gives 1. An order
    // line already at zero or below gives zero or less, which the callers take as nothing to
    // release.
    if (approve)
        return rounded(o.WFSL < quantity ? o.WFSL : quantity, 2);
    // Without a kept value the released part is worked out from the order line. Say 1 was open and
    // the line sold 2: approval left WFSL at -1, and -1 + 2 = 1 is what was released. If WFSL is
    // not negative, the whole quantity was covered by the order.
    return rounded(kept ? keptValue : o.WFSL < 0 ? o.WFSL + quantity : quantity, 2);
}

// The first order line of the medicine (the lines sorted by code), or null.
OrderLine* orderLineOf(std::vector<OrderLine>& lines, const std::string& code)
{
    // The comparison ignores ASCII case. The pointer returned goes into the caller's vector and
    // PgReference keeps it for its later writes, so that vector must not grow or be sorted again
    // after the first call.
    for (OrderLine& candidate : lines)
        if (strcasecmp(candidate.YPBM.c_str(), code.c_str()) == 0)
            return &candidate;
    return nullptr;
}

// The reservation row's figures after a line released some of the order: approval lowers what is
// reserved and raises what is available with it (to 0 once more was released than reserved).
void release(bool approve, double released, double& ydsl, double& kysl)
{
    if (approve) {
        // The seeded row with YDSL 3 and KYSL -3 goes to 1 and -1 when 2 are released, and the
        // reversal brings it back to 3 and -3. YDSL is changed first because the next line tests
        // its new value.
        ydsl = rounded(ydsl - released, 2);
        kysl = ydsl < 0 ? 0 : rounded(kysl + released, 2);
    } else {
        ydsl = rounded(ydsl + released, 2);
        kysl = rounded(kysl - released, 2);
    }
}

// The voucher numbers of a settlement line's PH, joined by ",".
std::vector<std::string> voucherNumbers(const std::string& list)
{
    std::vector<std::string> out;
    size_t at = 0;
    // The bound includes the end of the string, so an empty list or one ending in a comma yields
    // one last empty piece, which is dropped below. "A, ,B" gives A and B.
    while (at <= list.size()) {
        // Without another comma find returns npos, and the minimum turns that into the end of the
        // string. The next start is then one past the end, which stops the loop.
        const size_t comma = std::min(list.find(',', at), list.size());
        const std::string hm = trimmed(list.substr(at, comma - at).c_str());
        at = comma + 1;
        if (!hm.empty())
            out.push_back(hm);
    }
    return out;
}

// A quantity as the note's content writes it (15 significant digits, no trailing zeros).
std::string generalText(double v)
{
    // Fifteen significant digits with sign, point and exponent stay well under 40 characters. 2.0
    // is written as "2" and 2.5 as "2.5".
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

// The note's content: the lines joined by ";", cut to the header's 250 characters.
std::string contentText(const std::vector<std::string>& parts)
{
    std::string all;
    for (size_t i = 0; i < parts.size(); ++i)
        all += (i ? ";" : "") + parts[i];
    // The cut is made on a QString because it counts UTF-16 units. A Chinese character takes three
    // bytes in UTF-8, so cutting the std::string would shorten the text too early and could split
    // a character.
    const QString cut = QString::fromStdString(all).left(250);
    return cut.toStdString();
}

// The customer's figures the posting moves.
struct Member {
    // Both references fill this by position from the partner query, so the order of the fields has
    // to follow the order of its columns, with DWLX last.
    double YINSYE = 0, YUSYE = 0, YINFYE = 0, YUFYE = 0, LJXF = 0, LJJF = 0, DXJF = 0;
    int DWLX = 0;
};

// The note's approval and reversal through libpq: the same reads and locks as the posting, then
// each table written by one statement over arrays (unnest), whatever the size.
class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p, bool prescribing = false) : c_(p), prescribing_(prescribing)
    {
        // The old SH is part of the condition, so a note that is not in the expected state is left
        // as it is and the update reports no row. The update also holds the note's row until the
        // transaction ends.
        c_.prepare("claim", "update XSD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4");
        c_.prepare("header", "select DWBM, BMBM, ID_DHD, WJS, YJS, BCJF, DXJF, ID_CFD from XSD_ZB where ID=$1");
        c_.prepare("lines", "select NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, XSCB, SCRQ, YXQZ, SFSL from XSD_MX "
                            "where ID=$1 order by NB");
        // The arrays are read side by side, element i of each making one row, so they must be of
        // equal length. A row that exists already keeps its figures, and a new one starts with the
        // table's defaults.
        c_.prepare("make", "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select * from "
                           "unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[]) "
                           "on conflict do nothing");
        // Sorting by the key before locking makes all connections take shared stock rows in the
        // same order. Two notes on the same batches then wait for each other instead of ending in
        // a deadlock.
        c_.prepare("lock", "select BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE from KC_KCDTB "
                           "where (BMBM, CKBM, YPBM, SCPH, RKPH) in (select * from unnest($1::text[], $2::text[], "
                           "$3::text[], $4::text[], $5::text[])) order by BMBM, CKBM, YPBM, SCPH, RKPH for update");
        c_.prepare("orderHeader", "select SH from XDD_ZB where ID=$1 for update");
        // The sort by RKPH decides which row stands for a medicine when an order has several: the
        // first one read is the one the posting changes.
        c_.prepare("reserved", "select YPBM, RKPH, YDSL, KYSL from KC_KCDTB where BMBM=$1 and CKBM='' and SCPH=$2 "
                               "order by YPBM, RKPH for update");
        c_.prepare("order", "select NB, YPBM, YFSL, WFSL from XDD_MX where ID=$1 order by NB for update");
        // Each table by one statement over arrays: the stock rows, the lines' released quantities,
        // the reservation rows, the order's lines, the customer.
        c_.prepare("out", (std::string("update KC_KCDTB t set KCSL=v.kcsl, KYSL=v.kysl, KCJE=v.kcje, SCRQ=v.scrq, "
                                       "YXQZ=v.yxqz, CBJJ=coalesce(v.cbjj, t.CBJJ) from unnest($1::text[], $2::text[], "
                                       "$3::text[], $4::text[], $5::text[], $6::numeric[], $7::numeric[], $8::numeric[], "
                                       "$9::timestamp[], $10::timestamp[], $11::numeric[]) as v(bmbm, ckbm, ypbm, scph, "
                                       "rkph, kcsl, kysl, kcje, scrq, yxqz, cbjj) where") + kStockJoin).c_str());
        // The array may hold nulls. The reversal sends one for each line and thereby clears SFSL,
        // so the next approval starts without a kept value.
        c_.prepare("keep", "update XSD_MX t set SFSL=v.sfsl from unnest($2::integer[], $3::numeric[]) as v(nb, sfsl) "
                           "where t.ID=$1 and t.NB=v.nb");
        c_.prepare("reservation", "update KC_KCDTB t set YDSL=v.ydsl, KYSL=v.kysl from unnest($3::text[], $4::text[], "
                                  "$5::numeric[], $6::numeric[]) as v(ypbm, rkph, ydsl, kysl) where t.BMBM=$1 and "
                                  "t.CKBM='' and t.YPBM=v.ypbm and t.SCPH=$2 and t.RKPH=v.rkph");
        c_.prepare("orderLine", "update XDD_MX t set YFSL=v.yfsl, WFSL=v.wfsl from unnest($2::integer[], $3::numeric[], "
                                "$4::numeric[]) as v(nb, yfsl, wfsl) where t.ID=$1 and t.NB=v.nb");
        c_.prepare("codes", "update JG_JGDTB set SH=$1 where DJLX='XSD' and DJID=$2");
        c_.prepare("partner", "select YINSYE, YUSYE, YINFYE, YUFYE, LJXF, LJJF, DXJF, DWLX from BM_WLDW where BM=$1 "
                              "for update");
        // The receivable and the member's figures in one: a column without a value keeps its own.
        c_.prepare("customer", "update BM_WLDW set YINSYE=coalesce($1::numeric, YINSYE), WLYE=coalesce($2::numeric, WLYE), "
                               "LJXF=coalesce($3::numeric, LJXF), LJJF=coalesce($4::numeric, LJJF), "
                               "DXJF=coalesce($5::numeric, DXJF), SYJF=coalesce($6::numeric, SYJF), "
                               "ZJXFRQ=coalesce($7::timestamp, ZJXFRQ) where BM=$8");
        c_.prepare("vouchers", "select PH from XSD_JS where ID=$1 and LX=4 order by XH");
        // Only a voucher that is still free is changed, so the number of rows affected tells
        // whether all of the note's vouchers could be taken.
        c_.prepare("use", "update DJQ_MX set ID=$1, ZT=1 where HM = any($2::text[]) and (ZT is null or ZT=0)");
        // The condition on ID leaves alone a voucher that meanwhile belongs to another note.
        c_.prepare("free", "update DJQ_MX set ID=null, ZT=0 where HM = any($2::text[]) and ID=$1");
        c_.prepare("used", "update CFD_ZB set YY='T' where ID=$1");
        // A prescription stays marked as used while some other approved note still refers to it;
        // $2 leaves the note being reversed out of that test.
        c_.prepare("unused", "update CFD_ZB set YY='F' where ID=$1 and not exists (select 1 from XSD_ZB where "
                             "ID_CFD=$1 and SH='T' and ID<>$2)");
        if (!prescribing_)
            return;
        c_.prepare("rxHeader", "select RQ, DWBM, BMBM, BMMC, ZDR, ID_CFD from XSD_ZB where ID=$1");
        c_.prepare("rxLinked", "select ID_XSD from CFD_ZB where ID=$1");
        c_.prepare("rxDefault", "select CFLY, CFLX, CFYS, TPRY, SFYS from CFD_ZB where ID=$1");
        // The lines are found through their header, so this has to run before rxDrop. The other
        // way round the subquery would find nothing and the lines would stay behind.
        c_.prepare("rxDropLines", "delete from CFD_MX where ID in (select ID from CFD_ZB where ID_XSD=$1)");
        c_.prepare("rxDrop", "delete from CFD_ZB where ID_XSD=$1");
        c_.prepare("rxTaken", "select 1 from CFD_ZB where ID=$1");
        c_.prepare("rxCustomer", "select MC, XB, SR, DZ, DH, SJ, SFZ from BM_WLDW where BM=$1");
        // $2 serves as both RQ and SFRQ. SFYS comes before TPRY here but after it in rxDefault, so
        // the values are handed over in a different order from the one they are read in.
        c_.prepare("rxInsert", "insert into CFD_ZB (ID, RQ, BM, XM, XB, SR, DZ, DH, SFZH, CFLY, CFLX, CFYS, SFYS, TPRY, "
                               "SFRQ, SFZT, SH, YJ, YY, BMBM, BMMC, ZDR, ID_XSD) values ($1, $2, $3, $4, $5, $6, $7, $8, "
                               "$9, $10, $11, $12, $13, $14, $2, '4', 'T', 'F', 'T', $15, $16, $17, $18)");
        c_.prepare("rxLines", "insert into CFD_MX (ID, XH, NB, YPBM, YPMC, YPGG, JXMC, CDMC, SCCJ, JLDW, ZL) select $1, XH, "
                              "NB, YPBM, YPMC, YPGG, JXMC, CDMC, SCCJ, JLDW, SL from XSD_MX where ID=$2");
        c_.prepare("rxContent", "select YPMC, SL, JLDW, SCPH, YXQZ from XSD_MX where ID=$1 order by NB");
        c_.prepare("rxNote", "update XSD_ZB set NR=$1, ID_CFD=$2 where ID=$3");
    }

    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); });
    }

private:
    // The note's prescription, made from the default one (read once) or deleted.
    void prescribe(const std::string& id, bool approve)
    {
        if (!approve) {
            c_.exec("rxDropLines", {id.c_str()});
            c_.exec("rxDrop", {id.c_str()});
            return;
        }
        const plain::PgResult h = c_.exec("rxHeader", {id.c_str()});
        const std::string linked = trimmed(h.text(0, 5));
        // A prescription that belongs to another note, or to none, was chosen for this one and is
        // left alone. A link whose prescription no longer exists does not count: after a reversal
        // ID_CFD still holds the note's own ID while the row is deleted, and the next approval
        // makes it again.
        if (!linked.empty()) {
            const plain::PgResult p = c_.exec("rxLinked", {linked.c_str()});
            if (p.rows() > 0 && trimmed(p.text(0, 0)) != id)
                return;
        }
        // The default is read by the first approval and kept for the life of the object, so later
        // approvals cost one query less. A change to that row is not seen afterwards.
        if (defaults_.empty()) {
            const plain::PgResult d = c_.exec("rxDefault", {"DEF"});
            if (d.rows() != 1)
                throw plain::Error("no default prescription");
            for (int i = 0; i < 5; ++i)
                defaults_.push_back(trimmed(d.text(0, i)));
        }
        // Whatever an earlier approval made for this note goes first. If a prescription with this
        // ID is still there after that, its ID_XSD names something else, and the approval stops
        // rather than collide with it.
        c_.exec("rxDropLines", {id.c_str()});
        c_.exec("rxDrop", {id.c_str()});
        if (c_.exec("rxTaken", {id.c_str()}).rows() != 0)
            throw plain::Error("the note's number is taken");
        const std::string customer = trimmed(h.text(0, 1));
        const plain::PgResult w = c_.exec("rxCustomer", {customer.c_str()});
        // A customer that is not found leaves these seven texts empty, and they are then stored as
        // null.
        std::string v[7];
        if (w.rows() == 1)
            for (int i = 0; i < 7; ++i)
                v[i] = trimmed(w.text(0, i));
        // The separating blank is kept even when both numbers are empty. The value is thus never
        // empty and is passed without the conversion to null that the other texts get.
        const std::string phone = v[4] + " " + v[5];
        const std::string bmbm = trimmed(h.text(0, 2)), bmmc = trimmed(h.text(0, 3)), zdr = trimmed(h.text(0, 4));
        // An empty text goes as none, as the posting binds it.
        const auto t = [](const std::string& x) { return x.empty() ? nullptr : x.c_str(); };
        c_.exec("rxInsert", {id.c_str(), h.text(0, 0), t(customer), t(v[0]), t(v[1]), t(v[2]), t(v[3]), phone.c_str(),
                             t(v[6]), t(defaults_[0]), t(defaults_[1]), t(defaults_[2]), t(defaults_[4]), t(defaults_[3]),
                             t(bmbm), t(bmmc), t(zdr), id.c_str()});
        c_.exec("rxLines", {id.c_str(), id.c_str()});
        const plain::PgResult l = c_.exec("rxContent", {id.c_str()});
        std::vector<std::string> parts;
        // A seeded line with no unit reads "Y000 2 B1 2026-01-31", 20 characters. Joined by ";"
        // the 50 lines come to 1049, so the stored content ends inside the twelfth piece.
        for (int r = 0; r < l.rows(); ++r)
            parts.push_back(trimmed(l.text(r, 0)) + " " + generalText(l.number(r, 1)) + trimmed(l.text(r, 2)) + " " +
                            trimmed(l.text(r, 3)) + " " + std::string(l.text(r, 4)).substr(0, 10));
        const std::string content = contentText(parts);
        // The prescription bears the note's own number, which is why the ID is passed twice: once
        // as the link and once to find the note.
        c_.exec("rxNote", {content.c_str(), id.c_str(), id.c_str()});
    }

    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(c_, id, approve);
        const plain::PgResult h = plain::header(c_, id, "note");
        const std::string customer = trimmed(h.text(0, 0)), dept = trimmed(h.text(0, 1)), order = trimmed(h.text(0, 2));
        const plain::PgResult l = c_.exec("lines", {id.c_str()});
        const int n = l.rows();
        // The keys run parallel to the rows of l, so the index r stands for the same line in both.
        // The parts are BMBM, CKBM, YPBM, SCPH and RKPH; the medicine code read further down is
        // part 2.
        std::vector<StockKey> keys(static_cast<size_t>(n));
        std::map<StockKey, std::string> made;
        for (int r = 0; r < n; ++r) {
            keys[size_t(r)] = {dept, trimmed(l.text(r, 2)), trimmed(l.text(r, 1)), trimmed(l.text(r, 4)), trimmed(l.text(r, 5))};
            // Lines with CB "N" move no stock. For the others the map holds each stock row once,
            // however many lines sell from it, and keeps the CKMC of the first such line.
            if (trimmed(l.text(r, 6)) != "N")
                made.emplace(keys[size_t(r)], trimmed(l.text(r, 3)));
        }
        const std::array<std::string, 6> arrays = stockRowArrays(made);
        std::map<StockKey, Figures> rows;
        if (!made.empty()) {
            // The missing rows are made before the lock because only a row that exists can be
            // locked and read. The lock leaves out arrays[2], the store's name, which is not part
            // of the key.
            c_.exec("make", {arrays[0].c_str(), arrays[1].c_str(), arrays[2].c_str(), arrays[3].c_str(), arrays[4].c_str(),
                             arrays[5].c_str()});
            const plain::PgResult s = c_.exec("lock", {arrays[0].c_str(), arrays[1].c_str(), arrays[3].c_str(),
                                                       arrays[4].c_str(), arrays[5].c_str()});
            for (int r = 0; r < s.rows(); ++r)
                rows[{s.text(r, 0), s.text(r, 1), s.text(r, 2), s.text(r, 3), s.text(r, 4)}] =
                    Figures{s.number(r, 5), s.number(r, 6), s.number(r, 7)};
        }
        // The reservation rows by medicine (the first of each), then the order's lines by code.
        std::map<std::string, std::tuple<std::string, double, double>> reserved;
        std::vector<OrderLine> orderLines;
        if (!order.empty()) {
            // The bench's orders are approved: the header is only locked, as the posting does.
            c_.exec("orderHeader", {order.c_str()});
            const plain::PgResult rs = c_.exec("reserved", {dept.c_str(), order.c_str()});
            // emplace does not replace an entry, so of several rows for one medicine the first in
            // the query's order is kept.
            for (int r = 0; r < rs.rows(); ++r)
                reserved.emplace(rs.text(r, 0), std::make_tuple(std::string(rs.text(r, 1)), rs.number(r, 2), rs.number(r, 3)));
            const plain::PgResult o = c_.exec("order", {order.c_str()});
            for (int r = 0; r < o.rows(); ++r)
                orderLines.push_back({o.text(r, 0), trimmed(o.text(r, 1)), o.number(r, 2), o.number(r, 3)});
            // The sort is stable, so lines of the same medicine stay in NB order and orderLineOf
            // finds the lowest NB among them.
            std::stable_sort(orderLines.begin(), orderLines.end(),
                             [](const OrderLine& a, const OrderLine& b) { return a.YPBM < b.YPBM; });
        }

        // The lines from the last to the first, each row kept as the last line leaves it.
        struct Written {
            Figures f;
            // -1 stands for a row that no line has changed; the write step leaves such a row out.
            int line = -1;
            std::string cbjj;
        };
        std::map<StockKey, Written> written;
        for (auto& [k, f] : rows)
            written[k].f = f;
        std::map<std::string, bool> touched;  // the reservation rows (by medicine) the lines released
        std::map<std::string, OrderLine*> moved;  // the order's lines (by NB) the lines moved
        PgArray keptNB, keptSL;
        const int sign = approve ? 1 : -1;
        // Going backwards means that the line with the lowest NB is the last to touch a shared
        // stock row. Its production and expiry dates are therefore the ones written.
        for (int r = n - 1; r >= 0; --r) {
            if (trimmed(l.text(r, 6)) == "N")
                continue;
            const StockKey& k = keys[size_t(r)];
            // at() throws when the locked rows do not include this key, so a line cannot be worked
            // out against a row made up of zeros.
            Written& w = written.at(k);
            // A reference, so several lines on one row add up. With 3 available, two lines of 2
            // give 1 and then -1, and the second one fails.
            Figures& f = w.f;
            const double before = f.KYSL;
            const double quantity = rounded(l.number(r, 7), 4);
            f.KCSL = rounded(f.KCSL - sign * quantity, 4);
            f.KYSL = rounded(f.KYSL - sign * quantity, 4);
            // The value goes down by the line's cost XSCB, not by its selling amount. On the
            // seeded row 5000000 - 10 = 4999990 over 999998 pieces is again a unit cost of 5.00.
            f.KCJE = rounded(f.KCJE - sign * rounded(l.number(r, 8), 4), 4);
            if (f.KYSL < 0)
                throw plain::Error("available stock " + std::to_string(before) + " would go negative");
            w.line = r;
            // At zero or below there is no quantity to divide by. A cost set by an earlier line
            // then stays, and if there was none the text is empty and the stored CBJJ is kept.
            // Single updates line by line, as LiteReference makes them, leave the same result.
            if (f.KCSL > 0)
                w.cbjj = decimal(rounded(f.KCJE / f.KCSL, kPriceDecimals), 4);

            if (order.empty())
                continue;
            const std::string& code = std::get<2>(k);
            OrderLine* o = orderLineOf(orderLines, code);
            if (!o)
                continue;
            // Orders and reservations are counted to two decimals, while the stock figures above
            // use four.
            const double sl = rounded(l.number(r, 7), 2);
            const double released = releasedBy(approve, sl, *o, !l.isNull(r, 11), l.number(r, 11));
            // The kept value is recorded before the test on released, so SFSL is also written for
            // a line that releases nothing. The reversal then reads that value and skips the same
            // steps.
            keptNB.add(l.text(r, 0));
            keptSL.add(approve ? decimal(released, 2).c_str() : nullptr);
            if (released <= 0)
                continue;
            const auto res = reserved.find(code);
            if (res != reserved.end()) {
                // Bound by reference, so a second line of the same medicine carries on from the
                // figures the first one left in the map.
                auto& [rkph, ydsl, kysl2] = res->second;
                release(approve, released, ydsl, kysl2);
                touched[code] = true;
            }
            // The order line moves by the full quantity sold, not by what was released. With 1
            // open and a line of 2, WFSL becomes -1: delivered beyond the order, which is the case
            // releasedBy recognises on reversal.
            o->YFSL = rounded(o->YFSL + sign * sl, 2);
            o->WFSL = rounded(o->WFSL - sign * sl, 2);
            moved[o->NB] = o;
        }
        std::array<PgArray, 5> key;
        PgArray figures[3], scrq, yxqz, cbjj;
        int count = 0;
        for (const auto& [k, w] : written) {
            if (w.line < 0)
                continue;
            ++count;
            addKey(key, k);
            figures[0].add(decimal(w.f.KCSL, 4));
            figures[1].add(decimal(w.f.KYSL, 4));
            figures[2].add(decimal(w.f.KCJE, 4));
            // A line without a date sets the stock row's date to null. That differs from the cost
            // two lines below, where null means that the stored value stays.
            scrq.add(l.isNull(w.line, 9) ? nullptr : l.text(w.line, 9));
            yxqz.add(l.isNull(w.line, 10) ? nullptr : l.text(w.line, 10));
            cbjj.add(w.cbjj.empty() ? nullptr : w.cbjj.c_str());
        }
        // Each key matches one row, so any other count means that a row was not written, and the
        // throw keeps the commit from being reached.
        if (count > 0 &&
            c_.exec("out", {key[0].c_str(), key[1].c_str(), key[2].c_str(), key[3].c_str(), key[4].c_str(), figures[0].c_str(),
                            figures[1].c_str(), figures[2].c_str(), scrq.c_str(), yxqz.c_str(), cbjj.c_str()})
                    .affected() != count)
            throw plain::Error("a stock row was not written");
        if (keptNB.count() > 0)
            c_.exec("keep", {id.c_str(), keptNB.c_str(), keptSL.c_str()});
        if (!touched.empty()) {
            PgArray codes, batches, ydsl, kysl;
            for (const auto& [code, yes] : touched) {
                const auto& [rkph, y, a] = reserved.at(code);
                codes.add(code);
                batches.add(rkph);
                ydsl.add(decimal(y, 2));
                kysl.add(decimal(a, 2));
            }
            c_.exec("reservation", {dept.c_str(), order.c_str(), codes.c_str(), batches.c_str(), ydsl.c_str(), kysl.c_str()});
        }
        if (!moved.empty()) {
            PgArray nb, yfsl, wfsl;
            for (const auto& [number, o] : moved) {
                nb.add(number);
                yfsl.add(decimal(o->YFSL, 2));
                wfsl.add(decimal(o->WFSL, 2));
            }
            c_.exec("orderLine", {order.c_str(), nb.c_str(), yfsl.c_str(), wfsl.c_str()});
        }
        c_.exec("codes", {approve ? "T" : "F", id.c_str()});

        const plain::PgResult p = c_.exec("partner", {customer.c_str()});
        if (p.rows() != 1)
            throw plain::Error("the customer is gone");
        Member m{p.number(0, 0), p.number(0, 1), p.number(0, 2), p.number(0, 3), p.number(0, 4), p.number(0, 5),
                 p.number(0, 6), int(p.integer(0, 7))};
        const double owed = h.number(0, 3);
        // v owns the texts that values points to, so an entry must not change once its pointer is
        // taken. An entry of values left null reaches the statement as null, and coalesce keeps
        // that column.
        std::string v[6];
        const char* values[7] = {};
        if (owed != 0) {
            m.YINSYE = rounded(m.YINSYE + sign * owed, 2);
            v[0] = decimal(m.YINSYE, 2);
            // The balance is derived from the new receivable. With the seeded zeros and 50 owed,
            // YINSYE and WLYE both become 50, and the reversal takes both back to 0.
            v[1] = decimal(m.YINSYE - m.YUSYE - m.YINFYE + m.YUFYE, 2);
            values[0] = v[0].c_str();
            values[1] = v[1].c_str();
        }
        if (m.DWLX == 3) {
            m.LJXF = rounded(m.LJXF + sign * h.number(0, 4), 2);
            m.LJJF = rounded(m.LJJF + sign * h.number(0, 5), 2);
            m.DXJF = rounded(m.DXJF + sign * h.number(0, 6), 2);
            v[2] = decimal(m.LJXF, 2);
            v[3] = decimal(m.LJJF, 2);
            v[4] = decimal(m.DXJF, 2);
            // The remaining points are rounded to a whole number before being written with two
            // decimals. For the seeded note LJJF 10 less DXJF 0 gives 10.
            v[5] = decimal(rounded(m.LJJF - m.DXJF, 0), 2);
            for (int i = 2; i < 6; ++i)
                values[i] = v[i].c_str();
            // The date is sent on approval alone. A reversal passes null, so the date of the last
            // approval stays.
            if (approve)
                values[6] = "2024-05-06 00:00:00";
        }
        if (owed != 0 || m.DWLX == 3)
            c_.exec("customer", {values[0], values[1], values[2], values[3], values[4], values[5], values[6], customer.c_str()});
        if (prescribing_)
            prescribe(id, approve);
        const plain::PgResult vs = c_.exec("vouchers", {id.c_str()});
        PgArray numbers;
        for (int r = 0; r < vs.rows(); ++r)
            for (const std::string& hm : voucherNumbers(vs.text(r, 0)))
                numbers.add(hm);
        // The statement runs in both directions, but a low count is an error only for an approval.
        // The test is "fewer than" because one number may match several rows. A number listed
        // twice counts twice and is updated once, so such an approval fails.
        if (numbers.count() > 0 && c_.exec(approve ? "use" : "free", {id.c_str(), numbers.c_str()}).affected() < numbers.count() &&
            approve)
            throw plain::Error("a voucher is taken");
        // The link was read before prescribe ran. On a first approval that makes the prescription
        // it is still empty, and the step is skipped; the new row is inserted with YY 'T' already.
        // On the reversal of such a note the prescription is deleted by now, so the update finds
        // no row.
        const std::string linked = trimmed(h.text(0, 7));
        if (!linked.empty())
            c_.exec(approve ? "used" : "unused", approve ? std::vector<const char*>{linked.c_str()}
                                                         : std::vector<const char*>{linked.c_str(), id.c_str()});
    }

    plain::Pg c_;
    bool prescribing_;
    std::vector<std::string> defaults_;  // CFLY, CFLX, CFYS, TPRY, SFYS once read
};

// The same through sqlite3 in one write transaction (BEGIN IMMEDIATE keeps every other writer out).
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p, bool prescribing = false) : c_(p), prescribing_(prescribing)
    {
        claim_ = c_.prepare("update XSD_ZB set SH=?1, SHR=?2 where ID=?3 and SH=?4");
        header_ = c_.prepare("select DWBM, BMBM, ID_DHD, WJS, YJS, BCJF, DXJF, ID_CFD from XSD_ZB where ID=?1");
        lines_ = c_.prepare("select NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, XSCB, SCRQ, YXQZ, SFSL from XSD_MX "
                            "where ID=?1 order by NB");
        // The key's parameters start at 20 so that the same text can follow statements with one to
        // six values of their own, numbered from 1, and one helper can bind the key for all of
        // them.
        const std::string key = " where BMBM=?20 and CKBM=?21 and YPBM=?22 and SCPH=?23 and RKPH=?24";
        read_ = c_.prepare("select KCSL, KYSL, KCJE from KC_KCDTB" + key);
        make_ = c_.prepare("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (?20, ?21, ?1, ?22, ?23, ?24) "
                           "on conflict do nothing");
        out_ = c_.prepare("update KC_KCDTB set KCSL=?1, KYSL=?2, KCJE=?3, SCRQ=?4, YXQZ=?5" + key);
        // A second statement does the work of the coalesce in PgReference: the cost is written
        // with this one, and left alone with out_.
        outCost_ = c_.prepare("update KC_KCDTB set KCSL=?1, KYSL=?2, KCJE=?3, SCRQ=?4, YXQZ=?5, CBJJ=?6" + key);
        orderHeader_ = c_.prepare("select SH from XDD_ZB where ID=?1");
        order_ = c_.prepare("select NB, YPBM, YFSL, WFSL from XDD_MX where ID=?1 order by NB");
        reserved_ = c_.prepare("select YDSL, KYSL, RKPH from KC_KCDTB where BMBM=?1 and CKBM='' and YPBM=?2 and SCPH=?3 "
                               "order by RKPH");
        keep_ = c_.prepare("update XSD_MX set SFSL=?1 where ID=?2 and NB=?3");
        reservation_ = c_.prepare("update KC_KCDTB set YDSL=?1, KYSL=?2 where BMBM=?3 and CKBM='' and YPBM=?4 and "
                                  "SCPH=?5 and RKPH=?6");
        orderLine_ = c_.prepare("update XDD_MX set YFSL=?1, WFSL=?2 where ID=?3 and NB=?4");
        codes_ = c_.prepare("update JG_JGDTB set SH=?1 where DJLX='XSD' and DJID=?2");
        partner_ = c_.prepare("select YINSYE, YUSYE, YINFYE, YUFYE, LJXF, LJJF, DXJF, DWLX from BM_WLDW where BM=?1");
        receivable_ = c_.prepare("update BM_WLDW set YINSYE=?1, WLYE=?2 where BM=?3");
        member_ = c_.prepare("update BM_WLDW set LJXF=?1, LJJF=?2, DXJF=?3, SYJF=?4 where BM=?5");
        // The date is number 6 although it stands before the key, so that ?1 to ?5 mean the same
        // as in member_ and the caller can bind either statement with the same code.
        memberDated_ = c_.prepare("update BM_WLDW set LJXF=?1, LJJF=?2, DXJF=?3, SYJF=?4, ZJXFRQ=?6 where BM=?5");
        vouchers_ = c_.prepare("select PH from XSD_JS where ID=?1 and LX=4 order by XH");
        use_ = c_.prepare("update DJQ_MX set ID=?1, ZT=1 where HM=?2 and (ZT is null or ZT=0)");
        free_ = c_.prepare("update DJQ_MX set ID=null, ZT=0 where HM=?2 and ID=?1");
        used_ = c_.prepare("update CFD_ZB set YY='T' where ID=?1");
        unused_ = c_.prepare("update CFD_ZB set YY='F' where ID=?1 and not exists (select 1 from XSD_ZB where "
                             "ID_CFD=?1 and SH='T' and ID<>?2)");
        if (!prescribing_)
            return;
        rxHeader_ = c_.prepare("select RQ, DWBM, BMBM, BMMC, ZDR, ID_CFD from XSD_ZB where ID=?1");
        rxLinked_ = c_.prepare("select ID_XSD from CFD_ZB where ID=?1");
        rxDefault_ = c_.prepare("select CFLY, CFLX, CFYS, TPRY, SFYS from CFD_ZB where ID=?1");
        rxDropLines_ = c_.prepare("delete from CFD_MX where ID in (select ID from CFD_ZB where ID_XSD=?1)");
        rxDrop_ = c_.prepare("delete from CFD_ZB where ID_XSD=?1");
        rxTaken_ = c_.prepare("select 1 from CFD_ZB where ID=?1");
        rxCustomer_ = c_.prepare("select MC, XB, SR, DZ, DH, SJ, SFZ from BM_WLDW where BM=?1");
        rxInsert_ = c_.prepare("insert into CFD_ZB (ID, RQ, BM, XM, XB, SR, DZ, DH, SFZH, CFLY, CFLX, CFYS, SFYS, TPRY, "
                               "SFRQ, SFZT, SH, YJ, YY, BMBM, BMMC, ZDR, ID_XSD) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                               "?9, ?10, ?11, ?12, ?13, ?14, ?2, '4', 'T', 'F', 'T', ?15, ?16, ?17, ?1)");
        rxLines_ = c_.prepare("insert into CFD_MX (ID, XH, NB, YPBM, YPMC, YPGG, JXMC, CDMC, SCCJ, JLDW, ZL) select ?1, XH, "
                              "NB, YPBM, YPMC, YPGG, JXMC, CDMC, SCCJ, JLDW, SL from XSD_MX where ID=?1");
        rxContent_ = c_.prepare("select YPMC, SL, JLDW, SCPH, YXQZ from XSD_MX where ID=?1 order by NB");
        rxNote_ = c_.prepare("update XSD_ZB set NR=?1, ID_CFD=?2 where ID=?2");
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }

    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          // A throw can leave one of these stepped but not reset, for instance
                          // read_ when a new stock row cannot be read. sqlite3 refuses new
                          // bindings on such a statement, so it has to be reset before it can be
                          // used again.
                          for (auto* s : {claim_.get(), header_.get(), lines_.get(), read_.get(), order_.get(), reserved_.get(),
                                          partner_.get(), vouchers_.get()})
                              s->reset();
                      });
    }

private:
    struct Line {
        StockKey key;
        std::string NB, CKMC, CB;
        double SL = 0, XSCB = 0, SFSL = 0;
        // Tells a stored 0 from no value at all, since sqlite3 returns 0 for a null read as a
        // number. releasedBy treats the two differently.
        bool kept = false;
        // A column's value lasts only until the statement moves on or is reset, and the dates are
        // bound after both, hence plain::keep.
        std::vector<plain::LiteValue> dates;  // SCRQ, YXQZ as read
    };

    static std::string textOf(const plain::LiteStmt& s, int col) { return trimmed(std::string(s.text(col)).c_str()); }

    void prescribe(const std::string& id, bool approve)
    {
        const auto drop = [&] {
            rxDropLines_->bind(1, id);
            rxDropLines_->run();
            rxDrop_->bind(1, id);
            rxDrop_->run();
        };
        if (!approve) {
            drop();
            return;
        }
        rxHeader_->bind(1, id);
        if (!rxHeader_->step())
            throw plain::Error("the note is gone");
        const plain::LiteValue rq = plain::keep(*rxHeader_, 0);
        const std::string customer = textOf(*rxHeader_, 1), bmbm = textOf(*rxHeader_, 2), bmmc = textOf(*rxHeader_, 3),
                          zdr = textOf(*rxHeader_, 4), linked = textOf(*rxHeader_, 5);
        // Every field needed has been copied into its own string or value above; after the reset
        // the row can no longer be read.
        rxHeader_->reset();
        if (!linked.empty()) {
            rxLinked_->bind(1, linked);
            const bool chosen = rxLinked_->step() && textOf(*rxLinked_, 0) != id;
            rxLinked_->reset();
            if (chosen)
                return;
        }
        if (defaults_.empty()) {
            rxDefault_->bind(1, "DEF");
            if (!rxDefault_->step())
                throw plain::Error("no default prescription");
            for (int i = 0; i < 5; ++i)
                defaults_.push_back(textOf(*rxDefault_, i));
            rxDefault_->reset();
        }
        drop();
        rxTaken_->bind(1, id);
        const bool taken = rxTaken_->step();
        rxTaken_->reset();
        if (taken)
            throw plain::Error("the note's number is taken");
        std::string v[7];
        rxCustomer_->bind(1, customer);
        if (rxCustomer_->step())
            for (int i = 0; i < 7; ++i)
                v[i] = textOf(*rxCustomer_, i);
        rxCustomer_->reset();
        // An empty text goes as none, as the posting binds it.
        const auto t = [&](int i, const std::string& x) {
            // sqlite3 keeps bindings across a reset. Without the explicit null an empty field
            // would be stored with the text of the prescription inserted before it.
            if (x.empty())
                rxInsert_->bindNull(i);
            else
                rxInsert_->bind(i, x);
        };
        rxInsert_->bind(1, id).bind(2, rq.get()).bind(8, v[4] + " " + v[5]);
        const std::string* texts[] = {&customer,     &v[0],         &v[1],         &v[2],         &v[3],
                                      &v[6],         &defaults_[0], &defaults_[1], &defaults_[2], &defaults_[4],
                                      &defaults_[3], &bmbm,         &bmmc,         &zdr};
        // Entry i is the parameter number for texts[i], so the two lists must keep the same length
        // and order. Numbers 1, 2 and 8 are missing because they are bound above.
        const int at[] = {3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17};
        for (int i = 0; i < 14; ++i)
            t(at[i], *texts[i]);
        rxInsert_->run();
        rxLines_->bind(1, id);
        rxLines_->run();
        std::vector<std::string> parts;
        rxContent_->bind(1, id);
        while (rxContent_->step())
            parts.push_back(textOf(*rxContent_, 0) + " " + generalText(rxContent_->number(1)) + textOf(*rxContent_, 2) +
                            " " + textOf(*rxContent_, 3) + " " + std::string(rxContent_->text(4)).substr(0, 10));
        rxContent_->reset();
        rxNote_->bind(1, contentText(parts)).bind(2, id);
        rxNote_->run();
    }

    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "note");
        const auto ht = [&](int col) { return trimmed(std::string(header_->text(col)).c_str()); };
        const std::string customer = ht(0), dept = ht(1), order = ht(2);
        const double owed = header_->number(3), yjs = header_->number(4), bcjf = header_->number(5), dxjf = header_->number(6);
        const std::string linked = ht(7);
        header_->reset();

        // All lines are read and the cursor is closed before the loop starts, because the loop
        // updates SFSL in the same table.
        std::vector<Line> lines;
        lines_->bind(1, id);
        while (lines_->step()) {
            Line l;
            const auto t = [&](int col) { return trimmed(std::string(lines_->text(col)).c_str()); };
            l.NB = t(0);
            l.key = {dept, t(2), t(1), t(4), t(5)};
            l.CKMC = t(3);
            l.CB = t(6);
            l.SL = lines_->number(7);
            l.XSCB = lines_->number(8);
            l.dates.push_back(plain::keep(*lines_, 9));
            l.dates.push_back(plain::keep(*lines_, 10));
            l.kept = !lines_->isNull(11);
            l.SFSL = lines_->number(11);
            lines.push_back(std::move(l));
        }
        lines_->reset();
        std::vector<OrderLine> orderLines;
        if (!order.empty()) {
            orderHeader_->bind(1, order);
            orderHeader_->step();
            orderHeader_->reset();
            order_->bind(1, order);
            while (order_->step())
                orderLines.push_back({std::string(order_->text(0)), trimmed(std::string(order_->text(1)).c_str()),
                                      order_->number(2), order_->number(3)});
            order_->reset();
            std::stable_sort(orderLines.begin(), orderLines.end(),
                             [](const OrderLine& a, const OrderLine& b) { return a.YPBM < b.YPBM; });
        }

        const int sign = approve ? 1 : -1;
        // Unlike PgReference, which gathers the changes and writes each table once, this reads and
        // writes the rows line by line. A later line on the same stock row reads what the one
        // before it stored, and both ways end with the same figures.
        for (int r = int(lines.size()) - 1; r >= 0; --r) {
            const Line& l = lines[size_t(r)];
            if (l.CB == "N")
                continue;
            const std::string& code = std::get<2>(l.key);
            const auto bindKey = [&](plain::LiteStmt& s) {
                s.bind(20, std::get<0>(l.key)).bind(21, std::get<1>(l.key)).bind(22, code).bind(23, std::get<3>(l.key)).bind(24, std::get<4>(l.key));
            };
            bindKey(*read_);
            // The stock row is made when it is first needed and read once more, so that its
            // starting figures are the table's defaults. If CKBM, YPBM or a batch number differs
            // in any way, this makes a separate row.
            if (!read_->step()) {
                read_->reset();
                bindKey(*make_);
                make_->bind(1, l.CKMC);
                make_->run();
                bindKey(*read_);
                if (!read_->step())
                    throw plain::Error("the stock row just made cannot be read");
            }
            Figures f{read_->number(0), read_->number(1), read_->number(2)};
            read_->reset();
            const double before = f.KYSL;
            f.KCSL = rounded(f.KCSL - sign * rounded(l.SL, 4), 4);
            f.KYSL = rounded(f.KYSL - sign * rounded(l.SL, 4), 4);
            f.KCJE = rounded(f.KCJE - sign * rounded(l.XSCB, 4), 4);
            if (f.KYSL < 0)
                throw plain::Error("available stock " + std::to_string(before) + " would go negative");
            const bool cost = f.KCSL > 0;
            plain::LiteStmt& w = cost ? *outCost_ : *out_;
            w.bind(1, f.KCSL).bind(2, f.KYSL).bind(3, f.KCJE).bind(4, l.dates[0].get()).bind(5, l.dates[1].get());
            if (cost)
                w.bind(6, rounded(rounded(f.KCJE / f.KCSL, kPriceDecimals), 4));
            bindKey(w);
            // run gives the number of rows changed, and the full key must match exactly one.
            if (w.run() != 1)
                throw plain::Error("the stock row was not written");

            if (order.empty())
                continue;
            OrderLine* o = orderLineOf(orderLines, code);
            if (!o)
                continue;
            const double sl = rounded(l.SL, 2);
            const double released = releasedBy(approve, sl, *o, l.kept, l.SFSL);
            if (approve)
                keep_->bind(1, released);
            else
                keep_->bindNull(1);
            keep_->bind(2, id).bind(3, l.NB);
            keep_->run();
            if (released <= 0)
                continue;
            reserved_->bind(1, dept).bind(2, code).bind(3, order);
            // The row's figures and its RKPH are copied before the reset, which ends the access to
            // them. Only the first row is taken, so RKPH goes into the update to reach that same
            // row.
            if (reserved_->step()) {
                double ydsl = reserved_->number(0), kysl = reserved_->number(1);
                const std::string rkph(reserved_->text(2));
                reserved_->reset();
                release(approve, released, ydsl, kysl);
                reservation_->bind(1, ydsl).bind(2, kysl).bind(3, dept).bind(4, code).bind(5, order).bind(6, rkph);
                reservation_->run();
            } else {
                reserved_->reset();
            }
            // The in-memory copy changes along with the table. A second line of the same medicine
            // works from it, as the order's lines are not read again.
            o->YFSL = rounded(o->YFSL + sign * sl, 2);
            o->WFSL = rounded(o->WFSL - sign * sl, 2);
            orderLine_->bind(1, o->YFSL).bind(2, o->WFSL).bind(3, order).bind(4, o->NB);
            orderLine_->run();
        }
        codes_->bind(1, approve ? "T" : "F").bind(2, id);
        codes_->run();

        partner_->bind(1, customer);
        if (!partner_->step())
            throw plain::Error("the customer is gone");
        Member m{partner_->number(0), partner_->number(1), partner_->number(2), partner_->number(3),
                 partner_->number(4), partner_->number(5), partner_->number(6), int(partner_->integer(7))};
        partner_->reset();
        if (owed != 0) {
            m.YINSYE = rounded(m.YINSYE + sign * owed, 2);
            receivable_->bind(1, m.YINSYE).bind(2, rounded(m.YINSYE - m.YUSYE - m.YINFYE + m.YUFYE, 2)).bind(3, customer);
            receivable_->run();
        }
        if (m.DWLX == 3) {
            m.LJXF = rounded(m.LJXF + sign * yjs, 2);
            m.LJJF = rounded(m.LJJF + sign * bcjf, 2);
            m.DXJF = rounded(m.DXJF + sign * dxjf, 2);
            plain::LiteStmt& s = approve ? *memberDated_ : *member_;
            // With the seeded note LJXF rises by 100, LJJF by 10 and SYJF becomes 10. Parameter 6
            // is bound just for approval, because member_ does not have it.
            s.bind(1, m.LJXF).bind(2, m.LJJF).bind(3, m.DXJF).bind(4, rounded(rounded(m.LJJF - m.DXJF, 0), 2)).bind(5, customer);
            if (approve)
                s.bind(6, "2024-05-06 00:00:00");
            s.run();
        }
        if (prescribing_)
            prescribe(id, approve);
        std::vector<std::string> lists;
        vouchers_->bind(1, id);
        // The lists are copied out first, so the query is closed before DJQ_MX is updated.
        while (vouchers_->step())
            lists.emplace_back(vouchers_->text(0));
        vouchers_->reset();
        for (const std::string& list : lists)
            for (const std::string& hm : voucherNumbers(list)) {
                plain::LiteStmt& s = approve ? *use_ : *free_;
                s.bind(1, id).bind(2, hm);
                // A number that appears twice fails on its second turn, because the first one has
                // set ZT to 1. On reversal a voucher that is not this note's is passed over.
                if (s.run() < 1 && approve)
                    throw plain::Error("voucher " + hm + " is taken");
            }
        if (!linked.empty()) {
            plain::LiteStmt& s = approve ? *used_ : *unused_;
            s.bind(1, linked);
            if (!approve)
                s.bind(2, id);
            s.run();
        }
    }

    // The connection is declared before the statements and so is destroyed after them: sqlite3
    // needs its statements finalized before the connection can close.
    plain::Lite c_;
    bool prescribing_;
    std::vector<std::string> defaults_;  // CFLY, CFLX, CFYS, TPRY, SFYS once read
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, read_, make_, out_, outCost_, orderHeader_, order_, reserved_, keep_,
        reservation_, orderLine_, codes_, partner_, receivable_, member_, memberDated_, vouchers_, use_, free_, used_,
        unused_, rxHeader_, rxLinked_, rxDefault_, rxDropLines_, rxDrop_, rxTaken_, rxCustomer_, rxInsert_, rxLines_,
        rxContent_, rxNote_;
};

using Reference = EitherReference<PgReference, LiteReference>;

struct PgPrescribing : PgReference {
    // Fixes the flag, so that this type too can be made from the connection parameters alone.
    explicit PgPrescribing(const db::ConnectParams& p) : PgReference(p, true) {}
};
struct LitePrescribing : LiteReference {
    explicit LitePrescribing(const db::ConnectParams& p) : LiteReference(p, true) {}
};
using PrescribingReference = EitherReference<PgPrescribing, LitePrescribing>;

void post(db::Connection& c, const QString& id, bool approve) { posting(c, rules(), id, approve); }

// The note's posting with its prescription; the default is held from the first approval on.
void postPrescribing(db::Connection& c, const QString& id, bool approve)
{
    // Made once, on the first call, and shared by all later ones. This lets the
    // AutomaticPrescription keep its default between postings, as defaults_ does in the
    // references.
    static const sales::SalesDeliveryRules prescribing = [] {
        sales::SalesDeliveryRules r = rules();
        // The shared pointer is captured by value, so copies of the rules, and of the function
        // inside them, all use the same object. "DEF" is the ID of the prescription that SalesSet
        // inserts.
        auto made = std::make_shared<sales::AutomaticPrescription>([] { return QStringLiteral("DEF"); });
        r.automaticPrescription = [made](db::Connection& connection, const QString& note, bool approve, bool prescription,
                                         const QString& saleType) {
            made->post(connection, note, approve, true, prescription, saleType);
        };
        return r;
    }();
    posting(c, prescribing, id, approve);
}

std::string stockIsWhatWasThereLessTheSales(db::Connection& c)
{
    // SCPH 'B1' leaves out the reservation rows, which carry an order's ID there. The sales are
    // summed over all approved notes of the set, whichever side posted them.
    const double stock = db::scalar(c, "select sum(KCSL) from KC_KCDTB where BMBM='01' and SCPH='B1'").toDouble();
    const double sold =
        db::scalar(c, "select sum(M.SL) from XSD_MX M join XSD_ZB Z on Z.ID=M.ID where Z.SH='T'").toDouble();
    // All quantities here are whole numbers far below 2^53, so the doubles are exact and can be
    // compared directly. With just the eight workstation notes approved, 8 x 50 x 2 = 800 are sold
    // and 199999200 must be left.
    if (stock != kStock * kMedicines - sold)
        return "stock " + std::to_string(stock) + " is not what was there less " + std::to_string(sold);
    return {};
}

void prescribingPair(benchmark::State& state, db::Kind kind)
{
    PostPair<PrescribingSet, PrescribingReference>(state, kind, postPrescribing);
}
void prescribingRowChanges(benchmark::State& state, db::Kind kind)
{
    SameRowChanges<PrescribingSet, PrescribingReference>(state, kind, postPrescribing,
                                                         PrescribingSet::projectDocument(kPrescribedLines));
}
void workstations(benchmark::State& state, db::Kind kind)
{
    Workstations<SalesSet>(state, kind, post, "XSD_ZB", kWorkstations, stockIsWhatWasThereLessTheSales);
}

// The library calls a Setup function once before it starts a run's threads, so the shared set is
// asked for here and not first by eight threads at once.
void makeSQLite(const benchmark::State&) { shared<SalesSet>(db::Kind::SQLite); }
void makePostgreSQL(const benchmark::State&) { shared<SalesSet>(db::Kind::PostgreSQL); }

void BM_PrescribingSQLite(benchmark::State& s) { prescribingPair(s, db::Kind::SQLite); }
void BM_PrescribingPostgreSQL(benchmark::State& s) { prescribingPair(s, db::Kind::PostgreSQL); }
void BM_PrescribingRowChangesSQLite(benchmark::State& s) { prescribingRowChanges(s, db::Kind::SQLite); }
void BM_PrescribingRowChangesPostgreSQL(benchmark::State& s) { prescribingRowChanges(s, db::Kind::PostgreSQL); }
void BM_WorkstationsSQLite(benchmark::State& s) { workstations(s, db::Kind::SQLite); }
void BM_WorkstationsPostgreSQL(benchmark::State& s) { workstations(s, db::Kind::PostgreSQL); }

// The constant exists for its initializer: PostingRuns is called while the program starts, before
// main runs the benchmarks. Its value is not read.
[[maybe_unused]] const bool registered = PostingRuns<SalesSet, SalesSet, Reference>("SalesDelivery", post, kSizes, 200);
// One iteration is enough, since this compares the rows of the two sides and does not measure.
BENCHMARK(BM_PrescribingRowChangesSQLite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrescribingRowChangesPostgreSQL)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// The second argument is the synchronous level, 2 for FULL and 1 for NORMAL. Real time is used
// because much of a posting is spent waiting for the disk or the server, which CPU time would not
// show.
BENCHMARK(BM_PrescribingSQLite)->Args({kPrescribedLines, 2})->Args({kPrescribedLines, 1})->ArgNames({"lines", "synchronous"})->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PrescribingPostgreSQL)->Args({kPrescribedLines, 2})->ArgNames({"lines", "synchronous"})->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WorkstationsSQLite)->ArgName("synchronous")->Arg(2)->Arg(1)->Setup(makeSQLite)->Threads(kWorkstations)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WorkstationsPostgreSQL)->Setup(makePostgreSQL)->Threads(kWorkstations)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
