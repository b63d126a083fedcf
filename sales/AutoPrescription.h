// The prescription a retail delivery note of prescription medicines leaves when it is approved
// (workstation option [GSP] GenerateCFD_HT), without the window: made inside the approval's
// transaction at the hook of SalesDeliveryRules, already reviewed (SFZT "4", SH "T"), filled from
// the customer, the note and the default prescription ([CFD] DefaultID, held once read with a
// source CFLY); the reversal deletes it.
//
// Promises: only a prescription marked as made from the note (CFD_ZB.ID_XSD naming it) is ever
// replaced or deleted: a hand-made one that holds the note's number survives and the made one
// takes a free number of its own, which ID_CFD names; a note linked to a chosen prescription keeps
// it and makes none. The made one is used by its note (YY "T"). NR is cut to its 250 characters.
// A missing default throws PostingError with the refusal below, so nothing is stored. The reversal
// needs no default.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace sales {

// What the default prescription gives every made one.
struct PrescriptionDefaults {
    QString CFLY, CFLX, CFYS, TPRY, SFYS;
    QString GJBM;  // copied only where the routine is told to (the till)
};

// The refusal of an approval that would make a prescription without a default one.
extern const QString kNoPrescriptionDefault;

// The note's content text (XSD_ZB.NR) cut to its 250 characters, wherever it is built.
QString CutNoteContent(const QString& content);

class AutomaticPrescription {
public:
    // defaultId: the number of the default prescription as the workstation keeps it now; asked
    // only until a default has been read.
    explicit AutomaticPrescription(std::function<QString()> defaultId);

    // The till's prescriptions also carry the default's national code (GJBM).
    void copyNationalCode(bool on) { nationalCode_ = on; }

    // The hook of the note's posting, inside its transaction after the member's values. enabled:
    // the option as the window read it; prescription: a line of positive quantity sells a
    // prescription medicine; saleType: the header's LX. Approval makes one only when all three
    // hold and the sale is "零售"; the reversal deletes the one made from the note, whatever they
    // say. Throws PostingError or db::DbError.
    void post(db::Connection& connection, const QString& noteId, bool approve, bool enabled, bool prescription,
              const QString& saleType);

    // The defaults held, once read; ones without a source (CFLY) are read again at the next use.
    const std::optional<PrescriptionDefaults>& defaults() const { return defaults_; }

private:
    const PrescriptionDefaults& readDefaults(db::Connection& connection);

    std::function<QString()> defaultId_;
    std::optional<PrescriptionDefaults> defaults_;
    bool nationalCode_ = false;
};

}  // namespace sales
