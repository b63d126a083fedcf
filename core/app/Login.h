// The steps of a login, apart from the window that shows them: the account-set list, the
// connection to the chosen set, the operator check and the remembered logins.
#pragma once

#include "session/AccountSetList.h"

#include <QList>
#include <QString>
#include <optional>

class TFormDM;

struct RememberedLogin {
    QString BM;
    QString MC;
    QString DLMC;
    QString MM;  // sealed (SecretBox); empty when the password is not remembered
    QString JZMM;
};

class LoginService {
public:
    explicit LoginService(TFormDM& dm) : dm_(dm) {}

    // Installation settings ([Install] of Default.ini) with the shipped values as defaults.
    QString DefaultAdminPassword() const;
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
    std::optional<ConnectFailure> ConnectAccountSet(const AccountSetRow& row, int position);

    // The operator check. On success the login state of the data module is filled.
    enum class Check { Ok, UnknownName, Disabled, WrongComputer, WrongPassword };
    struct CheckResult {
        Check result = Check::Ok;
        QString message;  // what the window shows ("提示", warning icon); empty on success
    };
    CheckResult CheckOperator(const QString& loginName, const QString& password);

    // The password a server login uses for what the user typed (the "md5" and "_com" logins).
    QString ServerLoginPassword(const QString& userId, const QString& typed) const;

    QList<RememberedLogin> RememberedLogins();
    void RememberLogin(bool rememberPassword, const QString& password);
    void ClearRememberedLogins();
    // The pending administrator row an empty list shows on first use.
    RememberedLogin FirstUseAdministrator() const;

private:
    TFormDM& dm_;
};
