/*
 * Checks the bookkeeping rules, the month-end close with its undo, the ledgers and the trial
 * balance, first through the functions of books and then, for most of them, through the windows
 * built on them. prepare() sets up a chart of accounts and the period May 2024; each test adds its
 * own vouchers and openings. The period is held twice, in GG_XTBL and in dm->Settings, and a close
 * is refused when the request disagrees with the table. Amounts go into the database in yuan,
 * while the books functions return cents, so 100 comes back as 10000.
 */
#include "ZW_JZForm.h"
#include "ZW_KMSSPHBForm.h"
#include "ZW_MXZForm.h"
#include "books/Ledgers.h"
#include "books/Books.h"
#include "books/MonthEndClose.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace books;

namespace {

// One voucher line. dwbm is the partner code, left empty for accounts kept without partners.
struct Line {
    const char* kmbm;
    const char* path;  // KM1BM,KM2BM,KM3BM
    double debit, credit;
    const char* dwbm = "";
};

class BooksTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "OP0123";
        dm->SessionDate = QDate(2024, 5, 20);
        // The LX text groups accounts for the close: seven kinds occur among the accounts of class
        // 5. 5801 is the disabled one, and 1131 is the one account with its FZ_DW flag set, which
        // makes it offer partners.
        db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, LX, FZ_DW, FZ_BM, FZ_YG, QY_FLAG) values "
                         "('1001', '1001', '库存现金', '库存现金', '1', '借', 0, '流动资产', 'F', 'F', 'F', 'T'), "
                         "('1131', '1131', '应收账款', '应收账款', '1', '借', 0, '流动资产', 'T', 'F', 'F', 'T'), "
                         "('3131', '3131', '本年利润', '本年利润', '3', '贷', 0, '所有者权益', 'F', 'F', 'F', 'T'), "
                         "('5101', '5101', '主营业务收入', '主营业务收入', '5', '贷', 0, '营业收入', 'F', 'F', 'F', 'T'), "
                         "('5101,510101', '510101', '药品', '主营业务收入-药品', '5101', '贷', 1, '营业收入', 'F', 'F', 'F', 'T'), "
                         "('5101,510101,51010101', '51010101', '西药', '主营业务收入-药品-西药', '5101,510101', '贷', 2, "
                         "'营业收入', 'F', 'F', 'F', 'T'), "
                         "('5301', '5301', '营业外收入', '营业外收入', '5', '贷', 0, '其它收益', 'F', 'F', 'F', 'T'), "
                         "('5401', '5401', '主营业务成本', '主营业务成本', '5', '借', 0, '营业成本及税金', 'F', 'F', 'F', 'T'), "
                         "('5405', '5405', '生产成本', '生产成本', '5', '借', 0, '成本', 'F', 'F', 'F', 'T'), "
                         "('5501', '5501', '管理费用', '管理费用', '5', '借', 0, '期间费用', 'F', 'F', 'F', 'T'), "
                         "('5601', '5601', '营业外支出', '营业外支出', '5', '借', 0, '其它损失', 'F', 'F', 'F', 'T'), "
                         "('5701', '5701', '所得税', '所得税', '5', '借', 0, '所得税', 'F', 'F', 'F', 'T'), "
                         "('5801', '5801', '停用的费用', '停用的费用', '5', '借', 0, '期间费用', 'F', 'F', 'F', 'F')");
        // Names 3131 as the profit account; the close window reads its ProfitAccount from the
        // settings.
        db::exec(conn(), "update GG_KM set KMBM=:bm where KMMC=:mc", {{"bm", "3131"}, {"mc", "本年利润"}});
        // The table and dm->Settings must tell the same period, because request() takes its month
        // from the settings and the close compares it with the table.
        db::exec(conn(), "update GG_XTBL set QYBJ='T', QYND=2024, QYYF=1, DQYF=5");
        dm->Settings.QYBJ = true;
        dm->Settings.QYND = 2024;
        dm->Settings.QYYF = 1;
        dm->Settings.DQYF = 5;
    }
    void voucher(const char* id, const QDate& day, const char* sh, const char* djlx, const QList<Line>& lines)
    {
        db::exec(conn(), "insert into JZPZ_ZB (ID, RQ, PZZ, FJS, ZDR, SH, DJLX) values (:id, :rq, '记帐', 1, '张三', :sh, :lx)",
                 {{"id", id}, {"rq", QDateTime(day, QTime(10, 30))}, {"sh", sh}, {"lx", djlx}});
        int xh = 0;
        for (const Line& l : lines) {
            const QStringList levels = QString(l.path).split(',');
            // KMQC is filled with the code instead of a name, which is why the carried lines of a
            // close later read 5101 5101.
            db::exec(conn(),
                     "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE, DWBM) values "
                     "(:id, :xh, '摘要', :k1, :k2, :k3, :km, :km, :jf, :df, :dw)",
                     {{"id", id}, {"xh", ++xh}, {"k1", levels.value(0)}, {"k2", levels.value(1)}, {"k3", levels.value(2)},
                      {"km", l.kmbm}, {"jf", l.debit}, {"df", l.credit}, {"dw", l.dwbm}});
        }
    }
    // Writes an opening document with one line. The year's opening that the ledgers use is NC plus
    // LJ: 20 and 5 give 25. YE stays 0 here; the trial balance reads that column and its test
    // writes its own lines.
    void opening(const QDate& day, const char* sh, const char* kmbm, double ncDebit, double ljDebit, double ncCredit = 0)
    {
        // The counter outlives a single test, so the ids keep rising through a run and no test can
        // rely on a particular one.
        static int n = 0;
        const QString id = QString("QC%1").arg(++n);
        db::exec(conn(), "insert into QCKMD_ZB (ID, RQ, SH) values (:id, :rq, :sh)",
                 {{"id", id}, {"rq", QDateTime(day, QTime(0, 0))}, {"sh", sh}});
        db::exec(conn(), "insert into QCKMD_MX (ID, KMID, KMBM, NC_JF, LJ_JF, NC_DF, YE_JF) values (:id, :km, :km, :nc, :lj, :ncd, 0)",
                 {{"id", id}, {"km", kmbm}, {"nc", ncDebit}, {"lj", ljDebit}, {"ncd", ncCredit}});
    }
    LedgerAccount account(const char* code, const char* partner = "")
    {
        std::optional<LedgerAccount> a = AccountOf(conn(), code);
        // A fatal ASSERT cannot be used in a function that returns a value, so a missing account
        // is recorded as a failure and an empty one is returned.
        EXPECT_TRUE(a.has_value()) << code;
        if (!a)
            return {};
        // Narrows the account to one partner. Its opening is then looked up under the joined code:
        // 1131 with 0001 reads the line of 11310001.
        if (*partner) {
            a->itemKind = vouchers::ItemKind::Partner;
            a->itemCode = partner;
        }
        return *a;
    }
    // Built from dm->Settings at the moment of the call. CloseMonth() gets just the connection and
    // this request, so it leaves those settings alone, and a test that goes on to another month
    // has to set it by hand.
    CloseRequest request()
    {
        return {dm->Settings.QYND, dm->Settings.DQYF, "转", "结转损益", "张三", "OP0123", "3131"};
    }
    // Year, current month and start month, in that order: 2024/5/1 is May 2024 in books started in
    // January.
    QString period()
    {
        db::Query q(conn(), "select QYND, DQYF, QYYF from GG_XTBL");
        q.exec();
        return q.next() ? QString("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt()) : "";
    }
    // A voucher's lines by XH, each as number, summary, code, name and debit/credit in yuan.
    QStringList closeLines(const QString& id)
    {
        QStringList out;
        db::Query q(conn(), "select XH, ZY, KMBM, KMQC, JFJE, DFJE from JZPZ_MX where ID=:id order by XH");
        q.bind("id", id).exec();
        while (q.next())
            out << QString("%1 %2 %3 %4 %5/%6")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString())
                       .arg(q.value(4).toDouble())
                       .arg(q.value(5).toDouble());
        return out;
    }
    int count(const char* sql) { return db::scalar(conn(), sql).toInt(); }
    // The close voucher's word and its first line's summary.
    QString stored()
    {
        return db::scalar(conn(), "select Z.PZZ || ' ' || M.ZY from JZPZ_ZB Z join JZPZ_MX M on M.ID=Z.ID "
                                  "where Z.DJLX='JZ' and M.XH=1").toString();
    }
};

}  // namespace

// One small set of vouchers read through every rule: what counts, the levels, the item and its
// opening line, the position before the range, close vouchers and the direction words.
TEST_P(BooksTest, TheRulesOverOneVoucherSet)
{
    voucher("V1", QDate(2024, 5, 3), "T", "SG", {{"1001", "1001", 100, 0}, {"51010101", "5101,510101,51010101", 0, 100}});
    voucher("V2", QDate(2024, 5, 10), "F", "SG", {{"1001", "1001", 999, 0}, {"5101", "5101", 0, 999}});
    voucher("V3", QDate(2024, 4, 20), "T", "SG",
            {{"11310001", "1131,11310001", 50, 0, "0001"}, {"11310002", "1131,11310002", 30, 0, "0002"}, {"5101", "5101", 0, 80}});
    // A close voucher inside the tested range: it debits 5101 with 150, and the Counted and
    // LeftOut cases differ by exactly that.
    voucher("V4", QDate(2024, 5, 31), "T", "JZ", {{"5101", "5101", 150, 0}, {"3131", "3131", 0, 150}});
    voucher("V5", QDate(2024, 5, 15), "T", "SG", {{"5501", "5501", 300, 0}, {"1001", "1001", 0, 300}});
    voucher("V6", QDate(2025, 1, 2), "T", "SG", {{"1001", "1001", 1, 0}, {"5101", "5101", 0, 1}});
    opening(QDate(2024, 1, 1), "T", "1001", 20, 5);
    opening(QDate(2024, 1, 1), "F", "1001", 1000, 0);  // not approved
    opening(QDate(2023, 1, 1), "T", "1001", 2000, 0);  // another year
    opening(QDate(2024, 1, 1), "T", "1131", 9, 0);
    opening(QDate(2024, 1, 1), "T", "11310001", 7, 0);

    struct Case {
        const char* name;
        const char* code;
        const char* partner;
        CloseVouchers close;
        Amounts before;  // cents, before 2024-05-01
        Amounts moved;   // cents, May 2024
        const char* word;
        qint64 balance;  // at the end of May
    };
    // The balance is signed on the account's own side. For 5101 it is 80 - 150 + 100 = 30, or 180
    // without the close voucher. Cash is 25 + 100 - 300 = -175 and keeps the word 借.
    const Case cases[] = {
        {"a level-3 line in its level-3 ledger", "51010101", "", CloseVouchers::Counted, {}, {0, 10000}, "贷", 10000},
        {"… in its level-2 ledger", "510101", "", CloseVouchers::Counted, {}, {0, 10000}, "贷", 10000},
        {"… and level 1, with the close voucher", "5101", "", CloseVouchers::Counted, {0, 8000}, {15000, 10000}, "贷", 3000},
        {"close vouchers left out", "5101", "", CloseVouchers::LeftOut, {0, 8000}, {0, 10000}, "贷", 18000},
        {"a debit account in credit; unapproved ignored", "1001", "", CloseVouchers::Counted, {2500, 0}, {10000, 30000},
         "借", -17500},
        {"a partner with its own opening line", "1131", "0001", CloseVouchers::Counted, {5700, 0}, {}, "借", 5700},
        {"the whole account: its own opening line", "1131", "", CloseVouchers::Counted, {8900, 0}, {}, "借", 8900},
        {"the profit account", "3131", "", CloseVouchers::Counted, {}, {0, 15000}, "贷", 15000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LedgerAccount a = account(c.code, c.partner);
        const QDate from(2024, 5, 1), to(2024, 5, 31);
        Amounts before = PositionBefore(conn(), a, from);
        // PositionBefore() is called without a choice about close vouchers, so this case puts the
        // position together itself: the year's opening plus the movement from 1 January to the day
        // before the range.
        if (c.close == CloseVouchers::LeftOut)
            before = YearOpening(conn(), a, 2024) + Movement(conn(), a, QDate(2024, 1, 1), from.addDays(-1), c.close);
        // Partner 0001 starts from 7 + 50 = 57. The whole account takes its own opening line of 9
        // and both partners' 80, which is 89; adding the 7 of 11310001 as well would give 96.
        EXPECT_EQ(before.debit, c.before.debit);
        EXPECT_EQ(before.credit, c.before.credit);
        const Amounts moved = Movement(conn(), a, from, to, c.close);
        EXPECT_EQ(moved.debit, c.moved.debit);
        EXPECT_EQ(moved.credit, c.moved.credit);
        const Balance b = BalanceOf(a.direction, before + moved);
        EXPECT_EQ(b.word, c.word);
        EXPECT_EQ(b.amount, c.balance);
    }

    // The days and the lines of the range, in order, each day once.
    const LedgerAccount cash = account("1001");
    const QList<DayRow> days = DailyMovement(conn(), cash, QDate(2024, 5, 1), QDate(2024, 5, 31));
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].day, QDate(2024, 5, 3));
    EXPECT_EQ(days[0].amounts, (Amounts{10000, 0}));
    EXPECT_EQ(days[1].day, QDate(2024, 5, 15));
    const QList<LineRow> lines = LedgerLines(conn(), account("5101"), QDate(2024, 4, 1), QDate(2024, 5, 31));
    // The line of V1 was posted to 51010101 and still belongs to 5101, because its level-1 code is
    // 5101. V2 is missing as not approved.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].id, "V3");
    EXPECT_EQ(lines[1].id, "V1");
    EXPECT_EQ(lines[2].id, "V4");
    EXPECT_EQ(lines[2].sourceKind, "JZ");
    EXPECT_EQ(account("1131").offered, vouchers::ItemKind::Partner);

    EXPECT_TRUE(SpansYears(QDate(2024, 12, 20), QDate(2025, 1, 10)));
    EXPECT_FALSE(SpansYears(QDate(2024, 1, 1), QDate(2024, 12, 31)));
    EXPECT_EQ(CrossYearMessage(), "日期范围不能跨年度！");
    EXPECT_EQ(CurrentPeriod(2024, 12).last, QDate(2024, 12, 31));
    // 2024 is a leap year, so February has to end on the 29th.
    EXPECT_EQ(CurrentPeriod(2024, 2).last, QDate(2024, 2, 29));
}

// A month where only revenue moved gives one voucher; close vouchers and unapproved ones are
// not carried; every type moved gives seven numbered in turn.
TEST_P(BooksTest, TheCloseCarriesEachTypeToTheProfitAccount)
{
    voucher("S1", QDate(2024, 5, 3), "T", "SG", {{"1001", "1001", 100, 0}, {"51010101", "5101,510101,51010101", 0, 100}});
    voucher("S2", QDate(2024, 5, 4), "T", "SG", {{"1001", "1001", 30.5, 0}, {"5101", "5101", 0, 30.5}});
    voucher("S3", QDate(2024, 5, 5), "F", "SG", {{"1001", "1001", 7, 0}, {"5101", "5101", 0, 7}});
    // An earlier close voucher of the same month. Had it been carried along, the 30.5 of 5101
    // would become -9.5.
    voucher("S4", QDate(2024, 5, 31), "T", "JZ", {{"5101", "5101", 40, 0}, {"3131", "3131", 0, 40}});
    voucher("S5", QDate(2024, 4, 30), "T", "SG", {{"1001", "1001", 9, 0}, {"5101", "5101", 0, 9}});
    CloseOutcome out = CloseMonth(conn(), request());
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    // The id begins with the last day of the month, 240531, followed by the 0123 of operator
    // OP0123, and ends in a running number. The two literals are joined by the compiler into one
    // string.
    ASSERT_EQ(out.vouchers, QStringList{"240531012380000" "1"});
    // Each account that moved is debited with its own credit, and the last line puts the sum on
    // the profit account: 30.5 + 100 = 130.5. A parent and its sub-account with their own postings
    // get separate lines.
    EXPECT_EQ(closeLines(out.vouchers[0]), QStringList({"1 结转损益-营业收入 5101 5101 30.5/0",
                                                        "2 结转损益-营业收入 51010101 51010101 100/0",
                                                        "3 结转损益-营业收入 3131 本年利润 0/130.5"}));
    db::Query h(conn(), "select PZH, PZZ, SH, SHR, DJLX, SSNY, RQ from JZPZ_ZB where ID=:id");
    h.bind("id", out.vouchers[0]).exec();
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toString(), out.vouchers[0]);
    EXPECT_EQ(h.value(1).toString(), "转");
    // The close voucher is stored as approved at once. Were it not, the ledgers would skip it, as
    // they do every voucher without that mark.
    EXPECT_EQ(h.value(2).toString(), "T");
    EXPECT_EQ(h.value(3).toString(), "张三");
    EXPECT_EQ(h.value(4).toString(), "JZ");
    // Year and month are joined without a leading zero, so May gives 20245 and not 202405.
    EXPECT_EQ(h.value(5).toString(), "20245");
    EXPECT_EQ(db::toDateTime(h.value(6)).date(), QDate(2024, 5, 31));
    EXPECT_EQ(period(), "2024/6/1");
    EXPECT_EQ(out.month, 6);

    // June: every type, signed amounts, a disabled account left alone.
    voucher("J1", QDate(2024, 6, 2), "T", "SG",
            {{"5101", "5101", 0, 100}, {"5301", "5301", 0, 20}, {"5405", "5405", 5, 0}, {"5401", "5401", 60, 0},
             {"5501", "5501", 10, 0}, {"5601", "5601", 3, 0}, {"5701", "5701", 2, 0}, {"5801", "5801", 1, 0},
             {"1001", "1001", 0, 41}});
    voucher("J2", QDate(2024, 6, 3), "T", "SG", {{"5301", "5301", 25, 0}, {"1001", "1001", 0, 25}});
    CloseRequest june = request();
    // The settings still say May, while the table has moved on to June.
    june.month = 6;
    out = CloseMonth(conn(), june);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    ASSERT_EQ(out.vouchers.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out.vouchers[i], QString("2406300123800%1").arg(i + 1, 3, 10, QChar('0')));
    // 5301 has 20 in credit and 25 in debit, a net of -5. The amount stays on its usual side with
    // a minus sign instead of changing sides.
    EXPECT_EQ(closeLines(out.vouchers[1]), QStringList({"1 结转损益-其它收益 5301 5301 -5/0", "2 结转损益-其它收益 3131 本年利润 0/-5"}))
        << "an income account in debit carries a negative amount";
    // Expenses run the other way round: the 60 debited in June is credited to 5401 and debited to
    // the profit account.
    EXPECT_EQ(closeLines(out.vouchers[3]),
              QStringList({"1 结转损益-营业成本及税金 5401 5401 0/60", "2 结转损益-营业成本及税金 3131 本年利润 60/0"}));
    // The one line found is the posting of J1 itself; a carried line would make it two.
    EXPECT_EQ(count("select count(*) from JZPZ_MX where KMBM='5801'"), 1) << "a disabled account is not carried";
    EXPECT_EQ(period(), "2024/7/1");
}

// December moves to January with start month 1; the undo there goes back and deletes December's
// close; closing again starts at 00001; a month without movement still advances.
TEST_P(BooksTest, DecemberTheUndoAndAnEmptyMonth)
{
    // The start month is 4 here so that its change to 1 at the turn of the year can be seen.
    db::exec(conn(), "update GG_XTBL set QYND=2024, QYYF=4, DQYF=12");
    dm->Settings.DQYF = 12;
    voucher("D1", QDate(2024, 12, 9), "T", "SG", {{"1001", "1001", 10, 0}, {"5101", "5101", 0, 10}});
    CloseOutcome out = CloseMonth(conn(), request());
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.vouchers, QStringList{"241231012380000" "1"});
    EXPECT_EQ(period(), "2025/1/1");
    EXPECT_EQ(out.startMonth, 1);

    // Takes the period the books stand in now, not the one to be reopened. From January 2025 it
    // has to step back over the year to December 2024.
    out = UndoClose(conn(), 2025, 1);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(period(), "2024/12/1") << "the start month stays";
    EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJLX='JZ'"), 0);
    // D1 has no line on 3131, so a count of zero shows that the lines of the close voucher went
    // together with its head.
    EXPECT_EQ(count("select count(*) from JZPZ_MX where KMBM='3131'"), 0);
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 1) << "the month's own voucher stays";

    // request() still says December 2024, which is the current period again after the undo. The
    // same id as before can be given out because the first voucher is gone.
    out = CloseMonth(conn(), request());
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.vouchers, QStringList{"241231012380000" "1"}) << "numbered afresh";

    // January has nothing to carry: no voucher, the period advances all the same.
    CloseRequest january = request();
    january.year = 2025;
    january.month = 1;
    out = CloseMonth(conn(), january);
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.vouchers.isEmpty());
    EXPECT_EQ(period(), "2025/2/1");
    // The undo of a month without a close deletes nothing and steps back.
    out = UndoClose(conn(), 2025, 2);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(period(), "2025/1/1");
    // The voucher left is December's. Undoing January, which had none, must not reach back to the
    // month before it.
    EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJLX='JZ'"), 1);
}

// A period another workstation moved, a failure after the vouchers were written and a missing
// profit account: nothing is written, the period stays.
TEST_P(BooksTest, AStaleOrFailedCloseWritesNothing)
{
    voucher("F1", QDate(2024, 5, 9), "T", "SG", {{"1001", "1001", 10, 0}, {"5101", "5101", 0, 10}});
    auto other = database().connect();
    CloseRequest r = request();
    // The table says May, so a request for April is refused before a voucher is written. The undo
    // two lines on is refused for the same reason, as it names June.
    r.month = 4;  // what a workstation logged in before the last close still holds
    CloseOutcome out = CloseMonth(*other, r);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "当前会计期间已被其他用户改变，请重新登录后再试！");
    EXPECT_FALSE(UndoClose(*other, 2024, 6).ok);
    EXPECT_EQ(period(), "2024/5/1");

    // The hook runs inside the close, after its vouchers are written. Throwing there shows that
    // CloseMonth() turns the exception into an error text and takes back both the vouchers and the
    // period.
    AfterCloseVouchersWritten = [](db::Connection& c) {
        EXPECT_EQ(db::scalar(c, "select count(*) from JZPZ_ZB where DJLX='JZ'").toInt(), 1) << "written by now";
        throw db::DbError(QStringLiteral("断电"));
    };
    out = CloseMonth(conn(), request());
    // The hook is a global: left in place it would also break the next close, in this test or a
    // later one.
    AfterCloseVouchersWritten = nullptr;
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "断电");
    EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJLX='JZ'"), 0);
    // Just the two lines of F1 remain, so no lines of the failed close are left behind.
    EXPECT_EQ(count("select count(*) from JZPZ_MX"), 2);
    EXPECT_EQ(period(), "2024/5/1");

    r = request();
    r.profitAccount.clear();
    out = CloseMonth(conn(), r);
    EXPECT_EQ(out.error, "科目[本年利润]没有对应的科目编码，不能结转损益！");
    EXPECT_EQ(period(), "2024/5/1");
}

// The window: its fields from the period, the right, the question, the close and the undo, the
// login's copies following.
TEST_P(BooksTest, TheCloseWindowMovesThePeriod)
{
    voucher("W1", QDate(2024, 5, 9), "T", "SG", {{"1001", "1001", 10, 0}, {"5101", "5101", 0, 10}});
    TFormZW_JZ w(nullptr, *dm);
    EXPECT_EQ(w.Edit1->text(), "结转5月份损益");
    EXPECT_EQ(w.Edit2->text(), "2024");
    EXPECT_EQ(w.Edit3->text(), "5");
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 5, 31));
    // The window offers the voucher word 记; the request() of the other tests uses 转, so stored()
    // below shows that the window's own choice is the one saved.
    EXPECT_EQ(w.ComboBox1->currentText(), "记");
    EXPECT_EQ(w.ProfitAccount, "3131");
    EXPECT_TRUE(w.BitBtn1->isEnabled());

    // After a No there is nothing but the question: no success message, and the period is
    // unchanged.
    prompter.answerNo();
    w.BitBtn1Click();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要结转本期损益吗?"});
    EXPECT_EQ(period(), "2024/5/1");

    w.Edit1->clear();
    prompter.clear();
    w.BitBtn1Click();
    // The empty summary is noticed before the question is asked, so this is the only text.
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写[摘要]呢！"});

    w.Edit1->setText("结转5月份损益");
    prompter.clear();
    prompter.answerYes();
    w.BitBtn1Click();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要结转本期损益吗?", "结转损益成功！"}));
    EXPECT_EQ(period(), "2024/6/1");
    EXPECT_EQ(dm->Settings.DQYF, 6);
    // After the close the window moves on to June by itself, while the stored voucher keeps the
    // summary that was in the field at the time.
    EXPECT_EQ(w.Edit1->text(), "结转6月份损益");
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 6, 30));
    EXPECT_EQ(stored(), "记 结转5月份损益-营业收入");

    prompter.clear();
    prompter.answerYes();
    w.BitBtn2Click();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要取消上期结转损益吗?", "取消上期损益结转成功！"}));
    EXPECT_EQ(dm->Settings.DQYF, 5);
    EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJLX='JZ'"), 0);

    // Without the right nothing happens beyond its message; with the books off no button works.
    dm->LoginName = "zs";
    dm->OtherRights = "";
    // The single prompt is the refusal; the question about closing never comes.
    prompter.clear();
    w.BitBtn1Click();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(period(), "2024/5/1");
    dm->Settings.QYBJ = false;
    // A second window is opened because the buttons are checked as it comes up with the books
    // switched off.
    TFormZW_JZ off(nullptr, *dm);
    EXPECT_FALSE(off.BitBtn1->isEnabled());
    EXPECT_FALSE(off.BitBtn2->isEnabled());
}

namespace {
// Prints ledger rows as day, voucher, summary, debit/credit, word and balance in cents, with a
// dash where the day or the voucher is empty, so that a whole ledger can be compared as one
// string.
QString ledgerText(const QList<LedgerRow>& rows)
{
    QStringList out;
    for (const LedgerRow& r : rows)
        out << QString("%1 %2 %3 %4/%5 %6 %7")
                   .arg(r.day.isValid() ? r.day.toString("MM-dd") : "-", r.voucher.isEmpty() ? "-" : r.voucher, r.summary)
                   .arg(r.debit)
                   .arg(r.credit)
                   .arg(r.word)
                   .arg(r.balance);
    return out.join(" | ");
}
}  // namespace

// The ledgers: the opening row from the year's opening line and the vouchers since 1 January,
// a row per day or per line with the running balance, the range's movement and the totals.
TEST_P(BooksTest, GeneralAndDetailLedgers)
{
    opening(QDate(2024, 1, 1), "T", "1001", 20, 5);
    voucher("A1", QDate(2024, 2, 10), "T", "SG", {{"1001", "1001", 10, 0}, {"5101", "5101", 0, 10}});
    voucher("M1", QDate(2024, 5, 3), "T", "SG", {{"1001", "1001", 100, 0}, {"1001", "1001", 0, 30}, {"5101", "5101", 0, 70}});
    voucher("M2", QDate(2024, 5, 3), "T", "SG", {{"5101", "5101", 200, 0}, {"1001", "1001", 0, 200}});
    voucher("M3", QDate(2024, 5, 9), "F", "SG", {{"1001", "1001", 9, 0}, {"5101", "5101", 0, 9}});
    const LedgerAccount cash = account("1001");

    // No vouchers in the range: three rows, the period even.
    EXPECT_EQ(ledgerText(Ledger(conn(), cash, QDate(2024, 3, 1), QDate(2024, 3, 31), false)),
              "- - 期初余额 3500/0 借 3500 | - - 本期发生额及本期余额 0/0 平 0 | - - 累计发生额及期未余额 3500/0 借 3500");
    // M1 and M2 share one day and make one row: 100 debit and 30 + 200 credit. The running balance
    // is 35 + 100 - 230 = -95, while the period row leaves out the opening and shows -130. M3 is
    // not approved.
    EXPECT_EQ(ledgerText(Ledger(conn(), cash, QDate(2024, 5, 1), QDate(2024, 5, 31), false)),
              "- - 期初余额 3500/0 借 3500 | 05-03 - 汇总 10000/23000 借 -9500 | "
              "- - 本期发生额及本期余额 10000/23000 借 -13000 | - - 累计发生额及期未余额 13500/23000 借 -9500");
    // Two lines of one voucher, each with its own balance; lines by date, voucher, XH.
    EXPECT_EQ(ledgerText(Ledger(conn(), cash, QDate(2024, 5, 1), QDate(2024, 5, 31), true)),
              "- - 期初余额 3500/0 借 3500 | 05-03 M1 摘要 10000/0 借 13500 | 05-03 M1 摘要 0/3000 借 10500 | "
              "05-03 M2 摘要 0/20000 借 -9500 | - - 本期发生额及本期余额 10000/23000 借 -13000 | "
              "- - 累计发生额及期未余额 13500/23000 借 -9500");
    // A credit account in debit.
    EXPECT_EQ(ledgerText(Ledger(conn(), account("5101"), QDate(2024, 5, 1), QDate(2024, 5, 31), false)),
              "- - 期初余额 0/1000 贷 1000 | 05-03 - 汇总 20000/7000 贷 -12000 | "
              "- - 本期发生额及本期余额 20000/7000 贷 -13000 | - - 累计发生额及期未余额 20000/8000 贷 -12000");

    // The window: the class tree, the class node refused, the cross-year range refused.
    TFormZW_ZZ w(nullptr, *dm, false);
    ASSERT_EQ(w.tv_km->topLevelItemCount(), 5);
    EXPECT_EQ(w.tv_km->topLevelItem(0)->text(0), "1.资产类科目");
    QTreeWidgetItem* assets = w.tv_km->topLevelItem(0);
    w.tv_km->setCurrentItem(assets);
    // The accounts below a class are read only after this call on its node; the detail ledger
    // further down is handled the same way.
    w.tv_kmClick(assets);
    ASSERT_EQ(assets->childCount(), 2);
    EXPECT_EQ(assets->child(0)->text(0), "1001.库存现金");
    prompter.clear();
    // With the class node selected there is no account to summarize, so the window asks for one.
    w.tbHZClick();
    EXPECT_EQ(prompter.texts(), QStringList{"请选择科目！"});
    w.tv_km->setCurrentItem(assets->child(0));
    w.DateTimePicker1->setDate(QDate(2024, 12, 20));
    w.DateTimePicker2->setDate(QDate(2025, 1, 10));
    prompter.clear();
    w.tbHZClick();
    EXPECT_EQ(prompter.texts(), QStringList{"日期范围不能跨年度！"});
    w.DateTimePicker1->setDate(QDate(2024, 5, 1));
    w.DateTimePicker2->setDate(QDate(2024, 5, 31));
    w.tbHZClick();
    EXPECT_EQ(w.Title, "【库存现金】总账");
    EXPECT_EQ(w.lbKMMC->text(), "会计科目：库存现金");
    // A reference to the window's table: later reads through it see the figures of the latest
    // summary.
    const ResultTable& t = w.frame->table();
    ASSERT_EQ(t.count(), 4);
    EXPECT_EQ(t.value(1, "ZY").toString(), "汇总");
    EXPECT_TRUE(t.value(0, "RQ").isNull());
    EXPECT_EQ(t.value(1, "FX").toString(), "借");
    // The window shows yuan, so the -9500 cents of the daily row appear as -95.
    EXPECT_EQ(t.value(1, "YE").toDouble(), -95);
    EXPECT_TRUE(t.value(2, "YE").isNull() == false);
    EXPECT_TRUE(t.value(0, "DFJE").isNull()) << "a zero amount is empty";

    // A partner item: the account's flags offer it; another account clears it.
    testkit::PickerScript items("TFormChoiceFzhs");
    items.result = {{"BM", "0001"}, {"MC", "甲药业"}};
    opening(QDate(2024, 1, 1), "T", "11310001", 7, 0);
    voucher("P1", QDate(2024, 5, 6), "T", "SG",
            {{"11310001", "1131,11310001", 50, 0, "0001"}, {"11310002", "1131,11310002", 30, 0, "0002"}, {"5101", "5101", 0, 80}});
    w.tv_km->setCurrentItem(assets->child(1));
    w.tbFzhsClick();
    EXPECT_EQ(items.args.value("Kind").toString(), "DW");
    w.tbHZClick();
    EXPECT_EQ(w.Title, "【应收账款 - 甲药业】总账");
    ASSERT_EQ(t.count(), 4);
    // Row 3 is the closing row: the partner's opening 7 plus the 50 posted in May.
    EXPECT_EQ(t.value(3, "YE").toDouble(), 57);
    // Moving to another account drops the chosen partner, and coming back does not restore it;
    // otherwise a code could be applied to an account it was not chosen for.
    w.tv_km->setCurrentItem(assets->child(0));
    w.tv_km->setCurrentItem(assets->child(1));
    EXPECT_TRUE(w.ItemCode.isEmpty());
    w.tbHZClick();
    // Both partners' postings, 50 + 30. 1131 has no opening line of its own in this test, and the
    // 7 of 11310001 is not taken for it.
    EXPECT_EQ(t.value(3, "YE").toDouble(), 80) << "every partner of the account";

    // The detail ledger opens the voucher by its button and the source by a double click.
    db::exec(conn(), "update JZPZ_ZB set DJMC='销售出库单', DJID='X9' where ID='M2'");
    TFormZW_MXZ d(nullptr, *dm, false);
    QStringList opened;
    // Takes the place of opening a document, so the test can collect the key and id of each
    // request.
    d.OpenBill = [&](const QString& key, const QString& id) { opened << key + ":" + id; };
    QTreeWidgetItem* a = d.tv_km->topLevelItem(0);
    d.tv_kmClick(a);
    d.tv_km->setCurrentItem(a->child(0));
    d.DateTimePicker1->setDate(QDate(2024, 5, 1));
    d.DateTimePicker2->setDate(QDate(2024, 5, 31));
    d.tbHZClick();
    EXPECT_EQ(d.Title, "【库存现金】明细账");
    const ResultTable& lines = d.frame->table();
    ASSERT_EQ(lines.count(), 6);
    EXPECT_EQ(lines.value(3, "DJID").toString(), "X9");
    // Rows 0, 4 and 5 are the opening and the two totals, where both actions do nothing. The lines
    // of M1 open their voucher but have no source to show, and M2 in row 3 opens both.
    for (int row = 0; row < lines.count(); ++row) {
        d.OpenJZPZ(row);
        d.DBGridEh1DblClick(row);
    }
    EXPECT_EQ(opened, QStringList({"记账凭证:M1", "记账凭证:M1", "记账凭证:M2", "销售出库单:X9"}));
}

// The trial balance: openings from YE, earlier vouchers, the range, accounts only in the
// vouchers, the closing on the account's side and the totals row last.
TEST_P(BooksTest, TrialBalance)
{
    // The class row carries an opening of 500, the same money as the 500 of 1001. Counting it
    // would double the opening debit, so no row with code 1 may appear.
    db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, QY_FLAG) values ('1', '1', '资产类', '资产类', '*', '借', 0, 'T')");
    // Two approved opening documents of the year: an account's lines add up.
    db::exec(conn(), "insert into QCKMD_ZB (ID, RQ, SH) values ('Q1', :rq, 'T'), ('Q2', :rq, 'T')",
             {{"rq", QDateTime(QDate(2024, 1, 1), QTime())}});
    db::exec(conn(), "insert into QCKMD_MX (ID, KMID, KMBM, YE_JF, YE_DF) values ('Q1', '1', '1', 500, 0), "
                     "('Q1', '1001', '1001', 300, 0), ('Q2', '1001', '1001', 200, 0), ('Q1', '3131', '3131', 0, 500)");
    voucher("E1", QDate(2024, 3, 1), "T", "SG", {{"1131", "1131", 40, 0}, {"3131", "3131", 0, 40}});
    voucher("R1", QDate(2024, 5, 2), "T", "SG", {{"5101", "5101", 0, 100}, {"1001", "1001", 100, 0}});
    voucher("R2", QDate(2024, 5, 3), "T", "SG", {{"1001", "1001", 0, 700}, {"5501", "5501", 700, 0}});
    voucher("R3", QDate(2024, 5, 4), "F", "SG", {{"1001", "1001", 0, 1}, {"5501", "5501", 1, 0}});
    const QList<TrialRow> rows = TrialBalance(conn(), QDate(2024, 5, 1), QDate(2024, 5, 31));
    QStringList shown;
    // An empty amount prints as a dash and a stored zero as 0; the edge test below depends on the
    // difference.
    const auto cell = [](const std::optional<qint64>& v) { return v ? QString::number(*v) : QString("-"); };
    for (const TrialRow& r : rows)
        shown << QString("%1 %2 %3/%4 %5/%6 %7/%8")
                     .arg(r.code, r.name, cell(r.openingDebit), cell(r.openingCredit), cell(r.movedDebit), cell(r.movedCredit),
                          cell(r.closingDebit), cell(r.closingCredit));
    // 1001 closes at 500 + 100 - 700 = -100 and stays in the debit column as a negative. The
    // totals still meet: -100 + 40 + 700 on the left and 540 + 100 on the right, both 640.
    EXPECT_EQ(shown, QStringList({"1001 库存现金 50000/- 10000/70000 -10000/-", "1131 应收账款 4000/- -/- 4000/-",
                                  "3131 本年利润 -/54000 -/- -/54000", "5101 主营业务收入 -/- -/10000 -/10000",
                                  "5501 管理费用 -/- 70000/- 70000/-", "99999 合 计 54000/54000 80000/80000 64000/64000"}));

    TFormZW_KMSSPHB w(nullptr, *dm, false);
    w.DateTimePicker1->setDate(QDate(2024, 5, 1));
    w.DateTimePicker2->setDate(QDate(2024, 5, 31));
    w.tbHZClick();
    const ResultTable& t = w.frame->table();
    ASSERT_EQ(t.count(), 6);
    EXPECT_EQ(t.value(5, "KMMC").toString(), "合 计");
    // The window turns the -10000 cents into yuan and keeps the sign.
    EXPECT_EQ(t.value(0, "QMJFYE").toDouble(), -100) << "a debit account ending in credit";
    EXPECT_TRUE(t.value(0, "QCDFYE").isNull());
    w.DateTimePicker1->setDate(QDate(2024, 12, 20));
    w.DateTimePicker2->setDate(QDate(2025, 1, 10));
    prompter.clear();
    w.tbHZClick();
    EXPECT_EQ(prompter.texts(), QStringList{"日期范围不能跨年度！"});
    EXPECT_EQ(t.count(), 6) << "the figures stay";
}

// The period's edges to the second, the year's start, unapproved vouchers, lines without a level-1
// code or with one the chart lacks, and a line of zeros: the figures a reshaped query must keep.
TEST_P(BooksTest, TrialBalanceAtThePeriodsAndTheChartsEdges)
{
    // The nonzero amounts are powers of two, so a sum tells which vouchers went into it: 3 can
    // only be V1 and V2, and a wrongly included V5 would add 16.
    struct V {
        const char* id;
        QDateTime at;
        const char* sh;
        const char* debitCode;  // nullptr: no level-1 code
        const char* creditCode;
        double amount;
    };
    const QDate may1(2024, 5, 1), may31(2024, 5, 31);
    const V vouchers[] = {
        {"V1", QDateTime(may1, QTime(0, 0)), "T", "1001", "5101", 1},         // the period's first second
        {"V2", QDateTime(may31, QTime(23, 59, 59)), "T", "1001", "5101", 2},  // its last
        {"V3", QDateTime(QDate(2024, 6, 1), QTime(0, 0)), "T", "1001", "5101", 4},
        {"V4", QDateTime(QDate(2024, 4, 30), QTime(23, 59, 59)), "T", "1001", "5101", 8},
        {"V5", QDateTime(QDate(2024, 5, 15), QTime(9, 0)), "F", "1001", "5101", 16},
        {"V6", QDateTime(QDate(2024, 5, 15), QTime(9, 0)), "T", nullptr, "9999", 32},
        {"V7", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), "T", "1001", "5101", 64},
        {"V8", QDateTime(QDate(2024, 1, 1), QTime(0, 0)), "T", "5501", "1001", 128},
        {"V9", QDateTime(QDate(2024, 5, 20), QTime(9, 0)), "T", "1131", "1131", 0},
    };
    for (const V& v : vouchers) {
        db::exec(conn(), "insert into JZPZ_ZB (ID, RQ, PZZ, FJS, ZDR, SH, DJLX) values (:id, :rq, '记帐', 1, '张三', :sh, 'SG')",
                 {{"id", v.id}, {"rq", v.at}, {"sh", v.sh}});
        // A null that keeps the string type, so the line has no level-1 code at all; an empty
        // string would be a code of its own.
        const QVariant debitCode = v.debitCode ? QVariant(QString(v.debitCode)) : QVariant(QMetaType(QMetaType::QString));
        // One voucher of two lines, with the same amount in debit on the first code and in credit
        // on the second.
        db::exec(conn(), "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KMBM, JFJE, DFJE) values (:id, 1, '摘要', :k, :k, :a, 0), "
                         "(:id, 2, '摘要', :c, :c, 0, :a)",
                 {{"id", v.id}, {"k", debitCode}, {"c", v.creditCode}, {"a", v.amount}});
    }
    QStringList shown;
    const auto cell = [](const std::optional<qint64>& v) { return v ? QString::number(*v) : QString("-"); };
    for (const TrialRow& r : TrialBalance(conn(), may1, may31))
        shown << QString("%1 %2 %3/%4 %5/%6 %7/%8")
                     .arg(r.code, r.name, cell(r.openingDebit), cell(r.openingCredit), cell(r.movedDebit), cell(r.movedCredit),
                          cell(r.closingDebit), cell(r.closingCredit));
    // 1001 opens with V4 less V8, 8 - 128 = -120, and closes at -117 after the 3 of May. V6
    // appears nowhere, not even in the totals. V9 moved nothing, yet 1131 keeps its row with a
    // closing of 0.
    EXPECT_EQ(shown, QStringList({"1001 库存现金 -12000/- 300/- -11700/-", "1131 应收账款 -/- -/- 0/-",
                                  "5101 主营业务收入 -/800 -/300 -/1100", "5501 管理费用 12800/- -/- 12800/-",
                                  "99999 合 计 800/800 300/300 1100/1100"}));
    // A period of the year's first day alone: nothing before it, V8 moved.
    shown.clear();
    // V8 at midnight belongs to the day, while V7, one second earlier, belongs to the year before,
    // so 5101 has no row.
    for (const TrialRow& r : TrialBalance(conn(), QDate(2024, 1, 1), QDate(2024, 1, 1)))
        shown << QString("%1 %2/%3").arg(r.code, cell(r.movedDebit), cell(r.movedCredit));
    EXPECT_EQ(shown, QStringList({"1001 -/12800", "5501 12800/-", "99999 12800/12800"}));
}

// The fixture has to be named here as well, since TEST_P cases without an instantiation are not
// run.
INSTANTIATE_BOTH_KINDS(BooksTest);
