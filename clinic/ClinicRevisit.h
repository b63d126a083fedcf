// The clinic prescription's re-visit (复诊): an earlier prescription's diagnosis and lines copied
// into an unsaved one. No widget; nothing is written until the prescription is saved.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class GoodsDocument;
namespace db {
class Connection;
}

namespace clinic {

// The line columns a copied line takes, in the order they are set.
const QStringList& CopiedLineColumns();

// The patient's latest approved prescription (SH "T") other than 'except', by RQ; empty when none.
// Read through the index CFD_ZB(BM, SH, RQ).
QString LatestApprovedPrescription(db::Connection& c, const QString& patient, const QString& except);

// A stored prescription's lines ordered by NB, each by column name.
QList<QVariantMap> StoredLines(db::Connection& c, const QString& id);

// Every line of the document replaced by the given ones, in order: each a new line (ID, NB, XH as
// a typed one) with the copied columns. The total rule is off meanwhile, so the stored totals stay.
void ReplaceLines(GoodsDocument& d, const QList<QVariantMap>& lines);

enum class RevisitStep {
    NeedsPatient,  // a new prescription without patient
    NoHistory,     // the patient has no earlier approved prescription
    Copied,        // a new prescription took the latest one's diagnosis, comment and lines
};
// A new, unsaved prescription copies the patient's latest approved one: JBBM, ZDJG, BZ and lines.
RevisitStep RevisitIntoNew(GoodsDocument& d);

// The stored prescription 'source' copied into the new one just loaded in d: patient (BM, XM, XB,
// SR, NL, DZ, DH), diagnosis (JBBM, ZDJG), comment BZ and lines. False when the source is gone.
bool RevisitFromStored(GoodsDocument& d, const QString& source);

}  // namespace clinic
