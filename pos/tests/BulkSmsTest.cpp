// Bulk SMS on both kinds: the number each row gives, the groups of the tree (categories, levels,
// birthdays solar and lunar, expired cards), the value conditions, the window driven offscreen up
// to the fake provider, and the stored phrases.
#include "sms/SendSMSForm.h"
#include "sms/SendSMS_ChoiceForm.h"
#include "sms/SmsRecipients.h"
#include "sms/SmsService.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "base/Lunar.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/ListPaging.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

using testkit::ScriptedReply;

// MobileOf takes the SJ text first and the DH text second, and picks a mobile number out of
// whatever surrounds it. SJ wins when both columns hold one, as in the row giving 13900001111
// while DH has 15800002222. DH is used when SJ has no mobile, and the result is empty when neither
// does.
TEST(SmsRecipients, TheNumberOfARow)
{
    const struct {
        const char *sj, *dh, *mobile;
    } cases[] = {
        {"0571 13912345678", "", "13912345678"},  // a landline with its area code, then the mobile
        {"0571-88886666", "", ""},                // a landline only
        {"0571 88886666", "", ""},
        {"", "15800001111", "15800001111"},       // the mobile in the telephone column
        {"13900001111", "15800002222", "13900001111"},
        {"0571 88886666", "17700001111 ext", "17700001111"},
        {"  19900001111  ", "", "19900001111"},
        {"12900001111", "11900001111", ""},       // 12 and 11 begin no mobile
        {"14700001111", "", "14700001111"},
        {"16600001111", "", "16600001111"},
        {"", "", ""},
    };
    // EXPECT_EQ does not stop the loop, so one run reports every row that fails, with both input
    // texts in the message to tell them apart.
    for (const auto& c : cases)
        EXPECT_EQ(sms::MobileOf(QString::fromUtf8(c.sj), QString::fromUtf8(c.dh)), QString::fromUtf8(c.mobile))
            << c.sj << " / " << c.dh;
    // The look-ahead setting is free text. Blanks around the number are dropped, and text that is
    // no number, or is empty, gives 0, which the birthday group takes as today itself.
    EXPECT_EQ(sms::BirthdayAheadDays("3"), 3);
    EXPECT_EQ(sms::BirthdayAheadDays(" 7 "), 7);
    EXPECT_EQ(sms::BirthdayAheadDays("x"), 0);
    EXPECT_EQ(sms::BirthdayAheadDays(""), 0);
}

// GroupAllowed takes the kind, then two rights. The first flag opens kind 1 and nothing else, the
// second opens kinds 2 to 7 and not kind 1, and neither stands in for the other.
TEST(SmsRecipients, GroupRights)
{
    for (int kind = 1; kind <= 7; ++kind) {
        // The expected value is computed from the kind, so this line covers both the one kind that
        // opens and the six that must stay closed.
        EXPECT_EQ(sms::GroupAllowed(kind, true, false), kind == 1) << kind;
        EXPECT_EQ(sms::GroupAllowed(kind, false, true), kind != 1) << kind;
        EXPECT_FALSE(sms::GroupAllowed(kind, false, false)) << kind;
    }
    // A number past the last kind is refused even when both rights are held.
    EXPECT_FALSE(sms::GroupAllowed(8, true, true));
}

namespace {

// Members of categories 301 (and its 30101) and 302, of levels 01 and 02; a supplier; cards of
// M1 (expired yesterday) and M2 (ending today); a sold line of 阿莫西林胶囊 to M3. The day is
// 2024-03-01.
class BulkSmsTest : public testkit::DataModuleTest {
protected:
    // The base class prepares first because the lines after it use dm and conn(). The expected
    // lists of the tests are worked out from these rows, so a changed value here changes results
    // in several tests.
    void prepare() override
    {
        DataModuleTest::prepare();
        // State() is reached through a free function and not through the fixture, so what one test
        // leaves in it could show in the next. It is reset here and again in TearDown.
        sms::State() = {};
        // The session date is fixed, so birthdays and card ends do not depend on the day the tests
        // run.
        dm->SessionDate = today;
        // The phrase test expects this name in the ZZ column of phrases saved by the windows.
        dm->OperatorName = QStringLiteral("张三");
        // The tables are emptied first because the tests compare whole lists and counts, where one
        // leftover row would fail them.
        db::exec(conn(), "delete from BM_WLDW");
        db::exec(conn(), "delete from BM_DWLB");
        db::exec(conn(), "delete from BM_HYJB");
        db::exec(conn(), "delete from HY_CARD");
        // 30101 names 301 as its parent in FL, which makes M2 a member of 301 as well. 303 is
        // disabled and must not appear in the tree. 101 has another LX and serves the supplier.
        db::exec(conn(), "insert into BM_DWLB (BM, MC, FL, CC, LX, QY_FLAG) values ('301', '会员', '*', 0, 3, 'T'), "
                         "('30101', '金卡会员', '301', 1, 3, 'T'), ('302', '员工', '*', 0, 3, 'T'), "
                         "('303', '停用', '*', 0, 3, 'F'), ('101', '厂家', '*', 0, 1, 'T')");
        // Level 03 is disabled, so the level node of the tree must show two children and not
        // three.
        db::exec(conn(), "insert into BM_HYJB (BM, MC, QY_FLAG) values ('01', '普通', 'T'), ('02', '金卡', 'T'), "
                         "('03', '旧级', 'F')");
        // The amounts are chosen around the limits used later: LJXF is 500, 1500, 1000 and 2500.5,
        // so a limit of 1000 leaves one member below it, one on it and two above it. M4 has a
        // landline and no mobile in either column, so it is listed but gives no number.
        struct Member {
            const char *bm, *mc, *lb, *hyjb, *sj, *dh, *sr;
            double ljxf, ljjf, syjf;
            const char *djrq, *zjxfrq;
        } members[] = {
            {"M1", "一", "301", "01", "13900000001", "", "1990-03-01", 500, 200, 150, "2024-02-28 09:30:00", "2024-01-15 10:00:00"},
            {"M2", "二", "30101", "02", "0571 13900000002", "", "1980-03-04", 1500, 300, 40, "2024-03-01 10:00:00", "2024-02-20 11:00:00"},
            {"M3", "三", "302", "01", "0571-88886666", "15800000003", "", 1000, 100, 100, "2024-03-02 08:00:00", "2024-02-01 00:00:00"},
            {"M4", "四", "302", "02", "0571-88880000", "", "1970-03-05", 2500.5, 50, 10, "2023-12-31 23:00:00", ""},
        };
        // DWLX is 3 for the four of them, the type that group 3 finds. DJRQ and ZJXFRQ are bound
        // as date-times and not as text, and M4's empty last purchase becomes a null, which a date
        // comparison never matches.
        for (const Member& m : members)
            db::exec(conn(),
                     "insert into BM_WLDW (BM, MC, DWLX, LB, HYJB, SJ, DH, SR, LJXF, LJJF, SYJF, DJRQ, ZJXFRQ, QY_FLAG) "
                     "values (:bm, :mc, 3, :lb, :hyjb, :sj, :dh, :sr, :ljxf, :ljjf, :syjf, :djrq, :zjxfrq, 'T')",
                     {{"bm", m.bm}, {"mc", QString::fromUtf8(m.mc)}, {"lb", m.lb}, {"hyjb", m.hyjb}, {"sj", m.sj},
                      {"dh", m.dh}, {"sr", m.sr}, {"ljxf", m.ljxf}, {"ljjf", m.ljjf}, {"syjf", m.syjf},
                      {"djrq", QDateTime::fromString(m.djrq, "yyyy-MM-dd hh:mm:ss")},
                      {"zjxfrq", *m.zjxfrq ? QVariant(QDateTime::fromString(m.zjxfrq, "yyyy-MM-dd hh:mm:ss")) : QVariant()}});
        // A member no longer enabled and a supplier.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, LB, SJ, QY_FLAG, LJXF) values ('M9', '停', 3, '301', "
                         "'13900000009', 'F', 9000), ('G1', '供', 1, '101', '13700000001', 'T', 0)");
        // K1 ends on 2024-02-29, K2 at midnight of the session date and K3 a year later. That puts
        // one card on each side of the expiry limit and one exactly on it.
        db::exec(conn(), "insert into HY_CARD (CARD, KHBM, YXQZ) values ('K1', 'M1', :y), ('K2', 'M2', :t), ('K3', 'M3', :n)",
                 {{"y", QDateTime(today.addDays(-1), QTime(0, 0))}, {"t", QDateTime(today, QTime(0, 0))},
                  {"n", QDateTime(today.addYears(1), QTime(0, 0))}});
        // The sale reaches M3 through DWBM of the header, and the medicine name is in the line
        // with the same ID. Both rows are needed for the purchase condition to find M3.
        db::exec(conn(), "insert into XSD_ZB (ID, DWBM, SH) values ('S1', 'M3', 'T')");
        db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM, YPMC) values ('S1', 1, 'Y1', :mc)",
                 {{"mc", QStringLiteral("阿莫西林胶囊")}});
    }
    // The shared state is cleared before the base class takes its own things down.
    void TearDown() override
    {
        sms::State() = {};
        DataModuleTest::TearDown();
    }
    // The codes a list condition finds, in code order.
    QStringList partners(const SqlFilter& group, const SqlFilter& values = {}, const SqlFilter& search = {})
    {
        // The last argument is false for the partner list and true for the card list, whose
        // conditions refer to other tables. An empty filter adds no restriction, so a caller may
        // leave out the values or the search.
        const SqlFilter where = sms::ListCondition(group, values, search, false);
        RowSet rows(conn());
        int pages = 0, count = 0;
        // A page size of 0 means no paging: page 1 then holds every row found, ordered by BM, so
        // the tests can compare complete lists.
        OpenPagedQuery(rows, db::Name("BM_WLDW"), db::Name("BM"), "*", where, 0, 1, pages, count);
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << rows.value(i, "BM").toString();
        return out;
    }
    // The counterpart of partners() for the card list. It returns card numbers and not member
    // codes, and takes a page size and number so that paging can be checked too.
    QStringList cards(const SqlFilter& group, const SqlFilter& values = {}, int pageSize = 0, int pageNo = 1)
    {
        RowSet rows(conn());
        int pages = 0, count = 0;
        sms::OpenCardPage(rows, sms::ListCondition(group, values, {}, true), pageSize, pageNo, pages, count);
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << rows.value(i, "CARD").toString();
        return out;
    }
    // Builds a group's condition for the fixed day in the dialect of the connection under test.
    // The code * stands for the whole group; the look-ahead is passed by the birthday test and
    // stays 0 elsewhere.
    SqlFilter group(int kind, const QString& code = "*", int ahead = 0)
    {
        return sms::GroupCondition(conn().dialect(), kind, code, today, ahead);
    }

    // With this day, 3 days ahead is 03-04 (M2's birthday) and 4 days ahead is 03-05 (M4's). 2024
    // is a leap year, so yesterday is 02-29.
    const QDate today{2024, 3, 1};
};

}  // namespace

// Kinds 1, 2 and 3 select by partner type and kind 5 by member level. G1 is the one supplier, and
// kind 2 finds nothing because no partner of that type was inserted. Code 02 gives M2 and M4 by
// level although they are in different categories.
TEST_P(BulkSmsTest, GroupsOfTheTree)
{
    const struct {
        int kind;
        const char* code;
        QStringList found;
    } cases[] = {
        {1, "*", {"G1"}},
        {3, "*", {"M1", "M2", "M3", "M4"}},  // the disabled member is never listed
        {3, "301", {"M1", "M2"}},            // a category holds its sub-categories
        {3, "30101", {"M2"}},
        {2, "*", {}},
        {5, "*", {"M1", "M2", "M3", "M4"}},
        {5, "02", {"M2", "M4"}},
    };
    // The rows run against the same data and change nothing, so their order does not matter.
    for (const auto& c : cases)
        EXPECT_EQ(partners(group(c.kind, c.code)), c.found) << c.kind << " " << c.code;
}

// A birthday is stored either as a dashed solar date or as eight digits, a year and then the lunar
// month and day. The group must match each form against the look-ahead day in its own calendar and
// return both together.
TEST_P(BulkSmsTest, BirthdaysOnTheLookAheadDaySolarOrLunar)
{
    // Lunar birthdays as their four digits.
    const QString lunarIn3 = LunarDateText(today.addDays(3)).right(4);
    // The last four characters are the month and day. The year is dropped because a birthday
    // matches whatever year it was stored with, here 1960 to 1962.
    const QString lunarToday = LunarDateText(today).right(4);
    // A shorter text would store malformed birthdays and make the results below meaningless, so
    // the test stops here.
    ASSERT_EQ(lunarIn3.size(), 4);
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, LB, SR, QY_FLAG) values ('L1', '农一', 3, '302', :a, 'T'), "
                     "('L2', '农二', 3, '302', :b, 'T'), ('L3', '农三', 3, '301', :c, 'T')",
             {{"a", "1960" + lunarIn3}, {"b", "1961" + lunarToday}, {"c", "1962" + lunarIn3}});
    // With 0 days ahead, L2 matches by lunar day and M1 by 03-01. With 3 days, L1 and L3 match by
    // lunar day and M2 by 03-04. Adding code 302 leaves L1, since L3 is in 301 and M2 in 30101.
    const struct {
        int ahead;
        const char* code;
        QStringList found;
    } cases[] = {
        {0, "*", {"L2", "M1"}},
        {3, "*", {"L1", "L3", "M2"}},  // 03-04 and its lunar day; 03-05 is not the day
        {3, "302", {"L1"}},
        {4, "*", {"M4"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(partners(group(6, c.code, c.ahead)), c.found) << c.ahead << " " << c.code;
}

// The limit is the start of the given day: a card ending at midnight of 03-01 is not expired on
// 03-01 but is on 03-02. K1, ended on 02-29, is expired on both days.
TEST_P(BulkSmsTest, ExpiredCardsEndedBeforeToday)
{
    EXPECT_EQ(cards(group(7)), QStringList{"K1"}) << "a card ending today is still valid";
    // M3 in category 302 has a card, K3, but it runs for another year, so the category has nothing
    // to show.
    EXPECT_EQ(cards(group(7, "302")), QStringList{});
    // GroupCondition gets the later day as an argument, and the session date is moved with it so
    // that both agree.
    dm->SessionDate = today.addDays(1);
    EXPECT_EQ(cards(sms::GroupCondition(conn().dialect(), 7, "*", today.addDays(1), 0)), (QStringList{"K1", "K2"}));
    // The value conditions of the card list are the member's.
    db::exec(conn(), "update HY_CARD set YXQZ=:y", {{"y", QDateTime(today.addDays(-5), QTime(0, 0))}});
    // The position of a row in the list picks its operator: first equals, second greater, third
    // less. This one asks for exactly 600, which none of the totals 500, 1500 and 1000 is.
    const SqlFilter richer = sms::ValueConditions(conn().dialect(), {{"累计消费", "600"}}, true);
    // The update above ended all three cards on 02-25, so the value condition alone decides here.
    // The blank first row moves 600 into the greater slot, where 1500 and 1000 pass and M1's 500
    // does not.
    EXPECT_EQ(cards(group(7), sms::ValueConditions(conn().dialect(), {{}, {"累计消费", "600"}}, true)), (QStringList{"K2", "K3"}));
    // The medicine name stands in the third slot and still finds the buyer M3, because this field
    // looks for a purchase and has no use for an operator.
    EXPECT_EQ(cards(group(7), sms::ValueConditions(conn().dialect(), {{}, {}, {"曾经购买过的药品", "阿莫西林"}}, true)),
              QStringList{"K3"});
    EXPECT_EQ(cards(group(7), richer), QStringList{}) << "等于 600: nobody";
    // Pages of two by card number.
    EXPECT_EQ(cards(group(7), {}, 2, 1), (QStringList{"K1", "K2"}));
    // Three cards in pages of two leave one for the second page.
    EXPECT_EQ(cards(group(7), {}, 2, 2), QStringList{"K3"});
}

// Conditions in several rows must all hold. A row that is blank, or whose text does not parse as
// the number or date its field needs, adds no condition, so those cases list all four members and
// do not fail.
TEST_P(BulkSmsTest, ValueConditions)
{
    using Rows = QList<sms::ValueRow>;
    // Both limits are exclusive: more than 10 and less than 150 remaining points gives M2 with 40
    // and M3 with 100, but not M4 with exactly 10 or M1 with exactly 150. For the case with two
    // kinds of points, M1 passes with 200 in total and 150 remaining.
    const struct {
        const char* name;
        // A date stands for its whole day. M2 registered on 2024-03-01 at 10:00, so equals finds
        // it, and greater does not although 10:00 is past midnight. For the last purchase, M3 at
        // 2024-02-01 00:00 is not before 2024/2/1, and M4 without a purchase is not found.
        Rows rows;
        // A medicine name matches anywhere inside the sold name, so 西林胶 finds 阿莫西林胶囊. Quotes and
        // the percent sign count as ordinary characters of the name; taken as SQL they would list
        // members where nobody is expected.
        QStringList found;
    } cases[] = {
        {"大于 1000", {{}, {"累计消费", "1000"}}, {"M2", "M4"}},
        {"等于 1000", {{"累计消费", "1000"}}, {"M3"}},
        {"小于 1000", {{}, {}, {"累计消费", "1000"}}, {"M1"}},
        {"not a number", {{}, {"累计消费", "1千"}}, {"M1", "M2", "M3", "M4"}},
        {"a typed quote", {{}, {"累计消费", "0 or 1=1"}}, {"M1", "M2", "M3", "M4"}},
        {"points", {{"累计积分", "200"}, {}, {"剩余积分", "160"}}, {"M1"}},
        {"between", {{}, {"剩余积分", "10"}, {"剩余积分", "150"}}, {"M2", "M3"}},
        {"decimals", {{}, {"累计消费", "2500.4"}}, {"M4"}},
        {"registered that day", {{"登记日期", "2024-03-01"}}, {"M2"}},
        {"registered after it", {{}, {"登记日期", "2024-03-01"}}, {"M3"}},
        {"registered before it", {{}, {}, {"登记日期", "2024-03-01"}}, {"M1", "M4"}},
        {"no date", {{"登记日期", "2024-13-01"}}, {"M1", "M2", "M3", "M4"}},
        {"last purchase", {{}, {}, {"最近一次消费日期", "2024/2/1"}}, {"M1"}},
        {"bought", {{"曾经购买过的药品", "阿莫西林"}}, {"M3"}},
        {"bought, any operator", {{}, {"曾经购买过的药品", "西林胶"}}, {"M3"}},
        {"bought nothing such", {{"曾经购买过的药品", "阿司匹林"}}, {}},
        {"a quote in the name", {{"曾经购买过的药品", "林' or '1'='1"}}, {}},
        {"a wildcard in the name", {{"曾经购买过的药品", "%"}}, {}},
    };
    // Group 3 holds the four enabled members, so a case without an effective condition returns
    // exactly M1 to M4.
    for (const auto& c : cases)
        EXPECT_EQ(partners(group(3), sms::ValueConditions(conn().dialect(), c.rows, false)), c.found) << c.name;
    // With the group and a search.
    const SqlFilter search = BuildPartnerFilter(conn().dialect(), "手机", "1390", {}, 0);
    // All three filters restrict together. The search text may stand anywhere in the number: M2's
    // begins with an area code, 0571 13900000002, and is still found by 1390.
    EXPECT_EQ(partners(group(3, "301"), sms::ValueConditions(conn().dialect(), {{}, {"累计消费", "100"}}, false), search),
              (QStringList{"M1", "M2"}));
}

// Runs the phrase functions without a window. Categories are rows of SMS_LB, and phrases are rows
// of SMS_ZB that name their category in LB.
TEST_P(BulkSmsTest, PhrasesAndCategories)
{
    EXPECT_TRUE(sms::AddPhraseCategory(conn(), "节日"));
    EXPECT_TRUE(sms::AddPhraseCategory(conn(), "促销"));
    // A duplicate is reported by the return value and not by an exception, and the count on the
    // next line shows that no second row was written.
    EXPECT_FALSE(sms::AddPhraseCategory(conn(), "节日")) << "the name is the category's key";
    EXPECT_EQ(db::scalar(conn(), "select count(*) from SMS_LB").toInt(), 2);
    sms::SavePhrase(conn(), "节日", "新年快乐", "张三");
    sms::SavePhrase(conn(), "节日", "中秋快乐", "张三");
    sms::SavePhrase(conn(), "促销", "全场八折", "李四");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from SMS_ZB where LB='节日'").toInt(), 2);
    // SQLite does not enforce a declared text length, so the limit cannot be left to the database.
    // 256 characters must throw on either kind, before anything is stored.
    EXPECT_THROW(sms::SavePhrase(conn(), "节日", QString(256, u'字'), "张三"), ValueOutOfRange) << "the same on both kinds";
    sms::DeletePhraseCategory(conn(), "节日");
    // Two of the three phrases belonged to 节日, which leaves the one of 促销.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from SMS_ZB").toInt(), 1) << "its phrases go with the category";
    EXPECT_EQ(db::scalar(conn(), "select MC from SMS_LB").toString(), "促销");
    db::exec(conn(), "update GG_XTBL set DWJC=:j, DZ=:z, DH=:h",
             {{"j", QStringLiteral("康泰药房")}, {"z", QStringLiteral("人民路1号")}, {"h", "0571-1234"}});
    // The full line starts with two blanks, to stand apart from the phrase it is added to, and
    // ends with a full stop. The single parts below have one leading blank and no full stop.
    EXPECT_EQ(sms::CompanyLine(conn()), QStringLiteral("  康泰药房 地址：人民路1号 电话：0571-1234。"));
    // The index picks the part: 0 the short name, 1 the address with its label, 2 the telephone
    // with its label.
    EXPECT_EQ(sms::CompanyInsert(conn(), 0), QStringLiteral(" 康泰药房"));
    EXPECT_EQ(sms::CompanyInsert(conn(), 1), QStringLiteral(" 地址：人民路1号"));
    EXPECT_EQ(sms::CompanyInsert(conn(), 2), QStringLiteral(" 电话：0571-1234"));
}

namespace {

// The window over the fake provider A and the fake cloud that knows the account.
class BulkSmsWindowTest : public BulkSmsTest {
protected:
    // Adds to the member data both web peers and the settings a send needs. The settings must be
    // in place before a test builds its window.
    void prepare() override
    {
        BulkSmsTest::prepare();
        useFakeCloud(cloud);
        cloud.answer("/api/erp/GetSmsUserID", ScriptedReply{200, "U77"});
        // Any request to the provider gets this reply, so a test may send without scripting each
        // answer first.
        providerA.answerAll(ScriptedReply{200, "1:ok"});
        IniFile& ini = *dm->IniDefault;
        // The peer's port is known only at run time, so the address is put together here and not
        // fixed in the test.
        ini.WriteString("Install", "SmsAddressA", QStringLiteral("http://127.0.0.1:%1").arg(providerA.port()));
        ini.WriteString("SMS", "UserId", "corp1");
        ini.WriteString("SMS", "UserName", "店1");
        WriteSecretKey(ini, "SMS", "Pwd", "pw");
        ini.WriteInteger("SMS", "ProviderType", 0);
        // This value shows up twice: in the title of the birthday node, 提前3天, and in the day it
        // searches, 2024-03-04, which finds M2.
        ini.WriteString("Public", "Birthdy_Alert_Days", "3");
    }
    // Kinds count from 1 and the top nodes from 0, so kind 3 is the third node. This holds as long
    // as the tree keeps the order checked in the first window test.
    static QTreeWidgetItem* top(TFormSendSMS& w, int kind) { return w.tv1->topLevelItem(kind - 1); }
    static QStringList column(TFormSendSMS& w, const char* field)
    {
        QStringList out;
        for (int i = 0; i < w.Rows().count(); ++i)
            out << w.Rows().value(i, field).toString();
        return out;
    }
    // Sets the check state through the grid's model, so the tick takes the route of a change made
    // in the grid and is not written straight into the rows.
    static void tick(TFormSendSMS& w, int row)
    {
        RowSetModel* m = w.DBGridEh1->model();
        m->setData(m->index(row, w.Rows().columnIndex("XZ_FLAG")), Qt::Checked, Qt::CheckStateRole);
    }

    // Both peers are members, so they keep running until TearDown is done and their ports hold for
    // the whole test.
    testkit::FakeWebPeer cloud;
    testkit::FakeWebPeer providerA;
};

}  // namespace

// One session from picking to sending. The steps build on each other: the value condition taken
// early still filters the later lists, and the number list is carried from one step to the next,
// so a step moved or removed changes what follows.
TEST_P(BulkSmsWindowTest, PicksTicksCollectsAndSendsInListOrder)
{
    // Declared before the window, and therefore destroyed after it.
    testkit::ChildTabs tabs(*dm);
    TFormSendSMS w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("短信群发"));
    QStringList tops;
    for (int i = 0; i < w.tv1->topLevelItemCount(); ++i)
        tops << w.tv1->topLevelItem(i)->text(0);
    EXPECT_EQ(tops, (QStringList{"供货商", "经销商", "VIP会员", "普通客户", "会员级别", "会员生日提醒(提前3天)", "会员卡到期提醒"}));
    // 301 and 302 count. 303 is disabled, and 30101 belongs one level deeper.
    EXPECT_EQ(top(w, 3)->childCount(), 2) << "the enabled first-level member categories";
    EXPECT_EQ(top(w, 5)->childCount(), 2) << "the enabled levels";
    // A node carries its kind and its code, joined by a dot.
    EXPECT_EQ(top(w, 3)->child(0)->data(0, Qt::UserRole).toString(), "3.301");
    EXPECT_EQ(column(w, "BM"), QStringList{"G1"}) << "the first node at opening";

    w.tv1->setCurrentItem(top(w, 3));
    EXPECT_EQ(column(w, "BM"), (QStringList{"M1", "M2", "M3", "M4"}));
    // The total is in the title while the whole list is on one page; with paging on, the other
    // window test expects it without the number.
    EXPECT_EQ(w.Label_Title->text(), QStringLiteral("<< 当前目录：VIP会员 -> 全部(共4条记录) >>"));
    EXPECT_EQ(column(w, "XZ_FLAG"), (QStringList{"F", "F", "F", "F"}));
    // A category without children loads its sub-categories.
    w.tv1->setCurrentItem(top(w, 3)->child(0));
    EXPECT_EQ(column(w, "BM"), (QStringList{"M1", "M2"}));
    // The next line reaches into this child, so a missing one has to stop the test.
    ASSERT_EQ(top(w, 3)->child(0)->childCount(), 1);
    EXPECT_EQ(top(w, 3)->child(0)->child(0)->text(0), QStringLiteral("金卡会员"));
    EXPECT_EQ(w.Label_Title->text(), QStringLiteral("<< 当前目录：VIP会员 -> 会员(共2条记录) >>"));

    // 汇总 with 大于 1000 over the whole group; the search narrows at once.
    w.tv1->setCurrentItem(top(w, 3));
    w.Combo_Value[1]->setCurrentText("累计消费");
    w.Edit_Value[1]->setText("900");
    // The limit typed is 900, so M3 with 1000 passes beside M2 with 1500 and M4 with 2500.5, and
    // only M1 with 500 drops out.
    w.btRetrieve->click();
    EXPECT_EQ(column(w, "BM"), (QStringList{"M2", "M3", "M4"}));
    // Taken again on the card list, then back: each list builds the condition for its own tables.
    w.tv1->setCurrentItem(top(w, 7));
    w.btRetrieve->click();
    w.tv1->setCurrentItem(top(w, 3));
    // The prompter's texts are printed on failure because an error told to the user would explain
    // a wrong list.
    EXPECT_EQ(column(w, "BM"), (QStringList{"M2", "M3", "M4"})) << prompter.texts().join("|").toStdString();
    w.Combo_Field->setCurrentIndex(w.Combo_Field->findText("名称"));
    w.Edit_Filter->setText(QStringLiteral("三"));
    EXPECT_EQ(column(w, "BM"), QStringList{"M3"});
    w.Combo_Field->setCurrentIndex(w.Combo_Field->findText("编码"));
    EXPECT_EQ(w.Edit_Filter->text(), "") << "another field clears the text";
    EXPECT_EQ(column(w, "BM"), (QStringList{"M2", "M3", "M4"}));

    // Ticked rows give their numbers in row order; M4 has none.
    w.btSelectAll->click();
    EXPECT_EQ(column(w, "XZ_FLAG"), (QStringList{"T", "T", "T"}));
    w.btAddMobiles->click();
    // M2's number comes out of SJ behind the area code and M3's out of DH, since its SJ holds a
    // landline. The three ticked rows therefore give two numbers.
    EXPECT_EQ(w.Receivers(), (QStringList{"13900000002", "15800000003"}));
    EXPECT_EQ(w.GroupBox_Receivers->title(), QStringLiteral("接收短信号码(2个)"));
    w.btUnselectAll->click();
    tick(w, 0);
    w.btAddMobiles->click();
    // Row 0 is M2, whose number is already in the list. Numbers taken from ticked rows are
    // appended without looking for duplicates, unlike typed ones.
    EXPECT_EQ(w.Receivers(), (QStringList{"13900000002", "15800000003", "13900000002"})) << "a number may come twice";
    // Typed numbers: a known one is only selected.
    w.Edit_Mobile->setText("15800000003");
    w.btAddMobile->click();
    EXPECT_EQ(w.lbMobiles->count(), 3);
    // The typed number already stands at index 1, so the list keeps its three entries and that row
    // becomes current. The delete below then removes this row and leaves both copies of M2's
    // number.
    EXPECT_EQ(w.lbMobiles->currentRow(), 1);
    w.btDelMobile->click();
    EXPECT_EQ(w.Receivers(), (QStringList{"13900000002", "13900000002"}));
    w.Edit_Mobile->setText("13700000077");
    w.btAddMobile->click();
    w.Edit_Mobile->clear();
    // An empty field adds nothing: the list still has three entries.
    w.btAddMobile->click();
    EXPECT_EQ(w.Receivers(), (QStringList{"13900000002", "13900000002", "13700000077"}));
    EXPECT_EQ(w.GroupBox_Receivers->title(), QStringLiteral("接收短信号码(3个)"));

    // The question, then the two refusals, then the send.
    prompter.clear();
    // Answering no ends the send at the question, before the content is checked, so no second
    // message may appear.
    prompter.answerNo();
    w.btSend->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要发送短信吗?")});
    prompter.clear();
    prompter.answerYes();
    w.btSend->click();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要发送短信吗?", "请先填写[发送内容]!"}));
    w.Memo_Content->setPlainText(QStringLiteral("会员日全场八折"));
    w.InsertCompany(0);
    w.btClearMobiles->click();
    EXPECT_EQ(w.GroupBox_Receivers->title(), QStringLiteral("接收短信号码(0个)"));
    prompter.clear();
    prompter.answerYes();
    w.btSend->click();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要发送短信吗?", "请先填写[接收短信号码]!"}));
    // Neither the declined question nor the two refusals may have reached the provider.
    EXPECT_TRUE(providerA.requests().isEmpty());

    w.tv1->setCurrentItem(top(w, 5)->child(1));  // level 02
    EXPECT_EQ(column(w, "BM"), (QStringList{"M2", "M4"})) << "the value condition stays";
    tick(w, 0);
    w.btAddMobiles->click();
    w.Edit_Mobile->setText("13700000077");
    w.btAddMobile->click();
    // The date and the time come from two separate controls and are sent as one text, 2024-03-02
    // 09:05:00.
    w.cbTimed->setChecked(true);
    w.DateTimePicker_Date->setDate(QDate(2024, 3, 2));
    w.DateTimePicker_Time->setTime(QTime(9, 5, 0));
    // The window is already open here, so the short name must be read when it is inserted and not
    // when the window is built.
    db::exec(conn(), "update GG_XTBL set DWJC=:j", {{"j", QStringLiteral("康泰药房")}});
    w.Memo_Content->setPlainText(QStringLiteral("会员日全场八折"));
    // setPlainText leaves the cursor at the start of the text. Moving it to the end puts the
    // company name after the phrase, as CONTENT below expects.
    w.Memo_Content->moveCursor(QTextCursor::End);
    w.InsertCompany(0);
    prompter.clear();
    prompter.answerYes();
    w.btSend->click();
    const auto sent = providerA.requests();
    // One request carries both numbers. The assertion also guards the sent[0] accesses below.
    ASSERT_EQ(sent.size(), 1) << prompter.texts().join("|").toStdString();
    // The numbers are joined with commas in list order, M2's from the ticked row and then the
    // typed one.
    EXPECT_EQ(testkit::GbkFormField(sent[0].query, "MOBILE"), "13900000002,13700000077");
    EXPECT_EQ(testkit::GbkFormField(sent[0].query, "CONTENT"), QStringLiteral("会员日全场八折 康泰药房"));
    EXPECT_EQ(testkit::GbkFormField(sent[0].query, "sendtime"), "2024-03-02 09:05:00");
}

// Two windows with swapped rights: the first may see members but not suppliers, the second the
// reverse. The page size travels between them through the ini file.
TEST_P(BulkSmsWindowTest, GroupsNeedTheirRightsAndThePageSizeIsKept)
{
    dm->LoginName = "clerk";
    dm->OtherRights = "'HY_SEE'";
    testkit::ChildTabs tabs(*dm);
    dm->IniDefault->WriteInteger("FormSendSMS", "PageSize", 3);
    {
        // Freed by its close, as a tab.
        QPointer<TFormSendSMS> shown = new TFormSendSMS(nullptr, *dm);
        // The reference is for convenience and is invalid once the window has been deleted below;
        // only the QPointer, which turns null by itself, may be looked at after that.
        TFormSendSMS& w = *shown;
        EXPECT_FALSE(w.listOpen()) << "suppliers need SEE_GHS";
        EXPECT_EQ(w.Rows().count(), 0);
        w.tv1->setCurrentItem(top(w, 6));
        EXPECT_EQ(column(w, "BM"), QStringList{"M2"}) << "03-04 is three days on";
        w.tv1->setCurrentItem(top(w, 7));
        EXPECT_EQ(column(w, "CARD"), QStringList{"K1"});
        // The name comes from the member the card belongs to, so the card list has to bring the
        // partner's columns along.
        EXPECT_EQ(column(w, "MC"), QStringList{"一"});
        EXPECT_EQ(w.Combo_Field->findText("卡号"), 8) << "the card list's search fields";
        w.tv1->setCurrentItem(top(w, 3));
        EXPECT_EQ(w.pageSize(), 3);
        EXPECT_EQ(w.recordCount(), 4);
        // Four members in pages of three: M1 to M3, then M4 alone.
        EXPECT_EQ(w.pageCount(), 2);
        EXPECT_EQ(w.Label_Title->text(), QStringLiteral("<< 当前目录：VIP会员 -> 全部 >>"));
        w.btNext->click();
        EXPECT_EQ(column(w, "BM"), QStringList{"M4"});
        w.Edit_PageSize->setText("x");
        // setText does not emit editingFinished, so the signal is sent by hand as if the user had
        // left the field. Text that is no number gives size 0, which shows all four members on one
        // page.
        Q_EMIT w.Edit_PageSize->editingFinished();
        EXPECT_EQ(w.pageSize(), 0);
        EXPECT_EQ(w.Rows().count(), 4);
        w.Edit_PageSize->setText("10");
        Q_EMIT w.Edit_PageSize->editingFinished();
        w.close();
        // A deferred delete waits for an event loop, and none is running here, so the posted
        // deletion is carried out explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown.isNull());
    }
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormSendSMS", "PageSize", 0), 10);
    dm->Settings.ForcePage = true;
    dm->Settings.PageSize7 = 2;
    dm->OtherRights = "'SEE_GHS'";
    TFormSendSMS w(nullptr, *dm);
    // The kept size is 10, but with ForcePage on PageSize7 limits it to 2.
    EXPECT_EQ(w.pageSize(), 2) << "above the cap";
    EXPECT_EQ(column(w, "BM"), QStringList{"G1"});
    w.tv1->setCurrentItem(top(w, 3));
    EXPECT_FALSE(w.listOpen()) << "members need HY_SEE";
    EXPECT_EQ(w.recordCount(), 0);
    EXPECT_FALSE(w.btNext->isEnabled());
    // With no list open, selecting all and adding must do nothing and leave the numbers empty.
    w.btSelectAll->click();
    w.btAddMobiles->click();
    EXPECT_TRUE(w.Receivers().isEmpty());
}

// Follows a phrase both ways, from the composer into the table and from the dialog back into the
// composer, and then checks the dialog's own questions.
TEST_P(BulkSmsWindowTest, PhrasesFromTheDialogAndSavedFromTheComposer)
{
    testkit::ChildTabs tabs(*dm);
    sms::AddPhraseCategory(conn(), "节日");
    sms::AddPhraseCategory(conn(), "促销");
    sms::SavePhrase(conn(), "促销", "全场八折", "李四");
    db::exec(conn(), "update GG_XTBL set DWJC=:j, DZ=:z, DH=:h",
             {{"j", QStringLiteral("康泰药房")}, {"z", QStringLiteral("人民路1号")}, {"h", "0571-1234"}});
    TFormSendSMS w(nullptr, *dm);

    // A phrase saved from the composer goes to 自定义 under the operator's name.
    prompter.clear();
    w.btSavePhrase->click();
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[发送内容]!"});
    w.Memo_Content->setPlainText(QStringLiteral("天冷注意保暖"));
    prompter.clear();
    w.btSavePhrase->click();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功!"});
    EXPECT_EQ(db::scalar(conn(), "select ZZ from SMS_ZB where LB=:lb and NR=:nr",
                         {{"lb", QStringLiteral("自定义")}, {"nr", QStringLiteral("天冷注意保暖")}}).toString(),
              QStringLiteral("张三"));

    // The dialog: a new phrase in 节日, asked to save when leaving the category, then the company line.
    bool shown = false;
    // The handler is registered first because the click on btChoose does not return until the
    // dialog is closed. A failed ASSERT inside leaves only the handler, which is why the flag is
    // checked again outside.
    testkit::onNextModal([&](QWidget* d) {
        auto* c = qobject_cast<TFormSendSMS_Choice*>(d);
        ASSERT_NE(c, nullptr);
        shown = true;
        EXPECT_EQ(c->windowTitle(), QStringLiteral("常用短语选择"));
        EXPECT_EQ(c->currentCategory(), QStringLiteral("节日"));
        EXPECT_EQ(c->Phrases().count(), 0);
        // The inserted row is left unsaved on purpose, so that changing the category has to ask
        // about it.
        c->nvInsertClick();
        c->DBMemo1->setPlainText(QStringLiteral("新年快乐"));
        prompter.clear();
        prompter.answerYes();
        c->tv->setCurrentItem(c->tv->topLevelItem(1));
        // The answer yes saves first and only then moves on to 促销; the database check further down
        // finds the phrase under the category that was left.
        EXPECT_EQ(prompter.texts(), (QStringList{"数据没有保存，现在保存吗？", "保存成功！"}));
        EXPECT_EQ(c->currentCategory(), QStringLiteral("促销"));
        ASSERT_EQ(c->Phrases().count(), 1);
        // The box adds the company line to the chosen phrase, which explains the two blanks and
        // the full stop in the expected text.
        c->CheckBox1->setChecked(true);
        c->btOK->click();
    });
    w.btChoose->click();
    // Drops the handler if the dialog never opened, so it cannot catch some later window.
    testkit::cancelPendingModals();
    ASSERT_TRUE(shown);
    // The memo holds the phrase and the company line alone; nothing remains of the text saved
    // before.
    EXPECT_EQ(w.Memo_Content->toPlainText(), QStringLiteral("全场八折  康泰药房 地址：人民路1号 电话：0571-1234。"));
    {
        db::Query q(conn(), "select LB, ZZ from SMS_ZB where NR=:nr");
        q.bind("nr", QStringLiteral("新年快乐")).exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("节日"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("张三"));
    }

    // Closing with an unsaved edit asks; deleting a category takes its phrases.
    TFormSendSMS_Choice c(nullptr, *dm);
    c.nvInsertClick();
    c.DBMemo1->setPlainText("x");
    prompter.clear();
    prompter.answerNo();
    c.reject();
    EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要退出吗？"});
    // After no, the edit must still be pending and not thrown away.
    EXPECT_TRUE(c.Phrases().HasPendingUpdates());
    prompter.clear();
    prompter.answerYes();
    c.btDelLBClick();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要删除当前类别及其所属的短信吗?"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from SMS_ZB where LB=:lb", {{"lb", QStringLiteral("节日")}}).toInt(), 0);
    // Only 促销 is left. The phrase saved under 自定义 gave that name no entry among the categories.
    EXPECT_EQ(c.tv->topLevelItemCount(), 1);
    EXPECT_EQ(c.currentCategory(), QStringLiteral("促销"));
    c.Edit_LB->setText(QStringLiteral("问候"));
    c.btAddLBClick();
    EXPECT_EQ(c.tv->topLevelItemCount(), 2);
    // A new category is added at the end of the tree.
    EXPECT_EQ(c.tv->topLevelItem(1)->text(0), QStringLiteral("问候"));
}

// A TEST_P suite runs nothing until it is instantiated, and the derived fixture does not inherit
// the tests of its base, so each of the two needs its own line.
INSTANTIATE_BOTH_KINDS(BulkSmsTest);
INSTANTIATE_BOTH_KINDS(BulkSmsWindowTest);
