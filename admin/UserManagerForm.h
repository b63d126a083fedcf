// Logins of a server account set: PostgreSQL roles that may read and write the rows of the set's
// database and nothing more; the set stays the administrator's. A password never travels as text
// of a statement: the role gets a SCRAM-SHA-256 verifier computed here, bound as a value; "md5"
// logins get the digest the login window sends.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTabWidget;
namespace db {
class Connection;
}

namespace DatabaseLogins {
// The verifier PostgreSQL keeps for a password: "SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>".
// A random salt when none is given.
QString ScramVerifier(const QString& password, const QByteArray& salt = {}, int iterations = 4096);
// Letters, digits and "_", not starting with a digit, at most 63 characters.
bool IsValidRoleName(const QString& name);
// The NOLOGIN role whose members are the set's logins: it may read and write the rows of the set's
// tables and use its sequences, nothing more; the administrator keeps owning the set.
QString LoginGroup(const QString& database);
// The group of earlier versions, which owned the set; GrantLoginRights hands its set back.
QString OwnerGroup(const QString& database);
// True when the connected role may make roles (a superuser or one with CREATEROLE).
bool IsAdministrator(db::Connection& c);
// True when the server has the set's login group (or an owner group of an earlier version).
bool HasLoginGroup(db::Connection& admin);
// On the administrator's connection to the set's database, inside the caller's transaction: makes
// the login group on first use and grants it its rights on every table and sequence of the set and
// on those the administrator makes later. An owner group of an earlier version gives the set back
// to the administrator and its logins join the login group. Only for an administrator (a login
// refused); throws db::DbError.
void GrantLoginRights(db::Connection& admin);
// Makes the login a member of the set's login group, in one transaction on the administrator's
// connection to the set's database. Throws db::DbError with the server's text.
void CreateLogin(db::Connection& admin, const QString& role, const QString& serverPassword);
// Checks the old password by connecting as the role, then gives the role the new one.
void ChangePassword(db::Connection& admin, const QString& role, const QString& oldServerPassword,
                    const QString& newServerPassword);
}  // namespace DatabaseLogins

class TFormUserManager : public QDialog {
    Q_OBJECT
public:
    // connection: the administrator's connection to the set's database, used for every statement.
    TFormUserManager(QWidget* parent, db::Connection& connection);

    void BitBtn11Click();  // 新建
    void BitBtn21Click();  // 修改

    QTabWidget* PageControl1;
    QLineEdit* Edit11;  // 用户名
    QLineEdit* Edit12;  // 密码
    QLineEdit* Edit13;  // 验证密码
    QLineEdit* Edit21;  // 用户名
    QLineEdit* Edit22;  // 原密码
    QLineEdit* Edit23;  // 新密码
    QLineEdit* Edit24;  // 验证密码
    QPushButton* BitBtn11;
    QPushButton* BitBtn12;
    QPushButton* BitBtn21;
    QPushButton* BitBtn22;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    db::Connection& connection_;
};
