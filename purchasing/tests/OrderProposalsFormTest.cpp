// The order window's 智能订货 and the four generator windows, offscreen: what OK, Cancel and the
// close box hand over, the reused empty line, the approved order, the price without the cost
// right, the inputs each window keeps. The walk by keys on a new set is FirstStockInTest's.
#include "CG_DHDForm.h"
#include "CG_DHD_ReferBHForm.h"
#include "CG_DHD_ReferKCForm.h"
#include "CG_DHD_ReferMXForm.h"
#include "CG_DHD_ReferXSForm.h"
#include "BuyerLogin.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

using namespace purchasing;

class OrderProposalsFormTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsBuyer(*dm);
        dm->Settings.JSFS = "01";
        dm->Settings.QtyDecimals = 0;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values "
                         "('PD1', '采购部', '*', 0, '自营', 'T', ''), ('PD2', '二店', '*', 0, '自营', 'T', ''), "
                         "('PD101', '内科', 'PD1', 1, '科室', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '采购岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, QY_FLAG, LLBM, LLR, JYFW) values "
                         "('G1', '甲供货商', 'JGHS', 1, 'T', '', '', '')");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values "
                         "('01', '现金', 0, 'T', '1001', '库存现金', '1001')");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 0, 'T')");
        // Two medicines below their minimum in PD1: 25 at GZJ 8 and 24 at JJ 10, 10 to a package.
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, QY_FLAG, JJ, GZJ, RT, SY_FLAG, LB, MJSL, CB_FLAG, PFJ, LSJ, "
                         "HYJ, JYFL, PWXQ, GHSBM, GHSMC, MIN_KC, MAX_KC) values "
                         "('Y1', '阿莫西林', '690001', 'AMXL', 'T', 10, 8, 13, 'F', '01', 10, 'A', 12, 15, 14, '', '', "
                         "'G9', '旧供货商', 10, 30), "
                         "('Y2', '阿司匹林', '690002', 'ASPL', 'T', 10, 0, 0, 'F', '01', 10, 'M', 9, 11, 10, '', '', '', '', "
                         "10, 30)");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL) values "
                         "('PD1', 'K1', 'Y1', 'B1', 'R1', 5, 5), ('PD2', 'K2', 'Y2', 'B2', 'R2', 50, 50), "
                         "('PD1', 'K1', 'Y2', 'B3', 'R3', 6, 6)");
    }
    std::unique_ptr<TFormCG_DHD> newOrder()
    {
        auto w = std::make_unique<TFormCG_DHD>(nullptr, *dm, false);
        w->Edit_ID->setText("N1");
        w->Edit_IDExit();
        return w;
    }
    QVariant line(TFormCG_DHD& w, int row, const char* field) { return w.document().lines().value(row, field); }
    // Runs 'act' on the generator the menu item opens; false when none opened.
    template <class Window>
    bool choose(QAction* item, std::function<void(Window&)> act)
    {
        bool opened = false;
        testkit::onNextModal([&](QWidget* shown) {
            auto* g = qobject_cast<Window*>(shown);
            ASSERT_NE(g, nullptr);
            opened = true;
            act(*g);
        }, 5000);
        item->trigger();
        testkit::cancelPendingModals();
        return opened;
    }
};

}  // namespace

// The menu and its items, each with its own letter.
TEST_P(OrderProposalsFormTest, TheMenuOfTheButton)
{
    auto w = newOrder();
    EXPECT_TRUE(w->tbZNDH->isEnabled());
    EXPECT_EQ(w->tbZNDH->text(), "智能订货");
    ASSERT_EQ(w->tbZNDH->menu(), w->PopupMenu2);
    QStringList captions;
    for (QAction* a : w->PopupMenu2->actions())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"根据补货数量生成订单(&C)", "根据数学模型生成订单(&A)", "根据期间销售数量生成订单(&B)",
                                     "根据最高与最低库存设置生成订单(&D)"}));
}

// 生成 then 确定: the empty first line takes the first row, the second is appended; SL and WDSL the
// proposal, ZK 100, the price into DJ, packages and amounts; a second run shows only its own list.
// Taking them again adds them again.
TEST_P(OrderProposalsFormTest, OkTakesTheRowsAsLines)
{
    auto w = newOrder();
    ASSERT_EQ(w->document().lines().count(), 1);
    ASSERT_TRUE(choose<TFormCG_DHD_ReferKC>(w->MenuItem_Stocks, [&](TFormCG_DHD_ReferKC& g) {
        EXPECT_EQ(g.windowTitle(), "根据最高与最低库存设置生成订单");
        EXPECT_EQ(g.DBLookupComboboxEh_BM->currentData().toString(), "PD1") << "the order's stock department";
        EXPECT_EQ(g.DBLookupComboboxEh_LB->currentData().toString(), "%");
        EXPECT_GE(g.DBLookupComboboxEh_BM->findData("%"), 0) << "全部";
        EXPECT_GE(g.DBLookupComboboxEh_BM->findData("PD2"), 0);
        EXPECT_LT(g.DBLookupComboboxEh_BM->findData("PD101"), 0) << "no clinic sections";
        EXPECT_FALSE(w->document().calcEnabled) << "no recalculation while the generator is open";
        g.tbGenerate->click();
        g.tbGenerate->click();
        ASSERT_EQ(g.result().count(), 2) << "the second run replaced the first";
        const int price = g.DBGridEh1->columnOf("DHDJ");
        ASSERT_GE(price, 0);
        EXPECT_TRUE(g.DBGridEh1->columns()[price].visible);
        EXPECT_EQ(g.DBGridEh1->columns()[price].title, "建议订货|单价");
        EXPECT_FALSE(g.DBGridEh1->columns()[g.DBGridEh1->columnOf("DWBM")].visible);
        g.tbOK->click();
    }));
    RowSet& lines = w->document().lines();
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 25);
    EXPECT_EQ(line(*w, 0, "WDSL").toDouble(), 25);
    EXPECT_EQ(line(*w, 0, "JS").toDouble(), 2);
    EXPECT_EQ(line(*w, 0, "SS").toDouble(), 5);
    EXPECT_EQ(line(*w, 0, "ZK").toDouble(), 100);
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 8) << "GZJ";
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 200);
    EXPECT_EQ(line(*w, 0, "DWBM").toString(), "G9") << "the medicine's supplier";
    EXPECT_EQ(line(*w, 0, "RT").toDouble(), 13);
    EXPECT_EQ(line(*w, 1, "YPBM").toString(), "Y2");
    EXPECT_EQ(line(*w, 1, "SL").toDouble(), 24);
    EXPECT_EQ(line(*w, 1, "DJ").toDouble(), 10) << "JJ";
    EXPECT_FALSE(line(*w, 1, "NB").isNull()) << "the appended line has its keys";
    EXPECT_DOUBLE_EQ(w->document().headerValue("ZHJ").toDouble(), line(*w, 0, "HJ").toDouble() + line(*w, 1, "HJ").toDouble());
    EXPECT_TRUE(w->document().calcEnabled);

    ASSERT_TRUE(choose<TFormCG_DHD_ReferKC>(w->MenuItem_Stocks, [](TFormCG_DHD_ReferKC& g) {
        g.tbGenerate->click();
        g.tbOK->click();
    }));
    EXPECT_EQ(lines.count(), 4) << "a medicine already on the order comes again";
}

// 确定 without 生成 adds nothing and still recomputes the totals; 退出 and the close box add nothing.
TEST_P(OrderProposalsFormTest, NothingTakenStillRecomputes)
{
    auto w = newOrder();
    using Close = std::function<void(TProposalForm&)>;
    const std::pair<const char*, Close> closes[] = {
        {"确定 without 生成", [](TProposalForm& g) { g.tbOK->click(); }},
        {"退出 after 生成", [](TProposalForm& g) {
             g.tbGenerate->click();
             EXPECT_GT(g.result().count(), 0);
             g.tbExit->click();
         }},
        {"the close box", [](TProposalForm& g) {
             g.tbGenerate->click();
             g.close();
         }},
    };
    for (const auto& [name, close] : closes) {
        w->document().setHeaderValue("ZHJ", 999);
        ASSERT_TRUE(choose<TFormCG_DHD_ReferKC>(w->MenuItem_Stocks, [&](TFormCG_DHD_ReferKC& g) { close(g); })) << name;
        EXPECT_EQ(w->document().lines().count(), 1) << name;
        EXPECT_TRUE(line(*w, 0, "YPBM").toString().isEmpty()) << name;
        EXPECT_EQ(w->document().headerValue("ZHJ").toDouble(), 0) << name << ": the totals recomputed";
        EXPECT_TRUE(w->document().calcEnabled) << name;
    }
}

// An approved order: the items do nothing. An order without department: "部门" asked for.
TEST_P(OrderProposalsFormTest, OnlyOnAnOpenUnapprovedOrderWithDepartment)
{
    auto w = newOrder();
    w->document().setHeaderValue("BMBM", QString());
    prompter.clear();
    EXPECT_FALSE(choose<TFormCG_DHD_ReferBH>(w->MenuItem_BHSL, [](TFormCG_DHD_ReferBH& g) { g.tbExit->click(); }));
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains("部门")) << prompter.texts()[0].toStdString();

    auto approved = newOrder();
    approved->document().setHeaderValue("SH", "T");
    prompter.clear();
    for (QAction* item : approved->PopupMenu2->actions())
        EXPECT_FALSE(choose<TProposalForm>(item, [](TProposalForm& g) { g.tbExit->click(); })) << item->text().toStdString();
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// Without the cost right the price column is not shown, and the price still reaches the line.
TEST_P(OrderProposalsFormTest, NoCostRightHidesThePriceButHandsItOver)
{
    dm->Settings.HideCost = true;
    auto w = newOrder();
    ASSERT_TRUE(choose<TFormCG_DHD_ReferKC>(w->MenuItem_Stocks, [](TFormCG_DHD_ReferKC& g) {
        g.tbGenerate->click();
        EXPECT_FALSE(g.DBGridEh1->columns()[g.DBGridEh1->columnOf("DHDJ")].visible);
        EXPECT_TRUE(g.DBGridEh1->columns()[g.DBGridEh1->columnOf("DHSL")].visible);
        g.tbOK->click();
    }));
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 8);
}

// Period sales: a day count that is no number becomes 30, a threshold that is none is cleared;
// both written back at closing, the threshold under its own key (the order window's KCSL box
// keeps "1"/"0" there). The sales model writes its coefficient as typed; the replenishment
// window names the department by its mode.
TEST_P(OrderProposalsFormTest, EachWindowsInputs)
{
    auto w = newOrder();
    dm->IniDefault->WriteString("DHD", "KCSL", "1");
    // A sale in the model's period, one of today and one long ago.
    db::exec(conn(), "insert into XSD_ZB (ID, RQ, BMBM, SH) values ('X1', :rq, 'PD1', 'T'), ('X2', :old, 'PD1', 'T'), "
                     "('X3', :today, 'PD1', 'T')",
             {{"rq", QDateTime(QDate(2024, 5, 1), QTime(10, 0))}, {"old", QDateTime(QDate(2000, 1, 1), QTime(10, 0))},
              {"today", QDateTime(QDate::currentDate(), QTime(0, 0, 1))}});
    db::exec(conn(), "insert into XSD_MX (ID, NB, YPBM, SL, CB) values ('X1', 1, 'Y1', 7, 'A'), ('X2', 1, 'Y2', 5, 'A'), "
                     "('X3', 1, 'Y1', 7, 'A')");
    ASSERT_TRUE(choose<TFormCG_DHD_ReferMX>(w->MenuItem_Model, [](TFormCG_DHD_ReferMX& g) {
        EXPECT_EQ(g.Edit1->text(), "0.75");
        EXPECT_EQ(g.DateTimePicker1->date(), QDate(2024, 5, 1));
        EXPECT_EQ(g.DateTimePicker2->date(), QDate(2024, 5, 6));
        EXPECT_EQ(g.StatusBar1->text(),
                  "数学模型：建议订货数量=(期间销售订货数量+期间销售出库数量)×系数-当前实际库存数量-在途采购订货数量");
        g.Edit1->setText("abc");
        g.tbGenerate->click();
        EXPECT_EQ(g.result().count(), 0) << "K 0: nothing below zero";
        g.Edit1->setText("2");
        g.tbGenerate->click();
        ASSERT_EQ(g.result().count(), 1);
        EXPECT_EQ(g.result().value(0, "DHSL").toDouble(), 14 - 5);
        g.Edit1->setText("abc");
        g.close();
    }));
    EXPECT_EQ(dm->IniDefault->ReadString("DHD", "XS", ""), "abc");

    ASSERT_TRUE(choose<TFormCG_DHD_ReferBH>(w->MenuItem_BHSL, [](TFormCG_DHD_ReferBH& g) {
        EXPECT_TRUE(g.rb1->isChecked());
        EXPECT_EQ(g.lblDepartment->text(), "补货部门：");
        g.rb2->click();
        EXPECT_EQ(g.lblDepartment->text(), "采购部门：");
        EXPECT_EQ(g.DateTimePicker1->date(), QDate(2024, 5, 6));
        g.tbGenerate->click();
        EXPECT_EQ(g.result().count(), 0);
        g.tbExit->click();
    }));

    // The period sales count back from the server's today.
    ASSERT_TRUE(choose<TFormCG_DHD_ReferXS>(w->MenuItem_Sales, [](TFormCG_DHD_ReferXS& g) {
        EXPECT_EQ(g.Edit_Days->text(), "30");
        EXPECT_EQ(g.Edit_KCSL->text(), "") << "not the order window's box";
        g.Edit_Days->setText("abc");
        g.Edit_KCSL->setText("x");
        g.tbGenerate->click();
        EXPECT_EQ(g.Edit_Days->text(), "30");
        EXPECT_EQ(g.Edit_KCSL->text(), "");
        ASSERT_EQ(g.result().count(), 1);
        EXPECT_EQ(g.result().value(0, "DHSL").toDouble(), 7);
        g.Edit_KCSL->setText("6");
        g.tbGenerate->click();
        EXPECT_EQ(g.result().count(), 1) << "stock 5 is below 6";
        g.Edit_KCSL->setText("5");
        g.tbGenerate->click();
        EXPECT_EQ(g.result().count(), 0);
        g.tbExit->click();
    }));
    EXPECT_EQ(dm->IniDefault->ReadString("DHD", "Days2", ""), "30");
    EXPECT_EQ(dm->IniDefault->ReadString("DHD", "KCSL_XS", "?"), "5");
    EXPECT_EQ(dm->IniDefault->ReadString("DHD", "KCSL", ""), "1");
}

INSTANTIATE_BOTH_KINDS(OrderProposalsFormTest);
