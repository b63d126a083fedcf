// The 易联众 uploads from the windows that make them, against the client thread: the partner
// window's "医保同步" sends the listed suppliers and nothing for another kind; a loss report's
// approval whose upload the centre refuses writes nothing, the plain save sends nothing, and the
// approval goes through once the centre accepts.
#include "YB_YLZForm.h"
#include "YlzClient.h"
#include "RegionalInsurance.h"

#include "KC_BSDForm.h"
#include "Partners.h"

#include "DataModuleTest.h"
#include "TreeNodes.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Accepted by both flags, "reply" and "success". The refusal in the loss test keeps "reply" TRUE
// and turns only "success" to FALSE, so the two cases differ in that flag and the error text.
const QByteArray kAccepted = R"({"reply":"TRUE","success":"TRUE","method":"x"})";

// Runs the windows on the base fixture's data module with the 易联众 module started, while a client
// answers from the "yddjjk" folder. A test calls serve() before the click that uploads, then reads
// what arrived through sent() and client->requests().
class YlzUploadWindows : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The folder has to exist before serve() hands its path to a client.
        ASSERT_TRUE(QDir(folder.path()).mkpath("yddjjk"));
        dm->Settings.InsuranceVendor = QStringLiteral("易联众");
        RegisterRegionalInsurance();
        dm->StartInsuranceModule();
        auto* module = dynamic_cast<TFormYB_YLZ*>(dm->Insurance());
        ASSERT_NE(module, nullptr);
        // These are fields of the module object, so they can be set only once StartInsuranceModule
        // has made it.
        module->PollMs = 20;
        module->Polls = 50;
    }
    void TearDown() override
    {
        // The client goes first, while the folder it was given and the data module still stand.
        client.reset();
        // A prepare() that failed early may leave no data module to switch back.
        if (dm) {
            dm->Settings.InsuranceVendor = QStringLiteral("无");
            dm->StartInsuranceModule();
        }
        DataModuleTest::TearDown();
    }
    void serve(const QByteArray& reply)
    {
        // Without this reset, make_unique would build the new client while the old one was still
        // alive on the same folder. It also means sent() starts again from 0 after each serve().
        client.reset();
        // The reply is captured by value because the handler outlives this call's reference.
        client = std::make_unique<ylztest::Client>(QDir(folder.path()).filePath("yddjjk"),
                                                   [reply](const QByteArray&) { return reply; });
    }
    int sent() const { return client ? int(client->requests().size()) : 0; }

    std::unique_ptr<ylztest::Client> client;
};

TEST_P(YlzUploadWindows, ThePartnerWindowSendsSuppliersOnly)
{
    db::exec(conn(), "insert into BM_DWLB (BM, MC, FL, LX, QY_FLAG) values ('101', '一类', '*', 1, 'T'), "
                     "('201', '一类', '*', 2, 'T')");
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, LB, DZ, DH, LXR, QY_FLAG) values "
                     "('G01', '某供应商', 1, '101', '福州路1号', '0591-1', '王五', 'T'), "
                     "('J01', '某经销商', 2, '201', '厦门路2号', '0592-2', '赵六', 'T')");
    serve(kAccepted);
    TFormZL_WLDW w(nullptr, *dm);
    ASSERT_EQ(w.Kind(), 1);
    Q_EMIT w.tv->itemClicked(testnodes::node(w.tv, "101"), 0);
    // One row, G01, although two partners exist: J01 belongs to the other kind.
    ASSERT_EQ(w.table().rows().count(), 1);
    EXPECT_TRUE(w.btInsuranceSync->isEnabled());
    w.btInsuranceSync->click();
    ASSERT_EQ(sent(), 1) << prompter.texts().join('|').toStdString();
    const QString request = QString::fromUtf8(client->requests()[0]);
    EXPECT_TRUE(request.contains("\"method\": \"GYSXXGL\"")) << request.toStdString();
    EXPECT_TRUE(request.contains("\"gysbh0\": \"G01\"")) << request.toStdString();
    EXPECT_TRUE(request.contains("\"ckdz00\": \"福州路1号\"")) << request.toStdString();
    // Compares the whole list, so a second prompt would fail here too.
    EXPECT_EQ(prompter.texts(), QStringList{"同步医保供应商信息成功！"});
    // Distributors: nothing is sent, nothing said.
    prompter.clear();
    w.RB1Click(2);
    ASSERT_EQ(w.Kind(), 2);
    Q_EMIT w.tv->itemClicked(testnodes::node(w.tv, "201"), 0);
    // Proves J01 is listed, so the silence below comes from its kind and not from an empty table.
    ASSERT_EQ(w.table().rows().count(), 1);
    w.btInsuranceSync->click();
    // Still the client from the start of the test, so the 1 is the supplier's earlier request.
    EXPECT_EQ(sent(), 1);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    w.close();
}

TEST_P(YlzUploadWindows, ARefusedLossUploadStopsTheApproval)
{
    dm->OperatorName = "张三";
    dm->OperatorCode = "E0";
    dm->OperatorDept = "D1";
    dm->MachineCode = "01";
    dm->SessionDate = QDate(2024, 3, 1);
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
    db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '常温库', 'D1', 'T')");
    db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, QY_FLAG) values ('E0', '张三', 'D1', 'T')");
    db::exec(conn(), "insert into BM_YP (BM, MC, TYMC, JP, QY_FLAG, YXQX, CB_FLAG, JJ) values "
                     "('Y2', '阿司匹林肠溶片', '阿司匹林', 'ASPL', 'T', 0, 'M', 5)");
    // Stock of 10 at a cost of 5 gives the amount 50. The report below writes off 2 of them.
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH) "
                     "values ('D1', 'K1', '常温库', 'Y2', '', '', 10, 10, 50, 5, '')");
    inventory::TFormKC_BSD w(nullptr, *dm, false);
    w.Edit_ID->setText("U1");
    // setText does not move the focus, so the exit handler is called by hand.
    w.Edit_IDExit();
    auto* model = w.grid().view()->model();
    model->setData(model->index(0, w.document().lines().columnIndex("YPBM")), "Y2", Qt::EditRole);
    model->setData(model->index(0, w.document().lines().columnIndex("SL")), "2", Qt::EditRole);

    serve(R"({"reply":"TRUE","success":"FALSE","error":"药品未备案"})");
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(prompter.texts(), QStringList{"同步报损单失败,原因：药品未备案"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BSD_ZB").toInt(), 0) << "a refusal writes nothing";
    // Still the full 10: the refused report has not taken its 2 off.
    EXPECT_EQ(db::scalar(conn(), "select KYSL from KC_KCDTB where YPBM='Y2'").toDouble(), 10);
    const QString request = QString::fromUtf8(client->requests()[0]);
    // The report's number U1 travels with the prefix "BS-".
    EXPECT_TRUE(request.contains("\"sydjh0\": \"BS-U1\"")) << request.toStdString();
    // The closing quote matters: it matches the TYMC 阿司匹林 but not the longer MC 阿司匹林肠溶片.
    EXPECT_TRUE(request.contains("\"bzmc00\": \"阿司匹林\"")) << request.toStdString();

    // The plain save sends nothing.
    w.tbSaveClick();
    EXPECT_EQ(sent(), 1);
    // The report now exists for the first time, stored with SH "F"; the second approval below
    // starts from this row and turns it to "T".
    EXPECT_EQ(db::scalar(conn(), "select SH from BSD_ZB where ID='U1'").toString(), "F");

    serve(kAccepted);
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(sent(), 1) << "the new client has seen one request";
    EXPECT_EQ(db::scalar(conn(), "select SH from BSD_ZB where ID='U1'").toString(), "T")
        << prompter.texts().join('|').toStdString();
}

// A TEST_P body runs only through an instantiation of its suite.
INSTANTIATE_BOTH_KINDS(YlzUploadWindows);

}  // namespace
