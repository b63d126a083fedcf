// The till sale's receipt: three print formats (the plain sale, an insurance sale of medical type
// "41", any other insurance sale), each a report template or a ticket layout, chosen by the sale's
// insurance record, and the variables the receipt's templates ask for. The values need no window;
// the print call takes the window only as the owner of its messages and preview.
//
// Every value read from the account set is bound; "YB#" + column prints only a catalogued column
// of YB_JSXX, and a lookup into a table the set lacks prints empty.
#pragma once

#include "print/BillPrintValues.h"
#include "print/ReportEngine.h"
#include "print/ReportTemplate.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

class IniFile;
class InsuranceModule;
class QWidget;
class RowSet;
class TFormDM;
namespace db {
class Connection;
}

namespace till {

// 1 plain sale (XSD_POS), 2 insurance of medical type "41" (XSD_MED), 3 other insurance (XSD_DIS).
enum ReceiptKind { PosReceipt = 1, MedReceipt = 2, DisReceipt = 3 };
// "XSD_POS", "XSD_MED", "XSD_DIS" (kind 1 to 3; empty otherwise).
QString ReceiptShortName(int kind);

// One loaded format.
struct ReceiptFormat {
    bool set = false;  // false: no format (nor a shipped one), nothing prints with it
    QString name;      // what the format is called, for the message that it is missing
    QString fileName;  // the format's file; empty when the shipped template built in code prints
    bool preview = false;
    bool ticket = false;  // neither ".frf" nor ".rmf": a ticket layout
    report::ReportTemplate report;
    std::shared_ptr<IniFile> layout;  // the ticket layout, opened once
    int rows = 7;    // AllRows, 0 taken as 7
    int copies = 1;  // AllCopies, 0 taken as 1
    bool isSet() const { return set; }
};
// Rows per page and copies of a format row as the receipt takes them.
int ReceiptRows(const QVariant& allRows);
int ReceiptCopies(const QVariant& allCopies);

// Which format prints a sale: 1 without an insurance record or when its Status is not "1"; a
// settled record of MedicalType "41" prints with XSD_MED, any other with XSD_DIS, each falling
// back to XSD_POS when that format is not set.
int ChooseReceiptKind(const QVariantMap& insuranceRecord, bool medSet, bool disSet);

// The settlement data of an insurance record (its SettlementData, a JSON object); nullopt when it
// is empty or no object.
std::optional<QVariantMap> ParseSettlementData(const QString& json);

// What the receipt's variables read: the sale's rows and the window's state.
struct ReceiptState {
    BillPrintContext bill;
    const RowSet* header = nullptr;
    const RowSet* lines = nullptr;
    const RowSet* settlement = nullptr;  // XSD_JS
    const RowSet* insurance = nullptr;   // YB_JSXX (its first row)
    const RowSet* traceCodes = nullptr;  // JG_JGDTB
    QString cardNumber;                  // the member card read with the customer
    int chosen = PosReceipt;
    int rowsPerPage = 7;                 // of the chosen format
    std::optional<QVariantMap> settlementData;
    std::optional<QVariantMap> cumulative;  // the insured person's yearly totals
};

// The receipt's variables, first match wins: AllRows, CurrentXJ, BDZ, KDZ, TraceCode, HYKH,
// SFXM…, HJ#…, JSFS#…, YB#FL, YB#GRZHXFQYE, YB#PersonType, YB#column, setlinfo#…, accinfo#…,
// TraceCodex, then the shared document values (GetBillPrintValue, "销售出库单", YJS).
class TillReceiptValues {
public:
    explicit TillReceiptValues(ReceiptState state);
    // The value of a variable for a line (-1: none) and the page's first line (-1: none);
    // nullopt leaves the name to the report layer.
    std::optional<QVariant> Value(const QString& name, int line, int pageFirstLine = -1) const;
    // The report layer's callback (the master row is the line); refers to this object.
    report::VariableCallback Callback() const;
    // The page subtotal: the JE of the lines on the page of 'line', rowsPerPage lines a page.
    double CurrentXJ(int line) const;

private:
    std::optional<QVariant> insuranceValue(const QString& column, int line) const;
    QString record(const QString& column) const;
    QString traceCodes(const QString& uid, bool all) const;

    ReceiptState s_;
    BillPrintValues bill_;
};

// The three formats of the window, loaded together at creation and one at a time after its setup.
class TillReceipt {
public:
    explicit TillReceipt(TFormDM& dm) : dm_(dm) {}
    // Looks a format up (its file, preview, rows and copies); a ticket layout is opened once here.
    // With nothing chosen the plain sale's format is its shipped one, while an insurance format
    // stays unset (its sales print with the plain one).
    void Load(QWidget* owner, int kind);
    void LoadAll(QWidget* owner);
    const ReceiptFormat& format(int kind) const { return formats_.at(std::size_t(std::clamp(kind, 1, 3) - 1)); }

    // The format of the current print, the settlement data of an insurance format parsed and the
    // insured person's yearly totals asked of the module (the national platform's, with a module).
    int Choose(QWidget* owner, const QVariantMap& insuranceRecord, InsuranceModule* module, bool national);
    int chosen() const { return chosen_; }
    const std::optional<QVariantMap>& settlementData() const { return settlementData_; }
    const std::optional<QVariantMap>& cumulative() const { return cumulative_; }

    // Prints with one format: a report template previewed or printed copies times, a ticket
    // layout through PrintTicket copies times. False when nothing was printed (a missing format
    // is told).
    bool PrintWith(QWidget* owner, int kind, const ReceiptState& state);

private:
    TFormDM& dm_;
    std::array<ReceiptFormat, 3> formats_;
    int chosen_ = PosReceipt;
    std::optional<QVariantMap> settlementData_;
    std::optional<QVariantMap> cumulative_;
};

// The province message after an XSD_DIS print: the six values of the record copied now, the call
// made on a worker thread by a module of its own. Nothing without a record or a module.
void SendYH03Async(TFormDM& dm, const QVariantMap& insuranceRecord);

}  // namespace till
