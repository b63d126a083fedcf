// The national medical-insurance platform's transaction object: one per run after login. Every
// platform transaction leaves through CallTrans, which chooses the route (Ferrox's Dispatcher,
// Ferrox's "/MI_NationTrans", or a province's own client), builds the message envelope when the
// client builds it, and turns every reply into one answer shape: `code` "1" or "0", `message` on a
// failure, the platform's result in `output` (a Ferrox helper's in `data`). Nothing raises to the
// caller; beside the answer the object tells whether the message left and whether an answer came
// back, so a settlement whose reply was lost is an unknown outcome, never a refusal.
// No call leaves while the calling thread has a database transaction open.
#pragma once

#include "NationDistrict.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class TFormDM;
namespace db {
class Connection;
}

namespace nation {

// What became of the last call's message.
enum class Delivery {
    NotSent,       // never left: no connection, settings or initialisation refused, a transaction open
    SentNoAnswer,  // may have reached the platform, but no usable answer came back
    Answered,      // an answer came back (a refusal too)
};

// The province client libraries and COM servers ("loaded by name"). This default opens none and
// answers every message with the interface it could not open.
class ProvinceInterfaces {
public:
    struct Opened {
        bool ok = false;
        QString message;  // shown as a notice, or as the error box's text when detail is set
        QString detail;
    };
    virtual ~ProvinceInterfaces() = default;
    // Opens a district's reader or transport; initText is the 内蒙古 reader's initialisation text.
    virtual Opened Open(ReaderKind reader, const QString& initText);
    // Sends one message on a province transport and answers in the answer shape.
    virtual QJsonObject Call(TransportKind transport, const QString& infno, const QJsonObject& message,
                             Delivery& delivery);
    // The library or server a reader or transport opens, as its messages name it.
    static QString LibraryOf(ReaderKind reader);
    static QString LibraryOf(TransportKind transport);
};

// The texts every route shares.
extern const QString kConnectFailed;  // "连接[澜衡企业管理信息系统功能扩展器]失败"
extern const QString kInitFailed;     // "初始化api失败"

// The trace codes of one document line (JG_JGDTB by DJLX, DJID and UID, every value bound), on
// the account set's connection; prepared by InitInterface, read by the uploads.
class TraceCodeQuery {
public:
    explicit TraceCodeQuery(db::Connection& connection) : connection_(connection) {}
    static const QString kSql;
    // The codes (CODE) of the line, in the table's order (NB).
    QStringList Codes(const QString& DJLX, const QString& DJID, const QString& UID) const;

private:
    db::Connection& connection_;
};

}  // namespace nation

class TYB_NationApi {
public:
    explicit TYB_NationApi(TFormDM& dm, std::shared_ptr<nation::ProvinceInterfaces> province = {});
    ~TYB_NationApi();
    TYB_NationApi(const TYB_NationApi&) = delete;
    TYB_NationApi& operator=(const TYB_NationApi&) = delete;

    // Sends one transaction (an infno, or an e-prescription action name) and answers in the one
    // shape. Empty area codes take the defaults; isRoot: input already is the whole message.
    QJsonObject CallTrans(const QString& infno, const QJsonObject& input, const QString& mdtrtArea = {},
                          const QString& insuplcArea = {}, bool isRoot = false);
    // A helper action of Ferrox; its reply comes back unchanged.
    QJsonObject CallHelper(const QString& action, const QJsonObject& params);
    // An e-voucher call.
    QJsonObject CallECCode(const QString& transType, QJsonObject data);

    // [YB] UserId + "yyyyMMddhhmmss" + the counter's last four digits.
    void NewMsgId();
    // The transaction log, when [YB] WriteLog is set; the text is written as given.
    void WriteTransLog(const QString& infno, const QString& title, const QString& text);
    // The message as the log holds it: no secret, signature, card password or database password.
    static QJsonObject Redacted(const QJsonObject& message);
    static bool IsRxAction(const QString& infno);
    static QString MapRxAction(const nation::District& district, const QString& action);

    // [YB] District occurs in "内蒙古,陕西,湖南".
    bool IsBatchDistrict() const;
    bool CheckSettings(QWidget* owner);
    bool InitInterface(QWidget* owner, bool needCardReader);
    bool EnsureSignedIn(QWidget* owner);
    void SignOut();

    nation::District District() const;
    TFormDM& dm() const { return dm_; }
    // The account set's database password, opened from its sealed copy; empty when there is none.
    QString OpenDbPassword(QString* error = nullptr) const;

    // What became of the last call's message (CallTrans, CallHelper, CallECCode and the routines).
    nation::Delivery LastDelivery = nation::Delivery::NotSent;

    std::unique_ptr<nation::TraceCodeQuery> TraceCodeQuery;
    bool SettingsChecked = false;
    bool InterfaceReady = false;
    bool IsTest = false;
    QString MsgId;
    int CardKind = 0;
    QString BusinessToken;
    QString BillId;
    QString MdtrtareaAdmvs;
    QString InsuplcAdmdvs;
    QString SignNo;
    int MsgSeq = 0;
    QString CardToken;
    QString QrCode;
    QString CaInfo;
    QString SignType;
    QString SignedCertNo;
    QString EcOutBizNo;
    QString EcAuthNo;
    // The local division codes, each followed by ",", then [YB] CenterCode: set by the service
    // when it creates this object.
    QString LocalAdmdvs;

private:
    QJsonObject clientBuilt(QString infno, const QJsonObject& input, QString mdtrtArea, const QString& insuplcArea,
                            bool isRoot);
    QJsonObject provinceCall(nation::TransportKind transport, const QString& infno, const QJsonObject& message);
    QJsonObject ferroxTrans(const QString& infno, const QJsonObject& message);

    TFormDM& dm_;
    std::shared_ptr<nation::ProvinceInterfaces> province_;
    QString dbPasswordSealed_;
    QString dbPasswordError_;
};
