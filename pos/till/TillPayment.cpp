// The payment, the customer display and the spoken amounts of the till sale window.
#include "TillPayment.h"
#include "session/OperatorPasswords.h"

#include "XS_XSD_POSForm.h"

#include "CustomerDisplay.h"
#include "SpokenAmount.h"

#include "db/RowSet.h"
#include "devices/Ports.h"
#include "docs/Rounding.h"
#include "lists/CheckoutTotals.h"
#include "lists/CheckoutVouchers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "vouchers/VoucherRules.h"
#include "wx/WxCard.h"

#include <QCheckBox>
#include <QLabel>

namespace till {

// With no lines the amount is 0, and a line with an empty DZ counts as one without discount. For
// example, lines of JE 30 with DZ "T", 12 with DZ empty and 8 with DZ "F" give 20.
double NonDiscountAmount(const RowSet& lines)
{
    double amount = 0;
    for (int r = 0; r < lines.count(); ++r)
        if (!lines.value(r, QStringLiteral("DZ")).toString().trimmed().startsWith(u'T', Qt::CaseInsensitive))
            amount += lines.value(r, QStringLiteral("JE")).toDouble();
    return amount;
}

// The display object is made at the first opening and kept, with the port map read at that moment;
// the type and port are read from the settings at each opening.
void TTillSaleFrame::OpenDisplay()
{
    if (!display_)
        display_ = std::make_unique<devices::CustomerDisplay>(
            std::make_unique<devices::SerialDisplayPort>(PortMap::FromSettings(dm_.IniDefault.get())));
    display_->Open(this, dm_.Settings.GXType, dm_.Settings.GXPort);
}

// Does nothing until OpenDisplay has made the display, so callers need not ask whether the till
// has one.
void TTillSaleFrame::ShowOnDisplay(int mode, double value)
{
    if (display_)
        display_->Show(mode, value);
}

void TTillSaleFrame::CloseDisplay()
{
    if (display_)
        display_->Close();
}

CheckoutVoucherServices TTillSaleFrame::VoucherServices()
{
    CheckoutVoucherServices services;
    // Read once per payment and copied into the callback below, so the allowance is worked out on
    // the same thresholds however often the base changes. Vouchers, by contrast, are checked
    // against the database at each call.
    const vouchers::Thresholds rows = vouchers::ReadThresholds(dm_.MainConnection);
    services.allowance = [rows](double base) {
        const vouchers::CheckoutAllowance a = vouchers::AllowanceAtCheckout(rows, base);
        return CheckoutVoucherAllowance{a.tierDefined, a.threshold, a.allowed, a.reached, a.next};
    };
    // The callbacks are copied into the request and outlive this function, so they take the
    // pointer by value, not a local reference.
    TFormDM* dm = &dm_;
    services.checkVoucher = [dm](const QString& number) {
        const vouchers::VoucherCheck c = vouchers::CheckVoucher(dm->MainConnection, number, dm->SessionDate);
        return CheckoutVoucherCheck{c.accepted, c.value, c.message};
    };
    services.couponValue = [](const QString& code, double& value) { return wx::GetWxCardValue(code, value); };
    return services;
}

// True only when the checkout was confirmed. Nothing is saved here: PostSale goes on to SaveSale
// after a true, and stops at a false.
bool TTillSaleFrame::TakePayment()
{
    // A scan payment's journal names the sale: its number is drawn first.
    if (!doc_->isOpen() || !doc_->DrawNumber(this))
        return false;
    const bool speak = CheckBox_Sound->isChecked();
    if (speak)
        devices::SpeakAmount(QStringLiteral("总计"), doc_->headerValue(QStringLiteral("YJS")).toDouble());

    // The request holds this row set by address, so it must live until the checkout has closed.
    RowSet options(dm_.MainConnection);
    options.Open(OperatorPasswords::SelectReadable(dm_.MainConnection, QStringLiteral("GG_XTBL")) + dm_.MainConnection.dialect().limit(1));
    const bool member = state().member;
    const double points = member && customer() ? customer()->customer().value(QStringLiteral("SYJF")).toDouble() : 0;
    Pickers::Request request;
    // The sets go without names, so their order matters: side(2) stands before side(1).
    request.sets = {&doc_->header(), &doc_->lines(), &doc_->side(0), &doc_->side(2), &doc_->side(1), &methods(), &options};
    const CheckoutTotalsCallback onTotals = [this](int mode, double value) { ShowOnDisplay(mode, value); };
    // The checkout sits over the till's own window: owned by the main window, it would raise that
    // over the till.
    QObject* owner = window();
    request.args = {{QStringLiteral("owner"), QVariant::fromValue(owner)},
                    {QStringLiteral("IsMember"), member},
                    {QStringLiteral("NonDiscountAmount"), Totals.nonDiscountAmount},
                    {QStringLiteral("RemainingPoints"), points},
                    {QStringLiteral("OnTotals"), QVariant::fromValue(onTotals)}};
    request.args.insert(QStringLiteral("VoucherServices"), QVariant::fromValue(VoucherServices()));
    const bool paid = Pickers::Run(QStringLiteral("TFormAssignJE2"), request);
    // Settled at the insurer or undone by the dialog: what leaving the sale must give back.
    keepCheckoutSettlement();
    // Shown before the result is looked at, because the checkout works on the sale's own row sets
    // and a cancelled one may have changed them too.
    showAmounts();
    if (!paid)
        return false;

    stGRZHYE->setText(FloatToGeneralText(dm_.InsuredPerson.AccountBalance));
    // Read back from the header, which the checkout was given to fill.
    const double received = doc_->headerValue(QStringLiteral("SK")).toDouble();
    const double change = doc_->headerValue(QStringLiteral("ZL")).toDouble();
    ShowOnDisplay(devices::display_mode::Change, change);
    if (speak) {
        devices::SpeakAmount(QStringLiteral("收款"), received);
        devices::SpeakAmount(QStringLiteral("找零"), change);
    }
    return true;
}

// The payment alone: the result is dropped, and neither a save nor a posting follows.
void TTillSaleFrame::SettleSale() { TakePayment(); }

}  // namespace till
