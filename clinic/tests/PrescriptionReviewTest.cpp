/*
 * Checks how a prescription's review state, CFD_ZB.SFZT, decides what may be done with it and how
 * a change made elsewhere is caught. The database tests store a row, call SubmitPrescription or
 * WriteReview with the state the caller last saw, and read the row back as one joined string. That
 * last seen state is the claim: if it no longer matches, the outcome is lost and the row stays as
 * it was. The button test needs no database and works on a table of modes and states.
 */
#include "PrescriptionReview.h"

#include "DataModuleTest.h"
#include "db/Db.h"

#include <latch>
#include <thread>

namespace {

using namespace clinic;

TEST(PrescriptionReviewButton, CaptionAndVisibilityByModeAndState)
{
    struct Case {
        int reviewMode, windowMode;
        const char* sfzt;
        const char* caption;
        bool visible;
    };
    // In modes 0/0 the caption stays the submit one and the state just switches visibility: 1, 5
    // and empty show it, 2, 3 and 4 hide it. Review modes 1 and 2 hide the button for 4 and for an
    // empty state. The last row has a space before the 5 and must still be visible.
    const Case cases[] = {
        {0, 0, "1", "提交[&S]", true},      {0, 0, "5", "提交[&S]", true},      {0, 0, "", "提交[&S]", true},
        {0, 0, "2", "提交[&S]", false},     {0, 0, "3", "提交[&S]", false},     {0, 0, "4", "提交[&S]", false},
        {0, 1, "2", "审批意见[&A]", true},  {0, 1, "4", "审批意见[&A]", true},  {0, 2, "1", "审批意见[&A]", true},
        {1, 0, "1", "审方[&A]", true},      {1, 0, "2", "审方[&A]", true},      {1, 1, "3", "审方[&A]", true},
        {1, 0, "5", "审方[&A]", true},      {1, 0, "4", "审方[&A]", false},     {1, 0, "", "审方[&A]", false},
        {2, 0, " 5", "审方[&A]", true},
    };
    for (const Case& c : cases) {
        const ReviewButton b = ReviewButtonFor(c.reviewMode, c.windowMode, c.sfzt);
        EXPECT_EQ(b.caption, QString(c.caption)) << c.reviewMode << c.windowMode << c.sfzt;
        EXPECT_EQ(b.visible, c.visible) << c.reviewMode << c.windowMode << c.sfzt;
    }
}

class PrescriptionReviewTest : public testkit::DataModuleTest {
protected:
    void store(const QString& id, const QString& sfzt, const QString& sh = "F", const QString& yy = "F")
    {
        // PZ, SFYS and GJBM start with recognisable old values, so a write that should leave them
        // alone can be told from one that replaced them. An empty sfzt is stored as NULL.
        db::exec(conn(), "insert into CFD_ZB (ID, ZDR, SH, YY, SFZT, XM, PZ, SFYS, GJBM) "
                         "values (:id, '张三', :sh, :yy, :sfzt, '病人', '旧批注', '旧药师', 'G0')",
                 {{":id", id}, {":sh", sh}, {":yy", yy}, {":sfzt", sfzt.isEmpty() ? QVariant() : QVariant(sfzt)}});
    }
    // SFZT|SH|PZ|SFYS|GJBM|SFRQ of a stored prescription.
    QString row(const QString& id)
    {
        db::Query q(conn(), "select SFZT, SH, PZ, SFYS, GJBM, SFRQ from CFD_ZB where ID=:id");
        q.bind("id", id).exec();
        if (!q.next())
            return "<none>";
        QStringList out;
        for (int i = 0; i < 5; ++i)
            out << q.value(i).toString();
        out << db::toDateTime(q.value(5)).toString("yyyy-MM-dd hh:mm:ss");
        return out.join('|');
    }
    // A fixed review time, so that SFRQ can be compared as exact text, down to the seconds.
    const QDateTime now{QDate(2024, 5, 6), QTime(9, 30, 15)};
};

TEST_P(PrescriptionReviewTest, SubmitOnlyFromRegisteredOrReturned)
{
    struct Case {
        const char* stored;
        const char* asLoaded;
        const char* yy;
        bool ok;
        const char* after;
    };
    // States 3 and 4 fail although the caller saw them correctly, because they cannot be
    // submitted. The fifth row fails on the stale claim, the sixth on YY alone.
    const Case cases[] = {
        {"1", "1", "F", true, "2"},  {"5", "5", "F", true, "2"},  {"3", "3", "F", false, "3"},
        {"4", "4", "F", false, "4"}, {"2", "1", "F", false, "2"},  // submitted meanwhile elsewhere
        {"1", "1", "T", false, "1"},                               // already used by a sale
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString("S%1").arg(n++);
        store(id, c.stored, "F", c.yy);
        const ReviewOutcome r = SubmitPrescription(conn(), id, c.asLoaded);
        EXPECT_EQ(r.ok, c.ok) << id.toStdString();
        EXPECT_EQ(r.message.isEmpty(), c.ok) << id.toStdString();
        EXPECT_EQ(r.lost, !c.ok) << id.toStdString();
        // The prefix covers SFZT, SH and the three old review values, so a submit may change none
        // of these but SFZT. SFRQ is left out of the comparison.
        EXPECT_TRUE(row(id).startsWith(QString(c.after) + "|F|旧批注|旧药师|G0")) << row(id).toStdString();
    }
}

TEST_P(PrescriptionReviewTest, ReviewWritesResultAndSetsShOnlyWhenApproved)
{
    struct Case {
        const char* stored;
        const char* sh;
        ReviewResult review;
        const char* after;
    };
    // Result 4 sets SH to T, while result 5 leaves SH as stored: F in the second row, T in the
    // third. An empty opinion or code replaces the old one. The last row is stored as NULL, so a
    // claim of "" has to match NULL too.
    const Case cases[] = {
        {"3", "F", {"4", "同意", "李药师", "G1"}, "4|T|同意|李药师|G1|2024-05-06 09:30:15"},
        {"2", "F", {"5", "剂量不符", "王药师", "G2"}, "5|F|剂量不符|王药师|G2|2024-05-06 09:30:15"},
        {"1", "T", {"5", "", "王药师", ""}, "5|T||王药师||2024-05-06 09:30:15"},  // a return keeps SH
        {"5", "F", {"4", "通过", "李药师", "G1"}, "4|T|通过|李药师|G1|2024-05-06 09:30:15"},
        {"", "F", {"4", "通过", "李药师", "G1"}, "4|T|通过|李药师|G1|2024-05-06 09:30:15"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString("R%1").arg(n++);
        store(id, c.stored, c.sh);
        const ReviewOutcome r = WriteReview(conn(), id, c.stored, c.review, now);
        EXPECT_TRUE(r.ok) << id.toStdString() << r.message.toStdString();
        EXPECT_EQ(row(id), QString(c.after));
    }
}

TEST_P(PrescriptionReviewTest, LostClaimWritesNothing)
{
    // X1 fails on its state, 4 against the claimed 3. X2 does have state 3, but YY is T.
    store("X1", "4", "T");
    store("X2", "3", "F", "T");
    const ReviewResult back{"5", "退回", "王药师", "G2"};
    for (const char* id : {"X1", "X2"}) {
        const QString before = row(id);
        const ReviewOutcome r = WriteReview(conn(), id, "3", back, now);
        EXPECT_FALSE(r.ok) << id;
        EXPECT_FALSE(r.message.isEmpty()) << id;
        EXPECT_TRUE(r.lost) << id;
        EXPECT_EQ(row(id), before) << id;
    }
}

// Two pharmacists review the same prescription on two workstations at once: one writes, the
// other is told and writes nothing.
TEST_P(PrescriptionReviewTest, TwoReviewersAtOnceOneWrites)
{
    store("P1", "3");
    const ReviewResult results[2] = {{"4", "同意", "李药师", "G1"}, {"5", "退回", "王药师", "G2"}};
    ReviewOutcome outcomes[2];
    // Both threads connect first and then wait here for each other, so the time needed to connect
    // does not put one write well ahead of the other. Each thread fills its own element of
    // outcomes, which is read after the joins.
    std::latch ready(2);
    auto work = [&](int i) {
        auto c = database().connect();
        ready.arrive_and_wait();
        outcomes[i] = WriteReview(*c, "P1", "3", results[i], now);
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    // Either thread may win, so the test asks for one success and one failure and works out the
    // winner afterwards.
    ASSERT_NE(outcomes[0].ok, outcomes[1].ok) << outcomes[0].message.toStdString() << outcomes[1].message.toStdString();
    const int winner = outcomes[0].ok ? 0 : 1;
    // The loser lost the claim; a locked database would be an error instead.
    EXPECT_EQ(outcomes[1 - winner].message,
              QStringLiteral("当前处方的审方状态已经发生变化，不能再执行该操作，请重新打开处方再试！"));
    EXPECT_TRUE(outcomes[1 - winner].lost);
    EXPECT_FALSE(outcomes[winner].lost);
    EXPECT_TRUE(row("P1").startsWith(results[winner].result + "|")) << row("P1").toStdString();
    EXPECT_TRUE(row("P1").contains(results[winner].reviewer));
}

INSTANTIATE_BOTH_KINDS(PrescriptionReviewTest);

}  // namespace
