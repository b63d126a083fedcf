/*
 * Runs the inbound document (ORD_ tables) and the outbound one (OCD_ tables) through save,
 * approval and unapproval against a real database and compares what is left there. A test writes
 * stock rows, a header and lines straight into the tables, opens a document on them, then reads
 * the stock back as one line of text and the header as flag and name. The documents take the
 * operator from dm and their behaviour from the rules member, so both have to be set before a
 * document is made. Messages gather in prompter, which is cleared just before the step whose text
 * is checked. Two tests add threads with their own connections, and one has a child process killed
 * in the middle of a posting.
 */
#include "OtherDocuments.h"

#include "DataModuleTest.h"
#include "KilledPosting.h"
#include "StockPosting.h"
#include "docs/Balances.h"
#include "db/Db.h"
#include "session/SystemSettings.h"
#include "ui/WindowRegistry.h"

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

using namespace inventory;
using namespace documents;

namespace {

// Context for a document on a worker thread: it is tied to the connection passed in and not to dm,
// and its callbacks return constants. Its operator differs from the 张三 of the fixture, so the name
// in SHR shows that a worker approved.
DocumentContext quiet(db::Connection& c)
{
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 3, 1), {}, {}, {}, {}, {}};
    ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return true; };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

// One document line for store(). The pointers are not copied, so they must outlive the call; the
// tests pass literals. rkph comes last with a default because few cases name a receipt batch.
struct Line {
    const char* ypbm;
    const char* cb;
    const char* scph;
    double sl;
    const char* rkph = "";
};

// A store D1 (warehouse K1); medicines Y1 by batch ("A"), Y2 moving average ("M"), Y3 not stocked.
class OtherDocumentsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG, JJ) values ('Y1', '阿莫西林', 'T', 0, 'A', 8), "
                         "('Y2', '阿司匹林', 'T', 0, 'M', 5), ('Y3', '棉签', 'T', 0, 'N', 1)");
        // Built after the settings are changed, since it is derived from them. Tests that need
        // another rule change this member directly; a later change to dm->Settings would not be
        // carried over here.
        rules = MakeInventoryRules(dm->Settings);
    }
    DocKind kind(bool inbound)
    {
        // Works on a copy, so the shared declaration stays without the rules of this test. The
        // copy is made anew for each document, which is how a change to rules reaches the next one
        // opened.
        DocKind k = DocKind(OtherKind(inbound));
        UseOtherDocumentRules(k, inbound, rules, {});
        return k;
    }
    std::unique_ptr<GoodsDocument> document(bool inbound)
    {
        // The context is taken from dm at this moment: a test that changes dm->OperatorName first
        // gets a document acting under the new name.
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), kind(inbound));
    }
    static QString table(bool inbound, const char* part) { return QString(inbound ? "ORD_" : "OCD_") + part; }
    // A stored, unapproved document of type lx in D1/K1 dated 2024-03-01.
    void store(bool inbound, const QString& id, const char* lx, const QList<Line>& lines)
    {
        // SHR is left unset, so state() gives "F/" for a stored document until someone approves
        // it.
        db::exec(conn(), QString("insert into %1 (ID, RQ, DWBM, BMBM, CKBM, CKMC, JBRBM, ZDR, SH, LX) values (:id, :rq, "
                                 "'W1', 'D1', 'K1', '常温库', 'E0', '张三', 'F', :lx)").arg(table(inbound, "ZB")),
                 {{"id", id}, {"rq", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}, {"lx", lx}});
        // The lines are stored with price 1, so quantity and amount are the same number and one
        // sum serves both totals: lines of 3 and 4 give ZSL 7 and ZJE 7.
        double total = 0;
        for (const Line& l : lines)
            total += l.sl;
        // The totals as stored: a loaded document has nothing to save before its approval.
        db::exec(conn(), QString("update %1 set ZSL=:t, ZJE=:t where ID=:id").arg(table(inbound, "ZB")),
                 {{"t", total}, {"id", id}});
        // Line numbers start at 1; a later test looks up the first line by NB=1.
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            db::exec(conn(), QString("insert into %1 (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, YXQX) "
                                     "values (:id, :nb, :nb, :yp, :yp, :cb, :ph, :rk, :sl, 1, :sl, 0)").arg(table(inbound, "MX")),
                     {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"cb", l.cb}, {"ph", l.scph}, {"rk", l.rkph}, {"sl", l.sl}});
        }
    }
    // A row of KCSL 10 (value 100, cost 10) with KYSL as given.
    void row(const char* ypbm, const char* scph, double kysl, const char* rkph = "")
    {
        // Only KYSL varies. With kysl 5 the row still owns 10, so a test can tell the check on
        // available stock from one on owned stock.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, JRSL, JCSL, RKRQ) "
                         "values ('D1', 'K1', '旧名', :yp, :ph, :rk, 10, :ky, 100, 10, 0, 0, :rq)",
                 {{"yp", ypbm}, {"ph", scph}, {"rk", rkph}, {"ky", kysl}, {"rq", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
    }
    // Each row as "medicine/batch/receipt:KCSL/KYSL/KCJE/CBJJ/JRSL/JCSL".
    QString rows()
    {
        QStringList out;
        // The fixed order makes the text comparable when there are several rows. An empty table
        // gives an empty string.
        db::Query s(conn(), "select YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, JRSL, JCSL from KC_KCDTB "
                            "order by YPBM, SCPH, RKPH");
        s.exec();
        while (s.next()) {
            QStringList f;
            // Columns 3 to 8 are the numeric ones. They go through double, so a stored 5.00 reads
            // "5" and 2.5 stays "2.5", whatever scale the database returns.
            for (int i = 3; i <= 8; ++i)
                f << QString::number(s.value(i).toDouble());
            out << QString("%1/%2/%3:%4").arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(), f.join('/'));
        }
        return out.join(" | ");
    }
    QString state(bool inbound, const QString& id)
    {
        db::Query q(conn(), QString("select SH, SHR from %1 where ID=:id").arg(table(inbound, "ZB")));
        q.bind("id", id).exec();
        // Flag and name, such as "T/张三". A missing document gives an empty string, which differs
        // from the "F/" of one that is unapproved.
        return q.next() ? q.value(0).toString() + "/" + q.value(1).toString() : QString();
    }
    bool approve(bool inbound, const QString& id)
    {
        // A new document is loaded for the call, so it sees the header and lines as stored now and
        // nothing kept from an earlier step.
        auto d = document(inbound);
        d->Load(id);
        return d->Approve(nullptr).ok;
    }
    bool unapprove(bool inbound, const QString& id)
    {
        auto d = document(inbound);
        d->Load(id);
        return d->Unapprove(nullptr).ok;
    }
    void clearAll()
    {
        // The master data from prepare() stays, as the next case needs it. Emptying both kinds'
        // tables lets the cases reuse the number R1.
        for (const char* t : {"KC_KCDTB", "ORD_ZB", "ORD_MX", "OCD_ZB", "OCD_MX"})
            db::exec(conn(), QString("delete from %1").arg(t));
    }

    // Read when kind() builds a document kind; set it before approve(), unapprove() or document().
    InventoryRules rules;
};

// Takes two arguments in order: the first arg() fills both places of %1 with the action, the
// second fills %2 with the quantity the row had before the refused line.
const QString kNegative = "%1失败！原因：%1后，当前行药品的可用库存数量(%2)将为负数！";

}  // namespace

// What an approval and then its unapproval leave on the rows, each case on fresh rows: only KYSL,
// JRSL and JCSL move; KCSL 10, KCJE 100 and CBJJ 10 stay.
TEST_P(OtherDocumentsTest, OnlyAvailabilityAndTheCountersMoveBothWays)
{
    struct Case {
        const char* name;
        bool inbound;
        const char* lx;
        QList<Line> lines;
        double kysl;  // the row Y1/B1 before (-1: none)
        bool allowNegative;
        QString approved;    // rows after the approval; a refusal's text instead when it starts with "!"
        QString unapproved;  // rows after the unapproval
    };
    // Inbound adds to KYSL and outbound takes from it. Type 0 adds the quantity to the document's
    // own counter, JRSL for inbound and JCSL for outbound; type 1 takes it from the other side's
    // counter. So 5 lent goods coming back give KYSL 10+5=15 and JCSL 0-5=-5, and the unapproval
    // applies the same amounts reversed. In the last case the first 6 leave 4, so the second 6 is
    // refused with 4 in the text.
    const Case cases[] = {
        {"a borrow-in of 5 into 10", true, "0", {{"Y1", "A", "B1", 5}}, 10, false, "Y1/B1/:10/15/100/10/5/0",
         "Y1/B1/:10/10/100/10/0/0"},
        {"lent goods back: JCSL below 0", true, "1", {{"Y1", "A", "B1", 5}}, 10, false, "Y1/B1/:10/15/100/10/0/-5",
         "Y1/B1/:10/10/100/10/0/0"},
        {"a lend-out of 5 of 10", false, "0", {{"Y1", "A", "B1", 5}}, 10, false, "Y1/B1/:10/5/100/10/0/5",
         "Y1/B1/:10/10/100/10/0/0"},
        {"borrowed goods back: JRSL below 0", false, "1", {{"Y1", "A", "B1", 5}}, 10, false, "Y1/B1/:10/5/100/10/-5/0",
         "Y1/B1/:10/10/100/10/0/0"},
        {"a lend-out beyond the stock is refused", false, "0", {{"Y1", "A", "B1", 11}}, 10, false,
         "!" + kNegative.arg("审核通过").arg(10), ""},
        {"and goes negative with ALLOW_FKC", false, "0", {{"Y1", "A", "B1", 11}}, 10, true, "Y1/B1/:10/-1/100/10/0/11",
         "Y1/B1/:10/10/100/10/0/0"},
        {"a missing row is made by the approval", true, "0", {{"Y1", "A", "B1", 5}}, -1, false, "Y1/B1/:0/5/0/0/5/0",
         "Y1/B1/:0/0/0/0/0/0"},
        {"a lend-out without row made negative with ALLOW_FKC", false, "0", {{"Y1", "A", "B1", 5}}, -1, true,
         "Y1/B1/:0/-5/0/0/0/5", "Y1/B1/:0/0/0/0/0/0"},
        {"a negative quantity posts the other way", true, "0", {{"Y1", "A", "B1", -2}}, 10, false,
         "Y1/B1/:10/8/100/10/-2/0", "Y1/B1/:10/10/100/10/0/0"},
        {"N lines are never posted", true, "0", {{"Y3", "N", "", 4}}, -1, false, "", ""},
        {"two lines of one batch add up", false, "0", {{"Y1", "A", "B1", 3}, {"Y1", "A", "B1", 4}}, 10, false,
         "Y1/B1/:10/3/100/10/0/7", "Y1/B1/:10/10/100/10/0/0"},
        {"and the check sees the running result", false, "0", {{"Y1", "A", "B1", 6}, {"Y1", "A", "B1", 6}}, 10, false,
         "!" + kNegative.arg("审核通过").arg(4), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        // A kysl of -1 leaves the table empty, so the approval has to make the row itself or, for
        // N lines, leave none.
        if (c.kysl >= 0)
            row("Y1", "B1", c.kysl);
        const QString before = rows();
        // Must come before approve(), which builds the document from the rules as they are then.
        rules.allowNegative = c.allowNegative;
        store(c.inbound, "R1", c.lx, c.lines);
        prompter.clear();
        const bool refused = c.approved.startsWith('!');
        EXPECT_EQ(approve(c.inbound, "R1"), !refused);
        EXPECT_EQ(prompter.texts(), QStringList{refused ? c.approved.mid(1) : "审核通过成功！"});
        if (refused) {
            // The refusal undoes the lines already posted: with two lines of 6 the first had
            // brought KYSL to 4, yet the row is back at 10.
            EXPECT_EQ(rows(), before);
            EXPECT_EQ(state(c.inbound, "R1"), "F/");
            // The document is still unapproved, so there is nothing to take back.
            continue;
        }
        EXPECT_EQ(rows(), c.approved);
        EXPECT_EQ(state(c.inbound, "R1"), "T/张三");
        // A second operator shows that the unapproval writes its own user into SHR instead of
        // keeping the approver. The name is set back at the end of the loop, because the next case
        // expects 张三 again.
        dm->OperatorName = "王五";
        prompter.clear();
        EXPECT_TRUE(unapprove(c.inbound, "R1"));
        EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
        EXPECT_EQ(rows(), c.unapproved);
        EXPECT_EQ(state(c.inbound, "R1"), "F/王五");
        dm->OperatorName = "张三";
    }
}

// The type is the stored header's: a window still showing the type another user changed
// meanwhile posts nothing (its save before the approval finds the row changed); loaded again, the
// approval posts the stored type.
TEST_P(OtherDocumentsTest, TheStoredTypeChoosesThePolicy)
{
    row("Y1", "B1", 10);
    store(true, "R1", "0", {{"Y1", "A", "B1", 5}});
    auto d = document(true);
    d->Load("R1");
    // Changes the header behind the loaded document, which still holds type 0.
    db::exec(conn(), "update ORD_ZB set LX='1' where ID='R1'");
    prompter.clear();
    EXPECT_FALSE(d->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"保存失败！原因：数据已被其他用户修改或删除[ID=R1]"});
    EXPECT_EQ(rows(), "Y1/B1/:10/10/100/10/0/0");
    ASSERT_TRUE(approve(true, "R1")) << prompter.texts().join('|').toStdString();
    // Type 1 was posted: JCSL went to -5. Type 0 would have ended in 5/0, with the same KYSL of
    // 15, so only the counters tell the two apart.
    EXPECT_EQ(rows(), "Y1/B1/:10/15/100/10/0/-5");
}

// Unapproving a borrow-in whose goods were sold meanwhile would leave KYSL negative: refused with
// the quantity the row had, nothing changed.
TEST_P(OtherDocumentsTest, UnapprovingASoldBorrowInIsRefused)
{
    row("Y1", "B1", 10);
    store(true, "R1", "0", {{"Y1", "A", "B1", 5}});
    ASSERT_TRUE(approve(true, "R1"));
    // Stands in for a sale of 12.5: the approval left KYSL 15 and KCSL 10, which become 2.5 and
    // -2.5. Taking back the 5 would bring KYSL to -2.5.
    db::exec(conn(), "update KC_KCDTB set KYSL=2.5, KCSL=-2.5");
    const QString sold = rows();
    prompter.clear();
    EXPECT_FALSE(unapprove(true, "R1"));
    EXPECT_EQ(prompter.texts(), QStringList{kNegative.arg("取消审核").arg(2.5)});
    EXPECT_EQ(rows(), sold);
    EXPECT_EQ(state(true, "R1"), "T/张三");
}

// The inbound's batch line without receipt batch goes to "ORD" + the number under RKPH_Auto, kept
// on the stored line: unapproval finds that row with the setting off again. Its approval dates the
// row and names the warehouse; its unapproval leaves both as they were.
TEST_P(OtherDocumentsTest, TheDerivedReceiptBatchAndTheApprovalStamps)
{
    rules.automaticReceiptBatches = true;
    // The two lines differ in costing: the batch line Y1 gets a derived receipt batch, while Y2,
    // without a batch, stays on a row with an empty one.
    store(true, "R1", "0", {{"Y1", "A", "B1", 5}, {"Y2", "M", "", 2}});
    ASSERT_TRUE(approve(true, "R1")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "Y1/B1/ORDR1:0/5/0/0/5/0 | Y2//:0/2/0/0/2/0");
    // The derived value must be on the stored line, because the unapproval further down loads the
    // document again and has only that to find the row by.
    EXPECT_EQ(db::scalar(conn(), "select RKPH from ORD_MX where ID='R1' and NB=1").toString(), "ORDR1");
    const auto stamps = [&] {
        return db::toDateTime(db::scalar(conn(), "select RKRQ from KC_KCDTB where YPBM='Y1'")).date().toString("yyyy-MM-dd") +
               "/" + db::scalar(conn(), "select CKMC from KC_KCDTB where YPBM='Y1'").toString();
    };
    EXPECT_EQ(stamps(), "2024-03-01/常温库");
    // Row and header are both given values unlike the approval's. If the unapproval stamped the
    // row, it would read 2024-04-01/新名; if it leaves the row alone, 2020-01-01/旧名 remains.
    db::exec(conn(), "update KC_KCDTB set RKRQ=:rq, CKMC='旧名'", {{"rq", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
    db::exec(conn(), "update ORD_ZB set RQ=:rq, CKMC='新名'", {{"rq", QDateTime(QDate(2024, 4, 1), QTime(0, 0))}});
    rules.automaticReceiptBatches = false;
    ASSERT_TRUE(unapprove(true, "R1")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "Y1/B1/ORDR1:0/0/0/0/0/0 | Y2//:0/0/0/0/0/0");
    EXPECT_EQ(stamps(), "2020-01-01/旧名");
}

// The outbound posts on the line's own receipt batch, never one derived; a row gone meanwhile is
// made again by the unapproval.
TEST_P(OtherDocumentsTest, TheOutboundPostsOnItsLinesReceiptBatch)
{
    // Switched on to show that it has no effect here: the goods leave from R9, the batch on the
    // line.
    rules.automaticReceiptBatches = true;
    row("Y1", "B1", 10, "R9");
    store(false, "C1", "0", {{"Y1", "A", "B1", 4, "R9"}});
    ASSERT_TRUE(approve(false, "C1")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "Y1/B1/R9:10/6/100/10/0/4");
    db::exec(conn(), "delete from KC_KCDTB");
    ASSERT_TRUE(unapprove(false, "C1")) << prompter.texts().join('|').toStdString();
    // The new row starts from zero and takes the reversal of 4: KYSL 0+4 and JCSL 0-4. The owned
    // 10 of the deleted row does not come back, as these documents do not carry it.
    EXPECT_EQ(rows(), "Y1/B1/R9:0/4/0/0/0/-4");
}

// The save asks partner, department, warehouse and handler in that order, names the last missing
// item of a line, and writes the summary from the type and the first medicine.
TEST_P(OtherDocumentsTest, SaveChecksHeaderAndLines)
{
    const QString missing = "当前行的[%1]还没有填写呢！";
    // header and line override single values of an otherwise complete document; an empty refusal
    // means the save succeeds.
    struct Case {
        const char* name;
        QVariantMap header;
        QVariantMap line;
        QString refusal;
    };
    // Each header case but the last blanks the item asked for next as well, so the text proves the
    // order. The line cases work the other way round: with quantity, batch and expiry all missing,
    // the expiry is named.
    const Case cases[] = {
        {"complete", {}, {}, ""},
        {"no partner", {{"DWBM", ""}, {"BMBM", ""}}, {}, "请先填写[往来单位]！"},
        {"no department", {{"BMBM", ""}, {"CKBM", ""}}, {}, "请先填写[部门]！"},
        {"no warehouse", {{"CKBM", ""}, {"JBRBM", ""}}, {}, "请先填写[仓库]！"},
        {"no handler", {{"JBRBM", ""}}, {}, "请先填写[经办人]！"},
        {"no quantity", {}, {{"SL", 0}}, missing.arg("数量")},
        {"no batch on a batch line", {}, {{"SL", 0}, {"CB", "A"}}, missing.arg("生产批号")},
        {"no expiry with a shelf life", {}, {{"SL", 0}, {"CB", "A"}, {"YXQX", 30}}, missing.arg("有效期至")},
        {"a negative quantity passes", {}, {{"SL", -2}}, ""},
    };
    int n = 0;
    for (const bool inbound : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(inbound ? "ORD " : "OCD ") + c.name);
            // Numbers run on over both kinds, S1 to S18, so every case loads a number not stored
            // yet and gets a new document.
            const QString id = QString("S%1").arg(++n);
            auto d = document(inbound);
            d->Load(id);
            EXPECT_EQ(d->headerValue("LX").toString(), "0") << "a new document is a borrow or a lend";
            // Moves off the default type, so the expected summary shows that the text follows the
            // header's type.
            d->setHeaderValue("LX", "1");
            for (const auto& [column, value] :
                 {std::pair<const char*, QVariant>{"DWBM", "W1"}, {"BMBM", "D1"}, {"CKBM", "K1"}, {"JBRBM", "E0"}})
                d->setHeaderValue(column, value);
            // Overrides go in after the defaults; the other way round the blanked items would be
            // filled again.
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
                EXPECT_EQ(db::scalar(conn(), QString("select ZY from %1 where ID=:id").arg(table(inbound, "ZB")), {{"id", id}})
                              .toString(),
                          inbound ? "其它入库[还回：阿司匹林]" : "其它出库[归还：阿司匹林]");
                // The filled line is stored as number 1, so the empty one took no number.
                EXPECT_EQ(db::scalar(conn(), QString("select count(*) from %1 where ID=:id and NB=1").arg(table(inbound, "MX")),
                                     {{"id", id}})
                              .toInt(),
                          1);
            }
        }
}

// One document approved from two connections at once posts once; the other is refused whole.
TEST_P(OtherDocumentsTest, TwoConnectionsApproveOneDocumentOnce)
{
    for (const bool inbound : {true, false}) {
        SCOPED_TRACE(inbound ? "ORD" : "OCD");
        clearAll();
        row("Y1", "B1", 10);
        store(inbound, "R1", "0", {{"Y1", "A", "B1", 4}});
        prompter.clear();
        std::atomic<int> succeeded{0};
        // Both threads load the document before either approves. Without this the second could
        // load it already approved, and the race on the approval itself would not be tested.
        std::latch ready(2);
        auto work = [&] {
            // A connection per thread, so the two approvals run in separate transactions.
            auto c = database().connect();
            GoodsDocument d(quiet(*c), kind(inbound));
            d.Load("R1");
            ready.arrive_and_wait();
            // ok counts as 0 or 1; the counter is atomic because both threads add to it.
            succeeded += d.Approve(nullptr).ok;
        };
        std::thread a(work), b(work);
        a.join();
        b.join();
        EXPECT_EQ(succeeded.load(), 1);
        EXPECT_EQ(state(inbound, "R1"), "T/李四");
        // The 4 moved once: KYSL 10+4=14 or 10-4=6. A double posting would give 18 or 2.
        EXPECT_EQ(rows(), inbound ? "Y1/B1/:10/14/100/10/4/0" : "Y1/B1/:10/6/100/10/0/4");
    }
}

// A lend-out and a sale of the last units at once: one of them is refused whole by the stock the
// other left.
TEST_P(OtherDocumentsTest, ALendOutAndASaleOfTheLastUnitsPostOne)
{
    row("Y1", "B1", 5);
    store(false, "C1", "0", {{"Y1", "A", "B1", 5}});
    std::mutex m;
    QStringList refusals;
    std::latch ready(2);
    // Posts below the document class. Flag and stock rows change in one transaction, so a refused
    // posting must leave SH at F as well.
    auto lend = [&] {
        auto c = database().connect();
        ready.arrive_and_wait();
        try {
            db::Transaction t(*c);
            db::Query claim(*c, "update OCD_ZB set SH='T', SHR='李四' where ID='C1' and SH='F'");
            claim.exec();
            PostInventoryDocument(*c, OtherPosting(false), rules, "C1", true);
            t.commit();
        } catch (const PostingError& e) {
            // Both threads may add to the list, hence the lock.
            std::lock_guard lock(m);
            refusals << e.text();
        }
    };
    auto sell = [&] {
        auto c = database().connect();
        ready.arrive_and_wait();
        try {
            db::Transaction t(*c);
            StockPostingContext ctx{*c, 2, false, false};
            StockLine s;
            s.BMBM = "D1";
            s.CKBM = "K1";
            s.YPBM = "Y1";
            s.SCPH = "B1";
            s.CB = "A";
            // 5 units worth 50 match the row's unit cost of 10, so a sale that wins leaves KCSL 5,
            // KCJE 50 and CBJJ still 10.
            s.quantity = 5;
            s.value = 50;
            const StockPolicy& p = PolicyFor(StockKind::SalesDelivery);
            const StockDocument doc{"XSD", "X1", true};
            // Locking and posting share one transaction, with the lock first, so the quantity the
            // sale checks cannot be changed by the lend-out before the commit.
            LockStockRows(ctx, p, doc, {s});
            PostStockLine(ctx, p, doc, s);
            t.commit();
        } catch (const PostingError& e) {
            std::lock_guard lock(m);
            refusals << e.text();
        }
    };
    std::thread a(lend), b(sell);
    a.join();
    b.join();
    // The text is the same whoever loses: the winner took the 5 available units, so the loser
    // finds 0.
    ASSERT_EQ(refusals, QStringList{"审核通过后，当前行药品的可用库存数量(0)将为负数！"});
    const QString after = rows();
    // Either order is valid. If the lend-out won, the owned 10 stay and JCSL is 5; if the sale
    // won, owned stock and value are halved and JCSL is 0.
    EXPECT_TRUE(after == "Y1/B1/:10/0/100/10/0/5" || after == "Y1/B1/:5/0/50/10/0/0") << after.toStdString();
    // Only a winning lend-out leaves JCSL 5 at the end of the row, and only then may its document
    // be approved.
    EXPECT_EQ(db::scalar(conn(), "select SH from OCD_ZB where ID='C1'").toString(), after.endsWith("/5") ? "T" : "F");
}

// The child's half of the killed posting: approves the lend-out the parent names and waits before
// its second line to be killed.
TEST(OtherDocumentsChild, ApprovesUntilKilled)
{
    // Present only when the parent started this process; an ordinary run of all tests skips here.
    // The parent finds this test by its full name, so renaming it means changing the string there
    // too.
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "only as the child of AKilledApprovalLeavesNothing";
    db::Connection c;
    c.open(order->params);
    DocKind k = DocKind(OtherOutboundKind());
    UseOtherDocumentRules(k, false, MakeInventoryRules(SystemSettings{}), {});
    DocumentContext ctx{c, "张三", "E0", "", "01", QDate(2024, 3, 1), {}, {}, {}, {}, {}};
    ctx.showPostMessages = [] { return false; };
    // Has to be set before the approval starts, since the halt happens inside it.
    testkit::HaltAtStockLine(order->haltAt);
    GoodsDocument d(ctx, k);
    d.Load(order->document);
    d.Approve(nullptr);
    // Reached only when the approval returned without being halted. The hook is removed, then the
    // test fails.
    SetStockLineHookForTests({});
    FAIL() << "the posting was not halted";
}

// An approval killed between its lines leaves the rows and the document as they were; the next
// approval posts it.
TEST_P(OtherDocumentsTest, AKilledApprovalLeavesNothing)
{
    row("Y1", "B1", 10);
    row("Y2", "", 10);
    // Two lines on two rows: the first posting exists, uncommitted, when the process dies before
    // the second.
    store(false, "C1", "0", {{"Y1", "A", "B1", 3}, {"Y2", "M", "", 4}});
    const QString before = rows();
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), "C1", 2, "OtherDocumentsChild.ApprovesUntilKilled"));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(state(false, "C1"), "F/");
    // Also shows that the dead process holds no lock or claim: the same document can be approved
    // straight away.
    ASSERT_TRUE(approve(false, "C1")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(), "Y1/B1/:10/7/100/10/0/3 | Y2//:10/6/100/10/0/4");
}

// The opener's table (core) cannot see the declarations: compared here. Neither kind is in the
// stock ledger: the owned stock never moves.
TEST(OtherDocumentKindsTest, DeclarationsAgreeWithTheBillOpener)
{
    for (const bool inbound : {true, false}) {
        const DocumentKindDecl& k = OtherKind(inbound);
        SCOPED_TRACE(k.K.toStdString());
        // Compares addresses: the registry has to hold the very declaration OtherKind() returns,
        // not an equal copy.
        EXPECT_EQ(DocumentKinds::Find(k.K), &k);
        // The opener may be asked by key, by header table or by caption; all three must lead to
        // the same entry and window class.
        for (const QString& key : QStringList{k.K, k.headerTable.text(), k.caption}) {
            const WindowRegistry::BillKind found = WindowRegistry::FindBillKind(key);
            EXPECT_EQ(found.entry, k.billEntry) << key.toStdString();
            EXPECT_EQ(found.className, k.windowClass) << key.toStdString();
        }
        EXPECT_TRUE(k.movementKinds.isEmpty());
        EXPECT_EQ(OtherTypeText(inbound, "0"), inbound ? "借入" : "借出");
        EXPECT_EQ(OtherTypeText(inbound, "1"), inbound ? "还回" : "归还");
    }
}

// The TEST_P bodies run only through an instantiation; the plain TEST ones do not depend on it.
INSTANTIATE_BOTH_KINDS(OtherDocumentsTest);
