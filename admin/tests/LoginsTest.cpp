/*
 * Exercises PostgreSQL logins of an account set against a live cluster, from making them to what
 * they may do once connected. The fixture keeps two privileged connections: admin() inside the
 * freshly made set, and server in the postgres database, which outlives the set and so can read
 * the cluster's catalogs and drop the roles afterwards. A test records a role name with made(),
 * creates the role through the window, DatabaseLogins or plain SQL, and calls checkPasswords()
 * where a refused password has to mean something. The outcome is then judged from both sides, by
 * connecting or running statements as the role and by asking the server's catalogs. The plain
 * TESTs near the top do without the fixture.
 */
#include "UserManagerForm.h"
#include "exchange/HeadOffice.h"
#include "net/ApiService.h"
#include "FakeWebPeer.h"
#include "AccountSetMaintenance.h"
#include "SetupQxForm.h"
#include "app/ChangePassForm.h"
#include "base/Passwords.h"
#include "session/OperatorPasswords.h"
#include "session/AccountSetFiles.h"
#include "session/DMForm.h"
#include "app/Login.h"
#include "base/MD5.h"
#include "db/PgPass.h"
#include "PasswordFile.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QLineEdit>
#include <QTcpServer>
#include <QPushButton>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Roles of this group must give their password on the test cluster (scripts/test puts the rule
// into pg_hba.conf); every other role is trusted, as the tests' own connections are.
const QString kChecked = QStringLiteral("pharma_password_checked");

// Id128 gives 32 hex digits without braces or dashes, so the result can follow a letter in a role
// name unquoted: suffix(4) may be "3f9a". Being hex, it cannot contain "md5" and so cannot turn an
// ordinary name into a digest one.
QString suffix(int length)
{
    return QUuid::createUuid().toString(QUuid::Id128).left(length);
}

// A server set with the administrator connected; roles are cluster-wide, so each test makes its
// own names and drops them (after the database, which their group owns) when it ends.
class ServerLogins : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_POSTGRES();
        set = std::make_unique<testkit::TestDatabase>(db::Kind::PostgreSQL, testkit::Contents::BaseData);
        dm = folder.makeDataModule();
        server.open(testkit::postgresParams(QStringLiteral("postgres")));
        // The group is shared by all test processes and stays in the cluster. Two processes can
        // both count 0 here; the slower CREATE ROLE then fails, and that error is swallowed
        // because the role exists either way.
        if (!db::scalar(server, "select count(*) from pg_roles where rolname=:r", {{"r", kChecked}}).toInt()) {
            try {
                server.execute("CREATE ROLE " + kChecked + " NOLOGIN");
            } catch (const db::DbError&) {
                // another test process made it first
            }
        }
        // In pg_hba.conf a leading "+" means members of the role, so the rule is looked up as
        // "+pharma_password_checked". Without it the server would let these roles in on trust and
        // a wrong password would connect; the assertion therefore stops the test before its body
        // runs.
        const int rules = db::scalar(server, "select count(*) from pg_hba_file_rules where :g = any(user_name) and "
                                             "auth_method='scram-sha-256'",
                                     {{"g", "+" + kChecked}})
                              .toInt();
        ASSERT_EQ(rules, 1) << "the test cluster must check the passwords of " << kChecked.toStdString();
    }
    void TearDown() override
    {
        // googletest runs TearDown even when SetUp stopped early, so set may be null here. The
        // database name is copied first because the group names are derived from it after set is
        // gone, and dm goes before set because its MainConnection may still be on that database.
        const QString database = set ? set->params().database : QString();
        dm.reset();
        set.reset();
        if (!server.isOpen())
            return;
        // IF EXISTS is needed because made() records a name before the role exists, and a test can
        // fail in between. The quotes keep names such as SHOP_MD5 from being folded to lower case.
        for (const QString& r : roles)
            server.execute("DROP ROLE IF EXISTS \"" + r + "\"");
        // Few tests create the owner group, so both groups are dropped with IF EXISTS. The members
        // went just above.
        if (!database.isEmpty())
            for (const QString& group : {DatabaseLogins::LoginGroup(database), DatabaseLogins::OwnerGroup(database)})
                server.execute("DROP ROLE IF EXISTS \"" + group + "\"");
        server.close();
    }
    db::Connection& admin() { return set->conn(); }
    // A new login, checked by password from now on.
    QString made(const QString& role)
    {
        // Records the name for TearDown and nothing more: the caller creates the role, and the
        // password rule applies after checkPasswords().
        roles << role;
        return role;
    }
    // The role must exist already. Membership is what the pg_hba rule matches, and it is looked at
    // when a connection starts, so it counts from the role's next connection on. Until then the
    // server does not compare the password, and a test that expects a refusal would see a success.
    void checkPasswords(const QString& role) { server.execute("GRANT " + kChecked + " TO \"" + role + "\""); }
    // Empty when the role could connect to the set with the password; else the server's text.
    QString connectAs(const QString& role, const QString& password)
    {
        // Host, port and database come from the set and just the identity changes, so a failure is
        // about the role or its password. The connection is a local of the try block and ends with
        // it.
        db::ConnectParams p = set->params();
        p.user = role;
        p.password = password;
        try {
            db::Connection c;
            c.open(p);
            return {};
        } catch (const db::DbError& e) {
            // An error without text becomes "failed", since an empty result is reserved for
            // success.
            return e.message().isEmpty() ? QStringLiteral("failed") : e.message();
        }
    }
    // Through the window, as the administrator does it.
    void createInWindow(TFormUserManager& w, const QString& role, const QString& typed)
    {
        // The same text goes into both password boxes, so the comparison with the repeated
        // password passes and the click reaches the creation. The outcome is left in prompter,
        // which the caller must check.
        w.Edit11->setText(role);
        w.Edit12->setText(typed);
        w.Edit13->setText(typed);
        w.BitBtn11->click();
    }
    QString storedSecret(const QString& role)
    {
        // pg_authid holds the stored verifiers and is closed to ordinary roles, hence the
        // privileged connection.
        return db::scalar(server, "select rolpassword from pg_authid where rolname=:r", {{"r", role}}).toString();
    }

    // Declared ahead of dm, which is made from this folder: members are destroyed in reverse
    // order, so the folder outlives it.
    testkit::ProgramFolder folder;
    std::unique_ptr<testkit::TestDatabase> set;
    std::unique_ptr<TFormDM> dm;
    db::Connection server;
    QStringList roles;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

TEST(ScramVerifier, HasTheServersFormAndAFreshSalt)
{
    // With a fixed salt the text is predictable: sixteen 'x' bytes encode to
    // eHh4eHh4eHh4eHh4eHh4eA==, so the verifier starts with SCRAM-SHA-256$4096: followed by that
    // and a "$". Base64 has no "$", which is why exactly two can occur, one after the scheme and
    // one after the salt.
    const QString v = DatabaseLogins::ScramVerifier("pencil", QByteArray(16, 'x'), 4096);
    EXPECT_TRUE(v.startsWith("SCRAM-SHA-256$4096:" + QString::fromLatin1(QByteArray(16, 'x').toBase64()) + "$")) << v.toStdString();
    EXPECT_EQ(v.count(u'$'), 2);
    EXPECT_EQ(v, DatabaseLogins::ScramVerifier("pencil", QByteArray(16, 'x'), 4096));
    // Without the salt argument each call draws its own, so equal passwords do not give equal
    // verifiers.
    EXPECT_NE(DatabaseLogins::ScramVerifier("pencil"), DatabaseLogins::ScramVerifier("pencil"));  // salted anew
}

TEST(DatabaseLoginNames, OnlyPlainNamesAreAccepted)
{
    // Letters here means ASCII letters: the Chinese name is refused although Unicode counts its
    // characters as letters. Quotes, blanks and semicolons are refused too, since a role name
    // becomes part of statements that take no bound parameters.
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"shop_md5", true}, {"SHOP_MD5", true}, {"_x1", true},     {"", false},
                 {"1shop", false},   {"a b", false},     {"a\"b", false},   {"a'b", false},
                 {"a;drop", false},  {"店员", false}};
    for (const auto& c : cases)
        EXPECT_EQ(DatabaseLogins::IsValidRoleName(QString::fromUtf8(c.name)), c.ok) << c.name;
    // PostgreSQL keeps 63 bytes of a name and cuts the rest, so 64 is the first length at which
    // two different names could mean the same role.
    EXPECT_FALSE(DatabaseLogins::IsValidRoleName(QString(64, u'a')));
}

TEST(DatabaseLoginNames, FileSetsHaveNoLogins)
{
    testkit::TestDatabase file(db::Kind::SQLite);
    // A SQLite file has no roles, and the request must end in an error instead of passing
    // silently.
    EXPECT_THROW(DatabaseLogins::CreateLogin(file.conn(), "clerk", "x"), db::DbError);
}

TEST_F(ServerLogins, AnMd5LoginHoldsTheDigestAndTheLoginWindowOpensTheSet)
{
    // The "md5" in the name decides that the server password is StrToMD5Hex(typed, "N") and not
    // the typed text.
    const QString role = made("shop_md5" + suffix(4).toLower());
    // Both kinds of quote are in the password, so a mistake in quoting anywhere on the way would
    // change it or break a statement.
    const QString typed = QStringLiteral("a'b\"c1");
    TFormUserManager w(nullptr, admin());
    createInWindow(w, role, typed);
    ASSERT_EQ(prompter.last().text, "新建用户成功！");
    checkPasswords(role);
    EXPECT_TRUE(storedSecret(role).startsWith("SCRAM-SHA-256$4096:"));
    // The digest opens the set and the typed text does not. The second half depends on
    // checkPasswords() above; on trust both would connect.
    EXPECT_EQ(connectAs(role, StrToMD5Hex(typed, "N")), "");
    EXPECT_NE(connectAs(role, typed), "");

    // the login window's connection, with the digest in the password file as the account-set window keeps it
    testkit::PasswordFile passwords;
    const db::ConnectParams p = set->params();
    // The row filled in below carries no password, so ConnectAccountSet has to find this entry.
    // Host, port and role must therefore be the same in both places.
    PgPass::Store(p.host, p.port, role, LoginService(*dm).ServerLoginPassword(role, typed));
    AccountSetRow row;
    row.MC = "server set";
    row.DBType = 1;
    // An account-set row writes the address as host:port, while the head office settings further
    // down use host,port.
    row.ServerName = p.host + u':' + QString::number(p.port);
    row.DBName2 = p.database;
    row.UserID = role;
    // An empty optional means connected; a value would be the problem to show.
    EXPECT_FALSE(LoginService(*dm).ConnectAccountSet(row, 0).has_value());
    EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from GG_XTBL").toInt(), 1);
    // Closed by hand so that no session is left on the set's database when TearDown removes it.
    dm->MainConnection.close();
}

TEST_F(ServerLogins, TheVerifierIsTheOneTheServerMakes)
{
    // The comparison needs the server to build a SCRAM verifier. SET lasts for this session, which
    // is the one that creates the roles below.
    server.execute("SET password_encryption = 'scram-sha-256'");
    // The third password tests normalisation: SASLprep turns the single character Ⅸ into the
    // letters IX before hashing, so a verifier made from the raw UTF-8 bytes would differ from the
    // server's.
    for (const QString& password : {QStringLiteral("pencil"), QStringLiteral("it's \"quoted\""), QStringLiteral("päss Ⅸ"),
                                    StrToMD5Hex("abc", "N")}) {
        const QString role = made("oracle" + suffix(8).toLower());
        db::scalar(server, "select set_config('pharmacy.test_role', :r, false) || set_config('pharmacy.test_pw', :p, false)",
                   {{"r", role}, {"p", password}});
        server.execute("DO $$BEGIN EXECUTE format('CREATE ROLE %I PASSWORD %L', current_setting('pharmacy.test_role'), "
                       "current_setting('pharmacy.test_pw')); END$$");
        const QString theirs = storedSecret(role);
        // SCRAM-SHA-256$<iterations>:<salt>$...
        const QStringList parts = theirs.split(u'$');
        // Three parts are expected: the scheme, "4096:<salt>" and the two keys. The assertion also
        // guards the indexing of parts[1] below.
        ASSERT_EQ(parts.size(), 3) << theirs.toStdString();
        const QStringList head = parts[1].split(u':');
        // The salt is random, so the server's own salt and iteration count are taken out of its
        // verifier and used again. Equal text then proves that both sides derive the same keys.
        const QString ours = DatabaseLogins::ScramVerifier(password, QByteArray::fromBase64(head[1].toLatin1()), head[0].toInt());
        EXPECT_EQ(ours, theirs) << password.toStdString();
    }
}

// One rule for every server login: "md5" in any letter case holds the digest.
TEST_F(ServerLogins, AnUpperCaseMd5NameHoldsTheDigestToo)
{
    const QString role = made("SHOP_MD5" + suffix(4).toUpper());
    const QString typed = QStringLiteral("it's");
    // CreateLogin stores the password as it is given; the digest is made beforehand by
    // ServerLoginPassword. If CreateLogin digested it once more, the connection below would be
    // refused. The role must also keep its upper case, because checkPasswords() and connectAs()
    // name it exactly.
    DatabaseLogins::CreateLogin(admin(), role, LoginService(*dm).ServerLoginPassword(role, typed));
    checkPasswords(role);
    EXPECT_EQ(connectAs(role, StrToMD5Hex(typed, "N")), "");
    EXPECT_NE(connectAs(role, typed), "");
}

// The store's connection to its head office, from the [JK] keys as the settings dialog writes them.
TEST_F(ServerLogins, TheHeadOfficeConnectionFromItsSettings)
{
    const QString plain = made("ho_clerk" + suffix(4).toLower());
    const QString digest = made("HO_MD5" + suffix(4).toUpper());
    DatabaseLogins::CreateLogin(admin(), plain, "pencil");
    DatabaseLogins::CreateLogin(admin(), digest, LoginService(*dm).ServerLoginPassword(digest, "pencil"));
    checkPasswords(plain);
    checkPasswords(digest);
    const db::ConnectParams p = set->params();
    // From here on this name hides the fixture's server connection, so role work through it
    // belongs above.
    const QString server = p.host + u',' + QString::number(p.port);
    testkit::FakeWebPeer cloud;
    // These settings lead the lookup of a dynamic server name to the fake peer, whose code 500 is
    // what makes the Chain.top case end as unresolved.
    dm->IniDefault->WriteString("Install", "CloudScheme", "http://");
    dm->IniDefault->WriteString("Install", "CloudDomain1", ".line1.test");
    dm->ServiceLine = 1;
    cloud.route(".test");
    cloud.answerJson("/api/erp/GetServerDynIp", R"({"code":500,"message":"none"})");
    // A port nothing listens on: refused at once.
    QTcpServer closed;
    // With no port given the system picks a free one. It has to be read before close(), as
    // serverPort() returns 0 once the socket no longer listens.
    closed.listen(QHostAddress::LocalHost);
    const QString dead = "127.0.0.1," + QString::number(closed.serverPort());
    closed.close();
    // The rows also fix the order of the checks: with nothing set, the missing server is reported
    // and not the missing database. The Chain.top row expects its message with the name in lower
    // case.
    const struct {
        const char* name;
        exchange::HeadOfficeSettings settings;
        QString text;  // empty: connected
        // True where a connection was tried and failed, so that the error's own text comes along.
        // Missing settings and an unresolved name are reported without one.
        bool reason;
    } cases[] = {
        {"nothing set", {}, "[服务器]还没有配置！", false},
        {"no database", {server, plain, "pencil", ""}, "[数据库]还没有配置！", false},
        {"no server", {"", plain, "pencil", p.database}, "[服务器]还没有配置！", false},
        {"the login", {server, plain, "pencil", p.database}, "", false},
        {"a wrong password", {server, plain, "pen", p.database}, "数据库链接失败！", true},
        {"an md5 login sends the digest", {server, digest, "pencil", p.database}, "", false},
        {"a name the cloud cannot resolve", {"Chain.top," + QString::number(p.port), plain, "pencil", p.database},
         DynamicServerFailureText("chain.top," + QString::number(p.port)), false},
        {"a dead server", {dead, plain, "pencil", p.database}, "数据库链接失败！", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Through the file, the password sealed there.
        exchange::WriteHeadOfficeSettings(*dm->IniDefault, c.settings);
        EXPECT_FALSE(dm->IniDefault->ReadString("JK", "Password", "").contains("pencil"));
        db::Connection headOffice;
        const std::optional<exchange::Problem> failed =
            exchange::ConnectHeadOffice(headOffice, exchange::ReadHeadOfficeSettings(*dm->IniDefault));
        EXPECT_EQ(failed ? failed->text : QString(), c.text);
        // On success failed is empty and the expression is false, matching the reason column of
        // the connected cases.
        EXPECT_EQ(failed && !failed->reason.isEmpty(), c.reason) << (failed ? failed->reason.toStdString() : "");
        EXPECT_EQ(headOffice.isOpen(), c.text.isEmpty());
        if (headOffice.isOpen()) {
            // Shows that the session belongs to the configured login and not to the administrator.
            // Both sides are lowered because one of the names is upper case.
            EXPECT_EQ(db::scalar(headOffice, "select current_user").toString().toLower(), c.settings.user.toLower());
        }
    }
}

TEST_F(ServerLogins, RequiredFieldsInOrderAndMismatchesAreReported)
{
    TFormUserManager w(nullptr, admin());
    struct Case {
        QString user, password, verify;
        QString message;
    };
    // Each of the first three rows fills one box more than the row before, which pins down the
    // order of the checks: the first empty box is the one reported. The last row passes them all
    // and is refused for its name, so no role is created and none needs recording.
    const Case create[] = {
        {"", "", "", "[用户名]还没有填写呢！"},
        {"u", "", "", "[密码]还没有填写呢！"},
        {"u", "p", "", "[验证密码]还没有填写呢！"},
        {"u", "p", "q", "[密码]与[验证密码]不一致，请重新填写！"},
        {"bad name", "p", "p", "新建用户失败！原因：[用户名]只能由字母、数字和下划线组成，且不能以数字开头！"},
    };
    for (const Case& c : create) {
        w.Edit11->setText(c.user);
        w.Edit12->setText(c.password);
        w.Edit13->setText(c.verify);
        w.BitBtn11Click();
        // Neighbouring cases expect different texts, so a click that showed nothing would leave
        // the previous message in place and fail here.
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().caption, "提示：");
    }
    // The same scheme for changing a password, with the old password asked for between the name
    // and the new one.
    const struct {
        QString user, old, fresh, verify, message;
    } change[] = {
        {"", "", "", "", "[用户名]还没有填写呢！"},
        {"u", "", "", "", "[原密码]还没有填写呢！"},
        {"u", "o", "", "", "[新密码]还没有填写呢！"},
        {"u", "o", "n", "", "[验证密码]还没有填写呢！"},
        {"u", "o", "n", "m", "[新密码]与[验证密码]不一致，请重新填写！"},
    };
    for (const auto& c : change) {
        w.Edit21->setText(c.user);
        w.Edit22->setText(c.old);
        w.Edit23->setText(c.fresh);
        w.Edit24->setText(c.verify);
        w.BitBtn21Click();
        EXPECT_EQ(prompter.last().text, c.message);
    }
}

TEST_F(ServerLogins, ANewPasswordNeedsTheOldOne)
{
    const QString role = made("pos_md5" + suffix(5).toLower());
    // The digest is passed directly, as CreateLogin expects the final server password.
    DatabaseLogins::CreateLogin(admin(), role, StrToMD5Hex("first", "N"));
    checkPasswords(role);
    TFormUserManager w(nullptr, admin());
    w.Edit21->setText(role);
    w.Edit22->setText("wrong");
    w.Edit23->setText("second");
    w.Edit24->setText("second");
    w.BitBtn21->click();
    EXPECT_TRUE(prompter.last().text.startsWith("修改密码失败！原因：")) << prompter.last().text.toStdString();
    // A refused change must leave the first password working.
    EXPECT_EQ(connectAs(role, StrToMD5Hex("first", "N")), "");
    w.Edit22->setText("first");  // as typed: the window makes the digest
    // Filled in again so that the second try does not depend on what the first one left in the
    // boxes.
    w.Edit23->setText("second");
    w.Edit24->setText("second");
    w.BitBtn21->click();
    EXPECT_EQ(prompter.last().text, "修改密码成功！");
    EXPECT_EQ(connectAs(role, StrToMD5Hex("second", "N")), "");
    // The change replaces the password; the old one must stop working.
    EXPECT_NE(connectAs(role, StrToMD5Hex("first", "N")), "");
}

TEST_F(ServerLogins, ALoginWorksInItsSetAndNowhereElse)
{
    const QString role = made("clerk" + suffix(6).toLower());
    DatabaseLogins::CreateLogin(admin(), role, "pw");
    db::ConnectParams p = set->params();
    p.user = role;
    p.password = "pw";
    {
        db::Connection c;
        c.open(p);
        // Reading and writing rows must work through the group's grants, since the login owns none
        // of these tables.
        EXPECT_EQ(db::scalar(c, "select count(*) from GG_XTBL").toInt(), 1);
        db::exec(c, "insert into BM_WLDW (BM, MC) values ('X1', 'x')");
        db::exec(c, "update GG_XTBL set DWMC='by the clerk'");
        db::exec(c, "insert into GG_LOG (ID, CONTENT) values ('L1', 'x')");
        EXPECT_THROW(c.execute("CREATE DATABASE " + role + "_db"), db::DbError);
        EXPECT_THROW(c.execute("CREATE ROLE " + role + "_r"), db::DbError);
    }
    // The three booleans are joined as text, so a role without superuser, database or role
    // creation rights gives "falsefalsefalse".
    const QString flags = db::scalar(server, "select rolsuper::text || rolcreatedb::text || rolcreaterole::text "
                                             "from pg_roles where rolname=:r",
                                     {{"r", role}})
                              .toString();
    EXPECT_EQ(flags, "falsefalsefalse");
    // The role's own flags are not enough: a member of a superuser role could switch to it with
    // SET ROLE. pg_has_role follows indirect membership as well.
    EXPECT_EQ(db::scalar(server, "select count(*) from pg_roles r where r.rolsuper and pg_has_role(:m, r.oid, 'MEMBER')",
                         {{"m", role}})
                  .toInt(),
              0);
    // the login is a member of the set's group, and a second login joins the same group
    EXPECT_TRUE(db::scalar(admin(), "select pg_has_role(:r, :g, 'MEMBER')", {{"r", role}, {"g", DatabaseLogins::LoginGroup(p.database)}})
                    .toBool());
    const QString second = made("clerk" + suffix(6).toLower());
    // The group already exists from the first login, and creating the second must accept that.
    EXPECT_NO_THROW(DatabaseLogins::CreateLogin(admin(), second, "pw2"));
    // a name taken already is the server's error, and nothing half-made stays
    EXPECT_THROW(DatabaseLogins::CreateLogin(admin(), second, "pw3"), db::DbError);
    EXPECT_EQ(connectAs(second, "pw2"), "");
}

TEST_F(ServerLogins, NoStatementHoldsThePassword)
{
    const QString role = made("log_md5" + suffix(5).toLower());
    // Random text, so a match in the log can come from this run alone, and a log file kept from
    // earlier runs does no harm.
    const QString typed = "Tp" + suffix(10);
    const QString renewed = "Rn" + suffix(10);
    // Set on the connection the window is given. RESET below ends the logging before the file is
    // read.
    admin().execute("SET log_statement = 'all'");
    TFormUserManager w(nullptr, admin());
    createInWindow(w, role, typed);
    ASSERT_EQ(prompter.last().text, "新建用户成功！");
    w.Edit21->setText(role);
    w.Edit22->setText(typed);
    w.Edit23->setText(renewed);
    w.Edit24->setText(renewed);
    w.BitBtn21->click();
    ASSERT_EQ(prompter.last().text, "修改密码成功！");
    admin().execute("RESET log_statement");
    // The log is expected beside the data directory: for /x/data that is /x/server.log.
    const QString log = db::scalar(server, "select pg_read_file(current_setting('data_directory') || '/../server.log')").toString();
    // The checks below would also pass on an empty log. Finding the name of the setting that
    // carries the secret proves that the statements did reach it.
    ASSERT_TRUE(log.contains("pharmacy.login_secret")) << "the statements were not logged";
    // The digest counts as a secret too: for an md5 name it is the very password the server
    // accepts.
    for (const QString& secret : {typed, renewed, StrToMD5Hex(typed, "N"), StrToMD5Hex(renewed, "N")})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
    for (const testkit::Prompt& p : prompter.prompts())
        for (const QString& secret : {typed, renewed})
            EXPECT_FALSE(p.text.contains(secret));
}

// What a till's login may do with psql: the rows and sequences of its set, nothing of the set itself.
TEST_F(ServerLogins, ALoginWorksWithRowsAndNeverChangesTheSet)
{
    const QString role = made("till" + suffix(6).toLower());
    DatabaseLogins::CreateLogin(admin(), role, "pw");
    const QString administrator = db::scalar(admin(), "select current_user").toString();
    db::ConnectParams p = set->params();
    p.user = role;
    p.password = "pw";
    db::Connection till;
    till.open(p);
    EXPECT_EQ(db::scalar(till, "select count(*) from GG_XTBL").toInt(), 1);
    db::exec(till, "insert into BM_WLDW (BM, MC) values ('X1', 'x')");
    db::exec(till, "update BM_WLDW set MC='y' where BM='X1'");
    db::exec(till, "delete from BM_WLDW where BM='X1'");
    db::exec(till, "insert into GSP_CYDW (DWMC) values ('carrier')");  // its identity's sequence
    EXPECT_EQ(db::scalar(till, "select count(*) from GSP_CYDW where ID is not null").toInt(), 1);
    // These need ownership or a CREATE right. TRUNCATE is a privilege of its own that DELETE does
    // not include, so the login can delete rows and still be refused here.
    const char* refused[] = {
        "DROP TABLE BM_YG",
        "CREATE TABLE TILL_OWN (V int)",
        "ALTER TABLE BM_YG ADD TILL_COL int",
        "TRUNCATE BM_WLDW",
        "CREATE SCHEMA till_schema",
        "ALTER TABLE BM_YG OWNER TO CURRENT_USER",
    };
    for (const char* sql : refused)
        EXPECT_THROW(till.execute(QString::fromLatin1(sql)), db::DbError) << sql;
    // a grant of what it only may use gives nothing to anyone
    const QString outsider = made("outsider" + suffix(6).toLower());
    server.execute("CREATE ROLE \"" + outsider + "\" NOLOGIN");
    // PostgreSQL answers a GRANT by a role that holds a privilege without grant option with a
    // warning, not an error. Either outcome is accepted, and the effect on an outsider, who has
    // just what PUBLIC has, is what decides.
    try {
        till.execute("GRANT SELECT ON BM_YG TO PUBLIC");
    } catch (const db::DbError&) {
    }
    EXPECT_FALSE(db::scalar(admin(), "select has_table_privilege(:r, 'bm_yg', 'SELECT')", {{"r", outsider}}).toBool());
    till.close();
    // Tried from the postgres database, because dropping the database one is connected to fails
    // for everybody and would prove nothing about rights.
    db::ConnectParams atServer = testkit::postgresParams(QStringLiteral("postgres"));
    atServer.user = role;
    atServer.password = "pw";
    db::Connection tillAtServer;
    tillAtServer.open(atServer);
    EXPECT_THROW(tillAtServer.execute("DROP DATABASE \"" + set->params().database + "\" WITH (FORCE)"), db::DbError);
    // the administrator keeps owning the set
    EXPECT_EQ(db::scalar(admin(), "select pg_get_userbyid(datdba) from pg_database where datname=current_database()").toString(),
              administrator);
    EXPECT_EQ(db::scalar(admin(), "select count(*) from pg_tables where schemaname=current_schema() and tableowner<>:a",
                         {{"a", administrator}})
                  .toInt(),
              0);
}

// A set whose logins an earlier version made members of an owner group.
TEST_F(ServerLogins, AnEarlierOwnerGroupGivesTheSetBackAndItsLoginsKeepWorking)
{
    const QString database = set->params().database;
    const QString old = DatabaseLogins::OwnerGroup(database);
    const QString earlier = made("early" + suffix(6).toLower());
    // Builds the earlier layout by hand: the group owns the database and its tables, and a member
    // login inherits that ownership, including the right to drop them.
    server.execute("CREATE ROLE \"" + old + "\" NOLOGIN");
    server.execute("CREATE ROLE \"" + earlier + "\" LOGIN IN ROLE \"" + old + "\"");
    admin().execute("ALTER DATABASE \"" + database + "\" OWNER TO \"" + old + "\"");
    admin().execute("DO $$DECLARE t record; BEGIN FOR t IN SELECT tablename FROM pg_tables WHERE schemaname=current_schema() LOOP "
                    "EXECUTE format('ALTER TABLE %I OWNER TO %I', t.tablename, '" + old + "'); END LOOP; END$$");
    const QString administrator = db::scalar(admin(), "select current_user").toString();

    // Creating any further login is what moves the ownership back; there is no separate step. The
    // administrator must own each table again afterwards.
    DatabaseLogins::CreateLogin(admin(), made("later" + suffix(6).toLower()), "pw");
    EXPECT_EQ(db::scalar(admin(), "select count(*) from pg_tables where schemaname=current_schema() and tableowner<>:a",
                         {{"a", administrator}})
                  .toInt(),
              0);
    db::ConnectParams p = set->params();
    // This login was created without a password and is not under kChecked, so the server lets it
    // in on trust.
    p.user = earlier;
    db::Connection c;
    c.open(p);
    EXPECT_EQ(db::scalar(c, "select count(*) from GG_XTBL").toInt(), 1);
    // Writing rows must survive the loss of ownership while DROP TABLE must not, which shows that
    // the login now works through grants.
    db::exec(c, "insert into BM_WLDW (BM, MC) values ('X2', 'x')");
    EXPECT_THROW(c.execute("DROP TABLE BM_WLDW"), db::DbError);
}

// The password boxes take a password whole: all 16 characters make the login's password.
TEST_F(ServerLogins, ALongPasswordIsTakenWhole)
{
    const QString role = made("long" + suffix(6).toLower());
    const QString typed = QStringLiteral("Abcdefgh-1234567");
    // Keeps the sample at full length should someone edit it.
    ASSERT_EQ(typed.size(), 16);
    TFormUserManager w(nullptr, admin());
    createInWindow(w, role, typed);
    ASSERT_EQ(prompter.last().text, "新建用户成功！");
    checkPasswords(role);
    EXPECT_EQ(connectAs(role, typed), "");
    // If a box cut its input at 12 characters, this shorter text would be the password and would
    // connect.
    EXPECT_NE(connectAs(role, typed.left(12)), "");
}

// A till's login holds what daily work writes, never a password or a right: refused by the server
// whatever the client, while the program's own checks and changes go on through the set's functions.
TEST_F(ServerLogins, ATillsLoginWritesNoRightOrPasswordAndReadsNoHash)
{
    const QString role = made("till" + suffix(6).toLower());
    DatabaseLogins::CreateLogin(admin(), role, "Pw-till");
    checkPasswords(role);
    // The sample covers the states a password can be in: a hash for the administrator and 0101,
    // clear text for 0102, and none for 0103, which the till adds later.
    db::exec(admin(), "UPDATE GG_XTBL SET AdminPassword=:h", {{"h", Passwords::Hash("adm-pw")}});
    db::exec(admin(), "INSERT INTO BM_YG (BM, MC, DLMC, QY_FLAG, MM, QX_CD, QXZ) VALUES "
                      "('0101', '张三', 'zhang', 'T', :h, '''XT_QX''', 'G1')",
             {{"h", Passwords::Hash("pw1")}});
    db::exec(admin(), "INSERT INTO BM_YG (BM, MC, DLMC, QY_FLAG, MM) VALUES ('0102', '李四', 'li', 'T', 'clear2')");
    db::exec(admin(), "INSERT INTO BM_QXZ (BM, MC, QX_CD) VALUES ('G1', 'g', '''*''')");
    db::ConnectParams p = set->params();
    p.user = role;
    p.password = "Pw-till";
    db::Connection till;
    till.open(p);

    // The grants are by column, so select * fails as a whole because it includes a column the
    // login may not read, and an insert fails as soon as it names a protected one.
    const char* refused[] = {
        "update BM_YG set QX_CD='*',QX_DJ='*',QX_QT='*' where BM='0101'",
        "update BM_YG set MM='x' where BM='0102'",
        "update GG_XTBL set AdminPassword=NULL",
        "update BM_YG set QX_BM='*' where BM='0101'",
        "update BM_YG set QXZ='G2' where BM='0101'",
        "insert into BM_YG (BM, MC, QX_CD) values ('0199', 'x', '*')",
        "insert into BM_YG (BM, MC, MM) values ('0198', 'x', 'x')",
        "select MM from BM_YG",
        "select * from BM_YG",
        "select AdminPassword from GG_XTBL",
        "select * from GG_XTBL",
        "delete from GG_XTBL",
        "insert into GG_XTBL (ID) values (2)",
        "create temp table till_temp (v int)",
    };
    for (const char* sql : refused)
        EXPECT_THROW(till.execute(QString::fromLatin1(sql)), db::DbError) << sql;
    // Read back as the administrator, since the till cannot see the password columns. The inner
    // quotes are part of the stored value.
    EXPECT_EQ(db::scalar(admin(), "select QX_CD from BM_YG where BM='0101'").toString(), "'XT_QX'");
    EXPECT_EQ(db::scalar(admin(), "select MM from BM_YG where BM='0102'").toString(), "clear2");
    EXPECT_TRUE(Passwords::Verify("adm-pw", db::scalar(admin(), "select AdminPassword from GG_XTBL").toString()));
    // what daily work does with the same tables stays open
    db::exec(till, "update BM_YG set DH='1', CSJE=5 where BM='0101'");
    db::exec(till, "insert into BM_YG (BM, MC, DLMC, QY_FLAG) values ('0103', '王五', 'wang', 'T')");
    db::exec(till, "update GG_XTBL set DWMC='by the till'");
    EXPECT_EQ(db::scalar(till, "select QX_CD from BM_YG where BM='0101'").toString(), "'XT_QX'");
    // SelectReadable returns a statement naming the columns this session may read, to which a
    // where clause can be added. It stands in for select *, which was refused above.
    EXPECT_EQ(db::scalar(till, OperatorPasswords::SelectReadable(till, "GG_XTBL")).isValid(), true);
    EXPECT_TRUE(db::scalar(till, OperatorPasswords::SelectReadable(till, "BM_YG") + " where BM='0101'").isValid());
    // Tells the two kinds of session apart: the till has no direct access to the password columns,
    // the administrator has.
    EXPECT_FALSE(OperatorPasswords::SessionHoldsPasswords(till));
    EXPECT_TRUE(OperatorPasswords::SessionHoldsPasswords(admin()));
    // a forged key changes nothing, nor does a clear value
    EXPECT_FALSE(db::scalar(till, "select pharma_password_set(false, '0101', 'forged', :h)", {{"h", Passwords::Hash("mine")}})
                     .toBool());
    EXPECT_FALSE(db::scalar(till, "select pharma_password_set(false, '0103', '', 'clear')").toBool());
    EXPECT_FALSE(db::scalar(till, "select pharma_password_set(true, '', NULL, :h)", {{"h", Passwords::Hash("mine")}}).toBool())
        << "the administrator's password is set";
    EXPECT_TRUE(Passwords::Verify("pw1", db::scalar(admin(), "select MM from BM_YG where BM='0101'").toString()));
    // the rights editor's writes are the administrator's
    EXPECT_THROW(RightsEditing::PushGroupRights(till, "G1", false), db::DbError);
    // G1 has a single operator, 0101, hence 1.
    EXPECT_EQ(RightsEditing::PushGroupRights(admin(), "G1", false), 1);

    // the program on the till's login: login checks, the hashing of a clear value, password changes
    dm->MainConnection.open(p);
    LoginService login(*dm);
    const auto check = [&](const char* name, const char* typed) {
        return login.FindOperator(dm->MainConnection, QString::fromUtf8(name), QString::fromUtf8(typed)).result;
    };
    EXPECT_EQ(check("zhang", "pw1"), LoginService::Check::Ok);
    EXPECT_EQ(check("zhang", "pw2"), LoginService::Check::WrongPassword);
    EXPECT_EQ(check("wang", ""), LoginService::Check::Ok);
    EXPECT_EQ(check("wang", "x"), LoginService::Check::WrongPassword);
    // 0102 still holds clear text. The first successful login replaces it with a hash, and the
    // same password must match again afterwards.
    EXPECT_EQ(check("li", "clear2"), LoginService::Check::Ok);
    const QString hashed = db::scalar(admin(), "select MM from BM_YG where BM='0102'").toString();
    EXPECT_TRUE(Passwords::IsHash(hashed) && Passwords::Verify("clear2", hashed)) << hashed.toStdString();
    EXPECT_EQ(check("li", "clear2"), LoginService::Check::Ok);
    EXPECT_EQ(check("admin", "adm-pw"), LoginService::Check::Ok);
    EXPECT_EQ(check("admin", "649"), LoginService::Check::WrongPassword);
    // ChangeLoginPassword is not told whose password to change; it takes the operator from these
    // two fields, so they must be set before the call. An empty result means success.
    dm->LoginName = "zhang";
    dm->OperatorCode = "0101";
    EXPECT_EQ(ChangeLoginPassword(*dm, "pw2", "pw9", "pw9"), QStringLiteral("[原密码]错，请重新填写！"));
    EXPECT_EQ(ChangeLoginPassword(*dm, "pw1", "pw9", "pw9"), "");
    EXPECT_EQ(check("zhang", "pw9"), LoginService::Check::Ok);
    dm->LoginName = "admin";
    dm->OperatorCode = "0000";
    EXPECT_EQ(ChangeLoginPassword(*dm, "adm-pw", "adm-2", "adm-2"), "");
    EXPECT_EQ(check("admin", "adm-2"), LoginService::Check::Ok);
    // an administrator without a password: nothing matches, the first setting is taken once
    db::exec(admin(), "UPDATE GG_XTBL SET AdminPassword=NULL");
    // An operator without a password gets in with an empty one, as wang did above. For the
    // administrator a missing password is a result of its own and matches nothing, not even empty
    // input.
    EXPECT_EQ(check("admin", ""), LoginService::Check::NoAdminPassword);
    EXPECT_EQ(check("admin", "649"), LoginService::Check::NoAdminPassword);
    // Succeeds while no password is set. The second call must return false and leave "first" in
    // force.
    EXPECT_TRUE(OperatorPasswords::SetFirst(dm->MainConnection, "first"));
    EXPECT_FALSE(OperatorPasswords::SetFirst(dm->MainConnection, "second"));
    EXPECT_EQ(check("admin", "first"), LoginService::Check::Ok);
    dm->MainConnection.close();
}

// Each set's database is open to its own logins only, and none of them makes temporary tables.
TEST_F(ServerLogins, ASetsDatabaseIsItsLoginsOnly)
{
    const QString role = made("own" + suffix(6).toLower());
    DatabaseLogins::CreateLogin(admin(), role, "Pw-own");
    checkPasswords(role);
    const QString database = set->params().database;
    // PostgreSQL grants CONNECT and TEMPORARY on a new database to PUBLIC, which every role
    // belongs to, so both must have been revoked for the checks on "public" to hold.
    const auto may = [&](const QString& who, const char* what) {
        return db::scalar(server, "select has_database_privilege(:r, :d, :w)", {{"r", who}, {"d", database}, {"w", what}})
            .toBool();
    };
    EXPECT_FALSE(may("public", "CONNECT"));
    EXPECT_FALSE(may("public", "TEMPORARY"));
    EXPECT_TRUE(may(DatabaseLogins::LoginGroup(database), "CONNECT"));
    EXPECT_FALSE(may(DatabaseLogins::LoginGroup(database), "TEMPORARY"));
    EXPECT_EQ(connectAs(role, "Pw-own"), "");
    // a login of no group of this set, as another set's till would be
    const QString stranger = made("stranger" + suffix(6).toLower());
    server.execute("CREATE ROLE \"" + stranger + "\" LOGIN PASSWORD 'Pw-x'");
    checkPasswords(stranger);
    // The password is right, so the refusal comes from the missing CONNECT right.
    EXPECT_NE(connectAs(stranger, "Pw-x"), "");

    // a set the account-set window builds is closed to everyone but its administrator from the start
    const QString built = AccountSetMaintenance::FreeDatabaseName(server, "pharma_built", "_b");
    AccountSetMaintenance::CreateDatabase(server, built);
    // The answer is kept and the database dropped before the expectation, because TearDown does
    // not know about this second database.
    const bool open = db::scalar(server, "select has_database_privilege('public', :d, 'CONNECT')", {{"d", built}}).toBool();
    AccountSetMaintenance::DropDatabase(server, built);
    EXPECT_FALSE(open);
}
