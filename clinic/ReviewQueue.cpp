/*
 * Turns a prescription's stored state and the login into permitted actions, builds the filtered
 * list, polls for new submissions and deletes. States read from rows pass through
 * ReviewStateNumber, so the buttons, the ZTMC column and the delete refusal agree on what an
 * unreadable state means. NewestSeen reduces an opened list to the time that SubmittedSince
 * compares against; no such time is kept here between calls. The delete reads the row again inside
 * its transaction instead of relying on what the list showed.
 */
#include "ReviewQueue.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "devices/SoundPlayer.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <QDir>
#include <QFileInfo>

namespace clinic {

namespace {

// Null and blank both come out empty and padding is cut, so stored values compare directly with
// literals such as "T".
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

bool isAdmin(const QString& login) { return login.trimmed().toLower() == QLatin1String("admin"); }

const QString kGone = QStringLiteral("单据已被其他用户修改或删除。");

}  // namespace

int ReviewStateNumber(const QVariant& sfzt)
{
    bool ok = false;
    // "2 " reads as 2, while "2a" and null fail the conversion and read as 0.
    const int s = text(sfzt).toInt(&ok);
    return ok ? s : 0;
}

QString ReviewStateName(int state)
{
    // State 3 takes names[2], 审方接收; the range check comes before the index, so 0 or 6 never
    // reaches the array.
    static const char* const names[] = {"处方登记", "处方提交", "审方接收", "审方通过", "审方退回"};
    return state >= 1 && state <= 5 ? QString::fromUtf8(names[state - 1]) : QString();
}

QueueButtons QueueButtonsFor(int reviewMode, const QVariant& sfzt, const QString& login)
{
    // Everything starts off, so each case only switches on what it allows, and an unknown state
    // keeps all buttons off with no caption.
    QueueButtons b;
    const bool admin = isAdmin(login);
    switch (ReviewStateNumber(sfzt)) {
    case 1:
    case 5:
        // Remote mode offers submitting and mode 1 reviewing straight away; any other mode offers
        // neither.
        b.submit = reviewMode == kRemoteReview;
        b.audit = reviewMode == 1;
        b.modifyCaption = QStringLiteral("编辑[&M]");
        // On for every login, because the maker is not known here; DeleteRefusal still turns away
        // someone else's prescription.
        b.remove = true;
        break;
    case 2:
        b.accept = true;
        b.modifyCaption = QStringLiteral("调阅[&L]");
        b.remove = admin;
        break;
    case 3:
        // Remote: the pharmacist who accepted it reviews in the prescription window; on-site: at
        // once. Under any other mode the button opens nothing.
        b.audit = true;
        b.modifyCaption = QStringLiteral("调阅[&L]");
        b.remove = admin;
        break;
    case 4:
        b.modifyCaption = QStringLiteral("调阅[&L]");
        b.remove = admin;
        break;
    default:
        break;
    }
    return b;
}

QString ReminderSoundPath(const QString& programFolder, const QString& setting)
{
    const QString value = setting.trimmed().isEmpty() ? QStringLiteral("你有新的处方了1.wav") : setting.trimmed();
    if (value.contains(u'/') || value.contains(u'\\'))
        return value;
    // With the program in "C:/App", "ring.wav" becomes "C:/App/Sound/ring.wav", while
    // "D:\ring.wav" has already been returned unchanged.
    return QDir(programFolder).filePath(QStringLiteral("Sound/") + value);
}

QueueOptions ReadQueueOptions(const IniFile* ini, const QString& programFolder)
{
    QueueOptions o;
    QString sound;
    if (ini) {
        const QString section = QStringLiteral("CFD");
        o.reviewMode = ini->ReadInteger(section, QStringLiteral("SFLX"), 1);
        o.verifyMode = ini->ReadInteger(section, QStringLiteral("YZLX"), 1);
        o.pollSeconds = ini->ReadInteger(section, QStringLiteral("JGSJ"), 0);
        sound = ini->ReadString(section, QStringLiteral("Sound"), QString());
    }
    // Resolved outside the branch, so a null ini still gets the default reminder path beside the
    // default modes and no polling.
    o.soundFile = ReminderSoundPath(programFolder, sound);
    return o;
}

// Extends sql and params together, so each placeholder added has its value. Both branches append
// an "and" condition, so sql must already contain a where clause.
void AddDepartmentCondition(const TFormDM& dm, const db::Name& column, const QString& chosen, QString& sql,
                            QList<QPair<QString, QVariant>>& params)
{
    const QString code = chosen.trimmed();
    if (code.isEmpty() || code == QLatin1String("%")) {
        const SqlFilter permitted = GetDepartmentFilterSql(dm, column, QStringLiteral("and"));
        sql += permitted.sql;
        params += permitted.params;
        return;
    }
    const db::TextCondition prefix =
        db::MatchCodePrefix(dm.MainConnection.dialect(), column, QStringLiteral("dept"), code);
    sql += QStringLiteral(" and ") + prefix.sql;
    params.append({prefix.param, prefix.value});
}

void OpenReviewQueue(TFormDM& dm, RowSet& rows, const QueueFilter& f)
{
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    const db::Name dept("BMBM");
    // Whole days: the last day ends where the next begins, a fraction of a second included.
    QString sql = QStringLiteral(
        "select ID, RQ, SFRQ, SFZT, BMBM, BMMC, XM, XB, NL, DZ, DH, CFLY, CFLX, CFYS, SFYS, GJBM, ZDR, YJ, PZ, BZ, SH, YY "
        "from CFD_ZB where RQ>=:rq1 and RQ<:rq2");
    // From 1 May to 3 May binds 1 May 00:00 and 4 May 00:00, so a row at 23:59:59.5 on the 3rd is
    // still listed.
    QList<QPair<QString, QVariant>> params{{QStringLiteral("rq1"), f.from.startOfDay()},
                                           {QStringLiteral("rq2"), f.to.addDays(1).startOfDay()}};
    AddDepartmentCondition(dm, dept, f.dept, sql, params);
    // A state outside 1 to 5 adds no condition and lists every state. The number is bound as text,
    // as SubmittedSince does too.
    if (f.state >= 1 && f.state <= 5) {
        sql += QStringLiteral(" and SFZT=:sfzt");
        params.append({QStringLiteral("sfzt"), QString::number(f.state)});
    }
    if (!f.id.trimmed().isEmpty()) {
        sql += QStringLiteral(" and ID=:id");
        params.append({QStringLiteral("id"), f.id.trimmed()});
    }
    // The text filters share one loop; the pointers refer into f, which outlives it. Blank fields
    // add nothing.
    const struct {
        db::Name column;
        const char* param;
        const QString* value;
    } typed[] = {{db::Name("XM"), "xm", &f.name}, {db::Name("DZ"), "dz", &f.address}, {db::Name("DH"), "dh", &f.phone}};
    for (const auto& [column, param, value] : typed) {
        if (value->trimmed().isEmpty())
            continue;
        const db::TextCondition m = db::MatchText(d, column, QString::fromLatin1(param), value->trimmed());
        sql += QStringLiteral(" and ") + m.sql;
        params.append({m.param, m.value});
    }
    // NewestSeen takes the last row for the newest, so RQ must stay the first, ascending sort key.
    sql += QStringLiteral(" order by RQ, ID");
    rows.ClearFilter();
    rows.Open(sql, params);
    // ZTMC is not selected from the table, so it is added after the open and filled row by row; a
    // state outside 1 to 5 leaves it empty.
    rows.AddColumn({QStringLiteral("ZTMC"), QStringLiteral("varchar")});
    for (int r = 0; r < rows.count(); ++r)
        rows.SetStoredValue(r, QStringLiteral("ZTMC"), ReviewStateName(ReviewStateNumber(rows.value(r, QStringLiteral("SFZT")))));
}

QDateTime NewestSeen(const RowSet& rows, const QDateTime& lastSeen)
{
    if (rows.count() == 0)
        return lastSeen;
    const QDateTime last = db::toDateTime(rows.value(rows.count() - 1, QStringLiteral("RQ")));
    // An invalid lastSeen gives way to any valid RQ, and an invalid RQ changes nothing. With
    // lastSeen 10:00, a last row of 10:05 gives 10:05 and one of 09:50 keeps 10:00.
    return last.isValid() && (!lastSeen.isValid() || last > lastSeen) ? last : lastSeen;
}

bool QuickFilterMatches(const RowSet& rows, int row, const QString& typed)
{
    for (const char* field : {"XM", "DZ", "DH", "ID", "CFLY", "CFLX", "CFYS", "SFYS"})
        if (db::TextMatches(text(rows.value(row, QLatin1String(field))), typed))
            return true;
    return false;
}

bool SubmittedSince(db::Connection& c, const QDateTime& lastSeen)
{
    // One row is enough to answer the question. The comparison is strict, so a prescription whose
    // RQ equals lastSeen does not count as new.
    db::Query q(c, QStringLiteral("select ID from CFD_ZB where SFZT=:sfzt and RQ>:seen") + c.dialect().limit(1));
    q.bind(QStringLiteral("sfzt"), QStringLiteral("2")).bind(QStringLiteral("seen"), lastSeen).exec();
    return q.next();
}

// lastSeen is not advanced here, so the same submission sounds again at the next poll until the
// caller passes a later time. A missing sound file gives false even when something was submitted.
bool RemindOfSubmissions(db::Connection& c, const QDateTime& lastSeen, const QString& soundFile,
                         devices::SoundPlayer& player)
{
    if (!SubmittedSince(c, lastSeen) || !QFileInfo(soundFile).isFile())
        return false;
    player.Play(soundFile);
    return true;
}

// The first refusal that applies is returned: maker, then sale, then state. "admin" skips only the
// maker check; a prescription used by a sale is refused to everyone. The maker is compared with
// the operator's name, not the login.
QString DeleteRefusal(const QString& login, const QString& operatorName, const QString& maker, const QVariant& sfzt,
                      const QVariant& yy)
{
    const bool admin = isAdmin(login);
    if (!admin && text(maker) != operatorName.trimmed())
        return QStringLiteral("该处方非您本人录入，不能删除！");
    if (text(yy) == QLatin1String("T"))
        return QStringLiteral("该处方已被销售单引用，不能删除！");
    const int s = ReviewStateNumber(sfzt);
    // State 3 is open to "admin" but not to its maker; state 0 is refused to both.
    const bool open = s == 1 || s == 5 || (admin && s >= 2 && s <= 4);
    if (!open)
        return QStringLiteral("【删除处方】失败，原因：审方状态已改变！");
    return {};
}

// The third value of the outcome is set to true for a vanished row or a refusal, but not after a
// database error, which brings only its message.
ReviewOutcome DeletePrescription(db::Connection& c, const QString& id, const QString& login,
                                 const QString& operatorName)
{
    ReviewOutcome out;
    try {
        db::Transaction t(c);
        QVariant maker, sfzt, yy;
        {
            // The row is read with the dialect's update lock so that its state cannot change
            // between the check and the delete. The inner block ends the query before further
            // statements use the connection.
            db::Query q(c, QStringLiteral("select ZDR, SFZT, YY from CFD_ZB where ID=:id") + c.dialect().forUpdate());
            q.bind(QStringLiteral("id"), id).exec();
            if (!q.next())
                return {false, kGone, true};
            maker = q.value(0);
            sfzt = q.value(1);
            yy = q.value(2);
        }
        if (const QString refusal = DeleteRefusal(login, operatorName, text(maker), sfzt, yy); !refusal.isEmpty())
            return {false, refusal, true};
        // Lines go before their header, the order a foreign key between the two tables would
        // require.
        db::exec(c, QStringLiteral("delete from CFD_MX where ID=:id"), {{QStringLiteral("id"), id}});
        db::exec(c, QStringLiteral("delete from CFD_ZB where ID=:id"), {{QStringLiteral("id"), id}});
        t.commit();
        out.ok = true;
    } catch (const db::DbError& e) {
        out.message = e.message();
    }
    return out;
}

}  // namespace clinic
