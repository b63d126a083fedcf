/*
 * Checks the run that turns approved sales documents into accounting vouchers, and its undo. A
 * test stores documents, calls RunKinds through run(), then reads back the voucher headers and
 * lines and the number written into the document's PZH, which marks it as booked. The later tests
 * cover what must hold when things go wrong: an unbalanced document, a refused write, a killed
 * process, an unapproval or a second run at the same moment. Those with threads hold a transaction
 * open by latches and a hook, so their order of steps matters. Every TEST_P runs on both kinds of
 * database, and plain tests cover the period and the table of kinds.
 */
#include "voucherrun/VoucherRun.h"

#include "GoodsDocument.h"
#include "KilledPosting.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Db.h"

#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <thread>

using namespace voucherrun;

namespace {

// The day of most runs. It also gives the first six digits, 240506, of the numbers expected below.
const QDate kDay(2024, 5, 6);

// Header amounts in the order the cases fill them. A document balances when yjs + tje = zje + zse,
// for example 103 + 10 = 100 + 13; yjs - xjs is what stays on the customer, and zcb is the amount
// of the cost voucher.
struct Doc {
    QString id;
    double yjs = 0, xjs = 0, tje = 0, zje = 0, zse = 0, zcb = 0;
    QDateTime rq = QDateTime(kDay, QTime(10, 0));
    QString sh = "T";
};

// One settlement row: the method's name, its account and the amount paid that way.
struct Settled {
    QString method, kmbm;
    double amount;
};

class VoucherRunTest : public testkit::BothKinds {
protected:
    VoucherRunTest() : BothKinds(testkit::Contents::BaseData) {}
    // Gives each role an account code. The codes nest, 2171, 217101 and 21710105, as do the roles
    // for tax, and the expected lines show all the levels.
    void prepare() override
    {
        mapRoles({{"应收账款", "1131"},
                  {"应付账款", "2121"},
                  {"财务费用", "5503"},
                  {"现金折扣", "550301"},
                  {"主营业务收入", "5101"},
                  {"商品销售收入", "510101"},
                  {"应交税金", "2171"},
                  {"增值税", "217101"},
                  {"销项税额", "21710105"},
                  {"主营业务成本", "5401"},
                  {"库存商品", "1243"}});
    }
    // An empty code is stored as null, which is how a test takes the account away from a role.
    void mapRoles(const QList<QPair<QString, QString>>& roles)
    {
        for (const auto& r : roles)
            db::exec(conn(), "update GG_KM set KMBM=:bm where KMMC=:mc",
                     {{"bm", r.second.isEmpty() ? QVariant() : r.second}, {"mc", r.first}});
    }
    // Copies the columns of the XSD tables without rows, since 1=0 matches nothing. A test that
    // stores a WXD document must call this first.
    void makeWxdTables()
    {
        db::exec(conn(), "create table WXD_ZB as select * from XSD_ZB where 1=0");
        db::exec(conn(), "create table WXD_JS as select * from XSD_JS where 1=0");
    }
    // The kind is the prefix of both tables. Customer, department and summary are the same for
    // every document, so the expected account lines can be shared between cases.
    void store(const QString& kind, const Doc& d, const QList<Settled>& settled = {})
    {
        db::exec(conn(),
                 "insert into " + kind +
                     "_ZB (ID, RQ, SH, DWBM, DWMC, BMBM, BMMC, ZY, YJS, XJS, TJE, "
                     "ZJE, ZSE, ZCB) values "
                     "(:id, :rq, :sh, 'C01', '甲诊所', '01', '门店', '销售', :yjs, "
                     ":xjs, :tje, :zje, :zse, :zcb)",
                 {{"id", d.id},
                  {"rq", d.rq},
                  {"sh", d.sh},
                  {"yjs", d.yjs},
                  {"xjs", d.xjs},
                  {"tje", d.tje},
                  {"zje", d.zje},
                  {"zse", d.zse},
                  {"zcb", d.zcb}});
        int xh = 0;
        for (const Settled& s : settled)
            db::exec(conn(),
                     "insert into " + kind +
                         "_JS (ID, XH, MC, KM1BM, KMBM, KMQC, JSJE) values (:id, "
                         ":xh, :mc, :km, :km, :mc, :je)",
                     {{"id", d.id}, {"xh", ++xh}, {"mc", s.method}, {"km", s.kmbm}, {"je", s.amount}});
    }
    // Reads the roles anew on each call, so a mapRoles() made just before a run takes effect in
    // it.
    RunSettings settings(const QDate& day = kDay) { return RunSettings{day, "OP0123", "张三", ResolveRoles(conn())}; }
    QList<KindOutcome> run(const QList<KindRow>& kinds, const QDate& day = kDay)
    {
        return RunKinds(conn(), settings(day), kinds);
    }
    static KindRow row(const QString& code, const QString& name, bool ticked = true) { return {code, name, ticked}; }
    // The voucher's lines: "XH side KMBM|KM1BM|KM2BM|KM3BM|KMQC|DWBM|BMBM
    // amount".
    QStringList lines(const QString& voucher)
    {
        QStringList out;
        db::Query q(conn(), "select XH, KMBM, KM1BM, KM2BM, KM3BM, KMQC, DWBM, BMBM, JFJE, "
                            "DFJE, ZY from JZPZ_MX where ID=:id order by XH");
        q.bind("id", voucher).exec();
        while (q.next()) {
            // The side is told by which column is null, not by the sign, so a debit of -0.01 still
            // reads as D. The check below demands that the other column is null and not 0.
            const bool debit = !q.value(8).isNull();
            QStringList cols;
            for (int i = 1; i <= 7; ++i)
                cols << q.value(i).toString();
            out << QString("%1 %2 %3 %4")
                       .arg(q.value(0).toInt())
                       .arg(debit ? "D" : "C")
                       .arg(cols.join('|'))
                       .arg(QString::number(q.value(debit ? 8 : 9).toDouble(), 'f', 2));
            EXPECT_EQ(q.value(10).toString(), "销售");
            EXPECT_TRUE(q.value(debit ? 9 : 8).isNull());
        }
        return out;
    }
    QString header(const QString& voucher)
    {
        db::Query q(conn(), "select RQ, PZZ, FJS, ZDR, SHR, SH, DJLX, DJMC, DJID, "
                            "PZH from JZPZ_ZB where ID=:id");
        q.bind("id", voucher).exec();
        // An empty result means there is no such voucher; the tests rely on this to show that a
        // cost voucher was not made.
        if (!q.next())
            return {};
        QStringList cols{q.value(0).toDateTime().toString("yyyy-MM-dd hh:mm:ss")};
        for (int i = 1; i < 10; ++i)
            cols << q.value(i).toString();
        return cols.join('|');
    }
    // An unbooked document gives an empty string, whether PZH is null or blank.
    QString pzh(const QString& kind, const QString& id)
    {
        return db::scalar(conn(), "select PZH from " + kind + "_ZB where ID=:id", {{"id", id}}).toString();
    }
    int count(const QString& sql) { return db::scalar(conn(), sql).toInt(); }
    testkit::ScriptedPrompter prompter;
};

// Day 240506, operator 0123, source digit 9 and counter 00001. The vouchers of a document add -1
// for revenue and -2 for cost.
const QString kFirst = "2405060123900001";

}  // namespace

// Each document against the vouchers it yields, line by line.
TEST_P(VoucherRunTest, SalesDocumentsToRevenueAndCostVouchers)
{
    // These texts follow the format of lines(). The customer's code C01 is appended to 1131 and
    // fills the second level; the return uses 2121 the same way.
    const QString customer = "1131C01|1131|1131C01||应收账款 - 甲诊所(C01)|C01|01";
    const QString payable = "2121C01|2121|2121C01||应付账款 - 甲诊所(C01)|C01|01";
    const QString revenue = "510101|5101|510101||主营业务收入 - 商品销售收入||01";
    const QString tax = "21710105|2171|217101|21710105|应交税金 - 增值税 - 销项税额||01";
    const QString discount = "550301|5503|550301||财务费用 - 现金折扣||01";
    const QString cost = "5401|5401|||主营业务成本||01";
    // The stock account takes the document's department as its item: 1243 with 01 gives 124301.
    const QString stock = "124301|1243|124301||库存商品 - 门店(01)||01";
    const QString cash = "1001|1001|||现金||01";
    const QString bank = "1002|1002|||银行||01";
    struct Case {
        const char* name;
        QString kind;
        Doc doc;
        QList<Settled> settled;
        // Debits come before credits, and lines are numbered from 1 without gaps even where a zero
        // amount is left out.
        QStringList revenueLines;
        QStringList costLines;  // empty: no cost voucher
    };
    const Case cases[] = {
        {"cash sale settled in full",
         "XSD",
         {"X1", 113, 113, 0, 100, 13, 60},
         {{"现金", "1001", 113}},
         {"1 D " + cash + " 113.00", "2 C " + revenue + " 100.00", "3 C " + tax + " 13.00"},
         {"1 D " + cost + " 60.00", "2 C " + stock + " 60.00"}},
        {"sale on credit: its settlement rows are not read",
         "XSD",
         {"X1", 113, 0, 0, 100, 13, 0},
         {{"现金", "1001", 113}},
         {"1 D " + customer + " 113.00", "2 C " + revenue + " 100.00", "3 C " + tax + " 13.00"},
         {}},
        {"two methods, a zero row gives no line",
         "XSD",
         {"X1", 113, 113, 0, 100, 13, 0},
         {{"现金", "1001", 100}, {"现金", "1001", 0}, {"银行", "1002", 13}},
         {"1 D " + cash + " 100.00", "2 D " + bank + " 13.00", "3 C " + revenue + " 100.00", "4 C " + tax + " 13.00"},
         {}},
        {"part on credit, a deduction",
         "XSD",
         {"X1", 103, 50, 10, 100, 13, 0},
         {{"现金", "1001", 50}},
         {"1 D " + customer + " 53.00", "2 D " + cash + " 50.00", "3 D " + discount + " 10.00",
          "4 C " + revenue + " 100.00", "5 C " + tax + " 13.00"},
         {}},
        {"settled over the amount: a negative cent on the customer",
         "XSD",
         {"X1", 113, 113.01, 0, 100, 13, 0},
         {{"现金", "1001", 113.01}},
         {"1 D " + customer + " -0.01", "2 D " + cash + " 113.01", "3 C " + revenue + " 100.00",
          "4 C " + tax + " 13.00"},
         {}},
        {"all amounts zero: a header without lines", "XSD", {"X1"}, {}, {}, {}},
        {"return on credit",
         "XTD",
         {"R1", 113, 0, 0, 100, 13, 60},
         {},
         {"1 D " + revenue + " 100.00", "2 D " + tax + " 13.00", "3 C " + payable + " 113.00"},
         {"1 D " + stock + " 60.00", "2 C " + cost + " 60.00"}},
        {"return paid out, a deduction",
         "XTD",
         {"R1", 103, 103, 10, 100, 13, 0},
         {{"现金", "1001", 103}},
         {"1 D " + revenue + " 100.00", "2 D " + tax + " 13.00", "3 C " + cash + " 103.00",
          "4 C " + discount + " 10.00"},
         {}},
        {"WXD books no tax",
         "WXD",
         {"W1", 100, 0, 0, 100, 0, 40},
         {},
         {"1 D " + customer + " 100.00", "2 C " + revenue + " 100.00"},
         {"1 D " + cost + " 40.00", "2 C " + stock + " 40.00"}},
    };
    makeWxdTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the tables for each case, so that X1 can be stored again and the counter starts
        // at 1 again.
        for (const char* t : {"XSD_ZB", "XSD_JS", "XTD_ZB", "XTD_JS", "WXD_ZB", "WXD_JS", "JZPZ_ZB", "JZPZ_MX"})
            db::exec(conn(), QString("delete from ") + t);
        store(c.kind, c.doc, c.settled);
        const QList<KindOutcome> out = run({row(c.kind, "单据" + c.kind)});
        ASSERT_EQ(out.size(), 1);
        EXPECT_FALSE(out[0].failed) << out[0].message.toStdString();
        EXPECT_EQ(pzh(c.kind, c.doc.id), kFirst);
        // The voucher carries the day of the run at midnight, not the document's 10:00, and the
        // operator's name as both maker and approver.
        EXPECT_EQ(header(kFirst + "-1"), "2024-05-06 00:00:00|记帐|1|张三|张三|T|" + c.kind + "|单据" + c.kind + "|" +
                                             c.doc.id + "|" + kFirst);
        // In the case with a deduction the customer owes 103 - 50 = 53, and 53 + 50 + 10 equals
        // 100 + 13. In the overpaid case 113 - 113.01 leaves -0.01 in debit, which keeps the
        // voucher balanced.
        EXPECT_EQ(lines(kFirst + "-1"), c.revenueLines);
        EXPECT_EQ(lines(kFirst + "-2"), c.costLines);
        // A cost of zero makes no second voucher at all, whereas the revenue voucher keeps its
        // header even when every amount is zero.
        EXPECT_EQ(header(kFirst + "-2").isEmpty(), c.costLines.isEmpty());
    }
}

// No code for the output tax's third role: the tax goes to the two roles above
// it.
TEST_P(VoucherRunTest, TaxFallsBackToTwoRoles)
{
    // Only the third level loses its code, so the tax of 13 lands on 217101 with the name ending
    // at the second role.
    mapRoles({{"销项税额", ""}});
    store("XSD", {"X1", 113, 0, 0, 100, 13, 0});
    ASSERT_FALSE(run({row("XSD", "销售出库单")})[0].failed);
    EXPECT_EQ(lines(kFirst + "-1").value(2), "3 C 217101|2171|217101||应交税金 - 增值税||01 13.00");
}

// Which documents a run takes, and the numbers across runs and kinds.
TEST_P(VoucherRunTest, DocumentsTakenAndNumbersAcrossRuns)
{
    Doc late{"X3", 10, 0, 0, 10};
    // The last second of the run's day is still taken, while midnight of the next day is not.
    // Older documents not yet booked are taken too, back to any date tried here: X1 is from 2023.
    late.rq = QDateTime(kDay, QTime(23, 59, 59));
    Doc old{"X1", 10, 0, 0, 10};
    old.rq = QDateTime(QDate(2023, 1, 5), QTime(9, 0));
    Doc tomorrow{"X4", 10, 0, 0, 10};
    tomorrow.rq = QDateTime(kDay.addDays(1), QTime(0, 0));
    Doc unapproved{"X2", 10, 0, 0, 10};
    unapproved.sh = "F";
    // The later document is stored first, so the numbers show that the run sorts by date and not
    // by insertion.
    for (const Doc& d : {late, old, tomorrow, unapproved})
        store("XSD", d);
    const QList<KindOutcome> first = run({row("XSD", "销售出库单")});
    EXPECT_EQ(first[0].documents, 2);
    EXPECT_EQ(pzh("XSD", "X1"), "2405060123900001");  // by date: the old one first
    EXPECT_EQ(pzh("XSD", "X3"), "2405060123900002");
    EXPECT_EQ(pzh("XSD", "X2"), "");
    EXPECT_EQ(pzh("XSD", "X4"), "");
    EXPECT_EQ(LastMakeDate(conn()), kDay);

    // A second run of the day continues the numbers and leaves booked notes
    // alone.
    db::exec(conn(), "update XSD_ZB set SH='T' where ID='X2'");
    run({row("XSD", "销售出库单")});
    EXPECT_EQ(pzh("XSD", "X2"), "2405060123900003");
    EXPECT_EQ(pzh("XSD", "X1"), "2405060123900001");
    // One voucher for each of the three documents, as none has a cost. A repeated booking of X1 or
    // X3 would raise the count.
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 3);
}

// The second of three kinds fails (unbalanced, then an unmapped role, then no
// table): the others commit, its notes stay unbooked and its numbers are
// skipped.
TEST_P(VoucherRunTest, FailedKindIsReportedAndTheRunGoesOn)
{
    makeWxdTables();
    store("XSD", {"X1", 10, 0, 0, 10});
    store("WXD", {"W1", 10, 0, 0, 10});
    // Unbalanced on purpose: 9.99 of revenue in debit against 10.00 payable in credit. R2 is in
    // order but shares the kind, so it stays unbooked as well.
    store("XTD", {"R1", 10, 0, 0, 9.99, 0, 5});
    store("XTD", {"R2", 10, 0, 0, 10});
    QList<KindOutcome> out = run({row("XSD", "销售出库单"), row("XTD", "销售退货单"), row("WXD", "外销单")});
    ASSERT_EQ(out.size(), 3);
    EXPECT_FALSE(out[0].failed);
    EXPECT_TRUE(out[1].failed);
    EXPECT_EQ(out[1].message, "根据[销售退货单]编制记帐凭证失败！原因：单据[R1]的凭证["
                              "2405060123900002-1]借贷不平衡：借方合计9.99，贷方合计10.00。");
    EXPECT_FALSE(out[2].failed);
    EXPECT_EQ(pzh("XSD", "X1"), "2405060123900001");
    EXPECT_EQ(pzh("XTD", "R1"), "");
    EXPECT_EQ(pzh("XTD", "R2"), "");
    // Numbers handed out to a failed kind are not given back within the run, so a gap in the
    // series is normal.
    EXPECT_EQ(pzh("WXD", "W1"), "2405060123900003");  // 00002 went to the failed kind
    EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJLX='XTD'"), 0);
    // Each underscore matches one character: the last digit of the counter and the suffix. No
    // voucher line may remain without its header.
    EXPECT_EQ(count("select count(*) from JZPZ_MX where ID like '240506012390000_-_' "
                    "and ID not in (select ID from JZPZ_ZB)"),
              0);

    // A role without code fails the kind by its name.
    db::exec(conn(), "update XTD_ZB set ZJE=10, ZCB=0 where ID='R1'");
    mapRoles({{"主营业务收入", ""}});
    out = run({row("XTD", "销售退货单")});
    EXPECT_TRUE(out[0].failed);
    EXPECT_EQ(out[0].message, "根据[销售退货单]编制记帐凭证失败！原因：科目[主营业务收入]"
                              "没有对应的科目编码，单据[R1]无法记帐。");
    EXPECT_EQ(pzh("XTD", "R1"), "");

    // A kind without its tables fails with the database's words; one without
    // description makes nothing.
    db::exec(conn(), "drop table WXD_JS");
    // W2 is paid in full, so booking it needs the settlement table just dropped. The list is empty
    // because store() would otherwise insert into that table.
    store("WXD", {"W2", 10, 10, 0, 10}, {});
    out = run({row("WXD", "外销单"), row("CFD", "处方单"), row("XSD", "销售出库单", false)});
    // Two outcomes for three rows: an unticked kind gives none, while a ticked kind without a
    // description gives one with no documents and no failure.
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out[0].failed);
    EXPECT_TRUE(out[0].message.startsWith("根据[外销单]编制记帐凭证失败！原因：")) << out[0].message.toStdString();
    EXPECT_FALSE(out[1].failed);
    EXPECT_EQ(out[1].documents, 0);
    EXPECT_EQ(pzh("WXD", "W2"), "");
}

// The undo takes back the ticked kinds' vouchers of the last make date and
// frees their notes.
TEST_P(VoucherRunTest, UndoOfTheLastMakeDate)
{
    // The cost of 4 gives this document two vouchers, -1 and -2, and the undo must remove both.
    store("XSD", {"X1", 10, 0, 0, 10, 0, 4});
    store("XTD", {"R1", 10, 0, 0, 10});
    Doc earlier{"X0", 10, 0, 0, 10};
    earlier.rq = QDateTime(kDay.addDays(-1), QTime(9, 0));
    store("XSD", earlier);
    // Takes X0 alone, since X1 and R1 are dated a day later. X0 therefore belongs to an earlier
    // make date.
    run({row("XSD", "销售出库单")}, kDay.addDays(-1));
    run({row("XSD", "销售出库单"), row("XTD", "销售退货单")});
    // A voucher entered by hand on the same day. It must survive each undo and must not count for
    // the last make date.
    db::exec(conn(), "insert into JZPZ_ZB (ID, RQ, SH, DJLX) values ('M1', :rq, 'F', 'SG')",
             {{"rq", QDateTime(kDay, QTime(0, 0))}});
    db::exec(conn(), "insert into JZPZ_MX (ID, XH, KMBM) values ('M1', 1, '1001')");
    ASSERT_EQ(LastMakeDate(conn()), kDay);

    const QList<KindOutcome> out =
        UndoKinds(conn(), LastMakeDate(conn()), {row("XTD", "销售退货单", false), row("XSD", "销售出库单")});
    ASSERT_EQ(out.size(), 1);
    EXPECT_FALSE(out[0].failed);
    EXPECT_EQ(pzh("XSD", "X1"), "");
    // The undo is limited to one date and to the ticked kinds, so X0 of the day before and R1 of
    // the unticked kind both keep their numbers.
    EXPECT_NE(pzh("XSD", "X0"), "");
    EXPECT_NE(pzh("XTD", "R1"), "");
    EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJLX='XSD'"),
              1);  // the day before's
    EXPECT_EQ(count("select count(*) from JZPZ_MX where ID like '2405060123900001%'"), 0);
    EXPECT_EQ(count("select count(*) from JZPZ_MX where ID='M1'"), 1);
    EXPECT_EQ(LastMakeDate(conn()),
              kDay);  // the return's vouchers are still on it

    // The next run of the day takes the freed note again, after the highest
    // number still present.
    run({row("XSD", "销售出库单")});
    // The counter continues from the return's 00002 and does not reuse the 00001 freed by the
    // undo.
    EXPECT_EQ(pzh("XSD", "X1"), "2405060123900003");

    // Nothing of the run left: the zero date, and an undo on it removes nothing.
    UndoKinds(conn(), kDay, {row("XSD", "销售出库单"), row("XTD", "销售退货单")});
    UndoKinds(conn(), kDay.addDays(-1), {row("XSD", "销售出库单")});
    EXPECT_EQ(LastMakeDate(conn()), ZeroDate());
    EXPECT_TRUE(UndoKinds(conn(), ZeroDate(), {row("XSD", "销售出库单")})[0].message.isEmpty());
    // The hand-entered M1 is what remains.
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 1);
}

// A booked note refuses its unapproval; after the undo it unapproves.
TEST_P(VoucherRunTest, BookedNoteRefusesUnapprovalUntilUndone)
{
    store("XSD", {"X1", 10, 0, 0, 10});
    run({row("XSD", "销售出库单")});
    // A kind described only as far as this test needs: its header table and the single rule that
    // refuses to unapprove a booked note.
    DocKind k;
    k.K = "XSD";
    k.caption = "销售出库单";
    k.headerTable = "XSD_ZB";
    k.unapprovalRules = {NotBookedRule()};
    DocumentContext ctx{conn(), "张三", "0123", "", "01", kDay, LineSettings{}, {}, {}, {}, {}};
    GoodsDocument d(ctx, k);
    d.Load("X1");
    EXPECT_EQ(d.UnapprovalRefusal().text, "该单已记帐，取消审核前，请先反记帐(编制)！");
    UndoKinds(conn(), kDay, {row("XSD", "销售出库单")});
    // Loaded again because the undo changed the note's row in the database after the first Load.
    d.Load("X1");
    EXPECT_EQ(d.UnapprovalRefusal().text, "");
    EXPECT_TRUE(d.Unapprove(nullptr).ok);
    EXPECT_EQ(db::scalar(conn(), "select SH from XSD_ZB where ID='X1'").toString(), "F");
}

// The run against an unapproval claimed on another workstation: one of them
// wins, never both.
TEST_P(VoucherRunTest, RunAgainstAConcurrentUnapproval)
{
    store("XSD", {"X1", 10, 0, 0, 10});
    store("XSD", {"X2", 10, 0, 0, 10});
    // A second connection stands for the other workstation; its open transaction is separate from
    // that of conn().
    auto other = database().connect();
    {
        // The other workstation's unapproval, held open and committed a moment later, all on a
        // thread of its own (a transaction counts as open on the thread that began it).
        int claimed = -1;
        std::latch held(1);
        std::thread unapproval([&] {
            try {
                db::Transaction t(*other);
                // Approval and the empty number are tested in the same statement that clears the
                // approval, so the row count tells whether the claim was won: 1 here, 0 once the
                // run has booked the note.
                claimed = db::exec(*other, "update XSD_ZB set SH='F' where ID='X1' and "
                                           "SH='T' and (PZH is null or PZH='')");
                held.count_down();
                // Keeps the claim uncommitted while the main thread starts its run, so the two
                // overlap.
                QThread::msleep(300);
                t.commit();
            } catch (...) {
                // Counts down only if the claim itself failed. After a claim the latch is already
                // at zero, and without this the main thread would wait for ever.
                if (claimed < 0)
                    held.count_down();  // failed before its claim: the test sees claimed -1
            }
        });
        held.wait();
        const QList<KindOutcome> out = run({row("XSD", "销售出库单")});
        // Joined before any ASSERT, because leaving the test with a running thread object would
        // end the process. After it claimed can be read without a race.
        unapproval.join();
        ASSERT_EQ(claimed, 1);
        EXPECT_TRUE(out[0].failed);
        EXPECT_TRUE(out[0].message.contains("X1")) << out[0].message.toStdString();
    }
    EXPECT_EQ(pzh("XSD", "X1"), "");
    EXPECT_EQ(pzh("XSD", "X2"), "");  // the whole kind rolled back
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 0);

    // Booked first: the unapproval's claim finds nothing to claim.
    run({row("XSD", "销售出库单")});
    // X1 is unapproved by now, so the run just above booked X2 alone. Its number is set, and the
    // same claim matches no row.
    EXPECT_EQ(db::exec(*other, "update XSD_ZB set SH='F' where ID='X2' and "
                               "SH='T' and (PZH is null or PZH='')"),
              0);
}

// The body of a child process. It is started by name from AKilledRunBooksNoKind and skips itself
// in an ordinary test run, where there is no order from a parent.
TEST(VoucherRunChild, RunsUntilKilled)
{
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "only as the child of AKilledRunBooksNoKind";
    db::Connection c;
    // Opens the parent's database by the parameters handed over, as the child has no fixture of
    // its own.
    c.open(order->params);
    // Inside the run's transaction, the first kind written: tell the parent and wait to be killed.
    SetVoucherRunHookForTests([](const QString& code) {
        // The hook gets the code of each kind as the run comes to it. Stopping at XTD means that
        // XSD is written but not committed.
        if (code != "XTD")
            return;
        std::fputs("halted\n", stdout);
        // Output to a pipe is buffered; without the flush the parent might never see the line and
        // the kill would not come.
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    RunKinds(c, RunSettings{kDay, "OP0123", "张三", ResolveRoles(c)},
             {KindRow{"XSD", "销售出库单", true}, KindRow{"XTD", "销售退货单", true}});
    // Reached only if the hook never held the run. It is cleared first so that it cannot act on a
    // later run in this process.
    SetVoucherRunHookForTests({});
    FAIL() << "the run was not halted";
}

// The kinds of one run are booked together: a run killed after it wrote the notes and before the
// returns (the process gone with its transaction open) has booked neither; the next books both.
TEST_P(VoucherRunTest, AKilledRunBooksNoKind)
{
    store("XSD", {"X1", 10, 0, 0, 10});
    store("XTD", {"R1", 10, 0, 0, 10});
    // The last argument names the child test above and must change with it.
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), "", 0, "VoucherRunChild.RunsUntilKilled"));
    EXPECT_EQ(pzh("XSD", "X1"), "");
    EXPECT_EQ(pzh("XTD", "R1"), "");
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 0);
    const QList<KindOutcome> out = run({row("XSD", "销售出库单"), row("XTD", "销售退货单")});
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].documents + out[1].documents, 2) << out[0].message.toStdString() << out[1].message.toStdString();
    // The killed run left no number behind, so the counter starts at 1 again.
    EXPECT_EQ(pzh("XSD", "X1"), kFirst);
    EXPECT_EQ(pzh("XTD", "R1"), "2405060123900002");
}

// A failed write of the second kind (here the database refuses its voucher headers) rolls the
// whole run back: the first kind, already written, is not booked either, and both are told.
TEST_P(VoucherRunTest, AFailedWriteBetweenKindsBooksNoKind)
{
    // Unlike an unbalanced document, which costs only its own kind, an error while writing ends
    // the whole run.
    store("XSD", {"X1", 10, 0, 0, 10});
    store("XTD", {"R1", 10, 0, 0, 10});
    // The same trigger in two dialects: PostgreSQL needs a function to raise the error, the other
    // database raises it in the trigger body. Both use the word refused, which the messages are
    // searched for below.
    if (conn().kind() == db::Kind::PostgreSQL) {
        db::exec(conn(), "create function refuse_xtd() returns trigger language plpgsql as $$ begin "
                         "raise exception 'refused'; end $$");
        db::exec(conn(), "create trigger refuse_xtd before insert on JZPZ_ZB for each row when (new.DJLX='XTD') "
                         "execute function refuse_xtd()");
    } else {
        db::exec(conn(), "create trigger refuse_xtd before insert on JZPZ_ZB when new.DJLX='XTD' "
                         "begin select raise(abort, 'refused'); end");
    }
    const QList<KindOutcome> out = run({row("XSD", "销售出库单"), row("XTD", "销售退货单")});
    ASSERT_EQ(out.size(), 2);
    for (const KindOutcome& k : out) {
        EXPECT_TRUE(k.failed) << k.code.toStdString();
        EXPECT_TRUE(k.message.startsWith("根据[" + k.name + "]编制记帐凭证失败！原因：")) << k.message.toStdString();
        EXPECT_TRUE(k.message.contains("refused")) << k.message.toStdString();
        // The first kind reports no documents either, although its vouchers had been written
        // before the rollback.
        EXPECT_EQ(k.documents, 0);
    }
    EXPECT_EQ(pzh("XSD", "X1"), "");
    EXPECT_EQ(pzh("XTD", "R1"), "");
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 0);
    // Lines are counted apart from headers, so a line left behind without its header would be
    // noticed.
    EXPECT_EQ(count("select count(*) from JZPZ_MX"), 0);
}

// Two workstations run the same day at once: the first books; the second, which read the same
// documents while the first was writing, is told that another workstation is booking that day,
// kind by kind, and writes nothing. A kind the first did not take is still booked by the second.
TEST_P(VoucherRunTest, TwoWorkstationsBookingOneDay)
{
    makeWxdTables();
    store("XSD", {"X1", 10, 0, 0, 10});
    store("XTD", {"R1", 10, 0, 0, 10});
    store("WXD", {"W1", 10, 0, 0, 10});
    auto other = database().connect();
    // The hook is shared by both threads, and this flag tells it which one is calling. Each thread
    // has its own copy, set to true only in the first workstation's thread.
    static thread_local bool first = false;
    std::latch writing(1);
    std::atomic<bool> told{false};
    const auto tell = [&] {
        // Makes the countdown happen once, although both the hook and the end of the thread call
        // tell(). A second countdown would take the latch below zero.
        if (!told.exchange(true))
            writing.count_down();
    };
    SetVoucherRunHookForTests([&](const QString& code) {
        if (!first || code != "XTD")
            return;
        tell();  // the notes written, the run's transaction open
        // Holds the transaction open long enough for the second run to read X1 and R1 while they
        // still look unbooked.
        QThread::msleep(400);
    });
    QList<KindOutcome> firstOut;
    std::thread a([&] {
        first = true;
        // An exception leaving a thread function would end the process. Here it is swallowed,
        // firstOut stays empty and the size check below reports it.
        try {
            firstOut = RunKinds(*other, RunSettings{kDay, "OP0456", "李四", ResolveRoles(*other)},
                                {KindRow{"XSD", "销售出库单", true}, KindRow{"XTD", "销售退货单", true}});
        } catch (...) {
        }
        // Releases the main thread even if the run ended before it reached the hook.
        tell();
    });
    writing.wait();
    const QList<KindOutcome> second =
        run({row("XSD", "销售出库单"), row("XTD", "销售退货单"), row("WXD", "外销单")});
    // The join comes before firstOut is read and before the hook is removed, since the thread uses
    // both.
    a.join();
    SetVoucherRunHookForTests({});
    ASSERT_EQ(firstOut.size(), 2);
    EXPECT_FALSE(firstOut[0].failed || firstOut[1].failed) << firstOut[0].message.toStdString();
    ASSERT_EQ(second.size(), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(second[i].failed);
        // Kind 0 names X1 and kind 1 names R1, the documents the first workstation booked.
        EXPECT_EQ(second[i].message, "根据[" + second[i].name + "]编制记帐凭证失败！原因：另一工作站正在编制2024-05-06的记帐凭证，单据[" +
                                         (i ? "R1" : "X1") + "]已由其记帐，请稍后再编制。");
    }
    EXPECT_FALSE(second[2].failed) << second[2].message.toStdString();
    EXPECT_EQ(pzh("XSD", "X1"), "2405060456900001");
    EXPECT_EQ(pzh("XTD", "R1"), "2405060456900002");
    // The second operator has a series of its own, 0123 against 0456. Its numbers 1 and 2 went to
    // the two refused kinds, so W1 gets 3.
    EXPECT_EQ(pzh("WXD", "W1"), "2405060123900003");
    EXPECT_EQ(count("select count(*) from JZPZ_ZB where PZH like '2405060123%' and DJLX<>'WXD'"), 0);
}

// A date outside the period moves to its nearest end: 20 April becomes 1 May and 2 July becomes 31
// May. With the books off no date is moved.
TEST(VoucherPeriod, MakeDateClampedToTheBooksPeriod)
{
    struct Case {
        const char* name;
        Period period;
        QDate today, expected;
    };
    const Case cases[] = {
        {"before", BooksPeriod(true, 2024, 5), QDate(2024, 4, 20), QDate(2024, 5, 1)},
        {"after", BooksPeriod(true, 2024, 5), QDate(2024, 7, 2), QDate(2024, 5, 31)},
        {"inside", BooksPeriod(true, 2024, 5), QDate(2024, 5, 17), QDate(2024, 5, 17)},
        {"December", BooksPeriod(true, 2024, 12), QDate(2025, 1, 3), QDate(2024, 12, 31)},
        {"books off", BooksPeriod(false, 2024, 5), QDate(2024, 7, 2), QDate(2024, 7, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.period.clamp(c.today), c.expected);
        // The clamped date must itself be allowed, which also shows that both ends belong to the
        // period.
        EXPECT_TRUE(c.period.contains(c.expected));
    }
    // December is tried apart because the month after it lies in another year.
    const Period p = BooksPeriod(true, 2024, 12);
    EXPECT_FALSE(p.contains(QDate(2025, 1, 1)));
    EXPECT_FALSE(p.contains(ZeroDate()));
    EXPECT_EQ(p.refusal("编制日期"), "当前会计期间是2024年12月。\r\r[编制日期]"
                                     "应该介于2024-12-01至2024-12-31之间。");
    // Without books even the zero date passes, while the open period above refuses it.
    EXPECT_TRUE(BooksPeriod(false, 2024, 5).contains(ZeroDate()));
}

// A kind must be described to be booked; CFD is not, which is why the run above makes nothing for
// it. A tick is read from T or Y in either case, and an empty value means not ticked.
TEST(VoucherKinds, SalesKindsAreDescribed)
{
    for (const char* code : {"XSD", "XTD", "WXD"})
        EXPECT_NE(FindKind(code), nullptr) << code;
    EXPECT_EQ(FindKind("CFD"), nullptr);
    EXPECT_TRUE(IsTicked("T") && IsTicked("t") && IsTicked("Y") && IsTicked("yes"));
    EXPECT_FALSE(IsTicked("F") || IsTicked("") || IsTicked("N"));
}

INSTANTIATE_BOTH_KINDS(VoucherRunTest);
