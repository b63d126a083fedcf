// A new account set's first look at a GSP record: the drug purchase record opened from the GSP
// menu and walked by keys: 条件 offers the records' shipped items, 汇总 of an empty period lists
// nothing, 导出 and 打印 then do nothing, 表栏 opens the column dialog, 退出 closes the tab. Then
// the set's first receipt, entered and approved by keys in its window, is what the receiving
// record lists; unapproved, it is gone at the next 汇总.
#include "GspRegisterWindows.h"
#include "RecordView.h"

#include "CG_SHDForm.h"
#include "PartnerCategories.h"
#include "Partners.h"
#include "PickerWindows.h"
#include "PurchasingWindows.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"
#include "lists/QueryConditionsForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewMedicine.h"
#include "NewSet.h"
#include "db/Db.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;

class FirstRecordViewWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        RegisterPickerWindows();
    }
};

}  // namespace

TEST_P(FirstRecordViewWalkTest, ANewSetListsItsEmptyPurchaseRecordFromTheMenuByKeys)
{
    newset::LogInAdministrator(*dm);
    // The records' condition items come with every new set.
    EXPECT_GT(db::scalar(conn(), "select count(*) from GG_CXXM where BB=:bb", {{"bb", "GSP_YP"}}).toInt(), 0);

    RegisterGspRegisterWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    for (const char* item : {"GSP_YPCGJL", "GSP_ZYCCGJL", "GSP_ZYYPCGJL", "GSP_GJYPTCJL", "GSP_LLYPDHJL", "GSP_GJYPYSJL",
                             "GSP_GJBJPYSJL", "GSP_GJZYCYSJL", "GSP_GJZYYPYSJL", "GSP_GJQXYSJL", "GSP_LLYSZLYSJL"})
        EXPECT_TRUE(main.Item(item)->isEnabled()) << item;
    prompter.clear();
    auto* list = newset::OpenFromMenu<gsp::TRecordViewForm>(*dm, main, "GSP_YPCGJL");
    ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("药品采购记录"));
    EXPECT_FALSE(list->queried());

    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    // 条件: the dialog over the records' items, cancelled.
    bool conditions = false;
    testkit::onNextModal([&](QWidget* m) {
        conditions = qobject_cast<TFormCX_TJ*>(m) != nullptr;
        static_cast<QDialog*>(m)->reject();
    });
    QTest::keyClick(focusIn(list->window()), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(conditions);
    EXPECT_TRUE(list->Conditions.isEmpty());

    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(list->queried());
    EXPECT_EQ(list->rows().count(), 0);
    // Nothing to export or print: no dialog, no message.
    prompter.clear();
    QTest::keyClick(focusIn(list->window()), Qt::Key_O, Qt::AltModifier);
    QTest::keyClick(focusIn(list->window()), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    bool columns = false;
    testkit::onNextModal([&](QWidget* m) {
        columns = qobject_cast<TFormSetDisplayStyle*>(m) != nullptr;
        static_cast<QDialog*>(m)->reject();
    });
    QTest::keyClick(focusIn(list->window()), Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(columns);

    // No key adds, edits or deletes here: the three buttons are neither shown nor enabled.
    for (QPushButton* b : {list->tbAdd, list->tbEdit, list->tbDelete}) {
        EXPECT_TRUE(b->isHidden()) << b->text().toStdString();
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    }
    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(focusIn(list->window()), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    QPointer<QWidget> open(list);
    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(open.isNull() || !open->isVisible());
}

TEST_P(FirstRecordViewWalkTest, ANewSetsFirstApprovedReceiptIsListedInTheReceivingRecordByKeys)
{
    newset::LogInAdministrator(*dm);
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());
    // A supplier, under the set's supplier category, in the partner windows.
    auto* partnerKinds = new TFormZL_DWLB(nullptr, *dm);
    open.emplace_back(partnerKinds);
    ASSERT_TRUE(partnerKinds->Save()) << prompter.texts().join("|").toStdString();
    auto* partners = new TFormZL_WLDW(nullptr, *dm);
    open.emplace_back(partners);
    ASSERT_NE(testnodes::node(partners->tv, "101"), nullptr);
    testnodes::select(partners->tv, "101");
    partners->AddRow();
    const int p = partners->table().rows().count() - 1;
    ASSERT_GE(p, 0) << prompter.texts().join("|").toStdString();
    newset::TypeCell(*partners->DBGridEh1, partners->table().rows(), p, "MC", QStringLiteral("甲医药公司"));
    const QString supplier = partners->table().rows().value(p, "BM").toString();
    prompter.clear();
    ASSERT_TRUE(partners->Save()) << prompter.texts().join("|").toStdString();

    RegisterPurchasingWindows();
    RegisterGspRegisterWindows();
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

    // The receipt: 新增 by its key, the supplier's code typed, the department, one line, saved
    // and approved by their keys.
    ASSERT_TRUE(main.Item("CG_SHD")->isEnabled());
    prompter.clear();
    auto* receipt = newset::OpenFromMenu<purchasing::TFormCG_SHD>(*dm, main, "CG_SHD");
    ASSERT_NE(receipt, nullptr) << prompter.texts().join("|").toStdString();
    receipt->Edit_ID->setFocus();
    QTest::keyClick(receipt->Edit_ID, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(receipt->document().isOpen()) << prompter.texts().join("|").toStdString();
    receipt->Edit_DWBM->setFocus();
    receipt->Edit_DWBM->selectAll();
    QTest::keyClicks(receipt->Edit_DWBM, supplier);
    QTest::keyClick(receipt->Edit_DWBM, Qt::Key_Return);
    EXPECT_EQ(receipt->document().headerValue("DWBM").toString(), supplier) << prompter.texts().join("|").toStdString();
    receipt->cbBM->setCurrentIndex(receipt->cbBM->findData("01"));
    ASSERT_GE(receipt->cbBM->currentIndex(), 0);
    receipt->cbBMChange();
    RowSet& lines = receipt->document().lines();
    ASSERT_GE(lines.count(), 1);
    newset::TypeCell(receipt->grid(), lines, 0, "YPBM", medicine);
    EXPECT_EQ(lines.value(0, "YPMC").toString(), QStringLiteral("阿莫西林胶囊")) << prompter.texts().join("|").toStdString();
    newset::TypeCell(receipt->grid(), lines, 0, "SL", "10");
    newset::TypeCell(receipt->grid(), lines, 0, "DJ", "12.50");
    newset::TypeCell(receipt->grid(), lines, 0, "SCPH", "B2026");
    newset::TypeCell(receipt->grid(), lines, 0, "YXQZ", "2028-05-31");
    prompter.clear();
    receipt->Edit_DWBM->setFocus();
    QTest::keyClick(receipt->Edit_DWBM, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    const QString id = receipt->document().currentId();
    ASSERT_FALSE(id.isEmpty());
    prompter.clear();
    ASSERT_TRUE(receipt->btOK->isEnabled());
    QTest::keyClick(receipt->Edit_DWBM, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_EQ(db::scalar(conn(), "select SH from SHD_ZB where ID=:id", {{"id", id}}).toString(), "T");

    // The receiving record from the GSP menu: 汇总 by its key lists the approved line.
    ASSERT_TRUE(main.Item("GSP_LLYPDHJL")->isEnabled());
    auto* record = newset::OpenFromMenu<gsp::TRecordViewForm>(*dm, main, "GSP_LLYPDHJL");
    ASSERT_NE(record, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(record->windowTitle(), QStringLiteral("药品收货记录"));
    const auto summarise = [&] {
        ASSERT_TRUE(raised(record->window()));
        record->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(record->window()), Qt::Key_H, Qt::AltModifier);
    };
    summarise();
    ASSERT_EQ(record->rows().count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(record->rows().value(0, "YPBM").toString(), medicine);
    EXPECT_EQ(record->rows().value(0, "YPMC").toString(), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(record->rows().value(0, "SCCJ").toString(), QStringLiteral("甲制药厂"));
    EXPECT_EQ(record->rows().value(0, "DWMC").toString(), QStringLiteral("甲医药公司"));
    EXPECT_EQ(record->rows().value(0, "SCPH").toString(), "B2026");
    EXPECT_DOUBLE_EQ(record->rows().value(0, "DHSL").toDouble(), 10);
    EXPECT_EQ(record->rows().value(0, "DHRQ").toDate(), dm->SessionDate);

    // Unapproved in its window by its key, the receipt is gone at the next 汇总.
    // Back on the receipt by its menu item again (an open window comes forward).
    main.RunCommand("CG_SHD");
    ASSERT_TRUE(receipt->isVisible());
    ASSERT_TRUE(raised(receipt->window()));
    receipt->Edit_DWBM->setFocus();
    prompter.clear();
    QTest::keyClick(receipt->Edit_DWBM, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("取消审核成功！")});
    EXPECT_EQ(db::scalar(conn(), "select SH from SHD_ZB where ID=:id", {{"id", id}}).toString(), "F");
    main.RunCommand("GSP_LLYPDHJL");
    ASSERT_TRUE(record->isVisible());
    summarise();
    EXPECT_EQ(record->rows().count(), 0);
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstRecordViewWalkTest);
