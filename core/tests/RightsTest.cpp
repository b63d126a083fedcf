/*
 * Checks how stored rights decide what a user may do. Rights are text lists of quoted items: the
 * first tests cover reading such a list, the next the bill, menu and department checks on a data
 * module without a database, and the last run the department filter and the other rights on real
 * tables. CheckBillRight and CheckOtherRight return true when the action is denied,
 * MenuItemPermitted when it is allowed. The login "admin" passes them all. Message boxes land in
 * the scripted prompter, where text, caption, flags and owner are compared.
 */
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using testkit::ScriptedPrompter;

namespace {

const QString kNotice = QStringLiteral("提示：");

// The name arrives as UTF-8 bytes from a plain literal and is converted as such. Line ends are
// bare carriage returns and part of the expected text.
QString billDenied(const char* rightName)
{
    return QStringLiteral("对不起，您没有该单据的[") + QString::fromUtf8(rightName) +
           QStringLiteral("]！\r\r请在[系统维护->权限设置->单据]中设置！");
}

// An empty name leaves empty brackets, which is the message expected for a right that the table
// doesn't know.
QString otherDenied(const QString& name)
{
    return QStringLiteral("对不起，您没有[") + name + QStringLiteral("]！\r\r请在[系统维护->权限设置->其它]中设置！");
}

class RightsChecks : public ::testing::Test {
protected:
    void login(const QString& name, const QString& billRights)
    {
        dm.LoginName = name;
        dm.BillRights = billRights;
    }

    // Declared before dm, whose initializer needs the path; members are built in this order.
    QTemporaryDir dir;
    TFormDM dm{dir.path()};
    ScriptedPrompter prompter;
};

}  // namespace

TEST(RightsText, ParsesQuotedItemsAndSkipsWhatCannotBeRead)
{
    struct Case {
        QString text;
        QStringList items;
    };
    // Blanks around an item are dropped, blanks inside the quotes kept, and a doubled quote stands
    // for one. An item without quotes, or with text after its closing quote, is skipped and
    // reading resumes after the next comma: "'01'x,'02'" gives 02. An item that is never closed is
    // lost: in "'''" the second and third quote form one character and no end follows.
    const Case cases[] = {
        {"", {}},
        {"'01'", {"01"}},
        {"'XSD1','XSD6'", {"XSD1", "XSD6"}},
        {" '01' ,\t'02' ", {"01", "02"}},
        {"' 01 '", {" 01 "}},
        {"'O''K','x'", {"O'K", "x"}},
        {"'a,b'", {"a,b"}},
        {"''", {""}},
        {"'01',,'02',", {"01", "02"}},
        {"01,'02'", {"02"}},
        {"'01'x,'02'", {"02"}},
        {"'01','02", {"01"}},
        {"'''", {}},
        {"'01') or 1=1 --", {}},
        {"'x'') or 1=1 --'", {"x') or 1=1 --"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRights(c.text), c.items) << c.text.toStdString();
}

TEST(RightsText, ContainsWholeItemsOnly)
{
    struct Case {
        QString text;
        QString item;
        bool contained;
    };
    // A plain text search would fail several of these: CG_DHD lies within 'CG_DHD2', and a','b
    // occurs literally in the last list though it is no item of it. Case counts, and an unquoted
    // list contains nothing.
    const Case cases[] = {
        {"'CG_DHD','XS_XSD'", "XS_XSD", true},
        {"'CG_DHD'", "XS_XSD", false},
        {"", "XS_XSD", false},
        {"'CG_DHD2'", "CG_DHD", false},
        {"'XCG_DHD'", "CG_DHD", false},
        {"'CG_DHD'", "CG_DH", false},
        {"'cg_dhd'", "CG_DHD", false},
        {"CG_DHD", "CG_DHD", false},
        {"'O''K'", "O'K", true},
        {"'O''K'", "K", false},
        {"'a','b'", "a','b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RightsContain(c.text, c.item), c.contained) << c.text.toStdString() << " / " << c.item.toStdString();
}

TEST_F(RightsChecks, EachBillActionTestsItsDigitAndNamesItsRight)
{
    struct Case {
        const char* action;
        char digit;
        const char* rightName;
    };
    // A bill right is the bill kind followed by the digit of the action, so adding an RKD bill
    // needs 'RKD2'.
    const Case cases[] = {
        {"See", '1', "查看权"},    {"Add", '2', "新增权"},   {"Delete", '3', "删除权"},
        {"Export", '4', "导出权"}, {"Print", '5', "打印权"}, {"OK", '6', "审核权"},
        {"Not OK", '7', "反审权(取消审核权)"},
    };
    for (const Case& c : cases) {
        // The six other digits. Granting them all shows that the denial comes from the one missing
        // digit and not from an empty list.
        QStringList others;
        for (char d = '1'; d <= '7'; ++d)
            if (d != c.digit)
                others << QStringLiteral("'RKD") + QLatin1Char(d) + u'\'';
        prompter.clear();
        login("zhang", QStringLiteral("'RKD") + QLatin1Char(c.digit) + u'\'');
        // False means not denied, and then no box may appear.
        EXPECT_FALSE(CheckBillRight(dm, "RKD", c.action)) << c.action;
        EXPECT_EQ(prompter.count(), 0) << c.action;

        login("zhang", others.join(u','));
        EXPECT_TRUE(CheckBillRight(dm, "RKD", c.action)) << c.action;
        // Must be an ASSERT, since last() below needs a recorded prompt.
        ASSERT_EQ(prompter.count(), 1) << c.action;
        EXPECT_EQ(prompter.last().text, billDenied(c.rightName));
        EXPECT_EQ(prompter.last().caption, kNotice);
        EXPECT_EQ(prompter.last().flags, 0x30u);
    }
}

TEST_F(RightsChecks, BillRightCases)
{
    struct Case {
        const char* login;
        const char* rights;
        const char* kind;
        const char* action;
        bool denied;
        QString message;  // empty: no box
    };
    const QString badAction = QStringLiteral("权限错误！");
    // XSD_POS and XSD_POS_X are tested with the rights of XSD, so 'XSD5' lets XSD_POS print while
    // 'XSD_POS5' does not. Actions must match exactly: "ok" or "See " with a trailing blank is
    // denied with the error text, whatever the rights. admin passes before the action is looked
    // at, so even "nonsense" is let through, but "Admin" is an ordinary user.
    const Case cases[] = {
        {"zhang", "'XSD1','XSD6'", "XSD", "See", false, {}},
        {"zhang", "'XSD1','XSD6'", "XSD", "OK", false, {}},
        {"zhang", "'XSD1','XSD6'", "XSD", "Add", true, billDenied("新增权")},
        {"zhang", "'XSD5'", "XSD_POS", "Print", false, {}},
        {"zhang", "'XSD_POS5'", "XSD_POS", "Print", true, billDenied("打印权")},
        {"zhang", "'XTD2'", "XTD_POS", "Add", false, {}},
        {"zhang", "'XSD1'", "XSD_POS_X", "See", false, {}},
        {"zhang", "'CXSD1'", "XSD", "See", true, billDenied("查看权")},
        {"zhang", "'XSD1'", "XS", "See", true, billDenied("查看权")},
        {"zhang", "'XSD6'", "XSD", "ok", true, badAction},
        {"zhang", "'XSD7'", "XSD", "NotOK", true, badAction},
        {"zhang", "'XSD1'", "XSD", "", true, badAction},
        {"zhang", "'XSD1'", "XSD", "See ", true, badAction},
        {"admin", "", "XSD", "Delete", false, {}},
        {"admin", "", "XSD", "nonsense", false, {}},
        {"Admin", "", "XSD", "See", true, billDenied("查看权")},
    };
    for (const Case& c : cases) {
        prompter.clear();
        login(c.login, c.rights);
        const std::string what = std::string(c.login) + " " + c.rights + " " + c.kind + " " + c.action;
        EXPECT_EQ(CheckBillRight(dm, c.kind, c.action), c.denied) << what;
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompter.count(), 0) << what;
        } else {
            ASSERT_EQ(prompter.count(), 1) << what;
            EXPECT_EQ(prompter.last().text, c.message) << what;
            EXPECT_EQ(prompter.last().caption, kNotice) << what;
            EXPECT_EQ(prompter.last().flags, 0x30u) << what;
        }
    }
}

TEST_F(RightsChecks, BillRightBoxIsOwnedByTheMainWindowOnceThereIsOne)
{
    // Without rights each call below is denied and shows a box. The second has an unknown action,
    // so its different message must get the owner as well.
    login("zhang", "");
    EXPECT_TRUE(CheckBillRight(dm, "XSD", "See"));
    QWidget mainWindow;
    dm.MainForm = &mainWindow;
    EXPECT_TRUE(CheckBillRight(dm, "XSD", "bad"));
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_FALSE(prompter.prompts()[0].hadOwner);
    EXPECT_TRUE(prompter.prompts()[1].hadOwner);
}

TEST_F(RightsChecks, MenuItemNeedsItsQuotedName)
{
    dm.LoginName = "zhang";
    // CG_DHD2 is granted but must not open CG_DHD, whose name it begins with.
    dm.MenuRights = "'CG_DHD2','XS_XSD'";
    EXPECT_TRUE(MenuItemPermitted(dm, "XS_XSD"));
    EXPECT_FALSE(MenuItemPermitted(dm, "CG_DHD"));
    dm.MenuRights.clear();
    EXPECT_FALSE(MenuItemPermitted(dm, "XS_XSD"));
    dm.LoginName = "admin";
    EXPECT_TRUE(MenuItemPermitted(dm, "CG_DHD"));
}

TEST_F(RightsChecks, DepartmentFilterText)
{
    dm.LoginName = "zhang";
    dm.DeptRights = "'01','02'";
    // The text starts with a blank so that it can be appended to a statement. The codes become
    // numbered parameters; '%' and 'ALL' are added as literals, so rows filed under them are
    // visible to whoever has a right to some department.
    const SqlFilter f = GetDepartmentFilterSql(dm, "Z.BMBM", "and");
    EXPECT_EQ(f.sql, " and Z.BMBM in (:dept_0,:dept_1,'%','ALL')");
    const QList<QPair<QString, QVariant>> expected = {{":dept_0", "01"}, {":dept_1", "02"}};
    EXPECT_EQ(f.params, expected);
    // The fourth argument renames the placeholders, so that two such filters can stand in one
    // statement without sharing names.
    EXPECT_EQ(GetDepartmentFilterSql(dm, "K.BMBM", "where", "kdept").sql,
              " where K.BMBM in (:kdept_0,:kdept_1,'%','ALL')");

    dm.DeptRights.clear();
    // No rights must not mean no filter: the comparison with an empty code takes its place, and
    // even '%' and 'ALL' drop out.
    EXPECT_EQ(GetDepartmentFilterSql(dm, "Z.BMBM", "and").sql, " and Z.BMBM=''");
    EXPECT_TRUE(GetDepartmentFilterSql(dm, "Z.BMBM", "and").params.isEmpty());

    dm.LoginName = "admin";
    dm.DeptRights = "'01'";
    // For admin the filter is empty although a list is stored, so the list is not consulted.
    EXPECT_TRUE(GetDepartmentFilterSql(dm, "Z.BMBM", "and").isEmpty());
}

namespace {

// Departments and other rights on a fresh database of each kind, with a data module logged in on it.
class RightsDb : public testkit::BothKinds {
protected:
    void prepare() override
    {
        conn().execute("CREATE TABLE BM_BM (BM varchar(20) primary key, MC varchar(50))");
        for (const QString& code : allCodes())
            db::exec(conn(), "INSERT INTO BM_BM (BM, MC) VALUES (:bm, :mc)", {{":bm", code}, {":mc", "部门" + code}});
        conn().execute("CREATE TABLE GG_QX (BM varchar(2), MC varchar(30), ZJF varchar(30) primary key, "
                       "XZ varchar(1))");
        // The doubled quote is SQL escaping; the stored key is O'K, which tests a key that needs
        // care in a lookup.
        db::exec(conn(), "INSERT INTO GG_QX (BM, MC, ZJF) VALUES ('00', '成本查看权', 'SEE_CB'), "
                         "('01', '查看他人单据权', 'SEE_ALL_DJ'), ('02', '引号权', 'O''K')");
        dm = std::make_unique<TFormDM>(dir.path());
        // The data module opens its own connection to the same test database that conn() works on.
        dm->MainConnection.open(database().params());
        dm->LoginName = "zhang";
    }

    void TearDown() override
    {
        // Let the data module and its connection go before the base class takes down what it is
        // connected to.
        dm.reset();
        BothKinds::TearDown();
    }

    // Twelve departments, 01 to 12, followed by the two general codes: 14 rows. Tests rely on the
    // departments coming first.
    static QStringList allCodes()
    {
        QStringList codes;
        for (int i = 1; i <= 12; ++i)
            codes << QString::number(i).rightJustified(2, u'0');
        return codes << "%" << "ALL";
    }

    QSet<QString> visible(const QString& deptRights)
    {
        dm->DeptRights = deptRights;
        const SqlFilter f = GetDepartmentFilterSql(*dm, "BM", "and");
        // "1=1" gives the filter's leading "and" something to follow, and keeps the statement
        // valid when the filter is empty.
        db::Query q(conn(), "select BM from BM_BM where 1=1" + f.sql);
        f.bindTo(q);
        q.exec();
        QSet<QString> out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<TFormDM> dm;
    ScriptedPrompter prompter;
};

}  // namespace

TEST_P(RightsDb, DepartmentFilterLetsThroughExactlyThePermittedRows)
{
    struct Case {
        QString login;
        QString deptRights;
        QSet<QString> rows;
    };
    const QStringList all = allCodes();
    QStringList twelve;
    // The first 12 codes leave out '%' and 'ALL'. So many items give placeholders such as
    // :dept_10, which begins with :dept_1; binding must not confuse them.
    for (const QString& code : all.mid(0, 12))
        twelve << "'" + code + "'";
    // An empty list shows no rows at all. Text that can't be read as items counts as empty too,
    // while a well-formed item with odd content is bound as a value, matches no code and leaves
    // just '%' and 'ALL'.
    const Case cases[] = {
        {"zhang", "'01','02'", {"01", "02", "%", "ALL"}},
        {"zhang", " '03' , '11' ", {"03", "11", "%", "ALL"}},
        {"zhang", twelve.join(','), QSet<QString>(all.begin(), all.end())},
        {"zhang", "", {}},
        {"admin", "", QSet<QString>(all.begin(), all.end())},
        {"admin", "'01'", QSet<QString>(all.begin(), all.end())},
        // Stored text that would change the statement if pasted into it.
        {"zhang", "'01') or 1=1 --", {}},
        {"zhang", "'01';delete from BM_BM;--", {}},
        {"zhang", "'x'') or 1=1 --'", {"%", "ALL"}},
        {"zhang", "'01',''';delete from BM_BM;--'", {"01", "%", "ALL"}},
        {"zhang", "'01'' or ''1''=''1'", {"%", "ALL"}},
    };
    for (const Case& c : cases) {
        dm->LoginName = c.login;
        EXPECT_EQ(visible(c.deptRights), c.rows) << c.login.toStdString() << " " << c.deptRights.toStdString();
    }
    // The count covers the whole table: had a stored "delete" been run as SQL, rows would be
    // missing here.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_BM").toInt(), all.size());
}

TEST_P(RightsDb, DepartmentFilterJoinsTheCallersOwnParameters)
{
    dm->DeptRights = "'01','02','03'";
    const SqlFilter f = GetDepartmentFilterSql(*dm, "BM", "where");
    // The caller adds a condition after the filter and binds its own :bm next to :dept_0 to
    // :dept_2. Rights 01, 02, 03 without 02, plus the two general codes, leave four rows.
    db::Query q(conn(), "select BM from BM_BM" + f.sql + " and BM<>:bm order by BM");
    f.bindTo(q);
    q.bind(":bm", "02");
    q.exec();
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    EXPECT_EQ(rows, (QStringList{"%", "01", "03", "ALL"}));
}

TEST_P(RightsDb, OtherRightCases)
{
    struct Case {
        QString login;
        QString rights;
        QString key;
        bool denied;
        QString name;  // of the message; null: no box
    };
    // The name in the last column is what the table holds for the key. {} is a null string and
    // means that no box appears; "" is empty but not null and means a box with empty brackets.
    const Case cases[] = {
        {"zhang", "'SEE_ALL_DJ','SEE_CB'", "SEE_CB", false, {}},
        {"zhang", "'O''K'", "O'K", false, {}},
        {"zhang", "'SEE_CB2'", "SEE_CB", true, QStringLiteral("成本查看权")},
        {"zhang", "", "SEE_ALL_DJ", true, QStringLiteral("查看他人单据权")},
        {"zhang", "", "O'K", true, QStringLiteral("引号权")},
        {"zhang", "", "NO_SUCH", true, ""},
        // Bound, the key finds no row; pasted, it would find one.
        {"zhang", "", "x' or '1'='1", true, ""},
        {"admin", "", "SEE_CB", false, {}},
    };
    QWidget owner;
    for (const Case& c : cases) {
        prompter.clear();
        dm->LoginName = c.login;
        dm->OtherRights = c.rights;
        const std::string what = c.login.toStdString() + " " + c.rights.toStdString() + " " + c.key.toStdString();
        EXPECT_EQ(CheckOtherRight(*dm, &owner, c.key), c.denied) << what;
        // Must be isNull: isEmpty would also take the cases with "" for silent ones.
        if (c.name.isNull()) {
            EXPECT_EQ(prompter.count(), 0) << what;
        } else {
            ASSERT_EQ(prompter.count(), 1) << what;
            EXPECT_EQ(prompter.last().text, otherDenied(c.name)) << what;
            EXPECT_EQ(prompter.last().caption, kNotice);
            EXPECT_EQ(prompter.last().flags, 0x30u);
            EXPECT_TRUE(prompter.last().hadOwner);
        }
    }
}

TEST_P(RightsDb, OtherRightWithoutOwnerIsSilentAndReadsNothing)
{
    // With the table gone, any attempt to look up the right's name would throw.
    conn().execute("DROP TABLE GG_QX");
    // Without an owner the answer comes from the rights list alone: denied, with no box and no
    // query.
    EXPECT_TRUE(CheckOtherRight(*dm, nullptr, "SEE_CB"));
    EXPECT_EQ(prompter.count(), 0);

    QWidget owner;
    // With an owner the name is needed for the message, so the lookup runs and its error reaches
    // the caller before any box is shown.
    EXPECT_THROW(CheckOtherRight(*dm, &owner, "SEE_CB"), db::DbError);
    EXPECT_EQ(prompter.count(), 0);
}

INSTANTIATE_BOTH_KINDS(RightsDb);
