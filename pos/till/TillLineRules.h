// The till sale's line rules that need no window: the totals of the lines (each line's cost,
// margin, list, retail, discount and concession amounts, the header's sums, the points), the
// grid's footers, where an entered medicine goes (its own line added up, the current line, a
// line inserted before a filled one) and the buyer's real-name registration notice. The till
// sale window and the till return call them.
#pragma once

#include "PrescriptionRules.h"

#include <QMap>
#include <QString>

class GoodsDocument;
class QWidget;
class RowSet;

namespace till {

// The running totals of one run over the lines (the checks and the payment read them).
struct TillTotals {
    double SL = 0, JS = 0, SS = 0, JE = 0, SE = 0, HJ = 0, YJJE = 0, LSJE = 0, ZKJE = 0, YHJE = 0, XSCB = 0, XSML = 0;
    double pointsBaseAmount = 0;   // JE of the lines earning points by the sale-wide rule
    double nonDiscountAmount = 0;  // JE of the lines that allow no discount
    double rulePoints = 0;         // the points the medicines' own rules (JFGZ) earn
};

// Every line with a medicine: XSCB = SL x CBJJ and XSML = JE - XSCB (not stocked: no cost, the
// margin is the amount), YJJE = SL x YJ, LSJE = SL x DJ_LSJ, ZKJE = YJJE - JE (empty on a gift,
// at 100 percent or when not above 0), YHJE = LSJE - JE (empty on a gift or when not above 0);
// the sums, the points (a JFGZ "kind-ratio" by its kind, else the sale-wide base) and the header
// totals ZSL … ZML and YHE. A value that reads the same is not written. The guard is off meanwhile.
TillTotals SumTillLines(GoodsDocument& doc, int pointsDecimals, QWidget* owner);

// NB of every line := its place, 1 at the top; true when a number changed.
bool NumberLinesAsShown(RowSet& lines);

// The footers by line column: XS the quantity sold at the quantity decimals, the amounts, JS and SS
// at 2; a sum of 0 shows nothing.
QMap<QString, QString> TillFooters(const TillTotals& totals, int qtyDecimals);

// Where an entry of the given kind (1 picked, 2 typed, 3 scanned text, 4 scanned code, 5 and 6
// trace codes) puts its medicine.
struct EntryPlace {
    enum Action { Current, AddUp, Insert, Append } action = Current;
    int row = -1;  // the line used, added up, or inserted before (Append: none)
};
// Kinds 1 and 2 the current line. The others with the add-up setting the first line of that
// medicine (any case) within the given batch and receipt batch, else a line at the end (the
// current one when it is empty); without it the current line when it has no medicine, else a
// line before it.
EntryPlace PlaceEntry(const RowSet& lines, int current, int mode, bool addUp, const QString& medicine,
                      const QString& batch, const QString& receiptBatch);

// The special-medicine classes whose buyer registers by name, and the notice the registration
// shows (the ephedrine class with its purchase limit).
bool NeedsRealNameRegistration(const QString& specialClass);
using sales::IsEphedrineClass;
QString RegistrationNotice(const QString& medicineName, const QString& specialClass, double limit, const QString& unit);
// The registration window's caption, for the word when this build has none.
inline const QString kRegistrationWindow = QStringLiteral("购药人实名登记");

}  // namespace till
