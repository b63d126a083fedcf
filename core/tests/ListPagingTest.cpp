/*
 * Tests what the list windows rest on: reading a table page by page, search filters, proposing the
 * next code, warnings about codes in use, barcode and ID number checks, the category tree and
 * delayed calls. The database tests share the ListPagingDb fixture, which runs them on both
 * database kinds; they insert their own rows and compare the codes that come back. The other tests
 * need no connection and work through tables of input and expected result. Where a function may
 * ask or warn, a ScriptedPrompter answers in place of a person and keeps the texts for checking.
 */
#include "catalogue/AccountSetBuilder.h"
#include "lists/ListPaging.h"
#include "db/RowSet.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "ui/BLL_2.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <sqlite3.h>

namespace {

// Base of the database tests. Its helpers insert a medicine and read back the codes of a result,
// so a test can state its rows and its expectation in a few words.
class ListPagingDb : public testkit::BothKinds {
protected:
    ListPagingDb() : BothKinds(testkit::Contents::SystemTables) {}
    void drug(const QString& bm, const QString& mc, const QString& tm = {}, const QString& lb = {},
              const QString& qy = "T", const QVariant& bj = {})
    {
        // An empty barcode or category is stored as NULL, not as an empty text; the category tree
        // test relies on this for its medicine without a category.
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, TM, LB, QY_FLAG, BJ) VALUES (:bm, :mc, :tm, :lb, :qy, :bj)",
                 {{"bm", bm}, {"mc", mc}, {"tm", tm.isEmpty() ? QVariant() : tm}, {"lb", lb.isEmpty() ? QVariant() : lb},
                  {"qy", qy}, {"bj", bj}});
    }
    QStringList codes(RowSet& rows)
    {
        // Reads the rows in their present order, so comparing the list checks the sorting as well.
        // The query must have selected BM.
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << rows.value(i, "BM").toString();
        return out;
    }
};

}  // namespace

TEST_P(ListPagingDb, PagesByKeyAndCountsOnce)
{
    // Codes D001 to D045, padded with zeros so that text order is number order. The first 30 are
    // in category 01, the other 15 in 02.
    for (int i = 1; i <= 45; ++i)
        drug(QStringLiteral("D%1").arg(i, 3, 10, QChar('0')), "x", {}, i <= 30 ? "01" : "02");
    RowSet rows(conn());
    // Starting at -1 shows whether the call wrote the counts: 45 rows at 20 a page make 3 pages.
    int pages = -1, records = -1;
    OpenPagedQuery(rows, "BM_YP", "BM", "BM, MC", {}, 20, 1, pages, records);
    EXPECT_EQ(rows.count(), 20);
    EXPECT_EQ(codes(rows).first(), "D001");
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(records, 45);
    OpenPagedQuery(rows, "BM_YP", "BM", "BM, MC", {}, 20, 2, pages, records);
    EXPECT_EQ(codes(rows).first(), "D021") << "page 2 starts above the largest key of page 1";
    EXPECT_EQ(codes(rows).last(), "D040");
    OpenPagedQuery(rows, "BM_YP", "BM", "BM, MC", {}, 20, 3, pages, records);
    EXPECT_EQ(rows.count(), 5);

    // A bound condition serves the page and its sub-query alike.
    SqlFilter lb{"LB=:lb", {{"lb", "01"}}};
    // The 30 rows of category 01 fill one page of 20, so page 2 holds the last ten, D021 to D030.
    OpenPagedQuery(rows, "BM_YP", "BM", "BM", lb, 20, 2, pages, records);
    EXPECT_EQ(codes(rows), QStringList({"D021", "D022", "D023", "D024", "D025", "D026", "D027", "D028", "D029", "D030"}));
    EXPECT_EQ(records, 30);
    EXPECT_EQ(pages, 2);

    // Past the end: empty, both counts 0.
    OpenPagedQuery(rows, "BM_YP", "BM", "BM", lb, 20, 3, pages, records);
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(records, 0);

    // No paging: every row, the counts untouched.
    pages = 7, records = 8;
    // A page size of 0 switches paging off. The counts are set to 7 and 8 first to prove that the
    // call leaves them alone.
    OpenPagedQuery(rows, "BM_YP", "BM", "BM", {}, 0, 1, pages, records);
    EXPECT_EQ(rows.count(), 45);
    EXPECT_EQ(pages, 7);
    EXPECT_EQ(records, 8);

    // Paging by offset accepts any order, here descending: page 1 is D030 to D011, so page 2
    // begins at D010.
    OpenPagedQueryOffset(rows, "BM_YP", "BM DESC", "BM", lb, 20, 2, pages, records);
    EXPECT_EQ(codes(rows).first(), "D010");
    EXPECT_EQ(rows.count(), 10);
    EXPECT_EQ(records, 30);

    // A table named at run time comes through the catalogue, which refuses what is no name.
    EXPECT_THROW(OpenPagedQuery(rows, db::Name::table(conn(), "BM_YP; DROP TABLE BM_YP"), "BM", "BM", {}, 20, 1, pages,
                                records),
                 db::DbError);
}

// Reading all keys at once is another way to the same pages, so the keyset result serves as the
// yardstick for rows, counts and columns alike.
TEST_P(ListPagingDb, KeysReadAtOnceGiveThePagesAndCountsOfKeysetPaging)
{
    // The codes fall as i rises, from D0993 down to D0685, so rows that came back in insertion
    // order would be noticed.
    for (int i = 1; i <= 45; ++i)
        drug(QStringLiteral("D%1").arg(1000 - i * 7, 4, 10, QChar('0')), i % 3 ? "阿莫西林" : "布洛芬", {}, i <= 30 ? "01" : "02");
    // No condition, a plain one, a text search and one that matches nothing; the last must give
    // empty pages and counts of 0 on both ways.
    const QList<SqlFilter> conditions{
        {},
        {"LB=:lb", {{"lb", "01"}}},
        ContainsTextFilter(conn().dialect(), {"MC"}, "莫西林"),
        {"MC=:mc", {{"mc", "none"}}},
    };
    // Keys enough for every match, and too few (then it pages by keyset after all).
    for (int c = 0; c < conditions.size(); ++c)
        for (const int keysAtOnce : {1000, 10})
            for (const int pageNo : {1, 2, 3, 9}) {
                RowSet plain(conn()), once(conn());
                // Each way gets its own counters, so a value left by one call cannot pass for the
                // result of the other.
                int pages = -1, records = -1, oncePages = -1, onceRecords = -1;
                OpenPagedQuery(plain, "BM_YP", "BM", "BM, MC", conditions[c], 13, pageNo, pages, records);
                // With 1000 keys every match fits. With 10 the matches of each condition but the
                // empty one are too many. Page 9 lies past the end for all of them, as 45 rows at
                // 13 a page make 4 pages.
                OpenPagedQuery(once, "BM_YP", "BM", "BM, MC", conditions[c], 13, pageNo, oncePages, onceRecords, keysAtOnce);
                const std::string where = "condition " + std::to_string(c) + ", keys " + std::to_string(keysAtOnce) +
                                          ", page " + std::to_string(pageNo);
                EXPECT_EQ(codes(once), codes(plain)) << where;
                EXPECT_EQ(onceRecords, records) << where;
                EXPECT_EQ(oncePages, pages) << where;
                // The column order must be the caller's: a key column added in front would shift
                // MC for code that reads by position.
                EXPECT_EQ(once.columnIndex("MC"), 1) << where;
            }
    QVariantList keys;
    // Category 02 has exactly 15 rows, so a limit of 15 is just enough and 14 is one too few. The
    // result tells whether the list is complete.
    EXPECT_TRUE(ReadKeysUpTo(conn(), {"SELECT BM FROM BM_YP WHERE LB=:lb", {{"lb", "02"}}}, 15, keys));
    EXPECT_EQ(keys.size(), 15);
    EXPECT_EQ(keys.first().toString(), "D0685") << "in key order";
    EXPECT_FALSE(ReadKeysUpTo(conn(), {"SELECT BM FROM BM_YP WHERE LB=:lb", {{"lb", "02"}}}, 14, keys));
    EXPECT_EQ(keys.size(), 15) << "one more than the limit tells there are more";
    // Two characters are too few for reading keys at once, three are enough; 0 stands for paging
    // by keyset.
    EXPECT_EQ(SearchKeysAtOnce("AM"), 0);
    EXPECT_EQ(SearchKeysAtOnce("药😀"), 0) << "two characters, though three UTF-16 units";
    EXPECT_GT(SearchKeysAtOnce("AMX"), 0);
}

TEST_P(ListPagingDb, KeysAreReadSeriallyOnPostgreSQL)
{
    // The odd numbers carry the searched name, so 15 keys from D0001 to D0029 are expected.
    for (int i = 0; i < 30; ++i)
        drug(QStringLiteral("D%1").arg(i, 4, 10, QChar('0')), i % 2 ? "阿莫西林" : "布洛芬");
    const SqlFilter matching{"SELECT BM FROM BM_YP WHERE MC=:mc", {{"mc", "阿莫西林"}}};
    const bool pg = conn().kind() == db::Kind::PostgreSQL;
    // Workers cost nothing now and rows much, so every scan that may run in parallel gets them.
    const QList<QPair<QString, int>> costs{
        {"parallel_setup_cost", 0}, {"parallel_tuple_cost", 0}, {"min_parallel_table_scan_size", 0}, {"cpu_tuple_cost", 1}};
    // These settings exist on PostgreSQL only; on SQLite the test checks just the keys.
    if (pg)
        for (const auto& [setting, value] : costs)
            conn().execute("SET " + setting + " = " + QString::number(value));
    // The read runs with the costs that favour workers, so the order and number of keys are tested
    // under the very condition that could disturb them.
    QVariantList keys;
    EXPECT_TRUE(ReadKeysUpTo(conn(), matching, 100, keys));
    ASSERT_EQ(keys.size(), 15);
    EXPECT_EQ(keys.first().toString(), "D0001");
    EXPECT_EQ(keys.last().toString(), "D0029");
    if (pg) {
        // Takes the filter by value, since it rewrites the text; the caller's statement stays
        // bound and can be used again.
        auto plan = [&](SqlFilter f) {
            // The plan for the very values: they stand as literals in the text.
            for (const auto& p : f.params)
                f.sql.replace(":" + p.first, "'" + p.second.toString() + "'");
            // Under EXPLAIN the planner describes the statement without running it. A Gather node
            // is where the rows of parallel workers come together, so its absence means a serial
            // plan.
            db::Query q(conn(), "EXPLAIN " + f.sql);
            q.exec();
            QString text;
            while (q.next())
                text += q.value(0).toString() + u'\n';
            return text;
        };
        // The control: the plain statement must get a parallel plan here, or the missing Gather in
        // the next check would prove nothing.
        const QString plainPlan = plan(matching);
        EXPECT_TRUE(plainPlan.contains("Gather")) << "the setting is in force: " << plainPlan.toStdString();
        const QString keysPlan = plan(KeysUpToStatement(conn().dialect(), matching, 100));
        EXPECT_FALSE(keysPlan.contains("Gather")) << keysPlan.toStdString();
        // The settings belong to the session, so they are put back before the connection is used
        // for anything else.
        for (const auto& cost : costs)
            conn().execute("RESET " + cost.first);
    }
}

TEST(ListPagingPager, ButtonsAndLabel)
{
    QPushButton first, prior, next, last;
    QLabel info;
    // The page size, page number, page count and record count go in; the rest is what the buttons
    // and the label must show.
    struct Case {
        int size, no, count, records;
        bool back, forward, shown;
    };
    // A size of 0 means no paging: everything is off although five pages are given. The others are
    // a single page, the first, the last, a middle one, and page 3 of an empty result, where
    // neither direction may be open.
    const Case cases[] = {
        {0, 1, 5, 100, false, false, false}, {20, 1, 1, 5, false, false, true}, {20, 1, 5, 90, false, true, true},
        {20, 5, 5, 90, true, false, true},   {20, 3, 5, 90, true, true, true},  {20, 3, 0, 0, false, false, true},
    };
    for (const Case& c : cases) {
        // Sets the two outer buttons to the opposite of what is expected, so a pager that leaves
        // them untouched fails.
        first.setEnabled(!c.back), last.setEnabled(!c.forward);
        UpdatePager(&first, &prior, &next, &last, &info, c.size, c.no, c.count, c.records);
        EXPECT_EQ(first.isEnabled(), c.back) << c.no << "/" << c.count;
        EXPECT_EQ(prior.isEnabled(), c.back) << c.no << "/" << c.count;
        EXPECT_EQ(next.isEnabled(), c.forward) << c.no << "/" << c.count;
        EXPECT_EQ(last.isEnabled(), c.forward) << c.no << "/" << c.count;
        EXPECT_EQ(!info.isHidden(), c.shown);
    }
    // The text of the last case: the page number is shown as passed, even with no pages.
    EXPECT_EQ(info.text(), QStringLiteral("第3页 共0页 记录总数：0"));
}

TEST(ListPagingSearch, WhereClause)
{
    // The leading AND gives way to where, and the blank after it stays, which explains the two
    // blanks in the first result. Empty or blank input gives no clause at all, so the result can
    // be appended to a statement as it is.
    const QPair<QString, QString> cases[] = {
        {"  AND BM='1'", " where  BM='1'"}, {"", ""}, {"   ", ""}, {"android=1", " where roid=1"}, {"x=1", " where x=1"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(BuildWhereClause(in), out) << in.toStdString();
}

TEST(ListPagingSearch, CaptionsAndFilterText)
{
    QComboBox combo;
    // An entry from before, to prove that filling replaces the list and does not add to it: the
    // count must be 10, not 11.
    combo.addItem("old");
    FillPartnerSearchFields(&combo, 1);
    EXPECT_EQ(combo.count(), 10);
    EXPECT_EQ(combo.currentText(), QStringLiteral("全部"));
    EXPECT_EQ(combo.itemText(9), QStringLiteral("状态"));
    // The captions depend on the partner kind: kind 1 ends in the state, kind 2 in the birthday,
    // and kind 0 has the eight common entries.
    EXPECT_EQ(PartnerSearchCaptions(2).last(), QStringLiteral("生日"));
    EXPECT_EQ(PartnerSearchCaptions(0).size(), 8);
    FillDrugSearchFields(&combo);
    EXPECT_EQ(combo.count(), 11);
    EXPECT_EQ(combo.itemText(10), QStringLiteral("货位编号"));

    // Building a filter needs only the dialect, not an open connection.
    const db::Dialect d(db::Kind::SQLite);
    // An empty search text and an unknown caption both give an empty filter, that is no
    // restriction; neither is an error.
    EXPECT_TRUE(BuildPartnerFilter(d, "名称", "", {}, 0).isEmpty());
    EXPECT_TRUE(BuildPartnerFilter(d, "不知道", "x", {}, 0).isEmpty());
    // The typed text 50%_' becomes %50\%\_'%: the outer wildcards are the search's own, the inner
    // ones are escaped, and the quote needs nothing because the text travels as a bound value.
    SqlFilter one = BuildDrugFilter(d, "批准文号", "50%_'", "a");
    EXPECT_EQ(one.sql, "a.PZWH LIKE :flt_0 ESCAPE '\\'");
    ASSERT_EQ(one.params.size(), 1);
    EXPECT_EQ(one.params[0].second.toString(), "%50\\%\\_'%") << "typed wildcards are escaped, quotes stay values";
    // One value for each searchable column: the eleven captions less the entry for all.
    EXPECT_EQ(BuildDrugFilter(d, "全部", "x").params.size(), 10);
    // "全部" over the kind's columns; the single kind columns work whatever the kind.
    EXPECT_TRUE(BuildPartnerFilter(d, "全部", "x", {}, 1).sql.contains("STATE"));
    EXPECT_FALSE(BuildPartnerFilter(d, "全部", "x", {}, 0).sql.contains("CARD"));
    EXPECT_EQ(BuildPartnerFilter(d, "全部", "x", {}, 2).params.size(), 8);
    EXPECT_EQ(BuildPartnerFilter(d, "生日", "05", {}, 0).sql, "SR LIKE :flt_0 ESCAPE '\\'");
    // An alias such as "a;b" no longer builds: see SqlTextTest for the rule.
}

TEST_P(ListPagingDb, PartnersAndDrugsFound)
{
    // P1 and P3 share a name but not a kind, and the 100 in P1's name is the phone number of P2.
    // The searches below have to tell them apart.
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, DH) VALUES ('P1', 'O''Brien 100%', 1, '555'), "
                     "('P2', 'Other', 1, '100'), ('P3', 'O''Brien', 2, NULL)");
    RowSet rows(conn());
    OpenPartnersFiltered(rows, "全部", "", 1);
    EXPECT_EQ(codes(rows), QStringList({"P1", "P2"})) << "empty text lists every partner of the kind";
    // Matches whatever the case, and the quote in the text does no harm. P3 has the same name
    // without the 100%, and is of another kind besides.
    OpenPartnersFiltered(rows, "全部", "o'brien 100%", 1);
    EXPECT_EQ(codes(rows), QStringList({"P1"}));
    // As a wildcard, 0% would find P2 as well, by its phone number 100.
    OpenPartnersFiltered(rows, "全部", "0%", 1);
    EXPECT_EQ(codes(rows), QStringList({"P1"})) << "% typed is a character, not a wildcard";
    // A search in one column: P1 has 100 in its name, but only P2 has it as the phone number.
    OpenPartnersFiltered(rows, "电话", "100", 1);
    EXPECT_EQ(codes(rows), QStringList({"P2"}));

    // Five medicines more than one search returns, to show the limit.
    for (int i = 1; i <= 55; ++i)
        drug(QStringLiteral("A%1").arg(i, 2, 10, QChar('0')), "aspirin");
    // B1 is not in use (QY_FLAG F) and has a barcode; B2 is in use but marked hidden by the * in
    // BJ. Each of the following searches therefore leaves out one or the other.
    drug("B1", "Boric", "6901234567892", {}, "F");
    drug("B2", "Boric 2", {}, {}, "T", "*");
    SearchDrugs(rows, "全部", "", 0, false);
    EXPECT_EQ(rows.count(), 50) << "at most 50";
    SearchDrugs(rows, "名称", "BORIC", 0, false);
    EXPECT_EQ(codes(rows), QStringList({"B1", "B2"}));
    SearchDrugs(rows, "名称", "boric", 0, true);
    EXPECT_EQ(codes(rows), QStringList({"B1"})) << "hidden medicines need SEE_ALL_YP";
    SearchDrugs(rows, "名称", "boric", 2, false);
    EXPECT_EQ(codes(rows), QStringList({"B2"})) << "mode 2: in use only";
    // Loads both Boric rows first, because mode 1 does not search the table anew but narrows the
    // rows held from the last search.
    SearchDrugs(rows, "全部", "boric", 0, false);
    SearchDrugs(rows, "条码", "69012", 1, false);
    EXPECT_EQ(codes(rows), QStringList({"B1"})) << "mode 1 filters what is held";
    // An empty text in mode 1 lifts the filter: both rows are back, so they had been hidden and
    // not removed.
    SearchDrugs(rows, "条码", "", 1, false);
    EXPECT_EQ(rows.count(), 2);
    // Rows a report appended in memory are filtered as well.
    const int added = rows.Append();
    rows.setValue(added, "BM", "N1");
    rows.setValue(added, "MC", "new");
    SearchDrugs(rows, "名称", "boric", 1, false);
    EXPECT_EQ(codes(rows), QStringList({"B1", "B2"})) << "an appended row that does not match is hidden too";
}

TEST_P(ListPagingDb, NextCodeCases)
{
    db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL) VALUES ('01', 'a', '*'), ('0101', 'b', '01'), ('0102', 'c', '01'),"
                     " ('02', 'd', '*'), ('0299', 'e', '02'), ('03', 'f', '*'), ('03x', 'g', '03')");
    // Code 010103 begins with 01 but is filed under 05, so the proposals must go by the category
    // column and not by the digits of the code.
    drug("010099", "x", {}, "01");
    drug("010103", "x", {}, "05");
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX) VALUES ('10005', 'p', 1), ('20009', 'q', 2)");
    // The code is the proposal already in the field, the prefix is the value looked for in the
    // scope column, and first is the suffix used when nothing is there yet.
    struct Case {
        QString code, prefix, first;
        db::Name table;
        QString scope, expected;
    };
    const Case cases[] = {
        {"", "04", "0001", "BM_YP", "lb", "040001"},        // nothing in scope: prefix + first suffix
        {"", "01", "0001", "BM_YP", "lb", "010100"},        // the largest 010099
        {"010105", "05", "0001", "BM_YP", "lb", "010106"},  // a proposal above the largest counts
        {"", "0_", "0001", "BM_YP", "lb", "0_0001"},        // a typed wildcard in the prefix matches itself only
        {"", "02", "01", "BM_YPLB", "fl", "02100"},         // 0299 under prefix 02 outgrows its width
        {"", "01", "01", "BM_YPLB", "fl", "0103"},
        {"", "*", "01", "BM_YPLB", "fl", "04"},             // top level: the whole code is the number
        {"", "03", "01", "BM_YPLB", "fl", ""},              // rest "x" is no number
        {"", "1", "0001", "BM_WLDW", "dwlx", "10006"},      // partner kind compared as a number
        {"", "", "1", "BM_WLDW", "", "20010"},              // no scope
    };
    for (const Case& c : cases) {
        // NextCode reads the code as a proposal and writes its answer back to it, so it works on a
        // copy and the table stays constant.
        QString code = c.code;
        NextCode(conn(), code, c.prefix, c.first, c.table, c.scope);
        EXPECT_EQ(code, c.expected) << c.table.text().toStdString() << " " << c.scope.toStdString() << " "
                                    << c.prefix.toStdString();
    }
    QString code;
    // The scope is the name of a column, so an unknown one is refused instead of reaching the SQL
    // text.
    EXPECT_THROW(NextCode(conn(), code, "1", "1", "BM_YP", "nope"), std::invalid_argument);

    // Empties the table, so that the top level has no largest code to count from.
    db::exec(conn(), "DELETE FROM BM_YPLB");
    NextCode(conn(), code, "*", "01", "BM_YPLB", "fl");
    EXPECT_EQ(code, "01") << "prefix * and no rows: the first suffix alone";

    // The next code of the scope is taken outside it: none.
    db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL) VALUES ('0101', 'a', '01'), ('0102', 'b', 'zz')");
    // The code still holds 01 from the previous call and would count as a proposal. In scope 01
    // the largest is 0101, so the next would be 0102, but that code is already used under zz, and
    // the answer stays empty.
    code.clear();
    NextCode(conn(), code, "01", "01", "BM_YPLB", "fl");
    EXPECT_EQ(code, "");
}

TEST_P(ListPagingDb, CodeInUseNamesTheFirstTable)
{
    // The warning names the table by its display name, so the catalogue has to be copied in before
    // the check.
    AccountSetBuilder(conn(), Catalogue::builtIn(), [](const QString&) { return false; }).CopyCatalogue();
    testkit::ScriptedPrompter prompter;
    // The quote in the code must not break the statement. A code found nowhere gives false and no
    // message, so the count of 1 below comes from Y1 alone.
    EXPECT_FALSE(WarnIfCodeInUse(conn(), "BM", "nothing'", "药品"));
    drug("Y1", "x");
    EXPECT_TRUE(WarnIfCodeInUse(conn(), "BM", "Y1", "药品"));
    ASSERT_EQ(prompter.count(), 1);
    // Read from the catalogue, not written out here, so the test still holds if the display name
    // changes.
    const QString name =
        db::scalar(conn(), "SELECT DisplayName FROM GG_TB_ZB WHERE TableName='BM_YP'").toString();
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("该[药品]在[%1]中已使用，不能删除！").arg(name));
    EXPECT_EQ(prompter.prompts()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(prompter.prompts()[0].flags, 0x30u);
}

// Inside a posting the checks keep their message for the window to show after the rollback.
TEST_P(ListPagingDb, InsideAPostingCodeChecksKeepTheirMessage)
{
    AccountSetBuilder(conn(), Catalogue::builtIn(), [](const QString&) { return false; }).CopyCatalogue();
    drug("Y1", "other drug", "6901234567892");
    testkit::ScriptedPrompter prompter;
    // Passing one of these as the last argument turns a check from asking into noting: the text,
    // caption and flags are kept for the caller.
    PendingMessage inUse, question;
    QMap<QString, QVariant> row{{"BM", "N1"}, {"GG", ""}};
    {
        // The transaction lives only in this block, and the prompts are counted while it is open:
        // a message box here would hold the database's locks until somebody answered.
        db::Transaction t(conn());
        EXPECT_TRUE(WarnIfCodeInUse(conn(), "BM", "Y1", QStringLiteral("药品"), &inUse));
        EXPECT_TRUE(CheckBarcodeInLibrary(conn(), row, "BM_YP", "6901234567892", "/nowhere/lib.db", &question))
            << "the question's default answer, No";
        EXPECT_EQ(prompter.count(), 0);
    }
    // Only now, with the transaction over, are the kept messages looked at, just as a window would
    // show them.
    EXPECT_TRUE(inUse.text.startsWith(QStringLiteral("该[药品]在["))) << inUse.text.toStdString();
    EXPECT_EQ(inUse.caption, QStringLiteral("提示："));
    EXPECT_EQ(inUse.flags, 0x30u);
    EXPECT_EQ(question.text, QStringLiteral("该条码已被[other drug(Y1)]使用，您确信输入正确吗?"));
    EXPECT_EQ(question.flags, 0x124u);
}

TEST_P(ListPagingDb, BarcodeAndApprovalNumberLookups)
{
    // The library file lives in a directory of its own that is removed with the test.
    QTemporaryDir dir;
    // An empty name gives the default file, a bare name gets the data folder and the ending .db,
    // and an absolute path is taken as it is.
    const QString lib = BarcodeLibraryPath(dir.path(), "");
    EXPECT_EQ(lib, dir.path() + "/data/DB_Codebar.db");
    EXPECT_EQ(BarcodeLibraryPath("/p", "lib"), "/p/data/lib.db");
    EXPECT_EQ(BarcodeLibraryPath("/p", "/x/lib.sqlite"), "/x/lib.sqlite");
    // SQLite creates a missing file but not a missing folder, so the data folder has to exist
    // before the library is opened.
    QDir(dir.path()).mkpath("data");
    {
        // Made as another program makes it: a plain file in rollback-journal mode.
        sqlite3* l = nullptr;
        ASSERT_EQ(sqlite3_open_v2(lib.toUtf8().constData(), &l, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(l,
                               "CREATE TABLE CodeBar (TM TEXT, MC TEXT, GG TEXT, SCCJ TEXT, other TEXT);"
                               "INSERT INTO CodeBar VALUES ('6901234567892', 'lib name', '10mg', 'maker', 'z');"
                               "CREATE TABLE BWM (PZWH TEXT, MC TEXT, SCCJ TEXT);"
                               "INSERT INTO BWM VALUES ('国药准字H12345678', 'bwm name', 'bwm maker');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(l);
        sqlite3_close(l);
    }
    // Y1 holds the same barcode as the library entry, so the question about a duplicate comes
    // before the lookup. Y2's code is only 12 characters long.
    drug("Y1", "other drug", "6901234567892");
    drug("Y2", "short", "690123456789");

    testkit::ScriptedPrompter prompter;
    // The row being edited: MC is filled, GG is empty and SCCJ is null. The lookup may fill the
    // last two and must leave the first alone.
    QMap<QString, QVariant> row{{"BM", "N1"}, {"MC", "mine"}, {"GG", ""}, {"SCCJ", QVariant()}, {"TM", ""}};
    // The answer is queued before the call. No gives true, and GG is still empty afterwards: the
    // library was not consulted.
    prompter.answerNo();
    EXPECT_TRUE(CheckBarcodeInLibrary(conn(), row, "BM_YP", "6901234567892", lib)) << "No to the question";
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("该条码已被[other drug(Y1)]使用，您确信输入正确吗?"));
    EXPECT_EQ(prompter.prompts()[0].flags, 0x124u);
    EXPECT_EQ(row["GG"].toString(), "");

    prompter.answerYes();
    EXPECT_TRUE(CheckBarcodeInLibrary(conn(), row, "BM_YP", "6901234567892", lib)) << "Yes goes on to the library";
    EXPECT_EQ(row["MC"].toString(), "mine") << "only empty columns are filled";
    EXPECT_EQ(row["GG"].toString(), "10mg");
    EXPECT_EQ(row["SCCJ"].toString(), "maker");
    // The library's table has a column that the row lacks; a lookup fills the row's own columns
    // and adds none.
    EXPECT_FALSE(row.contains("OTHER"));

    // 12 characters: the question, no lookup.
    prompter.clear();
    QMap<QString, QVariant> r2{{"BM", "N2"}, {"GG", ""}};
    prompter.answerYes();
    EXPECT_FALSE(CheckBarcodeInLibrary(conn(), r2, "BM_YP", "690123456789", lib));
    EXPECT_EQ(prompter.count(), 1);
    // The row itself is no duplicate; a new row (no code) is not asked.
    QMap<QString, QVariant> self{{"BM", "Y1"}, {"GG", ""}};
    EXPECT_TRUE(CheckBarcodeInLibrary(conn(), self, "BM_YP", "6901234567892", lib));
    QMap<QString, QVariant> fresh{{"BM", ""}, {"GG", ""}};
    EXPECT_FALSE(CheckBarcodeInLibrary(conn(), fresh, "BM_YP", "6901234567899", lib));
    EXPECT_EQ(prompter.count(), 1);
    // No library file: no result.
    EXPECT_FALSE(CheckBarcodeInLibrary(conn(), fresh, "BM_YP", "6901234567892", dir.path() + "/none.db"));

    // The approval number is looked up in the table BWM, and the row's empty SCCJ takes the maker
    // found there.
    QMap<QString, QVariant> a{{"BM", ""}, {"SCCJ", ""}};
    EXPECT_TRUE(CheckApprovalNoInLibrary(conn(), a, "BM_YP", QStringLiteral("国药准字H12345678"), lib));
    EXPECT_EQ(a["SCCJ"].toString(), "bwm maker");
    // The length counts GBK bytes: 国药准字H12345678 is 17; 14 bytes get no lookup.
    EXPECT_FALSE(CheckApprovalNoInLibrary(conn(), a, "BM_YP", "H1234567890123", lib));
    EXPECT_FALSE(CheckApprovalNoInLibrary(conn(), a, "BM_YP", "H12345678901234", lib)) << "15 bytes, not in the library";

    // The shipped library is only read: it stays in its rollback-journal mode, with no journal files beside it.
    EXPECT_FALSE(QFileInfo::exists(lib + "-wal"));
    {
        // Opened anew and read-only, to ask the file itself for its journal mode; delete is
        // SQLite's name for the plain rollback journal.
        sqlite3* l = nullptr;
        ASSERT_EQ(sqlite3_open_v2(lib.toUtf8().constData(), &l, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(l, "PRAGMA journal_mode", -1, &q, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "delete");
        // The statement has to be finalized before the connection is closed: sqlite3_close refuses
        // while one is still open.
        sqlite3_finalize(q);
        sqlite3_close(l);
    }
    // A library without the table finds nothing.
    QFile::remove(lib);
    {
        // Puts an empty database at the same path, so the file exists but has no CodeBar table.
        // The block ends before the lookup, so this connection is gone by then.
        db::Connection empty;
        db::ConnectParams p;
        p.file = lib;
        empty.open(p);
    }
    EXPECT_FALSE(CheckBarcodeInLibrary(conn(), fresh, "BM_YP", "6901234567892", lib));
}

TEST(ListPagingCodes, Ean13CheckDigit)
{
    // In the first number the twelve digits, weighted 1 and 3 in turn, add up to 128, so 2 is
    // missing to the next ten and is the check digit. The rest have a wrong digit, a wrong length
    // or a character that is no digit.
    const QPair<QString, bool> cases[] = {
        {"6901234567892", true},
        {"4006381333931", true},
        {"6901234567893", false},
        {"690123456789", false},
        {"69012345678a2", false},
        {"6901234567892\n", false},  // a final line break is not a digit
        {"6901234567892\r\n", false},
        {"\n6901234567892", false},
        {"6901234567892 ", false},
        {"69012345678920", false},
        {"", false},
    };
    for (const auto& [code, valid] : cases)
        EXPECT_EQ(IsValidEan13(code), valid) << code.toStdString();
}

// The shop's own barcodes: "20", the code fitted to ten characters, the check digit.
TEST(InStoreBarcodes, CodesAndCheckDigits)
{
    // For 123 the body is 20 and 1230000000. The weighted sum is 2 + 1 + 2 x 3 + 3 = 12, so the
    // check digit is 8.
    const struct {
        const char* medicine;
        const char* barcode;
    } codes[] = {
        {"123", "2012300000008"},
        {"12345678901234", "2012345678903"},  // cut after the tenth character
        {"8", "2080000000000"},               // weighted sum 10: the digit is 0, not 10
        {"A123", "A123"},                     // a non-digit keeps the code itself
        {"12345678A", "12345678A"},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.medicine);
        const QString barcode = InStoreBarcode(QString::fromUtf8(c.medicine));
        EXPECT_EQ(barcode, QString::fromUtf8(c.barcode));
        // Codes with a letter come back as they are and are no EAN-13, so only the barcodes really
        // built are checked against IsValidEan13.
        if (barcode.startsWith(QLatin1String("20")) && barcode.size() == 13) {
            EXPECT_TRUE(IsValidEan13(barcode));
        }
    }
    // Exactly twelve ASCII digits are accepted; eleven, thirteen, a letter or the full-width 2
    // give an empty text. A test for Unicode digits would let the full-width one through.
    const struct {
        const char* code;
        const char* digit;
    } digits[] = {{"200000012345", "5"}, {"690123456789", "2"}, {"20000001234", ""}, {"2000000123456", ""},
                  {"20000001234a", ""}, {"", ""}, {"２00000012345", ""}};
    for (const auto& d : digits)
        EXPECT_EQ(Ean13CheckDigit(QString::fromUtf8(d.code)), QString::fromUtf8(d.digit)) << d.code;
}

TEST_P(ListPagingDb, DefaultMemberLevel)
{
    // Filled with recognisable values, to see what a table without levels leaves alone: the code
    // stays, while price name and discount get their defaults.
    MemberLevel level{"keep", "", "sb", "sj", ""};
    GetDefaultMemberLevel(conn(), level);
    EXPECT_EQ(level.priceName, QStringLiteral("零售价"));
    EXPECT_EQ(level.discount, "100");
    EXPECT_EQ(level.levelCode, "keep");
    // Levels 03 and 02 share the highest discount, so the lower code decides. Level 00 has the
    // lowest code of all but no discount: PostgreSQL sorts NULL first in descending order and
    // SQLite last, so the choice must not hang on the database's own order.
    db::exec(conn(), "INSERT INTO BM_HYJB (BM, JG, ZK, SB_FLAG, SJ_FLAG) VALUES ('03', 'HYJ', 95, 'T', 'F'), "
                     "('02', 'P1', 95, 'F', 'T'), ('01', 'LSJ', 90, 'F', 'F'), ('00', 'X', NULL, 'F', 'F')");
    GetDefaultMemberLevel(conn(), level);
    EXPECT_EQ(level.levelCode, "02") << "highest discount, ties to the lowest code, no discount last";
    EXPECT_EQ(level.priceName, "P1");
    EXPECT_EQ(level.discount, "95");
    EXPECT_EQ(level.sbFlag, "F");
    EXPECT_EQ(level.sjFlag, "T");
}

TEST_P(ListPagingDb, CategoryTreeByCode)
{
    // Category 02 is not in use and 0101 lies below 01, so the first tree may show neither at its
    // top level.
    db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL, QY_FLAG) VALUES ('01', 'a', '*', 'T'), ('02', 'b', '*', 'F'), "
                     "('0101', 'c', '01', 'T')");
    drug("Y1", "x", {}, "01");
    drug("Y2", "x", {}, "09");
    drug("Y3", "x");
    QTreeWidget tree;
    BuildCategoryTree(conn(), &tree, "%", QStringLiteral("全部类别"), "*", true, true, "BM_YPLB");
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(NodeCode(&tree, 0), "%");
    EXPECT_EQ(NodeCode(&tree, 1), kAddNewCode);
    EXPECT_EQ(NodeCode(&tree, 2), kRefreshTreeView);
    EXPECT_EQ(tree.topLevelItem(1)->text(0), QStringLiteral("新增类别"));
    QStringList texts;
    for (int i = 0; i < root->childCount(); ++i)
        texts << root->child(i)->text(0) + "=" + root->child(i)->data(0, Qt::UserRole).toString();
    EXPECT_EQ(texts, QStringList({"01.a=01", QStringLiteral("09.请归类=09"), QStringLiteral("??.请归类=??")}));
    EXPECT_EQ(tree.currentItem(), root);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(tree.property("tag").toInt(), 0);

    // Node 01 is made the current item before its children are loaded, as when a user clicks on
    // it.
    tree.setCurrentItem(root->child(0));
    LoadSubCategories(conn(), false, &tree, "01", false, "BM_YPLB");
    ASSERT_EQ(root->child(0)->childCount(), 1);
    EXPECT_EQ(root->child(0)->child(0)->text(0), "0101.c");
    db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL) VALUES ('0102', 'd', '01')");
    // With true, children already loaded are kept and the new 0102 is missed; with false they are
    // read again and both appear.
    LoadSubCategories(conn(), true, &tree, "01", false, "BM_YPLB");
    EXPECT_EQ(root->child(0)->childCount(), 1) << "kept children stay as they are";
    LoadSubCategories(conn(), false, &tree, "01", false, "BM_YPLB");
    EXPECT_EQ(root->child(0)->childCount(), 2);

    // With both switches off, the entries for adding and refreshing are gone, as are the nodes for
    // medicines without a category, and 02 shows although it is not in use. The filter takes out
    // 01 by its name.
    BuildCategoryTree(conn(), &tree, "*", "all", "*", false, false, "BM_YPLB", {"MC<>:mc", {{"mc", "a"}}});
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), "02.b");
}

TEST(ListPagingIdCard, Cases)
{
    // The cases follow the order of the checks: length, century, month, day, and last the check
    // character, which must be a capital X. A 15-digit number has a two-digit year read as 19xx,
    // so 000229 is a day that 1900 did not have.
    const QPair<QString, QString> cases[] = {
        {"11010519491231002X", ""},
        {"11010519491231002x", QStringLiteral("身份证号码无效:校验位(第18位)错:(11010519491231002x)")},
        {"110105194912310021", QStringLiteral("身份证号码无效:校验位(第18位)错:(110105194912310021)")},
        {"110105491231002", ""},  // 15 characters: no check character
        {"1234", QStringLiteral("身份证号不是15位或18位(1234, 实际位数:4)")},
        {"110105214912310021", QStringLiteral("身份证号码无效:18位证号的年份前两位必须在18-20之间(21)")},
        {"110105194913310021", QStringLiteral("身份证号码无效:月份必须在01-12之间(13)")},
        {"110105000229001", QStringLiteral("身份证号码无效:日期无效,不能为零或超出当月最大值(29)")},  // 1900 is no leap year
        {"110105190002290011", QStringLiteral("身份证号码无效:日期无效,不能为零或超出当月最大值(29)")},
        {"110105194904310021", QStringLiteral("身份证号码无效:日期无效,不能为零或超出当月最大值(31)")},
        {"110105194904000021", QStringLiteral("身份证号码无效:日期无效,不能为零或超出当月最大值(00)")},
    };
    // A fixed date, so that the results do not depend on the day the test is run.
    const QDate today(2026, 12, 26);
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(CheckIdCardNumber(id, today), expected) << id.toStdString();
    // 2000-02-29 exists: only the check character can fail.
    EXPECT_TRUE(CheckIdCardNumber("110105200002290011", today).contains(QStringLiteral("校验位")));
}

// Signs and blanks are among the cases because a number parser such as toInt accepts them: +1
// would pass for a month. The full-width digits test the same rule for characters that only look
// right.
TEST(ListPagingIdCard, OnlyDigitsAndNoBirthAfterToday)
{
    const QDate today(2026, 12, 26);
    // Every character but the 18th must be a digit, also where no field is read.
    // The first character that is no digit is named; nothing throws.
    const QPair<const char*, int> notDigits[] = {
        {"ABCDEF651224123", 1},     {"11010165+101123", 9},     {"110101651224 23", 13},
        {"11010165122412X", 15},    {"1101051949123100AX", 17}, {"A1010519491231002X", 1},
        {"11010519491-31002X", 12}, {"１10105491231002", 1},     {"110105.94912310", 7},
        {"1101051949x231002X", 11}, {"11010519491231002XX", 0}, {"１１０１０５１９４９１２３１００２Ｘ", 1},
        {"110105194912310-2X", 16}, {"11010519491231002\n", 0},
    };
    for (const auto& [id, position] : notDigits) {
        const QString number = QString::fromUtf8(id);
        // Declared outside the ASSERT, so that the text is still at hand for the checks after it.
        QString message;
        ASSERT_NO_THROW(message = CheckIdCardNumber(number, today)) << id;
        // Position 0 marks the two inputs of 19 characters, which fail by their length before a
        // character is looked at. For the others the message must name the first wrong position,
        // counted from 1.
        if (position == 0)
            EXPECT_TRUE(message.startsWith(QStringLiteral("身份证号"))) << id;
        else
            EXPECT_EQ(message, QStringLiteral("身份证号码无效:第%1位不是数字(%2)").arg(position).arg(number)) << id;
    }
    // A birth today is accepted and one tomorrow is not. The year 2099 passes the check of the
    // century, 18 to 20, and is stopped only by the comparison with today.
    const QPair<QString, QString> cases[] = {
        {"110105202612260013", ""},  // born today
        {"110105202612270019", QStringLiteral("身份证号码无效:出生日期不能晚于今天(20261227)")},
        {"50011220991231996X", QStringLiteral("身份证号码无效:出生日期不能晚于今天(20991231)")},
        {"110101651224123", ""},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(CheckIdCardNumber(id, today), expected) << id.toStdString();
    // The caller's date decides.
    EXPECT_EQ(CheckIdCardNumber("110105202612270019", QDate(2026, 12, 27)), QString());
}

TEST(ListPagingDelayed, CallsBackOnTheGuiThreadOnce)
{
    // The callbacks write to local variables, so the test must wait for each one to run or be
    // cancelled before it returns.
    int calls = 0;
    QThread* seen = nullptr;
    RunDelayed(0, nullptr, [&] {
        ++calls;
        seen = QThread::currentThread();
    });
    // Waiting this way keeps the event loop running; a plain sleep would block the GUI thread on
    // which the callback is due.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 2000));
    EXPECT_EQ(seen, QCoreApplication::instance()->thread());
    QElapsedTimer t;
    t.start();
    // The -1 means not called yet, since an elapsed time can be 0.
    qint64 at = -1;
    RunDelayed(100, nullptr, [&] { at = t.elapsed(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return at >= 0; }, 2000));
    // Ten milliseconds less than asked for, as Qt's ordinary timers may fire a little early.
    EXPECT_GE(at, 90);
    // A context freed before the delay cancels the call.
    bool called = false;
    // On the heap, so that it can be deleted while the call is still pending.
    auto* ctx = new QObject;
    RunDelayed(50, ctx, [&] { called = true; });
    delete ctx;
    // Waits well past the 50 ms, so a call that was not cancelled would have arrived by now.
    QTest::qWait(120);
    EXPECT_FALSE(called);
    // The first callback has had several more rounds of the event loop in which to run again, and
    // has not.
    EXPECT_EQ(calls, 1);
}

// Without an instantiation the TEST_P tests of the fixture would not run at all.
INSTANTIATE_BOTH_KINDS(ListPagingDb);
