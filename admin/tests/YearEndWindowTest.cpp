/*
 * Drives the year-end window through its buttons and checks both what the prompter was told and
 * what the database holds afterwards. The fixture sets the session in March 2026, so the window
 * proposes 2025 and a carry writes documents dated 2026-01-01. A question nobody answers counts as
 * No, which is why answerYes comes before a click that is meant to go through. The steps depend on
 * one another: clearing is refused until the year has been carried and a backup is on record.
 */
#include "YearEnd.h"
#include "ZT_JZForm.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include "DataModuleTest.h"
#include "Modal.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The time is fixed at midnight because carriedDocuments compares RQ for equality, so a time of
// day here would match no document.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

class YearEndWindow : public testkit::DataModuleTest {
protected:
    // The base preparation runs first, so the session values set here are the last word on dm. The
    // session year less one, 2026 - 1, is the 2025 the window starts with.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "管理员";
        dm->OperatorCode = "0000";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2026, 3, 2);
    }
    // Parameter names are given without the colon that the SQL puts before them, as in "rq" for
    // :rq.
    int count(const QString& sql, const QList<QPair<QString, QVariant>>& params = {})
    {
        return db::scalar(conn(), sql, params).toInt();
    }
    // Measures how much was carried: 4 after a whole carry, 3 after btnSection4 alone, 0 after a
    // failed or declined one.
    int carriedDocuments() { return count("select count(*) from QCWLD_ZB where RQ=:rq", {{"rq", at(2026, 1, 1)}}); }
};

TEST_P(YearEndWindow, ShowsTheStepsAndTheModes)
{
    // The title, year and captions are read before show(), so the constructor must already have
    // set them.
    TFormZT_JZ w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "帐套年终结转");
    EXPECT_EQ(w.edtYear->text(), "2025");  // the year before the session's
    const QList<std::pair<QPushButton*, QString>> steps{{w.btnBackup, "第一步：备份帐套"},
                                                        {w.btnCarry, "第二步：帐套结转"},
                                                        {w.btnClear, "第三步：清理帐套"},
                                                        {w.btnExit, "第四步：退    出"}};
    for (const auto& [button, caption] : steps)
        EXPECT_EQ(button->text(), caption);
    EXPECT_EQ(w.lblBackup->text(), "用于在结转失败时，恢复数据。");
    EXPECT_EQ(w.lblCarry->text(), "用于将“结转数据所属年度”的库存药品、应收应付余额及会计科目余额结转至下一年度。");
    EXPECT_EQ(w.lblClear->text(), "用于将“结转数据所属年度”的业务数据清空，以便开始进行下一会计年度的业务处理。");
    const QList<QPushButton*> sections{w.btnSection1, w.btnSection2, w.btnSection3, w.btnSection4, w.btnSection5};
    const QStringList captions{"库存结存", "科目余额结转", "应收应付结转", "往来余额结转", "重置会计期间"};
    // isVisible() is false for any child of a hidden window. Without show() the checks for hidden
    // section buttons would pass whatever the mode, and those after rbSection would fail.
    w.show();
    EXPECT_TRUE(w.rbALL->isChecked());
    EXPECT_EQ(w.CarryMode, "all");
    EXPECT_TRUE(w.btnCarry->isEnabled());
    for (int i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i]->text(), captions[i]);
        EXPECT_FALSE(sections[i]->isVisible());
    }
    // The two modes exclude each other: choosing sections reveals the five buttons and disables
    // btnCarry, and going back to rbALL enables it again.
    w.rbSection->click();
    EXPECT_FALSE(w.btnCarry->isEnabled());
    for (QPushButton* b : sections)
        EXPECT_TRUE(b->isVisible());
    w.rbALL->click();
    EXPECT_TRUE(w.btnCarry->isEnabled());
    EXPECT_EQ(w.CarryMode, "all");
    // Enter moves on; Escape leaves.
    w.activateWindow();
    // An assertion, since keyboard focus needs an active window: without one focusWidget() may be
    // null and the Escape below would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.edtYear->setFocus();
    QTest::keyClick(w.edtYear, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), w.edtYear);
    // Escape goes to whichever widget Enter moved to, so leaving has to work from a child and not
    // just from the window itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_P(YearEndWindow, TheCarryAsksFirstAndTellsTheOutcome)
{
    TFormZT_JZ w(nullptr, *dm);
    w.edtYear->clear();
    w.btnCarry->click();
    // Comparing the whole list also proves that the backup question did not follow the warning.
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[结转数据所属年度]!"});
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);

    w.edtYear->setText("2025");
    prompter.clear();
    w.btnCarry->click();  // the question's default is No
    EXPECT_EQ(prompter.texts(), QStringList{"为确保数据安全，在结转前应先备份[2025]年帐套，您确信已经备份了吗？"});
    EXPECT_EQ(prompter.last().caption, "提示");
    EXPECT_EQ(prompter.last().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
    EXPECT_EQ(carriedDocuments(), 0);

    // A failure rolls back and names its reason, whatever kind of error it is.
    const std::function<void()> failures[] = {
        [] { throw db::DbError("磁盘已满"); },
        [] { throw std::runtime_error("磁盘已满"); },
    };
    for (const auto& fail : failures) {
        // The hook receives the section's name and throws for kPeriod alone. The count of 0 after
        // it shows that no documents of the other sections stay behind.
        yearend::SetSectionHookForTests([&](const QString& section) {
            if (section == yearend::kPeriod)
                fail();
        });
        prompter.clear();
        prompter.answerYes();
        w.btnCarry->click();
        // The hook is set outside the window and would stay in force, making the successful carry
        // further down fail too.
        yearend::SetSectionHookForTests({});
        EXPECT_EQ(prompter.texts().last(), "帐套结转失败！原因：磁盘已满");
        EXPECT_EQ(carriedDocuments(), 0);
    }

    prompter.clear();
    prompter.answerYes();
    w.btnCarry->click();
    EXPECT_EQ(prompter.texts().last(), "帐套结转成功！");
    EXPECT_EQ(carriedDocuments(), 4);
    EXPECT_EQ(db::scalar(conn(), "select QYND from GG_XTBL").toInt(), 2026);

    // Again: refused, with the sections already carried.
    prompter.clear();
    prompter.answerYes();
    // Yes is ready here as well, so the refusal comes from the year's state and not from the
    // answer. A count still at 4 means nothing was carried twice.
    w.btnCarry->click();
    EXPECT_TRUE(prompter.texts().last().contains("2025年已经结转过")) << prompter.texts().last().toStdString();
    EXPECT_EQ(carriedDocuments(), 4);
}

TEST_P(YearEndWindow, ASectionButtonCarriesItsSectionOnly)
{
    TFormZT_JZ w(nullptr, *dm);
    w.show();
    w.rbSection->click();
    prompter.answerYes();
    w.btnSection4->click();
    EXPECT_EQ(w.CarryMode, "wlye");
    EXPECT_EQ(prompter.texts().last(), "帐套结转成功！");
    // Three of the four documents belong to this section. The empty QCKMD_ZB and the unchanged
    // QYND show that the others did not run.
    EXPECT_EQ(carriedDocuments(), 3);
    EXPECT_EQ(count("select count(*) from QCKMD_ZB"), 0);
    EXPECT_NE(db::scalar(conn(), "select QYND from GG_XTBL").toInt(), 2026);
    prompter.answerYes();
    // The period can be reset although sections 1 to 3 were never carried, so the buttons do not
    // enforce an order here.
    w.btnSection5->click();
    EXPECT_EQ(prompter.texts().last(), "帐套结转成功！");
    EXPECT_EQ(db::scalar(conn(), "select QYND from GG_XTBL").toInt(), 2026);
}

TEST_P(YearEndWindow, TheClearingNeedsTheCarryAndABackupAndAsksNamingTheTables)
{
    // Prepares one table to clear: XSD_ZB is flagged in GG_TB_ZB and gets a row dated 2025-05-01,
    // inside the year. The counts of 1 and then 0 follow that row.
    db::exec(conn(), "update GG_TB_ZB set IsEnd=:t where TableName=:n", {{"t", "T"}, {"n", "XSD_ZB"}});
    db::exec(conn(), "insert into XSD_ZB (ID, RQ, SH) values ('S1', :rq, 'T')", {{"rq", at(2025, 5, 1)}});
    TFormZT_JZ w(nullptr, *dm);
    w.btnClear->click();
    EXPECT_EQ(prompter.texts(), QStringList{"2025年还没有结转，不能清理帐套！"});
    prompter.answerYes();
    w.btnCarry->click();
    ASSERT_EQ(prompter.texts().last(), "帐套结转成功！");
    prompter.clear();
    w.btnClear->click();
    EXPECT_TRUE(prompter.texts().last().contains("还没有备份记录"));
    // This log row is all that changes between the refusal above and the question below.
    db::exec(conn(), "insert into GG_LOG_BF (BF_TIME, BF_FILE) values (:t, 'a.bak')", {{"t", at(2026, 1, 2)}});
    prompter.clear();
    w.btnClear->click();  // No by default
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("为确保数据安全，在清理2025年数据前，请您确认已经结转成功，继续吗？"));
    EXPECT_TRUE(prompter.last().text.contains("XSD_ZB")) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
    EXPECT_EQ(count("select count(*) from XSD_ZB"), 1);
    prompter.answerYes();
    w.btnClear->click();
    EXPECT_EQ(prompter.texts().last(), "帐套清理成功！");
    EXPECT_EQ(count("select count(*) from XSD_ZB"), 0);
    // Clearing 2025 must spare the opening documents, which are dated 2026-01-01.
    EXPECT_EQ(carriedDocuments(), 4);
}

TEST_P(YearEndWindow, TheBackupStepOpensTheBackupWindowOrNamesItMissing)
{
    TFormZT_JZ w(nullptr, *dm);
    // The registry is shared beyond this window, so the entry is removed first to start from a
    // known state.
    WindowRegistry::Unregister("TFormZT_Backup");
    w.btnBackup->click();
    EXPECT_EQ(prompter.texts(), QStringList{"[数据备份]窗口尚未提供！"});
    bool opened = false;
    WindowRegistry::Register("TFormZT_Backup", [](QWidget* owner, const QStringList&) {
        auto* d = new QDialog(owner);
        d->setObjectName("backup");
        return d;
    });
    // Must be set before the click, because a modal dialog holds up the click until it closes; the
    // callback closes it with reject().
    testkit::onNextModal([&](QWidget* d) {
        opened = d->objectName() == "backup";
        qobject_cast<QDialog*>(d)->reject();
    });
    w.btnBackup->click();
    EXPECT_TRUE(opened);
    WindowRegistry::Unregister("TFormZT_Backup");
}

// TEST_P bodies run only once instantiated, so the cases above depend on this line.
INSTANTIATE_BOTH_KINDS(YearEndWindow);

}  // namespace
