/*
 * Reads a stored document's supplier and lines by its number and fills the open document from
 * those lines. The caller loads the rows with ReadSourceLines and passes them to CopySourceLines,
 * which finds each target line through LineToFill and copies columns by name. Recalculation,
 * steered by doc.calcEnabled, is held off during the loop and raised just for each line's own
 * amount calculation. Nothing here saves the document.
 */
#include "RefCopy.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "GoodsDocument.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"

namespace purchasing {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Taken from the source line as they stand; the batch ones only from sources that have one.
const char* const kLineColumns[] = {"YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "PZWH", "YXQX", "JLDW",
                                    "MJSL", "RT",   "YJ",   "YJ_HS", "ZK",  "DJ",   "DJ_HS", "CB"};
const char* const kBatchColumns[] = {"SCPH", "SCRQ", "YXQZ"};

// A column missing on either side is skipped silently, so the same lists serve tables with
// different layouts.
void copyColumn(const RowSet& from, int s, RowSet& to, int row, const QString& column)
{
    if (from.columnIndex(column) >= 0 && to.columnIndex(column) >= 0)
        to.setValue(row, column, from.value(s, column));
}

}  // namespace

bool ReadSourceSupplier(db::Connection& c, const CopySource& source, const QString& id, QString& code, QString& name)
{
    // A table name cannot be a bound parameter, so it comes from the source's declaration; only
    // the number is bound.
    db::Query q(c, QStringLiteral("select DWBM,DWMC from ") + RefSourceOf(source.source).table.sql(c.dialect()) +
                       QStringLiteral(" where ID=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    // On false, code and name keep whatever the caller had in them.
    if (!q.next())
        return false;
    code = text(q.value(0));
    name = text(q.value(1));
    return true;
}

void ReadSourceLines(db::Connection& c, const CopySource& source, const QString& id, RowSet& lines)
{
    lines.Open(QStringLiteral("select * from ") + source.linesTable.sql(c.dialect()) + QStringLiteral(" where ID=:id order by NB"),
               {{QStringLiteral("id"), id}}, source.linesTable);
}

CalcOffWhileFilling::CalcOffWhileFilling(GoodsDocument& doc) : doc_(doc) { doc_.calcEnabled = false; }

// Sets true instead of restoring an earlier value, so an inner guard would switch recalculation on
// before the outer one ends.
CalcOffWhileFilling::~CalcOffWhileFilling() { doc_.calcEnabled = true; }

int LineToFill(GoodsDocument& doc, int& row)
{
    RowSet& lines = doc.lines();
    // With three lines, row -1 or 3 leads to an append, and so does a line whose YPBM is filled; a
    // YPBM of blanks counts as empty because text() trims.
    if (row < 0 || row >= lines.count() || !text(lines.value(row, QStringLiteral("YPBM"))).isEmpty())
        row = doc.AppendLine();
    return row;
}

int CopySourceLines(QWidget* owner, GoodsDocument& doc, const CopySource& source, const RowSet& from, int& row,
                    const CopyLineStep& step)
{
    RowSet& lines = doc.lines();
    const LineSettings& settings = doc.context().lineSettings;
    const CalcOffWhileFilling off(doc);
    const QString quantity = source.quantityColumn.text();
    RowSet drug(doc.context().connection);
    int copied = 0;
    for (int s = 0; s < from.count(); ++s) {
        if (LineToFill(doc, row) < 0)
            break;
        for (const char* column : kLineColumns)
            copyColumn(from, s, lines, row, QLatin1String(column));
        if (source.copiesBatch)
            for (const char* column : kBatchColumns)
                copyColumn(from, s, lines, row, QLatin1String(column));
        // A null quantity becomes 0 here.
        lines.setValue(row, QStringLiteral("SL"), from.value(s, quantity).toDouble());
        // The copied prices stay; the amounts follow the quantity.
        RowSetLineFields line(lines, row);
        // CalcOrderLine is handed this flag, so it is raised for that call alone; the column
        // writes before and after run with it off.
        doc.calcEnabled = true;
        CalcOrderLine(owner, QStringLiteral("SL"), line, doc.calcEnabled, settings);
        doc.calcEnabled = false;
        bool busy = false;
        SyncPackageQuantity(QStringLiteral("SL"), line, settings.QtyDecimals, busy);
        drug.Open(QStringLiteral("select SSXK,PFJ,LSJ,HYJ,CCTJ,HWBH,YXFL,YBBM,JG_FLAG,GHSBM,GHSMC from BM_YP where BM=:bm"),
                  {{QStringLiteral("bm"), lines.value(row, QStringLiteral("YPBM"))}});
        // An unknown medicine skips this block, yet the line stays and step still runs with an
        // empty drug.
        if (drug.count() > 0) {
            for (const char* column : {"SSXK", "YXFL", "YBBM"})
                copyColumn(drug, 0, lines, row, QLatin1String(column));
            // The names differ (JG_FLAG to JG), so copyColumn cannot do this one.
            if (lines.columnIndex(QStringLiteral("JG")) >= 0)
                lines.setValue(row, QStringLiteral("JG"), drug.value(0, QStringLiteral("JG_FLAG")));
        }
        if (step)
            step(row, from, s, drug);
        ++copied;
    }
    return copied;
}

}  // namespace purchasing
