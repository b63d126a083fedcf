// Session settings a report's statements run under on PostgreSQL, set and put back around them.
#pragma once

#include "db/Db.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace report {

// While it lives, the session's statements on PostgreSQL run under the given settings (names and
// values written in code, never taken from input), each reset to the session's own afterwards.
// Off, or on SQLite: nothing is set.
class SessionSettings {
public:
    using Setting = std::pair<const char*, const char*>;
    SessionSettings(db::Connection& c, std::initializer_list<Setting> settings, bool on = true)
        : c_(on && c.dialect().kind() == db::Kind::PostgreSQL ? &c : nullptr)
    {
        if (!c_)
            return;
        for (const auto& [name, value] : settings) {
            c_->execute(QStringLiteral("set %1 = %2").arg(QLatin1String(name), QLatin1String(value)));
            names_ << QLatin1String(name);
        }
    }
    ~SessionSettings()
    {
        if (!c_)
            return;
        try {
            for (const QString& name : names_)
                c_->execute(QStringLiteral("reset ") + name);
        } catch (const db::DbError&) {  // a lost session has no setting left to put back
        }
    }
    SessionSettings(const SessionSettings&) = delete;
    SessionSettings& operator=(const SessionSettings&) = delete;

private:
    db::Connection* c_;
    QStringList names_;
};

// While it lives, the session's statements on PostgreSQL are planned for the values of each run.
// A report's statement is kept prepared, and from its sixth run the server would plan it once for
// any dates, guessing a period's headers at a few hundred: a month's purchase detail then walks
// a hundred thousand lines one by one (0.65 s instead of 0.4 s at a chain's size), a medicine's
// price history hashes a year of headers. Nothing else of the session's planning changes.
class CustomPlans : public SessionSettings {
public:
    explicit CustomPlans(db::Connection& c) : SessionSettings(c, {{"plan_cache_mode", "force_custom_plan"}}) {}
};

// While it lives, the session's statements on PostgreSQL take a page reached through an index to
// cost little more than one read in order (the pages of a report's tables are mostly in memory):
// otherwise the server hashes a whole lines table to join a month of documents, or walks every
// header in another index's order to find a month's. Off: nothing changes.
class IndexedReads : public SessionSettings {
public:
    IndexedReads(db::Connection& c, bool on) : SessionSettings(c, {{"random_page_cost", "1.1"}}, on) {}
};

// While it lives, PostgreSQL runs the session's statements without compiling them first: a
// month's report costs the server well over its compile threshold, yet the compiling (some 80 ms
// on a month's sales detail) never pays back in a statement of about a second.
class InterpretedRuns : public SessionSettings {
public:
    explicit InterpretedRuns(db::Connection& c) : SessionSettings(c, {{"jit", "off"}}) {}
};

// While it lives, PostgreSQL takes its parallel workers to cost nothing to start or to pass rows
// on: a chain's two million stock rows summed by medicine in five workers, and a month's sales in
// two more, instead of the stock alone in one (0.65 s against 1.25 s for the slow movers).
class ParallelReads : public SessionSettings {
public:
    explicit ParallelReads(db::Connection& c, bool on = true)
        : SessionSettings(c, {{"parallel_setup_cost", "0"}, {"parallel_tuple_cost", "0"}}, on)
    {
    }
};

// All three at once, for sums over a period's documents: planned for the run's values, costed
// for a set the server holds in memory (a month's sales: headers by date then lines by number,
// 0.35 s, instead of every line scanned, 0.9 s), not compiled. Every setting is back to the
// session's own afterwards (and with a rolled-back transaction).
class InMemoryPlans {
public:
    explicit InMemoryPlans(db::Connection& c) : custom_(c), indexed_(c, true), interpreted_(c) {}
    InMemoryPlans(const InMemoryPlans&) = delete;
    InMemoryPlans& operator=(const InMemoryPlans&) = delete;

private:
    CustomPlans custom_;
    IndexedReads indexed_;
    InterpretedRuns interpreted_;
};

}  // namespace report
