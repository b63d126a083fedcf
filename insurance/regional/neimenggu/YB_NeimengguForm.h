// The 东软(赤峰) vendor's module: the centre's transactions over Cordabel, a local HTTP bridge
// ("<address>/webService/MI_Neu?departmentCode=<UserId>", the request line as a UTF-8 body, a JSON
// reply {"retcode", "retmsg", "retdata"}, "retcode" "0" a failure): card "2100", checkout "2610",
// refund "2430", the catalogue matches "3130" of all or one medicine, and the downloads "1300" of
// the centre's catalogue ("01") and of the matches' approvals ("07"), whose refused medicines can
// lose their centre code. Creating the module starts the bridge when its address does not answer.
#pragma once

#include "NeuLayer.h"

class TFormYB_Neimenggu : public regional::NeuLayer {
public:
    explicit TFormYB_Neimenggu(TFormDM& dm);

    // The bridge's address for the run ("http://127.0.0.1:9117" when [YB] ServiceAddress is empty).
    QString address() const { return address_; }
    // The program the constructor starts: "<program folder>/Cordabel/Cordabel".
    static QString BridgeProgram(const QString& programFolder);

    bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) override;
    bool OffersCheckout() const override { return true; }
    bool SettlesAtCheckout() const override { return true; }
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;
    // "2430" with the sale's settlement number and date (read from its record).
    bool Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& saleId, SettlementOutcome& out) override;

    bool OffersCatalogueExchange() const override { return true; }
    void UploadCatalogueMatches(QWidget* owner, const QString& drugCode) override { MatchCatalogue(owner, drugCode); }
    void DownloadCatalogue(QWidget* owner) override;
    void DownloadMatchApprovals(QWidget* owner) override { DownloadApprovals(owner); }

    // drugCode empty: every matched medicine in use; else that one.
    bool MatchCatalogue(QWidget* owner, const QString& drugCode);
    bool MatchCataloguePage(QWidget* owner, const RowSet& page);
    bool DownloadApprovals(QWidget* owner);
    bool BuildSettleInput(QWidget* owner, const RowSet& header, const RowSet& lines);
    // "1300" of the kind; the file the bridge wrote, empty after a failure.
    QString Download(QWidget* owner, const QString& kind);

protected:
    Delivery Exchange(QWidget* owner, const QString& request, QString& answer) override;

private:
    QString address_;
};
