/*
 * Exercises the API layer one call at a time: a test scripts the peer's answer under an action
 * name, makes the call, then compares the recorded request, the output arguments and the prompts.
 * A scripted answer holds until another replaces it, so the order of the statements within a test
 * matters. Failures reach the user only when an owner widget is passed, as a fixed text for the
 * action followed by the peer's own reason. The face authorisation leaves its numbers in the API
 * object, and the settlement notice sends them on together with rows read from the database.
 */
#include "NationFixture.h"

#include "db/Db.h"
#include "ui/ShowMessageForm.h"
#include "Modal.h"

#include <QJsonArray>
#include <QLabel>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

class NationHelpers : public NationTest {};

TEST_F(NationHelpers, HelperActionsAnswerTheirDataOrShowTheirFailure)
{
    // Passed as the parent of the failure messages. With a null owner the same failures stay
    // silent, as the end of this test shows.
    QWidget owner;
    using Call = std::function<bool(QString&)>;
    // One row per action, with its call, the exact request expected and the start of its failure
    // text. The calls are wrapped because their argument lists differ; only the result is common
    // to them.
    const struct {
        const char* action;
        Call call;
        QJsonObject request;
        QString failure;
    } cases[] = {
        {"EncryptSM3", [&](QString& r) { return api->EncryptSM3(&owner, "abc", r); }, {{"data", "abc"}}, "SM3加密失败"},
        {"EncryptRSA", [&](QString& r) { return api->EncryptRSA(&owner, "abc", "", r); },
         {{"data", "abc"}, {"publicKey", ""}}, "RSA加密失败"},
        {"ToBase64Str", [&](QString& r) { return api->ToBase64Str(&owner, "abc", r); }, {{"data", "abc"}}, "ToBase64失败"},
        {"FileToBase64Str", [&](QString& r) { return api->FileToBase64Str(&owner, "C:/处方.png", r); },
         {{"filename", "C:/处方.png"}}, "FileToBase64Str失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const QString action = QString::fromLatin1(c.action);
        peer.answer(action, NationReply::text(QStringLiteral("结果abc")));
        // A marker that no answer contains. It must be replaced on success and must survive a
        // refusal, so a caller may keep its old value after a failure.
        QString result = QStringLiteral("as passed");
        ASSERT_TRUE(c.call(result));
        EXPECT_EQ(result, QStringLiteral("结果abc"));
        // The whole message is compared, so an additional member fails too. For RSA an empty key
        // is still sent as an empty publicKey.
        EXPECT_EQ(peer.requestsFor(action).last().message, c.request);

        // Replaces the good answer under the same action, and the same call now takes the failure
        // path.
        peer.answer(action, NationReply::refused(QStringLiteral("x")));
        result = QStringLiteral("as passed");
        EXPECT_FALSE(c.call(result));
        EXPECT_EQ(result, QStringLiteral("as passed"));
        // Text of the action, a full-width comma, then the reason from the peer: SM3加密失败，x for the
        // first row.
        EXPECT_EQ(prompter.last().text, c.failure + QStringLiteral("，x"));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
    }

    // This action answers with JSON and not with text, so its result is a QJsonValue; the array
    // has to arrive with its elements in order.
    peer.answer(QStringLiteral("GenRxFile"), NationReply::output(QJsonArray{"a.png", "b.png"}));
    QJsonValue data;
    ASSERT_TRUE(api->GenRxFile(&owner, 800, 600, QStringLiteral("UEsDBA"), data));
    EXPECT_EQ(data.toArray().last().toString(), QStringLiteral("b.png"));
    EXPECT_EQ(peer.last().message, (QJsonObject{{"width", 800}, {"height", 600}, {"rxFile", "UEsDBA"}}));
    peer.answer(QStringLiteral("GenRxFile"), NationReply::refused(QStringLiteral("渲染失败")));
    EXPECT_FALSE(api->GenRxFile(&owner, 800, 600, QStringLiteral("UEsDBA"), data));
    // Unlike the text helpers, this call does not keep the old value: the array read above is gone
    // and the result is null.
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(prompter.last().text, QStringLiteral("生成处方图片文件失败，渲染失败"));

    // Without an owner every failure is silent.
    prompter.clear();
    QString result;
    // The refusal scripted for this action in the loop is still in force, so the call fails here
    // as well, but without a prompt.
    EXPECT_FALSE(api->ToBase64Str(nullptr, "abc", result));
    EXPECT_EQ(prompter.count(), 0);
}

TEST_F(NationHelpers, PasswordDigestsAreNotLoggedOnEitherRoute)
{
    // Logging is switched on in general, so the 0 expected below has to come from the calls
    // themselves and not from this setting.
    settings().YB_WriteLog = true;
    QWidget owner;
    const struct {
        const char* tradeType;
        const char* prefix;      // the request's name before the action
        const char* otherField;  // writeLog of a helper call that may be logged
    } routes[] = {{"旧", "", "1"}, {"", "MiAssistant/", "<none>"}};
    for (const auto& r : routes) {
        SCOPED_TRACE(r.tradeType);
        settings().YB_TradeType = QString::fromUtf8(r.tradeType);
        // The API object is made anew after the trade type has changed, so the calls below take
        // the route of this row.
        renew();
        const QString prefix = QString::fromLatin1(r.prefix);
        // Scripted under the prefixed names. A call that went by the wrong route would not leave a
        // request under the name looked up below.
        for (const char* action : {"EncryptSM3", "EncryptRSA", "ToBase64Str"})
            peer.answer(prefix + QLatin1String(action), NationReply::text(QStringLiteral("\"结果\"")));
        QString result;
        EXPECT_TRUE(api->EncryptSM3(&owner, QStringLiteral("147258"), result));
        EXPECT_TRUE(api->EncryptRSA(&owner, QStringLiteral("147258"), QStringLiteral("KEY"), result));
        EXPECT_TRUE(api->ToBase64Str(&owner, QStringLiteral("abc"), result));
        // Both the digest and the RSA call receive the password as plain input, so both must ask
        // for no log entry.
        EXPECT_EQ(peer.requestsFor(prefix + QStringLiteral("EncryptSM3")).last().field("writeLog"), "0");
        EXPECT_EQ(peer.requestsFor(prefix + QStringLiteral("EncryptRSA")).last().field("writeLog"), "0");
        // Quiet only for the password's calls.
        EXPECT_EQ(peer.requestsFor(prefix + QStringLiteral("ToBase64Str")).last().field("writeLog"),
                  QString::fromLatin1(r.otherField));
    }
}

// Goes from plain calls to those judged by a flag: first the input and output of a transaction,
// then the members that the API adds by itself, then the answers in which success alone is not
// enough.
TEST_F(NationHelpers, PrescriptionTransactionsSendTheirMembersAndReadTheFlag)
{
    QWidget owner;
    const QJsonObject input = QJsonObject{{"hiRxno", "RX1"}, {"psnName", QStringLiteral("王小明")}};
    QJsonValue output;
    peer.answer(QStringLiteral("rxUploadChk"), NationReply::output(QJsonObject{{"rxTraceCode", "T1"}}));
    ASSERT_TRUE(api->RxUploadChk(&owner, input, output));
    EXPECT_EQ(output.toObject().value("rxTraceCode").toString(), QStringLiteral("T1"));
    // The caller's object has to arrive unchanged under input, with nothing added to it.
    EXPECT_EQ(peer.last().message.value("input").toObject(), input);
    EXPECT_EQ(peer.last().name, QStringLiteral("rxUploadChk"));
    peer.answer(QStringLiteral("rxFileUpld"), NationReply::refused(QStringLiteral("签名无效")));
    EXPECT_FALSE(api->RxFileUpld(&owner, input, output));
    // The output still held the trace code of the previous call; a failure resets it to null.
    EXPECT_TRUE(output.isNull());
    EXPECT_EQ(prompter.last().text, QStringLiteral("电子处方上传失败，签名无效"));

    // Nothing is scripted for this action, so the call is carried by the peer's default answer;
    // what counts is the request.
    ASSERT_TRUE(api->RxAuthQuery(&owner, QStringLiteral("王小明"), "01", "420105", "EC1", "REG1", output));
    // Six members come from the arguments. The others are added by the API, among them the
    // institution, the operator and the empty places. The objects are compared whole, so a new or
    // missing member shows up at once.
    EXPECT_EQ(peer.last().message.value("input").toObject(),
              (QJsonObject{{"psnName", QStringLiteral("王小明")}, {"psnCertType", "01"}, {"certno", "420105"},
                           {"ecToken", "EC1"}, {"regSn", "REG1"}, {"fixmedinsCode", "H42010500001"},
                           {"ipInfo", "127.0.0.1"}, {"opter", "0007"}, {"opterName", QStringLiteral("张三")},
                           {"optinsNo", "01"}, {"outFlag", "0"}, {"outPoolareaNo", ""}, {"insuPlcNo", ""}}));
    ASSERT_TRUE(api->RxInfoDld(&owner, "EPC1", "AUTH1", output));
    // Two arguments and six added members. The list differs from the one above: there is a devInfo
    // here, but no outFlag and no places.
    EXPECT_EQ(peer.last().message.value("input").toObject(),
              (QJsonObject{{"epcToken", "EPC1"}, {"authRxno", "AUTH1"}, {"fixmedinsCode", "H42010500001"},
                           {"devInfo", ""}, {"ipInfo", "127.0.0.1"}, {"opter", "0007"},
                           {"opterName", QStringLiteral("张三")}, {"optinsNo", "01"}}));

    // The flag decides the pharmacist's upload and the sale detail.
    const struct {
        const char* name;
        QJsonValue output;
        QString bizSn;
        bool sold;
    } flags[] = {
        {"true", QJsonObject{{"flag", true}, {"rxChkBizSn", "B1"}}, "B1", true},
        {"text true", QJsonObject{{"flag", "true"}, {"rxChkBizSn", "B2"}}, "B2", true},
        {"false", QJsonObject{{"flag", false}, {"rxChkBizSn", "B3"}}, "kept", false},
        {"no flag", QJsonObject{{"rxChkBizSn", "B4"}}, "kept", false},
    };
    // A flag counts as set when it is true or the text "true". If it is false or absent, the
    // serial keeps its old value and the sale counts as not uploaded, even though the peer
    // accepted the request.
    for (const auto& f : flags) {
        SCOPED_TRACE(f.name);
        peer.answer(QStringLiteral("rxChkUpld"), NationReply::output(f.output));
        peer.answer(QStringLiteral("rxSelDrugUpld"), NationReply::output(f.output));
        QString bizSn = QStringLiteral("kept");
        // Remembered because a flag that is not set is no failure of the call: it must not raise a
        // prompt in any of the rows.
        const int shown = prompter.count();
        api->RxChkUpld(&owner, "RX1", "EPC1", "EC1", "VSN1", "1", "2026-12-30 10:00:00", "01", "420105",
                       QStringLiteral("赵药师"), "Y001", QStringLiteral("合理"), bizSn);
        // For the pharmacist's upload the serial is the sign of success: B1 and B2 are taken over,
        // while B3 and B4 are ignored although the answer contains them.
        EXPECT_EQ(bizSn, f.bizSn);
        EXPECT_EQ(api->RxSelDrugUpld(&owner, input), f.sold);
        EXPECT_EQ(prompter.count(), shown);
    }
    EXPECT_EQ(peer.requestsFor(QStringLiteral("rxChkUpld")).last().message.value("input").toObject().value("pharName").toString(),
              QStringLiteral("赵药师"));
}

TEST_F(NationHelpers, PrescriptionVerificationShowsItsResultOnlyWhenFlagged)
{
    QString sn = QStringLiteral("kept");
    // No handler is armed for this call, so no result window may open; the serial in the answer is
    // ignored together with it.
    peer.answer(QStringLiteral("rxInfoVerify"), NationReply::output(QJsonObject{{"flag", false}, {"rxSignVerifySn", "V0"}}));
    api->RxInfoVerify(nullptr, "RX1", "T1", "FILE", "EPC1", sn);
    EXPECT_EQ(sn, QStringLiteral("kept"));

    peer.answer(QStringLiteral("rxInfoVerify"),
                NationReply::output(QJsonObject{{"flag", true}, {"rxSignVerifySn", "V1"}, {"signCertSn", "CSN"},
                                                {"signCertDn", "CN=药房"}}));
    QString caption, text;
    // Armed before the call, since the result window is modal. The window has to be read here,
    // while it is still open.
    testkit::onNextModal([&](QWidget* w) {
        caption = w->windowTitle();
        for (QTextEdit* e : w->findChildren<QTextEdit*>())
            text += e->toPlainText();
        // Label texts are put in brackets, so the search for [核验成功] below matches a complete label
        // and not a part of a longer one.
        for (QLabel* l : w->findChildren<QLabel*>())
            text += u'[' + l->text() + u']';
        w->close();
    });
    // The owner is null here as well, yet the window appears: a missing owner silences failures,
    // not this result.
    api->RxInfoVerify(nullptr, "RX1", "T1", "FILE", "EPC1", sn);
    EXPECT_EQ(sn, QStringLiteral("V1"));
    EXPECT_EQ(caption, QStringLiteral("电子处方核验结果"));
    EXPECT_TRUE(text.contains(QStringLiteral("[核验成功]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("处方签名验签流水号:V1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("签名机构证书DN:CN=药房")));
    // The institution code is the only member added to the four arguments.
    EXPECT_EQ(peer.last().message.value("input").toObject(),
              (QJsonObject{{"hiRxno", "RX1"}, {"rxTraceCode", "T1"}, {"rxFile", "FILE"}, {"epcToken", "EPC1"},
                           {"fixmedinsCode", "H42010500001"}}));
}

TEST_F(NationHelpers, VoucherDecodingFaceAuthorisationAndPasswordFlag)
{
    QWidget owner;
    QString token, type, number, name;
    // The code reports success but there is no output. That has to be treated as a failure, with a
    // text of its own that names the missing node.
    peer.answer(QStringLiteral("ec.query"), NationReply::raw(R"({"code":"1","message":"ok"})"));
    EXPECT_FALSE(api->EcQuery(&owner, token, type, number, name));
    EXPECT_EQ(prompter.last().text, QStringLiteral("医保电子凭证二维码解码失败,原因:返回结果中缺少output节点"));
    peer.answer(QStringLiteral("ec.query"), NationReply::refused(QStringLiteral("二维码过期")));
    EXPECT_FALSE(api->EcQuery(&owner, token, type, number, name));
    EXPECT_EQ(prompter.last().text, QStringLiteral("医保电子凭证二维码解码失败，二维码过期"));
    const QJsonObject person{{"ecToken", "EC9"}, {"idType", "01"}, {"idNo", "420105"},
                             {"userName", QStringLiteral("王小明")}, {"insuOrg", "420100"}};
    peer.answer(QStringLiteral("ec.query"), NationReply::output(person));
    ASSERT_TRUE(api->EcQuery(&owner, token, type, number, name));
    // Joined into one list so that a mix-up of two output arguments is seen. The insured place is
    // not an argument: insuOrg of the answer goes into the API object.
    EXPECT_EQ((QStringList{token, type, number, name, api->InsuplcAdmdvs}),
              (QStringList{"EC9", "01", "420105", QStringLiteral("王小明"), "420100"}));

    // Face: two steps, business numbers ending in 1 and 2, the first answer's authNo in the second.
    peer.answer(QStringLiteral("cn.nhsa.ec.auth"), NationReply::output(QJsonObject{{"authNo", "AUTH7"}}));
    peer.answer(QStringLiteral("cn.nhsa.auth.check"), NationReply::output(person));
    // Emptied because the voucher query above has already set the same place; otherwise the check
    // below would pass without the face route writing it.
    api->InsuplcAdmdvs.clear();
    ASSERT_TRUE(api->EcFaceAuth(&owner, token, type, number, name));
    const QJsonObject first = peer.requestsFor(QStringLiteral("cn.nhsa.ec.auth")).last().message;
    const QJsonObject second = peer.requestsFor(QStringLiteral("cn.nhsa.auth.check")).last().message;
    EXPECT_TRUE(first.value("outBizNo").toString().endsWith(u'1'));
    // Eighteen characters in all, the last of which is the number of the step.
    EXPECT_EQ(first.value("outBizNo").toString().size(), 18);
    // The API object keeps the number of the second step, not the first. The settlement notice
    // reads it from there later.
    EXPECT_EQ(second.value("outBizNo").toString(), api->EcOutBizNo);
    EXPECT_TRUE(api->EcOutBizNo.endsWith(u'2'));
    // Links the two steps: the check is made with the number that the first answer issued.
    EXPECT_EQ(second.value("authNo").toString(), QStringLiteral("AUTH7"));
    EXPECT_EQ(api->EcAuthNo, QStringLiteral("AUTH7"));
    EXPECT_EQ(api->InsuplcAdmdvs, QStringLiteral("420100"));
    // A second answer without the person identifies nobody and keeps what the caller had.
    token = QStringLiteral("before");
    peer.answer(QStringLiteral("cn.nhsa.auth.check"), NationReply::raw(R"({"code":"1","message":"ok"})"));
    // The first step still succeeds and only the second lacks its data. The token must not be
    // touched before the person is complete.
    EXPECT_FALSE(api->EcFaceAuth(&owner, token, type, number, name));
    EXPECT_EQ(prompter.last().text, QStringLiteral("医保电子凭证刷脸授权获取医保身份失败,原因:返回结果中缺少output节点"));
    EXPECT_EQ(token, QStringLiteral("before"));
    peer.answer(QStringLiteral("cn.nhsa.auth.check"), NationReply::refused(QStringLiteral("比对失败")));
    EXPECT_FALSE(api->EcFaceAuth(&owner, token, type, number, name));
    EXPECT_EQ(prompter.last().text, QStringLiteral("医保电子凭证刷脸授权获取医保身份失败，比对失败"));
    peer.answer(QStringLiteral("cn.nhsa.ec.auth"), NationReply::refused(QStringLiteral("未授权")));
    EXPECT_FALSE(api->EcFaceAuth(&owner, token, type, number, name));
    // A refusal in the first step has its own text. The refusal of the second step is still
    // scripted, so seeing this text also shows that the run ended before it.
    EXPECT_EQ(prompter.last().text, QStringLiteral("医保电子凭证刷脸获取医保用户身份授权失败，未授权"));

    const int shown = prompter.count();
    // Only the text "1" in pwdFlag gives true here; "0" and a missing flag both give false.
    for (const auto& [flag, expected] : {std::pair{QJsonValue("1"), true}, {QJsonValue("0"), false},
                                         {QJsonValue(QJsonValue::Undefined), false}}) {
        QJsonObject o;
        // The third case has to leave the member out altogether, not send it with an empty value.
        if (!flag.isUndefined())
            o.insert("pwdFlag", flag);
        peer.answer(QStringLiteral("cn.nhsa.ec.pwd"), NationReply::output(o));
        EXPECT_EQ(api->EcPasswordCheck(&owner, "EC9", "01", "420105", QStringLiteral("王小明")), expected);
    }
    // A negative result is an ordinary answer and is left to the caller, so none of the three
    // cases may raise a prompt.
    EXPECT_EQ(prompter.count(), shown);
    const QJsonObject pwd = peer.requestsFor(QStringLiteral("cn.nhsa.ec.pwd")).last().message;
    EXPECT_EQ(pwd.value("mdtrtCertType").toString(), QStringLiteral("01A"));
    EXPECT_EQ(pwd.value("idNo").toString(), QStringLiteral("420105"));
    // The API gets no password from its caller, and the request must not contain such a member;
    // the result rests on the flag in the answer.
    EXPECT_FALSE(pwd.contains("password"));
}

// The settlement notice reads its sale's rows: on both kinds.
class NationSettleNotice : public NationOnBothKinds {};

// Covers a settled sale, one whose settlement failed, one without a date and a refused notice. The
// rows are written directly and read back with the two Read functions.
TEST_P(NationSettleNotice, MembersComeFromTheHeaderAndTheSettlementRow)
{
    db::Connection& c = dm->MainConnection;
    db::Query(c, "INSERT INTO XSD_ZB (ID, doctor_name) VALUES (:id, :doctor)")
        .bind("id", "XS1").bind("doctor", QStringLiteral("刘医生")).exec();
    // The amounts add up, so a swapped column is noticed: 20.25 + 80 + 28.25 = 128.5 for the
    // total, and 70 + 5 + 3 + 2 = 80 for the part paid by the fund.
    const char* insert =
        "INSERT INTO YB_JSXX (DJLX, DJID, Status, PersonNumber, PersonName, SettlementNumber, SettlementDate, HJ, ZFZF, "
        "TCZF, GRZF, JBTC, DEZF, GWYBZ, YLJZ, GRZHYE) VALUES ('XSD', :id, :status, '420105', :name, 'S1', :date, "
        "128.5, 20.25, 80, 28.25, 70, 5, 3, 2, 500.75)";
    db::Query(c, insert).bind("id", "XS1").bind("status", "1").bind("name", QStringLiteral("王小明"))
        .bind("date", QDateTime(QDate(2026, 12, 30), QTime(9, 8, 7))).exec();
    // Status 0 leads to FAIL in the notice. There is no XSD_ZB row for XS2, so the same call also
    // shows what happens without a header.
    db::Query(c, insert).bind("id", "XS2").bind("status", "0").bind("name", QStringLiteral("王小明"))
        .bind("date", QDateTime(QDate(2026, 12, 30), QTime(9, 8, 7))).exec();

    api->NotifyEcSettle(nullptr, TYB_NationApi::ReadSaleHeader(c, "XS1"), TYB_NationApi::ReadSettlementRow(c, "XSD", "XS1"));
    const QJsonObject sent = peer.requestsFor(QStringLiteral("cn.nhsa.settle.notify")).last().message;
    // Before any face authorisation the numbers are empty.
    const QJsonObject expected{
        {"outBizNo", ""}, {"authNo", ""}, {"medicalSettleState", "SUCCESS"}, {"bizType", "settle"},
        {"idNo", "420105"}, {"userName", QStringLiteral("王小明")}, {"hospitalName", QStringLiteral("测试大药房")},
        {"officeId", "*"}, {"officeName", "*"}, {"doctorName", QStringLiteral("刘医生")}, {"setlTime", "20261230090807"},
        {"medicalSettleNo", "S1"}, {"totalFee", 128.5}, {"ownAmt", 20.25}, {"hifAmt", 80}, {"acctAmt", 28.25},
        {"hifpAmt", 70}, {"hifmiAmt", 5}, {"cvlservAmt", 3}, {"maAmt", 2}, {"hosPreAmt", 0}, {"medOverLmtAmt", 0},
        {"mafAmt", 0}, {"cvlservDedcAmt", 0}, {"balance", 500.75}, {"drugList", QJsonArray{QJsonObject()}},
    };
    // The e-voucher call adds the institution's members; the notice's own are these.
    QJsonObject own;
    // Picks only the expected keys from the request. A key that was not sent yields Undefined,
    // which insert does not store, so it appears as a difference in the comparison.
    for (const QString& key : expected.keys())
        own.insert(key, sent.value(key));
    EXPECT_EQ(show(own), show(expected));
    // Guards the table itself: a key entered twice would collapse into one and lower the count.
    EXPECT_EQ(expected.size(), 26);

    // Set by hand to the values a face authorisation would leave, and expected unchanged in the
    // next notice.
    api->EcOutBizNo = QStringLiteral("OB2");
    api->EcAuthNo = QStringLiteral("AU2");
    api->NotifyEcSettle(nullptr, TYB_NationApi::ReadSaleHeader(c, "XS2"), TYB_NationApi::ReadSettlementRow(c, "XSD", "XS2"));
    const QJsonObject failed = peer.requestsFor(QStringLiteral("cn.nhsa.settle.notify")).last().message;
    EXPECT_EQ(failed.value("medicalSettleState").toString(), QStringLiteral("FAIL"));
    EXPECT_EQ(failed.value("outBizNo").toString(), QStringLiteral("OB2"));
    // Without a sale row the doctor is empty, and the notice is sent all the same.
    EXPECT_EQ(failed.value("doctorName").toString(), QString());

    // A row without its settlement date sends an empty time.
    db::Query(c, "INSERT INTO YB_JSXX (DJLX, DJID, Status, PersonNumber) VALUES ('XSD', 'XS3', '1', '420105')").exec();
    // An empty header is accepted too; here only the settlement row supplies values.
    api->NotifyEcSettle(nullptr, {}, TYB_NationApi::ReadSettlementRow(c, "XSD", "XS3"));
    const QJsonObject undated = peer.requestsFor(QStringLiteral("cn.nhsa.settle.notify")).last().message;
    // Compared as a JSON value because toString would also turn a null or a missing member into an
    // empty text. The member has to be present and be a string.
    EXPECT_EQ(undated.value("setlTime"), QJsonValue(QString())) << show(undated);

    QWidget owner;
    peer.answer(QStringLiteral("cn.nhsa.settle.notify"), NationReply::refused(QStringLiteral("重复通知")));
    // The notice returns nothing, so with an owner the prompt is the one sign that it was refused.
    // The calls above passed no owner.
    api->NotifyEcSettle(&owner, {}, TYB_NationApi::ReadSettlementRow(c, "XSD", "XS1"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("医保电子凭证结算结果通知接失败，重复通知"));
}

// Tests written with TEST_P run only through an instantiation; without this line the notice would
// not be tested at all.
INSTANTIATE_BOTH_KINDS(NationSettleNotice);

}  // namespace
