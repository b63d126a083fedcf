// The 银海 module at the till against the stand-in server, on both kinds: the cashier's walk by keys
// (the card key, F4 in the payment dialog, the save) on a new set; a sale settled at the
// insurer by its checkout and left unsaved (a new sale, the window closed) has its business
// revoked once and its record reversed; a refused revocation leaves the record pending; a sale
// approved, or undone already by the checkout, is left alone.
#include "YinhaiStandIn.h"
#include "XS_XSD_POSForm.h"

#include "AssignJE2Form.h"
#include "CheckoutMethods.h"
#include "DataModuleTest.h"
#include "InsuranceJournal.h"
#include "Modal.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "print/CurrentPrinter.h"
#include "ui/DataGrid.h"

#include <QDateTime>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using yinhaitest::InPlace;
using yinhaitest::Script;

namespace {

class YinhaiTill : public testkit::DataModuleTest {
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
        dm->Settings.JSFS = "01";
        dm->Settings.DEFAULT_KH = "K1";
        dm->DeptRights = "'S1'";
        dm->BillRights = "'XSD1','XSD2','XSD5','XSD6'";
        dm->OtherRights = "'HY_SG','CanUsePFJ','POS_DeleteYP','SJTZ','JETJ','HY_SEE','SEE_ALL_DJ'";
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, YINFYE, LJXF, LJJF, SYJF, DXJF) values "
            "('K1', '甲客户', 4, 'T', 'S1', 0, 0, 0, 0, 0)");
        InsertCheckoutMethods(conn());
        sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, LB, JLDW, YBBM, JXBM) "
            "values ('Y1', '阿莫西林', 'AMXL', 'T', 15, 4, 0, 10, 'A', 'T', 'T', 'F', '01', '盒', 'YB1', '01')");
        InsuranceModules::Register(QStringLiteral("银海"), [this] { return std::make_unique<TFormYB_Yinhai>(*dm); });
        dm->Settings.InsuranceVendor = QStringLiteral("银海");
        dm->StartInsuranceModule();
        ASSERT_NE(dynamic_cast<TFormYB_Yinhai*>(dm->Insurance()), nullptr);
    }
    void TearDown() override
    {
        testkit::cancelPendingModals();
        if (dm)
            dm->Settings.InsuranceVendor.clear();
        DataModuleTest::TearDown();
        InsuranceModules::Unregister(QStringLiteral("银海"));
    }
    db::Connection& conn() { return dm->MainConnection; }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {}) { db::exec(conn(), statement, params); }
    QString value(const QString& statement) { return db::scalar(conn(), statement).toString().trimmed(); }
    int revocations() const
    {
        int n = 0;
        for (const QString& c : script.calls)
            n += c.startsWith(QLatin1String("cancel:")) ? 1 : 0;
        return n;
    }
    // The sale as the checkout's OK and a failed save leave it: stored unapproved, its record
    // committed pending with the business the insurer answered.
    void settledSale(const char* approved, const char* status)
    {
        sql("insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, JBRBM, SH, YJS) values "
            "('S-1', :rq, 'K1', '甲客户', 'S1', 'E0', :sh, 30)",
            {{"rq", QDateTime::currentDateTime()}, {"sh", QString::fromLatin1(approved)}});
        sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, DJ, SL, HJ) values ('S-1', 1, 1, 'Y1', '阿莫西林', 15, 2, 30)");
        sql("insert into YB_JSXX (DJLX, DJID, OS, BMBM, Status, BusinessSequence, BusinessValidate, TCZF, GRZF) values "
            "('XSD', 'S-1', 1, 'S1', :st, 'SEQ-1', 'VAL-1', 10, 5)",
            {{"st", QString::fromLatin1(status)}});
    }

    Script script;
    InPlace inPlace{script};
};

// The cashier's walk on a new set: a medicine scanned by its short name, the card key (F12) reads
// the card and names the holder, F9 opens the payment dialog, F4 there settles "48" at the insurer
// and pays the insured share, F1 confirms and the sale is saved. The sale's record keeps the
// insurer's numbers and shares, nothing is revoked, no outside leg is left for the posting to
// reconcile and the start of the next day lists nothing unfinished.
TEST_P(YinhaiTill, TheCashierReadsTheCardPaysByF4AndSaves)
{
    sql("insert into YB_YPXX (ID, YbCode, YbName) values ('1', 'YB1', '阿莫西林胶囊')");
    sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ) values "
        "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 5, 5, 0, 20, 4)");
    const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"yes\" ?>");
    script.answers["03"] = decl + QStringLiteral("<output><aac001>P001</aac001><aac003>李四</aac003><yac005>C-77</yac005>"
                                                 "<akc087>100</akc087><yab139>4201</yab139></output>");
    script.answers["48"] = decl + QStringLiteral("<output><akc190>VIS1</akc190><yka103>JS1</yka103><yka248>6</yka248>"
                                                 "<yka065>5</yka065><yka056>4</yka056><akc087>95</akc087></output>");
    script.sequence = QStringLiteral("SEQ-48");
    script.validate = QStringLiteral("VAL-48");
    settlement::RegisterCheckoutPayment();  // the real payment dialog
    const auto unregister = qScopeGuard([] { Pickers::Unregister(QStringLiteral("TFormAssignJE2")); });
    const QString receipt = folder.path() + "/receipt.pdf";
    report::CurrentPrinter().outputFile = receipt;

    auto w = std::make_unique<TFormXS_XSD_POS>(nullptr, *dm);
    till::TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    const QString id = f.document().currentId();
    ASSERT_FALSE(id.isEmpty());
    f.Edit_Codebar->setFocus();
    f.Edit_Codebar->setText("AMXL");
    QTest::keyClick(f.Edit_Codebar, Qt::Key_Return);
    ASSERT_EQ(f.document().lines().value(0, "YPBM").toString().trimmed(), "Y1") << prompter.texts().join('|').toStdString();

    prompter.clear();
    f.grid().view()->setFocus();
    QTest::keyClick(f.grid().view(), Qt::Key_F12);
    EXPECT_EQ(prompter.texts(), QStringList{"持卡人姓名：李四\r账户余额：100"});
    EXPECT_EQ(dm->InsuredPerson.PersonCode, "P001");
    EXPECT_EQ(f.stGRZHYE->text(), "100.00");

    prompter.clear();
    QString paid;
    bool shown = false;
    testkit::onNextModal([&](QWidget* d) {
        auto* pay = qobject_cast<TFormAssignJE2*>(d);
        if (!pay) {
            ADD_FAILURE() << "not the payment dialog: " << d->windowTitle().toStdString();
            return;
        }
        shown = true;
        QTableView* grid = pay->DBGridEh1->view();
        QTest::keyClick(grid, Qt::Key_F4);
        QStringList lines;
        RowSet& methods = f.document().side(0);  // the payment lines the dialog fills
        for (int r = 0; r < methods.count(); ++r)
            if (!methods.value(r, "SK").isNull() && methods.value(r, "SK").toDouble() != 0)
                lines << methods.value(r, "BM").toString().trimmed() + "=" + QString::number(methods.value(r, "SK").toDouble());
        paid = lines.join(", ");
        QTest::keyClick(grid, Qt::Key_F1);
        if (d->isVisible())
            QTest::keyClick(grid, Qt::Key_Escape);
    });
    QTest::keyClick(f.grid().view(), Qt::Key_F9);
    report::CurrentPrinter() = report::PrinterChoice();
    ASSERT_TRUE(shown) << prompter.texts().join('|').toStdString() << " / " << script.calls.join(',').toStdString();
    EXPECT_EQ(paid, "01=4, 04=11");
    EXPECT_EQ(value("select SH from XSD_ZB where ID='" + id + "'"), "T") << prompter.texts().join('|').toStdString();
    EXPECT_EQ(script.calls.filter("call:"), (QStringList{"call:03", "call:48"}));
    EXPECT_EQ(script.calls.filter("cancel:"), QStringList{}) << "the saved sale's business stands";
    EXPECT_TRUE(script.inputOf("48").contains("<aac001>P001</aac001>"));
    EXPECT_TRUE(script.inputOf("48").contains("<yka002>YB1</yka002><yka003>阿莫西林胶囊</yka003>"));

    const auto stored = [&](const char* column) {
        return db::scalar(conn(), QString("select %1 from YB_JSXX where DJLX='XSD' and DJID=:id").arg(column), {{"id", id}});
    };
    EXPECT_EQ(stored("SettlementNumber").toString().trimmed(), "JS1");
    EXPECT_EQ(stored("VisitNumber").toString().trimmed(), "VIS1");
    EXPECT_EQ(stored("BusinessSequence").toString().trimmed(), "SEQ-48");
    EXPECT_EQ(stored("BusinessValidate").toString().trimmed(), "VAL-48");
    EXPECT_EQ(stored("PersonCode").toString().trimmed(), "P001");
    EXPECT_DOUBLE_EQ(stored("TCZF").toDouble(), 6);
    EXPECT_DOUBLE_EQ(stored("GRZF").toDouble(), 5);
    EXPECT_DOUBLE_EQ(stored("ZFZF").toDouble(), 4);
    EXPECT_DOUBLE_EQ(stored("GRZHYE").toDouble(), 95);
    EXPECT_NE(stored("Status").toString().trimmed(), "2");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_WBJL where DJID=:id", {{"id", id}}).toInt(), 0)
        << "settled by the checkout: no outside leg for the posting";
    EXPECT_TRUE(documents::InsuranceJournal::Unreconciled(conn()).isEmpty());

    // Leaving the saved sale gives nothing back.
    w->reject();
    EXPECT_EQ(script.calls.filter("cancel:"), QStringList{});
}

TEST_P(YinhaiTill, ASettledSaleLeftUnsavedIsRevokedOnce)
{
    struct Case {
        const char* name;
        const char* approved;
        const char* status;
        bool refused;
        bool byNewSale;  // else the window is closed
        int revoked;
        const char* after;
    };
    const Case cases[] = {
        {"a new sale", "F", "0", false, true, 1, "2"},
        {"the window closed", "F", "0", false, false, 1, "2"},
        {"the revocation refused", "F", "0", true, true, 1, "0"},
        {"the sale approved", "T", "0", false, true, 0, "0"},
        {"undone by the checkout already", "F", "2", false, false, 0, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("delete from XSD_ZB");
        sql("delete from XSD_MX");
        sql("delete from YB_JSXX");
        script.calls.clear();
        script.refused.clear();
        if (c.refused)
            script.refused["cancel"] = QStringLiteral("业务已结算");
        settledSale(c.approved, c.status);
        prompter.clear();
        {
            std::unique_ptr<TFormXS_XSD_POS> w(TFormXS_XSD_POS::CreateWithID(nullptr, *dm, "S-1"));
            till::TTillSaleFrame& f = w->sale();
            ASSERT_EQ(f.document().currentId(), "S-1") << prompter.texts().join(u'|').toStdString();
            if (c.byNewSale)
                f.NewSaleNumber();
            else
                prompter.answerYes();  // leaving the stored sale unsaved
            w->reject();  // after a new sale, a second leaving gives back nothing more
            EXPECT_EQ(w->result(), QDialog::Rejected);
        }
        EXPECT_EQ(revocations(), c.revoked) << prompter.texts().join('|').toStdString() << " / "
                                            << script.calls.join(',').toStdString();
        if (c.revoked) {
            EXPECT_EQ(script.calls.filter("cancel:").value(0), "cancel:SEQ-1");
        }
        EXPECT_EQ(value("select Status from YB_JSXX where DJLX='XSD' and DJID='S-1'"), c.after);
        if (c.refused) {
            EXPECT_TRUE(prompter.texts().join('|').contains("业务已结算")) << prompter.texts().join('|').toStdString();
        }
    }
}

}  // namespace

INSTANTIATE_BOTH_KINDS(YinhaiTill);
