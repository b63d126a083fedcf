/*
 * Builds and opens the queries for choosing a source document that another document refers to. The
 * constructor resolves the requested columns against the source's head table, and the later
 * statements share that fixed select list. A choice is found either through listStatement, with
 * period, department, partner and reference filters, or through numberStatement, by the start of
 * its number; both demand SH "T" and apply department limits. copyMark then tells the caller which
 * document to mark as copied, without writing anything itself.
 */
#include "lists/RefDocumentQuery.h"

#include "session/DMForm.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "report/ReportScope.h"

#include <stdexcept>

// The list is built on the first call and lives as long as the program, so references into it can
// be kept.
const QList<RefSourceInfo>& RefSources()
{
    // In the order of RefSource.
    static const QList<RefSourceInfo> sources{
        {RefSource::DHD, db::Name("DHD_ZB"), QStringLiteral("采购订货单"), db::Name("BMBM"), true, true},
        {RefSource::SHD, db::Name("SHD_ZB"), QStringLiteral("采购收货单"), db::Name("BMBM"), true, true},
        {RefSource::YSD, db::Name("YSD_ZB"), QStringLiteral("采购验收单"), db::Name("BMBM"), true, true},
        {RefSource::RKD, db::Name("RKD_ZB"), QStringLiteral("采购入库单"), db::Name("BMBM"), true, false},
        {RefSource::XDD, db::Name("XDD_ZB"), QStringLiteral("销售订货单"), db::Name("BMBM"), false, false},
        {RefSource::XSD, db::Name("XSD_ZB"), QStringLiteral("销售出库单"), db::Name("BMBM"), false, false},
        {RefSource::BHD, db::Name("BHD_ZB"), QStringLiteral("销售补货单"), db::Name("BMBM"), true, false},
        {RefSource::DBD, db::Name("DBD_ZB"), QStringLiteral("调拨单"), db::Name("DCBMBM"), true, false},
        {RefSource::GSP_YHJH, db::Name("GSP_YHJH_ZB"), QStringLiteral("药品养护计划单"), db::Name("BMBM"), false, false},
        {RefSource::GSP_JCJH, db::Name("GSP_JCJH_ZB"), QStringLiteral("陈列药品检查计划单"), db::Name("BMBM"), false,
         false},
    };
    return sources;
}

// The enum value is used as the index, without a range check. A new source must therefore take the
// same position in the enum and in the list, or later entries would be mixed up.
const RefSourceInfo& RefSourceOf(RefSource source) { return RefSources()[int(source)]; }

namespace {

bool isCostTotal(const QString& field)
{
    return field.compare(QLatin1String("ZJE"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("ZSE"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("ZHJ"), Qt::CaseInsensitive) == 0;
}

}  // namespace

RefDocumentQuery::RefDocumentQuery(TFormDM& dm, RefPickRequest request) : dm_(dm), request_(std::move(request))
{
    const RefSourceInfo& s = source();
    // Refused at once, since listStatement would otherwise leave out the YY test and offer
    // documents without regard to it.
    if (request_.mode == RefPickMode::Unreferenced && !s.copyFlag)
        throw std::invalid_argument("the source keeps no copied flag");
    db::Connection& c = dm_.MainConnection;
    // The columns every list and choice stands on first, then the caller's (each once).
    for (const char* fixed : {"ID", "RQ"})
        selected_ << db::Name::column(c, s.table, QLatin1String(fixed));
    // The results of these calls are dropped: they look up columns that the where clauses use but
    // the select list does not need. DWBM is looked up just when a partner is given, as no
    // statement uses it otherwise.
    db::Name::column(c, s.table, QStringLiteral("SH"));
    db::Name::column(c, s.table, s.deptColumn.text());
    if (!request_.partnerCode.isEmpty())
        db::Name::column(c, s.table, QStringLiteral("DWBM"));
    for (RefColumn column : request_.columns) {
        const db::Name name = db::Name::column(c, s.table, column.field);
        column.field = name.text();
        // For cost totals the HideCost setting replaces the caller's visible flag in both
        // directions.
        if (s.costValued && isCostTotal(column.field))
            column.visible = !dm_.Settings.HideCost;
        // A column asked for twice, or one of the fixed ID and RQ, is selected once but still gets
        // its entry in columns_.
        if (!selected_.contains(name))
            selected_ << name;
        columns_ << column;
    }
}

QString RefDocumentQuery::selectList() const
{
    const db::Dialect& d = dm_.MainConnection.dialect();
    QStringList names;
    for (const db::Name& n : selected_)
        names << n.sql(d);
    return QStringLiteral("select ") + names.join(u',') + QStringLiteral(" from ") + source().table.sql(d);
}

SqlFilter RefDocumentQuery::listStatement(const RefListConditions& k) const
{
    // The period as whole days; "%" (or none) the operator's permitted departments, else the
    // department and those below it.
    report::ReportScope scope;
    scope.from = k.from;
    scope.to = k.to;
    // An empty department leaves the scope's default in place instead of overwriting it with an
    // empty text.
    if (!k.dept.isEmpty())
        scope.department = k.dept;
    report::ScopeColumns columns;
    columns.date = db::Name("RQ");
    columns.department = source().deptColumn;
    const SqlFilter within = scope.condition(dm_, dm_.MainConnection.dialect(), columns);
    SqlFilter f;
    f.sql = selectList() + QStringLiteral(" where SH=:sh");
    f.params.append({QStringLiteral("sh"), QStringLiteral("T")});
    if (!within.isEmpty()) {
        f.sql += QStringLiteral(" and ") + within.sql;
        f.params += within.params;
    }
    if (!request_.partnerCode.isEmpty() && k.limitPartner) {
        f.sql += QStringLiteral(" and DWBM=:dwbm");
        f.params.append({QStringLiteral("dwbm"), request_.partnerCode});
    }
    if (k.unreferencedOnly && source().copyFlag) {
        // A missing YY counts as not yet referenced, like "F". The brackets are needed because
        // "and" binds tighter than "or": without them, rows with YY "F" would pass whatever the
        // department or partner.
        f.sql += QStringLiteral(" and (YY is null or YY=:yy)");
        f.params.append({QStringLiteral("yy"), QStringLiteral("F")});
    }
    // ID settles the order among documents with the same RQ.
    f.sql += QStringLiteral(" order by RQ, ID");
    return f;
}

SqlFilter RefDocumentQuery::numberStatement(const QString& number) const
{
    const db::Dialect& d = dm_.MainConnection.dialect();
    // The number is matched from its start, so typing "A10" finds both "A10" and "A1001".
    const db::TextCondition m = db::MatchText(d, db::Name("ID"), QStringLiteral("id"), number, db::TextMatch::StartsWith);
    SqlFilter f;
    f.sql = selectList() + QStringLiteral(" where ") + m.sql + QStringLiteral(" and SH=:sh");
    f.params = {{m.param, m.value}, {QStringLiteral("sh"), QStringLiteral("T")}};
    // The typed number drops the filters, never the operator's departments.
    const SqlFilter permitted = GetDepartmentFilterSql(dm_, source().deptColumn, QStringLiteral("and"));
    f.sql += permitted.sql + QStringLiteral(" order by ID");
    f.params += permitted.params;
    return f;
}

void RefDocumentQuery::OpenList(RowSet& rows, const RefListConditions& conditions) const
{
    const SqlFilter f = listStatement(conditions);
    rows.Open(f.sql, f.params, source().table);
}

void RefDocumentQuery::OpenNumber(RowSet& rows, const QString& number) const
{
    const SqlFilter f = numberStatement(number);
    rows.Open(f.sql, f.params, source().table);
}

std::optional<RefCopyMark> RefDocumentQuery::copyMark(const QString& chosenId, bool unreferencedTicked) const
{
    // The mode test also guarantees a source that keeps the flag, as the constructor rejects the
    // others for this mode.
    if (request_.mode != RefPickMode::Unreferenced || !unreferencedTicked || chosenId.isEmpty())
        return std::nullopt;
    return RefCopyMark{request_.source, chosenId};
}
