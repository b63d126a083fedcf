// While it lives, the session's statements on PostgreSQL are planned for the values of each run.
// A report's statement is kept prepared, and from its sixth run the server would plan it once for
// any dates, guessing a period's headers at a few hundred: a month's purchase detail then walks
// a hundred thousand lines one by one (0.65 s instead of 0.4 s at a chain's size), a medicine's
// price history hashes a year of headers. Nothing else of the session's planning changes.
#pragma once

#include "db/Db.h"

namespace report {

class CustomPlans {
public:
    explicit CustomPlans(db::Connection& c) : c_(c.dialect().kind() == db::Kind::PostgreSQL ? &c : nullptr)
    {
        if (c_)
            c_->execute(QStringLiteral("set plan_cache_mode = force_custom_plan"));
    }
    ~CustomPlans()
    {
        if (!c_)
            return;
        try {
            c_->execute(QStringLiteral("reset plan_cache_mode"));
        } catch (const db::DbError&) {  // a lost session has no setting left to put back
        }
    }
    CustomPlans(const CustomPlans&) = delete;
    CustomPlans& operator=(const CustomPlans&) = delete;

private:
    db::Connection* c_;
};

// While it lives, the session's statements on PostgreSQL take a page reached through an index to
// cost little more than one read in order (the pages of a report's tables are mostly in memory):
// otherwise the server hashes a whole lines table to join a month of documents, or walks every
// header in another index's order to find a month's. Off: nothing changes.
class IndexedReads {
public:
    IndexedReads(db::Connection& c, bool on) : c_(on && c.dialect().kind() == db::Kind::PostgreSQL ? &c : nullptr)
    {
        if (c_)
            c_->execute(QStringLiteral("set random_page_cost = 1.1"));
    }
    ~IndexedReads()
    {
        if (!c_)
            return;
        try {
            c_->execute(QStringLiteral("reset random_page_cost"));
        } catch (const db::DbError&) {  // a lost session has no setting left to put back
        }
    }
    IndexedReads(const IndexedReads&) = delete;
    IndexedReads& operator=(const IndexedReads&) = delete;

private:
    db::Connection* c_;
};

// While it lives, PostgreSQL runs the session's statements without compiling them first: a
// month's report costs the server well over its compile threshold, yet the compiling (some 80 ms
// on a month's sales detail) never pays back in a statement of about a second.
class InterpretedRuns {
public:
    explicit InterpretedRuns(db::Connection& c) : c_(c.dialect().kind() == db::Kind::PostgreSQL ? &c : nullptr)
    {
        if (c_)
            c_->execute(QStringLiteral("set jit = off"));
    }
    ~InterpretedRuns()
    {
        if (!c_)
            return;
        try {
            c_->execute(QStringLiteral("reset jit"));
        } catch (const db::DbError&) {  // a lost session has no setting left to put back
        }
    }
    InterpretedRuns(const InterpretedRuns&) = delete;
    InterpretedRuns& operator=(const InterpretedRuns&) = delete;

private:
    db::Connection* c_;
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
