/*
 * Runs the stock movement report window on a tiny set of documents and checks its figures, its
 * refusals and what its print would carry. A test sets the dates and the mode, clicks 汇总, then
 * reads the frame's table and the prompter's messages. The print header is read by clicking 打印 and
 * closing the preview at once. Two refusals behave differently: a missing cost right keeps the
 * last result, while a range across years empties it.
 */
#include "Kc007Form.h"
#include "ReportWindows.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "print/PreviewForm.h"

#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace {

class MovementReportWindowTest : public testkit::DataModuleTest {
protected:
    // 打印 without a format: the plain table's preview, closed at once; its page header.
    static QString printedHeader(TFormKc007& w)
    {
        // The handler has to be in place before the click, since the preview is modal. The header
        // is read after the click, and "no preview" comes back when no dialog or a different one
        // appeared, so a comparison with a real header fails.
        bool previewed = false;
        testkit::onNextModal([&previewed](QWidget* m) {
            previewed = qobject_cast<report::TFormReportPreview*>(m) != nullptr;
            static_cast<QDialog*>(m)->reject();
        });
        w.tbPrint->click();
        return previewed ? w.frame->printOptions.PageHeader : QString("no preview");
    }
};

TEST_P(MovementReportWindowTest, ModesTheCostRightAndTheYearRule)
{
    // An opening stock of 2 pieces worth 6 and a receipt of 3 worth 12 give 5 pieces by quantity
    // and 18 by amount.
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, CB_FLAG, QY_FLAG, LB) VALUES ('Y1', '甲', 'M', 'T', '01')");
    db::exec(conn(), "INSERT INTO QCKCD_ZB (ID, RQ, BMBM, SH) VALUES ('Q1', '2024-01-02 09:00:00', '01', 'T')");
    db::exec(conn(), "INSERT INTO QCKCD_MX (ID, NB, YPBM, CKBM, SL, JE) VALUES ('Q1', 1, 'Y1', 'K1', 2, 6)");
    db::exec(conn(), "INSERT INTO RKD_ZB (ID, RQ, BMBM, SH) VALUES ('R1', '2024-05-04 09:00:00', '01', 'T')");
    db::exec(conn(), "INSERT INTO RKD_MX (ID, NB, YPBM, CKBM, SL, JE) VALUES ('R1', 1, 'Y1', 'K1', 3, 12)");
    testkit::ChildTabs tabs(*dm);
    RegisterReportWindows();
    TFormKc007 w(nullptr, *dm);
    w.show();
    EXPECT_EQ(w.windowTitle(), "药品增减变动情况表");
    // The toolbar from the left: 汇总, 导出, 打印, 格式, 退出.
    const QList<QPushButton*> buttons{w.tbHZ, w.tbDC, w.tbPrint, w.tbPrintFormat, w.tbExit};
    // Finds the layout that holds the first button. In the loop below a button missing from that
    // layout has index -1 and fails the comparison with its neighbour.
    QHBoxLayout* bar = nullptr;
    for (QHBoxLayout* l : w.frame->findChildren<QHBoxLayout*>())
        if (l->indexOf(w.tbHZ) >= 0)
            bar = l;
    ASSERT_NE(bar, nullptr);
    for (int i = 1; i < buttons.size(); ++i)
        EXPECT_LT(bar->indexOf(buttons[i - 1]), bar->indexOf(buttons[i])) << buttons[i]->text().toStdString();
    w.DateTimePicker1->setDate(QDate(2024, 5, 1));
    w.DateTimePicker2->setDate(QDate(2024, 5, 31));
    w.tbHZ->click();
    // A reference, so the checks after the later runs see the table as it then stands.
    const ResultTable& t = w.frame->table();
    // The totals row comes first, the one medicine second.
    ASSERT_EQ(t.count(), 2);
    EXPECT_TRUE(t.isTotalsRow(0));
    EXPECT_EQ(t.value(1, "QC").toDouble(), 2);
    EXPECT_EQ(t.value(1, "RK").toDouble(), 3);
    EXPECT_EQ(t.value(1, "QM").toDouble(), 5);
    EXPECT_EQ(w.ProgressBar1->value(), reports::kMovementSteps);
    EXPECT_EQ(printedHeader(w), "日期范围:2024-05-01 00:00:00至2024-05-31 23:59:59");

    // By amount without the cost right: refused, the last result kept with its titles.
    w.RadioGroup1[1]->click();
    // The right is taken away after the window was made and the mode chosen, so it is the run
    // itself that has to refuse.
    dm->Settings.HideCost = true;
    prompter.clear();
    w.tbHZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{"不好意思，您没有[成本查看权],不能查看[按金额汇总]的数据！"});
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t.value(1, "QM").toDouble(), 5);
    // The title still speaks of quantity although the amount mode is selected: titles change with
    // a result, not with the radio button.
    EXPECT_EQ(t.column("QC")->title, "期初数量");

    dm->Settings.HideCost = false;
    prompter.clear();
    w.tbHZ->click();
    EXPECT_TRUE(prompter.texts().isEmpty());
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t.value(1, "QC").toDouble(), 6);
    EXPECT_EQ(t.value(1, "QM").toDouble(), 18);
    EXPECT_EQ(t.column("QM")->title, "期末余额");
    EXPECT_EQ(w.PrintValue("汇总方式")->toString(), "按金额汇总");

    // Across the opening year's start: refused, the result empty.
    w.DateTimePicker1->setDate(QDate(2023, 12, 20));
    w.tbHZ->click();
    // The run before left no message, so the single entry belongs to this one.
    EXPECT_EQ(prompter.texts(), QStringList{"日期范围不能跨年度！"});
    EXPECT_EQ(t.count(), 0);
}

// The print tells the period of the last run, a refused one too, and the day it is printed;
// before any run its header holds no dates.
TEST_P(MovementReportWindowTest, PrintCarriesTheLastRunsPeriod)
{
    dm->SessionDate = QDate(2025, 1, 8);
    // The approved opening stock of 2025 makes the range from 2024-12-20 to 2025-01-10 cross a
    // year.
    db::exec(conn(), "INSERT INTO QCKCD_ZB (ID, RQ, BMBM, SH) VALUES ('Q1', '2025-01-01 09:00:00', '01', 'T')");
    testkit::ChildTabs tabs(*dm);
    TFormKc007 w(nullptr, *dm);
    EXPECT_EQ(printedHeader(w), "日期范围:至");
    EXPECT_EQ(w.frame->printOptions.FooterText, "制表日期：2025-01-08");
    // The title follows the selected mode even before a run, whereas the dates in the header wait
    // for one.
    EXPECT_EQ(w.frame->printOptions.Title, "药品增减变动情况表-按数量汇总");

    w.DateTimePicker1->setDate(QDate(2024, 12, 20));
    w.DateTimePicker2->setDate(QDate(2025, 1, 10));
    w.RadioGroup1[1]->click();
    w.tbHZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{"日期范围不能跨年度！"});
    // The dates are those of the refused run, widened from the first moment of the first day to
    // the last second of the last.
    EXPECT_EQ(printedHeader(w), "日期范围:2024-12-20 00:00:00至2025-01-10 23:59:59");
    EXPECT_EQ(w.frame->printOptions.Title, "药品增减变动情况表-按金额汇总");
    EXPECT_EQ(w.PrintValue("起始日期")->toString(), "2024-12-20 00:00:00");
}

INSTANTIATE_BOTH_KINDS(MovementReportWindowTest);

}  // namespace
