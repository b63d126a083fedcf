/*
 * Lists approved delivery notes that sold prescription medicines and ties a prescription to one of
 * them. The list comes from OpenRegisterNotes, one note's lines from OpenNoteLines, and
 * NoteMedicineText turns such lines into the text that LinkPrescription stores beside the link.
 * The ID_CFD shown in the list has to travel back as asLoaded, because the link is written only
 * while the stored value still equals it. After a lost link, ReadNoteLink fetches what is stored
 * now.
 */
#include "PrescriptionRegister.h"

#include "ReviewQueue.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "session/DMForm.h"
#include "session/Rights.h"

namespace clinic {

namespace {

// Null and blank both come out as an empty string, so LinkCaption treats a link of spaces as no
// link.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A number as plain text: no trailing zeros, no exponent for everyday sizes.
QString plainNumber(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15); }

// A value that does not convert to a date is shown as its trimmed text instead of being dropped.
QString plainDate(const QVariant& v)
{
    const QDateTime at = db::toDateTime(v);
    return at.isValid() ? at.date().toString(QStringLiteral("yyyy-MM-dd")) : text(v);
}

const QString kGone = QStringLiteral("单据已被其他用户修改或删除。");

}  // namespace

void OpenRegisterNotes(TFormDM& dm, RowSet& notes, const RegisterFilter& f)
{
    // The exists test yields a note once however many of its lines match, where a plain join would
    // repeat it per line. The period is half open: with f.to at 31 May the upper bound is 1 June
    // 00:00, so a note of 31 May 23:59 is still listed.
    QString sql = QStringLiteral(
        "select ID, RQ, BMMC, DWBM, DWMC, ZSL, ZJE, ID_CFD, ZDR, SHR, BZ, NR from XSD_ZB where SH=:sh "
        "and RQ>=:rq1 and RQ<:rq2 and exists (select 1 from XSD_MX M join BM_YP Y on Y.BM=M.YPBM "
        "where M.ID=XSD_ZB.ID and Y.YPLX in (:lx1, :lx2, :lx3))");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("sh"), QStringLiteral("T")},
                                           {QStringLiteral("rq1"), f.from.startOfDay()},
                                           {QStringLiteral("rq2"), f.to.addDays(1).startOfDay()},
                                           {QStringLiteral("lx1"), QStringLiteral("处方药")},
                                           {QStringLiteral("lx2"), QStringLiteral("单轨制处方药")},
                                           {QStringLiteral("lx3"), QStringLiteral("双轨制处方药")}};
    // The conditions added here and below extend the where clause, so they must come before the
    // order by is appended.
    AddDepartmentCondition(dm, db::Name("BMBM"), f.dept, sql, params);
    if (f.unregisteredOnly) {
        sql += QStringLiteral(" and coalesce(ID_CFD, '')=''");
    }
    sql += QStringLiteral(" order by RQ, ID");
    notes.Open(sql, params);
}

void OpenNoteLines(db::Connection& c, RowSet& lines, const QString& noteId)
{
    // Read as the table's rows, so the dates and numbers are typed by its catalogue on every kind.
    lines.Open(QStringLiteral("select * from XSD_MX where ID=:id order by XH"), {{QStringLiteral("id"), noteId}},
               db::Name("XSD_MX"));
}

QString LinkCaption(const QVariant& idCfd)
{
    return text(idCfd).isEmpty() ? QStringLiteral("登记处方[D]") : QStringLiteral("重选处方[C]");
}

QString NoteMedicineText(const RowSet& lines)
{
    QStringList items;
    // A line with YPMC "A", SL 2.50, JLDW "g", SCPH "B7" and YXQZ 30 June 2026 gives "A 2.5g B7
    // 2026-06-30". A null field leaves its space behind, so a missing batch shows as two spaces.
    for (int r = 0; r < lines.count(); ++r)
        items << text(lines.value(r, QStringLiteral("YPMC"))) + u' ' + plainNumber(lines.value(r, QStringLiteral("SL"))) +
                     text(lines.value(r, QStringLiteral("JLDW"))) + u' ' + text(lines.value(r, QStringLiteral("SCPH"))) +
                     u' ' + plainDate(lines.value(r, QStringLiteral("YXQZ")));
    return items.join(u';');
}

QString FitToColumn(db::Connection& c, const QString& table, const QString& column, const QString& value)
{
    // Stays 0 when the catalogue does not list the column or gives it no width; the value is then
    // returned uncut.
    int width = 0;
    for (const db::CatalogueColumn& col : c.catalogueColumns(table))
        if (col.name.compare(column, Qt::CaseInsensitive) == 0)
            width = col.KD;
    if (width <= 0)
        return value;
    // Counted in code points, not in QChars: a character outside the basic plane takes two QChars,
    // and cutting by QChar could split it in half.
    const QList<uint> points = value.toUcs4();
    if (points.size() <= width)
        return value;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), width);
}

// When this returns false, idCfd and nr keep what the caller had in them. A database error is not
// caught here, unlike in LinkPrescription.
bool ReadNoteLink(db::Connection& c, const QString& noteId, QVariant& idCfd, QVariant& nr)
{
    db::Query q(c, QStringLiteral("select ID_CFD, NR from XSD_ZB where ID=:id"));
    q.bind(QStringLiteral("id"), noteId).exec();
    if (!q.next())
        return false;
    idCfd = q.value(0);
    nr = q.value(1);
    return true;
}

// The note's update goes first because it is the claim. Moving a note from A to B sets its link to
// B, marks B used, then frees A if no other approved note links it; that last test works only
// because this note no longer points to A. Choosing A again skips the release.
ReviewOutcome LinkPrescription(db::Connection& c, const QString& noteId, const QString& asLoaded,
                               const QString& chosenId, const QString& medicineText)
{
    // Bound as an empty text, never as null: null would match no row.
    const QString before = asLoaded.trimmed().isEmpty() ? QStringLiteral("") : asLoaded.trimmed();
    const QString chosen = chosenId.trimmed();
    try {
        db::Transaction t(c);
        // The note as it was listed: approved and still linked as shown.
        if (db::exec(c,
                     QStringLiteral("update XSD_ZB set ID_CFD=:cfd, NR=:nr where ID=:id and SH=:sh and "
                                    "coalesce(ID_CFD, '')=:before"),
                     {{QStringLiteral("cfd"), chosen},
                      {QStringLiteral("nr"), FitToColumn(c, QStringLiteral("XSD_ZB"), QStringLiteral("NR"), medicineText)},
                      {QStringLiteral("id"), noteId},
                      {QStringLiteral("sh"), QStringLiteral("T")},
                      {QStringLiteral("before"), before}}) != 1)
            return {false, kGone, true};
        // Leaving here before the commit gives up the note's update above as well, so no link
        // remains to a prescription that is gone.
        if (db::exec(c, QStringLiteral("update CFD_ZB set YY=:yy where ID=:cfd"),
                     {{QStringLiteral("yy"), QStringLiteral("T")}, {QStringLiteral("cfd"), chosen}}) != 1)
            return {false, kGone, true};
        // The replaced prescription is free again unless another approved sale still links it.
        if (!before.isEmpty() && before != chosen)
            db::exec(c,
                     QStringLiteral("update CFD_ZB set YY=:yy where ID=:old and not exists (select 1 from XSD_ZB "
                                    "where ID_CFD=:old and SH=:sh)"),
                     {{QStringLiteral("yy"), QStringLiteral("F")},
                      {QStringLiteral("old"), before},
                      {QStringLiteral("sh"), QStringLiteral("T")}});
        t.commit();
    } catch (const db::DbError& e) {
        return {false, e.message(), false};
    }
    return {true, {}, false};
}

}  // namespace clinic
