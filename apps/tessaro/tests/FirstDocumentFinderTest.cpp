// A new account set to its first document search: the finder opened from the back office's menu,
// a kind chosen in its list by the arrow keys and searched by 汇总's key. A new set has no
// documents: each search lists nothing and counts 0, with the chosen kind's columns.
#include "CX_FindDJForm.h"
#include "ReportWindows.h"

#include "NewSet.h"
#include "app/MainForm.h"
#include "ui/DataGrid.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

namespace {

class FirstDocumentFinderTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstDocumentFinderTest, ANewSetFindsNoDocumentOfAnyKindChosenByKeys)
{
    newset::LogInAdministrator(*dm);
    RegisterReportWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("CX_FindDJ")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormCX_FindDJ>(*dm, main, "CX_FindDJ");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("业务单据查找"));
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2026, 6, 1));
    EXPECT_TRUE(w->btAuditALL->isEnabled());
    ASSERT_GT(w->DBGridEh1->rowCount(), 20) << "the new set's catalogue offers the kinds";
    EXPECT_EQ(w->DBGridEh1->currentRow(), 0);
    EXPECT_FALSE(w->CurrentTable.isEmpty());

    // Down the list to the transfer, searching each kind passed on the way.
    w->DBGridEh1->setFocus();
    int guard = 0;
    while (w->CurrentTable != QLatin1String("DBD_ZB") && guard++ < w->DBGridEh1->rowCount()) {
        QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
        ASSERT_TRUE(prompter.texts().isEmpty()) << w->CurrentTable.toStdString() << prompter.texts().join("|").toStdString();
        EXPECT_EQ(w->frame->table().count(), 0) << w->CurrentTable.toStdString();
        const int id = w->DBGridEh2->columnOf("ID");
        ASSERT_GE(id, 0) << w->CurrentTable.toStdString();
        EXPECT_EQ(w->DBGridEh2->columns()[id].footer, QStringLiteral("0")) << w->CurrentTable.toStdString();
        w->DBGridEh1->setFocus();
        QTest::keyClick(w->DBGridEh1, Qt::Key_Down);
    }
    ASSERT_EQ(w->CurrentTable, QStringLiteral("DBD_ZB"));
    EXPECT_EQ(w->lbBM1->text(), QStringLiteral("调出部门："));
    EXPECT_TRUE(w->DBLookupComboboxEh_BM2->isVisibleTo(w));
    EXPECT_GE(w->DBGridEh2->columnOf("DRBMMC"), 0);
    // The administrator sees every department's transfers.
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->frame->table().count(), 0);
}

INSTANTIATE_BOTH_KINDS(FirstDocumentFinderTest);
