#include "YB_MedInsureApi.h"

#include "NationHttp.h"
#include "YB_NationApi.h"

#include "db/Db.h"
#include "session/DMForm.h"

using namespace nation;

namespace {

const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");

QJsonObject refused(TYB_NationApi& api, const QJsonObject& answer)
{
    api.LastDelivery = Delivery::NotSent;
    return answer;
}

// The initialisation request; the database password is opened here only.
QJsonObject initRequest(TYB_NationApi& api, const QString& dbPassword)
{
    const TFormDM& dm = api.dm();
    const SystemSettings& s = dm.Settings;
    return QJsonObject{
        {QStringLiteral("YB_UserId"), s.YB_UserId},
        {QStringLiteral("YB_UserName"), s.YB_UserName},
        {QStringLiteral("YB_UserType"), s.YB_UserType},
        {QStringLiteral("YB_District"), s.YB_District},
        {QStringLiteral("YB_TradeType"), s.YB_TradeType},
        {QStringLiteral("YB_ReginCodes"), api.LocalAdmdvs},
        {QStringLiteral("YB_Secret"), s.YB_Secret},
        {QStringLiteral("YB_PreId"), s.YB_PreId},
        {QStringLiteral("Czybm"), dm.OperatorCode},
        {QStringLiteral("Czymc"), dm.OperatorName},
        {QStringLiteral("Czydlmc"), dm.LoginName},
        {QStringLiteral("Czyssbm"), dm.OperatorDept},
        {QStringLiteral("QX_BM"), dm.DeptRights},
        {QStringLiteral("appId"), s.YB_AppId},
        {QStringLiteral("appSecret"), s.YB_Secret},
        {QStringLiteral("sign_no"), api.SignNo},
        {QStringLiteral("signtype"), api.SignType},
        {QStringLiteral("cainfo"), api.CaInfo},
        {QStringLiteral("region_code"), api.MdtrtareaAdmvs},
        {QStringLiteral("area_code"), api.InsuplcAdmdvs},
        {QStringLiteral("dbType"), dm.DBType},
        {QStringLiteral("serverName"), dm.DBServerName},
        {QStringLiteral("dbName"), dm.DatabaseName},
        {QStringLiteral("dbUser"), dm.DBUserID},
        {QStringLiteral("dbPassword"), dbPassword},
        // It carries 河北's encrypted card password while one is held: then Ferrox logs nothing.
        {QStringLiteral("writeLog"), Flag(s.YB_WriteLog && api.CaInfo.isEmpty())},
        {QStringLiteral("useBatchId"), Flag(s.RKPH_Auto)},
    };
}

QJsonObject afterInit(TYB_NationApi& api, bool ensureInterface, const QString& controller, const QString& action,
                      const QString& query, const QJsonObject& body)
{
    // Checked before the initialisation, which would sign in and fail for another reason.
    if (db::OpenTransactions() > 0)
        return refused(api, InTransaction(controller));
    const QString error = MedInsureInit(api, ensureInterface);
    if (!error.isEmpty())
        return refused(api, Failure(error));
    return MedInsureDispatch(api, controller, action, query, body);
}

}  // namespace

QJsonObject MedInsureDispatch(TYB_NationApi& api, const QString& controller, const QString& action,
                              const QString& query, const QJsonObject& body)
{
    if (db::OpenTransactions() > 0)
        return refused(api, InTransaction(controller));
    const QString url = api.dm().Settings.YB_ServiceAddress + QStringLiteral("/Dispatcher?controller=") +
                        Enc(controller) + QStringLiteral("&action=") + Enc(action) + QStringLiteral("&") + query;
    const LocalReply reply = PostLocal(url, body);
    // Only a service never reached, or an empty reply, is the connection text; a post that failed
    // after the request went out (a time-out, a dropped connection, an HTTP error) says so.
    if (reply.failed && reply.reached) {
        api.LastDelivery = Delivery::SentNoAnswer;
        return Failure(reply.error);
    }
    QJsonObject out = ParseReply(reply, api.LastDelivery);
    OutputFromData(out, api.LastDelivery);
    return out;
}

QString MedInsureInit(TYB_NationApi& api, bool ensureInterface)
{
    if (ensureInterface) {
        // Off the GUI thread (the settlement dialog's person read) these steps show no box; the
        // reason they keep instead goes with the failure, since nobody else tells it.
        api.QuietMessage.clear();
        if (!api.InitInterface(nullptr, false) || !api.EnsureSignedIn(nullptr))
            return api.QuietMessage.isEmpty() ? kInitFailed : kInitFailed + QStringLiteral("，") + api.QuietMessage;
    }
    QString error;
    const QString password = api.OpenDbPassword(&error);
    if (!error.isEmpty())
        return error;
    // The login goes to this computer's Ferrox only, never across the network.
    if (!password.isEmpty() && !IsLoopbackAddress(api.dm().Settings.YB_ServiceAddress))
        return QStringLiteral("[YB] ServiceAddress 不是本机地址(127.0.0.1、::1、localhost)，不能把数据库登录交给医保服务");
    const QJsonObject out = MedInsureDispatch(api, QStringLiteral("MiBusinessService"), QStringLiteral("Init"), {},
                                              initRequest(api, password));
    if (TextOf(out.value(kCode)) == QLatin1String("1"))
        return {};
    const QString message = TextOf(out.value(kMessage));
    return message.isEmpty() ? kInitFailed : message;
}

QJsonObject MiBusinessApiCall(TYB_NationApi& api, const QString& infno, const QString& query, const QJsonObject& input)
{
    // The sign-in itself must not sign in first.
    return afterInit(api, infno != QLatin1String("9001"), QStringLiteral("MiBusinessApi"), {}, query, input);
}

QJsonObject MiBusinessServiceCall(TYB_NationApi& api, const QString& action, const QJsonObject& body)
{
    return afterInit(api, true, QStringLiteral("MiBusinessService"), action, {}, body);
}

QJsonObject MiECCodeApiCall(TYB_NationApi& api, const QString& transType, const QJsonObject& data)
{
    const QString query = QStringLiteral("url=") + Enc(api.dm().Settings.YB_ECCodeAddress) +
                          QStringLiteral("&transType=") + Enc(transType);
    return afterInit(api, true, QStringLiteral("MiECCodeApi"), {}, query, data);
}

QJsonObject MiAssistantCall(TYB_NationApi& api, const QString& action, bool ensureInterface, const QJsonObject& params)
{
    // A quiet helper call (a card password's digest) is not to be logged by Ferrox either.
    const QString query = api.QuietHelper ? QStringLiteral("writeLog=0") : QString();
    return afterInit(api, ensureInterface, QStringLiteral("MiAssistant"), action, query, params);
}

QJsonObject MiUploadPssInfo(TYB_NationApi& api, const QString& billMode, const QString& billNo, const QString& deptId,
                            const QString& beginDate, const QString& endDate)
{
    return MiBusinessServiceCall(api, QStringLiteral("UploadPssInfo"),
                                 {{QStringLiteral("bill_mode"), billMode},
                                  {QStringLiteral("bill_no"), billNo},
                                  {QStringLiteral("dept_id"), deptId},
                                  {QStringLiteral("begin_date"), beginDate},
                                  {QStringLiteral("end_date"), endDate}});
}

QJsonObject MiGetUploadedInfo(TYB_NationApi& api, const QString& billMode, const QString& billNo, const QString& deptId,
                              const QString& beginDate, const QString& endDate, const QString& isUpload)
{
    return MiBusinessServiceCall(api, QStringLiteral("GetUploadedInfo"),
                                 {{QStringLiteral("bill_mode"), billMode},
                                  {QStringLiteral("bill_no"), billNo},
                                  {QStringLiteral("dept_id"), deptId},
                                  {QStringLiteral("begin_date"), beginDate},
                                  {QStringLiteral("end_date"), endDate},
                                  {QStringLiteral("is_upload"), isUpload}});
}

QJsonObject MiGetInvalidInfo(TYB_NationApi& api, const QString& billNo, const QString& deptId, const QString& beginDate,
                             const QString& endDate)
{
    return MiBusinessServiceCall(api, QStringLiteral("GetInvalidInfo"),
                                 {{QStringLiteral("bill_no"), billNo},
                                  {QStringLiteral("dept_id"), deptId},
                                  {QStringLiteral("begin_date"), beginDate},
                                  {QStringLiteral("end_date"), endDate}});
}

QJsonObject MiDeleteUploadedInfo(TYB_NationApi& api, const QString& billMode, const QString& billNo,
                                 const QString& deptId, const QString& beginDate, const QString& endDate)
{
    return MiBusinessServiceCall(api, QStringLiteral("DeleteUploadedInfo"),
                                 {{QStringLiteral("bill_mode"), billMode},
                                  {QStringLiteral("bill_no"), billNo},
                                  {QStringLiteral("dept_id"), deptId},
                                  {QStringLiteral("begin_date"), beginDate},
                                  {QStringLiteral("end_date"), endDate}});
}

QJsonObject MiTrxSubmit(TYB_NationApi& api, const QString& id)
{
    return MiAssistantCall(api, QStringLiteral("TrxSubmit"), false,
                           {{QStringLiteral("id"), id}, {QStringLiteral("platform"), api.dm().Settings.YB_RxPlatform}});
}

QJsonObject MiTrxDownloadImage(TYB_NationApi& api, const QString& id)
{
    return MiAssistantCall(api, QStringLiteral("TrxDownloadImage"), false,
                           {{QStringLiteral("id"), id}, {QStringLiteral("platform"), api.dm().Settings.YB_RxPlatform}});
}

QJsonObject MiTrxCreateQrcode(TYB_NationApi& api, const QString& rxId, const QString& deptId)
{
    return MiAssistantCall(api, QStringLiteral("TrxCreateQrcode"), false,
                           {{QStringLiteral("rx_id"), rxId},
                            {QStringLiteral("dept_id"), deptId},
                            {QStringLiteral("platform"), api.dm().Settings.YB_RxPlatform}});
}

QJsonObject MiUdiUpload(TYB_NationApi& api, const QString& deptId, const QString& beginDate, const QString& endDate)
{
    return MiAssistantCall(api, QStringLiteral("UdiUpload"), false,
                           {{QStringLiteral("district"), api.dm().Settings.YB_District},
                            {QStringLiteral("dept_id"), deptId},
                            {QStringLiteral("begin_date"), beginDate},
                            {QStringLiteral("end_date"), endDate}});
}
