// What a scanning box was given: the one reading of a typed or scanned text that every entry box
// of the documents shares, so that "+3" is a quantity and "12.5" a price in each of them alike.
#pragma once

#include <QString>
#include <QStringList>

enum class ScanEntryKind {
    Empty,           // nothing but blanks: the box moves the focus on
    Quantity,        // "+" and a number, shorter than 13 characters: the current line's quantity
    Price,           // a number with a decimal point, shorter than 13 characters: the current line's price
    SettlementCode,  // one or two characters that are a settlement-method code (when the box knows them)
    TraceCode,       // 20 characters or more: a drug trace code
    PackageText,     // more than 15 characters with "，" or "-": a package text (when the box reads them)
    Barcode,         // anything else: a barcode or code to look up
};

// The optional readings a box asks for; without them a text that would be one is read further on.
struct ScanSteps {
    QStringList settlementCodes;  // the codes of the settlement-method list; empty: no such step
    bool packageText = false;
    bool price = true;      // off: a box that may not write the price reads a decimal on
    bool traceCode = true;  // off: a long code is a barcode
};

struct ScanEntry {
    ScanEntryKind kind = ScanEntryKind::Empty;
    QString text;       // the text without blanks at its ends
    double number = 0;  // the quantity or price
    int codeRow = -1;   // the settlement code's row in ScanSteps::settlementCodes
};

// Reads the text in this order: empty, quantity, price, settlement code, trace code, package text,
// barcode.
ScanEntry ClassifyScanEntry(const QString& text, const ScanSteps& steps = {});
