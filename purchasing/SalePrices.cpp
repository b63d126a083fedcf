#include "SalePrices.h"

#include "RowWrites.h"
#include "StockPosting.h"

#include "db/FixedPoint.h"
#include "db/SqlText.h"
#include "docs/Balances.h"
#include "docs/Rounding.h"
#include "ui/BLL_2.h"

#include <QDateTime>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

namespace purchasing {

using namespace documents;


namespace {

// The sale prices of BM_YP and YP_PRICE are numeric(12,2): ten whole digits.
constexpr int kPriceScale = 2;
constexpr double kPriceLimit = 1e10;

struct MarginPair {
    db::Name margin;
    db::Name price;
    const char* label;
};

const std::array<MarginPair, 8>& marginPairs()
{
    static const std::array<MarginPair, 8> pairs{{{"FD_PFJ", "PFJ", "批发价"},
                                                  {"FD_LSJ", "LSJ", "零售价"},
                                                  {"FD_HYJ", "HYJ", "会员价"},
                                                  {"FD1", "P1", "售价一"},
                                                  {"FD2", "P2", "售价二"},
                                                  {"FD3", "P3", "售价三"},
                                                  {"FD4", "P4", "售价四"},
                                                  {"FD5", "P5", "售价五"}}};
    return pairs;
}

const std::array<db::Name, 3>& typedPriceColumns()
{
    static const std::array<db::Name, 3> columns{"PFJ", "LSJ", "HYJ"};
    return columns;
}

// A price as its column keeps it; an empty one stays empty.
QVariant storedPrice(const QVariant& value)
{
    return value.isNull() ? value : QVariant(RoundToScale(kPriceScale, value.toDouble()));
}

// One UPDATE of the columns a step changed, nothing else.
class ColumnWrites {
public:
    void set(const db::Name& column, const QVariant& value) { values_.append({column, value}); }
    void setPrice(const db::Name& column, const QVariant& value) { set(column, storedPrice(value)); }

    // With 'later', the update waits there for the other lines'.
    void update(db::Connection& c, const QString& code, RowWrites* later) const
    {
        static const RowTarget medicines{"BM_YP", {"BM"}, {}};
        if (later && later->set(medicines, {code}, values_))
            return;
        db::Query q(c, text(c.dialect()));
        for (qsizetype i = 0; i < values_.size(); ++i)
            q.bind(PostedValueName(int(i)), values_[i].second);
        q.bind(QStringLiteral(":bm"), code).exec();
    }

private:
    // The update of these columns: a step writes one of a few sets of columns, each text built once
    // per thread (postings run on their thread's own connection).
    QString text(const db::Dialect& d) const
    {
        thread_local std::vector<std::tuple<db::Kind, std::vector<db::Name>, QString>> known;
        const auto same = [&](const std::vector<db::Name>& names) {
            if (names.size() != size_t(values_.size()))
                return false;
            for (size_t i = 0; i < names.size(); ++i)
                if (!(names[i] == values_[qsizetype(i)].first))
                    return false;
            return true;
        };
        for (const auto& [kind, names, sql] : known)
            if (kind == d.kind() && same(names))
                return sql;
        std::vector<db::Name> columns;
        for (const auto& [column, value] : values_)
            columns.push_back(column);
        QString sets;
        for (size_t i = 0; i < columns.size(); ++i)
            sets += (i ? QStringLiteral(",") : QString()) + columns[i].sql(d) + u'=' + PostedValueName(int(i));
        if (known.size() >= 32)
            known.erase(known.begin());
        known.emplace_back(d.kind(), std::move(columns), QStringLiteral("update BM_YP set ") + sets + QStringLiteral(" where BM=:bm"));
        return std::get<2>(known.back());
    }

    QList<QPair<db::Name, QVariant>> values_;
};

// Whole days between the two dates, fractions cut off; nothing when either is missing or no date.
std::optional<int> daysBetween(const QVariant& from, const QVariant& to)
{
    const QDateTime a = db::toDateTime(from);
    const QDateTime b = db::toDateTime(to);
    if (!a.isValid() || !b.isValid())
        return std::nullopt;
    // Counted on the wall clock: a change of summer time in between takes no hour off.
    const qint64 ms = a.date().daysTo(b.date()) * qint64(86400000) + a.time().msecsTo(b.time());
    return int(std::llabs(ms) / 86400000);
}

// The margin's price at the price decimals, then at the column's scale. A price too long for
// its text or for the column stops the approval: committing 0 would sell the medicine for nothing.
double derivedPrice(const MarginPair& pair, int priceDecimals, double value)
{
    const QString label = QString::fromUtf8(pair.label);
    PendingMessage outOfRange;
    double price = RoundChecked(nullptr, priceDecimals, label, value, &outOfRange);
    if (outOfRange.isEmpty() && priceDecimals > kPriceScale)
        price = RoundChecked(nullptr, kPriceScale, label, price, &outOfRange);
    if (!outOfRange.isEmpty())
        throw PostingError(outOfRange.text);
    if (std::abs(price) >= kPriceLimit)
        throw PostingError(QStringLiteral("[%1]的值[%2]超出允许范围！").arg(label, FloatToGeneralText(price)));
    return price;
}

}  // namespace

const QList<db::Name>& SalePriceMedicineColumns()
{
    static const QList<db::Name> columns{"CB_FLAG", "YXQX", "FD_PFJ", "FD_LSJ", "FD_HYJ", "FD1", "FD2", "FD3", "FD4", "FD5"};
    return columns;
}

void UpdateSalePrices(db::Connection& connection, const SalePriceRules& rules, const QVariantMap& header,
                      const QVariantMap& line, double price, QVariantList* kept, RowWrites* later)
{
    UpdateSalePrices(connection, rules, header, [&](const QString& column) { return line.value(column); }, price, kept,
                     later);
}

void UpdateSalePrices(db::Connection& connection, const SalePriceRules& rules, const QVariantMap& header,
                      const std::function<QVariant(const QString&)>& line, double price, QVariantList* kept,
                      RowWrites* later)
{
    const QString code = line(QStringLiteral("YPBM")).toString();
    const QList<db::Name>& columns = SalePriceMedicineColumns();
    QVariantList row;
    if (kept && kept->size() == columns.size()) {
        row = *kept;
    } else {
        kept = nullptr;
        // Without automatic pricing the margins are not read: the costing and the shelf life only.
        const auto selectOf = [](qsizetype count) {
            QString sql = QStringLiteral("select ");
            for (qsizetype i = 0; i < count; ++i)
                sql += (i ? QStringLiteral(", ") : QString()) + SalePriceMedicineColumns()[i].text();
            return sql + QStringLiteral(" from BM_YP where BM=:bm");
        };
        static const QString all = selectOf(SalePriceMedicineColumns().size()), costingOnly = selectOf(2);
        db::Query read(connection, (rules.automatic ? all : costingOnly) + connection.dialect().forUpdate());
        read.bind(QStringLiteral(":bm"), code).exec();
        if (!read.next())
            return;
        const int n = read.columnCount();
        row.reserve(columns.size());
        for (int i = 0; i < n; ++i)
            row << read.value(i);
        while (row.size() < columns.size())
            row << QVariant();
    }
    const QString costing = row[0].toString();
    const int shelfLife = row[1].toInt();
    std::array<double, 8> margins{};
    for (int i = 0; i < 8; ++i)
        margins[size_t(i)] = row[2 + i].toDouble();

    ColumnWrites medicine;
    if (costing == QLatin1String("A") && shelfLife > 0) {
        if (const auto days = daysBetween(line(QStringLiteral("SCRQ")), line(QStringLiteral("YXQZ")))) {
            medicine.set("YXQX", *days);
            // The next line of the medicine sees the shelf life this one wrote.
            if (kept)
                (*kept)[1] = *days;
        }
    }
    if (price > 0) {
        medicine.setPrice("GZJ", price);
        medicine.setPrice("JJ", line(QStringLiteral("DJ")));
    }
    medicine.set("GHSBM", header.value(QStringLiteral("DWBM")));
    medicine.set("GHSMC", header.value(QStringLiteral("DWMC")));

    const bool toDepartment = !rules.automatic && rules.typedPrices && rules.departmentPrices;
    if (rules.automatic) {
        // No purchase price to go by: the sale prices stay as they were.
        if (price > 0) {
            for (size_t i = 0; i < margins.size(); ++i)
                if (margins[i] != 0)
                    medicine.setPrice(marginPairs()[i].price,
                                      derivedPrice(marginPairs()[i], rules.priceDecimals, (margins[i] / 100 + 1) * price));
        }
    } else if (rules.typedPrices && !toDepartment) {
        for (const db::Name& column : typedPriceColumns())
            medicine.setPrice(column, line(column.text()));
    }
    // Only a row read with its lock is written later: it is held and current in memory.
    medicine.update(connection, code, kept ? later : nullptr);

    if (!toDepartment)
        return;
    db::Query dept(connection, QStringLiteral("insert into YP_PRICE (BMBM, YPBM, BMMC, PFJ, LSJ, HYJ) "
                                              "values (:bmbm, :ypbm, :bmmc, :pfj, :lsj, :hyj) "
                                              "on conflict (BMBM, YPBM) do update set PFJ=excluded.PFJ, "
                                              "LSJ=excluded.LSJ, HYJ=excluded.HYJ"));
    dept.bind(QStringLiteral("bmbm"), rules.stockDept)
        .bind(QStringLiteral("ypbm"), code)
        .bind(QStringLiteral("bmmc"), rules.stockDeptName)
        .bind(QStringLiteral("pfj"), storedPrice(line(QStringLiteral("PFJ"))))
        .bind(QStringLiteral("lsj"), storedPrice(line(QStringLiteral("LSJ"))))
        .bind(QStringLiteral("hyj"), storedPrice(line(QStringLiteral("HYJ"))))
        .exec();
}

}  // namespace purchasing
