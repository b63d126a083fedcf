/*
 * Fills acceptance lines from a stored order or receipt, an upstream bill or an Excel sheet, and
 * moves inspection pictures between a row set and a plain list. The fills hand the general copying
 * or importing to shared routines and add what an acceptance needs on top, ending with
 * ResetQualifiedQuantity so that HGSL follows the SL just set. The picture routines work together:
 * the line's key finds its row, the row gives ten slots, and storing compares against those slots
 * before it writes. Changes go into the row sets only.
 */
#include "AcceptanceSources.h"

#include "Acceptance.h"
#include "LineSources.h"
#include "RefCopy.h"

#include "GoodsDocument.h"
#include "db/Db.h"
#include "db/RowSet.h"

namespace purchasing {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Slots run from 0 to 9, giving PIC0 to PIC9.
QString pictureColumn(int slot) { return QStringLiteral("PIC%1").arg(slot); }

// An empty quantity and a quantity of 0 count as different, although both convert to 0.
bool sameNumber(const QVariant& a, const QVariant& b) { return a.isNull() == b.isNull() && a.toDouble() == b.toDouble(); }

}  // namespace

int CopyIntoAcceptance(QWidget* owner, GoodsDocument& acceptance, const CopySource& source, const QString& id, int& row)
{
    db::Connection& c = acceptance.context().connection;
    db::Query head(c, QStringLiteral("select DWBM,DWMC,RQ from ") + RefSourceOf(source.source).table.sql(c.dialect()) +
                          QStringLiteral(" where ID=:id"));
    head.bind(QStringLiteral("id"), id).exec();
    // Stays null when the source has no header row; the supplier is then left alone, and a line
    // copied all the same gets an empty DHRQ.
    QVariant arrived;
    if (head.next()) {
        // The source's supplier as it stands: it was checked when the source was made.
        acceptance.setHeaderValue(QStringLiteral("DWBM"), text(head.value(0)));
        acceptance.setHeaderValue(QStringLiteral("DWMC"), text(head.value(1)));
        arrived = head.value(2);
    }
    RowSet from(c);
    ReadSourceLines(c, source, id, from);
    RowSet& lines = acceptance.lines();
    // An order knows no batch and leaves the acceptance line's tax rate as it was (a line taken
    // empty keeps its own, an appended one has none); a receipt brings its rate.
    const bool order = !source.copiesBatch;
    // Taken before the copy, because the step below needs the rates as they were. With three lines
    // beforehand, row 2 gets its old rate back and row 3, being new, gets null.
    QVariantList rates;
    for (int r = 0; r < lines.count(); ++r)
        rates << lines.value(r, QStringLiteral("RT"));
    return CopySourceLines(owner, acceptance, source, from, row, [&](int r, const RowSet& src, int s, const RowSet&) {
        if (source.salePricesFromLine)
            for (const char* price : {"PFJ", "LSJ", "HYJ"})
                lines.setValue(r, QLatin1String(price), src.value(s, QLatin1String(price)));
        if (order)
            lines.setValue(r, QStringLiteral("RT"), r < rates.size() ? rates.at(r) : QVariant());
        lines.setValue(r, QStringLiteral("DHRQ"), arrived);
        // Needs SL in its final state, so it stands last in the step.
        ResetQualifiedQuantity(lines, r);
    });
}

std::function<void(int row)> AcceptanceBillLineStep(RowSet& lines, const QDate& arrival)
{
    const QDateTime day = arrival.isValid() ? QDateTime(arrival, QTime(0, 0)) : QDateTime();
    // The row set is held by reference and must outlive the returned function; the day is held by
    // value. An invalid arrival leaves DHRQ untouched.
    return [&lines, day](int r) {
        if (day.isValid())
            lines.setValue(r, QStringLiteral("DHRQ"), day);
        ResetQualifiedQuantity(lines, r);
    };
}

bool ImportAcceptanceLines(QWidget* owner, GoodsDocument& acceptance, DataGrid& grid, double defaultRT)
{
    RowSet& lines = acceptance.lines();
    const int before = lines.count();
    // Snapshot by row position, compared after the import to find the lines whose SL changed. With
    // SL 10 and HGSL 8, an import that leaves 10 keeps the 8, while one that sets 12 makes HGSL
    // 12.
    QVariantList quantities;
    for (int r = 0; r < before; ++r)
        quantities << lines.value(r, QStringLiteral("SL"));
    if (!ImportSheetLines(owner, acceptance, grid, QStringLiteral("YSD"), ImportedLines::Receipt, defaultRT, true))
        return false;
    // A quantity set by the sheet or worked out from its packages counts as qualified; a line
    // the import left alone keeps what the acceptor lowered.
    for (int r = 0; r < lines.count(); ++r)
        if (r >= before || !sameNumber(lines.value(r, QStringLiteral("SL")), quantities.value(r)))
            ResetQualifiedQuantity(lines, r);
    return true;
}

int LinePicturesRow(const RowSet& pictures, int xh)
{
    // A null SN would convert to 0 and match a line with key 0, hence the null test.
    for (int r = 0; r < pictures.count(); ++r)
        if (!pictures.value(r, QStringLiteral("SN")).isNull() && pictures.value(r, QStringLiteral("SN")).toInt() == xh)
            return r;
    return -1;
}

QList<QByteArray> LinePictures(const RowSet& pictures, int row)
{
    QList<QByteArray> out;
    for (int slot = 0; slot < 10; ++slot)
        out << (row >= 0 ? pictures.value(row, pictureColumn(slot)).toByteArray() : QByteArray());
    return out;
}

bool StoreLinePictures(RowSet& pictures, const QString& id, int xh, const QList<QByteArray>& shown)
{
    int row = LinePicturesRow(pictures, xh);
    const QList<QByteArray> held = LinePictures(pictures, row);
    bool changed = false;
    for (int slot = 0; slot < 10; ++slot) {
        // A list shorter than ten yields empty pictures for the rest, which clears those slots.
        const QByteArray now = shown.value(slot);
        if (now == held.at(slot))
            continue;
        // Reached only at the first real difference, so a line without pictures gets no row while
        // all shown slots are empty. Later slots reuse the row appended here.
        if (row < 0) {
            row = pictures.Append();
            pictures.setValue(row, QStringLiteral("ID"), id);
            pictures.setValue(row, QStringLiteral("SN"), xh);
        }
        // A removed picture is stored as null, not as an empty byte array.
        pictures.setValue(row, pictureColumn(slot), now.isEmpty() ? QVariant() : QVariant(now));
        changed = true;
    }
    return changed;
}

}  // namespace purchasing
