/*
 * Tests the window that sets one medicine's prices by department, working on database rows that
 * the fixture lays down first. Five departments and medicine Y1 are prepared, with price rows for
 * 02 and 05. The tests open the window on Y1, change its list through buttons, the grid's model or
 * a cell editor, and save. Two helpers turn the list and the stored table into strings, so one
 * comparison covers codes, names, prices and order. Where a step asks a question, the answer is
 * set before the click.
 */
#include "InputPriceForm.h"
#include "CellEditor.h"
#include "MasterDataWindows.h"

#include "DataModuleTest.h"

#include "ui/WindowRegistry.h"
#include "docs/DocumentHelpers.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

class InputPriceTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        db::exec(conn(), "DELETE FROM BM_BM");
        db::exec(conn(), "DELETE FROM YP_PRICE");
        // Only 01 is left for the add-all button to bring in: 02 and 05 already have price rows,
        // 03 is no shop (门店), and 04 has QY_FLAG F.
        const char* depts[][4] = {{"01", "总店", "门店", "T"}, {"02", "分店", "门店", "T"}, {"03", "内科", "科室", "T"},
                                  {"04", "旧店", "门店", "F"}, {"05", "远店", "门店", "T"}};
        for (const auto& d : depts)
            db::exec(conn(), "INSERT INTO BM_BM (BM, MC, LX, QY_FLAG, CC) VALUES (:b, :m, :l, :q, 0)",
                     {{"b", d[0]}, {"m", QString::fromUtf8(d[1])}, {"l", QString::fromUtf8(d[2])}, {"q", d[3]}});
        // LSJ 12 and P5 5 differ from the 13 and 9 stored for 02 and 05, so a result shows whether
        // a price came from the medicine or from a department's own row.
        db::exec(conn(),
                 "INSERT INTO BM_YP (BM, MC, PFJ, LSJ, HYJ, P1, P2, P3, P4, P5) "
                 "VALUES ('Y1', :m, 10, 12, 11, 1, 2, 3, 4, 5)",
                 {{"m", QStringLiteral("阿莫西林")}});
        db::exec(conn(), "INSERT INTO YP_PRICE (BMBM, BMMC, YPBM, LSJ) VALUES ('02', :m, 'Y1', 13)",
                 {{"m", QStringLiteral("分店")}});
        db::exec(conn(), "INSERT INTO YP_PRICE (BMBM, BMMC, YPBM, LSJ) VALUES ('05', :m, 'Y1', 9)",
                 {{"m", QStringLiteral("远店")}});
    }
    // Gives the rows in list order, not code order, which is why 01 is expected last once it has
    // been added.
    static QStringList depts(TFormZL_InputPrice& w)
    {
        QStringList out;
        for (int r = 0; r < w.list().rows().count(); ++r)
            out << w.list().rows().value(r, "BMBM").toString() + ":" + w.list().rows().value(r, "BMMC").toString();
        return out;
    }
    QString storedRows()
    {
        QStringList out;
        db::Query q(conn(), "SELECT BMBM, BMMC, LSJ, P5 FROM YP_PRICE WHERE YPBM='Y1' ORDER BY BMBM");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + ":" + q.value(1).toString() + ":" + QString::number(q.value(2).toDouble()) +
                       ":" + QString::number(q.value(3).toDouble());
        return out.join(' ');
    }
};

}  // namespace

TEST_P(InputPriceTest, AddsEveryDepartmentOnceAndSavesWithTheMedicinesPrices)
{
    RegisterMasterDataWindows();
    std::unique_ptr<QWidget> made(WindowRegistry::Create("TFormZL_InputPrice", nullptr, {"Y1"}));
    auto* w = qobject_cast<TFormZL_InputPrice*>(made.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("分部门药品售价设置 - 品名:阿莫西林"));
    EXPECT_EQ(depts(*w), (QStringList{QStringLiteral("02:分店"), QStringLiteral("05:远店")}));

    // Enabled, no clinic departments; a second click adds nothing.
    w->btAddAll->click();
    w->btAddAll->click();
    EXPECT_EQ(depts(*w), (QStringList{QStringLiteral("02:分店"), QStringLiteral("05:远店"), QStringLiteral("01:总店")}));
    EXPECT_EQ(w->currentRow(), 0);
    EXPECT_DOUBLE_EQ(w->list().rows().value(2, "P5").toDouble(), 5) << "the medicine's prices";

    // A department typed in the grid brings its plain name; a cleared one stops the save.
    w->nvInsert->click();
    RowSetModel* m = w->DBGridEh1->model();
    const int bmbm = w->list().rows().columnIndex("BMBM");
    ASSERT_TRUE(m->setData(m->index(3, bmbm), "03", Qt::EditRole));
    EXPECT_EQ(w->list().rows().value(3, "BMMC").toString(), QString()) << "no clinic department";
    ASSERT_TRUE(m->setData(m->index(3, bmbm), QString(), Qt::EditRole));
    // Moves away from the faulty row 3, so that the check of currentRow() below proves the refused
    // save went there by itself.
    w->setCurrentRow(0);
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[部门]还没有填呢！"));
    EXPECT_EQ(w->currentRow(), 3);
    // Works on row 3, where the refused save left the window; the three rows that remain all have
    // a department.
    w->nvDelete->click();
    // Row 0 is department 02, whose 13 becomes 0 and has to be stored as 0, not replaced by the
    // medicine's 12.
    ASSERT_TRUE(m->setData(m->index(0, w->list().rows().columnIndex("LSJ")), 0, Qt::EditRole));
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(storedRows(), QStringLiteral("01:总店:12:5 02:分店:0:0 05:远店:9:0"));

    // A price of 0 is the department's price; a department without a row has the medicine's.
    EXPECT_DOUBLE_EQ(GetDeptPrice(*dm, "02", "Y1", "LSJ", 0), 0);
    EXPECT_DOUBLE_EQ(GetDeptPrice(*dm, "01", "Y1", "LSJ", 0), 12);
    EXPECT_DOUBLE_EQ(GetDeptPrice(*dm, "04", "Y1", "LSJ", 0), 12);

    // Closing with changes asks; No stays.
    w->show();
    w->btDeleteAll->click();
    prompter.answerNo();
    w->tbExit->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));
    EXPECT_TRUE(w->isVisible());
    prompter.answerYes();
    w->tbExit->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(storedRows(), QStringLiteral("01:总店:12:5 02:分店:0:0 05:远店:9:0")) << "dropped unsaved";
}

TEST_P(InputPriceTest, TheSaveTakesAPriceStillBeingTyped)
{
    RegisterMasterDataWindows();
    std::unique_ptr<QWidget> made(WindowRegistry::Create("TFormZL_InputPrice", nullptr, {"Y1"}));
    auto* w = qobject_cast<TFormZL_InputPrice*>(made.get());
    ASSERT_NE(w, nullptr);
    w->show();
    w->activateWindow();
    // The window has to be active for the cell editor to hold the keyboard focus, the state in
    // which the save must still collect the text.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The row of 02 (retail 13): the new price is still in the cell's editor when the save comes
    // (a click that leaves the focus where it is, as the button's Alt+S does).
    const QModelIndex cell = w->DBGridEh1->model()->index(0, w->list().rows().columnIndex("LSJ"));
    QWidget* editor = testkit::OpenCellEditor(w->DBGridEh1->view(), cell);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "15");
    w->tbSave->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    // 15 and not 1315: the typed text replaces the 13 that the cell showed.
    EXPECT_EQ(storedRows(), QStringLiteral("02:分店:15:0 05:远店:9:0"));
    EXPECT_FALSE(w->list().hasPendingUpdates());
    w->reject();
}

TEST_P(InputPriceTest, ALimitedOperatorWorksOnlyOnTheirDepartments)
{
    dm->LoginName = "zhang";
    dm->OperatorCode = "zhang";
    // Set before the window is built. 05 is not in the list, so its stored row is not shown, and
    // neither adding nor deleting all may reach it.
    dm->DeptRights = "'01','02'";
    TFormZL_InputPrice w(nullptr, *dm, "Y1");
    EXPECT_EQ(depts(w), QStringList{QStringLiteral("02:分店")});
    w.btAddAll->click();
    w.btAddAll->click();
    EXPECT_EQ(depts(w), (QStringList{QStringLiteral("02:分店"), QStringLiteral("01:总店")}));
    ASSERT_TRUE(w.Save());
    w.btDeleteAll->click();
    EXPECT_TRUE(depts(w).isEmpty());
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(storedRows(), QStringLiteral("05:远店:9:0")) << "another department's row is not touched";
}

// Runs the tests above once for each database kind.
INSTANTIATE_BOTH_KINDS(InputPriceTest);
