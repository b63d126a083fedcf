// The lines of a prescription, without a window: a medicine found by its code, the typed text, a
// barcode or a drug trace code and filled into a line (with its default usage and dose), the
// barcode box, the in-stock picker, the available stock of a medicine, the total-quantity rule
// and the incompatibility warning. The window keeps the current line and hands it in; every
// routine that works on a line hands back the line it worked on.
//
// Every typed or scanned text and every code is bound; the message boxes go through MsgBox and no
// routine here opens a transaction.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

class GoodsDocument;
class QWidget;
class RowSet;
class TFormDM;

namespace clinic {

// The items of a comma text: the delimiter or a blank ends an item, double quotes group one (a
// doubled quote inside stands for one), blanks around a separator are skipped, a delimiter at the
// end adds an empty item.
QStringList CommaTextItems(const QString& s, QChar delimiter = u',');

// How FillLineFromDrug finds the medicine, by who asks.
enum LineLookup : int {
    PickedCode = 1,   // the in-stock picker: the code
    TypedCode = 2,    // typed into the code column: barcode or code, or initials containing it
    BarcodeCode = 3,  // a barcode of YP_YPDM turned into its medicine's code
    ScannedText = 4,  // anything else scanned: as TypedCode
    TraceCode = 5,    // a drug trace code: its first seven characters
};

// What the lines read of the window.
struct LineContext {
    TFormDM& dm;
    GoodsDocument& doc;  // its lines are CFD_MX rows
    QWidget* owner = nullptr;
    // The caller's incompatible pairs (BM1, BM2, JJJB; LoadIncompatiblePairs); null: none.
    const RowSet* incompatible = nullptr;
    // The department whose stock is searched and shown (the chosen one, or the store of a section).
    QString stockDept;
    // The veterinary edition: every code is looked up as a typed one and fills the current line,
    // with the medicine's usage text as it is; no merging, no trace code, no total-quantity rule.
    bool veterinary = false;
    // The clinic's lines: every enabled medicine is offered with its stock (none is left out for
    // lack of it), a filled line gets 3 days and nothing else, and the total counts the times a
    // day of the frequency code in frequencyField by timesPerDay (the pharmacy's "qd" … "qid"
    // of PL when not set).
    bool clinic = false;
    QString frequencyField = QStringLiteral("PL");
    std::function<int(const QString& code)> timesPerDay = {};
};

class PrescriptionLines {
public:
    explicit PrescriptionLines(LineContext context) : ctx_(std::move(context)) {}

    // The window changes stockDept when the department changes.
    LineContext& context() { return ctx_; }

    // Looks the medicine up by the kind and fills a line. row: in, the current line (-1: none);
    // out, the line worked on. Kinds 1 and 2 fill the current line (a new one without it); kinds
    // 3 to 5 raise ZL of a line of the same medicine by 1 (kind 5 adding the trace code), else
    // fill the current line when it has no medicine, else a new one. False when nothing was
    // found (after "无符合条件的药品！"), the choice was cancelled or the line was refused.
    bool FillLineFromDrug(const QString& code, int kind, int& row);
    // Enter in the barcode box: "+n" sets the current line's ZL; a trace code, a barcode of
    // YP_YPDM or any other text is looked up. False only for an empty box.
    bool BarcodeEntered(const QString& text, int& row);
    // The "…" of the code column: the department first, then the in-stock picker of stockDept;
    // each picked code filled as kind 1, the later ones on new lines. True when any was filled;
    // lookupFailed (when given) tells whether a picked code found nothing or its choice was cancelled.
    bool PickFromStock(int& row, bool* lookupFailed = nullptr);
    // The medicine's available stock (stockDept only, when set) as the stock box shows it; empty
    // for no code and for zero.
    QString AvailableStockText(const QString& code) const;

    // The total-quantity rule on the line, while the document's calcEnabled holds.
    void CalculateZL(int row);
    // The total from dose, frequency, days and measure; none (ZL stays) unless all four are given,
    // the frequency is "qd", "bid", "tid" or "qid" and the numbers read with a measure other than 0.
    static std::optional<double> TotalQuantity(const QVariant& yl, const QString& pl, const QVariant& ts,
                                               const QVariant& jl);
    // The same rule with the times a day given: none unless dose, frequency, days and measure are
    // all given and read as numbers with a measure other than 0.
    static std::optional<double> TotalQuantity(const QVariant& yl, const QString& frequency, const QVariant& ts,
                                               const QVariant& jl, const std::function<int(const QString&)>& timesPerDay);
    // One warning for the first line whose medicine the line's medicine must not go with.
    void CheckIncompatibility(int row);

private:
    void openMatches(RowSet& drugs, const QString& code, int kind) const;
    void fill(int row, const RowSet& drugs, int drug);
    bool traceCodeFits(int row, const QString& code) const;
    bool isLine(int row) const;

    LineContext ctx_;
};

}  // namespace clinic
