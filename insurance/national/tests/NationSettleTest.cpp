/*
 * Runs the national settlement transactions against test doubles and checks the messages sent, the
 * texts shown to the user and the record of what was sent. A call goes through api either to the
 * peer or, for districts with a transport of their own such as 湖北 and 重庆, to the province double.
 * District, user type, trade type and log switch are set ahead of the calls, because they decide
 * the transaction number, the extras, the route and the password check. The peer remembers
 * settlements, so a reversal or cancellation depends on what an earlier step of the same test
 * settled.
 */
#include "NationFixture.h"

#include "db/Db.h"
#include "LogFolder.h"

#include <QDate>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <optional>

using namespace nationtest;
using testkit::NationReply;

namespace {

const QString kPsn = QStringLiteral("P4201");

// The inputs a flow hands over: the pharmacy's in `druginfo`, the clinic's in `data`.
QJsonObject pharmacyInput()
{
    return QJsonObject{{"druginfo", QJsonObject{{"psn_no", kPsn}, {"medfee_sumamt", 100.5}}}};
}
// The peer made no settlement SETL9, so a test that needs a cancellation with this input to
// succeed has to prepare the answer itself. MD9 is looked up again in the settlement record that
// 2207 leaves behind.
QJsonObject clinicInput()
{
    return QJsonObject{{"data", QJsonObject{{"psn_no", kPsn}, {"mdtrt_id", "MD9"}, {"setl_id", "SETL9"}}}};
}

// Adds the shared tokens, a scripted password prompt and helpers that read back the last message.
// The prompts shown are collected in asked, so a test can prove that none came up as well as
// compare the wording.
class NationSettle : public NationTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that the values below are laid over whatever it prepares
        // and are not overwritten by it.
        NationTest::SetUp();
        api->BusinessToken = QStringLiteral("BT14");
        api->QrCode = QStringLiteral("QR45");
        api->CardToken = QStringLiteral("TOK51");
        api->SignedCertNo = QStringLiteral("SIGNED61");
        // 湖北's own transport answers through the province double.
        province->answer = QJsonObject{{"code", "1"}, {"output", QJsonObject{{"setlinfo", QJsonObject()}}}};
    }
    // Scripts the answer to the password prompt; nullopt plays a user who cancels. The prompt is
    // recorded before that decision, so a cancelled one still shows up in asked. The password is
    // captured by value because the callback runs long after this function has returned.
    void typing(std::optional<QString> password)
    {
        api->AskPassword = [this, password](const QString& caption, const QString& prompt, QString& value) {
            asked << caption + u'|' + prompt;
            if (!password)
                return false;
            value = *password;
            return true;
        };
    }
    // The message of the last transaction sent, on whichever route the district takes.
    QJsonObject lastMessage()
    {
        // The route is judged by the district set now, not by the one set when the message left,
        // so read the message before switching districts. With nothing sent yet an empty object
        // comes back, which makes a comparison fail instead of reading the last element of an
        // empty list.
        if (settings().YB_District == QStringLiteral("湖北"))
            return province->sent.isEmpty() ? QJsonObject() : province->sent.last().message;
        return peer.requests().isEmpty() ? QJsonObject() : peer.last().message;
    }
    // Gives the number as it was sent, including a letter added for the district: 安徽 called with
    // 2102 yields 2102B here. It follows the same rule for the route as lastMessage.
    QString lastInfno()
    {
        if (settings().YB_District == QStringLiteral("湖北"))
            return province->sent.isEmpty() ? QString() : province->sent.last().infno;
        return peer.requests().isEmpty() ? QString() : peer.last().name;
    }
    // Settles with fixed amounts, so that tests vary just the certificate type and the district.
    // The input is built anew for each call because the member writes its extras into it, and they
    // must not travel into the next settlement. The record is optional and is passed on as it
    // comes, null included.
    bool settle2102(QWidget* owner, const QString& certType, QJsonObject& output, nation::SentTrans* sent = nullptr)
    {
        QJsonObject input = pharmacyInput();
        return api->PharmacySettle2102(owner, certType, "420105199001011234", "K0001", kPsn, "测试王", "100.5", "60",
                                       "30", input, output, sent);
    }
    QStringList asked;
};

TEST_F(NationSettle, EachDistrictAddsItsExtrasToTheMembersThatCarryThem)
{
    QWidget owner;
    using Send = std::function<bool(QJsonObject&)>;
    QJsonObject out;
    // Wraps members of different signatures into one shape, so that a single table can drive them
    // by number. The lambdas hold owner and out by reference and take the input by reference too,
    // since the test looks at what the member added to it.
    const std::map<QString, Send> members = {
        {"2101", [&](QJsonObject& in) { return api->PharmacyPreSettle2101(&owner, in, out); }},
        {"2102", [&](QJsonObject& in) {
             return api->PharmacySettle2102(&owner, "02", "C", "K", kPsn, "N", "1", "2", "3", in, out);
         }},
        {"2103", [&](QJsonObject& in) { return api->PharmacyCancel2103(&owner, "", "", in, out); }},
        {"2206", [&](QJsonObject& in) { return api->OutpatientPreSettle2206(&owner, in, out); }},
        {"2207", [&](QJsonObject& in) {
             return api->OutpatientSettle2207(&owner, "02", "C", "K", kPsn, "N", "1", "2", "3", in, out);
         }},
        {"2208", [&](QJsonObject& in) { return api->OutpatientCancel2208(&owner, "", "", in, out); }},
    };
    // The fields are expected with empty texts, not left out. In 湖北 the pharmacy's members carry
    // these three, the clinic's carry the six below.
    const QJsonObject three{{"mdtrt_grp_type", ""}, {"trum_flag", ""}, {"rel_ttp_flag", ""}};
    const QJsonObject six{{"otp_er_refl_flag", ""}, {"elec_bill_code", ""}, {"elec_billno_code", ""},
                          {"mdtrt_grp_type", ""}, {"trum_flag", ""}, {"rel_ttp_flag", ""}};
    // Built from the BusinessToken given in SetUp. It is a text that happens to hold JSON, so it
    // is compared character by character, spacing included, and an object with the same content
    // would not match.
    const QString token = QStringLiteral("{\"business_token\":\"BT14\"}");
    // One row reads like this: 湖北 with 2101 sends 2101 and puts the three fields as exp_content
    // into druginfo, while 2206 puts six fields beside data. 安徽 with 2102 adds nothing, but the
    // number goes out as 2102B.
    const struct {
        const char* district;
        const char* member;
        const char* infno;  // as sent
        const char* node;   // where the extra goes: "druginfo", "data", or "" beside them; null: no extra
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"浙江", "2101", "2101", nullptr, "", {}},
        {"浙江", "2102", "2102", nullptr, "", {}},
        {"浙江", "2207", "2207", nullptr, "", {}},
        {"山西", "2101", "2101", nullptr, "", {}},
        {"山西", "2102", "2102", "druginfo", "exp_content", token},
        {"山西", "2103", "2103", "data", "exp_content", token},
        {"山西", "2206", "2206", nullptr, "", {}},
        {"山西", "2207", "2207", "data", "exp_content", token},
        {"山西", "2208", "2208", "data", "exp_content", token},
        {"湖北", "2101", "2101", "druginfo", "exp_content", three},
        {"湖北", "2102", "2102", "druginfo", "exp_content", three},
        {"湖北", "2103", "2103", nullptr, "", {}},
        {"湖北", "2206", "2206", "", "exp_content", six},
        {"湖北", "2207", "2207", "", "exp_content", six},
        {"湖北", "2208", "2208", nullptr, "", {}},
        {"安徽", "2102", "2102B", nullptr, "", {}},
        {"安徽", "2207", "2207", nullptr, "", {}},
        {"广西", "2103", "2103", nullptr, "", {}},
        {"四川", "2208", "2208", nullptr, "", {}},
        {"陕西", "2101", "2101", nullptr, "", {}},
    };
    // The cancellations are of settlements the stand-in never saw: only their inputs count here.
    for (const char* cancel : {"2103", "2208"})
        peer.answer(cancel, NationReply::output(QJsonObject()));
    for (const auto& c : cases) {
        const QString member = QString::fromLatin1(c.member);
        SCOPED_TRACE(std::string(c.district) + " " + c.member);
        settings().YB_District = QString::fromUtf8(c.district);
        // 2103 cancels a pharmacy's settlement, yet it takes its input under data like the
        // clinic's members, so it is not counted here.
        const bool pharmacy = member == QLatin1String("2101") || member == QLatin1String("2102");
        QJsonObject input = pharmacy ? pharmacyInput() : clinicInput();
        // The expectation has to be copied before the call, because the member changes input
        // itself. A copy taken afterwards would agree with anything the member added.
        QJsonObject expected = input;
        if (c.node && !*c.node) {
            expected.insert(QString::fromLatin1(c.key), c.value);
        } else if (c.node) {
            // The inner object read here is a copy. Without inserting it again below, the extra
            // would be missing from the expectation.
            QJsonObject inner = expected.value(QString::fromLatin1(c.node)).toObject();
            inner.insert(QString::fromLatin1(c.key), c.value);
            expected.insert(QString::fromLatin1(c.node), inner);
        }
        // Stops the test at the first failed call, since the checks after it would read the
        // message of an earlier row.
        ASSERT_TRUE(members.at(member)(input)) << prompter.texts().join(u'\n').toStdString();
        EXPECT_EQ(lastInfno(), QString::fromLatin1(c.infno));
        EXPECT_EQ(lastMessage().value("input").toObject(), expected) << show(lastMessage());
        // The caller sees what was added.
        EXPECT_EQ(input, expected);
    }
    // 山西's token goes out as a text holding JSON, escaped in the message's body.
    settings().YB_District = QStringLiteral("山西");
    QJsonObject input = clinicInput();
    ASSERT_TRUE(members.at("2208")(input));
    // Looks at the raw body, because the escaping is gone once the message is parsed and an object
    // comparison could not show it.
    EXPECT_TRUE(peer.last().body.contains(R"("exp_content": "{\"business_token\":\"BT14\"}")")) << peer.last().body.toStdString();
}

// In 湖南 both conditions have to hold: user type 1 with 11, or user type 0 with 14, goes out as
// plain 2203. 浙江 with 0 and 11 shows that those two alone do not add the letter, and 内蒙古 gets it
// with neither of them.
TEST_F(NationSettle, TheVisitUploadIsLetteredInNeimengguAlwaysAndInHunanOnlyForAPharmacysType11)
{
    QWidget owner;
    const struct {
        const char* district;
        const char* userType;
        const char* medType;
        const char* infno;
    } cases[] = {
        {"内蒙古", "1", "14", "2203A"}, {"湖南", "0", "11", "2203A"}, {"湖南", "1", "11", "2203"},
        {"湖南", "0", "14", "2203"},    {"浙江", "0", "11", "2203"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.district) + c.userType + c.medType);
        settings().YB_District = QString::fromUtf8(c.district);
        settings().YB_UserType = QString::fromLatin1(c.userType);
        ASSERT_TRUE(api->UploadVisit2203(&owner, QString::fromLatin1(c.medType), clinicInput()));
        EXPECT_EQ(peer.last().name, QString::fromLatin1(c.infno));
    }
}

TEST_F(NationSettle, BuiltInputsAndAreaCodes)
{
    QWidget owner;
    QJsonObject info;
    // The list has two entries, the second one empty. The caller gets the first, as an object and
    // not as a list.
    peer.answer("1201", NationReply::output(QJsonObject{
                            {"medinsinfo", QJsonArray{QJsonObject{{"fixmedins_code", "H1"}}, QJsonObject()}}}));
    ASSERT_TRUE(api->QueryInstitution1201(&owner, "1", "测试大药房", "H1", info));
    EXPECT_EQ(info, (QJsonObject{{"fixmedins_code", "H1"}}));
    EXPECT_EQ(peer.last().message.value("input").toObject(),
              (QJsonObject{{"medinsinfo", QJsonObject{{"fixmedins_type", "1"}, {"fixmedins_name", "测试大药房"},
                                                      {"fixmedins_code", "H1"}}}}));
    // An empty list: nothing assigned, nothing said.
    peer.answer("1201", NationReply::output(QJsonObject{{"medinsinfo", QJsonArray()}}));
    // The marker shows that a call without a result leaves the caller's object alone, neither
    // cleared nor replaced. The same marker is used for the failures in the tests below.
    info = QJsonObject{{"kept", 1}};
    const int shown = prompter.count();
    EXPECT_FALSE(api->QueryInstitution1201(&owner, "1", "x", "H1", info));
    EXPECT_EQ(info, (QJsonObject{{"kept", 1}}));
    EXPECT_EQ(prompter.count(), shown);

    QJsonArray list;
    peer.answer("1901", NationReply::output(QJsonObject{{"list", QJsonArray{"a"}}}));
    ASSERT_TRUE(api->QueryDictionary1901(&owner, "psn_type", "", "2026-12-30", "1", list));
    EXPECT_EQ(list, QJsonArray{"a"});
    EXPECT_EQ(peer.last().message.value("input").toObject(),
              (QJsonObject{{"data", QJsonObject{{"type", "psn_type"}, {"parent_value", ""}, {"admdvs", "H42010500001"},
                                                {"date", "2026-12-30"}, {"vali_flag", "1"}}}}));

    QJsonValue trt;
    peer.answer("2001", NationReply::output(QJsonObject{{"trtinfo", QJsonArray{QJsonObject{{"trt_chk_type", "1"}}}}}));
    ASSERT_TRUE(api->CheckTreatment2001(&owner, kPsn, "310", "14", "2020-01-01 08:00:00", trt));
    EXPECT_EQ(trt.toArray().size(), 1);
    // The caller gives just the beginning. The member fills in the institution code and ends the
    // period with the last second of the current day, so the expectation has to be computed at run
    // time.
    EXPECT_EQ(peer.last().message.value("input").toObject(),
              (QJsonObject{{"data", QJsonObject{{"psn_no", kPsn}, {"insutype", "310"}, {"fixmedins_code", "H42010500001"},
                                                {"med_type", "14"}, {"begntime", "2020-01-01 08:00:00"},
                                                {"endtime", QDate::currentDate().toString("yyyy-MM-dd") +
                                                                " 23:59:59"}}}}));

    ASSERT_TRUE(api->CancelChronicDisease2504(&owner, "SN1", kPsn, "备注"));
    EXPECT_EQ(peer.last().message.value("input").toObject(),
              (QJsonObject{{"data", QJsonObject{{"trt_dcla_detl_sn", "SN1"}, {"psn_no", kPsn}, {"memo", "备注"}}}}));

    // The area codes of 2103, 2208 and 2202 go into the header; the others take the defaults.
    api->MdtrtareaAdmvs = QStringLiteral("420100");
    api->InsuplcAdmdvs = QStringLiteral("420200");
    QJsonObject out;
    QJsonObject input = clinicInput();
    // The result is not asserted, because the peer does not know the settlement named in the
    // input. The message is recorded all the same, and its header is what counts here.
    api->PharmacyCancel2103(&owner, "110000", "120000", input, out);
    EXPECT_EQ((QStringList{peer.last().message.value("mdtrtarea_admvs").toString(),
                           peer.last().message.value("insuplc_admdvs").toString()}),
              (QStringList{"110000", "120000"}));
    api->OutpatientCancel2208(&owner, "130000", "140000", input, out);
    EXPECT_EQ(peer.last().message.value("mdtrtarea_admvs").toString(), QStringLiteral("130000"));
    ASSERT_TRUE(api->CancelRegister2202(&owner, clinicInput(), "150000", "160000"));
    EXPECT_EQ(peer.last().message.value("insuplc_admdvs").toString(), QStringLiteral("160000"));
    // This member takes no area codes, so the header shows the two set on api above. It also
    // proves that the codes passed to the calls before it were used for those calls alone and did
    // not replace the defaults.
    ASSERT_TRUE(api->Register2201(&owner, clinicInput(), out));
    EXPECT_EQ((QStringList{peer.last().message.value("mdtrtarea_admvs").toString(),
                           peer.last().message.value("insuplc_admdvs").toString()}),
              (QStringList{"420100", "420200"}));
}

// Each member is called twice, first with a refusal and then with a reply that lacks a code. Both
// must return false and show a message, and out must stay as it was.
TEST_F(NationSettle, FailuresShowTheMembersTextAndAnAnswerWithoutCodeIsOne)
{
    QWidget owner;
    QJsonObject out;
    QJsonValue value;
    QJsonArray list;
    // Stays empty on purpose of the table: the answer is prepared by number, so the content of the
    // input does not decide the outcome.
    QJsonObject in;
    using Call = std::function<bool()>;
    const struct {
        const char* infno;
        const char* failure;
        Call call;
    } cases[] = {
        {"2101", "药店预结算失败", [&] { return api->PharmacyPreSettle2101(&owner, in, out); }},
        {"2102", "药店正式结算失败", [&] { return api->PharmacySettle2102(&owner, "02", "", "", "", "", "", "", "", in, out); }},
        {"2103", "药店结算撤销失败", [&] { return api->PharmacyCancel2103(&owner, "", "", in, out); }},
        {"2201", "门诊挂号失败", [&] { return api->Register2201(&owner, in, out); }},
        {"2202", "门诊挂号撤销失败", [&] { return api->CancelRegister2202(&owner, in, "", ""); }},
        {"2203", "门诊就诊信息上传失败", [&] { return api->UploadVisit2203(&owner, "11", in); }},
        {"2204", "门诊费用明细信息上传失败", [&] { return api->UploadOutpatientFees2204(&owner, in); }},
        {"2205", "门诊费用明细信息撤销失败", [&] { return api->CancelOutpatientFees2205(&owner, in); }},
        {"2206", "门诊预结算失败", [&] { return api->OutpatientPreSettle2206(&owner, in, out); }},
        {"2207", "门诊正式结算失败", [&] { return api->OutpatientSettle2207(&owner, "02", "", "", "", "", "", "", "", in, out); }},
        {"2208", "门诊结算撤销失败", [&] { return api->OutpatientCancel2208(&owner, "", "", in, out); }},
        {"2601", "冲正失败", [&] { return api->Reverse2601(&owner, kPsn, "M1", "2102"); }},
        {"1201", "医药机构信息获取失败", [&] { return api->QueryInstitution1201(&owner, "", "", "", out); }},
        {"1901", "字典表查询失败", [&] { return api->QueryDictionary1901(&owner, "", "", "", "", list); }},
        {"2001", "人员待遇享受检查失败", [&] { return api->CheckTreatment2001(&owner, "", "", "", "", value); }},
        {"2503", "人员慢特病备案", [&] { return api->FileChronicDisease2503(&owner, in, value); }},
        {"2504", "人员慢特病备案撤销", [&] { return api->CancelChronicDisease2504(&owner, "", "", ""); }},
        {"3102", "明细审核事前分析服务(3102)失败", [&] { return api->AnalyseDetails3102(&owner, in, out); }},
        {"3103", "事前事中服务反馈服务(3103)失败", [&] { return api->Feedback3103(&owner, in); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.infno);
        const QString infno = QString::fromLatin1(c.infno);
        // Renewed for every row because the lambdas share this one object. A member that wrote
        // into it on failure would otherwise spoil the rows after it.
        out = QJsonObject{{"kept", 1}};
        peer.answer(infno, NationReply::refused(QStringLiteral("平台拒绝")));
        EXPECT_FALSE(c.call());
        // The text is the member's own failure, a full-width comma and the platform's words, so
        // 2101 gives 药店预结算失败，平台拒绝. Changing a failure text in the members therefore means changing
        // it in this table.
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(c.failure) + QStringLiteral("，平台拒绝"));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
        EXPECT_EQ(out, (QJsonObject{{"kept", 1}}));
        peer.answer(infno, NationReply::raw(R"({"message":"无代码","data":"{}"})"));
        // Counted afresh, since the refusal above has already shown its message. The reply without
        // a code must add exactly one more.
        const int shown = prompter.count();
        EXPECT_FALSE(c.call());
        EXPECT_EQ(prompter.count(), shown + 1);
        EXPECT_EQ(out, (QJsonObject{{"kept", 1}}));
    }
    // Out-of-area persons have no analysis: said by nobody.
    peer.answer("3102", NationReply::refused(QStringLiteral("调用异地平台接口暂未实现:3102")));
    // The loop has shown that 3102 does report an ordinary refusal, so it is the wording of this
    // one that keeps it quiet.
    const int shown = prompter.count();
    EXPECT_FALSE(api->AnalyseDetails3102(&owner, in, out));
    EXPECT_EQ(prompter.count(), shown);
}

TEST_F(NationSettle, SettlementsTellWhatWasSentAndAReversalMustNameIt)
{
    QWidget owner;
    QJsonObject out;
    nation::SentTrans sent;
    ASSERT_TRUE(settle2102(&owner, "02", out, &sent));
    ASSERT_EQ(peer.settlements().size(), 1);
    const testkit::NationSettlement settled = peer.settlements().first();
    EXPECT_EQ(sent.infno, QStringLiteral("2102"));
    // A reversal names its original by this id, so the record must hold the very id the peer
    // received and not one drawn for another message.
    EXPECT_EQ(sent.msgid, settled.msgid);
    EXPECT_EQ(sent.delivery, nation::Delivery::Answered);
    EXPECT_EQ(out.value("setlinfo").toObject().value("setl_id").toString(), settled.setlId);
    EXPECT_EQ(out.value("setlinfo").toObject().value("setl_time").toString(), testkit::FakeNationPeer::kSettleTime);

    // A wrong number is no reversal of it; the right one is, once.
    EXPECT_FALSE(api->Reverse2601(&owner, kPsn, sent.msgid, QStringLiteral("2207")));
    EXPECT_EQ(prompter.last().text, QStringLiteral("冲正失败，") + testkit::FakeNationPeer::kUnknownOriginal);
    // Now the number is right and the id has a digit too many. Together with the call above this
    // shows that both parts have to match.
    EXPECT_FALSE(api->Reverse2601(&owner, kPsn, sent.msgid + u'9', sent.infno));
    // The reversal gets a record of its own. Passing sent would overwrite the id and number of the
    // settlement, which the checks below still need.
    nation::SentTrans reversal;
    EXPECT_TRUE(api->Reverse2601(&owner, kPsn, sent.msgid, sent.infno, &reversal));
    EXPECT_EQ(reversal.infno, QStringLiteral("2601"));
    EXPECT_EQ(reversal.delivery, nation::Delivery::Answered);
    EXPECT_EQ(peer.last().message.value("input").toObject(),
              (QJsonObject{{"data", QJsonObject{{"psn_no", kPsn}, {"omsgid", sent.msgid}, {"oinfno", "2102"}}}}));
    // Same arguments as the successful call: the peer reverses a settlement once and refuses the
    // repetition.
    EXPECT_FALSE(api->Reverse2601(&owner, kPsn, sent.msgid, sent.infno));

    // A settlement whose reply is lost is unknown, not refused: what was sent can be reversed.
    peer.dropSettleReplies(true);
    // Set now but not visible yet, because the next settlement loses its reply. The time is read
    // after the settlement that follows it.
    peer.settleTimeAs(testkit::FakeNationPeer::SettleTime::EpochMs);
    out = QJsonObject{{"kept", 1}};
    EXPECT_FALSE(settle2102(&owner, "02", out, &sent));
    EXPECT_EQ(out, (QJsonObject{{"kept", 1}}));
    EXPECT_EQ(sent.delivery, nation::Delivery::SentNoAnswer);
    // The peer has stored the settlement although the caller saw a failure. This is the case the
    // delivery state exists for: NotSent would wrongly tell a flow that there is nothing to
    // reverse.
    ASSERT_EQ(peer.settlements().size(), 2);
    EXPECT_EQ(sent.msgid, peer.settlements().last().msgid);
    EXPECT_TRUE(api->Reverse2601(&owner, kPsn, sent.msgid, sent.infno));
    // Replies have to come back before the next settlement, which is asserted to succeed.
    peer.dropSettleReplies(false);

    // Epoch milliseconds come back as the platform sent them; a cancellation takes a known
    // settlement once.
    ASSERT_TRUE(settle2102(&owner, "02", out, &sent));
    // The first settlement's time was a text, this one is a number. The member hands on either
    // form without converting it, so callers have to cope with both.
    EXPECT_TRUE(out.value("setlinfo").toObject().value("setl_time").isDouble());
    QJsonObject cancel{{"data", QJsonObject{{"setl_id", out.value("setlinfo").toObject().value("setl_id")},
                                            {"psn_no", kPsn}}}};
    QJsonObject cancelled;
    nation::SentTrans cancelSent;
    EXPECT_TRUE(api->PharmacyCancel2103(&owner, "", "", cancel, cancelled, &cancelSent));
    EXPECT_EQ(cancelSent.infno, QStringLiteral("2103"));
    // The record holds the id of the cancellation's own message, not that of the settlement it
    // cancels.
    EXPECT_EQ(cancelSent.msgid, peer.last().msgid);
    EXPECT_FALSE(api->PharmacyCancel2103(&owner, "", "", cancel, cancelled));
    EXPECT_EQ(prompter.last().text, QStringLiteral("药店结算撤销失败，") + testkit::FakeNationPeer::kUnknownSettlement);

    // The clinic's settlement is cancelled by its own number only.
    QJsonObject clinic = clinicInput();
    ASSERT_TRUE(api->OutpatientSettle2207(&owner, "02", "", "", kPsn, "", "", "", "", clinic, out, &sent));
    EXPECT_EQ(peer.settlements().last().mdtrtId, QStringLiteral("MD9"));
    cancel = QJsonObject{{"data", QJsonObject{{"setl_id", peer.settlements().last().setlId}}}};
    // The wrong cancellation comes first on purpose: the settlement is still open here, so the
    // refusal must come from its kind. The success of 2208 right after it shows that the refused
    // attempt changed nothing.
    EXPECT_FALSE(api->PharmacyCancel2103(&owner, "", "", cancel, cancelled));
    EXPECT_TRUE(api->OutpatientCancel2208(&owner, "", "", cancel, cancelled));
}

TEST_F(NationSettle, NothingIsAskedOrSentWhileATransactionIsOpen)
{
    // In 广东 a settlement with certificate type 03 asks for a password and sends 90991 before
    // anything else. With this district an empty asked proves that the open transaction is noticed
    // before the password check starts.
    settings().YB_District = QStringLiteral("广东");
    typing(QStringLiteral("123456"));
    QWidget owner;
    QJsonObject out;
    nation::SentTrans sent;
    {
        // The transaction lasts as long as this block; the checks after it run with the
        // transaction already over.
        db::Transaction t(dm->MainConnection);
        EXPECT_FALSE(settle2102(&owner, "03", out, &sent));
    }
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_EQ(sent.delivery, nation::Delivery::NotSent);
    EXPECT_TRUE(sent.msgid.isEmpty());
    // Just the beginning is compared: the member's failure text, then the reason. Whatever follows
    // the reason is left free.
    EXPECT_TRUE(sent.refusal.startsWith(QStringLiteral("药店正式结算失败，数据库事务未结束时不能调用医保接口")));

    // The cancellations and the reversal give their reason back the same way, over whatever the
    // caller's record held before.
    QJsonObject clinic = clinicInput();
    using Call = std::function<bool(nation::SentTrans*)>;
    const struct {
        const char* infno;
        const char* failure;
        Call call;
    } cases[] = {
        {"2103", "药店结算撤销失败", [&](nation::SentTrans* s) { return api->PharmacyCancel2103(&owner, "", "", clinic, out, s); }},
        {"2207", "门诊正式结算失败",
         [&](nation::SentTrans* s) {
             return api->OutpatientSettle2207(&owner, "03", "", "", kPsn, "", "", "", "", clinic, out, s);
         }},
        {"2208", "门诊结算撤销失败", [&](nation::SentTrans* s) { return api->OutpatientCancel2208(&owner, "", "", clinic, out, s); }},
        {"2601", "冲正失败", [&](nation::SentTrans* s) { return api->Reverse2601(&owner, kPsn, "M1", "2102", s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.infno);
        // Every field is filled with something wrong, so a member that leaves one untouched is
        // caught. Answered left over from an earlier call, for example, would make an unsent
        // cancellation look as if it had reached the platform.
        sent = nation::SentTrans{"9999", "OLD", nation::Delivery::Answered, "old"};
        out = QJsonObject{{"kept", 1}};
        const int shown = prompter.count();
        {
            db::Transaction t(dm->MainConnection);
            EXPECT_FALSE(c.call(&sent));
        }
        // The reason goes into the record and no message appears, so the caller has to show
        // sent.refusal if the user is to learn of it.
        EXPECT_EQ(prompter.count(), shown);
        // The peer is not cleared between rows, so this covers all calls made so far in this test.
        EXPECT_TRUE(peer.requests().isEmpty());
        EXPECT_EQ(sent.infno, QString::fromLatin1(c.infno));
        EXPECT_TRUE(sent.msgid.isEmpty());
        EXPECT_EQ(sent.delivery, nation::Delivery::NotSent);
        EXPECT_TRUE(sent.refusal.startsWith(QString::fromUtf8(c.failure) +
                                            QStringLiteral("，数据库事务未结束时不能调用医保接口")))
            << sent.refusal.toStdString();
        EXPECT_EQ(out, (QJsonObject{{"kept", 1}}));
    }
    EXPECT_TRUE(asked.isEmpty());
    // Outside a transaction the record holds no stale reason: the platform's refusal is shown.
    EXPECT_FALSE(api->Reverse2601(&owner, kPsn, "M1", "2102", &sent));
    // The refusal field stays empty even though the platform said no. It is for calls held back
    // before sending; here the message was answered, and the platform's text went to the user.
    EXPECT_TRUE(sent.refusal.isEmpty());
    EXPECT_EQ(sent.delivery, nation::Delivery::Answered);
    EXPECT_EQ(prompter.last().text, QStringLiteral("冲正失败，") + testkit::FakeNationPeer::kUnknownOriginal);
}

// The dispatcher's route (an empty [YB] TradeType): the id kept is the settlement's own, not the
// sign-in's drawn on the way; a reply lost after the post went out is an unknown outcome; and the
// reversal names what was sent.
TEST_F(NationSettle, OnTheDispatchersRouteASettlementTellsWhatWasSent)
{
    settings().YB_TradeType.clear();
    QWidget owner;
    QJsonObject out;
    nation::SentTrans sent;
    ASSERT_TRUE(settle2102(&owner, "02", out, &sent)) << prompter.texts().join(u'\n').toStdString();
    ASSERT_EQ(peer.requestsFor("9001").size(), 1);
    ASSERT_EQ(peer.settlements().size(), 1);
    EXPECT_EQ(peer.requestsFor("2102").first().route, QStringLiteral("/Dispatcher"));
    EXPECT_FALSE(sent.msgid.isEmpty());
    EXPECT_EQ(sent.msgid, peer.settlements().first().msgid);
    // The sign-in runs inside the settlement call and draws an id too. Had the record kept that
    // one, a later reversal would name a message that settled nothing.
    EXPECT_NE(sent.msgid, peer.requestsFor("9001").first().msgid);
    EXPECT_EQ(sent.infno, QStringLiteral("2102"));
    EXPECT_EQ(sent.delivery, nation::Delivery::Answered);
    EXPECT_EQ(out.value("setlinfo").toObject().value("setl_id").toString(), peer.settlements().first().setlId);

    peer.dropSettleReplies(true);
    out = QJsonObject{{"kept", 1}};
    EXPECT_FALSE(settle2102(&owner, "02", out, &sent));
    peer.dropSettleReplies(false);
    EXPECT_EQ(out, (QJsonObject{{"kept", 1}}));
    EXPECT_EQ(sent.delivery, nation::Delivery::SentNoAnswer);
    ASSERT_EQ(peer.settlements().size(), 2);
    EXPECT_EQ(sent.msgid, peer.settlements().last().msgid);

    nation::SentTrans reversal;
    EXPECT_TRUE(api->Reverse2601(&owner, kPsn, sent.msgid, sent.infno, &reversal))
        << prompter.texts().join(u'\n').toStdString();
    // Two settlements are stored, and the flags show that the id picked the one with the lost
    // reply and left the first alone.
    EXPECT_TRUE(peer.settlements().last().reversed);
    EXPECT_FALSE(peer.settlements().first().reversed);
    EXPECT_EQ(reversal.infno, QStringLiteral("2601"));
    EXPECT_EQ(reversal.msgid, peer.requestsFor("2601").last().msgid);
    EXPECT_EQ(reversal.delivery, nation::Delivery::Answered);
}

// 河北 on the dispatcher's route: the cipher rides in the initialisation before each call, so
// every request carrying it goes with Ferrox's log off, and the log is on again once it is gone.
TEST_F(NationSettle, HebeisCipherIsNeverLoggedOnTheDispatchersRoute)
{
    settings().YB_TradeType.clear();
    settings().YB_District = QStringLiteral("河北");
    // Logging is switched on so that a writeLog of 0 further down can come from the cipher alone
    // and not from the setting.
    settings().YB_WriteLog = true;
    typing(QStringLiteral("246810"));
    // The dispatcher's `data` is JSON text: the helper's text answer comes quoted.
    peer.answer("MiAssistant/EncryptRSA", NationReply::text(QStringLiteral("\"CIPHER-HB\"")));
    QWidget owner;
    QJsonObject out;
    ASSERT_TRUE(settle2102(&owner, "03", out)) << prompter.texts().join(u'\n').toStdString();
    const QList<testkit::NationRequest> seen = peer.requests();
    qsizetype at = -1;
    for (qsizetype i = 0; i < seen.size(); ++i)
        if (seen[i].name == QLatin1String("2102"))
            at = i;
    // Guarantees that a request exists before the settlement, which the next line reads. The start
    // value -1 would mean that no 2102 was sent at all.
    ASSERT_GE(at, 1);
    const testkit::NationRequest& init = seen[at - 1];
    EXPECT_EQ(init.name, QStringLiteral("MiBusinessService/Init"));
    EXPECT_TRUE(init.message.value("cainfo").toString().contains(QStringLiteral("CIPHER-HB"))) << show(init.message);
    EXPECT_EQ(init.message.value("signtype").toString(), QStringLiteral("PRCSSC"));
    EXPECT_EQ(seen[at].field("writeLog"), QStringLiteral("0"));
    int carrying = 0;
    // Searches every request, not just the two checked above, and looks in both body and query,
    // since a cipher in either place could end up in a log.
    for (const testkit::NationRequest& r : seen) {
        if (!r.body.contains("CIPHER-HB") && !r.query.contains(QStringLiteral("CIPHER-HB")))
            continue;
        ++carrying;
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_EQ(r.message.value("writeLog").toString(), QStringLiteral("0"));
    }
    // Without this the loop would also pass if no request carried the cipher.
    EXPECT_GE(carrying, 1);

    // Forgets the requests of the settlement, so that the first Init found below belongs to the
    // next call. That one must carry no cipher and must be logged again.
    peer.clear();
    QJsonObject pre = pharmacyInput();
    ASSERT_TRUE(api->PharmacyPreSettle2101(&owner, pre, out));
    const testkit::NationRequest next = peer.requestsFor("MiBusinessService/Init").value(0);
    EXPECT_EQ(next.message.value("cainfo").toString(), QString());
    EXPECT_EQ(next.message.value("writeLog").toString(), QStringLiteral("1"));
    EXPECT_EQ(peer.requestsFor("2101").value(0).field("writeLog"), QStringLiteral("<none>"));
}

// The checks that need no device: 广东's 90991, 河北's encrypted password, 甘肃 on the
// dispatcher's route only.
TEST_F(NationSettle, PasswordChecksWithoutADevice)
{
    settings().YB_WriteLog = true;
    QWidget owner;
    QJsonObject out;
    // Certificate types 01 and 02 pass without a prompt in 广东, while in 河北 02 alone does; 甘肃 asks
    // nothing on this route. The rows without a prompt still script a password, so an unexpected
    // prompt would show up in asked instead of passing as a cancel.
    const struct {
        const char* district;
        const char* certType;
        std::optional<QString> typed;  // nullopt: the prompt is cancelled
        const char* checkStat;         // 90991's answer
        bool prompted;
        bool settled;
    } cases[] = {
        {"广东", "01", QStringLiteral("1"), "1", false, true},
        {"广东", "02", QStringLiteral("1"), "1", false, true},
        {"广东", "03", std::nullopt, "1", true, false},
        {"广东", "03", QStringLiteral("654321"), "0", true, false},
        {"广东", "03", QStringLiteral("123456"), "1", true, true},
        {"河北", "02", QStringLiteral("1"), "", false, true},
        {"河北", "01", std::nullopt, "", true, false},
        {"河北", "03", QStringLiteral("246810"), "", true, true},
        {"甘肃", "03", QStringLiteral("1"), "", false, true},  // "旧": the client builds, no check
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.district) + c.certType + c.checkStat);
        settings().YB_District = QString::fromUtf8(c.district);
        typing(c.typed);
        // The rows count prompts, requests and messages from zero, which the exact numbers below
        // rely on.
        asked.clear();
        peer.clear();
        prompter.clear();
        peer.answer("90991", NationReply::output(QJsonObject{
                                 {"result", QJsonObject{{"sscno_check_stat", QString::fromLatin1(c.checkStat)}}}}));
        peer.answer("EncryptRSA", NationReply::text(QStringLiteral("CIPHER")));
        // A cipher left from an earlier 河北 check (it makes every message unlogged while held).
        const QString caInfoBefore = api->CaInfo =
            QString::fromUtf8(c.district) == QStringLiteral("河北") ? QStringLiteral("earlier") : QString();
        EXPECT_EQ(settle2102(&owner, QString::fromLatin1(c.certType), out), c.settled);
        EXPECT_EQ(!asked.isEmpty(), c.prompted);
        // A cancelled or failed check must stop the settlement before it is sent, so the count is
        // 0 and not merely an unsuccessful answer.
        EXPECT_EQ(peer.requestsFor("2102").size(), c.settled ? 1 : 0);
        if (!c.typed) {
            EXPECT_EQ(prompter.count(), 0);  // a cancel says nothing
        }
        const QString district = QString::fromUtf8(c.district);
        // The row with the cancelled prompt is left out: no 90991 was sent for it, and c.typed,
        // which is read below, would hold no value.
        if (district == QStringLiteral("广东") && c.prompted && c.typed) {
            EXPECT_EQ(asked.first(), QStringLiteral("密码验证|请输入社保卡密码："));
            const testkit::NationRequest check = peer.requestsFor("90991").value(0);
            EXPECT_EQ(check.message.value("input").toObject(),
                      (QJsonObject{{"data", QJsonObject{{"fixmedins_code", "H42010500001"}, {"psn_no", kPsn},
                                                        {"card_pwd", *c.typed}, {"sscno", "K0001"}}}}));
            // Ferrox keeps no log of the message with the password.
            EXPECT_TRUE(check.query.contains("writeLog=0")) << check.query.toStdString();
            if (c.settled) {
                // Logging is held back for the password message alone; the settlement that follows
                // it is logged as usual.
                EXPECT_TRUE(peer.requestsFor("2102").value(0).query.contains("writeLog=1"));
            } else {
                EXPECT_EQ(prompter.last().text, QStringLiteral("密码验证失败"));
            }
        }
        if (district == QStringLiteral("河北") && c.settled && c.prompted) {
            EXPECT_EQ(asked.first(), QStringLiteral("密码验证|请输入密码："));
            EXPECT_EQ(peer.requestsFor("EncryptRSA").value(0).message,
                      (QJsonObject{{"data", *c.typed}, {"publicKey", ""}}));
            // The typed password itself went to EncryptRSA; the settlement carries the cipher that
            // came back, together with the sign type.
            const QJsonObject header = peer.requestsFor("2102").value(0).message;
            EXPECT_EQ(header.value("cainfo").toString(), QStringLiteral("CIPHER"));
            EXPECT_EQ(header.value("signtype").toString(), QStringLiteral("PRCSSC"));
            // The cipher of the typed password: Ferrox keeps no log of the message carrying it.
            EXPECT_EQ(peer.requestsFor("2102").value(0).field("writeLog"), QStringLiteral("0"));
            // Gone once the settlement left: the next person's messages never carry it, and are
            // logged again.
            EXPECT_TRUE(api->CaInfo.isEmpty());
            EXPECT_TRUE(api->SignType.isEmpty());
            QJsonObject pre = pharmacyInput();
            api->PharmacyPreSettle2101(&owner, pre, out);
            EXPECT_EQ(peer.last().message.value("cainfo").toString(), QString());
            EXPECT_EQ(peer.last().field("writeLog"), QStringLiteral("1"));
        }
        // With certificate type 02 no new cipher is made. The one already held goes out unchanged,
        // and the message stays out of the log because of it.
        if (district == QStringLiteral("河北") && !c.prompted) {
            EXPECT_EQ(peer.requestsFor("2102").value(0).message.value("cainfo").toString(), caInfoBefore);
            EXPECT_EQ(peer.requestsFor("2102").value(0).field("writeLog"), QStringLiteral("0"));
        }
    }
    // On the dispatcher's route as well.
    settings().YB_District = QStringLiteral("广东");
    settings().YB_TradeType.clear();
    typing(QStringLiteral("777777"));
    peer.answer("90991", NationReply::output(QJsonObject{{"result", QJsonObject{{"sscno_check_stat", "1"}}}}));
    ASSERT_TRUE(api->VerifyPassword90991(&owner, "03", kPsn, "K0001")) << prompter.texts().join(u'\n').toStdString();
    EXPECT_EQ(peer.requestsFor("90991").last().route, QStringLiteral("/Dispatcher"));
    EXPECT_TRUE(peer.requestsFor("90991").last().query.contains("writeLog=0"));
    // The trade type was cleared for the check above and has to be put back, as the settlement
    // below is meant for the other route.
    settings().YB_TradeType = QStringLiteral("旧");
    // 90991 refused by the platform.
    settings().YB_District = QStringLiteral("广东");
    typing(QStringLiteral("1"));
    peer.answer("90991", NationReply::refused(QStringLiteral("卡已挂失")));
    // Here 90991 itself is refused, so the platform's words follow the text. In the table the
    // check was answered with state 0, and the message was the bare 密码验证失败.
    EXPECT_FALSE(settle2102(&owner, "03", out));
    EXPECT_EQ(prompter.last().text, QStringLiteral("密码验证失败，卡已挂失"));
}

TEST_F(NationSettle, TheCardPasswordNeverReachesTheTransactionLog)
{
    // 重庆's own transport writes the log here.
    testkit::LogFolder log;
    settings().YB_District = QStringLiteral("重庆");
    // The log must really be written, or the searches for absent passwords would pass on an empty
    // file. The checks that the numbers 90991 and [2102] do appear guard against the same thing.
    settings().YB_WriteLog = true;
    // Replaces the answer from SetUp and serves the settlement further down as well, for which the
    // code 1 is enough to succeed.
    province->answer = QJsonObject{{"code", "1"}, {"output", QJsonObject{{"result", QJsonObject{{"sscno_check_stat", "1"}}}}}};
    typing(QStringLiteral("secret-135"));
    QWidget owner;
    ASSERT_TRUE(api->VerifyPassword90991(&owner, "03", kPsn, "K0001"));
    ASSERT_FALSE(province->sent.isEmpty());
    // The transport needs the password as typed. This shows that it was really sent, so its
    // absence from the log comes from leaving it out there.
    EXPECT_EQ(province->sent.last().message.value("input").toObject().value("data").toObject().value("card_pwd"),
              QStringLiteral("secret-135"));
    QString all = log.today();
    EXPECT_TRUE(all.contains(QStringLiteral("90991")));
    EXPECT_FALSE(all.contains(QStringLiteral("secret-135")));

    // An encrypted card password in the header reaches the transport, never the log.
    api->CaInfo = QStringLiteral("CIPHER-246");
    QJsonObject out;
    ASSERT_TRUE(settle2102(&owner, "02", out));
    ASSERT_EQ(province->sent.last().infno, QStringLiteral("2102"));
    EXPECT_EQ(province->sent.last().message.value("cainfo").toString(), QStringLiteral("CIPHER-246"));
    // Read again because the settlement has added to the log since the first reading.
    all = log.today();
    EXPECT_TRUE(all.contains(QStringLiteral("[2102]")));
    EXPECT_FALSE(all.contains(QStringLiteral("CIPHER-246")));
}

TEST_F(NationSettle, PasswordChangesByTransaction)
{
    QWidget owner;
    peer.answer("1163", NationReply::output(QJsonObject()));
    // The outcome is judged by the message shown, which appears on success as well as on failure.
    api->ChangePassword1163(&owner);
    EXPECT_EQ(prompter.last().text, QStringLiteral("修改密码成功"));
    peer.answer("1163", NationReply::refused(QStringLiteral("旧密码错误")));
    api->ChangePassword1163(&owner);
    EXPECT_EQ(prompter.last().text, QStringLiteral("修改密码失败，旧密码错误"));

    // YH04 says nothing, whatever comes back.
    prompter.clear();
    // A refusal is the telling case, since the other members report one to the user.
    peer.answer("YH04", NationReply::refused(QStringLiteral("x")));
    api->SendYH04(&owner);
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(peer.last().name, QStringLiteral("YH04"));
    EXPECT_EQ(peer.last().message.value("input").toObject(), QJsonObject());
}

}  // namespace
