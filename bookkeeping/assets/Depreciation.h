// The month's depreciation of the fixed-asset register without its windows: one FA_Depreciation
// row per asset and month ("yyyymm"), generated from FA_Info, its work entered for the work-load
// method, audited into the assets and taken back. Every step is one transaction that checks its
// own condition inside it, so two workstations never both pass; refusals come back as text for
// the window to show, and nothing here shows a box.
#pragma once

#include "db/Db.h"

#include <QDate>
#include <QString>

class RowSet;

namespace assets {

// "yyyymm" of a year and a month; empty when either is out of range.
QString PeriodOf(int year, int month);

// Holds the month for this transaction: a second generation of it waits until the first is done.
void LockMonth(db::Connection& c, const QString& period);

// Whether the month has rows, and whether they are audited.
int MonthRows(db::Connection& c, const QString& period);
bool MonthAudited(db::Connection& c, const QString& period);
// What the header of the month's depreciation voucher carries in DJID.
QString MonthVoucherMark(const QString& period);
// Whether a voucher of the month exists (one carrying its mark: a number on the rows that another
// voucher has taken since does not count).
bool MonthVouchered(db::Connection& c, const QString& period);

// Generates the month's rows of the assets in the register, with a method, entered before the
// month and not yet through their life from entry. The straight-line row takes one period and
// its amount, never going below the residual and reaching it in the life's last period; a
// work-load row waits for its work. A month that has rows is refused with its message.
QString GenerateMonth(db::Connection& c, const QString& period, const QDate& sessionDate);

// Deletes the whole month, or one asset's row of it; an audited month is refused.
QString DeleteMonth(db::Connection& c, const QString& period);
QString DeleteRow(db::Connection& c, const QString& period, const QString& faCode);

// The figures a work-load row takes from its month's work (row sets of FA_Depreciation).
void ApplyWork(RowSet& rows, int row, const QVariant& work);

// Audits every row of the month into its asset (periods or work, depreciation, net value from the
// asset's own original value), or takes that back exactly; a month already in that state, or one
// whose voucher exists, is refused with its message.
QString AuditMonth(db::Connection& c, const QString& period, const QString& operatorName);
QString UnauditMonth(db::Connection& c, const QString& period);

inline const QString kGenerated = QStringLiteral("本期折旧已经生成，不能再生成！");
inline const QString kAuditedNoDelete = QStringLiteral("本期固定资产折旧记录已审核，不能删除！");
inline const QString kRowAuditedNoDelete = QStringLiteral("当前行固定资产折旧记录已审核，不能删除！");
inline const QString kAuditedTwice = QStringLiteral("本期固定资产折旧记录已审核，不能重复审核！");
inline const QString kNotAudited = QStringLiteral("本期固定资产折旧记录还没有审核，不能取消审核！");
inline const QString kAuditedNoEdit = QStringLiteral("本期固定资产折旧记录已审核，不能修改！");
inline const QString kVouchered = QStringLiteral("本期固定资产折旧记录已经生成凭证，不能取消审核！");

}  // namespace assets
