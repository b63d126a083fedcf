// A hand-written reference that lives as long as the program's connection to the same database:
// the pairs of one set then run each side on a connection that has seen the same statements
// before (PostgreSQL chooses between a prepared statement's generic and per-call plans from what
// the statement ran with earlier, so a fresh reference beside a well-used program connection
// would not measure the same thing). One per database, made on first use.
#pragma once

#include "db/Db.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace bench {

template <class Reference>
class Kept {
public:
    Kept(db::Kind kind, const db::ConnectParams& p) : r_(of(kind, p)) {}
    void setSynchronous(int level) { r_.setSynchronous(level); }
    void post(const QString& id, bool approve) { r_.post(id, approve); }

private:
    static Reference& of(db::Kind kind, const db::ConnectParams& p)
    {
        static std::mutex m;
        static std::map<std::string, std::unique_ptr<Reference>> kept;
        const std::string key = std::to_string(int(kind)) + '|' + p.file.toStdString() + '|' + p.host.toStdString() + '|' +
                                std::to_string(p.port) + '|' + p.database.toStdString();
        std::lock_guard<std::mutex> lock(m);
        auto& r = kept[key];
        if (!r)
            r = std::make_unique<Reference>(kind, p);
        return *r;
    }
    Reference& r_;
};

}  // namespace bench
