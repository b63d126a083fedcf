// A new account set to its first agreed data change: a medicine entered through its windows, then
// 数据修改记录 opened from the GSP menu and walked by keys: 新增, the medicine's code typed, the item
// 药品名称, the old and new names, 保存; then 数据修改审批 from the menu, 同意, and the medicine
// carries its new name while the request is gone from the pending list and shown under 全部.
#include "PickerWindows.h"

#include "GSP_SJXGJLForm.h"
#include "GspApprovalWindows.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewMedicine.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;

class FirstDataChangeWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        RegisterPickerWindows();
    }
    // Chinese text arrives as the input method sends it: key events carrying the text.
    static void typeText(QWidget* into, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(into, &press);
        }
    }
};

}  // namespace

TEST_P(FirstDataChangeWalkTest, ANewSetAgreesItsFirstDataChangeFromTheMenuByKeys)
{
    newset::LogInAdministrator(*dm);
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());

    RegisterGspApprovalWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("GSP_SJXGJL_List")->isEnabled());
    ASSERT_TRUE(main.Item("GSP_SJXGJL_Audit")->isEnabled());
    prompter.clear();
    auto* list = newset::OpenFromMenu<gsp::TFormGSP_SJXGJL_List>(*dm, main, "GSP_SJXGJL_List");
    ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("数据修改记录"));

    QStringList said;
    bool closed = false;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<gsp::TFormGSP_SJXGJL_Add*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("数据修改申请－新增"));
        ASSERT_TRUE(w->radios[0]->isChecked());
        // The medicine's code box, the code typed, Enter: the name comes and the item box is next.
        QTest::mouseClick(w->codes[0], Qt::LeftButton);
        QTest::keyClicks(focusIn(w), medicine);
        QTest::keyClick(focusIn(w), Qt::Key_Return);
        EXPECT_EQ(w->names[0]->text(), QStringLiteral("阿莫西林胶囊")) << prompter.texts().join("|").toStdString();
        ASSERT_TRUE(focusIn(w) == w->items[0] || focusIn(w) == w->items[0]->lineEdit());
        typeText(focusIn(w), QStringLiteral("药品名称"));
        QTest::mouseClick(w->DBEdit_YNR, Qt::LeftButton);
        typeText(focusIn(w), QStringLiteral("阿莫西林胶囊"));
        QTest::keyClick(focusIn(w), Qt::Key_Return);
        ASSERT_EQ(focusIn(w), w->DBEdit_XNR);
        typeText(focusIn(w), QStringLiteral("阿莫西林胶囊(0.25g)"));
        QTest::keyClick(focusIn(w), Qt::Key_Return);
        ASSERT_EQ(focusIn(w), w->DBEdit_BGYY);
        EXPECT_EQ(w->DBEdit_BGYY->text(), QStringLiteral("前期录入错误"));
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        said = prompter.texts();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
        closed = !w->isVisible();
    });
    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(closed);
    ASSERT_EQ(list->rows().count(), 1);
    EXPECT_EQ(list->rows().value(0, "LX").toString(), QStringLiteral("药品资料"));
    EXPECT_EQ(list->rows().value(0, "XM").toString(), QStringLiteral("药品名称"));
    EXPECT_EQ(list->rows().value(0, "SQR").toString(), QStringLiteral("管理员"));

    // The approver's list opens on the pending request; 同意 and Yes.
    auto* audit = newset::OpenFromMenu<gsp::TFormGSP_SJXGJL_Audit>(*dm, main, "GSP_SJXGJL_Audit");
    ASSERT_NE(audit, nullptr) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(audit->rows().count(), 1);
    ASSERT_TRUE(raised(audit->window()));
    audit->DBGridEh1->view()->setFocus();
    prompter.clear();
    prompter.answerYes();
    QTest::keyClick(focusIn(audit->window()), Qt::Key_Y, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信已同意执行该数据修改申请吗?")});
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_YP where BM=:bm", {{"bm", medicine}}).toString(),
              QStringLiteral("阿莫西林胶囊(0.25g)"));
    EXPECT_EQ(audit->rows().count(), 0);

    // The request's list under 全部 shows it agreed by the administrator.
    dm->ActivateChildTab(list);
    ASSERT_TRUE(raised(list->window()));
    ASSERT_TRUE(list->RB0->isChecked());
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(list->rows().count(), 1);
    EXPECT_EQ(list->rows().value(0, "YJ").toString(), QStringLiteral("同意"));
    EXPECT_EQ(list->rows().value(0, "SHR").toString(), QStringLiteral("管理员"));
}

INSTANTIATE_BOTH_KINDS(FirstDataChangeWalkTest);
