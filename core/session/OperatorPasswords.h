// The passwords of the operators (BM_YG.MM) and of the built-in administrator
// (GG_XTBL.AdminPassword): checked and changed here only. A session that may read and write those
// columns (a file set, the administrator's login of a server set) works on them directly; a till's
// login of a server set may neither read nor write them and goes through the set's server-side
// functions, which hand out only a hash's salt and compare the key derived from the typed password.
// The administrator's empty password matches nothing: it is set first (SetFirst).
#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace OperatorPasswords {

// The administrator's password, or the operator's by staff code.
struct Whose {
    bool admin = false;
    QString code;
};

enum class Result { Match, Mismatch, NotSet };

// Compares the typed password with the stored one. NotSet: the administrator has no password yet.
// A matching clear or outdated value is replaced by a new hash. Throws db::DbError.
Result Check(db::Connection& c, const Whose& whose, const QString& typed);
// Replaces the password when the old one matches; false when it does not (or the row is gone, or
// the value was changed meanwhile). Throws db::DbError.
bool Change(db::Connection& c, const Whose& whose, const QString& oldTyped, const QString& newTyped);
// The administrator's first password, only while none is set; false when one was set meanwhile.
bool SetFirst(db::Connection& c, const QString& newTyped);

// True when the session reads and writes the stored passwords itself.
bool SessionHoldsPasswords(db::Connection& c);
// "SELECT <every column but the stored password> FROM <table>" for GG_XTBL and BM_YG: what a
// reader of whole rows runs, since a till's login may not read that column.
QString SelectReadable(db::Connection& c, const QString& table);

// The set's server-side functions, made by the login rights of a server set.
inline constexpr const char* kFormFunction = "pharma_password_form";
inline constexpr const char* kSetFunction = "pharma_password_set";

}  // namespace OperatorPasswords
