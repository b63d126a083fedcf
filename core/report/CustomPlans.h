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

}  // namespace report
