// The attendance record list and summary on both kinds: the period's both days whole, a department
// with its sub-departments, "全部" as the operator's permitted departments (none without rights),
// employee and status, the per-status counts with empty cells for a status without rows; the
// windows' employee box following the department and the print header keeping the last search.
#include "attendance/AttendanceReports.h"
#include "attendance/KQ_HZBForm.h"
#include "attendance/KQ_MXBForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "print/PreviewForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QRadioButton>
#include <QButtonGroup>
#include <gtest/gtest.h>

using namespace attendance;

namespace {

// The session's day: the windows open on it and the print footer names it.
const QDate kDay(2026, 6, 2);

class AttendanceReportsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = kDay;
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, FL, CC, LX, QY_FLAG) VALUES ('01', '门店一部', '*', 0, '自营', 'T'), "
                         "('0101', '一部一组', '01', 1, '自营', 'T'), ('02', '门店二部', '*', 0, '自营', 'T')");
        db::exec(conn(), "INSERT INTO BM_YG (BM, MC, BMBM, QY_FLAG) VALUES ('E1', '王五', '01', 'T'), "
                         "('E2', '赵六', '0101', 'T'), ('E3', '孙七', '02', 'T')");
        // The hours are chosen for the edges of 1 to 3 June: 23:40 on 31 May lies just before it
        // and 00:40 on 3 June in the first hour of its last day. On 2 June E3 is added before E1
        // and E2, so insertion order cannot pass for the sort.
        event(QDate(2026, 5, 31), 23, "E1", "王五", "01", "正常");
        event(QDate(2026, 6, 1), 8, "E1", "王五", "01", "迟到");
        event(QDate(2026, 6, 2), 8, "E3", "孙七", "02", "旷工");
        event(QDate(2026, 6, 2), 9, "E1", "王五", "01", "迟到");
        event(QDate(2026, 6, 2), 8, "E2", "赵六", "0101", "正常");
        event(QDate(2026, 6, 3), 0, "E1", "王五", "01", "请假");
        event(QDate(2026, 6, 4), 8, "E1", "王五", "01", "正常");
    }
    // RQ gets the bare day and QDSJ the day with the hour and a fixed 40 minutes 15 seconds.
    void event(const QDate& day, int hour, const char* yg, const char* name, const char* bm, const char* status)
    {
        const QString dept = QString::fromUtf8(bm).startsWith("01") ? (QString(bm) == "01" ? "门店一部" : "一部一组") : "门店二部";
        db::exec(conn(),
                 "INSERT INTO KQ_JL (RQ, YGBM, YGMC, BMBM, BMMC, BCBM, BCMC, QDLX, QDSJ, QDZT, CD_H, CD_M) VALUES "
                 "(:rq, :yg, :mc, :bm, :bmmc, '1', '早班', '上班', :sj, :zt, 0, 10)",
                 {{"rq", day.startOfDay()}, {"yg", yg}, {"mc", QString::fromUtf8(name)}, {"bm", bm}, {"bmmc", dept},
                  {"sj", QDateTime(day, QTime(hour, 40, 15))}, {"zt", QString::fromUtf8(status)}});
    }
    // "day employee status" of each record read.
    QStringList records(const ReportFilter& f)
    {
        // The columns have to be added before the read; the rows are then fetched by field name.
        ResultTable t(conn());
        t.AddColumns(RecordColumns());
        ReadRecords(*dm, f, t);
        QStringList out;
        for (int r = 0; r < t.count(); ++r)
            out << t.value(r, "RQ").toDateTime().date().toString("MMdd") + " " + t.value(r, "YGMC").toString() + " " +
                       t.value(r, "QDZT").toString();
        return out;
    }
    // "%" stands for 全部. Employee and status keep the defaults of ReportFilter, which do not
    // narrow the result.
    static ReportFilter range(const QDate& from, const QDate& to, const QString& dept = "%")
    {
        ReportFilter f;
        f.from = from;
        f.to = to;
        f.department = dept;
        return f;
    }
    // Until this is called, "%" reads all three departments. The rights are a list of quoted
    // codes, and an empty list permits nothing.
    void asOperator(const QString& rights)
    {
        dm->LoginName = "op";
        dm->OperatorCode = "op";
        dm->DeptRights = rights;
    }
};

}  // namespace

TEST_P(AttendanceReportsTest, RecordsByPeriodDepartmentEmployeeAndStatus)
{
    const QDate d1(2026, 6, 1), d2(2026, 6, 2), d3(2026, 6, 3);
    ReportFilter statusOnly = range(d1, d3);
    statusOnly.status = "旷工";
    ReportFilter employeeOnly = range(d1, d3);
    employeeOnly.employee = "E2";
    const struct {
        const char* name;
        ReportFilter filter;
        QStringList rows;
    } cases[] = {
        {"one day: that day alone, in department and employee order", range(d2, d2),
         {"0602 王五 迟到", "0602 赵六 正常", "0602 孙七 旷工"}},
        {"the end day is whole", range(d3, d3), {"0603 王五 请假"}},
        {"a department takes its sub-departments", range(d1, d3, "01"),
         {"0601 王五 迟到", "0602 王五 迟到", "0602 赵六 正常", "0603 王五 请假"}},
        {"a sub-department alone", range(d1, d3, "0101"), {"0602 赵六 正常"}},
        {"one status", statusOnly, {"0602 孙七 旷工"}},
        {"one employee", employeeOnly, {"0602 赵六 正常"}},
    };
    // These cases must run before asOperator(), as the rights set there stay in force for the rest
    // of the test.
    for (const auto& c : cases)
        EXPECT_EQ(records(c.filter), c.rows) << c.name;

    // "全部" is the operator's permitted departments; without any, nothing.
    asOperator("'02'");
    EXPECT_EQ(records(range(d1, d3)), QStringList{"0602 孙七 旷工"});
    asOperator("");
    EXPECT_EQ(records(range(d1, d3)), QStringList{});
}

TEST_P(AttendanceReportsTest, SummaryCountsEachStatusAndLeavesTheOthersEmpty)
{
    // A name changed meanwhile is a row of its own.
    event(QDate(2026, 6, 3), 8, "E2", "赵六六", "0101", "加班");
    // The extra row leaves E2 with two names, and the summary must keep 赵六 and 赵六六 apart although
    // the code is the same.
    ResultTable t(conn());
    t.AddColumns(SummaryColumns());
    ReadSummary(*dm, range(QDate(2026, 6, 1), QDate(2026, 6, 3)), t);
    QStringList rows;
    for (int r = 0; r < t.count(); ++r) {
        QStringList cells{t.value(r, "BMMC").toString(), t.value(r, "YGBM").toString(), t.value(r, "YGMC").toString()};
        // A null count becomes an empty cell, so a status without rows differs from a count of
        // 0.00. E1 is late on the 1st and 2nd and on leave on the 3rd: 2.00 in CDCS, 1.00 in QJCS,
        // and nothing in ZCCS, as both normal days lie outside the period.
        for (const char* f : {"ZCCS", "CDCS", "ZTCS", "JBCS", "KGCS", "QJCS"})
            cells << (t.value(r, f).isNull() ? QString() : QString::number(t.value(r, f).toDouble(), 'f', 2));
        rows << cells.join('|');
    }
    EXPECT_EQ(rows, (QStringList{"门店一部|E1|王五||2.00||||1.00", "一部一组|E2|赵六|1.00|||||",
                                 "一部一组|E2|赵六六||||1.00||", "门店二部|E3|孙七|||||1.00|"}));

    asOperator("'01'");
    // Read into the same table again, so the count also shows that the earlier rows are gone.
    ReadSummary(*dm, range(QDate(2026, 6, 1), QDate(2026, 6, 3)), t);
    // The right to 01 does not include 0101, unlike 01 chosen as the department, which takes its
    // sub-departments along.
    ASSERT_EQ(t.count(), 1) << "the permitted department only, not the others";
    EXPECT_EQ(t.value(0, "YGBM").toString(), "E1");
}

TEST_P(AttendanceReportsTest, WindowsSearchAndPrintTheLastSearchsDates)
{
    // Set before the window is built, so that its boxes are filled under this setting.
    dm->Settings.Limit_YG = true;  // the staff boxes follow the department
    TFormKQ_MXB w(nullptr, *dm);
    EXPECT_EQ(w.DateTimePicker1->date(), kDay);
    EXPECT_EQ(w.DateTimePicker2->date(), kDay);
    EXPECT_EQ(w.DBLookupComboBox_BM->currentData().toString(), "%");
    EXPECT_EQ(w.DBLookupComboBox_YG->currentData().toString(), "%");
    EXPECT_EQ(w.DBLookupComboBox_YG->count(), 4) << "全部 and the three employees";
    EXPECT_EQ(w.statusText(), "全部");
    EXPECT_EQ(w.frame->table().count(), 0) << "nothing read before 汇总";

    // The department chosen: its staff (and those below) in the employee box, back at 全部.
    w.DBLookupComboBox_YG->setCurrentIndex(w.DBLookupComboBox_YG->findData("E3"));
    // E3 works in 02 and stays in the list, yet the box must still go back to 全部 when the
    // department changes.
    w.DBLookupComboBox_BM->setCurrentIndex(w.DBLookupComboBox_BM->findData("02"));
    EXPECT_EQ(w.DBLookupComboBox_YG->currentData().toString(), "%");
    EXPECT_NE(w.DBLookupComboBox_YG->findData("E3"), -1);
    EXPECT_EQ(w.DBLookupComboBox_YG->findData("E1"), -1);

    w.DBLookupComboBox_BM->setCurrentIndex(w.DBLookupComboBox_BM->findData("%"));
    w.DateTimePicker1->setDate(QDate(2026, 6, 1));
    w.DateTimePicker2->setDate(QDate(2026, 6, 3));
    w.statuses->button(2)->setChecked(true);  // 迟到
    w.tbHZClick();
    // E1 is late on 1 and 2 June; the other five records have another status or lie outside the
    // period.
    ASSERT_EQ(w.frame->table().count(), 2);
    const int qdsj = w.frame->grid->columnOf("QDSJ");
    ASSERT_GE(qdsj, 0);
    // The stored time is 08:40:15; the grid shows it without the seconds.
    EXPECT_EQ(w.frame->grid->cellText(w.frame->grid->view()->model()->index(0, qdsj)), "08:40");

    // Changed without a new search. The header must go on naming 2026-06-01, the start of the rows
    // actually shown.
    w.DateTimePicker1->setDate(QDate(2026, 1, 1));
    int pages = 0;
    // Registered before the click, because the preview is modal and has to be closed from within.
    testkit::onNextModal([&](QWidget* d) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(d);
        ASSERT_NE(preview, nullptr);
        pages = preview->model().pageCount();
        preview->reject();
    });
    w.tbDYClick();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(w.frame->printOptions.PageHeader, "日期:2026-06-01至2026-06-03");
    EXPECT_EQ(w.frame->printOptions.FooterText, "制表日期：2026-06-02");
    EXPECT_EQ(w.frame->printOptions.PaperSize, 9);
    EXPECT_EQ(w.frame->printOptions.TitleAlign, 0);

    TFormKQ_HZB s(nullptr, *dm);
    EXPECT_EQ(s.windowTitle(), "考勤汇总表");
    s.tbHZClick();
    // The summary window opens on the session's day by itself, and E1, E2 and E3 each have one
    // record on 2 June.
    ASSERT_EQ(s.frame->table().count(), 3) << "the session day's three employees";
}

INSTANTIATE_BOTH_KINDS(AttendanceReportsTest);
