// Stock-in and receipt lines from an upstream wholesaler's outbound bill, without a window: reading the
// reply of the cloud service (用友软件, 舵手软件, 码上放心) or of the wholesaler's own service
// (时空软件), finding each item's medicine by its outside code, and filling one line per item.
// What a window adds per line (sale prices, warehouse, location, a supplier's last price, trace
// codes) comes through hooks, as the own-document copy does (RefCopy.h).
//
// Promises: every remote value reaches SQL as a bound value; an item whose medicine is not found
// is never dropped silently but named in the result; a reply that is not what the service
// promises copies nothing and says so; nothing is stored (the document's save does that).
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

class GoodsDocument;
class QWidget;
class RowSet;
namespace db {
class Connection;
}

namespace purchasing {

enum class UpstreamSystem { Yonyou, Duoshou, Sk, Trace };

// A reply read: its items, or why there are none.
struct UpstreamReply {
    enum class Status {
        Empty,     // nothing came back: stop without a word
        Refused,   // the service said no ("retcode" "0"): 'message' is its "retmsg"
        Malformed, // not the JSON the service promises: 'message' says so
        Items,     // 'items' (possibly none)
    };
    Status status = Status::Empty;
    QString message;
    QJsonArray items;
};

// A reply member as text, whatever JSON type the service sent it as (empty when absent).
QString ReplyText(const QJsonObject& o, const char* key);

// A reply of GetYonyouSalesOutLines / GetDuoshouSalesOutLines (and of the bill lists: the same
// object of "retcode", "retmsg" and "list").
UpstreamReply ReadSalesOutReply(const QString& reply);
// A reply of GetSkBillLines: the rows themselves, an array.
UpstreamReply ReadSkBillReply(const QString& reply);

// The window's part of each filled line.
struct UpstreamSteps {
    // Sale prices (the department's, the medicine's PFJ, LSJ, HYJ as defaults), then warehouse
    // and location; 'drug' is the medicine's BM_YP row (row 0).
    std::function<void(int row, const RowSet& drug)> placeLine;
    // 码上放心: the header supplier's last price copied into the line, its entry price (0: none).
    std::function<double(int row)> lastSupplierPrice;
    // 码上放心: one incoming trace code booked on the line (its UID given when it has none).
    std::function<void(int row, const QString& code)> traceCode;
    double wholeDiscount = 100;  // 码上放心 without a last price
    // 码上放心: the line's price in place of the supplier's last price or the medicine's JJ (the
    // receipt's: the medicine's list price and rate).
    std::function<void(int row, const RowSet& drug)> tracePrice;
    // From the first item without medicine on, no line is added (every such item still listed).
    bool stopAtUnmatched = false;
};

struct UpstreamCopy {
    int copied = 0;
    // Each item whose medicine was not found, as lines of the closing message.
    QStringList unmatched;
    // 舵手软件, 时空软件, 码上放心: the sale prices count as typed (SalePricesTyped).
    bool salePricesTyped = false;
};

// 码上放心: the traceability platform's id of the stock-in's supplier (BM_WLDW.DWBH; empty
// without a supplier), whose bills the picker asks for.
QString SupplierPlatformId(db::Connection& connection, const QString& supplierCode);
// 码上放心: the partner whose platform id is the bill's sender; false (nothing set) when none.
bool SupplierOfSender(db::Connection& connection, const QString& senderId, QString& code, QString& name);

// The heading of the closing message that lists the unmatched items.
inline const QString kUnmatchedHeading = QStringLiteral("未在[药品资料]中找到以下药品信息：");

// Fills a line per item whose medicine is found, in array order, with the recalculation guard
// off: the empty current line first ('row' in and out), else a line appended. Throws
// db::DbError with the lines filled so far kept, unsaved.
UpstreamCopy CopyUpstreamItems(QWidget* owner, GoodsDocument& doc, UpstreamSystem system, const QJsonArray& items,
                               int& row, const UpstreamSteps& steps);

}  // namespace purchasing
