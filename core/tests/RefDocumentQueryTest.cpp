/*
 * Checks the query behind the picker that lets one document refer to another: which documents it
 * offers, which columns it reads and shows, and when a chosen document is to be marked as copied.
 * A request fixes source, partner, mode and columns when the query is built; OpenList then applies
 * the filters on screen, while OpenNumber searches by number and sets most of them aside. Operator
 * rights come from the shared data module, so the tests change that between openings. Tests for
 * tables absent from the catalogue are skipped.
 */
#include "lists/RefDocumentQuery.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <stdexcept>

namespace {

// A fixed day keeps the results independent of the clock; the times of the seeded orders are
// chosen around it.
const QDate kToday(2024, 5, 6);

class RefDocumentQueryTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = kToday;
    }
    // An order header: number, department, supplier, approved, date-time, copied flag (null: none).
    void order(const QString& id, const QString& dept, const QString& partner, const QString& sh, const QString& rq,
               const QVariant& yy = QString("F"))
    {
        db::exec(conn(), "insert into DHD_ZB (ID, BMBM, DWBM, SH, RQ, YY, ZJE) values (:id, :bm, :dw, :sh, :rq, :yy, 12.5)",
                 {{"id", id}, {"bm", dept}, {"dw", partner}, {"sh", sh}, {"rq", rq}, {"yy", yy}});
    }
    // Each order differs in one respect that some filter must notice. D2 has no copied flag and
    // sits in the last second of the day, D3 is copied, D4 is not approved. D5 is one second too
    // early, D6 is the first second of tomorrow, and X1 is both old and copied.
    void orders()
    {
        order("D1", "01", "G1", "T", "2024-05-06 10:00:00");
        order("D2", "0101", "G2", "T", "2024-05-06 23:59:59", QVariant());
        order("D3", "02", "G1", "T", "2024-05-06 12:00:00", "T");
        order("D4", "01", "G1", "F", "2024-05-06 09:00:00");
        order("D5", "01", "G1", "T", "2024-05-05 23:59:59");
        order("D6", "03", "G1", "T", "2024-05-07 00:00:00");
        order("X1", "01", "G1", "T", "2023-01-01 08:00:00", "T");
    }
    static QStringList ids(RowSet& rows)
    {
        // The order of the rows is kept, so comparing with a list also checks the sorting.
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "ID").toString();
        return out;
    }
    // An operator with the department rights; a null text is the administrator.
    void operatorWithDepts(const QString& rights)
    {
        // Null and empty differ here. In the case tables {} is a null string and gives the
        // administrator, while "" is empty but not null and gives a clerk without any department.
        dm->LoginName = rights.isNull() ? "admin" : "clerk";
        dm->DeptRights = rights;
    }
    bool catalogued(const QString& table)
    {
        // Looking up the name throws for a table the catalogue lacks; turned into a bool, it lets
        // a test skip a source instead of failing.
        try {
            db::Name::table(conn(), table);
            return true;
        } catch (const db::DbError&) {
            return false;
        }
    }
    static RefPickRequest request(RefSource source, const QString& partner = {}, RefPickMode mode = RefPickMode::Plain,
                                  QList<RefColumn> columns = {{"ID", "单号", 16}, {"DWBM", "供货商", 10}})
    {
        return RefPickRequest{QString(), partner, source, std::move(columns), mode};
    }
};

}  // namespace

TEST_P(RefDocumentQueryTest, ListsApprovedDocumentsOfTheDaysDepartmentAndPartner)
{
    orders();
    struct Case {
        const char* what;
        QString rights;  // empty: the administrator
        QString dept;
        QString partner;
        bool limit;
        bool unreferenced;
        QDate from;
        QStringList expected;
    };
    // D1, D3, D2 is the order by time: 10:00, 12:00, 23:59:59. A chosen department works as a
    // prefix, so 01 brings in D2 from 0101, but rights are matched exactly, so '01','02' leaves D2
    // out. As a pattern "0_" would match 01, 0101 and 02; as plain text it matches none. The
    // partner counts only if the limit is on and a partner is given.
    const Case cases[] = {
        {"all departments, today, by time", {}, "%", {}, false, false, kToday, {"D1", "D3", "D2"}},
        {"an empty department is all", {}, "", {}, false, false, kToday, {"D1", "D3", "D2"}},
        {"01 with 0101", {}, "01", {}, false, false, kToday, {"D1", "D2"}},
        {"a code is a prefix, not a pattern", {}, "0_", {}, false, false, kToday, {}},
        {"only the operator's departments", "'01','02'", "%", {}, false, false, kToday, {"D1", "D3"}},
        {"no department right, nothing", "", "%", {}, false, false, kToday, {}},
        {"partner limit", {}, "%", "G1", true, false, kToday, {"D1", "D3"}},
        {"partner given, limit off", {}, "%", "G1", false, false, kToday, {"D1", "D3", "D2"}},
        {"limit without partner filters nothing", {}, "%", {}, true, false, kToday, {"D1", "D3", "D2"}},
        {"unreferenced only: null and F", {}, "%", {}, false, true, kToday, {"D1", "D2"}},
        {"whole days back to yesterday", {}, "%", {}, false, false, kToday.addDays(-1), {"D5", "D1", "D3", "D2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        operatorWithDepts(c.rights);
        RefDocumentQuery q(*dm, request(RefSource::DHD, c.partner));
        RowSet rows(conn());
        // The last two values are the first and last day. Both count in full, which is how D5 from
        // 23:59:59 yesterday gets in when the range starts a day earlier.
        q.OpenList(rows, {c.dept, c.limit, c.unreferenced, c.from, kToday});
        EXPECT_EQ(ids(rows), c.expected);
    }
}

TEST_P(RefDocumentQueryTest, NumberSearchDropsTheFiltersButKeepsRightsAndApproval)
{
    orders();
    // This number contains a real percent sign. Without it, a search for "D%" could not tell a
    // literal match from one that finds nothing.
    order("D%1", "01", "G1", "T", "2020-01-01 00:00:00");
    struct Case {
        const char* what;
        QString rights;
        QString number;
        QStringList expected;
    };
    // The number is a prefix: "D" finds every approved order starting with it. With right '01'
    // alone, D2 (0101), D3 (02) and D6 (03) drop out, and D4 stays away because approval is still
    // required.
    const Case cases[] = {
        {"any date, copied or not", {}, "D", {"D%1", "D1", "D2", "D3", "D5", "D6"}},
        {"letters in either case", {}, "d1", {"D1"}},
        {"a typed % matches itself", {}, "D%", {"D%1"}},
        {"other departments stay hidden", "'01'", "D", {"D%1", "D1", "D5"}},
        {"copied and old documents are found", "'01'", "X", {"X1"}},
        {"unapproved never", {}, "D4", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        operatorWithDepts(c.rights);
        // Partner G2 and the unreferenced mode are set on purpose: orders of G1 and the copied D3
        // must still be found, which shows that neither narrows a number search.
        RefDocumentQuery q(*dm, request(RefSource::DHD, "G2", RefPickMode::Unreferenced));
        RowSet rows(conn());
        q.OpenNumber(rows, c.number);
        QStringList found = ids(rows);
        // Sorted here because this test is about which documents are found, not their order. '%'
        // comes before the digits, hence D%1 stands first.
        found.sort();
        EXPECT_EQ(found, c.expected);
    }
}

TEST_P(RefDocumentQueryTest, ReadsOnlyTheCallersColumnsAndShowsCostTotalsOnlyWithTheRight)
{
    orders();
    // The columns test several things at once: "dwbm" is in the wrong case, ZHJ is marked
    // invisible, and ID is asked for although the query reads it anyway.
    RefDocumentQuery q(*dm, request(RefSource::DHD, {}, RefPickMode::Plain,
                                    {{"dwbm", "供货商", 10}, {"ZJE", "金额", 10, 2}, {"ZHJ", "合计", 10, 2, false}, {"ID", "单号"}}));
    RowSet rows(conn());
    q.OpenList(rows, {"%", false, false, kToday, kToday});
    QStringList read;
    // Upper case evens out the database kinds, as PostgreSQL folds unquoted names to lower case.
    for (const RowSet::Column& c : rows.columns())
        read << c.name.toUpper();
    // ID and RQ are read first whether asked for or not, and ID does not appear twice. An
    // invisible column is still read. The query's own column list keeps just the caller's four,
    // without the added RQ.
    EXPECT_EQ(read, (QStringList{"ID", "RQ", "DWBM", "ZJE", "ZHJ"}));
    ASSERT_EQ(q.columns().size(), 4);
    EXPECT_EQ(q.columns()[0].field, "DWBM") << "spelled as the catalogue has it";

    struct Case {
        RefSource source;
        bool hideCost;
        QString field;
        bool callerVisible;
        bool expected;
    };
    // For a cost column the HideCost setting overrules the caller both ways: ZHJ of RKD becomes
    // visible though the caller said no. Any other column follows the caller. ZJE is a cost in DHD
    // but not in XSD, so the decision depends on source and field together.
    QList<Case> cases = {
        {RefSource::DHD, true, "ZJE", true, false},   {RefSource::DHD, false, "ZJE", true, true},
        {RefSource::RKD, true, "ZSE", true, false},   {RefSource::RKD, false, "ZHJ", false, true},
        {RefSource::DHD, true, "DWMC", true, true},   {RefSource::DHD, false, "DWMC", false, false},
    };
    if (catalogued("XSD_ZB")) {
        cases.append({RefSource::XSD, true, "ZJE", true, true});
        cases.append({RefSource::XSD, false, "ZJE", false, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE((RefSourceOf(c.source).table.text() + " " + c.field).toStdString());
        dm->Settings.HideCost = c.hideCost;
        RefDocumentQuery cq(*dm, request(c.source, {}, RefPickMode::Plain, {{c.field, "x", 10, 2, c.callerVisible}}));
        EXPECT_EQ(cq.columns().value(0).visible, c.expected);
    }

    // Names are checked when the query is built, before any list is opened. The first is a plain
    // name the table lacks, the second no plain name. The extra parentheses keep the commas inside
    // the braces from splitting the macro's arguments.
    EXPECT_THROW((RefDocumentQuery{*dm, request(RefSource::DHD, {}, RefPickMode::Plain, {{"NOSUCH", "x"}})}), db::DbError);
    EXPECT_THROW((RefDocumentQuery{*dm, request(RefSource::DHD, {}, RefPickMode::Plain, {{"ID;drop", "x"}})}), db::DbError);
}

TEST_P(RefDocumentQueryTest, OnlyTheUnreferencedModeWithTheBoxTickedEarnsACopyMark)
{
    struct Case {
        RefPickMode mode;
        bool ticked;
        bool marked;
    };
    // Mode and tick must both be right; a ticked box in another mode earns nothing.
    const Case cases[] = {{RefPickMode::Unreferenced, true, true},
                          {RefPickMode::Unreferenced, false, false},
                          {RefPickMode::Plain, true, false},
                          {RefPickMode::TodayOnly, true, false}};
    for (const Case& c : cases) {
        RefDocumentQuery q(*dm, request(RefSource::YSD, "G1", c.mode));
        const std::optional<RefCopyMark> m = q.copyMark("Y1", c.ticked);
        EXPECT_EQ(m.has_value(), c.marked) << int(c.mode) << c.ticked;
        if (m) {
            EXPECT_EQ(*m, (RefCopyMark{RefSource::YSD, "Y1"}));
        }
    }
    RefDocumentQuery q(*dm, request(RefSource::YSD, "G1", RefPickMode::Unreferenced));
    EXPECT_FALSE(q.copyMark("", true)) << "no number, no mark";
    // The same source is accepted in plain mode above. The combination is refused at construction,
    // so a picker cannot open on a filter its table has no column for.
    EXPECT_THROW((RefDocumentQuery{*dm, request(RefSource::RKD, "G1", RefPickMode::Unreferenced)}), std::invalid_argument)
        << "a stock-in keeps no copied flag";
}

TEST_P(RefDocumentQueryTest, TransfersAreListedByTheSendingDepartment)
{
    if (!catalogued("DBD_ZB"))
        GTEST_SKIP() << "DBD_ZB is not in the catalogue yet";
    // Each transfer has 01 or its sub-department on one side and 02 on the other, in opposite
    // directions. Reading DRBMBM instead of DCBMBM would swap both results below.
    db::exec(conn(), "insert into DBD_ZB (ID, DRBMBM, DCBMBM, SH, RQ) values ('T1', '02', '0101', 'T', '2024-05-06 08:00:00'), "
                     "('T2', '01', '02', 'T', '2024-05-06 09:00:00')");
    RefDocumentQuery q(*dm, request(RefSource::DBD, {}, RefPickMode::Plain, {{"ID", "单号"}}));
    RowSet rows(conn());
    q.OpenList(rows, {"01", false, false, kToday, kToday});
    EXPECT_EQ(ids(rows), QStringList{"T1"});
    // The rights change after q was built and still take effect, so they are read at each opening
    // and not stored in the query.
    operatorWithDepts("'02'");
    q.OpenNumber(rows, "T");
    EXPECT_EQ(ids(rows), QStringList{"T2"});
}

TEST_P(RefDocumentQueryTest, EverySourceIsCataloguedWithTheColumnsThePickerReads)
{
    QStringList missing;
    for (const RefSourceInfo& s : RefSources()) {
        // The addresses are compared, so the lookup must give back this very entry. An enum value
        // added without its row in the same place would show up here.
        EXPECT_EQ(&RefSourceOf(s.source), &s) << "the table is in the order of RefSource";
        if (!catalogued(s.table.text())) {
            missing << s.table.text();
            continue;
        }
        SCOPED_TRACE(s.table.text().toStdString());
        // These are the columns the filters rest on, whatever the caller asks to see; YY is needed
        // just where the source keeps a copied flag.
        QStringList needed{"ID", "RQ", "SH", s.deptColumn.text()};
        if (s.copyFlag)
            needed << "YY";
        for (const QString& column : needed)
            EXPECT_NO_THROW(db::Name::column(conn(), s.table, column)) << column.toStdString();
    }
    // Skipped at the end and not at the first gap, so the sources already catalogued have been
    // checked by then.
    if (!missing.isEmpty())
        GTEST_SKIP() << "not in the catalogue yet: " << missing.join(", ").toStdString();
}

INSTANTIATE_BOTH_KINDS(RefDocumentQueryTest);
