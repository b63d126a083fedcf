/*
 * Checks the stock movement report against rows worked out by hand and against the stock ledger's
 * closings for the same range. One fixture seeds departments and medicines; documents2024() then
 * writes the year's documents, and a test may add or change some before it asks for the report.
 * Results are flattened to strings, so one assertion compares a whole report, blanks included. The
 * expected figures rest on the exact documents seeded, so changing a quantity there shifts rows in
 * several tests at once.
 */
#include "StockMovements.h"

#include "DataModuleTest.h"
#include "ReportTestData.h"
#include "StockLedger.h"
#include "db/Db.h"

#include <QStringList>

using namespace reports;

namespace {

// A missing value becomes an empty string and a stored 0 becomes "0", so expected rows can tell no
// movement from a movement of nothing.
QString num(const std::optional<double>& v) { return v ? QString::number(*v) : QString(); }

// A row as "code name | opening | RK XT DR BY PY CR ZR | XS TH DC BS PK CC ZC | closing".
QString rowText(const MovementRow& r)
{
    // The array holds the increases first, so the index alone decides the list. Joining keeps
    // empty entries, which makes the number of spaces significant: Y2 with CR 10 and no other
    // increase gives five spaces, "10" and one space.
    QStringList in, out;
    for (int i = 0; i < kMovementFields; ++i)
        (i < kIncreaseFields ? in : out) << num(r.moves[i]);
    // Passing the six texts to one arg call fills the markers in a single pass, so a percent sign
    // inside a name is not taken for another marker.
    return QString("%1 %2 | %3 | %4 | %5 | %6")
        .arg(r.YPBM, r.YPMC, num(r.QC), in.join(' '), out.join(' '), num(r.QM));
}

class StockMovementsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        testdata::InsertDepartments(conn());
        // The medicines differ where the tests need it: Y2's category 0101 lies below Y1's 01, Y1
        // alone has TM, PZWH and LSJ set, and N1's CB_FLAG 'N' keeps it out of the report although
        // document Y9 books a quantity for it.
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, CB_FLAG, QY_FLAG, LB, TM, PZWH, LSJ) VALUES "
                         "('Y1', '甲', 'M', 'T', '01', '690001', 'H1', 12.5), ('Y2', '乙', 'A', 'T', '0101', '', '', NULL), "
                         "('Y3', '丙', 'M', 'T', '02', '', '', NULL), ('Y4', '丁', 'M', 'T', '02', '', '', NULL), "
                         "('Z1', '调', 'M', 'T', '02', '', '', NULL), ('N1', '不', 'N', 'T', '01', '', '', NULL)");
    }

    void insert(const QString& table, const QVariantMap& values) { testdata::Insert(conn(), table, values); }
    void document(const QString& kind, const QString& id, const QString& day, const QVariantMap& header,
                  const QList<QVariantMap>& lines = {})
    {
        testdata::Document(conn(), kind, id, day, header, lines);
    }
    static QVariantMap item(const char* medicine, double sl, double je) { return testdata::StockItem(medicine, sl, je); }

    // An opening stock in January 2024, a stock-in in February, and in March one document of each
    // counted kind for Y1, with the other medicines' cases beside it.
    void documents2024()
    {
        const QVariantMap dept{{"BMBM", "01"}, {"CKBM", "K1"}};
        document("QCKCD", "Q1", "2024-01-05", {{"BMBM", "01"}}, {item("Y1", 10, 20)});
        // The same stock-in lands in different columns depending on the start: from 1 March it is
        // part of the opening, 10 + 5 = 15, and from 1 January it is part of RK, 5 + 4 = 9.
        document("RKD", "R0", "2024-02-10", {{"BMBM", "01"}}, {item("Y1", 5, 10)});
        document("RKD", "R1", "2024-03-02", {{"BMBM", "01"}}, {item("Y1", 4, 10)});
        // The lines of a CLD document are the goods coming in, here CR 10. The medicine being
        // split sits in the header, and C1 has none there, so nothing goes out.
        document("CLD", "C1", "2024-03-03", dept, {item("Y1", 10, 5)});
        QVariantMap assembled = dept;
        // Merges the item's fields into the header, which is where an ASS document keeps what it
        // produces: Y1 gets ZR 2 from the header, and the line takes 1 of Y2 out as ZC.
        assembled.insert(item("Y1", 2, 6));
        document("ASS", "A1", "2024-03-04", assembled, {item("Y2", 1, 6)});
        // JE and XSCB differ, which shows the value the amount mode takes: XT is 2 and not 9, and
        // the sale X1 below gives XS 7.5 and not 27.
        document("XTD", "T1", "2024-03-05", {{"BMBM", "01"}},
                 {{{"YPBM", "Y1"}, {"CKBM", "K1"}, {"SL", 1}, {"JE", 9}, {"XSCB", 2}}});
        const QVariantMap transfer{{"DCBMBM", "01"}, {"DCCKBM", "K1"}, {"DRBMBM", "02"}, {"DRCKBM", "K2"}};
        QVariantMap accepted = transfer;
        accepted.insert("YS", "T");
        // Accepted, so both sides count and Y1 gets DR 2 and DC 2 when no department is chosen. In
        // amounts the sides differ, 8 from JE coming in and 5 from DBCB going out, so the transfer
        // raises the total by 3.
        document("DBD", "D1", "2024-03-06", accepted, {{{"YPBM", "Y1"}, {"SL", 2}, {"JE", 8}, {"DBCB", 5}}});
        document("BYD", "Y7", "2024-03-07", dept, {item("Y1", 1, 2)});
        document("XSD", "X1", "2024-03-08", {{"BMBM", "01"}},
                 {{{"YPBM", "Y1"}, {"CKBM", "K1"}, {"SL", 3}, {"JE", 27}, {"XSCB", 7.5}}});
        document("THD", "H1", "2024-03-09", {{"BMBM", "01"}}, {item("Y1", 4, 10)});
        // Stock-taking by sign: a gain, a loss, a loss of another medicine, a line of 0.
        document("PDD", "P1", "2024-03-10", dept,
                 {item("Y1", 2, 4), item("Y1", -1, -2), item("Y3", -3, -30), item("Y2", 0, 0)});
        document("BSD", "S1", "2024-03-11", dept, {item("Y1", 1, 2)});
        QVariantMap splitSource = dept;
        // The counterpart of C1: the header's Y1 is used up as CC 1, while the line brings in 10
        // of Y2 as CR.
        splitSource.insert(item("Y1", 1, 5));
        document("CLD", "C2", "2024-03-12", splitSource, {item("Y2", 10, 5)});
        document("ASS", "A2", "2024-03-13", dept, {item("Y1", 3, 3)});
        // Not accepted: the sending side alone.
        document("DBD", "D2", "2024-03-14", transfer, {{{"YPBM", "Y4"}, {"SL", 1}, {"JE", 4}, {"DBCB", 2.5}}});
        // A stock adjustment is no movement of this report.
        document("TZD", "Z1", "2024-03-15", dept, {{{"YPBM", "Z1"}, {"JE", 5}}});
        // Neither an unapproved document nor a medicine kept without stock.
        QVariantMap open = dept;
        open.insert("SH", "F");
        document("BYD", "Y8", "2024-03-07", open, {item("Y1", 1, 2)});
        document("BYD", "Y9", "2024-03-07", dept, {item("N1", 1, 2)});
    }

    static StockMovementRequest request(QDate from, QDate to, MovementSumMode mode = MovementSumMode::Quantity)
    {
        StockMovementRequest r;
        r.from = from;
        r.to = to;
        r.mode = mode;
        return r;
    }
    QStringList texts(const StockMovementRequest& r)
    {
        const StockMovementResult result = ReportStockMovements(conn(), *dm, r);
        QStringList out;
        // A message goes in front of the rows, so a refused report equals a one-element list only
        // when it has no rows either.
        if (!result.message.isEmpty())
            out << result.message;
        for (const MovementRow& row : result.rows)
            out << rowText(row);
        return out;
    }
    // Every listed medicine's closing against the ledger's over the same range.
    void expectLedgerClosings(QDate from, QDate to)
    {
        for (const MovementSumMode mode : {MovementSumMode::Quantity, MovementSumMode::Amount}) {
            const StockMovementResult r = ReportStockMovements(conn(), *dm, request(from, to, mode));
            // A failed ASSERT leaves this helper but not the calling test, which goes on with its
            // next range.
            ASSERT_EQ(r.message, "");
            for (const MovementRow& row : r.rows) {
                // The totals row belongs to no medicine, so the ledger has no counterpart for it.
                if (row.total)
                    continue;
                StockLedgerRequest l;
                l.medicine = row.YPBM;
                l.from = from;
                l.to = to;
                const StockLedgerState s = StockLedger(conn(), *dm, l, 2).state();
                const double ledger = mode == MovementSumMode::Quantity ? s.closingQuantity : s.closingAmount;
                EXPECT_DOUBLE_EQ(row.QM.value_or(-999), ledger)
                    << row.YPBM.toStdString() << " " << from.toString().toStdString() << " mode " << int(mode);
            }
        }
    }
};

TEST_P(StockMovementsTest, EveryKindInQuantitiesAndAmounts)
{
    documents2024();
    // The rows are in rowText's form with the totals row first. Its code is empty, hence the
    // leading space in the expected text.
    struct Case {
        const char* name;
        StockMovementRequest request;
        QStringList rows;
    };
    // First case for Y1: opening 15, increases 22, decreases 15, closing 22. The totals row adds
    // up the columns: PK 4 is Y1's loss of 1 and Y3's of 3, and the closing is 22 + 9 - 3 - 1 =
    // 27. Y2's stock-taking line of 0 leaves both PY and PK blank, and Z1, with nothing but an
    // adjustment, has no row. By amount Y1 closes at 30 + 37 - 34.5 = 32.5.
    const QList<Case> cases = {
        {"March by quantity: the year's opening and February folded into the opening",
         request(QDate(2024, 3, 1), QDate(2024, 3, 31)),
         {" 合  计 | 15 | 4 1 2 1 2 20 2 | 3 4 3 1 4 1 4 | 27", "Y1 甲 | 15 | 4 1 2 1 2 10 2 | 3 4 2 1 1 1 3 | 22",
          "Y2 乙 |  |      10  |       1 | 9", "Y3 丙 |  |        |     3   | -3",
          "Y4 丁 |  |        |   1     | -1"}},
        {"March by amount: sales and returns at their cost, a transfer out at its transfer cost",
         request(QDate(2024, 3, 1), QDate(2024, 3, 31), MovementSumMode::Amount),
         {" 合  计 | 30 | 10 2 8 2 4 10 6 | 7.5 10 7.5 2 32 5 9 | -1", "Y1 甲 | 30 | 10 2 8 2 4 5 6 | 7.5 10 5 2 2 5 3 | 32.5",
          "Y2 乙 |  |      5  |       6 | -1", "Y3 丙 |  |        |     30   | -30",
          "Y4 丁 |  |        |   2.5     | -2.5"}},
        {"from the first of the year: the opening documents alone, February in the period",
         request(QDate(2024, 1, 1), QDate(2024, 3, 31)),
         {" 合  计 | 10 | 9 1 2 1 2 20 2 | 3 4 3 1 4 1 4 | 27", "Y1 甲 | 10 | 9 1 2 1 2 10 2 | 3 4 2 1 1 1 3 | 22",
          "Y2 乙 |  |      10  |       1 | 9", "Y3 丙 |  |        |     3   | -3",
          "Y4 丁 |  |        |   1     | -1"}},
        {"an opening dated after the first date counts in full in the opening year",
         request(QDate(2024, 1, 2), QDate(2024, 1, 31)),
         {" 合  计 | 10 |        |        | 10", "Y1 甲 | 10 |        |        | 10"}},
        {"a start after the end: no movements, the opening up to the day before the start",
         request(QDate(2024, 3, 20), QDate(2024, 3, 10)),
         {" 合  计 | 27 |        |        | 27", "Y1 甲 | 22 |        |        | 22", "Y2 乙 | 9 |        |        | 9",
          "Y3 丙 | -3 |        |        | -3", "Y4 丁 | -1 |        |        | -1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(c.request), c.rows) << c.name;

    // The medicine's own columns come with its row.
    const StockMovementResult r = ReportStockMovements(conn(), *dm, request(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    // Ends the test if rows are missing, because the checks below index rows 0 and 1.
    ASSERT_GE(r.rows.size(), 2);
    EXPECT_TRUE(r.rows[0].total);
    EXPECT_FALSE(r.rows[0].LSJ.has_value()) << "the retail price is not totalled";
    EXPECT_EQ(r.rows[1].YPTM, "690001");
    EXPECT_EQ(r.rows[1].PZWH, "H1");
    EXPECT_EQ(num(r.rows[1].LSJ), "12.5");
    EXPECT_EQ(r.periodStartText, "2024-03-01 00:00:00");
    EXPECT_EQ(r.periodEndText, "2024-03-31 23:59:59");
    // The opening runs from 1 January to the last second before the period, which in the leap year
    // 2024 is on 29 February.
    EXPECT_EQ(r.openingFromText, "2024-01-01 00:00:00");
    EXPECT_EQ(r.openingToText, "2024-02-29 23:59:59");

    // The three starts divide the same documents differently between opening and movements: from 9
    // March the sale of the 8th is in the opening and H1 of the 9th is a movement. The closings
    // must not depend on that division.
    for (const QDate from : {QDate(2024, 1, 1), QDate(2024, 3, 1), QDate(2024, 3, 9)})
        expectLedgerClosings(from, QDate(2024, 3, 31));
}

TEST_P(StockMovementsTest, ATransferInCountsOnceAccepted)
{
    documents2024();
    // From one warehouse of department 01 to another of it.
    document("DBD", "D3", "2024-03-20",
             {{"DCBMBM", "01"}, {"DCCKBM", "K1"}, {"DRBMBM", "01"}, {"DRCKBM", "K2"}},
             {{{"YPBM", "Z1"}, {"SL", 4}, {"JE", 8}, {"DBCB", 6}}});
    StockMovementRequest r = request(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Captures r by reference, so each call uses the department last set in the loops below. The
    // text is DR/DC, read at positions 2 and 9 of the moves: "/4" is sent but not received, and
    // "none" means the medicine has no row.
    const auto transfers = [&](const char* medicine) {
        for (const MovementRow& row : ReportStockMovements(conn(), *dm, r).rows)
            if (row.YPBM == medicine)
                return num(row.moves[2]) + "/" + num(row.moves[9]);
        return QString("none");
    };
    // D3 stays within department 01, so once accepted it shows 4 in and 4 out there. D2 goes from
    // 01 to 02, where Y4 gets a row only on acceptance. Y1's transfer is accepted from the start,
    // so its case must read the same both times.
    const struct {
        const char* department;
        const char* medicine;
        const char* before;
        const char* after;
    } cases[] = {{"01", "Z1", "/4", "4/4"}, {"%", "Z1", "/4", "4/4"}, {"02", "Y4", "none", "1/"},
                 {"01", "Y4", "/1", "/1"},  {"02", "Y1", "2/", "2/"}};
    for (const auto& c : cases) {
        r.department = c.department;
        EXPECT_EQ(transfers(c.medicine), c.before) << c.department << " " << c.medicine << " before";
    }
    // YS is the one thing that changes between the two loops, so any difference in the results
    // comes from acceptance.
    db::exec(conn(), "UPDATE DBD_ZB SET YS = :y WHERE ID IN (:a, :b)", {{"y", "T"}, {"a", "D2"}, {"b", "D3"}});
    for (const auto& c : cases) {
        r.department = c.department;
        EXPECT_EQ(transfers(c.medicine), c.after) << c.department << " " << c.medicine << " after";
    }
}

// The opening year is the end date's, when it has an approved opening stock.
TEST_P(StockMovementsTest, TheOpeningYear)
{
    documents2024();
    // An opening stock dated inside a period across the year end, and a stock-in after it.
    document("QCKCD", "Q2", "2024-12-25", {{"BMBM", "01"}}, {item("Y3", 5, 50)});
    document("RKD", "R5", "2025-01-05", {{"BMBM", "01"}}, {item("Y1", 1, 1)});
    const StockMovementRequest across = request(QDate(2024, 12, 20), QDate(2025, 1, 10));
    // Y3 opens at 2, the -3 of its stock-taking plus the 5 of Q2, although Q2 is dated five days
    // after the start. R5 is the one movement in the period, so the total goes from 32 to 33.
    EXPECT_EQ(texts(across), (QStringList{" 合  计 | 32 | 1       |        | 33", "Y1 甲 | 22 | 1       |        | 23",
                                          "Y2 乙 | 9 |        |        | 9", "Y3 丙 | 2 |        |        | 2",
                                          "Y4 丁 | -1 |        |        | -1"}))
        << "accepted when 2024 is the opening year, Q2 in the opening";
    const StockMovementResult r = ReportStockMovements(conn(), *dm, across);
    // With no opening stock in 2025 the opening reaches back to this early date, not to 1 January
    // as for the March period.
    EXPECT_EQ(r.openingFromText, "1899-01-01 00:00:00");
    expectLedgerClosings(QDate(2024, 12, 20), QDate(2025, 1, 10));

    // Once 2025 has an opening stock, the same period is refused.
    document("QCKCD", "Q3", "2025-01-01", {{"BMBM", "01"}}, {item("Y4", 1, 1)});
    // The message is the whole result: a refused period returns no rows.
    EXPECT_EQ(texts(across), QStringList{"日期范围不能跨年度！"});
    // An unapproved one does not make an opening year.
    db::exec(conn(), "UPDATE QCKCD_ZB SET SH = :f WHERE ID = :id", {{"f", "F"}, {"id", "Q3"}});
    EXPECT_EQ(ReportStockMovements(conn(), *dm, across).message, "");
}

// The filters: a department with those below it, a warehouse, the category with its
// sub-categories, the medicines marked hidden.
TEST_P(StockMovementsTest, Filters)
{
    documents2024();
    // Lifts Y4 from -1 to 6 and is the one document of department 0101 and of warehouse K9, so
    // those filters must give exactly 7.
    document("BYD", "Y10", "2024-03-07", {{"BMBM", "0101"}, {"CKBM", "K9"}}, {item("Y4", 7, 7)});
    db::exec(conn(), "UPDATE BM_YP SET BJ = :b WHERE BM = :m", {{"b", "*"}, {"m", "Y3"}});
    // The totals row has no code and shows as ":34". When no medicine is listed, its closing is
    // blank too and it shrinks to ":".
    const auto codes = [&](StockMovementRequest r) {
        QStringList out;
        for (const MovementRow& row : ReportStockMovements(conn(), *dm, r).rows)
            out << row.YPBM + ":" + num(row.QM);
        return out;
    };
    // Every case starts from a fresh March request, so a filter set for one cannot carry over to
    // the next.
    const auto with = [](std::function<void(StockMovementRequest&)> set) {
        StockMovementRequest r = request(QDate(2024, 3, 1), QDate(2024, 3, 31));
        set(r);
        return r;
    };
    // Under department 01 Y1 drops from 22 to 20, because the 2 received by the transfer belong to
    // 02. Leaving out Y3 raises the total from 34 to 37, as its -3 no longer counts.
    const struct {
        const char* name;
        StockMovementRequest request;
        QStringList rows;
    } cases[] = {
        {"everything", with([](auto&) {}), {":34", "Y1:22", "Y2:9", "Y3:-3", "Y4:6"}},
        {"department 01 and 0101 below it", with([](auto& r) { r.department = "01"; }),
         {":32", "Y1:20", "Y2:9", "Y3:-3", "Y4:6"}},
        {"department 0101 alone", with([](auto& r) { r.department = "0101"; }), {":7", "Y4:7"}},
        {"a warehouse of 0101", with([](auto& r) { r.department = "0101"; r.warehouse = "K9"; }), {":7", "Y4:7"}},
        {"another warehouse", with([](auto& r) { r.department = "0101"; r.warehouse = "K1"; }), {":"}},
        {"a warehouse without its department is not tested", with([](auto& r) { r.warehouse = "K9"; }),
         {":34", "Y1:22", "Y2:9", "Y3:-3", "Y4:6"}},
        {"category 01 and 0101", with([](auto& r) { r.category = "01"; }), {":31", "Y1:22", "Y2:9"}},
        {"category 0101", with([](auto& r) { r.category = "0101"; }), {":9", "Y2:9"}},
        {"hidden medicines left out", with([](auto& r) { r.hideMarked = true; }), {":37", "Y1:22", "Y2:9", "Y4:6"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codes(c.request), c.rows) << c.name;
}

TEST_P(StockMovementsTest, ColumnsAndTitles)
{
    QStringList fields, titles;
    for (const ResultColumn& c : StockMovementColumns()) {
        fields << c.field;
        titles << c.title;
        EXPECT_FALSE(c.cost) << "the amount mode is refused without the cost right instead";
    }
    // From RK to ZC the order is that of the moves array, on which rowText and the fixed positions
    // in the transfer test rely.
    EXPECT_EQ(fields.join(','), "YPBM,YPTM,YPMC,YPGG,JXMC,SCCJ,PZWH,JLDW,QC,RK,XT,DR,BY,PY,CR,ZR,XS,TH,DC,BS,PK,CC,ZC,QM,LSJ");
    // Counted from 0, position 8 is QC and position 20 below is PK. A movement column's title has
    // its group's caption before the bar.
    EXPECT_EQ(titles.mid(8, 3).join(','), "期初数量,本期增加|入库,本期增加|销退");
    EXPECT_EQ(titles.mid(20, 5).join(','), "本期减少|盘亏,本期减少|拆零,本期减少|组装,期末数量,零售价");
    // The column list carries the quantity captions for QC and QM; the amount mode takes its own
    // from these two functions.
    EXPECT_EQ(OpeningTitle(MovementSumMode::Amount), "期初金额");
    EXPECT_EQ(ClosingTitle(MovementSumMode::Amount), "期末余额");
}

// TEST_P only defines a pattern; the tests above run through this instantiation.
INSTANTIATE_BOTH_KINDS(StockMovementsTest);

}  // namespace
