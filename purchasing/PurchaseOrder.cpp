/*
 * Keeps the order's settlement line, its prepayment YJS and the posting to the supplier's balance
 * in step. While the order is edited, choosing a method or changing YJS rewrites row 0 of side set
 * 0, and the header check compares YJS with ZHJ before saving. The approval's posting reads YJS
 * and DWBM back from DHD_ZB rather than from the open header, so the header has to be stored
 * first.
 */
#include "PurchaseOrder.h"

#include "SettlementLines.h"

#include "db/FixedPoint.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Balances.h"
#include "docs/Rounding.h"
#include "print/BillPrintValues.h"
#include "ui/BLL_2.h"

namespace purchasing {

using namespace documents;


namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

double round2(double v) { return RoundChecked(nullptr, 2, QString(), v); }

PendingMessage warning(const QString& text) { return PendingMessage{text, QStringLiteral("提示："), mb::IconWarning}; }

}  // namespace

PendingMessage CheckOrderHeader(GoodsDocument& d, QString& focus)
{
    if (text(d.headerValue(QStringLiteral("JSFSBM"))).isEmpty()) {
        focus = QStringLiteral("JSFSBM");
        return warning(QStringLiteral("请先填写[结算方式]！"));
    }
    // Both amounts are rounded to 2 decimals before comparing: 100.004 against 100.00 passes,
    // 100.01 is refused.
    if (round2(d.headerValue(QStringLiteral("YJS")).toDouble()) > round2(d.headerValue(QStringLiteral("ZHJ")).toDouble())) {
        focus = QStringLiteral("YJS");
        return warning(QStringLiteral("[预付]不能大于[总合计]！"));
    }
    // The summary names the first line's medicine.
    RowSet& lines = d.lines();
    // Lines without a YPBM are passed over; if no line has one, ZY stays as it is.
    for (int r = 0; r < lines.count(); ++r)
        if (!text(lines.value(r, QStringLiteral("YPBM"))).isEmpty()) {
            FillBillSummary(d.context().connection, d.kind().K, d.header(), 0, text(lines.value(r, QStringLiteral("YPMC"))));
            const QString zy = text(d.headerValue(QStringLiteral("ZY")));
            if (zy.size() > 50)
                d.setHeaderValue(QStringLiteral("ZY"), zy.left(50));
            break;
        }
    return PendingMessage{};
}

void PostOrderPrepayment(GoodsDocument& order, bool approve)
{
    db::Connection& c = order.context().connection;
    const QString id = order.currentId();
    // The stored prepayment and supplier: the save before the approval wrote them.
    db::Query h(c, QStringLiteral("select YJS, DWBM from DHD_ZB where ID=:id"));
    h.bind(QStringLiteral("id"), id).exec();
    // The throw comes before any write, so an order that is gone moves no balance.
    if (!h.next())
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const double yjs = round2(h.value(0).toDouble());
    const QString supplier = text(h.value(1));
    // WJS := YJS, as the unapproval compares them; only a prepayment above 0 moves the advance.
    db::Query w(c, QStringLiteral("update DHD_ZB set WJS=:wjs where ID=:id"));
    w.bind(QStringLiteral("wjs"), RoundToScale(kAmountScale, yjs)).bind(QStringLiteral("id"), id).exec();
    // The return stands after the update, so WJS is also written for an order without a
    // prepayment.
    if (yjs <= 0)
        return;
    // The amount is positive both ways; approve alone tells the two directions apart.
    PostPartnerBalance(c, supplier, QStringLiteral("供货商"), QStringLiteral("YUFYE"), approve, yjs);
}

void OrderMethodChosen(GoodsDocument& order, const RowSet& methods, int method)
{
    if (!order.isOpen() || order.approved() || method < 0 || method >= methods.count())
        return;
    const QString code = text(methods.value(method, QStringLiteral("BM")));
    if (code.isEmpty())
        return;
    order.setHeaderValue(QStringLiteral("JSFSBM"), code);
    order.setHeaderValue(QStringLiteral("JSFSMC"), text(methods.value(method, QStringLiteral("MC"))));
    FillSettlementLines(order.side(0), methods, method, order.currentId(), code, order.headerValue(QStringLiteral("YJS")));
}

void OrderPrepaymentChanged(GoodsDocument& order)
{
    // No line exists until a method is chosen, and OrderMethodChosen then passes the current YJS
    // itself.
    RowSet& lines = order.side(0);
    if (lines.count() > 0)
        lines.setValue(0, QStringLiteral("JSJE"), order.headerValue(QStringLiteral("YJS")));
}

}  // namespace purchasing
