// The till sale's rules that need no window: the screen adaptation, the banner, the store-wide
// discount of a department on a day, the header totals, the page subtotals of the receipt and the
// walk-in customer. The till sale window and the till return call them.
#pragma once

#include "SalesPromotions.h"
#include "TillState.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QSize>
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
// The window's size at that scale, never beyond the screen's free area (a title bar's height kept
// free above it), so that its buttons stay on the screen.
QSize SizeOnScreen(const QSize& designed, double scale, const QSize& available);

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

// The store-wide discount day and the department's schemes are the sales rules'.
using sales::LoadDepartmentPromotions;
using sales::StoreWideFor;
using sales::StoreWideOptions;

// The header totals of an open, unapproved sale. After ZHJ or TJE changed: YJS := ZHJ - TJE, XJS
// and EJS 0, WJS := YJS. After YJS was typed: TJE := ZHJ - YJS. Amounts to 2 decimals.
void ReceivableFromReduction(GoodsDocument& sale);
void ReductionFromReceivable(GoodsDocument& sale);

// The receipt's page subtotal (CurrentXJ): the JE of the lines on the page of 'line', pages of
// rowsPerPage lines (7 when not above 0); 0 for a line outside the list.
double PageSubtotal(const QList<double>& amounts, int line, int rowsPerPage);

}  // namespace till
