#include "OpeningStock.h"
#include "StockInPosting.h"
#include "StockPosting.h"

#include "DataModuleTest.h"
#include "session/InsuranceModules.h"
#include "session/SystemSettings.h"
#include "db/Db.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace purchasing;
using namespace documents;

namespace {

using SaveMode = GoodsDocument::SaveMode;

// A context of its own connection that re-reads the state without a box (threads).
DocumentContext quiet(db::Connection& c)
{
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 1, 1), {}, {}, {}, {}, {}};
    db::Connection* conn = &c;
    ctx.stateChanged = [conn](QWidget*, const QVariantMap& header, const QString&) {
        return db::scalar(*conn, "select SH from QCKCD_ZB where ID=:id", {{"id", header.value("ID")}}).toString() !=
               header.value("SH").toString();
    };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

// A department D1 and medicines of the three cost methods: Y1 by batch ("A", shelf life 360),
// Y2 moving average ("M"), Y3 not stocked ("N").
class OpeningStockTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 1, 1);
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y1', '阿莫西林', 'T', 360, 'A'), "
                         "('Y2', '阿司匹林', 'T', 0, 'M'), ('Y3', '棉签', 'T', 0, 'N')");
        rules = MakeOpeningStockRules(dm->Settings);
    }

    DocKind kind()
    {
        DocKind k = OpeningStockKind();
        UseOpeningStockRules(k, rules);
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
        double jcsl = 0;
        double jrsl = 0;
        QVariant scrq = {};
        QVariant yxqz = {};
        int yxqx = 0;
    };
    // A stored, unapproved opening stock of department D1 with the lines (NB 1..n, warehouse K1),
    // the summary a save would give it, and one trace code.
    void store(const QString& id, const QList<Line>& lines)
    {
        db::exec(conn(), "insert into QCKCD_ZB (ID, RQ, BMBM, BMMC, ZDR, SH, ZY) values (:id, '2024-01-01 00:00:00', "
                         "'D1', '门店', '张三', 'F', :zy)",
                 {{"id", id}, {"zy", QString("期初库存[%1]").arg(lines[0].ypbm)}});
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            db::exec(conn(), "insert into QCKCD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, JCSL, "
                             "JRSL, SCRQ, YXQZ, YXQX, HWBH) values (:id, :nb, :nb, :yp, :yp, :cb, 'K1', '常温库', :ph, '', "
                             ":sl, 1, :je, :jc, :jr, :scrq, :yxqz, :yxqx, 'A-1')",
                     {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"cb", l.cb}, {"ph", l.scph}, {"sl", l.sl}, {"je", l.je},
                      {"jc", l.jcsl}, {"jr", l.jrsl}, {"scrq", l.scrq}, {"yxqz", l.yxqz}, {"yxqx", l.yxqx}});
        }
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('QCKCD', :id, 'U1', :code, 1, 'F')",
                 {{"id", id}, {"code", "C" + id}});
    }
    // The stock rows as KCSL/KYSL/JCSL/JRSL/KCJE/CBJJ, by medicine and batches.
    QString rows()
    {
        QStringList out;
        db::Query s(conn(), "select YPBM, SCPH, RKPH, KCSL, KYSL, JCSL, JRSL, KCJE, CBJJ, CKMC, HWBH from KC_KCDTB "
                            "order by YPBM, SCPH, RKPH");
        s.exec();
        while (s.next()) {
            QStringList f;
            for (int i = 3; i <= 8; ++i)
                f << QString::number(s.value(i).toDouble());
            out << QString("%1/%2/%3:%4 %5 %6")
                       .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(), f.join('/'),
                            s.value(9).toString(), s.value(10).toString());
        }
        return out.join(" | ");
    }
    // Rows, trace codes, the header's state and the lines' receipt batches.
    QString effects()
    {
        QStringList out{rows()};
        db::Query t(conn(), "select DJID, SH from JG_JGDTB order by DJID");
        t.exec();
        while (t.next())
            out << "code " + t.value(0).toString() + ":" + t.value(1).toString();
        db::Query h(conn(), "select ID, SH, SHR from QCKCD_ZB order by ID");
        h.exec();
        while (h.next())
            out << "doc " + h.value(0).toString() + ":" + h.value(1).toString() + "/" + h.value(2).toString();
        db::Query r(conn(), "select ID, NB, RKPH from QCKCD_MX order by ID, NB");
        r.exec();
        while (r.next())
            out << QString("line %1/%2:%3").arg(r.value(0).toString()).arg(r.value(1).toInt()).arg(r.value(2).toString());
        return out.join(" | ");
    }
    QString sh(const QString& id) { return db::scalar(conn(), "select SH from QCKCD_ZB where ID=:id", {{"id", id}}).toString(); }
    bool approve(const QString& id)
    {
        auto d = document();
        d->Load(id);
        return d->Approve(nullptr).ok;
    }
    bool unapprove(const QString& id)
    {
        auto d = document();
        d->Load(id);
        return d->Unapprove(nullptr).ok;
    }
    void clearAll()
    {
        for (const char* t : {"KC_KCDTB", "QCKCD_ZB", "QCKCD_MX", "JG_JGDTB"})
            db::exec(conn(), QString("delete from %1").arg(t));
    }

    OpeningStockRules rules;
};

// A new opening stock whose header is complete, with one line of warehouse K1 to shape.
std::unique_ptr<GoodsDocument> fresh(std::unique_ptr<GoodsDocument> d, const QString& id)
{
    d->Load(id);
    d->setHeaderValue("BMBM", "D1");
    d->setHeaderValue("BMMC", "门店");
    RowSet& l = d->lines();
    l.setValue(0, "YPBM", "Y2");
    l.setValue(0, "YPMC", "阿司匹林");
    l.setValue(0, "CB", "M");
    l.setValue(0, "CKBM", "K1");
    l.setValue(0, "SL", 10);
    return d;
}

}  // namespace

// What one approval leaves on the stock rows, each case on fresh rows.
TEST_P(OpeningStockTest, ApprovalPostsTheLinesOntoTheirRows)
{
    const QDateTime made(QDate(2023, 6, 1), QTime(0, 0));
    const QDateTime expires(QDate(2025, 5, 31), QTime(0, 0));
    struct Case {
        const char* name;
        QList<Line> lines;
        const char* before;  // a stock row there first (statement), or null
        bool allowNegative;
        QString refusal;     // empty: approved
        QString rows;
    };
    const Case cases[] = {
        {"two M lines of one warehouse meet in one row at the mean cost",
         {{"Y2", "M", "", 10, 100}, {"Y2", "M", "", 20, 250}}, nullptr, false, "",
         "Y2//:30/30/0/0/350/11.67 常温库 A-1"},
        {"lent out and borrowed in move only their own columns", {{"Y2", "M", "", 10, 50, 2, 1}}, nullptr, false, "",
         "Y2//:10/10/2/1/50/5 常温库 A-1"},
        {"N posts nothing", {{"Y3", "N", "", 4, 4}}, nullptr, false, "", ""},
        {"a row brought to zero keeps its average cost", {{"Y2", "M", "", -5, -50}},
         "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, CKMC, KCSL, KYSL, KCJE, CBJJ) values "
         "('D1', 'K1', 'Y2', '', '', '常温库', 5, 5, 50, 10)",
         false, "", "Y2//:0/0/0/0/0/10 常温库 A-1"},
        {"a negative quantity is refused without ALLOW_FKC", {{"Y2", "M", "", -5, -50}}, nullptr, false,
         "审核通过失败！原因：审核通过后，当前行药品的可用库存数量(0)将为负数！", ""},
        {"and posted with it", {{"Y2", "M", "", -5, -50}}, nullptr, true, "", "Y2//:-5/-5/0/0/-50/0 常温库 A-1"},
        {"an A line posts by its batch", {{"Y1", "A", "B1", 3, 30, 0, 0, made, expires, 360}}, nullptr, false, "",
         "Y1/B1/:3/3/0/0/30/10 常温库 A-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        if (c.before)
            db::exec(conn(), c.before);
        rules.allowNegative = c.allowNegative;
        store("Q1", c.lines);
        prompter.clear();
        EXPECT_EQ(approve("Q1"), c.refusal.isEmpty());
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
            EXPECT_EQ(sh("Q1"), "T");
        } else {
            EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
            EXPECT_EQ(sh("Q1"), "F");
        }
        EXPECT_EQ(rows(), c.rows);
    }
}

// The approval gives a batch medicine the shelf life between the line's dates; a line without
// its production date leaves the medicine's own, and so does an unapproval.
TEST_P(OpeningStockTest, ApprovalRewritesTheShelfLifeOnlyFromBothDates)
{
    const QDateTime made(QDate(2024, 1, 1), QTime(0, 0));
    const QDateTime expires(QDate(2024, 12, 31), QTime(0, 0));
    auto shelfLife = [this] { return db::scalar(conn(), "select YXQX from BM_YP where BM='Y1'").toInt(); };
    store("Q1", {{"Y1", "A", "B1", 3, 30, 0, 0, {}, expires, 360}});
    ASSERT_TRUE(approve("Q1"));
    EXPECT_EQ(shelfLife(), 360) << "no production date";
    clearAll();
    // Dates typed the wrong way round still give the days between them.
    store("Q2", {{"Y1", "A", "B1", 3, 30, 0, 0, expires, made, 360}});
    ASSERT_TRUE(approve("Q2"));
    EXPECT_EQ(shelfLife(), 365);
    db::exec(conn(), "update BM_YP set YXQX=100 where BM='Y1'");
    ASSERT_TRUE(unapprove("Q2"));
    EXPECT_EQ(shelfLife(), 100);
}

// Approving, unapproving and approving again leaves what one approval leaves. With RKPH_Auto an
// "A" line's row is "QCKCD"+number, kept on the line, so unapproval with the option off reaches
// the same row.
TEST_P(OpeningStockTest, ApproveUnapproveApproveEqualsOneApproval)
{
    rules.automaticReceiptBatches = true;
    store("Q1", {{"Y1", "A", "B1", 10, 100}, {"Y2", "M", "", 3, 30, 1, 2}, {"Y3", "N", "", 4, 4}});
    ASSERT_TRUE(approve("Q1")) << prompter.texts().join('|').toStdString();
    const QString once = effects();
    EXPECT_EQ(once, "Y1/B1/QCKCDQ1:10/10/0/0/100/10 常温库 A-1 | Y2//:3/3/1/2/30/10 常温库 A-1 | code Q1:T | "
                    "doc Q1:T/张三 | line Q1/1:QCKCDQ1 | line Q1/2: | line Q1/3:");

    rules.automaticReceiptBatches = false;
    dm->OperatorName = "王五";
    prompter.clear();
    ASSERT_TRUE(unapprove("Q1")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(effects(), "Y1/B1/QCKCDQ1:0/0/0/0/0/10 常温库 A-1 | Y2//:0/0/0/0/0/10 常温库 A-1 | code Q1:F | "
                         "doc Q1:F/王五 | line Q1/1:QCKCDQ1 | line Q1/2: | line Q1/3:");

    dm->OperatorName = "张三";
    ASSERT_TRUE(approve("Q1"));
    EXPECT_EQ(effects(), once);
}

// Another workstation took part of the stock out through the stock posting: unapproval is
// refused with the available quantity before the line, and nothing changes.
TEST_P(OpeningStockTest, UnapprovalAfterAnotherConnectionTookStockIsRefused)
{
    store("Q1", {{"Y2", "M", "", 10, 100}});
    ASSERT_TRUE(approve("Q1"));
    {
        auto other = database().connect();
        db::Transaction t(*other);
        StockPostingContext ctx{*other, 2, false, false};
        StockLine sold;
        sold.BMBM = "D1";
        sold.CKBM = "K1";
        sold.YPBM = "Y2";
        sold.CB = "M";
        sold.quantity = 4;
        sold.value = 40;
        PostStockLine(ctx, PolicyFor(StockKind::Loss), StockDocument{"BSD", "L1", true}, sold);
        t.commit();
    }
    const QString before = effects();
    prompter.clear();
    auto d = document();
    d->Load("Q1");
    const DocResult r = d->Unapprove(nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核失败！原因：取消审核后，当前行药品的可用库存数量(6)将为负数！"});
    EXPECT_EQ(effects(), before);
    EXPECT_EQ(sh("Q1"), "T");
}

// An opening stock the year-end carry wrote added no stock: its unapproval is refused before it
// takes anything, and the rows stay as they are.
TEST_P(OpeningStockTest, ACarriedOpeningStockIsNotUnapproved)
{
    store("Q1", {{"Y2", "M", "", 10, 100}});
    ASSERT_TRUE(approve("Q1"));
    db::exec(conn(), "update QCKCD_ZB set ZY=:zy where ID='Q1'", {{"zy", "年初结转"}});
    const QString before = effects();
    prompter.clear();
    EXPECT_FALSE(unapprove("Q1"));
    EXPECT_EQ(prompter.texts(), QStringList{"该单是年初结转生成的期初单据，不能取消审核！"});
    EXPECT_EQ(effects(), before);
    db::exec(conn(), "update QCKCD_ZB set ZY=:zy where ID='Q1'", {{"zy", "期初库存[Y2]"}});
    EXPECT_TRUE(unapprove("Q1"));
}

// One document approved from two connections at once posts once; the other hears of the change.
TEST_P(OpeningStockTest, TwoConnectionsApproveOneDocumentOnce)
{
    store("Q1", {{"Y1", "A", "B1", 10, 100}, {"Y2", "M", "", 3, 30}});
    std::atomic<int> succeeded{0}, lost{0};
    std::latch ready(2);
    auto work = [&] {
        auto c = database().connect();
        GoodsDocument d(quiet(*c), kind());
        d.Load("Q1");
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
    EXPECT_EQ(rows(), "Y1/B1/:10/10/0/0/100/10 常温库 A-1 | Y2//:3/3/0/0/30/10 常温库 A-1");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// The line checks of a save: the first missing item in the fixed order; a negative quantity passes.
TEST_P(OpeningStockTest, SaveChecksTheLines)
{
    struct Case {
        const char* name;
        QVariantMap line;
        bool traceCodesRequired;
        QString refusal;  // empty: saved
    };
    const QString missing = "当前行的[%1]还没有填写呢！";
    const QDateTime day(QDate(2025, 1, 1), QTime(0, 0));
    const Case cases[] = {
        {"complete", {}, false, ""},
        {"no warehouse", {{"CKBM", ""}}, false, missing.arg("仓库")},
        {"the warehouse comes before the quantity", {{"CKBM", ""}, {"SL", 0}}, false, missing.arg("仓库")},
        {"zero quantity", {{"SL", 0}}, false, missing.arg("数量")},
        {"negative quantity", {{"SL", -3}}, false, ""},
        {"A without batch", {{"CB", "A"}}, false, missing.arg("生产批号")},
        {"the batch comes before the expiry", {{"CB", "A"}, {"YXQX", 360}}, false, missing.arg("生产批号")},
        {"trace codes with JG_NEED", {{"JG", "T"}}, true, missing.arg("电子监管码")},
        {"trace codes without JG_NEED", {{"JG", "T"}}, false, ""},
        {"a line with its codes", {{"JG", "T"}, {"UID", "11234567890"}}, true, ""},
        {"shelf life without expiry", {{"YXQX", 360}}, false, missing.arg("有效期至")},
        {"shelf life with expiry", {{"YXQX", 360}, {"YXQZ", day}}, false, ""},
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
        const DocResult r = d->Save(SaveMode::Button, nullptr);
        EXPECT_EQ(r.ok, c.refusal.isEmpty());
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
            EXPECT_EQ(sh(id), "F");
            EXPECT_EQ(db::scalar(conn(), "select ZY from QCKCD_ZB where ID=:id", {{"id", id}}).toString(), "期初库存[阿司匹林]");
        } else {
            EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
            EXPECT_EQ(r.focusRow, 0);
            EXPECT_EQ(db::scalar(conn(), "select count(*) from QCKCD_ZB where ID=:id", {{"id", id}}).toInt(), 0);
        }
    }
}

// Lines without medicine go, the rest are renumbered; no line left is refused; no department is
// refused; deletion removes header, lines and trace codes, and refuses an approved document.
TEST_P(OpeningStockTest, SaveAndDeleteTheWholeDocument)
{
    auto d = fresh(document(), "S1");
    d->setHeaderValue("BMBM", "");
    EXPECT_FALSE(d->Save(SaveMode::Button, nullptr).ok);
    EXPECT_EQ(prompter.texts().size(), 1);
    d->setHeaderValue("BMBM", "D1");
    d->InsertLine(0);  // empty, dropped
    const int code = d->side(0).Append();
    for (const auto& [column, value] : {std::pair<const char*, QVariant>{"DJLX", "QCKCD"}, {"DJID", "S1"}, {"UID", "U1"},
                                        {"CODE", "8123"}, {"NB", 1}})
        d->side(0).setValue(code, column, value);
    prompter.clear();
    ASSERT_TRUE(d->Save(SaveMode::Button, nullptr).ok);
    EXPECT_EQ(db::scalar(conn(), "select NB from QCKCD_MX where ID='S1'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCKCD_MX").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JG_JGDTB where DJLX='QCKCD' and DJID='S1'").toInt(), 1);

    auto empty = document();
    empty->Load("S2");
    empty->setHeaderValue("BMBM", "D1");
    prompter.clear();
    EXPECT_FALSE(empty->Save(SaveMode::Button, nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写药品明细呢！"});

    ASSERT_TRUE(approve("S1"));
    auto approved = document();
    approved->Load("S1");
    prompter.clear();
    EXPECT_FALSE(approved->Delete(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"该单已审核通过，不能删除！"});
    ASSERT_TRUE(unapprove("S1"));
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values ('RKD', 'S1', 'U9', 'other', 1)");
    auto saved = document();
    saved->Load("S1");
    ASSERT_TRUE(saved->Delete(nullptr).ok);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCKCD_ZB").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCKCD_MX").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select DJLX from JG_JGDTB").toString(), "RKD");
}

namespace {
// An insurance module that records the opening-stock upload and whether a transaction was open.
struct FakeRegional : InsuranceModule {
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
    bool OffersOpeningStockSync() const override { return true; }
    bool SyncOpeningStock(QWidget*, const RowSet& header, const RowSet& lines) override
    {
        calls << QString("%1 %2 lines, open %3").arg(header.value(0, "ID").toString()).arg(lines.count()).arg(db::OpenTransactions());
        return accept;
    }
    bool accept = true;
    QStringList calls;
};
}  // namespace

// The regional upload goes before the silent saves only (export, approval), outside any
// transaction; a refusal stops them with nothing written.
TEST_P(OpeningStockTest, ARefusingUploadStopsExportAndApproval)
{
    FakeRegional fake;
    rules.insuranceVendor = kRegionalVendor;
    rules.insurance = [&fake] { return &fake; };
    store("I1", {{"Y2", "M", "", 5, 50}});
    fake.accept = false;
    auto d = document();
    d->Load("I1");
    d->setHeaderValue("BZ", "改");
    EXPECT_FALSE(d->Save(SaveMode::Print, nullptr).ok);
    EXPECT_FALSE(d->Approve(nullptr).ok);
    EXPECT_EQ(sh("I1"), "F");
    EXPECT_EQ(db::scalar(conn(), "select BZ from QCKCD_ZB where ID='I1'").toString(), "");
    EXPECT_EQ(rows(), "");
    ASSERT_TRUE(d->Save(SaveMode::Button, nullptr).ok) << "the save button does not upload";
    EXPECT_EQ(fake.calls, (QStringList{"I1 1 lines, open 0", "I1 1 lines, open 0"}));
    fake.accept = true;
    ASSERT_TRUE(d->Approve(nullptr).ok);
    EXPECT_EQ(fake.calls.size(), 3);
    EXPECT_EQ(rows(), "Y2//:5/5/0/0/50/10 常温库 A-1");
}

INSTANTIATE_BOTH_KINDS(OpeningStockTest);
