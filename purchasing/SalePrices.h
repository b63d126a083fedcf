// What an approved stock-in line teaches the medicine's master record: tracked and purchase price,
// last supplier, the shelf life of a batch-costed medicine, and the sale prices, either derived
// from the purchase price by the medicine's margins (automatic pricing) or copied from the prices
// typed into the line, into the medicine or into the stock department's price list.
//
// Runs inside the approval's transaction (it writes BM_YP and YP_PRICE and throws on a refusal,
// so the approval rolls back); it asks for no message box. Unapproval restores nothing. The
// approval holds the medicines first (LockMedicines), so the department price is written under
// its medicine's lock, as the one lock order has it (StockPosting.h).
#pragma once

#include "db/Db.h"
#include "db/SqlText.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace documents {
class RowWrites;
}

namespace purchasing {

struct SalePriceRules {
    bool automatic = false;         // GG_XTBL JG_AUTO: margins decide the sale prices
    int priceDecimals = 2;          // TFormDM PriceDecimals
    bool typedPrices = false;       // sale prices were typed into the document and the operator holds SJTZ
    bool departmentPrices = false;  // typed prices go to the stock department's YP_PRICE row
    QString stockDept;              // BMBM of that row
    QString stockDeptName;          // BMMC of a new row
};

// The BM_YP columns the step reads of the medicine, in this order.
const QList<db::Name>& SalePriceMedicineColumns();

// One line of the document: `line` holds YPBM, SCRQ, YXQZ, DJ, PFJ, LSJ, HYJ; `header` holds DWBM
// and DWMC; `price` is the line's value of the field GG_XTBL JJ_GZFS names. `medicine`, when
// given, is the medicine's row as its lock read it (SalePriceMedicineColumns): the step works from
// it and keeps it current; else the step reads the row itself. With 'later' as well, the
// medicine's update goes there, to be written with the other lines' (documents/RowWrites.h). A
// medicine without a BM_YP row is skipped. Throws PostingError (a derived price out of range) or
// db::DbError.
void UpdateSalePrices(db::Connection& connection, const SalePriceRules& rules, const QVariantMap& header,
                      const QVariantMap& line, double price, QVariantList* medicine = nullptr,
                      documents::RowWrites* later = nullptr);
// The same with the line's values given by column name (upper case), as a posting reads them.
void UpdateSalePrices(db::Connection& connection, const SalePriceRules& rules, const QVariantMap& header,
                      const std::function<QVariant(const QString&)>& line, double price,
                      QVariantList* medicine = nullptr, documents::RowWrites* later = nullptr);

}  // namespace purchasing
