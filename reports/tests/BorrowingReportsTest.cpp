#include "BorrowingReports.h"
#include "Kc101Form.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

namespace {

using namespace reports;

// Lending in departments 0101 (below 01) and 02, May 2026. Y1 lent and fully taken back in April,
// lent again in 02 on 9 May; Y3 lent 2 and taken back 3 (the last at 23:59:59 of the last day);
// Y2 is hidden ("*"). An unapproved lending, a lending of June, a return of borrowed goods
// (OCD LX "1") and a borrowing (ORD LX "0") of Y3 must not count as lending; the last two are the
// borrowing report's figures.
class BorrowingReportsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 5, 20);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('01', '总店', '*', 0, '自营', 'T', ''), "
                         "('0101', '一店', '01', 1, '自营', 'T', ''), ('02', '二店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 0, 'T'), "
                         "('02', '中药', '*', 0, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, GG, LB, BJ, QY_FLAG) values ('Y1', '阿莫西林', '10粒', '01', '', 'T'), "
                         "('Y2', '特药', '', '02', '*', 'T'), ('Y3', '板蓝根', '', '02', '', 'T')");
        const auto at = [](int month, int day, QTime t = QTime(9, 0)) { return QDateTime(QDate(2026, month, day), t); };
        doc("OCD", "C1", at(4, 10), "0101", "0", "T", "Y1", 5);
        doc("ORD", "R1", at(4, 20), "0101", "1", "T", "Y1", 5);
        doc("OCD", "C2", at(5, 3), "0101", "0", "T", "Y3", 2);
        doc("ORD", "R2", at(5, 31, QTime(23, 59, 59)), "0101", "1", "T", "Y3", 3);
        doc("OCD", "C3", at(5, 5), "0101", "0", "F", "Y3", 100);
        doc("OCD", "C4", at(5, 6), "0101", "1", "T", "Y3", 50);
        doc("ORD", "R3", at(5, 7), "0101", "0", "T", "Y3", 70);
        doc("OCD", "C5", at(6, 1, QTime(0, 0)), "0101", "0", "T", "Y3", 9);
        doc("OCD", "C6", at(5, 8), "02", "0", "T", "Y2", 4);
        doc("OCD", "C7", at(5, 9), "02", "0", "T", "Y1", 1);
    }
    void doc(const QString& kind, const char* id, const QDateTime& rq, const char* dept, const char* lx,
             const char* approved, const char* medicine, double sl)
    {
        db::exec(conn(), "insert into " + kind + "_ZB (ID, RQ, BMBM, LX, SH) values (:id, :rq, :bm, :lx, :sh)",
                 {{"id", id}, {"rq", rq}, {"bm", dept}, {"lx", lx}, {"sh", approved}});
        db::exec(conn(), "insert into " + kind + "_MX (ID, NB, XH, YPBM, SL) values (:id, 1, 1, :yp, :sl)",
                 {{"id", id}, {"yp", medicine}, {"sl", sl}});
    }
    static QStringList rows(const ResultTable& t)
    {
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            QStringList cells;
            for (const ResultColumn& c : t.columns()) {
                if (c.field == "YPGG" || c.field == "JXMC" || c.field == "SCCJ" || c.field == "JLDW")
                    continue;
                const QVariant v = t.value(r, c.field);
                cells << (v.isNull() ? QString() : v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }
    QStringList run(const report::LineReportDeclaration& d, QDate from = QDate(2026, 5, 1), const QString& dept = "%",
                    const QString& category = "%", const SqlFilter& extra = {})
    {
        ResultTable t(conn());
        t.AddColumns(d.columns);
        report::ReportScope scope;
        scope.from = from;
        scope.to = QDate(2026, 5, 31);
        scope.department = dept;
        scope.extra = extra;
        report::RunLineReport(*dm, d, nullptr, scope, category, t);
        EXPECT_TRUE(t.count() > 0 && t.isTotalsRow(0));
        return rows(t);
    }
    // A plain sum of the approved lines of one kind and LX up to the end of May (from: the period).
    double plainSum(const QString& kind, const char* lx, bool period)
    {
        db::Query q(conn(), "select sum(M.SL) from " + kind + "_ZB Z join " + kind +
                                "_MX M on Z.ID=M.ID where Z.SH='T' and Z.LX=:lx and Z.RQ>=:a and Z.RQ<:b");
        q.bind("lx", lx);
        q.bind("a", period ? QDateTime(QDate(2026, 5, 1), QTime(0, 0)) : QDateTime(QDate(1899, 1, 1), QTime(0, 0)));
        q.bind("b", QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
        q.exec();
        q.next();
        return q.value(0).toDouble();
    }
};

const QString kLentTotals = QStringLiteral("|合  计|7|3|12|8|4");

}  // namespace

// Lent out: the period's and the cumulative figures per medicine, the totals row first; a
// medicine lent and taken back before the period has only its cumulative figures and nothing
// outstanding; returns above the lending leave it negative; other LX, unapproved and later
// documents are not counted; the start date never moves the cumulative figures.
TEST_P(BorrowingReportsTest, TheLendingReportCountsPeriodCumulativeAndOutstanding)
{
    EXPECT_EQ(run(LentOutReport()),
              (QStringList{kLentTotals, QStringLiteral("Y1|阿莫西林|1||6|5|1"), QStringLiteral("Y2|特药|4||4||4"),
                           QStringLiteral("Y3|板蓝根|2|3|2|3|-1")}));
    EXPECT_EQ(run(LentOutReport(), QDate(2026, 5, 10)),
              (QStringList{QStringLiteral("|合  计||3|12|8|4"), QStringLiteral("Y1|阿莫西林|||6|5|1"),
                           QStringLiteral("Y2|特药|||4||4"), QStringLiteral("Y3|板蓝根||3|2|3|-1")}));
    // Each total against a plain sum over the documents.
    EXPECT_DOUBLE_EQ(plainSum("OCD", "0", true), 7);
    EXPECT_DOUBLE_EQ(plainSum("ORD", "1", true), 3);
    EXPECT_DOUBLE_EQ(plainSum("OCD", "0", false), 12);
    EXPECT_DOUBLE_EQ(plainSum("ORD", "1", false), 8);
    // Borrowed in: the borrowing and its giving back, which the lending report ignored.
    EXPECT_EQ(run(BorrowedInReport()),
              (QStringList{QStringLiteral("|合  计|70|50|70|50|20"), QStringLiteral("Y3|板蓝根|70|50|70|50|20")}));
    EXPECT_EQ(BorrowedInReport().columns[6].title, QStringLiteral("本期借入"));
    EXPECT_EQ(LentOutReport().columns[10].title, QStringLiteral("尚未收回"));
}

// Department (its sub-departments too), category and the conditions dialog's text reach all four
// reads; the operator's departments and the hidden medicines bound what "%" shows.
TEST_P(BorrowingReportsTest, FiltersAndRightsApplyToEveryFigure)
{
    const QStringList in0101{QStringLiteral("|合  计|2|3|7|8|-1"), QStringLiteral("Y1|阿莫西林|||5|5|"),
                             QStringLiteral("Y3|板蓝根|2|3|2|3|-1")};
    EXPECT_EQ(run(LentOutReport(), QDate(2026, 5, 1), "01"), in0101);
    EXPECT_EQ(run(LentOutReport(), QDate(2026, 5, 1), "%", "02"),
              (QStringList{QStringLiteral("|合  计|6|3|6|3|3"), QStringLiteral("Y2|特药|4||4||4"),
                           QStringLiteral("Y3|板蓝根|2|3|2|3|-1")}));
    SqlFilter onlyY1{QStringLiteral("M.YPBM = :code"), {{QStringLiteral("code"), QStringLiteral("Y1")}}};
    EXPECT_EQ(run(LentOutReport(), QDate(2026, 5, 1), "%", "%", onlyY1),
              (QStringList{QStringLiteral("|合  计|1||6|5|1"), QStringLiteral("Y1|阿莫西林|1||6|5|1")}));
    // A condition on the medicine's own columns, and one on the header that leaves a medicine only
    // in the giving back (nothing borrowed, all of it outstanding the other way).
    SqlFilter onlyBanlangen{QStringLiteral("Y.MC = :name"), {{QStringLiteral("name"), QStringLiteral("板蓝根")}}};
    EXPECT_EQ(run(LentOutReport(), QDate(2026, 5, 1), "%", "%", onlyBanlangen),
              (QStringList{QStringLiteral("|合  计|2|3|2|3|-1"), QStringLiteral("Y3|板蓝根|2|3|2|3|-1")}));
    SqlFilter onlyC4{QStringLiteral("Z.ID = :id"), {{QStringLiteral("id"), QStringLiteral("C4")}}};
    EXPECT_EQ(run(BorrowedInReport(), QDate(2026, 5, 1), "%", "%", onlyC4),
              (QStringList{QStringLiteral("|合  计||50||50|-50"), QStringLiteral("Y3|板蓝根||50||50|-50")}));

    const struct {
        const char* name;
        QString others, depts;
        QStringList expected;
    } cases[] = {
        {"one department, no SEE_ALL_YP", "", "'0101'", in0101},
        {"both departments, no SEE_ALL_YP", "", "'0101','02'",
         {QStringLiteral("|合  计|3|3|8|8|"), QStringLiteral("Y1|阿莫西林|1||6|5|1"), QStringLiteral("Y3|板蓝根|2|3|2|3|-1")}},
        {"both departments with SEE_ALL_YP", "'SEE_ALL_YP'", "'0101','02'",
         {kLentTotals, QStringLiteral("Y1|阿莫西林|1||6|5|1"), QStringLiteral("Y2|特药|4||4||4"),
          QStringLiteral("Y3|板蓝根|2|3|2|3|-1")}},
        {"no department", "'SEE_ALL_YP'", "", {QStringLiteral("|合  计|||||")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm->LoginName = "zs";
        dm->OperatorCode = "zs";
        dm->OtherRights = c.others;
        dm->DeptRights = c.depts;
        EXPECT_EQ(run(LentOutReport()), c.expected);
    }
}

// The window: its boxes at opening, a run from 汇总, and a medicine added to the catalogue after
// the first run shows its name in the next one.
TEST_P(BorrowingReportsTest, TheWindowReadsTheNamesAtEachRun)
{
    TFormKc102 w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("借出药品明细表"));
    EXPECT_EQ(w.DateTimePicker1->date(), dm->SessionDate);
    EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "%");
    EXPECT_EQ(w.DBLookupComboboxEh_LB->currentData().toString(), "%");
    EXPECT_EQ(w.tbPrintFormat, nullptr);
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.tbHZ->click();
    EXPECT_EQ(rows(w.table()).first(), kLentTotals);
    EXPECT_EQ(w.frame->printOptions.PageHeader, QStringLiteral("日期范围:2026-05-01至2026-05-31"));

    db::exec(conn(), "insert into BM_YP (BM, MC, LB, BJ, QY_FLAG) values ('Y5', '新药', '01', '', 'T')");
    doc("OCD", "C8", QDateTime(QDate(2026, 5, 12), QTime(9, 0)), "0101", "0", "T", "Y5", 2);
    w.tbHZ->click();
    EXPECT_EQ(rows(w.table()).last(), QStringLiteral("Y5|新药|2||2||2"));
}

INSTANTIATE_BOTH_KINDS(BorrowingReportsTest);
