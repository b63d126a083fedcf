/*
 * Runs LoadSystemSettings against a throwaway SQLite set and checks the SystemSettings it leaves
 * in the login context, along with the few columns it writes back to GG_XTBL. A test builds the
 * options table and its rows, may write a Default.ini, adjusts the context and then calls load(),
 * so whatever it prepares has to be in place before that call. The result lives in the shared
 * context, and the next load() overwrites it. Two tests stand apart from this path: one compares
 * the ini table with the members it fills, the other calls HasOtherRight directly.
 */
#include "session/SystemSettings.h"
#include "base/Passwords.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The GG_XTBL columns the loader reads, with the SQLite type of each.
const QList<QPair<QString, QString>> kXtblColumns = {
    {"ID", "INTEGER"},          {"DWMC", "VARCHAR(60)"},     {"DWJC", "VARCHAR(30)"},
    {"DZ", "VARCHAR(60)"},      {"DH", "VARCHAR(20)"},       {"SoftVersion", "VARCHAR(20)"},
    {"DEFAULT_GHS", "VARCHAR(15)"}, {"DEFAULT_KH", "VARCHAR(15)"}, {"CF_NEED", "VARCHAR(1)"},
    {"JG_NEED", "VARCHAR(1)"},  {"PSZXBM", "VARCHAR(10)"},   {"PSZXMC", "VARCHAR(50)"},
    {"FH_NEED", "VARCHAR(1)"},  {"TS_AUTO", "VARCHAR(1)"},   {"JG_AUTO", "VARCHAR(1)"},
    {"GspCheck", "VARCHAR(1)"}, {"QR_DBD", "VARCHAR(1)"},    {"ALLOW_FKC", "VARCHAR(1)"},
    {"LIMIT_GHS", "VARCHAR(1)"}, {"Limit_YG", "VARCHAR(1)"}, {"Limit_GW", "VARCHAR(1)"},
    {"Limit_XSD", "VARCHAR(1)"}, {"Limit_JXQX", "INTEGER"},  {"profit_rate", "REAL"},
    {"JJ_GZFS", "VARCHAR(10)"}, {"SJ_GZFS", "VARCHAR(10)"},  {"RT", "REAL"},
    {"DX", "REAL"},             {"JF", "REAL"},              {"ForcePage", "VARCHAR(1)"},
    {"PageSize1", "INTEGER"},   {"PageSize2", "INTEGER"},    {"PageSize3", "INTEGER"},
    {"PageSize4", "INTEGER"},   {"PageSize5", "INTEGER"},    {"PageSize6", "INTEGER"},
    {"PageSize7", "INTEGER"},   {"Adv_Word", "VARCHAR(255)"}, {"Adv_FontName", "VARCHAR(50)"},
    {"Adv_FontSize", "INTEGER"}, {"Adv_FontColor", "VARCHAR(50)"}, {"QYBJ", "VARCHAR(1)"},
    {"QYND", "INTEGER"},        {"QYYF", "INTEGER"},         {"DQYF", "INTEGER"},
    {"DJQ_JF", "VARCHAR(1)"},
};

// A row of a set in use: every flag set, so a flag left false shows that it was not loaded.
QVariantMap fullRow()
{
    // Flags start as "T" and everything else as 7, then the columns that need text or a telling
    // number are overwritten. The type is compared whole, so VARCHAR(10) and the like take the 7
    // first. A column added to kXtblColumns gets one of these two values unless it is also set
    // below.
    QVariantMap row;
    for (const auto& [column, type] : kXtblColumns)
        row[column] = type == "VARCHAR(1)" ? QVariant("T") : QVariant(7);
    row["ID"] = 1;
    // These columns hold their own name in lower case, for example "dwmc" in DWMC, so a value
    // loaded into the wrong member shows up in the comparison.
    const char* const texts[] = {"DWMC", "DWJC", "DZ", "DH", "DEFAULT_GHS", "DEFAULT_KH", "PSZXBM", "PSZXMC"};
    for (const char* c : texts)
        row[c] = QString(c).toLower();
    row["SoftVersion"] = "Ver25.0101";
    row["JJ_GZFS"] = "LSJ";
    row["SJ_GZFS"] = "PFJ";
    row["profit_rate"] = 12.5;
    row["RT"] = 13.0;
    row["DX"] = 100.0;
    row["JF"] = 2.0;
    row["Adv_Word"] = "ad";
    row["Adv_FontName"] = "f";
    row["Adv_FontSize"] = 9;
    row["Adv_FontColor"] = "clRed";
    row["QYND"] = 2025;
    row["QYYF"] = 3;
    row["DQYF"] = 4;
    return row;
}

// One empty set, one ini directory and one login context per test. GoogleTest makes a new fixture
// for each test, so rows and context changes do not carry over from one to the next, but inside a
// test they stay until the test clears them.
class SettingsTest : public ::testing::Test {
protected:
    // GG_XTBL is left to the tests because they vary its columns, and XSD_ZB because a set may
    // lack it. The tables made here start empty, which on its own gives no head office, no
    // operator default and no decimal places.
    void SetUp() override
    {
        exec("CREATE TABLE BM_YG (BM VARCHAR(10) NOT NULL PRIMARY KEY, MRKH VARCHAR(15))");
        exec("CREATE TABLE BM_BM (BM VARCHAR(10) NOT NULL PRIMARY KEY, LX VARCHAR(10), FL VARCHAR(10))");
        exec("CREATE TABLE GG_TB_XS (XH INT NOT NULL PRIMARY KEY, XM VARCHAR(50), XSW INTEGER, FW VARCHAR(50))");
    }

    void exec(const QString& sql, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(set.conn(), sql, params);
    }
    QVariant scalar(const QString& sql) { return db::scalar(set.conn(), sql); }

    // Builds the options table without the named columns, to stand for a set that lacks them. The
    // names must be spelled exactly as in kXtblColumns, or the column is created after all. The
    // CREATE fails if the table exists, so a test that calls this twice drops GG_XTBL in between.
    void createXtbl(const QStringList& without = {})
    {
        QStringList defs;
        for (const auto& [column, type] : kXtblColumns)
            if (!without.contains(column))
                defs << column + " " + type;
        exec("CREATE TABLE GG_XTBL (" + defs.join(", ") + ")");
    }
    void insertXtbl(const QVariantMap& row)
    {
        QStringList columns, params;
        QList<QPair<QString, QVariant>> values;
        // The columns are read from the table itself and values without a column are skipped. That
        // lets the full row go into a table built with some columns left out.
        const QStringList have = set.conn().columnsOf("GG_XTBL");
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (!have.contains(it.key(), Qt::CaseInsensitive))
                continue;
            columns << it.key();
            params << ":" + it.key();
            values.append({it.key(), it.value()});
        }
        exec("INSERT INTO GG_XTBL (" + columns.join(",") + ") VALUES (" + params.join(",") + ")", values);
    }
    // A set with a full options row, changed as given.
    void options(const QVariantMap& changes = {}, const QStringList& without = {})
    {
        createXtbl(without);
        QVariantMap row = fullRow();
        // Map keys are case sensitive. A change spelled differently from kXtblColumns would not
        // replace the entry but add a second one, and the INSERT would then name the same column
        // twice.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            row[it.key()] = it.value();
        insertXtbl(row);
    }
    // fl holds the code of the department above, as in "0101" under "01"; the default "*" marks a
    // department that has none.
    void department(const QString& bm, const QString& lx, const QString& fl = "*")
    {
        exec("INSERT INTO BM_BM (BM, LX, FL) VALUES (:bm, :lx, :fl)", {{"bm", bm}, {"lx", lx}, {"fl", fl}});
    }
    // Can be called repeatedly in one test: WriteOnly truncates the file, so keys from the
    // previous content are gone. The context holds a bare pointer to the IniFile owned by ini, so
    // it is set again right after the old object is replaced. A failed ASSERT_TRUE returns from
    // this helper only, and the test would go on with the previous ini.
    void useIni(const QByteArray& content)
    {
        const QString path = QDir(iniDir.path()).filePath("Default.ini");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ini = std::make_unique<IniFile>(path);
        ctx.ini = ini.get();
    }
    // Returns a reference into ctx, not a copy: after another load() an earlier reference shows
    // the new values.
    const SystemSettings& load()
    {
        LoadSystemSettings(ctx);
        return ctx.settings;
    }

    // The declaration order matters. ctx takes its connection from set while it is being
    // constructed, so set must be declared before it.
    testkit::TestDatabase set{db::Kind::SQLite};
    QTemporaryDir iniDir;
    std::unique_ptr<IniFile> ini;
    // A null ini stands for a missing Default.ini. Operator "0001", login "zhang" without any
    // rights, and department "01" are the values the tests rely on when they do not set their own.
    LoginContext ctx{set.conn(), nullptr, "0001", "zhang", "", "01", QDate(2026, 12, 17), {}};
};

}  // namespace

TEST_F(SettingsTest, IniDefaultsWithoutTheKeys)
{
    options();
    // The first round uses a null QByteArray, which leaves ctx.ini null; the second has a file in
    // which none of the checked keys appear. Both must give the same defaults.
    for (const QByteArray& file : {QByteArray(), QByteArray("[Public]\nAppId=x\n")}) {
        SCOPED_TRACE(file.isNull() ? "no Default.ini" : "Default.ini without [YB]");
        if (!file.isNull())
            useIni(file);
        const SystemSettings& s = load();
        EXPECT_EQ(s.InsuranceVendor, QStringLiteral("无"));
        EXPECT_EQ(s.YB_UserLevel, "3");
        EXPECT_EQ(s.YB_UserType, "0");
        EXPECT_TRUE(s.YB_WriteLog);
        EXPECT_EQ(s.AmountDecimals, 2);
        EXPECT_EQ(s.SeparatorL, "[");
        EXPECT_EQ(s.SeparatorR, "]");
        EXPECT_EQ(s.QXBTL, "9600");
        EXPECT_EQ(s.SMS_msgFirst, QStringLiteral("您在本店消费情况如下："));
        EXPECT_EQ(s.SMS_msgRemark, QStringLiteral("欢迎您的再次光临！"));
        EXPECT_FALSE(s.Allow_Beep);
        EXPECT_TRUE(s.ShowPostSuccessMessage);
    }
}

TEST_F(SettingsTest, IniValuesAndTheirRules)
{
    options();
    // Each key tries one rule: an empty SeparatorL falls back to "[", while SeparatorR takes the
    // stored ">"; "x" does not count as true for RKPH_Auto; WriteLog=0 turns off a flag that is on
    // by default; and the GXType text 无顾显 is loaded as empty.
    useIni(QStringLiteral("[Public]\nAppId=app1\nFS=1\nJD=0\nGXType=无顾显\nSeparatorL=\nSeparatorR=>\n"
                          "Allow_Beep=1\nRKPH_Auto=x\n[YB]\nInterfaceType=某医保\nWriteLog=0\nUserLevel=1\n"
                          "AppId=yb1\n[SMS]\nmsgFirst=首行\nmsgXf=1\n")
               .toUtf8());
    const SystemSettings& s = load();
    EXPECT_EQ(s.AppId, "app1");
    EXPECT_EQ(s.YB_AppId, "yb1");  // the same key name in another section
    EXPECT_EQ(s.FS, 1);
    EXPECT_EQ(s.AmountDecimals, 0);  // a stored 0 is not the default 2
    EXPECT_EQ(s.GXType, "");
    EXPECT_EQ(s.SeparatorL, "[");
    EXPECT_EQ(s.SeparatorR, ">");
    EXPECT_TRUE(s.Allow_Beep);
    EXPECT_FALSE(s.RKPH_Auto);
    EXPECT_EQ(s.InsuranceVendor, QStringLiteral("某医保"));
    EXPECT_FALSE(s.YB_WriteLog);
    EXPECT_EQ(s.YB_UserLevel, "1");
    EXPECT_EQ(s.SMS_msgFirst, QStringLiteral("首行"));
    EXPECT_TRUE(s.SMS_msgXf);

    // The counterpart to 无顾显 above: another GXType text is kept as it is.
    useIni(QStringLiteral("[Public]\nGXType=LED顾显\n").toUtf8());
    EXPECT_EQ(load().GXType, QStringLiteral("LED顾显"));
}

TEST_F(SettingsTest, KeysAndPasswordsMayBeSealed)
{
    options();
    QTemporaryDir keys;
    // The key file path is set without an object, so it outlasts the fixture. The last statement
    // of the test clears it, since the temporary directory disappears and later tests would
    // otherwise still point into it. An ASSERT added in between could return early and skip that.
    SecretBox::SetKeyFile(QDir(keys.path()).filePath("secret.key"));
    const QString key = SecretBox::Seal("cloud-key"), password = SecretBox::Seal("yb-pass"),
                  secret = SecretBox::Seal("yb-secret");
    // AppId gets the same sealed text as AppKey on purpose, to show that the opening depends on
    // the setting and not on what the text looks like.
    useIni(("[Public]\nAppKey=" + key + "\nAppId=" + key + "\n[YB]\nPassword=" + password + "\nSecret=" + secret +
            "\n").toUtf8());
    const SystemSettings& s = load();
    EXPECT_EQ(s.AppKey, "cloud-key");
    EXPECT_EQ(s.YB_Password, "yb-pass");
    EXPECT_EQ(s.YB_Secret, "yb-secret");
    EXPECT_EQ(s.AppId, key) << "only the secrets are opened";

    // Older files keep them in the clear.
    useIni("[Public]\nAppKey=k1\n[YB]\nPassword=p1\nSecret=s1\n");
    EXPECT_EQ(load().AppKey, "k1");
    EXPECT_EQ(ctx.settings.YB_Password, "p1");
    EXPECT_EQ(ctx.settings.YB_Secret, "s1");

    // Sealed under another user's key: no value, never the sealed text.
    SecretBox::SetKeyFile(QDir(keys.path()).filePath("other.key"));
    useIni(("[Public]\nAppKey=" + key + "\n").toUtf8());
    EXPECT_EQ(load().AppKey, "");
    SecretBox::SetKeyFile({});
}

// The national platform's service key and the 重庆 signature token are installation secrets;
// the doctor's name is plain.
TEST_F(SettingsTest, InsuranceServiceKeysAreSealed)
{
    options();
    QTemporaryDir keys;
    SecretBox::SetKeyFile(QDir(keys.path()).filePath("secret.key"));
    const QString key = SecretBox::Seal("svc-key"), sign = SecretBox::Seal("0123456789ABCDEF01");
    useIni(("[YB]\nServiceKey=" + key + "\nServSign=" + sign + "\nYSMC=" + QStringLiteral("李医生") + "\n").toUtf8());
    const SystemSettings& s = load();
    EXPECT_EQ(s.YB_ServiceKey, "svc-key");
    EXPECT_EQ(s.YB_ServSign, "0123456789ABCDEF01");
    EXPECT_EQ(s.YB_YSMC, QStringLiteral("李医生"));
    // Sealed under another user's key: no value, never the sealed text.
    SecretBox::SetKeyFile(QDir(keys.path()).filePath("other.key"));
    // The ini is not written again here. The same IniFile gives an empty value once the key file
    // has changed, so sealed values have to be opened at each load and not kept from the first.
    EXPECT_EQ(load().YB_ServSign, "");
    SecretBox::SetKeyFile({});
}

// Guards the table that maps ini keys to members against slips a compiler accepts: a key listed
// twice, two keys filling one member, or a kind that disagrees with the type of the member.
TEST_F(SettingsTest, IniTableMatchesItsMembers)
{
    QSet<QString> keys;
    QSet<const void*> seen;
    SystemSettings probe;
    for (const IniSetting& s : DefaultIniSettings()) {
        const QString where = s.section + "." + s.key;
        // Section and key are joined and lowered, so entries that differ only in case count as
        // duplicates, while AppId may stand in both [Public] and [YB].
        EXPECT_FALSE(keys.contains(where.toLower())) << where.toStdString();
        keys.insert(where.toLower());
        // The variant holds pointers to members of different types, which cannot be compared with
        // each other. Applied to one probe object, each becomes a plain address that identifies
        // the member; the values in the probe are not read.
        const void* address = std::visit([&](auto m) -> const void* { return &(probe.*m); }, s.member);
        EXPECT_FALSE(seen.contains(address)) << where.toStdString() << " fills a member twice";
        seen.insert(address);
        const IniSetting::Kind kind = std::visit(
            [](auto m) {
                using T = std::remove_reference_t<decltype(SystemSettings{}.*m)>;
                // The decltype of a member of a temporary is an rvalue reference, so without
                // remove_reference_t no is_same_v would match and every kind would come out as
                // Boolean. Whatever is neither QString nor int is taken as Boolean.
                return std::is_same_v<T, QString> ? IniSetting::Text
                       : std::is_same_v<T, int>   ? IniSetting::Integer
                                                  : IniSetting::Boolean;
            },
            s.member);
        EXPECT_EQ(s.kind, kind) << where.toStdString();
    }
    // Adding or removing an ini setting means changing this count too.
    EXPECT_EQ(DefaultIniSettings().size(), 50);
}

TEST_F(SettingsTest, OptionsRowIsLoaded)
{
    options();
    const SystemSettings& s = load();
    EXPECT_EQ(s.DWMC, "dwmc");
    EXPECT_EQ(s.DH, "dh");
    EXPECT_EQ(s.DEFAULT_GHS, "default_ghs");
    EXPECT_EQ(s.PSZXMC, "pszxmc");
    EXPECT_TRUE(s.FH_NEED);
    EXPECT_TRUE(s.Limit_GW);
    EXPECT_EQ(s.Limit_JXQX, 7);
    EXPECT_DOUBLE_EQ(s.profit_rate, 12.5);
    EXPECT_EQ(s.JJ_GZFS, "LSJ");
    EXPECT_EQ(s.SJ_GZFS, "PFJ");
    EXPECT_DOUBLE_EQ(s.RT, 13);
    EXPECT_DOUBLE_EQ(s.JF, 2);
    EXPECT_EQ(s.PageSize1, 7);
    EXPECT_EQ(s.PageSize7, 7);
    EXPECT_TRUE(s.QYBJ);
    EXPECT_EQ(s.QYND, 2025);
    EXPECT_EQ(s.DQYF, 4);
    EXPECT_TRUE(s.DJQ_JF);
    // Filled columns are left alone.
    EXPECT_EQ(scalar("SELECT SoftVersion FROM GG_XTBL").toString(), "Ver25.0101");
    EXPECT_EQ(scalar("SELECT Adv_Word FROM GG_XTBL").toString(), "ad");
}

TEST_F(SettingsTest, FlagTexts)
{
    createXtbl();
    // SQLite does not enforce the length of VARCHAR(1), so "yes" and "True" are stored whole. The
    // column has text affinity, so the number 1 is stored as "1" and reads like the text. The
    // number 2 shows that a nonzero value is not enough.
    const QList<QPair<QVariant, bool>> cases = {
        {"T", true}, {"t", true}, {"Y", true}, {"yes", true}, {"True", true}, {1, true}, {"1", true},
        {"F", false}, {"N", false}, {"", false}, {QVariant(), false}, {0, false}, {2, false}, {"0", false},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.toString().toStdString());
        exec("DELETE FROM GG_XTBL");
        QVariantMap row = fullRow();
        row["ALLOW_FKC"] = stored;
        insertXtbl(row);
        EXPECT_EQ(load().ALLOW_FKC, expected);
    }
}

TEST_F(SettingsTest, EmptyOptionsTakeTheirFallbacks)
{
    // A points value of 0 becomes 1, and both an empty text and NULL become "DJ" for the two price
    // methods.
    options({{"JF", 0.0}, {"JJ_GZFS", ""}, {"SJ_GZFS", QVariant()}});
    const SystemSettings& s = load();
    EXPECT_DOUBLE_EQ(s.JF, 1);
    EXPECT_EQ(s.JJ_GZFS, "DJ");
    EXPECT_EQ(s.SJ_GZFS, "DJ");
}

TEST_F(SettingsTest, EmptySoftVersionIsStoredFromTheSessionDate)
{
    // options() creates the table, so it is dropped before each round. The date has a one-digit
    // month and day to show the padding: 5 March 2026 gives "Ver" + "26" + "." + "0305".
    for (const QVariant& empty : {QVariant(""), QVariant()}) {
        exec("DROP TABLE IF EXISTS GG_XTBL");
        options({{"SoftVersion", empty}});
        ctx.sessionDate = QDate(2026, 3, 5);
        load();
        EXPECT_EQ(scalar("SELECT SoftVersion FROM GG_XTBL WHERE ID = 1").toString(), "Ver26.0305");
    }
}

TEST_F(SettingsTest, EmptyAdvertisingStoresTheFourDefaults)
{
    // Mixes empty texts with NULLs, as both count as unfilled. The check reads the table and not
    // the settings, because the load has to store the defaults in the set.
    options({{"Adv_Word", ""}, {"Adv_FontName", QVariant()}, {"Adv_FontSize", QVariant()}, {"Adv_FontColor", ""}});
    load();
    db::Query q(set.conn(), "SELECT Adv_Word, Adv_FontName, Adv_FontSize, Adv_FontColor FROM GG_XTBL");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("质量第一.信誉至上.用心服务.顾客满意!"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("华文新魏"));
    EXPECT_EQ(q.value(2).toInt(), 18);
    EXPECT_EQ(q.value(3).toString(), "clGreen");
}

TEST_F(SettingsTest, MissingGuardedColumnsTakeTheirFallbacks)
{
    struct Case {
        QStringList without;
        std::function<void(const SystemSettings&)> check;
    };
    // Each case drops columns and checks how far the gap reaches. Without PSZXBM the name PSZXMC
    // is not loaded either, though its column is there, but a missing PSZXMC leaves PSZXBM alone.
    // Limit_XSD, Limit_JXQX and profit_rate do not depend on each other: without Limit_JXQX the
    // other two still load.
    const QList<Case> cases = {
        {{"FH_NEED"}, [](const SystemSettings& s) { EXPECT_FALSE(s.FH_NEED); }},
        {{"PSZXBM"}, [](const SystemSettings& s) { EXPECT_EQ(s.PSZXBM, ""); EXPECT_EQ(s.PSZXMC, ""); }},
        {{"PSZXMC"}, [](const SystemSettings& s) { EXPECT_EQ(s.PSZXBM, "pszxbm"); EXPECT_EQ(s.PSZXMC, ""); }},
        {{"Limit_XSD", "Limit_JXQX", "profit_rate"},
         [](const SystemSettings& s) {
             EXPECT_FALSE(s.Limit_XSD);
             EXPECT_EQ(s.Limit_JXQX, 0);
             EXPECT_EQ(s.profit_rate, 0);
         }},
        {{"Limit_JXQX"}, [](const SystemSettings& s) { EXPECT_TRUE(s.Limit_XSD); EXPECT_DOUBLE_EQ(s.profit_rate, 12.5); }},
        // The books group stops at its first missing column.
        {{"QYYF"},
         [](const SystemSettings& s) {
             // QYBJ and QYND come before the gap and keep their values. DQYF and DJQ_JF exist in
             // the table with 4 and "T", yet stay at 0 and false because they come after it.
             EXPECT_TRUE(s.QYBJ);
             EXPECT_EQ(s.QYND, 2025);
             EXPECT_EQ(s.QYYF, 0);
             EXPECT_EQ(s.DQYF, 0);
             EXPECT_FALSE(s.DJQ_JF);
         }},
    };
    // These rows are read by later steps of the load, so the checks at the end of the loop show
    // that a missing guarded column does not stop it. They are inserted once, as only GG_XTBL is
    // dropped between cases.
    department("01", QStringLiteral("总部"));
    exec("INSERT INTO GG_TB_XS (XH, XSW, FW) VALUES (1, 3, ',SL,')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.without.join(",").toStdString());
        exec("DROP TABLE IF EXISTS GG_XTBL");
        options({}, c.without);
        const SystemSettings& s = load();
        c.check(s);
        // Everything else is intact.
        EXPECT_TRUE(s.TS_AUTO);
        EXPECT_EQ(s.PageSize7, 7);
        EXPECT_EQ(s.HeadOfficeDept, "01");
        EXPECT_EQ(s.QtyDecimals, 3);
        EXPECT_TRUE(s.HideCost);
    }
}

TEST_F(SettingsTest, UnguardedMissingColumnEndsTheSetPartQuietly)
{
    department("01", QStringLiteral("总部"));
    // Each later step gets data that would show if it ran: K9 would replace default_kh, 总部 would
    // give a head office, the SL row would give 3 decimals, and the empty Adv_Word would be
    // filled.
    exec("INSERT INTO BM_YG (BM, MRKH) VALUES ('0001', 'K9')");
    exec("INSERT INTO GG_TB_XS (XH, XSW, FW) VALUES (1, 3, ',SL,')");
    exec("CREATE TABLE XSD_ZB (ID VARCHAR(20))");
    exec("INSERT INTO XSD_ZB (ID) VALUES ('a')");
    options({{"Adv_Word", ""}}, {"RT"});
    const SystemSettings& s = load();
    EXPECT_EQ(s.DWMC, "dwmc");        // loaded before the gap
    EXPECT_EQ(s.JJ_GZFS, "LSJ");
    // The stored JF is 2 and the fallback for an empty one is 1, so 0 means that neither the value
    // nor its fallback was reached.
    EXPECT_DOUBLE_EQ(s.JF, 0);        // after it: untouched
    EXPECT_EQ(s.DEFAULT_KH, "default_kh");
    EXPECT_EQ(s.HeadOfficeDept, "");
    EXPECT_EQ(s.QtyDecimals, 0);
    EXPECT_EQ(scalar("SELECT Adv_Word FROM GG_XTBL").toString(), "");
    EXPECT_TRUE(s.HideCost);          // the rights and the count still run
    EXPECT_EQ(s.SalesNoteCount, 1);
}

TEST_F(SettingsTest, NoOptionsRowSkipsToTheSalesCount)
{
    createXtbl();
    department("01", QStringLiteral("总部"));
    exec("CREATE TABLE XSD_ZB (ID VARCHAR(20))");
    for (const char* id : {"a", "b", "c"})
        exec("INSERT INTO XSD_ZB (ID) VALUES (:id)", {{"id", id}});
    const SystemSettings& s = load();
    EXPECT_TRUE(s.ShowPostSuccessMessage);
    EXPECT_EQ(s.AmountDecimals, 2);
    EXPECT_EQ(s.HeadOfficeDept, "");
    // With an options row this operator, who has no rights, gets HideCost set. Here it stays false
    // because the rights step is skipped as well, unlike after a missing column.
    EXPECT_FALSE(s.HideCost);
    EXPECT_FALSE(s.LimitMembersToDepts);
    EXPECT_EQ(s.SalesNoteCount, 3);
}

TEST_F(SettingsTest, SetWithoutSalesNotesCountsNone)
{
    options();
    // XSD_ZB does not exist in this set, so a missing table has to count as 0 and not end in an
    // error.
    EXPECT_EQ(load().SalesNoteCount, 0);
}

TEST_F(SettingsTest, OperatorsDefaultCustomer)
{
    options();
    // The operator's own MRKH goes before DEFAULT_KH from the options row; empty and NULL both
    // leave the latter in place. The row for 0002 makes sure the look-up goes by operator code.
    const QList<QPair<QVariant, QString>> cases = {
        {"K001", "K001"}, {"", "default_kh"}, {QVariant(), "default_kh"},
    };
    for (const auto& [mrkh, expected] : cases) {
        SCOPED_TRACE(mrkh.toString().toStdString());
        exec("DELETE FROM BM_YG");
        exec("INSERT INTO BM_YG (BM, MRKH) VALUES ('0001', :k)", {{"k", mrkh}});
        exec("INSERT INTO BM_YG (BM, MRKH) VALUES ('0002', 'OTHER')");
        EXPECT_EQ(load().DEFAULT_KH, expected);
    }
}

TEST_F(SettingsTest, HeadOfficeIsTheFirstByCode)
{
    options();
    department("03", QStringLiteral("总部"));
    // 02 has the lower code but is a 自营 department, so 03 is still chosen. Adding 01 afterwards
    // shows that the code decides and not the order of insertion.
    department("02", QStringLiteral("自营"));
    EXPECT_EQ(load().HeadOfficeDept, "03");
    department("01", QStringLiteral("总部"));
    EXPECT_EQ(load().HeadOfficeDept, "01");
}

TEST_F(SettingsTest, OperatorDepartmentKinds)
{
    options();
    department("01", QStringLiteral("加盟"));
    department("0101", QStringLiteral("科室"), "01");
    department("02", QStringLiteral("自营"));
    department("0201", QStringLiteral("科室"), "02");
    struct Case {
        QString dept, operatorDept, clinic;
        bool franchise;
    };
    // A 科室 is replaced by the department above it: 0101 becomes 01 as operatorDept and is itself
    // kept as the clinic. The franchise flag follows the upper department, so 0101 has it through
    // 01. The unknown code 99 is left unchanged.
    const QList<Case> cases = {
        {"0101", "01", "0101", true},
        {"0201", "02", "0201", false},
        {"01", "01", "", true},
        {"02", "02", "", false},
        {"99", "99", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dept.toStdString());
        // load() rewrites operatorDept in the context, so it has to be set again before each
        // round.
        ctx.operatorDept = c.dept;
        const SystemSettings& s = load();
        EXPECT_EQ(ctx.operatorDept, c.operatorDept);
        EXPECT_EQ(s.OperatorClinicDept, c.clinic);
        EXPECT_EQ(s.IsFranchiseDept, c.franchise);
    }
}

TEST_F(SettingsTest, DecimalPlacesFromTheFieldGroups)
{
    options();
    exec("INSERT INTO GG_TB_XS (XH, XSW, FW) VALUES (1, 5, ',CBDJ,')");     // DJ only inside a name
    exec("INSERT INTO GG_TB_XS (XH, XSW, FW) VALUES (3, 2, ',SL,DJ,')");
    exec("INSERT INTO GG_TB_XS (XH, XSW, FW) VALUES (2, 4, ',KCSL,SL,')");  // earlier by XH
    exec("INSERT INTO GG_TB_XS (XH, XSW, FW) VALUES (4, 1, ',JF,BCJF,')");
    // The lowest XH whose FW lists the whole name decides. SL is in rows 2 and 3, so row 2 gives 4
    // although it was inserted later. DJ is skipped in ",CBDJ," and found in row 3, giving 2. JF
    // comes from row 4, giving 1, and no row gives a discount value, so that stays 0.
    const SystemSettings& s = load();
    EXPECT_EQ(s.QtyDecimals, 4);
    EXPECT_EQ(s.PriceDecimals, 2);
    EXPECT_EQ(s.DiscountDecimals, 0);
    EXPECT_EQ(s.PointsDecimals, 1);
}

TEST_F(SettingsTest, RightsFlags)
{
    options();
    struct Case {
        QString login, rights;
        bool hideCost, limitMembers, denyDate;
    };
    // Each flag is a restriction that one right lifts: SEE_CB for the cost, SEE_ALL_HY for the
    // members, ChangeBillRQ for the bill date. The login "admin" is free of all three without any
    // rights, but only in that exact spelling. SEE_CB2 does not stand in for SEE_CB.
    const QList<Case> cases = {
        {"admin", "", false, false, false},
        {"Admin", "", true, true, true},
        {"zhang", "'SEE_CB'", false, true, true},
        {"zhang", "'SEE_CB2','SEE_ALL_HY','ChangeBillRQ'", true, false, false},
        {"zhang", "", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.login + " " + c.rights).toStdString());
        ctx.loginName = c.login;
        ctx.otherRights = c.rights;
        const SystemSettings& s = load();
        EXPECT_EQ(s.HideCost, c.hideCost);
        EXPECT_EQ(s.LimitMembersToDepts, c.limitMembers);
        EXPECT_EQ(s.DenyChangeBillDate, c.denyDate);
    }
}

TEST(SettingsRights, HasOtherRightMatchesWholeItems)
{
    struct Case {
        const char* rights;
        const char* key;
        bool granted;
    };
    // An item counts only inside its quotes and in the same case, and a quote within a name is
    // doubled, so O'K is listed as 'O''K'. The last case rules out a plain search for the quoted
    // key: the characters 'K' do occur at the end of 'O''K', yet K is not an item of the list.
    const Case cases[] = {
        {"'SEE_CB'", "SEE_CB", true},
        {"'A','SEE_CB','B'", "SEE_CB", true},
        {"'SEE_CB2','SEE_CB'", "SEE_CB", true},
        {"'SEE_CB2'", "SEE_CB", false},
        {"'XSEE_CB'", "SEE_CB", false},
        {"'see_cb'", "SEE_CB", false},
        {"SEE_CB", "SEE_CB", false},
        {"", "SEE_CB", false},
        {"'O''K'", "O'K", true},
        {"'O''K'", "K", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasOtherRight(c.rights, c.key), c.granted) << c.rights << " / " << c.key;
}

TEST_F(SettingsTest, LoadStartsFromDefaultsAfterAnotherSet)
{
    options({{"ALLOW_FKC", "T"}});
    exec("INSERT INTO GG_TB_XS (XH, XSW, FW) VALUES (1, 3, ',SL,')");
    // Makes sure there is something to carry over; otherwise the checks on the second set would
    // prove nothing.
    ASSERT_TRUE(load().ALLOW_FKC);

    testkit::TestDatabase other(db::Kind::SQLite);
    db::Connection& b = other.conn();
    // This table has no row and the set has no other tables, so nothing here can overwrite the old
    // values. They go away only if the load resets the settings first.
    b.execute("CREATE TABLE GG_XTBL (ID INTEGER, DWMC VARCHAR(60), ALLOW_FKC VARCHAR(1))");
    // The new context starts with the settings of the first set, in which ALLOW_FKC is true and
    // QtyDecimals is 3.
    LoginContext next{b, nullptr, ctx.operatorCode, ctx.loginName, ctx.otherRights, "01", ctx.sessionDate, ctx.settings};
    LoadSystemSettings(next);
    EXPECT_FALSE(next.settings.ALLOW_FKC);
    EXPECT_EQ(next.settings.DWMC, "");
    EXPECT_EQ(next.settings.QtyDecimals, 0);
    EXPECT_EQ(next.settings.AmountDecimals, 2);
}
