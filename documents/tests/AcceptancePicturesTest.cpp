// The pictures of a batch's latest purchase acceptance, on both kinds: the later acceptance even
// unapproved and of another department, a tie on the date broken by the higher number, the
// line's own picture row (SN = its XH), and none at all.
#include "AcceptancePictures.h"

#include "TestDatabase.h"
#include "db/Db.h"

#include <gtest/gtest.h>

namespace {

class AcceptancePicturesTest : public testkit::BothKinds {
protected:
    AcceptancePicturesTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        // A1 old and approved; A3 later, unapproved, of another department, its batch on line 2;
        // A2 of A3's moment: the tie goes to the higher number. B1 is of another batch, later still.
        // A9 has no date: it is never the latest, on either kind (PostgreSQL sorts nulls first).
        db::exec(conn(), "insert into YSD_ZB (ID, RQ, BMBM, SH) values ('A1', '2024-01-01 00:00:00', '01', 'T'), "
                         "('A3', '2024-03-01 10:00:00', '02', 'F'), ('A2', '2024-03-01 10:00:00', '01', 'T'), "
                         "('B1', '2024-05-01 00:00:00', '01', 'T'), ('A9', null, '01', 'T')");
        db::exec(conn(), "insert into YSD_MX (ID, XH, YPBM, SCPH) values ('A1', 1, 'Y1', 'P1'), ('A3', 1, 'Y9', 'P1'), "
                         "('A3', 2, 'Y1', 'P1'), ('A3', 3, 'Y1', 'P1'), ('A2', 1, 'Y1', 'P1'), ('B1', 1, 'Y1', 'P2'), ('A9', 1, 'Y1', 'P1')");
        db::exec(conn(), "insert into YSD_TP (ID, SN, PIC0, PIC9) values ('A1', 1, :old, null), ('A3', 1, :other, null), "
                         "('A3', 2, :first, :last), ('A2', 1, :tie, null)",
                 {{"old", QByteArray("old")}, {"other", QByteArray("other line")}, {"first", QByteArray("first")},
                  {"last", QByteArray("last")}, {"tie", QByteArray("tie")}});
    }
};

TEST_P(AcceptancePicturesTest, TheLatestAcceptanceOfTheBatchGivesItsLinesPictures)
{
    const std::optional<AcceptancePictures> found = LatestAcceptancePictures(conn(), "Y1", "P1");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, "A3");
    EXPECT_EQ(found->approved, "F");
    EXPECT_EQ(found->line, 2);
    ASSERT_EQ(found->pictures.size(), 10);
    EXPECT_EQ(found->pictures[0].toByteArray(), QByteArray("first"));
    EXPECT_EQ(found->pictures[9].toByteArray(), QByteArray("last"));
    for (int slot = 1; slot < 9; ++slot)
        EXPECT_TRUE(found->pictures[slot].toByteArray().isEmpty()) << slot;

    // A line without a picture row gives ten empty slots.
    const std::optional<AcceptancePictures> bare = LatestAcceptancePictures(conn(), "Y1", "P2");
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->id, "B1");
    ASSERT_EQ(bare->pictures.size(), 10);
    for (const QVariant& p : bare->pictures)
        EXPECT_TRUE(p.toByteArray().isEmpty());

    // Nothing accepted of the medicine and batch; a batch text is a value, never SQL.
    EXPECT_FALSE(LatestAcceptancePictures(conn(), "Y1", "P9").has_value());
    EXPECT_FALSE(LatestAcceptancePictures(conn(), "Y1", "P1' or '1'='1").has_value());
}

INSTANTIATE_BOTH_KINDS(AcceptancePicturesTest);

}  // namespace
