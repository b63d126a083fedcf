/*
 * Checks typed numbers, rounds and formats figures, and keeps the linked fields of a document line
 * in step. Text goes through one strict parser per kind of number, and the field checks add the
 * column's limits and tell the user what is wrong. Rounded results are measured by the length of
 * their general text, so FloatToGeneralText also decides what RoundChecked accepts. The package
 * functions write through LineFields under a busy flag that the caller keeps, which stops a change
 * from setting off another round. The code box tests at the end only classify or cut text and
 * change nothing.
 */
#include "docs/Rounding.h"

#include "db/FixedPoint.h"
#include "ui/BLL_2.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kCaption = QStringLiteral("提示");

// Both places are filled by one arg call, so a "%1" or "%2" typed by the user is shown as it is
// and not replaced in turn.
void tell(QWidget* owner, const QString& pattern, const QString& label, const QString& text,
          PendingMessage* pending = nullptr)
{
    MsgBoxOrKeep(owner, pending, pattern.arg(label, text), kCaption, mb::Ok);
}

const QString kNotNumber = QStringLiteral("[%1]的值[%2]不是合法的数字！");
const QString kIntegerPartTooLong = QStringLiteral("对于[%1]的值[%2],其整数部分超出允许范围！");
const QString kDecimalPartTooLong = QStringLiteral("对于[%1]的值[%2],其小数部分超出允许范围！");
const QString kNotInteger = QStringLiteral("[%1]的值[%2]不是合法的整数！");
const QString kOutOfRange = QStringLiteral("[%1]的值[%2]超出允许范围！");

const QString& labelFor(const NumericFieldInfo& field, const QString& label)
{
    return label.isEmpty() ? field.displayLabel : label;
}

// [0-9] rather than \d, which would take full-width and other scripts' digits.
const QRegularExpression& numberPattern()
{
    // Takes "5.", ".5" and "1e3", but not a lone "." or text with leading blanks.
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return re;
}

std::optional<double> parseNumber(const QString& s)
{
    if (!numberPattern().match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> parseInteger(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(s).hasMatch())
        return std::nullopt;
    // The pattern sets no limit on length; "2147483648" passes it and is refused here because it
    // does not fit an int.
    bool ok = false;
    const int v = s.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// Too long to store: more than 11 characters without a point, 16 with one. A value of 16 or
// more integer digits is written in scientific form, which is short, but never fits a column.
bool outOfRange(double value, const QString& text)
{
    if (!std::isfinite(value))
        return true;
    // General text writes a large exponent without a plus sign, so an "E" not followed by "-"
    // means a value of 1E15 or more. Small values such as "1.5E-7" go on to the length test.
    if (text.contains(u'E') && !text.contains(QStringLiteral("E-")))
        return true;
    return text.size() > (text.contains(u'.') ? 16 : 11);
}

// Sets the flag for one call and clears it however the call ends.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
};

const QString F_SL = QStringLiteral("SL");
const QString F_MJSL = QStringLiteral("MJSL");
const QString F_JS = QStringLiteral("JS");
const QString F_SS = QStringLiteral("SS");
const QString F_XS = QStringLiteral("XS");

// The empty label keeps RoundChecked silent, so a quantity out of range becomes 0 without a
// message.
double quantity(int qtyDecimals, double value)
{
    return RoundChecked(nullptr, qtyDecimals, QString(), value);
}

}  // namespace

// ---- Typed numbers -------------------------------------------------------------------------

bool IsNumber(const QString& s)
{
    return parseNumber(s).has_value();
}

bool IsIntegerText(const QString& s)
{
    return parseInteger(s).has_value();
}

int StrToIntDefault(const QString& s, int defaultValue)
{
    return parseInteger(s).value_or(defaultValue);
}

double StrToFloatDefault(const QString& s, double defaultValue)
{
    return parseNumber(s).value_or(defaultValue);
}

// Returns true when the text is refused and the user has been told, false when it may be stored.
// Empty text is accepted, as a cleared field.
bool ValidateDecimalText(QWidget* owner, const NumericFieldInfo& field, const QString& text, const QString& label)
{
    if (text.isEmpty())
        return false;
    const QString& name = labelFor(field, label);
    // An exponent would slip past the count of typed digits ("1e15" is four characters).
    if (!IsNumber(text) || text.contains(u'e', Qt::CaseInsensitive)) {
        tell(owner, kNotNumber, name, text);
        return true;
    }
    // Characters as typed: a sign and leading zeros count.
    const qsizetype point = text.indexOf(u'.');
    const qsizetype integerChars = point < 0 ? text.size() : point;
    const qsizetype decimalChars = point < 0 ? 0 : text.size() - point - 1;
    const QString* problem = nullptr;
    // With a field size of 2, ten characters may stand before the point and two after it.
    // "12345678901" fails the first test and "1.234" the second. When both fail, the second
    // overwrites the first and only the decimal message is shown.
    if (integerChars > 12 - field.size)
        problem = &kIntegerPartTooLong;
    if (decimalChars > field.size)
        problem = &kDecimalPartTooLong;
    if (!problem)
        return false;
    tell(owner, *problem, name, text);
    return true;
}

bool ParseDecimalText(QWidget* owner, const NumericFieldInfo& field, const QString& text, const QString& label,
                      double& value)
{
    if (text.isEmpty()) {
        value = 0;
        return false;
    }
    // The value is set even when the check below refuses the text for its length. Text that is no
    // number leaves the caller's value as it was.
    if (const auto number = parseNumber(text))
        value = *number;
    return ValidateDecimalText(owner, field, text, label);
}

// The result has three cases: no value means refused and already reported, a null QVariant clears
// the field, anything else is the number to store.
std::optional<QVariant> SetDecimalFieldText(QWidget* owner, const NumericFieldInfo& field, const QString& text,
                                            const QString& label)
{
    if (text.isEmpty())
        return QVariant();
    if (ValidateDecimalText(owner, field, text, label))
        return std::nullopt;
    // The parse has a result here, because the validation above has already refused text that is
    // not a number.
    return QVariant(*parseNumber(text));
}

std::optional<QVariant> SetIntegerFieldText(QWidget* owner, const NumericFieldInfo& field, const QString& text,
                                            const QString& label)
{
    if (text.isEmpty())
        return QVariant();
    const auto number = parseInteger(text);
    if (!number) {
        tell(owner, kNotInteger, labelFor(field, label), text);
        return std::nullopt;
    }
    // This counts characters, not size, so a sign and leading zeros use up places: "-2147483648"
    // fits an int but has 11 characters and is refused.
    if (text.size() > 10) {
        tell(owner, kOutOfRange, labelFor(field, label), text);
        return std::nullopt;
    }
    return QVariant(*number);
}

// ---- Rounding and formatting ---------------------------------------------------------------

QString FloatToGeneralText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal to 0 as well, so it loses its sign here.
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits and the decimal exponent after rounding to them. Written into a
    // buffer: the posting's checks call this for every amount.
    const QString e = QString::number(std::fabs(value), 'e', 14);
    // Collects the digits without the point. 1234.5 is written as "1.23450000000000e+03", which
    // gives the digits 12345 after trimming and the exponent 3.
    char digits[24];
    int nd = 0;
    qsizetype ePos = 0;
    for (; ePos < e.size() && e[ePos] != u'e'; ++ePos)
        if (e[ePos] != u'.' && nd < int(sizeof digits))
            digits[nd++] = char(e[ePos].unicode());
    const int exponent = QStringView(e).mid(ePos + 1).toInt();
    // At least one digit stays, since the scientific form below reads digits[0].
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;

    char out[64];
    int n = 0;
    if (value < 0)
        out[n++] = '-';
    if (exponent >= -5 && exponent <= 14) {
        if (exponent >= 0) {
            // Places beyond the kept digits are filled with zeros: 1200 has digits 12 and exponent
            // 3, and comes out as "1200".
            for (int k = 0; k <= exponent; ++k)
                out[n++] = k < nd ? digits[k] : '0';
            if (nd > exponent + 1) {
                out[n++] = '.';
                for (int k = exponent + 1; k < nd; ++k)
                    out[n++] = digits[k];
            }
        } else {
            out[n++] = '0';
            out[n++] = '.';
            // The point stands before the first digit, so -exponent - 1 zeros follow it:
            // 0.00001234 has exponent -5 and gets four.
            for (int k = 0; k < -exponent - 1; ++k)
                out[n++] = '0';
            for (int k = 0; k < nd; ++k)
                out[n++] = digits[k];
        }
    } else {
        out[n++] = digits[0];
        if (nd > 1) {
            out[n++] = '.';
            for (int k = 1; k < nd; ++k)
                out[n++] = digits[k];
        }
        // The exponent has no plus sign and no padding, as in "1E15" or "1.5E-7"; outOfRange
        // relies on this form.
        out[n++] = 'E';
        if (exponent < 0)
            out[n++] = '-';
        n += std::snprintf(out + n, sizeof out - size_t(n), "%d", std::abs(exponent));
    }
    return QString::fromLatin1(out, n);
}

double RoundChecked(QWidget* owner, int decimals, const QString& label, double value, PendingMessage* pending)
{
    const double rounded = RoundHalf(decimals, value);
    // Below 1e9 at up to 4 places the text has at most 15 characters with its point and 10
    // without: always in range, and the posting checks every figure, so it is not written out.
    if (decimals >= 0 && decimals <= 4 && std::fabs(rounded) < 1e9)
        return rounded;
    const QString text = FloatToGeneralText(rounded);
    if (!outOfRange(rounded, text))
        return rounded;
    // An empty label means the caller wants no message. The result is 0 either way: 1234567890123
    // has 13 characters without a point, over the limit of 11, so 0 comes back and not a shortened
    // figure.
    if (!label.isEmpty())
        tell(owner, kOutOfRange, label, text, pending);
    return 0;
}

double RoundAmountChecked(QWidget* owner, const QString& label, double value)
{
    return RoundChecked(owner, kAmountScale, label, value);
}

QString FormatFloatText(int width, int decimals, bool zeroAsText, double value)
{
    // Right-aligned in 'width' and then stripped of its leading blanks: the width has no effect.
    Q_UNUSED(width);
    // Zero shows as an empty text unless the caller asks for it to be written.
    if (value == 0 && !zeroAsText)
        return QString();
    return QString::number(value + 0.0, 'f', std::max(0, decimals));  // + 0.0: no "-0.00"
}

// ---- Shelf life ----------------------------------------------------------------------------

ShelfLifeDates SyncShelfLifeDates(const QString& changedField, const ShelfLifeDates& dates, int shelfLifeDays)
{
    ShelfLifeDates out = dates;
    if (shelfLifeDays <= 0)
        return out;
    // Only an empty date is filled in; one already entered is never overwritten, even if the two
    // do not match the shelf life. SCRQ 1 January with 30 days gives YXQZ 31 January.
    if (changedField == QStringLiteral("SCRQ") && dates.SCRQ.isValid() && !dates.YXQZ.isValid())
        out.YXQZ = dates.SCRQ.addDays(shelfLifeDays);
    else if (changedField == QStringLiteral("YXQZ") && dates.YXQZ.isValid() && !dates.SCRQ.isValid())
        out.SCRQ = dates.YXQZ.addDays(-shelfLifeDays);
    return out;
}

// ---- Package quantities --------------------------------------------------------------------

void SyncPackageQuantity(const QString& changedField, LineFields& line, int qtyDecimals, bool& busy)
{
    // Setting a field may lead back here through the caller's change handling; with the same flag
    // such a call returns at once, and the fields are not recomputed from half-updated values.
    if (busy)
        return;
    BusyScope scope(busy);
    const double perPackage = line.get(F_MJSL);
    if (changedField == F_SL) {
        const double sl = line.get(F_SL);
        if (perPackage == 0) {
            line.set(F_JS, 0);
            line.set(F_SS, std::trunc(sl));
        } else {
            // With MJSL 10, SL 25 gives JS 2 and SS 5. JS is read back for the remainder, so SS
            // fits the value the line really holds. Truncation keeps both whole.
            line.set(F_JS, std::trunc(sl / perPackage));
            line.set(F_SS, std::trunc(sl - perPackage * line.get(F_JS)));
        }
    } else if (changedField == F_JS) {
        // Entering packages drops the loose pieces: JS 3 at 10 a package gives SS 0 and SL 30.
        // Without a package size, nothing can be derived and SL stays as it is.
        if (perPackage > 0) {
            line.set(F_SS, 0);
            line.set(F_SL, quantity(qtyDecimals, perPackage * line.get(F_JS)));
        }
    } else if (changedField == F_SS) {
        // Both parts count: JS 2 at 10 with SS 5 gives SL 25. With package size 0 the loose pieces
        // alone make the quantity.
        line.set(F_SL, quantity(qtyDecimals, line.get(F_JS) * perPackage + line.get(F_SS)));
    }
}

void SyncPackageQuantityByDoses(const QString& changedField, LineFields& line, double doses, int qtyDecimals,
                                bool& busy)
{
    if (busy)
        return;
    BusyScope scope(busy);
    // A prescription has at least one dose; a lower count would divide by zero or flip signs.
    const double n = doses >= 1 ? doses : 1;
    const double perPackage = line.get(F_MJSL);
    if (changedField == F_XS) {
        // Without a package size the pieces come from SL and not from XS times doses, so SL has to
        // be up to date before this call.
        if (perPackage == 0) {
            line.set(F_JS, 0);
            line.set(F_SS, std::trunc(line.get(F_SL)));
        } else {
            // XS is the quantity of one dose. XS 6 for 7 doses is 42 pieces, which at 10 a package
            // gives JS 4 and SS 2; the SS branch below turns these back into (2 + 40) / 7 = 6.
            const double pieces = line.get(F_XS) * n;
            line.set(F_JS, std::trunc(pieces / perPackage));
            line.set(F_SS, std::trunc(pieces - perPackage * line.get(F_JS)));
        }
    } else if (changedField == F_JS) {
        if (perPackage > 0) {
            line.set(F_SS, 0);
            line.set(F_XS, quantity(qtyDecimals, perPackage * line.get(F_JS) / n));
        }
    } else if (changedField == F_SS) {
        line.set(F_XS, quantity(qtyDecimals, (line.get(F_SS) + perPackage * line.get(F_JS)) / n));
    }
}

// ---- Code box ------------------------------------------------------------------------------

int GbkLength(const QString& text)
{
    // Counts ASCII as one byte and everything else as two. Going through UCS-4 makes a surrogate
    // pair one character, so it adds 2 and not 4.
    int bytes = 0;
    for (const char32_t c : text.toUcs4())
        bytes += c < 0x80 ? 1 : 2;
    return bytes;
}

bool IsShortCodeEntry(const QString& text, const QStringList& codes, int* row)
{
    if (GbkLength(text) > 2)
        return false;
    // The first code that matches wins, ignoring case. The row is written only on a match, so the
    // caller's value is otherwise untouched.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (codes[i].compare(text, Qt::CaseInsensitive) == 0) {
            if (row)
                *row = int(i);
            return true;
        }
    }
    return false;
}

bool IsPriceEntry(const QString& text)
{
    // The point is what marks a price: "12.5" is one, "12" is not.
    return text.contains(u'.') && GbkLength(text) < 13 && IsNumber(text);
}

bool IsQuantityEntry(const QString& text)
{
    if (!text.startsWith(u'+'))
        return false;
    // Only the leading plus is cut off, so "+5" is a quantity and a lone "+" is not. The rest may
    // carry a sign of its own.
    const QString rest = text.mid(1);
    return GbkLength(rest) < 13 && IsNumber(rest);
}

bool IsTraceCodeEntry(const QString& text)
{
    return GbkLength(text) >= 20;
}

bool IsCompositeCodeEntry(const QString& text)
{
    // A text of 20 bytes or more with a hyphen also passes IsTraceCodeEntry, so the order in which
    // a caller asks decides between them.
    return GbkLength(text) > 15 && (text.contains(QStringLiteral("，")) || text.contains(u'-'));
}

QString ExtractCodeFromUrl(const QString& text)
{
    // The separators are tried in this order, not by position: "a/b?c=123" gives "123", and
    // "x=1/2" gives "1/2" because "=" goes first. A text that ends in the chosen separator gives
    // an empty code.
    for (const QChar separator : {u'=', u'?', u'/'}) {
        const qsizetype at = text.lastIndexOf(separator);
        if (at >= 0)
            return text.mid(at + 1);
    }
    return text;
}
