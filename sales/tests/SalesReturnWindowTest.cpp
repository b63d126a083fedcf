#include "XS_THDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using namespace sales;

// The return's approval in its window: store S1 with 5 of Y1 in batch B1 of warehouse S101, the
// customer K1 and the cash method.
class SalesReturnWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->Settings.JSFS = "01";
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX, JYFL, gtin, TSFL, "
                         "DZ_FLAG, JF_FLAG, ZP_FLAG, LB, YXQX) values "
                         "('Y1', '阿莫西林', 'AMXL', 'T', 15, 10, 0, 10, 'A', '', '', '', '', 'T', 'T', 'F', '01', 0)");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) values "
                         "('S1', 'S101', '一店库', 'Y1', 'B1', 'R1', 5, 5, 0, 50, 10, 0)");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, YUFYE, YINFYE, YINSYE, YUSYE, WLYE, "
                         "LJXF, LJJF, DXJF, SYJF, CARD_YE) values "
                         "('K1', '甲客户', 4, 'T', 'S1', 'E0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                         "('M1', '王会员', 3, 'T', 'S1', 'E0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    }

    // A new return of 2 of Y1's batch B1 from K1, nothing paid back yet.
    std::unique_ptr<TFormXS_THD> newReturn(const QString& id, const char* customer = "K1")
    {
        auto w = std::make_unique<TFormXS_THD>(nullptr, *dm, false);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        w->Edit_DWBM->setText(customer);
        w->Edit_DWBMExit();
        EXPECT_TRUE(w->InputYP("Y1", 1));
        GoodsDocument& d = w->document();
        RowSet& lines = d.lines();
        lines.setValue(0, "SCPH", "B1");
        lines.setValue(0, "RKPH", "R1");
        lines.setValue(0, "CKBM", "S101");
        lines.setValue(0, "CKMC", "一店库");
        QAbstractItemModel* m = w->grid().view()->model();
        m->setData(m->index(0, lines.columnIndex("XS")), "2");
        prompter.clear();
        return w;
    }
    double stock() { return db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B1'").toDouble(); }
    double owed() { return db::scalar(conn(), "select YINFYE from BM_WLDW where BM='K1'").toDouble(); }
    QString state(const QString& id) { return db::scalar(conn(), "select SH from XTD_ZB where ID=:id", {{"id", id}}).toString(); }
};

// The buttons post and reverse the return: the batch's stock, what is owed to the customer, the
// state and the buttons follow.
TEST_P(SalesReturnWindowTest, TheButtonsPostAndReverseTheReturn)
{
    auto w = newReturn("T1");
    ASSERT_TRUE(w->btOK->isEnabled());
    w->btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(state("T1"), "T");
    EXPECT_DOUBLE_EQ(stock(), 7);
    const double open = db::scalar(conn(), "select WJS from XTD_ZB where ID='T1'").toDouble();
    EXPECT_GT(open, 0);
    EXPECT_DOUBLE_EQ(owed(), open);
    EXPECT_TRUE(w->document().approved());
    EXPECT_FALSE(w->btOK->isEnabled());
    EXPECT_TRUE(w->btNotOK->isEnabled());

    prompter.clear();
    w->btNotOK->click();
    EXPECT_EQ(prompter.texts(), QStringList({"取消审核成功！"}));
    EXPECT_EQ(state("T1"), "F");
    EXPECT_DOUBLE_EQ(stock(), 5);
    EXPECT_DOUBLE_EQ(owed(), 0);
    EXPECT_TRUE(w->btOK->isEnabled());
}

// What happened after the window loaded the approved return refuses its reversal: goods sold
// again are told as the posting's failure with its reason, a booking and a settlement by their
// refusals; the window shows the stored, approved return and nothing moved.
TEST_P(SalesReturnWindowTest, AReversalRefusedByWhatHappenedMeanwhile)
{
    const struct {
        const char* name;
        const char* meanwhile;
        const char* refusal;
    } cases[] = {
        {"goods sold again", "update KC_KCDTB set KCSL=1, KYSL=1, KCJE=10 where SCPH='B1'",
         "取消审核失败！原因：取消审核后，当前行药品的可用库存数量(1)将为负数！"},
        {"booked", "update XTD_ZB set PZH='P1'", "该单已记帐，取消审核前，请先反记帐(编制)！"},
        {"settled", "update XTD_ZB set EJS=coalesce(XJS,0)+1", "该单已有其它相关结算记录，不能取消审核！"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("U%1").arg(++n);
        db::exec(conn(), "update KC_KCDTB set KCSL=5, KYSL=5, KCJE=50 where SCPH='B1'");
        auto w = newReturn(id);
        w->btOK->click();
        ASSERT_EQ(state(id), "T") << prompter.texts().join('|').toStdString();
        if (QString(c.meanwhile).contains("XTD_ZB"))
            db::exec(conn(), QString(c.meanwhile) + " where ID=:id", {{"id", id}});
        else
            db::exec(conn(), c.meanwhile);
        const double stockBefore = stock(), owedBefore = owed();
        prompter.clear();
        w->btNotOK->click();
        EXPECT_EQ(prompter.texts(), QStringList{c.refusal});
        EXPECT_EQ(state(id), "T");
        EXPECT_TRUE(w->document().approved());
        EXPECT_FALSE(w->document().HasPendingUpdates());
        EXPECT_TRUE(w->btNotOK->isEnabled());
        EXPECT_DOUBLE_EQ(stock(), stockBefore);
        EXPECT_DOUBLE_EQ(owed(), owedBefore);
        // Back for the next case.
        db::exec(conn(), "update XTD_ZB set PZH=null, EJS=XJS, SH='F' where ID=:id", {{"id", id}});
        db::exec(conn(), "update BM_WLDW set YINFYE=0, WLYE=0 where BM='K1'");
    }
}

// The member's card given through the member-card key is checked before the transaction: a lost
// card refuses the approval with the return saved and nothing posted.
TEST_P(SalesReturnWindowTest, TheMembersCardIsCheckedBeforeThePosting)
{
    db::exec(conn(), "insert into HY_CARD (CARD, KHBM, KHMC, STATE) values ('C1', 'M1', '王会员', '挂失')");
    auto w = newReturn("M1", "M1");
    testkit::PickerScript key("TFormInputCard");
    key.result = {{"MemberCode", "M1"}, {"CardNo", "C1"}};
    w->RunCommand(408);
    ASSERT_EQ(w->CardNumber, "C1");
    prompter.clear();
    w->btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList({"该会员卡号已挂失！"}));
    EXPECT_EQ(state("M1"), "F") << "saved, not approved";
    EXPECT_DOUBLE_EQ(stock(), 5);
    EXPECT_FALSE(w->document().approved());
}

INSTANTIATE_BOTH_KINDS(SalesReturnWindowTest);

}  // namespace
