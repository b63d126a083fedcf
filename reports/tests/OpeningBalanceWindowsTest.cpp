/*
 * Drives the partner window and the account window of the opening balances against a test
 * database, the way an operator would, by typing into cells, clicking buttons and moving the
 * cursor. prepare() seeds master data through the fixture's connection, and a window built
 * afterwards on the same data module picks its document while it is constructed. A test then
 * compares three places: the document in memory, the stored rows, and the messages collected by
 * the prompter. Those messages pile up until clear(), so a test clears them before a step whose
 * messages it compares as a whole. An answer for a question box has to be set before the click
 * that raises it.
 */
#include "OpeningAccountBalances.h"
#include "OpeningPartnerBalances.h"
#include "QC_KMDForm.h"
#include "QC_WLDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"

#include <QAction>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace reports;

namespace {

// Partners P1 (a supplier, usually handled by E1) and P2 (a member), department D1 with its
// employee E1, and a small chart with its account roles.
class OpeningBalanceWindowsTest : public testkit::DataModuleTest {
protected:
    // The base runs first because the lines after it already use dm and conn(). Later expectations
    // lean on these values: the operator name comes back as approver, the unit name opens the
    // export's title, and the session date is the due date of a payable.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 1, 1);
        dm->Settings.DWMC = "康宁大药房";
        // The initials let "hy" find P2 alone, since HDYY does not contain it. P2 has no usual
        // employee, which lets LineEntry see the employee being emptied.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, LLR) values ('P1', '华东医药', 'HDYY', 1, 'E1'), "
                         "('P2', '会员甲', 'HYJ', 3, '')");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, QY_FLAG) values ('E1', '王经办', 'D1', 'T')");
        // fl holds the parent's code, or * at the top. The id of a child account is its parent's
        // code, a comma and its own code, as in 1002,100201, and FindLine is given that id.
        struct Account {
            const char *id, *bm, *mc, *fl, *fx;
            int cc;
            const char *dw, *qy;
        };
        // Seven of the eight accounts are enabled, so a new document starts with seven lines. The
        // disabled 3002 is left for the tree to add.
        const Account chart[] = {
            {"1", "1", "<<资产类>>", "*", "借", 0, "F", "T"},      {"2", "2", "<<负债类>>", "*", "贷", 0, "F", "T"},
            {"3", "3", "<<权益类>>", "*", "贷", 0, "F", "T"},      {"1002", "1002", "银行存款", "1", "借", 0, "F", "T"},
            {"1002,100201", "100201", "工商银行", "1002", "借", 1, "F", "T"},
            {"1122", "1122", "应收账款", "1", "借", 0, "T", "T"},  {"3001", "3001", "实收资本", "3", "贷", 0, "F", "T"},
            {"3002", "3002", "资本公积", "3", "贷", 0, "F", "F"},
        };
        for (const Account& a : chart)
            db::exec(conn(), "insert into BM_KM (ID, BM, MC, FL, FX, CC, FZ_DW, QY_FLAG) values (:id, :bm, :mc, :fl, :fx, :cc, "
                             ":dw, :qy)",
                     {{"id", a.id}, {"bm", a.bm}, {"mc", a.mc}, {"fl", a.fl}, {"fx", a.fx}, {"cc", a.cc}, {"dw", a.dw},
                      {"qy", a.qy}});
        // Emptied first so that the role row inserted next is the only one. It ties 应收账款 to
        // account 1122, the line on which the extraction button shows.
        db::exec(conn(), "delete from GG_KM");
        db::exec(conn(), "insert into GG_KM (ID, KMMC, KMBM) values (1, '应收账款', '1122')");
    }
    // Types into a line cell as the grid does.
    static void type(TGoodsDocumentForm& w, int row, const char* field, const QString& text)
    {
        // Going through the model's edit role sets off the window's checks and follow-up changes.
        // The field's index in the line set doubles as the model column, so both must keep the
        // same column order.
        auto* model = w.grid().view()->model();
        const int c = w.document().lines().columnIndex(field);
        model->setData(model->index(row, c), text, Qt::EditRole);
    }
    static QString value(TGoodsDocumentForm& w, int row, const char* field)
    {
        // Amounts print with two decimals, so 1000 reads "1000.00". A null that still carries the
        // double type would read "0.00", which is why emptied amounts are tested with isNull().
        const QVariant v = w.document().lines().value(row, field);
        return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString();
    }
    static void open(TGoodsDocumentForm& w, const QString& id)
    {
        // Setting the text moves no focus, so the exit handler is called by hand. A number that is
        // not stored yet starts a new document.
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    void storePartnerDocument(const QString& id, const char* rq)
    {
        // Stored unapproved, with the summary a save would build. Its single line has partner,
        // kind, department and employee filled, so the document can be approved as it stands.
        db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, ZDR, SH, ZY) values (:id, :rq, '张三', 'F', '期初往来余额[华东医药]')",
                 {{"id", id}, {"rq", rq}});
        db::exec(conn(), "insert into QCWLD_MX (ID, XH, NB, DJLX, DJID, DWBM, DWMC, KXLX, YJS, WJS, BMBM, BMMC, JBRMC) "
                         "values (:id, 1, 1, '期初往来余额单', :id, 'P1', '华东医药', '应付账款', 100, 100, 'D1', '门店', '王经办')",
                 {{"id", id}});
    }
    testkit::OpenedUrls opened{{"file"}};
};

}  // namespace

// The window opens on the latest document by date (then number); without documents it stays empty.
TEST_P(OpeningBalanceWindowsTest, TheLatestDocumentOpens)
{
    {
        // The block destroys these two windows before anything is stored, so the ones built later
        // make their choice with the rows present.
        TFormQC_WLD w(nullptr, *dm, false);
        EXPECT_FALSE(w.document().isOpen());
        EXPECT_FALSE(w.btOK->isEnabled());
        TFormQC_KMD k(nullptr, *dm, false);
        EXPECT_FALSE(k.document().isOpen());
    }
    // W9 has the higher number but the earlier date, so W1 must win by date. K2 and K1 below share
    // one date, and there the number decides for K2.
    storePartnerDocument("W9", "2024-01-01 00:00:00");
    storePartnerDocument("W1", "2024-02-01 00:00:00");
    db::exec(conn(), "insert into QCKMD_ZB (ID, RQ, ZDR, SH) values ('K2', '2024-03-01 00:00:00', '张三', 'F'), "
                     "('K1', '2024-03-01 00:00:00', '张三', 'F')");
    TFormQC_WLD w(nullptr, *dm, false);
    EXPECT_EQ(w.document().currentId(), "W1");
    // The list runs from oldest to latest, so the document that opens is its last entry.
    EXPECT_EQ(w.numbers->stringList(), (QStringList{"W9", "W1"}));
    EXPECT_EQ(w.Edit_ZDR->text(), "张三");
    TFormQC_KMD k(nullptr, *dm, false);
    EXPECT_EQ(k.document().currentId(), "K2");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// Right after loading the delete-line key does nothing; once the cursor moved it deletes.
TEST_P(OpeningBalanceWindowsTest, TheDeleteKeyWaitsAfterLoading)
{
    db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, ZDR, SH) values ('W1', '2024-01-01 00:00:00', '张三', 'F')");
    for (int i = 1; i <= 2; ++i)
        db::exec(conn(), "insert into QCWLD_MX (ID, XH, NB, DWBM, DWMC, KXLX) values ('W1', :xh, :xh, 'P1', '华东医药', '应收账款')",
                 {{"xh", i}});
    TFormQC_WLD w(nullptr, *dm, false);
    // Stops here if the lines were not loaded, because an unchanged count after the first command
    // would then prove nothing.
    ASSERT_EQ(w.document().lines().count(), 2);
    w.RunCommand(801);
    EXPECT_EQ(w.document().lines().count(), 2);
    w.navMoveClick(1);
    w.RunCommand(801);
    EXPECT_EQ(w.document().lines().count(), 1);
}

// Entering lines: a supplier proposes 应付账款 and its usual employee, initials match too, a text
// that matches nothing empties the partner; the kind sets the due date; YJS gives WJS, typed over
// it stays and the footer shows it; the employee needs the department first.
TEST_P(OpeningBalanceWindowsTest, LineEntry)
{
    TFormQC_WLD w(nullptr, *dm, false);
    open(w, "W1");
    ASSERT_TRUE(w.document().isNew());
    ASSERT_EQ(w.document().lines().count(), 1);
    type(w, 0, "DWBM", "P1");
    EXPECT_EQ(value(w, 0, "DWBM") + "/" + value(w, 0, "DWMC") + "/" + value(w, 0, "KXLX") + "/" + value(w, 0, "JBRMC"),
              "P1/华东医药/应付账款/王经办");
    EXPECT_EQ(w.document().lines().value(0, "JSQZ").toDate(), QDate(2024, 1, 1));
    type(w, 0, "KXLX", "预付账款");
    EXPECT_TRUE(w.document().lines().value(0, "JSQZ").isNull());
    // A new partner replaces what the previous one left: the kind turns from 预付账款 to 应收账款, and the
    // employee is emptied because P2 has none. A single match is taken without a message.
    type(w, 0, "DWBM", "hy");
    EXPECT_EQ(value(w, 0, "DWBM") + "/" + value(w, 0, "KXLX") + "/" + value(w, 0, "JBRMC"), "P2/应收账款/");
    EXPECT_EQ(prompter.count(), 0);
    type(w, 0, "DWBM", "无此单位");
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的往来单位！"});
    // The failed search clears code and name but leaves the kind as it was.
    EXPECT_EQ(value(w, 0, "DWBM") + "/" + value(w, 0, "DWMC") + "/" + value(w, 0, "KXLX"), "//应收账款");

    type(w, 0, "DWBM", "P1");
    type(w, 0, "YJS", "100");
    EXPECT_EQ(value(w, 0, "WJS"), "100.00");
    type(w, 0, "WJS", "80");
    EXPECT_EQ(value(w, 0, "WJS"), "80.00");
    EXPECT_EQ(w.grid().footerText(w.grid().columnOf("WJS")), "80.00");
    EXPECT_EQ(w.grid().footerText(w.grid().columnOf("DWBM")), "合 计");

    prompter.clear();
    // P1 has already proposed its employee again, yet the department is still empty, so typing one
    // is refused.
    type(w, 0, "JBRMC", "E1");
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[部门]！"});
    type(w, 0, "BMBM", "D1");
    EXPECT_EQ(value(w, 0, "BMBM") + "/" + value(w, 0, "BMMC"), "D1/门店");
    // Written straight into the line set, past the window's handlers. Without it the name proposed
    // by P1 would still be there and the check below would pass even if the typed code did
    // nothing.
    w.document().lines().setValue(0, "JBRMC", QVariant());
    type(w, 0, "JBRMC", "E1");
    EXPECT_EQ(value(w, 0, "JBRMC"), "王经办");

    // An empty second line is dropped at save, the summary names the partner.
    w.navInsertClick();
    ASSERT_EQ(w.document().lines().count(), 2);
    prompter.clear();
    w.tbSave->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCWLD_MX where ID='W1'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select ZY from QCWLD_ZB where ID='W1'").toString(), "期初往来余额[华东医药]");
    EXPECT_TRUE(w.numbers->stringList().contains("W1"));
}

// The buttons' approval: a duplicate is refused, otherwise the partner takes it; the note stays
// editable while approved and saves; unapproval through the button.
TEST_P(OpeningBalanceWindowsTest, ApprovalThroughTheButtons)
{
    storePartnerDocument("W1", "2024-01-01 00:00:00");
    // A second line with the same partner and kind, but the amount 5, so that the posted sum later
    // shows which lines counted.
    db::exec(conn(), "insert into QCWLD_MX (ID, XH, NB, DJLX, DJID, DWBM, DWMC, KXLX, YJS, WJS, BMBM, BMMC, JBRMC) values "
                     "('W1', 2, 2, '期初往来余额单', 'W1', 'P1', '华东医药', '应付账款', 5, 5, 'D1', '门店', '王经办')");
    TFormQC_WLD w(nullptr, *dm, false);
    ASSERT_EQ(w.document().currentId(), "W1");
    w.btOK->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("[华东医药]的[应付账款]在本单中有[2]条记录!"));
    EXPECT_TRUE(w.btOK->isEnabled());
    w.setCurrentLine(1);
    w.navDeleteClick();
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    // 100 and not 105: the deletion was made only in the window, so the approval must have stored
    // the lines before posting them.
    EXPECT_EQ(db::scalar(conn(), "select YINFYE from BM_WLDW where BM='P1'").toDouble(), 100);
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_FALSE(w.DateRQ->isEnabled());
    EXPECT_TRUE(w.DBMemo_BZ->isEnabled());
    EXPECT_EQ(w.Edit_SHR->text(), "张三");
    w.DBMemo_BZ->setPlainText("已核对");
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(db::scalar(conn(), "select BZ from QCWLD_ZB where ID='W1'").toString(), "已核对");
    w.btNotOK->click();
    // Only the last message is compared, since the save of the note may have left its own before
    // it.
    EXPECT_EQ(prompter.texts().value(prompter.count() - 1), "取消审核成功！");
    EXPECT_EQ(db::scalar(conn(), "select YINFYE from BM_WLDW where BM='P1'").toDouble(), 0);
}

// The account window: a new document holds the chart; a typed amount rolls up, an account with
// child accounts refuses typing, a zero is stored empty, a deleted line takes its share out first.
TEST_P(OpeningBalanceWindowsTest, AccountEntryRollsUp)
{
    TFormQC_KMD w(nullptr, *dm, false);
    w.tbADDClick();
    ASSERT_TRUE(w.document().isNew());
    RowSet& l = w.document().lines();
    ASSERT_EQ(l.count(), 7);
    EXPECT_EQ(w.document().headerValue("ZY").toString(), "期初会计科目余额");
    // This row number stays usable until the delete below, as no line is added or removed in
    // between.
    const int bank = FindLine(l, "1002,100201");
    type(w, bank, "NC_JF", "1000");
    EXPECT_EQ(value(w, FindLine(l, "1002"), "YE_JF"), "1000.00");
    EXPECT_EQ(value(w, FindLine(l, "1"), "NC_JF"), "1000.00");
    type(w, FindLine(l, "1002"), "NC_JF", "5");
    EXPECT_EQ(prompter.texts(), QStringList{"非末级科目，不能直接填写数字！"});
    EXPECT_EQ(value(w, FindLine(l, "1002"), "NC_JF"), "1000.00");
    type(w, bank, "LJ_DF", "abc");
    // Two messages because the prompter was not cleared: the refusal for 1002 and the one for
    // "abc".
    EXPECT_EQ(prompter.count(), 2) << "the decimal check's message";
    type(w, bank, "LJ_DF", "300");
    // 1000 opening debit less 300 credit for the year leaves 700. The zero typed next takes the
    // 300 out of the parents too, so account 1 is back at 1000.
    EXPECT_EQ(value(w, bank, "YE_JF"), "700.00");
    type(w, bank, "LJ_DF", "0");
    EXPECT_TRUE(l.value(bank, "LJ_DF").isNull());
    EXPECT_TRUE(l.value(FindLine(l, "1002"), "LJ_DF").isNull());
    EXPECT_EQ(value(w, FindLine(l, "1"), "YE_JF"), "1000.00");

    w.setCurrentLine(bank);
    w.navDeleteClick();
    EXPECT_EQ(FindLine(l, "1002,100201"), -1);
    // The parent's 1000 came from the deleted line alone, so nothing remains and the cell is empty
    // rather than zero.
    EXPECT_TRUE(l.value(FindLine(l, "1"), "NC_JF").isNull());
}

// The balance test's boxes and messages; an unbalanced approval asks, No keeps it, Yes approves.
TEST_P(OpeningBalanceWindowsTest, BalanceTestAndApproval)
{
    TFormQC_KMD w(nullptr, *dm, false);
    w.tbADDClick();
    RowSet& l = w.document().lines();
    type(w, FindLine(l, "1002,100201"), "NC_JF", "5000");
    type(w, FindLine(l, "3001"), "NC_DF", "4000");
    w.ButtonTest->click();
    EXPECT_EQ(prompter.texts(), QStringList{"期初会计科目余额不平,请认真核对！"});
    // 5000 debit against 4000 credit leaves 1000 in the last box. The second box has no amount and
    // stays blank instead of showing 0.00.
    EXPECT_EQ(w.LabeledEdit1->text() + "|" + w.LabeledEdit2->text() + "|" + w.LabeledEdit3->text() + "|" +
                  w.LabeledEdit4->text(),
              "5000.00||4000.00|1000.00");
    prompter.clear();
    prompter.answerNo();
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"期初余额不平,您确信要审核通过吗?"});
    EXPECT_FALSE(w.document().approved());
    // The question comes before the save, so No leaves even a new document unwritten.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCKMD_ZB").toInt(), 0) << "nothing saved";
    prompter.clear();
    prompter.answerYes();
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), (QStringList{"期初余额不平,您确信要审核通过吗?", "审核通过成功！"}));
    EXPECT_TRUE(w.document().approved());
    EXPECT_FALSE(w.ButtonTest->isEnabled());
    EXPECT_EQ(db::scalar(conn(), "select SH from QCKMD_ZB").toString(), "T");

    // Unapproved first so that the credit can be edited again. With 5000 on both sides the
    // difference is zero and its box goes blank.
    w.btNotOK->click();
    type(w, FindLine(l, "3001"), "NC_DF", "5000");
    prompter.clear();
    w.ButtonTest->click();
    EXPECT_EQ(prompter.texts(), QStringList{"恭喜您，期初会计科目余额平衡！"});
    EXPECT_EQ(w.LabeledEdit4->text(), "");
}

// The extraction button follows the line; the tree opens an account's children on a click and
// adds a missing account to the lines when chosen; the export reads back.
TEST_P(OpeningBalanceWindowsTest, ExtractionTreeAndExport)
{
    storePartnerDocument("W1", "2024-01-01 00:00:00");
    // Kind and state are set by SQL, so nothing is posted to the partner. The 100 extracted below
    // can only come from the document's line.
    db::exec(conn(), "update QCWLD_MX set KXLX='应收账款' where ID='W1'");
    db::exec(conn(), "update QCWLD_ZB set SH='T' where ID='W1'");
    TFormQC_KMD w(nullptr, *dm, false);
    w.tbADDClick();
    RowSet& l = w.document().lines();
    w.setCurrentLine(FindLine(l, "1002"));
    // The window is never shown, so isVisible() would be false for both lines. isVisibleTo() asks
    // whether the button would appear along with its window.
    EXPECT_FALSE(w.btGetData->isVisibleTo(&w));
    w.setCurrentLine(FindLine(l, "1122"));
    ASSERT_TRUE(w.btGetData->isVisibleTo(&w));
    EXPECT_EQ(w.btGetData->text(), "从[期初往来余额单]中提取期初[应收账款]");
    w.btGetData->click();
    // The extraction adds a child line per partner, its code made of the account's and the
    // partner's, here 1122 and P1. The amount rolls up to account 1.
    EXPECT_EQ(value(w, FindLine(l, "1122,1122P1"), "NC_JF"), "100.00");
    EXPECT_EQ(value(w, FindLine(l, "1"), "NC_JF"), "100.00");
    EXPECT_EQ(w.currentLine(), FindLine(l, "1122"));

    QTreeWidgetItem* root = w.tv_km->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "会计科目快速定位");
    ASSERT_EQ(root->childCount(), 5);
    QTreeWidgetItem* equity = root->child(2);
    EXPECT_EQ(equity->text(0), "3.权益类");
    w.tv_km->setCurrentItem(equity);
    w.tv_kmClick(equity);
    ASSERT_EQ(equity->childCount(), 2);
    EXPECT_EQ(equity->child(1)->text(0), "3002.资本公积");
    w.tv_km->setCurrentItem(equity->child(1));
    const int added = FindLine(l, "3002");
    ASSERT_GE(added, 0);
    EXPECT_EQ(w.currentLine(), added);
    // Seven lines from the chart, one from the extraction and one from the tree.
    EXPECT_EQ(l.count(), 9);

    QTemporaryDir dir;
    const QString target = dir.filePath("kmd.xlsx");
    // Registered before the export starts, because the file dialog blocks the call until it is
    // closed.
    testkit::onNextModal([&](QWidget* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target);
        // QFileDialog declares accept() protected while QDialog has it public. The call is
        // virtual, so the file dialog's own version still runs and takes over the typed name.
        static_cast<QDialog*>(dialog)->accept();
    });
    prompter.clear();
    w.tbDCClick();
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
    // No save was asked for, yet all nine lines are stored: the export saves the document first.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCKMD_MX").toInt(), 9);
    XlsxWorkbook book;
    XlsxTable table;
    QString error;
    ASSERT_TRUE(book.Open(target, error)) << error.toStdString();
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), table, error)) << error.toStdString();
    EXPECT_EQ(table.Titles.value(0), "康宁大药房期初会计科目余额单");
    // Ten rows for nine lines, and the loop below leaves out row 0 when it collects the codes.
    ASSERT_EQ(table.Rows.size(), 10);
    QStringList codes;
    for (int r = 1; r < table.Rows.size(); ++r)
        codes << table.Rows[r].value(0).toString();
    EXPECT_TRUE(codes.contains("1122P1")) << codes.join(',').toStdString();
}

// googletest expands a parameterized suite when the run starts, so the test defined after this
// line is covered as well.
INSTANTIATE_BOTH_KINDS(OpeningBalanceWindowsTest);

// Both windows read the stored state again before they ask for the unapproval right: a document
// unapproved elsewhere is told as changed, even to an operator without the right, and read again.
TEST_P(OpeningBalanceWindowsTest, AnUnapprovalReadsTheStateBeforeTheRight)
{
    storePartnerDocument("W1", "2024-01-01 00:00:00");
    TFormQC_WLD partners(nullptr, *dm, false);
    ASSERT_EQ(partners.document().currentId(), "W1");
    partners.btOK->click();
    ASSERT_TRUE(partners.document().approved()) << prompter.texts().join('|').toStdString();

    TFormQC_KMD accounts(nullptr, *dm, false);
    accounts.tbADDClick();
    RowSet& l = accounts.document().lines();
    // Equal sides, so the approval raises no question that would need an answer.
    type(accounts, FindLine(l, "1002,100201"), "NC_JF", "5000");
    type(accounts, FindLine(l, "3001"), "NC_DF", "5000");
    accounts.btOK->click();
    ASSERT_TRUE(accounts.document().approved()) << prompter.texts().join('|').toStdString();

    // Changes the stored state behind both windows, which still show their documents as approved.
    // The rights are narrowed only now, because the approvals above needed them.
    db::exec(conn(), "update QCWLD_ZB set SH='F'");
    db::exec(conn(), "update QCKMD_ZB set SH='F'");
    dm->LoginName = "zs";
    dm->BillRights = "'QCWLD1','QCKMD1'";
    dm->OtherRights = "'SEE_ALL_DJ'";
    for (TGoodsDocumentForm* w : {static_cast<TGoodsDocumentForm*>(&partners), static_cast<TGoodsDocumentForm*>(&accounts)}) {
        SCOPED_TRACE(w->document().kind().K.toStdString());
        prompter.clear();
        w->btNotOK->click();
        // The whole list is compared, so a refusal for the lacking right, before or after this
        // message, would fail the test.
        EXPECT_EQ(prompter.texts(), QStringList{"当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！"});
        EXPECT_FALSE(w->document().approved()) << "read again";
        EXPECT_TRUE(w->btOK->isEnabled());
    }
}
