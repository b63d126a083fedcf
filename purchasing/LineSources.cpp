/*
 * Fills the lines of orders and receipts from other documents, upstream bills and imported sheets.
 * The copy functions read or describe their source, then hand it to a shared routine
 * (CopySourceLines, TakeProposals or CopyUpstreamItems), mostly with a callback that sets what
 * this kind of document needs on each line. 'row' passes through them by reference, so a caller
 * can continue where the last copy ended. Imported rows take another path: ImportSheetLines
 * appends them, has their keys set, and lets CompleteImportedLines fill the gaps in place before
 * it works out the totals.
 */
#include "LineSources.h"

#include "OrderProposals.h"
#include "RefCopy.h"
#include "UpstreamBills.h"

#include "GoodsDocument.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"

#include <QApplication>
#include <QJsonObject>

namespace purchasing {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The source decides the columns: a request shows 9, a transfer 10 because it has two departments
// instead of one, and an order 12 with its supplier, tax and grand total.
QList<RefColumn> pickerColumns(RefSource source)
{
    QList<RefColumn> c{{"ID", QStringLiteral("单据编号"), 16}, {"RQ", QStringLiteral("单据日期"), 18}};
    if (source == RefSource::DBD)
        c += QList<RefColumn>{{"DCBMMC", QStringLiteral("调出部门"), 12}, {"DRBMMC", QStringLiteral("调入部门"), 12}};
    else
        c += RefColumn{"BMMC", QStringLiteral("部门"), 12};
    if (source == RefSource::DHD)
        c += RefColumn{"DWMC", QStringLiteral("供货商"), 20};
    c += QList<RefColumn>{{"ZSL", QStringLiteral("总数量"), 10, 2}, {"ZJE", QStringLiteral("总金额"), 10, 2}};
    if (source == RefSource::DHD)
        c += QList<RefColumn>{{"ZSE", QStringLiteral("总税额"), 10, 2}, {"ZHJ", QStringLiteral("总合计"), 10, 2}};
    c += QList<RefColumn>{{"JBRMC", QStringLiteral("经办人"), 8},
                          {"ZDR", QStringLiteral("制单人"), 8},
                          {"SHR", QStringLiteral("审核人"), 8},
                          {"BZ", QStringLiteral("备注"), 20}};
    return c;
}

// An order's lines as a copy source: SL (the order) or WDSL (the receipt) into SL; the receipt
// keeps the order line's sale prices.
CopySource orderSource(const db::Name& quantity, RefPickMode mode, bool salePrices)
{
    return CopySource{RefSource::DHD, db::Name("DHD_MX"), quantity, mode, false, salePrices, false,
                      pickerColumns(RefSource::DHD)};
}

// The line field a purchase price goes to (JJ_GZFS, "DJ" when empty or not a line field).
QString priceFieldOf(GoodsDocument& doc)
{
    // The setting is trimmed and upper-cased first, so " dj " names DJ. The check against the
    // lines' columns keeps a mistyped setting from sending the price to a field that does not
    // exist.
    QString field = doc.context().lineSettings.JJ_GZFS.trimmed().toUpper();
    if (field.isEmpty() || doc.lines().columnIndex(field) < 0)
        field = QStringLiteral("DJ");
    return field;
}

// The type decides: a number 0 is empty, but the text "0" is not, because text is judged only by
// whether it is blank.
bool emptyValue(const QVariant& v)
{
    if (v.isNull())
        return true;
    const QMetaType::Type t = QMetaType::Type(v.metaType().id());
    if (t == QMetaType::QString)
        return v.toString().trimmed().isEmpty();
    return v.toDouble() == 0;
}

}  // namespace

RefPickRequest OrderCopyRequest(RefSource source, const QString& stockDept, const QString& supplier)
{
    return RefPickRequest{stockDept, source == RefSource::DHD ? supplier : QString(), source, pickerColumns(source),
                          RefPickMode::Plain};
}

RefPickRequest ReceiptCopyRequest(const QString& stockDept, const QString& supplier)
{
    return RefPickRequest{stockDept, supplier, RefSource::DHD, pickerColumns(RefSource::DHD), RefPickMode::Unreferenced};
}

int CopyOrderIntoOrder(QWidget* owner, GoodsDocument& order, const QString& id, int& row)
{
    const CopySource source = orderSource(db::Name("SL"), RefPickMode::Plain, false);
    RowSet from(order.context().connection);
    ReadSourceLines(order.context().connection, source, id, from);
    RowSet& lines = order.lines();
    // The callback gets the target row r, the source row s and the medicine found for it. It reads
    // SL back from the target line, so it depends on the shared copy having filled that already.
    return CopySourceLines(owner, order, source, from, row, [&lines](int r, const RowSet& src, int s, const RowSet& drug) {
        // An order copies another one as it stands: its amounts too, not worked out again.
        for (const char* amount : {"JE", "SE", "HJ"})
            if (src.columnIndex(QLatin1String(amount)) >= 0 && lines.columnIndex(QLatin1String(amount)) >= 0)
                lines.setValue(r, QLatin1String(amount), src.value(s, QLatin1String(amount)));
        // Nothing of the new order has arrived yet: a copied line of 30 starts with WDSL 30 and no
        // YDSL, whatever the source order had received.
        lines.setValue(r, QStringLiteral("WDSL"), lines.value(r, QStringLiteral("SL")));
        lines.setValue(r, QStringLiteral("YDSL"), QVariant());
        // Without a medicine row there is no row 0 to read from, so the sale prices and supplier
        // stay as the shared copy left them.
        if (drug.count() == 0)
            return;
        for (const char* price : {"PFJ", "LSJ", "HYJ"})
            lines.setValue(r, QLatin1String(price), drug.value(0, QLatin1String(price)));
        lines.setValue(r, QStringLiteral("DWBM"), drug.value(0, QStringLiteral("GHSBM")));
        lines.setValue(r, QStringLiteral("DWMC"), drug.value(0, QStringLiteral("GHSMC")));
    });
}

int CopyRequestIntoOrder(QWidget* owner, GoodsDocument& order, RefSource source, const QString& id, double defaultRT,
                         int& row)
{
    db::Connection& c = order.context().connection;
    // Only DBD is told apart; any other source is read from BHD_MX, so a new kind of source needs
    // its own case here.
    const db::Name linesTable = source == RefSource::DBD ? db::Name("DBD_MX") : db::Name("BHD_MX");
    // Shaped as the proposals are, so that they are taken as proposals are.
    RowSet rows(c);
    // The inner select sums before the join, so lines of 5 and 7 of one medicine become a single
    // proposal with DHSL 12. The inner join leaves out codes that BM_YP does not hold. DHDJ falls
    // back to JJ when GZJ is null, 0 or negative. The table name cannot be bound as a parameter
    // and so is put in through db::Name.
    rows.Open(QStringLiteral("select Y.BM as YPBM,Y.TM as YPTM,Y.MC as YPMC,Y.GG as YPGG,Y.JXMC,Y.CDMC,Y.SCCJ,Y.PZWH,"
                             "Y.GHSBM as DWBM,Y.GHSMC as DWMC,Y.YXQX,Y.JLDW,Y.MJSL,Y.CB_FLAG as CB,Y.PFJ,Y.LSJ,Y.HYJ,Y.RT,"
                             "B.SL as DHSL,case when Y.GZJ>0 then Y.GZJ else Y.JJ end as DHDJ from BM_YP Y inner join "
                             "(select YPBM,sum(SL) as SL from ") +
                  linesTable.sql(c.dialect()) +
                  QStringLiteral(" where ID=:id group by YPBM) B on Y.BM=B.YPBM order by Y.LB,Y.BM"),
              {{QStringLiteral("id"), id}});
    // A null RT reads as 0 and takes the default as well. With a default of 0 or less the rate
    // stays as read.
    for (int r = 0; r < rows.count(); ++r)
        if (rows.value(r, QStringLiteral("RT")).toDouble() == 0 && defaultRT > 0)
            rows.setValue(r, QStringLiteral("RT"), defaultRT);
    return TakeProposals(owner, order, rows, row);
}

int CopyOrderIntoReceipt(QWidget* owner, GoodsDocument& receipt, const QString& id, int& row)
{
    const CopySource source = orderSource(db::Name("WDSL"), RefPickMode::Unreferenced, true);
    RowSet from(receipt.context().connection);
    QString code, name;
    // The supplier is set before the lines are read and does not depend on them: an order that
    // yields no line still changes the header. If no supplier is found, the receipt keeps the one
    // it has.
    if (ReadSourceSupplier(receipt.context().connection, source, id, code, name)) {
        receipt.setHeaderValue(QStringLiteral("DWBM"), code);
        receipt.setHeaderValue(QStringLiteral("DWMC"), name);
    }
    ReadSourceLines(receipt.context().connection, source, id, from);
    RowSet& lines = receipt.lines();
    // The sale prices come from the order line, not from the medicine as in CopyOrderIntoOrder, so
    // a price changed since the order does not reach the receipt.
    return CopySourceLines(owner, receipt, source, from, row, [&lines](int r, const RowSet& src, int s, const RowSet&) {
        for (const char* price : {"PFJ", "LSJ", "HYJ"})
            lines.setValue(r, QLatin1String(price), src.value(s, QLatin1String(price)));
    });
}

namespace {

// The receipt's part of an upstream bill's line: the medicine's sale prices, then the caller's step.
UpstreamSteps receiptSteps(GoodsDocument& receipt, const FilledLineStep& step)
{
    UpstreamSteps steps;
    // 'step' is captured by value because the callback outlives this function's parameter; the
    // receipt is captured by reference and must live as long as the steps are used.
    steps.placeLine = [&receipt, step](int row, const RowSet& drug) {
        for (const char* price : {"PFJ", "LSJ", "HYJ"})
            receipt.lines().setValue(row, QLatin1String(price), drug.value(0, QLatin1String(price)));
        // The step is optional, and calling an empty std::function would throw.
        if (step)
            step(row);
    };
    return steps;
}

}  // namespace

int CopyWholesalerBillIntoReceipt(QWidget* owner, GoodsDocument& receipt, const QJsonArray& elements, int& row,
                                  QStringList& unmatched, const FilledLineStep& step)
{
    const UpstreamCopy copy =
        CopyUpstreamItems(owner, receipt, UpstreamSystem::Sk, elements, row, receiptSteps(receipt, step));
    // The caller's list is replaced here, whereas CopyTraceBillIntoReceipt adds to the text it is
    // given.
    unmatched = copy.unmatched;
    return copy.copied;
}

int CopyTraceBillIntoReceipt(QWidget* owner, GoodsDocument& receipt, const QJsonArray& elements, const QString& sender,
                             double defaultRT, int& row, QString& missing, const FilledLineStep& step)
{
    UpstreamSteps steps = receiptSteps(receipt, step);
    // With this set, an element without a medicine ends the adding of lines, unlike the
    // wholesaler's bill, where the other elements still come in.
    steps.stopAtUnmatched = true;
    // The medicine's tracking price (else its JJ) at its rate (the default one when it has none).
    steps.tracePrice = [owner, &receipt, defaultRT](int r, const RowSet& drug) {
        RowSet& lines = receipt.lines();
        // A medicine rate of 0 or null takes the default: with 0 and a default of 13 the line gets
        // 13, with 9 it keeps 9.
        double rate = drug.value(0, QStringLiteral("RT")).toDouble();
        if (rate == 0 && defaultRT > 0)
            rate = defaultRT;
        lines.setValue(r, QStringLiteral("RT"), rate);
        // Old prices and discount are reset before the calculation, so that nothing left on the
        // line mixes with the price set below.
        lines.setValue(r, QStringLiteral("YJ"), QVariant());
        lines.setValue(r, QStringLiteral("YJ_HS"), QVariant());
        lines.setValue(r, QStringLiteral("ZK"), 100);
        double price = drug.value(0, QStringLiteral("GZJ")).toDouble();
        if (price == 0)
            price = drug.value(0, QStringLiteral("JJ")).toDouble();
        lines.setValue(r, priceFieldOf(receipt), price);
        RowSetLineFields line(lines, r);
        // Comes last because it works on the line's rate, discount and price, all of which must be
        // in place.
        CalcPurchaseLine(owner, QStringLiteral("JJ"), line, 0, 0, 0, receipt.context().lineSettings);
    };
    const UpstreamCopy copy = CopyUpstreamItems(owner, receipt, UpstreamSystem::Trace, elements, row, steps);
    // Each description ends with a carriage return, the last one too: A and B are appended as
    // "A\rB\r".
    for (const QString& text : copy.unmatched)
        missing += text + QLatin1Char('\r');
    QString code, name;
    // The supplier is looked up whether or not lines were copied; an unknown sender leaves the
    // header as it was.
    if (SupplierOfSender(receipt.context().connection, sender, code, name)) {
        receipt.setHeaderValue(QStringLiteral("DWBM"), code);
        receipt.setHeaderValue(QStringLiteral("DWMC"), name);
    }
    return copy.copied;
}

// Each line goes through a fixed order: medicine fields, quantities, price, amounts. The later
// steps use what the earlier ones filled, since an amount needs both quantity and price. A
// database error leaves this function at once, with the lines before it completed and the rest as
// imported.
void CompleteImportedLines(QWidget* owner, GoodsDocument& doc, ImportedLines kind, double defaultRT)
{
    struct Filled {
        const char* line;
        const char* drug;
    };
    // The order's list includes code and barcode because either one may have found the medicine,
    // so the other is filled in from it. The receipt's list has neither, as its lines are found by
    // code alone.
    static const Filled orderFields[] = {{"YPBM", "BM"}, {"YPTM", "TM"}, {"YPMC", "MC"},     {"YPGG", "GG"},
                                         {"JXMC", "JXMC"}, {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"}, {"PZWH", "PZWH"},
                                         {"DWBM", "GHSBM"}, {"DWMC", "GHSMC"}, {"YXQX", "YXQX"}, {"JLDW", "JLDW"},
                                         {"CB", "CB_FLAG"}};
    static const Filled receiptFields[] = {{"YPMC", "MC"},     {"YPGG", "GG"},     {"JXMC", "JXMC"}, {"CDMC", "CDMC"},
                                           {"SCCJ", "SCCJ"},   {"PZWH", "PZWH"},   {"YXQX", "YXQX"}, {"JLDW", "JLDW"},
                                           {"MJSL", "MJSL"},   {"CB", "CB_FLAG"}};
    const bool isOrder = kind == ImportedLines::Order;
    RowSet& lines = doc.lines();
    const LineSettings& settings = doc.context().lineSettings;
    const QString priceField = priceFieldOf(doc);
    // The order's rate stays as imported; the receipt takes the default one.
    const double rate = isOrder ? 0 : defaultRT;
    const CalcOffWhileFilling off(doc);
    RowSet drug(doc.context().connection);
    for (int r = 0; r < lines.count(); ++r) {
        const QString code = text(lines.value(r, QStringLiteral("YPBM")));
        const QString barcode = text(lines.value(r, QStringLiteral("YPTM")));
        // Only a line with nothing to search by is skipped. One whose code matches no medicine
        // goes on, and its quantities and amounts are still worked out.
        if (code.isEmpty() && (!isOrder || barcode.isEmpty()))
            continue;
        // The code wins when both are given; a code that finds nothing is not tried again by
        // barcode.
        if (!code.isEmpty())
            drug.Open(QStringLiteral("select * from BM_YP where BM=:c"), {{QStringLiteral("c"), code}});
        else
            drug.Open(QStringLiteral("select * from BM_YP where TM=:c"), {{QStringLiteral("c"), barcode}});
        const bool found = drug.count() > 0;
        if (found) {
            auto fill = [&](const Filled& f) {
                // What the sheet brought wins: a name typed there stays, and only empty fields
                // take the medicine's value.
                if (emptyValue(lines.value(r, QLatin1String(f.line))))
                    lines.setValue(r, QLatin1String(f.line), drug.value(0, QLatin1String(f.drug)));
            };
            if (isOrder)
                for (const Filled& f : orderFields)
                    fill(f);
            else
                for (const Filled& f : receiptFields)
                    fill(f);
        }
        RowSetLineFields line(lines, r);
        // SL 30 without packages is split into JS and SS; SL 0 with JS 2 is summed from the
        // packages. When both sides are filled, neither is touched.
        const double packages = line.get(QStringLiteral("JS")) + line.get(QStringLiteral("SS"));
        bool busy = false;
        if (line.get(QStringLiteral("SL")) > 0 && packages == 0)
            SyncPackageQuantity(QStringLiteral("SL"), line, settings.QtyDecimals, busy);
        else if (line.get(QStringLiteral("SL")) == 0 && packages > 0)
            SyncPackageQuantity(QStringLiteral("SS"), line, settings.QtyDecimals, busy);
        // Without a medicine, or when GZJ and JJ are both 0, the price is written as 0 and the
        // line is calculated all the same.
        if (line.get(priceField) == 0) {
            double price = 0;
            if (found) {
                price = drug.value(0, QStringLiteral("GZJ")).toDouble();
                if (price == 0)
                    price = drug.value(0, QStringLiteral("JJ")).toDouble();
            }
            lines.setValue(r, priceField, price);
            CalcPurchaseLine(owner, QStringLiteral("JJ"), line, 1, 100, rate, settings);
        }
        // Looks at the amounts as the pricing above left them. A line with its own price but no
        // amount is calculated here. One with JE 100, SE 13 and no HJ only gets HJ 113, its
        // imported amounts kept.
        if (line.get(QStringLiteral("JE")) == 0)
            CalcPurchaseLine(owner, QStringLiteral("JJ"), line, 1, 100, rate, settings);
        else if (line.get(QStringLiteral("HJ")) == 0)
            lines.setValue(r, QStringLiteral("HJ"),
                           RoundAmountChecked(owner, QStringLiteral("价税合计"),
                                              line.get(QStringLiteral("JE")) + line.get(QStringLiteral("SE"))));
    }
}

bool ImportSheetLines(QWidget* owner, GoodsDocument& doc, DataGrid& grid, const QString& key, ImportedLines kind,
                      double defaultRT, bool presets)
{
    RowSet& lines = doc.lines();
    // The count before the import tells whether rows came and where the new ones start, which is
    // what AdoptLines is given.
    const int before = lines.count();
    {
        // The inner block ends this object's life before AdoptLines runs; CompleteImportedLines
        // makes its own for its loop.
        const CalcOffWhileFilling off(doc);
        ImportSheetRows(owner, grid, key);
    }
    if (lines.count() == before)
        return false;
    // Must precede the completion, which fills only empty fields and so leaves a preset value
    // standing.
    doc.AdoptLines(before, presets);
    QString failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        CompleteImportedLines(owner, doc, kind, defaultRT);
    } catch (const db::DbError& e) {
        // The message is only stored here, so that the wait cursor is gone and the totals are done
        // before the message box opens.
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    // Runs after a failure too: the imported rows stay in the document, so the totals must include
    // them. For the same reason the result is then still true.
    doc.Totals(owner);
    if (!failure.isEmpty())
        MsgBoxWithReason(owner, QStringLiteral("导入失败！"), failure, QStringLiteral("提示："), mb::IconWarning);
    return true;
}

}  // namespace purchasing
