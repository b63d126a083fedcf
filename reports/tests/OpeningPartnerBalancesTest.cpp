#include "OpeningPartnerBalances.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "docs/Balances.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace reports;

namespace {

// A context of its own connection that re-reads the state without a box (threads).
DocumentContext quiet(db::Connection& c)
{
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 1, 1), {}, {}, {}, {}, {}};
    db::Connection* conn = &c;
    ctx.stateChanged = [conn](QWidget*, const QVariantMap& header, const QString&) {
        return db::scalar(*conn, "select SH from QCWLD_ZB where ID=:id", {{"id", header.value("ID")}}).toString() !=
               header.value("SH").toString();
    };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

const char* const kPartnerColumns[] = {"YINSYE", "YUSYE",   "YINFYE",  "YUFYE",   "WLYE", "LJXF",
                                       "CARD_CZ", "CARD_XF", "CARD_YE", "LJJF",   "DXJF", "SYJF"};

// Partners P1 (a supplier, usually handled by E1) and P2 (a member) with a receivable of 10.
class OpeningPartnerBalancesTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 1, 1);
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, LLR, YINSYE, WLYE) values "
                         "('P1', '华东医药', 'HDYY', 1, 'E1', 10, 10), ('P2', '会员甲', 'HYJ', 3, '', 10, 10)");
    }
    DocKind kind()
    {
        DocKind k = OpeningPartnerKind();
        UseOpeningPartnerRules(k, QDate(2024, 1, 1));
        return k;
    }
    std::unique_ptr<GoodsDocument> document()
    {
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), kind());
    }
    struct Line {
        const char* dwbm;
        const char* kxlx;
        QVariant yjs, ejs, wjs;
        const char* dwmc = nullptr;
    };
    void store(const QString& id, const QList<Line>& lines, const QString& rq = "2024-01-01 00:00:00")
    {
        // The summary a save gives it, so that a save writes nothing of the header.
        const QString first = lines[0].dwmc ? QString(lines[0].dwmc) : QString(lines[0].dwbm) == "P1" ? "华东医药" : "会员甲";
        db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, ZDR, SH, ZY) values (:id, :rq, '张三', 'F', :zy)",
                 {{"id", id}, {"rq", rq}, {"zy", "期初往来余额[" + first + "]"}});
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            const QString name = l.dwmc ? QString(l.dwmc) : QString(l.dwbm) == "P1" ? "华东医药" : "会员甲";
            db::exec(conn(), "insert into QCWLD_MX (ID, XH, NB, DJLX, DJID, DWBM, DWMC, KXLX, YJS, EJS, WJS, BMBM, BMMC, "
                             "JBRMC) values (:id, :xh, :nb, '期初往来余额单', :id, :dw, :mc, :lx, :yjs, :ejs, :wjs, 'D1', "
                             "'门店', '王五')",
                     {{"id", id}, {"xh", 100 + i}, {"nb", i + 1}, {"dw", l.dwbm}, {"mc", name}, {"lx", l.kxlx},
                      {"yjs", l.yjs}, {"ejs", l.ejs}, {"wjs", l.wjs}});
        }
    }
    // The partner's balances and member values, in kPartnerColumns' order.
    QString partner(const QString& code)
    {
        QStringList columns;
        for (const char* c : kPartnerColumns)
            columns << QString("coalesce(%1,0)").arg(c);
        db::Query q(conn(), "select " + columns.join(',') + " from BM_WLDW where BM=:bm");
        q.bind("bm", code).exec();
        if (!q.next())
            return "none";
        QStringList out;
        for (int i = 0; i < int(std::size(kPartnerColumns)); ++i)
            out << QString::number(q.value(i).toDouble());
        return out.join('/');
    }
    QString state(const QString& id)
    {
        db::Query q(conn(), "select SH, SHR from QCWLD_ZB where ID=:id");
        q.bind("id", id).exec();
        return q.next() ? q.value(0).toString() + "/" + q.value(1).toString() : "gone";
    }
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
};

}  // namespace

// Each kind moves its own columns by its own amounts; WLYE follows the four balances; unapproval
// takes exactly the same off again.
TEST_P(OpeningPartnerBalancesTest, EachKindPostsItsColumns)
{
    struct Case {
        const char* kxlx;
        QVariant yjs, ejs, wjs;
        const char* after;  // YINSYE/YUSYE/YINFYE/YUFYE/WLYE/LJXF/CARD_CZ/CARD_XF/CARD_YE/LJJF/DXJF/SYJF
    };
    const Case cases[] = {
        {"应收账款", 100, QVariant(), 80, "90/0/0/0/90/0/0/0/0/0/0/0"},
        {"应付账款", 100, QVariant(), 100, "10/0/100/0/-90/0/0/0/0/0/0/0"},
        {"预收账款", 50, QVariant(), 50, "10/50/0/0/-40/0/0/0/0/0/0/0"},
        {"预付账款", 30, QVariant(), 30.5, "10/0/0/30.5/40.5/0/0/0/0/0/0/0"},
        {"累计消费", QVariant(), QVariant(), 200, "10/0/0/0/10/200/0/0/0/0/0/0"},
        {"会员充值", 500, QVariant(), 300, "10/300/0/0/-290/0/500/0/300/0/0/0"},
        {"会员积分", 80, 30, 50, "10/0/0/0/10/0/0/0/0/80/30/50"},
    };
    const QString before = partner("P2");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kxlx);
        const QString id = QString("W%1").arg(++n);
        store(id, {{"P2", c.kxlx, c.yjs, c.ejs, c.wjs}});
        ASSERT_TRUE(approve(id)) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(partner("P2"), c.after);
        EXPECT_EQ(state(id), "T/张三");
        ASSERT_TRUE(unapprove(id)) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(partner("P2"), before);
    }
}

// Two kinds of one partner post together; approve, unapprove (by another operator, who stays the
// approver of record) and approve again equals one approval.
TEST_P(OpeningPartnerBalancesTest, ApproveUnapproveApproveEqualsOneApproval)
{
    store("W1", {{"P1", "应收账款", 100, QVariant(), 100}, {"P1", "预收账款", 40, QVariant(), 40},
                 {"P2", "会员充值", 500, QVariant(), 300}});
    ASSERT_TRUE(approve("W1"));
    const QString p1 = partner("P1"), p2 = partner("P2");
    EXPECT_EQ(p1, "110/40/0/0/70/0/0/0/0/0/0/0");
    EXPECT_EQ(p2, "10/300/0/0/-290/0/500/0/300/0/0/0");

    dm->OperatorName = "王五";
    prompter.clear();
    ASSERT_TRUE(unapprove("W1"));
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(state("W1"), "F/王五");
    EXPECT_EQ(partner("P1"), "10/0/0/0/10/0/0/0/0/0/0/0");

    dm->OperatorName = "张三";
    ASSERT_TRUE(approve("W1"));
    EXPECT_EQ(partner("P1"), p1);
    EXPECT_EQ(partner("P2"), p2);
}

// A partner name with one kind twice stops the approval with the count; the same name under two
// kinds passes.
TEST_P(OpeningPartnerBalancesTest, APartnerAndKindTwiceRefuseTheApproval)
{
    store("W1", {{"P1", "应收账款", 10, QVariant(), 10}, {"P1", "预收账款", 5, QVariant(), 5},
                 {"P1", "应收账款", 20, QVariant(), 20}});
    EXPECT_FALSE(approve("W1"));
    EXPECT_EQ(prompter.texts(), QStringList{"[华东医药]的[应收账款]在本单中有[2]条记录!\r\r为了方便会计核算，请将它们分开，用[2]"
                                            "个[期初往来余额单]分别填写。"});
    EXPECT_EQ(state("W1"), "F/");
    EXPECT_EQ(partner("P1"), "10/0/0/0/10/0/0/0/0/0/0/0");
    EXPECT_EQ(DuplicatePartnerKinds(conn(), "W1"), prompter.texts().value(0));

    // Inside the posting the same rule stands on the stored lines (a line saved meanwhile).
    db::Transaction t(conn());
    EXPECT_THROW(PostOpeningPartnerBalances(conn(), "W1", true), PostingError);
}

// After another connection settled a receivable line, the unapproval is refused after the claim
// and nothing changes; a settled member line does not hold it.
TEST_P(OpeningPartnerBalancesTest, ASettledLineHoldsTheUnapproval)
{
    store("W1", {{"P1", "应收账款", 100, QVariant(), 100}});
    store("W2", {{"P2", "会员充值", 500, QVariant(), 300}});
    ASSERT_TRUE(approve("W1"));
    ASSERT_TRUE(approve("W2"));
    {
        auto other = database().connect();
        db::exec(*other, "update QCWLD_MX set EJS=30, WJS=70 where ID in ('W1', 'W2')");
    }
    const QString before = partner("P1");
    prompter.clear();
    auto d = document();
    d->Load("W1");
    const DocResult r = d->Unapprove(nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核失败！原因：该单已有其它相关结算记录，不能取消审核！"});
    EXPECT_EQ(partner("P1"), before);
    EXPECT_EQ(state("W1"), "T/张三");
    // A rounding remainder below a cent is no settlement.
    db::exec(conn(), "update QCWLD_MX set EJS=0.001 where ID='W1'");
    EXPECT_TRUE(unapprove("W1"));
    EXPECT_TRUE(unapprove("W2"));
}

// The openings a year-end carry wrote posted nothing onto the partners: their unapproval is
// refused and nothing changes, while an opening of the same day entered by hand goes back.
TEST_P(OpeningPartnerBalancesTest, ACarriedOpeningIsNotUnapproved)
{
    for (const char* zy : {"年初结转-应收应付", "年初结转-会员充值"}) {
        db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, ZDR, SHR, SH, ZY) values (:id, :rq, 'E0', '张三', 'T', :zy)",
                 {{"id", QString("C") + zy}, {"rq", "2024-01-01 00:00:00"}, {"zy", zy}});
        db::exec(conn(), "insert into QCWLD_MX (ID, XH, NB, DWBM, DWMC, KXLX, YJS, WJS) values (:id, 1, 1, 'P1', '华东医药', "
                         "'应收账款', 100, 100)",
                 {{"id", QString("C") + zy}});
        const QString before = partner("P1");
        prompter.clear();
        EXPECT_FALSE(unapprove(QString("C") + zy)) << zy;
        EXPECT_EQ(prompter.texts(), QStringList{"该单是年初结转生成的期初单据，不能取消审核！"}) << zy;
        EXPECT_EQ(state(QString("C") + zy), "T/张三") << zy;
        EXPECT_EQ(partner("P1"), before) << zy;
    }
    store("W1", {{"P1", "应收账款", 100, QVariant(), 100}});
    ASSERT_TRUE(approve("W1"));
    EXPECT_TRUE(unapprove("W1"));
}

// A document another connection approved meanwhile: the approval's save tells the state changed,
// and nothing posts twice.
TEST_P(OpeningPartnerBalancesTest, AStateChangedElsewhereStopsTheApproval)
{
    store("W1", {{"P1", "应收账款", 100, QVariant(), 100}});
    auto d = document();
    d->Load("W1");
    {
        auto other = database().connect();
        GoodsDocument o(quiet(*other), kind());
        o.Load("W1");
        ASSERT_TRUE(o.Approve(nullptr).ok);
    }
    const QString once = partner("P1");
    EXPECT_EQ(once, "110/0/0/0/110/0/0/0/0/0/0/0");
    prompter.clear();
    const DocResult r = d->Approve(nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stateChanged);
    EXPECT_EQ(prompter.texts(),
              QStringList{"当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！"});
    EXPECT_EQ(partner("P1"), once);
}

// Two connections approving at once: one posting.
TEST_P(OpeningPartnerBalancesTest, TwoConnectionsApproveOnce)
{
    store("W1", {{"P1", "应收账款", 100, QVariant(), 100}, {"P2", "会员积分", 80, 30, 50}});
    std::atomic<int> succeeded{0}, lost{0};
    std::latch ready(2);
    auto work = [&] {
        auto c = database().connect();
        GoodsDocument d(quiet(*c), kind());
        d.Load("W1");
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
    EXPECT_EQ(partner("P1"), "110/0/0/0/110/0/0/0/0/0/0/0");
    EXPECT_EQ(partner("P2"), "10/0/0/0/10/0/0/0/0/80/30/50");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// A line whose partner is gone refuses the whole posting, naming it.
TEST_P(OpeningPartnerBalancesTest, AVanishedPartnerRefusesThePosting)
{
    store("W1", {{"P1", "应收账款", 100, QVariant(), 100}, {"P9", "应付账款", 50, QVariant(), 50, "旧单位"}});
    EXPECT_FALSE(approve("W1"));
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：往来单位(P9)不存在！"});
    EXPECT_EQ(partner("P1"), "10/0/0/0/10/0/0/0/0/0/0/0");
    EXPECT_EQ(state("W1"), "F/");
}

// More partners than one locking statement takes: every one of them posts once, and one missing
// in a later block still refuses the whole posting.
TEST_P(OpeningPartnerBalancesTest, ManyPartnersPostAcrossBlocks)
{
    constexpr int kCount = 2100;
    {
        db::Transaction t(conn());
        db::Query p(conn(), "insert into BM_WLDW (BM, MC, DWLX) values (:bm, :bm, 3)");
        db::Query l(conn(), "insert into QCWLD_MX (ID, XH, NB, DJLX, DJID, DWBM, DWMC, KXLX, YJS, WJS, BMBM, JBRMC) values "
                            "('W1', :n, :n, '期初往来余额单', 'W1', :bm, :bm, :lx, 10, 10, 'D1', '王五')");
        for (int i = 0; i < kCount; ++i) {
            const QString code = QString("M%1").arg(i, 5, 10, QChar('0'));
            p.bind("bm", code).exec();
            l.bind("n", i + 1).bind("bm", code).bind("lx", i % 2 ? "会员积分" : "预收账款").exec();
        }
        db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, ZDR, SH, ZY) values ('W1', '2024-01-01 00:00:00', '张三', 'F', "
                         "'期初往来余额[M00000]')");
        t.commit();
    }
    ASSERT_TRUE(approve("W1")) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_WLDW where BM like 'M%' and "
                                 "(round(coalesce(YUSYE,0),2)=10 or round(coalesce(SYJF,0),2)=10)").toInt(), kCount);
    EXPECT_EQ(db::scalar(conn(), "select sum(WLYE) from BM_WLDW where BM like 'M%'").toDouble(), -10.0 * (kCount / 2));
    ASSERT_TRUE(unapprove("W1"));
    db::exec(conn(), "delete from BM_WLDW where BM='M02050'");
    prompter.clear();
    EXPECT_FALSE(approve("W1"));
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：往来单位(M02050)不存在！"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_WLDW where BM like 'M%' and round(coalesce(WLYE,0),2)<>0").toInt(), 0);
}

// The line arithmetic: a kind sets the due date (only receivables and payables fall due), YJS and
// EJS give WJS, which may be typed over.
TEST_P(OpeningPartnerBalancesTest, LineArithmetic)
{
    auto d = document();
    ASSERT_EQ(d->Load("W1"), GoodsDocument::LoadResult::Created);
    RowSet& l = d->lines();
    ASSERT_EQ(l.count(), 1);
    EXPECT_EQ(l.value(0, "DJLX").toString(), "期初往来余额单");
    EXPECT_EQ(l.value(0, "DJID").toString(), "W1");
    EXPECT_EQ(l.value(0, "DJRQ").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(l.value(0, "NB").toInt(), 1);

    for (const QString& k : PartnerBalanceKinds()) {
        SCOPED_TRACE(k.toStdString());
        l.setValue(0, "JSQZ", QDateTime(QDate(2020, 5, 5), QTime()));
        l.setValue(0, "KXLX", k);
        d->LineFieldChanged(0, "KXLX");
        const bool due = k == "应收账款" || k == "应付账款";
        EXPECT_EQ(l.value(0, "JSQZ").toDate(), due ? QDate(2024, 1, 1) : QDate());
    }
    l.setValue(0, "YJS", 100);
    d->LineFieldChanged(0, "YJS");
    EXPECT_EQ(l.value(0, "WJS").toDouble(), 100);
    l.setValue(0, "WJS", 80);
    d->LineFieldChanged(0, "WJS");
    EXPECT_EQ(l.value(0, "WJS").toDouble(), 80);
    EXPECT_EQ(OpeningPartnerTotal(l), 80);
    l.setValue(0, "EJS", 0.1);
    l.setValue(0, "YJS", 0.3);
    d->LineFieldChanged(0, "YJS");
    EXPECT_EQ(l.value(0, "WJS").toDouble(), 0.2);
}

// The save drops lines without partner and renumbers; the last empty of 经办人, 部门, 款项类型 is
// named; no line with a partner is refused; the summary names the first partner.
TEST_P(OpeningPartnerBalancesTest, SaveChecksTheLines)
{
    struct Case {
        const char* jbrmc;
        const char* bmbm;
        const char* kxlx;
        const char* refusal;
    };
    const Case cases[] = {
        {"", "D1", "应收账款", "当前行的[经办人]还没有填写呢！"},
        {"", "", "应收账款", "当前行的[部门]还没有填写呢！"},
        {"", "", "", "当前行的[款项类型]还没有填写呢！"},
        {"王五", "D1", "", "当前行的[款项类型]还没有填写呢！"},
        {"王五", "D1", "应收账款", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        auto d = document();
        d->Load("W1");
        RowSet& l = d->lines();
        d->AppendLine();
        l.setValue(1, "DWBM", "P1");
        l.setValue(1, "DWMC", "华东医药");
        l.setValue(1, "JBRMC", c.jbrmc);
        l.setValue(1, "BMBM", c.bmbm);
        l.setValue(1, "KXLX", c.kxlx);
        prompter.clear();
        const DocResult r = d->Save(GoodsDocument::SaveMode::Print, nullptr);
        EXPECT_EQ(r.ok, QString(c.refusal).isEmpty());
        EXPECT_EQ(prompter.texts().join('|'), c.refusal);
        if (r.ok) {
            EXPECT_EQ(db::scalar(conn(), "select count(*) from QCWLD_MX where ID='W1'").toInt(), 1);
            EXPECT_EQ(db::scalar(conn(), "select NB from QCWLD_MX where ID='W1'").toInt(), 1);
            EXPECT_EQ(db::scalar(conn(), "select ZY from QCWLD_ZB where ID='W1'").toString(), "期初往来余额[华东医药]");
        }
    }
    auto d = document();
    d->Load("W2");
    prompter.clear();
    EXPECT_FALSE(d->Save(GoodsDocument::SaveMode::Print, nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写往来余额明细呢！"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCWLD_ZB where ID='W2'").toInt(), 0);
}

// A line deleted and another inserted within the same second: the new line's XH is free and the
// save keeps both keys apart.
TEST_P(OpeningPartnerBalancesTest, ANewLineKeyIsFreeAfterADeletion)
{
    auto d = document();
    d->Load("W1");
    RowSet& l = d->lines();
    d->AppendLine();
    for (int r = 0; r < 2; ++r) {
        l.setValue(r, "DWBM", r == 0 ? "P1" : "P2");
        l.setValue(r, "DWMC", r == 0 ? "华东医药" : "会员甲");
        l.setValue(r, "JBRMC", "王五");
        l.setValue(r, "BMBM", "D1");
        l.setValue(r, "KXLX", "应收账款");
    }
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Print, nullptr).ok);
    const int kept = l.value(1, "XH").toInt();
    ASSERT_TRUE(d->RemoveLine(0));
    const int row = d->AppendLine();
    const int added = l.value(row, "XH").toInt();
    EXPECT_NE(added, kept);
    l.setValue(row, "DWBM", "P1");
    l.setValue(row, "DWMC", "华东医药");
    l.setValue(row, "JBRMC", "王五");
    l.setValue(row, "BMBM", "D1");
    l.setValue(row, "KXLX", "预收账款");
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Print, nullptr).ok) << prompter.texts().join('|').toStdString();
    db::Query q(conn(), "select XH, KXLX from QCWLD_MX where ID='W1' order by NB");
    q.exec();
    QStringList stored;
    while (q.next())
        stored << q.value(0).toString() + ":" + q.value(1).toString();
    EXPECT_EQ(stored, (QStringList{QString::number(kept) + ":应收账款", QString::number(added) + ":预收账款"}));
}

INSTANTIATE_BOTH_KINDS(OpeningPartnerBalancesTest);
