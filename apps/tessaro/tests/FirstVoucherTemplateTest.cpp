// A new account set's first voucher template, by keys from the voucher entry window's tree:
// two accounts kept in the chart first, then 新增模板 opens the template manager, where the
// template and its two lines are typed in and saved; 刷新列表 shows it, and a click on it fills
// a new voucher, which is saved.
#include "Accounts.h"
#include "MasterDataWindows.h"

#include "BookkeepingWindows.h"
#include "ZW_JzpzForm.h"
#include "ZW_JzpzMBForm.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

class FirstVoucherTemplateTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        newset::LogInAdministrator(*dm);
        RegisterMasterDataWindows();
        RegisterBookkeepingWindows();
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    void TearDown() override
    {
        if (dm)
            dm->MainForm = nullptr;
        main.reset();
        DataModuleTest::TearDown();
    }
    static void typeText(QWidget* window, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, newset::Focused(window), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(newset::Focused(window), Qt::Key_Return);
    }
    static void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(newset::Focused(window), k, m);
    }
    // Down the focused tree to the node of the key.
    static void downTo(QTreeWidget* tree, const QString& nodeKey)
    {
        for (int i = 0; i < 10 && tree->currentItem() && tree->currentItem()->data(0, Qt::UserRole).toString() != nodeKey;
             ++i)
            QTest::keyClick(tree, Qt::Key_Down);
    }
    std::unique_ptr<TFormMain> main;
};

}  // namespace

TEST_P(FirstVoucherTemplateTest, ANewSetFillsItsFirstVoucherFromATemplate)
{
    testkit::ChildTabs tabs(*dm);
    // The chart of a new set is empty: two assets, as the chart's window keeps them.
    ASSERT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_KM WHERE FL<>'*'").toInt(), 0);
    {
        auto* chart = newset::OpenFromMenu<TFormZL_KM>(*dm, *main, "ZL_KM");
        ASSERT_NE(chart, nullptr) << prompter.texts().join("|").toStdString();
        for (const QString& name : {QStringLiteral("现金"), QStringLiteral("银行存款")}) {
            chart->AddRow();
            chart->table().setValue(chart->table().rows().count() - 1, "MC", name);
        }
        prompter.clear();
        ASSERT_TRUE(chart->Save()) << prompter.texts().join("|").toStdString();
        chart->close();
    }
    ASSERT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_KM WHERE BM IN ('1001','1002')").toInt(), 2);

    auto* w = newset::OpenFromMenu<TFormZW_Jzpz>(*dm, *main, "ZW_JZPZ");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    ASSERT_NE(w->tv_mb, nullptr);
    ASSERT_EQ(w->tv_mb->topLevelItem(0)->childCount(), 2) << "a new set has no template";

    bool walked = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* m = qobject_cast<TFormZW_JzpzMB*>(d);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(testkit::ActivateModal(m));
        key(m, Qt::Key_A, Qt::AltModifier);
        ASSERT_EQ(m->templates().count(), 1);
        EXPECT_EQ(m->templates().value(0, "BM").toString(), "01");
        ASSERT_EQ(QApplication::focusWidget(), m->templateGrid().view());
        // Return takes the cell and goes on to the next one.
        typeText(m, QStringLiteral("提现"));
        typeText(m, QStringLiteral("从银行提取现金"));
        EXPECT_EQ(m->templates().value(0, "MC").toString(), QStringLiteral("提现"));
        EXPECT_EQ(m->templates().value(0, "ZY").toString(), QStringLiteral("从银行提取现金"));

        // Two lines: the account from the list (F2, down to it, Return), then the amount.
        RowSet& lines = m->lines();
        QTableView* grid = m->lineGrid().view();
        const auto line = [&](int downs, const char* amountColumn, const QString& amount) {
            m->nvInsert->setFocus();
            QTest::keyClick(m->nvInsert, Qt::Key_Space);
            grid->setFocus();
            const int row = grid->currentIndex().row();
            ASSERT_GE(row, 0);
            ASSERT_EQ(grid->currentIndex().column(), lines.columnIndex("KMBM"));
            key(m, Qt::Key_F2);
            for (int i = 0; i < downs; ++i)
                key(m, Qt::Key_Down);
            key(m, Qt::Key_Return);
            EXPECT_FALSE(lines.value(row, "KMQC").toString().isEmpty()) << "the account's full name";
            for (int i = 0; i < 3 && grid->currentIndex().column() != lines.columnIndex(amountColumn); ++i)
                QTest::keyClick(grid, Qt::Key_Right);
            ASSERT_EQ(grid->currentIndex().column(), lines.columnIndex(amountColumn));
            typeText(m, amount);
        };
        line(1, "DFJE", "500");
        line(2, "JFJE", "500");
        ASSERT_EQ(lines.count(), 2);
        prompter.clear();
        key(m, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        prompter.clear();
        key(m, Qt::Key_Escape);
        EXPECT_FALSE(m->isVisible());
        walked = true;
    });
    w->tv_mb->setFocus();
    downTo(w->tv_mb, "AddNewCode");
    QTest::keyClick(w->tv_mb, Qt::Key_Return);
    EXPECT_TRUE(walked);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_MB WHERE BM='01'").toInt(), 2);

    // The tree shows it once refreshed; Return on it fills a new voucher after the question.
    downTo(w->tv_mb, "RefreshTreeView");
    QTest::keyClick(w->tv_mb, Qt::Key_Return);
    ASSERT_EQ(w->tv_mb->topLevelItem(0)->childCount(), 3);
    downTo(w->tv_mb, "01");
    ASSERT_EQ(w->tv_mb->currentItem()->text(0), QStringLiteral("提现"));
    prompter.clear();
    QTest::keyClick(w->tv_mb, Qt::Key_Return);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要使用[提现]模板吗?")});
    ASSERT_TRUE(w->document().isOpen());
    RowSet& l = w->document().lines();
    ASSERT_EQ(l.count(), 2);
    // The navigator's insert goes before the current line: the debit line came first.
    EXPECT_EQ(l.value(0, "KMBM").toString(), "1002");
    EXPECT_EQ(l.value(0, "JFJE").toDouble(), 500);
    EXPECT_EQ(l.value(1, "KMBM").toString(), "1001");
    EXPECT_EQ(l.value(1, "DFJE").toDouble(), 500);
    EXPECT_EQ(l.value(1, "ZY").toString(), QStringLiteral("从银行提取现金"));
    EXPECT_EQ(w->TotalDebit, 500);
    prompter.clear();
    QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::scalar(conn(), "SELECT SUM(JFJE) FROM JZPZ_MX WHERE ID=:id", {{"id", w->CurrentID()}}).toDouble(), 500);
    w->close();
}

INSTANTIATE_BOTH_KINDS(FirstVoucherTemplateTest);
