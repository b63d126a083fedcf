/*
 * Checks the queries behind two stock alarms, batches near or past their expiry date and medicines
 * outside their stock limits, without opening a window. Each test stores medicines and stock rows,
 * fills a request and compares the rows found with short text lines. Expiry days are counted from
 * the database's current date, while the colour check uses a fixed session date. The expiry
 * conditions must also be able to use the index on YXQZ, which is checked on the query plan.
 */
#include "Kc002Form.h"
#include "Kc003Form.h"

#include "DataModuleTest.h"
#include "ReportTestData.h"
#include "db/Db.h"

#include <QStringList>

using namespace reports;

namespace {

class StockAlarmsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        testdata::InsertDepartments(conn());
    }
    // Warehouse K1 and RKPH R1 are the same for every row. An invalid expiry date or an empty
    // supplier is stored as null, so tests about stock levels can leave them out.
    void stockRow(const QString& dept, const QString& medicine, const QString& batch, double qty,
                  const QDate& expiry = {}, const QString& supplier = {})
    {
        db::exec(conn(),
                 "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, YXQZ, DWBM) values (:b, :c, :y, :s, :r, :q, :e, :d)",
                 {{"b", dept}, {"c", "K1"}, {"y", medicine}, {"s", batch}, {"r", "R1"}, {"q", qty},
                  {"e", expiry.isValid() ? QVariant(QDateTime(expiry, QTime(0, 0))) : QVariant()},
                  {"d", supplier.isEmpty() ? QVariant() : QVariant(supplier)}});
    }
    // Runs the query as built, with its values bound before exec, and returns "medicine:batch"
    // from columns 0 and 5. A change in the column order of ExpiryAlarmQuery must be followed
    // here.
    QStringList expiryRows(const ExpiryAlarmRequest& r)
    {
        const SqlFilter f = ExpiryAlarmQuery(*dm, conn().dialect(), r);
        db::Query q(conn(), f.sql);
        f.bindTo(q);
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + ":" + q.value(5).toString();
        return out;
    }
};

// Days to expiry against the limit: the typed one, else the medicine's own warning days.
TEST_P(StockAlarmsTest, ExpiryDaysAgainstTheLimit)
{
    // The last two numbers before LB decide the result: E1 warns 30 days ahead, E0 has 0 warning
    // days, and EN has YXQX 0 and is never listed, not even once its date has passed.
    db::exec(conn(), "insert into BM_YP (BM, MC, CB_FLAG, QY_FLAG, YXQX, JXQX, LB) values "
                     "('E1', '一', 'M', 'T', 365, 30, '01'), ('E0', '零', 'M', 'T', 365, 0, '01'), "
                     "('EN', '无', 'M', 'T', 0, 30, '01')");
    // The day is read from the database and not from the machine running the test, so the offsets
    // below hold even when the two clocks differ.
    const QDate today = db::toDateTime(db::scalar(conn(), "select " + conn().dialect().now())).date();
    for (const char* m : {"E1", "E0", "EN"})
        for (int d : {-1, 0, 30, 31, 200})
            stockRow("01", m, QString("D%1").arg(d), 1, today.addDays(d));
    // Nothing held: never listed.
    stockRow("01", "E1", "Z0", 0, today);
    stockRow("01", "E1", "ZN", -1, today);
    struct Case {
        const char* name;
        std::optional<int> limit;
        bool expired;
        QStringList rows;
    };
    // A batch is listed from day 0 up to and including the limit: E1 with 30 days shows D30 but
    // not D31. A typed limit replaces the medicine's own, so 365 brings in D200 of E0 too. A batch
    // expiring today is not yet expired; D-1 appears only in the expired list.
    const QList<Case> cases = {
        {"each medicine's own days; 0 days only on the expiry day", std::nullopt, false,
         {"E0:D0", "E1:D0", "E1:D30"}},
        {"a typed limit", 365, false, {"E0:D0", "E0:D200", "E0:D30", "E0:D31", "E1:D0", "E1:D200", "E1:D30", "E1:D31"}},
        {"a limit of 0: today only", 0, false, {"E0:D0", "E1:D0"}},
        {"a negative limit: nothing", -1, false, {}},
        {"expired", std::nullopt, true, {"E0:D-1", "E1:D-1"}},
    };
    for (const Case& c : cases) {
        ExpiryAlarmRequest r;
        r.dayLimit = c.limit;
        r.expired = c.expired;
        QStringList rows = expiryRows(r);
        // Sorting frees the check from the query's own row order. It sorts as text, which is why
        // D200 stands before D30 in the expected lists.
        rows.sort();
        EXPECT_EQ(rows, c.rows) << c.name;
    }
    // The department alone (not those below it), the category.
    stockRow("0101", "E1", "SUB", 1, today);
    ExpiryAlarmRequest r;
    r.department = "01";
    EXPECT_FALSE(expiryRows(r).contains("E1:SUB"));
    r.department = "0101";
    EXPECT_EQ(expiryRows(r), QStringList{"E1:SUB"});
    // E1 belongs to category 01, so category 02 removes the one row just found.
    r.category = "02";
    EXPECT_EQ(expiryRows(r), QStringList{});
}

// Each expiry window bounds the bare YXQZ, so the batches come from the expiry index, not from a
// read of every stock row.
TEST_P(StockAlarmsTest, ExpiryWindowsReadTheExpiryIndex)
{
    const bool pg = conn().kind() == db::Kind::PostgreSQL;
    db::exec(conn(), "insert into BM_YP (BM, MC, CB_FLAG, QY_FLAG, YXQX, JXQX, LB) values ('E1', '一', 'M', 'T', 365, 30, '01')");
    const QDate today = db::toDateTime(db::scalar(conn(), "select " + conn().dialect().now())).date();
    // One batch per day from -300 to 299 gives the counts below: days 0 to 10 are 11 rows, days 0
    // to 30 are 31, and days -300 to -1 are 300.
    for (int d = -300; d < 300; ++d)
        stockRow("01", "E1", QString("D%1").arg(d), 1, today.addDays(d));
    // Fresh statistics let the planner judge the rows just stored. On PostgreSQL sequential scans
    // are also discouraged, since a table this small might be read whole even when the index fits;
    // the plan then tells whether the condition can use the index at all.
    conn().execute(pg ? "analyze KC_KCDTB" : "analyze");
    if (pg)
        conn().execute("set enable_seqscan = off");
    const struct {
        const char* name;
        std::optional<int> limit;
        bool expired;
        int rows;
    } cases[] = {{"a typed limit", 10, false, 11}, {"each medicine's own days", std::nullopt, false, 31},
                 {"expired", std::nullopt, true, 300}};
    for (const auto& c : cases) {
        ExpiryAlarmRequest r;
        r.dayLimit = c.limit;
        r.expired = c.expired;
        EXPECT_EQ(expiryRows(r).size(), c.rows) << c.name;
        const SqlFilter f = ExpiryAlarmQuery(*dm, conn().dialect(), r);
        db::Query q(conn(), (pg ? "explain " : "explain query plan ") + f.sql);
        f.bindTo(q);
        q.exec();
        QString plan;
        // PostgreSQL returns the plan as text in column 0, while "explain query plan" has its
        // description in column 3.
        while (q.next())
            plan += q.value(pg ? 0 : 3).toString() + "\n";
        EXPECT_TRUE(plan.contains("INDEX_KC_KCDTB_YXQZ", Qt::CaseInsensitive)) << c.name << "\n" << plan.toStdString();
    }
    // The setting belongs to the connection's session and would otherwise stay on for later
    // statements.
    if (pg)
        conn().execute("reset enable_seqscan");
}

TEST_P(StockAlarmsTest, TypedLimitAndColours)
{
    const struct {
        // Blanks around a whole number are ignored and a negative one is kept. Other text gives no
        // limit, which in an expiry request means each medicine's own days.
        const char* text;
        std::optional<int> limit;
    } typed[] = {{"30", 30}, {" 7 ", 7}, {"-5", -5}, {"", std::nullopt}, {"3.5", std::nullopt}, {"1 or 1=1", std::nullopt}};
    for (const auto& t : typed)
        EXPECT_EQ(TypedDayLimit(t.text), t.limit) << t.text;
    const QDate session(2024, 6, 1);
    // Qt::green is the bright 0, 255, 0, so the darker green has to be given by its numbers.
    const QColor lime(Qt::green), green(0, 128, 0), blue(Qt::blue);
    const struct {
        int days;
        int shelfLife;
        std::optional<QColor> colour;
    } colours[] = {{0, 365, lime},   {59, 365, lime},  {60, 365, green},         {89, 365, green}, {90, 365, blue},
                   {179, 365, blue}, {180, 365, {}},   {-10, 365, lime},         {-100, 365, blue}, {30, 0, {}}};
    for (const auto& c : colours)
        EXPECT_EQ(ExpiryColour(session.addDays(c.days), session, c.shelfLife), c.colour) << c.days << "/" << c.shelfLife;
}

// The limits: the medicine's own, a chosen department's above 0 replacing them, the stock summed
// under the department.
TEST_P(StockAlarmsTest, StockLevelsAgainstTheLimits)
{
    // L1 has no stock row and counts as 0. L3 holds exactly its minimum of 5 and is not short. L5
    // would be 5 short but has QY_FLAG F, so it is left out. L2, with an own maximum of 0, is in
    // none of the results, not even for 01, where the next table holds 8 and 20 for it.
    db::exec(conn(), "insert into BM_YP (BM, MC, CB_FLAG, QY_FLAG, MIN_KC, MAX_KC, LB, GHSBM) values "
                     "('L1', '无库存', 'M', 'T', 5, 10, '01', 'G1'), ('L2', '无上限', 'M', 'T', 5, 0, '01', 'G1'), "
                     "('L3', '等于下限', 'M', 'T', 5, 10, '01', 'G1'), ('L4', '超上限', 'M', 'T', 5, 10, '02', 'G2'), "
                     "('L5', '停用', 'M', 'F', 5, 10, '01', 'G1'), ('L6', '部门零', 'M', 'T', 5, 10, '01', 'G1'), "
                     "('L7', '部门下限', 'M', 'T', 5, 10, '01', 'G1')");
    // The zeros for L6 leave its own 5 and 10 in force. L7 is entered in lower case and still
    // matches: its minimum for 01 drops to 2, so a stock of 3 is short by 2 over all departments
    // but not short in 01.
    db::exec(conn(), "insert into YP_KCYJ (BMBM, YPBM, MIN_KC, MAX_KC) values ('01', 'L2', 8, 20), "
                     "('01', 'L6', 0, 0), ('01', 'l7', 2, 0)");
    stockRow("01", "L3", "P1", 5);
    // L4 holds 6 in each of two departments: 12 together is 2 over the maximum of 10, while the 6
    // of 01 alone is within the limits.
    stockRow("01", "L4", "P1", 6, {}, "G1");
    stockRow("02", "L4", "P2", 6);
    stockRow("01", "L4", "P0", 0);
    stockRow("01", "L6", "P1", 3);
    stockRow("01", "L7", "P1", 3);
    const auto rows = [&](const QString& dept, bool upper, const QString& supplier = {}, const QString& category = "%") {
        LevelAlarmRequest r;
        r.department = dept;
        r.upper = upper;
        r.supplier = supplier;
        r.category = category;
        QStringList out;
        for (const LevelAlarmRow& row : LevelAlarm(conn(), *dm, r))
            out << QString("%1 %2-%3 %4 %5").arg(row.YPBM).arg(row.MINSL).arg(row.MAXSL).arg(row.KCSL).arg(row.CYSL);
        return out;
    };
    EXPECT_EQ(rows("%", false), (QStringList{"L1 5-10 0 5", "L6 5-10 3 2", "L7 5-10 3 2"}));
    EXPECT_EQ(rows("%", true), (QStringList{"L4 5-10 12 2"}));
    EXPECT_EQ(rows("01", false), (QStringList{"L1 5-10 0 5", "L6 5-10 3 2"}));
    EXPECT_EQ(rows("01", true), QStringList{});
    EXPECT_EQ(rows("%", false, "G2"), QStringList{});
    // The supplier filter goes by the medicine's GHSBM: L4 is found under G2 although its batch P1
    // was stored with G1.
    EXPECT_EQ(rows("%", true, "G2", "02"), (QStringList{"L4 5-10 12 2"}));

    // The batches of the current medicine under the department, zero rows too, with their supplier.
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DZ, DH, SJ) values ('G1', '甲供货商', '地址', '电话', '手机')");
    LevelAlarmRequest r;
    r.department = "01";
    const SqlFilter f = BatchDetailQuery("L4", LevelDeptCondition(*dm, r));
    db::Query q(conn(), f.sql);
    f.bindTo(q);
    q.exec();
    QStringList batches;
    while (q.next())
        batches << QString("%1 %2 %3 %4").arg(q.value(0).toString()).arg(q.value(3).toDouble()).arg(q.value(4).toString(),
                                                                                                   q.value(5).toString());
    // P2 belongs to department 02 and is missing. P0 was stored after P1 but comes first, and
    // having no supplier it ends in two empty fields.
    EXPECT_EQ(batches, (QStringList{"P0 0  ", "P1 6 G1 甲供货商"}));
}

INSTANTIATE_BOTH_KINDS(StockAlarmsTest);

}  // namespace
