// A new account set to its first sign-in: the employee entered and a finger enrolled through the
// staff window, then 考勤管理 opened from the back office's menu and walked by keys: 班次设置
// with a first shift typed in and saved, the shift chosen, the employee's code typed and signed in
// by the Ferrox stand-in, the sign-in listed in 考勤记录 and counted in 考勤汇总 by Alt+H, the
// window left by Esc.
#include "BookkeepingWindows.h"
#include "PickerWindows.h"
#include "Staff.h"
#include "TreeNodes.h"
#include "attendance/KQ_BCForm.h"
#include "attendance/KQ_HZBForm.h"
#include "attendance/KQ_MXBForm.h"
#include "attendance/KQ_MainForm.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "DataModuleTest.h"
#include "FakeFerrox.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kTemplate = QStringLiteral("0123456789ABCDEF0123");

class FirstAttendanceWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        FormDM = dm.get();
        RegisterPickerWindows();
    }
    void TearDown() override
    {
        FormDM = nullptr;
        WalkTest::TearDown();
    }
    // Typed key by key into whatever has the focus (a grid cell opens its editor on the first
    // key), then Return.
    static void typeIn(QWidget* window, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, newset::Focused(window), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(newset::Focused(window), Qt::Key_Return);
    }
};

}  // namespace

TEST_P(FirstAttendanceWalkTest, ANewSetsEmployeeSignsInToItsFirstShift)
{
    // The workstation's reader is Ferrox; the employee's finger enrolled from the staff window.
    dm->IniDefault->WriteString(QStringLiteral("Public"), QStringLiteral("Fingerprint"), QStringLiteral("设备(2)"));
    testkit::FakeFerrox ferrox(folder.path());
    ferrox.control({QStringLiteral("register=") + kTemplate, QStringLiteral("verify=1")});
    QString employee;
    {
        TFormZL_YG staff(nullptr, *dm);
        ASSERT_NE(testnodes::node(staff.tv, "01"), nullptr);
        testnodes::select(staff.tv, "01");
        staff.AddRow();
        const int e = staff.table().rows().count() - 1;
        ASSERT_GE(e, 0) << prompter.texts().join("|").toStdString();
        RowSetModel* m = staff.DBGridEh1->model();
        m->setData(m->index(e, staff.table().rows().columnIndex("MC")), QStringLiteral("王五"), Qt::EditRole);
        ASSERT_TRUE(staff.Save()) << prompter.texts().join("|").toStdString();
        employee = staff.table().rows().value(e, "BM").toString();
        staff.setCurrentRow(e);
        staff.tbFingerprint->click();
    }
    ASSERT_EQ(db::scalar(conn(), "SELECT Fingerprint FROM BM_YG WHERE BM=:bm", {{"bm", employee}}).toString(), kTemplate);

    newset::LogInAdministrator(*dm);
    RegisterBookkeepingWindows();
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("FZ_KQ")->isEnabled());
    prompter.clear();
    QStringList shiftTexts, signTexts;
    bool walked = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormKQ_Main*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(testkit::ActivateModal(w));
        EXPECT_EQ(w->DBLookupComboboxEh_BC->count(), 0) << "a new set has no shift";

        // 班次设置: a first shift typed into the grid, saved by Alt+S, left by Esc.
        testkit::onNextModal([&](QWidget* s) {
            newset::LeaveModal leaveShifts{s, prompter};
            auto* bc = qobject_cast<TFormKQ_BC*>(s);
            ASSERT_NE(bc, nullptr);
            ASSERT_TRUE(testkit::ActivateModal(bc));
            QTableView* grid = bc->DBGridEh1->view();
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Insert);
            ASSERT_EQ(bc->rows().count(), 1);
            EXPECT_EQ(bc->rows().value(0, "BM").toString(), "1");
            QTest::keyClick(newset::Focused(bc), Qt::Key_Right);
            typeIn(bc, QStringLiteral("早班"));
            typeIn(bc, QStringLiteral("08:30"));
            typeIn(bc, QStringLiteral("18:00"));
            QTest::keyClick(newset::Focused(bc), Qt::Key_S, Qt::AltModifier);
            shiftTexts = prompter.texts();
            prompter.clear();
            QTest::keyClick(newset::Focused(bc), Qt::Key_Escape);
        });
        w->btShifts->setFocus();
        QTest::keyClick(w->btShifts, Qt::Key_Space);
        // Back in the attendance window once the shift window is gone.
        ASSERT_TRUE(testkit::ActivateModal(w));

        // The shift by F2 and the arrow, the code by F3, signed in by Alt+Q.
        QTest::keyClick(newset::Focused(w), Qt::Key_F2);
        QTest::keyClick(newset::Focused(w), Qt::Key_Down);
        EXPECT_EQ(w->DBLookupComboboxEh_BC->currentText(), "早班");
        QTest::keyClick(newset::Focused(w), Qt::Key_F3);
        QTest::keyClicks(newset::Focused(w), employee);
        QTest::keyClick(newset::Focused(w), Qt::Key_Q, Qt::AltModifier);
        signTexts = prompter.texts();
        EXPECT_TRUE(w->Edit_BM->text().isEmpty());

        // 考勤记录 by its button: the session day's events after Alt+H, the sign-in among them.
        QStringList listed;
        testkit::onNextModal([&](QWidget* r) {
            newset::LeaveModal leaveRecords{r, prompter};
            auto* records = qobject_cast<TFormKQ_MXB*>(r);
            ASSERT_NE(records, nullptr);
            ASSERT_TRUE(testkit::ActivateModal(records));
            EXPECT_EQ(records->frame->table().count(), 0);
            QTest::keyClick(newset::Focused(records), Qt::Key_H, Qt::AltModifier);
            for (int i = 0; i < records->frame->table().count(); ++i)
                listed << records->frame->table().value(i, "YGMC").toString() +
                              records->frame->table().value(i, "QDLX").toString();
            QTest::keyClick(newset::Focused(records), Qt::Key_Escape);
        });
        ASSERT_TRUE(w->btRecords->isEnabled());
        w->btRecords->setFocus();
        QTest::keyClick(w->btRecords, Qt::Key_Space);
        EXPECT_EQ(listed, QStringList{QStringLiteral("王五上班")});
        ASSERT_TRUE(testkit::ActivateModal(w));

        // 考勤汇总 the same way: one row, its status counted once, the others empty.
        QStringList counted;
        testkit::onNextModal([&](QWidget* r) {
            newset::LeaveModal leaveSummary{r, prompter};
            auto* summary = qobject_cast<TFormKQ_HZB*>(r);
            ASSERT_NE(summary, nullptr);
            ASSERT_TRUE(testkit::ActivateModal(summary));
            QTest::keyClick(newset::Focused(summary), Qt::Key_H, Qt::AltModifier);
            const ResultTable& t = summary->frame->table();
            for (int i = 0; i < t.count(); ++i) {
                QString row = t.value(i, "YGMC").toString();
                for (const char* f : {"ZCCS", "CDCS", "ZTCS", "JBCS", "KGCS", "QJCS"})
                    row += u'|' + (t.value(i, f).isNull() ? QString() : QString::number(t.value(i, f).toDouble()));
                counted << row;
            }
            QTest::keyClick(newset::Focused(summary), Qt::Key_Escape);
        });
        w->btSummary->setFocus();
        QTest::keyClick(w->btSummary, Qt::Key_Space);
        ASSERT_EQ(counted.size(), 1);
        EXPECT_TRUE(counted[0] == QStringLiteral("王五|1|||||") || counted[0] == QStringLiteral("王五||1||||"))
            << counted[0].toStdString();
        ASSERT_TRUE(testkit::ActivateModal(w));
        QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
        walked = true;
    });
    main.RunCommand("FZ_KQ");
    EXPECT_TRUE(walked);
    EXPECT_EQ(shiftTexts, QStringList{QStringLiteral("保存成功！")});
    ASSERT_EQ(signTexts.size(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(signTexts[0].startsWith(QStringLiteral("签到成功！\r\r"))) << signTexts[0].toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT MC || SBSJ || XBSJ FROM KQ_BC WHERE BM='1'").toString(), "早班08:3018:00");
    db::Query q(conn(), "SELECT YGBM, YGMC, BMMC, BCBM, QDLX, QDZT, CZYMC FROM KQ_JL");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), employee);
    EXPECT_EQ(q.value(1).toString() + q.value(2).toString() + q.value(3).toString() + q.value(4).toString(),
              QStringLiteral("王五本店1上班"));
    EXPECT_TRUE(QStringList({"正常", "迟到"}).contains(q.value(5).toString())) << q.value(5).toString().toStdString();
    EXPECT_EQ(q.value(6).toString(), dm->OperatorName);
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(ferrox.seen().endsWith(kTemplate.toUtf8() + "\r\n"));
    dm->MainForm = nullptr;
    for (const char* name : {"TFormKQ_Main", "TFormKQ_MXB", "TFormKQ_HZB", "TFormZW_MakeJzpz", "TFormZW_Jzpz", "TFormZW_JZ", "TFormZW_ZZ", "TFormZW_MXZ",
                             "TFormZW_KMSSPHB", "TFormZW_KMYEB", "TFormZW_JzpzQuery", "TFormZW_LRB", "TFormZW_ZCFZB"})
        WindowRegistry::Unregister(name);
}

INSTANTIATE_BOTH_KINDS(FirstAttendanceWalkTest);
