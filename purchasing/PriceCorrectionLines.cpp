/*
 * Derives a correction line's difference and amount and carries them into the header totals. An
 * edit comes in through PriceCorrectionLineChanged, which recalculates what depends on the field
 * and then the totals. The batch routines instead write several fields of a line and end in
 * recompute, which derives DJ and JE but leaves the totals, so their caller runs
 * CalcPriceCorrectionTotals afterwards. The document's calcEnabled flag is the state they share:
 * while it is off, neither the line rule nor the totals do anything.
 */
#include "PriceCorrectionLines.h"

#include "BatchSplit.h"
#include "SettlementLines.h"

#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"

namespace purchasing {

namespace {

// A null cell reads as 0, so an unfilled price or quantity takes part in the arithmetic as 0.
double number(const RowSet& rows, int row, const char* column)
{
    return rows.value(row, QString::fromLatin1(column)).toDouble();
}

// Only a real change is written: a document looked at must not look edited.
void put(RowSet& rows, int row, const char* column, double value)
{
    // Null counts as different from 0, so writing 0 to an unfilled cell does store a 0.
    const QString c = QString::fromLatin1(column);
    const QVariant old = rows.value(row, c);
    if (old.isNull() || old.toDouble() != value)
        rows.setValue(row, c, value);
}

void putValue(RowSet& rows, int row, const char* column, const QVariant& value)
{
    // Unlike put, this first checks that the column exists and skips one the row set lacks.
    const QString c = QString::fromLatin1(column);
    if (rows.columnIndex(c) >= 0 && rows.value(row, c) != value)
        rows.setValue(row, c, value);
}

// The batch columns of a stock row; the warehouse only when the row names one.
void putBatch(RowSet& lines, int row, const OutgoingBatch& b)
{
    putValue(lines, row, "SCPH", b.SCPH);
    putValue(lines, row, "RKPH", b.RKPH);
    putValue(lines, row, "SCRQ", b.SCRQ);
    putValue(lines, row, "YXQZ", b.YXQZ);
}

void putWarehouse(RowSet& lines, int row, const QString& code, const QString& name)
{
    putValue(lines, row, "CKBM", code);
    putValue(lines, row, "CKMC", name);
}

// The rule once over the lines written (the guard on): DJ from YJ and XJ, JE from it.
void recompute(GoodsDocument& doc, const QList<int>& rows, QWidget* owner)
{
    // Turned on even for an empty list, and left on for the edits that follow.
    doc.calcEnabled = true;
    RowSet& lines = doc.lines();
    for (int r : rows) {
        // DJ goes first because the amount reads it back from the row. With YJ 12.50, XJ 11.80 and
        // SL 30, DJ becomes 0.70 and JE 21.00; an XJ above YJ makes both negative.
        put(lines, r, "DJ", FixedSum(kAmountScale).add(number(lines, r, "YJ")).subtract(number(lines, r, "XJ")).value());
        put(lines, r, "JE", RoundAmountChecked(owner, QStringLiteral("金额"), number(lines, r, "SL") * number(lines, r, "DJ")));
    }
}

}  // namespace

void PriceCorrectionLineChanged(GoodsDocument& document, int row, const QString& field, QWidget* owner)
{
    RowSet& lines = document.lines();
    if (!document.calcEnabled || row < 0 || row >= lines.count())
        return;
    const bool price = field == QLatin1String("YJ") || field == QLatin1String("XJ");
    if (price)
        put(lines, row, "DJ", FixedSum(kAmountScale).add(number(lines, row, "YJ")).subtract(number(lines, row, "XJ")).value());
    // A change of YJ or XJ passes here too, with the DJ just written. A typed JE is left alone but
    // still goes on to the totals; any other field returns before them.
    if (price || field == QLatin1String("SL") || field == QLatin1String("DJ"))
        put(lines, row, "JE",
            RoundAmountChecked(owner, QStringLiteral("金额"), number(lines, row, "SL") * number(lines, row, "DJ")));
    else if (field != QLatin1String("JE"))
        return;
    CalcPriceCorrectionTotals(document, owner);
}

void CalcPriceCorrectionTotals(GoodsDocument& document, QWidget* owner)
{
    if (!document.isOpen() || !document.calcEnabled)
        return;
    const RowSet& lines = document.lines();
    // Exact in cents, the columns' last place: no drift however many lines.
    FixedSum quantity(kAmountScale), amount(kAmountScale);
    for (int r = 0; r < lines.count(); ++r) {
        quantity += number(lines, r, "SL");
        amount += number(lines, r, "JE");
    }
    put(document.header(), 0, "ZSL", RoundAmountChecked(owner, QStringLiteral("总数量"), quantity.value()));
    put(document.header(), 0, "ZJE", RoundAmountChecked(owner, QStringLiteral("总金额"), amount.value()));
    if (!document.approved())
        documents::UpdateAmountsToSettle(document, QStringLiteral("ZJE"));
}

void FillPriceCorrectionLine(const OutgoingLines& ctx, GoodsDocument& doc, int row, const QString& storageCondition,
                             const std::optional<OutgoingBatch>& batch)
{
    RowSet& lines = doc.lines();
    // Off before the first write, so that half-filled values start no calculation.
    doc.calcEnabled = false;
    const OutgoingBatch b = batch.value_or(OutgoingBatch{});
    putBatch(lines, row, b);
    put(lines, row, "YJ", b.CBJJ);
    put(lines, row, "XJ", b.CBJJ);
    put(lines, row, "SL", b.KYSL);
    QString code = b.CKBM, name = b.CKMC;
    // The fallback supplies code and name together, so a name never stays beside a code it does
    // not belong to.
    if (code.isEmpty())
        OutgoingWarehouse(ctx, storageCondition, code, name);
    putWarehouse(lines, row, code, name);
    recompute(doc, {row}, ctx.owner);
}

void PutPriceCorrectionBatch(const OutgoingLines& ctx, GoodsDocument& doc, int row, const OutgoingBatch& batch,
                             bool withRow, double cost, double quantity)
{
    RowSet& lines = doc.lines();
    doc.calcEnabled = false;
    const OutgoingBatch b = withRow ? batch : OutgoingBatch{};
    // The order matters: with withRow false this clears SCPH along with the other batch columns,
    // and the next line puts the typed batch back.
    putBatch(lines, row, b);
    putValue(lines, row, "SCPH", batch.SCPH);
    put(lines, row, "YJ", withRow ? cost : 0);
    put(lines, row, "XJ", withRow ? cost : 0);
    put(lines, row, "SL", withRow ? quantity : 0);
    // No fallback here, unlike FillPriceCorrectionLine: a batch without a stock row leaves the
    // warehouse empty.
    putWarehouse(lines, row, b.CKBM, b.CKMC);
    recompute(doc, {row}, ctx.owner);
}

QList<int> SplitPriceCorrectionQuantity(const OutgoingLines& ctx, GoodsDocument& doc, int row, double quantity,
                                        const QList<OutgoingBatch>& candidates, const OutgoingMedicine& medicine)
{
    RowSet& lines = doc.lines();
    if (row < 0 || row >= lines.count() || quantity <= 0)
        return {};
    // Built in the candidates' order with none left out, because fill uses a share's batch index
    // to look up the candidate.
    QList<documents::SplitBatch> batches;
    for (const OutgoingBatch& b : candidates)
        batches.append({b.SCPH, b.KYSL});
    documents::BatchSplitRules rules;
    rules.qtyDecimals = doc.context().lineSettings.QtyDecimals;
    // Writes one share. XJ is not touched, so recompute gives each share its own difference: at XJ
    // 8.00, a share of 30 costing 8.20 gets DJ 0.20 and JE 6.00, and one of 10 costing 8.50 gets
    // 0.50 and 5.00.
    const auto fill = [&](const documents::BatchShare& s) {
        put(lines, s.line, "SL", s.quantity);
        if (s.batch >= 0) {
            const OutgoingBatch& b = candidates[s.batch];
            putBatch(lines, s.line, b);
            putWarehouse(lines, s.line, b.CKBM, b.CKMC);
            put(lines, s.line, "YJ", b.CBJJ);
        } else {
            // More than the stock holds: without negative stock the line has no batch, so the
            // save asks for one.
            if (!ctx.negativeStock)
                putValue(lines, s.line, "SCPH", QString());
            QString code, name;
            OutgoingWarehouse(ctx, medicine.CCTJ, code, name);
            putWarehouse(lines, s.line, code, name);
            put(lines, s.line, "YJ", medicine.JJ);
        }
        return s.quantity;
    };
    const QList<int> written = documents::SplitOverBatches(doc, row, quantity, batches,
                                                           lines.value(row, QStringLiteral("SCPH")).toString().trimmed(),
                                                           rules, fill);
    // Runs after the split, when quantity and cost are in place on each written line.
    recompute(doc, written, ctx.owner);
    return written;
}

void UsePriceCorrectionLines(DocKind& kind)
{
    kind.lineCalculation = PriceCorrectionLineChanged;
    // The hook's int argument is ignored, as the totals are always summed over all lines.
    kind.totals = [](GoodsDocument& document, int, QWidget* owner) { CalcPriceCorrectionTotals(document, owner); };
}

}  // namespace purchasing
