// The shift lists on both kinds: the open shift against today's documents (yesterday's unstamped
// sale listed, a stamped one only under today), other cashiers and unapproved documents never, the
// debts box, the medicines netted (one only returned) with margin rate and the stock department,
// the handover records by department and rights, and the windows offscreen with their print.
#include "shift/ShiftLists.h"
#include "shift/XS201Form.h"
#include "shift/XS202Form.h"
#include "shift/XS203Form.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "PdfText.h"

#include "db/Db.h"
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed day, set below as the SessionDate, keeps the expected lists and the printed date
// independent of the machine's clock.
const QDate kToday(2026, 5, 6);

// The rows that prepare() writes are shared by the tests below, and their expected numbers are
// sums over those rows. A changed quantity or a new document therefore shifts the totals, the row
// counts and the footers in several tests at once.
class ShiftListsTest : public testkit::DataModuleTest {
protected:
    ShiftListsTest() : DataModuleTest(testkit::Contents::BaseData, "zsy", "Y01") {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = kToday;
        dm->OperatorName = "张收银";
        dm->OperatorDept = "0101";
        // The single quotes are part of the value: the rights are held as quoted codes. Only 01 is
        // granted, not the operator's own section 0101, which the handover test relies on.
        dm->DeptRights = "'01'";
        // The base contents may hold rows of their own in these tables; emptying them makes exact
        // counts and sums possible.
        for (const char* t : {"BM_BM", "BM_YP", "BM_YPLB", "KC_KCDTB", "XSD_ZB", "XSD_MX", "XTD_ZB", "XTD_MX", "CZD_ZB",
                              "JBD_ZB"})
            db::exec(conn(), QString("delete from ") + t);
        // The operator works in a clinic section of 一店: its stock is the store's.
        db::exec(conn(), "insert into BM_BM (BM, MC, CC, FL) values ('01', '一店', 0, '*'), ('0101', '诊室', 1, '01'), "
                         "('02', '二店', 0, '*')");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, CC, QY_FLAG) values ('1', '西药', 0, 'T'), ('2', '中药', 0, 'T')");
        // A has a null BJ and B an empty one, and both must count as unmarked. Only C carries the
        // '*' that hides it from an operator without the right.
        db::exec(conn(), "insert into BM_YP (BM, MC, GG, LB, BJ) values ('A', '阿莫西林', '0.25g', '1', null), "
                         "('B', '板蓝根', '10g', '2', ''), ('C', '保密药', '1g', '1', '*')");
        // A's stock is spread over two batches in 01, 5 + 2 = 7, and 70 more lie in 02, so a wrong
        // department filter shows up as 70 or 77. D has stock but no sale or return, so it must
        // not produce a row.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL) values "
                         "('01', 'W', 'A', 'p1', 'r1', 5), ('01', 'W', 'A', 'p2', 'r2', 2), ('02', 'W', 'A', 'p1', 'r1', 70), "
                         "('01', 'W', 'D', 'p1', 'r1', 9)");
        // The hours differ so that the order of the lists can be checked: by time S2 comes before
        // S1 and S3 before S1, which is neither the order of the IDs nor that of the inserts.
        doc("XSD", "S1", today(9), "张收银", "T", {}, 0);
        doc("XSD", "S2", QDateTime(kToday.addDays(-1), QTime(18, 0)), "张收银", "T", {}, 20);
        doc("XSD", "S3", today(8), "张收银", "T", "J1", 0);
        doc("XSD", "S4", today(10), "张收银", "F", {}, 0);
        doc("XSD", "S5", today(11), "王另一", "T", {}, 0);
        doc("XTD", "R1", today(12), "张收银", "T", {}, 0);
        // The numbers after the medicine are quantity, amount, cost and margin, with margin =
        // amount - cost (100 - 60 = 40). Returns are written with positive numbers too; the
        // netting has to subtract them.
        line("XSD", "S1", "A", 10, 100, 60, 40);
        line("XSD", "S1", "C", 1, 9, 5, 4);
        line("XSD", "S2", "A", 2, 20, 12, 8);
        line("XSD", "S3", "A", 100, 1000, 600, 400);  // stamped: only today
        line("XSD", "S4", "A", 50, 500, 300, 200);    // unapproved: never
        line("XSD", "S5", "A", 60, 600, 360, 240);    // another cashier's: never
        line("XTD", "R1", "B", 2, 30, 20, 10);        // only returned
        line("XTD", "R1", "A", 1, 10, 6, 4);
        db::exec(conn(), "insert into CZD_ZB (ID, RQ, SH, SHR, JE, ZS, HJ) values ('C1', :rq, 'T', '张收银', 100, 10, 110), "
                         "('C2', :rq, 'T', '王另一', 100, 0, 100)",
                 {{"rq", today(13)}});
    }
    static QDateTime today(int hour) { return QDateTime(kToday, QTime(hour, 0)); }
    // The stamp goes into ID_JBD, and {} stands for a document not yet handed over. ZJE is always
    // 1, so a footer sum over ZJE equals the number of listed documents. The kind is spliced into
    // the table name because a name cannot be bound; the values are bound.
    void doc(const QString& kind, const QString& id, const QDateTime& at, const QString& approver, const QString& sh,
             const QString& stamp, double wjs)
    {
        db::exec(conn(),
                 QString("insert into %1_ZB (ID, RQ, SH, SHR, ID_JBD, WJS, ZJE) values (:id, :rq, :sh, :shr, :jbd, :wjs, 1)")
                     .arg(kind),
                 {{"id", id}, {"rq", at}, {"sh", sh}, {"shr", approver}, {"jbd", stamp}, {"wjs", wjs}});
    }
    void line(const QString& kind, const QString& id, const QString& drug, double sl, double je, double cb, double ml)
    {
        // NB continues from the lines the document already has: S1 gets 1 for A and 2 for C.
        const int nb = db::scalar(conn(), QString("select count(*) from %1_MX where ID=:id").arg(kind), {{"id", id}}).toInt() + 1;
        db::exec(conn(),
                 QString("insert into %1_MX (ID, NB, YPBM, SL, JE, XSCB, XSML) values (:id, :nb, :yp, :sl, :je, :cb, :ml)").arg(kind),
                 {{"id", id}, {"nb", nb}, {"yp", drug}, {"sl", sl}, {"je", je}, {"cb", cb}, {"ml", ml}});
    }
    // Returns the IDs in the order the reader delivered them, unsorted, so the comparisons check
    // the order as well as the selection. A kind of 0 reads the sales, 1 the returns and 2 the
    // top-ups.
    QStringList ids(int kind, shift::Period period, bool debts = false)
    {
        ResultTable t(conn());
        t.AddColumns(shift::ShiftDocumentColumns());
        shift::ReadShiftDocuments(*dm, t, kind, period, debts);
        QStringList out;
        for (int r = 0; r < t.count(); ++r)
            out << t.value(r, "ID").toString();
        return out;
    }
    // A medicine's row as "code sold returned net-qty net-amount cost margin rate stock", blanks as "-".
    static QString medicine(const ResultTable& t, int row)
    {
        QStringList parts{t.value(row, "YPBM").toString()};
        for (const char* f : {"XSSL", "THSL", "SXSL", "SXJE", "XSCB", "XSML", "XSMLL", "KCSL"}) {
            const QVariant v = t.value(row, f);
            parts << (v.isNull() ? QString("-") : QString::number(v.toDouble()));
        }
        return parts.join(' ');
    }
};

}  // namespace

TEST_P(ShiftListsTest, TheOpenShiftAndTodayListTheCashiersApprovedDocuments)
{
    EXPECT_EQ(ids(0, shift::Period::Open), (QStringList{"S2", "S1"})) << "yesterday's unstamped sale too";
    EXPECT_EQ(ids(0, shift::Period::Today), (QStringList{"S3", "S1"})) << "the stamped one under today only";
    EXPECT_EQ(ids(0, shift::Period::Open, true), QStringList{"S2"}) << "debts: WJS above 0";
    EXPECT_EQ(ids(1, shift::Period::Open), QStringList{"R1"});
    EXPECT_EQ(ids(2, shift::Period::Open, true), QStringList{"C1"}) << "the debts box means nothing for top-ups";
    // The lists follow OperatorName, which is matched with the approver in SHR; the login is
    // unchanged here and yet the result switches to the other cashier's sale.
    dm->OperatorName = "王另一";
    EXPECT_EQ(ids(0, shift::Period::Open), QStringList{"S5"});
}

TEST_P(ShiftListsTest, MedicinesAreNettedWithTheirMarginRateAndTheStockDepartmentsStock)
{
    ResultTable t(conn());
    t.AddColumns(shift::ShiftMedicineColumns(true));
    shift::ReadShiftMedicines(*dm, t, shift::Period::Open, "%");
    ASSERT_EQ(t.count(), 3) << "the totals row, A and B; C is hidden without SEE_ALL_YP";
    EXPECT_TRUE(t.isTotalsRow(0));
    EXPECT_EQ(t.value(0, "YPMC").toString(), "合  计");
    // The totals row has no code, hence the leading blank. Sold is 10 + 2 = 12, returned 1 + 2 =
    // 3, amount 100 + 20 - 10 - 30 = 80, cost 60 + 12 - 6 - 20 = 46, margin 80 - 46 = 34, and the
    // rate 34 / 80 = 42.5 comes from the sums, not from an average of the rows. The hidden C is
    // not in the totals either.
    EXPECT_EQ(medicine(t, 0), " 12 3 9 80 46 34 42.5 -");
    EXPECT_EQ(medicine(t, 1), "A 12 1 11 110 66 44 40 7") << "the store's stock, not the section's or another's";
    EXPECT_EQ(medicine(t, 2), "B - 2 -2 -30 -20 -10 - -") << "only returned: no margin rate";

    // The columns added above are still used after Clear(), so the same table can be read again.
    t.Clear();
    dm->OtherRights = "'SEE_ALL_YP'";
    shift::ReadShiftMedicines(*dm, t, shift::Period::Today, "1");
    ASSERT_EQ(t.count(), 3);
    // S1 and S3 give 10 + 100 = 110 sold, less the 1 returned; the amount is 100 + 1000 - 10 =
    // 1090 and the margin 40 + 400 - 4 = 436, again 40 percent.
    EXPECT_EQ(medicine(t, 1), "A 110 1 109 1090 654 436 40 7") << "today: the stamped sale, not yesterday's";
    EXPECT_EQ(t.value(2, "YPBM").toString(), "C") << "with SEE_ALL_YP; the category leaves B out";

    // The administrator counts the stock of every department.
    t.Clear();
    dm->LoginName = "admin";
    shift::ReadShiftMedicines(*dm, t, shift::Period::Open, "1");
    // 7 in department 01 plus 70 in 02.
    EXPECT_EQ(t.value(1, "KCSL").toDouble(), 77);
}

TEST_P(ShiftListsTest, TheMarginRateAddsHalfAUnitAndCutsTowardZero)
{
    // The half unit belongs to the second decimal and is added whatever the sign: 3.456 + 0.005 =
    // 3.461 is cut to 3.46, but -3.456 + 0.005 = -3.451 is cut to -3.45, not -3.46. A net amount
    // of zero or less gives null rather than a rate, which is why B with -30 shows none above.
    const QList<std::tuple<double, double, QVariant>> cases{
        {3.456, 100, 3.46}, {-3.456, 100, -3.45}, {1, 3, 33.33}, {2, 3, 66.67}, {5, 0, QVariant()}, {5, -10, QVariant()},
    };
    for (const auto& [margin, net, rate] : cases) {
        SCOPED_TRACE(margin);
        const QVariant got = shift::MarginRate(margin, net);
        // Nullness is compared first, since a null read as a double would be 0 and look like a
        // computed rate.
        EXPECT_EQ(got.isNull(), rate.isNull());
        if (!rate.isNull()) {
            EXPECT_DOUBLE_EQ(got.toDouble(), rate.toDouble());
        }
    }
}

TEST_P(ShiftListsTest, HandoverRecordsFollowTheDepartmentAndTheRights)
{
    db::exec(conn(), "insert into JBD_ZB (ID, RQ, BMBM, JBR, XJ1) values ('J1', :d, '01', '张收银', 10), "
                     "('J2', :d, '0101', '张收银', 20), ('J3', :d, '02', '王另一', 30), ('J4', :y, '01', '张收银', 40)",
                 {{"d", QDateTime(kToday, QTime(0, 0))}, {"y", QDateTime(kToday.addDays(-1), QTime(0, 0))}});
    // Both ends of the date range are inclusive, and "%" as the department means that none was
    // chosen.
    auto read = [&](const QString& dept, const QDate& from) {
        ResultTable t(conn());
        t.AddColumns(shift::HandoverRecordColumns());
        shift::ReadHandoverRecords(*dm, t, from, kToday, dept);
        QStringList out;
        for (int r = 0; r < t.count(); ++r)
            out << t.value(r, "ID").toString();
        return out;
    };
    EXPECT_EQ(read("%", kToday), QStringList{"J1"}) << "only the permitted department itself";
    // J2 belongs to 0101 and appears here although the rights name only 01: a chosen code works as
    // a prefix, whereas the rights above match whole codes.
    EXPECT_EQ(read("01", kToday.addDays(-1)), (QStringList{"J4", "J1", "J2"})) << "a chosen department and those below it";
    dm->DeptRights.clear();
    EXPECT_EQ(read("%", kToday), QStringList{}) << "no department rights: none";
    // The rights are still empty at this point, so the full list shows that the administrator is
    // not bound by them.
    dm->LoginName = "admin";
    EXPECT_EQ(read("%", kToday), (QStringList{"J1", "J2", "J3"}));
}

TEST_P(ShiftListsTest, TheDocumentListSwitchesKindsOpensDocumentsAndPrintsOnlyAfterARun)
{
    QStringList opened;
    WindowRegistry::Register("TFormJS_CZD", [&](QWidget*, const QStringList& a) -> QWidget* {
        opened << "CZD " + a.value(0);
        return nullptr;
    });
    TFormXS202 w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "单据明细表-张收银");
    EXPECT_EQ(w.table().count(), 0) << "empty until 汇总";
    int previews = 0;
    // If a preview did appear, it would be counted and closed, instead of blocking the test inside
    // click().
    testkit::onNextModal([&](QWidget* m) {
        ++previews;
        static_cast<QDialog*>(m)->reject();
    }, 300);
    w.tbPrint->click();
    // The wait must outlast the hook's 300 ms; otherwise the hook would still be armed and could
    // catch the preview of the later print.
    QTest::qWait(400);  // the hook's time runs out
    EXPECT_EQ(previews, 0) << "nothing to print before a run";

    w.tbHZ->click();
    EXPECT_EQ(w.table().count(), 2);
    const int skqz = w.DBGridEh1->columnOf("SKQZ");
    const int je = w.DBGridEh1->columnOf("JE");
    EXPECT_TRUE(w.DBGridEh1->columns()[skqz].visible);
    EXPECT_FALSE(w.DBGridEh1->columns()[je].visible);
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOf("ZJE")), "2.00");

    w.rbTopUps->setChecked(true);
    EXPECT_TRUE(w.CheckBox1->isHidden());
    EXPECT_EQ(w.table().count(), 0) << "another kind closes the list";
    // A double click on an empty list has no row to open and must do nothing.
    w.DBGridEh1DblClick();
    EXPECT_TRUE(opened.isEmpty());
    // The box is hidden for top-ups but can still be checked; the run below has to ignore it and
    // list C1.
    w.CheckBox1->setChecked(true);
    w.tbHZ->click();
    ASSERT_EQ(w.table().count(), 1);
    EXPECT_TRUE(w.DBGridEh1->columns()[je].visible);
    EXPECT_EQ(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("JBRMC")].title, "经办人");
    // The double click handler takes its document from the current row, so one has to be set
    // first.
    w.DBGridEh1->view()->setCurrentIndex(w.DBGridEh1->view()->model()->index(0, 1));
    w.DBGridEh1DblClick();
    EXPECT_EQ(opened, QStringList{"CZD C1"});
    // The factory refers to the local list, so it has to leave the registry before the test ends.
    WindowRegistry::Unregister("TFormJS_CZD");

    QTemporaryDir dir;
    // The printer choice is shared state: with outputFile set, printing writes a PDF whose text
    // can be read back.
    report::CurrentPrinter().outputFile = dir.filePath("docs.pdf");
    // The hook is armed before the click, because click() does not return until the modal preview
    // is closed. Print() writes the file, then reject() ends the dialog.
    testkit::onNextModal([&](QWidget* m) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(m);
        ASSERT_NE(preview, nullptr);
        preview->Print(false);
        preview->reject();
    });
    w.tbPrint->click();
    // Reset at once, so that no later print goes to a file in the temporary directory, which is
    // deleted with dir.
    report::CurrentPrinter() = report::PrinterChoice();
    const QString text = testkit::PdfPageTexts(dir.filePath("docs.pdf")).join("\n");
    EXPECT_TRUE(text.contains("单据明细表-张收银")) << text.toStdString();
    EXPECT_TRUE(text.contains("C1"));
    EXPECT_TRUE(text.contains("制表日期：2026-05-06"));
}

TEST_P(ShiftListsTest, TheRecordsAndMedicineWindowsListAndPrint)
{
    dm->LoginName = "admin";
    db::exec(conn(), "insert into JBD_ZB (ID, RQ, SJ, BMBM, JBR, GBR, SL1, XJ1, XJ3, YYJE) values "
                     "('J1', :d, :t, '01', '张收银', '李接班', 2, 90, 200, 290)",
                 {{"d", QDateTime(kToday, QTime(0, 0))}, {"t", QDateTime(kToday, QTime(18, 5))}});
    QStringList opened;
    WindowRegistry::Register("TFormXS204", [&](QWidget*, const QStringList& a) -> QWidget* {
        opened << a.value(0);
        return nullptr;
    });
    TFormXS201 records(nullptr, *dm);
    EXPECT_EQ(records.table().count(), 1) << "runs once at opening";
    EXPECT_EQ(records.DBGridEh1->frozenColumns(), 4);
    // XJ3 is filled with 200 in the record and still hidden, so the column's visibility does not
    // depend on its having a value.
    EXPECT_FALSE(records.DBGridEh1->columns()[records.DBGridEh1->columnOf("XJ3")].visible);
    EXPECT_EQ(records.DBGridEh1->footerText(records.DBGridEh1->columnOf("XJ1")), "90.00");
    records.ComboBox_sd->setCurrentIndex(records.ComboBox_sd->count() - 1);
    EXPECT_EQ(records.table().count(), 1) << "a preset does not run the list";
    // Opening by the button needs a current row as well; its ID is what the registered window
    // receives.
    records.DBGridEh1->view()->setCurrentIndex(records.DBGridEh1->view()->model()->index(0, 0));
    records.tbOpen->click();
    EXPECT_EQ(opened, QStringList{"J1"});
    WindowRegistry::Unregister("TFormXS204");

    QTemporaryDir dir;
    report::CurrentPrinter().outputFile = dir.filePath("records.pdf");
    testkit::onNextModal([&](QWidget* m) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(m);
        ASSERT_NE(preview, nullptr);
        preview->Print(false);
        preview->reject();
    });
    records.tbPrint->click();
    const QString text = testkit::PdfPageTexts(dir.filePath("records.pdf")).join("\n");
    EXPECT_TRUE(text.contains("交接班记录")) << text.toStdString();
    EXPECT_TRUE(text.contains("日期:2026-05-06至2026-05-06"));
    EXPECT_TRUE(text.contains("李接班"));

    TFormXS203 medicines(nullptr, *dm);
    EXPECT_EQ(medicines.windowTitle(), "药品明细表-张收银");
    EXPECT_EQ(medicines.table().count(), 0) << "nothing before 汇总";
    medicines.tbHZ->click();
    // C appears although SEE_ALL_YP was not granted: the admin login alone is enough.
    ASSERT_EQ(medicines.table().count(), 4) << "the totals, A, B and, for admin, C";
    EXPECT_EQ(medicines.table().value(0, "YPMC").toString(), "合  计");
    EXPECT_TRUE(medicines.DBGridEh1->columns()[medicines.DBGridEh1->columnOf("KCSL")].visible);
    report::CurrentPrinter() = report::PrinterChoice();
}

// A TEST_P body runs only once it is instantiated; this line runs the tests above for each of the
// two kinds.
INSTANTIATE_BOTH_KINDS(ShiftListsTest);
