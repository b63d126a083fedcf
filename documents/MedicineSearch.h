// The look-up of a line's medicine by what was typed, picked or scanned, shared by the document
// windows: enabled medicines (QY_FLAG "T") by code; by barcode, code, initials or approval number
// (the last two containing the text); or by the first seven characters of a drug trace code in
// gtin. Optionally with the stock of one department summed per medicine as SL. Every value is
// bound; rows come in LB, BM order.
#pragma once

#include "GoodsDocument.h"

#include <QString>

class RowSet;
namespace db {
class Connection;
}

struct MedicineSearch {
    MedicineLookup lookup = MedicineLookup::Search;
    QString code;
    // The trace code's seven characters begin gtin (else they are anywhere in it).
    bool gtinBegins = false;
    // Not empty: the stock of this department, summed per medicine as SL.
    QString stockDept;
    // Only rows free to sell enter the sum (KYSL > 0, YDSL 0 or null).
    bool freeStockOnly = false;
    // Only rows with available stock (KYSL > 0) enter the sum.
    bool availableOnly = false;
    // Only medicines with stock (SL > 0) or not kept in stock (CB_FLAG "N").
    bool inStockOnly = false;
    // A search by the barcode alone (the till's fast search).
    bool barcodeOnly = false;
};

void OpenMedicineSearch(db::Connection& c, RowSet& rows, const MedicineSearch& search);
