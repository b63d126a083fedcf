// An online-store order taken over into the till's sale, without a window: the order picker of
// the registry, the store's reply read, and the order's products as sale lines on the stock
// department's batches, earliest expiry first, at the order's prices.
#pragma once

#include <QList>
#include <QString>

class GoodsDocument;
class QWidget;
class TFormDM;

namespace till {

// The online-order picker "TFormCX_WD_XDD" of the picker registry (args DepartmentCode,
// DepartmentName; result ChosenOrderID, ChosenPlatform). False when none is registered or
// nothing was chosen.
struct OnlineOrderChoice {
    QString orderId;
    QString platform;
};
bool PickOnlineOrder(const QString& department, const QString& departmentName, OnlineOrderChoice& choice);

struct StoreOrderProduct {
    QString code;  // product_code: the medicine's BM
    double quantity = 0;
    double price = 0;
};
// The store's reply to GetStoreOrder: nothing (an empty reply), a refusal (retcode "0", its
// retmsg), one that cannot be read (not JSON, no bill.products array; message says so), or the
// products in order.
struct StoreOrderReply {
    enum class Status { Empty, Refused, Unreadable, Products };
    Status status = Status::Empty;
    QString message;
    QList<StoreOrderProduct> products;
};
StoreOrderReply ReadStoreOrder(const QString& reply);

// What the lines take of the till's state.
struct OrderLinesContext {
    QString stockDept;
    double doses = 1;
    // The department's default warehouse, and the last one used (updated as lines take one).
    QString deptWarehouse, deptWarehouseName;
    QString lastWarehouse, lastWarehouseName;
    QWidget* owner = nullptr;
};
// The products as lines: the current line while it has no medicine, else new lines at the end. A
// product that is not in BM_YP is left out. Per product its free stock rows (KYSL above 0, no
// reserved quantity) earliest expiry first, each line at most a row's available quantity of a
// batch-costed medicine at one dose; what no row covers goes on one line without a batch. The
// order's price is list and sale price, discount 100; each line recomputed from XS. The guard is
// on afterwards; the totals are the caller's. Returns the lines written.
QList<int> LoadOrderLines(TFormDM& dm, GoodsDocument& doc, int currentRow, const QList<StoreOrderProduct>& products,
                          OrderLinesContext& context);

}  // namespace till
