#include "ui/ChildForm.h"
#include "session/DMForm.h"
#include "app/MainForm.h"
#include "ProgramFolder.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "base/IniFile.h"
#include "ScriptedPrompter.h"
#include "ui/WindowRegistry.h"
#include "print/CurrentPrinter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTimer>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTest>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <gtest/gtest.h>

using testkit::ScriptedPrompter;

namespace {

int created = 0;

// Registers stand-ins for the windows of two commands, and one dialog.
struct Windows {
    Windows()
    {
        created = 0;
        WindowRegistry::Register("TFormCG_RKD", [](QWidget* owner, const QStringList&) {
            ++created;
            return new TChildForm(owner, "FormCG_RKD", QStringLiteral("采购入库单"));
        });
        WindowRegistry::Register("TFormXS_XSD", [](QWidget* owner, const QStringList&) {
            ++created;
            auto* w = new TChildForm(owner, "FormXS_XSD", QStringLiteral("采购入库单"));  // the same caption on purpose
            auto* layout = new QVBoxLayout(w);
            for (const char* name : {"first", "second"}) {
                auto* box = new QLineEdit(w);
                box->setObjectName(QString::fromLatin1(name));
                layout->addWidget(box);
            }
            return w;
        });
        WindowRegistry::Register("TFormCheckCenter", [](QWidget* owner, const QStringList& args) {
            ++created;
            return new TChildForm(owner, "FormCheckCenter" + args.value(0), args.value(1));
        });
    }
    ~Windows()
    {
        for (const char* c : {"TFormCG_RKD", "TFormXS_XSD", "TFormCheckCenter"})
            WindowRegistry::Unregister(c);
    }
};

class MainFormTest : public ::testing::Test {
protected:
    std::unique_ptr<TFormMain> open(const QString& login, const QString& menuRights, bool wholesale = false)
    {
        dm->LoginName = login;
        dm->OperatorName = login;
        dm->MenuRights = menuRights;
        dm->WholesaleMode = wholesale;
        auto main = std::make_unique<TFormMain>();
        main->show();
        return main;
    }
    bool enabled(TFormMain& m, const char* item) { return m.Item(item)->isEnabled(); }

    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm = folder.makeDataModule();
    Windows windows;
    ScriptedPrompter prompter;
};

}  // namespace

TEST_F(MainFormTest, MenuItemsFollowTheRightsText)
{
    auto m = open("clerk", "'CG_RKD','XS_XSD','XS_XSD2','ZL_YG'");
    EXPECT_TRUE(enabled(*m, "CG_RKD"));
    EXPECT_TRUE(enabled(*m, "XS_XSD"));
    EXPECT_FALSE(enabled(*m, "CG_DHD")) << "not granted";
    EXPECT_FALSE(enabled(*m, "ZL_YG")) << "granted, but its window is not in this build";
    EXPECT_TRUE(m->Item("ZL_YG")->isVisible());
    EXPECT_TRUE(enabled(*m, "YW")) << "top-level items stay enabled";
    EXPECT_EQ(m->StatusPanels[1]->text(), QStringLiteral("操作员：clerk"));

    auto admin = open("admin", "");
    EXPECT_TRUE(enabled(*admin, "CG_RKD"));
    EXPECT_TRUE(enabled(*admin, "SP_DHD"));
    EXPECT_TRUE(enabled(*admin, "Help_Help"));
    EXPECT_FALSE(enabled(*admin, "KC_DRSH")) << "transfer receipt needs its option";
    EXPECT_EQ(admin->StatusPanels[3]->text(), QStringLiteral("会计期间：账套未启用"));
}

TEST_F(MainFormTest, WholesaleModeHidesRetailItems)
{
    auto retail = open("admin", "");
    EXPECT_TRUE(retail->Item("FZ_XS")->isVisible());
    auto wholesale = open("admin", "", true);
    EXPECT_FALSE(wholesale->Item("FZ_XS")->isVisible());
    EXPECT_FALSE(wholesale->Item("KC_CLD")->isVisible());
    EXPECT_TRUE(wholesale->Item("CG_RKD")->isVisible());
}

TEST_F(MainFormTest, OneTabPerWindowAndClosingFreesIt)
{
    auto m = open("admin", "");
    m->RunCommand("CG_RKD");
    m->RunCommand("CG_RKD");
    EXPECT_EQ(created, 1);
    ASSERT_EQ(m->Pc->count(), 2);
    EXPECT_EQ(m->Pc->tabText(1), QStringLiteral("采购入库单"));
    EXPECT_EQ(m->Pc->tabData(1).toString(), "ts_FormCG_RKD");
    QPointer<QWidget> rkd = m->OpenWindow("CG_RKD");
    ASSERT_TRUE(rkd);

    // Two windows with one caption: each activation selects its own tab.
    m->RunCommand("XS_XSD");
    QPointer<QWidget> xsd = m->OpenWindow("XS_XSD");
    ASSERT_EQ(m->Pc->count(), 3);
    FormDM->ActivateChildTab(rkd);
    EXPECT_EQ(m->Pc->currentIndex(), 1);
    EXPECT_EQ(m->ChildArea->currentWidget(), rkd.data());
    FormDM->ActivateChildTab(xsd);
    EXPECT_EQ(m->Pc->currentIndex(), 2);
    m->Pc->setCurrentIndex(1);  // a tab click brings its window forward
    EXPECT_EQ(m->ChildArea->currentWidget(), rkd.data());

    // Closing the active tab's window selects the tab to its left.
    FormDM->ActivateChildTab(xsd);
    xsd->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(xsd);
    EXPECT_EQ(m->Pc->count(), 2);
    EXPECT_EQ(m->Pc->currentIndex(), 1);
    EXPECT_EQ(m->ChildArea->currentWidget(), rkd.data());
    m->RunCommand("XS_XSD");
    EXPECT_EQ(created, 3) << "after its close the next command makes a fresh window";
}

// A window opened or brought forward takes the keyboard: its first control, then the one it had.
TEST_F(MainFormTest, AWindowBroughtForwardTakesTheKeyboard)
{
    auto m = open("admin", "");
    QApplication::setActiveWindow(m.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m.get()));
    m->RunCommand("XS_XSD");
    QPointer<QWidget> xsd = m->OpenWindow("XS_XSD");
    ASSERT_TRUE(xsd);
    auto* first = xsd->findChild<QLineEdit*>("first");
    auto* second = xsd->findChild<QLineEdit*>("second");
    EXPECT_EQ(QApplication::focusWidget(), first);
    second->setFocus();
    m->Pc->setCurrentIndex(0);
    m->Pc->setCurrentIndex(1);
    EXPECT_EQ(QApplication::focusWidget(), second) << "back where it was";
}

TEST_F(MainFormTest, CommandsWithArgumentsKeepAWindowEachAndGuardsHold)
{
    auto m = open("clerk", "'SP_DHD','SP_XDD'");
    m->RunCommand("SP_DHD");
    m->RunCommand("SP_XDD");
    EXPECT_EQ(created, 2);
    EXPECT_EQ(m->Pc->count(), 3);
    EXPECT_EQ(m->OpenWindow("SP_DHD")->windowTitle(), QStringLiteral("采购订货审核"));

    // The quick button of a disabled item is disabled; the command refuses all the same.
    QAction* button = m->ToolBar2->findChild<QAction*>("TB_RKD");
    ASSERT_NE(button, nullptr);
    button->trigger();
    m->RunCommand("CG_RKD");
    EXPECT_EQ(m->OpenWindow("CG_RKD"), nullptr);
    EXPECT_EQ(created, 2);
}

// The purchase return's and transfer's centres wait for their kind's review view; the others
// follow the rights. Each kind keeps its own centre: closing one leaves the other's.
TEST_F(MainFormTest, ApprovalCentresKeepOneWindowPerKind)
{
    {
        auto m = open("clerk", "'SP_DHD','SP_THD','SP_DBD'");
        EXPECT_TRUE(enabled(*m, "SP_DHD"));
        EXPECT_FALSE(enabled(*m, "SP_XDD")) << "not granted";
        EXPECT_FALSE(enabled(*m, "SP_THD"));
        EXPECT_FALSE(enabled(*m, "SP_DBD"));
        EXPECT_TRUE(m->Item("SP_THD")->isVisible());
    }
    for (const char* c : {"TFormCG_THD", "TFormKC_DBD"})
        WindowRegistry::RegisterReviewWindow(c, [](QWidget*, const QString&) { return new QWidget; });
    {
        auto m = open("clerk", "'SP_DHD','SP_THD','SP_DBD'");
        EXPECT_TRUE(enabled(*m, "SP_THD"));
        EXPECT_TRUE(enabled(*m, "SP_DBD"));
        EXPECT_FALSE(enabled(*open("clerk", "'SP_DHD'"), "SP_THD")) << "still the rights";
    }
    for (const char* c : {"TFormCG_THD", "TFormKC_DBD"})
        WindowRegistry::UnregisterReviewWindow(c);

    auto m = open("admin", "");
    m->RunCommand("SP_DHD");
    m->RunCommand("SP_XSD");
    ASSERT_EQ(created, 2);
    QPointer<QWidget> orders = m->OpenWindow("SP_DHD");
    QPointer<QWidget> notes = m->OpenWindow("SP_XSD");
    ASSERT_TRUE(orders && notes && orders != notes);
    notes->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m->OpenWindow("SP_XSD"), nullptr);
    EXPECT_EQ(m->OpenWindow("SP_DHD"), orders.data());
    m->RunCommand("SP_XDD");
    m->RunCommand("SP_DHD");
    EXPECT_EQ(created, 3) << "the order centre is brought forward, not made again";
    EXPECT_EQ(m->ChildArea->currentWidget(), orders.data());
}

TEST_F(MainFormTest, CloseAsksForABackupOnlyWhenTheOperatorMayBackUp)
{
    auto clerk = open("clerk", "");
    clerk->close();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_FALSE(clerk->isVisible());

    WindowRegistry::Register("TFormZT_Backup", [](QWidget*, const QStringList&) { return new QDialog; });
    auto admin = open("admin", "");
    prompter.answer(mb::IdCancel);
    admin->close();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?"));
    EXPECT_EQ(prompter.last().flags, 0x123u);
    EXPECT_TRUE(admin->isVisible()) << "Cancel keeps the window open";
    admin->close();  // No closes
    EXPECT_FALSE(admin->isVisible());
    WindowRegistry::Unregister("TFormZT_Backup");
}

namespace {

// A window with unsaved changes: closing asks, and No keeps it open.
class UnsavedWindow : public TChildForm {
public:
    explicit UnsavedWindow(QWidget* owner) : TChildForm(owner, "FormUnsaved", QStringLiteral("未保存")) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
            event->ignore();
            return;
        }
        TChildForm::closeEvent(event);
    }
};

}  // namespace

TEST_F(MainFormTest, AtTheExitUnsavedWindowsAskBeforeTheBackupQuestion)
{
    WindowRegistry::Register("TFormZT_Backup", [](QWidget*, const QStringList&) { return new QDialog; });
    auto admin = open("admin", "");
    QPointer<QWidget> unsaved = new UnsavedWindow(admin.get());
    const QString unsavedQuestion = QStringLiteral("数据还没有保存，您确信要退出吗？");
    const QString backupQuestion = QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?");

    prompter.answerNo();  // the window stays: so does the program, without the backup question
    admin->close();
    ASSERT_EQ(prompter.count(), 1) << prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(prompter.last().text, unsavedQuestion);
    EXPECT_TRUE(unsaved);
    EXPECT_TRUE(admin->isVisible());

    prompter.clear();
    prompter.answerYes();
    prompter.answerNo();
    admin->close();
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(prompter.prompts()[0].text, unsavedQuestion) << "the unsaved changes first";
    EXPECT_EQ(prompter.prompts()[1].text, backupQuestion);
    EXPECT_FALSE(admin->isVisible());
    WindowRegistry::Unregister("TFormZT_Backup");
}

TEST_F(MainFormTest, StartupPromptsRunTheirCommandOnlyThroughItsGuard)
{
    dm->SessionDate = QDate(2024, 5, 7);
    // The reminder window is not registered here: kept off, or it would say so.
    folder.writeFile("Default.ini", "[Remind]\nShow=0\n[GSP]\nExecuteRepair=1\nRepair_Alert_Days=7\nExecuteCheck=1\nCheck_Alert_Days=8\n");
    int opened = 0;
    QString cls;
    for (const MenuEntry& e : MainMenuEntries())
        if (e.Item == "GSP_YHJL")
            cls = e.Class;
    ASSERT_FALSE(cls.isEmpty());
    WindowRegistry::Register(cls, [&opened](QWidget* owner, const QStringList&) {
        ++opened;
        return new TChildForm(owner, "FormGSP_YHJL", QStringLiteral("养护记录"));
    });
    auto admin = open("admin", "");
    prompter.answerYes();
    admin->RunStartupTasks();
    ASSERT_EQ(prompter.count(), 1) << "only today's prompt";
    EXPECT_EQ(prompter.last().text, QStringLiteral("今天该做药品养护了，您打算现在开始养护吗?"));
    EXPECT_EQ(prompter.last().flags, 0x124u);
    EXPECT_EQ(opened, 1);

    auto clerk = open("clerk", "");
    prompter.clear();
    prompter.answerYes();
    clerk->RunStartupTasks();
    EXPECT_EQ(prompter.count(), 0) << "no question whose window the operator may not open";
    EXPECT_EQ(opened, 1);
    WindowRegistry::Unregister(cls);
}

// A command whose window this build lacks tells the user which one: a detail button that clicks
// the disabled item, a factory that makes nothing (child and modal); a start-up prompt for it is
// not asked at all. An item refused for want of the right stays silent.
TEST_F(MainFormTest, AMissingWindowIsSaid)
{
    dm->SessionDate = QDate(2024, 5, 7);
    folder.writeFile("Default.ini", "[Remind]\nShow=0\n[GSP]\nExecuteRepair=1\nRepair_Alert_Days=7\n");
    auto admin = open("admin", "");
    ASSERT_FALSE(WindowRegistry::Has("TFormGSP_YHJL_List"));
    EXPECT_FALSE(enabled(*admin, "GSP_YHJL"));
    prompter.answerYes();
    admin->RunStartupTasks();
    EXPECT_TRUE(prompter.texts().isEmpty()) << "no question whose Yes could open nothing";

    WindowRegistry::Register("TFormCG_RKD", [](QWidget*, const QStringList&) { return nullptr; });
    WindowRegistry::Register("TFormZT_Clear", [](QWidget*, const QStringList&) { return nullptr; });
    auto m = open("admin", "");
    prompter.clear();
    m->RunCommand("CG_RKD");
    m->RunCommand("ZT_Clear");
    EXPECT_EQ(prompter.texts(),
              QStringList({QStringLiteral("[采购入库单]窗口尚未提供！"), QStringLiteral("[账套数据清理]窗口尚未提供！")}));
    WindowRegistry::Unregister("TFormZT_Clear");

    auto clerk = open("clerk", "'XS_XSD'");
    prompter.clear();
    clerk->RunCommand("CG_RKD");
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// The reminder at start-up: with [Remind] Show (default on) and the operator's right to its item,
// shown before the GSP prompts; it closes itself here as soon as it is shown.
TEST_F(MainFormTest, StartupShowsTheReminderOnlyWithShowAndTheRight)
{
    struct Reminder : QDialog {
        Reminder(QWidget* owner, QList<int>& shownAt, const ScriptedPrompter& boxes) : QDialog(owner)
        {
            QTimer::singleShot(0, this, [this, &shownAt, &boxes] {
                if (isVisible())
                    shownAt << boxes.count();
                reject();
            });
        }
    };
    QList<int> shownAt;  // the prompts before each reminder shown
    QWidget* owner = nullptr;
    WindowRegistry::Register("TFormRemind", [&](QWidget* o, const QStringList&) {
        owner = o;
        return new Reminder(o, shownAt, prompter);
    });
    // The GSP prompt is asked only when its window can open.
    WindowRegistry::Register("TFormGSP_YHJL_List", [](QWidget* o, const QStringList&) {
        return new TChildForm(o, "FormGSP_YHJL", QStringLiteral("养护记录"));
    });
    dm->SessionDate = QDate(2024, 5, 7);
    const struct {
        const char* remind;  // the [Remind] section, if any
        const char* login;
        const char* rights;
        bool shown;
    } cases[] = {
        {"", "admin", "", true},
        {"[Remind]\nShow=0\n", "admin", "", false},
        {"[Remind]\nShow=1\n", "clerk", "'FZ_Remind','GSP_YHJL'", true},
        {"", "clerk", "'CG_RKD','GSP_YHJL'", false},
        {"[Remind]\nShow=0\n", "clerk", "'FZ_Remind','GSP_YHJL'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.remind, c.login).toStdString());
        folder.writeFile("Default.ini", QByteArray(c.remind) + "[GSP]\nExecuteRepair=1\nRepair_Alert_Days=7\n");
        shownAt.clear();
        owner = nullptr;
        prompter.clear();
        prompter.answerNo();
        auto m = open(c.login, c.rights);
        m->RunStartupTasks();
        EXPECT_EQ(shownAt, c.shown ? QList<int>{0} : QList<int>{}) << "once, before the GSP prompt";
        if (c.shown) {
            EXPECT_EQ(owner, m.get());
        }
        EXPECT_EQ(prompter.count(), 1);
    }
    WindowRegistry::Unregister("TFormRemind");
    WindowRegistry::Unregister("TFormGSP_YHJL_List");
}

TEST_F(MainFormTest, TheAccountSetSwitchWaitsForOpenWindowsToClose)
{
    int asked = 0;
    WindowRegistry::Register("TFormChangeZT", [&asked](QWidget*, const QStringList&) {
        ++asked;
        return new QDialog;
    });
    auto m = open("admin", "");
    m->RunCommand("CG_RKD");
    m->RunCommand("XT_ChangeZT");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(prompter.last().text, QStringLiteral("[切换账套]前，请先关闭所有已打开的窗口!"));
    m->OpenWindow("CG_RKD")->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    m->RunCommand("XT_ChangeZT");
    EXPECT_EQ(asked, 1);
    WindowRegistry::Unregister("TFormChangeZT");
}

TEST_F(MainFormTest, QuickButtonsFollowTheirMenuItem)
{
    auto m = open("clerk", "'XS_XSD'");
    QAction* purchase = m->ToolBar2->findChild<QAction*>("TB_RKD");
    QAction* sale = m->ToolBar2->findChild<QAction*>("TB_XSD");
    ASSERT_TRUE(purchase && sale);
    EXPECT_FALSE(purchase->isEnabled());
    EXPECT_TRUE(sale->isEnabled());
    EXPECT_TRUE(m->ToolBar2->findChild<QAction*>("TB_Exit")->isEnabled()) << "a button of no item stays usable";

    // Rights given or taken later move the buttons with their items.
    dm->MenuRights = "'CG_RKD'";
    m->ApplyMenuRights();
    EXPECT_TRUE(purchase->isEnabled());
    EXPECT_FALSE(sale->isEnabled());
    purchase->trigger();
    EXPECT_NE(m->OpenWindow("CG_RKD"), nullptr);
}

TEST_F(MainFormTest, TheManualThatIsMissingIsNamed)
{
    auto m = open("admin", "");
    m->RunCommand("Help_Help");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("操作手册[") + folder.path())) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.endsWith(QStringLiteral(".doc]不存在！")));
}

TEST_F(MainFormTest, TheTitleNamesTheCompanyOnlyWhenThereIsOne)
{
    auto m = open("admin", "");
    const QString bare = dm->ProductTitle + QStringLiteral(" Ver26.0813");
    EXPECT_EQ(m->windowTitle(), bare);
    dm->Settings.DWMC = QStringLiteral("康宁大药房");
    m->SetupMainWindow();
    EXPECT_EQ(m->windowTitle(), bare + QStringLiteral(" － 康宁大药房"));
}

TEST_F(MainFormTest, PrinterSetupKeepsTheChoiceForTheRun)
{
    auto m = open("admin", "");
    report::PrinterChoice choice;
    choice.outputFile = folder.path() + "/chosen.pdf";
    choice.orientation = QPageLayout::Landscape;
    report::CurrentPrinter() = choice;

    // The dialog starts from the current choice; cancelling it keeps that.
    testkit::onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QPrintDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->printer()->outputFileName(), choice.outputFile);
        dialog->reject();
    });
    m->RunCommand("XT_PrinterSetup");
    EXPECT_EQ(report::CurrentPrinter().outputFile, choice.outputFile);

    // Accepting it makes what it shows the current printer.
    report::CurrentPrinter() = report::PrinterChoice();
    QString accepted;
    testkit::onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QPrintDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->accept();
        accepted = report::PrinterChoice::From(*dialog->printer()).outputFile;
    });
    m->RunCommand("XT_PrinterSetup");
    EXPECT_FALSE(accepted.isEmpty());  // no system printer here: the dialog prints to a file
    EXPECT_EQ(report::CurrentPrinter().outputFile, accepted);
    EXPECT_EQ(prompter.count(), 0);
    report::CurrentPrinter() = report::PrinterChoice();
}

TEST_F(MainFormTest, CloseGivesTheUpdaterTheDownloadAddressOfTheServiceLine)
{
    dm->IniDefault->WriteString("Install", "CloudDomain2", ".line2.test");
    dm->ServiceLine = 2;
    const QString file = dm->IniDefault->FileName();
    auto m = open("clerk", "");
    m->close();
    const IniFile ini(file);
    EXPECT_EQ(ini.ReadString("Update1", "URL", ""), "https://dl.line2.test");
    EXPECT_EQ(ini.ReadString("Update2", "URL", ""), "https://dl.line2.test");
    EXPECT_EQ(ini.ReadString("Update1", "FileName3", ""), "Resources.dll");
}

TEST_F(MainFormTest, OnlineStoreOrdersOpenTheStoresOrderPage)
{
    testkit::OpenedUrls opened;
    auto m = open("admin", "");
    ASSERT_TRUE(enabled(*m, "FZ_DD"));
    m->RunCommand("FZ_DD");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains("StoreWebAddress"));
    EXPECT_TRUE(opened.urls.isEmpty());
    dm->IniDefault->WriteString("Install", "StoreWebAddress", "https://shop.example.cn/");
    m->RunCommand("FZ_DD");
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl("https://shop.example.cn/#/SalesOrderDownload")});
}

// The insurance commands reach the platform's windows under the procedure's name: a window that
// is no dialog is a tab of the main window, made once and brought forward again; a dialog is run
// and freed.
TEST_F(MainFormTest, InsuranceCommandsKeepAChildWindowAndRunADialog)
{
    int made = 0;
    WindowRegistry::Register("TYB_Nation.ShowXZQH", [&made](QWidget* owner, const QStringList&) {
        ++made;
        return new TChildForm(owner, "FormYB_XZQH", QStringLiteral("医保行政区划"));
    });
    QPointer<QDialog> dialog;
    WindowRegistry::Register("TYB_Nation.ShowMlxz", [&dialog](QWidget* owner, const QStringList&) {
        dialog = new QDialog(owner);
        return dialog.data();
    });
    auto m = open("admin", "");
    ASSERT_TRUE(enabled(*m, "YB_TCQH"));
    m->RunCommand("YB_TCQH");
    m->RunCommand("YB_TCQH");
    EXPECT_EQ(made, 1);
    ASSERT_EQ(m->Pc->count(), 2);
    EXPECT_EQ(m->Pc->tabData(1).toString(), "ts_FormYB_XZQH");
    QPointer<QWidget> tab = m->OpenWindow("YB_TCQH");
    ASSERT_TRUE(tab);
    EXPECT_EQ(m->ChildArea->currentWidget(), tab.data());

    bool ran = false;
    testkit::onNextModal([&](QWidget* d) {
        ran = d == dialog.data();
        static_cast<QDialog*>(d)->reject();
    });
    m->RunCommand("YB_Mlxz");
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dialog) << "the dialog is freed once it ran";
    EXPECT_TRUE(tab) << "the tab stays";

    tab->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tab);
    EXPECT_EQ(m->Pc->count(), 1);
    m->RunCommand("YB_TCQH");
    EXPECT_EQ(made, 2) << "a closed window is made anew";
    WindowRegistry::Unregister("TYB_Nation.ShowXZQH");
    WindowRegistry::Unregister("TYB_Nation.ShowMlxz");
}

namespace {

// An insurance module that only records the hourly upload it is asked for.
struct UploadCall {
    QString dept;
    QDate from, to;
};
QList<UploadCall> uploads;

class UploadingModule : public InsuranceModule {
public:
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
    bool OffersAutoUpload() const override { return true; }
    void AutoUploadInvoicing(const QString& deptId, const QDate& from, const QDate& to) override
    {
        uploads.append({deptId, from, to});
    }
};

TEST_F(MainFormTest, TheHourlyTickUploadsTheOperatorsDepartmentForTheBusinessDayWhileSwitchedOn)
{
    uploads.clear();
    const QString vendor = QStringLiteral("测试医保");
    InsuranceModules::Register(vendor, [] { return std::make_unique<UploadingModule>(); });
    dm->Settings.InsuranceVendor = vendor;
    dm->StartInsuranceModule();
    dm->OperatorDept = QStringLiteral("0102");
    dm->SessionDate = QDate(2026, 3, 5);
    auto main = open("admin", "");

    main->Timer3Timer();  // switched off: nothing
    EXPECT_TRUE(uploads.isEmpty());
    dm->IniDefault->WriteBool(QStringLiteral("JxcUpload"), QStringLiteral("AutoUpload"), true);
    main->Timer3Timer();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().dept, QStringLiteral("0102"));
    EXPECT_EQ(uploads.first().from, QDate(2026, 3, 5));
    EXPECT_EQ(uploads.first().to, QDate(2026, 3, 5));
    EXPECT_EQ(prompter.count(), 0);
    main.reset();
    InsuranceModules::Unregister(vendor);
}

}  // namespace
