/*
 * Turns a typed, picked or scanned code into a filled prescription line. A lookup runs one query
 * over BM_YP joined with a department's summed stock, settles on one match, then raises a line
 * that has the medicine or writes it into a target line and checks that medicine against the
 * incompatible pairs. The barcode box and the stock picker both end in this lookup, and the kind
 * they pass decides how it searches and whether it merges. The lines live in the context's
 * document; the current row goes in and out by reference and changes only when a line was really
 * worked on or appended.
 */
#include "PrescriptionLines.h"

#include "GoodsDocument.h"

#include "session/DMForm.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"

#include <QStringList>
#include <cmath>

namespace clinic {

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kTraceCodes = QStringLiteral("trace_codes");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A number of the line: empty and unreadable texts give none.
std::optional<double> number(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    // Texts are trimmed first, so " 2 " reads as 2. The null test above is needed because a null
    // variant would otherwise convert by its type.
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Text and numeric values are read differently: the text "7.5" gives none, since toInt wants a
// whole number, while a numeric 7.5 is cut to 7.
std::optional<int> wholeNumber(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    if (v.typeId() == QMetaType::QString) {
        const int i = v.toString().trimmed().toInt(&ok);
        return ok ? std::optional<int>(i) : std::nullopt;
    }
    const std::optional<double> d = number(v);
    return d ? std::optional<int>(int(*d)) : std::nullopt;
}

QString joinedTraceCodes(const QString& before, const QString& code)
{
    // The first code gets no leading comma: "" and "A" give "A", "A" and "B" give "A,B".
    return before.isEmpty() ? code : before + u',' + code;
}

}  // namespace

QStringList CommaTextItems(const QString& s, QChar delimiter)
{
    QStringList items;
    const qsizetype n = s.size();
    auto blank = [&](qsizetype i) { return i < n && s[i].unicode() >= 1 && s[i].unicode() <= 0x20; };
    qsizetype i = 0;
    while (blank(i))
        ++i;
    // Each round reads one item, then the blanks and at most one delimiter after it. So "a b"
    // gives two items, and "a,,b" gives "a", an empty item and "b", because the second round
    // starts on a delimiter and reads nothing.
    while (i < n) {
        QString item;
        if (s[i] == u'"') {
            ++i;
            while (i < n) {
                // Inside quotes blanks and delimiters are plain text, and a doubled quote adds one
                // quote and goes on. A quote that is never closed takes the rest of the text.
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += s[i++];
            }
        } else {
            while (i < n && s[i].unicode() > 0x20 && s[i] != delimiter)
                item += s[i++];
        }
        items << item;
        while (blank(i))
            ++i;
        if (i < n && s[i] == delimiter) {
            // The loop ends with the text, so the empty item after a final delimiter must be added
            // here: "a," gives "a" and an empty item. This asks for the very last character; in
            // "a, " the blank follows and nothing is added.
            if (i + 1 == n)
                items << QString();
            do
                ++i;
            while (blank(i));
        }
    }
    return items;
}


bool PrescriptionLines::isLine(int row) const { return row >= 0 && row < ctx_.doc.lines().count(); }

void PrescriptionLines::openMatches(RowSet& drugs, const QString& code, int kind) const
{
    const db::Dialect& d = ctx_.dm.MainConnection.dialect();
    QList<QPair<QString, QVariant>> params{{QStringLiteral("qy"), QStringLiteral("T")},
                                           {QStringLiteral("dept"), ctx_.stockDept}};
    QString where;
    // These two kinds already hold a medicine's code, so they compare BM exactly; the search in
    // initials below could bring in other medicines.
    if (kind == PickedCode || kind == BarcodeCode) {
        where = QStringLiteral("BM=:code");
        params.append({QStringLiteral("code"), code});
    } else if (kind == TraceCode) {
        // The column of the medicine's package identification codes, which hold the first seven
        // characters of its trace codes.
        const db::TextCondition id = db::MatchText(d, db::Name("gtin"), QStringLiteral("id"), code.left(7));
        where = id.sql;
        params.append({id.param, id.value});
    } else {
        const db::SearchCondition jp = db::CodeOrColumnsContain(d, db::Name("BM_YP"), {db::Name("TM"), db::Name("BM")}, QStringLiteral("code"),
                                                                {db::Name("JP")}, {}, QStringLiteral("jp"), code);
        where = jp.sql;
        params.append({QStringLiteral("code"), code});
        params.append(jp.params);
    }
    // The clinic prescribes what it may; its stock is only shown.
    const bool negativeAllowed = ctx_.dm.Settings.ALLOW_FKC || ctx_.clinic;
    // The left join keeps medicines without a stock row, with SL null. When negative stock is not
    // allowed, only positive rows are summed: rows of 5 and -2 give 5, otherwise 3.
    QString sql = QStringLiteral("select Y.*, K.SL from (select * from BM_YP where (") + where +
                  QStringLiteral(") and QY_FLAG=:qy) Y left join (select YPBM, sum(KYSL) as SL from KC_KCDTB "
                                 "where BMBM=:dept") +
                  (negativeAllowed ? QString() : QStringLiteral(" and KYSL>0")) +
                  QStringLiteral(" group by YPBM) K on Y.BM=K.YPBM");
    // A null SL fails K.SL>0, so medicines without stock drop out here unless their CB_FLAG is
    // "N".
    if (!negativeAllowed) {
        sql += QStringLiteral(" where (K.SL>0 or Y.CB_FLAG=:stockless)");
        params.append({QStringLiteral("stockless"), QStringLiteral("N")});
    }
    sql += QStringLiteral(" order by Y.LB, Y.BM");
    drugs.Open(sql, params);
}

bool PrescriptionLines::traceCodeFits(int row, const QString& code) const
{
    const RowSet& lines = ctx_.doc.lines();
    const int column = lines.columnIndex(kTraceCodes);
    // The limit is the column's own width, or 255 when the column is missing or has no width. The
    // commas count too: with 255, twelve codes of 20 characters take 251 and a thirteenth is
    // refused.
    const int width = column >= 0 && lines.columns()[column].KD > 0 ? lines.columns()[column].KD : 255;
    // A row of -1 stands for a line not appended yet, so the code is measured alone.
    const QString before = isLine(row) ? text(lines.value(row, kTraceCodes)) : QString();
    if (joinedTraceCodes(before, code).size() <= width)
        return true;
    MsgBox(ctx_.owner,
           QStringLiteral("[追溯码]的长度超出允许范围[最多%1个字符]，该追溯码未添加！").arg(width), kHint,
           mb::IconWarning);
    return false;
}

void PrescriptionLines::fill(int row, const RowSet& drugs, int drug)
{
    RowSet& lines = ctx_.doc.lines();
    static const struct {
        const char* line;
        const char* medicine;
    } copied[] = {{"YPBM", "BM"}, {"YPMC", "MC"},     {"YPGG", "GG"},    {"JXMC", "JXMC"},
                  {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"}, {"JLDW", "JLDW"}};
    for (const auto& c : copied)
        lines.setValue(row, QLatin1String(c.line), drugs.value(drug, QLatin1String(c.medicine)));
    // The clinic's line ends here: ZL is not preset and the default usage is not read.
    if (ctx_.clinic) {
        lines.setValue(row, QStringLiteral("TS"), 3);
        return;
    }
    // Set before the usage items, because CalculateZL may replace it. When no total can be worked
    // out, this 1 stays.
    lines.setValue(row, QStringLiteral("ZL"), 1);
    if (ctx_.veterinary) {
        lines.setValue(row, QStringLiteral("YFYL"), drugs.value(drug, QStringLiteral("YFYL")));
        return;
    }
    // The default usage and dose, as far as given; an item its column cannot hold is left out.
    const QStringList items = CommaTextItems(drugs.value(drug, QStringLiteral("YFYL")).toString());
    static const char* const fields[] = {"YF", "PL", "YL", "DW"};
    bool doseChanged = false;
    // Items go by position to YF, PL, YL and DW; those past the fourth are ignored and missing
    // ones leave their columns alone. Only PL and YL enter the total, so only a stored item 1 or 2
    // asks for the calculation, which takes TS and JL from what the line already holds.
    for (int i = 0; i < 4 && i < items.size(); ++i) {
        const int column = lines.columnIndex(QLatin1String(fields[i]));
        if (column >= 0 && lines.TrySetValue(row, column, items[i]))
            doseChanged = doseChanged || i == 1 || i == 2;
    }
    // As a typed frequency or dose would.
    if (doseChanged)
        CalculateZL(row);
}

bool PrescriptionLines::FillLineFromDrug(const QString& code, int kind, int& row)
{
    GoodsDocument& doc = ctx_.doc;
    const QString c = code.trimmed();
    if (c.isEmpty() || !doc.isOpen() || kind < PickedCode || kind > TraceCode)
        return false;
    // Must come before the search and the merging below, since both go by the kind.
    if (ctx_.veterinary)
        kind = TypedCode;
    RowSet drugs(ctx_.dm.MainConnection);
    openMatches(drugs, c, kind);
    if (drugs.count() == 0) {
        // The clinic's prescription warns; the pharmacy's tells it plainly.
        MsgBox(ctx_.owner, QStringLiteral("无符合条件的药品！"), kHint, ctx_.clinic ? mb::Ok | mb::IconWarning : mb::Ok);
        return false;
    }
    int d = 0;
    // A true result or a negative index ends the lookup while the document is still untouched.
    if (PickFromDrugMatches(ctx_.dm, drugs, QStringLiteral("LSJ"), d) || d < 0)
        return false;
    RowSet& lines = doc.lines();
    const QString medicine = text(drugs.value(d, QStringLiteral("BM")));
    int target = -1;
    // Relies on the order of LineLookup: the scanned kinds are those from BarcodeCode up. A new
    // kind's number decides whether it merges.
    if (kind >= BarcodeCode) {
        for (int r = 0; r < lines.count(); ++r) {
            if (text(lines.value(r, QStringLiteral("YPBM"))).compare(medicine, Qt::CaseInsensitive) != 0)
                continue;
            if (kind == TraceCode) {
                // Tested before either column changes, so a refused trace code does not raise ZL
                // either.
                if (!traceCodeFits(r, c))
                    return false;
                lines.setValue(r, kTraceCodes, joinedTraceCodes(text(lines.value(r, kTraceCodes)), c));
            }
            // An empty or unreadable ZL counts as 0 and becomes 1. The raised line returns without
            // an incompatibility check, as no medicine is added.
            lines.setValue(r, QStringLiteral("ZL"), number(lines.value(r, QStringLiteral("ZL"))).value_or(0) + 1);
            row = r;
            return true;
        }
        // A scan does not overwrite another medicine: when the current line has one, target stays
        // -1 and a line is appended.
        if (isLine(row) && text(lines.value(row, QStringLiteral("YPBM"))).isEmpty())
            target = row;
    } else if (isLine(row)) {
        target = row;
    }
    // Comes before AppendLine, so that a refused code leaves no empty line behind; target may
    // still be -1 here.
    if (kind == TraceCode && !traceCodeFits(target, c))
        return false;
    if (target < 0) {
        target = doc.AppendLine();
        if (target < 0)
            return false;
    }
    fill(target, drugs, d);
    if (kind == TraceCode)
        lines.setValue(target, kTraceCodes, joinedTraceCodes(text(lines.value(target, kTraceCodes)), c));
    // Set only on success; every earlier false return leaves the caller's row as it was.
    row = target;
    CheckIncompatibility(target);
    return true;
}

bool PrescriptionLines::BarcodeEntered(const QString& typed, int& row)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return false;
    if (!ctx_.doc.isOpen())
        return true;
    // The tests run from the narrowest form to the widest. "+5" sets ZL to 5 rather than adding 5,
    // and without a current line it does nothing.
    if (IsQuantityEntry(t)) {
        if (isLine(row))
            ctx_.doc.lines().setValue(row, QStringLiteral("ZL"), t.mid(1).toDouble());
    } else if (IsTraceCodeEntry(t)) {
        FillLineFromDrug(t, TraceCode, row);
    } else if (const QString code = GetDrugCodeByBarcode(ctx_.dm, t); !code.isEmpty()) {
        // The barcode has become a medicine code here, hence the exact lookup. Only a text without
        // such a code goes to the wider search below.
        FillLineFromDrug(code, BarcodeCode, row);
    } else {
        FillLineFromDrug(t, ScannedText, row);
    }
    // True means the entry was dealt with, not that a medicine was found; the results of the
    // lookups are dropped.
    return true;
}

bool PrescriptionLines::PickFromStock(int& row, bool* lookupFailed)
{
    if (lookupFailed)
        *lookupFailed = false;
    GoodsDocument& doc = ctx_.doc;
    if (!doc.isOpen() || WarnIfEmpty(ctx_.owner, text(doc.headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门")))
        return false;
    StockDrugOptions options;
    options.dept = ctx_.stockDept;
    options.priceColumn = QStringLiteral("LSJ");
    QStringList codes;
    if (!PickStockDrug(options, codes))
        return false;
    bool filled = false;
    for (int i = 0; i < codes.size(); ++i) {
        // The first code takes the current line and each later one a new line, because PickedCode
        // overwrites the line it is given. Three codes use the current line and two appended ones.
        if (i > 0) {
            const int r = doc.AppendLine();
            if (r < 0)
                break;
            row = r;
        }
        if (FillLineFromDrug(codes[i], PickedCode, row))
            filled = true;
        else if (lookupFailed)
            *lookupFailed = true;
    }
    // Can be true together with lookupFailed, when some codes were filled and others not.
    return filled;
}

QString PrescriptionLines::AvailableStockText(const QString& code) const
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return {};
    QString sql = QStringLiteral("select sum(KYSL) from KC_KCDTB where YPBM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), c}};
    if (!ctx_.stockDept.isEmpty()) {
        sql += QStringLiteral(" and BMBM=:dept");
        params.append({QStringLiteral("dept"), ctx_.stockDept});
    }
    const double stock = db::scalar(ctx_.dm.MainConnection, sql, params).toDouble();
    return FormatFloatText(12, ctx_.dm.Settings.QtyDecimals, false, stock);
}

std::optional<double> PrescriptionLines::TotalQuantity(const QVariant& yl, const QString& pl, const QVariant& ts,
                                                       const QVariant& jl)
{
    // The match is exact: "TID" or "tid " gives none. This test also lets the function below
    // answer 4 for whatever is left, which can only be "qid".
    if (pl != QLatin1String("qd") && pl != QLatin1String("bid") && pl != QLatin1String("tid") &&
        pl != QLatin1String("qid"))
        return std::nullopt;  // an unknown frequency leaves a typed total alone
    return TotalQuantity(yl, pl, ts, jl, [](const QString& f) {
        return f == QLatin1String("qd") ? 1 : f == QLatin1String("bid") ? 2 : f == QLatin1String("tid") ? 3 : 4;
    });
}

std::optional<double> PrescriptionLines::TotalQuantity(const QVariant& yl, const QString& frequency, const QVariant& ts,
                                                       const QVariant& jl,
                                                       const std::function<int(const QString&)>& timesPerDay)
{
    const auto given = [](const QVariant& v) { return !v.isNull() && !v.toString().trimmed().isEmpty(); };
    if (!given(yl) || frequency.trimmed().isEmpty() || !given(ts) || !given(jl))
        return std::nullopt;
    // The result is used as it comes. With 0 times a day the total is trunc(0.9999), which is 0
    // and not none, so it would overwrite ZL.
    const int times = timesPerDay(frequency.trimmed());
    const std::optional<double> dose = number(yl);
    const std::optional<int> days = wholeNumber(ts);
    const std::optional<double> measure = number(jl);
    // The measure is the divisor, so 0 is turned away. For the rounding below, dose 1, three
    // times, 5 days and measure 10 make 1.5, then 2.4999, cut to 2; an exact 2 becomes 2.9999 and
    // stays 2.
    if (!dose || !days || !measure || *measure == 0)
        return std::nullopt;
    // Up to the next whole sale unit; a part below 0.0001 is dropped.
    const double total = std::trunc(*dose * times * *days / *measure + 0.9999);
    // A very small measure can push the quotient to infinity, which must not reach ZL.
    return std::isfinite(total) ? std::optional<double>(total) : std::nullopt;
}

void PrescriptionLines::CalculateZL(int row)
{
    // Veterinary lines and a document with calcEnabled off keep the ZL they have.
    if (!ctx_.doc.calcEnabled || ctx_.veterinary || !isLine(row))
        return;
    RowSet& lines = ctx_.doc.lines();
    const QString frequency = lines.value(row, ctx_.frequencyField).toString();
    const std::optional<double> total =
        ctx_.timesPerDay ? TotalQuantity(lines.value(row, QStringLiteral("YL")), frequency, lines.value(row, QStringLiteral("TS")),
                                         lines.value(row, QStringLiteral("JL")), ctx_.timesPerDay)
                         : TotalQuantity(lines.value(row, QStringLiteral("YL")), frequency, lines.value(row, QStringLiteral("TS")),
                                         lines.value(row, QStringLiteral("JL")));
    if (total)
        lines.setValue(row, QStringLiteral("ZL"), *total);
}

void PrescriptionLines::CheckIncompatibility(int row)
{
    // The pairs belong to the caller and are only read here, so they must live as long as the
    // context points to them.
    const RowSet* pairs = ctx_.incompatible;
    if (!pairs || pairs->count() == 0 || !isLine(row))
        return;
    const RowSet& lines = ctx_.doc.lines();
    const QString entered = text(lines.value(row, QStringLiteral("YPBM")));
    if (entered.isEmpty())
        return;
    for (int r = 0; r < lines.count(); ++r) {
        const QString other = text(lines.value(r, QStringLiteral("YPBM")));
        for (int p = 0; p < pairs->count(); ++p) {
            // Pairs are read one way: BM1 is the medicine just entered, BM2 the one on another
            // line. A row A, B warns when A is entered beside B; the opposite order needs a row B,
            // A.
            if (text(pairs->value(p, QStringLiteral("BM1"))).compare(entered, Qt::CaseInsensitive) != 0 ||
                text(pairs->value(p, QStringLiteral("BM2"))).compare(other, Qt::CaseInsensitive) != 0)
                continue;
            MsgBox(ctx_.owner,
                   QStringLiteral("该药品与以下药品有配伍禁忌，请注意！\r") + other + QStringLiteral(" | ") +
                       text(lines.value(r, QStringLiteral("YPMC"))) + QStringLiteral(" | ") +
                       text(pairs->value(p, QStringLiteral("JJJB"))),
                   kHint, mb::IconWarning);
            return;
        }
    }
}

}  // namespace clinic
