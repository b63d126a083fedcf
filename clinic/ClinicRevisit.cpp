/*
 * Fills a prescription from an earlier stored one, either the patient's latest approved one or a
 * given number. Both entry points read the source header and lines from the database, copy a
 * chosen set of header columns and replace the document's lines. The changes are made only in the
 * open document; saving is left to the caller.
 */
#include "ClinicRevisit.h"

#include "GoodsDocument.h"

#include "db/Db.h"
#include "db/RowSet.h"

namespace clinic {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// An empty map means there is no such prescription. Keys are upper-cased because column names may
// come back in another case, and copyHeader looks them up in capitals.
QVariantMap storedHeader(db::Connection& c, const QString& id)
{
    RowSet h(c);
    h.Open(QStringLiteral("select BM, XM, XB, SR, NL, DZ, DH, JBBM, ZDJG, BZ from CFD_ZB where ID=:id"),
           {{QStringLiteral("id"), id}});
    QVariantMap out;
    if (h.count() == 0)
        return out;
    for (int i = 0; i < h.columns().size(); ++i)
        out.insert(h.columns()[i].name.toUpper(), h.value(0, i));
    return out;
}

void copyHeader(GoodsDocument& d, const QVariantMap& from, const QStringList& columns)
{
    for (const QString& c : columns)
        d.setHeaderValue(c, from.value(c));
}

}  // namespace

// Used for both reading and writing lines, so a column added here is carried through whole. ID and
// NB are absent: the copied lines must not bring along the source's number and line numbers.
const QStringList& CopiedLineColumns()
{
    static const QStringList list{"YPBM", "YPMC", "YPGG", "JXMC", "SCCJ", "CDMC", "JLDW", "YL",
                                  "DW",   "YF",   "PCBM", "PCMC", "TS",   "JL",   "ZL"};
    return list;
}

QString LatestApprovedPrescription(db::Connection& c, const QString& patient, const QString& except)
{
    // A blank patient code ends the search at once, so prescriptions stored without a patient are
    // never matched to each other.
    if (patient.trimmed().isEmpty())
        return {};
    db::Query q(c, QStringLiteral("select ID from CFD_ZB where BM=:bm and SH='T' and ID<>:id order by RQ desc") +
                       c.dialect().limit(1));
    q.bind(QStringLiteral("bm"), patient.trimmed()).bind(QStringLiteral("id"), except).exec();
    return q.next() ? text(q.value(0)) : QString();
}

QList<QVariantMap> StoredLines(db::Connection& c, const QString& id)
{
    RowSet rows(c);
    rows.Open(QStringLiteral("select * from CFD_MX where ID=:id order by NB"), {{QStringLiteral("id"), id}});
    QList<QVariantMap> out;
    for (int r = 0; r < rows.count(); ++r) {
        QVariantMap line;
        for (const QString& column : CopiedLineColumns())
            line.insert(column, rows.value(r, column));
        out << line;
    }
    return out;
}

void ReplaceLines(GoodsDocument& d, const QList<QVariantMap>& lines)
{
    // Calculation is off while the columns are set one by one, so the stored JL and ZL are not
    // reworked from a half-filled line. The earlier setting is put back at the end, even when
    // appending stops early.
    const bool calc = d.calcEnabled;
    d.calcEnabled = false;
    // Counts down so that a removal does not shift the rows still to be visited: three lines go as
    // 2, 1, 0.
    for (int r = d.lines().count() - 1; r >= 0; --r)
        d.RemoveLine(r);
    for (const QVariantMap& line : lines) {
        const int row = d.AppendLine();
        if (row < 0)
            break;
        for (const QString& column : CopiedLineColumns())
            d.lines().setValue(row, column, line.value(column));
    }
    d.calcEnabled = calc;
}

// The patient's own details stay as entered; only JBBM, ZDJG and BZ come from the source. Both
// early returns happen before any write, leaving the document as it was.
RevisitStep RevisitIntoNew(GoodsDocument& d)
{
    db::Connection& c = d.context().connection;
    const QString patient = text(d.headerValue(QStringLiteral("BM")));
    if (patient.isEmpty())
        return RevisitStep::NeedsPatient;
    const QString source = LatestApprovedPrescription(c, patient, d.currentId());
    if (source.isEmpty())
        return RevisitStep::NoHistory;
    copyHeader(d, storedHeader(c, source), {QStringLiteral("JBBM"), QStringLiteral("ZDJG"), QStringLiteral("BZ")});
    ReplaceLines(d, StoredLines(c, source));
    return RevisitStep::Copied;
}

bool RevisitFromStored(GoodsDocument& d, const QString& source)
{
    db::Connection& c = d.context().connection;
    const QVariantMap header = storedHeader(c, source);
    // Tested before copying, since an empty map would overwrite the header with empty values and
    // the lines would be removed.
    if (header.isEmpty())
        return false;
    copyHeader(d, header,
               {QStringLiteral("BM"), QStringLiteral("XM"), QStringLiteral("XB"), QStringLiteral("SR"), QStringLiteral("NL"),
                QStringLiteral("DZ"), QStringLiteral("DH"), QStringLiteral("JBBM"), QStringLiteral("ZDJG"), QStringLiteral("BZ")});
    ReplaceLines(d, StoredLines(c, source));
    return true;
}

}  // namespace clinic
