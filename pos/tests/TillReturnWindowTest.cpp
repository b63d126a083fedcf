#include "PosWindows.h"
#include "XS_THD_POSForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

using till::TTillReturnFrame;

const QString kAllRights = "'POS_SEE_KCSL','HY_SG','CanUsePFJ','POS_DeleteYP','SJTZ','JETJ','HY_SEE'";

// The till return on a set with two stores, a salesperson each, an ordinary customer, two members
// sharing a phone (one of store S2 with a level price and double points), a settlement method and
// a medicine; the login is zs, 张三 (E0) of S1 at the computer TILL-01.
class TillReturnWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        dm->ComputerName = "TILL-01";
        dm->SessionDate = QDate::currentDate();
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->DeptRights = "'S1','S2'";
        dm->BillRights = "'XTD1','XTD2','XTD5'";
        dm->OtherRights = kAllRights;
        dm->Settings.JSFS = "01";
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values "
            "('S1', '一店', '*', 0, '自营', 'T', ''), ('S2', '二店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗'), "
            "('E1', '李四', 'T', 'S2', '销售岗')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, DH, SJ, SYZK, SYJG, SB_FLAG) values "
            "('K1', '甲客户', 4, 'T', 'S1', '', '', '', 0, '', 'F'), "
            "('H1', '王会员', 3, 'T', 'S1', '', '0571-8800', '13900001111', 0, '', 'F'), "
            "('H2', '李会员', 3, 'T', 'S2', '', '0571-8800', '13900002222', 90, '会员价', 'T')");
        sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, HYJ, JJ, RT, MJSL, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, LB) values "
            "('Y1', '阿莫西林', 'AMXL', 'T', 15, 12, 4, 0, 10, 'A', 'T', 'T', 'F', '01')");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {}) { db::exec(conn(), statement, params); }
    std::unique_ptr<TFormXS_THD_POS> window(const QString& id = {})
    {
        return std::unique_ptr<TFormXS_THD_POS>(id.isEmpty() ? new TFormXS_THD_POS(nullptr, *dm)
                                                             : TFormXS_THD_POS::CreateWithID(nullptr, *dm, id));
    }
    static void open(TTillReturnFrame& f, const QString& id)
    {
        f.Edit_ID->setText(id);
        f.Edit_IDExit();
    }
    static void typeCustomer(TTillReturnFrame& f, const QString& text)
    {
        f.Edit_DWBM->setText(text);
        f.Edit_DWBMExit();
    }
    static QString header(TTillReturnFrame& f, const char* column) { return f.document().headerValue(column).toString().trimmed(); }
    // A stored return with one line of Y1 at 14.
    void storeReturn(const QString& id, bool approved)
    {
        sql("insert into XTD_ZB (ID, ZDR, SH, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, ZSL, ZJE, ZML, ZHJ, YJS, TJE, FS, ZDZK, "
            "LX, BZ) values (:id, '张三', :sh, :rq, 'S1', '一店', 'K1', '甲客户', 'E0', '张三', 2, 28, 28, 28, 28, 0, 1, 100, '零售', '')",
            {{"id", id}, {"sh", approved ? "T" : "F"}, {"rq", QDateTime(QDate::currentDate(), QTime(0, 0))}});
        sql("insert into XTD_MX (ID, NB, XH, YPBM, YPMC, XS, SL, DJ, JE, HJ, XSML, CKBM, DZ, CB) values "
            "(:id, 1, 1, 'Y1', '阿莫西林', 2, 2, 14, 28, 28, 28, 'W1', 'T', 'A')",
            {{"id", id}});
    }
    static bool readOnly(TTillReturnFrame& f, const char* field) { return f.grid().columns()[f.grid().columnOf(field)].readOnly; }
};

}  // namespace

// The rights read at creation, one missing at a time, each with what it changes.
TEST_P(TillReturnWindowTest, EachMissingRightShapesTheWindow)
{
    const struct {
        const char* right;
        std::function<bool(TTillReturnFrame&)> effect;
    } cases[] = {
        {"POS_SEE_KCSL", [](TTillReturnFrame& f) { return f.HideStockQty; }},
        {"HY_SG", [](TTillReturnFrame& f) {
             return f.Edit_DWBM->isReadOnly() && f.Edit_DWBM->focusPolicy() == Qt::NoFocus && f.btKH->isEnabled();
         }},
        {"CanUsePFJ", [](TTillReturnFrame& f) { return !f.cbLX->isEnabled() && f.SaleType == "零售"; }},
        {"POS_DeleteYP", [](TTillReturnFrame& f) { return f.DenyDeleteLine; }},
        {"SJTZ", [](TTillReturnFrame& f) { return f.CheckBox_Price->isHidden() && readOnly(f, "DJ") && readOnly(f, "DZ"); }},
        {"JETJ", [](TTillReturnFrame& f) { return f.amountBox("TJE")->isReadOnly(); }},
    };
    {
        auto w = window();
        w->bill().StartNewBill();
        for (const auto& c : cases)
            EXPECT_FALSE(c.effect(w->bill())) << c.right << " granted";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right);
        dm->OtherRights = QString(kAllRights).remove("'" + QString(c.right) + "',").remove(",'" + QString(c.right) + "'");
        ASSERT_FALSE(dm->OtherRights.contains(QString("'") + c.right + "'"));
        auto w = window();
        w->bill().StartNewBill();
        EXPECT_TRUE(c.effect(w->bill()));
    }
}

// A new return's header: the default method, the computer, the sale type, one dose, the
// operator as salesperson, the department chosen last in this window (else the operator's); one
// empty line; the default customer as the program enters it, with a term of one day.
TEST_P(TillReturnWindowTest, ANewReturnsDefaults)
{
    dm->Settings.DEFAULT_KH = "K1";
    auto w = window();
    TTillReturnFrame& f = w->bill();
    f.StartNewBill();
    ASSERT_TRUE(f.document().isOpen());
    EXPECT_TRUE(f.IsNewBill());
    EXPECT_TRUE(f.Edit_ID->isReadOnly());
    EXPECT_EQ(header(f, "JSFSBM"), "01");
    EXPECT_EQ(header(f, "JSFSMC"), "现金");
    EXPECT_EQ(header(f, "JQH"), "TILL-01");
    EXPECT_EQ(header(f, "LX"), "零售");
    EXPECT_EQ(header(f, "SH"), "F");
    EXPECT_EQ(f.document().headerValue("FS").toDouble(), 1);
    EXPECT_EQ(f.document().headerValue("ZDZK").toDouble(), 100);
    EXPECT_EQ(header(f, "BMBM"), "S1");
    EXPECT_EQ(header(f, "JBRBM"), "E0");
    EXPECT_EQ(header(f, "DWBM"), "K1");
    EXPECT_EQ(f.document().headerValue("FKQX").toInt(), 1);
    EXPECT_EQ(f.document().lines().count(), 1);
    EXPECT_TRUE(prompter.texts().isEmpty());

    f.cbBM->setCurrentIndex(f.cbBM->findData("S2"));
    Q_EMIT f.cbBM->activated(f.cbBM->currentIndex());
    EXPECT_EQ(header(f, "BMBM"), "S2");
    EXPECT_EQ(header(f, "JBRBM"), "") << "the salesperson of another store is chosen again";
    f.StartNewBill();
    EXPECT_EQ(header(f, "BMBM"), "S2");
    EXPECT_EQ(header(f, "BMMC"), "二店");

    dm->IniDefault->WriteBool("POS", "DH", false);
    auto typed = window();
    typed->bill().StartNewBill();
    EXPECT_FALSE(typed->bill().document().isOpen());
    EXPECT_FALSE(typed->bill().Edit_ID->isReadOnly());
}

// The customer box: one match taken, several through the list, nothing found leaving the return
// without a customer, members' price level and double points, members limited to the operator's
// stores; a typed "Recalculate" is a text like any other.
TEST_P(TillReturnWindowTest, CustomerEntryAndPriceLevel)
{
    testkit::PickerScript list("TFormShowWLDW");
    list.result = {{"Row", 1}};
    const struct {
        const char* typed;
        bool limited;
        const char* customer;
        QStringList prompts;
        int listRuns;
        double discount;
        const char* priceField;
        bool member, doublePoints;
    } cases[] = {
        {"K1", false, "K1", {}, 0, 100, "LSJ", false, false},
        {"H1", false, "H1", {}, 0, 100, "LSJ", true, false},
        {"8800", false, "H2", {}, 1, 90, "HYJ", true, true},
        {"8800", true, "H1", {}, 0, 100, "LSJ", true, false},
        {"H2", true, "", {"无符合条件的客户！"}, 0, 100, "LSJ", false, false},
        {"nobody", false, "", {"无符合条件的客户！"}, 0, 100, "LSJ", false, false},
        {"Recalculate", false, "", {"无符合条件的客户！"}, 0, 100, "LSJ", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.limited ? " limited" : ""));
        dm->Settings.LimitMembersToDepts = c.limited;
        dm->DeptRights = c.limited ? "'S1'" : "'S1','S2'";
        auto w = window();
        TTillReturnFrame& f = w->bill();
        f.StartNewBill();
        typeCustomer(f, "K1");
        ASSERT_EQ(header(f, "DWBM"), "K1");
        prompter.clear();
        list.runs = 0;
        typeCustomer(f, c.typed);
        EXPECT_EQ(header(f, "DWBM"), c.customer);
        EXPECT_EQ(f.Edit_DWMC->text().isEmpty(), QString(c.customer).isEmpty());
        EXPECT_EQ(prompter.texts(), c.prompts);
        EXPECT_EQ(list.runs, c.listRuns);
        EXPECT_DOUBLE_EQ(f.WholeDiscount, c.discount);
        EXPECT_EQ(f.PriceField, c.priceField);
        EXPECT_EQ(f.IsMember(), c.member);
        EXPECT_EQ(f.DoublePoints(), c.doublePoints);
    }
}

// The member card (408) enters its member as the program and keeps the card's number.
TEST_P(TillReturnWindowTest, MemberCardKey)
{
    testkit::PickerScript card("TFormInputCard");
    card.result = {{"MemberCode", "H2"}, {"CardNo", "C9"}};
    auto w = window();
    TTillReturnFrame& f = w->bill();
    f.StartNewBill();
    EXPECT_TRUE(f.RunCommand(408));
    EXPECT_EQ(header(f, "DWBM"), "H2");
    EXPECT_EQ(f.CardNumber, "C9");
    EXPECT_TRUE(f.DoublePoints());
    typeCustomer(f, "K1");
    EXPECT_EQ(f.CardNumber, "") << "another customer drops the card";
}

// A member's level reprices every line at the member price; another customer's level reprices
// again at full price.
TEST_P(TillReturnWindowTest, TheCustomerRepricesTheLines)
{
    auto w = window();
    TTillReturnFrame& f = w->bill();
    f.StartNewBill();
    ASSERT_TRUE(f.LookupDrug("Y1", 2));
    EXPECT_DOUBLE_EQ(f.document().lines().value(0, "DJ").toDouble(), 15);
    typeCustomer(f, "H2");
    EXPECT_DOUBLE_EQ(f.document().lines().value(0, "DJ").toDouble(), 12);
    EXPECT_DOUBLE_EQ(f.document().headerValue("YJS").toDouble(), 12);
    typeCustomer(f, "K1");
    EXPECT_DOUBLE_EQ(f.document().lines().value(0, "DJ").toDouble(), 15);
    EXPECT_DOUBLE_EQ(f.document().lines().value(0, "ZK").toDouble(), 100);
}

// With Limit_XSD lines come only from a sale: no insert, no code or batch button, the prices
// read-only, no first line; the entry appends nothing.
TEST_P(TillReturnWindowTest, LinesOnlyFromASale)
{
    dm->Settings.Limit_XSD = true;
    auto w = window();
    TTillReturnFrame& f = w->bill();
    f.StartNewBill();
    EXPECT_EQ(f.document().lines().count(), 0);
    for (QAction* a : f.navigator->actions())
        if (a->objectName() == "navInsert")
            a->trigger();
    EXPECT_EQ(f.document().lines().count(), 0);
    for (const char* field : {"YPBM", "SCPH", "YXQZ", "DJ", "JE", "DZ"})
        EXPECT_TRUE(readOnly(f, field)) << field;
    EXPECT_FALSE(f.grid().columns()[f.grid().columnOf("YPBM")].ellipsis);
    EXPECT_FALSE(f.grid().columns()[f.grid().columnOf("SCPH")].ellipsis);
    EXPECT_FALSE(f.LookupDrug("Y1", 4));
    EXPECT_EQ(f.document().lines().count(), 0);
    f.FillingFromSale = true;
    EXPECT_TRUE(f.LookupDrug("Y1", 4));
    EXPECT_EQ(f.document().lines().count(), 1);
}

// Deleting: without POS_DeleteYP a line with a medicine stays, an empty one goes.
TEST_P(TillReturnWindowTest, DeletingLines)
{
    dm->OtherRights = QString(kAllRights).remove("'POS_DeleteYP',");
    auto w = window();
    TTillReturnFrame& f = w->bill();
    f.StartNewBill();
    ASSERT_TRUE(f.LookupDrug("Y1", 2));
    f.setCurrentLine(f.document().AppendLine());
    f.navDeleteClick();
    EXPECT_EQ(f.document().lines().count(), 1);
    f.setCurrentLine(0);
    f.navDeleteClick();
    EXPECT_EQ(f.document().lines().count(), 1);
}

// A stored approved return: the header controls, the scan box and the buttons off, the columns
// read-only, lines neither added nor deleted; a stored open one is not repriced; Esc closes both
// unasked.
TEST_P(TillReturnWindowTest, StoredReturnsAndTheirState)
{
    storeReturn("TA", true);
    storeReturn("TF", false);
    auto w = window("TA");
    TTillReturnFrame& f = w->bill();
    ASSERT_TRUE(f.document().isOpen());
    EXPECT_FALSE(f.IsNewBill());
    for (QWidget* c : std::initializer_list<QWidget*>{f.cbBM, f.cbYG, f.cbLX, f.Edit_Codebar, f.btOK, f.btAssign, f.amountBox("TJE")})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(readOnly(f, "XS"));
    for (QAction* a : f.navigator->actions())
        if (a->objectName() == "navInsert")
            a->trigger();
    f.navDeleteClick();
    EXPECT_EQ(f.document().lines().count(), 1);
    EXPECT_TRUE(f.RunCommand(406));
    EXPECT_EQ(f.document().headerValue("ZDZK").toDouble(), 100);
    w->reject();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(prompter.texts().isEmpty());

    auto o = window("TF");
    TTillReturnFrame& g = o->bill();
    EXPECT_TRUE(g.Edit_Codebar->isEnabled());
    EXPECT_DOUBLE_EQ(g.document().lines().value(0, "DJ").toDouble(), 14) << "a stored line is not repriced";
    EXPECT_DOUBLE_EQ(g.document().headerValue("ZSL").toDouble(), 2);
    EXPECT_FALSE(g.document().HasPendingUpdates()) << "loading edits nothing";
    o->reject();
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// The till's return ships no print format: with none chosen its print says which is missing.
TEST_P(TillReturnWindowTest, PrintingWithNoFormatSaysWhichIsMissing)
{
    storeReturn("TA", true);
    dm->LoginName = "admin";
    auto w = window("TA");
    prompter.clear();
    w->bill().btPrint->click();
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("[前台退货]没有打印格式，请先设置打印格式！")}));
}

// Esc: a new return as its defaults left it closes unasked; after an edit it asks, No keeps it.
TEST_P(TillReturnWindowTest, EscapeAsksOnlyForChanges)
{
    {
        auto w = window();
        w->show();
        w->reject();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(prompter.texts().isEmpty());
    }
    auto w = window();
    w->show();
    ASSERT_TRUE(w->bill().LookupDrug("Y1", 2));
    prompter.answerNo();
    w->reject();
    EXPECT_EQ(prompter.texts(), QStringList({"数据还没有保存，您确信要退出吗？"}));
    EXPECT_TRUE(w->isVisible());
    prompter.answerYes();
    w->reject();
    EXPECT_FALSE(w->isVisible());
}

// The options come from Default.ini at creation and the three [XTD_POS] keys go back at close;
// entering and leaving are logged; the menu's class is registered.
TEST_P(TillReturnWindowTest, OptionsKeptAcrossReopening)
{
    IniFile& ini = *dm->IniDefault;
    ini.WriteBool("POS", "LJ", true);
    ini.WriteBool("POS", "BX", true);
    ini.WriteString("XTD_POS", "LX", "批发");
    {
        auto w = window();
        TTillReturnFrame& f = w->bill();
        EXPECT_TRUE(f.AddUpSameDrug);
        EXPECT_TRUE(f.SalespersonRequired);
        EXPECT_TRUE(f.AutoNumber);
        EXPECT_EQ(f.SaleType, "批发");
        EXPECT_FALSE(f.CheckBox_Price->isChecked());
        EXPECT_FALSE(f.CheckBox_Print->isChecked());
        f.StartNewBill();
        EXPECT_EQ(header(f, "JBRBM"), "") << "the salesperson is named by the cashier";
        EXPECT_EQ(header(f, "LX"), "批发");
        f.CheckBox_Price->setChecked(true);
        f.CheckBox_Print->setChecked(true);
        w->reject();
    }
    EXPECT_EQ(ini.ReadString("XTD_POS", "LX", ""), "批发");
    EXPECT_TRUE(ini.ReadBool("XTD_POS", "DJ", false));
    EXPECT_TRUE(ini.ReadBool("XTD_POS", "PrintDJ", false));
    {
        auto w = window();
        EXPECT_TRUE(w->bill().CheckBox_Price->isChecked());
        EXPECT_TRUE(w->bill().CheckBox_Print->isChecked());
        w->reject();
    }
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_LOG where CONTENT like :t", {{"t", "%前台退货%"}}).toInt(), 4);

    // The shipped hot keys answer the till return's key.
    QList<int> keys;
    for (const HotKey& k : HotKeys::LoadHotKeys(conn(), "XTD_POS"))
        keys << k.XH;
    for (const int command : {101, 402, 403, 405, 406, 407, 408, 801, 162, 491})
        EXPECT_TRUE(keys.contains(command)) << command;
    EXPECT_FALSE(keys.contains(601)) << "the sale's posting key is the sale's";

    RegisterPosWindows();
    ASSERT_TRUE(WindowRegistry::Has("TFormXS_THD_POS"));
    storeReturn("TR", false);
    std::unique_ptr<QWidget> opened(WindowRegistry::Create("TFormXS_THD_POS", nullptr, {"TR"}));
    auto* d = qobject_cast<TFormXS_THD_POS*>(opened.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->bill().document().currentId(), "TR");
}

// The title panel: the account set's word in its font, the message; the buttons of an open return.
TEST_P(TillReturnWindowTest, TitleAndButtons)
{
    sql("update GG_XTBL set Adv_Word=:w, MSG=:m", {{"w", "欢迎光临"}, {"m", "今日盘点"}});
    auto w = window();
    TTillReturnFrame& f = w->bill();
    f.StartNewBill();
    EXPECT_EQ(f.lbTitle->text(), " - 欢迎光临");
    EXPECT_EQ(f.Memo_Message->toPlainText(), "今日盘点");
    EXPECT_TRUE(f.btOK->isEnabled());
    EXPECT_TRUE(f.btAssign->isEnabled());
    EXPECT_TRUE(f.btPrint->isEnabled());
    EXPECT_TRUE(f.tbCK->isEnabled());
    EXPECT_EQ(f.btOK->text(), "审核通过(&T)");
}

// The scan box keeps its own Enter: a scan adds its line and waits for the next, never pressing a
// button of the window (审核, 结算, 打印 or 退出); an empty box moves on to 审核 without pressing it,
// and only the next Enter there approves.
TEST_P(TillReturnWindowTest, ScanBoxTakesItsOwnEnter)
{
    sql("insert into YP_YPDM (YPTM, YPBM, MAIN) values ('6901234567892', 'Y1', 'T')");
    auto w = window();
    QStringList opened;  // any other modal window the keys brought up, closed at once
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (m && m != w.get() && m->isVisible()) {
            opened << m->metaObject()->className();
            m->close();
        }
    });
    watch.start(10);
    QStringList pressed;  // the window's buttons the keys pressed
    for (QPushButton* b : w->findChildren<QPushButton*>())
        QObject::connect(b, &QPushButton::pressed, [&pressed, b] { pressed << b->text(); });
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    TTillReturnFrame& f = w->bill();
    ASSERT_TRUE(f.document().isOpen());
    f.Edit_Codebar->setFocus();
    for (int i = 0; i < 2; ++i) {
        QTest::keyClicks(f.Edit_Codebar, "6901234567892");
        QTest::keyClick(f.Edit_Codebar, Qt::Key_Return);
        QTest::qWait(20);
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(pressed.isEmpty()) << pressed.join("|").toStdString();
    EXPECT_TRUE(opened.isEmpty()) << opened.join("|").toStdString();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(QApplication::focusWidget(), f.Edit_Codebar);
    EXPECT_TRUE(f.Edit_Codebar->text().isEmpty());
    RowSet& lines = f.document().lines();
    double sold = 0;
    for (int r = 0; r < lines.count(); ++r)
        if (lines.value(r, "YPBM").toString() == "Y1")
            sold += lines.value(r, "XS").toDouble();
    EXPECT_DOUBLE_EQ(sold, 2);

    QTest::keyClick(f.Edit_Codebar, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), f.btOK) << "not on past it";
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(pressed.isEmpty()) << pressed.join("|").toStdString();
    EXPECT_TRUE(opened.isEmpty()) << opened.join("|").toStdString();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XTD_ZB").toInt(), 0) << "nothing saved yet";
    // There the next Enter is the cashier's press of 审核.
    QTest::keyClick(f.btOK, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(pressed, QStringList{f.btOK->text()});
    watch.stop();
    w->reject();
}

INSTANTIATE_BOTH_KINDS(TillReturnWindowTest);
