// A new set's first clinic prescription template, walked from the menu: the first medicine entered
// in its windows, then 就诊 → 开方[&K] → 处方模板: the picker's "新增类别" opens the category window,
// where "01 感冒" is typed and saved; in the rebuilt tree the category is chosen, the template
// "感冒方" added with one typed line (the medicine's code, dose 2, tid, 3 days, measure 10) and
// saved; 选中 fills the prescription with that line and its total.
#include "ClinicWindows.h"
#include "MZ_JZForm.h"
#include "MZ_KFForm.h"
#include "TemplateCategories.h"
#include "TemplatePickers.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewMedicine.h"
#include "NewSet.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;

// Runs act on the next modal window opened over 'below' (not 'below' itself, still active for a
// moment after the key that opens the next).
void onModalOver(QWidget* below, std::function<void(QWidget*)> act, int tries = 3000)
{
    testkit::onNextModal([below, act = std::move(act), tries](QWidget* w) mutable {
        if (w != below)
            act(w);
        else if (tries > 0)
            onModalOver(below, std::move(act), tries - 1);
        else
            ADD_FAILURE() << "no window opened over " << below->metaObject()->className();
    });
}

// A click on a cell, then the text typed (the first key opens the cell's editor) and Enter.
void typeAt(DataGrid& grid, int row, const char* field, const QString& text)
{
    QTableView* view = grid.view();
    const int column = grid.columnOf(QLatin1String(field));
    ASSERT_GE(column, 0) << field;
    const QRect cell = view->visualRect(view->model()->index(row, column));
    view->setFocus();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    view->setCurrentIndex(view->model()->index(row, column));
    // Each key to whatever has the focus when it comes: the first opens the editor.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, newset::Focused(view), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(newset::Focused(view), Qt::Key_Return);
}

// A click on a tree's node, as the mouse gives it.
void clickNode(QTreeWidget* tree, QTreeWidgetItem* item)
{
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

QTreeWidgetItem* nodeNamed(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A navigator button pressed by keys.
void press(QPushButton* b)
{
    b->setFocusPolicy(Qt::StrongFocus);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
}

class FirstClinicTemplateWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        dm->SessionDate = QDate::currentDate();
        RegisterClinicWindows();
        RegisterMasterDataWindows();
    }
};

}  // namespace

TEST_P(FirstClinicTemplateWalkTest, ANewSetFilesItsFirstPrescriptionTemplateAndFillsAPrescription)
{
    newset::LogInAdministrator(*dm);
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());
    // The frequency tid: this build has no window of the frequency table.
    db::exec(conn(), "insert into BM_PC (BM, MC, JP, QY_FLAG) values ('tid', '一日三次', 'YRSC', 'T')");
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    auto* desk = newset::OpenFromMenu<clinic::TFormMZ_JZ>(*dm, main, "MZ_JZ");
    ASSERT_NE(desk, nullptr) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(desk->PageControl1->currentIndex(), 1);

    QStringList asked, categorySaved, templateSaved;
    QString chosenLineCode;
    double chosenTotal = -1;
    int chosenLines = -1;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leaveRx{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* rx = qobject_cast<clinic::TFormMZ_KF*>(m);
        ASSERT_NE(rx, nullptr) << m->metaObject()->className();
        onModalOver(rx, [&](QWidget* p) {
            newset::LeaveModal leavePicker{p, prompter};
            ASSERT_TRUE(raised(p));
            auto* picker = qobject_cast<clinic::TFormMZ_ChoiceCFMB*>(p);
            ASSERT_NE(picker, nullptr) << p->metaObject()->className();
            EXPECT_EQ(QApplication::focusWidget(), picker->Edit_FilterContent);
            // 新增类别: the question, then the category window.
            onModalOver(picker, [&](QWidget* c) {
                newset::LeaveModal leaveCategories{c, prompter};
                asked = prompter.texts();
                ASSERT_TRUE(raised(c));
                auto* categories = qobject_cast<clinic::TTemplateCategoryForm*>(c);
                ASSERT_NE(categories, nullptr) << c->metaObject()->className();
                EXPECT_EQ(categories->windowTitle(), QStringLiteral("处方模板类别"));
                press(categories->nvInsert);
                ASSERT_EQ(categories->table().rows().count(), 1);
                typeAt(*categories->DBGridEh1, 0, "code", "01");
                typeAt(*categories->DBGridEh1, 0, "name", QStringLiteral("感冒"));
                prompter.clear();
                QTest::keyClick(focusIn(categories), Qt::Key_S, Qt::AltModifier);
                QTest::qWait(300);
                categorySaved = prompter.texts();
                QTest::keyClick(focusIn(categories), Qt::Key_Escape);
            });
            prompter.clear();
            prompter.answerYes();
            clickNode(picker->tv_lb, nodeNamed(picker->tv_lb, QStringLiteral("新增类别")));
            EXPECT_EQ(asked, QStringList{QStringLiteral("您确信要新增处方模板类别吗?")});
            ASSERT_TRUE(raised(picker));

            // The category, the template and its line.
            clickNode(picker->tv_lb, nodeNamed(picker->tv_lb, QStringLiteral("01.感冒")));
            ASSERT_NE(picker->CurrentCategory, clinic::kCategoryRoot);
            press(picker->nvInsert);
            ASSERT_EQ(picker->templates().count(), 1) << prompter.texts().join("|").toStdString();
            typeAt(*picker->DBGridEh1, 0, "name", QStringLiteral("感冒方"));
            press(picker->nv2Insert);
            ASSERT_EQ(picker->lines().count(), 1);
            prompter.clear();
            typeAt(*picker->DBGridEh2, 0, "YPBM", medicine);
            ASSERT_EQ(picker->lines().value(0, "YPBM").toString(), medicine) << prompter.texts().join("|").toStdString();
            EXPECT_EQ(picker->lines().value(0, "TS").toInt(), 3);
            typeAt(*picker->DBGridEh2, 0, "YL", "2");
            typeAt(*picker->DBGridEh2, 0, "PCBM", "tid");
            typeAt(*picker->DBGridEh2, 0, "JL", "10");
            EXPECT_DOUBLE_EQ(picker->lines().value(0, "ZL").toDouble(), 2);
            prompter.clear();
            QTest::keyClick(focusIn(picker), Qt::Key_S, Qt::AltModifier);
            QTest::qWait(300);
            templateSaved = prompter.texts();
            QTest::keyClick(focusIn(picker), Qt::Key_O, Qt::AltModifier);
            QTest::qWait(300);
        });
        rx->btnChoiceCFMB->setFocus();
        QTest::keyClick(rx->btnChoiceCFMB, Qt::Key_Space);
        RowSet& lines = rx->prescription().document().lines();
        chosenLines = lines.count();
        if (chosenLines > 0) {
            chosenLineCode = lines.value(0, "YPBM").toString();
            chosenTotal = lines.value(0, "ZL").toDouble();
        }
        prompter.answerYes();
        QTest::keyClick(focusIn(rx), Qt::Key_Escape);
    });
    desk->DBGridEh2->view()->setFocus();
    QTest::keyClick(focusIn(desk->window()), Qt::Key_K, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(categorySaved, QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(templateSaved, QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CF_MBFL where code='01' and layer=0 and mode=1").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CF_MBXX where name=:n", {{"n", QStringLiteral("感冒方")}}).toInt(), 1);
    EXPECT_EQ(chosenLines, 1);
    EXPECT_EQ(chosenLineCode, medicine);
    EXPECT_DOUBLE_EQ(chosenTotal, 2);
    desk->close();
}

INSTANTIATE_BOTH_KINDS(FirstClinicTemplateWalkTest);
