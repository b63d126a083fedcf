/*
 * Exercises the receiving half of a stock transfer against a real database: the approval takes the
 * goods out of D1/K1, the receipt records who received them and how they travelled, and the
 * acceptance puts them into D2/K2 together with the incoming codes. The fixture seeds one stock
 * row and stores transfer T1; its helpers run one step each and read stock, flags and codes back
 * as short strings, which the tests compare with the constants below the class. The steps depend
 * on each other: approval, receipt, acceptance, and the cancellations in the opposite order. The
 * later tests run steps against each other on two connections, and kill one in a child process, to
 * see that a step is posted wholly or not at all.
 */
#include "TransferReceipt.h"

#include "DataModuleTest.h"
#include "GoodsDocument.h"
#include "KilledPosting.h"
#include "StockPosting.h"
#include "db/Db.h"
#include "docs/Balances.h"
#include "db/RowSet.h"
#include "session/Rights.h"
#include "session/SystemSettings.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace inventory;
using namespace documents;

namespace {

// The day handed to the receipt and the acceptance. It lies one day after the transfer's own date,
// so the receipt day 2024-03-01 expected in D2's stock row cannot have come from here.
const QDateTime kDay(QDate(2024, 3, 2), QTime(0, 0));

// Two stores under a confirmed receipt: D1 (warehouse K1) sends to D2 (warehouse K2). Y1 is kept
// by batch (P1, receipt batch R1); Y3 is not stocked. Y1 lies at H-9 in K2.
class TransferReceiptTest : public testkit::DataModuleTest {
protected:
    // The base runs first because the lines below use what it sets up. PriceDecimals is set before
    // TransferSettingsOf reads the settings; receiptRequired is then set on the fixture's own
    // settings, which kind() and accept() use.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 2;
        // D201 is a section below D2 and has no warehouse of its own in these tests. Goods sent to
        // it are expected in D2's stock.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店甲', '*', 0, '自营', 'T'), "
                         "('D2', '门店乙', '*', 0, '自营', 'T'), ('D201', '乙店诊室', 'D2', 1, '科室', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG, HWBH) values "
                         "('Y1', '阿莫西林', 'T', 360, 'A', 'YP-1'), ('Y3', '棉签', 'T', 0, 'N', '')");
        // The place a new stock row of Y1 in D2/K2 takes when the transfer line names none.
        db::exec(conn(), "insert into YP_HWBH (BMBM, CKBM, CKMC, YPBM, HWBH) values ('D2', 'K2', '乙库', 'Y1', 'H-9')");
        settings = TransferSettingsOf(dm->Settings);
        settings.receiptRequired = true;
        // The starting stock: 10 pieces worth 100 at a unit cost of 10. The transfer takes 4 worth
        // 40 out of it and leaves 6 worth 60.
        row("D1", "K1", 10, 100, 10);
    }

    // Built anew at each call, so a test that changes the settings gets rules that match them at
    // its next approval.
    DocKind kind()
    {
        DocKind k(TransferKind());
        UseTransferRules(k, settings);
        return k;
    }
    // A stored transfer of 4 Y1 (out value 40, amount 48) and 5 Y3, from D1/K1 to 'to'/K2, with two
    // outgoing codes of the Y1 line.
    void store(const QString& id = "T1", const char* to = "D2")
    {
        // The header starts with SH, QR and YS at 'F', so each test takes the transfer through its
        // steps itself. The date stored here is the receipt day that the goods later show in D2.
        db::exec(conn(), "insert into DBD_ZB (ID, RQ, DCBMBM, DCCKBM, DCCKMC, DRBMBM, DRCKBM, DRCKMC, JBRBM, ZDR, SH, "
                         "QR, YS) values (:id, :rq, 'D1', 'K1', '甲库', :to, 'K2', '乙库', 'E0', '张三', 'F', 'F', 'F')",
                 {{"id", id}, {"rq", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}, {"to", to}});
        struct L {
            const char* yp;
            const char* cb;
            double sl, dbcb, je;
        };
        // For Y1, 40 out of 4 pieces is the cost of 10 at which they leave D1, and 48 out of 4 is
        // the 12 at which they enter D2. The two differ, so a posting that mixed up the two values
        // would show in rows().
        const L lines[] = {{"Y1", "A", 4, 40, 48}, {"Y3", "N", 5, 5, 5}};
        for (int i = 0; i < 2; ++i) {
            // A line whose CB is "N" gets an empty batch, receipt batch and UID. Y3 is such a line
            // and never shows up in the expected stock.
            const bool stocked = QString(lines[i].cb) != "N";
            db::exec(conn(), "insert into DBD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, CBJJ, DBCB, SCRQ, "
                             "YXQZ, YXQX, DWBM, DWMC, UID) values (:id, :nb, :nb, :yp, :yp, :cb, :ph, :rk, :sl, 1, :je, "
                             "1, :cbv, :scrq, :yxqz, :yxqx, 'S1', '甲供', :uid)",
                     {{"id", id}, {"nb", i + 1}, {"yp", lines[i].yp}, {"cb", lines[i].cb},
                      {"ph", stocked ? "P1" : ""}, {"rk", stocked ? "R1" : ""}, {"sl", lines[i].sl},
                      {"je", lines[i].je}, {"cbv", lines[i].dbcb},
                      {"scrq", QDateTime(QDate(2023, 1, 1), QTime(0, 0))},
                      {"yxqz", QDateTime(QDate(2025, 1, 1), QTime(0, 0))}, {"yxqx", stocked ? 24 : 0},
                      {"uid", stocked ? "U1" : ""}});
        }
        // The codes share UID U1 with the Y1 line. They are stamped 09:00, while kOneSet expects
        // the incoming ones at 10:00, so copying the stamp unchanged would fail. The numbering
        // gives 81000000000001 and 81000000000002.
        for (int i = 1; i <= 2; ++i)
            db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, BMBM, YPBM, SCPH, RKPH, UID, CODE, NB, ZT, SH, SJ, CZY) "
                             "values ('DCD', :id, 'D1', 'Y1', 'P1', 'R1', 'U1', :code, :nb, 2, 'F', :sj, '张三')",
                     {{"id", id}, {"code", QString("8100000000000%1").arg(i)}, {"nb", i},
                      {"sj", QDateTime(QDate(2024, 3, 1), QTime(9, 0))}});
    }
    // KYSL gets the same number as KCSL, so nothing is reserved at the start. Place OLD, supplier
    // S0 and the day 2020-01-01 differ from what the transfer brings; a test can therefore tell a
    // value that was kept from one that was overwritten.
    void row(const char* dept, const char* ck, double kcsl, double kcje, double cbjj)
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH, RKRQ, "
                         "DWBM, ZT, YXQZ) values (:bm, :ck, '库', 'Y1', 'P1', 'R1', :sl, :sl, :je, :cb, 'OLD', :rq, 'S0', "
                         "0, :yxqz)",
                 {{"bm", dept}, {"ck", ck}, {"sl", kcsl}, {"je", kcje}, {"cb", cbjj},
                  {"rq", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}, {"yxqz", QDateTime(QDate(2025, 1, 1), QTime(0, 0))}});
    }
    // Each stock row as "dept/warehouse/receipt:KCSL/KYSL/KCJE/CBJJ location receipt day supplier".
    QString rows()
    {
        QStringList out;
        // Ordering by department and warehouse puts D1's row before D2's, as the constants expect.
        // Two rows in one warehouse would have no fixed order, so the tests keep to one each. Rows
        // with quantity 0 are listed too.
        db::Query s(conn(), "select BMBM, CKBM, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH, RKRQ, DWBM from KC_KCDTB "
                            "order by BMBM, CKBM");
        s.exec();
        while (s.next()) {
            QStringList f;
            // Columns 3 to 6 go through a double, so the text does not depend on the decimals the
            // database returns: 10.00 prints as 10, and 11.6 stays 11.6.
            for (int i = 3; i <= 6; ++i)
                f << QString::number(s.value(i).toDouble());
            out << QString("%1/%2/%3:%4 %5 %6 %7")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(), f.join('/'),
                            s.value(7).toString(), db::toDateTime(s.value(8)).date().toString("yyyy-MM-dd"),
                            s.value(9).toString());
        }
        return out.join(" | ");
    }
    // SH/QR/YS/QRR/YSR of the header.
    QString state(const QString& id = "T1")
    {
        db::Query q(conn(), "select SH, QR, YS, QRR, YSR from DBD_ZB where ID=:id");
        q.bind("id", id).exec();
        // A missing header gives an empty string. A person not yet entered is null and prints as
        // nothing, so a transfer that is only approved reads "T/F/F//".
        if (!q.next())
            return {};
        QStringList f;
        for (int i = 0; i < 5; ++i)
            f << q.value(i).toString();
        return f.join('/');
    }
    // The incoming codes as "dept/receipt/code/ZT/SH/hh:mm".
    QStringList incoming()
    {
        QStringList out;
        // The 'DRD' filter leaves out the outgoing codes, which store() writes as 'DCD' into the
        // same table.
        db::Query q(conn(), "select BMBM, RKPH, CODE, ZT, SH, SJ from JG_JGDTB where DJLX='DRD' order by NB");
        q.exec();
        while (q.next())
            out << QString("%1/%2/%3/%4/%5/%6")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString(), db::toDateTime(q.value(5)).toString("hh:mm"));
        return out;
    }
    bool approve(bool yes)
    {
        // The document is built and loaded again for each call, so it works on the flags as they
        // stand in the database after the steps before it. Just the success is returned; the
        // reason for a refusal is lost here.
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), kind());
        d.Load("T1");
        return (yes ? d.Approve(nullptr) : d.Unapprove(nullptr)).ok;
    }
    // The refusal of a step, empty when it went through.
    QString receipt(bool receive, const QString& op = "李四", const ReceiptTransport& t = {},
                    const QList<ReceivingLineEdit>& lines = {})
    {
        // PostingError is the refusal a test compares by its text. An exception of another type
        // passes through and fails the test, so it cannot be taken for a refusal.
        try {
            ConfirmTransferReceipt(conn(), "T1", receive, op, kDay, t, lines);
        } catch (const PostingError& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    QString accept(bool yes, const QString& op = "王五", const QList<ReceivingLineEdit>& lines = {})
    {
        // The fixture's settings are passed at each call, so allowNegative set in the middle of a
        // test counts from the next call on.
        try {
            PostTransferAcceptance(conn(), settings, "T1", yes, op, kDay, lines);
        } catch (const PostingError& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    TransferSettings settings;
};

const QString kOutBefore = "D1/K1/R1:10/10/100/10 OLD 2020-01-01 S0";
// After the approval: 10 - 4 = 6 pieces and 100 - 40 = 60, still at unit cost 10. There is no row
// for D2 yet, because the goods are on their way.
const QString kInTransit = "D1/K1/R1:6/6/60/10 OLD 2020-01-01 S0";
// After the acceptance: 4 pieces worth 48 at 48 / 4 = 12. The place comes from the medicine's
// entry for K2, the supplier S1 from the transfer line.
const QString kInStock = kInTransit + " | D2/K2/R1:4/4/48/12 H-9 2024-03-01 S1";
// Both codes booked under D2 with ZT 1, where the outgoing ones have ZT 2. The comparison covers
// the whole list, so a second set from a repeated acceptance would fail it.
const QStringList kOneSet = {"D2/R1/81000000000001/1/T/10:00", "D2/R1/81000000000002/1/T/10:00"};

// The whole way and back: the goods leave at approval, arrive in stock once at acceptance and
// every cancellation takes back exactly its step.
TEST_P(TransferReceiptTest, ApprovalReceiptAcceptanceAndTheirCancellations)
{
    store();
    ASSERT_TRUE(approve(true));
    EXPECT_EQ(rows(), kInTransit);
    EXPECT_EQ(state(), "T/F/F//");

    // The two times are given as text without seconds and are checked further down as real
    // date-times in the header.
    ReceiptTransport t{true, "冷藏车", "2024-03-01 08:30", "2024-03-01 15:00"};
    // The edit addresses the line by its number 1. The empty HWBM names no place, so the
    // acceptance later falls back to H-9.
    EXPECT_EQ(receipt(true, "李四", t, {{1, {{"QYWD", 4.5}, {"DHWD", 6}, {"HWBM", ""}}}}), "");
    EXPECT_EQ(rows(), kInTransit);  // the receipt moves no stock
    EXPECT_EQ(state(), "T/T/F/李四/");
    EXPECT_EQ(incoming(), QStringList{});
    {
        db::Query q(conn(), "select YSGJ, QYSJ, DHSJ, QRRQ from DBD_ZB where ID='T1'");
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "冷藏车");
        EXPECT_EQ(db::toDateTime(q.value(1)), QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
        EXPECT_EQ(db::toDateTime(q.value(2)), QDateTime(QDate(2024, 3, 1), QTime(15, 0)));
        // The day of the receipt is the one passed in, whereas the arrival time above comes from
        // the transport data.
        EXPECT_EQ(db::toDateTime(q.value(3)).date(), kDay.date());
        EXPECT_DOUBLE_EQ(db::scalar(conn(), "select QYWD from DBD_MX where NB=1").toDouble(), 4.5);
        EXPECT_DOUBLE_EQ(db::scalar(conn(), "select DHWD from DBD_MX where NB=1").toDouble(), 6);
    }

    const QList<ReceivingLineEdit> inspection{{1, {{"CY_WG", "合格"}, {"HGSL", 4}, {"YSJL", "合格"}, {"YSR2", "赵六"}}},
                                              {2, {{"YSJL", "不合格"}}}};
    EXPECT_EQ(accept(true, "王五", inspection), "");
    EXPECT_EQ(rows(), kInStock);
    EXPECT_EQ(state(), "T/T/T/李四/王五");
    EXPECT_EQ(incoming(), kOneSet);
    EXPECT_EQ(db::scalar(conn(), "select YSR2 from DBD_MX where NB=1").toString(), "赵六");
    EXPECT_EQ(db::scalar(conn(), "select YSJL from DBD_MX where NB=2").toString(), "不合格");

    // Cancelled and accepted again: still one row of 4 and one set of codes.
    EXPECT_EQ(accept(false), "");
    // The cancellation takes the 4 pieces out again but leaves the emptied row, with its unit
    // cost, place, day and supplier. Accepting again refills that row instead of adding another.
    EXPECT_EQ(rows(), kInTransit + " | D2/K2/R1:0/0/0/12 H-9 2024-03-01 S1");
    EXPECT_EQ(incoming(), QStringList{});
    // YS returns to F while the person who last handled the acceptance stays in the header. The
    // flag, not the name, tells whether the transfer is accepted.
    EXPECT_EQ(state(), "T/T/F/李四/王五");
    EXPECT_EQ(accept(true), "");
    EXPECT_EQ(rows(), kInStock);
    EXPECT_EQ(incoming(), kOneSet);

    // Back to the start.
    EXPECT_EQ(accept(false), "");
    // Possible only now that the acceptance is cancelled. The person cancelling replaces the one
    // who had received the goods.
    EXPECT_EQ(receipt(false, "孙七"), "");
    EXPECT_EQ(state(), "T/F/F/孙七/王五");
    // The cancellation keeps transport and temperatures.
    EXPECT_EQ(db::scalar(conn(), "select YSGJ from DBD_ZB").toString(), "冷藏车");
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select DHWD from DBD_MX where NB=1").toDouble(), 6);
    ASSERT_TRUE(approve(false));
    // D1 is back at 6 + 4 = 10 pieces and 60 + 40 = 100, while D2 keeps its emptied row.
    EXPECT_EQ(rows(), kOutBefore + " | D2/K2/R1:0/0/0/12 H-9 2024-03-01 S1");
    // The first five characters are the three flags with their slashes; the names behind them
    // remain and are not compared.
    EXPECT_EQ(state().left(5), "F/F/F");
}

// Each step refused out of its order changes nothing.
TEST_P(TransferReceiptTest, StepsOutOfOrderAreRefused)
{
    const QString approvalChanged = "当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！";
    const QString receiptChanged = "当前单据的调入收货状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！";
    const QString acceptanceChanged = "当前单据的调入验收状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！";
    struct Case {
        const char* name;
        const char* stored;  // SH/QR/YS as stored
        int step;            // 0 receive, 1 cancel the receipt, 2 accept, 3 cancel the acceptance
        QString refusal;
    };
    // The refusal names the step whose flag does not fit. FTF is refused for its approval although
    // its receipt flag is right, and cancelling the receipt of an accepted transfer has a text of
    // its own.
    const Case cases[] = {
        {"receipt of an unapproved transfer", "FFF", 0, approvalChanged},
        {"second receipt", "TTF", 0, receiptChanged},
        {"receipt cancel of an accepted transfer", "TTT", 1, kAcceptedBeforeReceiptCancel},
        {"receipt cancel of one not received", "TFF", 1, receiptChanged},
        {"acceptance before the receipt", "TFF", 2, receiptChanged},
        {"second acceptance", "TTT", 2, acceptanceChanged},
        {"acceptance cancel of one not accepted", "TTF", 3, acceptanceChanged},
        {"acceptance of an unapproved transfer", "FTF", 2, approvalChanged},
    };
    store();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are written straight into the table without posting anything, so the stock
        // stays at kOutBefore in each case. Clearing both names lets the expected state end in
        // "//".
        db::exec(conn(), "update DBD_ZB set SH=:sh, QR=:qr, YS=:ys, QRR=null, YSR=null",
                 {{"sh", QString(c.stored[0])}, {"qr", QString(c.stored[1])}, {"ys", QString(c.stored[2])}});
        // Steps 0 and 1 go to the receipt, 2 and 3 to the acceptance; the even number of each pair
        // performs the step and the odd one cancels it.
        const QString got = c.step < 2 ? receipt(c.step == 0) : accept(c.step == 2);
        EXPECT_EQ(got, c.refusal);
        EXPECT_EQ(state(), QString("%1/%2/%3//").arg(c.stored[0]).arg(c.stored[1]).arg(c.stored[2]));
        EXPECT_EQ(rows(), kOutBefore);
    }
}

TEST_P(TransferReceiptTest, CancellingAfterTheGoodsWereSoldIsRefusedWhole)
{
    store();
    ASSERT_TRUE(approve(true));
    ASSERT_EQ(receipt(true), "");
    ASSERT_EQ(accept(true), "");
    // Three of the four pieces are sold, which leaves 1 worth 12.
    db::exec(conn(), "update KC_KCDTB set KCSL=1, KYSL=1, KCJE=12 where BMBM='D2'");
    // Taking back 4 from 1 would leave -3. The message shows the quantity available now, 1, and
    // the checks below show that flags, stock and codes are untouched.
    EXPECT_EQ(accept(false), "取消验收后，调入仓库当前行药品的可用库存数量(1)将为负数！");
    EXPECT_EQ(state(), "T/T/T/李四/王五");
    EXPECT_EQ(rows(), kInTransit + " | D2/K2/R1:1/1/12/12 H-9 2024-03-01 S1");
    EXPECT_EQ(incoming(), kOneSet);
    // With negative stock allowed it goes through.
    settings.allowNegative = true;
    EXPECT_EQ(accept(false), "");
    // 1 - 4 = -3 pieces and 12 - 48 = -36, at the unchanged unit cost of 12.
    EXPECT_EQ(rows(), kInTransit + " | D2/K2/R1:-3/-3/-36/12 H-9 2024-03-01 S1");
}

// The line's location wins over the row's, an empty one keeps the row's; a clinic section's goods
// go to its parent department, which owns the codes too; the row's dates and supplier follow.
TEST_P(TransferReceiptTest, WhereTheGoodsGo)
{
    struct Case {
        const char* name;
        const char* to;
        bool rowBefore;
        const char* lineLocation;
        QString inRow;
    };
    // With a row already there, 1 piece worth 10 and 4 worth 48 make 5 worth 58, and the unit cost
    // becomes 58 / 5 = 11.6. Receipt day and supplier then come from the transfer even where the
    // place OLD is kept.
    const Case cases[] = {
        {"a new row at the medicine's place", "D2", false, "", "D2/K2/R1:4/4/48/12 H-9 2024-03-01 S1"},
        {"a new row at the line's place", "D2", false, "A-1", "D2/K2/R1:4/4/48/12 A-1 2024-03-01 S1"},
        {"an existing row keeps its place, gets the dates", "D2", true, "", "D2/K2/R1:5/5/58/11.6 OLD 2024-03-01 S1"},
        {"an existing row takes the line's place", "D2", true, "A-1", "D2/K2/R1:5/5/58/11.6 A-1 2024-03-01 S1"},
        {"a clinic section's goods go to its department", "D201", false, "", "D2/K2/R1:4/4/48/12 H-9 2024-03-01 S1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case stores T1 again, so its tables are emptied first. The medicine's place for K2
        // is not among them and holds for each case.
        for (const char* t : {"KC_KCDTB", "DBD_ZB", "DBD_MX", "JG_JGDTB"})
            db::exec(conn(), QString("delete from %1").arg(t));
        row("D1", "K1", 10, 100, 10);
        if (c.rowBefore)
            row("D2", "K2", 1, 10, 10);
        store("T1", c.to);
        ASSERT_TRUE(approve(true));
        // The line's place arrives with the receipt, and the acceptance below applies it to the
        // stock row.
        ASSERT_EQ(receipt(true, "李四", {}, {{1, {{"HWBM", c.lineLocation}}}}), "");
        EXPECT_EQ(accept(true), "");
        EXPECT_EQ(rows(), kInTransit + " | " + c.inRow);
        EXPECT_EQ(incoming(), kOneSet);
    }
}

// A bad column name never reaches the statement.
TEST_P(TransferReceiptTest, OnlyReceivingColumnsAreWritten)
{
    store();
    ASSERT_TRUE(approve(true));
    // SL is a column of the line but not one the receiving side may write. The call throws
    // std::invalid_argument, not a PostingError, and must do so before it sets the receipt flag,
    // as the next check shows.
    EXPECT_THROW(ConfirmTransferReceipt(conn(), "T1", true, "李四", kDay, {}, {{1, {{"SL", 100}}}}),
                 std::invalid_argument);
    EXPECT_EQ(state(), "T/F/F//");
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select SL from DBD_MX where NB=1").toDouble(), 4);
}

TEST_P(TransferReceiptTest, TwoConnectionsAcceptingPostOnce)
{
    store();
    ASSERT_TRUE(approve(true));
    ASSERT_EQ(receipt(true), "");
    std::atomic<int> succeeded{0};
    // Both threads connect first and then wait for each other, so the two acceptances start as
    // close together as possible.
    std::latch ready(2);
    auto work = [&] {
        auto c = database().connect();
        ready.arrive_and_wait();
        try {
            // The loser must end in a PostingError, which is swallowed. An exception of another
            // type would leave the thread function and terminate the test program.
            PostTransferAcceptance(*c, settings, "T1", true, "王五", kDay);
            ++succeeded;
        } catch (const PostingError&) {
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    // Posted twice, D2 would hold 8 pieces; the stock and the single set of codes show what the
    // counter alone cannot.
    EXPECT_EQ(rows(), kInStock);
    EXPECT_EQ(incoming(), kOneSet);
}

// The acceptance and the transfer's unapproval at once: one of them wins, the stock agrees with
// the flags.
TEST_P(TransferReceiptTest, AcceptanceAgainstUnapprovalOneWins)
{
    // Which side wins depends on timing, so several rounds give both outcomes a chance. Each round
    // starts from emptied tables.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        for (const char* t : {"KC_KCDTB", "DBD_ZB", "DBD_MX", "JG_JGDTB"})
            db::exec(conn(), QString("delete from %1").arg(t));
        row("D1", "K1", 10, 100, 10);
        store();
        ASSERT_TRUE(approve(true));
        ASSERT_EQ(receipt(true), "");
        // A receipt cancelled by the unapproving side first, so the unapproval may go through.
        std::latch ready(2);
        std::atomic<bool> accepted{false}, unapproved{false};
        std::thread a([&] {
            auto c = database().connect();
            ready.arrive_and_wait();
            try {
                PostTransferAcceptance(*c, settings, "T1", true, "王五", kDay);
                accepted = true;
            } catch (const PostingError&) {
            }
        });
        std::thread b([&] {
            auto c = database().connect();
            ready.arrive_and_wait();
            try {
                // Refused with a PostingError when the acceptance was first, which ends this side.
                // Once it has gone through, the acceptance finds no receipt and is refused in its
                // turn.
                ConfirmTransferReceipt(*c, "T1", false, "孙七", kDay, {});
                db::Transaction t(*c);
                // The update counts one row only while the transfer is approved, not received and
                // not accepted. The stock is posted in the same transaction, so the flag and the
                // goods change together.
                if (db::exec(*c, "update DBD_ZB set SH='F' where ID='T1' and SH='T' and QR='F' and YS='F'") == 1) {
                    PostTransfer(*c, settings, "T1", false, "孙七", kDay);
                    t.commit();
                    unapproved = true;
                }
            } catch (const PostingError&) {
            }
        });
        a.join();
        b.join();
        // Unequal means exactly one: both succeeding fails the test, and so does neither.
        EXPECT_NE(accepted.load(), unapproved.load());
        if (accepted) {
            EXPECT_EQ(state().left(5), "T/T/T");
            EXPECT_EQ(rows(), kInStock);
        } else {
            EXPECT_EQ(state().left(5), "F/F/F");
            EXPECT_EQ(rows(), kOutBefore);
        }
    }
}

// The lists by state, department and period; a typed department prefix stays within the
// operator's departments.
TEST_P(TransferReceiptTest, ListsByStateDepartmentAndPeriodWithinRights)
{
    // D22 is a store of its own whose code merely starts with D2. A typed "D2" finds it for an
    // administrator, but rights to 'D2' must not.
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D22', '门店丙', '*', 0, '自营', 'T')");
    struct Header {
        const char* id;
        const char* to;
        const char* flags;  // SH QR YS
        int day;
    };
    // A5 is not approved and A6 lies on the 20th, after the period that ends on the 10th, so
    // neither appears in any expected list.
    const Header headers[] = {{"A1", "D2", "TFF", 5}, {"A2", "D22", "TFF", 6}, {"A3", "D2", "TTF", 7},
                              {"A4", "D2", "TTT", 8}, {"A5", "D2", "FFF", 9}, {"A6", "D2", "TFF", 20},
                              {"A7", "D201", "TTF", 9}};
    for (const Header& h : headers)
        db::exec(conn(), "insert into DBD_ZB (ID, RQ, DRBMBM, SH, QR, YS) values (:id, :rq, :to, :sh, :qr, :ys)",
                 {{"id", h.id}, {"rq", QDateTime(QDate(2024, 3, h.day), QTime(12, 0))}, {"to", h.to},
                  {"sh", QString(h.flags[0])}, {"qr", QString(h.flags[1])}, {"ys", QString(h.flags[2])}});
    struct Case {
        ReceivingList list;
        const char* dept;
        const char* rights;  // the operator's departments; empty: administrator
        QStringList ids;
    };
    // "D_" finds nothing, so the underscore is compared as a character and not as a wildcard.
    // Received includes the accepted A4, while AwaitingAcceptance leaves it out.
    const Case cases[] = {
        {ReceivingList::AwaitingReceipt, "%", "", {"A1", "A2"}},
        {ReceivingList::AwaitingReceipt, "D2", "", {"A1", "A2"}},
        {ReceivingList::AwaitingReceipt, "D22", "", {"A2"}},
        {ReceivingList::AwaitingReceipt, "D2", "'D2'", {"A1"}},
        {ReceivingList::AwaitingReceipt, "%", "'D22'", {"A2"}},
        {ReceivingList::AwaitingReceipt, "D_", "", {}},
        {ReceivingList::Received, "%", "", {"A3", "A4", "A7"}},
        {ReceivingList::AwaitingAcceptance, "D2", "'D2','D201'", {"A3", "A7"}},
        {ReceivingList::AwaitingAcceptance, "D20", "", {"A7"}},
        {ReceivingList::Accepted, "%", "'D2'", {"A4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dept) + " " + c.rights);
        dm->LoginName = *c.rights ? "u9" : "admin";
        dm->DeptRights = c.rights;
        const SqlFilter permitted = GetDepartmentFilterSql(*dm, db::Name("DRBMBM"), "and");
        if (*c.rights) {
            // Without this check a filter that came out empty would drop the limit, and a case
            // whose result happens to be the same would still pass.
            ASSERT_FALSE(permitted.isEmpty()) << "the operator is not limited";
        }
        RowSet rows(conn());
        OpenReceivingList(rows, c.list, c.dept, permitted, QDate(2024, 3, 1), QDate(2024, 3, 10));
        QStringList ids;
        for (int r = 0; r < rows.count(); ++r)
            ids << rows.value(r, "ID").toString();
        EXPECT_EQ(ids, c.ids);
    }
}

// Does its work only in the child process that the next test starts. In an ordinary run there is
// no order and it skips itself. It uses plain TEST because it connects with the parameters from
// the order instead of the fixture.
TEST(TransferAcceptanceChild, AcceptsUntilKilled)
{
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "only as the child of AKilledAcceptanceLeavesTheGoodsInTransit";
    db::Connection c;
    c.open(order->params);
    TransferSettings s;
    s.receiptRequired = true;
    testkit::HaltAtStockLine(order->haltAt);
    // The halt armed above should stop the posting inside this call, where the parent kills the
    // process. Reaching FAIL means that the acceptance ran through without stopping.
    PostTransferAcceptance(c, s, order->document, true, "王五", kDay);
    SetStockLineHookForTests({});
    FAIL() << "the acceptance was not halted";
}

TEST_P(TransferReceiptTest, AKilledAcceptanceLeavesTheGoodsInTransit)
{
    store();
    ASSERT_TRUE(approve(true));
    ASSERT_EQ(receipt(true), "");
    // The child is named by its suite and test, so renaming that test breaks this call. The
    // document passed on is T1, stored above in the same database.
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), "T1", 1, "TransferAcceptanceChild.AcceptsUntilKilled"));
    EXPECT_EQ(state(), "T/T/F/李四/");
    EXPECT_EQ(rows(), kInTransit);
    EXPECT_EQ(incoming(), QStringList{});
    // A new acceptance after the kill posts the full 4 pieces once, so the dead process left
    // neither partial stock nor anything that blocks the transfer.
    EXPECT_EQ(accept(true), "");
    EXPECT_EQ(rows(), kInStock);
    EXPECT_EQ(incoming(), kOneSet);
}

}  // namespace

// TEST_P tests are run through an instantiation of their suite, which is why this line belongs to
// the fixture above.
INSTANTIATE_BOTH_KINDS(TransferReceiptTest);
