#include "SalesOrderPosting.h"

#include "CellValues.h"
#include "RowWrites.h"
#include "StockPosting.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "docs/Balances.h"

#include <map>
#include <optional>

namespace sales {

using namespace documents;

const QString kOrderDelivered = QStringLiteral("该单已有发货记录，不能取消审核！");

namespace {

const QString kKind = QStringLiteral("XDD");
// XDD_MX's SL is numeric(12,2).
constexpr int kQuantityScale = 2;

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The reservation rows are the order's alone, but a delivery note changes them too: read for update.
const StockPolicy& reservationPolicy()
{
    static const StockPolicy p = [] {
        StockPolicy s = PolicyFor(StockKind::SalesOrder);
        s.lock = true;
        return s;
    }();
    return p;
}

// The department that keeps the stock, as the delivery note posts on it: a clinic section's
// store (its FL); any other department, or one without a row, itself.
QString stockDepartment(db::Connection& c, const QString& code)
{
    db::Query q(c, QStringLiteral("select FL, LX from BM_BM where BM=:bm"));
    q.bind(QStringLiteral("bm"), code).exec();
    if (q.next() && text(q.value(1)) == QStringLiteral("科室") && !text(q.value(0)).isEmpty())
        return text(q.value(0));
    return code;
}

}  // namespace

QList<UnapprovalRule> SalesOrderUnapprovalRules()
{
    return {NotBookedRule(), NotSettledRule(QStringLiteral("round(coalesce(WJS,0),2)=round(coalesce(YJS,0),2)")),
            UnapprovalRule{QStringLiteral("not exists (select 1 from XDD_MX where XDD_MX.ID=XDD_ZB.ID and XDD_MX.YFSL>0)"),
                           kOrderDelivered}};
}

void PostSalesOrder(db::Connection& c, const QString& id, bool approve)
{
    db::Query h(c, QStringLiteral("select BMBM, DWBM, YJS from XDD_ZB where ID=:id"));
    h.bind(QStringLiteral("id"), id).exec();
    if (!h.next())
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const QString department = stockDepartment(c, text(h.value(0)));
    const QString customer = text(h.value(1));
    const double prepaid = h.value(2).isNull() ? 0 : h.value(2).toDouble();

    // One reservation per medicine: the lines of a medicine share its row. The cells are read as
    // stored where they are plain text or numbers: a QVariant per cell was a fair share of the
    // posting's own time at 200 lines.
    std::map<QString, FixedSum> quantities;
    db::Query l(c, QStringLiteral("select YPBM, CB, SL from XDD_MX where ID=:id order by NB"));
    l.bind(QStringLiteral("id"), id).exec();
    while (l.next()) {
        const char* cost = nullptr;
        qsizetype size = 0;
        const bool kept = l.text(1, cost, size) && size == 1 ? cost[0] != 'N' : CellText(l, 1).trimmed() != QLatin1String("N");
        if (!kept)
            continue;
        quantities.try_emplace(CellText(l, 0), kQuantityScale).first->second.add(CellNumber(l, 2));
    }
    QList<StockLine> lines;
    lines.reserve(qsizetype(quantities.size()));
    for (const auto& [medicine, sum] : quantities) {
        StockLine& s = lines.emplace_back();
        s.BMBM = department;
        s.CKBM = QStringLiteral("");
        s.CKMC = QStringLiteral("预定");
        s.YPBM = medicine;
        s.SCPH = id;
        s.RKPH = QStringLiteral("");
        s.quantity = sum.value();
    }

    const StockPolicy& policy = reservationPolicy();
    const StockDocument document{kKind, id, approve};
    StockPostingContext stock{c, 0, false, false};
    // No step between the lock and the lines' writes touches a reservation row (the reversal's
    // delivered check reads the order's lines; SQLite locks no medicine), so on SQLite the rows
    // are read and made together too.
    stock.readsRowsTogether = c.kind() == db::Kind::SQLite && lines.size() > 1;
    LockStockRows(stock, policy, document, lines);
    // After the reservation rows, as a note takes them: a note approved meanwhile is seen here;
    // before the medicines, so a refused reversal never waits for one while it holds the rows.
    if (!approve) {
        db::Query d(c, QStringLiteral("select YFSL from XDD_MX where ID=:id order by NB") + c.dialect().forUpdate());
        d.bind(QStringLiteral("id"), id).exec();
        while (d.next())
            if (!d.value(0).isNull() && d.value(0).toDouble() > 0)
                throw PostingError(kOrderDelivered);
    }
    LockMedicines(c, StockMarkMayChange(stock, policy, document, lines));
    // On PostgreSQL the rows go together, a statement for all (RowWrites.h).
    std::optional<RowWrites> writes;
    if (c.kind() == db::Kind::PostgreSQL && lines.size() > 1)
        stock.writes = &writes.emplace(c);
    for (const StockLine& s : lines)
        PostStockLine(stock, policy, document, s);
    if (writes) {
        writes->write();
        stock.writes = nullptr;
    }

    // The prepayment by its stored amount.
    QVariant open(QMetaType(QMetaType::Double));
    if (prepaid > 0) {
        open = prepaid;
        PostPartnerBalance(c, customer, QStringLiteral("客户"), QStringLiteral("YUSYE"), approve, prepaid);
    }
    db::Query w(c, QStringLiteral("update XDD_ZB set WJS=:wjs where ID=:id"));
    w.bind(QStringLiteral("wjs"), open).bind(QStringLiteral("id"), id).exec();
}

}  // namespace sales
