#include "PriceCorrectionLines.h"

#include "SettlementLines.h"

#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"

namespace purchasing {

namespace {

double number(const RowSet& rows, int row, const char* column)
{
    return rows.value(row, QString::fromLatin1(column)).toDouble();
}

// Only a real change is written: a document looked at must not look edited.
void put(RowSet& rows, int row, const char* column, double value)
{
    const QString c = QString::fromLatin1(column);
    const QVariant old = rows.value(row, c);
    if (old.isNull() || old.toDouble() != value)
        rows.setValue(row, c, value);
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

void UsePriceCorrectionLines(DocKind& kind)
{
    kind.lineCalculation = PriceCorrectionLineChanged;
    kind.totals = [](GoodsDocument& document, int, QWidget* owner) { CalcPriceCorrectionTotals(document, owner); };
}

}  // namespace purchasing
