/*
 * Drives the prepaid expense window and the amortisation window through their public widgets and
 * handlers, then checks the document in memory, the prompts shown and the rows stored. The fixture
 * seeds departments, staff, methods and accounts before a test, and its helpers turn typing,
 * opening and choosing into single calls. Data runs from one document to the other: approved FSD
 * lines carry an open amount WTX, a TXD document offers those lines for its department, and
 * approving or unapproving it moves money between ETX and WTX. The order of steps inside a test
 * matters, because later checks build on the rows and amounts left by earlier ones.
 */
#include "JS_FSDForm.h"
#include "JS_TXDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

using namespace settlement;

namespace {

// Departments D1 and D2, the operator E0 and the handler E1 of D1, two methods, the prepaid role
// 1301 with a sub-account and the expense role 6601 with one.
class PrepaidWindowsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base prepares dm and the connection, so it runs before the session values and rows
        // below are set.
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        // The default method of a new document; the first test expects its name and its settlement
        // row without choosing anything.
        dm->Settings.JSFS = "01";
        // Clears the table first, so that codes 01 and 02 are the whole list whatever the base put
        // there.
        db::exec(conn(), "delete from BM_JSFS");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, KMBM, KMQC, KM1BM, QY_FLAG) values "
                         "('01', '现金', 0, '1001', '库存现金', '1001', 'T'), ('02', '银行', 1, '1002', '银行存款', '1002', 'T')");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '财务部', '*', 0, '自营', 'T'), "
                         "('D2', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'D1', '结算岗'), "
                         "('E1', '王五', 'T', 'D1', '结算岗')");
        db::exec(conn(), "delete from GG_KM");
        db::exec(conn(), "insert into GG_KM (ID, KMMC, KMBM) values (1, '待摊费用', '1301'), (2, '营业费用', '6601')");
        // ID holds the path from the top account down, FL the parent's code ('*' at the top) and
        // CC the depth. So 130101 has the path 1301,130101, the parent 1301 and the depth 1.
        db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) values "
                         "('1301', '1301', '待摊费用', '待摊费用', '*', '借', 0, '资产', 'T'), "
                         "('1301,130101', '130101', '房租', '待摊费用-房租', '1301', '借', 1, '资产', 'T'), "
                         "('6601', '6601', '营业费用', '营业费用', '*', '借', 0, '期间费用', 'T'), "
                         "('6601,660101', '660101', '摊销', '营业费用-摊销', '6601', '借', 1, '期间费用', 'T')");
    }
    // Edits a cell through the grid's model with the edit role, so the window's own checks and
    // calculations run. The result of setData is dropped: a refused edit shows only in the value
    // or prompt the test looks at next. The document's column index serves as the model's column.
    static void type(TGoodsDocumentForm& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        model->setData(model->index(row, w.document().lines().columnIndex(field)), text, Qt::EditRole);
    }
    // Setting the text in code does not count as finished editing in Qt, so the exit handler that
    // loads or creates the document is called by hand.
    static void open(TGoodsDocumentForm& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is sent
    // here. A failed ASSERT leaves this helper but not the test that called it.
    static void choose(QComboBox* box, const QString& code)
    {
        const int r = box->findData(code);
        ASSERT_GE(r, 0) << code.toStdString();
        box->setCurrentIndex(r);
        Q_EMIT box->activated(r);
    }
    static QString footer(TGoodsDocumentForm& w, const char* field)
    {
        return w.grid().footerText(w.grid().columnOf(field));
    }
    static QAction* insertAction(TGoodsDocumentForm& w)
    {
        for (QAction* a : w.navigator->actions())
            if (a->objectName() == QLatin1String("navInsert"))
                return a;
        return nullptr;
    }
    // An approved prepaid document of the department, made without a window.
    void approvedPrepaid(const QString& id, const QString& dept, const QList<std::pair<const char*, double>>& lines)
    {
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), PrepaidExpenseKind());
        // An unknown number must give a new document; a number already stored would fail here
        // instead of being changed.
        ASSERT_EQ(d.Load(id), GoodsDocument::LoadResult::Created);
        d.setHeaderValue("RQ", QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        d.setHeaderValue("BMBM", dept);
        d.setHeaderValue("JBRBM", "E1");
        d.setHeaderValue("JBRMC", "王五");
        d.setHeaderValue("JSFSBM", "01");
        // Drops the line a new document starts with, so the stored lines are exactly those passed
        // in.
        d.lines().RemoveFrom(0);
        for (const auto& [account, amount] : lines) {
            const int r = d.AppendLine();
            d.lines().setValue(r, "KMBM", account);
            d.lines().setValue(r, "DTX", amount);
            // No grid is involved, so the rule that follows from a changed DTX, which opens WTX
            // with the same amount, has to be started by hand.
            d.LineFieldChanged(r, "DTX");
        }
        // Empties the prompts, so a failure message shows what this approval said and nothing
        // older.
        prompter.clear();
        ASSERT_TRUE(d.Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    }
    // Gives the stored lines as account:amortised/open in line order, for instance "1301:0/100". A
    // null amount reads as 0, so null and zero look the same here.
    QString prepaidLines(const QString& id)
    {
        QStringList out;
        db::Query q(conn(), "select KMBM, ETX, WTX from FSD_MX where ID=:id order by XH");
        q.bind("id", id).exec();
        while (q.next())
            out << QString("%1:%2/%3").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble());
        return out.join(' ');
    }
    // Gives each line as document:account, with "=amount" added when XTX is not null. An untouched
    // line is thus told apart from one holding 0, which would end in "=0".
    static QStringList offered(GoodsDocument& d)
    {
        QStringList out;
        for (int r = 0; r < d.lines().count(); ++r)
            out << d.lines().value(r, "DJID").toString() + ":" + d.lines().value(r, "KMBM").toString() +
                       (d.lines().value(r, "XTX").isNull() ? QString() : "=" + QString::number(d.lines().value(r, "XTX").toDouble()));
        return out;
    }
};

}  // namespace

// A prepaid expense typed in its window: the operator's department, handler and the default
// method's settlement row at once, the account's names and level codes, DTX opening WTX, the sums,
// the one settlement row following the total and the method; approval, the history of the current
// line, and the unapproval refused while another user's amortisation stands.
TEST_P(PrepaidWindowsTest, APrepaidExpenseThroughItsWindow)
{
    TFormJS_FSD w(nullptr, *dm, false);
    // A child widget reports itself visible only once its window is shown, so the button checks
    // must follow this.
    w.show();
    EXPECT_TRUE(w.tbDC->isVisible());
    EXPECT_FALSE(w.tbSZBL->isVisible());
    EXPECT_EQ(w.btJSLC->text(), "摊销历程(&C)");
    open(w, "F1");
    ASSERT_TRUE(w.document().isNew());
    EXPECT_EQ(w.document().headerValue("BMMC").toString(), "财务部");
    EXPECT_EQ(w.document().headerValue("JBRMC").toString(), "张三");
    EXPECT_EQ(w.document().headerValue("JSFSMC").toString(), "现金");
    EXPECT_EQ(w.DBEdit_JSFSMC->text(), "现金");
    ASSERT_EQ(w.document().side(0).count(), 1) << "the default method's row at once";
    EXPECT_TRUE(w.btJSLC->isEnabled());

    ASSERT_EQ(w.document().lines().count(), 1) << "a new document's first line";
    // Adds the second line, which the edits of row 1 below need.
    w.navInsertClick();
    type(w, 0, "KMBM", "9999");
    EXPECT_TRUE(w.document().lines().value(0, "KMBM").toString().isEmpty()) << "only an account of the list";
    type(w, 0, "KMBM", "130101");
    EXPECT_EQ(w.document().lines().value(0, "KMQC").toString(), "待摊费用-房租");
    EXPECT_EQ(w.document().lines().value(0, "KM2BM").toString(), "130101");
    type(w, 0, "DTX", "120.5");
    type(w, 1, "KMBM", "1301");
    // A negative amount is taken: 120.5 - 20 gives the 100.50 expected in both footers, the header
    // total and the settlement row.
    type(w, 1, "DTX", "-20");
    EXPECT_EQ(w.document().lines().value(0, "WTX").toDouble(), 120.5);
    EXPECT_EQ(footer(w, "DTX"), "100.50");
    EXPECT_EQ(footer(w, "WTX"), "100.50");
    EXPECT_TRUE(footer(w, "ETX").isEmpty()) << "no amortised amount";
    EXPECT_EQ(w.DBEdit_ZJE->text(), "100.50");
    EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 100.5);
    prompter.clear();
    // Text that is no number brings one prompt naming the column. The old -20 stays, as the
    // settlement row still shows 100.5 after the change of method.
    type(w, 1, "DTX", "abc");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().value(0).contains("待摊销金额"));

    choose(w.DBLookupComboboxEh_JSFS, "02");
    ASSERT_EQ(w.document().side(0).count(), 1) << "the one row rewritten";
    EXPECT_EQ(w.document().side(0).value(0, "BM").toString(), "02");
    EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 100.5);
    EXPECT_EQ(w.DBEdit_JSFSMC->text(), "银行");

    testkit::PickerScript history("TFormCX_TXLC");
    QVariantMap shown;
    // Copies the record handed to the history window, so it can be checked after the click;
    // without a record the map is empty.
    history.act = [&](Pickers::Request& r) { shown = r.record ? *r.record : QVariantMap(); };
    w.btJSLC->click();
    EXPECT_EQ(history.runs, 0) << "nothing on an unapproved document";

    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(db::scalar(conn(), "select JSJE from FSD_JS where ID='F1'").toDouble(), 100.5);
    EXPECT_FALSE(w.DBLookupComboboxEh_JSFS->isEnabled());
    // Row 1 holds 1301, a top account, so its first level code equals its own code.
    w.setCurrentLine(1);
    w.btJSLC->click();
    EXPECT_EQ(history.runs, 1);
    EXPECT_EQ(shown.value("ID").toString(), "F1");
    EXPECT_EQ(shown.value("KMBM").toString(), "1301") << "the current line's";
    EXPECT_EQ(shown.value("KM1BM").toString(), "1301");

    // Another user's amortisation since loading refuses the unapproval; gone, it goes through.
    db::exec(conn(), "update FSD_MX set ETX=20, WTX=100.5 where ID='F1' and KMBM='130101'");
    prompter.clear();
    // The window was approved with nothing amortised and the update went straight to the table, so
    // the refusal has to come from the stored line: 20 amortised, 120.5 - 20 = 100.5 open.
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"该单已有其它相关摊销记录，不能取消审核！"});
    EXPECT_TRUE(w.document().approved());
    db::exec(conn(), "update FSD_MX set ETX=null, WTX=120.5 where ID='F1' and KMBM='130101'");
    prompter.clear();
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_TRUE(w.DBLookupComboboxEh_JSFS->isEnabled());

    // The commands of the window: the method box and the account column.
    w.RunCommand(341);
    // focusWidget names the child that last took the focus within the window, so the check holds
    // even if the window is not the active one.
    EXPECT_EQ(w.focusWidget(), w.DBLookupComboboxEh_JSFS);
    w.RunCommand(361);
    EXPECT_EQ(w.grid().view()->currentIndex().column(), w.document().lines().columnIndex("KMBM"));
}

// An amortisation in its window: the operator's department's open prepaid lines at once, another
// department's on a change (typed amounts lost), no line added by hand, the total and footer, the
// account's names; approval drops the lines without an amount and refuses one above its open
// amount; unapproval gives it back.
TEST_P(PrepaidWindowsTest, AnAmortisationThroughItsWindow)
{
    // Both documents must be approved before T1 is opened, since the offered lines are read from
    // what is stored then.
    approvedPrepaid("F4", "D1", {{"1301", 100}, {"130101", 60}});
    approvedPrepaid("F6", "D2", {{"130101", 40}});
    TFormJS_TXD w(nullptr, *dm, false);
    w.show();
    EXPECT_FALSE(w.tbDC->isVisible());
    EXPECT_TRUE(w.tbSZBL->isVisible());
    EXPECT_FALSE(w.btJSLC->isVisible());
    QAction* insert = insertAction(w);
    ASSERT_TRUE(insert);
    EXPECT_FALSE(insert->isVisible());
    EXPECT_FALSE(insert->isEnabled());

    open(w, "T1");
    ASSERT_TRUE(w.document().isNew());
    EXPECT_EQ(w.document().headerValue("BMMC").toString(), "财务部");
    EXPECT_EQ(offered(w.document()), QStringList({"F4:1301", "F4:130101"}));
    type(w, 0, "XTX", "30");
    EXPECT_EQ(footer(w, "XTX"), "30.00");
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 30);
    choose(w.DBLookupComboboxEh_KM, "660101");
    EXPECT_EQ(w.DBEdit_KMQC->text(), "营业费用-摊销");
    EXPECT_EQ(w.document().headerValue("KM1BM").toString(), "6601");
    EXPECT_EQ(w.document().headerValue("KM2BM").toString(), "660101");
    // A line deleted takes its amount out of the total and the footer.
    w.setCurrentLine(0);
    w.navDeleteClick();
    EXPECT_EQ(offered(w.document()), QStringList({"F4:130101"}));
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 0);
    EXPECT_TRUE(footer(w, "XTX").isEmpty());

    choose(w.cbBM, "D2");
    EXPECT_EQ(offered(w.document()), QStringList({"F6:130101"})) << "refilled, the amount typed gone";
    EXPECT_TRUE(footer(w, "XTX").isEmpty());
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 0);
    // Going back to D1 reads the open lines afresh, so the 1301 line deleted above is offered
    // again.
    choose(w.cbBM, "D1");
    choose(w.cbJBR, "E1");
    ASSERT_EQ(offered(w.document()), QStringList({"F4:1301", "F4:130101"}));

    // The second line above its open amount: the first (empty) is dropped, the refusal stands on it.
    type(w, 1, "XTX", "60.01");
    prompter.clear();
    // The open amount is 60, so 60.01 is too much by the smallest step of two decimals.
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"当前行的[本次摊销金额]大于[未摊销金额]！"});
    EXPECT_EQ(offered(w.document()), QStringList({"F4:130101=60.01"}));
    // The refused line was row 1 and became row 0 once the empty line went, so the next edit
    // addresses row 0.
    EXPECT_EQ(w.currentLine(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from TXD_ZB where ID='T1'").toInt(), 0) << "nothing stored";
    type(w, 0, "XTX", "60");
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    // The 60 moved from open to amortised on 130101; 1301, whose line was dropped, keeps its 100.
    EXPECT_EQ(prepaidLines("F4"), "1301:0/100 130101:60/0");
    EXPECT_EQ(db::scalar(conn(), "select ZJE from TXD_ZB where ID='T1'").toDouble(), 60);
    EXPECT_EQ(db::scalar(conn(), "select JBRMC from TXD_ZB where ID='T1'").toString(), "王五");
    EXPECT_FALSE(w.DBLookupComboboxEh_KM->isEnabled());
    type(w, 0, "XTX", "1");
    EXPECT_EQ(w.document().lines().value(0, "XTX").toDouble(), 60) << "approved: no edit";
    // Takes the focus off the box first, otherwise a focus left from before would hide whether the
    // command moved it.
    w.DBLookupComboboxEh_KM->clearFocus();
    w.RunCommand(141);
    EXPECT_NE(w.focusWidget(), w.DBLookupComboboxEh_KM);

    prompter.clear();
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(prepaidLines("F4"), "1301:0/100 130101:0/60");

    // Stored and opened again: its line as saved, its total in the footer; the commands of the window.
    TFormJS_TXD again(nullptr, *dm, false);
    again.show();
    open(again, "T1");
    // A stored document shows its saved line alone: 1301 still has 100 open but is not offered
    // again.
    EXPECT_EQ(offered(again.document()), QStringList({"F4:130101=60"}));
    EXPECT_EQ(footer(again, "XTX"), "60.00");
    again.RunCommand(141);
    EXPECT_EQ(again.focusWidget(), again.DBLookupComboboxEh_KM);
    again.RunCommand(361);
    EXPECT_EQ(again.grid().view()->currentIndex().column(), again.document().lines().columnIndex("XTX"));
}

// Both windows keep the date of an unapproved document to the other right ChangeBillRQ.
TEST_P(PrepaidWindowsTest, TheDateNeedsItsRight)
{
    dm->LoginName = "zs";
    // These rights are equal in both passes, so OtherRights is the one thing that differs between
    // them.
    dm->BillRights = "'FSD1','FSD2','TXD1','TXD2'";
    for (const char* rights : {"", "'ChangeBillRQ'"}) {
        SCOPED_TRACE(rights);
        dm->OtherRights = rights;
        TFormJS_FSD prepaid(nullptr, *dm, false);
        // Each pass uses its own document numbers and builds its windows after the rights are set.
        open(prepaid, QString("FD%1").arg(*rights ? 2 : 1));
        ASSERT_TRUE(prepaid.document().isNew());
        EXPECT_EQ(prepaid.DateRQ->isEnabled(), *rights != 0);
        TFormJS_TXD amortisation(nullptr, *dm, false);
        open(amortisation, QString("TD%1").arg(*rights ? 2 : 1));
        ASSERT_TRUE(amortisation.document().isNew());
        EXPECT_EQ(amortisation.DateRQ->isEnabled(), *rights != 0);
    }
}

// TEST_P bodies run through an instantiation of their fixture, so the tests above depend on this
// line.
INSTANTIATE_BOTH_KINDS(PrepaidWindowsTest);
