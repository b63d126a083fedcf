// The stock rows of the inventory postings' hand-written references (loss, overflow, split,
// assembly, transfer, acceptance), in the plain C libraries. A reference reads its document itself
// and turns each line into a StockMove; this does what a skilled programmer does with them:
//  - PostgreSQL (PgStock): the missing rows made and every row read for update in key order, one
//    statement each; the lines moved in memory; then one UPDATE … FROM unnest(…) per set of
//    columns written (a few statements whatever the size);
//  - SQLite (LiteStock): each line's row read (made when missing) and written at once, through
//    statements prepared once, inside the reference's write transaction.
// The figures are rounded as the posting stores them: quantities and values at 4 places, the
// average cost at the price decimals, written while the quantity stays above 0. A line that would
// take its row's last unit with its remaining value is not what the benchmarks post: refused.
#pragma once

#include "PlainDb.h"
#include "SameRows.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// One line's movement of its stock row. Value: what a descriptive column is written from (a libpq
// text, null for NULL; a SQLite value as read).
template <class Value>
struct StockMove {
    StockKey key;
    std::string CKMC;  // of a row the posting makes
    std::string CB;  // the line's cost method ("N": a line the posting skips, left to the reference)
    int direction = 1;  // +1 into the row, -1 out of it
    double quantity = 0, value = 0;
    bool takesRemainder = false;  // an outbound cost: its row may not be emptied here
    bool stopSale = false;  // a stopped row (ZT 1) refuses a line out of it on approval
    std::vector<std::pair<std::string, Value>> columns;  // written with the figures
    std::vector<std::pair<std::string, Value>> ifMade;  // written only onto a row this posting made
};
using PgMove = StockMove<const char*>;
using LiteMove = StockMove<sqlite3_value*>;

// The figures a line leaves on its row; throws what the posting refuses.
inline void moveFigures(Figures& f, double& CBJJ, bool& cost, int direction, double quantity, double value,
                        bool takesRemainder, bool approve, int priceDecimals)
{
    const double before = f.KCSL;
    f.KCSL = rounded(f.KCSL + direction * rounded(quantity, 4), 4);
    f.KYSL = rounded(f.KYSL + direction * rounded(quantity, 4), 4);
    if (takesRemainder && approve && before > 0 && f.KCSL == 0)
        throw plain::Error("a line empties its row: not what the reference posts");
    f.KCJE = rounded(f.KCJE + direction * rounded(value, 4), 4);
    if (f.KYSL < 0)
        throw plain::Error("available stock would go negative");
    cost = f.KCSL > 0;
    if (cost)
        CBJJ = rounded(rounded(f.KCJE / f.KCSL, priceDecimals), 4);
}

// A text[] literal whose null items are NULL.
inline std::string pgArrayOf(const std::vector<const char*>& items)
{
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        if (!items[i]) {
            out += "NULL";
            continue;
        }
        out += '"';
        for (const char* p = items[i]; *p; ++p) {
            if (*p == '"' || *p == '\\')
                out += '\\';
            out += *p;
        }
        out += '"';
    }
    return out + "}";
}

class PgStock {
public:
    PgStock(plain::Pg& c, int priceDecimals) : c_(c), priceDecimals_(priceDecimals)
    {
        c_.prepare("stockMake", "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select U.b, U.c, U.n, U.y, U.s, "
                                "U.r from unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[]) "
                                "with ordinality as U(b, c, n, y, s, r, o) order by U.o on conflict do nothing "
                                "returning BMBM, CKBM, YPBM, SCPH, RKPH");
        c_.prepare("stockLock", "select K.BMBM, K.CKBM, K.YPBM, K.SCPH, K.RKPH, K.KCSL, K.KYSL, K.KCJE, K.ZT from KC_KCDTB K "
                                "join unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[]) as U(b, c, y, s, r) "
                                "on K.BMBM=U.b and K.CKBM=U.c and K.YPBM=U.y and K.SCPH=U.s and K.RKPH=U.r "
                                "order by K.BMBM, K.CKBM, K.YPBM, K.SCPH, K.RKPH for update of K");
        c_.prepare("stockTypes", "select upper(column_name), data_type from information_schema.columns "
                                 "where table_name='kc_kcdtb' and table_schema=current_schema()");
        const plain::PgResult t = c_.exec("stockTypes", {});
        for (int r = 0; r < t.rows(); ++r)
            types_[t.text(r, 0)] = t.text(r, 1);
    }

    // Makes the missing rows of the moves and reads them all for update, in key order.
    void lock(const std::vector<PgMove>& moves)
    {
        rows_.clear();
        std::map<StockKey, std::string> keys;
        for (const PgMove& m : moves)
            keys.emplace(m.key, m.CKMC);
        if (keys.empty())
            return;
        const std::array<std::string, 6> a = stockRowArrays(keys);
        const plain::PgResult made = c_.exec("stockMake", {a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(),
                                                           a[4].c_str(), a[5].c_str()});
        std::set<StockKey> madeKeys;
        for (int r = 0; r < made.rows(); ++r)
            madeKeys.insert({made.text(r, 0), made.text(r, 1), made.text(r, 2), made.text(r, 3), made.text(r, 4)});
        const plain::PgResult s = c_.exec("stockLock", {a[0].c_str(), a[1].c_str(), a[3].c_str(), a[4].c_str(), a[5].c_str()});
        for (int r = 0; r < s.rows(); ++r) {
            const StockKey k{s.text(r, 0), s.text(r, 1), s.text(r, 2), s.text(r, 3), s.text(r, 4)};
            Row& row = rows_[k];
            row.f = Figures{s.number(r, 5), s.number(r, 6), s.number(r, 7)};
            row.ZT = int(s.integer(r, 8));
            row.made = madeKeys.count(k) != 0;
        }
    }

    // One line onto its row, in memory; true when the row was made by this posting.
    bool move(const PgMove& m, bool approve)
    {
        const auto it = rows_.find(m.key);
        if (it == rows_.end())
            throw plain::Error("a stock row was not locked");
        Row& row = it->second;
        if (m.stopSale && approve && row.ZT == 1 && m.direction < 0)
            throw plain::Error("the batch is stopped from sale");
        moveFigures(row.f, row.CBJJ, row.cost, m.direction, m.quantity, m.value, m.takesRemainder, approve, priceDecimals_);
        row.moved = true;
        for (const auto& c : m.columns)
            set(row, c);
        if (row.made)
            for (const auto& c : m.ifMade)
                set(row, c);
        return row.made;
    }

    // Every moved row as the lines left it: one statement per set of columns.
    void write()
    {
        std::map<std::string, std::vector<std::pair<const StockKey*, const Row*>>> shapes;
        for (const auto& [k, row] : rows_)
            if (row.moved)
                shapes[shapeOf(row)].push_back({&k, &row});
        for (const auto& [shape, rows] : shapes) {
            const Row& first = *rows.front().second;
            const std::string& name = statementFor(shape, first);
            const size_t width = 8 + (first.cost ? 1 : 0) + first.columns.size();
            std::vector<std::vector<std::string>> texts(8 + (first.cost ? 1 : 0));
            std::vector<std::vector<const char*>> columns(first.columns.size());
            for (const auto& [k, row] : rows) {
                texts[0].push_back(std::get<0>(*k));
                texts[1].push_back(std::get<1>(*k));
                texts[2].push_back(std::get<2>(*k));
                texts[3].push_back(std::get<3>(*k));
                texts[4].push_back(std::get<4>(*k));
                texts[5].push_back(decimal(row->f.KCSL, 4));
                texts[6].push_back(decimal(row->f.KYSL, 4));
                texts[7].push_back(decimal(row->f.KCJE, 4));
                if (row->cost)
                    texts[8].push_back(decimal(row->CBJJ, 4));
                for (size_t i = 0; i < row->columns.size(); ++i)
                    columns[i].push_back(row->columns[i].second);
            }
            std::vector<std::string> arrays;
            arrays.reserve(width);
            for (const auto& t : texts)
                arrays.push_back(pgArray(t));
            for (const auto& c : columns)
                arrays.push_back(pgArrayOf(c));
            std::vector<const char*> values;
            for (const std::string& a : arrays)
                values.push_back(a.c_str());
            if (c_.exec(name.c_str(), values).affected() != static_cast<long long>(rows.size()))
                throw plain::Error("a stock row was not written");
        }
    }

private:
    struct Row {
        Figures f;
        double CBJJ = 0;
        int ZT = 0;
        bool made = false, moved = false, cost = false;
        std::vector<std::pair<std::string, const char*>> columns;  // in the order first set
    };
    static void set(Row& row, const std::pair<std::string, const char*>& c)
    {
        for (auto& have : row.columns)
            if (have.first == c.first) {
                have.second = c.second;
                return;
            }
        row.columns.push_back(c);
    }
    static std::string shapeOf(const Row& row)
    {
        std::string s = row.cost ? "cost" : "-";
        for (const auto& c : row.columns)
            s += ',' + c.first;
        return s;
    }
    const std::string& statementFor(const std::string& shape, const Row& row)
    {
        std::string& name = statements_[shape];
        if (!name.empty())
            return name;
        name = "stockWrite" + std::to_string(statements_.size());
        std::string sets = "KCSL=U.q::numeric, KYSL=U.k::numeric, KCJE=U.v::numeric";
        std::string arrays = "$1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[], $7::text[], $8::text[]";
        std::string names = "b, c, y, s, r, q, k, v";
        int n = 8;
        if (row.cost) {
            sets += ", CBJJ=U.p::numeric";
            arrays += ", $" + std::to_string(++n) + "::text[]";
            names += ", p";
        }
        for (size_t i = 0; i < row.columns.size(); ++i) {
            const std::string& column = row.columns[i].first;
            const auto type = types_.find(column);
            if (type == types_.end())
                throw plain::Error("KC_KCDTB has no column " + column);
            sets += ", " + column + "=U.c" + std::to_string(i) + "::" + type->second;
            arrays += ", $" + std::to_string(++n) + "::text[]";
            names += ", c" + std::to_string(i);
        }
        c_.prepare(name.c_str(), ("update KC_KCDTB K set " + sets + " from unnest(" + arrays + ") as U(" + names +
                                  ") where K.BMBM=U.b and K.CKBM=U.c and K.YPBM=U.y and K.SCPH=U.s and K.RKPH=U.r")
                                     .c_str());
        return name;
    }

    plain::Pg& c_;
    int priceDecimals_;
    std::map<std::string, std::string> types_;
    std::map<StockKey, Row> rows_;
    std::map<std::string, std::string> statements_;
};

class LiteStock {
public:
    LiteStock(plain::Lite& c, int priceDecimals) : c_(c), priceDecimals_(priceDecimals)
    {
        const std::string key = " where BMBM=?20 and CKBM=?21 and YPBM=?22 and SCPH=?23 and RKPH=?24";
        read_ = c_.prepare("select KCSL, KYSL, KCJE, ZT from KC_KCDTB" + key);
        make_ = c_.prepare("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (?20, ?21, ?1, ?22, ?23, ?24) "
                           "on conflict do nothing");
    }
    // Leaves the statements ready for the next transaction after a failure.
    void reset() { read_->reset(); }

    // One line onto its row: read (made when missing) and written at once; true when this line
    // made it.
    bool move(const LiteMove& m, bool approve)
    {
        const auto bindKey = [&](plain::LiteStmt& s) {
            s.bind(20, std::get<0>(m.key)).bind(21, std::get<1>(m.key)).bind(22, std::get<2>(m.key))
                .bind(23, std::get<3>(m.key)).bind(24, std::get<4>(m.key));
        };
        bool made = false;
        bindKey(*read_);
        if (!read_->step()) {
            read_->reset();
            bindKey(*make_);
            make_->bind(1, m.CKMC);
            made = make_->run() == 1;
            bindKey(*read_);
            if (!read_->step())
                throw plain::Error("the stock row just made cannot be read");
        }
        Figures f{read_->number(0), read_->number(1), read_->number(2)};
        const int ZT = int(read_->integer(3));
        read_->reset();
        if (m.stopSale && approve && ZT == 1 && m.direction < 0)
            throw plain::Error("the batch is stopped from sale");
        double CBJJ = 0;
        bool cost = false;
        moveFigures(f, CBJJ, cost, m.direction, m.quantity, m.value, m.takesRemainder, approve, priceDecimals_);
        std::vector<const std::pair<std::string, sqlite3_value*>*> columns;
        for (const auto& c : m.columns)
            columns.push_back(&c);
        if (made)
            for (const auto& c : m.ifMade)
                columns.push_back(&c);
        plain::LiteStmt& w = statementFor(cost, columns);
        w.bind(1, f.KCSL).bind(2, f.KYSL).bind(3, f.KCJE);
        int n = 3;
        if (cost)
            w.bind(++n, CBJJ);
        for (const auto* c : columns)
            w.bind(++n, c->second);
        bindKey(w);
        if (w.run() != 1)
            throw plain::Error("the stock row was not written");
        return made;
    }

private:
    plain::LiteStmt& statementFor(bool cost, const std::vector<const std::pair<std::string, sqlite3_value*>*>& columns)
    {
        std::string shape = cost ? "cost" : "-";
        for (const auto* c : columns)
            shape += ',' + c->first;
        auto& s = updates_[shape];
        if (s)
            return *s;
        std::string sql = "update KC_KCDTB set KCSL=?1, KYSL=?2, KCJE=?3";
        int n = 3;
        if (cost)
            sql += ", CBJJ=?" + std::to_string(++n);
        for (const auto* c : columns)
            sql += ", " + c->first + "=?" + std::to_string(++n);
        s = c_.prepare(sql + " where BMBM=?20 and CKBM=?21 and YPBM=?22 and SCPH=?23 and RKPH=?24");
        return *s;
    }

    plain::Lite& c_;
    int priceDecimals_;
    std::unique_ptr<plain::LiteStmt> read_, make_;
    std::map<std::string, std::unique_ptr<plain::LiteStmt>> updates_;
};

// The stock department of a department: a clinic section's (LX 科室) parent FL, else itself;
// through the reference's "dept" statement (BM, FL, LX of BM_BM; $1 the department).
inline std::string stockDepartmentOf(plain::Pg& c, const std::string& dept)
{
    const plain::PgResult d = c.exec("dept", {dept.c_str()});
    if (d.rows() != 1)
        throw plain::Error("no department");
    return trimmed(d.text(0, 2)) == "科室" ? trimmed(d.text(0, 1)) : trimmed(d.text(0, 0));
}
inline std::string stockDepartmentOf(plain::LiteStmt& s, const std::string& dept)
{
    s.bind(1, dept);
    if (!s.step())
        throw plain::Error("no department");
    const auto t = [&](int col) { return trimmed(std::string(s.text(col)).c_str()); };
    const std::string stock = t(2) == "科室" ? t(1) : t(0);
    s.reset();
    return stock;
}

}  // namespace bench
