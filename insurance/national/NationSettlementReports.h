// The two local reports over the settled insurance records of YB_JSXX: 医疗费用结算汇总表 (YB101, by
// medical type) and 医疗费用核拨表 (YB102, by insured region and person type, optionally local or
// foreign only). GUI-free; every filter value is bound.
#pragma once

#include <QDate>
#include <QString>

class RowSet;
class TFormDM;

namespace nation {

enum class SettlementReport { Summary /* YB101 */, Allocation /* YB102 */ };

struct SettlementReportFilter {
    QDate from, to;
    QString department = QStringLiteral("%");   // "%": the operator's departments; else a prefix
    QString personType = QStringLiteral("%");
    QString medicalType = QStringLiteral("%");  // YB102 only
    int local = 0;                              // YB102: 1 local, 2 foreign, 0 all
};

// The report's columns on an empty in-memory set.
void SetupSettlementReportColumns(RowSet& rows, SettlementReport kind);
// The code lists the report names its groups by (BM/MC, BM_XZQH code/name); null: codes shown.
struct SettlementReportNames {
    const RowSet* medicalTypes = nullptr;
    const RowSet* divisions = nullptr;
    const RowSet* personTypes = nullptr;
};
// The groups of the filter with sums of amount × OS, the person-times count(OS), zero cells
// empty, then the "【合计】" row (zero totals empty). Throws db::DbError.
void ReadSettlementReport(TFormDM& dm, SettlementReport kind, const SettlementReportFilter& filter,
                          const SettlementReportNames& names, RowSet& rows);

}  // namespace nation
