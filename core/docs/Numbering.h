// Document numbers and generated keys. A document number is the day (yymmdd), the operator's
// row identifier, the machine code and a sequence from the operator's daily counter per document
// kind (GG_LSH). A new document window only shows the number the next draw will give; the number
// is drawn when the document is first saved, so a window closed unsaved uses up none. A drawn
// number is reserved, so two windows or two workstations of one operator never get the same
// number, and saving an older draft never moves the counter back.
#pragma once

#include "db/Db.h"

#include <QDate>
#include <QString>

struct NumberingContext {
    db::Connection& connection;
    QString operatorCode;
    QString operatorId;   // empty: the last 4 characters of the operator code stand for it
    QString machineCode;
    QDate sessionDate;
};

namespace Numbering {
// The number for a new document of a kind, drawn by one statement (its own transaction, or a step
// of the caller's).
QString NewBillNumber(NumberingContext& ctx, const QString& billType);
// The number NewBillNumber would draw now, without drawing it (another window may draw it first).
QString NextBillNumber(NumberingContext& ctx, const QString& billType);
// Called inside the saving transaction: the counter takes the saved document's sequence when it
// is higher. A number typed by hand whose sequence cannot be read leaves the counter as it was.
void SaveBillNumber(NumberingContext& ctx, const QString& billType, const QString& number);
// A text key of the whole date and time to the millisecond, followed by five digits of N (a
// random part when N < 1): 20 characters, rising within a process.
QString NewTimeKey(int n);
// A 9-digit line key: minutes and seconds followed by five digits of N (unique within a document).
int NewIntegerKey(int n);
// The inbound batch of a stock line at posting: its own, else kind + number for batch-costed
// medicines when automatic batches are on, else empty.
QString DefaultInboundBatchNo(const QString& billType, const QString& docNumber, const QString& current,
                              const QString& mode, bool automatic);
}  // namespace Numbering
