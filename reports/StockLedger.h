// The stock ledger of one medicine: every approved movement over a date range with the running
// balance quantity, amount and average cost, computed from the documents alone (never from the
// stock rows). Movements dated before the range are summed into the opening total
// ("期初合计"); the period total ("本期合计") and the closing total ("期未合计") end it.
// A ledger can be read whole or by pages: a page carries the balance in from the sums of every
// movement before its first row, so pages read one after another give the rows and balances of
// the whole.
#pragma once

#include "report/MovementQuery.h"
#include "report/PageSource.h"
#include "report/ResultTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class TFormDM;
namespace db {
class Connection;
}

namespace reports {

// The batch list's entry for every batch.
inline const QString kAllBatches = QStringLiteral("全部");

struct StockLedgerRequest {
    QString department = QStringLiteral("%");  // "%": the operator's departments; else it and those below
    QString warehouse = QStringLiteral("%");   // only under a chosen department
    QString medicine;
    // "全部" (or empty): every batch; else the receipt batch RKPH, with batch as SCPH, both equal.
    QString receiptBatch = kAllBatches;
    QString batch;
    QDate from, to;
};

struct LedgerRow {
    int SORT = 0;  // the kind's order; 0 opening total, 98 period total, 99 closing total
    QDate RQ;
    QString LX, ID, ZY, SCPH, JBRMC;
    // Empty where nothing is shown.
    std::optional<double> RKSL, RKDJ, RKJE, CKSL, CKDJ, CKJE, JCSL, CBJJ, JCJE;
    report::MovementKey key;  // its place in the ledger's order

    bool isTotal() const { return SORT == 0 || SORT >= 98; }
};

// What the last run was for and where it ended: the corrections work on it.
struct StockLedgerState {
    QString department, warehouse, medicine;
    QString receiptBatch;  // empty for every batch
    QString batch;
    QString startText, endText;  // "yyyy-mm-dd"
    double closingQuantity = 0, closingAmount = 0;
};

struct StockLedgerResult {
    QString message;  // set when the range was refused; then there are no rows
    QList<LedgerRow> rows;
    StockLedgerState state;
};

// An approved opening stock (QCKCD_ZB, SH "T") is dated in the year: the stock reports then
// accumulate from that year's 1 January, else from 1899.
bool OpeningStockInYear(db::Connection& connection, int year);

class StockLedger {
public:
    // Decides where the ledger accumulates from (1 January of the end date's year when an approved
    // opening stock is dated in that year, else 1899-01-01) and reads the totals. A range across
    // years with such an opening stock is refused: message() tells, and nothing is read.
    StockLedger(db::Connection& connection, const TFormDM& rights, const StockLedgerRequest& request,
                int priceDecimals);

    const QString& message() const { return message_; }
    // Rows shown: the movements of the range and the three totals.
    qint64 rowCount() const;

    StockLedgerResult run() const;
    // The rows after the key in order (from the first without one); size 0: all of them.
    QList<LedgerRow> pageAfter(const std::optional<report::MovementKey>& after, int size) const;
    // The last size rows.
    QList<LedgerRow> lastPage(int size) const;
    StockLedgerState state() const;

private:
    LedgerRow total(const QString& caption, const QDate& day, int sort, const report::MovementSums& sums) const;
    LedgerRow movement(const report::Movement& m) const;
    // Fills the balance columns, starting from what the rows before the first carried in (carried,
    // when the first row is a movement).
    void balance(QList<LedgerRow>& rows, const report::MovementSums& carried) const;
    report::MovementKey openingKey() const;
    report::MovementKey closingKey(int sort) const;

    StockLedgerRequest request_;
    int priceDecimals_;
    QString message_;
    QDate accumulatedFrom_;
    std::optional<report::MovementQuery> period_;  // the range alone
    report::MovementSums openingSums_, periodSums_, closingSums_;
};

// The ledger's columns as the result table holds them (the cost ones flagged).
QList<ResultColumn> StockLedgerColumns();
// Their fields, as a page gives them.
const QStringList& LedgerFields();
// The rows as a page of LedgerFields, totals rows marked.
ResultPage LedgerPage(const QList<LedgerRow>& rows);

// The ledger read a page at a time for the grid and the export, each page after the last row of
// the one before; a ledger no longer than readWholeUpTo rows is read at once.
class LedgerPages : public PageSource {
public:
    LedgerPages(std::shared_ptr<const StockLedger> ledger, int pageSize = 50, int readWholeUpTo = 200);

    ResultPage ReadNext() override;
    bool atEnd() const override { return atEnd_; }
    ResultPage ReadLast() override;
    void Restart() override;
    std::unique_ptr<PageSource> Reader() const override;

private:
    ResultPage taken(const QList<LedgerRow>& rows);

    std::shared_ptr<const StockLedger> ledger_;
    int pageSize_;
    int readWholeUpTo_;
    std::optional<report::MovementKey> after_;
    bool atEnd_ = false;
};

struct LedgerBatch {
    QString receiptBatch;  // RKPH
    QString batch;         // SCPH
};
// The batches of a medicine on the lines of the documents that carry batches, approved or not,
// and last the entry "全部" (the current one); a medicine of cost method "M" has that entry alone.
QList<LedgerBatch> LedgerBatches(db::Connection& connection, const QString& medicine, const QString& costMethod);

}  // namespace reports
