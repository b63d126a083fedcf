#include "CG_RKDForm.h"
#include "RowWrites.h"
#include "StockInPosting.h"
#include "StockPosting.h"

#include "DataModuleTest.h"
#include "KilledPosting.h"
#include "session/InsuranceModules.h"
#include "session/SystemSettings.h"
#include "db/Db.h"
#include "docs/Balances.h"

#include <QCoreApplication>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <mutex>
#include <thread>

using namespace purchasing;
using namespace documents;

namespace {

using SaveMode = GoodsDocument::SaveMode;

// A context of its own connection that re-reads the state without a box (threads, the child).
DocumentContext quiet(db::Connection& c)
{
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
    db::Connection* conn = &c;
    ctx.stateChanged = [conn](QWidget*, const QVariantMap& header, const QString&) {
        return db::scalar(*conn, "select SH from RKD_ZB where ID=:id", {{"id", header.value("ID")}}).toString() !=
               header.value("SH").toString();
    };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

// A stock department PD1 with warehouse K1, a supplier G1 owed 100, an order D1 and medicines of
// the three cost methods: Y1 by batch ("A", shelf life), Y2 moving average ("M"), Y3 not costed.
class StockInPostingTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '采购部', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YUFYE, YINFYE, YINSYE, WLYE) values "
                         "('G1', '甲供货商', 1, 'T', 0, 100, 0, -100)");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y1', '阿莫西林', 'T', 360, 'A'), "
                         "('Y2', '阿司匹林', 'T', 0, 'M'), ('Y3', '棉签', 'T', 0, 'N')");
        db::exec(conn(), "insert into DHD_ZB (ID, SH) values ('D1', 'T')");
        // The order names Y1 in lower case and Y2 twice: the first line of a medicine takes it all.
        db::exec(conn(), "insert into DHD_MX (ID, NB, YPBM, SL, YDSL, WDSL) values ('D1', 1, 'y1', 30, 0, 30), "
                         "('D1', 2, 'Y2', 8, 0, 8), ('D1', 3, 'Y2', 2, 0, 2)");
        rules = MakeStockInRules(dm->Settings);
    }

    DocKind kind()
    {
        DocKind k = StockInKind();
        UseStockInRules(k, rules);
        return k;
    }
    std::unique_ptr<GoodsDocument> document()
    {
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), kind());
    }
    struct Line {
        const char* ypbm;
        const char* cb;
        const char* scph;
        double sl;
        double je;
        const char* rkph = "";
    };
    // A stored, unapproved stock-in of the lines (NB 1..n) from the order D1, open amount wjs, with
    // the summary and due date a save would give it.
    void store(const QString& id, const QList<Line>& lines, double wjs = 40, const char* order = "D1")
    {
        db::exec(conn(), "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, XJS, EJS, WJS, ID_DHD, "
                         "ZY, FKQZ) values (:id, '2024-05-06 09:30:00', 'G1', '甲供货商', 'PD1', '采购部', 'E0', '01', "
                         "'张三', 'F', 10, 10, :wjs, :dhd, :zy, '2024-05-06 00:00:00')",
                 {{"id", id}, {"wjs", wjs}, {"dhd", order}, {"zy", QString("采购入库[%1]").arg(lines[0].ypbm)}});
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, YXQX, "
                             "YXQZ, HWBH, BZ) values (:id, :nb, :nb, :yp, :yp, :cb, 'K1', '常温库', :ph, :rk, :sl, 1, :je, "
                             "0, '2026-01-31 00:00:00', 'A-1', '行备注')",
                     {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"cb", l.cb}, {"ph", l.scph}, {"rk", l.rkph},
                      {"sl", l.sl}, {"je", l.je}});
        }
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('RKD', :id, 'U1', :code, 1, 'F')",
                 {{"id", id}, {"code", "C" + id}});
    }
    // Everything an approval moves: stock rows, order lines, trace codes, payable, receipt batches.
    QString effects()
    {
        QStringList out;
        db::Query s(conn(), "select YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ from KC_KCDTB order by YPBM, SCPH, RKPH");
        s.exec();
        while (s.next())
            out << QString("%1/%2/%3:%4/%5/%6/%7")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString())
                       .arg(s.value(3).toDouble())
                       .arg(s.value(4).toDouble())
                       .arg(s.value(5).toDouble())
                       .arg(s.value(6).toDouble());
        db::Query o(conn(), "select NB, YDSL, WDSL from DHD_MX where ID='D1' order by NB");
        o.exec();
        while (o.next())
            out << QString("order%1:%2/%3").arg(o.value(0).toInt()).arg(o.value(1).toDouble()).arg(o.value(2).toDouble());
        db::Query t(conn(), "select DJID, SH from JG_JGDTB order by DJID");
        t.exec();
        while (t.next())
            out << "code " + t.value(0).toString() + ":" + t.value(1).toString();
        db::Query r(conn(), "select ID, NB, RKPH from RKD_MX order by ID, NB");
        r.exec();
        while (r.next())
            out << QString("line %1/%2:%3").arg(r.value(0).toString()).arg(r.value(1).toInt()).arg(r.value(2).toString());
        out << "payable " + QString::number(db::scalar(conn(), "select YINFYE from BM_WLDW where BM='G1'").toDouble()) +
                   "/" + QString::number(db::scalar(conn(), "select WLYE from BM_WLDW where BM='G1'").toDouble());
        return out.join(" | ");
    }
    QString stock(const char* ypbm)
    {
        db::Query q(conn(), "select KCSL, KYSL, KCJE from KC_KCDTB where YPBM=:y");
        q.bind("y", ypbm).exec();
        return q.next() ? QString("%1/%2/%3").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble())
                        : QString("none");
    }
    QString sh(const QString& id) { return db::scalar(conn(), "select SH from RKD_ZB where ID=:id", {{"id", id}}).toString(); }

    StockInRules rules;
};

// A new stock-in whose header is complete, with one line to shape.
std::unique_ptr<GoodsDocument> fresh(std::unique_ptr<GoodsDocument> d, const QString& id)
{
    d->Load(id);
    d->setHeaderValue("DWBM", "G1");
    d->setHeaderValue("DWMC", "甲供货商");
    d->setHeaderValue("BMBM", "PD1");
    d->setHeaderValue("JBRBM", "E0");
    d->setHeaderValue("JSFSBM", "01");
    d->setHeaderValue("RQ", QDateTime(QDate(2024, 5, 6), QTime(10, 30)));
    d->setHeaderValue("FKQX", 30);
    RowSet& l = d->lines();
    l.setValue(0, "YPBM", "Y1");
    l.setValue(0, "YPMC", "阿莫西林");
    l.setValue(0, "SL", 10);
    return d;
}

}  // namespace

// The line checks of a save, each a line of one medicine: the later finding wins, the expiry is
// tested only before an approval and by day.
TEST_P(StockInPostingTest, SaveChecksTheLines)
{
    struct Case {
        const char* name;
        QVariantMap line;
        bool traceCodesRequired;
        SaveMode mode;
        QString refusal;  // empty: saved
    };
    const QString missing = "当前行的[%1]还没有填写呢！";
    const QDateTime day(QDate(2024, 5, 6), QTime(0, 0));
    const Case cases[] = {
        {"N needs no warehouse", {{"CB", "N"}}, false, SaveMode::Button, ""},
        {"M needs a warehouse", {{"CB", "M"}}, false, SaveMode::Button, missing.arg("仓库")},
        {"M needs no batch", {{"CB", "M"}, {"CKBM", "K1"}}, false, SaveMode::Button, ""},
        {"A needs a batch", {{"CB", "A"}, {"CKBM", "K1"}}, false, SaveMode::Button, missing.arg("生产批号")},
        {"the batch wins over the warehouse", {{"CB", "A"}}, false, SaveMode::Button, missing.arg("生产批号")},
        {"trace codes with JG_NEED", {{"CB", "M"}, {"CKBM", "K1"}, {"JG", "T"}}, true, SaveMode::Button,
         missing.arg("电子监管码")},
        {"trace codes without JG_NEED", {{"CB", "M"}, {"CKBM", "K1"}, {"JG", "T"}}, false, SaveMode::Button, ""},
        {"a line with its codes", {{"CB", "M"}, {"CKBM", "K1"}, {"JG", "T"}, {"UID", "1"}}, true, SaveMode::Button, ""},
        {"no expiry at the button", {{"CB", "M"}, {"CKBM", "K1"}, {"YXQX", 360}}, false, SaveMode::Button, ""},
        {"no expiry before approval", {{"CB", "M"}, {"CKBM", "K1"}, {"YXQX", 360}}, false, SaveMode::Approve,
         missing.arg("有效期至")},
        {"valid through the document's day", {{"CB", "M"}, {"CKBM", "K1"}, {"YXQX", 360}, {"YXQZ", day}}, false,
         SaveMode::Approve, ""},
        {"expired the day before", {{"CB", "M"}, {"CKBM", "K1"}, {"YXQX", 360}, {"YXQZ", day.addDays(-1)}}, false,
         SaveMode::Approve, "当前行的药品已过期！！"},
        {"expired at the button", {{"CB", "M"}, {"CKBM", "K1"}, {"YXQX", 360}, {"YXQZ", day.addDays(-1)}}, false,
         SaveMode::Button, ""},
        {"not perishable", {{"CB", "M"}, {"CKBM", "K1"}, {"YXQX", 0}, {"YXQZ", day.addDays(-1)}}, false,
         SaveMode::Approve, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rules.traceCodesRequired = c.traceCodesRequired;
        const QString id = QString("C%1").arg(++n);
        auto d = fresh(document(), id);
        for (auto it = c.line.cbegin(); it != c.line.cend(); ++it)
            d->lines().setValue(0, it.key(), it.value());
        prompter.clear();
        const DocResult r = d->Save(c.mode, nullptr);
        EXPECT_EQ(r.ok, c.refusal.isEmpty());
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(sh(id), "F");
            EXPECT_EQ(prompter.count(), c.mode == SaveMode::Button ? 1 : 0) << prompter.texts().join('|').toStdString();
        } else {
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.last().text, c.refusal);
            EXPECT_EQ(r.focusRow, 0);
            EXPECT_EQ(db::scalar(conn(), "select count(*) from RKD_ZB where ID=:id", {{"id", id}}).toInt(), 0);
        }
    }
}

// A save writes header, lines, settlement lines and trace codes; lines without medicine go and
// the rest are renumbered; the due date and the summary are written first.
TEST_P(StockInPostingTest, SaveWritesTheFourSetsTogether)
{
    auto d = fresh(document(), "S1");
    d->lines().setValue(0, "CB", "M");
    d->lines().setValue(0, "CKBM", "K1");
    d->AppendLine();
    const int last = d->AppendLine();
    d->lines().setValue(last, "YPBM", "Y2");
    d->lines().setValue(last, "CB", "M");
    d->lines().setValue(last, "CKBM", "K1");
    d->lines().setValue(last, "SL", 2);
    const int js = d->side(0).Append();
    d->side(0).setValue(js, "ID", "S1");
    d->side(0).setValue(js, "XH", 1);
    d->side(0).setValue(js, "BM", "01");
    const int code = d->side(1).Append();
    for (const auto& [column, value] : {std::pair<const char*, QVariant>{"DJLX", "RKD"}, {"DJID", "S1"}, {"UID", "U1"},
                                        {"CODE", "8123"}, {"NB", 1}})
        d->side(1).setValue(code, column, value);
    // The third set fails first (its row is taken): nothing of the four is stored.
    db::exec(conn(), "insert into RKD_JS (ID, XH, BM) values ('S1', 1, '09')");
    ASSERT_FALSE(d->Save(SaveMode::Button, nullptr).ok);
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！")) << prompter.last().text.toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from RKD_ZB").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from RKD_MX").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select BM from RKD_JS").toString(), "09");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JG_JGDTB").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_LSH").toInt(), 0) << "no counter for a failed save";

    db::exec(conn(), "delete from RKD_JS");
    prompter.clear();
    ASSERT_TRUE(d->Save(SaveMode::Button, nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select ZY from RKD_ZB where ID='S1'").toString(), "采购入库[阿莫西林]");
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select FKQZ from RKD_ZB where ID='S1'")).date(), QDate(2024, 6, 5));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from RKD_MX where ID='S1'").toInt(), 2);
    EXPECT_EQ(db::scalar(conn(), "select YPBM from RKD_MX where ID='S1' and NB=2").toString(), "Y2");
    EXPECT_EQ(db::scalar(conn(), "select BM from RKD_JS where ID='S1'").toString(), "01");
    EXPECT_EQ(db::scalar(conn(), "select CODE from JG_JGDTB where DJLX='RKD' and DJID='S1'").toString(), "8123");

    // A second document reading the same trace-code table sees only its own kind and number.
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values ('THD', 'S1', 'U9', 'other', 1)");
    auto again = document();
    ASSERT_EQ(again->Load("S1"), GoodsDocument::LoadResult::Loaded);
    ASSERT_EQ(again->side(1).count(), 1);
    EXPECT_EQ(again->side(1).value(0, "CODE").toString(), "8123");

    // Another workstation approved it meanwhile: the save re-reads the state and stops.
    db::exec(conn(), "update RKD_ZB set SH='T' where ID='S1'");
    again->setHeaderValue("BZ", "改");
    prompter.clear();
    const DocResult r = again->Save(SaveMode::Button, nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stateChanged);
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(db::scalar(conn(), "select BZ from RKD_ZB where ID='S1'").toString(), "");

    // Deletion: the document's four tables, the other kind's codes stay; refused once approved.
    prompter.clear();
    EXPECT_FALSE(again->Delete(nullptr).ok) << "the document shown is approved now";
    db::exec(conn(), "update RKD_ZB set SH='F' where ID='S1'");
    auto unapproved = document();
    unapproved->Load("S1");
    ASSERT_TRUE(unapproved->Delete(nullptr).ok);
    for (const char* table : {"RKD_ZB", "RKD_MX", "RKD_JS"})
        EXPECT_EQ(db::scalar(conn(), QString("select count(*) from %1").arg(table)).toInt(), 0) << table;
    EXPECT_EQ(db::scalar(conn(), "select DJLX from JG_JGDTB").toString(), "THD");
}

// Approving, unapproving and approving again leaves what one approval leaves, on both kinds:
// stock rows, the order's arrived and outstanding quantities, trace codes, payable.
TEST_P(StockInPostingTest, ApproveUnapproveApproveEqualsOneApproval)
{
    rules.automaticReceiptBatches = true;
    store("R1", {{"Y1", "A", "B1", 10, 100}, {"Y2", "M", "", 3, 30}, {"Y3", "N", "", 4, 4}, {"Y1", "A", "B1", 10, 120}});
    auto d = document();
    ASSERT_EQ(d->Load("R1"), GoodsDocument::LoadResult::Loaded);
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    const QString once = effects();
    EXPECT_EQ(once, "Y1/B1/RKDR1:20/20/220/11 | Y2//:3/3/30/10 | order1:20/10 | order2:3/5 | order3:0/2 | code R1:T | "
                    "line R1/1:RKDR1 | line R1/2: | line R1/3: | line R1/4:RKDR1 | payable 140/-140");
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(d->lines().value(0, "RKPH").toString(), "RKDR1") << "the document shows the rows as stored";
    {
        db::Query row(conn(), "select DWBM, DWMC, RKRQ, YHRQ, HWBH, BZ from KC_KCDTB where YPBM='Y1'");
        row.exec();
        ASSERT_TRUE(row.next());
        EXPECT_EQ(row.value(0).toString() + row.value(1).toString(), "G1甲供货商");
        EXPECT_EQ(db::toDateTime(row.value(2)), QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        EXPECT_EQ(db::toDateTime(row.value(3)), QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        EXPECT_EQ(row.value(4).toString() + row.value(5).toString(), "A-1行备注");
    }

    // The workstation's receipt-batch option changes: unapproval still reaches the same rows.
    rules.automaticReceiptBatches = false;
    db::exec(conn(), "update KC_KCDTB set DWBM='G9', RKRQ='2024-05-01 00:00:00' where YPBM='Y1'");
    auto u = document();
    u->Load("R1");
    prompter.clear();
    ASSERT_TRUE(u->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    // The lines go back last to first: the cost of the first receipt stays on the emptied row.
    EXPECT_EQ(effects(), "Y1/B1/RKDR1:0/0/0/10 | Y2//:0/0/0/10 | order1:0/30 | order2:0/8 | order3:0/2 | code R1:F | "
                         "line R1/1:RKDR1 | line R1/2: | line R1/3: | line R1/4:RKDR1 | payable 100/-100");
    EXPECT_EQ(db::scalar(conn(), "select DWBM from KC_KCDTB where YPBM='Y1'").toString(), "G9")
        << "unapproval leaves the supplier and dates of the row";
    EXPECT_EQ(db::scalar(conn(), "select SHR from RKD_ZB where ID='R1'").toString(), "张三");

    ASSERT_TRUE(u->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(effects(), once);
}

// Unapproval after part was sold: the later line is checked first and named; ALLOW_FKC lets the
// rows go negative.
TEST_P(StockInPostingTest, UnapprovalAfterASaleReportsTheLastFailingLine)
{
    for (const bool allowNegative : {false, true}) {
        SCOPED_TRACE(allowNegative ? "ALLOW_FKC" : "no negative stock");
        db::exec(conn(), "delete from KC_KCDTB");
        db::exec(conn(), "delete from RKD_ZB");
        db::exec(conn(), "delete from RKD_MX");
        db::exec(conn(), "delete from JG_JGDTB");
        rules.allowNegative = allowNegative;
        store("U1", {{"Y1", "A", "B1", 10, 100}, {"Y2", "M", "", 5, 50}}, 0, "");
        auto d = document();
        d->Load("U1");
        ASSERT_TRUE(d->Approve(nullptr).ok);
        db::exec(conn(), "update KC_KCDTB set KCSL=KCSL-7, KYSL=KYSL-7 where YPBM='Y1'");
        db::exec(conn(), "update KC_KCDTB set KCSL=KCSL-3, KYSL=KYSL-3 where YPBM='Y2'");
        prompter.clear();
        const DocResult r = d->Unapprove(nullptr);
        if (!allowNegative) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.failed);
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.last().text, "取消审核失败！原因：取消审核后，当前行药品的可用库存数量(2)将为负数！");
            EXPECT_EQ(sh("U1"), "T");
            EXPECT_EQ(stock("Y1"), "3/3/100");
            EXPECT_EQ(stock("Y2"), "2/2/50");
        } else {
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(stock("Y1"), "-7/-7/0");
            EXPECT_EQ(stock("Y2"), "-3/-3/0");
        }
    }
}

// Another workstation booked or settled the stock-in after this one loaded it: the claim finds
// the stored header changed and the unapproval is refused with nothing reversed.
TEST_P(StockInPostingTest, UnapprovalRefusedWhenBookedOrSettledMeanwhile)
{
    struct Case {
        const char* change;
        const char* refusal;
    };
    const Case cases[] = {{"update RKD_ZB set PZH='V1' where ID='B1'", "该单已记帐，取消审核前，请先反记帐(编制)！"},
                          {"update RKD_ZB set EJS=25 where ID='B1'", "该单已有其它相关结算记录，不能取消审核！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        db::exec(conn(), "delete from KC_KCDTB");
        db::exec(conn(), "delete from RKD_ZB");
        db::exec(conn(), "delete from RKD_MX");
        db::exec(conn(), "delete from JG_JGDTB");
        store("B1", {{"Y2", "M", "", 5, 50}}, 0);
        {
            auto d = document();
            d->Load("B1");
            ASSERT_TRUE(d->Approve(nullptr).ok);
        }
        // Loaded by a workstation that does not re-read before: only the claim stands between.
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        ctx.stateChanged = nullptr;
        GoodsDocument d(ctx, kind());
        d.Load("B1");
        auto other = database().connect();
        db::exec(*other, c.change);
        prompter.clear();
        const DocResult r = d.Unapprove(nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.stateChanged);
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
        EXPECT_EQ(sh("B1"), "T");
        EXPECT_EQ(stock("Y2"), "5/5/50");
    }
}

// One document approved from two connections at once posts once; the other hears of the change.
TEST_P(StockInPostingTest, TwoConnectionsApproveOneDocumentOnce)
{
    store("T1", {{"Y1", "A", "B1", 10, 100}, {"Y2", "M", "", 3, 30}});
    std::atomic<int> succeeded{0}, lost{0};
    std::latch ready(2);
    auto work = [&] {
        auto c = database().connect();
        GoodsDocument d(quiet(*c), kind());
        d.Load("T1");
        ready.arrive_and_wait();
        const DocResult r = d.Approve(nullptr);
        succeeded += r.ok;
        lost += r.stateChanged;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(lost.load(), 1);
    EXPECT_EQ(stock("Y1"), "10/10/100");
    EXPECT_EQ(stock("Y2"), "3/3/30");
    EXPECT_EQ(db::scalar(conn(), "select YINFYE from BM_WLDW where BM='G1'").toDouble(), 140);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// Four connections approve four documents on the same batches, in different line orders, at once:
// each posts, nobody deadlocks, and the stock is the sum of the lines.
TEST_P(StockInPostingTest, FourConnectionsOnTheSameBatchesAddUp)
{
    const QList<QList<Line>> docs = {
        {{"Y1", "A", "B1", 1, 10}, {"Y2", "M", "", 2, 20}},
        {{"Y2", "M", "", 3, 30}, {"Y1", "A", "B1", 4, 40}},
        {{"Y1", "A", "B1", 5, 50}, {"Y1", "A", "B2", 6, 60}, {"Y2", "M", "", 7, 70}},
        {{"Y1", "A", "B2", 8, 80}, {"Y2", "M", "", 9, 90}, {"Y1", "A", "B1", 10, 100}},
    };
    for (int i = 0; i < docs.size(); ++i)
        store(QString("P%1").arg(i), docs[i], 10);
    std::atomic<int> succeeded{0};
    std::latch ready(4);
    QStringList failures;
    std::mutex m;
    auto work = [&](int i) {
        auto c = database().connect();
        GoodsDocument d(quiet(*c), kind());
        d.Load(QString("P%1").arg(i));
        ready.arrive_and_wait();
        if (d.Approve(nullptr).ok) {
            ++succeeded;
        } else {
            std::lock_guard g(m);
            failures << QString("P%1").arg(i);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(work, i);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(succeeded.load(), 4) << failures.join(',').toStdString();
    db::Query q(conn(), "select YPBM, SCPH, KCSL, KYSL, KCJE from KC_KCDTB order by YPBM, SCPH");
    q.exec();
    QStringList rows;
    while (q.next())
        rows << QString("%1/%2:%3/%4/%5")
                    .arg(q.value(0).toString(), q.value(1).toString())
                    .arg(q.value(2).toDouble())
                    .arg(q.value(3).toDouble())
                    .arg(q.value(4).toDouble());
    EXPECT_EQ(rows.join(" "), "Y1/B1:20/20/200 Y1/B2:14/14/140 Y2/:21/21/210");
    EXPECT_EQ(db::scalar(conn(), "select YINFYE from BM_WLDW where BM='G1'").toDouble(), 140);
    EXPECT_EQ(db::scalar(conn(), "select YDSL from DHD_MX where ID='D1' and NB=1").toDouble(), 34);
}

namespace {

// An insurance module that records the two stock-in calls and whether a transaction was open.
struct FakeInsurance : InsuranceModule {
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
    bool OffersPurchaseReceiptSync() const override { return offersReceipt; }
    bool SyncPurchaseReceipt(QWidget*, const RowSet& header, const RowSet& lines) override
    {
        calls << QString("receipt %1 %2 lines, open %3")
                     .arg(header.value(0, "ID").toString())
                     .arg(lines.count())
                     .arg(db::OpenTransactions());
        return accept;
    }
    bool SyncBillStock(QWidget*, const QString& kind, const QString& number, const QString& dataType,
                       const QList<BillStockLine>& lines) override
    {
        QStringList l;
        for (const BillStockLine& b : lines)
            l << QString("%1 %2x%3").arg(b.YPBM).arg(b.quantity).arg(b.price);
        calls << QString("stock %1 %2 %3 [%4], open %5").arg(kind, number, dataType, l.join(',')).arg(db::OpenTransactions());
        if (throwAfter)
            throw db::DbError(QStringLiteral("platform down"));
        return true;
    }
    bool accept = true;
    bool offersReceipt = true;
    bool throwAfter = false;
    QStringList calls;
};

}  // namespace

// The registered modules get the regional upload before the approval's save (a refusal stops it)
// and the national stock after the commit (whose failure undoes nothing); no module, no call.
TEST_P(StockInPostingTest, InsuranceModulesHearOfTheStockIn)
{
    FakeInsurance* fake = nullptr;
    for (const QString& vendor : {kRegionalVendor, kNationalVendor})
        InsuranceModules::Register(vendor, [&fake] {
            auto m = std::make_unique<FakeInsurance>();
            fake = m.get();
            return m;
        });
    std::unique_ptr<InsuranceModule> module = InsuranceModules::Create(kRegionalVendor);
    rules.insurance = [&module] { return module.get(); };
    store("I1", {{"Y2", "M", "", 5, 50}}, 0);

    rules.insuranceVendor = kRegionalVendor;
    fake->accept = false;
    auto d = document();
    d->Load("I1");
    EXPECT_FALSE(d->Approve(nullptr).ok);
    EXPECT_EQ(sh("I1"), "F") << "a refused upload stops the approval";
    fake->accept = true;
    ASSERT_TRUE(d->Approve(nullptr).ok);
    EXPECT_EQ(fake->calls, (QStringList{"receipt I1 1 lines, open 0", "receipt I1 1 lines, open 0"}));

    rules.insuranceVendor = kNationalVendor;
    fake->calls.clear();
    fake->throwAfter = true;
    auto n = document();
    n->Load("I1");
    ASSERT_TRUE(n->Unapprove(nullptr).ok) << "the platform's failure after the commit";
    EXPECT_EQ(sh("I1"), "F");
    EXPECT_EQ(fake->calls, QStringList{"stock RKD I1 1 [Y2 5x1], open 0"});

    rules.insuranceVendor = "无";
    fake->calls.clear();
    auto none = document();
    none->Load("I1");
    ASSERT_TRUE(none->Approve(nullptr).ok);
    EXPECT_TRUE(fake->calls.isEmpty());
    for (const QString& vendor : {kRegionalVendor, kNationalVendor})
        InsuranceModules::Unregister(vendor);
}

// 易联众 configured but its module not running: the approval is refused by the vendor's name before
// anything is written, never saved without its upload.
TEST_P(StockInPostingTest, AMissingRegionalModuleRefusesTheApprovalByName)
{
    rules.insurance = [] { return nullptr; };
    rules.insuranceVendor = kRegionalVendor;
    store("I1", {{"Y2", "M", "", 5, 50}}, 0);
    const QString before = effects();
    auto d = document();
    d->Load("I1");
    prompter.clear();
    EXPECT_FALSE(d->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"医保接口[易联众]没有启动！"});
    EXPECT_EQ(sh("I1"), "F");
    EXPECT_EQ(effects(), before) << "nothing is written";
}

// 易联众's module running without the upload: the approval is refused with the upload's name, and
// nothing is sent or written.
TEST_P(StockInPostingTest, ARegionalModuleWithoutTheUploadRefusesTheApprovalByName)
{
    FakeInsurance module;
    module.offersReceipt = false;
    rules.insurance = [&module] { return &module; };
    rules.insuranceVendor = kRegionalVendor;
    store("I1", {{"Y2", "M", "", 5, 50}}, 0);
    const QString before = effects();
    auto d = document();
    d->Load("I1");
    prompter.clear();
    EXPECT_FALSE(d->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"医保接口[易联众]不支持[同步入库单]！"});
    EXPECT_TRUE(module.calls.isEmpty());
    EXPECT_EQ(sh("I1"), "F");
    EXPECT_EQ(effects(), before) << "nothing is written";
}

// The child's half of the killed posting: run only when the parent passes the database, the
// document and the line to halt before; it approves and waits there to be killed.
TEST(StockInPostingChild, ApprovesUntilKilled)
{
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "only as the child of AKilledPostingLeavesNothing";
    db::Connection c;
    c.open(order->params);
    DocKind k = StockInKind();
    UseStockInRules(k, MakeStockInRules(SystemSettings{}));
    testkit::HaltAtStockLine(order->haltAt);
    GoodsDocument d(quiet(c), k);
    d.Load(order->document);
    d.Approve(nullptr);
    SetStockLineHookForTests({});
    FAIL() << "the posting was not halted";
}

// A posting killed between two lines (SIGKILL, the process gone with its transaction open) leaves
// nothing: no stock, the document unapproved, and the next approval works.
TEST_P(StockInPostingTest, AKilledPostingLeavesNothing)
{
    store("K1", {{"Y1", "A", "B1", 10, 100}, {"Y2", "M", "", 3, 30}, {"Y1", "A", "B2", 4, 40}});
    const QString before = effects();
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), "K1", 2, "StockInPostingChild.ApprovesUntilKilled"));

    EXPECT_EQ(effects(), before) << "nothing of the halted posting stays";
    EXPECT_EQ(sh("K1"), "F");
    auto d = document();
    d->Load("K1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(stock("Y2"), "3/3/30");
    EXPECT_EQ(sh("K1"), "T");
}

INSTANTIATE_BOTH_KINDS(StockInPostingTest);

// A supplier whose row is gone: the payable has nowhere to go, so nothing posts.
TEST_P(StockInPostingTest, ASupplierWithoutARowRefusesThePosting)
{
    store("R1", {{"Y1", "A", "B1", 10, 100}});
    db::exec(conn(), "update RKD_ZB set DWBM='G9' where ID='R1'");
    const QString before = effects();
    auto d = document();
    ASSERT_EQ(d->Load("R1"), GoodsDocument::LoadResult::Loaded);
    EXPECT_FALSE(d->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts().join('|'), "审核通过失败！原因：供货商(G9)不存在！");
    EXPECT_EQ(effects(), before);
    EXPECT_EQ(sh("R1"), "F");
}

// Two lines of one medicine: the later line (posted first) writes the shelf life its dates give,
// and the earlier one goes by that, not by the shelf life the medicine had before the posting.
TEST_P(StockInPostingTest, ALineSeesTheShelfLifeAnEarlierLineWrote)
{
    struct Case {
        const char* firstMade;  // SCRQ of line 1 (posted last)
        const char* lastMade;   // SCRQ of line 2 (posted first)
        int shelfLife;          // BM_YP YXQX after the approval
    };
    const Case cases[] = {
        {"2025-01-31 00:00:00", "2026-01-31 00:00:00", 0},    // line 2 leaves 0: line 1 writes nothing
        {"2026-01-31 00:00:00", "2025-01-31 00:00:00", 0},    // line 2 writes 365, line 1 then 0
        {"2025-01-31 00:00:00", "2025-02-01 00:00:00", 365},  // 364, then 365
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString("R%1").arg(++n);
        db::exec(conn(), "update BM_YP set YXQX=360 where BM='Y1'");
        store(id, {{"Y1", "A", "B1", 10, 100}, {"Y1", "A", "B1", 5, 60}});
        db::exec(conn(), "update RKD_MX set SCRQ=:first where ID=:id and NB=1", {{"first", c.firstMade}, {"id", id}});
        db::exec(conn(), "update RKD_MX set SCRQ=:last where ID=:id and NB=2", {{"last", c.lastMade}, {"id", id}});
        auto d = document();
        ASSERT_EQ(d->Load(id), GoodsDocument::LoadResult::Loaded);
        ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(db::scalar(conn(), "select YXQX from BM_YP where BM='Y1'").toInt(), c.shelfLife) << id.toStdString();
    }
    EXPECT_EQ(stock("Y1"), "45/45/480");
}

// On PostgreSQL the locks read the stock rows and medicines the lines change, and the lines only
// write them, all together: more lines add no statement on KC_KCDTB or BM_YP. Two lines of one
// batch still add up.
TEST_P(StockInPostingTest, TheLocksReadTheRowsTheLinesChange)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "a file set takes no row locks to read with";
    // Statements on the table so far in this transaction (each scans it once).
    const auto scans = [this](const char* table) {
        return db::scalar(conn(), "select coalesce(seq_scan,0)+coalesce(idx_scan,0) from pg_stat_xact_user_tables "
                                  "where relname=:t",
                          {{"t", QString(table).toLower()}})
            .toInt();
    };
    // The same rows and medicine, by 2 and by 12 lines: the locks are the same statements.
    QList<QList<Line>> documents(2);
    for (int i = 0; i < 12; ++i)
        documents[i < 2 ? 0 : 1] << Line{"Y2", "M", i % 2 ? "B2" : "B1", 1, 10};
    documents[1] << documents[0];
    // The batches are in stock before either: neither starts a has-stock mark the other does not.
    store("R0", documents[0]);
    {
        db::Transaction t(conn());
        PostStockIn(conn(), rules, "R0", true);
        t.commit();
    }
    QList<std::pair<int, int>> counted;  // KC_KCDTB's, BM_YP's
    for (int i = 0; i < documents.size(); ++i) {
        const QString id = QString("R%1").arg(i + 1);
        store(id, documents[i]);
        db::Transaction t(conn());
        const int stockBefore = scans("KC_KCDTB"), medicinesBefore = scans("BM_YP");
        PostStockIn(conn(), rules, id, true);
        counted << std::pair{scans("KC_KCDTB") - stockBefore, scans("BM_YP") - medicinesBefore};
        t.commit();
    }
    EXPECT_EQ(counted[1].first, counted[0].first) << "KC_KCDTB";
    EXPECT_EQ(counted[1].second, counted[0].second) << "BM_YP";
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM='Y2' and SCPH='B1'").toDouble(), 8);
    EXPECT_EQ(db::scalar(conn(), "select KCJE from KC_KCDTB where YPBM='Y2' and SCPH='B2'").toDouble(), 80);
}

// On PostgreSQL the lines' writes go together: a posting of 2 lines and one of 24 write the stock
// rows, the medicines, the derived receipt batches of the lines and the order's lines in the same
// statements, approving and unapproving.
TEST_P(StockInPostingTest, TheLinesWriteEachTableInOneStatement)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "a file set writes each row by its prepared statement";
    // Every statement that writes one of the tables leaves a row here.
    conn().execute("create table written_by (tbl text)");
    conn().execute("create function note_statement() returns trigger language plpgsql as "
                   "$$ begin insert into written_by values (TG_TABLE_NAME); return null; end $$");
    const QStringList tables{"KC_KCDTB", "BM_YP", "RKD_MX", "DHD_MX"};
    for (const QString& table : tables)
        conn().execute(QString("create trigger note_%1 after insert or update on %1 for each statement "
                               "execute function note_statement()")
                           .arg(table));
    rules.automaticReceiptBatches = true;
    const auto statements = [&] {
        QStringList counts;
        for (const QString& table : tables)
            counts << table + "=" +
                          db::scalar(conn(), "select count(*) from written_by where tbl=:t", {{"t", table.toLower()}})
                              .toString();
        return counts;
    };
    QList<QList<Line>> documents(2);
    for (int i = 0; i < 26; ++i)
        documents[i < 2 ? 0 : 1] << (i % 2 ? Line{"Y1", "A", i % 4 < 2 ? "B1" : "B2", 1, 10} : Line{"Y2", "M", "", 2, 20});
    QList<QStringList> counted;
    for (int i = 0; i < documents.size(); ++i) {
        const QString id = QString("S%1").arg(i + 1);
        store(id, documents[i]);
        for (const bool approve : {true, false}) {
            db::exec(conn(), "delete from written_by");
            db::Transaction t(conn());
            PostStockIn(conn(), rules, id, approve);
            counted << statements();
            t.commit();
        }
    }
    EXPECT_EQ(counted[2], counted[0]) << "approval";
    EXPECT_EQ(counted[3], counted[1]) << "unapproval";
    // BM_YP twice: the prices, and the has-stock marks the stock rows' statement changed.
    EXPECT_EQ(counted[0], (QStringList{"KC_KCDTB=2", "BM_YP=2", "RKD_MX=1", "DHD_MX=1"}))
        << "the missing rows made, then one write per table";
    EXPECT_EQ(stock("Y2"), "0/0/0");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from RKD_MX where RKPH like 'RKDS%'").toInt(), 13);
}

// A posting whose lines' writes go together leaves exactly what it leaves line by line, refusals
// included: many lines on repeated medicines and batches, nulls, prices by margin and typed into
// the department, figures at the columns' limits, in the millions and at and below the smallest
// place the columns keep, and a line whose value a column cannot take
// before (in posting order, last line first) a line that is refused.
TEST_P(StockInPostingTest, WritingTheLinesTogetherLeavesWhatLineByLineLeaves)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "a file set writes each row by its prepared statement";
    SalePriceRules margins;
    margins.automatic = true;
    SalePriceRules typed;
    typed.typedPrices = typed.departmentPrices = true;
    typed.stockDept = "PD1";
    typed.stockDeptName = "采购部";
    struct Case {
        const char* name;
        QList<Line> lines;
        QStringList prepare;  // statements after the document is stored
        bool allowNegative;
        SalePriceRules prices;
        bool refused;
    };
    QList<Line> many;
    for (int i = 0; i < 40; ++i) {
        static const char* const medicines[] = {"Y1", "Y2", "Y3", "y1"};
        static const char* const methods[] = {"A", "M", "N", "A"};
        static const char* const batches[] = {"B0", "B1", "B2"};
        many << Line{medicines[i % 4], methods[i % 4], batches[i % 3], 1 + (i % 7) * 0.37, 3.33 * (i % 5), i % 6 ? "" : "R9"};
    }
    const QStringList manyPrepared{
        "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('y1', '小写', 'T', 30, 'A')",
        "update BM_YP set FD_LSJ=25, FD1=-10.5 where BM in ('Y1', 'Y2')",
        "update RKD_MX set DJ=NB*1.25, PFJ=NB, LSJ=NB*2.005, HYJ=null, SCRQ='2025-01-01'::timestamp + NB*interval '1 day' "
        "where NB % 2 = 0",
        "update RKD_MX set HWBH=null, BZ=null, YXQZ=null where NB % 5 = 0",
        "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
        "('PD1', 'K1', '常温库', 'Y2', 'B1', '', -5, -5, -50, 7)"};
    const QString overflow = "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE) values "
                             "('PD1', 'K1', 'Y2', 'B2', '', 990000000000, 990000000000, 0), "
                             "('PD1', 'K1', 'Y2', 'B1', '', -100, -100, 0)";
    const Case cases[] = {
        {"many lines by margins", many, manyPrepared, true, margins, false},
        {"many lines with typed department prices", many, manyPrepared, true, typed, false},
        {"two lines, each row alone", {{"Y1", "A", "B1", 5, 50}, {"Y2", "M", "", 1, 1}},
         {"update RKD_MX set SCRQ='2025-02-01 00:00:00'"}, false, margins, false},
        {"dates at the ends of the years written digit by digit, with milliseconds",
         {{"Y1", "A", "B1", 5, 50}, {"Y2", "M", "", 1, 1}, {"Y1", "A", "B2", 2, 20}},
         {"update RKD_MX set SCRQ='1000-01-01 00:00:00', YXQZ='9999-12-30 12:00:00.25' where NB=1",
          "update RKD_MX set SCRQ='0999-12-31 23:59:58.5' where NB=2",
          "update RKD_MX set SCRQ='2025-03-04 05:06:07.089', YXQZ='2027-10-09 08:07:06' where NB=3"},
         false, margins, false},
        {"figures at the limits",
         {{"Y2", "M", "B1", 9999999999.99, 9999999999.99}, {"Y1", "A", "B1", 0.01, 99999999.99},
          {"Y1", "A", "B1", 0.01, 0.01}, {"Y1", "A", "B2", 9999999999.96, 0}, {"Y1", "A", "B2", 0.01, -0.01}},
         {"update DHD_MX set YDSL=null, WDSL=null where NB=2"},
         false, {}, false},
        {"figures in the millions, at the smallest place and below it",
         {{"Y1", "A", "B1", 1000000, 1000000}, {"Y2", "M", "B2", 1, 0}, {"Y2", "M", "B3", 1, 0.01},
          {"Y1", "A", "B1", 0.5, -0.03}, {"Y2", "M", "B1", 12.34, 0.49}},
         {"update RKD_MX set DJ=1000000, PFJ=0.0001, LSJ=0.00012345 where NB=1",
          "update RKD_MX set DJ=0.5, PFJ=1234567.5, LSJ=0.3333333 where NB=2",
          "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
          "('PD1', 'K1', '常温库', 'Y2', 'B2', '', -0.9999, -0.9999, -0.0003, 0), "
          "('PD1', 'K1', '常温库', 'Y2', 'B3', '', -0.9998, -0.9998, -0.0102, 0)"},
         true, margins, false},
        {"a stock row overflows before a refusal",
         {{"Y2", "M", "B1", 1, 1}, {"Y2", "M", "B2", 6000000000, 1}, {"Y2", "M", "B2", 6000000000, 1}},
         {overflow}, false, {}, true},
        {"an order line overflows before a refusal",
         {{"Y2", "M", "B1", 1, 1}, {"Y2", "M", "B3", 20, 1}},
         {overflow, "update DHD_MX set YDSL=9999999990 where NB=2"}, false, {}, true},
    };
    // Every table the posting writes, row by row in order.
    const auto contents = [this] {
        QStringList out;
        for (const char* table : {"KC_KCDTB", "BM_YP", "RKD_MX", "DHD_MX", "YP_PRICE", "BM_WLDW", "JG_JGDTB"}) {
            db::Query q(conn(), QString("select * from %1").arg(table));
            q.exec();
            QStringList rows;
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.value(i).isNull() ? QString("<null>") : q.value(i).toString());
                rows << row.join(u'|');
            }
            rows.sort();
            out << table + QString(": ") + rows.join(" / ");
        }
        return out.join('\n');
    };
    // The next test writes together again, however this one ends.
    struct Together {
        ~Together() { RowWrites::SetWriteAtOnceForTests(false); }
    } together;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rules.allowNegative = c.allowNegative;
        rules.automaticReceiptBatches = true;
        rules.salePrices = [&c] { return c.prices; };
        QStringList outcome[2];  // together, line by line
        for (const bool lineByLine : {false, true}) {
            RowWrites::SetWriteAtOnceForTests(lineByLine);
            db::Transaction t(conn());
            store("E1", c.lines);
            for (const QString& sql : c.prepare)
                db::exec(conn(), sql);
            const QString before = contents();
            try {
                for (const bool approve : {true, false, true}) {
                    PostStockIn(conn(), rules, "E1", approve);
                    outcome[lineByLine] << contents();
                }
                EXPECT_NE(outcome[lineByLine].first(), before);
            } catch (const PostingError& e) {
                outcome[lineByLine] << "refused: " + e.text();
            } catch (const db::DbError& e) {
                outcome[lineByLine] << "failed: " + e.message();
            }
            // Rolled back: the next way starts from the same rows.
        }
        EXPECT_EQ(outcome[0].join("\n\n").toStdString(), outcome[1].join("\n\n").toStdString());
        EXPECT_EQ(outcome[1].size(), c.refused ? 1 : 3) << outcome[1].value(0).toStdString();
        if (c.refused) {
            EXPECT_TRUE(outcome[1].value(0).startsWith("failed: ")) << outcome[1].value(0).toStdString();
        }
    }
}
