/*
 * Answers the named variables of a printed document as text. Value is the centre: it settles the
 * detail row, then sends a name with a dot to tableReference and any other to fixedVariable, and
 * GetBillPrintValue and Callback wrap it for their callers. No value means the name is not
 * resolved here, while an empty string means it is known but blank or withheld. head and line read
 * the document's rows, and lookups go through the context's connection. FillBillSummary stands
 * apart and writes a header's summary text.
 */
#include "print/BillPrintValues.h"

#include "session/DMForm.h"
#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/AmountInWords.h"
#include "docs/Rounding.h"
#include "print/ReportVariables.h"
#include "ui/GridSetup.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace {

using Params = QList<QPair<QString, QVariant>>;

// What GetBillPrintValue gives for an unresolved name, as distinct from the empty text of a known
// one.
const QString kEmpty = QStringLiteral("empty");

// Null, missing and unreadable values count as 0, so the sums below need no checks of their own.
double numberOf(const QVariant& v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// Columns a print never shows, whatever the template asks for.
bool isSecret(const QString& table, const QString& column)
{
    // Only the column is raised to upper case here; the table has to arrive that way. The two
    // application columns are withheld for every table, the others only for the table named with
    // them.
    const QString c = column.toUpper();
    if (c == QLatin1String("APP_KEY") || c == QLatin1String("APP_SECRET"))
        return true;
    return (table == QLatin1String("BM_YG") && c == QLatin1String("MM")) ||
           (table == QLatin1String("HY_CARD") && c == QLatin1String("MM")) ||
           (table == QLatin1String("GG_XTBL") && c == QLatin1String("ADMINPASSWORD"));
}

// The values read from the header (the name in upper case): without one they print empty rather
// than as a zero total or a lookup of nothing.
bool needsHeader(const QString& name)
{
    static const QStringList fixed = {"PJLX",   "ZQHJ",   "YJHJ", "LSJHJ", "ZK_ADD_TJ", "QZ_ALL", "QZ_PRIOR",
                                      "CZ_ALL", "CZ_PRIOR", "HYKH", "DWLB",  "HYJB",      "KCSL"};
    // YP_PRICE belongs here although a line supplies its drug, because its other key is the
    // header's department. BM_YP and GG_PZ are keyed by the line alone, and GG_XTBL by nothing.
    static const QStringList tables = {"SQL_ZB", "BM_WLDW", "BM_BM", "BM_DCBM", "BM_DRBM", "BM_YG", "CFD_ZB", "YP_PRICE"};
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return fixed.contains(name.trimmed());
    return tables.contains(name.left(dot).trimmed());
}

bool isPlainColumn(const QString& s)
{
    // The column name becomes part of the SQL text, where a bound parameter cannot stand in for an
    // identifier. Quotes, blanks and dots are therefore refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(s).hasMatch();
}

}  // namespace

// The context points at the data module's connection, so dm must outlive whatever is built from
// it.
BillPrintContext BillPrintContextOf(TFormDM& dm)
{
    return BillPrintContext{&dm.MainConnection, dm.Settings.DWJC, dm.OperatorCode, dm.ComputerName,
                            dm.Settings.HideCost};
}

bool IsPrintCostColumn(const QString& column)
{
    // The grids' cost columns, the document lines' price columns and the money of the headers.
    static const QString costs = kCostColumns + QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]") +
                                 QStringLiteral("[ZJE][ZSE][ZHJ][TJE][YJS][XJS][EJS][WJS][ZCE][ZZK]");
    // The brackets force a whole-name match: "JE" is looked for as "[JE]" and is not found inside
    // "[ZJE]".
    return costs.contains(u'[' + column.trimmed() + u']', Qt::CaseInsensitive);
}

report::Dataset PrintDataset(const RowSet& rows, bool hideCost, int onlyRow)
{
    report::Dataset d = report::Dataset::FromRowSet(rows, onlyRow);
    if (!hideCost)
        return d;
    // Runs from right to left because a removal shifts the columns after it. With SL, DJ, JE it
    // removes index 2, then 1, and leaves SL; going upwards, JE would slip into index 1 and be
    // skipped. Each row loses the cell at the same index, so names and values stay aligned, and
    // rows shorter than the column list are tolerated.
    for (int c = int(d.columns.size()) - 1; c >= 0; --c)
        if (IsPrintCostColumn(d.columns[c])) {
            d.columns.removeAt(c);
            for (QVariantList& row : d.rows)
                if (c < row.size())
                    row.removeAt(c);
        }
    return d;
}

QString PrintText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (report::IsNumberValue(value))
        return FloatToGeneralText(value.toDouble());
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(fmt::ShortDate);
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime t = value.toDateTime();
        // A time of exactly midnight is taken as a pure date and printed without the time; 08:30
        // prints both.
        return t.time() == QTime(0, 0) ? t.date().toString(fmt::ShortDate) : t.toString(fmt::LongDate);
    }
    return value.toString();
}

PackageSplit SplitQuantity(double quantity, double perPackage)
{
    // Without a usable package size everything is loose, which also avoids dividing by zero.
    if (perPackage <= 0)
        return {0, quantity};
    // Truncation goes towards zero, so a return splits like a sale: 25 in tens gives 2 and 5, and
    // -25 gives -2 and -5. Rounding down would give -3 and 5.
    const double whole = std::trunc(quantity / perPackage);
    return {whole, quantity - whole * perPackage};
}

// detail may be null for a document without lines. It is kept as a pointer, so the row set must
// live as long as this object.
BillPrintValues::BillPrintValues(BillPrintContext context, const RowSet& header, int headerRow, const RowSet* detail,
                                 QString title, double total)
    : context_(std::move(context)),
      header_(header),
      headerRow_(headerRow),
      detail_(detail),
      title_(std::move(title)),
      total_(total)
{
}

QString BillPrintValues::GetBillPrintValue(const QString& varName, int detailRow) const
{
    return Value(varName, detailRow).value_or(kEmpty);
}

std::optional<QString> BillPrintValues::Value(const QString& varName, int detailRow) const
{
    const QString name = varName.toUpper();
    // Known names get empty text here, so a missing header does not make them look unresolved.
    if (headerRow_ < 0 && needsHeader(name))
        return QString();
    // A row outside the detail falls back to the first line: with 3 lines, row 7 becomes 0. An
    // empty detail gives -1, which the later code reads as no current line.
    if (detail_ && (detailRow < 0 || detailRow >= detail_->count()))
        detailRow = detail_->count() > 0 ? 0 : -1;
    return name.contains(u'.') ? tableReference(name, detailRow) : fixedVariable(name.trimmed(), detailRow);
}

report::VariableCallback BillPrintValues::Callback() const
{
    // The callback captures this object by pointer and must not be used after it is gone. The
    // request's masterRow serves as the detail row.
    return [this](const report::VariableRequest& r) -> std::optional<QVariant> {
        const auto v = Value(r.name, r.masterRow);
        if (!v)
            return std::nullopt;
        return QVariant(*v);
    };
}

QVariant BillPrintValues::head(const QString& column) const
{
    // A missing row or column gives an invalid value, which PrintText turns into empty text and
    // numberOf into 0.
    if (headerRow_ < 0 || headerRow_ >= header_.count() || header_.columnIndex(column) < 0)
        return {};
    return header_.value(headerRow_, column);
}

QVariant BillPrintValues::line(int row, const QString& column) const
{
    // The upper bound is not tested, so callers keep row below count(); Value does that before it
    // passes a row on.
    if (!detail_ || row < 0 || detail_->columnIndex(column) < 0)
        return {};
    return detail_->value(row, column);
}

double BillPrintValues::headNumber(const QString& column) const { return numberOf(head(column)); }
double BillPrintValues::lineNumber(int row, const QString& column) const { return numberOf(line(row, column)); }

QString BillPrintValues::lookup(const QString& sql, const Params& params) const
{
    return PrintLookups::Text(context_.connection, sql, params);
}

namespace PrintLookups {

QString Text(db::Connection* c, const QString& sql, const Params& params)
{
    // Without a connection, or when the query yields null, the text is empty.
    return c ? PrintText(db::scalar(*c, sql, params)) : QString();
}

QString PartnerBalance(db::Connection* c, const QVariant& partner)
{
    return Text(c, QStringLiteral("SELECT WLYE FROM BM_WLDW WHERE BM=:bm"), {{"bm", partner}});
}

QString PartnerCategoryName(db::Connection* c, const QVariant& partner)
{
    return Text(c, QStringLiteral("SELECT L.MC FROM BM_WLDW W, BM_DWLB L WHERE W.LB=L.BM AND W.BM=:bm"),
                {{"bm", partner}});
}

QString MemberLevelName(db::Connection* c, const QVariant& partner)
{
    return Text(c, QStringLiteral("SELECT J.MC FROM BM_WLDW W, BM_HYJB J WHERE W.HYJB=J.BM AND W.BM=:bm"),
                {{"bm", partner}});
}

QString MemberCardNumber(db::Connection* c, const QVariant& partner)
{
    // The ordering keeps the choice stable when a partner has several cards.
    return Text(c, QStringLiteral("SELECT CARD FROM HY_CARD WHERE KHBM=:bm ORDER BY CARD"), {{"bm", partner}});
}

QString StockQuantity(db::Connection* c, const QVariant& dept, const QVariant& warehouse, const QVariant& drug)
{
    // Adds up every stock row of the drug in that department and warehouse. SUM over no rows is
    // NULL, so a drug never stocked there prints blank and not 0.
    return Text(c, QStringLiteral("SELECT SUM(KCSL) FROM KC_KCDTB WHERE BMBM=:bmbm AND CKBM=:ckbm AND YPBM=:ypbm"),
                {{"bmbm", dept}, {"ckbm", warehouse}, {"ypbm", drug}});
}

}  // namespace PrintLookups

PackageSplit BillPrintValues::SplitPackageQuantity(int row) const
{
    // Queries the drug's package size on each call. An unknown drug or an empty MJSL counts as 0,
    // and SplitQuantity then puts the whole quantity in the loose part.
    const double perPackage = numberOf(
        QVariant(lookup(QStringLiteral("SELECT MJSL FROM BM_YP WHERE BM=:bm"), {{"bm", line(row, "YPBM")}})));
    return SplitQuantity(lineNumber(row, QStringLiteral("SL")), perPackage);
}

// Tested in order: withheld names first, then those served by the context, title, total and
// header, and last those that need a current line. name must already be trimmed and in upper case.
std::optional<QString> BillPrintValues::fixedVariable(const QString& name, int row) const
{
    const auto general = [](double v) { return FloatToGeneralText(v); };
    const QVariant partner = head(QStringLiteral("DWBM"));
    const bool lines = detail_ != nullptr && row >= 0;

    // Totals, amounts and the partner's balance, which the document's window does not show either.
    static const QStringList costNames = {"DXJE", "DX",        "ZQHJ",   "YJHJ",     "LSJHJ",
                                          "ZK_ADD_TJ", "QZ_ALL", "QZ_PRIOR", "HY_ZKL", "HY_ZKE"};
    // Comes before every calculation, so a withheld name costs no query. It returns empty text,
    // since no value would print as "empty".
    if (context_.hideCost && costNames.contains(name))
        return QString();

    if (name == QLatin1String("TITLE"))
        return context_.companyShortName + title_;
    if (name == QLatin1String("DXJE"))
        return AmountInWordsTotalLine(total_);
    if (name == QLatin1String("DX"))
        return AmountInChineseWords(total_);
    if (name == QLatin1String("JQH"))
        return context_.computerName;
    if (name == QLatin1String("NOW"))
        return PrintText(QDateTime::currentDateTime());
    if (name == QLatin1String("CZYBM"))
        return context_.operatorCode;
    // A detail with no rows prints 0; only a document without a detail leaves the name unresolved.
    if (name == QLatin1String("RECORDCOUNT"))
        return detail_ ? std::optional(QString::number(detail_->count())) : std::nullopt;
    if (name == QLatin1String("PJLX")) {
        // A missing or null PJLX reads as 0 and prints 收据. Codes outside 0 to 2 leave the name
        // unresolved.
        switch (int(headNumber(QStringLiteral("PJLX")))) {
        case 0: return QStringLiteral("收据");
        case 1: return QStringLiteral("普通发票");
        case 2: return QStringLiteral("增值税发票");
        default: return std::nullopt;
        }
    }
    if (name == QLatin1String("ZQHJ") || name == QLatin1String("YJHJ"))
        return general(headNumber("ZHJ") + headNumber("ZZK"));
    // With ZHJ 100, ZSE 13 and YHE 5 this prints 92.
    if (name == QLatin1String("LSJHJ"))
        return general(headNumber("ZHJ") - headNumber("ZSE") + headNumber("YHE"));
    if (name == QLatin1String("ZK_ADD_TJ"))
        return general(headNumber("ZZK") + headNumber("TJE"));
    // The balance is read as it stands at printing, and QZ_PRIOR takes this document's WJS off it:
    // 500 with a WJS of 120 gives 380. A reprint after further movements therefore starts from the
    // newer balance.
    if (name == QLatin1String("QZ_ALL") || name == QLatin1String("QZ_PRIOR")) {
        const QString balance = PrintLookups::PartnerBalance(context_.connection, partner);
        if (name == QLatin1String("QZ_ALL"))
            return balance;
        return general(numberOf(balance) - headNumber("WJS"));
    }
    // The same pattern for the card balance, with HJ as the amount taken off.
    if (name == QLatin1String("CZ_ALL") || name == QLatin1String("CZ_PRIOR")) {
        const QString balance = lookup(QStringLiteral("SELECT CARD_YE FROM BM_WLDW WHERE BM=:bm"), {{"bm", partner}});
        if (name == QLatin1String("CZ_ALL"))
            return balance;
        return general(numberOf(balance) - headNumber("HJ"));
    }
    if (name == QLatin1String("HYKH"))
        return PrintLookups::MemberCardNumber(context_.connection, partner);
    if (name == QLatin1String("DWLB"))
        return PrintLookups::PartnerCategoryName(context_.connection, partner);
    if (name == QLatin1String("HYJB"))
        return PrintLookups::MemberLevelName(context_.connection, partner);

    // The rest reads the current line.
    static const QStringList lineNames = {"PMGG",   "YXQZ",    "HY_ZKL",  "HY_ZKE", "KCSL",
                                          "BZSL_JS", "BZSL_SS", "BZSL_DW", "BZSLHJ"};
    // Stops both unknown names and line names without a current line, so all the code below may
    // rely on a valid row.
    if (!lineNames.contains(name) || !lines)
        return std::nullopt;
    if (name == QLatin1String("PMGG"))
        return PrintText(line(row, "YPMC")) + PrintText(line(row, "YPGG"));
    if (name == QLatin1String("YXQZ")) {
        // Zero days, which is also what a missing or null YXQX gives, prints 长期. A negative value
        // leaves the name unresolved, and only a positive one prints the date in YXQZ.
        const int days = int(lineNumber(row, "YXQX"));
        if (days == 0)
            return QStringLiteral("长期");
        if (days < 0)
            return std::nullopt;
        return db::toDateTime(line(row, "YXQZ")).date().toString(fmt::ShortDate);
    }
    if (name == QLatin1String("HY_ZKL")) {
        // The price as a percentage of retail: 9 against 12 gives 75. Without a positive retail
        // price there is nothing to divide by, and the line's own ZK is printed.
        const double retail = lineNumber(row, "DJ_LSJ");
        if (retail > 0)
            return general(RoundChecked(nullptr, 4, QString(), lineNumber(row, "DJ") / retail * 100));
        return PrintText(line(row, "ZK"));
    }
    // What the line would cost at retail less what it does cost: 3 at 12 with a JE of 30 gives 6.
    if (name == QLatin1String("HY_ZKE"))
        return general(RoundChecked(nullptr, 2, QString(), lineNumber(row, "SL") * lineNumber(row, "DJ_LSJ")) -
                       lineNumber(row, "JE"));
    // The department comes from the header, the warehouse and the drug from the line.
    if (name == QLatin1String("KCSL"))
        return PrintLookups::StockQuantity(context_.connection, head("BMBM"), line(row, "CKBM"), line(row, "YPBM"));
    if (name == QLatin1String("BZSLHJ")) {
        // Every line, each with its own package size; the caller's current line is not moved.
        double whole = 0, loose = 0;
        // Loose amounts are added as they are and never made up into packages, because package
        // sizes differ between lines: 7 and 8 loose give 15, even with packs of ten. Each line
        // costs one query.
        for (int r = 0; r < detail_->count(); ++r) {
            const PackageSplit s = SplitPackageQuantity(r);
            whole += s.whole;
            loose += s.loose;
        }
        return QStringLiteral("整件数合计:") + general(whole) + QStringLiteral("  散装数合计:") + general(loose);
    }
    // Only the three BZSL names for a single line get this far. The last return is BZSL_DW, for
    // example 2件5盒 for 25 in tens with the unit 盒.
    const PackageSplit split = SplitPackageQuantity(row);
    if (name == QLatin1String("BZSL_JS"))
        return general(split.whole);
    if (name == QLatin1String("BZSL_SS"))
        return general(split.loose);
    return general(split.whole) + QStringLiteral("件") + general(split.loose) + PrintText(line(row, "JLDW"));
}

// Resolves a reference in stages: the column's form, the withheld costs, the document's own row
// sets, and finally one query on the table, keyed by a value of the document.
std::optional<QString> BillPrintValues::tableReference(const QString& name, int row) const
{
    // table."COLUMN": the column without its two quotes.
    const qsizetype dot = name.indexOf(u'.');
    const QString table = name.left(dot).trimmed();
    QString column = name.mid(dot + 1);
    // Cuts the first and last character whatever they are, so the reference has to carry its
    // quotes: BM_BM."MC" gives MC. Anything too short becomes empty and fails the next test.
    column = column.size() >= 2 ? column.mid(1, column.size() - 2).trimmed() : QString();
    if (!isPlainColumn(column))
        return std::nullopt;

    // Placed ahead of the SQL_MX and SQL_ZB branches, so a withheld cost prints blank there too
    // and is not reported as unresolved.
    if (context_.hideCost && (table == QLatin1String("SQL_MX") || table == QLatin1String("SQL_ZB") ||
                              table == QLatin1String("BM_YP")) && IsPrintCostColumn(column))
        return QString();
    if (context_.hideCost && table == QLatin1String("BM_WLDW") &&
        QStringList({"WLYE", "YUFYE", "YINFYE", "YINSYE"}).contains(column.toUpper()))
        return QString();
    // Line columns are not answered here; no value leaves them to the caller.
    if (table == QLatin1String("SQL_MX"))
        return std::nullopt;
    if (table == QLatin1String("SQL_ZB")) {
        // A column the header lacks is unresolved, while one that exists but is null prints blank.
        if (header_.columnIndex(column) < 0)
            return std::nullopt;
        return PrintText(head(column));
    }

    // Which table, keyed by which of the document's values.
    struct Source {
        const char* table;
        // Null means the table is read without a WHERE clause, as for GG_XTBL.
        const char* keyColumn;
        QVariant key;
    };
    std::optional<Source> source;
    const auto lineValue = [&](const char* c) { return detail_ && row >= 0 ? line(row, c) : QVariant(); };
    // BM_DCBM and BM_DRBM are not tables of their own: both read BM_BM, each through a different
    // department field of the header.
    if (table == QLatin1String("BM_WLDW"))
        source = Source{"BM_WLDW", "BM", head("DWBM")};
    else if (table == QLatin1String("BM_BM"))
        source = Source{"BM_BM", "BM", head("BMBM")};
    else if (table == QLatin1String("BM_DCBM"))
        source = Source{"BM_BM", "BM", head("DCBMBM")};
    else if (table == QLatin1String("BM_DRBM"))
        source = Source{"BM_BM", "BM", head("DRBMBM")};
    else if (table == QLatin1String("BM_YG"))
        source = Source{"BM_YG", "BM", head("JBRBM")};
    else if (table == QLatin1String("CFD_ZB"))
        source = Source{"CFD_ZB", "ID", head("ID_CFD")};
    else if (table == QLatin1String("GG_XTBL"))
        source = Source{"GG_XTBL", nullptr, {}};
    else if (table == QLatin1String("GG_PZ")) {
        // The format of the kind a line refers to (a receipt's or payment's source document).
        if (!detail_ || row < 0)
            return std::nullopt;
        source = Source{"GG_PZ", "ShortName", lineValue("DJLX")};
    }
    else if (table == QLatin1String("BM_YP") || table == QLatin1String("YP_PRICE")) {
        if (!detail_ || row < 0)
            return std::nullopt;
        // The key column given here is not used for these two tables; their conditions are written
        // out where the SQL is built.
        source = Source{table == QLatin1String("BM_YP") ? "BM_YP" : "YP_PRICE", "YPBM", lineValue("YPBM")};
    }
    if (!source)
        return std::nullopt;
    // Tests the real table name, not the alias used in the template. A withheld column and a
    // missing connection both print blank.
    if (!context_.connection || isSecret(QString::fromLatin1(source->table), column))
        return QString();

    db::Connection& c = *context_.connection;
    try {
        // Table and column go into the statement as identifiers looked up in the catalogue, and
        // only the key is bound as a parameter. The column is resolved against t, so the table
        // must come first.
        const db::Name t = db::Name::table(c, QString::fromLatin1(source->table));
        const db::Name col = db::Name::column(c, t, column);
        const db::Dialect& d = c.dialect();
        QString sql = QStringLiteral("SELECT ") + col.sql(d) + QStringLiteral(" FROM ") + t.sql(d);
        Params params;
        if (table == QLatin1String("YP_PRICE")) {
            // Prices are looked up per department and drug, so this condition needs one key from
            // the header and one from the line.
            sql += QStringLiteral(" WHERE BMBM=:bmbm AND YPBM=:ypbm");
            params = {{"bmbm", head("BMBM")}, {"ypbm", source->key}};
        } else if (table == QLatin1String("BM_YP")) {
            sql += QStringLiteral(" WHERE BM=:key");
            params = {{"key", source->key}};
        } else if (source->keyColumn) {
            sql += QStringLiteral(" WHERE ") + QString::fromLatin1(source->keyColumn) + QStringLiteral("=:key");
            params = {{"key", source->key}};
        }
        // The query runs inside the try as well, so a database error during it also prints blank
        // and does not stop the print.
        return lookup(sql, params);
    } catch (const db::DbError&) {
        // Not a table or column of this set's catalogue.
        return QString();
    }
}

QStringList BillPrintVariableNames()
{
    // Has to stay in step with the names fixedVariable answers: one added there is registered only
    // when it is listed here too. A name that reads the header also belongs in needsHeader.
    return {"TITLE",  "DXJE",   "DX",     "JQH",    "NOW",       "CZYBM",   "RECORDCOUNT", "PJLX",
            "PMGG",   "YXQZ",   "ZQHJ",   "YJHJ",   "LSJHJ",     "ZK_ADD_TJ", "HY_ZKL",    "HY_ZKE",
            "QZ_ALL", "QZ_PRIOR", "CZ_ALL", "CZ_PRIOR", "HYKH",    "DWLB",    "HYJB",        "KCSL",
            "BZSL_JS", "BZSL_SS", "BZSL_DW", "BZSLHJ"};
}

void RegisterBillPrintVariables()
{
    report::RegisterVariables(QStringLiteral("单据"), BillPrintVariableNames());
}

bool FillBillSummary(db::Connection& c, const QString& billType, RowSet& header, int row, const QString& partnerName)
{
    // Finds the format whose ShortName begins with billType. Several may match, and the ordering
    // by ID with a limit of one settles which is used.
    const db::TextCondition m = db::MatchText(c.dialect(), "ShortName", "kind", billType, db::TextMatch::StartsWith);
    const QVariant fullName = db::scalar(
        c, QStringLiteral("SELECT FullName FROM GG_PZ WHERE ") + m.sql + QStringLiteral(" ORDER BY ID") +
               c.dialect().limit(1),
        {{m.param, m.value}});
    // Without a match the header is left untouched and the caller gets false.
    if (!fullName.isValid())
        return false;
    // Removes every 单 in the name, not just a final one: 销售单 with partner 甲 gives 销售[甲].
    const QString name = fullName.toString().remove(QStringLiteral("单"));
    QString summary = partnerName.isEmpty() ? name : name + u'[' + partnerName + u']';
    // A long name is cut to the column rather than fail the save.
    const int at = header.columnIndex(QStringLiteral("ZY"));
    // KD serves as the column's width in characters, and 0 or less means no cut. The cut ignores
    // the bracket: with a width of 6, 销售[甲药店] loses its closing one.
    if (at >= 0 && header.columns()[at].KD > 0)
        summary.truncate(header.columns()[at].KD);
    header.setValue(row, QStringLiteral("ZY"), summary);
    return true;
}
