/*
 * Decides what a sign-in or sign-out counts as and stores it. DefaultShift() works on the list
 * from ReadShifts(), FindEmployee() supplies the person, and RegisterAttendance() takes both in a
 * request. It has Classify() measure the event against ShiftTime(), and the resulting status
 * supplies the stored state, the names of the columns filled and the message. Apart from the
 * employee lock and the new row, the functions only read or calculate.
 */
#include "attendance/Attendance.h"

#include "db/RowSet.h"
#include "lists/Pickers.h"

#include <QRegularExpression>
#include <cstdlib>
#include <stdexcept>

namespace attendance {

namespace {

// These words are stored in QDLX and searched for again by the check for a repeated sign-in, so
// changing one would hide the rows already stored.
const QString kSignIn = QStringLiteral("上班");
const QString kSignOut = QStringLiteral("下班");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

// The order by code matters: DefaultShift() settles equal distances by position in this list.
QList<Shift> ReadShifts(db::Connection& c)
{
    QList<Shift> shifts;
    db::Query q(c, QStringLiteral("SELECT BM, MC, SBSJ, XBSJ FROM KQ_BC ORDER BY BM"));
    q.exec();
    while (q.next())
        shifts.append({text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3))});
    return shifts;
}

QDateTime ShiftTime(const QDate& day, const QString& hhmm)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = re.match(hhmm);
    // The pattern checks only the digits, QTime the range: "8:05" passes, "8:5" fails the pattern,
    // and "24:00" matches but is no valid time, so it throws too.
    const QTime time = m.hasMatch() ? QTime(m.captured(1).toInt(), m.captured(2).toInt()) : QTime();
    if (!time.isValid()) {
        const QString whole = day.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + hhmm;
        throw std::invalid_argument(("'" + whole + "' is not a valid date and time").toStdString());
    }
    return QDateTime(day, time);
}

// With shifts starting at 08:00 and 09:00 and a sign-in at 08:30, both are 30 minutes away and the
// result is index 1. One unreadable time in the list makes the whole call throw, even if another
// shift would be nearer.
int DefaultShift(const QList<Shift>& shifts, const QDateTime& now, bool signIn)
{
    int chosen = -1;
    qint64 nearest = 0;
    for (int i = 0; i < shifts.size(); ++i) {
        const QDateTime at = ShiftTime(now.date(), signIn ? shifts[i].start : shifts[i].end);
        const qint64 minutes = std::llabs(at.secsTo(now)) / 60;
        // Of equal distances the later shift wins.
        if (chosen < 0 || minutes <= nearest) {
            chosen = i;
            nearest = minutes;
        }
    }
    return chosen;
}

// For a shift time of 08:00, signing in at 08:00:59 is still "正常" (ZD), at 08:01:00 "迟到" (CD, 0 h
// 1 min). For 17:00, signing out at 16:45 is "早退" (ZT, 0 h 15 min); 17:29:59 is "正常" and 17:30:00
// "加班", both kept under JB.
Status Classify(bool signIn, const QDateTime& shiftTime, const QDateTime& now)
{
    const qint64 seconds = shiftTime.secsTo(now);  // after the shift time: positive
    const qint64 apart = std::llabs(seconds);
    Status s;
    s.hours = int(apart / 3600);
    // Odd seconds are dropped: 5490 seconds are 91 whole minutes, less 60 for the one hour, giving
    // 1 h 31 min.
    s.minutes = int(apart / 60 - 60 * qint64(s.hours));
    if (signIn) {
        const bool onTime = seconds < 60;
        s.state = onTime ? QStringLiteral("正常") : QStringLiteral("迟到");
        s.pairPrefix = onTime ? QStringLiteral("ZD") : QStringLiteral("CD");
    } else if (seconds <= 0) {
        s.state = QStringLiteral("早退");
        s.pairPrefix = QStringLiteral("ZT");
    } else {
        s.state = s.hours * 60 + s.minutes < 30 ? QStringLiteral("正常") : QStringLiteral("加班");
        s.pairPrefix = QStringLiteral("JB");
    }
    return s;
}

QString SignedMessage(const Status& status, const QString& kind)
{
    QString m = QStringLiteral("签到成功！\r\r");
    if (status.state == QStringLiteral("正常"))
        m += QStringLiteral("恭喜您按时") + kind + QStringLiteral("！");
    else if (status.state == QStringLiteral("加班"))
        m += QStringLiteral("辛苦了，您加班时间为");
    else
        m += QStringLiteral("不好意思，您") + status.state;
    // The time is left out only when both parts are zero; exactly one hour reads "1小时0分！".
    if (status.hours > 0 || status.minutes > 0)
        m += QString::number(status.hours) + QStringLiteral("小时") + QString::number(status.minutes) +
             QStringLiteral("分！");
    return m;
}

std::optional<Employee> FindEmployee(db::Connection& c, const QString& typed)
{
    Employee e;
    {
        // The inner block ends this query before GetNameByCode() uses the same connection.
        db::Query q(c, QStringLiteral("SELECT BM, MC, BMBM, QY_FLAG, Fingerprint FROM BM_YG WHERE DLMC=:t OR BM=:t "
                                      "ORDER BY BM") +
                           c.dialect().limit(1));
        q.bind(QStringLiteral("t"), typed).exec();
        if (!q.next())
            return std::nullopt;
        e.code = text(q.value(0));
        e.name = text(q.value(1));
        e.department = text(q.value(2));
        // Only "T" enables; null or another value does not. A disabled employee is still returned,
        // and RegisterAttendance() does not look at the flag.
        e.enabled = text(q.value(3)) == QLatin1String("T");
        e.fingerprint = text(q.value(4));
    }
    e.departmentName = GetNameByCode(c, QStringLiteral("BM_BM"), e.department);
    return e;
}

SignOutcome RegisterAttendance(db::Connection& c, const SignRequest& r)
{
    const QString kind = r.signIn ? kSignIn : kSignOut;
    const QDate day = r.now.date();
    // Milliseconds are cut so that the time judged and the time stored in QDSJ are the same whole
    // second.
    const QDateTime at = r.now.addMSecs(-r.now.time().msec());
    SignOutcome out;
    Status status;
    // Absence goes before leave when both are set. Neither parses the shift's times, so a bad time
    // cannot stop them; for an ordinary event it throws here, before the transaction begins.
    if (r.absence)
        status.state = QStringLiteral("旷工");
    else if (r.leave)
        status.state = QStringLiteral("请假");
    else
        status = Classify(r.signIn, ShiftTime(day, r.signIn ? r.shift.start : r.shift.end), at);

    db::Transaction t(c);
    // The employee's row is held until the commit: a second workstation's sign-in waits here and
    // then finds this one's row.
    db::scalar(c, QStringLiteral("SELECT BM FROM BM_YG WHERE BM=:bm") + c.dialect().forUpdate(),
               {{QStringLiteral("bm"), r.employee.code}});
    // Opened after the lock, so it sees what a waiting sign-in was held back for. The same row set
    // then takes the new row; for a sign-out, rows it already holds are no obstacle.
    RowSet rows(c);
    rows.Open(QStringLiteral("SELECT * FROM KQ_JL WHERE RQ=:rq AND YGBM=:yg AND QDLX=:lx AND BCBM=:bc"),
              {{QStringLiteral("rq"), QDateTime(day, QTime(0, 0))},
               {QStringLiteral("yg"), r.employee.code},
               {QStringLiteral("lx"), kind},
               {QStringLiteral("bc"), r.shift.code}},
              db::Name("KQ_JL"));
    if (r.signIn && rows.count() > 0) {
        out.repeated = true;
        out.message = QStringLiteral("不好意思，请不要重复[上班签到]！");
        return out;
    }
    const int row = rows.Append();
    const auto set = [&](const char* column, const QVariant& value) { rows.setValue(row, QString::fromLatin1(column), value); };
    set("RQ", QDateTime(day, QTime(0, 0)));
    set("YGBM", r.employee.code);
    set("YGMC", r.employee.name);
    set("BCBM", r.shift.code);
    set("BCMC", r.shift.name);
    set("QDLX", kind);
    set("QDSJ", at);
    set("QJSY", r.reason);
    set("BMBM", r.employee.department);
    set("BMMC", r.employee.departmentName);
    set("CZYMC", r.operatorName);
    set("BZ", r.note);
    set("QDZT", status.state);
    if (r.absence) {
        out.message = QStringLiteral("旷工登记成功！");
    } else if (r.leave) {
        out.message = QStringLiteral("请假登记成功！");
    } else {
        // The prefix picks one pair of columns, such as CD_H and CD_M for a late sign-in; the
        // other pairs are not set.
        rows.setValue(row, status.pairPrefix + QStringLiteral("_H"), status.hours);
        rows.setValue(row, status.pairPrefix + QStringLiteral("_M"), status.minutes);
        out.message = SignedMessage(status, kind);
    }
    rows.ApplyUpdates();
    t.commit();
    // Reached only after the commit; a failure before it leaves by exception, and the caller gets
    // no outcome.
    out.stored = true;
    return out;
}

}  // namespace attendance
