/*
 * Carries a login from the choice of account set to the operator's entry in the session. The
 * account set list is loaded and brought up to date, the chosen set is opened, the operator is
 * looked up and checked, and only a successful result is copied into the data module. Finding and
 * applying are separate steps, so an operator can be checked without touching the session. The
 * remembering methods read the name and code from the session and therefore belong after a
 * successful login.
 */
#include "app/Login.h"

#include "session/AccountSetFiles.h"
#include "session/DMForm.h"
#include "session/OperatorPasswords.h"
#include "session/SystemSettings.h"
#include "db/DateTimeUtils.h"
#include "base/IniFile.h"
#include "base/MD5.h"
#include "base/Passwords.h"
#include "net/ApiService.h"

#include <QFileInfo>
#include <future>

namespace {

const QString kInstall = QStringLiteral("Install");

// Judges by the first character alone: "T", "yes" and "1" are true, while "F", "0", null and empty
// text are false.
bool isTrue(const QVariant& v)
{
    const QString s = v.toString();
    return !s.isEmpty() && QStringLiteral("TtYy1").contains(s.front());
}

}  // namespace

// Gives the stored value as it stands, which is a hash once SetInstallationPassword has written
// it. Without a settings file or without the key it falls back to the shipped value.
QString LoginService::DefaultAdminPassword() const
{
    return dm_.IniDefault ? dm_.IniDefault->ReadString(kInstall, QStringLiteral("DefaultAdminPassword"), QStringLiteral("649"))
                          : QStringLiteral("649");
}

bool LoginService::InstallationPasswordIsShipped() const
{
    const QString stored = DefaultAdminPassword();
    return stored.isEmpty() || stored == QLatin1String("649");
}

// While the stored value is empty or the shipped one, every text is refused, even a matching one;
// a password of the installation's own has to be set first.
bool LoginService::CheckInstallationPassword(const QString& typed)
{
    const QString stored = DefaultAdminPassword();
    if (InstallationPasswordIsShipped() || !Passwords::Verify(typed, stored))
        return false;
    // A value in an older form is replaced now because only here is the typed text known to be
    // right. A failed write does not change the answer.
    if (Passwords::NeedsRehash(stored)) {
        try {
            SetInstallationPassword(typed);
        } catch (const IniError&) {
            // a read-only settings file keeps the value it has
        }
    }
    return true;
}

// Stores only the hash. Without a settings file it throws IniError, so callers must be ready for
// that as well as for a failed write.
void LoginService::SetInstallationPassword(const QString& typed)
{
    if (!dm_.IniDefault)
        throw IniError(QStringLiteral("Default.ini"));
    dm_.IniDefault->WriteString(kInstall, QStringLiteral("DefaultAdminPassword"), Passwords::Hash(typed));
}

QString LoginService::ComLoginPrefix() const
{
    const QString shipped = QStringLiteral("vvv.q7vkp2wz.zz/");
    return dm_.IniDefault ? dm_.IniDefault->ReadString(kInstall, QStringLiteral("ComLoginPrefix"), shipped) : shipped;
}

bool LoginService::IsMd5Login(const QString& userId) { return userId.contains(QLatin1String("md5"), Qt::CaseInsensitive); }

// The order of the tests decides: a name with both "md5" and "_com" gets the hash, not the prefix.
// The md5 test ignores case but the _com test does not, so "shop_com" gets the prefix and
// "shop_COM" sends the text as typed.
QString LoginService::ServerLoginPassword(const QString& userId, const QString& typed) const
{
    if (IsMd5Login(userId))
        return StrToMD5Hex(typed, QStringLiteral("N"));
    if (userId.contains(QLatin1String("_com")))
        return ComLoginPrefix() + typed;
    return typed;
}

QList<AccountSetRow> LoginService::LoadAccountSetList()
{
    db::Connection& zt = dm_.ZTConnection;
    const QStringList columns = zt.columnsOf(QStringLiteral("GG_ZT"));
    // Lists that lack the columns get them before the rows are read, with LineNo 1 and ZTType 0
    // for the existing rows. Later calls find the columns and skip this.
    if (!columns.contains(QStringLiteral("LineNo"), Qt::CaseInsensitive)) {
        zt.execute(QStringLiteral("ALTER TABLE GG_ZT ADD LineNo int null"));
        zt.execute(QStringLiteral("UPDATE GG_ZT SET LineNo=1"));
    }
    if (!columns.contains(QStringLiteral("ZTType"), Qt::CaseInsensitive)) {
        zt.execute(QStringLiteral("ALTER TABLE GG_ZT ADD ZTType int null"));
        zt.execute(QStringLiteral("UPDATE GG_ZT SET ZTType=0"));
    }
    // Dates before 2011 are replaced by the current time; rows with no date are left alone.
    db::exec(zt, QStringLiteral("UPDATE GG_ZT SET RQ=:now WHERE RQ IS NOT NULL AND RQ < '2011-01-01'"),
             {{QStringLiteral("now"), QDateTime::currentDateTime().toString(fmt::LongDate)}});
    AccountSetList list(zt);
    list.Load();
    return list.rows();
}

// The loop does not stop at the first hit, so with several rows marked the last one wins: marks of
// 0, 1, 0, 1 give row 3. Without a mark the result is -1, which callers must not use as an index.
int LoginService::DefaultRow(const QList<AccountSetRow>& rows)
{
    int chosen = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].Default == 1)
            chosen = i;
    return chosen;
}

std::optional<LoginService::ConnectFailure> LoginService::ConnectAccountSet(const AccountSetRow& row, int position)
{
    // The former set is closed before the new one is tried, so a failed attempt does not leave the
    // session on the old connection. Name, kind, type and service line are taken over even on
    // failure.
    dm_.MainConnection.close();
    ConnectedSet set;
    const auto failure = OpenAccountSet(row, position, dm_.MainConnection, set);
    dm_.AccountSetName = set.name;
    dm_.AccountSetKind = set.kind;
    dm_.DBType = set.dbType;
    dm_.ServiceLine = set.serviceLine;
    // Empty when the attempt failed before a file was settled on; the earlier name is then kept.
    if (!set.databaseName.isEmpty())
        dm_.DatabaseName = set.databaseName;
    if (set.dbType != 0 && !set.dbServerName.isEmpty()) {
        dm_.DBUserID = set.dbUserId;
        dm_.DBServerName = set.dbServerName;
    }
    // Taken over only when the set is really open.
    if (!failure)
        dm_.MachineCode = set.machineCode;
    return failure;
}

// Opens the set on the connection it is given and reports through out, leaving the session fields
// alone; ConnectAccountSet copies them. out is filled along the way, so after a failure it holds
// what was known up to that point.
std::optional<LoginService::ConnectFailure> LoginService::OpenAccountSet(const AccountSetRow& row, int position,
                                                                        db::Connection& target, ConnectedSet& out)
{
    const QString hint = QStringLiteral("\n\n请在当前窗口中点击[账套]按钮，在弹出的[账套管理]窗口中选中当前账套，然后点击[浏览]按钮选择。");
    out.name = row.MC;
    out.kind = row.ZTType;
    out.dbType = row.DBType;
    out.serviceLine = row.LineNo;
    db::ConnectParams params;
    if (row.DBType == 0) {
        if (row.DBName1.isEmpty())
            return ConnectFailure{QStringLiteral("当前所选账套没有配置数据库文件！") + hint, {}};
        // The listed name is normalised against the program folder, and a missing file is reported
        // with the resulting path before any open is tried.
        const QString path = AccountSetFiles::NormalizeFileName(dm_.ProgramFolder, row.DBName1);
        if (!QFileInfo::exists(path))
            return ConnectFailure{QStringLiteral("当前所选账套配置的数据库文件[") + path + QStringLiteral("]不存在！") + hint, {}};
        out.databaseName = path;
        params = AccountSetFiles::FileParams(path);
    } else {
        // A dynamic name becomes the address its server last published; the login's password
        // comes from the PostgreSQL password file, never from the list or a connection string.
        AccountSetRow server = row;
        try {
            // A true result means failure. The name is resolved in a copy, so the row keeps its
            // dynamic name and the address is looked up again at the next connection.
            if (ResolveDynamicServer(server.ServerName))
                return ConnectFailure{DynamicServerFailureText(server.ServerName), {}};
        } catch (const net::HttpError& e) {
            return ConnectFailure{QStringLiteral("数据库连接失败！"), e.message()};
        }
        out.dbUserId = row.UserID;
        out.databaseName = row.DBName2;
        out.dbServerName = server.ServerName;
        params = AccountSetFiles::ServerParams(server, row.DBName2);
    }
    try {
        target.open(params);
    } catch (const db::DbError& e) {
        return ConnectFailure{QStringLiteral("数据库连接失败！"), e.message()};
    }
    // The digits are joined, not added: type 0 at position 2 gives "02", type 1 at position 3
    // gives "13".
    out.machineCode = QString::number(row.DBType) + QString::number(position);
    return std::nullopt;
}

// Checks a login without changing the session; a good result carries all that ApplyOperator needs.
// The password is captured by value for the second thread. A future from std::async waits in its
// destructor, so the early returns also last until the hash is finished.
LoginService::CheckResult LoginService::FindOperator(db::Connection& c, const QString& typedName, const QString& password)
{
    // The session's own hash of the typed password (what the screen lock checks) is derived on a
    // second thread while the stored one is checked: each derivation is a deliberate wait.
    std::future<QString> sessionHash = std::async(std::launch::async, [password] { return Passwords::Hash(password); });
    // The administrator is recognised in any letter case and has no row in BM_YG: code and names
    // are fixed here, and the rights stay empty because the admin flag stands in for them.
    if (typedName.toLower() == QLatin1String("admin")) {
        // An administrator without a password is not let in by any text: the window sets one first.
        const OperatorPasswords::Result r = OperatorPasswords::Check(c, {true, {}}, password);
        if (r == OperatorPasswords::Result::NotSet)
            return {Check::NoAdminPassword, QStringLiteral("管理员的登录密码尚未设置，请设置新的登录密码！"), {}};
        if (r != OperatorPasswords::Result::Match)
            return {Check::WrongPassword, QStringLiteral("[登录密码]不正确,请重新填写!"), {}};
        OperatorLogin op;
        op.admin = true;
        op.code = QStringLiteral("0000");
        op.name = QStringLiteral("管理员");
        op.loginName = QStringLiteral("admin");
        op.passwordHash = sessionHash.get();
        return {Check::Ok, {}, op};
    }
    // Every column the login takes but the password, which a till's login may not read.
    db::Query q(c, QStringLiteral("SELECT BM, ID, MC, BMBM, QY_FLAG, ") + c.dialect().identifier(QStringLiteral("LIMIT")) +
                       QStringLiteral(", COMPUTER_NAME, COMPUTER_IP, QX_CD, QX_DJ, QX_BM, QX_QT "
                                      "FROM BM_YG WHERE DLMC=:n OR BM=:n ORDER BY BM"));
    // The typed text may be the login name or the code. If it fits several rows, the one with the
    // lowest BM is used, because of the order and the single next().
    q.bind(QStringLiteral("n"), typedName).exec();
    if (!q.next())
        return {Check::UnknownName, QStringLiteral("[登录名称]不存在,请重新填写!"), {}};
    const QString name = q.value(QStringLiteral("MC")).toString();
    if (!isTrue(q.value(QStringLiteral("QY_FLAG"))))
        return {Check::Disabled, QStringLiteral("员工[") + name + QStringLiteral("]已停止使用!"), {}};
    const QString limit = q.value(QStringLiteral("LIMIT")).toString();
    const QString boundName = q.value(QStringLiteral("COMPUTER_NAME")).toString();
    const QString boundIp = q.value(QStringLiteral("COMPUTER_IP")).toString();
    // LIMIT "1" ties the operator to a computer name and "2" to an IP address; other values tie
    // him to nothing. An empty bound value sets no restriction either.
    if (limit == QLatin1String("1") && !boundName.isEmpty() && boundName != dm_.ComputerName)
        return {Check::WrongComputer,
                QStringLiteral("员工[") + name + QStringLiteral("]必须在名称为") + boundName + QStringLiteral("的电脑中登录!"), {}};
    if (limit == QLatin1String("2") && !boundIp.isEmpty() && boundIp != dm_.ComputerIP)
        return {Check::WrongComputer,
                QStringLiteral("员工[") + name + QStringLiteral("]必须在IP为") + boundIp + QStringLiteral("的电脑中登录!"), {}};
    // The password is looked up by this code from the row, since the typed text may have been the
    // login name.
    const QString code = q.value(QStringLiteral("BM")).toString();
    OperatorLogin op;
    op.code = code;
    op.id = q.value(QStringLiteral("ID")).toString();
    op.name = name;
    op.dept = q.value(QStringLiteral("BMBM")).toString();
    op.menuRights = q.value(QStringLiteral("QX_CD")).toString();
    op.billRights = q.value(QStringLiteral("QX_DJ")).toString();
    op.deptRights = q.value(QStringLiteral("QX_BM")).toString();
    op.otherRights = q.value(QStringLiteral("QX_QT")).toString();
    op.loginName = typedName;
    if (OperatorPasswords::Check(c, {false, code}, password) != OperatorPasswords::Result::Match)
        return {Check::WrongPassword, QStringLiteral("[登录密码]不正确,请重新填写!"), {}};
    // Waits for the second thread if it is still working. A future gives its value only once, so
    // get must not be called again.
    op.passwordHash = sessionHash.get();
    return {Check::Ok, {}, op};
}

LoginService::CheckResult LoginService::CheckOperator(const QString& typedName, const QString& password)
{
    CheckResult r = FindOperator(dm_.MainConnection, typedName, password);
    if (r.result == Check::Ok)
        ApplyOperator(dm_, r.login);
    return r;
}

// Copies the login into the session, including the hash that the screen lock verifies. The four
// rights fields are written only for ordinary operators; for the administrator they keep what they
// held.
void LoginService::ApplyOperator(TFormDM& dm, const OperatorLogin& op)
{
    dm.OperatorCode = op.code;
    dm.OperatorId = op.id;
    dm.OperatorName = op.name;
    dm.OperatorDept = op.dept;
    dm.LoginName = op.loginName;
    dm.LoginPasswordHash = op.passwordHash;
    if (!op.admin) {
        dm.MenuRights = op.menuRights;
        dm.BillRights = op.billRights;
        dm.DeptRights = op.deptRights;
        dm.OtherRights = op.otherRights;
    }
}

void PutOperatorInSession(TFormDM& dm, const OperatorLogin& op, const std::function<void()>& leaving)
{
    // Read first, then take over: a failed read leaves the session as it was.
    LoginContext ctx{dm.MainConnection, dm.IniDefault.get(), op.code,     op.loginName,
                     op.admin ? QString() : op.otherRights,  op.dept, dm.SessionDate, dm.Settings};
    ReloadOperatorSettings(ctx);
    // Runs once the new settings have been read but before anything is replaced, so the callback
    // still sees the former operator in the session. It may be empty.
    if (leaving)
        leaving();
    LoginService::ApplyOperator(dm, op);
    dm.Settings = ctx.settings;
    // Has to follow ApplyOperator, which sets the department from the login; the reloaded one
    // takes precedence.
    dm.OperatorDept = ctx.operatorDept;
}

// Reads the login name and the account set from the session, so both must be settled before the
// call. The name is written whether or not rememberUser is set. Without a settings file nothing
// happens.
void LoginService::RememberInSettings(bool rememberUser)
{
    IniFile* ini = dm_.IniDefault.get();
    if (!ini)
        return;
    const QString pub = QStringLiteral("Public"), oem = QStringLiteral("OEM");
    ini->Apply({{pub, QStringLiteral("RememberUser"), rememberUser ? QStringLiteral("1") : QStringLiteral("0")},
                {pub, QStringLiteral("LoginName"), dm_.LoginName},
                {pub, QStringLiteral("LoginZT"), dm_.AccountSetName},
                {oem, QStringLiteral("OemType"), std::nullopt},
                {oem, QStringLiteral("VerType"), std::nullopt},
                {oem, QStringLiteral("SoftName"), std::nullopt}});
}

// MM is handed out as stored, which is the sealed form written by RememberLogin; a caller that
// wants the text has to open it.
QList<RememberedLogin> LoginService::RememberedLogins()
{
    QList<RememberedLogin> out;
    db::Query q(dm_.ZTConnection, QStringLiteral("SELECT * FROM GG_DL ORDER BY BM"));
    q.exec();
    while (q.next())
        out << RememberedLogin{q.value(QStringLiteral("BM")).toString(), q.value(QStringLiteral("MC")).toString(),
                               q.value(QStringLiteral("DLMC")).toString(), q.value(QStringLiteral("MM")).toString(),
                               q.value(QStringLiteral("JZMM")).toString()};
    return out;
}

RememberedLogin LoginService::FirstUseAdministrator() const
{
    return {QStringLiteral("0000"), QStringLiteral("管理员"), QStringLiteral("admin"), QString(), QStringLiteral("F")};
}

void LoginService::RememberLogin(bool rememberPassword, const QString& password)
{
    db::Connection& zt = dm_.ZTConnection;
    // The same login again: its row is left as it is, which spares the list file a durable write
    // at every login.
    {
        // Codes are matched without regard to case, so "a1" and "A1" are one login. The
        // surrounding block also ends this query before the transaction below begins.
        db::Query q(zt, QStringLiteral("SELECT BM, MC, DLMC, MM, JZMM FROM GG_DL WHERE upper(BM)=upper(:bm)"));
        q.bind(QStringLiteral("bm"), dm_.OperatorCode).exec();
        if (q.next()) {
            const QString mm = q.value(3).toString();
            // The row must agree exactly in code, names and flag. A remembered password is
            // compared after opening the sealed value; when none is to be remembered, the field
            // must be empty.
            const bool same = q.value(0).toString() == dm_.OperatorCode && q.value(1).toString() == dm_.OperatorName &&
                              q.value(2).toString() == dm_.LoginName &&
                              q.value(4).toString() == (rememberPassword ? QStringLiteral("T") : QStringLiteral("F")) &&
                              (rememberPassword ? SecretBox::Open(mm) == password : mm.isEmpty());
            // A second row for the code makes the shortcut fail, so the rewrite below replaces the
            // duplicates with a single row.
            if (same && !q.next())
                return;
        }
    }
    const QString sealed = rememberPassword ? SecretBox::Seal(password) : QString();
    // Delete and insert belong together: without the transaction a failure between them would lose
    // the remembered login.
    db::Transaction t(zt);
    db::exec(zt, QStringLiteral("DELETE FROM GG_DL WHERE upper(BM)=upper(:bm)"), {{QStringLiteral("bm"), dm_.OperatorCode}});
    db::exec(zt, QStringLiteral("INSERT INTO GG_DL (BM, MC, DLMC, MM, JZMM) VALUES (:bm, :mc, :dlmc, :mm, :jz)"),
             {{QStringLiteral("bm"), dm_.OperatorCode}, {QStringLiteral("mc"), dm_.OperatorName},
              {QStringLiteral("dlmc"), dm_.LoginName}, {QStringLiteral("mm"), sealed},
              {QStringLiteral("jz"), rememberPassword ? QStringLiteral("T") : QStringLiteral("F")}});
    t.commit();
}

// Removes the entries of all operators, not just the current one.
void LoginService::ClearRememberedLogins()
{
    db::exec(dm_.ZTConnection, QStringLiteral("DELETE FROM GG_DL"));
}
