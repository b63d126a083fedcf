/*
 * Drives the receipt, payment, income and expense windows against a real database connection,
 * working their handlers, commands and keys and then checking what they said, what the document
 * holds and what was stored. A step normally opens a document by number, enters a partner and
 * amounts, then saves, approves or takes back the approval. Results are read from three places:
 * the message texts gathered by prompter, the values of the open document, and the source and
 * balance rows. The fixture supplies one partner with open deliveries of 60, 30 and 50, so many
 * expected figures derive from their sum of 140. Message texts are compared as whole lists, so a
 * step clears prompter before the action it judges.
 */
#include "JS_SKDForm.h"
#include "JS_SRDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "CellEditor.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "db/Db.h"
#include "PdfText.h"
#include "print/CurrentPrinter.h"
#include "SettlementWindows.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"
#include "ui/XlsxReader.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// Base data and helpers shared by the tests below. Partner C1 starts with a balance of 150 while
// its listed deliveries come to 140, so a receipt of 100 leaves 50 on the partner but 40 on the
// deliveries. Changing any of these seed amounts shifts expected figures throughout the tests.
class MoneyWindowsTest : public testkit::DataModuleTest {
protected:
    // The base class prepares first, because everything after it works through dm and conn(). The
    // settings name method 01 as the default, which is the row new documents are expected to open
    // with.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        dm->Settings.JSFS = "01";
        // The methods table is emptied so that it holds exactly the two rows inserted next. The
        // other tables are only added to, so their codes must not collide with rows already there.
        db::exec(conn(), "delete from BM_JSFS");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, KMBM, KMQC, KM1BM, QY_FLAG) values "
                         "('01', '现金', 0, '1001', '库存现金', '1001', 'T'), ('02', '银行', 1, '1002', '银行存款', '1002', 'T')");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '财务部', '*', 0, '自营', 'T'), "
                         "('D2', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E1', '王五', 'T', 'D1', '结算岗')");
        // Both short codes begin with KH, so typing KH matches two partners while KHJ or KHY
        // matches one. C1 carries a department and a contact person and C2 carries neither, which
        // separates the two ways a document gets its department.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, LLBM, LLR, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) values "
                         "('C1', '客户甲', 'KHJ', 2, 'D1', 'E1', 150, 0, 0, 0, 150), ('C2', '客户乙', 'KHY', 2, '', '', 0, 0, 0, 0, 0)");
        // The one bound value fills both YJS and WJS while EJS is 0, so each delivery starts
        // wholly open. Settling moves money from WJS to EJS and keeps their sum: 50 open with 10
        // taken becomes 10 and 40.
        for (const auto& [id, rq, open] : {std::tuple{"XSD1", "2024-03-01", 60.0}, std::tuple{"XSD2", "2024-03-02", 30.0},
                                           std::tuple{"XSD3", "2024-03-03", 50.0}})
            db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, BMBM, SH, YJS, EJS, WJS) values (:id, :rq, 'C1', 'D1', 'T', :w, 0, :w)",
                     {{"id", id}, {"rq", QString(rq) + " 00:00:00"}, {"w", open}});
    }
    // Writes a cell the way a grid editor does, through the view's model with the edit role, so
    // the reactions attached to an edit run too. The result of setData is not checked here; a
    // caller that depends on the value has to look at the document afterwards.
    static void type(TGoodsDocumentForm& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        model->setData(model->index(row, w.document().lines().columnIndex(field)), text, Qt::EditRole);
    }
    // Imitates a user's edit without needing focus. The order matters: QLineEdit::setText clears
    // the modified flag, so the flag is set after it, and editingFinished is emitted by hand
    // because setText does not emit it.
    static void enter(QLineEdit* box, const QString& text)
    {
        box->setText(text);
        box->setModified(true);
        Q_EMIT box->editingFinished();
    }
    // Calls the number box's exit handler directly, as if the user had left the box. A stored
    // number loads that document; a number not yet stored starts a new one, which the tests
    // confirm through isNew().
    static void open(TGoodsDocumentForm& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    // Gives the settled and open amounts of the deliveries as one string, for example XSD1:60/0
    // for one fully settled. The ordering by ID keeps the string stable, so one comparison covers
    // every source row.
    QString sources()
    {
        QStringList out;
        db::Query q(conn(), "select ID, EJS, WJS from XSD_ZB order by ID");
        q.exec();
        while (q.next())
            out << QString("%1:%2/%3").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble());
        return out.join(' ');
    }
    // The column name is spliced into the statement because SQL parameters can stand for values
    // but not for names; callers pass fixed literals. QString::number drops trailing zeros, so 50
    // reads as 50 here while the window's labels show 50.00.
    QString balance(const char* column)
    {
        return QString::number(db::scalar(conn(), QString("select %1 from BM_WLDW where BM='C1'").arg(column)).toDouble());
    }
};

}  // namespace

// The receipt window: the partner lists its open items, the automatic allocation spreads the amount
// received, approval settles and unapproval lists the open items again.
TEST_P(MoneyWindowsTest, AReceiptCollectsAutomaticallyAndIsTakenBack)
{
    TFormJS_SKD w(nullptr, *dm, false);
    open(w, "R1");
    ASSERT_TRUE(w.document().isNew());
    EXPECT_EQ(w.document().side(0).count(), 1) << "the default method's settlement line at once";

    prompter.clear();
    enter(w.DBEdit_DW, "NOBODY");
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的往来单位！"});
    EXPECT_TRUE(w.document().headerValue("DWBM").toString().isEmpty());

    // KHJ is the short code of C1, not its code, and the lookup resolves it. The partner then
    // brings its department D1 and its contact, whose name is read from the employee row E1.
    enter(w.DBEdit_DW, "KHJ");
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "C1");
    EXPECT_EQ(w.document().headerValue("BMBM").toString(), "D1");
    EXPECT_EQ(w.document().headerValue("JBRMC").toString(), "王五");
    EXPECT_EQ(w.stYINSYE->text(), "150.00");
    ASSERT_EQ(w.document().lines().count(), 3);
    // An empty text keeps the partner.
    enter(w.DBEdit_DW, "");
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "C1");
    ASSERT_EQ(w.document().lines().count(), 3);

    enter(w.DBEdit_SS, "100");
    // The amount is used up in listing order: 60 covers the first line and leaves 40, 30 covers
    // the second and leaves 10, and the third takes those 10 out of its open 50.
    w.tbAuto->trigger();
    QStringList taken;
    for (int r = 0; r < 3; ++r)
        taken << QString::number(w.document().lines().value(r, "XJS").toDouble());
    EXPECT_EQ(taken, QStringList({"60", "30", "10"}));
    EXPECT_EQ(w.stSKHJ->text(), "100.00");

    // A line typed above its open amount stops the approval on it.
    type(w, 2, "XJS", "50.01");
    // One cent above the open 50 is enough to refuse. The refusal also moves the current line to
    // the offending row, counted from 0, and the row is typed back to 10 so that the lines again
    // match the 100 received.
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"当前行的[本次收款]大于[未结算金额]！"});
    EXPECT_EQ(w.currentLine(), 2);
    type(w, 2, "XJS", "10");

    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    // Third delivery: 10 of 50 settled leaves 40 open. The partner's balance falls by the whole
    // 100, from 150 to 50, and the window's label must be refreshed from the posted value.
    EXPECT_EQ(sources(), "XSD1:60/0 XSD2:30/0 XSD3:10/40");
    EXPECT_EQ(balance("YINSYE"), "50");
    EXPECT_EQ(w.stYINSYE->text(), "50.00");
    EXPECT_FALSE(w.CheckBox2->isVisible() && w.CheckBox2->isVisibleTo(&w));

    prompter.clear();
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(sources(), "XSD1:0/60 XSD2:0/30 XSD3:0/50");
    EXPECT_EQ(balance("YINSYE"), "150");
    ASSERT_EQ(w.document().lines().count(), 3) << "the open items listed again";
    // The listing is rebuilt from the sources, not restored from the receipt, so the earlier
    // allocation of 60, 30 and 10 is gone and the amounts are null. Allocation has to run again
    // before the next approval.
    EXPECT_TRUE(w.document().lines().value(0, "XJS").isNull());
    EXPECT_EQ(w.document().lines().value(2, "XH").toInt(), 3);

    // Allocated again over the lines listed afresh, it approves again.
    enter(w.DBEdit_SS, "0");
    // With 0 received the allocation works the other way round: it fills every line with its open
    // amount, 60 + 30 + 50, and writes the sum of 140 back as the amount received.
    w.tbAuto->trigger();
    EXPECT_EQ(w.DBEdit_SS->text(), "140.00") << "nothing received: every line in full";
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(sources(), "XSD1:60/0 XSD2:30/0 XSD3:50/0");
    // This receipt was already stored once by the first approval. Three rows, not six, show that
    // storing it again replaces its lines instead of adding to them.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from SKD_MX where ID='R1'").toInt(), 3);
}

// After 新增 the partner is typed in at once: the keys do not run on into the new number.
TEST_P(MoneyWindowsTest, TypingAfterNewNamesThePartner)
{
    TFormJS_SKD w(nullptr, *dm, false);
    // Keys go to whichever widget has the focus, so the window must really be active before
    // anything is typed.
    ASSERT_TRUE(testkit::ShowActive(w));
    const QString id = testkit::PressNew(w);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(w.document().isNew());
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit_DW);
    // Had the focus stayed in the number box, these letters would have altered the number. The
    // unchanged id and the resolved partner together show where they landed.
    testkit::TypeIntoFocus("KHJ", Qt::Key_Tab);
    EXPECT_EQ(w.Edit_ID->text(), id);
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "C1");
    EXPECT_EQ(w.document().lines().count(), 3) << "the partner's open items";
}

// The on-behalf box lists every department; the advance box lists nothing.
TEST_P(MoneyWindowsTest, TheBoxesChooseWhatIsListed)
{
    // C1's own department is D1, so moving one delivery to D2 makes the box matter: two lines are
    // listed while it is clear and three once it is ticked.
    db::exec(conn(), "update XSD_ZB set BMBM='D2' where ID='XSD3'");
    TFormJS_SKD w(nullptr, *dm, false);
    w.CheckBox2->setChecked(false);
    open(w, "R1");
    enter(w.DBEdit_DW, "C1");
    EXPECT_EQ(w.document().lines().count(), 2);
    // click() is used rather than setChecked() because it also emits clicked, as a user's click
    // does; setChecked() emits only toggled.
    w.CheckBox2->click();
    EXPECT_EQ(w.document().lines().count(), 3);
    w.CheckBox1->click();
    EXPECT_EQ(w.document().lines().count(), 0);
    EXPECT_EQ(w.document().headerValue("BJ").toString(), "T");
    EXPECT_FALSE(w.DBEdit_TJ->isEnabled());
    // An advance has no lines to settle, so the approval does not measure 500 against a line
    // total. The whole amount goes to YUSYE, which started at 0.
    enter(w.DBEdit_SS, "500");
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(balance("YUSYE"), "500");
    EXPECT_TRUE(w.btJSLC->isEnabled()) << "an advance has its settlement history";
}

// The payment window is the receipt's with its own words.
TEST_P(MoneyWindowsTest, ThePaymentWindowSpeaksItsOwnWords)
{
    TFormJS_FKD w(nullptr, *dm, false);
    EXPECT_EQ(w.CheckBox1->text(), "本款是预付款");
    EXPECT_EQ(w.CheckBox2->text(), "本款是代付款");
    // The payment window is reached through the same C++ members as the receipt, yet its object
    // names are its own. Code that finds widgets by object name must therefore use the payment's
    // names here.
    EXPECT_EQ(w.DBEdit_SS->objectName(), "DBEdit_SF");
    EXPECT_EQ(w.stSKHJ->objectName(), "stFKHJ");
    open(w, "P1");
    enter(w.DBEdit_DW, "C1");
    EXPECT_EQ(w.document().lines().count(), 0) << "a customer's deliveries are nothing a payment settles";
    prompter.clear();
    // Neither an amount paid nor a deduction has been entered, and the refusal names both, since
    // either one would give the document something to post.
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写[实付金额]或[调减]呢！"});
}

// The income window: the default method's line at once with 0, then the total; a lowered amount
// received survives reopening; a partner without contacts gives the operator's department.
TEST_P(MoneyWindowsTest, TheIncomeWindowKeepsItsAmountReceived)
{
    // ID holds the path of codes from the top account down, separated by commas, and CC is the
    // depth counted from 0. The deepest account has four codes in its path and depth 3. Its QC is
    // wrapped in blanks on purpose of the later check, which expects the trimmed name, and T6002
    // is disabled so that it must not be listed.
    db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) values "
                     "('T60', 'T60', '收入类', '收入类', '*', '贷', 0, '营业收入', 'T'), "
                     "('T60,T6001', 'T6001', '服务收入', '收入类-服务收入', 'T60', '贷', 1, '营业收入', 'T'), "
                     "('T60,T6001,T600101,T60010101', 'T60010101', '咨询', ' 收入类-服务收入-咨询 ', 'T6001', '贷', 3, '营业收入', 'T'), "
                     "('T60,T6002', 'T6002', '停用', '停用', 'T60', '贷', 1, '营业收入', 'F')");
    TFormJS_SRD w(nullptr, *dm, false);
    QStringList listed;
    // Only accounts starting with T belong to this test; others in the table are passed over.
    // Names are indented by two blanks for each level, so depth 1 gets two and depth 3 gets six.
    for (int r = 0; r < w.accounts().count(); ++r)
        if (w.accounts().value(r, "BM").toString().startsWith('T'))
            listed << w.accounts().value(r, "MC").toString();
    EXPECT_EQ(listed, QStringList({"收入类", "  服务收入", "      咨询"}));

    open(w, "I1");
    ASSERT_TRUE(w.document().isNew());
    ASSERT_EQ(w.document().side(0).count(), 1);
    EXPECT_EQ(w.document().side(0).value(0, "BM").toString(), "01");
    EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 0);

    // C2 has no department or contact of its own, so both fall back to the operator's, D1 and E0.
    enter(w.DBEdit_DW, "KHY");
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "C2");
    EXPECT_EQ(w.document().headerValue("BMBM").toString(), "D1") << "the operator's department";
    EXPECT_EQ(w.document().headerValue("JBRBM").toString(), "E0");
    // The fixture adds E1 to the employees but not E0, so the document is given E1 before it is
    // saved and approved.
    w.document().setHeaderValue("JBRBM", "E1");

    type(w, 0, "KMBM", "T60010101");
    EXPECT_EQ(w.document().lines().value(0, "KMQC").toString(), "收入类-服务收入-咨询");
    // The third code comes out as T600101 although no account with that code is inserted here; it
    // appears only within the path in ID. An account's upper codes therefore do not depend on a
    // row existing for each level.
    EXPECT_EQ(w.document().lines().value(0, "KM3BM").toString(), "T600101") << "three levels of four";
    type(w, 0, "JE", "100");
    EXPECT_EQ(w.DBEdit_ZJE->text(), "100.00");
    EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 100) << "entering lines sets the line's amount";
    EXPECT_EQ(w.document().headerValue("XJS").toDouble(), 100);
    // The amount received is lowered below the total: 100 - 30 leaves 70 unsettled. The settlement
    // row must follow to 30 as well, which the stored JSJE confirms after the save.
    enter(w.DBEdit_XS, "30");
    EXPECT_EQ(w.document().headerValue("WJS").toDouble(), 70);
    EXPECT_EQ(w.document().headerValue("EJS").toDouble(), 30);
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select JSJE from SRD_JS where ID='I1'").toDouble(), 30);

    // A second window reads the document back from the database. If loading derived the amount
    // received from the line total, the box would show 100.00 and the approval would post nothing
    // to the partner instead of 70.
    TFormJS_SRD again(nullptr, *dm, false);
    open(again, "I1");
    EXPECT_EQ(again.DBEdit_XS->text(), "30.00");
    EXPECT_EQ(again.document().headerValue("WJS").toDouble(), 70);
    prompter.clear();
    again.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(QString::number(db::scalar(conn(), "select YINSYE from BM_WLDW where BM='C2'").toDouble()), "70");
    EXPECT_EQ(again.stYINSYE->text(), "70.00") << "the balances after the posting";

    // An unknown account is no line account; a partner typed that matches nothing empties it.
    TFormJS_SRD third(nullptr, *dm, false);
    open(third, "I2");
    type(third, 0, "KMBM", "NOPE");
    EXPECT_TRUE(third.document().lines().value(0, "KMBM").toString().isEmpty());
    enter(third.DBEdit_DW, "C1");
    prompter.clear();
    // Text that matches nothing clears a partner already chosen, and the balance labels with it,
    // whereas the receipt test shows that an empty text keeps the partner.
    enter(third.DBEdit_DW, "NOBODY");
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的往来单位！"});
    EXPECT_TRUE(third.document().headerValue("DWBM").toString().isEmpty());
    EXPECT_TRUE(third.stYINSYE->text().isEmpty());
}

// The expense window: expense accounts, its own words; the only line deleted, the save names the
// missing lines; paid now 30 of 100 raises the payable by 70.
TEST_P(MoneyWindowsTest, TheExpenseWindowRaisesThePayable)
{
    // The accounts differ in LX, which decides the list: the two expense accounts appear and the
    // income account T60 does not.
    db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) values "
                     "('T66', 'T66', '期间费用类', '期间费用类', '*', '借', 0, '期间费用', 'T'), "
                     "('T66,T6601', 'T6601', '差旅费', '期间费用类-差旅费', 'T66', '借', 1, '期间费用', 'T'), "
                     "('T60', 'T60', '收入类', '收入类', '*', '贷', 0, '营业收入', 'T')");
    TFormJS_ZCD w(nullptr, *dm, false);
    EXPECT_EQ(w.DBEdit_XS->objectName(), "DBEdit_XF");
    QStringList listed;
    for (int r = 0; r < w.accounts().count(); ++r)
        if (w.accounts().value(r, "BM").toString().startsWith('T'))
            listed << w.accounts().value(r, "BM").toString();
    EXPECT_EQ(listed, QStringList({"T66", "T6601"}));
    open(w, "E1");
    enter(w.DBEdit_DW, "C1");
    type(w, 0, "KMBM", "T6601");
    type(w, 0, "JE", "100");
    EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 100) << "the first amount on the method's row";
    w.navDeleteClick();
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写费用明细呢！"});
    // The window may stand with no line at all after the deletion and the refused save. A row 0
    // has to exist before type() writes to it, so one is appended only when the document is empty.
    if (w.document().lines().count() == 0)
        w.document().AppendLine();
    type(w, 0, "KMBM", "T6601");
    type(w, 0, "JE", "100");
    enter(w.DBEdit_XS, "30");
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(balance("YINFYE"), "70");
    EXPECT_EQ(w.stYINFYE->text(), "70.00");
}

// The expense window's frame: its focus commands only on an open, unapproved document; approving an
// approved one by number changes nothing; a never-saved number deletes with the notice.
TEST_P(MoneyWindowsTest, TheExpenseFrameActsOnlyInItsState)
{
    // These documents are written straight into the tables, so EA is marked approved without ever
    // having been posted. C1's payable therefore still stands at 0, and a later 0 shows that no
    // posting took place.
    db::exec(conn(), "insert into ZCD_ZB (ID, RQ, DWBM, BMBM, JBRBM, JSFSBM, ZDR, SH, ZJE, XJS, EJS, WJS) values "
                     "('EA', '2024-05-06 00:00:00', 'C1', 'D1', 'E1', '01', '张三', 'T', 100, 40, 40, 60), "
                     "('EU', '2024-05-06 00:00:00', 'C1', 'D1', 'E1', '01', '张三', 'F', 100, 40, 40, 60)");
    db::exec(conn(), "insert into ZCD_MX (ID, XH, KMBM, KMQC, JE) values ('EA', 1, '6601', '费用', 100), ('EU', 1, '6601', '费用', 100)");
    TFormJS_ZCD w(nullptr, *dm, false);
    w.show();
    const struct {
        int command;
        QWidget* target;
    } commands[] = {{121, w.DBEdit_DW}, {322, w.DBEdit_XS}, {341, w.DBLookupComboboxEh_JSFS}, {161, w.cbJBR},
                    {151, w.Edit_ID}};
    for (const char* state : {"", "EU", "EA"}) {
        // Each command starts from a freshly loaded state with the focus in the number box. For EU
        // the focus must reach the target; for the empty state and EA it must not. The row for 151
        // names the number box itself, so it matches in every state simply because nothing moves.
        for (const auto& c : commands) {
            SCOPED_TRACE(QString("%1 %2").arg(state).arg(c.command).toStdString());
            if (QString(state).isEmpty()) {
                w.Edit_ID->clear();
                w.Edit_IDExit();
            } else {
                open(w, state);
            }
            w.Edit_ID->setFocus();
            w.RunCommand(c.command);
            // 151 is no command of this window: the focus stays.
            EXPECT_EQ(w.focusWidget() == c.target, c.target == w.Edit_ID || QString(state) == "EU");
        }
    }
    EXPECT_EQ(w.DBEdit_XS->text(), "40.00") << "the stored amount paid now, loaded";

    prompter.clear();
    // Acts on a document by number with the approval command. EA is already approved, so its
    // unpaid 60 must not be added to the payable, and no message appears. The next call asks for
    // the opposite on the unapproved EU and is equally silent.
    TGoodsDocumentForm::OpenBill(&w, "EA", 1);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(balance("YINFYE"), "0");
    TGoodsDocumentForm::OpenBill(&w, "EU", 2);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();

    // This number has no stored row, yet deleting it still asks first, reports success and leaves
    // the window with no open document.
    open(w, "ENEW");
    ASSERT_TRUE(w.document().isNew());
    prompter.answerYes();
    prompter.clear();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要删除该单吗?", "删除成功！"}));
    EXPECT_FALSE(w.document().isOpen());
}

// Every command of the expense window in the three states: the frame's four act always, the
// rest only on an open, unapproved document; 801 not at the lines' start.
TEST_P(MoneyWindowsTest, TheExpenseHotKeysByState)
{
    db::exec(conn(), "insert into ZCD_ZB (ID, RQ, DWBM, BMBM, JBRBM, JSFSBM, ZDR, SH, ZJE, XJS, EJS, WJS) values "
                     "('EA', '2024-05-06 00:00:00', 'C1', 'D1', 'E1', '01', '张三', 'T', 100, 40, 40, 60), "
                     "('EU', '2024-05-06 00:00:00', 'C1', 'D1', 'E1', '01', '张三', 'F', 100, 40, 40, 60)");
    db::exec(conn(), "insert into ZCD_MX (ID, XH, KMBM, KMQC, JE) values ('EA', 1, '6601', '费用', 100), "
                     "('EU', 1, '6601', '费用', 60), ('EU', 2, '6602', '费用', 40)");
    // The scripted picker is cancelled whenever it opens, so it changes no partner. Its run
    // counter is what proves that command 401 opened it.
    testkit::PickerScript picker("TFormChoiceWldw");
    picker.ok = false;
    TFormJS_ZCD w(nullptr, *dm, false);
    w.show();
    // Puts the window into one of three states: no document, unapproved or approved. It finishes
    // with the focus in the number box, so a command that does nothing leaves it there.
    const auto load = [&](const QString& state) {
        if (state.isEmpty()) {
            w.Edit_ID->clear();
            w.Edit_IDExit();
        } else {
            w.OpenNumber(state);
        }
        w.Edit_ID->setFocus();
    };
    // One row per command: where the focus should go, and whether that holds in every state. A
    // null target means the command moves no focus and the number box keeps it.
    const struct {
        int command;
        QWidget* target;
        bool always;
    } focus[] = {{101, w.Edit_ID, true},          {102, w.DateRQ, false},    {111, w.cbBM, false},
                 {121, w.DBEdit_DW, false},       {161, w.cbJBR, false},     {322, w.DBEdit_XS, false},
                 {341, w.DBLookupComboboxEh_JSFS, false}, {352, w.Edit_BZ, false}, {361, w.grid().view(), false},
                 {401, w.DBEdit_DW, false},       {151, nullptr, false},     {331, nullptr, false}};
    for (const char* state : {"", "EU", "EA"}) {
        for (const auto& c : focus) {
            SCOPED_TRACE(QString("%1 %2").arg(state).arg(c.command).toStdString());
            load(state);
            // The counter keeps growing over the whole loop, so each case compares it with its own
            // starting value.
            const int runs = picker.runs;
            prompter.clear();
            w.RunCommand(c.command);
            const bool acts = c.always || QString(state) == "EU";
            // The focus may rest on an inner child of a compound widget such as a date box, combo
            // box or grid, so the check accepts a descendant of the expected widget as well as the
            // widget itself.
            QWidget* const expected = acts && c.target ? c.target : w.Edit_ID;
            EXPECT_TRUE(w.focusWidget() == expected || expected->isAncestorOf(w.focusWidget()))
                << (w.focusWidget() ? w.focusWidget()->objectName().toStdString() : "none") << " " << expected->isEnabled();
            EXPECT_EQ(picker.runs, runs + (c.command == 401 && acts ? 1 : 0)) << "401 opens the picker";
            EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
        }
    }
    // 361 stands on the account column.
    load("EU");
    w.RunCommand(361);
    EXPECT_EQ(w.grid().columns()[w.grid().view()->currentIndex().column()].field.toUpper(), "KMBM");

    // 701 and 702 step in every state, from the number in the box.
    for (const char* state : {"", "EU", "EA"}) {
        SCOPED_TRACE(state);
        load(state);
        // EB is only typed, never opened, and no such document is stored. It sorts between EA and
        // EU, so stepping forward from it must find EU, which shows that the step works from the
        // text in the box.
        if (!state[0]) {
            w.Edit_ID->setText("EB");
            ASSERT_FALSE(w.document().isOpen());
        }
        if (QString(state) != "EU") {
            w.RunCommand(702);
            EXPECT_EQ(w.Edit_ID->text(), "EU");
            EXPECT_TRUE(w.document().isOpen());
        }
        w.RunCommand(701);
        EXPECT_EQ(w.Edit_ID->text(), "EA");
    }

    // 801: nothing at the lines' start, the current line once moved off it; nothing approved.
    load("EU");
    w.RunCommand(801);
    EXPECT_EQ(w.document().lines().count(), 2);
    // Moving down and back ends on the first line again, but now as a line deliberately stood on.
    // The same command that did nothing before deletes it, and 6602 is left as the first line.
    w.navMoveClick(1);
    w.navMoveClick(-1);
    w.RunCommand(801);
    EXPECT_EQ(w.document().lines().count(), 1);
    EXPECT_EQ(w.document().lines().value(0, "KMBM").toString(), "6602");
    load("EA");
    w.navMoveClick(1);
    w.RunCommand(801);
    EXPECT_EQ(w.document().lines().count(), 1);

    // 501 approves only the unapproved, 502 unapproves only the approved; nothing with no document.
    const struct {
        const char* state;
        int command;
        QStringList said;
    } audit[] = {{"", 501, {}},   {"", 502, {}},          {"EA", 501, {}},
                 {"EU", 502, {}}, {"EU", 501, {"审核通过成功！"}}, {"EU", 502, {"取消审核成功！"}}};
    // The order of the cases matters, since they share the stored EU. It must first refuse 502
    // while unapproved, then be approved by 501, and only then can 502 take the approval back.
    for (const auto& a : audit) {
        SCOPED_TRACE(QString("%1 %2").arg(a.state).arg(a.command).toStdString());
        load(a.state);
        prompter.clear();
        w.RunCommand(a.command);
        EXPECT_EQ(prompter.texts(), a.said);
    }
}

// The expense document's amounts through its window: the default method's row at once with 0 then
// the first amount, paid now 30 of 100, more paid than due refused, no partner no balance, a
// four-level account's three codes, and a reopened document keeping what was paid now.
TEST_P(MoneyWindowsTest, TheExpenseAmountsThroughItsWindow)
{
    db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) values "
                     "('T66', 'T66', '期间费用类', '期间费用类', '*', '借', 0, '期间费用', 'T'), "
                     "('T66,T6601,T660101,T66010101', 'T66010101', '市内', '期间费用类-差旅费-市内', 'T6601', '借', 3, '期间费用', 'T'), "
                     "('T67', 'T67', '损失类', '损失类', '*', '借', 0, '其它损失', 'T')");
    // One expense of 100 with a chosen partner and amount paid now, the message its approval
    // should give, and the partner's payable after it.
    struct Case {
        const char* id;
        const char* partner;
        const char* paidNow;  // nullptr: left as it follows
        QStringList said;
        double payable;       // C1's YINFYE afterwards
    };
    // The payable carries over from case to case. E1 is paid in full and adds nothing, E2 leaves
    // 70 unpaid, E3 is refused and posts nothing, and E4 has 90 unpaid but no partner to owe it
    // to, so 70 stands to the end.
    const Case cases[] = {
        {"E1", "C1", nullptr, {"审核通过成功！"}, 0},
        {"E2", "C1", "30", {"审核通过成功！"}, 70},
        {"E3", "C1", "100.01", {"[本次现付]不能大于[应付金额]！"}, 70},
        {"E4", nullptr, "10", {"审核通过成功！"}, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TFormJS_ZCD w(nullptr, *dm, false);
        open(w, c.id);
        ASSERT_EQ(w.document().side(0).count(), 1) << "the default method's row at once";
        EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 0);
        if (c.partner)
            enter(w.DBEdit_DW, c.partner);
        else
            w.document().setHeaderValue("BMBM", "D1");
        w.document().setHeaderValue("JBRBM", "E1");
        type(w, 0, "KMBM", "T66010101");
        EXPECT_EQ(w.document().lines().value(0, "KMQC").toString(), "期间费用类-差旅费-市内");
        EXPECT_EQ(QStringList({w.document().lines().value(0, "KM1BM").toString(), w.document().lines().value(0, "KM2BM").toString(),
                               w.document().lines().value(0, "KM3BM").toString()}),
                  QStringList({"T66", "T6601", "T660101"}));
        type(w, 0, "JE", "100");
        EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 100) << "the first amount";
        if (c.paidNow)
            enter(w.DBEdit_XS, c.paidNow);
        // With no amount entered, what is paid now follows the total, so the whole 100 counts as
        // paid.
        const double paid = c.paidNow ? QString(c.paidNow).toDouble() : 100;
        // Compared with a tolerance because cents such as 100.01 have no exact binary value. In
        // that case the open amount is -0.01: the box accepts the excess, and only the approval
        // refuses it.
        EXPECT_NEAR(w.document().headerValue("WJS").toDouble(), 100 - paid, 1e-9);
        EXPECT_NEAR(w.document().headerValue("EJS").toDouble(), paid, 1e-9);
        EXPECT_NEAR(w.document().side(0).value(0, "JSJE").toDouble(), paid, 1e-9);
        prompter.clear();
        w.btOKClick();
        EXPECT_EQ(prompter.texts(), c.said);
        EXPECT_EQ(balance("YINFYE"), QString::number(c.payable));
    }
    // Reopened unapproved, the amount paid now and its settlement row stay as stored.
    {
        // Taking back the approval returns the payable from 70 to 0, which is what makes the final
        // 70 evidence of a second posting. The block also destroys this window before another one
        // opens the same document.
        TFormJS_ZCD w(nullptr, *dm, false);
        open(w, "E2");
        prompter.clear();
        w.btNotOKClick();
        ASSERT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    }
    TFormJS_ZCD again(nullptr, *dm, false);
    open(again, "E2");
    EXPECT_FALSE(again.document().approved());
    EXPECT_EQ(again.DBEdit_XS->text(), "30.00");
    EXPECT_EQ(again.document().headerValue("WJS").toDouble(), 70);
    EXPECT_EQ(again.document().side(0).value(0, "JSJE").toDouble(), 30);
    prompter.clear();
    again.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(balance("YINFYE"), "70") << "the stored 70 again, not 0";
}

// Closing a stored expense asks only about header or line changes: the settlement line follows
// the totals, so a change of it alone loses nothing the operator typed.
TEST_P(MoneyWindowsTest, OnlyHeaderOrLineChangesAskOnClosing)
{
    db::exec(conn(), "insert into ZCD_ZB (ID, RQ, DWBM, BMBM, JBRBM, JSFSBM, ZDR, SH, ZJE, XJS, EJS, WJS) values "
                     "('EU', '2024-05-06 00:00:00', 'C1', 'D1', 'E1', '01', '张三', 'F', 100, 40, 40, 60)");
    db::exec(conn(), "insert into ZCD_MX (ID, XH, KMBM, KMQC, JE) values ('EU', 1, '6601', '费用', 100)");
    db::exec(conn(), "insert into ZCD_JS (ID, XH, BM, MC, JSJE) values ('EU', 1, '01', '现金', 40)");
    const struct {
        const char* change;
        bool asks;
    } cases[] = {{"", false}, {"settlement", false}, {"header", true}, {"line", true}};
    // Each case reopens the same stored document in a new window. No change is ever saved, so the
    // cases do not affect one another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        TFormJS_ZCD w(nullptr, *dm, false);
        w.show();
        open(w, "EU");
        ASSERT_FALSE(w.document().isNew());
        ASSERT_EQ(w.document().side(0).count(), 1);
        const QString change = c.change;
        if (change == "settlement")
            w.document().side(0).setValue(0, "JSJE", 41);
        else if (change == "header")
            w.document().setHeaderValue("BZ", "改过");
        else if (change == "line")
            type(w, 0, "JE", "120");
        prompter.clear();
        // An answer is queued only where a question is expected. In the other two cases the first
        // close already has to leave the document closed without asking.
        if (c.asks)
            prompter.answerNo();
        w.close();
        EXPECT_EQ(prompter.texts(), c.asks ? QStringList{"数据还没有保存，您确信要退出吗？"} : QStringList{});
        EXPECT_EQ(w.document().isOpen(), c.asks) << "a No keeps the document open";
        prompter.clear();
        if (c.asks)
            prompter.answerYes();
        // After a No the window and its changes are still there, so it is closed again with a Yes,
        // which lets the case end without an unsaved document.
        w.close();
    }
}

// The expense window loads by the rights: See for a stored one, Add for a new number, SEE_ALL_DJ
// for another maker's.
TEST_P(MoneyWindowsTest, TheExpenseLoadsByTheRights)
{
    db::exec(conn(), "insert into ZCD_ZB (ID, RQ, DWBM, BMBM, JBRBM, JSFSBM, ZDR, SH, ZJE, XJS, EJS, WJS) values "
                     "('MINE', '2024-05-06 00:00:00', 'C1', 'D1', 'E1', '01', '张三', 'F', 100, 40, 40, 60), "
                     "('THEIRS', '2024-05-06 00:00:00', 'C1', 'D1', 'E1', '01', '李四', 'F', 100, 40, 40, 60)");
    dm->LoginName = "zs";
    // The rights do not stand in for one another. A stored document needs ZCD1, another maker's
    // needs SEE_ALL_DJ in addition, and a new number needs ZCD2; SEE_ALL_DJ alone makes up for
    // neither of the other two.
    const struct {
        const char* id;
        const char* billRights;
        const char* otherRights;
        bool shown;
    } cases[] = {
        {"MINE", "'ZCD1','ZCD2'", "", true},       {"MINE", "'ZCD2'", "'SEE_ALL_DJ'", false},
        {"THEIRS", "'ZCD1'", "", false},           {"THEIRS", "'ZCD1'", "'SEE_ALL_DJ'", true},
        {"NEW1", "'ZCD1','ZCD2'", "", true},       {"NEW1", "'ZCD1'", "'SEE_ALL_DJ'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.id, c.billRights, c.otherRights).toStdString());
        dm->BillRights = c.billRights;
        dm->OtherRights = c.otherRights;
        TFormJS_ZCD w(nullptr, *dm, false);
        prompter.clear();
        open(w, c.id);
        EXPECT_EQ(w.document().isOpen(), c.shown);
        EXPECT_EQ(w.Edit_ID->text(), c.shown ? QString(c.id) : QString()) << "a refused number is emptied";
        EXPECT_EQ(prompter.count(), c.shown ? 0 : 1) << prompter.texts().join('|').toStdString();
    }
}

// An unsaved expense exported is saved silently first; the sheet is titled with the company and
// the caption and holds the lines.
TEST_P(MoneyWindowsTest, AnUnsavedExpenseExportsAfterASilentSave)
{
    db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) values "
                     "('T66', 'T66', '期间费用类', '期间费用类', '*', '借', 0, '期间费用', 'T')");
    dm->Settings.DWMC = "康宁大药房";
    TFormJS_ZCD w(nullptr, *dm, false);
    open(w, "EX");
    w.document().setHeaderValue("BMBM", "D1");
    w.document().setHeaderValue("JBRBM", "E1");
    type(w, 0, "KMBM", "T66");
    type(w, 0, "JE", "66");
    QTemporaryDir dir;
    const QString target = dir.filePath("zcd.xlsx");
    // The handler must be in place before the export starts, because the file dialog runs its own
    // event loop and tbDCClick does not return until the dialog is closed.
    testkit::onNextModal([&](QWidget* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target);
        // The call goes through QDialog because accept() is protected in QFileDialog but public in
        // its base. It is virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    prompter.clear();
    w.tbDCClick();
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select ZJE from ZCD_ZB where ID='EX'").toDouble(), 66) << "saved first";
    XlsxWorkbook book;
    XlsxTable table;
    QString error;
    // The written workbook is opened again and judged by its content. The title is the company
    // name from the settings directly followed by the window's caption.
    ASSERT_TRUE(book.Open(target, error)) << error.toStdString();
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), table, error)) << error.toStdString();
    EXPECT_EQ(table.Titles.value(0), "康宁大药房支出单");
    QStringList cells;
    for (const auto& row : table.Rows)
        for (const QVariant& v : row)
            cells << v.toString();
    EXPECT_TRUE(cells.contains("T66")) << cells.join(',').toStdString();
}

// The date of an unapproved expense needs no other right; the income keeps it to ChangeBillRQ.
TEST_P(MoneyWindowsTest, TheExpenseDateNeedsNoRight)
{
    dm->LoginName = "zs";
    // Both windows get their own pair of rights so that each may start a new document. Only
    // OtherRights then decides whether the date can be changed.
    dm->BillRights = "'ZCD1','ZCD2','SRD1','SRD2'";
    dm->OtherRights = "";
    TFormJS_ZCD expense(nullptr, *dm, false);
    open(expense, "E5");
    ASSERT_TRUE(expense.document().isNew());
    EXPECT_TRUE(expense.DateRQ->isEnabled());
    TFormJS_SRD income(nullptr, *dm, false);
    open(income, "I5");
    ASSERT_TRUE(income.document().isNew());
    EXPECT_FALSE(income.DateRQ->isEnabled());
    // The right is granted before a new income window opens its document, so the enabled date is
    // judged on a fresh load.
    dm->OtherRights = "'ChangeBillRQ'";
    TFormJS_SRD allowed(nullptr, *dm, false);
    open(allowed, "I6");
    EXPECT_TRUE(allowed.DateRQ->isEnabled());

    // A member the operator may not see is no match.
    db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX) values ('M1', '会员', 'HYJ1', 3)");
    prompter.clear();
    enter(expense.DBEdit_DW, "M1");
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的往来单位！"});
    EXPECT_TRUE(expense.document().headerValue("DWBM").toString().isEmpty());
    // The same window, still open, now finds the partner it refused a moment ago. The right is
    // looked at on each lookup, not remembered from when the window was made.
    dm->OtherRights = "'HY_SEE'";
    enter(expense.DBEdit_DW, "M1");
    EXPECT_EQ(expense.document().headerValue("DWBM").toString(), "M1");
}

// An unsaved expense printed is saved silently first and printed under its title.
TEST_P(MoneyWindowsTest, AnUnsavedExpensePrintsAfterASilentSave)
{
    // The shipped row, printed without preview.
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='ZCD'");
    db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) values "
                     "('T66', 'T66', '期间费用类', '期间费用类', '*', '借', 0, '期间费用', 'T')");
    QTemporaryDir dir;
    // The printer choice is shared state reached by reference, so a copy is kept while the output
    // goes to a file. It is put back straight after printing; otherwise later prints would aim at
    // a path inside this test's temporary directory, which is removed at its end.
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("expense.pdf");
    TFormJS_ZCD w(nullptr, *dm, false);
    open(w, "EP");
    w.document().setHeaderValue("BMBM", "D1");
    w.document().setHeaderValue("JBRBM", "E1");
    type(w, 0, "KMBM", "T66");
    type(w, 0, "JE", "88");
    prompter.clear();
    w.tbPrintClick();
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    EXPECT_EQ(db::scalar(conn(), "select ZJE from ZCD_ZB where ID='EP'").toDouble(), 88) << "saved first";
    const QString page = testkit::PdfPageTexts(dir.filePath("expense.pdf")).value(0);
    // The shipped layout: the header, the account line and ZJE in figures and capitals.
    for (const char* shown : {"支出单", "单据编号：EP", "T66", "期间费用类", "合计金额：88.00", "捌拾捌元整"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown << "\n" << page.toStdString();
}

// A source settled elsewhere after the receipt was filled: the approval is refused naming the
// amount, and the receipt, read again, stands on that line.
TEST_P(MoneyWindowsTest, ARefusedLineIsTheOneStoodOn)
{
    TFormJS_SKD w(nullptr, *dm, false);
    open(w, "R1");
    enter(w.DBEdit_DW, "C1");
    ASSERT_EQ(w.document().lines().count(), 3);
    enter(w.DBEdit_SS, "0");
    w.tbAuto->trigger();
    w.tbSaveClick();
    // The saved receipt takes 30 from XSD2, of which only 20 is now open. The window still holds
    // the old figures, so the conflict comes to light only when the approval reads the source
    // again.
    db::exec(conn(), "update XSD_ZB set EJS=10, WJS=20 where ID='XSD2'");
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：当前行的[本次收款]大于[未结算金额]！"});
    EXPECT_FALSE(w.document().approved());
    EXPECT_EQ(w.currentLine(), 1);
    // XSD1 comes before the refused line and could have been settled in full, yet it is untouched:
    // an approval settles every line or none.
    EXPECT_EQ(sources(), "XSD1:0/60 XSD2:10/20 XSD3:0/50") << "nothing settled";
}

// The settlement line's amount follows the amount received however it changes (typed, by the
// deduction, by a line); a failed approval, read again, keeps the typed deduction; the source
// dates show as yyyy/MM/dd.
TEST_P(MoneyWindowsTest, AFailedApprovalKeepsTheDeduction)
{
    dm->OtherRights = "'JETJ'";
    TFormJS_SKD w(nullptr, *dm, false);
    open(w, "R1");
    enter(w.DBEdit_DW, "C1");
    ASSERT_EQ(w.document().lines().count(), 3);
    // Reads the settlement row afresh at each call, so the same check can follow every change
    // below.
    const auto settled = [&w] { return w.document().side(0).value(0, "JSJE").toDouble(); };
    EXPECT_EQ(w.grid().cellText(w.grid().view()->model()->index(0, w.document().lines().columnIndex("DJRQ"))), "2024/03/01");
    enter(w.DBEdit_SS, "0");
    w.tbAuto->trigger();
    EXPECT_EQ(settled(), 140);
    // The deduction is taken off what is received: 140 - 15 = 125. The settlement row has to show
    // the same figure.
    enter(w.DBEdit_TJ, "15");
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 125);
    EXPECT_EQ(settled(), 125) << "the deduction lowers what is received";
    // Changing a line starts the sum again from the lines, 60 + 20 + 50 = 130, and drops the
    // deduction to null instead of giving 115. A deduction must therefore be typed after the last
    // change to a line, as happens next: 130 - 10 = 120.
    type(w, 1, "XJS", "20");
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 130);
    EXPECT_TRUE(w.document().headerValue("TJE").isNull());
    EXPECT_EQ(settled(), 130) << "a line's amount";
    enter(w.DBEdit_TJ, "10");
    ASSERT_EQ(w.document().headerValue("ZJE").toDouble(), 120);

    // Settled elsewhere since the listing: the posting refuses, the receipt is read again.
    db::exec(conn(), "update XSD_ZB set EJS=50, WJS=10 where ID='XSD1'");
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：当前行的[本次收款]大于[未结算金额]！"});
    EXPECT_FALSE(w.document().approved());
    EXPECT_EQ(w.document().headerValue("TJE").toDouble(), 10);
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 120);
    EXPECT_EQ(w.DBEdit_TJ->text(), "10.00");
    EXPECT_EQ(w.DBEdit_SS->text(), "120.00");
    EXPECT_EQ(settled(), 120);
    EXPECT_EQ(w.grid().cellText(w.grid().view()->model()->index(0, w.document().lines().columnIndex("DJRQ"))), "2024/03/01");

    // Opened afresh, the receipt's amounts come from its lines again.
    TFormJS_SKD other(nullptr, *dm, false);
    // An ordinary opening adds up the lines, 60 + 20 + 50 = 130, and shows no deduction. This
    // differs from the reading after a failed approval in the first window, which keeps the typed
    // 10 and the 120.
    open(other, "R1");
    EXPECT_EQ(other.document().headerValue("ZJE").toDouble(), 130);
    EXPECT_TRUE(other.document().headerValue("TJE").isNull());
    other.document().Close();
    w.document().Close();
}

// A receipt as the user makes it on a new set: the window from its menu command, 新增 by its key,
// the partner typed, nothing received so the allocation settles every line in full, one line's
// amount typed over, a deduction typed, the approval clicked.
TEST_P(MoneyWindowsTest, AReceiptByKeys)
{
    dm->OtherRights = "'JETJ'";
    // The windows must be registered before one can be created by name. The registry hands back a
    // plain QWidget, which the unique_ptr owns; w is only a typed view of it.
    RegisterSettlementWindows();
    std::unique_ptr<QWidget> window(WindowRegistry::Create("TFormJS_SKD", nullptr));
    auto* w = qobject_cast<TFormJS_SKD*>(window.get());
    ASSERT_TRUE(w);
    ASSERT_TRUE(testkit::ShowActive(*w));
    ASSERT_FALSE(testkit::PressNew(*w).isEmpty());
    testkit::TypeIntoFocus("KHJ", Qt::Key_Tab);
    ASSERT_EQ(w->document().lines().count(), 3);
    w->DBEdit_SS->setFocus();
    testkit::TypeIntoFocus("0", Qt::Key_Return);
    // A QAction is not a widget and cannot be clicked with the mouse, so the toolbar is asked for
    // the button that shows it.
    QTest::mouseClick(w->navigator->widgetForAction(w->tbAuto), Qt::LeftButton);
    EXPECT_EQ(w->DBEdit_SS->text(), "140.00");
    QTableView* view = w->grid().view();
    ASSERT_TRUE(testkit::OpenCellEditor(view, view->model()->index(1, w->document().lines().columnIndex("XJS"))));
    testkit::TypeIntoFocus("20", Qt::Key_Return);
    EXPECT_EQ(w->DBEdit_SS->text(), "130.00") << "the lines' total";
    w->DBEdit_TJ->setFocus();
    testkit::TypeIntoFocus("10", Qt::Key_Return);
    EXPECT_EQ(w->DBEdit_SS->text(), "120.00");
    EXPECT_EQ(w->document().side(0).value(0, "JSJE").toDouble(), 120);
    prompter.clear();
    QTest::mouseClick(w->btOK, Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(sources(), "XSD1:60/0 XSD2:20/10 XSD3:50/0");
    // The queries need no number because this receipt is the one document the test creates. The
    // deduction is stored apart from the settlement row: 130 in lines, 10 deducted, 120 received.
    EXPECT_EQ(db::scalar(conn(), "select TJE from SKD_ZB").toDouble(), 10);
    EXPECT_EQ(db::scalar(conn(), "select JSJE from SKD_JS").toDouble(), 120);
}

// The approve button asks for the right before the receipt is saved: without it nothing is stored.
TEST_P(MoneyWindowsTest, TheReceiptsApprovalRightComesBeforeTheSave)
{
    dm->LoginName = "zs";
    dm->BillRights = "'SKD1','SKD2'";
    dm->DeptRights = "'D1','D2'";
    TFormJS_SKD w(nullptr, *dm, false);
    open(w, "R7");
    enter(w.DBEdit_DW, "C1");
    enter(w.DBEdit_SS, "0");
    w.tbAuto->trigger();
    ASSERT_EQ(w.document().lines().count(), 3);
    prompter.clear();
    w.btOKClick();
    // Only the beginning of the message is compared, since the text continues after it. A single
    // message shows that the refusal came alone, without a notice of a save.
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有该单据的[审核权]！")) << prompter.last().text.toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from SKD_ZB where ID='R7'").toInt(), 0) << "not saved";
    EXPECT_EQ(w.document().lines().count(), 3) << "nothing dropped";

    // The open window is used again with the one added right. The right is checked at the click,
    // so nothing has to be reopened, and the lines kept after the refusal are approved as they
    // stand.
    dm->BillRights = "'SKD1','SKD2','SKD6'";
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(sources(), "XSD1:60/0 XSD2:30/0 XSD3:50/0");
}

// The amount received typed before the partner, the advance box ticked after it, and a receipt
// unapproved: the listing leaves the amount as it stands, and the footers show the lines' total.
TEST_P(MoneyWindowsTest, AListingKeepsTheAmountReceived)
{
    TFormJS_SKD w(nullptr, *dm, false);
    open(w, "R1");
    enter(w.DBEdit_SS, "100");
    enter(w.DBEdit_DW, "C1");
    ASSERT_EQ(w.document().lines().count(), 3);
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 100);
    EXPECT_EQ(w.DBEdit_SS->text(), "100.00");
    // Had the listing reset the amount to 0, the allocation would have filled every line and given
    // 140. With the 100 kept it gives 60, 30 and 10.
    w.tbAuto->trigger();
    QStringList taken;
    for (int r = 0; r < 3; ++r)
        taken << QString::number(w.document().lines().value(r, "XJS").toDouble());
    EXPECT_EQ(taken, QStringList({"60", "30", "10"})) << "100 spread, not every line in full";
    DataGrid& grid = w.grid();
    EXPECT_EQ(grid.columns()[grid.columnOf("DJID")].footer, "合 计");
    EXPECT_EQ(grid.columns()[grid.columnOf("XJS")].footer, "100.00");

    prompter.clear();
    w.btOKClick();
    ASSERT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    prompter.clear();
    w.btNotOKClick();
    ASSERT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(w.document().lines().count(), 3);
    EXPECT_EQ(w.DBEdit_SS->text(), "100.00") << "the amount received still stands";
    EXPECT_EQ(w.document().headerValue("YSE").toDouble(), 0) << "nothing settled now";
    EXPECT_TRUE(w.grid().columns()[w.grid().columnOf("XJS")].footer.isEmpty());
    // The 100 received now stands against lines that add up to 0, so the save is refused until the
    // allocation has been run again.
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"[实收金额]不能大于[收款合计]！"}) << "allocated again first";

    TFormJS_SKD advance(nullptr, *dm, false);
    open(advance, "R2");
    enter(advance.DBEdit_DW, "C1");
    enter(advance.DBEdit_SS, "500");
    // Ticking the box drops the three listed lines but not the 500 typed before it. With no line
    // to settle, the full 500 is counted as open.
    advance.CheckBox1->click();
    EXPECT_EQ(advance.document().lines().count(), 0);
    EXPECT_EQ(advance.document().headerValue("ZJE").toDouble(), 500);
    EXPECT_EQ(advance.document().headerValue("WJS").toDouble(), 500);
    EXPECT_EQ(advance.DBEdit_SS->text(), "500.00");
}

// The income's lines total under the account code's footer.
TEST_P(MoneyWindowsTest, TheIncomeFooterNamesTheTotal)
{
    db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) values "
                     "('T60', 'T60', '收入类', '收入类', '*', '贷', 0, '营业收入', 'T')");
    TFormJS_SRD w(nullptr, *dm, false);
    open(w, "I1");
    type(w, 0, "KMBM", "T60");
    type(w, 0, "JE", "12.5");
    DataGrid& grid = w.grid();
    EXPECT_EQ(grid.columns()[grid.columnOf("KMBM")].footer, "合  计");
    EXPECT_EQ(grid.columns()[grid.columnOf("JE")].footer, "12.50");
}

// Several partners match the typed text and the choice is cancelled: the income takes the first
// match, the receipt keeps its partner; either way the user is back at the partner code.
TEST_P(MoneyWindowsTest, ACancelledChoiceReturnsToThePartnerCode)
{
    testkit::PickerScript list("TFormShowWLDW");
    list.ok = false;
    TFormJS_SRD income(nullptr, *dm, false);
    TFormJS_SKD receipt(nullptr, *dm, false);
    // Pairs each window with its partner box and tells whether a cancelled choice still fills in a
    // partner.
    const struct {
        TMoneyDocumentForm* w;
        QLineEdit* box;
        bool takesOne;
    } cases[] = {{&income, income.DBEdit_DW, true}, {&receipt, receipt.DBEdit_DW, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w->objectName().toStdString());
        c.w->show();
        open(*c.w, "N1");
        ASSERT_TRUE(c.w->document().isNew());
        // The focus is moved away first, so finding it on the partner box at the end shows that
        // the window brought it back.
        c.w->Edit_ID->setFocus();
        const int before = list.runs;
        enter(c.box, "KH");
        EXPECT_EQ(list.runs, before + 1) << "two partners match";
        // Which of the two partners counts as the first match is left open. For the receipt no
        // partner had been chosen before, so keeping its partner means the field stays empty and
        // matches neither code.
        EXPECT_EQ(QStringList({"C1", "C2"}).contains(c.w->document().headerValue("DWBM").toString()), c.takesOne);
        EXPECT_EQ(c.w->focusWidget(), c.box);
    }
}

// The tests above are written with TEST_P, so they run only through an instantiation; without this
// line none of them would be executed.
INSTANTIATE_BOTH_KINDS(MoneyWindowsTest);
