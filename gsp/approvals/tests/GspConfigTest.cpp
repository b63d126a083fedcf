// The GSP reminder settings dialog over the workstation's Default.ini: what it shows and writes,
// what a bad day stops, what cancelling keeps, and that the start-up task reads what it wrote.
#include "GSP_ConifgForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "app/MainForm.h"
#include "base/IniFile.h"
#include "ui/ChildForm.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// The order counts as well as the names: the first test compares this list with what ReadSection
// returns after a save, so a key the dialog gains must be put in here at the place where it is
// written.
const QStringList kKeys{"ExecuteRepairPlan", "ExecuteRepair",    "RepairPlan_Alert_Days", "Repair_Alert_Days",
                        "RepairCommon",      "RepairImportant",  "ExecuteCheckPlan",      "ExecuteCheck",
                        "CheckPlan_Alert_Days", "Check_Alert_Days"};

class GspConfigTest : public testkit::DataModuleTest {
protected:
    QString key(const QString& name) { return dm->IniDefault->ReadString("GSP", name, "<none>"); }
    // Whole file as raw bytes, so comparing before and after notices a write to any section, not
    // only to GSP. A file that cannot be opened reads as empty, the same as one without content.
    QByteArray file()
    {
        QFile f(dm->IniDefault->FileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Focus and key checks need an active window. The assertion leaves only this helper, not the
    // calling test, and a fatal gtest assertion requires the void return type.
    static void shown(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

TEST_P(GspConfigTest, WithoutTheSectionConfirmingWritesAllTenKeysWithTheDialogsDays)
{
    // Precondition for the defaults: with stored keys the dialog would show those instead.
    ASSERT_FALSE(dm->IniDefault->SectionExists("GSP"));
    TFormGSP_Conifg w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("GSP提醒设置"));
    for (QCheckBox* box : {w.CheckBox1, w.CheckBox2, w.CheckBox3, w.CheckBox4, w.CheckBox5, w.CheckBox6})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    w.btSure->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The untouched days have to pass the dialog's own whole-number check, so confirming at once
    // asks and tells nothing.
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(dm->IniDefault->ReadSection("GSP"), kKeys) << "in the dialog's order";
    // An unchecked box is written as "0" rather than left out. The two plan days start at 1 and
    // the two execution days at 15.
    const struct {
        const char* key;
        const char* value;
    } written[] = {{"ExecuteRepairPlan", "0"}, {"ExecuteRepair", "0"},    {"RepairPlan_Alert_Days", "1"},
                   {"Repair_Alert_Days", "15"}, {"RepairCommon", "0"},     {"RepairImportant", "0"},
                   {"ExecuteCheckPlan", "0"},  {"ExecuteCheck", "0"},     {"CheckPlan_Alert_Days", "1"},
                   {"Check_Alert_Days", "15"}};
    for (const auto& k : written)
        EXPECT_EQ(key(k.key), QString::fromLatin1(k.value)) << k.key;
}

TEST_P(GspConfigTest, TheDialogShowsTheKeysAndWritesWhatIsEntered)
{
    // Only some keys are stored, so one dialog shows both sources: 31 comes from the file, while
    // the days 1 and 15 below are defaults.
    dm->IniDefault->WriteString("GSP", "ExecuteRepair", "1");
    dm->IniDefault->WriteString("GSP", "Repair_Alert_Days", "31");
    dm->IniDefault->WriteString("GSP", "RepairImportant", "1");
    dm->IniDefault->WriteString("GSP", "GenerateDHD", "1");  // the options window's, kept
    TFormGSP_Conifg w(nullptr, *dm);
    EXPECT_TRUE(w.CheckBox2->isChecked());
    EXPECT_EQ(w.Edit_Repair_Day->text(), "31");
    EXPECT_TRUE(w.CheckBox4->isChecked());
    EXPECT_EQ(w.Edit_RepairPlan_Day->text(), "1");
    EXPECT_EQ(w.Edit_Check_Day->text(), "15");
    w.CheckBox2->setChecked(false);
    w.CheckBox5->setChecked(true);
    w.Edit_CheckPlan_Day->setText("40");  // never a day of a month: taken as typed
    w.btSure->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Clearing the box replaces the stored "1" by "0"; the day nobody touched is written back as
    // it was.
    EXPECT_EQ(key("ExecuteRepair"), "0");
    EXPECT_EQ(key("Repair_Alert_Days"), "31");
    EXPECT_EQ(key("RepairImportant"), "1");
    EXPECT_EQ(key("ExecuteCheckPlan"), "1");
    EXPECT_EQ(key("CheckPlan_Alert_Days"), "40");
    // The section is shared with another window, so a save that erased it and wrote it anew would
    // lose this key.
    EXPECT_EQ(key("GenerateDHD"), "1");
}

TEST_P(GspConfigTest, ADayThatIsNoWholeNumberIsRefusedAndNothingIsWritten)
{
    const struct {
        const char* edit;
        const char* text;
        const char* told;
    } cases[] = {
        {"Edit_RepairPlan_Day", "", "[养护计划制作日期]不是合法的整数！"},
        {"Edit_Repair_Day", "1.5", "[养护计划执行日期]不是合法的整数！"},
        {"Edit_CheckPlan_Day", "一", "[陈列药品检查计划制作日期]不是合法的整数！"},
        {"Edit_Check_Day", "15日", "[陈列药品检查计划执行日期]不是合法的整数！"},
    };
    // Gives the file a GSP section to lose, so an unchanged file means more than one that was
    // empty all along.
    dm->IniDefault->WriteString("GSP", "Check_Alert_Days", "20");
    const QByteArray before = file();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        TFormGSP_Conifg w(nullptr, *dm);
        shown(w);
        // A valid change beside the bad day: if boxes were written before the days are checked,
        // the file would differ from its earlier bytes.
        w.CheckBox1->setChecked(true);
        // A bad day after this one's is not reached: the first is told.
        w.Edit_Check_Day->setText(w.Edit_Check_Day->objectName() == QLatin1String(c.edit) ? "" : "x");
        // In the first three cases Edit_Check_Day now holds "x", a second bad day, yet one message
        // is expected. In the last case it is the edit under test, and its "" is replaced by "15日"
        // below.
        auto* edit = w.findChild<QLineEdit*>(QString::fromLatin1(c.edit));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(c.text));
        prompter.clear();
        w.btSure->click();
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.told)});
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        EXPECT_TRUE(w.isVisible()) << "the dialog stays open";
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(file(), before);
        w.reject();
    }
}

TEST_P(GspConfigTest, CancelOrEscapeWritesNothing)
{
    const QByteArray before = file();
    for (const bool escape : {false, true}) {
        TFormGSP_Conifg w(nullptr, *dm);
        shown(w);
        // Something has to be changed first, or an unchanged file would prove nothing about
        // leaving.
        w.CheckBox3->setChecked(true);
        w.Edit_Repair_Day->setText("9");
        if (escape)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.btExit->click();
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(file(), before) << (escape ? "Esc" : "取消");
    }
}

// The maintenance record list's button opens the dialog by its class name, modally; what it saves
// the next start-up reads: today's execution day asks about maintenance.
TEST_P(GspConfigTest, OpenedByNameItsSavedDayPromptsAtTheNextStart)
{
    RegisterGspConfigWindow();
    ASSERT_TRUE(WindowRegistry::Has("TFormGSP_Conifg"));
    dm->IniDefault->WriteString("Remind", "Show", "0");
    // The 7th matches the day typed into the dialog below, which is what makes the start-up
    // question due.
    dm->SessionDate = QDate(2026, 6, 7);
    // Set up before RunModal, which does not return until the dialog is closed; the steps inside
    // run while it is open.
    testkit::onNextModal([](QWidget* m) {
        auto* w = qobject_cast<TFormGSP_Conifg*>(m);
        ASSERT_NE(w, nullptr);
        w->CheckBox2->setChecked(true);
        w->Edit_Repair_Day->setText("7");
        QTest::keyClick(w->btSure, Qt::Key_O, Qt::AltModifier);
    });
    EXPECT_TRUE(WindowRegistry::RunModal("TFormGSP_Conifg", nullptr));
    EXPECT_EQ(key("ExecuteRepair"), "1");
    EXPECT_EQ(key("Repair_Alert_Days"), "7");

    // The list the question offers, where this build has none.
    const QString list = QStringLiteral("TFormGSP_YHJL_List");
    // The registry is reached through static calls and outlives this test, so only an entry
    // registered here is removed again at the end.
    const bool standIn = !WindowRegistry::Has(list);
    if (standIn)
        WindowRegistry::Register(list, [](QWidget* owner, const QStringList&) -> QWidget* {
            return new TChildForm(owner, "FormGSP_YHJL_List", QStringLiteral("药品养护记录"));
        });
    {
        TFormMain main;
        prompter.clear();
        prompter.answerNo();
        main.RunStartupTasks();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("今天该做药品养护了，您打算现在开始养护吗?")});
    }
    if (standIn)
        WindowRegistry::Unregister(list);
}

INSTANTIATE_BOTH_KINDS(GspConfigTest);

}  // namespace
