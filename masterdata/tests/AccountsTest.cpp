/*
 * Drives the account window TFormZL_KM through its tree, class tabs and grid, and checks the
 * outcome in BM_KM by SQL. Each test empties the table first, then gets its accounts either from
 * account(), which writes them directly, or from AddRow followed by Save. pick() chooses the tree
 * node whose sub-accounts the grid lists, so it comes before an AddRow or extraction below an
 * account. Questions are answered through prompter, where the answer has to be given before the
 * call that asks.
 */
#include "Accounts.h"

#include "WindowTest.h"

#include "ui/DataGrid.h"

#include <QAction>

using namespace masterdata;

namespace {

class AccountsTest : public testkit::WindowTest {
protected:
    // Stores an account without the window's checks. The id is the comma-joined chain of codes and
    // cc the level from 0, as in "2203,2203001" with cc 1. MC and QC both become 科 plus the code,
    // even for a sub-account, so a full name built later below 2202 starts with 科2202.
    void account(const QString& id, const QString& bm, const QString& fl, int cc)
    {
        db::exec(conn(), "INSERT INTO BM_KM (ID, BM, MC, QC, FL, CC, FX, QY_FLAG) VALUES (:i, :b, :m, :m, :f, :c, '借', 'T')",
                 {{"i", id}, {"b", bm}, {"m", QStringLiteral("科") + bm}, {"f", fl}, {"c", cc}});
    }
    // Emits itemClicked by hand because setCurrentItem alone sends no click. A missing node fails
    // the assertion, which leaves only this helper; the calling test runs on.
    void pick(TFormZL_KM& w, const QString& id)
    {
        QTreeWidgetItem* item = node(w.tv, id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        w.tv->setCurrentItem(item);
        Q_EMIT w.tv->itemClicked(item, 0);
    }
    // Empty when the save succeeds, otherwise the last message shown, so a test can compare the
    // exact refusal.
    QString saveText(TFormZL_KM& w) { return w.Save() ? QString() : prompter.last().text; }
    // The condition is pasted into the SQL as it stands, so callers pass literals; without one,
    // all rows count, the class rows (FL '*') included.
    int count(const char* where = "1=1")
    {
        return db::scalar(conn(), QString("SELECT COUNT(*) FROM BM_KM WHERE ") + where).toInt();
    }
};

}  // namespace

TEST_P(AccountsTest, ClassesCodesAndTheChain)
{
    db::exec(conn(), "DELETE FROM BM_KM");
    {
        // The block destroys this window before a second one opens on the same table, which is how
        // the test sees that the five class rows are not made twice.
        TFormZL_KM w(nullptr, *dm);
        EXPECT_EQ(count("FL='*'"), 5);
        EXPECT_EQ(db::scalar(conn(), "SELECT MC || FX FROM BM_KM WHERE ID='2'").toString(), QStringLiteral("<<负债类>>贷"));
        EXPECT_EQ(w.tv->topLevelItem(0)->text(0), QStringLiteral("全部(资产类)"));
        w.AddRow();
        w.AddRow();
        // Nothing has been saved between the two calls, so the second code has to take the pending
        // 1001 into account.
        EXPECT_EQ(codes(w), (QStringList{"1001", "1002"}));
        EXPECT_EQ(w.table().rows().value(0, "FX").toString(), QStringLiteral("借")) << "the class's side";
        EXPECT_EQ(w.table().rows().value(0, "FZ_DW").toString(), "F");
        w.table().setValue(0, "MC", QStringLiteral("现金"));
        // Set on the row set directly so that the bad code reaches the check in Save. 12 begins
        // with the class's 1 and is refused all the same, 2201 fails on its first digit, and 1201
        // passes both checks.
        w.table().rows().setValue(1, "BM", "12");
        EXPECT_EQ(saveText(w), QStringLiteral("当前行[编码]不能为[12]！"));
        w.table().rows().setValue(1, "BM", "2201");
        EXPECT_EQ(saveText(w), QStringLiteral("当前行[编码]的前1位必须是[1]！"));
        w.table().rows().setValue(1, "BM", "1201");
        // The code is valid by now, so the missing balance side is what stops this save.
        w.table().rows().setValue(1, "FX", QVariant());
        EXPECT_EQ(saveText(w), QStringLiteral("当前行[余额方向]还没有填呢！"));
        w.table().rows().setValue(1, "FX", QStringLiteral("借"));
        ASSERT_EQ(saveText(w), QString());
        EXPECT_EQ(db::scalar(conn(), "SELECT ID || '|' || QC || '|' || CC FROM BM_KM WHERE BM='1001'").toString(),
                  QStringLiteral("1001|现金|0"));

        // Second level: the chain and the full name.
        pick(w, "1001");
        w.AddRow();
        // A sub-account's code is its parent's plus three digits: 1001 gives 1001001, which in
        // turn gives 1001001001.
        EXPECT_EQ(codes(w), QStringList{"1001001"});
        w.table().setValue(0, "MC", QStringLiteral("人民币"));
        ASSERT_EQ(saveText(w), QString());
        // ID appends the new code to the parent's ID after a comma, QC joins the names with " - ",
        // CC goes up to 1, and FL holds the parent's code where a first-level account holds its
        // class.
        EXPECT_EQ(db::scalar(conn(), "SELECT ID || '|' || QC || '|' || CC || '|' || FL FROM BM_KM WHERE BM='1001001'")
                      .toString(),
                  QStringLiteral("1001,1001001|现金 - 人民币|1|1001"));
        ASSERT_NE(node(w.tv, "1001,1001001"), nullptr) << "the saved node's children are reloaded";
        pick(w, "1001,1001001");
        w.AddRow();
        EXPECT_EQ(codes(w), QStringList{"1001001001"});
        ASSERT_EQ(saveText(w), QString());
        pick(w, "1001,1001001,1001001001");
        // The picked account is already on the third level (CC 2), so AddRow must answer with the
        // message and leave the grid empty.
        w.AddRow();
        EXPECT_EQ(prompter.last().text, QStringLiteral("科目编码不能超过三级！"));
        EXPECT_EQ(w.table().rows().count(), 0);
        w.close();
    }
    TFormZL_KM again(nullptr, *dm);
    EXPECT_EQ(count("FL='*'"), 5) << "made once";
    again.close();
}

TEST_P(AccountsTest, AuxiliaryKindsExtractionAndDeletion)
{
    db::exec(conn(), "DELETE FROM BM_KM");
    db::exec(conn(), "DELETE FROM BM_WLDW");
    // Of the partners below, G01 and the 14-character code are enabled with DWLX 1 and can be
    // extracted. G02 is disabled and K01 has another DWLX, so neither may appear in any
    // extraction.
    account("2202", "2202", "2", 0);
    account("2203", "2203", "2", 0);
    account("2203,2203001", "2203001", "2203", 1);
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, QY_FLAG) VALUES ('G01', '甲药业', 1, 'T')");
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, QY_FLAG) VALUES ('G02', '乙药业', 1, 'F')");
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, QY_FLAG) VALUES ('G0345678901234', '丙药业', 1, 'T')");
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, QY_FLAG) VALUES ('K01', '客户', 4, 'T')");
    TFormZL_KM w(nullptr, *dm);
    // Tab indexes start at 0 and class codes at 1, so index 1 shows class 2, where the accounts
    // above belong.
    w.TabControl1->setCurrentIndex(1);
    EXPECT_EQ(codes(w), (QStringList{"2202", "2203"}));

    // One auxiliary kind at most.
    const int bm = w.table().rows().columnIndex("FZ_BM");
    // Goes through the grid's model, as an edit in a cell does. After T in FZ_DW and then T in
    // FZ_BM, only the later one may remain.
    ASSERT_TRUE(w.DBGridEh1->model()->setData(w.DBGridEh1->model()->index(0, w.table().rows().columnIndex("FZ_DW")),
                                              "T", Qt::EditRole));
    ASSERT_TRUE(w.DBGridEh1->model()->setData(w.DBGridEh1->model()->index(0, bm), "T", Qt::EditRole));
    EXPECT_EQ(w.table().rows().value(0, "FZ_DW").toString() + w.table().rows().value(0, "FZ_BM").toString() +
                  w.table().rows().value(0, "FZ_YG").toString(),
              "FTF");
    // Stores the edits so that the picks that follow meet no unsaved changes.
    ASSERT_TRUE(w.Save());

    // Enabled suppliers once, the one too long for the code told and left out.
    pick(w, "2202");
    prompter.answerYes();
    // One more box than this means only the confirmation was shown. Under 2202 the longest code
    // has 4 + 14 = 18 characters, within the 20, so no message about skipped rows may follow.
    const int boxes = prompter.count();
    w.ExtractSubAccounts(QStringLiteral("供货商"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要提取供货商吗?"));
    EXPECT_EQ(prompter.count(), boxes + 1) << "nothing skipped";
    const QStringList extracted{"2202G01", "2202G0345678901234"};
    EXPECT_EQ(codes(w), extracted);
    prompter.answerYes();
    w.ExtractSubAccounts(QStringLiteral("供货商"));
    EXPECT_EQ(codes(w), extracted) << "pending rows count as listed";
    ASSERT_TRUE(w.Save());
    // The third extraction runs with the rows stored instead of pending; no pending update
    // afterwards shows that it added nothing.
    prompter.answerYes();
    w.ExtractSubAccounts(QStringLiteral("供货商"));
    EXPECT_EQ(w.table().rows().count(), 2);
    EXPECT_FALSE(w.table().hasPendingUpdates());
    // Below a second-level account a code over the column's 20 characters is left out, and told.
    pick(w, "2203");
    pick(w, "2203,2203001");
    prompter.answerYes();
    w.ExtractSubAccounts(QStringLiteral("供货商"));
    // Here the parent's code has 7 characters, so the long partner makes 7 + 14 = 21 and is
    // skipped, while 2203001G01 fits.
    EXPECT_EQ(codes(w), QStringList{"2203001G01"});
    EXPECT_EQ(prompter.last().text, QStringLiteral("有1行的编码超过科目编码的长度，未提取！"));
    // Drops the extracted row, so 2203001G01 is never stored and the tree is rebuilt without
    // unsaved changes.
    w.table().rows().CancelUpdates();
    EXPECT_EQ(db::scalar(conn(), "SELECT ID || '|' || QC FROM BM_KM WHERE BM='2202G01'").toString(),
              QStringLiteral("2202,2202G01|科2202 - 甲药业"));

    // Deletion: sub-accounts, opening balances, payment methods and account roles keep an account.
    w.BuildTree();
    w.TabControl1->setCurrentIndex(1);
    // Returns a message only if DeleteRow showed a new one; otherwise the text of an earlier
    // refusal could pass for this one. The code must be in the list, since indexOf gives -1 for a
    // missing one.
    const auto removeText = [&](const QString& code) {
        w.setCurrentRow(codes(w).indexOf(code));
        const int before = prompter.count();
        w.DeleteRow();
        return prompter.count() > before ? prompter.last().text : QString();
    };
    EXPECT_EQ(removeText("2203"), QStringLiteral("请先删除当前科目所属的子科目(明细科目)！"));
    // Each use is stored alone and removed before the next, so the message can only come from the
    // table under test. 2202 also has stored sub-accounts by now, yet the use is what gets
    // reported.
    db::exec(conn(), "INSERT INTO QCKMD_MX (ID, KMID) VALUES ('Q1', '2202')");
    EXPECT_EQ(removeText("2202"), QStringLiteral("当前科目在[期初科目余额单]中已使用，不能删除！"));
    db::exec(conn(), "DELETE FROM QCKMD_MX");
    db::exec(conn(), "INSERT INTO BM_JSFS (BM, MC, LX, KM1BM) VALUES ('1', '现金', 0, '2202')");
    EXPECT_EQ(removeText("2202"), QStringLiteral("当前科目在[结算方式]中已使用，不能删除！"));
    db::exec(conn(), "DELETE FROM BM_JSFS");
    // An update, not an insert: the check relies on GG_KM already having a row with ID 1.
    db::exec(conn(), "UPDATE GG_KM SET KMBM='2202' WHERE ID=1");
    EXPECT_EQ(removeText("2202"), QStringLiteral("当前科目在[科目设置]中已使用，不能删除！"));
    db::exec(conn(), "UPDATE GG_KM SET KMBM=NULL");
    // A voucher line names the account as its level-1 code (booked to a partner under it).
    db::exec(conn(), "INSERT INTO JZPZ_MX (ID, XH, KM1BM, KM2BM, KMBM) VALUES ('V1', 1, '2202', '22020001', '22020001')");
    EXPECT_EQ(removeText("2202"), QStringLiteral("当前科目在[记账凭证]中已使用，不能删除！"));
    db::exec(conn(), "DELETE FROM JZPZ_MX");
    db::exec(conn(), "UPDATE GG_KM SET KMBM='2202' WHERE ID=1");

    // Clearing stops at the first account that may not go, and removes nothing.
    prompter.answerYes();
    w.ClearAccounts();
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前科目在[科目设置]中已使用，不能删除！"));
    EXPECT_EQ(w.table().rows().count(), 2);
    EXPECT_FALSE(w.table().hasPendingUpdates());
    db::exec(conn(), "UPDATE GG_KM SET KMBM=NULL");
    // With 2202 picked, clearing applies to its two extracted sub-accounts. After the save one
    // code beginning with 2202 is left, the account itself.
    pick(w, "2202");
    prompter.answerYes();
    w.ClearAccounts();
    EXPECT_EQ(w.table().rows().count(), 0);
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(count("BM LIKE '2202%'"), 1);
    // Accounts saved by the window must carry a level too; only class rows are exempt.
    EXPECT_EQ(count("CC IS NULL AND FL<>'*'"), 0);
    w.close();
}

// The tree's pop-up reads the class's accounts again, after the one unsaved-changes question.
TEST_P(AccountsTest, TheTreesRefreshReadsTheClassAgain)
{
    db::exec(conn(), "DELETE FROM BM_KM");
    account("1001", "1001", "1", 0);
    TFormZL_KM w(nullptr, *dm);
    QAction* refresh = nullptr;
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == QStringLiteral("刷新(&R)"))
            refresh = a;
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(w.tv->contextMenuPolicy(), Qt::CustomContextMenu);

    // Inserted after the window has read its tree, so node 1002 can appear only if the refresh
    // reads the table again.
    account("1002", "1002", "1", 0);  // by another workstation
    pick(w, "1001");
    w.AddRow();
    ASSERT_TRUE(w.table().hasPendingUpdates());
    const int before = prompter.count();
    prompter.answerNo();
    refresh->trigger();
    // Reloading also moves the selection to the root, and that move must not ask a second time.
    EXPECT_EQ(prompter.count(), before + 1) << "asked once";
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据没有保存，现在保存吗？"));
    EXPECT_NE(node(w.tv, "1002"), nullptr);
    EXPECT_EQ(w.tv->currentItem(), w.tv->topLevelItem(0)) << "the root is selected";
    EXPECT_EQ(codes(w), (QStringList{"1001", "1002"}));
    EXPECT_FALSE(w.table().hasPendingUpdates()) << "No drops the edits";
    EXPECT_EQ(count("BM='1001001'"), 0);

    // A new tab asks once too; a save that fails keeps the tab on its rows' class.
    w.AddRow();
    prompter.answerNo();
    const int asked = prompter.count();
    w.TabControl1->setCurrentIndex(1);
    EXPECT_EQ(prompter.count(), asked + 1);
    EXPECT_EQ(w.tv->topLevelItem(0)->text(0), QStringLiteral("全部(负债类)"));
    EXPECT_FALSE(w.table().hasPendingUpdates());
    w.AddRow();
    // An empty balance side makes the save fail after the answer Yes. The tab must then return to
    // index 1 with root, rows and pending edits still those of class 2.
    w.table().rows().setValue(0, "FX", QVariant());
    prompter.answerYes();
    w.TabControl1->setCurrentIndex(2);
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[余额方向]还没有填呢！"));
    EXPECT_EQ(w.TabControl1->currentIndex(), 1);
    EXPECT_EQ(w.tv->topLevelItem(0)->text(0), QStringLiteral("全部(负债类)"));
    EXPECT_TRUE(w.table().hasPendingUpdates());
    w.table().rows().CancelUpdates();
    w.close();
}

// TEST_P bodies run only when the suite is instantiated, so a new test above needs no further
// registration.
INSTANTIATE_BOTH_KINDS(AccountsTest);
