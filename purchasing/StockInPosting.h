// The stock-in's own rules on the goods document, without the window: what its save checks and
// sends out, its approval's posting and what follows the commit.
//
// Promises: the approval is one transaction that the claim opens (SH from F to T; unapproval also
// needs PZH empty and EJS equal to XJS as stored) and that works from the header and lines as
// stored, never from a window's copy. It locks in one order — header, stock rows (in key order,
// made first when missing), medicines, order lines, supplier — so postings that share batches
// queue and never deadlock. Unapproval reverses exactly what the approval moved: the receipt
// batch it derived is kept on the line, and the payable moves by the stored WJS. No outside call
// and no message box inside the transaction: the regional upload runs before the save's
// transaction, the online store and the national platform hear of the stock after the commit,
// and a failure there never undoes the posting.
#pragma once

#include "SalePrices.h"
#include "StockPosting.h"

#include "GoodsDocument.h"

#include <functional>

class InsuranceModule;
class QWidget;
struct SystemSettings;

namespace purchasing {


// The insurance vendors the stock-in talks to.
inline const QString kRegionalVendor = QStringLiteral("易联众");
inline const QString kNationalVendor = QStringLiteral("中国医疗保障信息平台");

// What the stock-in's rules take of the login and of the window that shows the document.
struct StockInRules : documents::PostingSettings {
    QString purchasePriceField;            // GG_XTBL JJ_GZFS: the line field the sale-price step gets
    std::function<InsuranceModule*()> insurance;  // the started module; null: none
    // The header department's stock department (a section's store); empty: the header's BMBM.
    std::function<QString()> stockDepartment;
    // The sale-price step's rules at the moment of the approval; empty: the defaults.
    std::function<SalePriceRules()> salePrices;
    // Inside the approval's transaction, after the payable: the GSP back-fill (GspBackFill.h).
    std::function<void(db::Connection&, const QString& id, bool approve)> backFill;
    // After the commit, in this order: the window's display, the online store's stock.
    std::function<void(GoodsDocument&, bool approve)> refresh;
    std::function<void(GoodsDocument&)> syncStore;
    QWidget* owner = nullptr;  // of the insurance modules' messages
};

// The rules of the settings (no window state: the insurance module, stock department, sale prices
// and the after-commit steps stay empty).
StockInRules MakeStockInRules(const SystemSettings& settings);

// Fills the stock-in kind's hooks: header and line checks, the regional upload before a save for
// approval, the posting and the after-commit steps (the unapproval's refusals are the kind's rules,
// StockInKind).
void UseStockInRules(DocKind& kind, StockInRules rules);

// After an approval's commit: the national platform (when it is the vendor in use and its module
// started) hears of the stock the document's lines moved, under the document's kind and the
// platform's data type ("1" a stock-in, "6" a return). What the module throws is the caller's.
void SyncNationalBillStock(const documents::PostingSettings& settings, const std::function<InsuranceModule*()>& insurance,
                           QWidget* owner, GoodsDocument& doc, const QString& dataType);

// Posts (approve) or reverses the stored stock-in inside the caller's transaction, after its
// claim. Throws PostingError (negative stock, a price out of range) or db::DbError.
void PostStockIn(db::Connection& connection, const StockInRules& rules, const QString& id, bool approve);

}  // namespace purchasing
