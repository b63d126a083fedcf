/*
 * Checks how a package of medicine is split into its outputs, from the share and amount arithmetic
 * on plain lists, through posting a stored split to stock and back, to the agreement of the
 * split's declaration with the bill opener and the ledger. The stock tests share one fixture:
 * prepare() lays down the master data and stock, store() writes a split straight into CLD_ZB and
 * CLD_MX, change() loads it and approves or unapproves it, and rows() and state() turn the result
 * into text that is compared whole. A test that alters settings has to do so before it builds a
 * document, because the rules are taken from them then.
 */
#include "Split.h"

#include "DataModuleTest.h"
#include "InventoryPosting.h"
#include "StockPosting.h"
#include "db/Db.h"
#include "docs/Balances.h"
#include "report/MovementKind.h"
#include "ui/WindowRegistry.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace inventory;
using namespace documents;

namespace {

// Turns "2024-03-05" into midnight of that day; text that is no valid date, such as "2024-02-30",
// gives a null QDateTime.
QDateTime day(const char* d)
{
    const QDate date = QDate::fromString(QString::fromLatin1(d), "yyyy-MM-dd");
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

// One output line as store() writes it. The figures are for the whole line and not per box, so 3
// boxes of 10 tablets need sl 30.
struct Output {
    const char* ypbm;
    double sl;
    double je;
    const char* hwbh = "";
};

// A store D1 (warehouse K1) with a clinic section C1 under it; the box P (by batch) splits into
// tablets T (by batch, shelf life 720) and leaflets L (not stocked); two boxes of batch B1 at 10.
class SplitTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        // store() dates its splits 2024-03-05, four days after this, so a posting that took the
        // session's day for RKRQ instead of the split's own would be noticed.
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 4;
        dm->Settings.QtyDecimals = 2;
        // FL names the parent department. C1 hangs under D1, and that link is what puts a split
        // made for C1 on D1's stock.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T'), "
                         "('C1', '诊室', 'D1', 1, '科室', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG, JJ) values "
                         "('P', '阿莫西林盒', 'T', 0, 'A', 9), ('T', '阿莫西林片', 'T', 720, 'A', 1), "
                         "('L', '说明书', 'T', 0, 'N', 0)");
        stock("P", "B1", 2, 10);
        settings = PostingSettingsOf(dm->Settings);
    }
    // Both quantities start equal and KCJE is the quantity times the unit cost, so stock("P",
    // "B1", 2, 10) reads 2/2/20/10 in rows().
    void stock(const char* ypbm, const char* scph, double kysl, double cbjj, const char* ck = "K1")
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, SCRQ, YXQZ) "
                         "values ('D1', :ck, '常温库', :yp, :ph, '', :sl, :sl, :je, :cb, :sc, :xq)",
                 {{"ck", ck}, {"yp", ypbm}, {"ph", scph}, {"sl", kysl}, {"je", kysl * cbjj}, {"cb", cbjj},
                  {"sc", day("2023-12-01")}, {"xq", day("2026-01-01")}});
    }
    // A stored, unapproved split of 'sl' boxes of P of batch B1 at 'je'.
    void store(const QString& id, double sl, double je, const QList<Output>& outputs, const char* dept = "D1")
    {
        db::exec(conn(), "insert into CLD_ZB (ID, RQ, BMBM, CKBM, CKMC, JBRBM, ZDR, YPBM, YPMC, CB, SCPH, RKPH, SCRQ, "
                         "YXQX, YXQZ, SL, DJ, JE, SH) values (:id, :rq, :bm, 'K1', '常温库', 'E0', '张三', 'P', '阿莫西林盒', "
                         "'A', 'B1', '', :sc, 0, :xq, :sl, :dj, :je, 'F')",
                 {{"id", id}, {"rq", day("2024-03-05")}, {"bm", dept}, {"sc", day("2023-12-01")},
                  {"xq", day("2026-01-01")}, {"sl", sl}, {"dj", je / sl}, {"je", je}});
        for (int i = 0; i < outputs.size(); ++i) {
            const Output& o = outputs[i];
            // The position in outputs, counted from 1, becomes both NB and XH, so the first output
            // given is the one that takes a remainder at approval.
            db::exec(conn(), "insert into CLD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SCRQ, YXQX, YXQZ, SL, DJ, JE, "
                             "HWBH) values (:id, :nb, :nb, :yp, :yp, 'A', 'B1', '', :sc, 720, :xq, :sl, 0, :je, :hw)",
                     {{"id", id}, {"nb", i + 1}, {"yp", o.ypbm}, {"sc", day("2023-12-01")}, {"xq", day("2026-01-01")},
                      {"sl", o.sl}, {"je", o.je}, {"hw", o.hwbh}});
        }
    }
    // Each stock row as "department/warehouse/medicine/batch:KCSL/KYSL/KCJE/CBJJ".
    QString rows()
    {
        // QString::number keeps six significant digits, so a cost of 100 / 3 reads 33.3333. The
        // sort order makes the text repeatable, and a row inserted twice would show up twice.
        QStringList out;
        db::Query s(conn(), "select BMBM, CKBM, YPBM, SCPH, KCSL, KYSL, KCJE, CBJJ from KC_KCDTB "
                            "order by BMBM, CKBM, YPBM, SCPH");
        s.exec();
        while (s.next()) {
            QStringList f;
            for (int i = 4; i <= 7; ++i)
                f << QString::number(s.value(i).toDouble());
            out << QString("%1/%2/%3/%4:%5")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(), s.value(3).toString(),
                            f.join('/'));
        }
        return out.join(" | ");
    }
    // Gives "SH/SHR", or a null string when the split is not stored. A split from store() that was
    // never approved reads "F/", because store() leaves SHR unset.
    QString state(const QString& id)
    {
        db::Query q(conn(), "select SH, SHR from CLD_ZB where ID=:id");
        q.bind("id", id).exec();
        return q.next() ? q.value(0).toString() + "/" + q.value(1).toString() : QString();
    }
    // Builds the kind anew at each call from settings as they stand, which lets a test switch
    // allowNegative on just before change().
    DocKind kind(bool atTill = false)
    {
        DocKind k(SplitKind());
        UseSplitRules(k, settings, atTill);
        return k;
    }
    std::unique_ptr<GoodsDocument> document(bool atTill = false)
    {
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), kind(atTill));
    }
    // Loads a fresh document for each step, so an unapproval works from what the approval stored
    // and not from what it left in memory.
    bool change(const QString& id, bool approve)
    {
        auto d = document();
        d->Load(id);
        return (approve ? d->Approve(nullptr) : d->Unapprove(nullptr)).ok;
    }

    PostingSettings settings;
};

}  // namespace

// The definition's save completes the empty shares and refuses what does not total 100.
TEST(SplitSharesTest, EmptySharesAreCompletedTo100)
{
    struct Case {
        const char* name;
        QList<SplitShare> rows;
        QList<double> shares;  // after the completion
        QString refusal;
        // Index of the row to blame. It stays -1 for a wrong total, which belongs to the whole
        // list and not to one row.
        int row = -1;
    };
    // Rows are completed and checked one after another: a quantity of 0 in row 1 stops there, with
    // row 0 already at 33.33 and row 2 still at 0. Within a row the code is asked for before the
    // quantity, and an incomplete row is reported rather than the total it spoils.
    const QString missing = "当前行的[%1]还没有填写呢！";
    const QString total = "[分摊成本比例]的合计不等于100！";
    // An empty share gets 100 / rows at two decimals, and an empty last row gets what is left:
    // after 50 come 33.33 (100 / 3) and 100 - 50 - 33.33 = 16.67. The even part takes no account
    // of shares typed further down, so an empty row before a 100 becomes 50 and the total of 150
    // is refused.
    const Case cases[] = {
        {"three empty", {{"A", 1, 0}, {"B", 1, 0}, {"C", 1, 0}}, {33.33, 33.33, 33.34}, ""},
        {"50 and two empty", {{"A", 1, 50}, {"B", 1, 0}, {"C", 1, 0}}, {50, 33.33, 16.67}, ""},
        {"100 and one empty stays 0", {{"A", 1, 100}, {"B", 1, 0}}, {100, 0}, ""},
        {"empty before 100", {{"A", 1, 0}, {"B", 1, 100}}, {50, 100}, total},
        {"60 and 60", {{"A", 1, 60}, {"B", 2, 60}}, {60, 60}, total},
        {"one row alone", {{"A", 10, 0}}, {100}, ""},
        {"a quantity of 0 stops at its row", {{"A", 1, 0}, {"B", 0, 0}, {"C", 1, 0}}, {33.33, 0, 0}, missing.arg("数量"), 1},
        {"a negative quantity", {{"A", -1, 100}}, {100}, missing.arg("数量"), 0},
        {"both missing name the code", {{"A", 1, 40}, {"", 0, 0}}, {40, 0}, missing.arg("药品编码"), 1},
        {"nothing to complete", {}, {}, ""},
    };
    // Taken by value because CompleteSplitShares writes the completed shares into the rows it is
    // given, and the table is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        const SplitShareCheck check = CompleteSplitShares(c.rows);
        QList<double> shares;
        for (const SplitShare& s : c.rows)
            shares << s.share;
        // The doubles are compared exactly, so the last share has to come out as 33.34 itself and
        // not as a subtraction's 33.3399999.
        EXPECT_EQ(shares, c.shares);
        EXPECT_EQ(check.refusal(), c.refusal);
        EXPECT_EQ(check.row, c.row);
    }
}

// The lines' amounts by the shares, the first line taking the rounding remainder; the remainder
// rule puts a typed amount back and leaves a typed price.
TEST(SplitLinesTest, AmountsFollowTheSharesAndKeepTheTotal)
{
    struct Case {
        const char* name;
        QList<QPair<double, double>> definition;  // SPLIT_NUM, CBBL
        double quantity, cost;
        QString lines;
    };
    const auto describe = [](const QList<SplitOutput>& lines) {
        QStringList out;
        for (const SplitOutput& l : lines)
            out << QString("%1@%2=%3").arg(l.SL).arg(l.DJ).arg(l.JE);
        return out.join(' ');
    };
    // For 10 over 33.33/33.33/33.34 each amount rounds to 3.33, which makes 9.99, and the missing
    // 0.01 goes to the first line. Its price stays 3.33, as it is worked out before the remainder
    // is added. For three boxes the line quantities are multiplied first: 10 * 3 = 30 at 18 / 30 =
    // 0.6.
    const Case cases[] = {
        {"10.00 over 33.33/33.33/33.34", {{1, 33.33}, {1, 33.33}, {1, 33.34}}, 1, 10, "1@3.33=3.34 1@3.33=3.33 1@3.33=3.33"},
        {"a box into 10 tablets and 2 leaflets at 100 and 0", {{10, 100}, {2, 0}}, 1, 12.5, "10@1.25=12.5 2@0=0"},
        {"three boxes", {{10, 60}, {4, 40}}, 3, 30, "30@0.6=18 12@1=12"},
        {"a price at four decimals", {{3, 100}}, 1, 10, "3@3.3333=10"},
        {"a package of no cost", {{5, 100}}, 2, 0, "10@0=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<SplitOutput> lines;
        for (const auto& [number, share] : c.definition)
            lines.append({number, share});
        SplitLineAmounts(lines, c.quantity, c.cost, 2, 4);
        EXPECT_EQ(describe(lines), c.lines);
    }
    QList<SplitOutput> lines{{1, 33.33}, {1, 33.33}, {1, 33.34}};
    SplitLineAmounts(lines, 1, 10, 2, 4);
    lines[1].JE = 5;
    // The last argument is the row just edited. It gets the total less the other lines, 10 - 3.34
    // - 3.33 = 3.33, so the 5 typed there does not survive and the other lines are not touched.
    KeepSplitTotal(lines, 10, 1);
    EXPECT_EQ(describe(lines), "1@3.33=3.34 1@3.33=3.33 1@3.33=3.33") << "a typed amount returns";
    lines[2].DJ = 4;
    lines[2].JE = 4;
    KeepSplitTotal(lines, 10, 2);
    EXPECT_EQ(describe(lines), "1@3.33=3.34 1@3.33=3.33 1@4=3.33") << "a typed price stays, its amount returns";
}

// Approval takes the box out at the header's SL and JE and puts the outputs in under its batch,
// dated from the line and received on the split's date; unapproval restores every figure;
// approving again equals one approval. The leaflet, not stocked, is posted all the same.
TEST_P(SplitTest, ApprovalAndItsExactReverse)
{
    store("S1", 1, 10, {{"T", 10, 8, "A-01"}, {"L", 2, 2}});
    const QString before = rows();
    // The box leaves at 10, its share of the 20 in stock, and the outputs bring in 8 + 2 = 10, so
    // the total value of the stock is unchanged.
    const QString approved = "D1/K1/L/B1:2/2/2/1 | D1/K1/P/B1:1/1/10/10 | D1/K1/T/B1:10/10/8/0.8";
    ASSERT_TRUE(change("S1", true));
    EXPECT_EQ(state("S1"), "T/张三");
    EXPECT_EQ(rows(), approved);
    {
        // The shelf life, the dates and HWBH come from the line and CKMC from the header, so a
        // posting that fell back on the medicine's master data would lose A-01, which BM_YP does
        // not hold here.
        db::Query q(conn(), "select RKRQ, SCRQ, YXQX, YXQZ, HWBH, CKMC from KC_KCDTB where YPBM='T'");
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(db::toDateTime(q.value(0)).date(), QDate(2024, 3, 5));
        EXPECT_EQ(db::toDateTime(q.value(1)).date(), QDate(2023, 12, 1));
        EXPECT_EQ(q.value(2).toInt(), 720);
        EXPECT_EQ(db::toDateTime(q.value(3)).date(), QDate(2026, 1, 1));
        EXPECT_EQ(q.value(4).toString().trimmed(), "A-01");
        EXPECT_EQ(q.value(5).toString().trimmed(), "常温库");
    }
    ASSERT_TRUE(change("S1", false));
    EXPECT_EQ(state("S1"), "F/张三");
    EXPECT_EQ(rows(), "D1/K1/L/B1:0/0/0/1 | " + before + " | D1/K1/T/B1:0/0/0/0.8") << "the outputs' rows stay, emptied";
    // The second approval has to fill the emptied rows again. If it inserted new ones, rows()
    // would list L and T twice.
    ASSERT_TRUE(change("S1", true));
    EXPECT_EQ(rows(), approved);
}

// The split of the last 3 boxes of a batch holding 100 (33.3333 each) takes the 100, not the
// 99.99 the split priced: the header and the first piece follow (the pieces keep the package's
// total), the box's row is left at nothing, and the unapproval gives it back exactly.
TEST_P(SplitTest, ASplitEmptyingItsBatchTakesWhatTheBatchHeld)
{
    // 3 boxes at the rounded cost make 99.9999 and the split was priced at 99.99. Taking out
    // either figure would leave a batch of no boxes that still has a value.
    db::exec(conn(), "update KC_KCDTB set KCSL=3, KYSL=3, KCJE=100, CBJJ=33.3333 where YPBM='P'");
    store("S1", 3, 99.99, {{"T", 30, 79.99}, {"L", 6, 20}});
    const auto amounts = [&] {
        QStringList out{QString::number(db::scalar(conn(), "select JE from CLD_ZB where ID='S1'").toDouble())};
        db::Query q(conn(), "select JE from CLD_MX where ID='S1' order by NB");
        q.exec();
        while (q.next())
            out << QString::number(q.value(0).toDouble());
        return out.join('/');
    };
    ASSERT_TRUE(change("S1", true));
    // The extra 0.01 lands on the first piece, 79.99 + 0.01 = 80, and its cost becomes 80 / 30 =
    // 2.6667. The second piece keeps its 20.
    EXPECT_EQ(rows(), "D1/K1/L/B1:6/6/20/3.3333 | D1/K1/P/B1:0/0/0/33.3333 | D1/K1/T/B1:30/30/80/2.6667");
    EXPECT_EQ(amounts(), "100/80/20");
    ASSERT_TRUE(change("S1", false));
    EXPECT_EQ(rows(), "D1/K1/L/B1:0/0/0/3.3333 | D1/K1/P/B1:3/3/100/33.3333 | D1/K1/T/B1:0/0/0/2.6667");
    // The adjusted amounts stay in the split after the unapproval. Were the header set back to
    // 99.99 before the reversal, the batch would not return to 100.
    EXPECT_EQ(amounts(), "100/80/20");
}

// A clinic section's split moves its parent's stock; a package row the approval must make
// takes the header's dates.
TEST_P(SplitTest, AClinicSectionPostsUnderItsParent)
{
    settings.allowNegative = true;
    // With no stock row left for P, the approval has to create one and take it below zero, which
    // the posting refuses unless allowNegative is set.
    db::exec(conn(), "delete from KC_KCDTB");
    store("S1", 1, 10, {{"T", 10, 10}}, "C1");
    ASSERT_TRUE(change("S1", true));
    EXPECT_EQ(rows(), "D1/K1/P/B1:-1/-1/-10/0 | D1/K1/T/B1:10/10/10/1");
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select YXQZ from KC_KCDTB where YPBM='P'")).date(), QDate(2026, 1, 1));
}

TEST_P(SplitTest, RefusalsLeaveEverythingAsItWas)
{
    struct Case {
        const char* name;
        double boxes;
        bool approveFirst;  // approved, then tablets sold before the unapproval
        QString refusal;
    };
    // The quantity in each message is what is available now, not what would remain: 4 tablets are
    // left where the unapproval needs 10. The second case also relies on the first refusal having
    // left both boxes in stock.
    const Case cases[] = {
        {"3 split from 2 available", 3, false, "审核通过失败！原因：审核通过后，拆零药品的可用库存数量(2)将为负数！"},
        {"the outputs sold refuse the unapproval", 1, true,
         "取消审核失败！原因：取消审核后，当前行药品的可用库存数量(4)将为负数！"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("R%1").arg(++n);
        store(id, c.boxes, c.boxes * 10, {{"T", c.boxes * 10, c.boxes * 10}});
        if (c.approveFirst) {
            ASSERT_TRUE(change(id, true));
            db::exec(conn(), "update KC_KCDTB set KCSL=4, KYSL=4, KCJE=4 where YPBM='T'");
        }
        const QString before = rows();
        // Cleared after the preparatory approval, so that the list holds nothing but the message
        // of the refused step.
        prompter.clear();
        EXPECT_FALSE(change(id, !c.approveFirst));
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
        EXPECT_EQ(state(id), c.approveFirst ? "T/张三" : "F/");
        EXPECT_EQ(rows(), before);
    }
}

// The save's checks in their order, the outputs' batch kept with the package's, the summary.
TEST_P(SplitTest, SaveChecksTheHeader)
{
    struct Case {
        const char* name;
        bool atTill;
        QVariantMap header;
        bool lines;
        QString refusal;
    };
    const Case cases[] = {
        {"complete", false, {}, true, ""},
        {"no department", false, {{"BMBM", ""}}, true, "请先填写[部门]！"},
        {"no warehouse", false, {{"CKBM", ""}}, true, "请先填写[仓库]！"},
        {"no package", false, {{"YPBM", ""}}, true, "请先填写[拆零药品]！"},
        {"no splitter", false, {{"JBRBM", ""}}, true, "请先填写[拆零人]！"},
        {"a batch package without batch", false, {{"SCPH", ""}}, true, "还没有填写[生产批号]呢！"},
        {"a package of one row needs none", false, {{"SCPH", ""}, {"CB", "M"}}, true, ""},
        {"no quantity", false, {{"SL", 0}}, true, "[拆零数量]不正确！"},
        {"no lines", false, {}, false, "还没有填写拆零药品明细呢！"},
        {"the till asks for no splitter", true, {{"JBRBM", ""}}, true, ""},
        {"the till asks for the package", true, {{"YPBM", ""}, {"JBRBM", ""}}, true, "请先填写[拆零药品]！"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("S%1").arg(++n);
        auto d = document(c.atTill);
        d->Load(id);
        // A complete header is set first and the case's own values are laid over it, so each
        // refusal can be traced to the few columns the case names.
        const std::pair<const char*, QVariant> header[] = {{"BMBM", "D1"},      {"CKBM", "K1"}, {"JBRBM", "E0"},
                                                           {"YPBM", "P"},       {"CB", "A"},    {"SCPH", "B1"},
                                                           {"YPMC", "阿莫西林盒"}, {"SL", 1},      {"DJ", 10},
                                                           {"JE", 10}};
        for (const auto& [column, value] : header)
            d->setHeaderValue(column, value);
        for (auto it = c.header.cbegin(); it != c.header.cend(); ++it)
            d->setHeaderValue(it.key(), it.value());
        RowSet& l = d->lines();
        if (c.lines) {
            // The first pair spells out its type so that the bare braces after it can be deduced.
            // "OLD" is a batch that differs from the header's, there to be overwritten by the
            // save.
            for (const auto& [column, value] : {std::pair<const char*, QVariant>{"YPBM", "T"}, {"SCPH", "OLD"},
                                                {"SL", 10}, {"DJ", 1}, {"JE", 10}})
                l.setValue(0, column, value);
        } else {
            l.setValue(0, "YPBM", QVariant());
        }
        prompter.clear();
        EXPECT_EQ(d->Save(GoodsDocument::SaveMode::Button, nullptr).ok, c.refusal.isEmpty());
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal.isEmpty() ? "保存成功！" : c.refusal});
        // The first case is the complete one: its line must now carry the header's B1 instead of
        // OLD, and the summary must be built from YPMC.
        if (n == 1) {
            EXPECT_EQ(db::scalar(conn(), "select SCPH from CLD_MX where ID=:id", {{"id", id}}).toString(), "B1");
            EXPECT_EQ(db::scalar(conn(), "select ZY from CLD_ZB where ID=:id", {{"id", id}}).toString(), "拆零[阿莫西林盒]");
        }
    }
}

// One split approved from two connections at once posts once.
TEST_P(SplitTest, TwoConnectionsApproveOneSplitOnce)
{
    store("S1", 1, 10, {{"T", 10, 10}});
    std::atomic<int> succeeded{0};
    std::latch ready(2);
    auto work = [&] {
        auto c = database().connect();
        DocumentContext ctx{*c, "李四", "E1", "", "02", QDate(2024, 3, 1), {}, {}, {}, {}, {}};
        ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return true; };
        ctx.showPostMessages = [] { return false; };
        GoodsDocument d(ctx, kind());
        d.Load("S1");
        // Both threads load the split before either may go on, so each holds it as unapproved. The
        // second one therefore has to be turned down inside Approve, not by what it loaded.
        ready.arrive_and_wait();
        succeeded += d.Approve(nullptr).ok;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    // Posting twice would have left no box and 20 tablets.
    EXPECT_EQ(rows(), "D1/K1/P/B1:1/1/10/10 | D1/K1/T/B1:10/10/10/1");
}

// Two splits of the last box at once: one posts, the other finds it gone.
TEST_P(SplitTest, TwoSplitsOfTheLastBoxOneRefused)
{
    db::exec(conn(), "update KC_KCDTB set KCSL=1, KYSL=1, KCJE=10 where YPBM='P'");
    store("S1", 1, 10, {{"T", 10, 10}});
    store("S2", 1, 10, {{"T", 10, 10}});
    std::atomic<int> succeeded{0};
    std::latch ready(2);
    auto work = [&](const QString& id) {
        auto c = database().connect();
        ready.arrive_and_wait();
        try {
            db::Transaction t(*c);
            // The two splits are different rows, so both claims can succeed and the contest is
            // over the single box in stock. Claim and posting share one transaction, and a
            // PostingError leaves the block before commit, so neither is committed for the loser.
            db::Query claim(*c, "update CLD_ZB set SH='T', SHR='李四' where ID=:id and SH='F'");
            claim.bind("id", id).exec();
            PostSplit(*c, settings, id, true);
            t.commit();
            ++succeeded;
        } catch (const PostingError&) {
        }
    };
    // Each thread gets its own copy of the id. An exception other than PostingError would escape
    // the thread and end the whole test program.
    std::thread a(work, QString("S1")), b(work, QString("S2"));
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(rows(), "D1/K1/P/B1:0/0/0/10 | D1/K1/T/B1:10/10/10/1");
}

// The opener's table and the ledger (core) cannot see the declaration: compared here.
TEST(SplitKindTest, DeclarationAgreesWithTheBillOpenerAndTheLedger)
{
    const DocumentKindDecl& k = SplitKind();
    // Compares addresses: the registry has to hand out the very declaration that SplitKind()
    // returns, not an equal copy.
    EXPECT_EQ(DocumentKinds::Find("CLD"), &k);
    // The opener can be asked by the short key, by the header table or by the caption, and all
    // three must lead to the same entry and window class.
    for (const QString& key : QStringList{k.K, k.headerTable.text(), k.caption}) {
        const WindowRegistry::BillKind found = WindowRegistry::FindBillKind(key);
        EXPECT_EQ(found.entry, k.billEntry) << key.toStdString();
        EXPECT_EQ(found.className, k.windowClass) << key.toStdString();
    }
    // The outputs' leg in from the lines, the package's out from the header.
    QStringList legs;
    for (const report::MovementKind& m : report::LedgerKinds())
        if (m.header.text() == k.headerTable.text()) {
            EXPECT_TRUE(k.movementKinds.contains(m.name()));
            legs << QString::number(m.sort) + ":" + m.lines.text();
        }
    // The leg with sort 3 reads CLD_MX. The leg with sort 12 has an empty lines table, because the
    // package exists in the header alone.
    EXPECT_EQ(legs, (QStringList{"3:CLD_MX", "12:"}));
}

// The TEST_P cases above run through this instantiation, while the plain TEST cases need neither
// the fixture nor a parameter.
INSTANTIATE_BOTH_KINDS(SplitTest);
