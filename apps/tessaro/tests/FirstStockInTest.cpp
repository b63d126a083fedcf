// A new account set, as the account-set window makes it, to its first approved stock-in: the
// code tables filled through their windows (every window left open), then the stock-in.
#include "TreeNodes.h"
#include "ChoiceSCCJForm.h"
#include "CX_CKDJForm.h"
#include "MasterDataWindows.h"
#include "MedicineCategories.h"
#include "MedicineForm.h"
#include "PartnerCategories.h"
#include "Partners.h"
#include "PickerWindows.h"
#include "Warehouses.h"
#include "BarcodesForm.h"
#include "YP_RelationForm.h"

#include "CG_CJDForm.h"
#include "CG_DHDForm.h"
#include "CG_DHD_ReferForm.h"
#include "CG_RKDForm.h"
#include "CG_THDForm.h"
#include "PurchaseReportForms.h"
#include "PurchasingWindows.h"
#include "SK_YPXXForm.h"

#include "SettlementWindows.h"
#include "AssignJE2Form.h"
#include "PosWindows.h"
#include "XS_XSD_POSForm.h"
#include "SalesWindows.h"
#include "XS101Form.h"
#include "XS109Form.h"

#include "CX_GHSForm.h"
#include "InventoryWindows.h"
#include "KC_OCDForm.h"
#include "KC_DBDForm.h"
#include "Departments.h"
#include "Kc106Form.h"
#include "KC_KCTZForm.h"
#include "KC_TZDForm.h"
#include "Kc008Form.h"
#include "PriceManagerForm.h"
#include "ReportWindows.h"
#include "CX_LSZ_CGForm.h"
#include "Kc101Form.h"
#include "GSP_ZYYPZDFHJLForm.h"
#include "GspRegisterWindows.h"
#include "report/ResultTable.h"

#include "GSP_NoticeForm.h"
#include "InputJGBM1Form.h"
#include "TraceCodeUploadByKeys.h"
#include "GspApprovalWindows.h"
#include "RegisterForms.h"

#include "app/Login.h"
#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "FakeWebPeer.h"
#include "KeysIntoFocus.h"
#include "DataModuleTest.h"
#include "NewSet.h"
#include "catalogue/AccountSetBuilder.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonArray>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QMenu>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using namespace masterdata;

// Tests of this fixture build on one chain of facts: a medicine with a barcode, and ten boxes of
// its batch B2026 at 12.50 in department 01's one warehouse. The till sale leaves eight of them,
// and the trace-code walk receives two instead of ten. A failed ASSERT in a helper returns from
// that helper only, so a test has to look at HasFailure() or at the returned code before it goes
// on, or its later steps would fail for a reason that lies further up.
class FirstStockInTest : public newset::WalkTest {
protected:
    // The returned window belongs to the main window's session, not to the caller as an object to
    // delete: the caller closes it when done. A null result means an expectation has already been
    // reported, so callers assert on the pointer before they use it. The bill it leaves is
    // approved, with two boxes lent out of the ten.
    inventory::TFormKC_OCD* lendOutTwoByKeys(TFormMain& main, const QString& medicine);
    void prepare() override
    {
        // The base prepares the set first; the pickers are registered after it and before a test
        // body runs, because firstStockInInto() opens the manufacturer picker from the medicine's
        // cell.
        WalkTest::prepare();
        RegisterPickerWindows();
    }
    // Down the focused tree by the arrow key to the node of the code.
    static void downTo(QTreeWidget* tree, const QString& code)
    {
        // The arrow keys go to the tree itself, so the window reacts to each move as it does for a
        // user. Contrast select(), which jumps straight to the node.
        tree->setFocus();
        // The walk stops at the wanted code, when the tree has no current item, or after ten
        // presses. It does not fail by itself when the code is not reached, so callers check what
        // the window then lists, for instance that exactly one medicine row is shown for category
        // 01.
        for (int i = 0; i < 10 && tree->currentItem() && tree->currentItem()->data(0, Qt::UserRole).toString() != code; ++i)
            QTest::keyClick(tree, Qt::Key_Down);
    }
    static void select(QTreeWidget* tree, const QString& code)
    {
        // A missing node ends the helper here, before the selection is tried. Only this helper
        // returns; the caller carries on, which is why the row count is asserted after the
        // following AddRow().
        ASSERT_NE(testnodes::node(tree, code), nullptr) << code.toStdString();
        testnodes::select(tree, code);
    }
    // Types into a cell as the grid does.
    static void type(DataGrid& grid, RowSet& rows, int row, const char* column, const QVariant& value)
    {
        // The value goes in through the grid's model with the edit role rather than straight into
        // the row set, so whatever the model does on an edit happens too: typing a medicine code
        // into a return line, for example, fills its batch, warehouse and price. The result of
        // setData is not looked at, so a caller that depends on the value reads the cell back.
        RowSetModel* m = grid.model();
        ASSERT_GE(rows.columnIndex(column), 0) << column;
        m->setData(m->index(row, rows.columnIndex(column)), value, Qt::EditRole);
    }
    // A convenience over firstStockInInto() for callers that want the code as a value. The string
    // comes back empty when the walk broke off, since the code is handed out as its last step.
    QString firstStockIn();
    // The function returns void and hands the code out by reference because GoogleTest's ASSERT
    // macros contain a plain return, which does not compile in a function that returns a value.
    void firstStockInInto(QString& medicine);
    // When set, the medicine is ticked 追溯 and this runs on the stock-in's line before approval.
    std::function<void(purchasing::TFormCG_RKD&, int)> beforeApproval;
    // The first stock-in, then two of it sold at the till for cash.
    void tillSaleInto(QString& medicine);
    // A new order of department 01 in a shown window, then the 智能订货 item of that letter by
    // keys, 生成 and 确定 by keys in the generator: the number of rows it listed.
    void orderByKeys(purchasing::TFormCG_DHD& order, Qt::Key item, int& listed);
    // The index is -1 when the window lists nothing, which is why callers assert that it is not
    // negative after AddRow(). It stands for the added row only because the windows append new
    // rows at the end.
    static int lastRow(TCodeTableForm& w) { return w.table().rows().count() - 1; }
    void saved(TCodeTableForm& w)
    {
        // Clearing first leaves only this save's messages in the prompter. The whole list is
        // compared, so a second message or an extra question fails the step even if the save
        // itself succeeded.
        prompter.clear();
        EXPECT_TRUE(w.Save()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    }
};

}  // namespace

// The medicine's barcode and retail price, as typed into its window.
const QString kBarcode = QStringLiteral("6901234567892");

// The set's first stock-in; the medicine's code.
QString FirstStockInTest::firstStockIn()
{
    QString medicine;
    firstStockInInto(medicine);
    return medicine;
}

void FirstStockInTest::firstStockInInto(QString& medicineOut)
{
    // What the set brings: a department, settlement methods, units and a region.
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_BM WHERE BM='01'").toString(), QStringLiteral("本店"));
    // The codes checked here are used again further down: 01 is looked up in the department box
    // and 1 in the settlement box, and the unit 盒 is typed into the medicine. If the set stopped
    // bringing them, the walk would fail here with a clear cause instead of at a combo box.
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_JSFS WHERE BM='1'").toString(), QStringLiteral("现金"));
    EXPECT_GT(db::scalar(conn(), "SELECT COUNT(*) FROM BM_JLDW WHERE MC='盒'").toInt(), 0);
    EXPECT_GT(db::scalar(conn(), "SELECT COUNT(*) FROM BM_DQ").toInt(), 0);

    // The vector owns the windows and keeps them alive until the function ends, so the raw
    // pointers below stay valid while later windows are in use. Because it owns them, an ASSERT
    // that returns early also frees them.
    std::vector<std::unique_ptr<QWidget>> open;
    // A medicine category.
    auto* categories = new TFormZL_YPLB(nullptr, *dm);
    open.emplace_back(categories);
    categories->AddRow();
    // A new set has no medicine category, so the row just added is row 0. The code is not typed:
    // the window gives it, and the medicine window below expects to find it as node 01.
    type(*categories->DBGridEh1, categories->table().rows(), 0, "MC", QStringLiteral("西药"));
    saved(*categories);

    // A medicine of it, its unit one of the set's, its manufacturer added in the picker.
    auto* medicines = new TFormZL_YP(nullptr, *dm);
    open.emplace_back(medicines);
    // The medicine window is made after the category was saved and its node selected before
    // AddRow(), so that the new medicine falls under category 01. Other tests find it again
    // through that node.
    select(medicines->tv, "01");
    medicines->AddRow();
    RowSet& drug = medicines->table().rows();
    const int d = lastRow(*medicines);
    ASSERT_GE(d, 0) << prompter.texts().join("|").toStdString();
    type(*medicines->DBGridEh1, drug, d, "MC", QStringLiteral("阿莫西林胶囊"));
    type(*medicines->DBGridEh1, drug, d, "JLDW", QStringLiteral("盒"));
    type(*medicines->DBGridEh1, drug, d, "TM", kBarcode);
    type(*medicines->DBGridEh1, drug, d, "LSJ", "15");
    // With a hook set, the medicine is marked before its first save, so that the stock-in line can
    // take trace codes later. The mark is a check cell, so it is written with the check-state role
    // and not through type(), and the assertion makes sure that the model accepted it.
    if (beforeApproval) {
        RowSetModel* m = medicines->DBGridEh1->model();
        ASSERT_TRUE(m->setData(m->index(d, drug.columnIndex("JG_FLAG")), Qt::Checked, Qt::CheckStateRole));
    }
    // The handler has to be in place before EllipsisClick(), because that call opens the picker as
    // a modal dialog and comes back only once the dialog is closed. Everything in the lambda
    // therefore runs in the middle of that call.
    testkit::onNextModal([this](QWidget* w) {
        auto* picker = qobject_cast<TFormChoiceSCCJ*>(w);
        ASSERT_NE(picker, nullptr);
        select(picker->tv, "001");
        picker->nvInsert->click();
        const int row = picker->table().rows().count() - 1;
        ASSERT_GE(row, 0) << prompter.texts().join("|").toStdString();
        type(*picker->DBGridEh1, picker->table().rows(), row, "MC", QStringLiteral("甲制药厂"));
        // The choice button takes the current row, so the manufacturer just typed is made current
        // first. The name then has to appear in the medicine's SCCJ cell, which is checked after
        // the picker has closed.
        picker->setCurrentRow(row);
        picker->tbChoice->click();
    });
    medicines->EllipsisClick(d, "SCCJ");
    // Two things are checked after the picker: that its choice arrived in the row, and that the
    // unit typed earlier was not lost on the way.
    EXPECT_EQ(drug.value(d, "SCCJ").toString(), QStringLiteral("甲制药厂"));
    EXPECT_EQ(drug.value(d, "JLDW").toString(), QStringLiteral("盒"));
    // The window has already given the row its code by now, so it can be read before the save. It
    // is kept rather than assumed, because the stock queries and later tests look the medicine up
    // by it.
    const QString medicine = drug.value(d, "BM").toString();
    saved(*medicines);

    // A supplier, under a supplier category.
    auto* partnerKinds = new TFormZL_DWLB(nullptr, *dm);
    open.emplace_back(partnerKinds);
    // Nothing is added in this window: saving it as it opens has to succeed with the usual
    // message. The partner window is opened only after this, and the supplier is put under its
    // node 101.
    saved(*partnerKinds);
    auto* partners = new TFormZL_WLDW(nullptr, *dm);
    open.emplace_back(partners);
    select(partners->tv, "101");
    partners->AddRow();
    const int p = lastRow(*partners);
    ASSERT_GE(p, 0) << prompter.texts().join("|").toStdString();
    type(*partners->DBGridEh1, partners->table().rows(), p, "MC", QStringLiteral("甲医药公司"));
    // The supplier's code is likewise the one the window gave. The stock-in below types it into
    // its header.
    const QString supplier = partners->table().rows().value(p, "BM").toString();
    saved(*partners);

    // A warehouse of the set's department.
    auto* warehouses = new TFormZL_CK(nullptr, *dm);
    open.emplace_back(warehouses);
    // The warehouse is put under department 01, the one the stock-in chooses. As it is the
    // department's only warehouse, the stock-in line can find it without being told, which is
    // checked on CKBM below.
    select(warehouses->tv, "01");
    warehouses->AddRow();
    const int k = lastRow(*warehouses);
    ASSERT_GE(k, 0) << prompter.texts().join("|").toStdString();
    type(*warehouses->DBGridEh1, warehouses->table().rows(), k, "MC", QStringLiteral("常温库"));
    saved(*warehouses);

    // The stock-in: supplier, department, settlement method, one line, approved.
    auto* stockIn = new purchasing::TFormCG_RKD(nullptr, *dm, false);
    open.emplace_back(stockIn);
    stockIn->show();
    prompter.clear();
    stockIn->tbADDClick();
    ASSERT_TRUE(stockIn->document().isOpen());
    stockIn->Edit_DWBM->setText(supplier);
    // Setting the text does not move the focus, so the handler that normally runs when the box is
    // left is called by hand. It is what carries the code into the document's header, as the next
    // check shows.
    stockIn->Edit_DWBMExit();
    EXPECT_EQ(stockIn->document().headerValue("DWBM").toString(), supplier);
    // QComboBox::findData gives -1 for an unknown code, and setting that index clears the box. The
    // assertion after it therefore catches a missing department before cbBMChange() passes the
    // choice on.
    stockIn->cbBM->setCurrentIndex(stockIn->cbBM->findData("01"));
    ASSERT_GE(stockIn->cbBM->currentIndex(), 0);
    stockIn->cbBMChange();
    stockIn->cbJSFS->setCurrentIndex(stockIn->cbJSFS->findData("1"));
    ASSERT_GE(stockIn->cbJSFS->currentIndex(), 0);
    stockIn->SettlementMethodChosen();
    RowSet& lines = stockIn->document().lines();
    // The line is added by the medicine's code, and the window makes it the current line. The
    // index is read from the window afterwards, since the cells typed below must go to that line.
    ASSERT_TRUE(stockIn->AddMedicineLine(medicine, TGoodsDocumentForm::PickedCode)) << prompter.texts().join("|").toStdString();
    const int l = stockIn->currentLine();
    type(stockIn->grid(), lines, l, "SL", "10");
    type(stockIn->grid(), lines, l, "DJ", "12.50");
    type(stockIn->grid(), lines, l, "SCPH", "B2026");
    type(stockIn->grid(), lines, l, "SCRQ", "2026-06-01");
    EXPECT_FALSE(lines.value(l, "CKBM").toString().isEmpty()) << "the department's one warehouse";
    // The hook runs when the line is complete but before the quantity is read, because it may
    // change the quantity: two trace codes turn the typed 10 into 2.
    if (beforeApproval)
        beforeApproval(*stockIn, l);
    // The quantity is taken from the line and not assumed to be the 10 typed above, so that the
    // stock check at the end holds for both kinds of run: 10 without a hook, 2 with the trace
    // codes.
    const double quantity = lines.value(l, "SL").toDouble();
    if (!beforeApproval) {
        EXPECT_EQ(quantity, 10);
    }
    prompter.clear();
    stockIn->btOKClick();
    // One message and no other is accepted: a warning or question shown on the way to the approval
    // would make the list longer and fail the check.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_TRUE(stockIn->document().approved());
    // The medicine is new, so the department's stock after the approval is exactly this delivery.
    // The row must be found under department 01, which also proves that the header's choice
    // reached the stock.
    EXPECT_EQ(db::scalar(conn(), "SELECT KCSL FROM KC_KCDTB WHERE YPBM=:y AND BMBM='01'", {{"y", medicine}}).toDouble(), quantity);
    // This assignment comes last on purpose for callers: an ASSERT that left the function earlier
    // leaves the string empty, so a non-empty code means that the walk reached its end.
    medicineOut = medicine;
}

TEST_P(FirstStockInTest, ANewSetTakesItsFirstStockIn) { firstStockIn(); }

// Runs act on the first modal dialog of class T shown while the guard lives (the till itself is
// modal too, so the next modal window is not enough).
template <class T>
class WhenShown {
public:
    // The guard polls instead of waiting for a signal, so it can look past modal windows of other
    // types, such as the till below the checkout. Its lifetime is the scope in which the dialog is
    // expected or forbidden; after that the timer is gone and nothing more is caught.
    explicit WhenShown(std::function<void(T*)> act) : act_(std::move(act))
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            // Both conditions are needed: the active modal widget must be of type T, and it must
            // already be visible, so that act_ does not send keys to a dialog that is still being
            // built.
            if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
                // The timer stops before act_ runs. The action may wait in an event loop of its
                // own, and a timer still running would then call it a second time for the same
                // dialog.
                timer_.stop();
                act_(w);
            }
        });
        // The interval matters to callers: a scope that is to prove that no dialog appeared must
        // let events run for longer than these ten milliseconds.
        timer_.start(10);
    }

private:
    // Being the context object of the connection, the timer takes the connection with it when the
    // guard is destroyed, so the captured pointer to the guard is never used after its end.
    QTimer timer_;
    std::function<void(T*)> act_;
};

// Then the till of the same new set, opened from the back office's menu as the administrator:
// the barcode scanned twice by keys (each scan ending at the scan box), Enter on the empty box and
// Enter on 落单, 50 typed on cash in the checkout, F1: a sale paid in cash with its change.
TEST_P(FirstStockInTest, ThenTheTillSellsItForCashWithChange)
{
    QString medicine;
    tillSaleInto(medicine);
}

void FirstStockInTest::tillSaleInto(QString& medicineOut)
{
    const QString medicine = firstStockIn();
    // The code is handed out at once, so after a failure further down it may be filled although
    // the sale was not made. Callers of this helper have to ask HasFailure() and cannot rely on an
    // empty string.
    medicineOut = medicine;
    ASSERT_FALSE(HasFailure());
    // The windows are registered before the main window is made, and the menu item of the till is
    // then asserted to be enabled. Registering afterwards would leave the menu to be built without
    // them.
    RegisterSettlementWindows();
    RegisterPosWindows();
    newset::LogInAdministrator(*dm);
    TFormMain main;
    main.show();
    // The data module now points at a local object. The pointer is set back to null as soon as the
    // command has returned, while the main window still exists.
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("FZ_XS")->isEnabled());

    prompter.clear();
    // These variables are filled inside the till's handler and judged after the till has closed.
    // An ASSERT in the handler leaves only the handler, so values still at their defaults also
    // show how far the walk came.
    bool scanOpenedTheCheckout = false, checkoutOverTheTill = false;
    int methodsOffered = 0;
    QString label, receivable, shownTotal;
    QList<int> numbers;
    // The handler is set before RunCommand(), which shows the till modally and returns when it
    // closes. The complete sale, from the first scan to the final Esc, takes place inside this
    // lambda.
    testkit::onNextModal([&](QWidget* w) {
        auto* till = qobject_cast<TFormXS_XSD_POS*>(w);
        ASSERT_NE(till, nullptr);
        till::TTillSaleFrame& f = till->sale();
        till->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(till));
        ASSERT_EQ(QApplication::focusWidget(), f.Edit_Codebar) << "a new sale waits at the scan box";
        {
            // A scan that reached the dialog's default button would open the checkout.
            WhenShown<TFormAssignJE2> early([&](TFormAssignJE2* c) {
                // The unwanted checkout is recorded and rejected at once; if it stayed open, its
                // modal loop would hold the walk and the test would hang instead of failing.
                scanOpenedTheCheckout = true;
                c->reject();
            });
            for (int i = 0; i < 2; ++i) {
                QTest::keyClicks(QApplication::focusWidget(), kBarcode);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                // Twenty milliseconds are longer than one tick of the guard's ten-millisecond
                // timer, so a checkout opened by the Enter of this scan is seen while the guard
                // still exists.
                QTest::qWait(20);
            }
        }
        // The two scans of one barcode are expected as two lines and not as one line of two: the
        // row numbers read here must be 1 and 2.
        RowSet& lines = f.document().lines();
        for (int r = 0; r < lines.count(); ++r)
            numbers << lines.value(r, "NB").toInt();
        label = f.Label_YPMC->text();

        // The shown amounts are read before the checkout opens, since afterwards the till no
        // longer shows this sale. They are compared with the stored amount once the sale has been
        // written.
        receivable = f.amountBox("YJS")->text();
        shownTotal = f.amountBox("ZHJ")->text();
        EXPECT_EQ(QApplication::focusWidget(), f.Edit_Codebar) << "the scan ends at the box";

        // The guard is made before Enter is pressed on the order button, because that key opens
        // the checkout and its steps run within the same key press. It must outlive that press, so
        // it is not put in a narrower scope.
        WhenShown<TFormAssignJE2> pay([&](TFormAssignJE2* checkout) {
            checkoutOverTheTill = checkout->parentWidget() == till;
            methodsOffered = checkout->DBGridEh1->model()->rowCount();
            checkout->activateWindow();
            (void)QTest::qWaitForWindowActive(checkout);
            // The keys go where the cashier's go: the grid on the cash line, then its editor.
            QTableView* view = checkout->DBGridEh1->view();
            // Its own focus, active or not (an offscreen dialog is not always made active).
            const auto focused = [&] {
                QWidget* w = checkout->focusWidget();
                return w ? w : static_cast<QWidget*>(view);
            };
            // Each digit goes to the widget that has the focus at that moment. The first one opens
            // the cell's editor and moves the focus there, so a target fetched once before the
            // loop would miss the second digit.
            for (const QChar ch : QStringLiteral("50"))
                QTest::keyClick(focused(), ch.toLatin1());
            // Enter closes the cell's editor and so puts the 50 into the row; only then can F1
            // settle the sale with that amount.
            QTest::keyClick(focused(), Qt::Key_Return);
            QTest::keyClick(focused(), Qt::Key_F1);
        });
        QTest::keyClick(f.Edit_Codebar, Qt::Key_Return);  // the empty box: on to 落单
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), f.btLD);
        QTest::keyClick(f.btLD, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Esc closes the empty till, which ends its modal loop and lets RunCommand() return.
        QTest::keyClick(f.Edit_Codebar, Qt::Key_Escape);
    });
    // This call blocks until the till is closed. The expectations on the collected values belong
    // after it.
    main.RunCommand("FZ_XS");
    dm->MainForm = nullptr;

    EXPECT_FALSE(scanOpenedTheCheckout);
    EXPECT_EQ(numbers, (QList<int>{1, 2})) << "序号 as the lines are shown";
    EXPECT_TRUE(checkoutOverTheTill);
    EXPECT_GE(methodsOffered, 2) << "the set's 现金 and 银行存款";
    // The query asks for approved sales without a code to search for, so the failing second next()
    // further down proves that the walk made exactly one.
    db::Query q(conn(), "SELECT ID, YJS, SK, ZL, WJS, SH FROM XSD_ZB WHERE SH='T'");
    q.exec();
    ASSERT_TRUE(q.next()) << prompter.texts().join("|").toStdString();
    const QString sale = q.value(0).toString();
    const double charged = q.value(1).toDouble();
    EXPECT_GT(charged, 0);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 50);
    // The price is not fixed by the test; the stored amounts only have to agree with each other.
    // If the till charges 30 for the two boxes, the change must be 20, and the label must contain
    // the price of one, 15.00.
    EXPECT_NEAR(q.value(3).toDouble(), 50 - charged, 0.001) << "the change";
    EXPECT_NEAR(q.value(4).toDouble(), 0, 0.001) << "nothing owed";
    EXPECT_FALSE(q.next());
    // What the till charged it showed before the payment: the receivable and the price paid.
    EXPECT_EQ(receivable, QString::number(charged, 'f', 2));
    EXPECT_EQ(shownTotal, QString::number(charged, 'f', 2));
    EXPECT_TRUE(label.contains(QString::number(charged / 2, 'f', 2))) << label.toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM XSD_JS WHERE ID=:id AND LX=0", {{"id", sale}}).toInt(), 1);
    // Ten were received and two sold, so eight are left. Tests that continue from the till sale
    // start with this stock.
    EXPECT_EQ(db::scalar(conn(), "SELECT KCSL FROM KC_KCDTB WHERE YPBM=:y AND BMBM='01'", {{"y", medicine}}).toDouble(), 8);
    WindowRegistry::Unregister("TFormXS_XSD_POS");
}

void FirstStockInTest::orderByKeys(purchasing::TFormCG_DHD& order, Qt::Key item, int& listed)
{
    order.show();
    // Shortcuts work only in the active window, so the order is made active and waited for before
    // Alt+A is sent. The same is done for the generator inside the handler.
    QApplication::setActiveWindow(&order);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&order));
    order.Edit_ID->setFocus();
    QTest::keyClick(order.Edit_ID, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(order.document().isOpen());
    order.cbBM->setCurrentIndex(order.cbBM->findData("01"));
    ASSERT_GE(order.cbBM->currentIndex(), 0);
    order.cbBMChange();
    testkit::onNextModal([&](QWidget* w) {
        // Both generators used by the tests are reached through this common type, so one handler
        // serves the stock limits (D) and the period sales (B).
        auto* g = qobject_cast<purchasing::TProposalForm*>(w);
        ASSERT_NE(g, nullptr);
        QApplication::setActiveWindow(g);
        ASSERT_TRUE(QTest::qWaitForWindowActive(g));
        // A button's letter clicks it from the event loop, a moment later.
        QTest::keyClick(g, Qt::Key_G, Qt::AltModifier);
        // The rows come after the key press has returned, so the loop lets events run for up to
        // 500 times 10 ms, about five seconds, and stops at the first row. If nothing is listed,
        // the count stays 0 and the caller's comparison with 1 fails.
        for (int wait = 0; wait < 500 && g->result().count() == 0; ++wait)
            QTest::qWait(10);
        listed = g->result().count();
        QTest::keyClick(g, Qt::Key_O, Qt::AltModifier);
    });
    // The key is queued before the button is clicked: the click opens the menu, which runs its own
    // event loop until an item is chosen, so a key sent after the click would come too late.
    QTimer::singleShot(0, [&] { QTest::keyClick(order.PopupMenu2, item); });
    order.tbZNDH->click();
    // If the generator never opened, its handler is still waiting. It is withdrawn here, because
    // it refers to this function's arguments and would otherwise take the next dialog.
    testkit::cancelPendingModals();
}

// Then the buyer gives the medicine its stock limits in the medicine window and orders by the
// limits: 智能订货 by its letter, 生成 and 确定 by keys in the generator; 30 − 10 in stock on the
// line; the order saved.
TEST_P(FirstStockInTest, ThenAnOrderFromTheStockLimits)
{
    // The walk's own windows are gone once firstStockIn() returns, so the medicine is looked up
    // again in a new window. The row is searched by its code and d stays -1 when it is not listed.
    const QString medicine = firstStockIn();
    auto medicines = std::make_unique<TFormZL_YP>(nullptr, *dm);
    select(medicines->tv, "01");
    RowSet& drug = medicines->table().rows();
    int d = -1;
    for (int r = 0; r < drug.count(); ++r)
        if (drug.value(r, "BM").toString() == medicine)
            d = r;
    ASSERT_GE(d, 0);
    // The limits decide the proposal and must be saved before the generator runs. With 10 in
    // stock, below the lower limit of 20, the order fills up to the upper limit: 30 - 10 = 20.
    type(*medicines->DBGridEh1, drug, d, "MIN_KC", "20");
    type(*medicines->DBGridEh1, drug, d, "MAX_KC", "30");
    saved(*medicines);

    auto order = std::make_unique<purchasing::TFormCG_DHD>(nullptr, *dm, false);
    int shown = -1;
    orderByKeys(*order, Qt::Key_D, shown);
    EXPECT_EQ(shown, 1);
    RowSet& lines = order->document().lines();
    ASSERT_EQ(lines.count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(lines.value(0, "YPBM").toString(), medicine);
    EXPECT_EQ(lines.value(0, "SL").toDouble(), 20);
    // On a new order line WDSL starts equal to the ordered quantity, here 20.
    EXPECT_EQ(lines.value(0, "WDSL").toDouble(), 20);

    // The order saves with its supplier and method, by Alt+S.
    order->cbJSFS->setCurrentIndex(order->cbJSFS->findData("1"));
    ASSERT_GE(order->cbJSFS->currentIndex(), 0);
    order->SettlementMethodChosen();
    // The first stock-in does not hand out its supplier's code, so it is looked up. The walk made
    // a single supplier, so the smallest code of kind 1 is that one.
    order->Edit_DWBM->setText(db::scalar(conn(), "SELECT MIN(BM) FROM BM_WLDW WHERE DWLX=1").toString());
    order->Edit_DWBMExit();
    prompter.clear();
    order->Edit_BZ->setFocus();
    // The shortcut is sent from the remarks box, away from the supplier and method boxes filled
    // just before. No text is compared here: success shows in the document having nothing left to
    // write, and in the stored line.
    QTest::keyClick(order->Edit_BZ, Qt::Key_S, Qt::AltModifier);
    EXPECT_FALSE(order->document().HasPendingUpdates()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT SL FROM DHD_MX WHERE ID=:id", {{"id", order->Edit_ID->text()}}).toDouble(), 20);
}

// Then the buyer orders again what the till sold: 根据期间销售数量 (B) lists the two sold today.
TEST_P(FirstStockInTest, ThenAnOrderFromThePeriodSales)
{
    QString medicine;
    tillSaleInto(medicine);
    ASSERT_FALSE(HasFailure());
    auto order = std::make_unique<purchasing::TFormCG_DHD>(nullptr, *dm, false);
    int shown = -1;
    // The till sold the medicine in two lines of one each. The generator is expected to list it
    // once, with the quantities added to 2.
    orderByKeys(*order, Qt::Key_B, shown);
    EXPECT_EQ(shown, 1);
    RowSet& lines = order->document().lines();
    ASSERT_EQ(lines.count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(lines.value(0, "YPBM").toString(), medicine);
    EXPECT_EQ(lines.value(0, "SL").toDouble(), 2);
}

// Then a return of part of it, opened from the back office's menu: the supplier typed by keys,
// the medicine typed into its cell takes the batch in stock, a quantity above the batch's stock
// is refused at the save (its rest has no batch), four are saved.
TEST_P(FirstStockInTest, ThenAReturnSendsPartOfItBack)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(HasFailure());
    // The supplier is read from the approved stock-in, because a return has to go to the one who
    // delivered the batch. The new set has only that one approved stock-in, so the query needs no
    // further condition.
    const QString supplier = db::scalar(conn(), "SELECT DWBM FROM RKD_ZB WHERE SH='T'").toString();
    RegisterPurchasingWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("CG_THD")->isEnabled());
    auto* w = newset::OpenFromMenu<purchasing::TFormCG_THD>(*dm, main, "CG_THD");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购退货单"));

    prompter.clear();
    w->tbADD->trigger();
    ASSERT_TRUE(w->document().isOpen());
    w->Edit_DWBM->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->Edit_DWBM);
    QTest::keyClicks(w->Edit_DWBM, supplier);
    // Enter is what takes the typed code over into the document; typing alone leaves the header
    // unchanged. The header is therefore checked only after it.
    QTest::keyClick(w->Edit_DWBM, Qt::Key_Return);
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), supplier) << prompter.texts().join("|").toStdString();
    w->cbBM->setCurrentIndex(w->cbBM->findData("01"));
    ASSERT_GE(w->cbBM->currentIndex(), 0);
    w->cbBMChange();
    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("1"));
    w->SettlementMethodChosen();
    RowSet& lines = w->document().lines();
    type(w->grid(), lines, 0, "YPBM", medicine);
    EXPECT_EQ(lines.value(0, "SCPH").toString(), QStringLiteral("B2026")) << prompter.texts().join("|").toStdString();
    EXPECT_FALSE(lines.value(0, "CKBM").toString().isEmpty());
    EXPECT_DOUBLE_EQ(lines.value(0, "DJ").toDouble(), 12.5) << "the purchase price its stock-in left";

    // Asking for 12 when the batch holds 10 splits the line: the first keeps 10 of B2026, and a
    // second gets the remaining 2 with no batch. That second line is what makes the save refuse.
    type(w->grid(), lines, 0, "SL", "12");
    ASSERT_EQ(lines.count(), 2) << "ten in stock, two without batch";
    prompter.clear();
    w->tbSave->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("当前行的[生产批号]还没有填写呢！")}) << "the rest has no batch";
    // Deletion works on the current line, so the line without a batch is made current first. Only
    // after it is gone is the remaining line set to 4, which the batch can cover without another
    // split.
    w->setCurrentLine(1);
    w->navDeleteClick();
    type(w->grid(), lines, 0, "SL", "4");
    prompter.clear();
    w->tbSave->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    const QString id = w->document().currentId();
    db::Query q(conn(), "SELECT SCPH, SL, JE FROM THD_MX WHERE ID=:id");
    q.bind("id", id).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("B2026"));
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 4);
    const double cost = db::scalar(conn(), "SELECT CBJJ FROM KC_KCDTB WHERE YPBM=:y", {{"y", medicine}}).toDouble();
    // The expected amount is built from the cost in the stock row and not from the price typed on
    // the stock-in. At a cost of 12.50, the four boxes come to 50.
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 4 * cost) << "the split prices the line at its batch's cost";
    EXPECT_FALSE(q.next());
    // Approved by its key: the four leave their batch, the header says so.
    const double before = db::scalar(conn(), "SELECT KCSL FROM KC_KCDTB WHERE YPBM=:y", {{"y", medicine}}).toDouble();
    ASSERT_TRUE(w->btOK->isEnabled());
    prompter.clear();
    // The key goes to the window after the save, so the approval works on the stored return with
    // the id taken above. The stock was read just before it, while the return was saved but not
    // yet approved.
    QTest::keyClick(w, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(db::scalar(conn(), "SELECT SH FROM THD_ZB WHERE ID=:id", {{"id", id}}).toString(), "T")
        << prompter.texts().join("|").toStdString();
    // The check is relative to the quantity read before the approval: if that was 10, it must now
    // be 6.
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT KCSL FROM KC_KCDTB WHERE YPBM=:y", {{"y", medicine}}).toDouble(),
                     before - 4);
    EXPECT_TRUE(w->document().approved());
    w->close();
    dm->MainForm = nullptr;
    // The registry is shared by the tests of the program, so what this one registered is taken out
    // again. A bill window can be entered in three places, as a window, as an opener for its bills
    // and as a review window, and each is undone separately.
    for (const char* c : {"TFormCG_DHD", "TFormCG_SHD", "TFormCG_RKD", "TFormCG_THD", "TFormCG_CJD", "TFormCG_YSD",
                          "TFormQC_KCD"}) {
        WindowRegistry::Unregister(c);
        WindowRegistry::UnregisterBillOpener(c);
        WindowRegistry::UnregisterReviewWindow(c);
    }
}

// Then the purchase summary from the back office's menu, summed by Alt+H on its default grouping
// (the day): the stock-in's day with its amounts, and the totals row after it.
TEST_P(FirstStockInTest, ThenThePurchaseSummaryListsItsDay)
{
    firstStockIn();
    ASSERT_FALSE(HasFailure());
    RegisterPurchasingWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("CG_KD_HZB")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<purchasing::TFormCG101>(*dm, main, "CG_KD_HZB");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购开单汇总表"));
    // The report's range is taken from the stock-in's own date. The bill carries the day on which
    // the test runs, which is not the session day the window may offer.
    const QDateTime rq = db::scalar(conn(), "SELECT RQ FROM RKD_ZB WHERE SH='T'").toDateTime();
    ASSERT_TRUE(rq.isValid());
    w->DateTimePicker1->setDate(rq.date());
    w->DateTimePicker2->setDate(rq.date());
    w->ComboBox1->setFocus();
    QTest::keyClick(w->ComboBox1, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    // Two rows are the whole expected result: one for the only day with a purchase and the total.
    // In this report the total comes last, at row 1.
    ASSERT_EQ(w->table().count(), 2);
    EXPECT_EQ(w->table().value(0, "BM").toString(), rq.date().toString("yyyy-MM-dd"));
    // The expected amounts are added up from the stored lines, net amount and tax apart, so the
    // check does not depend on how the price typed on the stock-in was divided between them.
    const double je = db::scalar(conn(), "SELECT SUM(JE) FROM RKD_MX").toDouble();
    const double se = db::scalar(conn(), "SELECT SUM(SE) FROM RKD_MX").toDouble();
    EXPECT_DOUBLE_EQ(w->table().value(0, "RKJE").toDouble(), je);
    EXPECT_DOUBLE_EQ(w->table().value(0, "SRJE").toDouble(), je);
    EXPECT_DOUBLE_EQ(w->table().value(0, "SRHJ").toDouble(), je + se);
    EXPECT_TRUE(w->table().value(0, "THJE").isNull()) << "no return: the cell is empty";
    EXPECT_TRUE(w->table().isTotalsRow(1));
    EXPECT_EQ(w->table().value(1, "BM").toString(), QStringLiteral("合计"));
    EXPECT_DOUBLE_EQ(w->table().value(1, "SRJE").toDouble(), je);
    w->close();
    dm->MainForm = nullptr;
    for (const char* c : {"TFormCG_DHD", "TFormCG_SHD", "TFormCG_RKD", "TFormCG_THD", "TFormCG_CJD", "TFormCG_YSD",
                          "TFormQC_KCD"}) {
        WindowRegistry::Unregister(c);
        WindowRegistry::UnregisterBillOpener(c);
        WindowRegistry::UnregisterReviewWindow(c);
    }
    for (const char* c : {"TFormCG001", "TFormCG002", "TFormCG101", "TFormCG102"})
        WindowRegistry::Unregister(c);
}

// Then the sales summary from the back office's menu after the till's cash sale, summed by Alt+H
// on its default grouping (the day): the sale's day with its net amounts, the totals row first.
TEST_P(FirstStockInTest, ThenTheSalesSummaryListsTheTillSalesDay)
{
    QString medicine;
    tillSaleInto(medicine);
    ASSERT_FALSE(HasFailure());
    RegisterSalesWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("XS_KD_HZB")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<sales::TFormXS101>(*dm, main, "XS_KD_HZB");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售开单汇总表"));
    EXPECT_EQ(w->table().count(), 0) << "nothing before the first run";
    const QDateTime rq = db::scalar(conn(), "SELECT RQ FROM XSD_ZB WHERE SH='T'").toDateTime();
    ASSERT_TRUE(rq.isValid());
    // Both ends of the range are set to the day stored with the sale, which is the day of the run
    // and need not be the session's day.
    w->DateTimePicker1->setDate(rq.date());
    w->DateTimePicker2->setDate(rq.date());
    w->ComboBox1->setFocus();
    QTest::keyClick(w->ComboBox1, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(w->table().count(), 2);
    const double je = db::scalar(conn(), "SELECT SUM(JE) FROM XSD_MX").toDouble();
    const double se = db::scalar(conn(), "SELECT SUM(SE) FROM XSD_MX").toDouble();
    const double ml = db::scalar(conn(), "SELECT SUM(XSML) FROM XSD_MX").toDouble();
    // Here the total stands at row 0 and the day at row 1, the other way round from the purchase
    // summary. The row numbers below depend on that order.
    EXPECT_TRUE(w->table().isTotalsRow(0));
    EXPECT_EQ(w->table().value(0, "BM").toString(), QStringLiteral("合计"));
    // The amounts are added once by the query and once by the report, so they are compared with a
    // tiny tolerance instead of for exact equality.
    EXPECT_NEAR(w->table().value(0, "SXJE").toDouble(), je, 1e-9);
    EXPECT_EQ(w->table().value(1, "BM").toString(), rq.date().toString("yyyy-MM-dd"));
    EXPECT_NEAR(w->table().value(1, "XSJE").toDouble(), je, 1e-9);
    EXPECT_NEAR(w->table().value(1, "SXHJ").toDouble(), je + se, 1e-9);
    EXPECT_NEAR(w->table().value(1, "XSML").toDouble(), ml, 1e-9);
    EXPECT_TRUE(w->table().value(1, "THJE").isNull()) << "no return: the cell is empty";
    w->close();
    dm->MainForm = nullptr;
    for (const char* c : {"TFormXS101", "TFormXS102", "TFormXS002", "TFormXS103", "TFormXS104", "TFormXS107", "TFormXS108", "TFormXS111"})
        WindowRegistry::Unregister(c);
}

// Then the supplier lowers its price of that delivery: a price correction opened from the back
// office's menu, filled from the stock-in by keys (参考), the new price typed, approved by its key:
// the batch keeps its quantity, its value and average cost fall, the supplier owes the difference.
TEST_P(FirstStockInTest, ThenAPriceCorrectionRevaluesItsBatch)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(HasFailure());
    // The stock-in's id is kept so that the end of the test can show that it is still the approved
    // stock-in found there: the correction is a bill of its own and does not replace it.
    const QString stockIn = db::scalar(conn(), "SELECT ID FROM RKD_ZB WHERE SH='T'").toString();
    const QString supplier = db::scalar(conn(), "SELECT DWBM FROM RKD_ZB WHERE SH='T'").toString();
    RegisterPurchasingWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("CG_CJD")->isEnabled());
    auto* w = newset::OpenFromMenu<purchasing::TFormCG_CJD>(*dm, main, "CG_CJD");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购冲价单"));

    prompter.clear();
    w->tbADD->trigger();
    ASSERT_TRUE(w->document().isOpen());
    w->Edit_DWBM->setFocus();
    QTest::keyClicks(w->Edit_DWBM, supplier);
    QTest::keyClick(w->Edit_DWBM, Qt::Key_Return);
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), supplier) << prompter.texts().join("|").toStdString();
    w->cbBM->setCurrentIndex(w->cbBM->findData("01"));
    ASSERT_GE(w->cbBM->currentIndex(), 0);
    w->cbBMChange();
    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("1"));
    w->SettlementMethodChosen();
    // 参考 by its key; the picker lists the approved stock-in and takes it.
    bool picked = false;
    testkit::onNextModal([&](QWidget* dialog) {
        auto* ref = qobject_cast<TFormCX_CKDJ*>(dialog);
        ASSERT_NE(ref, nullptr);
        // The stock-in was made today, after the session's day the list starts at.
        ref->DateTimePicker1->setDate(QDate(2000, 1, 1));
        ref->DateTimePicker2->setDate(QDate::currentDate().addDays(1));
        // The range is set first and the list is filled by this click, so the row count asserted
        // below belongs to the widened range.
        ref->tbHZ->click();
        auto* list = dialog->findChild<QTableView*>();
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->model()->rowCount(), 0);
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        ref->tbChoiceClick();
        // The flag is set as the last step, so it is true only when the dialog was the expected
        // one, listed something and had its first row taken.
        picked = true;
    });
    QTest::keyClick(w, Qt::Key_K, Qt::AltModifier);
    EXPECT_TRUE(picked);
    RowSet& lines = w->document().lines();
    ASSERT_EQ(lines.count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(lines.value(0, "YPBM").toString(), medicine);
    EXPECT_DOUBLE_EQ(lines.value(0, "YJ").toDouble(), 12.5) << "the stock-in's price";
    EXPECT_DOUBLE_EQ(lines.value(0, "SL").toDouble(), 10);
    // Only the new price is typed; the line works out the amount from the difference: (12.50 -
    // 12.00) x 10 = 5.
    type(w->grid(), lines, 0, "XJ", "12");
    EXPECT_DOUBLE_EQ(lines.value(0, "JE").toDouble(), 5);

    ASSERT_TRUE(w->btOK->isEnabled());
    prompter.clear();
    QTest::keyClick(w, Qt::Key_T, Qt::AltModifier);
    const QString id = w->document().currentId();
    EXPECT_EQ(db::scalar(conn(), "SELECT SH FROM CJD_ZB WHERE ID=:id", {{"id", id}}).toString(), "T")
        << prompter.texts().join("|").toStdString();
    // The correction must change the value and not the quantity: 10 boxes at the new price of 12
    // are worth 120, and 120 / 10 gives the average cost of 12.
    db::Query q(conn(), "SELECT KCSL, KCJE, CBJJ FROM KC_KCDTB WHERE YPBM=:y");
    q.bind("y", medicine).exec();
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 10);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 120);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 12);
    EXPECT_FALSE(q.next()) << "the stock-in's own batch row, no other";
    // The new supplier has no other entry in this balance, so it equals the correction's amount of
    // 5 exactly.
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT YINSYE FROM BM_WLDW WHERE BM=:s", {{"s", supplier}}).toDouble(), 5);
    EXPECT_EQ(db::scalar(conn(), "SELECT ID FROM RKD_ZB WHERE SH='T'").toString(), stockIn);
    w->close();
    dm->MainForm = nullptr;
    for (const char* c : {"TFormCG_DHD", "TFormCG_SHD", "TFormCG_RKD", "TFormCG_THD", "TFormCG_CJD", "TFormCG_YSD",
                          "TFormQC_KCD"}) {
        WindowRegistry::Unregister(c);
        WindowRegistry::UnregisterBillOpener(c);
        WindowRegistry::UnregisterReviewWindow(c);
    }
}

// Then the medicine takes two more barcodes by keys: the medicine window from the back office's
// menu, its category by the arrow keys, "&6.一品多码设置" by its key; in the dialog each barcode
// typed into its cell and taken by Enter, rows added by Insert, the last one made main by Space,
// saved by Alt+S and left by Esc; the medicine window takes the main one and saves it by Alt+S.
TEST_P(FirstStockInTest, ThenTheMedicineTakesThreeBarcodesByKeys)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(HasFailure());
    RegisterMasterDataWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("ZL_YPZL")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormZL_YP>(*dm, main, "ZL_YPZL");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();

    downTo(w->tv, "01");
    // The category holds just the one medicine, so row 0 can be used for it in the rest of the
    // test. This check also tells whether the arrow keys reached the right node.
    ASSERT_EQ(w->table().rows().count(), 1) << w->tv->currentItem()->text(0).toStdString();
    ASSERT_EQ(w->table().rows().value(0, "BM").toString(), medicine);
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    ASSERT_TRUE(w->PC->isVisible());
    // The page is found by its position, the last but one, and the caption is checked right after
    // it. Adding or moving a page makes that check fail instead of letting the walk go on with the
    // wrong page.
    w->PC->setCurrentIndex(w->PC->count() - 2);
    ASSERT_EQ(w->PC->tabText(w->PC->currentIndex()), QStringLiteral("增强属性"));

    const QString second = QStringLiteral("6900000000017"), third = QStringLiteral("6900000000024");
    // The class name of the widget that received each closing Enter is collected here. It serves
    // the failure messages only: it shows whether the keys went to a cell editor or somewhere
    // else.
    QStringList seen;
    testkit::onNextModal([&](QWidget* d) {
        auto* dialog = qobject_cast<TFormZL_InputYPDM*>(d);
        ASSERT_NE(dialog, nullptr);
        // However the walk ends, the dialog goes (a failed step would leave it waiting).
        const std::unique_ptr<void, std::function<void(void*)>> leave(dialog, [&prompter = prompter, dialog](void*) {
            if (dialog->isVisible()) {
                // Closing with unsaved rows may raise a question, so the answer is prepared before
                // the dialog is rejected. After a complete walk the dialog is already hidden, and
                // this branch does nothing.
                prompter.answerYes();
                dialog->reject();
            }
        });
        QTableView* view = dialog->DBGridEh1->view();
        ASSERT_EQ(dialog->rows().count(), 1) << "a new list opens with its main row";
        // Keys reach the dialog once it is the active window; until then they would go to the
        // medicine window's grid, which had the focus.
        dialog->activateWindow();
        // The wait is for this very dialog to be the active window, and a timeout ends the handler
        // before any key is sent.
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        // Each key goes where the focus is, as a keyboard's do: the first opens the cell's editor.
        auto typeCell = [&](int row, const QString& text) {
            view->setFocus();
            view->setCurrentIndex(view->model()->index(row, dialog->rows().columnIndex("YPTM")));
            for (const QChar ch : text)
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            // The editor is fetched after the text was typed and before Enter, because Enter
            // closes it. The pending events are then handled, so the row holds the new value when
            // the caller reads it.
            QWidget* editor = QApplication::focusWidget();
            seen << QString::fromLatin1(editor ? editor->metaObject()->className() : "none");
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        typeCell(0, kBarcode);
        EXPECT_EQ(dialog->rows().value(0, "YPTM").toString(), kBarcode) << seen.join(",").toStdString();
        for (const QString& code : {second, third}) {
            // Insert appends a row, so the last index is the new one. Starting from one row, the
            // two rounds fill rows 1 and 2.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
            typeCell(dialog->rows().count() - 1, code);
        }
        ASSERT_EQ(dialog->rows().count(), 3) << seen.join(",").toStdString();
        EXPECT_EQ(dialog->rows().value(2, "YPTM").toString(), third) << seen.join(",").toStdString();
        // Right moves from the barcode cell of row 2 to the column beside it, which must be MAIN,
        // as Space acts on the current cell. Setting the mark in row 2 must also clear it in row
        // 0.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(view->currentIndex().column(), dialog->rows().columnIndex("MAIN"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(dialog->rows().value(2, "MAIN").toString(), "T");
        EXPECT_EQ(dialog->rows().value(0, "MAIN").toString(), "F") << "one main barcode";
        prompter.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << "Esc leaves a saved list unasked";
    });
    w->DBGridEh1->view()->setFocus();
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_6, Qt::AltModifier);
    // Should the shortcut not have opened the dialog, the waiting handler is dropped here; it
    // refers to variables of this test.
    testkit::cancelPendingModals();
    QStringList stored;
    // The result is ordered by barcode and not by the order of entry: 6900000000017,
    // 6900000000024, then 6901234567892. The first barcode typed is therefore the last one in the
    // expected list.
    db::Query q(conn(), "SELECT YPTM, MAIN FROM YP_YPDM WHERE YPBM=:y ORDER BY YPTM");
    q.bind("y", medicine).exec();
    while (q.next())
        stored << q.value(0).toString() + "=" + q.value(1).toString();
    EXPECT_EQ(stored, (QStringList{second + "=F", third + "=T", kBarcode + "=F"}));
    // The dialog stored its own table but only changed the cell in the medicine window. The
    // medicine's record gets the new main barcode with the window's own save, which is checked in
    // the database afterwards.
    EXPECT_EQ(w->table().rows().value(0, "TM").toString(), third);
    prompter.clear();
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::scalar(conn(), "SELECT TM FROM BM_YP WHERE BM=:y", {{"y", medicine}}).toString(), third);
    w->close();
    dm->MainForm = nullptr;
}

// Then the medicine's retail margin is set in the attribute editor: "价格生成幅度设置" from the menu,
// the category by the arrow keys, the margin typed into its box, saved by Alt+S; the same
// command again shows the same window.
TEST_P(FirstStockInTest, ThenItsMarginIsSetInTheAttributeEditor)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(HasFailure());
    RegisterMasterDataWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("ZQ_JGFD")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormYP_Relation>(*dm, main, "ZQ_JGFD");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("价格生成幅度"));
    downTo(w->tv, "01");
    ASSERT_EQ(w->table().rows().count(), 1);
    ASSERT_EQ(w->table().rows().value(0, "BM").toString(), medicine);
    // The boxes are kept in a map by field name, and value() gives a null pointer for a name it
    // does not hold, hence the assertion before the box is used.
    QLineEdit* retail = w->fieldEdits.value("FD_LSJ");
    ASSERT_NE(retail, nullptr);
    retail->setFocus();
    QTest::keyClicks(retail, "25");
    // Tab leaves the box, so the typed margin is taken over before Alt+S is sent to whichever
    // widget has the focus next.
    QTest::keyClick(retail, Qt::Key_Tab);
    prompter.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT FD_LSJ FROM BM_YP WHERE BM=:y", {{"y", medicine}}).toDouble(), 25);
    main.RunCommand("ZQ_JGFD");
    int editors = 0;
    // The open child windows are counted instead of comparing pointers: a second editor opened by
    // the repeated command would make it two.
    for (QWidget* child : dm->ChildWindows())
        editors += qobject_cast<TFormYP_Relation*>(child) != nullptr;
    EXPECT_EQ(editors, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    dm->MainForm = nullptr;
}

// Then it is linked to the wholesaler's item: "时空软件药品信息表" from the menu, the service's
// address typed and saved, the window opened again with the download on, the download run, the
// medicine's initials typed into the item's 药店药品编码 and the list saved by Alt+S.
TEST_P(FirstStockInTest, ThenItIsLinkedToTheWholesalersItem)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(HasFailure());
    // The peer answers in place of the wholesaler's service for host names ending in .test, so the
    // address typed below leads to it and the download needs no network.
    testkit::FakeWebPeer peer;
    peer.route(QStringLiteral(".test"));
    peer.respond("/webService/GetPage", [](const testkit::RecordedRequest& r) {
        QJsonArray page;
        // Only the request that starts at record 0 gets the three items; a later page comes back
        // empty, while the total stays 3. Should the client ask once more, it gets no duplicates,
        // and the list still ends with three rows.
        if (QJsonDocument::fromJson(r.body).object().value("startRecord").toInt() == 0)
            for (const char* id : {"SK-1", "SK-2", "SK-3"})
                page.append(QJsonObject{{"spid", id}, {"spbh", id}, {"spmch", QStringLiteral("阿莫西林胶囊")}, {"lshj", 14.5}});
        return testkit::ScriptedReply{200, QJsonDocument(QJsonObject{{"total", 3}, {"rows", page}}).toJson()};
    });
    RegisterPurchasingWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("SK_YPXX")->isEnabled());
    auto* w = newset::OpenFromMenu<purchasing::TFormSK_YPXX>(*dm, main, "SK_YPXX");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_FALSE(w->btStart->isEnabled()) << "a new set has no address";
    w->Edit_ServerAddr->setFocus();
    QTest::keyClicks(w->Edit_ServerAddr, "sk.test");
    w->btSave->setFocus();
    prompter.clear();
    QTest::keyClick(w->btSave, Qt::Key_Space);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The closed window is only marked for deletion, and no event loop runs here to carry that
    // out. Forcing it makes the old window really go, so that the next command builds a new one,
    // which has to read the saved address.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The pointer is replaced because the window it named has been deleted. The start button being
    // enabled now shows that the address survived.
    w = newset::OpenFromMenu<purchasing::TFormSK_YPXX>(*dm, main, "SK_YPXX");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->btStart->isEnabled());
    w->btStart->setFocus();
    QTest::keyClick(w->btStart, Qt::Key_Space);
    EXPECT_EQ(w->Label_Progress->text(), QStringLiteral("下载进度：100.00%"));
    ASSERT_EQ(w->list().count(), 3) << prompter.texts().join("|").toStdString();

    // The initials the medicine window gave it, typed into the first item's cell.
    const QString initials = db::scalar(conn(), "SELECT JP FROM BM_YP WHERE BM=:y", {{"y", medicine}}).toString();
    ASSERT_FALSE(initials.isEmpty());
    QTableView* view = w->DBGridEh1->view();
    view->setFocus();
    view->setCurrentIndex(w->DBGridEh1->model()->index(0, w->list().columnIndex("ypbm")));
    for (const QChar ch : initials)
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The events are handled twice, so that work which the first pass itself puts in the queue is
    // done as well before the cell is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->list().value(0, "ypbm").toString(), medicine) << prompter.texts().join("|").toStdString();
    // Linking writes the item's code into the medicine at once, before any save. The other
    // direction, the medicine's code in the item's record, is checked only after Alt+S.
    EXPECT_EQ(db::scalar(conn(), "SELECT SKBM FROM BM_YP WHERE BM=:y", {{"y", medicine}}).toString(), "SK-1");
    prompter.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::scalar(conn(), "SELECT ypbm FROM SK_YPXX WHERE spid='SK-1'").toString(), medicine);
    w->close();
    dm->MainForm = nullptr;
    for (const char* c : {"TFormCG_DHD", "TFormCG_SHD", "TFormCG_RKD", "TFormCG_THD", "TFormCG_CJD", "TFormCG_YSD",
                          "TFormQC_KCD", "TFormSK_YPXX"}) {
        WindowRegistry::Unregister(c);
        WindowRegistry::UnregisterBillOpener(c);
        WindowRegistry::UnregisterReviewWindow(c);
    }
}

// The stock-in's batch stopped for sale by a notice opened from the GSP menu and walked by keys,
// then freed by a release notice the same way.
TEST_P(FirstStockInTest, ThenAStopSaleNoticeStopsItsBatchAndAReleaseFreesIt)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(medicine.isEmpty());
    newset::LogInAdministrator(*dm);
    RegisterGspApprovalWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    // The largest state among the batch's rows is read: 1 as soon as one of them is stopped, and 0
    // only when none is. It is a lambda because it is asked anew after each notice.
    const auto flag = [&] {
        return db::scalar(conn(), "SELECT MAX(ZT) FROM KC_KCDTB WHERE YPBM=:y AND BMBM='01' AND SCPH='B2026'",
                          {{"y", medicine}})
            .toInt();
    };
    // The order of the entries matters: the release can free the batch only after the first notice
    // has stopped it. A null reason marks the entry for which no reason is typed, and flag is the
    // state expected after that entry.
    const struct {
        const char* command;
        const char* reason;  // typed into the reason box; none on a release
        int flag;
    } notices[] = {{"GSP_TSTZ", "recall", 1}, {"GSP_JTTZ", nullptr, 0}};
    for (const auto& n : notices) {
        SCOPED_TRACE(n.command);
        ASSERT_TRUE(main.Item(n.command)->isEnabled());
        prompter.clear();
        auto* list = newset::OpenFromMenu<gsp::TRegisterListForm>(*dm, main, n.command);
        ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
        QString batch;
        QStringList said;
        bool closed = false;
        testkit::onNextModal([&](QWidget* m) {
            // This guard is made first in the handler, so it acts on each way out of it, including
            // a failed ASSERT, and a dialog does not stay open and block the key press that opened
            // it.
            newset::LeaveModal leave{m, prompter};
            ASSERT_TRUE(newset::raised(m));
            auto* w = qobject_cast<gsp::TFormGSP_Notice_Add*>(m);
            ASSERT_NE(w, nullptr);
            w->DBEdit_BM->setFocus();
            QTest::keyClicks(newset::focusIn(w), medicine);
            QTest::keyClick(newset::focusIn(w), Qt::Key_Return);
            // The batch is only recorded here and compared outside. Nothing is chosen in the box:
            // the entry of the medicine's code has to have offered the batch already.
            batch = w->DBComboBox_PH->currentText();
            if (n.reason) {
                ASSERT_NE(w->DBComboBox_TSYY, nullptr);
                w->DBComboBox_TSYY->setFocus();
                QTest::keyClicks(newset::focusIn(w), QString::fromLatin1(n.reason));
            }
            prompter.clear();
            QTest::keyClick(newset::focusIn(w), Qt::Key_T, Qt::AltModifier);
            // The messages are copied before Esc, so that anything said while the dialog closes
            // does not mix with the answer to the approval.
            said = prompter.texts();
            QTest::keyClick(newset::focusIn(w), Qt::Key_Escape);
            closed = !w->isVisible();
        });
        ASSERT_TRUE(newset::raised(list->window()));
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(newset::focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(batch, "B2026") << "the stock-in's batch, offered first";
        EXPECT_EQ(said, QStringList{QStringLiteral("审核通过成功！")});
        EXPECT_TRUE(closed);
        EXPECT_EQ(flag(), n.flag);
        // The count is one in both rounds, since each of the two lists shows its own kind of
        // notice: the stop-sale notice does not appear among the releases.
        ASSERT_EQ(list->rows().count(), 1) << "the list lands on the new notice";
        EXPECT_EQ(list->rows().value(0, "SCPH").toString(), "B2026");
        EXPECT_EQ(list->rows().value(0, "SHR").toString(), QStringLiteral("管理员"));
        list->close();
    }
    dm->MainForm = nullptr;
}


// Then its batch filled into a bin from the GSP menu by keys: the code typed takes the stock-in's
// batch, supplier and available quantity; the filling saved; then a double click on it starts the
// bin's clearing, which takes its reason by keys and is listed in the clearing record.
TEST_P(FirstStockInTest, ThenItsBatchIsFilledIntoABinAndTheBinClearedByTheDoubleClick)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(medicine.isEmpty());
    newset::LogInAdministrator(*dm);
    RegisterGspRegisterWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("GSP_ZYYPZDFHJL")->isEnabled());
    auto* fillings = newset::OpenFromMenu<gsp::TFormGSP_ZYYPZDFHJL_List>(*dm, main, "GSP_ZYYPZDFHJL");
    ASSERT_NE(fillings, nullptr) << prompter.texts().join("|").toStdString();
    QStringList said;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(newset::raised(m));
        auto* w = qobject_cast<gsp::TFormGSP_ZYYPZDFHJL_Add*>(m);
        ASSERT_NE(w, nullptr);
        w->control("YPBM")->setFocus();
        QTest::keyClicks(newset::focusIn(w), medicine);
        QTest::keyClick(newset::focusIn(w), Qt::Key_Return);
        EXPECT_EQ(w->edit("SCPH")->text(), "B2026");
        EXPECT_EQ(w->edit("GJQY")->text(), QStringLiteral("甲医药公司"));
        // The quantity offered is the full delivery of ten, as nothing has been sold or returned
        // in this test.
        EXPECT_EQ(w->edit("ZDSL")->text(), "10");
        prompter.clear();
        QTest::keyClick(newset::focusIn(w), Qt::Key_S, Qt::AltModifier);
        said << prompter.texts();
        QTest::keyClick(newset::focusIn(w), Qt::Key_Escape);
    });
    fillings->DBGridEh1->view()->setFocus();
    QTest::keyClick(newset::focusIn(fillings->window()), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")});
    ASSERT_EQ(fillings->rows().count(), 1);
    EXPECT_EQ(fillings->rows().value(0, "SCPH").toString(), "B2026");

    // The handlers append to this list instead of assigning it, so the message of the filling has
    // to go before the second dialog adds its own.
    said.clear();
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(newset::raised(m));
        auto* w = qobject_cast<gsp::TFormGSP_ZYYPQDFHJL_Add*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->edit("SCPH")->text(), "B2026");
        w->edit("QDYY")->setFocus();
        QTest::keyClicks(newset::focusIn(w), QStringLiteral("qingdou"));
        prompter.clear();
        QTest::keyClick(newset::focusIn(w), Qt::Key_S, Qt::AltModifier);
        said << prompter.texts();
        QTest::keyClick(newset::focusIn(w), Qt::Key_Escape);
    });
    // Item views receive mouse events on their viewport, so the double click is sent there, at the
    // middle of a cell of the only row. The handler for the clearing dialog is already waiting, as
    // the double click opens it modally.
    const QRect cell = fillings->DBGridEh1->view()->visualRect(fillings->DBGridEh1->model()->index(0, 1));
    QTest::mouseDClick(fillings->DBGridEh1->view()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")});

    auto* clearings = newset::OpenFromMenu<gsp::TFormGSP_ZYYPQDFHJL_List>(*dm, main, "GSP_ZYYPQDFHJL");
    ASSERT_NE(clearings, nullptr);
    clearings->DBGridEh1->view()->setFocus();
    // The clearing list is filled by its own key after opening. The record is expected to bring
    // the filling's medicine, batch and department without their having been typed again.
    QTest::keyClick(newset::focusIn(clearings->window()), Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(clearings->rows().count(), 1);
    EXPECT_EQ(clearings->rows().value(0, "YPBM").toString(), medicine);
    EXPECT_EQ(clearings->rows().value(0, "SCPH").toString(), "B2026");
    EXPECT_EQ(clearings->rows().value(0, "SFCD").toString(), QStringLiteral("是"));
    EXPECT_EQ(clearings->rows().value(0, "BMMC").toString(), QStringLiteral("本店"));
    dm->MainForm = nullptr;
}

// The test cases written below this line are run for both kinds too: GoogleTest combines cases and
// parameters when the program starts and not where the instantiation stands.
INSTANTIATE_BOTH_KINDS(FirstStockInTest);

// Then the medicine window of the same new set, opened from the menu: on the medicine's category
// node, Alt+G (供货商) lists the supplier of its first stock-in; Esc closes the list.
TEST_P(FirstStockInTest, ThenTheMedicineWindowNamesItsSupplier)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(HasFailure());
    RegisterMasterDataWindows();
    RegisterReportWindows();
    newset::LogInAdministrator(*dm);
    TFormMain main;
    main.show();
    dm->MainForm = &main;
    auto* w = newset::OpenFromMenu<TFormZL_YP>(*dm, main, "ZL_YPZL");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->spGHS->isEnabled()) << "the supplier list is registered";
    downTo(w->tv, "01");
    ASSERT_GE(w->table().rows().count(), 1);
    w->DBGridEh1->view()->setFocus();
    // Ctrl+Home makes the first cell current, because the supplier list is opened for the current
    // row. The next line confirms that this row is the medicine of the stock-in.
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(w->table().rows().value(w->currentRow(), "BM").toString(), medicine);

    QString caption;
    QStringList suppliers;
    bool closedByEsc = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* list = qobject_cast<TFormCX_GHS*>(d);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(testkit::ActivateModal(list));
        caption = list->windowTitle();
        const ResultTable& t = list->frame->table();
        for (int r = 0; r < t.count(); ++r)
            suppliers << t.value(r, "DWMC").toString();
        // The caption and the names are copied before Esc, since the list must not be read after
        // its dialog has closed.
        QTest::keyClick(newset::Focused(list), Qt::Key_Escape);
        closedByEsc = !list->isVisible();
    });
    QTest::keyClick(newset::Focused(w), Qt::Key_G, Qt::AltModifier);
    testkit::cancelPendingModals();
    EXPECT_EQ(caption, QStringLiteral("供货商 - 阿莫西林胶囊"));
    EXPECT_EQ(suppliers, QStringList{QStringLiteral("甲医药公司")});
    EXPECT_TRUE(closedByEsc);
    dm->MainForm = nullptr;
    WindowRegistry::Unregister("TFormCX_GHS");
}

// The lend-out of two by keys, approved; the window stays open (null after a failure). The
// inventory windows are registered before the main window is made.
inventory::TFormKC_OCD* FirstStockInTest::lendOutTwoByKeys(TFormMain& main, const QString& medicine)
{
    const QString supplier = db::scalar(conn(), "SELECT DWBM FROM RKD_ZB WHERE SH='T'").toString();
    EXPECT_TRUE(main.Item("KC_OCD")->isEnabled());
    // The function returns a pointer, so the ASSERT macros cannot be used in it. Each essential
    // step is therefore an EXPECT that reports, followed by a return of null that stops the walk.
    if (!(main.Item("KC_OCD")->isEnabled()))
        return nullptr;
    auto* w = newset::OpenFromMenu<inventory::TFormKC_OCD>(*dm, main, "KC_OCD");
    EXPECT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    if (!w)
        return nullptr;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("其它出库单"));

    prompter.clear();
    QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(w->document().isOpen()) << prompter.texts().join("|").toStdString();
    if (!(w->document().isOpen()))
        return nullptr;
    EXPECT_TRUE(w->RadioItem0->isChecked()) << "借出";
    w->DBEdit_DW->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w->DBEdit_DW);
    QTest::keyClicks(w->DBEdit_DW, supplier);
    QTest::keyClick(w->DBEdit_DW, Qt::Key_Return);
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), supplier) << prompter.texts().join("|").toStdString();
    w->DBLookupComboboxEh_BM->setFocus();
    // The box is moved by the arrow key until it stands on 01, at most ten times. No change
    // handler is called by hand: the header must follow from the keys alone, as checked next.
    for (int i = 0; i < 10 && w->DBLookupComboboxEh_BM->currentData().toString() != "01"; ++i)
        QTest::keyClick(w->DBLookupComboboxEh_BM, Qt::Key_Down);
    EXPECT_EQ(w->document().headerValue("BMBM").toString(), "01");
    w->DBLookupComboboxEh_CK->setFocus();
    // A department with one warehouse may have filled the field already. The key is pressed only
    // while it is empty, since it would otherwise move away from the right choice.
    if (w->document().headerValue("CKBM").toString().isEmpty())
        QTest::keyClick(w->DBLookupComboboxEh_CK, Qt::Key_Down);
    const QString warehouse = w->document().headerValue("CKBM").toString();
    EXPECT_FALSE(warehouse.isEmpty()) << "the department's one warehouse";
    // The same box takes both entries. The barcode adds a line of one, and +2 then sets that
    // line's quantity, so the result is one line of 2 and not a second line or a quantity of 3.
    for (const QString& typed : {kBarcode, QStringLiteral("+2")}) {
        w->Edit_Codebar->setFocus();
        QTest::keyClicks(w->Edit_Codebar, typed);
        QTest::keyClick(w->Edit_Codebar, Qt::Key_Return);
    }
    RowSet& lines = w->document().lines();
    EXPECT_EQ(lines.count(), 1) << prompter.texts().join("|").toStdString();
    if (lines.count() != 1)
        return nullptr;
    EXPECT_EQ(lines.value(0, "YPBM").toString(), medicine);
    EXPECT_EQ(lines.value(0, "SCPH").toString(), QStringLiteral("B2026")) << "the batch in stock";
    EXPECT_DOUBLE_EQ(lines.value(0, "SL").toDouble(), 2);
    if (w->document().headerValue("JBRBM").toString().isEmpty()) {
        w->DBLookupComboboxEh_JBR->setFocus();
        QTest::keyClick(w->DBLookupComboboxEh_JBR, Qt::Key_Down);
    }
    // A column name cannot be bound as a query parameter, so it is put into the text; the names
    // come from literals in this function. The medicine's code is bound as usual.
    const auto row = [&](const char* column) {
        return db::scalar(conn(), QStringLiteral("SELECT %1 FROM KC_KCDTB WHERE YPBM=:y AND BMBM='01'").arg(column),
                          {{"y", medicine}})
            .toDouble();
    };
    prompter.clear();
    QTest::keyClick(w, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_TRUE(w->document().approved());
    if (!(w->document().approved()))
        return nullptr;
    // Lending moves boxes between two counters without touching what is owned: 8 available and 2
    // lent out make up the 10 that stay in KCSL.
    EXPECT_DOUBLE_EQ(row("KYSL"), 8);
    EXPECT_DOUBLE_EQ(row("JCSL"), 2);
    EXPECT_DOUBLE_EQ(row("KCSL"), 10) << "the owned stock stays";
    EXPECT_EQ(db::scalar(conn(), "SELECT LX FROM OCD_ZB WHERE ID=:id", {{"id", w->document().currentId()}}).toString(), "0");

    return w;
}

// Then part of it is lent to the supplier: 其它出库单 from the back office's menu, by keys: the
// supplier's code, the department and its one warehouse, the barcode scanned, "+2" for the
// quantity, approved by its key: the batch's availability falls by two and its lent-out counter
// rises, the owned quantity stays; unapproved by its key, both are back.
TEST_P(FirstStockInTest, ThenALendOutTakesTwoOfItByKeys)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(HasFailure());
    RegisterInventoryWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    // The window comes back open with its approved bill, which is needed here because the same
    // window now takes the approval back.
    inventory::TFormKC_OCD* w = lendOutTwoByKeys(main, medicine);
    ASSERT_NE(w, nullptr);
    const auto row = [&](const char* column) {
        return db::scalar(conn(), QStringLiteral("SELECT %1 FROM KC_KCDTB WHERE YPBM=:y AND BMBM='01'").arg(column),
                          {{"y", medicine}})
            .toDouble();
    };
    prompter.clear();
    QTest::keyClick(w, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("取消审核成功！")});
    EXPECT_FALSE(w->document().approved());
    EXPECT_DOUBLE_EQ(row("KYSL"), 10);
    EXPECT_DOUBLE_EQ(row("JCSL"), 0);
    w->close();
    dm->MainForm = nullptr;
    for (const char* c : {"TFormKC_BSD", "TFormKC_BYD", "TFormKC_ZZD", "TFormYPAssemble", "TFormKC_CLD", "TFormYPSplit",
                          "TFormKC_CLD_POS", "TFormKC_DBD", "TFormKC_DRSH", "TFormKC_DRYS", "TFormKC_TJD", "TFormKC_CXD",
                          "TFormZpcxManager", "TFormKC_PDD", "TFormKC_ORD", "TFormKC_OCD", "TFormKC_TZD",
                          "TFormKC_KCTZ", "TFormKC_LPMX1", "TFormKC_LPMX2", "TFormPriceManager"}) {
        WindowRegistry::Unregister(c);
        WindowRegistry::UnregisterBillOpener(c);
        WindowRegistry::UnregisterReviewWindow(c);
    }
}

// Then, by keys from the back office's menu: the stock detail's 库存调整 sets the batch's quantity
// to 0 and types its value back; a 库存差额调整单 of the department takes that value as its one line
// and its approval empties the row's value; 定价管理 raises the member price of the category's
// medicine by 10 % of its retail price and saves it into the medicine.
TEST_P(FirstStockInTest, ThenALeftoverValueIsAdjustedAndThePricesManaged)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(HasFailure());
    newset::LogInAdministrator(*dm);
    RegisterInventoryWindows();
    RegisterReportWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    const auto row = [&](const char* column) {
        return db::scalar(conn(), QStringLiteral("SELECT %1 FROM KC_KCDTB WHERE YPBM=:y AND BMBM='01'").arg(column),
                          {{"y", medicine}})
            .toDouble();
    };
    // The value is kept from before the adjustment. It is typed back in the dialog, expected on
    // the bill's one line and finally cleared, so the three steps are checked against one figure.
    const double value = row("KCJE");
    ASSERT_GT(value, 0);

    // 库存调整 from the stock detail.
    auto* detail = newset::OpenFromMenu<TFormKc008>(*dm, main, "KC_KCMX");
    ASSERT_NE(detail, nullptr) << prompter.texts().join("|").toStdString();
    detail->DBLookupComboboxEh_BM->setFocus();
    QTest::keyClick(newset::Focused(detail), Qt::Key_H, Qt::AltModifier);
    ASSERT_GT(detail->frame->table().count(), 0) << prompter.texts().join("|").toStdString();
    int listedAt = -1;
    // The row is looked up by the medicine's code rather than taken as the first, so the walk does
    // not depend on the order of the list.
    for (int r = 0; r < detail->frame->table().count(); ++r)
        if (detail->frame->table().value(r, "BM").toString() == medicine)
            listedAt = r;
    ASSERT_GE(listedAt, 0);
    detail->DBGridEh1->view()->setFocus();
    detail->DBGridEh1->view()->setCurrentIndex(
        detail->DBGridEh1->view()->model()->index(listedAt, detail->DBGridEh1->columnOf("BM")));
    QStringList said;
    ASSERT_TRUE(WindowRegistry::Has("TFormKC_KCTZ"));
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(newset::raised(m));
        auto* w = qobject_cast<inventory::TFormKC_KCTZ*>(m);
        ASSERT_NE(w, nullptr);
        w->DBEdit2->setFocus();
        w->DBEdit2->selectAll();
        // The quantity goes to 0 first, and the value is typed back after it. The row is then left
        // with a value but no goods, which is the case the adjustment bill below has to find.
        QTest::keyClicks(newset::focusIn(w), "0");
        QTest::keyClick(newset::focusIn(w), Qt::Key_Return);
        w->DBEdit8->setFocus();
        w->DBEdit8->selectAll();
        QTest::keyClicks(newset::focusIn(w), QString::number(value));
        QTest::keyClick(newset::focusIn(w), Qt::Key_Return);
        prompter.clear();
        QTest::keyClick(newset::focusIn(w), Qt::Key_S, Qt::AltModifier);
        said = prompter.texts();
        QTest::keyClick(newset::focusIn(w), Qt::Key_Escape);
    });
    ASSERT_FALSE(dm->Settings.HideCost);
    // The drill-down works on the grid's current row, so it is confirmed that the row is still the
    // medicine's just before the call. The handler has to be waiting by then, since the dialog
    // opens within the call.
    ASSERT_EQ(detail->DBGridEh1->view()->currentIndex().row(), listedAt);
    prompter.clear();
    detail->DrillDown("KCTZ");
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
    EXPECT_DOUBLE_EQ(row("KCSL"), 0);
    EXPECT_DOUBLE_EQ(row("KCJE"), value);
    detail->close();

    // 库存差额调整单: new, the department by keys, its one warehouse, one line, approved.
    ASSERT_TRUE(main.Item("KC_TZD")->isEnabled());
    auto* w = newset::OpenFromMenu<inventory::TFormKC_TZD>(*dm, main, "KC_TZD");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("库存成本差额调整单"));
    prompter.clear();
    QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(w->document().isOpen()) << prompter.texts().join("|").toStdString();
    w->cbBM->setFocus();
    for (int i = 0; i < 10 && w->cbBM->currentData().toString() != "01"; ++i)
        QTest::keyClick(w->cbBM, Qt::Key_Down);
    EXPECT_EQ(w->document().headerValue("BMBM").toString(), "01");
    // Choosing the department may already have chosen its one warehouse and brought the lines in.
    // Only if none came is the warehouse chosen by a key.
    if (w->document().lines().count() == 0) {
        w->cbCK->setFocus();
        QTest::keyClick(w->cbCK, Qt::Key_Down);
    }
    ASSERT_EQ(w->document().lines().count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->document().lines().value(0, "YPBM").toString(), medicine);
    EXPECT_DOUBLE_EQ(w->document().lines().value(0, "JE").toDouble(), value);
    if (w->document().headerValue("JBRBM").toString().isEmpty()) {
        w->cbJBR->setFocus();
        QTest::keyClick(w->cbJBR, Qt::Key_Down);
    }
    prompter.clear();
    QTest::keyClick(w, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(w->document().approved()) << prompter.texts().join("|").toStdString();
    // The bill took the whole remaining value, so the stock row ends with neither goods nor value.
    EXPECT_DOUBLE_EQ(row("KCJE"), 0);
    EXPECT_DOUBLE_EQ(row("KCSL"), 0);
    w->close();

    // 定价管理: the category, base 零售价, +10 % on the member price, 调价, 保存.
    const double retail = db::scalar(conn(), "SELECT LSJ FROM BM_YP WHERE BM=:y", {{"y", medicine}}).toDouble();
    ASSERT_GT(retail, 0);
    auto* prices = newset::OpenFromMenu<inventory::TFormPriceManager>(*dm, main, "FZ_PriceManager");
    ASSERT_NE(prices, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(prices->departmentCode(), "%");
    prices->tv_lb->setFocus();
    downTo(prices->tv_lb, "01");
    ASSERT_EQ(prices->medicines().count(), 1) << prompter.texts().join("|").toStdString();
    prices->ComboBox_JZJ->setFocus();
    // The base price stands two entries below the one shown at opening. The text is checked
    // afterwards, so a changed order of the entries is noticed before a wrong base is used.
    QTest::keyClick(prices->ComboBox_JZJ, Qt::Key_Down);
    QTest::keyClick(prices->ComboBox_JZJ, Qt::Key_Down);
    EXPECT_EQ(prices->ComboBox_JZJ->currentText(), QStringLiteral("零售价"));
    prices->Edit_Percent[2]->setFocus();
    QTest::keyClicks(prices->Edit_Percent[2], "10");
    prompter.clear();
    // The first key changes the prices in the window and the second stores them, so both messages
    // are expected, in this order.
    QTest::keyClick(newset::Focused(prices), Qt::Key_T, Qt::AltModifier);
    QTest::keyClick(newset::Focused(prices), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("调价成功！"), QStringLiteral("保存成功！")}));
    // A retail price of 15 must give a member price of 16.50. The tolerance of 0.01 leaves room
    // for rounding to cents.
    EXPECT_NEAR(db::scalar(conn(), "SELECT HYJ FROM BM_YP WHERE BM=:y", {{"y", medicine}}).toDouble(), retail * 1.1, 0.01);
    prices->close();
    dm->MainForm = nullptr;
    for (const char* c : {"TFormKC_BSD", "TFormKC_BYD", "TFormKC_ZZD", "TFormYPAssemble", "TFormKC_CLD", "TFormYPSplit",
                          "TFormKC_CLD_POS", "TFormKC_DBD", "TFormKC_DRSH", "TFormKC_DRYS", "TFormKC_TJD", "TFormKC_CXD",
                          "TFormZpcxManager", "TFormKC_PDD", "TFormKC_ORD", "TFormKC_OCD", "TFormKC_TZD",
                          "TFormKC_KCTZ", "TFormKC_LPMX1", "TFormKC_LPMX2", "TFormPriceManager"}) {
        WindowRegistry::Unregister(c);
        WindowRegistry::UnregisterBillOpener(c);
        WindowRegistry::UnregisterReviewWindow(c);
    }
}

// Then the lending report: 借出药品明细表 from the back office's menu over the lend-out's day, summed
// by Alt+H: the totals row first, then the medicine with 本期借出 2, 累计借出 2 and 尚未收回 2.
TEST_P(FirstStockInTest, ThenTheLendingReportShowsTheTwoStillOut)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(HasFailure());
    RegisterInventoryWindows();
    RegisterReportWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    inventory::TFormKC_OCD* lent = lendOutTwoByKeys(main, medicine);
    ASSERT_NE(lent, nullptr);
    // The report's day is read from the approved bill itself, while its window is still open, and
    // then used for both ends of the range.
    const QDate day = db::scalar(conn(), "SELECT RQ FROM OCD_ZB WHERE SH='T'").toDateTime().date();
    lent->close();
    ASSERT_TRUE(main.Item("KC_JCMXB")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormKc102>(*dm, main, "KC_JCMXB");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("借出药品明细表"));
    w->DateTimePicker1->setDate(day);
    w->DateTimePicker2->setDate(day);
    w->DateTimePicker1->setFocus();
    QTest::keyClick(w->DateTimePicker1, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(w->table().count(), 2);
    EXPECT_TRUE(w->table().isTotalsRow(0));
    EXPECT_EQ(w->table().value(1, "YPBM").toString(), medicine);
    // With one loan of two and nothing given back, the three figures are the same, 2. The returned
    // column stays empty rather than showing 0, which the check after the loop insists on.
    for (const char* f : {"BQJC", "LJJC", "LJWS"})
        EXPECT_DOUBLE_EQ(w->table().value(1, f).toDouble(), 2) << f;
    EXPECT_TRUE(w->table().value(1, "BQSH").isNull());
    w->close();
    dm->MainForm = nullptr;
    for (const char* c : {"TFormKC_OCD", "TFormKC_ORD", "TFormKC_DBD"}) {
        WindowRegistry::Unregister(c);
        WindowRegistry::UnregisterBillOpener(c);
        WindowRegistry::UnregisterReviewWindow(c);
    }
}

// Then a second store made in 部门资料 ("+" at the top, the name typed, 保存), two of the medicine
// sent to it by keys in 调拨单 (the receiving store by the arrow keys, the barcode scanned, "+2",
// approved by its key), and 调出药品明细表 from the menu over that day by Alt+H: the line;
// 调入药品明细表 lists it once it is received and accepted.
TEST_P(FirstStockInTest, ThenATransferToASecondStoreShowsInTheTransfersOut)
{
    const QString medicine = firstStockIn();
    ASSERT_FALSE(HasFailure());
    RegisterMasterDataWindows();
    RegisterInventoryWindows();
    RegisterReportWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;

    auto* bm = newset::OpenFromMenu<TFormZL_BM>(*dm, main, "ZL_BM");
    ASSERT_NE(bm, nullptr) << prompter.texts().join("|").toStdString();
    // The top node is selected first, so that the new department is added at the top and not below
    // the existing store.
    testnodes::select(bm->tv, "*");
    RowSet& stores = bm->table().rows();
    bm->nvInsert->setFocus();
    QTest::keyClick(bm->nvInsert, Qt::Key_Space);
    const int r = stores.count() - 1;
    ASSERT_GE(r, 0);
    QTest::keyClick(newset::Focused(bm), Qt::Key_Right);
    // Chinese characters have no key code, so keyClick cannot type them. Each one is sent as a key
    // event with an unknown key and the character as its text, which is what the editor reads.
    for (const QChar c : QStringLiteral("二店"))
        QTest::sendKeyEvent(QTest::Click, newset::Focused(bm), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(newset::Focused(bm), Qt::Key_Return);
    // The new store's code comes from the window and is read before the save. It is used below to
    // find the store in the receiving box and in the header.
    const QString store = stores.value(r, "BM").toString();
    prompter.clear();
    QTest::keyClick(newset::Focused(bm), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    ASSERT_EQ(db::scalar(conn(), "SELECT MC FROM BM_BM WHERE BM=:b", {{"b", store}}).toString(), QStringLiteral("二店"));
    bm->close();

    auto* w = newset::OpenFromMenu<inventory::TFormKC_DBD>(*dm, main, "KC_DBD");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    prompter.clear();
    QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(w->document().isOpen()) << prompter.texts().join("|").toStdString();
    w->DBLookupComboboxEh_DCBM->setFocus();
    for (int i = 0; i < 10 && w->DBLookupComboboxEh_DCBM->currentData().toString() != "01"; ++i)
        QTest::keyClick(w->DBLookupComboboxEh_DCBM, Qt::Key_Down);
    EXPECT_EQ(w->document().headerValue("DCBMBM").toString(), "01");
    if (w->document().headerValue("DCCKBM").toString().isEmpty()) {
        w->DBLookupComboboxEh_DCCK->setFocus();
        QTest::keyClick(w->DBLookupComboboxEh_DCCK, Qt::Key_Down);
    }
    w->DBLookupComboboxEh_DRBM->setFocus();
    for (int i = 0; i < 10 && w->DBLookupComboboxEh_DRBM->currentData().toString() != store; ++i)
        QTest::keyClick(w->DBLookupComboboxEh_DRBM, Qt::Key_Down);
    EXPECT_EQ(w->document().headerValue("DRBMBM").toString(), store) << prompter.texts().join("|").toStdString();
    // The new store was given no warehouse in this test. If the header has none after the store
    // was chosen, the key asks the box for its next entry; a field already filled is left alone.
    if (w->document().headerValue("DRCKBM").toString().isEmpty()) {
        w->DBLookupComboboxEh_DRCK->setFocus();
        QTest::keyClick(w->DBLookupComboboxEh_DRCK, Qt::Key_Down);
    }
    for (const QString& typed : {kBarcode, QStringLiteral("+2")}) {
        w->Edit_Codebar->setFocus();
        QTest::keyClicks(w->Edit_Codebar, typed);
        QTest::keyClick(w->Edit_Codebar, Qt::Key_Return);
    }
    ASSERT_EQ(w->document().lines().count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_DOUBLE_EQ(w->document().lines().value(0, "SL").toDouble(), 2);
    if (w->document().headerValue("JBRBM").toString().isEmpty()) {
        w->DBLookupComboboxEh_JBR->setFocus();
        QTest::keyClick(w->DBLookupComboboxEh_JBR, Qt::Key_Down);
    }
    prompter.clear();
    QTest::keyClick(w, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    ASSERT_TRUE(w->document().approved());
    const QString id = w->document().currentId();
    const QDate day = db::scalar(conn(), "SELECT RQ FROM DBD_ZB WHERE ID=:id", {{"id", id}}).toDateTime().date();
    w->close();

    ASSERT_TRUE(main.Item("KC_DCMXB")->isEnabled());
    auto* report = newset::OpenFromMenu<TFormKc107>(*dm, main, "KC_DCMXB");
    ASSERT_NE(report, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(report->windowTitle(), QStringLiteral("调出药品明细表"));
    report->DateTimePicker1->setDate(day);
    report->DateTimePicker2->setDate(day);
    report->DateTimePicker1->setFocus();
    prompter.clear();
    QTest::keyClick(report->DateTimePicker1, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(report->table().count(), 1);
    EXPECT_EQ(report->table().value(0, "ID").toString(), id);
    EXPECT_EQ(report->table().value(0, "YPBM").toString(), medicine);
    EXPECT_DOUBLE_EQ(report->table().value(0, "SL").toDouble(), 2);
    EXPECT_EQ(report->table().value(0, "DRBMMC").toString().trimmed(), QStringLiteral("二店"));
    // The footer under the ID column counts the listed lines, so it reads 1 here.
    EXPECT_EQ(report->DBGridEh1->footerText(report->DBGridEh1->columnOf("ID")), "1");
    report->close();
    // Into the second store: listed at once when the set asks no receipt and acceptance (the
    // approval received and accepted it), else only after both.
    const bool accepted = db::scalar(conn(), "SELECT YS FROM DBD_ZB WHERE ID=:id", {{"id", id}}).toString() == "T";
    // The two settings of the set are both covered: without a required receipt the approval has
    // accepted the transfer already, and the incoming list has one line; with it, the list must
    // still be empty.
    EXPECT_EQ(accepted, !dm->Settings.QR_DBD);
    auto* in = newset::OpenFromMenu<TFormKc109>(*dm, main, "KC_DRMXB");
    ASSERT_NE(in, nullptr) << prompter.texts().join("|").toStdString();
    in->DateTimePicker1->setDate(day);
    in->DateTimePicker2->setDate(day);
    in->DateTimePicker1->setFocus();
    QTest::keyClick(in->DateTimePicker1, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(in->table().count(), accepted ? 1 : 0);
    in->close();
    dm->MainForm = nullptr;
    for (const char* c : {"TFormKC_OCD", "TFormKC_ORD", "TFormKC_DBD", "TFormKC_DRSH", "TFormKC_DRYS"}) {
        WindowRegistry::Unregister(c);
        WindowRegistry::UnregisterBillOpener(c);
        WindowRegistry::UnregisterReviewWindow(c);
    }
}

// Then the purchase journal: 药品采购流水帐 from the back office's menu over the stock-in's day,
// listed by Alt+H: the stock-in's line; a double click on it opens the stock-in.
TEST_P(FirstStockInTest, ThenThePurchaseJournalListsItsLineAndOpensIt)
{
    firstStockIn();
    ASSERT_FALSE(HasFailure());
    RegisterPurchasingWindows();
    RegisterReportWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("CX_LSZ_CG")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormCX_LSZ_CG>(*dm, main, "CX_LSZ_CG");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("药品采购流水帐"));
    const QString id = db::scalar(conn(), "SELECT ID FROM RKD_ZB WHERE SH='T'").toString();
    const QDate day = db::scalar(conn(), "SELECT RQ FROM RKD_ZB WHERE SH='T'").toDateTime().date();
    w->DateTimePicker1->setDate(day);
    w->DateTimePicker2->setDate(day);
    w->DateTimePicker1->setFocus();
    QTest::keyClick(w->DateTimePicker1, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    const int lines = db::scalar(conn(), "SELECT COUNT(*) FROM RKD_MX").toInt();
    ASSERT_EQ(w->table().count(), lines);
    EXPECT_EQ(w->table().value(0, "DJLX").toString(), QStringLiteral("采购入库单"));
    EXPECT_EQ(w->table().value(0, "DJID").toString(), id);
    EXPECT_DOUBLE_EQ(w->table().value(0, "SL").toDouble(), db::scalar(conn(), "SELECT SL FROM RKD_MX WHERE NB=1").toDouble());
    // The number of open windows is taken just before the double click. A window opened by it is
    // appended, so it stands at exactly this index, and value() gives null if none was added.
    const int before = int(dm->ChildWindows().size());
    w->DBGridEh1DblClick(0);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    auto* opened = dynamic_cast<purchasing::TFormCG_RKD*>(dm->ChildWindows().value(before, nullptr));
    ASSERT_NE(opened, nullptr) << dm->ChildWindows().size();
    EXPECT_EQ(opened->document().currentId(), id);
    opened->close();
    w->close();
    dm->MainForm = nullptr;
    for (const char* c : {"TFormCG_DHD", "TFormCG_SHD", "TFormCG_RKD", "TFormCG_THD", "TFormCG_CJD", "TFormCG_YSD",
                          "TFormQC_KCD"}) {
        WindowRegistry::Unregister(c);
        WindowRegistry::UnregisterBillOpener(c);
        WindowRegistry::UnregisterReviewWindow(c);
    }
}

// Then the quality officer of the same new set: its first stock-in took two trace codes in the
// line's trace window (F6 on the line, codes scanned, OK); from the GSP menu 追溯码上传,
// Alt+S lists that stock-in as owing its codes, Alt+U hands the day to the insurance module.
TEST_P(FirstStockInTest, ThenItsTraceCodesAreOwedAndUploadedFromTheGspMenu)
{
    // The value tells how the trace window went: 0 if it never opened, -1 if its count did not
    // show two codes, 2 if it did.
    int booked = 0;
    // The hook is stored in the fixture and called from within firstStockInInto() below, so the
    // local counter it refers to is still alive then. Setting it also makes that walk mark the
    // medicine for trace codes.
    beforeApproval = [this, &booked](purchasing::TFormCG_RKD& stockIn, int line) {
        testkit::onNextModal([&booked](QWidget* dialog) {
            auto* w = qobject_cast<TFormInputJGBM1*>(dialog);
            ASSERT_NE(w, nullptr);
            for (const char* code : {"81000000000000000001", "81000000000000000002"}) {
                w->Edit_DrugCode->setFocus();
                QTest::keyClicks(w->Edit_DrugCode, QString::fromLatin1(code));
                QTest::keyClick(w->Edit_DrugCode, Qt::Key_Return);
            }
            booked = w->lbCount->text().trimmed() == QStringLiteral("共2记录") ? 2 : -1;
            w->btOK->click();
        });
        // The trace window belongs to the current line, so the line is chosen and the grid given
        // the focus before F6. The handler is set earlier still, as the key opens the window
        // modally.
        stockIn.setCurrentLine(line);
        stockIn.grid().view()->setFocus();
        QTest::keyClick(stockIn.grid().view(), Qt::Key_F6);
        EXPECT_EQ(stockIn.document().lines().value(line, "SL").toInt(), 2) << "the codes are the quantity";
    };
    QString medicine;
    firstStockInInto(medicine);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(booked, 2);
    const QString stockIn = db::scalar(conn(), "SELECT ID FROM RKD_ZB WHERE SH='T'").toString();
    // The two codes are stored under the stock-in's kind and id, one row for each code, and this
    // link is what lets the upload window find the bill.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JG_JGDTB WHERE DJLX='RKD' AND DJID=:id", {{"id", stockIn}}).toInt(), 2);

    newset::LogInAdministrator(*dm);
    newset::TraceCodeUploadByKeys upload(*dm, prompter);
    EXPECT_EQ(upload.run(), QStringList{QStringLiteral("采购入库单 ") + stockIn});
    const QString day = dm->SessionDate.toString("yyyy-MM-dd");
    // The recorded call must name one day as both start and end. With a session day of 2026-06-01
    // it would read %|all|2026-06-01|2026-06-01.
    EXPECT_EQ(upload.fake.script.arguments.value("UploadTraceCodeBills"), QStringList{"%|all|" + day + "|" + day});
}

// Then the collections per settlement method from the back office's menu after the till's cash
// sale, run by Alt+H: the handler's row holds the sale's cash in the 现金 column and as its HJ.
TEST_P(FirstStockInTest, ThenTheCollectionsShowTheTillsCash)
{
    QString medicine;
    tillSaleInto(medicine);
    ASSERT_FALSE(HasFailure());
    RegisterSalesWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("XS_SK_MXB")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<sales::TFormXS109>(*dm, main, "XS_SK_MXB");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售收款明细表"));
    EXPECT_EQ(w->table().count(), 0) << "nothing before the first run";
    // The column of settlement method 1 is there before the report has run, so it can be checked
    // on the empty table. Its title comes from the set's own name for the method.
    const ResultColumn* cash = w->table().column("J1");
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->title, QStringLiteral("现金"));
    const QDateTime rq = db::scalar(conn(), "SELECT RQ FROM XSD_ZB WHERE SH='T'").toDateTime();
    ASSERT_TRUE(rq.isValid());
    w->DateTimePicker1->setDate(rq.date());
    w->DateTimePicker2->setDate(rq.date());
    w->DateTimePicker1->setFocus();
    QTest::keyClick(w->DateTimePicker1, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(w->table().count(), 2);
    // The expected figure is added up from the stored payment rows of method 1 and not taken from
    // the 50 typed at the till.
    const double paid = db::scalar(conn(), "SELECT SUM(JSJE) FROM XSD_JS WHERE BM='1'").toDouble();
    EXPECT_GT(paid, 0);
    EXPECT_EQ(w->table().value(0, "MC").toString(), db::scalar(conn(), "SELECT JBRMC FROM XSD_ZB").toString());
    EXPECT_NEAR(w->table().value(0, "J1").toDouble(), paid, 1e-9);
    EXPECT_NEAR(w->table().value(0, "HJ").toDouble(), paid, 1e-9);
    // In this report the total follows the detail row, so row 0 is the handler and row 1 the sum.
    // With one handler and one method, both rows carry the same amount.
    EXPECT_TRUE(w->table().isTotalsRow(1));
    EXPECT_EQ(w->table().value(1, "MC").toString(), QStringLiteral("合计"));
    EXPECT_NEAR(w->table().value(1, "HJ").toDouble(), paid, 1e-9);
    w->close();
    dm->MainForm = nullptr;
    for (const char* c : {"TFormXS101", "TFormXS102", "TFormXS002", "TFormXS103", "TFormXS104", "TFormXS105", "TFormXS106",
                          "TFormXS107", "TFormXS108", "TFormXS109", "TFormXS110", "TFormXS111", "TFormXS112", "TFormXS114"})
        WindowRegistry::Unregister(c);
}
