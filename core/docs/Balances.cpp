#include "docs/Balances.h"

#include "db/FixedPoint.h"
#include "db/SqlText.h"
#include "docs/Rounding.h"

#include <QDateTime>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The balance columns a caller may name.
constexpr db::Name kBalances[] = {"YINSYE", "YUSYE", "YINFYE", "YUFYE"};

// A column name upper-cased, kept per thread: postings name the same few columns for every row.
QString upperOf(const db::Name& column)
{
    thread_local QList<std::pair<db::Name, QString>> known;
    for (const auto& [name, upper] : known)
        if (name == column)
            return upper;
    if (known.size() >= 256)
        known.clear();
    known.append({column, column.text().toUpper()});
    return known.constLast().second;
}

// The upper-cased names of a result's columns: the list of the last results of the same names is
// shared rather than upper-cased again.
QStringList upperNames(db::Query& q)
{
    struct Seen {
        QStringList read;
        QStringList upper;
    };
    thread_local QList<Seen> seen;
    const int n = q.columnCount();
    for (const Seen& s : seen) {
        if (s.read.size() != n)
            continue;
        int i = 0;
        while (i < n && q.columnName(i) == s.read[i])
            ++i;
        if (i == n)
            return s.upper;
    }
    Seen s;
    for (int i = 0; i < n; ++i) {
        s.read << q.columnName(i);
        s.upper << s.read.constLast().toUpper();
    }
    if (seen.size() >= 32)
        seen.clear();
    seen.append(s);
    return s.upper;
}

// BM_WLDW's balances, consumption, points and card amounts are amounts (kAmountScale): each is
// added exactly there, so what is stored is the exact sum.
void addTo(PartnerRow& p, const db::Name& column, double amount)
{
    p.set(column, FixedSum(kAmountScale).add(p.number(upperOf(column))).add(amount).value());
}

void recomputeNet(PartnerRow& p)
{
    FixedSum net(kAmountScale);
    net.add(p.number(QStringLiteral("YINSYE")))
        .subtract(p.number(QStringLiteral("YUSYE")))
        .subtract(p.number(QStringLiteral("YINFYE")))
        .add(p.number(QStringLiteral("YUFYE")));
    p.set("WLYE", net.value());
}

}  // namespace

std::optional<PartnerRow> PartnerRow::Load(db::Connection& c, const QString& code)
{
    return read(c, QStringLiteral("SELECT * FROM BM_WLDW WHERE BM=:bm"), code);
}

std::optional<PartnerRow> PartnerRow::LoadBalances(db::Connection& c, const QString& code)
{
    static const QString text = [] {
        QString sql = QStringLiteral("SELECT BM");
        for (const db::Name& b : kBalances)
            sql += QStringLiteral(", ") + b.text();
        return sql + QStringLiteral(" FROM BM_WLDW WHERE BM=:bm");
    }();
    return read(c, text, code);
}

namespace {

// Every column PostMemberConsumption reads; those it only writes (SYJF, and WLYE, which the
// balances give) are not read.
const QList<db::Name>& consumptionColumns()
{
    static const QList<db::Name> columns = {"MC", "DWLX", "LJXF", "LJJF", "DXJF", "SJ_FLAG", "CARD_XF", "CARD_YE"};
    return columns;
}

}  // namespace

std::optional<PartnerRow> PartnerRow::LoadForConsumption(db::Connection& c, const QString& code)
{
    // The text per connection kind: each is kept prepared.
    struct Text {
        db::Kind kind;
        QString sql;
        QStringList names;
    };
    thread_local std::vector<Text> texts;
    for (const Text& t : texts)
        if (t.kind == c.kind())
            return readLocked(c, t.sql, code, &t.names);
    Text t{c.kind(), {}, {}};
    t.sql = select(c, consumptionColumns(), &t.names) + QStringLiteral("BM=:bm") + c.dialect().forUpdate();
    texts.push_back(std::move(t));
    return readLocked(c, texts.back().sql, code, &texts.back().names);
}

std::optional<PartnerRow> PartnerRow::ReadForConsumption(db::Connection& c, const db::Name& headerTable, const QString& id)
{
    struct Text {
        db::Kind kind;
        db::Name table;
        QString sql;
        QStringList names;
    };
    thread_local std::vector<Text> texts;
    const Text* text = nullptr;
    for (const Text& t : texts)
        if (t.kind == c.kind() && t.table == headerTable)
            text = &t;
    if (!text) {
        Text t{c.kind(), headerTable, {}, {}};
        t.sql = select(c, consumptionColumns(), &t.names) + QStringLiteral("BM=(SELECT DWBM FROM ") +
                headerTable.sql(c.dialect()) + QStringLiteral(" WHERE ID=:bm)");
        if (texts.size() >= 8)
            texts.clear();
        texts.push_back(std::move(t));
        text = &texts.back();
    }
    return readLocked(c, text->sql, id, &text->names);
}

QString PartnerRow::select(db::Connection& c, const QList<db::Name>& columns, QStringList* names)
{
    QString sql = QStringLiteral("SELECT BM");
    QList<db::Name> read(std::begin(kBalances), std::end(kBalances));
    for (const db::Name& n : columns)
        if (!read.contains(n))
            read << n;
    for (const db::Name& n : read)
        sql += QStringLiteral(", ") + n.sql(c.dialect());
    if (names) {
        // Both kinds name a result's column as the select list does (SQLite without its quotes).
        *names = QStringList{QStringLiteral("BM")};
        for (const db::Name& n : read)
            *names << n.text().toUpper();
    }
    return sql + QStringLiteral(" FROM BM_WLDW WHERE ");
}

QHash<QString, PartnerRow> PartnerRow::LoadMany(db::Connection& c, const QStringList& codes, const QList<db::Name>& columns)
{
    if (c.transactionDepth() == 0)
        throw std::logic_error("PartnerRow::LoadMany needs the posting's open transaction");
    QHash<QString, PartnerRow> rows;
    const QString head = select(c, columns);
    // On PostgreSQL the codes travel as one array: a list of hundreds of bound values is as many
    // parameters to parse and plan, and each length its own statement. Elsewhere more row values
    // in one statement than a block would overrun the server's stack depth.
    const bool asArray = c.kind() == db::Kind::PostgreSQL;
    constexpr qsizetype kBlock = 1000;
    const qsizetype block = asArray ? std::max<qsizetype>(codes.size(), 1) : kBlock;
    for (qsizetype from = 0; from < codes.size(); from += block) {
        const qsizetype n = std::min(block, codes.size() - from);
        QString in;
        if (asArray) {
            in = QStringLiteral("{");
            for (qsizetype i = 0; i < n; ++i) {
                if (i)
                    in += u',';
                db::AppendArrayElement(in, codes[from + i]);
            }
            in += u'}';
        } else {
            for (qsizetype i = 0; i < n; ++i)
                in += (i ? QStringLiteral(",:k") : QStringLiteral(":k")) + QString::number(i);
        }
        db::Query q(c, head + (asArray ? QStringLiteral("BM = any(CAST(:codes AS text[]))") : QStringLiteral("BM IN (") + in + u')') +
                           QStringLiteral(" ORDER BY BM") + c.dialect().forUpdate());
        if (asArray)
            q.bind(QStringLiteral("codes"), in);
        else
            for (qsizetype i = 0; i < n; ++i)
                q.bind(QStringLiteral("k") + QString::number(i), codes[from + i]);
        q.exec();
        const QStringList names = upperNames(q);
        while (q.next()) {
            PartnerRow row;
            row.names_ = names;
            row.values_.reserve(names.size() + 4);
            for (int i = 0; i < names.size(); ++i)
                row.values_.append(q.value(i));
            rows.insert(row.text(QStringLiteral("BM")), std::move(row));
        }
    }
    return rows;
}

void PartnerRow::take(db::Query& q)
{
    // A result's column names are distinct; a row takes one result's columns.
    names_ = upperNames(q);
    // Room for what a posting sets without reading it.
    values_.reserve(names_.size() + 4);
    for (int i = 0; i < names_.size(); ++i)
        values_.append(q.value(i));
}

std::optional<PartnerRow> PartnerRow::read(db::Connection& c, const QString& select, const QString& code)
{
    return readLocked(c, select + c.dialect().forUpdate(), code);
}

std::optional<PartnerRow> PartnerRow::readLocked(db::Connection& c, const QString& sql, const QString& code,
                                                 const QStringList* names)
{
    // Outside a transaction the lock would end with the statement, and two postings could both
    // write a balance computed from the same old one.
    if (c.transactionDepth() == 0)
        throw std::logic_error("PartnerRow::Load needs the posting's open transaction");
    db::Query q(c, sql);
    q.bind(QStringLiteral("bm"), code).exec();
    if (!q.next())
        return std::nullopt;
    PartnerRow row;
    if (names) {
        row.names_ = *names;
        row.values_.reserve(names->size() + 4);
        for (int i = 0; i < names->size(); ++i)
            row.values_.append(q.value(i));
    } else {
        row.take(q);
    }
    return row;
}

qsizetype PartnerRow::find(const QString& column) const
{
    const auto at = [this](const QString& upper) -> qsizetype {
        for (qsizetype i = 0; i < names_.size(); ++i)
            if (names_[i] == upper)
                return i;
        for (qsizetype i = 0; i < added_.size(); ++i)
            if (added_[i] == upper)
                return names_.size() + i;
        return -1;
    };
    // Callers name columns in upper case as a rule: that finds them without making a name.
    const qsizetype i = at(column);
    if (i >= 0)
        return i;
    const QString upper = column.toUpper();
    return upper != column ? at(upper) : -1;
}

qsizetype PartnerRow::slot(const db::Name& column)
{
    const QString upper = upperOf(column);
    const qsizetype i = find(upper);
    if (i >= 0)
        return i;
    // Not into names_: that list is shared with the other rows read alike.
    added_.append(upper);
    values_.append(QVariant());
    return values_.size() - 1;
}

double PartnerRow::number(const QString& column) const
{
    const qsizetype i = find(column);
    return i >= 0 ? values_[i].toDouble() : 0.0;
}

QString PartnerRow::text(const QString& column) const
{
    const qsizetype i = find(column);
    return i >= 0 ? values_[i].toString() : QString();
}

bool PartnerRow::hasText(const QString& column) const
{
    const qsizetype i = find(column);
    if (i < 0)
        return false;
    // A number's text is never empty, even a null one's ("0", as a driver may give it typed).
    switch (values_[i].typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return !values_[i].toString().isEmpty();
    }
}

void PartnerRow::set(const db::Name& column, const QVariant& value)
{
    const qsizetype i = slot(column);
    values_[i] = value;
    if (!changed_.contains(column)) {
        if (changed_.isEmpty()) {
            // A posting changes about ten columns.
            changed_.reserve(12);
            changedAt_.reserve(12);
        }
        changed_ << column;
        changedAt_ << i;
    }
}

void PartnerRow::Store(db::Connection& c) const
{
    if (changed_.isEmpty())
        return;
    // The same columns give the same text (a posting of many partners writes a few shapes).
    struct Shape {
        db::Kind kind;
        QList<db::Name> columns;
        QString text;
    };
    thread_local QList<Shape> shapes;
    const Shape* shape = nullptr;
    for (const Shape& s : shapes)
        if (s.kind == c.dialect().kind() && s.columns == changed_)
            shape = &s;
    if (!shape) {
        QStringList sets;
        for (int i = 0; i < changed_.size(); ++i)
            sets << changed_[i].sql(c.dialect()) + QStringLiteral("=:v") + QString::number(i);
        // A handful of shapes in practice; a caller of many shapes only rebuilds its text.
        if (shapes.size() >= 32)
            shapes.clear();
        shapes.append({c.dialect().kind(), changed_,
                       QStringLiteral("UPDATE BM_WLDW SET ") + sets.join(u',') + QStringLiteral(" WHERE BM=:bm")});
        shape = &shapes.constLast();
    }
    const QString* text = &shape->text;
    static const QStringList params = [] {
        QStringList p;
        for (int i = 0; i < 64; ++i)
            p << QStringLiteral("v") + QString::number(i);
        return p;
    }();
    db::Query q(c, *text);
    for (int i = 0; i < changed_.size(); ++i)
        q.bind(i < params.size() ? params[i] : QStringLiteral("v") + QString::number(i),
               values_[changedAt_[i]]);
    q.bind(QStringLiteral("bm"), values_[find(QStringLiteral("BM"))]).exec();
}

bool PartnerRow::StoreIfStill(db::Connection& c, const PartnerRow& asRead) const
{
    if (changed_.isEmpty())
        return false;
    const db::Dialect& d = c.dialect();
    // Null-safe: a column read as null must still be null.
    const QString same = d.kind() == db::Kind::PostgreSQL ? QStringLiteral(" IS NOT DISTINCT FROM :r")
                                                          : QStringLiteral(" IS :r");
    struct Shape {
        db::Kind kind;
        QList<db::Name> columns;
        QStringList read;
        QString text;
    };
    thread_local QList<Shape> shapes;
    const Shape* shape = nullptr;
    for (const Shape& s : shapes)
        if (s.kind == d.kind() && s.columns == changed_ && s.read == asRead.names_)
            shape = &s;
    if (!shape) {
        QStringList sets, where{QStringLiteral("BM=:bm")};
        for (int i = 0; i < changed_.size(); ++i)
            sets << changed_[i].sql(d) + QStringLiteral("=:v") + QString::number(i);
        // The columns a consumption reads: no other text goes into the statement.
        QList<db::Name> known(std::begin(kBalances), std::end(kBalances));
        known << consumptionColumns();
        for (qsizetype i = 0; i < asRead.names_.size(); ++i) {
            if (asRead.names_[i] == QLatin1String("BM"))
                continue;
            const auto column = std::find_if(known.begin(), known.end(),
                                             [&](const db::Name& n) { return upperOf(n) == asRead.names_[i]; });
            if (column == known.end())
                throw std::logic_error("PartnerRow::StoreIfStill takes a row read for a consumption");
            where << column->sql(d) + same + QString::number(i);
        }
        if (shapes.size() >= 32)
            shapes.clear();
        shapes.append({d.kind(), changed_, asRead.names_,
                       QStringLiteral("UPDATE BM_WLDW SET ") + sets.join(u',') + QStringLiteral(" WHERE ") +
                           where.join(QStringLiteral(" AND "))});
        shape = &shapes.constLast();
    }
    db::Query q(c, shape->text);
    for (int i = 0; i < changed_.size(); ++i)
        q.bind(QStringLiteral("v") + QString::number(i), values_[changedAt_[i]]);
    for (qsizetype i = 0; i < asRead.names_.size(); ++i)
        if (asRead.names_[i] != QLatin1String("BM"))
            q.bind(QStringLiteral("r") + QString::number(i), asRead.values_[i]);
    q.bind(QStringLiteral("bm"), asRead.values_[asRead.find(QStringLiteral("BM"))]).exec();
    return q.rowsAffected() == 1;
}

QList<QPair<db::Name, QVariant>> PartnerRow::Changes() const
{
    QList<QPair<db::Name, QVariant>> out;
    out.reserve(changed_.size());
    for (qsizetype i = 0; i < changed_.size(); ++i)
        out.append({changed_[i], values_[changedAt_[i]]});
    return out;
}

void AdjustPartnerBalance(PartnerRow& partner, const QString& balanceField, bool add, double amount)
{
    const auto field = std::find_if(std::begin(kBalances), std::end(kBalances), [&](const db::Name& b) {
        return b.text().compare(balanceField, Qt::CaseInsensitive) == 0;
    });
    if (field == std::end(kBalances))
        throw PostingError(QStringLiteral("[%1] is not a balance column").arg(balanceField));
    if (amount == 0)
        return;
    addTo(partner, *field, add ? amount : -amount);
    recomputeNet(partner);
}

void PostPartnerBalance(db::Connection& c, const QString& code, const QString& partnerLabel,
                        const QString& balanceField, bool add, double amount)
{
    if (amount == 0)
        return;
    std::optional<PartnerRow> partner = PartnerRow::LoadBalances(c, code);
    if (!partner)
        throw PostingError(partnerLabel + QStringLiteral("(") + code + QStringLiteral(")不存在！"));
    AdjustPartnerBalance(*partner, balanceField, add, amount);
    partner->Store(c);
}

ConsumptionHeader ConsumptionOf(const QVariantMap& header)
{
    const auto number = [&header](const char* name) {
        const QVariant v = header.value(QLatin1String(name));
        return v.isNull() ? 0.0 : v.toDouble();
    };
    ConsumptionHeader h;
    h.YJS = number("YJS");
    h.BCJF = number("BCJF");
    h.DXJF = number("DXJF");
    h.CZJE = number("CZJE");
    return h;
}

void PostMemberConsumption(db::Connection& c, PartnerRow& p, const ConsumptionHeader& h, bool add, int pointsDecimals,
                           const QDate& sessionDate, bool checkCard)
{
    if (p.number(QStringLiteral("DWLX")) != 3)
        return;
    const double sign = add ? 1 : -1;
    addTo(p, "LJXF", sign * h.YJS);
    addTo(p, "LJJF", sign * h.BCJF);
    addTo(p, "DXJF", sign * h.DXJF);
    if (add) {
        // A session posts on one day: its midnight is made once per thread, as a local date-time
        // costs the C library a look at the time zone file each time it is made.
        thread_local std::pair<QDate, QDateTime> midnight;
        if (midnight.first != sessionDate || !midnight.first.isValid())
            midnight = {sessionDate, sessionDate.startOfDay()};
        p.set("ZJXFRQ", midnight.second);
    }
    const double left =
        FixedSum(kAmountScale).add(p.number(QStringLiteral("LJJF"))).subtract(p.number(QStringLiteral("DXJF"))).value();
    const double remaining = RoundChecked(nullptr, pointsDecimals, QString(), left);
    p.set("SYJF", RoundToScale(kAmountScale, remaining));
    // Named only in a refusal.
    const auto who = [&p] { return p.text(QStringLiteral("MC")) + u'(' + p.text(QStringLiteral("BM")) + u')'; };
    if (h.DXJF > 0 && remaining < 0)
        throw PostingError(who() + QStringLiteral("没有足够的[剩余积分]兑现！"));

    const QString flag = p.text(QStringLiteral("SJ_FLAG"));
    if (!flag.isEmpty() && QStringLiteral("TtYy1").contains(flag.front()) && p.hasText(QStringLiteral("LJJF"))) {
        // Overlapping ranges: the lowest level code wins, so the result does not depend on the database.
        db::Query q(c, QStringLiteral("SELECT BM, JG, ZK FROM BM_HYJB WHERE SX+XX>0 AND SX<=:p AND (XX>:p OR XX=0) ORDER BY BM") +
                           c.dialect().limit(1));
        q.bind(QStringLiteral("p"), p.number(QStringLiteral("LJJF"))).exec();
        if (q.next()) {
            p.set("HYJB", q.value(0));
            p.set("SYJG", q.value(1));
            p.set("SYZK", q.value(2));
        }
    }
    if (h.CZJE > 0) {
        addTo(p, "CARD_XF", sign * h.CZJE);
        addTo(p, "CARD_YE", -sign * h.CZJE);
        addTo(p, "YUSYE", -sign * h.CZJE);
        recomputeNet(p);
        if (checkCard && add && p.number(QStringLiteral("CARD_YE")) < 0)
            throw PostingError(who() + QStringLiteral("的卡中没有足够的金额支付！"));
    }
}

QDate OpenItemsStart(db::Connection& c, const QDate& day)
{
    // A range of the year rather than the year of each row: an index on RQ can serve it.
    const QDate first(day.year(), 1, 1);
    const QVariant n = db::scalar(c, QStringLiteral("select count(*) from QCWLD_ZB where RQ>=:a and RQ<:b and SH='T'"),
                                  {{QStringLiteral("a"), QDateTime(first, QTime(0, 0))},
                                   {QStringLiteral("b"), QDateTime(first.addYears(1), QTime(0, 0))}});
    return n.toLongLong() > 0 ? first : QDate(1899, 1, 1);
}
