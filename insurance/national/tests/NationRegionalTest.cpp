// The regional extras of the national module against the Ferrox stand-in: the yearly totals by
// month and group, the 东软 synchronisations page by page (each row once, flags after each
// accepted page), the stock push only under 东软 on the platform, and the envelopes' two checks,
// an unreachable Ferrox failing every one of them.
#include "NationRegional.h"
#include "NationFixture.h"
#include "YB_Nation.h"
#include "YB_NationService.h"

#include "FakeWebPeer.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/InsuranceModules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// Compact form, so the text can sit inside another JSON document as a plain string.
QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
// A helper's reply with the inner answer as JSON text in data.
NationReply helperReply(const char* codeMember, const char* code, const QJsonObject& inner)
{
    // The inner object is turned into text before it goes into data, so the receiver has to parse
    // twice: once for the outer code under codeMember, once for the inner answer. The outer
    // member's name is a parameter because the tests use "code" for one helper and "retcode" for
    // another.
    return NationReply::raw(json(QJsonObject{{QLatin1String(codeMember), QLatin1String(code)},
                                             {"data", QString::fromUtf8(json(inner))}}));
}
// Anything but an array under data reads as an empty array, so the tests assert the size or the
// page count before they index into rows.
QJsonArray dataOf(const testkit::NationRequest& r) { return r.message.value("data").toArray(); }

// Parametrised fixture: each TEST_P below runs once per parameter of the base, with a fresh
// service. Tests that go through TYB_Nation build their own facade on the same dm and province.
class RegionalTest : public NationOnBothKinds {
protected:
    // The base runs first, since every later line writes through dm or builds on it. Settings made
    // here are defaults; the tests change district and vendor as they go.
    void prepare() override
    {
        NationOnBothKinds::prepare();
        dm->LoginName = QStringLiteral("zhangsan");
        dm->Settings.YB_NeuSoftWait = 0;
        dm->Settings.InsuranceVendor = insurance::kNational;
        // A fixed session date keeps the dates sent predictable: the product test expects it back
        // as createdate 2026-03-20.
        dm->SessionDate = QDate(2026, 3, 20);
        province = std::make_shared<RecordingProvince>();
        service = std::make_unique<TYB_NationService>(*dm, province);
        // Set on this service's own Api. A test that creates a facade has to set it again there,
        // because the facade brings its own service.
        service->Api->SignNo = QStringLiteral("S1");
    }
    // The service was built from *dm, so it is released before the base takes its own parts down.
    void TearDown() override
    {
        service.reset();
        NationOnBothKinds::TearDown();
    }
    // Shared ownership: the service and any facade a test creates are handed the same object.
    std::shared_ptr<RecordingProvince> province;
    std::unique_ptr<TYB_NationService> service;
    // Parent passed to the calls that may prompt. As a QWidget it needs the application object to
    // exist before the fixture is constructed.
    QWidget owner;
};

// Months 01 … the settlement's month, whatever today is; each code summed under its own name
// and in every group whose list names it; a month without rows ends the walk without groups.
TEST_P(RegionalTest, CumulativeAmountsGoByMonthAndGroup)
{
    // The same three rows answer every month asked, so each expected sum below is the monthly
    // amount times the number of months.
    const QJsonArray rows{QJsonObject{{"cum_type_code", "D310101"}, {"cum", 10.5}},
                          QJsonObject{{"cum_type_code", "D390101"}, {"cum", 2}},
                          QJsonObject{{"cum_type_code", "Q0000_BIZ1101"}, {"cum", 1}}};
    peer.answer("5206", NationReply::output(QJsonObject{{"cuminfo", rows}}));
    // The seeded key shows whether a call that declines has written to the caller's object.
    QJsonObject result{{"keep", 1}};
    dm->Settings.YB_District = QStringLiteral("广州");
    EXPECT_FALSE(service->CumulativeInfo(&owner, "P1", QDate(2026, 3, 9), result));
    dm->Settings.YB_District.clear();
    EXPECT_FALSE(service->CumulativeInfo(&owner, "P1", QDate(2026, 3, 9), result));
    EXPECT_EQ(result, (QJsonObject{{"keep", 1}})) << "untouched outside the five";
    // Declining has to happen before anything is sent; a false return after a request would still
    // be wrong.
    EXPECT_TRUE(peer.requestsFor("5206").isEmpty());

    dm->Settings.YB_District = QStringLiteral("内蒙古");
    ASSERT_TRUE(service->CumulativeInfo(&owner, "P1", QDate(2026, 3, 9), result));
    const auto asked = peer.requestsFor("5206");
    ASSERT_EQ(asked.size(), 3);
    QStringList months;
    for (const auto& r : asked)
        months << r.message.value("input").toObject().value("data").toObject().value("cum_ym").toString();
    // The day within the month plays no part: 9 March gives January to March, in ascending order.
    EXPECT_EQ(months, (QStringList{"202601", "202602", "202603"}));
    // Three months of 10.5 give 31.5. The jbyl group takes in D390101 as well, so (10.5 + 2) * 3 =
    // 37.5, while qfx gets 1 * 3 = 3. No code in the reply belongs to dbyl, which stays 0.
    EXPECT_DOUBLE_EQ(result.value("D310101").toDouble(), 31.5);
    EXPECT_DOUBLE_EQ(result.value("jbyl").toDouble(), 37.5);
    EXPECT_DOUBLE_EQ(result.value("qfx").toDouble(), 3);
    EXPECT_DOUBLE_EQ(result.value("dbyl").toDouble(), 0);
    // Three keys are the codes from the reply; the other five include jbyl, qfx and dbyl.
    EXPECT_EQ(result.keys().size(), 8);

    // result still holds the sums of the previous call, so finding it empty afterwards proves that
    // a successful call discards old content and doesn't add to it.
    peer.answer("5206", NationReply::output(QJsonObject{{"cuminfo", QJsonArray{}}}));
    dm->Settings.YB_District = QStringLiteral("甘肃");
    ASSERT_TRUE(service->CumulativeInfo(&owner, "P1", QDate(2026, 2, 1), result));
    EXPECT_TRUE(result.isEmpty()) << "no group without a first month";
}

// 25 candidates go as 10, 10, 5, each page flagged once accepted; a resend is synctype 2; a
// refused page ends the run with the error box alone, the earlier pages flagged.
TEST_P(RegionalTest, ProductsGoTenAPageAndAreFlaggedAfterEachAcceptedPage)
{
    dm->Settings.YB_District = QStringLiteral("东软");
    // Products store the unit by name, but the page carries its code: 盒 has to come out as 01.
    db::exec(dm->MainConnection, "insert into BM_JLDW (BM, MC) values ('01', '盒')");
    // Most rows have a null dr_upload; row 3 has 2 and row 4 has 0. All three states count as
    // candidates, and only the 2 becomes synctype 2. Row 0 alone is 非处方, for the otcflag check.
    for (int i = 0; i < 25; ++i)
        db::exec(dm->MainConnection,
                 "insert into BM_YP (BM, MC, QY_FLAG, YBBM, JLDW, YPLX, LSJ, dr_upload) values "
                 "(:bm, 'x', 'T', :yb, '盒', :lx, 9.5, :dr)",
                 {{"bm", QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'))}, {"yb", QStringLiteral("Y%1").arg(i)},
                  {"lx", i == 0 ? QStringLiteral("非处方") : QStringLiteral("处方")},
                  {"dr", i == 3 ? QVariant(2) : i == 4 ? QVariant(0) : QVariant()}});
    // Three rows that must stay out, each for one reason: already flagged 1, no YBBM, QY_FLAG off.
    // Q1's flag also counts in the totals below.
    db::exec(dm->MainConnection, "insert into BM_YP (BM, MC, QY_FLAG, YBBM, dr_upload) values "
                                 "('Q1', 'sent', 'T', 'Y', 1), ('Q2', 'unmatched', 'T', '', null), ('Q3', 'off', 'F', 'Y', 0)");
    peer.answer("NeuSoft", helperReply("retcode", "0", {{"code", "200"}}));
    service->SyncProducts(&owner);
    const auto pages = peer.requestsFor("NeuSoft");
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(dataOf(pages[0]).size(), 10);
    EXPECT_EQ(dataOf(pages[1]).size(), 10);
    EXPECT_EQ(dataOf(pages[2]).size(), 5);
    EXPECT_EQ(pages[0].message.value("method").toString(), "syncproduct");
    // Relies on the pages following BM order, so that the first row is P00 and positions 3 and 4
    // are the rows with the special flags.
    const QJsonObject p0 = dataOf(pages[0])[0].toObject();
    EXPECT_EQ(p0.value("oldproductno").toString(), "P00");
    EXPECT_EQ(p0.value("unit").toString(), "01");
    EXPECT_EQ(p0.value("otcflag").toInt(), 1);
    EXPECT_EQ(p0.value("createdate").toString(), "2026-03-20");
    EXPECT_EQ(dataOf(pages[0])[3].toObject().value("synctype").toInt(), 2);
    EXPECT_EQ(dataOf(pages[0])[4].toObject().value("synctype").toInt(), 1);
    // The 25 sent now plus Q1, which was flagged from the start.
    EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from BM_YP where dr_upload=1").toInt(), 26);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("同步完成！")});

    // A refused page ends the run: nothing more is flagged, the error box alone.
    db::exec(dm->MainConnection, "update BM_YP set dr_upload=0 where BM like 'P%'");
    // Requests and prompts of the first run are dropped so that the counts below belong to the
    // second run alone.
    peer.clear();
    prompter.clear();
    // The outer retcode accepts and the inner code refuses, so the run must look inside data
    // before it flags a page. The inner message ends up in the error box after the fixed prefix.
    peer.answer("NeuSoft", helperReply("retcode", "0", {{"code", "500"}, {"message", QStringLiteral("商品重复")}}));
    service->SyncProducts(&owner);
    EXPECT_EQ(peer.requestsFor("NeuSoft").size(), 1);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.texts().first(), QStringLiteral("商品同步失败，商品重复"));
    // Just Q1 remains: the update reset all 25 P rows, and the refused first page may not flag its
    // ten.
    EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from BM_YP where dr_upload=1").toInt(), 1);
}

// 120 stock rows of a department go as 50, 50, 20, each row once, other departments and empty
// rows never.
TEST_P(RegionalTest, StockGoesFiftyAPageEachRowOnce)
{
    // Rows alternate between two CKBM values and share seven YPBM values, so neither identifies a
    // row. Price i + 1 is unique, from 1 to 120, and serves as the row's mark. Paging that skipped
    // or repeated rows with equal YPBM would show up here.
    for (int i = 0; i < 120; ++i)
        db::exec(dm->MainConnection,
                 "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, CBJJ) values ('01', :ck, :yp, 'B', :rk, 2, :cb)",
                 {{"ck", i % 2 ? "K2" : "K1"}, {"yp", QStringLiteral("Y%1").arg(i % 7)}, {"rk", QStringLiteral("R%1").arg(i)},
                  {"cb", i + 1}});
    // One row of another department and one with quantity 0; either would push the total past 120.
    db::exec(dm->MainConnection, "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL) values "
                                 "('02', 'K1', 'Y1', 'B', 'X1', 5), ('01', 'K1', 'Y1', 'B', 'X2', 0)");
    peer.answer("NeuSoft", helperReply("retcode", "0", {{"code", "200"}}));
    service->SyncStock(&owner, "01");
    const auto pages = peer.requestsFor("NeuSoft");
    ASSERT_EQ(pages.size(), 3) << prompter.texts().join("|").toStdString();
    QSet<QString> seen;
    int total = 0;
    for (const auto& p : pages)
        for (const QJsonValue& v : dataOf(p)) {
            const QJsonObject o = v.toObject();
            // The price travels as a JSON string. Sent as a number, it would read as empty text
            // here and the set would shrink to one entry.
            seen.insert(o.value("purprice").toString());  // each row its own price
            // BM_YP holds no row for these numbers, so the name falls back to the number and the
            // stock row is still sent.
            EXPECT_EQ(o.value("oldproductname").toString(), o.value("oldproductno").toString()) << "no medicine row";
            ++total;
        }
    EXPECT_EQ(dataOf(pages[0]).size(), 50);
    EXPECT_EQ(dataOf(pages[2]).size(), 20);
    EXPECT_EQ(total, 120);
    // Needed beside the total: one row sent twice and another lost would still add up to 120, but
    // give 119 distinct prices.
    EXPECT_EQ(seen.size(), 120);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("同步完成！")});
}

// The stock push after a purchase runs only on the platform under 东软 exactly.
TEST_P(RegionalTest, BillStockOnlyUnderNeuSoftOnThePlatform)
{
    peer.answer("NeuSoft", helperReply("retcode", "0", {{"code", "200"}}));
    TYB_Nation facade(*dm, province);
    // A separate service lives inside the facade, hence the second SignNo.
    facade.Service().Api->SignNo = QStringLiteral("S1");
    const QList<BillStockLine> lines{{"Y1", "药", "B1", QDate(2025, 1, 1), QDate(2027, 1, 1), "U1", 3, 2.5}};
    // 东软A guards against a prefix or substring match on the district; the last case has the right
    // district under another vendor.
    const struct {
        QString vendor;
        QString district;
        bool sent;
    } cases[] = {{insurance::kNational, QStringLiteral("东软"), true},
                 {insurance::kNational, QStringLiteral("东软A"), false},
                 {insurance::kNational, QStringLiteral("广州"), false},
                 {QStringLiteral("银海"), QStringLiteral("东软"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.vendor + c.district).toStdString());
        // Clears the recorded requests between cases. The reply registered above the loop has to
        // survive this, as the first case already expects an accepted push.
        peer.clear();
        dm->Settings.InsuranceVendor = c.vendor;
        dm->Settings.YB_District = c.district;
        // The return value, the request count and OffersStockSync must agree, so the offer never
        // differs from what a push does.
        EXPECT_EQ(facade.SyncBillStock(&owner, "RKD", "R1", "1", lines), c.sent);
        EXPECT_EQ(peer.requestsFor("NeuSoft").size(), c.sent ? 1 : 0);
        EXPECT_EQ(facade.OffersStockSync(), c.sent);
    }
    // The loop ended on another vendor, under which nothing would be sent.
    dm->Settings.InsuranceVendor = insurance::kNational;
    dm->Settings.YB_District = QStringLiteral("东软");
    // The THD bill gives synctype 2, its type argument goes through as datatype, and the quantity
    // stays a positive 3. Numbers are sent as text.
    facade.SyncBillStock(&owner, "THD", "T1", "6", lines);
    const QJsonObject row = dataOf(peer.last())[0].toObject();
    EXPECT_EQ(row.value("synctype").toString(), "2");
    EXPECT_EQ(row.value("datatype").toString(), "6");
    EXPECT_EQ(row.value("productqty").toString(), "3");
    EXPECT_EQ(row.value("makedate").toString(), "2025-01-01");
}

// The envelopes' two checks by their own rules, and Ferrox not there: a failure in each, 山东's
// bare message too.
TEST_P(RegionalTest, EnvelopesFailAtEitherCheckAndWithoutFerrox)
{
    // Each rule gets an accepted reply, an outer refusal and an inner refusal. Inner success
    // differs: "0" passes under the 广州 rule but fails under the 东软 one, which wants "200". That
    // last refusal carries no message, so failure stays empty while ok is false.
    const struct {
        const char* helper;
        const nation::HelperRule& rule;
        NationReply reply;
        bool ok;
        QString failure;
    } cases[] = {
        {"Guangzhouyibao", nation::GuangzhouRule(), helperReply("code", "0", {{"code", "0"}}), true, {}},
        {"Guangzhouyibao", nation::GuangzhouRule(),
         NationReply::raw(R"({"code":"1","message":"外层拒绝"})"), false, QStringLiteral("外层拒绝")},
        {"Guangzhouyibao", nation::GuangzhouRule(), helperReply("code", "0", {{"code", "9"}, {"message", QStringLiteral("内层拒绝")}}),
         false, QStringLiteral("内层拒绝")},
        {"NeuSoft", nation::NeuSoftRule(), helperReply("retcode", "0", {{"code", "200"}}), true, {}},
        {"NeuSoft", nation::NeuSoftRule(), NationReply::raw(R"({"retcode":"-1","retmsg":"签名错"})"), false,
         QStringLiteral("签名错")},
        {"NeuSoft", nation::NeuSoftRule(), helperReply("retcode", "0", {{"code", "0"}}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.helper);
        // Helpers repeat in the table, so a new answer has to replace the earlier one for the same
        // name.
        peer.answer(c.helper, c.reply);
        const nation::HelperOutcome out =
            nation::CallRegionalHelper(*service->Api, c.helper, "m", "input", QJsonObject{{"a", 1}}, c.rule);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.failure, c.failure);
    }
    // Compares the whole object: the payload sits under the member name passed in, and any extra
    // member would fail the test.
    EXPECT_EQ(peer.last().message, (QJsonObject{{"method", "m"}, {"input", QJsonObject{{"a", 1}}}}));

    // Ferrox gone: the made-up answer fails the 广州 envelope and 山东.
    dm->Settings.YB_ServiceAddress = QStringLiteral("http://127.0.0.1:") + QString::number(testkit::closedPort());
    // The address changed after the service was built, so this call fails only if the address is
    // read at call time.
    const nation::HelperOutcome gone = nation::CallRegionalHelper(*service->Api, "Guangzhouyibao", "m", "input",
                                                                  QJsonObject{}, nation::GuangzhouRule());
    EXPECT_FALSE(gone.ok);
    EXPECT_FALSE(gone.failure.isEmpty());
    RowSet header(dm->MainConnection), lines(dm->MainConnection), codes(dm->MainConnection);
    header.Open("select 'S1' as ID, 12.5 as ZHJ, '2026-03-20 10:00:00' as RQ");
    // No rows, but still an opened set; the header alone is enough to reach the upload and its
    // failure.
    lines.Open("select 1 as NB where 1=0");
    codes.Open("select 'x' as UID where 1=0");
    prompter.clear();
    EXPECT_FALSE(service->UploadShandongSale(&owner, header, lines, codes));
    // Other prompts may come first; what matters is that the last one reports the failed upload.
    ASSERT_GE(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("上传失败"))) << prompter.texts().last().toStdString();
}

// 山东's lines carry their trace codes joined, twenty "0" without any, and the split flag.
TEST_P(RegionalTest, ShandongLinesCarryTraceCodesAndSplitFlag)
{
    // CL_FLAG is what decides clbz below: T gives "1", F gives "0".
    db::exec(dm->MainConnection, "insert into BM_YP (BM, MC, QY_FLAG, CL_FLAG) values ('Y1', 'a', 'T', 'T'), ('Y2', 'b', 'T', 'F')");
    RowSet header(dm->MainConnection), lines(dm->MainConnection), codes(dm->MainConnection);
    header.Open("select 'S1' as ID, 12.5 as ZHJ, '2026-03-20 10:00:00' as RQ");
    lines.Open("select 1 as NB, 'u1' as UID, 'Y1' as YPBM, 'a' as YPMC, 'B' as SCPH, 2 as SL, 3 as DJ, 6 as HJ "
               "union all select 2, 'u2', 'Y2', 'b', 'B', 1, 4, 4");
    // Codes are matched to lines by UID: u1 has two, u2 none.
    codes.Open("select 'u1' as UID, 'C1' as CODE union all select 'u1', 'C2'");
    // A bare outer code with no data is a full acceptance here, unlike the two-level replies of
    // the other helpers.
    peer.answer("Shandongyibao", NationReply::raw(R"({"code":"0"})"));
    ASSERT_TRUE(service->UploadShandongSale(&owner, header, lines, codes)) << prompter.texts().join("|").toStdString();
    // Were no request recorded, value(0) would yield a default one, and the checks below would
    // fail without an out-of-range access.
    const QJsonObject sent = peer.requestsFor("Shandongyibao").value(0).message;
    EXPECT_EQ(sent.value("erp_orderid").toString(), "S1");
    const QJsonArray items = sent.value("clinic_item").toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toObject().value("zsm").toString(), "C1,C2");
    EXPECT_EQ(items[0].toObject().value("clbz").toString(), "1");
    EXPECT_EQ(items[1].toObject().value("zsm").toString(), QString(20, u'0'));
    EXPECT_EQ(items[1].toObject().value("clbz").toString(), "0");
}

// The checkout's insurance button under the three districts uploads the sale and pays nothing.
TEST_P(RegionalTest, TheCheckoutUploadsTheSaleUnderTheThreeDistricts)
{
    TYB_Nation facade(*dm, province);
    facade.Service().Api->SignNo = QStringLiteral("S1");
    RowSet header(dm->MainConnection), lines(dm->MainConnection);
    header.Open("select 'S9' as ID, 12.5 as ZHJ, '2026-03-20 10:00:00' as RQ, 'z' as ZDR");
    lines.Open("select 'S9' as ID, 1 as XH, 1 as NB, 'u1' as UID, 'Y1' as YPBM, 'a' as YPMC, 'B' as SCPH, 2 as SL, "
               "6.25 as DJ, 12.5 as HJ, 13 as RT");
    peer.answer("NeuSoft", helperReply("retcode", "0", {{"code", "200"}}));
    peer.answer("Guangzhouyibao", helperReply("code", "0", {{"code", "0"}}));
    // A null helper marks a district where only the offer is checked, since its checkout would
    // take another path.
    const struct {
        QString district;
        const char* helper;
    } cases[] = {{QStringLiteral("东软"), "NeuSoft"}, {QStringLiteral("广州"), "Guangzhouyibao"}, {QStringLiteral("浙江"), nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.district.toStdString());
        dm->Settings.YB_District = c.district;
        EXPECT_TRUE(facade.OffersCheckout());  // elsewhere the checkout pre-settles
        if (!c.helper)
            continue;
        peer.clear();
        InsuredPerson person;
        CheckoutSettlement result;
        EXPECT_TRUE(facade.SettleAtCheckout(&owner, header, lines, nullptr, person, result));
        // Tells the caller that the sale was uploaded but no money was settled, so true from
        // SettleAtCheckout is no sign of payment.
        EXPECT_TRUE(result.uploadOnly);
        ASSERT_EQ(peer.requestsFor(c.helper).size(), 1);
    }
    // Still there after the loop because the 浙江 case leaves before peer.clear(). Another helper
    // case after 广州 would wipe this request.
    const QJsonObject order = peer.requestsFor("Guangzhouyibao").value(0).message.value("input").toObject();
    // The sale's ID S9 goes out with XS in front.
    EXPECT_EQ(order.value("tranIdSn").toString(), "XSS9");
    EXPECT_EQ(order.value("documentUploadDetailList").toArray().first().toObject().value("medinsListCodg").toString(), "Y1");
}

}  // namespace

// Supplies the parameters; without it the TEST_P bodies above have no values to run with.
INSTANTIATE_BOTH_KINDS(RegionalTest);
