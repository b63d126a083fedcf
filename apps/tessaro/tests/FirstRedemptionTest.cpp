// A new account set to its first points redemption: the handler and the member entered through
// their windows, then the redemption opened for the member as the member windows open it, typed
// by keys, approved and unapproved by the buttons' keys.
#include "TreeNodes.h"
#include "PartnerCategories.h"
#include "Partners.h"
#include "PickerWindows.h"
#include "Staff.h"

#include "PosWindows.h"
#include "members/HY_DFDForm.h"

#include "app/Login.h"
#include "ui/WindowRegistry.h"

#include "DataModuleTest.h"
#include "NewSet.h"
#include "catalogue/AccountSetBuilder.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace masterdata;

class FirstRedemptionTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        RegisterPickerWindows();
    }
    static void select(QTreeWidget* tree, const QString& code)
    {
        ASSERT_NE(testnodes::node(tree, code), nullptr) << code.toStdString();
        testnodes::select(tree, code);
    }
    static void type(DataGrid& grid, RowSet& rows, int row, const char* column, const QVariant& value)
    {
        RowSetModel* m = grid.model();
        ASSERT_GE(rows.columnIndex(column), 0) << column;
        m->setData(m->index(row, rows.columnIndex(column)), value, Qt::EditRole);
    }
    void saved(TCodeTableForm& w)
    {
        prompter.clear();
        EXPECT_TRUE(w.Save()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    }
    QString points(const QString& member)
    {
        db::Query q(conn(), "SELECT DXJF, SYJF FROM BM_WLDW WHERE BM=:bm");
        q.bind("bm", member).exec();
        return q.next() ? QString("%1/%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()) : QString("none");
    }
};

}  // namespace

TEST_P(FirstRedemptionTest, ANewSetRedeemsAMembersPointsAndUndoesIt)
{
    // A cashier of the set's department.
    TFormZL_YG staff(nullptr, *dm);
    select(staff.tv, "01");
    staff.AddRow();
    const int e = staff.table().rows().count() - 1;
    ASSERT_GE(e, 0) << prompter.texts().join("|").toStdString();
    type(*staff.DBGridEh1, staff.table().rows(), e, "MC", QStringLiteral("王五"));
    staff.CheckListBox1->item(9)->setCheckState(Qt::Checked);  // 结算岗
    saved(staff);

    // A member, under the member categories.
    TFormZL_DWLB partnerKinds(nullptr, *dm);
    saved(partnerKinds);
    TFormZL_WLDW partners(nullptr, *dm);
    partners.RB1Click(3);
    select(partners.tv, "301");
    partners.AddRow();
    const int p = partners.table().rows().count() - 1;
    ASSERT_GE(p, 0) << prompter.texts().join("|").toStdString();
    type(*partners.DBGridEh1, partners.table().rows(), p, "MC", QStringLiteral("李四"));
    const QString member = partners.table().rows().value(p, "BM").toString();
    saved(partners);
    // The points the member's purchases at the till earned (the till's posting writes them).
    db::exec(conn(), "UPDATE BM_WLDW SET LJJF=300, SYJF=300, DXJF=0 WHERE BM=:bm", {{"bm", member}});

    newset::LogInAdministrator(*dm);
    RegisterPosWindows();

    prompter.clear();
    QString shownLeft, approvedLeft;
    testkit::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TFormHY_DFD*>(w);
        ASSERT_NE(d, nullptr);
        THY_DFDForm& f = d->form();
        d->activateWindow();
        (void)QTest::qWaitForWindowActive(d);
        const auto focused = [&]() -> QWidget* {
            QWidget* fw = QApplication::focusWidget();
            return fw ? fw : d->focusWidget();
        };
        shownLeft = f.DBEdit_SYJF->text();
        // The points, then on by Tab to the content; the department and the cashier by the arrow keys.
        f.DBEdit_DXJF->setFocus();
        QTest::keyClicks(f.DBEdit_DXJF, "120");
        QTest::keyClick(f.DBEdit_DXJF, Qt::Key_Tab);
        QTest::keyClicks(focused(), "cup");
        f.cbBM->setFocus();
        while (f.cbBM->currentData().toString() != "01" && f.cbBM->currentIndex() < f.cbBM->count() - 1)
            QTest::keyClick(f.cbBM, Qt::Key_Down);
        f.cbJBR->setFocus();
        QTest::keyClick(f.cbJBR, Qt::Key_Down);
        // Approved by the shipped hot key (F9), taken back by the button's letter.
        QTest::keyClick(focused(), Qt::Key_F9);
        QCoreApplication::processEvents();
        approvedLeft = f.DBEdit_SYJF->text();
        QTest::keyClick(focused(), Qt::Key_Q, Qt::AltModifier);
        QCoreApplication::processEvents();
        QTest::keyClick(focused(), Qt::Key_Escape);
    });
    ASSERT_TRUE(WindowRegistry::RunModal("TFormHY_DFD", nullptr, {QString(), member}));

    EXPECT_EQ(shownLeft, "300.00");
    EXPECT_EQ(approvedLeft, "180.00");
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("审核通过成功！"), QStringLiteral("取消审核成功！")}));
    db::Query q(conn(), "SELECT DWBM, DXJF, DXNR, BMBM, JBRMC, SH FROM DFD_ZB");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), member);
    EXPECT_EQ(q.value(1).toDouble(), 120);
    EXPECT_EQ(q.value(2).toString(), "cup");
    EXPECT_EQ(q.value(3).toString(), "01");
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("王五"));
    EXPECT_EQ(q.value(5).toString(), "F");
    EXPECT_FALSE(q.next());
    EXPECT_EQ(points(member), "0/300");
    WindowRegistry::Unregister("TFormHY_DFD");
}

INSTANTIATE_BOTH_KINDS(FirstRedemptionTest);
