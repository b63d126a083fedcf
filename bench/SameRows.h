// What the posting benchmarks' hand-written references share: the figures as the postings round
// them, the plain libraries' parameters, the durability level of a SQLite case, and the comparison
// of two sets table by table (SameRowChanges).
#pragma once

#include "db/Db.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace bench {

// The reference's figures: stock quantities and values at the stock rows' scale (4), prices and
// amounts at 2, the average cost at the price decimals (2), as the posting rounds them.
inline double rounded(double v, int scale)
{
    const double f = std::pow(10.0, scale);
    return std::round(v * f) / f;
}
inline std::string decimal(double v, int scale)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", scale, rounded(v, scale));
    return buffer;
}
inline std::string trimmed(const char* s)
{
    std::string t = s ? s : "";
    const auto b = t.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return t.substr(b, t.find_last_not_of(" \t\r\n") - b + 1);
}

// A text[] parameter: {"a","b"} with quotes and backslashes escaped.
inline std::string pgArray(const std::vector<std::string>& items)
{
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        out += i ? ",\"" : "\"";
        for (const char ch : items[i]) {
            if (ch == '"' || ch == '\\')
                out += '\\';
            out += ch;
        }
        out += '"';
    }
    return out + "}";
}

// An array parameter built element by element, for the set-based writes of the references: a
// null pointer is NULL, any other text is quoted with quotes and backslashes escaped.
class PgArray {
public:
    void add(const char* v)
    {
        text_ += count_++ ? "," : "";
        if (!v) {
            text_ += "NULL";
            return;
        }
        text_ += '"';
        for (const char* p = v; *p; ++p) {
            if (*p == '"' || *p == '\\')
                text_ += '\\';
            text_ += *p;
        }
        text_ += '"';
    }
    void add(const std::string& v) { add(v.c_str()); }
    int count() const { return count_; }
    // The literal, {…}; valid until the next add.
    const char* c_str()
    {
        literal_ = "{" + text_ + "}";
        return literal_.c_str();
    }

private:
    std::string text_, literal_;
    int count_ = 0;
};

using StockKey = std::tuple<std::string, std::string, std::string, std::string, std::string>;

// The five key arrays of the stock rows a set-based update writes, one element each.
inline void addKey(std::array<PgArray, 5>& keys, const StockKey& k)
{
    keys[0].add(std::get<0>(k));
    keys[1].add(std::get<1>(k));
    keys[2].add(std::get<2>(k));
    keys[3].add(std::get<3>(k));
    keys[4].add(std::get<4>(k));
}
// "t.BMBM=v.bmbm and …": the join of a stock-row update over unnest(…) as v(bmbm, ckbm, ypbm, scph, rkph, …).
inline constexpr const char* kStockJoin = " t.BMBM=v.bmbm and t.CKBM=v.ckbm and t.YPBM=v.ypbm and t.SCPH=v.scph and t.RKPH=v.rkph";

// The six text[] parameters of the stock rows a reference makes and locks: the key columns
// (department, warehouse, medicine, batch, receipt batch) with each row's warehouse name third.
inline std::array<std::string, 6> stockRowArrays(const std::map<StockKey, std::string>& rows)
{
    std::vector<std::string> cols[6];
    for (const auto& [k, ckmc] : rows) {
        cols[0].push_back(std::get<0>(k));
        cols[1].push_back(std::get<1>(k));
        cols[2].push_back(ckmc);
        cols[3].push_back(std::get<2>(k));
        cols[4].push_back(std::get<3>(k));
        cols[5].push_back(std::get<4>(k));
    }
    std::array<std::string, 6> arrays;
    for (int i = 0; i < 6; ++i)
        arrays[size_t(i)] = pgArray(cols[i]);
    return arrays;
}

// What the reference's figures start from: the stock row as read (null as 0).
struct Figures {
    double KCSL = 0, KYSL = 0, KCJE = 0;
};

// A SQLite case's second argument is the connections' synchronous level for the run.
inline int synchronousOf(const benchmark::State& state) { return state.range(1) == 1 ? 1 : 2; }
inline void setSynchronous(db::Connection& c, int level)
{
    if (c.kind() == db::Kind::SQLite)
        c.execute(level == 1 ? QStringLiteral("PRAGMA synchronous=NORMAL") : QStringLiteral("PRAGMA synchronous=FULL"));
}

// Every table of the database, each as its rows' values in order: what two sets are compared by.
using Contents = std::map<QString, QList<QStringList>>;
inline Contents contents(db::Connection& c)
{
    const QString tables = c.kind() == db::Kind::PostgreSQL
                               ? QStringLiteral("select tablename from pg_tables where schemaname='public'")
                               : QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%'");
    QStringList names;
    db::Query t(c, tables);
    t.exec();
    while (t.next())
        names << t.value(0).toString();
    Contents out;
    for (const QString& name : names) {
        db::Query q(c, QStringLiteral("select * from ") + name);
        q.exec();
        QList<QStringList> rows;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << row;
        }
        std::sort(rows.begin(), rows.end());
        if (!rows.isEmpty())
            out[name.toUpper()] = rows;
    }
    return out;
}

// Per table, the columns that differ between the two sets before anything is posted (the moment
// each was made): left out of the comparison.
using Masked = std::map<QString, QSet<int>>;
inline Masked differing(const Contents& a, const Contents& b)
{
    Masked out;
    for (const auto& [table, rows] : a) {
        const auto other = b.find(table);
        if (other == b.end())
            continue;
        for (qsizetype r = 0; r < std::min(rows.size(), other->second.size()); ++r)
            for (qsizetype i = 0; i < std::min(rows[r].size(), other->second[r].size()); ++i)
                if (rows[r][i] != other->second[r][i])
                    out[table].insert(int(i));
    }
    return out;
}

// The first difference between two sets' tables, or nothing.
inline std::string difference(const Contents& a, const Contents& b, const Masked& masked)
{
    const auto text = [&](const QString& table, const QList<QStringList>& rows, qsizetype r) {
        if (r >= rows.size())
            return QString();
        QStringList row = rows[r];
        for (const int i : masked.count(table) ? masked.at(table) : QSet<int>())
            row[i] = QStringLiteral("*");
        return row.join(u'|');
    };
    for (const auto& [table, rows] : a) {
        const auto other = b.find(table);
        if (other == b.end())
            return "table " + table.toStdString() + " is empty on the reference's side";
        for (qsizetype r = 0; r < std::max(rows.size(), other->second.size()); ++r) {
            const QString mine = text(table, rows, r), theirs = text(table, other->second, r);
            if (mine != theirs)
                return table.toStdString() + ": posting [" + mine.toStdString() + "], reference [" + theirs.toStdString() + "]";
        }
    }
    for (const auto& [table, rows] : b)
        if (!a.count(table))
            return "table " + table.toStdString() + " is empty on the posting's side";
    return {};
}

}  // namespace bench
