// The state of one till sale window that the till's rules share beside its datasets: the sale and
// its prescription, the dose count and whole-sale discount, who buys at what prices, the cards and
// vouchers of the checkout, and the options and rights read when the window was made. No window:
// the till sale window owns one and the later till steps (lines, checks, posting, payment, held
// sales) read and write it under these names.
#pragma once

#include "SalesPromotions.h"

#include <QString>

namespace till {

struct TillOptions {
    bool autoNumber = true;          // [POS] DH: new sale numbers are drawn without asking
    bool openDrawer = false;         // [POS] QX: the cash drawer opens after posting
    bool printReceipt = false;       // [POS] DY: the ticket prints after posting
    bool addToLine = false;          // [POS] LJ: a medicine entered again adds to its line
    bool salespersonRequired = false;// [POS] BX: every sale names its salesperson
    bool autoPrescription = false;   // [GSP] GenerateCFD_QT
};

// True where the right is missing.
struct TillDeniedRights {
    bool lowPrice = false;     // CanLowPrice: selling below cost is refused, not asked
    bool deleteLine = false;   // POS_DeleteYP: lines holding a medicine stay
    bool arrears = false;      // POS_AllowArrears: the posting takes no credit
    bool seeStock = false;     // POS_SEE_KCSL
    bool changeSalesperson = false;  // POS_ChangeYYY
    bool priceChange = false;  // SJTZ
};

using sales::StoreWideDiscount;

struct TillState {
    bool newSale = false;
    QString saleNumber;
    QString prescriptionNumber;
    double prescriptionRatio = 0;  // BL of the linked prescription
    bool recalculate = true;       // the line-recalculation guard
    double doses = 1;              // FS
    double wholeSaleDiscount = 100;  // ZDZK
    QString defaultSaleType = QStringLiteral("零售");
    QString lastDepartment;        // chosen last in this window: the next new sale's
    QString customerPriceColumn = QStringLiteral("LSJ");
    QString stockDepartment;
    bool member = false;
    bool doublePoints = false;
    StoreWideDiscount storeWide;
    QString memberCard;
    QString voucherNumbers;
    QString couponCode;
    QString customerScope;         // JYFW of the customer
    QString defaultMethod, defaultMethodName;  // [Public] JSFS and its name
    TillOptions options;
    TillDeniedRights denied;
};

}  // namespace till
