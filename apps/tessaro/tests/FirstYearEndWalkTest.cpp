// A new account set through its first year's end: "年终结转" opened from the back office's menu,
// the backup made from its first step, the year carried and cleared, each by keys, and the window
// left by Esc.
#include "AdminWindows.h"
#include "ZT_BackupForm.h"
#include "ZT_JZForm.h"

#include "app/MainForm.h"

#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Names the suite and adds nothing else. The three steps build on one another within one modal
// window, so the whole walk is written inside the handler of that window.
class FirstYearEndWalkTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstYearEndWalkTest, ANewSetBacksUpCarriesAndClearsItsFirstYear)
{
    newset::LogInAdministrator(*dm);
    RegisterAdminWindows();
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("XT_JZ")->isEnabled());
    // A failed ASSERT inside the handler returns from the handler alone. The flag, set on its last
    // line, lets the test body notice a walk that broke off or a window that never opened.
    bool walked = false;
    // Has to be armed before RunCommand, which runs the window to its end before it returns.
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormZT_JZ*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(newset::raised(w));
        EXPECT_EQ(w->edtYear->text(), "2025");
        // The window must open with the focus in the year box, or the Return below would not be a
        // user's first key.
        ASSERT_EQ(QApplication::focusWidget(), w->edtYear);
        QTest::keyClick(w->edtYear, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), w->btnBackup) << "Enter moves on";

        // 第一步: the backup window, its "备份[&B]" pressed, left by Esc.
        bool backedUp = false;
        // A second handler, armed from within the first just before the button is pressed, catches
        // the backup window that opens on top of this one.
        testkit::onNextModal([&](QWidget* b) {
            newset::LeaveModal leaveBackup{b, prompter};
            auto* backup = qobject_cast<TFormZT_Backup*>(b);
            ASSERT_NE(backup, nullptr);
            ASSERT_TRUE(newset::raised(backup));
            backup->BitBtn1->setFocus();
            QTest::keyClick(backup->BitBtn1, Qt::Key_Space);
            EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据备份成功！")});
            QTest::keyClick(newset::focusIn(backup), Qt::Key_Escape);
            backedUp = true;
        });
        QTest::keyClick(w->btnBackup, Qt::Key_Space);
        // Stops here if the backup handler broke off, before the carrying is tried.
        ASSERT_TRUE(backedUp) << prompter.texts().join("|").toStdString();
        // The closed backup window may have left the focus elsewhere, and the Tab below counts
        // from the focused widget of this window.
        ASSERT_TRUE(newset::raised(w));

        // 第二步: the question answered Yes.
        QTest::keyClick(newset::focusIn(w), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w->btnCarry);
        prompter.clear();
        // Given after clear() and just before the key, so the answer is there when the question
        // comes up during the key click.
        prompter.answerYes();
        QTest::keyClick(w->btnCarry, Qt::Key_Space);
        EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("为确保数据安全，在结转前应先备份[2025]年帐套，您确信已经备份了吗？"),
                                                 QStringLiteral("帐套结转成功！")}));

        // 第三步: the clearing's question answered Yes.
        QTest::keyClick(newset::focusIn(w), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w->btnClear);
        prompter.clear();
        prompter.answerYes();
        QTest::keyClick(w->btnClear, Qt::Key_Space);
        // Checked with ASSERT because the two lines below index texts() and need both entries: the
        // question and the report of success.
        ASSERT_EQ(prompter.count(), 2) << prompter.texts().join("|").toStdString();
        EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("为确保数据安全，在清理2025年数据前")));
        EXPECT_EQ(prompter.texts()[1], QStringLiteral("帐套清理成功！"));
        QTest::keyClick(newset::focusIn(w), Qt::Key_Escape);
        walked = true;
    });
    main.RunCommand("XT_JZ");
    EXPECT_TRUE(walked);
    // The carry wrote opening rows dated midnight of 1 January 2026, the first day after the year
    // 2025 shown in the box; a new set gets exactly four.
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM QCWLD_ZB WHERE RQ=:rq", {{"rq", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}})
                  .toInt(),
              4);
    // The set has moved on from 2025 to 2026, with DQYF back at 1.
    EXPECT_EQ(db::scalar(conn(), "SELECT QYND FROM GG_XTBL").toInt(), 2026);
    EXPECT_EQ(db::scalar(conn(), "SELECT DQYF FROM GG_XTBL").toInt(), 1);
    // The main form is a local and dies at the end of this body, while dm belongs to the fixture
    // and lives on; the pointer is dropped first.
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstYearEndWalkTest);
