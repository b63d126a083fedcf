// The stock movement report: for every stocked medicine the opening of a period, its increases and
// decreases by kind of movement and the closing, as quantities or as amounts at cost, rebuilt from
// the approved documents alone (the stock rows are never read). It reads only; the database sums
// each kind by medicine, so the work here is a few rows per medicine and kind.
#pragma once

#include "report/ResultTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class TFormDM;
namespace db {
class Connection;
}

namespace reports {

enum class MovementSumMode { Quantity = 1, Amount = 2 };

struct StockMovementRequest {
    QDate from, to;
    QString department = QStringLiteral("%");  // "%": the operator's departments; else it and those below
    QString warehouse = QStringLiteral("%");   // only under a chosen department
    QString category = QStringLiteral("%");    // LB begins with it
    bool hideMarked = false;  // the operator lacks SEE_ALL_YP: medicines marked BJ "*" are left out
    MovementSumMode mode = MovementSumMode::Quantity;
};

// The movement columns in their order: seven increases, then seven decreases.
constexpr int kMovementFields = 14;
constexpr int kIncreaseFields = 7;
const std::array<const char*, kMovementFields>& MovementFieldNames();

struct MovementRow {
    QString YPBM, YPTM, YPMC, YPGG, JXMC, SCCJ, PZWH, JLDW;
    std::optional<double> LSJ;
    // Empty where no document counted: QC for a medicine first met in the period, a movement no
    // document of its kind touched. QM always holds a value (the total row: empty when 0).
    std::optional<double> QC, QM;
    std::array<std::optional<double>, kMovementFields> moves;
    bool total = false;
};

struct StockMovementResult {
    QString message;  // the range was refused ("日期范围不能跨年度！"): no rows
    // The total row "合  计" first (its code is empty), then by medicine code.
    QList<MovementRow> rows;
    // "yyyy-MM-dd hh:mm:ss" texts of the last computation.
    QString openingFromText, openingToText, periodStartText, periodEndText;
};

// Steps reported to progress, out of kMovementSteps: one per kind, twice.
constexpr int kMovementSteps = 2 * kMovementFields;
StockMovementResult ReportStockMovements(db::Connection& connection, const TFormDM& rights,
                                         const StockMovementRequest& request,
                                         const std::function<void(int)>& progress = {});

// The result table's columns in order; QC's and QM's titles follow the mode.
QList<ResultColumn> StockMovementColumns();
QString OpeningTitle(MovementSumMode mode);
QString ClosingTitle(MovementSumMode mode);
QVariantMap MovementRowValues(const MovementRow& row);

}  // namespace reports
