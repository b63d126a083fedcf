// The 万达 vendor's module: the card through the vendor's card driver (SSCardDriver_SZ), every
// business as one JSON envelope posted to [YB] ServiceAddress ("XX001" card, "YD001" settlement,
// "JY002" refund), and the region's smart-review service ([YB] SmartServiceAddress, token
// [YB] Secret) consulted after every card reading (reminder) and before every settlement (audit).
// [YB] IsTest with [YB] MedicalCode and [YB] AreaCode runs against the vendor's test terminal
// without the driver. Every call has the HTTP layer's time-outs; a settlement or refund whose
// answer is lost after it was sent raises insurance::LostAnswer, since money may have moved.
// Besides the till: the catalogue ("ML008") and pharmacist ("YS001") filings, and the reporting
// window's stock-in ("JX002") and sales ("JX003") uploads and day reconciliation ("DZ001").
#pragma once

#include "WondersCardDriver.h"
#include "WondersEnvelope.h"

#include "session/InsuranceModules.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class TFormDM;

class TFormYB_Wonders : public InsuranceModule {
public:
    explicit TFormYB_Wonders(TFormDM& dm);
    ~TFormYB_Wonders() override;

    // Tests put a driver stand-in in the library's place; empty restores the library.
    static void SetDriverFactory(wonders::CardDriverFactory factory);

    bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) override;
    bool OffersCheckout() const override { return true; }
    bool SettlesAtCheckout() const override { return true; }
    // The audit, then "YD001"; the fund share JBTC + DETC is booked as TCZF.
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;
    // The abandoned sale refunded ("JY002" of the sale's own record).
    bool CancelCheckout(QWidget* owner, const QVariantMap& record) override;
    // At the till return's approval: "JY002" for the sale returned.
    bool Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& saleId, SettlementOutcome& out) override;

    // The medicine window's catalogue filing and the staff window's pharmacist filing.
    bool OffersDrugCatalogue() const override { return true; }
    void DrugCatalogue(QWidget* owner, RowSet& /*medicines*/) override { FileCatalogue(owner); }
    bool OffersPharmacistFiling() const override { return true; }
    void FilePharmacists(QWidget* owner) override;
    // "ML008" of the enabled medicines with both codes, 50 a page by BM; "备案结束" at the end.
    void FileCatalogue(QWidget* owner);
    // One request for the page's rows; false after its message.
    bool FileCataloguePage(QWidget* owner, const RowSet& page);
    // "YS001" of one page of review pharmacists; the codes given are stored. False after the
    // message when the request fails, someone is refused or a code cannot be stored.
    bool FilePharmacistPage(QWidget* owner, const RowSet& page);
    // BM_YG.医护人员编码 of the staff member; false with the reason (also when no such member).
    bool SaveStaffInsuranceCode(const QString& staffCode, const QString& insuranceCode, QString& error);

    // The reporting window's actions over whole days; each tells its outcome.
    void UploadPurchases(QWidget* owner, const QDate& firstDay, const QDate& lastDay);  // "JX002"
    void UploadSales(QWidget* owner, const QDate& firstDay, const QDate& lastDay);      // "JX003"
    void ReconcileDay(QWidget* owner, const QDate& day);                                // "DZ001"
    // One "JX002" for the stock-in line; false after its message.
    bool UploadPurchaseLine(QWidget* owner, const RowSet& lines, int row);
    // The approved sales of the days by sale time and medicine (quantify, amount), in that order.
    static void OpenSalesGroups(RowSet& groups, const QDate& firstDay, const QDate& lastDay);
    // One "JX003" for up to 50 groups from 'first'; false after its message.
    bool UploadSalesPage(QWidget* owner, const RowSet& groups, int first);
    static wonders::JsonObject NewFundItem(const QString& fundCode, double amount);

    // The set-up every business starts with; false after its message (checked again next time).
    bool EnsureReady(QWidget* owner);
    // The driver's verify code and version for the next request (not in test mode).
    bool RefreshVerifyCode(QWidget* owner);
    QString NewSerialNumber();
    // The envelope of a business over its body, with the module's current card values.
    wonders::Envelope BuildRequest(const QString& transType, const wonders::JsonObject& body) const;
    // Posts the envelope; true with the answer's transBody, false with the reason. moneyMoves: a
    // lost answer raises insurance::LostAnswer instead of failing.
    bool SendRequest(const wonders::Envelope& request, QString& error, QJsonObject& answerBody, bool moneyMoves = false);
    // The smart-review checks; false after their one message.
    bool SmartRemind(QWidget* owner);
    bool SmartAudit(QWidget* owner, const RowSet& header, const RowSet& lines);
    bool CallSmartService(const QString& publicType, const wonders::JsonObject& body, QString& error);
    // The "YD001" body; none after its message.
    std::optional<wonders::JsonObject> BuildSettlementBody(QWidget* owner, const RowSet& header, const RowSet& lines);

    // The card values of the last reading or verify-code refresh.
    QString serialNumber() const { return serialNumber_; }
    QString verifyCodeValue() const { return verifyCode_; }
    QString transVersion() const { return transVersion_; }
    QString medicalCertNo() const { return medicalCertNo_; }
    QString extendDeviceId() const { return extendDeviceId_; }
    bool usesCardReader() const { return useCardReader_; }

private:
    bool LoadCardDriver();
    bool JY002(QWidget* owner, const QString& saleId, const QString& settlementNumber);
    // EnsureReady and RefreshVerifyCode, then the request; false after "<failure>" + the reason.
    bool Post(QWidget* owner, const QString& transType, const wonders::JsonObject& body, const QString& failure,
              QJsonObject& answer);
    QString setting(const char* key) const;
    // "[YB] UserId" + the last 14 characters of the sale's ID.
    QString visitNumber(const QString& saleId) const;
    QString staffCode(const QString& name) const;
    wonders::JsonObject smartHead() const;

    TFormDM& dm_;
    std::unique_ptr<wonders::CardDriver> driver_;
    bool initialized_ = false;
    bool isTest_ = false;
    bool useCardReader_ = true;
    bool isWebService_ = false;
    QString serialNumber_, transVersion_, verifyCode_, medicalCertNo_, extendDeviceId_;
};
