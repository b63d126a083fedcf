/*
 * Checks the commission listing first through ReadCommission and then through the window that
 * shows it. The fixture inserts sales and returns, some to be counted and some to be left out, and
 * the rate test compares whole rows as joined text. The window tests go through WindowRegistry, so
 * they register the windows and write the TC setting before they call Create. That setting, or
 * rateSource in a direct call, picks the rates: 0 the employee's, 1 the medicine's.
 */
#include "CX_TCFXForm.h"
#include "CommissionAnalysis.h"
#include "ReportWindows.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "report/ResultTable.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Fixes the order of the cells in the expected strings; the last four are the commissions and
// their sum.
const QStringList kFields{"LX", "ID", "YPBM", "SL", "JE", "LR", "TCL_SL", "TCL_JE", "TCL_LR", "TCE_SL", "TCE_JE", "TCE_LR", "TCE_HJ"};

// A null cell gives nothing between the bars while a stored 0 would print 0, so the comparison
// also proves that zeros were emptied. QString::number keeps six significant digits, which hides
// floating-point noise such as 0.30000000000000004. Each name in kFields must be a column of the
// table, as its type is read.
QStringList rowsOf(const ResultTable& t)
{
    QStringList out;
    for (int r = 0; r < t.count(); ++r) {
        QStringList cells;
        for (const QString& f : kFields) {
            const QVariant v = t.value(r, f);
            const ResultColumn* c = t.column(f);
            cells << (v.isNull() ? QString() : c->type == "numeric" ? QString::number(v.toDouble()) : v.toString().trimmed());
        }
        out << cells.join('|');
    }
    return out;
}

// Salesperson E1 (rates 0.5 a unit, 2 % of the amount, 10 % of the margin) and E2 without rates;
// medicines Y1 (1 a unit), Y2 without rates, Y3 (5 % of the amount). In May 2024 E1 sold in D1 two
// lines, a gift of quantity 0 and a gift of 1, and took back the Y1 line and a gift of 0; E1's sale
// in D2, an unapproved one and one of June stay out.
class CommissionAnalysisTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorCode = "E9";
        // With no department in the request this bounds the lines to D1, which keeps S3 of D2 out.
        dm->DeptRights = "'D1'";
        dm->SessionDate = QDate(2024, 5, 31);
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, TCL_SL, TCL_JE, TCL_LR) values "
                         "('E1', '王五', 'T', 0.5, 2, 10), ('E2', '赵六', 'T', null, null, null), ('E3', '孙七', 'T', null, 3, null)");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, TCL_SL, TCL_JE, TCL_LR) values "
                         "('Y1', '阿莫西林', 'T', 1, 0, 0), ('Y2', '阿司匹林', 'T', 0, null, 0), ('Y3', '板蓝根', 'T', 0, 5, 0)");
        header("XSD_ZB", "S1", "2024-05-01 10:00:00", "T", "E1", "D1");
        // By E1's rates this earns 0.5 x 2 = 1 for the quantity, 2 % of 20 = 0.4 for the amount
        // and 10 % of 8 = 0.8 for the margin, 2.2 together. By Y1's own rate it earns 1 x 2 = 2.
        line("XSD_MX", "S1", 1, "Y1", 2, 10, 8, "F");
        line("XSD_MX", "S1", 2, "Y2", 1, 5, 1, "F");
        // The gift of quantity 0 is expected under the medicine rates, with its 5 % and no
        // figures, and is absent under the employee rates.
        line("XSD_MX", "S1", 3, "Y3", 0, 0, 0, "T");
        // A gift of quantity 1 is expected under neither source, so its margin of -3 must not
        // reach a total.
        line("XSD_MX", "S1", 4, "Y1", 1, 0, -3, "T");
        header("XTD_ZB", "R1", "2024-05-02 10:00:00", "T", "E1", "D1");
        // Stored with positive figures, as a sale is; the listing has to turn them negative for
        // the total to cancel the first line of S1.
        line("XTD_MX", "R1", 1, "Y1", 2, 10, 8, "F");
        line("XTD_MX", "R1", 2, "Y3", 0, 0, 0, "T");
        header("XSD_ZB", "S2", "2024-05-03 10:00:00", "T", "E2", "D1");
        line("XSD_MX", "S2", 1, "Y1", 1, 10, 4, "F");
        header("XSD_ZB", "S3", "2024-05-03 10:00:00", "T", "E1", "D2");
        line("XSD_MX", "S3", 1, "Y1", 1, 10, 4, "F");
        header("XSD_ZB", "S4", "2024-05-03 10:00:00", "F", "E1", "D1");
        line("XSD_MX", "S4", 1, "Y1", 1, 10, 4, "F");
        // The first moment after May, so a period end that took in midnight of the next day would
        // let it through.
        header("XSD_ZB", "S5", "2024-06-01 00:00:00", "T", "E1", "D1");
        line("XSD_MX", "S5", 1, "Y1", 1, 10, 4, "F");
        // E3's two sales earn 0.015 each: 0.03 together, not two rounded cents.
        header("XSD_ZB", "S6", "2024-05-04 10:00:00", "T", "E3", "D1");
        // 0.5 x 3 % = 0.015. Rounded line by line, the two sales would give 0.02 or 0.04 instead
        // of 0.03.
        line("XSD_MX", "S6", 1, "Y1", 1, 0.5, 0, "F");
        header("XSD_ZB", "S7", "2024-05-05 10:00:00", "T", "E3", "D1");
        line("XSD_MX", "S7", 1, "Y1", 1, 0.5, 0, "F");
    }
    void header(const char* table, const QString& id, const QString& rq, const QString& sh, const QString& yg,
                const QString& bm)
    {
        // A table name cannot be bound as a parameter, so it is placed by arg; the values are
        // bound.
        db::exec(conn(), QString("insert into %1 (ID, RQ, SH, JBRBM, BMBM) values (:id, :rq, :sh, :yg, :bm)").arg(table),
                 {{"id", id}, {"rq", rq}, {"sh", sh}, {"yg", yg}, {"bm", bm}});
    }
    void line(const char* table, const QString& id, int nb, const QString& yp, double sl, double dj, double ml,
              const QString& zp)
    {
        db::exec(conn(),
                 QString("insert into %1 (ID, NB, XH, YPBM, YPMC, SL, DJ, JE, XSML, ZP) values "
                         "(:id, :nb, :nb, :yp, :mc, :sl, :dj, :je, :ml, :zp)")
                     .arg(table),
                 {{"id", id}, {"nb", nb}, {"yp", yp}, {"mc", "药" + yp}, {"sl", sl}, {"dj", dj}, {"je", sl * dj},
                  {"ml", ml}, {"zp", zp}});
    }
};

}  // namespace

// The rate source decides the lines and rates; a return cancels its sale; zeros stay empty; only
// the commissions are totalled.
TEST_P(CommissionAnalysisTest, RatesFromTheEmployeeOrTheMedicine)
{
    // Each string follows kFields, the totals row first. Department D is a prefix of D1 and D2, so
    // S3 adds 0.5 + 0.2 + 0.4 = 1.1 and the total rises from 0.7 to 1.8. The salesperson with
    // quotes must be looked up as a plain code, which matches nobody and leaves the totals row
    // alone.
    const struct {
        const char* name;
        int tc;
        const char* salesperson;
        const char* department;
        QStringList rows;
    } cases[] = {
        {"employee rates",
         0,
         "E1",
         "",
         {"合计|||||||||0.5|0.1|0.1|0.7", "销售出库单|S1|Y1|2|20|8|0.5|2|10|1|0.4|0.8|2.2",
          "销售出库单|S1|Y2|1|5|1|0.5|2|10|0.5|0.1|0.1|0.7", "销售退货单|R1|Y1|-2|-20|-8|0.5|2|10|-1|-0.4|-0.8|-2.2"}},
        {"medicine rates",
         1,
         "E1",
         "",
         {"合计||||||||||||", "销售出库单|S1|Y1|2|20|8|1|||2|||2", "销售出库单|S1|Y3|||||5|||||",
          "销售退货单|R1|Y1|-2|-20|-8|1|||-2|||-2"}},
        {"an employee without rates", 0, "E2", "", {"合计||||||||||||", "销售出库单|S2|Y1|1|10|4|||||||"}},
        {"the department and those below it", 0, "E1", "D",
         {"合计|||||||||1|0.3|0.5|1.8", "销售出库单|S1|Y1|2|20|8|0.5|2|10|1|0.4|0.8|2.2",
          "销售出库单|S1|Y2|1|5|1|0.5|2|10|0.5|0.1|0.1|0.7", "销售退货单|R1|Y1|-2|-20|-8|0.5|2|10|-1|-0.4|-0.8|-2.2",
          "销售出库单|S3|Y1|1|10|4|0.5|2|10|0.5|0.2|0.4|1.1"}},
        {"a quote in the salesperson", 0, "E1' or '1'='1", "", {"合计||||||||||||"}},
        {"commissions summed unrounded",
         0,
         "E3",
         "",
         {"合计||||||||||0.03||0.03", "销售出库单|S6|Y1|1|0.5|||3|||0.015||0.015",
          "销售出库单|S7|Y1|1|0.5|||3|||0.015||0.015"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommissionRequest r;
        r.salesperson = c.salesperson;
        r.from = QDate(2024, 5, 1);
        r.to = QDate(2024, 5, 31);
        r.department = c.department;
        r.rateSource = c.tc;
        ResultTable t(conn());
        t.AddColumns(CommissionColumns());
        ReadCommission(*dm, t, r);
        EXPECT_EQ(rowsOf(t), c.rows);
        EXPECT_TRUE(t.isTotalsRow(0));
    }
}

// Opened from a caller through the registry: maximised, [Public] TC read, the margin columns
// hidden under HideCost, its buttons, Esc closes.
TEST_P(CommissionAnalysisTest, OpenedFromTheCommissionReport)
{
    RegisterReportWindows();
    ASSERT_TRUE(WindowRegistry::Has("TFormCX_TCFX"));
    dm->IniDefault->WriteInteger("Public", "TC", 1);
    for (const bool hideCost : {false, true}) {
        SCOPED_TRACE(hideCost ? "cost hidden" : "cost shown");
        dm->Settings.HideCost = hideCost;
        std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormCX_TCFX", nullptr, {"E1", "2024-05-01", "2024-05-31", ""}));
        auto* f = qobject_cast<TFormCX_TCFX*>(w.get());
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "提成分析");
        EXPECT_TRUE(f->windowState() & Qt::WindowMaximized);
        // The totals row, two lines of S1 and one of R1.
        EXPECT_EQ(f->frame->table().count(), 4) << "the medicine rates";
        EXPECT_EQ(f->tbDC->text(), "导出[&O]");
        EXPECT_EQ(f->tbPrint->text(), "打印[&P]");
        EXPECT_EQ(f->tbExit->text(), "退出[&E]");
        EXPECT_EQ(f->frame->printOptions.PaperSize, 9);
        EXPECT_EQ(f->frame->printOptions.FooterText, "制表日期：2024-05-31");
        const QTableView* v = f->DBGridEh1->view();
        EXPECT_EQ(v->isColumnHidden(f->DBGridEh1->columnOf("LR")), hideCost);
        EXPECT_EQ(v->isColumnHidden(f->DBGridEh1->columnOf("TCE_LR")), hideCost);
        EXPECT_FALSE(v->isColumnHidden(f->DBGridEh1->columnOf("TCE_HJ")));
        EXPECT_TRUE(v->isColumnHidden(f->DBGridEh1->columnOf("SORT")));
        int result = -1;
        // Queued before exec, which blocks until the dialog closes; queued after it, the key press
        // would never come.
        testkit::onNextModal([&](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); });
        result = f->exec();
        EXPECT_EQ(result, QDialog::Rejected);
    }
}

// The period as the commission report passes it, with or without the times after the dates; a
// date that does not read is told and nothing opens (no query on a date that binds as nothing).
TEST_P(CommissionAnalysisTest, PeriodFromTheCaller)
{
    RegisterReportWindows();
    dm->IniDefault->WriteInteger("Public", "TC", 0);
    // The row counts include the totals row: May gives it and three lines for E1, while 2 May
    // alone has only the line of R1, so 2.
    const struct {
        const char* name;
        const char* from;
        const char* to;
        int rows;  // -1: refused
    } cases[] = {
        {"dates", "2024-05-01", "2024-05-31", 4},
        {"dates with the day's first and last second", "2024-05-01 00:00:00", "2024-05-31 23:59:59", 4},
        {"one day", "2024-05-02 00:00:00", "2024-05-02 23:59:59", 2},
        {"a month that does not exist", "2024-13-01 00:00:00", "2024-05-31 23:59:59", -1},
        {"no end", "2024-05-01 00:00:00", "", -1},
        {"not a date", "2024-05-01", "31.05.2024", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormCX_TCFX", nullptr, {"E1", c.from, c.to, ""}));
        auto* f = qobject_cast<TFormCX_TCFX*>(w.get());
        // A refused period yields no window and exactly one message; f is null then, so the case
        // must end before it is used.
        if (c.rows < 0) {
            EXPECT_FALSE(w);
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_TRUE(prompter.last().text.startsWith("提成分析的日期无效")) << prompter.last().text.toStdString();
            continue;
        }
        ASSERT_TRUE(f);
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(f->frame->table().count(), c.rows);
    }
}

// The commissions keep their exact value; the grid shows them with two decimals.
TEST_P(CommissionAnalysisTest, CommissionsShownWithTwoDecimals)
{
    RegisterReportWindows();
    dm->IniDefault->WriteInteger("Public", "TC", 0);
    std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormCX_TCFX", nullptr, {"E3", "2024-05-01 00:00:00", "2024-05-31 23:59:59", ""}));
    auto* f = qobject_cast<TFormCX_TCFX*>(w.get());
    ASSERT_TRUE(f);
    // Reads the text the grid displays, whereas table().value gives the stored number. Row 0 is
    // the totals row, row 1 the sale S6 with 0.015.
    const QAbstractItemModel* m = f->DBGridEh1->view()->model();
    const int je = f->DBGridEh1->columnOf("TCE_JE"), hj = f->DBGridEh1->columnOf("TCE_HJ");
    EXPECT_EQ(m->data(m->index(0, je)).toString(), "0.03");
    EXPECT_EQ(m->data(m->index(0, hj)).toString(), "0.03");
    EXPECT_DOUBLE_EQ(f->frame->table().value(1, "TCE_JE").toDouble(), 0.015);
}

// A TEST_P body runs only through an instantiation; without this line the tests above would not
// run.
INSTANTIATE_BOTH_KINDS(CommissionAnalysisTest);
