// A read that runs beside the caller's own statements. On PostgreSQL, outside a transaction, it
// runs at once on a connection of its own in a worker thread, so the server works on it while the
// caller's connection runs the rest; it sees what any later statement of the caller would (committed
// rows only, each statement its own snapshot). In a transaction, on SQLite, or when no second
// connection can be opened, it runs on the caller's connection when its result is taken.
#pragma once

#include "db/Db.h"

#include <functional>
#include <future>
#include <optional>
#include <utility>

namespace db {

template <class T>
class ReadAside {
public:
    ReadAside(Connection& c, std::function<T(Connection&)> read) : c_(c), read_(std::move(read))
    {
        if (c.kind() != Kind::PostgreSQL || c.transactionDepth() > 0 || !c.isOpen())
            return;
        aside_ = std::async(std::launch::async, [params = c.params(), read = read_]() -> std::optional<T> {
            Connection own;
            try {
                own.open(params);
            } catch (const DbError&) {
                return std::nullopt;  // the caller's connection reads it instead
            }
            return read(own);
        });
    }
    ReadAside(const ReadAside&) = delete;
    ReadAside& operator=(const ReadAside&) = delete;
    // Waits for a read still running (its result is dropped).
    ~ReadAside()
    {
        if (aside_.valid())
            aside_.wait();
    }

    // The result, once; the read's error is thrown here.
    T take()
    {
        if (aside_.valid()) {
            std::optional<T> r = aside_.get();
            if (r)
                return std::move(*r);
        }
        return read_(c_);
    }

private:
    Connection& c_;
    std::function<T(Connection&)> read_;
    std::future<std::optional<T>> aside_;
};

}  // namespace db
