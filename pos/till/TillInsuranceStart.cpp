/*
 * Reads the journal's unreconciled settlements once and puts them all into a single warning, so
 * the cashier has one message to close however many there are.
 */
#include "TillInsuranceStart.h"

#include "InsuranceJournal.h"

#include "base/LogUtils.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"

namespace till {

void TellUnreconciledSettlements(QWidget* owner, TFormDM& dm)
{
    InsuranceModule* module = dm.Insurance();
    // With no module, or one that does not settle at the checkout, the journal is not even read.
    if (!module || !module->SettlesAtCheckout())
        return;
    QList<QVariantMap> rows;
    try {
        rows = documents::InsuranceJournal::Unreconciled(dm.MainConnection);
    } catch (const db::DbError& e) {
        WriteDebugLog(QStringLiteral("医保结算核对"), e.message());
        return;
    }
    if (rows.isEmpty())
        return;
    QString text = QStringLiteral("以下医保结算没有对应的已审核单据，请与医保中心核对后撤销：");
    for (const QVariantMap& r : rows) {
        const QString kind = r.value(QStringLiteral("DJLX")).toString().trimmed();
        const QString name = r.value(QStringLiteral("PersonName")).toString().trimmed();
        // An entry is kind, number and, when there is one, a space and the name; any DJLX other
        // than SaleReturn is shown as a sale.
        text += u'\r' +
                (kind == documents::insurance_document::SaleReturn ? QStringLiteral("退货单") : QStringLiteral("销售单")) +
                r.value(QStringLiteral("DJID")).toString().trimmed() + (name.isEmpty() ? QString() : u' ' + name);
    }
    MsgBox(owner, text, QStringLiteral("提示："), mb::IconWarning);
}

}  // namespace till
