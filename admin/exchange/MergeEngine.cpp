#include "exchange/MergeEngine.h"

#include "StockPosting.h"
#include "base/Prompter.h"
#include "db/Driver.h"
#include "db/FixedPoint.h"
#include "db/SqlText.h"
#include "docs/Balances.h"
#include "docs/Rounding.h"

#include <QFileInfo>
#include <deque>
#include <future>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <map>
#include <numeric>
#include <set>

namespace exchange {

// Rows read by the source's condition, or the text their read failed with (told only when the
// merge comes to need them, as a read at that point would have).
struct AheadRows {
    bool read = false;
    MergeRows rows;
    QString error;
};

namespace {
struct BatchPlan;  // made with the rows below
}

struct PreparedTable {
    bool readable = false;  // the header read succeeded
    QString headerError;    // a failure other than the database's refusal
    MergeRows headers;
    AheadRows lines, settlements, insurance;
    // The lines' count, ΣSL and ΣJE per header ID (10^-4 units), as the held copies are compared.
    bool figuresRead = false;
    QString figuresError;
    QHash<QString, std::tuple<qint64, qint64, qint64>> figures;
    // The COPY text of the lines as a batch of every header writes them (header by header), made
    // by the reader for the target's columns 'linesFrom' picks; empty when not made.
    QList<QByteArray> linesCopy;
    QList<int> linesFrom;
    // The plan of a batch of every header, made by the reader (none when it was not made).
    std::shared_ptr<const BatchPlan> plan;
};

struct PreparedSource {
    QSet<QString> tables;                    // upper-case names the file holds
    QHash<QString, PreparedTable> byTable;   // by upper-case header table
    AheadRows partners, cards;               // BM_WLDW, HY_CARD
};

namespace {

constexpr qsizetype kLookupChunk = 1000;  // IDs per lookup statement
constexpr int kStockScale = 4;            // KC_KCDTB's quantities and values

std::function<void(const QString&, int)>& mergeHook()
{
    static std::function<void(const QString&, int)> hook;
    return hook;
}

// The target's table and column names as its catalogue spells them, each asked once a run: a day
// of 200 stores asked GG_TB_ZB and GG_TB_MX the same few names at every store. A name the
// catalogue refuses is asked again (and refused again) wherever it is needed.
class CatalogueNames {
public:
    explicit CatalogueNames(db::Connection& c) : c_(c) {}
    db::Name table(const QString& text)
    {
        const QString key = text.toUpper();
        if (const auto it = tables_.constFind(key); it != tables_.constEnd())
            return *it;
        const db::Name name = db::Name::table(c_, text);
        tables_.insert(key, name);
        return name;
    }
    db::Name column(const db::Name& table, const QString& text)
    {
        const QString key = table.text().toUpper() + u'.' + text.toUpper();
        if (const auto it = columns_.constFind(key); it != columns_.constEnd())
            return *it;
        const db::Name name = db::Name::column(c_, table, text);
        columns_.insert(key, name);
        return name;
    }

    // The stock rows (BMBM, CKBM, YPBM, SCPH, RKPH) that a committed table of the run locked: they
    // exist, so the next stores' batches that reach only these are locked without making rows.
    std::set<std::tuple<QString, QString, QString, QString, QString>> knownStock;

private:
    db::Connection& c_;
    QHash<QString, db::Name> tables_, columns_;
};

QString errorText(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    if (const auto* p = dynamic_cast<const PostingError*>(&e))
        return p->text();
    return QString::fromLocal8Bit(e.what());
}

bool flagAt(const QString& flags, int position) { return flags.mid(position, 1) == QLatin1String("1"); }

double money(double v) { return RoundToScale(kAmountScale, v); }
double plus(double a, double b) { return FixedSum(kAmountScale).add(a).add(b).value(); }
double minus(double a, double b) { return FixedSum(kAmountScale).add(a).subtract(b).value(); }

void bindAll(db::Query& q, const QList<QPair<QString, QVariant>>& params)
{
    for (const auto& [k, v] : params)
        q.bind(k, v);
}

// ":k0,:k1,…" for n values.
QString marks(qsizetype n, const QString& prefix = QStringLiteral("k"))
{
    QString s;
    for (qsizetype i = 0; i < n; ++i)
        s += (i ? QStringLiteral(",:") : QStringLiteral(":")) + prefix + QString::number(i);
    return s;
}

// ---- Many rows a statement on PostgreSQL --------------------------------------------------------
// A store's batch writes thousands of rows. On PostgreSQL each column's values travel as one array
// and one statement writes them all (unnest), each value as the row's own statement would bind it;
// SQLite, in-process, takes its rows a statement each or a few.

constexpr qsizetype kArrayRows = 10000;  // rows per statement over arrays

bool overArrays(const db::Connection& c) { return c.kind() == db::Kind::PostgreSQL; }

// A run of 200 stores grows the head office's tables from nothing to hundreds of thousands of rows:
// a plan PostgreSQL keeps for a statement made when they were small (a scan of the whole table for
// a lookup of a thousand keys) would stay for the rest of the run. The merge's transactions plan
// every statement for its own values and the tables as they stand. The statistics do not follow
// within a run either (the tables were last analysed nearly empty), so the planner still took the
// held check over the grown XSD_ZB for a scan of the whole table, store after store; every
// statement of the merge looks rows up by key, so whole-table scans are left as the last resort.
void planEachStatement(db::Connection& c)
{
    if (c.kind() != db::Kind::PostgreSQL)
        return;
    // Both for this transaction only, in one round trip.
    db::scalar(c, QStringLiteral("select set_config('plan_cache_mode', 'force_custom_plan', true), set_config('enable_seqscan', 'off', true)"));
}

// The element types of the table's columns by upper-case name ("numeric", "character varying" …),
// as the connection keeps its shape (read from the server's catalogue once, not per batch); a type
// of another spelling is left out.
QHash<QString, QString> arrayTypes(db::Connection& c, const db::Name& table)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z][a-z ]*$"));
    const QStringList names = c.columnsOf(table.text());
    const QStringList types = c.columnTypesOf(table.text());
    QHash<QString, QString> out;
    for (qsizetype i = 0; i < names.size() && i < types.size(); ++i)
        if (plain.match(types[i]).hasMatch())
            out.insert(names[i].toUpper(), types[i]);
    return out;
}

// The value as an element of an array literal: the text its own parameter would carry.
void appendElement(QString& out, const QVariant& v)
{
    // The usual cells of a store's file without a detour through bytes.
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString* text = static_cast<const QString*>(v.constData());
        if (text->isNull())
            out += QLatin1String("NULL");
        else
            db::AppendArrayElement(out, *text);
        return;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += v.isNull() ? QStringLiteral("NULL") : QString::number(v.toLongLong());
        return;
    default: break;
    }
    db::driver::ParameterText t;
    if (v.typeId() == QMetaType::QDateTime && !v.isNull())
        t = db::driver::PgParameterText(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    else if (v.typeId() == QMetaType::QDate && !v.isNull())
        t = db::driver::PgParameterText(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    else
        t = db::driver::PgParameterText(v);
    if (t.null)
        out += QLatin1String("NULL");
    else
        db::AppendArrayElement(out, QString::fromUtf8(t.text));
}

// Binds one array per column: 'valueOf(row, column)' for the rows [from, from + n).
template <class ValueOf>
void bindArrays(db::Query& q, const QString& prefix, int columns, qsizetype from, qsizetype n, ValueOf&& valueOf)
{
    for (int c = 0; c < columns; ++c) {
        QString literal;
        literal.reserve(n * 8 + 2);
        literal += u'{';
        for (qsizetype r = from; r < from + n; ++r) {
            if (r > from)
                literal += u',';
            appendElement(literal, valueOf(r, c));
        }
        literal += u'}';
        q.bind(prefix + QString::number(c), literal);
    }
}

// Updates rows by key on PostgreSQL: each row its key parts (in the order of 'keys'; "ctid" for a
// row held since it was read is its place) then its values (in the order of 'columns'). Every row
// must meet exactly one row of the table; 'missed' is the failure otherwise.
void updateOverArrays(db::Connection& c, const db::Name& table, const QList<db::Name>& keys, const QList<db::Name>& columns,
                      const QList<QVariantList>& rows, const QString& missed)
{
    if (rows.isEmpty())
        return;
    const QHash<QString, QString> types = arrayTypes(c, table);
    const db::Dialect& d = c.dialect();
    QStringList arrays, names, sets, where;
    const auto array = [&](const db::Name& column, const QString& name) {
        // A row's place (ctid) is no column of the table's shape.
        const QString type =
            column.text().compare(QLatin1String("ctid"), Qt::CaseInsensitive) == 0 ? QStringLiteral("tid") : types.value(column.text().toUpper());
        if (type.isEmpty())
            throw db::DbError(table.text() + QStringLiteral(": 字段[") + column.text() + QStringLiteral("]不存在"));
        arrays << QStringLiteral("CAST(:") + name + QStringLiteral(" AS ") + type + QStringLiteral("[])");
        names << name;
    };
    for (int i = 0; i < keys.size(); ++i) {
        array(keys[i], QStringLiteral("k") + QString::number(i));
        where << QStringLiteral("target_row.") + keys[i].sql(d) + QStringLiteral("=batch_rows.k") + QString::number(i);
    }
    for (int i = 0; i < columns.size(); ++i) {
        array(columns[i], QStringLiteral("v") + QString::number(i));
        sets << columns[i].sql(d) + QStringLiteral("=batch_rows.v") + QString::number(i);
    }
    const QString sql = db::ArraysUpdate(d, table, arrays, names, sets, where, true);
    const int keyCount = int(keys.size());
    for (qsizetype from = 0; from < rows.size(); from += kArrayRows) {
        const qsizetype n = std::min(kArrayRows, rows.size() - from);
        db::Query q(c, sql);
        bindArrays(q, QStringLiteral("k"), keyCount, from, n, [&](qsizetype r, int col) -> const QVariant& { return rows[r][col]; });
        bindArrays(q, QStringLiteral("v"), int(columns.size()), from, n,
                   [&](qsizetype r, int col) -> const QVariant& { return rows[r][keyCount + col]; });
        q.exec();
        if (!db::RowsNotWrittenOnce(q, int(n)).isEmpty())
            throw db::DbError(missed);
    }
}

// "column is one of the keys" for a lookup: 'run' gets the condition and binds its values. On
// PostgreSQL all keys travel as one array, one parameter (a list of a thousand bound values is a
// thousand parameters to parse and plan at every store); SQLite takes a list of kLookupChunk at a
// time. 'table' names the column's table, whose type the array takes.
template <class Run>
void overKeys(db::Connection& c, const db::Name& table, const QString& column, const QStringList& keys, Run&& run,
              const QString& alias = {})
{
    if (keys.isEmpty())
        return;
    const QString expression = alias.isEmpty() ? column : alias + u'.' + column;
    if (overArrays(c)) {
        QString type = arrayTypes(c, table).value(column.toUpper());
        // "character" alone is one character long: the key's own type is the unbounded one.
        if (type == QLatin1String("character"))
            type = QStringLiteral("bpchar");
        if (!type.isEmpty()) {
            QString literal;
            literal.reserve(keys.size() * 10 + 2);
            literal += u'{';
            for (qsizetype i = 0; i < keys.size(); ++i) {
                if (i)
                    literal += u',';
                db::AppendArrayElement(literal, keys[i]);
            }
            literal += u'}';
            run(expression + QStringLiteral(" = any(CAST(:keys AS ") + type + QStringLiteral("[]))"),
                [&](db::Query& q) { q.bind(QStringLiteral("keys"), literal); });
            return;
        }
    }
    for (qsizetype from = 0; from < keys.size(); from += kLookupChunk) {
        const qsizetype n = std::min(kLookupChunk, keys.size() - from);
        run(expression + QStringLiteral(" in (") + marks(n) + u')', [&](db::Query& q) {
            for (qsizetype i = 0; i < n; ++i)
                q.bind(QStringLiteral("k") + QString::number(i), keys[from + i]);
        });
    }
}

void read(db::Query& q, MergeRows& into)
{
    if (into.columns.isEmpty()) {
        QStringList names;
        for (int i = 0; i < q.columnCount(); ++i)
            names << q.columnName(i);
        into.setColumns(names);
    }
    const int n = int(into.columns.size());
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        into.rows << std::move(row);
    }
}

// The rows of 'table' whose 'key' is one of 'ids' (overKeys), grouped by ID in the source's order.
MergeRows rowsOf(db::Connection& c, const db::Name& table, const QString& key, const QStringList& ids,
                 const QString& extra = {}, const QList<QPair<QString, QVariant>>& extraParams = {})
{
    MergeRows out;
    overKeys(c, table, key, ids, [&](const QString& condition, const auto& bindKeys) {
        db::Query q(c, QStringLiteral("select * from ") + table.sql(c.dialect()) + QStringLiteral(" where ") + condition + extra);
        bindKeys(q);
        bindAll(q, extraParams);
        q.exec();
        read(q, out);
    });
    return out;
}

// The rows of 'table' whose 'key' is the ID of one of the source's headers (the headers of 'header'
// that the source's condition picks), in one statement.
MergeRows rowsOfBatch(const MergeSource& source, const db::Name& table, const QString& key, const db::Name& header,
                      const QString& extra = {}, const QList<QPair<QString, QVariant>>& extraParams = {})
{
    db::Connection& c = *source.connection;
    MergeRows out;
    db::Query q(c, QStringLiteral("select * from ") + table.sql(c.dialect()) + QStringLiteral(" where ") + key +
                       QStringLiteral(" in (select ID from ") + header.sql(c.dialect()) + source.where + u')' + extra);
    bindAll(q, source.params);
    bindAll(q, extraParams);
    q.exec();
    read(q, out);
    return out;
}

// The target's columns that the rows have, by name (the target's spelling, in the rows' order),
// and which of the rows' columns each takes.
void matchColumns(const QStringList& targetColumns, const QStringList& rowColumns, QStringList& names, QList<int>& from)
{
    for (int i = 0; i < rowColumns.size(); ++i)
        for (const QString& t : targetColumns)
            if (t.compare(rowColumns[i], Qt::CaseInsensitive) == 0 && db::Name::IsPlain(t)) {
                names << t;
                from << i;
                break;
            }
}

// COPY's text of the rows 'which' [at, at + n), the columns 'from' of each.
QByteArray copyText(const MergeRows& rows, const QList<int>& which, qsizetype at, qsizetype n, const QList<int>& from)
{
    QByteArray data;
    for (qsizetype r = at; r < at + n; ++r) {
        const QVariantList& row = rows.rows[which[r]];
        for (int c = 0; c < from.size(); ++c) {
            if (c)
                data += '\t';
            db::driver::AppendCopyField(data, row[from[c]]);
        }
        data += '\n';
    }
    return data;
}

// Inserts rows by column name: the columns the target's table has, several rows a statement (on
// PostgreSQL with COPY, as a bulk load would). 'made' is the COPY text of these rows a reader made
// beforehand for the columns 'madeFrom' picks, taken when the columns are still those.
void insertRows(db::Connection& target, const db::Name& table, const MergeRows& rows, const QList<int>& which,
                const QList<QByteArray>* made = nullptr, const QList<int>& madeFrom = {})
{
    if (which.isEmpty())
        return;
    QStringList names;
    QList<int> from;
    matchColumns(target.columnsOf(table.text()), rows.columns, names, from);
    for (QString& n : names)
        n = target.dialect().identifier(n);
    if (names.isEmpty())
        throw db::DbError(QStringLiteral("表[") + table.text() + QStringLiteral("]没有相同的字段"));
    const QString head = QStringLiteral("insert into ") + table.sql(target.dialect()) + QStringLiteral(" (") + names.join(u',') +
                         QStringLiteral(") ");
    if (overArrays(target)) {
        // COPY reads each field as its column's type reads text, so no type needs naming here.
        const QString sql = QStringLiteral("COPY ") + table.sql(target.dialect()) + QStringLiteral(" (") + names.join(u',') +
                            QStringLiteral(") FROM STDIN");
        const bool takeMade = made && madeFrom == from && made->size() == (which.size() + kArrayRows - 1) / kArrayRows;
        for (qsizetype at = 0, chunk = 0; at < which.size(); at += kArrayRows, ++chunk) {
            const qsizetype n = std::min(kArrayRows, which.size() - at);
            const QByteArray data = takeMade ? made->at(chunk) : copyText(rows, which, at, n, from);
            target.copyIn(sql, data);
        }
        return;
    }
    const int perStatement = qMax(1, 900 / int(names.size()));
    QStringList valueNames;  // the values' names, row by row, made once
    const int used = int(std::min<qsizetype>(perStatement, which.size()));
    valueNames.reserve(qsizetype(used) * names.size());
    for (int r = 0; r < used; ++r)
        for (int c = 0; c < names.size(); ++c)
            valueNames << QStringLiteral("v%1_%2").arg(r).arg(c);
    QString full;  // the statement of a whole chunk, made once
    for (qsizetype at = 0; at < which.size(); at += perStatement) {
        const int n = int(std::min<qsizetype>(perStatement, which.size() - at));
        QString sql;
        if (n == perStatement && !full.isEmpty())
            sql = full;
        else {
            QStringList tuples;
            for (int r = 0; r < n; ++r) {
                QStringList m;
                for (int c = 0; c < names.size(); ++c)
                    m << u':' + valueNames[r * names.size() + c];
                tuples << u'(' + m.join(u',') + u')';
            }
            sql = head + QStringLiteral("values ") + tuples.join(u',');
            if (n == perStatement)
                full = sql;
        }
        db::Query ins(target, sql);
        for (int r = 0; r < n; ++r) {
            const QVariantList& row = rows.rows[which[at + r]];
            for (int c = 0; c < names.size(); ++c)
                ins.bind(valueNames[r * names.size() + c], row[from[c]]);
        }
        ins.exec();
    }
}

// ---- Stock rows ----------------------------------------------------------------------------

using StockKey = std::tuple<QString, QString, QString, QString, QString>;  // BMBM, CKBM, YPBM, SCPH, RKPH

struct StockStep {
    StockKey key;
    QString CKMC;
    double quantity = 0;  // signed
    double value = 0;     // signed
    QList<QPair<QString, QVariant>> columns;  // descriptive columns set by this step
};

struct StockRowState {
    bool exists = false;
    QString place;  // its ctid while held (PostgreSQL)
    double KCSL = 0, KYSL = 0, KCJE = 0, CBJJ = 0;
    double startKYSL = 0;  // as read, before the batch
    QHash<QString, QVariant> columns;
    QStringList order;  // the descriptive columns in first-set order
};

// A key part as the stock rows hold it: a missing batch number is the empty text, never NULL.
QString keyPart(const QVariant& v)
{
    const QString s = v.toString();
    return s.isNull() ? QStringLiteral("") : s;
}

// The stock step of one movement, or none (a line not stocked).
std::optional<StockStep> stockStep(const StockMovement& m, const MergeRow& header, const MergeRow& row)
{
    const auto located = [&](const StockMovement::Column& c) {
        return c.from == StockMovement::From::Header ? header.value(c.name) : row.value(c.name);
    };
    StockStep s;
    const QString YPBM = keyPart(row.value(QStringLiteral("YPBM")));
    const QString RKPH = keyPart(row.value(QStringLiteral("RKPH")));
    const QString SCPH = keyPart(row.value(QStringLiteral("SCPH")));
    const double amount = RoundToScale(kStockScale, row.number(m.amount));
    const bool valueOnly = m.kind == QLatin1String("TZD_ZB");
    double quantity = 0;
    if (!valueOnly) {
        quantity = RoundToScale(kStockScale, row.number(QStringLiteral("SL")));
        if (row.text(QStringLiteral("CB")) == QLatin1String("N"))
            return std::nullopt;
    }
    const bool decrease = valueOnly || m.kind == QLatin1String("JS") || m.kind == QLatin1String("DBD_JS");
    s.key = {keyPart(located(m.BMBM)), keyPart(located(m.CKBM)), YPBM, SCPH, RKPH};
    s.CKMC = located(m.CKMC).toString();
    s.quantity = decrease ? -quantity : quantity;
    s.value = decrease ? -amount : amount;
    if (m.kind == QLatin1String("RKD_ZB")) {
        s.columns << qMakePair(QStringLiteral("RKRQ"), header.value(QStringLiteral("RQ")))
                  << qMakePair(QStringLiteral("DWBM"), header.value(QStringLiteral("DWBM")))
                  << qMakePair(QStringLiteral("DWMC"), header.value(QStringLiteral("DWMC")))
                  << qMakePair(QStringLiteral("BZ"), row.value(QStringLiteral("BZ")));
    } else if (m.kind.startsWith(QLatin1String("DBD_"))) {
        s.columns << qMakePair(QStringLiteral("RKRQ"), header.value(QStringLiteral("RQ")))
                  << qMakePair(QStringLiteral("DWBM"), row.value(QStringLiteral("DWBM")))
                  << qMakePair(QStringLiteral("DWMC"), row.value(QStringLiteral("DWMC")));
    }
    // A cost adjustment's lines carry no shelf life: it keeps the row's.
    for (const char* c : {"SCRQ", "YXQX", "YXQZ"}) {
        const QString name = QString::fromLatin1(c);
        if (valueOnly && !row.has(name))
            continue;
        s.columns << qMakePair(name, row.value(name));
    }
    return s;
}

// The stock rows the steps reach, each once in key order with the warehouse name of the first step
// reaching it, as the locker takes them.
struct StockLocks {
    std::map<StockKey, QString> names;
    QList<documents::StockLine> lines;
    QList<int> stepRow;  // each step's row: its place in 'names'
};

StockLocks stockLocks(const QList<StockStep>& steps)
{
    StockLocks out;
    for (const StockStep& s : steps)
        out.names.try_emplace(s.key, s.CKMC);
    out.lines.reserve(qsizetype(out.names.size()));
    for (const auto& [k, name] : out.names) {
        documents::StockLine l;
        std::tie(l.BMBM, l.CKBM, l.YPBM, l.SCPH, l.RKPH) = k;
        l.CKMC = name;
        out.lines << l;
    }
    std::map<StockKey, int> place;
    int i = 0;
    for (const auto& [k, name] : out.names)
        place.emplace_hint(place.end(), k, i++);
    out.stepRow.reserve(steps.size());
    for (const StockStep& s : steps)
        out.stepRow << place.find(s.key)->second;
    return out;
}

// Takes the stock rows of the steps under lock in the one key order (making the missing ones),
// moves them in memory step by step and writes each changed row once. 'locked' gets the keys of
// the rows held (PostgreSQL).
void applyStock(db::Connection& target, CatalogueNames& catalogue, const QList<StockStep>& steps, const StockLocks& locks,
                const MergeSettings& settings, std::vector<StockKey>& locked)
{
    if (steps.isEmpty())
        return;
    std::map<StockKey, StockRowState> rows;
    const std::map<StockKey, QString>& names = locks.names;
    for (const auto& [k, name] : names)
        rows.emplace_hint(rows.end(), k, StockRowState());
    if (documents::RowLocks::takesLocks(target)) {
        // The posting's locker: rows made where missing, read for update in key order.
        documents::StockPolicy policy;
        policy.receiptBatch = documents::ReceiptBatchSource::Line;
        documents::StockPostingContext ctx{target, settings.priceDecimals};
        const QList<documents::StockLine>& lines = locks.lines;
        const bool known = std::all_of(rows.cbegin(), rows.cend(), [&](const auto& r) { return catalogue.knownStock.count(r.first) > 0; });
        if (!known || !documents::LockKnownStockRows(ctx, lines))
            documents::LockStockRows(ctx, policy, documents::StockDocument{QStringLiteral("JK"), QString(), true}, lines);
        // The lines are the rows' keys in the same order: walked side by side.
        auto row = rows.begin();
        for (const documents::StockLine& l : lines) {
            const std::optional<documents::LockedStockFigures> f = documents::LockedStockRow(ctx, l, l.RKPH);
            if (!f)
                throw db::DbError(QStringLiteral("KC_KCDTB: the stock row was not locked"));
            StockRowState& r = (row++)->second;
            locked.push_back({l.BMBM, l.CKBM, l.YPBM, l.SCPH, l.RKPH});
            r.exists = true;
            r.KCSL = f->KCSL, r.KYSL = f->KYSL, r.KCJE = f->KCJE, r.CBJJ = f->CBJJ;
            r.startKYSL = f->KYSL;
            r.place = f->place;
        }
    } else {
        // SQLite: the write transaction keeps every other writer out.
        db::Query q(target, QStringLiteral("select KCSL, KYSL, KCJE, CBJJ from KC_KCDTB where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:s and RKPH=:r"));
        db::Query make(target, QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (:b, :c, :m, :y, :s, :r)"));
        for (auto& [k, r] : rows) {
            q.bind(QStringLiteral("b"), std::get<0>(k)).bind(QStringLiteral("c"), std::get<1>(k)).bind(QStringLiteral("y"), std::get<2>(k));
            q.bind(QStringLiteral("s"), std::get<3>(k)).bind(QStringLiteral("r"), std::get<4>(k)).exec();
            if (q.next()) {
                r.KCSL = q.value(0).toDouble(), r.KYSL = q.value(1).toDouble(), r.KCJE = q.value(2).toDouble(), r.CBJJ = q.value(3).toDouble();
            } else {
                make.bind(QStringLiteral("b"), std::get<0>(k)).bind(QStringLiteral("c"), std::get<1>(k)).bind(QStringLiteral("m"), names.at(k));
                make.bind(QStringLiteral("y"), std::get<2>(k)).bind(QStringLiteral("s"), std::get<3>(k)).bind(QStringLiteral("r"), std::get<4>(k)).exec();
            }
            r.exists = true;
        }
    }
    // Every step in document order: the average cost follows each as the posting computes it.
    std::vector<StockRowState*> byPlace;
    byPlace.reserve(rows.size());
    for (auto& [k, r] : rows)
        byPlace.push_back(&r);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const StockStep& s = steps[i];
        StockRowState& r = *byPlace[std::size_t(locks.stepRow[i])];
        r.KCSL = FixedSum(kStockScale).add(r.KCSL).add(s.quantity).value();
        r.KYSL = FixedSum(kStockScale).add(r.KYSL).add(s.quantity).value();
        r.KCJE = FixedSum(kStockScale).add(r.KCJE).add(s.value).value();
        if (r.KCSL > 0) {
            PendingMessage outOfRange;
            const double cost = RoundChecked(nullptr, settings.priceDecimals, QStringLiteral("成本均价"), r.KCJE / r.KCSL, &outOfRange);
            if (!outOfRange.isEmpty())
                throw PostingError(outOfRange.text);
            r.CBJJ = RoundToScale(kStockScale, cost);
        }
        for (const auto& [c, v] : s.columns) {
            if (!r.columns.contains(c))
                r.order << c;
            r.columns.insert(c, v);
        }
    }
    if (documents::RowLocks::takesLocks(target)) {
        // The medicines whose has-stock mark the write recounts (a row starts or stops having
        // available stock), held after the stock rows in the one order before the triggers take them.
        std::set<QString> medicines;
        for (const auto& [k, r] : rows)
            if ((r.startKYSL > 0) != (r.KYSL > 0))
                medicines.insert(std::get<2>(k));
        documents::LockMedicines(target, medicines);
    }
    if (overArrays(target)) {
        // The rows of the same descriptive columns in one statement.
        struct Shape {
            QList<db::Name> columns;
            QList<QVariantList> rows;
        };
        // Held since they were read, the rows are where the lock found them: found by place, the
        // server neither parses five key arrays nor looks each row up by its key again.
        const bool placed = std::all_of(rows.cbegin(), rows.cend(), [](const auto& r) { return !r.second.place.isEmpty(); });
        QHash<QString, Shape> shapes;
        QStringList shapeOrder;
        for (const auto& [k, r] : rows) {
            const QString name = r.order.join(u',');
            auto it = shapes.find(name);
            if (it == shapes.end()) {
                Shape shape;
                shape.columns = {"KCSL", "KYSL", "KCJE", "CBJJ"};
                for (const QString& c : r.order)
                    shape.columns << catalogue.column(db::Name("KC_KCDTB"), c);
                it = shapes.insert(name, shape);
                shapeOrder << name;
            }
            QVariantList values = placed ? QVariantList{r.place} : QVariantList{std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k), std::get<4>(k)};
            values << r.KCSL << r.KYSL << r.KCJE << r.CBJJ;
            for (const QString& c : r.order)
                values << r.columns.value(c);
            it->rows << values;
        }
        static const QList<db::Name> keys{"BMBM", "CKBM", "YPBM", "SCPH", "RKPH"};
        for (const QString& name : shapeOrder)
            updateOverArrays(target, db::Name("KC_KCDTB"), placed ? QList<db::Name>{"ctid"} : keys, shapes[name].columns, shapes[name].rows,
                             QStringLiteral("KC_KCDTB: the stock row was not written"));
        return;
    }
    QHash<QString, QString> updates;  // by the descriptive columns' list
    for (const auto& [k, r] : rows) {
        const QString shape = r.order.join(u',');
        QString& sql = updates[shape];
        if (sql.isEmpty()) {
            sql = QStringLiteral("update KC_KCDTB set KCSL=:q1, KYSL=:q2, KCJE=:q3, CBJJ=:q4");
            for (int i = 0; i < r.order.size(); ++i)
                sql += u',' + catalogue.column(db::Name("KC_KCDTB"), r.order[i]).sql(target.dialect()) + QStringLiteral("=:d") +
                       QString::number(i);
            sql += QStringLiteral(" where BMBM=:b and CKBM=:c and YPBM=:y and SCPH=:s and RKPH=:r");
        }
        db::Query u(target, sql);
        u.bind(QStringLiteral("q1"), r.KCSL).bind(QStringLiteral("q2"), r.KYSL).bind(QStringLiteral("q3"), r.KCJE).bind(QStringLiteral("q4"), r.CBJJ);
        for (int i = 0; i < r.order.size(); ++i)
            u.bind(QStringLiteral("d") + QString::number(i), r.columns.value(r.order[i]));
        u.bind(QStringLiteral("b"), std::get<0>(k)).bind(QStringLiteral("c"), std::get<1>(k)).bind(QStringLiteral("y"), std::get<2>(k));
        u.bind(QStringLiteral("s"), std::get<3>(k)).bind(QStringLiteral("r"), std::get<4>(k)).exec();
        if (u.rowsAffected() != 1)
            throw db::DbError(QStringLiteral("KC_KCDTB: the stock row was not written"));
    }
}

// ---- Settled items -------------------------------------------------------------------------

struct SettlementStep {
    bool amortisation = false;
    QString DJLX, DJID, partner, balance;
    QString KM1BM, KM2BM, KM3BM;
    double amount = 0;  // XJS or XTX
};

// What a batch does, document by document in the source's order: its stock steps, settlement
// steps, lines written and partner steps. Made by the reader for a batch of every header it read
// (with the headers step A changed and their COPY text), else by the merge.
struct BatchPlan {
    MergeRows headers;  // step A applied (made by the reader only)
    qsizetype lineRows = 0;  // the lines it was made from
    QList<QByteArray> headersCopy;
    QList<int> headersFrom;
    QList<StockStep> stock;
    QList<SettlementStep> settles;
    QList<int> allLines;
    QStringList partnerCodes;  // the batch's partners, each once, sorted
    QList<std::pair<int, QString>> partnerSteps;  // header row, partner code
    QStringList medicines;  // of the stock steps, each once, sorted
    StockLocks stockLocks;
};

// Step A on 'headers' (the rows 'fresh'); 'sourceHeaders' are the store's rows as read.
void planBatch(const KindRules* rules, MergeRows& headers, const MergeRows& sourceHeaders, const QList<int>& fresh, MergeRows& lines,
               BatchPlan& plan)
{
    QHash<QString, QList<int>> linesOf;
    const int lineId = lines.columnOf(QStringLiteral("ID"));
    for (int i = 0; i < lines.rows.size(); ++i)
        linesOf[lines.rows[i][lineId].toString()] << i;
    plan.lineRows = lines.rows.size();
    const bool hasPartner = headers.columnOf(QStringLiteral("DWBM")) >= 0;
    const int sourcePartner = sourceHeaders.columnOf(QStringLiteral("DWBM"));
    QSet<QString> partnerSet;
    for (int h : fresh) {
        MergeRow header(headers, headers.rows[h]);
        const QString id = header.text(QStringLiteral("ID"));
        if (hasPartner) {
            if (rules && rules->settlementColumns)
                rules->settlementColumns(header);
            if (sourcePartner < 0)
                throw db::DbError(QStringLiteral("字段[DWBM]不存在"));
            const QString code = sourceHeaders.rows[h][sourcePartner].toString();
            if (rules && rules->partnerValues) {
                plan.partnerSteps.append({h, code});
                if (!code.isEmpty())
                    partnerSet.insert(code);
            }
        }
        if (rules)
            for (const StockMovement& m : rules->headerMoves)
                if (std::optional<StockStep> s = stockStep(m, header, header))
                    plan.stock << *s;
        for (int l : linesOf.value(id)) {
            plan.allLines << l;
            if (!rules)
                continue;
            MergeRow line(lines, lines.rows[l]);
            if (rules->lines == LineRule::Stock) {
                for (const StockMovement& m : rules->lineMoves)
                    if (std::optional<StockStep> s = stockStep(m, header, line))
                        plan.stock << *s;
            } else if (rules->lines == LineRule::Settlement) {
                const QString balance = rules->balanceKind ? rules->balanceKind(header, line) : QString();
                SettlementStep s;
                s.DJLX = line.text(QStringLiteral("DJLX"));
                s.DJID = line.text(QStringLiteral("DJID"));
                s.amount = money(line.number(QStringLiteral("XJS")));
                s.partner = header.has(QStringLiteral("DWBM")) ? header.text(QStringLiteral("DWBM")) : QString();
                s.balance = balance;
                if (!balance.isEmpty())
                    plan.settles << s;
            } else if (rules->lines == LineRule::Amortisation) {
                SettlementStep s;
                s.amortisation = true;
                s.DJID = line.text(QStringLiteral("DJID"));
                s.KM1BM = line.text(QStringLiteral("KM1BM"));
                s.KM2BM = line.text(QStringLiteral("KM2BM"));
                s.KM3BM = line.text(QStringLiteral("KM3BM"));
                s.amount = money(line.number(QStringLiteral("XTX")));
                plan.settles << s;
            }
        }
    }
    plan.partnerCodes = QStringList(partnerSet.cbegin(), partnerSet.cend());
    plan.partnerCodes.sort();
    std::set<QString> codes;
    for (const StockStep& s : plan.stock)
        codes.insert(std::get<2>(s.key));
    plan.medicines = QStringList(codes.begin(), codes.end());
    plan.stockLocks = stockLocks(plan.stock);
}

// The settled header's table, when the kind names a table of the set's catalogue.
std::optional<db::Name> settledTable(CatalogueNames& catalogue, const QString& kind)
{
    try {
        return catalogue.table(kind + QStringLiteral("_ZB"));
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

// Holds the settled items of the batch in one order (table, then ID) before any is changed.
void lockSettled(db::Connection& target, CatalogueNames& catalogue, const QList<SettlementStep>& steps)
{
    if (!documents::RowLocks::takesLocks(target))
        return;
    std::map<QString, std::set<QString>> byTable;  // table text -> IDs
    for (const SettlementStep& s : steps) {
        if (s.amortisation)
            byTable[QStringLiteral("FSD_MX")].insert(s.DJID);
        else if (s.DJLX.contains(QLatin1String("QCWLD")))
            byTable[QStringLiteral("QCWLD_MX")].insert(s.DJID);
        else if (settledTable(catalogue, s.DJLX))
            byTable[s.DJLX + QStringLiteral("_ZB")].insert(s.DJID);
    }
    for (const auto& [table, idSet] : byTable) {
        const QStringList ids(idSet.begin(), idSet.end());
        const db::Name name = catalogue.table(table);
        const QString key = table == QLatin1String("QCWLD_MX") ? QStringLiteral("DJID") : QStringLiteral("ID");
        const QString order = table.endsWith(QLatin1String("_MX")) ? QStringLiteral(" order by ID, XH") : QStringLiteral(" order by ID");
        overKeys(target, name, key, ids, [&](const QString& condition, const auto& bindKeys) {
            db::Query q(target, QStringLiteral("select ID from ") + name.sql(target.dialect()) + QStringLiteral(" where ") + condition + order +
                                    target.dialect().forUpdate());
            bindKeys(q);
            q.exec();
            while (q.next()) {
            }
        });
    }
}

// One settlement or amortisation line on its item; false when the target holds no such item.
bool applySettlement(db::Connection& target, CatalogueNames& catalogue, const SettlementStep& s)
{
    if (s.amortisation) {
        QString where = QStringLiteral(" where ID=:id and KM1BM=:k1 and WTX>0");
        if (!s.KM2BM.isEmpty())
            where += QStringLiteral(" and KM2BM=:k2");
        if (!s.KM3BM.isEmpty())
            where += QStringLiteral(" and KM3BM=:k3");
        db::Query q(target, QStringLiteral("select XH, DTX, ETX, WTX from FSD_MX") + where + QStringLiteral(" order by XH") +
                                target.dialect().limit(1));
        q.bind(QStringLiteral("id"), s.DJID).bind(QStringLiteral("k1"), s.KM1BM);
        if (!s.KM2BM.isEmpty())
            q.bind(QStringLiteral("k2"), s.KM2BM);
        if (!s.KM3BM.isEmpty())
            q.bind(QStringLiteral("k3"), s.KM3BM);
        q.exec();
        if (!q.next())
            return false;
        const QVariant xh = q.value(0);
        const double DTX = q.value(1).toDouble(), ETX = q.value(2).toDouble(), WTX = q.value(3).toDouble();
        double etx, wtx;
        if (plus(ETX, s.amount) > money(DTX))
            etx = money(DTX), wtx = 0;
        else
            etx = plus(ETX, s.amount), wtx = minus(WTX, s.amount);
        db::exec(target, QStringLiteral("update FSD_MX set ETX=:e, WTX=:w where ID=:id and XH=:xh"),
                 {{QStringLiteral("e"), etx}, {QStringLiteral("w"), wtx}, {QStringLiteral("id"), s.DJID}, {QStringLiteral("xh"), xh}});
        return true;
    }
    if (s.DJLX.contains(QLatin1String("QCWLD"))) {
        db::Query q(target, QStringLiteral("select ID, XH, EJS, WJS from QCWLD_MX where DJID=:d and DWBM=:w and KXLX=:k order by ID desc, XH") +
                                target.dialect().limit(1));
        q.bind(QStringLiteral("d"), s.DJID).bind(QStringLiteral("w"), s.partner).bind(QStringLiteral("k"), s.balance).exec();
        if (!q.next())
            return false;
        const QVariant id = q.value(0), xh = q.value(1);
        const double EJS = q.value(2).toDouble(), WJS = q.value(3).toDouble();
        db::exec(target, QStringLiteral("update QCWLD_MX set EJS=:e, WJS=:w where ID=:id and XH=:xh"),
                 {{QStringLiteral("e"), plus(EJS, s.amount)}, {QStringLiteral("w"), minus(WJS, s.amount)}, {QStringLiteral("id"), id},
                  {QStringLiteral("xh"), xh}});
        return true;
    }
    const std::optional<db::Name> table = settledTable(catalogue, s.DJLX);
    if (!table)
        return false;
    db::Query q(target, QStringLiteral("select EJS, WJS from ") + table->sql(target.dialect()) + QStringLiteral(" where ID=:id"));
    q.bind(QStringLiteral("id"), s.DJID).exec();
    if (!q.next())
        return false;
    const double EJS = q.value(0).toDouble(), WJS = q.value(1).toDouble();
    db::exec(target, QStringLiteral("update ") + table->sql(target.dialect()) + QStringLiteral(" set EJS=:e, WJS=:w where ID=:id"),
             {{QStringLiteral("e"), plus(EJS, s.amount)}, {QStringLiteral("w"), minus(WJS, s.amount)}, {QStringLiteral("id"), s.DJID}});
    return true;
}

// ---- Disagreements -------------------------------------------------------------------------

// What is compared of a document: header RQ, YJS, DWBM, and its lines' count, ΣSL, ΣJE.
struct Fingerprint {
    QString RQ, YJS, DWBM;
    qint64 lines = 0;
    qint64 SL = 0, JE = 0;  // in units of 10^-4
    bool operator==(const Fingerprint&) const = default;
};

qint64 units(const QVariant& v) { return qRound64(v.toDouble() * 10000.0); }
QString dayText(const QVariant& v)
{
    // Thousands of documents a store: a timestamp or a text of the usual shape is written out
    // directly (a parse in local time reads the zone's file every time).
    const auto text = [](const QDate& day, const QTime& time) {
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", day.year(), day.month(), day.day(), time.hour(), time.minute(),
                                 time.second());
    };
    if (v.typeId() == QMetaType::QDateTime && !v.isNull()) {
        const QDateTime d = v.toDateTime();
        if (d.isValid() && d.date().year() >= 1000 && d.date().year() <= 9999)
            return text(d.date(), d.time());
    }
    if (v.typeId() == QMetaType::QString) {
        static const QRegularExpression usual(
            QStringLiteral("^(\\d{4})-(\\d\\d)-(\\d\\d)(?:[ T](\\d\\d):(\\d\\d):(\\d\\d)(?:\\.\\d{1,3})?)?$"));
        const QString s = v.toString().trimmed();
        const QRegularExpressionMatch m = usual.match(s);
        if (m.hasMatch()) {
            const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            const QTime time = m.capturedLength(4) ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime(0, 0);
            if (day.isValid() && time.isValid())
                return text(day, time);
        }
    }
    const QDateTime d = db::toDateTime(v);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : v.toString();
}

// The documents of 'ids' that the target holds, with what is compared of them (the held check and
// the comparison in one statement, as a repeated receive asks for both).
QHash<QString, Fingerprint> heldCopies(db::Connection& c, const db::Name& header, const std::optional<db::Name>& lines,
                                       const QStringList& ids)
{
    QHash<QString, Fingerprint> out;
    if (ids.isEmpty())
        return out;
    const auto has = [](const QStringList& cols, const char* n) {
        return std::any_of(cols.begin(), cols.end(), [&](const QString& x) { return x.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; });
    };
    const QStringList hc = c.columnsOf(header.text());
    QStringList pick{QStringLiteral("h.ID")};
    for (const char* n : {"RQ", "YJS", "DWBM"})
        pick << (has(hc, n) ? QStringLiteral("h.") + QString::fromLatin1(n) : QStringLiteral("NULL"));
    const QStringList lc = lines ? c.columnsOf(lines->text()) : QStringList();
    QString sql = QStringLiteral("select ") + pick.join(u',');
    if (!lc.isEmpty())
        sql += QStringLiteral(", count(m.ID), ") + (has(lc, "SL") ? QStringLiteral("sum(m.SL)") : QStringLiteral("0")) + u',' +
               (has(lc, "JE") ? QStringLiteral("sum(m.JE)") : QStringLiteral("0"));
    sql += QStringLiteral(" from ") + header.sql(c.dialect()) + QStringLiteral(" h");
    if (!lc.isEmpty())
        sql += QStringLiteral(" left join ") + lines->sql(c.dialect()) + QStringLiteral(" m on m.ID=h.ID");
    const QString groups = QStringLiteral(" group by ") + pick.filter(QStringLiteral("h.")).join(u',');
    overKeys(c, header, QStringLiteral("ID"), ids, [&](const QString& condition, const auto& bindKeys) {
        db::Query q(c, sql + QStringLiteral(" where ") + condition + (lc.isEmpty() ? QString() : groups));
        bindKeys(q);
        q.exec();
        while (q.next()) {
            Fingerprint& f = out[q.value(0).toString()];
            f.RQ = dayText(q.value(1));
            f.YJS = q.value(2).isNull() ? QString() : QString::number(units(q.value(2)));
            f.DWBM = q.value(3).toString();
            if (!lc.isEmpty()) {
                f.lines = q.value(4).toLongLong();
                f.SL = units(q.value(5));
                f.JE = units(q.value(6));
            }
        }
    }, QStringLiteral("h"));
    return out;
}

// The same of the source's held documents: their headers as the batch read them, their lines'
// figures in one statement over the batch's headers (no list of a thousand keys to parse).
QHash<QString, Fingerprint> sourceFingerprints(const MergeSource& source, const PreparedTable* ahead, const MergeRows& headers,
                                               const db::Name& header, const std::optional<db::Name>& lines, const QSet<QString>& held)
{
    QHash<QString, Fingerprint> out;
    const int id = headers.columnOf(QStringLiteral("ID")), rq = headers.columnOf(QStringLiteral("RQ")),
              yjs = headers.columnOf(QStringLiteral("YJS")), dwbm = headers.columnOf(QStringLiteral("DWBM"));
    for (const QVariantList& r : headers.rows) {
        const QString key = r[id].toString();
        if (!held.contains(key))
            continue;
        Fingerprint& f = out[key];
        f.RQ = dayText(rq < 0 ? QVariant() : r[rq]);
        const QVariant amount = yjs < 0 ? QVariant() : r[yjs];
        f.YJS = amount.isNull() ? QString() : QString::number(units(amount));
        f.DWBM = dwbm < 0 ? QString() : r[dwbm].toString();
    }
    if (!lines)
        return out;
    if (ahead) {
        if (!ahead->figuresError.isNull())
            throw db::DbError(ahead->figuresError);
        for (auto it = out.begin(); it != out.end(); ++it)
            if (const auto f = ahead->figures.constFind(it.key()); f != ahead->figures.constEnd())
                std::tie(it->lines, it->SL, it->JE) = *f;
        return out;
    }
    db::Connection& c = *source.connection;
    const QStringList lc = c.columnsOf(lines->text());
    if (lc.isEmpty())
        return out;
    const auto has = [&](const char* n) {
        return std::any_of(lc.begin(), lc.end(), [&](const QString& x) { return x.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; });
    };
    db::Query q(c, QStringLiteral("select ID, count(*), ") + (has("SL") ? QStringLiteral("sum(SL)") : QStringLiteral("0")) + u',' +
                       (has("JE") ? QStringLiteral("sum(JE)") : QStringLiteral("0")) + QStringLiteral(" from ") + lines->sql(c.dialect()) +
                       QStringLiteral(" where ID in (select ID from ") + header.sql(c.dialect()) + source.where +
                       QStringLiteral(") group by ID"));
    bindAll(q, source.params);
    q.exec();
    while (q.next()) {
        const auto it = out.find(q.value(0).toString());
        if (it == out.end())
            continue;
        it->lines = q.value(1).toLongLong();
        it->SL = units(q.value(2));
        it->JE = units(q.value(3));
    }
    return out;
}

// ---- A source read ahead ---------------------------------------------------------------------

MergeRows takeAhead(const AheadRows& a)
{
    if (!a.error.isNull())
        throw db::DbError(a.error);
    return a.rows;
}

// What the reader reads of each ticked table: the target's names, resolved on the merging thread
// beforehand (a name that does not resolve is left out; the merge then fails on it as before).
struct PlannedRead {
    QString table;  // as listed
    QString kind;
    std::optional<db::Name> header, lines, js;
    QStringList lineColumns;  // the target's columns of 'lines' (PostgreSQL: their COPY text is made ahead)
    QStringList headerColumns;  // likewise of 'header'
    bool insurance = false;
};

QList<PlannedRead> planReads(db::Connection& target, const QList<ListedTable>& tables)
{
    QList<PlannedRead> plan;
    const auto resolve = [&](const QString& name) -> std::optional<db::Name> {
        try {
            return db::Name::table(target, name);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    for (const ListedTable& t : tables) {
        PlannedRead r;
        r.table = t.table;
        r.kind = t.table.section(u'_', 0, 0);
        r.header = resolve(t.table);
        if (flagAt(t.upDownFlag, 0))
            r.lines = resolve(r.kind + QStringLiteral("_MX"));
        if (r.lines && overArrays(target))
            r.lineColumns = target.columnsOf(r.lines->text());
        if (r.header && overArrays(target))
            r.headerColumns = target.columnsOf(r.header->text());
        if (flagAt(t.upDownFlag, 1))
            r.js = resolve(r.kind + QStringLiteral("_JS"));
        r.insurance = flagAt(t.upDownFlag, 2);
        plan << r;
    }
    return plan;
}

template <class Read>
AheadRows readAhead(Read&& read)
{
    AheadRows a;
    a.read = true;
    try {
        a.rows = read();
    } catch (const std::exception& e) {
        a.error = errorText(e);
        if (a.error.isNull())
            a.error = QStringLiteral("");
    }
    return a;
}

// Every row the merge of a verified file takes, read on the calling thread through the file's own
// connection. Without 'lines' only the lines' figures are read: the merge reads the lines of the
// documents it copies from the file itself. With 'lines' each table's plan for a batch of every
// header is made too, by 'profile''s rules.
std::shared_ptr<PreparedSource> prepareFile(ExchangeReader& file, const QList<PlannedRead>& plan, bool partners, bool lines,
                                            const MergeProfile& profile)
{
    auto out = std::make_shared<PreparedSource>();
    const MergeSource source = MergeSource::FromFile(file);
    db::Connection& c = file.file();
    const auto has = [&](const QString& table) {
        if (!file.hasTable(table))
            return false;
        out->tables.insert(table.toUpper());
        return true;
    };
    for (const PlannedRead& p : plan) {
        if (!has(p.table) || !p.header)
            continue;
        PreparedTable t;
        try {
            db::Query q(c, QStringLiteral("select * from ") + p.header->sql(c.dialect()) + source.where);
            bindAll(q, source.params);
            q.exec();
            read(q, t.headers);
            t.readable = true;
        } catch (const db::DbError&) {
            out->byTable.insert(p.table.toUpper(), t);
            continue;
        } catch (const std::exception& e) {
            t.headerError = errorText(e);
            out->byTable.insert(p.table.toUpper(), t);
            continue;
        }
        if (p.lines && has(p.lines->text()) && !lines) {
            t.figuresRead = true;
            try {
                const QStringList lc = c.columnsOf(p.lines->text());
                if (!lc.isEmpty()) {
                    const auto col = [&](const char* n) {
                        return std::any_of(lc.begin(), lc.end(), [&](const QString& x) { return x.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; });
                    };
                    db::Query q(c, QStringLiteral("select ID, count(*), ") + (col("SL") ? QStringLiteral("sum(SL)") : QStringLiteral("0")) + u',' +
                                       (col("JE") ? QStringLiteral("sum(JE)") : QStringLiteral("0")) + QStringLiteral(" from ") +
                                       p.lines->sql(c.dialect()) + QStringLiteral(" where ID in (select ID from ") + p.header->sql(c.dialect()) +
                                       source.where + QStringLiteral(") group by ID"));
                    bindAll(q, source.params);
                    q.exec();
                    while (q.next())
                        t.figures.insert(q.value(0).toString(), {q.value(1).toLongLong(), units(q.value(2)), units(q.value(3))});
                }
            } catch (const std::exception& e) {
                t.figuresError = errorText(e);
                if (t.figuresError.isNull())
                    t.figuresError = QStringLiteral("");
            }
        } else if (p.lines && has(p.lines->text())) {
            t.lines = readAhead([&] { return rowsOfBatch(source, *p.lines, QStringLiteral("ID"), *p.header); });
            t.figuresRead = true;
            // The figures of the lines just read (as a grouped read of them would sum them).
            if (!t.lines.error.isNull()) {
                t.figuresError = t.lines.error;
            } else {
                const MergeRows& l = t.lines.rows;
                const int id = l.columnOf(QStringLiteral("ID")), sl = l.columnOf(QStringLiteral("SL")),
                          je = l.columnOf(QStringLiteral("JE"));
                QHash<QString, std::tuple<qint64, double, double>> sums;
                if (id >= 0)
                    for (const QVariantList& r : l.rows) {
                        auto& [n, SL, JE] = sums[r[id].toString()];
                        ++n;
                        SL += sl < 0 ? 0.0 : r[sl].toDouble();
                        JE += je < 0 ? 0.0 : r[je].toDouble();
                    }
                for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
                    const auto& [n, SL, JE] = it.value();
                    t.figures.insert(it.key(), {n, units(SL), units(JE)});
                }
                // Their COPY text as the merge writes the lines of a batch whose every header is
                // new, made here rather than on the merging thread while the server waits.
                const int hid = t.headers.columnOf(QStringLiteral("ID"));
                if (!p.lineColumns.isEmpty() && id >= 0 && hid >= 0) {
                    QHash<QString, QList<int>> linesOf;
                    for (int i = 0; i < l.rows.size(); ++i)
                        linesOf[l.rows[i][id].toString()] << i;
                    QList<int> order;
                    order.reserve(l.rows.size());
                    for (const QVariantList& h : t.headers.rows)
                        order << linesOf.value(h[hid].toString());
                    QStringList names;
                    matchColumns(p.lineColumns, l.columns, names, t.linesFrom);
                    if (!names.isEmpty())
                        for (qsizetype at = 0; at < order.size(); at += kArrayRows)
                            t.linesCopy << copyText(l, order, at, std::min(kArrayRows, order.size() - at), t.linesFrom);
                }
            }
        }
        // The plan of a batch of every header, made here rather than on the merging thread while
        // the server waits; a failure is left for the merge to meet as it would have.
        if (lines)
            if (const KindRules* rules = profile.rulesOf(p.table); rules && (!t.figuresRead || t.lines.error.isNull())) {
                try {
                    auto made = std::make_shared<BatchPlan>();
                    made->headers = t.headers;
                    MergeRows l = t.lines.rows;
                    QList<int> all(t.headers.rows.size());
                    std::iota(all.begin(), all.end(), 0);
                    planBatch(rules, made->headers, t.headers, all, l, *made);
                    if (!p.headerColumns.isEmpty()) {
                        QStringList names;
                        matchColumns(p.headerColumns, made->headers.columns, names, made->headersFrom);
                        if (!names.isEmpty())
                            for (qsizetype at = 0; at < all.size(); at += kArrayRows)
                                made->headersCopy << copyText(made->headers, all, at, std::min(kArrayRows, all.size() - at), made->headersFrom);
                    }
                    t.plan = std::move(made);
                } catch (const std::exception&) {
                }
            }
        if (p.js && has(p.js->text()))
            t.settlements = readAhead([&] { return rowsOfBatch(source, *p.js, QStringLiteral("ID"), *p.header); });
        if (p.insurance && has(QStringLiteral("YB_JSXX")))
            t.insurance = readAhead([&] {
                return rowsOfBatch(source, db::Name("YB_JSXX"), QStringLiteral("DJID"), *p.header, QStringLiteral(" and DJLX=:lx"),
                                   {{QStringLiteral("lx"), p.kind}});
            });
        out->byTable.insert(p.table.toUpper(), std::move(t));
    }
    if (partners) {
        const auto all = [&](const db::Name& table) {
            return readAhead([&] {
                MergeRows rows;
                db::Query q(c, QStringLiteral("select * from ") + table.sql(c.dialect()));
                q.exec();
                read(q, rows);
                return rows;
            });
        };
        if (has(QStringLiteral("BM_WLDW")))
            out->partners = all(db::Name("BM_WLDW"));
        if (has(QStringLiteral("HY_CARD")))
            out->cards = all(db::Name("HY_CARD"));
    }
    return out;
}

// ---- One table of one source -----------------------------------------------------------------

class TableMerge {
public:
    TableMerge(const MergeSource& source, db::Connection& target, CatalogueNames& catalogue, const KindRules* rules,
               const ListedTable& listed, const MergeSettings& settings, MergeReport& report)
        : source_(source), src_(source.connection), target_(target), catalogue_(catalogue), rules_(rules), listed_(listed),
          settings_(settings), report_(report)
    {
    }

    // False when the source has no such table (silently skipped); throws on a failure.
    bool run();

private:
    bool sourceHas(const QString& table) const
    {
        if (source_.prepared)
            return source_.prepared->tables.contains(table.toUpper());
        if (source_.file)
            return source_.file->hasTable(table);
        return true;
    }

    const MergeSource& source_;
    db::Connection* src_;  // none when the source was read ahead
    db::Connection& target_;
    CatalogueNames& catalogue_;
    const KindRules* rules_;
    const ListedTable& listed_;
    const MergeSettings& settings_;
    MergeReport& report_;
};

QString nameOf(const ListedTable& t) { return t.displayName.isEmpty() ? t.table : t.displayName; }

bool TableMerge::run()
{
    const QString kind = listed_.table.section(u'_', 0, 0);
    const bool hasLines = flagAt(listed_.upDownFlag, 0);
    const bool hasSettlements = flagAt(listed_.upDownFlag, 1);
    const bool hasInsurance = source_.insuranceRows && flagAt(listed_.upDownFlag, 2);
    if (!sourceHas(listed_.table))
        return false;

    // The source's approved headers.
    MergeRows headers;
    const db::Name headerTable = catalogue_.table(listed_.table);
    const PreparedTable* ahead = nullptr;
    if (source_.prepared) {
        const auto it = source_.prepared->byTable.constFind(listed_.table.toUpper());
        if (it == source_.prepared->byTable.constEnd())
            throw db::DbError(listed_.table + QStringLiteral(": the table was not read"));
        ahead = &*it;
        if (!ahead->headerError.isNull())
            throw db::DbError(ahead->headerError);
        if (!ahead->readable)
            return false;
        headers = ahead->headers;
    } else {
        try {
            db::Query q(*src_, QStringLiteral("select * from ") + headerTable.sql(src_->dialect()) + source_.where);
            bindAll(q, source_.params);
            q.exec();
            read(q, headers);
        } catch (const db::DbError&) {
            if (source_.missingTableEnds)
                throw;
            return false;
        }
    }
    const int idColumn = headers.columnOf(QStringLiteral("ID"));
    if (idColumn < 0) {
        if (headers.rows.isEmpty())
            return true;
        throw db::DbError(QStringLiteral("字段[ID]不存在"));
    }
    QStringList ids;
    ids.reserve(headers.rows.size());
    for (const QVariantList& r : headers.rows)
        ids << r[idColumn].toString();

    // Held documents stay as they are; a held copy that differs is told. Asked inside the table's
    // transaction, so a merge of the same store that committed meanwhile is seen.
    db::Transaction tx(target_);
    planEachStatement(target_);
    // What the report tells of this table, kept only when the table lands.
    QStringList differing, unknownMedicines;
    qint64 withoutPartner = 0, withoutSettledItem = 0;
    const std::optional<db::Name> linesTable =
        hasLines ? std::optional(catalogue_.table(kind + QStringLiteral("_MX"))) : std::nullopt;
    const QHash<QString, Fingerprint> theirs = heldCopies(target_, headerTable, linesTable, ids);
    QSet<QString> held;
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
        held.insert(it.key());
    if (!held.isEmpty()) {
        const bool sourceLines = linesTable && sourceHas(linesTable->text());
        const QHash<QString, Fingerprint> ours =
            sourceFingerprints(source_, ahead, headers, headerTable, sourceLines ? linesTable : std::nullopt, held);
        for (const QString& id : ids)
            if (held.contains(id) && theirs.value(id) != ours.value(id))
                differing << id;
    }
    QList<int> fresh;
    QStringList freshIds;
    for (int i = 0; i < ids.size(); ++i)
        if (!held.contains(ids[i])) {
            fresh << i;
            freshIds << ids[i];
        }
    if (fresh.isEmpty()) {
        report_.differing << differing;
        return true;
    }

    // Their lines, settlement lines and insurance rows, grouped by document.
    // When every header is new, by the source's own condition (one statement, no list of keys);
    // a header the source gained since it was read is no document of this batch.
    const bool allFresh = freshIds.size() == ids.size();
    const QSet<QString> freshSet = allFresh ? QSet<QString>(freshIds.begin(), freshIds.end()) : QSet<QString>();
    const QSet<QString> freshOnly = ahead && !allFresh ? QSet<QString>(freshIds.begin(), freshIds.end()) : QSet<QString>();
    const auto aheadRows = [&](const AheadRows& a, const QString& key) {
        MergeRows out = takeAhead(a);
        const int k = out.columnOf(key);
        const QSet<QString>& keep = allFresh ? freshSet : freshOnly;
        // Left shared with the reader's rows when every one belongs to the batch.
        if (k >= 0 && std::any_of(out.rows.cbegin(), out.rows.cend(), [&](const QVariantList& r) { return !keep.contains(r[k].toString()); }))
            out.rows.removeIf([&](const QVariantList& r) { return !keep.contains(r[k].toString()); });
        return out;
    };
    const auto rowsOfFresh = [&](const db::Name& table, const QString& key, const QString& extra = {},
                                 const QList<QPair<QString, QVariant>>& extraParams = {}) {
        if (ahead) {
            const QString t = table.text().toUpper();
            const AheadRows& rows = linesTable && t == linesTable->text().toUpper() ? ahead->lines
                                    : t == QLatin1String("YB_JSXX")                  ? ahead->insurance
                                                                                     : ahead->settlements;
            // Rows left in the file are read from it as any source's are.
            if (rows.read || !src_)
                return aheadRows(rows, key);
        }
        if (!allFresh)
            return rowsOf(*src_, table, key, freshIds, extra, extraParams);
        MergeRows out = rowsOfBatch(source_, table, key, headerTable, extra, extraParams);
        const int k = out.columnOf(key);
        out.rows.removeIf([&](const QVariantList& r) { return !freshSet.contains(r[k].toString()); });
        return out;
    };
    MergeRows lines, settlements, insurance;
    if (hasLines && sourceHas(linesTable->text()))
        lines = rowsOfFresh(*linesTable, QStringLiteral("ID"));
    const std::optional<db::Name> jsTable =
        hasSettlements ? std::optional(catalogue_.table(kind + QStringLiteral("_JS"))) : std::nullopt;
    if (jsTable && sourceHas(jsTable->text()))
        settlements = rowsOfFresh(*jsTable, QStringLiteral("ID"));
    if (hasInsurance && sourceHas(QStringLiteral("YB_JSXX")))
        insurance = rowsOfFresh(db::Name("YB_JSXX"), QStringLiteral("DJID"), QStringLiteral(" and DJLX=:lx"), {{QStringLiteral("lx"), kind}});
    // The plan, document by document in the source's order: the reader's when it made one for
    // this very batch (every header new, the same lines), else made here. Step B reads the store's
    // amounts, step A changes the copy's: the source's rows kept apart.
    MergeRows sourceHeaders = headers;
    const BatchPlan* made = nullptr;
    if (allFresh && ahead && ahead->plan && ahead->plan->lineRows == lines.rows.size() &&
        ahead->plan->headers.rows.size() == headers.rows.size())
        made = ahead->plan.get();
    BatchPlan own;
    if (!made) {
        own.headers = headers;
        planBatch(rules_, own.headers, sourceHeaders, fresh, lines, own);
    }
    const BatchPlan& plan = made ? *made : own;
    const QList<StockStep>& stock = plan.stock;
    const QList<SettlementStep>& settles = plan.settles;
    const QList<int>& allLines = plan.allLines;
    const QList<std::pair<int, QString>>& partnerSteps = plan.partnerSteps;
    // The medicines the target lacks are merged (their rows made) and told.
    {
        const QStringList& list = plan.medicines;
        const QSet<QString> known = [&] {
            QSet<QString> k;
            overKeys(target_, db::Name("BM_YP"), QStringLiteral("BM"), list, [&](const QString& condition, const auto& bindKeys) {
                db::Query q(target_, QStringLiteral("select BM from BM_YP where ") + condition);
                bindKeys(q);
                q.exec();
                while (q.next())
                    k.insert(q.value(0).toString());
            });
            return k;
        }();
        for (const QString& c : list)
            if (!known.contains(c))
                unknownMedicines << c;
    }

    insertRows(target_, headerTable, plan.headers, fresh, made && !made->headersCopy.isEmpty() ? &made->headersCopy : nullptr,
               made ? made->headersFrom : QList<int>());
    if (mergeHook())
        mergeHook()(listed_.table, 0);
    if (linesTable) {
        // The reader's text holds the lines of every header it read, in the batch's order.
        const bool made = allFresh && ahead && ahead->lines.read && !ahead->linesCopy.isEmpty();
        insertRows(target_, *linesTable, lines, allLines, made ? &ahead->linesCopy : nullptr, made ? ahead->linesFrom : QList<int>());
    }
    if (jsTable) {
        QList<int> all;
        for (int i = 0; i < settlements.rows.size(); ++i)
            all << i;
        insertRows(target_, *jsTable, settlements, all);
    }
    if (!insurance.rows.isEmpty()) {
        QList<int> all;
        for (int i = 0; i < insurance.rows.size(); ++i)
            all << i;
        insertRows(target_, db::Name("YB_JSXX"), insurance, all);
    }
    // The one order: settled documents, stock rows, medicines, partners.
    lockSettled(target_, catalogue_, settles);
    for (const SettlementStep& s : settles)
        if (!applySettlement(target_, catalogue_, s))
            ++withoutSettledItem;
    std::vector<StockKey> lockedStock;
    applyStock(target_, catalogue_, stock, plan.stockLocks, settings_, lockedStock);
    if (!partnerSteps.isEmpty()) {
        static const QList<db::Name> memberColumns = {"MC",      "DWLX",    "LJXF", "LJJF", "DXJF", "SYJF",   "SJ_FLAG",
                                                      "CARD_XF", "CARD_YE", "CARD_CZ", "WLYE", "HYJB", "SYJG", "SYZK"};
        const QStringList& partnerCodes = plan.partnerCodes;
        QHash<QString, PartnerRow> partners = PartnerRow::LoadMany(target_, partnerCodes, memberColumns);
        const PartnerStep step{target_, settings_};
        for (const auto& [h, code] : partnerSteps) {
            auto it = partners.find(code);
            if (it == partners.end()) {
                if (!code.isEmpty())
                    ++withoutPartner;
                continue;
            }
            rules_->partnerValues(MergeRow(sourceHeaders, sourceHeaders.rows[h]), *it, step);
        }
        if (overArrays(target_)) {
            // The partners of the same changed columns in one statement.
            QHash<QString, std::pair<QList<db::Name>, QList<QVariantList>>> shapes;
            QStringList shapeOrder;
            for (const QString& code : partnerCodes) {
                const auto it = partners.find(code);
                if (it == partners.end())
                    continue;
                const QList<QPair<db::Name, QVariant>> changes = it->Changes();
                if (changes.isEmpty())
                    continue;
                QStringList columnNames;
                QVariantList values{code};
                for (const auto& [column, value] : changes) {
                    columnNames << column.text();
                    values << value;
                }
                const QString name = columnNames.join(u',');
                auto shape = shapes.find(name);
                if (shape == shapes.end()) {
                    QList<db::Name> columns;
                    for (const auto& change : changes)
                        columns << change.first;
                    shape = shapes.insert(name, {columns, {}});
                    shapeOrder << name;
                }
                shape->second << values;
            }
            static const QList<db::Name> keys{"BM"};
            for (const QString& name : shapeOrder)
                updateOverArrays(target_, db::Name("BM_WLDW"), keys, shapes[name].first, shapes[name].second,
                                 QStringLiteral("BM_WLDW: the partner was not written"));
        } else {
            for (const QString& code : partnerCodes)
                if (auto it = partners.find(code); it != partners.end())
                    it->Store(target_);
        }
    }
    if (mergeHook())
        mergeHook()(listed_.table, int(fresh.size()));
    tx.commit();
    catalogue_.knownStock.insert(lockedStock.begin(), lockedStock.end());
    report_.copied[listed_.table] += fresh.size();
    report_.differing << differing;
    for (const QString& c : unknownMedicines)
        if (!report_.unknownMedicines.contains(c))
            report_.unknownMedicines << c;
    report_.withoutPartner += withoutPartner;
    report_.withoutSettledItem += withoutSettledItem;
    return true;
}


// Partners or cards the target lacks, copied whole in one transaction; none is ever updated.
qint64 mergeCodes(const MergeSource& source, db::Connection& target, const db::Name& table, const QString& key, const QString& where)
{
    MergeRows rows;
    if (source.prepared)
        rows = takeAhead(table.text() == QLatin1String("HY_CARD") ? source.prepared->cards : source.prepared->partners);
    else {
        db::Query q(*source.connection, QStringLiteral("select * from ") + table.sql(source.connection->dialect()) + where);
        if (!where.isEmpty())
            bindAll(q, source.partnerParams);
        q.exec();
        read(q, rows);
    }
    const int k = rows.columnOf(key);
    if (k < 0)
        return 0;
    QStringList codes;
    for (const QVariantList& r : rows.rows)
        codes << r[k].toString();
    db::Transaction tx(target);
    planEachStatement(target);
    const QSet<QString> held = [&] {
        QSet<QString> h;
        overKeys(target, table, key, codes, [&](const QString& condition, const auto& bindKeys) {
            db::Query q(target, QStringLiteral("select ") + key + QStringLiteral(" from ") + table.sql(target.dialect()) + QStringLiteral(" where ") +
                                    condition);
            bindKeys(q);
            q.exec();
            while (q.next())
                h.insert(q.value(0).toString());
        });
        return h;
    }();
    QList<int> fresh;
    QSet<QString> seen;
    for (int i = 0; i < codes.size(); ++i)
        if (!held.contains(codes[i]) && !seen.contains(codes[i])) {
            seen.insert(codes[i]);
            fresh << i;
        }
    insertRows(target, table, rows, fresh);
    tx.commit();
    return fresh.size();
}

// ---- The profile's rules -------------------------------------------------------------------

void setMoney(MergeRow& r, const char* column, double v) { r.set(QString::fromLatin1(column), money(v)); }

void settleAtApproval(MergeRow& h)
{
    h.set(QStringLiteral("EJS"), h.value(QStringLiteral("XJS")));
    setMoney(h, "WJS", minus(h.number(QStringLiteral("YJS")), h.number(QStringLiteral("EJS"))));
}

void adjust(PartnerRow& p, const char* balance, bool add, double amount)
{
    AdjustPartnerBalance(p, QString::fromLatin1(balance), add, money(amount));
}

void addDirect(PartnerRow& p, const db::Name& column, double amount)
{
    p.set(column, plus(p.number(column.text()), amount));
}

StockMovement move(const char* kind, StockMovement::From dept, const char* bmbm, StockMovement::From wh, const char* ckbm,
                   const char* ckmc, const char* amount)
{
    return StockMovement{QString::fromLatin1(kind),
                         {dept, QString::fromLatin1(bmbm)},
                         {wh, QString::fromLatin1(ckbm)},
                         {wh, QString::fromLatin1(ckmc)},
                         QString::fromLatin1(amount)};
}

QVariantMap headerMap(const MergeRow& r, const QStringList& columns)
{
    QVariantMap m;
    for (const QString& c : columns)
        if (r.has(c))
            m.insert(c.toUpper(), r.value(c));
    return m;
}

}  // namespace

void MergeRows::setColumns(const QStringList& names)
{
    columns = names;
    index.clear();
    for (int i = 0; i < names.size(); ++i)
        index.insert(names[i].toUpper(), i);
}

QVariant MergeRow::value(const QString& column) const
{
    const int i = rows_->columnOf(column);
    if (i < 0)
        throw db::DbError(QStringLiteral("字段[") + column + QStringLiteral("]不存在"));
    return (*values_)[i];
}

void MergeRow::set(const QString& column, const QVariant& value)
{
    const int i = rows_->columnOf(column);
    if (i >= 0)
        (*values_)[i] = value;
}

const KindRules* MergeProfile::rulesOf(const QString& table) const
{
    const auto it = kinds.constFind(table.toUpper());
    return it == kinds.constEnd() ? nullptr : &*it;
}

bool MergeProfile::settles(const QString& table) const
{
    const KindRules* r = rulesOf(table);
    return r && (r->lines == LineRule::Settlement || r->lines == LineRule::Amortisation);
}

MergeProfile MergeProfile::StoreDocuments()
{
    using F = StockMovement::From;
    MergeProfile p;
    const auto stockLines = [](QList<StockMovement> moves) {
        KindRules k;
        k.lines = LineRule::Stock;
        k.lineMoves = std::move(moves);
        return k;
    };
    // Documents of a department whose lines name their warehouse, and those whose header does.
    const auto lineWarehouse = [&](const char* kind, const char* amount) {
        return stockLines({move(kind, F::Header, "BMBM", F::Row, "CKBM", "CKMC", amount)});
    };
    const auto headerWarehouse = [&](const char* kind) {
        return stockLines({move(kind, F::Header, "BMBM", F::Header, "CKBM", "CKMC", "JE")});
    };
    p.kinds[QStringLiteral("RKD_ZB")] = lineWarehouse("RKD_ZB", "JE");
    p.kinds[QStringLiteral("THD_ZB")] = lineWarehouse("JS", "JE");
    p.kinds[QStringLiteral("XSD_ZB")] = lineWarehouse("JS", "XSCB");
    p.kinds[QStringLiteral("XTD_ZB")] = lineWarehouse("ZJ", "XSCB");
    p.kinds[QStringLiteral("BSD_ZB")] = headerWarehouse("JS");
    p.kinds[QStringLiteral("BYD_ZB")] = headerWarehouse("ZJ");
    p.kinds[QStringLiteral("PDD_ZB")] = headerWarehouse("ZJ");
    p.kinds[QStringLiteral("TZD_ZB")] = headerWarehouse("TZD_ZB");
    KindRules split = headerWarehouse("ZJ");
    split.headerMoves = {move("JS", F::Header, "BMBM", F::Header, "CKBM", "CKMC", "JE")};
    p.kinds[QStringLiteral("CLD_ZB")] = split;
    KindRules assembly = headerWarehouse("JS");
    assembly.headerMoves = {move("ZJ", F::Header, "BMBM", F::Header, "CKBM", "CKMC", "JE")};
    p.kinds[QStringLiteral("ASS_ZB")] = assembly;
    p.kinds[QStringLiteral("DBD_ZB")] = stockLines({move("DBD_JS", F::Header, "DCBMBM", F::Header, "DCCKBM", "DCCKMC", "DBCB"),
                                                     move("DBD_ZJ", F::Header, "DRBMBM", F::Header, "DRCKBM", "DRCKMC", "JE")});

    // Settlement columns and partner values.
    const auto member = [](const MergeRow& h, PartnerRow& partner, const PartnerStep& step, bool add) {
        const ConsumptionHeader c = ConsumptionOf(headerMap(h, {QStringLiteral("YJS"), QStringLiteral("BCJF"), QStringLiteral("DXJF"),
                                                                QStringLiteral("CZJE")}));
        // The store took the card payment under its own check; the head office books it as made.
        PostMemberConsumption(step.target, partner, c, add, step.settings.pointsDecimals, step.settings.sessionDate, false);
    };
    const auto open = [](const MergeRow& h) { return minus(h.number(QStringLiteral("YJS")), h.number(QStringLiteral("XJS"))); };
    KindRules& rkd = p.kinds[QStringLiteral("RKD_ZB")];
    rkd.settlementColumns = settleAtApproval;
    rkd.partnerValues = [open](const MergeRow& h, PartnerRow& w, const PartnerStep&) { adjust(w, "YINFYE", true, open(h)); };
    KindRules& thd = p.kinds[QStringLiteral("THD_ZB")];
    thd.settlementColumns = settleAtApproval;
    thd.partnerValues = [open](const MergeRow& h, PartnerRow& w, const PartnerStep&) { adjust(w, "YINSYE", true, open(h)); };
    KindRules& xsd = p.kinds[QStringLiteral("XSD_ZB")];
    xsd.settlementColumns = settleAtApproval;
    xsd.partnerValues = [open, member](const MergeRow& h, PartnerRow& w, const PartnerStep& s) {
        adjust(w, "YINSYE", true, open(h));
        member(h, w, s, true);
    };
    KindRules& xtd = p.kinds[QStringLiteral("XTD_ZB")];
    xtd.settlementColumns = settleAtApproval;
    xtd.partnerValues = [open, member](const MergeRow& h, PartnerRow& w, const PartnerStep& s) {
        adjust(w, "YINFYE", true, open(h));
        member(h, w, s, false);
    };
    const auto ordered = [](MergeRow& h) {
        h.set(QStringLiteral("EJS"), 0.0);
        h.set(QStringLiteral("WJS"), h.value(QStringLiteral("YJS")));
    };
    p.kinds[QStringLiteral("DHD_ZB")].settlementColumns = ordered;
    p.kinds[QStringLiteral("DHD_ZB")].partnerValues = [](const MergeRow& h, PartnerRow& w, const PartnerStep&) {
        if (h.number(QStringLiteral("YJS")) > 0)
            adjust(w, "YUFYE", true, h.number(QStringLiteral("YJS")));
    };
    p.kinds[QStringLiteral("XDD_ZB")].settlementColumns = ordered;
    p.kinds[QStringLiteral("XDD_ZB")].partnerValues = [](const MergeRow& h, PartnerRow& w, const PartnerStep&) {
        if (h.number(QStringLiteral("YJS")) > 0)
            adjust(w, "YUSYE", true, h.number(QStringLiteral("YJS")));
    };
    p.kinds[QStringLiteral("DFD_ZB")].partnerValues = [](const MergeRow& h, PartnerRow& w, const PartnerStep&) {
        const double points = h.number(QStringLiteral("DXJF"));
        addDirect(w, "DXJF", points);
        addDirect(w, "SYJF", -points);
    };
    p.kinds[QStringLiteral("CZD_ZB")].partnerValues = [](const MergeRow& h, PartnerRow& w, const PartnerStep&) {
        const double total = h.number(QStringLiteral("HJ"));
        addDirect(w, "CARD_CZ", total);
        addDirect(w, "CARD_YE", total);
        addDirect(w, "YUSYE", total);
        addDirect(w, "WLYE", -total);
    };
    const auto advance = [](MergeRow& h) {
        if (IsTicked(h.text(QStringLiteral("BJ")))) {
            h.set(QStringLiteral("EJS"), 0.0);
            h.set(QStringLiteral("WJS"), h.value(QStringLiteral("ZJE")));
        }
    };
    const auto settlementKind = [](const char* kind) {
        return [k = QString::fromUtf8(kind)](const MergeRow&, const MergeRow&) { return k; };
    };
    KindRules& skd = p.kinds[QStringLiteral("SKD_ZB")];
    skd.lines = LineRule::Settlement;
    skd.balanceKind = settlementKind("应收账款");
    skd.settlementColumns = advance;
    skd.partnerValues = [](const MergeRow& h, PartnerRow& w, const PartnerStep&) {
        if (IsTicked(h.text(QStringLiteral("BJ")))) {
            adjust(w, "YUSYE", true, h.number(QStringLiteral("ZJE")));
            return;
        }
        adjust(w, "YINSYE", false, h.number(QStringLiteral("YSE")));
        if (h.number(QStringLiteral("YFE")) > 0)
            adjust(w, "YUFYE", false, h.number(QStringLiteral("YFE")));
    };
    KindRules& fkd = p.kinds[QStringLiteral("FKD_ZB")];
    fkd.lines = LineRule::Settlement;
    fkd.balanceKind = settlementKind("应付账款");
    fkd.settlementColumns = advance;
    fkd.partnerValues = [](const MergeRow& h, PartnerRow& w, const PartnerStep&) {
        if (IsTicked(h.text(QStringLiteral("BJ")))) {
            adjust(w, "YUFYE", true, h.number(QStringLiteral("ZJE")));
            return;
        }
        adjust(w, "YINFYE", false, h.number(QStringLiteral("YFE")));
        if (h.number(QStringLiteral("YSE")) > 0)
            adjust(w, "YUSYE", false, h.number(QStringLiteral("YSE")));
    };
    KindRules& hxd = p.kinds[QStringLiteral("HXD_ZB")];
    hxd.lines = LineRule::Settlement;
    hxd.balanceKind = [](const MergeRow& h, const MergeRow& line) {
        static const char* const table[5][2] = {{"预收账款", "应收账款"},
                                                {"预付账款", "应付账款"},
                                                {"应收账款", "应付账款"},
                                                {"应收账款", "应收账款"},
                                                {"应付账款", "应付账款"}};
        bool ok = false;
        const int lx = h.text(QStringLiteral("LX")).trimmed().toInt(&ok);
        if (!ok || lx < 0 || lx > 4)
            return QString();
        return QString::fromUtf8(table[lx][line.value(QStringLiteral("POS")).toInt() == 1 ? 0 : 1]);
    };
    hxd.partnerValues = [](const MergeRow& h, PartnerRow& w, const PartnerStep&) {
        const double total = h.number(QStringLiteral("ZJE"));
        switch (h.text(QStringLiteral("LX")).trimmed().toInt()) {
        case 0:
            adjust(w, "YUSYE", false, total), adjust(w, "YINSYE", false, total);
            break;
        case 1:
            adjust(w, "YUFYE", false, total), adjust(w, "YINFYE", false, total);
            break;
        case 2:
            adjust(w, "YINSYE", false, total), adjust(w, "YINFYE", false, total);
            break;
        default:
            break;
        }
    };
    const auto byPartner = [](MergeRow& h) {
        if (h.text(QStringLiteral("DWBM")).isEmpty())
            return;
        h.set(QStringLiteral("EJS"), h.value(QStringLiteral("XJS")));
        setMoney(h, "WJS", minus(h.number(QStringLiteral("ZJE")), h.number(QStringLiteral("EJS"))));
    };
    p.kinds[QStringLiteral("SRD_ZB")].settlementColumns = byPartner;
    p.kinds[QStringLiteral("SRD_ZB")].partnerValues = [](const MergeRow& h, PartnerRow& w, const PartnerStep&) {
        adjust(w, "YINSYE", true, h.number(QStringLiteral("WJS")));
    };
    p.kinds[QStringLiteral("ZCD_ZB")].settlementColumns = byPartner;
    p.kinds[QStringLiteral("ZCD_ZB")].partnerValues = [](const MergeRow& h, PartnerRow& w, const PartnerStep&) {
        adjust(w, "YINFYE", true, h.number(QStringLiteral("WJS")));
    };
    p.kinds[QStringLiteral("TXD_ZB")].lines = LineRule::Amortisation;
    return p;
}

MergeSource MergeSource::FromFile(ExchangeReader& verified)
{
    MergeSource s;
    s.connection = &verified.file();
    s.where = QStringLiteral(" where SH=:sh");
    s.params = {{QStringLiteral("sh"), QStringLiteral("T")}};
    s.file = &verified;
    return s;
}

MergeSource MergeSource::FromStoreSet(db::Connection& store, const DayRange& range)
{
    MergeSource s;
    s.connection = &store;
    const QString from = range.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    const QString to = range.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    s.where = QStringLiteral(" where RQ between :rq1 and :rq2 and SH=:sh");
    s.params = {{QStringLiteral("rq1"), from}, {QStringLiteral("rq2"), to}, {QStringLiteral("sh"), QStringLiteral("T")}};
    s.insuranceRows = false;
    s.missingTableEnds = true;
    s.partnersWhere = QStringLiteral(" where DJRQ between :rq1 and :rq2");
    s.cardsWhere = QStringLiteral(" where FKRQ between :rq1 and :rq2");
    s.partnerParams = {{QStringLiteral("rq1"), from}, {QStringLiteral("rq2"), to}};
    return s;
}

// MergeDocuments with the target's names kept by the caller (one run of many sources).
static MergeReport mergeDocuments(const MergeSource& source, db::Connection& target, CatalogueNames& catalogue,
                                  const MergeProfile& profile, const QList<ListedTable>& tables, bool partners,
                                  const MergeSettings& settings)
{
    MergeReport report;
    // A settlement merged with the documents it settles comes after them.
    QList<ListedTable> order;
    for (const ListedTable& t : tables)
        if (!profile.settles(t.table))
            order << t;
    for (const ListedTable& t : tables)
        if (profile.settles(t.table))
            order << t;
    const auto fail = [&](const QString& name, const QString& text, const QString& reason) {
        report.failedName = name;
        report.failure = Problem{text, reason};
        report.log << text + QStringLiteral("原因：") + reason << QString();
    };
    for (const ListedTable& t : order) {
        try {
            TableMerge m(source, target, catalogue, profile.rulesOf(t.table), t, settings, report);
            m.run();
        } catch (const std::exception& e) {
            fail(nameOf(t), QStringLiteral("上传") + nameOf(t) + QStringLiteral("失败！"), errorText(e));
            break;
        }
        const qint64 n = report.copied.value(t.table);
        if (n > 0)
            report.log << nameOf(t) + QStringLiteral(": ") + QString::number(n) + QStringLiteral(" 条") << QString();
    }
    if (!report.failure && partners) {
        for (const auto& [table, key, where, label, failText, counter] :
             {std::tuple{db::Name("BM_WLDW"), QStringLiteral("BM"), source.partnersWhere, QStringLiteral("往来单位"),
                         QStringLiteral("上传往来单位资料失败！"), &report.partnersAdded},
              std::tuple{db::Name("HY_CARD"), QStringLiteral("CARD"), source.cardsWhere, QStringLiteral("会员卡"),
                         QStringLiteral("上传会员卡资料失败！"), &report.cardsAdded}}) {
            if (source.prepared ? !source.prepared->tables.contains(table.text().toUpper())
                                : source.file && !source.file->hasTable(table.text())) {
                if (!source.missingTableEnds)
                    break;  // a file without partners ends the source quietly, its cards too
            }
            try {
                *counter = mergeCodes(source, target, table, key, where);
            } catch (const std::exception& e) {
                fail(label + QStringLiteral("资料"), failText, errorText(e));
                break;
            }
            if (*counter > 0)
                report.log << label + QStringLiteral(": ") + QString::number(*counter) + QStringLiteral(" 条") << QString();
        }
    }
    // Store and head office disagree: told, never silent.
    if (!report.differing.isEmpty())
        report.log << QStringLiteral("已接收过但内容不同：") + report.differing.join(QStringLiteral("、")) << QString();
    if (!report.unknownMedicines.isEmpty()) {
        report.unknownMedicines.sort();
        report.log << QStringLiteral("总店没有的药品：") + report.unknownMedicines.join(QStringLiteral("、")) << QString();
    }
    if (report.withoutPartner > 0)
        report.log << QStringLiteral("总店没有往来单位的单据: ") + QString::number(report.withoutPartner) + QStringLiteral(" 张") << QString();
    if (report.withoutSettledItem > 0)
        report.log << QStringLiteral("总店没有结算对象的结算行: ") + QString::number(report.withoutSettledItem) + QStringLiteral(" 条") << QString();
    return report;
}

MergeReport MergeDocuments(const MergeSource& source, db::Connection& target, const MergeProfile& profile,
                           const QList<ListedTable>& tables, bool partners, const MergeSettings& settings)
{
    CatalogueNames catalogue(target);
    return mergeDocuments(source, target, catalogue, profile, tables, partners, settings);
}

namespace {

// A store's file as the receive finds it, read when it verifies.
struct StoreAhead {
    enum class State { Missing, Unopenable, Refused, Ready } state = State::Missing;
    QString reason;
    std::unique_ptr<ExchangeReader> file;              // verified and open while it is merged
    std::shared_ptr<const PreparedSource> source;
};

// Each runs on a thread of its own; a file's connection is opened, used and closed by one thread
// after another, never by two at once.
StoreAhead openStore(const StoreFile& s, const QString& key)
{
    StoreAhead a;
    if (!QFileInfo(s.dataFile).isFile())
        return a;
    a.file = std::make_unique<ExchangeReader>();
    if (a.file->Open(s.dataFile)) {
        a.state = StoreAhead::State::Unopenable;
        return a;
    }
    if (const std::optional<Problem> p = a.file->Verify(FileKind::BusinessData, key, s.code)) {
        a.state = StoreAhead::State::Refused;
        a.reason = p->reason;
        a.file->close();
        return a;
    }
    a.state = StoreAhead::State::Ready;
    return a;
}

// A store's file checked and, when it verifies, read (its lines only with 'lines'), on one thread;
// the file stays open for the merge.
StoreAhead readStore(const StoreFile& s, const QString& key, const QList<PlannedRead>& plan, bool partners, bool lines,
                     const MergeProfile& profile)
{
    StoreAhead a = openStore(s, key);
    if (a.state == StoreAhead::State::Ready) {
        a.source = prepareFile(*a.file, plan, partners, lines, profile);
    } else {
        a.file.reset();
    }
    return a;
}

// Stores read ahead at once, each on a thread of its own, while their lines are left in the files:
// a store whose documents the head office holds costs the server next to nothing, so one reader
// alone would keep a repeated receive waiting. Stores read with their lines go one ahead, so only
// one store's rows wait.
constexpr qsizetype kReadAhead = 3;

}  // namespace

Outcome ReceiveStoreData(db::Connection& headOffice, const QList<StoreFile>& stores, const QList<ListedTable>& tables,
                         bool partners, const QString& key, const MergeSettings& settings)
{
    Outcome out;
    const MergeProfile profile = MergeProfile::StoreDocuments();
    if (const std::optional<Problem> p = MissingKey(key)) {
        out.stop = p;
        return out;
    }
    // The next stores' files are checked and read while the server writes the current one; the
    // stores are still merged one after another in list order.
    const QList<PlannedRead> plan = planReads(headOffice, tables);
    // The head office's names, asked once for every store of the run.
    CatalogueNames catalogue(headOffice);
    // Once a store turns out held whole (the same files received again), the next stores' lines
    // are left in their files: the merge reads those of a document it copies, and the readers
    // keep to the headers and the figures the held copies are compared by.
    std::atomic<bool> linesAhead{true};
    std::deque<std::future<StoreAhead>> ahead;  // stores started .. started - ahead.size()
    qsizetype started = 0;
    const auto readAhead = [&] {
        for (; started < stores.size() && ahead.size() < (linesAhead ? 1 : kReadAhead); ++started)
            ahead.push_back(std::async(std::launch::async, [&s = stores[started], &key, &plan, &profile, partners, &linesAhead] {
                return readStore(s, key, plan, partners, linesAhead.load(), profile);
            }));
    };
    // A merged store's rows are let go on a thread of their own: freeing them takes the merging
    // thread as long as merging a store it holds already.
    std::deque<std::future<void>> releasing;
    const auto release = [&](std::shared_ptr<const PreparedSource>&& rows, std::unique_ptr<ExchangeReader>&& file) {
        releasing.push_back(std::async(std::launch::async, [rows = std::move(rows), file = std::move(file)]() mutable {
            rows.reset();
            file.reset();
        }));
        while (releasing.size() > 1) {
            releasing.front().wait();
            releasing.pop_front();
        }
    };
    readAhead();
    for (qsizetype i = 0; i < stores.size(); ++i) {
        const StoreFile& s = stores[i];
        StoreAhead a = ahead.front().get();
        ahead.pop_front();
        readAhead();
        const QString tag = u'<' + s.label() + u'>';
        switch (a.state) {
        case StoreAhead::State::Missing:
            out.log << tag + QStringLiteral(" 上传数据文件不存在！") << QString();
            out.failed << tag + QStringLiteral("上传数据文件");
            continue;
        case StoreAhead::State::Unopenable:
            out.log << tag + QStringLiteral(" 打开上传数据文件失败！") << QString();
            out.failed << tag + QStringLiteral("上传数据文件");
            continue;
        case StoreAhead::State::Refused:
            out.log << tag + QStringLiteral(" 上传数据文件校验失败：") + a.reason << QString();
            out.failed << tag + QStringLiteral("上传数据文件");
            continue;
        case StoreAhead::State::Ready: break;
        }
        out.log << QStringLiteral("接收<<") + s.label() + QStringLiteral(">>数据开始==========") << QString();
        MergeSource source;
        source.where = QStringLiteral(" where SH=:sh");
        source.params = {{QStringLiteral("sh"), QStringLiteral("T")}};
        source.prepared = std::move(a.source);
        source.connection = &a.file->file();
        source.file = a.file.get();
        const MergeReport m = mergeDocuments(source, headOffice, catalogue, profile, tables, partners, settings);
        out.log << m.log;
        if (m.failure)
            out.failed << tag + m.failedName;
        out.log << QStringLiteral("接收<<") + s.listName + QStringLiteral(">>数据结束==========") << QString();
        linesAhead = m.failure || std::any_of(m.copied.cbegin(), m.copied.cend(), [](qint64 n) { return n > 0; });
        release(std::move(source.prepared), std::move(a.file));
    }
    return out;
}

Outcome UploadStoreData(db::Connection& store, db::Connection& headOffice, const QList<ListedTable>& tables,
                        const DayRange& range, bool partners, const MergeSettings& settings)
{
    Outcome out;
    const MergeReport m =
        MergeDocuments(MergeSource::FromStoreSet(store, range), headOffice, MergeProfile::StoreDocuments(), tables, partners, settings);
    out.log = m.log;
    if (m.failure)
        out.stop = m.failure;
    return out;
}

void SetMergeHookForTests(std::function<void(const QString& table, int written)> hook) { mergeHook() = std::move(hook); }

}  // namespace exchange
