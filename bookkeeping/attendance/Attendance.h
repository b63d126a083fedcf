// The attendance clock's rules, GUI-free: shifts (KQ_BC), the shift nearest to a moment, the status
// of a sign-in or sign-out with its hours and minutes, and the registration of one event in
// KQ_JL. Every time is the database server's, handed in by the caller; nothing here reads a clock.
//
// A registration is all or nothing: the employee's row is held for the transaction (FOR UPDATE;
// SQLite's write transaction), so two workstations signing the same employee in at once store one
// sign-in and refuse the other. The fingerprint is checked by the caller before, never inside it.
#pragma once

#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace attendance {

struct Shift {
    QString code;   // BM
    QString name;   // MC
    QString start;  // SBSJ, "hh:mm"
    QString end;    // XBSJ
};

// The shifts in code order.
QList<Shift> ReadShifts(db::Connection& c);

// The shift time of a day: "hh:mm" (blanks around it allowed) on that date. A text that is no such
// time throws std::invalid_argument with the conversion's text.
QDateTime ShiftTime(const QDate& day, const QString& hhmm);

// The shift whose start (signIn) or end is nearest to now, in whole minutes either way; of equal
// distances the later in code order. -1 without shifts. Throws as ShiftTime.
int DefaultShift(const QList<Shift>& shifts, const QDateTime& now, bool signIn);

// How a sign-in or sign-out stands against its shift time.
struct Status {
    QString state;        // QDZT: "正常", "迟到", "早退", "加班"
    QString pairPrefix;   // the hour and minute columns written: "ZD", "CD", "ZT" or "JB"
    int hours = 0;
    int minutes = 0;
};
Status Classify(bool signIn, const QDateTime& shiftTime, const QDateTime& now);

// The text told after a sign-in or sign-out ("签到成功！" …); kind is "上班" or "下班".
QString SignedMessage(const Status& status, const QString& kind);

// The employee of a code or login name, as the window keeps it.
struct Employee {
    QString code;
    QString name;
    QString department;      // BMBM
    QString departmentName;  // BM_BM.MC
    QString fingerprint;     // held in memory only: never shown, logged or written elsewhere
    bool enabled = false;
};
// The first employee whose login name or code equals the text; nothing when none.
std::optional<Employee> FindEmployee(db::Connection& c, const QString& text);

// One event to register, as gathered by the attendance window.
struct SignRequest {
    QDateTime now;  // the server's time the event happened at
    Employee employee;
    Shift shift;
    bool signIn = true;
    bool absence = false;
    bool leave = false;
    QString reason;    // of a leave
    QString operatorName;
    QString note;
};

struct SignOutcome {
    bool stored = false;
    bool repeated = false;  // a sign-in the employee already has for that shift and day
    QString message;        // what the window tells (success or the refusal)
};

// Registers the event in one transaction (joining the caller's): with sign-in selected a row of
// the same day, employee, "上班" and shift refuses it, whatever its status; otherwise one row is
// stored. Throws db::DbError, ValueOutOfRange or std::invalid_argument (an unreadable shift time)
// with nothing written.
SignOutcome RegisterAttendance(db::Connection& c, const SignRequest& request);

}  // namespace attendance
