// A new account set to its first receipts and payments reports, each opened from the back
// office's menu and driven by keys: the summary by month, the detail by method and the analysis
// of one kind. A new set has no documents: each result is the totals row alone, its money cells
// empty, and a double click on it opens nothing.
#include "JS101Form.h"
#include "JS102Form.h"
#include "JS107Form.h"
#include "SettlementWindows.h"

#include "NewSet.h"
#include "app/MainForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QTest>

namespace {

using namespace settlement;

class FirstReceiptsPaymentsTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        newset::LogInAdministrator(*dm);
        RegisterSettlementWindows();
    }
    template <class W>
    W* open(TFormMain& main, const char* command)
    {
        EXPECT_TRUE(main.Item(command)->isEnabled());
        prompter.clear();
        W* w = newset::OpenFromMenu<W>(*dm, main, command);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        if (w) {
            EXPECT_EQ(w->table().count(), 0) << "nothing read before 汇总";
        }
        return w;
    }
    // The totals row alone, every money cell empty; the label in 'field'.
    static void expectTotalsAlone(const ResultTable& t, const char* field, const QString& label)
    {
        ASSERT_EQ(t.count(), 1);
        EXPECT_TRUE(t.isTotalsRow(0));
        EXPECT_EQ(t.value(0, field).toString(), label);
        for (const ResultColumn& c : t.columns()) {
            if (c.type == QLatin1String("numeric")) {
                EXPECT_TRUE(t.value(0, c.field).isNull()) << c.field.toStdString();
            }
        }
    }
};

}  // namespace

TEST_P(FirstReceiptsPaymentsTest, ANewSetSumsItsReceiptsAndPaymentsByMonth)
{
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    auto* w = open<TFormJS101>(main, "JS_SFKHZB");
    ASSERT_NE(w, nullptr);

    // From "日期" one down is "年月", which sets this year so far.
    w->ComboBox1->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_Down);
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("年月"));
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2026, 1, 1));
    EXPECT_EQ(w->DateTimePicker2->date(), QDate(2026, 6, 1));
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    expectTotalsAlone(w->table(), "MC", QStringLiteral("合  计"));
    EXPECT_EQ(w->FDateFrom, QStringLiteral("2026-01-01 00:00:00"));
    QTest::keyClick(newset::Focused(w), Qt::Key_E, Qt::AltModifier);
}

TEST_P(FirstReceiptsPaymentsTest, ANewSetSplitsItsMoneyByMethodAndOpensNothingFromTheTotals)
{
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    auto* w = open<TFormJS102>(main, "JS_SFKMXB");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DBLookupComboBox_JBR->currentData().toString(), QStringLiteral("%"));
    // Enter moves on from the department to the handler.
    w->DBLookupComboboxEh_BM->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->DBLookupComboBox_JBR);
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    expectTotalsAlone(w->table(), "MC", QStringLiteral("合  计"));
    // Enter on the totals row of the grid: no analysis opens.
    w->DBGridEh1->view()->setFocus();
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Return);
    EXPECT_EQ(w->DBGridEh1DblClick(0), nullptr);
    for (QWidget* child : dm->ChildWindows())
        EXPECT_EQ(qobject_cast<TFormJS107*>(child), nullptr);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

TEST_P(FirstReceiptsPaymentsTest, ANewSetListsTheDocumentsOfOneKind)
{
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    auto* w = open<TFormJS107>(main, "JS_SFKFXB");
    ASSERT_NE(w, nullptr);
    // The kind list by keys: 全部, then 采购订货单.
    w->ComboBox_DJLX->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_Down);
    EXPECT_EQ(w->ComboBox_DJLX->currentText(), QStringLiteral("采购订货单"));
    EXPECT_EQ(w->DBLookupComboBox_JSFS->currentText(), QStringLiteral("% 全部"));
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    expectTotalsAlone(w->table(), "LX", QStringLiteral("合 计"));
    QTest::keyClick(newset::Focused(w), Qt::Key_E, Qt::AltModifier);
}

INSTANTIATE_BOTH_KINDS(FirstReceiptsPaymentsTest);
