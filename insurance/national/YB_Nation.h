// The facade of the national platform ("中国医疗保障信息平台"): the insurance module the data
// module starts after login when [YB] InterfaceType names the platform. Creating it starts the
// function expander Ferrox unless Ferrox already answers; it hands out the one service object.
// It routes the sale's money calls (pre-settlement at checkout, settlement at the till's save,
// reversal, cancellation at a return) to the service's pharmacy or clinic flow, and offers the
// uploads, queries and dialogs the platform has; what it does not offer keeps the interface's
// "not offered" default.
#pragma once

#include "YB_NationService.h"

#include "session/InsuranceModules.h"

#include <QHash>
#include <QString>
#include <memory>

class QDialog;
class TFormDM;
class TFormYB_NationSettlement;

namespace nation {
// Ferrox's program in the program folder: "Ferrox/ferrox" + bits ("64", "32" or empty).
QString FerroxExePath(const QString& programFolder, const QString& bits);
// True when something accepts a TCP connection at the loopback host and port of [YB]
// ServiceAddress; an address that names no loopback host cannot be probed and answers false.
bool FerroxAnswers(const QString& serviceAddress, int timeoutMs = 500);
// Starts Ferrox with "-s", detached and not waited for, unless it answers: the bitness's
// program, else the one without a suffix. The path started; empty when it answered or when no
// program file exists (the transport tells of the missing service at its first call).
QString StartFerrox(const QString& programFolder, const QString& serviceAddress, bool is64Bit);

// What a final settlement sends, from the sale's stored YB_JSXX row (never from a window): the
// certificate number, the person number and the three amounts as the settlement dialog shows
// them (two decimals, empty for zero), and the medical type that picks the pharmacy or clinic flow.
struct StoredSettlement {
    QString certNo, psnNo, medfeeSumamt, fundPaySumamt, acctPay, medicalType;
    static StoredSettlement Of(const QVariantMap& record);
};
}  // namespace nation

class TYB_Nation : public InsuranceModule {
public:
    // province: the province interfaces of the service's Api (default: the real ones).
    explicit TYB_Nation(TFormDM& dm, std::shared_ptr<nation::ProvinceInterfaces> province = {});
    ~TYB_Nation() override;

    // The till's card: the person dialog; OK with a social-security card number gives the member
    // card behind it (HY_CARD, else the operator's default customer and no number); any other
    // document keeps the caller's values. True when the dialog was confirmed.
    bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) override;
    bool ShowPersonInfo(QWidget* owner) override;
    void LastEcVoucher(QString& ecToken, QString& regSn) const override;
    void SetDataSets(const RowSet& header, const RowSet& lines) override;
    bool OffersEcQrcode() const override { return true; }
    bool ReadEcQrcode(QWidget* owner, QString& token) override;
    // 1201 of the institution, shown in a long message ("医药机构信息").
    bool OffersInstitutionQuery() const override { return true; }
    void ShowInstitutionInfo(QWidget* owner, const QString& kind, const QString& code, const QString& name) override;
    // The menu's sign-in (9001) and sign-out (9002), each after its question.
    void SignIn(QWidget* owner);
    void SignOut(QWidget* owner);

    // The till's final settlement of the pre-settled sale: 2102 for a pharmacy medical type, else
    // 2207, with the values of the sale's stored record (StoredSettlement). A message sent without
    // a usable answer comes back false with out.unknown and its message id in BusinessSequence.
    // Refused inside an open transaction.
    bool Settle(QWidget* owner, const RowSet& header, const RowSet& lines, const QVariantMap& record,
                SettlementOutcome& out) override;
    // 2601 of the record's settling transaction (a sale: 2102/2102B or 2207; a return: 2103 or
    // 2208) by its message id.
    bool ReverseSettlement(QWidget* owner, const QVariantMap& record, const QString& businessSequence) override;
    bool ReverseTrans(QWidget* owner, const QString& personCode, const QString& msgId, const QString& infno);
    // 2103 for a pharmacy type; else 2208 and then 2202 of the visit's registration (the sale's
    // prescription's ID_GHD, or its ID_CFD + "T"), whose failure leaves the cancellation done.
    bool CancelSettlement(QWidget* owner, const QVariantMap& saleRecord, const QString& operatorCode,
                          const QString& operatorName, const QString& when, SettlementOutcome& out) override;
    bool CancelSettlement(QWidget* owner, const QString& medicalType, const QString& personCode,
                          const QString& visitNumber, const QString& settlementNumber, const QString& regionCode,
                          const QString& areaCode, SettlementOutcome& out);
    // A till return's refund is the cancellation of the returned sale's settlement.
    bool Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& saleId, SettlementOutcome& out) override;
    // The number the medical type's settlement goes out under.
    QString SettlingTrans(const QString& medicalType);

    // The e-voucher's settlement notice of the stored sale; 湖北's YH03 after a settlement.
    void NotifyEcSettle(QWidget* owner, const RowSet& header, const QVariantMap& record) override;
    void SendYH03(QWidget* owner, const QString& regionCode, const QString& areaCode, const QString& visitNumber,
                  const QString& settlementNumber, const QString& personCode, const QString& medicalType) override;
    // The e-prescription journeys (TYB_NationService, NationRxFlows.cpp), by the interface's shapes.
    bool OffersElectronicPrescriptions() const override { return true; }
    bool RxAuthQuery(QWidget* owner, const QString& ecToken, const QString& regSn,
                     QList<RxAuthorisation>& authorisations) override;
    bool RxInfoDownload(QWidget* owner, const QString& epcToken, const QString& authRxno,
                        RxDownload& prescription) override;
    bool GenRxFile(QWidget* owner, int width, int height, const QString& rxFile, QStringList& files) override;
    bool RxInfoVerify(QWidget* owner, const QString& hiRxno, const QString& rxTraceCode, const QString& rxFile,
                      const QString& epcToken, bool showResult, QString& rxSignVerifySn) override;
    bool RxCheckUpload(QWidget* owner, const QString& hiRxno, const QString& epcToken,
                       const QString& pharmacistEcToken, const QString& rxSignVerifySn,
                       const QString& pharmacistIdNumber, const QVariantMap& prescription,
                       QString& rxChkBizSn) override;
    bool RxSaleUpload(QWidget* owner, const QString& rxNumber, const QString& reviewId, const RowSet& header,
                      const RowSet& lines) override;
    bool OffersPrescriptionUpload() const override { return true; }
    bool UploadPrescription(QWidget* owner, const QString& prescriptionNumber) override;

    // The department window's filing (3401) and change (3402) of one department.
    bool OffersDepartmentUpload() const override { return true; }
    void UploadDepartment(QWidget* owner, const QString& code, const QString& classCode, const QString& name) override;
    void ChangeDepartment(QWidget* owner, const QString& code, const QString& classCode, const QString& name) override;
    // The main window's hourly run (TYB_NationService::AutoUploadInvoicing).
    bool OffersAutoUpload() const override { return true; }
    void AutoUploadInvoicing(const QString& deptId, const QDate& from, const QDate& to) override;
    // The trace-code upload window's 上传 (TYB_NationService::UploadTraceCodeBills).
    bool OffersTraceCodeUpload() const override { return true; }
    void UploadTraceCodeBills(QWidget* owner, const QString& deptId, const QString& kind, const QDate& from,
                              const QDate& to) override;

    // The catalogue window's match upload and revocation: under District "东软" all matches go as
    // the product synchronisation, elsewhere as 3301 dated today to a year on (the server's
    // clock); the revocation is 3302.
    bool OffersCatalogueExchange() const override { return true; }
    void UploadCatalogueMatches(QWidget* owner, const QString& drugCode) override;
    void RevokeCatalogueMatch(QWidget* owner, const QString& drugCode, const QString& code) override;

    // The regional extras (TYB_NationService, NationRegional.cpp): the receipt's yearly totals,
    // and under District "东软" exactly the stock of a posted purchase document and of a department.
    bool GetCumulativeInfo(QWidget* owner, const QString& personCode, const QString& settlementDate,
                           QVariantMap& result) override;
    bool SyncBillStock(QWidget* owner, const QString& kind, const QString& number, const QString& dataType,
                       const QList<BillStockLine>& lines) override;
    bool OffersStockSync() const override;
    bool SyncStock(QWidget* owner, const QString& deptCode) override;
    // The checkout's insurance button: the pre-settlement (PreSettlement); under District 广州,
    // 山东 or 东软 the sale is uploaded (or synchronised as an order) instead and the checkout goes
    // on without an insured share (uploadOnly).
    bool OffersCheckout() const override;
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;
    // The settlement dialog with action "PreSettlement"; OK fills the person and the values of
    // the checkout's record (amounts from the dialog's texts, empty = 0). 2101 moves no money.
    bool PreSettlement(QWidget* owner, const RowSet& header, const RowSet& lines, InsuredPerson& person,
                       CheckoutSettlement& result);

    // The one service, created on first use.
    TYB_NationService& Service();
    // The checkout's settlement dialog, made once per run (no owner) and kept to the end.
    TFormYB_NationSettlement& SettlementForm();
    // The data module's close: the dialog keeps its medical type (SaveAndClose) when it was made.
    void CloseSettlementForm() override;
    bool HasService() const { return service_ != nullptr; }
    // What Ferrox's start did at creation (the path started, empty for none).
    const QString& FerroxStarted() const { return ferroxStarted_; }

private:
    // The money messages of the run by message id: the transaction each went out as, so that a
    // reversal names it exactly whatever record it is handed.
    void noteSent(const SettlementOutcome& out);
    QHash<QString, QString> sentAs_;

    bool uploadsAtCheckout() const;
    bool uploadAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          CheckoutSettlement& result);

    TFormDM& dm_;
    std::shared_ptr<nation::ProvinceInterfaces> province_;
    std::unique_ptr<TYB_NationService> service_;
    // The settlement dialog, made on first use by the sale flows and kept to the end of the run.
    std::unique_ptr<TFormYB_NationSettlement> settlementForm_;
    QString ferroxStarted_;
};

// The running facade; null when another insurance interface is configured.
TYB_Nation* NationInsurance(TFormDM& dm);

// Registers the facade under the platform's vendor name, the platform's dialogs and the
// chronic-disease filing windows.
void RegisterNationalInsurance();
