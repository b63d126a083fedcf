// The medical-insurance module of the configured vendor ([YB] InterfaceType). Each vendor's
// module registers itself under the vendor's name; "无" (and any unknown name) means none.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;
class RowSet;

// One line of a posted document as the national platform's stock synchronisation takes it.
struct BillStockLine {
    QString YPBM;
    QString YPMC;
    QString SCPH;
    QDate SCRQ;
    QDate YXQZ;
    QString UID;          // the line's trace-code key (its codes: kind, number and UID)
    double quantity = 0;  // the line's SL
    double price = 0;     // the line's purchase price
};

// The insured person last read, one per program: a card reading and the national pre-settlement
// fill it, the till clears only the code when its customer changes. An empty code means that no
// card has been read for the current customer.
struct InsuredPerson {
    QString PersonCode;
    QString PersonName;
    QString PersonSex;
    QString PersonAge;
    QString PersonBirthDate;
    QString PersonNumber;  // card or certificate number (HY_CARD.CARD)
    QString PersonType;
    QString PersonUnit;
    QString AreaCode;
    QString InsuranceType;
    QString CentreCode;
    double AccountBalance = 0;
};

// The amounts of one insurance settlement, by their YB_JSXX column names; what a vendor does not
// return stays 0.
struct InsuranceShares {
    double JBTC = 0;    // basic pooled fund
    double DETC = 0;    // large-amount claim
    double TCZF = 0;    // pooled-fund payment
    double GWYBZ = 0;   // civil-servant subsidy
    double JGDZ = 0;    // institution's advance
    double FHZC = 0;    // within the policy range
    double BCZF = 0;    // enterprise supplementary
    double DBZF = 0;    // serious illness
    double DEZF = 0;    // large-amount subsidy
    double YLJZ = 0;    // medical assistance
    double QTZF = 0;    // other funds
    double GRZF = 0;    // personal account
    double GJZF = 0;    // mutual-aid account
    double QBZF = 0;    // insurance wallet
    double ZFZF = 0;    // paid in cash
    double GRZHYE = 0;  // personal account balance after it
    double HJ = 0;      // total, as the vendor counts it
};

// What the checkout's insurance call gives back.
struct CheckoutSettlement {
    QString DiseaseCode, DiseaseName, RegionCode, MedicalType, CertificateType, CertificateNo, SettlementType, PayType,
        PayDept;
    QString VisitNumber, SettlementNumber, BusinessSequence, BusinessValidate;
    QDateTime SettlementDate;  // when the vendor answered, for a vendor whose refund names it
    InsuranceShares shares;
    // What goes onto the insurance line; unset: the common rule (InsuredAtCheckout).
    std::optional<double> insured;
    // Money moved at the insurer in this call: an abandoned sale must undo it (CancelCheckout).
    bool settledAtVendor = false;
    // The call only uploaded or synchronised the sale: the lines and the record stay as they are.
    bool uploadOnly = false;
    // With a false answer: the settling request went out and no usable answer came back, so the
    // vendor may hold the settlement; the journal keeps the sale pending.
    bool unknown = false;
};

// What a final settlement, its cancellation or a refund gives back for the record.
struct SettlementOutcome {
    QString VisitNumber, SettlementNumber, SettlementDate, SettlementData, BusinessSequence, BusinessValidate;
    double balance = 0;  // GRZHYE
    // The transaction number that settled ("2102", "2102B", "2207"): what a reversal names.
    QString SettledTrans;
    // Set with a false answer: the settling message went out and no usable answer came back, so
    // the insurer may hold the settlement. BusinessSequence then carries the message id to reverse.
    bool unknown = false;
    // The caller's hook, run by Settle once the settling message's id is drawn and before it
    // leaves, so the caller can commit that id first; false keeps the message home.
    std::function<bool(const QString& messageId)> beforeSend;
};

// One authorisation of the national platform's electronic prescriptions (rxAuthQuery): a
// prescription the insured person released to be filled, by the platform's member names.
struct RxAuthorisation {
    QString prscTime, fixmedinsName, deptName, diseName, valiEndTime;
    QString authRxno;   // what the download asks for, with epcToken
    QString epcToken;   // the download's access token
    int expiresIn = 0;  // seconds the access token stays valid
};

// The patient part of a downloaded electronic prescription.
struct RxOutpatientInfo {
    QString medType, otpIptFlag, patnName, patnAge, gend, maindiagCode, maindiagName;
};

// A downloaded electronic prescription (rxInfoDld), by the platform's member names.
struct RxDownload {
    QString hiRxno;  // the platform's prescription number
    QString rxFile;  // the signed prescription file as the platform sends it
    QString rxTraceCode, fixmedinsCode, fixmedinsName, prscTime, prscDeptName, valiEndTime, rxTypeName, longRxFlag;
    RxOutpatientInfo rxOtpinfo;
    QList<QVariantMap> rxDetlList;  // the lines, each by the platform's member names
};

// The answer of one of the prescription assistant's actions: code "0" is success; data is what
// the action gives (a picture source, the downloaded pictures' text).
struct AssistantAnswer {
    QString code;
    QString message;
    QVariant data;
};

class InsuranceModule {
public:
    virtual ~InsuranceModule() = default;
    // Reads the insured person's card: the member card code and the card number come back.
    virtual bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) = 0;
    // The sale's header and lines handed over before its card is read at the till (the national
    // platform reads them); no module keeps nothing.
    virtual void SetDataSets(const RowSet& /*header*/, const RowSet& /*lines*/) {}
    // The national platform's query of a designated institution (kind "1" clinic, "2" pharmacy),
    // which shows what the platform knows of it. Only modules that offer it override both.
    virtual bool OffersInstitutionQuery() const { return false; }
    virtual void ShowInstitutionInfo(QWidget* /*owner*/, const QString& /*kind*/, const QString& /*code*/,
                                     const QString& /*name*/) {}
    // The national platform's registration (3401) and change (3402) of a medical department of the
    // institution, from the department's code, class and name; the module tells the outcome.
    virtual bool OffersDepartmentUpload() const { return false; }
    virtual void UploadDepartment(QWidget* /*owner*/, const QString& /*code*/, const QString& /*classCode*/,
                                  const QString& /*name*/) {}
    virtual void ChangeDepartment(QWidget* /*owner*/, const QString& /*code*/, const QString& /*classCode*/,
                                  const QString& /*name*/) {}
    // The hourly invoicing and trace-code upload of the main window's timer, for the department
    // and the days given; nothing is shown but what the module must tell. Only the national
    // platform offers it.
    virtual bool OffersAutoUpload() const { return false; }
    virtual void AutoUploadInvoicing(const QString& /*deptId*/, const QDate& /*from*/, const QDate& /*to*/) {}
    // The trace codes of the approved documents still owing them, sent to the traceability service
    // ("追溯码上传"): deptId "%" the operator's permitted departments, else that department and those
    // below it; kind "all", "RKD", "THD", "DCD", "DRD", "XSD" or "XTD"; whole days. The module tells
    // the outcome per kind. Only the national platform offers it.
    virtual bool OffersTraceCodeUpload() const { return false; }
    virtual void UploadTraceCodeBills(QWidget* /*owner*/, const QString& /*deptId*/, const QString& /*kind*/,
                                      const QDate& /*from*/, const QDate& /*to*/)
    {
    }
    // The 万达 vendor's filing of the enabled prescription-review pharmacists (YS001); the module
    // reports the outcome.
    virtual bool OffersPharmacistFiling() const { return false; }
    virtual void FilePharmacists(QWidget* /*owner*/) {}
    // The medicine window's catalogue function ("&7.医保备案(目录对照)"): 万达 files the enabled
    // medicines, 华倍 matches and 易联众 uploads those of the list, 哈工大 adds the matched ones to
    // its three-item catalogue; the module reports the outcome.
    virtual bool OffersDrugCatalogue() const { return false; }
    virtual void DrugCatalogue(QWidget* /*owner*/, RowSet& /*medicines*/) {}
    // 哈工大: the list's row as one three-item catalogue entry, dated with the server's time.
    virtual bool OffersCatalogueItem() const { return false; }
    virtual void AddCatalogueItem(QWidget* /*owner*/, const QString& /*when*/, RowSet& /*medicines*/, int /*row*/) {}
    // 易联众: the partner list's suppliers sent from the partner window's "医保同步"; the module
    // tells the outcome either way. Only modules that offer it override both.
    virtual bool OffersSupplierSync() const { return false; }
    virtual bool SyncSuppliers(QWidget* /*owner*/, const RowSet& /*rows*/) { return false; }
    // What of the five stock uploads below the module makes; a caller sends only what is offered and
    // tells the configured vendor's missing one by name.
    // 易联众: the stock-in sent before its approval's save ("YPJHXX"), never inside a transaction;
    // true when the interface accepted it, false after the module told the user why not.
    virtual bool OffersPurchaseReceiptSync() const { return false; }
    virtual bool OffersOpeningStockSync() const { return false; }
    virtual bool OffersLossSync() const { return false; }
    virtual bool OffersOverflowSync() const { return false; }
    virtual bool OffersStocktakeSync() const { return false; }
    virtual bool SyncPurchaseReceipt(QWidget* /*owner*/, const RowSet& /*header*/, const RowSet& /*lines*/)
    {
        return false;
    }
    // 易联众: the opening stock sent before a silent save (export, approval), never inside a
    // transaction; true when the interface accepted it, false after the module told the user why not.
    virtual bool SyncOpeningStock(QWidget* /*owner*/, const RowSet& /*header*/, const RowSet& /*lines*/)
    {
        return false;
    }
    // 易联众: a loss (报损单) and an overflow (报溢单) sent before a silent save (print, export,
    // approval), never inside a transaction; true when the interface accepted it, false after the
    // module told the user why not ("同步报损单失败,原因：" …).
    virtual bool SyncLoss(QWidget* /*owner*/, const RowSet& /*header*/, const RowSet& /*lines*/) { return false; }
    virtual bool SyncOverflow(QWidget* /*owner*/, const RowSet& /*header*/, const RowSet& /*lines*/) { return false; }
    // 中国医疗保障信息平台: the stock a posted document moved ("syncstock"), after its commit; kind
    // "RKD" with data type "1", "THD" with "6". The caller does not use the result.
    virtual bool SyncBillStock(QWidget* /*owner*/, const QString& /*kind*/, const QString& /*number*/,
                               const QString& /*dataType*/, const QList<BillStockLine>& /*lines*/)
    {
        return false;
    }
    // 中国医疗保障信息平台: the department's stock (its rows with KCSL above 0, per department,
    // warehouse, medicine and batch) as a stock synchronisation; the module tells the outcome.
    // Only modules that offer it override both; the stock summary's button follows the first.
    virtual bool OffersStockSync() const { return false; }
    virtual bool SyncStock(QWidget* /*owner*/, const QString& /*deptCode*/) { return false; }
    // The catalogue window's vendor actions: the medicines' matches uploaded (drugCode empty: all
    // matched medicines, else that one), one match revoked with the code it had, the insurer's
    // catalogue and the approvals of the matches downloaded. The module tells every outcome.
    virtual bool OffersCatalogueExchange() const { return false; }
    virtual void UploadCatalogueMatches(QWidget* /*owner*/, const QString& /*drugCode*/) {}
    virtual void RevokeCatalogueMatch(QWidget* /*owner*/, const QString& /*drugCode*/, const QString& /*code*/) {}
    virtual void DownloadCatalogue(QWidget* /*owner*/) {}
    virtual void DownloadMatchApprovals(QWidget* /*owner*/) {}

    // The checkout's insurance payment: the vendor's calls for the sale in their order (a card
    // already read into person), each stopping the chain when refused. False after the module told
    // the user why; what a call did at the vendor before the refusal stays done there. The national
    // platform fills person from its pre-settlement. Never inside a transaction.
    virtual bool OffersCheckout() const { return false; }
    // The checkout call may move money at the insurer, so the caller journals the sale first.
    virtual bool SettlesAtCheckout() const { return false; }
    virtual bool SettleAtCheckout(QWidget* /*owner*/, const RowSet& /*header*/, const RowSet& /*lines*/,
                                  const RowSet* /*traceCodes*/, InsuredPerson& /*person*/, CheckoutSettlement& /*result*/)
    {
        return false;
    }
    // Undoes what SettleAtCheckout settled at the vendor (the sale was abandoned); record: the
    // sale's YB_JSXX row. True when undone.
    virtual bool CancelCheckout(QWidget* /*owner*/, const QVariantMap& /*record*/) { return false; }
    // The till save's final settlement of a pre-settled sale (record: its YB_JSXX row), and its
    // reversal when the save then fails.
    virtual bool Settle(QWidget* /*owner*/, const RowSet& /*header*/, const RowSet& /*lines*/,
                        const QVariantMap& /*record*/, SettlementOutcome& /*out*/)
    {
        return false;
    }
    virtual bool ReverseSettlement(QWidget* /*owner*/, const QVariantMap& /*record*/, const QString& /*businessSequence*/)
    {
        return false;
    }
    // 中国医疗保障信息平台 at the till. The sale's detail uploaded for its e-prescription (number and
    // review identifier) before the settlement; false after the module told why (no module: nothing
    // uploaded, false).
    virtual bool RxSaleUpload(QWidget* /*owner*/, const QString& /*rxNumber*/, const QString& /*reviewId*/,
                              const RowSet& /*header*/, const RowSet& /*lines*/)
    {
        return false;
    }
    // The e-voucher's settlement notice after a settled sale (record: its YB_JSXX row); the module
    // tells its own failure.
    virtual void NotifyEcSettle(QWidget* /*owner*/, const RowSet& /*header*/, const QVariantMap& /*record*/) {}
    // The insured person's yearly totals for the receipt, by the platform's member names; false
    // (result empty) when there are none.
    virtual bool GetCumulativeInfo(QWidget* /*owner*/, const QString& /*personCode*/, const QString& /*settlementDate*/,
                                   QVariantMap& /*result*/)
    {
        return false;
    }
    // The province's message after a settlement (the module sends it only where the region asks
    // for it). Runs on a worker thread: owner is null and the module is one of its own.
    virtual void SendYH03(QWidget* /*owner*/, const QString& /*regionCode*/, const QString& /*areaCode*/,
                          const QString& /*visitNumber*/, const QString& /*settlementNumber*/,
                          const QString& /*personCode*/, const QString& /*medicalType*/)
    {
    }
    // Before a till return: the vendor's cancellation of the sale's settlement (saleRecord: the
    // sale's YB_JSXX row), by the return's handler and time ("yyyy-MM-dd hh:mm:ss"). Vendors
    // without one need nothing: true.
    virtual bool CancelSettlement(QWidget* /*owner*/, const QVariantMap& /*saleRecord*/, const QString& /*operatorCode*/,
                                  const QString& /*operatorName*/, const QString& /*when*/, SettlementOutcome& /*out*/)
    {
        return true;
    }
    // At the till return's approval: the refund of the return's record (its YB_JSXX row) for the
    // sale returned. Vendors without one need nothing: true.
    virtual bool Refund(QWidget* /*owner*/, const QVariantMap& /*returnRecord*/, const QString& /*saleId*/,
                        SettlementOutcome& /*out*/)
    {
        return true;
    }
    // 哈工大: the vendor's check that the sale of the receipt number may be refunded, before a till
    // return is filled from it; the module shows its own messages. A module without it accepts
    // nothing.
    virtual bool CheckRefund(QWidget* /*owner*/, const QString& /*receiptNo*/) { return false; }
    // The data module's close, before the settings file goes: the national platform's settlement
    // dialog releases its data and keeps its medical type.
    virtual void CloseSettlementForm() {}
    // The insured-person dialog of the national platform; true when confirmed.
    virtual bool ShowPersonInfo(QWidget* /*owner*/) { return false; }
    // The e-voucher token and registration serial the person dialog left (both empty when it read
    // none). Never shown or logged.
    virtual void LastEcVoucher(QString& ecToken, QString& regSn) const
    {
        ecToken.clear();
        regSn.clear();
    }
    // 易联众: a stock-taking sent before its approval's save; true when accepted.
    virtual bool SyncStocktake(QWidget* /*owner*/, const RowSet& /*header*/, const RowSet& /*lines*/) { return false; }

    // The national platform's e-voucher: reads a person's e-voucher QR code; true with its token,
    // false when nothing was read. Only modules that offer it override both.
    virtual bool OffersEcQrcode() const { return false; }
    virtual bool ReadEcQrcode(QWidget* /*owner*/, QString& /*token*/) { return false; }

    // The national platform's electronic prescriptions as a pharmacy fills them, offered together.
    // A module's call tells its own failure and answers false; the defaults answer false silently.
    // Never inside a transaction.
    virtual bool OffersElectronicPrescriptions() const { return false; }
    // rxAuthQuery for the person the module read last (name, certificate type and number), by the
    // e-voucher token and the registration serial: the prescriptions released to the pharmacy.
    virtual bool RxAuthQuery(QWidget* /*owner*/, const QString& /*ecToken*/, const QString& /*regSn*/,
                             QList<RxAuthorisation>& /*authorisations*/)
    {
        return false;
    }
    // rxInfoDld: one released prescription, by the authorisation's access token and number.
    virtual bool RxInfoDownload(QWidget* /*owner*/, const QString& /*epcToken*/, const QString& /*authRxno*/,
                                RxDownload& /*prescription*/)
    {
        return false;
    }
    // The function expander renders the prescription file into pictures of the given size: their
    // file names.
    virtual bool GenRxFile(QWidget* /*owner*/, int /*width*/, int /*height*/, const QString& /*rxFile*/,
                           QStringList& /*files*/)
    {
        return false;
    }
    // rxInfoVerify: the signature check's serial (rxSignVerifySn); showResult also shows the
    // serial and the signing certificate ("电子处方核验结果").
    virtual bool RxInfoVerify(QWidget* /*owner*/, const QString& /*hiRxno*/, const QString& /*rxTraceCode*/,
                              const QString& /*rxFile*/, const QString& /*epcToken*/, bool /*showResult*/,
                              QString& /*rxSignVerifySn*/)
    {
        return false;
    }
    // rxChkUpld: the pharmacist's review taken from the prescription's CFD_ZB row (SFYS, GJBM, PZ,
    // SFZT, SFRQ), with the pharmacist's e-voucher token and identity number: the review serial
    // (rxChkBizSn).
    virtual bool RxCheckUpload(QWidget* /*owner*/, const QString& /*hiRxno*/, const QString& /*epcToken*/,
                               const QString& /*pharmacistEcToken*/, const QString& /*rxSignVerifySn*/,
                               const QString& /*pharmacistIdNumber*/, const QVariantMap& /*prescription*/,
                               QString& /*rxChkBizSn*/)
    {
        return false;
    }
    // The stored clinic prescription uploaded as an electronic prescription (pre-check, the
    // institution's signature, the file); the module reads it itself and shows its results and
    // failures. True once uploaded.
    virtual bool OffersPrescriptionUpload() const { return false; }
    virtual bool UploadPrescription(QWidget* /*owner*/, const QString& /*prescriptionNumber*/) { return false; }
    // The prescription assistant's actions through the function expander, for the platform named by
    // [YB] RxPlatform: true when an answer came back, whose code tells the outcome.
    virtual bool OffersPrescriptionAssistant() const { return false; }
    // "TrxSubmit": sends the prescription.
    virtual bool MiTrxSubmit(const QString& /*prescriptionNumber*/, AssistantAnswer& /*answer*/) { return false; }
    // "TrxCreateQrcode": the code for the patient to scan, by prescription and department.
    virtual bool MiTrxCreateQrcode(const QString& /*prescriptionNumber*/, const QString& /*deptCode*/,
                                   AssistantAnswer& /*answer*/)
    {
        return false;
    }
    // "TrxDownloadImage": the platform prescription's pictures, by its number (hi_rxno).
    virtual bool MiTrxDownloadImage(const QString& /*hiRxno*/, AssistantAnswer& /*answer*/) { return false; }
};

namespace insurance {
// The vendor names callers branch on.
inline const QString kNational = QStringLiteral("中国医疗保障信息平台");
inline const QString kQrCode = QStringLiteral("二维码");
inline const QString kYinhai = QStringLiteral("银海");
// A call that may have moved money at the insurer whose answer never came (a time-out after the
// request went out): neither a success nor a refusal. The caller keeps the journal row pending
// and refuses to settle the document again; the text says what happened.
class LostAnswer : public std::runtime_error {
public:
    explicit LostAnswer(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};
// The region setting ([YB] District) names the region when it is a non-empty part of the region's
// name (in practice the name itself), or of a comma-separated list of names: the district "among"
// test, which the national client's District::Among reads too.
bool InRegion(const QString& district, const QString& region);
// The insured share a checkout puts on the insurance line, by vendor and region ([YB] District).
double InsuredAtCheckout(const QString& vendor, const QString& district, const InsuranceShares& s);
// What a return refunds of the sale's shares, by vendor and region.
double RefundOf(const QString& vendor, const QString& district, const InsuranceShares& s);
// The shares of a YB_JSXX row, by column name; and back (every share, HJ included).
InsuranceShares SharesOf(const QVariantMap& record);
void PutShares(QVariantMap& record, const InsuranceShares& s);
// One row of a row set by its columns' names (the catalogue's spelling); empty when out of range.
QVariantMap RecordOf(const RowSet& rows, int row);
// A caller's check that the running module offers a function: true when offered; otherwise the user
// is told "医保接口[" + vendor + "]不支持[" + function + "]！" (caption "提示：", warning), also when
// no module runs at all.
bool Require(QWidget* owner, const QString& vendor, bool offered, const QString& function);
// The running module when it is the vendor's and offers the catalogue exchange; otherwise null
// after telling the owner "医保接口[vendor]没有启动！".
InsuranceModule* Require(InsuranceModule* running, const QString& runningVendor, const QString& vendor, QWidget* owner);
// A caller's check that the configured vendor's module runs: true when it does; otherwise the user
// is told "医保接口[" + vendor + "]没有启动！" (caption "提示：", warning).
bool RequireRunning(QWidget* owner, const QString& vendor, const InsuranceModule* module);
// Both checks for an optional function: the module runs and offers it; otherwise the user is told
// which of the two fails, by name.
bool RequireRunning(QWidget* owner, const QString& vendor, const InsuranceModule* module, bool offered,
                    const QString& function);
}  // namespace insurance

namespace InsuranceModules {
using Factory = std::function<std::unique_ptr<InsuranceModule>()>;
// Vendor names are compared exactly.
void Register(const QString& vendor, Factory factory);
void Unregister(const QString& vendor);
// The module for a vendor, or null when none is registered under that exact name.
std::unique_ptr<InsuranceModule> Create(const QString& vendor);
}  // namespace InsuranceModules
