/*
 * Checks and replaces stored passwords along one of two paths, chosen anew in each call by what
 * the database session may do. With rights on the password columns, the stored value is read and
 * verified in this process, then replaced by an UPDATE conditional on the old value. Without them,
 * one server function returns the form of the value, a proof is computed from it, and a second
 * function compares that proof and takes the new hash. On both paths a successful check may also
 * renew an outdated value.
 */
#include "session/OperatorPasswords.h"

#include "base/Passwords.h"
#include "db/Db.h"

#include <QStringList>

namespace OperatorPasswords {

namespace {

const QString kClear = QStringLiteral("clear");  // the form of a value an older set stored in the clear

// For the administrator :c is a null string, whatever code the caller left in the struct.
QList<QPair<QString, QVariant>> who(const Whose& w)
{
    return {{QStringLiteral("a"), w.admin}, {QStringLiteral("c"), w.admin ? QString() : w.code}};
}

// Direct: the stored value, null when the operator's row is gone.
QVariant stored(db::Connection& c, const Whose& w)
{
    // The administrator's result always holds a string, so an absent password reaches directCheck
    // as empty and becomes NotSet, not Mismatch.
    if (w.admin)
        return QVariant(db::scalar(c, QStringLiteral("SELECT AdminPassword FROM GG_XTBL")).toString());
    db::Query q(c, QStringLiteral("SELECT MM FROM BM_YG WHERE BM=:bm"));
    q.bind(QStringLiteral("bm"), w.code).exec();
    return q.next() ? QVariant(q.value(0).toString()) : QVariant();
}

// Direct: replaces exactly the value that was checked, so one changed meanwhile stays.
bool replace(db::Connection& c, const Whose& w, const QString& old, const QString& hash)
{
    // (a null text would bind as NULL, which no stored value equals)
    const QList<QPair<QString, QVariant>> values = {{QStringLiteral("h"), hash},
                                                    {QStringLiteral("old"), old.isNull() ? QStringLiteral("") : old}};
    // coalesce makes NULL and '' the same old value, so an account without a password is replaced
    // by passing an empty old text. No updated row means the value no longer fits, which the
    // caller sees as false.
    if (w.admin)
        return db::exec(c, QStringLiteral("UPDATE GG_XTBL SET AdminPassword=:h WHERE coalesce(AdminPassword,'')=:old"),
                        values) > 0;
    return db::exec(c, QStringLiteral("UPDATE BM_YG SET MM=:h WHERE BM=:bm AND coalesce(MM,'')=:old"),
                    values + QList<QPair<QString, QVariant>>{{QStringLiteral("bm"), w.code}}) > 0;
}

Result directCheck(db::Connection& c, const Whose& w, const QString& typed, QString* checked)
{
    const QVariant s = stored(c, w);
    if (s.isNull())
        return Result::Mismatch;
    const QString value = s.toString();
    // Handed out before the verdict: the caller passes this exact text to replace as the old
    // value.
    if (checked)
        *checked = value;
    // With nothing stored, an operator gets in by typing nothing, while the administrator gets
    // NotSet whatever was typed.
    if (value.isEmpty())
        return w.admin ? Result::NotSet : (typed.isEmpty() ? Result::Match : Result::Mismatch);
    return Passwords::Verify(typed, value) ? Result::Match : Result::Mismatch;
}

// Through the set's functions: the key derived under the stored salt, or the typed text for a
// clear value; a new hash to store when the stored one should be replaced.
struct Proof {
    Result known = Result::Mismatch;  // Match: proof and rehash are set
    QString proof, rehash;
};

Proof serverProof(db::Connection& c, const Whose& w, const QString& typed)
{
    const QVariant f =
        db::scalar(c, QStringLiteral("SELECT ") + QLatin1String(kFormFunction) + QStringLiteral("(:a, :c)"), who(w));
    // A null form ends with the default Proof, whose known is Mismatch.
    if (f.isNull())
        return {};
    const QString form = f.toString();
    if (form.isEmpty()) {
        Proof p;
        p.known = w.admin ? Result::NotSet : (typed.isEmpty() ? Result::Match : Result::Mismatch);
        p.proof = QStringLiteral("");
        return p;
    }
    Proof p;
    // Match is provisional here: the typed text has not been compared with anything yet, and only
    // the answer of serverSet settles it.
    p.known = Result::Match;
    if (form == kClear) {
        p.proof = typed;
        p.rehash = Passwords::Hash(typed);
    } else {
        p.proof = Passwords::Proof(typed, form);
        if (Passwords::FormNeedsRehash(form))
            p.rehash = Passwords::Hash(typed);
    }
    return p;
}

bool serverSet(db::Connection& c, const Whose& w, const QString& proof, const QString& newHash)
{
    auto values = who(w);
    values << QPair<QString, QVariant>{QStringLiteral("p"), proof} << QPair<QString, QVariant>{QStringLiteral("n"), newHash};
    return db::scalar(c, QStringLiteral("SELECT ") + QLatin1String(kSetFunction) + QStringLiteral("(:a, :c, :p, :n)"), values)
        .toBool();
}

}  // namespace

bool SessionHoldsPasswords(db::Connection& c)
{
    // Column privileges are asked for on PostgreSQL only; any other kind of database counts as
    // holding the passwords.
    if (c.kind() != db::Kind::PostgreSQL)
        return true;
    // All four privileges are required together. A session lacking one of them uses the server
    // functions for both kinds of account.
    return db::scalar(c, QStringLiteral("SELECT has_column_privilege('gg_xtbl', 'adminpassword', 'SELECT') AND "
                                        "has_column_privilege('gg_xtbl', 'adminpassword', 'UPDATE') AND "
                                        "has_column_privilege('bm_yg', 'mm', 'SELECT') AND "
                                        "has_column_privilege('bm_yg', 'mm', 'UPDATE')"))
        .toBool();
}

Result Check(db::Connection& c, const Whose& w, const QString& typed)
{
    if (SessionHoldsPasswords(c)) {
        QString value;
        const Result r = directCheck(c, w, typed, &value);
        // An empty value stays empty, so an operator without a password does not gain a hash of
        // the empty text. The outcome of replace is ignored because the typed password has already
        // matched.
        if (r == Result::Match && !value.isEmpty() && Passwords::NeedsRehash(value))
            replace(c, w, value, Passwords::Hash(typed));
        return r;
    }
    const Proof p = serverProof(c, w, typed);
    if (p.known != Result::Match)
        return p.known;
    // The call is needed even when rehash is empty, because it is also the comparison.
    return serverSet(c, w, p.proof, p.rehash) ? Result::Match : Result::Mismatch;
}

bool Change(db::Connection& c, const Whose& w, const QString& oldTyped, const QString& newTyped)
{
    if (SessionHoldsPasswords(c)) {
        QString value;
        if (directCheck(c, w, oldTyped, &value) != Result::Match)
            return false;
        return replace(c, w, value, Passwords::Hash(newTyped));
    }
    const Proof p = serverProof(c, w, oldTyped);
    if (p.known != Result::Match)
        return false;
    // The rehash of the old password in p is passed over, since the new hash takes its place.
    return serverSet(c, w, p.proof, Passwords::Hash(newTyped));
}

bool SetFirst(db::Connection& c, const QString& newTyped)
{
    const Whose admin{true, {}};
    // The empty old text fits only a NULL or empty column, so an existing password cannot be
    // overwritten this way.
    if (SessionHoldsPasswords(c))
        return replace(c, admin, QStringLiteral(""), Passwords::Hash(newTyped));
    return serverSet(c, admin, QString(), Passwords::Hash(newTyped));
}

QString SelectReadable(db::Connection& c, const QString& table)
{
    const bool staff = table.compare(QLatin1String("BM_YG"), Qt::CaseInsensitive) == 0;
    // Only the two known table names get past this test, in any letter case, so the text joined
    // into the SQL below is one of them.
    if (!staff && table.compare(QLatin1String("GG_XTBL"), Qt::CaseInsensitive) != 0)
        throw db::DbError(QStringLiteral("no stored password in ") + table);
    const QString secret = staff ? QStringLiteral("MM") : QStringLiteral("AdminPassword");
    QStringList readable;
    // Taking the columns from the connection lets the list follow sets that have more or fewer of
    // them.
    for (const QString& column : c.columnsOf(table))
        if (column.compare(secret, Qt::CaseInsensitive) != 0)
            readable << c.dialect().identifier(column);
    return QStringLiteral("SELECT ") + readable.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table.toUpper();
}

}  // namespace OperatorPasswords
