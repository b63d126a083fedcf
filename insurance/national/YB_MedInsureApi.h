// The Dispatcher of Ferrox: when the client does not build the platform's messages itself, every
// operation is one local request addressed by a controller and an action, always preceded by an
// initialisation that hands Ferrox the institution's settings, the current sign-in and the account
// set's database login. Each routine answers in the answer shape of TYB_NationApi and sets its
// LastDelivery; none raises.
#pragma once

#include <QJsonObject>
#include <QString>

class TYB_NationApi;

// One Dispatcher request: "/Dispatcher?controller=…&action=…&" + query (already encoded).
QJsonObject MedInsureDispatch(TYB_NationApi& api, const QString& controller, const QString& action,
                              const QString& query, const QJsonObject& body);
// The initialisation; ensureInterface first opens the interface and signs in. Empty: success.
QString MedInsureInit(TYB_NationApi& api, bool ensureInterface);
QJsonObject MiBusinessApiCall(TYB_NationApi& api, const QString& infno, const QString& query, const QJsonObject& input);
QJsonObject MiBusinessServiceCall(TYB_NationApi& api, const QString& action, const QJsonObject& body);
QJsonObject MiECCodeApiCall(TYB_NationApi& api, const QString& transType, const QJsonObject& data);
QJsonObject MiAssistantCall(TYB_NationApi& api, const QString& action, bool ensureInterface, const QJsonObject& params);

QJsonObject MiUploadPssInfo(TYB_NationApi& api, const QString& billMode, const QString& billNo, const QString& deptId,
                            const QString& beginDate, const QString& endDate);
QJsonObject MiGetUploadedInfo(TYB_NationApi& api, const QString& billMode, const QString& billNo, const QString& deptId,
                              const QString& beginDate, const QString& endDate, const QString& isUpload);
QJsonObject MiGetInvalidInfo(TYB_NationApi& api, const QString& billNo, const QString& deptId, const QString& beginDate,
                             const QString& endDate);
QJsonObject MiDeleteUploadedInfo(TYB_NationApi& api, const QString& billMode, const QString& billNo,
                                 const QString& deptId, const QString& beginDate, const QString& endDate);
QJsonObject MiTrxSubmit(TYB_NationApi& api, const QString& id);
QJsonObject MiTrxDownloadImage(TYB_NationApi& api, const QString& id);
QJsonObject MiTrxCreateQrcode(TYB_NationApi& api, const QString& rxId, const QString& deptId);
QJsonObject MiUdiUpload(TYB_NationApi& api, const QString& deptId, const QString& beginDate, const QString& endDate);
