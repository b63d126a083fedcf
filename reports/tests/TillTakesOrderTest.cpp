// The till's 接单 with the real online-order picker: the store's pushed orders listed, one
// accepted, fetched, confirmed and put on the sale's lines.
#include "CX_WD_XDDForm.h"
#include "ReportWindows.h"

#include "TillOnlineOrder.h"
#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "FakeWebPeer.h"
#include "Modal.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "report/ResultTable.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>

namespace {

using till::TTillSaleFrame;

// Store S1 with Y1 in stock (5 of batch B1); the cloud is the fake peer.
class TillTakesOrderTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        // The session day is today, while the scripted orders are dated 2026-01-02. The peer
        // answers with them whatever day is asked for, so the test does not age.
        dm->SessionDate = QDate::currentDate();
        dm->DeptRights = "'S1'";
        dm->BillRights = "'XSD1','XSD2','XSD5'";
        dm->OtherRights = "'POS_SEE_KCSL','HY_SG','CanUsePFJ','CanLowPrice','POS_DeleteYP','SJTZ','YPTZ','JETJ'";
        dm->Settings.DEFAULT_KH = "K1";
        dm->Settings.EnterpriseId = "ent9";
        // The name 一店 is stored only here and must reach the picker's caption by way of the till's
        // department.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        db::exec(conn(), "insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', '')");
        // LSJ 15 and ZDJ 12 both differ from the order's price of 13.5, so the check on DJ can
        // tell which price the line took.
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, GG, QY_FLAG, LSJ, ZDJ, JJ, RT, MJSL, JXQX, CB_FLAG, DZ_FLAG, JF_FLAG, "
                         "ZP_FLAG, LB, HWBH) values "
                         "('Y1', '阿莫西林', '6901', '0.25g', 'T', 15, 12, 4, 0, 10, 30, 'A', 'T', 'T', 'F', '01', 'A-1')");
        // The order names no batch, so the B1 expected on the sale's line can come only from this
        // stock. Its 5 pieces cover the 2 ordered, and one line is enough.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, JCSL, KYSL, YDSL, CBJJ, YXQZ, HWBH) "
                         "values ('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 5, 0, 5, 0, 3, '2027-05-01 00:00:00', '')");
        useFakeCloud(peer);
        // Registers the real picker, which the handler in the test insists on by its type.
        // TearDown takes the entries out again.
        RegisterReportWindows();
    }
    void TearDown() override
    {
        for (const char* p : {"TFormCX_JSLC", "TFormCX_TXLC", "TFormCX_RKD", "TFormCX_WD_XDD"})
            Pickers::Unregister(p);
        DataModuleTest::TearDown();
    }
    QStringList requested() const
    {
        // Keeps the order in which the requests arrived, which the test compares as a sequence.
        QStringList paths;
        for (const auto& r : peer.requests())
            paths << r.path;
        return paths;
    }
    testkit::FakeWebPeer peer;
};

}  // namespace

// 接单 lists the department's pushed orders; the second is accepted (Yes), fetched by its number
// and platform, confirmed, and its products become the sale's lines.
TEST_P(TillTakesOrderTest, TheTillTakesTheChosenOrder)
{
    peer.answerJson("/api/store/GetPushOrders", R"({"retcode":"1","retdata":[
        {"order_date":"2026-01-02 09:00","order_id":"A1","total":30,"platform":"饿了么"},
        {"order_date":"2026-01-02 10:00","order_id":"B2","total":27,"platform":"美团"}]})");
    // The product code matches the BM of the seeded medicine; that is how the fetched product
    // finds its catalogue entry and stock.
    peer.answerJson("/api/store/GetOrder", R"({"retcode":"1","bill":{"products":[{"product_code":"Y1","quantity":2,"price":13.5}]}})");
    auto f = std::make_unique<TTillSaleFrame>(nullptr, *dm);
    // The frame is never shown and no focus moves, so the handlers for leaving the number box and
    // choosing a department are called by hand. Both are settled before the order is taken.
    f->Edit_ID->setText("O1");
    f->Edit_IDExit();
    f->cbBM->setCurrentIndex(f->cbBM->findData("S1"));
    f->DepartmentChosen();
    // Messages from the setup are dropped so that the later check sees just the question about
    // taking the order. The Yes has to be queued before the picker opens.
    prompter.clear();
    prompter.answerYes();

    QStringList listed;
    QString caption;
    // Installed before the click below, which does not return until the picker has closed.
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormCX_WD_XDD*>(m);
        if (!w) {
            m->close();
            return;
        }
        caption = w->windowTitle();
        for (int r = 0; r < w->orders().count(); ++r)
            listed << w->orders().value(r, "ID").toString();
        QTableView* v = w->DBGridEh1->view();
        v->setFocus();
        // The list opens on its first row, so one step down makes B2 the current order.
        QTest::keyClick(v, Qt::Key_Down);
        QTest::keyClick(v, Qt::Key_Return, Qt::ControlModifier);
        // If the choice did not close the picker, it is closed here and the checks below fail,
        // instead of the test waiting forever.
        if (w->isVisible())
            w->reject();
    });
    f->tbTakeOrderClick();
    testkit::cancelPendingModals();
    EXPECT_EQ(caption, "网店接单 (一店)");
    EXPECT_EQ(listed, (QStringList{"A1", "B2"}));
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要接单吗?"});
    // The order matters: the order is fetched before it is confirmed to the platform, and the list
    // is requested once.
    EXPECT_EQ(requested(), (QStringList{"/api/store/GetPushOrders", "/api/store/GetOrder", "/api/store/OrderConfirm"}));
    const QUrlQuery q(peer.requests().value(1).query);
    EXPECT_EQ(q.queryItemValue("order_id"), "B2");
    // Fully decoded, so that percent-encoding of the Chinese name does not enter the comparison.
    EXPECT_EQ(q.queryItemValue("platform", QUrl::FullyDecoded), "美团");
    // The sale keeps where it came from as platform, underscore and order number.
    EXPECT_EQ(f->document().headerValue("ID_DHD").toString(), "美团_B2");
    const RowSet& l = f->document().lines();
    ASSERT_GE(l.count(), 1);
    EXPECT_EQ(l.value(0, "YPBM").toString(), "Y1");
    EXPECT_EQ(l.value(0, "SCPH").toString(), "B1");
    // Quantity and price come from the fetched order: 2 at 13.5 make the 27 that the list
    // announced as its total.
    EXPECT_DOUBLE_EQ(l.value(0, "SL").toDouble(), 2);
    EXPECT_DOUBLE_EQ(l.value(0, "DJ").toDouble(), 13.5);
}

INSTANTIATE_BOTH_KINDS(TillTakesOrderTest);
