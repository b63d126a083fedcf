/*
 * Drives the posting of transfers between two stores and compares the stored stock rows, header
 * flags, trace codes and prompts with exact expected text. Most cases follow one path: seed a
 * stock row and an unapproved transfer, approve or unapprove it through GoodsDocument, then read
 * the tables back. The approve step takes the line's cost from the sending row and adds the line's
 * amount to the receiving row, and the unapprove step reverses what was posted. Settings are read
 * when a document is built, so a case has to change them before it acts. Further cases run two
 * connections at once, kill a process midway, or call the line checks and the kind declaration
 * directly.
 */
#include "TransferPosting.h"

#include "DataModuleTest.h"
#include "GoodsDocument.h"
#include "KilledPosting.h"
#include "StockPosting.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Balances.h"
#include "report/MovementKind.h"
#include "session/SystemSettings.h"
#include "ui/WindowRegistry.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace inventory;
using namespace documents;

namespace {

// Positional shorthand for one transfer line: goods, kept-by mark, quantity, cost, amount, and an
// optional uid that ties the line to its trace codes. {"Y1", "A", 4, 40, 48} sends 4 units that
// cost 40 and arrive valued at 48, so the sending row loses 40 and a new receiving row averages 48
// / 4 = 12.
struct Line {
    const char* ypbm;
    const char* cb;
    double sl;
    double dbcb;
    double je;
    const char* uid = "";
};

// Two stores: D1 (warehouse K1) and D2 (warehouse K2). Y1 is kept by batch (P1, receipt batch R1,
// expiry 2025-01-01), Y3 is not stocked. Y1 lies at H-9 in K2 and at YP-1 by its own record.
class TransferPostingTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base preparation has to come first, since the lines below already use dm and the
        // connection. OperatorName is the name the tests later expect in QRR and YSR.
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        // Two decimals explain the rounded averages expected below, such as 50 / 1.33 = 37.594
        // shown as 37.59.
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店甲', '*', 0, '自营', 'T'), "
                         "('D2', '门店乙', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG, HWBH) values "
                         "('Y1', '阿莫西林', 'T', 360, 'A', 'YP-1'), ('Y3', '棉签', 'T', 0, 'N', '')");
        // This location belongs to store D2 and warehouse K2, and differs from the one in the
        // goods record on purpose: a new receiving row showing H-9 proves that the warehouse's own
        // entry wins over YP-1.
        db::exec(conn(), "insert into YP_HWBH (BMBM, CKBM, CKMC, YPBM, HWBH) values ('D2', 'K2', '乙库', 'Y1', 'H-9')");
        // Taken last, so that it is built from dm->Settings as changed above.
        settings = TransferSettingsOf(dm->Settings);
    }

    // Builds the kind afresh from the current settings. The rules are applied to a local object,
    // so a case with other settings starts again from the plain declaration.
    DocKind kind()
    {
        DocKind k(TransferKind());
        UseTransferRules(k, settings);
        return k;
    }
    // A stored, unapproved transfer dated 2024-03-01, from D1/K1 to D2/K2 (or back).
    void store(const QString& id, const QList<Line>& lines, bool back = false, int nearExpiryDays = 0)
    {
        db::exec(conn(), "insert into DBD_ZB (ID, RQ, DCBMBM, DCCKBM, DCCKMC, DRBMBM, DRCKBM, DRCKMC, JBRBM, ZDR, SH, "
                         "QR, YS) values (:id, :rq, :a, :ak, :an, :b, :bk, :bn, 'E0', '张三', 'F', 'F', 'F')",
                 {{"id", id}, {"rq", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                  {"a", back ? "D2" : "D1"}, {"ak", back ? "K2" : "K1"}, {"an", back ? "乙库" : "甲库"},
                  {"b", back ? "D1" : "D2"}, {"bk", back ? "K1" : "K2"}, {"bn", back ? "甲库" : "乙库"}});
        // NB and XH both get the line's position, counted from 1. DJ and CBJJ are 1 whatever the
        // amounts are, so the stock values the tests expect can come only from DBCB and JE. DBCE
        // and the header's totals are not filled here; a test that needs them sets them itself.
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            // A line marked N carries no batch, no receipt batch and no shelf life, and the tests
            // expect it to move no stock.
            const bool stocked = QString(l.cb) != "N";
            db::exec(conn(), "insert into DBD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, SL, DJ, JE, CBJJ, DBCB, "
                             "SCRQ, YXQZ, YXQX, JXQX, DWBM, DWMC, UID) values (:id, :nb, :nb, :yp, :yp, :cb, :ph, "
                             ":rk, :sl, 1, :je, 1, :cbv, :scrq, :yxqz, :yxqx, :jxqx, 'S1', '甲供', :uid)",
                     {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"cb", l.cb}, {"ph", stocked ? "P1" : ""},
                      {"rk", stocked ? "R1" : ""}, {"sl", l.sl}, {"je", l.je}, {"cbv", l.dbcb},
                      {"scrq", QDateTime(QDate(2023, 1, 1), QTime(0, 0))},
                      {"yxqz", QDateTime(QDate(2025, 1, 1), QTime(0, 0))}, {"yxqx", stocked ? 24 : 0},
                      {"jxqx", nearExpiryDays}, {"uid", l.uid}});
        }
    }
    // Seeds one stock row of Y1 with the available quantity equal to the stock quantity. Location
    // OLD, receipt day 2020-01-01 and supplier S0 differ from what a transfer brings, so a changed
    // field shows up in rows(). A zt of 1 marks the row as stopped.
    void row(const char* dept, const char* ck, double kcsl, double kcje, double cbjj, int zt = 0)
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH, RKRQ, "
                         "DWBM, ZT, YXQZ) values (:bm, :ck, '库', 'Y1', 'P1', 'R1', :sl, :sl, :je, :cb, 'OLD', :rq, 'S0', "
                         ":zt, :yxqz)",
                 {{"bm", dept}, {"ck", ck}, {"sl", kcsl}, {"je", kcje}, {"cb", cbjj},
                  {"rq", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}, {"zt", zt},
                  {"yxqz", QDateTime(QDate(2025, 1, 1), QTime(0, 0))}});
    }
    // Each stock row as "dept/warehouse/batch/receipt:KCSL/KYSL/KCJE/CBJJ location receipt day supplier".
    QString rows()
    {
        QStringList out;
        // The order by store and warehouse puts D1's row before D2's, which the expected strings
        // rely on. The last field printed is the expiry date; ZT is not printed.
        db::Query s(conn(), "select BMBM, CKBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH, RKRQ, DWBM, YXQZ "
                            "from KC_KCDTB order by BMBM, CKBM");
        s.exec();
        while (s.next()) {
            QStringList f;
            // Going through double drops trailing zeros, so 10.00 and 10 both print as 10 however
            // the column delivers its decimals.
            for (int i = 4; i <= 7; ++i)
                f << QString::number(s.value(i).toDouble());
            out << QString("%1/%2/%3/%4:%5 %6 %7 %8 %9")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(), s.value(3).toString(),
                            f.join('/'), s.value(8).toString(),
                            db::toDateTime(s.value(9)).date().toString("yyyy-MM-dd"), s.value(10).toString(),
                            db::toDateTime(s.value(11)).date().toString("yyyy-MM-dd"));
        }
        return out.join(" | ");
    }
    // SH/QR/YS/QRR/YSR of the header.
    QString state(const QString& id = "T1")
    {
        db::Query q(conn(), "select SH, QR, YS, QRR, YSR from DBD_ZB where ID=:id");
        q.bind("id", id).exec();
        // A header that is not found gives an empty string, which cannot equal an expected state
        // because those contain slashes.
        if (!q.next())
            return {};
        QStringList f;
        for (int i = 0; i < 5; ++i)
            f << q.value(i).toString();
        return f.join('/');
    }
    // Loads a new document for each call, so it sees the stored header and the settings of that
    // moment. An approval and a later unapproval can therefore run under different settings. The
    // result is the ok flag; the reason for a refusal is left in prompter.
    bool act(bool approve, const QString& id = "T1")
    {
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), kind());
        d.Load(id);
        return (approve ? d.Approve(nullptr) : d.Unapprove(nullptr)).ok;
    }
    // Empties stock, headers, lines and trace codes so that a table-driven case can store T1
    // again. Stores, goods and locations from prepare stay, as each case needs them.
    void clearAll()
    {
        for (const char* t : {"KC_KCDTB", "DBD_ZB", "DBD_MX", "JG_JGDTB"})
            db::exec(conn(), QString("delete from %1").arg(t));
    }
    void setReceipt(bool required)
    {
        settings.receiptRequired = required;
    }

    TransferSettings settings;
};

// What rows() prints for row("D1", "K1", 10, 100, 10) while nothing has been posted. Comparing
// with it shows that a refusal left the sending row alone, or that an unapproval restored it
// fully.
const QString kOutBefore = "D1/K1/P1/R1:10/10/100/10 OLD 2020-01-01 S0 2025-01-01";

// Sending the last 1.33 of a batch holding 48.26 (36.2857 each) costs what the batch held, not
// 1.33 x 36.29 = 48.27: the line's cost and difference and the header's totals follow, the sending
// row is left at nothing; the receiving row gets the line's amount as ever. The unapproval gives
// the sending batch back exactly.
TEST_P(TransferPostingTest, SendingTheLastOfABatchCostsWhatItHeld)
{
    row("D1", "K1", 1.33, 48.26, 36.29);
    store("T1", {{"Y1", "A", 1.33, 48.27, 50}});
    // The difference is amount less cost: 50 - 48.27 = 1.73. Line and header start out consistent,
    // so the test can see both being corrected by the approval.
    db::exec(conn(), "update DBD_MX set DBCE=1.73 where ID='T1'");
    db::exec(conn(), "update DBD_ZB set ZJE=50, ZCB=48.27, ZCE=1.73 where ID='T1'");
    const auto amounts = [&] {
        db::Query q(conn(), "select M.DBCB, M.DBCE, M.JE, Z.ZCB, Z.ZCE, Z.ZJE from DBD_MX M join DBD_ZB Z on Z.ID=M.ID");
        q.exec();
        q.next();
        QStringList out;
        for (int i = 0; i < 6; ++i)
            out << QString::number(q.value(i).toDouble());
        return out.join('/');
    };
    const QString before = rows();
    ASSERT_TRUE(act(true)) << prompter.texts().join('|').toStdString();
    // The whole 48.26 leaves with the last 1.33 units. Quantity and value reach zero together,
    // while the row keeps its old average of 36.29.
    EXPECT_TRUE(rows().startsWith("D1/K1/P1/R1:0/0/0/36.29 ")) << rows().toStdString();
    EXPECT_TRUE(rows().contains("D2/K2/P1/R1:1.33/1.33/50/37.59 ")) << rows().toStdString();
    // The cost falls by 0.01 to 48.26 and the difference rises to 50 - 48.26 = 1.74, on the line
    // and in the header; the amount of 50 does not change.
    EXPECT_EQ(amounts(), "48.26/1.74/50/48.26/1.74/50");
    ASSERT_TRUE(act(false)) << prompter.texts().join('|').toStdString();
    // This holds because the line now stores 48.26. Giving back the original 48.27 would leave the
    // batch 0.01 too high.
    EXPECT_EQ(rows().section(" | ", 0, 0), before) << "the unapproval restores quantity and value exactly";
    // The unapproval leaves the corrected cost on the line and in the header; it does not go back
    // to 48.27.
    EXPECT_EQ(amounts(), "48.26/1.74/50/48.26/1.74/50");
}

TEST_P(TransferPostingTest, ApprovalPostsTheLegsOfItsSetting)
{
    struct Case {
        const char* name;
        bool receiptRequired;
        QList<Line> lines;
        int inRowZt;  // -1: no receiving row before
        int outRowZt;
        QString refusal;  // empty: approved
        QString rows;
        QString state;
    };
    // An existing receiving row of 1 unit worth 10 takes in 4 worth 48: 5 units, 58 in value, 58 /
    // 5 = 11.6 on average. It keeps its location OLD but takes the transfer's date and supplier.
    const QString in5 = " | D2/K2/P1/R1:5/5/58/11.6 OLD 2024-03-01 S1 2025-01-01";
    // In the two-line case the costs 30 + 20 leave the sending row at 50 and the amounts 30 + 30
    // arrive as 60, or 12 a unit. Without a required receipt the approval also sets QR and YS with
    // the operator's name; with one it sets SH alone and creates no receiving row. Sending 12 from
    // a row of 10 is refused and the message names the 10 available.
    const Case cases[] = {
        {"both legs, a new receiving row dated, placed and supplied from the line", false, {{"Y1", "A", 4, 40, 48}},
         -1, 0, "", "D1/K1/P1/R1:6/6/60/10 OLD 2020-01-01 S0 2025-01-01 | D2/K2/P1/R1:4/4/48/12 H-9 2024-03-01 S1 2025-01-01",
         "T/T/T/张三/张三"},
        {"with the receipt confirmed later only the sending row moves", true, {{"Y1", "A", 4, 40, 48}}, -1, 0, "",
         "D1/K1/P1/R1:6/6/60/10 OLD 2020-01-01 S0 2025-01-01", "T/F/F//"},
        {"two lines of one batch and an N line", false,
         {{"Y1", "A", 3, 30, 30}, {"Y3", "N", 5, 5, 5}, {"Y1", "A", 2, 20, 30}}, -1, 0, "",
         "D1/K1/P1/R1:5/5/50/10 OLD 2020-01-01 S0 2025-01-01 | D2/K2/P1/R1:5/5/60/12 H-9 2024-03-01 S1 2025-01-01",
         "T/T/T/张三/张三"},
        {"only N lines move nothing and still approve", false, {{"Y3", "N", 5, 5, 5}}, -1, 0, "", kOutBefore,
         "T/T/T/张三/张三"},
        {"a stopped sending row refuses", false, {{"Y1", "A", 4, 40, 48}}, -1, 1,
         "审核通过失败！原因：当前行的药品已经停售！", kOutBefore, "F/F/F//"},
        {"a stopped receiving row does not", false, {{"Y1", "A", 4, 40, 48}}, 1, 0, "",
         "D1/K1/P1/R1:6/6/60/10 OLD 2020-01-01 S0 2025-01-01" + in5, "T/T/T/张三/张三"},
        {"more than the sending row holds", false, {{"Y1", "A", 12, 120, 120}}, -1, 0,
         "审核通过失败！原因：审核通过后，调出仓库当前行药品的可用库存数量(10)将为负数！", kOutBefore, "F/F/F//"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        row("D1", "K1", 10, 100, 10, c.outRowZt);
        if (c.inRowZt >= 0)
            row("D2", "K2", 1, 10, 10, c.inRowZt);
        setReceipt(c.receiptRequired);
        store("T1", c.lines);
        // Drops the texts of the previous case, since the check below expects exactly one message
        // from this approval.
        prompter.clear();
        EXPECT_EQ(act(true), c.refusal.isEmpty());
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal.isEmpty() ? "审核通过成功！" : c.refusal});
        QString rowsAfter = c.rows;
        if (c.inRowZt >= 0 && !c.refusal.isEmpty())
            rowsAfter += " | D2/K2/P1/R1:1/1/10/10 OLD 2020-01-01 S0 2025-01-01";
        // A stopped sending row stays stopped; its figures tell the rest.
        EXPECT_EQ(rows(), rowsAfter);
        EXPECT_EQ(state(), c.state);
    }
}

TEST_P(TransferPostingTest, UnapprovalReversesWhatIsInStockAndRefusesTheRest)
{
    struct Case {
        const char* name;
        bool approvedWithReceipt;
        bool unapprovedWithReceipt;
        const char* between;  // a statement run after the approval; empty: none
        QString refusal;      // empty: unapproved
        QString rows;
    };
    // Both rows after an approval without receipt: 10 - 4 = 6 units at 60, and 4 units at 48.
    const QString bothAfter =
        "D1/K1/P1/R1:6/6/60/10 OLD 2020-01-01 S0 2025-01-01 | D2/K2/P1/R1:4/4/48/12 H-9 2024-03-01 S1 2025-01-01";
    // Taking the goods back does not delete the receiving row. It stays with zero quantity and
    // value, and with its average of 12, location, date and supplier.
    const QString inEmptied = " | D2/K2/P1/R1:0/0/0/12 H-9 2024-03-01 S1 2025-01-01";
    // What was posted decides what is reversed, not the option in force now: a transfer approved
    // in transit gives back the sending row alone even when the option has since been switched
    // off. In the last case the receiving row holds 1 of the 4 units to take back, so the refusal
    // covers both legs and the sending row stays at 6.
    const Case cases[] = {
        {"without receipt both rows come back", false, false, "", "", kOutBefore + inEmptied},
        {"in transit the sending row comes back", true, true, "", "", kOutBefore},
        {"approved in transit, unapproved once the option is off: nothing arrived to take back", true, false, "", "",
         kOutBefore},
        {"approved without receipt, unapproved once it is required: accepted there", false, true, "",
         "该单已确认验收，取消审核前，请先取消验收！", bothAfter},
        {"received at the other store", true, true, "update DBD_ZB set QR='T'",
         "该单已确认收货，取消审核前，请先取消收货！", "D1/K1/P1/R1:6/6/60/10 OLD 2020-01-01 S0 2025-01-01"},
        {"received but not accepted, the option now off", true, false, "update DBD_ZB set QR='T'",
         "该单已确认收货，取消审核前，请先取消收货！", "D1/K1/P1/R1:6/6/60/10 OLD 2020-01-01 S0 2025-01-01"},
        {"booked", false, false, "update DBD_ZB set PZH='PZ1'", "该单已记帐，取消审核前，请先反记帐(编制)！", bothAfter},
        {"the receiving row takes the transfer's date and supplier again", false, false,
         "update KC_KCDTB set RKRQ='2020-06-01 00:00:00', DWBM='S7' where BMBM='D2'", "", kOutBefore + inEmptied},
        {"the receiving store sold part of it", false, false,
         "update KC_KCDTB set KCSL=1, KYSL=1, KCJE=12 where BMBM='D2'",
         "取消审核失败！原因：取消审核后，调入仓库当前行药品的可用库存数量(1)将为负数！",
         "D1/K1/P1/R1:6/6/60/10 OLD 2020-01-01 S0 2025-01-01 | D2/K2/P1/R1:1/1/12/12 H-9 2024-03-01 S1 2025-01-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        row("D1", "K1", 10, 100, 10);
        store("T1", {{"Y1", "A", 4, 40, 48}});
        // The option is set once before the approval and again before the unapproval; act picks up
        // the value current at each call.
        setReceipt(c.approvedWithReceipt);
        ASSERT_TRUE(act(true));
        // An empty statement starts with the terminating zero, so the test on its first character
        // skips it.
        if (*c.between)
            db::exec(conn(), c.between);
        setReceipt(c.unapprovedWithReceipt);
        prompter.clear();
        EXPECT_EQ(act(false), c.refusal.isEmpty());
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal.isEmpty() ? "取消审核成功！" : c.refusal});
        EXPECT_EQ(rows(), c.rows);
        // The first character is SH, which goes back to F after an unapproval and stays T after a
        // refusal.
        EXPECT_EQ(state().left(1), c.refusal.isEmpty() ? "F" : "T");
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(db::scalar(conn(), "select count(*) from JG_JGDTB where DJLX='DRD'").toInt(), 0);
        }
    }
}

TEST_P(TransferPostingTest, IncomingCodesAreOneSetWhereTheGoodsWent)
{
    row("D1", "K1", 10, 100, 10);
    store("T1", {{"Y1", "A", 2, 20, 20, "U1"}});
    const QDateTime sj(QDate(2024, 3, 1), QTime(9, 0));
    // Two outgoing codes of one line. The second has an empty receipt batch, so the test also
    // shows that the incoming copy gets R1 from elsewhere than the code's own row.
    for (int i = 1; i <= 2; ++i)
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, BMBM, YPBM, SCPH, RKPH, UID, CODE, NB, ZT, SH, SJ, CZY) "
                         "values ('DCD', 'T1', 'D1', 'Y1', 'P1', :rk, 'U1', :code, :nb, 2, 'F', :sj, '张三')",
                 {{"rk", i == 1 ? "R1" : ""}, {"code", QString("8100000000000%1").arg(i)}, {"nb", i}, {"sj", sj}});
    auto codes = [&](const char* kind) {
        QStringList out;
        db::Query q(conn(), "select BMBM, YPBM, SCPH, RKPH, CODE, ZT, SH, SJ, CZY from JG_JGDTB where DJLX=:k order by NB");
        q.bind("k", kind).exec();
        while (q.next())
            out << QString("%1/%2/%3/%4/%5/%6/%7/%8/%9")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                            db::toDateTime(q.value(7)).toString("hh:mm"), q.value(8).toString());
        return out;
    };
    // The incoming copies belong to the receiving store D2, have ZT 1 where the outgoing ones have
    // 2, and are marked approved. Their time is 10:00, not the 09:00 stored with the outgoing
    // codes.
    const QStringList incoming = {"D2/Y1/P1/R1/81000000000001/1/T/10:00/张三", "D2/Y1/P1/R1/81000000000002/1/T/10:00/张三"};
    ASSERT_TRUE(act(true));
    EXPECT_EQ(codes("DRD"), incoming);
    ASSERT_TRUE(act(false));
    // The unapproval removes the incoming codes and resets the outgoing ones to F. Without that
    // removal the second approval would leave four incoming codes in place of two.
    EXPECT_EQ(codes("DRD"), QStringList{});
    // In the joined text SH is the field that stands between slashes as F or T, so counting "/F/"
    // counts the codes that are not approved.
    EXPECT_EQ(codes("DCD").join(',').count("/F/"), 2);
    ASSERT_TRUE(act(true));
    EXPECT_EQ(codes("DRD"), incoming);
    EXPECT_EQ(codes("DCD").join(',').count("/T/"), 2);
}

TEST_P(TransferPostingTest, NoToTheNearExpiryQuestionChangesNothing)
{
    row("D1", "K1", 10, 100, 10);
    // Expiring 2025-01-01, warned 400 days before: inside the period on 2024-03-01.
    store("T1", {{"Y1", "A", 4, 40, 48}}, false, 400);
    // The two dates lie 306 days apart and the expected text says 307, so the count takes in both
    // the first and the last day.
    EXPECT_EQ(NearExpiryQuestions(conn(), "T1"), QStringList{"当前行的药品307天后即将过期！，您确信要调拨吗？"});
    prompter.clear();
    prompter.answerNo();
    // Answering no ends the approval with the question as the sole prompt: no failure message
    // follows, and stock and flags are untouched.
    EXPECT_FALSE(act(true));
    EXPECT_EQ(prompter.texts(), QStringList{"当前行的药品307天后即将过期！，您确信要调拨吗？"});
    EXPECT_EQ(rows(), kOutBefore);
    EXPECT_EQ(state(), "F/F/F//");
    prompter.clear();
    prompter.answerYes();
    EXPECT_TRUE(act(true));
    EXPECT_EQ(state(), "T/T/T/张三/张三");
    // Outside the period: no question.
    db::exec(conn(), "update DBD_MX set JXQX=300");
    // With a period of 300 days the expiry, 306 days off, lies outside it. The question depends on
    // the line's own JXQX and is asked here directly, without another approval.
    EXPECT_EQ(NearExpiryQuestions(conn(), "T1"), QStringList{});
}

TEST_P(TransferPostingTest, TwoConnectionsPostOneTransferOnce)
{
    row("D1", "K1", 10, 100, 10);
    store("T1", {{"Y1", "A", 4, 40, 48}});
    std::atomic<int> succeeded{0};
    std::latch ready(2);
    auto work = [&] {
        // Each thread opens its own connection, declared before the context and the document that
        // use it so that it outlives them both.
        auto c = database().connect();
        DocumentContext ctx{*c, "李四", "E1", "", "02", QDate(2024, 3, 1), {}, {}, {}, {}, {}};
        // The stored state against the loaded one, on this thread's connection.
        db::Connection& own = *c;
        // Compares the SH now stored with the SH in the loaded header, which tells a document that
        // another connection has approved it since it was loaded.
        ctx.stateChanged = [&own](QWidget*, const QVariantMap& header, const QString&) {
            return db::scalar(own, "select SH from DBD_ZB where ID=:id", {{"id", header.value("ID")}}).toString() !=
                   header.value("SH").toString();
        };
        ctx.showPostMessages = [] { return false; };
        GoodsDocument d(ctx, kind());
        d.Load("T1");
        // Both threads wait here after loading, so each holds the transfer as unapproved before
        // either approves. If the latch came before Load, the second could simply load an approved
        // document and the race would not be tried.
        ready.arrive_and_wait();
        // The threads add up successes in an atomic and the checks run after both joins. One
        // success and a single movement of 4 units show that the losing thread posted nothing.
        succeeded += d.Approve(nullptr).ok;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(rows(), "D1/K1/P1/R1:6/6/60/10 OLD 2020-01-01 S0 2025-01-01 | "
                      "D2/K2/P1/R1:4/4/48/12 H-9 2024-03-01 S1 2025-01-01");
}

// A→B and B→A over the same two rows at once: the legs are locked in one key order, so neither
// waits for the other in a ring.
TEST_P(TransferPostingTest, TransfersBothWaysAtOnceBothPost)
{
    row("D1", "K1", 10, 100, 10);
    row("D2", "K2", 10, 100, 10);
    store("T1", {{"Y1", "A", 4, 40, 40}});
    // The return transfer sends 3 units from D2 to D1. Cost and amount are both 10 a unit in the
    // two transfers, so the averages stay at 10 whichever one posts first.
    store("T2", {{"Y1", "A", 3, 30, 30}}, true);
    std::atomic<int> succeeded{0};
    std::latch ready(2);
    auto work = [&](const QString& id) {
        auto c = database().connect();
        ready.arrive_and_wait();
        for (int round = 0; round < 5; ++round) {
            try {
                for (const bool approve : {true, false}) {
                    // The flag and the stock change share one transaction. This test calls
                    // PostTransfer itself instead of going through GoodsDocument, so it has to
                    // write SH first.
                    db::Transaction t(*c);
                    db::Query claim(*c, "update DBD_ZB set SH=:to where ID=:id");
                    claim.bind("to", approve ? "T" : "F").bind("id", id).exec();
                    PostTransfer(*c, settings, id, approve, "李四", QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
                    t.commit();
                }
                ++succeeded;
            } catch (const std::exception& e) {
                // An exception leaving a thread's function would end the whole program, so it is
                // caught here and recorded as a failure.
                ADD_FAILURE() << e.what();
            }
        }
    };
    std::thread a(work, QString("T1")), b(work, QString("T2"));
    a.join();
    b.join();
    // Two threads with five rounds each give 10. A round counts only when both its approval and
    // its unapproval were committed.
    EXPECT_EQ(succeeded.load(), 10);
    // Each round trip leaves the rows as they were.
    EXPECT_EQ(rows(), "D1/K1/P1/R1:10/10/100/10 OLD 2024-03-01 S1 2025-01-01 | "
                      "D2/K2/P1/R1:10/10/100/10 OLD 2024-03-01 S1 2025-01-01");
}

TEST_P(TransferPostingTest, AReceiptConfirmedMeanwhileRefusesTheUnapproval)
{
    setReceipt(true);
    row("D1", "K1", 10, 100, 10);
    store("T1", {{"Y1", "A", 4, 40, 48}});
    ASSERT_TRUE(act(true));
    GoodsDocument d(MakeDocumentContext(*dm, nullptr), kind());
    // Loaded while QR is still F. The other connection changes the header afterwards, so the
    // document's own copy is out of date when Unapprove runs.
    d.Load("T1");
    auto other = database().connect();
    db::exec(*other, "update DBD_ZB set QR='T', QRR='王五'");
    prompter.clear();
    EXPECT_FALSE(d.Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(rows(), "D1/K1/P1/R1:6/6/60/10 OLD 2020-01-01 S0 2025-01-01");
    // The confirmation made on the other connection survives with its name in QRR, and SH stays T.
    EXPECT_EQ(state(), "T/T/F/王五/");
}

TEST_P(TransferPostingTest, LineChecksOfSaveApprovalAndReview)
{
    struct Case {
        const char* name;
        QVariantMap line;
        bool approving, review;
        int months;
        QString refusal;
    };
    // A line that passes every check; each case below changes one or two of its items. JG is F, so
    // it needs no trace codes although the settings require them.
    const QVariantMap good{{"SL", 10}, {"CB", "A"}, {"SCPH", "P1"}, {"YXQX", 24}, {"JG", "F"},
                           {"YXQZ", QDateTime(QDate(2024, 7, 2), QTime(0, 0))}, {"FHJL", "合格"}, {"ZLZK", "合格"},
                           {"BZQK", "合格"}, {"FHSL", 10}};
    // Takes the map by value, so the shared good line is not changed and calls can be nested to
    // spoil two items.
    auto with = [](QVariantMap m, const QString& k, const QVariant& v) {
        m.insert(k, v);
        return m;
    };
    auto expiring = [](int month, int day) { return QDateTime(QDate(2024, month, day), QTime(0, 0)); };
    // Dated 2024-01-01: six months on is 2024-07-01.
    const Case cases[] = {
        {"complete", good, true, true, 6, ""},
        {"no quantity", with(good, "SL", 0), false, false, 0, "当前行的[数量]还没有填写呢！"},
        {"a later failing check names its item", with(with(good, "SL", 0), "SCPH", ""), false, false, 0,
         "当前行的[生产批号]还没有填写呢！"},
        {"trace codes required", with(good, "JG", "T"), false, false, 0, "当前行的[追溯码]还没有填写呢！"},
        {"no expiry matters only when approving", with(good, "YXQZ", QVariant()), false, false, 0, ""},
        {"no expiry when approving", with(good, "YXQZ", QVariant()), true, false, 0, "当前行的[有效期至]还没有填写呢！"},
        {"expired", with(good, "YXQZ", QDateTime(QDate(2023, 12, 31), QTime(0, 0))), true, false, 6,
         "当前行的药品已过期！！"},
        {"expiring 06-30, within six months", with(good, "YXQZ", expiring(6, 30)), true, false, 6,
         "当前行的药品6月后即将过期！！"},
        {"expiring 07-02, past them", with(good, "YXQZ", expiring(7, 2)), true, false, 6, ""},
        {"06-30 without the limit", with(good, "YXQZ", expiring(6, 30)), true, false, 0, ""},
        {"review conclusion", with(good, "FHJL", ""), true, true, 0, "当前行的[复核结论]还没有填写呢！"},
        {"review count 9 of 10", with(good, "FHSL", 9), true, true, 0, "当前行的药品调拨数量与复核数量不同，请校正！！"},
        {"the review count outside the review window", with(good, "FHSL", 9), true, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowSet lines(conn());
        // No line has this id, so the set opens empty with the columns of DBD_MX, and the appended
        // row 0 holds just the values of the case.
        lines.Open("select * from DBD_MX where ID=:id", {{"id", "none"}}, db::Name("DBD_MX"));
        lines.Append();
        for (auto it = c.line.begin(); it != c.line.end(); ++it)
            lines.setValue(0, it.key(), it.value());
        TransferSettings s;
        s.traceCodesRequired = true;
        s.reviewRequired = true;
        s.nearExpiryMonths = c.months;
        EXPECT_EQ(TransferLineRefusal(lines, 0, s, c.approving, c.review, QDateTime(QDate(2024, 1, 1), QTime(0, 0))),
                  c.refusal);
    }
}

TEST(TransferKindTest, DeclarationAgreesWithTheBillOpenerAndTheLedger)
{
    const DocumentKindDecl& k = TransferKind();
    // Compares addresses: the lookup must return this very declaration, not an equal copy.
    EXPECT_EQ(DocumentKinds::Find("DBD"), &k);
    // The kind's key, its header table, its caption and the two trace-code types must all open the
    // same bill window.
    for (const QString& key : QStringList{k.K, k.headerTable.text(), k.caption, "DCD", "DRD"}) {
        const WindowRegistry::BillKind found = WindowRegistry::FindBillKind(key);
        EXPECT_EQ(found.entry, k.billEntry) << key.toStdString();
        EXPECT_EQ(found.className, k.windowClass) << key.toStdString();
    }
    int rows = 0;
    for (const report::MovementKind& m : report::LedgerKinds())
        if (m.header.text() == "DBD_ZB") {
            ++rows;
            EXPECT_TRUE(k.movementKinds.contains(m.name()));
            EXPECT_EQ(m.lines.text(), "DBD_MX");
        }
    // A transfer has two entries in the ledger, and each must be listed in the declaration's
    // movementKinds and read its lines from DBD_MX.
    EXPECT_EQ(rows, 2);
}

// Runs as a separate process started by the test below, which passes the connection parameters,
// the document and the stock line to halt at. In an ordinary run there is no such order and it is
// skipped.
TEST(TransferPostingChild, ApprovesUntilKilled)
{
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "only as the child of AKilledApprovalBetweenTheLegsLeavesNothing";
    db::Connection c;
    c.open(order->params);
    DocKind k(TransferKind());
    UseTransferRules(k, TransferSettings{});
    DocumentContext ctx{c, "张三", "E0", "", "01", QDate(2024, 3, 1), {}, {}, {}, {}, {}};
    ctx.showPostMessages = [] { return false; };
    // The hook has to be in place before Approve, because the halt happens inside the posting with
    // the transaction still open.
    testkit::HaltAtStockLine(order->haltAt);
    GoodsDocument d(ctx, k);
    d.Load(order->document);
    d.Approve(nullptr);
    // Reached only if the posting ran through without being killed, so the hook is cleared and the
    // test fails.
    SetStockLineHookForTests({});
    FAIL() << "the posting was not halted";
}

// An approval killed after the out leg and before the in leg (the process gone with its
// transaction open) leaves both rows, the codes and the flags as they were; the next one posts.
TEST_P(TransferPostingTest, AKilledApprovalBetweenTheLegsLeavesNothing)
{
    row("D1", "K1", 10, 100, 10);
    store("T1", {{"Y1", "A", 4, 40, 48, "U1"}});
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, BMBM, YPBM, SCPH, RKPH, UID, CODE, NB, ZT, SH) "
                     "values ('DCD', 'T1', 'D1', 'Y1', 'P1', 'R1', 'U1', '81000000000001', 1, 2, 'F')");
    const auto codes = [&] {
        QStringList out;
        db::Query q(conn(), "select DJLX, SH from JG_JGDTB order by DJLX");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString();
        return out;
    };
    // The last argument is the child test's full name and must change along with it if that test
    // is renamed. The rows seeded above are written outside a transaction of this test, so the
    // child's own connection can see them.
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), "T1", 2, "TransferPostingChild.ApprovesUntilKilled"));
    EXPECT_EQ(rows(), kOutBefore);
    EXPECT_EQ(state(), "F/F/F//");
    // No DRD row exists and the outgoing code is still F, so the codes are undone along with the
    // stock and the flags.
    EXPECT_EQ(codes(), QStringList{"DCD/F"});
    ASSERT_TRUE(act(true)) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(state(), "T/T/T/张三/张三");
    EXPECT_EQ(codes(), (QStringList{"DCD/T", "DRD/T"}));
}

}  // namespace

// Supplies the parameters for the TEST_P cases of this fixture, which googletest runs only when
// instantiated. The two plain TEST cases take no parameter and run once.
INSTANTIATE_BOTH_KINDS(TransferPostingTest);
