/*
 * Drives the account picker, where a tab picks the class, the tree picks the parent and the list
 * shows that parent's direct sub-accounts. Rows are added, filled from other tables or cleared in
 * the list and reach BM_KM only through Save, which also derives the path, the full name and the
 * level. Leaving a node or tab with pending rows asks first, so the tests set the answer before
 * they move. Choosing accepts stored accounts only and hands back the path, code, full name and
 * auxiliary kind.
 */
#include "Accounts.h"
#include "ChoiceKMForm.h"
#include "PickerWindows.h"

#include "WindowTest.h"

#include "lists/Pickers.h"
#include "ui/DataGrid.h"
#include "Modal.h"

#include <QCheckBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using namespace masterdata;

namespace {

class ChoiceKMTest : public testkit::WindowTest {
protected:
    void prepare() override
    {
        WindowTest::prepare();
        RegisterPickerWindows();
        // The delete comes before the classes are ensured; in the other order it would also take
        // away whatever that call keeps in BM_KM.
        db::exec(conn(), "DELETE FROM BM_KM");
        EnsureAccountClasses(conn());
    }
    // Stores an account as a saved one looks. The ID is the path of codes joined by commas, FL is
    // the parent's ID (or the class digit at the first level) and CC is the level counted from 0.
    // An empty qc means the full name equals the name, which holds only at the first level, and
    // aux turns on at most one of the three flags.
    void account(const QString& id, const QString& fl, const QString& mc, int cc, const QString& qc = {},
                 const QString& aux = {})
    {
        // The code is the last part of the path: "5602,5602001" gives 5602001.
        const QString bm = id.split(',').last();
        db::exec(conn(),
                 "INSERT INTO BM_KM (ID, BM, MC, QC, FL, CC, FX, FZ_DW, FZ_BM, FZ_YG, QY_FLAG) "
                 "VALUES (:i, :b, :m, :q, :f, :c, '借', :dw, :bm, :yg, 'T')",
                 {{"i", id}, {"b", bm}, {"m", mc}, {"q", qc.isEmpty() ? mc : qc}, {"f", fl}, {"c", cc},
                  {"dw", aux == "DW" ? "T" : "F"}, {"bm", aux == "BM" ? "T" : "F"}, {"yg", aux == "YG" ? "T" : "F"}});
    }
    static QStringList listed(TFormChoiceKM& w)
    {
        QStringList out;
        for (int r = 0; r < w.table().rows().count(); ++r)
            out << w.table().rows().value(r, "BM").toString();
        return out;
    }
    // Selects the node by its ID, clicking the way down as a user does.
    static void pick(TFormChoiceKM& w, const QString& id)
    {
        // Each step rebuilds a longer path: for "1123,1123001" the node "1123" is clicked first
        // and then "1123,1123001".
        const QStringList parts = id.split(',');
        for (int n = 1; n <= parts.size(); ++n) {
            QTreeWidgetItem* item = node(w.tv, parts.mid(0, n).join(','));
            ASSERT_NE(item, nullptr) << id.toStdString();
            w.tv->setCurrentItem(item);
            // setCurrentItem() does not emit itemClicked, so it is sent here.
            Q_EMIT w.tv->itemClicked(item, 0);
        }
    }
    QString saveText(TFormChoiceKM& w)
    {
        // A successful save shows a box too, so the result is tested as well as the count. An
        // empty string means saved, or failed without any message; callers that need the
        // difference also look at the stored row or the pending state.
        const int before = prompter.count();
        const bool saved = w.Save();
        return saved || prompter.count() == before ? QString() : prompter.last().text;
    }
    QString stored(const QString& bm)
    {
        // Packs the derived columns into one string, so that a single comparison covers path, full
        // name, level and parent.
        return db::scalar(conn(), "SELECT ID || '|' || QC || '|' || CC || '|' || FL FROM BM_KM WHERE BM=:b", {{"b", bm}})
            .toString();
    }
};

}  // namespace

TEST_P(ChoiceKMTest, OpensOnTheClassAndTheNamedAccount)
{
    account("5601", "5", QStringLiteral("销售费用"), 0);
    account("5602", "5", QStringLiteral("营业费用"), 0);
    account("5602,5602001", "5602", QStringLiteral("工资"), 1, QStringLiteral("营业费用 - 工资"));
    // The name selects the account called exactly that, 5602, and not its sub-account, whose full
    // name also contains the text.
    TFormChoiceKM w(nullptr, *dm, "5", QStringLiteral("营业费用"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("<<会计科目>>选择"));
    EXPECT_EQ(w.TabControl1->tabText(w.TabControl1->currentIndex()), QStringLiteral("&5.损益类"));
    EXPECT_EQ(w.tv->topLevelItem(0)->text(0), QStringLiteral("全部(损益类)"));
    EXPECT_FALSE(w.cbDoubleClick->isVisibleTo(&w)) << "a double click always chooses";
    ASSERT_NE(w.tv->currentItem(), nullptr);
    EXPECT_EQ(w.tv->currentItem()->text(0), QStringLiteral("5602.营业费用"));
    EXPECT_EQ(listed(w), QStringList{"5602001"});
    // The type belongs to first-level accounts only.
    EXPECT_FALSE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("LX")].visible);
    EXPECT_TRUE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("FZ_DW")].visible);
    // The current item alone is enough to refill the list here; no click is sent.
    w.tv->setCurrentItem(w.tv->topLevelItem(0));
    EXPECT_EQ(listed(w), (QStringList{"5601", "5602"}));
    EXPECT_TRUE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("LX")].visible);

    // No name, no class: the first tab and its root.
    TFormChoiceKM first(nullptr, *dm, "", "");
    EXPECT_EQ(first.TabControl1->currentIndex(), 0);
    EXPECT_EQ(first.tv->currentItem(), first.tv->topLevelItem(0));
}

TEST_P(ChoiceKMTest, AddsAndSavesAccountsByTheChartsRules)
{
    TFormChoiceKM w(nullptr, *dm, "1", "");
    w.nvInsert->click();
    // With no account in the class yet, the first code is the class digit followed by 001.
    EXPECT_EQ(listed(w), QStringList{"1001"});
    EXPECT_EQ(w.table().rows().value(0, "FX").toString(), QStringLiteral("借"));
    // The two flags are read as one string: FZ_DW is F and QY_FLAG is T on a new row.
    EXPECT_EQ(w.table().rows().value(0, "FZ_DW").toString() + w.table().rows().value(0, "QY_FLAG").toString(), "FT");
    w.table().setValue(0, "MC", QStringLiteral("现金"));

    // The refusals, each on its own row state.
    struct Case {
        const char* code;
        const char* side;
        QString message;
    };
    // The order of the checks shows in the rows with two faults: "12" and "2101" without a side
    // are refused for the code, so the side is looked at last. "23" under class 1 fails on its
    // first digit, before the rule that reserves it, which is met under class 2 at the end.
    const Case cases[] = {
        {"1", "借", QStringLiteral("当前行[编码]不能为[1]！")},
        {"23", "借", QStringLiteral("当前行[编码]的前1位必须是[1]！")},
        {"2101", "借", QStringLiteral("当前行[编码]的前1位必须是[1]！")},
        {"", "借", QStringLiteral("当前行[编码]还没有填呢！")},
        {"1001", "", QStringLiteral("当前行[余额方向]还没有填呢！")},
        {"12", "", QStringLiteral("当前行[编码]不能为[12]！")},
        {"2101", "", QStringLiteral("当前行[编码]的前1位必须是[1]！")},
    };
    for (const Case& c : cases) {
        w.table().rows().setValue(0, "BM", QString::fromUtf8(c.code));
        w.table().rows().setValue(0, "FX", QString::fromUtf8(c.side));
        EXPECT_EQ(saveText(w), c.message) << c.code << "/" << c.side;
        // A refused save must keep the edit pending, since the next case changes the same row.
        EXPECT_TRUE(w.table().hasPendingUpdates());
    }
    w.table().rows().setValue(0, "BM", "1001");
    w.table().rows().setValue(0, "FX", QStringLiteral("借"));
    // Both fields are set back to valid values first, as the last case left a wrong code and an
    // empty side.
    ASSERT_EQ(saveText(w), QString());
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    // At the first level the path is the code itself, the full name is the name and the parent is
    // the class "1".
    EXPECT_EQ(stored("1001"), QStringLiteral("1001|现金|0|1"));
    ASSERT_NE(node(w.tv, "1001"), nullptr) << "the saved account is in the tree";

    // Under "1001": added, then the switch to another node saves them under "1001" on Yes.
    pick(w, "1001");
    w.nvInsert->click();
    w.nvInsert->click();
    // A sub-account's code is the parent's code and three digits: 1001 gives 1001001, then
    // 1001002.
    EXPECT_EQ(listed(w), (QStringList{"1001001", "1001002"}));
    w.table().setValue(0, "MC", QStringLiteral("人民币"));
    w.table().setValue(1, "MC", QStringLiteral("美元"));
    prompter.answerYes();
    w.tv->setCurrentItem(w.tv->topLevelItem(0));
    // The question is the last but one text because the save that follows Yes adds its own success
    // box.
    EXPECT_EQ(prompter.texts().at(prompter.count() - 2), QStringLiteral("数据没有保存，现在保存吗？"));
    EXPECT_EQ(stored("1001001"), QStringLiteral("1001,1001001|现金 - 人民币|1|1001"));
    EXPECT_EQ(stored("1001002"), QStringLiteral("1001,1001002|现金 - 美元|1|1001"));
    EXPECT_EQ(listed(w), QStringList{"1001"});

    // The third level, and no fourth.
    pick(w, "1001,1001001");
    w.nvInsert->click();
    w.table().setValue(0, "MC", QStringLiteral("零钱"));
    ASSERT_EQ(saveText(w), QString());
    // At level 2 the path has three codes, the full name joins the three names with " - ", and FL
    // is the whole path of the parent, not just its code.
    EXPECT_EQ(stored("1001001001"), QStringLiteral("1001,1001001,1001001001|现金 - 人民币 - 零钱|2|1001,1001001"));
    EXPECT_FALSE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("FZ_DW")].visible) << "no flags below the second level";
    pick(w, "1001,1001001,1001001001");
    w.nvInsert->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("科目编码不能超过三级！"));
    EXPECT_EQ(w.table().rows().count(), 0);
    // The rule object returns the refusal as a value instead of showing it, so it is read from the
    // result and not from the prompter.
    AccountRules::Fill f = w.rules().fill(QStringLiteral("员工"));
    EXPECT_EQ(f.refusal, QStringLiteral("科目编码不能超过三级！")) << "no fill below the third level either";

    // One auxiliary flag at most.
    pick(w, "1001");
    // The flags are set through the grid's model, as an edit in a cell would be. Setting FZ_BM
    // clears the FZ_DW set just before, so the three read F, T, F.
    RowSetModel* m = w.DBGridEh1->model();
    const int dw = w.table().rows().columnIndex("FZ_DW");
    const int bm = w.table().rows().columnIndex("FZ_BM");
    ASSERT_TRUE(m->setData(m->index(0, dw), "T", Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(0, bm), "T", Qt::EditRole));
    EXPECT_EQ(w.table().rows().value(0, "FZ_DW").toString() + w.table().rows().value(0, "FZ_BM").toString() +
                  w.table().rows().value(0, "FZ_YG").toString(),
              "FTF");
    ASSERT_EQ(saveText(w), QString());

    // Under the class "2" a first-level "23" is a reserved run.
    w.TabControl1->setCurrentIndex(1);
    EXPECT_EQ(w.tv->topLevelItem(0)->text(0), QStringLiteral("全部(负债类)"));
    w.nvInsert->click();
    EXPECT_EQ(listed(w), QStringList{"2001"});
    EXPECT_EQ(w.table().rows().value(0, "FX").toString(), QStringLiteral("贷"));
    w.table().rows().setValue(0, "BM", "23");
    EXPECT_EQ(saveText(w), QStringLiteral("当前行[编码]不能为[23]！"));
}

TEST_P(ChoiceKMTest, AnotherClassWithUnsavedAccountsAsksOnceAndAFailedSaveStaysOnTheClass)
{
    account("2001", "2", QStringLiteral("短期借款"), 0);
    TFormChoiceKM w(nullptr, *dm, "1", "");
    w.nvInsert->click();
    w.table().setValue(0, "MC", QStringLiteral("现金"));

    // Yes, and the save refuses the row: the class, its tree and the edit stay.
    w.table().rows().setValue(0, "FX", QString());
    prompter.answerYes();
    int before = prompter.count();
    w.TabControl1->setCurrentIndex(1);
    // Comparing everything since before also proves that the question came once, although going
    // back to the first tab is itself a tab change.
    EXPECT_EQ(prompter.texts().mid(before),
              (QStringList{QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("当前行[余额方向]还没有填呢！")}));
    EXPECT_EQ(w.TabControl1->currentIndex(), 0);
    EXPECT_EQ(w.tv->topLevelItem(0)->text(0), QStringLiteral("全部(资产类)"));
    EXPECT_EQ(listed(w), QStringList{"1001"});
    EXPECT_TRUE(w.table().hasPendingUpdates());

    // No: asked once, the edit dropped, the other class shown.
    prompter.answerNo();
    before = prompter.count();
    w.TabControl1->setCurrentIndex(1);
    EXPECT_EQ(prompter.texts().mid(before), QStringList{QStringLiteral("数据没有保存，现在保存吗？")});
    EXPECT_EQ(w.tv->topLevelItem(0)->text(0), QStringLiteral("全部(负债类)"));
    EXPECT_EQ(listed(w), QStringList{"2001"});
    EXPECT_FALSE(w.table().hasPendingUpdates());
    // Answering No discards the row, so 1001 never reached the table.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_KM WHERE BM='1001'").toInt(), 0);
}

TEST_P(ChoiceKMTest, FillsDeletesAndClears)
{
    account("1122", "1", QStringLiteral("应收账款"), 0);
    account("1123", "1", QStringLiteral("预付账款"), 0);
    account("1123,1123001", "1123", QStringLiteral("甲"), 1);
    db::exec(conn(), "DELETE FROM BM_WLDW");
    db::exec(conn(), "DELETE FROM BM_CK");
    // Each row is code, DWLX and QY_FLAG. As 客户 the kinds 2, 3 and 4 are taken; g01 is of kind 1
    // and k04 is stopped, so both stay out.
    const char* partners[][3] = {{"g01", "1", "T"}, {"k01", "2", "T"}, {"k02", "3", "T"}, {"k03", "4", "T"},
                                 {"k04", "4", "F"}, {"K01234567890123", "4", "T"}};
    for (const auto& p : partners)
        db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, QY_FLAG) VALUES (:b, :b, :l, :q)",
                 {{"b", p[0]}, {"l", QString(p[1]).toInt()}, {"q", p[2]}});
    db::exec(conn(), "INSERT INTO BM_CK (BM, MC, BMBM, QY_FLAG) VALUES ('0101', '前库', '01', 'T')");
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    TFormChoiceKM w(nullptr, *dm, "1", "");
    // Below a second-level account the longest customer code no longer fits BM: told and left out.
    pick(w, "1123,1123001");
    prompter.answerYes();
    // The new code is the account's code plus the customer's. For the longest it is 7 + 15 = 22
    // characters, too long for BM; below 1122 it is 4 + 15 = 19 and fits.
    w.ExtractSubAccounts(QStringLiteral("客户"));
    EXPECT_EQ(sorted(listed(w)), (QStringList{"1123001k01", "1123001k02", "1123001k03"}));
    EXPECT_EQ(prompter.last().text, QStringLiteral("有1行的编码超过科目编码的长度，未提取！"));
    // Dropped before the move to another node, which would otherwise ask about saving them.
    w.table().rows().CancelUpdates();

    w.tv->setCurrentItem(w.tv->topLevelItem(0));
    pick(w, "1122");
    // A listed code in other letters counts as listed.
    w.nvInsert->click();
    w.table().rows().setValue(0, "BM", "1122K01");
    prompter.answerYes();
    // One box more than this is the confirmation alone; a second would be the notice about codes
    // left out.
    const int boxes = prompter.count();
    w.ExtractSubAccounts(QStringLiteral("客户"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要提取客户吗?"));
    EXPECT_EQ(prompter.count(), boxes + 1) << "nothing skipped";
    // 1122K01 stands for customer k01, so no 1122k01 is added beside it. The sort is
    // case-sensitive, which puts the capital K before the small k.
    const QStringList customers{"1122K01", "1122K01234567890123", "1122k02", "1122k03"};
    EXPECT_EQ(sorted(listed(w)), customers);
    prompter.answerYes();
    w.ExtractSubAccounts(QStringLiteral("客户"));
    EXPECT_EQ(w.table().rows().count(), 4) << "a second fill adds nothing";
    prompter.answerYes();
    w.ExtractSubAccounts(QStringLiteral("仓库或库房"));
    // The warehouse code 0101 is put after 1122, and the row goes to the end of the list as the
    // fifth.
    EXPECT_EQ(listed(w).last(), "11220101");
    prompter.answerNo();
    w.ExtractSubAccounts(QStringLiteral("供货商"));
    EXPECT_EQ(w.table().rows().count(), 5) << "No fills nothing";
    // Row 0 is the one inserted by hand; the filled rows bring their names along, as the full name
    // of 1122k02 shows after the save.
    w.table().setValue(0, "MC", QStringLiteral("乙"));
    ASSERT_EQ(saveText(w), QString());
    EXPECT_EQ(stored("1122k02"), QStringLiteral("1122,1122k02|应收账款 - k02|1|1122"));

    // Deleting: sub-accounts and uses keep an account; clearing stops without deleting.
    w.tv->setCurrentItem(w.tv->topLevelItem(0));
    // At the root the list holds the first-level accounts; 1123 still has the stored 1123001 below
    // it.
    w.setCurrentRow(listed(w).indexOf("1123"));
    w.nvDelete->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先删除当前科目所属的子科目(明细科目)！"));
    // A use is recorded by the account's full path, so KMID holds "1122,1122k03" and not the code
    // alone.
    db::exec(conn(), "INSERT INTO QCKMD_MX (ID, KMID) VALUES ('Q1', '1122,1122k03')");
    pick(w, "1122");
    prompter.answerYes();
    w.ClearAccounts();
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前科目在[期初科目余额单]中已使用，不能删除！"));
    // The row in use becomes the current one to show where clearing stopped. All five rows remain
    // and nothing is pending, so the rows that could have gone are not half deleted.
    EXPECT_EQ(w.currentRow(), listed(w).indexOf("1122k03"));
    EXPECT_EQ(w.table().rows().count(), 5);
    EXPECT_FALSE(w.table().hasPendingUpdates());
    db::exec(conn(), "DELETE FROM QCKMD_MX");
    prompter.answerYes();
    w.ClearAccounts();
    // Clearing empties the list only; the rows leave BM_KM with the save below.
    EXPECT_EQ(w.table().rows().count(), 0);
    ASSERT_EQ(saveText(w), QString());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_KM WHERE FL='1122'").toInt(), 0);
}

TEST_P(ChoiceKMTest, ChoosesOnlyStoredAccountsAndHandsBackPathNameAndKind)
{
    // One account per level, each with a different auxiliary flag, so that a kind taken from the
    // parent would show up as a wrong value.
    account("1122", "1", QStringLiteral("应收账款"), 0, {}, "DW");
    account("1122,1122001", "1122", QStringLiteral("甲"), 1, QStringLiteral("应收账款 - 甲"), "BM");
    account("1122,1122001,1122001001", "1122,1122001", QStringLiteral("子"), 2, QStringLiteral("应收账款 - 甲 - 子"),
            "YG");
    {
        TFormChoiceKM w(nullptr, *dm, "1", "");
        // The class node and an unsaved row choose nothing; the window stays.
        EXPECT_FALSE(w.ChooseAccount(true));
        pick(w, "1122");
        w.nvInsert->click();
        EXPECT_FALSE(w.ChooseAccount(false));
        EXPECT_TRUE(w.ChosenID.isEmpty());
        w.table().rows().CancelUpdates();
    }

    struct Case {
        QString node;  // chosen on the tree, or (empty) the list's first row under the parent
        QString parent;
        QString id, code, fullName, aux;
    };
    // The first and third accounts are chosen on the tree. The second is reached as row 0 of the
    // list under 1122, so both ways of choosing are covered.
    const Case cases[] = {
        {"1122", {}, "1122", "1122", QStringLiteral("应收账款"), "DW"},
        {{}, "1122", "1122,1122001", "1122001", QStringLiteral("应收账款 - 甲"), "BM"},
        {"1122,1122001,1122001001", {}, "1122,1122001,1122001001", "1122001001", QStringLiteral("应收账款 - 甲 - 子"),
         "YG"},
    };
    for (const Case& c : cases) {
        // Holds c by reference, which is sound because both dialogs it serves are closed before
        // the loop moves on.
        const auto choose = [&c](QWidget* dialog) {
            auto* w = qobject_cast<TFormChoiceKM*>(dialog);
            ASSERT_NE(w, nullptr);
            if (!c.node.isEmpty()) {
                pick(*w, c.node);
                Q_EMIT w->tv->itemDoubleClicked(w->tv->currentItem(), 0);
            } else {
                pick(*w, c.parent);
                w->setCurrentRow(0);
                Q_EMIT w->DBGridEh1->view()->doubleClicked(w->DBGridEh1->model()->index(0, 0));
            }
        };
        testkit::onNextModal(choose);
        QString code, fullName;
        ASSERT_TRUE(PickAccount("1", "", code, fullName)) << c.id.toStdString();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(fullName, c.fullName);
        // Set again because a handler serves one dialog and PickAccount has used the first.
        testkit::onNextModal(choose);
        // Starts with another value to show that a choice replaces the list with the parts of the
        // path instead of adding to it.
        QStringList ids{"old"};
        QString aux;
        ASSERT_TRUE(PickAccountFromList("1", ids, fullName, aux)) << c.id.toStdString();
        EXPECT_EQ(ids, c.id.split(','));
        EXPECT_EQ(fullName, c.fullName);
        EXPECT_EQ(aux, c.aux);
    }
    // Leaving by the exit button must return false and not touch the caller's variables, hence the
    // marks "kept".
    testkit::onNextModal([](QWidget* w) { qobject_cast<TFormChoiceKM*>(w)->tbExit->click(); });
    QStringList ids{"kept"};
    QString full, aux{"kept"};
    EXPECT_FALSE(PickAccountFromList("1", ids, full, aux));
    EXPECT_EQ(ids, QStringList{"kept"});
    EXPECT_EQ(aux, "kept");
}

// A double click on the list runs the account choice alone: a stored account closes the window
// once; a row not saved yet neither closes it nor is saved on the way.
TEST_P(ChoiceKMTest, ADoubleClickOnTheListChoosesOnce)
{
    account("1122", "1", QStringLiteral("应收账款"), 0);
    account("1122,1122001", "1122", QStringLiteral("甲"), 1, QStringLiteral("应收账款 - 甲"));
    // Counts the whole table, so an accidental save of any row would change it.
    const auto accounts = [this] { return db::scalar(conn(), "SELECT COUNT(*) FROM BM_KM").toInt(); };
    const int before = accounts();
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored" : "unsaved");
        TFormChoiceKM w(nullptr, *dm, "1", "");
        w.show();
        pick(w, "1122");
        int finished = 0;
        // Counts the closings themselves: a double click handled twice would make it 2, which the
        // dialog's result could not show.
        QObject::connect(&w, &QDialog::finished, [&finished] { ++finished; });
        int row = 0;
        if (!stored) {
            w.nvInsert->click();
            // The new row's index is taken from the form, since it follows the stored 1122001 and
            // is not row 0.
            row = w.currentRow();
            w.table().rows().setValue(row, "MC", QStringLiteral("乙"));
        }
        w.setCurrentRow(row);
        QTableView* view = w.DBGridEh1->view();
        // The click goes to the name cell, found by field, because the position of a column in the
        // grid is not fixed here.
        const QModelIndex at = view->model()->index(row, w.DBGridEh1->columnOf("MC"));
        // As a real double click comes: press, release, then the double click and its release.
        const QPoint centre = view->visualRect(at).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre);
        EXPECT_EQ(finished, stored ? 1 : 0);
        // For the unsaved row the chosen path must stay empty, not hold a path for an account that
        // does not exist in the table.
        EXPECT_EQ(w.ChosenID, stored ? QStringLiteral("1122,1122001") : QString());
        EXPECT_EQ(accounts(), before) << "nothing saved";
        // Closed as the window's own exit does, with the editor the double click opened.
        w.hide();
        w.table().rows().CancelUpdates();
    }
}

INSTANTIATE_BOTH_KINDS(ChoiceKMTest);
