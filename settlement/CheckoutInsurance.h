// The insurance payment of a checkout (F4 at the till), without a window: the configured
// interface tells how much of the sale the insurance pays; the sale's YB_JSXX record gets the
// person, the visit and every share; the insurance line receives the insured amount and the cash
// line the person's cash share. The QR-code payment runs the window "TFormYB_Qrcode" through the
// picker registry (header and lines as its sets); a vendor's module answers in one call.
//
// A module whose call may move money at the insurer (SettlesAtCheckout) is journaled: the record
// is committed as pending before the call and completed after it (documents::InsuranceJournal).
// Money moved at the insurer is undone (CancelCheckout) when the sale is abandoned, and a second
// payment is refused meanwhile. A settling call whose answer was lost (insurance::LostAnswer, or
// CheckoutSettlement::unknown from a module that tells it itself) leaves the row pending and
// refuses a second payment: only reconciliation can tell what happened. Boxes and insurance calls
// happen outside any transaction. GUI
// thread only.
#pragma once

#include "CheckoutPayment.h"
#include "InsuranceJournal.h"
#include "session/InsuranceModules.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class QWidget;
class RowSet;

namespace settlement {

// What the payment needs of the session (the dialog fills it from the data module).
struct CheckoutInsuranceContext {
    QString vendor;    // [YB] InterfaceType
    QString district;  // [YB] District
    InsuranceModule* module = nullptr;
    InsuredPerson* person = nullptr;   // the insured person last read
    std::function<bool()> configured;  // tells the user when no interface is configured
    std::function<bool()> readCard;    // a silent card reading (mode 2) into the person
};

class CheckoutInsurance {
public:
    // payment: the checkout over the sale's header and settlement lines (opened); lines and
    // traceCodes: the sale's XSD_MX and JG_JGDTB rows, or null; record: its YB_JSXX rows (the
    // checkout's insurance set), or null.
    CheckoutInsurance(QWidget* owner, CheckoutPayment& payment, const RowSet* lines, const RowSet* traceCodes,
                      CheckoutInsuranceContext context);

    // F4. Refused (told) while a settlement at the insurer stands, when no interface is configured
    // or no insurance method is among the lines; nothing changes either when a card reading, the
    // QR code or the interface is refused, or when the interface only uploaded the sale. Otherwise
    // the record is filled (a value it cannot hold: the record discarded, the error told and a
    // settlement at the insurer undone) and the lines paid. True when the lines were paid.
    bool Pay();
    // The sale is abandoned (reset, closing without OK): a settlement made at the insurer is
    // undone once; when the module cannot undo it, it stands (a second payment stays refused).
    void Abandon();
    bool settledAtVendor() const { return settled_; }

private:
    // The record's columns of this payment, in the order they are written.
    QList<QPair<QString, QVariant>> recordValues(const CheckoutSettlement& result) const;
    // Writes them into the record set's row (made when there is none); the error text when one
    // does not fit.
    QString fill(const QList<QPair<QString, QVariant>>& values);
    void warn(const QString& text) const;
    void tellError(const QString& text) const;

    QWidget* owner_;
    CheckoutPayment& payment_;
    const RowSet* lines_;
    const RowSet* traceCodes_;
    CheckoutInsuranceContext context_;
    std::unique_ptr<RowSet> noLines_;  // handed to the interface when the caller has no lines
    bool settled_ = false;
    // The settling call's answer was lost: the insurer may hold it, so no second payment.
    bool unknown_ = false;
    QVariantMap settledRecord_;  // what CancelCheckout is given
    std::unique_ptr<documents::InsuranceJournal> journal_;
};

}  // namespace settlement
