/*
 * Tests the two corrections made from the stock ledger: overwriting a stock row with the ledger's
 * closing balance, and re-apportioning the cost of a document's lines. A test writes documents and
 * stock rows, runs the correction, then reads the tables back as text to see both what changed and
 * what stayed. Refusals arrive as returned text from the checks made beforehand or as a
 * PostingError from the correction itself, and refusal() turns the latter into text too. The last
 * two tests hold a stock row in an open transaction on a second connection, to show that a
 * correction waits and builds on the committed figures.
 */
#include "StockLedgerCorrections.h"

#include "DataModuleTest.h"
#include "ReportTestData.h"
#include "StockPosting.h"
#include "db/Db.h"
#include "docs/Balances.h"

#include <QStringList>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>

using namespace reports;

namespace {

// A document is a row in <kind>_ZB with its lines in <kind>_MX; stock is in KC_KCDTB. document()
// and stockRow() write them, values() and rows() read them back.
class StockLedgerCorrectionsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        testdata::InsertDepartments(conn());
    }

    void insert(const QString& table, const QVariantMap& values) { testdata::Insert(conn(), table, values); }
    // An approved document of the kind ("XSD") with its lines numbered from 1.
    void document(const QString& kind, const QString& id, QVariantMap header, const QList<QVariantMap>& lines)
    {
        header.insert("ID", id);
        header.insert("RQ", "2024-03-05 10:30:00");
        // Approved unless the test says otherwise; the test of an unapproved document passes SH
        // "F" itself.
        if (!header.contains("SH"))
            header.insert("SH", "T");
        insert(kind + "_ZB", header);
        for (int i = 0; i < lines.size(); ++i) {
            QVariantMap line = lines[i];
            line.insert("ID", id);
            // The line number is also what values() sorts by when a test lists a document's lines.
            line.insert("NB", i + 1);
            if (!line.contains("YPBM"))
                line.insert("YPBM", "Y1");
            insert(kind + "_MX", line);
        }
    }
    // The five key fields are written over whatever figures holds. CKMC is left out unless the
    // caller gives it, which lets the tests tell a row made by the correction, which has a name,
    // from one set up here.
    void stockRow(const QString& dept, const QString& warehouse, const QString& medicine, const QString& batch,
                  const QString& receiptBatch, QVariantMap figures)
    {
        figures.insert("BMBM", dept);
        figures.insert("CKBM", warehouse);
        figures.insert("YPBM", medicine);
        figures.insert("SCPH", batch);
        figures.insert("RKPH", receiptBatch);
        insert("KC_KCDTB", figures);
    }
    // The stock rows as "dept/warehouse/medicine/batch/receipt: KCSL KYSL KCJE CBJJ [CKMC]", in key order.
    QStringList rows()
    {
        QStringList out;
        db::Query q(conn(), "select BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, CKMC from KC_KCDTB "
                            "order by BMBM, CKBM, YPBM, SCPH, RKPH");
        q.exec();
        // A row without CKMC ends in a blank after the average, so the expected strings such as
        // "01/K1/Y1/P1/R1: 5 5.5 10 2 " need that trailing space.
        while (q.next())
            out << QString("%1/%2/%3/%4/%5: %6 %7 %8 %9 %10")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString(), QString::number(q.value(5).toDouble()),
                            QString::number(q.value(6).toDouble()), QString::number(q.value(7).toDouble()),
                            q.value(8).isNull() ? "-" : QString::number(q.value(8).toDouble()))
                       .arg(q.value(9).toString());
        return out;
    }
    // Columns of a table's rows, "a b c" per row in order of the key.
    QStringList values(const QString& table, const QString& columns, const QString& order = "ID")
    {
        QStringList out;
        db::Query q(conn(), QString("select %1 from %2 order by %3").arg(columns, table, order));
        q.exec();
        while (q.next()) {
            QStringList row;
            // The number of columns comes from the commas, so columns has to be a plain list of
            // names: "CBJJ, DBCB, DBCE" has two commas and gives three values. All are read as
            // numbers, and a null shows as "-" to keep it apart from 0.
            for (int i = 0; i < columns.count(',') + 1; ++i)
                row << (q.value(i).isNull() ? "-" : QString::number(q.value(i).toDouble()));
            out << row.join(' ');
        }
        return out;
    }
    // The medicine is fixed to Y1. Leaving out batch and receipt describes a ledger run over all
    // batches.
    static StockLedgerState state(const QString& dept, const QString& warehouse, double qty, double amount,
                                  const QString& batch = {}, const QString& receipt = {})
    {
        StockLedgerState s;
        s.department = dept;
        s.warehouse = warehouse;
        s.medicine = "Y1";
        s.batch = batch;
        s.receiptBatch = receipt;
        s.closingQuantity = qty;
        s.closingAmount = amount;
        return s;
    }
    // Runs the correction on a connection of its own while `held` stays open on another one,
    // committed a moment after the correction started: "done", or what the correction threw.
    QString whileHeld(db::Transaction& held, const std::function<void(db::Connection&)>& correction)
    {
        QString outcome = "not run";
        std::latch started(1);
        std::thread run([&] {
            try {
                // Connected inside the thread, so the connection is used by no other thread. The
                // latch opens after this, which keeps the connecting time out of the pause below.
                auto c = database().connect();
                started.count_down();
                correction(*c);
                outcome = "done";
            } catch (const std::exception& e) {
                outcome = QString::fromUtf8(e.what());
            }
        });
        started.wait();
        // Gives the correction time to reach the held row before the commit lets it go.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The commit has to come before the join: a correction waiting for the row cannot finish
        // until then. The join in turn makes the thread's outcome readable here.
        held.commit();
        run.join();
        return outcome;
    }
    // What the correction threw, or "" when it went through.
    static QString refusal(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const PostingError& e) {
            return e.text();
        }
        return {};
    }
};

// The overwrite's cases, each on a fresh row set: the row it changes or makes, and what it refuses.
TEST_P(StockLedgerCorrectionsTest, OverwriteTakesTheClosingBalance)
{
    struct Case {
        const char* name;
        std::function<void()> rows;
        StockLedgerState state;
        QString refused;
        QStringList after;
    };
    // The available stock follows KYSL = KCSL - YDSL - JCSL + JRSL, here 5 - 1 - 0.5 + 2 = 5.5.
    // The overwrite replaces KCSL and KCJE but keeps the other three, so a closing quantity of 0
    // leaves KYSL at 0.5.
    const QVariantMap held{{"KCSL", 5}, {"YDSL", 1}, {"JCSL", 0.5}, {"JRSL", 2}, {"KYSL", 5.5}, {"KCJE", 10}, {"CBJJ", 2}};
    // With a positive quantity the average is amount by quantity, rounded: -10 / 3 gives -3.33 and
    // 5 / 2 gives 2.5. With quantity 0 the old average stays, as there is nothing to divide by.
    // The refused average would be 1e9 / 0.001 = 1e12.
    const QList<Case> cases = {
        {"no movements: nothing owned, the average kept, the reserved and lent kept apart",
         [&] { stockRow("01", "K1", "Y1", "P1", "R1", held); }, state("01", "K1", 0, 0, "P1", "R1"), {},
         {"01/K1/Y1/P1/R1: 0 0.5 0 2 "}},
        {"negative balance: the average kept", [&] { stockRow("01", "K1", "Y1", "P1", "R1", held); },
         state("01", "K1", -3, -6, "P1", "R1"), {}, {"01/K1/Y1/P1/R1: -3 -2.5 -6 2 "}},
        {"a balance of negative value: its average rounded as a positive one", [&] { stockRow("01", "K1", "Y1", "P1", "R1", held); },
         state("01", "K1", 3, -10, "P1", "R1"), {}, {"01/K1/Y1/P1/R1: 3 3.5 -10 -3.33 "}},
        {"every batch, one row: that row", [&] { stockRow("01", "K1", "Y1", "P1", "R1", held); },
         state("01", "K1", 4, 8), {}, {"01/K1/Y1/P1/R1: 4 4.5 8 2 "}},
        {"every batch, two rows: refused, both kept",
         [&] {
             stockRow("01", "K1", "Y1", "P1", "R1", held);
             stockRow("01", "K1", "Y1", "P2", "R2", held);
         },
         state("01", "K1", 4, 8), "请先选择具体的[生产批号]作为条件汇总！",
         {"01/K1/Y1/P1/R1: 5 5.5 10 2 ", "01/K1/Y1/P2/R2: 5 5.5 10 2 "}},
        {"no row: one made with the warehouse's name", [] {}, state("01", "K1", 2, 5, "P1", "R1"), {},
         {"01/K1/Y1/P1/R1: 2 2 5 2.5 一号库"}},
        {"another warehouse's row is not the run's", [&] { stockRow("01", "K2", "Y1", "P1", "R1", held); },
         state("01", "K1", 0, 0), {}, {"01/K1/Y1//: 0 0 0 0 一号库", "01/K2/Y1/P1/R1: 5 5.5 10 2 "}},
        {"an average that does not fit: refused, nothing written",
         [&] { stockRow("01", "K1", "Y1", "P1", "R1", held); }, state("01", "K1", 0.001, 1e9, "P1", "R1"),
         "成本均价", {"01/K1/Y1/P1/R1: 5 5.5 10 2 "}},
    };
    for (const Case& c : cases) {
        // A row left from the case before would appear in rows(), or turn a run over every batch
        // into the refused one with two rows.
        db::exec(conn(), "delete from KC_KCDTB");
        c.rows();
        const QString told = refusal([&] { OverwriteStockRow(conn(), 2, c.state, "一号库"); });
        if (c.refused.isEmpty())
            EXPECT_EQ(told, "") << c.name;
        else
            EXPECT_TRUE(told.contains(c.refused)) << c.name << ": " << told.toStdString();
        EXPECT_EQ(rows(), c.after) << c.name;
    }
}

// These answers need no connection, just the state and the second argument. The department is
// judged before the warehouse, so "%" for both names the department. An empty batch is refused
// with "A" and accepted with "M".
TEST_P(StockLedgerCorrectionsTest, OverwriteRefusalsBeforeTheQuestion)
{
    EXPECT_EQ(OverwriteRefusal(state("%", "%", 0, 0), "M"), "请先选择具体的[部门]作为条件汇总！");
    EXPECT_EQ(OverwriteRefusal(state("01", "%", 0, 0), "M"), "请先选择具体的[仓库]作为条件汇总！");
    EXPECT_EQ(OverwriteRefusal(state("01", "K1", 0, 0), "A"), "请先选择具体的[生产批号]作为条件汇总！");
    EXPECT_EQ(OverwriteRefusal(state("01", "K1", 0, 0, "P1", "R1"), "A"), "");
    EXPECT_EQ(OverwriteRefusal(state("01", "K1", 0, 0), "M"), "");
}

// The re-apportioning's cases as one table: the document, the row's batch, the new cost, then the
// lines, the header and the stock rows after it.
TEST_P(StockLedgerCorrectionsTest, ReapportionCarriesTheDifference)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        // Kind, document id and batch. An empty batch takes the lines of the medicine whatever
        // their batch, as the sales return case shows.
        ReapportionTarget target;
        double cost;
        QString refused;
        QString linesTable, lineColumns;
        QStringList lines;
        QString headerTable, headerColumns;
        QStringList header;
        QStringList stock;
        // Leaves the receipt batch of the state empty while the target still names the batch.
        bool everyReceipt = false;  // the ledger ran over every receipt batch ("全部")
    };
    const QVariantMap held{{"KCSL", 10}, {"KYSL", 10}, {"KCJE", 50}, {"CBJJ", 5}};
    // D is a line's old cost less its new one. A document that took stock out gives D back to its
    // stock row, and one that brought stock in takes D from it. The quantity in stock does not
    // change, so the row's average moves with its amount. Lines of sales and transfers also carry
    // D into their margin column, and the header follows its lines.
    const QList<Case> cases = {
        {"a transfer: the sending row gains D, the receiving row loses it",
         [&] {
             // Two pieces at 4 cost 8 instead of 10, so D is 2 and the difference column goes from
             // 1 to 3. The sending row becomes 50 + 2 = 52, an average of 5.2, and the receiving
             // row 50 - 2 = 48, or 4.8.
             document("DBD", "D1",
                      {{"DCBMBM", "01"}, {"DCCKBM", "K1"}, {"DCCKMC", "一号库"}, {"DRBMBM", "02"}, {"DRCKBM", "K2"},
                       {"DRCKMC", "二号库"}, {"ZCB", 10}, {"ZCE", 1}, {"YS", "T"}},
                      {{{"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 2}, {"CBJJ", 5}, {"DBCB", 10}, {"DBCE", 1}}});
             stockRow("01", "K1", "Y1", "P1", "R1", held);
             stockRow("02", "K2", "Y1", "P1", "R1", held);
         },
         {"调拨单", "D1", "P1"}, 4, {}, "DBD_MX", "CBJJ, DBCB, DBCE", {"4 8 3"}, "DBD_ZB", "ZCB, ZCE", {"8 3"},
         {"01/K1/Y1/P1/R1: 10 10 52 5.2 ", "02/K2/Y1/P1/R1: 10 10 48 4.8 "}},
        {"a typed price finer than the stored one: the lines take the stored price, the cost its product",
         [&] {
             // 1.2345 is stored as 1.23, and the cost is 3 * 1.23 = 3.69, not 3 * 1.2345 rounded
             // to 3.70. D is 6 - 3.69 = 2.31, which takes the margin to 4.31 and the stock amount
             // to 52.31.
             document("XSD", "X3", {{"BMBM", "01"}, {"ZCB", 6}, {"ZML", 2}},
                      {{{"CKBM", "K1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 3}, {"CBJJ", 2}, {"XSCB", 6}, {"XSML", 2}}});
             stockRow("01", "K1", "Y1", "P1", "R1", held);
         },
         {"销售出库单", "X3", "P1"}, 1.2345, {}, "XSD_MX", "CBJJ, XSCB, XSML", {"1.23 3.69 4.31"}, "XSD_ZB", "ZCB, ZML",
         {"3.69 4.31"}, {"01/K1/Y1/P1/R1: 10 10 52.31 5.23 "}},
        {"every receipt batch: each line's difference to its own receipt batch's row",
         [&] {
             // Each line falls by 1, 5 to 4 and 9 to 8, and each receipt batch gets its own 1.
             // Putting both on one row would give 52 and 50 instead of 51 twice.
             document("XSD", "X4", {{"BMBM", "01"}, {"ZCB", 14}, {"ZML", 1}},
                      {{{"CKBM", "K1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"XSCB", 5}, {"XSML", 0}},
                       {{"CKBM", "K1"}, {"SCPH", "P1"}, {"RKPH", "R2"}, {"SL", 2}, {"XSCB", 9}, {"XSML", 1}}});
             stockRow("01", "K1", "Y1", "P1", "R1", held);
             stockRow("01", "K1", "Y1", "P1", "R2", held);
         },
         {"销售出库单", "X4", "P1"}, 4, {}, "XSD_MX", "CBJJ, XSCB, XSML", {"4 4 1", "4 8 2"}, "XSD_ZB", "ZCB, ZML",
         {"12 3"}, {"01/K1/Y1/P1/R1: 10 10 51 5.1 ", "01/K1/Y1/P1/R2: 10 10 51 5.1 "}, true},
        {"the same cost: d 0, nothing moves",
         [&] {
             document("XSD", "X1", {{"BMBM", "01"}, {"ZCB", 10}, {"ZML", 4}},
                      {{{"CKBM", "K1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 2}, {"CBJJ", 5}, {"XSCB", 10}, {"XSML", 4}}});
             stockRow("01", "K1", "Y1", "P1", "R1", held);
         },
         {"销售出库单", "X1", "P1"}, 5, {}, "XSD_MX", "CBJJ, XSCB, XSML", {"5 10 4"}, "XSD_ZB", "ZCB, ZML", {"10 4"},
         {"01/K1/Y1/P1/R1: 10 10 50 5 "}},
        {"several lines of one batch: all of them, the header by their sum",
         [&] {
             // The first two lines give D 1 each, so their common stock row gets 2. The Y2 line is
             // another medicine and keeps its nulls, yet its cost counts in the header: 2 + 4 + 1
             // = 7.
             document("XSD", "X2", {{"BMBM", "01"}, {"ZCB", 9}, {"ZML", 1}},
                      {{{"CKBM", "K1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"XSCB", 3}, {"XSML", 0}},
                       {{"CKBM", "K1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 2}, {"XSCB", 5}, {"XSML", 1}},
                       {{"YPBM", "Y2"}, {"CKBM", "K1"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"XSCB", 1}}});
             stockRow("01", "K1", "Y1", "P1", "R1", held);
         },
         {"销售出库单", "X2", "P1"}, 2, {}, "XSD_MX", "CBJJ, XSCB, XSML", {"2 2 1", "2 4 2", "- 1 -"}, "XSD_ZB",
         "ZCB, ZML", {"7 3"}, {"01/K1/Y1/P1/R1: 10 10 52 5.2 "}},
        {"each line's difference to its own warehouse's row",
         [&] {
             // A return brought stock in, so the signs turn. K1's line falls from 5 to 4 and its
             // row loses 1; K2's line rises from 3 to 4, D is -1, and its row gains 1. The null
             // margins count as 0, giving 1 and -1. The state names K1, but the K2 line is
             // corrected as well.
             document("XTD", "T1", {{"BMBM", "01"}, {"ZCB", 8}, {"ZML", 0}},
                      {{{"CKBM", "K1"}, {"CKMC", "一号库"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"XSCB", 5}},
                       {{"CKBM", "K2"}, {"CKMC", "二号库"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"XSCB", 3}}});
             stockRow("01", "K1", "Y1", "P1", "R1", held);
             stockRow("01", "K2", "Y1", "P1", "R1", held);
         },
         {"销售退货单", "T1", ""}, 4, {}, "XTD_MX", "CBJJ, XSCB, XSML", {"4 4 1", "4 4 -1"}, "XTD_ZB", "ZCB, ZML",
         {"8 0"}, {"01/K1/Y1/P1/R1: 10 10 49 4.9 ", "01/K2/Y1/P1/R1: 10 10 51 5.1 "}},
        {"a missing stock row is made holding only D",
         [&] {
             // No stock row is set up. The one made has quantity 0, the amount 5 - 3 = 2 and
             // average 0, since there is no quantity to divide by. Its warehouse name comes from
             // the document header.
             document("BSD", "S1", {{"BMBM", "01"}, {"CKBM", "K1"}, {"CKMC", "一号库"}, {"ZJE", 5}},
                      {{{"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"DJ", 5}, {"JE", 5}}});
         },
         {"报损单", "S1", "P1"}, 3, {}, "BSD_MX", "DJ, JE", {"3 3"}, "BSD_ZB", "ZJE", {"3"},
         {"01/K1/Y1/P1/R1: 0 0 2 0 一号库"}},
        {"a booked document is refused",
         [&] {
             // PZH is what marks the document as booked; the lines and header must keep their old
             // cost.
             document("BYD", "Y1", {{"BMBM", "01"}, {"CKBM", "K1"}, {"ZJE", 5}, {"PZH", "记-1"}},
                      {{{"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"DJ", 5}, {"JE", 5}}});
         },
         {"报溢单", "Y1", "P1"}, 3, "该单据已记帐,不能再重新分摊成本！", "BYD_MX", "DJ, JE", {"5 5"}, "BYD_ZB", "ZJE",
         {"5"}, {}},
        {"an opening stock is never refused as booked; it brought stock in",
         [&] {
             document("QCKCD", "Q1", {{"BMBM", "01"}, {"ZJE", 5}},
                      {{{"CKBM", "K1"}, {"CKMC", "一号库"}, {"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"DJ", 5}, {"JE", 5}}});
             stockRow("01", "K1", "Y1", "P1", "R1", held);
         },
         {"期初库存单", "Q1", "P1"}, 3, {}, "QCKCD_MX", "DJ, JE", {"3 3"}, "QCKCD_ZB", "ZJE", {"3"},
         {"01/K1/Y1/P1/R1: 10 10 48 4.8 "}},
        {"no matching line: refused, nothing written",
         [&] {
             document("PDD", "P1", {{"BMBM", "01"}, {"CKBM", "K1"}, {"ZJE", 5}},
                      {{{"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"DJ", 5}, {"JE", 5}}});
         },
         {"盘点单", "P1", "P9"}, 3, "单据中没有当前药品(批号)的明细行！", "PDD_MX", "DJ, JE", {"5 5"}, "PDD_ZB", "ZJE", {"5"}, {}},
        {"a stock average that does not fit rolls everything back",
         [&] {
             // D is 4, and an amount of about 1e9 over a quantity of 0.001 gives an average near
             // 1e12. The document's lines must read 5 5 afterwards too, so the whole correction is
             // one transaction and not just the stock update.
             document("BSD", "S2", {{"BMBM", "01"}, {"CKBM", "K1"}, {"ZJE", 5}},
                      {{{"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"DJ", 5}, {"JE", 5}}});
             stockRow("01", "K1", "Y1", "P1", "R1", {{"KCSL", 0.001}, {"KYSL", 0.001}, {"KCJE", 1e9}, {"CBJJ", 0}});
         },
         {"报损单", "S2", "P1"}, 1, "成本均价", "BSD_MX", "DJ, JE", {"5 5"}, "BSD_ZB", "ZJE", {"5"},
         {"01/K1/Y1/P1/R1: 0.001 0.001 1e+09 0 "}},
    };
    for (const Case& c : cases) {
        // The cases share one database and the results are read from whole tables, so both the
        // documents and the stock have to go before the next set-up.
        for (const char* t : {"KC_KCDTB", "DBD_ZB", "DBD_MX", "XSD_ZB", "XSD_MX", "XTD_ZB", "XTD_MX", "BSD_ZB", "BSD_MX",
                              "BYD_ZB", "BYD_MX", "QCKCD_ZB", "QCKCD_MX", "PDD_ZB", "PDD_MX"})
            db::exec(conn(), QString("delete from %1").arg(t));
        c.setup();
        // The closing figures stay 0 because the expected stock is the row's own amount plus or
        // minus D, not a ledger balance. The receipt batch R1 is given unless the target has no
        // batch or the case runs over all receipts.
        StockLedgerState s = state("01", "K1", 0, 0, c.target.SCPH.isEmpty() ? "" : c.target.SCPH,
                                   c.target.SCPH.isEmpty() || c.everyReceipt ? "" : "R1");
        // The same order as in use: the check first, and the correction only when it has nothing
        // to say. The expected refusal can therefore come from either of the two.
        QString told = ReapportionRefusal(conn(), c.target);
        if (told.isEmpty())
            told = refusal([&] { ReapportionCost(conn(), 2, s, c.target, c.cost); });
        if (c.refused.isEmpty())
            EXPECT_EQ(told, "") << c.name;
        else
            EXPECT_TRUE(told.contains(c.refused)) << c.name << ": " << told.toStdString();
        EXPECT_EQ(values(c.linesTable, c.lineColumns, "NB"), c.lines) << c.name;
        EXPECT_EQ(values(c.headerTable, c.headerColumns), c.header) << c.name;
        EXPECT_EQ(rows(), c.stock) << c.name;
    }
}

// Only the seven kinds; a totals row has no kind.
TEST_P(StockLedgerCorrectionsTest, ReapportionOnlyTheSevenKinds)
{
    const QString refused = "[重摊成本]仅适用于销售出库单.销售退货单.调拨单.报损单.报溢单.盘点单及期初库存单！";
    // No document X is set up, so the answer has to come from the kind's name. The empty text
    // stands for a totals row.
    for (const char* lx : {"采购入库单", "【期初合计】", "", "库存调整单", "拆零单"})
        EXPECT_EQ(ReapportionRefusal(conn(), {QString::fromUtf8(lx), "X", ""}), refused) << lx;
    document("XSD", "X1", {{"BMBM", "01"}, {"SH", "F"}}, {{{"CKBM", "K1"}, {"SL", 1}, {"XSCB", 1}}});
    // Unapproved since the ledger ran: refused inside the transaction.
    EXPECT_EQ(refusal([&] { ReapportionCost(conn(), 2, state("01", "K1", 0, 0), {"销售出库单", "X1", ""}, 1); }),
              "该单据未审核,不能重新分摊成本！");
    EXPECT_EQ(values("XSD_MX", "XSCB"), QStringList{"1"});
}

// Booked after the ledger ran (the window's check passed): refused inside the transaction, nothing
// written.
TEST_P(StockLedgerCorrectionsTest, ReapportionRefusedWhenBookedMeanwhile)
{
    document("BSD", "S1", {{"BMBM", "01"}, {"CKBM", "K1"}, {"ZJE", 5}},
             {{{"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"DJ", 5}, {"JE", 5}}});
    stockRow("01", "K1", "Y1", "P1", "R1", {{"KCSL", 10}, {"KYSL", 10}, {"KCJE", 50}, {"CBJJ", 5}});
    const ReapportionTarget target{"报损单", "S1", "P1"};
    // Must pass before the booking below; otherwise the refusal checked later would not show that
    // the correction looks at the document again for itself.
    ASSERT_EQ(ReapportionRefusal(conn(), target), "");
    // Plays the part of someone booking the document between the check and the correction.
    db::exec(conn(), "update BSD_ZB set PZH=:p where ID=:id", {{"p", "记-7"}, {"id", "S1"}});
    EXPECT_EQ(refusal([&] { ReapportionCost(conn(), 2, state("01", "K1", 0, 0, "P1", "R1"), target, 3); }),
              "该单据已记帐,不能再重新分摊成本！");
    EXPECT_EQ(values("BSD_MX", "DJ, JE", "NB"), QStringList{"5 5"});
    EXPECT_EQ(values("BSD_ZB", "ZJE"), QStringList{"5"});
    EXPECT_EQ(rows(), QStringList{"01/K1/Y1/P1/R1: 10 10 50 5 "});
}

// A posting holding the row while the overwrite comes, moving what is reserved: the overwrite waits
// and takes the available stock from the figures the posting left.
TEST_P(StockLedgerCorrectionsTest, ConcurrentReservationOnTheOverwrittenRowBothSurvive)
{
    stockRow("01", "K1", "Y1", "P1", "R1",
             {{"KCSL", 5}, {"YDSL", 1}, {"JCSL", 0.5}, {"JRSL", 2}, {"KYSL", 5.5}, {"KCJE", 10}, {"CBJJ", 2}});
    auto other = database().connect();
    QString outcome = "not run";
    {
        // Opened before the update, so the changed row stays held until whileHeld() commits.
        db::Transaction t(*other);
        // Leaves YDSL 3 and KYSL 3.5. An overwrite working from the earlier YDSL of 1 would end at
        // 4 - 1 - 0.5 + 2 = 4.5 and lose the reservation.
        db::exec(*other, "update KC_KCDTB set YDSL=YDSL+:n, KYSL=KYSL-:n where BMBM=:b and YPBM=:y",
                 {{"n", 2}, {"b", "01"}, {"y", "Y1"}});
        outcome = whileHeld(t, [&](db::Connection& c) { OverwriteStockRow(c, 2, state("01", "K1", 4, 8, "P1", "R1"), "一号库"); });
    }
    EXPECT_EQ(outcome, "done");
    // KYSL = 4 - 3 - 0.5 + 2.
    EXPECT_EQ(values("KC_KCDTB", "KCSL, YDSL, KYSL, KCJE, CBJJ", "YPBM"), QStringList{"4 3 2.5 8 2"});
}

// A posting holding the row while the correction comes: the correction waits, and both changes stay.
TEST_P(StockLedgerCorrectionsTest, ConcurrentPostingOnTheSameRowBothSurvive)
{
    document("BSD", "S1", {{"BMBM", "01"}, {"CKBM", "K1"}, {"CKMC", "一号库"}, {"ZJE", 5}},
             {{{"SCPH", "P1"}, {"RKPH", "R1"}, {"SL", 1}, {"DJ", 5}, {"JE", 5}}});
    stockRow("01", "K1", "Y1", "P1", "R1", {{"KCSL", 10}, {"KYSL", 10}, {"KCJE", 50}, {"CBJJ", 5}});
    auto other = database().connect();
    QString outcome = "not run";
    {
        db::Transaction t(*other);
        documents::StockPostingContext ctx{*other, 2};
        // Its key fields name the very row that the correction of S1 will change; with any other
        // key the two would not meet.
        documents::StockLine line;
        line.BMBM = "01";
        line.CKBM = "K1";
        line.YPBM = "Y1";
        line.SCPH = "P1";
        line.RKPH = "R1";
        line.CB = "M";
        line.quantity = 2;
        line.value = 12;
        const documents::StockPolicy& policy = documents::PolicyFor(documents::StockKind::Overflow);
        const documents::StockDocument doc{"BYD", "Y9", true};
        // The rows are locked before the line is posted, and both happen in t, so the 2 pieces
        // worth 12 are still uncommitted when the correction starts.
        documents::LockStockRows(ctx, policy, doc, {line});
        documents::PostStockLine(ctx, policy, doc, line);
        outcome = whileHeld(t, [&](db::Connection& c) {
            ReapportionCost(c, 2, state("01", "K1", 0, 0, "P1", "R1"), {"报损单", "S1", "P1"}, 3);
        });
    }
    EXPECT_EQ(outcome, "done");
    // 50 + 12 by the posting, + 2 by the correction (5 - 1 * 3).
    EXPECT_EQ(rows(), QStringList{"01/K1/Y1/P1/R1: 12 12 64 5.33 "});
}

// TEST_P only describes tests; none of those above run without an instantiation.
INSTANTIATE_BOTH_KINDS(StockLedgerCorrectionsTest);

}  // namespace
