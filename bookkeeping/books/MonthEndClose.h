// The month-end close without a window: per profit-and-loss type in a fixed order, one approved
// close voucher ("JZ", SSNY of the period) of the period's grouped movements (close vouchers left
// out) with its line to the current-year profit account, numbered with the source digit "8"; then
// the period moves on (December to January of the next year, start month 1). The undo deletes the
// previous period's close vouchers and steps the period back. Both are one transaction that first
// claims the period in GG_XTBL by its year and month, so a period moved meanwhile by another
// workstation writes nothing.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace books {

struct CloseRequest {
    int year = 0, month = 0;  // the period as the caller shows it
    QString word;             // PZZ
    QString summary;          // "结转5月份损益"
    QString operatorName, operatorCode;
    QString profitAccount;    // the code of "本年利润"
};

struct CloseOutcome {
    bool ok = false;
    QString error;            // the reason, for "…失败！原因："
    QStringList vouchers;     // the close's voucher numbers, in order
    int year = 0, month = 0, startMonth = 0;  // the period as stored afterwards (ok only)
};

// The seven types (BM_KM.LX) in the close's order; the first two are income.
const QStringList& ProfitAndLossTypes();
// SSNY of a period: the year's digits and the month without a leading zero.
QString PeriodText(int year, int month);

CloseOutcome CloseMonth(db::Connection& c, const CloseRequest& request);
CloseOutcome UndoClose(db::Connection& c, int year, int month);

// Tests only: runs inside the close's transaction once its vouchers are written.
extern std::function<void(db::Connection&)> AfterCloseVouchersWritten;

}  // namespace books
