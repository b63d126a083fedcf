#include "TillReturnChecks.h"
#include "TillReturnPosting.h"
#include "TillReturnRefund.h"

#include "DataModuleTest.h"
#include "KilledPosting.h"
#include "StockPosting.h"
#include "docs/Balances.h"
#include "db/Db.h"
#include "session/SystemSettings.h"

#include <thread>

using namespace till;

namespace {

// A stock department PD1 with warehouse K1; the member C1 (100 spent, 50 points) and the ordinary
// customer K1; Y1 kept by batch (5 of B1/R1 at 5), Y2 at a moving average (3 of B2/R2 at 10, and
// -5 of B9/R9 at 7), Y3 not stocked.
class TillReturnPostingTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->SessionDate = QDate(2024, 5, 6);
        dm->Settings.PriceDecimals = 2;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '销售部', '*', 0, '自营', 'T')");
        sql("insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y1', '阿莫西林', 'T', 360, 'A'), "
            "('Y2', '阿司匹林', 'T', 0, 'M'), ('Y3', '棉签', 'T', 0, 'N')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YUFYE, YINFYE, YINSYE, YUSYE, WLYE, LJXF, LJJF, DXJF, SYJF, "
            "CARD_XF, CARD_YE) values ('C1', '王会员', 3, 'T', 0, 0, 0, 0, 0, 100, 50, 0, 50, 0, 0), "
            "('K1', '甲客户', 4, 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT, RKRQ) values "
            "('PD1', 'K1', '常温库', 'Y1', 'B1', 'R1', 5, 5, 0, 25, 5, 0, '2024-01-02 00:00:00'), "
            "('PD1', 'K1', '常温库', 'Y2', 'B2', 'R2', 3, 3, 0, 30, 10, 0, '2023-03-04 00:00:00'), "
            "('PD1', 'K1', '常温库', 'Y2', 'B9', 'R9', -5, -5, 0, -35, 7, 0, '2023-03-04 00:00:00')");
        rules = MakeTillReturnRules(dm->Settings);
        rules.sessionDate = dm->SessionDate;
        rules.approver = QStringLiteral("张三");
        rules.stockDept = QStringLiteral("PD1");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {}) { db::exec(conn(), statement, params); }
    struct Line {
        const char* ypbm;
        const char* cb;
        const char* scph;
        const char* rkph;
        double sl;
        double xscb;
    };
    // A stored, unapproved till return to the customer: 50 due, 20 paid now, 30 open, 5 points
    // earned back; its trace code and a sale's code of the same number.
    void store(const QString& id, const QList<Line>& lines, const char* customer = "C1", double points = 5, double paidByPoints = 0)
    {
        sql("insert into XTD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, ZDR, SH, YJS, ZJE, XJS, EJS, WJS, BCJF, DXJF, "
            "CZJE, LX, JQH) values (:id, '2024-05-06 09:30:00', :dw, '客户', 'PD1', '销售部', 'E0', '张三', 'F', 50, 50, 20, "
            "20, 30, :jf, :dx, 0, '零售', 'TILL-01')",
            {{"id", id}, {"dw", customer}, {"jf", points}, {"dx", paidByPoints}});
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            sql("insert into XTD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, XS, DJ, JE, XSCB, CBJJ, YXQX, "
                "YXQZ, SCRQ) values (:id, :nb, :nb, :yp, :yp, :cb, 'K1', '常温库', :ph, :rk, :sl, :sl, 10, :je, :cost, 5, "
                "360, '2026-01-31 00:00:00', '2024-01-01 00:00:00')",
                {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"cb", l.cb}, {"ph", l.scph}, {"rk", l.rkph},
                 {"sl", l.sl}, {"je", l.sl * 10}, {"cost", l.xscb}});
        }
        sql("insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('XTD', :id, 'U1', :code, 1, 'F'), "
            "('XSD', :id, 'U2', :other, 1, 'F')",
            {{"id", id}, {"code", "C" + id}, {"other", "D" + id}});
    }
    QString stock(const char* ypbm, const char* scph, const char* rkph)
    {
        db::Query s(conn(), "select KCSL, KYSL, KCJE, CBJJ from KC_KCDTB where YPBM=:yp and SCPH=:ph and RKPH=:rk");
        s.bind("yp", ypbm).bind("ph", scph).bind("rk", rkph).exec();
        if (!s.next())
            return "none";
        return QString("%1/%2/%3/%4").arg(s.value(0).toDouble()).arg(s.value(1).toDouble()).arg(s.value(2).toDouble()).arg(
            s.value(3).toDouble());
    }
    QString member(const char* code)
    {
        db::Query m(conn(), "select YINFYE, LJXF, LJJF, DXJF, SYJF from BM_WLDW where BM=:bm");
        m.bind("bm", code).exec();
        if (!m.next())
            return "none";
        QStringList f;
        for (int i = 0; i < 5; ++i)
            f << QString::number(m.value(i).toDouble());
        return f.join('/');
    }
    QString state(const QString& id)
    {
        db::Query h(conn(), "select SH, SHR from XTD_ZB where ID=:id");
        h.bind("id", id).exec();
        return h.next() ? h.value(0).toString().trimmed() + "/" + h.value(1).toString().trimmed() : QString("none");
    }
    TillReturnRules rules;
};

}  // namespace

// The stock comes back at the lines' cost of sale, the customer is owed what stays open, the
// member's totals go back, the trace codes of the return (only) are approved, the header claimed.
TEST_P(TillReturnPostingTest, StockBackOwedAmountAndMemberTotals)
{
    store("T1", {{"Y1", "A", "B1", "R1", 2, 12}, {"Y2", "M", "B2", "R2", 1, 10}, {"Y3", "N", "", "", 1, 0}});
    ASSERT_TRUE(ApproveTillReturn(conn(), rules, "T1"));
    EXPECT_EQ(state("T1"), "T/张三");
    EXPECT_EQ(stock("Y1", "B1", "R1"), "7/7/37/5.29");
    EXPECT_EQ(stock("Y2", "B2", "R2"), "4/4/40/10");
    EXPECT_EQ(stock("Y3", "", ""), "none");
    EXPECT_EQ(member("C1"), "30/50/45/0/45");
    EXPECT_EQ(db::scalar(conn(), "select SH from JG_JGDTB where DJLX='XTD'").toString(), "T");
    EXPECT_EQ(db::scalar(conn(), "select SH from JG_JGDTB where DJLX='XSD'").toString(), "F");
    // Approved once: a second approval finds nothing to claim and moves nothing.
    EXPECT_FALSE(ApproveTillReturn(conn(), rules, "T1"));
    EXPECT_EQ(stock("Y1", "B1", "R1"), "7/7/37/5.29");
}

// Lines not kept in stock move no row; two lines of one row add up on it; a batch gone from the
// warehouse is made with the return's receipt date; a row at or below zero keeps its average cost;
// a batch line without receipt batch posts to "XTD_POS" + the number under RKPH_Auto, else to none.
TEST_P(TillReturnPostingTest, StockRowsByLine)
{
    const struct {
        const char* name;
        QList<Line> lines;
        bool autoBatch;
        const char* ypbm;
        const char* scph;
        const char* rkph;
        const char* after;
        bool made;
    } cases[] = {
        {"all not stocked", {{"Y3", "N", "", "", 1, 0}, {"Y3", "N", "", "", 2, 0}}, false, "Y3", "", "", "none", false},
        {"two lines of one row", {{"Y1", "A", "B1", "R1", 1, 5}, {"Y1", "A", "B1", "R1", 2, 10}}, false, "Y1", "B1", "R1", "8/8/40/5", false},
        {"a new row", {{"Y1", "A", "B7", "R7", 2, 8}}, false, "Y1", "B7", "R7", "2/2/8/4", true},
        {"below zero keeps its cost", {{"Y2", "M", "B9", "R9", 2, 14}}, false, "Y2", "B9", "R9", "-3/-3/-21/7", false},
        {"no receipt batch, by rule", {{"Y1", "A", "B8", "", 1, 5}}, true, "Y1", "B8", "XTD_POS%1", "1/1/5/5", true},
        {"no receipt batch, none", {{"Y1", "A", "B8", "", 1, 5}}, false, "Y1", "B8", "", "1/1/5/5", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("S%1").arg(++n);
        rules.automaticReceiptBatches = c.autoBatch;
        store(id, c.lines, "K1", 0);
        ASSERT_TRUE(ApproveTillReturn(conn(), rules, id));
        const QString rkph = QString(c.rkph).contains("%1") ? QString(c.rkph).arg(id) : QString(c.rkph);
        EXPECT_EQ(stock(c.ypbm, c.scph, rkph.toUtf8().constData()), c.after);
        if (c.made) {
            EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select RKRQ from KC_KCDTB where YPBM=:yp and SCPH=:ph and RKPH=:rk",
                                                {{"yp", c.ypbm}, {"ph", c.scph}, {"rk", rkph}})),
                      QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        }
        if (QString(c.rkph).contains("%1")) {
            EXPECT_EQ(db::scalar(conn(), "select RKPH from XTD_MX where ID=:id", {{"id", id}}).toString(), rkph)
                << "the line keeps its receipt batch";
        }
        EXPECT_EQ(state(id), "T/张三");
        sql("delete from KC_KCDTB where SCPH in ('B7', 'B8')");
        sql("update KC_KCDTB set KCSL=5, KYSL=5, KCJE=25, CBJJ=5 where YPBM='Y1' and SCPH='B1'");
        sql("update KC_KCDTB set KCSL=-5, KYSL=-5, KCJE=-35, CBJJ=7 where YPBM='Y2' and SCPH='B9'");
    }
    EXPECT_EQ(member("K1"), "180/0/0/0/0") << "every return's open amount is owed";
}

// A member left with fewer points than the return takes back refuses the posting when the return
// paid by points; nothing of it stays.
TEST_P(TillReturnPostingTest, PointsShortRefuseThePosting)
{
    sql("update BM_WLDW set LJJF=2, SYJF=2 where BM='C1'");
    store("P1", {{"Y1", "A", "B1", "R1", 1, 5}}, "C1", 5, 1);
    EXPECT_THROW(ApproveTillReturn(conn(), rules, "P1"), std::exception);
    EXPECT_EQ(state("P1"), "F/");
    EXPECT_EQ(stock("Y1", "B1", "R1"), "5/5/25/5");
}

// A return of a sale brings back at most what the sale sold of each medicine and batch less its
// approved returns; the posting refuses the rest even when the save let it through.
TEST_P(TillReturnPostingTest, NothingBeyondTheSale)
{
    sql("insert into XSD_ZB (ID, RQ, DWBM, SH) values ('X1', '2024-05-06 08:00:00', 'K1', 'T')");
    sql("insert into XSD_MX (ID, NB, XH, YPBM, SCPH, SL) values ('X1', 1, 1, 'Y1', 'B1', 3), ('X1', 2, 2, 'Y1', 'B2', 1)");
    const struct {
        QList<ReturnedQuantity> back;
        bool beyond;
    } cases[] = {
        {{{"Y1", "B1", 3}}, false},
        {{{"Y1", "B1", 2}, {"Y1", "B1", 2}}, true},
        {{{"Y1", "B2", 1}, {"Y1", "B1", 1}}, false},
        {{{"Y2", "B1", 1}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReturnBeyondSale(conn(), "X1", "R0", c.back), c.beyond);
    store("R1", {{"Y1", "A", "B1", "R1", 2, 10}}, "K1", 0);
    store("R2", {{"Y1", "A", "B1", "R1", 2, 10}}, "K1", 0);
    sql("update XTD_ZB set ID_XSD='X1'");
    ASSERT_TRUE(ApproveTillReturn(conn(), rules, "R1"));
    EXPECT_TRUE(ReturnBeyondSale(conn(), "X1", "R2", {{"Y1", "B1", 2}}));
    EXPECT_FALSE(ReturnBeyondSale(conn(), "X1", "R2", {{"Y1", "B1", 1}}));
    EXPECT_THROW(ApproveTillReturn(conn(), rules, "R2"), PostingError);
    EXPECT_EQ(state("R2"), "F/");
    EXPECT_EQ(stock("Y1", "B1", "R1"), "7/7/35/5");
}

// Two tills approving one return: one posts, the other finds it approved; two returns of one batch
// at once: the stock is the sum of both.
TEST_P(TillReturnPostingTest, TwoTillsAtOnce)
{
    store("A1", {{"Y1", "A", "B1", "R1", 2, 10}}, "K1", 0);
    store("A2", {{"Y1", "A", "B1", "R1", 3, 15}}, "K1", 0);
    auto approveOn = [this](const QString& id, bool& result) {
        db::Connection other;
        other.open(database().params());
        result = ApproveTillReturn(other, rules, id);
        other.close();
    };
    bool first = false, second = false;
    {
        std::thread a([&] { approveOn("A1", first); });
        std::thread b([&] { approveOn("A1", second); });
        a.join();
        b.join();
    }
    EXPECT_NE(first, second) << "exactly one posts";
    EXPECT_EQ(stock("Y1", "B1", "R1"), "7/7/35/5");
    {
        bool third = false;
        std::thread a([&] { approveOn("A2", third); });
        a.join();
        EXPECT_TRUE(third);
    }
    EXPECT_EQ(stock("Y1", "B1", "R1"), "10/10/50/5");
}

// Two tills refunding one return: the till whose call is out holds the claim and the other sends
// nothing; once the first has posted, the other finds the return approved.
TEST_P(TillReturnPostingTest, OneRefundBetweenTwoTills)
{
    store("A1", {{"Y1", "A", "B1", "R1", 2, 10}}, "K1", 0);
    const QVariantMap record{{"PersonCode", "P1"}, {"SettlementNumber", "N-1"}};
    db::Connection other;
    other.open(database().params());
    {
        TillReturnRefund first(conn(), "A1", insurance::kNational, record);
        TillReturnRefund second(other, "A1", insurance::kNational, record);
        int calls = 0;
        auto refunds = [&](const QVariantMap&, SettlementOutcome&) { return ++calls > 0; };
        TillReturnRefund::Start secondStart = TillReturnRefund::Start::Go;
        bool secondGoes = true;
        ASSERT_TRUE(first.refund([&](const QVariantMap&, SettlementOutcome& out) {
            ++calls;
            secondGoes = second.refund(refunds, &secondStart);
            out.BusinessSequence = "M-2";
            return true;
        }));
        EXPECT_FALSE(secondGoes);
        EXPECT_EQ(secondStart, TillReturnRefund::Start::Changed);
        ASSERT_TRUE(ApproveTillReturn(conn(), rules, "A1", [&] { first.writeInPosting(); }));
        EXPECT_FALSE(second.refund(refunds, &secondStart));
        EXPECT_EQ(secondStart, TillReturnRefund::Start::Changed);
        EXPECT_EQ(calls, 1) << "one refund";
    }
    other.close();
    EXPECT_EQ(db::scalar(conn(), "select Status from YB_JSXX where DJLX='XTD' and DJID='A1'").toString().trimmed(), "1");
    EXPECT_EQ(db::scalar(conn(), "select HM from XSD_WBJL where DJID='A1'").toString(), "M-2");
}

// The vendor of a killed approval, by the return's number: "N…" the national platform.
QString KilledVendor(const QString& id) { return id.startsWith(u'N') ? insurance::kNational : QStringLiteral("东软(兵团)"); }

// The child's half of the killed approval: refunds (the vendor accepts), then halts at the first
// stock line of the posting, its transaction open.
TEST(TillReturnRefundChild, RefundsThenPostsUntilKilled)
{
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "only as the child of AKilledApprovalRefundsOnce";
    db::Connection c;
    c.open(order->params);
    TillReturnRules r = MakeTillReturnRules(SystemSettings{});
    r.sessionDate = QDate(2024, 5, 6);
    r.approver = QStringLiteral("张三");
    r.stockDept = QStringLiteral("PD1");
    TillReturnRefund refund(c, order->document, KilledVendor(order->document),
                            {{"PersonCode", "P1"}, {"SettlementNumber", "N-1"}});
    ASSERT_TRUE(refund.refund([](const QVariantMap&, SettlementOutcome& out) {
        out.SettlementNumber = "N-2";
        out.BusinessSequence = "M-2";
        out.balance = 12.5;
        return true;
    }));
    testkit::HaltAtStockLine(order->haltAt);
    ApproveTillReturn(c, r, order->document, [&] { refund.writeInPosting(); });
    documents::SetStockLineHookForTests({});
    FAIL() << "the posting was not halted";
}

// The till killed after the vendor refunded and before the posting's commit: the refund stays
// journaled, nothing of the posting stays, and the next approval posts without asking the vendor
// again (national: no second cancellation, the cancellation's settlement kept).
TEST_P(TillReturnPostingTest, AKilledApprovalRefundsOnce)
{
    const struct {
        const char* id;
        const char* status;
        const char* number;
    } cases[] = {
        {"N1", "1", "N-2"},
        {"R1", "0", "N-1"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.id);
        sql("update KC_KCDTB set KCSL=5, KYSL=5, KCJE=25, CBJJ=5 where YPBM='Y1' and SCPH='B1'");
        store(k.id, {{"Y1", "A", "B1", "R1", 2, 10}}, "K1", 0);
        ASSERT_TRUE(testkit::KillPostingMidway(database().params(), k.id, 1, "TillReturnRefundChild.RefundsThenPostsUntilKilled"));
        EXPECT_EQ(state(k.id), "F/");
        EXPECT_EQ(stock("Y1", "B1", "R1"), "5/5/25/5");
        EXPECT_EQ(db::scalar(conn(), "select ZT from XSD_WBJL where DJID=:id", {{"id", k.id}}).toString().trimmed(), "1")
            << "the refund journaled";

        const QString vendor = KilledVendor(k.id);
        TillReturnRefund again(conn(), k.id, vendor, {{"PersonCode", "P1"}, {"SettlementNumber", "N-1"}});
        int calls = 0;
        TillReturnRefund::Start start = TillReturnRefund::Start::Go;
        ASSERT_TRUE(again.refund([&](const QVariantMap&, SettlementOutcome&) { return ++calls > 0; }, &start));
        EXPECT_EQ(start, TillReturnRefund::Start::Refunded);
        EXPECT_EQ(calls, 0) << "not asked again";
        ASSERT_TRUE(ApproveTillReturn(conn(), rules, k.id, [&] { again.writeInPosting(); }));
        EXPECT_EQ(state(k.id), "T/张三");
        EXPECT_EQ(stock("Y1", "B1", "R1"), "7/7/35/5");
        EXPECT_EQ(db::scalar(conn(), "select ZT from XSD_WBJL where DJID=:id", {{"id", k.id}}).toString().trimmed(), "3");
        db::Query row(conn(), "select Status, SettlementNumber, count(*) from YB_JSXX where DJLX='XTD' and DJID=:id "
                              "group by Status, SettlementNumber");
        row.bind("id", k.id).exec();
        ASSERT_TRUE(row.next());
        EXPECT_EQ(row.value(0).toString().trimmed(), k.status);
        EXPECT_EQ(row.value(1).toString().trimmed(), k.number);
        EXPECT_EQ(row.value(2).toInt(), 1);
        EXPECT_FALSE(row.next());
    }
}

// The points a return of a sale takes back: the sale's BCJF (20, doubled that day) in the share
// of its points lines returned, never beyond what its approved returns left.
TEST_P(TillReturnPostingTest, PointsOfASaleReturned)
{
    db::exec(conn(), "insert into XSD_ZB (ID, DWBM, SH, BCJF) values ('S1', 'K1', 'T', 20), ('S0', 'K1', 'T', 0)");
    db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM, SL, JE, JF) values ('S1', 1, 'Y1', 4, 80, 'T'), "
                     "('S1', 2, 'Y2', 1, 20, 'T'), ('S1', 3, 'Y3', 1, 50, 'F'), ('S0', 1, 'Y1', 1, 10, 'T')");
    const struct {
        const char* sale;
        double earlier;  // BCJF of an approved return of the sale; below 0: none
        QList<ReturnedPointsLine> lines;
        double points;
    } cases[] = {
        {"S1", -1, {{40, true}, {50, false}}, 8},
        {"S1", -1, {{80, true}, {20, true}}, 20},
        {"S1", -1, {{10, true}}, 2},
        {"S1", 16, {{40, true}}, 4},
        {"S1", 8, {{20, true}, {50, false}}, 4},
        {"S1", -1, {{50, false}}, 0},
        {"S0", -1, {{10, true}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        db::exec(conn(), "delete from XTD_ZB");
        if (c.earlier >= 0)
            db::exec(conn(), "insert into XTD_ZB (ID, ID_XSD, SH, BCJF) values ('E1', :sale, 'T', :jf)",
                     {{"sale", c.sale}, {"jf", c.earlier}});
        EXPECT_DOUBLE_EQ(ReturnPointsOfSale(conn(), c.sale, "T9", c.lines, 0), c.points);
    }
}

// What a line of a till return still lacks: the last missing item is named.
TEST(TillReturnChecks, LineMissingItems)
{
    const struct {
        ReturnLineFields line;
        bool traceRequired;
        const char* missing;
    } cases[] = {
        {{"N", "F", "F", "", "", "", 0, 0, false}, false, ""},
        {{"A", "F", "F", "", "", "B", 1, 0, false}, false, "仓库"},
        {{"M", "F", "F", "K1", "", "", 0, 0, false}, false, "数量"},
        {{"M", "T", "F", "K1", "", "", 0, 0, false}, false, ""},
        {{"M", "F", "T", "K1", "", "", 1, 0, false}, true, "追溯码"},
        {{"M", "F", "T", "K1", "", "", 1, 0, false}, false, ""},
        {{"A", "F", "F", "K1", "", "", 1, 0, false}, false, "生产批号"},
        {{"M", "F", "F", "", "", "", 1, 360, false}, false, "有效期至"},
        {{"M", "F", "F", "K1", "", "", 1, 360, true}, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReturnLineMissing(c.line, c.traceRequired), QString(c.missing)) << c.missing;
}

INSTANTIATE_BOTH_KINDS(TillReturnPostingTest);
