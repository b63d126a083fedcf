/*
 * Works the purchase order window as a user would, through its number box, keys, toolbar, grid and
 * printing, and checks the document, the controls, the messages and the stored rows. Each test
 * builds its own window on the rows from prepare, and opens either an unused number, which gives a
 * new order, or one that storeOrder wrote. Messages and questions go to prompter, so an answer
 * must be queued before the click that asks. Tests that depend on focus or mouse positions have to
 * show the window first.
 */
#include "CG_DHDForm.h"

#include "CellEditor.h"
#include "BillPages.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "KeysIntoFocus.h"
#include "db/Db.h"
#include "docs/Numbering.h"
#include "PdfText.h"
#include "print/CurrentPrinter.h"
#include "print/ReportEngine.h"
#include "ui/DataGrid.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using purchasing::TFormCG_DHD;

class PurchaseFrameTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        // The default supplier, together with its department and employee and the payment type
        // below, fills the whole header of a new order. Tests can therefore save after adding just
        // a line, or blank one field to see it missed.
        dm->Settings.DEFAULT_GHS = "G1";
        dm->Settings.JSFS = "01";
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '采购部', '*', 0, '自营', 'T')");
        // E1 belongs to PD1 and holds the buyer's post, which lets the buyer box offer E1 once PD1
        // is the department.
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E1', '王五', 'T', 'PD1', '采购岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('G1', '甲供货商', 1, 'T', 'PD1', 'E1')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, JJ, RT, SY_FLAG) values ('Y1', '阿莫西林', 'T', 10, 0, 'F')");
    }
    // A stored order of n lines, each of quantity 1 and total (HJ) i + 1.
    void storeOrder(const QString& id, int n, const char* sh = "F")
    {
        // The rows are written directly, past the window and its checks, so the order takes no
        // number from the counter and can be stored as already approved.
        db::Query h(conn(), "insert into DHD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, ZDR, SH, JSFSBM) values "
                            "(:id, '2024-05-06 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'E1', '王五', '张三', :sh, '01')");
        h.bind("id", id).bind("sh", sh).exec();
        for (int i = 0; i < n; ++i) {
            // Price and totals all equal the line's place, so a remaining line can be recognised
            // by its HJ. Three lines hold 1, 2 and 3, together 6.
            db::Query l(conn(), "insert into DHD_MX (ID, XH, NB, YPBM, YPMC, SL, DJ, JE, HJ) values (:id, :xh, :nb, 'Y1', "
                                "'阿莫西林', 1, :p, :p, :p)");
            l.bind("id", id).bind("xh", 1000 + i).bind("nb", i + 1).bind("p", i + 1).exec();
        }
    }
    // Setting the text alone loads nothing; the exit handler does, as when the user leaves the
    // box. It is called directly, so no focus change is needed.
    void open(TFormCG_DHD& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    int lines(TFormCG_DHD& w) { return w.document().lines().count(); }
    // Keys go to the grid's view, so what is tested is how the window treats them while the grid
    // has the keyboard.
    void key(TFormCG_DHD& w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w.grid().view(), Qt::Key(k), m); }
};

}  // namespace

TEST_P(PurchaseFrameTest, NumberBoxLoadsNewAndStoredDocuments)
{
    // S1 is stored before the window opens, so that the same window can go from a new order to a
    // stored one.
    storeOrder("S1", 2);
    TFormCG_DHD w(nullptr, *dm, false);
    open(w, "N1");
    ASSERT_TRUE(w.document().isNew());
    EXPECT_EQ(w.Edit_DWBM->text(), "G1") << "the default supplier, entered as the picker does";
    EXPECT_EQ(w.document().headerValue("BMBM").toString(), "PD1");
    EXPECT_EQ(w.document().headerValue("JBRMC").toString(), "王五");
    // The boxes are compared by the code stored with the entry, not by the displayed name.
    EXPECT_EQ(w.cbBM->currentData().toString(), "PD1");
    EXPECT_EQ(w.cbYG->currentData().toString(), "E1");
    EXPECT_EQ(w.DateRQ->date(), QDate(2024, 5, 6));
    // A new order starts with one empty line, ready for the first medicine.
    EXPECT_EQ(lines(w), 1);

    // Leaving the box unchanged does not load again; a change and a clear leave the window empty.
    w.document().lines().setValue(0, "BZ", "kept");
    w.Edit_IDExit();
    EXPECT_EQ(w.document().lines().value(0, "BZ").toString(), "kept");
    w.Edit_ID->setText("S1");
    w.Edit_ID->clear();
    w.Edit_IDExit();
    EXPECT_FALSE(w.document().isOpen());

    open(w, "S1");
    EXPECT_FALSE(w.document().isNew());
    EXPECT_EQ(lines(w), 2);
    // The stored header has no totals, so 3 can only come from adding the lines, 1 + 2.
    EXPECT_EQ(w.document().headerValue("ZHJ").toDouble(), 3) << "the totals of a loaded document";
    auto footer = [&](const char* field) { return w.grid().footerText(w.grid().columnOf(field)); };
    EXPECT_EQ(footer("SL"), "2");
    EXPECT_EQ(footer("JE"), "3.00");
    EXPECT_EQ(footer("SE"), "") << "a zero sum shows nothing";
    EXPECT_EQ(footer("YPBM"), "合  计");
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_FALSE(w.btNotOK->isEnabled());
    // Loading, clearing and loading again must all pass without a message. The collected texts are
    // printed if one appears.
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

TEST_P(PurchaseFrameTest, HotKeysAndControlsFollowTheState)
{
    storeOrder("H1", 3);
    TFormCG_DHD w(nullptr, *dm, false);
    open(w, "H1");

    // F8 is the key for command 801. The cursor has not moved since loading, so the key must leave
    // the three lines alone.
    key(w, Qt::Key_F8);
    EXPECT_EQ(lines(w), 3) << "801 right after loading does nothing";
    key(w, Qt::Key_Insert);
    key(w, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(lines(w), 3) << "Insert and Ctrl+Delete are swallowed";
    // Moving the cursor off the start is what makes the delete key work; going back to the first
    // line below disarms it again.
    w.setCurrentLine(1);
    key(w, Qt::Key_F8);
    EXPECT_EQ(lines(w), 2) << "801 on a line";
    w.navFirstClick();
    key(w, Qt::Key_F8);
    EXPECT_EQ(lines(w), 2) << "moved to the first line, 801 does nothing again";
    w.navInsertClick();
    EXPECT_EQ(lines(w), 3);
    // The inserted line brings the order back to three. It gets a medicine and a quantity, so the
    // approval that follows works on filled lines.
    w.document().lines().setValue(w.currentLine(), "YPBM", "Y1");
    w.document().lines().setValue(w.currentLine(), "SL", 2);

    key(w, Qt::Key_F9);  // 501
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    ASSERT_TRUE(w.document().approved());
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_FALSE(w.Edit_DWBM->isEnabled());
    EXPECT_FALSE(w.btTS->isEnabled());
    EXPECT_FALSE(w.cbBM->isEnabled());
    EXPECT_FALSE(w.DateRQ->isEnabled());
    EXPECT_TRUE(w.Edit_BZ->isEnabled()) << "the note stays editable";
    // The lock is checked on the grid column too, since disabling the boxes does not stop typing
    // into cells.
    EXPECT_TRUE(w.grid().columns()[w.grid().columnOf("SL")].readOnly);

    // The cursor is moved off the start first. Otherwise F8 would do nothing anyway, and the test
    // would not show that approval blocks it.
    w.setCurrentLine(1);
    key(w, Qt::Key_F8);
    w.navInsertClick();
    w.navDeleteClick();
    EXPECT_EQ(lines(w), 3) << "an approved document takes no line changes";
    key(w, Qt::Key_F9);
    EXPECT_EQ(prompter.count(), 1) << "501 is inert once approved";

    // 502 belongs to the commands of a document not approved, like 501: inert here too.
    key(w, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_TRUE(w.document().approved());
    // The button takes back the approval although the key did not, so the two must not be treated
    // as the same route.
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts().last(), "取消审核成功！");
    EXPECT_FALSE(w.document().approved());
    EXPECT_TRUE(w.Edit_DWBM->isEnabled());
    EXPECT_FALSE(w.grid().columns()[w.grid().columnOf("SL")].readOnly);
}

// 801 is inert only while the cursor stands at the start of the lines: a click on another line
// moves it, as the arrow keys do.
TEST_P(PurchaseFrameTest, DeletingALineByKeyFollowsAClickOnIt)
{
    storeOrder("K1", 3);
    TFormCG_DHD w(nullptr, *dm, false);
    // Size and show are needed because the clicks use real cell positions, which a hidden or tiny
    // window does not provide.
    w.resize(1200, 600);
    w.show();
    open(w, "K1");
    // Pending layout events are handled first, so the cell rectangles are final when the mouse
    // position is worked out.
    QCoreApplication::processEvents();
    QTableView* view = w.grid().view();
    // The click lands in the middle of the YPMC cell. An ASSERT inside a lambda leaves only the
    // lambda, so the test goes on after a failure here.
    auto click = [&](int row) {
        const QModelIndex at = view->model()->index(row, w.document().lines().columnIndex("YPMC"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        ASSERT_EQ(w.currentLine(), row);
    };
    click(2);
    key(w, Qt::Key_F8);
    ASSERT_EQ(lines(w), 2);
    // Of the totals 1, 2 and 3 the last was deleted, so row 1 still holds 2.
    EXPECT_EQ(w.document().lines().value(1, "HJ").toDouble(), 2) << "the clicked line went";
    w.navFirstClick();
    click(0);
    key(w, Qt::Key_F8);
    EXPECT_EQ(lines(w), 2) << "a click on the line it stands on does not move the cursor";
    click(1);
    key(w, Qt::Key_F8);
    ASSERT_EQ(lines(w), 1);
    // Deleting the clicked second line leaves the one whose total is 1.
    EXPECT_EQ(w.document().lines().value(0, "HJ").toDouble(), 1);
}

TEST_P(PurchaseFrameTest, TheOrderSavesBeforeItAsksForTheApprovalRight)
{
    storeOrder("R1", 1);
    dm->LoginName = "zs";
    // The list lets the order be opened and saved, but holds neither the approval nor the deletion
    // right, as the two refusals below show.
    dm->BillRights = "'DHD1','DHD2'";
    dm->OtherRights = "'SEE_ALL_DJ','ChangeBillRQ'";
    TFormCG_DHD w(nullptr, *dm, false);
    open(w, "R1");
    ASSERT_TRUE(w.document().isOpen());
    EXPECT_TRUE(w.DateRQ->isEnabled()) << "ChangeBillRQ";
    w.Edit_BZ->setText("审核前");
    w.btOKClick();
    ASSERT_EQ(prompter.count(), 1);
    // Only the beginning is compared, because more text follows it in the message.
    EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有该单据的[审核权]！")) << prompter.last().text.toStdString();
    EXPECT_EQ(db::scalar(conn(), "select BZ from DHD_ZB where ID='R1'").toString(), "审核前") << "saved first";
    // The note was stored but the approval flag was not, so a refused approval undoes nothing of
    // the save before it.
    EXPECT_EQ(db::scalar(conn(), "select SH from DHD_ZB where ID='R1'").toString(), "F");

    // Without ChangeBillRQ the date stays as it is; without Delete the document stays.
    dm->OtherRights = "'SEE_ALL_DJ'";
    // The changed rights take effect at the next load, without a new window. R2 is unused, so this
    // is a new order.
    open(w, "R2");
    EXPECT_FALSE(w.DateRQ->isEnabled());
    prompter.clear();
    open(w, "R1");
    w.tbDeleteClick();
    EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有该单据的[删除权]！"));
    // The refusal must come before anything is removed, so the order is still counted in the
    // table.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DHD_ZB where ID='R1'").toInt(), 1);
}

// 新增 only offers the next number: windows closed unsaved use up none, the first save draws it,
// and when another workstation drew it meanwhile the save takes the next and the box shows it.
TEST_P(PurchaseFrameTest, ANewDocumentTakesItsNumberAtItsFirstSave)
{
    // The head is made of the session date 240506, the operator code E0 and the machine code 01.
    // Four digits of the running number follow, as in 240506E0010001.
    const QString head = "240506E001";
    // With no counter row the result is an invalid value, which is how the test tells "nothing
    // drawn" from a number.
    auto counter = [&] { return db::scalar(conn(), "select LSH from GG_LSH where DJLX='DHD'"); };
    // Two windows with two clicks each make four offers, and all must show 0001 because an offer
    // does not move the counter.
    for (int i = 0; i < 2; ++i) {
        TFormCG_DHD w(nullptr, *dm, false);
        w.tbADDClick();
        w.tbADDClick();
        EXPECT_EQ(w.Edit_ID->text(), head + "0001");
    }
    EXPECT_FALSE(counter().isValid()) << "nothing drawn";

    TFormCG_DHD w(nullptr, *dm, false);
    // Messages are cleared after the order is filled, so the comparison covers the save alone and
    // fails if a second message appears.
    auto saveNew = [&](const char* note) {
        w.tbADDClick();
        w.document().lines().setValue(0, "YPBM", "Y1");
        w.document().lines().setValue(0, "SL", 3);
        w.Edit_BZ->setText(QString::fromUtf8(note));
        prompter.clear();
        w.tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    };
    saveNew("一");
    EXPECT_EQ(w.Edit_ID->text(), head + "0001");
    EXPECT_EQ(counter().toInt(), 1);

    w.tbADDClick();
    EXPECT_EQ(w.Edit_ID->text(), head + "0002");
    // A connection of its own plays the other workstation. It draws with the same operator,
    // machine and date, so both compete for the same number.
    auto other = database().connect();
    NumberingContext theirs{*other, "E0", "", "01", QDate(2024, 5, 6)};
    ASSERT_EQ(Numbering::NewBillNumber(theirs, "DHD"), head + "0002");
    saveNew("二");
    EXPECT_EQ(w.Edit_ID->text(), head + "0003");
    EXPECT_EQ(w.document().currentId(), head + "0003");
    EXPECT_FALSE(w.document().isNew());
    EXPECT_EQ(db::scalar(conn(), "select BZ from DHD_ZB where ID=:id", {{"id", head + "0003"}}).toString(), "二");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DHD_MX where ID=:id", {{"id", head + "0003"}}).toInt(), 1);
    // Two orders are stored but the counter stands at 3, because number 0002 was drawn by the
    // other connection without an order being saved under it.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DHD_ZB").toInt(), 2);
    EXPECT_EQ(counter().toInt(), 3);
}

TEST_P(PurchaseFrameTest, SaveDeleteAndTheCloseQuestion)
{
    TFormCG_DHD w(nullptr, *dm, false);
    w.tbADDClick();
    // The number is already shown before anything is stored; the save below is what writes the
    // order.
    const QString id = w.Edit_ID->text();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(w.document().isNew());
    w.document().lines().setValue(0, "YPBM", "Y1");
    w.document().lines().setValue(0, "SL", 3);
    w.Edit_BZ->setText("急");
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(db::scalar(conn(), "select BZ from DHD_ZB").toString(), "急");
    EXPECT_EQ(db::scalar(conn(), "select LSH from GG_LSH where DJLX='DHD'").toInt(), 1) << "the counter keeps the number";

    // Unsaved changes: No keeps the window; Yes lets it close.
    prompter.clear();
    // Changing a quantity after the save makes the order unsaved again, which is what triggers the
    // question on closing.
    w.document().lines().setValue(0, "SL", 4);
    prompter.answerNo();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(prompter.last().text, "数据还没有保存，您确信要退出吗？");
    EXPECT_EQ(prompter.last().caption, "提示");

    prompter.clear();
    // The answer is queued before the click. With No the order must still be in the table.
    prompter.answerNo();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要删除该单吗?"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DHD_ZB").toInt(), 1);
    prompter.answerYes();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.texts().last(), "删除成功！");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DHD_ZB").toInt(), 0);
    EXPECT_TRUE(w.Edit_ID->text().isEmpty());
    prompter.clear();
    // Deleting leaves the window empty with nothing unsaved, so it closes without asking.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(prompter.count(), 0);
}

// After 新增, by its button or its key, what is typed next goes into the new document's first line,
// not onto the end of its number.
TEST_P(PurchaseFrameTest, TypingAfterNewGoesIntoTheFirstLine)
{
    // The lambdas capture nothing, so they convert to plain function pointers and both ways of
    // adding can stand in one table.
    const struct {
        const char* how;
        void (*add)(TFormCG_DHD& w);
    } ways[] = {
        {"button", [](TFormCG_DHD& w) { QTest::mouseClick(w.toolbar->widgetForAction(w.tbADD), Qt::LeftButton); }},
        {"Alt+A", [](TFormCG_DHD& w) { testkit::PressNew(w); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        TFormCG_DHD w(nullptr, *dm, false);
        // QApplication::focusWidget gives a widget only while one of the program's windows is
        // active, so the test stops here if activation fails.
        ASSERT_TRUE(testkit::ShowActive(w));
        // Starting in the number box makes the move visible: without it the focus might have been
        // in the grid already.
        w.Edit_ID->setFocus();
        way.add(w);
        const QString id = w.Edit_ID->text();
        ASSERT_FALSE(id.isEmpty());
        ASSERT_TRUE(w.document().isNew());
        EXPECT_EQ(QApplication::focusWidget(), w.grid().view());
        // The keys go to whatever has the focus, not to a named widget. Had it stayed in the
        // number box, Y1 would be appended to the number.
        testkit::TypeIntoFocus("Y1", Qt::Key_Return);
        EXPECT_EQ(w.Edit_ID->text(), id);
        EXPECT_TRUE(w.document().isNew()) << "the new document stays";
        EXPECT_EQ(w.document().lines().value(0, "YPBM").toString(), "Y1");
        EXPECT_EQ(w.document().lines().value(0, "YPMC").toString(), "阿莫西林");
    }
}

// A save refused for an empty header field puts the focus on that field, whether the save button,
// print or export asked for it.
TEST_P(PurchaseFrameTest, ARefusedSaveFocusesTheMissingHeaderField)
{
    TFormCG_DHD w(nullptr, *dm, false);
    w.show();
    // Member pointers let save, print and export run the same checks, since print and export have
    // to save first.
    const struct {
        const char* column;
        QWidget* box;
        const char* message;
        void (TFormCG_DHD::*save)();
    } cases[] = {
        {"DWBM", w.Edit_DWBM, "请先填写[供货商]！", &TFormCG_DHD::tbSaveClick},
        {"BMBM", w.cbBM, "请先填写[部门]！", &TFormCG_DHD::tbSaveClick},
        {"JBRBM", w.cbYG, "请先填写[采购人]！", &TFormCG_DHD::tbPrintClick},
        {"JSFSBM", w.cbJSFS, "请先填写[结算方式]！", &TFormCG_DHD::tbDCClick},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // F1 to F4 are separate numbers, so every case begins with a new order whose header is
        // filled from the defaults.
        open(w, QStringLiteral("F%1").arg(++n));
        ASSERT_TRUE(w.document().isNew());
        // The line is complete, so the blanked header column is the one thing the save can object
        // to.
        w.document().lines().setValue(0, "YPBM", "Y1");
        w.document().lines().setValue(0, "SL", 1);
        w.document().setHeaderValue(c.column, QVariant());
        // The focus is parked elsewhere, so finding it on the expected box proves that the refusal
        // moved it.
        w.Edit_ID->setFocus();
        prompter.clear();
        (w.*c.save)();
        EXPECT_EQ(prompter.texts(), QStringList({QString::fromUtf8(c.message)}));
        // The window's own focusWidget is asked, which answers even when the window is not the
        // active one.
        EXPECT_EQ(w.focusWidget(), c.box);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from DHD_ZB").toInt(), 0);
    }
}

// A supplier's certificates must be valid on the date in the date box, also before it was saved.
TEST_P(PurchaseFrameTest, TheSuppliersCertificatesAreTestedOnTheDateBoxsDay)
{
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('G2', '乙供货商', 1, 'T', 'PD1', 'E1')");
    // This certificate ends on 2024-05-10 and carries an approver's name, so the date is what
    // decides between the two cases.
    db::exec(conn(), "insert into GSP_FirstEnterprise (DWBM, XQ0, SHR) values ('G2', '2024-05-10', '李四')");
    const struct {
        QDate day;
        const char* supplier;  // the header's supplier after the entry
        QStringList messages;
    } cases[] = {
        {QDate(2024, 5, 20), "G1", {"该单位的[食品流通许可证]已经过期！"}},
        {QDate(2024, 5, 3), "G2", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        // The session date is put on the other side of the expiry from the box's date. For the
        // 20th the session is the 6th, when the certificate still holds; for the 3rd it is the
        // 12th, when it has run out. Testing the session date would give the opposite result in
        // both cases.
        dm->SessionDate = c.day < QDate(2024, 5, 10) ? QDate(2024, 5, 12) : QDate(2024, 5, 6);
        TFormCG_DHD w(nullptr, *dm, false);
        // C1 is not saved in either pass, so it opens as a new order both times, with G1 as its
        // supplier.
        open(w, "C1");
        ASSERT_EQ(w.Edit_DWBM->text(), "G1");
        w.DateRQ->setDate(c.day);
        prompter.clear();
        w.Edit_DWBM->setText("G2");
        w.Edit_DWBMExit();
        EXPECT_EQ(prompter.texts(), c.messages);
        // A refused supplier leaves the previous one, G1, in the header.
        EXPECT_EQ(w.document().headerValue("DWBM").toString(), c.supplier);
    }
}

// A medicine entered before the supplier or the department is refused with the focus on that box,
// typed into the code cell or picked (command 402).
TEST_P(PurchaseFrameTest, AMedicineWithoutSupplierOrDepartmentFocusesTheBox)
{
    testkit::PickerScript drugs("TFormChoiceYP");
    // The script would deliver a code if the picker opened, so an empty line below shows that it
    // was not reached.
    drugs.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y1"}; };
    TFormCG_DHD w(nullptr, *dm, false);
    w.show();
    const struct {
        const char* column;
        QWidget* box;
        const char* message;
        bool picked;
    } cases[] = {
        {"DWBM", w.Edit_DWBM, "请先填写[供货商]！", false},
        {"BMBM", w.cbBM, "请先填写[部门]！", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        open(w, QStringLiteral("M%1").arg(++n));
        w.document().setHeaderValue(c.column, QVariant());
        // The focus starts in the grid, so reaching the supplier or department box must be the
        // work of the refusal.
        w.grid().view()->setFocus();
        prompter.clear();
        if (c.picked) {
            EXPECT_TRUE(w.RunCommand(402));
        } else {
            RowSetModel* model = w.grid().model();
            // Writing through the model with the edit role is what a cell editor does when it
            // commits, so this stands for typing the code.
            model->setData(model->index(0, w.document().lines().columnIndex("YPBM")), "Y1", Qt::EditRole);
        }
        EXPECT_EQ(prompter.texts(), QStringList({QString::fromUtf8(c.message)}));
        EXPECT_EQ(w.focusWidget(), c.box);
        // The check comes before the picker, so the user is not made to choose a medicine that
        // would then be refused.
        EXPECT_EQ(drugs.runs, 0);
        EXPECT_TRUE(w.document().lines().value(0, "YPBM").toString().isEmpty());
    }
}

// A quantity typed into a cell whose editor is still open when the toolbar saves (or the window
// closes) is part of what is saved (or asked about).
TEST_P(PurchaseFrameTest, ACellStillBeingEditedIsSavedAndAskedAbout)
{
    storeOrder("E1", 2);
    TFormCG_DHD w(nullptr, *dm, false);
    w.show();
    // The window is made active so that the cell editor can take the keyboard focus.
    QApplication::setActiveWindow(&w);
    open(w, "E1");
    // No Return or Tab is sent, so the text stays in the open editor and has not reached the
    // document when the lambda ends.
    auto typeWithoutLeaving = [&](int row, const char* field, const QString& text) {
        QTableView* view = w.grid().view();
        const QModelIndex at = view->model()->index(row, w.document().lines().columnIndex(field));
        QWidget* editor = testkit::OpenCellEditor(view, at);
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, text);
    };
    typeWithoutLeaving(0, "SL", "5");
    // The action is triggered as the toolbar does it, which does not by itself take the focus out
    // of the cell.
    w.tbSave->trigger();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(db::scalar(conn(), "select SL from DHD_MX where ID='E1' and NB=1").toDouble(), 5);
    EXPECT_EQ(db::scalar(conn(), "select JE from DHD_MX where ID='E1' and NB=1").toDouble(), 5);
    EXPECT_EQ(db::scalar(conn(), "select ZJE from DHD_ZB where ID='E1'").toDouble(), 7);

    typeWithoutLeaving(1, "SL", "7");
    prompter.clear();
    prompter.answerNo();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(prompter.texts(), QStringList({"数据还没有保存，您确信要退出吗？"}));
    // The typed 7 was taken over before the question was asked, so answering No loses nothing.
    EXPECT_EQ(w.document().lines().value(1, "SL").toDouble(), 7);
}

TEST_P(PurchaseFrameTest, GridEntryPricesTheLineAndRefusesBadText)
{
    TFormCG_DHD w(nullptr, *dm, false);
    open(w, "G1");
    RowSetModel* model = w.grid().model();
    const int code = w.document().lines().columnIndex("YPBM");
    const int qty = w.document().lines().columnIndex("SL");
    const int js = w.document().lines().columnIndex("JS");
    // False from setData is therefore no sign of failure in the code column; the line itself shows
    // whether the medicine was entered.
    EXPECT_FALSE(model->setData(model->index(0, code), "Y1", Qt::EditRole)) << "the entry writes the line, not the edit";
    EXPECT_EQ(w.document().lines().value(0, "YPBM").toString(), "Y1");
    ASSERT_TRUE(model->setData(model->index(0, qty), "2", Qt::EditRole));
    // Quantity 2 at Y1's price of 10 gives 20, and the header total follows at once.
    EXPECT_EQ(w.document().lines().value(0, "JE").toDouble(), 20);
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 20);
    // Text that is no number is refused with a message and the earlier quantity of 2 stays.
    EXPECT_FALSE(model->setData(model->index(0, qty), "abc", Qt::EditRole));
    EXPECT_EQ(w.document().lines().value(0, "SL").toDouble(), 2);
    EXPECT_EQ(prompter.count(), 1) << "the text check told why";
    prompter.clear();
    EXPECT_FALSE(model->setData(model->index(0, js), "1", Qt::EditRole)) << "no package size: JS is ignored";
    EXPECT_EQ(prompter.count(), 0);
}

// The code cell's "...": the medicine picker with the supplier first, its code entered into the
// clicked line; an approved document shows no button.
TEST_P(PurchaseFrameTest, TheCodeCellsButtonPicksTheMedicineIntoItsLine)
{
    testkit::PickerScript drugs("TFormChoiceYP");
    drugs.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y1"}; };
    TFormCG_DHD w(nullptr, *dm, false);
    w.resize(1200, 600);
    w.show();
    open(w, "G1");
    QCoreApplication::processEvents();
    RowSetModel* model = w.grid().model();
    const QModelIndex cell = model->index(0, w.document().lines().columnIndex("YPBM"));
    // The rectangle is in the viewport's coordinates and empty when the cell shows no button, so
    // its centre is used after the check.
    const QRect button = w.grid().ellipsisRect(cell);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(w.grid().view()->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(drugs.runs, 1);
    EXPECT_EQ(drugs.args.value("Option1").toString(), "G1") << "the supplier comes first";
    EXPECT_EQ(w.document().lines().value(0, "YPBM").toString(), "Y1");
    EXPECT_EQ(w.document().lines().value(0, "YPMC").toString(), QStringLiteral("阿莫西林"));

    // This order is stored as approved from the outset, so the second window shows the locked
    // state directly after loading.
    storeOrder("H2", 1, "T");
    TFormCG_DHD approved(nullptr, *dm, false);
    open(approved, "H2");
    ASSERT_TRUE(approved.document().approved());
    EXPECT_TRUE(approved.grid()
                    .ellipsisRect(approved.grid().model()->index(0, approved.document().lines().columnIndex("YPBM")))
                    .isEmpty());
}

TEST_P(PurchaseFrameTest, PagesOfSevenLinesCarryTheirSubtotal)
{
    storeOrder("P1", 10);
    TFormCG_DHD w(nullptr, *dm, false);
    open(w, "P1");
    // The print values are built from the loaded document, lines included, so the page footers can
    // be worked out without a printer.
    const BillPrintValues values(BillPrintContextOf(*dm), w.document().header(), 0, &w.document().lines(), "采购订货单",
                                 w.document().headerValue("ZHJ").toDouble());
    const QStringList subtotals = testkit::PageFooterTexts(w, values, "XJ=[CurrentXJ] AR=[AllRows]");
    EXPECT_EQ(w.rowsPerPage, 7) << "AllRows 0 gives 7";
    // 1+…+7 on the first page, 8+9+10 on the second.
    EXPECT_EQ(subtotals, QStringList({"XJ=28 AR=7", "XJ=27 AR=7"}));
}

TEST_P(PurchaseFrameTest, PrintSavesThenPrintsItsPages)
{
    storeOrder("P2", 10);
    // With the preview off, the print click goes straight to the output and no preview window
    // waits for a user.
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='DHD'");
    QTemporaryDir dir;
    // CurrentPrinter hands out shared settings by reference, so a copy is kept to put them back
    // after printing into a file.
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("order.pdf");
    TFormCG_DHD w(nullptr, *dm, false);
    open(w, "P2");
    // The changed note is not saved by the test itself, so finding it in the table shows that
    // printing saved first.
    w.Edit_BZ->setText("打印前改的");
    w.tbPrintClick();
    // Restored before the checks, since a failing ASSERT leaves the test at once and would let
    // later tests print into this file.
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    EXPECT_EQ(db::scalar(conn(), "select BZ from DHD_ZB where ID='P2'").toString(), "打印前改的") << "saved first";
    // Ten lines at seven to a page need two pages.
    ASSERT_EQ(testkit::PdfPageCount(dir.filePath("order.pdf")), 2);
    const QStringList pages = testkit::PdfPageTexts(dir.filePath("order.pdf"));
    EXPECT_TRUE(pages.value(0).contains("采购订货单"));
    EXPECT_TRUE(pages.value(1).contains("第2页")) << pages.value(1).toStdString();
}

// As with any TEST_P suite, the window tests run only through this instantiation.
INSTANTIATE_BOTH_KINDS(PurchaseFrameTest);
