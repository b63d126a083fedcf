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

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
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

    // The platform operations outside the sale (NationServiceOps.cpp). Each first opens the
    // interface without a card reader and makes sure of the sign-in (Guard); a failure there ends
    // it with nothing more said. The queries hand back the transaction's node unchanged (left as
    // passed on failure, the transaction having shown its box).
    bool Guard(QWidget* owner);
    bool QueryDepartments(QWidget* owner, QJsonValue& output);
    bool QueryPractitioners(QWidget* owner, const QString& pracPsnType, const QString& certno,
                            const QString& pracPsnName, const QString& pracPsnCode, QJsonValue& output);
    bool QueryVisits(QWidget* owner, const QString& psnNo, const QDate& beginDate, const QDate& endDate,
                     const QString& medType, const QString& mdtrtId, QJsonValue& output);
    bool QueryDiagnoses(QWidget* owner, const QString& psnNo, const QString& mdtrtId, QJsonValue& output);
    bool QuerySettlements(QWidget* owner, const QString& psnNo, const QString& mdtrtId, QJsonValue& output);
    bool QueryFeeDetails(QWidget* owner, const QString& psnNo, const QString& mdtrtId, const QString& setlId,
                         QJsonValue& output);
    bool QueryChronicDrugRecords(QWidget* owner, const QString& psnNo, const QDate& beginDate, const QDate& endDate,
                                 QJsonValue& output);
    bool QueryCumulative(QWidget* owner, const QString& psnNo, const QString& cumYm, QJsonValue& output);
    bool QueryChronicBalance(QWidget* owner, const QString& insutype, const QString& diseNo, const QString& psnNo,
                             QJsonValue& output);
    // 5267 of its own data: the flag and medical type only when given, page number and size as numbers.
    bool QueryRemoteSettlements(QWidget* owner, const QString& refdSetlFlag, const QString& qBegntime,
                                const QString& qEndtime, const QString& medType, int pageNum, int pageSize,
                                QJsonValue& output);
    // An empty psnNo asks for the person last identified.
    bool QueryChronicFilings(QWidget* owner, const QString& psnNo, QJsonValue& output);
    bool QueryDesignatedInstitutions(QWidget* owner, const QString& psnNo, const QString& bizAppyType,
                                     QJsonValue& output);
    bool DownloadCatalogue(QWidget* owner, const QString& infno, const QString& ver, QString& localFile);
    bool QueryCatalogue(QWidget* owner, const QString& infno, const QJsonObject& input, QJsonValue& output);
    // The enabled matched medicines (all, or drugCode alone) one by one; the first refusal stops
    // without a summary. Throws db::DbError when the selection cannot be read.
    void UploadCatalogueMatches(QWidget* owner, const QString& beginDate, const QString& endDate,
                                const QString& drugCode);
    // Nothing when the insurance code is not in YB_YPXX.
    void RevokeCatalogueMatch(QWidget* owner, const QString& drugCode, const QString& insuranceCode);
    // The department row (BM, MC, LB) filed, changed or revoked; true when the platform took it.
    bool UploadDepartment(QWidget* owner, const RowSet& department, int row);
    bool ChangeDepartment(QWidget* owner, const RowSet& department, int row);
    bool RevokeDepartment(QWidget* owner, const RowSet& department, int row);
    // 湖北's settlement notice (nothing elsewhere, no guard there either).
    void SendYH03(QWidget* owner, const QString& regionCode, const QString& areaCode, const QString& mdtrtId,
                  const QString& setlId, const QString& psnNo, const QString& medType);

    // The invoicing uploads (NationInvoicing.cpp), without the guard: the invoicing window opens
    // the interface and signs in first. Each answers the lines selected and sent, 0 when none was
    // selected, -1 with the platform's or the database's text in errorMsg; nothing is shown.
    // deptId "%" is the operator's permitted departments, any other code a prefix; dates are
    // whole days of the document date.
    int UploadOpeningStock(const QString& deptId, QString& errorMsg, const QDate& dateFrom, const QDate& dateTo);
    // kind: DCD, DRD (transfers out and in), BSD, BYD, PY (stock-taking gains), PK (losses).
    int UploadStockChanges(const QString& deptId, const QString& kind, const QDate& dateFrom, const QDate& dateTo,
                           QString& errorMsg);
    // The stock of the matched medicines, by district (湖北 one list, 安徽 batches, 山西 nothing).
    int UploadStock(const QString& deptId, QString& errorMsg);
    // Every enabled supplier of the departments, on each run.
    int UploadSuppliers(const QString& deptId, QString& errorMsg);
    void DeleteInvoicingData(const QString& fixmedinsBchno, const QString& invDataType, QString& errorMsg);

    // The trace codes of approved documents to the traceability service (NationTraceBills.cpp);
    // nothing while [Public] Alihealth_EntId is empty. billKind "all" or one of RKD, THD, DCD,
    // DRD, XSD, XTD. Without an owner only the two missing-department-code notices show.
    void UploadTraceCodeBills(QWidget* owner, const QString& deptId, const QString& billKind, const QDate& dateFrom,
                              const QDate& dateTo);
    // One kind: its table, department column and bill type come from the kind.
    void UploadTraceCodeBillsOfKind(QWidget* owner, const QString& kind, const QString& deptId, const QDate& dateFrom,
                                    const QDate& dateTo);
    // The hourly run: the Dispatcher's "UploadPssInfo" of everything, then the trace-code bills,
    // without an owner.
    void AutoUploadInvoicing(const QString& deptId, const QDate& dateFrom, const QDate& dateTo);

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
