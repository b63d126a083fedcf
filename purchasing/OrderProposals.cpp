/*
 * Builds order proposals as rows in memory and turns accepted rows into order lines. Run lays out
 * the columns, asks the generator's collect for quantities keyed by medicine code, reads those
 * medicines from BM_YP and fills a row for each code found there. The collect overrides differ in
 * their SQL and arithmetic but share the scope's department, category and supplier conditions,
 * which carry SQL text and bound values together. TakeProposals reads the rows back by column
 * name, so a name changed in the layout has to change there too.
 */
#include "OrderProposals.h"

#include "GoodsDocument.h"
#include "ImportLookups.h"
#include "RefCopy.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"

#include <QHash>

#include <cmath>

namespace purchasing {

namespace {

// Codes pass through here before they become keys, so blanks around a stored code do not split one
// medicine into two entries.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The medicine's columns every row carries, with the result's name, the medicine's column, the
// caption, the width in characters (0: the grid's own) and whether it is shown.
struct CommonColumn {
    const char* name;
    const char* source;
    const char16_t* caption;
    const char* type;
    // Goes to the column's XSW for numeric and to KD for other types, so the 4 of a numeric column
    // and the 20 of a varchar land in different fields.
    int size;
    int width;
    bool shown;
};
// The order counts twice: it is the order of the leading result columns, and Run selects the
// sources in the same order and reads them back by position. YPBM must stay first, because Run
// keys the medicines by value 0.
const CommonColumn kHead[] = {
    {"YPBM", "BM", u"药品编码", "varchar", 20, 13, true},    {"YPTM", "TM", u"药品条码", "varchar", 30, 13, true},
    {"YPMC", "MC", u"药品名称", "varchar", 255, 20, true},   {"YPGG", "GG", u"规格", "varchar", 50, 10, true},
    {"JXMC", "JXMC", u"剂型", "varchar", 10, 0, true},       {"CDMC", "CDMC", u"产地", "varchar", 50, 10, true},
    {"SCCJ", "SCCJ", u"生产厂家", "varchar", 50, 20, true},  {"PZWH", "PZWH", u"批准文号", "varchar", 50, 20, true},
    {"DWBM", "GHSBM", u"", "varchar", 15, 0, false},         {"DWMC", "GHSMC", u"", "varchar", 50, 0, false},
    {"YXQX", "YXQX", u"", "int", 0, 0, false},               {"JLDW", "JLDW", u"单位", "varchar", 10, 4, true},
    {"MJSL", "MJSL", u"", "numeric", 4, 0, false},
};
// Shown after the generator's figures, DHSL and DHDJ, but selected directly after kHead. With 13
// head entries, PFJ is therefore value 13 and CB value 17.
const CommonColumn kTail[] = {
    {"PFJ", "PFJ", u"", "numeric", 4, 0, false}, {"LSJ", "LSJ", u"", "numeric", 4, 0, false},
    {"HYJ", "HYJ", u"", "numeric", 4, 0, false}, {"RT", "RT", u"", "numeric", 4, 0, false},
    {"CB", "CB_FLAG", u"", "varchar", 1, 0, false},
};

void addColumn(RowSet& rows, const QString& name, const QString& type, int size, const QString& caption, int width,
               bool shown)
{
    RowSet::Column c;
    c.name = name;
    c.LX = type;
    if (type == QLatin1String("numeric"))
        c.XSW = size;
    else
        c.KD = size;
    c.display.caption = caption;
    c.display.width = width;
    c.display.visible = shown;
    rows.AddColumn(c);
}

void addColumn(RowSet& rows, const CommonColumn& c)
{
    addColumn(rows, QLatin1String(c.name), QLatin1String(c.type), c.size, QString::fromUtf16(c.caption), c.width, c.shown);
}

// The statement's values: a query's bound list grows as conditions are added.
struct Bound {
    QString sql;
    // Names keep their leading colon, as the SqlFilter conditions supply them.
    QList<QPair<QString, QVariant>> params;

    Bound& operator+=(const QString& more)
    {
        sql += more;
        return *this;
    }
    // Takes text and values in one step, so a condition cannot arrive without the values its
    // placeholders need.
    Bound& operator+=(const SqlFilter& f)
    {
        sql += f.sql;
        params += f.params;
        return *this;
    }
    // Passes only the values: q must already have been built from this sql, after the last
    // condition was added.
    db::Query& run(db::Query& q) const
    {
        for (const auto& [name, value] : params)
            q.bind(name, value);
        return q.exec();
    }
};

QVariant dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }
// Upper end for an inclusive between: a document dated 10:00 on the last day still counts, which
// midnight of that day would exclude.
QVariant dayEnd(const QDate& d) { return QDateTime(d, QTime(23, 59, 59)); }

// Sums per medicine of one statement whose first column is the code and the second the sum.
QHash<QString, double> sumsByCode(db::Connection& c, const Bound& b)
{
    // Adds instead of assigning, since codes that differ only in surrounding blanks may come as
    // separate groups but share one key here.
    QHash<QString, double> sums;
    db::Query q(c, b.sql);
    b.run(q);
    while (q.next())
        sums[text(q.value(0))] += q.value(1).toDouble();
    return sums;
}

}  // namespace

// ---- Scope and frame ----

ProposalScope ProposalScope::ForOperator(TFormDM& dm, const QString& supplier)
{
    ProposalScope s;
    // The scope holds pointers into the data module, so dm must outlive the scope and the queries
    // built from it.
    s.connection = &dm.MainConnection;
    const TFormDM* module = &dm;
    // Evaluated whenever a condition is built, not when the scope is made; the supplier limit and
    // HideCost below are copied once.
    s.permitted = [module](const db::Name& column, const QString& connector, const QString& prefix) {
        return GetDepartmentFilterSql(*module, column, connector, prefix);
    };
    s.limitSupplier = dm.Settings.LIMIT_GHS;
    s.supplier = supplier;
    s.hideCost = dm.Settings.HideCost;
    return s;
}

bool ProposalQuery::categoryChosen() const
{
    const QString c = scope_.category.trimmed();
    return !c.isEmpty() && c != QLatin1String("%");
}

SqlFilter ProposalQuery::departmentCondition(const db::Name& name, const QString& connector, const QString& prefix) const
{
    const QString dept = scope_.department.trimmed();
    if (dept.isEmpty() || dept == QLatin1String("%"))
        return scope_.permitted ? scope_.permitted(name, connector, prefix) : SqlFilter{};
    // The prefix names the placeholder, so two department conditions in one statement need
    // different ones: PeriodSalesQuery passes kdept for the stock subquery and dept for the
    // documents.
    const db::TextCondition like = db::MatchCodePrefix(scope_.connection->dialect(), name, prefix, dept);
    SqlFilter f;
    // The leading blank and the connector let the condition be appended straight to a statement
    // that already has a where clause.
    f.sql = u' ' + connector + u' ' + like.sql;
    f.params.append({u':' + like.param, like.value});
    return f;
}

SqlFilter ProposalQuery::medicineCondition(bool aliased, const QString& prefix) const
{
    // With an empty category or "%" and no supplier limit the filter stays empty; PeriodSalesQuery
    // tests for that. With prefix "y" the supplier's placeholder is :y_ghs.
    SqlFilter f;
    const QString alias = aliased ? QStringLiteral("Y.") : QString();
    if (categoryChosen()) {
        const db::TextCondition like = db::MatchCodePrefix(scope_.connection->dialect(), aliased ? db::Name("Y.LB") : db::Name("LB"),
                                                           prefix + QStringLiteral("_lb"), scope_.category.trimmed());
        f.sql += QStringLiteral(" and ") + like.sql;
        f.params.append({u':' + like.param, like.value});
    }
    if (scope_.limitSupplier) {
        const QString name = prefix + QStringLiteral("_ghs");
        f.sql += QStringLiteral(" and ") + alias + QStringLiteral("GHSBM=:") + name;
        f.params.append({u':' + name, scope_.supplier});
    }
    return f;
}

void ProposalQuery::Define(RowSet& rows) const
{
    // Run comes through here each time, so the row set may still hold an earlier result.
    rows.Close();
    for (const CommonColumn& c : kHead)
        addColumn(rows, c);
    for (const OwnColumn& c : ownColumns())
        addColumn(rows, QLatin1String(c.name), QStringLiteral("numeric"), 4, QString::fromUtf16(c.caption), c.width, true);
    addColumn(rows, QStringLiteral("DHSL"), QStringLiteral("numeric"), 4, QStringLiteral("建议订货|数量"), 10, true);
    // Stays in the row set even when hidden, because TakeProposals takes the line's price from it.
    addColumn(rows, QStringLiteral("DHDJ"), QStringLiteral("numeric"), 4, QStringLiteral("建议订货|单价"), 10, !scope_.hideCost);
    for (const CommonColumn& c : kTail)
        addColumn(rows, c);
}

void ProposalQuery::Run(RowSet& rows) const
{
    Define(rows);
    // collect and the medicine read both finish before the first Append, so an exception from
    // either leaves the columns without rows.
    const Proposals proposals = collect();
    // The medicines of the proposals, read by blocks of codes.
    QStringList codes, columns;
    for (const auto& [code, p] : proposals)
        codes << code;
    for (const CommonColumn& c : kHead)
        columns << QLatin1String(c.source);
    for (const CommonColumn& c : kTail)
        columns << QLatin1String(c.source);
    // Needed for the price only and not result columns themselves; they follow both tables as
    // values 18 and 19.
    columns << QStringLiteral("GZJ") << QStringLiteral("JJ");
    QHash<QString, QVariantList> drugs;
    // The statement stops at "where BM" because ReadInChunks completes the condition with a block
    // of codes.
    ReadInChunks(*scope_.connection, QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from BM_YP where BM"),
                 {}, codes, [&](db::Query& q) {
                     QVariantList values;
                     for (int i = 0; i < columns.size(); ++i)
                         values << q.value(i);
                     drugs.insert(text(values[0]), values);
                 });
    const int head = int(std::size(kHead)), tail = int(std::size(kTail));
    // Walks the ordered map, not the hash, which gives the rows their medicine-code order.
    for (const auto& [code, p] : proposals) {
        const auto found = drugs.constFind(code);
        // A code without a BM_YP row has nothing to fill the medicine columns with and gets no
        // row.
        if (found == drugs.constEnd())
            continue;
        const QVariantList& drug = *found;
        const int r = rows.Append();
        for (int i = 0; i < head; ++i)
            rows.setValue(r, QLatin1String(kHead[i].name), drug[i]);
        for (int i = 0; i < tail; ++i)
            rows.setValue(r, QLatin1String(kTail[i].name), drug[head + i]);
        for (const auto& [name, value] : p.own)
            rows.setValue(r, name, value);
        rows.setValue(r, QStringLiteral("DHSL"), p.quantity);
        // A null GZJ reads as 0 and falls back too: GZJ 12.5 with JJ 11 gives 12.5, GZJ 0 with JJ
        // 11 gives 11.
        const double gzj = drug[head + tail].toDouble();
        rows.setValue(r, QStringLiteral("DHDJ"), gzj > 0 ? gzj : drug[head + tail + 1].toDouble());
    }
    // Rows made in memory are no inserts to write.
    rows.MergeChangeLog();
}

// ---- Stock limits ----

QList<ProposalQuery::OwnColumn> StockLimitQuery::ownColumns() const
{
    // The names must match those collect puts into own, since Run sets the figures by name.
    return {{"MAXSL", u"库存数量|最高", 10}, {"MINSL", u"库存数量|最低", 10}, {"KCSL", u"库存数量|当前", 10}};
}

ProposalQuery::Proposals StockLimitQuery::collect() const
{
    db::Connection& c = *scope_.connection;
    // A chosen department's own limits (its code alone, not those below it).
    QHash<QString, QPair<double, double>> limits;
    const QString dept = scope_.department.trimmed();
    if (!dept.isEmpty() && dept != QLatin1String("%")) {
        db::Query q(c, QStringLiteral("select YPBM,MIN_KC,MAX_KC from YP_KCYJ where BMBM=:bm order by YPBM"));
        q.bind(QStringLiteral("bm"), dept).exec();
        // Upper case here and at the lookup makes the match independent of case; a later row for
        // the same code replaces an earlier one.
        while (q.next())
            limits.insert(text(q.value(0)).toUpper(), {q.value(1).toDouble(), q.value(2).toDouble()});
    }
    Bound b;
    // The left join keeps medicines without a stock row, and the department condition sits inside
    // the subquery so that it narrows the sum without removing such medicines.
    b += QStringLiteral("select Y.BM,Y.MIN_KC,Y.MAX_KC,K.SL from BM_YP Y left join (select YPBM,sum(KCSL) as SL "
                        "from KC_KCDTB where 1=1");
    b += departmentCondition(db::Name("BMBM"), QStringLiteral("and"), QStringLiteral("dept"));
    // Tests the medicine's own maximum, so a department row cannot bring in a medicine whose
    // MAX_KC is 0.
    b += QStringLiteral(" group by YPBM) K on Y.BM=K.YPBM where Y.MAX_KC>0 and Y.QY_FLAG='T'");
    b += medicineCondition(true, QStringLiteral("y"));
    Proposals out;
    db::Query q(c, b.sql);
    b.run(q);
    while (q.next()) {
        const QString code = text(q.value(0));
        double min = q.value(1).toDouble(), max = q.value(2).toDouble();
        const auto own = limits.constFind(code.toUpper());
        // Each limit falls back separately: medicine limits 10 and 50 with a department row of 20
        // and 0 give 20 and 50, so a stock of 15 proposes 35.
        if (own != limits.constEnd()) {
            if (own->first > 0)
                min = own->first;
            if (own->second > 0)
                max = own->second;
        }
        // A missing sum is null and reads as 0. Stock exactly at the minimum proposes nothing.
        const double stock = q.value(3).toDouble();
        // A department minimum above the maximum would propose nothing to order: the order refuses it.
        if (stock >= min || max - stock <= 0)
            continue;
        Proposal& p = out[code];
        p.quantity = max - stock;
        p.own = {{QStringLiteral("MAXSL"), max}, {QStringLiteral("MINSL"), min}, {QStringLiteral("KCSL"), stock}};
    }
    return out;
}

// ---- Period sales ----

ProposalQuery::Proposals PeriodSalesQuery::collect() const
{
    Proposals out;
    // Written as a negation so that NaN returns empty as well as a negative number.
    if (!(days_ >= 0))
        return out;
    // The fraction is dropped: with today the 10th and 7.9 days, from is the 3rd, and both end
    // days count. Zero days means today alone.
    const QDate from = today_.addDays(-qint64(std::floor(days_)));
    Bound b;
    // The CB test also drops lines whose CB is null, since that comparison is not true in SQL.
    b += QStringLiteral("select M.YPBM,sum(M.SL) from XSD_ZB Z,XSD_MX M where Z.ID=M.ID and Z.RQ between :rq1 and :rq2 "
                        "and Z.SH='T' and M.CB<>'N'");
    b.params << qMakePair(QStringLiteral(":rq1"), dayStart(from)) << qMakePair(QStringLiteral(":rq2"), dayEnd(today_));
    // The enabled test comes with a category or the supplier limit only.
    const SqlFilter medicine = medicineCondition(false, QStringLiteral("y"));
    if (!medicine.isEmpty()) {
        // Inside the subquery the bare LB and GHSBM of the unaliased condition refer to BM_YP.
        b += QStringLiteral(" and exists(select 1 from BM_YP where BM=M.YPBM");
        b += medicine;
        b += QStringLiteral(" and QY_FLAG='T')");
    }
    // A medicine without stock rows in these departments forms no group, so exists fails and it is
    // not listed. With threshold 5, a sum of 4 passes and 5 does not.
    if (threshold_) {
        b += QStringLiteral(" and exists(select 1 from KC_KCDTB where YPBM=M.YPBM");
        b += departmentCondition(db::Name("BMBM"), QStringLiteral("and"), QStringLiteral("kdept"));
        b += QStringLiteral(" group by YPBM having sum(KCSL)<:kcsl)");
        b.params << qMakePair(QStringLiteral(":kcsl"), QVariant(*threshold_));
    }
    b += departmentCondition(db::Name("Z.BMBM"), QStringLiteral("and"), QStringLiteral("dept"));
    b += QStringLiteral(" group by M.YPBM");
    db::Query q(*scope_.connection, b.sql);
    b.run(q);
    while (q.next())
        out[text(q.value(0))].quantity += q.value(1).toDouble();
    return out;
}

// ---- Sales model ----

double SalesModelQuery::RoundDemand(double value, int decimals)
{
    // Negative decimals count as 0. With one decimal 1.25 becomes 12.5, then 13, then 1.3; with
    // none, -1.5 becomes -1.
    const double unit = std::pow(10.0, std::max(0, decimals));
    return std::trunc(value * unit + 0.5) / unit;
}

QList<ProposalQuery::OwnColumn> SalesModelQuery::ownColumns() const
{
    return {{"XSDHSL", u"期间销售订货数量", 8},
            {"XSCKSL", u"期间销售出库数量", 8},
            {"SJKCSL", u"当前实际库存数量", 8},
            {"CGDHSL", u"在途采购订货数量", 8}};
}

ProposalQuery::Proposals SalesModelQuery::collect() const
{
    db::Connection& c = *scope_.connection;
    // The medicine and department condition every sum shares, on the sum's department column.
    auto condition = [this](const db::Name& department) {
        Bound f;
        // The enabled test applies here with or without a category or supplier limit.
        f += QStringLiteral(" and exists(select 1 from BM_YP where BM=M.YPBM");
        f += medicineCondition(false, QStringLiteral("y"));
        f += QStringLiteral(" and QY_FLAG='T')");
        f += departmentCondition(department, QStringLiteral("and"), QStringLiteral("dept"));
        return f;
    };
    auto period = [this](Bound& b) {
        b += QStringLiteral(" and Z.SH='T' and Z.RQ between :rq1 and :rq2");
        b.params << qMakePair(QStringLiteral(":rq1"), dayStart(from_)) << qMakePair(QStringLiteral(":rq2"), dayEnd(to_));
    };
    auto sums = [&](const QString& head, bool dated, const QString& more, const db::Name& department) {
        // Each sum is a statement of its own, so placeholder names such as :rq1 can repeat among
        // them.
        Bound b;
        // The head must already contain a where clause, hence 1=1 for the stock, and must alias
        // its lines M. A dated head also needs its header table as Z.
        b += head;
        if (dated)
            period(b);
        b += more;
        const Bound f = condition(department);
        b.sql += f.sql + QStringLiteral(" group by M.YPBM");
        b.params += f.params;
        return sumsByCode(c, b);
    };
    const auto ordered = sums(QStringLiteral("select M.YPBM,sum(M.SL) from XDD_ZB Z,XDD_MX M where Z.ID=M.ID"), true,
                              QString(), db::Name("Z.BMBM"));
    const auto delivered = sums(QStringLiteral("select M.YPBM,sum(M.SL) from XSD_ZB Z,XSD_MX M where Z.ID=M.ID"), true,
                                QString(), db::Name("Z.BMBM"));
    const auto stock = sums(QStringLiteral("select M.YPBM,sum(M.KCSL) from KC_KCDTB M where 1=1"), false, QString(),
                            db::Name("M.BMBM"));
    // No period applies: an approved order from before from_ still counts while its ZZ is 'F'.
    const auto open = sums(QStringLiteral("select M.YPBM,sum(M.WDSL) from DHD_ZB Z,DHD_MX M where Z.ID=M.ID"), false,
                           QStringLiteral(" and Z.SH='T' and Z.ZZ='F'"), db::Name("Z.BMBM"));
    // The union of all four figures, so a medicine without sales is looked at too: demand 0 with
    // stock -5 proposes 5.
    std::map<QString, int> codes;
    for (const auto* figures : {&ordered, &delivered, &stock, &open})
        for (auto it = figures->constBegin(); it != figures->constEnd(); ++it)
            codes[it.key()];
    Proposals out;
    for (const auto& [code, unused] : codes) {
        // Only the demand is rounded, before the subtraction: (30 + 20) × 1.5 = 75, less stock
        // 40.5 and open 10, proposes 24.5.
        const double demand = RoundDemand((ordered.value(code) + delivered.value(code)) * k_, qtyDecimals_);
        const double quantity = demand - stock.value(code) - open.value(code);
        // The negated test drops a NaN quantity as well.
        if (!(quantity > 0))
            continue;
        Proposal& p = out[code];
        p.quantity = quantity;
        // Keeps a figure that has no rows null, distinct from a sum of 0; the calculation above
        // reads both as 0.
        auto figure = [&code](const QHash<QString, double>& h) { return h.contains(code) ? QVariant(h.value(code)) : QVariant(); };
        p.own = {{QStringLiteral("XSDHSL"), figure(ordered)},
                 {QStringLiteral("XSCKSL"), figure(delivered)},
                 {QStringLiteral("SJKCSL"), figure(stock)},
                 {QStringLiteral("CGDHSL"), figure(open)}};
    }
    return out;
}

// ---- Replenishment requests ----

ProposalQuery::Proposals ReplenishmentQuery::collect() const
{
    db::Connection& c = *scope_.connection;
    // medicineCondition also carries the category, so a chosen category narrows the requests only
    // while the supplier limit is on.
    const SqlFilter supplier = scope_.limitSupplier ? medicineCondition(true, QStringLiteral("y")) : SqlFilter{};
    auto requests = [&](bool perDepartment, const SqlFilter& departments) {
        Bound b;
        // The per-department form puts BMBM first, which moves the code to value 1 and the sum to
        // value 2. The inner join drops requested codes that BM_YP lacks.
        b += perDepartment ? QStringLiteral("select X.BMBM,X.YPBM,X.BHSL from BM_YP Y inner join (select Z.BMBM,M.YPBM,"
                                            "sum(M.SL) as BHSL from BHD_ZB Z,BHD_MX M")
                           : QStringLiteral("select X.YPBM,X.BHSL from BM_YP Y inner join (select M.YPBM,sum(M.SL) as BHSL "
                                            "from BHD_ZB Z,BHD_MX M");
        b += QStringLiteral(" where Z.ID=M.ID and Z.SH='T' and Z.RQ between :rq1 and :rq2");
        b.params << qMakePair(QStringLiteral(":rq1"), dayStart(from_)) << qMakePair(QStringLiteral(":rq2"), dayEnd(to_));
        // Goes inside the subquery, where Z is visible; the supplier condition follows outside, on
        // Y.
        b += departments;
        b += perDepartment ? QStringLiteral(" group by Z.BMBM,M.YPBM) X on Y.BM=X.YPBM where 1=1")
                           : QStringLiteral(" group by M.YPBM) X on Y.BM=X.YPBM where 1=1");
        b += supplier;
        return b;
    };
    Proposals out;
    if (mode_ == Mode::PerRequestingDepartment) {
        // Each requesting department against its own stock (its code alone).
        Bound s;
        s += QStringLiteral("select BMBM,YPBM,sum(KCSL) from KC_KCDTB where 1=1");
        s += departmentCondition(db::Name("BMBM"), QStringLiteral("and"), QStringLiteral("dept"));
        s += QStringLiteral(" group by BMBM,YPBM");
        // Keyed by department and code with a separator between them; without it, department A1
        // with code 2 and department A with code 12 would share a key.
        QHash<QString, double> stock;
        {
            db::Query q(c, s.sql);
            s.run(q);
            while (q.next())
                stock[text(q.value(0)).toUpper() + u'\x1f' + text(q.value(1)).toUpper()] += q.value(2).toDouble();
        }
        const Bound b = requests(true, departmentCondition(db::Name("Z.BMBM"), QStringLiteral("and"), QStringLiteral("dept")));
        db::Query q(c, b.sql);
        b.run(q);
        while (q.next()) {
            const QString code = text(q.value(1));
            // No stock entry reads as 0. Requests of 10 against stock 4 and of 6 against stock 6
            // in two departments give the medicine 10.
            const double requested = q.value(2).toDouble();
            if (stock.value(text(q.value(0)).toUpper() + u'\x1f' + code.toUpper()) >= requested)
                continue;
            // The full request, not what the stock lacks.
            out[code].quantity += requested;
        }
        return out;
    }
    // All the operator's requests against the purchasing departments' stock.
    Bound s;
    s += QStringLiteral("select YPBM,sum(KCSL) from KC_KCDTB where 1=1");
    s += departmentCondition(db::Name("BMBM"), QStringLiteral("and"), QStringLiteral("dept"));
    s += QStringLiteral(" group by YPBM");
    QHash<QString, double> stock;
    // Spellings of a code that differ in case are added together, matching the upper-case lookup
    // below.
    for (auto [code, sum] : sumsByCode(c, s).asKeyValueRange())
        stock[code.toUpper()] += sum;
    // The requests follow the operator's permitted departments even when a department is chosen;
    // that choice limits only the stock above.
    const SqlFilter mine = scope_.permitted ? scope_.permitted(db::Name("Z.BMBM"), QStringLiteral("and"), QStringLiteral("own"))
                                            : SqlFilter{};
    const Bound b = requests(false, mine);
    db::Query q(c, b.sql);
    b.run(q);
    while (q.next()) {
        const QString code = text(q.value(0));
        // Requests of 30 against stock 12 propose 18; at 30 or more in stock the medicine is left
        // out.
        const double need = q.value(1).toDouble() - stock.value(code.toUpper());
        if (need > 0)
            out[code].quantity += need;
    }
    return out;
}

// ---- Taking them ----

int TakeProposals(QWidget* owner, GoodsDocument& order, const RowSet& proposals, int& row)
{
    RowSet& lines = order.lines();
    const LineSettings& settings = order.context().lineSettings;
    // The named object lives until the function returns, so the guard covers the whole loop, an
    // early break included.
    const CalcOffWhileFilling off(order);
    // Falls back to DJ when the setting is blank or names a column the lines do not have.
    QString priceField = settings.JJ_GZFS.trimmed().toUpper();
    if (priceField.isEmpty() || lines.columnIndex(priceField) < 0)
        priceField = QStringLiteral("DJ");
    int taken = 0;
    for (int p = 0; p < proposals.count(); ++p) {
        // A negative result ends the run; lines already filled stay and are counted. Everything
        // below writes at the position row then holds.
        if (LineToFill(order, row) < 0)
            break;
        // Copied under the same name on both sides. DHSL and DHDJ go to differently named fields
        // below, and the generator's own figures are not carried over.
        for (const char* column : {"YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "PZWH", "DWBM", "DWMC", "YXQX",
                                   "JLDW", "MJSL", "CB", "PFJ", "LSJ", "HYJ", "RT"})
            lines.setValue(row, QLatin1String(column), proposals.value(p, QLatin1String(column)));
        const QVariant quantity = proposals.value(p, QStringLiteral("DHSL"));
        lines.setValue(row, QStringLiteral("SL"), quantity);
        // The full quantity starts out as open; SalesModelQuery later subtracts the WDSL of
        // approved orders as goods on the way.
        lines.setValue(row, QStringLiteral("WDSL"), quantity);
        lines.setValue(row, QStringLiteral("ZK"), 100);
        lines.setValue(row, priceField, proposals.value(p, QStringLiteral("DHDJ")));
        // Quantity, discount and price must be in the line by now, because the package and price
        // calculations work on its fields.
        RowSetLineFields line(lines, row);
        bool busy = false;
        SyncPackageQuantity(QStringLiteral("SL"), line, settings.QtyDecimals, busy);
        CalcPurchaseLine(owner, QStringLiteral("JJ"), line, 0, 0, 0, settings);
        ++taken;
    }
    return taken;
}

}  // namespace purchasing
