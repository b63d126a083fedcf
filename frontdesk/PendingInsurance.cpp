/*
 * Reads the pending rows from the insurance journal, words each one and asks the operator about
 * the sales. A database error in reading or in marking a row becomes a message here, and the loop
 * then goes on with the next row.
 */
#include "PendingInsurance.h"

#include "InsuranceJournal.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"

namespace {

const QString kHint = QStringLiteral("提示：");

// Null and blank both come out as an empty string, so the callers need only one isEmpty test.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString describe(const QVariantMap& r, bool sale)
{
    // Number and person are left out when empty; the amount is there in each line, a null part
    // counting as 0: TCZF 80 and GRZF 12.5 give 医保金额[92.50].
    QString line = (sale ? QStringLiteral("销售单") : QStringLiteral("退货单")) + QLatin1Char('[') +
                   text(r.value(QStringLiteral("DJID"))) + QLatin1Char(']');
    const QString number = text(r.value(QStringLiteral("SettlementNumber")));
    if (!number.isEmpty())
        line += QStringLiteral(" 结算号[") + number + QLatin1Char(']');
    const QString person = text(r.value(QStringLiteral("PersonName")));
    if (!person.isEmpty())
        line += QStringLiteral(" 参保人[") + person + QLatin1Char(']');
    const double insured = r.value(QStringLiteral("TCZF")).toDouble() + r.value(QStringLiteral("GRZF")).toDouble();
    return line + QStringLiteral(" 医保金额[") + QString::number(insured, 'f', 2) + QLatin1Char(']');
}

}  // namespace

bool TellPendingInsurance(QWidget* owner, TFormDM& dm)
{
    InsuranceModule* module = dm.Insurance();
    if (!module || !module->SettlesAtCheckout())
        return false;
    QList<QVariantMap> rows;
    try {
        rows = documents::InsuranceJournal::Unreconciled(dm.MainConnection);
    } catch (const db::DbError& e) {
        MsgBox(owner, QStringLiteral("读取未完成的医保结算失败：") + e.message(), kHint, mb::IconWarning);
        return false;
    }
    for (const QVariantMap& r : rows) {
        const QString kind = text(r.value(QStringLiteral("DJLX")));
        // Only SaleReturn counts as a return; a row of another kind, or with none, is worded and
        // offered as a sale.
        const bool sale = kind != documents::insurance_document::SaleReturn;
        const QString line = QStringLiteral("未完成的医保结算：\r") + describe(r, sale);
        if (!sale) {
            MsgBox(owner, line + QStringLiteral("\r请与医保中心核对！"), kHint, mb::IconWarning);
            continue;
        }
        // No is the preselected button, so an Enter pressed without reading leaves the settlement
        // alone.
        if (MsgBox(owner, line + QStringLiteral("\r是否在医保中心撤销这笔结算？"), kHint,
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
            continue;  // kept: listed again at the next start
        // The insurer goes first: the journal row is marked reversed only once the module reports
        // the settlement undone.
        if (!module->CancelCheckout(owner, r))
            continue;  // the module told why; the row stays pending
        RowSet record(dm.MainConnection);
        documents::InsuranceJournal journal(record, kind, text(r.value(QStringLiteral("DJID"))));
        try {
            journal.Reversed();
        } catch (const db::DbError& e) {
            MsgBox(owner, e.message(), kHint, mb::IconWarning);
        }
    }
    return !rows.isEmpty();
}
