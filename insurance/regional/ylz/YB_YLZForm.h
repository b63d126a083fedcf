// The 易联众 vendor's module: no library, a folder exchange with the vendor's client on the same
// computer. Each call deletes the reply file, writes the request as UTF-8 JSON and polls the
// reply's first line until it says "TRUE" or "ERROR", waiting in a local event loop (the window
// repaints, user input waits, a busy cursor). Card "YDSFSK"; the checkout uploads the sale
// ("YPLSXX") and takes its settlement. The suppliers, the drugs and five kinds of stock document
// go up the same way, each a list of rows under its kind's member plus the document's header.
#pragma once

#include "session/InsuranceModules.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class TFormDM;

namespace ylz {

// A JSON value written in the member order given (the vendor's client reads them in order): a
// text, a list of objects, or an object.
struct Json {
    enum class Kind { Text, List, Object } kind = Kind::Text;
    QString text;
    QList<Json> items;                   // List
    QList<QPair<QString, Json>> members;  // Object
    static Json of(const QString& t)
    {
        Json j;
        j.text = t;
        return j;
    }
    Json& add(const QString& name, const Json& value)
    {
        kind = Kind::Object;
        members.append({name, value});
        return *this;
    }
    Json& add(const QString& name, const QString& value) { return add(name, of(value)); }
    // Indented as standard JSON, non-ASCII as it is, no final line break.
    QString render(int depth = 0) const;
};

}  // namespace ylz

class TFormYB_YLZ : public InsuranceModule {
public:
    explicit TFormYB_YLZ(TFormDM& dm);

    // The exchange folder: the program folder's "yddjjk" (not created here).
    void Init();
    QString requestFile() const { return requestFile_; }
    QString replyFile() const { return replyFile_; }

    // One exchange; shows nothing. lost: the request went out and no answer came (the vendor may
    // have acted on it).
    bool Exchange(const ylz::Json& request, QJsonObject& entity, QString& error, bool* lost = nullptr);
    bool WriteRequest(const QString& text);
    QString ReadReply() const;

    bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) override;
    bool OffersCheckout() const override { return true; }
    bool SettlesAtCheckout() const override { return true; }
    // The sale uploaded with flag "1" (an insured sale) and its settlement taken.
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;
    bool SyncSale(QWidget* owner, const RowSet& header, const RowSet& lines, const QString& flag,
                  InsuranceShares& shares, bool* lost = nullptr);
    // The vendor has no way to undo a sale: told, the settlement stands.
    bool CancelCheckout(QWidget* owner, const QVariantMap& record) override;

    // The partner list's suppliers ("GYSXXGL") and the medicine list's drugs ("YPXXGL"), told
    // either way.
    bool OffersSupplierSync() const override { return true; }
    bool SyncSuppliers(QWidget* owner, const RowSet& rows) override;
    bool SyncDrugs(QWidget* owner, const RowSet& rows);
    bool OffersDrugCatalogue() const override { return true; }
    void DrugCatalogue(QWidget* owner, RowSet& medicines) override { SyncDrugs(owner, medicines); }
    // The stock documents before their silent save: true when accepted, false after the failure
    // was told (the caller then saves nothing); no success message.
    bool OffersPurchaseReceiptSync() const override { return true; }
    bool OffersOpeningStockSync() const override { return true; }
    bool OffersLossSync() const override { return true; }
    bool OffersOverflowSync() const override { return true; }
    bool OffersStocktakeSync() const override { return true; }
    bool SyncPurchaseReceipt(QWidget* owner, const RowSet& header, const RowSet& lines) override;
    bool SyncOpeningStock(QWidget* owner, const RowSet& header, const RowSet& lines) override;
    bool SyncLoss(QWidget* owner, const RowSet& header, const RowSet& lines) override;
    bool SyncOverflow(QWidget* owner, const RowSet& header, const RowSet& lines) override;
    bool SyncStocktake(QWidget* owner, const RowSet& header, const RowSet& lines) override;

    // The wait between polls and their number (tests shorten the wait).
    int PollMs = 500;
    int Polls = 121;

private:
    TFormDM& dm_;
    QString folder_, requestFile_, replyFile_;
    bool busy_ = false;
};
