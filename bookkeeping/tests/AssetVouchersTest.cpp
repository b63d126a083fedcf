// The two fixed-asset vouchers without their windows: the change voucher's sides, date, lines and
// number, brought up to date until approved and left alone after; the depreciation voucher's
// lines, kept only when approved, its number free again otherwise, one voucher a month for all
// workstations, and the audit taken back only without one.
#include "assets/AssetVouchers.h"
#include "assets/Depreciation.h"

#include "DataModuleTest.h"
#include "LockMeeting.h"
#include "db/Db.h"

#include <gtest/gtest.h>

using namespace assets;

namespace {

// The day the vouchers are made. The change dates in the tests differ from it, so a header date
// taken from the wrong source shows: the change voucher takes the change's date, the depreciation
// voucher takes this one.
const QDate kSession(2026, 3, 15);
// Both fields of the operator end up in the voucher: E0001 gives the 0001 inside the number, and
// the name is expected in ZDR as well as SHR, even while SH is still F.
const VoucherMaker kMaker{kSession, QStringLiteral("E0001"), QStringLiteral("张会计")};

class AssetVouchersTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The fixed-asset account of one level, accumulated depreciation of two, the expense of three.
        db::exec(conn(), "INSERT INTO BM_KM (ID, BM, MC, QC, FL, FX, CC, QY_FLAG) VALUES "
                         "('1601', '1601', :fa, :fa, '*', '借', 0, 'T'), "
                         "('1602', '1602', :acc, :acc, '*', '贷', 0, 'T'), "
                         "('1602,160201', '160201', :accs, :accq, '1602', '贷', 1, 'T'), "
                         "('6602', '6602', :exp, :exp, '*', '借', 0, 'T'), "
                         "('6602,660201', '660201', :dep, :depq, '6602', '借', 1, 'T'), "
                         "('6602,660201,66020101', '66020101', :off, :offq, '660201', '借', 2, 'T')",
                 {{"fa", QStringLiteral("固定资产")},
                  {"acc", QStringLiteral("累计折旧")},
                  {"accs", QStringLiteral("房屋")},
                  {"accq", QStringLiteral("累计折旧-房屋")},
                  {"exp", QStringLiteral("管理费用")},
                  {"dep", QStringLiteral("折旧费")},
                  {"depq", QStringLiteral("管理费用-折旧费")},
                  {"off", QStringLiteral("办公")},
                  {"offq", QStringLiteral("管理费用-折旧费-办公")}});
    }
    // Adds one row to FA_Change, with the asset on account 1601 and its depreciation on 160201.
    // The tests use a code once each, as changeNumber() reads a single row by FaCode.
    void change(const char* code, const QString& kind, const QDate& date, double org, double acc)
    {
        // The kind's first two characters choose the pair of columns. An addition fills
        // OrgValueDedit and AccDepDedit and leaves the Credit pair null; other kinds do the
        // reverse. Both amounts of a change so stand in columns of the same side, though the
        // voucher must book the depreciation opposite the asset: 2000 in AccDepDedit is expected
        // as a credit.
        const bool add = kind.startsWith(QStringLiteral("增加"));
        db::exec(conn(),
                 "INSERT INTO FA_Change (FaCode, ChangeType, ChangeDate, OrgValueDedit, AccDepDedit, OrgValueCredit, "
                 "AccDepCredit, FaSubCode, FaSubName, AccDepSubCode, AccDepSubName) VALUES (:c, :k, :d, :od, :ad, "
                 ":oc, :ac, '1601', :fa, '160201', :acc)",
                 {{"c", QString::fromLatin1(code)},
                  {"k", kind},
                  {"d", date.startOfDay()},
                  {"od", add ? QVariant(org) : QVariant()},
                  {"ad", add ? QVariant(acc) : QVariant()},
                  {"oc", add ? QVariant() : QVariant(org)},
                  {"ac", add ? QVariant() : QVariant(acc)},
                  {"fa", QStringLiteral("固定资产")},
                  {"acc", QStringLiteral("累计折旧-房屋")}});
    }
    // The voucher's lines as "XH ZY KM1/KM2/KM3 KMBM KMQC debit credit", "-" for an empty value.
    QStringList lines(const QString& id)
    {
        QStringList out;
        db::Query q(conn(), "SELECT XH, ZY, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE FROM JZPZ_MX WHERE ID=:id ORDER BY XH");
        q.bind("id", id).exec();
        // Null and the empty string read alike here, so the expectations do not depend on which of
        // the two a text column holds.
        const auto t = [](const QVariant& v) { return v.isNull() || v.toString().isEmpty() ? QStringLiteral("-") : v.toString(); };
        // Only null becomes "-"; a stored zero prints as 0.00. The tests rely on this to tell an
        // amount of nothing from a side that was left empty.
        const auto m = [](const QVariant& v) { return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 2); };
        while (q.next())
            out << QStringList{q.value(0).toString(), t(q.value(1)), t(q.value(2)) + '/' + t(q.value(3)) + '/' + t(q.value(4)),
                               t(q.value(5)), t(q.value(6)), m(q.value(7)), m(q.value(8))}
                       .join(' ');
        return out;
    }
    // Returns "none" without a row, otherwise the eight columns in the order of the SELECT,
    // separated by blanks.
    QString header(const QString& id)
    {
        db::Query q(conn(), "SELECT RQ, PZZ, FJS, ZDR, SHR, DJLX, PZH, SH FROM JZPZ_ZB WHERE ID=:id");
        q.bind("id", id).exec();
        if (!q.next())
            return "none";
        // Ten characters keep the date and drop the time of day, so the text compares with an ISO
        // date such as 2026-03-02.
        QStringList out{q.value(0).toString().left(10)};
        for (int i = 1; i < 8; ++i)
            out << q.value(i).toString();
        return out.join(' ');
    }
    // The word and number that the voucher wrote back on the change. A row without them gives a
    // single blank, a code without a row "none".
    QString changeNumber(const char* code)
    {
        db::Query q(conn(), "SELECT VoucherWord, VoucherNumber FROM FA_Change WHERE FaCode=:c");
        q.bind("c", QString::fromLatin1(code)).exec();
        return q.next() ? q.value(0).toString() + ' ' + q.value(1).toString() : "none";
    }
    // Every voucher row of both tables, to see that nothing changed.
    QString everything()
    {
        QStringList out;
        db::Query h(conn(), "SELECT ID, RQ, SH FROM JZPZ_ZB ORDER BY ID");
        h.exec();
        while (h.next())
            out << h.value(0).toString() + h.value(1).toString() + h.value(2).toString();
        // The sort by ID and XH makes two snapshots comparable as text. The summary text and
        // account names are not part of it, so a change to those alone would not show.
        db::Query l(conn(), "SELECT ID, XH, KMBM, JFJE, DFJE FROM JZPZ_MX ORDER BY ID, XH");
        l.exec();
        while (l.next())
            for (int i = 0; i < 5; ++i)
                out << l.value(i).toString();
        return out.join('|');
    }
};

}  // namespace

// A1 has no depreciation and gets one line; A2 debits 10000 and credits 2000; A3, a reduction,
// turns both sides round. The lines need not balance: the counter-line is the accountant's to add,
// as the next test does.
TEST_P(AssetVouchersTest, TheChangeVoucherBooksTheAssetOnTheChangesSideAndTheDepreciationOpposite)
{
    const QString sub = QStringLiteral("固定资产");
    const QString acc = QStringLiteral("累计折旧-房屋");
    struct Case {
        const char* code;
        QString kind;
        QDate date;
        double org, acc;
        QStringList lines;
    } cases[] = {
        {"A1", QStringLiteral("增加:购入"), QDate(2026, 3, 2), 10000, 0,
         {QStringLiteral("1 固定资产增加:购入 1601/-/- 1601 ") + sub + " 10000.00 -"}},
        {"A2", QStringLiteral("增加:调入"), QDate(2026, 3, 3), 10000, 2000,
         {QStringLiteral("1 固定资产增加:调入 1601/-/- 1601 ") + sub + " 10000.00 -",
          QStringLiteral("2 固定资产增加:调入 1602/160201/- 160201 ") + acc + " - 2000.00"}},
        {"A3", QStringLiteral("减少:出售"), QDate(2026, 3, 9), 10000, 3600,
         {QStringLiteral("1 固定资产减少:出售 1601/-/- 1601 ") + sub + " - 10000.00",
          QStringLiteral("2 固定资产减少:出售 1602/160201/- 160201 ") + acc + " 3600.00 -"}},
    };
    // Counts on across the cases, because the three vouchers share day, operator and source digit
    // and so draw on one series.
    int running = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        change(c.code, c.kind, c.date, c.org, c.acc);
        const QString id = MakeChangeVoucher(conn(), QString::fromLatin1(c.code), c.kind, kMaker);
        // Numbered by the session's day and the operator, one after the other.
        EXPECT_EQ(id, QStringLiteral("26031500014%1").arg(++running, 5, 10, QLatin1Char('0')));
        EXPECT_EQ(lines(id), c.lines);
        // The date is the change's own, not the session's, and PZH repeats the voucher's ID.
        EXPECT_EQ(header(id), c.date.toString(Qt::ISODate) + QStringLiteral(" 记帐 1 张会计 张会计 SG ") + id + " F");
        // The change stores the short word 记, while the voucher's header has 记帐 in PZZ.
        EXPECT_EQ(changeNumber(c.code), QStringLiteral("记 ") + id);
    }
}

// The steps work on one voucher and build on each other, so their order matters: made, edited by
// hand, brought up to date, approved, deleted and made again.
TEST_P(AssetVouchersTest, TheChangeVoucherFollowsTheCardUntilApprovedAndIsLeftAloneAfter)
{
    change("A1", QStringLiteral("增加:购入"), QDate(2026, 3, 2), 10000, 0);
    const QString id = MakeChangeVoucher(conn(), "A1", QStringLiteral("增加:购入"), kMaker);
    // The later steps address the lines by XH and need the asset's line to be number 1 and number
    // 2 to be free.
    ASSERT_EQ(lines(id).size(), 1);
    // The accountant's counter-line, and the card changed: the asset's line updated (the code
    // matched whatever its case), the new depreciation line appended after the taken numbers.
    db::exec(conn(), "UPDATE JZPZ_MX SET KMBM='FA01' WHERE ID=:id", {{"id", id}});
    // Takes XH 2, so the depreciation line that comes next must get 3. It belongs to no account of
    // the card and has to survive the updates unchanged.
    db::exec(conn(), "INSERT INTO JZPZ_MX (ID, XH, ZY, KMBM, KMQC, DFJE) VALUES (:id, 2, 'x', '1002', 'bank', 12000)",
             {{"id", id}});
    // fa01 is not among the accounts added in prepare(), so the asset's line is expected to lose
    // its 1601 in KM1 and show -/-/-. Its code must also end up in the change's spelling, fa01
    // instead of FA01.
    db::exec(conn(), "UPDATE FA_Change SET FaSubCode='fa01', OrgValueDedit=12000, AccDepDedit=500, ChangeDate=:d",
             {{"d", QDate(2026, 3, 4).startOfDay()}});
    EXPECT_EQ(MakeChangeVoucher(conn(), "A1", QStringLiteral("增加:购入"), kMaker), id) << "the same number";
    EXPECT_EQ(lines(id), (QStringList{QStringLiteral("1 固定资产增加:购入 -/-/- fa01 固定资产 12000.00 -"),
                                      QStringLiteral("2 x -/-/- 1002 bank - 12000.00"),
                                      QStringLiteral("3 固定资产增加:购入 1602/160201/- 160201 累计折旧-房屋 - 500.00")}));
    // The header follows the change as well: its date moves from 2 to 4 March.
    EXPECT_TRUE(header(id).startsWith("2026-03-04")) << header(id).toStdString();
    // An amount put on the other side of the card's lines goes when they are brought up to date.
    db::exec(conn(), "UPDATE JZPZ_MX SET DFJE=33 WHERE ID=:id AND XH=1", {{"id", id}});
    db::exec(conn(), "UPDATE JZPZ_MX SET JFJE=77 WHERE ID=:id AND XH=3", {{"id", id}});
    MakeChangeVoucher(conn(), "A1", QStringLiteral("增加:购入"), kMaker);
    EXPECT_EQ(lines(id), (QStringList{QStringLiteral("1 固定资产增加:购入 -/-/- fa01 固定资产 12000.00 -"),
                                      QStringLiteral("2 x -/-/- 1002 bank - 12000.00"),
                                      QStringLiteral("3 固定资产增加:购入 1602/160201/- 160201 累计折旧-房屋 - 500.00")}));
    // Without depreciation any more: its line stays, as nothing is deleted here.
    db::exec(conn(), "UPDATE FA_Change SET AccDepDedit=0");
    MakeChangeVoucher(conn(), "A1", QStringLiteral("增加:购入"), kMaker);
    // A new voucher with a depreciation of 0 would have no such line, as A1 shows in the test
    // before. An existing one is only counted here; its amount is not checked.
    EXPECT_EQ(lines(id).size(), 3);

    // Approved: nothing changes any more.
    db::exec(conn(), "UPDATE JZPZ_ZB SET SH='T'");
    // Taken after the approval, because SH is part of the snapshot and would otherwise differ by
    // itself.
    const QString before = everything();
    db::exec(conn(), "UPDATE FA_Change SET OrgValueDedit=9000, AccDepDedit=100, ChangeDate=:d",
             {{"d", QDate(2026, 3, 6).startOfDay()}});
    // The call still returns the number of the approved voucher, so the caller can open it
    // although nothing was written.
    EXPECT_EQ(MakeChangeVoucher(conn(), "A1", QStringLiteral("增加:购入"), kMaker), id);
    EXPECT_EQ(everything(), before);

    // Deleted in the voucher windows: the next press makes it again under the same number.
    db::exec(conn(), "DELETE FROM JZPZ_MX");
    db::exec(conn(), "DELETE FROM JZPZ_ZB");
    EXPECT_EQ(MakeChangeVoucher(conn(), "A1", QStringLiteral("增加:购入"), kMaker), id);
    // The lines are built anew from the change as it now stands, 9000 and 100. The accountant's
    // counter-line is not brought back.
    EXPECT_EQ(lines(id).size(), 2);
    // The voucher made again starts unapproved, whatever its predecessor was.
    EXPECT_TRUE(header(id).endsWith(" F"));
}

// A number is the day as yyMMdd, four digits of the operator, one source digit and a counter of
// five: 260315, 0001, 4 and 00001 give 2603150001400001. A counter belongs to the eleven
// characters before it, so another operator or another day starts again at 1.
TEST_P(AssetVouchersTest, MachineNumbersCountByOperatorDayAndSourceDigitApart)
{
    // Another writer's vouchers of the same day: digits 5 and 9 do not count for digit 4.
    db::exec(conn(), "INSERT INTO JZPZ_ZB (ID, PZH) VALUES ('x9', '2603150001900007'), ('x5', '2603150001500003')");
    change("A1", QStringLiteral("增加:购入"), QDate(2026, 3, 2), 100, 0);
    change("A2", QStringLiteral("增加:购入"), QDate(2026, 3, 2), 100, 0);
    change("A3", QStringLiteral("增加:购入"), QDate(2026, 3, 2), 100, 0);
    change("A4", QStringLiteral("增加:购入"), QDate(2026, 3, 2), 100, 0);
    const QString kind = QStringLiteral("增加:购入");
    EXPECT_EQ(MakeChangeVoucher(conn(), "A1", kind, kMaker), "2603150001400001");
    // Same day, operator and digit as A1, so the counter goes on to 2; the 7 and the 3 of the
    // other digits have no effect.
    EXPECT_EQ(MakeChangeVoucher(conn(), "A2", kind, kMaker), "2603150001400002");
    EXPECT_EQ(MakeChangeVoucher(conn(), "A3", kind, {kSession, QStringLiteral("0002"), QStringLiteral("李")}),
              "2603150002400001");
    // The session's day counts, not the change's: all four changes are dated 2 March, and only
    // this maker's day is the 16th.
    EXPECT_EQ(MakeChangeVoucher(conn(), "A4", kind, {kSession.addDays(1), QStringLiteral("E0001"), QStringLiteral("张")}),
              "2603160001400001");
}

namespace {

// Shares the accounts and the readers of the fixture above. Its own rows go into FA_Depreciation,
// and the tests of the base fixture are not run again for it.
class DepreciationVoucherTest : public AssetVouchersTest {
protected:
    // Three audited rows of the month: 160.00, 126.67 and nothing.
    void month(const char* audit = "T")
    {
        // The expense codes lie at depth three, two and one, so each length of the KM1/KM2/KM3
        // path is covered. C1 has a null amount, to show that such a row still gets its lines.
        struct Row {
            const char* code;
            const char* dept;
            QVariant amount;
            const char* expense;
        } rows[] = {{"A1", "1", 160.0, "66020101"}, {"B1", "1", 126.67, "660201"}, {"C1", "2", QVariant(), "6602"}};
        // The account names carry the asset's code, 费用A1 or 累计A1. The three rows share the account
        // 160201, and only these names show that their credit lines stay apart and in row order.
        for (const Row& r : rows)
            db::exec(conn(),
                     "INSERT INTO FA_Depreciation (Period, FaCode, UseDept, Audit, CurDepValue, DepExpSubCode, "
                     "DepExpSubName, AccDepSubCode, AccDepSubName) VALUES ('202603', :c, :d, :a, :v, :e, :en, '160201', :an)",
                     {{"c", QString::fromLatin1(r.code)},
                      {"d", QString::fromLatin1(r.dept)},
                      {"a", QString::fromLatin1(audit)},
                      {"v", r.amount},
                      {"e", QString::fromLatin1(r.expense)},
                      {"en", QStringLiteral("费用") + QString::fromLatin1(r.code)},
                      {"an", QStringLiteral("累计") + QString::fromLatin1(r.code)}});
    }
    // One entry for each row in FaCode order, A1, B1, C1. A row without a voucher gives a single
    // blank.
    QStringList numbers()
    {
        QStringList out;
        db::Query q(conn(), "SELECT VoucherWord, VoucherNumber FROM FA_Depreciation ORDER BY FaCode");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + ' ' + q.value(1).toString();
        return out;
    }
};

}  // namespace

TEST_P(DepreciationVoucherTest, TheMonthsVoucherDebitsEachExpenseAndCreditsEachAccumulationRowByRow)
{
    month();
    QString id;
    // An empty return value means success and id is then filled; on a refusal the text comes back
    // and id stays empty.
    ASSERT_EQ(MakeDepreciationVoucher(conn(), "202603", kMaker, id), "");
    // Source digit 5 sets this series apart from the change vouchers' 4, so both may reach the
    // same counter on one day.
    EXPECT_EQ(id, "2603150001500001");
    EXPECT_EQ(header(id), QStringLiteral("2026-03-15 记帐 1 张会计 张会计 SG ") + id + " F");
    const QString s = QStringLiteral("计提固定资产折旧");
    // First the debits of all rows, then the credits in the same order. The null amount of C1
    // becomes 0.00 on its own side, while the opposite side stays empty.
    EXPECT_EQ(lines(id), (QStringList{QStringLiteral("1 %1 6602/660201/66020101 66020101 费用A1 160.00 -").arg(s),
                                      QStringLiteral("2 %1 6602/660201/- 660201 费用B1 126.67 -").arg(s),
                                      QStringLiteral("3 %1 6602/-/- 6602 费用C1 0.00 -").arg(s),
                                      QStringLiteral("4 %1 1602/160201/- 160201 累计A1 - 160.00").arg(s),
                                      QStringLiteral("5 %1 1602/160201/- 160201 累计B1 - 126.67").arg(s),
                                      QStringLiteral("6 %1 1602/160201/- 160201 累计C1 - 0.00").arg(s)}));
    // 160.00 + 126.67 + 0.00 = 286.67, and the same on the credit side below: unlike a change
    // voucher, this one balances by itself.
    EXPECT_EQ(db::scalar(conn(), "SELECT SUM(JFJE) FROM JZPZ_MX").toDouble(), 286.67);
    EXPECT_EQ(db::scalar(conn(), "SELECT SUM(DFJE) FROM JZPZ_MX").toDouble(), 286.67);
}

// Follows one month through its states: unaudited, made and closed unapproved, made and approved,
// deleted afterwards. Each step starts from the tables the step before left behind.
TEST_P(DepreciationVoucherTest, TheVoucherIsKeptOnlyWhenApproved)
{
    month("F");
    QString id;
    EXPECT_EQ(MakeDepreciationVoucher(conn(), "202603", kMaker, id), kVoucherUnaudited);
    EXPECT_TRUE(id.isEmpty());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_ZB").toInt(), 0);
    EXPECT_EQ(MakeDepreciationVoucher(conn(), "209901", kMaker, id), kVoucherUnaudited)
        << "a month without rows has nothing audited";
    EXPECT_TRUE(id.isEmpty());

    db::exec(conn(), "UPDATE FA_Depreciation SET Audit='T'");
    ASSERT_EQ(MakeDepreciationVoucher(conn(), "202603", kMaker, id), "");
    // Closed unapproved: nothing left, the number free again.
    EXPECT_FALSE(SettleDepreciationVoucher(conn(), "202603", id));
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_ZB").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_MX").toInt(), 0);
    // The rows name no voucher after an unapproved close, so nothing points at the deleted one.
    EXPECT_EQ(numbers(), (QStringList{" ", " ", " "}));
    QString again;
    ASSERT_EQ(MakeDepreciationVoucher(conn(), "202603", kMaker, again), "");
    EXPECT_EQ(again, id);

    // Approved: every row carries it; a second voucher and the unaudit are refused.
    db::exec(conn(), "UPDATE JZPZ_ZB SET SH='T'");
    // Settling an approved voucher is what writes its word and number on the rows of the month.
    EXPECT_TRUE(SettleDepreciationVoucher(conn(), "202603", id));
    const QString kept = QStringLiteral("记 ") + id;
    EXPECT_EQ(numbers(), (QStringList{kept, kept, kept}));
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_MX").toInt(), 6);
    QString second;
    EXPECT_EQ(MakeDepreciationVoucher(conn(), "202603", kMaker, second), kVoucherTwice);
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(UnauditMonth(conn(), "202603"), kVouchered);

    // Deleted later in the voucher windows: a new one may be made, under the next free number.
    db::exec(conn(), "DELETE FROM JZPZ_MX");
    db::exec(conn(), "DELETE FROM JZPZ_ZB");
    // The depreciation rows still carry the old word and number here, as only the voucher tables
    // were emptied. The refusal must therefore depend on the voucher being there, not on the text
    // in the rows.
    ASSERT_EQ(MakeDepreciationVoucher(conn(), "202603", kMaker, second), "");
    EXPECT_EQ(second, id);
}

TEST_P(DepreciationVoucherTest, AVoucherOpenInOneDialogHoldsTheMonthForEveryWorkstation)
{
    month();
    // Two workstations pressing at once: one voucher, the other refused.
    QString a, b;
    // Each side writes into its own string, held by reference, so a and b must outlive the
    // meeting. Afterwards they show which side got a number.
    const auto make = [](QString& number) {
        return [&number](db::Connection& c) { return MakeDepreciationVoucher(c, "202603", kMaker, number); };
    };
    const auto out = testkit::MeetAtHeldRow(
        database(), [](db::Connection& c) { LockMonth(c, "202603"); }, make(a), make(b));
    // Either side may win, so the test does not ask which. One empty text and one refusal joined
    // by "|" have the refusal's length plus 1; two successes would give 1, two refusals twice the
    // length plus 1.
    EXPECT_EQ(QStringList({out.first, out.second}).join('|').length(), kVoucherTwice.length() + 1)
        << out.first.toStdString() << " / " << out.second.toStdString();
    // The winner is the side whose refusal is empty; the other must have been left without a
    // number.
    const QString id = out.first.isEmpty() ? a : b;
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE((out.first.isEmpty() ? b : a).isEmpty());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_ZB").toInt(), 1);

    // While its dialog is open: no second voucher, the audit stays.
    QString other;
    // The voucher is neither approved nor settled at this point, and still it holds the month.
    EXPECT_EQ(MakeDepreciationVoucher(conn(), "202603", kMaker, other), kVoucherTwice);
    EXPECT_EQ(UnauditMonth(conn(), "202603"), kVouchered);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM FA_Depreciation WHERE Audit='T'").toInt(), 3);

    // Closed unapproved: the month is free again, for a voucher or the audit's undoing.
    QString refusal = "x";
    EXPECT_FALSE(SettleDepreciationVoucher(conn(), "202603", id, &refusal));
    // The text was "x" before the call, so an empty one proves that settling clears it.
    EXPECT_TRUE(refusal.isEmpty());
    EXPECT_FALSE(MonthVouchered(conn(), "202603"));
    ASSERT_EQ(MakeDepreciationVoucher(conn(), "202603", kMaker, other), "");
    EXPECT_EQ(other, id);
    db::exec(conn(), "UPDATE JZPZ_ZB SET SH='T'");
    EXPECT_TRUE(SettleDepreciationVoucher(conn(), "202603", id, &refusal));
    EXPECT_TRUE(refusal.isEmpty());
    const QString kept = QStringLiteral("记 ") + id;
    EXPECT_EQ(numbers(), (QStringList{kept, kept, kept}));
}

TEST_P(DepreciationVoucherTest, AnApprovedVoucherNamesTheMonthOnlyWhileItIsAuditedAndHasNoOther)
{
    month();
    // The mark in a voucher's DJID ties it to the month, so the test can plant a second voucher of
    // the same month.
    const QString mark = MonthVoucherMark("202603");
    struct Case {
        const char* name;
        const char* prepare;
        QString refusal;
        QStringList numbers;
    } cases[] = {
        {"audit taken back meanwhile", "UPDATE FA_Depreciation SET Audit='F'", kVoucherUnaudited, {" ", " ", " "}},
        {"another voucher of the month on the rows",
         "UPDATE FA_Depreciation SET VoucherWord='记', VoucherNumber='OTHER'", kVoucherTwice,
         {QStringLiteral("记 OTHER"), QStringLiteral("记 OTHER"), QStringLiteral("记 OTHER")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database. The audit has to be T and the numbers null again, or the
        // voucher could not be made after the first case.
        db::exec(conn(), "DELETE FROM JZPZ_MX");
        db::exec(conn(), "DELETE FROM JZPZ_ZB");
        db::exec(conn(), "UPDATE FA_Depreciation SET Audit='T', VoucherWord=NULL, VoucherNumber=NULL");
        QString id;
        ASSERT_EQ(MakeDepreciationVoucher(conn(), "202603", kMaker, id), "");
        db::exec(conn(), "UPDATE JZPZ_ZB SET SH='T'");
        // Planted only after the real voucher was made, since a month that already has one is
        // refused. In the first case it exists too, but the rows do not name it and the audit's
        // refusal is the one expected.
        db::exec(conn(), "INSERT INTO JZPZ_ZB (ID, PZH, SH, DJID) VALUES ('OTHER', 'OTHER', 'T', :m)", {{"m", mark}});
        db::exec(conn(), c.prepare);
        QString refusal;
        // False does not mean deleted here: an approved voucher stays, and the refusal tells this
        // apart from an unapproved close, which leaves the text empty.
        EXPECT_FALSE(SettleDepreciationVoucher(conn(), "202603", id, &refusal));
        EXPECT_EQ(refusal, c.refusal);
        // A refused voucher must not write over the rows: they stay blank in the first case and
        // keep OTHER in the second.
        EXPECT_EQ(numbers(), c.numbers);
        // The approved voucher is left for the accountant, lines and all.
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JZPZ_MX WHERE ID=:id", {{"id", id}}).toInt(), 6);
    }
}

// With both reasons present, audit F and a voucher, the answer must be kNotAudited; the voucher is
// named only when there is an audit to take back.
TEST_P(DepreciationVoucherTest, TakingTheAuditBackAsksForTheAuditBeforeTheVoucher)
{
    struct Case {
        const char* audit;
        bool voucher;
        QString refusal;
    } cases[] = {
        {"F", true, kNotAudited},
        {"F", false, kNotAudited},
        {"T", true, kVouchered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.audit) + (c.voucher ? " with voucher" : ""));
        db::exec(conn(), "DELETE FROM FA_Depreciation");
        db::exec(conn(), "DELETE FROM JZPZ_ZB");
        month(c.audit);
        // Only the mark in DJID is set: the voucher is not approved and the rows have no number,
        // which is enough to refuse.
        if (c.voucher)
            db::exec(conn(), "INSERT INTO JZPZ_ZB (ID, DJID) VALUES ('V1', :m)", {{"m", MonthVoucherMark("202603")}});
        EXPECT_EQ(UnauditMonth(conn(), "202603"), c.refusal);
    }
}

// A TEST_P suite needs its own instantiation to run, and the derived fixture is a suite of its
// own.
INSTANTIATE_BOTH_KINDS(AssetVouchersTest);
INSTANTIATE_BOTH_KINDS(DepreciationVoucherTest);
