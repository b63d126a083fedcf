/*
 * Exercises three dialogs that keep extra settings of one medicine: storage locations per
 * warehouse, stock limits per department, and the lines of a bundle sold with it. Each test opens
 * a dialog for medicine M1, edits its rows through the dialog's own methods, saves, and compares
 * the tables with what was expected, including tables the save writes besides its own: stock rows
 * in KC_KCDTB for locations and KB_FLAG in BM_YP for bundles. Other medicines and lists are
 * answered by scripted pickers, and messages are read from the prompter. Edits live in the
 * dialog's RowSet until Save, so tests drop them with CancelUpdates where a step must start clean.
 */
#include "SideDialogs.h"

#include "WindowTest.h"

#include "FakePickers.h"
#include "base/IniFile.h"

#include <QCheckBox>
#include <QTableView>
#include <QTest>

#include "ui/DataGrid.h"

using namespace masterdata;
using testkit::PickerScript;

namespace {

class SideDialogsTest : public testkit::WindowTest {
protected:
    // Department 01 has two warehouses, 02 none and 03 one, so the location dialog meets different
    // proposals. 0101 is a clinic section as a department and also a warehouse code; the two sit
    // in separate tables.
    void prepare() override
    {
        WindowTest::prepare();
        department("01", "*", 0, QStringLiteral("自营"));
        department("0101", "01", 1, QStringLiteral("科室"));
        department("02", "*", 0, QStringLiteral("自营"));
        department("03", "*", 0, QStringLiteral("自营"));
        db::exec(conn(), "INSERT INTO BM_CK (BM, MC, BMBM, QY_FLAG) VALUES ('0101', '一号库', '01', 'T'), "
                         "('0102', '二号库', '01', 'T'), ('0301', '三号库', '03', 'T')");
        medicine("M1", QStringLiteral("维C银翘片"), "WCYQP");
        // These values are what the dialogs propose for new rows: A-1 as the location, 5 and 50 as
        // the limits.
        db::exec(conn(), "UPDATE BM_YP SET HWBH='A-1', MIN_KC=5, MAX_KC=50, JLDW='盒' WHERE BM='M1'");
        // Set before a dialog is built, since the location dialog opens on this department.
        dm->OperatorDept = "01";
    }
    void department(const QString& bm, const QString& fl, int cc, const QString& lx)
    {
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, FL, CC, LX, QY_FLAG) VALUES (:b, :m, :f, :c, :l, 'T')",
                 {{"b", bm}, {"m", QStringLiteral("部") + bm}, {"f", fl}, {"c", cc}, {"l", lx}});
    }
    // The last two parameters have defaults because only the test of overlong texts needs other
    // values.
    void medicine(const QString& bm, const QString& mc, const QString& jp, const QString& gg = QStringLiteral("10片"),
                  const QString& jldw = QStringLiteral("盒"))
    {
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, GG, JXMC, SCCJ, JLDW, LB, QY_FLAG) "
                         "VALUES (:b, :m, :j, :g, '片剂', '某厂', :d, '01', 'T')",
                 {{"b", bm}, {"m", mc}, {"j", jp}, {"g", gg}, {"d", jldw}});
    }
    void stock(const QString& bm, const QString& ck, const QString& yp, const QString& batch, const QString& hw)
    {
        // The batch fills both SCPH and RKPH through the one placeholder :p.
        db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, HWBH) VALUES (:b, :c, :y, :p, :p, :h)",
                 {{"b", bm}, {"c", ck}, {"y", yp}, {"p", batch}, {"h", hw}});
    }
    // One text per stock row, as department/warehouse/medicine/batch=location, for example
    // "01/0101/M1/P1=B-2". The sorting fixes the positions, which lets tests address single rows
    // by index.
    QStringList stockLocations()
    {
        QStringList out;
        db::Query q(conn(), "SELECT BMBM, CKBM, YPBM, SCPH, HWBH FROM KC_KCDTB ORDER BY BMBM, CKBM, YPBM, SCPH");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString() + "/" + q.value(2).toString() + "/" +
                       q.value(3).toString() + "=" + q.value(4).toString();
        return out;
    }
    QStringList storedLocations()
    {
        QStringList out;
        db::Query q(conn(), "SELECT BMBM, CKBM, HWBH FROM YP_HWBH WHERE YPBM='M1' ORDER BY BMBM, CKBM");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString() + "=" + q.value(2).toString();
        return out;
    }
    // Reads the dialog's rows in their present order, unsaved edits included, not the table.
    static QStringList column(RowSet& rows, const QString& name)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, name).toString();
        return out;
    }
    // Builds the medicine from the database at the time of the call, so dialogs opened later in a
    // test start from what is stored by then.
    SideMedicine m1() { return StoredSideMedicine(conn(), "M1"); }
};

}  // namespace

TEST_P(SideDialogsTest, LocationsProposeTheWarehousesAndPushOnlyTheirOwnStockRows)
{
    // The first three rows belong to M1 in department 01 and may be changed by a push. The last
    // two differ in medicine or department and must keep X and Y.
    stock("01", "0101", "M1", "P1", "");
    stock("01", "0101", "M1", "P2", "");
    stock("01", "0102", "M1", "P1", "");
    stock("01", "0101", "M2", "P1", "X");
    stock("02", "0201", "M1", "P1", "Y");

    TFormZL_InputHWBH w(nullptr, *dm, m1());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("分仓库货位编号设置 - 品名:维C银翘片"));
    EXPECT_EQ(w.department(), "01") << "the operator's department first";
    EXPECT_EQ(w.rows().count(), 0) << "two warehouses: nothing proposed";
    EXPECT_FALSE(w.CheckBox1->isChecked());

    // A department without warehouses proposes its default one.
    w.ChooseDepartment("02");
    ASSERT_EQ(w.rows().count(), 1);
    // Department 02 has no row in BM_CK, so the dialog supplies code 0201, the department code
    // followed by 01, under the default name.
    EXPECT_EQ(w.rows().value(0, "CKBM").toString(), "0201");
    EXPECT_EQ(w.rows().value(0, "CKMC").toString(), QStringLiteral("默认仓库"));
    EXPECT_EQ(w.rows().value(0, "HWBH").toString(), "A-1") << "the medicine's own location";
    // Drops the proposed row, so nothing unsaved for department 02 is left when the dialog goes
    // back to 01.
    w.rows().CancelUpdates();

    w.ChooseDepartment("01");
    // The warehouse drop-down shows each code with its name.
    const GridColumn& warehouse = w.DBGridEh1->columns()[w.DBGridEh1->columnOf("CKBM")];
    EXPECT_EQ(warehouse.pickList, (QStringList{"0101", "0102"}));
    EXPECT_EQ(warehouse.pickNames, (QStringList{QStringLiteral("一号库"), QStringLiteral("二号库")}));
    w.AddAll();
    w.AddAll();
    EXPECT_EQ(column(w.rows(), "CKBM"), (QStringList{"0101", "0102"})) << "each warehouse once";
    EXPECT_EQ(column(w.rows(), "CKMC"), (QStringList{QStringLiteral("一号库"), QStringLiteral("二号库")}));
    w.rows().setValue(0, "HWBH", "B-2");
    w.rows().setValue(1, "HWBH", "C-3");
    w.CheckBox1->setChecked(true);
    ASSERT_TRUE(w.Save());
    // One location per warehouse reaches every batch of M1 in it: B-2 goes to both P1 and P2 of
    // 0101, C-3 to the single row of 0102.
    EXPECT_EQ(stockLocations(), (QStringList{"01/0101/M1/P1=B-2", "01/0101/M1/P2=B-2", "01/0101/M2/P1=X",
                                             "01/0102/M1/P1=C-3", "02/0201/M1/P1=Y"}));
    EXPECT_EQ(storedLocations(), (QStringList{"01/0101=B-2", "01/0102=C-3"}));

    // A row deleted in the dialog is not pushed; unticked, nothing is.
    w.setCurrentRow(1);
    w.DeleteRow();
    w.rows().setValue(0, "HWBH", "D-4");
    ASSERT_TRUE(w.Save());
    // The setting for 0102 is gone, yet its stock row keeps C-3: deleting a setting does not clear
    // the location already pushed.
    EXPECT_EQ(stockLocations(), (QStringList{"01/0101/M1/P1=D-4", "01/0101/M1/P2=D-4", "01/0101/M2/P1=X",
                                             "01/0102/M1/P1=C-3", "02/0201/M1/P1=Y"}));
    w.CheckBox1->setChecked(false);
    w.rows().setValue(0, "HWBH", "E-5");
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(storedLocations(), QStringList{"01/0101=E-5"});
    EXPECT_EQ(stockLocations()[0], "01/0101/M1/P1=D-4");

    // A failed save rolls the stock rows back with the dialog's rows and keeps the edits.
    w.CheckBox1->setChecked(true);
    w.rows().setValue(0, "HWBH", "F-6");
    w.AddRow();
    w.SetKey(1, "0102");
    // The dialog last stored E-5 for this row. With the stored value changed behind it, its update
    // to F-6 no longer meets the row it knew, and the save fails.
    db::exec(conn(), "UPDATE YP_HWBH SET HWBH='other' WHERE CKBM='0101'");  // another user's change
    prompter.clear();
    EXPECT_FALSE(w.Save());
    // Only the fixed first five characters are compared, because a reason follows them.
    EXPECT_EQ(prompter.last().text.left(5), QStringLiteral("保存失败！"));
    EXPECT_EQ(stockLocations()[0], "01/0101/M1/P1=D-4");
    // The new row for 0102 has no location typed; had any of the failed push stayed, C-3 here
    // could have been lost.
    EXPECT_EQ(stockLocations()[3], "01/0102/M1/P1=C-3");
    EXPECT_EQ(storedLocations(), QStringList{"01/0101=other"});
    EXPECT_TRUE(w.rows().HasPendingUpdates());
    EXPECT_EQ(w.rows().value(0, "HWBH").toString(), "F-6");

    // A row needs its warehouse; no row without a department.
    w.rows().CancelUpdates();
    w.AddRow();
    prompter.clear();
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[仓库]还没有填呢！"));
    w.rows().CancelUpdates();
    // The empty department makes AddRow refuse with a prompt and leave the row set empty.
    w.ChooseDepartment(QString());
    w.AddRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先选择[部门]！"));
    EXPECT_EQ(w.rows().count(), 0);
    w.CheckBox1->setChecked(true);
    w.reject();
    // The default passed is false, so only a stored true satisfies this; it also shows that the
    // tick is written although the dialog was left by reject.
    EXPECT_TRUE(dm->IniDefault->ReadBool("FormZL_InputHWBH", "UpdateKCDTB", false)) << "the tick is kept";
}

TEST_P(SideDialogsTest, StockLimitsListOnlyPermittedDepartmentsAndAddEachOnce)
{
    {
        TFormZL_InputKCYJ w(nullptr, *dm, m1());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("分部门库存预警设置 - 品名:维C银翘片"));
        w.AddAll();
        w.AddAll();
        // 0101 is missing because it is a clinic section; the second AddAll finds the other three
        // already there.
        EXPECT_EQ(column(w.rows(), "BMBM"), (QStringList{"01", "02", "03"})) << "no clinic section, each once";
        EXPECT_EQ(column(w.rows(), "BMMC")[1], QStringLiteral("部02"));
        const GridColumn& dept = w.DBGridEh1->columns()[w.DBGridEh1->columnOf("BMBM")];
        EXPECT_EQ(dept.pickList, (QStringList{"01", "02", "03"}));
        EXPECT_EQ(dept.pickNames, (QStringList{QStringLiteral("部01"), QStringLiteral("部02"), QStringLiteral("部03")}));
        EXPECT_EQ(w.rows().value(0, "MIN_KC").toDouble(), 5);
        EXPECT_EQ(w.rows().value(0, "MAX_KC").toDouble(), 50);
        w.AddRow();
        prompter.clear();
        EXPECT_FALSE(w.Save());
        EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[部门]还没有填呢！"));
        // The row without a department is the fourth, index 3. It blocks the whole save, so it is
        // removed before the three good rows can be stored.
        w.setCurrentRow(3);
        w.DeleteRow();
        ASSERT_TRUE(w.Save());
        w.reject();
    }
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM YP_KCYJ WHERE YPBM='M1'").toInt(), 3);

    // An operator limited to 02 sees and adds only that department.
    dm->LoginName = "clerk";
    // DeptRights holds the codes in quotes. It is set before the next dialog is built, whose rows
    // are then limited to 02.
    dm->DeptRights = "'02'";
    TFormZL_InputKCYJ w(nullptr, *dm, m1());
    EXPECT_EQ(column(w.rows(), "BMBM"), QStringList{"02"});
    // 02 already has its stored row, so nothing is added and the count stays 1.
    w.AddAll();
    EXPECT_EQ(w.rows().count(), 1);
    w.DeleteAll();
    ASSERT_TRUE(w.Save());
    // DeleteAll reaches just the row this operator sees: of the three stored, 01 and 03 remain.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM YP_KCYJ WHERE YPBM='M1'").toInt(), 2);
    w.reject();
}

TEST_P(SideDialogsTest, BundleLinesAreLookedUpRenumberedAndFlagTheMedicine)
{
    // The initials AMXL and AMXLJN both match "amxl", which forces the list. K3 carries a name, a
    // specification and a unit longer than the bundle columns take.
    medicine("K1", QStringLiteral("阿莫西林"), "AMXL");
    medicine("K2", QStringLiteral("阿莫西林胶囊"), "AMXLJN");
    const QString longName = QString(60, QChar(u'长'));
    medicine("K3", longName, "CCC", QString(25, QChar(u'g')), QStringLiteral("盒装大盒子片"));
    PickerScript matches("TFormShowYP");
    // Row 1 is the second match, K2. The script serves the whole test, and its run count tells
    // whether a lookup opened the list.
    matches.result = {{"Row", 1}};

    {
        TFormZL_InputKbxs w(nullptr, *dm, m1());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("捆绑销售设置 - 品名：维C银翘片"));
        EXPECT_EQ(w.lbHint->text(), QStringLiteral(" 提示：捆绑销售是指每销售[1]盒[维C银翘片]的同时附带销售上表所列药品。"));
        for (int i = 0; i < 4; ++i)
            w.AddRow();
        EXPECT_EQ(column(w.rows(), "XH"), (QStringList{"1", "2", "3", "4"}));
        // Enter in the grid moves on as Tab does, from the last column to the next line's first.
        QTableView* view = w.DBGridEh1->view();
        // Each entry gives the starting cell and the cell Enter must lead to. KBJG is the last
        // column, so from row 0 the cursor wraps to XH of row 1.
        const struct {
            int row;
            const char* from;
            int toRow;
            const char* to;
        } enters[] = {{0, "KBBM", 0, "KBMC"}, {0, "KBJG", 1, "XH"}, {2, "KBSL", 2, "KBJG"}};
        for (const auto& e : enters) {
            view->setCurrentIndex(view->model()->index(e.row, w.rows().columnIndex(e.from)));
            QTest::keyClick(view, Qt::Key_Return);
            EXPECT_EQ(view->currentIndex().row(), e.toRow) << e.from;
            EXPECT_EQ(view->currentIndex().column(), w.rows().columnIndex(e.to)) << e.from;
        }

        // No match: told, the cell unchanged; several: the list.
        EXPECT_FALSE(w.EnterComponent(0, "nothing"));
        EXPECT_EQ(prompter.last().text, QStringLiteral("无符合条件的药品！"));
        EXPECT_TRUE(w.rows().value(0, "KBBM").toString().isEmpty());
        // Lower case finds the upper-case initials.
        EXPECT_TRUE(w.EnterComponent(0, "amxl"));
        EXPECT_EQ(matches.runs, 1);
        EXPECT_EQ(w.rows().value(0, "KBBM").toString(), "K2");
        EXPECT_EQ(w.rows().value(0, "KBSL").toDouble(), 1);
        EXPECT_TRUE(w.EnterComponent(2, "K1"));
        EXPECT_EQ(matches.runs, 1) << "one match takes it at once";
        EXPECT_TRUE(w.EnterComponent(3, "K3"));
        EXPECT_EQ(w.rows().value(3, "KBMC").toString(), longName.left(50)) << "cut to the column";
        // The specification of 25 characters is cut to 20, and the unit below from six to four.
        EXPECT_EQ(w.rows().value(3, "KBGG").toString().size(), 20);
        EXPECT_EQ(w.rows().value(3, "JLDW").toString(), QStringLiteral("盒装大盒"));
        ASSERT_TRUE(w.Save());
        // Row 1 never got a component, so Save drops it, and the lines numbered 1, 3 and 4 close
        // up to 1, 2 and 3.
        EXPECT_EQ(column(w.rows(), "XH"), (QStringList{"1", "2", "3"}));
        w.reject();
    }
    EXPECT_EQ(db::scalar(conn(), "SELECT KB_FLAG FROM BM_YP WHERE BM='M1'").toString(), "T");
    // Reads the lines from the table, as number:component, to check the stored order rather than
    // the rows on screen.
    const auto stored = [&] {
        QStringList out;
        db::Query q(conn(), "SELECT XH, KBBM FROM YP_KB WHERE YPBM='M1' ORDER BY XH");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + ":" + q.value(1).toString();
        return out;
    };
    EXPECT_EQ(stored(), (QStringList{"1:K2", "2:K1", "3:K3"}));

    // Lines 1, 3, 4 are saved as 1, 2, 3.
    db::exec(conn(), "INSERT INTO YP_KB (YPBM, XH, KBBM) VALUES ('M1', 4, 'K1')");
    {
        TFormZL_InputKbxs w(nullptr, *dm, m1());
        // The stored lines are K2, K1, K3, K1 at this point. Removing the second leaves K2, K3,
        // K1, and the added line follows as number 4.
        w.setCurrentRow(1);
        w.DeleteRow();
        w.AddRow();
        EXPECT_EQ(w.rows().value(3, "XH").toInt(), 4);
        EXPECT_TRUE(w.EnterComponent(3, "K3"));
        ASSERT_TRUE(w.Save());
        w.reject();
    }
    // K3 appears twice: a component may be repeated, and lines are told apart by their number.
    EXPECT_EQ(stored(), (QStringList{"1:K2", "2:K3", "3:K1", "4:K3"}));

    // Everything removed: the flag goes to "F".
    TFormZL_InputKbxs w(nullptr, *dm, m1());
    // The answer is queued first because DeleteAll asks before it removes anything.
    prompter.answerYes();
    w.DeleteAll();
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要删除捆绑销售设置吗?"));
    w.AddRow();
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(w.rows().count(), 0) << "an empty line is dropped";
    EXPECT_EQ(stored(), QStringList{});
    EXPECT_EQ(db::scalar(conn(), "SELECT KB_FLAG FROM BM_YP WHERE BM='M1'").toString(), "F");
    w.reject();
}

TEST_P(SideDialogsTest, TheComponentsButtonTakesThePickedMedicineByItsCode)
{
    medicine("K1", QStringLiteral("阿莫西林"), "AMXL");
    // A lookup of "K1" by initials as well would match both medicines and open the list. That
    // makes the run count of matches below a real check of the code-only lookup.
    medicine("K2", QStringLiteral("克拉霉素"), "K1KLMS");  // its initials hold the other's code
    PickerScript drugs("TFormChoiceYP");
    drugs.act = [](Pickers::Request& r) { *r.codes = QStringList{"K1"}; };
    PickerScript matches("TFormShowYP");

    TFormZL_InputKbxs w(nullptr, *dm, m1());
    // Shown because the button's place and the mouse click depend on a laid-out grid.
    w.show();
    w.AddRow();
    DataGrid& grid = *w.DBGridEh1;
    const QModelIndex cell = grid.model()->index(0, grid.columnOf("KBBM"));
    // The cell must be in view and the pending layout events handled before its button rectangle
    // is asked for, or the rectangle could be empty or out of date.
    grid.view()->scrollTo(cell);
    QCoreApplication::processEvents();
    const QRect button = grid.ellipsisRect(cell);
    ASSERT_FALSE(button.isEmpty()) << "the component column has its button";
    // Sent to the viewport, as the item view takes its mouse events there and cell rectangles are
    // relative to it.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(drugs.runs, 1);
    EXPECT_TRUE(drugs.args.value("Single").toBool());
    EXPECT_EQ(matches.runs, 0) << "a picked code is looked up as a code only";
    EXPECT_EQ(w.rows().value(0, "KBBM").toString(), "K1");
    EXPECT_EQ(w.rows().value(0, "KBMC").toString(), QStringLiteral("阿莫西林"));
    EXPECT_EQ(w.rows().value(0, "KBSL").toDouble(), 1);
    w.rows().CancelUpdates();
    w.reject();
}

INSTANTIATE_BOTH_KINDS(SideDialogsTest);
