#include "StockInPosting.h"

#include "StockPosting.h"
#include "StoredRows.h"

#include "session/InsuranceModules.h"
#include "session/SystemSettings.h"
#include "db/FixedPoint.h"
#include "db/Db.h"
#include "docs/Balances.h"
#include "docs/Rounding.h"
#include "print/BillPrintValues.h"

#include <algorithm>
#include <set>

namespace purchasing {

using namespace documents;


namespace {

const QString kHint = QStringLiteral("提示：");
const QString kKind = QStringLiteral("RKD");
// DHD_MX's YDSL and WDSL are numeric(12,2): what they take is rounded there first, so the
// stores only add.
constexpr int kOrderQuantityScale = 2;

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

PendingMessage warning(const QString& text) { return PendingMessage{text, kHint, mb::IconWarning}; }

// What the posting reads of the stored document: the stock, order and payable columns, and the
// line fields the sale-price step and the purchase-price basis (JJ_GZFS) take.
const QString kHeaderColumns = QStringLiteral("ID, RQ, DWBM, DWMC, BMBM, WJS, ID_DHD");
const QString kLineColumns = QStringLiteral("NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, JE, SCRQ, YXQX, YXQZ, HWBH, BZ, "
                                            "YJ, YJ_HS, ZK, DJ, DJ_HS, RT, PFJ, LSJ, HYJ");

QString priceFieldOf(const StockInRules& rules, const StoredRows& lines)
{
    const QString f = rules.purchasePriceField.trimmed().toUpper();
    return f.isEmpty() || !lines.has(f) ? QStringLiteral("DJ") : f;
}

// The line check of a save: each later finding overwrites an earlier one.
PendingMessage checkLine(GoodsDocument& doc, int row, bool traceCodesRequired)
{
    RowSet& lines = doc.lines();
    const QString cb = text(lines.value(row, QStringLiteral("CB")));
    QString missing;
    bool expired = false;
    if (cb != QLatin1String("N") && text(lines.value(row, QStringLiteral("CKBM"))).isEmpty())
        missing = QStringLiteral("仓库");
    if (text(lines.value(row, QStringLiteral("JG"))) == QLatin1String("T") &&
        text(lines.value(row, QStringLiteral("UID"))).isEmpty() && traceCodesRequired)
        missing = QStringLiteral("电子监管码");
    if (cb == QLatin1String("A") && text(lines.value(row, QStringLiteral("SCPH"))).isEmpty())
        missing = QStringLiteral("生产批号");
    if (doc.saveMode() == GoodsDocument::SaveMode::Approve && lines.value(row, QStringLiteral("YXQX")).toInt() > 0) {
        const QVariant expiry = lines.value(row, QStringLiteral("YXQZ"));
        if (expiry.isNull()) {
            missing = QStringLiteral("有效期至");
        } else {
            // By day: a batch valid through the document's own day is not expired that day,
            // whatever time of day the document carries.
            const QDate documentDay = db::toDateTime(doc.headerValue(QStringLiteral("RQ"))).date();
            if (db::toDateTime(expiry).date() < documentDay) {
                missing.clear();
                expired = true;
            }
        }
    }
    if (expired)
        return warning(QStringLiteral("当前行的药品已过期！！"));
    if (!missing.isEmpty())
        return warning(QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！"));
    if (row == 0)
        FillBillSummary(doc.context().connection, kKind, doc.header(), 0, text(lines.value(0, QStringLiteral("YPMC"))));
    return {};
}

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
    if (InsuranceModule* national = moduleOf(rules, kNationalVendor)) {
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
        national->SyncBillStock(rules.owner, kKind, doc.currentId(), QStringLiteral("1"), lines);
    }
}

}  // namespace

StockInRules MakeStockInRules(const SystemSettings& s)
{
    StockInRules r;
    static_cast<PostingSettings&>(r) = PostingSettingsOf(s);
    r.purchasePriceField = s.JJ_GZFS;
    return r;
}

void UseStockInRules(DocKind& kind, StockInRules rules)
{
    auto shared = std::make_shared<const StockInRules>(std::move(rules));
    kind.prepareHeader = [](GoodsDocument& doc) {
        // The due date follows the document's day and the payment term.
        const QDateTime rq = db::toDateTime(doc.headerValue(QStringLiteral("RQ")));
        if (!rq.isValid())
            return;
        const QVariant due = QDateTime(rq.date().addDays(doc.headerValue(QStringLiteral("FKQX")).toInt()), QTime(0, 0));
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
        InsuranceModule* regional = moduleOf(*shared, kRegionalVendor);
        return !regional || regional->SyncPurchaseReceipt(owner, doc.header(), doc.lines());
    };
    kind.posting = [shared](GoodsDocument& doc, bool approve) {
        PostStockIn(doc.context().connection, *shared, doc.currentId(), approve);
    };
    kind.afterCommit = [shared](GoodsDocument& doc, bool approve) { afterCommit(*shared, doc, approve); };
}

void PostStockIn(db::Connection& c, const StockInRules& rules, const QString& id, bool approve)
{
    const db::Dialect& d = c.dialect();
    // The document as stored (the claim holds its header): never a window's copy.
    db::Query h(c, QStringLiteral("select ") + kHeaderColumns + QStringLiteral(" from RKD_ZB where ID=:id"));
    h.bind(QStringLiteral("id"), id).exec();
    const StoredRows headers(h);
    if (headers.count() == 0)
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const QVariantMap header = headers.map(0);
    db::Query l(c, QStringLiteral("select ") + kLineColumns + QStringLiteral(" from RKD_MX where ID=:id order by NB"));
    l.bind(QStringLiteral("id"), id).exec();
    const StoredRows lines(l);

    StockPostingContext stock{c, rules.priceDecimals, rules.allowNegative, rules.automaticReceiptBatches};
    const StockPolicy& policy = PolicyFor(StockKind::StockIn);
    const StockDocument doc{kKind, id, approve};
    QString dept = rules.stockDepartment ? rules.stockDepartment() : QString();
    if (dept.isEmpty())
        dept = text(header.value(QStringLiteral("BMBM")));

    QList<StockLine> stockLines;
    for (int r = 0; r < lines.count(); ++r) {
        auto line = [&](const QString& column) { return lines.value(r, column); };
        StockLine s = StoredStockLine(line, dept);
        // Unapproval leaves the row's supplier, receipt and maintenance dates as they are.
        if (approve) {
            s.columns << qMakePair(db::Name("DWBM"), header.value(QStringLiteral("DWBM")))
                      << qMakePair(db::Name("DWMC"), header.value(QStringLiteral("DWMC")))
                      << qMakePair(db::Name("RKRQ"), header.value(QStringLiteral("RQ")))
                      << qMakePair(db::Name("YHRQ"), header.value(QStringLiteral("RQ")));
        }
        for (const db::Name column : {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ"), db::Name("HWBH"), db::Name("BZ")})
            s.columns << qMakePair(column, line(column.text()));
        stockLines << s;
    }

    // Locks in the one order every posting takes: stock rows, medicines, order lines, supplier.
    LockStockRows(stock, policy, doc, stockLines);
    if (approve) {
        // The sale-price step writes the medicines' rows.
        std::set<QString> medicines;
        for (const StockLine& s : stockLines)
            medicines.insert(s.YPBM);
        LockMedicines(c, medicines);
    }
    struct OrderLine {
        int NB;
        QString YPBM;
    };
    QList<OrderLine> orderLines;
    const QString order = text(header.value(QStringLiteral("ID_DHD")));
    if (!order.isEmpty()) {
        db::Query q(c, QStringLiteral("select NB, YPBM from DHD_MX where ID=:id order by NB") + d.forUpdate());
        q.bind(QStringLiteral("id"), order).exec();
        while (q.next())
            orderLines << OrderLine{q.value(0).toInt(), text(q.value(1))};
        // The first line of a medicine is the first by medicine code, as the order lists them.
        std::stable_sort(orderLines.begin(), orderLines.end(),
                         [](const OrderLine& a, const OrderLine& b) { return a.YPBM < b.YPBM; });
    }

    SalePriceRules prices = rules.salePrices ? rules.salePrices() : SalePriceRules{};
    const QString priceField = priceFieldOf(rules, lines);
    for (int i = lines.count() - 1; i >= 0; --i) {
        const StockLine& s = stockLines[i];
        if (approve)
            UpdateSalePrices(c, prices, header, lines.map(i), lines.value(i, priceField).toDouble());
        if (s.CB == QLatin1String("N"))
            continue;
        const StockPostResult posted = PostStockLine(stock, policy, doc, s);
        const int nb = lines.value(i, QStringLiteral("NB")).toInt();
        KeepReceiptBatch(c, db::Name("RKD_MX"), id, nb, s, posted);
        for (const OrderLine& o : orderLines) {
            if (o.YPBM.compare(s.YPBM, Qt::CaseInsensitive) != 0)
                continue;
            const double moved = RoundToScale(kOrderQuantityScale, approve ? s.quantity : -s.quantity);
            db::Query q(c, QStringLiteral("update DHD_MX set YDSL=coalesce(YDSL,0)+:arrived, "
                                          "WDSL=coalesce(WDSL,0)-:left where ID=:id and NB=:nb"));
            q.bind(QStringLiteral("arrived"), moved)
                .bind(QStringLiteral("left"), moved).bind(QStringLiteral("id"), order).bind(QStringLiteral("nb"), o.NB).exec();
            break;
        }
    }

    SetTraceCodesState(c, kKind, id, approve);

    const double open = header.value(QStringLiteral("WJS")).toDouble();
    const QString supplier = text(header.value(QStringLiteral("DWBM")));
    // A supplier whose row is gone refuses the posting rather than lose the payable.
    PostPartnerBalance(c, supplier, QStringLiteral("供货商"), QStringLiteral("YINFYE"), approve, open);
    if (rules.backFill)
        rules.backFill(c, id, approve);
}

}  // namespace purchasing
