// Near-expiry tracking on both kinds: which stock batches generation takes (the day rule against the
// server's today, shelf life, quantity owned, hidden medicines, category, department), what a row
// takes from a typed batch, the save (one transaction, rows without a medicine left out), and the
// record window and list driven offscreen.
#include "GSP_JXQYPGZJLForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// Generation counts from the database server's today, not from the session's day.
QString day(int fromToday) { return QDate::currentDate().addDays(fromToday).toString("yyyy-MM-dd") + " 00:00:00"; }

// Department 01 (本店) and 02. A: 90 near-expiry days; B: 0; C: no shelf life; D: hidden; E: of
// category 02. Stock of 01 by batch name and days to expiry, one row of A in 02.
class NearExpiryTest : public testkit::DataModuleTest {
protected:
    // The base comes first, since it provides dm and the connection. The session's day is set to
    // today so that it agrees with day(), from which all the expiry dates are computed.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate::currentDate();
        dm->OperatorDept = "01";
        dm->OperatorName = QStringLiteral("张三");
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('02', '二店', '*', 0, '自营', 'T')");
        // The window's category box needs these rows: a test picks 02 in it by its code.
        sql("insert into BM_YPLB (BM, MC, FL, QY_FLAG) values ('01', '西药', '*', 'T'), ('02', '中药', '*', 'T')");
        // YXQX is the shelf life and JXQX the near-expiry days. B with 0 days is taken on its last
        // day alone, and C with a shelf life of 0 is not taken however close the date is.
        sql("insert into BM_YP (BM, MC, TYMC, GG, JXMC, SCCJ, PZWH, JLDW, LB, YXQX, JXQX, QY_FLAG, BJ, JP, TM) values "
            "('A', '阿莫西林', '阿莫西林', '0.25g', '胶囊', '甲厂', '国药准字H1', '盒', '01', 365, 90, 'T', null, 'AMXL', '691'), "
            "('B', '布洛芬', '布洛芬', '0.1g', '片剂', '乙厂', '国药准字H2', '盒', '01', 365, 0, 'T', null, 'BLF', '692'), "
            "('C', '葡萄糖', '葡萄糖', '500ml', '注射剂', '丙厂', '', '瓶', '01', 0, 90, 'T', null, 'PTT', '693'), "
            "('D', '隐药', '隐药', '1g', '片剂', '丁厂', '', '盒', '01', 365, 90, 'T', '*', 'YY', '694'), "
            "('E', '当归', '当归', '10g', '饮片', '戊厂', '', '包', '02', 365, 90, 'T', null, 'DG', '695')");
        // The batches of A lie around both ends of its range: 91 and 90 days, today and yesterday.
        // ZERO would be in range by date, but nothing of it is owned.
        const struct {
            const char* dept;
            const char* drug;
            const char* batch;
            int days;
            double owned;
        } stock[] = {{"01", "A", "IN90", 90, 5},  {"01", "A", "OUT91", 91, 5}, {"01", "A", "TODAY", 0, 5},
                     {"01", "A", "YDAY", -1, 5},  {"01", "A", "ZERO", 10, 0},  {"01", "B", "B0", 0, 3},
                     {"01", "B", "B1", 1, 3},     {"01", "C", "C1", 1, 3},     {"01", "D", "D1", 1, 3},
                     {"01", "E", "E5", 5, 2},     {"02", "A", "OTHER", 1, 7}};
        int n = 0;
        // The available quantity is one less than the owned one, so a test can tell which of them
        // was copied: E5 has 2 owned and 1 available. The supplier's name ends in the batch name
        // and so shows which stock row a value came from.
        for (const auto& s : stock)
            db::exec(conn(),
                     "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YXQZ, DWMC) "
                     "values (:bm, '01', :yp, :ph, :rk, :kc, :ky, :xq, :dw)",
                     {{"bm", s.dept}, {"yp", s.drug}, {"ph", s.batch}, {"rk", QString::number(++n)}, {"kc", s.owned},
                      {"ky", s.owned - 1}, {"xq", day(s.days)}, {"dw", QStringLiteral("供货商") + s.batch}});
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // All rows as one text, in row order, so a comparison checks order as well as content. A row
    // with neither medicine nor batch reads as a bare slash.
    static QString batches(RowSet& rows)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "YPBM").toString() + "/" + rows.value(r, "SCPH").toString();
        return out.join(',');
    }
};

// One table of stock is read under four settings of department, category and the right to see
// hidden medicines. Each case starts with a new record, as generating adds to the rows already
// there.
TEST_P(NearExpiryTest, GenerationTakesTheBatchesWithinEachMedicinesOwnDays)
{
    const struct {
        const char* name;
        const char* dept;
        const char* category;
        bool seeAll;
        const char* taken;
    } cases[] = {
        // A: 90 days in, 91 out, today in, yesterday out, nothing owned out; B (0 days) only
        // today; C has no shelf life; D is hidden; 02's batch is another department's.
        {"every category", "01", "%", false, "A/TODAY,A/IN90,B/B0,E/E5"},
        {"hidden seen", "01", "%", true, "A/TODAY,A/IN90,B/B0,D/D1,E/E5"},
        {"category 02", "01", "02", false, "E/E5"},
        {"department 02", "02", "%", false, "A/OTHER"},
    };
    // The order is part of the expectation: TODAY comes before IN90, although IN90 was inserted
    // first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NearExpiryRecord record(*dm);
        record.Load(0, c.dept);
        record.Generate(c.dept, c.category, c.seeAll, 0);
        // The first batch filled the empty row: no row stays without a medicine.
        EXPECT_EQ(batches(record.rows()), QString::fromLatin1(c.taken));
    }
}

TEST_P(NearExpiryTest, AGeneratedRowCopiesTheBatchAsItStandsAndPushesTheSale)
{
    NearExpiryRecord record(*dm);
    record.Load(0, "01");
    // Set to another value beforehand, so that the check below proves the generated row overwrites
    // the measure and doesn't merely find it empty.
    record.rows().setValue(0, "CS", QStringLiteral("退货"));
    ASSERT_EQ(record.Generate("01", "02", false, 0), 1);
    RowSet& r = record.rows();
    ASSERT_EQ(r.count(), 1);
    const struct {
        const char* column;
        QString value;
    } expected[] = {{"YPBM", "E"}, {"YPMC", QStringLiteral("当归")}, {"YPGG", "10g"}, {"JXMC", QStringLiteral("饮片")},
                    {"SCCJ", QStringLiteral("戊厂")}, {"JLDW", QStringLiteral("包")}, {"SCPH", "E5"},
                    {"GHQY", QStringLiteral("供货商E5")}, {"CS", QStringLiteral("催销")}};
    for (const auto& e : expected)
        EXPECT_EQ(r.value(0, e.column).toString(), e.value) << e.column;
    EXPECT_DOUBLE_EQ(r.value(0, "SL").toDouble(), 2) << "the quantity owned, not the available 1";
    // The expiry date is the batch's own, five days from now, and isn't computed from the shelf
    // life of 365.
    EXPECT_EQ(db::toDateTime(r.value(0, "YXQZ")).date(), QDate::currentDate().addDays(5));

    // A medicine entered by code pushes the sale too, and keeps batch and quantity.
    RowSet matches(conn());
    // Three lower-case letters find A through its JP value AMXL, so the search needs neither the
    // full code nor the same case.
    record.FindDrugs("01", "amx", matches);
    ASSERT_EQ(matches.count(), 1);
    r.setValue(0, "CS", QStringLiteral("退货"));
    record.TakeDrug(0, matches, 0);
    EXPECT_EQ(r.value(0, "YPBM").toString(), "A");
    EXPECT_EQ(r.value(0, "CS").toString(), QStringLiteral("催销"));
    // The row now has medicine A with the batch of E. Taking a medicine replaces the medicine's
    // fields and leaves the batch for the user to enter.
    EXPECT_EQ(r.value(0, "SCPH").toString(), "E5");
}

TEST_P(NearExpiryTest, ATypedBatchTakesTheFirstStockRowsOwnedQuantityOrNothing)
{
    NearExpiryRecord record(*dm);
    record.Load(0, "01");
    RowSet& r = record.rows();
    // The medicine has to be in the row first, because the typed batch is looked up under it. The
    // result is the owned 5, not the available 4.
    r.setValue(0, "YPBM", "A");
    record.TakeTypedBatch(0, "01", "IN90");
    EXPECT_DOUBLE_EQ(r.value(0, "SL").toDouble(), 5);
    EXPECT_EQ(r.value(0, "GHQY").toString(), QStringLiteral("供货商IN90"));
    EXPECT_EQ(db::toDateTime(r.value(0, "YXQZ")).date(), QDate::currentDate().addDays(90));
    // Department 02's batch is not this department's.
    record.TakeTypedBatch(0, "01", "OTHER");
    // The typed text is kept even though 01 has no such batch. Quantity, supplier and expiry from
    // IN90 must go, or the row would show one batch's name with another's data.
    EXPECT_EQ(r.value(0, "SCPH").toString(), "OTHER");
    EXPECT_DOUBLE_EQ(r.value(0, "SL").toDouble(), 0);
    EXPECT_TRUE(r.value(0, "GHQY").toString().isEmpty());
    EXPECT_TRUE(r.value(0, "YXQZ").isNull());
}

TEST_P(NearExpiryTest, TheSaveStampsEveryRowAndLeavesOutRowsWithoutAMedicine)
{
    NearExpiryRecord record(*dm);
    record.Load(0, "01");
    // Gives four rows: TODAY, IN90, B0 and E5. With the empty one appended next the record has
    // five, of which four are stored.
    record.Generate("01", "%", false, 0);
    record.rows().Append();  // an empty row the user added and left
    const QDate registered = QDate::currentDate().addDays(-3);
    record.Save(registered, "01", QStringLiteral("张三"));
    RowSet stored(conn());
    stored.Open("select * from GSP_JXQYPGZJL order by ID");
    ASSERT_EQ(stored.count(), 4);
    for (int r = 0; r < stored.count(); ++r) {
        EXPECT_EQ(db::toDateTime(stored.value(r, "RQ")), QDateTime(registered, QTime(0, 0)));
        EXPECT_EQ(stored.value(r, "BMBM").toString(), "01");
        // Save is given the department's code alone, so the name must have been looked up.
        EXPECT_EQ(stored.value(r, "BMMC").toString(), QStringLiteral("本店"));
        EXPECT_EQ(stored.value(r, "CZY").toString(), QStringLiteral("张三"));
    }
    // A sale of the batch afterwards leaves the registered row as it was.
    sql("delete from KC_KCDTB where SCPH='IN90'");
    NearExpiryRecord again(*dm);
    // Row 1 by ID is IN90, the second batch generated, so the rows were stored in their order in
    // the record. Its stock row is gone by now, and the 5 comes from the register.
    again.Load(stored.value(1, "ID").toLongLong(), "01");
    EXPECT_EQ(again.rows().value(0, "SCPH").toString(), "IN90");
    EXPECT_DOUBLE_EQ(again.rows().value(0, "SL").toDouble(), 5);
}

// The first window lives in a block of its own and is gone before the list opens. The row it saved
// is then what the list shows and what the second window edits.
TEST_P(NearExpiryTest, TheRecordWindowGeneratesSavesAndTheListShowsThePlainDates)
{
    testkit::PickerScript chooser("TFormShowYP");
    chooser.result = {{"Row", 0}};
    {
        TFormGSP_JXQYPGZJL_Add w(nullptr, *dm, nullptr);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("近效期药品跟踪记录－新增"));
        // The window itself is not shown, so isVisible would be false for everything in it.
        // isVisibleTo asks whether the panel would appear if the window did.
        EXPECT_TRUE(w.Panel_Limit->isVisibleTo(&w));
        EXPECT_FALSE(w.btPrior->isVisibleTo(&w));
        EXPECT_EQ(w.DBLookupComboBox_BM->currentData().toString(), "01");
        // No department: nothing generated.
        w.DBLookupComboBox_BM->setCurrentIndex(-1);
        w.btGetDataClick();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[部门]！")});
        // Without a department the button just gives its message, and the empty row stays as it
        // was.
        EXPECT_EQ(batches(w.record().rows()), "/");
        w.DBLookupComboBox_BM->setCurrentIndex(w.DBLookupComboBox_BM->findData("01"));
        w.DBLookupComboboxEh_LB->setCurrentIndex(w.DBLookupComboboxEh_LB->findData("02"));
        prompter.clear();
        w.btGetDataClick();
        EXPECT_EQ(batches(w.record().rows()), "E/E5");
        // A typed code that names nothing.
        w.EnterTypedDrug(0, "nothing");
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
        prompter.clear();
        w.btSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        // After a successful save the window is no longer in editing state, unlike after the
        // refused exit in the picker test.
        EXPECT_FALSE(w.editing());
    }
    TFormGSP_JXQYPGZJL_List list(nullptr, *dm);
    EXPECT_EQ(list.lbDate->text(), QStringLiteral("登记日期："));
    list.DateTimePicker1->setDate(QDate::currentDate().addDays(-1));
    list.DateTimePicker2->setDate(QDate::currentDate());
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 1) << "a row dated on the period's last day is listed";
    EXPECT_EQ(list.DateToText, QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(list.rows().value(0, "GHQY").toString(), QStringLiteral("供货商E5"));
    // The stored row opens for editing without the fill panel.
    list.setCurrentRow(0);
    // The window takes the record to edit from the list's current row, which is why that row is
    // selected first.
    TFormGSP_JXQYPGZJL_Add edit(nullptr, *dm, &list);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("近效期药品跟踪记录－编辑"));
    EXPECT_FALSE(edit.Panel_Limit->isVisibleTo(&edit));
    EXPECT_EQ(batches(edit.record().rows()), "E/E5");
}

// Covers the two grid buttons. The stock picker returns several medicine codes at once, the batch
// picker one batch for the current row.
TEST_P(NearExpiryTest, ThePickersFillRowsFromTheDepartmentsStockAndTheChosenBatch)
{
    testkit::PickerScript stock("TFormChoiceYP_KC");
    // This picker hands its result back through the pointer in the request, so the script writes
    // the codes there and does not use a result map.
    stock.act = [](Pickers::Request& r) { *r.codes = QStringList{"A", "E"}; };
    testkit::PickerScript batch("TFormChoiceSCPH");
    batch.result = {{"SCPH", "IN90"}, {"YXQZ", day(90)}, {"KYSL", 4}, {"DWMC", QStringLiteral("供货商IN90")}};
    TFormGSP_JXQYPGZJL_Add w(nullptr, *dm, nullptr);
    w.DBGridEh1Columns6EditButtonClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[药品编码]！")}) << "a batch needs its medicine";
    w.DBGridEh1Columns0EditButtonDown();
    EXPECT_EQ(stock.args.value("Dept").toString(), "01");
    ASSERT_EQ(batches(w.record().rows()), "A/,E/") << "the first code fills the empty row, the next appends";
    EXPECT_EQ(w.record().rows().value(1, "CS").toString(), QStringLiteral("催销"));
    // Makes the row of A current again, since the batch button works on the current row and two
    // rows were just filled.
    w.DBGridEh1->view()->setCurrentIndex(w.DBGridEh1->model()->index(0, 0));
    w.DBGridEh1Columns6EditButtonClick();
    EXPECT_EQ(batch.args.value("DrugCode").toString(), "A");
    EXPECT_EQ(w.record().rows().value(0, "SCPH").toString(), "IN90");
    // A picked batch brings the available 4 given by the picker, while a typed batch or a
    // generated row takes the owned quantity, which is 5 for IN90.
    EXPECT_DOUBLE_EQ(w.record().rows().value(0, "SL").toDouble(), 4) << "the available quantity";
    EXPECT_EQ(w.record().rows().value(0, "GHQY").toString(), QStringLiteral("供货商IN90"));
    prompter.clear();
    prompter.answerNo();
    // Closing with unsaved rows asks first. With the answer no the window stays in editing state
    // and the rows aren't lost.
    w.reject();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
    EXPECT_TRUE(w.editing());
}

INSTANTIATE_BOTH_KINDS(NearExpiryTest);

}  // namespace
