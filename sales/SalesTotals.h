// The totals of the four sales kinds, without a window: each line's cost, margin and discount
// amount, the header's sums, the running totals other rules read (the amount without discount,
// the amount that earns points, the points of per-medicine rules) and the footers' texts.
//
// The delivery note skips lines without a medicine code, the other kinds count them; the order
// and the request derive nothing on their lines; the request sums nothing while the document's
// guard is off. A line column or header column is written only when its value changes.
#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

class GoodsDocument;
class QWidget;

namespace sales {

// What the delivery note applies to an edited line before it sums (each inert while empty): its
// gift promotion, spend-tier reduction and bundle, then the daily limit of restricted medicines,
// which refuses with false after telling why: the totals then stay as they were. A step that adds
// or removes lines moves row to where the edited line stands afterwards.
struct SalesLineRules {
    std::function<void(GoodsDocument&, int& row, QWidget* owner)> giftPromotion;
    std::function<void(GoodsDocument&, int& row, QWidget* owner)> amountPromotion;
    std::function<void(GoodsDocument&, int& row, QWidget* owner)> bundle;
    std::function<bool(GoodsDocument&, int row, QWidget* owner)> dailyLimit;
    // After the sums, when they changed the header's ZHJ: the settlement fields follow (any kind).
    std::function<void(GoodsDocument&, QWidget* owner)> totalChanged;
};

// One run's sums (not rounded) and running totals.
struct SalesSums {
    double SL = 0, JS = 0, SS = 0, JE = 0, SE = 0, HJ = 0, ZKJE = 0, XSCB = 0, XSML = 0, YHE = 0;
    double YFSL = 0, WFSL = 0;     // the order's, for its footers only
    double nonDiscountAmount = 0;  // JE of the lines whose DZ is not true (the note)
    double pointsBaseAmount = 0;   // JE of the lines earning points without a rule (note, return)
    double rulePoints = 0;         // the points of the lines with a rule (note, return)
};

// The points a line's rule JFGZ gives: nullopt when the text is no rule (no "-"). The kind is the
// first character and the rate the text from the third on: "1" JE / rate, "2" SL x rate, "3"
// JE x rate / 100, "4" XSML x rate / 100; any other kind, or a rate that is no number or not
// above 0, gives 0. Rounded to the points decimals (kinds 2 to 4 reporting as "积分合计").
std::optional<double> RulePoints(const QString& rule, double SL, double JE, double XSML, int pointsDecimals,
                                 QWidget* owner);

// The kind's totals into the lines and the header. editedLine >= 0 on the note: the line rules
// of that line first; false when the daily limit refused (nothing changed, sums untouched).
bool CalcSalesTotals(GoodsDocument& doc, int editedLine, const SalesLineRules& rules, int pointsDecimals,
                     SalesSums& sums, QWidget* owner);

// The footers of the kind's line grid by column (the note's and the return's quantity column XS
// shows the SL sum); a sum of 0 shows an empty text.
QMap<QString, QString> SalesFooters(const QString& kind, const SalesSums& sums, int qtyDecimals);

}  // namespace sales
