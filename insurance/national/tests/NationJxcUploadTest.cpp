// The invoicing upload window "进销存上传" on each kind against the Ferrox stand-in: which route
// and message each button takes by district (the platform's own transactions, the Dispatcher's
// actions, 广州's helper), the result boxes, the stock changes summed and stopped at the first
// error, the deletion, the status page's buttons and its correction of a line's upload mark, and
// the hourly switch in Default.ini.
#include "NationFixture.h"
#include "YB_JxcUploadForm.h"
#include "YB_NationService.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// The seeded stocktake and transfer bills are dated this day at 10:00, the session date is set to
// it, and the window opens its date picker on it, so a click without touching the dates covers
// them. The text 2026-03-05 expected as begin_date has to change along with it.
const QDate kDay(2026, 3, 5);

// Seeds one small pharmacy, then opens the window on a service whose messages end in the peer. The
// tests judge a click by three traces: the requests the peer recorded, the texts the prompter
// showed, and the yb_upload marks left in the tables.
class JxcUpload : public NationOnBothKinds {
protected:
    // The base runs first because dm and its connection are used straight after it. The window and
    // the service read what is set here, so a test that needs another setting changes it before
    // open().
    void prepare() override
    {
        NationOnBothKinds::prepare();
        dm->LoginName = QStringLiteral("zhangsan");
        dm->DeptRights = QStringLiteral("'01','02'");
        dm->SessionDate = kDay;
        dm->Settings.InsuranceVendor = QStringLiteral("国家医保");
        province = std::make_shared<RecordingProvince>();
        service = std::make_unique<TYB_NationService>(*dm, province);
        service->Api->SignNo = QStringLiteral("S1");
        db::Connection& c = dm->MainConnection;
        const QDateTime at(kDay, QTime(10, 0));
        // These are the two departments named in DeptRights, so both ends of transfer D1 lie
        // within the user's rights.
        db::exec(c, "insert into BM_BM (BM, MC, CC, QY_FLAG) values ('01', 'a', 1, 'T'), ('02', 'b', 1, 'T')");
        db::exec(c, "insert into BM_YP (BM, MC, YBBM, QY_FLAG, LSJ, BZGG, YPLX) values ('YP1', 'A', 'X1', 'T', 12.5, "
                    "'10', 'X')");
        db::exec(c, "insert into YB_YPXX (ID, YbCode, YbType) values ('1', 'X1', '101')");
        db::exec(c, "insert into PDD_ZB (ID, RQ, SH, BMBM, JBRMC) values ('P1', :rq, 'T', '01', 'z')", {{"rq", at}});
        // One stocktake bill carries both kinds of change: +2 is a gain and -3 is a loss, and each
        // goes out as a record of its own.
        db::exec(c, "insert into PDD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, yb_upload) values "
                    "('P1', 1, 1, 'YP1', 'A', 2, 1, 0), ('P1', 2, 2, 'YP1', 'A', -3, 1, 0)");
        db::exec(c, "insert into DBD_ZB (ID, RQ, SH, DCBMBM, DRBMBM, JBRMC) values ('D1', :rq, 'T', '01', '02', 'z')",
                 {{"rq", at}});
        // A single line moving 5 from 01 to 02 gives two records, one for each end, so its mark
        // has to tell more than sent or not sent.
        db::exec(c, "insert into DBD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, yb_upload) values "
                    "('D1', 1, 1, 'YP1', 'A', 5, 1, 0)");
        db::exec(c, "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, yb_upload) values "
                    "('S1', 1, 1, 'YP1', 'A', 1, 1, 0), ('S1', 2, 2, 'YP1', 'A', 1, 1, 1)");
    }
    // The window holds a plain pointer to the service, so it goes first. The service was built on
    // dm, so it goes before the base is torn down.
    void TearDown() override
    {
        window.reset();
        service.reset();
        NationOnBothKinds::TearDown();
    }
    // Replaces the window held so far, so a reference from an earlier call dangles once this
    // returns. Take a new one each time.
    TFormYB_JxcUpload& open()
    {
        window = std::make_unique<TFormYB_JxcUpload>(nullptr, *dm);
        window->setService(service.get());
        return *window;
    }
    // The table name is put into the text because SQL cannot bind one; the key values are bound.
    int flag(const char* table, const char* id, int xh)
    {
        return db::scalar(dm->MainConnection, QStringLiteral("select yb_upload from %1 where ID=:id and XH=:xh").arg(table),
                          {{"id", QString::fromLatin1(id)}, {"xh", xh}})
            .toInt();
    }
    // Leaves out 9001 and the messages ending in /Init, so a test sees the requests a button
    // caused and not the start of a session. The order of arrival is kept.
    QStringList names() const
    {
        QStringList out;
        for (const testkit::NationRequest& r : peer.requests())
            if (r.name != QLatin1String("9001") && !r.name.endsWith(QLatin1String("/Init")))
                out << r.name;
        return out;
    }
    std::shared_ptr<RecordingProvince> province;
    std::unique_ptr<TYB_NationService> service;
    std::unique_ptr<TFormYB_JxcUpload> window;
};

}  // namespace

TEST_P(JxcUpload, EachButtonTakesItsRouteByDistrictAndShowsItsResult)
{
    struct Case {
        const char* district;
        // A function and not a pointer, because the window is built anew for each case and a
        // stored button would belong to the previous one.
        std::function<QPushButton*(TFormYB_JxcUpload&)> button;
        bool asks;            // "您确信要上传数据吗？" first
        // An empty text means that no Dispatcher upload may be seen.
        const char* request;  // the request the stand-in sees
        const char* billMode; // the Dispatcher's bill_mode, when it is one
        // nullptr leaves the last text unchecked; at least one text must still have been shown.
        const char* box;      // the last box
    };
    const QList<Case> cases = {
        {"浙江", [](TFormYB_JxcUpload& w) { return w.BtnSalesOutUpload; }, true, "MiBusinessService/UploadPssInfo", "XSD", "上传成功！"},
        {"浙江", [](TFormYB_JxcUpload& w) { return w.BtnSalesReturnUpload; }, true, "MiBusinessService/UploadPssInfo", "XTD", "上传成功！"},
        {"浙江", [](TFormYB_JxcUpload& w) { return w.BtnPurchaseInUpload; }, true, "MiBusinessService/UploadPssInfo", "RKD", "上传成功！"},
        {"浙江", [](TFormYB_JxcUpload& w) { return w.BtnPurchaseReturnUpload; }, true, "MiBusinessService/UploadPssInfo", "THD", "上传成功！"},
        {"浙江", [](TFormYB_JxcUpload& w) { return w.BtnUploadAll; }, true, "MiBusinessService/UploadPssInfo", "all", "上传成功！"},
        {"湖北", [](TFormYB_JxcUpload& w) { return w.BtnCurrentStockUpload; }, true, "MiBusinessService/UploadPssInfo", "Stock", "上传成功！"},
        {"浙江", [](TFormYB_JxcUpload& w) { return w.BtnUploadUDI; }, true, "MiAssistant/UdiUpload", "", "上传成功！"},
        {"浙江", [](TFormYB_JxcUpload& w) { return w.BtnBeginStockUpload; }, false, "", "", "上传完成"},
        {"浙江", [](TFormYB_JxcUpload& w) { return w.BtnBaseInfoUpload; }, false, "3500", "", nullptr},
        // 广州 purchases go to the province's own message: nothing to send here is said so.
        {"广州", [](TFormYB_JxcUpload& w) { return w.BtnPurchaseInUpload; }, false, "", "", "无符合条件的数据"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.district) + " " + c.request + " " + c.billMode);
        dm->Settings.YB_District = QString::fromUtf8(c.district);
        TFormYB_JxcUpload& w = open();
        // Cleared after opening, so whatever the opening itself sent or showed is not counted for
        // the click.
        peer.clear();
        prompter.clear();
        // A Yes is queued only where a question is expected.
        if (c.asks)
            prompter.answerYes();
        c.button(w)->click();
        const QStringList sent = names();
        if (*c.request) {
            ASSERT_TRUE(sent.contains(QLatin1String(c.request))) << sent.join(",").toStdString();
            if (*c.billMode) {
                const auto requests = peer.requestsFor(QLatin1String(c.request));
                EXPECT_EQ(requests.last().message.value("bill_mode").toString(), QLatin1String(c.billMode));
                // No department was chosen, so the window's "%" goes out.
                EXPECT_EQ(requests.last().message.value("dept_id").toString(), "%");
                EXPECT_EQ(requests.last().message.value("begin_date").toString(), "2026-03-05");
            }
        } else {
            // Only the Dispatcher's route is ruled out here; another message would not fail the
            // case.
            EXPECT_FALSE(sent.contains("MiBusinessService/UploadPssInfo")) << sent.join(",").toStdString();
        }
        // Stops the test before first() and last() are called on an empty list.
        ASSERT_FALSE(prompter.texts().isEmpty());
        if (c.asks) {
            EXPECT_EQ(prompter.texts().first(), QStringLiteral("您确信要上传数据吗？"));
        }
        if (c.box) {
            EXPECT_EQ(prompter.texts().last(), QString::fromUtf8(c.box)) << prompter.texts().join("|").toStdString();
        }
    }

    // The Dispatcher's refusal shows its message; a No sends nothing.
    dm->Settings.YB_District = QStringLiteral("浙江");
    // The last case left the district at 广州, whose purchases take another route, so the window is
    // opened again under 浙江.
    TFormYB_JxcUpload& w = open();
    peer.answer("MiBusinessService/UploadPssInfo", NationReply::refused(QStringLiteral("单据不存在")));
    prompter.clear();
    prompter.answerYes();
    w.BtnSalesOutUpload->click();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("单据不存在"));
    // Drops the refused request above, so the emptiness checked next speaks of the No alone.
    peer.clear();
    prompter.answerNo();
    w.BtnSalesOutUpload->click();
    EXPECT_TRUE(peer.requestsFor("MiBusinessService/UploadPssInfo").isEmpty());
}

TEST_P(JxcUpload, StockChangesAreSummedOverBothTransferDirectionsAndTheFirstErrorStops)
{
    TFormYB_JxcUpload& w = open();
    prompter.clear();
    w.BtnChangeStockUpload->click();
    // The transfer out (01) and in (02, also permitted under "%"), the gain and the loss.
    EXPECT_EQ(peer.requestsFor("3502").size(), 4);
    // The four kinds share one closing box: 1 out + 1 in + 1 gain + 1 loss = 4.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("上传完成,共上传 4 条记录")});
    // The line reaches 3 only after both directions have gone out.
    EXPECT_EQ(flag("DBD_MX", "D1", 1), 3);
    prompter.clear();
    // With the lines marked there is nothing left to send, and the box then carries no count.
    w.BtnChangeStockUpload->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("上传完成")});

    // Without unmarking the lines the run would have nothing to send, and the refusal would never
    // be met.
    db::exec(dm->MainConnection, "update PDD_MX set yb_upload=0");
    db::exec(dm->MainConnection, "update DBD_MX set yb_upload=0");
    peer.clear();
    peer.answer("3502", NationReply::refused(QStringLiteral("库存不足")));
    prompter.clear();
    w.BtnChangeStockUpload->click();
    EXPECT_EQ(peer.requestsFor("3502").size(), 1);  // the first kind's refusal ends the run
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("上传失败，库存不足")});
}

TEST_P(JxcUpload, TheDeletionNeedsItsBatchNumberAndSendsTheChosenType)
{
    TFormYB_JxcUpload& w = open();
    // The batch number is still empty, so the click must end at the box, before any request.
    w.BtnDelete->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[批次流水号]!")});
    EXPECT_TRUE(peer.requestsFor("3507").isEmpty());
    w.EdtBatchNo->setText("B1");
    w.RadioButton3->setChecked(true);
    prompter.clear();
    w.BtnDelete->click();
    // Exactly one, which also shows that the first click added nothing.
    ASSERT_EQ(peer.requestsFor("3507").size(), 1);
    const QJsonObject data = peer.requestsFor("3507").first().message.value("input").toObject().value("data").toObject();
    EXPECT_EQ(data.value("fixmedins_bchno").toString(), "B1");
    EXPECT_EQ(data.value("inv_data_type").toString(), "3");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("删除成功")});
    peer.answer("3507", NationReply::refused(QStringLiteral("批次不存在")));
    prompter.clear();
    w.BtnDelete->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("删除失败，批次不存在")});
}

TEST_P(JxcUpload, TheStatusPageListsCorrectsAMarkBothWaysAndKeepsItsButtonRule)
{
    TFormYB_JxcUpload& w = open();
    // Defaults: 销售出库单, 未上传: 上传 and 补传 on, 删除上传 off.
    EXPECT_EQ(w.SelectedBillKind(), "XSD");
    EXPECT_TRUE(w.BtnUpload->isEnabled());
    EXPECT_TRUE(w.BtnReUpload->isEnabled());
    EXPECT_FALSE(w.BtnRemove->isEnabled());
    // click() runs the handlers as a user's click does, and these decide which buttons are on.
    w.RadioGroup1->button(0)->click();
    EXPECT_FALSE(w.BtnReUpload->isEnabled());
    w.RadioGroup2->button(2)->click();
    EXPECT_FALSE(w.BtnUpload->isEnabled());
    EXPECT_TRUE(w.BtnRemove->isEnabled());
    // click() on a disabled button does nothing in Qt. The choices are moved away from the pair
    // that switched 上传 off, or the clicks on the empty list would prove nothing.
    w.RadioGroup1->button(2)->click();
    w.RadioGroup2->button(0)->click();

    // 上传 and 补传 on an empty list do nothing.
    w.BtnUpload->click();
    w.BtnReUpload->click();
    EXPECT_TRUE(peer.requestsFor("MiBusinessService/UploadPssInfo").isEmpty());

    peer.answer("MiBusinessService/GetUploadedInfo",
                NationReply::output(QJsonArray{QJsonObject{{"ID", "S1"}, {"XH", 1}, {"is_upload", 0}, {"YPMC", "A"}},
                                               QJsonObject{{"ID", "S1"}, {"XH", 2}, {"is_upload", 1}, {"YPMC", "A"}}}));
    w.BtnGetUploadedInfo->click();
    // Stops here if the list was not filled, since the steps below select rows 0 and 1.
    ASSERT_EQ(w.CdsUploadInfo().count(), 2) << prompter.texts().join("|").toStdString();
    // Sent while the first choice of RadioGroup2 is on.
    EXPECT_EQ(peer.requestsFor("MiBusinessService/GetUploadedInfo").last().message.value("is_upload").toString(), "-1");
    w.setCurrentUploadRow(0);
    // The list comes from the scripted reply but the correction is written to XSD_MX: row 0 goes
    // from 0 to 1, and row 1 below from 1 to 0.
    w.BtnSwitch->click();
    EXPECT_EQ(flag("XSD_MX", "S1", 1), 1);
    w.setCurrentUploadRow(1);
    w.BtnSwitch->click();
    EXPECT_EQ(flag("XSD_MX", "S1", 2), 0);

    // 补传 sends the row's document as XSD2RKD.
    w.RadioGroup2->button(1)->click();
    prompter.clear();
    prompter.answerYes();
    w.setCurrentUploadRow(0);
    w.BtnReUpload->click();
    const auto uploads = peer.requestsFor("MiBusinessService/UploadPssInfo");
    // One request in all, so neither the empty-list clicks nor the two corrections uploaded
    // anything.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().message.value("bill_mode").toString(), "XSD2RKD");
    EXPECT_EQ(uploads.first().message.value("bill_no").toString(), "S1");

    // A refused status query shows its message and leaves the list empty.
    peer.answer("MiBusinessService/GetUploadedInfo", NationReply::refused(QStringLiteral("服务未启动")));
    prompter.clear();
    w.BtnGetUploadedInfo->click();
    // The two rows listed before must be gone, so old rows cannot be taken for the answer to the
    // refused query.
    EXPECT_EQ(w.CdsUploadInfo().count(), 0);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("服务未启动")});
    // The grid has to be usable again after a failed query too.
    EXPECT_TRUE(w.DBGridEh1->isEnabled());
}

TEST_P(JxcUpload, TheHourlySwitchIsReadOnOpeningAndWrittenOnClosing)
{
    // Written before open(), because the window reads the switch while opening.
    dm->IniDefault->WriteBool("JxcUpload", "AutoUpload", true);
    TFormYB_JxcUpload& w = open();
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_EQ(w.departmentCode(), "%");
    EXPECT_EQ(w.DateTimePicker1->date(), kDay);
    w.CheckBox1->setChecked(false);
    w.reject();
    // The default passed is true, so false can only have come from the value written on closing.
    EXPECT_FALSE(dm->IniDefault->ReadBool("JxcUpload", "AutoUpload", true));
}

// TEST_P bodies run only through an instantiation; this one runs them on both kinds.
INSTANTIATE_BOTH_KINDS(JxcUpload);
