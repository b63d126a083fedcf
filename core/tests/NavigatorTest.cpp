#include "app/NavigatorForm.h"

#include "app/MainForm.h"
#include "base/IniFile.h"
#include "docs/DocumentHelpers.h"
#include "session/DMForm.h"
#include "ui/ChildForm.h"
#include "ui/WindowRegistry.h"
#include "OpenedUrls.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The page set as the upgrade lays it: the built-in archive unpacked into <folder>/<name>.
void layPages(const testkit::ProgramFolder& folder, const QString& name = QStringLiteral("Navigator"))
{
    NavigatorArchiveInit();
    const QString zip = folder.file(QStringLiteral("pages.zip"));
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(SaveResourceToFile(QStringLiteral("MyRes"), QStringLiteral("Navigator"), zip));
    ASSERT_TRUE(UnzipFile(zip, folder.file(name)));
    QFile::remove(zip);
}

// Returns an empty string for an item that the main menu does not have.
QString classOf(const QString& item)
{
    for (const MenuEntry& e : MainMenuEntries())
        if (e.Item == item)
            return e.Class;
    return {};
}

TEST(NavigatorLinks, EveryCodeRunsAMenuItemAndThePagesUseExactlyTheTable)
{
    QSet<QString> items;
    for (const MenuEntry& e : MainMenuEntries())
        items.insert(e.Item);
    // Each code may appear once, as a repeated one could lead to two different items.
    QSet<int> codes;
    for (const NavigatorLink& l : NavigatorLinks()) {
        EXPECT_TRUE(items.contains(QString::fromLatin1(l.item))) << l.code << " " << l.item;
        EXPECT_FALSE(codes.contains(l.code)) << "twice: " << l.code;
        codes.insert(l.code);
    }
    EXPECT_EQ(codes.size(), 160);
    EXPECT_EQ(NavigatorItemOf(999), "FZ_SendSMS");

    // The pages of the set link only codes of the table, and every code but the panel's is linked.
    testkit::ProgramFolder folder;
    layPages(folder);
    // A set, because several pages may link the same code.
    QSet<int> linked;
    // Takes the four digits as a decimal number, so ShowForm0302 yields 302.
    static const QRegularExpression link(QStringLiteral("href=\"ShowForm(\\d{4})\""));
    for (QDirIterator it(folder.file("Navigator"), {"*.htm"}, QDir::Files); it.hasNext();) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(f.readAll());
        for (auto m = link.globalMatch(page); m.hasNext();)
            linked.insert(m.next().captured(1).toInt());
    }
    // 999 is linked from the contact panel, which is built at run time, and so is not found in the
    // page files.
    QSet<int> expected = codes;
    expected.remove(999);
    EXPECT_EQ(linked, expected);
}

TEST(NavigatorLinks, CodeOfALink)
{
    // The code is found anywhere in the address. Four characters that are no number give 0, and an
    // address without ShowForm gives -1. 1100 is a readable code without an item, so its item is
    // empty, as it is for 0 and -1.
    const struct {
        const char* url;
        int code;
        const char* item;
    } cases[] = {
        {"ShowForm0302", 302, "ZL_YPZL"}, {"ShowForm4805", 4805, "JS_YSYFKFXB"}, {"about:blank#ShowForm1100", 1100, ""},
        {"ShowFormabcd", 0, ""},          {"cggl.htm", -1, ""},                  {"http://x/ShowForm1101", 1101, "CG_DHD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const int code = NavigatorCodeOf(QString::fromLatin1(c.url));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(NavigatorItemOf(code), QString::fromLatin1(c.item));
    }
}

TEST(NavigatorContacts, SplitAndShuffle)
{
    // Blanks and commas both separate entries, quotes keep the blank inside "3 x|丙", and the empty
    // entry between two commas is dropped.
    EXPECT_EQ(SplitContactList(QStringLiteral(" 1|甲, 2|乙 \"3 x|丙\",,4|丁 ")),
              (QStringList{"1|甲", "2|乙", "3 x|丙", "4|丁"}));
    const QString six = QStringLiteral("1|甲,2|乙,3|丙,4|丁,5|戊,6|己");
    // Fixed seeds make both orders repeatable.
    QRandomGenerator a(1), b(2);
    const QStringList first = ShuffleContacts(six, a), second = ShuffleContacts(six, b);
    EXPECT_NE(first, second) << "two seeds, two orders";
    // Each order is sorted as a copy. The source list is already sorted, so equality means that no
    // entry was lost or doubled.
    for (QStringList order : {first, second}) {
        order.sort();
        EXPECT_EQ(order, SplitContactList(six)) << "every entry once";
    }
    QRandomGenerator c(3);
    EXPECT_TRUE(ShuffleContacts(QString(), c).isEmpty());
}

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reads the member at each call, so a test can go offline midway. The lambda holds this
        // fixture, which is why TearDown must clear it.
        TFormNavigator::IsOnline = [this] { return online; };
        TFormNavigator::RandomSeed = 7;
        dm->LoginName = "admin";
        dm->VendorWebsite = "www.maker.test";
        // Two numbers in one text; the panel is expected to put the first into a cell of its own.
        dm->VendorPhone = QStringLiteral("0571-1234、0571-5678");
        dm->SoftType = 0;
        // Only these three windows exist for the tests; a link to another one meets a class that
        // is not registered.
        for (const char* item : {"ZL_YPZL", "JS_YSYFKFXB", "CG_DHD"}) {
            const QString cls = classOf(item);
            registered << cls;
            WindowRegistry::Register(cls, [this, cls](QWidget* owner, const QStringList&) {
                opened << cls;
                // Dropping the five letters of "TForm" turns TFormZL_YP into the object name
                // FormZL_YP.
                return new TChildForm(owner, "Form" + cls.mid(5), cls);
            });
        }
    }
    void TearDown() override
    {
        // The factories hold this fixture too, so they must not outlive it.
        for (const QString& cls : registered)
            WindowRegistry::Unregister(cls);
        TFormNavigator::IsOnline = {};
        TFormNavigator::RandomSeed.reset();
    }
    std::unique_ptr<TFormMain> open(const QString& login, const QString& rights)
    {
        // Login and rights are set before the form is built, so that it starts with them. The
        // caller owns the form returned.
        dm->LoginName = login;
        dm->MenuRights = rights;
        auto m = std::make_unique<TFormMain>();
        m->CreateNavigator();
        m->show();
        return m;
    }
    // Call this before open() or LoadIndex(): the panel is built on a top-level load and does not
    // follow later changes.
    void contacts(const QString& list)
    {
        dm->IniDefault->WriteString("Install", "SupportContacts", list);
        dm->IniDefault->WriteString("Install", "SupportChatHost", "chat.maker.test");
    }

    // Declared before the data module made from it, and so destroyed after it.
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm = folder.makeDataModule();
    testkit::ScriptedPrompter prompter;
    QStringList registered, opened;
    bool online = true;
};

TEST_F(NavigatorTest, ShowsSalesFirstAndMovesBetweenTheAreas)
{
    layPages(folder);
    auto m = open("admin", "");
    TFormNavigator* n = m->Navigator();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->parentWidget()->objectName(), "TabSheet1");
    EXPECT_EQ(m->Pc->currentIndex(), 0);
    EXPECT_EQ(n->leftFrame->width(), 158);
    EXPECT_EQ(n->CurrentEntry(), 2);
    EXPECT_EQ(n->mainFrame->pageName(), "xsgl.htm");
    EXPECT_TRUE(n->mainFrame->toPlainText().contains(QStringLiteral(">> 销售管理"))) << n->mainFrame->toPlainText().left(80).toStdString();
    EXPECT_TRUE(n->leftFrame->toPlainText().contains(QStringLiteral("系统维护")));

    const struct {
        const char* link;
        int entry;
        const char* page;
    } areas[] = {{"cggl.htm", 1, "cggl.htm"}, {"gsp.htm", 7, "gsp.htm"}, {"xtwh.htm", 9, "xtwh.htm"}};
    for (const auto& a : areas) {
        n->FollowLink(QUrl(QString::fromLatin1(a.link)));
        EXPECT_EQ(n->CurrentEntry(), a.entry);
        EXPECT_EQ(n->mainFrame->pageName(), a.page);
    }
    // Only pages inside the set load; only web links leave, through the desktop.
    testkit::OpenedUrls urls;
    for (const char* outside : {"../Default.ini", "file:///etc/hostname", "mailto:a@b.test", "ftp://x.test/a"})
        n->FollowLink(QUrl(QString::fromLatin1(outside)));
    // None of the four addresses replaced the page that the last area link had loaded.
    EXPECT_EQ(n->mainFrame->pageName(), "xtwh.htm");
    EXPECT_TRUE(urls.urls.isEmpty());
    n->FollowLink(QUrl("https://www.maker.test/help"));
    EXPECT_EQ(urls.urls, QList<QUrl>{QUrl("https://www.maker.test/help")});

    // Closed, the first tab stays; a click on it makes a new navigator.
    n->close();
    // close() only schedules the deletion. Running the deferred deletes here lets the main form
    // see that its navigator is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m->Navigator());
    EXPECT_EQ(m->Pc->tabText(0), QStringLiteral("导航窗口"));
    QTest::mouseClick(m->Pc, Qt::LeftButton, {}, m->Pc->tabRect(0).center());
    ASSERT_TRUE(m->Navigator());
    // The new navigator starts at the sales page, not at xtwh.htm, where the old one was closed.
    EXPECT_EQ(m->Navigator()->mainFrame->pageName(), "xsgl.htm");
}

TEST_F(NavigatorTest, LinksRunTheirMenuCommandsUnderTheItemsRights)
{
    layPages(folder);
    auto m = open("clerk", "'ZL_YPZL'");
    TFormNavigator* n = m->Navigator();
    n->FollowLink(QUrl("ShowForm0302"));
    // The link's path is 302 to the item ZL_YPZL to the class TFormZL_YP.
    EXPECT_EQ(opened, QStringList{"TFormZL_YP"});
    EXPECT_EQ(n->mainFrame->pageName(), "xsgl.htm") << "the pane never navigates";

    // Not granted: nothing, no message. Unknown or not a number: nothing.
    for (const char* link : {"ShowForm4805", "ShowForm1101", "ShowForm1100", "ShowFormabcd"})
        n->FollowLink(QUrl(QString::fromLatin1(link)));
    // 4805 and 1101 have registered windows, so the missing right alone holds them back. 1100 has
    // no item, and "abcd" gives code 0.
    EXPECT_EQ(opened, QStringList{"TFormZL_YP"});
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(n->mainFrame->pageName(), "xsgl.htm");

    // The same link that did nothing above opens its window once the right is granted.
    auto granted = open("clerk", "'JS_YSYFKFXB'");
    granted->Navigator()->FollowLink(QUrl("ShowForm4805"));
    EXPECT_EQ(opened.last(), "TFormJS106");

    // A linked window this build lacks is named.
    auto admin = open("admin", "");
    // The message depends on the class being absent, so the test makes sure of that first.
    ASSERT_FALSE(WindowRegistry::Has(classOf("ZL_BM")));
    admin->Navigator()->FollowLink(QUrl("ShowForm0100"));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("[部门资料]窗口尚未提供！"));
}

TEST_F(NavigatorTest, ContactPanel)
{
    layPages(folder);
    // Each contact shown carries this image once, so counting it counts the contacts.
    auto count = [](const QString& panel) { return int(panel.count(QStringLiteral("images/kefu.gif"))); };
    contacts(QStringLiteral("101|甲乙,102|丙,103|丁,104|戊,105|己,106|庚"));
    auto m = open("admin", "");
    TFormNavigator* n = m->Navigator();
    const QString panel = n->ContactPanel();
    // Six contacts are configured, but the panel shows four at most.
    EXPECT_EQ(count(panel), 4);
    EXPECT_TRUE(panel.contains(QStringLiteral("href='ShowForm0999'>&lt;&lt;短信群发&gt;&gt;")));
    EXPECT_TRUE(panel.contains(QStringLiteral("&lt;&lt;在线客服&gt;&gt;")));
    EXPECT_TRUE(panel.contains(QStringLiteral("http://chat.maker.test/msgrd?v=3&amp;uin=")));
    EXPECT_TRUE(panel.contains(QStringLiteral("href='http://www.maker.test' >www.maker.test</a>")));
    EXPECT_TRUE(panel.contains(QStringLiteral("'TD_Help_List'>0571-1234</td>")));
    // The panel's markup keeps to single quotes.
    EXPECT_FALSE(panel.contains(u'"'));
    EXPECT_TRUE(n->leftFrame->toPlainText().contains(QStringLiteral("<<短信群发>>")));
    EXPECT_TRUE(n->leftFrame->toPlainText().contains(QStringLiteral("<<联系电话>>")));

    // An area page keeps the panel; a new top-level load builds it afresh.
    online = false;
    // The connection is already down here, yet the panel stays the same, because opening an area
    // does not rebuild it.
    n->OpenArea(3);
    EXPECT_EQ(n->ContactPanel(), panel);
    EXPECT_TRUE(n->leftFrame->toPlainText().contains(QStringLiteral("<<在线客服>>")));
    // The rebuild looks at the connection again: offline the contacts go, while the message link
    // and the web site stay.
    n->LoadIndex();
    EXPECT_EQ(count(n->ContactPanel()), 0);
    EXPECT_FALSE(n->ContactPanel().contains(QStringLiteral("在线客服")));
    EXPECT_TRUE(n->ContactPanel().contains(QStringLiteral("ShowForm0999")));
    EXPECT_TRUE(n->ContactPanel().contains(QStringLiteral("www.maker.test")));
    EXPECT_TRUE(n->leftFrame->toPlainText().contains(QStringLiteral("<<公司网站>>")));

    // Two contacts show both; names, numbers and vendor texts are escaped.
    online = true;
    // The quotes keep the second entry whole. A contact shows the first character of its name in
    // parentheses, so "<乙" appears as (&lt;).
    contacts(QStringLiteral("201|<乙,\"20'2|&\""));
    // Left as it is, the quote would end the href attribute and start another one.
    dm->VendorWebsite = QStringLiteral("x.test' onclick='y");
    n->LoadIndex();
    const QString two = n->ContactPanel();
    EXPECT_EQ(count(two), 2);
    EXPECT_TRUE(two.contains(QStringLiteral("(&lt;)")));
    EXPECT_TRUE(two.contains(QStringLiteral("(&amp;)")));
    EXPECT_TRUE(two.contains(QStringLiteral("alt='20&#39;2'")));
    EXPECT_FALSE(two.contains(QStringLiteral("' onclick='")));
}

TEST_F(NavigatorTest, TheContactOrderFollowsTheSeed)
{
    layPages(folder);
    contacts(QStringLiteral("101|甲,102|乙,103|丙,104|丁,105|戊,106|己"));
    // Opens a new main form each time, so that the panel is built under the current seed, and
    // returns the contact numbers in the order shown.
    auto order = [this] {
        auto m = open("admin", "");
        const QString p = m->Navigator()->ContactPanel();
        QStringList numbers;
        static const QRegularExpression uin(QStringLiteral("uin=(\\d+)"));
        for (auto it = uin.globalMatch(p); it.hasNext();)
            numbers << it.next().captured(1);
        return numbers;
    };
    TFormNavigator::RandomSeed = 1;
    const QStringList one = order();
    TFormNavigator::RandomSeed = 2;
    const QStringList two = order();
    EXPECT_EQ(one.size(), 4);
    // With four of six shown, the lists may differ in the contacts picked as well as in their
    // order.
    EXPECT_NE(one, two);
}

TEST_F(NavigatorTest, AMissingSetSaysSoAndWholesaleReadsItsOwnFolder)
{
    // No pages are laid yet, so the main pane names the missing file and the left pane stays
    // hidden.
    auto m = open("admin", "");
    EXPECT_TRUE(m->Navigator()->mainFrame->toPlainText().contains(QStringLiteral("导航页面不存在！")));
    EXPECT_TRUE(m->Navigator()->mainFrame->toPlainText().contains(QStringLiteral("index.htm")));
    EXPECT_FALSE(m->Navigator()->leftFrame->isVisible());

    // Only the wholesale folder is filled, so reading from the usual one would bring the notice
    // again.
    layPages(folder, "WholeSale");
    dm->WholesaleMode = true;
    auto w = open("admin", "");
    EXPECT_EQ(w->Navigator()->SetFolder(), folder.file("WholeSale"));
    EXPECT_EQ(w->Navigator()->mainFrame->pageName(), "xsgl.htm");
    EXPECT_TRUE(w->Navigator()->leftFrame->isVisible());
}

}  // namespace
