// The medical-insurance module of the configured vendor ([YB] InterfaceType). Each vendor's
// module registers itself under the vendor's name; "无" (and any unknown name) means none.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class RowSet;

// One line of a posted document as the national platform's stock synchronisation takes it.
struct BillStockLine {
    QString YPBM;
    QString YPMC;
    QString SCPH;
    QDate SCRQ;
    QDate YXQZ;
    QString UID;          // the line's trace-code key (its codes: kind, number and UID)
    double quantity = 0;  // the line's SL
    double price = 0;     // the line's purchase price
};

class InsuranceModule {
public:
    virtual ~InsuranceModule() = default;
    // Reads the insured person's card: the member card code and the card number come back.
    virtual bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) = 0;
    // The national platform's query of a designated institution (kind "1" clinic, "2" pharmacy),
    // which shows what the platform knows of it. Only modules that offer it override both.
    virtual bool OffersInstitutionQuery() const { return false; }
    virtual void ShowInstitutionInfo(QWidget* /*owner*/, const QString& /*kind*/, const QString& /*code*/,
                                     const QString& /*name*/) {}
    // The national platform's registration (3401) and change (3402) of a medical department of the
    // institution, from the department's code, class and name; the module tells the outcome.
    virtual bool OffersDepartmentUpload() const { return false; }
    virtual void UploadDepartment(QWidget* /*owner*/, const QString& /*code*/, const QString& /*classCode*/,
                                  const QString& /*name*/) {}
    virtual void ChangeDepartment(QWidget* /*owner*/, const QString& /*code*/, const QString& /*classCode*/,
                                  const QString& /*name*/) {}
    // The 万达 vendor's filing of the enabled prescription-review pharmacists (YS001); the module
    // reports the outcome.
    virtual bool OffersPharmacistFiling() const { return false; }
    virtual void FilePharmacists(QWidget* /*owner*/) {}
    // The medicine window's catalogue function ("&7.医保备案(目录对照)"): 万达 files the enabled
    // medicines, 华倍 matches and 易联众 uploads those of the list, 哈工大 adds the matched ones to
    // its three-item catalogue; the module reports the outcome.
    virtual bool OffersDrugCatalogue() const { return false; }
    virtual void DrugCatalogue(QWidget* /*owner*/, RowSet& /*medicines*/) {}
    // 哈工大: the list's row as one three-item catalogue entry, dated with the server's time.
    virtual bool OffersCatalogueItem() const { return false; }
    virtual void AddCatalogueItem(QWidget* /*owner*/, const QString& /*when*/, RowSet& /*medicines*/, int /*row*/) {}
    // 易联众: the stock-in sent before its approval's save ("YPJHXX"), never inside a transaction;
    // true when the interface accepted it, false after the module told the user why not.
    virtual bool SyncPurchaseReceipt(QWidget* /*owner*/, const RowSet& /*header*/, const RowSet& /*lines*/)
    {
        return false;
    }
    // 易联众: the opening stock sent before a silent save (export, approval), never inside a
    // transaction; true when the interface accepted it, false after the module told the user why not.
    virtual bool SyncOpeningStock(QWidget* /*owner*/, const RowSet& /*header*/, const RowSet& /*lines*/)
    {
        return false;
    }
    // 中国医疗保障信息平台: the stock a posted document moved ("syncstock"), after its commit; kind
    // "RKD" with data type "1", "THD" with "6". The caller does not use the result.
    virtual bool SyncBillStock(QWidget* /*owner*/, const QString& /*kind*/, const QString& /*number*/,
                               const QString& /*dataType*/, const QList<BillStockLine>& /*lines*/)
    {
        return false;
    }
    // 中国医疗保障信息平台: the department's stock (its rows with KCSL above 0, per department,
    // warehouse, medicine and batch) as a stock synchronisation; the module tells the outcome.
    // Only modules that offer it override both; the stock summary's button follows the first.
    virtual bool OffersStockSync() const { return false; }
    virtual bool SyncStock(QWidget* /*owner*/, const QString& /*deptCode*/) { return false; }
};

namespace InsuranceModules {
using Factory = std::function<std::unique_ptr<InsuranceModule>()>;
// Vendor names are compared exactly.
void Register(const QString& vendor, Factory factory);
void Unregister(const QString& vendor);
// The module for a vendor, or null when none is registered under that exact name.
std::unique_ptr<InsuranceModule> Create(const QString& vendor);
}  // namespace InsuranceModules
