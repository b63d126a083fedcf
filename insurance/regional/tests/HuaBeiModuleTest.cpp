// The 华倍 module against the Halvyn stand-in: the checkout message (key, version, type, the sale
// and its lines), the shares of an accepted answer, a refusal and a malformed answer told, the
// request file not kept, and the medicine matching that stops at the first refusal.
#include "HalvynStandIn.h"
#include "YB_HuaBeiForm.h"

#include "DataModuleTest.h"
#include "db/RowSet.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

class HuaBeiModule : public testkit::DataModuleTest {
protected:
    HuaBeiModule() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.InsuranceVendor = QStringLiteral("华倍");
        dm->Settings.YB_Secret = QStringLiteral("k-123");
        dm->Settings.YB_BridgeTimeout = 10;
        sim = std::make_unique<halvyntest::StandIn>(dm->ProgramFolder, QStringLiteral("HuaBei"));
        module = std::make_unique<TFormYB_HuaBei>(*dm);
    }
    void TearDown() override
    {
        // The module was built on the data module, so it goes before the base class takes its own
        // things down.
        module.reset();
        DataModuleTest::TearDown();
    }
    static RowSet::Column column(const char* name, const char* type = "varchar")
    {
        RowSet::Column c;
        c.name = QLatin1String(name);
        c.LX = QLatin1String(type);
        c.XSW = 4;
        return c;
    }
    void fillSale(RowSet& header, RowSet& lines)
    {
        header.AddColumn(column("ID"));
        header.AddColumn(column("RQ", "datetime"));
        header.AddColumn(column("ZJE", "numeric"));
        header.Append();
        header.setValue(0, "ID", "S1");
        header.setValue(0, "RQ", QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)));
        header.setValue(0, "ZJE", 31.5);
        for (const char* n : {"ID", "YPBM"})
            lines.AddColumn(column(n));
        lines.AddColumn(column("NB", "int"));
        for (const char* n : {"DJ", "SL"})
            lines.AddColumn(column(n, "numeric"));
        // The lines carry X1 where the header has S1, so an expected detailId of X1-2 shows that
        // it is made of the line's own ID and NB. The amounts agree with the header: 10.5 x 2 +
        // 10.5 x 1 = 31.5.
        const QVariantList rows[] = {{"X1", 1, "P1", 10.5, 2}, {"X1", 2, "P2", 10.5, 1}};
        for (const QVariantList& r : rows) {
            const int i = lines.Append();
            const char* names[] = {"ID", "NB", "YPBM", "DJ", "SL"};
            for (int c = 0; c < 5; ++c)
                lines.setValue(i, QLatin1String(names[c]), r[c]);
        }
    }
    void medicines(RowSet& rows)
    {
        for (const char* n : {"BM", "PZWH", "TM", "YJBM"})
            rows.AddColumn(column(n));
        rows.AddColumn(column("LSJ", "numeric"));
        // The three rows differ only in BM, so the drugId alone tells which row a message came
        // from.
        for (int i = 1; i <= 3; ++i) {
            const int r = rows.Append();
            rows.setValue(r, "BM", QString("M%1").arg(i));
            rows.setValue(r, "PZWH", "国药准字H1");
            rows.setValue(r, "TM", "690");
            rows.setValue(r, "YJBM", "Y1");
            rows.setValue(r, "LSJ", 12.5);
        }
    }
    // Text that is no JSON object gives an empty object here, and the comparisons then fail on
    // empty values.
    QJsonObject sent(int run) const { return QJsonDocument::fromJson(sim->input(run).toUtf8()).object(); }

    std::unique_ptr<halvyntest::StandIn> sim;
    std::unique_ptr<TFormYB_HuaBei> module;
};

TEST_P(HuaBeiModule, TheCheckoutSendsTheSaleAndTakesTheInsuredAndCashParts)
{
    RowSet header(dm->MainConnection), lines(dm->MainConnection);
    fillSale(header, lines);
    sim->answerData("", R"({"result":"01","data":{"totalInsurance":12.5,"totalCash":3}})");
    InsuredPerson person;
    CheckoutSettlement result;
    ASSERT_TRUE(module->SettleAtCheckout(nullptr, header, lines, nullptr, person, result));
    // The insured part lands in GRZF and the cash part in ZFZF; the answer names no fund part, so
    // TCZF stays 0.
    EXPECT_DOUBLE_EQ(result.shares.GRZF, 12.5);
    EXPECT_DOUBLE_EQ(result.shares.ZFZF, 3);
    EXPECT_DOUBLE_EQ(result.shares.TCZF, 0);
    EXPECT_TRUE(result.settledAtVendor);
    const QJsonObject m = sent(1);
    EXPECT_EQ(m.value("secret").toString(), "k-123");
    EXPECT_EQ(m.value("version").toString(), "01");
    EXPECT_EQ(m.value("type").toString(), "01");
    const QJsonObject data = m.value("data").toObject();
    EXPECT_EQ(data.value("no").toString(), "S1");
    // Hour, minute and second are single digits in the sale, which shows the padding with zeros.
    EXPECT_EQ(data.value("settlementTime").toString(), "2026-03-09 08:05:07");
    // Amounts travel as JSON strings: toString() on a JSON number would give an empty text and
    // fail here.
    EXPECT_EQ(data.value("totalAmount").toString(), "31.5");
    const QJsonArray detail = data.value("detail").toArray();
    ASSERT_EQ(detail.size(), 2);
    EXPECT_EQ(detail[0].toObject().value("detailId").toString(), "X1-1");
    EXPECT_EQ(detail[1].toObject().value("detailId").toString(), "X1-2");
    EXPECT_EQ(detail[0].toObject().value("drugId").toString(), "P1");
    EXPECT_EQ(detail[0].toObject().value("price").toString(), "10.5");
    EXPECT_EQ(detail[0].toObject().value("quantity").toString(), "2");
    EXPECT_EQ(sim->runs().first(), "HuaBei 600") << "the key is in an owner-only file";
    EXPECT_FALSE(QFileInfo::exists(sim->file("input.txt"))) << "and the file goes after the run";
}

TEST_P(HuaBeiModule, ARefusedOrUnreadableSettlementIsToldAndFalse)
{
    struct Case {
        const char* name;
        QString data;
        QString told;
        // True for the two answers with result 01 that lack amounts: the vendor agreed, but the
        // shares cannot be read. The refusal and the text that is not JSON leave it false.
        bool unknown;
    };
    const Case cases[] = {
        {"refused", R"({"result":"02","returnMsg":"余额不足"})", "余额不足", false},
        {"no data", R"({"result":"01"})", "医保结算返回的数据不完整：data", true},
        {"no cash", R"({"result":"01","data":{"totalInsurance":1}})", "医保结算返回的数据不完整：totalCash", true},
        {"not JSON", "oops", "医保接口返回的数据无法识别：", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        // Made anew for each case, because fillSale() adds its columns and rows to whatever the
        // sets already hold.
        RowSet header(dm->MainConnection), lines(dm->MainConnection);
        fillSale(header, lines);
        sim->answerData("", c.data);
        InsuredPerson person;
        CheckoutSettlement result;
        EXPECT_FALSE(module->SettleAtCheckout(nullptr, header, lines, nullptr, person, result));
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.last().text.startsWith(c.told)) << prompter.last().text.toStdString();
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_EQ(result.unknown, c.unknown);
        EXPECT_FALSE(result.settledAtVendor);
    }
}

TEST_P(HuaBeiModule, MatchingStopsAtTheFirstRefusal)
{
    RowSet rows(dm->MainConnection);
    medicines(rows);
    sim->answerData("", R"({"result":"01"})");
    ASSERT_TRUE(module->MatchDrug(nullptr, rows));
    ASSERT_EQ(sim->runs().size(), 3) << "one message per medicine";
    const QJsonObject m = sent(2);
    EXPECT_EQ(m.value("type").toString(), "02");
    // The whole object is compared, so an extra field would fail as well as a missing one.
    EXPECT_EQ(m.value("data").toObject(),
              (QJsonObject{{"drugId", "M2"}, {"cmac", "国药准字H1"}, {"barcode", "690"}, {"derc", "Y1"}, {"price", "12.5"}}));
    EXPECT_EQ(prompter.texts(), QStringList{"匹配成功"});

    prompter.clear();
    // The first matching used runs 1 to 3. The second starts at run 4 with M1, still accepted by
    // the earlier answer, so run 5 is M2 and M3 would have been run 6.
    sim->answerData("#5", R"({"result":"02","returnMsg":"药品M2不存在"})");
    EXPECT_FALSE(module->MatchDrug(nullptr, rows));
    EXPECT_EQ(sim->runs().size(), 5) << "the third medicine is not sent";
    EXPECT_EQ(prompter.texts(), QStringList{"药品M2不存在"});
}

INSTANTIATE_BOTH_KINDS(HuaBeiModule);

}  // namespace
