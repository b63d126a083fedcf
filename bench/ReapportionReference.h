// 重摊成本 written by hand in the plain C libraries: the header read for update and checked (approved,
// not booked), the medicine's lines (of the batch when one is named) read, then every line given the
// new cost price with its difference d = R2(cost - SL * N) taken from its cost and added to its
// margin, the header's totals moved by the sum, and each line's stock row moved by +d where the
// document took stock out and -d where it brought stock in (a transfer's receiving row by -d), the
// rows held in key order and made when missing. On PostgreSQL one statement per table
// (unnest arrays); on SQLite prepared statements reused per row in one transaction.
#pragma once

#include "PlainDb.h"
#include "SameRows.h"

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// How a kind's cost moves, as the program declares it.
struct ReapportionKind {
    const char* lx;
    const char *header, *lines, *cost, *price, *margin, *headerCost, *headerMargin;  // margin "": none
    bool out;        // the document took the stock out of its row
    bool bookable;   // it carries a voucher number
    char place;      // 'L' the line's warehouse, 'H' the header's, 'T' a transfer's two sides
};

inline const ReapportionKind* reapportionKind(const std::string& lx)
{
    static const ReapportionKind kinds[] = {
        {"销售出库单", "XSD_ZB", "XSD_MX", "XSCB", "CBJJ", "XSML", "ZCB", "ZML", true, true, 'L'},
        {"销售退货单", "XTD_ZB", "XTD_MX", "XSCB", "CBJJ", "XSML", "ZCB", "ZML", false, true, 'L'},
        {"调拨单", "DBD_ZB", "DBD_MX", "DBCB", "CBJJ", "DBCE", "ZCB", "ZCE", true, true, 'T'},
        {"报损单", "BSD_ZB", "BSD_MX", "JE", "DJ", "", "ZJE", "", true, true, 'H'},
        {"报溢单", "BYD_ZB", "BYD_MX", "JE", "DJ", "", "ZJE", "", false, true, 'H'},
        {"盘点单", "PDD_ZB", "PDD_MX", "JE", "DJ", "", "ZJE", "", false, true, 'H'},
        {"期初库存单", "QCKCD_ZB", "QCKCD_MX", "JE", "DJ", "", "ZJE", "", false, false, 'L'},
    };
    for (const ReapportionKind& k : kinds)
        if (lx == k.lx)
            return &k;
    return nullptr;
}

// What a reapportioning is asked for: the document, the medicine, the batch (empty: every line of
// the medicine) with its receipt batch (empty: any), the new cost price.
struct ReapportionAsk {
    std::string lx, id, medicine, batch, receipt;
    double cost = 0;
};

namespace reapportion {

inline std::string has(const char* column) { return *column ? column : "NULL"; }

// The header's columns: SH, cost, margin, PZH, then the sides (BMBM, CKBM, CKMC or the transfer's
// DC… and DR…).
inline std::string headerSql(const ReapportionKind& k)
{
    std::string s = std::string("select SH, ") + k.headerCost + ", " + has(k.headerMargin) + ", " +
                    (k.bookable ? "PZH" : "NULL");
    if (k.place == 'T')
        s += ", DCBMBM, DCCKBM, DCCKMC, DRBMBM, DRCKBM, DRCKMC";
    else if (k.place == 'H')
        s += ", BMBM, CKBM, CKMC";
    else
        s += ", BMBM, NULL, NULL";
    return s + " from " + k.header + " where ID=$1";
}

// The lines: NB, SL, cost, margin, CB, SCPH, RKPH, CKBM, CKMC.
inline std::string linesSql(const ReapportionKind& k, const ReapportionAsk& a)
{
    std::string s = std::string("select NB, SL, ") + k.cost + ", " + has(k.margin) + ", CB, SCPH, RKPH, " +
                    (k.place == 'L' ? "CKBM, CKMC" : "NULL, NULL") + " from " + k.lines + " where ID=$1 and YPBM=$2";
    if (!a.batch.empty()) {
        s += " and SCPH=$3";
        if (!a.receipt.empty())
            s += " and RKPH=$4";
    }
    return s + " order by NB";
}

struct Line {
    long long nb = 0;
    double cost = 0, margin = 0, d = 0;
    std::string cb, scph, rkph, ckbm, ckmc;
};

// A stock row the lines move: its warehouse name when it is made, the values in the order the
// program applies them.
struct RowMove {
    std::string ckmc;
    std::vector<double> values;
};

// The header and lines read into the moves; false when the header refuses.
struct Plan {
    double n = 0, total = 0, headerCost = 0, headerMargin = 0;
    std::vector<Line> lines;
    std::map<StockKey, RowMove> rows;
};

// The new stock figures of a row: KCJE moved value by value at the stock scale, CBJJ at the price
// decimals while stock is left (none: the stored one stays).
inline std::pair<double, std::optional<double>> moved(double kcsl, double kcje, const std::vector<double>& values)
{
    std::optional<double> cbjj;
    for (const double v : values) {
        kcje = rounded(kcje + v, 4);
        if (kcsl > 0)
            cbjj = rounded(rounded(kcje / kcsl, 2), 4);
    }
    return {kcje, cbjj};
}

// After the header (sides: BMBM, CKBM, CKMC, and for a transfer DRBMBM, DRCKBM, DRCKMC) and the
// lines are read: each line's difference and the rows it moves.
inline void plan(const ReapportionKind& k, const ReapportionAsk& a, const std::array<std::string, 6>& sides, Plan& p)
{
    for (Line& l : p.lines) {
        p.total = rounded(p.total + l.d, 2);
        if (l.d == 0 || l.cb == "N")
            continue;
        const std::string ckbm = k.place == 'L' ? l.ckbm : sides[1];
        const std::string ckmc = k.place == 'L' ? l.ckmc : sides[2];
        RowMove& own = p.rows[{sides[0], ckbm, a.medicine, l.scph, l.rkph}];
        own.ckmc = ckmc;
        own.values.push_back(k.out ? l.d : -l.d);
        if (k.place == 'T') {
            RowMove& in = p.rows[{sides[3], sides[4], a.medicine, l.scph, l.rkph}];
            in.ckmc = sides[5];
            in.values.push_back(-l.d);
        }
    }
}

}  // namespace reapportion

// Through libpq.
class PgReapportion {
public:
    explicit PgReapportion(const db::ConnectParams& p) : c_(p)
    {
        c_.prepare("make", "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select U.b, U.c, U.n, U.y, U.s, U.r "
                           "from unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[]) "
                           "with ordinality as U(b, c, n, y, s, r, o) order by U.o on conflict do nothing");
        c_.prepare("lock", "select K.BMBM, K.CKBM, K.YPBM, K.SCPH, K.RKPH, K.KCSL, K.KCJE from KC_KCDTB K join "
                           "unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[]) as U(b, c, y, s, r) on "
                           "K.BMBM=U.b and K.CKBM=U.c and K.YPBM=U.y and K.SCPH=U.s and K.RKPH=U.r "
                           "order by K.BMBM, K.CKBM, K.YPBM, K.SCPH, K.RKPH for update of K");
        c_.prepare("rows", std::string("update KC_KCDTB t set KCJE=v.je, CBJJ=coalesce(v.cb, t.CBJJ) from unnest($1::text[], $2::text[], $3::text[], "
                           "$4::text[], $5::text[], $6::numeric[], $7::numeric[]) as v(bmbm, ckbm, ypbm, scph, rkph, je, cb) "
                           "where" + std::string(kStockJoin)).c_str());
    }

    void post(const ReapportionAsk& a)
    {
        const ReapportionKind& k = *reapportionKind(a.lx);
        const std::string& kind = prepared(k, a);
        plain::inTransaction(c_, [&] {
            const plain::PgResult h = c_.exec((kind + "h").c_str(), {a.id.c_str()});
            if (h.rows() != 1 || std::string(h.text(0, 0)) != "T" || !trimmed(h.text(0, 3)).empty())
                throw plain::Error("the document refuses");
            std::array<std::string, 6> sides;
            for (int i = 0; i < (k.place == 'T' ? 6 : 3); ++i)
                sides[std::size_t(i)] = h.text(0, 4 + i);
            reapportion::Plan p;
            p.n = rounded(a.cost, 2);
            p.headerCost = h.number(0, 1);
            p.headerMargin = h.number(0, 2);
            std::vector<const char*> lineArgs{a.id.c_str(), a.medicine.c_str()};
            if (!a.batch.empty()) {
                lineArgs.push_back(a.batch.c_str());
                if (!a.receipt.empty())
                    lineArgs.push_back(a.receipt.c_str());
            }
            const plain::PgResult l = c_.exec((kind + "l").c_str(), lineArgs);
            if (l.rows() == 0)
                throw plain::Error("no line");
            for (int r = 0; r < l.rows(); ++r) {
                reapportion::Line line;
                line.nb = l.integer(r, 0);
                line.cost = l.number(r, 2);
                line.margin = l.number(r, 3);
                line.d = rounded(line.cost - l.number(r, 1) * p.n, 2);
                line.cb = l.text(r, 4);
                line.scph = l.text(r, 5);
                line.rkph = l.text(r, 6);
                line.ckbm = l.text(r, 7);
                line.ckmc = l.text(r, 8);
                p.lines.push_back(line);
            }
            reapportion::plan(k, a, sides, p);
            PgArray nbs, costs, margins;
            for (const reapportion::Line& line : p.lines) {
                nbs.add(std::to_string(line.nb));
                costs.add(decimal(line.cost - line.d, 2));
                margins.add(decimal(line.margin + line.d, 2));
            }
            const std::string n = decimal(p.n, 2);
            c_.exec((kind + "u").c_str(), {a.id.c_str(), n.c_str(), nbs.c_str(), costs.c_str(), margins.c_str()});
            const std::string hc = decimal(p.headerCost - p.total, 2), hm = decimal(p.headerMargin + p.total, 2);
            std::vector<const char*> totals{a.id.c_str(), hc.c_str()};
            if (*k.headerMargin)
                totals.push_back(hm.c_str());
            c_.exec((kind + "t").c_str(), totals);
            if (p.rows.empty())
                return;
            std::array<PgArray, 5> keys;
            PgArray names;
            for (const auto& [key, move] : p.rows) {
                addKey(keys, key);
                names.add(move.ckmc);
            }
            std::vector<const char*> lockArgs;
            for (PgArray& a5 : keys)
                lockArgs.push_back(a5.c_str());
            plain::PgResult held = c_.exec("lock", lockArgs);
            if (held.rows() != int(p.rows.size())) {
                c_.exec("make", {lockArgs[0], lockArgs[1], names.c_str(), lockArgs[2], lockArgs[3], lockArgs[4]});
                held = c_.exec("lock", lockArgs);
            }
            std::array<PgArray, 5> writeKeys;
            PgArray je, cb;
            for (int r = 0; r < held.rows(); ++r) {
                const StockKey key{held.text(r, 0), held.text(r, 1), held.text(r, 2), held.text(r, 3), held.text(r, 4)};
                const auto [kcje, cbjj] = reapportion::moved(held.number(r, 5), held.number(r, 6), p.rows.at(key).values);
                addKey(writeKeys, key);
                je.add(decimal(kcje, 4));
                cb.add(cbjj ? decimal(*cbjj, 4).c_str() : nullptr);
            }
            std::vector<const char*> writeArgs;
            for (PgArray& a5 : writeKeys)
                writeArgs.push_back(a5.c_str());
            writeArgs.push_back(je.c_str());
            writeArgs.push_back(cb.c_str());
            c_.exec("rows", writeArgs);
        });
    }

private:
    // The kind's statements, prepared on first use under names led by the kind's header table and
    // the shape of the lines' condition.
    const std::string& prepared(const ReapportionKind& k, const ReapportionAsk& a)
    {
        const std::string name = std::string(k.header) + (a.batch.empty() ? "0" : a.receipt.empty() ? "1" : "2");
        auto [it, added] = names_.emplace(name, name);
        if (added) {
            c_.prepare((name + "h").c_str(), (reapportion::headerSql(k) + " for update").c_str());
            c_.prepare((name + "l").c_str(), reapportion::linesSql(k, a).c_str());
            std::string set = std::string(k.price) + "=$2::numeric, " + k.cost + "=v.c";
            if (*k.margin)
                set += std::string(", ") + k.margin + "=v.m";
            c_.prepare((name + "u").c_str(), ("update " + std::string(k.lines) + " t set " + set +
                                              " from unnest($3::integer[], $4::numeric[], $5::numeric[]) as v(nb, c, m) "
                                              "where t.ID=$1 and t.NB=v.nb")
                                                 .c_str());
            std::string head = std::string(k.headerCost) + "=$2::numeric";
            if (*k.headerMargin)
                head += std::string(", ") + k.headerMargin + "=$3::numeric";
            c_.prepare((name + "t").c_str(), ("update " + std::string(k.header) + " set " + head + " where ID=$1").c_str());
        }
        return it->second;
    }

    plain::Pg c_;
    std::map<std::string, std::string> names_;
};

// Through sqlite3.
class LiteReapportion {
public:
    explicit LiteReapportion(const db::ConnectParams& p) : c_(p)
    {
        read_ = c_.prepare("select KCSL, KCJE from KC_KCDTB where BMBM=?1 and CKBM=?2 and YPBM=?3 and SCPH=?4 and "
                           "RKPH=?5");
        make_ = c_.prepare("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (?1, ?2, ?6, ?3, ?4, ?5) "
                           "on conflict do nothing");
        write_ = c_.prepare("update KC_KCDTB set KCJE=?6, CBJJ=coalesce(?7, CBJJ) where BMBM=?1 and CKBM=?2 and YPBM=?3 and SCPH=?4 and "
                            "RKPH=?5");
    }

    void post(const ReapportionAsk& a)
    {
        const ReapportionKind& k = *reapportionKind(a.lx);
        Statements& s = prepared(k, a);
        const auto resets = [&] {
            for (plain::LiteStmt* st : {s.header.get(), s.lines.get(), s.line.get(), s.total.get(), read_.get(),
                                        make_.get(), write_.get()})
                st->reset();
        };
        plain::inTransaction(
            c_,
            [&] {
                s.header->bind(1, a.id);
                if (!s.header->step() || s.header->text(0) != "T" || !trimmed(std::string(s.header->text(3)).c_str()).empty())
                    throw plain::Error("the document refuses");
                std::array<std::string, 6> sides;
                for (int i = 0; i < (k.place == 'T' ? 6 : 3); ++i)
                    sides[std::size_t(i)] = std::string(s.header->text(4 + i));
                reapportion::Plan p;
                p.n = rounded(a.cost, 2);
                p.headerCost = s.header->number(1);
                p.headerMargin = s.header->number(2);
                s.header->reset();
                s.lines->bind(1, a.id).bind(2, a.medicine);
                if (!a.batch.empty()) {
                    s.lines->bind(3, a.batch);
                    if (!a.receipt.empty())
                        s.lines->bind(4, a.receipt);
                }
                while (s.lines->step()) {
                    reapportion::Line line;
                    line.nb = s.lines->integer(0);
                    line.cost = s.lines->number(2);
                    line.margin = s.lines->number(3);
                    line.d = rounded(line.cost - s.lines->number(1) * p.n, 2);
                    const auto text = [&](int col) { return std::string(s.lines->text(col)); };
                    line.cb = text(4);
                    line.scph = text(5);
                    line.rkph = text(6);
                    line.ckbm = text(7);
                    line.ckmc = text(8);
                    p.lines.push_back(line);
                }
                s.lines->reset();
                if (p.lines.empty())
                    throw plain::Error("no line");
                reapportion::plan(k, a, sides, p);
                for (const reapportion::Line& line : p.lines) {
                    s.line->bind(1, a.id).bind(2, p.n).bind(3, line.nb).bind(4, rounded(line.cost - line.d, 2));
                    if (*k.margin)
                        s.line->bind(5, rounded(line.margin + line.d, 2));
                    s.line->run();
                }
                s.total->bind(1, a.id).bind(2, rounded(p.headerCost - p.total, 2));
                if (*k.headerMargin)
                    s.total->bind(3, rounded(p.headerMargin + p.total, 2));
                s.total->run();
                for (const auto& [key, move] : p.rows) {
                    const std::string parts[5] = {std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key),
                                                  std::get<4>(key)};
                    const auto bindKey = [&](plain::LiteStmt& st) {
                        for (int i = 0; i < 5; ++i)
                            st.bind(i + 1, parts[i]);
                    };
                    bindKey(*read_);
                    if (!read_->step()) {
                        read_->reset();
                        bindKey(*make_);
                        make_->bind(6, move.ckmc).run();
                        bindKey(*read_);
                        read_->step();
                    }
                    const auto [kcje, cbjj] = reapportion::moved(read_->number(0), read_->number(1), move.values);
                    read_->reset();
                    bindKey(*write_);
                    write_->bind(6, kcje);
                    if (cbjj)
                        write_->bind(7, *cbjj);
                    else
                        write_->bindNull(7);
                    write_->run();
                }
            },
            resets);
    }

private:
    struct Statements {
        std::unique_ptr<plain::LiteStmt> header, lines, line, total;
    };
    static std::string lite(std::string sql)
    {
        for (char n = '1'; n <= '9'; ++n)
            for (std::size_t at; (at = sql.find(std::string("$") + n)) != std::string::npos;)
                sql.replace(at, 2, std::string("?") + n);
        return sql;
    }
    Statements& prepared(const ReapportionKind& k, const ReapportionAsk& a)
    {
        const std::string name = std::string(k.header) + (a.batch.empty() ? "0" : a.receipt.empty() ? "1" : "2");
        auto [it, added] = statements_.try_emplace(name);
        if (added) {
            Statements& s = it->second;
            s.header = c_.prepare(lite(reapportion::headerSql(k)));
            s.lines = c_.prepare(lite(reapportion::linesSql(k, a)));
            std::string set = std::string(k.price) + "=?2, " + k.cost + "=?4";
            if (*k.margin)
                set += std::string(", ") + k.margin + "=?5";
            s.line = c_.prepare("update " + std::string(k.lines) + " set " + set + " where ID=?1 and NB=?3");
            std::string head = std::string(k.headerCost) + "=?2";
            if (*k.headerMargin)
                head += std::string(", ") + k.headerMargin + "=?3";
            s.total = c_.prepare("update " + std::string(k.header) + " set " + head + " where ID=?1");
        }
        return it->second;
    }

    plain::Lite c_;
    std::unique_ptr<plain::LiteStmt> read_, make_, write_;
    std::map<std::string, Statements> statements_;
};

}  // namespace bench
