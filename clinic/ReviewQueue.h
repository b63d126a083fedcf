// The remote review queue without widgets: which actions a listed prescription allows, the
// queue's options, its list and quick filter, the poll for newly submitted prescriptions with
// its reminder sound, and the delete. Submit, accept and review are the claims of
// PrescriptionReview.h, each over the state the queue showed.
#pragma once

#include "PrescriptionReview.h"

#include "db/SqlText.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QDateTime>
#include <QString>
#include <QVariant>

class IniFile;
class RowSet;
class TFormDM;
namespace db {
class Connection;
}
namespace devices {
class SoundPlayer;
}

namespace clinic {

// SFZT as a number: empty or anything not a number is 0, a state that allows nothing.
int ReviewStateNumber(const QVariant& sfzt);
// The state's name (ZTMC) for 1 to 5; empty for any other.
QString ReviewStateName(int state);

// The state-dependent buttons of the current row. An empty caption leaves 编辑's as it was.
struct QueueButtons {
    bool submit = false;
    bool accept = false;
    bool audit = false;
    bool remove = false;
    QString modifyCaption;
};
QueueButtons QueueButtonsFor(int reviewMode, const QVariant& sfzt, const QString& login);

// The longest poll interval the queue's timer takes; a larger setting polls once a day.
inline constexpr int kLongestPollSeconds = 86400;

struct QueueOptions {
    int reviewMode = 1;   // [CFD] SFLX
    int verifyMode = 1;   // [CFD] YZLX
    int pollSeconds = 0;  // [CFD] JGSJ; 0 or less: no polling
    QString soundFile;    // [CFD] Sound as a path
};
QueueOptions ReadQueueOptions(const IniFile* ini, const QString& programFolder);
// A bare file name lies in the folder "Sound" beside the program; a value with a path separator
// is taken as given. Empty: the default reminder.
QString ReminderSoundPath(const QString& programFolder, const QString& setting);

struct QueueFilter {
    QDate from, to;
    QString dept;   // "%" or empty: the operator's permitted departments
    int state = 0;  // 1 to 5; 0 every state
    QString id, name, address, phone;
};
// A department box's condition: "%" or empty the operator's permitted departments, else the code
// and the codes below it.
void AddDepartmentCondition(const TFormDM& dm, const db::Name& column, const QString& chosen, QString& sql,
                            QList<QPair<QString, QVariant>>& params);
// The prescriptions of the filter, by RQ and ID, with the calculated state name ZTMC.
void OpenReviewQueue(TFormDM& dm, RowSet& rows, const QueueFilter& filter);
// What the operator has now been shown: the last listed RQ when it is later; never earlier.
QDateTime NewestSeen(const RowSet& rows, const QDateTime& lastSeen);
// The quick filter: any of the patient's and the prescription's texts contains the typed text.
bool QuickFilterMatches(const RowSet& rows, int row, const QString& typed);

// Whether any department has a submitted prescription with RQ after lastSeen.
bool SubmittedSince(db::Connection& c, const QDateTime& lastSeen);
// One poll: plays the sound (to its end) when a prescription was submitted after lastSeen and
// the file is there. True when it played. Nothing is refreshed or moved.
bool RemindOfSubmissions(db::Connection& c, const QDateTime& lastSeen, const QString& soundFile,
                         devices::SoundPlayer& player);

// Why this operator may not delete the prescription (empty: allowed): the maker or "admin",
// "admin" alone once it was submitted, none used by a sale.
QString DeleteRefusal(const QString& login, const QString& operatorName, const QString& maker, const QVariant& sfzt,
                      const QVariant& yy);
// Deletes lines and header in one transaction, after the refusals over the stored row.
ReviewOutcome DeletePrescription(db::Connection& c, const QString& id, const QString& login,
                                 const QString& operatorName);

}  // namespace clinic
