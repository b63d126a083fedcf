// The maintenance cycle's stock rules and the record's save, on both kinds: the day rules at their
// boundaries as the plans, the records and the start-up reminders read them; the record's save
// stamping every stock row of its batches without touching what a sale changed; the fill from a
// plan; and the plan and record windows driven offscreen.
#include "GSP_PlanForms.h"
#include "GSP_StockRecordForm.h"
#include "RegisterForms.h"
#include "StockRecord.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "app/MainForm.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "docs/MaintenanceStock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

using namespace gsp;
using maintenance::KeyVarieties;
using maintenance::StockConditions;

// Fixture dates are midnight as text, so a row's age is a whole number of days. ago(0) is today,
// ago(30) is thirty days back, and a negative count runs forward, which is how ahead() works.
QString ago(int days) { return QDate::currentDate().addDays(-days).toString("yyyy-MM-dd") + " 00:00:00"; }
QString ahead(int days) { return ago(-days); }

// Each test runs once per kind on a database that prepare() fills with departments and medicines.
// Tests then add their own stock with stock(), read the rule query through batches(), and check
// the date stamps in the table itself through maintained().
class MaintenanceStockTest : public testkit::DataModuleTest {
protected:
    // The base runs first because the lines below already use dm and the connection. The session
    // fields come back as expected values later: SessionDate is the date a new record window
    // shows, and OperatorName ends up as the approver of a plan and the maintainer of a record.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate::currentDate();
        dm->OperatorDept = "0101";
        dm->OperatorName = QStringLiteral("张三");
        dm->MachineCode = "10";
        // 0101 lies below 01, while 02 stands apart. The record list test needs this tree:
        // choosing 01 there also shows the records of 0101.
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '总店', '*', 0, '自营', 'T'), "
            "('0101', '一分店', '01', 1, '自营', 'T'), ('02', '二店', '*', 0, '自营', 'T')");
        // RM routine, KM a key variety of 0101 only, HM hidden, SM the split part of a rule.
        sql("insert into BM_YP (BM, MC, QY_FLAG, LB, GG, SCCJ, TYMC, PZWH, JLDW, CDMC, BJ) values "
            "('RM', '常规药', 'T', '01', '10g', '甲厂', '常规', 'H1', '盒', '北京', null), "
            "('KM', '重点药', 'T', '0102', '5g', '乙厂', '重点', 'H2', '瓶', '上海', null), "
            "('HM', '隐藏药', 'T', '01', '1g', '丙厂', '隐藏', 'H3', '盒', '广州', '*'), "
            "('SM', '拆零药', 'T', '02', '1片', '丁厂', '拆零', 'H4', '片', '天津', null)");
        // This one row makes KM a key variety in 0101. In 01 and 02 the same medicine has no such
        // row and so follows the routine rule, which several cases below rely on.
        sql("insert into GSP_ZDYHPZ (BMBM, BMMC, YPBM, YPMC, QDRQ) values ('0101', '一分店', 'KM', '重点药', '" + ago(100) +
            "')");
        // The split condition finds SM through this row. RM, the medicine on its other side, is
        // not selected by that condition.
        sql("insert into YP_SPLIT (YPBM, SPLIT_YPBM) values ('RM', 'SM')");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // A stock row: far expiry, received ten days ago and never maintained unless said.
    void stock(const QString& dept, const QString& drug, const QString& batch, double quantity,
               const QString& maintained = {}, const QString& expires = {}, const QString& received = {},
               const QString& warehouse = "K1", const QString& receipt = "R1")
    {
        // Owned and available quantity both take :sl, so they start out equal. An empty
        // maintenance date becomes a null YHRQ, not an empty text. Tests that put one batch in
        // twice pass another warehouse or receipt for the second row.
        db::exec(conn(),
                 "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YXQZ, RKRQ, YHRQ, DWMC) values "
                 "(:bm, :ck, :yp, :ph, :rk, :sl, :sl, :yx, :rq, :yh, :dw)",
                 {{"bm", dept},
                  {"ck", warehouse},
                  {"yp", drug},
                  {"ph", batch},
                  {"rk", receipt},
                  {"sl", quantity},
                  {"yx", expires.isEmpty() ? ahead(400) : expires},
                  {"rq", received.isEmpty() ? ago(10) : received},
                  {"yh", maintained.isEmpty() ? QVariant() : QVariant(maintained)},
                  {"dw", QStringLiteral("供货甲")}});
    }
    // Runs one set of conditions for one department and returns just the batch names, in the order
    // the query gave them. Batch names must therefore be unique within a test for a result to be
    // readable.
    QStringList batches(const QString& dept, const StockConditions& k)
    {
        RowSet rows(conn());
        maintenance::ReadConditionStock(conn(), dept, k, rows);
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "SCPH").toString();
        return out;
    }
    // Reads the stored YHRQ, null when the batch was never stamped. Neither medicine nor receipt
    // is part of the lookup, so a test using it needs department, warehouse and batch to name a
    // single row.
    QVariant maintained(const QString& warehouse, const QString& batch, const QString& dept = "0101")
    {
        return db::scalar(conn(), "select YHRQ from KC_KCDTB where BMBM=:bm and CKBM=:ck and SCPH=:ph",
                          {{"bm", dept}, {"ck", warehouse}, {"ph", batch}});
    }
};

// Puts one stock row on each side of every limit, then asks for the rows condition by condition.
// All rows share the table, so a case also shows that the rows meant for the other rules stay out.
TEST_P(MaintenanceStockTest, DayRulesHoldAtTheirBoundaries)
{
    // Batch names carry the fact under test: R29 was maintained 29 days ago, K15 15 days ago, E31
    // expires in 31 days, I91 was received 91 days ago.
    stock("0101", "RM", "R29", 5, ago(29));
    stock("0101", "RM", "R30", 5, ago(30));
    // Without a maintenance date a batch is not due: RN appears in neither the routine list nor
    // the counts, although it has been in stock for ten days.
    stock("0101", "RM", "RN", 5);
    // Old enough for the routine rule but with nothing in stock, so it must not be selected. R30
    // differs from it in quantity alone.
    stock("0101", "RM", "R30Z", 0, ago(30));
    stock("0101", "KM", "K14", 5, ago(14));
    stock("0101", "KM", "K15", 5, ago(15));
    stock("0101", "HM", "H31", 5, ago(31));
    // The SM rows have no maintenance date and so stay out of the due rules. The rows of other
    // medicines expire in 400 days, which leaves the expiry cases to these four: 0 and 30 days are
    // in, 31 is out, and yesterday is out as already expired.
    stock("0101", "SM", "E0", 5, {}, ahead(0));
    stock("0101", "SM", "E30", 5, {}, ahead(30));
    stock("0101", "SM", "E31", 5, {}, ahead(31));
    stock("0101", "SM", "EX", 5, {}, ago(1));
    // The storage rule is strict: with a limit of 90, day 90 is out and day 91 is in. The other
    // rows have the default of ten days and cannot interfere.
    stock("0101", "RM", "I90", 5, {}, {}, ago(90));
    stock("0101", "RM", "I91", 5, {}, {}, ago(91));
    // KM in 01: a key variety of 0101, which does not make it one of 01.
    stock("01", "KM", "K01", 5, ago(30));

    // Starts from default conditions and lets the case set what it tests, so every condition a
    // case doesn't mention keeps its default.
    auto with = [](auto set) {
        StockConditions k;
        set(k);
        return k;
    };
    // In the two due rules the limit day itself counts: 30 takes R30 and leaves R29, 15 takes K15
    // and leaves K14. Setting both selects nothing, since a medicine is either a key variety of
    // the department or a routine one, and conditions are combined with and.
    const struct {
        const char* name;
        const char* dept;
        StockConditions conditions;
        QStringList expected;
    } cases[] = {
        {"routine due after 30", "0101", with([](StockConditions& k) { k.routineDueAfter = 30; }), {"R30", "H31"}},
        {"routine due, hidden left out", "0101",
         with([](StockConditions& k) { k.routineDueAfter = 30; k.withoutHidden = true; }), {"R30"}},
        {"key due after 15", "0101", with([](StockConditions& k) { k.keyDueAfter = 15; }), {"K15"}},
        {"both rules select nothing", "0101",
         with([](StockConditions& k) { k.routineDueAfter = 30; k.keyDueAfter = 15; }), {}},
        {"routine in 01 (0101's key variety)", "01", with([](StockConditions& k) { k.routineDueAfter = 30; }), {"K01"}},
        {"key in 01", "01", with([](StockConditions& k) { k.keyDueAfter = 15; }), {}},
        {"expiry within 30", "0101", with([](StockConditions& k) { k.expiresWithin = 30; }), {"E0", "E30"}},
        {"in stock over 90", "0101", with([](StockConditions& k) { k.inStockOver = 90; }), {"I91"}},
        {"key varieties of the department, 01", "01",
         with([](StockConditions& k) { k.keyVarieties = KeyVarieties::OfDepartment; }), {}},
        {"key varieties of any department, 01", "01",
         with([](StockConditions& k) { k.keyVarieties = KeyVarieties::Any; }), {"K01"}},
        {"split parts", "0101", with([](StockConditions& k) { k.split = true; }), {"E0", "E30", "E31", "EX"}},
        {"category 0102 and below", "0101", with([](StockConditions& k) { k.category = "0102"; }), {"K14", "K15"}},
        {"category and expiry", "0101",
         with([](StockConditions& k) { k.category = "02"; k.expiresWithin = 0; }), {"E0"}},
    };
    // Both lists are sorted before comparing, so the cases fix which batches are selected and say
    // nothing about their order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got = batches(c.dept, c.conditions);
        QStringList expected = c.expected;
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected);
    }

    // The start-up counts: the same rules, the operator's department.
    EXPECT_EQ(maintenance::CountDueForMaintenance(conn(), "0101", false), 2);  // R30, H31
    // The flag switches from routine to key varieties: K15 is counted, K14 is a day short. In 01
    // the batch K01 counts as routine, because KM is a key variety of 0101 and not of 01.
    // Department 02 has no stock at all.
    EXPECT_EQ(maintenance::CountDueForMaintenance(conn(), "0101", true), 1);
    EXPECT_EQ(maintenance::CountDueForMaintenance(conn(), "01", false), 1);
    EXPECT_EQ(maintenance::CountDueForMaintenance(conn(), "01", true), 0);
    EXPECT_EQ(maintenance::CountDueForMaintenance(conn(), "02", false), 0);
}

// The panel holds the day counts as typed text. PlanConditions returns an empty optional when a
// ticked count can't be read as a whole number, and the caller has to check for that before using
// the result.
TEST_P(MaintenanceStockTest, APlanPanelGivesTheConditionsOrNothingForADayThatIsNoNumber)
{
    PlanPanel p;
    p.category = "%";
    p.nearExpiry = true;
    p.expiryDays = "abc";
    EXPECT_FALSE(PlanConditions(p, KeyVarieties::Any));
    // Surrounding blanks are accepted, as the value 30 further down confirms. The next refusal
    // therefore comes from 9.5, which is a number but not a whole one.
    p.expiryDays = " 30 ";
    p.longInStock = true;
    p.stockDays = "9.5";
    EXPECT_FALSE(PlanConditions(p, KeyVarieties::Any));
    p.stockDays = "90";
    p.keyVarieties = true;
    // The tick says that key varieties are wanted, and the second argument says whose. The two
    // plan windows differ in exactly this point, as their own test shows.
    const auto k = PlanConditions(p, KeyVarieties::OfDepartment);
    // Has to stop the test on failure, because the lines after it dereference the optional.
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->withoutHidden) << "plans never take a hidden medicine";
    EXPECT_EQ(k->expiresWithin, 30);
    EXPECT_EQ(k->inStockOver, 90);
    EXPECT_EQ(k->keyVarieties, KeyVarieties::OfDepartment);
    // An unticked box's text is not read.
    p.longInStock = false;
    p.stockDays = "x";
    EXPECT_TRUE(PlanConditions(p, KeyVarieties::Any));
}

// Follows one record through its life: filled from stock, cut down to one batch, saved after a
// sale has changed the stock, saved again with a row that fails, and finally deleted in part.
// After each step the stock table is read back, not just the record.
TEST_P(MaintenanceStockTest, TheRecordsSaveStampsEveryStockRowOfItsBatchesAndOnlyTheirDate)
{
    // RM batch B1 in two warehouses of 0101 and in 02; batch B2 in 0101.
    stock("0101", "RM", "B1", 10, {}, {}, {}, "K1", "R1");
    stock("0101", "RM", "B1", 4, {}, {}, {}, "K2", "R2");
    stock("0101", "RM", "B2", 3, {}, {}, {}, "K1", "R3");
    stock("02", "RM", "B1", 7, {}, {}, {}, "K9", "R9");

    StockRecord record(*dm, MaintenanceRecord());
    // Loading 0 starts a new record, which already holds one empty row with its defaults set.
    record.LoadRecord(0);
    EXPECT_EQ(record.rows().value(0, "YH_HL").toString(), QStringLiteral("是")) << "the first row of a new window";
    // The result is the number of stock rows taken: B1 in K1, B1 in K2 and B2. The batch in 02 is
    // left out. A count of 3 and not 4 shows that the empty first row was filled and not left
    // standing.
    ASSERT_EQ(record.AddYP("0101", "RM", false, 0), 3);
    ASSERT_EQ(record.rows().count(), 3);
    EXPECT_EQ(record.rows().value(0, "YH_WG").toString(), QStringLiteral("合格"));
    EXPECT_EQ(record.rows().value(0, "YH_CL").toString(), QStringLiteral("继续销售"));
    // The supplier is copied from the stock row's DWMC. The origin on the next line can't come
    // from there, since stock() writes none; it is the medicine's own CDMC.
    EXPECT_EQ(record.rows().value(0, "GHQY").toString(), QStringLiteral("供货甲"));
    EXPECT_EQ(record.rows().value(0, "CDMC").toString(), QStringLiteral("北京"));
    record.rows().Remove(2);  // keep batch B1 only (both warehouses)

    // A sale posts from the batch after the rows were filled: its quantity stays its own.
    auto other = database().connect();
    // Done on a second connection, behind the record's back: the stock goes from 10 to 9 while the
    // record still holds the 10 it read. A save that wrote its own copy of the stock row back
    // would undo the sale.
    db::exec(*other, "update KC_KCDTB set KCSL=KCSL-1, KYSL=KYSL-1 where BMBM='0101' and CKBM='K1' and SCPH='B1'");

    // A day other than today shows that the stamp is the date given to Save and not the current
    // day.
    const QDate day = QDate::currentDate().addDays(-2);
    record.Save(day, "0101", QStringLiteral("一分店"), QStringLiteral("李四"));
    for (const char* warehouse : {"K1", "K2"})
        EXPECT_EQ(db::toDateTime(maintained(warehouse, "B1")).date(), day) << warehouse;
    EXPECT_TRUE(maintained("K9", "B1", "02").isNull()) << "another department's batch";
    EXPECT_TRUE(maintained("K1", "B2").isNull()) << "a batch not recorded";
    // 10 less the one sold. The warehouse is enough to single out the row, because the B1 of
    // department 02 lies in K9.
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where CKBM='K1' and SCPH='B1'").toDouble(), 9);
    // One stored row for each warehouse, both with the department name and the person passed to
    // Save.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_YHJL where BMBM='0101' and BMMC=:mc and YHR=:r",
                         {{"mc", QStringLiteral("一分店")}, {"r", QStringLiteral("李四")}})
                  .toInt(),
              2);
    EXPECT_FALSE(record.rows().HasPendingUpdates());

    // A row that cannot be stored fails the whole save: the stamps go back, the rows stay.
    const int r = record.rows().Append();
    record.rows().setValue(r, "YPBM", "RM");
    record.rows().setValue(r, "SCPH", "B2");
    // 120 characters are more than the column BZ takes, which makes the database refuse this row.
    record.rows().setValue(r, "BZ", QString(120, u'长'));
    // Today is passed here where the first save used a day two days back. A stamp that survived
    // the failure would show as a changed date on B1 or as any date on B2.
    EXPECT_THROW(record.Save(QDate::currentDate(), "0101", QStringLiteral("一分店"), QStringLiteral("李四")), db::DbError);
    EXPECT_TRUE(maintained("K1", "B2").isNull());
    EXPECT_EQ(db::toDateTime(maintained("K1", "B1")).date(), day);
    // The two rows already stored plus the one refused. They stay in the record with their changes
    // pending, so the user can correct the text and save again.
    EXPECT_EQ(record.rows().count(), 3);
    EXPECT_TRUE(record.rows().HasPendingUpdates());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_YHJL").toInt(), 2);

    // Deleting a record leaves the batch's date.
    static const RegisterDescription list = StockRecordListDescription(MaintenanceRecord());
    // Either of the two stored rows would do, since both belong to batch B1. One remains after the
    // delete.
    const qint64 id = db::scalar(conn(), "select min(ID) from GSP_YHJL").toLongLong();
    DeleteRegisterRow(conn(), list, id);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_YHJL").toInt(), 1);
    EXPECT_EQ(db::toDateTime(maintained("K1", "B1")).date(), day);
}

// Uses the same StockRecord class with the description of an inspection. The defaults differ, the
// person goes to JCR, and YHRQ in stock must stay null.
TEST_P(MaintenanceStockTest, TheInspectionRecordStampsNothingAndNamesItsInspector)
{
    stock("0101", "RM", "B1", 10);
    StockRecord record(*dm, InspectionRecord());
    record.LoadRecord(0);
    ASSERT_EQ(record.AddYP("0101", "RM", false, 0), 1);
    EXPECT_EQ(record.rows().value(0, "HJWS").toString(), QStringLiteral("清洁"));
    EXPECT_EQ(record.rows().value(0, "CLJG").toString(), QStringLiteral("合格"));
    // Saved under 01 although the row came from the stock of 0101, so that the stored department
    // shows which of the two was used.
    record.Save(QDate::currentDate(), "01", QStringLiteral("总店"), QStringLiteral("王五"));
    EXPECT_TRUE(maintained("K1", "B1").isNull());
    EXPECT_EQ(db::scalar(conn(), "select JCR from GSP_JCJL where BMBM='01'").toString(), QStringLiteral("王五"))
        << "the box's department, whatever the stock's";
}

// A plan names medicine and batch, not stock rows. The fill looks up the current stock of the
// department for each plan line, so one line may give several rows or none.
TEST_P(MaintenanceStockTest, ARecordFromAPlanTakesEachCurrentStockRowOfThePlansBatches)
{
    // B1 now in two receipt batches, B0 sold out but still a stock row, B9 gone from stock.
    stock("0101", "RM", "B1", 10, {}, {}, {}, "K1", "R1");
    stock("0101", "RM", "B1", 2, {}, {}, {}, "K1", "R2");
    stock("0101", "KM", "B0", 0, {}, {}, {}, "K1", "R5");
    stock("02", "RM", "B1", 7, {}, {}, {}, "K9", "R9");
    // The two plan kinds have the same columns under different table names. Both get the same plan
    // P1, so the maintenance and the inspection record can be filled with identical arguments.
    for (const char* kind : {"YHJH", "JCJH"}) {
        const QString k = QString::fromLatin1(kind);
        sql("insert into GSP_" + k + "_ZB (ID, RQ, BMBM, BMMC, ZDR, SHR, SH) values ('P1', '" + ago(0) +
            "', '0101', '一分店', 'a', 'b', 'T')");
        // The medicine name differs from the one in BM_YP on purpose of the later check: the
        // record must show the plan's name. No origin is given here, so an origin in the record
        // must come from the medicine.
        sql("insert into GSP_" + k + "_MX (ID, XH, YPBM, YPMC, TYMC, YPGG, JXMC, SCCJ, PZWH, SCPH, JLDW) values "
            "('P1', 1, 'RM', '计划名', '常规', '10g', '片剂', '甲厂', 'H1', 'B1', '盒'), "
            "('P1', 2, 'RM', '计划名', '常规', '10g', '片剂', '甲厂', 'H1', 'B9', '盒'), "
            "('P1', 3, 'KM', '重点药', '重点', '5g', '片剂', '乙厂', 'H2', 'B0', '瓶')");
    }

    StockRecord maintenance(*dm, MaintenanceRecord());
    maintenance.LoadRecord(0);
    ASSERT_EQ(maintenance.FillFromPlan("0101", "P1"), 3);
    RowSet& m = maintenance.rows();
    ASSERT_EQ(m.count(), 3) << "the empty first row filled, two appended";
    QStringList got;
    for (int r = 0; r < m.count(); ++r)
        got << m.value(r, "SCPH").toString() + "/" + QString::number(m.value(r, "KCSL").toDouble());
    // The rows follow the order of the plan's lines, and the quantities are those in stock now.
    EXPECT_EQ(got, (QStringList{"B1/10", "B1/2", "B0/0"}));
    EXPECT_EQ(m.value(0, "YPMC").toString(), QStringLiteral("计划名")) << "the medicine as the plan holds it";
    EXPECT_EQ(m.value(0, "CDMC").toString(), QStringLiteral("北京")) << "the origin from the medicine";
    for (int r = 0; r < m.count(); ++r)
        EXPECT_EQ(m.value(r, "YH_HL").toString(), QStringLiteral("是"));

    StockRecord inspection(*dm, InspectionRecord());
    inspection.LoadRecord(0);
    ASSERT_EQ(inspection.FillFromPlan("0101", "P1"), 3);
    // Differs from a row added through AddYP, where HJWS is preset. After a fill from a plan it is
    // empty, while WGBZ still gets its default.
    EXPECT_TRUE(inspection.rows().value(0, "HJWS").toString().isEmpty()) << "the hygiene is left to the inspector";
    EXPECT_EQ(inspection.rows().value(0, "WGBZ").toString(), QStringLiteral("无异常"));

    // The plans stand as they were.
    for (const char* kind : {"YHJH", "JCJH"})
        EXPECT_EQ(db::scalar(conn(), "select SH" + QString::fromLatin1(" from GSP_") + kind + "_ZB where ID='P1'")
                      .toString(),
                  "T");
}

namespace {
// Gives each line as medicine and batch with a slash between. A line nobody has filled reads as a
// bare slash, which is how the tests recognise the untouched first line.
QStringList lineBatches(RowSet& rows)
{
    QStringList out;
    for (int r = 0; r < rows.count(); ++r)
        out << rows.value(r, "YPBM").toString() + "/" + rows.value(r, "SCPH").toString();
    return out;
}
}  // namespace

// Drives both plan windows through the same steps: generate twice, save, approve, exit. What
// differs between them is the table and settings name, the caption, and which key varieties they
// take.
TEST_P(MaintenanceStockTest, ThePlanWindowsGenerateFromTheTickedConditionsAndAreApprovedByTheirButton)
{
    stock("0101", "SM", "E0", 5, {}, ahead(0));
    stock("0101", "SM", "E31", 5, {}, ahead(31));
    stock("0101", "HM", "H3", 5, {}, ahead(3));
    stock("0101", "KM", "K3", 5, {}, ahead(3));
    stock("0101", "RM", "R3", 5, {}, ahead(3));
    // RM a key variety of 02 only: the inspection plan takes any department's, the maintenance plan 0101's.
    sql("insert into GSP_ZDYHPZ (BMBM, BMMC, YPBM, YPMC) values ('02', '二店', 'RM', '常规药')");
    // The kind is used both in the table names and as the settings section. The window comes from
    // a function because it must be built inside the loop, after its settings have been written.
    // The last field lists the lines that the key variety tick adds.
    const struct {
        const char* kind;
        std::function<TPlanForm*()> make;
        QString caption;
        QStringList keyed;
    } cases[] = {
        {"YHJH", [&] { return new TFormGSP_YHJH_Add(nullptr, *dm, nullptr); }, QStringLiteral("药品养护计划－新增"),
         {"KM/K3"}},
        {"JCJH", [&] { return new TFormGSP_JCJH_Add(nullptr, *dm, nullptr); }, QStringLiteral("陈列药品检查计划－新增"),
         {"RM/R3", "KM/K3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString kind = QString::fromLatin1(c.kind);
        // Written before the window is built, since the window reads its remembered day counts
        // while it is being created. The text appears in the box unchanged even though it is no
        // number. ZKTS has no stored value here and shows the default of 90.
        dm->IniDefault->WriteString(kind, "GQTS", "abc");
        std::unique_ptr<TPlanForm> w(c.make());
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_FALSE(w->Panel_Limit->isHidden());
        EXPECT_EQ(w->Edit_GQTS->text(), "abc");
        EXPECT_EQ(w->Edit_ZKTS->text(), "90");
        RowSet& lines = w->document().lines();
        // A ticked day count that is no number: nothing, silently.
        w->CheckBox3->setChecked(true);
        prompter.clear();
        w->btGetData->click();
        // One bare slash: the document still has its single empty line.
        EXPECT_EQ(lineBatches(lines), QStringList{"/"});
        EXPECT_TRUE(prompter.texts().isEmpty());
        // Near expiry within 30 days: never the hidden medicine; twice appends twice.
        w->Edit_GQTS->setText("30");
        w->btGetData->click();
        // E0 expires today and is in, E31 is one day too far, H3 is hidden. The first batch fills
        // the empty line and the other two are appended.
        EXPECT_EQ(lineBatches(lines), (QStringList{"RM/R3", "KM/K3", "SM/E0"}));
        w->CheckBox3->setChecked(false);
        w->CheckBox1->setChecked(true);
        w->btGetData->click();
        // Generating again adds to the lines and does not look for duplicates, so KM/K3 now stands
        // there twice. That makes 4 lines for the maintenance plan and 5 for the inspection plan,
        // which also takes RM because of the key variety row of 02.
        EXPECT_EQ(lineBatches(lines), (QStringList{"RM/R3", "KM/K3", "SM/E0"} + c.keyed));

        prompter.clear();
        w->btSave->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        // Read after the save, because the checks below need the number under which the plan was
        // stored.
        const QString number = w->Edit_ID->text();
        EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_" + kind + "_MX where ID=:id", {{"id", number}}).toInt(),
                  3 + c.keyed.size());
        EXPECT_FALSE(w->Panel_Limit->isHidden()) << "the panel stays after the first save";
        prompter.clear();
        // Approval is a second step on the saved plan. It sets SH to T and writes the operator as
        // SHR.
        w->btOK->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
        EXPECT_EQ(db::scalar(conn(), "select SH from GSP_" + kind + "_ZB where ID=:id", {{"id", number}}).toString(), "T");
        EXPECT_EQ(db::scalar(conn(), "select SHR from GSP_" + kind + "_ZB where ID=:id", {{"id", number}}).toString(),
                  QStringLiteral("张三"));
        // Neither saving nor approving a plan counts as maintenance: the stock dates stay null
        // until a maintenance record is saved.
        EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where YHRQ is not null").toInt(), 0);
        w->btExit->click();
        EXPECT_EQ(dm->IniDefault->ReadString(kind, "GQTS", {}), "30") << "the day counts are remembered";
    }
}

// The same flow as the record's own test, but through the window: the plan is chosen in a picker,
// and success and failure reach the user as messages.
TEST_P(MaintenanceStockTest, TheRecordWindowFillsFromAnApprovedPlanAndItsSaveStampsTheBatchOrFailsWhole)
{
    stock("0101", "RM", "B1", 10, {}, {}, {}, "K1", "R1");
    stock("0101", "RM", "B1", 2, {}, {}, {}, "K2", "R2");
    sql("insert into GSP_YHJH_ZB (ID, RQ, BMBM, BMMC, ZDR, SHR, SH) values ('P1', '" + ago(0) +
        "', '0101', '一分店', 'a', 'b', 'T')");
    sql("insert into GSP_YHJH_MX (ID, XH, YPBM, YPMC, SCPH, JLDW) values ('P1', 1, 'RM', '常规药', 'B1', '盒')");
    // Stands in for the picker dialog and answers with plan P1. It also keeps the arguments it was
    // opened with, and must exist before the button is clicked.
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "P1"}};

    TFormGSP_YHJL_Add w(nullptr, *dm, nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("药品养护记录－新增"));
    EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "0101");
    EXPECT_EQ(w.DateTimePicker_RQ->date(), dm->SessionDate);
    w.btGenerate->click();
    ASSERT_EQ(picker.runs, 1);
    // The picker must be asked for maintenance plans of the department chosen in the window,
    // otherwise the user could fill a record from a plan that has nothing to do with it.
    const auto request = picker.args.value("Request").value<RefPickRequest>();
    EXPECT_EQ(request.source, RefSource::GSP_YHJH);
    EXPECT_EQ(request.mode, RefPickMode::Plan);
    EXPECT_EQ(request.deptCode, "0101");
    RowSet& rows = w.record().rows();
    // The plan has one line, but B1 lies in two warehouses, and each stock row becomes a row of
    // the record.
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.value(1, "YH_HL").toString(), QStringLiteral("是"));

    prompter.clear();
    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    for (const char* warehouse : {"K1", "K2"})
        EXPECT_EQ(db::toDateTime(maintained(warehouse, "B1")).date(), dm->SessionDate) << warehouse;
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_YHJL where YHR=:r and BMMC=:mc",
                         {{"r", QStringLiteral("张三")}, {"mc", QStringLiteral("一分店")}})
                  .toInt(),
              2);

    // A row that does not fit: the whole save fails with the reason, the rows stay.
    rows.setValue(0, "BZ", QString(120, u'长'));
    prompter.clear();
    w.btSave->click();
    // Exactly one message, with the reason after the fixed beginning. The window keeps both rows
    // and the pending edit.
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().startsWith(QStringLiteral("保存失败！原因："))) << prompter.texts().first().toStdString();
    EXPECT_EQ(rows.count(), 2);
    EXPECT_TRUE(rows.HasPendingUpdates());
}

// Whether a record is key or routine is decided by its own department. The same medicine can thus
// be listed under either kind, depending on where it was recorded.
TEST_P(MaintenanceStockTest, TheRecordListKeepsToTheKeyVarietiesOfTheDepartmentsItShows)
{
    // KM is a key variety of 0101 only.
    for (const auto& [dept, drug] : {std::pair{"0101", "KM"}, std::pair{"0101", "RM"}, std::pair{"02", "KM"}})
        db::exec(conn(), "insert into GSP_YHJL (RQ, BMBM, BMMC, YPBM, SCPH) values (:rq, :bm, :bm, :yp, 'B1')",
                 {{"rq", ago(0)}, {"bm", dept}, {"yp", drug}});
    const RegisterDescription d = StockRecordListDescription(MaintenanceRecord());
    TRegisterListForm list(nullptr, *dm, d);
    // The combo box is looked up by its object name, as the generic list window has no member for
    // it. The assertion protects the uses of the pointer below.
    auto* kinds = list.findChild<QComboBox*>("ComboBox1");
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->currentText(), QStringLiteral("全部"));
    // KM counts as routine in 02, where it has no key variety row. The last case selects the
    // parent department 01 and gets the records of 0101.
    const struct {
        const char* dept;
        QString kind;
        QStringList expected;
    } cases[] = {
        {"0101", QStringLiteral("重点养护"), {"0101/KM"}},
        {"0101", QStringLiteral("常规养护"), {"0101/RM"}},
        {"02", QStringLiteral("重点养护"), {}},
        {"02", QStringLiteral("常规养护"), {"02/KM"}},
        {"01", QStringLiteral("全部"), {"0101/KM", "0101/RM"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.dept, c.kind).toStdString());
        // findData gives -1 for an unknown code, which would clear the selection. The assertion
        // after it stops the test instead of listing under no department.
        list.DBLookupComboboxEh_BM->setCurrentIndex(list.DBLookupComboboxEh_BM->findData(QString::fromLatin1(c.dept)));
        ASSERT_GE(list.DBLookupComboboxEh_BM->currentIndex(), 0);
        kinds->setCurrentText(c.kind);
        list.tbHZClick();
        QStringList got;
        // BMMC holds the department's code here, because the insert above binds the same value to
        // BMBM and BMMC.
        for (int r = 0; r < list.rows().count(); ++r)
            got << list.rows().value(r, "BMMC").toString() + "/" + list.rows().value(r, "YPBM").toString();
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(list.reportValue(QStringLiteral("养护类型")).value_or(QVariant()).toString(), c.kind);
    }
}

// Runs the start-up tasks with different settings and stock dates. The question appears when the
// enabled count for the operator's department is above zero, and answering yes leads to the record
// list.
TEST_P(MaintenanceStockTest, TheDailyRemindersCountTheOperatorsDepartmentAndYesOpensTheRecordList)
{
    RegisterStockRecordWindows();
    dm->LoginName = "admin";
    dm->MenuRights.clear();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    // The data module keeps a plain pointer to a window that lives in this function. It is reset
    // at the end, before the window is destroyed.
    dm->MainForm = &main;
    const QString question = QStringLiteral("今天有需要做养护的常规药品，您打算现在开始养护吗?");
    // Due in 01 only, which is not the operator's department; in 0101 a day short each.
    stock("01", "RM", "O30", 5, ago(30));
    stock("0101", "RM", "R", 5, ago(29));
    stock("0101", "KM", "K", 5, ago(14));
    stock("0101", "RM", "N", 5);  // never maintained
    // Takes setting names separated by blanks and returns the questions asked. The section is
    // erased first, so that a setting from an earlier call cannot cause a question in this one.
    const auto asked = [&](const char* keys) {
        dm->IniDefault->EraseSection("GSP");
        dm->IniDefault->WriteString("Remind", "Show", "0");
        for (const QString& key : QString::fromLatin1(keys).split(' ', Qt::SkipEmptyParts))
            dm->IniDefault->WriteString("GSP", key, "1");
        prompter.clear();  // each question answered by its default, No
        main.RunStartupTasks();
        return prompter.texts();
    };
    EXPECT_TRUE(asked("RepairCommon").isEmpty());
    EXPECT_TRUE(asked("RepairImportant").isEmpty());
    sql("update KC_KCDTB set YHRQ='" + ago(15) + "' where BMBM='0101' and SCPH='K'");
    EXPECT_EQ(asked("RepairImportant"), QStringList{question}) << "the key variety, 15 days on";
    // K is due, but with both settings on the routine count alone decides, and R is still at 29
    // days.
    EXPECT_TRUE(asked("RepairCommon RepairImportant").isEmpty()) << "the key count only without the routine one";
    sql("update KC_KCDTB set YHRQ='" + ago(30) + "' where BMBM='0101' and SCPH='R'");
    EXPECT_EQ(asked("RepairCommon"), QStringList{question});

    // Yes opens the maintenance record's list.
    dm->IniDefault->WriteString("GSP", "RepairCommon", "1");
    prompter.clear();
    // Set after the clear and before the run. asked() isn't used here because it clears the
    // prompter itself before running the tasks.
    prompter.answerYes();
    main.RunStartupTasks();
    EXPECT_EQ(prompter.texts(), QStringList{question});
    // The list may hang below the main window or in the tab area, so both are searched.
    auto* list = main.findChild<TRegisterListForm*>();
    if (!list)
        list = tabs.area.findChild<TRegisterListForm*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("药品养护记录"));
    dm->MainForm = nullptr;
}

// The tests above are parameterised and need this line to run at all.
INSTANTIATE_BOTH_KINDS(MaintenanceStockTest);

}  // namespace
