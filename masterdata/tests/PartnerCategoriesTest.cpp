/*
 * Checks the partner category window: a tab for each partner kind, a tree of that kind's
 * categories, and a table of the children of the selected tree node. Selecting a node or a tab
 * reloads the table, added and deleted rows stay pending until Save, and saving brings the tree up
 * to date. The tests follow the codes proposed for new rows, the rules Save applies, and what
 * becomes of pending edits when the user switches or closes. Rows written straight to the database
 * play the part of existing data or of another window.
 */
#include "PartnerCategories.h"

#include "MasterDataWindows.h"
#include "ui/WindowRegistry.h"
#include "lists/ListPaging.h"
#include "Partners.h"
#include "WindowTest.h"

#include <QTabBar>

using namespace masterdata;

namespace {

class PartnerCategoriesTest : public testkit::WindowTest {
protected:
    // FL is the parent's code, "*" for a top-level category, and kind goes into LX. CC is not set
    // here; the tests check it only on rows the window saved itself.
    void category(const QString& bm, const QString& fl, int kind, const QString& qy = "T")
    {
        db::exec(conn(), "INSERT INTO BM_DWLB (BM, MC, FL, LX, QY_FLAG) VALUES (:b, :m, :f, :l, :q)",
                 {{"b", bm}, {"m", QStringLiteral("类") + bm}, {"f", fl}, {"l", kind}, {"q", qy}});
    }
    // Counts what is really in the database, so that pending rows of the window are not mistaken
    // for saved ones.
    int stored(const QString& where, const QList<QPair<QString, QVariant>>& params = {})
    {
        return db::scalar(conn(), "SELECT COUNT(*) FROM BM_DWLB WHERE " + where, params).toInt();
    }
    // Adds a row and returns its proposed code.
    static QString added(TFormZL_DWLB& w)
    {
        const int before = w.table().rows().count();
        w.AddRow();
        EXPECT_EQ(w.table().rows().count(), before + 1);
        return w.table().rows().value(before, "BM").toString();
    }
};

}  // namespace

TEST_P(PartnerCategoriesTest, KindsGetTheirFirstCategoryAndCodesFollowKindAndParent)
{
    TFormZL_DWLB w(nullptr, *dm);
    EXPECT_EQ(w.Kind(), 1);
    EXPECT_EQ(w.tv->topLevelItem(0)->text(0), QStringLiteral("供货商类别"));
    EXPECT_EQ(codes(w), QStringList{"101"}) << "a kind without categories gets its first";
    EXPECT_EQ(w.table().rows().value(0, "MC").toString(), QStringLiteral("第一类"));

    // Tab index 3 is kind 4: the kind is the index plus one, and it is also the first digit of the
    // codes, here 401.
    w.TC->setCurrentIndex(3);
    EXPECT_EQ(w.Kind(), 4);
    EXPECT_EQ(w.tv->topLevelItem(0)->text(0), QStringLiteral("普通客户类别"));
    EXPECT_EQ(codes(w), QStringList{"401"});
    EXPECT_EQ(added(w), "402") << "top-level codes run over the kind's digit";
    // Saved before the tab changes, as a switch with pending rows would ask a question first.
    ASSERT_TRUE(w.Save());

    w.TC->setCurrentIndex(0);
    category("102", "*", 1);
    // 102 was written past the window, so the tree and table must be read again before a code is
    // proposed; only then does 103 follow, in the third row.
    w.BuildTree();
    EXPECT_EQ(added(w), "103");
    EXPECT_EQ(w.table().rows().value(2, "LX").toInt(), 1);
    EXPECT_EQ(w.table().rows().value(2, "FL").toString(), "*");
    ASSERT_TRUE(w.Save());
    EXPECT_NE(node(w.tv, "103"), nullptr) << "the saved category is in the tree";

    select(w, "101");
    EXPECT_TRUE(codes(w).isEmpty());
    // A child's code is the parent's with two digits added: 101 and 01 give 10101.
    EXPECT_EQ(added(w), "10101");
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(stored("BM='10101' AND FL='101' AND LX=1 AND CC=1"), 1) << "CC is the parent node's level";
    EXPECT_EQ(stored("BM='103' AND CC=0"), 1);
    EXPECT_NE(node(w.tv, "10101"), nullptr);
    w.close();
}

TEST_P(PartnerCategoriesTest, SaveChecksThePrefixAndCodesAreUniqueInTheTable)
{
    category("101", "*", 1);
    category("201", "*", 2);
    TFormZL_DWLB w(nullptr, *dm);
    select(w, "101");
    const int row = [&] { w.AddRow(); return w.table().rows().count() - 1; }();
    PendingMessage refusal;
    EXPECT_FALSE(w.table().setCode(row, "201", refusal)) << "a code of another kind is taken too";
    EXPECT_EQ(refusal.text, QStringLiteral("该编码已存在!"));
    // Written straight into the row set, past the check in setCode, so that Save itself has to
    // find that 20101 does not begin with 101.
    w.table().rows().setValue(row, "BM", "20101");
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[编码]的前3位必须是[101]！"));

    // A later rule's message replaces an earlier one's on the same row.
    const struct {
        const char* code;
        QString message;
    } cases[] = {
        {"", QStringLiteral("当前行[编码]还没有填呢！")},
        {"*", QStringLiteral("当前行[编码]不能为[*]！")},
    };
    for (const auto& c : cases) {
        w.table().rows().setValue(row, "BM", QString::fromLatin1(c.code));
        EXPECT_FALSE(w.Save());
        EXPECT_EQ(prompter.last().text, c.message);
    }
    EXPECT_EQ(stored("FL='101'"), 0) << "nothing written";
    // Drops the bad row; with it still pending, closing would ask about unsaved data.
    w.table().rows().CancelUpdates();
    w.close();
}

TEST_P(PartnerCategoriesTest, ParentsWithChildrenStayAndPartnersKeepTheirCategory)
{
    category("101", "*", 1);
    category("10101", "101", 1);
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, LB, QY_FLAG) VALUES ('101010001', 'x', 1, '10101', 'T')");
    TFormZL_DWLB w(nullptr, *dm);
    w.setCurrentRow(0);
    w.DeleteRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先删除该类别的下级类别！"));
    EXPECT_EQ(codes(w), QStringList{"101"});

    select(w, "10101");
    select(w, "101");
    ASSERT_EQ(codes(w), QStringList{"10101"});
    w.setCurrentRow(0);
    // The child has no children of its own, so it may go, even though a partner still uses it.
    // That partner keeps 10101 in LB after the save.
    w.DeleteRow();
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(stored("BM='10101'"), 0);
    EXPECT_EQ(db::scalar(conn(), "SELECT LB FROM BM_WLDW WHERE BM='101010001'").toString(), "10101");
    EXPECT_EQ(node(w.tv, "10101"), nullptr) << "the tree shows the saved children";
    w.close();
}

TEST_P(PartnerCategoriesTest, DisabledCategoriesAreKeptHereButNotOfferedToPickers)
{
    category("101", "*", 1);
    category("102", "*", 1, "F");
    TFormZL_DWLB w(nullptr, *dm);
    EXPECT_EQ(codes(w), (QStringList{"101", "102"}));
    EXPECT_NE(node(w.tv, "102"), nullptr);
    w.close();

    QTreeWidget picker;
    BuildPartnerCategoryTree(conn(), &picker, QStringLiteral("供货商类别"), 1, 2);
    EXPECT_NE(node(&picker, "101"), nullptr);
    EXPECT_EQ(node(&picker, "102"), nullptr);
}

TEST_P(PartnerCategoriesTest, SwitchingAsksToSaveAndAFailedSaveKeepsEverything)
{
    category("101", "*", 1);
    TFormZL_DWLB w(nullptr, *dm);
    select(w, "101");
    EXPECT_EQ(added(w), "10101");
    // Another window takes the code meanwhile: the save fails in the database.
    category("10101", "101", 1);
    prompter.answerYes();
    w.TC->setCurrentIndex(1);
    // The question is the last prompt but one, because the failed save adds a message after it.
    EXPECT_EQ(prompter.prompts()[prompter.count() - 2].text, QStringLiteral("数据没有保存，现在保存吗？"));
    EXPECT_EQ(w.Kind(), 1);
    // The tab had already moved when the save failed, so it must be set back to agree with the
    // kind and node still shown.
    EXPECT_EQ(w.TC->currentIndex(), 0);
    EXPECT_EQ(w.table().node(), "101");
    EXPECT_EQ(codes(w), QStringList{"10101"});
    EXPECT_TRUE(w.table().hasPendingUpdates());

    // No drops the edits and switches.
    prompter.answerNo();
    w.TC->setCurrentIndex(1);
    EXPECT_EQ(w.Kind(), 2);
    // Kind 2 had no categories, so the switch creates its first one, 201, and leaves nothing
    // pending.
    EXPECT_EQ(codes(w), QStringList{"201"});
    EXPECT_FALSE(w.table().hasPendingUpdates());
    // The one row is the other window's; the dropped edit added none.
    EXPECT_EQ(stored("FL='101'"), 1);

    // The closing question: No stays open with the edits.
    w.AddRow();
    prompter.answerNo();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    prompter.answerYes();
    EXPECT_TRUE(w.close());
}

TEST(PartnerCategoriesWindow, IsRegisteredForTheMenuAndThePartnersCommandNode)
{
    RegisterMasterDataWindows();
    EXPECT_TRUE(WindowRegistry::Has("TFormZL_DWLB"));
}

INSTANTIATE_BOTH_KINDS(PartnerCategoriesTest);
