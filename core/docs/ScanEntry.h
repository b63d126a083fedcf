// What a scanning box was given: the one reading of a typed or scanned text that every entry box
// of the documents shares, so that "+3" is a quantity and "12.5" a price in each of them alike.
#pragma once

#include <QString>

enum class ScanEntryKind {
    Empty,      // nothing but blanks: the box moves the focus on
    Quantity,   // "+" and a number, shorter than 13 characters: the current line's quantity
    Price,      // a number with a decimal point, shorter than 13 characters: the current line's price
    TraceCode,  // 20 characters or more: a drug trace code
    Barcode,    // anything else: a barcode or code to look up
};

struct ScanEntry {
    ScanEntryKind kind = ScanEntryKind::Empty;
    QString text;       // the text without blanks at its ends
    double number = 0;  // the quantity or price
};

// Reads the text in this order: empty, quantity, price, trace code, barcode.
ScanEntry ClassifyScanEntry(const QString& text);
