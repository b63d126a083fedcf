#include "CX_DS_CKDForm.h"
#include "CX_YY_CKDForm.h"
#include "PurchaseKinds.h"
#include "UpstreamBills.h"

#include "DataModuleTest.h"
#include "FakeWebPeer.h"
#include "GoodsDocument.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

using namespace purchasing;

namespace {

// Medicines with the outside codes of each source: Y1 batch-costed with a shelf life (用友 YY-1,
// 舵手 DS-1, 时空 SP1, approval number H1 and gtin 8123456), Y2 moving average without a shelf life
// (用友 YY-2), Y3 batch-costed known to 用友 by its product code PC-3 only.
class UpstreamBillsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->SessionDate = QDate(2024, 3, 5);
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, GG, JLDW, MJSL, QY_FLAG, YXQX, CB_FLAG, JG_FLAG, RT, JJ, PFJ, "
                         "LSJ, HYJ, YYBM, DSBM, SKBM, PZWH, gtin) values "
                         "('Y1', '阿莫西林', '690001', '0.25g', '盒', 10, 'T', 24, 'A', 'T', 13, 2, 3, 5, 4, 'YY-1', "
                         "'DS-1', 'SP1', 'H1', '81234567,6900000'), "
                         "('Y2', '阿司匹林', '690002', '', '瓶', 0, 'T', 0, 'M', 'F', 9, 1, 1.5, 2, 1.8, 'YY-2', '', '', "
                         "'H2', ''), "
                         "('Y3', '板蓝根', '690003', '', '袋', 0, 'T', 12, 'A', 'F', 0, 1, 1, 1, 1, 'PC-3', '', '', "
                         "'H1', '6901111')");
        doc = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), StockInKind());
        ASSERT_EQ(doc->Load("N1"), GoodsDocument::LoadResult::Created);
        steps.placeLine = [this](int row, const RowSet& drug) {
            for (const char* price : {"PFJ", "LSJ", "HYJ"})
                doc->lines().setValue(row, price, drug.value(0, price));
            placed << drug.value(0, "BM").toString();
        };
        steps.traceCode = [this](int row, const QString& code) { codes << QString("%1:%2").arg(row).arg(code); };
    }
    UpstreamCopy copy(UpstreamSystem system, const QByteArray& json)
    {
        const QJsonArray items = QJsonDocument::fromJson(json).array();
        int row = 0;
        return CopyUpstreamItems(nullptr, *doc, system, items, row, steps);
    }
    // A line's fields as text ("-" for null).
    QString line(int row, const char* fields)
    {
        QStringList out;
        for (const QString& f : QString(fields).split(',')) {
            const QVariant v = doc->lines().value(row, f);
            if (v.isNull())
                out << "-";
            else if (v.typeId() == QMetaType::QDateTime)
                out << v.toDateTime().toString("yyyy-MM-dd");
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                out << QString::number(v.toDouble());
            else
                out << v.toString();
        }
        return out.join('/');
    }

    std::unique_ptr<GoodsDocument> doc;
    UpstreamSteps steps;
    QStringList placed, codes;
};

}  // namespace

// The replies as the services send them: nothing, a refusal, what is no JSON object, a list.
TEST_P(UpstreamBillsTest, RepliesOfTheCloudAndTheWholesaler)
{
    using S = UpstreamReply::Status;
    const struct {
        const char* reply;
        S status;
        const char* message;
        int items;
    } cases[] = {
        {"", S::Empty, "", 0},
        {" \r\n", S::Empty, "", 0},
        {R"({"retcode":"0","retmsg":"未开通此接口"})", S::Refused, "未开通此接口", 0},
        {R"({"retcode":0,"retmsg":"无权限"})", S::Refused, "无权限", 0},
        {"<html>502</html>", S::Malformed, "上游企业出库单的返回内容无法识别，未复制任何药品！", 0},
        {R"([{"bill_no":"B1"}])", S::Malformed, "上游企业出库单的返回内容无法识别，未复制任何药品！", 0},
        {R"({"retcode":"1","list":[{"bill_no":"B1"},{"bill_no":"B2"}]})", S::Items, "", 2},
        {R"({"retcode":"1"})", S::Items, "", 0},
    };
    for (const auto& c : cases) {
        const UpstreamReply r = ReadSalesOutReply(QString::fromUtf8(c.reply));
        EXPECT_EQ(r.status, c.status) << c.reply;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.reply;
        EXPECT_EQ(r.items.size(), c.items) << c.reply;
    }
    EXPECT_EQ(ReadSkBillReply(R"([{"spid":"SP1"}])").items.size(), 1);
    EXPECT_EQ(ReadSkBillReply(R"({"spid":"SP1"})").status, S::Malformed);
    EXPECT_EQ(ReadSkBillReply("").status, S::Empty);
}

// 用友软件: matched by product id or product code, batch only for batch-costed medicines, dates
// normalised only with a shelf life, the bill's price recomputed with the medicine's tax rate,
// the retail price from the bill; an item of no medicine is listed, not dropped silently.
TEST_P(UpstreamBillsTest, YonyouItemsBecomeLines)
{
    const UpstreamCopy c = copy(UpstreamSystem::Yonyou, R"([
        {"product_id":" YY-1\t","product_code":"","batch_no":" B1 ","manufacture_date":"2024-03","expires_date":"20260302",
         "quantity":"12","price":"2.5","amount":"30","retail_price":"6"},
        {"product_id":"X9","product_code":"PC-3","batch_no":"B3","manufacture_date":"2024-03-05 08:30:00",
         "expires_date":"2026/03/05","quantity":2,"price":1,"amount":2,"retail_price":1.2},
        {"product_id":"NOPE","product_code":"NONE","product_name":"未知药","quantity":"1"},
        {"product_id":"YY-2","batch_no":"B2","manufacture_date":"2024-03","expires_date":"2025-01","quantity":"3",
         "price":"1","amount":"3","retail_price":"2.2"}
    ])");
    EXPECT_EQ(c.copied, 3);
    EXPECT_FALSE(c.salePricesTyped);
    EXPECT_EQ(c.unmatched, (QStringList{"药品名称：未知药", "药品编码：NOPE/NONE"}));
    ASSERT_EQ(doc->lines().count(), 3);
    EXPECT_EQ(line(0, "YPBM,YPMC,YPTM,JLDW,CB,JG,SCPH,SCRQ,YXQZ"), "Y1/阿莫西林/690001/盒/A/T/B1/2024-03-01/2026-03-02");
    EXPECT_EQ(line(0, "SL,JS,SS,ZK,DJ,RT,DJ_HS,JE,SE,HJ,PFJ,LSJ,HYJ"), "12/1/2/100/2.5/13/2.82/30/3.84/33.84/3/6/4")
        << "the line whole from the bill's price: a later quantity edit keeps its total";
    EXPECT_EQ(line(1, "YPBM,SCPH,SCRQ,YXQZ,SL,DJ,JE,HJ,LSJ"), "Y3/B3/2024-03-05/-/2/1/2/2/1.2")
        << "the time is dropped, a date with slashes is none";
    EXPECT_EQ(line(2, "YPBM,SCPH,SCRQ,YXQZ,SL,RT,JE,HJ"), "Y2/-/-/-/3/9/3/3.27")
        << "no batch for a moving average, no dates without a shelf life";
    EXPECT_EQ(placed, (QStringList{"Y1", "Y3", "Y2"}));

    // The same bill again appends its lines again.
    copy(UpstreamSystem::Yonyou, R"([{"product_id":"YY-2","quantity":"1","price":"1","amount":"1"}])");
    copy(UpstreamSystem::Yonyou, R"([{"product_id":"YY-2","quantity":"1","price":"1","amount":"1"}])");
    EXPECT_EQ(doc->lines().count(), 5);
}

// 舵手软件: matched by its own code alone, no retail price from the bill, the sale prices count as
// typed; an empty code matches nothing.
TEST_P(UpstreamBillsTest, DuoshouItemsBecomeLines)
{
    const UpstreamCopy c = copy(UpstreamSystem::Duoshou, R"([
        {"product_id":"DS-1","product_code":"YY-2","batch_no":"B1","manufacture_date":"20240302","expires_date":"2026-03",
         "quantity":"10","price":"2","amount":"20","retail_price":"9"},
        {"product_id":"YY-1","product_name":"外码","quantity":"1"},
        {"product_id":"","quantity":"1"}
    ])");
    EXPECT_EQ(c.copied, 1);
    EXPECT_TRUE(c.salePricesTyped);
    EXPECT_EQ(c.unmatched, (QStringList{"药品名称：外码", "药品编码：YY-1", "药品编码："}));
    EXPECT_EQ(line(0, "YPBM,SCPH,SCRQ,YXQZ,SL,DJ,JE,HJ,LSJ"), "Y1/B1/2024-03-02/2026-03-01/10/2/20/22.6/5");
}

// A quantity the field cannot take ends the copy with its name; the lines before it stay.
TEST_P(UpstreamBillsTest, AQuantityThatIsNoNumberEndsTheCopy)
{
    EXPECT_THROW(copy(UpstreamSystem::Yonyou, R"([{"product_id":"YY-2","quantity":"1","price":"1"},
                                                  {"product_id":"YY-1","quantity":"十"}])"),
                 db::DbError);
    EXPECT_EQ(line(0, "YPBM,SL"), "Y2/1");
}

// 时空软件 and 码上放心: dates as sent, the trace codes booked on their line, an item matched by
// approval number and the first seven characters of its first code, or by the number alone
// without codes.
TEST_P(UpstreamBillsTest, WholesalerAndTraceabilityItems)
{
    const UpstreamCopy sk = copy(UpstreamSystem::Sk, R"([
        {"spid":"SP1","pihao":"P1","baozhiqi":"2024-03-02","sxrq":"2026-03-02","shl":"5","dj":"2"},
        {"spid":"SP9","spmch":"外药","shl":"1"}
    ])");
    EXPECT_EQ(sk.copied, 1);
    EXPECT_EQ(sk.unmatched, (QStringList{"药品名称：外药", "药品编码：SP9"}));
    EXPECT_EQ(line(0, "YPBM,SCPH,SCRQ,YXQZ,SL,ZK,DJ,JE"), "Y1/P1/2024-03-02/2026-03-02/5/100/2/10");
    // Eight digits are not converted here: the date field refuses them and says which.
    try {
        copy(UpstreamSystem::Sk, R"([{"spid":"SP1","baozhiqi":"20240302","shl":"1","dj":"2"}])");
        ADD_FAILURE() << "no refusal";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), "[生产日期]不是合法的日期：20240302");
    }
    doc->RemoveLine(1);

    steps.lastSupplierPrice = [](int) { return 0.0; };
    steps.wholeDiscount = 100;
    const UpstreamCopy trace = copy(UpstreamSystem::Trace, R"([
        {"approvalNo":"H1","prodName":"阿莫西林","produceBatchNo":"T1","produceDate":"2024-03-01","validEndDate":"2026-02-28",
         "leastPkgAmount":"4","codeInfoListDtoList":[{"code":"81234567000000000001"},{"code":"81234567000000000002"},
         {"code":"81234567000000000003"},{"code":"81234567000000000004"}]},
        {"approvalNo":"H2","prodName":"阿司匹林","leastPkgAmount":"2","codeInfoListDtoList":[]},
        {"approvalNo":"H1","prodName":"假药","leastPkgAmount":"1","codeInfoListDtoList":[{"code":"99999990000000000001"}]}
    ])");
    EXPECT_EQ(trace.copied, 2);
    EXPECT_EQ(trace.unmatched, (QStringList{"药品名称：假药", "批准文号：H1", "追溯码前7位：9999999"}));
    EXPECT_EQ(line(1, "YPBM,SCPH,SL,DJ,JE"), "Y1/T1/4/2/8") << "the medicine's purchase price without a last one";
    EXPECT_EQ(line(2, "YPBM,SL"), "Y2/2");
    EXPECT_EQ(codes, (QStringList{"1:81234567000000000001", "1:81234567000000000002", "1:81234567000000000003",
                                  "1:81234567000000000004"}));
}

// 码上放心's supplier: its platform id asks for its bills; the bill's sender names the supplier
// set after the lines (none when no partner has that id).
TEST_P(UpstreamBillsTest, TraceabilitySupplierBySenderId)
{
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, DWBH) values ('G1', '甲供货商', 1, 'T', 'ent-77'), "
                     "('G2', '乙供货商', 1, 'T', '')");
    EXPECT_EQ(SupplierPlatformId(conn(), "G1"), "ent-77");
    EXPECT_EQ(SupplierPlatformId(conn(), ""), "");
    QString code, name;
    ASSERT_TRUE(SupplierOfSender(conn(), "ent-77", code, name));
    EXPECT_EQ(code + name, "G1甲供货商");
    code.clear();
    EXPECT_FALSE(SupplierOfSender(conn(), "ent-99", code, name));
    EXPECT_FALSE(SupplierOfSender(conn(), "", code, name)) << "an empty id is nobody's, not the partner without one";
    EXPECT_TRUE(code.isEmpty());
}

// The picker lists the department's bills by date, then number, whatever order they come in;
// each 汇总 replaces the list, a refusal keeps it and says why; a choice needs a row.
TEST_P(UpstreamBillsTest, PickerListsSortsAndChooses)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, DWBH) values ('PD1', '一店', '*', 0, '自营', 'T', "
                     "'YY01,DS01')");
    const char* path[] = {"/api/yonyou/GetSalesOutMainList", "/api/duoshou/GetSalesOutMainList"};
    for (int twin = 0; twin < 2; ++twin) {
        std::unique_ptr<TUpstreamBillPicker> w;
        if (twin == 0)
            w = std::make_unique<TFormCX_YY_CKD>(nullptr, *dm, "PD1");
        else
            w = std::make_unique<TFormCX_DS_CKD>(nullptr, *dm, "PD1");
        EXPECT_EQ(w->size(), QSize(686, 432));
        EXPECT_EQ(w->bills().count(), 0) << "nothing is fetched before 汇总";
        w->tbChoiceClick();
        EXPECT_TRUE(w->ChosenBillNo.isEmpty());

        peer.answerJson(path[twin], R"({"retcode":"1","list":[{"bill_date":"2024-03-02","bill_no":"B9"},)"
                                    R"({"bill_date":"2024-03-01","bill_no":"B8"},{"bill_date":"2024-03-01","bill_no":"B7"}]})");
        w->DateTimePicker1->setDate(QDate(2024, 3, 9));
        w->DateTimePicker2->setDate(QDate(2024, 3, 1));
        w->tbHZClick();
        const QString query = peer.last().query;
        EXPECT_TRUE(query.contains(twin == 0 ? "department_id=YY01" : "department_id=DS01")) << query.toStdString();
        EXPECT_TRUE(query.contains("dt1=2024-03-09&dt2=2024-03-01")) << "sent as given";
        ASSERT_EQ(w->bills().count(), 3);
        EXPECT_EQ(w->bills().value(0, "ID").toString() + w->bills().value(1, "ID").toString() +
                      w->bills().value(2, "ID").toString(),
                  "B7B8B9");

        peer.answerJson(path[twin], R"({"retcode":"0","retmsg":"接口维护中"})");
        w->tbHZClick();
        EXPECT_EQ(prompter.texts(), QStringList{"接口维护中"});
        EXPECT_EQ(w->bills().count(), 3);
        peer.answerJson(path[twin], "");
        w->tbHZClick();
        EXPECT_EQ(w->bills().count(), 3) << "an empty reply keeps the list";
        peer.answerJson(path[twin], R"({"retcode":"1","list":[{"bill_date":"2024-03-03","bill_no":"C1"}]})");
        w->tbHZClick();
        ASSERT_EQ(w->bills().count(), 1) << "the second answer only";

        w->show();
        w->DBGridEh1->view()->setFocus();
        QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(w->ChosenBillNo, "C1");
        EXPECT_EQ(w->result(), QDialog::Accepted);
        prompter.clear();
    }

    TFormCX_YY_CKD esc(nullptr, *dm, "PD1");
    esc.show();
    QTest::keyClick(&esc, Qt::Key_Escape);
    EXPECT_TRUE(esc.ChosenBillNo.isEmpty());
    EXPECT_EQ(esc.result(), QDialog::Rejected);
}

INSTANTIATE_BOTH_KINDS(UpstreamBillsTest);
