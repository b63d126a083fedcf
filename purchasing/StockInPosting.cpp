/*
 * Plugs the stock-in document into the shared save and posting machinery. UseStockInRules hangs
 * the checks, the upload, the posting and the follow-ups on a DocKind, all reading one shared
 * constant copy of the rules. The checks work on the document as the window holds it, while
 * PostStockIn gets only its id and works from the stored rows. It declares tables, columns, locks
 * and per-line steps, then hands them to PostDocument for approval and unapproval alike. On
 * approval each line updates the medicine's prices before its stock is posted; in both directions
 * the order's quantities move afterwards.
 */
#include "StockInPosting.h"

#include "DocumentPosting.h"
#include "RowWrites.h"
#include "StockPosting.h"
#include "StoredRows.h"

#include "session/InsuranceModules.h"
#include "session/SystemSettings.h"
#include "db/FixedPoint.h"
#include "db/Db.h"
#include "docs/Rounding.h"
#include "print/BillPrintValues.h"

#include <algorithm>

namespace purchasing {

using namespace documents;


namespace {

const QString kHint = QStringLiteral("提示：");
const QString kKind = QStringLiteral("RKD");
// DHD_MX's YDSL and WDSL are numeric(12,2): what they take is rounded there first, so the
// stores only add.
constexpr int kOrderQuantityScale = 2;

// Null and blank-only values both come out empty, so a field holding just spaces counts as not
// filled in.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

PendingMessage warning(const QString& text) { return PendingMessage{text, kHint, mb::IconWarning}; }

// What the posting reads of the stored document: the stock, order and payable columns, and the
// line fields the sale-price step and the purchase-price basis (JJ_GZFS) take.
const QList<db::Name> kHeaderColumns = {"ID", "RQ", "DWBM", "DWMC", "BMBM", "WJS", "ID_DHD"};
const QList<db::Name> kLineColumns = {"NB", "YPBM", "CKBM", "CKMC", "SCPH", "RKPH", "CB", "SL",
                                      "JE", "SCRQ", "YXQX", "YXQZ", "HWBH", "BZ", "YJ", "YJ_HS",
                                      "ZK", "DJ", "DJ_HS", "RT", "PFJ", "LSJ", "HYJ"};

// The setting is matched trimmed and in upper case, so " yj_hs " picks YJ_HS. An empty setting, or
// one naming a column the lines were not read with, falls back to DJ.
QString priceFieldOf(const StockInRules& rules, const StoredRows& lines)
{
    const QString f = rules.purchasePriceField.trimmed().toUpper();
    return f.isEmpty() || !lines.has(f) ? QStringLiteral("DJ") : f;
}

// The line check of a save: each later finding overwrites an earlier one.
PendingMessage checkLine(GoodsDocument& doc, int row, bool traceCodesRequired)
{
    RowSet& lines = doc.lines();
    const QDate made = db::toDateTime(lines.value(row, QStringLiteral("SCRQ"))).date();
    const QDate expires = db::toDateTime(lines.value(row, QStringLiteral("YXQZ"))).date();
    // Equal dates pass, and a missing date skips this comparison. It is the one finding that
    // returns at once; those below are collected first.
    if (made.isValid() && expires.isValid() && expires < made)
        return warning(QStringLiteral("当前行的[有效期至]不能早于[生产日期]！"));
    const QString cb = text(lines.value(row, QStringLiteral("CB")));
    QString missing;
    bool expired = false;
    // A line whose CB is N may go without a warehouse. Because later findings overwrite, a CB of A
    // with both CKBM and SCPH empty reports the batch number, not the warehouse.
    if (cb != QLatin1String("N") && text(lines.value(row, QStringLiteral("CKBM"))).isEmpty())
        missing = QStringLiteral("仓库");
    if (text(lines.value(row, QStringLiteral("JG"))) == QLatin1String("T") &&
        text(lines.value(row, QStringLiteral("UID"))).isEmpty() && traceCodesRequired)
        missing = QStringLiteral("电子监管码");
    if (cb == QLatin1String("A") && text(lines.value(row, QStringLiteral("SCPH"))).isEmpty())
        missing = QStringLiteral("生产批号");
    // Expiry is looked at on approval only, and only for lines with a shelf life above zero; other
    // saves accept a missing or past date.
    if (doc.saveMode() == GoodsDocument::SaveMode::Approve && lines.value(row, QStringLiteral("YXQX")).toInt() > 0) {
        const QVariant expiry = lines.value(row, QStringLiteral("YXQZ"));
        if (expiry.isNull()) {
            missing = QStringLiteral("有效期至");
        } else {
            // By day: a batch valid through the document's own day is not expired that day,
            // whatever time of day the document carries.
            const QDate documentDay = db::toDateTime(doc.headerValue(QStringLiteral("RQ"))).date();
            if (db::toDateTime(expiry).date() < documentDay) {
                // Being expired outranks whatever was found missing before, so only that message
                // appears.
                missing.clear();
                expired = true;
            }
        }
    }
    if (expired)
        return warning(QStringLiteral("当前行的药品已过期！！"));
    if (!missing.isEmpty())
        return warning(QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！"));
    // Reached only once the first line has passed its checks; the bill summary is filled from that
    // line's YPMC.
    if (row == 0)
        FillBillSummary(doc.context().connection, kKind, doc.header(), 0, text(lines.value(0, QStringLiteral("YPMC"))));
    return {};
}

// The getter is called only when the configured vendor is the one asked for. Null means another
// vendor, no getter, or a getter that had no module to give.
InsuranceModule* moduleOf(const StockInRules& rules, const QString& vendor)
{
    if (rules.insuranceVendor != vendor || !rules.insurance)
        return nullptr;
    return rules.insurance();
}

void afterCommit(const StockInRules& rules, GoodsDocument& doc, bool approve)
{
    if (rules.refresh)
        rules.refresh(doc, approve);
    if (rules.syncStore)
        rules.syncStore(doc);
    SyncNationalBillStock(rules, rules.insurance, rules.owner, doc, QStringLiteral("1"));
}

}  // namespace

// Does nothing unless the national vendor is configured and its module can be had. Otherwise the
// document's lines go over in a single call, built from the rows in the window; a document without
// lines still makes the call, with an empty list.
void SyncNationalBillStock(const PostingSettings& settings, const std::function<InsuranceModule*()>& insurance,
                           QWidget* owner, GoodsDocument& doc, const QString& dataType)
{
    if (settings.insuranceVendor != kNationalVendor || !insurance)
        return;
    InsuranceModule* national = insurance();
    if (!national)
        return;
    QList<BillStockLine> lines;
    const RowSet& l = doc.lines();
    for (int r = 0; r < l.count(); ++r) {
        BillStockLine b;
        b.YPBM = text(l.value(r, QStringLiteral("YPBM")));
        b.YPMC = text(l.value(r, QStringLiteral("YPMC")));
        b.SCPH = text(l.value(r, QStringLiteral("SCPH")));
        b.SCRQ = db::toDateTime(l.value(r, QStringLiteral("SCRQ"))).date();
        b.YXQZ = db::toDateTime(l.value(r, QStringLiteral("YXQZ"))).date();
        b.UID = text(l.value(r, QStringLiteral("UID")));
        b.quantity = l.value(r, QStringLiteral("SL")).toDouble();
        b.price = l.value(r, QStringLiteral("DJ")).toDouble();
        lines << b;
    }
    national->SyncBillStock(owner, doc.kind().K, doc.currentId(), dataType, lines);
}

StockInRules MakeStockInRules(const SystemSettings& s)
{
    StockInRules r;
    // Assigns the base part alone: what StockInRules itself adds keeps its defaults, apart from
    // the price field set next. The caller fills in the rest before passing the rules to
    // UseStockInRules.
    static_cast<PostingSettings&>(r) = PostingSettingsOf(s);
    r.purchasePriceField = s.JJ_GZFS;
    return r;
}

// The rules are moved into a constant object that the hooks own jointly, so it lives as long as
// any of them. Changes to the caller's copy afterwards have no effect; values that must stay
// current come through the callbacks in the rules.
void UseStockInRules(DocKind& kind, StockInRules rules)
{
    auto shared = std::make_shared<const StockInRules>(std::move(rules));
    kind.prepareHeader = [](GoodsDocument& doc) {
        // The due date follows the document's day and the payment term.
        const QDateTime rq = db::toDateTime(doc.headerValue(QStringLiteral("RQ")));
        if (!rq.isValid())
            return;
        // Counted from the day, at midnight: 10 March 15:20 with a term of 30 is due 9 April
        // 00:00. An empty term counts as 0 and makes the document's own day the due date.
        const QVariant due = QDateTime(rq.date().addDays(doc.headerValue(QStringLiteral("FKQX")).toInt()), QTime(0, 0));
        // Set only when it differs, so a header that already has the right due date is not
        // touched.
        if (db::toDateTime(doc.headerValue(QStringLiteral("FKQZ"))) != due.toDateTime())
            doc.setHeaderValue(QStringLiteral("FKQZ"), due);
    };
    kind.headerCheck = [](GoodsDocument& doc, QString& focus) -> PendingMessage {
        if (!text(doc.headerValue(QStringLiteral("JSFSBM"))).isEmpty())
            return {};
        focus = QStringLiteral("JSFSBM");
        return warning(QStringLiteral("请先填写[结算方式]！"));
    };
    kind.lineCheck = [shared](GoodsDocument& doc, int row) { return checkLine(doc, row, shared->traceCodesRequired); };
    kind.beforeWrite = [shared](GoodsDocument& doc, DocSaveMode mode, QWidget* owner) {
        if (mode != DocSaveMode::Approve)
            return true;
        if (shared->insuranceVendor != kRegionalVendor)
            return true;
        // The vendor's upload comes first: without its module nothing is saved unsent.
        InsuranceModule* regional = moduleOf(*shared, kRegionalVendor);
        // The order of the two conditions matters: regional may be null here, and only a false
        // from RequireRunning keeps the call after it from dereferencing it.
        return insurance::RequireRunning(owner, kRegionalVendor, regional, regional && regional->OffersPurchaseReceiptSync(),
                                         QStringLiteral("同步入库单")) &&
               regional->SyncPurchaseReceipt(owner, doc.header(), doc.lines());
    };
    kind.posting = [shared](GoodsDocument& doc, bool approve) {
        PostStockIn(doc.context().connection, *shared, doc.currentId(), approve);
    };
    kind.afterCommit = [shared](GoodsDocument& doc, bool approve) { afterCommit(*shared, doc, approve); };
}

// Without a salePrices callback the default rules apply: no sale price is changed, though the
// supplier and purchase price are still written to the medicine. The steps below capture these
// locals by reference, so they may only run while PostDocument is running.
void PostStockIn(db::Connection& c, const StockInRules& rules, const QString& id, bool approve)
{
    // The sale-price step's rules as the window holds them at the approval.
    const SalePriceRules prices = rules.salePrices ? rules.salePrices() : SalePriceRules{};
    // The order the stock-in arrives on, and its lines by medicine code: the first line of a
    // medicine is the first by code, as the order lists them.
    struct OrderLine {
        int NB;
        QString YPBM;
        double YDSL, WDSL;  // as read with the lock (null as 0), kept current by the lines
    };
    QString order;
    QList<OrderLine> orderLines;
    QString priceField;

    PostingDeclaration k;
    k.kind = kKind;
    k.headerTable = db::Name("RKD_ZB");
    k.headerColumns = kHeaderColumns;
    k.linesTable = db::Name("RKD_MX");
    k.lineColumns = kLineColumns;
    k.stockKind = StockKind::StockIn;
    // Its steps read none of the rows the lines write: the locks read them first.
    k.writesLinesTogether = true;
    k.department = rules.stockDepartment;
    // Unapproval leaves the row's supplier, receipt and maintenance dates as they are.
    k.approvalHeaderColumns = {{db::Name("DWBM"), db::Name("DWBM")},
                               {db::Name("DWMC"), db::Name("DWMC")},
                               {db::Name("RKRQ"), db::Name("RQ")},
                               {db::Name("YHRQ"), db::Name("RQ")}};
    k.lineRowColumns = {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ"), db::Name("HWBH"), db::Name("BZ")};
    // The sale-price step writes the medicines' rows.
    k.locksMedicine = [](const PostingRun& run, int) { return run.approve; };
    // UpdateSalePrices reads the locked row by position and ignores it when its size differs from
    // this list, so both must use the same one.
    k.medicineColumns = SalePriceMedicineColumns();
    k.lockRows = [&](PostingRun& run) {
        order = text(run.header.value(QStringLiteral("ID_DHD")));
        // Without an order, orderLines stays empty and afterLine finds nothing to move.
        if (order.isEmpty())
            return;
        db::Query q(c, QStringLiteral("select NB, YPBM, YDSL, WDSL from DHD_MX where ID=:id order by NB") +
                           c.dialect().forUpdate());
        q.bind(QStringLiteral("id"), order).exec();
        while (q.next())
            orderLines << OrderLine{q.value(0).toInt(), text(q.value(1)), q.value(2).toDouble(), q.value(3).toDouble()};
        std::stable_sort(orderLines.begin(), orderLines.end(),
                         [](const OrderLine& a, const OrderLine& b) { return a.YPBM < b.YPBM; });
    };
    k.beforeLine = [&](PostingRun& run, int i) {
        if (!approve)
            return;
        // Resolved at the first line and reused for the rest of the posting.
        if (priceField.isEmpty())
            priceField = priceFieldOf(rules, run.lines);
        const auto line = [&](const QString& column) { return run.line(i, column); };
        const auto kept = run.medicines.find(run.line(i, QStringLiteral("YPBM")).toString());
        // The pointer leads into run.medicines itself, so a shelf life written for this line is
        // seen by the medicine's next line. With null, the step reads the row and writes it at
        // once instead of queueing it.
        UpdateSalePrices(c, prices, run.header, line, run.line(i, priceField).toDouble(),
                         kept == run.medicines.end() ? nullptr : &*kept, run.stock.writes);
    };
    k.afterLine = [&](PostingRun& run, int i, const StockPostResult&) {
        const StockLine& s = run.stockLines.at(i);
        for (OrderLine& o : orderLines) {
            if (o.YPBM.compare(s.YPBM, Qt::CaseInsensitive) != 0)
                continue;
            // Unapproval moves the same rounded amount back. With YDSL 30 and WDSL 70, approving
            // 20 gives 50 and 50, and unapproving it restores 30 and 70.
            const double moved = RoundToScale(kOrderQuantityScale, approve ? s.quantity : -s.quantity);
            o.YDSL = FixedSum(kOrderQuantityScale).add(o.YDSL).add(moved).value();
            o.WDSL = FixedSum(kOrderQuantityScale).add(o.WDSL).subtract(moved).value();
            static const RowTarget orderRows{"DHD_MX", {"ID", "NB"}, {}};
            // The queued write carries final values, not differences. That is why o is updated
            // first: a second line of the same medicine must add to the first one's result.
            if (run.stock.writes &&
                run.stock.writes->set(orderRows, {order, o.NB}, {{db::Name("YDSL"), o.YDSL}, {db::Name("WDSL"), o.WDSL}}))
                break;
            // Taken when the write was not queued. It adds to the stored values, with coalesce
            // because null plus a number would stay null.
            db::Query q(c, QStringLiteral("update DHD_MX set YDSL=coalesce(YDSL,0)+:arrived, "
                                          "WDSL=coalesce(WDSL,0)-:left where ID=:id and NB=:nb"));
            q.bind(QStringLiteral("arrived"), moved)
                .bind(QStringLiteral("left"), moved).bind(QStringLiteral("id"), order).bind(QStringLiteral("nb"), o.NB).exec();
            // The first matching order line takes the whole quantity, even beyond what it has
            // left; further lines of that medicine stay unchanged.
            break;
        }
    };
    // A supplier whose row is gone refuses the posting rather than lose the payable.
    k.partner = {QStringLiteral("DWBM"), QStringLiteral("供货商"), QStringLiteral("YINFYE"), QStringLiteral("WJS")};
    // The finish step is set only when there is a backFill to call, and it runs for unapproval
    // too, told apart by approve.
    if (rules.backFill)
        k.finish = [&](PostingRun&) { rules.backFill(c, id, approve); };
    PostDocument(c, k, rules, id, approve);
}

}  // namespace purchasing
