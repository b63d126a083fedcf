// The 浙大网新 vendor's module: "~"-separated messages with "%%" sub-lists through the vendor's
// library (card 22, settlement 29, refund 31). A card with a special disease asks for the disease
// before the settlement (TFormYB_InputDesease). The settlement gives no number of its own: the sale's
// ID it sends is kept as the record's SettlementNumber, which the refund sends back.
#pragma once

#include "InSoftInterface.h"

#include "session/InsuranceModules.h"

#include <QString>
#include <QStringList>
#include <memory>

class TFormDM;

class TFormYB_InSoft : public InsuranceModule {
public:
    explicit TFormYB_InSoft(TFormDM& dm);
    ~TFormYB_InSoft() override;

    // Tests put a stand-in of the library in its place; empty restores the library.
    static void SetInterfaceFactory(insoft::InterfaceFactory factory);

    bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) override;
    bool OffersCheckout() const override { return true; }
    bool SettlesAtCheckout() const override { return true; }
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;
    // An abandoned sale is refunded (31) as a return would be.
    bool CancelCheckout(QWidget* owner, const QVariantMap& record) override;
    bool Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& saleId, SettlementOutcome& out) override;

    // The card's special-disease flag and code, and the disease sent with the last settlement.
    QString specialDiseaseFlag() const { return specialDiseaseFlag_; }
    QString diseaseCode() const { return diseaseCode_; }
    QString diseaseName() const { return diseaseName_; }
    // The last settlement message built.
    QString request() const { return request_; }

private:
    bool OpenInterface(QWidget* owner);
    bool LoadInterface(QString& reason);
    void CloseInterface();
    bool CallInterface(QWidget* owner, int trans, const QString& message, QString& answer);
    // The refund (31) of a settlement by the person and the key it was settled with; told when refused.
    bool RefundSettlement(QWidget* owner, const QString& personNumber, const QString& settlementNumber);

    void BeginInput(const QString& cardNumber, const QString& fifth);
    void AddField(const QString& text);
    QString GetInput() const { return inputText_; }
    void ClearDetail() { detailText_.clear(); }
    void AddDetail(const QString& text);
    QString GetDetail() const { return detailText_; }
    // False when the disease dialog was cancelled or a value holds a separator (told).
    bool BuildSettleRequest(QWidget* owner, const RowSet& header, const RowSet& lines, const InsuredPerson& person);

    TFormDM& dm_;
    std::unique_ptr<insoft::Interface> interface_;
    bool initialized_ = false;
    QString inputText_, detailText_, request_, billId_;
    QString specialDiseaseFlag_, diseaseCode_, diseaseName_;
};
