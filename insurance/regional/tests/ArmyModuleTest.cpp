// The 东软(兵团) module against the Halvyn stand-in: the message layer (sign-in once, empty fields
// keeping their places, answers split at the separator alone), the card filling the person and
// finding the member by the card number, the "2610" of a prescription sale as GBK, a line off the
// prescription or a value holding a separator refused before sending, a lost answer, the "3300"
// pages, and the refund with the sale's stored numbers.
#include "HalvynStandIn.h"
#include "YB_ArmyForm.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// An answer whose third item holds the values, each at its position.
QString answerOf(std::initializer_list<std::pair<int, QString>> values, int count)
{
    // count must exceed the highest index used. Positions not named stay empty but keep their
    // bars: {{1, "x"}} with count 3 gives "0^ok^|x|^".
    QStringList v(count);
    for (const auto& [i, text] : values)
        v[i] = text;
    return QStringLiteral("0^ok^") + v.join(QLatin1Char('|')) + QStringLiteral("^");
}

// The part of a request after its serial number: what the fields made of it.
QString inputOf(const QString& request)
{
    const QStringList items = request.split(QLatin1Char('^'));
    // Splitting at "^" puts the sign-in number at index 3, the serial number at 4 and the input at
    // 6. "<short>" keeps a malformed request from passing as one with an empty input.
    return items.size() >= 8 ? items[6] : QStringLiteral("<short>");
}

// Each test gets a fresh module and a sim that already answers the sign-in, so a test sets up only
// the business answers it needs. The first run of a test is normally the "9100" sign-in, which is
// why its own request is usually input 2.
class ArmyModule : public testkit::DataModuleTest {
protected:
    ArmyModule() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.InsuranceVendor = QStringLiteral("东软(兵团)");
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        dm->Settings.YB_UserId = QStringLiteral("H001");
        dm->Settings.YB_BridgeTimeout = 10;
        dm->OperatorName = QStringLiteral("王五");
        dm->InsuredPerson = {};
        sim = std::make_unique<halvyntest::StandIn>(dm->ProgramFolder, QStringLiteral("Army"));
        // The text after the number, "^rest", is there to show that only the first item is kept as
        // the sign-in number.
        sim->answer(QStringLiteral("9100"), QStringLiteral("ok"),
                    halvyntest::StandIn::Line(QStringLiteral("0"), {}, QStringLiteral("SIGN1^rest")));
        module = std::make_unique<TFormYB_Army>(*dm);
    }
    void TearDown() override
    {
        // The module was built on *dm, so it is released before the base class tears down.
        module.reset();
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }
    static RowSet::Column column(const char* name, const char* type = "varchar")
    {
        RowSet::Column c;
        c.name = QLatin1String(name);
        c.LX = QLatin1String(type);
        c.XSW = 4;
        return c;
    }
    // The sale S1 on the prescription CF1, its lines given as (code, name).
    void fillSale(RowSet& header, RowSet& lines, const QList<std::pair<QString, QString>>& sold, bool withRx = true)
    {
        // The prescription rows are inserted even when withRx is false; the sale then differs only
        // by its empty ID_CFD. The inserts use fixed keys, so a second call within one test needs
        // the tables emptied first.
        for (const char* n : {"ID", "ID_CFD", "JBRMC"})
            header.AddColumn(column(n));
        header.AddColumn(column("RQ", "datetime"));
        header.Append();
        header.setValue(0, "ID", "S1");
        header.setValue(0, "ID_CFD", withRx ? "CF1" : "");
        header.setValue(0, "JBRMC", "张三");
        header.setValue(0, "RQ", QDateTime(QDate(2026, 3, 9), QTime(9, 0, 0)));
        for (const char* n : {"YPBM", "YPMC", "YPGG", "SCPH"})
            lines.AddColumn(column(n));
        for (const char* n : {"DJ", "SL"})
            lines.AddColumn(column(n, "numeric"));
        // Each line has price 10.5, quantity 2 and a batch made from its code, so P1 carries BP1,
        // which can be recognised in the request.
        for (const auto& [code, name] : sold) {
            const int i = lines.Append();
            lines.setValue(i, "YPBM", code);
            lines.setValue(i, "YPMC", name);
            lines.setValue(i, "YPGG", "0.25g");
            lines.setValue(i, "SCPH", "B" + code);
            lines.setValue(i, "DJ", 10.5);
            lines.setValue(i, "SL", 2);
        }
        // The prescription's time, 08:05:07, differs from the sale's 09:00, so a request shows
        // which of the two was sent.
        db::exec(conn(), "insert into CFD_ZB (ID, RQ, JBBM, ZDJG, CFYS, SFYS, BMMC) values "
                         "('CF1', :rq, 'J01', '感冒', '医生甲', '赵六', '门诊')",
                 {{"rq", QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7))}});
        // The first line is stored as "p1" while the sale says "P1", so the checkout test also
        // proves that the match ignores case. The two lines differ in dose, frequency, days and
        // unit, which would expose values taken from the wrong line.
        db::exec(conn(), "insert into CFD_MX (ID, XH, NB, YPBM, YL, PL, YF, JLDW, TS, DW) values "
                         "('CF1', 1, 1, 'p1', 2, 'tid', '口服', '片', 3, '盒'), "
                         "('CF1', 2, 2, 'P2', 1.5, 'bid', '外用', 'g', 5, '支')");
        // P2 has a null YBBM, which must go out as an empty field and not shift those after it.
        db::exec(conn(), "insert into BM_YP (BM, MC, YBBM, JXBM) values ('P1', 'x', 'YB1', '片剂'), ('P2', 'y', null, '软膏')");
    }

    std::unique_ptr<halvyntest::StandIn> sim;
    std::unique_ptr<TFormYB_Army> module;
};

TEST(NeuLayerText, FieldsKeepTheirPlacesAndAnswersSplitAtTheSeparatorAlone)
{
    EXPECT_EQ(regional::NeuLayer::Items("a^^b"), (QStringList{"a", "", "b"}));
    // The third "^" item is "1||3"; it is split at the bars and its empty middle value survives.
    EXPECT_EQ(*regional::NeuLayer::Values("x^y^1||3^z"), (QStringList{"1", "", "3"}));
    EXPECT_FALSE(regional::NeuLayer::Values("x^y")) << "fewer than three items";
}

TEST_P(ArmyModule, TheRequestLineAndTheSignInOncePerRun)
{
    module->ClearMessage();
    module->AddField("A");
    module->AddField("");
    // An empty field still adds its bar. The true on the next field marks it as the last one and
    // leaves its bar off, giving "A||B"; the request below has no such mark and so ends in a bar.
    module->AddField("B", true);
    EXPECT_EQ(module->FieldBuffer(), "A||B");
    module->ClearMessage();
    module->AddField("1");
    module->AddField("20200101000000");
    const QString request = module->BuildRequest("1300");
    // The fourth item is empty because building a request does not sign in. The serial is fourteen
    // digits, the YB_UserId and one digit from 0 to 3; a pattern is used because it changes from
    // run to run.
    EXPECT_TRUE(QRegularExpression(R"(^1300\^H001\^admin\^\^\d{14}H001[0-3]\^0000\^1\|20200101000000\|\^1\^$)")
                    .match(request)
                    .hasMatch())
        << request.toStdString();

    sim->answerData("1300", "D:/ml.txt");
    ASSERT_TRUE(module->DownloadCentreCatalogue(nullptr));
    ASSERT_TRUE(module->DownloadCentreCatalogue(nullptr));
    const QStringList in = sim->inputs();
    // Two downloads make three runs, one sign-in followed by two "1300" requests, so the second
    // call reused the number.
    ASSERT_EQ(in.size(), 3);
    EXPECT_TRUE(QRegularExpression(R"(^9100\^H001\^admin\^\^\d{14}H001[0-3]\^0000\^\^1\^$)").match(in[0]).hasMatch())
        << in[0].toStdString();
    EXPECT_TRUE(in[1].startsWith("1300^H001^admin^SIGN1^")) << "the number stored is the first item";
    EXPECT_TRUE(in[2].startsWith("1300^"));
    EXPECT_EQ(module->SignInNumber(), "SIGN1");
    EXPECT_EQ(prompter.texts(), (QStringList{"医保中心目录存放位置：D:/ml.txt", "医保中心目录存放位置：D:/ml.txt"}));
}

TEST_P(ArmyModule, ASignInAnswerWithoutANumberFailsSilently)
{
    // The leading "^" leaves the first item empty. The number in second place must not be taken
    // instead.
    sim->answerData("9100", "^SIGN1");
    QString member, card;
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 1));
    EXPECT_TRUE(module->SignInNumber().isEmpty());
    EXPECT_EQ(sim->runs().size(), 1) << "no business without a sign-in";
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_P(ArmyModule, TheCardFillsThePersonAndFindsTheMemberByItsCardNumber)
{
    // The answer needs 52 values because the balance is read from index 51.
    sim->answerData("2100", answerOf({{0, "P-0"}, {3, "李四"}, {4, "男"}, {7, "C-77"}, {11, "6501"}, {21, "某团"},
                                      {50, "11"}, {51, "12.5"}},
                                     52));
    // An age left over from an earlier card; the reading must clear it, since this answer supplies
    // none.
    dm->InsuredPerson.PersonAge = "40";
    QString member, card;
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 1));
    const InsuredPerson& p = dm->InsuredPerson;
    EXPECT_EQ(p.PersonCode, "P-0");
    EXPECT_EQ(p.PersonNumber, "C-77");
    EXPECT_EQ(p.PersonName, "李四");
    EXPECT_EQ(p.PersonSex, "男");
    EXPECT_EQ(p.AreaCode, "6501");
    EXPECT_EQ(p.PersonUnit, "某团");
    EXPECT_EQ(p.PersonType, "11");
    EXPECT_TRUE(p.PersonAge.isEmpty());
    EXPECT_DOUBLE_EQ(p.AccountBalance, 12.5);
    // No HY_CARD row holds C-77 yet, so the member falls back to DEFAULT_KH and the card stays
    // empty. Once the row is inserted below, both come from it.
    EXPECT_EQ(member, "K-DEFAULT");
    EXPECT_TRUE(card.isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"持卡人姓名：李四\r账户余额：12.5"});
    EXPECT_EQ(prompter.last().caption, "提示");
    // input() counts runs from 1, so 2 is the request after the sign-in, whereas the list from
    // inputs() starts at 0.
    EXPECT_EQ(inputOf(sim->input(2)), "") << "the card reading has no input";

    db::exec(conn(), "insert into HY_CARD (CARD, KHBM) values ('C-77', 'M-9')");
    prompter.clear();
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 2));
    EXPECT_EQ(member, "M-9");
    EXPECT_EQ(card, "C-77");
    EXPECT_TRUE(prompter.texts().isEmpty()) << "mode 2 is silent";

    // A balance that is not a number fails the reading with a message instead of being taken as
    // zero. The 51 in the message is the zero-based index.
    sim->answerData("2100", answerOf({{51, "abc"}}, 52));
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 2));
    EXPECT_EQ(prompter.texts(), QStringList{"医保返回的第51项金额[abc]无法识别！"});
    // With only two items there is no third to split, so no values can be read.
    sim->answerData("2100", "only^two");
    prompter.clear();
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 2));
    EXPECT_TRUE(prompter.texts().isEmpty()) << "a short answer fails silently";
}

TEST_P(ArmyModule, TheCheckoutSendsThePrescriptionSaleAsGbkAndTakesTheFundShares)
{
    RowSet header(conn()), lines(conn());
    fillSale(header, lines, {{"P1", "阿莫西林胶囊"}, {"P2", "红霉素软膏"}});
    // Each position has a different number, so a share read from a neighbouring index shows up.
    // The 99 at index 8 is a decoy for the 20 at index 11, which TCZF must take.
    sim->answerData("2610", answerOf({{0, "VIS1"}, {8, "99"}, {11, "20"}, {12, "5"}, {13, "1.5"}, {20, "DJ9"},
                                      {33, "80"}, {42, "3.5"}},
                                     46));
    InsuredPerson& person = dm->InsuredPerson;
    CheckoutSettlement result;
    ASSERT_TRUE(module->SettleAtCheckout(nullptr, header, lines, nullptr, person, result));
    // Code, name, price, quantity, specification and batch follow the sale's line; dose,
    // frequency, usage, units and days follow the prescription's; YB1 and 片剂 come from BM_YP. The
    // "$" stands before each record, not after it.
    const QString line1 = "$|1|02|CF1|20260309080507|P1|YB1|阿莫西林胶囊|10.5|2|片剂|0.25g|2|tid|赵六|赵六|口服|片|门诊|3|0|"
                          "王五|盒|1|0|1|CF1|BP1|";
    const QString line2 = "$|1|02|CF1|20260309080507|P2||红霉素软膏|10.5|2|软膏|0.25g|1.5|bid|赵六|赵六|外用|g|门诊|5|0|"
                          "王五|支|1|0|1|CF1|BP2|";
    ASSERT_EQ(sim->runs().size(), 2);
    const QString request = sim->input(2);
    EXPECT_EQ(inputOf(request), "S1|||张三|J01|感冒|12||1|" + line1 + line2);
    EXPECT_TRUE(request.endsWith("^1^"));
    EXPECT_EQ(sim->rawInput(2), regional::ToGbk(request)) << "the Chinese names go as GBK";
    // Guards the long literal above: a bar lost while editing it is caught here.
    EXPECT_EQ(line1.count('|'), 28);
    EXPECT_DOUBLE_EQ(result.shares.TCZF, 20) << "统筹支出, not 统筹自付";
    EXPECT_DOUBLE_EQ(result.shares.DETC, 1.5);
    EXPECT_DOUBLE_EQ(result.shares.GRZF, 3.5);
    EXPECT_DOUBLE_EQ(result.shares.ZFZF, 5);
    EXPECT_DOUBLE_EQ(result.shares.GRZHYE, 80);
    EXPECT_DOUBLE_EQ(result.shares.JBTC, 0);
    // The balance after the sale is written to the person as well as to the shares, so later
    // readers of the person see the new amount.
    EXPECT_DOUBLE_EQ(person.AccountBalance, 80);
    EXPECT_EQ(result.VisitNumber, "VIS1");
    EXPECT_EQ(result.SettlementNumber, "DJ9");
    EXPECT_TRUE(result.SettlementDate.isValid());
    EXPECT_TRUE(result.settledAtVendor);
}

TEST_P(ArmyModule, ACheckoutTheCentreCouldMisreadIsRefusedBeforeSending)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> sold;
        bool withRx;
        QString told;
    };
    // Each case breaks one condition and leaves the others valid, so the expected message can only
    // come from the check it names.
    const Case cases[] = {
        {"no prescription", {{"P1", "甲药"}}, false, "请先选择处方"},
        {"a line off the prescription", {{"P1", "甲药"}, {"P3", "丙药"}}, true, "药品[丙药]不在所选处方中，不能医保结算！"},
        {"a separator in a value", {{"P1", "甲|药"}}, true, "数据[甲|药]含有分隔符(^、|或$)，不能发送！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // fillSale inserts the same prescription and medicines for each case, so the rows of the
        // previous one must go first.
        db::exec(conn(), "delete from CFD_ZB");
        db::exec(conn(), "delete from CFD_MX");
        db::exec(conn(), "delete from BM_YP");
        prompter.clear();
        RowSet header(conn()), lines(conn());
        fillSale(header, lines, c.sold, c.withRx);
        // Only runs made by this case are looked at. A sign-in among them is allowed; a "2610" is
        // not.
        const int before = int(sim->runs().size());
        CheckoutSettlement result;
        EXPECT_FALSE(module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result));
        EXPECT_EQ(prompter.texts(), QStringList{c.told});
        for (int i = before + 1; i <= sim->runs().size(); ++i)
            EXPECT_FALSE(sim->input(i).startsWith("2610")) << "nothing settled";
        // Nothing was sent, so the outcome is known: not settled. Compare the lost answer in the
        // next test.
        EXPECT_FALSE(result.unknown);
    }
}

TEST_P(ArmyModule, ALostSettlementAnswerIsToldAndMarkedUnknown)
{
    // One second instead of the fixture's ten keeps the test short while the sim hangs.
    dm->Settings.YB_BridgeTimeout = 1;
    RowSet header(conn()), lines(conn());
    fillSale(header, lines, {{"P1", "甲药"}});
    sim->answer("2610", "hang");
    CheckoutSettlement result;
    EXPECT_FALSE(module->SettleAtCheckout(nullptr, header, lines, nullptr, dm->InsuredPerson, result));
    // The request went out and the centre may have settled it, so false alone would not be enough
    // for the caller; unknown tells this case from a plain refusal.
    EXPECT_TRUE(result.unknown);
    EXPECT_EQ(prompter.texts(), QStringList{"调用医保接口超时！"});
}

TEST_P(ArmyModule, TheCatalogueGoesInPagesOfFifty)
{
    // The codes are padded to three digits so that text order equals number order: M001 comes
    // first and M120 last, as the checks below expect.
    for (int i = 1; i <= 120; ++i)
        db::exec(conn(), "insert into BM_YP (BM, MC, YBBM, JXBM, GG, LSJ, CDMC, QY_FLAG) values "
                         "(:bm, :mc, :yb, '片剂', '10片', 12.5, '某厂', 'T')",
                 {{"bm", QString("M%1").arg(i, 3, 10, QChar('0'))},
                  {"mc", QString("药%1").arg(i)},
                  {"yb", QString("YB%1").arg(i, 3, 10, QChar('0'))}});
    // Three rows that must be left out: one with QY_FLAG F, one with an empty YBBM and one with a
    // null YBBM. If any slipped through, the last page would hold more than 20 records.
    db::exec(conn(), "insert into BM_YP (BM, MC, YBBM, QY_FLAG) values ('X1', '停用', 'YBX', 'F'), "
                     "('X2', '无编码', '', 'T'), ('X3', '无编码', null, 'T')");
    sim->answerData("3300", "ok");
    ASSERT_TRUE(module->MatchCatalogue(nullptr));
    const QStringList in = sim->inputs();
    ASSERT_EQ(in.size(), 4) << "sign-in and three pages";
    QList<int> records;
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(in[i].startsWith("3300^"));
        // Splitting at "$" counts the records directly, because here it stands only between them;
        // one after the last record would give 51 on a full page.
        records << int(inputOf(in[i]).split('$').size());
    }
    EXPECT_EQ(records, (QList<int>{50, 50, 20}));
    const QStringList first = inputOf(in[1]).split('$').first().split('|');
    ASSERT_EQ(first.size(), 15);
    EXPECT_EQ(first.mid(0, 9), (QStringList{"1", "YB001", "M001", "药1", "片剂", "10片", "12.5", "某厂", "王五"}));
    // These two fields are compared only with each other, and index 11 is not checked at all.
    EXPECT_EQ(first[9], first[10]);
    EXPECT_EQ(first.mid(12), (QStringList{"a", "b", "c"})) << "nothing after the last field";
    // The last record still begins with 1, so the first field is not a running number.
    EXPECT_TRUE(inputOf(in[3]).split('$').last().startsWith("1|YB120|M120|"));
    EXPECT_EQ(prompter.texts(), QStringList{"目录对照完成！"});

    prompter.clear();
    // "#6" is meant for the sixth run: four came from the first matching, the fifth is the new
    // first page and the sixth its second page. There is no new sign-in to count.
    sim->answer("#6", "ok", halvyntest::StandIn::Line("1", "中心拒绝", ""));
    EXPECT_FALSE(module->MatchCatalogue(nullptr));
    EXPECT_EQ(sim->runs().size(), 6) << "the second page refused: the third is not sent";
    EXPECT_EQ(prompter.texts(), (QStringList{"中心拒绝", "目录对照完成！"}));
}

TEST_P(ArmyModule, TheRefundNamesTheSalesStoredSettlement)
{
    // The refund is given only the sale's ID; the settlement number, visit number and time it
    // sends must come from this row.
    db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, OS, Status, SettlementNumber, VisitNumber, SettlementDate) values "
                     "('XSD', 'S1', 1, '0', 'DJ9', 'VIS1', :d)",
             {{"d", QDateTime(QDate(2026, 3, 9), QTime(8, 10, 0))}});
    sim->answerData("2430", "done");
    SettlementOutcome out;
    ASSERT_TRUE(module->Refund(nullptr, {{"DJID", "R1"}}, "S1", out));
    EXPECT_EQ(inputOf(sim->input(2)), "DJ9|S1|2026-03-09 08:10:00|王五|0|1|VIS1|");

    // S2 has no stored settlement, so the refund stops with a message. The run count stays at 2,
    // the sign-in and the first refund.
    EXPECT_FALSE(module->Refund(nullptr, {}, "S2", out));
    EXPECT_EQ(prompter.texts(), QStringList{"销售单[S2]没有医保结算单据号，不能医保退费！"});
    EXPECT_EQ(sim->runs().size(), 2) << "nothing sent without the key";

    dm->Settings.YB_BridgeTimeout = 1;
    sim->answer("2430", "hang");
    // A lost refund leaves by exception, unlike a lost checkout, which returns false and sets
    // unknown. Callers have to handle both ways.
    EXPECT_THROW(module->Refund(nullptr, {}, "S1", out), std::runtime_error) << "a lost refund stays asked at the till";
}

TEST_P(ArmyModule, HalvynRunsFromTheFolderTheSettingNames)
{
    // A second sim in its own folder, with a different sign-in number, runs beside the fixture's
    // one in the program folder.
    QTemporaryDir other;
    halvyntest::StandIn elsewhere(other.path(), "Army");
    elsewhere.answerData("9100", "SIGN2");
    elsewhere.answerData("1300", "F");
    dm->IniDefault->WriteString("YB", "HalvynFolder", other.path());
    // The setting is written before this new module is made. It has not signed in yet, so one
    // download makes two runs, "9100" and "1300".
    TFormYB_Army moved(*dm);
    ASSERT_TRUE(moved.DownloadCentreCatalogue(nullptr));
    EXPECT_EQ(elsewhere.runs().size(), 2);
    EXPECT_TRUE(sim->runs().isEmpty()) << "the program folder's copy is not run";
}

// The TEST_P cases above do not run without an instantiation; the plain TEST on the message text
// does not depend on it.
INSTANTIATE_BOTH_KINDS(ArmyModule);

}  // namespace
