// The checkout payment dialog of the sales windows: a thin window over CheckoutPayment. The grid
// shows the caller's settlement lines; typed amounts, points, reset, OK and closing go through the
// checkout, which edits the caller's sets in memory and saves nothing.
#pragma once

#include "CheckoutInsurance.h"
#include "CheckoutPayment.h"
#include "CheckoutVouchers.h"
#include "ScanPayment.h"
#include "lists/CheckoutTotals.h"

#include <QDialog>
#include <QMetaType>
#include <functional>
#include <memory>

class DataGrid;
namespace settlement {
class KeyPreview;
}
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class RowSet;
class RowSetModel;

class TFormAssignJE2 : public QDialog {
    Q_OBJECT
public:
    // options: the till's GG_XTBL row (till mode), or null for the back office. lines and
    // traceCodes go to the insurance interface; insurance is the sale's YB_JSXX set, which the
    // insurance payment fills (and journals, for an interface that settles at once).
    TFormAssignJE2(QWidget* owner, RowSet& header, RowSet* lines, RowSet& settlement, RowSet* traceCodes,
                   RowSet* insurance, const RowSet& methods, const RowSet* options, settlement::CheckoutSettings settings,
                   settlement::CheckoutPayment::TotalsCallback onTotals = {});
    ~TFormAssignJE2() override;

    // Set before the dialog is shown.
    bool IsMember = false;
    double RemainingPoints = 0;
    double NonDiscountAmount = 0;
    // The till's voucher rules and coupon service; unset: the voucher row is a plain row.
    CheckoutVoucherServices VoucherServices;
    // Where the scan payments journal and find Paxlo (the data module's, when there is one).
    settlement::ScanContext ScanPayments;

    // The payments of the till that other windows supply; null: the button does nothing.
    std::function<void(TFormAssignJE2&)> onWxPay, onAliPay, onVoucher;

    void btOKClick();
    void btResetClick();
    void btExchangeClick();
    // F4 at the till: the insurance payment over the data module's interface and insured person.
    void btMedicareClick();
    // F7 at the till: a paper voucher number or the sale's WeChat coupon.
    void btVoucherClick();
    // F5 and F6 at the till: a WeChat or Alipay payment through Paxlo.
    void btWxPayClick();
    void btAliPayClick();
    // The voucher side once the dialog opened at the till (null before, or at the back office).
    settlement::CheckoutVouchers* vouchers() { return vouchers_.get(); }

    settlement::CheckoutPayment& payment() { return payment_; }
    bool tillMode() const { return till_; }
    // After the rows were changed behind the grid's back: the grid, footer and totals again.
    void RowsChanged();

    QLabel* PanelMessage;
    DataGrid* DBGridEh1;
    QLabel* FooterOwed;  // the grid has one footer row: what is still owed is shown under it
    QWidget* PanelLargerFont;
    QLineEdit* edYJS;
    QLineEdit* edSK;
    QLineEdit* edWJS;
    QLineEdit* edZL;
    QPushButton* btOK;
    QPushButton* btReset;
    QPushButton* btExchange;
    QPushButton* btMedicare;
    QPushButton* btWxPay;
    QPushButton* btAliPay;
    QPushButton* btVoucher;
    QPushButton* btCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void scanPay(settlement::paxlo::Method method);
    void showTotals();
    void showCurrentRow();
    bool keyPreview(QKeyEvent* key, QObject* receiver);
    void enterInGrid();
    void focusReceived();
    int column(const char* field) const;

    RowSet& header_;
    RowSet& settlement_;
    bool till_;
    settlement::CheckoutPayment::TotalsCallback onTotals_;
    settlement::CheckoutPayment payment_;
    std::unique_ptr<settlement::CheckoutInsurance> insurance_;
    const RowSet* options_;
    std::unique_ptr<settlement::CheckoutVouchers> vouchers_;
    RowSetModel* model_;
    bool shown_ = false;
    settlement::KeyPreview* keys_;
    bool closed_ = false;
    bool refused_ = false;  // the last typed amount was refused
    int shownRows_ = -1;
    int enterColumn_ = -1;  // the column of a cursor that stands behind the last line
};

namespace settlement {

// What a sales window hands to the checkout dialog; the sets stay the caller's.
struct CheckoutRequest {
    RowSet* header = nullptr;
    RowSet* lines = nullptr;
    RowSet* settlement = nullptr;
    RowSet* traceCodes = nullptr;
    RowSet* insurance = nullptr;
    RowSet* methods = nullptr;
    RowSet* options = nullptr;  // the till's GG_XTBL row; null: the back office
    bool isMember = false;
    double remainingPoints = 0;
    double nonDiscountAmount = 0;
    CheckoutPayment::TotalsCallback onTotals;
};

// Runs the registered checkout dialog; true when it closed with OK (false also without the window).
bool PayAtCheckout(QWidget* owner, const CheckoutRequest& request);

void RegisterCheckoutPayment();

}  // namespace settlement

