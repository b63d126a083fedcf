// The two vouchers of the fixed assets without their windows. The change voucher books the asset
// side of an addition or a reduction (number digit "4"), kept up to date with the card until it is
// approved; the depreciation voucher books an audited month (digit "5") and is kept only when the
// accountant approves it in the voucher dialog. Each write is one transaction; the dialog itself
// is the caller's, shown after the commit.
#pragma once

#include "db/Db.h"

#include <QDate>
#include <QString>

namespace assets {

// Who makes a voucher, and on which day (the session's).
struct VoucherMaker {
    QDate sessionDate;
    QString operatorCode;
    QString operatorName;
};

// The change row of the asset (its ChangeType, as "增加:购入" or "减少:出售") into its voucher:
// the number it has or a new one, the header when missing, and while not approved the date and
// the asset-side lines (matched by account, updated or appended, never deleted). An addition
// debits the fixed asset and credits the depreciation taken over; a reduction the reverse. The
// voucher's number comes back. db::DbError leaves nothing written.
QString MakeChangeVoucher(db::Connection& c, const QString& faCode, const QString& changeType, const VoucherMaker& maker);

// The month's voucher: one debit per row on its expense account, then one credit per row on its
// accumulated-depreciation account, in the rows' order, every row included. Its header carries the
// month's mark (MonthVoucherMark), so that while it exists, open in a dialog or approved, a second
// voucher and the audit's undoing are refused. A refusal (also for a month without rows) comes
// back as its message and 'number' stays empty.
QString MakeDepreciationVoucher(db::Connection& c, const QString& period, const VoucherMaker& maker, QString& number);
// After the voucher dialog: an approved voucher's number goes onto every row of the month (true)
// while the month is audited and no other voucher of it is on the rows, else 'refusal' gets the
// message and the voucher stays as it is (false); one not approved is deleted, header and lines,
// so its number is free again (false, no refusal).
bool SettleDepreciationVoucher(db::Connection& c, const QString& period, const QString& number,
                               QString* refusal = nullptr);

inline const QString kVoucherUnaudited = QStringLiteral("本期固定资产折旧记录还没有审核，不能生成凭证！");
inline const QString kVoucherTwice = QStringLiteral("本期固定资产折旧记录已生成凭证，不能重复生成凭证！");
inline const QString kDepreciationSummary = QStringLiteral("计提固定资产折旧");

}  // namespace assets
