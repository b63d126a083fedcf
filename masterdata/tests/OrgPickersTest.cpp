/*
 * Runs the picker windows against a seeded database, on both database kinds, and checks what they
 * list, what they show and what they hand back to the caller. A modal window blocks its caller, so
 * the steps for it are given to onNextModal before the call that opens it; they run while it is
 * open, and the results are checked once the call returns. Where one picker opens another, a
 * PickerScript stands in for the inner one, keeping the arguments it was given and returning a
 * prepared row. Some windows are also built directly, without being run modally, when only their
 * opening state or their filter matters.
 */
#include "ChoiceFzhsForm.h"
#include "ChoiceOrgForms.h"
#include "PickerWindows.h"
#include "ShowWLDWForm.h"

#include "WindowTest.h"

#include "FakePickers.h"
#include "Modal.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using testkit::onNextModal;
using testkit::PickerScript;

namespace {

class OrgPickersTest : public testkit::WindowTest {
protected:
    // The tree the tests count on: 01 with 0101 below it and 010101 below that, then the roots 02
    // and 03. 03 is the only disabled one, and 010101 the only one of type 科室, so a list that
    // drops either shows which rule it applies.
    void prepare() override
    {
        WindowTest::prepare();
        RegisterPickerWindows();
        department("01", "*", 0, "总部");
        department("0101", "01", 1, "自营");
        department("010101", "0101", 2, "科室");
        department("02", "*", 0, "自营");
        department("03", "*", 0, "自营", "F");
    }
    // FL is the parent's code, "*" for a root, and CC the depth counted from 0. The name is made
    // from the code, so 010101 is expected back as 部010101.
    void department(const QString& bm, const QString& fl, int cc, const QString& lx, const QString& flag = "T")
    {
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, FL, CC, LX, QY_FLAG) VALUES (:b, :m, :f, :c, :l, :q)",
                 {{"b", bm}, {"m", QStringLiteral("部") + bm}, {"f", fl}, {"c", cc}, {"l", lx}, {"q", flag}});
    }
    // Each employee gets a password in MM, so the column has something to read; the employee
    // picker's test then checks that it is not among the columns loaded.
    void employee(const QString& bm, const QString& bmbm, const QString& dlmc, const QString& flag = "T")
    {
        db::exec(conn(), "INSERT INTO BM_YG (BM, MC, DLMC, BMBM, MM, QY_FLAG) VALUES (:b, :m, :d, :bm, 'secret', :q)",
                 {{"b", bm}, {"m", QStringLiteral("员") + bm}, {"d", dlmc}, {"bm", bmbm}, {"q", flag}});
    }
    // Reads the row set behind the grid, not the painted cells, and keeps the row order: the
    // comparisons check the sorting as well as the content.
    static QStringList listed(const DataGrid& grid, const QString& column = "BM")
    {
        QStringList out;
        RowSetModel* m = grid.model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->rowSet().value(r, column).toString();
        return out;
    }
    static QStringList shownFields(DataGrid& grid)
    {
        QStringList out;
        // Hidden columns are skipped and the names put in upper case, so the result does not
        // depend on how a field name is spelled in the grid.
        for (const GridColumn& c : grid.columns())
            if (c.visible)
                out << c.field.toUpper();
        return out;
    }
};

}  // namespace

TEST_P(OrgPickersTest, DepartmentAndClassPickersIndentTheListAndReturnPlainNames)
{
    onNextModal([](QWidget* d) {
        auto* w = qobject_cast<TFormChoiceBM*>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("<<部门>>选择窗口"));
        EXPECT_EQ(listed(*w->DBGridEh1), (QStringList{"01", "0101", "010101", "02"})) << "clinic sections in, disabled out";
        EXPECT_EQ(listed(*w->DBGridEh1, "MC")[2], QStringLiteral("        部010101")) << "level 2: eight blanks";
        EXPECT_EQ(shownFields(*w->DBGridEh1), (QStringList{"BM", "MC"}));
        // Row 2 is 010101, third in the list checked above. The plus key chooses the current row
        // here, while Enter, as the next window shows, only moves.
        w->setCurrentRow(2);
        QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Plus);
    });
    // The starting values are not empty, so the checks below prove that both were overwritten. The
    // name comes back without the blanks that indent it in the list.
    QString code = "x", name = "y";
    ASSERT_TRUE(PickDepartment(code, name));
    EXPECT_EQ(code, "010101");
    EXPECT_EQ(name, QStringLiteral("部010101"));

    // Enter moves along the list, Esc cancels and leaves the caller's values.
    onNextModal([](QWidget* d) {
        auto* w = static_cast<TFormChoiceBM*>(d);
        QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(PickDepartment(code, name));
    EXPECT_EQ(code, "010101");

    // An operator sees only the departments of the rights.
    dm->LoginName = "clerk";
    // The rights hold each code with its quotes. They are matched by whole code: 010101 lies below
    // 0101 but is not listed. OperatorDept is emptied next, so that the value found later can only
    // come from opening the window.
    dm->DeptRights = "'0101'";
    dm->OperatorDept.clear();
    {
        TFormChoiceBM w(nullptr, *dm);
        EXPECT_EQ(listed(*w.DBGridEh1), QStringList{"0101"});
        EXPECT_EQ(dm->OperatorDept, "0101") << "the first listed department becomes the operator's";
        w.close();
    }

    db::exec(conn(), "INSERT INTO BM_KSLB (BM, MC, FL, CC, QY_FLAG) VALUES ('01', '内科', '*', 1, 'T'), "
                     "('0101', '心内', '01', 2, 'T'), ('02', '停用', '*', 1, 'F')");
    onNextModal([](QWidget* d) {
        auto* w = qobject_cast<TFormChoiceKSLB*>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(listed(*w->DBGridEh1), (QStringList{"01", "0101"}));
        // The classes count CC from 1 at the root, the departments from 0, yet CC 2 gives eight
        // blanks in both lists.
        EXPECT_EQ(listed(*w->DBGridEh1, "MC")[1], QStringLiteral("        心内"));
        w->setCurrentRow(1);
        w->tbChoice->click();
    });
    ASSERT_TRUE(PickDepartmentClass(code, name));
    EXPECT_EQ(code, "0101");
    EXPECT_EQ(name, QStringLiteral("心内"));
}

// A department's list holds its own enabled warehouses only. For 01 that leaves 0101, since 0102
// is disabled and 0201 belongs to 02. Department 03 has none, so the picker offers one named 默认仓库
// whose code is the department's followed by 01, that is 0301.
TEST_P(OrgPickersTest, WarehousePickerOffersTheDefaultWarehouseOfADepartmentWithout)
{
    db::exec(conn(), "INSERT INTO BM_CK (BM, MC, BMBM, QY_FLAG) VALUES ('0101', '库一', '01', 'T'), "
                     "('0102', '库二', '01', 'F'), ('0201', '库三', '02', 'T')");
    struct Case {
        const char* dept;
        QStringList listed;
        const char* name;
    } cases[] = {{"01", {"0101"}, "库一"}, {"03", {"0301"}, "默认仓库"}};
    for (const Case& c : cases) {
        // The script captures the case by reference; this holds because the window opens and
        // closes within the same turn of the loop.
        onNextModal([&c](QWidget* d) {
            auto* w = qobject_cast<TFormChoiceCK*>(d);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(listed(*w->DBGridEh1), c.listed) << c.dept;
            w->tbChoice->click();
        });
        QString code, name;
        ASSERT_TRUE(PickWarehouse(code, name, c.dept)) << c.dept;
        EXPECT_EQ(code, c.listed.first());
        EXPECT_EQ(name, QString::fromUtf8(c.name));
    }
}

TEST_P(OrgPickersTest, EmployeePickerReadsItsColumnsOnlySearchesAndChoosesWithEnter)
{
    employee("0001", "01", "zhang");
    employee("0002", "0101", "li");
    employee("0003", "02", "wang");
    employee("0004", "02", "zhao", "F");
    // With Limit_YG the list keeps the given department and those below it: for 01 that is 0001 in
    // 01 and 0002 in 0101, while 0003 in 02 drops out. Without it the department does not narrow
    // the list. The disabled 0004 is missing both times.
    for (const bool limit : {false, true}) {
        dm->Settings.Limit_YG = limit;
        TFormChoiceYG w(nullptr, *dm, QStringLiteral("经手人"), "01", "");
        EXPECT_EQ(w.windowTitle(), QStringLiteral("<<经手人>>选择"));
        const QStringList expected = limit ? QStringList{"0001", "0002"} : QStringList{"0001", "0002", "0003"};
        EXPECT_EQ(listed(*w.DBGridEh1), expected) << "Limit_YG " << limit;
        w.close();
    }
    dm->Settings.Limit_YG = false;
    {
        TFormChoiceYG w(nullptr, *dm, QStringLiteral("员工"), "01", "an");
        // "an" is found in the login names zhang and wang but not in li, so 0001 and 0003 remain.
        EXPECT_EQ(listed(*w.DBGridEh1), (QStringList{"0001", "0003"})) << "the caller's text: any column contains it";
        EXPECT_EQ(shownFields(*w.DBGridEh1), (QStringList{"BM", "MC", "DLMC"}));
        EXPECT_EQ(w.DBGridEh1->model()->rowSet().columns().size(), 3) << "only what is shown is read";
        for (const char* secret : {"MM", "Fingerprint", "QX_CD"})
            EXPECT_LT(w.DBGridEh1->model()->rowSet().columnIndex(secret), 0) << secret;
        // Changing the search field must also drop the old filter: all three enabled employees are
        // back before "3" narrows the list to 0003.
        w.ComboBox_FilterItems->setCurrentIndex(1);
        EXPECT_TRUE(w.Edit_FilterContent->text().isEmpty()) << "a new field empties the text";
        EXPECT_EQ(listed(*w.DBGridEh1).size(), 3);
        w.Edit_FilterContent->setText("3");
        EXPECT_EQ(listed(*w.DBGridEh1), QStringList{"0003"});
        w.close();
    }
    onNextModal([](QWidget* d) {
        auto* w = qobject_cast<TFormChoiceYG*>(d);
        ASSERT_NE(w, nullptr);
        w->Edit_FilterContent->setFocus();
        // The keys go to the search box, yet Down moves the list from its first row to the second
        // and Return chooses it, hence 0002. The user never has to leave the box.
        QTest::keyClick(w->Edit_FilterContent, Qt::Key_Down);
        QTest::keyClick(w->Edit_FilterContent, Qt::Key_Return);
    });
    QString code, name;
    ASSERT_TRUE(PickEmployee(code, name, QStringLiteral("员工"), "01", ""));
    EXPECT_EQ(code, "0002");
    EXPECT_EQ(name, QStringLiteral("员0002"));
}

TEST_P(OrgPickersTest, MultiDepartmentPickerTicksWholeCodesAndNeedsOne)
{
    // A sibling of 0101, there to show that a tick is set by whole code and not by the shared
    // beginning 01.
    department("0102", "01", 1, "自营");
    {
        TFormChoiceDepartment w(nullptr, *dm, "0101,02");
        EXPECT_EQ(w.windowTitle(), QStringLiteral("<<部门>>选择"));
        EXPECT_EQ(listed(*w.DBGridEh1), (QStringList{"01", "0101", "0102", "02"})) << "no clinic sections, none disabled";
        EXPECT_EQ(listed(*w.DBGridEh1, "XZ"), (QStringList{"F", "T", "F", "T"})) << "01 and 0102 are not 0101";
        const QModelIndex tick = w.DBGridEh1->model()->index(0, w.DBGridEh1->columnOf("XZ"));
        EXPECT_TRUE(w.DBGridEh1->model()->flags(tick) & Qt::ItemIsUserCheckable);
        EXPECT_FALSE(w.DBGridEh1->model()->flags(w.DBGridEh1->model()->index(0, 0)) & Qt::ItemIsEditable);
        // Ticks 01 in addition to the preset 0101 and 02. The chosen codes come back in list
        // order, joined by commas, so the newly ticked 01 stands first.
        w.DBGridEh1->model()->setData(tick, Qt::Checked, Qt::CheckStateRole);
        onNextModal([](QWidget* d) { static_cast<TFormChoiceDepartment*>(d)->tbChoice->click(); });
        ASSERT_EQ(w.exec(), QDialog::Accepted);
        EXPECT_EQ(w.ChosenCodes, "01,0101,02");
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_BM WHERE XZ='T'").toInt(), 0) << "ticks are never written";
    }
    // With no preset codes, choosing is refused while nothing is ticked. The script must then
    // leave by the exit button, or exec would not return.
    TFormChoiceDepartment w(nullptr, *dm, "");
    onNextModal([](QWidget* d) {
        auto* f = static_cast<TFormChoiceDepartment*>(d);
        f->tbChoice->click();
        EXPECT_TRUE(f->isVisible()) << "nothing ticked: stays open";
        f->tbExit->click();
    });
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_TRUE(w.ChosenCodes.isEmpty());
}

TEST_P(OrgPickersTest, AuxItemPickerLooksUpByKindAndNeedsACode)
{
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, QY_FLAG) VALUES ('K1', '客户甲', 4, 'T')");
    employee("0001", "01", "zhang");

    // The caller's code: looked up silently, cleared silently when gone; any table's stored code.
    struct Case {
        // The kind decides which table the code is looked up in and which label is shown. The last
        // case, BM with 99, matches no department, so both the code and the name end up empty.
        const char* kind;
        const char* current;
        const char* label;
        const char* code;
        const char* name;
    } cases[] = {{"DW", "K1", "往来单位：", "K1", "客户甲"},
                 {"BM", "03", "部门：", "03", "部03"},  // disabled, still an item
                 {"YG", "0001", "员工：", "0001", "员0001"},
                 {"BM", "99", "部门：", "", ""}};
    for (const Case& c : cases) {
        TFormChoiceFzhs w(nullptr, *dm, c.kind, c.current);
        EXPECT_EQ(w.lbXM->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(w.Edit_BM->text(), c.code) << c.kind << c.current;
        EXPECT_EQ(w.stMC->text(), QString::fromUtf8(c.name));
    }
    // Counted after all four cases: not even the unknown 99 may bring up a message when the window
    // opens.
    EXPECT_EQ(prompter.count(), 0);

    TFormChoiceFzhs w(nullptr, *dm, "DW", "");
    w.Edit_BM->setText("nope");
    // Called with true, the lookup reports an unknown code and empties the box, unlike the silent
    // one on opening.
    w.LookUp(true);
    EXPECT_EQ(prompter.last().text, QStringLiteral("无符合条件的往来单位！"));
    EXPECT_TRUE(w.Edit_BM->text().isEmpty());
    // The first click on OK finds the box just emptied and is refused. Picking then fills in the
    // code and name from the scripted partner, and the second click is accepted.
    onNextModal([](QWidget* d) {
        auto* f = static_cast<TFormChoiceFzhs*>(d);
        f->btOK->click();
        EXPECT_TRUE(f->isVisible()) << "no code: stays open";
        f->btPick->click();
        f->btOK->click();
    });
    // The partner picker opens on suppliers whatever the code's kind.
    PickerScript partners("TFormChoiceWldw");
    partners.result = {{"BM", "G1"}, {"MC", QStringLiteral("供货商乙")}};
    ASSERT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_EQ(partners.args.value("Kind").toString(), "GHS");
    EXPECT_EQ(w.ChosenCode, "G1");
    EXPECT_EQ(w.ChosenName, QStringLiteral("供货商乙"));

    // Through the wrapper: the employee picker gets the operator's department.
    PickerScript staff("TFormChoiceYG");
    staff.result = {{"BM", "0001"}, {"MC", QStringLiteral("员0001")}};
    // Set before the window opens: the employee picker is given this value as its DeptCode, as
    // checked below.
    dm->OperatorDept = "0101";
    onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormChoiceFzhs*>(d);
        ASSERT_NE(f, nullptr);
        f->btPick->click();
        f->btOK->click();
    });
    QString code, name;
    ASSERT_TRUE(PickAuxItem(code, name, "YG", ""));
    EXPECT_EQ(staff.args.value("DeptCode").toString(), "0101");
    EXPECT_EQ(staff.args.value("Caption").toString(), QStringLiteral("员工"));
    EXPECT_EQ(code, "0001");
    EXPECT_EQ(name, QStringLiteral("员0001"));
}

// "确定(&O)" by its key leaves the focus in the code box: a typed code is looked up all the same,
// so neither an unknown code nor another item's name reaches the caller.
TEST_P(OrgPickersTest, AuxItemConfirmedByItsKeyLooksUpTheTypedCode)
{
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, QY_FLAG) VALUES ('K1', '客户甲', 4, 'T')");
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, DWLX, QY_FLAG) VALUES ('G1', '供货商乙', 1, 'T')");
    // The second case matters most: K1's name was loaded on opening, and typing an unknown code
    // over it must not return that name. In the third, G1 replaces K1 and brings its own name,
    // although the two partners differ in DWLX.
    struct Case {
        const char* current;  // the caller's code, looked up on opening
        const char* typed;
        bool accepted;
        const char* code;
        const char* name;
    } cases[] = {{"", "nope", false, "", ""},
                 {"K1", "nope", false, "", ""},
                 {"K1", "G1", true, "G1", "供货商乙"},
                 {"K1", "K1", true, "K1", "客户甲"}};
    for (const Case& c : cases) {
        // Messages are cleared for each case, so the last check can demand exactly one for a
        // refused code and none for an accepted one.
        prompter.clear();
        TFormChoiceFzhs w(nullptr, *dm, "DW", c.current);
        onNextModal([&c](QWidget* d) {
            auto* f = static_cast<TFormChoiceFzhs*>(d);
            f->Edit_BM->setFocus();
            f->Edit_BM->setText(c.typed);
            // As Alt+O does: clicked, and the focus stays in the box.
            f->btOK->click();
            // A refused confirmation leaves the window open; it has to be closed here or exec
            // would wait for ever.
            if (f->isVisible())
                f->reject();
        });
        EXPECT_EQ(w.exec() == QDialog::Accepted, c.accepted) << c.current << "/" << c.typed;
        EXPECT_EQ(w.ChosenCode, c.accepted ? c.code : "") << c.current << "/" << c.typed;
        EXPECT_EQ(w.ChosenName, c.accepted ? QString::fromUtf8(c.name) : QString());
        EXPECT_EQ(prompter.texts(), c.accepted ? QStringList{} : QStringList{QStringLiteral("无符合条件的往来单位！")});
    }
}

TEST_P(OrgPickersTest, DrugMatchListIsThePartnerMatchList)
{
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, LB, QY_FLAG) VALUES ('Y1', '药一', '01', 'T'), ('Y2', '药二', '01', 'T')");
    RowSet rows(conn());
    // The order fixes the meaning of the row number: Y1 is row 0 and Y2 row 1.
    rows.Open("SELECT * FROM BM_YP ORDER BY BM");
    onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormShowWLDW*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("<<药品资料>>选择"));
        EXPECT_EQ(f->DBGridEh1->columns()[f->DBGridEh1->columnOf("MC")].title, QStringLiteral("药品名称"));
        f->setCurrentRow(1);
        QTest::keyClick(f->DBGridEh1->view(), Qt::Key_Return);
    });
    // Starts at -1, so the 1 found afterwards must come from the picker. The choice is read from
    // this argument; the call itself returns false here even though a row was chosen.
    int row = -1;
    EXPECT_FALSE(PickFromDrugMatches(*dm, rows, "", row));
    EXPECT_EQ(row, 1);
}

INSTANTIATE_BOTH_KINDS(OrgPickersTest);
