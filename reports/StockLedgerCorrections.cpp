/*
 * Two corrections that start from a ledger run's state: one writes the closing balance over the
 * stock row, the other gives a document's lines a new cost price and carries the differences into
 * the stock. Each has a refusal function that can be asked beforehand, and each checks again
 * itself before it changes anything. The work runs in one transaction that takes its locks before
 * changing the stock row, and a failed check leaves by PostingError before the commit. On success
 * both return a text with the figures before and after.
 */
#include "StockLedgerCorrections.h"

#include "StockPosting.h"
#include "base/Prompter.h"  // PendingMessage
#include "db/Db.h"
#include "db/SqlText.h"
#include "docs/Balances.h"  // PostingError
#include "docs/Rounding.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

namespace reports {

using documents::StockLine;

namespace {
const QString kAll = QStringLiteral("%");
const QString kCostLabel = QStringLiteral("成本均价");
// The stock row's figures keep four places.
constexpr int kRowScale = 4;

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
// A key column's text as the stock rows store it: empty, never null.
QString keyText(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

QString batchRefusal() { return QStringLiteral("请先选择具体的[生产批号]作为条件汇总！"); }

// Rounded to the places as the stored figures are, or the correction stops with the overflow text
// (a cost stored as 0 would price every later movement at nothing).
double fitted(int decimals, double value, const QString& label = kCostLabel)
{
    // RoundChecked() reports a value out of range through the pending message, so that must be
    // tested before r is used. Adding 0.0 turns a negative zero into a plain 0.
    PendingMessage outOfRange;
    const double r = RoundChecked(nullptr, decimals, label, value, &outOfRange);
    if (!outOfRange.isEmpty())
        throw PostingError(outOfRange.text);
    return r + 0.0;
}
double r2(double value) { return fitted(2, value, QStringLiteral("金额")); }

// The corrections' rows are taken like a posting's: locked in key order, made when missing, and
// moved by value alone (no quantity, no negative check).
const documents::StockPolicy& valuePolicy()
{
    // Kept for the life of the program, because ReapportionCost() hands the address of this policy
    // to the lock call.
    static const documents::StockPolicy p = [] {
        documents::StockPolicy policy;
        policy.inbound = true;
        policy.moves = {};
        policy.movesValue = true;
        policy.valueField = QStringLiteral("JE");
        policy.receiptBatch = documents::ReceiptBatchSource::Line;
        policy.lock = true;
        policy.recomputeCost = true;
        policy.negativeCheck = false;
        return policy;
    }();
    return p;
}

const documents::StockDocument& correction()
{
    static const documents::StockDocument d{QStringLiteral("KCTZ"), QString(), true};
    return d;
}

QString figure(double v) { return FloatToGeneralText(v + 0.0); }
}  // namespace

// Returns the first reason that applies, or an empty text. A balance over several departments or
// warehouses belongs to no single stock row, hence the \"%\" tests; cost method \"A\" needs a
// batch as well.
QString OverwriteRefusal(const StockLedgerState& state, const QString& costMethod)
{
    if (state.department.isEmpty() || state.department == kAll)
        return QStringLiteral("请先选择具体的[部门]作为条件汇总！");
    if (state.warehouse.isEmpty() || state.warehouse == kAll)
        return QStringLiteral("请先选择具体的[仓库]作为条件汇总！");
    if (costMethod == QLatin1String("A") && state.batch.isEmpty())
        return batchRefusal();
    return {};
}

// Sets quantity, amount, available quantity and average cost of one stock row from the state's
// closing figures, which are taken as given and not read again. The cost method is not known here,
// so OverwriteRefusal() gets an empty one and its batch rule does not apply; the count of matching
// rows below takes its place. A scope with no row yet is allowed and gets one.
QString OverwriteStockRow(db::Connection& c, int priceDecimals, const StockLedgerState& state,
                          const QString& warehouseName)
{
    if (const QString refusal = OverwriteRefusal(state, QString()); !refusal.isEmpty())
        throw PostingError(refusal);
    db::Transaction t(c);
    // The rows of the run's scope; more than one would take the whole balance into the first and
    // leave the others counted again.
    QString sql = QStringLiteral("select SCPH, RKPH from KC_KCDTB where BMBM=:b and CKBM=:c and YPBM=:y");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("b"), state.department},
                                           {QStringLiteral("c"), state.warehouse},
                                           {QStringLiteral("y"), state.medicine}};
    if (!state.receiptBatch.isEmpty()) {
        sql += QStringLiteral(" and RKPH=:r");
        params.append({QStringLiteral("r"), state.receiptBatch});
    }
    if (!state.batch.isEmpty()) {
        sql += QStringLiteral(" and SCPH=:s");
        params.append({QStringLiteral("s"), state.batch});
    }
    // Starts with the batches of the state, which name the row to make when none is found. If
    // exactly one row matches, its own batches replace them, so a run over all batches still works
    // for a medicine with a single row.
    StockLine line;
    line.BMBM = state.department;
    line.CKBM = state.warehouse;
    line.CKMC = warehouseName;
    line.YPBM = state.medicine;
    line.SCPH = state.batch;
    line.RKPH = state.receiptBatch;
    line.CB = QStringLiteral("M");
    {
        db::Query q(c, sql);
        for (const auto& [name, value] : params)
            q.bind(name, value);
        q.exec();
        int found = 0;
        while (q.next()) {
            // With rows of 10 and 5 and a closing quantity of 15, writing 15 into the first would
            // leave a stock of 20, so a second match stops the correction.
            if (++found > 1)
                throw PostingError(batchRefusal());
            line.SCPH = text(q.value(0));
            line.RKPH = text(q.value(1));
        }
    }
    documents::StockPostingContext ctx{c, priceDecimals};
    // The stock row is locked before the medicine. Code that takes both locks has to keep one
    // order, or two transactions can wait for each other.
    documents::LockStockRows(ctx, valuePolicy(), correction(), {line});
    documents::LockMedicines(c, {state.medicine});

    const QList<QPair<QString, QVariant>> key{{QStringLiteral("b"), line.BMBM}, {QStringLiteral("c"), line.CKBM},
                                              {QStringLiteral("y"), line.YPBM}, {QStringLiteral("s"), keyText(line.SCPH)},
                                              {QStringLiteral("r"), keyText(line.RKPH)}};
    // The coalesce finds rows that hold NULL in a batch column as well as those with empty text.
    // The bound side must then be empty text too, since a comparison with NULL is never true in
    // SQL; keyText() sees to that.
    const QString where = QStringLiteral(" where BMBM=:b and CKBM=:c and YPBM=:y and coalesce(SCPH, '')=:s and "
                                         "coalesce(RKPH, '')=:r");
    double before[7] = {0, 0, 0, 0, 0, 0, 0};  // KCSL YDSL JCSL JRSL KYSL KCJE CBJJ
    bool exists = false;
    // Where the locks read the row (and made it when missing), their figures are the row's.
    if (const auto held = documents::LockedStockRow(ctx, line, line.RKPH)) {
        exists = true;
        const double read[7] = {held->KCSL, held->YDSL, held->JCSL, held->JRSL, held->KYSL, held->KCJE, held->CBJJ};
        std::copy(std::begin(read), std::end(read), before);
    } else {
        // Used when the locks hold no figures for the row. It reads the columns in the order of
        // before[] and locks the row, so that they cannot change ahead of the update.
        db::Query q(c, QStringLiteral("select KCSL, YDSL, JCSL, JRSL, KYSL, KCJE, CBJJ from KC_KCDTB") + where +
                           c.dialect().forUpdate());
        for (const auto& [name, value] : key)
            q.bind(name, value);
        q.exec();
        if (q.next()) {
            exists = true;
            for (int i = 0; i < 7; ++i)
                before[i] = q.value(i).toDouble();
        }
    }
    // Only the key and the warehouse name go in here; the update below supplies the figures.
    // before[] stays at zero for a new row.
    if (!exists)
        db::exec(c,
                 QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (:b, :c, :m, :y, :s, :r)"),
                 key + QList<QPair<QString, QVariant>>{{QStringLiteral("m"), warehouseName}});
    const double kcsl = fitted(kRowScale, state.closingQuantity, QStringLiteral("数量"));
    // Only the balance is replaced; YDSL, JCSL and JRSL keep their values and are applied again. A
    // closing quantity of 100 with 10, 5 and 2 in them gives 100 - 10 - 5 + 2 = 87.
    const double kysl = fitted(kRowScale, kcsl - before[1] - before[2] + before[3], QStringLiteral("数量"));
    const double kcje = fitted(kRowScale, state.closingAmount, QStringLiteral("金额"));
    // Without stock there is nothing to divide by, so the row keeps its last average cost. An
    // amount of 30 over a quantity of 12 gives 2.5.
    double cbjj = before[6];
    if (kcsl > 0.0001)
        cbjj = fitted(priceDecimals, kcje / kcsl);
    db::exec(c, QStringLiteral("update KC_KCDTB set KCSL=:kcsl, KYSL=:kysl, KCJE=:kcje, CBJJ=:cbjj") + where,
             key + QList<QPair<QString, QVariant>>{{QStringLiteral("kcsl"), kcsl},
                                                   {QStringLiteral("kysl"), kysl},
                                                   {QStringLiteral("kcje"), kcje},
                                                   {QStringLiteral("cbjj"), cbjj}});
    t.commit();
    return QStringLiteral("更新库存：部门%1 仓库%2 药品%3 生产批号%4 入库批号%5 数量%6→%7 可用%8→%9 金额%10→%11 均价%12→%13")
        .arg(line.BMBM, line.CKBM, line.YPBM, line.SCPH, line.RKPH, figure(before[0]), figure(kcsl), figure(before[4]),
             figure(kysl))
        .arg(figure(before[5]), figure(kcje), figure(before[6]), figure(cbjj));
}

namespace {
// Where a kind's stock row is found.
enum class RowPlace {
    LineWarehouse,    // the header's department, the line's warehouse
    HeaderWarehouse,  // the header's department and warehouse
    Transfer,         // the sending side, and the receiving side against it
};

// Describes one kind of document to the generic code: the names go into the SQL as tables and
// columns, the flags choose the sign and the checks. An empty margin also means that headerMargin
// is not used, so the two must be filled or left empty together.
struct CostKind {
    const char* lx;
    db::Name header, lines;
    db::Name cost;    // the line's cost amount
    db::Name price;   // the line's cost price
    db::Name margin;  // the line's column moving against the cost; empty: none
    db::Name headerCost;
    db::Name headerMargin;
    bool out;       // the document took the stock out of its row
    bool bookable;  // it carries a voucher number
    RowPlace place;
};

const QList<CostKind>& costKinds()
{
    static const QList<CostKind> kinds = {
        {"销售出库单", "XSD_ZB", "XSD_MX", "XSCB", "CBJJ", "XSML", "ZCB", "ZML", true, true, RowPlace::LineWarehouse},
        {"销售退货单", "XTD_ZB", "XTD_MX", "XSCB", "CBJJ", "XSML", "ZCB", "ZML", false, true, RowPlace::LineWarehouse},
        {"调拨单", "DBD_ZB", "DBD_MX", "DBCB", "CBJJ", "DBCE", "ZCB", "ZCE", true, true, RowPlace::Transfer},
        {"报损单", "BSD_ZB", "BSD_MX", "JE", "DJ", {}, "ZJE", {}, true, true, RowPlace::HeaderWarehouse},
        {"报溢单", "BYD_ZB", "BYD_MX", "JE", "DJ", {}, "ZJE", {}, false, true, RowPlace::HeaderWarehouse},
        {"盘点单", "PDD_ZB", "PDD_MX", "JE", "DJ", {}, "ZJE", {}, false, true, RowPlace::HeaderWarehouse},
        {"期初库存单", "QCKCD_ZB", "QCKCD_MX", "JE", "DJ", {}, "ZJE", {}, false, false, RowPlace::LineWarehouse},
    };
    return kinds;
}

// Returns null for a kind that cannot be corrected, so callers must test it. The pointer stays
// valid, as the list is static.
const CostKind* costKind(const QString& lx)
{
    for (const CostKind& k : costKinds())
        if (lx == QString::fromUtf8(k.lx))
            return &k;
    return nullptr;
}


QString bookedRefusal() { return QStringLiteral("该单据已记帐,不能再重新分摊成本！"); }
}  // namespace

// A check without a lock, for asking early. The document can still be booked after it, so
// ReapportionCost() repeats the test on the locked header. A document that does not exist yields
// an empty number and passes here.
QString ReapportionRefusal(db::Connection& c, const ReapportionTarget& target)
{
    const CostKind* k = costKind(target.LX);
    if (!k)
        return QStringLiteral("[重摊成本]仅适用于") + kReapportionKinds + QStringLiteral("！");
    if (k->bookable) {
        const QString pzh = text(db::scalar(
            c, QStringLiteral("select PZH from ") + k->header.sql(c.dialect()) + QStringLiteral(" where ID=:id"),
            {{QStringLiteral("id"), target.ID}}));
        if (!pzh.trimmed().isEmpty())
            return bookedRefusal();
    }
    return {};
}

// Works in three steps: price and cost of the medicine's lines, then the header's sums, then the
// stock rows. What links them is each line's difference, old cost less new, which is taken off the
// cost and added to the margin. The new price is rounded first, so one that does not fit stops the
// call before the transaction begins.
QString ReapportionCost(db::Connection& c, int priceDecimals, const StockLedgerState& state,
                        const ReapportionTarget& target, double newCost)
{
    const CostKind* k = costKind(target.LX);
    if (!k)
        throw PostingError(QStringLiteral("[重摊成本]仅适用于") + kReapportionKinds + QStringLiteral("！"));
    const db::Dialect& d = c.dialect();
    const db::Name header = k->header, lines = k->lines;
    const bool hasMargin = !k->margin.isEmpty();
    const bool transfer = k->place == RowPlace::Transfer;
    // The price as the lines store it; each line's difference is taken at that same price, so the
    // stored price times the quantity is the stored cost.
    const double n = fitted(priceDecimals, newCost);

    db::Transaction t(c);
    // The header first, for update: it must still be approved and not booked meanwhile.
    QStringList headerColumns{QStringLiteral("SH"), k->headerCost.sql(d)};
    // NULL stands in for a column the kind lacks, so that the positions in h stay fixed: 0
    // approval, 1 cost, 2 margin, 3 voucher number, 4 to 6 department, warehouse and its name. A
    // transfer has its receiving side in 7 to 9.
    headerColumns << (hasMargin ? k->headerMargin.sql(d) : QStringLiteral("NULL"));
    headerColumns << (k->bookable ? QStringLiteral("PZH") : QStringLiteral("NULL"));
    if (transfer)
        headerColumns << QStringLiteral("DCBMBM") << QStringLiteral("DCCKBM") << QStringLiteral("DCCKMC")
                      << QStringLiteral("DRBMBM") << QStringLiteral("DRCKBM") << QStringLiteral("DRCKMC");
    else
        headerColumns << QStringLiteral("BMBM")
                      << (k->place == RowPlace::HeaderWarehouse ? QStringLiteral("CKBM") : QStringLiteral("NULL"))
                      << (k->place == RowPlace::HeaderWarehouse ? QStringLiteral("CKMC") : QStringLiteral("NULL"));
    QVariantList h;
    {
        db::Query q(c, QStringLiteral("select ") + headerColumns.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                           header.sql(d) + QStringLiteral(" where ID=:id") + d.forUpdate());
        q.bind(QStringLiteral("id"), target.ID).exec();
        if (!q.next())
            throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
        for (int i = 0; i < headerColumns.size(); ++i)
            h << q.value(i);
    }
    if (text(h[0]) != QLatin1String("T"))
        throw PostingError(QStringLiteral("该单据未审核,不能重新分摊成本！"));
    if (k->bookable && !text(h[3]).trimmed().isEmpty())
        throw PostingError(bookedRefusal());

    // The lines of the medicine (of the row's batches when the row has one).
    QString lineSql = QStringLiteral("select NB, SL, %1, %2, CB, SCPH, RKPH, %3, %4 from %5 where ID=:id and YPBM=:y")
                          .arg(k->cost.sql(d), hasMargin ? k->margin.sql(d) : QStringLiteral("NULL"),
                               k->place == RowPlace::LineWarehouse ? QStringLiteral("CKBM") : QStringLiteral("NULL"),
                               k->place == RowPlace::LineWarehouse ? QStringLiteral("CKMC") : QStringLiteral("NULL"),
                               lines.sql(d));
    QList<QPair<QString, QVariant>> lineParams{{QStringLiteral("id"), target.ID}, {QStringLiteral("y"), state.medicine}};
    // The receipt batch narrows the lines only together with a batch. A ledger row without a batch
    // takes in all lines of the medicine on the document.
    if (!target.SCPH.isEmpty()) {
        lineSql += QStringLiteral(" and SCPH=:s");
        lineParams.append({QStringLiteral("s"), target.SCPH});
        if (!state.receiptBatch.isEmpty()) {
            lineSql += QStringLiteral(" and RKPH=:r");
            lineParams.append({QStringLiteral("r"), state.receiptBatch});
        }
    }
    lineSql += QStringLiteral(" order by NB");
    struct Line {
        int nb;
        double cost, margin, d;
        StockLine stock;
    };
    QList<Line> found;
    {
        db::Query q(c, lineSql);
        for (const auto& [name, value] : lineParams)
            q.bind(name, value);
        q.exec();
        while (q.next()) {
            Line l;
            l.nb = q.value(0).toInt();
            const double sl = q.value(1).toDouble();
            l.cost = q.value(2).toDouble();
            l.margin = q.value(3).toDouble();
            // Positive when the cost falls: 10 pieces at a cost of 100 and a new price of 9.5 give
            // 100 - 95 = 5, so the cost becomes 95 and the margin grows by 5.
            l.d = r2(l.cost - sl * n);
            l.stock.YPBM = state.medicine;
            l.stock.CB = text(q.value(4));
            l.stock.SCPH = text(q.value(5));
            l.stock.RKPH = text(q.value(6));
            if (transfer) {
                l.stock.BMBM = text(h[4]);
                l.stock.CKBM = text(h[5]);
                l.stock.CKMC = text(h[6]);
            } else {
                l.stock.BMBM = text(h[4]);
                l.stock.CKBM = text(k->place == RowPlace::LineWarehouse ? q.value(7) : h[5]);
                l.stock.CKMC = text(k->place == RowPlace::LineWarehouse ? q.value(8) : h[6]);
            }
            found << l;
        }
    }
    if (found.isEmpty())
        throw PostingError(QStringLiteral("单据中没有当前药品(批号)的明细行！"));

    double total = 0;
    QStringList changes;
    for (const Line& l : found) {
        // Rounded after each addition, so the noise of adding doubles does not build up over many
        // lines.
        total = r2(total + l.d);
        QString set = QStringLiteral("%1=:n, %2=:cost").arg(k->price.sql(d), k->cost.sql(d));
        QList<QPair<QString, QVariant>> p{{QStringLiteral("n"), n},
                                          {QStringLiteral("cost"), r2(l.cost - l.d)},
                                          {QStringLiteral("id"), target.ID},
                                          {QStringLiteral("nb"), l.nb}};
        if (hasMargin) {
            set += QStringLiteral(", %1=:margin").arg(k->margin.sql(d));
            p.append({QStringLiteral("margin"), r2(l.margin + l.d)});
        }
        db::exec(c, QStringLiteral("update ") + lines.sql(d) + QStringLiteral(" set ") + set +
                        QStringLiteral(" where ID=:id and NB=:nb"),
                 p);
        changes << QStringLiteral("行%1 %2→%3").arg(l.nb).arg(figure(l.cost), figure(r2(l.cost - l.d)));
    }
    {
        QString set = QStringLiteral("%1=:cost").arg(k->headerCost.sql(d));
        // The header is moved by the total and not summed anew, because its lines may include
        // other medicines that were not read here.
        QList<QPair<QString, QVariant>> p{{QStringLiteral("cost"), r2(h[1].toDouble() - total)},
                                          {QStringLiteral("id"), target.ID}};
        if (hasMargin) {
            set += QStringLiteral(", %1=:margin").arg(k->headerMargin.sql(d));
            p.append({QStringLiteral("margin"), r2(h[2].toDouble() + total)});
        }
        db::exec(c, QStringLiteral("update ") + header.sql(d) + QStringLiteral(" set ") + set + QStringLiteral(" where ID=:id"), p);
    }

    // Each line's difference goes to its own row: back in where the stock went out at the old cost,
    // out where it came in; a transfer's receiving row gets it against the sending one.
    QList<StockLine> own, receiving;
    for (const Line& l : found) {
        // The price can change while the cost does not: 3 pieces at a cost of 10.00 and a price of
        // 3.3333 differ by 0.0001, which rounds to 0. The line has its new price by now, but there
        // is no value to post.
        if (l.d == 0)
            continue;
        StockLine s = l.stock;
        // With a difference of 5, an outgoing document took 5 too much out of the stock value, so
        // 5 goes back; an incoming one brought 5 too much, so 5 comes off. A transfer does the
        // first at the sender and the second at the receiver, which leaves the total value
        // unchanged.
        s.value = k->out ? l.d : -l.d;
        own << s;
        if (transfer) {
            StockLine r = l.stock;
            r.BMBM = text(h[7]);
            r.CKBM = text(h[8]);
            r.CKMC = text(h[9]);
            r.value = -l.d;
            receiving << r;
        }
    }
    documents::StockPostingContext ctx{c, priceDecimals};
    const documents::StockPolicy& policy = valuePolicy();
    // Both sides are locked in one call so that the key order covers them together. Locked one
    // after the other, two transfers in opposite directions could block each other.
    documents::LockStockRows(ctx, correction(), {{&policy, &own}, {&policy, &receiving}});
    for (const QList<StockLine>* side : {&own, &receiving})
        for (const StockLine& s : *side)
            documents::PostStockLine(ctx, policy, correction(), s);
    t.commit();
    // The last figure is old cost less new over all lines, so a positive one means that the
    // document's cost went down.
    return QStringLiteral("重新分摊成本：%1 %2 药品%3 成本均价%4 %5 差额%6")
        .arg(target.LX, target.ID, state.medicine, figure(n), changes.join(QStringLiteral("，")), figure(total));
}

}  // namespace reports
