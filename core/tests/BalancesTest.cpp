#include "docs/Balances.h"
#include "TestDatabase.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// A full account set with one customer, one member and two member levels.
class BalancesTest : public testkit::BothKinds {
protected:
    BalancesTest() : BothKinds(testkit::Contents::SystemTables) {}
    void prepare() override
    {
        db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) VALUES ('C1', 'shop', 4, 0, 0, 0, 0, 0)");
        db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, LJXF, LJJF, DXJF, SYJF, CARD_YE, CARD_XF, YUSYE, YINSYE, YINFYE, "
                         "YUFYE, WLYE, SJ_FLAG, HYJB) VALUES ('M1', :mc, 3, 0, 50, 20, 30, 80, 0, 80, 0, 0, 0, -80, 'F', '01')",
                 {{"mc", QStringLiteral("王五")}});
        db::exec(conn(), "INSERT INTO BM_HYJB (BM, MC, SX, XX, JG, ZK) VALUES ('01', 'a', 0, 100, 'LSJ', 100), "
                         "('02', 'b', 100, 0, 'HYJ', 95)");
    }
    PartnerRow load(const QString& code)
    {
        auto row = PartnerRow::Load(conn(), code);
        EXPECT_TRUE(row.has_value());
        return *row;
    }
    double stored(const QString& code, const QString& column)
    {
        return db::scalar(conn(), "SELECT " + column + " FROM BM_WLDW WHERE BM=:bm", {{"bm", code}}).toDouble();
    }
    const QDate today{2024, 5, 6};
};

}  // namespace

TEST_P(BalancesTest, BalanceMovesKeepTheNetBalance)
{
    db::Transaction t(conn());
    PartnerRow p = load("C1");
    AdjustPartnerBalance(p, "YINSYE", true, 0);
    AdjustPartnerBalance(p, "YINSYE", true, 100);
    AdjustPartnerBalance(p, "YUSYE", true, 30);
    AdjustPartnerBalance(p, "YINFYE", false, 5);
    AdjustPartnerBalance(p, "YUFYE", true, 2.5);
    EXPECT_THROW(AdjustPartnerBalance(p, "WLYE; DROP TABLE BM_WLDW", true, 1), PostingError);
    p.Store(conn());
    EXPECT_FALSE(PartnerRow::Load(conn(), "nobody").has_value());
    t.commit();
    EXPECT_DOUBLE_EQ(stored("C1", "YINSYE"), 100);
    EXPECT_DOUBLE_EQ(stored("C1", "YINFYE"), -5);
    EXPECT_DOUBLE_EQ(stored("C1", "WLYE"), 100 - 30 + 5 + 2.5);
}

TEST_P(BalancesTest, MemberConsumptionBookedAndTakenBack)
{
    db::Transaction t(conn());
    PartnerRow p = load("M1");
    PostMemberConsumption(conn(), p, {100, 10, 0, 0}, true, 2, today);
    EXPECT_DOUBLE_EQ(p.number("LJXF"), 100);
    EXPECT_DOUBLE_EQ(p.number("LJJF"), 60);
    EXPECT_DOUBLE_EQ(p.number("SYJF"), 40);
    EXPECT_EQ(p.text("ZJXFRQ").left(10), "2024-05-06");
    PostMemberConsumption(conn(), p, {100, 10, 0, 0}, false, 2, today.addDays(3));
    EXPECT_DOUBLE_EQ(p.number("LJXF"), 0);
    EXPECT_DOUBLE_EQ(p.number("SYJF"), 30);
    EXPECT_EQ(p.text("ZJXFRQ").left(10), "2024-05-06") << "taking back keeps the date";

    // A non-member is not touched.
    PartnerRow c = load("C1");
    PostMemberConsumption(conn(), c, {100, 10, 0, 0}, true, 2, today);
    EXPECT_DOUBLE_EQ(c.number("LJXF"), 0);
}

TEST_P(BalancesTest, RedemptionsAndCardPaymentsThatDoNotCover)
{
    db::Transaction t(conn());
    PartnerRow p = load("M1");
    try {
        PostMemberConsumption(conn(), p, {10, 0, 31, 0}, true, 2, today);
        FAIL() << "redeemed more than remains";
    } catch (const PostingError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("王五(M1)没有足够的[剩余积分]兑现！"));
    }
    PartnerRow q = load("M1");
    EXPECT_NO_THROW(PostMemberConsumption(conn(), q, {10, -100, 0, 0}, true, 2, today)) << "no redemption, no refusal";
    EXPECT_LT(q.number("SYJF"), 0);

    PartnerRow card = load("M1");
    try {
        PostMemberConsumption(conn(), card, {90, 0, 0, 90}, true, 2, today);
        FAIL() << "paid more than the card holds";
    } catch (const PostingError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("王五(M1)的卡中没有足够的金额支付！"));
    }
    PartnerRow paid = load("M1");
    PostMemberConsumption(conn(), paid, {50, 0, 0, 50}, true, 2, today);
    EXPECT_DOUBLE_EQ(paid.number("CARD_YE"), 30);
    EXPECT_DOUBLE_EQ(paid.number("CARD_XF"), 50);
    EXPECT_DOUBLE_EQ(paid.number("YUSYE"), 30);
    EXPECT_DOUBLE_EQ(paid.number("WLYE"), -30);
    PostMemberConsumption(conn(), paid, {500, 0, 0, 500}, false, 2, today);  // taking back never fails
    EXPECT_DOUBLE_EQ(paid.number("CARD_YE"), 530);
}

TEST_P(BalancesTest, LevelsFollowPointsOnlyWhenTheMemberAsks)
{
    {
        db::Transaction t(conn());
        PartnerRow off = load("M1");
        PostMemberConsumption(conn(), off, {0, 100, 0, 0}, true, 2, today);
        EXPECT_EQ(off.text("HYJB"), "01");

        db::exec(conn(), "UPDATE BM_WLDW SET SJ_FLAG='T' WHERE BM='M1'");
        PartnerRow on = load("M1");
        PostMemberConsumption(conn(), on, {0, 100, 0, 0}, true, 2, today);  // 150 points
        EXPECT_EQ(on.text("HYJB"), "02");
        EXPECT_EQ(on.text("SYJG"), "HYJ");
        EXPECT_DOUBLE_EQ(on.number("SYZK"), 95);
    }

    // A posting that fails leaves nothing stored.
    {
        db::Transaction t(conn());
        PartnerRow p = load("M1");
        AdjustPartnerBalance(p, "YINSYE", true, 10);
        p.Store(conn());
        PartnerRow again = load("M1");
        EXPECT_THROW(PostMemberConsumption(conn(), again, {0, 0, 999, 0}, true, 2, today), PostingError);
    }
    EXPECT_DOUBLE_EQ(stored("M1", "YINSYE"), 0);
}

TEST_P(BalancesTest, RowsAreReadOnlyInsideATransaction)
{
    EXPECT_THROW(PartnerRow::Load(conn(), "C1"), std::logic_error);
    db::Transaction t(conn());
    EXPECT_TRUE(PartnerRow::Load(conn(), "C1").has_value());
}

// Two workstations posting to one customer at once: no posting is lost.
TEST_P(BalancesTest, ConcurrentPostingsToOnePartnerAddUp)
{
    const db::ConnectParams params = database().params();
    std::mutex m;
    std::string failure;
    auto worker = [&](double amount) {
        try {
            db::Connection c;
            c.open(params);
            for (int i = 0; i < 20; ++i) {
                db::Transaction t(c);
                auto p = PartnerRow::Load(c, "C1");
                if (!p)
                    throw std::runtime_error("C1 not found");
                AdjustPartnerBalance(*p, "YINSYE", true, amount);
                // Widens the window between read and write that an unlocked read would lose.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                p->Store(c);
                t.commit();
            }
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(m);
            failure = e.what();
        }
    };
    std::thread a(worker, 1.0), b(worker, 10.0);
    a.join();
    b.join();
    EXPECT_EQ(failure, "");
    EXPECT_DOUBLE_EQ(stored("C1", "YINSYE"), 20 * 1.0 + 20 * 10.0);
    EXPECT_DOUBLE_EQ(stored("C1", "WLYE"), 220);
}

// The row read for a consumption holds all the step reads: booking on it stores what booking on
// the whole row stores, with a level change, a card payment and points taken, and the refusals alike.
TEST_P(BalancesTest, TheConsumptionRowPostsAsTheWholeRowDoes)
{
    db::exec(conn(), "UPDATE BM_WLDW SET SJ_FLAG='T' WHERE BM='M1'");
    const auto after = [&](bool whole, const ConsumptionHeader& h) {
        db::Transaction t(conn());
        std::optional<PartnerRow> p = whole ? PartnerRow::Load(conn(), "M1") : PartnerRow::LoadForConsumption(conn(), "M1");
        EXPECT_TRUE(p.has_value());
        QString outcome;
        try {
            AdjustPartnerBalance(*p, "YINSYE", true, 12.5);
            PostMemberConsumption(conn(), *p, h, true, 2, today);
            p->Store(conn());
        } catch (const PostingError& e) {
            outcome = e.text();
        }
        for (const char* column :
             {"LJXF", "LJJF", "DXJF", "SYJF", "ZJXFRQ", "CARD_XF", "CARD_YE", "YUSYE", "YINSYE", "WLYE", "HYJB", "SYJG",
              "SYZK"})
            outcome += QString(" ") + column + '=' +
                       db::scalar(conn(), QString("SELECT ") + column + " FROM BM_WLDW WHERE BM='M1'").toString();
        // Not committed: each case starts from the same stored row.
        return outcome;
    };
    const struct {
        const char* name;
        ConsumptionHeader h;  // YJS, BCJF, DXJF, CZJE
    } cases[] = {
        {"points up a level", {100, 60, 0, 0}},
        {"a card payment", {40, 5, 0, 30}},
        {"points taken", {10, 0, 25, 0}},
        {"more points taken than left", {10, 0, 40, 0}},
        {"a card that does not cover", {100, 0, 0, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(after(false, c.h), after(true, c.h));
    }
}

// Rows read through one statement share their column names: what one row sets that it did not
// read stays its own, in memory and stored; a name in lower case finds the column too.
TEST_P(BalancesTest, RowsReadAlikeKeepTheirOwnColumns)
{
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, LJXF, HYJB) VALUES ('M2', 'm2', 3, 5, '01')");
    const auto changes = [](const PartnerRow& p) {
        QStringList out;
        for (const auto& [column, value] : p.Changes())
            out << column.text() + u'=' + value.toString();
        return out.join(u' ');
    };
    {
        db::Transaction t(conn());
        std::optional<PartnerRow> a = PartnerRow::LoadForConsumption(conn(), "M1");
        std::optional<PartnerRow> b = PartnerRow::LoadForConsumption(conn(), "M2");
        ASSERT_TRUE(a && b);
        a->set("HYJB", "02");  // not read for a consumption
        a->set("LJXF", 1);
        b->set("LJXF", 7);
        EXPECT_EQ(b->text("HYJB"), QString());
        EXPECT_EQ(a->text("hyjb"), "02");
        EXPECT_DOUBLE_EQ(a->number("ljxf"), 1);
        EXPECT_EQ(b->text("mc"), "m2");
        EXPECT_EQ(changes(*a), "HYJB=02 LJXF=1");
        EXPECT_EQ(changes(*b), "LJXF=7");
        a->Store(conn());
        b->Store(conn());

        QHash<QString, PartnerRow> many = PartnerRow::LoadMany(conn(), {"M1", "M2"}, {"LJXF"});
        ASSERT_EQ(many.size(), 2);
        many["M1"].set("SYJF", 3);
        EXPECT_EQ(many["M2"].text("SYJF"), QString());
        EXPECT_EQ(changes(many["M2"]), "");
        EXPECT_DOUBLE_EQ(many["M2"].number("LJXF"), 7);
        t.commit();
    }
    EXPECT_EQ(db::scalar(conn(), "SELECT HYJB FROM BM_WLDW WHERE BM='M1'").toString(), "02");
    EXPECT_EQ(db::scalar(conn(), "SELECT HYJB FROM BM_WLDW WHERE BM='M2'").toString(), "01");
    EXPECT_DOUBLE_EQ(stored("M1", "LJXF"), 1);
    EXPECT_DOUBLE_EQ(stored("M2", "LJXF"), 7);
}

// hasText answers as text() being non-empty would: read numbers (0 too) and texts, a null number
// (typed or not, as each kind's driver gives it), an empty text, a column not read, a number set.
TEST_P(BalancesTest, HasTextAnswersAsTheText)
{
    db::exec(conn(), "UPDATE BM_WLDW SET SJ_FLAG='', LJXF=0 WHERE BM='M1'");
    db::exec(conn(), "UPDATE BM_WLDW SET LJJF=NULL WHERE BM='C1'");
    db::Transaction t(conn());
    std::optional<PartnerRow> p = PartnerRow::LoadForConsumption(conn(), "M1");
    std::optional<PartnerRow> c = PartnerRow::LoadForConsumption(conn(), "C1");
    ASSERT_TRUE(p && c);
    c->set("SYJF", 0);
    const struct {
        const PartnerRow* row;
        const char* column;
    } cases[] = {{&*p, "LJJF"}, {&*p, "LJXF"}, {&*p, "MC"}, {&*p, "SJ_FLAG"}, {&*c, "LJJF"},
                 {&*c, "HYJB"}, {&*c, "SYJF"}, {&*p, "ljjf"}, {&*p, "NO_SUCH"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.column);
        EXPECT_EQ(k.row->hasText(k.column), !k.row->text(k.column).isEmpty());
    }
    EXPECT_TRUE(p->hasText("LJXF"));
    EXPECT_FALSE(p->hasText("SJ_FLAG"));
}

// A row read for a consumption is written by StoreIfStill only while the stored row holds every
// value it was read with: a balance or the points moved, a null filled, refuse with nothing
// written; nothing changed writes nothing.
TEST_P(BalancesTest, StoreIfStillWritesOnlyOnTheRowAsRead)
{
    db::exec(conn(), "INSERT INTO XSD_ZB (ID, DWBM, SH) VALUES ('S1', 'M1', 'F')");
    // A column read as null is still as read while it stays null.
    db::exec(conn(), "UPDATE BM_WLDW SET CARD_XF=NULL WHERE BM='M1'");
    const struct {
        const char* name;
        const char* meanwhile;
        bool written;
    } cases[] = {
        {"unmoved", "", true},
        {"another column", "UPDATE BM_WLDW SET HYJB='02' WHERE BM='M1'", true},
        {"a balance", "UPDATE BM_WLDW SET YUSYE=YUSYE+1 WHERE BM='M1'", false},
        {"the points", "UPDATE BM_WLDW SET LJJF=LJJF+1 WHERE BM='M1'", false},
        {"a null filled", "UPDATE BM_WLDW SET CARD_XF=0 WHERE BM='M1'", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        db::Transaction t(conn());
        std::optional<PartnerRow> read = PartnerRow::ReadForConsumption(conn(), "XSD_ZB", "S1");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->text("BM"), "M1");
        PartnerRow changed = *read;
        EXPECT_FALSE(changed.StoreIfStill(conn(), *read));
        if (*k.meanwhile)
            db::exec(conn(), k.meanwhile);
        const double before = stored("M1", "LJXF");
        changed.set("LJXF", before + 25);
        EXPECT_EQ(changed.StoreIfStill(conn(), *read), k.written);
        EXPECT_DOUBLE_EQ(stored("M1", "LJXF"), k.written ? before + 25 : before);
        EXPECT_FALSE(PartnerRow::ReadForConsumption(conn(), "XSD_ZB", "nothing").has_value());
        // Rolled back: each case starts from the same row.
    }
}

INSTANTIATE_BOTH_KINDS(BalancesTest);
