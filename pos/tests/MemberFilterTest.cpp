// The member selection without a window, on both kinds: groups, value conditions (a number or a
// date, an invalid one left out) and the parts joined with their values bound.
#include "members/MemberFilter.h"

#include "TestDatabase.h"

#include "db/Db.h"

namespace {

// Runs the SQL that a MemberFilter builds against five seeded members and compares the codes that
// come back. prepare() fills BM_WLDW, matching() turns one filter into a select, binds its values
// and collects the codes in order, and the table of cases feeds it groups and value conditions.
// The second test joins two filters into one statement itself, without matching().
class MemberFilterTest : public testkit::BothKinds {
protected:
    MemberFilterTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        // Type 3 rows from the base data would turn up in the expected lists, so they go first.
        db::exec(conn(), "delete from BM_WLDW where DWLX=3");
        const struct {
            const char *bm, *lb;
            double ljxf;
            const char* djrq;
        } rows[] = {{"A1", "301", 500, "2026-01-01 00:00:00"},
                    {"A2", "30101", 1500, "2026-03-01 00:00:00"},
                    {"A3", "302", 1000, "2026-05-01 00:00:00"},
                    {"A4", "", 2000, "2026-03-01 00:00:00"},
                    {"A5", "%", 0, "2026-06-01 00:00:00"}};
        // An empty category is bound as an invalid QVariant, that is NULL, which makes A4 the
        // unclassified member. The code also serves as the name.
        for (const auto& r : rows)
            db::exec(conn(), "insert into BM_WLDW (BM, MC, LB, DWLX, LJXF, DJRQ) values (:bm, :bm, :lb, 3, :x, :d)",
                     {{"bm", r.bm}, {"lb", *r.lb ? QVariant(r.lb) : QVariant()}, {"x", r.ljxf}, {"d", r.djrq}});
    }
    QStringList matching(const members::MemberFilter& f)
    {
        const SqlFilter where = f.toSql(conn().dialect());
        // An empty filter must not leave a dangling "and". The order matters because the lists are
        // compared element by element.
        db::Query q(conn(), "select BM from BM_WLDW where DWLX=3" + (where.isEmpty() ? QString() : " and " + where.sql) +
                                " order by BM");
        where.bindTo(q);
        q.exec();
        QStringList r;
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
};

}  // namespace

TEST_P(MemberFilterTest, GroupsAndValueConditionsSelectTheirMembers)
{
    using members::ValueKind;
    // Comparisons are strict: A3 with exactly 1000 is missing from "more than" 1000. With "1000 or
    // 1=1" the group stands alone, so A1 with 500 still comes back. In the last case 400 to 1600
    // lets A1, A2 and A3 through, and the date then drops A1.
    const struct {
        const char* name;
        QString group;
        QList<members::ValueCondition> values;
        QStringList expected;
    } cases[] = {
        {"all", "%", {}, {"A1", "A2", "A3", "A4", "A5"}},
        {"category and those under it", "301", {}, {"A1", "A2"}},
        {"unclassified", "??", {}, {"A4"}},
        {"the category %", "@@", {}, {"A5"}},
        {"more than", "*", {{db::Name("LJXF"), "大于", "1000", ValueKind::Number}}, {"A2", "A4"}},
        {"equal", "", {{db::Name("LJXF"), "等于", "1000", ValueKind::Number}}, {"A3"}},
        {"less than in a group", "301", {{db::Name("LJXF"), "小于", "1000", ValueKind::Number}}, {"A1"}},
        {"no number: left out", "301", {{db::Name("LJXF"), "大于", "1000 or 1=1", ValueKind::Number}}, {"A1", "A2"}},
        {"a date", "%", {{db::Name("DJRQ"), "等于", "2026-03-01", ValueKind::Date}}, {"A2", "A4"}},
        {"before a date", "%", {{db::Name("DJRQ"), "小于", "2026-03-01", ValueKind::Date}}, {"A1"}},
        {"no date: left out", "302", {{db::Name("DJRQ"), "大于", "2026-13-01", ValueKind::Date}}, {"A3"}},
        {"three together", "%",
         {{db::Name("LJXF"), "大于", "400", ValueKind::Number},
          {db::Name("LJXF"), "小于", "1600", ValueKind::Number},
          {db::Name("DJRQ"), "大于", "2026-02-01", ValueKind::Date}},
         {"A2", "A3"}},
    };
    for (const auto& c : cases) {
        members::MemberFilter f;
        f.group = c.group;
        f.values = c.values;
        EXPECT_EQ(matching(f), c.expected) << c.name;
    }
}

TEST_P(MemberFilterTest, TwoFiltersShareAStatementByTheirPrefixes)
{
    members::MemberFilter a, b;
    a.group = "301";
    a.values = {{db::Name("LJXF"), "大于", "1000", members::ValueKind::Number}};
    b.group = "30101";
    b.values = {{db::Name("LJXF"), "小于", "2000", members::ValueKind::Number}};
    // Both filters carry a group and a LJXF limit; the prefixes keep their parameter names apart
    // in the joined statement.
    SqlFilter both = a.toSql(conn().dialect(), "a");
    members::AndFilter(both, b.toSql(conn().dialect(), "b"));
    db::Query q(conn(), "select BM from BM_WLDW where " + both.sql);
    both.bindTo(q);
    q.exec();
    // A1 fails the first filter with 500; A2 passes both, as 1500 lies between 1000 and 2000.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "A2");
    EXPECT_FALSE(q.next());
}

INSTANTIATE_BOTH_KINDS(MemberFilterTest);
