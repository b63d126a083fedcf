// 医疗费用结算汇总表 (YB101) and 医疗费用核拨表 (YB102) on each kind over a small month of stored
// settlements: sums of amount × OS and person-times, the combined columns, names or codes, the
// department rule ("%" the permitted departments, a code its sub-departments too), person type,
// medical type and local/foreign, zero cells empty, the totals row alone for an empty period,
// and the template variables (DXJE from the medical-fee total).
#include "NationSettlementReports.h"
#include "NationFixture.h"
#include "YB_SettlementReportForms.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/AmountInWords.h"
#include "print/PreviewForm.h"
#include "print/ReportEngine.h"
#include "print/TablePrint.h"
#include "ui/DataGrid.h"
#include "Modal.h"
#include "PdfText.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QTableView>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace nationtest;

namespace {

// One stored settlement in short form. The sign is not a field: it follows from the kind when the
// row is inserted, so a return is written with positive amounts.
struct Stored {
    const char* kind;
    const char* id;
    const char* dept;
    const char* medType;
    const char* psnType;
    const char* area;
    const char* status;
    // Day of March 2026. A value above 31 puts the row just after midnight on 1 April.
    int day;
    // hj is the whole fee and the others are its parts, which add up to it in each row of the
    // table: X2 has 20 + 10 + 20 = 50. Keep that when changing a row, since the expected sums
    // below are worked out from these figures.
    double hj, grzf, gjzf, zfzf, jbtc, gwybz, dbzf, dezf, yljz, bczf, qtzf;
};

// A sale of 100 and its return, a sale of a sub-department, a foreign sale with an unnamed
// medical type, a sale of a department the operator may not see, an unsettled row and one of
// the next month.
const Stored kStored[] = {
    {"XSD", "X1", "01", "41", "11", "420105", "1", 5, 100, 30, 5, 10, 40, 3, 4, 6, 1, 0.5, 0.5},
    {"XTD", "T1", "01", "41", "11", "420105", "1", 6, 100, 30, 5, 10, 40, 3, 4, 6, 1, 0.5, 0.5},
    {"XSD", "X2", "0101", "41", "21", "420105", "1", 7, 50, 20, 0, 10, 20, 0, 0, 0, 0, 0, 0},
    {"XSD", "X3", "01", "99", "11", "110101", "1", 8, 30, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0},
    {"XSD", "X4", "03", "41", "11", "420105", "1", 9, 70, 70, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"XSD", "X5", "01", "41", "11", "420105", "0", 10, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"XSD", "X6", "01", "41", "11", "420105", "1", 40, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Runs on each kind of database. prepare() opens the data module, fills the settlements and
// replaces the code tables, so a test just creates a window, sets its filters, triggers the run
// and reads the report's rows.
class SettlementReports : public testkit::BothKinds {
protected:
    SettlementReports() : testkit::BothKinds(testkit::Contents::BaseData) {}
    void TearDown() override
    {
        // The data module is missing if prepare() did not get that far. Otherwise its connection
        // is closed before the base's TearDown deals with the database.
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        // The key file's path is set for the whole process and lies in this fixture's temporary
        // folder. It is cleared so that later tests do not point at a deleted file.
        SecretBox::SetKeyFile({});
        testkit::BothKinds::TearDown();
    }
    void prepare() override
    {
        SecretBox::SetKeyFile(QDir(keys.path()).filePath(QStringLiteral("secret.key")));
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        completeSettings(dm->Settings, QStringLiteral("http://127.0.0.1:9"));
        dm->LoginName = QStringLiteral("zhangsan");
        dm->OperatorCode = QStringLiteral("0007");
        // The windows start with this department selected.
        dm->OperatorDept = QStringLiteral("01");
        // The permitted departments as a ready-quoted list. 03 is left out, so X4's 70 must not
        // appear even when "%" is chosen.
        dm->DeptRights = QStringLiteral("'01','0101'");
        // The session's date, not the computer's, is what the printed table shows as its date of
        // making.
        dm->SessionDate = QDate(2026, 3, 31);
        db::Connection& c = dm->MainConnection;
        for (const Stored& s : kStored) {
            // X6 is stored one second after midnight on the day after the period. A period end
            // that reached a little too far would take in its 8.
            const QDateTime at = s.day > 31 ? QDateTime(QDate(2026, 4, 1), QTime(0, 0, 1))
                                            : QDateTime(QDate(2026, 3, s.day), QTime(10, 0));
            // OS is 1 for a sale and -1 for the other kind, so X1 and T1 cancel out: 100 × 1 + 100
            // × -1 = 0.
            db::exec(c,
                     "insert into YB_JSXX (DJLX, DJID, OS, BMBM, MedicalType, PersonType, AreaCode, Status, "
                     "SettlementDate, HJ, GRZF, GJZF, ZFZF, JBTC, GWYBZ, DBZF, DEZF, YLJZ, BCZF, QTZF) values (:k, :id, "
                     ":os, :dept, :med, :psn, :area, :st, :at, :hj, :grzf, :gjzf, :zfzf, :jbtc, :gwybz, :dbzf, :dezf, "
                     ":yljz, :bczf, :qtzf)",
                     {{"k", s.kind}, {"id", s.id}, {"os", QString(s.kind) == "XSD" ? 1 : -1}, {"dept", s.dept},
                      {"med", s.medType}, {"psn", s.psnType}, {"area", s.area}, {"st", s.status}, {"at", at},
                      {"hj", s.hj}, {"grzf", s.grzf}, {"gjzf", s.gjzf}, {"zfzf", s.zfzf}, {"jbtc", s.jbtc},
                      {"gwybz", s.gwybz}, {"dbzf", s.dbzf}, {"dezf", s.dezf}, {"yljz", s.yljz}, {"bczf", s.bczf},
                      {"qtzf", s.qtzf}});
        }
        // The three code tables are emptied so that the names are exactly those inserted below.
        // Medical type 99 gets no row on purpose: the summary then has to show the code itself.
        for (const char* table : {"BM_XZQH", "BM_YLLB", "BM_RYLB"})
            db::exec(c, QStringLiteral("delete from ") + table);
        db::exec(c, "delete from BM_BM where BM in ('01', '0101', '03')");
        // 0101 is the sub-department of 01: its code begins with 01 and its CC is one higher.
        db::exec(c, "insert into BM_BM (BM, MC, CC, QY_FLAG) values ('01', :a, 1, 'T'), ('0101', :b, 2, 'T'), "
                    "('03', :c, 1, 'T')",
                 {{"a", QStringLiteral("门店一")}, {"b", QStringLiteral("门店一分部")}, {"c", QStringLiteral("门店三")}});
        // The is_local mark, 1 for the first region and 0 for the second, is what the local and
        // foreign choices go by.
        db::exec(c, "insert into BM_XZQH (id, sn, code, name, pid, is_use, is_local) values "
                    "('1', 1, '420105', :a, '0', 1, 1), ('2', 2, '110101', :b, '0', 1, 0)",
                 {{"a", QStringLiteral("武汉市江汉区")}, {"b", QStringLiteral("北京市东城区")}});
        db::exec(c, "insert into BM_YLLB (BM, MC, QY_FLAG) values ('41', :n, 'T')", {{"n", QStringLiteral("定点药店购药")}});
        db::exec(c, "insert into BM_RYLB (BM, MC, QY_FLAG) values ('11', :a, 'T'), ('21', :b, 'T')",
                 {{"a", QStringLiteral("在职")}, {"b", QStringLiteral("退休")}});
    }
    // Both report forms name their date pickers alike, so one template serves them. The period is
    // set to March 2026 whatever dates the form starts with.
    template <class Form>
    std::unique_ptr<Form> window()
    {
        auto w = std::make_unique<Form>(nullptr, *dm);
        w->DateTimePicker1->setDate(QDate(2026, 3, 1));
        w->DateTimePicker2->setDate(QDate(2026, 3, 31));
        return w;
    }
    static void choose(QComboBox* box, const char* code) { box->setCurrentIndex(box->findData(QLatin1String(code))); }
    // Finds a row by its label, so the test does not depend on the order of the groups. A missing
    // label marks the test as failed but lets it go on with an empty value, so an isNull check on
    // it would pass while the test still fails.
    static QVariant at(RowSet& rows, const QString& label, const char* labelColumn, const char* column)
    {
        for (int r = 0; r < rows.count(); ++r)
            if (rows.value(r, QLatin1String(labelColumn)).toString() == label)
                return rows.value(r, QLatin1String(column));
        ADD_FAILURE() << "no row " << label.toStdString();
        return {};
    }
    // Declared ahead of the data module, so the two folders are deleted after it.
    QTemporaryDir keys;
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

// Works through the table by medical type with the permitted departments. The figures rest on X1,
// T1, X2 and X3, the rows that pass every filter.
TEST_P(SettlementReports, TheSummaryAddsSignedAmountsCountsReturnsAndNamesOrShowsCodes)
{
    auto w = window<TFormYB_Jsxxhz>();
    EXPECT_EQ(w->DBLookupComboboxEh_BM->currentData().toString(), "01");  // the operator's department
    choose(w->DBLookupComboboxEh_BM, "%");
    w->tbHZ->trigger();
    RowSet& rows = w->CdsReport();
    const QString named = QStringLiteral("定点药店购药");
    // Type 41: X1 − T1 + X2 (X4's department is not permitted, X5 unsettled, X6 next month).
    ASSERT_EQ(rows.count(), 3);
    // Returns are counted, not subtracted: X1, T1 and X2 make 3, although the amounts of the first
    // two cancel out.
    EXPECT_EQ(at(rows, named, "MedicalType", "PersonTimes").toInt(), 3);
    EXPECT_DOUBLE_EQ(at(rows, named, "MedicalType", "medfee_sumamt").toDouble(), 50);
    // 30 - 30 + 20: what remains is X2's share.
    EXPECT_DOUBLE_EQ(at(rows, named, "MedicalType", "acct_pay").toDouble(), 20);
    EXPECT_DOUBLE_EQ(at(rows, named, "MedicalType", "hifp_pay").toDouble(), 20);
    // The sale and its return cancel out: their cells are empty, not 0.
    EXPECT_TRUE(at(rows, named, "MedicalType", "hi_pay").isNull());
    EXPECT_TRUE(at(rows, named, "MedicalType", "oth_pay").isNull());
    EXPECT_TRUE(at(rows, named, "MedicalType", "cvlserv_pay").isNull());
    // A type without a code-table row shows its code.
    EXPECT_EQ(at(rows, "99", "MedicalType", "PersonTimes").toInt(), 1);
    EXPECT_DOUBLE_EQ(at(rows, "99", "MedicalType", "psn_cash_pay").toDouble(), 30);
    EXPECT_EQ(rows.value(2, "MedicalType").toString(), QStringLiteral("【合计】"));
    // The totals stand as the last row of the same set, so count() includes them. Person-times are
    // 3 + 1 = 4, the fee 50 + 30 = 80 and the cash 10 + 30 = 40.
    EXPECT_EQ(rows.value(2, "PersonTimes").toInt(), 4);
    EXPECT_DOUBLE_EQ(rows.value(2, "medfee_sumamt").toDouble(), 80);
    EXPECT_DOUBLE_EQ(rows.value(2, "psn_cash_pay").toDouble(), 40);
    // The summary has no such column at all, while the allocation table does.
    EXPECT_EQ(rows.columnIndex("acct_mulaid_pay"), -1);
}

// With the return deleted, X1's amounts no longer cancel out and the combined columns can be
// checked with real figures.
TEST_P(SettlementReports, CombinedColumnsAndOneDepartmentWithItsSubDepartments)
{
    // Without the return: hi_pay = DBZF + DEZF, oth_pay = QTZF + BCZF.
    db::exec(dm->MainConnection, "delete from YB_JSXX where DJID='T1'");
    auto w = window<TFormYB_Jsxxhz>();
    choose(w->DBLookupComboboxEh_BM, "0101");
    w->tbHZ->trigger();
    // The reference is kept through the later runs: each trigger refills the same set.
    RowSet& rows = w->CdsReport();
    ASSERT_EQ(rows.count(), 2);
    EXPECT_DOUBLE_EQ(rows.value(0, "medfee_sumamt").toDouble(), 50);  // X2 alone
    choose(w->DBLookupComboboxEh_BM, "01");
    w->tbHZ->trigger();
    const QString named = QStringLiteral("定点药店购药");
    EXPECT_EQ(at(rows, named, "MedicalType", "PersonTimes").toInt(), 2);
    // X1 has 4 + 6 = 10 here and 0.5 + 0.5 = 1 in oth_pay. X2 holds zeros in these columns and
    // adds nothing.
    EXPECT_DOUBLE_EQ(at(rows, named, "MedicalType", "hi_pay").toDouble(), 10);
    EXPECT_DOUBLE_EQ(at(rows, named, "MedicalType", "oth_pay").toDouble(), 1);
    EXPECT_DOUBLE_EQ(at(rows, named, "MedicalType", "maf_pay").toDouble(), 1);
    EXPECT_DOUBLE_EQ(at(rows, named, "MedicalType", "cvlserv_pay").toDouble(), 3);
    // A person type narrows it.
    choose(w->DBLookupComboboxEh_psn_type, "21");
    // Department 01 is still chosen, so this is both filters together. The one match is X2, which
    // sits in the sub-department, and the second row is the totals.
    w->tbHZ->trigger();
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.value(0, "PersonTimes").toInt(), 1);
    EXPECT_DOUBLE_EQ(rows.value(0, "medfee_sumamt").toDouble(), 50);
}

// The same settlements grouped by region and person type. The filters are changed step by step on
// one window, and each run keeps the choices made before it.
TEST_P(SettlementReports, TheAllocationGroupsByRegionAndPersonTypeAndLocalMeansMarkedLocal)
{
    auto w = window<TFormYB_Ylfyhbb>();
    choose(w->DBLookupComboboxEh_BM, "%");
    EXPECT_TRUE(w->RbAll->isChecked());
    w->tbHZ->trigger();
    RowSet& rows = w->CdsReport();
    // The first group holds X1 and its return. Its amounts cancel out, but the row stays because
    // two settlements took place.
    ASSERT_EQ(rows.count(), 4);  // 武汉/在职, 武汉/退休, 北京/在职, totals
    EXPECT_EQ(rows.value(3, "AreaCode").toString(), QStringLiteral("【合计】"));
    EXPECT_TRUE(rows.value(3, "acct_mulaid_pay").isNull());  // 5 − 5: a zero total is blank
    EXPECT_EQ(rows.value(0, "PersonType").toString(), QStringLiteral("在职"));
    w->RbLocal->setChecked(true);
    w->tbHZ->trigger();
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ(rows.value(0, "AreaCode").toString(), QStringLiteral("武汉市江汉区"));
    // X1, T1 and X2 are in the region marked local; the foreign X3 has dropped out.
    EXPECT_EQ(rows.value(2, "PersonTimes").toInt(), 3);
    w->RbForeign->setChecked(true);
    w->tbHZ->trigger();
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.value(0, "AreaCode").toString(), QStringLiteral("北京市东城区"));
    // A medical type narrows it (the foreign sale is of type 99).
    choose(w->DBLookupComboboxEh_med_type, "41");
    w->tbHZ->trigger();
    // The foreign choice is still on. X3, the one foreign sale, is of type 99, so type 41 leaves
    // nothing but the totals row, whose count is empty and not 0.
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.value(0, "AreaCode").toString(), QStringLiteral("【合计】"));
    EXPECT_TRUE(rows.value(0, "PersonTimes").isNull());
}

// The same window first runs for a month without settlements and then for March, so the variables
// checked at the end have to come from the second run.
TEST_P(SettlementReports, AnEmptyPeriodGivesTheTotalsRowAloneAndTheVariablesCarryTheFeeInWords)
{
    auto w = window<TFormYB_Ylfyhbb>();
    w->DateTimePicker1->setDate(QDate(2026, 2, 1));
    w->DateTimePicker2->setDate(QDate(2026, 2, 28));
    w->tbHZ->trigger();
    ASSERT_EQ(w->CdsReport().count(), 1);
    EXPECT_EQ(w->CdsReport().value(0, "AreaCode").toString(), QStringLiteral("【合计】"));
    for (const char* c : {"PersonTimes", "medfee_sumamt", "acct_pay", "oth_pay"})
        EXPECT_TRUE(w->CdsReport().value(0, c).isNull()) << c;

    w->DateTimePicker1->setDate(QDate(2026, 3, 1));
    w->DateTimePicker2->setDate(QDate(2026, 3, 31));
    choose(w->DBLookupComboboxEh_BM, "%");
    w->tbHZ->trigger();
    EXPECT_EQ(w->PrintValue("起始日期")->toString(), "2026-03-01");
    EXPECT_EQ(w->PrintValue("截止日期")->toString(), "2026-03-31");
    EXPECT_EQ(w->PrintValue("医疗机构编码")->toString(), dm->Settings.YB_UserId);
    // No medical type was chosen, and the variable says so in words instead of staying empty.
    EXPECT_EQ(w->PrintValue("医疗类别")->toString(), QStringLiteral("全部"));
    // The words carry the medical-fee total (80), not the person-times (4).
    EXPECT_EQ(w->PrintValue("DXJE")->toString(), AmountInChineseWords(80));
    // A name the report does not know gives no value at all, which is different from an empty one.
    EXPECT_FALSE(w->PrintValue("其他").has_value());
    EXPECT_EQ(w->printKey(), "YB102");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

// Covers both halves of printing: the button must bring up the preview, and the same table, built
// here from the grid, is written to a PDF and examined.
TEST_P(SettlementReports, WithoutAFormatTheSummaryPrintsAsThePlainTableOnA4)
{
    auto w = window<TFormYB_Jsxxhz>();
    choose(w->DBLookupComboboxEh_BM, "%");
    w->tbHZ->trigger();
    bool previewed = false;
    // Set before the trigger, because the preview blocks until it is closed. The cast tells the
    // preview from another modal window, such as a message.
    testkit::onNextModal([&](QWidget* d) {
        previewed = qobject_cast<report::TFormReportPreview*>(d) != nullptr;
        qobject_cast<QDialog*>(d)->reject();
    });
    w->tbPrint->trigger();
    EXPECT_TRUE(previewed);

    QTemporaryDir dir;
    // One column list serves both the template and the data, so the printed cells and the fields
    // they ask for match.
    const QList<TablePrintColumn> columns = TablePrintColumns(*w->DBGridEh1);
    report::ReportEngine engine(TablePrintTemplate(w->printOptions(), columns));
    engine.SetDataset("DATA", TablePrintDataset(*w->DBGridEh1->view()->model(), columns));
    const QString pdf = dir.filePath("summary.pdf");
    engine.SavePdf(pdf);
    const QString text = testkit::PdfPageTexts(pdf).join("\n");
    EXPECT_TRUE(text.contains(QStringLiteral("医疗费用结算汇总表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("日期范围:2026-03-01至2026-03-31"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("制表日期：2026-03-31"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("【合计】"))) << text.toStdString();
    // Draws the page at 50 dots per inch. With -singlefile the tool writes page.png without a page
    // number in the name.
    testkit::RunTool("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, dir.filePath("page")});
    const QImage page(dir.filePath("page.png"));
    // Also catches the case where the tool wrote no picture.
    ASSERT_FALSE(page.isNull());
    // A4 is 210 × 297 mm: 210 / 25.4 × 50 is about 413 pixels and 297 / 25.4 × 50 about 585, with
    // 2 allowed for rounding. Taking the shorter and the longer side makes the check hold for
    // upright and sideways pages.
    EXPECT_NEAR(std::min(page.width(), page.height()), 210 / 25.4 * 50, 2);
    EXPECT_NEAR(std::max(page.width(), page.height()), 297 / 25.4 * 50, 2);
}

// The tests above are parameterized and run through this line, once for each kind.
INSTANTIATE_BOTH_KINDS(SettlementReports);
