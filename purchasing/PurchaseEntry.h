// How the purchase documents (order, receipt, acceptance) fill their supplier, department, buyer
// and lines: the supplier by code, initials or telephone, tested for its approvals; the
// department's stock-holding department and business scope; a medicine by picker or typed code,
// tested in order against the company's and the supplier's business scopes, its approval
// document's expiry and its first-operation approval; then priced through the line calculator.
// No window: the frame calls these with what the user typed and refreshes its controls after.
// Every message is shown outside any transaction.
#pragma once

#include "GoodsDocument.h"

#include <QDate>
#include <QString>
#include <functional>

class QWidget;
class RowSet;
class TFormDM;

namespace purchasing {

class PurchaseEntry {
public:
    enum class Outcome { Nothing, NotFound, Cancelled, Refused, Entered };
    // Exact: the code; Search: barcode or code, initials or approval number containing the text;
    // Trace: a drug trace code, by the medicine's gtin containing its first 7 characters.
    using Mode = MedicineLookup;

    PurchaseEntry(TFormDM& dm, GoodsDocument& doc, QWidget* owner) : dm_(dm), doc_(doc), owner_(owner) {}

    // The supplier code's entry; typed false for the picker's code and a new document's default
    // (then a code that matches nothing says nothing, and with fallbackSupplier gives way to the
    // first supplier by code, else to the supplier "10001" "我的供货商" made for it; an insert
    // that fails ends the entry silently with nothing entered).
    Outcome EnterSupplier(const QString& code, bool typed);
    // The picker beside the supplier box: its chosen code entered as not typed.
    Outcome PickSupplier();
    // After BMBM changed: BMMC from the department list, the stock department, its scope, the
    // buyer list (refilled into 'buyers' when given). clearBuyer: a change of the department
    // clears JBRBM and JBRMC.
    void DepartmentChanged(RowSet* departments, RowSet* buyers, bool clearBuyer);
    // A buyer chosen in the buyer box: JBRMC from the staff row.
    void BuyerChosen(const QString& code, const QString& name);

    // A code entered into the line (typed: search mode; the picker's: exact mode). Row -1 appends
    // a line once the medicine passed its checks. fromCell: typed into the code cell, whose
    // refusals move the focus back (Shift+Tab).
    Outcome EnterMedicine(int row, const QString& code, Mode mode, bool fromCell = true);
    // The medicine picker for the current line: each chosen code in exact mode, a new line before
    // each further code. Only while not approved, with supplier and department.
    Outcome PickMedicines(int row);

    QString stockDept;
    QString deptScope;
    QString supplierScope;
    QString posts = QStringLiteral("采购岗");
    // A chosen code that names nobody falls back to the first or a made supplier (above); the
    // made one is filed under the operator's department when madeSupplierInOperatorDept.
    bool fallbackSupplier = false;
    bool madeSupplierInOperatorDept = false;
    // The last EnterMedicine found nothing and entered the code chosen in the add-new picker.
    bool addedNew = false;
    // The medicine entry also needs the department (the acceptance asks only for the supplier).
    bool departmentRequired = true;
    // A document without supplier (the opening stock) enters medicines without one, and without
    // the business-scope, approval-document and first-operation tests of a purchase; without
    // qualityChecks a supplier's certificates are not tested either (the return).
    bool supplierRequired = true;
    bool qualityChecks = true;
    // A kind's own columns of a filled line, before the price (the guard is off).
    std::function<void(int row, const RowSet& drug, int drugRow)> fillExtra;
    // A kind's own pricing of a filled line (the guard is still off; the hook turns it on). Without
    // one the price goes into the JJ_GZFS field with ZK 100.
    std::function<void(int row, const RowSet& drug, int drugRow)> priceLine;
    // The medicine query also brings the stock department's available stock (KC_KCDTB.KYSL
    // summed) as SL.
    bool withAvailableStock = false;
    // With withAvailableStock: only the rows with available stock (KYSL above 0) are summed, and
    // only medicines with such stock or not kept in stock (CB_FLAG "N") are found (the return).
    bool inStockOnly = false;
    // Nothing found: the question whether to add the medicine now; false: "无符合条件的药品！".
    bool offerNewMedicine = true;
    // After the medicine was chosen and before a line is appended or filled: false ends the entry
    // as cancelled, the lines unchanged (the return's batch chooser).
    std::function<bool(const RowSet& drug, int drugRow)> beforeFill;
    // The date the supplier's certificates must be valid on: the window's date box as it stands
    // (the header's RQ without one).
    std::function<QDate()> documentDate;
    // A medicine entry refused for want of the supplier (DWBM) or department (BMBM): the window
    // puts the focus on that box.
    std::function<void(const QString& column)> focusHeader;
    // A kind's own columns of the list of several matches, set before it opens.
    std::function<void(RowSet& matches)> showMatches;

    // The default price of a filled line: GZJ, else JJ, into the JJ_GZFS field with ZK 100; the
    // field's change prices the line.
    void PriceAtDefault(int row, const RowSet& drug, int drugRow);

private:
    Outcome enterSupplier(const QString& code, bool typed);
    // The first supplier's code, or the one made when there is none; empty when the insert failed.
    QString fallbackSupplierCode();
    bool requireSupplierAndDept();
    // The quality checks in order; false after the refusal's message.
    bool medicineAccepted(const RowSet& drug, int row);
    void fillLine(int row, const RowSet& drug, int drugRow);
    void backToCodeCell(Mode mode, bool fromCell);

    TFormDM& dm_;
    GoodsDocument& doc_;
    QWidget* owner_;
};

// The supplier a document falls back on when the program's code (the default supplier) names
// nobody: the first supplier by code; without any, a made one ("10001" "我的供货商", its department
// the given one). Empty when the made one could not be stored.
QString FallbackSupplier(TFormDM& dm, const QString& department);
// The supplier's last stock-in prices of the line's medicine copied into the line
// (LoadLastPurchasePrice); the price of the pricing basis, 0 (the line unchanged) when there is none.
double ApplyLastPurchasePrice(TFormDM& dm, GoodsDocument& doc, int row);
// Every line with a medicine repriced, with the guard off: from the supplier's last price (then
// recomputed from SL), else the medicine's JJ in the pricing-basis field at the discount. The
// caller puts the guard back and sums the totals.
void RepriceFromLastPurchase(TFormDM& dm, GoodsDocument& doc, double discount, QWidget* owner);

// Whether a scope text admits a business category: an empty category or scope admits all; else
// the category must occur in the scope text (a substring, as the scope is names joined by "、").
bool ScopeAdmits(const QString& scope, const QString& category);

}  // namespace purchasing
