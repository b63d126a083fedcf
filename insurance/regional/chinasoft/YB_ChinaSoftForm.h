// The 中软 vendor's module: ";"-separated records of "|"-separated fields through the vendor's
// library (card "YDSFSK", the checkout's "YDYSF", write-off "YDSFCX"). An answer's fields are
// numbered across its records. The login password ([YB] Password) is read at each initialisation
// until one succeeds.
#pragma once

#include "ChinaSoftInterface.h"

#include "session/InsuranceModules.h"

#include <QString>
#include <memory>

class TFormDM;

class TFormYB_ChinaSoft : public InsuranceModule {
public:
    explicit TFormYB_ChinaSoft(TFormDM& dm);
    ~TFormYB_ChinaSoft() override;

    // Tests put a stand-in of the library in its place; empty restores the library.
    static void SetInterfaceFactory(chinasoft::InterfaceFactory factory);

    bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) override;
    bool OffersCheckout() const override { return true; }
    bool SettlesAtCheckout() const override { return true; }
    // The settlement under the business code "YDYSF".
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;
    bool Settle(QWidget* owner, const RowSet& header, const RowSet& lines, const QString& code, InsuredPerson& person,
                CheckoutSettlement& result);
    // An abandoned sale and a returned one are both written off.
    bool CancelCheckout(QWidget* owner, const QVariantMap& record) override;
    bool Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& saleId, SettlementOutcome& out) override;
    bool WriteOff(QWidget* owner, const QVariantMap& record);

    QString medicalCategory() const { return medicalCategory_; }
    QString cardDiseaseCode() const { return cardDiseaseCode_; }
    QString cardDiseaseName() const { return cardDiseaseName_; }

private:
    bool OpenInterface(QWidget* owner);
    bool LoadInterface(QString& reason);
    void CloseInterface();
    QString password() const;

    TFormDM& dm_;
    std::unique_ptr<chinasoft::Interface> interface_;
    bool initialized_ = false;
    QString medicalCategory_, cardDiseaseCode_, cardDiseaseName_;
};
