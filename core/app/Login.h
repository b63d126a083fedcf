// The steps of a login, apart from the window that shows them: the account-set list, the
// connection to the chosen set, the operator check and the remembered logins.
#pragma once

#include "session/AccountSetList.h"
#include "db/Db.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TFormDM;

struct RememberedLogin {
    QString BM;
    QString MC;
    QString DLMC;
    QString MM;  // sealed (SecretBox); empty when the password is not remembered
    QString JZMM;
};

// Who passed the operator check: what the login state takes.
struct OperatorLogin {
    bool admin = false;  // the built-in administrator
    QString code, id, name, dept, loginName;
    QString menuRights, billRights, deptRights, otherRights;
    QString passwordHash;  // a salted hash of the password typed
};

// An account set connected and not yet taken into the session: what the data module takes with it.
struct ConnectedSet {
    QString name;
    int kind = 0;
    int dbType = 0;
    int serviceLine = 1;
    QString databaseName;
    QString dbUserId, dbServerName;  // a server set's login and resolved address
    QString machineCode;
};

class LoginService {
public:
    explicit LoginService(TFormDM& dm) : dm_(dm) {}

    // Installation settings ([Install] of Default.ini) with the shipped values as defaults.
    QString DefaultAdminPassword() const;
    // The installation's administrator password (DefaultAdminPassword), which guards the
    // account-set window. The shipped value guards nothing: it is replaced on first use
    // (SetInstallationPassword) by a salted hash. True when still the shipped one.
    bool InstallationPasswordIsShipped() const;
    // True when the typed password is the installation's; a clear value an installer wrote is
    // then replaced by its hash. Never true for the shipped value.
    bool CheckInstallationPassword(const QString& typed);
    // Stores a hash of the new installation password. Throws IniError.
    void SetInstallationPassword(const QString& typed);
    QString ComLoginPrefix() const;

    // The list of zt.db; a list written by an older version gets its missing columns, and rows
    // dated before 2011 are dated now. Throws db::DbError.
    QList<AccountSetRow> LoadAccountSetList();
    static int DefaultRow(const QList<AccountSetRow>& rows);  // the last row marked default, or -1

    // Connects the data module's account-set connection. On failure returns the message to show
    // (the caller shows it with "提示：" and a warning icon); empty on success.
    struct ConnectFailure {
        QString text;
        QString reason;  // non-empty: shown as text + "原因：" + reason
    };
    // The login's: the data module's connection is closed first and the set's values are taken
    // into the data module.
    std::optional<ConnectFailure> ConnectAccountSet(const AccountSetRow& row, int position);
    // Connects 'target' to the set (position: its place in the list, for the machine code) and
    // tells what the set brings, without touching the data module. A dynamic server name is
    // resolved first.
    std::optional<ConnectFailure> OpenAccountSet(const AccountSetRow& row, int position, db::Connection& target,
                                                 ConnectedSet& out);

    // The operator check on the set of 'c' (the login's computer binding included). It writes
    // nothing but the hash of a password an older set stored in the clear.
    // NoAdminPassword: "admin" on a set whose administrator has no password yet (SetFirstAdminPassword).
    enum class Check { Ok, UnknownName, Disabled, WrongComputer, WrongPassword, NoAdminPassword };
    struct CheckResult {
        Check result = Check::Ok;
        QString message;  // what the window shows ("提示", warning icon); empty on success
        OperatorLogin login;  // on success
    };
    CheckResult FindOperator(db::Connection& c, const QString& loginName, const QString& password);
    // The login's check: on success the operator is put into the login state (ApplyOperator).
    CheckResult CheckOperator(const QString& loginName, const QString& password);
    // Puts the operator into the data module's login state (code, id, name, department, login name,
    // rights texts, password hash). The administrator has no id and no department; the rights
    // texts stay, since the administrator passes every check.
    static void ApplyOperator(TFormDM& dm, const OperatorLogin& op);

    // The password a server login uses for what the user typed (the "md5" and "_com" logins).
    QString ServerLoginPassword(const QString& userId, const QString& typed) const;
    // A login that sends the MD5 digest of its password instead of the password: its name holds
    // "md5" in any letter case. The one rule of every server login (the set's, the head office's).
    static bool IsMd5Login(const QString& userId);

    QList<RememberedLogin> RememberedLogins();
    void RememberLogin(bool rememberPassword, const QString& password);
    void ClearRememberedLogins();
    // What the next login window starts from ([Public] RememberUser, LoginName, LoginZT of the
    // logged-in session; the OEM keys of older versions removed), in one write. Throws IniError.
    void RememberInSettings(bool rememberUser);
    // The pending administrator row an empty list shows on first use (the name only: no set has a
    // password that works before its administrator chose one).
    RememberedLogin FirstUseAdministrator() const;

private:
    TFormDM& dm_;
};

// Another operator takes over the session: the login state, then what follows the operator in the
// settings (the rights flags, the default customer, the clinic section and its store, the
// franchise flag). The rest of the settings stays as loaded. 'leaving' runs once the new values are
// read and before they are taken (the leaving operator's log entry). Throws db::DbError, and the
// session is then unchanged.
void PutOperatorInSession(TFormDM& dm, const OperatorLogin& op, const std::function<void()>& leaving = {});
