// The sale's settlement and the clinic visit against the Ferrox stand-in: the input the platform
// saw, the numbers and ids a money call tells, the undo order of the clinic chain, and that no
// message leaves while a transaction is open.
#include "NationServiceFixture.h"

#include "db/Db.h"
#include "db/RowSet.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// Both ids tie the fixture rows together: kSale is the key of the header, the lines and the trace
// codes in JG_JGDTB, and kRx links the header's ID_CFD to CFD_ZB and CFD_MX. Because setup and
// expectations share the constants, the two sides cannot drift apart.
const QString kSale = QStringLiteral("XSD20261230001");
const QString kRx = QStringLiteral("CF20261230001");
// kSaleTimeText is this same instant as the platform message spells it, so the two must change
// together. The single-digit hour and second make a lost leading zero visible.
const QDateTime kSaleTime(QDate(2026, 12, 30), QTime(9, 30, 5));
const QString kSaleTimeText = QStringLiteral("2026-12-30 09:30:05");

// A message without an input gives an empty object here, so the fault appears as failed field
// expectations and not as a crash.
QJsonObject inputOf(const testkit::NationRequest& r) { return r.message.value("input").toObject(); }

// The names are given without the colon that the SQL puts before them; a statement without
// parameters takes an empty list.
void run(db::Connection& c, const QString& sql, const QList<QPair<QString, QVariant>>& values)
{
    db::Query q(c, sql);
    for (const auto& [name, value] : values)
        q.bind(name, value);
    q.exec();
}

// The medicines, the catalogue and the prescription of the fixtures, on any account set.
void seed(db::Connection& c)
{
    // Each medicine stands for one case. YP01 has a numeric pack size of 10, YP02 is split (T),
    // YP03 has no catalogue code and so stops a settlement, and YP04 has a catalogue code that
    // YB_YPXX does not hold, so no restriction note is found for it.
    struct Medicine {
        const char *bm, *mc, *ybbm, *bzgg, *split;
    };
    for (const Medicine& m : {Medicine{"YP01", "阿莫西林胶囊", "XJ01", "10", "F"}, Medicine{"YP02", "板蓝根颗粒", "ZC02", "0", "T"},
                              Medicine{"YP03", "维生素C片", "", "1", "F"}, Medicine{"YP04", "赠品棉签", "XH04", "盒", "F"}})
        run(c, "insert into BM_YP (BM, MC, YBBM, BZGG, CL_FLAG) values (:bm, :mc, :ybbm, :bzgg, :cl)",
             {{"bm", m.bm}, {"mc", QString::fromUtf8(m.mc)}, {"ybbm", m.ybbm}, {"bzgg", QString::fromUtf8(m.bzgg)}, {"cl", m.split}});
    // The BZ note drives the approval. A restriction text such as the one on XJ01 makes the
    // service ask, while the plain yes on ZC02 approves without a question. Adding a row for XH04
    // would take away the case of a medicine without a note.
    run(c, "insert into YB_YPXX (ID, YbCode, YbType, BZ) values ('1', 'XJ01', '101', '限儿童')", {});
    run(c, "insert into YB_YPXX (ID, YbCode, YbType, BZ) values ('2', 'ZC02', '', '是')", {});
    // Several fallbacks rest on this row. The empty hi_rxno makes rxno fall back to the sale's own
    // prescription id, and the doctor has no BM_YG row, so no practitioner code can be derived.
    // The date is the day before the sale, which lets a later test see it replaced by the sale's
    // time.
    run(c, "insert into CFD_ZB (ID, RQ, CFYS, BMBM, BMMC, JBBM, ZDJG, ZS, CFLY, hi_rxno) values "
            "(:id, :rq, '王医生', '01', '内科门诊', 'J06.900', '急性上呼吸道感染', '咽痛三天', 'H001', '')",
            {{"id", kRx}, {"rq", QDateTime(QDate(2026, 12, 29), QTime(8, 0))}});
    // The medicine code is in lower case on purpose: the sale line says YP01, and the clinic fee
    // line must still find this row and build its dose text "0.5g" from YL and DW.
    run(c, "insert into CFD_MX (ID, XH, YPBM, YL, DW, PCMC, TS, YF) values (:id, 1, 'yp01', '0.5', 'g', '一日三次', '3', '口服')",
         {{"id", kRx}});
    // The empty LB is the case of a department without a clinic category: the registration then
    // says the category is unknown, and the preset prescription falls back to the department code
    // 01.
    run(c, "insert into BM_BM (BM, MC, LB) values ('01', '内科门诊', '')", {});
    // Trace codes reach a sale line through its UID. U1 gets two codes and U2 gets one, so a line
    // added with an empty uid or with U3 has none.
    for (const char* code : {"8869001", "8869002"})
        run(c, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values ('XSD', :id, 'U1', :code, 1)",
             {{"id", kSale}, {"code", code}});
    run(c, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values ('XSD', :id, 'U2', '8869003', 1)", {{"id", kSale}});
}

// An hj of 0 makes the line a gift even when sl and dj are not zero: 3 pieces at 8.5 with hj 0 go
// out with price 0 and no count.
struct Line {
    const char* ypbm;
    double sl, dj, hj;
    const char* uid;
};

// The sale's two sets as the till holds them.
struct Sale {
    explicit Sale(db::Connection& c) : header(c), lines(c)
    {
        // The condition 1=0 matches no row, so the sets get the columns of the tables and start
        // empty. Everything in them then comes from the setValue calls.
        header.Open("select * from XSD_ZB where 1=0", {}, db::Name("XSD_ZB"));
        lines.Open("select * from XSD_MX where 1=0", {}, db::Name("XSD_MX"));
        header.Append();
        header.setValue(0, "ID", kSale);
        header.setValue(0, "RQ", kSaleTime);
        header.setValue(0, "ID_CFD", kRx);
        // The total is fixed at 76 and is not the sum of the lines added later. A settlement input
        // that reports 76 therefore took its total from the header.
        header.setValue(0, "YJS", 76);
        header.setValue(0, "pharmacist_certnumber", "Y0001");
        header.setValue(0, "pharmacist_name", "赵药师");
        header.setValue(0, "disease_code", "J06.900");
        header.setValue(0, "disease_name", "急性上呼吸道感染");
    }
    void add(const Line& l)
    {
        // Append returns the zero-based row, while XH counts from 1, so the first line is row 0
        // with XH 1.
        const int row = lines.Append();
        lines.setValue(row, "ID", kSale);
        lines.setValue(row, "XH", row + 1);
        lines.setValue(row, "YPBM", l.ypbm);
        // QLatin1String makes this a comparison of the text and not of two pointers. Every code
        // other than YP01 gets the second name, so tests that add YP03 or YP04 should recognise
        // them by code.
        lines.setValue(row, "YPMC", l.ypbm == QLatin1String("YP01") ? "阿莫西林胶囊" : "板蓝根颗粒");
        lines.setValue(row, "SL", l.sl);
        lines.setValue(row, "DJ", l.dj);
        lines.setValue(row, "HJ", l.hj);
        lines.setValue(row, "UID", l.uid);
        lines.setValue(row, "SCPH", "B2601");
        lines.setValue(row, "KCSL", l.sl);
        // This class is what the order's hilist_lv is derived from: "2" in two of the districts
        // under test and "02" in the others.
        lines.setValue(row, "JYBLBJ", "乙类");
    }
    RowSet header;
    RowSet lines;
};

// The service keeps using the two sets handed to it by address. Whoever replaces the sale or
// renews the service must therefore call person() again before the next service call, as the tests
// below do.
class SaleFlows : public NationServiceTest {
protected:
    SaleFlows() : NationServiceTest(testkit::Contents::SystemTables) {}
    void SetUp() override
    {
        NationServiceTest::SetUp();
        // The rows must exist before a test starts, and the sale must exist before person() can
        // hand its sets to the service, so the order of these steps matters.
        seed(dm->MainConnection);
        settings().YB_UserType = QStringLiteral("0");
        sale = std::make_unique<Sale>(dm->MainConnection);
        person();
        // The peer calls this to note the transaction depth for the requests it receives. The
        // tests then compare each request's depth with 0 to prove that no message left inside a
        // transaction.
        peer.probeDepth([this] { return dm->MainConnection.transactionDepth(); });
    }
    void TearDown() override
    {
        // The sets were opened on the fixture's connection, so they are destroyed before the base
        // class takes its own things down.
        sale.reset();
        NationServiceTest::TearDown();
    }
    // Gives the current service its sets and its insured person, as a card reading would leave
    // them. It can be repeated, and it does not touch the contents of the sale.
    void person()
    {
        service->SetDataSets(&sale->header, &sale->lines);
        service->PsnNo = "P42010001";
        service->PsnName = "李四";
        service->Insutype = "310";
        service->MdtrtCertType = "02";
        service->MdtrtCertNo = kTestCertNo;
        service->MedType = "41";
        service->AcctUsedFlag = "1";
        service->Api->InsuplcAdmdvs = "420105";
    }
    // The setting is changed first and the service renewed after it, so that the new service works
    // under the new district. It then needs its sets and its person once more.
    void district(const QString& name)
    {
        settings().YB_District = name;
        renewService();
        person();
    }
    QStringList platformCalls() const
    {
        QStringList out;
        // Platform messages are named by their number, so a leading digit tells them from helper
        // calls such as GetFileBytes. The test for an empty name must come first, because front()
        // needs at least one character.
        for (const auto& r : peer.requests())
            if (!r.name.isEmpty() && r.name.front().isDigit())
                out << r.name;
        return out;
    }
    // The message must have been sent at least once, since last() may not be called on an empty
    // list. Callers assert the success of the operation first.
    QJsonObject lastInput(const QString& infno) const { return inputOf(peer.requestsFor(infno).last()); }
    std::unique_ptr<Sale> sale;
};

TEST_F(SaleFlows, TheInputFollowsTheDistrictAndTheLineKind)
{
    // One row holds everything that may differ between districts for the same two lines. 山西 counts
    // in smallest units: 2 boxes of 10 become 20, and 25.00 becomes 2.5, so the amount stays 50.
    // The others send 2 at 25.
    struct Row {
        const char* district;
        double cnt, pric;         // of the 2 boxes of 10 at 25.00 (YP01)
        bool traces;              // the lines carry their trace codes
        bool disease;             // druginfo carries the disease under medical type 41
        const char* level;        // 乙类
        const char* listType;     // of YP01
        const char* encounterKey;
    };
    const Row rows[] = {
        {"山西", 20, 2.5, true, false, "2", "101", "fsi_order_dtos"},
        {"陕西", 2, 25, true, false, "2", "1", "order_dtos"},
        {"安徽", 2, 25, true, true, "02", "101", "fsi_order_dtos"},
        {"甘肃", 2, 25, true, true, "02", "101", "fsi_order_dtos"},
        {"黑龙江", 2, 25, true, true, "02", "101", "order_dtos"},
        {"浙江", 2, 25, false, true, "02", "101", "fsi_order_dtos"},
    };
    // The lines are added once and serve all the districts, because district() renews the service
    // but leaves the sale as it is.
    sale->add({"YP01", 2, 25, 50, "U1"});   // two trace codes, not split
    sale->add({"YP02", 3, 8.5, 0, "U2"});   // a gift: HJ 0; split, one code
    for (const Row& r : rows) {
        const QString name = QString::fromUtf8(r.district);
        district(name);
        // A flag already on the line counts as answered, so no approval question interrupts the
        // loop.
        sale->lines.setValue(0, "hosp_appr_flag", "1");  // 安徽's question is a case of its own
        sale->lines.setValue(1, "hosp_appr_flag", "1");
        QJsonObject out;
        ASSERT_TRUE(service->PreSettle(owner.get(), out)) << r.district << prompter.texts().join("|").toStdString();
        const QJsonObject in = lastInput("2101");
        const QJsonObject drug = in.value("druginfo").toObject();
        const QJsonArray detail = in.value("drugdetail").toArray();
        ASSERT_EQ(detail.size(), 2) << r.district;
        const QJsonObject first = detail[0].toObject(), gift = detail[1].toObject();
        EXPECT_EQ(first.value("cnt").toDouble(), r.cnt) << r.district;
        EXPECT_EQ(first.value("pric").toDouble(), r.pric) << r.district;
        EXPECT_EQ(gift.value("pric").toDouble(), 0) << r.district;
        // For a gift the count is left out altogether instead of being sent as 0, while its price
        // is sent as 0.
        EXPECT_FALSE(gift.contains("cnt")) << r.district;
        EXPECT_EQ(first.value("medins_list_codg").toString(), "YP01");
        EXPECT_EQ(first.value("med_list_codg").toString(), "XJ01");
        EXPECT_EQ(first.value("rxno").toString(), kRx) << "no platform prescription: the sale's own";
        EXPECT_EQ(first.value("rx_circ_flag").toString(), "0");
        EXPECT_EQ(first.value("fee_ocur_time").toString(), kSaleTimeText);
        EXPECT_EQ(first.value("bilg_dr_codg").toString(), "Y0001");
        EXPECT_EQ(drug.value("begntime").toString(), kSaleTimeText);
        // This is the header's YJS. The lines add up to 50 + 0, so a sum over the lines would not
        // give 76.
        EXPECT_EQ(drug.value("medfee_sumamt").toString(), "76");
        // The settlement type stays out of the message; the service holds it as its own field,
        // checked at the end of the loop.
        EXPECT_EQ(drug.value("SettlementType").isUndefined(), true);
        EXPECT_EQ(drug.value("invono").toString(), kSale) << "insured locally";
        EXPECT_EQ(drug.contains("dise_codg"), r.disease) << r.district;
        EXPECT_EQ(first.contains("drug_trac_info"), r.traces) << r.district;
        if (r.traces) {
            EXPECT_EQ(first.value("drug_trac_info").toArray().size(), 2) << r.district;
            EXPECT_EQ(gift.value("drug_trac_info").toArray()[0].toObject().value("trdn_flag").toString(), "1");
            // There are three codes in all. The one of U2 belongs to a split line, which leaves
            // the two of U1. Where a district sends no trace codes, the count is 0 as well.
            EXPECT_EQ(drug.value("minpacunt_drug_trac_cnt").toDouble(), 2) << "split lines' codes are not counted";
        } else {
            EXPECT_EQ(drug.value("minpacunt_drug_trac_cnt").toDouble(), 0);
        }
        EXPECT_EQ(drug.value("mcs_trac_cnt").toDouble(), 0);
        // The encounter's order array has a different key by district, and a wrong key gives an
        // empty array, which the size check catches.
        const QJsonArray orders = service->EncounterDto.value(QString::fromUtf8(r.encounterKey)).toArray();
        ASSERT_EQ(orders.size(), 2) << r.district;
        const QJsonObject order = orders[0].toObject();
        EXPECT_EQ(order.value("hilist_lv").toString(), QString::fromUtf8(r.level)) << r.district;
        EXPECT_EQ(order.value("hilist_type").toString(), QString::fromUtf8(r.listType)) << r.district;
        // The catalogue price stays that of the box in every district, also in 山西, where the
        // detail line's own price is 2.5.
        EXPECT_EQ(order.value("hilist_pric").toDouble(), 25);
        EXPECT_EQ(orders[1].toObject().value("cnt").toString(), "") << "a gift has no count";
        EXPECT_EQ(service->EncounterDto.value("adm_dept_codg").toString(), "0046");
        EXPECT_EQ(service->SettlementType, "1");
    }
}

TEST_F(SaleFlows, ASecondBuildGivesTheSameInputAndTheSameArrays)
{
    sale->add({"YP01", 2, 25, 50, "U1"});
    QJsonObject first, second;
    ASSERT_TRUE(service->BuildSettlementInput(owner.get(), first));
    // This is a copy taken between the two builds. If the second build appended to the arrays
    // instead of replacing them, the service would hold two orders for the one line and differ
    // from it.
    const QJsonObject encounter = service->EncounterDto;
    ASSERT_TRUE(service->BuildSettlementInput(owner.get(), second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(service->EncounterDto, encounter) << "the order and diagnosis arrays are replaced";
    EXPECT_EQ(service->Api->BillId, kSale);
}

TEST_F(SaleFlows, StopsBeforeSendingAnythingWithTheirMessages)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    };
    // Each row breaks one condition and keeps the earlier ones met: the second still has its
    // prescription, and the third has a valid first line, so the check has to reach the second
    // one. The lambdas look up the sale when they run, after the loop has replaced it.
    const Row rows[] = {
        {"no prescription, no preset", [&] { sale->header.setValue(0, "ID_CFD", QVariant()); sale->add({"YP01", 1, 1, 1, "U1"}); },
         "请先选择处方"},
        {"no lines", [] {}, "请先输入药品信息"},
        {"a medicine without catalogue code",
         [&] { sale->add({"YP01", 1, 1, 1, "U1"}); sale->add({"YP03", 1, 1, 1, "U3"}); },
         "编码为[YP03]的药品没有做目录对照"},
    };
    for (const Row& r : rows) {
        sale = std::make_unique<Sale>(dm->MainConnection);
        person();
        r.arrange();
        prompter.clear();
        // The leftover key shows that a failed call empties the output, so a caller cannot mistake
        // an old answer for a new one.
        QJsonObject out{{"stale", 1}};
        EXPECT_FALSE(service->PreSettle(owner.get(), out)) << r.name;
        EXPECT_TRUE(out.isEmpty()) << r.name;
        // Comparing the whole list also proves that exactly one box was shown.
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(r.message)}) << r.name;
        EXPECT_EQ(prompter.prompts().value(0).caption, "提示：") << r.name;
    }
    // The peer is not cleared between the rows, so this covers all three attempts.
    EXPECT_TRUE(platformCalls().isEmpty());
}

TEST_F(SaleFlows, AnhuiAsksItsApprovalOnceAndKeepsItOnTheLine)
{
    district("安徽");
    // The three lines take the three ways to an approval: asked and answered yes gives "1", a
    // plain yes note gives "1" without asking, and no note gives "0".
    sale->add({"YP01", 2, 25, 50, "U1"});  // note 限儿童: asked
    sale->add({"YP02", 1, 8, 8, "U2"});    // note 是: approved unasked
    sale->add({"YP04", 1, 2, 2, ""});      // no note: 0
    prompter.answerYes();
    QJsonObject out;
    ASSERT_TRUE(service->PreSettle(owner.get(), out));
    EXPECT_EQ(prompter.texts(), QStringList{"[阿莫西林胶囊]的限制类型是:限儿童\n是否审批通过?"});
    QJsonArray detail = lastInput("2101").value("drugdetail").toArray();
    EXPECT_EQ(detail[0].toObject().value("mydc_way_dscr").toString(), "1");
    EXPECT_EQ(detail[1].toObject().value("mydc_way_dscr").toString(), "1");
    EXPECT_EQ(detail[2].toObject().value("mydc_way_dscr").toString(), "0");
    // The answer is written back to the line in the set, and that is what the second
    // pre-settlement finds.
    EXPECT_EQ(sale->lines.value(0, "hosp_appr_flag").toString(), "1");
    EXPECT_EQ(sale->lines.value(2, "hosp_appr_flag").toString(), "0");

    ASSERT_TRUE(service->PreSettle(owner.get(), out));
    EXPECT_EQ(prompter.count(), 1) << "asked once across two pre-settlements";
    detail = lastInput("2101").value("drugdetail").toArray();
    // With the flag already on the line, the second input leaves the field out; it is sent only in
    // the round that worked the approval out.
    EXPECT_FALSE(detail[0].toObject().contains("mydc_way_dscr"));
}

TEST_F(SaleFlows, PharmacyRoadTellsTheSettlementInBothTimeForms)
{
    sale->add({"YP01", 2, 25, 50, "U1"});
    for (auto form : {testkit::FakeNationPeer::SettleTime::Text, testkit::FakeNationPeer::SettleTime::EpochMs}) {
        peer.settleTimeAs(form);
        QJsonObject pre;
        ASSERT_TRUE(service->PreSettle(owner.get(), pre));
        EXPECT_TRUE(pre.contains("setlinfo"));
        QStringList hooked;
        // Taken before each settlement because the peer keeps its requests: the count is 0 in the
        // first round and 1 in the second.
        const int before = peer.requestsFor("2102").size();
        int seenAtHook = -1;
        nation::SettleResult result;
        // The hook runs after the message has its id and before it is sent, so a caller can record
        // the id first. Should the answer be lost, that record is enough to reverse the
        // settlement.
        ASSERT_TRUE(service->Settle(owner.get(), "C1", "P42010001", "75.5", "40", "20", result,
                                    [&](const nation::SentTrans& s) {
                                        hooked << s.infno << s.msgid;
                                        seenAtHook = peer.requestsFor("2102").size();
                                        return true;
                                    }));
        const auto sent = peer.requestsFor("2102").last();
        EXPECT_EQ(hooked, (QStringList{"2102", sent.msgid})) << "the id sent, once";
        EXPECT_EQ(seenAtHook, before) << "before it left";
        EXPECT_EQ(result.BusinessSequence, sent.msgid);
        EXPECT_EQ(result.sent.infno, "2102");
        EXPECT_EQ(result.sent.delivery, nation::Delivery::Answered);
        EXPECT_EQ(result.SettlementNumber, peer.settlements().last().setlId);
        EXPECT_EQ(result.VisitNumber, peer.settlements().last().mdtrtId);
        EXPECT_EQ(result.Balance, 200.25);
        // The settlement date is passed on in the form the peer used. The expected milliseconds
        // are computed from the same text in local time, so the comparison holds in any time zone.
        if (form == testkit::FakeNationPeer::SettleTime::Text)
            EXPECT_EQ(result.SettlementDate, testkit::FakeNationPeer::kSettleTime);
        else
            EXPECT_EQ(result.SettlementDate,
                      QString::number(QDateTime::fromString(testkit::FakeNationPeer::kSettleTime, "yyyy-MM-dd hh:mm:ss")
                                          .toMSecsSinceEpoch()));
        EXPECT_FALSE(result.SettlementData.contains('\n'));
        EXPECT_EQ(inputOf(sent).value("druginfo").toObject().value("psn_no").toString(), "P42010001");
    }
    // A hook that cannot journal keeps the message home.
    const int before = peer.requestsFor("2102").size();
    // When the hook returns false, the call fails with NotSent and the number of 2102 messages
    // stays the same. That differs from an unknown outcome, after which a reversal is needed.
    nation::SettleResult refused;
    EXPECT_FALSE(service->Settle(owner.get(), "C1", "P42010001", "75.5", "40", "20", refused,
                                 [](const nation::SentTrans&) { return false; }));
    EXPECT_EQ(peer.requestsFor("2102").size(), before);
    EXPECT_EQ(refused.sent.delivery, nation::Delivery::NotSent);
    for (const auto& r : peer.requests())
        EXPECT_EQ(r.depth, 0) << r.name.toStdString();
}

TEST_F(SaleFlows, ALostAnswerIsUnknownReversedAndNeverSettledTwice)
{
    struct Row {
        const char* district;
        const char* infno;
    };
    // The two districts settle with different message numbers, and the reversal has to name the
    // right one.
    for (const Row& r : {Row{"浙江", "2102"}, Row{"安徽", "2102B"}}) {
        district(QString::fromUtf8(r.district));
        // The replaced sale leaves the service with the addresses of the old sets, so person()
        // follows at once. YP02 is used because its note needs no question in 安徽.
        sale = std::make_unique<Sale>(dm->MainConnection);
        person();
        sale->add({"YP02", 1, 8, 8, "U2"});
        // The peer still records the settlement but its answer does not arrive, so the caller
        // cannot know whether the money was taken.
        peer.dropSettleReplies(true);
        nation::SettleResult result;
        EXPECT_FALSE(service->Settle(owner.get(), "C1", "P42010001", "8", "8", "0", result));
        EXPECT_TRUE(result.unknown()) << r.district;
        EXPECT_EQ(result.sent.infno, r.infno);
        EXPECT_EQ(result.BusinessSequence, peer.requestsFor(r.infno).last().msgid);
        // Replies work again from here on, so the failure of the second attempt comes from the
        // service itself. The unchanged request count confirms that nothing was sent.
        peer.dropSettleReplies(false);

        const int sent = peer.requestsFor(r.infno).size();
        nation::SettleResult again;
        EXPECT_FALSE(service->Settle(owner.get(), "C1", "P42010001", "8", "8", "0", again));
        EXPECT_EQ(peer.requestsFor(r.infno).size(), sent) << "not sent a second time";

        nation::SentTrans reversal;
        // The reversal is addressed by the id and number of the lost message, the only things
        // known about it, as there is no settlement number without an answer. Only after it
        // succeeds may the same sale be settled again.
        ASSERT_TRUE(service->ReverseTrans(owner.get(), "P42010001", result.sent.msgid, result.sent.infno, &reversal))
            << r.district;
        EXPECT_TRUE(peer.settlements().last().reversed);
        EXPECT_EQ(inputOf(peer.requestsFor("2601").last()).value("data").toObject().value("oinfno").toString(), r.infno);
        EXPECT_TRUE(service->Settle(owner.get(), "C1", "P42010001", "8", "8", "0", again)) << "reversed: settled anew";
    }
}

TEST_F(SaleFlows, CancellationAndThinOperations)
{
    sale->add({"YP01", 1, 25, 25, "U1"});
    nation::SettleResult settled;
    ASSERT_TRUE(service->Settle(owner.get(), "C1", "P42010001", "25", "20", "5", settled));
    nation::SettleResult cancelled;
    // The first area code becomes the message's mdtrtarea_admvs. The cancellation reports its own
    // message id but keeps the settlement number of the settlement it cancels.
    ASSERT_TRUE(service->CancelSettlement(owner.get(), "P42010001", settled.VisitNumber, settled.SettlementNumber,
                                          "420100", "420105", cancelled));
    const auto request = peer.requestsFor("2103").last();
    EXPECT_EQ(request.message.value("mdtrtarea_admvs").toString(), "420100");
    EXPECT_EQ(cancelled.BusinessSequence, request.msgid);
    EXPECT_EQ(cancelled.sent.infno, "2103");
    EXPECT_EQ(cancelled.SettlementNumber, settled.SettlementNumber);
    EXPECT_FALSE(service->CancelSettlement(owner.get(), "P42010001", settled.VisitNumber, settled.SettlementNumber,
                                           "", "", cancelled))
        << "once";

    peer.answer("2001", NationReply::output(QJsonObject{{"trtinfo", QJsonArray{QJsonObject{{"trt_chk_rslt", "ok"}}}}}));
    QJsonValue trt;
    ASSERT_TRUE(service->CheckTreatment(owner.get(), "310", "41", kSaleTimeText, trt));
    EXPECT_EQ(trt.toArray().size(), 1);
    EXPECT_EQ(inputOf(peer.last()).value("data").toObject().value("psn_no").toString(), "P42010001");

    peer.answer("2503", NationReply::output(QJsonObject{{"result", QJsonObject{{"trt_dcla_detl_sn", "BA001"}}}}));
    QString sn;
    // A date is turned into text with a time, so 2 January 2026 at midnight becomes "2026-01-02
    // 00:00:00". The end date is not given here, and the service fills it in.
    ASSERT_TRUE(service->FileChronicDisease(owner.get(),
                                            {{"psn_no", "P42010001"}, {"opsp_dise_name", "高血压"},
                                             {"begndate", QDateTime(QDate(2026, 1, 2), QTime(0, 0))}},
                                            sn));
    EXPECT_EQ(sn, "BA001");
    const QJsonObject filing = inputOf(peer.last()).value("data").toObject();
    EXPECT_EQ(filing.value("begndate").toString(), "2026-01-02 00:00:00");
    EXPECT_EQ(filing.value("opsp_dise_name").toString(), "高血压");
    EXPECT_FALSE(filing.value("enddate").toString().isEmpty()) << "an empty date is now";
}

TEST_F(SaleFlows, ThePresetPrescriptionFillsASaleWithoutOne)
{
    run(dm->MainConnection, "update CFD_ZB set SFYS='赵药师', DZ='武汉市洪山区', DH='13800000000', SFZH='420105199001011234' where ID=:id",
        {{"id", kRx}});
    // Two employees share the pharmacist's name. The expected code Y42001 belongs to the lower BM,
    // and it replaces the Y0001 that the sale starts with.
    run(dm->MainConnection, "insert into BM_YG (BM, MC, SFZH, GJBM) values ('0002', '赵药师', '420105198001011111', 'Y42001')", {});
    run(dm->MainConnection, "insert into BM_YG (BM, MC, SFZH, GJBM) values ('0003', '赵药师', '420105198001012222', 'Y42002')", {});
    settings().YB_PreId = kRx;
    struct Row {
        const char* sfzh;   // the sale's buyer before
        const char* buyer;  // DWMC after
    };
    // The buyer's certificate number decides. Without one the sale takes the name of the insured
    // person; with one it keeps the name already there.
    for (const Row& r : {Row{"", "李四"}, Row{"110101200001010000", "老顾客"}}) {
        renewService();
        sale = std::make_unique<Sale>(dm->MainConnection);
        person();
        // The preset is meant for a sale without a prescription, so the link set by the
        // constructor is removed. The disease code is cleared below for the same reason: its later
        // value can then only come from the prescription.
        sale->header.setValue(0, "ID_CFD", QVariant());
        sale->header.setValue(0, "SFZH", r.sfzh);
        sale->header.setValue(0, "DWMC", "老顾客");
        sale->header.setValue(0, "disease_code", QVariant());
        sale->add({"YP01", 1, 25, 25, "U1"});
        service->ApplyPresetPrescription();
        EXPECT_EQ(sale->header.value(0, "ID_CFD").toString(), kRx);
        EXPECT_EQ(sale->header.value(0, "DWMC").toString(), QString::fromUtf8(r.buyer)) << r.sfzh;
        EXPECT_EQ(sale->header.value(0, "pharmacist_name").toString(), "赵药师");
        EXPECT_EQ(sale->header.value(0, "pharmacist_certnumber").toString(), "Y42001") << "the first employee of the name";
        EXPECT_EQ(sale->header.value(0, "disease_code").toString(), "J06.900");
        EXPECT_EQ(service->EncounterDto.value("adm_dept_codg").toString(), "01") << "no clinic department: the department";
        QJsonObject out;
        ASSERT_TRUE(service->PreSettle(owner.get(), out));
        EXPECT_EQ(lastInput("2101").value("drugdetail").toArray()[0].toObject().value("rxno").toString(), kRx);
    }
    // After the loop the sale is that of the second row, the buyer who came with a certificate.
    EXPECT_EQ(sale->header.value(0, "SFZH").toString(), "110101200001010000") << "a buyer with a certificate keeps it";
}

TEST_F(SaleFlows, NothingLeavesWhileTheCallerHoldsATransaction)
{
    sale->add({"YP01", 1, 25, 25, "U1"});
    nation::SettleResult result;
    {
        // The block keeps the transaction open during the first attempt and ends it before the
        // second. The refusal comes with a text and with NotSent, so no reversal is needed before
        // trying again, unlike after a lost answer.
        db::Transaction t(dm->MainConnection);
        EXPECT_FALSE(service->Settle(nullptr, "C1", "P42010001", "25", "20", "5", result));
    }
    EXPECT_EQ(result.sent.delivery, nation::Delivery::NotSent);
    EXPECT_FALSE(result.sent.refusal.isEmpty());
    EXPECT_TRUE(platformCalls().isEmpty());
    // Then, outside it, the same sale settles (nothing went out the first time).
    EXPECT_TRUE(service->Settle(owner.get(), "C1", "P42010001", "25", "20", "5", result));
}

TEST_F(SaleFlows, OnTheDispatcherRouteTheHookSeesTheIdTheMessageCarries)
{
    settings().YB_TradeType = QStringLiteral("新");
    renewService();
    person();
    sale->add({"YP01", 1, 25, 25, "U1"});
    QStringList hooked;
    nation::SettleResult result;
    // The hook must see the id of the settlement message itself and must not run for any other
    // message on this route. Joining number and id into one entry lets a single comparison check
    // both, and the count too.
    ASSERT_TRUE(service->Settle(owner.get(), "C1", "P42010001", "25", "20", "5", result, [&](const nation::SentTrans& s) {
        hooked << s.infno + u':' + s.msgid;
        return true;
    })) << prompter.texts().join("|").toStdString();
    const auto sent = peer.requestsFor("2102").last();
    EXPECT_EQ(hooked, QStringList{"2102:" + sent.msgid}) << "once, for the money message only";
    EXPECT_EQ(result.BusinessSequence, sent.msgid);
}

// ---- the clinic visit ----

class ClinicFlows : public SaleFlows {
protected:
    void SetUp() override
    {
        // The base sets up the sale, so it has to run before the lines are added. They come to 50
        // + 8 = 58, the amount used when the visit is settled.
        SaleFlows::SetUp();
        settings().YB_UserType = QStringLiteral("1");
        sale->add({"YP01", 2, 25, 50, "U1"});
        sale->add({"YP02", 1, 8, 8, "U2"});
    }
    QStringList clinicCalls() const
    {
        QStringList out;
        // The prefix keeps the visit's own messages in the order sent and drops others, such as
        // the reversal 2601.
        for (const QString& n : platformCalls())
            if (n.startsWith("22"))
                out << n;
        return out;
    }
};

TEST_F(ClinicFlows, EachFailingStepUndoesTheEarlierOnesInReverseOrder)
{
    struct Row {
        const char* failing;
        QStringList calls;
    };
    // A step that was refused is not undone itself. 2205 takes back the fees and appears only once
    // 2204 has succeeded; 2202 cancels the registration; 2203 has no undo of its own. So a refused
    // 2206 is followed by 2205 and then 2202, and a refused 2201 by nothing.
    const Row rows[] = {
        {"2201", {"2201"}},
        {"2203", {"2201", "2203", "2202"}},
        {"2204", {"2201", "2203", "2204", "2202"}},
        {"2206", {"2201", "2203", "2204", "2206", "2205", "2202"}},
    };
    for (const Row& r : rows) {
        peer.clear();
        prompter.clear();
        peer.answer(r.failing, NationReply::refused("平台拒绝"));
        // The undo fails too: it shows its own box and the chain still ends.
        peer.answer("2202", NationReply::refused("撤销失败"));
        QJsonObject out;
        EXPECT_FALSE(service->PreSettlePrescription(owner.get(), out)) << r.failing;
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(clinicCalls(), r.calls) << r.failing;
        // The prepared refusals are taken away before the next row, which needs these messages to
        // succeed.
        peer.forget(r.failing);
        peer.forget("2202");
        EXPECT_TRUE(service->UndoPreSettlement(owner.get())) << "nothing left open";
    }
}

TEST_F(ClinicFlows, ALineWithoutCatalogueCodeStopsTheFeesAndCancelsTheRegistration)
{
    sale->add({"YP03", 1, 3, 3, ""});
    QJsonObject out;
    EXPECT_FALSE(service->PreSettlePrescription(owner.get(), out));
    // On the clinic road the catalogue code is checked when the fees are built, after the
    // registration and the visit have gone out. The registration must therefore be cancelled,
    // whereas a pharmacy sale stops before sending anything.
    EXPECT_EQ(clinicCalls(), (QStringList{"2201", "2203", "2202"})) << "no fee detail sent";
    EXPECT_TRUE(prompter.texts().contains("编码为[YP03]的药品没有做目录对照"));
}

TEST_F(ClinicFlows, ThePrescriptionGivesTheRegistrationAndTheChainSettles)
{
    prompter.answerYes();
    QJsonObject out;
    ASSERT_TRUE(service->PreSettlePrescription(owner.get(), out)) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(clinicCalls(), (QStringList{"2201", "2203", "2204", "2206"}));
    const QJsonObject reg = lastInput("2201").value("data").toObject();
    // The registration number is the prescription's id with a T after it. The cancellation has to
    // repeat the same number, which a later test checks.
    EXPECT_EQ(reg.value("ipt_otp_no").toString(), kRx + "T");
    EXPECT_EQ(reg.value("atddr_no").toString(), "***") << "王医生 is no employee";
    EXPECT_EQ(reg.value("caty").toString(), "未知");
    EXPECT_EQ(reg.value("dr_name").toString(), "王医生");
    EXPECT_EQ(reg.value("dept_code").toString(), "01");
    // The prescription itself is dated the day before at 08:00, so this value can only come from
    // the sale.
    EXPECT_EQ(reg.value("begntime").toString(), kSaleTimeText) << "the sale's date";
    EXPECT_EQ(service->VisitNumber, "MDT1");

    const QJsonObject visit = lastInput("2203").value("mdtrtinfo").toObject();
    EXPECT_EQ(visit.value("rxIn").toObject(), QJsonObject()) << "no readable file";
    EXPECT_EQ(visit.value("dise_codg").toString(), "J06.900");
    const QJsonArray fees = lastInput("2204").value("feedetail").toArray();
    ASSERT_EQ(fees.size(), 2);
    EXPECT_EQ(fees[0].toObject().value("sin_dos_dscr").toString(), "0.5g") << "the prescription line of yp01";
    EXPECT_EQ(fees[0].toObject().value("hosp_appr_flag").toString(), "1") << "answered yes";
    EXPECT_FALSE(fees[1].toObject().contains("prd_days")) << "not on the prescription";
    EXPECT_EQ(fees[1].toObject().value("hosp_appr_flag").toString(), "1") << "是";
    EXPECT_EQ(fees[0].toObject().value("mdtrt_id").toString(), "MDT1");

    nation::SettleResult result;
    // The settlement relies on the visit opened by the pre-settlement: it sends MDT1, which the
    // registration returned, so PreSettlePrescription has to succeed first.
    ASSERT_TRUE(service->OutpatientSettle(owner.get(), "C1", "P42010001", "58", "40", "10", result));
    const auto settle = peer.requestsFor("2207").last();
    EXPECT_EQ(inputOf(settle).value("data").toObject().value("mdtrt_id").toString(), "MDT1");
    EXPECT_EQ(result.sent.infno, "2207");
    EXPECT_EQ(result.BusinessSequence, settle.msgid);
    EXPECT_EQ(result.VisitNumber, "MDT1");
    ASSERT_TRUE(service->ReverseTrans(owner.get(), "P42010001", result.sent.msgid, result.sent.infno));
    EXPECT_TRUE(peer.settlements().last().reversed) << "the clinic's 2207 reversed as 2207";
    // Settling closes the chain of open steps, so this undo succeeds without sending anything.
    // Taking back a settled visit is the work of the reversal above.
    EXPECT_TRUE(service->UndoPreSettlement(owner.get()));
    EXPECT_FALSE(clinicCalls().contains("2205")) << "a settled visit is not undone by its steps";
    for (const auto& r : peer.requests())
        EXPECT_EQ(r.depth, 0) << r.name.toStdString();
}

TEST_F(ClinicFlows, TheVisitCarriesThePrescriptionFileFerroxReads)
{
    // The text of the reply is itself JSON, and its object goes into the visit as rxIn. Without a
    // readable answer rxIn is an empty object, as the test before this one expects.
    peer.answer("GetFileBytes", NationReply::text("{\"file\":\"JVBERi0x\"}"));
    QJsonObject out;
    ASSERT_TRUE(service->PreSettlePrescription(owner.get(), out));
    const QJsonObject visit = lastInput("2203").value("mdtrtinfo").toObject();
    EXPECT_EQ(visit.value("rxIn").toObject().value("file").toString(), "JVBERi0x");
    EXPECT_EQ(visit.value("rxfilename").toString(), "处方文件.pdf");
}

TEST_F(ClinicFlows, AnAbandonedPreSettlementIsUndone)
{
    QJsonObject out;
    ASSERT_TRUE(service->PreSettlePrescription(owner.get(), out));
    // Clears the record of the chain itself, so the calls compared next are those of the undo
    // alone.
    peer.clear();
    EXPECT_TRUE(service->UndoPreSettlement(owner.get()));
    EXPECT_EQ(clinicCalls(), (QStringList{"2205", "2202"}));
    EXPECT_EQ(lastInput("2202").value("data").toObject().value("ipt_otp_no").toString(), kRx + "T");
    // The first undo leaves no open step, so a second one reports success and sends nothing.
    // Callers may repeat it freely.
    peer.clear();
    EXPECT_TRUE(service->UndoPreSettlement(owner.get()));
    EXPECT_TRUE(clinicCalls().isEmpty()) << "undone once";
}

TEST_F(ClinicFlows, ARegistrationWithoutPractitionerCodeSendsNothing)
{
    // The link to a registration changes the rule for the doctor's code. Without one, an unknown
    // doctor is sent as "***"; with one whose YSNO is empty, the service stops with a message
    // before the first platform call.
    run(dm->MainConnection, "update CFD_ZB set ID_GHD='GH001' where ID=:id", {{"id", kRx}});
    run(dm->MainConnection,
         "insert into GHD_ZB (ID, RQ, YSBM, YSMC, YSNO, KSBM, KSMC, KSLB) values ('GH001', :rq, 'D01', '钱大夫', '', "
         "'K01', '内科', 'A03')",
         {{"rq", kSaleTime}});
    QJsonObject out;
    EXPECT_FALSE(service->PreSettlePrescription(owner.get(), out));
    EXPECT_EQ(prompter.texts(), QStringList{"医师[钱大夫]在员工资料中的[医保中心编码]为空"});
    EXPECT_TRUE(platformCalls().isEmpty());
}

// ---- both kinds: the prescription's writes and the catalogue reads ----

class SaleFlowsOnBothKinds : public NationOnBothKinds {
protected:
    void prepare() override
    {
        NationOnBothKinds::prepare();
        seed(dm->MainConnection);
        // Here the setting is in place before the service is created, and the fixture makes the
        // service itself. It therefore also has to supply the sign-in number, the sets and the
        // person that SaleFlows gets from its own setup.
        dm->Settings.YB_UserType = QStringLiteral("1");
        service = std::make_unique<TYB_NationService>(*dm);
        service->Api->SignNo = QStringLiteral("S1");
        sale = std::make_unique<Sale>(dm->MainConnection);
        sale->add({"YP01", 2, 25, 50, "U1"});
        service->SetDataSets(&sale->header, &sale->lines);
        service->PsnNo = "P42010001";
        service->MedType = "11";
    }
    void TearDown() override
    {
        // The service and the sets go before the base class, since both were built on its data
        // module and connection.
        sale.reset();
        service.reset();
        NationOnBothKinds::TearDown();
    }
    std::unique_ptr<TYB_NationService> service;
    std::unique_ptr<Sale> sale;
};

TEST_P(SaleFlowsOnBothKinds, TheDerivedDoctorAndTheDateAreStoredOnThePrescription)
{
    // With these two rows the doctor's name leads to a practitioner code and the department to a
    // category, the opposite of the seeded case where both are missing.
    run(dm->MainConnection, "insert into BM_YG (BM, MC, GJBM) values ('0001', '王医生', 'D420105001')", {});
    run(dm->MainConnection, "update BM_BM set LB='A03' where BM='01'", {});
    QWidget owner;
    QJsonObject out;
    prompter.answerNo();
    ASSERT_TRUE(service->PreSettlePrescription(&owner, out));
    // Reading the row back with a query proves that the values reached the table and are not only
    // in the service's memory. The date must have moved from 29 December 08:00 to the time of the
    // sale.
    db::Query q(dm->MainConnection, "select RQ, YSNO, KSLB, YSMC from CFD_ZB where ID=:id");
    q.bind("id", kRx).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDateTime(), kSaleTime);
    EXPECT_EQ(q.value(1).toString(), "D420105001");
    EXPECT_EQ(q.value(2).toString(), "A03");
    EXPECT_EQ(q.value(3).toString(), "王医生");
    const QJsonArray fees = inputOf(peer.requestsFor("2204").last()).value("feedetail").toArray();
    EXPECT_EQ(fees[0].toObject().value("med_list_codg").toString(), "XJ01");
    // A refusal does not stop the chain: the line goes out marked "2", where a yes gives "1".
    EXPECT_EQ(fees[0].toObject().value("hosp_appr_flag").toString(), "2") << "answered no";
    EXPECT_EQ(fees[0].toObject().value("bilg_dr_codg").toString(), "D420105001");
}

// A parameterised test body runs only once its suite is instantiated, so without this line the
// test above would not be executed.
INSTANTIATE_BOTH_KINDS(SaleFlowsOnBothKinds);

}  // namespace
