// The sales return's benchmark set and its hand-written references, shared by the back office's
// return (SalesReturnBench) and the till's (TillReturnBench), which post the same rows: a member's
// returns of 1, 20 or 200 lines, 2 of each medicine back into batch B1 and the last line into a
// batch no row holds yet; the references in the plain C libraries (libpq: the same reads and
// locks as the posting, then one statement over arrays per table; sqlite3: prepared statements
// reused per row in one write transaction).
#pragma once

#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "SameRows.h"

#include <QDate>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench::returns {

// At least the largest entry of kSizes, as line m of a return takes medicine m.
constexpr int kMedicines = 200;
constexpr int kSizes[] = {1, 20, 200};
// The returns W0 to W7 have the same 50 medicines. Lines for Y000 to Y048 go into the same B1
// rows, so workstations posting at once meet on these rows, while each last line has a batch of
// its own.
constexpr int kWorkstationLines = 50;
constexpr int kWorkstations = 8;
// Large against the 2 that a line moves, so the B1 rows stay well above 0 through many postings in
// a row.
constexpr double kStock = 1000000;
// The unit cost is rounded to this many places first and only then written with 4, so 5.126 is
// stored as 5.1300.
constexpr int kPriceDecimals = 2;
// Both references write this day as a literal into ZJXFRQ on reversal, so a change here has to be
// made there too.
const QDate kSessionDate(2024, 5, 6);

// Fills one database with a member, stocked medicines and unapproved returns. Each size has a P
// and an H document of the same content, and every document's last line names a batch built from
// its ID, so no two documents share that stock row.
struct ReturnSet : BenchDatabase {
    explicit ReturnSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        // Stays false until the commit, so a set that was only partly built is not taken for a
        // usable one.
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        // DWLX 3 makes the references write the consumption figures too. The high starting totals
        // leave room: an approval takes 100 off LJXF, so it would take 10,000 of them without a
        // reversal to reach 0.
        conn.execute("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YINSYE, YUSYE, YINFYE, YUFYE, WLYE, LJXF, LJJF, DXJF, "
                     "SYJF) values ('C1', '王会员', 3, 'T', 0, 0, 0, 0, 0, 1000000, 1000000, 0, 1000000)");
        for (int m = 0; m < kMedicines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'M')", {{"bm", medicine(m)}});
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT, "
                           "RKRQ) values ('01', 'K1', '主库', :bm, 'B1', 'R1', :q, :q, 0, :v, 5, 0, '2024-01-02 00:00:00')",
                     {{"bm", medicine(m)}, {"q", kStock}, {"v", kStock * 5}});
        }
        for (const int n : kSizes) {
            store(projectDocument(n), n);
            store(referenceDocument(n), n);
        }
        for (int w = 0; w < kWorkstations; ++w)
            store(QStringLiteral("W%1").arg(w), kWorkstationLines);
        t.commit();
        // Taken after the commit, so that a connection opened from it finds the rows.
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;
    static QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 3, 10, QLatin1Char('0')); }
    static QString projectDocument(int lines) { return QStringLiteral("P%1").arg(lines); }
    static QString referenceDocument(int lines) { return QStringLiteral("H%1").arg(lines); }
    // The return: 2 of each medicine back into batch B1, the last line into a batch of its own
    // that no row holds.
    void store(const QString& id, int lines)
    {
        // The amounts that the references read back are WJS 50 (owed), YJS 100, BCJF 10 and DXJF
        // 0.
        db::exec(conn, "insert into XTD_ZB (ID, RQ, DWBM, DWMC, BMBM, SH, YJS, ZJE, XJS, EJS, WJS, BCJF, DXJF, CZJE, LX) "
                       "values (:id, '2024-05-06 09:00:00', 'C1', '王会员', '01', 'F', 100, 100, 50, 50, 50, 10, 0, 0, "
                       "'零售')",
                 {{"id", id}});
        // 2 pieces with a cost of 10 come back at 5 each, the cost already in stock, so CBJJ keeps
        // its value. In a return of one line the first line is also the last: it goes to the new
        // batch and B1 is not touched.
        for (int m = 0; m < lines; ++m)
            db::exec(conn, "insert into XTD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, XSCB, "
                           "CBJJ, SCRQ, YXQX, YXQZ) values (:id, :nb, :nb, :yp, :yp, 'M', 'K1', '主库', :ph, 'R1', 2, 8, 16, "
                           "10, 5, '2024-01-01 00:00:00', 720, '2026-01-31 00:00:00')",
                     {{"id", id}, {"nb", m + 1}, {"yp", medicine(m)}, {"ph", m == lines - 1 ? "N" + id : QStringLiteral("B1")}});
        // Gives the posting one code row to mark; its SH follows the state of the return.
        db::exec(conn, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('XTD', :id, 'U1', :id, 1, 'F')",
                 {{"id", id}});
    }
};

// The customer's figures the posting moves.
struct Member {
    // The order matches the columns of the partner query, since both references fill the struct by
    // position. YINSYE, YUSYE and YUFYE are not moved; they are needed to work out WLYE.
    double YINSYE = 0, YUSYE = 0, YINFYE = 0, YUFYE = 0, LJXF = 0, LJJF = 0, DXJF = 0;
    int DWLX = 0;
};

// What is owed to the customer moves by the open amount (approval adds); a member's consumption
// goes back (approval subtracts). Returns the values to write, each at 2 places.
void moveMember(Member& m, bool approve, double owed, double yjs, double bcjf, double dxjf)
{
    const int sign = approve ? 1 : -1;
    // For the set's return, approval takes YINFYE from 0 to 50, LJXF from 1000000 to 999900 and
    // LJJF from 1000000 to 999990, and leaves DXJF at 0. The reversal restores them. The caller
    // decides which of the figures are written.
    m.YINFYE = rounded(m.YINFYE + sign * owed, 2);
    m.LJXF = rounded(m.LJXF - sign * yjs, 2);
    m.LJJF = rounded(m.LJJF - sign * bcjf, 2);
    m.DXJF = rounded(m.DXJF - sign * dxjf, 2);
}

// The return's approval and reversal through libpq: the same reads and locks as the posting, then
// each table written by one statement over arrays (unnest), whatever the size.
class PgReference {
public:
    // till: the till's approval, which first reads the sale the return is of.
    explicit PgReference(const db::ConnectParams& p, bool till = false) : c_(p), till_(till)
    {
        // Matches only while the return is still in the old state, so a repeated approval changes
        // no row.
        c_.prepare("claim", "update XTD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4");
        c_.prepare("sale", "select ID_XSD from XTD_ZB where ID=$1");
        c_.prepare("header", "select DWBM, BMBM, RQ, WJS, YJS, BCJF, DXJF from XTD_ZB where ID=$1");
        // The columns are read by position further down: 6 is CB, 7 the quantity, 8 the cost, and
        // 9 to 11 are copied to the stock row.
        c_.prepare("lines", "select NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, XSCB, SCRQ, YXQX, YXQZ from XTD_MX "
                            "where ID=$1 order by NB");
        // Rows skipped by the conflict clause are not returned, so the result lists exactly the
        // rows this transaction made.
        c_.prepare("make", "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select * from "
                           "unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[]) "
                           "on conflict do nothing returning BMBM, CKBM, YPBM, SCPH, RKPH");
        // The fixed order keeps two returns that share stock rows from locking them crosswise.
        c_.prepare("lock", "select BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE from KC_KCDTB "
                           "where (BMBM, CKBM, YPBM, SCPH, RKPH) in (select * from unnest($1::text[], $2::text[], "
                           "$3::text[], $4::text[], $5::text[])) order by BMBM, CKBM, YPBM, SCPH, RKPH for update");
        // The stock rows, a row just made dated by the return's day.
        c_.prepare("in", (std::string("update KC_KCDTB t set KCSL=v.kcsl, KYSL=v.kysl, KCJE=v.kcje, SCRQ=v.scrq, "
                                      "YXQX=v.yxqx, YXQZ=v.yxqz, CBJJ=coalesce(v.cbjj, t.CBJJ), RKRQ=case when v.made "
                                      "then $14::timestamp else t.RKRQ end from unnest($1::text[], $2::text[], $3::text[], "
                                      "$4::text[], $5::text[], $6::numeric[], $7::numeric[], $8::numeric[], "
                                      "$9::timestamp[], $10::integer[], $11::timestamp[], $12::numeric[], $13::boolean[]) "
                                      "as v(bmbm, ckbm, ypbm, scph, rkph, kcsl, kysl, kcje, scrq, yxqx, yxqz, cbjj, made) "
                                      "where") + kStockJoin).c_str());
        // Only takes the locks, in code order; nothing is written to these rows here.
        c_.prepare("medicines", "select BM from BM_YP where BM = any($1::text[]) order by BM for update");
        c_.prepare("codes", "update JG_JGDTB set SH=$1 where DJLX='XTD' and DJID=$2");
        c_.prepare("partner", "select YINSYE, YUSYE, YINFYE, YUFYE, LJXF, LJJF, DXJF, DWLX from BM_WLDW where BM=$1 "
                              "for update");
        // What is owed and the member's figures in one: a column without a value keeps its own.
        c_.prepare("customer", "update BM_WLDW set YINFYE=coalesce($1::numeric, YINFYE), WLYE=coalesce($2::numeric, WLYE), "
                               "LJXF=coalesce($3::numeric, LJXF), LJJF=coalesce($4::numeric, LJJF), "
                               "DXJF=coalesce($5::numeric, DXJF), SYJF=coalesce($6::numeric, SYJF), "
                               "ZJXFRQ=coalesce($7::timestamp, ZJXFRQ) where BM=$8");
    }

    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); });
    }

private:
    // A stock row as the last line left it.
    struct Written {
        // line is the last line applied to the row, -1 while there is none. An empty cbjj means
        // that no line left a quantity above 0, and the row then keeps its stored cost.
        Figures f;
        int line = -1;
        std::string cbjj;
        bool made = false;
    };

    // Locks are taken in a fixed order: the return itself, the stock rows, the medicines, the
    // codes, the customer. All figures are worked out in memory between the locks and the single
    // update per table.
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(c_, id, approve);
        // A return that names a sale is refused here. The reversal skips this read.
        if (till_ && approve && !trimmed(c_.exec("sale", {id.c_str()}).text(0, 0)).empty())
            throw plain::Error("the reference covers no return of a sale");
        const plain::PgResult h = plain::header(c_, id, "return");
        const std::string customer = trimmed(h.text(0, 0)), dept = trimmed(h.text(0, 1)), date = h.text(0, 2);
        const plain::PgResult l = c_.exec("lines", {id.c_str()});
        const int n = l.rows();
        std::vector<StockKey> keys(static_cast<size_t>(n));
        std::map<StockKey, std::string> all;
        for (int r = 0; r < n; ++r) {
            // Each line gets a key, so that keys[r] always belongs to line r. Lines with CB 'N'
            // are left out of the map and touch no stock. When several lines share a key, the
            // first one supplies CKMC for a row that has to be made.
            keys[size_t(r)] = {dept, trimmed(l.text(r, 2)), trimmed(l.text(r, 1)), trimmed(l.text(r, 4)), trimmed(l.text(r, 5))};
            if (trimmed(l.text(r, 6)) != "N")
                all.emplace(keys[size_t(r)], trimmed(l.text(r, 3)));
        }
        const std::array<std::string, 6> arrays = stockRowArrays(all);
        std::map<StockKey, Written> rows;
        if (!all.empty()) {
            const plain::PgResult m = c_.exec("make", {arrays[0].c_str(), arrays[1].c_str(), arrays[2].c_str(),
                                                       arrays[3].c_str(), arrays[4].c_str(), arrays[5].c_str()});
            // Skips array 2, which holds CKMC: it is needed to make a row but is no part of the
            // key.
            const plain::PgResult s = c_.exec("lock", {arrays[0].c_str(), arrays[1].c_str(), arrays[3].c_str(),
                                                       arrays[4].c_str(), arrays[5].c_str()});
            // Read after the insert, so the rows just made are here as well; the loop below can
            // therefore look them up with at().
            for (int r = 0; r < s.rows(); ++r)
                rows[{s.text(r, 0), s.text(r, 1), s.text(r, 2), s.text(r, 3), s.text(r, 4)}].f =
                    Figures{s.number(r, 5), s.number(r, 6), s.number(r, 7)};
            for (int r = 0; r < m.rows(); ++r)
                rows.at({m.text(r, 0), m.text(r, 1), m.text(r, 2), m.text(r, 3), m.text(r, 4)}).made = true;
        }
        // The medicines whose has-stock mark the lines change (a row's available stock reaching or
        // leaving 0) are held after the rows, as the posting holds them.
        {
            const int sign = approve ? 1 : -1;
            // The lines are summed per row first, because only the total decides whether the mark
            // changes. A row with 0 available that gets 2 passes the test, while a B1 row going
            // from 1000000 to 1000002 does not.
            std::map<StockKey, double> moved;
            for (int r = 0; r < n; ++r)
                if (trimmed(l.text(r, 6)) != "N")
                    moved[keys[size_t(r)]] += sign * rounded(l.number(r, 7), 4);
            std::vector<std::string> marked;
            for (const auto& [k, delta] : moved) {
                const double before = rows.at(k).f.KYSL;
                if ((before > 0) != (rounded(before + delta, 4) > 0))
                    marked.push_back(std::get<2>(k));
            }
            // A medicine can have several rows that change, so the codes are sorted and repeats
            // dropped.
            std::sort(marked.begin(), marked.end());
            marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
            if (!marked.empty())
                c_.exec("medicines", {pgArray(marked).c_str()});
        }

        // The lines from the last to the first, each row kept as the last line leaves it.
        const int sign = approve ? 1 : -1;
        // The direction decides the result when lines share a row: the line applied last is the
        // one with the lowest NB, and its dates are the ones written.
        for (int r = n - 1; r >= 0; --r) {
            if (trimmed(l.text(r, 6)) == "N")
                continue;
            Written& w = rows.at(keys[size_t(r)]);
            Figures& f = w.f;
            const double before = f.KYSL;
            const double quantity = rounded(l.number(r, 7), 4);
            // Quantity and cost move together. On approval a B1 row goes from 1000000 pieces worth
            // 5000000 to 1000002 worth 5000010.
            f.KCSL = rounded(f.KCSL + sign * quantity, 4);
            f.KYSL = rounded(f.KYSL + sign * quantity, 4);
            f.KCJE = rounded(f.KCJE + sign * rounded(l.number(r, 8), 4), 4);
            // Tested after each line and not just at the end. A reversal takes the goods out
            // again, so it fails when less is available than the return brought in.
            if (f.KYSL < 0)
                throw plain::Error("available stock " + std::to_string(before) + " would go negative");
            w.line = r;
            // Avoids a division by 0: when a reversal empties a row, no new cost is worked out. A
            // new batch with 2 pieces worth 10 gets 5.0000.
            if (f.KCSL > 0)
                w.cbjj = decimal(rounded(f.KCJE / f.KCSL, kPriceDecimals), 4);
        }
        // One array per column, matched by position in the update. Every row has to add to all of
        // them, with a null where it has no value, or the columns would shift against each other.
        std::array<PgArray, 5> key;
        PgArray figures[3], columns[3], cbjj, made;
        int count = 0;
        for (const auto& [k, w] : rows) {
            if (w.line < 0)
                continue;
            ++count;
            addKey(key, k);
            figures[0].add(decimal(w.f.KCSL, 4));
            figures[1].add(decimal(w.f.KYSL, 4));
            figures[2].add(decimal(w.f.KCJE, 4));
            // The line's date columns go in as they are, nulls included, and overwrite those of
            // the row.
            for (int i = 0; i < 3; ++i)
                columns[i].add(l.isNull(w.line, 9 + i) ? nullptr : l.text(w.line, 9 + i));
            cbjj.add(w.cbjj.empty() ? nullptr : w.cbjj.c_str());
            made.add(w.made ? "t" : "f");
        }
        // The affected count shows a row that the join did not match; without this check its
        // figures would be lost silently.
        if (count > 0 &&
            c_.exec("in", {key[0].c_str(), key[1].c_str(), key[2].c_str(), key[3].c_str(), key[4].c_str(), figures[0].c_str(),
                           figures[1].c_str(), figures[2].c_str(), columns[0].c_str(), columns[1].c_str(), columns[2].c_str(),
                           cbjj.c_str(), made.c_str(), date.c_str()})
                    .affected() != count)
            throw plain::Error("a stock row was not written");
        c_.exec("codes", {approve ? "T" : "F", id.c_str()});

        const plain::PgResult p = c_.exec("partner", {customer.c_str()});
        if (p.rows() != 1)
            throw plain::Error("the customer is gone");
        Member m{p.number(0, 0), p.number(0, 1), p.number(0, 2), p.number(0, 3), p.number(0, 4), p.number(0, 5),
                 p.number(0, 6), int(p.integer(0, 7))};
        const double owed = h.number(0, 3);
        moveMember(m, approve, owed, h.number(0, 4), h.number(0, 5), h.number(0, 6));
        // The strings must live as long as the pointers in values, which point into them, so both
        // are declared outside the branches. A pointer left null makes the update keep the column.
        std::string v[6];
        const char* values[7] = {};
        if (owed != 0) {
            v[0] = decimal(m.YINFYE, 2);
            // Uses the YINFYE just moved: 0 - 0 - 50 + 0 gives -50.00 after the approval.
            v[1] = decimal(m.YINSYE - m.YUSYE - m.YINFYE + m.YUFYE, 2);
            values[0] = v[0].c_str();
            values[1] = v[1].c_str();
        }
        if (m.DWLX == 3) {
            v[2] = decimal(m.LJXF, 2);
            v[3] = decimal(m.LJJF, 2);
            v[4] = decimal(m.DXJF, 2);
            // The points left are rounded to a whole number before they are formatted: 999990 - 0
            // is written as 999990.00.
            v[5] = decimal(rounded(m.LJJF - m.DXJF, 0), 2);
            for (int i = 2; i < 6; ++i)
                values[i] = v[i].c_str();
            // The reversal books the consumption again, on the session's day.
            if (!approve)
                values[6] = "2024-05-06 00:00:00";
        }
        // With nothing owed and no member there is nothing to change, and the update is left out.
        if (owed != 0 || m.DWLX == 3)
            c_.exec("customer", {values[0], values[1], values[2], values[3], values[4], values[5], values[6], customer.c_str()});
    }

    plain::Pg c_;
    bool till_;
};

// The same through sqlite3 in one write transaction (BEGIN IMMEDIATE keeps every other writer out).
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p, bool till = false) : c_(p), till_(till)
    {
        claim_ = c_.prepare("update XTD_ZB set SH=?1, SHR=?2 where ID=?3 and SH=?4");
        sale_ = c_.prepare("select ID_XSD from XTD_ZB where ID=?1");
        header_ = c_.prepare("select DWBM, BMBM, RQ, WJS, YJS, BCJF, DXJF from XTD_ZB where ID=?1");
        lines_ = c_.prepare("select NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, XSCB, SCRQ, YXQX, YXQZ from XTD_MX "
                            "where ID=?1 order by NB");
        // The key starts at parameter 20, clear of the values from 1 to 7, so one binding function
        // serves every stock statement.
        const std::string key = " where BMBM=?20 and CKBM=?21 and YPBM=?22 and SCPH=?23 and RKPH=?24";
        read_ = c_.prepare("select KCSL, KYSL, KCJE from KC_KCDTB" + key);
        make_ = c_.prepare("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (?20, ?21, ?1, ?22, ?23, ?24) "
                           "on conflict do nothing");
        // Used when no quantity is left, so that CBJJ keeps its value; inCost_ is the same update
        // with the cost added.
        in_ = c_.prepare("update KC_KCDTB set KCSL=?1, KYSL=?2, KCJE=?3, SCRQ=?4, YXQX=?5, YXQZ=?6" + key);
        inCost_ = c_.prepare("update KC_KCDTB set KCSL=?1, KYSL=?2, KCJE=?3, SCRQ=?4, YXQX=?5, YXQZ=?6, CBJJ=?7" + key);
        dated_ = c_.prepare("update KC_KCDTB set RKRQ=?1" + key);
        codes_ = c_.prepare("update JG_JGDTB set SH=?1 where DJLX='XTD' and DJID=?2");
        partner_ = c_.prepare("select YINSYE, YUSYE, YINFYE, YUFYE, LJXF, LJJF, DXJF, DWLX from BM_WLDW where BM=?1");
        owed_ = c_.prepare("update BM_WLDW set YINFYE=?1, WLYE=?2 where BM=?3");
        member_ = c_.prepare("update BM_WLDW set LJXF=?1, LJJF=?2, DXJF=?3, SYJF=?4 where BM=?5");
        // The date is parameter 6 although it stands before the key, so the first five bindings
        // are the same as for member_.
        memberDated_ = c_.prepare("update BM_WLDW set LJXF=?1, LJJF=?2, DXJF=?3, SYJF=?4, ZJXFRQ=?6 where BM=?5");
    }
    // Any level but 1 gives FULL, and SQLite accepts the change only outside a transaction.
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }

    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          // These can be left on a row by a throw and would then refuse the
                          // bindings of the next post.
                          for (auto* s : {sale_.get(), claim_.get(), header_.get(), lines_.get(), read_.get(), partner_.get()})
                              s->reset();
                      });
    }

private:
    // A copy of one line, since sqlite3 steps only forward and the stock loop runs from the last
    // line to the first.
    struct Line {
        StockKey key;
        std::string CKMC, CB;
        double SL = 0, XSCB = 0;
        std::vector<plain::LiteValue> values;  // SCRQ, YXQX, YXQZ as read
    };

    // Same result as the libpq version, but row by row: each line reads its stock row, changes it
    // and writes it back. A second line on the same row therefore starts from what the first one
    // wrote.
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        if (till_ && approve) {
            sale_->bind(1, id);
            const bool ofASale = sale_->step() && !trimmed(std::string(sale_->text(0)).c_str()).empty();
            // Reset before the throw, as the answer is already held in ofASale.
            sale_->reset();
            if (ofASale)
                throw plain::Error("the reference covers no return of a sale");
        }
        plain::header(*header_, id, "return");
        const auto ht = [&](int col) { return trimmed(std::string(header_->text(col)).c_str()); };
        const std::string customer = ht(0), dept = ht(1);
        // Kept as a value of its own because it is bound to dated_ long after the header statement
        // is reset.
        const plain::LiteValue date = plain::keep(*header_, 2);
        const double owed = header_->number(3), yjs = header_->number(4), bcjf = header_->number(5), dxjf = header_->number(6);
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
            l.XSCB = lines_->number(8);
            for (int col : {9, 10, 11})
                l.values.push_back(plain::keep(*lines_, col));
            lines.push_back(std::move(l));
        }
        lines_->reset();

        const int sign = approve ? 1 : -1;
        for (int r = int(lines.size()) - 1; r >= 0; --r) {
            const Line& l = lines[size_t(r)];
            if (l.CB == "N")
                continue;
            const auto bindKey = [&](plain::LiteStmt& s) {
                s.bind(20, std::get<0>(l.key)).bind(21, std::get<1>(l.key)).bind(22, std::get<2>(l.key))
                    .bind(23, std::get<3>(l.key)).bind(24, std::get<4>(l.key));
            };
            bool made = false;
            bindKey(*read_);
            if (!read_->step()) {
                read_->reset();
                bindKey(*make_);
                make_->bind(1, l.CKMC);
                // One changed row means that the insert took place; only then is the row dated
                // further down.
                made = make_->run() == 1;
                bindKey(*read_);
                if (!read_->step())
                    throw plain::Error("the stock row just made cannot be read");
            }
            Figures f{read_->number(0), read_->number(1), read_->number(2)};
            read_->reset();
            const double before = f.KYSL;
            f.KCSL = rounded(f.KCSL + sign * rounded(l.SL, 4), 4);
            f.KYSL = rounded(f.KYSL + sign * rounded(l.SL, 4), 4);
            f.KCJE = rounded(f.KCJE + sign * rounded(l.XSCB, 4), 4);
            if (f.KYSL < 0)
                throw plain::Error("available stock " + std::to_string(before) + " would go negative");
            const bool cost = f.KCSL > 0;
            // Both statements share parameters 1 to 6 and the key, so the choice only adds
            // parameter 7.
            plain::LiteStmt& w = cost ? *inCost_ : *in_;
            w.bind(1, f.KCSL).bind(2, f.KYSL).bind(3, f.KCJE).bind(4, l.values[0].get()).bind(5, l.values[1].get())
                .bind(6, l.values[2].get());
            if (cost)
                w.bind(7, rounded(rounded(f.KCJE / f.KCSL, kPriceDecimals), 4));
            bindKey(w);
            if (w.run() != 1)
                throw plain::Error("the stock row was not written");
            // Only a row made by this line gets the return's day in RKRQ; a row that was there
            // keeps its own.
            if (made) {
                dated_->bind(1, date.get());
                bindKey(*dated_);
                dated_->run();
            }
        }
        codes_->bind(1, approve ? "T" : "F").bind(2, id);
        codes_->run();

        partner_->bind(1, customer);
        if (!partner_->step())
            throw plain::Error("the customer is gone");
        Member m{partner_->number(0), partner_->number(1), partner_->number(2), partner_->number(3),
                 partner_->number(4), partner_->number(5), partner_->number(6), int(partner_->integer(7))};
        partner_->reset();
        moveMember(m, approve, owed, yjs, bcjf, dxjf);
        if (owed != 0) {
            owed_->bind(1, m.YINFYE).bind(2, rounded(m.YINSYE - m.YUSYE - m.YINFYE + m.YUFYE, 2)).bind(3, customer);
            owed_->run();
        }
        if (m.DWLX == 3) {
            // Only the reversal writes ZJXFRQ, because it books the consumption again; an approval
            // leaves the date alone.
            plain::LiteStmt& s = approve ? *member_ : *memberDated_;
            s.bind(1, m.LJXF).bind(2, m.LJJF).bind(3, m.DXJF).bind(4, rounded(rounded(m.LJJF - m.DXJF, 0), 2)).bind(5, customer);
            if (!approve)
                s.bind(6, "2024-05-06 00:00:00");
            s.run();
        }
    }

    // Declared before the statements, so it is destroyed after them and the connection closes with
    // none left open.
    plain::Lite c_;
    bool till_;
    std::unique_ptr<plain::LiteStmt> sale_, claim_, header_, lines_, read_, make_, in_, inCost_, dated_, codes_, partner_, owed_,
        member_, memberDated_;
};

using Reference = EitherReference<PgReference, LiteReference>;

// The till's approval: the same, after the read of the sale the return is of.
struct PgTillReference : PgReference {
    // A type of its own, since EitherReference takes types and could not be handed the till flag
    // as a value.
    explicit PgTillReference(const db::ConnectParams& p) : PgReference(p, true) {}
};
struct LiteTillReference : LiteReference {
    explicit LiteTillReference(const db::ConnectParams& p) : LiteReference(p, true) {}
};
using TillReference = EitherReference<PgTillReference, LiteTillReference>;

}  // namespace bench::returns
