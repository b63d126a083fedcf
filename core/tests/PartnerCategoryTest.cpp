/*
 * Checks the category tree builder, the loader of sub-categories and the regenerating of initials
 * on SQLite with the system tables in place. The tree tests insert BM_DWLB rows, let the called
 * functions fill one QTreeWidget, and read the codes back from the items' Qt::UserRole data.
 * GoogleTest makes a new fixture for each test, so rows and nodes do not carry over between tests,
 * while repeated builds inside a test reuse the same tree. The last test leaves the tree alone and
 * follows a RowSet from the question put to the user to the saved or refused update.
 */
#include "lists/ListPaging.h"
#include "db/RowSet.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class PartnerCategoryDb : public ::testing::Test {
protected:
    db::Connection& conn() { return db_.conn(); }
    // The name is the code with "n" before it, so 10101 is stored as "n10101" and its node must
    // read "10101.n10101".
    void category(const QString& bm, const QString& fl, int lx, const QString& qy)
    {
        db::exec(conn(), "INSERT INTO BM_DWLB (BM, MC, FL, LX, QY_FLAG) VALUES (:bm, :mc, :fl, :lx, :qy)",
                 {{"bm", bm}, {"mc", "n" + bm}, {"fl", fl}, {"lx", lx}, {"qy", qy}});
    }
    // Takes direct children only, in display order, so comparing with a list also checks the
    // sorting. The node must not be null.
    static QStringList children(const QTreeWidgetItem* node)
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->data(0, Qt::UserRole).toString();
        return out;
    }
    testkit::TestDatabase db_{db::Kind::SQLite, testkit::Contents::SystemTables};
    QTreeWidget tree_;
};

}  // namespace

TEST_F(PartnerCategoryDb, FirstCategoryCreatedOnceForAnEmptyKind)
{
    category("101", "*", 1, "T");
    // Kind 2 has no rows although the table holds one of kind 1, so emptiness has to be judged per
    // kind. The second call finds 201 and must not add another.
    BuildPartnerCategoryTree(conn(), &tree_, QStringLiteral("经销商类别"), 2, 2);
    BuildPartnerCategoryTree(conn(), &tree_, QStringLiteral("经销商类别"), 2, 2);
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM BM_DWLB WHERE LX=2").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM BM_DWLB").toInt(), 2);
    // The coalesce is needed because joining text with NULL gives NULL, which would lose the other
    // three values as well.
    EXPECT_EQ(db::scalar(conn(), "SELECT MC || '|' || FL || '|' || QY_FLAG || '|' || coalesce(CC, 'null') FROM "
                                 "BM_DWLB WHERE BM='201'")
                  .toString(),
              QStringLiteral("第一类|*|T|null"));
    ASSERT_EQ(tree_.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree_.topLevelItem(0);
    EXPECT_EQ(tree_.currentItem(), root);
    EXPECT_EQ(root->text(0), QStringLiteral("经销商类别"));
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("201.第一类"));
    EXPECT_EQ(root->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("201"));
}

TEST_F(PartnerCategoryDb, OnlyStoppedTopCategoriesStillOfferTheFirstOne)
{
    category("501", "*", 5, "F");  // takes the code the first category would get
    BuildPartnerCategoryTree(conn(), &tree_, QStringLiteral("类别"), 5, 2);
    // Mode 2 leaves out stopped rows, as 302 in the next test shows, so this 501 stands for the
    // first category on offer. Its insert collides with the stored 501, which must keep its "F".
    EXPECT_EQ(children(tree_.topLevelItem(0)), QStringList({"501"})) << "the failed save is passed over";
    EXPECT_EQ(db::scalar(conn(), "SELECT QY_FLAG FROM BM_DWLB WHERE BM='501'").toString(), "F");
    // Mode 0 lists stopped rows too, so the same code now comes from the stored row.
    BuildPartnerCategoryTree(conn(), &tree_, QStringLiteral("类别"), 5, 0);
    EXPECT_EQ(children(tree_.topLevelItem(0)), QStringList({"501"}));
}

TEST_F(PartnerCategoryDb, ModesChooseRootDataCategoriesAndExtras)
{
    category("301", "*", 3, "T");
    category("302", "*", 3, "F");
    // A child of 301, never expected directly under the root: only rows with FL "*" belong there.
    category("30101", "301", 3, "T");
    category("401", "*", 4, "T");
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, LB) VALUES ('M1', 'a', 3, NULL), ('M2', 'b', 3, 'X9'), "
                     "('M3', 'c', 3, '301'), ('C1', 'd', 4, 'Y1'), ('M4', 'e', 3, '401')");  // 401 is of kind 4
    struct Case {
        int mode;
        QString rootData;
        QStringList under;
        QStringList top;
    };
    const Case cases[] = {
        {0, "*", {"301", "302"}, {"*"}},
        {2, "%", {"301"}, {"%"}},
        {1, "%", {"301", "401", "??", "X9"}, {"%", kAddNewCode, kRefreshTreeView}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        // The tree still holds the previous mode's nodes, so a build that did not clear it would
        // fail the comparison of top-level items.
        BuildPartnerCategoryTree(conn(), &tree_, QStringLiteral("会员类别"), 3, k.mode);
        QStringList top;
        for (int i = 0; i < tree_.topLevelItemCount(); ++i)
            top << NodeCode(&tree_, i);
        EXPECT_EQ(top, k.top);
        EXPECT_EQ(tree_.topLevelItem(0)->data(0, Qt::UserRole).toString(), k.rootData);
        EXPECT_EQ(children(tree_.topLevelItem(0)), k.under);
        EXPECT_EQ(tree_.currentItem(), tree_.topLevelItem(0));
        EXPECT_FALSE(tree_.rootIsDecorated());
        EXPECT_EQ(tree_.editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    // Still 301, 302 and 30101: the extra nodes of mode 1 exist in the tree only.
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM BM_DWLB WHERE LX=3").toInt(), 3);
}

TEST_F(PartnerCategoryDb, SubCategoriesOfTheKindUnderTheSelectedNode)
{
    category("101", "*", 1, "T");
    category("10101", "101", 1, "T");
    category("10102", "101", 1, "F");
    category("10103", "101", 2, "T");  // another kind under the same code
    BuildPartnerCategoryTree(conn(), &tree_, QStringLiteral("供应商类别"), 1, 0);
    QTreeWidgetItem* node = tree_.topLevelItem(0)->child(0);
    tree_.setCurrentItem(node);
    struct Case {
        bool keep;
        bool activeOnly;
        QStringList expected;
    };
    // The order counts. The second case would gain 10102 if it reloaded, since it also asks for
    // stopped rows; the third does reload and gets it. 10103 never shows, being of kind 2.
    const Case cases[] = {
        {false, true, {"10101"}},
        {true, false, {"10101"}},  // kept children: nothing reloaded
        {false, false, {"10101", "10102"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected.join(',').toStdString());
        LoadPartnerSubCategories(conn(), k.keep, &tree_, 1, k.activeOnly, QStringLiteral("101"));
        EXPECT_EQ(children(node), k.expected);
        EXPECT_TRUE(node->isExpanded());
    }
    EXPECT_EQ(node->child(0)->text(0), QStringLiteral("10101.n10101"));
}

TEST_F(PartnerCategoryDb, RegeneratePinyinAsksWritesAndKeepsChangesOnFailure)
{
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, JP, DWLX) VALUES ('A', :a, 'old', 1), ('B', 'ab', NULL, 1)",
             {{"a", QStringLiteral("王五")}});
    // Reads the table and not the RowSet, which tells a stored value from one that is only
    // pending.
    auto jp = [&](const QString& bm) {
        return db::scalar(conn(), "SELECT JP FROM BM_WLDW WHERE BM=:bm", {{"bm", bm}}).toString();
    };
    struct Case {
        bool yes;
        bool changedBehind;
        bool result;
        QString lastText;
        QString jpA;
    };
    const Case cases[] = {
        {false, false, false, "您确信要重新生成简拼吗？", "old"},
        {true, true, false, "生成简拼失败！", "old"},
        {true, false, true, "生成简拼成功！", "WW"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lastText.toStdString());
        // Opened anew for each case, because a failed save leaves its changes pending in the old
        // RowSet.
        RowSet rows(conn());
        rows.Open("SELECT BM, MC, JP FROM BM_WLDW ORDER BY BM", {}, "BM_WLDW");
        if (k.changedBehind)  // another till edits a row after it was read
            db::exec(conn(), "UPDATE BM_WLDW SET JP='x' WHERE BM='B'");
        testkit::ScriptedPrompter p;
        k.yes ? p.answerYes() : p.answerNo();
        // With B changed behind its back the save fails as a whole: A was not touched by the other
        // till, yet its new "WW" is not stored either.
        EXPECT_EQ(RegeneratePinyin(nullptr, QStringLiteral("MC"), QStringLiteral("JP"), rows), k.result);
        EXPECT_EQ(p.prompts().front().caption, QStringLiteral("提示"));
        EXPECT_EQ(p.prompts().front().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
        // The first prompt is the question and the last one the outcome. After a "no" both are the
        // same prompt.
        EXPECT_TRUE(p.last().text.startsWith(k.lastText));
        EXPECT_EQ(jp("A"), k.jpA);
        EXPECT_EQ(rows.HasPendingUpdates(), k.yes && !k.result);
        if (k.yes) {
            EXPECT_EQ(p.last().caption, QStringLiteral("提示："));
            EXPECT_EQ(rows.value(0, "JP").toString(), QStringLiteral("WW"));
            EXPECT_EQ(rows.value(1, "JP").toString(), QStringLiteral("ab"));
        }
        if (k.changedBehind) {
            EXPECT_TRUE(p.last().text.contains(QStringLiteral("原因：")));
            EXPECT_TRUE(p.last().flags & mb::IconWarning);
            // Puts B back as it was inserted, so the successful case starts from the same rows as
            // the others.
            db::exec(conn(), "UPDATE BM_WLDW SET JP=NULL WHERE BM='B'");
        }
    }
    EXPECT_EQ(jp("B"), QStringLiteral("ab"));
}
