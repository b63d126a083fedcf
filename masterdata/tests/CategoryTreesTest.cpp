/*
 * Drives the category windows and the disease window on real tables, mainly for what blocks a
 * deletion and how a new disease gets its code. category() and disease() seed rows directly, and
 * removeText() turns a deletion into the refusal's text so that an empty string means the row
 * went. A deletion is only pending until Save, so the table counts are read after it.
 */
#include "CategoryTrees.h"

#include "WindowTest.h"

using namespace masterdata;

namespace {

class CategoryTreesTest : public testkit::WindowTest {
protected:
    void category(const QString& table, const QString& bm, const QString& fl)
    {
        // The table name is concatenated because SQL cannot bind an identifier; the values are
        // bound. FL holds the parent's code, or "*" for a category at the top.
        db::exec(conn(), "INSERT INTO " + table + " (BM, MC, FL, CC, QY_FLAG) VALUES (:b, :m, :f, 0, 'T')",
                 {{"b", bm}, {"m", QStringLiteral("类") + bm}, {"f", fl}});
    }
    void disease(const QString& bm, const QString& lb)
    {
        db::exec(conn(), "INSERT INTO BM_JB (BM, MC, LB, QY_FLAG) VALUES (:b, :m, :l, 'T')",
                 {{"b", bm}, {"m", QStringLiteral("病") + bm}, {"l", lb}});
    }
    // Deletes the listed row of code bm: the refusal's text, empty when deleted.
    QString removeText(TCodeTableForm& w, const QString& bm)
    {
        const int row = codes(w).indexOf(bm);
        EXPECT_GE(row, 0) << bm.toStdString();
        // The count is compared rather than the last text alone, since an earlier refusal would
        // still be the last prompt after a deletion that shows nothing.
        const int before = prompter.count();
        w.setCurrentRow(row);
        w.DeleteRow();
        return prompter.count() > before ? prompter.last().text : QString();
    }
};

}  // namespace

TEST_P(CategoryTreesTest, CategoryDeletionChecksChildrenAndItemsByCodePrefix)
{
    // "10" shares its first digit with "1" but has FL "*", so it is not a child of it; "201" is a
    // child of "2" through FL.
    category("BM_JBLB", "1", "*");
    category("BM_JBLB", "10", "*");
    category("BM_JBLB", "2", "*");
    category("BM_JBLB", "201", "2");
    disease("1001", "10");
    {
        TFormZL_JBLB w(nullptr, *dm);
        EXPECT_EQ(codes(w), (QStringList{"1", "10", "2"}));
        EXPECT_EQ(removeText(w, "1"), QStringLiteral("请先删除该疾病类别所属的疾病资料！")) << "a disease under 10 blocks 1";
        EXPECT_EQ(removeText(w, "2"), QStringLiteral("请先删除该类别的下级类别！"));
        // Removed behind the open window: the next attempt succeeds without a reopen, so the check
        // looks at the table at the time of deletion. It also succeeds while "10" still exists,
        // which shows that children are found by FL and not by prefix.
        db::exec(conn(), "DELETE FROM BM_JB");
        EXPECT_EQ(removeText(w, "1"), QString());
        ASSERT_TRUE(w.Save());
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_JBLB WHERE BM='1'").toInt(), 0);
        w.close();
    }

    category("BM_CFLB", "01", "*");
    // No category "0101" exists here; the drug row blocks "01" because its CFLB begins with that
    // code.
    db::exec(conn(), "INSERT INTO CF_YPXX (ID, CFLB, YSBM, YPBM) VALUES ('1', '0101', 'admin', 'X')");
    {
        TFormZL_CFLB w(nullptr, *dm);
        EXPECT_EQ(removeText(w, "01"), QStringLiteral("请先删除该处方类别所属的药品信息！"));
        w.close();
    }

    // A clinic-section category goes whatever refers to it.
    category("BM_KSLB", "01", "*");
    db::exec(conn(), "INSERT INTO BM_BM (BM, MC, LB, QY_FLAG) VALUES ('01', '内科', '01', 'T')");
    TFormZL_KSLB w(nullptr, *dm);
    EXPECT_EQ(removeText(w, "01"), QString());
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_KSLB").toInt(), 0);
    w.close();
}

TEST_P(CategoryTreesTest, DiseasesAreNumberedUnderTheirLowestCategory)
{
    category("BM_JBLB", "01", "*");
    category("BM_JBLB", "0101", "01");
    category("BM_JBLB", "0102", "01");
    category("BM_JBLB", "02", "*");
    disease("020199", "02");
    disease("010101", "0101");
    TFormZL_JB w(nullptr, *dm);
    EXPECT_EQ(codes(w), (QStringList{"010101", "020199"})) << "the root lists every disease";
    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择具体的[疾病类别]！"));
    select(w, "01");
    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先在左侧窗口中选择[01.类01]的最下一级类别！"));
    EXPECT_EQ(codes(w), QStringList{"010101"}) << "the category and those below it";

    select(w, "0102");
    w.AddRow();
    ASSERT_EQ(w.table().rows().count(), 1);
    // The first disease of a category is its code plus 01: 0102 gives 010201.
    EXPECT_EQ(w.table().rows().value(0, "BM").toString(), "010201");
    EXPECT_EQ(w.table().rows().value(0, "LB").toString(), "0102");
    w.table().rows().CancelUpdates();
    // 99 is the highest two-digit number, so the next code grows by a digit, from 010299 to
    // 0102100, instead of wrapping. The reopen brings the inserted row into the list as row 0.
    disease("010299", "0102");
    w.table().reopen();
    w.AddRow();
    EXPECT_EQ(w.table().rows().value(1, "BM").toString(), "0102100");
    w.table().setValue(1, "MC", QStringLiteral("感冒"));
    EXPECT_EQ(w.table().rows().value(1, "JP").toString(), "GM");
    ASSERT_TRUE(w.Save());

    // The live filter: code from its start, name or initials anywhere.
    w.Edit_FilterContent->setText("gm");
    EXPECT_EQ(codes(w), QStringList{"0102100"});
    w.Edit_FilterContent->setText("0102");
    EXPECT_EQ(codes(w).size(), 2);
    w.Edit_FilterContent->clear();

    // A disease some table keeps under JBBM cannot be deleted.
    conn().execute("CREATE TABLE ZD_T (JBBM varchar(20))");
    // GG_TB_MX names the tables that have a JBBM column and GG_TB_ZB gives the display name that
    // appears in the refusal. Both rows are needed to get the message with 诊断 in it.
    db::exec(conn(), "INSERT INTO GG_TB_MX (TableName, XH, MC) VALUES ('ZD_T', 10, 'JBBM')");
    db::exec(conn(), "INSERT INTO GG_TB_ZB (ID, TableName, DisplayName) VALUES (9990, 'ZD_T', '诊断')");
    db::exec(conn(), "INSERT INTO ZD_T (JBBM) VALUES ('010299')");
    EXPECT_EQ(removeText(w, "010299"), QStringLiteral("该[疾病]在[诊断]中已使用，不能删除！"));
    EXPECT_EQ(removeText(w, "0102100"), QString());
    ASSERT_TRUE(w.Save());
    // Left are 010101, 020199 and the refused 010299.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_JB").toInt(), 3);
    w.close();
}

INSTANTIATE_BOTH_KINDS(CategoryTreesTest);
