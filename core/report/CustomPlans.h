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

// CustomPlans, and the statements costed for a set the server holds in memory, as a chain's report
// tables are once read: at the server's default page costs a month's sales (57,000 headers of 7
// million lines) were summed by scanning every line (0.9 s) instead of reading the month's headers
// by date and then their lines by number (0.35 s). Nor is a statement compiled (JIT): for the
// reports' statements of a second or less the compilation took 0.1 to 0.2 s and gained nothing.
// Every setting is back to the session's own afterwards (and with a rolled-back transaction).
class InMemoryPlans {
public:
    explicit InMemoryPlans(db::Connection& c) : custom_(c), c_(c.dialect().kind() == db::Kind::PostgreSQL ? &c : nullptr)
    {
        if (!c_)
            return;
        c_->execute(QStringLiteral("set random_page_cost = 1.1"));
        c_->execute(QStringLiteral("set jit = off"));
    }
    ~InMemoryPlans()
    {
        if (!c_)
            return;
        try {
            c_->execute(QStringLiteral("reset random_page_cost"));
            c_->execute(QStringLiteral("reset jit"));
        } catch (const db::DbError&) {  // a lost session has no setting left to put back
        }
    }
    InMemoryPlans(const InMemoryPlans&) = delete;
    InMemoryPlans& operator=(const InMemoryPlans&) = delete;

private:
    CustomPlans custom_;
    db::Connection* c_;
};

}  // namespace report
