/*
 * Runs loss and overflow reports through approval, unapproval and saving against a test database,
 * and compares the resulting stock rows, report state and messages with exact text. Most tests
 * write a report straight into the tables with store(), seed stock with row(), then let a freshly
 * loaded document post it and read the outcome back as one string. The posting rules sit in the
 * fixture's shared rules member, so a test must change them before it builds the document that
 * should obey them. Two tests race two threads on separate connections, and a last one compares
 * the kind declarations with the bill opener and the ledger.
 */
#include "InventoryPosting.h"

#include "DataModuleTest.h"
#include "StockPosting.h"
#include "docs/Balances.h"
#include "db/Db.h"
#include "report/MovementKind.h"
#include "ui/WindowRegistry.h"
#include "session/SystemSettings.h"

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

using namespace inventory;
using namespace documents;

namespace {

// A context of its own connection that shows nothing (threads).
DocumentContext quiet(db::Connection& c)
{
    // The operator differs from the fixture's 张三, so a report approved through this context can be
    // told by its approver 李四.
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 3, 1), {}, {}, {}, {}, {}};
    ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return true; };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

// Filled by position, as in {"Y1", "A", "B1", 3, 24}: medicine, cost method, batch, quantity,
// amount. The default shelf A-1 differs from the OLD that row() writes, so an expected string
// shows whether a posting moved the row to the line's shelf.
struct Line {
    const char* ypbm;
    const char* cb;
    const char* scph;
    double sl;
    double je;
    const char* rkph = "";
    const char* hwbh = "A-1";
};

// A store D1 (warehouse K1) with a clinic section C1 under it; medicines Y1 by batch ("A"), Y2
// moving average ("M"), Y3 not stocked ("N").
class InventoryPostingTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        // Average costs in the expected strings are rounded to these two places: 66 / 7 is
        // expected as 9.43.
        dm->Settings.PriceDecimals = 2;
        // The FL of C1 names D1 as its parent. That link is what lets a report of C1 post on the
        // rows of D1.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T'), "
                         "('C1', '内科', 'D1', 1, '科室', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG, JJ) values ('Y1', '阿莫西林', 'T', 360, 'A', 8), "
                         "('Y2', '阿司匹林', 'T', 0, 'M', 5), ('Y3', '棉签', 'T', 0, 'N', 1)");
        // The rules are derived from the settings, so this has to follow the assignments to
        // Settings above.
        rules = MakeInventoryRules(dm->Settings);
    }

    // Built anew for each document, so a test that changes rules between approving and unapproving
    // has the change in force for the second step.
    DocKind kind(bool loss)
    {
        DocKind k = loss ? DocKind(LossKind()) : DocKind(OverflowKind());
        UseInventoryRules(k, loss ? LossPosting() : OverflowPosting(), rules, {});
        return k;
    }
    std::unique_ptr<GoodsDocument> document(bool loss)
    {
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), kind(loss));
    }
    // A stored, unapproved report of department 'dept', warehouse K1, dated 2024-03-01.
    void store(bool loss, const QString& id, const QList<Line>& lines, const char* dept = "D1")
    {
        // The kind's code is also the table prefix: BSD_ZB and BSD_MX hold losses, BYD_ZB and
        // BYD_MX overflows.
        const QString k = loss ? "BSD" : "BYD";
        db::exec(conn(), QString("insert into %1_ZB (ID, RQ, BMBM, CKBM, CKMC, JBRBM, ZDR, SH) values (:id, :rq, :bm, "
                                 "'K1', '常温库', 'E0', '张三', 'F')").arg(k),
                 {{"id", id}, {"rq", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}, {"bm", dept}});
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            // The price DJ is 1 whatever the amount, so expected stock values follow JE: 3 units
            // with JE 24 move 24, not 3. NB and XH share one number, counted from 1, and the
            // medicine's code doubles as its name. The header total ZJE is not written here; a
            // test that needs it sets it itself.
            db::exec(conn(), QString("insert into %1_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, HWBH, YXQX) "
                                     "values (:id, :nb, :nb, :yp, :yp, :cb, :ph, :rk, :sl, 1, :je, :hw, 0)").arg(k),
                     {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"cb", l.cb}, {"ph", l.scph}, {"rk", l.rkph},
                      {"sl", l.sl}, {"je", l.je}, {"hw", l.hwbh}});
        }
    }
    // Physical and available quantity start equal. Shelf OLD and receipt day 2020-01-01 are
    // markers: a row that still shows them after a posting kept its shelf and date, while an
    // overflow is expected to replace both.
    void row(const char* ypbm, const char* scph, const char* rkph, double kcsl, double kcje, double cbjj,
             const char* dept = "D1")
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH, RKRQ) "
                         "values (:bm, 'K1', '常温库', :yp, :ph, :rk, :sl, :sl, :je, :cb, 'OLD', :rq)",
                 {{"bm", dept}, {"yp", ypbm}, {"ph", scph}, {"rk", rkph}, {"sl", kcsl}, {"je", kcje}, {"cb", cbjj},
                  {"rq", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
    }
    // Each stock row as "dept/medicine/batch/receipt:KCSL/KYSL/KCJE/CBJJ location receipt day".
    QString rows()
    {
        QStringList out;
        // The ordering is needed because the rows are joined into one string and compared
        // literally.
        db::Query s(conn(), "select BMBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH, RKRQ from KC_KCDTB "
                            "order by BMBM, YPBM, SCPH, RKPH");
        s.exec();
        while (s.next()) {
            QStringList f;
            for (int i = 4; i <= 7; ++i)
                f << QString::number(s.value(i).toDouble());
            // An empty shelf and an empty date still leave their separating spaces. That is why
            // the row a loss creates under allowNegative is expected as "D1/Y1/B1/:-3/-3/-24/0"
            // followed by two blanks.
            out << QString("%1/%2/%3/%4:%5 %6 %7")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(), s.value(3).toString(),
                            f.join('/'), s.value(8).toString(), db::toDateTime(s.value(9)).date().toString("yyyy-MM-dd"));
        }
        return out.join(" | ");
    }
    // Gives approval flag and approver as "T/张三". A report never approved reads "F/", and a report
    // that does not exist gives an empty string, so the two cannot be confused.
    QString state(bool loss, const QString& id)
    {
        const QString k = loss ? "BSD" : "BYD";
        db::Query q(conn(), QString("select SH, SHR from %1_ZB where ID=:id").arg(k));
        q.bind("id", id).exec();
        return q.next() ? q.value(0).toString() + "/" + q.value(1).toString() : QString();
    }
    bool approve(bool loss, const QString& id)
    {
        auto d = document(loss);
        d->Load(id);
        return d->Approve(nullptr).ok;
    }
    // Loads the report into a new document instead of reusing the one that approved it, so the
    // reversal works from what the approval stored on header and lines.
    bool unapprove(bool loss, const QString& id)
    {
        auto d = document(loss);
        d->Load(id);
        return d->Unapprove(nullptr).ok;
    }
    // Empties stock and both kinds' reports but leaves the departments and medicines from
    // prepare(). Loops rely on it to reuse a number such as R1 for their next pass.
    void clearAll()
    {
        for (const char* t : {"KC_KCDTB", "BSD_ZB", "BSD_MX", "BYD_ZB", "BYD_MX"})
            db::exec(conn(), QString("delete from %1").arg(t));
    }

    InventoryRules rules;
};

// The start is the wrapper text of a refused approval and the rest the posting's own message. %1
// takes the available quantity the check reports, 0 where the batch has no row.
const QString kNegative = "审核通过失败！原因：审核通过后，当前行药品的可用库存数量(%1)将为负数！";

}  // namespace

// What one approval leaves on the stock rows, each case on fresh rows.
TEST_P(InventoryPostingTest, ApprovalMovesTheLinesOntoTheirRows)
{
    struct Stock {
        const char* ypbm;
        const char* scph;
        const char* rkph;
        double kcsl, kcje, cbjj;
    };
    struct Case {
        const char* name;
        bool loss;
        QList<Line> lines;
        QList<Stock> before;
        bool allowNegative;
        QString refusal;  // empty: approved
        QString rows;     // after (a refused approval leaves the rows as before)
        const char* dept = "D1";
    };
    // Some results worked out: the overflow of 2 for 16 on 5 worth 50 gives 7 worth 66, average
    // 9.43. Ten free units on 10 worth 100 give 20 worth 100, average 5. The loss of 5 for 40 on a
    // row worth 50 ends at value 0, not 10, and keeps average 10. In the last case 0.01 units
    // remain with a value of 9999999999, so the average would be 999999999900 and the approval is
    // refused.
    const Case cases[] = {
        {"a loss of a batch without row is refused", true, {{"Y1", "A", "B1", 3, 24}}, {}, false, kNegative.arg(0), ""},
        {"and makes the row negative with ALLOW_FKC", true, {{"Y1", "A", "B1", 3, 24}}, {}, true, "",
         "D1/Y1/B1/:-3/-3/-24/0  "},
        {"a loss to zero keeps the last average cost and writes off what the row held", true, {{"Y1", "A", "B1", 5, 40}},
         {{"Y1", "B1", "", 5, 50, 10}}, false, "", "D1/Y1/B1/:0/0/0/10 OLD 2020-01-01"},
        {"two lines of one batch post one after the other", true, {{"Y1", "A", "B1", 3, 30}, {"Y1", "A", "B1", 4, 40}},
         {{"Y1", "B1", "", 10, 100, 10}}, false, "", "D1/Y1/B1/:3/3/30/10 OLD 2020-01-01"},
        {"and the negative check sees the running result", true, {{"Y1", "A", "B1", 3, 30}, {"Y1", "A", "B1", 4, 40}},
         {{"Y1", "B1", "", 5, 50, 10}}, false, kNegative.arg(1), "D1/Y1/B1/:5/5/50/10 OLD 2020-01-01"},
        {"N lines touch nothing", true, {{"Y3", "N", "", 4, 4}}, {}, false, "", ""},
        {"a loss of M posts on the medicine's one row", true, {{"Y2", "M", "", 2, 10}}, {{"Y2", "", "", 6, 30, 5}},
         false, "", "D1/Y2//:4/4/20/5 OLD 2020-01-01"},
        {"a clinic section posts into its parent department", true, {{"Y2", "M", "", 2, 10}},
         {{"Y2", "", "", 6, 30, 5}}, false, "", "D1/Y2//:4/4/20/5 OLD 2020-01-01", "C1"},
        {"an overflow dates the row it finds and puts it on the line's shelf", false,
         {{"Y1", "A", "B1", 2, 16, "", "B-2"}}, {{"Y1", "B1", "", 5, 50, 10}}, false, "",
         "D1/Y1/B1/:7/7/66/9.43 B-2 2024-03-01"},
        {"an overflow at price 0 adds quantity without value", false, {{"Y1", "A", "B1", 10, 0}},
         {{"Y1", "B1", "", 10, 100, 10}}, false, "", "D1/Y1/B1/:20/20/100/5 A-1 2024-03-01"},
        {"an overflow makes the missing row", false, {{"Y2", "M", "", 3, 15, "", "C-3"}}, {}, false, "",
         "D1/Y2//:3/3/15/5 C-3 2024-03-01"},
        {"an average cost out of range fails rather than store 0", true, {{"Y1", "A", "B1", 0.99, -9999999999}},
         {{"Y1", "B1", "", 1, 0, 0}}, false, "审核通过失败！原因：[成本均价]的值[999999999900]超出允许范围！",
         "D1/Y1/B1/:1/1/0/0 OLD 2020-01-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        for (const Stock& s : c.before)
            row(s.ypbm, s.scph, s.rkph, s.kcsl, s.kcje, s.cbjj);
        // Set before approve(), which builds its kind from the rules at that moment.
        rules.allowNegative = c.allowNegative;
        store(c.loss, "R1", c.lines, c.dept);
        prompter.clear();
        EXPECT_EQ(approve(c.loss, "R1"), c.refusal.isEmpty());
        // Comparing the whole list also proves that exactly one message was shown, which is why
        // the prompter is cleared just before the approval.
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal.isEmpty() ? "审核通过成功！" : c.refusal});
        EXPECT_EQ(state(c.loss, "R1"), c.refusal.isEmpty() ? "T/张三" : "F/");
        // For a refusal this checks that nothing is left half done: with two lines on one batch,
        // the line that fitted must be undone along with the one that did not.
        EXPECT_EQ(rows(), c.rows);
    }
}

// Unapproval gives back exactly what the approval moved and names the unapprover; a booked
// report is refused.
TEST_P(InventoryPostingTest, UnapprovalRestoresTheRows)
{
    for (const bool loss : {true, false}) {
        SCOPED_TRACE(loss ? "loss" : "overflow");
        clearAll();
        row("Y1", "B1", "", 10, 100, 10);
        row("Y2", "", "", 6, 30, 5);
        const QString before = rows();
        store(loss, "R1", {{"Y1", "A", "B1", 3, 24}, {"Y2", "M", "", 2, 12}, {"Y3", "N", "", 1, 1}});
        ASSERT_TRUE(approve(loss, "R1")) << prompter.texts().join('|').toStdString();
        // Guards the comparison further down: if the approval had moved nothing, restored rows
        // would prove nothing.
        EXPECT_NE(rows(), before);
        // A second operator makes the name written by the unapproval distinguishable from the
        // approver's.
        dm->OperatorName = "王五";
        prompter.clear();
        ASSERT_TRUE(unapprove(loss, "R1")) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
        EXPECT_EQ(state(loss, "R1"), "F/王五");
        QString restored = rows();
        // Quantities and values still return in full: Y1 goes from 10 worth 100 to 13 worth 124
        // and back, Y2 from 6 worth 30 to 8 worth 42 and back. Shelf and date are not reversed, so
        // this case cannot be compared with the rows before.
        if (!loss)  // the overflow dated the rows and shelved them, both ways
            EXPECT_EQ(restored, "D1/Y1/B1/:10/10/100/10 A-1 2024-03-01 | D1/Y2//:6/6/30/5 A-1 2024-03-01");
        else
            EXPECT_EQ(restored, before);
        // The approval below and the next pass of the loop both expect 张三 as approver again.
        dm->OperatorName = "张三";

        ASSERT_TRUE(approve(loss, "R1"));
        // A filled PZH is what marks the report as booked. It is set after the second approval, so
        // the report is both approved and booked when the unapproval is tried.
        db::exec(conn(), QString("update %1_ZB set PZH='V1' where ID='R1'").arg(loss ? "BSD" : "BYD"));
        auto d = document(loss);
        d->Load("R1");
        // The reason can be asked for without attempting anything. The attempt below must then
        // fail and leave the approval standing.
        EXPECT_EQ(d->UnapprovalRefusal().text, "该单已记帐，取消审核前，请先反记帐(编制)！");
        prompter.clear();
        EXPECT_FALSE(d->Unapprove(nullptr).ok);
        EXPECT_EQ(state(loss, "R1"), "T/张三");
    }
}

// Under RKPH_Auto an overflow's batch line without receipt batch goes to "BYD" + the number, which
// is kept on the line: with the setting off again, unapproval finds the same row.
// A loss of the last 1.33 of a batch holding 48.26 (36.2857 each) writes off what the batch held,
// not 1.33 x 36.29 = 48.27: the line and the total follow, the row is left at nothing; the
// unapproval gives back exactly that, and a partial loss keeps its own amount.
TEST_P(InventoryPostingTest, ALossEmptyingABatchWritesOffWhatItHeld)
{
    // The average is the rounded one: 48.26 / 1.33 = 36.2857, held as 36.29. Multiplying back
    // gives 48.2657, a cent more than the row's value, and that is the difference this test is
    // about.
    row("Y1", "B1", "", 1.33, 48.26, 36.29);
    row("Y1", "B2", "", 3, 100, 33.33);
    store(true, "L1", {{"Y1", "A", "B1", 1.33, 48.27}, {"Y1", "A", "B2", 1, 33.33}});
    // The total matches the lines as entered, 48.27 + 33.33 = 81.6, so the test can see it drop by
    // the same cent as the first line.
    db::exec(conn(), "update BSD_ZB set ZJE=81.6 where ID='L1'");
    // Reads the two line amounts in line order, followed by the header total.
    const auto amounts = [&] {
        QStringList out;
        db::Query q(conn(), "select JE from BSD_MX where ID='L1' order by NB");
        q.exec();
        while (q.next())
            out << QString::number(q.value(0).toDouble());
        out << QString::number(db::scalar(conn(), "select ZJE from BSD_ZB where ID='L1'").toDouble());
        return out.join('/');
    };
    const QString before = rows();
    ASSERT_TRUE(approve(true, "L1")) << prompter.texts().join('|').toStdString();
    // B2 is not emptied, so its line keeps 33.33: 100 - 33.33 = 66.67 for 2 units, an average of
    // 33.335 that is rounded to 33.34.
    EXPECT_EQ(rows(), "D1/Y1/B1/:0/0/0/36.29 OLD 2020-01-01 | D1/Y1/B2/:2/2/66.67/33.34 OLD 2020-01-01");
    EXPECT_EQ(amounts(), "48.26/33.33/81.59");
    ASSERT_TRUE(unapprove(true, "L1")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), before) << "the unapproval restores quantity and value exactly";
    // The line keeps the corrected 48.26 after the unapproval and does not go back to the 48.27 it
    // was entered with.
    EXPECT_EQ(amounts(), "48.26/33.33/81.59");
}

TEST_P(InventoryPostingTest, TheDerivedReceiptBatchIsFoundAgainAfterTheSettingFlips)
{
    rules.automaticReceiptBatches = true;
    // Two lines of the same batch and one moving average line: the first two must meet on a single
    // derived row, 4 + 1 = 5 units worth 40, while the M line gets no receipt batch.
    store(false, "O1", {{"Y1", "A", "B1", 4, 32}, {"Y1", "A", "B1", 1, 8}, {"Y2", "M", "", 2, 10}});
    ASSERT_TRUE(approve(false, "O1")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "D1/Y1/B1/BYDO1:5/5/40/8 A-1 2024-03-01 | D1/Y2//:2/2/10/5 A-1 2024-03-01");
    // Both batch lines must carry the derived number themselves, because after the setting flips
    // nothing else leads the unapproval back to the row.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BYD_MX where RKPH='BYDO1'").toInt(), 2);
    rules.automaticReceiptBatches = false;
    ASSERT_TRUE(unapprove(false, "O1")) << prompter.texts().join('|').toStdString();
    // The rows stay at zero quantity and value, keeping their last average cost of 8 and 5; they
    // are not deleted.
    EXPECT_EQ(rows(), "D1/Y1/B1/BYDO1:0/0/0/8 A-1 2024-03-01 | D1/Y2//:0/0/0/5 A-1 2024-03-01");
}

// The other way round: approved with the setting off, the line keeps its empty receipt batch;
// with the setting on, unapproval still returns to that row and makes no "BYD" + number row.
TEST_P(InventoryPostingTest, TheLineReceiptBatchIsReversedAfterTheSettingTurnsOn)
{
    rules.automaticReceiptBatches = false;
    store(false, "O2", {{"Y1", "A", "B1", 4, 32}, {"Y1", "A", "B1", 1, 8}, {"Y2", "M", "", 2, 10}});
    ASSERT_TRUE(approve(false, "O2")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "D1/Y1/B1/:5/5/40/8 A-1 2024-03-01 | D1/Y2//:2/2/10/5 A-1 2024-03-01");
    // All three lines, the M line included, keep an empty receipt batch.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BYD_MX where RKPH=''").toInt(), 3);
    rules.automaticReceiptBatches = true;
    rules.allowNegative = true;  // a wrong row would then go negative instead of refusing
    ASSERT_TRUE(unapprove(false, "O2")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "D1/Y1/B1/:0/0/0/8 A-1 2024-03-01 | D1/Y2//:0/0/0/5 A-1 2024-03-01");
}

// A report whose department is gone from the list is refused, naming it, and moves no stock.
TEST_P(InventoryPostingTest, AGoneDepartmentRefusesThePosting)
{
    for (const bool loss : {true, false}) {
        SCOPED_TRACE(loss ? "loss" : "overflow");
        clearAll();
        row("Y1", "B1", "", 10, 100, 10);
        store(loss, "G1", {{"Y1", "A", "B1", 4, 40}});
        // Only the report is changed; the stock row still belongs to D1, so a posting that reached
        // it would show.
        db::exec(conn(), QString("update %1_ZB set BMBM='GONE' where ID='G1'").arg(loss ? "BSD" : "BYD"));
        prompter.clear();
        EXPECT_FALSE(approve(loss, "G1"));
        EXPECT_TRUE(prompter.texts().join('|').contains("部门(GONE)不存在！")) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(rows(), "D1/Y1/B1/:10/10/100/10 OLD 2020-01-01");
        // A lookup that yields an empty department must not end in a stock row filed under an
        // empty code.
        EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB where BMBM=''").toInt(), 0);
    }
}

// The save asks the warehouse and the keeper after the department, names the last missing item of
// a line and writes the summary from the first medicine.
TEST_P(InventoryPostingTest, SaveChecksHeaderAndLines)
{
    const QString missing = "当前行的[%1]还没有填写呢！";
    const QDateTime day(QDate(2025, 1, 1), QTime(0, 0));
    struct Case {
        const char* name;
        QVariantMap header;
        QVariantMap line;
        QString refusal;
    };
    // Each case lists just what differs from a complete report. Lines are judged in the order
    // quantity, batch, expiry, and the last one missing is named: quantity 0 with cost method A
    // and no batch reports the batch, and adding a shelf life of 30 without an expiry date reports
    // the expiry. Zero alone counts as a missing quantity, so -2 passes.
    const Case cases[] = {
        {"complete", {}, {}, ""},
        {"no department", {{"BMBM", ""}}, {}, "请先填写[部门]！"},
        {"no warehouse", {{"CKBM", ""}}, {}, "请先填写[仓库]！"},
        {"no keeper", {{"JBRBM", ""}}, {}, "请先填写[库管员]！"},
        {"the warehouse before the keeper", {{"CKBM", ""}, {"JBRBM", ""}}, {}, "请先填写[仓库]！"},
        {"no quantity", {}, {{"SL", 0}}, missing.arg("数量")},
        {"no quantity and no batch names the batch", {}, {{"SL", 0}, {"CB", "A"}}, missing.arg("生产批号")},
        {"all three name the expiry", {}, {{"SL", 0}, {"CB", "A"}, {"YXQX", 30}}, missing.arg("有效期至")},
        {"a negative quantity passes", {}, {{"SL", -2}}, ""},
        {"an expiry with shelf life passes", {}, {{"YXQX", 30}, {"YXQZ", day}}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new number per case, since saved reports stay in the table and loading a used number
        // would bring one back.
        const QString id = QString("S%1").arg(++n);
        auto d = document(true);
        d->Load(id);
        // The complete header goes in first and the case's values overwrite it afterwards; the
        // other way round the blanks would be filled again.
        for (const auto& [column, value] : {std::pair<const char*, QVariant>{"BMBM", "D1"}, {"CKBM", "K1"}, {"JBRBM", "E0"}})
            d->setHeaderValue(column, value);
        for (auto it = c.header.cbegin(); it != c.header.cend(); ++it)
            d->setHeaderValue(it.key(), it.value());
        RowSet& l = d->lines();
        l.setValue(0, "YPBM", "Y2");
        l.setValue(0, "YPMC", "阿司匹林");
        l.setValue(0, "CB", "M");
        l.setValue(0, "SL", 2);
        for (auto it = c.line.cbegin(); it != c.line.cend(); ++it)
            l.setValue(0, it.key(), it.value());
        d->InsertLine(0);  // an empty line goes at the save
        prompter.clear();
        EXPECT_EQ(d->Save(GoodsDocument::SaveMode::Button, nullptr).ok, c.refusal.isEmpty());
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal.isEmpty() ? "保存成功！" : c.refusal});
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(db::scalar(conn(), "select ZY from BSD_ZB where ID=:id", {{"id", id}}).toString(), "报损[阿司匹林]");
            // Shows that the filled line was stored under number 1 even though an empty line was
            // inserted beside it.
            EXPECT_EQ(db::scalar(conn(), "select count(*) from BSD_MX where ID=:id and NB=1", {{"id", id}}).toInt(), 1);
        }
    }
    // With the header complete, the check gets as far as the lines, and a report without a
    // medicine is refused there.
    auto empty = document(false);
    empty->Load("E1");
    for (const auto& [column, value] : {std::pair<const char*, QVariant>{"BMBM", "D1"}, {"CKBM", "K1"}, {"JBRBM", "E0"}})
        empty->setHeaderValue(column, value);
    prompter.clear();
    EXPECT_FALSE(empty->Save(GoodsDocument::SaveMode::Button, nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写药品明细呢！"});
}

// One report approved from two connections at once posts once; the other loses the claim, or,
// when the first committed before its save, fails that save on the changed header.
TEST_P(InventoryPostingTest, TwoConnectionsApproveOneReportOnce)
{
    for (const bool loss : {true, false}) {
        SCOPED_TRACE(loss ? "loss" : "overflow");
        clearAll();
        row("Y1", "B1", "", 10, 100, 10);
        store(loss, "R1", {{"Y1", "A", "B1", 4, 40}});
        prompter.clear();
        std::atomic<int> succeeded{0}, lost{0};
        // Guards changedTold, which the hook fills from whichever thread loses.
        std::mutex told;
        QStringList changedTold;  // what the loser was told: the kind and number of the changed report
        std::latch ready(2);
        auto work = [&] {
            auto c = database().connect();
            DocumentContext ctx = quiet(*c);
            // Replaces the silent hook of quiet() by one that records the message, so the test can
            // see what the loser was told.
            ctx.stateChanged = [&](QWidget*, const QVariantMap& header, const QString& k) {
                const std::lock_guard<std::mutex> hold(told);
                changedTold << k + "/" + header.value("ID").toString();
                return true;
            };
            GoodsDocument d(ctx, kind(loss));
            // Loaded before the latch, so both threads hold the report as unapproved when they
            // start. Loading after it could let the slower one read an approved report, and there
            // would be no race.
            d.Load("R1");
            ready.arrive_and_wait();
            const DocResult r = d.Approve(nullptr);
            // The threads just count; the checks run on the main thread after both joins, when the
            // results are final.
            succeeded += r.ok;
            lost += !r.ok;
        };
        std::thread a(work), b(work);
        a.join();
        b.join();
        EXPECT_EQ(succeeded.load(), 1);
        EXPECT_EQ(lost.load(), 1);
        // The loser hears it once: the claim's changed-state message, or the save's failure.
        const QStringList loserTold = changedTold + prompter.texts();
        ASSERT_EQ(loserTold.size(), 1) << loserTold.join('|').toStdString();
        // Which text appears depends on timing, so either is accepted, but the check above demands
        // exactly one.
        EXPECT_TRUE(loserTold.front() == QString(loss ? "BSD" : "BYD") + "/R1" ||
                    loserTold.front() == "保存失败！原因：数据已被其他用户修改或删除[ID=R1]")
            << loserTold.front().toStdString();
        EXPECT_EQ(state(loss, "R1"), "T/李四");
        // One posting gives 10 - 4 = 6 or 10 + 4 = 14. A double posting would show as 2 or 18.
        EXPECT_EQ(rows(), loss ? "D1/Y1/B1/:6/6/60/10 OLD 2020-01-01" : "D1/Y1/B1/:14/14/140/10 A-1 2024-03-01");
    }
}

// Two loss reports taking a batch's last units at once: one posts, the other meets the stock
// the first left and is refused with the negative-stock text.
TEST_P(InventoryPostingTest, TwoLossesOfTheLastUnitsPostOne)
{
    row("Y1", "B1", "", 5, 50, 10);
    store(true, "L1", {{"Y1", "A", "B1", 5, 50}});
    store(true, "L2", {{"Y1", "A", "B1", 5, 50}});
    std::mutex m;
    QStringList refusals;
    std::latch ready(2);
    // Works below the document layer: it makes the claim itself and calls the posting directly,
    // all on the thread's own connection.
    auto work = [&](const QString& id) {
        auto c = database().connect();
        ready.arrive_and_wait();
        try {
            // Claim and posting share one transaction. When the posting throws, the transaction is
            // left without commit before the handler runs, so the claim must vanish with it.
            db::Transaction t(*c);
            db::Query claim(*c, "update BSD_ZB set SH='T', SHR='李四' where ID=:id and SH='F'");
            claim.bind("id", id).exec();
            PostInventoryDocument(*c, LossPosting(), rules, id, true);
            t.commit();
        } catch (const PostingError& e) {
            std::lock_guard lock(m);
            refusals << e.text();
        }
    };
    std::thread a(work, QString("L1")), b(work, QString("L2"));
    a.join();
    b.join();
    // The text comes without the "审核通过失败！原因：" prefix because no document wraps it here. The 0 is
    // what the winner left of the 5 units.
    EXPECT_EQ(refusals, QStringList{"审核通过后，当前行药品的可用库存数量(0)将为负数！"});
    EXPECT_EQ(rows(), "D1/Y1/B1/:0/0/0/10 OLD 2020-01-01");
    // The loser's own claim had already set SH to 'T' in its transaction; a count of 1 proves that
    // this was rolled back.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BSD_ZB where SH='T'").toInt(), 1);
}

// The opener's table and the ledger (core) cannot see the declarations: compared here.
TEST(InventoryKindsTest, DeclarationsAgreeWithTheBillOpenerAndTheLedger)
{
    for (const DocumentKindDecl* k : InventoryKinds()) {
        SCOPED_TRACE(k->K.toStdString());
        // Compares addresses: the registry must return the very same declaration, not an equal
        // one.
        EXPECT_EQ(DocumentKinds::Find(k->K), k);
        // The opener may be given the kind code, the header table's name or the caption, and all
        // three must lead to the same entry and window class.
        for (const QString& key : QStringList{k->K, k->headerTable.text(), k->caption}) {
            const WindowRegistry::BillKind found = WindowRegistry::FindBillKind(key);
            EXPECT_EQ(found.entry, k->billEntry) << key.toStdString();
            EXPECT_EQ(found.className, k->windowClass) << key.toStdString();
        }
        int rows = 0;
        for (const report::MovementKind& m : report::LedgerKinds())
            if (m.header.text() == k->headerTable.text()) {
                ++rows;
                EXPECT_TRUE(k->movementKinds.contains(m.name())) << m.name().toStdString();
                EXPECT_EQ(m.lines.text(), k->linesTable.text());
            }
        // Exactly one ledger entry per header table: none would leave the kind out of the ledger,
        // and two would list its movements twice.
        EXPECT_EQ(rows, 1);
    }
}

// The TEST_P cases above need this instantiation to run; InventoryKindsTest is a plain TEST and
// does not depend on it.
INSTANTIATE_BOTH_KINDS(InventoryPostingTest);
