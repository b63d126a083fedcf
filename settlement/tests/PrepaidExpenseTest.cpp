#include "PrepaidExpense.h"

#include "DataModuleTest.h"
#include "db/Db.h"

#include <atomic>
#include <cmath>
#include <latch>
#include <limits>
#include <thread>

using namespace settlement;

namespace {

constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

DocumentContext quiet(db::Connection& c)
{
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
    ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return false; };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

// The chart: the prepaid role 1301 with a sub-account, a disabled one and a four-level one, an
// account outside the role, and the expense roles 6601 and 6603 (管理费用 has no account).
class PrepaidExpenseTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        db::exec(conn(), "delete from BM_JSFS");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, KMBM, KMQC, KM1BM, QY_FLAG) values "
                         "('01', '现金', 0, '1001', '库存现金', '1001', 'T'), ('02', '银行', 1, '1002', '银行存款', '1002', 'T')");
        db::exec(conn(), "delete from GG_KM");
        db::exec(conn(), "insert into GG_KM (ID, KMMC, KMBM) values (1, '待摊费用', '1301'), (2, '营业费用', '6601'), "
                         "(3, '管理费用', ''), (4, '财务费用', '6603')");
        db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) values "
                         "('1301', '1301', '待摊费用', '待摊费用', '*', '借', 0, '资产', 'T'), "
                         "('1301,130101', '130101', '房租', ' 待摊费用-房租 ', '1301', '借', 1, '资产', 'T'), "
                         "('1301,130102', '130102', '停用', '待摊费用-停用', '1301', '借', 1, '资产', 'F'), "
                         "('1301,13011,130111,1301111', '1301111', '深', '待摊费用-保险-财产-深', '130111', '借', 3, '资产', 'T'), "
                         "('1002', '1002', '银行存款', '银行存款', '*', '借', 0, '资产', 'T'), "
                         "('6601', '6601', '营业费用', '营业费用', '*', '借', 0, '期间费用', 'T'), "
                         "('6601,660101', '660101', '摊销', '营业费用-摊销', '6601', '借', 1, '期间费用', 'T'), "
                         "('6603', '6603', '财务费用', '财务费用', '*', '借', 0, '期间费用', 'T')");
    }

    struct Line {
        const char* account;  // nullptr: none
        double amount;        // kEmpty: none
    };
    std::unique_ptr<GoodsDocument> prepaid(const QString& id, const QList<Line>& lines, const QString& dept = "D1",
                                           const QString& method = "01")
    {
        auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), PrepaidExpenseKind());
        EXPECT_EQ(d->Load(id), GoodsDocument::LoadResult::Created);
        d->setHeaderValue("RQ", QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        d->setHeaderValue("BMBM", dept);
        d->setHeaderValue("BMMC", dept);
        d->setHeaderValue("JBRBM", "E1");
        d->setHeaderValue("JBRMC", "王五");
        d->setHeaderValue("JSFSBM", method);
        RowSet accounts(conn());
        LoadPrepaidAccounts(conn(), accounts);
        // A new document starts with one empty line.
        d->lines().RemoveFrom(0);
        for (const Line& l : lines) {
            const int r = d->AppendLine();
            if (l.account) {
                d->lines().setValue(r, "KMBM", l.account);
                TakeAccount(accounts, l.account, d->lines(), r);
            }
            if (!std::isnan(l.amount)) {
                d->lines().setValue(r, "DTX", l.amount);
                d->LineFieldChanged(r, "DTX");
            }
        }
        return d;
    }
    // An approved prepaid document.
    void approved(const QString& id, const QList<Line>& lines, const QString& dept = "D1")
    {
        prompter.clear();
        ASSERT_TRUE(prepaid(id, lines, dept)->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    }
    std::unique_ptr<GoodsDocument> stored(const DocumentKindDecl& kind, const QString& id, db::Connection* c = nullptr)
    {
        auto d = std::make_unique<GoodsDocument>(c ? quiet(*c) : MakeDocumentContext(*dm, nullptr), kind);
        d->Load(id);
        return d;
    }
    // A new amortisation of the department, its lines filled, the amounts given by line (kEmpty: none).
    std::unique_ptr<GoodsDocument> amortisation(const QString& id, const QList<double>& amounts, const QString& dept = "D1",
                                                db::Connection* c = nullptr)
    {
        auto d = std::make_unique<GoodsDocument>(c ? quiet(*c) : MakeDocumentContext(*dm, nullptr), AmortisationKind());
        EXPECT_EQ(d->Load(id), GoodsDocument::LoadResult::Created);
        d->setHeaderValue("BMBM", dept);
        d->setHeaderValue("JBRBM", "E1");
        d->setHeaderValue("KMBM", "660101");
        FillAmortisationLines(*d, ListOpenPrepaidLines(c ? *c : conn(), dept));
        for (int r = 0; r < amounts.size() && r < d->lines().count(); ++r)
            if (!std::isnan(amounts[r]))
                d->lines().setValue(r, "XTX", amounts[r]);
        d->Totals();
        return d;
    }
    // "account:ETX/WTX" of the prepaid document's lines as stored.
    QString lines(const QString& id)
    {
        QStringList out;
        db::Query q(conn(), "select KMBM, ETX, WTX from FSD_MX where ID=:id order by XH");
        q.bind("id", id).exec();
        while (q.next())
            out << QString("%1:%2/%3").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble());
        return out.join(' ');
    }
    QString state(const QString& table, const QString& id)
    {
        return db::scalar(conn(), "select SH from " + table + " where ID=:id", {{"id", id}}).toString();
    }
};

}  // namespace

// The account lists: the prepaid role's account and its enabled sub-accounts, indented by level,
// or every enabled account without the role; the three expense roles in turn, one without an
// account skipped. An account's ID gives up to three level codes.
TEST_P(PrepaidExpenseTest, AccountListsAndLevelCodes)
{
    const auto codes = [](const RowSet& rows) {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "BM").toString() + "=" + rows.value(r, "MC").toString();
        return out;
    };
    RowSet accounts(conn());
    LoadPrepaidAccounts(conn(), accounts);
    EXPECT_EQ(codes(accounts), QStringList({"1301=待摊费用", "130101=  房租", "1301111=      深"}));
    RowSet expense(conn());
    LoadAmortisationAccounts(conn(), expense);
    EXPECT_EQ(codes(expense), QStringList({"6601=营业费用", "660101=  摊销", "6603=财务费用"}));
    db::exec(conn(), "delete from GG_KM where KMMC='待摊费用'");
    LoadPrepaidAccounts(conn(), accounts);
    EXPECT_EQ(accounts.count(), 7) << "every enabled account";

    const struct {
        const char* account;
        QStringList levels;  // KM1BM, KM2BM, KM3BM, KMQC
    } cases[] = {
        {"1301", {"1301", "", "", "待摊费用"}},
        {"130101", {"1301", "130101", "", "待摊费用-房租"}},
        {"1301111", {"1301", "13011", "130111", "待摊费用-保险-财产-深"}},
    };
    auto d = prepaid("F0", {{nullptr, kEmpty}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        ASSERT_TRUE(TakeAccount(accounts, c.account, d->lines(), 0));
        QStringList got;
        for (const char* col : {"KM1BM", "KM2BM", "KM3BM", "KMQC"})
            got << d->lines().value(0, col).toString();
        EXPECT_EQ(got, c.levels);
    }
    EXPECT_FALSE(TakeAccount(accounts, "9999", d->lines(), 0));
}

// What a save makes of the lines and the header: lines without an account dropped and the rest
// numbered, DTX opens WTX, a negative DTX kept, the total and the one settlement row; and what it
// refuses, in the window's order.
TEST_P(PrepaidExpenseTest, SavingAPrepaidExpense)
{
    auto d = prepaid("F1", {{nullptr, 50}, {"130101", 120.5}, {nullptr, kEmpty}, {"1301111", -20.25}});
    EXPECT_EQ(d->lines().value(1, "WTX").toDouble(), 120.5) << "DTX opens WTX";
    EXPECT_TRUE(d->lines().value(1, "ETX").isNull());
    EXPECT_EQ(d->headerValue("ZJE").toDouble(), 150.25) << "the lines without account count until the save";
    prompter.clear();
    ASSERT_TRUE(d->Save(DocSaveMode::Button, nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    db::Query q(conn(), "select XH, KMBM, DTX, WTX, ETX from FSD_MX where ID='F1' order by XH");
    q.exec();
    QStringList stored;
    while (q.next())
        stored << QString("%1:%2:%3:%4:%5").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toDouble())
                      .arg(q.value(3).toDouble()).arg(q.value(4).isNull() ? "-" : "0");
    EXPECT_EQ(stored, QStringList({"1:130101:120.5:120.5:-", "2:1301111:-20.25:-20.25:-"}));
    EXPECT_EQ(d->headerValue("ZJE").toDouble(), 100.25);
    EXPECT_EQ(db::scalar(conn(), "select ZJE from FSD_ZB where ID='F1'").toDouble(), 100.25);
    EXPECT_EQ(db::scalar(conn(), "select ZY from FSD_ZB where ID='F1'").toString(), "待摊费用发生[待摊费用-房租]");
    {
        db::Query js(conn(), "select XH, BM, MC, KMBM, JSJE from FSD_JS where ID='F1'");
        js.exec();
        ASSERT_TRUE(js.next());
        EXPECT_EQ(QString("%1:%2:%3:%4:%5").arg(js.value(0).toInt()).arg(js.value(1).toString(), js.value(2).toString(),
                                                 js.value(3).toString()).arg(js.value(4).toDouble()),
                  "1:01:现金:1001:100.25");
        EXPECT_FALSE(js.next());
    }
    // Another method: the one row rewritten.
    d->setHeaderValue("JSFSBM", "02");
    ASSERT_TRUE(d->Save(DocSaveMode::Button, nullptr).ok);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from FSD_JS where ID='F1'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select BM from FSD_JS where ID='F1'").toString(), "02");
    EXPECT_EQ(db::scalar(conn(), "select JSJE from FSD_JS where ID='F1'").toDouble(), 100.25);

    const struct {
        const char* name;
        QList<Line> lines;
        const char* method;
        const char* dept;
        const char* said;
    } refused[] = {
        {"no method", {{"130101", 10}}, "", "D1", "请先填写[结算方式]！"},
        {"no department", {{"130101", 10}}, "01", "", "请先填写[部门]！"},
        {"an amount missing", {{"130101", 10}, {"1301", kEmpty}}, "01", "D1", "当前行的[待摊销金额]还没有填写呢！"},
        {"a zero amount", {{"1301", 0}}, "01", "D1", "当前行的[待摊销金额]还没有填写呢！"},
        {"no lines", {{nullptr, 10}}, "01", "D1", "还没有填写费用明细呢！"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        auto r = prepaid(QString("FR%1").arg(&c - refused), c.lines, c.dept, c.method);
        prompter.clear();
        EXPECT_FALSE(r->Save(DocSaveMode::Button, nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{c.said});
        EXPECT_EQ(db::scalar(conn(), "select count(*) from FSD_ZB where ID=:id", {{"id", r->currentId()}}).toInt(), 0);
    }
}

// Approval and unapproval judge the stored document: a repeated account and an unbalanced total
// refuse, a voucher refuses the unapproval before an amortised amount, and only the header changes.
TEST_P(PrepaidExpenseTest, PrepaidApprovalJudgesTheStoredLines)
{
    auto twice = prepaid("F2", {{"130101", 10}, {"130101", 20}});
    prompter.clear();
    EXPECT_FALSE(twice->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"该单中有重复的[费用(科目)编码]！"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from FSD_MX where ID='F2'").toInt(), 2) << "saved before it was judged";
    EXPECT_EQ(state("FSD_ZB", "F2"), "F");

    // A total that no longer matches the stored lines refuses both ways.
    // (Another user's line edit after this document was loaded.)
    ASSERT_TRUE(prepaid("F3", {{"130101", 10}, {"1301", 5}})->Save(DocSaveMode::Button, nullptr).ok);
    auto unbalanced = stored(PrepaidExpenseKind(), "F3");
    db::exec(conn(), "update FSD_MX set DTX=6 where ID='F3' and KMBM='1301'");
    prompter.clear();
    EXPECT_FALSE(unbalanced->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"[结算金额]与[待摊销金额]合计不平！"});
    db::exec(conn(), "update FSD_MX set DTX=5 where ID='F3' and KMBM='1301'");
    ASSERT_TRUE(stored(PrepaidExpenseKind(), "F3")->Approve(nullptr).ok);
    db::exec(conn(), "update FSD_MX set DTX=7 where ID='F3' and KMBM='1301'");
    // Without the window's look first, the rules stand after the claim and fail the posting.
    prompter.clear();
    EXPECT_FALSE(stored(PrepaidExpenseKind(), "F3")->Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核失败！原因：[结算金额]与[待摊销金额]合计不平！"});
    db::exec(conn(), "update FSD_MX set DTX=5 where ID='F3' and KMBM='1301'");

    // Amortised: refused; booked as well: the voucher first.
    db::exec(conn(), "update FSD_MX set ETX=1, WTX=4 where ID='F3' and KMBM='1301'");
    prompter.clear();
    EXPECT_FALSE(stored(PrepaidExpenseKind(), "F3")->Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核失败！原因：该单已有其它相关摊销记录，不能取消审核！"});
    db::exec(conn(), "update FSD_ZB set PZH='记-1' where ID='F3'");
    prompter.clear();
    EXPECT_FALSE(stored(PrepaidExpenseKind(), "F3")->Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核失败！原因：该单已记帐，取消审核前，请先反记帐(编制)！"});
    db::exec(conn(), "update FSD_ZB set PZH=null where ID='F3'");
    db::exec(conn(), "update FSD_MX set ETX=null, WTX=5 where ID='F3' and KMBM='1301'");
    prompter.clear();
    EXPECT_TRUE(stored(PrepaidExpenseKind(), "F3")->Unapprove(nullptr).ok);
    EXPECT_EQ(state("FSD_ZB", "F3"), "F");
    EXPECT_EQ(lines("F3"), "130101:0/10 1301:0/5") << "the lines untouched";
}

// The amortisation's cases: what the lines offer, what approval posts on each prepaid line and
// what unapproval gives back.
TEST_P(PrepaidExpenseTest, AmortisationMovesTheOpenAmounts)
{
    // F4 holds an account beside its own sub-account; F5 (dated earlier) another line; F6 is of
    // another department, F7 not approved, F8 fully amortised.
    approved("F4", {{"1301", 100}, {"130101", 60}});
    approved("F5", {{"1301111", 30}});
    db::exec(conn(), "update FSD_ZB set RQ='2024-04-01 00:00:00' where ID='F5'");
    approved("F6", {{"130101", 40}}, "D2");
    ASSERT_TRUE(prepaid("F7", {{"130101", 70}})->Save(DocSaveMode::Button, nullptr).ok);
    approved("F8", {{"130101", 10}});
    db::exec(conn(), "update FSD_MX set ETX=10, WTX=0 where ID='F8'");

    {
        auto d = amortisation("T1", {});
        QStringList offered;
        for (int r = 0; r < d->lines().count(); ++r)
            offered << d->lines().value(r, "DJID").toString() + ":" + d->lines().value(r, "KMBM").toString() + ":" +
                           d->lines().value(r, "WTX").toString() + ":" + QString::number(d->lines().value(r, "XH").toInt()) +
                           (d->lines().value(r, "XTX").isNull() ? "" : "!");
        EXPECT_EQ(offered, QStringList({"F5:1301111:30:1", "F4:1301:100:2", "F4:130101:60:3"}));
        EXPECT_EQ(d->lines().value(0, "JBRMC").toString(), "王五");
        EXPECT_EQ(d->lines().value(0, "DJRQ").toDate(), QDate(2024, 4, 1));
    }

    const QString before = lines("F4") + " " + lines("F5");
    struct Case {
        const char* name;
        const char* dept;
        QList<double> amounts;  // by offered line
        QStringList said;
        const char* after;     // F4's and F5's lines afterwards
        int kept;              // lines stored after approval
    };
    const Case cases[] = {
        {"a department without open lines", "D3", {}, {}, "1301:0/100 130101:0/60 1301111:0/30", 0},
        {"no amount at all", "D1", {kEmpty, kEmpty, kEmpty}, {}, "1301:0/100 130101:0/60 1301111:0/30", 0},
        {"an account and its sub-account apart", "D1", {kEmpty, 40, 15.5}, {}, "1301:40/60 130101:15.5/44.5 1301111:0/30", 2},
        {"a negative amount", "D1", {-5, kEmpty, kEmpty}, {}, "1301:0/100 130101:0/60 1301111:-5/35", 1},
        {"above the copy", "D1", {30.01, kEmpty, kEmpty}, {"当前行的[本次摊销金额]大于[未摊销金额]！"},
         "1301:0/100 130101:0/60 1301111:0/30", -1},
        {"all of it", "D1", {30, kEmpty, kEmpty}, {}, "1301:0/100 130101:0/60 1301111:30/0", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("TA%1").arg(++n);
        auto d = amortisation(id, c.amounts, c.dept);
        prompter.clear();
        const bool ok = d->Approve(nullptr).ok;
        EXPECT_EQ(prompter.texts(), c.kept < 0 ? c.said : QStringList{"审核通过成功！"});
        EXPECT_EQ(lines("F4") + " " + lines("F5"), c.after);
        if (c.kept < 0) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from TXD_MX where ID=:id", {{"id", id}}).toInt(), c.kept);
        if (c.kept > 0) {
            EXPECT_EQ(db::scalar(conn(), "select max(XH) from TXD_MX where ID=:id", {{"id", id}}).toInt(), c.kept)
                << "numbered without the empty lines";
        }
        if (QString(c.name) == "all of it") {
            QStringList offered;
            for (const OpenPrepaidLine& l : ListOpenPrepaidLines(conn(), "D1"))
                offered << l.id + ":" + l.KMBM;
            EXPECT_EQ(offered, QStringList({"F4:1301", "F4:130101"})) << "an amortised line is offered no more";
        }
        prompter.clear();
        ASSERT_TRUE(stored(AmortisationKind(), id)->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(lines("F4") + " " + lines("F5"), before) << "unapproval restores every line";
    }
    // The summary names the first line that amortised something.
    EXPECT_EQ(db::scalar(conn(), "select ZY from TXD_ZB where ID='TA3'").toString(), "待摊费用摊销[待摊费用]");
    // A booked amortisation stays.
    ASSERT_TRUE(amortisation("TB", {5})->Approve(nullptr).ok);
    db::exec(conn(), "update TXD_ZB set PZH='记-2' where ID='TB'");
    prompter.clear();
    EXPECT_FALSE(stored(AmortisationKind(), "TB")->Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"该单已记帐，取消审核前，请先反记帐(编制)！"});
    EXPECT_EQ(lines("F5"), "1301111:5/25");
    // The prepaid document amortised cannot be unapproved.
    prompter.clear();
    EXPECT_FALSE(stored(PrepaidExpenseKind(), "F5")->Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核失败！原因：该单已有其它相关摊销记录，不能取消审核！"});
}

// The stored prepaid line decides, not the copy: a second amortisation filled before the first
// was approved cannot take WTX below zero, and a prepaid line or document gone refuses.
TEST_P(PrepaidExpenseTest, TheStoredOpenAmountBoundsTheAmortisation)
{
    approved("F9", {{"130101", 100}});
    auto first = amortisation("TC1", {70});
    auto second = amortisation("TC2", {70});
    ASSERT_TRUE(first->Approve(nullptr).ok);
    prompter.clear();
    EXPECT_FALSE(second->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：当前行的[本次摊销金额]大于[未摊销金额]！"});
    EXPECT_EQ(lines("F9"), "130101:70/30");
    EXPECT_EQ(state("TXD_ZB", "TC2"), "F");

    auto gone = amortisation("TC3", {10});
    // The line is found by the account's level codes.
    db::exec(conn(), "update FSD_MX set KM2BM='130199' where ID='F9'");
    prompter.clear();
    EXPECT_FALSE(gone->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：待摊费用发生单[F9]中已没有[费用(科目)编码]为[130101]的行！"});
    db::exec(conn(), "update FSD_MX set KM2BM='130101' where ID='F9'");
    db::exec(conn(), "update FSD_ZB set SH='F' where ID='F9'");
    prompter.clear();
    EXPECT_FALSE(stored(AmortisationKind(), "TC3")->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：待摊费用发生单[F9]已不存在或未审核，不能摊销！"});
    EXPECT_EQ(lines("F9"), "130101:70/30");
}

// A prepaid document that holds one account on two lines (approved before the repeat was
// refused, or brought in from another store) is amortised: each amount goes to the line it was
// copied from while that line can take it, else to the other, and the unapproval takes each back
// from a line that holds it.
TEST_P(PrepaidExpenseTest, AnAccountHeldTwiceIsAmortised)
{
    approved("FD", {{"130101", 60}, {"1301", 40}});
    db::exec(conn(), "update FSD_MX set KMBM='130101', KMQC='待摊费用-房租', KM2BM='130101' where ID='FD' and XH=2");
    const QString open = "130101:0/60 130101:0/40";
    struct Case {
        const char* name;
        QList<double> amounts;
        const char* between;  // run after the lines were filled; empty: nothing
        const char* after;    // both lines once approved
        const char* back;     // both lines once unapproved; nullptr: as they were
    };
    const Case cases[] = {
        {"each line its own", {50, 30}, "", "130101:50/10 130101:30/10", nullptr},
        {"the second line alone", {kEmpty, 35}, "", "130101:0/60 130101:35/5", nullptr},
        {"the copied line cannot take it any more", {kEmpty, 35}, "update FSD_MX set ETX=30, WTX=10 where ID='FD' and XH=2",
         "130101:35/25 130101:30/10", "130101:0/60 130101:30/10"},
        {"a negative amount", {-5, kEmpty}, "", "130101:-5/65 130101:0/40", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "update FSD_MX set ETX=0, WTX=DTX where ID='FD'");
        const QString id = QString("TD%1").arg(++n);
        auto d = amortisation(id, c.amounts);
        ASSERT_EQ(d->lines().count(), 2);
        if (*c.between)
            db::exec(conn(), c.between);
        prompter.clear();
        ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
        EXPECT_EQ(lines("FD"), c.after);
        prompter.clear();
        ASSERT_TRUE(stored(AmortisationKind(), id)->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(lines("FD"), c.back ? QString(c.back) : open);
    }
    // More than both lines hold together is refused, and nothing moves.
    auto d = amortisation("TDX", {50, 30});
    db::exec(conn(), "update FSD_MX set ETX=DTX-20, WTX=20 where ID='FD'");
    prompter.clear();
    EXPECT_FALSE(d->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：当前行的[本次摊销金额]大于[未摊销金额]！"});
    EXPECT_EQ(lines("FD"), "130101:40/20 130101:20/20");
}

// Two connections at once: the prepaid document's unapproval after an amortisation approved
// elsewhere since loading; two amortisations of one line; an amortisation and the unapproval.
TEST_P(PrepaidExpenseTest, ConcurrentAmortisationsAndUnapprovals)
{
    approved("FA", {{"130101", 100}});
    {
        auto loaded = stored(PrepaidExpenseKind(), "FA");
        auto c = database().connect();
        ASSERT_TRUE(amortisation("TD1", {10}, "D1", c.get())->Approve(nullptr).ok);
        prompter.clear();
        EXPECT_FALSE(loaded->Unapprove(nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{"取消审核失败！原因：该单已有其它相关摊销记录，不能取消审核！"});
        EXPECT_EQ(state("FSD_ZB", "FA"), "T");
        ASSERT_TRUE(stored(AmortisationKind(), "TD1")->Unapprove(nullptr).ok);
    }

    // Two amortisations of the whole open amount, filled together, approved at once.
    ASSERT_TRUE(amortisation("TD2", {100})->Save(DocSaveMode::Button, nullptr).ok);
    ASSERT_TRUE(amortisation("TD3", {100})->Save(DocSaveMode::Button, nullptr).ok);
    std::atomic<int> succeeded{0};
    {
        std::latch ready(2);
        auto approve = [&](const QString& id) {
            auto c = database().connect();
            GoodsDocument d(quiet(*c), AmortisationKind());
            d.Load(id);
            ready.arrive_and_wait();
            succeeded += d.Approve(nullptr).ok;
        };
        std::thread a(approve, QString("TD2")), b(approve, QString("TD3"));
        a.join();
        b.join();
    }
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(lines("FA"), "130101:100/0");
    for (const char* id : {"TD2", "TD3"})
        if (state("TXD_ZB", id) == "T") {
            ASSERT_TRUE(stored(AmortisationKind(), id)->Unapprove(nullptr).ok);
        }
    ASSERT_EQ(lines("FA"), "130101:0/100");

    // An amortisation and the prepaid document's unapproval at once, both ways round: never both.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const QString id = QString("TE%1").arg(round);
        ASSERT_TRUE(amortisation(id, {25})->Save(DocSaveMode::Button, nullptr).ok);
        std::atomic<bool> amortised{false}, unapproved{false};
        std::latch ready(2);
        std::thread a([&] {
            auto c = database().connect();
            GoodsDocument d(quiet(*c), AmortisationKind());
            d.Load(id);
            ready.arrive_and_wait();
            amortised = d.Approve(nullptr).ok;
        });
        std::thread b([&] {
            auto c = database().connect();
            GoodsDocument d(quiet(*c), PrepaidExpenseKind());
            d.Load("FA");
            ready.arrive_and_wait();
            unapproved = d.Unapprove(nullptr).ok;
        });
        a.join();
        b.join();
        EXPECT_FALSE(amortised && unapproved);
        EXPECT_TRUE(amortised || unapproved);
        EXPECT_EQ(lines("FA"), amortised ? "130101:25/75" : "130101:0/100");
        // Back to an approved, unamortised prepaid document.
        if (amortised)
            ASSERT_TRUE(stored(AmortisationKind(), id)->Unapprove(nullptr).ok);
        else
            ASSERT_TRUE(stored(PrepaidExpenseKind(), "FA")->Approve(nullptr).ok);
    }
}

INSTANTIATE_BOTH_KINDS(PrepaidExpenseTest);
