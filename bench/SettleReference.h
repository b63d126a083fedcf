// The settle step of the money documents' hand-written references (the receipt, the write-off):
// each line's source document (or opening line) moved by the line's amount, EJS up and WJS down
// (or back), as the postings do it, in the plain C libraries.
//  - PostgreSQL: table by table in name order; per table the rows locked in key order by one
//    statement, then changed by one UPDATE … FROM unnest(…) (an opening line's header locked
//    first); a table of one row takes its plain update, a table naming a row twice takes a
//    statement per line.
//  - SQLite: a prepared statement per table, run line by line in (table, key) order inside the
//    caller's write transaction.
// Every amount is in whole cents; a settlement checks that the source still holds it open.
#pragma once

#include "PlainDb.h"
#include "SameRows.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace bench {

// Where a line's amount goes.
struct SettleSource {
    const char* kind;         // the line's DJLX
    // Goes into SQL text and statement names as it stands, so it has to be a plain table name.
    // Sorting and grouping compare its characters, not the pointer.
    const char* table;        // the source header (an opening line: QCWLD_ZB)
    // Statement names carry the table but not this flag, and a prepared name keeps its first SQL,
    // so lines of one table have to agree on it.
    bool advancesOnly;        // only the source's advance documents (BJ 'T')
    // Must point at a string even for a document, because isOpening reads its first character.
    const char* openingKind;  // an opening line's KXLX; empty: a document
    bool advance;             // the advance group (else debt)
    bool isOpening() const { return openingKind[0] != 0; }
};

struct SettleLine {
    // Not owned. It has to be set before the lines are sorted, and the source must outlive them.
    const SettleSource* source = nullptr;
    std::string id, openingId;
    // Stays 0 for a document: PgSettle::run puts it in the key for both kinds, so a stray number
    // would hide a document named twice.
    long long openingLine = 0;
    // Signed: a negative amount settles a source whose open balance is negative. Taking back flips
    // the sign when the statement is run, not here.
    long long cents = 0;
};

// "12.34" for 1234 cents.
inline std::string centsText(long long cents)
{
    // The sign is split off first because integer division drops it for small amounts: -5 / 100 is
    // 0, yet the text has to be -0.05.
    const bool negative = cents < 0;
    const long long a = negative ? -cents : cents;
    const std::string frac = std::to_string(a % 100);
    return (negative ? "-" : "") + std::to_string(a / 100) + "." + (frac.size() < 2 ? "0" : "") + frac;
}
// Rounds to the nearest cent instead of cutting off: 0.29 * 100 is slightly below 29 in binary and
// would truncate to 28.
inline long long centsOf(double v) { return std::llround(v * 100); }

// A customer's four balances in cents; WLYE is their net.
struct Balances {
    long long YINSYE, YUSYE, YINFYE, YUFYE;
    // The second and third balances count against the first and fourth: 100, 20, 30 and 5 give 100
    // - 20 - 30 + 5 = 55.
    long long net() const { return YINSYE - YUSYE - YINFYE + YUFYE; }
};
// The customer's balances through the reference's "partner" statement (YINSYE, YUSYE, YINFYE,
// YUFYE; $1 the customer); the SQLite statement is reset after the read.
inline Balances partnerBalances(plain::Pg& c, const std::string& partner)
{
    // The statement named "partner" has to be prepared on this connection beforehand; its column
    // order is the field order of Balances.
    const plain::PgResult p = c.exec("partner", {partner.c_str()});
    if (p.rows() != 1)
        throw plain::Error("the customer is gone");
    return {centsOf(p.number(0, 0)), centsOf(p.number(0, 1)), centsOf(p.number(0, 2)), centsOf(p.number(0, 3))};
}
inline Balances partnerBalances(plain::LiteStmt& s, const std::string& partner)
{
    s.bind(1, partner);
    if (!s.step())
        throw plain::Error("the customer is gone");
    // All four columns are copied out before the reset, which gives up the current row and lets
    // the statement be bound again.
    const Balances b{centsOf(s.number(0)), centsOf(s.number(1)), centsOf(s.number(2)), centsOf(s.number(3))};
    s.reset();
    return b;
}

// The lines in (table, key) order, the order every settlement changes rows in.
inline void sortForSettling(std::vector<SettleLine>& lines)
{
    // Stable, so lines that name the same row keep the order they were given in.
    std::stable_sort(lines.begin(), lines.end(), [](const SettleLine& a, const SettleLine& b) {
        const auto key = [](const SettleLine& l) {
            return std::make_tuple(std::string(l.source->table), l.source->isOpening() ? l.openingId : l.id,
                                   l.source->isOpening() ? l.openingLine : 0);
        };
        return key(a) < key(b);
    });
}

// Groups of the sorted lines by table.
template <class F>
void byTable(const std::vector<SettleLine>& lines, F&& f)
{
    // Relies on sorted input: a table whose lines were scattered would come out as several groups.
    // No lines means no call, and a group is never empty, so callers may use front().
    for (size_t from = 0; from < lines.size();) {
        size_t to = from;
        while (to < lines.size() && std::string(lines[to].source->table) == lines[from].source->table)
            ++to;
        f(std::vector<SettleLine>(lines.begin() + std::ptrdiff_t(from), lines.begin() + std::ptrdiff_t(to)));
        from = to;
    }
}

inline std::string guardText(const char* table, const char* amount)
{
    // The amount's sign picks the test: 50 needs WJS of at least 50, -20 needs WJS of -20 or
    // lower. Zero meets neither branch, so settling a zero line changes no row and is refused. The
    // outer brackets keep the "or" from loosening the conditions before it.
    return std::string(" and (") + amount + ">0 and round(coalesce(" + table + ".WJS,0),2)>=" + amount + " or " + amount +
           "<0 and round(coalesce(" + table + ".WJS,0),2)<=" + amount + ")";
}

// Remembers which names it has prepared, while the statements themselves belong to the connection,
// so one object should serve a connection throughout. It neither begins nor ends a transaction:
// the row locks last only as long as the caller's, and a throw leaves earlier changes for the
// caller to roll back.
class PgSettle {
public:
    explicit PgSettle(plain::Pg& c) : c_(c) {}

    // Settles (settle) or takes back the lines, sorted, of the partner's sources.
    void run(const std::vector<SettleLine>& sorted, const std::string& partner, bool settle)
    {
        byTable(sorted, [&](const std::vector<SettleLine>& rows) {
            std::set<std::tuple<std::string, long long>> keys;
            for (const SettleLine& l : rows)
                keys.emplace(l.source->isOpening() ? l.openingId : l.id, l.openingLine);
            // UPDATE … FROM changes a target row once even if several joined rows match it. Lines
            // of 10 and 20 on one document would apply just one of them, so repeated keys go line
            // by line, each guard seeing what the line before left open.
            if (rows.size() == 1 || keys.size() != rows.size()) {
                for (const SettleLine& l : rows)
                    one(l, partner, settle);
                return;
            }
            // The first line decides for the whole group, so a table must not mix opening lines
            // and documents.
            if (rows.front().source->isOpening())
                openingLines(rows, partner, settle);
            else
                documents(rows, partner, settle);
        });
    }

private:
    void documents(const std::vector<SettleLine>& rows, const std::string& partner, bool settle)
    {
        const SettleSource& s = *rows.front().source;
        const std::string t = s.table;
        const std::string lock = "lock " + t, set = std::string(settle ? "settle " : "back ") + t;
        // The update may visit rows in whatever order its plan picks, so this statement takes the
        // locks first, in byte order. Transactions settling the same documents then wait for each
        // other instead of deadlocking here.
        prepare(lock, "select 1 from " + t + " where ID = any($1::text[]) order by ID collate \"C\" for update");
        prepare(set, "update " + t + " set EJS=round(coalesce(" + t + ".EJS,0)+u.x,2), WJS=round(coalesce(" + t +
                         ".WJS,0)-u.x,2) from unnest($1::text[], $2::numeric[]) as u(id, x) where " + t + ".ID=u.id and coalesce(" +
                         t + ".DWBM,'')=$3 and " + t + ".SH='T'" + (s.advancesOnly ? " and " + t + ".BJ='T'" : "") +
                         (settle ? guardText(t.c_str(), "u.x") : ""));
        std::vector<std::string> ids, amounts;
        for (const SettleLine& l : rows) {
            ids.push_back(l.id);
            // Taking back runs the same arithmetic with the sign flipped: 1234 cents become
            // -12.34, which lowers EJS and raises WJS. No guard is added in that direction.
            amounts.push_back(centsText(settle ? l.cents : -l.cents));
        }
        const std::string idArray = pgArray(ids), amountArray = "{" + joined(amounts) + "}";
        c_.exec(lock.c_str(), {idArray.c_str()});
        // One count covers every reason for refusal: an ID that is gone, another partner, SH not
        // 'T', or too little open. Each leaves its row out, so fewer rows change than there are
        // lines.
        if (c_.exec(set.c_str(), {idArray.c_str(), amountArray.c_str(), partner.c_str()}).affected() != long(rows.size()))
            throw plain::Error("a source of " + t + " refused its settlement");
    }

    void openingLines(const std::vector<SettleLine>& rows, const std::string& partner, bool settle)
    {
        const std::string set = settle ? "settle opening" : "back opening";
        prepare("lock opening headers", "select ID, SH from QCWLD_ZB where ID = any($1::text[]) order by ID collate \"C\" for update");
        // unnest over two arrays pairs them by position, so ID and XH have to be filled in the
        // same line order.
        prepare("lock opening lines", "select 1 from QCWLD_MX where (ID, XH) in (select * from unnest($1::text[], $2::int[])) "
                                      "order by ID collate \"C\", XH for update");
        prepare(set, std::string("update QCWLD_MX set EJS=round(coalesce(QCWLD_MX.EJS,0)+u.x,2), "
                                 "WJS=round(coalesce(QCWLD_MX.WJS,0)-u.x,2) from unnest($1::text[], $2::int[], $3::numeric[], "
                                 "$4::text[]) as u(id, xh, x, kx) where QCWLD_MX.ID=u.id and QCWLD_MX.XH=u.xh and "
                                 "coalesce(QCWLD_MX.KXLX,'')=u.kx and coalesce(QCWLD_MX.DWBM,'')=$5") +
                         (settle ? guardText("QCWLD_MX", "u.x") : ""));
        std::vector<std::string> ids, lines, amounts, kinds;
        // Several lines may share one header. The set holds it once, so its size can be compared
        // with the rows that the lock query returns.
        std::set<std::string> headers;
        for (const SettleLine& l : rows) {
            ids.push_back(l.openingId);
            lines.push_back(std::to_string(l.openingLine));
            amounts.push_back(centsText(settle ? l.cents : -l.cents));
            kinds.push_back(l.source->openingKind);
            headers.insert(l.openingId);
        }
        const std::string headerArray = pgArray(std::vector<std::string>(headers.begin(), headers.end()));
        const plain::PgResult h = c_.exec("lock opening headers", {headerArray.c_str()});
        int approved = 0;
        for (int r = 0; r < h.rows(); ++r)
            approved += trimmed(h.text(r, 1)) == "T";
        // A missing header returns no row and an unapproved one adds 0, so either leaves the count
        // short. This is checked before any line is locked or changed.
        if (approved != int(headers.size()))
            throw plain::Error("an opening document is gone or not approved");
        const std::string idArray = pgArray(ids), lineArray = "{" + joined(lines) + "}",
                          amountArray = "{" + joined(amounts) + "}", kindArray = pgArray(kinds);
        c_.exec("lock opening lines", {idArray.c_str(), lineArray.c_str()});
        if (c_.exec(set.c_str(), {idArray.c_str(), lineArray.c_str(), amountArray.c_str(), kindArray.c_str(), partner.c_str()})
                .affected() != long(rows.size()))
            throw plain::Error("an opening line refused its settlement");
    }

    // One line by its own statements.
    void one(const SettleLine& l, const std::string& partner, bool settle)
    {
        const SettleSource& s = *l.source;
        const std::string x = centsText(settle ? l.cents : -l.cents);
        if (s.isOpening()) {
            // Locks the header before its line, the same order openingLines uses, and keeps its SH
            // from changing until the transaction ends.
            prepare("opening header", "select SH from QCWLD_ZB where ID=$1 for update");
            const std::string name = settle ? "settle opening line" : "back opening line";
            prepare(name, std::string("update QCWLD_MX set EJS=round(coalesce(EJS,0)+$1,2), WJS=round(coalesce(WJS,0)-$1,2) "
                                      "where ID=$2 and XH=$3 and coalesce(KXLX,'')=$4 and coalesce(DWBM,'')=$5") +
                              (settle ? guardText("QCWLD_MX", "$1") : ""));
            const plain::PgResult h = c_.exec("opening header", {l.openingId.c_str()});
            if (h.rows() != 1 || trimmed(h.text(0, 0)) != "T")
                throw plain::Error("the opening document is gone or not approved");
            const std::string xh = std::to_string(l.openingLine);
            if (c_.exec(name.c_str(), {x.c_str(), l.openingId.c_str(), xh.c_str(), s.openingKind, partner.c_str()}).affected() != 1)
                throw plain::Error("an opening line refused its settlement");
            return;
        }
        const std::string t = s.table;
        // The word "one" keeps this name apart from the set-based statement for the same table,
        // whose SQL and parameters differ.
        const std::string name = std::string(settle ? "settle one " : "back one ") + t;
        prepare(name, "update " + t + " set EJS=round(coalesce(EJS,0)+$1,2), WJS=round(coalesce(WJS,0)-$1,2) where ID=$2 and "
                          "coalesce(DWBM,'')=$3 and SH='T'" + (s.advancesOnly ? " and BJ='T'" : "") +
                          (settle ? guardText(t.c_str(), "$1") : ""));
        if (c_.exec(name.c_str(), {x.c_str(), l.id.c_str(), partner.c_str()}).affected() != 1)
            throw plain::Error("a source of " + t + " refused its settlement");
    }

    void prepare(const std::string& name, const std::string& sql)
    {
        // Only the first use of a name reaches the server; later SQL under that name is ignored,
        // so whatever alters the text has to show in the name.
        if (prepared_.insert(name).second)
            c_.prepare(name.c_str(), sql.c_str());
    }
    // Adds no quoting, so it suits only numbers such as line numbers and centsText amounts; IDs
    // and kinds go through pgArray.
    static std::string joined(const std::vector<std::string>& items)
    {
        std::string out;
        for (size_t i = 0; i < items.size(); ++i)
            out += (i ? "," : "") + items[i];
        return out;
    }

    plain::Pg& c_;
    std::set<std::string> prepared_;
};

// Needs no check for repeated keys: every line runs its own update, so a second line on the same
// row meets the balance the first one left.
class LiteSettle {
public:
    explicit LiteSettle(plain::Lite& c) : c_(c) {}

    void run(const std::vector<SettleLine>& sorted, const std::string& partner, bool settle)
    {
        for (const SettleLine& l : sorted) {
            const SettleSource& s = *l.source;
            // The amount is bound as a double, 1234 cents as 12.34; the round(…,2) in the SQL
            // clears the binary residue from the stored sums.
            const double x = double(settle ? l.cents : -l.cents) / 100;
            if (s.isOpening()) {
                plain::LiteStmt& h = statement("opening header", "select SH from QCWLD_ZB where ID=?1");
                h.bind(1, l.openingId);
                // With no row, step() is false and the text is never read. The answer is worked
                // out before the reset because the column text belongs to the current row.
                const bool approved = h.step() && trimmed(std::string(h.text(0)).c_str()) == "T";
                // Comes before the throw, so a refused header does not leave its read open.
                h.reset();
                if (!approved)
                    throw plain::Error("the opening document is gone or not approved");
                plain::LiteStmt& u = statement(settle ? "settle opening" : "back opening",
                                               std::string("update QCWLD_MX set EJS=round(coalesce(EJS,0)+?1,2), "
                                                           "WJS=round(coalesce(WJS,0)-?1,2) where ID=?2 and XH=?3 and "
                                                           "coalesce(KXLX,'')=?4 and coalesce(DWBM,'')=?5") +
                                                   (settle ? guardText("QCWLD_MX", "?1") : ""));
                // ?1 is bound once but used in both sums and, when settling, throughout the guard.
                u.bind(1, x).bind(2, l.openingId).bind(3, l.openingLine).bind(4, std::string(s.openingKind)).bind(5, partner);
                if (u.run() != 1)
                    throw plain::Error("an opening line refused its settlement");
                continue;
            }
            const std::string t = s.table;
            plain::LiteStmt& u = statement(std::string(settle ? "settle " : "back ") + t,
                                           "update " + t + " set EJS=round(coalesce(EJS,0)+?1,2), WJS=round(coalesce(WJS,0)-?1,2) "
                                           "where ID=?2 and coalesce(DWBM,'')=?3 and SH='T'" +
                                               (s.advancesOnly ? " and BJ='T'" : "") + (settle ? guardText(t.c_str(), "?1") : ""));
            u.bind(1, x).bind(2, l.id).bind(3, partner);
            if (u.run() != 1)
                throw plain::Error("a source of " + t + " refused its settlement");
        }
    }
    // After a failure: every statement ready again.
    void reset()
    {
        for (auto& [name, s] : statements_)
            s->reset();
    }

private:
    plain::LiteStmt& statement(const std::string& name, const std::string& sql)
    {
        // A new name starts as an empty pointer and is prepared on first use; if preparing throws,
        // it stays empty and the next call tries again.
        auto& s = statements_[name];
        if (!s)
            s = c_.prepare(sql);
        return *s;
    }
    plain::Lite& c_;
    // Holding the statements by pointer keeps returned references valid as others are added. They
    // belong to the connection, so this object has to be destroyed before it.
    std::map<std::string, std::unique_ptr<plain::LiteStmt>> statements_;
};

}  // namespace bench
