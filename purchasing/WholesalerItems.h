// The wholesaler's item list (SK_YPXX) and its download, apart from any window.
//
// A download asks for the list "spkfk" ten items at a time by "spid" and writes each item into
// the list at once, matched by spid (changed) or appended: an item written stays written however
// the download ends (a stop, a transport failure). The stop is looked at before every item, so
// it takes effect after the item under way. Nothing typed goes into the request.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class RowSet;
namespace db {
class Connection;
}

namespace purchasing {

// One page: the list's size and the page's items as JSON text ("" when the answer has none).
using ItemPages = std::function<void(int startRecord, int maxRecords, int& total, QString& rows)>;
// Takes one downloaded item and writes it.
using ItemSink = std::function<void(const QJsonObject& item)>;

struct ItemDownload {
    int downloaded = 0;
    int total = 0;
    bool stopped = false;
};

// The wholesaler's "spkfk" through the client at the configured address.
ItemPages WholesalerItemPages();

// Pages of ten until the list's size is reached, a page brings no items or stop() says so;
// pageDone after every page. Transport and database failures go through to the caller.
ItemDownload DownloadWholesalerItems(const ItemPages& client, const ItemSink& sink, const std::function<bool()>& stop,
                                     const std::function<void(const ItemDownload&)>& pageDone = {});
// "下载进度：" and the share downloaded in percent with two places.
QString DownloadProgressText(const ItemDownload& progress);

// The columns a download fills, by the item's members of the same names.
const QStringList& DownloadedItemColumns();
// Writes items into a list of SK_YPXX (read with every column, no filter in force): the row of
// the item's spid is changed, or a row appended, and the list written at once.
ItemSink WriteIntoItemList(RowSet& list);

// In memory: spid begins with the text, or spbh, sptm, spmch or zjm contains it; empty: all.
void FilterItemList(RowSet& list, const QString& text);
// The first row (among those shown) lacking spid or name, with the label the user is told
// ("商品名称" when both lack); -1 when none.
int FirstIncompleteItem(const RowSet& list, QString& label);

// The enabled medicines the text names, by category and code: exactly the code, or (typed) the
// code or initials containing the text.
void FindMedicinesForItem(db::Connection& c, RowSet& medicines, const QString& text, bool exactCode);
// The medicine's SKBM := spid, at once and on its own. False with the reason on failure.
bool LinkMedicineToItem(db::Connection& c, const QString& medicine, const QString& spid, QString& error);

}  // namespace purchasing
