// The review of a prescription, without widgets: which review button the window shows, the
// submission and the writing of a review result. Every write is a claim on the review state the
// prescription was loaded with, so two pharmacists reviewing at once cannot both write.
#pragma once

#include <QDateTime>
#include <QString>

namespace db {
class Connection;
}

namespace clinic {

// The review mode "[CFD] SFLX": 0 remote (the store submits), otherwise on-site.
inline constexpr int kRemoteReview = 0;

struct ReviewButton {
    QString caption;
    bool visible = false;
};

// The window's review button for the review mode, the window's mode (0 normal, else opened from
// the review queue) and the loaded SFZT.
ReviewButton ReviewButtonFor(int reviewMode, int windowMode, const QString& sfzt);

// A submission may start only from a registered or a returned prescription.
bool CanSubmit(const QString& sfzt);

struct ReviewOutcome {
    bool ok = false;
    // Why nothing was written, for the window to tell (empty when ok): the claim's refusal, or the
    // database's own words, which the window puts after its own heading.
    QString message;
    bool lost = false;  // the stored state was not the one claimed (not a database error)
};

// "1" or "5" -> "2", when the stored state is still asLoaded and YY is not "T".
ReviewOutcome SubmitPrescription(db::Connection& c, const QString& id, const QString& asLoaded);

// A pharmacist takes a submitted prescription over: "2" -> "3" with SFYS the pharmacist's name,
// when the stored state is still asLoaded (of two workstations accepting it, one wins).
ReviewOutcome AcceptPrescription(db::Connection& c, const QString& id, const QString& asLoaded,
                                 const QString& pharmacist);

struct ReviewResult {
    QString result;        // "4" approved, "5" returned
    QString note;          // PZ
    QString reviewer;      // SFYS
    QString nationalCode;  // GJBM
    bool writesNationalCode = true;  // false: GJBM is left as it is (the veterinary edition)
};

// Writes the review over the stored state asLoaded (SFZT, PZ, SFYS, GJBM unless the result says
// not, SFRQ = serverNow; SH
// "T" only when approved); the header alone, no lines.
ReviewOutcome WriteReview(db::Connection& c, const QString& id, const QString& asLoaded, const ReviewResult& r,
                          const QDateTime& serverNow);

}  // namespace clinic
