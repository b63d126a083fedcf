/*
 * Drives the checkout payment dialog through its grid, keys and buttons, first on plain sales and
 * then with a scripted insurer that settles during payment. The first fixture stores a sale,
 * builds the dialog over its RowSets and collects the totals reported through the callback;
 * passing the options set switches the till mode on. Amounts go into the SK cells, and the tests
 * compare the lines, the header's five totals and the prompts. The insurance fixture also reads
 * YB_JSXX straight from the database, because the settlement's record must be stored before the
 * sale is saved. Each reopening needs the earlier dialog destroyed first, as open replaces the
 * sets it refers to.
 */
#include "AssignJE2Form.h"
#include "PaymentDialogs.h"
#include "CheckoutMethods.h"

#include "CellEditor.h"
#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Marks a warning with " ! " between caption and text, so one string checks icon, caption and
// wording; the full mask is compared in case the constant has several bits.
QString rendered(const testkit::Prompt& p)
{
    return p.caption + ((p.flags & mb::IconWarning) == mb::IconWarning ? " ! " : " ") + p.text;
}

// Keeps null ("-") apart from a typed zero ("0.00"), which matters for lines that F2 has cleared
// or nobody has touched.
QString cell(const QVariant& v) { return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 2); }

// The enabled methods: cash 01, deposit 02, stored-value card 03, insurance card 04, Alipay 05,
// WeChat 06, points 08 and the multi-account 09 (no line); [Public] JSFS is 01.
class AssignJE2FormTest : public testkit::BothKinds {
protected:
    AssignJE2FormTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        InsertCheckoutMethods(conn());
    }

    // A sale of 'due' and the dialog over its sets, shown.
    void open(double due, bool till = false, double points = 0, double rate = 100, const char* approved = "F")
    {
        // The sale starts on the multi-account method 09, with its received and settled totals
        // left unset.
        db::exec(conn(), "insert into XSD_ZB (ID, YJS, SH, JSFSBM, JSFSMC) values ('S1', :due, :sh, '09', '多帐户')",
                 {{"due", due}, {"sh", approved}});
        header = std::make_unique<RowSet>(conn());
        header->Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
        lines = std::make_unique<RowSet>(conn());
        lines->Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
        methods = std::make_unique<RowSet>(conn());
        methods->Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
        options = std::make_unique<RowSet>(conn());
        options->Open("select * from GG_XTBL", {}, db::Name("GG_XTBL"));
        // The dialog gets references and pointers to the fixture's sets, not copies, so the tests
        // see its edits without saving. The options set decides the mode: null means an ordinary
        // sale, present means the till.
        w = std::make_unique<TFormAssignJE2>(nullptr, *header, nullptr, *lines, nullptr, nullptr, *methods,
                                             till ? options.get() : nullptr,
                                             settlement::CheckoutSettings{false, "01", rate},
                                             [this](int kind, double value) { totals.append({kind, value}); });
        // The points are handed over between construction and showing, and the tests find them in
        // the message panel once the dialog is up.
        w->RemainingPoints = points;
        w->show();
        QCoreApplication::processEvents();
    }

    QTableView* view() { return w->DBGridEh1->view(); }
    int col(const char* field) { return lines->columnIndex(field); }
    // Returns -1 for a method without a line, such as 09; type then fails because no editor opens.
    int rowOf(const QString& bm)
    {
        for (int r = 0; r < lines->count(); ++r)
            if (lines->value(r, "BM").toString() == bm)
                return r;
        return -1;
    }
    // Types into the SK cell of a method's line as the cashier does, Enter ending it.
    void type(const QString& bm, const QString& text, Qt::Key end = Qt::Key_Return)
    {
        // A failed assertion here ends the helper and not the calling test.
        QWidget* editor = testkit::OpenCellEditor(view(), w->DBGridEh1->model()->index(rowOf(bm), col("SK")));
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, end);
        QCoreApplication::processEvents();
    }
    // Gives the header's totals in the order received, change, and then XJS, EJS and WJS; for
    // example 130 received with 30 change on a sale of 100 reads "130.00 30.00 100.00 100.00
    // 0.00".
    QString header3() const
    {
        QStringList s;
        for (const char* f : {"SK", "ZL", "XJS", "EJS", "WJS"})
            s << cell(header->value(0, f));
        return s.join(' ');
    }
    // Shows the amount received, SK, and not the settled JSJE, so a cash line with change appears
    // with the full sum handed over.
    QString linesText() const
    {
        QStringList s;
        for (int r = 0; r < lines->count(); ++r)
            s << lines->value(r, "XH").toString() + ":" + lines->value(r, "BM").toString() + "=" +
                     cell(lines->value(r, "SK"));
        return s.join(", ");
    }

    testkit::ScriptedPrompter prompter;
    // The sets are declared before the dialog, so they are destroyed after it.
    std::unique_ptr<RowSet> header, lines, methods, options;
    std::unique_ptr<TFormAssignJE2> w;
    QList<QPair<int, double>> totals;
};

// Seven lines come from eight enabled methods, because 09 gets none.
TEST_P(AssignJE2FormTest, TypedAmountsShowTheirTotalsAndOkKeepsTheUsedLines)
{
    open(100);
    EXPECT_EQ(w->windowTitle(), "结算金额分配");
    EXPECT_EQ(w->PanelMessage->text(), "无提示信息");
    EXPECT_TRUE(w->PanelMessage->font().bold());
    EXPECT_EQ(lines->count(), 7);
    EXPECT_EQ(view()->currentIndex().row(), rowOf("01"));
    EXPECT_EQ(view()->currentIndex().column(), col("SK"));
    EXPECT_EQ(w->DBGridEh1->model()->headerData(col("SK"), Qt::Horizontal, Qt::DisplayRole).toString(), "收款(*)");
    EXPECT_TRUE(view()->isColumnHidden(col("BM")));
    QStringList order;
    // Visual positions are compared, since the order on screen need not be the order of the
    // columns in the set.
    for (const char* f : {"XH", "MC", "SK", "ZL", "JSJE", "PH"})
        order << QString::number(view()->horizontalHeader()->visualIndex(col(f)));
    EXPECT_EQ(order.join(' '), "0 1 2 3 4 5");
    EXPECT_FALSE(view()->isColumnHidden(col("ZL")));
    EXPECT_TRUE(w->btReset->isVisible());
    EXPECT_FALSE(w->btExchange->isVisible());
    EXPECT_FALSE(w->PanelLargerFont->isVisible());

    // The deposit comes first so that the change falls on the cash line: 70 is still owed, 100
    // cash is received, and 30 goes back. In the footers 130 received less 30 change equals the
    // 100 due.
    type("02", "30");
    type("01", "100");
    EXPECT_EQ(cell(lines->value(rowOf("01"), "ZL")), "30.00");
    EXPECT_EQ(cell(lines->value(rowOf("01"), "JSJE")), "70.00");
    EXPECT_EQ(header3(), "130.00 30.00 100.00 100.00 0.00");
    EXPECT_EQ(w->DBGridEh1->footerText(col("MC")), "合计");
    EXPECT_EQ(w->DBGridEh1->footerText(col("SK")).trimmed(), "130.00");
    EXPECT_EQ(w->DBGridEh1->footerText(col("ZL")).trimmed(), "30.00");
    EXPECT_EQ(w->DBGridEh1->footerText(col("JSJE")).trimmed(), "100.00");
    EXPECT_EQ(w->FooterOwed->text().trimmed(), "欠款：");  // nothing owed: shown empty
    ASSERT_FALSE(totals.isEmpty());
    // The callback reports each total with a kind number; the last report here carries the sum
    // received.
    EXPECT_EQ(totals.last(), qMakePair(3, 130.0));

    QTest::keyClick(view(), Qt::Key_F1);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());
    // Confirming drops the five unused lines and leaves the change on the cash line out of its SK,
    // so 100.00 stays.
    EXPECT_EQ(linesText(), "1:01=100.00, 2:02=30.00");
    EXPECT_EQ(header3(), "130.00 30.00 100.00 100.00 0.00");
    EXPECT_EQ(prompter.count(), 0);
}

// The window's keys; each case types cash 40 of a sale of 100 first (with 500 points at 100 a unit).
TEST_P(AssignJE2FormTest, KeysConfirmCancelResetAndPayWithPoints)
{
    struct Case {
        const char* name;
        std::function<void(TFormAssignJE2&)> press;
        int result;  // -1: still open
        const char* lines;
        const char* header;
        double lastTotal;
        QStringList prompts;
    };
    const std::vector<Case> cases = {
        {"F1", [](TFormAssignJE2& w) { QTest::keyClick(w.DBGridEh1->view(), Qt::Key_F1); }, QDialog::Accepted,
         "1:01=40.00", "40.00 0.00 40.00 40.00 60.00", 40, {}},
        {"plus", [](TFormAssignJE2& w) { QTest::keyClick(w.DBGridEh1->view(), '+'); }, QDialog::Accepted,
         "1:01=40.00", "40.00 0.00 40.00 40.00 60.00", 40, {}},
        {"Esc", [](TFormAssignJE2& w) { QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Escape); }, QDialog::Rejected, "",
         "0.00 0.00 0.00 0.00 100.00", 0, {}},
        {"F2", [](TFormAssignJE2& w) { QTest::keyClick(w.DBGridEh1->view(), Qt::Key_F2); }, -1,
         "1:01=-, 2:02=-, 3:03=-, 4:04=-, 5:05=-, 6:06=-, 7:08=-", "0.00 0.00 0.00 0.00 100.00", 0, {}},
        {"F3", [](TFormAssignJE2& w) { QTest::keyClick(w.DBGridEh1->view(), Qt::Key_F3); }, -1,
         "1:01=40.00, 2:02=-, 3:03=-, 4:04=-, 5:05=-, 6:06=-, 7:08=5.00", "45.00 0.00 45.00 45.00 55.00", 45,
         {"提示： 本次共消耗500点积分，剩余0点积分。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same sale ID is stored again for every case, so the earlier one has to go.
        db::exec(conn(), "delete from XSD_ZB");
        totals.clear();
        prompter.clear();
        open(100, false, 500);
        EXPECT_EQ(w->PanelMessage->text(), "剩余积分：500");
        EXPECT_TRUE(w->btExchange->isVisible() && w->btExchange->isEnabled());
        type("01", "40");
        c.press(*w);
        QCoreApplication::processEvents();
        // A case with result -1 must leave the dialog showing; the others must have closed it.
        EXPECT_EQ(c.result < 0, w->isVisible());
        if (c.result >= 0) {
            EXPECT_EQ(w->result(), c.result);
        }
        EXPECT_EQ(linesText(), c.lines);
        EXPECT_EQ(header3(), c.header);
        ASSERT_FALSE(totals.isEmpty());
        // The callback has to end on the current sum, including 0 after a cancel or a reset, so a
        // listener does not keep showing an abandoned amount.
        EXPECT_EQ(totals.last().second, c.lastTotal);
        QStringList prompts;
        for (const testkit::Prompt& p : prompter.prompts())
            prompts << rendered(p);
        EXPECT_EQ(prompts, c.prompts);
        // The dialog is destroyed before the next open replaces the sets it works on.
        w.reset();
    }
}

// In till mode the dialog grows with a screen wider than 1024 pixels: its size, every font (the
// large totals too) and the grid's columns, never beyond the screen's free area.
TEST_P(AssignJE2FormTest, TillModeScalesWithTheScreen)
{
    // Widths up to 1024 give a factor of 1, so the dialog never shrinks; 1600 gives 1.5625.
    EXPECT_DOUBLE_EQ(settlement::TillScreenScale(800), 1);
    EXPECT_DOUBLE_EQ(settlement::TillScreenScale(1024), 1);
    EXPECT_DOUBLE_EQ(settlement::TillScreenScale(1600), 1600 / 1024.0);
    open(100, true);
    // Sizes are taken before scaling, because ScaleDialog changes the dialog in place.
    const QSize size = w->size();
    const double big = w->edYJS->font().pointSizeF();
    const double plain = w->btOK->font().pointSizeF();
    const int width = w->DBGridEh1->columns()[w->DBGridEh1->columnOf("MC")].width;
    // The free area is made far larger than the dialog so that the limit does not interfere with
    // the factor; sizes and widths are cut to whole pixels.
    settlement::ScaleDialog(w.get(), 1.5, QSize(4000, 4000));
    EXPECT_EQ(w->size(), QSize(int(size.width() * 1.5), int(size.height() * 1.5)));
    EXPECT_DOUBLE_EQ(w->edYJS->font().pointSizeF(), big * 1.5);
    EXPECT_DOUBLE_EQ(w->btOK->font().pointSizeF(), plain * 1.5);
    EXPECT_EQ(w->DBGridEh1->columns()[w->DBGridEh1->columnOf("MC")].width, int(width * 1.5));
    // The second call doubles the size already scaled by 1.5 and so runs into the limit of 600 on
    // height.
    settlement::ScaleDialog(w.get(), 2, QSize(4000, 600));
    EXPECT_EQ(w->height(), 600) << "kept on the screen";
}

// The plus confirms at once with the 25 still in the editor, so the dialog must store the open
// editor's text before it drops the unused lines.
TEST_P(AssignJE2FormTest, PlusInAnEditorConfirmsWithTheTextTypedSoFar)
{
    open(100);
    QWidget* editor = testkit::OpenCellEditor(view(), w->DBGridEh1->model()->index(rowOf("02"), col("SK")));
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, "25");
    QTest::keyClick(line, '+');
    QCoreApplication::processEvents();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(linesText(), "1:02=25.00");
    EXPECT_FALSE(line->text().contains('+'));
}

TEST_P(AssignJE2FormTest, PointsButtonStaysOffWithoutARateOrAnythingDue)
{
    // Each pair takes away one condition: first a rate of 0, then nothing due. 500 points are
    // there both times, so the points themselves are not what keeps the button off.
    for (const auto& [due, rate] : {std::pair{100.0, 0.0}, std::pair{0.0, 100.0}}) {
        SCOPED_TRACE(rate);
        db::exec(conn(), "delete from XSD_ZB");
        open(due, false, 500, rate);
        EXPECT_FALSE(w->btExchange->isEnabled());
        QTest::keyClick(view(), Qt::Key_F3);
        EXPECT_EQ(cell(lines->value(rowOf("08"), "SK")), "-");
        EXPECT_EQ(prompter.count(), 0);
        w.reset();
    }
}

TEST_P(AssignJE2FormTest, EnterWalksTheLinesWrapsAndGoesToOkOnceAllIsSettled)
{
    open(10);
    QStringList rows;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(view(), Qt::Key_Return);
        rows << QString::number(view()->currentIndex().row());
    }
    // Seven lines: from the last one behind it (no current line), then back to the first.
    EXPECT_EQ(rows.join(' '), "1 2 3 4 5 6 -1 0");
    EXPECT_TRUE(w->isVisible());
    // Paying the full 10 changes what Enter does: the focus jumps to the OK button instead of the
    // next line, and a further Enter there is needed to confirm.
    type("01", "10");
    EXPECT_EQ(w->focusWidget(), w->btOK);
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(w->btOK, Qt::Key_Return);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(linesText(), "1:01=10.00");
}

TEST_P(AssignJE2FormTest, ARefusedAmountKeepsTheCellAndTheCursor)
{
    struct Case {
        const char* bm;
        const char* first;  // accepted before (null: none)
        const char* text;
        bool till;
        const char* prompt;
    };
    // The cases are a non-cash amount above what is due, text that is not a number, and a method
    // that cannot be typed at the till. A null prompt means that one message must appear but its
    // wording is not compared.
    const Case cases[] = {
        {"02", "20", "150", false, "提示： ! 当前结算方式的[收款]不能大于[应收金额]！"},
        {"02", nullptr, "12x", false, nullptr},
        {"06", nullptr, "5", true, "提示： ! 当前结算方式不能直接输入[收款]！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bm);
        db::exec(conn(), "delete from XSD_ZB");
        prompter.clear();
        open(100, c.till);
        // The accepted 20 shows that a refusal restores the previous amount and not an empty cell.
        if (c.first)
            type(c.bm, c.first);
        const int row = rowOf(c.bm);
        const QString before = cell(lines->value(row, "SK"));
        const QString total = header3();
        type(c.bm, c.text);
        ASSERT_EQ(prompter.count(), 1);
        if (c.prompt) {
            EXPECT_EQ(rendered(prompter.last()), c.prompt);
        }
        // A refused amount must not reach the header's totals either.
        EXPECT_EQ(header3(), total);
        EXPECT_EQ(cell(lines->value(row, "SK")), before);
        EXPECT_EQ(view()->currentIndex().row(), row);
        EXPECT_TRUE(w->isVisible());
        w.reset();
    }
}

TEST_P(AssignJE2FormTest, LinesCannotBeAddedOrRemovedWhileOpen)
{
    open(100);
    EXPECT_TRUE(w->payment().rowsLocked());
    // The cursor is put on the last of the seven lines so that Insert and Down are tried at the
    // end of the list, where a grid could add a line.
    view()->setCurrentIndex(w->DBGridEh1->model()->index(6, col("SK")));
    QTest::keyClick(view(), Qt::Key_Insert);
    QTest::keyClick(view(), Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(lines->count(), 7);
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 7);
    type("01", "5");
    // The lock has to be lifted on confirming, since the six unused lines are removed then.
    QTest::keyClick(view(), Qt::Key_F1);
    EXPECT_FALSE(w->payment().rowsLocked());
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 1);
}

// Till mode moves the totals from the grid's columns and footer to the large fields, so the change
// column and the amount owed are hidden in the grid.
TEST_P(AssignJE2FormTest, TillShowsTheLargeTotalsHidesChangeColumnsAndRunsTheHooks)
{
    open(100, true);
    EXPECT_TRUE(w->PanelLargerFont->isVisible());
    EXPECT_TRUE(view()->isColumnHidden(col("ZL")));
    EXPECT_TRUE(view()->isColumnHidden(col("JSJE")));
    EXPECT_FALSE(view()->isColumnHidden(col("SK")));
    EXPECT_FALSE(w->FooterOwed->isVisible());
    for (QPushButton* b : {w->btExchange, w->btMedicare, w->btWxPay, w->btAliPay, w->btVoucher})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    // The button is visible but disabled, as this sale was opened with no points.
    EXPECT_FALSE(w->btExchange->isEnabled());
    EXPECT_FALSE(w->btVoucher->isEnabled());
    EXPECT_EQ(w->edYJS->text(), "100.00");
    EXPECT_EQ(w->edWJS->text(), "100.00");

    QStringList called;
    // Two hooks are set and the others stay empty; keys without a hook must be harmless and leave
    // the dialog open.
    w->onWxPay = [&](TFormAssignJE2&) { called << "wx"; };
    w->onVoucher = [&](TFormAssignJE2&) { called << "voucher"; };
    for (Qt::Key k : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7})
        QTest::keyClick(view(), k);
    EXPECT_EQ(called, QStringList{"wx"});  // F7 waits for the voucher button to be enabled
    EXPECT_TRUE(w->isVisible());

    type("02", "30");
    type("01", "100");
    EXPECT_EQ(w->edSK->text(), "130.00");
    EXPECT_EQ(w->edZL->text(), "30.00");
    EXPECT_EQ(w->edWJS->text(), "0.00");
    QTest::keyClick(view(), Qt::Key_F1);
    // Two methods were used, so the header stays on the multi-account method.
    EXPECT_EQ(header->value(0, "JSFSBM").toString(), "09");
}

// Opening an approved sale adds no lines, F2 brings none in, and the header ends without pending
// changes.
TEST_P(AssignJE2FormTest, AnApprovedSaleIsOnlyLookedAt)
{
    open(100, false, 0, 100, "T");
    EXPECT_FALSE(w->btReset->isVisible());
    EXPECT_FALSE(w->PanelMessage->isVisible());
    EXPECT_EQ(lines->count(), 0);
    QTest::keyClick(view(), Qt::Key_F2);
    EXPECT_EQ(lines->count(), 0);
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_FALSE(header->HasPendingUpdates());
}

// Sales windows run the dialog by name with their sets; OK alone answers true.
TEST_P(AssignJE2FormTest, RunsByNameFromTheRegistry)
{
    settlement::RegisterCheckoutPayment();
    open(50);
    // The dialog goes but its sets stay, to be handed to the one created through the registry.
    w.reset();
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // Set up before the payment call, which blocks until the dialog closes. The amount goes
        // into row 0, the cash line, and Esc pressed inside the editor must cancel the whole
        // dialog.
        testkit::onNextModal([ok](QWidget* dialog) {
            auto* form = qobject_cast<TFormAssignJE2*>(dialog);
            ASSERT_NE(form, nullptr);
            QWidget* editor = testkit::OpenCellEditor(form->DBGridEh1->view(),
                                                      form->DBGridEh1->model()->index(0, form->DBGridEh1->columnOf("SK")));
            QTest::keyClicks(editor, "50");
            QTest::keyClick(editor, ok ? Qt::Key_F1 : Qt::Key_Escape);
        });
        // Fields not set here keep their defaults, so a caller need supply just the header, lines,
        // methods and callback.
        settlement::CheckoutRequest request;
        request.header = header.get();
        request.settlement = lines.get();
        request.methods = methods.get();
        request.onTotals = [this](int kind, double value) { totals.append({kind, value}); };
        // Cleared so that the last entry belongs to this run; a cancel must finish by reporting 0.
        totals.clear();
        EXPECT_EQ(settlement::PayAtCheckout(nullptr, request), ok);
        EXPECT_EQ(linesText(), ok ? "1:01=50.00" : "");
        ASSERT_FALSE(totals.isEmpty());
        EXPECT_EQ(totals.last().second, ok ? 50.0 : 0.0);
    }
    // Removes the global registration so that later tests do not find it.
    Pickers::Unregister("TFormAssignJE2");
}

INSTANTIATE_BOTH_KINDS(AssignJE2FormTest);

// The till's dialog with a vendor that settles at the insurer as soon as F4 is pressed: the data
// module's interface is the scripted fake, the person's card already read; a sale of 80.
class AssignJE2InsuranceTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        InsertCheckoutMethods(conn());
        db::exec(conn(), "insert into XSD_ZB (ID, YJS, SH, BMBM, JSFSBM) values ('S1', 80, 'F', 'D01', '09')");
        // The name equals the one the member fake was built with, and it is set before the module
        // is started.
        dm->Settings.InsuranceVendor = "东软(重庆)";
        dm->StartInsuranceModule();
        dm->InsuredPerson.PersonCode = "P1";
        fake.script.settlesAtCheckout = true;
        fake.script.checkout.shares.TCZF = 30;
        fake.script.checkout.shares.GRZF = 20;
        fake.script.checkout.shares.ZFZF = 30;
        fake.script.checkout.shares.HJ = 80;
        fake.script.checkout.VisitNumber = "V1";
        // Lets the tests require, through callsInTransaction, that the insurer was not called
        // while a transaction was open on this connection.
        fake.script.watched = &conn();
    }
    // The dialog goes first, then the sets it refers to, and last the base fixture, whose
    // connection the sets were opened on.
    void TearDown() override
    {
        w.reset();
        header.reset();
        lines.reset();
        methods.reset();
        options.reset();
        record.reset();
        DataModuleTest::TearDown();
    }
    void open()
    {
        header = std::make_unique<RowSet>(conn());
        header->Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
        lines = std::make_unique<RowSet>(conn());
        lines->Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
        methods = std::make_unique<RowSet>(conn());
        methods->Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
        options = std::make_unique<RowSet>(conn());
        options->Open("select * from GG_XTBL", {}, db::Name("GG_XTBL"));
        // The sale has no record yet, so this set opens empty; the dialog fills it when the
        // insurer settles.
        record = std::make_unique<RowSet>(conn());
        record->Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}},
                     db::Name("YB_JSXX"));
        w = std::make_unique<TFormAssignJE2>(nullptr, *header, nullptr, *lines, nullptr, record.get(), *methods,
                                             options.get(), settlement::CheckoutSettings{false, "01", 100});
        w->show();
        QCoreApplication::processEvents();
    }
    QTableView* view() { return w->DBGridEh1->view(); }
    int cancels() const { return int(fake.script.calls.count("CancelCheckout")); }
    // Gives the number of stored records and the status, such as "1 0" after settling and "1 2"
    // after undoing. It asks the database and not the record set, because the row must exist
    // before the sale is saved.
    QString storedStatus()
    {
        return QString::number(db::scalar(conn(), "select count(*) from YB_JSXX").toInt()) + " " +
               db::scalar(conn(), "select Status from YB_JSXX where DJID = 'S1'").toString();
    }
    // Skips lines without an amount, since the dialog may still be open with its unused lines, and
    // leaves the line numbers out.
    QString linesText() const
    {
        QStringList s;
        for (int r = 0; r < lines->count(); ++r)
            if (!lines->value(r, "SK").isNull())
                s << lines->value(r, "BM").toString() + "=" + cell(lines->value(r, "SK"));
        return s.join(", ");
    }

    testkit::FakeInsurance fake{"东软(重庆)"};
    std::unique_ptr<RowSet> header, lines, methods, options, record;
    std::unique_ptr<TFormAssignJE2> w;
};

// Every way of leaving the sale after F4 settled at the insurer undoes that settlement exactly
// once, and the journal's stored row records it.
TEST_P(AssignJE2InsuranceTest, AnAbandonedSaleUndoesTheSettlementOnce)
{
    struct Case {
        const char* name;
        std::function<void(TFormAssignJE2&)> leave;
        bool failingFill = false;
    };
    // In the failing case the insurer has settled but its answer cannot be stored in the set, so
    // the dialog has to undo the settlement by itself, with no key pressed.
    const std::vector<Case> cases = {
        {"F2", [](TFormAssignJE2& w) { QTest::keyClick(w.DBGridEh1->view(), Qt::Key_F2); }},
        {"Esc", [](TFormAssignJE2& w) { QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Escape); }},
        {"close button", [](TFormAssignJE2& w) { w.close(); }},
        {"failing fill", [](TFormAssignJE2&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records and logged calls of the earlier case are removed so that the counts below
        // concern one sale; the sale itself is never saved and can be opened again.
        db::exec(conn(), "delete from YB_JSXX");
        fake.script.calls.clear();
        fake.script.records.clear();
        // 51 characters are one more than the field allows, which makes the filling fail after the
        // settlement.
        fake.script.checkout.VisitNumber = c.failingFill ? QString(51, '9') : QString("V1");
        prompter.clear();
        open();
        // F4 is pressed on the OK button to show that it works outside the grid and brings the
        // focus back there.
        w->btOK->setFocus();
        QTest::keyClick(w->btOK, Qt::Key_F4);
        EXPECT_EQ(w->focusWidget(), view());
        if (!c.failingFill) {
            EXPECT_EQ(linesText(), "01=30.00, 04=50.00");
            EXPECT_EQ(storedStatus(), "1 0");
        }
        c.leave(*w);
        QCoreApplication::processEvents();
        EXPECT_EQ(cancels(), 1);
        // The undone settlement stays as the same single row with a changed status; it is not
        // deleted, and no second row is added.
        EXPECT_EQ(storedStatus(), "1 2");
        ASSERT_EQ(fake.script.records.size(), 1);
        EXPECT_EQ(fake.script.records[0].value("DJID").toString(), "S1");
        // F2 and the failed filling leave the dialog open. Closing it afterwards must not cancel
        // at the insurer a second time, so the count is checked again.
        if (w->isVisible())
            QTest::keyClick(view(), Qt::Key_Escape);
        EXPECT_EQ(cancels(), 1);
        EXPECT_EQ(fake.script.callsInTransaction, 0);
        QStringList prompts;
        for (const testkit::Prompt& p : prompter.prompts())
            prompts << rendered(p);
        EXPECT_EQ(prompts, c.failingFill ? QStringList{"出错信息 ! [就诊ID]的长度超出允许范围[最多50个字符]！"}
                                         : QStringList{});
        w.reset();
    }
}

// OK keeps the settlement; a second F4 is refused meanwhile; the sale's save then updates the one
// stored row the journal completed.
TEST_P(AssignJE2InsuranceTest, ConfirmedSaleSavesTheJournaledRecord)
{
    open();
    QTest::keyClick(view(), Qt::Key_F4);
    // The second press must be stopped before the insurer is called, hence a single
    // SettleAtCheckout in the log.
    QTest::keyClick(view(), Qt::Key_F4);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(rendered(prompter.last()), "提示： ! 已在医保结算，不能重复结算！");
    EXPECT_EQ(fake.script.calls, QStringList{"SettleAtCheckout"});
    QTest::keyClick(view(), Qt::Key_F1);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(cancels(), 0);
    EXPECT_EQ(linesText(), "01=30.00, 04=50.00");
    EXPECT_EQ(header->value(0, "JSFSBM").toString(), "09");
    // Destroying the dialog after OK must not count as abandoning the sale.
    w.reset();
    EXPECT_EQ(cancels(), 0);

    record->setValue(0, "GRZHYE", 12.0);  // the till's save may add what the insurer told since
    // The record row was already stored during payment, so saving has to update it; an insert
    // would show here as a count of 2.
    RowSet::ApplyUpdatesTogether({header.get(), lines.get(), record.get()});
    EXPECT_EQ(storedStatus(), "1 0");
    RowSet stored(conn());
    stored.Open("select * from YB_JSXX where DJID = 'S1'", {}, db::Name("YB_JSXX"));
    ASSERT_EQ(stored.count(), 1);
    // The person comes from the card read in prepare, the visit number and shares from the
    // scripted answer, the department D01 from the sale's header, and the 12 from the edit made
    // after payment.
    QStringList values;
    for (const char* f : {"PersonCode", "VisitNumber", "TCZF", "GRZF", "ZFZF", "HJ", "GRZHYE", "BMBM"})
        values << stored.value(0, f).toString();
    EXPECT_EQ(values.join(' '), "P1 V1 30 20 30 80 12 D01");
    EXPECT_EQ(fake.script.callsInTransaction, 0);
}

INSTANTIATE_BOTH_KINDS(AssignJE2InsuranceTest);

}  // namespace
