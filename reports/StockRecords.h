// The document records of one medicine, read without a window: the approved purchase stock-in
// lines, sales delivery lines and open sales-order lines over a period, and the goods borrowed in
// or lent out with what came back. Each read fills a ResultTable and ends it with a totals row
// that exists only in memory. Every value is bound; a batch other than "%" is one batch (its text
// taken literally), a department other than "%" covers the departments whose codes begin with it,
// "%" the operator's permitted departments.
#pragma once

#include "print/TablePrint.h"

#include <QDate>
#include <QList>
#include <QString>

class ResultTable;
class TFormDM;
struct ResultColumn;

enum class RecordKind { Purchase, Sales, Reservation };

// The texts of one member of the records family.
struct RecordLook {
    QString caption;      // the window's, before the bracketed arguments
    QString printTitle;   // print and export
    QString filterLabel;  // the partner filter's label
    QString objectName;
};
const RecordLook& LookOf(RecordKind kind);

struct RecordRequest {
    QString department = QStringLiteral("%");
    QString warehouse = QStringLiteral("%");  // purchase and sales: the line's warehouse
    QString medicine;
    // Purchase and sales: the line's production batch; reservation: the order number.
    QString batch = QStringLiteral("%");
    QDate from, to;  // whole days, both included
};

// What the record windows are opened with (CreateFor's arguments after the owner); "%" is every
// department, warehouse or batch. The reservation records take no warehouse and an order number
// for the batch.
struct RecordArguments {
    QString deptCode, deptName, warehouseCode, warehouseName, medicineCode, medicineName, batch;
};

QList<ResultColumn> RecordColumns(RecordKind kind);
// Appends the lines (purchase and sales newest first, reservations with WFSL above 0 oldest first)
// and the totals row: ID "合  计" and the sums of SL, JE, SE, HJ (reservations: WFSL).
void ReadRecords(TFormDM& dm, ResultTable& out, RecordKind kind, const RecordRequest& request);
// Shows only the rows whose partner DWMC contains the text (the totals row has none); an empty text
// shows every row again.
void FilterByPartner(ResultTable& table, const QString& text);

// "[部门:…][仓库:…][品名:…][批号:…]" after the caption; no warehouse part when withWarehouse is false.
QString RecordsCaption(const QString& caption, const QString& deptName, const QString& warehouseName,
                       const QString& medicineName, const QString& batch, bool withWarehouse = true);

// The session date (today when the data module has none yet).
QDate RecordsDay(const TFormDM& dm);
// A4 portrait, title and header left, the footer "制表日期：" and the day.
TablePrintOptions RecordsPrintOptions(const QString& title, const QDate& day);

// Borrowed in (药品借入记录) or lent out (药品借出记录).
enum class LendingKind { BorrowedIn, LentOut };
QString LendingCaption(LendingKind kind);
QList<ResultColumn> LendingColumns(LendingKind kind);
// The approved opening stock lines (SORT 0, their JRSL or JCSL, also 0), the borrowing or lending
// movements (SORT 1: other-inbound or other-outbound documents of LX "0") and the returns (SORT 2:
// the other kind of document with LX "1"), ordered by date, SORT and number, after one undated
// totals row "合  计" with the outstanding quantity. No period; warehouse "%" all of them.
void ReadLendingRecords(TFormDM& dm, ResultTable& out, LendingKind kind, const QString& department,
                        const QString& warehouse, const QString& medicine, const QString& batch);
