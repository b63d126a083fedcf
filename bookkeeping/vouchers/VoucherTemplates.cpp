/*
 * Loads, numbers, saves and applies voucher templates, holding no state between calls. Lines hang
 * on their template by its code, so after a rename the code as stored stays the key to them until
 * SaveTemplates moves them. NumberTemplateLines prepares the open lines for that save.
 * EnabledTemplates and ReadTemplate query the database directly and do not look at a row set's
 * pending edits; FillFromTemplate then copies what ReadTemplate returned into a voucher.
 */
#include "VoucherTemplates.h"

#include "db/Db.h"
#include "db/RowSet.h"

namespace vouchers {

namespace {
// Null and blank both come out empty, and codes are compared without surrounding spaces.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
}  // namespace

void OpenTemplates(RowSet& templates)
{
    templates.Open(QStringLiteral("select * from BM_PZMB order by BM"), {}, db::Name("BM_PZMB"));
}

void OpenTemplateLines(RowSet& lines, const QString& code)
{
    lines.Open(QStringLiteral("select * from JZPZ_MB where BM=:bm order by XH"), {{QStringLiteral("bm"), code}},
               db::Name("JZPZ_MB"));
}

void NumberTemplateLines(RowSet& lines, const QString& code)
{
    // From the end, so a removal does not shift the rows still to be visited.
    for (int r = lines.count() - 1; r >= 0; --r)
        if (text(lines.value(r, QStringLiteral("KMBM"))).isEmpty())
            lines.Remove(r);
    for (int r = 0; r < lines.count(); ++r) {
        // Only a differing value is written, so lines already in order gain no change here. With
        // XH 1, 2, 4 left, just the third line is written, as 3.
        if (lines.value(r, QStringLiteral("XH")).toInt() != r + 1 || lines.value(r, QStringLiteral("XH")).isNull())
            lines.setValue(r, QStringLiteral("XH"), r + 1);
        if (text(lines.value(r, QStringLiteral("BM"))) != code)
            lines.setValue(r, QStringLiteral("BM"), code);
    }
}

QString StoredTemplateCode(const RowSet& templates, int row)
{
    return templates.state(row) == RowSet::State::Inserted ? QString()
                                                           : text(templates.originalValue(row, QStringLiteral("BM")));
}

void SaveTemplates(RowSet& templates, RowSet& lines, const QString& linesOf, const QStringList& deletedCodes)
{
    db::Connection& c = templates.connection();
    db::Transaction t(c);
    // Goes by the codes as stored, so it has to run before lines are moved to new codes.
    for (const QString& code : deletedCodes)
        db::exec(c, QStringLiteral("delete from JZPZ_MB where BM=:bm"), {{QStringLiteral("bm"), code}});
    // Before any line is written: a stored code is never typed for another template, so the lines
    // under a stored code are that template's alone.
    for (int r = 0; r < templates.count(); ++r) {
        const QString stored = StoredTemplateCode(templates, r);
        const QString code = text(templates.value(r, QStringLiteral("BM")));
        // Nothing to move for a template not yet stored or one whose code is unchanged. The lines
        // of linesOf are in the open set, where NumberTemplateLines gives them the new code; they
        // are written with that set below. Any other template stored as "01" and now "05" has its
        // lines moved from "01" to "05" here.
        if (stored.isEmpty() || stored == code || stored == linesOf)
            continue;
        db::exec(c, QStringLiteral("update JZPZ_MB set BM=:bm where BM=:stored"),
                 {{QStringLiteral("bm"), code}, {QStringLiteral("stored"), stored}});
    }
    RowSet::ApplyUpdatesTogether({&templates, &lines});
    // Reached only when every step went through; an exception leaves before the commit.
    t.commit();
}

QList<TemplateNode> EnabledTemplates(db::Connection& c)
{
    QList<TemplateNode> out;
    db::Query q(c, QStringLiteral("select BM,MC from BM_PZMB where QY_FLAG=:flag order by BM"));
    q.bind(QStringLiteral("flag"), QStringLiteral("T")).exec();
    while (q.next())
        out.append({text(q.value(0)), text(q.value(1))});
    return out;
}

VoucherTemplate ReadTemplate(db::Connection& c, const QString& code)
{
    VoucherTemplate t;
    t.summary = text(db::scalar(c, QStringLiteral("select ZY from BM_PZMB where BM=:bm"), {{QStringLiteral("bm"), code}}));
    db::Query q(c, QStringLiteral("select KM1BM,KM2BM,KM3BM,KMBM,KMQC,JFJE,DFJE from JZPZ_MB where BM=:bm order by XH"));
    q.bind(QStringLiteral("bm"), code).exec();
    while (q.next())
        t.lines.append({text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)), text(q.value(4)),
                        q.value(5).isNull() ? QVariant() : QVariant(q.value(5).toDouble()),
                        q.value(6).isNull() ? QVariant() : QVariant(q.value(6).toDouble())});
    return t;
}

void FillFromTemplate(RowSet& voucherLines, const VoucherTemplate& t, const std::function<int()>& append)
{
    // The existing lines go even when the template has no lines, which leaves the voucher empty.
    for (int r = voucherLines.count() - 1; r >= 0; --r)
        voucherLines.Remove(r);
    for (const TemplateLine& l : t.lines) {
        const int row = append();
        const auto put = [&](const char* column, const QVariant& v) {
            voucherLines.setValue(row, QLatin1String(column), v);
        };
        // Empty texts are written as null, not as empty strings.
        const auto textOrNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        // The summary belongs to the template's header, so each line receives the same one.
        put("ZY", textOrNull(t.summary));
        put("KM1BM", textOrNull(l.km1));
        put("KM2BM", textOrNull(l.km2));
        put("KM3BM", textOrNull(l.km3));
        put("KMBM", textOrNull(l.kmbm));
        put("KMQC", textOrNull(l.kmqc));
        put("JFJE", l.debit);
        put("DFJE", l.credit);
    }
}

}  // namespace vouchers
