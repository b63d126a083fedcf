// The 东软(兵团) vendor's module: the centre's transactions through Halvyn's file exchange (folder
// word "Army"): card "2100", checkout "2610" against the sale's prescription, refund "2430", the
// catalogue matches "3300" in pages of 50 and the catalogue download "1300".
#pragma once

#include "HalvynExchange.h"
#include "NeuLayer.h"

class TFormYB_Army : public regional::NeuLayer {
public:
    explicit TFormYB_Army(TFormDM& dm);

    bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) override;
    bool OffersCheckout() const override { return true; }
    bool SettlesAtCheckout() const override { return true; }
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;
    // "2430" with the sale's settlement number, date and visit (read from its record).
    bool Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& saleId, SettlementOutcome& out) override;

    bool OffersCatalogueExchange() const override { return true; }
    // Every matched medicine in use; the centre takes no single medicine.
    void UploadCatalogueMatches(QWidget* owner, const QString& drugCode) override;
    void DownloadCatalogue(QWidget* owner) override;
    void DownloadMatchApprovals(QWidget* owner) override;

    bool MatchCatalogue(QWidget* owner);
    bool DownloadCentreCatalogue(QWidget* owner);
    // The "2610" input of the sale; false after telling why.
    bool BuildSettleInput(QWidget* owner, const RowSet& header, const RowSet& lines);
    bool MatchCataloguePage(QWidget* owner, const RowSet& page);

    regional::HalvynExchange& exchange() { return exchange_; }

protected:
    Delivery Exchange(QWidget* owner, const QString& request, QString& answer) override;

private:
    regional::HalvynExchange exchange_;
};
