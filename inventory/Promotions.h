// Gift promotions without their windows: the schemes of BM_ZPCX (one department's, or every
// department's under "ALL"), the medicines bound to them in YP_ZPCX (at most one scheme per
// medicine and department code), the medicines a manager lists for a scheme and the margin a
// single-item scheme leaves on each.
//
// Promises: a binding change is one transaction, all of it or nothing: a medicine never loses its
// old scheme to a failed insert, and "all at once" binds the codes it was given as one snapshot.
// Price conditions name their column from a fixed map and bind their number; department, scheme
// and category are bound texts.
#pragma once

#include "db/Db.h"
#include "db/SqlText.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class RowSet;

namespace inventory {

// The department list's "%" (全部) stands for every department and is stored as "ALL".
QString PromotionDepartment(const QString& chosen);

// The nine price columns a condition can name, by their index in the condition box: 进价 JJ,
// 批发价 PFJ, 零售价 LSJ, 会员价 HYJ, 售价一 .. 售价五 P1 .. P5; an index outside: none.
QStringList PromotionPriceItems();
std::optional<db::Name> PromotionPriceColumn(int index);

// One of the list's three conditions: the price box's index and the typed number (a text that
// is no number is no condition). The first is "equal", the second "greater", the third "less".
struct PriceCondition {
    int column = 2;
    QString typed;
};

// The enabled medicines of the category (code prefix; "%" every one) that are bound to the scheme
// in the department (bound) or not (then also those bound to another scheme), under the price
// conditions, ordered by LB, BM.
void OpenSchemeMedicines(RowSet& rows, const QString& dept, const QString& scheme, const QString& category,
                         const std::array<PriceCondition, 3>& conditions, bool bound);

// The scheme's columns the margin reads (empty values count as 0).
struct SchemeTerms {
    QString LX;
    double MZSL = 0, MZJE = 0, ZSSL = 0, ZSJE = 0, ZSZK = 0, ZPSL = 0;
    QString ZPBM;
};
// The gross margin in percent (2 decimals) that a single-item scheme leaves on a medicine of the
// cost JJ and the price LSJ; giftCost is the JJ of the scheme's gift product. Empty for a
// spend-tier scheme (LX not "0"). 0 without a price or a trigger.
std::optional<double> SchemeMargin(const SchemeTerms& scheme, double cost, double price, double giftCost,
                                   int qtyDecimals);

// Binds each medicine to the scheme in the department, replacing the scheme it had there; one
// transaction. Throws db::DbError (nothing changed).
void BindMedicines(db::Connection& c, const QString& dept, const QString& scheme, const QStringList& medicines);
// Removes the medicines' bindings in the department; one transaction. Throws db::DbError.
void UnbindMedicines(db::Connection& c, const QString& dept, const QStringList& medicines);

}  // namespace inventory
