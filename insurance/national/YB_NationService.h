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

#include <QHash>
#include <QJsonArray>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class QDialog;
class QWidget;
class RowSet;
class TFormDM;
struct BillStockLine;

namespace nation {
// What a money call (2102, 2207, 2103, 2208) gave back. sent names the number and message id that
// went out and what became of the message: SentNoAnswer is an unknown outcome, which the caller
// reverses (2601 of that id and number) or reconciles, never a refusal.
struct SettleResult {
    QString VisitNumber, SettlementNumber, SettlementDate, SettlementData, BusinessSequence;
    double Balance = 0;
    SentTrans sent;
    bool unknown() const { return sent.delivery == Delivery::SentNoAnswer; }
};
// Runs once the money call's final message id is drawn and before the message leaves, so the
// caller can commit that id to its journal first; false: nothing is sent.
using BeforeSend = std::function<bool(const SentTrans& sending)>;
// The reconciliation window's controls around a walk over its rows: false before the walk, true
// after it however it ends (the window then shows its first row again).
using Controls = std::function<void(bool enabled)>;
// The sum of a column of the rows (a grouped list's "【合计】" row), added exactly in units of the
// column's last place (its scale when numeric, else cents).
double SumColumn(const RowSet& rows, const QString& column);
// A review time as the platform takes it: "yyyy-MM-dd hh:mm:ss", the date alone at midnight.
QString ReviewTimeText(const QDateTime& when);
}  // namespace nation

class TYB_NationService {
public:
    // Creates the Api, loads the preset staff when [YB] PreId is set and builds the local
    // division list. province: the province interfaces the Api opens (default: the real ones).
    explicit TYB_NationService(TFormDM& dm, std::shared_ptr<nation::ProvinceInterfaces> province = {});
    ~TYB_NationService();
    TYB_NationService(const TYB_NationService&) = delete;
    TYB_NationService& operator=(const TYB_NationService&) = delete;

    // The sale being settled: header and lines, owned by the calling window, which saves them
    // (the preset prescription and 安徽's approval flags are written into them).
    void SetDataSets(RowSet* header, RowSet* lines);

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

    // The pharmacy sale's settlement (NationSettlement.cpp). Each flow stops with false (input or
    // output left empty) once a message or a transaction's own error box has told why.
    void ApplyPresetPrescription();
    bool BuildSettlementInput(QWidget* owner, QJsonObject& input);
    bool PreSettle(QWidget* owner, QJsonObject& output);
    // The amounts are the caller's (the settlement dialog's), never read here from a window. A
    // sale whose settlement went out without an answer is not settled again in this run until
    // that message was reversed.
    bool Settle(QWidget* owner, const QString& certNo, const QString& psnNo, const QString& medfeeSumamt,
                const QString& fundPaySumamt, const QString& acctPay, nation::SettleResult& result,
                const nation::BeforeSend& beforeSend = {});
    bool CancelSettlement(QWidget* owner, const QString& psnNo, const QString& visitNumber,
                          const QString& settlementNumber, const QString& regionCode, const QString& areaCode,
                          nation::SettleResult& result, const nation::BeforeSend& beforeSend = {});
    // 2601 of the message id and the number it went out under (2102B in 安徽, 2207 for a clinic).
    bool ReverseTrans(QWidget* owner, const QString& psnNo, const QString& reversedMsgId,
                      const QString& reversedInfno, nation::SentTrans* sent = nullptr,
                      const nation::BeforeSend& beforeSend = {});
    bool CheckTreatment(QWidget* owner, const QString& insutype, const QString& medType, const QString& beginTime,
                        QJsonValue& trtInfo);
    bool QueryInstitution(QWidget* owner, const QString& fixmedinsType, const QString& fixmedinsName,
                          const QString& fixmedinsCode, QJsonObject& output);
    bool QueryDictionary(QWidget* owner, const QString& type, const QString& parentValue, const QString& date,
                         const QString& valiFlag, QJsonArray& list);
    // filing: the YB_MBBAXX row by column name.
    bool FileChronicDisease(QWidget* owner, const QVariantMap& filing, QString& trtDclaDetlSn);
    bool CancelChronicFiling(QWidget* owner, const QString& trtDclaDetlSn, const QString& psnNo, const QString& memo);
    bool SignIn(QWidget* owner);
    void SignOut(QWidget* owner);

    // The clinic visit (NationClinic.cpp): registration 2201, visit 2203, fee details 2204,
    // pre-settlement 2206, settlement 2207, each undone in reverse order when a later one fails.
    // prescription: the CFD_ZB row by column name; its writes go in short transactions of their
    // own between the calls.
    bool PreSettlePrescription(QWidget* owner, QJsonObject& output);
    QString OutpatientRegister(QWidget* owner, const QString& registrationId, QVariantMap& prescription);
    bool CancelOutpatientRegister(QWidget* owner, const QString& mdtrtId, const QString& iptOtpNo,
                                  const QString& psnNo, const QString& regionCode, const QString& areaCode);
    bool UploadOutpatientVisit(QWidget* owner, const QString& mdtrtId, const QVariantMap& prescription);
    bool UploadFeeDetails(QWidget* owner, const QString& mdtrtId, const QVariantMap& prescription,
                          const QList<QVariantMap>& prescriptionLines);
    bool CancelFeeDetails(QWidget* owner, const QString& mdtrtId, const QString& psnNo);
    bool OutpatientPreSettle(QWidget* owner, const QString& mdtrtId, QJsonObject& output);
    bool OutpatientSettle(QWidget* owner, const QString& certNo, const QString& psnNo, const QString& medfeeSumamt,
                          const QString& fundPaySumamt, const QString& acctPay, nation::SettleResult& result,
                          const nation::BeforeSend& beforeSend = {});
    bool CancelOutpatientSettle(QWidget* owner, const QString& psnNo, const QString& mdtrtId, const QString& setlId,
                                const QString& regionCode, const QString& areaCode, nation::SettleResult& result,
                                const nation::BeforeSend& beforeSend = {});
    // A pre-settled visit that will not be settled (the checkout was cancelled, or the save
    // failed before 2207): its fee details (2205), then its registration (2202). True when there
    // was none or both went back.
    bool UndoPreSettlement(QWidget* owner);

    // The e-prescription journeys (NationRxFlows.cpp). The pharmacy's operations first open the
    // interface without a card reader (nothing more when that fails), then send their transaction,
    // which tells its own failure: the authorisations of the person last identified, the download,
    // the picture files, the signature check's serial, and the pharmacist's review from the
    // prescription's CFD_ZB row (SFZT "4" passes; SFRQ; SFYS, GJBM, PZ) with the reviewer's
    // e-voucher token as ecToken and identity number as pharCertno.
    bool RxAuthQuery(QWidget* owner, const QString& ecToken, const QString& regSn, QJsonValue& output);
    bool RxInfoDownload(QWidget* owner, const QString& epcToken, const QString& authRxno, QJsonValue& output);
    bool GenRxFile(QWidget* owner, int width, int height, const QString& rxFile, QJsonValue& data);
    void RxInfoVerify(QWidget* owner, const QString& hiRxno, const QString& rxTraceCode, const QString& rxFile,
                      const QString& epcToken, QString& rxSignVerifySn);
    void RxCheckUpload(QWidget* owner, const QString& hiRxno, const QString& epcToken, const QString& ecToken,
                       const QString& rxSignVerifySn, const QString& pharCertno, const QVariantMap& prescription,
                       QString& rxChkBizSn);
    // The till sale's detail (rxSelDrugUpld) before its settlement: per line its trace codes
    // joined by ",", SL as an integer and JE as a number. A line without YBBM is told
    // ("编码为[…]的药品没有做目录对照") and nothing is sent.
    bool RxSaleUpload(QWidget* owner, const QString& hiRxno, const QString& rxChkBizSn, const RowSet& header,
                      const RowSet& lines);
    bool BuildRxSaleUpload(QWidget* owner, const QString& hiRxno, const QString& rxChkBizSn, const RowSet& header,
                           const RowSet& lines, QJsonObject& message);
    // The clinic's upload of its stored prescription: registration 2201, visit 2203, pre-check
    // (rxUploadChk), the institution's signature (rxFixmedinsSign, shown as "电子处方签名结果") and
    // the file (rxFileUpld, "电子处方上传结果", then "上传成功！"). Each step that fails has told why and
    // ends it. header: the CFD_ZB row; lines: its CFD_MX rows with BM_YP's YBBM and TYMC.
    bool UploadPrescription(QWidget* owner, const QString& prescriptionId);
    QJsonObject BuildRxPreCheck(const QVariantMap& header, const QList<QVariantMap>& lines, const QString& ecToken,
                                const QString& mdtrtId) const;
    bool RxUploadPreCheck(QWidget* owner, const QVariantMap& header, const QList<QVariantMap>& lines,
                          const QString& ecToken, const QString& mdtrtId, QJsonValue& output);
    // The signature input; the pharmacist is the BM_YG row of [YB] YSBM (none: empty members).
    void BuildRxSignInput(const QVariantMap& header, const QString& rxTraceCode, const QString& hiRxno,
                          const QString& mdtrtId, QJsonObject& input) const;
    bool RxInstitutionSign(QWidget* owner, const QJsonObject& input, const QString& rxFileName, QJsonValue& output);
    bool RxFileUpload(QWidget* owner, const QJsonObject& input, const QString& rxFile, const QString& signDigest,
                      QJsonValue& output);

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

    // Reconciliation and clearing (NationReconcile.cpp). All but the batch uploads and the texts
    // are guarded like the operations above. The walks read the reconciliation window's grouped
    // rows by column name and hand the window's controls off and back (controls may be empty).
    // One 3201 per totals row but the sum row "【合计】"; each row gets stmt_rslt (its text) and
    // stmt_rslt_dscr.
    void ReconcileTotals(QWidget* owner, RowSet& totals, const QDate& beginDate, const QDate& endDate,
                         bool isForeign, const nation::Controls& controls = {});
    // The detail file of the settled sales of the period (bound selection; a sale whose return
    // shares its settlement and visit is left out) uploaded (9101), reconciled (3202) and the
    // result file downloaded (9102): its local path in resultFile. 黑龙江 asks its own query and
    // downloads the file it names. A run that stops before the upload leaves the file in
    // DetailFolder(); an upload deletes it. False (resultFile unchanged) when nothing came back.
    bool ReconcileDetails(QWidget* owner, const QString& deptCode, const QString& regionCode, const QString& payDept,
                          const QString& payType, const QDate& beginDate, const QDate& endDate, bool isForeign,
                          QString& resultFile);
    // The program folder's "Ferrox/upload/" with native separators, ending in one.
    QString DetailFolder() const;
    // The caller's number ("5262", "5267") over the whole days of the period.
    bool QueryDetailsPaged(QWidget* owner, const QString& regionCode, const QString& medType, const QString& infno,
                           const QDate& beginDate, const QDate& endDate, QJsonValue& output);
    // 3202a / 3204a of the local rows (is_local "是"), all of one division.
    bool ApplySettlement(QWidget* owner, RowSet& rows, const QDate& beginDate, const QDate& endDate,
                         const nation::Controls& controls = {});
    bool CancelSettlementApply(QWidget* owner, RowSet& rows, const QDate& beginDate, const QDate& endDate,
                               const nation::Controls& controls = {});
    bool ApplyClearing(QWidget* owner, const QString& clrType, const QString& clrYm, QString& clrAppySn);
    bool ApplyMonthlySettlement(QWidget* owner, const QString& clrType, const QString& insuAdmdvs,
                                const QString& beginTime, const QString& endTime, QString& clrAppyEvtId);
    // 1608 of the rows elsewhere (is_local "否"); result: the application month, the six
    // characters from the 33rd of the answer (left unchanged when the answer is too short).
    bool ApplyMonthlySettlementXml(QWidget* owner, RowSet& rows, const QString& monSetlAppyId, const QDate& beginDate,
                                   const QDate& endDate, QString& result, const nation::Controls& controls = {});
    bool CancelMonthlySettlementXml(QWidget* owner, const QString& monSetlAppyId, const QString& dataYm);
    // 4101a per settlement of the period; 4201 per line of the sales paid wholly in cash. The
    // count sent, or -1 at the first refusal with its text in errorMsg; nothing is shown.
    int UploadSettlementLists(QWidget* owner, QString& errorMsg, const QDate& beginDate, const QDate& endDate);
    int UploadCashFeeDetails(QWidget* owner, QString& errorMsg, const QDate& beginDate, const QDate& endDate);
    // A reconciliation result code as the windows show it (湖南 has its own few).
    void StatementResultText(const QString& code, QString& text) const;
    // The code of a list item "【code】name".
    static void ExtractBracketed(const QString& text, QString& inner);
    // 四川's card-reader library lets go of its interface object; nothing elsewhere.
    void ReleaseTransport();
    // The regional extras (NationRegional.cpp), each through its Ferrox helper; every failure in
    // the envelope's error box under the title.
    // The person's amounts of the year up to the settlement's month (5206), by code and the five
    // groups; false (result untouched) outside 山西, 湖北, 湖南, 内蒙古, 甘肃. A month without rows
    // ends the walk, the groups then left out.
    bool CumulativeInfo(QWidget* owner, const QString& psnNo, const QDate& settlementDate, QJsonObject& result);
    // 广州: the sale, the opening stock, receipts or returns (kind RKD/THD), one of the six stock
    // changes (nation::GuangzhouStockChangeAt), the deletion of an upload by its batch number.
    // The batch number of an upload is named in its success box and kept in the system log.
    bool UploadGuangzhouSale(QWidget* owner, const RowSet& header, const RowSet& lines);
    void UploadGuangzhouInventory(QWidget* owner, const QString& deptId, const QDate& from, const QDate& to);
    void UploadGuangzhouReceipts(QWidget* owner, const QString& kind, const QString& title, const QString& deptId,
                                 const QDate& from, const QDate& to);
    bool UploadGuangzhouStockChanges(QWidget* owner, int change, const QString& deptId, const QDate& from,
                                     const QDate& to);
    void DeleteGuangzhouUpload(QWidget* owner, const QString& batchNo, const QString& dataType);
    // 山东: the sale with each line's trace codes (rows CODE by UID) and split flag.
    bool UploadShandongSale(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet& traceCodes);
    // 东软: the sale as an order; the matched medicines not yet sent (10 a page, flagged dr_upload
    // 1 after each accepted page); a department's stock (50 a page, each row once); a posted
    // document's stock lines. Each call waits [YB] NeuSoftWait first; "同步完成！" after a
    // synchronisation that went through.
    bool SyncOrder(QWidget* owner, const RowSet& header, const RowSet& lines);
    void SyncProducts(QWidget* owner);
    void SyncStock(QWidget* owner, const QString& deptCode);
    bool SyncDocumentStock(QWidget* owner, const QString& billType, const QString& documentId, const QString& dataType,
                           const QList<BillStockLine>& lines);
    bool CallGuangzhouHelper(QWidget* owner, const QString& title, const QString& method, const QJsonObject& input);
    bool CallNeuSoftHelper(QWidget* owner, const QString& title, const QString& method, const QJsonValue& data);

    // A dialog of this subsystem from the window registry; null after telling its class name.
    static QDialog* CreateDialog(const QString& className, QWidget* owner);

    nation::District District() const;
    TFormDM& dm() const { return dm_; }

    RowSet* HeaderDataSet = nullptr;
    RowSet* LinesDataSet = nullptr;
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

    // A money message through the Api with beforeSend armed for it alone.
    bool moneyCall(const nation::BeforeSend& beforeSend, const std::function<bool()>& call);
    // A settling or cancelling money call: result tells what went out; an answered output gives
    // the settlement (setlinfo, message id, compact output), handed back in output.
    bool settledCall(const nation::BeforeSend& beforeSend, nation::SettleResult& result, QJsonObject& output,
                     const std::function<bool(QJsonObject& output, nation::SentTrans& sent)>& call);
    // The sale's settlement went out earlier without an answer: told under failure, true.
    bool stillUnknown(QWidget* owner, const QString& failure, nation::SettleResult& result) const;
    // A settlement of the sale that went out without an answer is remembered.
    void noteUnknown(const nation::SettleResult& result);
    QString billOfSale() const;
    bool settlementApplication(QWidget* owner, RowSet& rows, const QDate& beginDate, const QDate& endDate,
                               const nation::Controls& controls, bool cancel);
    void noteGuangzhouBatch(QWidget* owner, const QString& title, const QString& batchNo, bool tell);
    // The clinic steps sent for the pre-settlement (registration id; visit in VisitNumber) that
    // no settlement has followed yet.
    QString openRegistration_;
    bool feesOpen_ = false;
    // Sales whose settlement went out without an answer, by bill id: the message and its number.
    QHash<QString, nation::SentTrans> unknownSettlements_;

    TFormDM& dm_;
};
