#include "XS_THD_POSForm.h"

#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "FakePickers.h"
#include "Modal.h"
#include "base/Passwords.h"
#include "db/Db.h"
#include "lists/RefDocumentQuery.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <map>

namespace {

using till::TTillReturnFrame;

// The approval button on store S1 (warehouse S101): Y1 kept by batch (5 of B1/R1 at 4), the
// ordinary customer K1, the member H1 with 100 spent and 40 points; the allocation dialog
// answers as the test tells it.
class TillReturnApproveTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->Settings.JF = 1;
        dm->DeptRights = "'S1'";
        dm->BillRights = "'XTD1','XTD2','XTD5','XTD6'";
        dm->OtherRights = "'HY_SG','CanUsePFJ','POS_DeleteYP','SJTZ','JETJ','HY_SEE'";
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, YINFYE, LJXF, LJJF, SYJF, DXJF) values "
            "('K1', '甲客户', 4, 'T', 'S1', 0, 0, 0, 0, 0), ('H1', '王会员', 3, 'T', 'S1', 0, 100, 40, 40, 0)");
        sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, LB, JLDW) values "
            "('Y1', '阿莫西林', 'AMXL', 'T', 15, 4, 0, 10, 'A', 'T', 'T', 'F', '01', '盒')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ) values "
            "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 5, 5, 0, 20, 4)");
        allocation.act = [this](Pickers::Request& r) {
            RowSet& header = *r.sets[0];
            header.setValue(0, "XJS", paidNow < 0 ? header.value(0, "YJS") : QVariant(paidNow));
            header.setValue(0, "WJS", header.value(0, "YJS").toDouble() - header.value(0, "XJS").toDouble());
            if (storedValue > 0) {
                // A line of the stored-value method, which the save sums into CZJE.
                RowSet& js = *r.sets[1];
                const int row = js.Insert(js.count());
                js.setValue(row, "ID", header.value(0, "ID"));
                js.setValue(row, "XH", row + 1);
                js.setValue(row, "LX", 2);
                js.setValue(row, "JSJE", storedValue);
            }
        };
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {}) { db::exec(conn(), statement, params); }
    static void type(TTillReturnFrame& f, int row, const char* field, const QString& text)
    {
        QAbstractItemModel* m = f.grid().view()->model();
        m->setData(m->index(row, f.document().lines().columnIndex(field)), text);
    }
    // A new return of two Y1 of batch B1 to the customer.
    std::unique_ptr<TFormXS_THD_POS> returnOf(const QString& customer)
    {
        auto w = std::make_unique<TFormXS_THD_POS>(nullptr, *dm);
        TTillReturnFrame& f = w->bill();
        f.StartNewBill();
        f.Edit_DWBM->setText(customer);
        f.Edit_DWBMExit();
        EXPECT_TRUE(f.LookupDrug("Y1", 2));
        type(f, 0, "SCPH", "B1");
        type(f, 0, "XS", "2");
        prompter.clear();
        return w;
    }
    QString stored(const QString& id)
    {
        db::Query q(conn(), "select SH, SHR, YJS, XJS, WJS from XTD_ZB where ID=:id");
        q.bind("id", id).exec();
        if (!q.next())
            return "none";
        return QString("%1/%2/%3/%4/%5").arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed())
            .arg(q.value(2).toDouble()).arg(q.value(3).toDouble()).arg(q.value(4).toDouble());
    }
    // The batch's stock over its receipt batches (a typed batch brings none: the return makes its own row).
    double stock() { return db::scalar(conn(), "select sum(KCSL) from KC_KCDTB where YPBM='Y1' and SCPH='B1'").toDouble(); }
    testkit::PickerScript allocation{"TFormAssignJE1"};
    double paidNow = -1;  // what the allocation pays now; below 0: all of it
    double storedValue = 0;  // and refunds to the member's stored value
};

}  // namespace

// One press: checks, allocation, save, posting; "审核成功！" and the next return. A missing
// salesperson, a line without batch and a closed allocation stop before anything is stored.
TEST_P(TillReturnApproveTest, OnePressChecksSavesAndPosts)
{
    auto w = returnOf("K1");
    TTillReturnFrame& f = w->bill();
    const QString id = f.document().currentId();
    f.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"审核成功！"}));
    EXPECT_EQ(stored(id), "T/张三/30/30/0");
    EXPECT_DOUBLE_EQ(stock(), 7);
    EXPECT_EQ(db::scalar(conn(), "select ID_XSD from XTD_ZB where ID=:id", {{"id", id}}).toString().trimmed(), "");
    EXPECT_NE(f.document().currentId(), id) << "the next return";
    EXPECT_TRUE(f.IsNewBill());

    const struct {
        const char* name;
        std::function<void(TTillReturnFrame&)> spoil;
        QStringList prompts;
    } refusals[] = {
        {"no salesperson", [](TTillReturnFrame& f) { f.document().setHeaderValue("JBRBM", QString()); },
         {"请先填写[营业员]！"}},
        {"no batch", [](TTillReturnFrame& f) { f.document().lines().setValue(0, "SCPH", QString()); },
         {"当前行的[生产批号]还没有填写呢！"}},
        {"allocation closed", [this](TTillReturnFrame&) { allocation.ok = false; }, {}},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        allocation.ok = true;
        auto v = returnOf("K1");
        r.spoil(v->bill());
        const QString other = v->bill().document().currentId();
        v->bill().btOKClick();
        EXPECT_EQ(prompter.texts(), r.prompts);
        EXPECT_EQ(stored(other), "none");
        EXPECT_DOUBLE_EQ(stock(), 7);
    }
}

// Nothing paid now asks first: No leaves the return saved, unapproved; Yes posts with the open
// amount owed to the customer.
TEST_P(TillReturnApproveTest, NothingPaidNowAsksFirst)
{
    paidNow = 0;
    auto w = returnOf("K1");
    TTillReturnFrame& f = w->bill();
    const QString id = f.document().currentId();
    prompter.answerNo();
    f.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信[本次现付]为零吗？"}));
    EXPECT_EQ(stored(id), "F//30/0/30");
    EXPECT_DOUBLE_EQ(stock(), 5);
    prompter.clear();
    prompter.answerYes();
    f.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信[本次现付]为零吗？", "审核成功！"}));
    EXPECT_EQ(stored(id), "T/张三/30/0/30");
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select YINFYE from BM_WLDW where BM='K1'").toDouble(), 30);
}

// The member's card: expired, stopped, a wrong password refuse before the posting; the right one
// posts and takes the member's totals back.
TEST_P(TillReturnApproveTest, TheMembersCard)
{
    const struct {
        const char* name;
        const char* state;
        int expiresIn;
        QString password;
        QString typed;
        bool posted;
        const char* prompt;
        const char* card = "C9";  // the card number given; empty: none, paid from stored value
    } cases[] = {
        {"expired", "在用", -1, "", "", false, "该会员卡号已过期！"},
        {"stopped", "挂失", 30, "", "", false, "该会员卡号已挂失！"},
        {"wrong password", "在用", 30, Passwords::Hash("1234"), "9999", false, "密码错!"},
        {"right password", "在用", 30, Passwords::Hash("1234"), "1234", true, "审核成功！"},
        // As at the till and the back-office note: a member whose only card is lost does not pay by card.
        {"stored value, the only card lost", "挂失", 30, "", "", false, "该会员卡号已挂失！", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("delete from HY_CARD");
        sql("insert into HY_CARD (CARD, KHBM, STATE, YXQZ, MM) values ('C9', 'H1', :st, :yx, :mm)",
            {{"st", c.state}, {"yx", QDateTime(QDate::currentDate().addDays(c.expiresIn), QTime(0, 0))}, {"mm", c.password}});
        auto w = returnOf("H1");
        TTillReturnFrame& f = w->bill();
        f.CardNumber = c.card;
        storedValue = *c.card ? 0 : 10;
        const QString id = f.document().currentId();
        if (!c.typed.isEmpty())
            testkit::onNextModal([typed = c.typed](QWidget* dialog) {
                auto* q = qobject_cast<TFormInputQuery*>(dialog);
                ASSERT_NE(q, nullptr);
                q->Edit1->setText(typed);
                q->accept();
            });
        f.btOKClick();
        ASSERT_FALSE(prompter.texts().isEmpty());
        EXPECT_TRUE(prompter.texts().last().startsWith(c.prompt)) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(stored(id).startsWith("T/"), c.posted);
    }
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select LJXF from BM_WLDW where BM='H1'").toDouble(), 70);
}

// The points of the return and its settlement lines: the base less points to cash and vouchers
// (unless vouchers earn points) by the amount per point, doubled for double points, members only;
// points to cash cut to whole points; the refusals for ordinary customers.
TEST_P(TillReturnApproveTest, PointsOfTheReturn)
{
    sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('02', '储值卡', 2, 'T'), ('04', '代金券', 4, 'T'), "
        "('08', '积分兑现金', 8, 'T')");
    sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, SB_FLAG) values ('H2', '李会员', 3, 'T', 'S1', 'T')");
    const struct {
        const char* customer;
        bool vouchersEarn;
        double pointsCash, voucher, card, ownPoints;
        bool ok;
        double BCJF, DXJF, CZJE;
        const char* prompt;
    } cases[] = {
        {"H1", false, 20, 30, 0, 0, true, 5, 60, 0, ""},
        {"H2", false, 20, 30, 0, 0, true, 10, 60, 0, ""},
        {"H1", true, 20, 30, 0, 0, true, 8, 60, 0, ""},
        {"H2", true, 20, 30, 0, 0, true, 16, 60, 0, ""},
        {"H1", false, 1.5, 0, 0, 0, true, 9.85, 4, 0, ""},
        {"H1", false, 0, 0, 12, 0, true, 10, 0, 12, ""},
        {"K1", false, 0, 30, 0, 0, true, 0, 0, 0, ""},
        {"K1", false, 20, 0, 0, 0, false, 0, 0, 0, "普通客户不能使用[积分兑现金]结算方式！"},
        {"K1", false, 0, 0, 12, 0, false, 0, 0, 0, "普通客户不能使用[储值卡]结算方式！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " " + std::to_string(c.pointsCash) + "/" + std::to_string(c.voucher));
        dm->Settings.JF = 10;
        dm->Settings.DX = 3;
        dm->Settings.DJQ_JF = c.vouchersEarn;
        dm->Settings.PointsDecimals = 2;
        auto w = std::make_unique<TFormXS_THD_POS>(nullptr, *dm);
        TTillReturnFrame& f = w->bill();
        f.StartNewBill();
        f.Edit_DWBM->setText(c.customer);
        f.Edit_DWBMExit();
        f.rules().sums.pointsBaseAmount = 100;
        f.rules().sums.rulePoints = 0;
        RowSet& js = f.document().side(0);
        auto add = [&](int lx, double amount, double points) {
            if (amount == 0)
                return;
            const int r = js.Insert(js.count());
            js.setValue(r, "ID", f.document().currentId());
            js.setValue(r, "XH", r + 1);
            js.setValue(r, "LX", lx);
            js.setValue(r, "JSJE", amount);
            if (js.columnIndex("DXJF") >= 0)
                js.setValue(r, "DXJF", points);
        };
        add(8, c.pointsCash, c.ownPoints);
        add(4, c.voucher, 0);
        add(2, c.card, 0);
        prompter.clear();
        EXPECT_EQ(f.CheckJS(), c.ok);
        EXPECT_EQ(prompter.texts().join(""), c.prompt);
        if (!c.ok)
            continue;
        EXPECT_DOUBLE_EQ(f.document().headerValue("BCJF").toDouble(), c.BCJF);
        EXPECT_DOUBLE_EQ(f.document().headerValue("DXJF").toDouble(), c.DXJF);
        EXPECT_DOUBLE_EQ(f.document().headerValue("CZJE").toDouble(), c.CZJE);
    }
}

// 参考[&K]: the chosen sale's customer, department and salesperson, its lines after those already
// there (an empty current line reused) with the quantity sold and their trace codes; with
// Limit_XSD a sale returned once is refused, and lines come in all the same.
TEST_P(TillReturnApproveTest, FillFromTheSale)
{
    sql("insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, JBRBM, SH) values ('S-9', :rq, 'H1', '王会员', 'S1', 'E0', 'T')",
        {{"rq", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, XS, SL, DJ, JE, HJ, CBJJ, CB, DZ, JF, ZP, CKBM, CKMC, UID) values "
        "('S-9', 1, 1, 'Y1', '阿莫西林', 'B1', 'R1', 2, 2, 15, 30, 30, 4, 'A', 'T', 'T', 'F', 'S101', '一号库', 'U1'), "
        "('S-9', 2, 2, 'Y1', '阿莫西林', 'B1', 'R1', 1, 1, 15, 15, 15, 4, 'A', 'T', 'T', 'F', 'S101', '一号库', '')");
    sql("insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH, ZT) values ('XSD', 'S-9', 'U1', '81234560010000000001', 1, 'T', 2), "
        "('XSD', 'S-9', 'U1', '81234560010000000002', 2, 'T', 2), ('XSD', 'S-9', 'U1', '81234560010000000003', 3, 'T', 2)");
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "S-9"}};
    for (const int typed : {0, 2}) {
        SCOPED_TRACE(typed);
        auto w = std::make_unique<TFormXS_THD_POS>(nullptr, *dm);
        TTillReturnFrame& f = w->bill();
        f.StartNewBill();
        for (int i = 0; i < typed; ++i) {
            if (i > 0)
                f.setCurrentLine(f.document().AppendLine());
            ASSERT_TRUE(f.LookupDrug("Y1", 2));
        }
        f.tbCKClick();
        const RefPickRequest asked = picker.args.value("Request").value<RefPickRequest>();
        EXPECT_EQ(asked.source, RefSource::XSD);
        // The picker lists the sales under the till's titles, the number and the date wide enough
        // for their whole text, and only columns of the sale header.
        std::map<QString, std::pair<QString, int>> columns;
        for (const RefColumn& c : asked.columns)
            columns[c.field] = {c.title, c.width};
        EXPECT_EQ(columns["ID"].first, QStringLiteral("单据编号"));
        EXPECT_GE(columns["ID"].second, 16);
        EXPECT_EQ(columns["RQ"].first, QStringLiteral("单据日期"));
        EXPECT_GE(columns["RQ"].second, 19);
        EXPECT_EQ(columns["JBRMC"].first, QStringLiteral("营业员"));
        EXPECT_NO_THROW(RefDocumentQuery(*dm, asked));
        RowSet& lines = f.document().lines();
        ASSERT_EQ(lines.count(), typed + 2);
        EXPECT_EQ(f.SourceSaleID, "S-9");
        EXPECT_EQ(f.document().headerValue("DWBM").toString(), "H1");
        EXPECT_TRUE(f.IsMember());
        EXPECT_DOUBLE_EQ(lines.value(typed, "SL").toDouble(), 2);
        EXPECT_DOUBLE_EQ(lines.value(typed, "XSSL").toDouble(), 2);
        EXPECT_EQ(lines.value(typed, "SCPH").toString(), "B1");
        EXPECT_EQ(lines.value(typed, "CKBM").toString(), "S101");
        EXPECT_EQ(lines.value(typed, "UID").toString(), "U1");
        RowSet& codes = f.document().side(2);
        ASSERT_EQ(codes.count(), 3);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(codes.value(r, "DJLX").toString(), "XTD");
            EXPECT_EQ(codes.value(r, "UID").toString(), "U1");
            EXPECT_EQ(codes.value(r, "ZT").toString().trimmed(), "1");
        }
        EXPECT_DOUBLE_EQ(f.document().headerValue("ZSL").toDouble(), typed + 3);
        EXPECT_DOUBLE_EQ(f.document().headerValue("ZJE").toDouble(), typed * 15 + 45);
        if (typed == 0) {
            f.btOKClick();
            EXPECT_EQ(db::scalar(conn(), "select count(*) from XTD_ZB where ID_XSD='S-9' and SH='T'").toInt(), 1);
        }
    }
    // The sale's two lines were returned in full: a second return of one more piece is refused at
    // its save and nothing more is posted.
    {
        auto w = std::make_unique<TFormXS_THD_POS>(nullptr, *dm);
        TTillReturnFrame& f = w->bill();
        f.StartNewBill();
        f.tbCKClick();
        ASSERT_EQ(f.document().lines().count(), 2);
        while (f.document().lines().count() > 1) {
            f.setCurrentLine(1);
            f.navDeleteClick();
        }
        type(f, 0, "XS", "1");
        prompter.clear();
        f.btOKClick();
        EXPECT_EQ(prompter.texts(), QStringList({"退货数量不能大于销售数量！"}));
        EXPECT_EQ(db::scalar(conn(), "select count(*) from XTD_ZB where ID_XSD='S-9'").toInt(), 1);
    }
    dm->Settings.Limit_XSD = true;
    auto w = std::make_unique<TFormXS_THD_POS>(nullptr, *dm);
    TTillReturnFrame& f = w->bill();
    f.StartNewBill();
    prompter.clear();
    f.tbCKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"该销售单已退货，不能重复退货！"}));
    EXPECT_EQ(f.document().lines().count(), 0);
    sql("delete from XTD_ZB");
    f.tbCKClick();
    EXPECT_EQ(f.document().lines().count(), 2) << "lines only from the sale";
}

// 哈工大 finds the sale by its insurance receipt: the card read, the receipt asked (no cancel
// button), the vendor's check, then the sale's own settlement row; every stop fills nothing.
TEST_P(TillReturnApproveTest, FillFromTheInsuranceReceipt)
{
    sql("insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, JBRBM, SH) values ('S-9', :rq, 'K1', '甲客户', 'S1', 'E0', 'T')",
        {{"rq", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, XS, SL, DJ, JE, HJ, CBJJ, CB, DZ, JF, ZP, CKBM, CKMC, UID) values "
        "('S-9', 1, 1, 'Y1', '阿莫西林', 'B1', 'R1', 2, 2, 15, 30, 30, 4, 'A', 'T', 'T', 'F', 'S101', '一号库', '')");
    sql("insert into YB_JSXX (DJLX, DJID, SettlementNumber, Status) values ('XSD', 'S-9', 'RC-1', '1'), "
        "('XTD', 'T-0', 'RC-2', '1')");
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "S-9"}};
    testkit::FakeInsurance fake("哈工大");
    dm->Settings.InsuranceVendor = "哈工大";
    dm->StartInsuranceModule();
    const struct {
        const char* name;
        bool cardRead;
        const char* receipt;  // typed; null: the dialog closed
        bool accepted;        // the vendor's check
        QStringList calls;
        QStringList prompts;
        const char* sale;     // SourceSaleID after it
    } cases[] = {
        {"found", true, " RC-1 ", true, {"ReadCard:0", "CheckRefund"}, {}, "S-9"},
        {"card not read", false, "RC-1", true, {"ReadCard:0"}, {}, ""},
        {"dialog closed", true, nullptr, true, {"ReadCard:0"}, {}, ""},
        {"refused by the vendor", true, "RC-1", false, {"ReadCard:0", "CheckRefund"}, {}, ""},
        {"no such receipt", true, "RC-9", true, {"ReadCard:0", "CheckRefund"}, {"单号不存在！"}, ""},
        {"a return's receipt", true, "RC-2", true, {"ReadCard:0", "CheckRefund"}, {"单号不存在！"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.script.calls.clear();
        fake.script.arguments.clear();
        fake.script.answers = {{"ReadCard:0", c.cardRead}, {"CheckRefund", c.accepted}};
        auto w = std::make_unique<TFormXS_THD_POS>(nullptr, *dm);
        TTillReturnFrame& f = w->bill();
        f.StartNewBill();
        prompter.clear();
        bool asked = false;
        if (c.cardRead)
            testkit::onNextModal([&](QWidget* dialog) {
                auto* q = qobject_cast<TFormInputQuery*>(dialog);
                ASSERT_NE(q, nullptr);
                asked = true;
                EXPECT_EQ(q->windowTitle(), "退费收据验证");
                EXPECT_EQ(q->Label1->text(), "请输入收据号：");
                EXPECT_TRUE(q->btCanel->isHidden());
                if (!c.receipt) {
                    q->reject();
                    return;
                }
                q->Edit1->setText(c.receipt);
                q->btOK->click();
            });
        f.tbCKClick();
        EXPECT_EQ(asked, c.cardRead);
        EXPECT_EQ(fake.script.calls, c.calls);
        EXPECT_EQ(prompter.texts(), c.prompts);
        EXPECT_EQ(f.SourceSaleID, c.sale);
        EXPECT_EQ(picker.runs, 0) << "no reference picker";
        if (c.calls.contains("CheckRefund")) {
            EXPECT_EQ(fake.script.arguments.value("CheckRefund"), QStringList({QString(c.receipt).trimmed()}));
        }
        RowSet& lines = f.document().lines();
        int filled = 0;
        for (int r = 0; r < lines.count(); ++r)
            filled += !lines.value(r, "YPBM").toString().isEmpty();
        EXPECT_EQ(filled, QString(c.sale).isEmpty() ? 0 : 1);
        if (!QString(c.sale).isEmpty()) {
            EXPECT_EQ(f.document().headerValue("DWBM").toString(), "K1");
            EXPECT_DOUBLE_EQ(lines.value(0, "XSSL").toDouble(), 2);
        }
    }
    dm->Settings.InsuranceVendor.clear();
}

// The insured part of a returned sale goes back through the vendor's module before the posting,
// never inside a transaction: accepted and posted; refused and nothing posted; not called where
// the vendor needs nothing; after a failed posting the national cancellation is reversed (or,
// refused, posted next time without cancelling again) and a regional refund is not asked again.
TEST_P(TillReturnApproveTest, InsuranceRefund)
{
    sql("insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, JBRBM, SH) values ('S-9', :rq, 'K1', '甲客户', 'S1', 'E0', 'T')",
        {{"rq", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, XS, SL, DJ, JE, HJ, CBJJ, CB, DZ, JF, ZP, CKBM, CKMC, UID) values "
        "('S-9', 1, 1, 'Y1', '阿莫西林', 'B1', 'R1', 2, 2, 15, 30, 30, 4, 'A', 'T', 'T', 'F', 'S101', '一号库', '')");
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "S-9"}};
    struct Case {
        const char* vendor;
        const char* sequence;  // the business the allocation began
        bool refunds;          // the vendor's answer
        bool failPosting;      // the posting fails once after the refund
        bool reverses;         // the platform's answer to the reversal
        QStringList calls;     // the module's calls over both approvals
        const char* status;    // the return's insurance row after all ("": none)
        const char* leg;       // the refund's record after all ("": none)
    };
    const QList<Case> cases{
        {"中国医疗保障信息平台", "", true, false, true, {"Refund"}, "1", "3"},
        {"中软", "", false, false, true, {"Refund"}, "", ""},
        {"万达", "", true, false, true, {"Refund"}, "0", "3"},
        // 银海 cancels the sale's settlement first and confirms that business; refused, nothing posted.
        {"银海", "", true, false, true, {"CancelSettlement", "Refund"}, "0", "3"},
        {"银海", "", false, false, true, {"CancelSettlement", "Refund"}, "", ""},
        {"易联众", "", true, false, true, {}, "0", ""},
        {"中国医疗保障信息平台", "", true, true, true, {"Refund", "ReverseSettlement", "Refund"}, "1", "3"},
        {"中国医疗保障信息平台", "", true, true, false, {"Refund", "ReverseSettlement"}, "1", "3"},
        {"东软(兵团)", "", true, true, true, {"Refund"}, "0", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 fail %3 reverse %4").arg(c.vendor, c.sequence).arg(c.failPosting).arg(c.reverses).toStdString());
        sql("delete from XTD_ZB");
        sql("delete from XTD_MX");
        sql("delete from XTD_JS");
        sql("delete from YB_JSXX");
        sql("delete from XSD_WBJL");
        sql("update XSD_MX set SL=2");
        sql("update KC_KCDTB set KCSL=5, KYSL=5, KCJE=20");
        testkit::FakeInsurance fake(c.vendor);
        fake.script.watched = &conn();
        fake.script.answers = {{"Refund", c.refunds}, {"ReverseSettlement", c.reverses}};
        fake.script.outcome.SettlementNumber = "N-2";
        fake.script.outcome.BusinessSequence = "M-2";
        fake.script.outcome.SettlementDate = "2026-12-29 10:00:00";
        fake.script.outcome.balance = 12.5;
        bool failOnce = c.failPosting;
        // The sale's quantity taken away while the vendor answers: the posting then refuses.
        fake.script.during = [&](const QString& call) {
            if (call == "Refund" && failOnce)
                sql("update XSD_MX set SL=0");
        };
        dm->Settings.InsuranceVendor = c.vendor;
        dm->StartInsuranceModule();
        allocation.act = [this, &c](Pickers::Request& r) {
            r.sets[0]->setValue(0, "XJS", r.sets[0]->value(0, "YJS"));
            RowSet& insured = *r.sets[2];
            if (insured.count() == 0)
                insured.Insert(0);
            insured.setValue(0, "DJLX", "XTD");
            insured.setValue(0, "DJID", r.sets[0]->value(0, "ID"));
            insured.setValue(0, "Status", "0");
            insured.setValue(0, "PersonCode", "P1");
            insured.setValue(0, "SettlementNumber", "N-1");
            insured.setValue(0, "BusinessSequence", c.sequence);
        };
        auto w = std::make_unique<TFormXS_THD_POS>(nullptr, *dm);
        TTillReturnFrame& f = w->bill();
        f.StartNewBill();
        f.tbCKClick();
        ASSERT_EQ(f.SourceSaleID, "S-9");
        const QString id = f.document().currentId();
        f.btOKClick();
        if (c.failPosting) {
            EXPECT_EQ(db::scalar(conn(), "select SH from XTD_ZB where ID=:id", {{"id", id}}).toString(), "F");
            sql("update XSD_MX set SL=2");
            failOnce = false;
            ASSERT_EQ(f.document().currentId(), id);
            f.btOKClick();
        }
        EXPECT_EQ(fake.script.calls, c.calls);
        EXPECT_EQ(fake.script.callsInTransaction, 0);
        const bool approved = c.refunds;
        EXPECT_EQ(db::scalar(conn(), "select SH from XTD_ZB where ID=:id", {{"id", id}}).toString(), approved ? "T" : "F");
        EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM='Y1' and SCPH='B1' and RKPH='R1'").toDouble(),
                  approved ? 7 : 5);
        EXPECT_EQ(db::scalar(conn(), "select Status from YB_JSXX where DJLX='XTD' and DJID=:id", {{"id", id}}).toString().trimmed(),
                  c.status);
        EXPECT_EQ(db::scalar(conn(), "select ZT from XSD_WBJL where DJID=:id", {{"id", id}}).toString().trimmed(), c.leg);
        if (QString(c.vendor) == "银海" && c.refunds) {
            EXPECT_EQ(db::scalar(conn(), "select BusinessSequence from YB_JSXX where DJLX='XTD'").toString(), "M-2")
                << "the cancellation's business is kept on the return's row";
            EXPECT_EQ(fake.script.records.last().value("BusinessSequence").toString(), "M-2") << "and confirmed";
        }
        if (QString(c.status) == "1" && c.reverses) {
            EXPECT_EQ(db::scalar(conn(), "select SettlementNumber from YB_JSXX where DJLX='XTD'").toString(), "N-2");
            EXPECT_DOUBLE_EQ(db::scalar(conn(), "select GRZHYE from YB_JSXX where DJLX='XTD'").toDouble(), 12.5);
        }
        dm->Settings.InsuranceVendor.clear();
    }
}

INSTANTIATE_BOTH_KINDS(TillReturnApproveTest);
