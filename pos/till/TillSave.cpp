// The till sale window's checks and save: the window's side of TillChecks.h and the one way a
// till sale reaches the database before its posting.
#include "XS_XSD_POSForm.h"

#include "KindChecksSuspended.h"
#include "TillChecks.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDateEdit>

namespace till {

namespace {

TillCheckOptions checkOptions(TFormDM& dm, const TillState& state)
{
    TillCheckOptions o;
    o.mayChangeDate = !CheckOtherRight(dm, nullptr, QStringLiteral("ChangeBillRQ"));
    o.traceCodesRequired = dm.Settings.JG_NEED;
    o.askBelowCost = dm.Settings.TS_AUTO;
    o.mayBelowCost = !state.denied.lowPrice;
    o.autoReceiptBatch = dm.Settings.RKPH_Auto;
    o.pointsPerCash = dm.Settings.DX;
    o.amountPerPoint = dm.Settings.JF;
    o.vouchersEarnPoints = dm.Settings.DJQ_JF;
    o.amountDecimals = dm.Settings.AmountDecimals;
    o.pointsDecimals = dm.Settings.PointsDecimals;
    return o;
}


}  // namespace

QDateTime TTillSaleFrame::PickerDateTime() const { return QDateTime(DateRQ->date(), DateRQ->time()); }

void TTillSaleFrame::writeHeaderDate()
{
    // RQ is CheckHeader's (server time or the picker's): the frame's day-only date would move a
    // sale opened before midnight back to that day when the posting saves without the checks.
    if (!db::toDateTime(doc_->headerValue(QStringLiteral("RQ"))).isValid())
        doc_->setHeaderValue(QStringLiteral("RQ"), PickerDateTime());
}

bool TTillSaleFrame::CheckHeader()
{
    if (!doc_->isOpen())
        return false;
    writeHeader();
    const QString focus = CheckTillHeader(*doc_, PickerDateTime(), checkOptions(dm_, state_), this);
    if (focus.isEmpty())
        return true;
    focusHeaderField(focus);
    return false;
}

bool TTillSaleFrame::CheckLines()
{
    if (!doc_->isOpen())
        return false;
    grid_->commitEdit();
    const TillLinesResult r = CheckTillLines(*doc_, PickerDateTime(), PrescriptionId, checkOptions(dm_, state_), this);
    linesReset();
    if (r.row >= 0)
        setCurrentLine(r.row);
    return r.ok;
}

bool TTillSaleFrame::CheckSettlement()
{
    if (!doc_->isOpen())
        return false;
    const TillPointsBase base{rules().sums.pointsBaseAmount, rules().sums.rulePoints};
    return CheckTillSettlement(*doc_, state(), base, checkOptions(dm_, state_), this);
}

bool TTillSaleFrame::SaveSale(bool skipChecks)
{
    // An approved sale is the posting's; nothing of it is written here.
    if (!doc_->isOpen() || doc_->approved())
        return false;
    Operation op(this, QStringLiteral("保存失败！"));
    writeHeader();
    if (doc_->StateChanged(this))
        return false;
    if (!skipChecks && (!CheckHeader() || !CheckLines()))
        return false;
    if (!CheckSettlement())
        return false;
    DocResult saved;
    {
        KindChecksSuspended suspended(doc_->kind());
        saved = doc_->Save(GoodsDocument::SaveMode::Print, this);
    }
    linesReset();
    refreshControls();
    return saved.ok;
}

void TTillSaleFrame::ManagerSignOff()
{
    if (!SaveSale(false))
        return;
    const QString signOff = QStringLiteral("TFormXS_QDYH");
    if (WindowRegistry::Require(signOff, QStringLiteral("店长签单优惠"), this))
        WindowRegistry::ShowModal(WindowRegistry::Create(signOff, qApp->activeWindow(), {doc_->currentId(), StockDept}));
    reload();
    CalcTotal();
    linesReset();
}

}  // namespace till
