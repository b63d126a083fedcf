#include "StockPosting.h"

#include "CellValues.h"
#include "RowWrites.h"

#include "session/SystemSettings.h"
#include "db/FixedPoint.h"
#include "db/StockMark.h"
#include "docs/Balances.h"
#include "docs/Numbering.h"
#include "docs/Rounding.h"
#include "ui/BLL_2.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace documents {

namespace {

// The catalogue's scale of KC_KCDTB's quantities, KCJE and CBJJ: values are kept in memory as they
// will be stored, so the checks and the average cost see what the next posting reads back.
constexpr int kStockScale = 4;

// A stock figure after a movement: the exact sum at the stock scale, the amount taken as the
// one rule rounds it there.
double moved(double figure, double amount)
{
    return FixedSum(kStockScale).add(figure).add(amount).value();
}

using C = StockColumn;
using A = StockAmount;
using R = ReceiptBatchSource;

const QList<StockMove> kOwned = {{C::KCSL}, {C::KYSL}};

StockPolicy policy(bool inbound, QList<StockMove> moves, const char* valueField, R batch, bool lock,
                   bool cost, bool negative, QString negativeText = kAvailableOfLine, bool stopSale = false)
{
    StockPolicy p;
    p.inbound = inbound;
    p.moves = std::move(moves);
    p.valueField = QString::fromLatin1(valueField);
    p.movesValue = !p.valueField.isEmpty();
    p.receiptBatch = batch;
    p.lock = lock;
    p.recomputeCost = cost;
    p.negativeCheck = negative;
    p.negativeText = std::move(negativeText);
    p.stopSaleCheck = stopSale;
    p.takesRemainder = !inbound && p.movesValue &&
                       std::any_of(p.moves.begin(), p.moves.end(), [](const StockMove& m) { return m.column == C::KCSL; });
    return p;
}

StockPolicy makePolicy(StockKind kind)
{
    switch (kind) {
    case StockKind::StockIn:
        return policy(true, kOwned, "JE", R::Rule, true, true, true);
    case StockKind::PurchaseReturn: {
        // Its amount is what the supplier owes back, not a cost of the row.
        StockPolicy p = policy(false, kOwned, "JE", R::Line, true, true, true);
        p.takesRemainder = false;
        return p;
    }
    // A correction lowers the value of batches already in stock by the line's amount (a price
    // rise has a negative amount), moves no quantity and so cannot go negative. It corrects the
    // very batch its line names: a receipt batch derived for a value-only line would make a
    // phantom row and leave the real one as it was. Its rows are read for update: without the
    // lock a sale of the same batch at the same moment would be lost on PostgreSQL.
    case StockKind::PriceCorrection:
        return policy(false, {}, "JE", R::Line, true, true, false);
    case StockKind::OpeningStock:
        // JCSL and JRSL by the line's own figures; KYSL only by the quantity.
        return policy(true, {{C::KCSL}, {C::KYSL}, {C::JCSL, A::LentOut}, {C::JRSL, A::BorrowedIn}}, "JE", R::Rule,
                      true, true, true);
    case StockKind::SalesDelivery:
        return policy(false, kOwned, "XSCB", R::Rule, true, true, true, kAvailableOfLine, true);
    case StockKind::SalesReturn:
        return policy(true, kOwned, "XSCB", R::Rule, true, true, true);
    case StockKind::TillSale: {
        StockPolicy p = policy(false, kOwned, "XSCB", R::Line, true, true, true, kAvailableAtTill, true);
        p.operationInText = false;
        return p;
    }
    case StockKind::TillReturn:
        return policy(true, kOwned, "XSCB", R::Rule, true, true, false);
    case StockKind::SalesOrder:
        // Approval reserves: YDSL up, KYSL down.
        return policy(false, {{C::YDSL, A::Quantity, -1}, {C::KYSL}}, "", R::None, false, false, false);
    case StockKind::Loss:
        return policy(false, kOwned, "JE", R::Line, true, true, true);
    case StockKind::Overflow:
        return policy(true, kOwned, "JE", R::Rule, true, true, true);
    // The split reads its rows for update too, for the same reason as the assembly below.
    case StockKind::SplitSource:
        return policy(false, kOwned, "JE", R::Line, true, true, true, kAvailableOfSplit);
    case StockKind::SplitProduct:
        return policy(true, kOwned, "JE", R::Line, true, true, true);
    // The assembly reads its rows for update like every other kind: without the lock a
    // concurrent posting's change of the same row is lost on PostgreSQL.
    case StockKind::AssemblySource:
        return policy(false, kOwned, "JE", R::Line, true, true, true);
    case StockKind::AssemblyProduct:
        return policy(true, kOwned, "JE", R::Line, true, true, true, kAvailableOfAssembled);
    // A transfer keeps the batch it moves on both sides: the line's receipt batch, never one derived.
    case StockKind::TransferOut:
        return policy(false, kOwned, "DBCB", R::Line, true, true, true, kAvailableOfSending, true);
    case StockKind::TransferIn:
        return policy(true, kOwned, "JE", R::Line, true, true, true, kAvailableOfReceiving);
    case StockKind::StockTaking:
        return policy(true, kOwned, "JE", R::Rule, true, true, true);
    case StockKind::CostAdjustment:
        // Approval takes the line's amount out of the row's value (the row holds a value at no
        // quantity). Read for update, as the price correction's rows are: a sale of the same batch
        // meanwhile would otherwise be lost on PostgreSQL.
        return policy(false, {}, "JE", R::Line, true, true, false);
    case StockKind::OtherInboundBorrowing:
        return policy(true, {{C::JRSL}, {C::KYSL}}, "", R::Rule, true, false, true);
    case StockKind::OtherInboundReturn:
        return policy(true, {{C::JCSL, A::Quantity, -1}, {C::KYSL}}, "", R::Rule, true, false, true);
    case StockKind::OtherOutboundLending:
        return policy(false, {{C::JCSL, A::Quantity, -1}, {C::KYSL}}, "", R::Line, true, false, true);
    case StockKind::OtherOutboundReturn:
        return policy(false, {{C::JRSL}, {C::KYSL}}, "", R::Line, true, false, true);
    }
    throw std::invalid_argument("unknown stock kind");
}

constexpr db::Name kColumnNames[] = {"KCSL", "KYSL", "YDSL", "JCSL", "JRSL"};

const db::Name& nameOf(StockColumn c)
{
    return kColumnNames[int(c)];
}

// The quantities of a row as read (null as 0).
struct RowFigures {
    double q[std::size(kColumnNames)] = {};
    double KCJE = 0;
    double CBJJ = 0;
    int ZT = 0;
    bool created = false;  // made by LockStockRows, not yet reached by a line
    // The row's rowid as LockStockRows read it (SQLite, where an update keeps it): 0 for none.
    qint64 rowid = 0;
    // The row's ctid as LockStockRows read it, until a line writes the row: its text kept in
    // place (a text of its own per row cost a long posting an allocation for each).
    quint8 placeSize = 0;
    char place[23] = {};
    void setPlace(const char* data, qsizetype size)
    {
        placeSize = size > 0 && size <= qsizetype(sizeof place) ? quint8(size) : 0;
        std::copy_n(data, placeSize, place);
    }
    void clearPlace() { placeSize = 0; }
};

const QString kKey = QStringLiteral(" where BMBM=:bmbm and CKBM=:ckbm and YPBM=:ypbm and SCPH=:scph and RKPH=:rkph");

// A key column is never null: an absent batch is the empty text (a null QString binds as NULL).
QString keyText(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

void bindKey(db::Query& q, const StockLine& line, const QString& rkph)
{
    q.bind(QStringLiteral(":bmbm"), keyText(line.BMBM))
        .bind(QStringLiteral(":ckbm"), keyText(line.CKBM))
        .bind(QStringLiteral(":ypbm"), keyText(line.YPBM))
        .bind(QStringLiteral(":scph"), keyText(line.SCPH))
        .bind(QStringLiteral(":rkph"), keyText(rkph));
}

// What a line works from of its row: KCSL and KYSL always (the cost and the check), the other
// quantities it moves, KCJE when it moves the value or keeps the average cost, ZT for the stop
// check. One text per such set, built once per thread; the connection keeps its statement.
const QString& readText(const db::Dialect& d, const StockPolicy& policy, unsigned& columns)
{
    columns = 0;
    for (const StockMove& m : policy.moves)
        columns |= 1u << int(m.column);
    columns |= 1u << int(StockColumn::KCSL) | 1u << int(StockColumn::KYSL);
    constexpr unsigned kcje = 1u << std::size(kColumnNames), zt = kcje << 1;
    if (policy.movesValue || policy.recomputeCost)
        columns |= kcje;
    if (policy.stopSaleCheck)
        columns |= zt;
    // Only PostgreSQL has a row lock to ask for.
    const bool locked = policy.lock && d.kind() == db::Kind::PostgreSQL;
    thread_local std::map<unsigned, QString> texts;
    QString& text = texts[columns << 1 | unsigned(locked)];
    if (text.isEmpty()) {
        QStringList names;
        for (std::size_t i = 0; i < std::size(kColumnNames); ++i)
            if (columns & (1u << i))
                names << kColumnNames[i].text();
        if (columns & kcje)
            names << QStringLiteral("KCJE");
        if (columns & zt)
            names << QStringLiteral("ZT");
        text = QStringLiteral("select ") + names.join(QStringLiteral(", ")) + QStringLiteral(" from KC_KCDTB") + kKey +
               (locked ? db::Dialect(db::Kind::PostgreSQL).forUpdate() : QString());
    }
    return text;
}

bool readRow(db::Connection& c, const StockPolicy& policy, const StockLine& line, const QString& rkph, RowFigures& out)
{
    unsigned columns = 0;
    db::Query q(c, readText(c.dialect(), policy, columns));
    bindKey(q, line, rkph);
    q.exec();
    if (!q.next())
        return false;
    int at = 0;
    for (std::size_t i = 0; i < std::size(kColumnNames); ++i)
        if (columns & (1u << i))
            out.q[i] = q.value(at++).toDouble();
    if (columns & (1u << std::size(kColumnNames)))
        out.KCJE = q.value(at++).toDouble();
    if (columns & (2u << std::size(kColumnNames)))
        out.ZT = q.value(at++).toInt();
    return true;
}

// A missing row, made with the key and the warehouse name; it gives way to one made meanwhile.
const QString kMakeRow = QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) "
                                        "values (:bmbm, :ckbm, :ckmc, :ypbm, :scph, :rkph) on conflict do nothing");

// Reads the row, making it first when missing; true when this call made it.
bool readOrCreate(db::Connection& c, const StockPolicy& policy, const StockLine& line, const QString& rkph,
                  RowFigures& row)
{
    if (readRow(c, policy, line, rkph, row))
        return false;
    // Another posting may be making the same row right now: the insert then gives way (on
    // PostgreSQL after waiting for that one's end) and the read finds the row it made.
    db::Query insert(c, kMakeRow);
    bindKey(insert, line, rkph);
    insert.bind(QStringLiteral(":ckmc"), line.CKMC).exec();
    const bool created = insert.rowsAffected() == 1;
    if (!readRow(c, policy, line, rkph, row))
        throw db::DbError(QStringLiteral("KC_KCDTB: the stock row just made cannot be read"));
    return created;
}

void needTransaction(db::Connection& c, const char* who)
{
    // Outside a transaction the row would be free again after the read, and two postings could
    // both write quantities computed from the same old ones.
    if (c.transactionDepth() == 0)
        throw std::logic_error(std::string(who) + " needs the posting's open transaction");
}

std::function<void(const StockLine&)>& lineHook()
{
    static std::function<void(const StockLine&)> hook;
    return hook;
}

double amountOf(const StockLine& line, StockAmount a)
{
    switch (a) {
    case StockAmount::Quantity:
        return line.quantity;
    case StockAmount::LentOut:
        return line.lentOut;
    case StockAmount::BorrowedIn:
        return line.borrowedIn;
    }
    return 0;
}

bool isKeyOrMoved(const db::Name& column)
{
    static const QSet<QString> reserved = {"BMBM", "CKBM", "YPBM", "SCPH", "RKPH", "KCSL", "KYSL", "YDSL",
                                           "JCSL", "JRSL", "KCJE", "CBJJ"};
    return reserved.contains(column.text().toUpper());
}

// The update text of a line, by what decides it: the dialect, the columns written in the order of
// their values (the moved quantities, KCJE, then the descriptive ones from 'movedColumns' on,
// checked when a shape is first seen) and, when the average cost is kept, a second text with CBJJ
// after them. A posting builds each shape once; the connection keeps its prepared statement.
struct UpdateText {
    db::Kind kind;
    bool cost;
    std::vector<db::Name> columns;
    QString plain;     // empty when there is no column to write
    QString withCost;  // empty without the average cost
    // The same finding the row by its rowid (SQLite), for a row read together with the others.
    QString plainById, withCostById;
};

const UpdateText& updateTextFor(const db::Dialect& d, bool cost, std::size_t movedColumns,
                                const std::vector<db::Name>& columns)
{
    // Per thread: each thread's postings run on its own connection.
    thread_local std::vector<UpdateText> known;
    for (const UpdateText& u : known)
        if (u.kind == d.kind() && u.cost == cost && u.columns == columns)
            return u;
    for (std::size_t i = movedColumns; i < columns.size(); ++i)
        if (isKeyOrMoved(columns[i]))
            throw std::logic_error("PostStockLine: " + columns[i].text().toStdString() + " is not a descriptive column");
    QString sets;
    for (std::size_t i = 0; i < columns.size(); ++i)
        sets += (i ? QStringLiteral(",") : QString()) + columns[i].sql(d) + u'=' + PostedValueName(int(i));
    UpdateText u{d.kind(), cost, columns, {}, {}, {}, {}};
    static const QString head = QStringLiteral("update KC_KCDTB set ");
    static const QString byId = QStringLiteral(" where rowid=:rowid");
    const bool rowids = d.kind() == db::Kind::SQLite;
    if (!sets.isEmpty()) {
        u.plain = head + sets + kKey;
        if (rowids)
            u.plainById = head + sets + byId;
    }
    if (cost) {
        const QString costSets = sets + (sets.isEmpty() ? QString() : QStringLiteral(",")) + QStringLiteral("CBJJ=") +
                                 PostedValueName(int(columns.size()));
        u.withCost = head + costSets + kKey;
        if (rowids)
            u.withCostById = head + costSets + byId;
    }
    // A handful of shapes exist (one per kind of document and side); a long run of new ones drops the oldest.
    if (known.size() >= 32)
        known.erase(known.begin());
    known.push_back(std::move(u));
    return known.back();
}

// The stock rows' key, and its first three parts (every batch of a medicine in a warehouse).
using StockKey = std::tuple<QString, QString, QString, QString, QString>;
using StockPrefix = std::tuple<QString, QString, QString>;
// A key's parts in the order of StockKey, as a lookup gives them (no key made of them).
struct StockKeyParts {
    const QString& b;
    const QString& c;
    const QString& y;
    const QString& s;
    const QString& r;
};

// The order of StockKey's operator< (each part as QString compares it), and equality.
int compareKey(const StockKey& k, const StockKeyParts& p)
{
    if (const int d = std::get<0>(k).compare(p.b))
        return d;
    if (const int d = std::get<1>(k).compare(p.c))
        return d;
    if (const int d = std::get<2>(k).compare(p.y))
        return d;
    if (const int d = std::get<3>(k).compare(p.s))
        return d;
    return std::get<4>(k).compare(p.r);
}
bool sameKey(const StockKey& k, const StockKeyParts& p)
{
    // The medicine first: of neighbouring rows it is what differs.
    return std::get<2>(k) == p.y && std::get<3>(k) == p.s && std::get<4>(k) == p.r && std::get<0>(k) == p.b &&
           std::get<1>(k) == p.c;
}

// Keys per locking statement: PostgreSQL plans a list of many thousand row values past its default
// stack depth (max_stack_depth 2 MB: about 7,000).
constexpr std::size_t kLockChunk = 1000;

// Runs head + the items joined by 'separator' + tail for each chunk of 'count' items and reads what
// it returns to the end (which is what takes a lock), each row to 'row' when given. 'item' gives
// the text of item i, whose bound names end in n (its place in the chunk), and binds them when it
// is given the query.
void overChunks(db::Connection& c, std::size_t count, std::size_t chunk, const QString& head, const QString& separator,
                const QString& tail, const std::function<QString(db::Query*, std::size_t i, const QString& n)>& item,
                const std::function<void(const db::Query&)>& row = {})
{
    for (std::size_t from = 0; from < count; from += chunk) {
        const std::size_t to = std::min(count, from + chunk);
        QStringList items;
        for (std::size_t i = from; i < to; ++i)
            items << item(nullptr, i, QString::number(i - from));
        db::Query q(c, head + items.join(separator) + tail);
        for (std::size_t i = from; i < to; ++i)
            item(&q, i, QString::number(i - from));
        q.exec();
        while (q.next())
            if (row)
                row(q);
    }
}

const QString kStockOrder = QStringLiteral(" order by BMBM, CKBM, YPBM, SCPH, RKPH");

// Keys per locking statement of stock rows: they travel as arrays, so the statement's size does not
// grow its plan (a list of row values is planned per value: a thousand of them took the server
// near half a second). The server may join the arrays to the table by scanning all of it once per
// statement, so a long document goes in few of them (ten of 10,000 keys cost three times one of
// 100,000).
constexpr std::size_t kArrayLockChunk = 100000;

// The key of a stock row read as its first five columns.
StockKey keyRead(const db::Query& q)
{
    const auto part = [&q](int i) {
        const char* data = nullptr;
        qsizetype size = 0;
        return q.text(i, data, size) ? QString::fromUtf8(data, size) : q.value(i).toString();
    };
    return {part(0), part(1), part(2), part(3), part(4)};
}

// Keys from which the locking statement's sort gets more work memory: in the server's default
// (4 MB) the sort of some 25,000 rows or more goes to disk, 100,000 of them for over a second.
constexpr std::size_t kLargeSortFrom = 10000;

// While it lives, the transaction's statements may sort a chunk of stock rows in memory (64 MB
// holds the widest chunk); then the setting is back to what the transaction had. Set LOCAL, so
// nothing outlives the transaction even when the put-back fails. PostgreSQL only.
class LargeSortMemory {
public:
    LargeSortMemory(db::Connection& c, bool needed) : c_(needed ? &c : nullptr)
    {
        if (!c_)
            return;
        previous_ = db::scalar(c, QStringLiteral("select current_setting('work_mem')")).toString();
        db::scalar(c, QStringLiteral("select set_config('work_mem', :v, true)"), {{QStringLiteral("v"), QStringLiteral("64MB")}});
    }
    ~LargeSortMemory()
    {
        if (!c_)
            return;
        try {
            db::scalar(*c_, QStringLiteral("select set_config('work_mem', :v, true)"), {{QStringLiteral("v"), previous_}});
        } catch (const db::DbError&) {  // a failed transaction rolls the setting back with itself
        }
    }
    LargeSortMemory(const LargeSortMemory&) = delete;
    LargeSortMemory& operator=(const LargeSortMemory&) = delete;

private:
    db::Connection* c_;
    QString previous_;
};

}  // namespace

// The rows as LockStockRows read them, at the transaction depth it ran in, each kept current by
// the line that writes it. By key in key order, every key asked for whether or not a row was
// found: a long document's lines come in key order (either way), so each finds its row beside
// the one found last, without hashing five texts.
struct LockedStockRows {
    int depth = 0;
    std::vector<StockKey> keys;  // sorted, each once
    std::vector<RowFigures> rows;
    std::vector<char> held;  // rows[i] holds keys[i]'s row as read
    std::size_t hint = 0;    // where the last lookup found its key

    static constexpr std::size_t none = std::size_t(-1);

    // Where the key's row is held, or none.
    std::size_t find(const StockKeyParts& p)
    {
        const std::size_t n = keys.size();
        for (const std::size_t i : {hint, hint - 1, hint + 1})
            if (i < n && sameKey(keys[i], p)) {
                hint = i;
                return held[i] ? i : none;
            }
        const auto it = std::lower_bound(keys.begin(), keys.end(), p,
                                         [](const StockKey& k, const StockKeyParts& q) { return compareKey(k, q) < 0; });
        if (it == keys.end() || compareKey(*it, p) != 0)
            return none;
        hint = std::size_t(it - keys.begin());
        return held[hint] ? hint : none;
    }
    std::size_t findKey(const StockKey& k)
    {
        return find(StockKeyParts{std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k), std::get<4>(k)});
    }
    RowFigures* figuresOf(const StockKeyParts& p)
    {
        const std::size_t i = find(p);
        return i == none ? nullptr : &rows[i];
    }

    // Takes in the keys (sorted, each once) of a lock about to be read; returns where each now
    // stands. A key held already stays held with its figures until the read finds its row again.
    std::vector<std::size_t> add(const std::vector<StockKey>& more)
    {
        std::vector<std::size_t> at(more.size());
        if (keys.empty()) {
            keys = more;
            rows.assign(more.size(), RowFigures{});
            held.assign(more.size(), 0);
            for (std::size_t j = 0; j < more.size(); ++j)
                at[j] = j;
            return at;
        }
        std::vector<StockKey> k;
        std::vector<RowFigures> f;
        std::vector<char> h;
        k.reserve(keys.size() + more.size());
        f.reserve(keys.size() + more.size());
        h.reserve(keys.size() + more.size());
        std::size_t i = 0, j = 0;
        while (i < keys.size() || j < more.size()) {
            const bool fromOld = j == more.size() || (i < keys.size() && keys[i] < more[j]);
            const bool same = !fromOld && i < keys.size() && !(more[j] < keys[i]);
            if (fromOld || same) {
                k.push_back(std::move(keys[i]));
                f.push_back(rows[i]);
                h.push_back(held[i]);
                ++i;
            } else {
                k.push_back(more[j]);
                f.emplace_back();
                h.push_back(0);
            }
            if (!fromOld)
                at[j++] = k.size() - 1;
        }
        keys = std::move(k);
        rows = std::move(f);
        held = std::move(h);
        hint = 0;
        return at;
    }
};

namespace {

// Reads the stock rows of the keys (sorted, each once) for update in the database's key order,
// with the figures a line works from (what readRow reads, and the rest), into 'read'. Each row
// read says which key it answers (its place in the arrays sent) instead of the key's texts.
// Returns where each key stands in 'read'. PostgreSQL only.
std::vector<std::size_t> lockStockKeys(db::Connection& c, const std::vector<StockKey>& keys, LockedStockRows& read)
{
    const LargeSortMemory memory(c, keys.size() >= kLargeSortFrom);
    const std::vector<std::size_t> at = read.add(keys);
    for (std::size_t from = 0; from < keys.size(); from += kArrayLockChunk) {
        const std::size_t to = std::min(keys.size(), from + kArrayLockChunk);
        QString parts[5];
        for (QString& p : parts)
            p = QStringLiteral("{");
        for (std::size_t i = from; i < to; ++i) {
            const StockKey& k = keys[i];
            const QString* values[5] = {&std::get<0>(k), &std::get<1>(k), &std::get<2>(k), &std::get<3>(k), &std::get<4>(k)};
            for (int p = 0; p < 5; ++p) {
                if (i > from)
                    parts[p] += u',';
                db::AppendArrayElement(parts[p], *values[p]);
            }
        }
        for (QString& p : parts)
            p += u'}';
        // One key (a one-line posting, a correction) by the key itself: the join on the arrays is
        // planned afresh at every call, which took more than the lock.
        static const QString one = QStringLiteral(
            "select KCSL, KYSL, YDSL, JCSL, JRSL, KCJE, CBJJ, ZT, ctid, 1 from KC_KCDTB "
            "where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:s and RKPH=:r for update");
        static const QString many = QStringLiteral(
            "select K.KCSL, K.KYSL, K.YDSL, K.JCSL, K.JRSL, K.KCJE, K.CBJJ, K.ZT, K.ctid, U.o from KC_KCDTB K join unnest(CAST(:b AS text[]), CAST(:c AS text[]), "
            "CAST(:y AS text[]), CAST(:s AS text[]), CAST(:r AS text[])) with ordinality as U(b, c, y, s, r, o) "
            "on K.BMBM=U.b and K.CKBM=U.c and K.YPBM=U.y and K.SCPH=U.s and K.RKPH=U.r "
            "order by K.BMBM, K.CKBM, K.YPBM, K.SCPH, K.RKPH for update of K");
        const bool single = to - from == 1;
        db::Query q(c, single ? one : many);
        if (single) {
            const StockKey& k = keys[from];
            q.bind(QStringLiteral("b"), std::get<0>(k))
                .bind(QStringLiteral("c"), std::get<1>(k))
                .bind(QStringLiteral("y"), std::get<2>(k))
                .bind(QStringLiteral("s"), std::get<3>(k))
                .bind(QStringLiteral("r"), std::get<4>(k));
        } else {
            q.bind(QStringLiteral("b"), parts[0])
                .bind(QStringLiteral("c"), parts[1])
                .bind(QStringLiteral("y"), parts[2])
                .bind(QStringLiteral("s"), parts[3])
                .bind(QStringLiteral("r"), parts[4]);
        }
        q.exec();
        const auto number = [&q](int i) { return CellNumber(q, i); };
        const std::size_t count = to - from;
        while (q.next()) {
            const double o = number(9);
            if (!(o >= 1 && o <= double(count)))
                throw db::DbError(QStringLiteral("KC_KCDTB: a locked stock row answers no key asked for"));
            const std::size_t i = at[from + std::size_t(o) - 1];
            RowFigures& f = read.rows[i];
            f = RowFigures{};
            for (std::size_t n = 0; n < std::size(kColumnNames); ++n)
                f.q[n] = number(int(n));
            f.KCJE = number(5);
            f.CBJJ = number(6);
            f.ZT = int(number(7));
            const char* data = nullptr;
            qsizetype size = 0;
            if (q.text(8, data, size)) {
                f.setPlace(data, size);
            } else {
                const QByteArray place = q.value(8).toString().toLatin1();
                f.setPlace(place.constData(), place.size());
            }
            read.held[i] = 1;
        }
    }
    return at;
}

// Keys per reading statement on SQLite, and the sizes its texts come in (each a power of two up to
// it, the keys past the count left unbound, so null, and matching nothing): a handful of texts
// per connection, each prepared once.
constexpr std::size_t kTogetherChunk = 256;

// The bound names of the keys' parts read together: ":b0", ":c0" … made once per thread.
const QString& keyPartName(std::size_t key, int part)
{
    thread_local std::vector<std::array<QString, 5>> names;
    while (names.size() <= key) {
        const QString n = QString::number(names.size());
        names.push_back({QStringLiteral(":b") + n, QStringLiteral(":c") + n, QStringLiteral(":y") + n,
                         QStringLiteral(":s") + n, QStringLiteral(":r") + n});
    }
    return names[key][part];
}

const QString& togetherText(std::size_t size)
{
    thread_local std::map<std::size_t, QString> texts;
    QString& text = texts[size];
    if (text.isEmpty()) {
        text = QStringLiteral("with U(o, b, c, y, s, r) as (values ");
        for (std::size_t i = 0; i < size; ++i) {
            text += (i ? QStringLiteral(", (") : QStringLiteral("(")) + QString::number(i);
            for (int p = 0; p < 5; ++p)
                text += QStringLiteral(", ") + keyPartName(i, p);
            text += u')';
        }
        // The keys drive the lookups, each by the table's key.
        text += QStringLiteral(") select K.KCSL, K.KYSL, K.YDSL, K.JCSL, K.JRSL, K.KCJE, K.CBJJ, K.ZT, U.o, K.rowid from U "
                               "cross join KC_KCDTB K on K.BMBM=U.b and K.CKBM=U.c and K.YPBM=U.y and K.SCPH=U.s "
                               "and K.RKPH=U.r");
    }
    return text;
}

// Reads the stock rows of the keys (sorted, each once; 'at' where each stands in 'read') on SQLite,
// a statement per kTogetherChunk keys, with the figures a line works from.
void readStockKeysTogether(db::Connection& c, const std::vector<StockKey>& keys, const std::vector<std::size_t>& at,
                           LockedStockRows& read)
{
    for (std::size_t from = 0; from < keys.size(); from += kTogetherChunk) {
        const std::size_t count = std::min(keys.size() - from, kTogetherChunk);
        std::size_t size = 1;
        while (size < count)
            size *= 2;
        db::Query q(c, togetherText(size));
        for (std::size_t i = 0; i < count; ++i) {
            const StockKey& k = keys[from + i];
            q.bind(keyPartName(i, 0), std::get<0>(k))
                .bind(keyPartName(i, 1), std::get<1>(k))
                .bind(keyPartName(i, 2), std::get<2>(k))
                .bind(keyPartName(i, 3), std::get<3>(k))
                .bind(keyPartName(i, 4), std::get<4>(k));
        }
        q.exec();
        while (q.next()) {
            const double o = CellNumber(q, 8);
            if (!(o >= 0 && o < double(count)))
                throw db::DbError(QStringLiteral("KC_KCDTB: a stock row read answers no key asked for"));
            const std::size_t i = at[from + std::size_t(o)];
            RowFigures& f = read.rows[i];
            f = RowFigures{};
            for (std::size_t n = 0; n < std::size(kColumnNames); ++n)
                f.q[n] = CellNumber(q, int(n));
            f.KCJE = CellNumber(q, 5);
            f.CBJJ = CellNumber(q, 6);
            f.ZT = int(CellNumber(q, 7));
            db::Cell id;
            q.read(9, id);
            f.rowid = id.kind == db::Cell::LongLong || id.kind == db::Cell::Int ? id.integer : 0;
            read.held[i] = 1;
        }
    }
}

// The same, making the missing rows first (in key order, each with the warehouse name of the
// first line reaching it); 'made' gets the keys of the rows made. SQLite only.
void readAndMakeStockRows(db::Connection& c, const std::vector<std::pair<StockKey, QString>>& all,
                          LockedStockRows& read, std::set<StockKey>& made)
{
    std::vector<StockKey> keys;
    keys.reserve(all.size());
    for (const auto& [k, ckmc] : all)
        keys.push_back(k);
    const std::vector<std::size_t> at = read.add(keys);
    readStockKeysTogether(c, keys, at, read);
    std::vector<StockKey> missing;
    std::vector<std::size_t> missingAt;
    for (std::size_t j = 0; j < all.size(); ++j) {
        if (read.held[at[j]])
            continue;
        const auto& [k, ckmc] = all[j];
        db::Query insert(c, kMakeRow);
        insert.bind(QStringLiteral(":bmbm"), std::get<0>(k))
            .bind(QStringLiteral(":ckbm"), std::get<1>(k))
            .bind(QStringLiteral(":ckmc"), ckmc)
            .bind(QStringLiteral(":ypbm"), std::get<2>(k))
            .bind(QStringLiteral(":scph"), std::get<3>(k))
            .bind(QStringLiteral(":rkph"), std::get<4>(k))
            .exec();
        if (insert.rowsAffected() == 1)
            made.insert(k);
        missing.push_back(k);
        missingAt.push_back(at[j]);
    }
    // A row still not found is read and made by its line, as without this read.
    if (!missing.empty())
        readStockKeysTogether(c, missing, missingAt, read);
}

// Keys from which the rows that exist are passed over by an anti-join before the insert.
constexpr std::size_t kAntiJoinFrom = 1000;

// Makes the stock rows of the keys (sorted) that are missing, in key order, each with its warehouse
// name; 'made' gets the keys of the rows made. The keys travel as arrays, as in lockStockKeys: a
// list of row values costs the server a parse and plan per value. From kAntiJoinFrom keys on, the
// rows that exist are passed over by one anti-join before the insert (a conflict found row by row
// costs the server three times as much); the conflict clause still gives way to a row another
// posting makes meanwhile.
// PostgreSQL only.
void makeStockRows(db::Connection& c, const std::vector<std::pair<StockKey, QString>>& keys, std::set<StockKey>& made)
{
    for (std::size_t from = 0; from < keys.size(); from += kArrayLockChunk) {
        const std::size_t to = std::min(keys.size(), from + kArrayLockChunk);
        QString parts[6];
        for (QString& p : parts)
            p = QStringLiteral("{");
        for (std::size_t i = from; i < to; ++i) {
            const auto& [k, ckmc] = keys[i];
            const QString values[5] = {std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k), std::get<4>(k)};
            for (QString& p : parts)
                if (i > from)
                    p += u',';
            for (int p = 0; p < 5; ++p)
                db::AppendArrayElement(parts[p], values[p]);
            // A warehouse name not given stays null, as a bound null text would.
            if (ckmc.isNull())
                parts[5] += QStringLiteral("NULL");
            else
                db::AppendArrayElement(parts[5], ckmc);
        }
        for (QString& p : parts)
            p += u'}';
        // A short document's keys go straight to the conflict clause: the anti-join would be
        // planned as a scan of every stock row. The clause names the rows' key, so that a table
        // keyed otherwise refuses the insert rather than take a second row of one key.
        static const QString head = QStringLiteral(
            "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select U.b, U.c, U.n, U.y, U.s, U.r from "
            "unnest(CAST(:b AS text[]), CAST(:c AS text[]), CAST(:n AS text[]), CAST(:y AS text[]), CAST(:s AS text[]), "
            "CAST(:r AS text[])) with ordinality as U(b, c, n, y, s, r, o)");
        static const QString tail = QStringLiteral(
            " order by U.o on conflict (BMBM, CKBM, YPBM, SCPH, RKPH) do nothing returning BMBM, CKBM, YPBM, SCPH, RKPH");
        static const QString missing = QStringLiteral(" where not exists (select 1 from KC_KCDTB K where K.BMBM=U.b and "
                                                      "K.CKBM=U.c and K.YPBM=U.y and K.SCPH=U.s and K.RKPH=U.r)");
        static const QString shortText = head + tail, longText = head + missing + tail;
        // One key by its values, as lockStockKeys reads one.
        static const QString one = QStringLiteral(
            "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (:b, :c, :n, :y, :s, :r) "
            "on conflict do nothing returning BMBM, CKBM, YPBM, SCPH, RKPH");
        const bool single = to - from == 1;
        db::Query q(c, single ? one : to - from < kAntiJoinFrom ? shortText : longText);
        if (single) {
            const auto& [k, ckmc] = keys[from];
            q.bind(QStringLiteral("b"), std::get<0>(k))
                .bind(QStringLiteral("c"), std::get<1>(k))
                .bind(QStringLiteral("y"), std::get<2>(k))
                .bind(QStringLiteral("s"), std::get<3>(k))
                .bind(QStringLiteral("r"), std::get<4>(k))
                .bind(QStringLiteral("n"), ckmc);
        } else {
            q.bind(QStringLiteral("b"), parts[0])
                .bind(QStringLiteral("c"), parts[1])
                .bind(QStringLiteral("y"), parts[2])
                .bind(QStringLiteral("s"), parts[3])
                .bind(QStringLiteral("r"), parts[4])
                .bind(QStringLiteral("n"), parts[5]);
        }
        q.exec();
        while (q.next())
            made.insert(keyRead(q));
    }
}

// The same for every batch of the (department, warehouse, medicine) prefixes.
void lockStockPrefixes(db::Connection& c, const std::set<StockPrefix>& prefixes)
{
    const std::vector<StockPrefix> all(prefixes.begin(), prefixes.end());
    overChunks(c, all.size(), kLockChunk, QStringLiteral("select 1 from KC_KCDTB where (BMBM, CKBM, YPBM) in ("),
               QStringLiteral(","), QStringLiteral(")") + kStockOrder + c.dialect().forUpdate(),
               [&](db::Query* q, std::size_t i, const QString& n) {
                   if (q)
                       q->bind(QStringLiteral("b") + n, std::get<0>(all[i]))
                           .bind(QStringLiteral("c") + n, std::get<1>(all[i]))
                           .bind(QStringLiteral("y") + n, std::get<2>(all[i]));
                   return QStringLiteral("(:b%1, :c%1, :y%1)").arg(n);
               });
}

// Reads the medicines' rows for update in code order, with the columns asked for (into 'read',
// when given). PostgreSQL only.
void lockMedicineCodes(db::Connection& c, const std::set<QString>& codes, const QList<db::Name>& columns = {},
                       QHash<QString, QVariantList>* read = nullptr)
{
    const std::vector<QString> all(codes.begin(), codes.end());
    QString select = QStringLiteral("select BM");
    for (const db::Name& column : columns)
        select += QStringLiteral(", ") + column.sql(c.dialect());
    overChunks(c, all.size(), kLockChunk, select + QStringLiteral(" from BM_YP where BM in ("), QStringLiteral(","),
               QStringLiteral(") order by BM") + c.dialect().forUpdate(),
               [&](db::Query* q, std::size_t i, const QString& n) {
                   if (q)
                       q->bind(QStringLiteral("m") + n, all[i]);
                   return QStringLiteral(":m") + n;
               },
               [&](const db::Query& q) {
                   if (!read)
                       return;
                   QVariantList values;
                   values.reserve(columns.size());
                   for (qsizetype i = 0; i < columns.size(); ++i)
                       values << q.value(int(1 + i));
                   read->insert(q.value(0).toString(), std::move(values));
               });
}

// The rows of the keys (sorted, each once) made when missing and locked, on PostgreSQL.
void lockAndMakeStockRows(db::Connection& c, const std::vector<std::pair<StockKey, QString>>& all,
                          LockedStockRows& read, std::set<StockKey>& made)
{
    // Every missing row is made first, in key order (an insert waits only for rows another posting
    // made in the same order), then all are read for update in the database's key order.
    makeStockRows(c, all, made);
    std::vector<StockKey> locked;
    locked.reserve(all.size());
    for (const auto& [k, ckmc] : all)
        locked.push_back(k);
    lockStockKeys(c, locked, read);
}

}  // namespace

const StockPolicy& PolicyFor(StockKind kind)
{
    static const auto table = [] {
        QList<StockPolicy> all;
        for (int k = 0; k <= int(StockKind::OtherOutboundReturn); ++k)
            all << makePolicy(StockKind(k));
        return all;
    }();
    return table[int(kind)];
}

StockPostingContext MakeStockPostingContext(db::Connection& connection, const SystemSettings& settings)
{
    return StockPostingContext{connection, settings.PriceDecimals, settings.ALLOW_FKC, settings.RKPH_Auto};
}

QString StockDocument::operation() const
{
    return approve ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
}

QString ReceiptBatchOf(const StockPostingContext& ctx, const StockPolicy& policy, const StockDocument& doc,
                       const StockLine& line)
{
    switch (policy.receiptBatch) {
    case ReceiptBatchSource::Rule:
        // The approval leaves on the line the batch it used; the reversal takes that one, whatever
        // the setting says now.
        if (!doc.approve)
            return line.RKPH;
        return Numbering::DefaultInboundBatchNo(doc.kind, doc.number, line.RKPH, line.CB, ctx.automaticReceiptBatches);
    case ReceiptBatchSource::Line:
        return line.RKPH;
    case ReceiptBatchSource::None:
        break;
    }
    return {};
}

StockPostResult PostStockLine(StockPostingContext& ctx, const StockPolicy& policy, const StockDocument& doc,
                              const StockLine& line)
{
    StockPostResult result;
    if (line.CB == QLatin1String("N"))
        return result;
    db::Connection& c = ctx.connection;
    needTransaction(c, "PostStockLine");
    // The columns the update writes, in the order of its values: the moved quantities, KCJE, the
    // descriptive columns (CBJJ comes after them when it is written).
    thread_local std::vector<db::Name> columns;
    columns.clear();
    for (const StockMove& m : policy.moves)
        columns.push_back(nameOf(m.column));
    if (policy.movesValue)
        columns.push_back("KCJE");
    const std::size_t movedColumns = columns.size();
    for (const auto& [column, value] : line.columns)
        columns.push_back(column);
    // Copies (shared, not deep): the cache may grow while the hook runs.
    const UpdateText& shape = updateTextFor(c.dialect(), policy.recomputeCost, movedColumns, columns);
    const QString plainUpdate = shape.plain, costUpdate = shape.withCost;
    const QString plainById = shape.plainById, costById = shape.withCostById;
    if (lineHook())
        lineHook()(line);

    result.RKPH = keyText(ReceiptBatchOf(ctx, policy, doc, line));
    RowFigures row;
    // The row as the pre-lock read it. Inside a savepoint that could roll back what the line
    // writes, the kept figures are dropped and the row read afresh.
    RowFigures* kept = nullptr;
    if (ctx.lockedRows) {
        LockedStockRows& locked = *ctx.lockedRows;
        const std::size_t at = locked.find({line.BMBM, line.CKBM, line.YPBM, line.SCPH, result.RKPH});
        if (at != LockedStockRows::none) {
            if (c.transactionDepth() == locked.depth)
                kept = &locked.rows[at];
            else
                locked.held[at] = 0;
        }
    }
    if (kept) {
        row = *kept;
        // The first line that reaches a row the locks made is the one that made it.
        result.created = std::exchange(kept->created, false);
        row.created = false;
    } else {
        // The row is read from the table: what other lines left to write goes there first.
        if (ctx.writes)
            ctx.writes->write();
        result.created = readOrCreate(c, policy, line, result.RKPH, row);
    }
    const int kyslIndex = int(StockColumn::KYSL);
    const int kcslIndex = int(StockColumn::KCSL);
    result.availableBefore = row.q[kyslIndex];
    if (ctx.rowFound)
        ctx.rowFound(line, row.q[kcslIndex]);
    const int direction = (policy.inbound == doc.approve) ? 1 : -1;

    // Only an approval that takes goods out of a stopped batch is refused: goods coming back
    // into it are not a sale, and a reversal only undoes what once went through.
    if (policy.stopSaleCheck && doc.approve && row.ZT == 1 && direction * line.quantity < 0)
        throw PostingError(kStoppedFromSale);

    // The new figures in the order of the update's values.
    const double ownedBefore = row.q[kcslIndex];
    QVarLengthArray<double, 8> figures;
    for (const StockMove& m : policy.moves) {
        double& q = row.q[int(m.column)];
        q = moved(q, direction * m.sign * amountOf(line, m.amount));
        figures.append(q);
    }
    result.value = line.value;
    if (policy.movesValue) {
        // The line that takes the last of the row takes what the row still holds: its cost priced at
        // the rounded average would leave a cent or two on a row of nothing.
        if (policy.takesRemainder && doc.approve && ownedBefore > 0 && row.q[kcslIndex] == 0)
            result.value = row.KCJE;
        row.KCJE = moved(row.KCJE, direction * result.value);
        figures.append(row.KCJE);
    }
    const bool writesCost = policy.recomputeCost && row.q[kcslIndex] > 0;
    if (writesCost) {
        PendingMessage outOfRange;
        row.CBJJ = RoundChecked(nullptr, ctx.priceDecimals, QStringLiteral("成本均价"), row.KCJE / row.q[kcslIndex],
                                &outOfRange);
        // Committing 0 would price the batch at nothing for every later sale.
        if (!outOfRange.isEmpty())
            throw PostingError(outOfRange.text);
    }
    if (policy.negativeCheck && !ctx.allowNegative && row.q[kyslIndex] < 0)
        throw PostingError((policy.operationInText ? doc.operation() : QString()) + policy.negativeText +
                           FloatToGeneralText(result.availableBefore) + QStringLiteral(")将为负数！"));
    result.posted = true;
    const QString& sql = writesCost ? costUpdate : plainUpdate;
    if (sql.isEmpty())
        return result;

    if (writesCost)
        row.CBJJ = RoundToScale(kStockScale, row.CBJJ);
    if (kept && ctx.writes) {
        QList<QPair<db::Name, QVariant>> values;
        values.reserve(qsizetype(columns.size()) + 1);
        for (std::size_t i = 0; i < movedColumns; ++i)
            values.append({columns[i], figures[qsizetype(i)]});
        values.append(line.columns);
        if (writesCost)
            values.append({db::Name("CBJJ"), row.CBJJ});
        static const RowTarget stockRows{"KC_KCDTB", {"BMBM", "CKBM", "YPBM", "SCPH", "RKPH"},
                                         QStringLiteral("KC_KCDTB: the stock row was not written")};
        const QLatin1StringView place =
            ctx.writesByPlace ? QLatin1StringView(kept->place, kept->placeSize) : QLatin1StringView();
        if (ctx.writes->set(stockRows, {keyText(line.BMBM), keyText(line.CKBM), keyText(line.YPBM), keyText(line.SCPH),
                                        result.RKPH},
                            values, place)) {
            row.clearPlace();  // the write gives the row another place
            *kept = row;
            return result;
        }
    }

    // A row read with the others on SQLite is found by its rowid, which its updates keep.
    const QString& byId = writesCost ? costById : plainById;
    const bool found = kept && row.rowid > 0 && !byId.isEmpty();
    db::Query update(c, found ? byId : sql);
    int n = 0;
    for (const double f : figures)
        update.bind(PostedValueName(n++), f);
    for (const auto& [column, value] : line.columns)
        update.bind(PostedValueName(n++), value);
    if (writesCost)
        update.bind(PostedValueName(n++), row.CBJJ);
    if (found)
        update.bind(QStringLiteral(":rowid"), row.rowid);
    else
        bindKey(update, line, result.RKPH);
    update.exec();
    if (update.rowsAffected() != 1)
        throw db::DbError(QStringLiteral("KC_KCDTB: the stock row was not written"));
    // A later line of the same row works from what this one wrote.
    if (kept) {
        row.clearPlace();
        *kept = row;
    }
    return result;
}

void WriteStockRowColumns(StockPostingContext& ctx, const StockLine& line, const QString& receiptBatch,
                          const QList<QPair<db::Name, QVariant>>& values)
{
    const QVariantList keys{keyText(line.BMBM), keyText(line.CKBM), keyText(line.YPBM), keyText(line.SCPH),
                            keyText(receiptBatch)};
    static const RowTarget stockRows{"KC_KCDTB", {"BMBM", "CKBM", "YPBM", "SCPH", "RKPH"},
                                     QStringLiteral("KC_KCDTB: the stock row was not written")};
    if (values.isEmpty())
        return;
    if (ctx.lockedRows) {
        const QString rkph = keyText(receiptBatch);
        if (RowFigures* f = ctx.lockedRows->figuresOf({line.BMBM, line.CKBM, line.YPBM, line.SCPH, rkph}))
            f->clearPlace();
    }
    if (ctx.writes && ctx.writes->set(stockRows, keys, values))
        return;
    const db::Dialect& d = ctx.connection.dialect();
    QString sets;
    for (qsizetype n = 0; n < values.size(); ++n)
        sets += (n ? QStringLiteral(", ") : QString()) + values[n].first.sql(d) + u'=' + PostedValueName(int(n));
    db::Query u(ctx.connection, QStringLiteral("update KC_KCDTB set ") + sets +
                                    QStringLiteral(" where BMBM=:bm and CKBM=:ck and YPBM=:yp and SCPH=:ph and RKPH=:rk"));
    for (qsizetype n = 0; n < values.size(); ++n)
        u.bind(PostedValueName(int(n)), values[n].second);
    u.bind(QStringLiteral("bm"), keys[0]).bind(QStringLiteral("ck"), keys[1]).bind(QStringLiteral("yp"), keys[2]);
    u.bind(QStringLiteral("ph"), keys[3]).bind(QStringLiteral("rk"), keys[4]).exec();
}

void LockStockRows(StockPostingContext& ctx, const StockPolicy& policy, const StockDocument& doc,
                   const QList<StockLine>& lines)
{
    LockStockRows(ctx, doc, {StockLeg{&policy, &lines}});
}

void LockStockRows(StockPostingContext& ctx, const StockDocument& doc, const QList<StockLeg>& legs)
{
    db::Connection& c = ctx.connection;
    needTransaction(c, "LockStockRows");
    // SQLite's write transaction (BEGIN IMMEDIATE) already keeps every other writer out, and the
    // walk makes a missing row itself, unless the posting reads its rows together.
    const bool sqlite = c.dialect().forUpdate().isEmpty();
    if (sqlite && !ctx.readsRowsTogether)
        return;
    // In key order, each with the warehouse name a new row gets (of the first line reaching it).
    std::vector<std::pair<StockKey, QString>> all;
    for (const StockLeg& leg : legs) {
        if (!leg.policy->lock)
            continue;
        all.reserve(all.size() + std::size_t(leg.lines->size()));
        for (const StockLine& line : *leg.lines)
            if (line.CB != QLatin1String("N"))
                all.emplace_back(StockKey{keyText(line.BMBM), keyText(line.CKBM), keyText(line.YPBM), keyText(line.SCPH),
                                          keyText(ReceiptBatchOf(ctx, *leg.policy, doc, line))},
                                 line.CKMC);
    }
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    // A long document mostly comes in key order already (lines generated from the stock or a
    // list): one pass tells, where the sort compares every key some seventeen times.
    if (!std::is_sorted(all.begin(), all.end(), byKey))
        std::stable_sort(all.begin(), all.end(), byKey);
    all.erase(std::unique(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), all.end());
    if (!ctx.lockedRows || ctx.lockedRows->depth != c.transactionDepth()) {
        ctx.lockedRows = std::make_shared<LockedStockRows>();
        ctx.lockedRows->depth = c.transactionDepth();
    }
    std::set<StockKey> made;
    if (sqlite) {
        readAndMakeStockRows(c, all, *ctx.lockedRows, made);
    } else {
        lockAndMakeStockRows(c, all, *ctx.lockedRows, made);
    }
    for (const StockKey& k : made)
        if (const std::size_t at = ctx.lockedRows->findKey(k); at != LockedStockRows::none)
            ctx.lockedRows->rows[at].created = true;
}

bool LockKnownStockRows(StockPostingContext& ctx, const QList<StockLine>& lines)
{
    db::Connection& c = ctx.connection;
    needTransaction(c, "LockKnownStockRows");
    if (c.dialect().forUpdate().isEmpty())
        return true;
    std::vector<StockKey> keys;
    keys.reserve(std::size_t(lines.size()));
    for (const StockLine& line : lines)
        if (line.CB != QLatin1String("N"))
            keys.push_back(StockKey{keyText(line.BMBM), keyText(line.CKBM), keyText(line.YPBM), keyText(line.SCPH), keyText(line.RKPH)});
    if (!std::is_sorted(keys.begin(), keys.end()))
        std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (!ctx.lockedRows || ctx.lockedRows->depth != c.transactionDepth()) {
        ctx.lockedRows = std::make_shared<LockedStockRows>();
        ctx.lockedRows->depth = c.transactionDepth();
    }
    const std::vector<std::size_t> at = lockStockKeys(c, keys, *ctx.lockedRows);
    const std::vector<char>& held = ctx.lockedRows->held;
    return std::all_of(at.begin(), at.end(), [&](std::size_t i) { return held[i] != 0; });
}

std::optional<LockedStockFigures> LockedStockRow(const StockPostingContext& ctx, const StockLine& line,
                                                 const QString& receiptBatch)
{
    if (!ctx.lockedRows || ctx.lockedRows->depth != ctx.connection.transactionDepth())
        return std::nullopt;
    const RowFigures* found = ctx.lockedRows->figuresOf({line.BMBM, line.CKBM, line.YPBM, line.SCPH, receiptBatch});
    if (!found)
        return std::nullopt;
    const RowFigures& f = *found;
    LockedStockFigures out;
    out.KCSL = f.q[int(StockColumn::KCSL)];
    out.KYSL = f.q[int(StockColumn::KYSL)];
    out.YDSL = f.q[int(StockColumn::YDSL)];
    out.JCSL = f.q[int(StockColumn::JCSL)];
    out.JRSL = f.q[int(StockColumn::JRSL)];
    out.KCJE = f.KCJE;
    out.CBJJ = f.CBJJ;
    out.ZT = f.ZT;
    out.place = QString::fromLatin1(f.place, f.placeSize);
    return out;
}

std::set<QString> StockMarkMayChange(StockPostingContext& ctx, const StockPolicy& policy, const StockDocument& doc,
                                     const QList<StockLine>& lines)
{
    std::set<QString> out;
    db::Connection& c = ctx.connection;
    if (c.dialect().forUpdate().isEmpty() || !db::HasStockMark(c))
        return out;
    const int direction = (policy.inbound == doc.approve) ? 1 : -1;
    // How far down and up each row's available stock can go, whatever order the lines run in: by
    // the locked row each line reaches, found once per line and summed by its place among them.
    struct Reach {
        double down = 0, up = 0;
        bool reached = false;
    };
    LockedStockRows* locked = ctx.lockedRows && ctx.lockedRows->depth == c.transactionDepth() ? ctx.lockedRows.get() : nullptr;
    std::vector<Reach> reach(locked ? locked->keys.size() : 0);
    for (const StockLine& line : lines) {
        if (line.CB == QLatin1String("N"))
            continue;
        bool moves = false;
        double delta = 0;
        for (const StockMove& m : policy.moves)
            if (m.column == StockColumn::KYSL) {
                moves = true;
                delta += direction * m.sign * amountOf(line, m.amount);
            }
        if (!moves)
            continue;
        // A row not read for update may stand anywhere by the time its line writes it.
        const std::size_t at = locked ? locked->find({line.BMBM, line.CKBM, line.YPBM, line.SCPH,
                                                      ReceiptBatchOf(ctx, policy, doc, line)})
                                      : LockedStockRows::none;
        if (at == LockedStockRows::none) {
            out.insert(keyText(line.YPBM));
            continue;
        }
        Reach& r = reach[at];
        r.reached = true;
        (delta < 0 ? r.down : r.up) += delta;
    }
    for (std::size_t i = 0; i < reach.size(); ++i) {
        const Reach& r = reach[i];
        if (!r.reached)
            continue;
        const double before = locked->rows[i].q[int(StockColumn::KYSL)];
        if (before > 0 ? moved(before, r.down) <= 0 : moved(before, r.up) > 0)
            out.insert(std::get<2>(locked->keys[i]));
    }
    return out;
}

void SetStockLineHookForTests(std::function<void(const StockLine&)> hook) { lineHook() = std::move(hook); }

const QString& PostedValueName(int i)
{
    // Per thread, grown as asked: a reference to a name made once, not a copy of it at each bind.
    thread_local std::vector<QString> names;
    while (int(names.size()) <= i)
        names.push_back(QStringLiteral(":v%1").arg(names.size()));
    return names[std::size_t(i)];
}

PostingSettings PostingSettingsOf(const SystemSettings& s)
{
    PostingSettings p;
    p.traceCodesRequired = s.JG_NEED;
    p.priceDecimals = s.PriceDecimals;
    p.allowNegative = s.ALLOW_FKC;
    p.automaticReceiptBatches = s.RKPH_Auto;
    p.insuranceVendor = s.InsuranceVendor;
    return p;
}

StockLine StoredStockLine(const std::function<QVariant(const QString&)>& value, const QString& dept)
{
    auto text = [&](const QString& column) {
        const QVariant v = value(column);
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    StockLine s;
    s.BMBM = dept;
    s.CKBM = text(QStringLiteral("CKBM"));
    s.CKMC = text(QStringLiteral("CKMC"));
    s.YPBM = text(QStringLiteral("YPBM"));
    s.SCPH = text(QStringLiteral("SCPH"));
    s.RKPH = text(QStringLiteral("RKPH"));
    s.CB = text(QStringLiteral("CB"));
    s.quantity = value(QStringLiteral("SL")).toDouble();
    s.value = value(QStringLiteral("JE")).toDouble();
    return s;
}

void KeepReceiptBatch(db::Connection& c, const db::Name& linesTable, const QString& id, int nb, const StockLine& line,
                      const StockPostResult& posted, RowWrites* later)
{
    if (!posted.posted || posted.RKPH == line.RKPH)
        return;
    if (later && later->set(RowTarget{linesTable, {"ID", "NB"}, {}}, {id, nb}, {{db::Name("RKPH"), posted.RKPH}}))
        return;
    db::Query q(c, QStringLiteral("update ") + linesTable.sql(c.dialect()) +
                       QStringLiteral(" set RKPH=:rkph where ID=:id and NB=:nb"));
    q.bind(QStringLiteral("rkph"), posted.RKPH).bind(QStringLiteral("id"), id).bind(QStringLiteral("nb"), nb).exec();
}

const QString& TraceCodesStateText()
{
    static const QString text = QStringLiteral("update JG_JGDTB set SH=:sh where DJLX=:k and DJID=:id");
    return text;
}

void BindTraceCodesState(db::Query& q, const QString& kind, const QString& id, bool approve)
{
    q.bind(QStringLiteral("sh"), approve ? QStringLiteral("T") : QStringLiteral("F"))
        .bind(QStringLiteral("k"), kind)
        .bind(QStringLiteral("id"), id);
}

void SetTraceCodesState(db::Connection& c, const QString& kind, const QString& id, bool approve)
{
    db::Query q(c, TraceCodesStateText());
    BindTraceCodesState(q, kind, id, approve);
    q.exec();
}

QString HeldStockRowsWhere(const QString& condition)
{
    // The array is made (every lock taken) before the outer statement reads a row; the row
    // versions it names are the ones held.
    return QStringLiteral("ctid = any(array(select ctid from KC_KCDTB where ") + condition + kStockOrder +
           db::Dialect(db::Kind::PostgreSQL).forUpdate() + QStringLiteral("))");
}

void LockStockRowsWhere(db::Connection& c, const QString& condition, const QList<QPair<QString, QVariant>>& params)
{
    needTransaction(c, "LockStockRowsWhere");
    if (!RowLocks::takesLocks(c))
        return;
    db::Query q(c, QStringLiteral("select 1 from KC_KCDTB where ") + condition + kStockOrder + c.dialect().forUpdate());
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    while (q.next()) {
    }
}

QHash<QString, QVariantList> LockMedicines(db::Connection& c, const std::set<QString>& codes,
                                           const QList<db::Name>& columns)
{
    QHash<QString, QVariantList> read;
    if (codes.empty() || c.dialect().forUpdate().isEmpty())
        return read;
    lockMedicineCodes(c, codes, columns, &read);
    return read;
}

void RowLocks::addStockRowsOf(const QString& BMBM, const QString& CKBM, const QString& YPBM)
{
    stockRowsOf_.insert({keyText(BMBM), keyText(CKBM), keyText(YPBM)});
}

void RowLocks::addMedicine(const QString& code) { medicines_.insert(code); }

void RowLocks::addDepartmentPricesOf(const QString& YPBM)
{
    pricesOf_.insert(YPBM);
    medicines_.insert(YPBM);
}

bool RowLocks::takesLocks(const db::Connection& c) { return !c.dialect().forUpdate().isEmpty(); }

void RowLocks::lock(db::Connection& c) const
{
    needTransaction(c, "RowLocks::lock");
    if (!takesLocks(c))
        return;
    if (!stockRowsOf_.empty())
        lockStockPrefixes(c, stockRowsOf_);
    if (!medicines_.empty())
        lockMedicineCodes(c, medicines_);
    if (!pricesOf_.empty()) {
        const std::vector<QString> codes(pricesOf_.begin(), pricesOf_.end());
        overChunks(c, codes.size(), kLockChunk, QStringLiteral("select 1 from YP_PRICE where YPBM in ("), QStringLiteral(","),
                   QStringLiteral(") order by BMBM, YPBM") + c.dialect().forUpdate(),
                   [&](db::Query* q, std::size_t i, const QString& n) {
                       if (q)
                           q->bind(QStringLiteral("m") + n, codes[i]);
                       return QStringLiteral(":m") + n;
                   });
    }
}

}  // namespace documents
