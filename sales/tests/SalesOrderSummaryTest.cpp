/*
 * Checks the sales order summary on two levels: the reading function, called directly with a
 * grouping and a scope, and the window that runs it and charts the result. Before a test body
 * runs, the fixture fills the master tables and five small orders. The first three tests turn the
 * result table into strings joined by "|" and compare whole rows, so order, labels, sums and empty
 * cells are checked together. The last one drives the window through its own controls and reads
 * back grid titles, print texts, chart bars and messages.
 */
#include "SalesOrderSummary.h"
#include "SalesWindows.h"
#include "XS001Form.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "ui/ChartForm.h"
#include "ui/DataGrid.h"

#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using namespace sales;

// May's approved orders: D1 (3 May 09:00, 0101, K1 by E1, Y1), D2 (3 May 17:30, 0102, K2 by E2,
// Y2 marked BJ "*"), D3 (10 May, 02, K1 by E1, Y1); not counted: D4 unapproved, D5 in June.
class SalesOrderSummaryTest : public testkit::DataModuleTest {
protected:
    // The base preparation comes first, since the login and the inserts here use the data module
    // and connection of the fixture. The figures are chosen so that each wrongly included or
    // dropped order changes a total.
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->SessionDate = QDate(2026, 5, 20);
        // FL holds the parent code, "*" for a top department: 0101 and 0102 lie below 01, while 02
        // stands apart. No order is booked on 01 itself, so a result for 01 can come only from its
        // children.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('01', '总店', '*', 0, '自营', 'T', ''), "
                         "('0101', '一店', '01', 1, '自营', 'T', ''), ('0102', '二店', '01', 1, '自营', 'T', ''), "
                         "('02', '三店', '*', 0, '自营', 'T', '')");
        // These names differ on purpose from those written into the orders: K1 is "甲客户" here but
        // "客户K1" in the order. The expected rows show the latter, so the summary must take the
        // name from the order, not from this table. The same holds for departments.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values "
                         "('K1', '甲客户', 2, 'T', '', ''), ('K2', '乙客户', 2, 'T', '', '')");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('0101', '抗生素', '01', 1, 'T'), "
                         "('02', '器械', '*', 0, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, BJ, QY_FLAG) values ('Y1', '阿莫西林', '0101', '', 'T'), "
                         "('Y2', '特药', '02', '*', 'T')");
        order("D1", QDateTime(QDate(2026, 5, 3), QTime(9, 0)), "0101", "K1", "E1", "Y1", {10, 100, 13, 113, 4, 6});
        order("D2", QDateTime(QDate(2026, 5, 3), QTime(17, 30)), "0102", "K2", "E2", "Y2", {5, 50, 6.5, 56.5, 0, 5});
        order("D3", QDateTime(QDate(2026, 5, 10), QTime(10, 0)), "02", "K1", "E1", "Y1", {2, 20, 2.6, 22.6, 2, 0});
        // D4 shares day, department, customer, handler and medicine with D1, so only SH keeps it
        // out. Its quantity of 100 would turn the total of 17 into 117.
        order("D4", QDateTime(QDate(2026, 5, 3), QTime(9, 0)), "0101", "K1", "E1", "Y1", {100, 1, 1, 1, 1, 1}, "F");
        // 1 June is the day after the default period ends, which catches an upper bound reaching
        // one day too far.
        order("D5", QDateTime(QDate(2026, 6, 1), QTime(9, 0)), "0101", "K1", "E1", "Y1", {100, 1, 1, 1, 1, 1});
    }
    // Line values: SL, JE, SE, HJ, YFSL, WFSL.
    void order(const char* id, const QDateTime& rq, const char* dept, const char* customer, const char* handler,
               const char* medicine, const QList<double>& v, const char* approved = "T")
    {
        // The stored names are built from the codes, so an expected name such as "部门0101" shows
        // which order it came from.
        db::exec(conn(), "insert into XDD_ZB (ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, SH) values "
                         "(:id, :rq, :bm, :bmmc, :dw, :dwmc, :jbr, :jbrmc, :sh)",
                 {{"id", id}, {"rq", rq}, {"bm", dept}, {"bmmc", QStringLiteral("部门") + dept}, {"dw", customer},
                  {"dwmc", QStringLiteral("客户") + customer}, {"jbr", handler}, {"jbrmc", QStringLiteral("人") + handler},
                  {"sh", approved}});
        // Each order gets exactly one line, so its header and line sums coincide. The list v must
        // hold six values in the order given above.
        db::exec(conn(), "insert into XDD_MX (ID, NB, XH, YPBM, SL, JE, SE, HJ, YFSL, WFSL) values "
                         "(:id, 1, 1, :yp, :sl, :je, :se, :hj, :yf, :wf)",
                 {{"id", id}, {"yp", medicine}, {"sl", v[0]}, {"je", v[1]}, {"se", v[2]}, {"hj", v[3]}, {"yf", v[4]}, {"wf", v[5]}});
    }
    // Each row as "BM|MC|DHSL|DHJE|DHSE|DHHJ|YFSL|WFSL", empty values empty.
    static QStringList rows(const ResultTable& t)
    {
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            QStringList cells;
            for (const char* f : {"BM", "MC", "DHSL", "DHJE", "DHSE", "DHHJ", "YFSL", "WFSL"}) {
                const QVariant v = t.value(r, f);
                // A null becomes an empty cell, which keeps "no value" apart from "0". Doubles are
                // printed with six significant digits, so rounding noise in a sum such as 13 + 2.6
                // still reads "15.6"; test figures needing more digits would be rounded here.
                cells << (v.isNull() ? QString() : v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }
    // The defaults cover all of May, every department ("%") and no further condition, so a test
    // names only what it narrows.
    QStringList summary(const QString& grouping, const QString& dept = "%", const SqlFilter& extra = {},
                        QDate from = QDate(2026, 5, 1), QDate to = QDate(2026, 5, 31))
    {
        const OrderGrouping* g = FindOrderGrouping(grouping);
        EXPECT_NE(g, nullptr);
        ResultTable t(conn());
        // The columns depend on the grouping and are set up before the read fills the table.
        t.AddColumns(OrderSummaryColumns(*g));
        report::ReportScope scope;
        scope.from = from;
        scope.to = to;
        scope.department = dept;
        scope.extra = extra;
        ReadOrderSummary(*dm, t, *g, scope);
        // Checked on every call, so even a period without orders must end in a totals row.
        EXPECT_TRUE(t.isTotalsRow(t.count() - 1));
        return rows(t);
    }
};

}  // namespace

// The six groupings over the same orders: one row per group in code order, then "合计" (in the
// code column for the date groupings); a sum of 0 is empty.
TEST_P(SalesOrderSummaryTest, SumsTheApprovedOrdersOfThePeriodByEachGrouping)
{
    // K1, for example, adds D1 and D3: 10 + 2 = 12, 100 + 20 = 120, 13 + 2.6 = 15.6, 113 + 22.6 =
    // 135.6, 4 + 2 = 6 and 6 + 0 = 6. D2 alone has YFSL 0, so the K2 row has an empty cell there.
    const struct {
        const char* grouping;
        QStringList expected;
    } cases[] = {
        {"日期",
         {"2026-05-03|2026-05-03|15|150|19.5|169.5|4|11", "2026-05-10|2026-05-10|2|20|2.6|22.6|2|",
          QStringLiteral("合计||17|170|22.1|192.1|6|11")}},
        {"年月", {"2026-05|2026-05|17|170|22.1|192.1|6|11", QStringLiteral("合计||17|170|22.1|192.1|6|11")}},
        {"部门",
         {QStringLiteral("0101|部门0101|10|100|13|113|4|6"), QStringLiteral("0102|部门0102|5|50|6.5|56.5||5"),
          QStringLiteral("02|部门02|2|20|2.6|22.6|2|"), QStringLiteral("|合计|17|170|22.1|192.1|6|11")}},
        {"客户",
         {QStringLiteral("K1|客户K1|12|120|15.6|135.6|6|6"), QStringLiteral("K2|客户K2|5|50|6.5|56.5||5"),
          QStringLiteral("|合计|17|170|22.1|192.1|6|11")}},
        {"经办人",
         {QStringLiteral("E1|人E1|12|120|15.6|135.6|6|6"), QStringLiteral("E2|人E2|5|50|6.5|56.5||5"),
          QStringLiteral("|合计|17|170|22.1|192.1|6|11")}},
        {"药品类别",
         {QStringLiteral("0101|抗生素|12|120|15.6|135.6|6|6"), QStringLiteral("02|器械|5|50|6.5|56.5||5"),
          QStringLiteral("|合计|17|170|22.1|192.1|6|11")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grouping);
        EXPECT_EQ(summary(QString::fromUtf8(c.grouping)), c.expected);
    }
}

// The scope: a department and those below it; the conditions dialog's bound condition; a period
// without orders gives the empty totals row alone; the period's last day counts whole.
TEST_P(SalesOrderSummaryTest, TheDepartmentConditionAndPeriodNarrowIt)
{
    // D3 belongs to 02 and drops out, leaving 10 + 5 = 15.
    EXPECT_EQ(summary(QStringLiteral("部门"), "01"),
              (QStringList{QStringLiteral("0101|部门0101|10|100|13|113|4|6"), QStringLiteral("0102|部门0102|5|50|6.5|56.5||5"),
                           QStringLiteral("|合计|15|150|19.5|169.5|4|11")}));
    // The condition refers to the order header by the alias Z of the summary's query, so renaming
    // that alias breaks such conditions. The value travels as a bound parameter.
    EXPECT_EQ(summary(QStringLiteral("日期"), "%", SqlFilter{"Z.DWBM = :k", {{"k", "K2"}}}),
              (QStringList{"2026-05-03|2026-05-03|5|50|6.5|56.5||5", QStringLiteral("合计||5|50|6.5|56.5||5")}));
    EXPECT_EQ(summary(QStringLiteral("日期"), "%", {}, QDate(2026, 4, 1), QDate(2026, 4, 30)),
              QStringList{QStringLiteral("合计|||||||")});
    // With both ends on 3 May, D1 at 09:00 and D2 at 17:30 must still count; an upper bound at
    // midnight of that day would lose both.
    EXPECT_EQ(summary(QStringLiteral("日期"), "%", {}, QDate(2026, 5, 3), QDate(2026, 5, 3)).value(0),
              "2026-05-03|2026-05-03|15|150|19.5|169.5|4|11");
}

// An operator without SEE_ALL_YP does not see the medicines marked "*"; the sales of departments
// outside the operator's are not summed under "%".
TEST_P(SalesOrderSummaryTest, AnOperatorSeesOnlyWhatTheRightsAllow)
{
    dm->LoginName = "zs";
    const struct {
        const char* name;
        // Both rights are lists of quoted codes separated by commas.
        QString others, depts;
        QStringList expected;
    } cases[] = {
        {"every medicine", "'SEE_ALL_YP'", "'0101','0102','02'",
         {QStringLiteral("0101|抗生素|12|120|15.6|135.6|6|6"), QStringLiteral("02|器械|5|50|6.5|56.5||5"),
          QStringLiteral("|合计|17|170|22.1|192.1|6|11")}},
        {"without SEE_ALL_YP", "", "'0101','0102','02'",
         {QStringLiteral("0101|抗生素|12|120|15.6|135.6|6|6"), QStringLiteral("|合计|12|120|15.6|135.6|6|6")}},
        {"one department", "'SEE_ALL_YP'", "'0102'",
         {QStringLiteral("02|器械|5|50|6.5|56.5||5"), QStringLiteral("|合计|5|50|6.5|56.5||5")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are set anew in each case, so nothing carries over from the one before.
        // Without SEE_ALL_YP, D2 with its marked Y2 disappears and the total falls from 17 to 12;
        // with 0102 alone, only D2 remains.
        dm->OtherRights = c.others;
        dm->DeptRights = c.depts;
        EXPECT_EQ(summary(QStringLiteral("药品类别")), c.expected);
    }
}

// The window: the grouping names the columns (no name column for the dates), "年月" sets the
// preset "上旬", no grouping is refused with a message, and the chart leaves the totals row out.
TEST_P(SalesOrderSummaryTest, TheWindowSummarisesAndChartsByTheChosenGrouping)
{
    TFormXS001 w(nullptr, *dm);
    EXPECT_EQ(w.ComboBox_HZFS->currentText(), QStringLiteral("日期"));
    EXPECT_EQ(w.DateTimePicker1->date(), dm->SessionDate);
    EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "%");
    QTableView* view = w.DBGridEh1->view();
    // Looked up once and used throughout: the name column is hidden for dates, not removed, so
    // both positions stay valid when the grouping changes.
    const int bm = w.table().rows().columnIndex("BM");
    const int mc = w.table().rows().columnIndex("MC");
    const auto title = [&](int column) { return view->model()->headerData(column, Qt::Horizontal).toString(); };
    EXPECT_EQ(title(bm), QStringLiteral("日期"));
    EXPECT_TRUE(view->isColumnHidden(mc));

    w.ComboBox_HZFS->setCurrentText(QStringLiteral("部门"));
    EXPECT_EQ(title(bm), QStringLiteral("部门编码"));
    EXPECT_EQ(title(mc), QStringLiteral("部门名称"));
    EXPECT_FALSE(view->isColumnHidden(mc));
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.tbHZ->click();
    // Three departments and the totals row; the bar check below relies on this result.
    ASSERT_EQ(w.table().count(), 4);
    EXPECT_EQ(w.frame->printOptions.Title, QStringLiteral("销售订单汇总表-部门"));
    EXPECT_EQ(w.frame->printOptions.PageHeader, QStringLiteral("日期范围:2026-05-01至2026-05-31"));
    QList<double> bars;
    // The handler has to be registered before the click, because the chart opens modally and the
    // click returns only once reject() has closed it.
    testkit::onNextModal([&](QWidget* m) {
        auto* chart = qobject_cast<TFormChart*>(m);
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(chart->windowTitle().startsWith(QStringLiteral("销售订货情况"))) << chart->windowTitle().toStdString();
        const QBarSet* set = chart->Series1->barSets().value(0);
        // A chart without a bar set leaves the list empty, so the comparison after the click fails
        // instead of the loop reading through a null pointer.
        for (int i = 0; set && i < set->count(); ++i)
            bars << set->at(i);
        chart->reject();
    });
    w.tbChart->click();
    // The bars are the amounts JE in code order; a fourth bar of 170 would mean the totals row was
    // charted.
    EXPECT_EQ(bars, (QList<double>{100, 50, 20}));

    w.ComboBox_HZFS->setCurrentText(QStringLiteral("年月"));
    EXPECT_EQ(w.table().count(), 0) << "a new grouping empties the result";
    EXPECT_EQ(w.ComboBox_sd->currentText(), QStringLiteral("上旬"));
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 5, 1));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2026, 5, 10));
    EXPECT_EQ(title(bm), QStringLiteral("年月"));

    w.ComboBox_HZFS->setCurrentIndex(-1);
    // Emptied first, so that the texts compared below stem from this click alone.
    prompter.clear();
    w.tbHZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请选择汇总方式！")});
    EXPECT_EQ(w.table().count(), 0);
}

INSTANTIATE_BOTH_KINDS(SalesOrderSummaryTest);
