// A new account set to its first prescription given to a sale afterwards: a prescription medicine,
// its supplier, warehouse and the set's pharmacist entered in their windows; a stock-in and a
// delivery note of it entered and approved by keys; then 处方登记 from the 辅助功能 menu lists the
// note, 登记处方 opens the prescription picker, 新增 there opens the prescription window where the
// patient's name is typed and the pharmacist reviews it on site, and the reviewed prescription,
// chosen by its key, is linked to the note.
#include "MedicineForm.h"
#include "PartnerCategories.h"
#include "Partners.h"
#include "PickerWindows.h"
#include "Staff.h"
#include "Warehouses.h"

#include "CG_RKDForm.h"
#include "PurchasingWindows.h"

#include "SalesWindows.h"
#include "XS_XSDForm.h"

#include "ClinicWindows.h"
#include "XS_CF_AddForm.h"
#include "XS_CF_Audit1Form.h"
#include "XS_CF_BDCFForm.h"
#include "XS_CF_ChoiceForm.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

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
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <functional>

#include <memory>
#include <utility>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;
using newset::TypeCell;

// Text as a keyboard gives it, one character a key (QTest's key clicks take ASCII only).
void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Runs act on the next modal window opened over 'below'. A mnemonic's click is animated, so for a
// moment after its key 'below' is still the active modal window and must not be taken for it.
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

class FirstPrescriptionRegisterWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        // A new prescription is dated by the server's clock, and its picker lists the session's day.
        dm->SessionDate = QDate::currentDate();
        RegisterPickerWindows();
    }
    void saved(masterdata::TCodeTableForm& w)
    {
        prompter.clear();
        EXPECT_TRUE(w.Save()) << prompter.texts().join("|").toStdString();
    }
    // A new row under the tree's node, its name typed: the row.
    int added(masterdata::TCodeTableForm& w, const QString& node, const QString& name)
    {
        if (!testnodes::node(w.tv, node)) {
            ADD_FAILURE() << "no node " << node.toStdString();
            return -1;
        }
        testnodes::select(w.tv, node);
        w.AddRow();
        const int row = w.table().rows().count() - 1;
        if (row < 0) {
            ADD_FAILURE() << prompter.texts().join("|").toStdString();
            return -1;
        }
        TypeCell(*w.DBGridEh1, w.table().rows(), row, "MC", name);
        return row;
    }
};

}  // namespace

TEST_P(FirstPrescriptionRegisterWalkTest, ANewSetLinksItsFirstPrescriptionToTheNoteThatSoldItByKeys)
{
    newset::LogInAdministrator(*dm);
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());
    // The medicine is sold on prescription only, at its retail price.
    TFormZL_YP* medicines = nullptr;
    for (const auto& w : open)
        if (auto* m = qobject_cast<TFormZL_YP*>(w.get()))
            medicines = m;
    ASSERT_NE(medicines, nullptr);
    RowSet& drug = medicines->table().rows();
    int d = -1;
    for (int r = 0; r < drug.count(); ++r)
        if (drug.value(r, "BM").toString() == medicine)
            d = r;
    ASSERT_GE(d, 0);
    TypeCell(*medicines->DBGridEh1, drug, d, "YPLX", QStringLiteral("处方药"));
    TypeCell(*medicines->DBGridEh1, drug, d, "LSJ", "15");
    saved(*medicines);
    ASSERT_EQ(db::scalar(conn(), "select YPLX from BM_YP where BM=:bm", {{"bm", medicine}}).toString(), QStringLiteral("处方药"));

    // Its supplier, a warehouse of the set's department, and the department's pharmacist (who
    // has no password yet).
    auto* partnerKinds = new TFormZL_DWLB(nullptr, *dm);
    open.emplace_back(partnerKinds);
    saved(*partnerKinds);
    // The customers' category tree (the fourth kind) has its first category too.
    partnerKinds->TC->setCurrentIndex(3);
    saved(*partnerKinds);
    auto* partners = new TFormZL_WLDW(nullptr, *dm);
    open.emplace_back(partners);
    const int p = added(*partners, "101", QStringLiteral("甲医药公司"));
    ASSERT_GE(p, 0);
    const QString supplier = partners->table().rows().value(p, "BM").toString();
    // The customer the note sells to, under the first customer category the set has.
    partners->RB[3]->click();
    ASSERT_EQ(partners->Kind(), 4);
    QString customerNode;
    for (const char* node : {"401", "201"})
        if (customerNode.isEmpty() && testnodes::node(partners->tv, node))
            customerNode = QString::fromLatin1(node);
    ASSERT_FALSE(customerNode.isEmpty()) << db::scalar(conn(), "select count(*) from BM_DWLB").toInt();
    const int k = added(*partners, customerNode, QStringLiteral("王芳"));
    ASSERT_GE(k, 0);
    const QString customer = partners->table().rows().value(k, "BM").toString();
    saved(*partners);
    auto* warehouses = new TFormZL_CK(nullptr, *dm);
    open.emplace_back(warehouses);
    ASSERT_GE(added(*warehouses, "01", QStringLiteral("常温库")), 0);
    saved(*warehouses);
    auto* staff = new TFormZL_YG(nullptr, *dm);
    open.emplace_back(staff);
    const int e = added(*staff, "01", QStringLiteral("钱药师"));
    ASSERT_GE(e, 0);
    TypeCell(*staff->DBGridEh1, staff->table().rows(), e, "SFZH", "420102199001011234");
    TypeCell(*staff->DBGridEh1, staff->table().rows(), e, "GJBM", "Y420100000001");
    staff->setCurrentRow(e);
    QListWidgetItem* post = nullptr;
    for (int i = 0; i < staff->CheckListBox1->count(); ++i)
        if (staff->CheckListBox1->item(i)->text().startsWith(QStringLiteral("处方审核岗")))
            post = staff->CheckListBox1->item(i);
    ASSERT_NE(post, nullptr);
    post->setCheckState(Qt::Checked);
    saved(*staff);
    ASSERT_TRUE(db::scalar(conn(), "select GW from BM_YG where MC=:mc", {{"mc", QStringLiteral("钱药师")}})
                    .toString()
                    .contains(QStringLiteral("处方审核岗")));

    RegisterPurchasingWindows();
    RegisterSalesWindows();
    RegisterClinicWindows();
    const auto unregister = qScopeGuard([] {
        for (const char* c : {"TFormCG_DHD", "TFormCG_SHD", "TFormCG_RKD", "TFormCG_THD", "TFormCG_CJD", "TFormCG_YSD",
                              "TFormQC_KCD", "TFormXS_XSD", "TFormXS_THD", "TFormXS_DHD"}) {
            WindowRegistry::Unregister(c);
            WindowRegistry::UnregisterBillOpener(c);
            WindowRegistry::UnregisterReviewWindow(c);
        }
    });
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;

    // Ten boxes in stock: a stock-in from the menu, 新增 and 审核通过 by their keys.
    ASSERT_TRUE(main.Item("CG_RKD")->isEnabled());
    auto* stockIn = newset::OpenFromMenu<purchasing::TFormCG_RKD>(*dm, main, "CG_RKD");
    ASSERT_NE(stockIn, nullptr) << prompter.texts().join("|").toStdString();
    stockIn->Edit_ID->setFocus();
    QTest::keyClick(stockIn->Edit_ID, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(stockIn->document().isOpen()) << prompter.texts().join("|").toStdString();
    stockIn->Edit_DWBM->setFocus();
    stockIn->Edit_DWBM->selectAll();
    QTest::keyClicks(stockIn->Edit_DWBM, supplier);
    QTest::keyClick(stockIn->Edit_DWBM, Qt::Key_Return);
    EXPECT_EQ(stockIn->document().headerValue("DWBM").toString(), supplier) << prompter.texts().join("|").toStdString();
    stockIn->cbBM->setCurrentIndex(stockIn->cbBM->findData("01"));
    ASSERT_GE(stockIn->cbBM->currentIndex(), 0);
    stockIn->cbBMChange();
    stockIn->cbJSFS->setCurrentIndex(stockIn->cbJSFS->findData("1"));
    ASSERT_GE(stockIn->cbJSFS->currentIndex(), 0);
    stockIn->SettlementMethodChosen();
    RowSet& inLines = stockIn->document().lines();
    ASSERT_GE(inLines.count(), 1);
    TypeCell(stockIn->grid(), inLines, 0, "YPBM", medicine);
    TypeCell(stockIn->grid(), inLines, 0, "SL", "10");
    TypeCell(stockIn->grid(), inLines, 0, "DJ", "12.50");
    TypeCell(stockIn->grid(), inLines, 0, "SCPH", "B2026");
    TypeCell(stockIn->grid(), inLines, 0, "SCRQ", QDate::currentDate().addMonths(-1).toString("yyyy-MM-dd"));
    TypeCell(stockIn->grid(), inLines, 0, "YXQZ", QDate::currentDate().addYears(2).toString("yyyy-MM-dd"));
    prompter.clear();
    stockIn->Edit_DWBM->setFocus();
    QTest::keyClick(stockIn->Edit_DWBM, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    ASSERT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM=:y and BMBM='01'", {{"y", medicine}}).toDouble(), 10)
        << prompter.texts().join("|").toStdString();
    stockIn->close();

    // One box sold on a delivery note from the menu, saved and approved by their keys.
    ASSERT_TRUE(main.Item("XS_XSD")->isEnabled());
    auto* note = newset::OpenFromMenu<sales::TFormXS_XSD>(*dm, main, "XS_XSD");
    ASSERT_NE(note, nullptr) << prompter.texts().join("|").toStdString();
    note->Edit_ID->setFocus();
    QTest::keyClick(note->Edit_ID, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(note->document().isOpen()) << prompter.texts().join("|").toStdString();
    note->cbBM->setCurrentIndex(note->cbBM->findData("01"));
    ASSERT_GE(note->cbBM->currentIndex(), 0);
    note->DepartmentChosen();
    note->Edit_DWBM->setFocus();
    note->Edit_DWBM->selectAll();
    QTest::keyClicks(note->Edit_DWBM, customer);
    QTest::keyClick(note->Edit_DWBM, Qt::Key_Return);
    EXPECT_EQ(note->document().headerValue("DWBM").toString(), customer) << prompter.texts().join("|").toStdString();
    // Paid in cash, chosen in the settlement box.
    ASSERT_NE(note->cbJSFS, nullptr);
    const int cash = note->cbJSFS->findData("1");
    ASSERT_GE(cash, 0);
    note->cbJSFS->setCurrentIndex(cash);
    Q_EMIT note->cbJSFS->activated(cash);
    RowSet& saleLines = note->document().lines();
    ASSERT_GE(saleLines.count(), 1);
    prompter.clear();
    TypeCell(note->grid(), saleLines, 0, "YPBM", medicine);
    EXPECT_EQ(saleLines.value(0, "YPMC").toString(), QStringLiteral("阿莫西林胶囊")) << prompter.texts().join("|").toStdString();
    TypeCell(note->grid(), saleLines, 0, "XS", "1");
    prompter.clear();
    note->Edit_BZ->setFocus();
    QTest::keyClick(note->Edit_BZ, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    const QString sale = note->document().currentId();
    ASSERT_FALSE(sale.isEmpty());
    prompter.clear();
    QTest::keyClick(note->Edit_BZ, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    ASSERT_EQ(db::scalar(conn(), "select SH from XSD_ZB where ID=:id", {{"id", sale}}).toString(), "T");
    EXPECT_TRUE(db::scalar(conn(), "select ID_CFD from XSD_ZB where ID=:id", {{"id", sale}}).toString().isEmpty());
    note->close();

    // 处方登记 from its menu item: 汇总 by its key lists the note.
    ASSERT_TRUE(main.Item("FZ_BDCF")->isEnabled());
    auto* reg = newset::OpenFromMenu<clinic::TFormXS_CF_BDCF>(*dm, main, "FZ_BDCF");
    ASSERT_NE(reg, nullptr) << prompter.texts().join("|").toStdString();
    ASSERT_TRUE(raised(reg->window()));
    reg->DBGridEh1->view()->setFocus();
    prompter.clear();
    QTest::keyClick(focusIn(reg->window()), Qt::Key_H, Qt::AltModifier);
    QTest::qWait(300);  // a mnemonic's click is animated
    ASSERT_EQ(reg->notes().count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(reg->notes().value(0, "ID").toString(), sale);
    EXPECT_EQ(reg->btCmd->text(), QStringLiteral("登记处方[D]"));

    // 登记处方: the picker; 新增 there: the prescription window, the patient's name and what a
    // review needs typed, 审方 by its key: the pharmacist (the department's only one) passes it with her empty
    // password; back in the picker the reviewed prescription is chosen by its key.
    QString reviewer, rxState, picked;
    QStringList said;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leaveChoice{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* choice = qobject_cast<clinic::TFormXS_CF_Choice*>(m);
        ASSERT_NE(choice, nullptr) << m->metaObject()->className();
        EXPECT_EQ(choice->rows().count(), 0);
        onModalOver(choice, [&](QWidget* a) {
            newset::LeaveModal leaveRx{a, prompter};
            ASSERT_TRUE(raised(a));
            auto* rx = qobject_cast<clinic::TFormXS_CF_Add*>(a);
            ASSERT_NE(rx, nullptr) << a->metaObject()->className();
            rx->Edit_XM->setFocus();
            rx->Edit_XM->selectAll();
            typeText(focusIn(rx), QStringLiteral("王芳"));
            // What a review asks of a new set's prescription, typed into its boxes.
            const std::pair<QWidget*, QString> typed[] = {
                {rx->Edit_DH, "13800000000"},
                {rx->ComboBox_CFLY, QStringLiteral("外院处方")},
                {rx->ComboBox_CFLX, QStringLiteral("普通处方")},
                {rx->ComboBox_CFYS, QStringLiteral("张医生")},
                {rx->ComboBox_TPRY, QStringLiteral("钱药师")},
                {rx->Memo_ZDJG, QStringLiteral("上呼吸道感染")},
            };
            for (const auto& [box, value] : typed) {
                box->setFocus();
                typeText(focusIn(rx), value);
            }
            EXPECT_EQ(rx->btSubmit->text(), QStringLiteral("审方[&A]"));
            onModalOver(rx, [&](QWidget* r) {
                newset::LeaveModal leaveReview{r, prompter};
                ASSERT_TRUE(raised(r));
                auto* review = qobject_cast<clinic::TFormXS_CF_Audit1*>(r);
                ASSERT_NE(review, nullptr) << r->metaObject()->className();
                reviewer = review->ComboBox_SFYS->currentText();
                EXPECT_TRUE(review->RadioButton1->isChecked());
                review->btSure->setFocus();
                prompter.clear();
                QTest::keyClick(review->btSure, Qt::Key_Return);
                said = prompter.texts();
            });
            // 复诊 shares the letter A, so Alt+A moves the focus between the two buttons and
            // Space presses the one reached.
            for (int i = 0; i < 3 && focusIn(rx) != rx->btSubmit; ++i)
                QTest::keyClick(focusIn(rx), Qt::Key_A, Qt::AltModifier);
            ASSERT_EQ(focusIn(rx), rx->btSubmit);
            prompter.clear();
            QTest::keyClick(focusIn(rx), Qt::Key_Space);
            // The review passed, the window goes by itself.
            EXPECT_TRUE(QTest::qWaitFor([rx] { return !rx->isVisible(); }, 5000)) << prompter.texts().join("|").toStdString();
        });
        choice->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(choice), Qt::Key_N, Qt::AltModifier);
        QTest::qWait(300);
        ASSERT_TRUE(raised(choice));
        ASSERT_EQ(choice->rows().count(), 1) << prompter.texts().join("|").toStdString();
        const int row = choice->currentRow();
        ASSERT_GE(row, 0);
        rxState = choice->rows().value(row, "SFZT").toString();
        picked = choice->rows().value(row, "ID").toString();
        EXPECT_TRUE(choice->btChoice->isEnabled());
        prompter.clear();
        choice->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(choice), Qt::Key_C, Qt::AltModifier);
        QTest::qWait(300);
    });
    // The button has no letter of its own: reached with the focus and pressed by Space.
    ASSERT_TRUE(raised(reg->window()));
    reg->btCmd->setFocus();
    QTest::keyClick(focusIn(reg->window()), Qt::Key_Space);
    QTest::qWait(300);
    EXPECT_EQ(reviewer, QStringLiteral("钱药师"));
    EXPECT_TRUE(said.isEmpty()) << said.join("|").toStdString();
    EXPECT_EQ(rxState.trimmed(), "4") << "reviewed and passed";
    ASSERT_FALSE(picked.isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("操作成功！")});
    EXPECT_EQ(db::scalar(conn(), "select ID_CFD from XSD_ZB where ID=:id", {{"id", sale}}).toString(), picked);
    EXPECT_TRUE(db::scalar(conn(), "select NR from XSD_ZB where ID=:id", {{"id", sale}})
                    .toString()
                    .startsWith(QStringLiteral("阿莫西林胶囊")));
    EXPECT_EQ(db::scalar(conn(), "select YY from CFD_ZB where ID=:id", {{"id", picked}}).toString(), "T");
    EXPECT_EQ(reg->notes().value(0, "ID_CFD").toString(), picked) << "still listed, with its link";
    EXPECT_EQ(reg->btCmd->text(), QStringLiteral("重选处方[C]"));
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstPrescriptionRegisterWalkTest);
