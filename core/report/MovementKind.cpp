/*
 * Describes the stock movement kinds as one fixed table and derives index statements from such
 * tables. LedgerKinds builds the list once, and LedgerKind gives out pointers into it. A kind
 * answers through valued and item which columns to read, so a query builder need not treat kinds
 * with and without lines separately. MovementIndexes walks the same rows, so the indexes follow
 * the columns named there.
 */
#include "report/MovementKind.h"

#include <QMap>

namespace report {

const ValuedColumns* MovementKind::valued(Valuation v) const
{
    // The result points into this kind's own list, so it holds only while the kind lives and its
    // values stay unchanged.
    for (const ValuedColumns& c : values)
        if (c.valuation == v)
            return &c;
    return nullptr;
}

// An empty column stays empty instead of becoming a bare alias, so callers can still test it with
// isEmpty. YPBM gives M.YPBM for kind 2, which has lines, and Z.YPBM for kind 4, which has none.
db::Name MovementKind::item(const db::Name& column) const
{
    return column.isEmpty() ? column : column.qualified(headerOnly() ? db::Name("Z") : db::Name("M"));
}

namespace {
// Fills extraValue where extraColumn is empty; the value is read only after that column has been
// tested.
constexpr const char* kNone = "";

ValuedColumns atCost(db::Name quantity, db::Name price, db::Name amount)
{
    return {Valuation::Cost, quantity, price, amount};
}
}  // namespace

// The list is a function static: filled on the first call and constant afterwards, so pointers to
// its elements stay good until the program ends. A sort must not occur twice, because it
// identifies a kind in LedgerKind, in query parameter names and in movement keys.
const QList<MovementKind>& LedgerKinds()
{
    using D = Direction;
    const ValuedColumns plain = atCost("SL", "DJ", "JE");
    const SummaryRule dept{"Z.BMMC", "-", ""};
    const SummaryRule partner{"Z.DWMC", "-", ""};
    // Ins before outs within a day; stock-taking in between.
    static const QList<MovementKind> kinds = {
        {1, "期初库存单", "QCKCD_ZB", "QCKCD_MX", D::In, {plain}, "Z.BMBM", "M.CKBM", {}, kNone, dept, {}, "NB"},
        {2, "采购入库单", "RKD_ZB", "RKD_MX", D::In, {plain}, "Z.BMBM", "M.CKBM", {}, kNone, partner, "Z.JBRMC", "NB"},
        // The split-off items of the lines.
        {3, "拆零单", "CLD_ZB", "CLD_MX", D::In, {plain}, "Z.BMBM", "Z.CKBM", {}, kNone, dept, "Z.JBRMC", "NB"},
        // The assembled item of the header.
        {4, "组装单", "ASS_ZB", {}, D::In, {plain}, "Z.BMBM", "Z.CKBM", {}, kNone, dept, "Z.JBRMC", {}},
        {5, "销售退货单", "XTD_ZB", "XTD_MX", D::In, {atCost("SL", "CBJJ", "XSCB")}, "Z.BMBM", "M.CKBM", {}, kNone,
         partner, "Z.JBRMC", "NB"},
        // The receiving side, once it has accepted the transfer.
        {6, "调拨单", "DBD_ZB", "DBD_MX", D::In, {plain}, "Z.DRBMBM", "Z.DRCKBM", "Z.YS", "T",
         {"Z.DCBMMC", "-从[", "]调入"}, "Z.JBRMC", "NB"},
        {7, "报溢单", "BYD_ZB", "BYD_MX", D::In, {plain}, "Z.BMBM", "Z.CKBM", {}, kNone, dept, "Z.JBRMC", "NB"},
        {8, "销售出库单", "XSD_ZB", "XSD_MX", D::Out, {atCost("SL", "CBJJ", "XSCB")}, "Z.BMBM", "M.CKBM", {}, kNone,
         partner, "Z.JBRMC", "NB"},
        {9, "采购退货单", "THD_ZB", "THD_MX", D::Out, {plain}, "Z.BMBM", "M.CKBM", {}, kNone, partner, "Z.JBRMC", "NB"},
        {10, "盘点单", "PDD_ZB", "PDD_MX", D::BySign, {plain}, "Z.BMBM", "Z.CKBM", {}, kNone, dept, "Z.JBRMC", "NB"},
        {11, "报损单", "BSD_ZB", "BSD_MX", D::Out, {plain}, "Z.BMBM", "Z.CKBM", {}, kNone, dept, "Z.JBRMC", "NB"},
        // The split source package of the header.
        {12, "拆零单", "CLD_ZB", {}, D::Out, {plain}, "Z.BMBM", "Z.CKBM", {}, kNone, dept, "Z.JBRMC", {}},
        // The components of the lines.
        {13, "组装单", "ASS_ZB", "ASS_MX", D::Out, {plain}, "Z.BMBM", "Z.CKBM", {}, kNone, dept, "Z.JBRMC", "NB"},
        // The sending side, at the cost it leaves with.
        {14, "调拨单", "DBD_ZB", "DBD_MX", D::Out, {atCost("SL", "CBJJ", "DBCB")}, "Z.DCBMBM", "Z.DCCKBM", {}, kNone,
         {"Z.DRBMMC", "-调出至[", "]"}, "Z.JBRMC", "NB"},
        // A cost adjustment lowers the stock value alone.
        {15, "库存调整单", "TZD_ZB", "TZD_MX", D::AmountOut, {atCost({}, {}, "JE")}, "Z.BMBM", "Z.CKBM", {}, kNone, dept,
         "Z.JBRMC", "NB"},
    };
    return kinds;
}

const MovementKind* LedgerKind(int sort)
{
    for (const MovementKind& k : LedgerKinds())
        if (k.sort == sort)
            return &k;
    return nullptr;
}

namespace {
// The columns an index carries for a table, in the order first named; its keys left out.
struct IndexColumns {
    QStringList keys, carried;
    // Skipping empty names lets callers pass optional columns untested. Skipping keys and repeats
    // keeps a column from being listed twice when several kinds share a table, as 6 and 14 share
    // DBD_MX.
    void add(const QString& column)
    {
        if (!column.isEmpty() && !keys.contains(column) && !carried.contains(column))
            carried << column;
    }
};

QString alias(const db::Name& n) { return n.text().section(u'.', 0, 0); }
QString bare(const db::Name& n) { return n.text().section(u'.', -1); }
}  // namespace

// Kind 2 with covering gives RKD_MX(YPBM, ID) including SCPH, RKPH, NB, SL, DJ, JE, CKBM, and
// RKD_ZB(ID) including SH, RQ, ZY, BMBM, DWMC, JBRMC.
QStringList MovementIndexes(const QList<MovementKind>& kinds, bool covering, const QMap<QString, QStringList>& alsoCarried)
{
    // A QMap iterates by key, so these lists keep the order in which the kinds first name their
    // tables.
    QStringList itemOrder, headerOrder;
    // Two maps, because one table can play both parts: CLD_ZB is the header of kind 3 and holds
    // the item of kind 12, so it may get two indexes.
    QMap<QString, IndexColumns> items, headers;
    for (const MovementKind& k : kinds) {
        const QString itemTable = (k.headerOnly() ? k.header : k.lines).text();
        if (!items.contains(itemTable)) {
            itemOrder << itemTable;
            items[itemTable].keys = {QStringLiteral("YPBM"), QStringLiteral("ID")};
        }
        IndexColumns& item = items[itemTable];
        // Without lines both roles fall on one table, so the header's columns below go into the
        // item's index.
        IndexColumns* header = &item;
        if (!k.headerOnly()) {
            const QString headerTable = k.header.text();
            if (!headers.contains(headerTable)) {
                headerOrder << headerTable;
                headers[headerTable].keys = {QStringLiteral("ID")};
            }
            header = &headers[headerTable];
        }
        item.add(QStringLiteral("SCPH"));
        item.add(QStringLiteral("RKPH"));
        item.add(k.lineNumber.text());
        for (const ValuedColumns& v : k.values) {
            item.add(v.quantity.text());
            item.add(v.price.text());
            item.add(v.amount.text());
        }
        header->add(QStringLiteral("SH"));
        header->add(QStringLiteral("RQ"));
        header->add(QStringLiteral("ZY"));
        // The alias decides the index: M.CKBM goes to the lines, Z.BMBM to the header.
        for (const db::Name& n : {k.department, k.warehouse, k.extraColumn, k.summary.name, k.handler}) {
            if (!n.isEmpty())
                (alias(n) == QLatin1String("M") ? item : *header).add(bare(n));
        }
    }
    for (auto it = alsoCarried.cbegin(); it != alsoCarried.cend(); ++it) {
        // A table in both maps gets the further columns in its item index; a table in neither is
        // passed over.
        IndexColumns* c = items.contains(it.key()) ? &items[it.key()] : headers.contains(it.key()) ? &headers[it.key()] : nullptr;
        if (c)
            for (const QString& column : it.value())
                c->add(column);
    }
    QStringList out;
    const auto declare = [&](const QString& table, const QString& suffix, const IndexColumns& c) {
        QString sql = QStringLiteral("Create index INDEX_%1_%2 on %1(%3)").arg(table, suffix, c.keys.join(QStringLiteral(", ")));
        // Without covering, the carried columns, alsoCarried among them, have no effect on the
        // statements.
        if (covering && !c.carried.isEmpty())
            sql += QStringLiteral(" include (%1)").arg(c.carried.join(QStringLiteral(", ")));
        out << sql;
    };
    for (const QString& t : itemOrder)
        declare(t, QStringLiteral("YPBM"), items[t]);
    if (covering) {
        for (const QString& t : headerOrder)
            declare(t, QStringLiteral("MOVES"), headers[t]);
    }
    return out;
}

}  // namespace report
