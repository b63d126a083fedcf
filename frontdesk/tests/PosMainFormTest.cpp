#include "FrontDeskSet.h"
#include "PosMainForm.h"

#include "FakeInsurance.h"
#include "Modal.h"
#include "app/ChangeZTForm.h"
#include "base/IniFile.h"
#include "base/Lunar.h"
#include "session/FrontRights.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using frontdesk_test::FrontDeskSet;

namespace {

const QStringList kWindowClasses = {"TFormXS_XSD_POS", "TFormXS_THD_POS", "TFormXS_JBD",        "TFormXS202",
                                    "TFormXS203",      "TFormHY_POS",     "TFormChangePass",    "TFormZT_Up_DownData",
                                    "TFormChangeZT",   "TFormSetupPosCS", "TFormLockScreen"};
const QString kDownload = QStringLiteral("http://dl.example.test");

// A function window that closes itself with its result as soon as it runs.
class FakeWindow : public QDialog {
public:
    FakeWindow(int result, std::function<void()> whileOpen) : result_(result), whileOpen_(std::move(whileOpen)) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            if (whileOpen_)
                whileOpen_();
            done(result_);
        });
    }

private:
    int result_;
    std::function<void()> whileOpen_;
};

struct Opened {
    QString windowClass;
    QStringList args;
    bool hadOwner = false;
};

}  // namespace

// The operator "admin" in any letter case has every function; anyone else needs the key as one
// whole quoted item of the menu rights.
TEST(FrontRights, AdministratorInAnyCaseAndOtherwiseTheWholeQuotedKey)
{
    testkit::ProgramFolder folder;
    auto dm = folder.makeDataModule();
    testkit::ScriptedPrompter prompter;
    QWidget owner;
    const struct {
        const char* login;
        const char* rights;
        const char* key;
        bool missing;
    } cases[] = {
        {"admin", "", "QT_XS", false},           {"Admin", "", "QT_SCXZ", false},
        {"ADMIN", "", "QT_CSPZ", false},         {"clerk", "'QT_XS'", "QT_XS", false},
        {"clerk", "'QT_TH','QT_XS'", "QT_XS", false}, {"clerk", "'QT_XSMX'", "QT_XS", true},
        {"clerk", "QT_XS", "QT_XS", true},       {"clerk", "'qt_xs'", "QT_XS", true},
        {"clerk", "", "QT_JB", true},            {"administrator", "", "QT_JB", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " " + c.rights + " " + c.key);
        prompter.clear();
        dm->LoginName = QString::fromUtf8(c.login);
        dm->MenuRights = QString::fromUtf8(c.rights);
        EXPECT_EQ(CheckFrontRight(*dm, &owner, c.key, QStringLiteral("前台销售")), c.missing);
        ASSERT_EQ(prompter.count(), c.missing ? 1 : 0);
        if (c.missing) {
            EXPECT_EQ(prompter.last().text,
                      QStringLiteral("对不起，您没有[前台销售]权！\r\r请在[系统维护->权限设置->菜单->前台]中设置！"));
            EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
            EXPECT_EQ(prompter.last().flags, unsigned(mb::IconWarning));
            EXPECT_TRUE(prompter.last().hadOwner);
        }
        // Without an owner the same answer comes silently.
        EXPECT_EQ(CheckFrontRight(*dm, nullptr, c.key, QStringLiteral("前台销售")), c.missing);
        EXPECT_EQ(prompter.count(), c.missing ? 1 : 0);
    }
}

TEST(FrontDeskBirthdays, NoticeTextAndDaysSetting)
{
    EXPECT_EQ(BirthdayNoticeText(0, 2), QStringLiteral("今天共有[2]位过生日的会员"));
    EXPECT_EQ(BirthdayNoticeText(3, 2), QStringLiteral("[3]天后将有[2]位会员过生日"));
    EXPECT_EQ(BirthdayNoticeText(1, 0), QStringLiteral("[1]天后将有[0]位会员过生日"));

    testkit::ProgramFolder folder;
    auto dm = folder.makeDataModule();
    EXPECT_EQ(BirthdayAlertDays(*dm), 0) << "no setting";
    const struct {
        const char* text;
        int days;
    } cases[] = {{"3", 3}, {" 7 ", 7}, {"0", 0}, {"abc", 0}, {"2.5", 0}, {"", 0}, {"-1", -1}};
    for (const auto& c : cases) {
        dm->IniDefault->WriteString("Public", "Birthdy_Alert_Days", QString::fromUtf8(c.text));
        EXPECT_EQ(BirthdayAlertDays(*dm), c.days) << c.text;
    }
}

namespace {

class PosMainTest : public FrontDeskSet {
protected:
    void prepare() override
    {
        FrontDeskSet::prepare();
        for (const QString& c : kWindowClasses)
            WindowRegistry::Unregister(c);
    }
    void TearDown() override
    {
        w.reset();
        for (const QString& c : kWindowClasses)
            WindowRegistry::Unregister(c);
        FrontDeskSet::TearDown();
    }
    // Registers a stand-in that records how it was made and closes with result.
    void fake(const QString& windowClass, int result = QDialog::Rejected, std::function<void()> whileOpen = {})
    {
        WindowRegistry::Register(windowClass, [this, windowClass, result, whileOpen](QWidget* owner, const QStringList& args) {
            opened.append({windowClass, args, owner != nullptr});
            return new FakeWindow(result, whileOpen);
        });
    }
    void fakeAll()
    {
        for (const QString& c : kWindowClasses)
            fake(c);
    }
    TFormPosMain& open()
    {
        w = std::make_unique<TFormPosMain>(nullptr, *dm, kDownload);
        w->show();
        return *w;
    }
    QStringList openedClasses() const
    {
        QStringList out;
        for (const Opened& o : opened)
            out << o.windowClass;
        return out;
    }
    int count(const QStringList& list, const QString& text) { return int(list.count(text)); }

    std::unique_ptr<TFormPosMain> w;
    QList<Opened> opened;
};

}  // namespace

TEST_P(PosMainTest, CaptionContactLinesPanelsAndOneEntryLog)
{
    dm->VendorName = QStringLiteral("澜衡软件");
    dm->VendorAddress = QStringLiteral("地址：东路1号");
    dm->VendorPhone = QStringLiteral("电话：0571-1");
    dm->VendorWebsite = QStringLiteral("www.example.test");
    TFormPosMain& m = open();
    EXPECT_EQ(m.windowTitle(), dm->ProductTitle + QStringLiteral("-前台销售 Ver26.0813"));
    EXPECT_EQ(m.size(), QSize(592, 366));
    EXPECT_EQ(m.minimumSize(), m.maximumSize()) << "a fixed size";
    EXPECT_EQ(m.lbCorp->text(), QStringLiteral("澜衡软件"));
    EXPECT_EQ(m.lbAddr->text(), QStringLiteral("地址：东路1号"));
    EXPECT_EQ(m.lbTele->text(), QStringLiteral("电话：0571-1"));
    EXPECT_EQ(m.lbWeb->text(), QStringLiteral("www.example.test"));
    EXPECT_EQ(m.Panels[0]->text(), QStringLiteral("测试账套"));
    EXPECT_EQ(m.Panels[1]->text(), dm->OperatorName);
    EXPECT_EQ(m.Panels[2]->text(), QStringLiteral("till-1"));
    EXPECT_EQ(m.Panels[0]->width(), 90);
    EXPECT_EQ(m.Panels[2]->width(), 90);
    const QStringList captions = {"1.前台销售", "2.前台退货", "3.前台交班", "4.销售明细", "5.会员管理",
                                  "6.修改密码", "7.上传下载", "8.断网重连", "9.参数配置", "0.退出系统"};
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_EQ(m.ButtonOfDigit(digit)->text(), captions[(digit + 9) % 10]) << digit;
    EXPECT_EQ(m.MXB_DJ->text(), QStringLiteral("单据明细表(&D)"));
    EXPECT_EQ(m.MXB_SP->text(), QStringLiteral("药品明细表(&S)"));
    EXPECT_EQ(log(), QStringList{QStringLiteral("进入[前台]")});
}

// A member counts when the birthday text ends with the solar "mm-dd" or the lunar "mmdd" of the
// day that many days ahead; customers never count.
TEST_P(PosMainTest, BirthdayNoticeBySolarOrLunarDayAhead)
{
    ASSERT_EQ(LunarDateText(QDate(2025, 3, 10)), "20250211");
    ASSERT_EQ(LunarDateText(QDate(2025, 3, 13)), "20250214");
    db::exec(conn(), "insert into BM_WLDW (BM, DWLX, SR) values ('M1', 3, '1990-03-10'), ('M2', 3, '19800211'), "
                     "('M3', 3, '1985-03-13'), ('M4', 3, '1975-03-13'), ('M5', 3, '19700214'), ('M6', 3, '1990-03-11'), "
                     "('M7', 3, '1990-02-11'), ('K1', 4, '1990-03-10'), ('K2', 4, '1990-03-13')");
    const struct {
        const char* setting;
        const char* notice;
    } cases[] = {
        {nullptr, "今天共有[2]位过生日的会员"},   // M1 solar, M2 lunar
        {"0", "今天共有[2]位过生日的会员"},
        {"abc", "今天共有[2]位过生日的会员"},
        {"3", "[3]天后将有[3]位会员过生日"},  // M3, M4 solar, M5 lunar
        {"1", "[1]天后将有[1]位会员过生日"},  // M6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        if (c.setting)
            dm->IniDefault->WriteString("Public", "Birthdy_Alert_Days", QString::fromUtf8(c.setting));
        // The session's day (the entry log reads the server's time into it again).
        dm->SessionDate = QDate(2025, 3, 10);
        TFormPosMain& m = open();
        EXPECT_EQ(m.Panels[3]->text(), QString::fromUtf8(c.notice));
    }
}

// A button is usable while its window is registered; a key of a disabled button opens nothing
// and tells nothing.
TEST_P(PosMainTest, ButtonsFollowTheWindowRegistry)
{
    {
        TFormPosMain& m = open();
        for (int digit = 1; digit <= 9; ++digit)
            EXPECT_FALSE(m.ButtonOfDigit(digit)->isEnabled()) << digit;
        EXPECT_TRUE(m.BitBtn0->isEnabled());
        EXPECT_FALSE(m.MXB_DJ->isEnabled());
        EXPECT_FALSE(m.MXB_SP->isEnabled());
        for (Qt::Key k : {Qt::Key_1, Qt::Key_3, Qt::Key_8, Qt::Key_9})
            QTest::keyClick(&m, k);
        EXPECT_TRUE(m.isVisible());
        EXPECT_EQ(prompter.count(), 0);
    }
    fake("TFormXS203");
    fake("TFormChangePass");
    {
        TFormPosMain& m = open();
        EXPECT_TRUE(m.BitBtn4->isEnabled()) << "one of its two lists is there";
        EXPECT_FALSE(m.MXB_DJ->isEnabled());
        EXPECT_TRUE(m.MXB_SP->isEnabled());
        EXPECT_TRUE(m.BitBtn6->isEnabled());
        EXPECT_FALSE(m.BitBtn1->isEnabled());
    }
    fakeAll();
    TFormPosMain& m = open();
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_TRUE(m.ButtonOfDigit(digit)->isEnabled()) << digit;
    EXPECT_TRUE(opened.isEmpty());
}

// Each function checks its own key with its caption's name, then opens its window owned by the
// program, not by this window.
TEST_P(PosMainTest, EachFunctionChecksItsRightThenOpensItsWindow)
{
    fakeAll();
    dm->AccountSetKind = 1;
    const struct {
        int digit;
        const char* key;
        const char* name;
        const char* windowClass;
        QStringList args;
    } cases[] = {
        {1, "QT_XS", "前台销售", "TFormXS_XSD_POS", {}},  {2, "QT_TH", "前台退货", "TFormXS_THD_POS", {}},
        {3, "QT_JB", "前台交班", "TFormXS_JBD", {"前台"}}, {5, "QT_HYGL", "会员管理", "TFormHY_POS", {}},
        {6, "QT_XGMM", "修改密码", "TFormChangePass", {}}, {7, "QT_SCXZ", "上传下载", "TFormZT_Up_DownData", {}},
        {9, "QT_CSPZ", "参数配置", "TFormSetupPosCS", {}},
    };
    dm->LoginName = "clerk";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A near name is not the right.
        dm->MenuRights = QStringLiteral("'%1X','QT_%2'").arg(QString::fromUtf8(c.key), QString::number(c.digit));
        TFormPosMain& m = open();
        opened.clear();
        prompter.clear();
        m.ButtonOfDigit(c.digit)->click();
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, QStringLiteral("对不起，您没有[") + QString::fromUtf8(c.name) +
                                            QStringLiteral("]权！\r\r请在[系统维护->权限设置->菜单->前台]中设置！"));

        dm->MenuRights = QStringLiteral("'QT_XSMX','%1'").arg(QString::fromUtf8(c.key));
        m.ButtonOfDigit(c.digit)->click();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].windowClass, QString::fromUtf8(c.windowClass));
        EXPECT_EQ(opened[0].args, c.args);
        EXPECT_FALSE(opened[0].hadOwner);
        EXPECT_EQ(prompter.count(), 1);
        EXPECT_TRUE(m.isVisible());
    }

    // The reconnect checks no right.
    opened.clear();
    dm->MenuRights.clear();
    TFormPosMain& m = open();
    m.BitBtn8->click();
    EXPECT_EQ(openedClasses(), QStringList{"TFormChangeZT"});
}

TEST_P(PosMainTest, TheDetailListsComeFromThePopUp)
{
    fakeAll();
    dm->LoginName = "clerk";
    dm->MenuRights = "'QT_XS'";
    TFormPosMain& m = open();
    m.BitBtn4->click();
    EXPECT_FALSE(m.PopupMenu1->isVisible()) << "QT_XS is not QT_XSMX";
    EXPECT_EQ(prompter.count(), 1);
    dm->MenuRights = "'QT_XSMX'";
    m.BitBtn4->click();
    EXPECT_TRUE(m.PopupMenu1->isVisible());
    m.PopupMenu1->hide();
    // The items check no right of their own.
    dm->MenuRights.clear();
    m.MXB_DJ->trigger();
    m.MXB_SP->trigger();
    EXPECT_EQ(openedClasses(), QStringList({"TFormXS202", "TFormXS203"}));
    EXPECT_EQ(prompter.count(), 1);
}

TEST_P(PosMainTest, AHandoverShowsTheSuccessorsCode)
{
    fake("TFormXS_JBD", QDialog::Rejected);
    TFormPosMain& m = open();
    m.BitBtn3->click();
    EXPECT_EQ(m.Panels[0]->text(), QStringLiteral("测试账套")) << "no handover, nothing changes";

    fake("TFormXS_JBD", QDialog::Accepted, [this] {
        dm->OperatorCode = "0107";
        dm->OperatorName = QStringLiteral("接班员");
    });
    const QString operatorShown = m.Panels[1]->text();
    m.BitBtn3->click();
    EXPECT_EQ(m.Panels[0]->text(), QStringLiteral("收银员：0107"));
    EXPECT_EQ(m.Panels[1]->text(), operatorShown) << "the other panels stay";
    EXPECT_EQ(opened.last().args, QStringList{QStringLiteral("前台")});
}

// The head office's set refuses the exchange for everyone, after the rights check.
TEST_P(PosMainTest, UploadAndDownloadAreRefusedInAHeadOfficeSet)
{
    fakeAll();
    const QString refusal = QStringLiteral("您当前使用的是[总店帐套],禁止使用[上传下载]功能！");
    const struct {
        int kind;
        const char* login;
        const char* rights;
        QString told;
        bool opens;
    } cases[] = {
        {0, "admin", "", refusal, false},
        {0, "clerk", "'QT_SCXZ'", refusal, false},
        {0, "clerk", "'QT_XS'", QStringLiteral("对不起，您没有[上传下载]权！\r\r请在[系统维护->权限设置->菜单->前台]中设置！"), false},
        {1, "admin", "", QString(), true},
        {2, "clerk", "'QT_SCXZ'", QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + c.login);
        dm->AccountSetKind = c.kind;
        dm->LoginName = QString::fromUtf8(c.login);
        dm->MenuRights = QString::fromUtf8(c.rights);
        TFormPosMain& m = open();
        prompter.clear();
        opened.clear();
        QTest::keyClick(&m, Qt::Key_7);
        EXPECT_EQ(prompter.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
        if (!c.told.isEmpty()) {
            EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        }
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
    }
}

TEST_P(PosMainTest, TheTillParametersStartTheInsuranceModuleAgain)
{
    testkit::FakeInsurance vendor(QStringLiteral("测试医保"));
    fake("TFormSetupPosCS", QDialog::Accepted, [this] { dm->Settings.InsuranceVendor = QStringLiteral("测试医保"); });
    TFormPosMain& m = open();
    ASSERT_EQ(dm->Insurance(), nullptr);
    m.BitBtn9->click();
    EXPECT_NE(dm->Insurance(), nullptr) << "the vendor the window chose";
}

// The main keyboard's digits and the keypad's press the button of that number, also when a
// button has the focus; the window sees the key first.
TEST_P(PosMainTest, DigitKeysOfBothKeyboardsAndTheScreenLock)
{
    fakeAll();
    dm->AccountSetKind = 1;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QStringList opens;
    } cases[] = {
        {Qt::Key_5, Qt::NoModifier, {"TFormHY_POS"}},
        {Qt::Key_5, Qt::KeypadModifier, {"TFormHY_POS"}},
        {Qt::Key_1, Qt::KeypadModifier, {"TFormXS_XSD_POS"}},
        {Qt::Key_2, Qt::NoModifier, {"TFormXS_THD_POS"}},
        {Qt::Key_9, Qt::KeypadModifier, {"TFormSetupPosCS"}},
        {Qt::Key_L, Qt::ControlModifier | Qt::AltModifier, {"TFormLockScreen"}},
        {Qt::Key_L, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, {"TFormLockScreen"}},
        {Qt::Key_L, Qt::ControlModifier, {}},
        {Qt::Key_L, Qt::AltModifier, {}},
        {Qt::Key_A, Qt::NoModifier, {}},
    };
    TFormPosMain& m = open();
    for (const auto& c : cases) {
        for (QWidget* target : {static_cast<QWidget*>(&m), static_cast<QWidget*>(m.BitBtn1)}) {
            SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString() + (target == &m ? " window" : " button"));
            opened.clear();
            QTest::keyClick(target, c.key, c.mods);
            EXPECT_EQ(openedClasses(), c.opens);
        }
    }
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_TRUE(m.isVisible());
}

// The reconnect: a new login reloads and shows the session again (a second entry in the log), a
// failed one ends the program, none leaves everything as it was.
TEST_P(PosMainTest, ReconnectOutcomes)
{
    RegisterSwitchWindows();
    TFormPosMain& m = open();
    ASSERT_TRUE(m.BitBtn8->isEnabled());

    testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    m.BitBtn8->click();
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(log(), QStringList{QStringLiteral("进入[前台]")});

    dm->AccountSetName = QStringLiteral("别的");
    testkit::onNextModal([](QWidget* d) {
        auto* z = static_cast<TFormChangeZT*>(d);
        z->Edit_LoginName->setText("admin");
        z->Edit_Password->setText("649");
        z->btLogin->click();
    });
    m.BitBtn8->click();
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(m.Panels[0]->text(), QStringLiteral("测试账套")) << "shown again from the new login";
    EXPECT_EQ(log(), QStringList({QStringLiteral("进入[前台]"), QStringLiteral("进入[前台]")}));

    prompter.clear();
    testkit::onNextModal([](QWidget* d) {
        auto* z = static_cast<TFormChangeZT*>(d);
        z->Edit_LoginName->setText("admin");
        for (const char* p : {"1", "2", "3", "4"}) {
            z->Edit_Password->setText(p);
            z->btLogin->click();
        }
    });
    m.BitBtn8->click();
    EXPECT_FALSE(m.isVisible()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(log().last(), QStringLiteral("退出[前台]"));
    EXPECT_FALSE(dm->MainConnection.isOpen());
}

// Esc, both zeros, the exit button and the close box all end the window with the exit steps,
// once: the log entry, the updater's keys, the connections closed.
TEST_P(PosMainTest, EveryWayOfClosingRunsTheExitStepsOnce)
{
    const struct {
        const char* way;
        std::function<void(TFormPosMain&)> close;
    } ways[] = {
        {"Esc", [](TFormPosMain& m) { QTest::keyClick(&m, Qt::Key_Escape); }},
        {"Esc on a button", [](TFormPosMain& m) { QTest::keyClick(m.BitBtn5, Qt::Key_Escape); }},
        {"0", [](TFormPosMain& m) { QTest::keyClick(m.BitBtn1, Qt::Key_0); }},
        {"keypad 0", [](TFormPosMain& m) { QTest::keyClick(&m, Qt::Key_0, Qt::KeypadModifier); }},
        {"exit button", [](TFormPosMain& m) { m.BitBtn0->click(); }},
        {"close box", [](TFormPosMain& m) { m.close(); }},
    };
    const QString ini = folder.file("Default.ini");
    int exits = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        {
            IniFile file(ini);
            file.WriteString("Update1", "URL", "http://old.test");
            file.WriteString("Update1", "Path", "/old");
            file.WriteString("Update2", "Path", QStringLiteral("/opt/更新"));
        }
        TFormPosMain& m = open();
        way.close(m);
        EXPECT_FALSE(m.isVisible());
        ++exits;
        EXPECT_EQ(count(log(), QStringLiteral("退出[前台]")), exits);
        EXPECT_FALSE(dm->MainConnection.isOpen());
        EXPECT_EQ(dm->IniDefault, nullptr);
        IniFile file(ini);
        EXPECT_EQ(file.ReadString("Update1", "URL", ""), kDownload);
        EXPECT_EQ(file.ReadString("Update1", "Path", ""), QStringLiteral("/opt/更新"));
        EXPECT_EQ(file.ReadString("Update2", "URL", ""), kDownload);
        m.close();
        EXPECT_EQ(count(log(), QStringLiteral("退出[前台]")), exits) << "once";
        w.reset();
        dm = folder.makeDataModule();
        logIn();
    }
}

// Without a download address of its build nor a cloud line the updater's addresses stay; the
// path is carried all the same.
TEST_P(PosMainTest, WithoutADownloadAddressTheUpdatersAddressStays)
{
    const QString ini = folder.file("Default.ini");
    dm->IniDefault->WriteString("Update1", "URL", "http://old.test");
    dm->IniDefault->WriteString("Update2", "Path", "/opt/up");
    w = std::make_unique<TFormPosMain>(nullptr, *dm, QString());
    w->show();
    w->BitBtn0->click();
    IniFile file(ini);
    EXPECT_EQ(file.ReadString("Update1", "URL", ""), "http://old.test");
    EXPECT_EQ(file.ReadString("Update1", "Path", ""), "/opt/up");
    EXPECT_EQ(file.ReadString("Update2", "URL", "none"), "none");
}

INSTANTIATE_BOTH_KINDS(PosMainTest);
