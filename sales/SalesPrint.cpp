/*
 * Answers what the printing of a sales document asks for: fixed facts chosen by the kind string,
 * and named variables worked out from the document's rows. SalesPrintValues::Value tests the names
 * in a fixed order and returns nullopt for a name it leaves to the shared values. The category
 * sums and top-level categories are worked out at first use and kept in mutable members, so one
 * object suits one print of unchanged rows. Amounts are added in FixedSum, and money rounds them
 * to 2 decimals or blanks them when costs are hidden.
 */
#include "SalesPrint.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "devices/Tickets.h"
#include "docs/Rounding.h"
#include "print/BillPrintValues.h"

#include <QStringEncoder>
#include <algorithm>

namespace sales {

namespace {

QString trimmed(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Only a leading T or Y, in either case, counts as set; null, blank and "1" are false.
bool flag(const QVariant& v)
{
    const QString t = trimmed(v);
    return t.startsWith(u'T', Qt::CaseInsensitive) || t.startsWith(u'Y', Qt::CaseInsensitive);
}

// With skipEmptyCode the rows without a medicine code are left out. A null amount adds 0.
double sumOf(const RowSet& rows, const QString& column, bool skipEmptyCode = false)
{
    FixedSum sum(kAmountScale);
    for (int r = 0; r < rows.count(); ++r)
        if (!skipEmptyCode || !trimmed(rows.value(r, QStringLiteral("YPBM"))).isEmpty())
            sum += rows.value(r, column).toDouble();
    return sum.value();
}

// Width in GBK bytes, where a Chinese character takes two: "西药" gives 4, "AB" gives 2.
// QString::size would give 2 for both and the amount column would not line up.
int gbkLength(const QString& text)
{
    QStringEncoder gbk("GBK");
    return int(QByteArray(gbk.encode(text)).size());
}

}  // namespace

// A kind other than the four is not refused: it gets the same answers as XDD, with page variables
// and no format needed.
SalesPrintKind PrintKindOf(const QString& kind)
{
    SalesPrintKind k;
    const bool note = kind == QLatin1String("XSD");
    const bool ret = kind == QLatin1String("XTD");
    k.needsFormat = note || ret;
    k.tickets = note || ret;
    k.ownCopies = note;
    k.pageVariables = kind != QLatin1String("BHD");
    k.doneAfterPreview = note || ret;
    return k;
}

QString SalesPrintTitle(const QString& kind)
{
    if (kind == QLatin1String("XSD"))
        return QStringLiteral("销售出库单");
    if (kind == QLatin1String("XTD"))
        return QStringLiteral("销售退货单");
    if (kind == QLatin1String("XDD"))
        return QStringLiteral("销售订货单");
    return QStringLiteral("销售补货单");
}

double SalesPrintTotal(const QString& kind, const RowSet& header, const RowSet& lines)
{
    if (kind == QLatin1String("XDD"))
        return sumOf(lines, QStringLiteral("HJ"));
    if (kind == QLatin1String("BHD"))
        return sumOf(lines, QStringLiteral("JE"));
    // Note and return print the total stored in the header rather than adding up the lines;
    // without a header row it is 0.
    return header.count() > 0 ? header.value(0, QStringLiteral("YJS")).toDouble() : 0;
}

QList<MedicineCategory> TopLevelCategories(db::Connection& c)
{
    QList<MedicineCategory> tops;
    db::Query q(c, QStringLiteral("SELECT BM, MC FROM BM_YPLB WHERE FL=:fl ORDER BY BM"));
    q.bind(QStringLiteral("fl"), QStringLiteral("*")).exec();
    while (q.next())
        tops.append({trimmed(q.value(0)), trimmed(q.value(1))});
    return tops;
}

QList<int> LinesOfCategory(const RowSet& lines, const QString& categoryCode)
{
    QList<int> rows;
    // Every string starts with the empty string, so without this test an empty code would take all
    // the lines.
    if (categoryCode.isEmpty())
        return rows;
    for (int r = 0; r < lines.count(); ++r)
        if (trimmed(lines.value(r, QStringLiteral("YPBM"))).startsWith(categoryCode))
            rows << r;
    return rows;
}

QString CategoryListText(const QString& name, const QList<MedicineCategory>& tops,
                         const QList<std::pair<QString, double>>& sums, const QString& lineBreak)
{
    const bool amounts = name.endsWith(QLatin1String("#JE"));
    const bool lineEach = name.endsWith(QLatin1String("#HH"));
    int width = 0;
    // The width covers all top-level names, also those without a sum, so the padding does not
    // depend on which categories were sold.
    for (const MedicineCategory& t : tops)
        width = std::max(width, gbkLength(t.name));
    QString text;
    for (const MedicineCategory& t : tops)
        for (const auto& [lb, sum] : sums) {
            // A category prints once for each matching sum: code "1" with sums for "101" and "102"
            // gives its name twice, and without a match it gives nothing. A sum with an empty LB
            // matches no category and is not listed.
            if (t.code.isEmpty() || !lb.startsWith(t.code))
                continue;
            if (amounts) {
                text += PadText(t.name, width, QStringLiteral("L")) + u' ' + QString::asprintf("%12.2f", sum) + lineBreak;
            } else {
                text += QString(t.name).remove(u' ') + u' ';
                if (lineEach)
                    text += lineBreak;
            }
        }
    return text;
}

SalesPrintValues::SalesPrintValues(SalesPrintState state) : s_(std::move(state)) {}

// A hidden amount is an answered empty string, not nullopt, so the name is not passed on to the
// shared values.
QVariant SalesPrintValues::money(double amount) const
{
    if (s_.hideCost)
        return QString();
    return RoundChecked(nullptr, 2, QString(), amount);
}

// The column may come straight from a name in the print format, so a missing row set, row or
// column yields empty text before anything is read.
QString SalesPrintValues::text(const RowSet* rows, int row, const QString& column) const
{
    if (!rows || row < 0 || row >= rows->count() || rows->columnIndex(column) < 0)
        return {};
    return PrintText(rows->value(row, column));
}

// The result is kept, so lines changed after the first call are not seen. Without a connection or
// lines the kept list is empty.
const QList<std::pair<QString, double>>& SalesPrintValues::categorySums() const
{
    if (sums_)
        return *sums_;
    sums_.emplace();
    if (!s_.connection || !s_.lines)
        return *sums_;
    const RowSet& lines = *s_.lines;
    // Each medicine's category once, then the lines' HJ by category.
    QHash<QString, QString> categoryOf;
    for (int r = 0; r < lines.count(); ++r) {
        const QString code = trimmed(lines.value(r, QStringLiteral("YPBM")));
        // One query per different medicine: a code on three lines is looked up once.
        if (code.isEmpty() || categoryOf.contains(code))
            continue;
        categoryOf.insert(code, trimmed(db::scalar(*s_.connection, QStringLiteral("SELECT LB FROM BM_YP WHERE BM=:bm"),
                                                   {{QStringLiteral("bm"), code}})));
    }
    QList<std::pair<QString, FixedSum>> sums;
    for (int r = 0; r < lines.count(); ++r) {
        const QString code = trimmed(lines.value(r, QStringLiteral("YPBM")));
        if (code.isEmpty())
            continue;
        // Medicines whose LB is null share the group with the empty name.
        const QString lb = categoryOf.value(code);
        // A linear search keeps the groups in the order first met, which a hash would lose.
        auto it = std::find_if(sums.begin(), sums.end(), [&lb](const auto& s) { return s.first == lb; });
        if (it == sums.end())
            it = sums.insert(sums.end(), {lb, FixedSum(kAmountScale)});
        it->second += lines.value(r, QStringLiteral("HJ")).toDouble();
    }
    for (const auto& [lb, sum] : sums)
        sums_->append({lb, sum.value()});
    return *sums_;
}

std::optional<QVariant> SalesPrintValues::Value(const QString& name, int line) const
{
    const bool note = s_.kind == QLatin1String("XSD");
    const bool ret = s_.kind == QLatin1String("XTD");
    if (!note && !ret)
        return std::nullopt;
    if (name == QLatin1String("HYKH")) {
        // A card typed in the window goes before the one looked up by the header's DWBM; without a
        // header row the lookup gets a null value.
        if (!s_.cardNumber.trimmed().isEmpty())
            return s_.cardNumber.trimmed();
        return PrintLookups::MemberCardNumber(s_.connection, s_.header && s_.header->count() > 0
                                                                 ? s_.header->value(0, QStringLiteral("DWBM"))
                                                                 : QVariant());
    }
    // On a return "YB#FL" is read as column FL of the insurance record; on a note it passes this
    // test and is answered further down from the catalogue.
    if (name.startsWith(QLatin1String("YB#")) && (ret || name != QLatin1String("YB#FL"))) {
        // A field of the insurance settlement record; only a column the record has.
        return text(s_.insurance, 0, name.mid(3));
    }
    // The names below are answered for a note only, and only when it has lines.
    if (!note || !s_.lines)
        return std::nullopt;
    const RowSet& lines = *s_.lines;
    // BDZ adds the JE of lines whose DZ is not set, KDZ is the remainder. With JE 30 on a DZ line
    // and 20 on another, BDZ is 20 and KDZ 50 - 20 = 30.
    if (name == QLatin1String("BDZ") || name == QLatin1String("KDZ")) {
        FixedSum fixed(kAmountScale);
        for (int r = 0; r < lines.count(); ++r)
            if (!trimmed(lines.value(r, QStringLiteral("YPBM"))).isEmpty() && !flag(lines.value(r, QStringLiteral("DZ"))))
                fixed += lines.value(r, QStringLiteral("JE")).toDouble();
        if (name == QLatin1String("BDZ"))
            return money(fixed.value());
        FixedSum rest(kAmountScale);
        // Uncoded lines are skipped here as in the loop above; otherwise their JE would end up in
        // KDZ.
        rest += sumOf(lines, QStringLiteral("JE"), true);
        rest -= fixed.value();
        return money(rest.value());
    }
    if (name.startsWith(QLatin1String("SFXM"))) {
        if (!tops_)
            tops_ = s_.connection ? TopLevelCategories(*s_.connection) : QList<MedicineCategory>();
        // Only the "#JE" form shows amounts; the other forms list names and still print when costs
        // are hidden.
        if (s_.hideCost && name.endsWith(QLatin1String("#JE")))
            return QString();
        return CategoryListText(name, *tops_, categorySums(), s_.lineBreak);
    }
    // The code is matched as a prefix: "HJ#1" adds the sums of "101" and "102", and a bare "HJ#"
    // adds all of them.
    if (name.startsWith(QLatin1String("HJ#"))) {
        const QString code = name.mid(3);
        FixedSum sum(kAmountScale);
        for (const auto& [lb, amount] : categorySums())
            if (lb.startsWith(code))
                sum += amount;
        return money(sum.value());
    }
    // Gives the JSJE of the first payment row with this BM, or 0 when the method was not used or
    // there are no payment rows.
    if (name.startsWith(QLatin1String("JSFS#"))) {
        const QString method = name.mid(5);
        const RowSet* pay = s_.settlement;
        for (int r = 0; pay && r < pay->count(); ++r)
            if (trimmed(pay->value(r, QStringLiteral("BM"))).compare(method, Qt::CaseInsensitive) == 0)
                return money(pay->value(r, QStringLiteral("JSJE")).toDouble());
        return money(0);
    }
    if (name == QLatin1String("YB#FL")) {
        // The insurance class of the line's medicine, from the catalogue's table when the set has it.
        if (!s_.connection || line < 0 || line >= lines.count())
            return QString();
        db::Connection& c = *s_.connection;
        QString sql;
        // Table and column names cannot be bound, so they go through db::Name, which throws
        // DbError when the set lacks them; the medicine code itself is bound.
        try {
            const db::Name t = db::Name::table(c, QStringLiteral("YB_YPXX"));
            const db::Name type = db::Name::column(c, t, QStringLiteral("YbType"));
            const db::Name code = db::Name::column(c, t, QStringLiteral("YdCode"));
            const db::Dialect& d = c.dialect();
            sql = QStringLiteral("SELECT ") + type.sql(d) + QStringLiteral(" FROM ") + t.sql(d) + QStringLiteral(" WHERE ") +
                  code.sql(d) + QStringLiteral("=:code");
        } catch (const db::DbError&) {
            return QString();  // the set has no insurance catalogue
        }
        return PrintText(db::scalar(c, sql, {{QStringLiteral("code"), lines.value(line, QStringLiteral("YPBM"))}}));
    }
    return std::nullopt;
}

}  // namespace sales
