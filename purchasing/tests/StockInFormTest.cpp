#include "Acceptance.h"
#include "CellEditor.h"
#include "BuyerLogin.h"
#include "CG_DHDForm.h"
#include "CG_RKDForm.h"
#include "CG_SHDForm.h"
#include "CG_YSDForm.h"
#include "CX_YY_CKDForm.h"
#include "PurchaseOrder.h"

#include "session/InsuranceModules.h"

#include "AssignJE1Form.h"

#include "BillPages.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "LogFolder.h"
#include "Modal.h"
#include "PdfText.h"
#include "TcpRelay.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "docs/AmountInWords.h"
#include "docs/Balances.h"
#include "docs/DocumentHelpers.h"
#include "lists/RefDocumentQuery.h"
#include "print/CurrentPrinter.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>

namespace {

using purchasing::TFormCG_RKD;

// A stock-in window on a set with a stock department of two warehouses, a store with one,
// suppliers and medicines.
class StockInFormTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsBuyer(*dm);
        dm->Settings.JSFS = "01";
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 0;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values "
                         "('PD1', '采购部', '*', 0, '自营', 'T', ''), ('PD2', '二店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '库管岗'), "
                         "('E1', '王五', 'T', 'PD2', '库管岗')");
        db::exec(conn(), "insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('K1', '常温库', '常温', 'PD1', 'T'), "
                         "('K2', '阴凉库', '阴凉', 'PD1', 'T'), ('K3', '二店库', '', 'PD2', 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DH, DWLX, QY_FLAG, LLBM, LLR, JYFW, YUFYE, YINFYE, YINSYE) values "
                         "('G1', '甲供货商', 'JGHS', '', 1, 'T', '', '', '', 0, 120.5, 0), "
                         "('G2', '乙供货商', 'YGHS', '', 1, 'T', 'PD2', 'E1', '中成药', 0, 0, 0)");
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, gtin, QY_FLAG, JJ, GZJ, RT, SY_FLAG, LB, CCTJ, MJSL, YXQX, "
                         "CB_FLAG, JG_FLAG, PFJ, LSJ, HYJ, JYFL, PWXQ) values "
                         "('Y1', '阿莫西林', '690001', 'AMXL', '8123456', 'T', 10, 0, 0, 'F', '01', '阴凉', 10, 360, 'A', "
                         "'T', 12, 15, 14, '', ''), "
                         "('Y2', '阿司匹林', '690002', 'ASPL', '', 'T', 10, 8, 13, 'F', '01', '', 0, 0, 'M', 'F', 9, 11, "
                         "10, '化学药', ''), "
                         "('Y3', '过期批文药', '690003', 'GQPW', '', 'T', 5, 0, 0, 'F', '01', '', 0, 0, 'N', 'F', 0, 0, 0, "
                         "'', '2024-05-05')");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T'), ('02', '银行', 1, 'T'), "
                         "('03', '支票', 1, 'T'), ('09', '多帐户', 9, 'T')");
    }
    std::unique_ptr<TFormCG_RKD> window()
    {
        auto w = std::make_unique<TFormCG_RKD>(nullptr, *dm, false);
        return w;
    }
    void open(TFormCG_RKD& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    // An entry of the scanning box, ended by Enter.
    void scan(TFormCG_RKD& w, const QString& text)
    {
        w.Edit_Codebar->setText(text);
        QTest::keyClick(w.Edit_Codebar, Qt::Key_Return);
    }
    // A stored stock-in of n lines of Y1, line i (from 1) of one piece at i, so HJ is i.
    void storeLines(const QString& id, const char* sh, int n)
    {
        db::Query h(conn(), "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, ZDR, SH, ZDZK, PJLX, JSFSBM, YJS, "
                            "ZHJ) values (:id, '2024-05-06 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'E0', '张三', :sh, "
                            "100, '1', '01', 50, 55)");
        h.bind("id", id).bind("sh", sh).exec();
        for (int i = 1; i <= n; ++i) {
            db::Query l(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, SL, YJ, ZK, DJ, JE, HJ, CB, CKBM, CKMC) values "
                                "(:id, :nb, :xh, 'Y1', '阿莫西林', 1, :p, 100, :p, :p, :p, 'M', 'K1', '常温库')");
            l.bind("id", id).bind("nb", i).bind("xh", 100 + i).bind("p", i).exec();
        }
    }
    QVariant line(TFormCG_RKD& w, int row, const char* field) { return w.document().lines().value(row, field); }
    QVariant head(TFormCG_RKD& w, const char* field) { return w.document().headerValue(field); }
    // Types into a line cell as the grid does.
    void type(TFormCG_RKD& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        const int c = w.document().lines().columnIndex(field);
        model->setData(model->index(row, c), text, Qt::EditRole);
    }
    void storeStockIn(const QString& id, const char* sh, const char* pzh, double xjs, double ejs)
    {
        db::Query h(conn(), "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, ZDR, SH, PZH, XJS, EJS, ZDZK, PJLX) "
                            "values (:id, '2024-05-06 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', '张三', :sh, :pzh, :x, "
                            ":e, 100, '1')");
        h.bind("id", id).bind("sh", sh).bind("pzh", pzh).bind("x", xjs).bind("e", ejs).exec();
        db::Query l(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, SL, YJ, ZK, DJ, JE, HJ, PFJ) values "
                            "(:id, 1, 11, 'Y1', '阿莫西林', 3, 12, 80, 9.6, 28.8, 28.8, 12)");
        l.bind("id", id).exec();
    }
};

}  // namespace

TEST_P(StockInFormTest, NewAndStoredDocumentsAndTheRightsOfLoading)
{
    auto w = window();
    open(*w, "N1");
    ASSERT_TRUE(w->document().isNew());
    EXPECT_EQ(head(*w, "ZDZK").toDouble(), 100);
    EXPECT_EQ(head(*w, "JSFSBM").toString(), "01") << "the workstation's settlement method";
    EXPECT_EQ(head(*w, "DWBM").toString(), "G1");
    EXPECT_EQ(head(*w, "FKQX").toInt(), 30);
    const qint64 behind = head(*w, "RQ").toDateTime().secsTo(dm->GetServerNow());
    EXPECT_TRUE(behind >= 0 && behind < 60) << "the server's date and time, not the day's start: " << behind;
    EXPECT_EQ(head(*w, "BMBM").toString(), "PD1") << "the operator's department";
    EXPECT_EQ(w->stYINFYE->text(), "120.50") << "with the two places of its column";
    EXPECT_EQ(w->stYUFYE->text(), "") << "a zero balance shows nothing";
    EXPECT_EQ(w->document().lines().count(), 1);
    EXPECT_TRUE(w->tbSave->isEnabled());
    EXPECT_TRUE(w->tbDelete->isEnabled());

    storeStockIn("S1", "F", "", 0, 0);
    open(*w, "S1");
    EXPECT_FALSE(w->document().isNew());
    EXPECT_EQ(w->ComboBox_PJLX->currentIndex(), 1);
    EXPECT_EQ(line(*w, 0, "ZKJE").toDouble(), 7.2) << "36 at list price less 28.80";
    EXPECT_EQ(head(*w, "ZZK").toDouble(), 7.2);
    EXPECT_EQ(w->grid().footerText(w->grid().columnOf("PFJ")), "36.00") << "the sale value, 3 x 12";
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();

    // Rights: a new number needs Add; another maker's document needs SEE_ALL_DJ.
    struct Case {
        const char* bill;
        const char* other;
        const char* id;
        bool opens;
    };
    db::exec(conn(), "update RKD_ZB set ZDR='李四' where ID='S1'");
    const Case cases[] = {{"'RKD1'", "", "N2", false},          {"'RKD1','RKD2'", "", "N2", true},
                          {"'RKD1'", "", "S1", false},          {"'RKD1'", "'SEE_ALL_DJ'", "S1", true}};
    dm->LoginName = "zs";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bill) + c.other + c.id);
        dm->BillRights = c.bill;
        dm->OtherRights = c.other;
        prompter.clear();
        w->Edit_ID->clear();
        open(*w, c.id);
        EXPECT_EQ(w->document().isOpen(), c.opens);
        EXPECT_EQ(w->Edit_ID->text().isEmpty(), !c.opens);
        EXPECT_EQ(prompter.count(), c.opens ? 0 : 1);
    }
}

// The discount column, once the operator shows it, has its up-down button: a press steps the
// line's discount by one as a typed discount would be, and the line follows.
TEST_P(StockInFormTest, TheDiscountButtonStepsTheLine)
{
    auto w = window();
    open(*w, "N1");
    ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_RKD::PickedCode));
    DataGrid& g = w->grid();
    const int zk = g.columnOf("ZK");
    ASSERT_TRUE(g.columns()[zk].upDown);
    g.columns()[zk].visible = true;
    g.applyColumns();
    w->resize(1400, 800);
    w->show();
    QCoreApplication::processEvents();
    const QModelIndex cell = g.model()->index(0, zk);
    g.view()->scrollTo(cell);
    for (const bool up : {false, false, true}) {
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.upDownRect(cell, up).center());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(line(*w, 0, "ZK").toDouble(), 99);
    EXPECT_DOUBLE_EQ(line(*w, 0, "DJ").toDouble(), 9.9) << "YJ 10 at 99%";
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    w->close();
}

TEST_P(StockInFormTest, HotKeysDiscountAndOptions)
{
    auto w = window();
    open(*w, "N1");
    ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_RKD::PickedCode));
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 10);

    // 406 asks for the discount; every line takes it once.
    auto answer = [](const QString& text) {
        testkit::onNextModal([text](QWidget* dialog) {
            auto* q = qobject_cast<TFormInputQuery*>(dialog);
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->windowTitle(), "整单折扣");
            q->Edit1->setText(text);
            q->accept();
        });
    };
    answer("80");
    EXPECT_TRUE(w->RunCommand(406));
    EXPECT_EQ(head(*w, "ZDZK").toDouble(), 80);
    EXPECT_EQ(w->WholeDiscount, 80);
    EXPECT_EQ(line(*w, 0, "ZK").toDouble(), 80);
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 8) << "DJ from YJ 10 at 80%";
    answer("八十");
    w->RunCommand(406);
    EXPECT_EQ(head(*w, "ZDZK").toDouble(), 100) << "no number gives 100";

    // Approved: the commands of editing are inert; the close guard does not ask.
    storeStockIn("A1", "T", "", 0, 0);
    open(*w, "A1");
    ASSERT_TRUE(w->document().approved());
    EXPECT_FALSE(w->RunCommand(406));
    EXPECT_FALSE(w->RunCommand(322));
    EXPECT_FALSE(w->RunCommand(801));
    EXPECT_TRUE(w->RunCommand(101));
    EXPECT_FALSE(w->Edit_XF->isEnabled());
    EXPECT_TRUE(w->Edit_PJHM->isEnabled()) << "the invoice stays editable";
    w->Edit_PJHM->setText("FP-1");
    w->ComboBox_PJLX->setCurrentIndex(2);
    w->CheckBox_Price1->setChecked(true);
    prompter.clear();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(prompter.count(), 0);

    auto again = window();
    EXPECT_EQ(again->ComboBox_PJLX->currentIndex(), 2) << "options survive reopening";
    EXPECT_TRUE(again->CheckBox_Price1->isChecked());
    EXPECT_FALSE(again->CheckBox_Price2->isChecked());
}

// The shipped keys of the stock-in reach their commands (the rows of its range in GG_KEY_HOT).
TEST_P(StockInFormTest, ShippedKeysMoveTheFocus)
{
    auto w = window();
    w->show();
    open(*w, "N1");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* target;
    } cases[] = {
        {Qt::Key_J, Qt::ControlModifier, w->cbYG},      {Qt::Key_Q, Qt::ControlModifier, w->cbQX},
        {Qt::Key_L, Qt::ControlModifier, w->ComboBox_PJLX}, {Qt::Key_H, Qt::ControlModifier, w->Edit_PJHM},
        {Qt::Key_K, Qt::ControlModifier, w->Edit_TJ},   {Qt::Key_E, Qt::ControlModifier, w->Edit_XF},
        {Qt::Key_O, Qt::ControlModifier, w->cbJSFS},    {Qt::Key_W, Qt::ControlModifier, w->Edit_BZ},
    };
    int checked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        if (!c.target->isEnabled())
            continue;
        ++checked;
        w->grid().view()->setFocus();
        QTest::keyClick(w->grid().view(), c.key, c.modifiers);
        EXPECT_EQ(w->focusWidget(), c.target);
    }
    EXPECT_GE(checked, 7);
}

TEST_P(StockInFormTest, AddMedicineLineModesAndGates)
{
    testkit::PickerScript matches("TFormShowYP");
    testkit::PickerScript drugs("TFormChoiceYP");
    dm->Settings.RT = 17;
    auto w = window();
    open(*w, "N1");
    RowSet& lines = w->document().lines();

    struct Case {
        const char* text;
        int mode;
        bool filled;        // the current line has a medicine before
        bool ok;
        int lines;          // afterwards
        const char* drug;   // the last line's medicine
    };
    const Case cases[] = {
        {"Y1", TFormCG_RKD::PickedCode, false, true, 1, "Y1"},
        {"Y2", TFormCG_RKD::PickedCode, true, true, 1, "Y2"},    // replaces the current line's
        {"690002", TFormCG_RKD::TypedCode, true, true, 1, "Y2"},
        {"AMXL", TFormCG_RKD::ScannedText, false, true, 1, "Y1"},
        {"AMXL", TFormCG_RKD::ScannedText, true, true, 2, "Y1"}, // appends
        {"Y2", TFormCG_RKD::ScannedCode, true, true, 2, "Y2"},
        {"81234560000000000001", TFormCG_RKD::TraceCode, true, true, 2, "Y1"},
        {"Y3", TFormCG_RKD::PickedCode, false, false, 1, ""},    // approval document expired
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(c.mode) + (c.filled ? " filled" : ""));
        open(*w, "C" + QString::number(++n));
        w->setCurrentLine(0);
        if (c.filled) {
            ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_RKD::PickedCode));
        }
        prompter.clear();
        EXPECT_EQ(w->AddMedicineLine(c.text, c.mode), c.ok);
        EXPECT_EQ(lines.count(), c.lines);
        EXPECT_EQ(lines.value(lines.count() - 1, "YPBM").toString(), c.drug);
    }
    EXPECT_EQ(prompter.texts(), QStringList({"该药品批准文件的效期已过！"}));

    // A new line: one piece, the warehouse of its storage condition, the price from GZJ or JJ.
    open(*w, "N9");
    ASSERT_TRUE(w->AddMedicineLine("Y2", TFormCG_RKD::PickedCode));
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 1);
    EXPECT_EQ(line(*w, 0, "SS").toDouble(), 1);
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 8) << "GZJ first";
    EXPECT_EQ(line(*w, 0, "RT").toDouble(), 13);
    EXPECT_EQ(line(*w, 0, "LSJ").toDouble(), 11);
    ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_RKD::PickedCode));
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 10) << "JJ when GZJ is 0";
    EXPECT_EQ(line(*w, 0, "RT").toDouble(), 17) << "RT 0 takes the set's rate";
    EXPECT_EQ(line(*w, 0, "CKBM").toString(), "K2") << "the warehouse of its storage condition";
    EXPECT_EQ(line(*w, 0, "JG").toString(), "T");

    // Trace code: booked on the line; a second time it is a duplicate.
    open(*w, "N10");
    type(*w, 0, "YPBM", "81234560000000000001");
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    ASSERT_EQ(w->traceCodes().count(), 1);
    EXPECT_FALSE(line(*w, 0, "UID").toString().isEmpty());
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "") << "no platform answer: the batch stays empty";
    prompter.clear();
    w->navInsertClick();
    type(*w, 1, "YPBM", "81234560000000000001");
    EXPECT_EQ(prompter.texts(), QStringList({"该电子监管码重复(已扫过)！"}));
    EXPECT_TRUE(line(*w, 1, "YPBM").toString().isEmpty());
    prompter.clear();
    type(*w, 0, "YPBM", "Y2");
    EXPECT_EQ(prompter.texts(), QStringList({"该行已输入有[电子监管码]，不能再修改[药品编码]！"}));
    w->setCurrentLine(0);
    w->navDeleteClick();
    EXPECT_EQ(w->traceCodes().count(), 0) << "a deleted line takes its codes along";

    // No match: No ends, Yes opens the picker's add-new mode. Several: cancel ends.
    open(*w, "N11");
    prompter.answerNo();
    EXPECT_FALSE(w->AddMedicineLine("XYZ", TFormCG_RKD::ScannedText));
    drugs.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y2"}; };
    prompter.answerYes();
    EXPECT_FALSE(w->AddMedicineLine("XYZ", TFormCG_RKD::ScannedText)) << "the inner call filled the line";
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y2");
    matches.ok = false;
    EXPECT_FALSE(w->AddMedicineLine("A", TFormCG_RKD::TypedCode));
    EXPECT_EQ(lines.count(), 1);

    // Supplier scope: G2 deals in 中成药 only.
    ASSERT_TRUE(w->EnterSupplier("G2", false));
    prompter.clear();
    EXPECT_FALSE(w->AddMedicineLine("Y2", TFormCG_RKD::ScannedCode));
    EXPECT_EQ(prompter.texts(), QStringList({"该药品不属于当前供货商的经营范围！"}));

    // GSP: nothing by hand until an acceptance is the reference.
    dm->Settings.GspCheck = true;
    prompter.clear();
    EXPECT_FALSE(w->AddMedicineLine("Y1", TFormCG_RKD::PickedCode));
    EXPECT_TRUE(prompter.last().text.startsWith("根据GSP要求，必须先验收才能入库！"));
    w->FromAcceptance = true;
    dm->Settings.GspCheck = false;
    EXPECT_TRUE(w->AddMedicineLine("Y1", TFormCG_RKD::PickedCode));
}

TEST_P(StockInFormTest, PricesFromTheLastStockInAndFranchise)
{
    storeStockIn("OLD", "T", "", 0, 0);
    auto w = window();
    w->CheckBox_Price1->setChecked(true);
    open(*w, "N1");
    ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_RKD::PickedCode));
    EXPECT_EQ(line(*w, 0, "YJ").toDouble(), 12);
    EXPECT_EQ(line(*w, 0, "ZK").toDouble(), 80);
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 9.6);
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 9.6) << "one piece";
    ASSERT_TRUE(w->AddMedicineLine("Y2", TFormCG_RKD::ScannedCode));
    EXPECT_EQ(line(*w, 1, "DJ").toDouble(), 8) << "never delivered: GZJ";

    // Ticking the box reprices the lines through the supplier entry.
    w->CheckBox_Price1->setChecked(false);
    open(*w, "N3");
    ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_RKD::PickedCode));
    ASSERT_TRUE(w->AddMedicineLine("Y2", TFormCG_RKD::ScannedCode));
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 10);
    w->document().setHeaderValue("ZDZK", 90);
    w->WholeDiscountChanged();
    EXPECT_EQ(line(*w, 1, "ZK").toDouble(), 90);
    w->CheckBox_Price1->setChecked(true);
    w->CheckBoxPriceClick();
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 9.6) << "the earlier stock-in";
    EXPECT_EQ(line(*w, 1, "DJ").toDouble(), 10) << "never delivered: the medicine's JJ";
    EXPECT_EQ(line(*w, 1, "JE").toDouble(), 10);
    EXPECT_EQ(w->document().headerValue("ZHJ").toDouble(),
              line(*w, 0, "HJ").toDouble() + line(*w, 1, "HJ").toDouble());

    dm->Settings.IsFranchiseDept = true;
    open(*w, "N2");
    ASSERT_TRUE(w->AddMedicineLine("Y2", TFormCG_RKD::PickedCode));
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 0) << "a franchise store sets no price";
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 0);
}

TEST_P(StockInFormTest, FieldCascadeAndTextRules)
{
    auto w = window();
    open(*w, "N1");
    ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_RKD::PickedCode));
    type(*w, 0, "SL", "25");
    EXPECT_EQ(line(*w, 0, "JS").toDouble(), 2);
    EXPECT_EQ(line(*w, 0, "SS").toDouble(), 5);
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 25);
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 250);
    type(*w, 0, "JS", "3");
    EXPECT_EQ(line(*w, 0, "SS").toDouble(), 0);
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 30);
    EXPECT_EQ(head(*w, "ZHJ").toDouble(), 300);
    EXPECT_EQ(head(*w, "YJS").toDouble(), 300);

    // DJ with YJ 0 and ZK 80 gives YJ = DJ / 0.8; ZKJE follows.
    w->document().lines().setValue(0, "YJ", 0);
    w->document().lines().setValue(0, "ZK", 80);
    type(*w, 0, "DJ", "8");
    EXPECT_EQ(line(*w, 0, "YJ").toDouble(), 10);
    EXPECT_EQ(line(*w, 0, "ZKJE").toDouble(), 60) << "30 x 10 less 240";
    // JE typed changes only HJ.
    type(*w, 0, "JE", "200");
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 8);
    EXPECT_EQ(line(*w, 0, "HJ").toDouble(), 200 + line(*w, 0, "SE").toDouble());
    // ZK 100: no discount amount.
    type(*w, 0, "ZK", "100");
    EXPECT_TRUE(line(*w, 0, "ZKJE").isNull());

    // Shelf life 360 fills the expiry from the production date.
    type(*w, 0, "SCRQ", "2024-01-01");
    EXPECT_EQ(line(*w, 0, "YXQZ").toDate(), QDate(2024, 1, 1).addDays(360));
    // A batch is taken on an "A" line only; a warehouse code is looked up in the stock department.
    type(*w, 0, "SCPH", "B1");
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "B1");
    type(*w, 0, "CKBM", "K1");
    EXPECT_EQ(line(*w, 0, "CKMC").toString(), "常温库");
    EXPECT_EQ(w->LastWarehouse, "K1");
    ASSERT_TRUE(w->AddMedicineLine("Y2", TFormCG_RKD::ScannedCode));
    type(*w, 1, "SCPH", "B2");
    EXPECT_TRUE(line(*w, 1, "SCPH").toString().isEmpty()) << "an M line ignores a typed batch";
    EXPECT_EQ(line(*w, 1, "CKBM").toString(), "K1") << "no condition: the last warehouse";
    type(*w, 1, "YXQZ", "2026-01-01");
    EXPECT_TRUE(line(*w, 1, "YXQZ").isNull()) << "no shelf life, no expiry";
    testkit::PickerScript warehouses("TFormChoiceCK");
    warehouses.result = {{"BM", "K2"}, {"MC", "阴凉库"}};
    w->setCurrentLine(1);
    Q_EMIT w->grid().ellipsisClicked(1, QStringLiteral("CKBM"));  // the warehouse cell's button
    EXPECT_EQ(warehouses.args.value("DeptCode").toString(), "PD1");
    EXPECT_EQ(line(*w, 1, "CKBM").toString(), "K2");
    EXPECT_EQ(w->LastWarehouse, "K2");
    type(*w, 1, "CKBM", "K9");
    EXPECT_EQ(warehouses.runs, 2) << "an unknown code opens the picker";
    type(*w, 1, "YXFL", "处方药");
    EXPECT_EQ(db::scalar(conn(), "select YXFL from BM_YP where BM='Y2'").toString(), "处方药");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

TEST_P(StockInFormTest, DepartmentChangeAndSupplierEntry)
{
    auto w = window();
    open(*w, "N1");
    ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_RKD::PickedCode));
    EXPECT_EQ(w->DefaultWarehouse, "") << "two warehouses: no default";

    // A supplier with its department and employee: the lines get that department's warehouse,
    // and the handler is the supplier's employee after the change.
    ASSERT_TRUE(w->EnterSupplier("G2", false));
    EXPECT_EQ(head(*w, "BMBM").toString(), "PD2");
    EXPECT_EQ(w->DefaultWarehouse, "K3");
    EXPECT_EQ(line(*w, 0, "CKBM").toString(), "K3");
    EXPECT_EQ(head(*w, "JBRBM").toString(), "E1");

    // The department box clears the handler and refills the warehouses.
    w->cbBM->setCurrentIndex(w->cbBM->findData("PD1"));
    w->cbBMChange();
    EXPECT_EQ(head(*w, "JBRBM").toString(), "");
    EXPECT_EQ(line(*w, 0, "CKBM").toString(), "K2") << "its storage condition's warehouse";

    // Typed text that matches nothing leaves the header as it was.
    w->Edit_DWBM->setText("NOBODY");
    w->Edit_DWBMExit();
    EXPECT_EQ(prompter.texts(), QStringList({"无符合条件的供货商！"}));
    EXPECT_EQ(head(*w, "DWBM").toString(), "G2");
    EXPECT_EQ(head(*w, "BMBM").toString(), "PD1");

    // A program code of nobody: the first supplier; without suppliers, a made one.
    dm->Settings.DEFAULT_GHS = "NONE";
    open(*w, "N2");
    EXPECT_EQ(head(*w, "DWBM").toString(), "G1");
    db::exec(conn(), "delete from BM_WLDW");
    open(*w, "N3");
    EXPECT_EQ(head(*w, "DWBM").toString(), "10001");
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='10001'").toString(), "我的供货商");
}

TEST_P(StockInFormTest, SettlementLinesAndAmounts)
{
    auto w = window();
    open(*w, "N1");
    RowSet& js = w->settlementLines();
    auto choose = [&](const char* code) {
        w->cbJSFS->setCurrentIndex(w->cbJSFS->findData(code));
        w->SettlementMethodChosen();
    };
    choose("09");
    ASSERT_EQ(js.count(), 3) << "one per other method";
    EXPECT_EQ(js.value(2, "XH").toInt(), 3);
    EXPECT_EQ(js.value(1, "BM").toString(), "02");
    choose("02");
    ASSERT_EQ(js.count(), 1);
    EXPECT_EQ(head(*w, "JSFSMC").toString(), "银行");

    // Paid now on two lines: all on the first.
    choose("09");
    w->document().setHeaderValue("ZHJ", 1000);
    w->document().setHeaderValue("TJE", 10);
    w->AmountsToSettle();
    EXPECT_EQ(head(*w, "YJS").toDouble(), 990);
    w->Edit_XF->setText("500");
    Q_EMIT w->Edit_XF->editingFinished();
    EXPECT_EQ(js.value(0, "JSJE").toDouble(), 500);
    EXPECT_TRUE(js.value(1, "JSJE").isNull());
    EXPECT_EQ(head(*w, "WJS").toDouble(), 490);
    EXPECT_EQ(head(*w, "EJS").toDouble(), 500);

    // While the allocation lays the amount out, a change leaves the lines alone.
    w->allocating = true;
    js.setValue(1, "JSJE", 200);
    w->document().setHeaderValue("XJS", 300);
    w->PaidNowChanged();
    EXPECT_EQ(js.value(0, "JSJE").toDouble(), 500);
    EXPECT_EQ(js.value(1, "JSJE").toDouble(), 200);
    w->allocating = false;

    // The allocation dialog gets header, settlement lines and methods for several methods only,
    // and lays the lines out undisturbed by the amount's own handler.
    testkit::PickerScript allocation("TFormAssignJE1");
    bool allocatingMeanwhile = false;
    allocation.act = [&](Pickers::Request& r) {
        allocatingMeanwhile = w->allocating;
        ASSERT_EQ(r.sets.size(), 4);
        EXPECT_EQ(r.sets[0], &w->document().header());
        EXPECT_EQ(r.sets[1], &js);
        EXPECT_EQ(r.sets[2], nullptr) << "a stock-in has no insurance rows";
        EXPECT_EQ(r.sets[3]->value(r.sets[3]->count() - 1, "BM").toString(), "09");
        EXPECT_EQ(r.sets[0]->value(0, "JSFSBM").toString(), "09");
        r.sets[1]->setValue(1, "JSJE", 250);
    };
    w->btAssignJEClick();
    EXPECT_EQ(allocation.runs, 1);
    EXPECT_EQ(allocation.args.value("DocKind").toString(), "RKD");
    EXPECT_TRUE(allocatingMeanwhile);
    EXPECT_FALSE(w->allocating);
    EXPECT_EQ(js.value(1, "JSJE").toDouble(), 250);
    choose("02");
    w->btAssignJEClick();
    EXPECT_EQ(allocation.runs, 1) << "one method: nothing to allocate";
}

// The allocation button opens the settlement allocation dialog itself: 100 due, 30 in cash and
// 20 by bank leave 50 open, and the save stores the two rows the dialog kept.
TEST_P(StockInFormTest, TheAllocationDialogSplitsThePaymentAndTheSaveStoresIt)
{
    settlement::RegisterSettlementAllocation();
    storeStockIn("W5", "F", "", 0, 0);
    db::exec(conn(), "update RKD_ZB set JBRBM='E0', JSFSBM='09', JSFSMC='多帐户' where ID='W5'");
    db::exec(conn(), "update RKD_MX set CB='M', CKBM='K1', CKMC='常温库', SL=10, YJ=10, DJ=10, JE=100, HJ=100, ZK=100 "
                     "where ID='W5'");
    auto w = window();
    open(*w, "W5");
    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("09"));
    w->SettlementMethodChosen();
    w->AmountsToSettle();
    ASSERT_EQ(head(*w, "YJS").toDouble(), 100);
    ASSERT_EQ(w->settlementLines().count(), 3);

    bool shown = false;
    testkit::onNextModal([&](QWidget* dialog) {
        auto* form = qobject_cast<TFormAssignJE1*>(dialog);
        ASSERT_NE(form, nullptr);
        shown = true;
        QTableView* view = form->DBGridEh1->view();
        const int amount = form->DBGridEh1->columnOf("JSJE");
        for (const auto& [row, text] : {std::pair{0, "30"}, std::pair{1, "20"}}) {
            QWidget* editor = testkit::OpenCellEditor(view, form->DBGridEh1->model()->index(row, amount));
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QTest::keyClick(view, Qt::Key_F1);
    });
    w->btAssignJEClick();
    ASSERT_TRUE(shown);
    EXPECT_EQ(head(*w, "XJS").toDouble(), 50);
    EXPECT_EQ(head(*w, "EJS").toDouble(), 50);
    EXPECT_EQ(head(*w, "WJS").toDouble(), 50);
    EXPECT_EQ(w->Edit_XF->text(), "50.00");
    auto linesOf = [](const RowSet& js) {
        QStringList s;
        for (int r = 0; r < js.count(); ++r)
            s << js.value(r, "XH").toString() + ":" + js.value(r, "BM").toString() + "=" +
                     QString::number(js.value(r, "JSJE").toDouble(), 'f', 2);
        return s.join(", ");
    };
    EXPECT_EQ(linesOf(w->settlementLines()), "1:01=30.00, 2:02=20.00");

    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    RowSet stored(conn());
    stored.Open("select * from RKD_JS where ID = :id order by XH", {{"id", "W5"}});
    EXPECT_EQ(linesOf(stored), "1:01=30.00, 2:02=20.00");
    EXPECT_EQ(db::scalar(conn(), "select WJS from RKD_ZB where ID = 'W5'").toDouble(), 50);
    Pickers::Unregister("TFormAssignJE1");
}

TEST_P(StockInFormTest, UnapprovalRefusals)
{
    storeStockIn("P1", "T", "记-1", 0, 0);
    storeStockIn("P2", "T", "", 100, 150);
    storeStockIn("P3", "T", "", 100, 100);
    auto w = window();
    int audits = 0;
    w->AuditDocument = [&](bool approve) {
        EXPECT_FALSE(approve);
        ++audits;
    };
    open(*w, "P1");
    w->btNotOKClick();
    open(*w, "P2");
    w->btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"该单已记帐，取消审核前，请先反记帐(编制)！", "该单已有其它相关结算记录，不能取消审核！"}));
    EXPECT_EQ(audits, 0);
    open(*w, "P3");
    w->btNotOKClick();
    EXPECT_EQ(audits, 1);
}

TEST_P(StockInFormTest, TraceCodesOfTheCurrentLineThroughTheTraceWindow)
{
    // The trace window as the registry gives it: books two codes and writes the line, as the real
    // one does when it closes.
    testkit::PickerScript traces("TFormInputJGBM1");
    QVariantMap given;
    int givenRows = -1;
    traces.act = [&](Pickers::Request& r) {
        ASSERT_TRUE(r.record && r.rows);
        given = *r.record;
        givenRows = r.rows->count();
        if (!traces.ok)
            return;
        QVariantMap& line = *r.record;
        for (const char* code : {"81234560000000000001", "81234560000000000002"})
            AddTraceCodeRow(*dm, line, *r.rows, "RKD", r.args.value("Header").toMap().value("ID").toString(), "PD1", code,
                            "1");
        line["SL"] = 2;
        line["SCRQ"] = "2024-01-01";
        line["YXQZ"] = "2026-01-01";
    };
    auto w = window();
    open(*w, "N1");
    ASSERT_TRUE(w->AddMedicineLine("Y2", TFormCG_RKD::PickedCode));
    ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_RKD::ScannedCode));
    ASSERT_EQ(w->document().lines().count(), 2);

    // A line without trace codes opens nothing; one without a batch is told so.
    w->setCurrentLine(0);
    EXPECT_TRUE(w->RunCommand(405));
    w->setCurrentLine(1);
    EXPECT_TRUE(w->RunCommand(405));
    EXPECT_EQ(traces.runs, 0);
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[生产批号]！"}));
    EXPECT_EQ(w->grid().view()->currentIndex().column(), w->grid().columnOf("SCPH"));

    // Cancelled: nothing changes.
    type(*w, 1, "SCPH", "B1");
    traces.ok = false;
    const double amount = line(*w, 1, "JE").toDouble();
    EXPECT_TRUE(w->RunCommand(405));
    EXPECT_EQ(traces.runs, 1);
    EXPECT_EQ(w->grid().view()->currentIndex().column(), w->grid().columnOf("SL")) << "the grid on the quantity";
    EXPECT_EQ(given.value("NB").toInt(), 2);
    EXPECT_EQ(given.value("SCPH").toString(), "B1");
    EXPECT_EQ(traces.args.value("DocKind").toString(), "RKD");
    EXPECT_EQ(traces.args.value("Business").toString(), "PurchaseWareHouseIn");
    EXPECT_EQ(traces.args.value("Header").toMap().value("ID").toString(), "N1");
    EXPECT_EQ(w->traceCodes().count(), 0);
    EXPECT_EQ(line(*w, 1, "SL").toDouble(), 1);
    EXPECT_TRUE(line(*w, 1, "UID").isNull());
    EXPECT_EQ(line(*w, 1, "JE").toDouble(), amount);

    // Confirmed: the codes are in the document's set, the line counts them and is priced for it.
    traces.ok = true;
    EXPECT_TRUE(w->RunCommand(405));
    EXPECT_EQ(givenRows, 0);
    ASSERT_EQ(w->traceCodes().count(), 2);
    const QString uid = line(*w, 1, "UID").toString();
    EXPECT_TRUE(uid.startsWith("2")) << "the line's NB leads its UID";
    EXPECT_EQ(w->traceCodes().value(1, "UID").toString(), uid);
    EXPECT_EQ(w->traceCodes().value(1, "DJID").toString(), "N1");
    EXPECT_EQ(line(*w, 1, "SL").toDouble(), 2);
    EXPECT_EQ(line(*w, 1, "JE").toDouble(), 2 * line(*w, 1, "DJ").toDouble());
    EXPECT_EQ(line(*w, 1, "SCRQ").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(line(*w, 1, "YXQZ").toDate(), QDate(2026, 1, 1)) << "the window's expiry, not the shelf life's";
    EXPECT_EQ(head(*w, "ZSL").toDouble(), 3);
    EXPECT_EQ(w->grid().footerText(w->grid().columnOf("SL")), "3");

    // Another line's window is told the UIDs already in use.
    w->setCurrentLine(0);
    w->document().lines().setValue(0, "JG", "T");
    w->document().lines().setValue(0, "SCPH", "B2");
    traces.ok = false;
    w->RunCommand(405);
    EXPECT_EQ(traces.args.value("UsedUids").toStringList(), QStringList{uid});
    EXPECT_EQ(prompter.count(), 1) << prompter.texts().join("|").toStdString();

    // Approved: 405 is refused; the column's button only shows the codes.
    storeStockIn("A1", "T", "", 0, 0);
    db::exec(conn(), "update RKD_MX set JG='T', SCPH='B1', UID='1' where ID='A1'");
    open(*w, "A1");
    ASSERT_TRUE(w->document().approved());
    const int runs = traces.runs;
    EXPECT_FALSE(w->RunCommand(405));
    EXPECT_EQ(traces.runs, runs);
    w->setCurrentLine(0);
    Q_EMIT w->grid().ellipsisClicked(0, QStringLiteral("SL"));  // the quantity cell's button
    EXPECT_EQ(traces.runs, runs + 1);
    EXPECT_EQ(traces.args.value("Header").toMap().value("SH").toString(), "T");
}

namespace {

// The regional module: records the upload before the approval's save.
struct RecordingRegionalModule : InsuranceModule {
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
    bool OffersPurchaseReceiptSync() const override { return true; }
    bool SyncPurchaseReceipt(QWidget*, const RowSet& header, const RowSet&) override
    {
        uploads << header.value(0, "ID").toString();
        return true;
    }
    static inline QStringList uploads;
};

}  // namespace

// The window saves, approves, unapproves and deletes through the stock-in's rules, with the
// configured insurance module; a failed posting reloads the document as stored.
TEST_P(StockInFormTest, SaveApproveUnapproveAndDelete)
{
    InsuranceModules::Register("易联众", [] { return std::make_unique<RecordingRegionalModule>(); });
    RecordingRegionalModule::uploads.clear();
    dm->Settings.InsuranceVendor = "易联众";
    dm->StartInsuranceModule();
    storeStockIn("W1", "F", "", 0, 0);
    db::exec(conn(), "update RKD_ZB set JBRBM='E0', JSFSBM='01' where ID='W1'");
    db::exec(conn(), "update RKD_MX set CB='M', CKBM='K1', CKMC='常温库' where ID='W1'");
    auto stock = [this] {
        db::Query q(conn(), "select BMBM, KCSL, KYSL, KCJE from KC_KCDTB where YPBM='Y1'");
        q.exec();
        return q.next() ? QString("%1:%2/%3/%4").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble()).arg(q.value(3).toDouble())
                        : QString("none");
    };
    auto w = window();
    open(*w, "W1");
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_TRUE(RecordingRegionalModule::uploads.isEmpty()) << "the upload belongs to the approval's save";

    prompter.clear();
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(RecordingRegionalModule::uploads, QStringList{"W1"});
    EXPECT_TRUE(w->document().approved());
    EXPECT_FALSE(w->btOK->isEnabled());
    EXPECT_TRUE(w->btNotOK->isEnabled());
    EXPECT_EQ(stock(), "PD1:3/3/28.8");

    // Part was sold: the unapproval fails and the window shows the document as stored.
    db::exec(conn(), "update KC_KCDTB set KCSL=1, KYSL=1 where YPBM='Y1'");
    prompter.clear();
    w->btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核失败！原因：取消审核后，当前行药品的可用库存数量(1)将为负数！"});
    EXPECT_TRUE(w->document().approved());
    EXPECT_EQ(w->Edit_ID->text(), "W1");
    EXPECT_EQ(w->document().lines().count(), 1);

    db::exec(conn(), "update KC_KCDTB set KCSL=3, KYSL=3 where YPBM='Y1'");
    prompter.clear();
    w->btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_FALSE(w->document().approved());
    EXPECT_EQ(stock(), "PD1:0/0/0");

    prompter.clear();
    prompter.answerYes();
    w->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要删除该单吗?", "删除成功！"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from RKD_ZB where ID='W1'").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from RKD_MX where ID='W1'").toInt(), 0);
    InsuranceModules::Unregister("易联众");
}

// The workstation's GSP options: the approval back-fills the documents, names a hand-made one of
// the number in its success notice, and a day count that is no integer is told before the
// posting, which goes on without the order; unapproval removes only what was generated.
TEST_P(StockInFormTest, ApprovalBackFillsTheWorkstationsGspDocuments)
{
    ASSERT_TRUE(dm->IniDefault);
    for (const char* key : {"GenerateDHD", "GenerateSHD", "GenerateYSD"})
        dm->IniDefault->WriteBool("GSP", key, true);
    dm->IniDefault->WriteString("GSP", "GenerateDHD_Days", "x");
    storeStockIn("W1", "F", "", 0, 0);
    db::exec(conn(), "update RKD_ZB set JBRBM='E0', JSFSBM='01' where ID='W1'");
    db::exec(conn(), "update RKD_MX set CB='M', CKBM='K1', CKMC='常温库' where ID='W1'");
    db::exec(conn(), "insert into SHD_ZB (ID, SH, BZ) values ('W1', 'F', '手工收货')");
    auto count = [this](const char* sql) { return db::scalar(conn(), sql).toInt(); };
    auto w = window();
    open(*w, "W1");
    prompter.clear();
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"[生成采购订货单的日期提前天数]不是合法的整数！",
                                             "审核通过成功！\n采购收货单W1已存在，未自动生成"}));
    EXPECT_TRUE(w->document().approved());
    EXPECT_EQ(count("select count(*) from DHD_ZB"), 0);
    EXPECT_EQ(count("select count(*) from YSD_ZB where ID_RKD='W1' and SH='T'"), 1);
    EXPECT_EQ(count("select count(*) from YSD_MX where ID='W1' and HGSL=3"), 1);
    // The generated acceptance says where it came from; the hand-made receipt does not.
    {
        purchasing::TFormCG_YSD acceptance(nullptr, *dm, false);
        acceptance.Edit_ID->setText("W1");
        acceptance.Edit_IDExit();
        auto* mark = acceptance.findChild<QLabel*>("lbGenerated");
        ASSERT_TRUE(mark);
        EXPECT_FALSE(mark->isHidden());
        EXPECT_EQ(mark->text(), "由采购入库单 W1 自动生成");
        purchasing::TFormCG_SHD receipt(nullptr, *dm, false);
        receipt.Edit_ID->setText("W1");
        receipt.Edit_IDExit();
        EXPECT_TRUE(receipt.findChild<QLabel*>("lbGenerated")->isHidden());
    }

    prompter.clear();
    w->btNotOKClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"[生成采购订货单的日期提前天数]不是合法的整数！", "取消审核成功！"}));
    EXPECT_EQ(count("select count(*) from YSD_ZB"), 0);
    EXPECT_EQ(db::scalar(conn(), "select BZ from SHD_ZB where ID='W1'").toString(), "手工收货");
}

// A line deleted or inserted by the navigator: the amounts to settle follow the new total, and the
// approval owes the supplier that total.
TEST_P(StockInFormTest, DeletingALineSettlesTheNewTotal)
{
    storeLines("L1", "F", 3);
    auto w = window();
    open(*w, "L1");
    ASSERT_EQ(head(*w, "YJS").toDouble(), 6);
    w->setCurrentLine(2);
    w->navDeleteClick();
    EXPECT_EQ(head(*w, "ZHJ").toDouble(), 3);
    EXPECT_EQ(head(*w, "YJS").toDouble(), 3);
    EXPECT_EQ(head(*w, "WJS").toDouble(), 3);
    w->setCurrentLine(0);
    w->navInsertClick();
    EXPECT_EQ(head(*w, "WJS").toDouble(), 3);

    prompter.clear();
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select YINFYE from BM_WLDW where BM='G1'").toDouble(), 123.5);
}

// The read-only maker and approver boxes, and the current line's name beside the scanning box.
TEST_P(StockInFormTest, MakerApproverAndTheCurrentLinesNameAreShown)
{
    storeLines("N1", "F", 2);
    db::exec(conn(), "update RKD_MX set YPBM='Y2', YPMC='阿司匹林' where ID='N1' and NB=2");
    db::exec(conn(), "update RKD_ZB set SHR='王五' where ID='N1'");
    auto w = window();
    auto* maker = w->findChild<QLineEdit*>("Edit_ZDR");
    auto* approver = w->findChild<QLineEdit*>("Edit_SHR");
    auto* name = w->findChild<QLineEdit*>("DBEdit_YPMC");
    ASSERT_TRUE(maker && approver && name);
    EXPECT_TRUE(maker->isReadOnly() && approver->isReadOnly() && name->isReadOnly());
    open(*w, "N1");
    EXPECT_EQ(maker->text(), "张三");
    EXPECT_EQ(approver->text(), "王五");
    EXPECT_EQ(name->text(), "阿莫西林");
    w->setCurrentLine(1);
    EXPECT_EQ(name->text(), "阿司匹林");
    w->navDeleteClick();
    EXPECT_EQ(name->text(), "阿莫西林") << "the line left current after the delete";

    prompter.clear();
    w->btOKClick();
    ASSERT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(approver->text(), "张三");

    open(*w, "N2");
    EXPECT_EQ(maker->text(), "张三");
    EXPECT_EQ(approver->text(), "");
    EXPECT_EQ(name->text(), "");
    type(*w, 0, "YPBM", "Y2");
    EXPECT_EQ(name->text(), "阿司匹林") << "a filled line shows its name at once";
}

// Sale prices typed before an approval whose posting failed: the document is read again as
// stored and the next approval leaves the medicine's prices alone.
TEST_P(StockInFormTest, AFailedApprovalForgetsTheTypedSalePrices)
{
    storeStockIn("W1", "F", "", 0, 0);
    db::exec(conn(), "update RKD_ZB set JBRBM='E0', JSFSBM='01' where ID='W1'");
    db::exec(conn(), "update RKD_MX set CB='M', CKBM='K1', CKMC='常温库' where ID='W1'");
    auto w = window();
    bool fail = true;
    std::function<void(GoodsDocument&, bool)>& posting = w->document().kind().posting;
    posting = [&fail, kept = posting](GoodsDocument& d, bool approve) {
        if (std::exchange(fail, false))
            throw PostingError("库存表已被锁定");
        kept(d, approve);
    };
    open(*w, "W1");
    type(*w, 0, "LSJ", "99");
    prompter.clear();
    w->btOKClick();
    ASSERT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：库存表已被锁定"});
    ASSERT_FALSE(w->document().approved());
    prompter.clear();
    w->btOKClick();
    ASSERT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(db::scalar(conn(), "select LSJ from BM_YP where BM='Y1'").toDouble(), 15);
}

// Alt and a toolbar caption's letter act in the window, before the main menu's own letters.
TEST_P(StockInFormTest, AltAndTheCaptionsLetterTriggerTheToolbar)
{
    storeLines("L1", "F", 1);
    QMainWindow main;
    QMenu* assets = main.menuBar()->addMenu(QStringLiteral("固定资产(&A)"));
    assets->addAction(QStringLiteral("固定资产增加"));
    auto* w = new TFormCG_RKD(nullptr, *dm, false);
    main.setCentralWidget(w);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    open(*w, "L1");
    w->Edit_BZ->setFocus();
    w->Edit_BZ->setText("按键保存");
    prompter.clear();
    QTest::keyClick(w->Edit_BZ, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select BZ from RKD_ZB where ID='L1'").toString(), "按键保存");

    QTest::keyClick(w->Edit_BZ, Qt::Key_A, Qt::AltModifier);
    EXPECT_FALSE(assets->isVisible()) << "the menu's letter gave way to the window's";
    EXPECT_NE(w->document().currentId(), "L1") << "a new document";
    EXPECT_TRUE(w->document().isOpen());
}

// The stock-in offers clinic sections as its department; the order, receipt and acceptance do not.
TEST_P(StockInFormTest, OnlyTheStockInOffersClinicSections)
{
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('PD3', '门诊科', 'PD1', 1, '科室', 'T', '')");
    struct Case {
        const char* window;
        std::function<std::unique_ptr<purchasing::TPurchaseDocumentForm>()> make;
        bool offered;
    };
    const Case cases[] = {
        {"stock-in", [this] { return std::make_unique<TFormCG_RKD>(nullptr, *dm, false); }, true},
        {"order", [this] { return std::make_unique<purchasing::TFormCG_DHD>(nullptr, *dm, false); }, false},
        {"receipt", [this] { return std::make_unique<purchasing::TFormCG_SHD>(nullptr, *dm, false); }, false},
        {"acceptance", [this] { return std::make_unique<purchasing::TFormCG_YSD>(nullptr, *dm, false); }, false},
    };
    for (const Case& c : cases) {
        auto w = c.make();
        EXPECT_GE(w->cbBM->findData("PD1"), 0) << c.window;
        EXPECT_EQ(w->cbBM->findData("PD3") >= 0, c.offered) << c.window;
    }
}

// A save or approval refused for an empty header field leaves the focus on that field.
TEST_P(StockInFormTest, ARefusedSaveFocusesTheMissingHeaderField)
{
    auto w = window();
    w->show();
    const struct {
        const char* column;
        QWidget* box;
        const char* message;
        bool approve;
    } cases[] = {
        {"JSFSBM", w->cbJSFS, "请先填写[结算方式]！", false},
        {"JSFSBM", w->cbJSFS, "请先填写[结算方式]！", true},
        {"DWBM", w->Edit_DWBM, "请先填写[供货商]！", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + (c.approve ? " approve" : " save"));
        open(*w, QStringLiteral("F%1").arg(++n));
        ASSERT_TRUE(w->document().isNew());
        w->document().lines().setValue(0, "YPBM", "Y2");
        w->document().lines().setValue(0, "SL", 1);
        w->document().setHeaderValue(c.column, QVariant());
        w->Edit_ID->setFocus();
        prompter.clear();
        if (c.approve)
            w->btOKClick();
        else
            w->tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList({QString::fromUtf8(c.message)}));
        EXPECT_EQ(w->focusWidget(), c.box);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from RKD_ZB").toInt(), 0);
    }
}

// A stock-in line of no quantity (a copied order line with nothing open) can be saved.
TEST_P(StockInFormTest, ALineOfNoQuantityIsSaved)
{
    storeLines("Q1", "F", 2);
    db::exec(conn(), "update RKD_MX set SL=0, JE=0, HJ=0 where ID='Q1' and NB=2");
    auto w = window();
    open(*w, "Q1");
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
}

// The scanning box: each entry read once, in order, and the box empty after it.
TEST_P(StockInFormTest, TheScanningBoxReadsEachEntry)
{
    db::exec(conn(), "update BM_YP set PZWH='国药准字H1' where BM='Y2'");
    db::exec(conn(), "update BM_YP set PZWH='H20230101-ABCDE' where BM='Y1'");
    db::exec(conn(), "insert into YP_YPDM (YPBM, YPTM) values ('Y2', '770002')");
    auto w = window();
    w->show();
    open(*w, "N1");
    RowSet& lines = w->document().lines();
    EXPECT_EQ(w->Edit_Codebar->property("Tag").toInt(), 8) << "the box keeps its Enter";

    // Empty: the focus moves on.
    w->Edit_Codebar->setFocus();
    scan(*w, "  ");
    EXPECT_NE(w->focusWidget(), w->Edit_Codebar);
    EXPECT_TRUE(w->Edit_Codebar->text().isEmpty());

    // A quantity on an empty grid starts a line without a medicine.
    w->setCurrentLine(0);
    w->navDeleteClick();
    ASSERT_EQ(lines.count(), 0);
    scan(*w, "+2");
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 2);
    EXPECT_TRUE(line(*w, 0, "YPBM").toString().isEmpty());

    struct Step {
        const char* text;
        int lines;          // afterwards
        const char* drug;   // the current line's medicine
        const char* field;  // and one of its fields ...
        double value;       // ... with this value
        const char* message;
    };
    const char* none = "无符合条件的药品,您打算现在添加吗?";
    const Step steps[] = {
        {"690001", 1, "Y1", "DJ", 10, ""},    // a barcode of BM_YP fills the empty line
        {"+13", 1, "Y1", "JE", 130, ""},      // the quantity recomputes the line ...
        {"+13", 1, "Y1", "JS", 1, ""},        // ... and its packages of 10
        {"+x", 1, "Y1", "SL", 13, none},      // not a number: looked up, nothing found
        {"8.50", 1, "Y1", "JE", 110.5, ""},   // a price goes to DJ
        {"850", 1, "Y1", "DJ", 8.5, none},    // no point: a barcode
        {"770002", 2, "Y2", "SL", 1, ""},     // a barcode of YP_YPDM only
        {"H1-2-国药准字H1-4", 3, "Y2", "SL", 1, ""},   // a package text: its approval number
        {"H20230101-ABCDE-X", 4, "Y1", "SL", 1, ""},  // three parts: its first 15 characters
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        prompter.clear();
        scan(*w, QString::fromUtf8(s.text));
        EXPECT_TRUE(w->Edit_Codebar->text().isEmpty());
        EXPECT_EQ(lines.count(), s.lines);
        const int row = w->currentLine();
        EXPECT_EQ(line(*w, row, "YPBM").toString(), s.drug);
        EXPECT_DOUBLE_EQ(line(*w, row, s.field).toDouble(), s.value);
        EXPECT_EQ(prompter.texts().join("|"), QString::fromUtf8(s.message));
    }
    EXPECT_DOUBLE_EQ(head(*w, "ZSL").toDouble(), 13 + 1 + 1 + 1) << "the totals follow";

    // A settlement-method code chooses the header's method.
    scan(*w, "02");
    EXPECT_EQ(head(*w, "JSFSBM").toString(), "02");
    EXPECT_EQ(w->cbJSFS->currentData().toString(), "02");
    EXPECT_EQ(w->settlementLines().value(0, "BM").toString(), "02");
    EXPECT_EQ(lines.count(), 4);

    // A trace code: the platform silent, the line keeps an empty batch and the code is booked.
    prompter.clear();
    scan(*w, "81234560000000000001");
    ASSERT_EQ(lines.count(), 5);
    EXPECT_EQ(line(*w, 4, "YPBM").toString(), "Y1");
    EXPECT_TRUE(line(*w, 4, "SCPH").toString().isEmpty());
    ASSERT_EQ(w->traceCodes().count(), 1);
    EXPECT_EQ(w->traceCodes().value(0, "UID").toString(), line(*w, 4, "UID").toString());
    EXPECT_TRUE(w->Edit_Codebar->text().isEmpty());
    // Again: a duplicate.
    prompter.clear();
    scan(*w, "81234560000000000001");
    EXPECT_EQ(prompter.texts(), QStringList{"该追溯码重复(已扫过)！"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(lines.count(), 5);
    EXPECT_EQ(w->traceCodes().count(), 1);
    EXPECT_TRUE(w->Edit_Codebar->text().isEmpty());

    // The platform answers: its batch into the line and the code's row.
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"P1","produce_date":"2024-01-01","expiry_date":"2026-01-01"}})");
    prompter.clear();
    scan(*w, "81234560000000000002");
    ASSERT_EQ(lines.count(), 6);
    EXPECT_EQ(line(*w, 5, "SCPH").toString(), "P1");
    EXPECT_EQ(line(*w, 5, "SCRQ").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(line(*w, 5, "YXQZ").toDate(), QDate(2026, 1, 1));
    ASSERT_EQ(w->traceCodes().count(), 2);
    EXPECT_EQ(w->traceCodes().value(1, "SCPH").toString(), "P1");
    EXPECT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();

    // Hot key 301 (Ctrl+T) finds the box; approved, the box is off.
    w->grid().view()->setFocus();
    QTest::keyClick(w->grid().view(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(w->focusWidget(), w->Edit_Codebar);
    storeStockIn("A1", "T", "", 0, 0);
    open(*w, "A1");
    EXPECT_FALSE(w->Edit_Codebar->isEnabled());
    w->Edit_Codebar->setText("+5");
    w->Edit_CodebarEnter();
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 3);
}

// Goods scanned one after another: the focus stays in the box, so the next scan is a scan again
// and never lands in the number box.
TEST_P(StockInFormTest, ScansFollowOneAnotherInTheScanningBox)
{
    auto w = window();
    w->show();
    open(*w, "N1");
    w->Edit_Codebar->setFocus();
    for (const char* code : {"690001", "690002", "690001"}) {
        SCOPED_TRACE(code);
        scan(*w, code);
        EXPECT_EQ(w->focusWidget(), w->Edit_Codebar);
        EXPECT_EQ(w->Edit_ID->text(), "N1");
    }
    EXPECT_EQ(w->document().lines().count(), 3);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

// Another number typed over an unsaved draft asks first; No keeps the draft under its number,
// Yes loads the other one. A saved document goes without a question.
TEST_P(StockInFormTest, AnotherNumberAsksBeforeAnUnsavedDraftGoes)
{
    auto w = window();
    w->show();
    open(*w, "N1");
    scan(*w, "690001");
    ASSERT_EQ(w->document().lines().count(), 1);
    const QString question = "数据还没有保存，您确信要放弃修改吗？";

    prompter.clear();
    prompter.answerNo();
    w->Edit_ID->setFocus();
    w->Edit_ID->selectAll();
    QTest::keyClicks(w->Edit_ID, "N2");
    EXPECT_TRUE(w->document().isOpen()) << "typing alone drops nothing";
    w->Edit_IDExit();
    EXPECT_EQ(prompter.texts(), QStringList{question});
    EXPECT_EQ(w->Edit_ID->text(), "N1");
    EXPECT_EQ(w->document().currentId(), "N1");
    EXPECT_EQ(w->document().lines().count(), 1);
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");

    prompter.clear();
    prompter.answerYes();
    w->Edit_ID->setFocus();
    w->Edit_ID->selectAll();
    QTest::keyClicks(w->Edit_ID, "N2");
    w->Edit_IDExit();
    EXPECT_EQ(prompter.texts(), QStringList{question});
    EXPECT_EQ(w->document().currentId(), "N2");
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "");

    // What a load fills in is no edit: a new or stored document goes unasked.
    storeLines("S1", "F", 1);
    for (const char* id : {"S1", "N3"}) {
        SCOPED_TRACE(id);
        prompter.clear();
        w->Edit_ID->setFocus();
        w->Edit_ID->selectAll();
        QTest::keyClicks(w->Edit_ID, id);
        w->Edit_IDExit();
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(w->document().currentId(), id);
    }

    // A header box edited alone is a draft too; once saved it is not.
    open(*w, "S1");
    const auto typeNumber = [&](const char* id) {
        w->Edit_ID->setFocus();
        w->Edit_ID->selectAll();
        QTest::keyClicks(w->Edit_ID, id);
        w->Edit_IDExit();
    };
    w->Edit_BZ->setText("改过的备注");
    prompter.clear();
    prompter.answerNo();
    typeNumber("N4");
    EXPECT_EQ(prompter.texts(), QStringList{question});
    EXPECT_EQ(w->document().currentId(), "S1");
    EXPECT_EQ(w->Edit_BZ->text(), "改过的备注");
    prompter.clear();
    w->tbSaveClick();
    ASSERT_EQ(prompter.texts(), QStringList{"保存成功！"});
    prompter.clear();
    typeNumber("N4");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->document().currentId(), "N4");
}

// A department or settlement method saved in its code table while a draft is open: the boxes offer
// it at once, keep what the header has chosen, and the draft goes on.
TEST_P(StockInFormTest, DepartmentAndSettlementBoxesFollowTheirCodeTables)
{
    auto w = window();
    open(*w, "N1");
    scan(*w, "690001");
    const QString dept = head(*w, "BMBM").toString();
    const QString method = head(*w, "JSFSBM").toString();
    ASSERT_FALSE(dept.isEmpty());
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('PD3', '三店', '*', 0, '自营', 'T', '')");
    db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('04', '汇款', 1, 'T')");
    ASSERT_LT(w->cbBM->findData("PD3"), 0);
    Q_EMIT dm->TableChanged("BM_BM");
    Q_EMIT dm->TableChanged("BM_JSFS");
    EXPECT_GE(w->cbBM->findData("PD3"), 0);
    EXPECT_GE(w->cbJSFS->findData("04"), 0);
    EXPECT_EQ(w->cbBM->currentData().toString(), dept);
    EXPECT_EQ(w->cbJSFS->currentData().toString(), method);
    EXPECT_EQ(w->document().lines().count(), 1);
    // The new method is one of the window's own: a scanned code chooses it.
    scan(*w, "04");
    EXPECT_EQ(head(*w, "JSFSBM").toString(), "04");
    EXPECT_EQ(w->settlementLines().value(0, "BM").toString(), "04");
}

// Printing: the format of "RKD" gives the rows per page, each page its subtotal; the print saves
// first and needs the Print right.
TEST_P(StockInFormTest, PrintsPagesWithSubtotalsAfterSaving)
{
    storeLines("P1", "T", 10);
    auto w = window();
    open(*w, "P1");
    ASSERT_TRUE(w->document().approved());
    EXPECT_EQ(w->document().kind().printTotal, "YJS");

    db::exec(conn(), "update GG_PZ set AllRows=5 where ShortName='RKD'");
    w->LoadPrintFormat();
    EXPECT_EQ(w->rowsPerPage, 5);
    db::exec(conn(), "update GG_PZ set AllRows=0 where ShortName='RKD'");
    const BillPrintValues values(BillPrintContextOf(*dm), w->document().header(), 0, &w->document().lines(), "采购入库单",
                                 50);
    const QStringList subtotals = testkit::PageFooterTexts(*w, values, "XJ=[CurrentXJ] AR=[AllRows]");
    EXPECT_EQ(w->rowsPerPage, 7) << "AllRows 0 gives 7";
    EXPECT_EQ(subtotals, QStringList({"XJ=28 AR=7", "XJ=27 AR=7"})) << "1+…+7, then 8+9+10";

    // Without the Print right: neither saved nor printed.
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='RKD'");
    QTemporaryDir dir;
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("stockin.pdf");
    dm->LoginName = "zs";
    dm->BillRights = "'RKD1','RKD2'";
    dm->OtherRights = "'SEE_ALL_DJ'";
    w->Edit_PJHM->setText("FP-1");
    prompter.clear();
    w->tbPrintClick();
    EXPECT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有该单据的[打印权]！")) << prompter.last().text.toStdString();
    EXPECT_TRUE(db::scalar(conn(), "select PJHM from RKD_ZB where ID='P1'").toString().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("stockin.pdf")));

    // With it: the approved document's invoice number is stored, then the pages are printed.
    dm->BillRights = "'RKD1','RKD2','RKD5'";
    prompter.clear();
    w->tbPrintClick();
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    EXPECT_EQ(db::scalar(conn(), "select PJHM from RKD_ZB where ID='P1'").toString(), "FP-1") << "saved first";
    ASSERT_EQ(testkit::PdfPageCount(dir.filePath("stockin.pdf")), 2);
    const QStringList pages = testkit::PdfPageTexts(dir.filePath("stockin.pdf"));
    EXPECT_TRUE(pages.value(0).contains("采购入库单"));
    EXPECT_TRUE(pages.value(1).contains(AmountInChineseWords(50))) << "the amount to pay in words: "
                                                                  << pages.value(1).toStdString();
}

// Without the cost right the stock-in's print, like its window, shows no price, amount or total.
TEST_P(StockInFormTest, WithoutTheCostRightThePrintShowsNoPricesOrAmounts)
{
    storeLines("P1", "T", 2);
    db::exec(conn(), "update RKD_MX set DJ=12.34, JE=24.68, HJ=24.68, YJ=12.34 where ID='P1'");
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='RKD'");
    dm->LoginName = "zs";
    dm->BillRights = "'RKD1','RKD2','RKD5'";
    dm->OtherRights = "'SEE_ALL_DJ'";
    QTemporaryDir dir;
    const report::PrinterChoice before = report::CurrentPrinter();
    const auto printed = [&](bool hideCost, const QString& file) {
        dm->Settings.HideCost = hideCost;
        auto w = window();
        open(*w, "P1");
        report::CurrentPrinter().outputFile = dir.filePath(file);
        prompter.clear();
        w->tbPrintClick();
        EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
        return testkit::PdfPageTexts(dir.filePath(file)).join('\n');
    };
    const QString full = printed(false, "cost.pdf");
    const QString limited = printed(true, "nocost.pdf");
    report::CurrentPrinter() = before;
    dm->Settings.HideCost = false;
    for (const char* money : {"12.3400", "24.68", "49.36", "50.00"})
        EXPECT_TRUE(full.contains(QString::fromUtf8(money))) << money << "\n" << full.toStdString();
    EXPECT_TRUE(full.contains(AmountInChineseWords(50)));
    for (const char* money : {"12.3400", "24.68", "49.36", "50.00"})
        EXPECT_FALSE(limited.contains(QString::fromUtf8(money))) << money << "\n" << limited.toStdString();
    EXPECT_FALSE(limited.contains(AmountInChineseWords(50))) << limited.toStdString();
    EXPECT_TRUE(limited.contains(QStringLiteral("阿莫西林")) && limited.contains("P1")) << limited.toStdString();
}

// 10 x 12.50 at 17%: the line's total is 10 x the tax-included price as rounded (14.62), as the
// line amounts have it; the window and the print say what the total is made of.
TEST_P(StockInFormTest, TheTotalSaysWhatItIsMadeOf)
{
    auto w = window();
    open(*w, "N1");
    scan(*w, "690001");
    type(*w, 0, "RT", "17");
    type(*w, 0, "SL", "10");
    type(*w, 0, "DJ", "12.50");
    type(*w, 0, "SCPH", "B1");
    EXPECT_DOUBLE_EQ(line(*w, 0, "JE").toDouble(), 125);
    EXPECT_DOUBLE_EQ(line(*w, 0, "HJ").toDouble(), 146.2);
    EXPECT_DOUBLE_EQ(line(*w, 0, "SE").toDouble(), 21.2);
    EXPECT_EQ(w->Edit_HJ->text(), "146.20");
    EXPECT_EQ(w->Edit_YF->text(), "146.20");
    EXPECT_EQ(w->stZHJ->text(), QStringLiteral("= 金额 125.00 + 税额 21.20"));

    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='RKD'");
    QTemporaryDir dir;
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("stockin.pdf");
    prompter.clear();
    w->tbPrintClick();
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    const QString text = testkit::PdfPageTexts(dir.filePath("stockin.pdf")).join("\n");
    EXPECT_TRUE(text.contains(QStringLiteral("金额 125.00")) && text.contains(QStringLiteral("税额 21.20")) &&
                text.contains(QStringLiteral("价税合计 146.20")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("146.20"))) << text.toStdString();

    // Without the cost right nothing of it shows.
    dm->Settings.HideCost = true;
    auto hidden = window();
    open(*hidden, "N1");
    EXPECT_TRUE(hidden->stZHJ->text().isEmpty());
}

// Export title, picture department and the side views of an approved document.
TEST_P(StockInFormTest, ExportTitlePictureAndSideViews)
{
    storeLines("A1", "T", 1);
    db::exec(conn(), "update RKD_ZB set PZH='记-7' where ID='A1'");
    dm->Settings.DWMC = "康宁药店";
    {
        auto w = window();
        open(*w, "N1");
        EXPECT_EQ(w->exportTitle(), "康宁药店采购入库单");
        EXPECT_EQ(w->pictureDepartment(), "PD1");
        EXPECT_TRUE(w->btJSLC->isHidden()) << "an open document shows no side views";
        EXPECT_TRUE(w->btDYPZ->isHidden());
        open(*w, "A1");
        EXPECT_FALSE(w->btJSLC->isHidden());
        EXPECT_FALSE(w->btJSLC->isEnabled()) << "its window is not registered";
        EXPECT_FALSE(w->btDYPZ->isEnabled());
    }
    testkit::PickerScript history("TFormCX_JSLC");
    testkit::PickerScript voucher("TFormCX_JZPZ");
    QVariantMap given;
    history.act = [&](Pickers::Request& r) {
        ASSERT_TRUE(r.record);
        given = *r.record;
    };
    auto w = window();
    open(*w, "A1");
    ASSERT_TRUE(w->btJSLC->isEnabled());
    ASSERT_TRUE(w->btDYPZ->isEnabled());
    w->btJSLC->click();
    EXPECT_EQ(history.runs, 1);
    EXPECT_EQ(history.args.value("DocKind").toString(), "RKD");
    EXPECT_EQ(given.value("ID").toString(), "A1");
    w->btDYPZ->click();
    EXPECT_EQ(voucher.runs, 1);
    EXPECT_EQ(voucher.args.value("VoucherNumber").toString(), "记-7");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}


namespace {

// A stored order (approved unless told) of the supplier: lines of medicine, undelivered quantity
// and price, ten to a package.
void storeOrder(db::Connection& c, const QString& id, const QString& supplier,
                const QList<std::tuple<QString, double, double>>& lines, const QString& sh = "T")
{
    db::exec(c, "insert into DHD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, SH, YY) values (:id, '2024-05-06 09:00:00', :dw, "
                "'订单供货商', 'PD1', '采购部', :sh, 'F')",
             {{"id", id}, {"dw", supplier}, {"sh", sh}});
    for (int i = 0; i < lines.size(); ++i) {
        const auto& [drug, open, price] = lines[i];
        db::exec(c, "insert into DHD_MX (ID, XH, NB, YPBM, YPMC, JLDW, MJSL, SL, YDSL, WDSL, YJ, ZK, DJ, DJ_HS, RT, CB, "
                    "PFJ, LSJ, HYJ) values (:id, :xh, :nb, :yp, '订单药', '盒', 10, :sl, 0, :wd, :p, 100, :p, :p, 0, 'M', 1, 2, 3)",
                 {{"id", id}, {"xh", 100 + i}, {"nb", i + 1}, {"yp", drug}, {"sl", open + 1}, {"wd", open}, {"p", price}});
    }
}

// A stored, approved acceptance of the supplier: one line of Y1, batch B1, its own sale prices.
void storeAcceptance(db::Connection& c, const QString& id, const QString& supplier, double qualified)
{
    db::exec(c, "insert into YSD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, SH, YY) values (:id, '2024-05-06 10:00:00', :dw, "
                "'验收供货商', 'PD1', '采购部', 'T', 'F')",
             {{"id", id}, {"dw", supplier}});
    db::exec(c, "insert into YSD_MX (ID, XH, NB, YPBM, YPMC, MJSL, SCPH, SCRQ, YXQZ, SL, HGSL, YJ, ZK, DJ, DJ_HS, RT, CB, "
                "PFJ, LSJ, HYJ) values (:id, 1, 1, 'Y1', '阿莫西林', 10, 'B1', '2024-01-01 00:00:00', "
                "'2027-01-01 00:00:00', :sl, :hg, 4, 100, 4, 4, 0, 'A', 20, 25, 22)",
             {{"id", id}, {"sl", qualified + 1}, {"hg", qualified}});
}

QStringList column(RowSet& lines, const char* field)
{
    QStringList out;
    for (int r = 0; r < lines.count(); ++r)
        out << lines.value(r, field).toString();
    return out;
}

}  // namespace

TEST_P(StockInFormTest, EachItemOfTheReferenceMenuHasALetterOfItsOwn)
{
    auto w = window();
    QMap<QKeySequence, QString> taken;
    for (QAction* a : w->PopupMenu1->actions()) {
        const QKeySequence letter = QKeySequence::mnemonic(a->text());
        ASSERT_FALSE(letter.isEmpty()) << a->text().toStdString();
        EXPECT_FALSE(taken.contains(letter)) << a->text().toStdString() << " shares its letter with "
                                             << taken.value(letter).toStdString();
        taken.insert(letter, a->text());
    }
    EXPECT_EQ(w->PopupMenu1_DHD->text(), QStringLiteral("采购订货单(&D)"));
}

TEST_P(StockInFormTest, CopiesAnOrderOrAStockInIntoTheOpenDocument)
{
    storeOrder(conn(), "O1", "G2", {{"Y1", 25, 2}, {"Y2", 0, 3}, {"Y1", 3, 2}});
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "O1"}, {"CopyMark", true}};
    auto w = window();
    open(*w, "N1");
    RowSet& lines = w->document().lines();
    w->PopupMenu1_DHD->trigger();
    const RefPickRequest asked = picker.args.value("Request").value<RefPickRequest>();
    EXPECT_EQ(asked.deptCode, "PD1");
    EXPECT_EQ(asked.partnerCode, "G1");
    EXPECT_EQ(asked.source, RefSource::DHD);
    EXPECT_EQ(asked.mode, RefPickMode::Unreferenced);
    EXPECT_EQ(asked.columns.value(15).field, "BZ");

    EXPECT_EQ(column(lines, "NB"), (QStringList{"1", "2", "3"})) << "the empty first line is reused";
    EXPECT_EQ(column(lines, "YPBM"), (QStringList{"Y1", "Y2", "Y1"}));
    EXPECT_EQ(column(lines, "SL"), (QStringList{"25", "0", "3"})) << "the undelivered quantity";
    EXPECT_EQ(column(lines, "JE"), (QStringList{"50", "0", "6"}));
    EXPECT_EQ(line(*w, 0, "JS").toDouble(), 2);
    EXPECT_EQ(line(*w, 0, "SS").toDouble(), 5);
    EXPECT_EQ(line(*w, 0, "JG").toString(), "T") << "the medicine's JG_FLAG";
    EXPECT_EQ(line(*w, 0, "PFJ").toDouble(), 12) << "an order's sale prices are the medicine's";
    EXPECT_EQ(line(*w, 0, "CKBM").toString(), "K2") << "the storage condition's warehouse";
    EXPECT_TRUE(line(*w, 0, "SCPH").isNull());
    EXPECT_EQ(head(*w, "ID_DHD").toString(), "O1");
    EXPECT_EQ(head(*w, "DWBM").toString(), "G2");
    EXPECT_EQ(w->Edit_DWBM->text(), "G2");
    EXPECT_EQ(head(*w, "ZJE").toDouble(), 56);
    EXPECT_TRUE(w->SalePricesTyped);
    EXPECT_EQ(w->document().copyMarks(), (QList<RefCopyMark>{{RefSource::DHD, "O1"}}));
    EXPECT_EQ(db::scalar(conn(), "select YY from DHD_ZB where ID='O1'").toString(), "F") << "only the save marks it";
    // The copied supplier's business scope (G2: 中成药 only) checks what is entered next.
    prompter.clear();
    EXPECT_FALSE(w->AddMedicineLine("Y2", TFormCG_RKD::ScannedCode));
    EXPECT_EQ(prompter.texts(), QStringList({"该药品不属于当前供货商的经营范围！"}));

    // Unmarked the second time: the lines come again after the others.
    picker.result = {{"ID", "O1"}, {"CopyMark", false}};
    w->PopupMenu1_DHD->trigger();
    EXPECT_EQ(column(lines, "NB"), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(w->document().copyMarks().size(), 1);

    // A stock-in source: its batches and warehouses, the order number emptied; then the order
    // appends behind the two lines.
    storeLines("S1", "T", 2);
    db::exec(conn(), "update RKD_MX set YPBM='Y2', SCPH='P9', CKBM='K1', CKMC='常温库' where ID='S1' and NB=2");
    open(*w, "N2");
    w->document().setHeaderValue("ID_DHD", "OLD");
    picker.result = {{"ID", "S1"}};
    w->PopupMenu1_RKD->trigger();
    EXPECT_EQ(picker.args.value("Request").value<RefPickRequest>().mode, RefPickMode::Plain);
    EXPECT_EQ(head(*w, "ID_DHD").toString(), "");
    EXPECT_EQ(column(lines, "CKBM"), (QStringList{"K2", "K1"})) << "Y2 has no condition: the source's warehouse";
    EXPECT_EQ(line(*w, 1, "SCPH").toString(), "P9");
    EXPECT_TRUE(w->document().copyMarks().isEmpty());
    picker.result = {{"ID", "O1"}, {"CopyMark", true}};
    w->PopupMenu1_DHD->trigger();
    EXPECT_EQ(column(lines, "NB"), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(column(lines, "YPBM"), (QStringList{"Y1", "Y2", "Y1", "Y2", "Y1"}));
    EXPECT_EQ(line(*w, 3, "CKBM").toString(), "") << "an order lends no warehouse";
    EXPECT_EQ(db::scalar(conn(), "select count(*) from RKD_MX where ID='S1'").toInt(), 2);

    // Cancelled: an order pick empties the order number.
    picker.ok = false;
    w->PopupMenu1_DHD->trigger();
    EXPECT_EQ(head(*w, "ID_DHD").toString(), "");
    EXPECT_EQ(lines.count(), 5);

    // A department with one warehouse: every line takes it.
    picker.ok = true;
    picker.result = {{"ID", "S1"}};
    open(*w, "N3");
    w->cbBM->setCurrentIndex(w->cbBM->findData("PD2"));
    w->cbBMChange();
    w->PopupMenu1_RKD->trigger();
    EXPECT_EQ(column(lines, "CKBM"), (QStringList{"K3", "K3"}));
}

TEST_P(StockInFormTest, AnAcceptanceBringsItsPricesAndOpensHandEntryUnderTheGspRule)
{
    storeAcceptance(conn(), "A1", "G2", 4);
    storeOrder(conn(), "O1", "G1", {{"Y2", 2, 3}});
    db::exec(conn(), "insert into YP_PRICE (BMBM, BMMC, YPBM, PFJ, LSJ, HYJ) values ('PD1', '采购部', 'Y1', 30, 31, 32), "
                     "('PD1', '采购部', 'Y2', 40, 41, 42)");
    testkit::PickerScript picker("TFormCX_CKDJ");
    auto w = window();
    open(*w, "N1");
    dm->Settings.GspCheck = true;
    w->CheckBox_Price2->setChecked(true);
    const QString refused = QStringLiteral("根据GSP要求，必须先验收才能入库！\r正确的操作方法是：点击[参考]，选择相应的[采购验收单]。");
    prompter.clear();
    EXPECT_FALSE(w->AddMedicineLine("Y2", TFormCG_RKD::PickedCode));
    EXPECT_EQ(prompter.texts(), QStringList{refused});

    // An order copy neither needs nor opens it.
    picker.result = {{"ID", "O1"}};
    w->PopupMenu1_DHD->trigger();
    EXPECT_EQ(line(*w, 0, "LSJ").toDouble(), 41) << "the department's price";
    EXPECT_FALSE(w->FromAcceptance);

    picker.result = {{"ID", "A1"}, {"CopyMark", true}};
    w->PopupMenu1_YSD->trigger();
    EXPECT_EQ(picker.args.value("Request").value<RefPickRequest>().source, RefSource::YSD);
    EXPECT_TRUE(w->FromAcceptance);
    ASSERT_EQ(w->document().lines().count(), 2);
    EXPECT_EQ(line(*w, 1, "SL").toDouble(), 4) << "the qualified quantity";
    EXPECT_EQ(line(*w, 1, "SCPH").toString(), "B1");
    EXPECT_EQ(line(*w, 1, "YXQZ").toDate(), QDate(2027, 1, 1));
    EXPECT_EQ(line(*w, 1, "PFJ").toDouble(), 20) << "the acceptance's own prices, ticked or not";
    EXPECT_EQ(line(*w, 1, "LSJ").toDouble(), 25);
    EXPECT_EQ(line(*w, 1, "HYJ").toDouble(), 22);
    EXPECT_EQ(head(*w, "DWBM").toString(), "G2");
    // Hand entry is open now, within G2's business scope (Y1 has no category; Y2 is 化学药).
    prompter.clear();
    EXPECT_TRUE(w->AddMedicineLine("Y1", TFormCG_RKD::ScannedText));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    // A cancelled acceptance pick closes hand entry again.
    picker.ok = false;
    w->PopupMenu1_YSD->trigger();
    EXPECT_FALSE(w->FromAcceptance);
    EXPECT_FALSE(w->AddMedicineLine("Y1", TFormCG_RKD::ScannedText));
    EXPECT_EQ(prompter.texts(), QStringList{refused});
}

TEST_P(StockInFormTest, ApprovedOrDepartmentlessDocumentsCopyNothing)
{
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "O1"}};
    storeOrder(conn(), "O1", "G1", {{"Y1", 2, 3}});
    storeLines("S1", "T", 1);
    auto w = window();
    open(*w, "S1");
    w->PopupMenu1_DHD->trigger();
    EXPECT_EQ(picker.runs, 0);
    EXPECT_EQ(w->document().lines().count(), 1);

    open(*w, "N1");
    w->document().setHeaderValue("BMBM", QString());
    prompter.clear();
    w->PopupMenu1_YSD->trigger();
    EXPECT_EQ(picker.runs, 0);
    EXPECT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().value(0).contains(QStringLiteral("部门")));
}

namespace {

// The picker's choice made by its statement without the window: the first unreferenced document
// of any day in every department, marked as the ticked box marks it.
class FirstUnreferenced : public Pickers::Picker {
public:
    FirstUnreferenced(TFormDM& dm, RefPickRequest request) : dm_(dm), request_(std::move(request)) {}
    bool Run() override
    {
        RefDocumentQuery q(dm_, request_);
        RowSet rows(dm_.MainConnection);
        q.OpenList(rows, {"%", false, true, QDate(2000, 1, 1), QDate(2100, 1, 1)});
        if (rows.count() == 0)
            return false;
        id_ = rows.value(0, "ID").toString();
        return true;
    }
    QVariantMap Result() const override { return {{"ID", id_}, {"CopyMark", !id_.isEmpty()}}; }

private:
    TFormDM& dm_;
    RefPickRequest request_;
    QString id_;
};

}  // namespace

TEST_P(StockInFormTest, TheOrderRoadEndsInStockAndSavedCopiesHideTheirSources)
{
    db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, JJ, LB, CCTJ, MJSL, CB_FLAG, JG_FLAG, PFJ, LSJ, HYJ) values "
                     "('Y4', '维生素', 'T', 5, '01', '常温', 1, 'M', 'F', 6, 7, 8)");
    // Order, receipt and acceptance entered and approved by hand.
    auto byHand = [this](DocKind kind, const QString& id, const std::function<void(GoodsDocument&, RowSet&)>& fill) {
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), std::move(kind));
        ASSERT_EQ(d.Load(id), GoodsDocument::LoadResult::Created);
        d.setHeaderValue("DWBM", "G1");
        d.setHeaderValue("DWMC", "甲供货商");
        d.setHeaderValue("BMBM", "PD1");
        d.setHeaderValue("JBRBM", "E0");
        fill(d, d.lines());
        prompter.clear();
        EXPECT_TRUE(d.Approve(nullptr).ok) << id.toStdString() << " " << prompter.texts().join("/").toStdString();
    };
    byHand(purchasing::OrderDocumentKind(), "O1", [](GoodsDocument& d, RowSet& l) {
        d.setHeaderValue("JSFSBM", "01");
        l.setValue(0, "YPBM", "Y4");
        l.setValue(0, "SL", 10);
        l.setValue(0, "WDSL", 10);
        l.setValue(0, "DJ", 5);
        d.LineFieldChanged(0, "DJ");
    });
    auto receivedLine = [](GoodsDocument& d, RowSet& l) {
        l.setValue(0, "YPBM", "Y1");
        l.setValue(0, "CB", "A");
        l.setValue(0, "SCPH", "B1");
        l.setValue(0, "YXQZ", QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
        l.setValue(0, "SL", 6);
        l.setValue(0, "DJ", 4);
        d.LineFieldChanged(0, "DJ");
    };
    byHand(purchasing::ReceiptKind(), "R1", receivedLine);
    byHand(purchasing::AcceptanceKind(), "A1", [&](GoodsDocument& d, RowSet& l) {
        receivedLine(d, l);
        l.setValue(0, "HGSL", 6);
    });
    Pickers::Register("TFormCX_CKDJ", [this](QWidget*, Pickers::Request& r) {
        return std::make_unique<FirstUnreferenced>(*dm, r.args.value("Request").value<RefPickRequest>());
    });
    auto stock = [this](const char* drug) {
        db::Query q(conn(), "select sum(KCSL) from KC_KCDTB where YPBM=:yp and BMBM='PD1'");
        q.bind("yp", QString(drug)).exec();
        return q.next() ? q.value(0).toDouble() : -1;
    };
    auto w = window();

    // A copy never saved leaves its source offered.
    open(*w, "N0");
    w->PopupMenu1_YSD->trigger();
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    open(*w, "N1");
    EXPECT_TRUE(w->document().copyMarks().isEmpty());
    w->PopupMenu1_YSD->trigger();
    ASSERT_EQ(w->document().lines().count(), 1) << "A1 again";
    prompter.clear();
    w->tbSaveClick();
    ASSERT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select YY from YSD_ZB where ID='A1'").toString(), "T");
    prompter.clear();
    w->btOKClick();
    ASSERT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stock("Y1"), 6);

    open(*w, "N2");
    w->PopupMenu1_YSD->trigger();
    EXPECT_TRUE(w->document().lines().value(0, "YPBM").toString().isEmpty()) << "A1 is no longer offered";
    EXPECT_FALSE(w->FromAcceptance);
    w->PopupMenu1_DHD->trigger();
    ASSERT_EQ(line(*w, 0, "YPBM").toString(), "Y4");
    EXPECT_EQ(line(*w, 0, "CKBM").toString(), "K1");
    prompter.clear();
    w->tbSaveClick();
    ASSERT_EQ(prompter.texts(), QStringList{"保存成功！"});
    prompter.clear();
    w->btOKClick();
    ASSERT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stock("Y4"), 10);
    EXPECT_EQ(db::scalar(conn(), "select YDSL from DHD_MX where ID='O1'").toDouble(), 10) << "arrived on the order";
    EXPECT_EQ(db::scalar(conn(), "select WDSL from DHD_MX where ID='O1'").toDouble(), 0);
    EXPECT_EQ(db::scalar(conn(), "select YY from DHD_ZB where ID='O1'").toString(), "T");
    EXPECT_EQ(db::scalar(conn(), "select YY from SHD_ZB where ID='R1'").toString(), "F");
    Pickers::Unregister("TFormCX_CKDJ");
}

TEST_P(StockInFormTest, ADatabaseErrorMidCopyKeepsTheLinesCopiedSoFarAndTellsIt)
{
    // The second line's location is looked up in a table that is gone.
    storeOrder(conn(), "O1", "G1", {{"Y2", 2, 3}, {"Y1", 1, 3}});
    conn().execute("drop table YP_HWBH");
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "O1"}, {"CopyMark", true}};
    auto w = window();
    open(*w, "N1");
    prompter.clear();
    w->PopupMenu1_DHD->trigger();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("读取参考单据失败！"))) << prompter.texts()[0].toStdString();
    ASSERT_EQ(w->document().lines().count(), 2) << "the second line stopped at its location";
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y2");
    EXPECT_EQ(line(*w, 1, "YPBM").toString(), "Y1");
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 6);
    EXPECT_TRUE(w->document().HasPendingUpdates());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from RKD_ZB").toInt(), 0);
    EXPECT_EQ(head(*w, "ZJE").toDouble(), 9) << "the totals of what is there";
    EXPECT_TRUE(w->document().copyMarks().isEmpty()) << "a copy that failed halfway leaves its source offered";
}

// The database fails the window's next statements: on PostgreSQL the server ends the session (the
// data module opens it again before the next statement); SQLite has no session to lose, so the
// stock-in's and the counter's tables go away under it until the step returned puts them back.
static std::function<void()> loseDatabase(TFormDM& dm, testkit::TestDatabase& database)
{
    auto other = database.connect();
    if (database.kind() == db::Kind::PostgreSQL) {
        const QVariant pid = db::scalar(dm.MainConnection, "SELECT pg_backend_pid()");
        db::scalar(*other, "SELECT pg_terminate_backend(:pid)", {{"pid", pid}});
        for (int i = 0; i < 200 && db::scalar(*other, "SELECT count(*) FROM pg_stat_activity WHERE pid=:pid",
                                              {{"pid", pid}}).toInt() > 0; ++i)
            QTest::qSleep(10);
        return [] {};
    }
    for (const char* table : {"RKD_ZB", "GG_LSH"})
        other->execute(QStringLiteral("ALTER TABLE %1 RENAME TO %1_GONE").arg(QLatin1String(table)));
    return [&database] {
        auto again = database.connect();
        for (const char* table : {"RKD_ZB", "GG_LSH"})
            again->execute(QStringLiteral("ALTER TABLE %1_GONE RENAME TO %1").arg(QLatin1String(table)));
    };
}

// As loseDatabase, and on PostgreSQL no session to be had until the step returned: the session the
// server ended would otherwise be opened again before the next statement, which then works. The
// failed reopen is told ("重连数据库发生错误") before the statement's own failure.
static std::function<void()> loseDatabaseForGood(TFormDM& dm, testkit::TestDatabase& database)
{
    if (database.kind() != db::Kind::PostgreSQL)
        return loseDatabase(dm, database);
    auto server = std::make_shared<db::Connection>();
    server->open(testkit::postgresParams("postgres"));
    loseDatabase(dm, database);
    const QString allow = "ALTER DATABASE " + database.params().database + " ALLOW_CONNECTIONS ";
    server->execute(allow + "false");
    return [server, allow] { server->execute(allow + "true"); };
}

// A database that fails New ends neither the program nor the window: the failure is told with the
// driver's text, the document being entered stays, and once the database answers again New works.
TEST_P(StockInFormTest, ADatabaseThatFailsNewIsToldAndTheWindowGoesOn)
{
    testkit::LogFolder log;
    auto w = window();
    w->show();
    open(*w, "N1");
    w->document().lines().setValue(0, "YPBM", "Y1");
    prompter.clear();
    QWidget* add = w->toolbar->widgetForAction(w->tbADD);

    const auto back = loseDatabaseForGood(*dm, database());
    const int boxes = GetParam() == db::Kind::PostgreSQL ? 2 : 1;
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(prompter.count(), boxes) << prompter.texts().join(" | ").toStdString();
    const QString failed = QStringLiteral("操作失败！原因：");
    EXPECT_TRUE(prompter.last().text.startsWith(failed) && prompter.last().text.size() > failed.size())
        << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Edit_ID->text(), "N1");
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1") << "the document being entered stays";

    back();
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_NE(w->Edit_ID->text(), "N1");
    EXPECT_TRUE(w->document().isNew());
    EXPECT_EQ(prompter.count(), boxes);
}

// A number whose load the database stopped (on PostgreSQL a session lost part-way, where the
// stock-in asks the server's time with the line calculators off, and no new one to be had) is
// told, and read at the box's next exit once the database answers again, with the calculators on.
TEST_P(StockInFormTest, ANumberWhoseLoadFailedIsReadAtTheNextExit)
{
    testkit::LogFolder log;
    auto w = window();
    w->show();
    QApplication::setActiveWindow(w.get());
    w->Edit_ID->setFocus();
    std::function<void()> back = [] {};
    int boxes = 1;
    if (GetParam() == db::Kind::PostgreSQL) {
        // Lost before the load, the session would be opened again before its first statement.
        std::function<void(GoodsDocument&)>& defaults = w->document().kind().defaults;
        defaults = [this, &back, lose = true, kept = defaults](GoodsDocument& d) mutable {
            if (kept)
                kept(d);
            if (std::exchange(lose, false))
                back = loseDatabaseForGood(*dm, database());
        };
        boxes = 2;
    } else {
        back = loseDatabase(*dm, database());
    }
    QTest::keyClicks(w->Edit_ID, "N1");
    QTest::keyClick(w->Edit_ID, Qt::Key_Return);  // on to the next control
    ASSERT_EQ(prompter.count(), boxes) << prompter.texts().join(" | ").toStdString();
    if (boxes == 2) {
        EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("重连数据库发生错误：\n"))) << prompter.texts()[0].toStdString();
    }
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("操作失败！原因："))) << prompter.last().text.toStdString();
    EXPECT_TRUE(w->document().calcEnabled);

    back();
    w->Edit_ID->setFocus();
    QTest::keyClick(w->Edit_ID, Qt::Key_Return);
    ASSERT_TRUE(w->document().isNew());
    EXPECT_EQ(head(*w, "DWBM").toString(), "G1");
    type(*w, 0, "DJ", "2");
    type(*w, 0, "SL", "3");
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 6);
    EXPECT_EQ(prompter.count(), boxes);
}

// A code typed into the grid that the database cannot look up is told; the grid takes the next
// entries (Qt's view stops in the middle of its commit when an error passes through it).
TEST_P(StockInFormTest, AGridEntryThatFailsIsToldAndTheGridTakesTheNext)
{
    testkit::LogFolder log;
    auto w = window();
    w->show();
    QApplication::setActiveWindow(w.get());
    open(*w, "N1");
    prompter.clear();
    QTableView* view = w->grid().view();
    auto enter = [&](const QString& text) {
        const QModelIndex at = view->model()->index(0, w->document().lines().columnIndex("YPBM"));
        QWidget* editor = testkit::OpenCellEditor(view, at);
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    };

    conn().execute("ALTER TABLE BM_YP RENAME TO BM_YP_GONE");
    enter("Y1");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("操作失败！原因："))) << prompter.last().text.toStdString();
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "");

    conn().execute("ALTER TABLE BM_YP_GONE RENAME TO BM_YP");
    enter("Y1");
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    type(*w, 0, "SL", "25");
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 250);
    EXPECT_EQ(prompter.count(), 1) << prompter.texts().join(" | ").toStdString();
}

// A server that goes away while the window is open (nothing listens at its port any more) and
// comes back: each number typed meanwhile is told in the window, which goes on, and once the
// server is back the next number is read without a restart.
TEST_P(StockInFormTest, NumbersTypedWhileTheServerIsAwayAreToldAndTheNextAfterItsReturnIsRead)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "a file set has no server to lose";
    testkit::LogFolder log;
    testkit::TcpRelay relay(database().params().host, database().params().port);
    relay.start();
    db::ConnectParams params = dm->MainConnection.params();
    params.host = QStringLiteral("127.0.0.1");
    params.port = relay.port();
    dm->MainConnection.open(params);
    auto w = window();
    w->show();
    QApplication::setActiveWindow(w.get());
    auto enter = [&](const char* id) {
        w->Edit_ID->setFocus();
        w->Edit_ID->selectAll();
        QTest::keyClicks(w->Edit_ID, id);
        QTest::keyClick(w->Edit_ID, Qt::Key_Return);
    };

    relay.stop();
    enter("N1");
    ASSERT_EQ(prompter.count(), 2) << prompter.texts().join(" | ").toStdString();
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("重连数据库发生错误：\n"))) << prompter.texts()[0].toStdString();
    EXPECT_TRUE(prompter.texts()[1].startsWith(QStringLiteral("操作失败！原因："))) << prompter.texts()[1].toStdString();
    for (const char* id : {"N2", "N3"}) {
        prompter.clear();
        enter(id);
        ASSERT_EQ(prompter.count(), 1) << id << ": " << prompter.texts().join(" | ").toStdString();
        EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("操作失败！原因：数据库连接失败")))
            << prompter.last().text.toStdString();
        EXPECT_TRUE(w->isVisible());
    }

    relay.start();
    prompter.clear();
    enter("N4");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join(" | ").toStdString();
    ASSERT_TRUE(w->document().isNew());
    EXPECT_EQ(w->document().currentId(), "N4");
    EXPECT_EQ(head(*w, "DWBM").toString(), "G1");
    dm->MainConnection.close();
}

// The approval is committed, then reading the document again fails: the user hears that it was
// approved, then that the reading failed; the window keeps the number, selected, and the number
// entered again reads the approved document. A session the server ended right after the COMMIT
// (PostgreSQL) is opened again for the reading, which then succeeds.
TEST_P(StockInFormTest, AnApprovalWhoseReadingAfterTheCommitFailsIsToldAsApproved)
{
    testkit::LogFolder log;
    storeStockIn("W1", "F", "", 0, 0);
    db::exec(conn(), "update RKD_ZB set JBRBM='E0', JSFSBM='01' where ID='W1'");
    db::exec(conn(), "update RKD_MX set CB='M', CKBM='K1', CKMC='常温库' where ID='W1'");
    storeStockIn("W2", "F", "", 0, 0);
    db::exec(conn(), "update RKD_ZB set JBRBM='E0', JSFSBM='01' where ID='W2'");
    db::exec(conn(), "update RKD_MX set CB='M', CKBM='K1', CKMC='常温库' where ID='W2'");
    auto w = window();
    w->show();
    QApplication::setActiveWindow(w.get());
    auto other = database().connect();
    std::function<void()> afterCommit;
    std::function<void(GoodsDocument&, bool)>& posting = w->document().kind().posting;
    posting = [&afterCommit, kept = posting](GoodsDocument& d, bool approve) {
        kept(d, approve);
        db::Transaction t(d.context().connection);
        t.onCommit([&afterCommit] {
            if (afterCommit)
                std::exchange(afterCommit, {})();
        });
        t.commit();
    };
    const auto approved = [this](const char* id) {
        return db::scalar(conn(), "select SH from RKD_ZB where ID=:id", {{"id", id}}).toString();
    };

    open(*w, "W1");
    prompter.clear();
    afterCommit = [&] { other->execute("ALTER TABLE RKD_MX RENAME TO RKD_MX_GONE"); };
    QTest::mouseClick(w->btOK, Qt::LeftButton);
    ASSERT_EQ(prompter.count(), 2) << prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(prompter.texts()[0], QStringLiteral("审核通过成功！"));
    EXPECT_TRUE(prompter.texts()[1].startsWith(QStringLiteral("审核通过已完成，但重新读取单据失败，请重新输入单号打开该单据！原因：")))
        << prompter.texts()[1].toStdString();
    EXPECT_EQ(approved("W1"), "T");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Edit_ID->text(), "W1");

    other->execute("ALTER TABLE RKD_MX_GONE RENAME TO RKD_MX");
    prompter.clear();
    EXPECT_EQ(w->Edit_ID->selectedText(), "W1");
    QTest::keyClicks(w->Edit_ID, "W1");
    QTest::keyClick(w->Edit_ID, Qt::Key_Return);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(w->document().currentId(), "W1");
    EXPECT_TRUE(w->document().approved());
    EXPECT_EQ(w->document().lines().count(), 1);
    EXPECT_FALSE(w->btOK->isEnabled());

    if (GetParam() != db::Kind::PostgreSQL)
        return;
    open(*w, "W2");
    prompter.clear();
    afterCommit = [&] { loseDatabase(*dm, database()); };
    QTest::mouseClick(w->btOK, Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(approved("W2"), "T");
    EXPECT_TRUE(w->document().approved());
    EXPECT_EQ(w->document().lines().count(), 1);
    EXPECT_FALSE(w->btOK->isEnabled());
}

// What the window cannot keep is refused with its reason, and what it refuses is never
// announced as saved: an amount typed without the cost right or on an approved document, a
// value beyond its column, a due date or an expiry past 9999, an expiry before production.
TEST_P(StockInFormTest, WhatCannotBeSavedIsRefusedWithItsReason)
{
    storeStockIn("W1", "F", "", 0, 0);
    db::exec(conn(), "update RKD_ZB set JBRBM='E0', JSFSBM='01', ZHJ=28.8, YJS=28.8 where ID='W1'");
    db::exec(conn(), "update RKD_MX set CB='M', CKBM='K1', CKMC='常温库' where ID='W1'");
    storeStockIn("A1", "T", "", 0, 0);
    const auto stored = [this](const char* sql) { return db::scalar(conn(), sql); };

    // Without the cost right 本次现付 shows nothing and takes nothing: typing in it is refused.
    dm->LoginName = "zs";
    dm->BillRights = "'RKD1','RKD2'";
    dm->OtherRights = "'SEE_ALL_DJ'";
    dm->Settings.HideCost = true;
    {
        auto w = window();
        open(*w, "W1");
        prompter.clear();
        w->Edit_XF->setText("100");
        Q_EMIT w->Edit_XF->editingFinished();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有[")) << prompter.last().text.toStdString();
        EXPECT_TRUE(w->Edit_XF->text().isEmpty());
        EXPECT_EQ(head(*w, "XJS").toDouble(), 0);
        prompter.clear();
        Q_EMIT w->Edit_XF->editingFinished();
        EXPECT_EQ(prompter.count(), 0) << "leaving the untouched box says nothing";
    }
    dm->Settings.HideCost = false;
    dm->OtherRights = "'SEE_ALL_DJ','SEE_CB','JETJ'";

    // An approved document keeps its amounts; a changed box is refused and shows them again.
    {
        auto w = window();
        open(*w, "A1");
        ASSERT_TRUE(w->document().approved());
        for (QLineEdit* box : {w->Edit_XF, w->Edit_TJ}) {
            prompter.clear();
            const QString before = box->text();
            box->setText("100");
            Q_EMIT box->editingFinished();
            ASSERT_EQ(prompter.count(), 1) << box->objectName().toStdString();
            EXPECT_TRUE(prompter.last().text.startsWith("单据已审核，不能修改[")) << prompter.last().text.toStdString();
            EXPECT_EQ(box->text(), before);
        }
        EXPECT_EQ(head(*w, "XJS").toDouble(), 0);
        EXPECT_EQ(head(*w, "TJE").toDouble(), 0);
    }

    auto w = window();
    open(*w, "W1");
    auto saveRefused = [&](const QString& reason) {
        prompter.clear();
        w->tbSaveClick();
        EXPECT_FALSE(prompter.texts().contains("保存成功！")) << prompter.texts().join(" | ").toStdString();
        ASSERT_EQ(prompter.count(), 1) << prompter.texts().join(" | ").toStdString();
        EXPECT_TRUE(prompter.last().text.contains(reason)) << prompter.last().text.toStdString();
    };
    // A name beyond its column's width, a price beyond its precision: one message on both kinds.
    w->document().lines().setValue(0, "YPMC", QString(10000, u'药'));
    saveRefused("[药品名称]的长度超出允许范围[最多255个字符]！");
    w->document().lines().setValue(0, "YPMC", "阿莫西林");
    w->document().lines().setValue(0, "DJ", 1e15);
    saveRefused("[单价]的值[1000000000000000.00]超出允许范围！");
    w->document().lines().setValue(0, "DJ", 9.6);
    EXPECT_EQ(stored("select YPMC from RKD_MX where ID='W1'").toString(), "阿莫西林");

    // "1e15" is no number where a price is typed.
    prompter.clear();
    type(*w, 0, "DJ", "1e15");
    EXPECT_EQ(prompter.texts(), QStringList({"[单价]的值[1e15]不是合法的数字！"}));
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 9.6);

    // The last day with a term: the due date would pass 9999, said when typed and at the save.
    w->DateRQ->setDate(QDate(9999, 12, 31));
    w->cbQX->setCurrentText("30");
    prompter.clear();
    Q_EMIT w->cbQX->lineEdit()->editingFinished();
    EXPECT_EQ(prompter.texts(), QStringList({"[付款期至]的值[10000-01-30]超出允许范围，请修改[日期]或[付款期限(天)]！"}));
    saveRefused("[付款期至]的值[10000-01-30]超出允许范围！");
    w->DateRQ->setDate(QDate(2024, 5, 6));

    // An expiry before its production date.
    w->document().lines().setValue(0, "SCRQ", QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    w->document().lines().setValue(0, "YXQZ", QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    saveRefused("当前行的[有效期至]不能早于[生产日期]！");
    EXPECT_TRUE(stored("select SCRQ from RKD_MX where ID='W1'").isNull()) << "nothing written";
    w->document().lines().setValue(0, "YXQZ", QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::toDateTime(stored("select FKQZ from RKD_ZB where ID='W1'")).date(), QDate(2024, 6, 5));

    // A production date whose shelf life runs past 9999 leaves the expiry empty, told why.
    w->document().lines().setValue(0, "YXQX", 360);
    w->document().lines().setValue(0, "YXQZ", QVariant());
    prompter.clear();
    type(*w, 0, "SCRQ", "9999-06-01");
    EXPECT_EQ(prompter.texts(), QStringList({"[有效期至]的值[10000-05-26]超出允许范围！"}));
    EXPECT_TRUE(line(*w, 0, "YXQZ").isNull());
}

INSTANTIATE_BOTH_KINDS(StockInFormTest);

// 参考 → 用友软件上游企业出库单 as a user walks it: the picker lists the stock department's bills
// on 汇总, Ctrl+Enter takes the first, its items become lines matched by the outside code, and
// what the catalogue does not know is named afterwards.
TEST_P(StockInFormTest, AYonyouBillFromTheReferenceMenu)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    purchasing::RegisterUpstreamBillPickers();
    db::exec(conn(), "update BM_YP set YYBM='YY-1' where BM='Y1'");
    peer.answerJson("/api/yonyou/GetSalesOutMainList",
                    R"({"retcode":"1","list":[{"bill_date":"2024-05-06","bill_no":"B8"},{"bill_date":"2024-05-06","bill_no":"B7"}]})");
    peer.answerJson("/api/yonyou/GetSalesOutProductList",
                    R"({"retcode":"1","list":[{"product_id":"YY-1","batch_no":"P1","manufacture_date":"2024-03",)"
                    R"("expires_date":"20260301","quantity":"20","price":"9","amount":"180","retail_price":"16"},)"
                    R"({"product_id":"ZZ","product_name":"外来药","quantity":"1"}]})");
    auto w = window();
    open(*w, "N1");
    QString listed;
    testkit::onNextModal([&](QWidget* dialog) {
        auto* picker = qobject_cast<purchasing::TFormCX_YY_CKD*>(dialog);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), "参考用友软件上游企业出库单");
        picker->activateWindow();
        (void)QTest::qWaitForWindowActive(picker);
        QTest::keyClick(picker->DateTimePicker1, Qt::Key_H, Qt::AltModifier);
        // the button's click is animated
        const bool shown = QTest::qWaitFor([&] { return picker->bills().count() == 2; }, 5000);
        EXPECT_TRUE(shown) << "汇总[&H] by its key";
        if (!shown) {
            picker->reject();
            return;
        }
        testkit::onNextModal([&](QWidget* message) {
            if (auto* text = message->findChild<QTextEdit*>())
                listed = text->toPlainText();
            qobject_cast<QDialog*>(message)->accept();
        });
        QTest::keyClick(picker->DBGridEh1->view(), Qt::Key_Return, Qt::ControlModifier);
    });
    w->PopupMenu1_YY_CKD->trigger();
    EXPECT_TRUE(peer.last().query.contains("bill_no=B7")) << peer.last().query.toStdString();
    RowSet& lines = w->document().lines();
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "P1");
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 20);
    EXPECT_EQ(line(*w, 0, "HJ").toDouble(), 180);
    EXPECT_EQ(line(*w, 0, "LSJ").toDouble(), 16);
    EXPECT_EQ(line(*w, 0, "CKBM").toString(), "K2") << "the storage condition's warehouse";
    EXPECT_EQ(head(*w, "ZHJ").toDouble(), 180);
    EXPECT_EQ(listed, "药品名称：外来药\n药品编码：ZZ");
    EXPECT_FALSE(w->PopupMenu1_SK_CKD->isEnabled()) << "no wholesaler address";
    EXPECT_TRUE(w->PopupMenu1_UP_CKD->isEnabled());
    Pickers::Unregister("TFormCX_YY_CKD");
    Pickers::Unregister("TFormCX_DS_CKD");
}

// The 舵手软件 copy's refusals: no department, no picker registered, the service's "retcode" "0",
// a reply that is no JSON; none of them adds a line. A missing picker is named, never silent.
TEST_P(StockInFormTest, AnUpstreamCopyThatCannotGoOnSaysWhy)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    Pickers::Unregister("TFormCX_DS_CKD");
    auto w = window();
    open(*w, "N1");
    prompter.clear();
    w->PopupMenu1_DS_CKD->trigger();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains("TFormCX_DS_CKD") || prompter.texts()[0].contains("参考舵手软件上游企业出库单"))
        << prompter.texts()[0].toStdString();

    testkit::PickerScript picker("TFormCX_DS_CKD");
    picker.result = {{"ID", "B1"}};
    const struct {
        const char* reply;
        const char* message;
    } cases[] = {
        {R"({"retcode":"0","retmsg":"单据不存在"})", "单据不存在"},
        {"<html>", "上游企业出库单的返回内容无法识别，未复制任何药品！"},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        peer.answerJson("/api/duoshou/GetSalesOutProductList", c.reply);
        prompter.clear();
        w->PopupMenu1_DS_CKD->trigger();
        EXPECT_EQ(prompter.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{}) << c.reply;
        EXPECT_EQ(picker.args.value("DeptCode").toString(), "PD1");
        EXPECT_TRUE(line(*w, 0, "YPBM").toString().isEmpty()) << c.reply;
    }

    w->document().setHeaderValue("BMBM", QString());
    prompter.clear();
    const int runs = picker.runs;
    w->PopupMenu1_DS_CKD->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[部门]！"});
    EXPECT_EQ(picker.runs, runs);
}

// 导入: rows of a delivery sheet (as the import dialog appends them) completed from the medicine
// master, each by what it lacks; a complete row and the line already there stay as they were; a
// dialog that appends nothing leaves the recalculation on; the totals follow the lines. Under the
// GSP rule the import is refused as typed entry is.
TEST_P(StockInFormTest, TheImportCompletesEachSheetRowByWhatItLacks)
{
    testkit::PickerScript dialog("TFormImportData");
    QList<QVariantMap> sheet;
    dialog.act = [&sheet](Pickers::Request& r) {
        auto* grid = qobject_cast<DataGrid*>(r.args.value("Grid").value<QObject*>());
        ASSERT_NE(grid, nullptr);
        RowSet& rows = grid->model()->rowSet();
        for (const QVariantMap& values : sheet) {
            const int row = rows.Append();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                rows.setValue(row, it.key(), it.value());
        }
        grid->model()->refresh();
    };
    dm->Settings.RT = 13;
    auto w = window();
    open(*w, "I1");
    ASSERT_TRUE(w->AddMedicineLine("Y2", TFormCG_RKD::PickedCode));
    type(*w, 0, "SL", "1");
    RowSet& lines = w->document().lines();
    const auto values = [&](int row, const QStringList& fields) {
        QStringList out;
        for (const QString& f : fields) {
            const QVariant v = lines.value(row, f);
            out << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
        }
        return out.join('/');
    };
    const QStringList all = {"YPBM", "YPMC", "CKBM", "SL", "JS", "SS", "DJ", "ZK", "RT", "JE", "SE", "HJ"};
    const QString first = values(0, all);

    w->tbImportClick();
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(dialog.args.value("Key").toString(), "RKD");
    EXPECT_EQ(lines.count(), 1) << "nothing appended";
    type(*w, 0, "SL", "2");
    EXPECT_DOUBLE_EQ(line(*w, 0, "JE").toDouble(), 16) << "the recalculation is on again";
    const QString firstNow = values(0, all);

    sheet = {{{"YPTM", "690001"}, {"SL", 25}},
             {{"YPBM", "Y2"}, {"SL", 2}, {"DJ", 7}},
             {{"YPBM", "Y2"}, {"SL", 3}, {"DJ", 9}, {"JE", 27}, {"SE", 3}},
             {{"YPBM", "Y1"}, {"JS", 2}, {"SS", 3}, {"DJ", 10}},
             {{"YPBM", "Y2"}, {"YPMC", "表里的名称"}, {"CKBM", "K1"}, {"CKMC", "常温库"}, {"HWBH", "H1"}, {"SL", 1},
              {"SS", 1}, {"DJ", 5}, {"ZK", 90}, {"RT", 13}, {"JE", 5}, {"SE", 0.65}, {"HJ", 5.65}}};
    w->tbImportClick();
    ASSERT_EQ(lines.count(), 6);
    EXPECT_EQ(values(0, all), firstNow) << "the line already there";
    const struct {
        const char* name;
        QStringList fields;
        QString expected;
    } cases[] = {
        {"barcode and quantity", {"YPBM", "YPMC", "CKBM", "SL", "JS", "SS", "DJ", "ZK", "RT", "JE", "SE", "HJ"},
         QStringLiteral("Y1/阿莫西林/K2/25/0/25/10/100/13/250/32.5/282.5")},
        {"quantity and price", {"YPBM", "SL", "DJ", "ZK", "RT", "JE", "SE", "HJ"}, "Y2/2/7/100/13/14/1.82/15.82"},
        {"amount and tax", {"YPBM", "SL", "DJ", "JE", "SE", "HJ"}, "Y2/3/9/27/3/30"},
        {"packages", {"YPBM", "SL", "JS", "SS", "JE"}, "Y1/3/2/3/30"},
        {"a complete line", {"YPBM", "YPMC", "CKBM", "HWBH", "SL", "DJ", "ZK", "RT", "JE", "SE", "HJ"},
         QStringLiteral("Y2/表里的名称/K1/H1/1/5/90/13/5/0.65/5.65")},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(values(i + 1, cases[i].fields), cases[i].expected);
    }
    double je = 0;
    for (int r = 0; r < lines.count(); ++r)
        je += lines.value(r, "JE").toDouble();
    EXPECT_DOUBLE_EQ(head(*w, "ZJE").toDouble(), je);
    EXPECT_TRUE(w->document().calcEnabled);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from RKD_MX where ID='I1'").toInt(), 0) << "nothing stored before the save";

    dm->Settings.GspCheck = true;
    prompter.clear();
    w->tbImportClick();
    EXPECT_EQ(dialog.runs, 2);
    EXPECT_EQ(lines.count(), 6);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().value(0).startsWith(QStringLiteral("根据GSP要求，必须先验收才能入库！")));
}
