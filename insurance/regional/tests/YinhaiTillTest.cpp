// The 银海 module at the till against the stand-in server, on both kinds: a sale settled at the
// insurer by its checkout and left unsaved (a new sale, the window closed) has its business
// revoked once and its record reversed; a refused revocation leaves the record pending; a sale
// approved, or undone already by the checkout, is left alone.
#include "YinhaiStandIn.h"
#include "XS_XSD_POSForm.h"

#include "CheckoutMethods.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"

#include <QDateTime>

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
        dm->BillRights = "'XSD1','XSD2','XSD5'";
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
        EXPECT_EQ(revocations(), c.revoked);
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
