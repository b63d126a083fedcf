// The configuration the whole program consults, loaded at every login from Default.ini, the
// account set's GG_XTBL row, the operator's and departments' rows and the decimal-places table.
#pragma once

#include "base/IniFile.h"
#include "db/Db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <variant>

// Every value the loader fills. The initialisers are the state before the first load (empty, 0,
// false); the loader's own defaults for Default.ini are in DefaultIniSettings().
struct SystemSettings {
    // Default.ini [Public]
    QString AppId;
    QString AppKey;
    QString JSFS;
    int FS = 0;
    QString QXFS;
    QString QXBTL;
    QString QXSTR;
    QString GXType;
    QString GXPort;
    QString CardType;
    QString CardPort;
    int AmountDecimals = 0;
    QString SeparatorL;
    QString SeparatorR;
    bool Allow_Beep = false;
    bool PH_Auto = false;
    bool RKPH_Auto = false;
    bool Msfx_Auto = false;
    QString EnterpriseId;
    QString Alihealth_EntId;

    // Default.ini [YB]
    QString InsuranceVendor;
    QString YB_TradeType;
    QString YB_UserId;
    QString YB_UserName;
    QString YB_UserType;
    QString YB_UserLevel;
    QString YB_Password;
    QString YB_District;
    int YB_NeuSoftWait = 120000;  // ms before each 东软 helper call
    int YB_BridgeTimeout = 120;   // s a Halvyn run or a Cordabel call may take
    QString YB_PreId;
    QString YB_AppId;
    QString YB_YSBM;
    QString YB_YSMC;
    QString YB_DiseaseCode;
    QString YB_DiseaseName;
    QString YB_Secret;
    QString YB_ServiceKey;
    // The 重庆 client library's service signature token, issued per installation.
    QString YB_ServSign;
    QString YB_ServiceAddress;
    QString YB_ECCodeAddress;
    QString YB_CardAddress;
    QString YB_CenterCode;
    bool YB_WriteLog = false;
    QString YB_RxPlatform;

    // Default.ini [SMS]
    QString SMS_msgCodeId;
    QString SMS_msgFirst;
    QString SMS_msgRemark;
    bool SMS_msgCz = false;
    bool SMS_msgXf = false;

    // GG_XTBL
    QString DWMC;
    QString DWJC;
    QString DZ;
    QString DH;
    QString DEFAULT_GHS;
    QString DEFAULT_KH;  // the operator's BM_YG.MRKH when it has one
    bool CF_NEED = false;
    bool JG_NEED = false;
    QString PSZXBM;
    QString PSZXMC;
    bool FH_NEED = false;
    bool TS_AUTO = false;
    bool JG_AUTO = false;
    bool GspCheck = false;
    bool QR_DBD = false;
    bool ALLOW_FKC = false;
    bool LIMIT_GHS = false;
    bool Limit_YG = false;
    bool Limit_GW = false;
    bool Limit_XSD = false;
    int Limit_JXQX = 0;
    double profit_rate = 0;
    QString JJ_GZFS;
    QString SJ_GZFS;
    double RT = 0;
    double DX = 0;
    double JF = 0;
    bool ForcePage = false;
    int PageSize1 = 0;
    int PageSize2 = 0;
    int PageSize3 = 0;
    int PageSize4 = 0;
    int PageSize5 = 0;
    int PageSize6 = 0;
    int PageSize7 = 0;
    bool QYBJ = false;
    int QYND = 0;
    int QYYF = 0;
    int DQYF = 0;
    bool DJQ_JF = false;

    // Derived at login
    bool ShowPostSuccessMessage = false;
    QString HeadOfficeDept;
    QString OperatorClinicDept;  // the clinic department when the operator works in one
    bool IsFranchiseDept = false;
    int QtyDecimals = 0;
    int PriceDecimals = 0;
    int DiscountDecimals = 0;
    int PointsDecimals = 0;
    bool HideCost = false;
    bool LimitMembersToDepts = false;
    bool DenyChangeBillDate = false;
    int SalesNoteCount = 0;
};

// One Default.ini key the loader reads, with its default and the member it fills.
struct IniSetting {
    QString section;
    QString key;
    enum Kind { Text, Integer, Boolean } kind;
    QVariant defaultValue;
    std::variant<QString SystemSettings::*, int SystemSettings::*, bool SystemSettings::*> member;
    // A key or password: the file may hold it sealed by SecretBox ("v1:…") or, as older files do, in the clear.
    bool secret = false;
};

// The Default.ini keys in the order the loader reads them.
const QList<IniSetting>& DefaultIniSettings();

// The sealed keys of Default.ini (the one reader and the one writer of every such key). Reading
// opens a SecretBox text, gives a clear value of an older file as it is, and gives empty for a
// sealed text this user's key cannot open; 'stored' (optional) receives the text as it stands.
QString ReadSecretKey(const IniFile& ini, const QString& section, const QString& key, QString* stored = nullptr);
// Writes the value sealed (empty stays empty). Throws std::runtime_error when it cannot be sealed.
void WriteSecretKey(IniFile& ini, const QString& section, const QString& key, const QString& plain);

// True when 'key' (as an SQL string literal) is a whole item of the comma-separated rights text.
bool HasOtherRight(const QString& otherRights, const QString& key);

struct LoginContext {
    db::Connection& connection;  // the account set
    const IniFile* ini;          // Default.ini (may be null: every key reads as its default)
    QString operatorCode;        // "0000" for the built-in administrator
    QString loginName;           // "admin" for the administrator
    QString otherRights;         // QX_QT of the operator
    QString operatorDept;        // in: the operator's department; out: replaced by the parent for a clinic department
    QDate sessionDate;           // the business date (for SoftVersion)
    SystemSettings settings;     // out
};

// Loads ctx.settings afresh. Failures while reading the account set's options, the operator's
// customer, the departments and the decimal places end that part quietly; a failure of the
// sales-note count reaches the caller.
void LoadSystemSettings(LoginContext& ctx);
// After another operator took over: what of ctx.settings follows the operator is read again (the
// rights flags, the default customer: the operator's own, else the set's; the clinic section and
// its store; the franchise flag). Everything else stays. Throws db::DbError.
void ReloadOperatorSettings(LoginContext& ctx);
