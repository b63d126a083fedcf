// The prescription register after the sale, without widgets: the approved delivery notes of a
// period that sold prescription medicines, the text of a note's medicines, and the link of a
// chosen prescription to a note (a claim on the note's link as it was listed).
#pragma once

#include "PrescriptionReview.h"

#include <QDate>
#include <QString>
#include <QVariant>

class RowSet;
class TFormDM;
namespace db {
class Connection;
}

namespace clinic {

struct RegisterFilter {
    QDate from, to;
    QString dept;  // "%" or empty: the operator's permitted departments; else the code and those below it
    bool unregisteredOnly = true;
};
// One row per approved note with a line of a prescription medicine, by RQ and ID.
void OpenRegisterNotes(TFormDM& dm, RowSet& notes, const RegisterFilter& filter);
void OpenNoteLines(db::Connection& c, RowSet& lines, const QString& noteId);
// "登记处方[D]" for a note without a prescription, "重选处方[C]" for one with.
QString LinkCaption(const QVariant& idCfd);
// "name qtyUnit batch expiry" of every line in order, joined by ";" (not cut).
QString NoteMedicineText(const RowSet& lines);
// The text cut to the column's width (characters, as the store counts them).
QString FitToColumn(db::Connection& c, const QString& table, const QString& column, const QString& text);

// In one transaction: the note's ID_CFD := chosenId and NR := the text (cut to NR's width) when
// its ID_CFD is still asLoaded; the chosen prescription used (YY "T"); a replaced one free again
// (YY "F") unless another approved sale links it. lost: the note changed meanwhile, nothing written.
// The note's link as stored now (ID_CFD, NR): what a window shows after a link it lost. False when
// the note is gone.
bool ReadNoteLink(db::Connection& c, const QString& noteId, QVariant& idCfd, QVariant& nr);

ReviewOutcome LinkPrescription(db::Connection& c, const QString& noteId, const QString& asLoaded,
                               const QString& chosenId, const QString& medicineText);

}  // namespace clinic
