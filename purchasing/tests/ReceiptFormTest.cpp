/*
 * Drives the purchase receipt window, and in one test the document behind it, through the public
 * handlers and widgets a user would reach, then compares three places: the window, the stored
 * SHD_ZB and SHD_MX rows, and the messages collected by prompter. The fixture seeds one small set
 * of master data, and the tests add receipts either by opening an unknown number, which makes a
 * new one, or by inserting one directly. Prompter keeps collecting messages until it is cleared,
 * so a test clears it before a step whose exact messages it checks. Settings, operator and rights
 * live in dm, which the windows of a test share.
 */
#include "CG_SHDForm.h"
#include "BuyerLogin.h"
#include "PurchasingWindows.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "Modal.h"
#include "PdfText.h"
#include "ui/WindowRegistry.h"
#include "db/Db.h"
#include "docs/AmountInWords.h"
#include "print/CurrentPrinter.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using purchasing::ReceiptKind;
using purchasing::TFormCG_SHD;

// A receipt window on a set with one department, a receiver and a buyer, suppliers and medicines
// of the three stock-keeping modes.
class ReceiptFormTest : public testkit::DataModuleTest {
protected:
    // The base class goes first because the login, the settings and the inserts below all work on
    // dm and conn(). The two employees differ in their post GW: with Limit_GW on, E0 is the one
    // offered as receiver. Tests rely on G1 sorting before G2.
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsBuyer(*dm);
        dm->Settings.Limit_GW = true;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('PD1', '采购部', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '收货岗'), "
                         "('E2', '赵六', 'T', 'PD1', '采购岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, QY_FLAG, LLBM, LLR, JYFW) values "
                         "('G1', '甲供货商', 'JGHS', 1, 'T', '', '', ''), ('G2', '乙供货商', 'YGHS', 1, 'T', '', '', '')");
        // Y1 is batch-kept (CB 'A') and carries YXQX 360, while Y2 has CB 'M' and YXQX 0, so Y2
        // gives a line that needs nothing but a quantity. Both short codes JP start with A, which
        // the match list test uses to get two hits.
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, QY_FLAG, JJ, GZJ, RT, SY_FLAG, LB, MJSL, YXQX, CB_FLAG, JYFL, "
                         "PWXQ) values ('Y1', '阿莫西林', '690001', 'AMXL', 'T', 10, 0, 0, 'F', '01', 10, 360, 'A', '', ''), "
                         "('Y2', '阿司匹林', '690002', 'ASPL', 'T', 8, 0, 0, 'F', '01', 0, 0, 'M', '', '')");
    }
    // Each call builds a separate window on the same dm. Opening a stored receipt in a second
    // window therefore shows what reached the database, not what the first window still holds in
    // memory.
    std::unique_ptr<TFormCG_SHD> window() { return std::make_unique<TFormCG_SHD>(nullptr, *dm, false); }
    void open(TFormCG_SHD& w, const QString& id)
    {
        // Setting the text from code does not make the box lose focus, so the exit handler that
        // loads the number is called by hand. Calling this again moves the same window to another
        // receipt.
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    QVariant head(TFormCG_SHD& w, const char* field) { return w.document().headerValue(field); }
    QVariant stored(const char* sql, const QString& id)
    {
        db::Query q(conn(), sql);
        q.bind("id", id).exec();
        return q.next() ? q.value(0) : QVariant(QStringLiteral("<none>"));
    }
    // A stored receipt of one line of Y2.
    void storeReceipt(const QString& id, const char* sh)
    {
        // The amounts agree with the line stored below: 3 pieces at 8 make 24, without tax. The
        // parameter sh sets the approval flag, 'T' for approved and 'F' for open; SHR is left
        // unset, so a test that needs an approver must write one.
        db::Query h(conn(), "insert into SHD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, ZDR, SH, SHTX_JL, YSGJ_JL, "
                            "DHYP_JL, ZSL, ZJE, ZHJ) values (:id, '2024-05-06 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'E0', "
                            "'张三', '张三', :sh, '相符', '合格', '合格', 3, 24, 24)");
        h.bind("id", id).bind("sh", sh).exec();
        db::Query l(conn(), "insert into SHD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, JE, HJ, CB) values "
                            "(:id, 1, 11, 'Y2', '阿司匹林', 3, 8, 24, 24, 'M')");
        l.bind("id", id).exec();
    }
};

}  // namespace

// Checks the rule twice for each case: directly through MissingReceiptLineItem, and through the
// document's Check, which must turn the same item into one message and a row to focus.
TEST_P(ReceiptFormTest, LineCheckRulesInOrderTheLaterWinning)
{
    struct Case {
        const char* cb;
        double sl;
        const char* scph;
        int yxqx;
        bool expiry;
        const char* missing;  // empty: the line passes
    };
    // When several items are missing, the one tested last is reported. For {"A", 0, "", 360,
    // false} the quantity, the batch and the expiry date are all missing, and the result is 有效期至.
    const Case cases[] = {
        {"N", 0, "", 0, false, ""},              // not kept in stock: no quantity needed
        {"M", 0, "", 0, false, "数量"},
        {"", 0, "", 0, false, "数量"},           // a medicine without mode is kept in stock
        {"M", -2, "", 0, false, ""},             // a negative quantity passes
        {"M", 1, "", 0, false, ""},              // a batch only for batch-kept lines
        {"A", 0, "", 0, false, "生产批号"},      // the batch overrides the quantity
        {"A", 1, "B1", 360, false, "有效期至"},
        {"A", 0, "", 360, false, "有效期至"},    // the expiry overrides both
        {"N", 0, "", 360, true, ""},
        {"M", 1, "", 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cb) + "/" + std::to_string(c.sl) + "/" + c.scph + "/" + std::to_string(c.yxqx));
        // Nothing here is saved, so number C1 stays unknown and Load reports Created again for
        // each case.
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), ReceiptKind());
        ASSERT_EQ(d.Load("C1"), GoodsDocument::LoadResult::Created);
        // The supplier, department and receiver are filled so that the line is the only thing
        // Check can complain about.
        d.setHeaderValue("DWBM", "G1");
        d.setHeaderValue("BMBM", "PD1");
        d.setHeaderValue("JBRBM", "E0");
        RowSet& lines = d.lines();
        // An empty line before it is dropped; the checked line then stands first.
        const int r = d.AppendLine();
        lines.setValue(r, "YPBM", "Y2");
        lines.setValue(r, "CB", c.cb);
        lines.setValue(r, "SL", c.sl);
        lines.setValue(r, "SCPH", c.scph);
        lines.setValue(r, "YXQX", c.yxqx);
        // Without this the date stays null, which is what the expiry rule looks for. The invalid
        // QTime makes the moment midnight of that day.
        if (c.expiry)
            lines.setValue(r, "YXQZ", QDateTime(QDate(2026, 1, 1), QTime()));
        // This has to come before Check, because r is the row index while the empty line is still
        // there. Afterwards the checked line is row 0, and the assertions below use 0 instead of
        // r.
        EXPECT_EQ(purchasing::MissingReceiptLineItem(lines, r), QString::fromUtf8(c.missing));
        prompter.clear();
        const DocResult checked = d.Check(nullptr);
        // The first character of an empty string is its terminator, so this expects ok exactly
        // when no item is named.
        EXPECT_EQ(checked.ok, *c.missing == 0);
        if (*c.missing) {
            EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("当前行的[%1]还没有填写呢！").arg(QString::fromUtf8(c.missing))});
            EXPECT_EQ(prompter.last().caption, "提示：");
            EXPECT_EQ(checked.focusRow, 0);
        } else {
            EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
        }
        EXPECT_EQ(lines.count(), 1);
        // The line number is expected to start at 1 again after the empty line has been dropped.
        EXPECT_EQ(lines.value(0, "NB").toInt(), 1);
    }
}

// Follows one receipt through its whole life in the window: defaults on creation, save, reading in
// a second window, a change made behind the window's back, and closing.
TEST_P(ReceiptFormTest, NewReceiptTransportAndChecksAreSavedAndShown)
{
    auto w = window();
    open(*w, "S1");
    ASSERT_TRUE(w->document().isNew());
    EXPECT_EQ(head(*w, "DWBM").toString(), "G1");
    EXPECT_EQ(head(*w, "SHTX_JL").toString(), "相符");
    EXPECT_EQ(head(*w, "YSGJ_JL").toString(), "合格");
    EXPECT_EQ(head(*w, "DHYP_JL").toString(), "合格");
    EXPECT_EQ(w->cbSHTX_JL->currentText(), "相符");
    // The date box cannot be empty, so its minimum stands for "no time". The same convention is
    // used further down to clear the arrival time, which must then be stored as null.
    EXPECT_EQ(w->DateQYSJ->dateTime(), w->DateQYSJ->minimumDateTime()) << "no departure time yet";
    // The receiver comes from the post "收货岗" only.
    ASSERT_EQ(w->cbYG->count(), 1);
    EXPECT_EQ(w->cbYG->itemData(0).toString(), "E0");
    bool labelled = false;
    // The label is found through its buddy, so the test proves that this caption belongs to the
    // receiver box and not merely that the text appears somewhere.
    for (QLabel* l : w->headerPanel->findChildren<QLabel*>())
        labelled = labelled || (l->buddy() == w->cbYG && l->text() == "收 货 人：");
    EXPECT_TRUE(labelled);

    EXPECT_TRUE(w->RunCommand(161));
    EXPECT_TRUE(w->RunCommand(352));

    RowSet& lines = w->document().lines();
    lines.setValue(0, "YPBM", "Y2");
    lines.setValue(0, "CB", "M");
    lines.setValue(0, "SL", 2);
    // The value was put straight into the row set, so the document has to be told about the edit.
    // The total ZSL is expected to be 2 after saving.
    w->document().LineFieldChanged(0, "SL");
    w->Edit_YSDW->setText("顺丰冷运");
    w->cbYSGJ->setCurrentText("自备车");  // other text than the offered
    w->Edit_FHDD->setText("武汉");
    const QDateTime left(QDate(2024, 5, 5), QTime(8, 30));
    const QDateTime arrived(QDate(2024, 5, 6), QTime(9, 15));
    w->DateQYSJ->setDateTime(left);
    w->DateDHSJ->setDateTime(arrived);
    w->cbSHTX_JL->setCurrentText("不相符");
    w->Edit_SHTX_BZ->setText("少一张随货单");
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(stored("select YSDW from SHD_ZB where ID=:id", "S1").toString(), "顺丰冷运");
    EXPECT_EQ(stored("select YSGJ from SHD_ZB where ID=:id", "S1").toString(), "自备车");
    EXPECT_EQ(stored("select SHTX_JL from SHD_ZB where ID=:id", "S1").toString(), "不相符");
    EXPECT_EQ(stored("select SHTX_BZ from SHD_ZB where ID=:id", "S1").toString(), "少一张随货单");
    EXPECT_EQ(stored("select JBRBM from SHD_ZB where ID=:id", "S1").toString(), "E0");
    EXPECT_EQ(stored("select ZSL from SHD_ZB where ID=:id", "S1").toDouble(), 2);
    // Filling the widgets from the header after a save must not count as an edit, otherwise an
    // untouched receipt would look changed.
    EXPECT_FALSE(w->document().HasPendingUpdates()) << "the shown header writes nothing again";

    auto again = window();
    open(*again, "S1");
    EXPECT_EQ(again->Edit_FHDD->text(), "武汉");
    EXPECT_EQ(again->cbYSGJ->currentText(), "自备车");
    EXPECT_EQ(again->DateQYSJ->dateTime(), left);
    EXPECT_EQ(again->DateDHSJ->dateTime(), arrived);
    EXPECT_EQ(again->cbSHTX_JL->currentText(), "不相符");
    EXPECT_EQ(again->cbDHYP_JL->currentText(), "合格");
    // A stored result the box does not offer stays as stored.
    db::exec(conn(), "update SHD_ZB set YSGJ_JL='基本合格' where ID='S1'");
    // The row was changed directly in the database, so the window goes to another number and back
    // to load S1 with the new text.
    open(*again, "S0");
    open(*again, "S1");
    // Index -1 means that no offered entry is selected. The save below must still leave 基本合格 in
    // the column and not overwrite it with an empty text.
    EXPECT_EQ(again->cbYSGJ_JL->currentIndex(), -1);
    // A cleared time is stored empty.
    again->DateDHSJ->setDateTime(again->DateDHSJ->minimumDateTime());
    prompter.clear();
    again->tbSaveClick();
    EXPECT_TRUE(stored("select DHSJ from SHD_ZB where ID=:id", "S1").isNull());
    EXPECT_EQ(stored("select YSGJ_JL from SHD_ZB where ID=:id", "S1").toString(), "基本合格");
    // Closing writes the shown header again: nothing differs, so nothing asks.
    prompter.clear();
    EXPECT_TRUE(again->close());
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

// Walks through what the DEFAULT_GHS setting leads to: an unknown code, no suppliers at all, a
// made supplier whose code is already taken, and an empty setting.
TEST_P(ReceiptFormTest, DefaultSupplierFallsBackToTheFirstOrAMadeOne)
{
    // The default names nobody: the first supplier by code.
    dm->Settings.DEFAULT_GHS = "NONE";
    auto w = window();
    open(*w, "S1");
    EXPECT_EQ(head(*w, "DWBM").toString(), "G1");
    EXPECT_EQ(prompter.count(), 0);

    // No supplier at all: "10001" is made; the certificate check decides whether it is taken.
    struct Case {
        bool gsp;
        const char* taken;
        QStringList messages;
    };
    // In both cases the supplier row is made, as the three checks at the end of the loop show.
    // With GspCheck on, the new supplier is refused with a message, so the header stays without
    // one.
    const Case cases[] = {{false, "10001", {}}, {true, "", {"该单位还没有进行首营企业审批！"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gsp);
        // Also removes the 10001 made by the pass before, so each pass has to make it anew.
        db::exec(conn(), "delete from BM_WLDW");
        dm->Settings.GspCheck = c.gsp;
        prompter.clear();
        auto made = window();
        open(*made, c.gsp ? "S3" : "S2");
        EXPECT_EQ(head(*made, "DWBM").toString(), c.taken);
        EXPECT_EQ(prompter.texts(), c.messages);
        EXPECT_EQ(stored("select MC from BM_WLDW where BM=:id", "10001").toString(), "我的供货商");
        EXPECT_EQ(stored("select DWLX from BM_WLDW where BM=:id", "10001").toInt(), 1);
        EXPECT_TRUE(stored("select LLBM from BM_WLDW where BM=:id", "10001").isNull());
    }

    // A partner "10001" that is no supplier: the insert fails and the entry ends without a word.
    db::exec(conn(), "delete from BM_WLDW");
    // This row holds the code 10001 with DWLX 2, whereas a made supplier has DWLX 1. The receipt
    // must still open, just without a supplier.
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG) values ('10001', '某客户', 2, 'T')");
    dm->Settings.GspCheck = false;
    prompter.clear();
    auto failed = window();
    open(*failed, "S4");
    EXPECT_TRUE(failed->document().isOpen());
    EXPECT_EQ(head(*failed, "DWBM").toString(), "");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();

    // An empty default leaves the supplier empty and makes nobody.
    db::exec(conn(), "delete from BM_WLDW");
    dm->Settings.DEFAULT_GHS.clear();
    auto none = window();
    open(*none, "S5");
    EXPECT_EQ(head(*none, "DWBM").toString(), "");
    // The zero count shows that an empty setting does not go down the path that makes 10001.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_WLDW").toInt(), 0);
}

// Shows that approval touches the flag SH and the name SHR but neither stock nor the supplier's
// balance, and which parts of the window stay open in each state.
TEST_P(ReceiptFormTest, ApprovalAndUnapprovalOnlyClaimTheFlag)
{
    storeReceipt("S1", "F");
    // A balance other than zero makes an unwanted change visible: it must still be 5 after the
    // approval.
    db::exec(conn(), "update BM_WLDW set YUFYE=5 where BM='G1'");
    auto w = window();
    open(*w, "S1");
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_TRUE(w->document().approved());
    EXPECT_EQ(stored("select SH from SHD_ZB where ID=:id", "S1").toString(), "T");
    EXPECT_EQ(stored("select SHR from SHD_ZB where ID=:id", "S1").toString(), "张三");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KC_KCDTB").toInt(), 0) << "no stock moves";
    EXPECT_EQ(db::scalar(conn(), "select YUFYE from BM_WLDW where BM='G1'").toDouble(), 5);
    EXPECT_FALSE(w->btOK->isEnabled());
    EXPECT_TRUE(w->btNotOK->isEnabled());
    EXPECT_FALSE(w->Edit_YSDW->isEnabled()) << "transport follows the state";
    EXPECT_TRUE(w->cbSHTX_JL->isEnabled()) << "the checks stay open when approved";

    // The checks and their notes are saved on the approved receipt.
    w->cbDHYP_JL->setCurrentText("不合格");
    w->Edit_DHYP_BZ->setText("外包装破损");
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(stored("select DHYP_JL from SHD_ZB where ID=:id", "S1").toString(), "不合格");

    // An acceptance took the receipt as its source; another operator unapproves all the same.
    db::exec(conn(), "update SHD_ZB set YY='T' where ID='S1'");
    // The operator is changed before the second window opens, so that SHR can show who acted.
    // Unapproving writes the name as well: it goes from 张三 to 李四 and is not emptied.
    dm->OperatorName = "李四";
    auto other = window();
    open(*other, "S1");
    prompter.clear();
    other->btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stored("select SH from SHD_ZB where ID=:id", "S1").toString(), "F");
    EXPECT_EQ(stored("select SHR from SHD_ZB where ID=:id", "S1").toString(), "李四");
    EXPECT_EQ(stored("select YY from SHD_ZB where ID=:id", "S1").toString(), "T");

    // Without the right nothing changes.
    dm->LoginName = "ls";
    dm->BillRights = "'SHD1','SHD2'";
    prompter.clear();
    other->btOKClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().first().contains("审核权"));
    EXPECT_EQ(stored("select SH from SHD_ZB where ID=:id", "S1").toString(), "F");
}

TEST_P(ReceiptFormTest, MakerAndApproverAreShownReadOnly)
{
    auto w = window();
    // The boxes are looked up by object name, so renaming them in the window breaks these tests
    // without a compile error.
    auto* maker = w->findChild<QLineEdit*>("Edit_ZDR");
    auto* approver = w->findChild<QLineEdit*>("Edit_SHR");
    ASSERT_TRUE(maker && approver);
    EXPECT_TRUE(maker->isReadOnly());
    EXPECT_TRUE(approver->isReadOnly());
    QStringList labels;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy() == maker || l->buddy() == approver)
            labels << l->text();
    // Sorting makes the comparison independent of the order in which the window creates its
    // labels. QString sorts by code unit, which puts 制 before 审, so the expected list has to keep
    // that order.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"制 单 人：", "审 核 人："}));

    open(*w, "N1");
    EXPECT_EQ(maker->text(), "张三") << "a new receipt's maker";
    EXPECT_TRUE(approver->text().isEmpty());

    storeReceipt("S1", "F");
    db::exec(conn(), "update SHD_ZB set ZDR='王五' where ID='S1'");
    // The maker was changed to 王五 to differ from the operator 张三; a box that showed the current
    // operator instead of the stored maker would fail here.
    open(*w, "S1");
    EXPECT_EQ(maker->text(), "王五");
    w->btOKClick();
    ASSERT_TRUE(w->document().approved());
    EXPECT_EQ(approver->text(), "张三") << "the approver at once";
    EXPECT_EQ(maker->text(), "王五");
    dm->OperatorName = "李四";
    auto other = window();
    open(*other, "S1");
    other->btNotOKClick();
    ASSERT_FALSE(other->document().approved());
    auto* unapprover = other->findChild<QLineEdit*>("Edit_SHR");
    EXPECT_EQ(unapprover->text(), "李四") << "who unapproved last";
    // N2 is opened in the window that has just shown 李四, so a box not refreshed for the new
    // receipt would keep that name.
    open(*other, "N2");
    EXPECT_TRUE(unapprover->text().isEmpty()) << "nothing of the receipt before";
}

// One box takes several kinds of input, and the scans below build on each other: the line filled
// by one scan is the current line for the next, so their order matters.
TEST_P(ReceiptFormTest, TheCodeBoxEntersScansAndNamesTheCurrentLine)
{
    db::exec(conn(), "insert into YP_YPDM (YPTM, YPBM) values ('EXTRA-2', 'Y2')");
    // The trace code scanned later, 81234560000000000001, begins with these seven digits, which is
    // how it leads to Y1.
    db::exec(conn(), "update BM_YP set gtin='8123456' where BM='Y1'");
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    // The canned answer stands ready before the scan that needs it. Its batch P1 and expiry date
    // are the values expected on the third line.
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"P1","produce_date":"2024-01-01","expiry_date":"2026-01-01"}})");
    auto w = window();
    auto* box = w->findChild<QLineEdit*>("Edit_TM");
    auto* name = w->findChild<QLineEdit*>("lbYPMC");
    ASSERT_TRUE(box && name);
    bool labelled = false;
    for (QLabel* l : w->findChildren<QLabel*>())
        labelled = labelled || (l->buddy() == box && l->text() == "药品条码：");
    EXPECT_TRUE(labelled);
    EXPECT_FALSE(box->isEnabled()) << "no receipt open";
    // Emits the signal directly, without a key event. This tests what a scan does; the key clicks
    // further down test that a real Enter arrives as well.
    const auto scan = [&](const QString& text) {
        box->setText(text);
        QMetaObject::invokeMethod(box, "returnPressed");
    };
    // The reference is taken before any receipt is open and is used after loading, so the document
    // must keep the same row set object for its lines.
    RowSet& lines = w->document().lines();

    open(*w, "N1");
    ASSERT_TRUE(box->isEnabled());
    scan("EXTRA-2");  // an extra barcode: its medicine, on the empty current line
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.value(0, "YPBM").toString(), "Y2");
    EXPECT_EQ(name->text(), "阿司匹林");
    EXPECT_TRUE(box->text().isEmpty());
    // A leading plus sets the quantity, while a bare decimal such as 7.5 sets the price. The
    // amount follows as 6 × 7.5 = 45 in both the line and the header.
    scan("+6");
    EXPECT_EQ(lines.value(0, "SL").toDouble(), 6);
    scan("7.5");
    EXPECT_EQ(lines.value(0, "DJ").toDouble(), 7.5);
    EXPECT_EQ(lines.value(0, "JE").toDouble(), 45);
    EXPECT_EQ(head(*w, "ZJE").toDouble(), 45);
    scan("AMXL");  // past a filled current line: a new one
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.value(1, "YPBM").toString(), "Y1");
    EXPECT_EQ(name->text(), "阿莫西林");
    scan("81234560000000000001");  // a trace code: a new line with the platform's batch
    ASSERT_EQ(lines.count(), 3);
    EXPECT_EQ(lines.value(2, "YPBM").toString(), "Y1");
    EXPECT_EQ(lines.value(2, "SCPH").toString(), "P1");
    EXPECT_EQ(lines.value(2, "YXQZ").toDate(), QDate(2026, 1, 1));
    w->setCurrentLine(0);
    EXPECT_EQ(name->text(), "阿司匹林") << "the name follows the current line";
    // Blank input must be ignored: it neither adds a line nor raises a message, as the count of
    // prompts below confirms.
    scan("  ");
    EXPECT_EQ(lines.count(), 3);
    // Keys as a scanner sends them: Enter stays with the box.
    QTest::keyClicks(box, "+5");
    QTest::keyClick(box, Qt::Key_Return);
    // The quantity was 6 and is now 5, so the plus sign replaces the value and does not add to it.
    EXPECT_EQ(lines.value(0, "SL").toDouble(), 5);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();

    // Once approved the box changes no line.
    storeReceipt("S1", "T");
    open(*w, "S1");
    EXPECT_EQ(name->text(), "阿司匹林");
    scan("+9");
    EXPECT_EQ(w->document().lines().value(0, "SL").toDouble(), 3);
    open(*w, "N2");
    EXPECT_TRUE(name->text().isEmpty());
}

// Simulates two workstations by changing the row directly while the window still holds the old
// state, first for approval, then for unapproval.
TEST_P(ReceiptFormTest, ALostClaimLoadsTheReceiptAgain)
{
    storeReceipt("S1", "F");
    auto w = window();
    open(*w, "S1");
    // Another workstation approves first: this one posts nothing and shows the receipt as stored.
    db::exec(conn(), "update SHD_ZB set SH='T', SHR='李四' where ID='S1'");
    w->btOKClick();
    // The wording and number of the messages are left open; what counts is that something is said
    // and that it is not the success message alone.
    EXPECT_GE(prompter.count(), 1);
    EXPECT_NE(prompter.texts().join("|"), "审核通过成功！");
    EXPECT_EQ(stored("select SHR from SHD_ZB where ID=:id", "S1").toString(), "李四") << "SHR names who approved";
    EXPECT_TRUE(w->document().approved());
    EXPECT_EQ(head(*w, "SHR").toString(), "李四");
    EXPECT_TRUE(w->btNotOK->isEnabled());

    // And the reverse.
    db::exec(conn(), "update SHD_ZB set SH='F', SHR='王五' where ID='S1'");
    prompter.clear();
    w->btNotOKClick();
    EXPECT_GE(prompter.count(), 1);
    EXPECT_FALSE(w->document().approved());
    EXPECT_EQ(head(*w, "SHR").toString(), "王五");

    // A refused save keeps the edits and does not reload.
    w->document().lines().setValue(0, "SL", 0);
    prompter.clear();
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"当前行的[数量]还没有填写呢！"});
    EXPECT_EQ(w->document().lines().value(0, "SL").toDouble(), 0);
    EXPECT_TRUE(w->document().HasPendingUpdates());
}

TEST_P(ReceiptFormTest, DeletingAnApprovedReceiptIsRefusedBeforeTheQuestion)
{
    storeReceipt("S1", "T");
    auto w = window();
    open(*w, "S1");
    // No answer is prepared for a question, and the refusal is the only text expected, so the
    // state is tested before the user is asked.
    w->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{"该单已审核通过，不能删除！"});
    EXPECT_EQ(stored("select count(*) from SHD_MX where ID=:id", "S1").toInt(), 1);

    storeReceipt("S2", "F");
    open(*w, "S2");
    prompter.clear();
    // The answer must be queued before the click, because the question is put and answered inside
    // the handler.
    prompter.answer(mb::IdYes);
    w->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要删除该单吗?", "删除成功！"}));
    EXPECT_EQ(stored("select count(*) from SHD_ZB where ID=:id", "S2").toInt(), 0);
    EXPECT_EQ(stored("select count(*) from SHD_MX where ID=:id", "S2").toInt(), 0);
}

// Covers the buttons whose availability depends on configuration or on a registered window.
TEST_P(ReceiptFormTest, RejectionReportAndCopySourcesWaitForTheirWindows)
{
    {
        // This inner window is gone before the address is written below; a new window is then
        // built to see the setting take effect.
        auto w = window();
        EXPECT_FALSE(w->btJSBG->isEnabled());
        EXPECT_FALSE(w->SkServerAvailable);
        EXPECT_FALSE(w->PopupMenu1_SK_CKD->isEnabled()) << "no wholesaler address";
        // The expected value is taken from the registry, so the test holds whether or not that
        // picker is registered in this program.
        EXPECT_EQ(w->PopupMenu1_UP_CKD->isEnabled(), Pickers::Has("TFormCX_UperBill")) << "with its picker";
        EXPECT_TRUE(w->PopupMenu1_DHD->isEnabled());
        EXPECT_TRUE(w->tbImport->isEnabled());
        w->btJSBGClick();  // inert
    }
    dm->IniDefault->WriteString("SK", "ServerAddr", "sk.test");
    QStringList given;
    // A QPointer turns null once its dialog is destroyed, which is how the last assertion sees
    // that the window freed it.
    QPointer<QDialog> made;
    // The factory captures local variables by reference, so it must be unregistered before this
    // test returns. That is done right after the click.
    WindowRegistry::Register("TFormGSP_YPJSBGD_Add", [&](QWidget* owner, const QStringList& args) {
        given = args;
        auto* d = new QDialog(owner);
        d->setObjectName("FormGSP_YPJSBGD_Add");
        made = d;
        return d;
    });
    auto w = window();
    EXPECT_TRUE(w->SkServerAvailable);
    ASSERT_TRUE(w->btJSBG->isEnabled());
    QString shown;
    // Has to be set up before the click, because the handler does not return until the modal
    // dialog is closed.
    testkit::onNextModal([&](QWidget* dialog) {
        shown = dialog->objectName();
        static_cast<QDialog*>(dialog)->reject();
    });
    w->btJSBGClick();
    WindowRegistry::Unregister("TFormGSP_YPJSBGD_Add");
    EXPECT_EQ(shown, "FormGSP_YPJSBGD_Add");
    EXPECT_TRUE(given.isEmpty()) << "a new report: no parent list";
    EXPECT_TRUE(made.isNull()) << "freed after it closed";
}

TEST_P(ReceiptFormTest, TemperatureBoxesFillEveryLineAndAnotherNumberEmptiesThem)
{
    storeReceipt("S1", "F");
    auto w = window();
    open(*w, "S1");
    RowSet& lines = w->document().lines();
    // A second line is needed to tell "every line" from "the current line".
    const int added = w->document().AppendLine();
    lines.setValue(added, "YPBM", "Y1");
    // Setting the text from code does not emit editingFinished, so the signal is sent by hand to
    // act as if the user had left the box.
    const auto leave = [](QLineEdit* box, const QString& text) {
        box->setText(text);
        Q_EMIT box->editingFinished();
    };

    // Not a number: refused, no line changes.
    leave(w->Edit_QYWD, "冷");
    EXPECT_EQ(prompter.texts(), QStringList{"[起运温度]不是合法的小数！"});
    EXPECT_TRUE(lines.value(0, "QYWD").isNull());
    prompter.clear();
    // A comma is not accepted as the decimal sign, so "4,5" is refused and not read as 4.5 or 45.
    leave(w->Edit_DHWD, "4,5");
    EXPECT_EQ(prompter.texts(), QStringList{"[到货温度]不是合法的小数！"});

    // Every line gets the box's temperature, as the column keeps it.
    prompter.clear();
    leave(w->Edit_QYWD, "-2");
    // The surrounding blanks are ignored and the value is rounded to two decimals: 4.567 becomes
    // 4.57, in the lines at once and later in the table.
    leave(w->Edit_DHWD, " 4.567 ");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(lines.count(), 2);
    for (int r = 0; r < lines.count(); ++r) {
        EXPECT_EQ(lines.value(r, "QYWD").toDouble(), -2) << r;
        EXPECT_EQ(lines.value(r, "DHWD").toDouble(), 4.57) << r;
    }
    // The save runs the line check, so the added line gets a mode that needs no batch, and a
    // quantity.
    lines.setValue(added, "CB", "M");
    lines.setValue(added, "SL", 1);
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from SHD_MX where ID='S1' and QYWD=-2 and DHWD=4.57").toInt(), 2);

    // An empty box changes nothing.
    leave(w->Edit_QYWD, "");
    EXPECT_EQ(lines.value(1, "QYWD").toDouble(), -2);

    // Another number empties both boxes and forgets the copied lines.
    w->Edit_QYWD->setText("-2");
    w->LinesFromSource = true;
    open(*w, "S2");
    EXPECT_TRUE(w->Edit_QYWD->text().isEmpty());
    EXPECT_TRUE(w->Edit_DHWD->text().isEmpty());
    EXPECT_FALSE(w->LinesFromSource);

    // An approved receipt keeps its lines.
    storeReceipt("S3", "T");
    open(*w, "S3");
    prompter.clear();
    leave(w->Edit_DHWD, "6");
    EXPECT_TRUE(w->document().lines().value(0, "DHWD").isNull());
    EXPECT_FALSE(w->document().HasPendingUpdates());
    EXPECT_EQ(prompter.count(), 0);
}

TEST_P(ReceiptFormTest, PrintTotalsTheAmountWithoutTaxAndTheExportNamesTheCompany)
{
    // A taxed line: the amount without tax (ZJE 24) differs from the total with tax (ZHJ 27.12).
    storeReceipt("P1", "F");
    // The tax is 13 % of 24, that is 3.12, which makes 27.12 with tax. Only with two different
    // totals can the printed words show which one was used.
    db::exec(conn(), "update SHD_MX set RT=13, SE=3.12, HJ=27.12 where ID='P1'");
    db::exec(conn(), "update SHD_ZB set ZSE=3.12, ZHJ=27.12 where ID='P1'");
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='SHD'");
    QTemporaryDir dir;
    // CurrentPrinter returns shared state that outlives the test. It is copied here and put back
    // after printing, so that later prints do not go to the temporary directory.
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("receipt.pdf");
    auto w = window();
    open(*w, "P1");
    w->tbPrintClick();
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    ASSERT_EQ(testkit::PdfPageCount(dir.filePath("receipt.pdf")), 1);
    const QString page = testkit::PdfPageTexts(dir.filePath("receipt.pdf")).value(0);
    EXPECT_TRUE(page.contains("采购收货单")) << page.toStdString();
    // The words for 24 must be on the page and those for 27.12 must not, so the printed total is
    // the amount without tax.
    EXPECT_TRUE(page.contains(AmountInChineseWords(24))) << page.toStdString();
    EXPECT_FALSE(page.contains(AmountInChineseWords(27.12))) << page.toStdString();

    // The export proposes the company's name and the caption as its title.
    dm->Settings.DWMC = "康宁大药房";
    QString proposed;
    // Reads the proposed name from the file dialog and then rejects it, so the export ends without
    // a file being chosen.
    testkit::onNextModal([&](QWidget* dialog) {
        if (auto* d = qobject_cast<QFileDialog*>(dialog))
            proposed = d->selectedFiles().value(0);
        static_cast<QDialog*>(dialog)->reject();
    });
    w->tbDCClick();
    EXPECT_TRUE(proposed.endsWith("康宁大药房采购收货单.xlsx")) << proposed.toStdString();
}

TEST_P(ReceiptFormTest, AFranchiseStoreSeesNoPurchasePriceInTheMatchList)
{
    dm->Settings.IsFranchiseDept = true;
    testkit::PickerScript matchList("TFormShowYP");
    // Starts as true so that the test fails if the script never runs; the act function below has
    // to turn it to false.
    bool priceShown = true;
    int listed = 0;
    matchList.act = [&](Pickers::Request& r) {
        listed = r.rows->count();
        const int jj = r.rows->columnIndex("JJ");
        // A list without the column JJ counts as not showing the price, just like one whose column
        // is hidden.
        priceShown = jj >= 0 && r.rows->columns()[jj].display.visible;
    };
    // Rows count from 0, so Row 1 picks the second of the two hits for "A", which is Y2.
    matchList.result = {{"Row", 1}};
    auto w = window();
    open(*w, "S1");
    ASSERT_EQ(w->entry().EnterMedicine(0, "A", purchasing::PurchaseEntry::Mode::Search),
              purchasing::PurchaseEntry::Outcome::Entered);
    EXPECT_EQ(matchList.runs, 1);
    EXPECT_EQ(listed, 2);
    EXPECT_FALSE(priceShown);
    EXPECT_EQ(w->document().lines().value(0, "YPBM").toString(), "Y2");
}

TEST_P(ReceiptFormTest, TheDocumentOpenerApprovesAndUnapprovesInTheOneWindow)
{
    // The opener reaches the main window through the global FormDM, so the test first makes sure
    // that it points to this test's dm.
    testkit::ChildTabs tabs(*dm);
    ASSERT_EQ(FormDM, dm.get());
    RegisterPurchasingWindows();
    ASSERT_TRUE(WindowRegistry::Has("TFormCG_SHD"));
    storeReceipt("S1", "F");

    // The last argument selects the action: here 1 approves and 2 below unapproves. The document
    // is named once with its table in front and once by its title alone, and both must lead to the
    // same window.
    WindowRegistry::OpenBillForm("SHD_ZB,采购收货单", "S1", 1);
    ASSERT_EQ(dm->ChildWindows().size(), 1);
    auto* w = qobject_cast<TFormCG_SHD*>(dm->ChildWindows().first());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "采购收货单");
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stored("select SH from SHD_ZB where ID=:id", "S1").toString(), "T");
    prompter.clear();
    WindowRegistry::OpenBillForm("采购收货单", "S1", 2);
    // The count stays at 1, so the second call used the window already open and did not add
    // another.
    EXPECT_EQ(dm->ChildWindows().size(), 1);
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stored("select SH from SHD_ZB where ID=:id", "S1").toString(), "F");

    // The window registry is shared beyond this test, so both registrations are taken back after
    // the window is deleted; otherwise later tests would find them.
    delete w;
    WindowRegistry::Unregister("TFormCG_SHD");
    WindowRegistry::UnregisterBillOpener("TFormCG_SHD");
}

// The TEST_P bodies above run only through this instantiation, which supplies their parameter.
INSTANTIATE_BOTH_KINDS(ReceiptFormTest);
