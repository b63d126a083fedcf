/*
 * Carries out actions the stock reports share: opening the replenishment and ledger windows,
 * deleting rows with no stock, and supplying amount totals to the print. Windows are created by
 * registered name, so their types are not needed here, and an opener stops when Require refuses
 * the name.
 */
#include "StockRowActions.h"

#include "StockSummary.h"
#include "base/DateHelpers.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDialog>

namespace reports {

namespace {
const QString kHint = QStringLiteral("提示：");
}

void OpenReplenishmentRequest(TFormDM& dm, QWidget* owner)
{
    const QString window = QStringLiteral("TFormXS_BHD");
    if (!WindowRegistry::Require(window, QStringLiteral("销售补货单"), owner))
        return;
    const QString key = QStringLiteral("ID_BHD");
    // The id stored by the previous call is handed to the window, and the one it ends on is stored
    // for the next.
    const QString id = dm.IniDefault->ReadString(QStringLiteral("XSD"), key, QString());
    QWidget* w = WindowRegistry::Create(window, owner, {id, QString()});
    auto* d = qobject_cast<QDialog*>(w);
    // A window that is not a QDialog is shown through the registry, and no id is stored for it.
    if (!d) {
        WindowRegistry::ShowModal(w);
        return;
    }
    d->exec();
    // CurrentID has to be read before the dialog is deleted.
    dm.IniDefault->WriteString(QStringLiteral("XSD"), key, d->property("CurrentID").toString());
    delete d;
}

void PurgeEmptyStockAsked(TFormDM& dm, QWidget* owner, const SqlFilter& departments)
{
    // A true result ends the action, before the question is asked.
    if (CheckOtherRight(dm, owner, QStringLiteral("KCTZ")))
        return;
    // The second button, No, is the default, so a bare Enter deletes nothing.
    if (MsgBox(owner, QStringLiteral("您确信要删除库存数量为零的药品吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    try {
        PurgeEmptyStockRows(dm.MainConnection, departments);
    } catch (const db::DbError& e) {
        ShowErrorBox(owner, e.message());
        return;
    }
    MsgBox(owner, QStringLiteral("删除成功！"), kHint, mb::Ok | mb::IconInformation);
}

void OpenLedgerFor(TFormDM& dm, QWidget* owner, const QString& department, const QString& warehouse,
                   const QString& drugCode, const QString& batch)
{
    const QString ledger = QStringLiteral("TFormCX_TZ");
    if (!WindowRegistry::Require(ledger, QStringLiteral("药品进销存台帐"), owner))
        return;
    QDate from, to;
    DateHelpers::PresetRange(QStringLiteral("本月"), dm.SessionDate, from, to);
    // The main form becomes the window's owner; the calling report serves only for the Require
    // check.
    QWidget* w = WindowRegistry::Create(ledger, dm.MainForm,
                                        {department, warehouse, DateHelpers::FormatDateDash(QDateTime(from, {})),
                                         DateHelpers::FormatDateDash(QDateTime(to, {})), drugCode, batch});
    if (!w)
        return;
    w->show();
    dm.ActivateChildTab(w);
    QApplication::processEvents();
}

// A hidden cost total is answered with an empty string, not nullopt, so the name counts as known
// and prints blank.
std::optional<QVariant> StockTotalValue(const TFormDM& dm, const QString& name, const StockAmountTotals& totals)
{
    if (name == u"库存合计")
        // The value at cost prints for those who may see costs only.
        return dm.Settings.HideCost ? QVariant(QString()) : QVariant(totals.KCJE);
    if (name == u"批发合计")
        return totals.PFJE;
    if (name == u"零售合计")
        return totals.LSJE;
    if (name == u"会员合计")
        return totals.HYJE;
    return std::nullopt;
}

}  // namespace reports
