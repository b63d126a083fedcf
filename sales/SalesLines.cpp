/*
 * Carries an edit of one line field through to the line's amounts and the document's totals.
 * SalesLineCalculation picks a branch by the kind's code, runs calculator and package conversion
 * in the order the edited field needs, and calls Totals last, so that it sees finished lines.
 * RecalculateDoses goes round those branches and rewrites quantity and amounts of the whole
 * document itself. The calcEnabled flag links the two: the first tests it, the second holds it off
 * while it writes.
 */
#include "SalesLines.h"

#include "GoodsDocument.h"

#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "db/RowSet.h"

#include <QSet>
#include <algorithm>

namespace sales {

namespace {

// These fields share one path, calculator and then totals, without a package conversion. Quantity,
// package and points fields stay out because the branches test them by name.
bool isPriceField(const QString& f)
{
    static const QSet<QString> fields{"YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "RT", "JE", "SE", "HJ"};
    return fields.contains(f);
}

}  // namespace

// A count below 1 is raised as well: FS 0.5 gives 1, FS 7 gives 7.
double DocumentDoses(const GoodsDocument& doc)
{
    // A kind without doses reads none: 1.
    return std::max(1.0, doc.headerValue(QStringLiteral("FS")).toDouble());
}

void SalesLineCalculation(GoodsDocument& doc, int row, const QString& field, QWidget* owner)
{
    const QString& k = doc.kind().K;
    const LineSettings& settings = doc.context().lineSettings;
    RowSetLineFields line(doc.lines(), row);
    // A reference, not a copy: the tests after a calculator call read the document's flag as it
    // stands then.
    bool& guard = doc.calcEnabled;
    bool busy = false;
    if (k == QLatin1String("BHD")) {
        if (field == QLatin1String("SL") || field == QLatin1String("DJ")) {
            if (guard)
                SyncPackageQuantity(QStringLiteral("SL"), line, settings.QtyDecimals, busy);
            // The amount follows the quantity and price even while the guard is off.
            line.set(QStringLiteral("JE"), RoundAmountChecked(owner, QStringLiteral("金额"), line.get("SL") * line.get("DJ")));
            if (guard)
                doc.Totals(owner, row);
        } else if ((field == QLatin1String("JS") || field == QLatin1String("SS")) && guard) {
            // SL has to come from the packages first; computed earlier, JE would still hold the
            // old quantity.
            SyncPackageQuantity(field, line, settings.QtyDecimals, busy);
            line.set(QStringLiteral("JE"), RoundAmountChecked(owner, QStringLiteral("金额"), line.get("SL") * line.get("DJ")));
            doc.Totals(owner, row);
        } else if (field == QLatin1String("JE") && guard) {
            // A typed amount stays and DJ is not derived back from it. With SL 10 and DJ 2, a
            // typed 19 lasts until the next edit of SL or DJ makes it 20.
            doc.Totals(owner, row);
        }
        return;
    }
    if (k == QLatin1String("XDD")) {
        if (field == QLatin1String("SL") || field == QLatin1String("ZP")) {
            CalcSaleLine(owner, QStringLiteral("SL_XD"), line, guard, 0, settings);
            if (guard) {
                SyncPackageQuantity(QStringLiteral("SL"), line, settings.QtyDecimals, busy);
                doc.Totals(owner, row);
            }
        } else if ((field == QLatin1String("JS") || field == QLatin1String("SS")) && guard) {
            SyncPackageQuantity(field, line, settings.QtyDecimals, busy);
            // The quantity the packages make runs the quantity's row.
            CalcSaleLine(owner, QStringLiteral("SL_XD"), line, guard, 0, settings);
            doc.Totals(owner, row);
        } else if (isPriceField(field)) {
            CalcSaleLine(owner, field, line, guard, 0, settings);
            if (guard)
                doc.Totals(owner, row);
        }
        return;
    }
    // The delivery note and the return.
    const double doses = DocumentDoses(doc);
    // XS is the quantity entered here; an edit of SL itself matches no branch and recomputes
    // nothing.
    if (field == QLatin1String("XS") || field == QLatin1String("ZP")) {
        CalcSaleLine(owner, QStringLiteral("XS"), line, guard, doses, settings);
        if (guard) {
            SyncPackageQuantityByDoses(QStringLiteral("XS"), line, doses, settings.QtyDecimals, busy);
            doc.Totals(owner, row);
        }
    } else if ((field == QLatin1String("JS") || field == QLatin1String("SS")) && guard) {
        SyncPackageQuantityByDoses(field, line, doses, settings.QtyDecimals, busy);
        // The quantity the packages make runs the quantity's row.
        CalcSaleLine(owner, QStringLiteral("XS"), line, guard, doses, settings);
        doc.Totals(owner, row);
    } else if (isPriceField(field)) {
        CalcSaleLine(owner, field, line, guard, 0, settings);
        if (guard)
            doc.Totals(owner, row);
    } else if (field == QLatin1String("JF") && guard) {
        doc.Totals(owner, row);
    }
}

// Each step uses the rounded result before it, so HJ agrees with the stored JE and SE. XS 1.5, 7
// doses, DJ 2 and RT 10 give SL 10.5, JE 21, SE 2.1, HJ 23.1. The doses are used as passed,
// without the floor of DocumentDoses.
void RecalculateDoses(GoodsDocument& doc, double doses, QWidget* owner)
{
    RowSet& lines = doc.lines();
    if (lines.count() == 0)
        return;
    const LineSettings& s = doc.context().lineSettings;
    const bool guard = doc.calcEnabled;
    doc.calcEnabled = false;
    for (int r = 0; r < lines.count(); ++r) {
        RowSetLineFields line(lines, r);
        const double sl = RoundChecked(owner, s.QtyDecimals, QStringLiteral("实际数量(数量×付数)"), line.get("XS") * doses);
        const double je = RoundChecked(owner, s.AmountDecimals, QStringLiteral("金额"), sl * line.get("DJ"));
        const double se = RoundAmountChecked(owner, QStringLiteral("税额"), je * line.get("RT") / 100);
        line.set(QStringLiteral("SL"), sl);
        line.set(QStringLiteral("JE"), je);
        line.set(QStringLiteral("SE"), se);
        line.set(QStringLiteral("HJ"), RoundAmountChecked(owner, QStringLiteral("价税合计"), je + se));
    }
    // Puts back the caller's state rather than true, so a caller already filling fields with the
    // guard off keeps it off.
    doc.calcEnabled = guard;
}

QString QuantityCaption(double doses)
{
    if (doses == 1)
        return QStringLiteral("数量");
    // The 'g' format drops trailing zeros: 7 shows as 7付, 2.5 as 2.5付.
    return QStringLiteral("数量\r(") + QString::number(doses, 'g', 15) + QStringLiteral("付)");
}

}  // namespace sales
