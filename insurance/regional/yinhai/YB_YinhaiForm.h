// The 银海 vendor's module: XML businesses in GBK through the vendor's interface server (card
// "03", checkout "48", cancellation before a return "42", the reports "Q99A" and "46"), the
// confirmation and revocation of a pending business and the list of uncertain trades. [YB] District
// "咸宁" takes the sub-centre from the vendor's yhinterface.ini and reads other answer elements.
#pragma once

#include "YinhaiInterface.h"

#include "session/InsuranceModules.h"

#include <QString>
#include <QStringList>
#include <memory>

class TFormDM;
namespace regional {
struct XmlAnswer;
}

class TFormYB_Yinhai : public InsuranceModule {
public:
    explicit TFormYB_Yinhai(TFormDM& dm);
    ~TFormYB_Yinhai() override;

    // Tests put a stand-in of the server in the library's place; empty restores the library.
    static void SetInterfaceFactory(yinhai::InterfaceFactory factory);

    bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) override;
    bool OffersCheckout() const override { return true; }
    bool SettlesAtCheckout() const override { return true; }
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;
    // The abandoned sale's business revoked by its sequence.
    bool CancelCheckout(QWidget* owner, const QVariantMap& record) override;
    bool CancelSettlement(QWidget* owner, const QVariantMap& saleRecord, const QString& operatorCode,
                          const QString& operatorName, const QString& when, SettlementOutcome& out) override;
    // The return's "42" confirmed; a refused confirmation revokes it.
    bool Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& saleId, SettlementOutcome& out) override;

    bool ConfirmBusiness(QWidget* owner, const QString& sequence, const QString& validate);
    bool RevokeBusiness(QWidget* owner, const QString& sequence);
    // Dates "yyyy-MM-dd"; the server writes the file named in outputFile (the program folder's).
    bool QuerySettlementSummary(QWidget* owner, const QString& beginDate, const QString& endDate, QString& outputFile);
    bool QuerySettlementDetail(QWidget* owner, const QString& beginDate, const QString& endDate,
                               const QString& personCode, QString& outputFile);
    // "yke014|yke015" per trade, appended to list.
    void QueryUncertainTrades(QWidget* owner, const QString& condition, QStringList& list);

    QString centreCode() const { return centreCode_; }

private:
    bool OpenInterface(QWidget* owner);
    bool CallInterface(QWidget* owner, const QString& code, const QString& input, QString& sequence,
                       QString& validate, QString& output);
    bool LoadCentreCode(QWidget* owner);
    void CloseInterface();
    bool inXianning() const;
    void writeLog(const QString& title, const QString& text) const;

    TFormDM& dm_;
    std::unique_ptr<yinhai::Interface> interface_;
    int initResult_ = -1;
    QString centreCode_;
};
