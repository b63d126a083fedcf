// The 华倍 vendor's module: JSON messages through Halvyn's file exchange (folder word "HuaBei"):
// the checkout ("01", the sale and its lines) and the medicine window's matching ("02", one
// message per medicine). It reads no card and makes no refund. The message carries [YB] Secret,
// so the request file does not outlive the run.
#pragma once

#include "HalvynExchange.h"

#include "session/InsuranceModules.h"

#include <QJsonObject>

class TFormDM;

class TFormYB_HuaBei : public InsuranceModule {
public:
    explicit TFormYB_HuaBei(TFormDM& dm);

    // Nothing to read: the data module answers true for 华倍 without asking the module.
    bool ReadCard(QWidget* /*owner*/, QString& /*memberCard*/, QString& /*cardNumber*/, int /*mode*/) override
    {
        return true;
    }
    bool OffersCheckout() const override { return true; }
    bool SettlesAtCheckout() const override { return true; }
    // GRZF the insured part ("totalInsurance"), ZFZF the cash part ("totalCash").
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;
    bool OffersDrugCatalogue() const override { return true; }
    void DrugCatalogue(QWidget* owner, RowSet& medicines) override { MatchDrug(owner, medicines); }

    // Every row of the list, stopping at the first refusal; "匹配成功" when all were accepted.
    bool MatchDrug(QWidget* owner, const RowSet& medicines);
    QString BuildMessage(const QString& typeCode, const QJsonObject& data) const;

    regional::HalvynExchange& exchange() { return exchange_; }

private:
    // The answer object of one message; false after telling why (lost: no answer in time).
    bool Send(QWidget* owner, const QString& message, QJsonObject& answer, bool& lost);

    TFormDM& dm_;
    regional::HalvynExchange exchange_;
};
