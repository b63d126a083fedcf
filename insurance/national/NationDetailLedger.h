// The reconciliation window's settlement-by-settlement comparison and the clearing applications,
// apart from its controls: the two forms of the result list, the clearing groups each district
// asks the platform about, the tab-separated files the platform answers with, the matching of
// the stored settlements against the centre's list with its two repairs, the back-fill of a
// settlement only the centre knows, and the stored applications (YB_JSSQ). Every value is
// bound; every stored row that changes is logged with its old and new values in the
// transaction that changes it.
#pragma once

#include "NationCheckLedger.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class RowSet;
class TFormDM;

namespace nation {

inline const QString kResultEven = QStringLiteral("平");
inline const QString kResultUneven = QStringLiteral("不平");
inline const QString kResultStoreOnly = QStringLiteral("医药机构多");
inline const QString kResultCentreOnly = QStringLiteral("中心多");

// Which comparison a district runs, tested in this order: 黑龙江 the centre's file, 湖北 the
// province queries, 陕西 the groups without clearing type, every other the platform's groups.
enum class DetailProcedure { CentreList, Query, GroupWithoutType, Group };
DetailProcedure DetailProcedureOf(const QString& district);
// 湖北 and 黑龙江 match the centre's rows against the stored ones here (the 48-field list).
bool MatchesHere(const QString& district);

// The 48 fields of the matched list; the platform's result fields (msgid left out for 山西);
// the 44 text fields of the centre's file in 黑龙江.
void SetupDetailColumns(RowSet& list);
void SetupDetailResultColumns(RowSet& list, bool withMessageId);
void SetupCentreListColumns(RowSet& rows);

struct DetailFilter {
    QDate from, to;
    QString department = QStringLiteral("%");
    bool includeCash = true;
    int local = 0;          // 0 all, 1 local, 2 foreign
    QString excludedFlag;   // BS value whose rows stay out of the groups; empty: none
};
// The groups the platform is asked about, with the local/foreign and flag conditions:
// BMBM, RegionCode, PayDept, PayType (Group); without PayType (GroupWithoutType); without BMBM
// (CentreList); RegionCode, MedicalType (Query).
void ReadDetailGroups(TFormDM& dm, const DetailFilter& filter, DetailProcedure procedure, RowSet& groups);

// Appends one row per line of a tab-separated file, the n-th value to the n-th column; an empty
// value stays empty and keeps the later values in place. UTF-8, or GBK when utf8 is false.
// Throws std::runtime_error when the file cannot be read.
void LoadTabFile(const QString& fileName, RowSet& rows, bool utf8);

// "是" for "1", "否" otherwise.
QString RefundFlagText(const QString& flag);
// Every row: stmt_rslt through resultText, refd_setl_flag as its text.
void RewriteResults(RowSet& list, const std::function<QString(const QString& code)>& resultText);

// The stored settlements of the filter's period, department and amount condition (never the
// local/foreign or flag condition) against the centre's rows of the list: "平" when the four
// amounts agree to the cent after the row's sign, "不平" otherwise, a "医药机构多" row for a
// stored settlement the centre lacks, "中心多" for a centre row no stored settlement has.
// repairDates: the matched stored rows take the centre's settlement time, in one transaction
// with the old and new values logged. Returns the number of dates repaired. Throws db::DbError.
int MatchLocalSettlements(TFormDM& dm, const DetailFilter& filter, RowSet& list, bool repairDates);

// For every refund row of the list not "平": the returns of its visit take its settlement id,
// each visit in its own transaction, logged. A failing update is logged and named in failed.
struct RefundRepair {
    int changed = 0;
    QStringList failed;
};
RefundRepair RepairRefundSettlementIds(TFormDM& dm, const RowSet& list);

// The back-fill of a "中心多" row into YB_JSXX (XSD, the last 15 characters of setl_id).
enum class BackFillOutcome { Done, NeedsDepartment, NotCentreOnly, KeyTaken };
struct BackFill {
    BackFillOutcome outcome = BackFillOutcome::Done;
    QString message;  // what the user is told
};
BackFill BackFillSettlement(TFormDM& dm, const RowSet& list, int row, const QString& department);

// ---- Clearing applications ----

// "已申请" for "1", "已撤销" otherwise.
QString ApplicationStatusText(const QString& status);
// At most 100 applications, newest first: the department chosen ("%": those the operator may
// see, every one for the administrator) and those without department. Editable on YB_JSSQ.
void ReadApplications(TFormDM& dm, const QString& department, RowSet& list);

struct Application {
    QString id, clrType, clrYm, clrAppySn, department, isLocal;
    QDate begin, end;
};
// A new application row in its own short transaction (never inside another). A new key when id
// is empty; the key is returned. Throws db::DbError.
QString StoreApplication(TFormDM& dm, const Application& application);
// The application cancelled ("2") by its key. Throws db::DbError.
void MarkApplicationCancelled(TFormDM& dm, const QString& id);
// 湖北's local cancellation: the applied local applications of the month. Throws db::DbError.
int CancelLocalApplicationsOfMonth(TFormDM& dm, const QString& clrYm);

// 陕西's monthly period: the first day 00:00:00 to the last day 23:59:59 of year/month. False
// when the texts are no month.
bool MonthBounds(const QString& year, const QString& month, QString& begin, QString& end);

// Page 4's totals of the local or foreign settlements (湖北).
struct ClearingTotalsFilter {
    QDate from, to;
    QString department = QStringLiteral("%");
    bool includeCash = true;
    bool foreign = false;
};
void SetupClearingTotalsColumns(RowSet& totals);
// Grouped by division, clearing type, medical type and insurance type (and institution when
// foreign), amounts signed by OS; names from the lookups; zero cells empty; "【合计】" last.
void ReadClearingTotals(TFormDM& dm, const ClearingTotalsFilter& filter, const LedgerLookups& lookups, RowSet& totals);

}  // namespace nation
