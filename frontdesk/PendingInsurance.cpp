#include "PendingInsurance.h"

#include "InsuranceJournal.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "session/DMForm.h"

#include <QStringList>

bool TellPendingInsurance(QWidget* owner, TFormDM& dm)
{
    const InsuranceModule* module = dm.Insurance();
    if (!module || !module->SettlesAtCheckout())
        return false;
    QList<QVariantMap> rows;
    try {
        rows = documents::InsuranceJournal::Unreconciled(dm.MainConnection);
    } catch (const db::DbError& e) {
        MsgBox(owner, QStringLiteral("读取未完成的医保结算失败：") + e.message(), QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    if (rows.isEmpty())
        return false;
    QStringList lines;
    for (const QVariantMap& r : rows) {
        const QString kind = r.value(QStringLiteral("DJLX")).toString().trimmed();
        QString line = (kind == documents::insurance_document::SaleReturn ? QStringLiteral("退货单") : QStringLiteral("销售单")) +
                       QLatin1Char('[') + r.value(QStringLiteral("DJID")).toString().trimmed() + QLatin1Char(']');
        const QString number = r.value(QStringLiteral("SettlementNumber")).toString().trimmed();
        if (!number.isEmpty())
            line += QStringLiteral(" 结算号[") + number + QLatin1Char(']');
        lines << line;
    }
    MsgBox(owner,
           QStringLiteral("以下医保结算没有完成，请与医保中心核对：") + QLatin1Char('\r') + lines.join(QLatin1Char('\r')),
           QStringLiteral("提示："), mb::IconWarning);
    return true;
}
