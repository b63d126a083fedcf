/*
 * Drives the money document window with an income kind, or variants of it, and checks both what
 * the user sees and what the tables hold afterwards. The fixture seeds departments, employees and
 * an operator; store() writes documents straight into the database, open() loads one as the number
 * field would, and fill() enters a new one. Tests then call the window's click handlers or send
 * keys, and read the result back through stored() and storedLines(). Messages are caught by
 * prompter, which is cleared between steps so that a comparison sees the latest action alone.
 */
#include "MoneyDocument.h"
#include "MoneyDocumentForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "PdfText.h"
#include "db/Db.h"
#include "print/CurrentPrinter.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An income document over SRD_ZB, SRD_MX and SRD_JS: lines keyed by the account KMBM, numbered
// by XH, the summary named by the first line's account.
MoneyDocOptions incomeOptions()
{
    MoneyDocOptions o;
    o.K = "SRD";
    o.caption = "收入单";
    o.headerTable = db::Name("SRD_ZB");
    o.linesTable = db::Name("SRD_MX");
    o.settlementTable = db::Name("SRD_JS");
    o.noLinesMessage = "还没有填写收入明细呢！";
    o.summaryLineColumn = "KMQC";
    o.columns = {{"XH", "序号", true, false},
                 {"KMBM", "科目编码", true, true},
                 {"KMQC", "科目全称", true, false},
                 {"JE", "金额", true, true},
                 {"BZ", "备注", true, true}};
    return o;
}

// Fixture of the window tests. Tests that need other options build their own kind and pass it to
// window(k) instead of using the member.
class MoneyDocumentTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        logIn(*dm, "张三");
        // With both limits on, the handler list is cut by department and by post: of the two PD1
        // employees below E1 (结算岗) is offered and E2 (采购岗) is not.
        dm->Settings.Limit_YG = true;
        dm->Settings.Limit_GW = true;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '财务部', '*', 0, '自营', 'T'), "
                         "('PD2', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E1', '王五', 'T', 'PD1', '结算岗'), "
                         "('E2', '赵六', 'T', 'PD1', '采购岗')");
        kind = MoneyDocKind(incomeOptions());
    }
    // Takes the data module as a parameter so that a second workstation can be logged in too.
    // LoginName is left alone; tests that depend on rights set it themselves.
    static void logIn(TFormDM& m, const QString& name)
    {
        m.OperatorName = name;
        m.OperatorCode = "E0";
        m.MachineCode = "01";
        m.SessionDate = QDate(2024, 5, 6);
    }
    // A stored income document with lines of the accounts (amount 10 each) and its approval state.
    void store(const QString& id, const QStringList& accounts, const char* sh = "F", const char* maker = "张三")
    {
        db::Query h(conn(), "insert into SRD_ZB (ID, RQ, BMBM, BMMC, JBRBM, JBRMC, ZDR, SH, ZJE) values "
                            "(:id, '2024-05-06 00:00:00', 'PD1', '财务部', 'E1', '王五', :zdr, :sh, :je)");
        // ZJE is kept equal to the sum of the lines: two accounts give 20, an empty list gives 0
        // and no lines.
        h.bind("id", id).bind("zdr", maker).bind("sh", sh).bind("je", 10 * accounts.size()).exec();
        for (int i = 0; i < accounts.size(); ++i) {
            db::Query l(conn(), "insert into SRD_MX (ID, XH, KMBM, KMQC, JE) values (:id, :xh, :km, :qc, 10)");
            l.bind("id", id).bind("xh", i + 1).bind("km", accounts[i]).bind("qc", accounts[i] + "收入").exec();
        }
    }
    std::unique_ptr<TMoneyDocumentForm> window(const DocumentKindDecl& k)
    {
        return std::make_unique<TMoneyDocumentForm>(nullptr, *dm, "FormSRD", k, false);
    }
    std::unique_ptr<TMoneyDocumentForm> window() { return window(kind); }
    static void open(TMoneyDocumentForm& w, const QString& id)
    {
        // Setting the text does not leave the field, so the exit handler that loads the document
        // is called directly.
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    // Returns the first column of the first row as text. A missing row gives a marker text, which
    // cannot be confused with a stored null or empty value. The SQL has to contain the :id
    // parameter.
    QString stored(const QString& sql, const QString& id)
    {
        db::Query q(conn(), sql);
        q.bind("id", id).exec();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    QStringList storedLines(const QString& id)
    {
        QStringList out;
        // Ordered by XH, so one comparison checks numbering and sequence together, for example
        // "1:6002".
        db::Query q(conn(), "select XH, KMBM from SRD_MX where ID=:id order by XH");
        q.bind("id", id).exec();
        while (q.next())
            out << QString("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toString());
        return out;
    }
    // A new document with its department and handler and lines of the accounts.
    void fill(TMoneyDocumentForm& w, const QString& id, const QStringList& accounts)
    {
        open(w, id);
        // On a failure ASSERT_TRUE leaves just this helper; the calling test goes on.
        ASSERT_TRUE(w.document().isNew());
        w.document().setHeaderValue("BMBM", "PD1");
        w.document().setHeaderValue("JBRBM", "E1");
        RowSet& l = w.document().lines();
        for (int i = 0; i < accounts.size(); ++i) {
            // A new document already has one empty line, so the first account goes into row 0 and
            // AppendLine starts with the second: two accounts give two lines, not three.
            const int r = i == 0 ? 0 : w.document().AppendLine();
            l.setValue(r, "KMBM", accounts[i]);
            l.setValue(r, "KMQC", accounts[i] + "收入");
            l.setValue(r, "JE", 10);
        }
    }

    DocumentKindDecl kind;
};

}  // namespace

TEST_P(MoneyDocumentTest, LoadingFollowsTheRightsAndANewDocumentTakesItsDefaults)
{
    store("MINE", {"6001"});
    store("THEIRS", {"6001"}, "F", "李四");
    dm->LoginName = "zs";
    struct Case {
        const char* id;
        const char* billRights;
        const char* otherRights;
        bool shown;
    };
    // SRD1 opens a document the operator made, SEE_ALL_DJ is needed on top for one made by
    // somebody else, and a number not stored yet needs SRD2. SEE_ALL_DJ replaces neither of the
    // other two, as the second and the last case show.
    const Case cases[] = {
        {"MINE", "'SRD1','SRD2'", "", true},
        {"MINE", "'SRD2'", "'SEE_ALL_DJ'", false},
        {"THEIRS", "'SRD1'", "", false},
        {"THEIRS", "'SRD1'", "'SEE_ALL_DJ'", true},
        {"NEW1", "'SRD1','SRD2'", "", true},
        {"NEW1", "'SRD1'", "'SEE_ALL_DJ'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.id, c.billRights, c.otherRights).toStdString());
        // Set before the window is built, so that neither construction nor loading sees the rights
        // of the previous case.
        dm->BillRights = c.billRights;
        dm->OtherRights = c.otherRights;
        auto w = window();
        prompter.clear();
        open(*w, c.id);
        EXPECT_EQ(w->document().isOpen(), c.shown);
        EXPECT_EQ(w->Edit_ID->text(), c.shown ? QString(c.id) : QString()) << "a refused number is emptied";
        EXPECT_EQ(prompter.count(), c.shown ? 0 : 1) << "the check tells which right is missing";
    }

    // The rights are still those of the last case, which refused NEW1; admin gets a new document
    // all the same.
    dm->LoginName = "admin";
    auto w = window();
    open(*w, "N2");
    ASSERT_TRUE(w->document().isNew());
    // Maker and date come from the login, the approval state starts as F, and one empty line is
    // ready for input.
    EXPECT_EQ(w->document().headerValue("ZDR").toString(), "张三");
    EXPECT_EQ(w->document().headerValue("SH").toString(), "F");
    EXPECT_EQ(w->DateRQ->date(), QDate(2024, 5, 6));
    ASSERT_EQ(w->document().lines().count(), 1);
    EXPECT_TRUE(w->btOK->isEnabled());
    EXPECT_FALSE(w->btNotOK->isEnabled());
    EXPECT_FALSE(w->btJSLC->isEnabled());
    EXPECT_FALSE(w->btDYPZ->isEnabled());

    // The handler list is the department's settlement post only; a new department empties the handler.
    w->cbBM->setCurrentIndex(w->cbBM->findData("PD1"));
    w->DepartmentChosen();
    EXPECT_EQ(w->document().headerValue("BMMC").toString(), "财务部");
    ASSERT_EQ(w->cbJBR->count(), 1);
    w->cbJBR->setCurrentIndex(0);
    w->HandlerChosen();
    EXPECT_EQ(w->document().headerValue("JBRMC").toString(), "王五");
    w->cbBM->setCurrentIndex(w->cbBM->findData("PD2"));
    w->DepartmentChosen();
    // The old handler belongs to PD1 and must not stay on a document of PD2. No employee is stored
    // for PD2, so the list is empty as well.
    EXPECT_EQ(w->document().headerValue("JBRBM").toString(), "");
    EXPECT_EQ(w->cbJBR->count(), 0);
}

TEST_P(MoneyDocumentTest, TheSaveDropsLinesWithoutAnAccountAndNumbersTheRestByXH)
{
    store("S1", {"6001", "6002", "6003"});
    auto w = window();
    open(*w, "S1");
    RowSet& l = w->document().lines();
    // The first line loses its account; a new line comes between the second and the third.
    l.setValue(0, "KMBM", QVariant());
    // InsertLine returns the row it made. With the AppendLine below the set is: an emptied line,
    // 6002, 6009, 6003, an empty line. Three of the five rows have an account.
    const int r = w->document().InsertLine(2);
    l.setValue(r, "KMBM", "6009");
    l.setValue(r, "KMQC", "6009收入");
    l.setValue(r, "JE", 5);
    w->document().AppendLine();  // an empty line at the end
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    // The numbers follow the order of the rows, not the old XH: 6003 is 3 again just because one
    // line went and one came.
    EXPECT_EQ(storedLines("S1"), QStringList({"1:6002", "2:6009", "3:6003"}));
    EXPECT_EQ(stored("select ZY from SRD_ZB where ID=:id", "S1"), "收入[6002收入]") << "named by the first line kept";

    // A second save of the renumbered lines writes nothing new and keeps them.
    prompter.clear();
    // The rows in memory have to take over the new XH as well; stale keys there could make this
    // save add or lose lines.
    w->tbSaveClick();
    EXPECT_EQ(storedLines("S1"), QStringList({"1:6002", "2:6009", "3:6003"}));

    // No line with an account left: the kind's own message, nothing written.
    for (int i = 0; i < l.count(); ++i)
        l.setValue(i, "KMBM", QVariant());
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"还没有填写收入明细呢！"}));
    EXPECT_EQ(storedLines("S1").size(), 3);
}

TEST_P(MoneyDocumentTest, AFailingWriteLeavesNothingStoredAndTheEditsKept)
{
    auto w = window();
    fill(*w, "F1", {"6001", "6002"});
    // Side set 0 holds the rows of the settlement table SRD_JS. This one gets the key F1 and 1,
    // the same that the other writer takes below.
    RowSet& js = w->document().side(0);
    const int r = js.Append();
    js.setValue(r, "ID", "F1");
    js.setValue(r, "XH", 1);
    js.setValue(r, "BM", "01");
    js.setValue(r, "JSJE", 20);
    // Another writer took the settlement line's key meanwhile: the last write of the save fails.
    db::exec(conn(), "insert into SRD_JS (ID, XH, BM) values ('F1', 1, '02')");
    w->tbSaveClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！")) << prompter.last().text.toStdString();
    // Header and lines are written before the colliding row, so a count of 0 shows that the save
    // is one transaction.
    EXPECT_EQ(stored("select count(*) from SRD_ZB where ID=:id", "F1").toInt(), 0);
    EXPECT_EQ(stored("select count(*) from SRD_MX where ID=:id", "F1").toInt(), 0);
    EXPECT_EQ(w->document().lines().count(), 2);
    // The document must still count as new, because the retry has to insert the header again; an
    // update would find no row.
    EXPECT_TRUE(w->document().isNew());

    // Once the key is free the same window saves without being filled again. BM 01 instead of the
    // other writer's 02 proves that the stored row is its own.
    db::exec(conn(), "delete from SRD_JS where ID='F1'");
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(storedLines("F1"), QStringList({"1:6001", "2:6002"}));
    EXPECT_EQ(stored("select BM from SRD_JS where ID=:id", "F1"), "01");
}

TEST_P(MoneyDocumentTest, ApprovalSavesSilentlyThenChecksTheRight)
{
    store("A1", {"6001"});
    dm->LoginName = "zs";
    dm->BillRights = "'SRD1','SRD2'";
    dm->OtherRights = "'SEE_ALL_DJ'";
    int postings = 0;
    auto w = window();
    // Replaces the posting of this window's document by a counter. The flag it is called with is
    // true for an approval and false for an unapproval.
    w->document().kind().posting = [&](GoodsDocument&, bool) { ++postings; };
    open(*w, "A1");
    w->Edit_BZ->setPlainText("审核前");
    w->btOKClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有该单据的[审核权]！")) << prompter.last().text.toStdString();
    EXPECT_EQ(stored("select BZ from SRD_ZB where ID=:id", "A1"), "审核前") << "saved first, without its notice";
    // Saving is a step of its own that is kept when the right is missing: the note is stored, the
    // state is not changed.
    EXPECT_EQ(stored("select SH from SRD_ZB where ID=:id", "A1"), "F");
    EXPECT_EQ(postings, 0);

    // SRD6 is the right to approve. It is looked up at the click, so the window that is already
    // open picks up the change.
    dm->BillRights = "'SRD1','SRD2','SRD6'";
    prompter.clear();
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(stored("select SH from SRD_ZB where ID=:id", "A1"), "T");
    EXPECT_EQ(postings, 1);
    // Approval locks the note and enables the two buttons that are disabled on a new document.
    EXPECT_FALSE(w->Edit_BZ->isEnabled());
    EXPECT_TRUE(w->btJSLC->isEnabled());
    EXPECT_TRUE(w->btDYPZ->isEnabled());
}

TEST_P(MoneyDocumentTest, TheApprovalNoticeFollowsTheBatchFlagOnlyWhereTheKindSaysSo)
{
    // The notice is expected unless the kind is gated and messages are off, so just the
    // combination {true, false} is silent.
    const struct {
        bool gated;
        bool shown;
        bool notice;
    } cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("gated %1 shown %2").arg(c.gated).arg(c.shown).toStdString());
        MoneyDocOptions o = incomeOptions();
        o.noticeOnlyWhenShown = c.gated;
        const DocumentKindDecl k = MoneyDocKind(o);
        // The cases approve their document, so each needs one of its own: B1 to B4.
        const QString id = QString("B%1").arg(++n);
        store(id, {"6001"});
        dm->ShowPostMessages = c.shown;
        auto w = window(k);
        open(*w, id);
        prompter.clear();
        w->btOKClick();
        // The approval has to go through in the silent case as well, so the state is checked apart
        // from the notice.
        EXPECT_EQ(stored("select SH from SRD_ZB where ID=:id", id), "T");
        EXPECT_EQ(prompter.texts(), c.notice ? QStringList({"审核通过成功！"}) : QStringList());
    }
}

TEST_P(MoneyDocumentTest, UnapprovalIsRefusedWhileBookedThenByTheKindAndWritesTheApprover)
{
    MoneyDocOptions o = incomeOptions();
    // A rule is a condition on the stored header plus the message for when it does not hold: EJS=5
    // breaks this one, EJS=0 meets it.
    o.unapprovalRules = {{"EJS=0", "该单已有其它相关结算记录，不能取消审核！"}};
    const DocumentKindDecl k = MoneyDocKind(o);
    store("U1", {"6001"}, "T");
    db::exec(conn(), "update SRD_ZB set SHR='张三', PZH='记-1', EJS=5 where ID='U1'");
    int postings = 0;
    // Another operator than the approver 张三, so that the name written at the end can be told
    // apart.
    logIn(*dm, "李四");
    auto w = window(k);
    // An unapproval adds 1 and an approval 100, so a final count of 1 means one unapproval and
    // nothing else.
    w->document().kind().posting = [&](GoodsDocument&, bool approve) { postings += approve ? 100 : 1; };
    open(*w, "U1");
    // In the first case both obstacles are present and the voucher in PZH is reported first. The
    // second removes the voucher and leaves the refusal to the kind's rule.
    const struct {
        const char* update;
        const char* refusal;
    } cases[] = {
        {"update SRD_ZB set PZH='记-1' where ID='U1'", "该单已记帐，取消审核前，请先反记帐(编制)！"},
        {"update SRD_ZB set PZH=null where ID='U1'", "该单已有其它相关结算记录，不能取消审核！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        // The row changes after the window has loaded it, so the click must judge by the stored
        // values.
        db::exec(conn(), c.update);
        prompter.clear();
        w->btNotOKClick();
        EXPECT_EQ(prompter.texts(), QStringList({QString::fromUtf8(c.refusal)}));
        EXPECT_EQ(stored("select SH from SRD_ZB where ID=:id", "U1"), "T");
    }
    EXPECT_EQ(postings, 0);

    db::exec(conn(), "update SRD_ZB set EJS=0 where ID='U1'");
    prompter.clear();
    w->btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"取消审核成功！"}));
    EXPECT_EQ(stored("select SH from SRD_ZB where ID=:id", "U1"), "F");
    EXPECT_EQ(stored("select SHR from SRD_ZB where ID=:id", "U1"), "李四") << "the unapprover, as an approval writes";
    EXPECT_EQ(postings, 1);
    EXPECT_TRUE(w->btOK->isEnabled());
}

TEST_P(MoneyDocumentTest, TwoWorkstationsApproveADocumentOnce)
{
    store("T1", {"6001"});
    // The second data module has its own connection to the same database and plays the other
    // workstation.
    auto other = folder.makeDataModule();
    other->MainConnection.open(database().params());
    other->LoginName = "admin";
    logIn(*other, "李四");
    int postings = 0;
    auto a = window();
    auto b = std::make_unique<TMoneyDocumentForm>(nullptr, *other, "FormSRD", kind, false);
    a->document().kind().posting = [&](GoodsDocument&, bool) { ++postings; };
    b->document().kind().posting = [&](GoodsDocument&, bool) { ++postings; };
    // Both windows load the document before either approves, so b still takes it for unapproved
    // when its button is clicked.
    open(*a, "T1");
    open(*b, "T1");
    a->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    prompter.clear();
    b->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！"}));
    EXPECT_EQ(postings, 1);
    EXPECT_EQ(stored("select SHR from SRD_ZB where ID=:id", "T1"), "张三");
    EXPECT_TRUE(b->document().approved()) << "the refused window shows the document as stored";
    // The window works with the second data module, so it goes before that module's connection is
    // closed.
    b.reset();
    other->MainConnection.close();
}

TEST_P(MoneyDocumentTest, AHeaderOnlyDocumentRunsInAModalDialog)
{
    MoneyDocOptions o = incomeOptions();
    // Empty table names make a kind without lines and settlement rows. With no first line to name
    // the summary, the name is taken from DWMC instead.
    o.linesTable = {};
    o.settlementTable = {};
    o.summaryLineColumn.clear();
    const DocumentKindDecl k = MoneyDocKind(o);
    store("M1", {});
    db::exec(conn(), "update SRD_ZB set DWMC='甲单位' where ID='M1'");

    std::unique_ptr<TMoneyDocumentDialog> d(TMoneyDocumentDialog::CreateWithID(nullptr, *dm, "FormSRD", k, "M1"));
    TMoneyDocumentForm& w = d->form();
    EXPECT_EQ(w.document().currentId(), "M1");
    EXPECT_FALSE(w.grid().isVisibleTo(d.get()));
    EXPECT_FALSE(w.tbDC->isVisible());
    w.Edit_BZ->setPlainText("改过");
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(stored("select ZY from SRD_ZB where ID=:id", "M1"), "收入[甲单位]") << "named by the partner";

    // Closing with unsaved changes asks; No keeps the dialog.
    w.Edit_BZ->setPlainText("又改");
    prompter.clear();
    prompter.answerNo();
    d->reject();
    EXPECT_EQ(prompter.texts(), QStringList({"数据还没有保存，您确信要退出吗？"}));
    EXPECT_TRUE(w.document().isOpen());

    // The approval saves the pending note first, so the steps after it start without unsaved
    // changes.
    w.btOKClick();
    prompter.clear();
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"取消审核成功！"}));
    prompter.answerYes();
    w.tbDeleteClick();
    EXPECT_EQ(stored("select count(*) from SRD_ZB where ID=:id", "M1").toInt(), 0);
    EXPECT_FALSE(w.document().isOpen());

    // Without a number the dialog starts a new document of the day's counter.
    std::unique_ptr<TMoneyDocumentDialog> fresh(TMoneyDocumentDialog::CreateWithID(nullptr, *dm, "FormSRD", k, ""));
    EXPECT_TRUE(fresh->form().document().isNew());
    EXPECT_FALSE(fresh->form().document().currentId().isEmpty());
}

TEST_P(MoneyDocumentTest, PrintSavesThenPrintsAndTheExportNamesTheCompany)
{
    store("P1", {"6001", "6002"});
    // The shipped row, printed without preview.
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='SRD'");
    QTemporaryDir dir;
    // CurrentPrinter() gives access to shared state, so the choice is copied here and put back
    // right after each print, before the checks.
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("income.pdf");
    auto w = window();
    open(*w, "P1");
    w->Edit_BZ->setPlainText("打印前改的");
    w->tbPrintClick();
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    EXPECT_EQ(stored("select BZ from SRD_ZB where ID=:id", "P1"), "打印前改的") << "saved first";
    // value(0) gives an empty text when the PDF has no page, so the check fails instead of reading
    // past the end.
    const QString page = testkit::PdfPageTexts(dir.filePath("income.pdf")).value(0);
    EXPECT_TRUE(page.contains("收入单")) << page.toStdString();

    // A document that cannot be saved is not printed.
    w->document().lines().setValue(0, "KMBM", QVariant());
    w->document().lines().setValue(1, "KMBM", QVariant());
    prompter.clear();
    // The file of the first print must be gone, otherwise it would pass for output of the refused
    // one.
    QFile::remove(dir.filePath("income.pdf"));
    report::CurrentPrinter().outputFile = dir.filePath("income.pdf");
    w->tbPrintClick();
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList({"还没有填写收入明细呢！"}));
    EXPECT_FALSE(QFile::exists(dir.filePath("income.pdf")));

    open(*w, "P9");
    w->document().setHeaderValue("BMBM", "PD1");
    w->document().setHeaderValue("JBRBM", "E1");
    w->document().lines().setValue(0, "KMBM", "6001");
    dm->Settings.DWMC = "康宁大药房";
    QString proposed;
    // The file dialog is modal and blocks tbDCClick, so the hook is installed beforehand. It reads
    // the proposed name and rejects the dialog, which ends the wait and exports nothing.
    testkit::onNextModal([&](QWidget* dialog) {
        if (auto* f = qobject_cast<QFileDialog*>(dialog))
            proposed = f->selectedFiles().value(0);
        static_cast<QDialog*>(dialog)->reject();
    });
    w->tbDCClick();
    EXPECT_TRUE(proposed.endsWith("康宁大药房收入单.xlsx")) << proposed.toStdString();
}

TEST_P(MoneyDocumentTest, HotKeysReachTheHeaderAndUnapproveAnApprovedDocument)
{
    // RANGE is a keyword in some SQL dialects, so the column name is written through the dialect
    // of the connection.
    db::exec(conn(), "update GG_KEY_HOT set " + db::Name("RANGE").sql(conn().dialect()) +
                         "='SRD,' where XH in (101, 111, 161, 352, 501, 502)");
    // A second key for one field: Ctrl+N must reach the department box just as Ctrl+B does.
    db::exec(conn(), "insert into GG_KEY_HOT (XH, ITEM, CTRL, ALT, SHIFT, MOD_VALUE, KEY_VALUE, KEY_LIST, " +
                         db::Name("RANGE").sql(conn().dialect()) +
                         ") values (151, '定位部门', 'T', 'F', 'F', 2, 78, 'Ctrl+N', 'SRD,')");
    store("H1", {"6001"});
    auto w = window();
    // Focus and key events need a shown window; the tests that call handlers directly do without.
    w->show();
    open(*w, "H1");
    const struct {
        Qt::Key key;
        QWidget* target;
    } cases[] = {{Qt::Key_B, w->cbBM}, {Qt::Key_N, w->cbBM}, {Qt::Key_J, w->cbJBR}, {Qt::Key_W, w->Edit_BZ}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        // Without going back to the number field Ctrl+N would pass by doing nothing, as Ctrl+B has
        // left the focus on cbBM.
        w->Edit_ID->setFocus();
        QTest::keyClick(w->Edit_ID, c.key, Qt::ControlModifier);
        EXPECT_EQ(w->focusWidget(), c.target);
    }

    // 361: the grid's second shown column, the account (not the line key the row set has second).
    w->RunCommand(361);
    const QModelIndex current = w->grid().view()->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(w->grid().columns()[current.column()].field.toUpper(), "KMBM");
    // The note is a memo: Ctrl+Enter starts a new line, which the save keeps.
    w->Edit_BZ->setFocus();
    QTest::keyClicks(w->Edit_BZ, "one");
    QTest::keyClick(w->Edit_BZ, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(w->Edit_BZ, "two");
    w->tbSaveClick();
    EXPECT_EQ(db::scalar(conn(), "select BZ from SRD_ZB where ID='H1'").toString(), "one\ntwo");
    prompter.clear();

    // Sent from the memo on purpose: the field must not swallow the approval key.
    QTest::keyClick(w->Edit_BZ, Qt::Key_F9);
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    ASSERT_TRUE(w->document().approved());
    prompter.clear();
    QTest::keyClick(w->Edit_ID, Qt::Key_F9);
    EXPECT_EQ(prompter.count(), 0) << "501 on an approved document does nothing";
    w->Edit_ID->setFocus();
    // Ctrl+B moved the focus in the loop above; on the approved document it has to stay where it
    // is.
    QTest::keyClick(w->Edit_ID, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(w->focusWidget(), w->Edit_ID) << "no header focus once approved";

    QTest::keyClick(w->Edit_ID, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(prompter.texts(), QStringList({"取消审核成功！"}));
    EXPECT_FALSE(w->document().approved());
}

// TEST_P bodies run for instantiated parameters; without this line none of the tests above would
// run.
INSTANTIATE_BOTH_KINDS(MoneyDocumentTest);
