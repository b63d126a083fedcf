// The till sale's rules that need no window: the screen adaptation, the banner, the store-wide
// discount of a department on a day, the header totals, the page subtotals of the receipt and the
// walk-in customer. The till sale window and the till return call them.
#pragma once

#include "TillState.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class GoodsDocument;
class RowSet;
class QDateTime;
namespace db {
class Connection;
}

namespace till {

// Below 1024 pixels the info memo goes; above, the window grows by width / 1024.
struct ScreenFit {
    bool hideInfo = false;
    double scale = 1;
};
ScreenFit FitToScreen(int screenWidth);

// The banner from the account set's Adv_* values: " - " and the word (the company name when it
// is empty) in that font. A size, colour or font that cannot be read gives an empty title.
struct Banner {
    QString title;
    QFont font;
    QColor colour;
};
Banner MakeBanner(const QString& word, const QString& company, const QString& fontName, const QVariant& fontSize,
                  const QString& colour, const QFont& base);

// The notice memo: the account set's message, or in the three districts that show their
// insurance registration the four [YB] lines.
QStringList NoticeLines(const QString& district, const QString& message, const QString& userId, const QString& userName,
                        const QString& pharmacistCode, const QString& pharmacistName);

// The account set's store-wide discount settings (GG_XTBL).
struct StoreWideOptions {
    bool enabled = false;     // QCDZ_QY
    QString departments;      // SYBM: quoted codes
    QString weekDays;         // SYRQ1: digits 0 (Sunday) .. 6
    QString monthDays;        // SYRQ2: comma list
    double rate = 0;          // QCDZ_BL
    bool membersOnly = false; // QCDZ_VIP
    double pointsFactor = 1;  // QCDZ_JFBS
    static StoreWideOptions Read(db::Connection& c);
};
// What applies to the stock department on the day: the rate (0 or less is 100), the members-only
// flag and the points factor when enabled for the department and the week day or month day;
// otherwise no discount and factor 1.
StoreWideDiscount StoreWideFor(const StoreWideOptions& options, const QString& stockDepartment, const QDate& day);

// The header totals of an open, unapproved sale. After ZHJ or TJE changed: YJS := ZHJ - TJE, XJS
// and EJS 0, WJS := YJS. After YJS was typed: TJE := ZHJ - YJS. Amounts to 2 decimals.
void ReceivableFromReduction(GoodsDocument& sale);
void ReductionFromReceivable(GoodsDocument& sale);

// The gift promotions in force for the stock department: the BM_ZPCX
// rows of "ALL" or the department, enabled, whose days QSSJ .. JZSJ + 1 hold the moment now.
// A set without the table leaves the rows closed.
void LoadDepartmentPromotions(db::Connection& c, RowSet& into, const QString& stockDepartment, const QDateTime& now);

// The receipt's page subtotal (CurrentXJ): the JE of the lines on the page of 'line', pages of
// rowsPerPage lines (7 when not above 0); 0 for a line outside the list.
double PageSubtotal(const QList<double>& amounts, int line, int rowsPerPage);

}  // namespace till
