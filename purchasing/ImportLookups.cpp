/*
 * Answers an import's questions about medicines, shelf locations and default warehouses from hash
 * tables that chunked queries fill. Read gathers the distinct codes and barcodes of a block of
 * lines, ReadLocations its warehouse and medicine pairs; Medicine and Location then answer from
 * memory alone. A block must therefore be read before it is asked about, and its locations only
 * once the lines hold YPBM and CKBM. A key once asked for, found or not, is not queried again by
 * the same object, so later changes in the database stay unseen.
 */
#include "ImportLookups.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "session/DMForm.h"

#include <QMap>
#include <QSet>

namespace purchasing {

namespace {

// Values bound in one statement: few enough for any server, many enough for few round trips.
constexpr int kChunk = 500;

// Each part is followed by a separator, so ("1", "23") and ("12", "3") give different keys.
// Writers and readers of a table must pass the same parts in the same order.
QString key(std::initializer_list<QString> parts)
{
    QString k;
    for (const QString& p : parts)
        k += p + QChar(0x1F);
    return k;
}

// Null and blank both become empty, and padding is cut from line values and query results alike so
// that they match. Medicine and Location do not trim their arguments; callers pass trimmed text.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

// 1200 values run as statements of 500, 500 and 200; an empty list runs none. 'sql' must end with
// the column that " in (...)" applies to.
void ReadInChunks(db::Connection& c, const QString& sql, const QList<QPair<QString, QVariant>>& params,
                  const QStringList& values, const std::function<void(db::Query&)>& row)
{
    for (qsizetype from = 0; from < values.size(); from += kChunk) {
        const qsizetype n = std::min<qsizetype>(kChunk, values.size() - from);
        QStringList marks;
        for (qsizetype i = 0; i < n; ++i)
            marks << QStringLiteral(":k%1").arg(i);
        // The statement is built anew for each chunk because the last one may have fewer marks.
        // The names k0, k1 and so on are taken here, so 'params' must not use them.
        db::Query q(c, sql + QStringLiteral(" in (") + marks.join(u',') + u')');
        for (const auto& [name, value] : params)
            q.bind(name, value);
        for (qsizetype i = 0; i < n; ++i)
            q.bind(QStringLiteral("k%1").arg(i), values[from + i]);
        q.exec();
        while (q.next())
            row(q);
    }
}

const QStringList& ImportLookups::MedicineColumns()
{
    // readMedicines relies on BM standing first and TM second when it takes a row's key by
    // position.
    static const QStringList columns = {"BM",   "TM",   "MC",   "GG",   "JXMC",    "CDMC",    "SCCJ",
                                        "PZWH", "YXQX", "JLDW", "MJSL", "CB_FLAG", "JG_FLAG", "CCTJ",
                                        "YXFL", "HWBH", "GZJ",  "JJ"};
    return columns;
}

ImportLookups::ImportLookups(TFormDM& dm, QString department) : dm_(dm), department_(std::move(department)) {}

int ImportLookups::Column(const RowSet& lines, const QString& name)
{
    // The index is remembered by name alone, so one object must be used with row sets of one
    // column layout.
    auto it = columns_.constFind(name);
    if (it == columns_.constEnd())
        it = columns_.insert(name, lines.columnIndex(name));
    return *it;
}

void ImportLookups::Read(RowSet& lines, int first, int last)
{
    QStringList codes, barcodes;
    QSet<QString> seen;
    const int ypbm = Column(lines, QStringLiteral("YPBM")), yptm = Column(lines, QStringLiteral("YPTM"));
    for (int r = first; r < last; ++r) {
        const QString code = text(lines.value(r, ypbm));
        const QString barcode = text(lines.value(r, yptm));
        // A line with a code is looked up by the code only, its barcode ignored. Keys already
        // stored as -1 count as read too. The letters B and T keep a code and an equal barcode
        // apart in the one set.
        if (!code.isEmpty() && !byCode_.contains(code) && !seen.contains(u'B' + code)) {
            codes << code;
            seen.insert(u'B' + code);
        } else if (code.isEmpty() && !barcode.isEmpty() && !byBarcode_.contains(barcode) && !seen.contains(u'T' + barcode)) {
            barcodes << barcode;
            seen.insert(u'T' + barcode);
        }
    }
    readMedicines(codes, false);
    readMedicines(barcodes, true);
}

void ImportLookups::ReadLocations(RowSet& lines, int first, int last)
{
    if (department_.isEmpty())
        return;
    // By warehouse, so that each statement walks the key's index (department, warehouse, medicine).
    QMap<QString, QStringList> drugs;
    const int ckbm = Column(lines, QStringLiteral("CKBM")), ypbm = Column(lines, QStringLiteral("YPBM"));
    for (int r = first; r < last; ++r) {
        const QString warehouse = text(lines.value(r, ckbm));
        const QString drug = text(lines.value(r, ypbm));
        if (warehouse.isEmpty() || drug.isEmpty())
            continue;
        const QString k = key({warehouse, drug});
        if (locationsRead_.contains(k))
            continue;
        // Marked while collecting, so that ten lines of one medicine in one warehouse ask for it
        // once.
        locationsRead_.insert(k, true);
        drugs[warehouse] << drug;
    }
    for (auto it = drugs.cbegin(); it != drugs.cend(); ++it)
        readLocations(it.key(), it.value());
}

void ImportLookups::readMedicines(const QStringList& keys, bool byBarcode)
{
    QHash<QString, int>& index = byBarcode ? byBarcode_ : byCode_;
    // Every key starts as read but not found; the rows below replace -1 by an index, and keys
    // without a row keep it.
    for (const QString& k : keys)
        index.insert(k, -1);
    const QString sql = QStringLiteral("select ") + MedicineColumns().join(u',') + QStringLiteral(" from BM_YP where ") +
                        (byBarcode ? QStringLiteral("TM") : QStringLiteral("BM"));
    ReadInChunks(dm_.MainConnection, sql, {}, keys, [&](db::Query& q) {
        const QString k = text(q.value(byBarcode ? 1 : 0));
        auto it = index.find(k);
        // A row whose text differs from the key asked for, as when the server ignores letter case,
        // finds no entry and is passed over.
        if (it == index.end() || *it >= 0)
            return;  // a second medicine of one barcode: the first found counts
        QVector<QVariant> values(MedicineColumns().size());
        for (int c = 0; c < values.size(); ++c)
            values[c] = q.value(c);
        *it = int(medicines_.size());
        // The index was taken before this append, so it names the row added here: 0 for the first
        // medicine.
        medicines_ << values;
    });
}

void ImportLookups::readLocations(const QString& warehouse, const QStringList& drugs)
{
    const QList<QPair<QString, QVariant>> place = {{QStringLiteral("bmbm"), department_}, {QStringLiteral("ckbm"), warehouse}};
    // The first non-empty location of a key is kept: the line-by-line read took any one row.
    ReadInChunks(dm_.MainConnection,
           QStringLiteral("select YPBM, SCPH, HWBH from KC_KCDTB where BMBM=:bmbm and CKBM=:ckbm and KYSL>0 and YPBM"), place,
           drugs, [&](db::Query& q) {
               const QString where = text(q.value(2));
               const QString k = key({warehouse, text(q.value(0)), text(q.value(1))});
               // An empty location does not occupy the key, so a later row of the same batch can
               // still supply one.
               if (!where.isEmpty() && !stockLocations_.contains(k))
                   stockLocations_.insert(k, where);
           });
    ReadInChunks(dm_.MainConnection, QStringLiteral("select YPBM, HWBH from YP_HWBH where BMBM=:bmbm and CKBM=:ckbm and YPBM"),
           place, drugs, [&](db::Query& q) {
               const QString where = text(q.value(1));
               const QString k = key({warehouse, text(q.value(0))});
               if (!where.isEmpty() && !ownLocations_.contains(k))
                   ownLocations_.insert(k, where);
           });
}

// The pointer leads into medicines_, which a later Read may move: use it before reading the next
// block. An unknown code gives null without trying the barcode.
const QVector<QVariant>* ImportLookups::Medicine(const QString& code, const QString& barcode) const
{
    const int i = code.isEmpty() ? byBarcode_.value(barcode, -1) : byCode_.value(code, -1);
    return i < 0 ? nullptr : &medicines_[i];
}

QString ImportLookups::Location(const QString& warehouse, const QString& drug, const QString& batch) const
{
    if (department_.isEmpty() || warehouse.isEmpty() || drug.isEmpty())
        return {};
    // Without a batch the stock rows are not consulted and only the medicine's own location can
    // answer.
    if (!batch.isEmpty()) {
        const QString where = stockLocations_.value(key({warehouse, drug, batch}));
        if (!where.isEmpty())
            return where;
    }
    return ownLocations_.value(key({warehouse, drug}));
}

void ImportLookups::DefaultWarehouse(const QString& storageCondition, QString& code, QString& name)
{
    code.clear();
    name.clear();
    if (department_.isEmpty())
        return;
    auto it = warehouses_.constFind(storageCondition);
    if (it == warehouses_.constEnd()) {
        GetDefaultWarehouse(dm_, code, name, department_, storageCondition);
        // An empty answer is kept as well, so a condition without a warehouse is also asked only
        // once.
        warehouses_.insert(storageCondition, {code, name});
        return;
    }
    code = it->first;
    name = it->second;
}

}  // namespace purchasing
