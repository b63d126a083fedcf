#include "PosWindows.h"
#include "TillKind.h"
#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "Modal.h"
#include "SalesCustomer.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using till::TTillSaleFrame;

const QString kAllRights = "'POS_SEE_KCSL','HY_SG','CanUsePFJ','CanLowPrice','POS_DeleteYP','POS_AllowArrears',"
                           "'POS_ChangeYYY','SJTZ','YPTZ','JETJ','SEE_ALL_DJ','SEE_ALL_HY','HY_SEE'";

// The till on a set with two stores, two salespeople of the first, an ordinary customer, a member
// with a phone, a settlement method and a medicine; the login is zs, 张三 (E0) of S1 at machine 01.
class TillSaleWindowTest : public testkit::DataModuleTest {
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
        dm->DeptRights = "'S1','S2'";
        dm->BillRights = "'XSD1','XSD2','XSD5'";
        dm->OtherRights = kAllRights;
        dm->Settings.JSFS = "01";
        dm->Settings.DEFAULT_KH = "K1";
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values "
                         "('S1', '一店', '*', 0, '自营', 'T', ''), ('S2', '二店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗'), "
                         "('E1', '李四', 'T', 'S2', '销售岗'), ('A0', '丁一', 'T', 'S1', '销售岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', '')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, DH, SJ, SYZK, HYJB, LJJF, SYJF) values "
                         "('H1', '王会员', 3, 'T', 'S2', 'E1', '0571-8800', '13900001111', 0, 'L1', 120, 80)");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values "
                         "('01', '现金', 0, 'T', '1001', '库存现金', '1001')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG) values "
                         "('Y1', '阿莫西林', 'T', 15, 10, 0, 10, 'A')");
    }
    std::unique_ptr<TFormXS_XSD_POS> till(const QString& id = {})
    {
        return std::unique_ptr<TFormXS_XSD_POS>(id.isEmpty() ? new TFormXS_XSD_POS(nullptr, *dm)
                                                             : TFormXS_XSD_POS::CreateWithID(nullptr, *dm, id));
    }
    void open(TTillSaleFrame& f, const QString& id)
    {
        f.Edit_ID->setText(id);
        f.Edit_IDExit();
    }
    // A stored sale of the maker, approved or not, with one line.
    void storeSale(const QString& id, bool approved, const QString& maker = "张三")
    {
        db::exec(conn(), "insert into XSD_ZB (ID, ZDR, SH, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, ZHJ, YJS, TJE, FS, ZDZK, LX, BZ) "
                         "values (:id, :zdr, :sh, :rq, 'S1', '一店', 'K1', '甲客户', 'E0', '张三', 30, 30, 0, 1, 100, '零售', '')",
                 {{"id", id}, {"zdr", maker}, {"sh", approved ? "T" : "F"}, {"rq", QDateTime(QDate::currentDate(), QTime(0, 0))}});
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, XS, SL, DJ, JE, CKBM) values "
                         "(:id, 1, 1, 'Y1', '阿莫西林', 2, 2, 15, 30, 'W1')",
                 {{"id", id}});
    }
    void typeAmount(TTillSaleFrame& f, const char* column, const QString& typed)
    {
        QLineEdit* box = f.amountBox(column);
        box->setText(typed);
        Q_EMIT box->editingFinished();
    }
    static double header(TTillSaleFrame& f, const char* column) { return f.document().headerValue(column).toDouble(); }
};

}  // namespace

// The rights read at creation, one missing at a time, each with what it changes.
TEST_P(TillSaleWindowTest, EachMissingRightShapesTheWindow)
{
    const struct {
        const char* right;
        std::function<bool(TTillSaleFrame&)> effect;
    } cases[] = {
        {"POS_SEE_KCSL", [](TTillSaleFrame& f) {
             return f.state().denied.seeStock && !f.grid().columns()[f.grid().columnOf("KCSL")].visible;
         }},
        {"HY_SG", [](TTillSaleFrame& f) { return f.Edit_DWBM->isReadOnly() && f.Edit_DWBM->focusPolicy() == Qt::NoFocus; }},
        {"CanUsePFJ", [](TTillSaleFrame& f) { return !f.cbLX->isEnabled() && f.SaleType == "零售"; }},
        {"CanLowPrice", [](TTillSaleFrame& f) { return f.state().denied.lowPrice; }},
        {"POS_DeleteYP", [](TTillSaleFrame& f) { return f.state().denied.deleteLine; }},
        {"POS_AllowArrears", [](TTillSaleFrame& f) { return f.state().denied.arrears; }},
        {"POS_ChangeYYY", [](TTillSaleFrame& f) { return f.cbYG->focusPolicy() == Qt::NoFocus && f.state().denied.changeSalesperson; }},
        {"SJTZ", [](TTillSaleFrame& f) {
             return f.CheckBox_Price->isHidden() && f.grid().columns()[f.grid().columnOf("DJ")].readOnly;
         }},
        {"YPTZ", [](TTillSaleFrame& f) { return f.grid().columns()[f.grid().columnOf("ZP")].readOnly; }},
        {"JETJ", [](TTillSaleFrame& f) { return f.amountBox("YJS")->isReadOnly() && f.amountBox("TJE")->isReadOnly(); }},
    };
    {
        auto w = till();
        for (const auto& c : cases)
            EXPECT_FALSE(c.effect(w->sale())) << c.right << " granted";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right);
        dm->OtherRights = QString(kAllRights).remove("'" + QString(c.right) + "',").remove(",'" + QString(c.right) + "'");
        ASSERT_FALSE(dm->OtherRights.contains(QString("'") + c.right + "'"));
        auto w = till();
        EXPECT_TRUE(c.effect(w->sale()));
    }
}

// The options come from Default.ini at creation and the four [XSD_POS] keys go back at close.
TEST_P(TillSaleWindowTest, SettingsRoundTrip)
{
    IniFile& ini = *dm->IniDefault;
    ini.WriteBool("POS", "DH", false);
    ini.WriteBool("POS", "QX", true);
    ini.WriteBool("POS", "BX", true);
    ini.WriteBool("GSP", "GenerateCFD_QT", true);
    ini.WriteString("XSD_POS", "LX", "批发");
    ini.WriteBool("XSD_POS", "Sound", false);
    {
        auto w = till();
        TTillSaleFrame& f = w->sale();
        EXPECT_FALSE(f.state().options.autoNumber);
        EXPECT_TRUE(f.state().options.openDrawer);
        EXPECT_FALSE(f.state().options.printReceipt);
        EXPECT_TRUE(f.state().options.salespersonRequired);
        EXPECT_TRUE(f.state().options.autoPrescription);
        EXPECT_EQ(f.state().defaultSaleType, "批发");
        EXPECT_FALSE(f.CheckBox_Price->isChecked());
        EXPECT_FALSE(f.CheckBox_Sound->isChecked());
        f.CheckBox_Price->setChecked(true);
        f.CheckBox_SearchFast->setChecked(true);
        f.CheckBox_Sound->setChecked(true);
        w->reject();
    }
    EXPECT_EQ(ini.ReadString("XSD_POS", "LX", ""), "批发");
    EXPECT_TRUE(ini.ReadBool("XSD_POS", "DJ", false));
    EXPECT_TRUE(ini.ReadBool("XSD_POS", "Sound", false));
    EXPECT_TRUE(ini.ReadBool("XSD_POS", "SearchFast", false));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_LOG where CONTENT like :t", {{"t", "%前台销售%"}}).toInt(), 2)
        << "entering and leaving are logged";
}

// The number box: a new number with Add, a stored sale, another maker's without SEE_ALL_DJ and a
// new number without Add; a refusal empties the box and says why.
TEST_P(TillSaleWindowTest, NumberBoxOpensBySeeAddAndMaker)
{
    storeSale("MINE", false);
    storeSale("THEIRS", false, "李四");
    auto w = till();
    TTillSaleFrame& f = w->sale();
    const struct {
        const char* id;
        const char* bills;
        const char* others;
        bool opened;
        bool isNew;
    } cases[] = {
        {"NEW1", "'XSD1','XSD2'", "", true, true},
        {"MINE", "'XSD1'", "", true, false},
        {"THEIRS", "'XSD1'", "", false, false},
        {"THEIRS", "'XSD1'", "'SEE_ALL_DJ'", true, false},
        {"NEW2", "'XSD1'", "", false, false},
        {"MINE", "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.bills + " " + c.others);
        dm->BillRights = c.bills;
        dm->OtherRights = c.others;
        f.Edit_ID->clear();
        f.Edit_IDExit();
        prompter.clear();
        open(f, c.id);
        EXPECT_EQ(f.document().isOpen(), c.opened);
        EXPECT_EQ(f.Edit_ID->text(), c.opened ? QString(c.id) : QString());
        EXPECT_EQ(prompter.count() > 0, !c.opened);
        if (c.opened) {
            EXPECT_EQ(f.state().newSale, c.isNew);
            EXPECT_EQ(f.btJS->isEnabled(), false);
        }
    }
}

// A new sale's header: the operator's department and code, the default method, the machine, the
// default customer and one empty line; the department chosen last carries to the next sale; the
// administrator sells as the department's first salesperson, and [POS] BX leaves it to choose.
TEST_P(TillSaleWindowTest, NewSaleDefaults)
{
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.StartNewSale();
    GoodsDocument& d = f.document();
    ASSERT_TRUE(d.isOpen());
    EXPECT_TRUE(d.isNew());
    EXPECT_TRUE(d.currentId().endsWith("0001")) << d.currentId().toStdString();
    EXPECT_EQ(d.headerValue("BMBM").toString(), "S1");
    EXPECT_EQ(d.headerValue("JBRBM").toString(), "E0");
    EXPECT_EQ(d.headerValue("JSFSBM").toString(), "01");
    EXPECT_EQ(d.headerValue("JSFSMC").toString(), "现金");
    EXPECT_EQ(d.headerValue("JQH").toString(), "TILL-01");
    EXPECT_EQ(d.headerValue("DWBM").toString(), "K1");
    EXPECT_EQ(d.headerValue("ZDR").toString(), "张三");
    EXPECT_EQ(d.headerValue("SH").toString(), "F");
    EXPECT_EQ(d.headerValue("FS").toDouble(), 1);
    EXPECT_EQ(d.headerValue("ZDZK").toDouble(), 100);
    EXPECT_EQ(d.lines().count(), 1);
    EXPECT_EQ(f.state().doses, 1);
    EXPECT_EQ(w->findChildren<QLineEdit*>("Edit_Codebar").size(), 1) << "the header's box alone, not the back office's too";

    f.cbBM->setCurrentIndex(f.cbBM->findData("S2"));
    Q_EMIT f.cbBM->activated(f.cbBM->currentIndex());
    EXPECT_EQ(d.headerValue("BMBM").toString(), "S2");
    f.StartNewSale();
    EXPECT_EQ(f.document().headerValue("BMBM").toString(), "S2") << "the department chosen last";

    dm->LoginName = "Admin";
    f.cbBM->setCurrentIndex(f.cbBM->findData("S1"));
    Q_EMIT f.cbBM->activated(f.cbBM->currentIndex());
    f.StartNewSale();
    EXPECT_EQ(f.document().headerValue("JBRBM").toString(), "A0") << "the first listed by code";
    dm->LoginName = "zs";

    dm->IniDefault->WriteBool("POS", "BX", true);
    auto w2 = till();
    w2->sale().StartNewSale();
    EXPECT_TRUE(w2->sale().document().headerValue("JBRBM").toString().isEmpty());
}

// A stored sale reopens as stored: its discount and doses, its customer, no new line; the caption
// shows the doses; an approved one enables settling and nothing that edits.
TEST_P(TillSaleWindowTest, StoredAndApprovedSalesReopen)
{
    storeSale("S-OPEN", false);
    db::exec(conn(), "update XSD_ZB set FS=2, ZDZK=90 where ID='S-OPEN'");
    storeSale("S-DONE", true);
    auto w = till("S-OPEN");
    TTillSaleFrame& f = w->sale();
    ASSERT_TRUE(f.document().isOpen());
    EXPECT_FALSE(f.state().newSale);
    EXPECT_EQ(f.state().doses, 2);
    EXPECT_EQ(f.DocDiscount, 90);
    EXPECT_EQ(f.document().lines().count(), 1);
    EXPECT_EQ(f.grid().columns()[f.grid().columnOf("XS")].title, "数量\r(2付)");
    EXPECT_FALSE(f.btJS->isEnabled());
    EXPECT_TRUE(f.btLD->isEnabled());
    open(f, "S-DONE");
    EXPECT_TRUE(f.document().approved());
    EXPECT_TRUE(f.btJS->isEnabled());
    EXPECT_FALSE(f.btLD->isEnabled());
    EXPECT_FALSE(f.Edit_Codebar->isEnabled());
    EXPECT_FALSE(f.cbBM->isEnabled());
}

// The hot keys by state: 600 (exact cash: SK := YJS) and 801 (delete a line) need an open, not
// approved sale; 701 (previous sale) works always. The shipped rows bind Ctrl+F9 to 600.
TEST_P(TillSaleWindowTest, HotKeysByState)
{
    storeSale("A0001", true);
    storeSale("A0002", false);
    auto w = till();
    TTillSaleFrame& f = w->sale();
    const struct {
        const char* state;
        const char* id;
        bool cashTaken;
        bool previousLoads;
    } cases[] = {{"empty", "", false, true}, {"new", "NEW9", true, true}, {"approved", "A0001", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        f.Edit_ID->clear();
        f.Edit_IDExit();
        if (*c.id)
            open(f, c.id);
        if (f.document().isOpen())
            f.document().setHeaderValue("YJS", 12.5);
        f.grid().view()->setFocus();
        QTest::keyClick(f.grid().view(), Qt::Key_F9, Qt::ControlModifier);
        if (f.document().isOpen()) {
            EXPECT_EQ(f.document().headerValue("SK").toDouble() == 12.5, c.cashTaken);
        }
        const int lines = f.document().lines().count();
        f.RunCommand(801);
        EXPECT_EQ(f.document().lines().count(), lines) << "801 stands on the start of the lines";
        f.Edit_ID->setText("A0002");
        f.Edit_IDExit();
        f.RunCommand(701);
        EXPECT_EQ(f.document().currentId(), c.previousLoads ? "A0001" : "A0002");
    }
}

// Esc asks only when an open, unapproved sale has changes; No keeps the window, and an approved
// sale never asks.
TEST_P(TillSaleWindowTest, EscAsksOnlyWithChanges)
{
    storeSale("S1", false);
    storeSale("S2", true);
    enum Change { None, Line, Note, Customer };
    // id: nullptr for the new sale the window starts with, "" for no sale at all.
    const struct {
        const char* id;
        Change change;
        bool asked;
    } cases[] = {{"", None, false},     {nullptr, None, false}, {nullptr, Line, true}, {nullptr, Note, true},
                 {nullptr, Customer, true}, {"S1", None, false},  {"S1", Line, true},   {"S2", Line, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id ? c.id : "new") + " change " + std::to_string(c.change));
        auto w = till();
        w->show();
        TTillSaleFrame& f = w->sale();
        if (c.id) {
            open(f, c.id);
            // What the load of a stored sale recomputed counts as stored.
            if (f.document().isOpen()) {
                f.document().header().MergeChangeLog();
                f.document().lines().MergeChangeLog();
            }
        } else {
            ASSERT_TRUE(f.document().isOpen());
            ASSERT_TRUE(f.document().isNew());
            ASSERT_TRUE(f.document().HasPendingUpdates()) << "the new sale is not stored yet";
        }
        if (c.change == Line)
            f.document().lines().setValue(0, "Notes", "改");
        if (c.change == Note)
            f.Edit_BZ->setText("改");
        if (c.change == Customer) {
            f.Edit_DWBM->setText("H1");
            Q_EMIT f.Edit_DWBM->editingFinished();
        }
        prompter.clear();
        prompter.answerNo();
        w->reject();
        EXPECT_EQ(prompter.count(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(prompter.texts().value(0), "数据还没有保存，您确信要退出吗？");
            EXPECT_TRUE(w->isVisible()) << "No keeps it open";
            EXPECT_TRUE(f.document().isOpen()) << "with the sale as it was";
        } else {
            EXPECT_FALSE(w->isVisible());
        }
        prompter.clear();
        prompter.answerYes();
        w->reject();
    }
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_ZB").toInt(), 2) << "no new sale was stored";
}

// A new sale without a default customer is the first ordinary customer's by code (also a
// disabled one), else the walk-in customer's, written at once; a default customer is taken.
TEST_P(TillSaleWindowTest, NewSaleCustomerWithoutDefault)
{
    const struct {
        const char* defaultCustomer;
        const char* extra;  // a further customer row, or nullptr
        bool keepOrdinary;  // K1 stays in the set
        const char* taken;
    } cases[] = {
        {"K1", nullptr, true, "K1"},
        {"", nullptr, true, "K1"},
        {"", "('K0', '乙客户', 4, 'F', 'S2', '')", true, "K0"},
        {"", nullptr, false, "40001"},
        {"", "('M1', '会员', 3, 'T', 'S1', '')", false, "40001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.defaultCustomer) + " " + (c.extra ? c.extra : "") + (c.keepOrdinary ? "" : " no K1"));
        db::exec(conn(), "delete from BM_WLDW where BM<>'K1' and BM<>'H1'");
        if (!c.keepOrdinary)
            db::exec(conn(), "delete from BM_WLDW where BM='K1'");
        if (c.extra)
            db::exec(conn(), QString("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ") + c.extra);
        dm->Settings.DEFAULT_KH = c.defaultCustomer;
        auto w = till();
        w->sale().StartNewSale();
        GoodsDocument& d = w->sale().document();
        ASSERT_TRUE(d.isOpen());
        EXPECT_EQ(d.headerValue("DWBM").toString().trimmed(), c.taken);
        EXPECT_FALSE(d.headerValue("DWMC").toString().trimmed().isEmpty());
        EXPECT_EQ(w->sale().Edit_DWBM->text().trimmed(), c.taken) << "the box shows it";
        EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_WLDW where BM='40001'").toInt(),
                  QString(c.taken) == "40001" ? 1 : 0)
            << "the walk-in row is written at once, and only when needed";
        if (QString(c.taken) == "40001") {
            EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='40001'").toString().trimmed(), "零散客户");
            EXPECT_EQ(db::scalar(conn(), "select LLBM from BM_WLDW where BM='40001'").toString().trimmed(), "S1");
        }
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) select 'K1', '甲客户', 4, 'T', '', '' "
                         "where not exists (select 1 from BM_WLDW where BM='K1')");
    }
}

// The customer box: a typed phone fragment finds the member by DH or SJ, a code its customer; a
// typed text that finds nobody says so and leaves the sale without a customer.
TEST_P(TillSaleWindowTest, TypedCustomerSearchesCodesAndPhones)
{
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    const struct {
        const char* typed;
        const char* found;
        bool told;
    } cases[] = {{"8800", "H1", false}, {"K1", "K1", false}, {"1390000", "H1", false}, {"没有这人", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.clear();
        f.Edit_DWBM->setText(QString::fromUtf8(c.typed));
        Q_EMIT f.Edit_DWBM->editingFinished();
        EXPECT_EQ(f.document().headerValue("DWBM").toString().trimmed(), c.found);
        EXPECT_EQ(prompter.texts().contains("无符合条件的客户！"), c.told);
        if (c.told) {
            EXPECT_TRUE(f.document().headerValue("DWMC").toString().isEmpty());
            EXPECT_FALSE(f.state().member) << "the member before it is gone";
        }
    }
    // The member: its points shown, the member flag; the cashier's department and salesperson
    // stay (the back office's note takes the customer's own).
    f.Edit_DWBM->setText("H1");
    Q_EMIT f.Edit_DWBM->editingFinished();
    EXPECT_EQ(f.document().headerValue("BMBM").toString(), "S1");
    EXPECT_EQ(f.document().headerValue("JBRBM").toString(), "E0");
    EXPECT_TRUE(f.state().member);
    EXPECT_EQ(f.stLJJF->text(), "120.00");
    EXPECT_EQ(f.stSYJF->text(), "80.00");
}

// The walk-in customer made by two tills at once: the second's insert gives way, both get it.
TEST_P(TillSaleWindowTest, WalkInCustomerMadeOnceFromTwoConnections)
{
    db::exec(conn(), "delete from BM_WLDW where DWLX=4");
    std::unique_ptr<db::Connection> other = database().connect();
    const QVariantMap first = sales::MakeWalkInCustomer(conn(), "S1");
    const QVariantMap second = sales::MakeWalkInCustomer(*other, "S2");
    EXPECT_EQ(first.value("BM").toString().trimmed(), "40001");
    EXPECT_EQ(second.value("BM").toString().trimmed(), "40001");
    EXPECT_EQ(second.value("MC").toString().trimmed(), "零散客户");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_WLDW where BM='40001'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select LLBM from BM_WLDW where BM='40001'").toString().trimmed(), "S1");

    // A new sale whose default customer names nobody, with no ordinary customer in the set, takes it.
    db::exec(conn(), "delete from BM_WLDW where BM='40001'");
    dm->Settings.DEFAULT_KH = "K9";  // a code that names nobody
    auto w = till();
    w->sale().NewSaleNumber();
    EXPECT_EQ(w->sale().document().headerValue("DWBM").toString().trimmed(), "40001");
}

// The whole-sale discount of the customer: a member's SYZK 0 is none; on a store-wide day of the
// department the lowest of the member's, the level's full discount and the store-wide rate wins;
// a members-only rate leaves an ordinary customer alone.
TEST_P(TillSaleWindowTest, MemberPricingTable)
{
    db::exec(conn(), "insert into BM_HYJB (BM, MC, full_discount) values ('L1', '金卡', 85)");
    const QDate today = QDate::currentDate();
    const QString weekDigit = QString::number(today.dayOfWeek() % 7);
    const struct {
        const char* name;
        const char* customer;
        const char* enabled;
        double rate;
        const char* vip;
        double expected;
    } cases[] = {
        {"member, no store-wide", "H1", "F", 90, "F", 100},
        {"member, store-wide 90, level 85", "H1", "T", 90, "F", 85},
        {"ordinary, store-wide 90", "K1", "T", 90, "F", 90},
        {"ordinary, members-only", "K1", "T", 90, "T", 100},
        {"member, members-only 80", "H1", "T", 80, "T", 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "update GG_XTBL set QCDZ_QY=:qy, QCDZ_BL=:bl, QCDZ_VIP=:vip, SYBM=:sybm, SYRQ1=:d, SYRQ2=''",
                 {{"qy", c.enabled}, {"bl", c.rate}, {"vip", c.vip}, {"sybm", "'S1'"}, {"d", weekDigit}});
        auto w = till();
        TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        f.Edit_DWBM->setText(c.customer);
        Q_EMIT f.Edit_DWBM->editingFinished();
        EXPECT_DOUBLE_EQ(f.state().wholeSaleDiscount, c.expected);
    }
}

// The header totals: a reduction of 5 on 100 leaves 95 receivable and open; a typed receivable
// of 90 makes the reduction 10.
TEST_P(TillSaleWindowTest, ReductionAndReceivableFollowEachOther)
{
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    GoodsDocument& d = f.document();
    d.setHeaderValue("ZHJ", 100);
    typeAmount(f, "TJE", "5");
    EXPECT_DOUBLE_EQ(header(f, "TJE"), 5);
    EXPECT_DOUBLE_EQ(header(f, "YJS"), 95);
    EXPECT_DOUBLE_EQ(header(f, "WJS"), 95);
    EXPECT_DOUBLE_EQ(header(f, "XJS"), 0);
    EXPECT_DOUBLE_EQ(header(f, "EJS"), 0);
    typeAmount(f, "YJS", "90");
    EXPECT_DOUBLE_EQ(header(f, "YJS"), 90);
    EXPECT_DOUBLE_EQ(header(f, "TJE"), 10);
    EXPECT_EQ(f.amountBox("TJE")->text(), "10.00");
}

// Hot key 495: the card's member becomes the customer, and the card data the customer change
// clears is put back; the card number and the personal account are shown.
TEST_P(TillSaleWindowTest, InsuranceCardKeepsItsDataAcrossTheCustomerChange)
{
    testkit::FakeInsurance fake("中国医疗保障信息平台");
    dm->Settings.InsuranceVendor = "中国医疗保障信息平台";
    dm->StartInsuranceModule();
    fake.script.person.PersonCode = "H1";
    fake.script.person.PersonNumber = "C-778";
    fake.script.person.PersonName = "王会员";
    fake.script.person.AccountBalance = 321.5;
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    f.RunCommand(495);
    EXPECT_EQ(fake.script.calls, (QStringList{"SetDataSets", "ReadCard:1"})) << "the sale first";
    EXPECT_EQ(f.document().headerValue("DWBM").toString().trimmed(), "H1");
    EXPECT_EQ(dm->InsuredPerson.PersonNumber, "C-778");
    EXPECT_EQ(f.state().memberCard, "C-778");
    EXPECT_EQ(f.stGRZHYE->text(), "321.50");
    // A typed customer change drops it.
    f.Edit_DWBM->setText("K1");
    Q_EMIT f.Edit_DWBM->editingFinished();
    EXPECT_TRUE(dm->InsuredPerson.PersonNumber.isEmpty());
}

// The registry makes the till for the main menu's item and by number.
TEST_P(TillSaleWindowTest, RegisteredForTheMenuAndByNumber)
{
    storeSale("R1", false);
    FormDM = dm.get();
    RegisterPosWindows();
    ASSERT_TRUE(WindowRegistry::Has("TFormXS_XSD_POS"));
    std::unique_ptr<QWidget> plain(WindowRegistry::Create("TFormXS_XSD_POS", nullptr, {}));
    ASSERT_NE(qobject_cast<TFormXS_XSD_POS*>(plain.get()), nullptr);
    EXPECT_FALSE(static_cast<TFormXS_XSD_POS*>(plain.get())->sale().document().isOpen());
    std::unique_ptr<QWidget> byId(WindowRegistry::Create("TFormXS_XSD_POS", nullptr, {"R1"}));
    auto* t = qobject_cast<TFormXS_XSD_POS*>(byId.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sale().document().currentId(), "R1");
    EXPECT_EQ(till::TillSaleKind().windowKey(), "XSD_POS");
    EXPECT_EQ(till::TillSaleKind().K, "XSD");
}

INSTANTIATE_BOTH_KINDS(TillSaleWindowTest);

// Hot key 406 asks for the whole-sale discount with SJTZ and is silent without it; 407 takes the
// doses, below 1 or no number giving 1, and the caption follows.
TEST_P(TillSaleWindowTest, DiscountAndDoseKeys)
{
    auto answer = [](const QString& caption, const QString& typed) {
        testkit::onNextModal([caption, typed](QWidget* dialog) {
            auto* q = qobject_cast<TFormInputQuery*>(dialog);
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->windowTitle(), caption);
            q->Edit1->setText(typed);
            q->accept();
        });
    };
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    answer("整单折扣", "88.456");
    f.RunCommand(406);
    EXPECT_DOUBLE_EQ(header(f, "ZDZK"), 88.46);
    answer("付(副)数", "3");
    f.RunCommand(407);
    EXPECT_DOUBLE_EQ(header(f, "FS"), 3);
    EXPECT_EQ(f.grid().columns()[f.grid().columnOf("XS")].title, "数量\r(3付)");
    answer("付(副)数", "半");
    f.RunCommand(407);
    EXPECT_DOUBLE_EQ(header(f, "FS"), 1);
    EXPECT_EQ(f.grid().columns()[f.grid().columnOf("XS")].title, "数量");

    dm->OtherRights = QString(kAllRights).remove("'SJTZ',");
    auto denied = till();
    denied->sale().NewSaleNumber();
    prompter.clear();
    denied->sale().RunCommand(406);
    EXPECT_EQ(prompter.count(), 0) << "silent";
    EXPECT_DOUBLE_EQ(header(denied->sale(), "ZDZK"), 100);
}

// The purchase history button tells a cashier without POS_SEE_XFJL why nothing opens; with the
// right, that the history window is not in this build.
TEST_P(TillSaleWindowTest, PurchaseHistoryNeedsItsRight)
{
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted);
        dm->OtherRights = kAllRights + (granted ? ",'POS_SEE_XFJL'" : "");
        auto w = till();
        w->sale().NewSaleNumber();
        prompter.clear();
        w->sale().tbXF->trigger();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.texts().constFirst() == QStringLiteral("[客户消费记录]窗口尚未提供！"), granted)
            << prompter.texts().join('|').toStdString();
    }
}

// The banner and notice from the account set: an empty word shows the company, the districts
// that show their registration list it in place of the message.
TEST_P(TillSaleWindowTest, BannerAndNotice)
{
    db::exec(conn(), "update GG_XTBL set Adv_Word='', DWMC='仁和大药房', MSG='今日特价', Adv_FontSize=20, Adv_FontColor='clBlue'");
    {
        auto w = till();
        EXPECT_EQ(w->sale().Title->text(), " - 仁和大药房");
        EXPECT_EQ(w->sale().Title->font().pointSize(), 20);
        EXPECT_EQ(w->sale().Memo_Info->toPlainText(), "今日特价");
    }
    db::exec(conn(), "update GG_XTBL set Adv_Word='欢迎光临', Adv_FontColor='no colour'");
    dm->IniDefault->WriteString("YB", "District", "广西");
    dm->IniDefault->WriteString("YB", "UserId", "H45");
    auto w = till();
    EXPECT_TRUE(w->sale().Title->text().isEmpty()) << "an unreadable colour leaves the title empty";
    EXPECT_TRUE(w->sale().Memo_Info->toPlainText().startsWith("医疗机构编码：H45\n医疗机构名称："));
}

// The replenishment button reopens the request it made last, also from another window.
TEST_P(TillSaleWindowTest, ReplenishmentRequestCarriesAcrossWindows)
{
    QStringList opened;
    WindowRegistry::Register("TFormXS_BHD", [&opened](QWidget* owner, const QStringList& a) -> QWidget* {
        opened << a.value(0);
        auto* d = new QDialog(owner);
        d->setProperty("CurrentID", a.value(0).isEmpty() ? QString("BHD-7") : a.value(0));
        return d;
    });
    for (int i = 0; i < 2; ++i) {
        auto w = till();
        testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
        w->sale().tbBH->trigger();
    }
    EXPECT_EQ(opened, (QStringList{"", "BHD-7"}));
    EXPECT_EQ(dm->IniDefault->ReadString("XSD", "ID_BHD", ""), "BHD-7");
}

// The lines' layout before the operator's own: the till's hidden columns, its editable ones, and
// with negative stock allowed the dates and the warehouse editable too.
TEST_P(TillSaleWindowTest, DefaultLineLayout)
{
    for (const bool negativeStock : {false, true}) {
        SCOPED_TRACE(negativeStock);
        dm->Settings.ALLOW_FKC = negativeStock;
        auto w = till();
        DataGrid& g = w->sale().grid();
        auto column = [&g](const char* f) -> const GridColumn& {
            const int c = g.columnOf(f);
            EXPECT_GE(c, 0) << f;
            return g.columns()[std::max(0, c)];
        };
        for (const char* f : {"YPTM", "PZWH", "RKPH", "YJ_HS", "DJ_HS", "HJ", "XSCB", "CKBM"})
            EXPECT_FALSE(column(f).visible) << f;
        for (const char* f : {"YPBM", "YPMC", "SCPH", "YXQZ", "XS", "ZK", "DJ", "JE", "HWBH", "YXFL"})
            EXPECT_TRUE(column(f).visible) << f;
        for (const char* f : {"YPBM", "SCPH", "XS", "ZK", "DJ", "JE"})
            EXPECT_FALSE(column(f).readOnly) << f;
        EXPECT_TRUE(column("YPMC").readOnly);
        EXPECT_EQ(column("YXQZ").readOnly, !negativeStock);
    }
}

// Hot key 421 asks which ticket's format to set up and opens the setup for it; a cancelled
// choice opens nothing.
TEST_P(TillSaleWindowTest, FormatSetupAsksForTheTicket)
{
    auto w = till();
    QString opened;
    testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    w->sale().RunCommand(421);
    dm->LoginName = "admin";  // an operator on the global formats is told instead
    testkit::onNextModal([&opened](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "打印格式类型");
        d->findChild<QComboBox*>("ComboBox_Kind")->setCurrentIndex(1);
        testkit::onNextModal([&opened](QWidget* setup) {
            opened = setup->metaObject()->className();
            static_cast<QDialog*>(setup)->reject();
        });
        static_cast<QDialog*>(d)->accept();
    });
    w->sale().RunCommand(421);
    EXPECT_EQ(opened, "TFormPrintFormat_ALL");
}

namespace {

// The till with its scan box recorded.
class RecordingTill : public TTillSaleFrame {
public:
    using TTillSaleFrame::TTillSaleFrame;
    void ScanEntered(const QString& code) override { scanned << code; }
    QStringList scanned;
};

}  // namespace

// The scan box keeps its own Enter: the code reaches the scan, the box is emptied and keeps the
// focus for the next scan (the window's Enter-to-next-control passes it by).
TEST_P(TillSaleWindowTest, ScanBoxTakesItsOwnEnter)
{
    RecordingTill f(nullptr, *dm);
    f.show();
    f.activateWindow();
    f.NewSaleNumber();
    ASSERT_TRUE(f.document().isOpen());
    f.Edit_Codebar->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.Edit_Codebar->setText("6901234567892");
    QTest::keyClick(f.Edit_Codebar, Qt::Key_Return);
    EXPECT_EQ(f.scanned, QStringList{"6901234567892"});
    EXPECT_TRUE(f.Edit_Codebar->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f.Edit_Codebar);
    // An empty box scans nothing.
    QTest::keyClick(f.Edit_Codebar, Qt::Key_Return);
    EXPECT_EQ(f.scanned.size(), 1);
}

// A typed customer that finds nobody: told, the customer box focused, the sale without a
// customer (no member, no discount) and its lines repriced as such.
TEST_P(TillSaleWindowTest, TypedCustomerNotFoundLeavesTheSaleWithoutOne)
{
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, SYZK, SYJG) values "
                     "('H2', '赵会员', 3, 'T', '', '', 90, '零售价')");
    auto w = till();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    RowSet& lines = f.document().lines();
    lines.setValue(0, "YPBM", "Y1");
    lines.setValue(0, "YPMC", "阿莫西林");
    lines.setValue(0, "XS", 1);
    lines.setValue(0, "SL", 1);
    lines.setValue(0, "DZ", "T");
    f.Edit_DWBM->setText("H2");
    Q_EMIT f.Edit_DWBM->editingFinished();
    ASSERT_TRUE(f.state().member);
    EXPECT_DOUBLE_EQ(lines.value(0, "ZK").toDouble(), 90);
    prompter.clear();
    f.btTC->setFocus();
    f.Edit_DWBM->setText("没有这个人");
    Q_EMIT f.Edit_DWBM->editingFinished();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "无符合条件的客户！");
    EXPECT_EQ(prompter.last().caption, "提示：");
    for (const char* c : {"DWBM", "DWMC", "LXDH"})
        EXPECT_TRUE(f.document().headerValue(c).toString().trimmed().isEmpty()) << c;
    EXPECT_DOUBLE_EQ(header(f, "SKQX"), 0);
    EXPECT_FALSE(f.state().member);
    EXPECT_DOUBLE_EQ(f.state().wholeSaleDiscount, 100);
    EXPECT_DOUBLE_EQ(lines.value(0, "ZK").toDouble(), 100) << "repriced without the member's discount";
    EXPECT_DOUBLE_EQ(lines.value(0, "DJ").toDouble(), 15);
    EXPECT_EQ(QApplication::focusWidget(), f.Edit_DWBM);
}

// 表栏: the layout dialog may show any column, but without POS_SEE_KCSL the stock stays hidden.
TEST_P(TillSaleWindowTest, ColumnDialogKeepsTheStockHiddenWithoutItsRight)
{
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted);
        dm->OtherRights = granted ? kAllRights : QString(kAllRights).remove("'POS_SEE_KCSL',");
        auto w = till();
        DataGrid& g = w->sale().grid();
        testkit::onNextModal([&g](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), "表栏设置");
            // What the operator's choice does: every column shown.
            for (GridColumn& c : g.columns())
                c.visible = true;
            g.applyColumns();
            static_cast<QDialog*>(d)->reject();
        });
        w->sale().tbSZBLClick();
        EXPECT_EQ(g.columns()[g.columnOf("KCSL")].visible, granted);
        EXPECT_TRUE(g.columns()[g.columnOf("HJ")].visible);
    }
}

// 拆零: without a department told and nothing opened; a split enters the split unit with its
// batch on the current line of the source (or a new line), a cancelled one changes nothing.
TEST_P(TillSaleWindowTest, SplitPackageEntersTheSplitUnit)
{
    dm->Settings.ALLOW_FKC = true;
    db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG) values "
                     "('Y2', '阿莫西林(拆)', 'T', 1.5, 1, 0, 1, 'A')");
    QStringList opened;
    QString source = "Y1";
    WindowRegistry::Register("TFormKC_CLD_POS", [&](QWidget* owner, const QStringList& a) -> QWidget* {
        opened << a.join('|');
        auto* d = new QDialog(owner);
        d->setProperty("SourceYPBM", source);
        d->setProperty("SplitYPBM", "Y2");
        d->setProperty("SplitBatch", "B2");
        return d;
    });
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    const QString id = f.document().currentId();
    auto accept = [] { testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); }); };

    f.document().setHeaderValue("BMBM", "");
    f.cbBM->setCurrentIndex(-1);
    prompter.clear();
    f.tbCLClick();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(prompter.count(), 1) << "the department is asked for";

    f.document().setHeaderValue("BMBM", "S1");
    f.cbBM->setCurrentIndex(f.cbBM->findData("S1"));
    source.clear();
    accept();
    f.tbCLClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().startsWith(id + "|"));
    EXPECT_TRUE(f.document().lines().value(0, "YPBM").toString().trimmed().isEmpty()) << "cancelled: nothing entered";

    source = "Y1";
    accept();
    f.tbCLClick();
    RowSet& lines = f.document().lines();
    ASSERT_GE(lines.count(), 1);
    EXPECT_EQ(lines.value(0, "YPBM").toString().trimmed(), "Y2") << "the empty current line takes it";
    EXPECT_DOUBLE_EQ(lines.value(0, "XS").toDouble(), 1);
    EXPECT_EQ(lines.value(0, "SCPH").toString().trimmed(), "B2");
    const int before = lines.count();
    accept();
    f.tbCLClick();
    EXPECT_EQ(lines.count(), before + 1) << "a line of another medicine stays, a new one takes the split";
    EXPECT_EQ(lines.value(lines.count() - 1, "YPBM").toString().trimmed(), "Y2");
    WindowRegistry::Unregister("TFormKC_CLD_POS");
}

// The department's promotions in force: its own and those of every department, enabled, their
// last day counting whole.
TEST_P(TillSaleWindowTest, DepartmentPromotionsInForce)
{
    const QDate today = QDate::currentDate();
    const struct {
        const char* code;
        const char* dept;
        QDate from, to;
        const char* enabled;
        bool listed;
    } cases[] = {
        {"P1", "S1", today.addDays(-3), today, "T", true},
        {"P2", "ALL", today.addDays(-3), today.addDays(3), "T", true},
        {"P3", "S2", today.addDays(-3), today.addDays(3), "T", false},
        {"P4", "S1", today.addDays(-3), today.addDays(-1), "T", false},
        {"P5", "S1", today.addDays(1), today.addDays(3), "T", false},
        {"P6", "S1", today.addDays(-3), today.addDays(3), "F", false},
    };
    for (const auto& c : cases)
        db::exec(conn(), "insert into BM_ZPCX (BM, MC, LX, BMBM, QSSJ, JZSJ, QY_FLAG) values (:bm, :bm, '0', :dept, :f, :t, :qy)",
                 {{"bm", c.code}, {"dept", c.dept}, {"f", c.from}, {"t", c.to}, {"qy", c.enabled}});
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    QStringList listed;
    for (int r = 0; r < f.SQL_BM_ZPCX.count(); ++r)
        listed << f.SQL_BM_ZPCX.value(r, "BM").toString().trimmed();
    listed.sort();
    QStringList expected;
    for (const auto& c : cases)
        if (c.listed)
            expected << c.code;
    EXPECT_EQ(listed, expected);
}

// A sale from a prescription: a new number is drawn and the prescription's ratio and number
// taken before its lines are loaded.
TEST_P(TillSaleWindowTest, SaleFromAPrescription)
{
    db::exec(conn(), "insert into CFD_ZB (ID, BL, XM) values ('CF-1', 0.8, '病人甲')");
    std::unique_ptr<TFormXS_XSD_POS> w(TFormXS_XSD_POS::CreateForPrescription(nullptr, *dm, "CF-1"));
    TTillSaleFrame& f = w->sale();
    ASSERT_TRUE(f.document().isOpen());
    EXPECT_TRUE(f.state().newSale);
    EXPECT_EQ(f.state().prescriptionNumber, "CF-1");
    EXPECT_DOUBLE_EQ(f.state().prescriptionRatio, 0.8);
    EXPECT_FALSE(f.Edit_ID->text().isEmpty());
}
