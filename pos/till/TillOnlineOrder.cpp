// An online-store order into the till's sale: the picker, the store's reply and confirmation, and
// the products as lines on the department's free stock (the window's button, tbTakeOrderClick).
#include "TillOnlineOrder.h"

#include "XS_XSD_POSForm.h"

#include "SalesBatchAllocation.h"

#include "base/Prompter.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>

namespace till {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A column the line set does not have is passed over silently, so callers can write the whole
// field list without checking it first.
void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    if (lines.columnIndex(column) >= 0)
        lines.setValue(row, column, value);
}

// A number the store sends as a number or as its text.
double number(const QJsonValue& v)
{
    if (v.isString())
        return StrToFloatDefault(v.toString().trimmed(), 0);
    return v.toDouble();
}

const QString kOrderPath = QStringLiteral("/api/store/GetOrder");

}  // namespace

// False when the picker is unavailable, is left without a choice or returns a blank order ID. In
// the first two cases choice keeps its old content; in the last it has already been overwritten,
// so read it only after true.
bool PickOnlineOrder(const QString& department, const QString& departmentName, OnlineOrderChoice& choice)
{
    Pickers::Request request;
    request.args = {{QStringLiteral("DepartmentCode"), department}, {QStringLiteral("DepartmentName"), departmentName}};
    QVariantMap result;
    if (!Pickers::Require(QStringLiteral("TFormCX_WD_XDD"), QStringLiteral("网店接单"), QApplication::activeWindow()) ||
        !Pickers::Run(QStringLiteral("TFormCX_WD_XDD"), request, &result))
        return false;
    choice.orderId = result.value(QStringLiteral("ChosenOrderID")).toString().trimmed();
    choice.platform = result.value(QStringLiteral("ChosenPlatform")).toString().trimmed();
    return !choice.orderId.isEmpty();
}

// Turns the store's raw reply into a status with either a message or products. A blank reply is
// returned as a default-constructed StoreOrderReply before any parsing, and an HttpError raised
// while reading ends up in the status instead of reaching the caller.
StoreOrderReply ReadStoreOrder(const QString& reply)
{
    StoreOrderReply r;
    if (reply.trimmed().isEmpty())
        return r;
    try {
        const EnvelopeB b = ReadEnvelopeB(reply, kOrderPath);
        if (b.retcodeText() == QLatin1String("0")) {
            r.status = StoreOrderReply::Status::Refused;
            r.message = b.retmsg();
            return r;
        }
        const QJsonValue products = b.object.value(QStringLiteral("bill")).toObject().value(QStringLiteral("products"));
        // Thrown inside the try, so a missing list takes the same path as an unreadable envelope.
        // An empty array passes and gives the Products status with no products.
        if (!products.isArray())
            throw net::HttpError(kOrderPath, QStringLiteral("回复无法读取"));
        for (const QJsonValue& p : products.toArray()) {
            const QJsonObject o = p.toObject();
            StoreOrderProduct product;
            const QJsonValue code = o.value(QStringLiteral("product_code"));
            // toString on a JSON number gives an empty string, hence the way through QVariant: the
            // number 1024 becomes the code "1024". A missing code ends up empty, and
            // LoadOrderLines skips it.
            product.code = (code.isString() ? code.toString() : code.toVariant().toString()).trimmed();
            product.quantity = number(o.value(QStringLiteral("quantity")));
            product.price = number(o.value(QStringLiteral("price")));
            r.products.append(product);
        }
        r.status = StoreOrderReply::Status::Products;
    } catch (const net::HttpError& e) {
        // Drops the products read before the failure, so an unreadable reply carries no partial
        // list.
        r = {};
        r.status = StoreOrderReply::Status::Unreadable;
        r.message = e.message();
    }
    return r;
}

// Spreads each product over the free stock batches in the order they are read, one line per batch,
// and puts what is left on a line without a batch. With one dose and a batch-costed medicine, 10
// ordered against batches with 4 and 20 free gives lines of 4 and 6. Returns the rows written, and
// hands the last warehouse used back through context.
QList<int> LoadOrderLines(TFormDM& dm, GoodsDocument& doc, int currentRow, const QList<StoreOrderProduct>& products,
                          OrderLinesContext& context)
{
    QList<int> written;
    RowSet& lines = doc.lines();
    const LineSettings& settings = doc.context().lineSettings;
    const int qtyDecimals = settings.QtyDecimals;
    int current = currentRow;
    // Off while a line is only partly filled; it is switched on just around CalcSaleLine, which is
    // given the flag as an argument.
    doc.calcEnabled = false;
    for (const StoreOrderProduct& product : products) {
        RowSet m(dm.MainConnection);
        m.Open(QStringLiteral("select * from BM_YP where BM=:bm"), {{QStringLiteral("bm"), product.code}});
        if (product.code.isEmpty() || m.count() == 0)
            continue;  // not a medicine of this set: left out
        const auto med = [&m](const char* column) { return m.value(0, QLatin1String(column)); };
        const QString drug = text(med("BM"));
        RowSet stock(dm.MainConnection);
        sales::OpenFreeStockRows(dm.MainConnection, stock, context.stockDept, drug);
        const QList<sales::StockBatch> batches = sales::StockBatches(stock);
        const bool batchCosted = text(med("CB_FLAG")) == QLatin1String("A");
        double q = product.quantity;
        int next = 0;
        for (;;) {
            // Only a line without a medicine is reused. Writing YPBM below fills it, so the next
            // batch or product fails this test and gets an appended line.
            const int row = current >= 0 && current < lines.count() && text(lines.value(current, QStringLiteral("YPBM"))).isEmpty()
                                ? current
                                : doc.AppendLine();
            // Ends this product only: its remaining quantity is dropped and the loop goes on with
            // the next product.
            if (row < 0)
                break;
            current = row;
            static const std::pair<const char*, const char*> copied[] = {
                {"YPBM", "BM"},     {"YPTM", "TM"},     {"YPMC", "MC"},   {"YPGG", "GG"},     {"JXMC", "JXMC"},
                {"CDMC", "CDMC"},   {"SCCJ", "SCCJ"},   {"PZWH", "PZWH"}, {"YXFL", "YXFL"},   {"YXQX", "YXQX"},
                {"JLDW", "JLDW"},   {"MJSL", "MJSL"},   {"CB", "CB_FLAG"}, {"ZP", "ZP_FLAG"}, {"DZ", "DZ_FLAG"},
                {"JF", "JF_FLAG"},  {"DJ_LSJ", "LSJ"},  {"DJ_ZDJ", "ZDJ"}, {"JXQX", "JXQX"},
            };
            for (const auto& [to, from] : copied)
                put(lines, row, QString::fromLatin1(to), med(from));
            double xs = 0;
            double cost = 0;
            if (next < batches.size()) {
                // A row gives at most what it has free (KYSL): its owned stock may be lent out.
                const sales::StockBatch& b = batches[next++];
                // The batch takes the whole remainder when it has more than enough, when the
                // medicine is not costed by batch, or when there are several doses, since those
                // are not split over batches. Otherwise it gives its free quantity and the loop
                // continues; with exactly enough free, the remainder becomes 0.
                if (b.KYSL > q || !batchCosted || context.doses > 1)
                    xs = q;
                else
                    xs = b.KYSL;
                put(lines, row, QStringLiteral("SCPH"), b.SCPH);
                put(lines, row, QStringLiteral("RKPH"), b.RKPH);
                put(lines, row, QStringLiteral("SCRQ"), b.SCRQ);
                put(lines, row, QStringLiteral("YXQZ"), b.YXQZ);
                put(lines, row, QStringLiteral("CKBM"), b.CKBM);
                put(lines, row, QStringLiteral("CKMC"), b.CKMC);
                put(lines, row, QStringLiteral("HWBH"),
                    !b.HWBH.isEmpty() ? b.HWBH
                                      : GetStockLocation(dm, context.stockDept, b.CKBM, drug, b.SCPH, text(med("HWBH")), 2));
                cost = b.CBJJ;
            } else {
                // No batch is left, so the whole remainder goes here: 10 ordered with a single
                // batch of 4 leaves 6 on this line.
                xs = q;
                QString code = context.deptWarehouse, name = context.deptWarehouseName;
                // The department's own warehouse wins. Failing that, the default found for the
                // medicine's CCTJ becomes the last one used, and when none is found the earlier
                // last one serves.
                if (code.isEmpty()) {
                    GetDefaultWarehouse(dm, code, name, context.stockDept, text(med("CCTJ")));
                    if (!code.isEmpty()) {
                        context.lastWarehouse = code;
                        context.lastWarehouseName = name;
                    }
                    code = context.lastWarehouse;
                    name = context.lastWarehouseName;
                }
                // Cleared explicitly because the row may be a reused line that still holds batch
                // values.
                for (const char* c : {"SCPH", "RKPH"})
                    put(lines, row, QString::fromLatin1(c), QString());
                for (const char* c : {"SCRQ", "YXQZ"})
                    put(lines, row, QString::fromLatin1(c), QVariant());
                put(lines, row, QStringLiteral("CKBM"), code);
                put(lines, row, QStringLiteral("CKMC"), name);
                put(lines, row, QStringLiteral("HWBH"),
                    GetStockLocation(dm, context.stockDept, code, drug, QString(), text(med("HWBH")), 2));
            }
            // Covers both a batch without a cost and a line without a batch, but only under this
            // setting; otherwise the cost stays 0.
            if (dm.Settings.ALLOW_FKC && cost == 0)
                cost = GetDrugFieldValue(dm, QStringLiteral("JJ"), drug);
            put(lines, row, QStringLiteral("CBJJ"), cost);
            put(lines, row, QStringLiteral("XS"), xs);
            // XS is the quantity per dose and SL the quantity of all doses: 3 per dose at 5 doses
            // gives 15.
            put(lines, row, QStringLiteral("SL"), RoundHalf(qtyDecimals, xs * context.doses));
            // The store's price stands as both the original and the selling price, at 100 percent,
            // so the line shows no discount. DJ_LSJ keeps the medicine's own retail price copied
            // above.
            put(lines, row, QStringLiteral("YJ"), product.price);
            put(lines, row, QStringLiteral("ZK"), 100.0);
            put(lines, row, QStringLiteral("DJ"), product.price);
            RowSetLineFields fields(lines, row);
            bool busy = false;
            SyncPackageQuantityByDoses(QStringLiteral("XS"), fields, context.doses, qtyDecimals, busy);
            doc.calcEnabled = true;
            CalcSaleLine(context.owner, QStringLiteral("XS"), fields, doc.calcEnabled, context.doses, settings);
            doc.calcEnabled = false;
            written.append(row);
            // Subtracts the XS now on the line, which the calculation may have changed, not the xs
            // written before. Rounding matters for the exact test against 0: 0.3 less 0.1 less 0.2
            // leaves a tiny binary remainder that would otherwise start another line.
            q = RoundHalf(qtyDecimals, q - lines.value(row, QStringLiteral("XS")).toDouble());
            if (q == 0)
                break;
        }
    }
    // Set to on, not back to its value at entry, so a caller that had the guard off must switch it
    // off again.
    doc.calcEnabled = true;
    return written;
}

// Runs from picker to fetched order, confirmation, header and lines. Each return comes before the
// first write to the document, so an abandoned or refused order leaves the sale as it was.
void TTillSaleFrame::tbTakeOrderClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    OnlineOrderChoice choice;
    if (!PickOnlineOrder(StockDept, text(doc_->headerValue(QStringLiteral("BMMC"))), choice))
        return;
    const QString caption = QStringLiteral("提示");
    StoreOrderReply reply;
    try {
        reply = ReadStoreOrder(GetStoreOrder(StockDept, choice.orderId, choice.platform));
    } catch (const net::HttpError& e) {
        MsgBox(this, e.message(), caption, mb::IconWarning);
        return;
    }
    switch (reply.status) {
    case StoreOrderReply::Status::Empty:
        return;
    case StoreOrderReply::Status::Refused:
    case StoreOrderReply::Status::Unreadable:
        MsgBox(this, reply.message, caption, mb::IconWarning);
        return;
    case StoreOrderReply::Status::Products:
        break;
    }
    // The store hears that the order is taken; what it answers changes nothing here.
    try {
        // Placed after the status check, so an order that was refused or could not be read is not
        // confirmed to the store.
        ConfirmStoreOrder(StockDept, choice.orderId, choice.platform);
    } catch (const net::HttpError&) {
    }
    // Platform and order ID are joined by an underscore: platform A with order 1001 is stored as
    // A_1001.
    doc_->setHeaderValue(QStringLiteral("ID_DHD"), choice.platform + QStringLiteral("_") + choice.orderId);
    OrderLinesContext context;
    context.stockDept = StockDept;
    context.doses = Doses;
    context.deptWarehouse = DefaultWarehouse;
    context.deptWarehouseName = DefaultWarehouseName;
    context.lastWarehouse = LastWarehouse;
    context.lastWarehouseName = LastWarehouseName;
    context.owner = this;
    LoadOrderLines(dm_, *doc_, currentLine(), reply.products, context);
    // Carries the last warehouse back to the window, so later lines fall back on the one this
    // order used.
    LastWarehouse = context.lastWarehouse;
    LastWarehouseName = context.lastWarehouseName;
    // The lines were written straight into the row set, so the grid is reset before a current line
    // is chosen among them.
    linesReset();
    if (doc_->lines().count() > 0)
        setCurrentLine(0);
    // Mode 0 runs the promotions and the purchase-limit check for the current line, here the first
    // one, before summing and redrawing the footers.
    RecalcTotals(0);
}

}  // namespace till
