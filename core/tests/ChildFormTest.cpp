// The child windows' boundary: an error that escapes a handler of a child window, or of anything
// inside it, is told in the window, and the window and the program go on; anywhere else, or while
// a transaction is open, it is left to the program's report and end.
#include "ui/ChildForm.h"

#include "LogFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A child window (a dialog's part: no tab) whose button, inside a panel, runs what the test gives.
class TestWindow : public TChildForm {
public:
    TestWindow() : TChildForm(nullptr, QStringLiteral("TFormTest"), QStringLiteral("测试"), false)
    {
        auto* panel = new QWidget(this);
        button = new QPushButton(QStringLiteral("执行"), panel);
        connect(button, &QPushButton::clicked, this, [this] {
            ++runs;
            if (action)
                action();
        });
        resize(200, 100);
    }
    QPushButton* button;
    std::function<void()> action;
    std::function<void()> closing;
    int runs = 0;
    int resumed = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (closing)
            closing();
        TChildForm::closeEvent(event);
    }
    void resumeAfterError() override { ++resumed; }
};

void fail() { throw std::runtime_error("磁盘已满"); }

}  // namespace

TEST(ChildFormBoundary, AnErrorEscapingAHandlerIsToldAndTheWindowGoesOn)
{
    using Op = TChildForm::Operation;
    struct Case {
        const char* name;
        std::function<void(TestWindow&)> action;
        QString text;
    };
    const std::vector<Case> cases = {
        {"unnamed", [](TestWindow&) { fail(); }, QStringLiteral("操作失败！原因：磁盘已满")},
        {"a database error: the driver's text",
         [](TestWindow&) { throw db::DbError(QStringLiteral("server closed the connection unexpectedly"), true); },
         QStringLiteral("操作失败！原因：server closed the connection unexpectedly")},
        {"named",
         [](TestWindow& w) {
             Op op(&w, QStringLiteral("审核通过失败！"));
             fail();
         },
         QStringLiteral("审核通过失败！原因：磁盘已满")},
        {"the innermost named",
         [](TestWindow& w) {
             Op outer(&w, QStringLiteral("保存失败！"));
             Op inner(&w, QStringLiteral("审核通过失败！"));
             fail();
         },
         QStringLiteral("审核通过失败！原因：磁盘已满")},
        {"an operation that ended before",
         [](TestWindow& w) {
             { Op op(&w, QStringLiteral("保存失败！")); }
             fail();
         },
         QStringLiteral("操作失败！原因：磁盘已满")},
        {"an operation whose error was caught, then another one",
         [](TestWindow& w) {
             try {
                 Op op(&w, QStringLiteral("保存失败！"));
                 fail();
             } catch (const std::exception&) {
             }
             Op op(&w, QStringLiteral("删除失败！"));
             { Op done(&w, QStringLiteral("取消审核失败！")); }
             fail();
         },
         QStringLiteral("删除失败！原因：磁盘已满")},
    };
    testkit::LogFolder log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::ScriptedPrompter prompter;
        TestWindow w;
        w.show();
        w.action = [&] { c.action(w); };
        QTest::mouseClick(w.button, Qt::LeftButton);
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, c.text);
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(prompter.last().flags, unsigned(mb::IconWarning));
        EXPECT_TRUE(prompter.last().hadOwner);
        EXPECT_EQ(w.resumed, 1);
        EXPECT_TRUE(log.today().contains(c.text.section(QStringLiteral("原因："), 1))) << log.today().toStdString();

        // The window is there and answers the next click.
        w.action = nullptr;
        QTest::mouseClick(w.button, Qt::LeftButton);
        EXPECT_EQ(w.runs, 2);
        EXPECT_EQ(prompter.count(), 1);
        EXPECT_TRUE(w.isVisible());
    }
}

TEST(ChildFormBoundary, AClosingThatFailedLeavesTheWindowOpen)
{
    testkit::LogFolder log;
    testkit::ScriptedPrompter prompter;
    TestWindow w;
    w.show();
    w.closing = [] { fail(); };
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("操作失败！原因：磁盘已满"));
    w.closing = nullptr;
    EXPECT_TRUE(w.close());
}

// Outside every child window, or inside a transaction, the boundary leaves the error to the
// program, which reports it and ends.
TEST(ChildFormBoundary, OutsideAChildWindowOrInsideATransactionTheProgramEnds)
{
    testkit::LogFolder log;
    testkit::ScriptedPrompter prompter;
    const auto error = std::make_exception_ptr(std::runtime_error("磁盘已满"));
    TestWindow w;
    QWidget plain;
    auto* inPlain = new QPushButton(&plain);
    EXPECT_FALSE(TChildForm::CatchEscapedException(inPlain, nullptr, error));
    EXPECT_FALSE(TChildForm::CatchEscapedException(nullptr, nullptr, error));
    {
        testkit::TestDatabase database(db::Kind::SQLite);
        db::Transaction t(database.conn());
        EXPECT_FALSE(TChildForm::CatchEscapedException(w.button, nullptr, error));
    }
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(w.resumed, 0);
    EXPECT_TRUE(TChildForm::CatchEscapedException(w.button, nullptr, error));
    EXPECT_EQ(prompter.count(), 1);
}

