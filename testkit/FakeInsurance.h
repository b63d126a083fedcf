// A scripted insurance module registered under a vendor's name for a test's life. Every call is
// recorded with the transaction depth of the connection watched, so a test can show that no
// insurance call ran inside a transaction; each answer is scripted.
#pragma once

#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"

#include <QMap>
#include <QMutex>
#include <QStringList>
#include <functional>
#include <memory>

namespace testkit {

struct FakeInsuranceScript {
    // Answers by call name ("ReadCard", "SettleAtCheckout", "CancelCheckout", "Settle",
    // "ReverseSettlement", "CancelSettlement", "Refund", "CheckRefund", "ShowPersonInfo", "SyncStocktake",
    // "ReadEcQrcode", "RxSaleUpload", "GetCumulativeInfo", "SyncLoss", "SyncOverflow"); a name not
    // listed answers true.
    QMap<QString, bool> answers;
    bool settlesAtCheckout = false;  // SettlesAtCheckout; a confirmed call then settled at the vendor
    CheckoutSettlement checkout;     // what a confirmed SettleAtCheckout gives back
    InsuredPerson person;            // what a read card (or a checkout) puts into the person
    bool fillPersonAtCheckout = false;
    SettlementOutcome outcome;       // what Settle, CancelSettlement and Refund give back
    bool offersEcQrcode = true;      // OffersEcQrcode
    bool offersTraceCodeUpload = true;  // OffersTraceCodeUpload
    bool offersStockUploads = true;  // the five Offers…Sync of the stock uploads
    QString ecToken;                 // what an answered ReadEcQrcode reads
    QVariantMap cumulative;          // what an answered GetCumulativeInfo gives back
    // The arguments of the till's national calls, joined by "|", by call name.
    QMap<QString, QStringList> arguments;
    // Run inside the call, before it answers (to fail the caller's next step, say).
    std::function<void(const QString& call)> during;

    QStringList calls;
    // Guards the worker-thread calls' arguments (shared, so a script can still be assigned anew).
    std::shared_ptr<QMutex> mutex = std::make_shared<QMutex>();
    QList<QVariantMap> records;       // the record each record-taking call was given
    db::Connection* watched = nullptr;
    int callsInTransaction = 0;

    bool answer(const QString& call)
    {
        calls << call;
        if (watched && watched->transactionDepth() > 0)
            ++callsInTransaction;
        if (during)
            during(call);
        return answers.value(call, true);
    }
};

class FakeInsuranceModule : public InsuranceModule {
public:
    explicit FakeInsuranceModule(FakeInsuranceScript& s) : s_(s) {}
    bool ReadCard(QWidget*, QString& memberCard, QString& cardNumber, int mode) override
    {
        if (!s_.answer(QStringLiteral("ReadCard:%1").arg(mode)))
            return false;
        if (FormDM)
            FormDM->InsuredPerson = s_.person;
        memberCard = s_.person.PersonCode;
        cardNumber = s_.person.PersonNumber;
        return true;
    }
    void SetDataSets(const RowSet&, const RowSet&) override { s_.calls << QStringLiteral("SetDataSets"); }
    bool OffersCheckout() const override { return true; }
    bool SettlesAtCheckout() const override { return s_.settlesAtCheckout; }
    bool SettleAtCheckout(QWidget*, const RowSet&, const RowSet&, const RowSet*, InsuredPerson& person,
                          CheckoutSettlement& result) override
    {
        if (!s_.answer(QStringLiteral("SettleAtCheckout")))
            return false;
        if (s_.fillPersonAtCheckout)
            person = s_.person;
        result = s_.checkout;
        result.settledAtVendor = s_.settlesAtCheckout && !result.uploadOnly;
        return true;
    }
    bool CancelCheckout(QWidget*, const QVariantMap& record) override
    {
        s_.records << record;
        return s_.answer(QStringLiteral("CancelCheckout"));
    }
    bool Settle(QWidget*, const RowSet&, const RowSet&, const QVariantMap& record, SettlementOutcome& out) override
    {
        s_.records << record;
        if (!s_.answer(QStringLiteral("Settle")))
            return false;
        out = s_.outcome;
        return true;
    }
    bool ReverseSettlement(QWidget*, const QVariantMap& record, const QString&) override
    {
        s_.records << record;
        return s_.answer(QStringLiteral("ReverseSettlement"));
    }
    bool CancelSettlement(QWidget*, const QVariantMap& saleRecord, const QString&, const QString&, const QString&,
                          SettlementOutcome& out) override
    {
        s_.records << saleRecord;
        if (!s_.answer(QStringLiteral("CancelSettlement")))
            return false;
        out = s_.outcome;
        return true;
    }
    bool Refund(QWidget*, const QVariantMap& returnRecord, const QString&, SettlementOutcome& out) override
    {
        s_.records << returnRecord;
        if (!s_.answer(QStringLiteral("Refund")))
            return false;
        out = s_.outcome;
        return true;
    }
    bool CheckRefund(QWidget*, const QString& receiptNo) override
    {
        s_.arguments[QStringLiteral("CheckRefund")] << receiptNo;
        return s_.answer(QStringLiteral("CheckRefund"));
    }
    bool RxSaleUpload(QWidget*, const QString& rxNumber, const QString& reviewId, const RowSet&, const RowSet&) override
    {
        s_.arguments[QStringLiteral("RxSaleUpload")] << rxNumber + u'|' + reviewId;
        return s_.answer(QStringLiteral("RxSaleUpload"));
    }
    void NotifyEcSettle(QWidget*, const RowSet&, const QVariantMap& record) override
    {
        s_.records << record;
        s_.answer(QStringLiteral("NotifyEcSettle"));
    }
    bool GetCumulativeInfo(QWidget*, const QString& personCode, const QString& settlementDate,
                           QVariantMap& result) override
    {
        s_.arguments[QStringLiteral("GetCumulativeInfo")] << personCode + u'|' + settlementDate;
        if (!s_.answer(QStringLiteral("GetCumulativeInfo")))
            return false;
        result = s_.cumulative;
        return true;
    }
    // Called on a worker thread: it records only its arguments, under the script's lock.
    void SendYH03(QWidget*, const QString& regionCode, const QString& areaCode, const QString& visitNumber,
                  const QString& settlementNumber, const QString& personCode, const QString& medicalType) override
    {
        const QMutexLocker lock(s_.mutex.get());
        s_.arguments[QStringLiteral("SendYH03")]
            << QStringList{regionCode, areaCode, visitNumber, settlementNumber, personCode, medicalType}.join(u'|');
    }
    bool ShowPersonInfo(QWidget*) override { return s_.answer(QStringLiteral("ShowPersonInfo")); }
    bool SyncStocktake(QWidget*, const RowSet&, const RowSet&) override
    {
        return s_.answer(QStringLiteral("SyncStocktake"));
    }
    // An upload's document: the header's number and state, and the number of lines.
    static QVariantMap uploaded(const RowSet& header, const RowSet& lines)
    {
        if (header.count() == 0)
            return {};
        return {{QStringLiteral("ID"), header.value(0, QStringLiteral("ID"))},
                {QStringLiteral("SH"), header.value(0, QStringLiteral("SH"))},
                {QStringLiteral("lines"), lines.count()}};
    }
    bool SyncLoss(QWidget*, const RowSet& header, const RowSet& lines) override
    {
        s_.records << uploaded(header, lines);
        return s_.answer(QStringLiteral("SyncLoss"));
    }
    bool SyncOverflow(QWidget*, const RowSet& header, const RowSet& lines) override
    {
        s_.records << uploaded(header, lines);
        return s_.answer(QStringLiteral("SyncOverflow"));
    }
    // A posted document's stock: kind, number, data type and each line's medicine, quantity and price.
    bool SyncBillStock(QWidget*, const QString& kind, const QString& number, const QString& dataType,
                       const QList<BillStockLine>& lines) override
    {
        QStringList moved;
        for (const BillStockLine& b : lines)
            moved << QStringLiteral("%1 %2x%3").arg(b.YPBM).arg(b.quantity).arg(b.price);
        s_.arguments[QStringLiteral("SyncBillStock")] << QStringList{kind, number, dataType, moved.join(u',')}.join(u'|');
        return s_.answer(QStringLiteral("SyncBillStock"));
    }
    // The trace-code upload: department, kind and the two days ("yyyy-MM-dd"), joined by "|".
    bool OffersTraceCodeUpload() const override { return s_.offersTraceCodeUpload; }
    bool OffersPurchaseReceiptSync() const override { return s_.offersStockUploads; }
    bool OffersOpeningStockSync() const override { return s_.offersStockUploads; }
    bool OffersLossSync() const override { return s_.offersStockUploads; }
    bool OffersOverflowSync() const override { return s_.offersStockUploads; }
    bool OffersStocktakeSync() const override { return s_.offersStockUploads; }
    void UploadTraceCodeBills(QWidget*, const QString& deptId, const QString& kind, const QDate& from,
                              const QDate& to) override
    {
        const QString format = QStringLiteral("yyyy-MM-dd");
        s_.arguments[QStringLiteral("UploadTraceCodeBills")]
            << QStringList{deptId, kind, from.toString(format), to.toString(format)}.join(u'|');
        s_.answer(QStringLiteral("UploadTraceCodeBills"));
    }
    bool OffersEcQrcode() const override { return s_.offersEcQrcode; }
    bool ReadEcQrcode(QWidget*, QString& token) override
    {
        if (!s_.answer(QStringLiteral("ReadEcQrcode")))
            return false;
        token = s_.ecToken;
        return true;
    }

private:
    FakeInsuranceScript& s_;
};

// Registers the fake under a vendor's name while it lives.
class FakeInsurance {
public:
    explicit FakeInsurance(QString vendor) : vendor_(std::move(vendor))
    {
        InsuranceModules::Register(vendor_, [this] { return std::make_unique<FakeInsuranceModule>(script); });
    }
    ~FakeInsurance() { InsuranceModules::Unregister(vendor_); }
    FakeInsurance(const FakeInsurance&) = delete;
    FakeInsurance& operator=(const FakeInsurance&) = delete;
    std::unique_ptr<InsuranceModule> Create() { return std::make_unique<FakeInsuranceModule>(script); }
    FakeInsuranceScript script;

private:
    QString vendor_;
};

}  // namespace testkit
