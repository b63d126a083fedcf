// The small numeric routines around the fields of documents and master data: checks of typed
// numbers, rounding with an overflow check, tolerant conversions, the batch dates kept in step
// with the shelf life, the split of a quantity into packages and loose pieces, and the tests by
// which a document's code box tells what was typed or scanned. GUI thread only.
#pragma once

#include "docs/LineFields.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QWidget;
struct PendingMessage;

// ---- Typed numbers -------------------------------------------------------------------------

// What a text handler needs of the field being set.
struct NumericFieldInfo {
    QString displayLabel;  // named in the messages when the caller gives no label
    int size = 0;          // a decimal field's number of decimal places
};

// A decimal number: optional sign, digits with an optional point, optional exponent; no blanks.
bool IsNumber(const QString& s);
// A whole number that fits 32 bits, with an optional sign.
bool IsIntegerText(const QString& s);
int StrToIntDefault(const QString& s, int defaultValue);
double StrToFloatDefault(const QString& s, double defaultValue);

// The text handler of a decimal field: nullopt leaves the field as it was (the operator was
// told why), a null variant clears it, a number is the value to store.
std::optional<QVariant> SetDecimalFieldText(QWidget* owner, const NumericFieldInfo& field, const QString& text,
                                            const QString& label);
// The text handler of an integer field, with the same results.
std::optional<QVariant> SetIntegerFieldText(QWidget* owner, const NumericFieldInfo& field, const QString& text,
                                            const QString& label);
// The checks of SetDecimalFieldText alone: True when the text is refused (after the message).
// Typed digits are plain: a text with an exponent is refused as no number.
bool ValidateDecimalText(QWidget* owner, const NumericFieldInfo& field, const QString& text, const QString& label);
// As ValidateDecimalText, and value becomes 0 for an empty text and the number whenever the
// text is one (also when its digits are refused); a text that is no number leaves it.
bool ParseDecimalText(QWidget* owner, const NumericFieldInfo& field, const QString& text, const QString& label,
                      double& value);

// ---- Rounding and formatting ---------------------------------------------------------------

// Rounds halves away from zero to 'decimals' places the way the stored documents were rounded
// (RoundHalf, the one rule of stored amounts; -1: cut to the integer part; other negative
// counts: unchanged). A result whose text is too long to store gives 0, and with a label the
// operator is told (inside a posting pass 'pending': the message is kept there, not shown).
double RoundChecked(QWidget* owner, int decimals, const QString& label, double value,
                    PendingMessage* pending = nullptr);
double RoundAmountChecked(QWidget* owner, const QString& label, double value);
// The general number text: 15 significant digits, trailing zeros dropped.
QString FloatToGeneralText(double value);
// Fixed-point with 'decimals' places, no leading blanks; empty for 0 unless zeroAsText.
QString FormatFloatText(int width, int decimals, bool zeroAsText, double value);

// ---- Shelf life ----------------------------------------------------------------------------

struct ShelfLifeDates {
    QDate SCRQ;  // production date (null = empty)
    QDate YXQZ;  // expiry date
};

// The dates after a change of 'changedField' ("SCRQ" or "YXQZ"): the empty one of the pair is
// derived from the other and the shelf life in days; a filled date is never overwritten.
ShelfLifeDates SyncShelfLifeDates(const QString& changedField, const ShelfLifeDates& dates, int shelfLifeDays);

// ---- Package quantities --------------------------------------------------------------------

// Keeps SL consistent with its split into JS whole packages of MJSL pieces and SS loose pieces
// after a change of "SL", "JS" or "SS". 'busy' is the line's own flag: while it is set the
// call returns at once, so the change events of the routine's own writes do not recurse.
void SyncPackageQuantity(const QString& changedField, LineFields& line, int qtyDecimals, bool& busy);
// The same on a prescription line, whose quantity is entered per dose in XS ("XS", "JS", "SS").
void SyncPackageQuantityByDoses(const QString& changedField, LineFields& line, double doses, int qtyDecimals,
                                bool& busy);

// ---- Code box ------------------------------------------------------------------------------

// Length of the text in the GBK code page: two bytes for every character beyond ASCII.
int GbkLength(const QString& text);
// A code of at most 2 bytes that one of 'codes' has, ignoring case; *row gets the first such row.
bool IsShortCodeEntry(const QString& text, const QStringList& codes, int* row = nullptr);
bool IsPriceEntry(const QString& text);
bool IsQuantityEntry(const QString& text);
bool IsTraceCodeEntry(const QString& text);
bool IsCompositeCodeEntry(const QString& text);
// The code a scanned link carries: after the last "=", else the last "?", else the last "/".
QString ExtractCodeFromUrl(const QString& text);
