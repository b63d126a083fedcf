// The customer of a sales delivery note (XSD), return (XTD) or order (XDD): found from a typed
// text or a code a routine chose, tested (purchaser certificates, overdue debts), copied into the
// header, its balances shown, the price level its lines sell at worked out, and every line
// repriced at that level. No window: the sales window calls these, shows the state and refreshes
// its controls after. Every message is shown outside any transaction.
//
// Promises: a typed text that finds no customer, and a customer that a check refuses, leave the
// header, the lines and this state as they were (the state keeps the header's customer, never
// the refused one); the lines are repriced with the calculation guard off and the guard is on
// again afterwards, also when a read fails; the document's totals are summed once, at the end.
#pragma once

#include "GoodsDocument.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;
class TFormDM;

namespace sales {

// The walk-in customer "40001" "零散客户" (DWLX 4, owning department dept): inserted when
// missing (a second till's insert gives way to the first one's row), then read; empty when
// it cannot be read.
QVariantMap MakeWalkInCustomer(db::Connection& conn, const QString& dept);

class SalesCustomer {
public:
    enum class Outcome {
        Nothing,   // empty text, no open or an approved document, another kind, or no walk-in customer
        NotFound,  // typed text that matches no customer: told "无符合条件的客户！"
        Refused,   // a certificate check or the overdue list stopped the sale (the check has told why)
        Entered,   // the customer taken (or the state refreshed): header, balances, price level, lines
    };
    struct Result {
        Outcome outcome = Outcome::Nothing;
        // The header column the window focuses ("DWBM" after NotFound, Refused, or a typed text
        // whose pick list was closed without choosing); empty: none.
        QString focusField;
        // The member card number of the note is to be cleared (XSD and XTD: every entry that
        // searched, refused or not).
        bool clearCard = false;
    };

    SalesCustomer(TFormDM& dm, GoodsDocument& doc, QWidget* owner);

    // The customer code box's entry: typed true for what the user typed (code, or initials,
    // telephone or mobile containing it), false for a code a routine chose (the default customer,
    // the picker, the member card, the last-price box). A code chosen that names nobody gives the
    // delivery note the walk-in customer (the first ordinary customer by code, else "40001"
    // "零散客户" made for it), the other kinds nothing. The refresh word (refreshWord()) skips
    // search and header copy. The header may get another BMBM: the window follows the department.
    // XDD: the window refreshes the line's sales history after Entered.
    Result EnterCustomer(const QString& text, bool typed);
    // EnterCustomer with the refresh word: balances, price level and line prices of the header's
    // customer (after a change of the sale type LX).
    Result Refresh() { return EnterCustomer(refreshWord(), false); }
    // The search button: the partner picker (customers), its code entered as not typed.
    Result PickCustomer();
    // A stored document was loaded: the header's customer into the state, its balances and price
    // level; the lines keep their prices.
    void CustomerLoaded();
    // The consumption-history button: the customer's history; XSD without a customer is told
    // "请先填写[客户]！", XTD says nothing; XDD has none.
    void ShowConsumption();

    // The steps EnterCustomer runs, for the window's own callers (the department change runs
    // ApplyPriceLevel after it loaded the whole-store discount).
    void ShowBalances();
    void ApplyPriceLevel();
    void RepriceLines();

    // "Recalculate" (XSD, XTD) or "Calculate" (XDD).
    QString refreshWord() const;

    // The note's customer when no code names one: the first ordinary customer (DWLX 4) by code,
    // else "40001" made for it; empty when it cannot be read.
    QVariantMap walkInCustomer();

    // The state other sales rules read. customer: the BM_WLDW row taken (upper-case column names),
    // empty for none; member and doublePoints (DWLX 3, SB_FLAG "T") are set for XSD and XTD only;
    // scope (JYFW) for XSD and XDD.
    const QVariantMap& customer() const { return customer_; }
    bool member = false;
    bool doublePoints = false;
    QString scope;
    // The BM_YP price column the customer buys at and the level discount (percent, 100 = none).
    QString priceColumn = QStringLiteral("LSJ");
    double levelDiscount = 100;
    // The whole-store discount and whether it is for members only (the department's promotion
    // sets them; XSD's price level reads them).
    double storeDiscount = 100;
    bool storeDiscountMembersOnly = false;
    // The balance texts to show: advance received, receivable, payable (empty: nothing shown).
    QString advanceText, receivableText, payableText;

    // Set by the window before an entry. doses: the note's FS (XSD, XTD); lastPrice: the box
    // "使用当前客户最近一次购买价格" (XSD, XTD).
    double doses = 1;
    bool lastPrice = false;
    // The customer brings its owning department and handler into the header (the till keeps
    // the cashier's own).
    bool copiesDepartment = true;
    // The document's date for certificates and promotions; the header's RQ (else the session
    // day) without one.
    std::function<QDate()> documentDate;
    // XSD: the gift promotions of a repriced line that is no gift line (the guard is off).
    std::function<void(int row)> applyGifts;
    // The totals after the repricing; doc.Totals without one.
    std::function<void()> totals;

private:
    QString kind() const { return doc_.kind().K; }
    bool isNote() const { return kind() == QLatin1String("XSD"); }
    bool isReturn() const { return kind() == QLatin1String("XTD"); }
    bool isOrder() const { return kind() == QLatin1String("XDD"); }
    QDate date() const;
    // The state's customer made the header's DWBM when it is another (a new or loaded document).
    void followHeader();
    // The matches of the text (empty for none); the walk-in customer for the note's routine codes.
    QVariantMap find(const QString& text, bool typed, Result& result);
    // The checks of the kind; false after a refusal.
    bool accepted(const QVariantMap& partner);
    void copyToHeader(const QVariantMap& partner);
    void putHeader(const QString& column, const QVariant& value);
    void repriceLine(int row, bool promotions);

    TFormDM& dm_;
    GoodsDocument& doc_;
    QWidget* owner_;
    QVariantMap customer_;
};

}  // namespace sales
