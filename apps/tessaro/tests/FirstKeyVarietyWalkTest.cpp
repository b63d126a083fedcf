// A new account set to its first key maintenance variety: a medicine entered through its windows,
// then 重点养护品种 opened from the GSP menu and walked by keys: 新增, the medicine's code typed, the
// reason and the points to watch, 保存, out, and 汇总 lists it with the medicine's columns.
#include "PickerWindows.h"

#include "GSP_ZDYHPZForm.h"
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
#include <QTest>

#include <memory>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;

class FirstKeyVarietyWalkTest : public newset::WalkTest {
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

TEST_P(FirstKeyVarietyWalkTest, ANewSetKeepsItsFirstKeyVarietyFromTheMenuByKeys)
{
    newset::LogInAdministrator(*dm);
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());

    RegisterGspApprovalWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("GSP_ZDYHPZ")->isEnabled());
    prompter.clear();
    auto* list = newset::OpenFromMenu<gsp::TFormGSP_ZDYHPZ_List>(*dm, main, "GSP_ZDYHPZ");
    ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("重点养护品种"));

    QStringList said;
    bool closed = false;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<gsp::TFormGSP_ZDYHPZ_Add*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("重点养护品种－新增"));
        // The window opens on the medicine code.
        ASSERT_EQ(focusIn(w), w->DBEdit_BM);
        QTest::keyClicks(focusIn(w), medicine);
        QTest::keyClick(focusIn(w), Qt::Key_Return);
        EXPECT_EQ(w->DBEdit_MC->text(), QStringLiteral("阿莫西林胶囊"));
        QTest::mouseClick(w->DBComboBox_QDLY->lineEdit(), Qt::LeftButton);
        typeText(focusIn(w), QStringLiteral("易变质药品"));
        QTest::keyClick(focusIn(w), Qt::Key_Return);
        ASSERT_EQ(focusIn(w), w->DBEdit_YHZD);
        typeText(focusIn(w), QStringLiteral("防潮"));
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

    // 新增 ran 汇总 of today: the variety is listed with the medicine's approval number.
    ASSERT_EQ(list->rows().count(), 1);
    EXPECT_EQ(list->rows().value(0, "YPMC").toString(), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(list->rows().value(0, "BMMC").toString(), QStringLiteral("本店"));
    EXPECT_EQ(list->rows().value(0, "QDLY").toString(), QStringLiteral("易变质药品"));
    EXPECT_EQ(list->rows().value(0, "YHZD").toString(), QStringLiteral("防潮"));
    EXPECT_EQ(list->rows().value(0, "CZY").toString(), QStringLiteral("管理员"));
    EXPECT_EQ(list->rows().value(0, "PZWH").toString(),
              db::scalar(conn(), "select PZWH from BM_YP where BM=:bm", {{"bm", medicine}}).toString());
}

INSTANTIATE_BOTH_KINDS(FirstKeyVarietyWalkTest);
