// A pair kept in the incompatibility window is what the delivery note warns by: the pair typed
// into the window (codes only) and saved, then both medicines entered on a note, in either order.
#include "PwjjForm.h"

#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

using sales::TFormXS_XSD;

// Prepares one department, one employee and two stocked medicines, and hands out fresh delivery
// notes. The pair is not part of the preparation: the test enters it through the window, so window
// and note are checked against each other through the database.
class IncompatiblePairWalkTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base goes first, as it supplies the dm and the connection that the lines below use.
        DataModuleTest::prepare();
        dm->OperatorName = QStringLiteral("张三");
        dm->OperatorCode = QStringLiteral("E0");
        dm->OperatorDept = QStringLiteral("S1");
        dm->MachineCode = QStringLiteral("01");
        dm->SessionDate = QDate::currentDate();
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX, JYFL, gtin, TSFL, DZ_FLAG, "
                         "JF_FLAG, ZP_FLAG, LB) values "
                         "('Y1', '阿莫西林', 'AMXL', 'T', 15, 10, 0, 0, 'A', '', '', '', '', 'T', 'T', 'F', '01'), "
                         "('Y8', '头孢克肟', 'TBKW', 'T', 18, 12, 0, 0, 'A', '', '', '', '', 'T', 'T', 'F', '01')");
        // Both medicines have 5 in stock at S1, the department the note chooses, so stock is no
        // reason for InputYP to refuse.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL) values "
                         "('S1', 'S101', 'Y1', 'B1', 'R1', 5, 5, 0), ('S1', 'S101', 'Y8', 'B8', 'R8', 5, 5, 0)");
    }
    // Builds a new note for each case, so no line of an earlier one can cause a warning. The text
    // and the combo index are set from code, and the two handlers are therefore called by hand to
    // make the form take them in.
    std::unique_ptr<TFormXS_XSD> note()
    {
        auto w = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
        w->Edit_ID->setText("E1");
        w->Edit_IDExit();
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        return w;
    }
};

}  // namespace

TEST_P(IncompatiblePairWalkTest, ASavedPairWarnsOnTheNoteBothWays)
{
    {
        // The window lives in a block of its own and is gone before a note is opened.
        TFormPwjj w(nullptr, *dm);
        QTreeWidgetItem* root = w.tv_lb->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        w.tv_lb->setCurrentItem(root);
        w.AddRow();
        RowSetModel* m = w.DBGridEh1->model();
        // Writes through the grid's model with EditRole, the way a cell editor commits, so the
        // lookups that follow an entry run too.
        const auto type = [&](const char* column, const QString& text) {
            m->setData(m->index(0, w.rows().columnIndex(column)), text, Qt::EditRole);
        };
        type("YPBM", "Y1");
        // The second medicine is given by its JP letters in lower case, where the table holds
        // TBKW; the row still finds 头孢克肟, as the check on JPMC shows.
        type("JPBM", "tbkw");
        type("JJJB", QStringLiteral("绝对禁止"));
        EXPECT_EQ(w.rows().value(0, "JPMC").toString(), QStringLiteral("头孢克肟"));
        ASSERT_TRUE(w.tbSaveClick()) << prompter.texts().join("|").toStdString();
    }
    // The pair is kept once, as Y1 with Y8. The warning names the medicine already on the note,
    // not the one being entered: with Y1 there first, entering Y8 warns of Y1, and the other way
    // round.
    const struct {
        const char* first;
        const char* second;
        QString warning;
    } cases[] = {
        {"Y1", "Y8", QStringLiteral("该药品与以下药品有配伍禁忌，请注意！\rY1 | 阿莫西林 | 绝对禁止")},
        {"Y8", "Y1", QStringLiteral("该药品与以下药品有配伍禁忌，请注意！\rY8 | 头孢克肟 | 绝对禁止")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        auto w = note();
        ASSERT_TRUE(w->InputYP(c.first, 1));
        // Emptied after the first medicine, so the comparison sees what the second one brought up.
        prompter.clear();
        // The warning does not stop the entry: InputYP still returns true.
        ASSERT_TRUE(w->InputYP(c.second, 4));
        EXPECT_EQ(prompter.texts(), QStringList{c.warning});
    }
}

INSTANTIATE_BOTH_KINDS(IncompatiblePairWalkTest);
