// The reconciliation window's reads and writes, apart from its controls: the local settlement
// list of a period with its filters, the reversal's claim of the stored row, the group totals
// of the settled rows and the repair of one department's rows from the platform's stored answer.
// Every filter value is bound; each stored row that changes is logged with its old and new
// values in the transaction that changes it.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class RowSet;
class TFormDM;

namespace nation {

inline const QString kLedgerTotalRow = QStringLiteral("【合计】");

// The filters of the local settlement list; "%" and empty texts filter nothing.
struct LedgerFilter {
    QDate from, to;
    QString department = QStringLiteral("%");
    QString settlementType = QStringLiteral("全部");    // 全部, 医保结算, 结算撤销
    QString settlementStatus = QStringLiteral("成功");  // 全部, 成功, 失败, 冲正
    QString certificate = QStringLiteral("全部");       // 全部, 电子凭证, 身份证, 社保卡
    QString medicalType = QStringLiteral("%"), personType = QStringLiteral("%"), areaCode = QStringLiteral("%"),
            payDept = QStringLiteral("%");
    QString payType, settlementNumber, documentId, personNumber, personName;  // exact
    int local = 0;  // 0 all, 1 local, 2 foreign
};

// The code lists the list's names come from (each BM/MC, the divisions code/name, the
// departments BM/MC); a missing list or code shows the code.
struct LedgerLookups {
    const RowSet* personTypes = nullptr;
    const RowSet* medicalTypes = nullptr;
    const RowSet* insuranceTypes = nullptr;
    const RowSet* departments = nullptr;
    const RowSet* divisions = nullptr;
    const RowSet* clearingInstitutions = nullptr;
};

// The page's 39 columns, with their titles, widths and visibility, on an empty in-memory set.
void SetupLedgerColumns(RowSet& list);
// The list of the filter: one row per stored settlement by date, amounts negated for a return
// only under "全部", zero cells empty, then the totals row. Throws db::DbError.
void ReadLedger(TFormDM& dm, const LedgerFilter& filter, const LedgerLookups& lookups, RowSet& list);
// The stored settlement shown as a status text ("0" 失败, "1" 成功, "2" 冲正).
QString LedgerStatusText(const QString& status);
// The transaction a reversal names: a sale 2102 (pharmacy, UserType "0") or 2207, any other
// kind 2103 or 2208.
QString ReversedTrans(const QString& kind, const QString& userType);

// After the platform accepted a reversal: the stored row still in the status it was listed
// with becomes reversed ("2") and the log says so, in one short transaction. False when no row
// was claimed (another user reversed it meanwhile). Throws db::DbError when the write fails.
bool ClaimReversal(TFormDM& dm, const QString& kind, const QString& id, const QString& wasStatus);
// The log entry written before a reversal leaves.
QString ReversalLogText(const QString& kind, const QString& id, const QString& msgId, const QString& infno);

// The group totals of page 2 (the 15 columns of the group list, the totals row last).
struct TotalsFilter {
    QDate from, to;
    QString department = QStringLiteral("%");
    QString regionCode = QStringLiteral("%");
    bool includeCash = true;
    int local = 0;
};
void SetupTotalsColumns(RowSet& groups);
void ReadTotals(TFormDM& dm, const TotalsFilter& filter, const LedgerLookups& lookups, RowSet& groups);
// "门诊(11)", "药店购药(41)", "其他(99)"; any other code as it is.
QString ClearingTypeText(const QString& code);

// The repair of one department's settled rows of the period (administrator).
struct RepairInput {
    QDate from, to;
    QString department, regionCode, payDept, payType;
};
struct RepairResult {
    int changed = 0;
    QStringList incomplete;  // "XSD 123": rows whose stored answer lacks an amount key (kept as they were)
};
// One transaction per changed row, its old and new values in the log. Throws db::DbError.
RepairResult RepairSettlements(TFormDM& dm, const RepairInput& input);

}  // namespace nation
