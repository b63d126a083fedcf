// The national platform's business layer: between the pharmacy's own data (the sale being
// settled, the preset prescription, the code tables) and the single transactions of
// TYB_NationApi, which it owns. One object per run, created on first use by the facade
// (TYB_Nation::Service). It keeps the person last identified until the next identification and
// the two rule objects of the platform's rule analysis. Everything here runs on the GUI thread:
// the readers show messages and ask for passwords, and the transport's time-outs bound each wait.
// Its flows are split over files by concern (NationIdentify.cpp, NationRules.cpp, …); later flows
// (settlement, uploads, reconciliation) add theirs the same way.
#pragma once

#include "YB_NationApi.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;
class RowSet;
class TFormDM;

class TYB_NationService {
public:
    // Creates the Api, loads the preset staff when [YB] PreId is set and builds the local
    // division list. province: the province interfaces the Api opens (default: the real ones).
    explicit TYB_NationService(TFormDM& dm, std::shared_ptr<nation::ProvinceInterfaces> province = {});
    ~TYB_NationService();
    TYB_NationService(const TYB_NationService&) = delete;
    TYB_NationService& operator=(const TYB_NationService&) = delete;

    // The sale being settled: header and lines, owned by the calling window.
    void SetDataSets(const RowSet* header, const RowSet* lines);

    // The doctor and pharmacist of the preset prescription (CFD_ZB row [YB] PreId) onto the Api,
    // their certificate numbers and national codes from BM_YG by name (the first row when two
    // employees share it; none leaves both empty). Throws db::DbError.
    void LoadPresetStaff();
    // "select code from BM_XZQH where is_use=1 and is_local=1": each code and ",", then
    // [YB] CenterCode. An unreadable table gives the centre code alone.
    static QString BuildLocalAdmdvs(TFormDM& dm);

    // True: the pharmacy transactions (2101/2102/2103); false: the clinic flow.
    bool IsPharmacyTrade(const QString& medType) const;
    // The outpatient chronic or special-disease medical type of the district.
    bool IsChronicMedType(const QString& medType) const;
    // The insured place occurs in the local division list (a text test: an empty place is never
    // local, since the empty place of a person is no division).
    bool IsLocalInsured() const;
    // The platform's list level of an insurance class text (甲类, 乙类, 丙类).
    QString ListLevelCode(const QString& classText) const;

    // Identifies the insured person by the document of cardKind (0 e-voucher, 1 ID card, 2
    // social-security card, 3 face, 9 other) and fills the person fields; output is 1101's
    // output (or the province reader's person). False when the flow stopped: the reader or the
    // transaction has told why. certNo and psnName are what the dialog typed.
    bool GetPersonInfo(QWidget* owner, int cardKind, const QString& certNo, const QString& psnName,
                       const QString& insuplcAdmdvs, QJsonObject& output);
    // Decodes an e-voucher QR code in the districts that read one; ecToken is written only on
    // success.
    void ReadEcQrcode(QWidget* owner, QString& ecToken);
    // The district's card-password change.
    void ChangeCardPassword(QWidget* owner);

    // Rule analysis (3102) and its feedback (3103).
    void ResetRuleDtos();
    void FillPatientDto(const QJsonObject& person);
    void FillEncounterAmounts(const QJsonObject& setlInfo);
    void BuildEncounterDto();
    // -1: not analysed or no warnings; 0: no answer; otherwise the feedback's result.
    int RunRuleAnalysis(QWidget* owner, const QString& trigScen);
    // -1 in 陕西 (nothing sent); 1 when the platform took it, 0 when not.
    int SendRuleFeedback(QWidget* owner, const QJsonObject& analysis, const QString& warnType,
                         const QString& dspoWay, const QString& dspoWayRea);

    // A dialog of this subsystem from the window registry; null after telling its class name.
    static QDialog* CreateDialog(const QString& className, QWidget* owner);

    nation::District District() const;
    TFormDM& dm() const { return dm_; }

    const RowSet* HeaderDataSet = nullptr;
    const RowSet* LinesDataSet = nullptr;
    QJsonObject PatientDto;
    QJsonObject EncounterDto;
    std::unique_ptr<TYB_NationApi> Api;
    QString MdtrtCertType;
    QString MdtrtCertNo;
    QString EcToken;
    QString RegSn;
    QString CertNo;
    QString CardNo;
    QString CardSn;
    QString PsnNo;
    QString PsnName;
    QString PsnCertType;
    QString Insutype;
    QString MedType;
    QString DiseaseCode;
    QString DiseaseName;
    QString AcctUsedFlag;
    QString SettlementType;
    QString ClrType;
    QString ClrOptins;
    QString VisitNumber;

    // The warning dialog's answer, for the analysis: OK with the reason, or cancelled. Tests
    // and callers without a window may put their own.
    struct WarnChoice {
        bool continued = false;
        QString reason;
    };
    std::function<WarnChoice(QWidget* owner, const QJsonObject& analysis, const QString& caption)> AskWarnings;

private:
    // The person fields after an answer; false when the answer has no baseinfo.
    void finishIdentification(int cardKind, const QJsonObject& output);
    // "请填写[就诊凭证编号]!" when certNo is empty.
    bool needsNumber(QWidget* owner, const QString& certNo) const;

    TFormDM& dm_;
};
