// A new account set to its first row of the scrapped-drug destruction register: a medicine
// entered through its windows, then the register opened from the GSP menu and walked by keys:
// 新增, the medicine's code typed, 保存, out, and 汇总 lists the row.
#include "PickerWindows.h"

#include "GSP_BFYPXHBForm.h"
#include "GspRegisterWindows.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewMedicine.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using namespace masterdata;

using newset::focusIn;
using newset::raised;

class FirstDestructionWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        RegisterPickerWindows();
    }
};

}  // namespace

TEST_P(FirstDestructionWalkTest, ANewSetRecordsItsFirstDestructionFromTheMenuByKeys)
{
    newset::LogInAdministrator(*dm);
    // The medicine to destroy, entered as the stock-in walk enters it.
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());

    RegisterGspRegisterWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("GSP_BFYPXHB")->isEnabled());
    prompter.clear();
    auto* list = newset::OpenFromMenu<gsp::TRegisterListForm>(*dm, main, "GSP_BFYPXHB");
    ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("报废药品销毁表"));

    QStringList said;
    bool closed = false;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<gsp::TFormGSP_BFYPXHB_Add*>(m);
        ASSERT_NE(w, nullptr);
        // From the department box, where the window opens, on to the medicine code.
        ASSERT_EQ(focusIn(w), w->DBLookupComboboxEh_BM);
        QTest::keyClick(focusIn(w), Qt::Key_Tab);
        ASSERT_EQ(focusIn(w), w->control("YPBM"));
        QTest::keyClicks(focusIn(w), medicine);
        QTest::keyClick(focusIn(w), Qt::Key_Return);
        EXPECT_EQ(w->edit("YPMC")->text(), QStringLiteral("阿莫西林胶囊"));
        EXPECT_EQ(w->edit("SL")->text(), "1");
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        said = prompter.texts();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
        closed = !w->isVisible();
    });
    // The user stands in the list's grid: the keys are the list's.
    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    ASSERT_EQ(focusIn(list->window()), list->DBGridEh1->view());
    ASSERT_TRUE(list->tbAdd->isVisible() && list->tbAdd->isEnabled());
    QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(list->queried());
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(closed);

    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(list->rows().count(), 1);
    EXPECT_EQ(list->rows().value(0, "YPBM").toString(), medicine);
    EXPECT_EQ(list->rows().value(0, "BMMC").toString(), QStringLiteral("本店"));
    EXPECT_EQ(list->rows().value(0, "CZY").toString(), QStringLiteral("管理员"));
    EXPECT_DOUBLE_EQ(list->rows().value(0, "SL").toDouble(), 1);
}

INSTANTIATE_BOTH_KINDS(FirstDestructionWalkTest);
