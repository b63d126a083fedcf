/*
 * Drives the transfer window TFormKC_DBD the way an operator does, by typing into grid cells,
 * clicking buttons and sending command numbers, and checks the messages, the lines, the header
 * totals and the tables. Nearly every test begins alike: a number is entered and its box left,
 * which opens the document, then the in-department is chosen, and after that a line is filled.
 * Medicine, batch and price depend on those earlier choices, so that order matters. Pickers, the
 * web service and modal dialogs are replaced by scripts that must be in place before the action
 * that opens them. Later tests cover the review window, trace codes, printing and export.
 */
#include "InventoryWindows.h"
#include "KC_DBDForm.h"

#include "DataModuleTest.h"
#include "base/Passwords.h"
#include "devices/SignForm.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "BillPages.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "PdfText.h"
#include "print/CurrentPrinter.h"
#include "ui/XlsxReader.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace inventory;

namespace {

// Store D1 (warehouse K1, keeper E0) sends to store D2 (warehouse K2, scope "西药", transfer price
// 零售价). Y1 by batch: P1 (4 available at cost 7, expiring first) and P2 (8 at cost 9); retail 12.
// Y2 is a 中药 outside D2's scope, 5 in stock.
class TransferWindowTest : public testkit::DataModuleTest {
protected:
    // The settings are filled in before a test builds its window. Tests that change one, such as
    // ALLOW_FKC, do so before the window is constructed as well.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 2;
        dm->Settings.PSZXBM = "P0";
        dm->Settings.PSZXMC = "配送中心";
        // D1 has neither a scope nor a transfer price, while D2 has both, so choosing D2 can limit
        // the medicines and change the price basis.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW, DBJ) values "
                         "('D1', '门店甲', '*', 0, '自营', 'T', '', ''), ('D2', '门店乙', '*', 0, '自营', 'T', '西药', '零售价')");
        // One warehouse per store, so choosing a department leaves just one warehouse to fill in.
        db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '甲库', 'D1', 'T'), ('K2', '乙库', 'D2', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, QY_FLAG) values ('E0', '张三', 'D1', 'T')");
        // MJSL 5 is the pack size behind the package figures: 6 pieces of Y1 are one pack and one
        // piece. Y2 has 0 there, no shelf life, and a category that D2 does not trade in.
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, YXQX, CB_FLAG, LSJ, JYFL, MJSL) values "
                         "('Y1', '阿莫西林', 'AMXL', 'T', 360, 'A', 12, '西药', 5), "
                         "('Y2', '当归', 'DG', 'T', 0, 'M', 3, '中药', 0)");
        // Two enabled categories on two levels and a disabled one, which must not be offered in
        // the box.
        db::exec(conn(), "insert into BM_YPLB (BM, MC, CC, QY_FLAG) values ('01', '西药', 0, 'T'), ('0101', '抗生素', 1, 'T'), "
                         "('02', '停用类', 0, 'F')");
        // P1 expires a year before P2, so P1 is the batch taken first when a line is filled or a
        // quantity is spread.
        stock("P1", 4, 7, QDate(2025, 1, 1));
        stock("P2", 8, 9, QDate(2026, 1, 1));
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) "
                         "values ('D1', 'K1', '甲库', 'Y2', '', '', 5, 5, 10, 2)");
    }
    // Adds a batch of Y1 to D1/K1 with its value as quantity times cost: 4 at 7 give 28. The
    // receipt batch is empty and the place A-1 unless a test changes them.
    void stock(const char* batch, double kysl, double cbjj, const QDate& expires)
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, YXQZ, HWBH) "
                         "values ('D1', 'K1', '甲库', 'Y1', :ph, '', :sl, :sl, :je, :cb, :yx, 'A-1')",
                 {{"ph", batch}, {"sl", kysl}, {"je", kysl * cbjj}, {"cb", cbjj}, {"yx", QDateTime(expires, QTime(0, 0))}});
    }
    // Writes through the grid's model with the edit role, so the window reacts to the value as to
    // one entered in the cell, with its checks and the filling of the other columns.
    void type(TFormKC_DBD& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        model->setData(model->index(row, w.document().lines().columnIndex(field)), text, Qt::EditRole);
    }
    void chooseIn(TFormKC_DBD& w, const char* dept)
    {
        // The index is set in code and the window's handler is called afterwards by hand. The
        // handler brings in the warehouse, the price basis and the scope.
        w.DBLookupComboboxEh_DRBM->setCurrentIndex(w.DBLookupComboboxEh_DRBM->findData(dept));
        w.InDepartmentChosen();
    }
    // Each line as "batch quantity×price=amount cost/difference packages".
    QStringList lines(TFormKC_DBD& w)
    {
        const RowSet& l = w.document().lines();
        // An empty value counts as 0, so an unfilled line reads " 0x0=0 0/0 0+0".
        const auto n = [](const QVariant& v) { return QString::number(v.toDouble()); };
        QStringList out;
        // For example, 6 pieces of P2 at cost price read "P2 6x9=54 54/0 1+1": amount 54, cost 54,
        // no difference, one pack of 5 and one loose piece.
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2x%3=%4 %5/%6 %7+%8")
                       .arg(l.value(r, "SCPH").toString(), n(l.value(r, "SL")), n(l.value(r, "DJ")), n(l.value(r, "JE")),
                            n(l.value(r, "DBCB")), n(l.value(r, "DBCE")), n(l.value(r, "JS")), n(l.value(r, "SS")));
        return out;
    }
};

}  // namespace

TEST_P(TransferWindowTest, ANewTransferFillsItsHeaderAndPricesItsLines)
{
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D01");
    // Leaving the number box opens the document. D01 is not stored yet, so a new one begins with
    // the operator's department, its only warehouse and the three flags at F.
    w.Edit_IDExit();
    GoodsDocument& d = w.document();
    ASSERT_TRUE(d.isOpen());
    EXPECT_EQ(d.headerValue("DCBMBM").toString(), "D1");
    EXPECT_EQ(d.headerValue("DCCKBM").toString(), "K1") << "the only warehouse";
    EXPECT_EQ(d.headerValue("PSZXMC").toString(), "配送中心");
    EXPECT_EQ(d.headerValue("JBRMC").toString(), "张三") << "the keeper's name with the code";
    for (const char* flag : {"SH", "QR", "YS"})
        EXPECT_EQ(d.headerValue(flag).toString(), "F") << flag;
    EXPECT_FALSE(w.lbMessage->isVisible());
    QStringList categories;
    // The level shows as an indent of four spaces in the text, while the code stays without it.
    // The entry "%" stands for no restriction.
    for (int i = 0; i < w.DBLookupComboboxEh_LB->count(); ++i)
        categories << w.DBLookupComboboxEh_LB->itemData(i).toString() + "=" + w.DBLookupComboboxEh_LB->itemText(i);
    EXPECT_EQ(categories, (QStringList{"%=全部", "01=西药", "0101=    抗生素"})) << "the enabled ones by level";
    EXPECT_EQ(w.DBLookupComboboxEh_LB->currentData().toString(), "%");

    prompter.clear();
    w.setCurrentLine(0);
    // The in-department has to come first, because its scope decides which medicines are allowed
    // and its transfer price how they are priced.
    type(w, 0, "YPBM", "Y1");
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[调入部门]！"});
    chooseIn(w, "D2");
    EXPECT_EQ(d.headerValue("DRCKBM").toString(), "K2");
    // Without the right to choose, the cost price stands whatever the department's DBJ says.
    EXPECT_EQ(w.PriceBasis, w.DBComboBox_JG->isEnabled() ? "零售价" : "成本价");

    prompter.clear();
    // Y2 is in stock in D1, so it is D2's scope that refuses it.
    type(w, 0, "YPBM", "Y2");
    EXPECT_EQ(prompter.texts(), QStringList{"该药品不属于调入部门的经营范围！"});
    type(w, 0, "YPBM", "Y1");
    type(w, 0, "SL", "4");
    const bool retail = w.PriceBasis == "零售价";
    // At retail price 4 x 12 = 48 against a cost of 4 x 7 = 28 leaves a difference of 20. At cost
    // price the amount equals the cost and the difference is 0.
    EXPECT_EQ(lines(w), QStringList{retail ? "P1 4x12=48 28/20 0+4" : "P1 4x7=28 28/0 0+4"});

    // A click on the price box prices every line again.
    w.DBComboBox_JG->setEnabled(true);
    w.DBComboBox_JG->setCurrentText("成本价");
    // The handler is called after the box's text is set. It prices the existing lines again,
    // writes the basis into the header and brings the totals along, so 28 and 20 below are the new
    // sums.
    w.DBComboBox_JGClick(true);
    EXPECT_EQ(lines(w), QStringList{"P1 4x7=28 28/0 0+4"});
    EXPECT_EQ(d.headerValue("SYJG").toString(), "成本价");
    w.DBComboBox_JG->setCurrentText("零售价");
    w.DBComboBox_JGClick(true);
    EXPECT_EQ(lines(w), QStringList{"P1 4x12=48 28/20 0+4"});
    EXPECT_DOUBLE_EQ(d.headerValue("ZCB").toDouble(), 28);
    EXPECT_DOUBLE_EQ(d.headerValue("ZCE").toDouble(), 20);

    // Sold meanwhile down to 3: the approval refuses and the document stays saved, unapproved.
    db::exec(conn(), "update KC_KCDTB set KCSL=3, KYSL=3, KCJE=21 where SCPH='P1'");
    prompter.clear();
    // The button saves before it approves. The line wants 4 but just 3 are left, so the approval
    // is refused while the saved document remains, with SH still F.
    w.btOK->click();
    EXPECT_EQ(prompter.texts(),
              QStringList{"审核通过失败！原因：审核通过后，调出仓库当前行药品的可用库存数量(3)将为负数！"});
    EXPECT_EQ(db::scalar(conn(), "select SH from DBD_ZB where ID='D01'").toString(), "F");
    db::exec(conn(), "update KC_KCDTB set KCSL=4, KYSL=4, KCJE=28 where SCPH='P1'");
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    // In this setup the approval alone moves the goods all the way: P1 drops to 0 in D1 and stands
    // at 4 in D2. Cancelling it below returns the 4 pieces.
    EXPECT_EQ(db::scalar(conn(), "select KYSL from KC_KCDTB where BMBM='D2' and SCPH='P1'").toDouble(), 4);
    EXPECT_EQ(db::scalar(conn(), "select KYSL from KC_KCDTB where BMBM='D1' and SCPH='P1'").toDouble(), 0);
    prompter.clear();
    w.btNotOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(db::scalar(conn(), "select KYSL from KC_KCDTB where BMBM='D1' and SCPH='P1'").toDouble(), 4);
}

// A typed quantity over the line's limit is refused; a batch line's spreads over the
// out-warehouse's batches by expiry, each share at its batch's cost with its packages.
TEST_P(TransferWindowTest, ATypedQuantityKeepsItsLimitAndSpreadsOverTheBatches)
{
    struct Case {
        const char* name;
        int limit;
        const char* typed;
        QStringList said;
        QStringList lines;
    };
    // A limit of 0 means none. A refused quantity leaves the line at the 1 piece it had. At 10
    // pieces P1 gives its 4 and P2 the other 6, in a second line at P2's own cost: 6 x 9 = 54, in
    // packs 1 + 1.
    const Case cases[] = {
        {"over the limit", 5, "6", {"限调5盒"}, {"P1 1x7=7 7/0 0+1"}},
        {"at the limit", 5, "5", {}, {"P1 4x7=28 28/0 0+4", "P2 1x9=9 9/0 0+1"}},
        {"no limit: 10 over 4 and 8", 0, "10", {}, {"P1 4x7=28 28/0 0+4", "P2 6x9=54 54/0 1+1"}},
        {"its own batch covers", 0, "3", {}, {"P1 3x7=21 21/0 0+3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Updated before the window is built and the medicine chosen, so the line takes up the
        // limit of this case.
        db::exec(conn(), "update BM_YP set XDSL=:x, JLDW='盒' where BM='Y1'", {{"x", c.limit}});
        TFormKC_DBD w(nullptr, *dm, false);
        w.Edit_ID->setText("D09");
        w.Edit_IDExit();
        chooseIn(w, "D2");
        w.DBComboBox_JG->setEnabled(true);
        w.DBComboBox_JG->setCurrentText("成本价");
        w.DBComboBox_JGClick(true);
        w.setCurrentLine(0);
        type(w, 0, "YPBM", "Y1");
        prompter.clear();
        type(w, 0, "SL", c.typed);
        EXPECT_EQ(prompter.texts(), c.said);
        EXPECT_EQ(lines(w), c.lines);
        // The document is closed unsaved, so the next case can start the same number D09 with no
        // lines.
        w.document().Close();
    }
    // A quantity, typed or scanned, waits for the line's medicine.
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D09");
    w.Edit_IDExit();
    chooseIn(w, "D2");
    w.setCurrentLine(0);
    prompter.clear();
    type(w, 0, "SL", "3");
    // A plus sign before a number in the bar-code box makes it a quantity for the current line and
    // not a code. Like the typed one, it is refused while the line has no medicine.
    w.Edit_Codebar->setText("+3");
    w.Edit_CodebarKeyPress();
    EXPECT_EQ(prompter.texts(), (QStringList{"请先填写[药品编码]！", "请先填写[药品编码]！"}));
    EXPECT_TRUE(w.document().lines().value(0, "SL").isNull());
}

// The code cell's button (and 402) opens the out-warehouse's stock picker, once the departments
// and the out-warehouse are there; each code chosen fills a line.
TEST_P(TransferWindowTest, TheMedicinePickerFillsALinePerCode)
{
    testkit::PickerScript picker("TFormChoiceYP_KC");
    // Returns the same code twice, to show that each code gets its own line and the two are not
    // added up.
    picker.act = [](Pickers::Request& r) { *r.codes = {"Y1", "Y1"}; };
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D10");
    w.Edit_IDExit();
    GoodsDocument& d = w.document();
    chooseIn(w, "D2");
    w.DBComboBox_JG->setEnabled(true);
    w.DBComboBox_JG->setCurrentText("成本价");
    w.DBComboBox_JGClick(true);
    const struct {
        const char* column;
        const char* said;
    } required[] = {{"DCBMBM", "请先填写[调出部门]！"}, {"DCCKBM", "请先填写[调出仓库]！"}, {"DRBMBM", "请先填写[调入部门]！"}};
    // Each header column is emptied in turn and then put back, so each message is seen alone. The
    // run count stays 0 because the check comes before the picker is opened.
    for (const auto& c : required) {
        SCOPED_TRACE(c.column);
        const QVariant kept = d.headerValue(c.column);
        d.setHeaderValue(c.column, QString());
        prompter.clear();
        w.PickMedicinesClick();
        EXPECT_EQ(prompter.texts(), QStringList{c.said});
        EXPECT_EQ(picker.runs, 0);
        d.setHeaderValue(c.column, kept);
    }

    w.setCurrentLine(0);
    Q_EMIT w.grid().ellipsisClicked(0, "YPBM");
    ASSERT_EQ(picker.runs, 1);
    EXPECT_EQ(picker.args.value("Dept").toString(), "D1");
    EXPECT_EQ(picker.args.value("Warehouse").toString(), "K1");
    // The picker is told to show the cost column, since the price basis was set to the cost price
    // above.
    EXPECT_EQ(picker.args.value("PriceColumn").toString(), "CBJJ");
    EXPECT_EQ(picker.args.value("DocKind").toString(), "DBD");
    // Each code starts a line with 1 piece of the earliest batch, P1, at its cost of 7.
    EXPECT_EQ(lines(w), (QStringList{"P1 1x7=7 7/0 0+1", "P1 1x7=7 7/0 0+1"}));
    EXPECT_EQ(d.lines().value(1, "DWBM").toString().trimmed(), "");
    EXPECT_EQ(d.lines().value(1, "HWBH").toString(), "A-1");
    EXPECT_DOUBLE_EQ(d.headerValue("ZSL").toDouble(), 2);
    picker.act = [](Pickers::Request& r) { *r.codes = {"Y1"}; };
    w.setCurrentLine(1);
    ASSERT_TRUE(w.RunCommand(402));
    EXPECT_EQ(picker.runs, 2);
    EXPECT_EQ(d.lines().count(), 2) << "the current line filled again";
    picker.ok = false;
    w.RunCommand(402);
    EXPECT_EQ(d.lines().count(), 2) << "cancelled";
}

// The batch cell's button (and 403) or a typed batch gives the line the out-warehouse's row: its
// cost, dates, place and supplier; the price follows the cost only under the cost price.
TEST_P(TransferWindowTest, ThePickedOrTypedBatchBringsItsCost)
{
    testkit::PickerScript picker("TFormChoiceSCPH");
    // The script returns this row for the picked cases. The update below gives the stock row of P2
    // the same receipt batch, place and supplier, so a picked and a typed batch can be expected to
    // give the same line.
    picker.result = {{"SCPH", "P2"}, {"RKPH", "R2"}, {"SCRQ", "2024-01-01"}, {"YXQZ", "2026-01-01"}, {"HWBH", "B-2"},
                     {"DWBM", "G1"}, {"DWMC", "甲供货商"}, {"CBJJ", 9},  {"KYSL", 8}, {"CKBM", "K1"}};
    db::exec(conn(), "update KC_KCDTB set RKPH='R2', DWBM='G1', DWMC='甲供货商', HWBH='B-2' where SCPH='P2'");
    // A purchase price different from both batch costs, so a line priced at 6.5 can only have come
    // from here.
    db::exec(conn(), "update BM_YP set JJ=6.5 where BM='Y1'");
    struct Case {
        const char* name;
        const char* basis;
        bool negative;
        std::function<void(TFormKC_DBD&)> choose;
        QString line;  // as lines(), then "| receipt-batch place supplier"
    };
    const auto pick = [](TFormKC_DBD& w) { Q_EMIT w.grid().ellipsisClicked(0, "SCPH"); };
    const auto key = [](TFormKC_DBD& w) { w.RunCommand(403); };
    // Returns a function that types the given batch later, since the window does not exist yet
    // when the table of cases is built.
    const auto typed = [this](const char* batch) {
        return [this, batch](TFormKC_DBD& w) { type(w, 0, "SCPH", batch); };
    };
    // P2 costs 9: at cost price the line is 9 with no difference, at retail price 12 with a
    // difference of 3. From a link the batch is the value behind "c=". A batch that is not held
    // costs 0, or the purchase price 6.5 where negative stock is allowed, and the line keeps the
    // place A-1 it already had.
    const Case cases[] = {
        {"picked, cost price", "成本价", false, pick, "P2 1x9=9 9/0 0+1 | R2 B-2 G1"},
        {"picked by its key, retail price", "零售价", false, key, "P2 1x12=12 9/3 0+1 | R2 B-2 G1"},
        {"typed", "成本价", false, typed("P2"), "P2 1x9=9 9/0 0+1 | R2 B-2 G1"},
        {"typed as a link", "零售价", false, typed("https://m.example.com/t?c=P2"), "P2 1x12=12 9/3 0+1 | R2 B-2 G1"},
        {"typed, not held", "成本价", false, typed("PX"), "PX 1x0=0 0/0 0+1 |  A-1 "},
        {"typed, not held, negative stock", "成本价", true, typed("PX"), "PX 1x6.5=6.5 6.5/0 0+1 |  A-1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->Settings.ALLOW_FKC = c.negative;
        TFormKC_DBD w(nullptr, *dm, false);
        w.Edit_ID->setText("D11");
        w.Edit_IDExit();
        chooseIn(w, "D2");
        w.DBComboBox_JG->setEnabled(true);
        w.DBComboBox_JG->setCurrentText(c.basis);
        w.DBComboBox_JGClick(true);
        w.setCurrentLine(0);
        type(w, 0, "YPBM", "Y1");
        c.choose(w);
        const RowSet& l = w.document().lines();
        EXPECT_EQ(QString("%1 | %2 %3 %4")
                      .arg(lines(w).value(0), l.value(0, "RKPH").toString(), l.value(0, "HWBH").toString(),
                           l.value(0, "DWBM").toString()),
                  c.line);
        w.document().Close();
    }
    // Just the two picked cases opened the picker; the typed batches were looked up without it.
    EXPECT_EQ(picker.runs, 2);
    EXPECT_EQ(picker.args.value("DeptCode").toString(), "D1");
    EXPECT_EQ(picker.args.value("CKBM").toString(), "K1");
    EXPECT_EQ(picker.args.value("DrugCode").toString(), "Y1");
    EXPECT_EQ(picker.args.value("DocKind").toString(), "DBD");

    // Without a medicine the batch waits for one; a medicine without batches takes none.
    dm->Settings.ALLOW_FKC = false;
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D12");
    w.Edit_IDExit();
    chooseIn(w, "D2");
    w.setCurrentLine(0);
    prompter.clear();
    Q_EMIT w.grid().ellipsisClicked(0, "SCPH");
    type(w, 0, "SCPH", "P2");
    EXPECT_EQ(prompter.texts(), (QStringList{"请先填写[药品编码]！", "请先填写[药品编码]！"}));
    // Brings Y2 into D2's scope, so that what stops the batch below is the medicine's lack of
    // batches and not the scope.
    db::exec(conn(), "update BM_YP set JYFL='西药' where BM='Y2'");
    type(w, 0, "YPBM", "Y2");
    Q_EMIT w.grid().ellipsisClicked(0, "SCPH");
    type(w, 0, "SCPH", "P2");
    EXPECT_EQ(w.document().lines().value(0, "SCPH").toString(), "");
    // The count is still that of the loop above: neither the line without a medicine nor the
    // medicine without batches opened the picker.
    EXPECT_EQ(picker.runs, 2);
}

// A code typed into the code cell and refused (no such medicine in the out-warehouse, outside the
// in-department's scope, or none chosen of several) leaves the cursor on that cell, however the
// editor was left.
TEST_P(TransferWindowTest, ARefusedTypedCodeStaysInItsCell)
{
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D13");
    w.Edit_IDExit();
    chooseIn(w, "D2");
    w.show();
    // The test finds the cell editor through the focus widget, which exists only in an active
    // window. The other tests mostly do without showing the window.
    QApplication::setActiveWindow(&w);
    QTableView* view = w.grid().view();
    auto* model = view->model();
    const int code = w.document().lines().columnIndex("YPBM");
    // A null text stands for a refusal without a message, as in the last case, where nothing is
    // chosen among several matches.
    const struct {
        const char* typed;
        Qt::Key leave;
        const char* said;
    } cases[] = {{"Y2", Qt::Key_Tab, "该药品不属于调入部门的经营范围！"},
                 {"Y2", Qt::Key_Return, "该药品不属于调入部门的经营范围！"},
                 {"Y9", Qt::Key_Tab, "无符合条件的药品！"},
                 {"AM", Qt::Key_Tab, nullptr}};  // two found, none chosen
    // Y1 has the short code AMXL, and Y2 now gets AMDG, so "AM" finds both.
    db::exec(conn(), "update BM_YP set JP='AMDG' where BM='Y2'");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.leave == Qt::Key_Tab ? " Tab" : " Enter"));
        view->setFocus();
        view->setCurrentIndex(model->index(0, code));
        // Opens the cell's real editor, unlike type(), because the test is about where the cursor
        // goes when Tab or Enter ends the editing.
        view->edit(model->index(0, code));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(c.typed);
        prompter.clear();
        QTest::keyClick(editor, c.leave);
        // Lets queued events run before the cursor is checked, so a move made after the key press
        // is seen too.
        QCoreApplication::processEvents();
        EXPECT_EQ(prompter.texts(), c.said ? QStringList{c.said} : QStringList{});
        EXPECT_EQ(view->currentIndex().row(), 0);
        EXPECT_EQ(view->currentIndex().column(), code);
        EXPECT_TRUE(w.document().lines().value(0, "YPBM").toString().isEmpty());
    }
    // A medicine taken moves on as the key says.
    view->setCurrentIndex(model->index(0, code));
    view->edit(model->index(0, code));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("Y1");
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.document().lines().value(0, "YPBM").toString(), "Y1");
    // An accepted code lets Tab leave the cell, so the cursor staying put above comes from the
    // refusal and not from the key being ignored.
    EXPECT_NE(view->currentIndex().column(), code);
    w.document().Close();
}

// A line's price: under a sale price the out-department's own price, else the medicine's, its
// retail price when that is 0; the price box clicked takes the medicine's own price or the
// batch's cost in stock now. Only what the out-warehouse holds is found, unless negative stock is
// allowed (then at the purchase price, without a batch). A typed amount keeps the price.
TEST_P(TransferWindowTest, LinePricesAndTheMedicinesFound)
{
    // D1 has its own retail price 11 and a member price of 0. D2's 13 is there to show that the
    // in-department's prices are not used, since no expected line contains it.
    db::exec(conn(), "insert into YP_PRICE (BMBM, YPBM, LSJ, HYJ) values ('D1', 'Y1', 11, 0), ('D2', 'Y1', 13, 13)");
    db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, YXQX, CB_FLAG, LSJ, JJ, JYFL, HWBH) values "
                     "('Y3', '布洛芬', 'BLF', 'T', 0, 'A', 8, 4, '西药', 'C-3')");
    struct Case {
        const char* name;
        const char* basis;
        const char* code;
        bool negative;
        QStringList said;
        QString line;  // as lines(), then "| place"
    };
    // Retail takes D1's 11, with a difference of 11 - 7 = 4. The member price is 0 in D1, so the
    // medicine's retail price 12 stands in, with a difference of 5. Y3 is not in stock: it is
    // refused, or with negative stock allowed it comes at its purchase price 4, at its own place
    // C-3 and without a batch.
    const Case cases[] = {
        {"the out-department's price", "零售价", "Y1", false, {}, "P1 1x11=11 7/4 0+1 | A-1"},
        {"none of its own: the retail price", "会员价", "Y1", false, {}, "P1 1x12=12 7/5 0+1 | A-1"},
        {"the cost", "成本价", "Y1", false, {}, "P1 1x7=7 7/0 0+1 | A-1"},
        {"not held", "成本价", "Y3", false, {"无符合条件的药品！"}, " 0x0=0 0/0 0+0 | "},
        {"not held, negative stock", "成本价", "Y3", true, {}, " 1x4=4 4/0 0+1 | C-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->Settings.ALLOW_FKC = c.negative;
        TFormKC_DBD w(nullptr, *dm, false);
        w.Edit_ID->setText("D14");
        w.Edit_IDExit();
        chooseIn(w, "D2");
        w.DBComboBox_JG->setEnabled(true);
        w.DBComboBox_JG->setCurrentText(c.basis);
        w.DBComboBox_JGClick(true);
        w.setCurrentLine(0);
        prompter.clear();
        type(w, 0, "YPBM", c.code);
        EXPECT_EQ(prompter.texts(), c.said);
        EXPECT_EQ(QString("%1 | %2").arg(lines(w).value(0), w.document().lines().value(0, "HWBH").toString()), c.line);
        w.document().Close();
    }

    dm->Settings.ALLOW_FKC = false;
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D15");
    w.Edit_IDExit();
    chooseIn(w, "D2");
    w.DBComboBox_JG->setEnabled(true);
    w.setCurrentLine(0);
    type(w, 0, "YPBM", "Y1");
    type(w, 0, "SL", "2");
    GoodsDocument& d = w.document();
    // 2 x 11 = 22 against a cost of 14. The price box then replaces D1's 11 by the medicine's own
    // 12, so entering a line and clicking the box do not always give the same price.
    EXPECT_EQ(lines(w), QStringList{"P1 2x11=22 14/8 0+2"});
    w.DBComboBox_JG->setCurrentText("零售价");
    w.DBComboBox_JGClick(true);
    EXPECT_EQ(lines(w), QStringList{"P1 2x12=24 14/10 0+2"}) << "the medicine's own price";
    db::exec(conn(), "update KC_KCDTB set CBJJ=7.5 where SCPH='P1'");
    w.DBComboBox_JG->setCurrentText("成本价");
    w.DBComboBox_JGClick(true);
    // The price follows the changed stock cost, 2 x 7.5 = 15, but the line's cost stays at the 14
    // taken when it was entered. The difference is therefore 1 although the basis is the cost
    // price.
    EXPECT_EQ(lines(w), QStringList{"P1 2x7.5=15 14/1 0+2"}) << "the batch's cost now";
    type(w, 0, "JE", "20");
    // The typed amount stands although 2 x 7.5 is 15. The difference follows it, 20 - 14 = 6, and
    // so do the header totals.
    EXPECT_EQ(lines(w), QStringList{"P1 2x7.5=20 14/6 0+2"});
    EXPECT_DOUBLE_EQ(d.headerValue("ZJE").toDouble(), 20);
    EXPECT_DOUBLE_EQ(d.headerValue("ZCE").toDouble(), 6);

    // Another in-department with its own transfer price: new lines take it, lines entered keep theirs.
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW, DBJ) values ('D3', '门店丙', '*', 0, '自营', 'T', '', '')");
    db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K3', '丙库', 'D3', 'T')");
    {
        TFormKC_DBD other(nullptr, *dm, false);
        other.Edit_ID->setText("D19");
        other.Edit_IDExit();
        other.DBComboBox_JG->setEnabled(true);
        other.DBComboBox_JG->setCurrentText("成本价");
        other.DBComboBox_JGClick(true);
        chooseIn(other, "D3");
        // D3 has no transfer price, so the basis chosen in the box is left as it is. Changing to
        // D2 then brings D2's retail price and its warehouse.
        EXPECT_EQ(other.PriceBasis, "成本价") << "no price of its own";
        other.setCurrentLine(0);
        type(other, 0, "YPBM", "Y1");
        chooseIn(other, "D2");
        EXPECT_EQ(other.PriceBasis, "零售价");
        EXPECT_EQ(other.document().headerValue("DRCKBM").toString(), "K2");
        other.navInsertClick();
        type(other, 1, "YPBM", "Y1");
        // The first line keeps the price it was entered with, and the second takes D1's retail
        // price 11. Both cost 7.5, so the second differs by 3.5.
        EXPECT_EQ(lines(other), (QStringList{"P1 1x7.5=7.5 7.5/0 0+1", "P1 1x11=11 7.5/3.5 0+1"})) << "at the cost 7.5 now";
        other.document().Close();
    }

    // A second line, then deleted: the totals follow.
    w.navInsertClick();
    type(w, 1, "YPBM", "Y1");
    type(w, 1, "SL", "3");
    // 2 + 3 pieces make 5. Deleting the second line takes its 3 pieces and its cost out of the
    // totals again and leaves 2 and 14.
    EXPECT_DOUBLE_EQ(d.headerValue("ZSL").toDouble(), 5);
    w.setCurrentLine(1);
    w.navDeleteClick();
    EXPECT_EQ(d.lines().count(), 1);
    EXPECT_DOUBLE_EQ(d.headerValue("ZSL").toDouble(), 2);
    EXPECT_DOUBLE_EQ(d.headerValue("ZCB").toDouble(), 14);
}

// The window's focus keys; an empty bar-code box passes Enter on; 502 unapproves an approved
// transfer (the frame's own key rests once approved).
TEST_P(TransferWindowTest, TheFocusKeysAndTheUnapprovalKey)
{
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D16");
    w.Edit_IDExit();
    chooseIn(w, "D2");
    w.show();
    QApplication::setActiveWindow(&w);
    // Each command is paired with the control it must focus.
    const std::pair<int, QWidget*> keys[] = {{131, w.DBLookupComboboxEh_DCBM}, {132, w.DBLookupComboboxEh_DRBM},
                                             {161, w.DBLookupComboboxEh_JBR},  {301, w.Edit_Codebar},
                                             {352, w.DBMemo_BZ}};
    for (const auto& [command, control] : keys) {
        SCOPED_TRACE(command);
        // The focus starts on the number box each time, so a command that did nothing could not
        // pass by finding the focus already in place.
        w.Edit_ID->setFocus();
        EXPECT_TRUE(w.RunCommand(command));
        EXPECT_EQ(QApplication::focusWidget(), control);
    }
    w.Edit_Codebar->setFocus();
    w.Edit_CodebarKeyPress();
    EXPECT_NE(QApplication::focusWidget(), w.Edit_Codebar) << "on to the next control";

    w.setCurrentLine(0);
    type(w, 0, "YPBM", "Y1");
    prompter.clear();
    w.btOK->click();
    ASSERT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    prompter.clear();
    // The command does what the button for cancelling the approval does, with the same message and
    // SH back at F.
    EXPECT_TRUE(w.RunCommand(502));
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(db::scalar(conn(), "select SH from DBD_ZB where ID='D16'").toString(), "F");
    w.document().Close();
}

// With the batch chooser set, a medicine with several batches takes the one chosen; a code whose
// batch is known looks no further.
TEST_P(TransferWindowTest, TheBatchChooserOfALookUp)
{
    dm->Settings.PH_Auto = true;
    testkit::PickerScript chooser("TFormChoiceSCPH");
    // Row 1 is the second one. The line below comes out with P2, where P1 would be taken without
    // the chooser.
    chooser.act = [](Pickers::Request& r) { *r.row = 1; };
    db::exec(conn(), "update BM_YP set JG_FLAG='T' where BM='Y1'");
    const QString booked = "81000000000000000001";
    // An earlier receipt has booked this code under P1, so the code itself names a batch.
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, BMBM, YPBM, SCPH, RKPH, UID, CODE, NB, ZT, SH) "
                     "values ('RKD', 'R1', 'D1', 'Y1', 'P1', '', 'U0', :c, 1, 1, 'T')",
             {{"c", booked}});
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D17");
    w.Edit_IDExit();
    chooseIn(w, "D2");
    w.DBComboBox_JG->setEnabled(true);
    w.DBComboBox_JG->setCurrentText("成本价");
    w.DBComboBox_JGClick(true);
    w.setCurrentLine(0);
    type(w, 0, "YPBM", "Y1");
    EXPECT_EQ(chooser.runs, 1);
    EXPECT_EQ(chooser.args.value("DocKind").toString(), "DBD");
    EXPECT_TRUE(chooser.args.value("ShowTotals").toBool());
    w.Edit_Codebar->setText(booked);
    w.Edit_CodebarKeyPress();
    // The scanned code adds a line with P1 and does not ask. The count of 1 comes from the typed
    // medicine alone.
    EXPECT_EQ(chooser.runs, 1);
    EXPECT_EQ(lines(w), (QStringList{"P2 1x9=9 9/0 0+1", "P1 1x7=7 7/0 0+1"}));
}

// Where negative stock is allowed the dates of a batch are typed: the expiry only for a medicine
// with a shelf life, the production date then following it.
TEST_P(TransferWindowTest, WithNegativeStockTheDatesAreTyped)
{
    // The columns are fixed as the window is built, so each setting needs a new window. The last
    // round leaves negative stock allowed for the rest of the test.
    for (const bool negative : {false, true}) {
        dm->Settings.ALLOW_FKC = negative;
        TFormKC_DBD w(nullptr, *dm, false);
        for (const char* field : {"SCRQ", "YXQZ"}) {
            const int c = w.grid().columnOf(field);
            ASSERT_GE(c, 0);
            EXPECT_EQ(w.grid().columns()[c].readOnly, !negative) << field;
        }
    }
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D18");
    w.Edit_IDExit();
    chooseIn(w, "D2");
    db::exec(conn(), "update BM_YP set JYFL='西药' where BM='Y2'");
    w.setCurrentLine(0);
    type(w, 0, "YPBM", "Y1");
    // The production date is emptied first, so the valid date found below must have been worked
    // out from the typed expiry and the shelf life.
    w.document().lines().setValue(0, "SCRQ", QVariant());
    type(w, 0, "YXQZ", "2027-01-01");
    EXPECT_EQ(w.document().lines().value(0, "YXQZ").toDate(), QDate(2027, 1, 1));
    EXPECT_TRUE(w.document().lines().value(0, "SCRQ").toDate().isValid()) << "from the shelf life";
    w.navInsertClick();
    type(w, 1, "YPBM", "Y2");
    // Y2 has a shelf life of 0, so the typed expiry is dropped and the cell stays empty.
    type(w, 1, "YXQZ", "2027-01-01");
    EXPECT_TRUE(w.document().lines().value(1, "YXQZ").isNull()) << "no shelf life";
}

TEST_P(TransferWindowTest, UnderReviewOnlyTheReviewWindowApproves)
{
    dm->Settings.FH_NEED = true;
    dm->Settings.QR_DBD = true;
    // The document is stored directly as received but not approved, which gives the window a state
    // to show that differs from a new document.
    db::exec(conn(), "insert into DBD_ZB (ID, RQ, DCBMBM, DCCKBM, DRBMBM, DRCKBM, JBRBM, ZDR, SH, QR, YS, SYJG) values "
                     "('D02', :rq, 'D1', 'K1', 'D2', 'K2', 'E0', '张三', 'F', 'T', 'F', '零售价')",
             {{"rq", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D02");
    w.Edit_IDExit();
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_FALSE(w.btNotOK->isEnabled());
    EXPECT_EQ(w.lbMessage->text(), "【已收货】");
    // The header stores the retail price as its basis, so loading selects the LSJ column although
    // no box was clicked.
    EXPECT_EQ(w.PriceField, "LSJ") << "the stored price basis";
    // The count column stays out of the ordinary window, also after the column layout.
    const int fhsl = w.grid().columnOf("FHSL");
    ASSERT_GE(fhsl, 0);
    EXPECT_FALSE(w.grid().columns()[fhsl].visible);
    // The count column is switched on by hand and the layout dialog is cancelled. The window must
    // hide the column again after the dialog, whatever its outcome.
    w.grid().columns()[fhsl].visible = true;
    // Prepared before the trigger, because the modal dialog keeps that call from returning until
    // it is closed.
    testkit::onNextModal([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
    w.tbSZBL->trigger();
    EXPECT_FALSE(w.grid().columns()[fhsl].visible);
}

// Deleting takes the document's outgoing and incoming codes with it; another document's stay.
TEST_P(TransferWindowTest, DeletingRemovesTheDocumentsTraceCodes)
{
    db::exec(conn(), "insert into DBD_ZB (ID, RQ, DCBMBM, DCCKBM, DRBMBM, DRCKBM, JBRBM, ZDR, SH, QR, YS, SYJG) values "
                     "('D03', :rq, 'D1', 'K1', 'D2', 'K2', 'E0', '张三', 'F', 'F', 'F', '成本价')",
             {{"rq", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
    db::exec(conn(), "insert into DBD_MX (ID, XH, NB, YPBM, SCPH, RKPH, SL, UID) values ('D03', 1, 1, 'Y1', 'P1', '', 1, 'U1')");
    // C1 and C2 are the outgoing and incoming codes of D03 and must go. C3 and C4 belong to D04,
    // and C5 carries the number D03 under another kind; these three stay.
    const char* codes[][3] = {{"DCD", "D03", "C1"}, {"DRD", "D03", "C2"}, {"DCD", "D04", "C3"}, {"DRD", "D04", "C4"},
                              {"DBD", "D03", "C5"}};
    int nb = 0;
    for (const auto& [kind, id, code] : codes)
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, BMBM, YPBM, SCPH, RKPH, UID, CODE, NB, ZT, SH) "
                         "values (:k, :id, 'D1', 'Y1', 'P1', '', 'U1', :c, :nb, 2, 'F')",
                 {{"k", kind}, {"id", id}, {"c", code}, {"nb", ++nb}});
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D03");
    w.Edit_IDExit();
    ASSERT_TRUE(w.document().isOpen());
    prompter.clear();
    // The deletion asks first, so the answer must be ready before the click.
    prompter.answerYes();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要删除该单吗?", "删除成功！"}));
    QStringList left;
    db::Query q(conn(), "select CODE from JG_JGDTB order by CODE");
    q.exec();
    while (q.next())
        left << q.value(0).toString().trimmed();
    EXPECT_EQ(left, (QStringList{"C3", "C4", "C5"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DBD_MX").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DBD_ZB").toInt(), 0);
}

// Codes typed or scanned: a booked one names its medicine and batch, another its medicine by the
// product prefix and the platform's batch; each is booked outgoing on its line, a second time refused.
TEST_P(TransferWindowTest, TraceCodesTypedOrScanned)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    // The answer names batch P2 although P1 expires first, so a line with P2 shows that the batch
    // came from the service.
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"P2","produce_date":"2024-01-01","expiry_date":"2026-01-01"}})");
    db::exec(conn(), "update BM_YP set JG_FLAG='T', gtin='06901234560' where BM='Y1'");
    const QString booked = "81000000000000000001", unbooked = "69012340000000000002", unknown = "99999990000000000003";
    // Booked under P2 and not the earliest batch, so the batch on the line can be traced back to
    // the booking.
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, BMBM, YPBM, SCPH, RKPH, UID, CODE, NB, ZT, SH) "
                     "values ('RKD', 'R1', 'D1', 'Y1', 'P2', '', 'U0', :c, 1, 1, 'T')",
             {{"c", booked}});
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D05");
    w.Edit_IDExit();
    chooseIn(w, "D2");
    GoodsDocument& d = w.document();
    // The document's last side table holds the trace codes; booking() reads it next to the lines.
    RowSet& codes = d.side(d.sideCount() - 1);
    const auto scan = [&w](const QString& code) {
        w.Edit_Codebar->setText(code);
        w.Edit_CodebarKeyPress();
    };
    const auto booking = [&] {
        QStringList out;
        for (int r = 0; r < codes.count(); ++r) {
            // A code belongs to the line with the same UID. A code without one would show as line
            // -1 and fail the comparison.
            const int line = [&] {
                for (int l = 0; l < d.lines().count(); ++l)
                    if (d.lines().value(l, "UID") == codes.value(r, "UID"))
                        return l;
                return -1;
            }();
            out << QString("%1 %2/%3 %4 %5 line %6")
                       .arg(codes.value(r, "CODE").toString(), codes.value(r, "DJLX").toString(),
                            codes.value(r, "BMBM").toString(), codes.value(r, "ZT").toString(),
                            codes.value(r, "SCPH").toString())
                       .arg(line);
        }
        return out;
    };

    w.setCurrentLine(0);
    type(w, 0, "YPBM", booked);
    EXPECT_TRUE(peer.requests().isEmpty()) << "a booked code asks nobody";
    // The scan adds a line. The code is not in the table, so the service is asked once and its
    // batch P2 is used.
    scan(unbooked);
    EXPECT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(booking(), (QStringList{booked + " DCD/D1 2 P2 line 0", unbooked + " DCD/D1 2 P2 line 1"}));
    EXPECT_EQ(d.lines().value(0, "SCPH").toString(), "P2");
    EXPECT_EQ(d.lines().value(1, "SCPH").toString(), "P2") << "the platform's batch";

    // No answer: the earliest batch.
    peer.answerJson("/api/DrugTrace/GetDrugInfo", R"({"code":404,"message":"无此码"})");
    // The new code finds the medicine by its prefix, but the service knows no batch for it. The
    // line then takes P1, as a medicine typed by hand would.
    scan("69012340000000000004");
    EXPECT_EQ(d.lines().value(2, "SCPH").toString(), "P1");

    prompter.clear();
    scan(booked);
    // A line that already carries a code keeps its medicine; otherwise the code would stay booked
    // to a line with another medicine.
    type(w, 1, "YPBM", unbooked);
    EXPECT_EQ(prompter.texts(), (QStringList{"该追溯码重复(已扫过)！", "该行已输入有[追溯码]，不能再修改[药品编码]！"}));
    prompter.clear();
    scan(unknown);
    // Two messages for one scan: the service's refusal, then the search for a medicine, which
    // finds none. Neither a line nor a code is added.
    EXPECT_EQ(prompter.texts(), (QStringList{"无此码", "无符合条件的药品！"})) << "the platform's own answer first";
    EXPECT_EQ(d.lines().count(), 3);
    EXPECT_EQ(codes.count(), 3);

    // Saved as the document's outgoing codes; a line deleted takes its code along.
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JG_JGDTB where DJLX='DCD' and DJID='D05'").toInt(), 3);
    w.setCurrentLine(2);
    ASSERT_TRUE(w.RunCommand(801));
    EXPECT_EQ(codes.count(), 2);
}

// The line's outgoing code window (405 or the quantity cell's button) over the document's codes;
// a batch line without its batch is sent to that cell first.
TEST_P(TransferWindowTest, TheLinesTraceCodeWindow)
{
    testkit::PickerScript outgoing("TFormInputJGBM2");
    db::exec(conn(), "update BM_YP set JG_FLAG='T' where BM='Y1'");
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D06");
    w.Edit_IDExit();
    chooseIn(w, "D2");
    w.setCurrentLine(0);
    type(w, 0, "YPBM", "Y1");
    // The line has its batch P1 from the typed medicine, so the window opens at once. The quantity
    // cell's button leads to the same window.
    ASSERT_TRUE(w.RunCommand(405));
    ASSERT_EQ(outgoing.runs, 1);
    EXPECT_EQ(outgoing.args.value("DocKind").toString(), "DCD");
    EXPECT_EQ(outgoing.args.value("Split").toString(), "F");
    Q_EMIT w.grid().ellipsisClicked(0, "SL");
    EXPECT_EQ(outgoing.runs, 2);

    // 410: the medicine's stock in every department.
    QStringList asked;
    // The registered factory keeps the arguments and returns a dialog that closes itself. The
    // reject is queued, so it takes effect once the dialog's event loop runs.
    WindowRegistry::Register("TFormKc006", [&asked](QWidget*, const QStringList& args) -> QWidget* {
        asked = args;
        auto* d = new QDialog;
        QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        return d;
    });
    EXPECT_TRUE(w.RunCommand(410));
    WindowRegistry::Unregister("TFormKc006");
    EXPECT_EQ(asked, (QStringList{"%", "Y1"}));

    // Emptied directly in the row set and not typed, so the checks of the cell do not run.
    w.document().lines().setValue(0, "SCPH", QString());
    prompter.clear();
    w.RunCommand(405);
    EXPECT_EQ(prompter.texts(), QStringList{"请先输入[生产批号]！"});
    EXPECT_EQ(outgoing.runs, 2);
    // With JG at "F" the command neither opens the window nor asks for the batch, although the
    // batch is still missing.
    w.document().lines().setValue(0, "JG", "F");
    prompter.clear();
    w.RunCommand(405);
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(outgoing.runs, 2);
}

// The review centre's window: read-only with its panel; the approval waits for the review
// columns and, under FH_NEED, for the count (FHSL 9 of 10 in red); signature and scan fill them.
TEST_P(TransferWindowTest, TheReviewWindowApprovesOnceReviewed)
{
    dm->Settings.FH_NEED = true;
    dm->Settings.GspCheck = true;
    db::exec(conn(), "insert into DBD_ZB (ID, RQ, DCBMBM, DCCKBM, DRBMBM, DRCKBM, JBRBM, ZDR, SH, QR, YS, SYJG) values "
                     "('D07', :rq, 'D1', 'K1', 'D2', 'K2', 'E0', '张三', 'F', 'F', 'F', '成本价')",
             {{"rq", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
    // The line moves 8 pieces but only 7 are counted, so it starts in red and the approval must
    // stop at the count.
    db::exec(conn(), "insert into DBD_MX (ID, XH, NB, YPBM, YPMC, SCPH, RKPH, CB, SL, DJ, JE, CBJJ, DBCB, FHSL, YXQX, YXQZ) "
                     "values ('D07', 1, 1, 'Y1', '阿莫西林', 'P2', '', 'A', 8, 9, 72, 9, 72, 7, 360, :yx)",
             {{"yx", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
    QStringList signedFor;
    // Stands in for the signing dialog: it keeps what it was asked for and hands the signer back
    // as properties, which the window reads once the dialog is accepted.
    WindowRegistry::Register("TFormSign", [&signedFor](QWidget* owner, const QStringList& args) -> QWidget* {
        signedFor = args;
        auto* d = new QDialog(owner);
        d->setProperty("SignerCode", "E9");
        d->setProperty("SignerName", "王五");
        return d;
    });
    testkit::PickerScript scanCheck("TFormSearchYP");

    std::unique_ptr<TFormKC_DBD> w(TFormKC_DBD::CreateForCheck(nullptr, *dm, "D07"));
    // Set after the window exists because it captures it. The scripted scan counts the missing
    // piece and brings FHSL to 8, equal to the quantity.
    scanCheck.act = [&w](Pickers::Request&) { w->document().lines().setValue(0, "FHSL", 8); };
    EXPECT_TRUE(w->windowTitle().endsWith("复核 ( 单号: D07 )")) << w->windowTitle().toStdString();
    ASSERT_TRUE(w->document().isOpen());
    EXPECT_FALSE(w->Panel_FH->isHidden());
    EXPECT_TRUE(w->toolbar->isHidden());
    // What a reviewer must not use is hidden or disabled, and the command number 405 does nothing
    // here either.
    for (QWidget* box : std::initializer_list<QWidget*>{w->Edit_ID, w->DateRQ, w->Edit_Codebar, w->DBLookupComboboxEh_LB})
        EXPECT_TRUE(box->isHidden()) << box->objectName().toStdString();
    EXPECT_FALSE(w->DBLookupComboboxEh_DCBM->isEnabled());
    EXPECT_TRUE(w->btOK->isEnabled());
    EXPECT_TRUE(w->btSign->isEnabled());
    EXPECT_EQ(w->btDYPZ->text(), "打印凭证(&D)");
    EXPECT_FALSE(w->RunCommand(405)) << "no hot key";
    const int fhsl = w->grid().columnOf("FHSL");
    ASSERT_GE(fhsl, 0);
    EXPECT_TRUE(w->grid().columns()[fhsl].visible);
    auto* model = w->grid().view()->model();
    const auto colour = [&] { return model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>(); };
    EXPECT_EQ(colour(), QColor(Qt::red));

    const auto approve = [&] {
        prompter.clear();
        w->btOK->click();
        return prompter.texts();
    };
    // The approval checks the conclusion before the count, so the difference of one piece is
    // reported only after the button below has filled in the conclusions.
    EXPECT_EQ(approve(), QStringList{"当前行的[复核结论]还没有填写呢！"});
    w->btAllPassed->click();
    EXPECT_EQ(approve(), QStringList{"当前行的药品调拨数量与复核数量不同，请校正！！"});
    EXPECT_FALSE(w->document().approved());
    testkit::onNextModal([](QWidget* d) { qobject_cast<QDialog*>(d)->accept(); });
    w->btSign->click();
    // A reviewer is asked for from D1, the department sending the goods.
    EXPECT_EQ(signedFor, (QStringList{"D1", "复核岗"}));
    EXPECT_EQ(w->Edit_FHR2->text(), "王五");
    w->btScan->click();
    // With count and quantity equal the model gives no colour at all, so the red is gone and not
    // replaced.
    EXPECT_FALSE(colour().isValid());
    EXPECT_EQ(approve(), QStringList{"审核通过成功！"});
    EXPECT_EQ(scanCheck.args.value("Mode").toInt(), 2);
    EXPECT_EQ(db::scalar(conn(), "select SH from DBD_ZB where ID='D07'").toString(), "T");
    EXPECT_EQ(db::scalar(conn(), "select FHR2 from DBD_MX where ID='D07'").toString(), "王五");
    EXPECT_EQ(db::scalar(conn(), "select FHJL from DBD_MX where ID='D07'").toString(), "合格");
    // The 8 pieces reach D2 with this approval, and the panel's signing button is disabled from
    // then on.
    EXPECT_EQ(db::scalar(conn(), "select KYSL from KC_KCDTB where BMBM='D2' and SCPH='P2'").toDouble(), 8);
    EXPECT_FALSE(w->btSign->isEnabled()) << "approved: the panel rests";
    WindowRegistry::Unregister("TFormSign");
}

// The print: pages of seven lines with their amount subtotals, the out-warehouse's stock of the
// line's medicine, to PDF after the silent save; the export writes the lines.
TEST_P(TransferWindowTest, PrintAndExport)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    report::CurrentPrinter().outputFile = pdf;
    // The printer choice is global, so it is put back when the test ends, also when an ASSERT
    // returns early.
    const auto restore = qScopeGuard([] { report::CurrentPrinter() = report::PrinterChoice(); });
    // Without a preview the print goes straight to the chosen output, which the test needs in
    // order to run without a user.
    db::exec(conn(), "update GG_PZ set Preview='F', AllRows=0 where ShortName='DBD'");
    db::exec(conn(), "insert into DBD_ZB (ID, RQ, DCBMBM, DCCKBM, DRBMBM, DRCKBM, JBRBM, ZDR, SH, QR, YS, SYJG, ZJE) values "
                     "('D08', :rq, 'D1', 'K1', 'D2', 'K2', 'E0', '张三', 'F', 'F', 'F', '成本价', 45)",
             {{"rq", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
    // Nine lines with the amounts 1 to 9, together the 45 stored in the header.
    for (int i = 1; i <= 9; ++i)
        db::exec(conn(), "insert into DBD_MX (ID, XH, NB, YPBM, YPMC, SCPH, RKPH, CB, SL, DJ, JE, CBJJ, DBCB) "
                         "values ('D08', :n, :n, 'Y1', '阿莫西林', 'P1', '', 'A', 1, :je, :je, 7, 7)",
                 {{"n", i}, {"je", i}});
    TFormKC_DBD w(nullptr, *dm, false);
    w.Edit_ID->setText("D08");
    w.Edit_IDExit();
    ASSERT_TRUE(w.document().isOpen());
    const BillPrintValues values(BillPrintContextOf(*dm), w.document().header(), 0, &w.document().lines(), "调拨单", 45);
    EXPECT_EQ(testkit::PageFooterTexts(w, values, "XJ=[CurrentXJ] AR=[AllRows]"),
              (QStringList{"XJ=28 AR=7", "XJ=17 AR=7"}));
    const report::ReportData data = w.PrintData(values);
    // The medicine's stock over both batches in the out-warehouse, and not just that of the line's
    // batch P1.
    EXPECT_EQ(data.variables({"KCSL", report::BandKind::MasterData, 2, 1, 0, 6})->toDouble(), 12) << "4 + 8";

    prompter.clear();
    w.tbPrintClick();
    EXPECT_EQ(prompter.texts(), QStringList{"打印完成！"});
    const QString printed = testkit::PdfPageTexts(pdf).join('\n');
    EXPECT_TRUE(printed.contains("调拨单")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("阿莫西林")) << printed.toStdString();

    const QString file = dir.filePath("out.xlsx");
    // Catches the request to open the written file, so no other program is started, and keeps the
    // address for the last check.
    testkit::OpenedUrls opened({"file"});
    testkit::onNextModal([&](QWidget* dialog) {
        auto* f = qobject_cast<QFileDialog*>(dialog);
        testkit::acceptFile(f, file);
    });
    w.tbDCClick();
    XlsxWorkbook book;
    QString error;
    ASSERT_TRUE(book.Open(file, error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    EXPECT_TRUE(sheet.Titles.value(0).endsWith("调拨单")) << sheet.Titles.value(0).toStdString();
    ASSERT_EQ(sheet.Rows.size(), 10) << "the column titles and nine lines";
    // The column is found by its title, so the test does not depend on the order of the columns.
    // Row 0 holds the titles, so row 9 is the ninth line with the amount 9.
    const int amount = int(sheet.Rows[0].indexOf(QVariant("金额")));
    ASSERT_GE(amount, 0);
    EXPECT_EQ(sheet.Rows[9].value(amount).toDouble(), 9);
    EXPECT_EQ(opened.urls.size(), 1) << "the written file is opened";
}

// The review signed with the real password dialog: a reviewer of the out-stock department signs
// the line with his password; cancelling leaves the line unsigned.
TEST_P(TransferWindowTest, TheReviewIsSignedWithTheReviewersPassword)
{
    db::exec(conn(), "insert into DBD_ZB (ID, RQ, DCBMBM, DCCKBM, DRBMBM, DRCKBM, JBRBM, ZDR, SH, QR, YS, SYJG) values "
                     "('D08', :rq, 'D1', 'K1', 'D2', 'K2', 'E0', '张三', 'F', 'F', 'F', '成本价')",
             {{"rq", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
    db::exec(conn(), "insert into DBD_MX (ID, XH, NB, YPBM, YPMC, SCPH, RKPH, CB, SL, DJ, JE, CBJJ, DBCB, FHSL, YXQX, YXQZ) "
                     "values ('D08', 1, 1, 'Y1', '阿莫西林', 'P2', '', 'A', 8, 9, 72, 9, 72, 8, 360, :yx)",
             {{"yx", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
    // Both reviewers have the same post and password but belong to different departments, so
    // offering just the one from D1 depends on the department.
    db::exec(conn(), "insert into BM_YG (BM, ID, MC, BMBM, DLMC, MM, QY_FLAG, GW) values "
                     "('E8', '0008', '钱复核', 'D1', 'qfh', :m, 'T', '复核岗'), "
                     "('E9', '0009', '孙另店', 'D2', 'sld', :m, 'T', '复核岗')",
             {{"m", Passwords::Hash("pw8")}});
    FormDM = dm.get();
    RegisterSignDialog();
    // Takes the dialog out of the registry at the end, also after a failed ASSERT, because other
    // tests register their own under the same name.
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormSign"); });
    std::unique_ptr<TFormKC_DBD> w(TFormKC_DBD::CreateForCheck(nullptr, *dm, "D08"));
    ASSERT_TRUE(w->document().isOpen());
    // The ASSERT inside the lambda leaves just the lambda. If another dialog came up it would stay
    // open, since the key press comes after the check.
    testkit::onNextModal([](QWidget* d) {
        ASSERT_NE(qobject_cast<TFormSign*>(d), nullptr);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w->btSign->click();
    EXPECT_EQ(w->Edit_FHR2->text(), "");
    // The cancelled signing above left the name empty, so the name found after this second attempt
    // can only come from it.
    testkit::onNextModal([](QWidget* d) {
        auto* sign = qobject_cast<TFormSign*>(d);
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->ComboBox_User->currentText(), "钱复核") << "the only reviewer of D1";
        QTest::keyClicks(sign->Edit_Password, "pw8");
        sign->btSure->click();
    });
    w->btSign->click();
    EXPECT_EQ(w->Edit_FHR2->text(), "钱复核");
    EXPECT_EQ(w->document().lines().value(0, "FHR2").toString(), "钱复核");
    EXPECT_EQ(prompter.count(), 0);
}

INSTANTIATE_BOTH_KINDS(TransferWindowTest);


// The applied price chosen in the box is this workstation's choice for the next transfer only once
// the window closes.
TEST_P(TransferWindowTest, TheAppliedPriceIsKeptAtClosing)
{
    // A third price, neither the basis of D2 nor the cost price, so it is clear whether the value
    // read later is the earlier one or the new choice.
    dm->IniDefault->WriteString("DBD", "SYJG", "批发价");
    {
        TFormKC_DBD w(nullptr, *dm, false);
        w.Edit_ID->setText("D40");
        w.Edit_IDExit();
        chooseIn(w, "D2");
        w.DBComboBox_JG->setEnabled(true);
        w.DBComboBox_JG->setCurrentText("零售价");
        w.DBComboBox_JGClick(true);
        EXPECT_EQ(w.document().headerValue("SYJG").toString(), "零售价");
        EXPECT_EQ(dm->IniDefault->ReadString("DBD", "SYJG", ""), "批发价") << "not at the click";
        // The document is closed before the window, and the choice is written during the closing.
        // The check after the block reads it when the window no longer exists.
        w.document().Close();
        w.close();
    }
    EXPECT_EQ(dm->IniDefault->ReadString("DBD", "SYJG", ""), "零售价");
}
