// The register list's query: period edges, the department box (the operator's rights for "%", a
// code prefix otherwise) and the conditions dialog's held conditions, on both kinds.
#include "RegisterFrame.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// Runs the register list's query on a table with known rows and compares the names that come back.
// prepare() adds six rows to what the base fixture sets up, and listed() reads a scope through
// ReadRegisterList and keeps each row's YPMC in the order fetched, so one comparison covers both
// the selection and the order. The tests vary the scope, the operator on dm and the description,
// then look at the statement's text and at a single delete. INSTANTIATE_BOTH_KINDS repeats them
// for the database kinds.
class RegisterListTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // Rows at the edges of 1 June and in four departments.
        const struct {
            const char* dept;
            const char* name;
            const char* date;
        } rows[] = {
            {"01", "阿莫西林", "2026-06-01 00:00:00"},   {"0101", "布洛芬", "2026-06-01 23:59:59"},
            {"0102", "阿司匹林", "2026-06-01 12:00:00"}, {"02", "板蓝根", "2026-06-01 08:00:00"},
            {"01", "维生素C", "2026-06-02 00:00:00"},   {"03", "甘草片", "2026-05-31 23:59:59"},
        };
        // No ID is given, so the table numbers the rows as they are inserted. The list is ordered
        // by ID, which makes the array's order the order the tests expect: moving a line above
        // breaks them.
        for (const auto& r : rows)
            db::exec(conn(), "insert into GSP_BFYPXHB (BMBM, YPMC, XHRQ, SL) values (:bm, :mc, :rq, 1)",
                     {{"bm", r.dept}, {"mc", QString::fromUtf8(r.name)}, {"rq", QString::fromLatin1(r.date)}});
    }
    QStringList listed(const RegisterListScope& scope)
    {
        RowSet rows(conn());
        ReadRegisterList(*dm, DestructionRegister(), scope, rows);
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "YPMC").toString();
        return out;
    }
};

const QDate june1(2026, 6, 1);

TEST_P(RegisterListTest, ListsThePeriodTheDepartmentsAndTheConditionsInTheOrderOfEntry)
{
    // "包含" asks for names containing 阿. Of the six rows that is 阿莫西林 and 阿司匹林, both on 1 June and
    // both under department 01.
    const QueryCondition aspirinLike{QStringLiteral("药品名称"), QStringLiteral("包含"), QStringLiteral("阿"),
                                     QStringLiteral("阿")};
    const struct {
        const char* name;
        QDate from, to;
        const char* department;
        const char* login;
        const char* rights;
        QList<QueryCondition> conditions;
        QStringList expected;
    } cases[] = {
        {"one whole day, 23:59:59 in, the next midnight out", june1, june1, "%", "admin", "", {},
         {"阿莫西林", "布洛芬", "阿司匹林", "板蓝根"}},
        {"the day before and after as well", june1.addDays(-1), june1.addDays(1), "%", "admin", "", {},
         {"阿莫西林", "布洛芬", "阿司匹林", "板蓝根", "维生素C", "甘草片"}},
        {"a start after the end lists nothing", june1.addDays(1), june1, "%", "admin", "", {}, {}},
        {"全部 for an operator of two departments", june1, june1, "%", "clerk", "'0101','02'", {},
         {"布洛芬", "板蓝根"}},
        {"全部 for an operator without departments", june1, june1, "%", "clerk", "", {}, {}},
        {"01 brings 0101 and 0102", june1, june1, "01", "admin", "", {}, {"阿莫西林", "布洛芬", "阿司匹林"}},
        {"0101 alone", june1, june1, "0101", "admin", "", {}, {"布洛芬"}},
        {"a held condition", june1, june1, "%", "admin", "", {aspirinLike}, {"阿莫西林", "阿司匹林"}},
        {"a condition under a department", june1, june1, "01", "admin", "", {aspirinLike}, {"阿莫西林", "阿司匹林"}},
    };
    // Login and rights sit on dm, outside the scope, so both are set anew for each case. With "%"
    // the clerk's rights '0101','02' match whole codes: 0101 and 02 are listed, 01 and 0102 are
    // not. Empty rights list nothing for the clerk, while admin sees all departments with the same
    // empty rights.
    for (const auto& c : cases) {
        dm->LoginName = c.login;
        dm->DeptRights = c.rights;
        RegisterListScope scope;
        scope.from = c.from;
        scope.to = c.to;
        scope.department = c.department;
        scope.conditions = c.conditions;
        EXPECT_EQ(listed(scope), c.expected) << c.name;
    }
}

TEST_P(RegisterListTest, ARegisterOfBareDatesComparesTheDaysFirstMoments)
{
    RegisterDescription bare = DestructionRegister();
    // With this off, the end of the period is the last day's midnight instead of its 23:59:59.
    // From 1 June to 1 June then leaves just the row at 00:00:00, 阿莫西林.
    bare.dayBounds = false;
    const struct {
        QDate from, to;
        QStringList expected;
    } cases[] = {
        {june1, june1, {"阿莫西林"}},
        // Up to the last day's midnight: the first day whole, the last one's first moment.
        {june1, june1.addDays(1), {"阿莫西林", "布洛芬", "阿司匹林", "板蓝根", "维生素C"}},
        {june1.addDays(1), june1, {}},
    };
    for (const auto& c : cases) {
        RegisterListScope scope;
        scope.from = c.from;
        scope.to = c.to;
        RowSet rows(conn());
        ReadRegisterList(*dm, bare, scope, rows);
        QStringList names;
        for (int r = 0; r < rows.count(); ++r)
            names << rows.value(r, "YPMC").toString();
        EXPECT_EQ(names, c.expected) << c.from.toString().toStdString() << " " << c.to.toString().toStdString();
    }
}

TEST_P(RegisterListTest, EveryValueIsBoundAndNoneReachesTheText)
{
    RegisterListScope scope;
    scope.from = june1;
    scope.to = june1;
    // Spliced into the statement, the quote would close the string and the rest would hold for all
    // rows. Bound, it is merely a code that no department starts with.
    scope.department = QStringLiteral("01' or '1'='1");
    scope.conditions = {{QStringLiteral("药品名称"), QStringLiteral("包含"), QStringLiteral("x' or 1=1 --"),
                         QStringLiteral("x' or 1=1 --")}};
    const RegisterStatement s = RegisterListStatement(*dm, DestructionRegister(), scope);
    EXPECT_FALSE(s.sql.contains("1=1")) << s.sql.toStdString();
    // The year stands for the period's two dates, which must be bound like the rest.
    EXPECT_FALSE(s.sql.contains("2026")) << s.sql.toStdString();
    EXPECT_TRUE(s.sql.endsWith(" order by ID")) << s.sql.toStdString();
    EXPECT_TRUE(listed(scope).isEmpty());
}

TEST_P(RegisterListTest, ADeleteRemovesTheRowOfItsIdAlone)
{
    // The table assigned the ID, so it is looked up by name, which is unique among the seeded
    // rows.
    const qint64 id = db::scalar(conn(), "select ID from GSP_BFYPXHB where YPMC=:mc", {{"mc", QStringLiteral("布洛芬")}})
                          .toLongLong();
    DeleteRegisterRow(conn(), DestructionRegister(), id);
    // Six rows were seeded, so five must be left.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_BFYPXHB").toInt(), 5);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_BFYPXHB where ID=:id", {{"id", id}}).toInt(), 0);
}

INSTANTIATE_BOTH_KINDS(RegisterListTest);

}  // namespace
