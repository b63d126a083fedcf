/*
 * Fills a sales line after a medicine has been chosen for it. ChooseSalesBatch writes batch, cost,
 * warehouse and location; ChooseSalesPrice writes starting quantities, tax rate, price and
 * discount, then has the amounts and the totals calculated. Both pick their path by the document
 * kind's code and read the medicine from a SalesMedicine, which FromRow builds from a query row.
 * Results go straight into the document's lines, and the later steps read them back from there.
 */
#include "SalesLinePrice.h"

#include "SalesBatchAllocation.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"

namespace sales {

namespace {

// These must equal the codes given to common() in SalesKinds.cpp. A kind whose code matches none
// of them gets neither batch nor price, without any message.
const QString kNote = QStringLiteral("XSD");
const QString kReturn = QStringLiteral("XTD");
const QString kOrder = QStringLiteral("XDD");
const QString kRequest = QStringLiteral("BHD");

QString text(const QVariant& value) { return value.toString().trimmed(); }

// The kinds' line tables differ: a column the line lacks is left out.
void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    if (lines.columnIndex(column) >= 0)
        lines.setValue(row, column, value);
}

// The code on the line wins; the medicine's own is used while the line has none.
QString lineDrug(const RowSet& lines, int row, const SalesMedicine& medicine)
{
    const QString code = text(lines.value(row, QStringLiteral("YPBM")));
    return code.isEmpty() ? medicine.BM : code;
}

// The free stock rows of the medicine in the order the line takes them.
void openCandidates(db::Connection& c, RowSet& batches, const QString& dept, const QString& drug,
                    const SalesBatchContext& context)
{
    OpenFreeStockRows(c, batches, dept, drug, context.batch, context.receiptBatch);
}

// A line without a warehouse of its own: the department's, else the one of the medicine's
// storage condition, else the one last set on a line.
void fallbackWarehouse(TFormDM& dm, const SalesBatchContext& context, const QString& storageCondition, QString& code,
                       QString& name)
{
    code = context.deptWarehouse;
    name = context.deptWarehouseName;
    if (!code.isEmpty())
        return;
    // Without a stock department there is nothing to look up, and the last used warehouse is tried
    // at once.
    if (!context.stockDept.isEmpty())
        GetDefaultWarehouse(dm, code, name, context.stockDept, storageCondition);
    // The result can still be empty after this; the callers then write an empty warehouse to the
    // line.
    if (code.isEmpty()) {
        code = context.lastWarehouse;
        name = context.lastWarehouseName;
    }
}

// Takes a stock row, copies its batch to the line, and then fills the gaps in a fixed order:
// warehouse, location, cost. The location search needs the warehouse and the batch already
// decided.
void deliveryBatch(TFormDM& dm, GoodsDocument& doc, int row, const SalesMedicine& medicine,
                   const SalesBatchContext& context)
{
    RowSet& lines = doc.lines();
    const QString drug = lineDrug(lines, row, medicine);
    RowSet batches(dm.MainConnection);
    openCandidates(dm.MainConnection, batches, context.stockDept, drug, context);
    int taken = 0;
    // With a single stock row there is nothing to choose, so the picker opens from two rows on,
    // and only with the PH_Auto setting.
    if (dm.Settings.PH_Auto && batches.count() >= 2) {
        // The picker moves the row only on OK: a closed picker leaves the first.
        int chosen = 0;
        AssignLineBatches(context.owner, batches, context.pickerKind.isEmpty() ? kNote : context.pickerKind, true,
                          context.documentDate, chosen);
        // An index outside the list is ignored and the first row stays taken.
        if (chosen >= 0 && chosen < batches.count())
            taken = chosen;
    }
    double cost = 0;
    QString code, name;
    if (batches.count() > 0) {
        cost = batches.value(taken, QStringLiteral("CBJJ")).toDouble();
        code = text(batches.value(taken, QStringLiteral("CKBM")));
        name = text(batches.value(taken, QStringLiteral("CKMC")));
        for (const char* column : {"HWBH", "SCPH", "RKPH", "SCRQ", "YXQZ"})
            put(lines, row, QString::fromLatin1(column), batches.value(taken, QString::fromLatin1(column)));
    } else {
        // Clears what a previously chosen medicine may have left on the line. The dates become
        // null, not empty text.
        for (const char* column : {"HWBH", "SCPH", "RKPH"})
            put(lines, row, QString::fromLatin1(column), QString());
        put(lines, row, QStringLiteral("SCRQ"), QVariant());
        put(lines, row, QStringLiteral("YXQZ"), QVariant());
    }
    batches.Close();

    // The stock row's warehouse has priority; the defaults apply when there is no row or the row
    // names none.
    if (code.isEmpty())
        fallbackWarehouse(dm, context, medicine.CCTJ, code, name);
    put(lines, row, QStringLiteral("CKBM"), code);
    put(lines, row, QStringLiteral("CKMC"), name);

    // Reached without a location either because no stock row was found or because the row has
    // none.
    if (text(lines.value(row, QStringLiteral("HWBH"))).isEmpty())
        put(lines, row, QStringLiteral("HWBH"),
            GetStockLocation(dm, context.stockDept, code, drug, text(lines.value(row, QStringLiteral("SCPH"))),
                             medicine.HWBH, 2));

    // A cost of 0 covers both a missing stock row and one that carries no cost. The catalogue's JJ
    // replaces it only under ALLOW_FKC, otherwise the line keeps 0.
    if (dm.Settings.ALLOW_FKC && cost == 0)
        cost = medicine.JJ;
    put(lines, row, QStringLiteral("CBJJ"), cost);
}

// The returned item's batch is typed or scanned later; the warehouse and location are the defaults.
void returnBatch(TFormDM& dm, GoodsDocument& doc, int row, const SalesMedicine& medicine,
                 const SalesBatchContext& context)
{
    RowSet& lines = doc.lines();
    for (const char* column : {"SCPH", "RKPH"})
        put(lines, row, QString::fromLatin1(column), QString());
    put(lines, row, QStringLiteral("SCRQ"), QVariant());
    put(lines, row, QStringLiteral("YXQZ"), QVariant());
    // With no stock row behind a return, the catalogue's JJ is the cost, whatever the ALLOW_FKC
    // setting.
    put(lines, row, QStringLiteral("CBJJ"), medicine.JJ);
    QString code, name;
    fallbackWarehouse(dm, context, medicine.CCTJ, code, name);
    put(lines, row, QStringLiteral("CKBM"), code);
    put(lines, row, QStringLiteral("CKMC"), name);
    // The batch is passed empty because it is not known yet.
    put(lines, row, QStringLiteral("HWBH"),
        GetStockLocation(dm, context.stockDept, code, lineDrug(lines, row, medicine), QString(), medicine.HWBH, 1));
}

// The line price column a sale price goes to (GG_XTBL SJ_GZFS, one of the four line prices).
QString priceBasis(const QString& setting)
{
    // A setting of " dj_hs " gives DJ_HS; a value that is none of the four gives DJ.
    const QString basis = setting.trimmed().toUpper();
    for (const char* column : {"YJ", "YJ_HS", "DJ", "DJ_HS"})
        if (basis == QLatin1String(column))
            return basis;
    return QStringLiteral("DJ");
}

}  // namespace

// Tolerates queries that select fewer columns: a missing one reads as empty text, 0 or null. A
// missing price is thus 0, which ChooseSalesPrice treats as no price.
SalesMedicine SalesMedicine::FromRow(const RowSet& rows, int row)
{
    const auto value = [&](const char* column) {
        const int c = rows.columnIndex(QString::fromLatin1(column));
        return c < 0 ? QVariant() : rows.value(row, c);
    };
    SalesMedicine m;
    m.BM = text(value("BM"));
    m.CCTJ = text(value("CCTJ"));
    m.HWBH = text(value("HWBH"));
    m.DZ_FLAG = text(value("DZ_FLAG"));
    m.JJ = value("JJ").toDouble();
    m.RT = value("RT").toDouble();
    m.LSJ = value("LSJ").toDouble();
    m.ZDJ = value("ZDJ").toDouble();
    m.ZGJ = value("ZGJ").toDouble();
    m.bargain_price = value("bargain_price").toDouble();
    // Kept as variants so that null survives: the note's line receives them unchanged, and a null
    // number of days is passed on as an empty limit.
    m.bargain_quantity = value("bargain_quantity");
    m.bargain_days = value("bargain_days");
    // LSJ is stored here as well as in its own field, so that it can also be asked for by column
    // name.
    for (const char* column : {"PFJ", "LSJ", "HYJ", "P1", "P2", "P3", "P4", "P5"})
        m.prices.insert(QString::fromLatin1(column), value(column).toDouble());
    return m;
}

void ChooseSalesBatch(TFormDM& dm, GoodsDocument& doc, int row, const SalesMedicine& medicine,
                      const SalesBatchContext& context)
{
    if (row < 0 || row >= doc.lines().count())
        return;
    // Orders and replenishment requests fall through untouched, as they are not tied to a batch.
    const QString& k = doc.kind().K;
    if (k == kNote)
        deliveryBatch(dm, doc, row, medicine, context);
    else if (k == kReturn)
        returnBatch(dm, doc, row, medicine, context);
}

// Tries the price sources in turn and stops at the first that gives more than 0: the customer's
// last price, the bargain price, the promotion, the department's price, and for a note the retail
// price. For a note or a return the line's DZ flag must be on the line before the call, because
// the discount depends on it.
void ChooseSalesPrice(TFormDM& dm, GoodsDocument& doc, int row, const SalesMedicine& medicine,
                      const SalesPriceContext& context)
{
    RowSet& lines = doc.lines();
    const QString& k = doc.kind().K;
    const bool note = k == kNote, ret = k == kReturn, order = k == kOrder;
    if (row < 0 || row >= lines.count() || (!note && !ret && !order && k != kRequest))
        return;
    const LineSettings& settings = doc.context().lineSettings;
    const QString drug = lineDrug(lines, row, medicine);
    // Runs once at the end of every path that prices the line, through the caller's function if
    // there is one.
    const auto totals = [&] {
        if (context.totals)
            context.totals();
        else
            doc.Totals(context.owner);
    };

    if (k == kRequest) {
        // No tax and no discount: the retail price, and the amount follows the quantity.
        put(lines, row, QStringLiteral("SL"), 1);
        put(lines, row, QStringLiteral("SS"), 1);
        // Switched on once the starting quantities are written, and left on when the function
        // returns; the other paths do the same.
        doc.calcEnabled = true;
        put(lines, row, QStringLiteral("DJ"), medicine.LSJ);
        RowSetLineFields fields(lines, row);
        bool busy = false;
        SyncPackageQuantity(QStringLiteral("SL"), fields, settings.QtyDecimals, busy);
        // With the starting quantity 1 and a retail price of 12.5 the amount is 12.5.
        put(lines, row, QStringLiteral("JE"),
            RoundAmountChecked(context.owner, QStringLiteral("金额"), fields.get(QStringLiteral("SL")) *
                                                                         fields.get(QStringLiteral("DJ"))));
        totals();
        return;
    }

    // A rate of 0 counts as not given: with a default of 13 a medicine at 0 gets 13, and one at 9
    // keeps 9.
    double rt = medicine.RT;
    if (dm.Settings.RT > 0 && rt == 0)
        rt = dm.Settings.RT;
    put(lines, row, QStringLiteral("RT"), rt);

    // Empties the original prices so that those of an earlier medicine do not stay beside the new
    // price.
    put(lines, row, QStringLiteral("YJ"), QVariant());
    put(lines, row, QStringLiteral("YJ_HS"), QVariant());
    if (order) {
        for (const char* column : {"SL", "SS", "WFSL"})
            put(lines, row, QString::fromLatin1(column), 1);
    } else {
        // XS is the quantity per dose: with 7 doses the line starts at XS 1 and SL 7.
        put(lines, row, QStringLiteral("XS"), 1);
        put(lines, row, QStringLiteral("SL"), context.doses);
        put(lines, row, QStringLiteral("SS"), context.doses);
    }

    if (note || order) {
        put(lines, row, QStringLiteral("DJ_LSJ"), medicine.LSJ);
        put(lines, row, QStringLiteral("DJ_ZDJ"), medicine.ZDJ);
    }
    if (note) {
        put(lines, row, QStringLiteral("DJ_ZGJ"), medicine.ZGJ);
        put(lines, row, QStringLiteral("bargain_quantity"), medicine.bargain_quantity);
        put(lines, row, QStringLiteral("bargain_days"), medicine.bargain_days);
    }

    if (context.lastPrice && (note || ret)) {
        const QVariantMap header{{QStringLiteral("DWBM"), context.customer}};
        // YPBM goes in as the search key and is skipped when the results are copied, so the line's
        // own code is not rewritten.
        QVariantMap last{{QStringLiteral("YPBM"), drug}};
        const double price = LoadLastSalePrice(dm, header, last);
        // The copied prices stay even when the last price was 0 (a gift line).
        for (auto it = last.cbegin(); it != last.cend(); ++it)
            if (it.key() != QLatin1String("YPBM"))
                put(lines, row, it.key(), it.value());
        // A last price ends the search: no bargain, promotion or document discount is applied to
        // it. With 0 the search goes on below.
        if (price > 0) {
            doc.calcEnabled = true;
            RowSetLineFields fields(lines, row);
            CalcSaleLine(context.owner, QStringLiteral("XS"), fields, doc.calcEnabled, context.doses, settings);
            totals();
            return;
        }
    }

    double price = 0;
    // The bargain holds while the customer's recent quantity is below the limit: with a limit of
    // 10, 8 already bought still qualifies and 10 does not. A null limit counts as 0.
    if (note && medicine.bargain_price > 0) {
        const QString days =
            medicine.bargain_days.isNull() ? QString() : QString::number(medicine.bargain_days.toLongLong());
        if (medicine.bargain_quantity.toDouble() > GetRecentSaleQty(dm, context.customer, drug, days))
            price = medicine.bargain_price;
    }
    if (price <= 0)
        price = GetPromotionPrice(dm, context.stockDept, drug, context.priceColumn, context.documentDate.date());
    // Must precede the discount test, which reads DZ from the line; the F written here is what
    // sets the discount to 100.
    if (price > 0 && !order) {
        // A bargain or promotion price takes no further discount and earns no points.
        put(lines, row, QStringLiteral("DZ"), QStringLiteral("F"));
        put(lines, row, QStringLiteral("JF"), QStringLiteral("F"));
    }
    // The medicine's price in the customer's price column is handed over as the fallback for a
    // department without its own.
    if (price <= 0)
        price = GetDeptPrice(dm, context.stockDept, drug, context.priceColumn, medicine.price(context.priceColumn));
    // The retail price steps in for a note alone; a return or an order can end up with a price of
    // 0.
    if (price <= 0 && note)
        price = medicine.LSJ;

    // The order's columns have no DZ, so its flag comes from the medicine. A promotion price on an
    // order can therefore still take the document discount.
    const bool discountable =
        (order ? medicine.DZ_FLAG : text(lines.value(row, QStringLiteral("DZ")))) == QLatin1String("T");
    // The figure is the percentage that is paid, so 100 means no discount.
    const double discount = discountable ? context.documentDiscount : 100;
    put(lines, row, QStringLiteral("ZK"), discount);

    const QString basis = priceBasis(dm.Settings.SJ_GZFS);
    // An undiscounted note line shows the retail price as its original price, in the column that
    // matches the basis: DJ goes with YJ, DJ_HS with YJ_HS. When the basis is itself an original
    // price, that column receives the selling price below.
    if (note && discount == 100 && (basis == QLatin1String("DJ") || basis == QLatin1String("DJ_HS")))
        put(lines, row, basis == QLatin1String("DJ") ? QStringLiteral("YJ") : QStringLiteral("YJ_HS"),
            GetDeptPrice(dm, context.stockDept, drug, QStringLiteral("LSJ"), medicine.LSJ));

    // A percentage on top, for notes only: a price of 20 with prescriptionBL 10 sells at 22.
    const double selling = note ? price * (1 + context.prescriptionBL / 100) : price;
    doc.calcEnabled = true;
    put(lines, row, basis, selling);
    RowSetLineFields fields(lines, row);
    // Comes last because the amounts are worked out from the basis price with the quantity, tax
    // rate and discount already on the line.
    CalcSaleLine(context.owner, basis, fields, doc.calcEnabled, 0, settings);
    totals();
}

}  // namespace sales
