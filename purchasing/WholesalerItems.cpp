/*
 * Downloads the wholesaler's items page by page into a row set, narrows and checks that list, and
 * links medicines to its items. A page client feeds DownloadWholesalerItems, which passes each
 * item to a sink; WriteIntoItemList makes the sink that stores it. The count of items taken so far
 * is also the start of the next page, so the loop relies on a client that answers in a steady
 * order. The search and the link work on BM_YP, apart from the download.
 */
#include "WholesalerItems.h"

#include "BLL_3.h"
#include "UpstreamBills.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace purchasing {

namespace {

constexpr int kPageSize = 10;

// Decides how the sink writes a column: these types take the item's text through TrySetValue,
// which can refuse it, while other columns take the text as it came.
bool isNumberColumn(const RowSet::Column& c)
{
    return c.LX == QLatin1String("numeric") || c.LX == QLatin1String("int") || c.LX == QLatin1String("identity");
}

}  // namespace

ItemPages WholesalerItemPages()
{
    // The offset paging needs the sort by spid: without a fixed order, two requests could repeat
    // one item and skip another.
    return [](int startRecord, int maxRecords, int& total, QString& rows) {
        BLL_3::GetSkTablePage(QStringLiteral("spkfk"), QString(), QString(), QStringLiteral("spid"), startRecord,
                              maxRecords, total, rows);
    };
}

ItemDownload DownloadWholesalerItems(const ItemPages& client, const ItemSink& sink, const std::function<bool()>& stop,
                                     const std::function<void(const ItemDownload&)>& pageDone)
{
    ItemDownload d;
    for (;;) {
        // Fresh for each page, so a client that leaves it untouched ends the loop instead of
        // repeating the previous page.
        QString rows;
        // With a total of 23 the starts are 0, 10 and 20; the third page brings 3 items, 23 >= 23
        // holds and no fourth request goes out. The total is taken anew from each answer.
        client(d.downloaded, kPageSize, d.total, rows);
        if (rows.trimmed().isEmpty())
            break;
        // Text that is no JSON array gives an empty array, so it ends the download like an empty
        // page; the caller can tell by downloaded staying below total.
        const QJsonArray items = QJsonDocument::fromJson(rows.toUtf8()).array();
        if (items.isEmpty())
            break;
        for (const QJsonValue& item : items) {
            // Leaves the item loop only: pageDone still runs for the part page, with stopped set,
            // before the outer loop ends.
            if (stop && stop()) {
                d.stopped = true;
                break;
            }
            ++d.downloaded;
            sink(item.toObject());
        }
        if (pageDone)
            pageDone(d);
        // A peer that counts fewer items than it sends ends the download too.
        if (d.stopped || d.downloaded >= d.total)
            break;
    }
    return d;
}

QString DownloadProgressText(const ItemDownload& progress)
{
    // A total of 0 shows 0.00% instead of dividing by zero; 10 of 30 shows 33.33%.
    const double share = progress.total > 0 ? double(progress.downloaded) / progress.total * 100.0 : 0.0;
    return QStringLiteral("下载进度：") + QString::number(share, 'f', 2) + u'%';
}

const QStringList& DownloadedItemColumns()
{
    static const QStringList columns{
        QStringLiteral("spid"),   QStringLiteral("spbh"),     QStringLiteral("sptm"),  QStringLiteral("spmch"),
        QStringLiteral("jx"),     QStringLiteral("jixing"),   QStringLiteral("shpgg"), QStringLiteral("shpchd"),
        QStringLiteral("shengccj"), QStringLiteral("tongym"), QStringLiteral("pizhwh"), QStringLiteral("bzgg"),
        QStringLiteral("youxq"),  QStringLiteral("lshj"),     QStringLiteral("pifj"),  QStringLiteral("bzqts"),
        QStringLiteral("yujts"),  QStringLiteral("zjm"),      QStringLiteral("leibie")};
    return columns;
}

ItemSink WriteIntoItemList(RowSet& list)
{
    // The rows by spid, kept as items are appended (the list is neither filtered nor sorted meanwhile).
    auto rowOf = std::make_shared<QHash<QString, int>>();
    const int spid = list.columnIndex(QStringLiteral("spid"));
    for (int r = 0; r < list.count(); ++r)
        rowOf->insert(list.value(r, spid).toString(), r);
    // The sink keeps a reference, so the list must outlive it. The row index is shared, so copies
    // of the sink find rows that another copy appended.
    return [&list, rowOf, spid](const QJsonObject& item) {
        const QString id = ReplyText(item, "spid");
        int row = rowOf->value(id, -1);
        if (row < 0) {
            row = list.Append();
            rowOf->insert(id, row);
        }
        for (const QString& name : DownloadedItemColumns()) {
            const int c = list.columnIndex(name);
            if (c < 0)
                continue;  // a set not yet upgraded lacks the column
            const QString text = ReplyText(item, name.toLatin1().constData());
            // A key that already matches is not written again; on an appended row it differs and
            // is stored here.
            if (c == spid && list.value(row, c).toString() == text)
                continue;
            if (!isNumberColumn(list.columns()[c]))
                list.setValue(row, c, text);
            else if (text.trimmed().isEmpty() || !list.TrySetValue(row, c, text.trimmed()))
                list.setValue(row, c, QVariant());  // no number: nothing stored
        }
        list.ApplyUpdates();
    };
}

void FilterItemList(RowSet& list, const QString& text)
{
    if (text.isEmpty()) {
        list.ClearFilter();
        return;
    }
    // The text is captured by value because the filter stays in the list after this call returns.
    list.SetFilter([text](const RowSet& r, int row) {
        if (db::TextMatches(r.value(row, QStringLiteral("spid")).toString(), text, db::TextMatch::StartsWith))
            return true;
        for (const char* column : {"spbh", "sptm", "spmch", "zjm"})
            if (db::TextMatches(r.value(row, QLatin1String(column)).toString(), text))
                return true;
        return false;
    });
}

int FirstIncompleteItem(const RowSet& list, QString& label)
{
    for (int r = 0; r < list.count(); ++r) {
        // Cleared per row, so the label belongs to the row returned. An empty list leaves the
        // caller's text as it was: read the label only when the result is not -1.
        label.clear();
        if (list.value(r, QStringLiteral("spid")).toString().trimmed().isEmpty())
            label = QStringLiteral("商品内码");
        if (list.value(r, QStringLiteral("spmch")).toString().trimmed().isEmpty())
            label = QStringLiteral("商品名称");
        if (!label.isEmpty())
            return r;
    }
    return -1;
}

void FindMedicinesForItem(db::Connection& c, RowSet& medicines, const QString& text, bool exactCode)
{
    // The enabled condition holds for both searches, so even an exact code does not find a
    // medicine whose QY_FLAG is not 'T'.
    QString sql = QStringLiteral("SELECT * FROM BM_YP WHERE QY_FLAG=:enabled AND ");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("enabled"), QStringLiteral("T")},
                                           {QStringLiteral("code"), text}};
    if (exactCode) {
        sql += QStringLiteral("BM=:code");
    } else {
        const db::SearchCondition jp = db::CodeOrColumnsContain(c.dialect(), db::Name("BM_YP"), {db::Name("BM")}, QStringLiteral("code"),
                                                                {db::Name("JP")}, {}, QStringLiteral("jp"), text);
        sql += jp.sql;
        params.append(jp.params);
    }
    sql += QStringLiteral(" ORDER BY LB, BM");
    medicines.Open(sql, params, db::Name("BM_YP"));
}

bool LinkMedicineToItem(db::Connection& c, const QString& medicine, const QString& spid, QString& error)
{
    try {
        // Through a row set: the value is checked against the column on both kinds alike.
        RowSet m(c);
        // BM is selected and named as the key, so the changed SKBM is written back to this one
        // medicine.
        m.Open(QStringLiteral("SELECT BM, SKBM FROM BM_YP WHERE BM=:bm"), {{QStringLiteral("bm"), medicine}},
               db::Name("BM_YP"), {QStringLiteral("BM")});
        if (m.count() == 0) {
            error = QStringLiteral("药品[") + medicine + QStringLiteral("]不存在！");
            return false;
        }
        m.setValue(0, QStringLiteral("SKBM"), spid);
        m.ApplyUpdates();
        return true;
    } catch (const db::DbError& e) {
        error = e.message();
        return false;
    }
}

}  // namespace purchasing
