// The reads behind three small windows, without a window: the suppliers that delivered a medicine,
// the lines of a stock-in with their label ticks (FLAG) and the saving of the ticks, and the
// online store's push-order reply checked before it is listed.
#pragma once

#include <QList>
#include <QString>

class ResultTable;
class RowSet;
struct ResultColumn;
namespace db {
class Connection;
}

// "供货商编码" DWBM, "供货商名称" DWMC.
QList<ResultColumn> SupplierColumns();
// Appends DWBM, DWMC of every stock-in (approved or not) with a line of the medicine, distinct, by code.
void ReadSuppliers(db::Connection& c, ResultTable& out, const QString& medicine);

// XH, FLAG, YPBM, TM (the medicine's barcode), YPMC, YPGG, JXMC, SCCJ, SCPH, YXQZ, JLDW, SL of the
// stock-in's lines by XH; an empty FLAG is held as "F". An unknown number: no rows.
void ReadStockInLines(RowSet& rows, const QString& stockIn);
// Writes the lines' FLAG to RKD_MX in one transaction (only lines whose stored tick differs).
// Throws db::DbError with nothing written when a write fails.
void SaveLabelTicks(db::Connection& c, const QString& stockIn, const RowSet& rows);

struct PushOrder {
    QString date;  // order_date
    QString id;    // order_id
    double total = 0;
    QString platform;
};
// The store's reply to GetStorePushOrders: nothing (an empty reply), a refusal (retcode "0", its
// retmsg), one that cannot be read (not JSON, no retdata array, an order without order_id; the
// message says so), or the orders ordered by date and number.
struct PushOrdersReply {
    enum class Status { Empty, Refused, Unreadable, Orders };
    Status status = Status::Empty;
    QString message;
    QList<PushOrder> orders;
};
PushOrdersReply ReadPushOrders(const QString& reply);
