// Two workstations that write the same rows, brought to meet at a row a third one holds, so that a
// test sees what their lock orders do to each other every time rather than now and then.
#pragma once

#include "StockPosting.h"
#include "TestDatabase.h"
#include "docs/Balances.h"

#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <set>
#include <thread>

namespace testkit {

// What one workstation's work ended with: empty when it went through, else its refusal or error.
using LockWork = std::function<QString(db::Connection&)>;

struct LockMeetingOutcome {
    QString first, second;
};

// The holder runs 'hold' in a transaction on the test's own connection. Then 'first' starts on a
// connection of its own and comes to wait at the held row, then 'second' starts and comes to wait
// as well (on PostgreSQL until the server shows both waiting for a lock, at most half a minute on a
// loaded machine; on
// SQLite, whose write transaction makes each wait for the holder, a moment), and then the holder
// commits. An exception out of a work is its outcome too.
// Only a holder that locks its rows (read for update) keeps the queue's order on PostgreSQL: one
// that changes a row leaves a new version, and the waiters race for it once the holder commits.
inline LockMeetingOutcome MeetAtHeldRow(TestDatabase& database, const std::function<void(db::Connection&)>& hold,
                                        const LockWork& first, const LockWork& second)
{
    const auto run = [&database](const LockWork& work, QString& outcome) {
        try {
            auto c = database.connect();
            outcome = work(*c);
        } catch (const std::exception& e) {
            outcome = QString::fromUtf8(e.what());
        }
    };
    std::unique_ptr<db::Connection> watcher = database.connect();
    const auto waiting = [&](int n) {
        if (database.kind() != db::Kind::PostgreSQL) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return;
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 &&
               db::scalar(*watcher, QStringLiteral("select count(*) from pg_stat_activity where "
                                                   "datname=current_database() and wait_event_type='Lock'"))
                       .toInt() < n)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    LockMeetingOutcome out;
    db::Transaction t(database.conn());
    hold(database.conn());
    std::thread a(run, std::cref(first), std::ref(out.first));
    waiting(1);
    std::thread b(run, std::cref(second), std::ref(out.second));
    waiting(2);
    t.commit();
    a.join();
    b.join();
    return out;
}

// A stock-in approval as its posting takes the rows: the stock rows (LockStockRows), then the
// medicines (LockMedicines), then the lines from the last to the first, each followed by a change
// of its medicine as the sale-price step makes it; committed. A refusal is the outcome.
inline LockWork StockInPosting(const QList<documents::StockLine>& lines)
{
    return [lines](db::Connection& c) -> QString {
        using namespace documents;
        try {
            StockPostingContext ctx{c, 2, false, false};
            const StockPolicy& policy = PolicyFor(StockKind::StockIn);
            const StockDocument doc{QStringLiteral("RKD"), QStringLiteral("P1"), true};
            db::Transaction t(c);
            LockStockRows(ctx, policy, doc, lines);
            std::set<QString> medicines;
            for (const StockLine& l : lines)
                medicines.insert(l.YPBM);
            LockMedicines(c, medicines);
            for (auto l = lines.crbegin(); l != lines.crend(); ++l) {
                PostStockLine(ctx, policy, doc, *l);
                db::exec(c, QStringLiteral("update BM_YP set GZJ=:p where BM=:bm"),
                         {{QStringLiteral("p"), l->value / l->quantity}, {QStringLiteral("bm"), l->YPBM}});
            }
            t.commit();
        } catch (const PostingError& e) {
            return e.text();
        }
        return {};
    };
}

}  // namespace testkit
