// The month's depreciation without its windows: a month generated, its work entered, audited into
// the assets and taken back to the exact figures, the assets a month takes, the whole life of an
// asset with periods before its entry, a work-load month stopping at the residual, and two
// workstations generating one month.
#include "assets/Depreciation.h"

#include "DataModuleTest.h"
#include "LockMeeting.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <gtest/gtest.h>

using namespace assets;

namespace {

// Passed as the session date for every generation here, including April 2026 and the 60 months
// from January 2021, so the period argument picks the month, not this date.
const QDate kSession(2026, 3, 31);
const QString kMarch = QStringLiteral("202603");

// Filled by position, so the order of the members matters. lastPeriods and lastDep hold what was
// taken before entry, and accPeriods and accDep the totals that include it. These four are
// QVariant so that a row can carry NULL instead of zero. For a work-load asset life and accPeriods
// count kilometres, not months.
struct Asset {
    const char* code;
    const char* depMode;
    const char* inDate;
    double org, life, perValue, net;
    QVariant lastPeriods, lastDep, accPeriods, accDep;
    const char* inState = "在册";
};

// The helpers read the stored figures back with their own SQL, so an expectation checks what
// reached the tables and not what a call reported.
class DepreciationTest : public testkit::DataModuleTest {
protected:
    // RemainderValue is derived as org minus accDep, so the row starts consistent: A001 gets 10000
    // - 480 = 9520. A null accDep converts to 0 and leaves the whole original value.
    void add(const Asset& a)
    {
        db::exec(conn(),
                 "INSERT INTO FA_Info (Code, Name, UseDept, InDate, DepMode, InState, OrgValue, LifeSpan, PerValue, "
                 "NetValue, LastDepPerid, LastDepValue, AccDepPerid, AccDepValue, RemainderValue, AccDepSubCode, "
                 "DepExpSubCode) VALUES (:code, :name, :dept, :in, :mode, :state, :org, :life, :per, :net, :lp, :ld, "
                 ":ap, :ad, :rem, '1602', '6602')",
                 {{"code", QString::fromUtf8(a.code)},
                  {"name", QString::fromUtf8(a.code) + QStringLiteral("名")},
                  {"dept", QStringLiteral("总店")},
                  {"in", QDateTime(QDate::fromString(QString::fromLatin1(a.inDate), Qt::ISODate), QTime(0, 0))},
                  {"mode", QString::fromUtf8(a.depMode)},
                  {"state", QString::fromUtf8(a.inState)},
                  {"org", a.org},
                  {"life", a.life},
                  {"per", a.perValue},
                  {"net", a.net},
                  {"lp", a.lastPeriods},
                  {"ld", a.lastDep},
                  {"ap", a.accPeriods},
                  {"ad", a.accDep},
                  {"rem", a.org - a.accDep.toDouble()}});
    }
    // The two assets: a straight line 160.00 a month on 10000.00 after three months, and a
    // work-load 0.35 a kilometre after 12000 kilometres and 4200.00.
    void twoAssets()
    {
        // The straight line is (10000 - 400) / 60 = 160 a month, and three months make 480.
        add({"A001", "平均年限法", "2025-11-20", 10000, 60, 160, 400, 0, 0, 3, 480});
        add({"B001", "工作量法", "2025-01-05", 60000, 150000, 0.35, 3000, 0, 0, 12000, 4200});
    }
    // Table, key and column names can't be bound as parameters, so they are put into the SQL text
    // and must come from literals in the tests. Only the code is bound.
    QString figures(const char* table, const char* key, const char* code, const char* columns)
    {
        db::Query q(conn(), QStringLiteral("SELECT %1 FROM %2 WHERE %3=:c").arg(QString::fromLatin1(columns),
                                                                                 QString::fromLatin1(table),
                                                                                 QString::fromLatin1(key)));
        q.bind("c", QString::fromLatin1(code)).exec();
        return joined(q);
    }
    // The first row's numbers, "-" for an empty one; "none" without a row.
    static QString joined(db::Query& q)
    {
        // Moves an executed query to its first row and ignores later ones, so the WHERE clause has
        // to single out one row.
        if (!q.next())
            return "none";
        QStringList out;
        // NULL and zero stay apart, as "-" and "0.00": a work-load row still waiting for its work
        // must not pass for one with no work done. Two fixed decimals let the figures be compared
        // as text.
        for (int i = 0; i < q.columnCount(); ++i)
            out.append(q.value(i).isNull() ? QStringLiteral("-") : QString::number(q.value(i).toDouble(), 'f', 2));
        return out.join(' ');
    }
    QString asset(const char* code) { return figures("FA_Info", "Code", code, "AccDepPerid, AccDepValue, RemainderValue"); }
    QString row(const char* code, const QString& p = kMarch)
    {
        const QString cols = "CurWork, LastWork, AccDepPerid, CurDepValue, LastDepValue, AccDepValue, RemainderValue";
        db::Query q(conn(), QStringLiteral("SELECT %1 FROM FA_Depreciation WHERE FaCode=:c AND Period=:p").arg(cols));
        q.bind("c", QString::fromLatin1(code)).bind("p", p).exec();
        return joined(q);
    }
    // The ORDER BY is needed because the tests compare the whole list, order included.
    QStringList codes(const QString& p)
    {
        QStringList out;
        db::Query q(conn(), "SELECT FaCode FROM FA_Depreciation WHERE Period=:p ORDER BY FaCode");
        q.bind("p", p).exec();
        while (q.next())
            out.append(q.value(0).toString());
        return out;
    }
    // Works on March's row only. A failed ASSERT here leaves just this helper, and the calling
    // test runs on.
    void enterWork(const char* code, const QVariant& work)
    {
        RowSet rows(conn());
        rows.Open("SELECT * FROM FA_Depreciation WHERE Period=:p AND FaCode=:c",
                  {{"p", kMarch}, {"c", QString::fromLatin1(code)}}, db::Name("FA_Depreciation"));
        ASSERT_EQ(rows.count(), 1);
        // Changes the row in memory, and the derived figures with it. Nothing is in the table
        // until ApplyUpdates, which must follow before row() reads it.
        ApplyWork(rows, 0, work);
        rows.ApplyUpdates();
    }
};

}  // namespace

TEST_P(DepreciationTest, AMonthIsGeneratedOnceAuditedIntoTheAssetsAndTakenBackToTheExactFigures)
{
    twoAssets();
    // An empty string means success, and a refusal comes back as its message. The audit, take-back
    // and delete calls below answer the same way.
    ASSERT_EQ(GenerateMonth(conn(), kMarch, kSession), "");
    // One period more on the asset's totals: 3 + 1 = 4 periods, 480 + 160 = 640 taken, 10000 - 640
    // = 9360 left.
    EXPECT_EQ(row("A001"), "1.00 - 4.00 160.00 - 640.00 9360.00");
    // The work-load row starts with only its carried figures, 12000 km and 4200.00. Its current
    // work and all that follows from it stay NULL until work is entered.
    EXPECT_EQ(row("B001"), "- 12000.00 - - 4200.00 - -");
    EXPECT_EQ(db::scalar(conn(), "SELECT Audit FROM FA_Depreciation WHERE FaCode='A001'").toString(), "F");

    // Twice: refused, nothing more written.
    EXPECT_EQ(GenerateMonth(conn(), kMarch, kSession), kGenerated);
    EXPECT_EQ(MonthRows(conn(), kMarch), 2);

    enterWork("B001", 1234);
    // 12000 + 1234 = 13234 km, 1234 * 0.35 = 431.90, 4200 + 431.90 = 4631.90, and 60000 - 4631.90
    // = 55368.10.
    EXPECT_EQ(row("B001"), "1234.00 12000.00 13234.00 431.90 4200.00 4631.90 55368.10");

    // Not audited yet: nothing to take back; the assets are as before.
    EXPECT_EQ(UnauditMonth(conn(), kMarch), kNotAudited);
    EXPECT_EQ(asset("A001"), "3.00 480.00 9520.00");

    ASSERT_EQ(AuditMonth(conn(), kMarch, QStringLiteral("张会计")), "");
    EXPECT_EQ(asset("A001"), "4.00 640.00 9360.00");
    EXPECT_EQ(asset("B001"), "13234.00 4631.90 55368.10");
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM FA_Depreciation WHERE Audit='T' AND AuditMan=:m",
                         {{"m", QStringLiteral("张会计")}})
                  .toInt(),
              2);
    // A second audit that went through would add the month to the assets again, 640 becoming 800,
    // so the asset is checked as well as the message.
    EXPECT_EQ(AuditMonth(conn(), kMarch, QStringLiteral("张会计")), kAuditedTwice);
    EXPECT_EQ(asset("A001"), "4.00 640.00 9360.00");
    EXPECT_EQ(DeleteMonth(conn(), kMarch), kAuditedNoDelete);
    EXPECT_EQ(DeleteRow(conn(), kMarch, "A001"), kRowAuditedNoDelete);
    EXPECT_EQ(MonthRows(conn(), kMarch), 2);

    // A voucher of the month that exists holds the audit; a number on the rows that another
    // voucher has taken since (one without the month's mark) does not.
    db::exec(conn(), "INSERT INTO JZPZ_ZB (ID, DJID) VALUES ('V1', :mark)", {{"mark", MonthVoucherMark(kMarch)}});
    db::exec(conn(), "UPDATE FA_Depreciation SET VoucherNumber='V1'");
    EXPECT_TRUE(MonthVouchered(conn(), kMarch));
    EXPECT_EQ(UnauditMonth(conn(), kMarch), kVouchered);
    EXPECT_EQ(asset("A001"), "4.00 640.00 9360.00");
    db::exec(conn(), "DELETE FROM JZPZ_ZB");
    // Same voucher ID, but February's mark. The number on the rows alone doesn't make the month
    // vouchered: the voucher it names must also carry this month's mark.
    db::exec(conn(), "INSERT INTO JZPZ_ZB (ID, DJID) VALUES ('V1', :other)", {{"other", MonthVoucherMark("202602")}});
    EXPECT_FALSE(MonthVouchered(conn(), kMarch)) << "the number now names February's voucher";
    db::exec(conn(), "DELETE FROM JZPZ_ZB");

    // The asset loses exactly what the audit gave it: 640 - 160 = 480 for A001, 13234 - 1234 =
    // 12000 km for B001.
    ASSERT_EQ(UnauditMonth(conn(), kMarch), "");
    EXPECT_EQ(asset("A001"), "3.00 480.00 9520.00");
    EXPECT_EQ(asset("B001"), "12000.00 4200.00 55800.00");
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM FA_Depreciation WHERE Audit='F' AND AuditMan IS NULL").toInt(),
              2);

    // Unaudited rows go, one or all.
    EXPECT_EQ(DeleteRow(conn(), kMarch, "A001"), "");
    EXPECT_EQ(codes(kMarch), QStringList{"B001"});
    EXPECT_EQ(DeleteMonth(conn(), kMarch), "");
    EXPECT_EQ(MonthRows(conn(), kMarch), 0);

    // A work-load row audited without its work leaves its asset's figures, the net value its own.
    ASSERT_EQ(GenerateMonth(conn(), kMarch, kSession), "");
    ASSERT_EQ(AuditMonth(conn(), kMarch, QStringLiteral("张会计")), "");
    EXPECT_EQ(asset("B001"), "12000.00 4200.00 55800.00");
    EXPECT_EQ(asset("A001"), "4.00 640.00 9360.00");
}

TEST_P(DepreciationTest, AMonthTakesTheAssetsInTheRegisterWithAMethodEnteredBeforeItAndWithinTheirLife)
{
    const QVariant none;
    // Entered within March, so it is left out now and appears in April's list.
    add({"E10", "平均年限法", "2026-03-10", 1000, 10, 90, 100, 0, 0, 0, 0});
    // Ten periods taken of a life of ten, so nothing is left to generate.
    add({"LIFE", "平均年限法", "2025-01-01", 1000, 10, 90, 100, 0, 0, 10, 900});
    // NULL totals count as zero: the first month gives one period, 90.00 taken and 910.00 left.
    add({"NULL", "平均年限法", "2025-01-01", 1000, 10, 90, 100, none, none, none, none});
    // The accumulated ten include the four before entry, so only 10 - 4 = 6 of its life of ten are
    // used and it is still taken.
    add({"PRE", "平均年限法", "2025-01-01", 1000, 10, 90, 100, 4, 300, 10, 840});
    add({"NONE", "不计提折旧", "2025-01-01", 1000, 10, 90, 100, 0, 0, 0, 0});
    add({"OUT", "平均年限法", "2025-01-01", 1000, 10, 90, 100, 0, 0, 0, 0, "退役"});
    // No life at all, and no periods either: there is nothing to spread it over.
    add({"NOLIFE", "平均年限法", "2025-01-01", 1000, 0, 90, 100, none, none, none, none});
    // The struct's life is a plain double and can't carry NULL, so it is set here.
    db::exec(conn(), "UPDATE FA_Info SET LifeSpan=NULL WHERE Code='NOLIFE'");
    ASSERT_EQ(GenerateMonth(conn(), kMarch, kSession), "");
    // Entered on 10 March: from April on. Through its life: no more. Four periods before entry
    // count apart from its ten.
    EXPECT_EQ(codes(kMarch), (QStringList{"NULL", "PRE"}));
    EXPECT_EQ(row("NULL"), "1.00 - 1.00 90.00 - 90.00 910.00");
    // April is generated although March is not yet audited; the earlier month does not have to be
    // closed.
    ASSERT_EQ(GenerateMonth(conn(), "202604", kSession), "");
    EXPECT_EQ(codes("202604"), (QStringList{"E10", "NULL", "PRE"}));
}

TEST_P(DepreciationTest, AnAssetWithPeriodsBeforeEntryIsDepreciatedForItsWholeLifeAndEndsAtItsResidual)
{
    // 10000.00 with 2000.00 over 12 months before entry, 60 months, residual 400.00: 126.67 a month
    // would go 0.20 below the residual.
    add({"A001", "平均年限法", "2020-12-15", 10000, 60, 126.67, 400, 12, 2000, 12, 2000});
    // Entered in December 2020, so the first month is January 2021 and the sixtieth December 2025.
    QDate month(2021, 1, 1);
    for (int i = 1; i <= 60; ++i, month = month.addMonths(1)) {
        const QString p = PeriodOf(month.year(), month.month());
        ASSERT_EQ(GenerateMonth(conn(), p, kSession), "") << p.toStdString();
        ASSERT_EQ(codes(p), QStringList{"A001"}) << p.toStdString();
        // The audit must come before the next month is generated, because it moves the asset's
        // totals that the next month builds on.
        ASSERT_EQ(AuditMonth(conn(), p, QStringLiteral("张会计")), "") << p.toStdString();
    }
    // 59 months of 126.67 make 7473.53 of the 7600.00 to spread, so the last takes the rest,
    // 126.47. Periods end at 12 + 60 = 72 and the total at 2000 + 7600 = 9600.
    EXPECT_EQ(row("A001", "202512"), "1.00 - 72.00 126.47 - 9600.00 400.00");
    EXPECT_EQ(asset("A001"), "72.00 9600.00 400.00");
    ASSERT_EQ(GenerateMonth(conn(), "202601", kSession), "");
    EXPECT_TRUE(codes("202601").isEmpty());
}

TEST_P(DepreciationTest, AWorkLoadMonthNeverTakesTheAssetBelowItsResidual)
{
    // B001: 60000.00, 4200.00 taken, residual 3000.00: 52800.00 left, 150857.14 km at 0.35.
    twoAssets();
    ASSERT_EQ(GenerateMonth(conn(), kMarch, kSession), "");
    struct Case {
        double work;
        const char* row;
    } cases[] = {
        {1234, "1234.00 12000.00 13234.00 431.90 4200.00 4631.90 55368.10"},
        {150857, "150857.00 12000.00 162857.00 52799.95 4200.00 56999.95 3000.05"},
        {150858, "150858.00 12000.00 162858.00 52800.00 4200.00 57000.00 3000.00"},
        {400000, "400000.00 12000.00 412000.00 52800.00 4200.00 57000.00 3000.00"},
    };
    // Each case overwrites the one before on the same row. The results stay independent because
    // they are worked out from the carried 12000 km and 4200.00, not from the previous entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        enterWork("B001", c.work);
        // 150857 * 0.35 = 52799.95 still fits. 150858 * 0.35 = 52800.30 is cut to the 52800.00
        // left. The kilometres are never cut, so 400000 still counts in full.
        EXPECT_EQ(row("B001"), c.row);
    }
    ASSERT_EQ(AuditMonth(conn(), kMarch, QStringLiteral("张会计")), "");
    // The last case, 400000 km, is the one audited.
    EXPECT_EQ(asset("B001"), "412000.00 57000.00 3000.00");
}

TEST_P(DepreciationTest, TwoWorkstationsGeneratingOneMonthWriteOneSet)
{
    twoAssets();
    const testkit::LockWork generate = [](db::Connection& c) { return GenerateMonth(c, kMarch, kSession); };
    // Both generations run against a month row held by LockMonth, so they compete for the same
    // lock instead of happening to run one after the other.
    const auto out = testkit::MeetAtHeldRow(
        database(), [](db::Connection& c) { LockMonth(c, kMarch); }, generate, generate);
    // Either side may win, so the order is left open: one empty answer, the separator and one
    // refusal give the refusal's length plus one.
    EXPECT_EQ(QStringList({out.first, out.second}).join('|').length(), kGenerated.length() + 1)
        << out.first.toStdString() << " / " << out.second.toStdString();
    EXPECT_TRUE(out.first.isEmpty() != out.second.isEmpty());
    // Two rows, one for each asset; four would mean both workstations wrote.
    EXPECT_EQ(MonthRows(conn(), kMarch), 2);
}

// Needs no database, so it is a plain TEST outside the fixture.
TEST(DepreciationPeriod, IsTheYearAndTheTwoDigitMonth)
{
    EXPECT_EQ(PeriodOf(2024, 3), "202403");
    EXPECT_EQ(PeriodOf(2024, 12), "202412");
    // A month outside 1 to 12, or a year without four digits such as 24, gives an empty period and
    // not a malformed one.
    EXPECT_EQ(PeriodOf(2024, 0), "");
    EXPECT_EQ(PeriodOf(2024, 13), "");
    EXPECT_EQ(PeriodOf(24, 3), "");
}

// Without an instantiation the TEST_P bodies above would not run at all.
INSTANTIATE_BOTH_KINDS(DepreciationTest);
