// The facade of the national platform ("中国医疗保障信息平台"): the insurance module the data
// module starts after login when [YB] InterfaceType names the platform. Creating it starts the
// function expander Ferrox unless Ferrox already answers; it hands out the one service object.
// Of the module's optional calls it offers the department filing, the hourly upload and the
// trace-code upload so far;
// the till's and the other windows' insurance buttons stay in their "not offered" state.
#pragma once

#include "YB_NationService.h"

#include "session/InsuranceModules.h"

#include <QString>
#include <memory>

class QDialog;
class TFormDM;
class TFormYB_NationSettlement;

namespace nation {
// Ferrox's program in the program folder: "Ferrox/ferrox" + bits ("64", "32" or empty).
QString FerroxExePath(const QString& programFolder, const QString& bits);
// True when something accepts a TCP connection at the loopback host and port of [YB]
// ServiceAddress; an address that names no loopback host cannot be probed and answers false.
bool FerroxAnswers(const QString& serviceAddress, int timeoutMs = 500);
// Starts Ferrox with "-s", detached and not waited for, unless it answers: the bitness's
// program, else the one without a suffix. The path started; empty when it answered or when no
// program file exists (the transport tells of the missing service at its first call).
QString StartFerrox(const QString& programFolder, const QString& serviceAddress, bool is64Bit);
}  // namespace nation

class TYB_Nation : public InsuranceModule {
public:
    // province: the province interfaces of the service's Api (default: the real ones).
    explicit TYB_Nation(TFormDM& dm, std::shared_ptr<nation::ProvinceInterfaces> province = {});
    ~TYB_Nation() override;

    // The facade's card reading comes with its sale flows; until then it names itself missing.
    bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) override;

    // The department window's filing (3401) and change (3402) of one department.
    bool OffersDepartmentUpload() const override { return true; }
    void UploadDepartment(QWidget* owner, const QString& code, const QString& classCode, const QString& name) override;
    void ChangeDepartment(QWidget* owner, const QString& code, const QString& classCode, const QString& name) override;
    // The main window's hourly run (TYB_NationService::AutoUploadInvoicing).
    bool OffersAutoUpload() const override { return true; }
    void AutoUploadInvoicing(const QString& deptId, const QDate& from, const QDate& to) override;
    // The trace-code upload window's 上传 (TYB_NationService::UploadTraceCodeBills).
    bool OffersTraceCodeUpload() const override { return true; }
    void UploadTraceCodeBills(QWidget* owner, const QString& deptId, const QString& kind, const QDate& from,
                              const QDate& to) override;

    // The catalogue window's match upload and revocation: under District "东软" all matches go as
    // the product synchronisation, elsewhere as 3301 dated today to a year on (the server's
    // clock); the revocation is 3302.
    bool OffersCatalogueExchange() const override { return true; }
    void UploadCatalogueMatches(QWidget* owner, const QString& drugCode) override;
    void RevokeCatalogueMatch(QWidget* owner, const QString& drugCode, const QString& code) override;

    // The regional extras (TYB_NationService, NationRegional.cpp): the receipt's yearly totals,
    // and under District "东软" exactly the stock of a posted purchase document and of a department.
    bool GetCumulativeInfo(QWidget* owner, const QString& personCode, const QString& settlementDate,
                           QVariantMap& result) override;
    bool SyncBillStock(QWidget* owner, const QString& kind, const QString& number, const QString& dataType,
                       const QList<BillStockLine>& lines) override;
    bool OffersStockSync() const override;
    bool SyncStock(QWidget* owner, const QString& deptCode) override;
    // The checkout's insurance button under District 广州, 山东 or 东软: the sale is uploaded (or
    // synchronised as an order) and the checkout goes on without an insured share (uploadOnly).
    bool OffersCheckout() const override;
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;

    // The one service, created on first use.
    TYB_NationService& Service();
    // The checkout's settlement dialog, made once per run (no owner) and kept to the end.
    TFormYB_NationSettlement& SettlementForm();
    // The data module's close: the dialog keeps its medical type (SaveAndClose) when it was made.
    void CloseSettlementForm();
    bool HasService() const { return service_ != nullptr; }
    // What Ferrox's start did at creation (the path started, empty for none).
    const QString& FerroxStarted() const { return ferroxStarted_; }

private:
    TFormDM& dm_;
    std::shared_ptr<nation::ProvinceInterfaces> province_;
    std::unique_ptr<TYB_NationService> service_;
    // The settlement dialog, made on first use by the sale flows and kept to the end of the run.
    std::unique_ptr<TFormYB_NationSettlement> settlementForm_;
    QString ferroxStarted_;
};

// The running facade; null when another insurance interface is configured.
TYB_Nation* NationInsurance(TFormDM& dm);

// Registers the facade under the platform's vendor name, the platform's dialogs and the
// chronic-disease filing windows.
void RegisterNationalInsurance();
