// The completion of lines that an import appended to a sales document: every line is made what a
// typed line would be (catalogue data, packages, the actual quantity, amounts and, on a delivery
// note, a free stock batch, cost, warehouse and shelf location). No window; the caller shows the
// lines and runs the totals once.
#pragma once

#include <QString>

class GoodsDocument;
class QWidget;
class TFormDM;

namespace sales {

// What the completion reads of the window.
struct ImportCompletion {
    QString stockDept;                        // the department whose stock the note draws on
    QString deptWarehouse, deptWarehouseName;  // the stock department's own warehouse (may be empty)
    double doses = 1;                         // the header's doses count
    double documentDiscount = 100;
    QWidget* owner = nullptr;
};

enum class ImportedInto { DeliveryNote, SalesOrder };

// Every line from the first, imported or not, with the calculators' guard off; a line without
// code and barcode is left alone. The medicine is the enabled one of the line's code, else (no
// code) of its barcode; one not found leaves the line as imported (cost 0), for the save's checks
// to name. Packages and quantity derive each other (the order: SL and WFSL := SL); a line without
// JE is priced from the sales price basis with the document discount and the default tax rate,
// one with JE but no HJ gets HJ = JE + SE. The note's line takes its first free stock row (within
// its typed batch), whose cost, batch, dates and location it copies (else cost JJ), then the
// department warehouse, else the default one of the storage condition, else the stock row's, and
// a location when it has none. Throws db::DbError.
void CompleteImportedLines(TFormDM& dm, GoodsDocument& doc, ImportedInto into, const ImportCompletion& context);

}  // namespace sales
