// A new account set to its first sales-order summary: the summary opened from the back office's
// menu, the grouping chosen by the arrow keys, summed and charted by keys. A new set has no
// orders: the result is the totals row alone, and the chart draws nothing of it.
#include "SalesWindows.h"
#include "XS001Form.h"

#include "NewSet.h"
#include "app/MainForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "ui/ChartForm.h"

#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QTest>

namespace {

using namespace sales;

class FirstOrderSummaryTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstOrderSummaryTest, ANewSetSumsItsOrdersByTheChosenGrouping)
{
    newset::LogInAdministrator(*dm);
    RegisterSalesWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("XS_DD_HZB")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormXS001>(*dm, main, "XS_DD_HZB");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    // From "日期" one down is "年月", which sets the month's first ten days.
    w->ComboBox_HZFS->setFocus();
    QTest::keyClick(w->ComboBox_HZFS, Qt::Key_Down);
    EXPECT_EQ(w->ComboBox_HZFS->currentText(), QStringLiteral("年月"));
    EXPECT_EQ(w->DateTimePicker2->date(), QDate(2026, 6, 10));
    QTest::keyClick(w->ComboBox_HZFS, Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(w->table().count(), 1);
    EXPECT_TRUE(w->table().isTotalsRow(0));
    EXPECT_EQ(w->table().value(0, "BM").toString(), QStringLiteral("合计"));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    int bars = -1;
    testkit::onNextModal([&](QWidget* m) {
        auto* chart = qobject_cast<TFormChart*>(m);
        ASSERT_NE(chart, nullptr);
        const QBarSet* set = chart->Series1->barSets().value(0);
        bars = set ? set->count() : 0;
        QTest::keyClick(chart, Qt::Key_Escape);
    });
    QTest::keyClick(w->ComboBox_HZFS, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(bars, 0);
}

INSTANTIATE_BOTH_KINDS(FirstOrderSummaryTest);
