/*
 * Runs the message-box helpers against a scripted prompter, so that the text, caption, flags and
 * answered button of a call can be checked without a window. A call to MsgBox reaches the prompter
 * installed at that moment. A box raised by a thread that holds an open transaction is not shown
 * but answered with its default button, and boxes return once the transaction has ended. A
 * worker's box can be handed to the GUI thread, which must keep its event loop turning meanwhile.
 * The last test removes the prompter and clicks a real box.
 */
#include "base/BoxThreads.h"
#include "ui/BLL_2.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"
#include "LogFolder.h"
#include "Modal.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QThread>
#include <QDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using testkit::ScriptedPrompter;

namespace {

// Members are built in the order written and destroyed in reverse: the folder exists before the
// data module that gets its path, and outlives it.
class MessagesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TFormDM dm{dir.path()};
    QWidget owner;
    ScriptedPrompter prompter;
};

}  // namespace

TEST_F(MessagesTest, MsgBoxPassesEverythingUnchangedAndReturnsTheButton)
{
    // One answer is queued for two boxes. The first takes IdNo; the second finds none left and
    // gets its default button, OK.
    prompter.answer(mb::IdNo);
    EXPECT_EQ(MsgBox(&owner, "t", "c", 0x124), mb::IdNo);
    EXPECT_EQ(MsgBox(nullptr, "shown without owner", "c", 0), mb::IdOk);
    // ASSERT, because prompts()[1] is read below and must exist.
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(prompter.prompts()[0].flags, 0x124u);
    EXPECT_TRUE(prompter.prompts()[0].hadOwner);
    EXPECT_FALSE(prompter.prompts()[1].hadOwner);

    // The reason is appended after the word 原因：, and the message keeps its own closing mark.
    MsgBoxWithReason(&owner, QStringLiteral("审核通过失败！"), QStringLiteral("库存不足"), QStringLiteral("提示："), 0x30);
    EXPECT_EQ(prompter.last().text, QStringLiteral("审核通过失败！原因：库存不足"));
    EXPECT_EQ(IifStr(true, "a", "b"), "a");
    EXPECT_EQ(IifStr(false, "a", "b"), "b");
}

// A background worker's box is shown by the GUI thread (which alone may build widgets), and the
// worker gets the button pressed there.
TEST_F(MessagesTest, AWorkersBoxIsShownByTheGuiThread)
{
    // Notes which thread shows the box, then lets the scripted prompter record and answer it as
    // usual.
    struct ThreadOfBox : ScriptedPrompter {
        int showMessage(QWidget* o, const QString& text, const QString& caption, unsigned flags) override
        {
            onGui = QThread::currentThread() == qApp->thread();
            return ScriptedPrompter::showMessage(o, text, caption, flags);
        }
        bool onGui = false;
    } threads;
    threads.answer(mb::IdNo);
    // Zero means that no answer has come yet. The value is atomic because the worker writes it
    // while this thread polls it.
    std::atomic<int> answer{0};
    std::thread worker([&] {
        // Called on the worker itself, before its first box.
        SendBoxesToGuiThread(true);
        answer = MsgBox(&owner, QStringLiteral("继续吗？"), QStringLiteral("提示"), mb::YesNo);
    });
    // This thread has to show the worker's box, so it must process events before it joins. Joining
    // at once would leave both threads waiting for each other.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answer == 0 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    // IdNo can only have come from the scripted answer, as YesNo without a default flag would give
    // Yes.
    EXPECT_EQ(answer, mb::IdNo);
    EXPECT_TRUE(threads.onGui);
    EXPECT_EQ(threads.texts(), QStringList{QStringLiteral("继续吗？")});
}

TEST_F(MessagesTest, ChecksReturnTrueExactlyWhenTheyWarned)
{
    // The check is a lambda so that it runs inside the loop, after the prompter was cleared. The
    // text is compared only for cases that warn, so the others leave it empty.
    struct Case {
        std::function<bool()> check;
        bool warned;
        QString text;
    };
    const QString L = QStringLiteral("供货单位");
    // The table also fixes the edges: -0.0 compares equal to zero and warns, 0.0001 is not rounded
    // down to zero, and "abc" against "abC" differs by case alone.
    const std::vector<Case> cases = {
        {[&] { return WarnIfEmpty(&owner, "", L); }, true, QStringLiteral("请先填写[供货单位]！")},
        {[&] { return WarnIfEmpty(&owner, "  ", L); }, false, {}},  // blanks count as a value
        {[&] { return WarnIfNotChosen(&owner, "", L); }, true, QStringLiteral("请先选择[供货单位]！")},
        {[&] { return WarnIfNotChosen(&owner, "01", L); }, false, {}},
        {[&] { return WarnIfNotSigned(&owner, "", QStringLiteral("质量负责人")); }, true,
         QStringLiteral("[质量负责人]还没有签字！")},
        {[&] { return WarnIfZero(&owner, QStringLiteral("数量"), 0.0); }, true, QStringLiteral("[数量]不能为零！")},
        {[&] { return WarnIfZero(&owner, QStringLiteral("数量"), -0.0); }, true, QStringLiteral("[数量]不能为零！")},
        {[&] { return WarnIfZero(&owner, QStringLiteral("数量"), 0.0001); }, false, {}},
        {[&] { return WarnIf(&owner, true, "text as given"); }, true, "text as given"},
        {[&] { return WarnIf(&owner, false, "x"); }, false, {}},
        {[&] { return WarnIfNotEqual(&owner, "abc", "abC", QStringLiteral("两次密码不一致！")); }, true,
         QStringLiteral("两次密码不一致！")},
        {[&] { return WarnIfNotEqual(&owner, "abc", "abc", "x"); }, false, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Without this, the count would include the boxes of earlier cases.
        prompter.clear();
        EXPECT_EQ(cases[i].check(), cases[i].warned) << "case " << i;
        if (cases[i].warned) {
            // Stops the test before last() is asked of a prompter that recorded nothing.
            ASSERT_EQ(prompter.count(), 1) << "case " << i;
            EXPECT_EQ(prompter.last().text, cases[i].text) << "case " << i;
            EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
            EXPECT_EQ(prompter.last().flags, 0x30u);
        } else {
            EXPECT_EQ(prompter.count(), 0) << "case " << i;
        }
    }
}

TEST_F(MessagesTest, ExpiryCheckAgainstTheBusinessDate)
{
    // The business date is fixed here, so the results do not depend on the computer's clock.
    dm.SessionDate = QDate(2024, 5, 15);
    const QString L = QStringLiteral("许可证效期");
    struct Case { QString value; int check; bool warned; QString text; };
    // With check 1 a day before 2024-05-15 warns, even with a time of 23:59:59, since the day
    // alone decides. Checks 0 and 2 let the past date through, yet 0 still refuses "soon" for its
    // format. The entries 长期 and "-" pass although they are no dates.
    const std::vector<Case> cases = {
        {"", 1, true, QStringLiteral("请先填写[许可证效期]！")},
        {QStringLiteral("长期"), 1, false, {}},
        {"-", 1, false, {}},
        {"2024-13-01", 1, true, QStringLiteral("[许可证效期]格式不正确！")},
        {"soon", 0, true, QStringLiteral("[许可证效期]格式不正确！")},
        {"2024-05-15", 1, false, {}},  // today is not expired
        {"2024-05-14", 1, true, QStringLiteral("[许可证效期]已过期！")},
        {"2024-05-14", 0, false, {}},
        {"2024-05-14", 2, false, {}},
        {"2024-05-14 23:59:59", 1, true, QStringLiteral("[许可证效期]已过期！")},
    };
    for (const Case& c : cases) {
        prompter.clear();
        EXPECT_EQ(WarnIfBadExpiry(&owner, c.value, L, c.check), c.warned) << c.value.toStdString();
        EXPECT_EQ(prompter.count(), c.warned ? 1 : 0) << c.value.toStdString();
        if (c.warned) {
            EXPECT_EQ(prompter.last().text, c.text) << c.value.toStdString();
        }
    }
}

// With an empty label a failed conversion is told by the return value alone; with a label it also
// shows a box naming the field.
TEST_F(MessagesTest, ConvertersAreTrueWhenValidAndWarnOnlyWithALabel)
{
    EXPECT_TRUE(IsValidDateText(&owner, "2024-05-06", ""));
    EXPECT_TRUE(IsValidDateText(&owner, "2024-5-6 10:11:12", ""));
    EXPECT_FALSE(IsValidDateText(&owner, "2024/05/06", ""));
    EXPECT_FALSE(IsValidDateText(&owner, "2024-02-30", ""));
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_FALSE(IsValidDateText(&owner, "", QStringLiteral("日期")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("[日期]不是合法的日期！"));

    prompter.clear();
    // 42 marks the variable: a failed conversion must leave it as it was, and only the valid "-17"
    // may replace it.
    int n = 42;
    EXPECT_FALSE(TryTextToInt(&owner, "12a", "", n));
    EXPECT_EQ(n, 42);
    EXPECT_FALSE(TryTextToInt(&owner, "3000000000", "", n));  // beyond 32 bits
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_TRUE(TryTextToInt(&owner, "-17", "", n));
    EXPECT_EQ(n, -17);
    EXPECT_FALSE(IsValidIntText(&owner, "1.5", QStringLiteral("件数")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("[件数]不是合法的整数！"));

    // 9 plays the same part for the decimal. A comma is not taken as the decimal point, and "inf"
    // is refused although C's own parser reads it as a number.
    double d = 9;
    EXPECT_FALSE(TryTextToFloat(&owner, "1,5", "", d));
    EXPECT_FALSE(TryTextToFloat(&owner, "inf", "", d));
    EXPECT_DOUBLE_EQ(d, 9);
    EXPECT_TRUE(TryTextToFloat(&owner, "12.75", "", d));
    EXPECT_DOUBLE_EQ(d, 12.75);
    EXPECT_FALSE(TryTextToFloat(&owner, "", QStringLiteral("单价"), d));
    EXPECT_EQ(prompter.last().text, QStringLiteral("[单价]不是合法的小数！"));
}

TEST_F(MessagesTest, NoticesErrorBoxesAndQuestions)
{
    // An empty caption is replaced by 提示信息.
    ShowMessageInfo(nullptr, "shown even without owner", "");
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示信息"));
    EXPECT_EQ(prompter.last().flags, 0u);
    ShowSaveSucceeded(&owner);
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    // The last argument chooses the wording: true speaks of the current row, false asks in general
    // terms.
    PromptFillIn(&owner, QStringLiteral("数量"), true);
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的[数量]还没有填呢！"));
    PromptChoose(&owner, QStringLiteral("仓库"), false);
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先选择[仓库]"));

    prompter.clear();
    // Unlike ShowMessageInfo above, these three stay silent without an owner. AskYesNo then
    // returns false, so a caller does not go ahead on a question nobody saw.
    ShowErrorBox(nullptr, "hidden", "detail");
    ShowWarningBox(nullptr, "hidden");
    EXPECT_FALSE(AskYesNo(nullptr, "never asked"));
    EXPECT_EQ(prompter.count(), 0);

    // An empty detail adds nothing, not even the separator. With a detail, as in the delete below,
    // a full-width comma joins the two parts after the message's own mark.
    ShowErrorBox(&owner, QStringLiteral("保存失败！"), "");
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存失败！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
    ShowDeleteFailed(&owner, QStringLiteral("已被引用"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("删除失败！，已被引用"));

    EXPECT_FALSE(ConfirmDeleteRow(&owner));  // Enter takes the default button: No
    EXPECT_EQ(prompter.last().flags, 0x124u);
    EXPECT_EQ(prompter.last().caption, QStringLiteral("询问信息"));
    prompter.answerYes();
    EXPECT_TRUE(ConfirmExitUnsaved(&owner));
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
}

// ---- No box while a transaction is open ----------------------------------------------------

namespace {

// Stands for the programs' prompter: counts what it would have shown, refuses as the base does.
class CountingPrompter : public Prompter {
public:
    // Keeps the prompter it replaces and puts it back when destroyed, so nested prompters must end
    // in the reverse order of their creation.
    CountingPrompter() : previous_(installPrompter(this)) {}
    ~CountingPrompter() override { installPrompter(previous_); }
    int showMessage(QWidget*, const QString&, const QString&, unsigned) override
    {
        ++shown;
        // Yes is an answer that no refused box in these tests gets, so it tells a shown box from a
        // refused one.
        return mb::IdYes;
    }
    int shown = 0;

private:
    Prompter* previous_;
};

// Holds no prompter of its own, because each test installs the kind whose behaviour it examines.
class RefusedBoxTest : public ::testing::Test {
protected:
    QString log() const { return logFolder.today(); }
    testkit::LogFolder logFolder;
    testkit::TestDatabase database{db::Kind::SQLite};
};

}  // namespace

TEST_F(RefusedBoxTest, TheProgramsPrompterLogsAndAnswersTheDefaultButton)
{
    CountingPrompter prompter;
    {
        // The block bounds the transaction: boxes inside it are refused, those after it are shown.
        db::Transaction t(database.conn());
        // DefaultButton2 makes No the default of Yes and No. The OkCancel box below has no such
        // flag, so its first button, OK, is the answer.
        EXPECT_EQ(MsgBox(nullptr, QStringLiteral("删除吗？"), QStringLiteral("提示"),
                         mb::YesNo | mb::IconQuestion | mb::DefaultButton2),
                  mb::IdNo);
        EXPECT_EQ(MsgBox(nullptr, "saved", QStringLiteral("提示"), mb::OkCancel), mb::IdOk);
        EXPECT_EQ(prompter.shown, 0);
        t.commit();
    }
    // The refused texts must be found in the log, since the user never saw them.
    EXPECT_TRUE(log().contains(QStringLiteral("删除吗？"))) << log().toStdString();
    EXPECT_TRUE(log().contains("saved"));

    EXPECT_EQ(MsgBox(nullptr, "after", "c", mb::YesNo), mb::IdYes);
    EXPECT_EQ(prompter.shown, 1) << "shown again once no transaction is open";
}

// A worker's posting (its own connection, its own thread) holds back only the worker's boxes: the
// GUI thread's question is still shown and answered by the user, not by its default button.
TEST_F(RefusedBoxTest, OnlyTheThreadThatHoldsTheTransactionHasItsBoxesRefused)
{
    testkit::ScriptedPrompter prompter;
    // The two flags order the threads: the question below is asked only after the worker's box was
    // refused, and the worker keeps its transaction open until the question is answered.
    std::atomic<bool> open{false}, release{false};
    int workerAnswer = 0;
    std::thread worker([&] {
        // Declared before the transaction, so the connection is destroyed after it.
        auto c = database.connect();
        db::Transaction t(*c);
        // The scripted prompter reports a refused box as a test failure, which this macro expects
        // and absorbs. It catches only failures of its own thread, so it has to stand inside the
        // worker.
        EXPECT_NONFATAL_FAILURE(workerAnswer = MsgBox(nullptr, QStringLiteral("工作线程的提示"), "c",
                                                      mb::YesNo | mb::DefaultButton2),
                                "工作线程的提示");
        open = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!open)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Yes differs from the default button, No, so the result shows that the question was really
    // put.
    prompter.answerYes();
    EXPECT_EQ(MsgBox(nullptr, QStringLiteral("删除吗？"), QStringLiteral("提示"),
                     mb::YesNo | mb::IconQuestion | mb::DefaultButton2),
              mb::IdYes);
    // Must come before the join, as the worker loops until it is set.
    release = true;
    worker.join();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("删除吗？")});
    // A plain int is enough, because it is read only after the join.
    EXPECT_EQ(workerAnswer, mb::IdNo);
}

TEST_F(RefusedBoxTest, TheScriptedPrompterFailsTheTest)
{
    testkit::ScriptedPrompter prompter;
    {
        // Never committed, so leaving the block rolls it back; boxes must come back after that as
        // they do after a commit.
        db::Transaction t(database.conn());
        int answer = 0;
        EXPECT_NONFATAL_FAILURE(answer = MsgBox(nullptr, QStringLiteral("库存不足"), QStringLiteral("提示"),
                                                mb::YesNoCancel | mb::DefaultButton3),
                                "库存不足");
        // The third button of Yes, No and Cancel is the default here.
        EXPECT_EQ(answer, mb::IdCancel);
        // A refused box is not recorded among the prompts.
        EXPECT_EQ(prompter.count(), 0);
    }
    MsgBox(nullptr, "after the rollback", "c", mb::Ok);
    EXPECT_EQ(prompter.count(), 1);
}

TEST(PendingMessages, KeptFirstAndShownLaterAsTheBoxWouldBe)
{
    testkit::ScriptedPrompter prompter;
    PendingMessage kept;
    EXPECT_TRUE(kept.isEmpty());
    // An empty message shows no box and answers OK.
    EXPECT_EQ(MsgBox(nullptr, kept), mb::IdOk);
    // Keeping a message answers at once with its default button, here the second, No.
    EXPECT_EQ(MsgBoxOrKeep(nullptr, &kept, "first", "c1", mb::YesNo | mb::DefaultButton2), mb::IdNo);
    // The first message kept wins: this one is dropped, yet still answers with its own default.
    EXPECT_EQ(MsgBoxOrKeep(nullptr, &kept, "second", "c2", mb::Ok), mb::IdOk);
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(kept.text, "first");
    EXPECT_EQ(kept.caption, "c1");
    EXPECT_EQ(kept.flags, unsigned(mb::YesNo | mb::DefaultButton2));

    prompter.answerYes();
    // Shown now with its own flags, the kept question takes the user's Yes instead of the earlier
    // No.
    EXPECT_EQ(MsgBox(nullptr, kept), mb::IdYes);
    // With no place to keep it, the message is shown right away.
    EXPECT_EQ(MsgBoxOrKeep(nullptr, nullptr, "shown", "c3", mb::IconError), mb::IdOk);
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(prompter.prompts()[0].text, "first");
    EXPECT_EQ(prompter.prompts()[0].flags, unsigned(mb::YesNo | mb::DefaultButton2));
    EXPECT_EQ(prompter.prompts()[1].caption, "c3");
}

// The programs' own box over a modal dialog is modal to that dialog, which holds the rest of the
// program already; over an ordinary window, or without an owner, it holds the whole program.
TEST(ProgramsPrompter, ABoxOverAModalDialogIsModalToThatDialog)
{
    // With no prompter installed, MsgBox builds a real QMessageBox. The former prompter is put
    // back at the end for the tests that follow.
    Prompter* previous = installPrompter(nullptr);
    QWidget window;
    window.show();
    QDialog dialog;
    // Set before show(), since Qt does not apply a change of modality to a visible window.
    dialog.setModal(true);
    dialog.show();
    struct Case {
        QWidget* owner;
        Qt::WindowModality modality;
    };
    for (const Case c : {Case{&dialog, Qt::WindowModal}, Case{&window, Qt::ApplicationModal}, Case{nullptr, Qt::ApplicationModal}}) {
        // No case expects NonModal, so a box that never appeared fails the comparison below.
        Qt::WindowModality seen = Qt::NonModal;
        QWidget* parent = &window;
        // Registered before MsgBox, which does not return until a button is pressed; the callback
        // reads the box and then clicks its only button.
        testkit::onNextModal([&](QWidget* box) {
            seen = box->windowModality();
            parent = box->parentWidget();
            auto* message = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(message, nullptr);
            message->buttons().first()->click();
        });
        EXPECT_EQ(MsgBox(c.owner, QStringLiteral("保存成功！"), QStringLiteral("提示："), mb::Ok), mb::IdOk);
        EXPECT_EQ(seen, c.modality);
        EXPECT_EQ(parent, c.owner);
    }
    installPrompter(previous);
}
