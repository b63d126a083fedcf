/*
 * Clicks the till's take-order button against a scripted picker and cloud, then reads back the
 * sale's lines, its header, the requests sent and the messages shown. prepare() fills the store,
 * goods and stock before a till exists, till() opens a sale for S1, and a test scripts the reply
 * before the click. The picker supplies order id and platform, the order request brings the
 * products, and a confirm request follows for an order that could be read. Cases in a loop share
 * peer, picker and prompter, so what these collect is cleared or compared as a difference. The
 * last test calls ReadStoreOrder() directly.
 */
#include "TillOnlineOrder.h"
#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "db/Db.h"

#include <QComboBox>
#include <QUrlQuery>

namespace {

using till::TTillSaleFrame;

const QString kOrder = QStringLiteral("/api/store/GetOrder");
const QString kConfirm = QStringLiteral("/api/store/OrderConfirm");

// Online-store orders at store S1 (one warehouse): Y1 kept by batch, B1 earliest with 3 owned of
// which 2 are lent out (1 free), then B2 with 5; Y5 kept by batch without stock; Y3 not kept in
// stock. The cloud and the order picker are fakes.
class TillOnlineOrderTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base goes first: the settings below are written into its dm, and the rows go through
        // its connection.
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        dm->DeptRights = "'S1'";
        dm->BillRights = "'XSD1','XSD2','XSD5'";
        dm->OtherRights = "'POS_SEE_KCSL','HY_SG','CanUsePFJ','CanLowPrice','POS_DeleteYP','SJTZ','YPTZ','JETJ'";
        dm->Settings.DEFAULT_KH = "K1";
        dm->Settings.EnterpriseId = "ent9";
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', '')");
        // The list prices (LSJ 15, 2 and 30) differ from the prices the orders carry (13.5, 1.5
        // and 28), so a line priced from this table would fail. Y1's A-1 is expected where a stock
        // row has no HWBH of its own, and Y5's JJ of 20 is expected as cost when selling without
        // stock is allowed.
        sql("insert into BM_YP (BM, MC, TM, GG, QY_FLAG, LSJ, ZDJ, JJ, RT, MJSL, JXQX, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, "
            "LB, HWBH) values "
            "('Y1', '阿莫西林', '6901', '0.25g', 'T', 15, 12, 4, 0, 10, 30, 'A', 'T', 'T', 'F', '01', 'A-1'), "
            "('Y3', '棉签', '6903', '', 'T', 2, 0, 1, 0, 0, 0, 'N', 'F', 'T', 'F', '02', ''), "
            "('Y5', '头孢克肟', '6905', '', 'T', 30, 0, 20, 0, 0, 0, 'A', 'T', 'T', 'F', '01', '')");
        // B2 is inserted ahead of B1 although B1 expires a month earlier, so taking rows in
        // insertion order would fail. B1 holds three different numbers (KCSL 3, JCSL 2, KYSL 1),
        // which tells free stock from owned stock. Its K-9 wins over the product's A-1.
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, JCSL, KYSL, YDSL, CBJJ, YXQZ, HWBH) values "
            "('S1', 'S101', '一号库', 'Y1', 'B2', 'R2', 5, 0, 5, 0, 3.5, '2027-06-01 00:00:00', ''), "
            "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 3, 2, 1, 0, 3, '2027-05-01 00:00:00', 'K-9')");
        useFakeCloud(peer);
        picker.result = {{"ChosenOrderID", "A1"}, {"ChosenPlatform", "美团"}};
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // Enters a sale number, leaves the field, then picks the department in the combo box by its
    // code. Messages raised on the way are dropped, so a test sees just those of its own click.
    // Settings the sale depends on are set before this call; the caller owns the frame.
    std::unique_ptr<TTillSaleFrame> till(const QString& id)
    {
        auto f = std::make_unique<TTillSaleFrame>(nullptr, *dm);
        f->Edit_ID->setText(id);
        f->Edit_IDExit();
        f->cbBM->setCurrentIndex(f->cbBM->findData("S1"));
        f->DepartmentChosen();
        prompter.clear();
        return f;
    }
    // Takes the text of a JSON array and pastes it unquoted into an accepted reply.
    void order(const QByteArray& products) { peer.answerJson(kOrder, R"({"retcode":"1","bill":{"products":)" + products + "}}"); }
    // The lines as "YPBM SCPH XS/SL DJ YJ ZK CBJJ CKBM HWBH".
    static QStringList lines(TTillSaleFrame& f)
    {
        // Empty fields keep their place in the joined text: a line without a batch has two spaces
        // after the product code, and one without HWBH ends in a space. Expected strings must
        // carry both.
        const RowSet& l = f.document().lines();
        QStringList out;
        for (int r = 0; r < l.count(); ++r) {
            QStringList s{l.value(r, "YPBM").toString(), l.value(r, "SCPH").toString(),
                          QString::number(l.value(r, "XS").toDouble()) + "/" + QString::number(l.value(r, "SL").toDouble())};
            for (const char* c : {"DJ", "YJ", "ZK", "CBJJ"})
                s << QString::number(l.value(r, c).toDouble());
            s << l.value(r, "CKBM").toString() << l.value(r, "HWBH").toString();
            out << s.join(' ');
        }
        return out;
    }
    // Lists the paths in order of arrival, without their queries, so one comparison shows which
    // calls were made and that the confirmation came after the order.
    QStringList requested() const
    {
        QStringList paths;
        for (const auto& r : peer.requests())
            paths << r.path;
        return paths;
    }

    testkit::FakeWebPeer peer;
    testkit::PickerScript picker{"TFormCX_WD_XDD"};
};

}  // namespace

// An order's products become lines: each on the free stock earliest expiry first, a row giving at
// most what it has free (lent-out stock stays), what no row covers on a line without a batch, at
// the order's price as list and sale price without discount; an unknown product left out.
TEST_P(TillOnlineOrderTest, ProductsBecomeLines)
{
    // For 8 wanted, B1 gives its 1 free, B2 its 5, and the last 2 go on a line without a batch at
    // cost 0. With two doses XS stays per dose and SL is 3 x 2 = 6, all on B1 although it has 1
    // free. With negativeStock the uncovered line costs Y5's JJ of 20 instead of 0. The Y3 case
    // sends quantity and price as strings.
    const struct {
        const char* name;
        QByteArray products;
        double doses;
        bool negativeStock;
        QStringList lines;
    } cases[] = {
        {"rows of 1 and 5 for 3", R"([{"product_code":"Y1","quantity":3,"price":13.5}])", 1, false,
         {"Y1 B1 1/1 13.5 13.5 100 3 S101 K-9", "Y1 B2 2/2 13.5 13.5 100 3.5 S101 A-1"}},
        {"more than the stock", R"([{"product_code":"Y1","quantity":8,"price":13.5}])", 1, false,
         {"Y1 B1 1/1 13.5 13.5 100 3 S101 K-9", "Y1 B2 5/5 13.5 13.5 100 3.5 S101 A-1",
          "Y1  2/2 13.5 13.5 100 0 S101 A-1"}},
        {"two doses take the first row", R"([{"product_code":"Y1","quantity":3,"price":13.5}])", 2, false,
         {"Y1 B1 3/6 13.5 13.5 100 3 S101 K-9"}},
        {"no stock", R"([{"product_code":"Y5","quantity":2,"price":28}])", 1, false, {"Y5  2/2 28 28 100 0 S101 "}},
        {"no stock, sold without", R"([{"product_code":"Y5","quantity":2,"price":28}])", 1, true,
         {"Y5  2/2 28 28 100 20 S101 "}},
        {"not kept in stock", R"([{"product_code":"Y3","quantity":"4","price":"1.5"}])", 1, false,
         {"Y3  4/4 1.5 1.5 100 0 S101 "}},
        {"an unknown product left out",
         R"([{"product_code":"ZZ","quantity":1,"price":9},{"product_code":"Y5","quantity":1,"price":28}])", 1, false,
         {"Y5  1/1 28 28 100 0 S101 "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm->Settings.ALLOW_FKC = c.negativeStock;
        // Requests of the previous case must go, because requested() is compared whole further
        // down.
        peer.clear();
        order(c.products);
        // The index in the table makes a distinct sale number, O0, O1 and so on. The subtraction
        // needs c to be a reference into cases; with a copy it would have no meaning.
        auto f = till("O" + QString::number(&c - cases));
        if (c.doses != 1) {
            // The dose count is kept in the frame and in the header's FS, so both are set before
            // the order is loaded.
            f->Doses = c.doses;
            f->document().setHeaderValue("FS", c.doses);
        }
        f->tbTakeOrderClick();
        // This holds for the unknown product too: it is left out without a message.
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(lines(*f), c.lines);
        EXPECT_EQ(f->document().headerValue("ID_DHD").toString(), "美团_A1");
        EXPECT_EQ(requested(), (QStringList{kOrder, kConfirm}));
        // Summing JE over the loaded lines gives one check that fits each case, whatever the
        // number of lines; a header total left from before the loading would differ.
        double total = 0;
        for (int r = 0; r < f->document().lines().count(); ++r)
            total += f->document().lines().value(r, "JE").toDouble();
        EXPECT_DOUBLE_EQ(f->document().headerValue("ZJE").toDouble(), total) << "the totals ran";
    }
    // The last case's requests are still held here, as clearing happens at the start of a case.
    // Index 1 is the confirmation, after the order request at 0.
    const QUrlQuery q(peer.requests().value(1).query);
    EXPECT_EQ(q.queryItemValue("order_id"), "A1");
    EXPECT_EQ(q.queryItemValue("platform", QUrl::FullyDecoded), "美团");
    EXPECT_EQ(q.queryItemValue("department_id"), "S1");
    EXPECT_EQ(picker.args.value("DepartmentCode").toString(), "S1");
    EXPECT_EQ(picker.args.value("DepartmentName").toString(), "一店");
}

// Nothing is confirmed or loaded without an order (no picker, nothing chosen, no department), on
// the store's refusal (its message), or on a reply that cannot be read (told as the service's
// failure); an empty reply ends it silently.
TEST_P(TillOnlineOrderTest, NothingTakenWithoutAReadableOrder)
{
    const struct {
        const char* name;
        QByteArray reply;  // empty: the default reply is an empty body
        bool chosen;
        bool department;
        // A leading '*' asks for a message that contains the text; without it the texts must match
        // exactly. The case without a department leaves this empty because it has its own check
        // below.
        QStringList messages;
        QStringList requests;
    } cases[] = {
        {"nothing chosen", "", false, true, {}, {}},
        {"no department", "", true, false, {}, {}},
        {"refused", R"({"retcode":"0","retmsg":"订单已被其他门店接单"})", true, true, {"订单已被其他门店接单"}, {kOrder}},
        {"refused as a number", R"({"retcode":0,"retmsg":"无此订单"})", true, true, {"无此订单"}, {kOrder}},
        {"not JSON", "<html>busy</html>", true, true, {"*回复无法读取"}, {kOrder}},
        {"no products", R"({"retcode":"1","bill":{}})", true, true, {"*回复无法读取"}, {kOrder}},
        {"empty", "", true, true, {}, {kOrder}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.clear();
        // The HTTP status is 200 in each case, so a refusal can be recognised only by the retcode
        // in the body.
        peer.answer(kOrder, testkit::ScriptedReply{200, c.reply});
        picker.result = c.chosen ? QVariantMap{{"ChosenOrderID", "A1"}, {"ChosenPlatform", "jd"}} : QVariantMap{};
        auto f = till("N" + QString::number(&c - cases));
        if (!c.department) {
            // till() has already chosen S1, so code and name are both taken out of the header
            // again.
            f->document().setHeaderValue("BMBM", QString());
            f->document().setHeaderValue("BMMC", QString());
        }
        // The picker's count keeps growing over the loop, hence the difference: one run more with
        // a department, none without, since the till stops before asking for an order.
        const int runs = picker.runs;
        f->tbTakeOrderClick();
        EXPECT_EQ(picker.runs, runs + (c.department ? 1 : 0));
        QStringList texts = prompter.texts();
        if (!c.department) {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts[0].contains("部门")) << texts[0].toStdString();
        } else if (!c.messages.isEmpty() && c.messages[0].startsWith('*')) {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts[0].contains(c.messages[0].mid(1))) << texts[0].toStdString();
        } else {
            EXPECT_EQ(texts, c.messages);
        }
        EXPECT_EQ(requested(), c.requests);
        // Looks at the product code in row 0 instead of the number of rows, so a blank first line
        // passes as nothing loaded.
        EXPECT_TRUE(f->document().lines().value(0, "YPBM").toString().isEmpty());
        EXPECT_TRUE(f->document().headerValue("ID_DHD").toString().isEmpty());
    }
    // Without a registered picker nothing is chosen, and the cashier is told which window is missing.
    Pickers::Unregister("TFormCX_WD_XDD");
    // Clears the loop's requests, so the empty list below speaks for this click alone.
    peer.clear();
    auto f = till("N-none");
    prompter.clear();
    f->tbTakeOrderClick();
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("[网店接单]窗口尚未提供！")}));
}

// The same order taken twice is confirmed twice and loaded twice; the second goes below the lines.
TEST_P(TillOnlineOrderTest, AnOrderTakenTwiceLoadsTwice)
{
    // One scripted reply serves both clicks; the second order request gets the same products.
    order(R"([{"product_code":"Y5","quantity":1,"price":28}])");
    auto f = till("T1");
    f->tbTakeOrderClick();
    f->tbTakeOrderClick();
    EXPECT_EQ(lines(*f), (QStringList{"Y5  1/1 28 28 100 0 S101 ", "Y5  1/1 28 28 100 0 S101 "}));
    EXPECT_EQ(requested(), (QStringList{kOrder, kConfirm, kOrder, kConfirm}));
    // Two lines of 28 make 56: the totals cover the earlier line as well as the new one.
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZJE").toDouble(), 56);
}

// The reply's reading on its own.
TEST(StoreOrderReply, Readings)
{
    using S = till::StoreOrderReply::Status;
    // A missing retcode counts as accepted, and an empty products array is a readable order with
    // nothing in it. A products object in place of the array, or a list at the top level, is
    // unreadable.
    const struct {
        const char* reply;
        S status;
        int products;
    } cases[] = {
        {"", S::Empty, 0},
        {"  ", S::Empty, 0},
        {R"({"retcode":"0","retmsg":"x"})", S::Refused, 0},
        {R"({"retcode":"1","bill":{"products":[]}})", S::Products, 0},
        {R"({"bill":{"products":[{"product_code":1,"quantity":2,"price":3}]}})", S::Products, 1},
        {R"({"retcode":"1","bill":{"products":{}}})", S::Unreadable, 0},
        {R"([1,2])", S::Unreadable, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const till::StoreOrderReply r = till::ReadStoreOrder(QString::fromUtf8(c.reply));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.products.size(), c.products);
    }
    // Types are converted both ways: the numeric code 1 becomes the text "1", and the quoted
    // quantity and price become numbers.
    const auto r = till::ReadStoreOrder(R"({"bill":{"products":[{"product_code":1,"quantity":"2","price":"3.5"}]}})");
    ASSERT_EQ(r.products.size(), 1);
    EXPECT_EQ(r.products[0].code, "1");
    EXPECT_DOUBLE_EQ(r.products[0].quantity, 2);
    EXPECT_DOUBLE_EQ(r.products[0].price, 3.5);
}

// The TEST_P cases run only through this instantiation; the plain StoreOrderReply test does not
// depend on it.
INSTANTIATE_BOTH_KINDS(TillOnlineOrderTest);
