/*
 * Exercises rights editing from the click rules of a check tree to a login that opens just the
 * granted menu items. The first tests need no database: they check how a click spreads through the
 * tree and how key lists become quoted text and back. The others share a fixture that seeds
 * departments, groups and employees, opens the editor window on one data module, works its
 * controls and reads the stored columns back with SQL. The main window and the editor see rights
 * through that data module, so tests set its mode, operator or rights before building the window
 * that depends on them.
 */
#include "MyTreeView.h"
#include "SetupQxForm.h"
#include "session/DMForm.h"
#include "app/Login.h"
#include "app/MainForm.h"
#include "session/Rights.h"
#include "ui/ChildForm.h"
#include "ui/WindowRegistry.h"
#include "base/Passwords.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A (B (C, D), E): checks after one click, as "name" lists of the checked nodes in tree order.
TEST(RightsTree, ClickRulesReachAncestorsAndDescendants)
{
    const struct {
        QStringList before;
        const char* clicked;
        bool state;
        QStringList after;
    } cases[] = {
        {{}, "C", true, {"A", "B", "C"}},                       // every ancestor, not only the parent
        {{}, "A", true, {"A", "B", "C", "D", "E"}},             // all descendants
        {{"A", "B", "C"}, "C", false, {}},                      // the last checked child: up the chain
        {{"A", "B", "C", "E"}, "C", false, {"A", "E"}},         // stops where a checked child is left
        {{"A", "B", "C", "D"}, "C", false, {"A", "B", "D"}},    // a sibling keeps the parent
        {{"A", "B", "C", "D", "E"}, "B", false, {"A", "E"}},    // descendants go with it
    };
    for (const auto& c : cases) {
        // A new tree for each case, so no check is carried over. SetChecked must set just the
        // named node: if it applied the click rules, checking A would check all five and the third
        // case could not end empty.
        TMyTreeView tree;
        QTreeWidgetItem* a = tree.AddNode(nullptr, "A", "A");
        QTreeWidgetItem* b = tree.AddNode(a, "B", "B");
        tree.AddNode(b, "C", "C");
        tree.AddNode(b, "D", "D");
        tree.AddNode(a, "E", "E");
        for (const QString& k : c.before)
            tree.SetChecked(tree.Find(k), true);
        // As the user does it: the box's own state changes, the tree applies its rules.
        tree.Find(c.clicked)->setCheckState(0, c.state ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(tree.CheckedKeys(), c.after) << c.clicked << " " << c.state;
    }
}

TEST(RightsTexts, BuiltTextsReadBack)
{
    // One list holds the awkward input: a quote, a repeated key and an empty key. The quote is
    // doubled in the text, the second XT_QX and the empty key are dropped, and the order of first
    // appearance stays.
    const QStringList keys = {"XT_QX", "O'K", "XT_UpdateDB", "XT_QX", "", "POS"};
    const QString text = BuildRightsText(keys);
    EXPECT_EQ(text, "'XT_QX','O''K','XT_UpdateDB','POS'");
    EXPECT_EQ(ParseRights(text), (QStringList{"XT_QX", "O'K", "XT_UpdateDB", "POS"}));
    EXPECT_TRUE(RightsContain(text, "O'K"));
    // Keys match whole: XT is merely the beginning of XT_QX and XT_UpdateDB, so it does not count
    // as contained.
    EXPECT_FALSE(RightsContain(text, "XT"));
    EXPECT_EQ(BuildRightsText({}), "");
}

// Seeds the tables and owns the windows and the data module for each database test. Tests build
// main themselves, because it has to see the rights and mode they set first.
class RightsEditor : public testkit::BothKinds {
protected:
    RightsEditor() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        // The lambda reads dm when a window is made, so it can be registered before dm exists. It
        // also holds the fixture pointer, which is why TearDown has to unregister it.
        WindowRegistry::Register("TFormSetupQX", [this](QWidget* owner, const QStringList&) { return new TFormSetupQX(owner, *dm); });
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->LoginName = "admin";
        dm->OperatorCode = "0000";
        // FL holds the code of the parent department and '*' marks the top level, so 0101 sits
        // under 01 and the left tree starts with two items.
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, FL, QY_FLAG) VALUES ('01', :a, '*', 'T'), ('0101', :b, '01', 'T'), ('02', :c, '*', 'T')",
                 {{"a", QStringLiteral("总店")}, {"b", QStringLiteral("一分店")}, {"c", QStringLiteral("二店")}});
        // Rights are stored with their quotes, hence the doubling: '''XSD1''' in the SQL is stored
        // as 'XSD1'. Group 02 is disabled and must not be offered.
        db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC, QY_FLAG, QX_CD, QX_DJ, QX_BM, QX_QT) VALUES "
                         "('01', 'cashiers', 'T', '''XT'',''XT_ChangePass''', '''XSD1''', '''02''', '''SEE_CB'''), "
                         "('02', 'off', 'F', '''XT''', '', '', '')");
        // 0001 and 0002 belong to group 01, while 0003 has neither group nor departments, so what
        // it holds later was written by the test. QX_CD is left out and reads back as an empty
        // string.
        db::exec(conn(), "INSERT INTO BM_YG (BM, MC, BMBM, QY_FLAG, DLMC, MM, QXZ, QX_BM) VALUES "
                         "('0001', 'zhang', '01', 'T', 'zhang', :pw, '01', '''01'''), "
                         "('0002', 'li', '01', 'T', 'li', :pw, '01', '''01'''), "
                         "('0003', 'wang', '01', 'T', 'wang', :pw, '', '')",
                 {{"pw", Passwords::Hash("pw")}});
    }
    void TearDown() override
    {
        // The main window goes first, while the data module and its connection still exist; the
        // base class comes last.
        main.reset();
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        WindowRegistry::Unregister("TFormSetupQX");
        BothKinds::TearDown();
    }
    // Searches level by level for the key kept in column 0 and returns null if it is absent. It
    // sees only nodes already in the tree, and employees are added when their department is
    // chosen.
    QTreeWidgetItem* leftNode(TFormSetupQX& w, const QString& key)
    {
        QList<QTreeWidgetItem*> todo;
        for (int i = 0; i < w.tvLeft->topLevelItemCount(); ++i)
            todo << w.tvLeft->topLevelItem(i);
        while (!todo.isEmpty()) {
            QTreeWidgetItem* n = todo.takeFirst();
            if (n->data(0, Qt::UserRole).toString() == key)
                return n;
            for (int i = 0; i < n->childCount(); ++i)
                todo << n->child(i);
        }
        return nullptr;
    }
    // Chooses department 01 first, because that brings in its employees, whose keys carry the
    // prefix "@@". A failed ASSERT leaves only this helper, not the calling test.
    void chooseEmployee(TFormSetupQX& w, const QString& code)
    {
        w.chooseNode(leftNode(w, "01"));
        QTreeWidgetItem* e = leftNode(w, "@@" + code);
        ASSERT_NE(e, nullptr);
        w.tvLeft->setCurrentItem(e);
        w.chooseNode(e);
    }
    // A column name cannot be bound as a parameter, so it is put into the SQL text; the code is
    // bound. NULL and empty text both come back as "".
    QString stored(const char* column, const char* code)
    {
        return db::scalar(conn(), QString("SELECT %1 FROM BM_YG WHERE BM=:b").arg(column), {{"b", code}}).toString();
    }

    // Members are destroyed in reverse order, so the folder outlasts the data module made from it.
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    std::unique_ptr<TFormMain> main;
    testkit::ScriptedPrompter prompter;
};

TEST_P(RightsEditor, SavedEmployeeLogsInToExactlyTheGrantedItems)
{
    main = std::make_unique<TFormMain>();
    // The wholesale item FZ_XS is hidden there, so it is not offered.
    {
        TFormSetupQX w(main.get(), *dm);
        EXPECT_EQ(w.tvLeft->topLevelItemCount(), 2);
        chooseEmployee(w, "0003");
        ASSERT_EQ(w.currentCode(), "0003");
        ASSERT_NE(w.MyTreeView1->Find("POS"), nullptr);
        // The click also checks the parent XT, so both keys are expected in the stored text below.
        w.MyTreeView1->Find("XT_QX")->setCheckState(0, Qt::Checked);
        w.MyTreeView1->Find("ZL_YG")->setCheckState(0, Qt::Checked);
        w.setBillRight(0, 1, true);  // 查看权 carries the other six
        for (int d = 1; d <= 7; ++d)
            EXPECT_TRUE(w.billRight(0, d));
        // Checking 0101 takes its parent along, which gives '01','0101' in QX_BM.
        w.MyTreeView2->Find("0101")->setCheckState(0, Qt::Checked);
        w.tbSaveClick();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.texts()[0], "保存成功！");
    }
    // In the wholesale mode the front desk is not offered, and its stored keys go at the next save.
    db::exec(conn(), "UPDATE BM_YG SET QX_CD=QX_CD || ',''POS'',''QT_XS''' WHERE BM='0003'");
    // Set before the window is built, since the menu tree is expected to lack POS from the start.
    dm->WholesaleMode = true;
    {
        TFormSetupQX w(main.get(), *dm);
        chooseEmployee(w, "0003");
        EXPECT_EQ(w.MyTreeView1->Find("POS"), nullptr);
        w.tbSaveClick();
    }
    dm->WholesaleMode = false;
    const QString menus = stored("QX_CD", "0003");
    EXPECT_FALSE(RightsContain(menus, "POS") || RightsContain(menus, "QT_XS"));
    EXPECT_TRUE(RightsContain(menus, "XT") && RightsContain(menus, "XT_QX"));
    EXPECT_EQ(stored("QX_BM", "0003"), "'01','0101'");
    // One document row with all seven rights gives seven keys.
    EXPECT_EQ(ParseRights(stored("QX_DJ", "0003")).size(), 7);
    EXPECT_EQ(stored("QXZ", "0003"), "");

    LoginService login(*dm);
    ASSERT_TRUE(login.CheckOperator("wang", "pw").message.isEmpty());
    // The menu is built anew after the login, so that it follows the rights of wang and not those
    // of admin.
    main = std::make_unique<TFormMain>();
    QStringList enabled;
    for (QAction* a : main->findChildren<QAction*>())
        if (a->isEnabled() && !a->objectName().isEmpty() && main->Item(a->objectName()) == a &&
            main->menuBar()->actions().indexOf(a) < 0)
            enabled << a->objectName();
    EXPECT_EQ(enabled, QStringList{"XT_QX"}) << "ZL_YG's window is not in this build";
}

TEST_P(RightsEditor, ChoosingAGroupCopiesItsTextsAndDepartmentsOnlyWhenAsked)
{
    main = std::make_unique<TFormMain>();
    for (const bool withDepts : {false, true}) {
        TFormSetupQX w(main.get(), *dm);
        // Only enabled groups are offered, and the choice of none.
        EXPECT_EQ(w.cbGroup->count(), 2);
        EXPECT_EQ(w.cbGroup->itemText(1), "未分配权限组");
        chooseEmployee(w, "0003");
        // Ticked before the group is chosen, because the copy happens at that choice and not at
        // the save.
        w.cbWithDepts->setChecked(withDepts);
        w.cbGroup->setCurrentIndex(0);
        EXPECT_EQ(w.currentValue("QX_CD"), "'XT','XT_ChangePass'");
        EXPECT_EQ(w.currentValue("QX_BM"), withDepts ? "'02'" : "");
        EXPECT_TRUE(TMyTreeView::GetChecked(w.MyTreeView1->Find("XT_ChangePass")));
        EXPECT_EQ(stored("QX_CD", "0003"), "") << "nothing stored before the save";
        w.tbSaveClick();
        EXPECT_EQ(stored("QXZ", "0003"), "01");
        EXPECT_EQ(stored("QX_BM", "0003"), withDepts ? "'02'" : "");
        // Puts 0003 back to no group and no rights; otherwise the second round would find the
        // first round's texts before its own save.
        db::exec(conn(), "UPDATE BM_YG SET QXZ='', QX_CD='', QX_BM='' WHERE BM='0003'");
    }
}

// Each kind once (the opening stock has its fixed row), every name and title whole.
TEST_P(RightsEditor, TheDocumentGridListsEachKindOnceWithWholeNames)
{
    main = std::make_unique<TFormMain>();
    TFormSetupQX w(main.get(), *dm);
    QStringList names, kinds;
    for (const RightsEditing::DocumentKind& k : RightsEditing::DocumentKinds(conn())) {
        names << k.DJMC;
        kinds << k.DJLX;
    }
    EXPECT_EQ(names.count(QStringLiteral("期初库存单")), 1);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << names.join(",").toStdString();
    EXPECT_TRUE(kinds.contains("RKD") && kinds.contains("QCKCD") && kinds.contains("QCKMD"));
    ASSERT_EQ(w.gridBills->rowCount(), names.size());
    const QFontMetrics metrics(w.gridBills->font());
    for (int r = 0; r < w.gridBills->rowCount(); ++r) {
        const QString name = w.gridBills->item(r, 0)->text();
        // The advance is the bare text width without cell margins, so it is the least a column
        // needs. The header is measured with its own font.
        EXPECT_GE(w.gridBills->columnWidth(0), metrics.horizontalAdvance(name)) << name.toStdString();
    }
    const QFontMetrics header(w.gridBills->horizontalHeader()->font());
    for (int c = 1; c < w.gridBills->columnCount(); ++c) {
        const QString title = w.gridBills->horizontalHeaderItem(c)->text();
        EXPECT_GE(w.gridBills->columnWidth(c), header.horizontalAdvance(title)) << title.toStdString();
    }
}

TEST_P(RightsEditor, GroupPushWritesTheStoredTextsToItsMembers)
{
    for (const bool withDepts : {false, true}) {
        // Members start with department 01 and the group has 02, so QX_BM shows whether
        // departments were pushed: '01' stays without them, '02' replaces it with them.
        db::exec(conn(), "UPDATE BM_YG SET QX_CD='', QX_BM='''01''' WHERE QXZ='01'");
        EXPECT_EQ(RightsEditing::PushGroupRights(conn(), "01", withDepts), 2);
        for (const char* code : {"0001", "0002"}) {
            EXPECT_EQ(stored("QX_CD", code), "'XT','XT_ChangePass'");
            EXPECT_EQ(stored("QX_QT", code), "'SEE_CB'");
            EXPECT_EQ(stored("QX_BM", code), withDepts ? "'02'" : "'01'");
        }
        EXPECT_EQ(stored("QX_CD", "0003"), "") << "not a member";
    }
    // From the window: the group's stored texts, not the unsaved checks on the screen.
    main = std::make_unique<TFormMain>();
    TFormSetupQX w(main.get(), *dm);
    w.rbGroups->setChecked(true);
    ASSERT_EQ(w.tvLeft->topLevelItemCount(), 1);  // the disabled group is not offered
    QTreeWidgetItem* g = w.tvLeft->topLevelItem(0);
    w.tvLeft->setCurrentItem(g);
    w.chooseNode(g);
    w.MyTreeView1->Find("XT_QX")->setCheckState(0, Qt::Checked);
    // Empties the members again, so the text found after the click must come from this push.
    // XT_QX, checked above but not saved, must not appear in it.
    db::exec(conn(), "UPDATE BM_YG SET QX_CD='' WHERE QXZ='01'");
    w.btUpdateMembersClick();
    EXPECT_EQ(prompter.texts().last(), "更新成功！");
    EXPECT_EQ(stored("QX_CD", "0001"), "'XT','XT_ChangePass'");
}

TEST_P(RightsEditor, ClosingReloadsTheOperatorsRightsAndTheMenu)
{
    dm->LoginName = "zhang";
    dm->OperatorCode = "0001";
    dm->MenuRights = "'XT','XT_QX'";
    main = std::make_unique<TFormMain>();
    EXPECT_TRUE(main->Item("XT_QX")->isEnabled());
    // The row changes behind the running program: dm still holds XT_QX until the editor closes.
    // SEE_CB in QX_QT is what turns HideCost off.
    db::exec(conn(), "UPDATE BM_YG SET QX_CD='''XT''', QX_QT='''SEE_CB''' WHERE BM='0001'");
    // Made with new and owned by main, and not used again after close.
    auto* w = new TFormSetupQX(main.get(), *dm);
    w->close();
    EXPECT_EQ(dm->MenuRights, "'XT'");
    EXPECT_FALSE(dm->Settings.HideCost);
    EXPECT_FALSE(main->Item("XT_QX")->isEnabled());
}

// "权限组" shows the one group window; the groups are read again when it goes.
TEST_P(RightsEditor, TheGroupsButtonOpensOneGroupWindow)
{
    int made = 0;
    // The factory counts its calls through a reference to a local variable, so it is unregistered
    // at the end of the test.
    WindowRegistry::Register("TFormZL_QXZ", [&made](QWidget* owner, const QStringList&) {
        ++made;
        return new TChildForm(owner, "FormZL_QXZ", QStringLiteral("权限组定义"));
    });
    main = std::make_unique<TFormMain>();
    auto groupWindows = [this] {
        QList<QWidget*> found;
        for (QWidget* w : dm->ChildWindows())
            if (w->objectName() == "FormZL_QXZ")
                found << w;
        return found;
    };
    TFormSetupQX w(main.get(), *dm);
    w.tbGroups->click();
    w.tbGroups->click();
    EXPECT_EQ(made, 1);
    ASSERT_EQ(groupWindows().size(), 1);
    db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC, QY_FLAG) VALUES ('03', 'new', 'T')");
    groupWindows().first()->close();
    // Closing only posts the deletion, and no event loop runs here, so it is delivered by hand.
    // The group list is checked after that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(groupWindows().isEmpty());
    EXPECT_GE(w.cbGroup->findData("03"), 0) << "the groups are read again";
    w.tbGroups->click();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(groupWindows().size(), 1);
    WindowRegistry::Unregister("TFormZL_QXZ");
}

// The arrow keys choose as the mouse does: the pages show, and a save writes, the highlighted employee.
TEST_P(RightsEditor, ArrowKeysChooseTheEmployeeTheyHighlight)
{
    main = std::make_unique<TFormMain>();
    TFormSetupQX w(main.get(), *dm);
    w.show();
    w.tvLeft->setFocus();
    QTreeWidgetItem* shop = leftNode(w, "01");
    // Making the item current is enough to load its children; unlike chooseEmployee, this test
    // never calls chooseNode.
    w.tvLeft->setCurrentItem(shop);
    ASSERT_GT(shop->childCount(), 0) << "a department's children come when it is chosen";
    // With the branch closed, the Down key would skip the children and go to department 02.
    shop->setExpanded(true);
    // The first step lands on department 0101, which has no employee code, so the code is empty
    // there.
    for (const char* expected : {"", "0001", "0002"}) {
        QTest::keyClick(w.tvLeft, Qt::Key_Down);  // 0101, then the employees
        EXPECT_EQ(w.currentCode(), expected);
    }
    ASSERT_TRUE(w.pages->isEnabled());
    w.MyTreeView1->Find("XT_QX")->setCheckState(0, Qt::Checked);
    w.tbSaveClick();
    EXPECT_TRUE(RightsContain(stored("QX_CD", "0002"), "XT_QX"));
    // 0001 was highlighted on the way but must stay unchanged: the save writes just the employee
    // highlighted last.
    EXPECT_EQ(stored("QX_CD", "0001"), "");
}

// TEST_P bodies run only through an instantiation, so without this line none of the fixture's
// tests would be run.
INSTANTIATE_BOTH_KINDS(RightsEditor);

}  // namespace
