#include "OpeningAccountBalances.h"

#include "DataModuleTest.h"
#include "db/Db.h"

using namespace reports;

namespace {

// A small chart: the five classes, cash, a bank with two banks below it, the partner accounts (the
// advance paid kept without partners), stock kept per department, capital; the account roles.
class OpeningAccountBalancesTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        struct Account {
            const char *id, *bm, *mc, *fl, *fx;
            int cc;
            const char *dw, *bmf, *qy;
        };
        const Account chart[] = {
            {"1", "1", "<<资产类>>", "*", "借", 0, "F", "F", "T"},
            {"2", "2", "<<负债类>>", "*", "贷", 0, "F", "F", "T"},
            {"3", "3", "<<权益类>>", "*", "贷", 0, "F", "F", "T"},
            {"4", "4", "<<成本类>>", "*", "借", 0, "F", "F", "T"},
            {"5", "5", "<<损益类>>", "*", "贷", 0, "F", "F", "T"},
            {"1001", "1001", "库存现金", "1", "借", 0, "F", "F", "T"},
            {"1002", "1002", "银行存款", "1", "借", 0, "F", "F", "T"},
            {"1002,100201", "100201", "工商银行", "1002", "借", 1, "F", "F", "T"},
            {"1002,100202", "100202", "农业银行", "1002", "借", 1, "F", "F", "T"},
            {"1122", "1122", "应收账款", "1", "借", 0, "T", "F", "T"},
            {"1123", "1123", "预付账款", "1", "借", 0, "F", "F", "T"},
            {"1405", "1405", "库存商品", "1", "借", 0, "F", "T", "T"},
            {"2202", "2202", "应付账款", "2", "贷", 0, "T", "F", "T"},
            {"2203", "2203", "预收账款", "2", "贷", 0, "T", "F", "T"},
            {"3001", "3001", "实收资本", "3", "贷", 0, "F", "F", "T"},
            {"3002", "3002", "资本公积", "3", "贷", 0, "F", "F", "F"},
        };
        for (const Account& a : chart)
            db::exec(conn(), "insert into BM_KM (ID, BM, MC, FL, FX, CC, FZ_DW, FZ_BM, QY_FLAG) values "
                             "(:id, :bm, :mc, :fl, :fx, :cc, :dw, :bmf, :qy)",
                     {{"id", a.id}, {"bm", a.bm}, {"mc", a.mc}, {"fl", a.fl}, {"fx", a.fx}, {"cc", a.cc},
                      {"dw", a.dw}, {"bmf", a.bmf}, {"qy", a.qy}});
        db::exec(conn(), "delete from GG_KM");
        int n = 0;
        for (const auto& [role, code] : {std::pair{"应收账款", "1122"}, {"应付账款", "2202"}, {"预收账款", "2203"},
                                         {"预付账款", "1123"}, {"库存商品", "1405"}})
            db::exec(conn(), "insert into GG_KM (ID, KMMC, KMBM) values (:id, :mc, :bm)",
                     {{"id", ++n}, {"mc", role}, {"bm", code}});
    }
    std::unique_ptr<GoodsDocument> document()
    {
        DocKind k = OpeningAccountKind();
        UseOpeningAccountRules(k);
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), k);
    }
    // A new document's lines from the chart, as the window fills them.
    std::unique_ptr<GoodsDocument> fresh(const QString& id)
    {
        auto d = document();
        d->Load(id);
        d->lines().RemoveFrom(0);
        FillLinesFromChart(conn(), d->lines(), id);
        return d;
    }
    static QString amount(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); }
    // The line's four columns and opening balance as "NC_JF/NC_DF/LJ_JF/LJ_DF=YE_JF/YE_DF".
    static QString line(const RowSet& l, const QString& kmid)
    {
        const int r = FindLine(l, kmid);
        if (r < 0)
            return "none";
        QStringList typed;
        for (const char* c : {"NC_JF", "NC_DF", "LJ_JF", "LJ_DF"})
            typed << amount(l.value(r, c));
        return typed.join('/') + "=" + amount(l.value(r, "YE_JF")) + "/" + amount(l.value(r, "YE_DF"));
    }
    static void type(RowSet& l, const QString& kmid, const char* column, const QVariant& value)
    {
        const int r = FindLine(l, kmid);
        l.setValue(r, column, value);
        RollUp(l, r, column, nullptr);
    }
    void storePartnerDocument(const QString& id, const char* rq, const char* sh,
                              const QList<std::tuple<const char*, const char*, const char*, double>>& lines)
    {
        db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, SH) values (:id, :rq, :sh)", {{"id", id}, {"rq", rq}, {"sh", sh}});
        int xh = 0;
        for (const auto& [dw, mc, lx, wjs] : lines)
            db::exec(conn(), "insert into QCWLD_MX (ID, XH, NB, DWBM, DWMC, KXLX, WJS) values (:id, :xh, :xh, :dw, :mc, :lx, :wjs)",
                     {{"id", id}, {"xh", ++xh}, {"dw", dw}, {"mc", mc}, {"lx", lx}, {"wjs", wjs}});
    }
};

}  // namespace

// A new document holds every enabled account in ID order, indented by level, without amounts.
TEST_P(OpeningAccountBalancesTest, ANewDocumentHoldsTheEnabledChart)
{
    auto d = fresh("K1");
    const RowSet& l = d->lines();
    QStringList ids;
    for (int r = 0; r < l.count(); ++r)
        ids << l.value(r, "KMID").toString();
    EXPECT_EQ(ids.size(), 15);
    EXPECT_FALSE(ids.contains("3002"));
    EXPECT_EQ(l.value(FindLine(l, "1002,100201"), "KMMC").toString(), "    工商银行");
    EXPECT_EQ(l.value(FindLine(l, "1002,100201"), "FL").toString(), "1002");
    EXPECT_EQ(line(l, "1"), "///=/");
    // A disabled account comes in through the tree, in KMID order.
    const int added = AppendChartAccount(conn(), d->lines(), "K1", "3002");
    EXPECT_EQ(d->lines().value(added, "KMID").toString(), "3002");
    EXPECT_EQ(d->lines().value(added - 1, "KMID").toString(), "3001");
    EXPECT_EQ(AppendChartAccount(conn(), d->lines(), "K1", "9999"), -1);
    EXPECT_TRUE(HasChildAccounts(conn(), "1002"));
    EXPECT_FALSE(HasChildAccounts(conn(), "1002,100201"));
    EXPECT_FALSE(HasChildAccounts(conn(), "1122,1122P1"));
}

// The roll-up: each line's opening balance by its direction, each parent's column the sum of its
// direct children, up to the class line.
TEST_P(OpeningAccountBalancesTest, TypedAmountsRollUpToTheClass)
{
    struct Step {
        const char* kmid;
        const char* column;
        QVariant value;
        QStringList expected;  // kmid=line
    };
    const Step steps[] = {
        {"1002,100201", "NC_JF", 1000,
         {"1002,100201=1000.00///=1000.00/", "1002=1000.00///=1000.00/", "1=1000.00///=1000.00/"}},
        {"1002,100201", "LJ_DF", 300,
         {"1002,100201=1000.00///300.00=700.00/", "1002=1000.00///300.00=700.00/", "1=1000.00///300.00=700.00/"}},
        {"1002,100201", "LJ_DF", 1500,
         {"1002,100201=1000.00///1500.00=/500.00", "1002=1000.00///1500.00=/500.00", "1=1000.00///1500.00=/500.00"}},
        {"1002,100202", "NC_JF", 250.5, {"1002=1250.50///1500.00=/249.50", "1=1250.50///1500.00=/249.50"}},
        {"1002,100201", "LJ_DF", QVariant(), {"1002,100201=1000.00///=1000.00/", "1=1250.50///=1250.50/"}},
        {"2202", "NC_DF", 200, {"2202=/200.00//=/200.00", "2=/200.00//=/200.00"}},
        {"2202", "LJ_JF", 250, {"2202=/200.00/250.00/=50.00/", "2=/200.00/250.00/=50.00/"}},
        {"1002,100201", "NC_JF", QVariant(), {"1002=250.50///=250.50/"}},
        {"1002,100202", "NC_JF", QVariant(), {"1002=///=/", "1=///=/"}},
    };
    auto d = fresh("K1");
    for (const Step& s : steps) {
        SCOPED_TRACE(QString("%1 %2").arg(s.kmid, s.column).toStdString());
        type(d->lines(), s.kmid, s.column, s.value);
        for (const QString& e : s.expected) {
            const QString kmid = e.section('=', 0, 0);
            EXPECT_EQ(kmid + "=" + line(d->lines(), kmid), e);
        }
    }
}

// A sub-line below an account (no child account in the chart) overwrites the account's column
// with the sum of its sub-lines; a parent missing from the lines ends the roll-up there.
TEST_P(OpeningAccountBalancesTest, SubLinesAndMissingParents)
{
    auto d = fresh("K1");
    RowSet& l = d->lines();
    type(l, "1122", "NC_JF", 999);
    EXPECT_EQ(line(l, "1"), "999.00///=999.00/");
    const int sub = l.Append();
    l.setValue(sub, "ID", "K1");
    l.setValue(sub, "KMID", "1122,1122P1");
    l.setValue(sub, "KMMC", "        华东医药");
    l.setValue(sub, "FL", "1122");
    l.setValue(sub, "FX", "借");
    type(l, "1122,1122P1", "NC_JF", 300);
    EXPECT_EQ(line(l, "1122"), "300.00///=300.00/");
    EXPECT_EQ(line(l, "1"), "300.00///=300.00/");

    // The bank's line gone: its banks roll up no further.
    l.Remove(FindLine(l, "1002"));
    type(l, "1002,100201", "NC_JF", 50);
    EXPECT_EQ(line(l, "1002,100201"), "50.00///=50.00/");
    EXPECT_EQ(line(l, "1"), "300.00///=300.00/");
}

// The balance test takes the class lines 1 to 3; a difference below half a cent balances.
TEST_P(OpeningAccountBalancesTest, BalanceTest)
{
    auto d = fresh("K1");
    RowSet& l = d->lines();
    type(l, "1001", "NC_JF", 5000);
    type(l, "2202", "NC_DF", 3000);
    type(l, "3001", "NC_DF", 2000);
    BalanceTest t = TestBalance(l);
    EXPECT_EQ(t.assets, 5000);
    EXPECT_EQ(t.liabilities, 3000);
    EXPECT_EQ(t.equity, 2000);
    EXPECT_EQ(t.difference, 0);
    EXPECT_TRUE(t.balanced());
    type(l, "3001", "NC_DF", 1999.99);
    t = TestBalance(l);
    EXPECT_EQ(t.difference, 0.01);
    EXPECT_FALSE(t.balanced());
    // Cost and profit-and-loss classes stay out.
    type(l, "3001", "NC_DF", 2000);
    const int cost = FindLine(l, "4");
    l.setValue(cost, "YE_JF", 700);
    EXPECT_TRUE(TestBalance(l).balanced());

    EXPECT_TRUE(BalanceOf(5000.004, 3000, 2000).balanced());
    EXPECT_TRUE(BalanceOf(0.1, 0.2, -0.1).balanced());
    EXPECT_FALSE(BalanceOf(0.01, 0, 0).balanced());
}

// Which lines offer an extraction: the level-1 names only (a sub-account's name is indented).
TEST_P(OpeningAccountBalancesTest, ExtractionCaptions)
{
    const std::pair<const char*, const char*> cases[] = {
        {"应收账款", "从[期初往来余额单]中提取期初[应收账款]"},
        {"预收账款", "从[期初往来余额单]中提取期初[预收账款]"},
        {"库存商品", "从[期初商品库存单]中提取期初[库存商品]"},
        {"    应收账款", ""},
        {"银行存款", ""},
        {"", ""},
    };
    for (const auto& [name, caption] : cases)
        EXPECT_EQ(ExtractionCaption(name), caption) << name;
}

// The partner extraction takes the approved documents of the document's year only, sums a
// partner's lines exactly, gives the same figures when run twice, adds the top-ups to the advance
// received, and adds no sub-line to an account kept without partners.
TEST_P(OpeningAccountBalancesTest, PartnerExtraction)
{
    storePartnerDocument("W1", "2024-01-01 00:00:00", "T",
                         {{"P1", "华东医药", "应收账款", 100.1}, {"P1", "华东医药", "应收账款", 0.2},
                          {"P2", "会员甲", "会员充值", 300}, {"P2", "会员甲", "预收账款", 50},
                          {"P1", "华东医药", "预付账款", 70}});
    storePartnerDocument("W0", "2023-01-01 00:00:00", "T", {{"P1", "华东医药", "应收账款", 999}});
    storePartnerDocument("W2", "2024-02-01 00:00:00", "F", {{"P3", "未审单位", "应收账款", 5}});
    auto d = fresh("K1");
    RowSet& l = d->lines();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const int account = ExtractPartnerBalances(conn(), l, "K1", 2024, "应收账款", "NC_JF", 0, nullptr);
        ASSERT_GE(account, 0);
        EXPECT_EQ(l.value(account, "KMID").toString(), "1122");
        EXPECT_EQ(line(l, "1122,1122P1"), "100.30///=100.30/");
        EXPECT_EQ(line(l, "1122"), "100.30///=100.30/");
        EXPECT_EQ(line(l, "1"), "100.30///=100.30/");
        EXPECT_EQ(line(l, "1122,1122P3"), "none");
        const int sub = FindLine(l, "1122,1122P1");
        EXPECT_EQ(l.value(sub, "KMBM").toString(), "1122P1");
        EXPECT_EQ(l.value(sub, "KMMC").toString(), "    华东医药");
        EXPECT_EQ(l.value(sub, "DWBM").toString(), "P1");
        EXPECT_EQ(l.value(sub, "FL").toString(), "1122");
        EXPECT_EQ(sub, account + 1);
    }
    ExtractPartnerBalances(conn(), l, "K1", 2024, "预收账款", "NC_DF", 0, nullptr);
    EXPECT_EQ(line(l, "2203,2203P2"), "/350.00//=/350.00");
    EXPECT_EQ(line(l, "2"), "/350.00//=/350.00");
    ExtractPartnerBalances(conn(), l, "K1", 2024, "预付账款", "NC_JF", 0, nullptr);
    EXPECT_EQ(line(l, "1123,1123P1"), "none");
    EXPECT_EQ(line(l, "1123"), "///=/");
    // The lines stay in KMID order.
    for (int r = 1; r < l.count(); ++r)
        EXPECT_LT(l.value(r - 1, "KMID").toString(), l.value(r, "KMID").toString());
    // A role that names no account changes nothing but the current line's chain.
    db::exec(conn(), "delete from GG_KM");
    EXPECT_EQ(ExtractPartnerBalances(conn(), l, "K1", 2024, "应收账款", "NC_JF", FindLine(l, "1001"), nullptr), -1);
    EXPECT_EQ(line(l, "1122,1122P1"), "100.30///=100.30/");
}

// The stock extraction by department of the year's approved opening stock, by the debit rule.
TEST_P(OpeningAccountBalancesTest, StockExtraction)
{
    db::exec(conn(), "insert into QCKCD_ZB (ID, RQ, BMBM, BMMC, ZJE, SH) values "
                     "('S1', '2024-01-01 00:00:00', 'D1', '门店', 800, 'T'), ('S2', '2024-01-05 00:00:00', 'D1', '门店', 0.5, 'T'), "
                     "('S3', '2024-01-01 00:00:00', 'D2', '二店', 200, 'T'), ('S4', '2023-01-01 00:00:00', 'D2', '二店', 77, 'T'), "
                     "('S5', '2024-01-01 00:00:00', 'D3', '三店', 9, 'F')");
    auto d = fresh("K1");
    RowSet& l = d->lines();
    const int account = ExtractStockBalances(conn(), l, "K1", 2024, 0, nullptr);
    EXPECT_EQ(l.value(account, "KMID").toString(), "1405");
    EXPECT_EQ(line(l, "1405,1405D1"), "800.50///=800.50/");
    EXPECT_EQ(line(l, "1405,1405D2"), "200.00///=200.00/");
    EXPECT_EQ(line(l, "1405,1405D3"), "none");
    EXPECT_EQ(line(l, "1405"), "1000.50///=1000.50/");
    const int sub = FindLine(l, "1405,1405D2");
    EXPECT_EQ(l.value(sub, "BMBM").toString(), "D2");
    EXPECT_EQ(l.value(sub, "KMMC").toString(), "    二店");
    EXPECT_EQ(l.value(sub, "FX").toString(), "借");
    // The document saves with its sub-lines.
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Print, nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select NC_JF from QCKMD_MX where ID='K1' and KMID='1405'").toDouble(), 1000.5);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCKMD_MX where ID='K1'").toInt(), 17);
}

// Approval only claims the state, any number of times; deletion only while unapproved.
TEST_P(OpeningAccountBalancesTest, ApprovalOnlySetsTheState)
{
    auto d = fresh("K1");
    type(d->lines(), "1001", "NC_JF", 10);
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Print, nullptr).ok);
    ASSERT_TRUE(d->Approve(nullptr).ok);
    EXPECT_EQ(db::scalar(conn(), "select SH from QCKMD_ZB where ID='K1'").toString(), "T");
    dm->OperatorName = "王五";
    auto again = document();
    again->Load("K1");
    ASSERT_TRUE(again->Unapprove(nullptr).ok);
    EXPECT_EQ(db::scalar(conn(), "select SHR from QCKMD_ZB where ID='K1'").toString(), "王五");
    EXPECT_EQ(db::scalar(conn(), "select NC_JF from QCKMD_MX where ID='K1' and KMID='1'").toDouble(), 10);
    ASSERT_TRUE(again->Delete(nullptr).ok);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCKMD_MX where ID='K1'").toInt(), 0);
}

// The account openings a year-end carry wrote are the closing of the year before: they are
// neither unapproved nor, approved, deleted.
TEST_P(OpeningAccountBalancesTest, ACarriedOpeningIsNotUnapproved)
{
    db::exec(conn(), "insert into QCKMD_ZB (ID, RQ, ZDR, SHR, ZY, SH) values ('K9', :rq, 'E0', '张三', :zy, 'T')",
             {{"rq", "2024-01-01 00:00:00"}, {"zy", "年初结转"}});
    db::exec(conn(), "insert into QCKMD_MX (ID, KMID, KMBM, FX, NC_JF, YE_JF) values ('K9', '1001', '1001', '借', 10, 10)");
    auto d = document();
    d->Load("K9");
    prompter.clear();
    EXPECT_FALSE(d->Unapprove(nullptr).ok);
    EXPECT_FALSE(d->Delete(nullptr).ok);
    EXPECT_EQ(prompter.texts(), (QStringList{"该单是年初结转生成的期初单据，不能取消审核！", "该单已审核通过，不能删除！"}));
    EXPECT_EQ(db::scalar(conn(), "select SH from QCKMD_ZB where ID='K9'").toString(), "T");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCKMD_MX where ID='K9'").toInt(), 1);
}

INSTANTIATE_BOTH_KINDS(OpeningAccountBalancesTest);
