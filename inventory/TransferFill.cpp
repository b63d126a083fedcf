/*
 * Fills the lines of a goods document from free stock, a stock-in receipt, a request or an import.
 * Construction turns the document's calcEnabled off, so each fill works out quantities, prices and
 * amounts itself, and destruction puts the flag back. The stock, receipt and request fills get
 * each row from takeLine, while CompleteImported works on rows already there. Finish comes after
 * the fill: it adds the cost figures, turns calculation on and has the document total its lines.
 */
#include "TransferFill.h"
#include "FormHelpers.h"

#include "GoodsDocument.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"

#include <cmath>

namespace inventory {

namespace {

using namespace helpers;

// Serves both as a column name in stock and lines and as a value of context_.priceField, where it
// means that goods are transferred at cost.
const QString kCost = QStringLiteral("CBJJ");

// Halves go away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// The medicine's sale prices, read beside the source rows under their own names (a stock-in
// line has PFJ, LSJ and HYJ of its own).
const char* const kPrices[] = {"PFJ", "LSJ", "HYJ", "P1", "P2", "P3", "P4", "P5"};

// The text starts with a comma, so it must follow at least one selected column, and the query must
// give BM_YP the alias Y. The YP_ prefix is what ownPrice looks for.
QString medicinePrices()
{
    QString out;
    for (const char* p : kPrices)
        out += QStringLiteral(", Y.%1 as YP_%1").arg(QString::fromLatin1(p));
    return out;
}

// Gives 0 when the query has no such column. That is the case for CBJJ, where the callers take the
// cost as price and do not use this value.
double ownPrice(const RowSet& rows, int r, const QString& field)
{
    const QString column = QStringLiteral("YP_") + field;
    return rows.columnIndex(column) >= 0 ? rows.value(r, column).toDouble() : 0;
}

// Rows without an expiry first on both kinds, then batches by their bytes.
QString expiryOrder(const db::Connection& c, const QString& prefix = {})
{
    // The null test sorts as false before true, so the place of missing expiries does not depend
    // on how the database orders nulls. A null, 2024-06 and 2025-01 come out in that order.
    return QStringLiteral(" order by (%1YXQZ is not null), %1YXQZ, ").arg(prefix) +
           c.dialect().bytewise(prefix + QStringLiteral("SCPH"));
}

}  // namespace

// guard_ takes the caller's setting in the initialiser list, before the body switches the flag
// off.
TransferFill::TransferFill(TFormDM& dm, GoodsDocument& doc, TransferFillContext context, int currentLine)
    : dm_(dm), doc_(doc), context_(std::move(context)), cursor_(currentLine), guard_(doc.calcEnabled)
{
    doc_.calcEnabled = false;
}

// Runs on an exception as well, so a fill that breaks off does not leave the document with
// calculation disabled. After Finish, guard_ is true and calculation stays on.
TransferFill::~TransferFill() { doc_.calcEnabled = guard_; }

// Uses the current line while its YPBM is empty and appends one otherwise, so a fill started on a
// blank line leaves no gap. The caller must set YPBM before asking again, or it gets the same line
// back. A refused append throws, and lines filled up to then remain in the document.
int TransferFill::takeLine()
{
    RowSet& lines = doc_.lines();
    if (cursor_ >= 0 && cursor_ < lines.count() && text(lines.value(cursor_, QStringLiteral("YPBM"))).isEmpty())
        return cursor_;
    cursor_ = doc_.AppendLine();
    if (cursor_ < 0)
        throw db::DbError(QStringLiteral("单据已锁定，不能增加明细！"));
    return cursor_;
}

// YPBM and SL must already be on the row, for the price lookup and the amount. A zero cost is
// replaced by the purchase price only where negative stock is allowed, and a transfer at cost then
// uses that replaced value. Otherwise the department's price applies, with the retail price when
// it is 0. With cost 0, purchase price 8 and negative stock allowed, CBJJ becomes 8, and so does
// DJ at cost.
void TransferFill::costAndPrice(int row, double cost, double purchasePrice, double own, double retail)
{
    RowSet& lines = doc_.lines();
    if (context_.allowNegative && cost == 0)
        cost = purchasePrice;
    double price = cost;
    if (context_.priceField != kCost) {
        const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
        price = GetDeptPrice(dm_, context_.outStockDept, drug, context_.priceField, own);
        if (price == 0)
            price = retail;
    }
    lines.setValue(row, kCost, cost);
    lines.setValue(row, QStringLiteral("DJ"), price);
    amount(row);
}

// Reads SL and DJ back from the row, so both must be set first. 7 at 1.234 is 8.638, stored as
// 8.64.
void TransferFill::amount(int row)
{
    RowSet& lines = doc_.lines();
    lines.setValue(row, QStringLiteral("JE"),
                   round2(lines.value(row, QStringLiteral("SL")).toDouble() * lines.value(row, QStringLiteral("DJ")).toDouble()));
}

// Passes SL as the field that changed, so it has to follow the writing of SL and of the medicine's
// fields such as MJSL.
void TransferFill::splitPackages(int row)
{
    RowSetLineFields line(doc_.lines(), row);
    bool busy = false;
    SyncPackageQuantity(QStringLiteral("SL"), line, context_.qtyDecimals, busy);
}

// Makes one line for each stock row of the issuing warehouse with free quantity, and returns the
// number of rows. Batches are not merged, so a medicine with three batches gives three lines. The
// join leaves out stock whose code is not in BM_YP.
int TransferFill::AllStock(const QString& category)
{
    db::Connection& c = dm_.MainConnection;
    QString sql = QStringLiteral(
                      "select K.YPBM, K.SCPH, K.RKPH, K.SCRQ, K.YXQZ, K.YXQX, K.HWBH, K.DWBM, K.DWMC, K.KYSL, K.CBJJ, "
                      "Y.BM, Y.TM, Y.MC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, Y.PZWH, Y.JLDW, Y.MJSL, Y.JXQX as YP_JXQX, "
                      "Y.JJ as YP_JJ, Y.CB_FLAG, Y.JG_FLAG") +
                  medicinePrices() +
                  QStringLiteral(" from KC_KCDTB K, BM_YP Y where K.YPBM=Y.BM and K.BMBM=:bm and K.CKBM=:ck");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), context_.outStockDept},
                                           {QStringLiteral("ck"), context_.outWarehouse}};
    // An empty category and "%" both mean all categories, so no condition is added.
    if (!category.isEmpty() && category != QLatin1String("%")) {
        const db::TextCondition lb = db::MatchCodePrefix(c.dialect(), db::Name("Y.LB"), QStringLiteral("lb"), category);
        sql += QStringLiteral(" and ") + lb.sql;
        params.append({lb.param, lb.value});
    }
    sql += QStringLiteral(" and K.KYSL>0 order by K.YPBM, ") + c.dialect().bytewise(QStringLiteral("K.SCPH"));
    RowSet stock(c);
    stock.Open(sql, params);
    RowSet& lines = doc_.lines();
    // Each pair is the line's column, then the stock query's. SL comes from KYSL, so a line takes
    // the whole free quantity of its row.
    const std::pair<const char*, const char*> copies[] = {
        {"YPBM", "BM"},     {"YPTM", "TM"},     {"YPMC", "MC"},   {"YPGG", "GG"},      {"JXMC", "JXMC"},
        {"CDMC", "CDMC"},   {"SCCJ", "SCCJ"},   {"PZWH", "PZWH"}, {"YXQX", "YXQX"},    {"JXQX", "YP_JXQX"},
        {"JLDW", "JLDW"},   {"MJSL", "MJSL"},   {"DWBM", "DWBM"}, {"DWMC", "DWMC"},    {"HWBH", "HWBH"},
        {"SCRQ", "SCRQ"},   {"YXQZ", "YXQZ"},   {"SCPH", "SCPH"}, {"RKPH", "RKPH"},    {"SL", "KYSL"},
        {"CB", "CB_FLAG"},  {"JG", "JG_FLAG"}};
    for (int s = 0; s < stock.count(); ++s) {
        const int row = takeLine();
        for (const auto& [to, from] : copies)
            lines.setValue(row, QString::fromLatin1(to), stock.value(s, QString::fromLatin1(from)));
        // Follows the copying because it reads YPBM and SL from the new line.
        costAndPrice(row, stock.value(s, kCost).toDouble(), stock.value(s, QStringLiteral("YP_JJ")).toDouble(),
                     ownPrice(stock, s, context_.priceField), stock.value(s, QStringLiteral("YP_LSJ")).toDouble());
        splitPackages(row);
    }
    return stock.count();
}

// Repeats the receipt line by line in NB order, with its batches and quantities, and does not look
// at the present stock. The trace codes recorded for each receipt line are added to traceCodes for
// this document.
int TransferFill::StockIn(const QString& id, RowSet& traceCodes)
{
    db::Connection& c = dm_.MainConnection;
    RowSet source(c);
    source.Open(QStringLiteral("select M.*, Y.JXQX as YP_JXQX") + medicinePrices() +
                    QStringLiteral(" from RKD_MX M, BM_YP Y where M.ID=:id and M.YPBM=Y.BM order by M.NB"),
                {{QStringLiteral("id"), id}});
    RowSet& lines = doc_.lines();
    const bool atCost = context_.priceField == kCost;
    for (int s = 0; s < source.count(); ++s) {
        const int row = takeLine();
        for (const char* column : {"YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "PZWH", "SCPH", "RKPH",
                                   "SCRQ", "YXQX", "YXQZ", "JLDW", "MJSL", "HWBH"})
            lines.setValue(row, QString::fromLatin1(column), source.value(s, QString::fromLatin1(column)));
        lines.setValue(row, QStringLiteral("JXQX"), source.value(s, QStringLiteral("YP_JXQX")));
        for (const char* column : {"SL", "JS", "SS"})
            lines.setValue(row, QString::fromLatin1(column), source.value(s, QString::fromLatin1(column)).toDouble());
        // The cost is that receipt's purchase price, whatever the stock's average is now.
        const double bought = source.value(s, QStringLiteral("DJ")).toDouble();
        lines.setValue(row, kCost, bought);
        // At cost the receipt's own amount is taken over, not multiplied again, so the line agrees
        // with the receipt even where that amount was rounded differently. At any other price the
        // amount is computed from the new DJ.
        if (atCost) {
            lines.setValue(row, QStringLiteral("DJ"), bought);
            lines.setValue(row, QStringLiteral("JE"), source.value(s, QStringLiteral("JE")).toDouble());
        } else {
            double price = GetDeptPrice(dm_, context_.outStockDept, text(source.value(s, QStringLiteral("YPBM"))),
                                        context_.priceField, ownPrice(source, s, context_.priceField));
            if (price == 0)
                price = source.value(s, QStringLiteral("YP_LSJ")).toDouble();
            lines.setValue(row, QStringLiteral("DJ"), price);
            amount(row);
        }
        for (const char* column : {"CB", "JG", "UID"})
            lines.setValue(row, QString::fromLatin1(column), source.value(s, QString::fromLatin1(column)));
        // UID ties a receipt line to its trace codes. A line without one has no codes to look up
        // and is finished here.
        const QString uid = text(source.value(s, QStringLiteral("UID")));
        if (uid.isEmpty())
            continue;
        RowSet codes(c);
        codes.Open(QStringLiteral("select CODE from JG_JGDTB where DJLX=:k and DJID=:id and UID=:uid order by NB"),
                   {{QStringLiteral("k"), QStringLiteral("RKD")}, {QStringLiteral("id"), id}, {QStringLiteral("uid"), uid}});
        // The copy is made after all fields are written, so AddTraceCodeRow gets the finished
        // line. Names are put in upper case so that lookups do not depend on the case the database
        // reports.
        QVariantMap line;
        for (int col = 0; col < lines.columns().size(); ++col)
            line.insert(lines.columns()[col].name.toUpper(), lines.value(row, col));
        for (int k = 0; k < codes.count(); ++k)
            AddTraceCodeRow(dm_, line, traceCodes, QStringLiteral("DCD"), doc_.currentId(), context_.outDept,
                            text(codes.value(k, QStringLiteral("CODE"))), QStringLiteral("2"));
    }
    return source.count();
}

// Spreads each requested quantity over the medicine's free stock, earliest expiry first, so one
// request line can become several. The result counts the lines written, not the request lines.
int TransferFill::Request(RefSource kind, const QString& id)
{
    db::Connection& c = dm_.MainConnection;
    // The line table comes from this fixed choice only.
    const QString table = kind == RefSource::BHD ? QStringLiteral("BHD_MX") : QStringLiteral("DBD_MX");
    RowSet source(c);
    source.Open(QStringLiteral("select M.*, Y.YXQX as YX_QX, Y.JXQX as JX_QX, Y.CB_FLAG, Y.JG_FLAG, Y.JJ as YP_JJ") +
                    medicinePrices() + QStringLiteral(" from ") + table +
                    QStringLiteral(" M, BM_YP Y where M.ID=:id and M.YPBM=Y.BM order by M.NB"),
                {{QStringLiteral("id"), id}});
    RowSet& lines = doc_.lines();
    const std::pair<const char*, const char*> copies[] = {
        {"YPBM", "YPBM"}, {"YPTM", "YPTM"}, {"YPMC", "YPMC"}, {"YPGG", "YPGG"}, {"JXMC", "JXMC"},
        {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"}, {"PZWH", "PZWH"}, {"YXQX", "YX_QX"}, {"JXQX", "JX_QX"},
        {"JLDW", "JLDW"}, {"MJSL", "MJSL"}, {"CB", "CB_FLAG"}, {"JG", "JG_FLAG"}};
    int written = 0;
    for (int s = 0; s < source.count(); ++s) {
        RowSet stock(c);
        stock.Open(QStringLiteral("select * from KC_KCDTB where BMBM=:bm and CKBM=:ck and YPBM=:yp and KYSL>0") +
                       expiryOrder(c),
                   {{QStringLiteral("bm"), context_.outStockDept},
                    {QStringLiteral("ck"), context_.outWarehouse},
                    {QStringLiteral("yp"), text(source.value(s, QStringLiteral("YPBM")))}});
        double remaining = source.value(s, QStringLiteral("SL")).toDouble();
        int k = 0;
        // The body runs at least once, so a request without stock, or for quantity 0, still gives
        // a line. A request for 100 against free rows of 30 and 50 gives lines of 30, 50 and 20;
        // the last has no batch and starts with cost 0.
        do {
            const int row = takeLine();
            ++written;
            for (const auto& [to, from] : copies)
                lines.setValue(row, QString::fromLatin1(to), source.value(s, QString::fromLatin1(from)));
            // These values stand when the stock rows are used up: the line takes all that remains,
            // which brings the remainder to 0 and ends the loop.
            double quantity = remaining, cost = 0;
            if (k < stock.count()) {
                // Only the free part of a row: reserved or lent stock stays where it is.
                quantity = std::min(stock.value(k, QStringLiteral("KYSL")).toDouble(), remaining);
                cost = stock.value(k, kCost).toDouble();
                for (const char* column : {"SCPH", "RKPH", "SCRQ", "YXQZ", "HWBH"})
                    lines.setValue(row, QString::fromLatin1(column), stock.value(k, QString::fromLatin1(column)));
            }
            lines.setValue(row, QStringLiteral("SL"), quantity);
            costAndPrice(row, cost, source.value(s, QStringLiteral("YP_JJ")).toDouble(),
                         ownPrice(source, s, context_.priceField), source.value(s, QStringLiteral("YP_LSJ")).toDouble());
            splitPackages(row);
            // Rounding to the quantity's decimals keeps binary residue from running the loop
            // again. 0.3 less 0.1 is 0.19999999999999998 in doubles, which would not match a stock
            // row of 0.2 exactly.
            remaining = RoundChecked(nullptr, context_.qtyDecimals, QString(), remaining - quantity);
            ++k;
        } while (remaining != 0);
    }
    return written;
}

// Completes lines from index first onward that an import has already written. Lines with neither
// code nor barcode are skipped and not counted; a line whose medicine is not found keeps its
// imported texts and does count.
int TransferFill::CompleteImported(int first)
{
    db::Connection& c = dm_.MainConnection;
    RowSet& lines = doc_.lines();
    const bool atCost = context_.priceField == kCost;
    int completed = 0;
    for (int row = first; row < lines.count(); ++row) {
        const QString code = text(lines.value(row, QStringLiteral("YPBM")));
        const QString barcode = text(lines.value(row, QStringLiteral("YPTM")));
        if (code.isEmpty() && barcode.isEmpty())
            continue;
        ++completed;
        // The code takes precedence, and the barcode is used only when the code is empty.
        RowSet drug(c);
        drug.Open(code.isEmpty() ? QStringLiteral("select * from BM_YP where TM=:v") : QStringLiteral("select * from BM_YP where BM=:v"),
                  {{QStringLiteral("v"), code.isEmpty() ? barcode : code}});
        const bool found = drug.count() > 0;
        if (found) {
            const std::pair<const char*, const char*> copies[] = {
                {"YPBM", "BM"},   {"YPTM", "TM"},   {"YPMC", "MC"},   {"YPGG", "GG"},     {"JXMC", "JXMC"},
                {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"}, {"PZWH", "PZWH"}, {"YXQX", "YXQX"},   {"JXQX", "JXQX"},
                {"JLDW", "JLDW"}, {"MJSL", "MJSL"}, {"CB", "CB_FLAG"}, {"JG", "JG_FLAG"}};
            for (const auto& [to, from] : copies)
                lines.setValue(row, QString::fromLatin1(to), drug.value(0, QString::fromLatin1(from)));
        }
        // Whichever side the import left empty is derived from the other: SL 25 without packages
        // is split, while packages without SL give the quantity. If both are present they stay as
        // imported. This comes after the copy above, which brings the medicine's MJSL.
        RowSetLineFields fields(lines, row);
        bool busy = false;
        const double sl = fields.get(QStringLiteral("SL"));
        const double packages = fields.get(QStringLiteral("JS")) + fields.get(QStringLiteral("SS"));
        if (sl > 0 && packages == 0)
            SyncPackageQuantity(QStringLiteral("SL"), fields, context_.qtyDecimals, busy);
        else if (sl == 0 && packages > 0)
            SyncPackageQuantity(QStringLiteral("SS"), fields, context_.qtyDecimals, busy);
        // Read again because a line found by barcode has only now received its code.
        const QString drugCode = text(lines.value(row, QStringLiteral("YPBM")));
        // Takes the cost of the first row in expiry order, including rows with no free quantity.
        // No row gives 0, and then the medicine's purchase price JJ is used whether or not
        // negative stock is allowed, unlike in costAndPrice.
        double cost = db::scalar(c,
                                 QStringLiteral("select CBJJ from KC_KCDTB where BMBM=:bm and CKBM=:ck and YPBM=:yp") +
                                     expiryOrder(c) + c.dialect().limit(1),
                                 {{QStringLiteral("bm"), context_.outStockDept},
                                  {QStringLiteral("ck"), context_.outWarehouse},
                                  {QStringLiteral("yp"), drugCode}})
                          .toDouble();
        if (cost == 0 && found)
            cost = drug.value(0, QStringLiteral("JJ")).toDouble();
        // Outside cost transfers the price is read straight from the medicine's record, without
        // the department price. It is 0 if the medicine or the column is not found.
        double price = cost;
        if (!atCost)
            price = found && drug.columnIndex(context_.priceField) >= 0 ? drug.value(0, context_.priceField).toDouble() : 0;
        lines.setValue(row, QStringLiteral("DJ"), price);
        lines.setValue(row, kCost, cost);
        amount(row);
    }
    return completed;
}

// Call it once the lines are complete, since it reads SL, CBJJ and JE of every line in the
// document, not just those filled here. SL 10 at cost 2.5 with JE 30 gives DBCB 25 and DBCE 5.
void TransferFill::Finish(QWidget* owner)
{
    // guard_ is set along with the flag, or the destructor would put back the caller's earlier
    // value.
    doc_.calcEnabled = guard_ = true;
    RowSet& lines = doc_.lines();
    for (int r = 0; r < lines.count(); ++r) {
        const double cost = round2(lines.value(r, QStringLiteral("SL")).toDouble() * lines.value(r, kCost).toDouble());
        lines.setValue(r, QStringLiteral("DBCB"), cost);
        // The difference is rounded again because subtracting two rounded doubles can leave a
        // binary residue.
        lines.setValue(r, QStringLiteral("DBCE"), round2(lines.value(r, QStringLiteral("JE")).toDouble() - cost));
    }
    // Comes last, when each line has its final figures.
    doc_.Totals(owner);
}

}  // namespace inventory
