/*
 * Exercises CodeTable without a window: proposing and checking codes, saving, refusing deletions
 * and reading by pages. A CodeTableDescription tells it which tables, columns and messages to use,
 * once for a category tree and once for items hanging under one. A node has to be selected before
 * rows are added or read, as it decides the rows shown and the prefix of new codes. Additions and
 * removals stay in the row set until save(). Refusals come back through a PendingMessage or the
 * save result and not as windows.
 */
#include "CodeTable.h"
#include "TestDatabase.h"

using namespace masterdata;

namespace {

// The tree and its rows live in one table, with FL naming the parent. itemTable and itemColumn say
// where medicines point to a category, which is what blocks its deletion.
CodeTableDescription categories()
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Category;
    d.table = db::Name("BM_YPLB");
    d.treeCaption = QStringLiteral("药品类别");
    d.scope = "fl";
    d.itemTable = db::Name("BM_YP");
    d.itemColumn = "LB";
    d.itemInUseMessage = QStringLiteral("请先删除该药品类别所属的药品资料！");
    return d;
}

// Items are kept apart from their tree: LB links a medicine to a BM_YPLB code, and the first one
// in a category gets that code plus 0001. A row in YP_FB belongs to the medicine itself, so it
// doesn't count as a use when deleting. JP is built from the columns in pinyinColumns, in that
// order.
CodeTableDescription medicines()
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Item;
    d.table = db::Name("BM_YP");
    d.treeTable = db::Name("BM_YPLB");
    d.treeCaption = QStringLiteral("药品类别");
    d.treeEnabledOnly = true;
    d.categoryColumn = "LB";
    d.firstSuffix = "0001";
    d.scope = "lb";
    d.required = {{"LB", QStringLiteral("类别")}, {"BM", QStringLiteral("药品编码")}};
    d.requiredMessage = QStringLiteral("当前行的[%1]还没有填呢！");
    d.inUseColumn = "YPBM";
    d.inUseCaption = QStringLiteral("药品");
    d.ownSideTables = {"YP_FB"};
    d.pinyinColumns = {"MC", "TYMC"};
    d.paging = true;
    return d;
}

// The helpers write straight to the tables, past CodeTable's checks, so a test can set up rows the
// class itself would refuse.
class CodeTableTest : public testkit::BothKinds {
protected:
    CodeTableTest() : BothKinds(testkit::Contents::BaseData) {}
    // CC is stored as 0 whatever the depth, so tests must pass the level to selectNode themselves.
    void category(const QString& bm, const QString& fl, const QString& mc = "类")
    {
        db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL, CC, QY_FLAG) VALUES (:b, :m, :f, 0, 'T')",
                 {{"b", bm}, {"m", mc}, {"f", fl}});
    }
    // The category isn't looked up, so lb may name one that doesn't exist, as the paging test does
    // with 99.
    void medicine(const QString& bm, const QString& lb, const QString& mc = "药")
    {
        db::exec(conn(), "INSERT INTO BM_YP (BM, LB, MC, QY_FLAG) VALUES (:b, :l, :m, 'T')",
                 {{"b", bm}, {"l", lb}, {"m", mc}});
    }
    int count(const QString& sql) { return db::scalar(conn(), sql).toInt(); }
};

}  // namespace

TEST_P(CodeTableTest, CategoryCodesAreProposedUnderTheirParent)
{
    CodeTable t(conn(), categories());
    PendingMessage refusal;
    t.selectNode("*", 0);
    int row = t.addRow(refusal);
    ASSERT_GE(row, 0);
    EXPECT_EQ(t.rows().value(row, "BM").toString(), "01") << "an empty table starts at 01";
    EXPECT_EQ(t.rows().value(row, "FL").toString(), "*");
    EXPECT_EQ(t.rows().value(row, "QY_FLAG").toString(), "T");
    row = t.addRow(refusal);
    EXPECT_EQ(t.rows().value(row, "BM").toString(), "02") << "the unsaved row counts";
    ASSERT_TRUE(t.save().saved);

    // Stored directly with 0101 left free. The next proposal is still 0103, one above the highest
    // child, and doesn't fill the gap.
    category("0102", "01");
    t.selectNode("01", 1);
    row = t.addRow(refusal);
    EXPECT_EQ(t.rows().value(row, "BM").toString(), "0103");
    t.selectNode("0102", 2);
    row = t.addRow(refusal);
    EXPECT_EQ(t.rows().value(row, "BM").toString(), "010201") << "the first child: parent + 01";

    // A typed code: empty is ignored, an existing one refused with its message, a new one taken.
    EXPECT_FALSE(t.setCode(row, "", refusal));
    EXPECT_TRUE(refusal.isEmpty());
    EXPECT_FALSE(t.setCode(row, "0102", refusal));
    EXPECT_EQ(refusal.text, QStringLiteral("该编码已存在!"));
    EXPECT_EQ(t.rows().value(row, "BM").toString(), "010201");
    // Longer than the column: refused with its width, not dropped without a word.
    EXPECT_FALSE(t.setCode(row, "01020304050", refusal));
    EXPECT_EQ(refusal.text, QStringLiteral("[编码]的长度超出允许范围[最多10个字符]！"));
    EXPECT_EQ(t.rows().value(row, "BM").toString(), "010201");
    EXPECT_TRUE(t.setCode(row, "010299", refusal));
    EXPECT_EQ(t.rows().value(row, "BM").toString(), "010299");
}

TEST_P(CodeTableTest, CategoryRowsAreCheckedBeforeAnythingIsWritten)
{
    // A parent code of one character, so the prefix rule asks for exactly one leading character:
    // 201 fails and 101 passes.
    category("1", "*");
    CodeTable t(conn(), categories());
    t.selectNode("1", 1);
    PendingMessage refusal;
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"*", "当前行[编码]不能为[*]！"},
        {"", "当前行[编码]还没有填呢！"},
        {"201", "当前行[编码]的前1位必须是[1]！"},
        {"101", ""},
    };
    for (const auto& c : cases) {
        const int row = t.addRow(refusal);
        // Written to the row set directly, past the entry check of setCode, so that save() has to
        // find the fault itself.
        t.rows().setValue(row, "BM", QString::fromUtf8(c.code));
        const auto result = t.save();
        EXPECT_EQ(result.saved, *c.message == 0) << c.code;
        if (*c.message) {
            EXPECT_EQ(result.message, QString::fromUtf8(c.message)) << c.code;
            EXPECT_EQ(result.row, row);
            EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YPLB"), 1) << "nothing written";
            // The faulty row would stop the next save as well, so it is removed before the
            // following case.
            t.rows().Remove(row);
        }
    }
    EXPECT_EQ(db::scalar(conn(), "SELECT CC FROM BM_YPLB WHERE BM='101'").toInt(), 1) << "CC is the node's level";
    EXPECT_EQ(db::scalar(conn(), "SELECT FL FROM BM_YPLB WHERE BM='101'").toString(), "1");
}

TEST_P(CodeTableTest, TwoUnsavedEqualCodesFailTogetherAndStayPending)
{
    CodeTable t(conn(), categories());
    t.selectNode("*", 0);
    PendingMessage refusal;
    for (int i = 0; i < 2; ++i) {
        const int row = t.addRow(refusal);
        ASSERT_TRUE(t.setCode(row, "07", refusal)) << "the entry check sees stored rows only";
    }
    const auto result = t.save();
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.message, QStringLiteral("保存失败！"));
    EXPECT_FALSE(result.reason.isEmpty());
    // Neither of the two rows is kept, though only the second breaks the key: the save writes all
    // or nothing. Both stay in the set with their changes pending, so they can be corrected and
    // saved again.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YPLB"), 0);
    EXPECT_EQ(t.rows().count(), 2);
    EXPECT_TRUE(t.hasPendingUpdates());
}

TEST_P(CodeTableTest, DeletionsAreRefusedWhileSomethingUsesTheCode)
{
    category("01", "*");
    category("0101", "01");
    category("02", "*");
    medicine("020001", "02");
    CodeTable t(conn(), categories());
    t.selectNode("*", 0);
    // Only the top level is listed, 01 as row 0 and 02 as row 1. The first is held by its child
    // 0101, the second by a medicine.
    ASSERT_EQ(t.rows().count(), 2);
    PendingMessage refusal;
    EXPECT_FALSE(t.removeRow(0, refusal));
    EXPECT_EQ(refusal.text, QStringLiteral("请先删除该类别的下级类别！"));
    EXPECT_FALSE(t.removeRow(1, refusal));
    EXPECT_EQ(refusal.text, QStringLiteral("请先删除该药品类别所属的药品资料！"));
    EXPECT_EQ(refusal.caption, QStringLiteral("提示："));
    EXPECT_EQ(t.rows().count(), 2);

    // A medicine used by another table cannot go; its own side row is no use.
    db::exec(conn(), "INSERT INTO YP_FB (YPBM, XZ) VALUES ('020001', 'x')");
    CodeTable m(conn(), medicines());
    m.selectNode("02", 1, "02.类");
    ASSERT_EQ(m.rows().count(), 1);
    EXPECT_TRUE(m.removeRow(0, refusal)) << refusal.text.toStdString();
    // The removal was never saved, so reading again brings the medicine back for the second
    // attempt.
    m.reopen();
    // YP_HWBH refers to the medicine through YPBM and isn't one of its own side tables, so this
    // row does block the deletion.
    db::exec(conn(), "INSERT INTO YP_HWBH (YPBM, BMBM, CKBM, HWBH) VALUES ('020001', '01', '01', 'A1')");
    EXPECT_FALSE(m.removeRow(0, refusal));
    EXPECT_TRUE(refusal.text.startsWith(QStringLiteral("该[药品]在["))) << refusal.text.toStdString();
}

TEST_P(CodeTableTest, ItemRowsNeedALowestCategoryAndTheirRequiredValues)
{
    category("01", "*", "西药");
    category("0101", "01", "片剂");
    CodeTable t(conn(), medicines());
    PendingMessage refusal;
    // The root of an item tree is "%", where a category tree uses "*". It stands for all
    // categories, so no code can be built from it.
    t.selectNode("%", 0, QStringLiteral("药品类别"));
    EXPECT_EQ(t.addRow(refusal), -1);
    EXPECT_EQ(refusal.text, QStringLiteral("请先在左侧窗口中选择具体的[药品类别]！"));
    t.selectNode("01", 1, QStringLiteral("01.西药"));
    EXPECT_EQ(t.addRow(refusal), -1);
    EXPECT_EQ(refusal.text, QStringLiteral("请先在左侧窗口中选择[01.西药]的最下一级类别！"));
    t.selectNode("0101", 2, QStringLiteral("0101.片剂"));
    const int row = t.addRow(refusal);
    ASSERT_GE(row, 0);
    EXPECT_EQ(t.rows().value(row, "BM").toString(), "01010001");
    EXPECT_EQ(t.rows().value(row, "LB").toString(), "0101");

    // setValue of the table, unlike the one of rows(), also refreshes JP. AMXLJN from MC and AMXL
    // from TYMC are joined to AMXLJNAMXL.
    t.setValue(row, "MC", QStringLiteral("阿莫西林胶囊"));
    t.setValue(row, "TYMC", QStringLiteral("阿莫西林"));
    EXPECT_EQ(t.rows().value(row, "JP").toString(), "AMXLJNAMXL") << "initials of name and common name";

    // Both required values are emptied to see which is reported first. LB comes first in the
    // description, yet the code is named.
    t.rows().setValue(row, "BM", QString());
    t.rows().setValue(row, "LB", QString());
    auto result = t.save();
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.message, QStringLiteral("当前行的[药品编码]还没有填呢！")) << "the code wins over the category";
    t.rows().setValue(row, "BM", "01010001");
    result = t.save();
    EXPECT_EQ(result.message, QStringLiteral("当前行的[类别]还没有填呢！"));
    t.rows().setValue(row, "LB", "0101");
    EXPECT_TRUE(t.save().saved);
}

TEST_P(CodeTableTest, PagesAreReadByKeyWithTheForcedSize)
{
    // Forced, a stored 0 or anything above 100 becomes 100, while 50 is kept. Not forced, the
    // stored size holds, and a negative one counts as 0, no paging.
    const struct {
        int stored;
        bool force;
        int expected;
    } sizes[] = {{0, true, 100}, {500, true, 100}, {50, true, 50}, {0, false, 0}, {500, false, 500}, {-3, false, 0}};
    for (const auto& s : sizes)
        EXPECT_EQ(CodeTable::EffectivePageSize(s.stored, s.force, 100), s.expected) << s.stored << " " << s.force;

    // A new set has the list's index of several columns (a second create of it fails).
    EXPECT_THROW(conn().execute("Create index INDEX_BM_YP_LIST on BM_YP(BM, QY_FLAG, BJ, LB)"), db::DbError);

    category("01", "*");
    for (int i = 1; i <= 7; ++i)
        medicine(QString("01%1").arg(i, 4, 10, QChar('0')), "01");
    // Lies in another category and must appear in neither the pages nor the count.
    medicine("990001", "99");
    CodeTable t(conn(), medicines());
    t.setPageSize(3);
    t.selectNode("01", 1);
    // Seven rows in pages of 3 make 3 pages, the last with the single row 010007.
    EXPECT_EQ(t.pageCount(), 3);
    EXPECT_EQ(t.recordCount(), 7);
    t.goToPage(3);
    ASSERT_EQ(t.rows().count(), 1);
    EXPECT_EQ(t.rows().value(0, "BM").toString(), "010007");
    // A page beyond the end is brought back to the last one instead of showing an empty list.
    t.goToPage(9);
    EXPECT_EQ(t.page(), 3);
    // Moving page by page (by key from the page shown) gives the same pages as reading from the start.
    const auto firstOf = [&t] { return t.rows().count() ? t.rows().value(0, "BM").toString() : QString(); };
    // The walk goes forward, back, jumps from first to last and asks for the same page twice,
    // because reading by key depends on the page shown before.
    const struct {
        int page;
        const char* first;
        int rows;
    } walk[] = {{1, "010001", 3}, {2, "010004", 3}, {3, "010007", 1}, {2, "010004", 3},
                {3, "010007", 1}, {1, "010001", 3}, {3, "010007", 1}, {3, "010007", 1}};
    for (const auto& w : walk) {
        t.goToPage(w.page);
        EXPECT_EQ(t.page(), w.page);
        EXPECT_EQ(firstOf(), w.first) << w.page;
        EXPECT_EQ(t.rows().count(), w.rows) << w.page;
        CodeTable fresh(conn(), medicines());
        fresh.setPageSize(3);
        fresh.selectNode("01", 1);
        // The second argument asks for a fresh count. A new table has no earlier page to continue
        // from, so its result serves as the reference for the walk.
        fresh.goToPage(w.page, true);
        EXPECT_EQ(fresh.rows().value(0, "BM").toString(), w.first) << "from the start, page " << w.page;
    }
    // A medicine added meanwhile shows on the next page read; the counts with the next recount.
    medicine("010003A", "01");
    // 010003A sorts between 010003 and 010004. Page 1 still ends at 010003, so page 2, read from
    // that key, now begins with the new code.
    t.goToPage(1);
    t.goToPage(2);
    EXPECT_EQ(firstOf(), "010003A");
    // Moving between pages keeps the old count of 7; it takes the recount below to reach 8.
    EXPECT_EQ(t.recordCount(), 7);
    t.goToPage(2, true);
    EXPECT_EQ(t.recordCount(), 8);
    // Another page size counts again: pages of 2 are 4.
    t.setPageSize(2);
    t.goToPage(1);
    EXPECT_EQ(t.pageCount(), 4);
    EXPECT_EQ(t.rows().count(), 2);

    // Only 010002 ends in 0002, and the new filter is counted without asking for a recount.
    t.setSearch(SqlFilter{"BM LIKE :s", {{"s", "%0002"}}});
    t.goToPage(1);
    EXPECT_EQ(t.recordCount(), 1);
}

INSTANTIATE_BOTH_KINDS(CodeTableTest);
