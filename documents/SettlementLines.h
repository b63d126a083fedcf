#pragma once
// The settlement lines and amounts of a document, without a window: the lines a chosen method
// gives, the amount paid now on them, and what is left to settle (of a purchase document).

#include <QString>
#include <QVariant>

#include <utility>

class RowSet;
class GoodsDocument;

namespace documents {

// Replaces the settlement lines by those of methods' row `method`: one line for a plain method,
// one per other method for a multi-account one (kind 9), each with the method's account chain.
// The amount paid now goes on the line named `shownName` (a multi-account's) or the first.
// Returns whether the method is a multi-account one. Lines that keep the method's kind (LX) get it.
bool FillSettlementLines(RowSet& lines, const RowSet& methods, int method, const QString& documentId,
                         const QString& shownName, const QVariant& paidNow);

// Replaces the settlement lines by one line per method but the multi-account ones, in the
// methods' order and numbered from 1, as FillSettlementLines gives them for a multi-account method,
// also when the methods have none.
void FillLinesOfEveryMethod(RowSet& lines, const RowSet& methods, const QString& documentId);

// The method (code, name) a header names for its settlement lines as they stand: the last
// multi-account method of the methods for several lines, the line's own for one, and for none the
// default method with its name from the methods (both empty when it is none of them).
std::pair<QString, QString> MethodOfLines(const RowSet& lines, const RowSet& methods, const QString& defaultMethod);

// Writes the value only when it reads otherwise (null only as null), so that looking at a
// document's settlement leaves its rows as they were read.
void PutIfChanged(RowSet& rows, int row, const QString& column, const QVariant& value);

// The amount paid now, all on the first line; the other lines emptied.
void PutPaidNowOnFirstLine(RowSet& lines, const QVariant& paidNow);

// YJS (total less returns), WJS (left after paying now) and EJS (paid now) of the header, each
// written only when it changes. The total is the header's ZHJ, or the column named (a price
// correction settles its ZJE); the returns are its TJE, where the header has one.
void UpdateAmountsToSettle(GoodsDocument& document, const QString& totalColumn = QStringLiteral("ZHJ"));

}  // namespace documents
