// The other outbound document's posting (其它出库单, a lend-out) on each kind. Posting: a saved
// document of 20 or 200 batch lines approved and unapproved through its posting (the claim, then
// PostInventoryDocument), call by call in turn with a hand-written reference in the plain C
// libraries that makes the same row changes in one transaction: it reads the stored header (its
// type picks the counter) and lines as the posting does, makes the missing stock rows and, on
// PostgreSQL, locks them in key order and writes them with one statement over arrays; on SQLite
// it reads and writes each row through statements prepared once. Only KYSL, the counter and the
// line's dates move. SameRowChanges runs both sides on two fresh sets (approve, unapprove, approve)
// and fails when any table differs. Run by hand: build/bin/bench_other_documents (PostgreSQL
// through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "OtherDocuments.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "StockReference.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

using namespace bench;

// Must not be below the largest size, because line m of a document uses medicine m. The 200-line
// document therefore touches every stock row once.
constexpr int kMedicines = 200;
constexpr int kSizes[] = {20, 200};

// 200 batch medicines with stock in D1/K1, and for each size a lend-out of one unit a line for the
// posting and for the reference.
struct LendingSet : BenchDatabase {
    explicit LendingSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        for (int m = 0; m < kMedicines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values (:bm, :bm, 'T', 'A')", {{"bm", medicine(m)}});
            // A million units a row, while an approval takes one from each, so repeated runs stay
            // far from the check for negative stock. The amount agrees with the cost: 1,000,000 at
            // 5 is 5,000,000.
            db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, JCSL, JRSL) "
                           "values ('D1', 'K1', '主库', :yp, 'B1', 'R1', 1000000, 1000000, 5000000, 5, 0, 0)",
                     {{"yp", medicine(m)}});
        }
        for (const int n : kSizes) {
            // Each size gets two documents with the same content, such as P20 and H20. They have
            // their own approval flags, so each side can claim its own, yet both move the same
            // stock rows.
            store(projectDocument(n), n);
            store(referenceDocument(n), n);
        }
        t.commit();
        // Moves the seed rows from the write-ahead log into the database file and empties the log,
        // so that this work does not fall into the measured calls.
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
        // LX '0' makes it a lend-out, so JCSL is the counter that moves, and SH 'F' is the state
        // an approval starts from. The total follows from the lines: 20 lines at 5 make 100.
        db::exec(conn, "insert into OCD_ZB (ID, RQ, DWBM, BMBM, BMMC, CKBM, CKMC, SH, LX, ZSL, ZJE) values (:id, "
                       "'2024-05-06 00:00:00', 'W1', 'D1', '门店', 'K1', '主库', 'F', '0', :n, :zje)",
                 {{"id", id}, {"n", lines}, {"zje", 5 * lines}});
        db::Query q(conn, "insert into OCD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, SCRQ, YXQX, YXQZ) "
                          "values (:id, :nb, :nb, :yp, :yp, 'A', 'B1', 'R1', 1, 5, 5, '2024-01-01 00:00:00', 720, "
                          "'2026-01-31 00:00:00')");
        // Each line has a medicine of its own, so a document of n lines moves n different stock
        // rows.
        for (int m = 0; m < lines; ++m)
            q.bind("id", id).bind("nb", m + 1).bind("yp", medicine(m)).exec();
    }
};

// Claim and stock movement share one transaction, so the flag and the stock are committed
// together. The claim comes first, so a document in the wrong state can be turned away before
// stock is touched.
void posting(db::Connection& c, const QString& id, bool approve)
{
    db::Transaction t(c);
    claimDocument(c, "OCD_ZB", id, approve);
    inventory::PostInventoryDocument(c, inventory::OtherPosting(false), documents::PostingSettingsOf(SystemSettings{}), id,
                                     approve);
    t.commit();
}

// The condition on SH holds the state expected before the change, so a document that is already
// approved matches no row on a second approval.
const char* const kClaim = "update OCD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4";
const char* const kHeader = "select BMBM, CKBM, CKMC, LX from OCD_ZB where ID=$1";
// YPBM, SCPH, RKPH, CB, SL, then the row's columns SCRQ, YXQX, YXQZ.
const char* const kLines = "select YPBM, SCPH, RKPH, CB, SL, SCRQ, YXQX, YXQZ from OCD_MX where ID=$1 order by NB";

// A lend-out (type "0") moves JCSL with KYSL, a give-back JRSL against it; the approval takes out.
struct Counter {
    const char* column;
    // The sign multiplies the move of KYSL. Approving a lend-out of 1 changes KYSL by -1 and JCSL
    // by -1 * -1 * 1 = +1; approving a give-back of 1 changes both KYSL and JRSL by -1.
    // Unapproving turns every one of these around.
    int sign;  // of the counter's move against KYSL's
};
// Any type other than "0" counts as a give-back.
Counter counterOf(const std::string& lx) { return lx == "0" ? Counter{"JCSL", -1} : Counter{"JRSL", 1}; }

// Does the posting in a fixed number of statements whatever the number of lines: the lines are
// gathered and added up in memory, and the stock rows travel as arrays, one element for each row.
class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p)
    {
        c_.prepare("claim", kClaim);
        c_.prepare("header", kHeader);
        c_.prepare("lines", kLines);
        c_.prepare("dept", "select BM, FL, LX from BM_BM where BM=$1");
        // The ordinality keeps the insert in the order of the arrays, which post fills in key
        // order. Rows that exist already are left as they are, so only missing ones are made.
        c_.prepare("make", "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select U.b, U.c, U.n, U.y, U.s, U.r "
                           "from unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[]) "
                           "with ordinality as U(b, c, n, y, s, r, o) order by U.o on conflict do nothing");
        // A column name cannot be a parameter, so each counter has its own pair of statements,
        // such as lockJCSL and writeJCSL.
        for (const char* counter : {"JCSL", "JRSL"}) {
            const std::string c = counter;
            // Locking in one order keeps two postings that share rows from each holding a row the
            // other waits for. The locks last until the transaction ends, so the values read here
            // are still current at the write.
            c_.prepare(("lock" + c).c_str(),
                       ("select K.BMBM, K.CKBM, K.YPBM, K.SCPH, K.RKPH, K.KYSL, K." + c +
                        " from KC_KCDTB K join unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[]) as "
                        "U(b, c, y, s, r) on K.BMBM=U.b and K.CKBM=U.c and K.YPBM=U.y and K.SCPH=U.s and K.RKPH=U.r "
                        "order by K.BMBM, K.CKBM, K.YPBM, K.SCPH, K.RKPH for update of K")
                           .c_str());
            // All arrays travel as text and are cast in the assignment; a null element stays null
            // through the cast.
            c_.prepare(("write" + c).c_str(),
                       ("update KC_KCDTB K set KYSL=U.k::numeric, " + c +
                        "=U.n::numeric, SCRQ=U.d::timestamp, YXQX=U.x::integer, YXQZ=U.z::timestamp from unnest("
                        "$1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[], $7::text[], $8::text[], "
                        "$9::text[], $10::text[]) as U(b, c, y, s, r, k, n, d, x, z) where K.BMBM=U.b and K.CKBM=U.c "
                        "and K.YPBM=U.y and K.SCPH=U.s and K.RKPH=U.r")
                           .c_str());
        }
    }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] {
            plain::claim(c_, id, approve);
            const plain::PgResult h = plain::header(c_, id, "document");
            const plain::PgResult l = c_.exec("lines", {id.c_str()});
            const std::string stockDept = stockDepartmentOf(c_, trimmed(h.text(0, 0)));
            const std::string CKBM = trimmed(h.text(0, 1)), CKMC = trimmed(h.text(0, 2));
            const Counter counter = counterOf(trimmed(h.text(0, 3)));
            // The pointers lead into the result l, which must therefore live until the write has
            // been sent. A null pointer stands for a null column.
            struct Row {
                double KYSL = 0, counter = 0;
                const char *SCRQ = nullptr, *YXQX = nullptr, *YXQZ = nullptr;
            };
            std::map<StockKey, Row> rows;
            std::vector<std::pair<StockKey, int>> moves;  // last line first
            // Lines whose CB is N move no stock and are left out. The row number is kept with the
            // key so that quantity and dates can be read later.
            for (int r = l.rows() - 1; r >= 0; --r)
                if (trimmed(l.text(r, 3)) != "N")
                    moves.push_back({{stockDept, CKBM, trimmed(l.text(r, 0)), trimmed(l.text(r, 1)), trimmed(l.text(r, 2))}, r});
            // With no stock to move, the claim is the document's only change.
            if (moves.empty())
                return;
            std::array<std::vector<std::string>, 6> key;
            // Serves as a sorted set: two lines of the same batch give one key, and the keys come
            // out in order. A key given twice would come back twice from the locking join.
            std::map<StockKey, bool> distinct;
            for (const auto& [k, r] : moves)
                distinct.emplace(k, true);
            for (const auto& [k, _] : distinct) {
                key[0].push_back(std::get<0>(k));
                key[1].push_back(std::get<1>(k));
                // CKMC is no part of the key. Only the insert needs it, which is why the lock
                // below passes over a[2].
                key[2].push_back(CKMC);
                key[3].push_back(std::get<2>(k));
                key[4].push_back(std::get<3>(k));
                key[5].push_back(std::get<4>(k));
            }
            std::array<std::string, 6> a;
            for (size_t i = 0; i < a.size(); ++i)
                a[i] = pgArray(key[i]);
            c_.exec("make", {a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(), a[4].c_str(), a[5].c_str()});
            const std::string c = counter.column;
            const plain::PgResult s =
                c_.exec(("lock" + c).c_str(), {a[0].c_str(), a[1].c_str(), a[3].c_str(), a[4].c_str(), a[5].c_str()});
            // The keys are stored as the database returns them, while the moves hold trimmed ones.
            // The two must be equal, or rows.at below throws.
            for (int r = 0; r < s.rows(); ++r)
                rows[{s.text(r, 0), s.text(r, 1), s.text(r, 2), s.text(r, 3), s.text(r, 4)}] = Row{s.number(r, 5), s.number(r, 6)};
            // An approval takes the quantity out of KYSL, and an unapproval puts the same quantity
            // back.
            const int direction = approve ? -1 : 1;
            for (const auto& [k, r] : moves) {
                Row& row = rows.at(k);
                // The quantity and each running sum are rounded to four decimals, so that binary
                // fractions do not pile up over many lines.
                const double q = rounded(l.number(r, 4), 4);
                row.KYSL = rounded(row.KYSL + direction * q, 4);
                row.counter = rounded(row.counter + counter.sign * direction * q, 4);
                // Tested after each line against the running stock: with 3 available, two lines of
                // 2 leave 1 and then -1, and the second one throws before the write is sent.
                if (row.KYSL < 0)
                    throw plain::Error("available stock would go negative");
                row.SCRQ = l.isNull(r, 5) ? nullptr : l.text(r, 5);
                row.YXQX = l.isNull(r, 6) ? nullptr : l.text(r, 6);
                row.YXQZ = l.isNull(r, 7) ? nullptr : l.text(r, 7);
            }
            // Filled in the order of the write statement's parameters: five key columns, KYSL and
            // the counter here, then the three date columns in d, which makes $1 to $10.
            std::array<std::vector<std::string>, 7> t;
            // Plain pointers rather than strings, so that null remains different from an empty
            // text.
            std::array<std::vector<const char*>, 3> d;
            for (const auto& [k, row] : rows) {
                t[0].push_back(std::get<0>(k));
                t[1].push_back(std::get<1>(k));
                t[2].push_back(std::get<2>(k));
                t[3].push_back(std::get<3>(k));
                t[4].push_back(std::get<4>(k));
                t[5].push_back(decimal(row.KYSL, 4));
                t[6].push_back(decimal(row.counter, 4));
                d[0].push_back(row.SCRQ);
                d[1].push_back(row.YXQX);
                d[2].push_back(row.YXQZ);
            }
            std::vector<std::string> arrays;
            for (const auto& v : t)
                arrays.push_back(pgArray(v));
            for (const auto& v : d)
                arrays.push_back(pgArrayOf(v));
            // The pointers are taken only when arrays is complete, because a growing vector moves
            // its strings and would leave earlier pointers dangling.
            std::vector<const char*> values;
            for (const std::string& v : arrays)
                values.push_back(v.c_str());
            // Every row locked above must have been written; a smaller count means a key found no
            // row.
            if (c_.exec(("write" + c).c_str(), values).affected() != static_cast<long long>(rows.size()))
                throw plain::Error("a stock row was not written");
        });
    }

private:
    plain::Pg c_;
};

// Works line by line, reading and writing a stock row for each, with all statements prepared once
// in the constructor and reset between uses.
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p)
    {
        // Turns PostgreSQL's placeholders into SQLite's numbered ones, so ID=$3 becomes ID=?3 and
        // both sides can share the same three texts.
        const auto lite = [](std::string sql) {
            for (size_t at = sql.find('$'); at != std::string::npos; at = sql.find('$', at))
                sql[at] = '?';
            return sql;
        };
        claim_ = c_.prepare(lite(kClaim));
        header_ = c_.prepare(lite(kHeader));
        lines_ = c_.prepare(lite(kLines));
        dept_ = c_.prepare("select BM, FL, LX from BM_BM where BM=?1");
        // The key starts at 20, clear of each statement's own parameters from 1 to 5, so one
        // bindKey serves reading, making and writing. SQLite accepts the gap in the numbers.
        const std::string key = " where BMBM=?20 and CKBM=?21 and YPBM=?22 and SCPH=?23 and RKPH=?24";
        make_ = c_.prepare("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (?20, ?21, ?1, ?22, ?23, ?24) "
                           "on conflict do nothing");
        for (const char* counter : {"JCSL", "JRSL"}) {
            const std::string c = counter;
            read_[c] = c_.prepare("select KYSL, " + c + " from KC_KCDTB" + key);
            write_[c] = c_.prepare("update KC_KCDTB set KYSL=?1, " + c + "=?2, SCRQ=?3, YXQX=?4, YXQZ=?5" + key);
        }
    }
    // Level 1 selects NORMAL and any other value FULL, which decides how often SQLite waits for
    // the disk.
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }
    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          // A throw can leave a statement in the middle of its rows, where it
                          // would hold its read open and refuse new bindings, so every prepared
                          // statement is reset.
                          for (auto* s : {claim_.get(), header_.get(), lines_.get(), dept_.get(), make_.get()})
                              s->reset();
                          for (auto& [c, s] : read_)
                              s->reset();
                          for (auto& [c, s] : write_)
                              s->reset();
                      });
    }

private:
    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "document");
        const auto ht = [&](int col) { return trimmed(std::string(header_->text(col)).c_str()); };
        const std::string dept = ht(0), CKBM = ht(1), CKMC = ht(2);
        const Counter counter = counterOf(ht(3));
        // Only after the four values have been copied, since SQLite's column texts end with the
        // reset.
        header_->reset();
        const std::string stockDept = stockDepartmentOf(*dept_, dept);
        // Holds copies of all it needs, because a column's value lasts only until the next step.
        // The kept dates go back into the write unchanged, null included.
        struct Line {
            StockKey key;
            double quantity;
            plain::LiteValue SCRQ, YXQX, YXQZ;
        };
        std::vector<Line> lines;
        lines_->bind(1, id);
        while (lines_->step()) {
            const auto t = [&](int col) { return trimmed(std::string(lines_->text(col)).c_str()); };
            if (t(3) == "N")
                continue;
            lines.push_back({{stockDept, CKBM, t(0), t(1), t(2)}, lines_->number(4), plain::keep(*lines_, 5),
                             plain::keep(*lines_, 6), plain::keep(*lines_, 7)});
        }
        lines_->reset();
        plain::LiteStmt& read = *read_.at(counter.column);
        plain::LiteStmt& write = *write_.at(counter.column);
        const int direction = approve ? -1 : 1;
        // From the last line to the first, as on PostgreSQL, so that the dates of a batch's
        // earliest line are the ones that remain.
        for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
            const auto bindKey = [&](plain::LiteStmt& s) {
                s.bind(20, std::get<0>(l->key)).bind(21, std::get<1>(l->key)).bind(22, std::get<2>(l->key))
                    .bind(23, std::get<3>(l->key)).bind(24, std::get<4>(l->key));
            };
            bindKey(read);
            if (!read.step()) {
                // SQLite takes no new bindings on a statement that has been stepped, so read is
                // reset before its key is bound a second time. The row is then read back, which
                // gives a new row the table's own starting values.
                read.reset();
                bindKey(*make_);
                make_->bind(1, CKMC);
                make_->run();
                bindKey(read);
                if (!read.step())
                    throw plain::Error("the stock row just made cannot be read");
            }
            const double q = rounded(l->quantity, 4);
            // The row is read afresh for each line, so lines that share a batch add up: 10 in
            // stock and two lines of 1 give 9, then 8.
            const double KYSL = rounded(read.number(0) + direction * q, 4);
            const double moved = rounded(read.number(1) + counter.sign * direction * q, 4);
            // Both numbers are already taken, so the read can be closed before the same row is
            // updated.
            read.reset();
            if (KYSL < 0)
                throw plain::Error("available stock would go negative");
            write.bind(1, KYSL).bind(2, moved).bind(3, l->SCRQ.get()).bind(4, l->YXQX.get()).bind(5, l->YXQZ.get());
            bindKey(write);
            // The key must match exactly one row; zero would mean the movement was lost without an
            // error.
            if (write.run() != 1)
                throw plain::Error("the stock row was not written");
        }
    }

    // Declared before the statements, so that they are destroyed first and the connection closes
    // after them.
    plain::Lite c_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, dept_, make_;
    std::map<std::string, std::unique_ptr<plain::LiteStmt>> read_, write_;
};

using Reference = EitherReference<PgReference, LiteReference>;

// The initialiser runs before main, so the runs are registered without a call from elsewhere.
// LendingSet fills both set parameters, and Reference offers the hand-written side for either
// database.
const bool registered = PostingRuns<LendingSet, LendingSet, Reference>("LendOut", posting, kSizes, 20);

}  // namespace
