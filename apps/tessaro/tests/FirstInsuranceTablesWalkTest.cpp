// A new account set's insurance code tables from the back office's menu (医保字典设置), by keys
// alone: a first province and its first city in 行政区划, a first medical type and a first
// clearing institution, each typed in, saved and left.
#include "YB_CodeTableForms.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Each test opens its table from the main window built in prepare. The two code lists are modal
// dialogs and share firstCode; the divisions open as a tab and are walked in the test itself.
class FirstInsuranceTablesWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        newset::LogInAdministrator(*dm);
        RegisterNationalCodeTableWindows();
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    void TearDown() override
    {
        // dm gives up the address before the window is destroyed, so it never holds a dead one.
        if (dm)
            dm->MainForm = nullptr;
        main.reset();
        // The window registry is static, so the names are taken out again, or they would still be
        // there for the next test in the process.
        for (const char* name : {"TFormYB_YLLB", "TFormYB_QSJG", "TFormYB_XZQH", "TYB_Nation.ShowXZQH"})
            WindowRegistry::Unregister(name);
        DataModuleTest::TearDown();
    }
    // Typed key by key into whatever has the focus (a grid cell opens its editor on the first
    // key), then Return.
    static void typeIntoCell(QWidget* window, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, newset::Focused(window), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        // Return finishes the cell and moves on to the next, which is why two calls in a row fill
        // the code and then the name. The focus is looked up again, since the cell's editor may
        // hold it by now.
        QTest::keyClick(newset::Focused(window), Qt::Key_Return);
    }
    static void press(QPushButton* button)
    {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    // A code list's first row: "+", its code and name typed, Alt+S, Esc. The boxes it showed.
    QStringList firstCode(QWidget* d, const QString& code, const QString& name)
    {
        auto* w = qobject_cast<masterdata::TCodeTableDialog*>(d);
        EXPECT_NE(w, nullptr);
        // ASSERT cannot be used in a function with a result. The text returned here matches no
        // expected message, so the caller's comparison fails as well.
        if (!w || !testkit::ActivateModal(w))
            return {QStringLiteral("not shown")};
        RowSet& rows = w->form->table().rows();
        press(w->form->nvInsert);
        EXPECT_EQ(rows.count(), 1);
        EXPECT_EQ(QApplication::focusWidget(), w->form->DBGridEh1->view()) << "the new row is typed into at once";
        typeIntoCell(w, code);
        typeIntoCell(w, name);
        QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
        // The messages are taken and cleared before Esc, so the result holds only what the save
        // showed.
        const QStringList texts = prompter.texts();
        prompter.clear();
        QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible()) << "Esc after the save closes without a question";
        return texts;
    }

    std::unique_ptr<TFormMain> main;
};

}  // namespace

// 行政区划 opens as a tab with the bare root: "+" gives a top-level division, typed and saved by
// Alt+S; the province chosen in the tree by the arrow key takes a city; Alt+E leaves.
TEST_P(FirstInsuranceTablesWalkTest, ANewSetKeepsItsFirstProvinceAndCity)
{
    testkit::ChildTabs tabs(*dm);
    ASSERT_TRUE(main->Item("YB_TCQH")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormYB_XZQH>(*dm, *main, "YB_TCQH");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(w->tv_lb->topLevelItemCount(), 1);
    EXPECT_EQ(w->tv_lb->topLevelItem(0)->childCount(), 0) << "a new set has no division";
    RowSet& rows = w->table().rows();

    // With the bare root selected, the new row becomes a top-level division; the same button makes
    // a city once a province is selected.
    press(w->nvInsert);
    ASSERT_EQ(rows.count(), 1);
    ASSERT_EQ(QApplication::focusWidget(), w->DBGridEh1->view());
    typeIntoCell(w, "42");
    typeIntoCell(w, QStringLiteral("湖北省"));
    QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    prompter.clear();
    QTreeWidgetItem* root = w->tv_lb->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    // The tree shows the code and the name joined by a dot, and the save must add the node without
    // the window being reopened.
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("42.湖北省"));

    w->tv_lb->setFocus();
    // Down from the root lands on its first child. The selection also reloads the grid, so the
    // province's own row is gone and the list is empty.
    QTest::keyClick(w->tv_lb, Qt::Key_Down);
    ASSERT_EQ(w->tv_lb->currentItem(), root->child(0));
    EXPECT_EQ(rows.count(), 0) << "the province's cities";
    press(w->nvInsert);
    ASSERT_EQ(rows.count(), 1);
    typeIntoCell(w, "4201");
    typeIntoCell(w, QStringLiteral("武汉市"));
    QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    prompter.clear();
    QTest::keyClick(newset::Focused(w), Qt::Key_E, Qt::AltModifier);
    // Objects given to deleteLater go only when their event is handled, and no event loop runs
    // here. Without this call the closed tab could still be listed below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dm->ChildWindows().isEmpty());
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    // The id is given on saving and is not known in advance, so it is read back to compare with
    // the city's pid.
    const QString provinceId = db::scalar(conn(), "SELECT id FROM BM_XZQH WHERE code='42'").toString();
    // Ordered by code as text, 42 comes before 4201, so the province is read first. Its pid and
    // layer are 0, while the city has the province's id and layer 1.
    db::Query q(conn(), "SELECT code, name, pid, layer, is_local, is_use FROM BM_XZQH ORDER BY code");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString(), q.value(5).toString()}),
              (QStringList{"42", QStringLiteral("湖北省"), "0", "0", "1", "1"}));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}),
              (QStringList{"4201", QStringLiteral("武汉市"), provinceId, "1"}));
    // Exactly two rows: the second save must not have stored the province again.
    EXPECT_FALSE(q.next());
}

TEST_P(FirstInsuranceTablesWalkTest, ANewSetKeepsItsFirstMedicalType)
{
    ASSERT_TRUE(main->Item("YB_YLLB")->isEnabled());
    prompter.clear();
    QStringList texts;
    // Set before the command runs, because the dialog is modal and RunCommand returns only after
    // it has closed.
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        texts = firstCode(d, "11", QStringLiteral("普通门诊"));
    });
    main->RunCommand("YB_YLLB");
    EXPECT_EQ(texts, QStringList{QStringLiteral("保存成功！")});
    // The columns are joined into one text, and a null in any of them would make the whole result
    // null and fail. The T is not typed, so it is what a new row starts with.
    EXPECT_EQ(db::scalar(conn(), "SELECT BM || MC || QY_FLAG FROM BM_YLLB").toString(), QStringLiteral("11普通门诊T"));
}

TEST_P(FirstInsuranceTablesWalkTest, ANewSetKeepsItsFirstClearingInstitution)
{
    ASSERT_TRUE(main->Item("YB_QSJG")->isEnabled());
    prompter.clear();
    QStringList texts;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        texts = firstCode(d, "420100", QStringLiteral("武汉市医保"));
    });
    main->RunCommand("YB_QSJG");
    EXPECT_EQ(texts, QStringList{QStringLiteral("保存成功！")});
    // Here BD is checked too: the final 1, like the T before it, is filled in without being typed.
    EXPECT_EQ(db::scalar(conn(), "SELECT BM || MC || QY_FLAG || BD FROM BM_QSJG").toString(),
              QStringLiteral("420100武汉市医保T1"));
}

INSTANTIATE_BOTH_KINDS(FirstInsuranceTablesWalkTest);
