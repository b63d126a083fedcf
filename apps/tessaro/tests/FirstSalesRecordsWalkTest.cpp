// A new account set's first look at the sales side's GSP records: each opened from the GSP menu and
// walked by keys. 汇总 of the empty set lists nothing, 导出 and 打印 then do nothing, 退出 closes
// the tab; the outbound review's box is ticked by the space bar and renames its partner column;
// the prescription record takes a patient's name and a medicine text typed into its filters.
#include "GSP_CFYXSJLForm.h"
#include "GspRegisterWindows.h"
#include "SalesRecords.h"

#include "app/MainForm.h"
#include "ui/DataGrid.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewSet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using newset::focusIn;
using newset::raised;

class FirstSalesRecordsWalkTest : public newset::WalkTest {
protected:
    // Alt and a letter where the user's focus is.
    void alt(gsp::TRecordViewForm& w, Qt::Key key)
    {
        ASSERT_TRUE(raised(w.window()));
        if (!w.isAncestorOf(QApplication::focusWidget()))
            w.DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(w.window()), key, Qt::AltModifier);
    }
    // 汇总 lists nothing; 导出 and 打印 say nothing; 退出 closes the window.
    void summariseAndLeave(gsp::TRecordViewForm& w)
    {
        alt(w, Qt::Key_H);
        EXPECT_TRUE(w.queried());
        EXPECT_EQ(w.rows().count(), 0);
        prompter.clear();
        alt(w, Qt::Key_O);
        alt(w, Qt::Key_P);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        QPointer<QWidget> open(&w);
        alt(w, Qt::Key_E);
        EXPECT_TRUE(open.isNull() || !open->isVisible());
    }
};

}  // namespace

TEST_P(FirstSalesRecordsWalkTest, ANewSetListsItsEmptySalesRecordsFromTheMenuByKeys)
{
    newset::LogInAdministrator(*dm);
    RegisterGspRegisterWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    const struct {
        const char* item;
        const char* caption;
        bool conditions;  // Alt+T opens the conditions dialog
    } records[] = {
        {"GSP_YPXSJL", "药品销售记录", true},
        {"GSP_XSTHJL", "销售退回记录", true},
        {"GSP_QHDJJL", "缺货登记记录", false},
        {"GSP_HMHJLFFZJXSDJB", "含特殊药品复方制剂销售登记表", true},
        {"GSP_GMYXSDJB", "感冒药销售登记表", true},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.item);
        EXPECT_TRUE(main.Item(r.item)->isEnabled());
        prompter.clear();
        auto* list = newset::OpenFromMenu<gsp::TRecordViewForm>(*dm, main, r.item);
        ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(r.caption));
        EXPECT_FALSE(list->queried());
        // Alt+T opens the conditions, cancelled; where there are none it does nothing.
        bool dialog = false;
        if (r.conditions)
            testkit::onNextModal([&](QWidget* m) {
                dialog = true;
                static_cast<QDialog*>(m)->reject();
            });
        alt(*list, Qt::Key_T);
        EXPECT_EQ(dialog, r.conditions);
        EXPECT_TRUE(list->Conditions.isEmpty());
        summariseAndLeave(*list);
    }

    // The outbound review: the box by the space bar, the title at once, then 汇总.
    EXPECT_TRUE(main.Item("GSP_YPCKFHJL")->isEnabled());
    auto* review = newset::OpenFromMenu<gsp::TFormGSP_YPCKFHJL_List>(*dm, main, "GSP_YPCKFHJL");
    ASSERT_NE(review, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_FALSE(review->CheckBox1->isChecked());
    ASSERT_TRUE(raised(review->window()));
    review->CheckBox1->setFocus();
    QTest::keyClick(review->CheckBox1, Qt::Key_Space);
    EXPECT_TRUE(review->CheckBox1->isChecked());
    const int partner = review->DBGridEh1->columnOf("DWMC");
    EXPECT_EQ(review->DBGridEh1->columns()[partner].title, QStringLiteral("配送门店"));
    summariseAndLeave(*review);

    // The prescription record: a name typed and Enter moving on, a medicine that is not there.
    EXPECT_TRUE(main.Item("GSP_CFYXSJL")->isEnabled());
    auto* prescriptions = newset::OpenFromMenu<gsp::TFormGSP_CFYXSJL_List>(*dm, main, "GSP_CFYXSJL");
    ASSERT_NE(prescriptions, nullptr) << prompter.texts().join("|").toStdString();
    ASSERT_TRUE(raised(prescriptions->window()));
    // A doctor the list does not offer is typed; Enter moves on as Tab.
    prescriptions->ComboBox_CFYS->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("wys"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(prescriptions->ComboBox_CFYS->currentText(), "wys");
    EXPECT_EQ(prescriptions->ComboBox_CFYS->count(), 0);
    EXPECT_FALSE(prescriptions->ComboBox_CFYS->isAncestorOf(QApplication::focusWidget()));
    EXPECT_NE(QApplication::focusWidget(), prescriptions->ComboBox_CFYS);
    prescriptions->Edit_CustomerName->setFocus();
    QTest::keyClicks(prescriptions->Edit_CustomerName, QStringLiteral("zs"));
    QTest::keyClick(prescriptions->Edit_CustomerName, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), prescriptions->Edit_CustomerName);
    prompter.clear();
    prescriptions->Edit_YPBM->setFocus();
    QTest::keyClicks(prescriptions->Edit_YPBM, QStringLiteral("abc"));
    QTest::keyClick(prescriptions->Edit_YPBM, Qt::Key_Return);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
    EXPECT_EQ(prescriptions->Edit_YPBM->text(), "abc");
    summariseAndLeave(*prescriptions);
}

INSTANTIATE_BOTH_KINDS(FirstSalesRecordsWalkTest);
