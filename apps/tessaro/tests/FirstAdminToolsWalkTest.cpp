// A new account set through the administrator's tools, each from the back office's menu and by
// keys: the clearing of its business data, an export of its base data to ".dat" files and their
// import back, and the system log showing the login.
#include "AdminWindows.h"
#include "CheckErrorForm.h"
#include "FxqForm.h"
#include "MasterDataWindows.h"
#include "MedicineForm.h"
#include "SystemLogForm.h"
#include "TableTickList.h"
#include "ZT_ClearForm.h"
#include "ZT_InOutForm.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class FirstAdminToolsWalkTest : public newset::WalkTest {
protected:
    QStringList rowsOf(const QString& table)
    {
        QStringList out;
        db::Query q(conn(), "select * from " + table + " order by 1");
        q.exec();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join("|");
        }
        return out;
    }
};

}  // namespace

TEST_P(FirstAdminToolsWalkTest, ANewSetIsClearedExportedAndReadBackAndItsLogShowsTheLogin)
{
    newset::LogInAdministrator(*dm);
    dm->WriteSystemLog(QStringLiteral("进入[后台]"));
    RegisterAdminWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;

    // 账套数据清理: 业务数据 ticked by the space bar, 开始, Yes.
    ASSERT_TRUE(main.Item("ZT_Clear")->isEnabled());
    bool cleared = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormZT_Clear*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(newset::raised(w));
        QCheckBox* business = w->ClassBoxes[1];
        business->setFocus();
        QTest::keyClick(business, Qt::Key_Space);
        ASSERT_TRUE(w->List->ticked().contains("XSD_MX"));
        prompter.clear();
        prompter.answerYes();
        w->tbStart->setFocus();
        QTest::keyClick(w->tbStart, Qt::Key_Space);
        EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要清理吗?"), QStringLiteral("账套数据清理成功！")}));
        QTest::keyClick(newset::focusIn(w), Qt::Key_Escape);
        cleared = true;
    });
    main.RunCommand("ZT_Clear");
    EXPECT_TRUE(cleared);

    // 导入导出: the folder typed, 基础数据 ticked, 导出 of Dat files, then 导入(替换) of them.
    QTemporaryDir files;
    const QStringList before = rowsOf("BM_BM");
    ASSERT_FALSE(before.isEmpty()) << "a new set has its department";
    bool moved = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormZT_InOut*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(newset::raised(w));
        w->Edit1->setFocus();
        w->Edit1->selectAll();
        QTest::keyClicks(w->Edit1, files.path());
        QCheckBox* base = w->ClassBoxes[0];
        base->setFocus();
        QTest::keyClick(base, Qt::Key_Space);
        ASSERT_TRUE(w->List->ticked().contains("BM_BM"));
        prompter.clear();
        prompter.answerYes();
        w->tbStart->setFocus();
        QTest::keyClick(w->tbStart, Qt::Key_Space);
        ASSERT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要导出吗?"), QStringLiteral("导出成功！")}));
        EXPECT_TRUE(QFile::exists(files.filePath("BM_BM.dat")));

        db::exec(conn(), "delete from BM_BM");
        w->Operations[1]->setFocus();
        QTest::keyClick(w->Operations[1], Qt::Key_Space);
        ASSERT_TRUE(w->Operations[1]->isChecked());
        prompter.clear();
        prompter.answerYes();
        w->tbStart->setFocus();
        QTest::keyClick(w->tbStart, Qt::Key_Space);
        EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要导入吗?"), QStringLiteral("导入成功！")}));
        QTest::keyClick(newset::focusIn(w), Qt::Key_Escape);
        moved = true;
    });
    main.RunCommand("XT_InOut");
    EXPECT_TRUE(moved);
    EXPECT_EQ(rowsOf("BM_BM"), before);

    // 系统日志: 汇总 by its key shows the login.
    auto* log = newset::OpenFromMenu<TFormSystemLog>(*dm, main, "FZ_LOG");
    ASSERT_NE(log, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(log->rows().count(), 0);
    log->DateTimePicker1->setFocus();
    QTest::keyClick(newset::Focused(log), Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(log->queried());
    QStringList contents;
    for (int r = 0; r < log->rows().count(); ++r)
        contents << log->rows().value(r, "CONTENT").toString();
    EXPECT_TRUE(contents.contains(QStringLiteral("进入[后台]"))) << contents.join("|").toStdString();
    EXPECT_FALSE(contents.filter(QStringLiteral("账套数据清理：")).isEmpty()) << "the clearing left its line";
    log->close();
    dm->MainForm = nullptr;
}

TEST_P(FirstAdminToolsWalkTest, ANewSetComputesInTheAnalyserAndItsMedicinesCheckClean)
{
    newset::LogInAdministrator(*dm);
    RegisterAdminWindows();
    RegisterMasterDataWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;

    // 迷你分析器: an expression typed and run by Enter.
    auto* fxq = newset::OpenFromMenu<TFormFxq>(*dm, main, "FZ_FXQ");
    ASSERT_NE(fxq, nullptr) << prompter.texts().join("|").toStdString();
    fxq->Memo1->setFocus();
    QTest::keyClicks(newset::Focused(fxq), "1+1");
    QTest::keyClick(newset::Focused(fxq), Qt::Key_Return);
    EXPECT_EQ(fxq->Memo2->toPlainText(), "1+1\n=2");
    EXPECT_EQ(fxq->Memo1->toPlainText(), "1+1");
    fxq->close();

    // 药品资料 → 检测[&C] → 检验: a new set's medicines are clean.
    auto* medicines = newset::OpenFromMenu<TFormZL_YP>(*dm, main, "ZL_YPZL");
    ASSERT_NE(medicines, nullptr) << prompter.texts().join("|").toStdString();
    ASSERT_TRUE(medicines->rbJC->isEnabled());
    bool checked = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormCheckError*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(newset::raised(w));
        prompter.clear();
        w->tbCheck->setFocus();
        QTest::keyClick(w->tbCheck, Qt::Key_Space);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("检测完成！")});
        EXPECT_TRUE(w->RichEdit1->toPlainText().isEmpty());
        QTest::keyClick(newset::focusIn(w), Qt::Key_Escape);
        checked = true;
    });
    medicines->DBGridEh1->setFocus();
    QTest::keyClick(newset::Focused(medicines), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(checked);
    medicines->close();
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstAdminToolsWalkTest);
