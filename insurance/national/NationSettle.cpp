// The settlement-side transactions: pre-settle, settle and cancel a pharmacy sale or a clinic
// visit, register and upload a visit, reverse an earlier transaction, and the few queries and
// rule services of the same shape. Each builds or takes its input, adds its district's extras,
// sends it through CallTrans and answers; the flows that string them together live elsewhere.
#include "YB_NationApi.h"

#include "NationHttp.h"

#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QDate>
#include <QJsonDocument>
#include <QScopeGuard>

using namespace nation;

namespace {

const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
const QString kOutput = QStringLiteral("output");
const QString kData = QStringLiteral("data");
const QString kDruginfo = QStringLiteral("druginfo");
const QString kExpContent = QStringLiteral("exp_content");

// No code at all is no acceptance either.
bool failed(const QJsonObject& out) { return !out.contains(kCode) || TextOf(out.value(kCode)) == QLatin1String("0"); }

QString messageOf(const QJsonObject& out) { return TextOf(out.value(kMessage)); }

// Names the transactions that addExtras tells apart. 2102B is not listed, since settle treats it
// as M2102; a transaction not named here gets no extras.
enum class Member { M2101, M2102, M2103, M2206, M2207, M2208 };

// The keys are present with empty values, which is different from leaving them out. A clinic
// message gets six of them, a pharmacy message the last three.
QJsonObject emptyKeys(bool clinic)
{
    QJsonObject o;
    if (clinic) {
        o.insert(QStringLiteral("otp_er_refl_flag"), QString());
        o.insert(QStringLiteral("elec_bill_code"), QString());
        o.insert(QStringLiteral("elec_billno_code"), QString());
    }
    o.insert(QStringLiteral("mdtrt_grp_type"), QString());
    o.insert(QStringLiteral("trum_flag"), QString());
    o.insert(QStringLiteral("rel_ttp_flag"), QString());
    return o;
}

// Sets key of the node named node inside input (the node is made when it is missing).
void setIn(QJsonObject& input, const QString& node, const QString& key, const QJsonValue& value)
{
    // QJsonObject hands out a copy, so the changed node has to be written back; without the last
    // insert the caller's input would stay as it was. A missing node reads as an empty object,
    // which is how it comes to be made. An existing key is replaced, so a second run over the same
    // input leaves one value, not two.
    QJsonObject inner = input.value(node).toObject();
    inner.insert(key, value);
    input.insert(node, inner);
}

}  // namespace

// The district's extras for a member, into the caller's input. Values are sent as they are: an
// empty token goes out empty.
static void addExtras(const TYB_NationApi& api, Member member, QJsonObject& input)
{
    // 2103 counts as neither pharmacy nor settle here: its message carries its keys under data,
    // like the clinic ones, while 2101 and 2102 carry theirs under druginfo. Moving M2103 into
    // this test would put its token into a druginfo node the message does not otherwise have.
    const bool pharmacy = member == Member::M2101 || member == Member::M2102;
    const QString node = pharmacy ? kDruginfo : kData;
    const bool settle = member == Member::M2102 || member == Member::M2207;
    const bool cancel = member == Member::M2103 || member == Member::M2208;
    switch (api.District().Extra()) {
    case SettleExtra::None:
        break;
    case SettleExtra::SignedCertNo:
        // Replaces the mdtrt_cert_no that the input builder may already have put into the node;
        // the pre-settlement keeps the builder's value.
        if (settle)
            setIn(input, node, QStringLiteral("mdtrt_cert_no"), api.SignedCertNo);
        break;
    case SettleExtra::BusinessToken:
        // The one kind of extra that cancellations carry as well as settlements.
        if (settle || cancel) {
            const QJsonObject token{{QStringLiteral("business_token"), api.BusinessToken}};
            // The token goes out as JSON text inside a string, not as a nested object: for the
            // token abc the value is the string {"business_token":"abc"}. Inserting the object
            // itself would change the type the field has on the wire.
            setIn(input, node, kExpContent, QString::fromUtf8(QJsonDocument(token).toJson(QJsonDocument::Compact)));
        }
        break;
    case SettleExtra::QrCode:
        // The code is followed by three separators: X1 becomes X1|||. With no code the value is
        // the three separators alone.
        if (settle)
            setIn(input, node, kExpContent, api.QrCode + QStringLiteral("|||"));
        break;
    case SettleExtra::CardToken:
        // Here the key is spelled expContent and the value is a real object, unlike the
        // exp_content text of the token case above. The two forms are not interchangeable.
        if (settle)
            setIn(input, node, QStringLiteral("expContent"), QJsonObject{{QStringLiteral("card_token"), api.CardToken}});
        break;
    case SettleExtra::EmptyKeys:
        // The place differs by side: in the pharmacy messages the keys sit inside druginfo, in the
        // clinic ones exp_content stands at the top of the input, beside data. Cancellations get
        // nothing in this case.
        if (pharmacy)
            setIn(input, node, kExpContent, emptyKeys(false));
        else if (member == Member::M2206 || member == Member::M2207)
            input.insert(kExpContent, emptyKeys(true));
        break;
    }
}

// Inside an open transaction nothing is asked, shown or sent: the refusal goes back to the
// caller, who shows it after its rollback.
static bool refusedInTransaction(const QString& infno, const QString& failure, SentTrans* sent)
{
    // The count covers transactions opened through the db layer, so the refusal also holds when a
    // distant caller opened one.
    if (db::OpenTransactions() == 0)
        return false;
    // The text joins the caller's failure heading and the standard refusal message. With no sent
    // the call is still refused, but the reason has nowhere to go and the caller sees plain false.
    if (sent)
        sent->refusal = failure + QStringLiteral("，") + messageOf(InTransaction(infno));
    return true;
}

// The common path of 2102, 2207, 2103, 2208 and 2601, the calls whose fate must be known
// afterwards. It fills sent on the way, shows a failure itself and hands out the output node.
// False with a filled refusal means that nothing was shown yet; false after a sent message means
// that the box has been up.
bool TYB_NationApi::settleCall(QWidget* owner, const QString& infno, const QString& failure, const QJsonObject& input,
                               const QString& regionCode, const QString& areaCode, SentTrans* sent,
                               QJsonObject* output)
{
    // Reset before the first exit, so a refused call cannot be mistaken for an earlier one whose
    // message id is still in the structure.
    if (sent)
        *sent = SentTrans{infno, {}, Delivery::NotSent, {}};
    if (refusedInTransaction(infno, failure, sent))
        return false;
    const QJsonObject out = CallTrans(infno, input, regionCode, areaCode);
    if (sent) {
        // Taken straight after the call and before the failure test: a failed call is exactly
        // where the caller must know which message went out and whether it was answered. MsgId and
        // LastDelivery belong to the Api object and tell about its latest message, so they have to
        // be copied before another one is sent.
        sent->msgid = MsgId;
        sent->delivery = LastDelivery;
    }
    // An answer without a code lands here too, so false does not prove that the platform refused;
    // delivery is what tells the cases apart.
    if (failed(out)) {
        ShowErrorBox(owner, failure, messageOf(out));
        return false;
    }
    // 2601 passes no output. On failure the caller's object keeps its old content.
    if (output)
        *output = out.value(kOutput).toObject();
    return true;
}

// 2102 and 2207: the password check, the extras, the message, and 河北's encrypted password gone
// once the message that needed it has left.
bool TYB_NationApi::settle(QWidget* owner, bool pharmacy, const QStringList& check, QJsonObject& input,
                           QJsonObject& output, SentTrans* sent)
{
    // Which pharmacy number is used depends on the district. The password check below is always
    // given 2102 for a pharmacy, also where the message goes out as 2102B.
    const QString infno = pharmacy ? (District().PharmacySettleB() ? QStringLiteral("2102B") : QStringLiteral("2102"))
                                   : QStringLiteral("2207");
    // Set here as well as in settleCall, because the two exits below return before settleCall is
    // reached. A declined password check thus leaves NotSent, no message id and no refusal text.
    if (sent)
        *sent = SentTrans{infno, {}, Delivery::NotSent, {}};
    const QString failure = pharmacy ? QStringLiteral("药店正式结算失败") : QStringLiteral("门诊正式结算失败");
    // Checked before the password prompt, which is a box and may be a device call.
    if (refusedInTransaction(infno, failure, sent))
        return false;
    // The positions of check are a contract with PharmacySettle2102 and OutpatientSettle2207:
    // certificate type and number, card, person number and name, total fee, fund part, account
    // part. They are read by this check only and do not enter the message, whose content comes
    // from input.
    if (!CheckSettlementPassword(owner, pharmacy ? QStringLiteral("2102") : QStringLiteral("2207A"), check.value(0),
                                 check.value(1), check.value(2), check.value(3), check.value(4), check.value(5),
                                 check.value(6), check.value(7)))
        return false;
    // Armed once the check has passed and run when the method returns, so the password is still
    // there while settleCall sends, and is dropped whether the settlement succeeds or fails. The
    // characters are overwritten before the string is emptied.
    const auto forget = qScopeGuard([this] {
        CaInfo.fill(u'\0');
        CaInfo.clear();
        SignType.clear();
    });
    // The extras come after the password check, so they carry what the Api object holds at that
    // point and not what it held when the input was built.
    addExtras(*this, pharmacy ? Member::M2102 : Member::M2207, input);
    return settleCall(owner, infno, failure, input, {}, {}, sent, &output);
}

bool TYB_NationApi::PharmacyPreSettle2101(QWidget* owner, QJsonObject& input, QJsonObject& output)
{
    // A pre-settlement gets extras only in an EmptyKeys district; the other kinds act on
    // settlements or cancellations.
    addExtras(*this, Member::M2101, input);
    const QJsonObject out = CallTrans(QStringLiteral("2101"), input);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("药店预结算失败"), messageOf(out));
        return false;
    }
    // Assigned on success only, so after a failure output still holds what the caller passed. The
    // other methods here that answer through a reference work the same way.
    output = out.value(kOutput).toObject();
    return true;
}

bool TYB_NationApi::PharmacySettle2102(QWidget* owner, const QString& certType, const QString& certNo,
                                       const QString& cardNo, const QString& psnNo, const QString& psnName,
                                       const QString& medfeeSumamt, const QString& fundPaySumamt,
                                       const QString& acctPay, QJsonObject& input, QJsonObject& output,
                                       SentTrans* sent)
{
    return settle(owner, true, {certType, certNo, cardNo, psnNo, psnName, medfeeSumamt, fundPaySumamt, acctPay},
                  input, output, sent);
}

// Differs from the pharmacy settlement in the flag alone: from it settle derives the number 2207,
// the failure text, the name for the password check and the data node for the extras.
bool TYB_NationApi::OutpatientSettle2207(QWidget* owner, const QString& certType, const QString& certNo,
                                         const QString& cardNo, const QString& psnNo, const QString& psnName,
                                         const QString& medfeeSumamt, const QString& fundPaySumamt,
                                         const QString& acctPay, QJsonObject& input, QJsonObject& output,
                                         SentTrans* sent)
{
    return settle(owner, false, {certType, certNo, cardNo, psnNo, psnName, medfeeSumamt, fundPaySumamt, acctPay},
                  input, output, sent);
}

bool TYB_NationApi::PharmacyCancel2103(QWidget* owner, const QString& regionCode, const QString& areaCode,
                                       QJsonObject& input, QJsonObject& output, SentTrans* sent)
{
    // Of the district extras only the business token applies to a cancellation; elsewhere the
    // input goes out as the caller built it. The same holds for 2208.
    addExtras(*this, Member::M2103, input);
    return settleCall(owner, QStringLiteral("2103"), QStringLiteral("药店结算撤销失败"), input, regionCode, areaCode,
                      sent, &output);
}

bool TYB_NationApi::OutpatientCancel2208(QWidget* owner, const QString& regionCode, const QString& areaCode,
                                         QJsonObject& input, QJsonObject& output, SentTrans* sent)
{
    addExtras(*this, Member::M2208, input);
    return settleCall(owner, QStringLiteral("2208"), QStringLiteral("门诊结算撤销失败"), input, regionCode, areaCode,
                      sent, &output);
}

bool TYB_NationApi::Register2201(QWidget* owner, const QJsonObject& input, QJsonObject& output)
{
    const QJsonObject out = CallTrans(QStringLiteral("2201"), input);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("门诊挂号失败"), messageOf(out));
        return false;
    }
    output = out.value(kOutput).toObject();
    return true;
}

// The region and area codes go to CallTrans beside the input, not inside it, as in the
// cancellations 2103 and 2208.
bool TYB_NationApi::CancelRegister2202(QWidget* owner, const QJsonObject& input, const QString& regionCode,
                                       const QString& areaCode)
{
    const QJsonObject out = CallTrans(QStringLiteral("2202"), input, regionCode, areaCode);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("门诊挂号撤销失败"), messageOf(out));
        return false;
    }
    return true;
}

bool TYB_NationApi::UploadVisit2203(QWidget* owner, const QString& medType, const QJsonObject& input)
{
    const VisitLetter letter = District().Visit();
    // The number depends on the district's rule. Under PharmacyType11 both conditions must hold:
    // user type 0 with medical type 11 gives 2203A, while type 14, or another user type, gives
    // 2203. medType serves this choice only; it is not written into the input, which must already
    // carry its own.
    const bool lettered = letter == VisitLetter::Always ||
                          (letter == VisitLetter::PharmacyType11 && dm_.Settings.YB_UserType == QLatin1String("0") &&
                           medType == QLatin1String("11"));
    const QJsonObject out = CallTrans(lettered ? QStringLiteral("2203A") : QStringLiteral("2203"), input);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("门诊就诊信息上传失败"), messageOf(out));
        return false;
    }
    return true;
}

bool TYB_NationApi::UploadOutpatientFees2204(QWidget* owner, const QJsonObject& input)
{
    const QJsonObject out = CallTrans(QStringLiteral("2204"), input);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("门诊费用明细信息上传失败"), messageOf(out));
        return false;
    }
    return true;
}

bool TYB_NationApi::CancelOutpatientFees2205(QWidget* owner, const QJsonObject& input)
{
    const QJsonObject out = CallTrans(QStringLiteral("2205"), input);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("门诊费用明细信息撤销失败"), messageOf(out));
        return false;
    }
    return true;
}

bool TYB_NationApi::OutpatientPreSettle2206(QWidget* owner, QJsonObject& input, QJsonObject& output)
{
    // Adds something in an EmptyKeys district only, and then at the top of the input, not inside
    // data.
    addExtras(*this, Member::M2206, input);
    const QJsonObject out = CallTrans(QStringLiteral("2206"), input);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("门诊预结算失败"), messageOf(out));
        return false;
    }
    output = out.value(kOutput).toObject();
    return true;
}

// omsgid and oinfno name the message to undo, as it was sent: the id and number that settleCall
// put into SentTrans for it. The reversal is a message with its own id, which comes back through
// sent.
bool TYB_NationApi::Reverse2601(QWidget* owner, const QString& psnNo, const QString& oMsgId, const QString& oInfNo,
                                SentTrans* sent)
{
    QJsonObject data;
    data.insert(QStringLiteral("psn_no"), psnNo);
    data.insert(QStringLiteral("omsgid"), oMsgId);
    data.insert(QStringLiteral("oinfno"), oInfNo);
    return settleCall(owner, QStringLiteral("2601"), QStringLiteral("冲正失败"), QJsonObject{{kData, data}}, {}, {},
                      sent, nullptr);
}

bool TYB_NationApi::QueryInstitution1201(QWidget* owner, const QString& fixmedinsType, const QString& fixmedinsName,
                                         const QString& fixmedinsCode, QJsonObject& info)
{
    QJsonObject medinsinfo;
    medinsinfo.insert(QStringLiteral("fixmedins_type"), fixmedinsType);
    medinsinfo.insert(QStringLiteral("fixmedins_name"), fixmedinsName);
    medinsinfo.insert(QStringLiteral("fixmedins_code"), fixmedinsCode);
    const QJsonObject out = CallTrans(QStringLiteral("1201"), QJsonObject{{QStringLiteral("medinsinfo"), medinsinfo}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("医药机构信息获取失败"), messageOf(out));
        return false;
    }
    const QJsonArray list = out.value(kOutput).toObject().value(QStringLiteral("medinsinfo")).toArray();
    // An accepted query that finds no institution also answers false, but without a box, and info
    // is left alone. A caller that wants to tell the user has to do so itself.
    if (list.isEmpty())
        return false;
    // With several matches the first one is taken and the rest are dropped.
    info = list.first().toObject();
    return true;
}

bool TYB_NationApi::QueryDictionary1901(QWidget* owner, const QString& dicType, const QString& parentValue,
                                        const QString& date, const QString& valiFlag, QJsonArray& list)
{
    QJsonObject data;
    data.insert(QStringLiteral("type"), dicType);
    data.insert(QStringLiteral("parent_value"), parentValue);
    // The platform's dictionaries are asked by the institution code.
    data.insert(QStringLiteral("admdvs"), dm_.Settings.YB_UserId);
    data.insert(QStringLiteral("date"), date);
    data.insert(QStringLiteral("vali_flag"), valiFlag);
    const QJsonObject out = CallTrans(QStringLiteral("1901"), QJsonObject{{kData, data}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("字典表查询失败"), messageOf(out));
        return false;
    }
    // A missing list reads as an empty array, so true with no entries means an accepted query
    // without results.
    list = out.value(kOutput).toObject().value(QStringLiteral("list")).toArray();
    return true;
}

bool TYB_NationApi::CheckTreatment2001(QWidget* owner, const QString& psnNo, const QString& insutype,
                                       const QString& medType, const QString& begntime, QJsonValue& trtInfo)
{
    QJsonObject data;
    data.insert(QStringLiteral("psn_no"), psnNo);
    data.insert(QStringLiteral("insutype"), insutype);
    data.insert(QStringLiteral("fixmedins_code"), dm_.Settings.YB_UserId);
    data.insert(QStringLiteral("med_type"), medType);
    data.insert(QStringLiteral("begntime"), begntime);
    // The period always ends with the last second of today by this computer's clock; only its
    // start is the caller's.
    data.insert(QStringLiteral("endtime"),
                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"));
    const QJsonObject out = CallTrans(QStringLiteral("2001"), QJsonObject{{kData, data}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("人员待遇享受检查失败"), messageOf(out));
        return false;
    }
    // Handed on as a raw value, so the caller must test its type: if the answer has no trtinfo it
    // is undefined although the method returns true.
    trtInfo = out.value(kOutput).toObject().value(QStringLiteral("trtinfo"));
    return true;
}

bool TYB_NationApi::FileChronicDisease2503(QWidget* owner, const QJsonObject& input, QJsonValue& result)
{
    const QJsonObject out = CallTrans(QStringLiteral("2503"), input);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("人员慢特病备案"), messageOf(out));
        return false;
    }
    // The raw result node; TYB_NationService::FileChronicDisease reads trt_dcla_detl_sn from it,
    // the number that 2504 needs to cancel the filing.
    result = out.value(kOutput).toObject().value(QStringLiteral("result"));
    return true;
}

bool TYB_NationApi::CancelChronicDisease2504(QWidget* owner, const QString& trtDclaDetlSn, const QString& psnNo,
                                             const QString& memo)
{
    QJsonObject data;
    data.insert(QStringLiteral("trt_dcla_detl_sn"), trtDclaDetlSn);
    data.insert(QStringLiteral("psn_no"), psnNo);
    data.insert(QStringLiteral("memo"), memo);
    const QJsonObject out = CallTrans(QStringLiteral("2504"), QJsonObject{{kData, data}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("人员慢特病备案撤销"), messageOf(out));
        return false;
    }
    return true;
}

bool TYB_NationApi::AnalyseDetails3102(QWidget* owner, const QJsonObject& input, QJsonObject& output)
{
    const QJsonObject out = CallTrans(QStringLiteral("3102"), input);
    if (failed(out)) {
        // Out-of-area persons have no analysis: nothing to tell.
        if (!messageOf(out).contains(QStringLiteral("调用异地平台接口暂未实现")))
            ShowErrorBox(owner, QStringLiteral("明细审核事前分析服务(3102)失败"), messageOf(out));
        return false;
    }
    output = out.value(kOutput).toObject();
    return true;
}

bool TYB_NationApi::Feedback3103(QWidget* owner, const QJsonObject& input)
{
    const QJsonObject out = CallTrans(QStringLiteral("3103"), input);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("事前事中服务反馈服务(3103)失败"), messageOf(out));
        return false;
    }
    return true;
}
