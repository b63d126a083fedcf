/*
 * Drives the amount allocation dialog through its grid, keys and buttons against stored documents,
 * and checks what it leaves in the header and settlement sets. A test seeds any insurance record
 * or settlement row, calls open to store a header and build the sets and the dialog over them,
 * types amounts, then compares rowsText, totals, the footers and the prompts. The dialog works on
 * the fixture's own RowSets by reference, so results are read from those sets without saving, and
 * the dialog has to go before they are replaced. A second open within one test needs close first,
 * because both store a document with the same ID.
 */
#include "AssignJE1Form.h"
#include "CheckoutMethods.h"

#include "CellEditor.h"
#include "CellInk.h"
#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// A null amount gives "-" and a stored zero "0.00", so the expectations can tell a cleared row
// from one holding nothing.
QString cell(const QVariant& v) { return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 2); }

// The whole mask is compared because an icon constant may cover several bits; a plain non-zero
// test could take another icon for the warning.
QString rendered(const testkit::Prompt& p)
{
    return p.caption + ((p.flags & mb::IconWarning) == mb::IconWarning ? " ! " : " ") + p.text;
}

// A stock-in (cash 01, deposit 02 and the multi-account 09 offered) or a till's return (every
// method of CheckoutMethods.h) of 'due', and the dialog over its sets, shown. [Public] JSFS is 01.
class AssignJE1FormTest : public testkit::DataModuleTest {
protected:
    // The base fixture runs first, since the connection and the data module used below come from
    // it.
    void prepare() override
    {
        DataModuleTest::prepare();
        InsertCheckoutMethods(conn());
        dm->Settings.JSFS = "01";
    }

    // The header is stored with 30 already settled and due - 30 open, though an editable document
    // starts without rows. The dialog must therefore work the totals out again: with due 100 the
    // stored 30 and 70 become 0.00 and 100.00.
    void open(double due, const QString& kind = "RKD", const char* sh = "F", const QString& source = {})
    {
        // Any kind other than the till's return works on the stock-in tables.
        const bool till = kind == "XTD_POS";
        const QString h = till ? "XTD_ZB" : "RKD_ZB";
        const QString js = till ? "XTD_JS" : "RKD_JS";
        db::exec(conn(), "insert into " + h + " (ID, YJS, XJS, WJS, SH, JSFSBM, BMBM) values ('D1', :due, 30, :open, :sh, "
                         "'09', 'B1')",
                 {{"due", due}, {"open", due - 30}, {"sh", sh}});
        header = std::make_unique<RowSet>(conn());
        header->Open("select * from " + h + " where ID = :id", {{"id", "D1"}}, db::Name::table(conn(), h));
        rows = std::make_unique<RowSet>(conn());
        rows->Open("select * from " + js + " where ID = :id order by XH", {{"id", "D1"}}, db::Name::table(conn(), js));
        // The LX filter leaves a stock-in just 01, 02 and 09; as 09 gets no row, its dialog shows
        // two rows against the till's seven.
        methods = std::make_unique<RowSet>(conn());
        methods->Open(till ? "select * from BM_JSFS where QY_FLAG = 'T' order by BM"
                           : "select * from BM_JSFS where QY_FLAG = 'T' and LX in (0, 1, 9) order by BM",
                      {}, db::Name("BM_JSFS"));
        // This looks for a record of the return itself, so it starts empty; the original sale's
        // record, stored under XSD, is reached through 'source'.
        insurance = std::make_unique<RowSet>(conn());
        insurance->Open("select * from YB_JSXX where DJLX = 'XTD' and DJID = :id", {{"id", "D1"}}, db::Name("YB_JSXX"));
        settlement::AllocationSettings settings{"01", dm->Settings.InsuranceVendor, dm->Settings.YB_District};
        w = std::make_unique<TFormAssignJE1>(nullptr, *header, *rows, insurance.get(), *methods, kind, source, settings);
        w->show();
        // Pending events are run so that the first cursor position and the layout are settled
        // before a test looks at them.
        QCoreApplication::processEvents();
    }
    // The dialog is destroyed before the tables are emptied and before open replaces the sets it
    // refers to. YB_JSXX is not emptied here.
    void close()
    {
        w.reset();
        prompter.clear();
        for (const char* t : {"RKD_ZB", "RKD_JS", "XTD_ZB", "XTD_JS"})
            db::exec(conn(), QStringLiteral("delete from ") + t);
    }

    QTableView* view() { return w->DBGridEh1->view(); }
    // A field's index in the set also serves as its column in the grid's model, which is why the
    // helpers pass it straight to index().
    int col(const char* field) { return rows->columnIndex(field); }
    // A method without a row gives -1, which makes an invalid model index, so type then fails on
    // its missing editor.
    int rowOf(const QString& bm)
    {
        for (int r = 0; r < rows->count(); ++r)
            if (rows->value(r, "BM").toString() == bm)
                return r;
        return -1;
    }
    // Types into a method's amount as the user does, Enter ending it.
    void type(const QString& bm, const QString& text)
    {
        // ASSERT_NE leaves just this helper when it fails; the calling test runs on.
        QWidget* editor = testkit::OpenCellEditor(view(), w->DBGridEh1->model()->index(rowOf(bm), col("JSJE")));
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QString totals() const
    {
        QStringList s;
        for (const char* f : {"XJS", "EJS", "WJS"})
            s << cell(header->value(0, f));
        return s.join(' ');
    }
    // Gives number, method and amount, such as "1:01=30.00, 2:02=20.00", so one comparison covers
    // order, numbering and values.
    QString rowsText() const
    {
        QStringList s;
        for (int r = 0; r < rows->count(); ++r)
            s << rows->value(r, "XH").toString() + ":" + rows->value(r, "BM").toString() + "=" + cell(rows->value(r, "JSJE"));
        return s.join(", ");
    }

    // Members are destroyed in reverse order, so the dialog, declared last, goes before the sets
    // it refers to.
    std::unique_ptr<RowSet> header, rows, methods, insurance;
    std::unique_ptr<TFormAssignJE1> w;
};

// Also fixes the starting cursor: the amount cell of the default method 01, ready for typing.
TEST_P(AssignJE1FormTest, TheGridShowsTheRowsAndTheFootersTheTotals)
{
    open(100);
    EXPECT_EQ(w->windowTitle(), "结算金额分配");
    auto* model = w->DBGridEh1->model();
    QStringList shown;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!view()->isColumnHidden(c))
            shown << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(shown.join(' '), "序号 结算方式 结算金额 票据号码");
    const GridColumn& amount = w->DBGridEh1->columns()[w->DBGridEh1->columnOf("JSJE")];
    EXPECT_EQ(amount.titleColor, QColor(0, 0, 255));
    EXPECT_FALSE(amount.readOnly);
    EXPECT_EQ(amount.decimals, 2);
    EXPECT_TRUE(w->DBGridEh1->columns()[w->DBGridEh1->columnOf("MC")].readOnly);
    EXPECT_EQ(w->btOK->text(), "确定(F1或+)");
    EXPECT_TRUE(w->btReset->isVisible());
    EXPECT_EQ(view()->currentIndex().row(), rowOf("01"));
    EXPECT_EQ(view()->currentIndex().column(), col("JSJE"));
    EXPECT_EQ(w->FooterRemaining->text().trimmed(), "余款：100.00");

    // 30 and 20 make 50 in the footer and leave 50 of the 100 open.
    type("01", "30");
    type("02", "20");
    EXPECT_EQ(w->DBGridEh1->footerText(col("MC")), "合计");
    EXPECT_EQ(w->DBGridEh1->footerText(col("JSJE")).trimmed(), "50.00");
    EXPECT_EQ(w->FooterRemaining->text().trimmed(), "余款：50.00");
    EXPECT_EQ(w->DBGridEh1->cellText(w->DBGridEh1->model()->index(rowOf("01"), col("JSJE"))), "30.00");

    // 100 and 20 exceed the due 100, which a stock-in accepts while typing and shows as -20.00;
    // setting 02 to zero brings the rest to nothing.
    type("01", "100");
    EXPECT_EQ(w->FooterRemaining->text().trimmed(), "余款：-20.00");
    type("02", "0");
    EXPECT_EQ(w->FooterRemaining->text().trimmed(), "余款：") << "nothing open: shown empty";
}

// 序号 is drawn centred in its cell (the grid puts numbers to the right).
TEST_P(AssignJE1FormTest, TheNumberColumnIsCentred)
{
    open(100, "XTD_POS", "F", "S1");
    ASSERT_GT(rows->count(), 0);
    // The column is made wide enough for a right-aligned number to lie far outside the tolerance
    // of 4 pixels around the middle.
    view()->setColumnWidth(col("XH"), 80);
    QCoreApplication::processEvents();
    const QRect cellRect = view()->visualRect(w->DBGridEh1->model()->index(0, col("XH")));
    const auto [left, right] = testkit::InkSpan(view(), cellRect);
    ASSERT_LE(left, right) << "the number is drawn";
    EXPECT_NEAR((left + right) / 2.0, cellRect.center().x(), 4);
}

// The window's keys and buttons; each case types 30 on cash and 20 on deposit first.
TEST_P(AssignJE1FormTest, KeysConfirmCancelAndReset)
{
    struct Case {
        const char* name;
        std::function<void(TFormAssignJE1&)> press;
        int result;  // -1: still open
        const char* rows;
        const char* totals;
    };
    // Confirming keeps the typed rows, cancelling removes the rows the dialog had added, and F2
    // keeps the rows but sets their amounts to null. The last case shows that neither Insert nor
    // Ctrl+Delete changes the rows.
    const std::vector<Case> cases = {
        {"F1", [](TFormAssignJE1& w) { QTest::keyClick(w.DBGridEh1->view(), Qt::Key_F1); }, QDialog::Accepted,
         "1:01=30.00, 2:02=20.00", "50.00 50.00 50.00"},
        {"plus", [](TFormAssignJE1& w) { QTest::keyClick(w.DBGridEh1->view(), '+'); }, QDialog::Accepted,
         "1:01=30.00, 2:02=20.00", "50.00 50.00 50.00"},
        {"OK button", [](TFormAssignJE1& w) { w.btOK->click(); }, QDialog::Accepted, "1:01=30.00, 2:02=20.00",
         "50.00 50.00 50.00"},
        {"Esc", [](TFormAssignJE1& w) { QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Escape); }, QDialog::Rejected, "",
         "0.00 0.00 100.00"},
        {"close button", [](TFormAssignJE1& w) { w.close(); }, QDialog::Rejected, "", "0.00 0.00 100.00"},
        {"F2", [](TFormAssignJE1& w) { QTest::keyClick(w.DBGridEh1->view(), Qt::Key_F2); }, -1, "1:01=-, 2:02=-",
         "0.00 0.00 100.00"},
        {"rows kept", [](TFormAssignJE1& w) {
             QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Insert);
             QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Delete, Qt::ControlModifier);
         }, -1, "1:01=30.00, 2:02=20.00", "50.00 50.00 50.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On the first pass nothing is open yet, and close just empties the tables.
        close();
        open(100);
        type("01", "30");
        type("02", "20");
        c.press(*w);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.result < 0, w->isVisible());
        if (c.result >= 0) {
            EXPECT_EQ(w->result(), c.result);
        }
        EXPECT_EQ(rowsText(), c.rows);
        EXPECT_EQ(totals(), c.totals);
        // The grid must follow the set when rows are dropped on confirming or cancelling.
        EXPECT_EQ(w->DBGridEh1->model()->rowCount(), rows->count());
        EXPECT_EQ(prompter.count(), 0);
    }
}

// The plus acts as the confirm key and does not end up in the amount. Row 01 stays unused and is
// dropped, so 02 moves up to number 1.
TEST_P(AssignJE1FormTest, PlusInAnEditorConfirmsWithTheTextTypedSoFar)
{
    open(100);
    QWidget* editor = testkit::OpenCellEditor(view(), w->DBGridEh1->model()->index(rowOf("02"), col("JSJE")));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "25");
    QTest::keyClick(editor, '+');
    QCoreApplication::processEvents();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(rowsText(), "1:02=25.00");
}

// From row 0 six presses reach the last row, 6; the seventh stays there and the eighth returns to
// the first.
TEST_P(AssignJE1FormTest, EnterStaysOnTheLastRowOnceThenGoesToTheFirst)
{
    open(100, "XTD_POS");
    QStringList walked;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(view(), Qt::Key_Return);
        walked << QString::number(view()->currentIndex().row());
    }
    EXPECT_EQ(walked.join(' '), "1 2 3 4 5 6 6 0");
    EXPECT_EQ(view()->currentIndex().column(), col("JSJE"));
    EXPECT_TRUE(w->isVisible());
}

// The excess is accepted in the cell and refused on confirming, with the focus back in the grid so
// the amount can be corrected at once.
TEST_P(AssignJE1FormTest, TheTillsReturnRefusesMoreThanIsDue)
{
    open(100, "XTD_POS");
    type("01", "120");
    QTest::keyClick(view(), Qt::Key_F1);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(rendered(prompter.last()), "提示： ! [结算金额]合计不能大于[应付]！");
    EXPECT_TRUE(view()->hasFocus());
    type("01", "100");
    QTest::keyClick(view(), Qt::Key_F1);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(rowsText(), "1:01=100.00");
    // With one method left, the header takes that method in place of the 09 it was stored with.
    EXPECT_EQ(header->value(0, "JSFSBM").toString() + header->value(0, "JSFSMC").toString(), "01现金");
}

TEST_P(AssignJE1FormTest, TheRefundRowKeepsItsAmount)
{
    // The original sale's insurance shares, 8 and 4, become a fixed 12.00 on method 04, which
    // leaves 88 of the 100 for cash.
    db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, TCZF, GRZF) values ('XSD', 'S1', 8, 4)");
    open(100, "XTD_POS", "F", "S1");
    EXPECT_EQ(view()->currentIndex().row(), rowOf("04"));
    type("04", "1");
    EXPECT_EQ(rendered(prompter.last()), "提示： ! 当前结算方式不能修改[结算金额]！");
    EXPECT_EQ(cell(rows->value(rowOf("04"), "JSJE")), "12.00");
    EXPECT_EQ(w->DBGridEh1->footerText(col("JSJE")).trimmed(), "12.00");
    type("01", "88");
    QTest::keyClick(view(), Qt::Key_F1);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Confirming adds a record to the return's insurance set, which was empty on opening.
    ASSERT_EQ(insurance->count(), 1);
    EXPECT_EQ(insurance->value(0, "OS").toInt(), -1);
    EXPECT_EQ(insurance->value(0, "Status").toString(), "0");
}

// The national platform in 山西: the dialog stays open until the insured person is confirmed.
TEST_P(AssignJE1FormTest, AnUnconfirmedPersonKeepsTheDialogOpen)
{
    testkit::FakeInsurance fake("中国医疗保障信息平台");
    // open copies the vendor and the district into the dialog's settings, so both are set before
    // it.
    dm->Settings.InsuranceVendor = "中国医疗保障信息平台";
    dm->Settings.YB_District = "山西";
    dm->StartInsuranceModule();
    db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, TCZF, GRZF) values ('XSD', 'S1', 8, 4)");
    open(100, "XTD_POS", "F", "S1");
    type("01", "88");
    fake.script.answers["ShowPersonInfo"] = false;
    QTest::keyClick(view(), Qt::Key_F1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(insurance->count(), 0);
    // The unused rows are already gone although the dialog stays open, so a second confirmation
    // must work on the shortened list.
    EXPECT_EQ(rowsText(), "1:01=88.00, 2:04=12.00");
    fake.script.answers["ShowPersonInfo"] = true;
    QTest::keyClick(view(), Qt::Key_F1);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(insurance->count(), 1);
    EXPECT_EQ(fake.script.calls, QStringList({"ShowPersonInfo", "ShowPersonInfo"}));
}

TEST_P(AssignJE1FormTest, AnApprovedDocumentIsOnlyLookedAt)
{
    // The row is stored before opening because an approved document gets no rows from the dialog;
    // 30 of 100 leaves 70 open.
    db::exec(conn(), "insert into RKD_JS (ID, XH, BM, MC, JSJE) values ('D1', 1, '01', '现金', 30)");
    open(100, "RKD", "T");
    EXPECT_FALSE(w->btReset->isVisible());
    EXPECT_EQ(w->DBGridEh1->footerText(col("JSJE")).trimmed(), "30.00");
    EXPECT_EQ(w->FooterRemaining->text().trimmed(), "余款：70.00");
    for (const GridColumn& c : w->DBGridEh1->columns())
        EXPECT_TRUE(c.readOnly) << c.field.toStdString();
    // Writing through the model goes around the cell editor, so this shows that the model itself
    // refuses the change.
    w->DBGridEh1->model()->setData(w->DBGridEh1->model()->index(0, col("JSJE")), "50", Qt::EditRole);
    QTest::keyClick(view(), Qt::Key_F2);
    QTest::keyClick(view(), Qt::Key_F1);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(rowsText(), "1:01=30.00");
    EXPECT_FALSE(rows->HasPendingUpdates());
    EXPECT_FALSE(header->HasPendingUpdates());

    close();
    // close has deleted the settlement row along with the header, so it is stored again.
    db::exec(conn(), "insert into RKD_JS (ID, XH, BM, MC, JSJE) values ('D1', 1, '01', '现金', 30)");
    open(100, "RKD", "T");
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(rowsText(), "1:01=30.00") << "a cancel of an approved document changes nothing";
}

// The document windows run the dialog by name with their sets; OK alone answers true.
TEST_P(AssignJE1FormTest, RunsByNameFromTheRegistry)
{
    settlement::RegisterSettlementAllocation();
    open(50);
    // Just the sets are needed here; the dialog under test is the one the registry creates.
    w.reset();
    // The cancelled run comes first and must leave the sets empty, so that the confirmed run
    // starts from the same state.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // The handler is set up beforehand because the call below blocks until the dialog closes.
        // It types into model row 1, method 02, which becomes number 1 once 01 is dropped.
        testkit::onNextModal([ok](QWidget* dialog) {
            auto* form = qobject_cast<TFormAssignJE1*>(dialog);
            ASSERT_NE(form, nullptr);
            QWidget* editor = testkit::OpenCellEditor(
                form->DBGridEh1->view(), form->DBGridEh1->model()->index(1, form->DBGridEh1->columnOf("JSJE")));
            QTest::keyClicks(editor, "50");
            QTest::keyClick(editor, ok ? Qt::Key_F1 : Qt::Key_Escape);
        });
        EXPECT_EQ(AssignSettlementAmounts(nullptr, *header, *rows, nullptr, *methods, "RKD", QString()), ok);
        EXPECT_EQ(rowsText(), ok ? "1:02=50.00" : "");
        EXPECT_EQ(totals(), ok ? "50.00 50.00 0.00" : "0.00 0.00 50.00");
    }
    // The registration is global and would otherwise outlast this test.
    Pickers::Unregister("TFormAssignJE1");
}

INSTANTIATE_BOTH_KINDS(AssignJE1FormTest);

}  // namespace
