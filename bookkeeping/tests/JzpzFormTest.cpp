/*
 * Drives the voucher entry window as a user would, and checks both what it shows and what it
 * leaves in JZPZ_ZB and JZPZ_MX. The helpers type through the grid's model, the tests call the
 * button handlers, and SQL reads the tables back, while scripted pickers and a recording prompter
 * take the place of dialogs. Messages pile up in the prompter until it is cleared, so a test
 * clears it just before the step whose messages it compares. Two plain tests cover the kind's
 * registration and the Balance routine without a window.
 */
#include "ZW_JzpzForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "PdfText.h"
#include "VoucherTestSet.h"
#include "db/Db.h"
#include "print/CurrentPrinter.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vouchers;

namespace {

// Each test starts from the prepared voucher set and opens as many windows as it needs over the
// same database.
class JzpzWindow : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // This call has to come first, because the voucher set is written through dm and conn().
        DataModuleTest::prepare();
        vouchertest::Prepare(*dm, conn());
        dm->Settings.DWMC = "甲药房";
    }
    std::unique_ptr<TFormZW_Jzpz> window(TFormDM* module = nullptr)
    {
        // With no module given, the window works on the fixture's own; passing another lets it act
        // as a second workstation.
        return std::make_unique<TFormZW_Jzpz>(nullptr, module ? *module : *dm, false);
    }
    static void open(TFormZW_Jzpz& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        // No focus moves here, so the exit handler is called directly. It opens a stored number,
        // and starts a new voucher for a number that is not stored.
        w.Edit_IDExit();
    }
    static void type(TFormZW_Jzpz& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        // Setting the value through the view's model, not the row set, makes lookups run and
        // read-only cells refuse, as for a typed edit. The column index comes from lines(), so the
        // model must keep the row set's column order.
        model->setData(model->index(row, w.document().lines().columnIndex(field)), text, Qt::EditRole);
    }
    static QString cell(TFormZW_Jzpz& w, int row, const char* field)
    {
        return w.document().lines().value(row, field).toString().trimmed();
    }
    // A stored voucher of two balanced lines.
    void store(const char* id, const char* sh = "F", const char* djlx = "SG", const char* zdr = "张三")
    {
        // The rows go straight into the tables, past the window's own save tests. The defaults
        // give an unapproved, hand-entered voucher dated 2024-03-05, which can be told from the
        // 2024-05-06 that a fresh voucher gets.
        db::exec(conn(), "insert into JZPZ_ZB (ID, RQ, PZZ, FJS, ZDR, SH, DJLX) values (:id, :rq, '记帐', 1, :zdr, :sh, :lx)",
                 {{"id", id}, {"rq", QDateTime(QDate(2024, 3, 5), QTime(0, 0))}, {"zdr", zdr}, {"sh", sh}, {"lx", djlx}});
        db::exec(conn(), "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KMBM, KMQC, JFJE, DFJE) values "
                         "(:id, 1, '销售', '1001', '1001', '库存现金', 120, 0), (:id, 2, '销售', '5101', '5101', '主营业务收入', 0, 120)",
                 {{"id", id}});
    }
    QString stored(const QString& sql, const QString& id)
    {
        // The SQL has to contain :id. The result comes back as trimmed text, so counts are
        // compared as "0" or "2".
        return db::scalar(conn(), sql, {{"id", id}}).toString().trimmed();
    }
    QString storedLines(const QString& id)
    {
        QStringList out;
        db::Query q(conn(), "select XH, ZY, KMBM, KMQC, JFJE, DFJE, DWBM from JZPZ_MX where ID=:id order by XH");
        q.bind("id", id).exec();
        // A line reads like "3 销售 510101 主营业务收入-药品 0/50". The partner code follows the amounts,
        // and trimming removes the blank left behind when DWBM is empty.
        while (q.next())
            out << QString("%1 %2 %3 %4 %5/%6 %7")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString())
                       .arg(q.value(4).toDouble())
                       .arg(q.value(5).toDouble())
                       .arg(q.value(6).toString())
                       .trimmed();
        return out.join(" | ");
    }
};

}  // namespace

// The kind's opener entry and window class are those of the opener's table.
TEST(VoucherEntry, TheKindMatchesTheOpenerTable)
{
    // The opener's name is written with 账, whereas the voucher word and the messages in the window
    // use 帐. The two spellings are different strings, so neither can replace the other in a
    // lookup.
    const WindowRegistry::BillKind k = WindowRegistry::FindBillKind(QStringLiteral("记账凭证"));
    EXPECT_EQ(k.entry, VoucherKind().billEntry);
    EXPECT_EQ(k.className, VoucherKind().windowClass);
    // Pointers are compared here, so the lookup must return the very object VoucherKind() refers
    // to, not an equal copy.
    EXPECT_EQ(DocumentKinds::Find(QStringLiteral("JZPZ")), &VoucherKind());
}

// Balance returns the index of the line it wrote, or -1 when the totals already agree. It calls
// the function passed in to get a new line when no empty one is there.
TEST(VoucherEntry, AutoBalanceWritesTheDifferenceOnTheFirstEmptyLine)
{
    // Amounts as debit/credit per line; the expected line written and its amounts, -1 none.
    struct Case {
        const char* name;
        QList<std::pair<double, double>> lines;
        int written;
        double debit, credit;
        int count;
    };
    const Case cases[] = {
        {"more debit: the credit", {{300, 0}, {0, 250}, {0, 0}}, 2, 0, 50, 3},
        {"more credit: the debit", {{250, 0}, {0, 300}}, 2, 50, 0, 3},
        {"the first empty line, not the last", {{0, 0}, {100.10, 0}, {0, 0}}, 0, 0, 100.10, 3},
        {"equal: nothing", {{80, 0}, {0, 80}, {0, 0}}, -1, 0, 0, 3},
        {"a cent: exact", {{0.1, 0}, {0.2, 0}, {0, 0.29}}, 3, 0, 0.01, 4},
    };
    testkit::TestDatabase db(db::Kind::SQLite);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowSet lines(db.conn());
        // The condition 1=0 returns no rows but still defines the columns, and the casts make the
        // two amounts numeric.
        lines.Open("select 0 as XH, cast(0 as numeric) as JFJE, cast(0 as numeric) as DFJE where 1=0");
        for (const auto& [debit, credit] : c.lines) {
            const int r = lines.Append();
            lines.setValue(r, "JFJE", debit);
            lines.setValue(r, "DFJE", credit);
        }
        const int row = Balance(lines, [&] { return lines.Append(); });
        EXPECT_EQ(row, c.written);
        EXPECT_EQ(lines.count(), c.count);
        if (row >= 0) {
            // Amounts are compared in cents, because 0.1 + 0.2 - 0.29 is not exactly 0.01 in
            // doubles.
            EXPECT_EQ(ToCents(lines.value(row, "JFJE").toDouble()), ToCents(c.debit));
            EXPECT_EQ(ToCents(lines.value(row, "DFJE").toDouble()), ToCents(c.credit));
            const Totals t = LineTotals(lines);
            EXPECT_EQ(t.debit, t.credit);
        }
    }
}

// A typed number starts a voucher; phrases and accounts resolve as typed; a line without an
// account goes at the save and the balance is judged without it; approval and unapproval claim.
TEST_P(JzpzWindow, AVoucherIsEnteredBalancedSavedAndApproved)
{
    // Prepared answers for the two pickers this entry opens: the partner that account 1131 asks
    // for, and the choice among several phrases with the same initials.
    testkit::PickerScript items("TFormChoiceFzhs");
    items.result = {{"BM", "0001"}, {"MC", "甲药业"}};
    testkit::PickerScript phrases("TFormChoiceCode");
    phrases.result = {{"BM", "02"}, {"MC", "收到货款"}};
    auto w = window();
    open(*w, "V1");
    ASSERT_TRUE(w->IsNew());
    EXPECT_EQ(w->CurrentID(), "V1");
    EXPECT_EQ(w->DBComboBox_PZZ->currentText(), "记帐");
    EXPECT_EQ(w->DBEdit_FJS->text(), "1");
    EXPECT_EQ(w->Edit_ZDR->text(), "张三");
    EXPECT_EQ(w->DateRQ->date(), QDate(2024, 5, 6));
    ASSERT_EQ(w->document().lines().count(), 1);

    prompter.clear();
    // The single line has no account, so the save drops it, finds no lines left and refuses before
    // anything is stored.
    EXPECT_FALSE(w->SaveVoucher(false));
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写记帐凭证明细呢！"});
    EXPECT_EQ(stored("select count(*) from JZPZ_ZB where ID=:id", "V1"), "0");
    ASSERT_EQ(w->document().lines().count(), 1) << "the dropped line gives way to an empty one";

    // Initials of one phrase: its name; of several: the picker's choice; of none: the text.
    w->navInsertClick();
    type(*w, 0, "ZY", "xssp");
    EXPECT_EQ(cell(*w, 0, "ZY"), "销售商品");
    EXPECT_EQ(phrases.runs, 0);
    type(*w, 0, "ZY", "sd");
    EXPECT_EQ(cell(*w, 0, "ZY"), "收到货款");
    EXPECT_EQ(phrases.runs, 1);
    EXPECT_EQ(phrases.args.value("SearchText").toString(), "sd");
    type(*w, 0, "ZY", "自编摘要");
    EXPECT_EQ(cell(*w, 0, "ZY"), "自编摘要");
    EXPECT_EQ(w->LastSummary, "自编摘要");
    type(*w, 0, "KMBM", "1001");
    EXPECT_EQ(cell(*w, 0, "KMQC"), "库存现金");
    EXPECT_EQ(cell(*w, 0, "KM1BM"), "1001");
    type(*w, 0, "JFJE", "300");
    EXPECT_EQ(cell(*w, 1, "ZY"), "") << "a line made before keeps its own summary";

    // The account asks for its partner.
    w->setCurrentLine(1);
    type(*w, 1, "ZY", "销售");
    // Account 1131 needs a partner, so the picked code 0001 is appended to give 11310001. That
    // full code goes into KMBM and KM2BM, the partner alone into DWBM, and the name is put
    // together from both.
    type(*w, 1, "KMBM", "1131");
    EXPECT_EQ(items.args.value("Kind").toString(), "DW");
    EXPECT_EQ(cell(*w, 1, "KMBM"), "11310001");
    EXPECT_EQ(cell(*w, 1, "KM2BM"), "11310001");
    EXPECT_EQ(cell(*w, 1, "DWBM"), "0001");
    EXPECT_EQ(cell(*w, 1, "KMQC"), "应收账款 - 甲药业(0001)");
    type(*w, 1, "DFJE", "250");
    EXPECT_EQ(w->TotalDebit, 300);
    EXPECT_EQ(w->TotalCredit, 250);

    // A new line takes the last summary; auto-balance fills it with 50.00 credit.
    w->navInsertClick();
    ASSERT_EQ(w->document().lines().count(), 3);
    EXPECT_EQ(cell(*w, 2, "ZY"), "销售");
    w->btBalanceClick();
    EXPECT_EQ(w->document().lines().value(2, "DFJE").toDouble(), 50);
    EXPECT_EQ(w->TotalCredit, 300);
    w->btBalanceClick();
    EXPECT_EQ(w->document().lines().count(), 3) << "balanced: nothing more";

    // Without its account the line goes, and what is left does not balance.
    prompter.clear();
    EXPECT_FALSE(w->SaveVoucher(false));
    EXPECT_EQ(prompter.texts(), QStringList{"借方和贷方金额合计不相等！"});
    EXPECT_EQ(w->document().lines().count(), 2);
    w->btBalanceClick();
    ASSERT_EQ(w->document().lines().count(), 3);
    type(*w, 2, "KMBM", "510101");
    EXPECT_EQ(cell(*w, 2, "KM1BM"), "5101");
    EXPECT_EQ(cell(*w, 2, "KM2BM"), "510101");
    EXPECT_EQ(cell(*w, 2, "KMQC"), "主营业务收入-药品");
    w->DBComboBox_PZZ->setCurrentText("转");
    w->DBEdit_FJS->setText("3");
    // QLineEdit::setText() resets the modified flag, so it is set by hand to make the change look
    // typed.
    w->DBEdit_FJS->setModified(true);
    prompter.clear();
    EXPECT_TRUE(w->SaveVoucher(false));
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_FALSE(w->IsNew());
    // The lines are numbered from 1 in XH, and just the partner account carries a DWBM.
    EXPECT_EQ(storedLines("V1"), "1 自编摘要 1001 库存现金 300/0 | 2 销售 11310001 应收账款 - 甲药业(0001) 0/250 0001 | "
                                 "3 销售 510101 主营业务收入-药品 0/50");
    EXPECT_EQ(stored("select PZZ from JZPZ_ZB where ID=:id", "V1"), "转");
    EXPECT_EQ(stored("select FJS from JZPZ_ZB where ID=:id", "V1"), "3");
    EXPECT_EQ(stored("select DJLX from JZPZ_ZB where ID=:id", "V1"), "SG");

    prompter.clear();
    // Approval writes SH and the approver, then locks the header fields and auto-balance.
    // Unapproval has to undo the lock, as the last check shows.
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stored("select SH from JZPZ_ZB where ID=:id", "V1"), "T");
    EXPECT_EQ(w->Edit_SHR->text(), "张三");
    EXPECT_FALSE(w->btOK->isEnabled());
    EXPECT_TRUE(w->btNotOK->isEnabled());
    EXPECT_FALSE(w->DBComboBox_PZZ->isEnabled());
    EXPECT_FALSE(w->DBEdit_FJS->isEnabled());
    EXPECT_FALSE(w->DateRQ->isEnabled());
    EXPECT_FALSE(w->btBalance->isEnabled());
    w->navInsertClick();
    EXPECT_EQ(w->document().lines().count(), 3) << "an approved voucher takes no line";

    prompter.clear();
    w->btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stored("select SH from JZPZ_ZB where ID=:id", "V1"), "F");
    EXPECT_TRUE(w->DBComboBox_PZZ->isEnabled());
}

// The save's line tests in their order, the later failing one's message standing; an approval
// saves first and stops on the same message.
TEST_P(JzpzWindow, TheSaveRefusesALineWithTheLastFailingTest)
{
    struct Case {
        const char* debit;
        const char* credit;
        const char* summary;
        const char* message;
    };
    // The summary is tested after the amounts and its message replaces theirs. With 5 on both
    // sides and no summary, the user is told about the summary, not about the two amounts.
    const Case cases[] = {
        {"", "", "", "当前行[摘要]还没有填写呢！"},
        {"", "", "销售", "当前行的借方或贷方金额还没有填写呢！"},
        {"5", "5", "销售", "当前行的借方和贷方金额同时不为零是错误的！"},
        {"5", "5", "", "当前行[摘要]还没有填写呢！"},
        {"5", "", "", "当前行[摘要]还没有填写呢！"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto w = window();
        const QString id = QString("L%1").arg(++n);
        open(*w, id);
        type(*w, 0, "KMBM", "1001");
        if (*c.summary)
            type(*w, 0, "ZY", c.summary);
        type(*w, 0, "JFJE", c.debit);
        type(*w, 0, "DFJE", c.credit);
        prompter.clear();
        // Approval is used instead of a plain save to show that a refused save also stops it: one
        // message appears, the voucher stays unapproved and no header row is written.
        w->btOKClick();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_FALSE(w->document().approved());
        EXPECT_EQ(stored("select count(*) from JZPZ_ZB where ID=:id", id), "0");
    }
    // An empty voucher word stops the save before the lines.
    auto w = window();
    open(*w, "L9");
    w->DBComboBox_PZZ->setCurrentText("");
    prompter.clear();
    // The message for a failed save appears even when true is passed.
    EXPECT_FALSE(w->SaveVoucher(true));
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[凭证字]！"});
}

// A machine voucher shows read-only and is never unapproved or deleted here; another maker's
// voucher needs SEE_ALL_DJ.
TEST_P(JzpzWindow, MachineAndForeignVouchers)
{
    // The type XSD, in place of the SG of hand-entered vouchers, is what makes this a machine
    // voucher.
    store("M1", "T", "XSD");
    auto w = window();
    open(*w, "M1");
    ASSERT_TRUE(w->document().isOpen());
    EXPECT_EQ(w->TotalDebit, 120);
    EXPECT_EQ(w->DateRQ->date(), QDate(2024, 3, 5));
    for (const char* field : {"ZY", "KMBM", "JFJE", "DFJE"})
        EXPECT_TRUE(w->grid().columns()[w->grid().columnOf(field)].readOnly) << field;
    // The edit goes through the model, so it shows that the cell really refuses input and is not
    // merely marked read-only: the amount stays at 120.
    type(*w, 0, "JFJE", "1");
    EXPECT_EQ(w->document().lines().value(0, "JFJE").toDouble(), 120);
    prompter.clear();
    w->btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"该凭证是机制凭证,不能在此取消审核！"});
    // This login lacks a right for the deletion and the voucher is approved as well. The approval
    // is tested first, so its message is the one expected.
    dm->LoginName = "zs";
    dm->BillRights = "'JZPZ1'";
    prompter.clear();
    w->tbDelete->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"该单已审核通过，不能删除！"}) << "before the missing right";
    dm->LoginName = "admin";
    EXPECT_EQ(stored("select SH from JZPZ_ZB where ID=:id", "M1"), "T");
    EXPECT_EQ(stored("select count(*) from JZPZ_MX where ID=:id", "M1"), "2");

    store("F1", "F", "SG", "李四");
    dm->LoginName = "zs";
    dm->BillRights = "'JZPZ1','JZPZ2'";
    for (const auto& [rights, shown] : {std::pair{"", false}, std::pair{"'SEE_ALL_DJ'", true}}) {
        SCOPED_TRACE(rights);
        dm->OtherRights = rights;
        // The window is created after OtherRights is set. Without SEE_ALL_DJ the document stays
        // closed, the number field is emptied and one message appears; with it the voucher opens
        // silently.
        auto other = window();
        prompter.clear();
        open(*other, "F1");
        EXPECT_EQ(other->document().isOpen(), shown);
        EXPECT_EQ(other->Edit_ID->text(), shown ? "F1" : "");
        EXPECT_EQ(prompter.count(), shown ? 0 : 1);
    }
}

// Approval, unapproval and deletion from two workstations: the first wins, the second is told.
TEST_P(JzpzWindow, TwoWorkstationsClaimAVoucherOnce)
{
    store("C1");
    // A second data module with its own connection to the same database plays the other
    // workstation, under a different operator.
    auto other = folder.makeDataModule();
    other->MainConnection.open(database().params());
    other->LoginName = "admin";
    other->OperatorName = "李四";
    other->SessionDate = dm->SessionDate;
    const QString changed = "当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！";
    {
        auto a = window();
        auto b = window(other.get());
        open(*a, "C1");
        open(*b, "C1");
        // From here b shows an outdated, unapproved voucher. Its delete still asks for
        // confirmation, but then finds the stored state changed and removes nothing.
        a->btOKClick();
        prompter.clear();
        prompter.answerYes();
        b->tbDeleteClick();
        EXPECT_EQ(prompter.texts(), QStringList({"您确信要删除该单吗?", changed}));
        EXPECT_EQ(stored("select count(*) from JZPZ_MX where ID=:id", "C1"), "2") << "the approved voucher stays whole";
        b->OpenNumber("C1");
        EXPECT_TRUE(b->document().approved());
        // Now b is outdated the other way round: it shows the voucher as approved after a has
        // unapproved it. The refused action also refreshes b, so b ends up showing the stored
        // state.
        a->btNotOKClick();
        prompter.clear();
        b->btNotOKClick();
        EXPECT_EQ(prompter.texts(), QStringList{changed});
        EXPECT_FALSE(b->document().approved()) << "shown as stored";
        a->OpenNumber("C1");
        a->btOKClick();
        prompter.clear();
        b->btOKClick();
        EXPECT_EQ(prompter.texts(), QStringList{changed});
        // The approver is still a's operator, so the refused approval from b did not overwrite the
        // first one with 李四.
        EXPECT_EQ(stored("select SHR from JZPZ_ZB where ID=:id", "C1"), "张三");
    }
    // Both windows were destroyed at the end of the block above. The order matters, because b
    // works on this module and its connection.
    other->MainConnection.close();
}

// New, delete, browse and the lines kept non-empty; a new voucher keeps the shown date.
TEST_P(JzpzWindow, NewDeleteAndBrowse)
{
    store("A1");
    store("A2");
    auto w = window();
    open(*w, "A1");
    w->btNextClick();
    EXPECT_EQ(w->CurrentID(), "A2");
    w->btPriorClick();
    EXPECT_EQ(w->CurrentID(), "A1");
    // Ctrl+Down wherever the focus is.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    // The key goes to the grid's view, not to the window, so the shortcut has to work while a
    // child has the focus.
    QCoreApplication::sendEvent(w->grid().view(), &down);
    EXPECT_EQ(w->CurrentID(), "A2");

    w->tbADDClick();
    ASSERT_TRUE(w->IsNew());
    EXPECT_EQ(w->DateRQ->date(), QDate(2024, 3, 5)) << "the date of the voucher shown before";
    type(*w, 0, "ZY", "现金");
    type(*w, 0, "KMBM", "1001");
    type(*w, 0, "JFJE", "10");
    w->navInsertClick();
    type(*w, 1, "KMBM", "5101");
    type(*w, 1, "DFJE", "10");
    ASSERT_TRUE(w->SaveVoucher(true));
    const QString id = w->CurrentID();
    EXPECT_EQ(stored("select RQ from JZPZ_ZB where ID=:id", id).left(10), "2024-03-05");
    // The number is built from 2024-05-06, the day a fresh voucher normally gets, although the
    // voucher itself is dated 2024-03-05.
    EXPECT_TRUE(id.startsWith("240506")) << id.toStdString();

    // The last line deleted leaves an empty one.
    w->setCurrentLine(1);
    w->navDeleteClick();
    w->setCurrentLine(0);
    w->navDeleteClick();
    ASSERT_EQ(w->document().lines().count(), 1);
    EXPECT_EQ(cell(*w, 0, "KMBM"), "");
    EXPECT_EQ(w->TotalDebit, 0);

    open(*w, "A1");
    prompter.clear();
    prompter.answerYes();
    // The deletion has to remove the header and the lines together, and then empty the number
    // field so that the deleted voucher is no longer shown as current.
    w->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要删除该单吗?", "删除成功！"}));
    EXPECT_EQ(stored("select count(*) from JZPZ_ZB where ID=:id", "A1"), "0");
    EXPECT_EQ(stored("select count(*) from JZPZ_MX where ID=:id", "A1"), "0");
    EXPECT_TRUE(w->Edit_ID->text().isEmpty());

    // The opener's approve action.
    TGoodsDocumentForm::OpenBill(w.get(), "A2", 1);
    EXPECT_EQ(stored("select SH from JZPZ_ZB where ID=:id", "A2"), "T");
}

// The print saves first and prints the shipped layout: title, lines, totals and the credit
// total in capitals.
TEST_P(JzpzWindow, PrintsTheShippedLayout)
{
    // With Preview set to 'F' the report goes straight to the printer and no preview window opens.
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='JZPZ'");
    QTemporaryDir dir;
    // The printer choice is shared by the whole process, so it is saved here and put back right
    // after printing. Keep ASSERT checks out of the lines in between: a failing one returns at
    // once and would leave later prints going to this file.
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("voucher.pdf");
    store("P1");
    auto w = window();
    open(*w, "P1");
    type(*w, 0, "ZY", "改过的摘要");
    prompter.clear();
    w->tbPrintClick();
    report::CurrentPrinter() = before;
    // The save made before printing adds no message of its own, so the print message is the only
    // one.
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    EXPECT_EQ(stored("select ZY from JZPZ_MX where ID=:id and XH=1", "P1"), "改过的摘要") << "saved first";
    const QString page = testkit::PdfPageTexts(dir.filePath("voucher.pdf")).value(0);
    // The credit total of 120 has to appear twice on the page, as 120.00 and in capitals as
    // 壹佰贰拾元整.
    for (const char* shown : {"记帐凭证", "凭证编号：P1", "日期：2024-03-05", "改过的摘要", "库存现金", "主营业务收入",
                              "120.00", "壹佰贰拾元整", "制单人：张三"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown << "\n" << page.toStdString();
}

// Runs the JzpzWindow tests for each parameter of the fixture. The two VoucherEntry tests are
// plain TESTs and run once.
INSTANTIATE_BOTH_KINDS(JzpzWindow);
