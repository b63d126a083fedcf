// Ferrox's helper actions, the e-prescription transactions and the e-voucher transactions: one
// request, one call, the failure in the error box, the useful part of the reply to the caller.
#include "YB_NationApi.h"

#include "NationHttp.h"

#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QJsonArray>

using namespace nation;

namespace {

// Every call here follows one pattern: build the request, send it through CallHelper, CallTrans or
// CallECCode, test the code, show the message on refusal, and hand back data or output. helperText
// and rxCall hold that pattern for the plain cases, while the e-voucher methods spell it out
// because they also check the output. State passes between calls through members: EcFaceAuth
// leaves EcOutBizNo and EcAuthNo for NotifyEcSettle, and ecIdentity leaves InsuplcAdmdvs. The two
// database reads supply what NotifyEcSettle reports.
const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
const QString kOutput = QStringLiteral("output");
const QString kData = QStringLiteral("data");
// Begins with a comma because it is appended to a failure title.
const QString kNoOutput = QStringLiteral(",原因:返回结果中缺少output节点");

// Only the code "0" is a refusal. Any other code passes, so a method that depends on the output
// has to look at it separately.
bool refused(const QJsonObject& out) { return TextOf(out.value(kCode)) == QLatin1String("0"); }

// `output.flag` read as a boolean ("true", "1", true).
bool flagOf(const QJsonValue& output)
{
    // An output that is null or not an object has no flag and ends up as false.
    const QJsonValue flag = output.toObject().value(QStringLiteral("flag"));
    if (flag.isBool())
        return flag.toBool();
    if (flag.isDouble())
        return flag.toDouble() != 0;
    // Case and surrounding blanks do not matter: " TRUE " is true, while "yes" or an empty text is
    // false.
    const QString text = TextOf(flag).trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

}  // namespace

// On refusal the box has already been shown and result keeps its old value, so the caller must go
// by the return value and need not report the failure again.
bool TYB_NationApi::helperText(QWidget* owner, const QString& action, const QJsonObject& request,
                               const QString& failure, QString& result)
{
    const QJsonObject out = CallHelper(action, request);
    if (refused(out)) {
        ShowErrorBox(owner, failure, TextOf(out.value(kMessage)));
        return false;
    }
    result = TextOf(out.value(kData));
    return true;
}

bool TYB_NationApi::EncryptSM3(QWidget* owner, const QString& text, QString& result)
{
    // The text is a card password: Ferrox does not log this call.
    QuietHelper = true;
    // The outcome is held in a variable so that QuietHelper is cleared on success and refusal
    // alike. A return placed between the two assignments would leave later helper calls unlogged.
    const bool ok = helperText(owner, QStringLiteral("EncryptSM3"), QJsonObject{{kData, text}},
                               QStringLiteral("SM3加密失败"), result);
    QuietHelper = false;
    return ok;
}

// The request carries the plain text, so the call is kept out of the log in the same way as
// EncryptSM3.
bool TYB_NationApi::EncryptRSA(QWidget* owner, const QString& text, const QString& publicKey, QString& result)
{
    QuietHelper = true;
    const bool ok = helperText(owner, QStringLiteral("EncryptRSA"),
                               QJsonObject{{kData, text}, {QStringLiteral("publicKey"), publicKey}},
                               QStringLiteral("RSA加密失败"), result);
    QuietHelper = false;
    return ok;
}

// QuietHelper is left alone here, so this is not the call for a text that must stay out of the
// log.
bool TYB_NationApi::ToBase64Str(QWidget* owner, const QString& text, QString& result)
{
    return helperText(owner, QStringLiteral("ToBase64Str"), QJsonObject{{kData, text}}, QStringLiteral("ToBase64失败"),
                      result);
}

// Only the file name is sent, under "filename" instead of "data"; the file is not opened on this
// side.
bool TYB_NationApi::FileToBase64Str(QWidget* owner, const QString& fileName, QString& result)
{
    return helperText(owner, QStringLiteral("FileToBase64Str"), QJsonObject{{QStringLiteral("filename"), fileName}},
                      QStringLiteral("FileToBase64Str失败"), result);
}

// Does not use helperText, because the data is wanted as a JSON value and not flattened to text.
// On refusal data is set to null.
bool TYB_NationApi::GenRxFile(QWidget* owner, int width, int height, const QString& rxFile, QJsonValue& data)
{
    const QJsonObject out = CallHelper(QStringLiteral("GenRxFile"), QJsonObject{{QStringLiteral("width"), width},
                                                                                {QStringLiteral("height"), height},
                                                                                {QStringLiteral("rxFile"), rxFile}});
    if (refused(out)) {
        ShowErrorBox(owner, QStringLiteral("生成处方图片文件失败"), TextOf(out.value(kMessage)));
        data = QJsonValue(QJsonValue::Null);
        return false;
    }
    data = out.value(kData);
    // Ferrox may carry the list as JSON text.
    if (data.isString()) {
        QString error;
        // Text that does not parse stays in data as it came and the call still succeeds: "[1,2]"
        // becomes an array of two, "abc" remains the string "abc". The caller has to check the
        // type before using it as a list.
        const QJsonValue parsed = ParseValue(data.toString(), &error);
        if (!parsed.isUndefined() && error.isEmpty())
            data = parsed;
    }
    return true;
}

// Shared by the rx methods. The output is written on both paths, so a caller never reads a value
// left from an earlier call.
bool TYB_NationApi::rxCall(QWidget* owner, const QString& action, const QJsonObject& request, const QString& failure,
                           QJsonValue& output)
{
    const QJsonObject out = CallTrans(action, request);
    if (refused(out)) {
        ShowErrorBox(owner, failure, TextOf(out.value(kMessage)));
        output = QJsonValue(QJsonValue::Null);
        return false;
    }
    // A reply without output succeeds with null, the same value a refusal leaves; only the return
    // value tells the two apart.
    output = out.contains(kOutput) ? out.value(kOutput) : QJsonValue(QJsonValue::Null);
    return true;
}

// This method and the next two send the caller's input unchanged, so the caller is responsible for
// each field in it, the institution's and operator's included.
bool TYB_NationApi::RxUploadChk(QWidget* owner, const QJsonObject& input, QJsonValue& output)
{
    return rxCall(owner, QStringLiteral("rxUploadChk"), input, QStringLiteral("电子处方上传预核验失败"), output);
}

bool TYB_NationApi::RxFixmedinsSign(QWidget* owner, const QJsonObject& input, QJsonValue& output)
{
    return rxCall(owner, QStringLiteral("rxFixmedinsSign"), input, QStringLiteral("电子处方医保电子签名失败"), output);
}

bool TYB_NationApi::RxFileUpld(QWidget* owner, const QJsonObject& input, QJsonValue& output)
{
    return rxCall(owner, QStringLiteral("rxFileUpld"), input, QStringLiteral("电子处方上传失败"), output);
}

// The caller gives the person and the voucher token; the institution and the operator come from
// the settings and the session, so both must be loaded by then.
bool TYB_NationApi::RxAuthQuery(QWidget* owner, const QString& psnName, const QString& psnCertType,
                                const QString& certno, const QString& ecToken, const QString& regSn,
                                QJsonValue& output)
{
    QJsonObject r;
    r.insert(QStringLiteral("psnName"), psnName);
    r.insert(QStringLiteral("psnCertType"), psnCertType);
    r.insert(QStringLiteral("certno"), certno);
    r.insert(QStringLiteral("ecToken"), ecToken);
    r.insert(QStringLiteral("regSn"), regSn);
    r.insert(QStringLiteral("fixmedinsCode"), dm_.Settings.YB_UserId);
    r.insert(QStringLiteral("ipInfo"), QStringLiteral("127.0.0.1"));
    r.insert(QStringLiteral("opter"), dm_.OperatorCode);
    r.insert(QStringLiteral("opterName"), dm_.OperatorName);
    r.insert(QStringLiteral("optinsNo"), dm_.OperatorDept);
    r.insert(QStringLiteral("outFlag"), QStringLiteral("0"));
    // Sent as empty text, so that the keys are present in the request even without a value.
    r.insert(QStringLiteral("outPoolareaNo"), QString());
    r.insert(QStringLiteral("insuPlcNo"), QString());
    return rxCall(owner, QStringLiteral("rxAuthQuery"), r, QStringLiteral("电子处方线下流程授权失败"), output);
}

// Fetches one prescription by its token and authorisation number; the output goes to the caller as
// received, null if the reply had none.
bool TYB_NationApi::RxInfoDld(QWidget* owner, const QString& epcToken, const QString& authRxno, QJsonValue& output)
{
    QJsonObject r;
    r.insert(QStringLiteral("epcToken"), epcToken);
    r.insert(QStringLiteral("authRxno"), authRxno);
    r.insert(QStringLiteral("fixmedinsCode"), dm_.Settings.YB_UserId);
    r.insert(QStringLiteral("devInfo"), QString());
    r.insert(QStringLiteral("ipInfo"), QStringLiteral("127.0.0.1"));
    r.insert(QStringLiteral("opter"), dm_.OperatorCode);
    r.insert(QStringLiteral("opterName"), dm_.OperatorName);
    r.insert(QStringLiteral("optinsNo"), dm_.OperatorDept);
    return rxCall(owner, QStringLiteral("rxInfoDld"), r, QStringLiteral("电子处方下载失败"), output);
}

// Success shows only in rxSignVerifySn, which is written when the call passed and the flag is
// true. The caller should empty it beforehand, or an older number could be taken for this
// prescription's.
void TYB_NationApi::RxInfoVerify(QWidget* owner, const QString& hiRxno, const QString& rxTraceCode,
                                 const QString& rxFile, const QString& epcToken, QString& rxSignVerifySn)
{
    QJsonObject r;
    r.insert(QStringLiteral("hiRxno"), hiRxno);
    r.insert(QStringLiteral("rxTraceCode"), rxTraceCode);
    r.insert(QStringLiteral("rxFile"), rxFile);
    r.insert(QStringLiteral("epcToken"), epcToken);
    r.insert(QStringLiteral("fixmedinsCode"), dm_.Settings.YB_UserId);
    QJsonValue output;
    // A refusal has already shown its box inside rxCall; a false flag ends here without a message.
    if (!rxCall(owner, QStringLiteral("rxInfoVerify"), r, QStringLiteral("电子处方核验失败"), output) || !flagOf(output))
        return;
    const QJsonObject o = output.toObject();
    rxSignVerifySn = TextOf(o.value(QStringLiteral("rxSignVerifySn")));
    const QString cr(u'\r');
    ShowLongMessage(QStringLiteral("电子处方核验结果"), QStringLiteral("核验成功"),
                    QStringLiteral("处方签名验签流水号:") + rxSignVerifySn + cr + QStringLiteral("签名机构证书SN:") +
                        TextOf(o.value(QStringLiteral("signCertSn"))) + cr + QStringLiteral("签名机构证书DN:") +
                        TextOf(o.value(QStringLiteral("signCertDn"))) + cr);
}

// Takes the rxSignVerifySn that RxInfoVerify obtained, so the verification comes first. rxChkBizSn
// changes only when the call passed and the flag is true; any other outcome leaves it as the
// caller set it.
void TYB_NationApi::RxChkUpld(QWidget* owner, const QString& hiRxno, const QString& epcToken, const QString& ecToken,
                              const QString& rxSignVerifySn, const QString& rxChkStasCodg, const QString& rxChkTime,
                              const QString& pharCertType, const QString& pharCertno, const QString& pharName,
                              const QString& pharCode, const QString& rxChkOpnn, QString& rxChkBizSn)
{
    QJsonObject r;
    r.insert(QStringLiteral("hiRxno"), hiRxno);
    r.insert(QStringLiteral("epcToken"), epcToken);
    r.insert(QStringLiteral("ecToken"), ecToken);
    r.insert(QStringLiteral("fixmedinsCode"), dm_.Settings.YB_UserId);
    r.insert(QStringLiteral("fixmedinsName"), dm_.Settings.YB_UserName);
    r.insert(QStringLiteral("pharCertType"), pharCertType);
    r.insert(QStringLiteral("pharCertno"), pharCertno);
    r.insert(QStringLiteral("pharName"), pharName);
    r.insert(QStringLiteral("pharCode"), pharCode);
    r.insert(QStringLiteral("rxChkOpnn"), rxChkOpnn);
    r.insert(QStringLiteral("rxChkStasCodg"), rxChkStasCodg);
    r.insert(QStringLiteral("rxChkTime"), rxChkTime);
    r.insert(QStringLiteral("rxSignVerifySn"), rxSignVerifySn);
    QJsonValue output;
    if (rxCall(owner, QStringLiteral("rxChkUpld"), r, QStringLiteral("电子处方药师审方信息上传失败"), output) &&
        flagOf(output))
        rxChkBizSn = TextOf(output.toObject().value(QStringLiteral("rxChkBizSn")));
}

// True needs both an accepted call and a true flag. A false flag gives false without an error box.
bool TYB_NationApi::RxSelDrugUpld(QWidget* owner, const QJsonObject& input)
{
    QJsonValue output;
    return rxCall(owner, QStringLiteral("rxSelDrugUpld"), input, QStringLiteral("药品销售出库明细上传失败"), output) &&
           flagOf(output);
}

// Besides the four results it overwrites InsuplcAdmdvs, which later requests use as the person's
// insurance region. The result is always true, so callers check first that output is an object;
// otherwise the person and the region would be replaced with blanks.
bool TYB_NationApi::ecIdentity(const QJsonObject& out, QString& ecToken, QString& idType, QString& idNo,
                               QString& userName)
{
    const QJsonObject o = out.value(kOutput).toObject();
    ecToken = TextOf(o.value(QStringLiteral("ecToken")));
    idType = TextOf(o.value(QStringLiteral("idType")));
    idNo = TextOf(o.value(QStringLiteral("idNo")));
    userName = TextOf(o.value(QStringLiteral("userName")));
    InsuplcAdmdvs = TextOf(o.value(QStringLiteral("insuOrg")));
    return true;
}

// Decodes the voucher's QR code. The request is empty, and the results are written only after both
// checks have passed.
bool TYB_NationApi::EcQuery(QWidget* owner, QString& ecToken, QString& idType, QString& idNo, QString& userName)
{
    const QString failure = QStringLiteral("医保电子凭证二维码解码失败");
    const QJsonObject out = CallECCode(QStringLiteral("ec.query"), QJsonObject());
    if (refused(out)) {
        ShowErrorBox(owner, failure, TextOf(out.value(kMessage)));
        return false;
    }
    // An accepted reply without a person is still a failure; it has no message of its own, so the
    // box names the missing node.
    if (!out.value(kOutput).isObject()) {
        ShowErrorBox(owner, failure + kNoOutput);
        return false;
    }
    return ecIdentity(out, ecToken, idType, idNo, userName);
}

// Two calls in a fixed order: the first obtains an authNo, the second exchanges it for the
// person's identity. A failure in either leaves the caller's four values untouched.
bool TYB_NationApi::EcFaceAuth(QWidget* owner, QString& ecToken, QString& idType, QString& idNo, QString& userName)
{
    // The endings 1 and 2 keep the business numbers of the two calls apart even if NewLogId gave
    // the same text twice.
    QJsonObject request{{QStringLiteral("outBizNo"), TFormDM::NewLogId() + u'1'}};
    const QJsonObject first = CallECCode(QStringLiteral("cn.nhsa.ec.auth"), request);
    if (refused(first)) {
        ShowErrorBox(owner, QStringLiteral("医保电子凭证刷脸获取医保用户身份授权失败"), TextOf(first.value(kMessage)));
        return false;
    }
    // The second call's number is the one kept, for NotifyEcSettle to send. Both members are set
    // before the check, so they hold this attempt's values even when the check fails.
    EcOutBizNo = TFormDM::NewLogId() + u'2';
    EcAuthNo = TextOf(first.value(kOutput).toObject().value(QStringLiteral("authNo")));
    // The request object is reused: this insert replaces the first number, and authNo is added
    // beside it.
    request.insert(QStringLiteral("outBizNo"), EcOutBizNo);
    request.insert(QStringLiteral("authNo"), EcAuthNo);
    const QJsonObject second = CallECCode(QStringLiteral("cn.nhsa.auth.check"), request);
    if (refused(second)) {
        ShowErrorBox(owner, QStringLiteral("医保电子凭证刷脸授权获取医保身份失败"), TextOf(second.value(kMessage)));
        return false;
    }
    // Without the person there is nobody identified, whatever the code said.
    if (!second.value(kOutput).isObject()) {
        ShowErrorBox(owner, QStringLiteral("医保电子凭证刷脸授权获取医保身份失败") + kNoOutput);
        return false;
    }
    return ecIdentity(second, ecToken, idType, idNo, userName);
}

// The identity values are the ones EcQuery or EcFaceAuth returned, so one of them has to run
// first.
bool TYB_NationApi::EcPasswordCheck(QWidget* owner, const QString& ecToken, const QString& idType, const QString& idNo,
                                    const QString& userName)
{
    QJsonObject r;
    r.insert(QStringLiteral("idNo"), idNo);
    r.insert(QStringLiteral("idType"), idType);
    r.insert(QStringLiteral("userName"), userName);
    r.insert(QStringLiteral("mdtrtCertType"), QStringLiteral("01A"));
    r.insert(QStringLiteral("ecToken"), ecToken);
    const QJsonObject out = CallECCode(QStringLiteral("cn.nhsa.ec.pwd"), r);
    if (refused(out)) {
        ShowErrorBox(owner, QStringLiteral("医保电子凭证密码核验失败"), TextOf(out.value(kMessage)));
        return false;
    }
    // Only a pwdFlag of "1" passes; a missing one does not. This false comes without a box, unlike
    // a refusal, so the caller cannot assume the operator was told.
    return TextOf(out.value(kOutput).toObject().value(QStringLiteral("pwdFlag"))) == QLatin1String("1");
}

// A sale that is not found gives a header with its default values and not an error.
TYB_NationApi::SaleHeader TYB_NationApi::ReadSaleHeader(db::Connection& connection, const QString& ID)
{
    db::Query q(connection, QStringLiteral("select doctor_name from XSD_ZB where ID=:ID"));
    q.bind(QStringLiteral("ID"), ID).exec();
    SaleHeader header;
    if (q.next())
        header.doctor_name = q.value(QStringLiteral("doctor_name")).toString();
    return header;
}

// Finds the settlement by document type and document id together. Without a match it returns a
// default row, and with several it takes the first one delivered.
TYB_NationApi::SettlementRow TYB_NationApi::ReadSettlementRow(db::Connection& connection, const QString& DJLX,
                                                              const QString& DJID)
{
    db::Query q(connection, QStringLiteral("select Status, PersonNumber, PersonName, SettlementNumber, SettlementDate, "
                                           "HJ, ZFZF, TCZF, GRZF, JBTC, DEZF, GWYBZ, YLJZ, GRZHYE from YB_JSXX "
                                           "where DJLX=:DJLX and DJID=:DJID"));
    q.bind(QStringLiteral("DJLX"), DJLX).bind(QStringLiteral("DJID"), DJID).exec();
    SettlementRow row;
    if (!q.next())
        return row;
    row.Status = q.value(QStringLiteral("Status")).toString();
    row.PersonNumber = q.value(QStringLiteral("PersonNumber")).toString();
    row.PersonName = q.value(QStringLiteral("PersonName")).toString();
    row.SettlementNumber = q.value(QStringLiteral("SettlementNumber")).toString();
    row.SettlementDate = q.value(QStringLiteral("SettlementDate")).toDateTime();
    // The two arrays are paired by position: amounts[2] is TCZF and so is names[2]. A new amount
    // needs an entry at the same place in both, the column in the select and a higher loop limit.
    // A NULL column reads as 0.
    double* amounts[] = {&row.HJ, &row.ZFZF, &row.TCZF, &row.GRZF, &row.JBTC, &row.DEZF, &row.GWYBZ, &row.YLJZ, &row.GRZHYE};
    const char* names[] = {"HJ", "ZFZF", "TCZF", "GRZF", "JBTC", "DEZF", "GWYBZ", "YLJZ", "GRZHYE"};
    for (int i = 0; i < 9; ++i)
        *amounts[i] = q.value(QString::fromLatin1(names[i])).toDouble();
    return row;
}

// Reports the outcome of a settlement already stored. It returns nothing, and a refusal is only
// shown: neither the row nor the settlement is changed by it.
void TYB_NationApi::NotifyEcSettle(QWidget* owner, const SaleHeader& header, const SettlementRow& jsxx)
{
    QJsonObject r;
    // These two numbers come from EcFaceAuth. EcQuery does not set them, so after it they still
    // hold whatever was there before.
    r.insert(QStringLiteral("outBizNo"), EcOutBizNo);
    r.insert(QStringLiteral("authNo"), EcAuthNo);
    // Only a Status that reads as the number 1 is a success: "1" and " 1 " give SUCCESS, while
    // "0", an empty text or a word converts to 0 or another number and gives FAIL. A row that was
    // not found therefore does not report success through an empty Status.
    r.insert(QStringLiteral("medicalSettleState"),
             jsxx.Status.trimmed().toInt() == 1 ? QStringLiteral("SUCCESS") : QStringLiteral("FAIL"));
    r.insert(QStringLiteral("bizType"), QStringLiteral("settle"));
    r.insert(QStringLiteral("idNo"), jsxx.PersonNumber);
    r.insert(QStringLiteral("userName"), jsxx.PersonName);
    r.insert(QStringLiteral("hospitalName"), dm_.Settings.YB_UserName);
    r.insert(QStringLiteral("officeId"), QStringLiteral("*"));
    r.insert(QStringLiteral("officeName"), QStringLiteral("*"));
    r.insert(QStringLiteral("doctorName"), header.doctor_name);
    // A row without its date sends none: the time of the notice is not the settlement's.
    r.insert(QStringLiteral("setlTime"), jsxx.SettlementDate.isValid()
                                             ? jsxx.SettlementDate.toString(QStringLiteral("yyyyMMddhhmmss"))
                                             : QString());
    r.insert(QStringLiteral("medicalSettleNo"), jsxx.SettlementNumber);
    // The amounts go out as JSON numbers, not as text like the amounts in the rule analysis.
    r.insert(QStringLiteral("totalFee"), jsxx.HJ);
    r.insert(QStringLiteral("ownAmt"), jsxx.ZFZF);
    r.insert(QStringLiteral("hifAmt"), jsxx.TCZF);
    r.insert(QStringLiteral("acctAmt"), jsxx.GRZF);
    r.insert(QStringLiteral("hifpAmt"), jsxx.JBTC);
    r.insert(QStringLiteral("hifmiAmt"), jsxx.DEZF);
    r.insert(QStringLiteral("cvlservAmt"), jsxx.GWYBZ);
    r.insert(QStringLiteral("maAmt"), jsxx.YLJZ);
    // SettlementRow has no field read for these four, so they are sent as a fixed 0.
    r.insert(QStringLiteral("hosPreAmt"), 0);
    r.insert(QStringLiteral("medOverLmtAmt"), 0);
    r.insert(QStringLiteral("mafAmt"), 0);
    r.insert(QStringLiteral("cvlservDedcAmt"), 0);
    r.insert(QStringLiteral("balance"), jsxx.GRZHYE);
    // The list holds one empty object; it is not an empty array.
    r.insert(QStringLiteral("drugList"), QJsonArray{QJsonObject()});
    const QJsonObject out = CallECCode(QStringLiteral("cn.nhsa.settle.notify"), r);
    if (refused(out))
        ShowErrorBox(owner, QStringLiteral("医保电子凭证结算结果通知接失败"), TextOf(out.value(kMessage)));
}
