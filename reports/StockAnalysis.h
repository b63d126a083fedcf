// The stock analysis: for every medicine the stock movement of a period rebuilt from the approved
// documents alone (the opening stock of the year, every counted movement before the range folded
// into the opening, the range's ins and outs, the closing), set beside what the stock rows hold now
// when the range ends today. It reads only; the database sums by medicine, so the work here is a
// few rows per medicine, never the document lines.
#pragma once

#include "report/ResultTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TFormDM;
struct SqlFilter;
namespace db {
class Connection;
class Dialect;
}

namespace reports {

inline const QString kAllMarketingClasses = QStringLiteral("全部");
inline const QString kNotInDocuments = QStringLiteral("该编码在业务单据中不存在！");

struct StockAnalysisRequest {
    QDate from, to;
    QString department = QStringLiteral("%");  // "%": the operator's departments; else it and those below
    QString warehouse = QStringLiteral("%");   // only under a chosen department
    QString category = QStringLiteral("%");    // LB begins with it
    QString marketingClass = kAllMarketingClasses;
    bool hideMarked = false;  // the operator lacks SEE_ALL_YP: medicines marked BJ "*" are left out
    QDate today;              // the session's date: the stock rows are compared only for a range ending on it
    int priceDecimals = 2;
    int qtyDecimals = 2;
};

struct AnalysisRow {
    QString YPBM, YPMC, YPGG, JXMC, SCCJ, JLDW;
    // Empty where nothing is shown (0 included).
    std::optional<double> QCSL, QCJE, RKSL, RKJE, CKSL, CKJE, JCSL, CBJJ, JCJE, KCSL, KCCY;
    QString BZ;
    bool total = false;
};

struct StockAnalysisResult {
    QString message;  // the range was refused ("日期范围不能跨年度！"): no rows
    // By medicine code, then the total row "合  计" summing them all.
    QList<AnalysisRow> rows;
    // "yyyy-MM-dd hh:mm:ss" texts of the last computation.
    QString yearStartText, dayBeforeText, periodStartText, periodEndText;
};

// Steps reported to progress, out of kAnalysisSteps.
constexpr int kAnalysisSteps = 29;
StockAnalysisResult AnalyseStock(db::Connection& connection, const TFormDM& rights, const StockAnalysisRequest& request,
                                 const std::function<void(int)>& progress = {});

// The display types: 0 every row, 1 (the default) rows with a closing quantity, 2 rows whose stock
// differs from the documents. The total row is filtered as any other.
enum class AnalysisDisplay { All = 0, WithClosing = 1, WithDifference = 2 };
bool Shown(const AnalysisRow& row, AnalysisDisplay display);

// The result table's columns, in order, the value ones flagged as cost.
QList<ResultColumn> StockAnalysisColumns();
QVariantMap AnalysisRowValues(const AnalysisRow& row);

// The medicine conditions of the stock reports over BM_YP as Y: kept in stock, visible to the
// operator (hideMarked: no BJ "*"), of the category and, unless "全部", of the marketing class.
SqlFilter StockReportDrugCondition(const db::Dialect& d, bool hideMarked, const QString& category,
                                   const QString& marketingClass = kAllMarketingClasses);

}  // namespace reports
