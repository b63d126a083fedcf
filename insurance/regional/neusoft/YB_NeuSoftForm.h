// The 东软(重庆) vendor's module: every exchange is one transaction of the library, a "|" request
// whose first field is the two-digit code. An answer's first character "1" is success; its text
// from the third character on is split at "$" into records and "|" into items numbered from 1
// across the records. Card "31"/"01"/"13"; the checkout registers the visit ("02"), sends each
// insured line ("04") and settles it ("06"); "99" reverses, "15" downloads the reconciliation.
#pragma once

#include "NeuSoftInterface.h"

#include "session/InsuranceModules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TFormDM;

class TFormYB_NeuSoft : public InsuranceModule {
public:
    explicit TFormYB_NeuSoft(TFormDM& dm);
    ~TFormYB_NeuSoft() override;

    // Tests put a stand-in of the library in its place; empty restores the library.
    static void SetInterfaceFactory(neusoft::InterfaceFactory factory);

    bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) override;
    bool OffersCheckout() const override { return true; }
    bool SettlesAtCheckout() const override { return true; }
    // Register, AddPrescription and PreSettle, each only after the one before succeeded.
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;
    // An abandoned sale and a returned one are both reversed by the record's settlement number.
    bool CancelCheckout(QWidget* owner, const QVariantMap& record) override;
    bool Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& saleId, SettlementOutcome& out) override;

    bool Register(QWidget* owner, const RowSet& header);
    bool AddPrescription(QWidget* owner, const RowSet& header, const RowSet& lines);
    bool PreSettle(QWidget* owner, const RowSet& header, const RowSet& lines, InsuranceShares& shares,
                   QString& visitNumber);
    bool Reverse(QWidget* owner, const QString& settlementNumber, const QString& extra);

    // One page of the centre's reconciliation detail: status "error" after a told failure,
    // "finish" on the last page, else the serial to ask the next page with.
    struct CheckDetail {
        QString SettlementNumber;
        QString YBFYHJ;
    };
    void DownloadCheckDetail(QWidget* owner, const QString& checkType, const QString& downloadType,
                             const QString& tradeDate, const QString& lastSerial, QList<CheckDetail>& target,
                             QString& status);

    QString visitNumber() const { return visitNumber_; }

    // One transaction: false with the library's failure or the centre's reason in output.
    bool CallInterface(const QString& input, QString& output);

private:
    bool LoadInterface();

    TFormDM& dm_;
    std::unique_ptr<neusoft::Interface> interface_;
    bool initialized_ = false;
    QString visitNumber_;
};
