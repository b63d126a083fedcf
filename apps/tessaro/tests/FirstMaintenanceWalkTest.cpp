// A new account set through its first maintenance cycle: a medicine, its supplier and warehouse
// entered in their windows and ten boxes of it taken into stock; then, from the GSP menu and by
// keys, a plan generated from the department's stock, saved and approved, and a record filled
// from that plan through the plan picker (chosen by Ctrl+Enter) and saved. The maintenance record
// stamps the batch's last maintenance date; the display inspection record stamps nothing.
#include "Partners.h"
#include "PartnerCategories.h"
#include "PickerWindows.h"
#include "Warehouses.h"

#include "CG_RKDForm.h"
#include "PurchasingWindows.h"

#include "CX_CKDJForm.h"
#include "GSP_PlanForms.h"
#include "GSP_StockRecordForm.h"
#include "GspApprovalWindows.h"
#include "RegisterForms.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewMedicine.h"
#include "NewSet.h"
#include "TreeNodes.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;
using newset::TypeCell;

// Runs act on the next modal window opened over 'below' (a mnemonic's click is animated, so for a
// moment 'below' is still the active modal window).
void onModalOver(QWidget* below, std::function<void(QWidget*)> act, int tries = 3000)
{
    // The handler moves act into each new registration, which is why the lambda is mutable. Seeing
    // 'below' arms it again with one try fewer. At 0 tries it records a failure instead, so a
    // window that never opens ends in a message and not in an endless wait.
    testkit::onNextModal([below, act = std::move(act), tries](QWidget* w) mutable {
        if (w != below)
            act(w);
        else if (tries > 0)
            onModalOver(below, std::move(act), tries - 1);
        else
            ADD_FAILURE() << "no window opened over " << below->metaObject()->className();
    });
}

// A button pressed as a user does when its letter is shared: the focus on it, then Space.
void press(QPushButton* button)
{
    // In Qt, an Alt+letter that two widgets share only moves the focus between them and clicks
    // neither, while Space clicks the button that holds the focus.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

// Holds the steps that maintenance and display inspection have in common: walkPlan and walkRecord
// serve both, told apart only by menu command and caption. The number walkPlan returns is what
// walkRecord must find in the picker.
class FirstMaintenanceWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        // The plan picker lists the session's day; the stock rules count from the server's.
        dm->SessionDate = QDate::currentDate();
        RegisterPickerWindows();
    }
    void saved(masterdata::TCodeTableForm& w)
    {
        // Emptied first, so that a failure message carries only what this save said.
        prompter.clear();
        EXPECT_TRUE(w.Save()) << prompter.texts().join("|").toStdString();
    }
    int added(masterdata::TCodeTableForm& w, const QString& node, const QString& name)
    {
        // ASSERT macros need a function returning void, so each failure here is recorded by hand
        // and answered with -1; the callers stop on a negative row.
        if (!testnodes::node(w.tv, node)) {
            ADD_FAILURE() << "no node " << node.toStdString();
            return -1;
        }
        testnodes::select(w.tv, node);
        w.AddRow();
        // The new row is taken to be the last one: one row gives index 0, an empty list gives -1,
        // and then the prompter's texts tell why.
        const int row = w.table().rows().count() - 1;
        if (row < 0) {
            ADD_FAILURE() << prompter.texts().join("|").toStdString();
            return -1;
        }
        TypeCell(*w.DBGridEh1, w.table().rows(), row, "MC", name);
        return row;
    }
    // The plan of the menu command: 新增 by its key, generated from every stock row, saved and
    // approved. Its number.
    QString walkPlan(TFormMain& main, const char* command, const QString& caption)
    {
        auto* list = newset::OpenFromMenu<gsp::TRegisterListForm>(*dm, main, command);
        EXPECT_NE(list, nullptr) << command << prompter.texts().join("|").toStdString();
        if (!list)
            return {};
        EXPECT_EQ(list->windowTitle(), caption);
        QString number;
        QStringList said;
        // Armed before the key that opens the dialog, because the checks after that key already
        // read number and said, which this handler fills. An ASSERT in here leaves the handler
        // only; said then stays short of its two messages and the comparison below fails as well.
        onModalOver(list->window(), [&](QWidget* m) {
            newset::LeaveModal leave{m, prompter};
            ASSERT_TRUE(raised(m));
            auto* w = qobject_cast<gsp::TPlanForm*>(m);
            ASSERT_NE(w, nullptr) << m->metaObject()->className();
            EXPECT_EQ(w->windowTitle(), caption + QStringLiteral("－新增"));
            const int dept = w->DBLookupComboboxEh_BM->findData("01");
            ASSERT_GE(dept, 0);
            w->DBLookupComboboxEh_BM->setCurrentIndex(dept);
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user, so the signal is sent by hand.
            Q_EMIT w->DBLookupComboboxEh_BM->activated(dept);
            prompter.clear();
            press(w->btGetData);
            // The stock holds a single batch, the B2026 taken in by the test, so a plan over every
            // stock row has exactly one line.
            EXPECT_EQ(w->document().lines().count(), 1);
            EXPECT_EQ(w->document().lines().value(0, "SCPH").toString(), "B2026");
            QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
            said << prompter.texts();
            // Cleared between the two steps, so that said receives one message from saving and one
            // from approving, in that order, and the first is not counted twice.
            prompter.clear();
            press(w->btOK);
            said << prompter.texts();
            // Read after the save and before Escape, while the dialog is still there to be asked.
            number = w->Edit_ID->text();
            QTest::keyClick(focusIn(w), Qt::Key_Escape);
        });
        EXPECT_TRUE(raised(list->window()));
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(said, (QStringList{QStringLiteral("保存成功！"), QStringLiteral("审核通过成功！")}))
            << command << prompter.texts().join("|").toStdString();
        return number;
    }
    // The record of the menu command: 新增 by its key, filled from the plan chosen in the picker,
    // saved. The rows it listed afterwards.
    int walkRecord(TFormMain& main, const char* command, const QString& caption, const QString& plan)
    {
        auto* list = newset::OpenFromMenu<gsp::TRegisterListForm>(*dm, main, command);
        EXPECT_NE(list, nullptr) << command << prompter.texts().join("|").toStdString();
        // -1 cannot be mistaken for a row count: the caller expects 1.
        if (!list)
            return -1;
        EXPECT_EQ(list->windowTitle(), caption);
        QString chosen;
        QStringList said;
        onModalOver(list->window(), [&](QWidget* m) {
            newset::LeaveModal leave{m, prompter};
            ASSERT_TRUE(raised(m));
            auto* w = qobject_cast<gsp::TStockRecordForm*>(m);
            ASSERT_NE(w, nullptr) << m->metaObject()->className();
            EXPECT_EQ(w->windowTitle(), caption + QStringLiteral("－新增"));
            const int dept = w->DBLookupComboboxEh_BM->findData("01");
            ASSERT_GE(dept, 0);
            w->DBLookupComboboxEh_BM->setCurrentIndex(dept);
            // A second handler inside the first: the record dialog is itself modal, so it is
            // passed as 'below' and not taken for the picker. It has to be armed before btGenerate
            // is pressed, since the checks after the press expect the plan's line in the record.
            onModalOver(w, [&](QWidget* p) {
                newset::LeaveModal leavePicker{p, prompter};
                ASSERT_TRUE(raised(p));
                auto* picker = qobject_cast<TFormCX_CKDJ*>(p);
                ASSERT_NE(picker, nullptr) << p->metaObject()->className();
                // The day's one approved plan: stood on, chosen by Ctrl+Enter.
                EXPECT_EQ(picker->DBGridEh1->view()->model()->rowCount(), 1);
                picker->DBGridEh1->view()->setFocus();
                // With a single row, Down ends on it whether or not a row was current before.
                QTest::keyClick(picker->DBGridEh1->view(), Qt::Key_Down);
                QTest::keyClick(picker->DBGridEh1->view(), Qt::Key_Return, Qt::ControlModifier);
                chosen = picker->ChosenID;
            });
            press(w->btGenerate);
            EXPECT_EQ(w->record().rows().count(), 1);
            EXPECT_EQ(w->record().rows().value(0, "SCPH").toString(), "B2026");
            // Drops whatever filling the record said, so that said holds the save's message alone.
            // Unlike the plan, the record is not approved here.
            prompter.clear();
            QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
            said = prompter.texts();
            QTest::keyClick(focusIn(w), Qt::Key_Escape);
        });
        EXPECT_TRUE(raised(list->window()));
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
        // Ties the two walks together: the record must come from the very plan walkPlan saved, not
        // merely from some plan in the picker.
        EXPECT_EQ(chosen, plan) << command;
        EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << command << prompter.texts().join("|").toStdString();
        EXPECT_TRUE(raised(list->window()));
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(list->window()), Qt::Key_H, Qt::AltModifier);
        return list->rows().count();
    }
};

}  // namespace

TEST_P(FirstMaintenanceWalkTest, ANewSetPlansAndRecordsItsFirstMaintenanceAndInspectionByKeys)
{
    newset::LogInAdministrator(*dm);
    // Owns the master data windows until the test ends. Being declared before main, it is
    // destroyed after it.
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());
    auto* partnerKinds = new TFormZL_DWLB(nullptr, *dm);
    open.emplace_back(partnerKinds);
    // Saved with nothing typed, before the partners window is built, whose tree must offer node
    // 101 for the supplier.
    saved(*partnerKinds);
    auto* partners = new TFormZL_WLDW(nullptr, *dm);
    open.emplace_back(partners);
    const int p = added(*partners, "101", QStringLiteral("甲医药公司"));
    ASSERT_GE(p, 0);
    // The code is already in the row before the save, though only the name was typed.
    const QString supplier = partners->table().rows().value(p, "BM").toString();
    saved(*partners);
    auto* warehouses = new TFormZL_CK(nullptr, *dm);
    open.emplace_back(warehouses);
    ASSERT_GE(added(*warehouses, "01", QStringLiteral("常温库")), 0);
    saved(*warehouses);

    RegisterPurchasingWindows();
    RegisterGspApprovalWindows();
    // Runs on every way out, a failed ASSERT included, so these registrations do not reach the
    // next test, such as this one's run for the other kind.
    const auto unregister = qScopeGuard([] {
        for (const char* c : {"TFormCG_DHD", "TFormCG_SHD", "TFormCG_RKD", "TFormCG_THD", "TFormCG_CJD", "TFormCG_YSD",
                              "TFormQC_KCD"}) {
            WindowRegistry::Unregister(c);
            WindowRegistry::UnregisterBillOpener(c);
            WindowRegistry::UnregisterReviewWindow(c);
        }
    });
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;

    // Ten boxes in stock: a stock-in from the menu, 新增 and 审核通过 by their keys.
    auto* stockIn = newset::OpenFromMenu<purchasing::TFormCG_RKD>(*dm, main, "CG_RKD");
    ASSERT_NE(stockIn, nullptr) << prompter.texts().join("|").toStdString();
    stockIn->Edit_ID->setFocus();
    QTest::keyClick(stockIn->Edit_ID, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(stockIn->document().isOpen()) << prompter.texts().join("|").toStdString();
    stockIn->Edit_DWBM->setFocus();
    stockIn->Edit_DWBM->selectAll();
    QTest::keyClicks(stockIn->Edit_DWBM, supplier);
    QTest::keyClick(stockIn->Edit_DWBM, Qt::Key_Return);
    stockIn->cbBM->setCurrentIndex(stockIn->cbBM->findData("01"));
    ASSERT_GE(stockIn->cbBM->currentIndex(), 0);
    // Called directly, like SettlementMethodChosen below, because an index set from code does not
    // emit activated as a user's choice would.
    stockIn->cbBMChange();
    stockIn->cbJSFS->setCurrentIndex(stockIn->cbJSFS->findData("1"));
    ASSERT_GE(stockIn->cbJSFS->currentIndex(), 0);
    stockIn->SettlementMethodChosen();
    RowSet& inLines = stockIn->document().lines();
    // The new document must already offer a line, as the cells are typed into row 0 without adding
    // one.
    ASSERT_GE(inLines.count(), 1);
    TypeCell(stockIn->grid(), inLines, 0, "YPBM", medicine);
    TypeCell(stockIn->grid(), inLines, 0, "SL", "10");
    TypeCell(stockIn->grid(), inLines, 0, "DJ", "12.50");
    TypeCell(stockIn->grid(), inLines, 0, "SCPH", "B2026");
    // Counted from today, so the batch was always made a month ago and has two years left,
    // whenever the test runs.
    TypeCell(stockIn->grid(), inLines, 0, "SCRQ", QDate::currentDate().addMonths(-1).toString("yyyy-MM-dd"));
    TypeCell(stockIn->grid(), inLines, 0, "YXQZ", QDate::currentDate().addYears(2).toString("yyyy-MM-dd"));
    prompter.clear();
    stockIn->Edit_DWBM->setFocus();
    QTest::keyClick(stockIn->Edit_DWBM, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    // Quantity 10 typed in the line must be the stock of department 01. This is an ASSERT because
    // both plans below are generated from that stock.
    ASSERT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM=:y and BMBM='01'", {{"y", medicine}}).toDouble(), 10)
        << prompter.texts().join("|").toStdString();
    stockIn->close();

    for (const char* item : {"GSP_YHJH", "GSP_YHJL", "GSP_JCJH", "GSP_JCJL"})
        EXPECT_TRUE(main.Item(item)->isEnabled()) << item;

    const QString plan = walkPlan(main, "GSP_YHJH", QStringLiteral("药品养护计划"));
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_EQ(walkRecord(main, "GSP_YHJL", QStringLiteral("药品养护记录"), plan), 1);
    // The session's day was set to today in prepare, and the record must have stamped that day on
    // the batch.
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select YHRQ from KC_KCDTB where YPBM=:y", {{"y", medicine}})).date(),
              dm->SessionDate);
    EXPECT_EQ(db::scalar(conn(), "select YHR from GSP_YHJL").toString(), QStringLiteral("管理员"));

    // The maintenance record has just filled this date. Without the reset it would still stand
    // after the inspection, and the isNull check below could not show that the inspection left it
    // alone.
    db::exec(conn(), "update KC_KCDTB set YHRQ=null");
    const QString inspection = walkPlan(main, "GSP_JCJH", QStringLiteral("陈列药品检查计划"));
    ASSERT_FALSE(inspection.isEmpty());
    EXPECT_EQ(walkRecord(main, "GSP_JCJL", QStringLiteral("陈列药品检查记录"), inspection), 1);
    EXPECT_TRUE(db::scalar(conn(), "select YHRQ from KC_KCDTB where YPBM=:y", {{"y", medicine}}).isNull());
    EXPECT_EQ(db::scalar(conn(), "select JCR from GSP_JCJL").toString(), QStringLiteral("管理员"));
}

INSTANTIATE_BOTH_KINDS(FirstMaintenanceWalkTest);
