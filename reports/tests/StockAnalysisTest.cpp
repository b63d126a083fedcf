/*
 * Checks the stock analysis report: per medicine it must give the opening, receipts, issues,
 * closing and the difference from the stock table, and a total row at the end. The data tests
 * first book the same small set of documents, then send a request through AnalyseStock and compare
 * each row as one line of text. The closings are also held against StockLedger for the same range.
 * The display rules are tried on rows built by hand, without any documents.
 */
#include "StockAnalysis.h"

#include "DataModuleTest.h"
#include "ReportTestData.h"
#include "StockLedger.h"
#include "db/Db.h"

#include <QStringList>

using namespace reports;

namespace {

// An absent value prints as nothing where a stored 0 would print "0", so the expected texts tell
// the two apart. QString::number keeps six significant digits, which drops the binary noise of
// summed amounts such as 31.8.
QString num(const std::optional<double>& v) { return v ? QString::number(*v) : QString(); }

// A row as "code name | opening qty/amount | in | out | closing qty/average/amount | stock/difference | remark".
QString rowText(const AnalysisRow& r)
{
    // The first call fills %1 to %9 and the second the lowest markers still left, %10 to %14, so a
    // value put in the middle renumbers those after it.
    return QString("%1 %2 | %3/%4 | %5/%6 | %7/%8 | %9/%10/%11 | %12/%13 | %14")
        .arg(r.YPBM, r.YPMC, num(r.QCSL), num(r.QCJE), num(r.RKSL), num(r.RKJE), num(r.CKSL), num(r.CKJE), num(r.JCSL))
        .arg(num(r.CBJJ), num(r.JCJE), num(r.KCSL), num(r.KCCY), r.BZ);
}

class StockAnalysisTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        testdata::InsertDepartments(conn());
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, CB_FLAG, QY_FLAG, LB) VALUES ('Y1', '甲', 'M', 'T', '01'), "
                         "('Y2', '乙', 'A', 'T', '01'), ('Y3', '丙', 'M', 'T', '02'), ('Y4', '丁', 'M', 'T', '02'), "
                         "('Z1', '调', 'M', 'T', '02'), ('S1', '存', 'M', 'T', '02'), ('N1', '不', 'N', 'T', '01')");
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
        // An opening document counts as opening even inside the range: from 1 January the row
        // opens with 10/20 and this is not among the receipts.
        document("QCKCD", "Q1", "2024-01-05", {{"BMBM", "01"}}, {item("Y1", 10, 20)});
        // Lies before a March range and joins its opening, 10+5 = 15 and 20+10 = 30; from 1
        // January it is a receipt instead.
        document("RKD", "R0", "2024-02-10", {{"BMBM", "01"}}, {item("Y1", 5, 10)});
        document("RKD", "R1", "2024-03-02", {{"BMBM", "01"}}, {item("Y1", 4, 10)});
        // A CLD line is a receipt, here 10/5. A medicine in the CLD header is an issue, as in C2
        // below, where Y1 gives 1/5 and Y2 receives 10/5.
        document("CLD", "C1", "2024-03-03", dept, {item("Y1", 10, 5)});
        QVariantMap assembled = dept;
        // ASS runs the other way: the medicine merged into the header comes in, Y1 with 2/6, and
        // the line's goes out, Y2 with 1/6.
        assembled.insert(item("Y1", 2, 6));
        document("ASS", "A1", "2024-03-04", assembled, {item("Y2", 1, 6)});
        // The amount counted is XSCB, not JE: this adds 1/2 to Y1's receipts, and X1 below adds
        // 3/7.5 to its issues, not 3/27.
        document("XTD", "T1", "2024-03-05", {{"BMBM", "01"}},
                 {{{"YPBM", "Y1"}, {"CKBM", "K1"}, {"SL", 1}, {"JE", 9}, {"XSCB", 2}}});
        const QVariantMap transfer{{"DCBMBM", "01"}, {"DCCKBM", "K1"}, {"DRBMBM", "02"}, {"DRCKBM", "K2"}};
        QVariantMap accepted = transfer;
        // With YS at T both sides count: Y1 leaves 01 with 2/5, the amount from DBCB, and reaches
        // 02 with 2/8, the amount from JE.
        accepted.insert("YS", "T");
        document("DBD", "D1", "2024-03-06", accepted, {{{"YPBM", "Y1"}, {"SL", 2}, {"JE", 8}, {"DBCB", 5}}});
        document("BYD", "Y7", "2024-03-07", dept, {item("Y1", 1, 2)});
        document("XSD", "X1", "2024-03-08", {{"BMBM", "01"}},
                 {{{"YPBM", "Y1"}, {"CKBM", "K1"}, {"SL", 3}, {"JE", 27}, {"XSCB", 7.5}}});
        document("THD", "H1", "2024-03-09", {{"BMBM", "01"}}, {item("Y1", 4, 10)});
        // The sign of a PDD line picks the column: 2/4 is a receipt, -1/-2 an issue of 1/2, and
        // Y3's -3/-30 an issue of 3/30 that leaves its closing negative.
        document("PDD", "P1", "2024-03-10", dept, {item("Y1", 2, 4), item("Y1", -1, -2), item("Y3", -3, -30)});
        document("BSD", "S1", "2024-03-11", dept, {item("Y1", 1, 2)});
        QVariantMap splitSource = dept;
        splitSource.insert(item("Y1", 1, 5));
        document("CLD", "C2", "2024-03-12", splitSource, {item("Y2", 10, 5)});
        document("ASS", "A2", "2024-03-13", dept, {item("Y1", 3, 3)});
        // Not accepted: the sending side alone.
        document("DBD", "D2", "2024-03-14", transfer, {{{"YPBM", "Y4"}, {"SL", 1}, {"JE", 4}, {"DBCB", 2.5}}});
        // A TZD has an amount without a quantity and counts as an issue, so Z1 closes on -5 with
        // no quantity. Z2 completes Y1's March issues: 5+7.5+10+2+2+5+3+0.7 = 35.2.
        document("TZD", "Z1", "2024-03-15", dept, {{{"YPBM", "Z1"}, {"JE", 5}}});
        document("TZD", "Z2", "2024-03-15", dept, {{{"YPBM", "Y1"}, {"JE", 0.7}}});
        // Neither an unapproved document nor a medicine kept without stock.
        QVariantMap open = dept;
        open.insert("SH", "F");
        document("BYD", "Y8", "2024-03-07", open, {item("Y1", 1, 2)});
        document("BYD", "Y9", "2024-03-07", dept, {item("N1", 1, 2)});
        insert("KC_KCDTB", {{"BMBM", "01"}, {"CKBM", "K1"}, {"YPBM", "Y1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"KCSL", 20}});
        insert("KC_KCDTB", {{"BMBM", "01"}, {"CKBM", "K1"}, {"YPBM", "S1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"KCSL", 3}});
        insert("KC_KCDTB", {{"BMBM", "01"}, {"CKBM", "K1"}, {"YPBM", "N1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"KCSL", 7}});
    }

    // The default today lies years after the ranges used here, which keeps the stock table out of
    // the result; the case that passes the range's end as today gets the comparison.
    StockAnalysisRequest request(QDate from, QDate to, QDate today = QDate(2030, 1, 1))
    {
        StockAnalysisRequest r;
        r.from = from;
        r.to = to;
        r.today = today;
        return r;
    }
    QStringList texts(const StockAnalysisResult& result)
    {
        QStringList out;
        for (const AnalysisRow& r : result.rows)
            out << rowText(r);
        return out;
    }
};

TEST_P(StockAnalysisTest, EveryKindAndTheCases)
{
    documents2024();
    struct Case {
        const char* name;
        StockAnalysisRequest request;
        QStringList rows;
    };
    // Y1 closes March on 15+22-15 = 22 and 30+37-35.2 = 31.8, average 31.8/22 = 1.45. The average
    // stays empty for a negative or absent quantity and in the total row, even though that closes
    // on 27. A difference is stock less closing: 20-22 = -2 for Y1, 0-9 = -9 for Y2.
    const QList<Case> cases = {
        {"March: the year's opening and February folded in; the stock rows not compared",
         request(QDate(2024, 3, 1), QDate(2024, 3, 31)),
         {"Y1 甲 | 15/30 | 22/37 | 15/35.2 | 22/1.45/31.8 | / | ", "Y2 乙 | / | 10/5 | 1/6 | 9/-0.11/-1 | / | ",
          "Y3 丙 | / | / | 3/30 | -3//-30 | / | ", "Y4 丁 | / | / | 1/2.5 | -1//-2.5 | / | ",
          "Z1 调 | / | / | /5 | //-5 | / | ", " 合  计 | 15/30 | 32/42 | 20/78.7 | 27//-6.7 | / | "}},
        {"January: the opening documents alone, February in the range", request(QDate(2024, 1, 1), QDate(2024, 3, 31)),
         {"Y1 甲 | 10/20 | 27/47 | 15/35.2 | 22/1.45/31.8 | / | ", "Y2 乙 | / | 10/5 | 1/6 | 9/-0.11/-1 | / | ",
          "Y3 丙 | / | / | 3/30 | -3//-30 | / | ", "Y4 丁 | / | / | 1/2.5 | -1//-2.5 | / | ",
          "Z1 调 | / | / | /5 | //-5 | / | ", " 合  计 | 10/20 | 37/52 | 20/78.7 | 27//-6.7 | / | "}},
        {"ending today: the stock rows beside, and a row only the stock table has",
         request(QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 3, 31)),
         {"S1  | / | / | / | // | 3/3 | 该编码在业务单据中不存在！",
          "Y1 甲 | 15/30 | 22/37 | 15/35.2 | 22/1.45/31.8 | 20/-2 | ", "Y2 乙 | / | 10/5 | 1/6 | 9/-0.11/-1 | /-9 | ",
          "Y3 丙 | / | / | 3/30 | -3//-30 | /3 | ", "Y4 丁 | / | / | 1/2.5 | -1//-2.5 | /1 | ",
          "Z1 调 | / | / | /5 | //-5 | / | ", " 合  计 | 15/30 | 32/42 | 20/78.7 | 27//-6.7 | 23/-4 | "}},
        {"a start after the end: no movements, the opening up to the day before the start",
         request(QDate(2024, 3, 20), QDate(2024, 3, 10)),
         {"Y1 甲 | 22/31.8 | / | / | 22/1.45/31.8 | / | ", "Y2 乙 | 9/-1 | / | / | 9/-0.11/-1 | / | ",
          "Y3 丙 | -3/-30 | / | / | -3//-30 | / | ", "Y4 丁 | -1/-2.5 | / | / | -1//-2.5 | / | ",
          "Z1 调 | /-5 | / | / | //-5 | / | ", " 合  计 | 27/-6.7 | / | / | 27//-6.7 | / | "}},
    };
    for (const Case& c : cases) {
        // The reversed range is accepted too: from 20 March the opening runs to 19 March and takes
        // in documents dated after the given end of 10 March.
        const StockAnalysisResult r = AnalyseStock(conn(), *dm, c.request);
        EXPECT_EQ(r.message, "") << c.name;
        EXPECT_EQ(texts(r), c.rows) << c.name;
    }
    // The closing of every medicine is the ledger's over the same range.
    for (const QDate from : {QDate(2024, 1, 1), QDate(2024, 3, 1), QDate(2024, 3, 9)}) {
        // Moving the start only shifts documents between opening and movements, so the closing on
        // 31 March must be the same for all three starts.
        const StockAnalysisResult r = AnalyseStock(conn(), *dm, request(from, QDate(2024, 3, 31)));
        for (const AnalysisRow& row : r.rows) {
            if (row.total)
                continue;
            StockLedgerRequest l;
            l.medicine = row.YPBM;
            l.from = from;
            l.to = QDate(2024, 3, 31);
            const StockLedgerState s = StockLedger(conn(), *dm, l, 2).state();
            // The analysis leaves a quantity empty where the ledger gives 0, as for Z1.
            EXPECT_EQ(s.closingQuantity, row.JCSL.value_or(0)) << row.YPBM.toStdString() << " from " << from.day();
            EXPECT_DOUBLE_EQ(s.closingAmount, row.JCJE.value_or(0)) << row.YPBM.toStdString() << " from " << from.day();
        }
    }
}

TEST_P(StockAnalysisTest, TheYearRule)
{
    documents2024();
    // With an opening stock in the end date's year a range across years is refused.
    EXPECT_EQ(AnalyseStock(conn(), *dm, request(QDate(2023, 12, 1), QDate(2024, 3, 31))).message, "日期范围不能跨年度！");
    // Without one in 2025 the whole history is the opening, across years too.
    document("RKD", "R5", "2025-01-10", {{"BMBM", "01"}}, {item("Y1", 1, 1)});
    const StockAnalysisResult r = AnalyseStock(conn(), *dm, request(QDate(2024, 12, 1), QDate(2025, 1, 31)));
    EXPECT_EQ(r.message, "");
    // No QCKCD is dated 2025, so the year start falls back to this early date and the 22/31.8 left
    // from 2024 is the opening. R5 adds 1/1, which makes 23/32.8 and an average of 1.43.
    EXPECT_EQ(r.yearStartText, "1899-01-01 00:00:00");
    EXPECT_EQ(r.periodStartText, "2024-12-01 00:00:00");
    EXPECT_EQ(r.periodEndText, "2025-01-31 23:59:59");
    EXPECT_EQ(r.dayBeforeText, "2024-11-30 23:59:59");
    ASSERT_FALSE(r.rows.isEmpty());
    EXPECT_EQ(rowText(r.rows.first()), "Y1 甲 | 22/31.8 | 1/1 | / | 23/1.43/32.8 | / | ");
}

// The filters: a department and its warehouse (a transfer by its sides), the category, the class.
TEST_P(StockAnalysisTest, Filters)
{
    documents2024();
    db::exec(conn(), "UPDATE BM_YP SET YXFL = :c WHERE BM = :b", {{"c", "甲类"}, {"b", "Y3"}});
    StockAnalysisRequest r = request(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Takes r by reference, so each call runs with the filters as they stand then; a filter stays
    // on until it is set back to "%".
    const auto codes = [&] {
        QStringList out;
        for (const AnalysisRow& row : AnalyseStock(conn(), *dm, r).rows)
            out << row.YPBM + ":" + num(row.RKSL) + "/" + num(row.CKSL);
        return out;
    };
    r.department = "02";
    EXPECT_EQ(codes(), (QStringList{"Y1:2/", ":2/"})) << "the receiving side of the accepted transfer";
    r.department = "01";
    // K2 received the transfer under department 02, so together with 01 it matches nothing and the
    // empty total row is left alone.
    r.warehouse = "K2";
    EXPECT_EQ(codes(), QStringList{":/"});
    r.warehouse = "%";
    r.category = "02";
    // Department 01 still applies. Z1 moved an amount without a quantity, so both its places are
    // empty; the total is 3+1 = 4.
    EXPECT_EQ(codes(), (QStringList{"Y3:/3", "Y4:/1", "Z1:/", ":/4"}));
    r.category = "%";
    r.marketingClass = "甲类";
    EXPECT_EQ(codes(), (QStringList{"Y3:/3", ":/3"}));
}

TEST_P(StockAnalysisTest, DisplayTypesFilterTheTotalRowToo)
{
    AnalysisRow closing, difference, neither, total;
    closing.JCSL = 2;
    difference.KCCY = -1;
    total.total = true;
    // The total has a closing but no difference, so WithDifference hides it like an ordinary row.
    // The -1 above shows that a negative difference counts as one.
    total.JCSL = 2;
    const struct {
        AnalysisDisplay display;
        QList<bool> shown;  // closing, difference, neither, total
    } cases[] = {{AnalysisDisplay::All, {true, true, true, true}},
                 {AnalysisDisplay::WithClosing, {true, false, false, true}},
                 {AnalysisDisplay::WithDifference, {false, true, false, false}}};
    for (const auto& c : cases) {
        const QList<bool> shown{Shown(closing, c.display), Shown(difference, c.display), Shown(neither, c.display),
                                Shown(total, c.display)};
        EXPECT_EQ(shown, c.shown) << int(c.display);
    }
    // Every value column is a cost column.
    QStringList cost;
    for (const ResultColumn& c : StockAnalysisColumns())
        if (c.cost)
            cost << c.field;
    EXPECT_EQ(cost, (QStringList{"QCJE", "RKJE", "CKJE", "CBJJ", "JCJE"}));
}

INSTANTIATE_BOTH_KINDS(StockAnalysisTest);

}  // namespace
