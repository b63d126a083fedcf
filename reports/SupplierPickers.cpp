/*
 * Runs the database reads and the one write behind the small windows, and turns an online store's
 * reply into a checked list. The FLAG ticks make a round trip: ReadStockInLines fills a RowSet,
 * and SaveLabelTicks writes such rows back, finding a line by the stock-in's number and its XH.
 * ReadPushOrders touches no database and tells a refusal or an unreadable reply through the status
 * of its result.
 */
#include "SupplierPickers.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "report/ResultTable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace {

const QString kPushOrders = QStringLiteral("/api/store/GetPushOrders");

// Takes a field sent as text or as a number: 123 and " 123 " both give 123. Null, a missing field,
// a boolean or an object gives an empty string, which the order_id check relies on.
QString text(const QJsonValue& v)
{
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble())
        return v.toVariant().toString();
    return {};
}

}  // namespace

QList<ResultColumn> SupplierColumns()
{
    return {MakeResultColumn(QStringLiteral("DWBM"), QStringLiteral("varchar"), QStringLiteral("供货商编码"), -1, 120),
            MakeResultColumn(QStringLiteral("DWMC"), QStringLiteral("varchar"), QStringLiteral("供货商名称"), -1, 260)};
}

void ReadSuppliers(db::Connection& c, ResultTable& out, const QString& medicine)
{
    // The exists test keeps a stock-in with several lines of the medicine from multiplying, and
    // distinct runs over code and name together, so a code stored under two names gives two rows.
    db::Query q(c, QStringLiteral("select distinct Z.DWBM, Z.DWMC from RKD_ZB Z "
                                  "where exists (select 1 from RKD_MX M where M.ID=Z.ID and M.YPBM=:yp) order by Z.DWBM, Z.DWMC"));
    q.bind(QStringLiteral("yp"), medicine).exec();
    out.AppendRows(q);
}

void ReadStockInLines(RowSet& rows, const QString& stockIn)
{
    rows.Open(QStringLiteral("select M.XH, M.FLAG, M.YPBM, Y.TM, M.YPMC, M.YPGG, M.JXMC, M.SCCJ, M.SCPH, M.YXQZ, M.JLDW, M.SL "
                             "from RKD_MX M join BM_YP Y on Y.BM=M.YPBM where M.ID=:id order by M.XH"),
              {{QStringLiteral("id"), stockIn}});
    for (int r = 0; r < rows.count(); ++r)
        if (rows.value(r, QStringLiteral("FLAG")).toString().trimmed().isEmpty())
            rows.setValue(r, QStringLiteral("FLAG"), QStringLiteral("F"));
}

void SaveLabelTicks(db::Connection& c, const QString& stockIn, const RowSet& rows)
{
    db::Transaction t(c);
    for (int r = 0; r < rows.count(); ++r) {
        const QString flag = rows.value(r, QStringLiteral("FLAG")).toString() == QLatin1String("T") ? QStringLiteral("T")
                                                                                                    : QStringLiteral("F");
        // coalesce lets a line whose stored FLAG is NULL be written too, since NULL<>'F' is not
        // true in SQL.
        db::Query q(c, QStringLiteral("update RKD_MX set FLAG=:f where ID=:id and XH=:xh and coalesce(FLAG,'')<>:f"));
        q.bind(QStringLiteral("f"), flag)
            .bind(QStringLiteral("id"), stockIn)
            .bind(QStringLiteral("xh"), rows.value(r, QStringLiteral("XH")))
            .exec();
    }
    t.commit();
}

PushOrdersReply ReadPushOrders(const QString& reply)
{
    PushOrdersReply r;
    if (reply.trimmed().isEmpty())
        return r;
    try {
        const EnvelopeB b = ReadEnvelopeB(reply, kPushOrders);
        if (b.retcodeText() == QLatin1String("0")) {
            r.status = PushOrdersReply::Status::Refused;
            r.message = b.retmsg();
            return r;
        }
        const QJsonValue data = b.object.value(QStringLiteral("retdata"));
        if (!data.isArray())
            throw net::HttpError(kPushOrders, QStringLiteral("回复无法读取"));
        // An empty array ends as Status::Orders with an empty list, unlike an empty reply, which
        // stays Empty.
        for (const QJsonValue& v : data.toArray()) {
            const QJsonObject o = v.toObject();
            PushOrder order;
            order.id = text(o.value(QStringLiteral("order_id")));
            if (order.id.isEmpty())
                throw net::HttpError(kPushOrders, QStringLiteral("回复无法读取：订单没有订单号码"));
            order.date = text(o.value(QStringLiteral("order_date")));
            const QJsonValue total = o.value(QStringLiteral("total"));
            order.total = total.isString() ? total.toString().trimmed().toDouble() : total.toDouble();
            order.platform = text(o.value(QStringLiteral("platform")));
            r.orders.append(order);
        }
        std::stable_sort(r.orders.begin(), r.orders.end(), [](const PushOrder& a, const PushOrder& b) {
            return a.date != b.date ? a.date < b.date : a.id < b.id;
        });
        r.status = PushOrdersReply::Status::Orders;
    } catch (const net::HttpError& e) {
        // Drops the orders already collected, so a bad third order does not leave the first two
        // looking like a full list.
        r = {};
        r.status = PushOrdersReply::Status::Unreadable;
        r.message = e.message();
    }
    return r;
}
