#include "report/LineSums.h"

#include "report/CustomPlans.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/SqlText.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace report {

const QList<DocumentFamily>& DocumentFamilies()
{
    static const QList<DocumentFamily> families{
        {QStringLiteral("DHD"), QStringLiteral("DHD_ZB"), QStringLiteral("DHD_MX")},
        {QStringLiteral("RKD"), QStringLiteral("RKD_ZB"), QStringLiteral("RKD_MX")},
        {QStringLiteral("THD"), QStringLiteral("THD_ZB"), QStringLiteral("THD_MX")},
        // Borrowing: other inbound and outbound documents by header LX, "0" the movement, "1" the
        // return (goods borrowed come in as ORD0 and go back as OCD1; goods lent the other way).
        {QStringLiteral("ORD0"), QStringLiteral("ORD_ZB"), QStringLiteral("ORD_MX"), QStringLiteral("0")},
        {QStringLiteral("ORD1"), QStringLiteral("ORD_ZB"), QStringLiteral("ORD_MX"), QStringLiteral("1")},
        {QStringLiteral("OCD0"), QStringLiteral("OCD_ZB"), QStringLiteral("OCD_MX"), QStringLiteral("0")},
        {QStringLiteral("OCD1"), QStringLiteral("OCD_ZB"), QStringLiteral("OCD_MX"), QStringLiteral("1")},
        {QStringLiteral("DBD"), QStringLiteral("DBD_ZB"), QStringLiteral("DBD_MX")},
        {QStringLiteral("XSD"), QStringLiteral("XSD_ZB"), QStringLiteral("XSD_MX")},
        {QStringLiteral("XTD"), QStringLiteral("XTD_ZB"), QStringLiteral("XTD_MX")},
        {QStringLiteral("XDD"), QStringLiteral("XDD_ZB"), QStringLiteral("XDD_MX")},
        {QStringLiteral("BHD"), QStringLiteral("BHD_ZB"), QStringLiteral("BHD_MX")},
    };
    return families;
}

const DocumentFamily& FamilyOf(const QString& kind)
{
    for (const DocumentFamily& f : DocumentFamilies())
        if (f.kind == kind)
            return f;
    throw std::invalid_argument("no document family " + kind.toStdString());
}

QString DayKey(const db::Dialect& d, const QString& column) { return d.dateText(column); }

QString MonthKey(const db::Dialect& d, const QString& column)
{
    return QStringLiteral("substr(%1,1,7)").arg(d.dateText(column));
}

QString HourKey(const db::Dialect& d, const QString& column)
{
    // SQLite keeps date-times as "yyyy-mm-dd hh:nn:ss" text.
    return d.kind() == db::Kind::PostgreSQL ? QStringLiteral("to_char(%1, 'HH24')").arg(column)
                                            : QStringLiteral("substr(%1, 12, 2)").arg(column);
}

namespace {

// A request's tables and conditions: " from … where …", every placeholder of its own under the
// prefix p, and the values they take. medicine: the lines join BM_YP Y (a read that groups by the
// medicine's columns, or tests them). period: its sums' first-day test (p + "_since") is bound too.
struct LineSource {
    QString sql;
    QList<QPair<QString, QVariant>> params;
    SqlFilter where, more;

    void bindTo(db::Query& q) const
    {
        where.bindTo(q);
        more.bindTo(q);
        for (const auto& [name, value] : params)
            q.bind(name, value);
    }
};

// Further conditions only on the medicine: its category box and the medicines kept from an operator
// without SEE_ALL_YP.
struct MedicineTests {
    bool category, hidden;
};

MedicineTests medicineTests(TFormDM& dm, const LineSumsRequest& request)
{
    return {!request.category.isEmpty() && request.category != QStringLiteral("%"),
            CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP"))};
}

// " and …" of the medicine's own tests over Y.
QString medicineConditions(const db::Dialect& d, const LineSumsRequest& request, const MedicineTests& tests,
                           const QString& p, QList<QPair<QString, QVariant>>& params)
{
    QString sql;
    if (tests.category) {
        const db::TextCondition lb = db::MatchCodePrefix(d, db::Name("Y.LB"), p + QStringLiteral("_lb"), request.category);
        sql += QStringLiteral(" and ") + lb.sql;
        params.append({lb.param, lb.value});
    }
    if (tests.hidden)
        sql += QStringLiteral(" and (Y.BJ is null or Y.BJ<>'*')");
    return sql;
}

// While it lives, the session's statements on PostgreSQL hash the sums of a hundred thousand
// medicines in memory (in the default work memory they spill to disk) and hand the lines' join
// with their headers to parallel workers, whose rows cost little to gather: the lending report's
// statement over a million borrowing lines takes 0.6 s instead of 0.95 s. Every setting is back
// to the session's own afterwards.
class WideGroups : public SessionSettings {
public:
    explicit WideGroups(db::Connection& c)
        : SessionSettings(c, {{"work_mem", "'64MB'"}, {"parallel_tuple_cost", "0.01"}})
    {
    }
};

// The rows by position, as selected: the group's texts ("" for null), then the sums at their scales.
void readRows(db::Query& q, int groups, const QList<LineSum>& sums, LineSumRows& out)
{
    const int width = groups + int(sums.size());
    while (q.next()) {
        for (int i = 0; i < groups; ++i) {
            QVariant v = q.value(i);
            if (v.isNull())
                out.cells << QVariant(QString());
            else if (v.typeId() == QMetaType::QString)
                out.cells << std::move(v);  // already the text, kept as read
            else
                out.cells << QVariant(v.toString());
        }
        for (int i = groups; i < width; ++i)
            out.cells << RoundToScale(sums[i - groups].scale, q.value(i).toDouble());
    }
}

LineSource lineSource(TFormDM& dm, const LineSumsRequest& request, const QString& p, bool medicine, bool period,
                      bool testMedicine)
{
    const DocumentFamily& family = FamilyOf(request.kind);
    const db::Dialect& d = dm.MainConnection.dialect();
    LineSource out;
    QString& sql = out.sql;
    QList<QPair<QString, QVariant>>& params = out.params;
    sql = QStringLiteral(" from ") + family.header + QStringLiteral(" Z join ") + family.lines +
          QStringLiteral(" M on Z.ID=M.ID");
    if (medicine)
        sql += QStringLiteral(" join BM_YP Y on M.YPBM=Y.BM");
    // The customer joins (inner) for a report that reads it or groups by its codes.
    const bool partner = request.partner || request.join == CodeTable::PartnerCategory ||
                         request.join == CodeTable::MemberLevel;
    if (partner)
        sql += QStringLiteral(" join BM_WLDW W on Z.DWBM=W.BM");
    if (request.prescription)
        sql += QStringLiteral(" join CFD_ZB C on C.ID=Z.ID_CFD");
    if (request.join == CodeTable::Category)
        sql += QStringLiteral(" join BM_YPLB L on Y.LB=L.BM");
    else if (request.join == CodeTable::PartnerCategory)
        sql += QStringLiteral(" join BM_DWLB D on W.LB=D.BM");
    else if (request.join == CodeTable::MemberLevel)
        sql += QStringLiteral(" join BM_HYJB J on W.HYJB=J.BM");
    sql += QStringLiteral(" where Z.SH='T'");
    ScopeColumns columns;
    columns.date = db::Name("Z.RQ");
    columns.department = request.department;
    columns.warehouse = request.warehouse;
    ReportScope scope = request.scope;
    if (period)
        params.append({p + QStringLiteral("_since"), request.scope.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")});
    if (request.cumulative) {
        scope.from = QDate();
        if (scope.to.isValid()) {
            sql += QStringLiteral(" and Z.RQ<=:") + p + QStringLiteral("_upto");
            params.append({p + QStringLiteral("_upto"), scope.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")});
        }
    }
    if (!family.lx.isEmpty()) {
        sql += QStringLiteral(" and Z.LX=:") + p + QStringLiteral("_lx");
        params.append({p + QStringLiteral("_lx"), family.lx});
    }
    out.where = scope.condition(dm, d, columns, p);
    if (!out.where.isEmpty())
        sql += QStringLiteral(" and ") + out.where.sql;
    out.more = request.more;
    if (!request.more.isEmpty())
        sql += QStringLiteral(" and (") + request.more.sql + u')';
    // The category's test before the further ones, the hidden medicines' last, as they always stood.
    const MedicineTests tests = medicineTests(dm, request);
    if (testMedicine && tests.category)
        sql += medicineConditions(d, request, {true, false}, p, params);
    int n = 0;
    for (const auto& [column, code] : request.prefixes) {
        const db::TextCondition t = db::MatchCodePrefix(d, column, p + QStringLiteral("_pf%1").arg(n++), code);
        sql += QStringLiteral(" and ") + t.sql;
        params.append({t.param, t.value});
    }
    for (const auto& [column, value] : request.equals) {
        const QString e = p + QStringLiteral("_eq%1").arg(n++);
        sql += QStringLiteral(" and ") + column.sql(d) + QStringLiteral("=:") + e;
        params.append({e, value});
    }
    if (testMedicine && tests.hidden)
        sql += medicineConditions(d, request, {false, true}, p, params);
    return out;
}

// A request's statement, made with the login's rights and scope, runnable on any connection.
struct LineSumsStatement {
    QString sql;
    LineSource source;
    bool cumulative = false;
};

LineSumsStatement lineSumsStatement(TFormDM& dm, const LineSumsRequest& request)
{
    QStringList select, group;
    for (const GroupColumn& g : request.group) {
        select << g.expression + QStringLiteral(" as ") + g.field;
        group << g.expression;
    }
    // The period's own sums test the first day in the statement (bound below).
    const bool period = request.cumulative && !request.periodFields.isEmpty() && request.scope.from.isValid();
    for (const LineSum& s : request.sums) {
        const QString value = period && request.periodFields.contains(s.field)
                                  ? QStringLiteral("case when Z.RQ>=:ls_since then M.%1 end").arg(s.column)
                                  : QStringLiteral("M.") + s.column;
        select << QStringLiteral("round(sum(%1),%2) as %3").arg(value).arg(s.scale).arg(s.field);
    }
    LineSumsStatement out;
    out.source = lineSource(dm, request, QStringLiteral("ls"), true, period, true);
    out.sql = QStringLiteral("select ") + select.join(u',') + out.source.sql + QStringLiteral(" group by ") + group.join(u',');
    out.cumulative = request.cumulative;
    return out;
}

// Runs the statement on c and hands each row to row(q) as it arrives.
template <class Row>
void runLineSums(db::Connection& c, const LineSumsStatement& s, Row&& row)
{
    CustomPlans custom(c);
    // A period's headers through the date index (otherwise a month's are found by walking the
    // headers in another index's order), and no compiling of a statement that runs once.
    IndexedReads indexed(c, !s.cumulative);
    InterpretedRuns interpreted(c);
    db::Query q(c, s.sql);
    s.source.bindTo(q);
    q.exec();
    while (q.next())
        row(q);
}

template <class Row>
void readLineSums(TFormDM& dm, const LineSumsRequest& request, Row&& row)
{
    runLineSums(dm.MainConnection, lineSumsStatement(dm, request), std::forward<Row>(row));
}

// A group cell as the rows keep it: the text ("" for null).
QString groupText(const db::Query& q, int i)
{
    db::Cell cell;
    q.read(i, cell);
    if (cell.kind == db::Cell::Null)
        return QString();
    if (cell.kind == db::Cell::Text)
        return QString::fromUtf8(cell.data, cell.size);
    const QVariant v = q.value(i);
    return v.isNull() ? QString() : v.toString();
}

// A sum cell at its scale (0 for null).
double sumValue(const db::Query& q, int i, int scale)
{
    db::Cell cell;
    q.read(i, cell);
    switch (cell.kind) {
    case db::Cell::Null: return RoundToScale(scale, 0.0);
    case db::Cell::Double: return RoundToScale(scale, cell.real);
    case db::Cell::Int:
    case db::Cell::LongLong: return RoundToScale(scale, double(cell.integer));
    default: return RoundToScale(scale, q.value(i).toDouble());
    }
}

}  // namespace

std::function<LineSumRows(db::Connection&)> LineSumRowsReader(TFormDM& dm, const LineSumsRequest& request)
{
    QStringList fields;
    for (const GroupColumn& g : request.group)
        fields << g.field;
    QList<int> scales;
    for (const LineSum& s : request.sums) {
        fields << s.field;
        scales << s.scale;
    }
    const int groups = int(request.group.size());
    return [statement = lineSumsStatement(dm, request), fields, scales, groups](db::Connection& c) {
        LineSumRows out;
        out.fields = fields;
        // The columns by position, as selected: the group, then the sums.
        const int width = int(fields.size());
        runLineSums(c, statement, [&](const db::Query& q) {
            for (int i = 0; i < groups; ++i)
                out.cells << QVariant(groupText(q, i));
            for (int i = groups; i < width; ++i)
                out.cells << sumValue(q, i, scales[i - groups]);
        });
        return out;
    };
}

LineSumRows ReadLineSumRows(TFormDM& dm, const LineSumsRequest& request)
{
    return LineSumRowsReader(dm, request)(dm.MainConnection);
}

LineSumRows ReadMedicineSumRows(TFormDM& dm, const QList<GroupColumn>& medicine, const QList<LineSumsRequest>& requests)
{
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    LineSumRows out;
    QStringList select;
    for (const GroupColumn& g : medicine) {
        select << g.expression + QStringLiteral(" as ") + g.field;
        out.fields << g.field;
    }
    if (requests.isEmpty())
        return out;
    QList<LineSum> sums;  // every read field, in the select's order
    QList<LineSource> sources;
    QString joins;
    QStringList read;
    bool periods = false;
    for (int i = 0; i < requests.size(); ++i) {
        const LineSumsRequest& r = requests[i];
        if (r.join != CodeTable::None || !r.more.isEmpty() || r.category != requests.first().category)
            throw std::invalid_argument("a read one statement by the medicine cannot hold: " + r.kind.toStdString());
        const QString p = QStringLiteral("ms%1").arg(i), alias = QStringLiteral("R%1").arg(i);
        const bool period = r.cumulative && !r.periodFields.isEmpty() && r.scope.from.isValid();
        QStringList member{QStringLiteral("M.YPBM as YPBM")};
        for (const LineSum& s : r.sums) {
            const QString field = QStringLiteral("r%1_").arg(i) + s.field;
            const QString value = period && r.periodFields.contains(s.field)
                                      ? QStringLiteral("case when Z.RQ>=:%1_since then M.%2 end").arg(p, s.column)
                                      : QStringLiteral("M.") + s.column;
            member << QStringLiteral("round(sum(%1),%2) as %3").arg(value).arg(s.scale).arg(field);
            select << alias + u'.' + field;
            out.fields << field;
            sums << LineSum{field, s.column, s.scale};
        }
        // The lines join the medicine only for a condition that may test it line by line (the
        // conditions dialog's, a report's own boxes); its category and hidden mark are tested once
        // per medicine below.
        const bool tested = !r.scope.extra.isEmpty() || !r.prefixes.isEmpty() || !r.equals.isEmpty();
        sources << lineSource(dm, r, p, tested, period, false);
        joins += QStringLiteral(" left join (select ") + member.join(u',') + sources.last().sql +
                 QStringLiteral(" group by M.YPBM) ") + alias + QStringLiteral(" on ") + alias + QStringLiteral(".YPBM=Y.BM");
        read << alias + QStringLiteral(".YPBM is not null");
        periods = periods || !r.cumulative;
    }
    QList<QPair<QString, QVariant>> params;
    const QString sql = QStringLiteral("select ") + select.join(u',') + QStringLiteral(" from BM_YP Y") + joins +
                        QStringLiteral(" where (") + read.join(QStringLiteral(" or ")) + u')' +
                        medicineConditions(d, requests.first(), medicineTests(dm, requests.first()), QStringLiteral("ms"), params);

    CustomPlans custom(c);
    // The period's reads through the date index.
    IndexedReads indexed(c, periods);
    InterpretedRuns interpreted(c);
    WideGroups wide(c);
    db::Query q(c, sql);
    for (const LineSource& s : sources)
        s.bindTo(q);
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    readRows(q, int(medicine.size()), sums, out);
    return out;
}

QList<QVariantMap> ReadLineSums(TFormDM& dm, const LineSumsRequest& request)
{
    const LineSumRows read = ReadLineSumRows(dm, request);
    QList<QVariantMap> rows;
    for (int r = 0; r < read.count(); ++r) {
        QVariantMap row;
        for (int i = 0; i < read.fields.size(); ++i)
            row.insert(read.fields[i], read.at(r, i));
        rows << row;
    }
    return rows;
}

struct GroupedResult::Row {
    QString key;
    QVariantList texts;  // in texts_' order
    std::vector<FixedSum> sums;
};

GroupedResult::GroupedResult(const QList<LineSum>& numericFields) : numeric_(numericFields) {}

GroupedResult::~GroupedResult() = default;

int GroupedResult::count() const { return int(rows_.size()); }

QList<QPair<QString, size_t>> GroupedResult::targetsOf(const QMap<QString, QString>& sums) const
{
    QList<QPair<QString, size_t>> targets;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        for (int i = 0; i < numeric_.size(); ++i)
            if (numeric_[i].field == it.value())
                targets.append({it.key(), size_t(i)});
    return targets;
}

template <class Texts>
GroupedResult::Row& GroupedResult::rowOf(const QString& key, const QString& keyField, const Texts& texts)
{
    const auto found = places_.constFind(key);
    if (found != places_.constEnd())
        return rows_[*found];
    places_.insert(key, rows_.size());
    Row& row = rows_.emplace_back();
    row.key = key;
    row.sums.reserve(size_t(numeric_.size()));
    row.texts.reserve(texts_.size());
    for (const LineSum& s : numeric_)
        row.sums.emplace_back(s.scale);
    for (int i = 0; i < texts_.size(); ++i)
        row.texts << (texts_[i] == keyField ? QVariant(key) : QVariant(texts(i)));
    return row;
}

void GroupedResult::merge(const QList<QVariantMap>& rows, const QString& keyField, const QStringList& textFields,
                          const QMap<QString, QString>& sums, int sign)
{
    // The read fields and the result sums they go to, found once for every row.
    const QList<QPair<QString, size_t>> targets = targetsOf(sums);
    if (texts_.isEmpty())
        texts_ = textFields;
    for (const QVariantMap& read : rows) {
        Row& row = rowOf(read.value(keyField).toString(), keyField,
                         [&](int i) { return read.value(texts_[i]).toString(); });
        for (const auto& [field, i] : targets)
            row.sums[i].add(sign * read.value(field).toDouble());
    }
}

void GroupedResult::merge(const LineSumRows& rows, const QString& keyField, const QStringList& textFields,
                          const QMap<QString, QString>& sums, int sign)
{
    if (texts_.isEmpty())
        texts_ = textFields;
    // Every field by its place in the read rows, found once (-1: not read).
    const int key = int(rows.fields.indexOf(keyField));
    QList<int> texts;
    for (const QString& f : texts_)
        texts << int(rows.fields.indexOf(f));
    QList<QPair<int, size_t>> targets;
    for (const auto& [field, i] : targetsOf(sums))
        if (const int at = int(rows.fields.indexOf(field)); at >= 0)
            targets.append({at, i});
    // Room for every read row as a new one: a month's detail merges a hundred thousand.
    if (rows_.size() + size_t(rows.count()) > rows_.capacity()) {
        rows_.reserve(rows_.size() + size_t(rows.count()));
        places_.reserve(qsizetype(rows_.capacity()));
    }
    for (int r = 0; r < rows.count(); ++r) {
        Row& row = rowOf(key >= 0 ? rows.at(r, key).toString() : QString(), keyField,
                         [&](int i) { return texts[i] >= 0 ? rows.at(r, texts[i]).toString() : QString(); });
        for (const auto& [at, i] : targets)
            row.sums[i].add(sign * rows.at(r, at).toDouble());
    }
}

void GroupedResult::mergeRead(TFormDM& dm, const LineSumsRequest& request, const QString& keyField,
                              const QStringList& textFields, const QMap<QString, QString>& plus,
                              const QMap<QString, QString>& minus, int sign)
{
    if (texts_.isEmpty())
        texts_ = textFields;
    QStringList fields;
    for (const GroupColumn& g : request.group)
        fields << g.field;
    for (const LineSum& s : request.sums)
        fields << s.field;
    const int groups = int(request.group.size());
    const int key = int(fields.indexOf(keyField));
    QList<int> texts;
    for (const QString& f : texts_)
        texts << int(fields.indexOf(f));
    // Each read sum once, with the result sums it goes to and their signs.
    struct Target {
        int at;
        size_t to;
        int sign;
    };
    QList<Target> targets;
    for (const auto& [sums, s] : {std::pair{&plus, sign}, std::pair{&minus, -sign}})
        for (const auto& [field, i] : targetsOf(*sums))
            if (const int at = int(fields.indexOf(field)); at >= groups)
                targets.append({at, i, s});
    std::vector<double> read(fields.size());
    readLineSums(dm, request, [&](const db::Query& q) {
        const QString k = key >= 0 ? groupText(q, key) : QString();
        // The other texts are converted only for a new row.
        Row& row = rowOf(k, keyField, [&](int i) { return texts[i] >= 0 ? groupText(q, texts[i]) : QString(); });
        for (int i = groups; i < fields.size(); ++i)
            read[size_t(i)] = sumValue(q, i, request.sums[i - groups].scale);
        for (const Target& t : targets)
            row.sums[t.to].add(t.sign * read[size_t(t.at)]);
    });
}

void GroupedResult::derive(const QString& target, const QList<QPair<QString, int>>& terms)
{
    int t = -1;
    for (int i = 0; i < numeric_.size(); ++i)
        if (numeric_[i].field == target)
            t = i;
    if (t < 0)
        throw std::invalid_argument("no result field " + target.toStdString());
    QList<QPair<size_t, int>> indexed;
    for (const auto& [field, sign] : terms)
        for (int i = 0; i < numeric_.size(); ++i)
            if (numeric_[i].field == field)
                indexed.append({size_t(i), sign});
    for (Row& row : rows_) {
        FixedSum v(numeric_[t].scale);
        for (const auto& [i, sign] : indexed)
            v.add(sign * row.sums[i].value());
        row.sums[size_t(t)] = v;
    }
}

void GroupedResult::rate(const QString& target, const QString& numerator, const QString& denominator)
{
    int n = -1, m = -1;
    for (int i = 0; i < numeric_.size(); ++i) {
        if (numeric_[i].field == numerator)
            n = i;
        if (numeric_[i].field == denominator)
            m = i;
    }
    if (n < 0 || m < 0)
        throw std::invalid_argument("no result field for the rate " + target.toStdString());
    rates_.append({target, n, m});
}

void GroupedResult::fill(const QString& target, QHash<QString, double> values)
{
    fills_.append({target, std::move(values)});
}


void GroupedResult::constant(const QString& target, const QVariant& rowValue, const QVariant& totalsValue)
{
    constants_.append({target, rowValue, totalsValue});
}

void GroupedResult::writeTo(ResultTable& out, const QString& keyField, const QString& labelField,
                            const QString& label, bool totalsLast) const
{
    std::vector<FixedSum> totals;
    for (const LineSum& s : numeric_)
        totals.emplace_back(s.scale);
    for (const Row& row : rows_)
        for (int i = 0; i < numeric_.size(); ++i)
            totals[size_t(i)].add(row.sums[size_t(i)].value());
    QVariantMap total{{labelField, label}};
    for (int i = 0; i < numeric_.size(); ++i)
        if (totals[size_t(i)].value() != 0)
            total[numeric_[i].field] = totals[size_t(i)].value();
    const auto rateOf = [](const std::vector<FixedSum>& sums, const Rate& r) -> QVariant {
        const double den = sums[size_t(r.denominator)].value();
        if (!(den > 0))
            return {};
        return RoundShown(sums[size_t(r.numerator)].value() / den * 100, 2);
    };
    for (const Rate& r : rates_)
        total[r.target] = rateOf(totals, r);
    for (const Constant& k : constants_)
        total[k.target] = k.totals;
    // The rows by position: the texts, then the sums (a value of 0 shows empty).
    QStringList fields = texts_;
    for (const LineSum& s : numeric_)
        fields << s.field;
    for (const Rate& r : rates_)
        fields << r.target;
    for (const Fill& f : fills_)
        fields << f.target;
    for (const Constant& k : constants_)
        fields << k.target;
    // Key order, sorted once (an empty key first).
    std::vector<const Row*> order;
    order.reserve(rows_.size());
    for (const Row& row : rows_)
        order.push_back(&row);
    const auto byKey = [](const Row* a, const Row* b) { return a->key < b->key; };
    // Each read comes from the server mostly in key order, its new keys after the earlier reads':
    // a few ordered runs are merged, anything else sorted.
    std::vector<size_t> runs;
    for (size_t i = 1; i < order.size() && runs.size() <= 8; ++i)
        if (byKey(order[i], order[i - 1]))
            runs.push_back(i);
    if (runs.size() > 8) {
        std::sort(order.begin(), order.end(), byKey);
    } else {
        runs.push_back(order.size());
        for (size_t r = 0; r + 1 < runs.size(); ++r)
            std::inplace_merge(order.begin(), order.begin() + qsizetype(runs[r]), order.begin() + qsizetype(runs[r + 1]), byKey);
    }
    // The totals row sits where its code sorts, after the rows of the same code (an empty code:
    // first; "合计" in the code column: after the dates).
    const QString totalsKey = labelField == keyField ? label : QString();
    const auto split = totalsLast ? order.end()
                                  : std::upper_bound(order.begin(), order.end(), totalsKey,
                                                     [](const QString& k, const Row* row) { return k < row->key; });
    // Each row written straight into the table, never held as a list of values.
    const auto writer = [&](auto at, auto end) {
        return [&, at, end](QVariantList& values) mutable {
            if (at == end)
                return false;
            const Row& row = **at++;
            int c = 0;
            for (const QVariant& t : row.texts)
                values[c++] = t;
            for (size_t i = 0; i < size_t(numeric_.size()); ++i) {
                const double v = row.sums[i].value();
                values[c++] = v != 0 ? QVariant(v) : QVariant();
            }
            for (const Rate& r : rates_)
                values[c++] = rateOf(row.sums, r);
            for (const Fill& f : fills_) {
                const auto it = f.values.constFind(row.key);
                values[c++] = it != f.values.constEnd() && *it != 0 ? QVariant(*it) : QVariant();
            }
            for (const Constant& k : constants_)
                values[c++] = k.row;
            return true;
        };
    };
    out.AppendRows(fields, std::function<bool(QVariantList&)>(writer(order.begin(), split)));
    out.AppendTotalsRow(total);
    out.AppendRows(fields, std::function<bool(QVariantList&)>(writer(split, order.end())));
}

}  // namespace report
