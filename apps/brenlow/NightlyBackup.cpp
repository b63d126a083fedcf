/*
 * Decides when a backup is due and carries it out. The caller asks BackupDue, then hands the same
 * moment to BackupDefaultServerSet, which finds the set in the list, names the file and dumps into
 * it. Nothing is kept between calls, so once a night holds only if the caller records the date.
 */
#include "NightlyBackup.h"

#include "session/AccountSetFiles.h"
#include "session/AccountSetList.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTime>

namespace brenlow {

bool BackupDue(const QDateTime& now, const QString& backupTime, const QDate& lastDone)
{
    const QTime time = QTime::fromString(backupTime.trimmed(), QStringLiteral("H:mm"));
    if (!time.isValid())
        return false;
    // A null lastDone equals no real date, so the first check at or after the time is due.
    return now.date() != lastDone && now.time() >= time;
}

QString SafeFileName(const QString& setName)
{
    // Replaces one for one: "A/B" gives "A_B", ".." gives "__" and a blank name "_".
    QString out;
    for (const QChar c : setName) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c == QChar(0))
            out += u'_';
        else
            out += c;
    }
    out = out.trimmed();
    if (out.isEmpty())
        return QStringLiteral("_");
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out.replace(u'.', u'_');
    return out;
}

QString NightlyBackupFile(const QString& programFolder, const QString& setName, const QDateTime& now)
{
    return QDir(programFolder).filePath(QStringLiteral("backup/")) + SafeFileName(setName) + u'(' +
           now.toString(QStringLiteral("yyyy-MM-dd-HH-mm")) + QStringLiteral(").bak");
}

NightlyOutcome BackupDefaultServerSet(const QString& programFolder, const QDateTime& now,
                                      const BackupRestore::DumpProgram& dump)
{
    // kind starts as NoSet, so the early returns need not set it.
    NightlyOutcome outcome;
    AccountSetRow found;
    {
        const QString zt = AccountSetFiles::ZtFileName(programFolder);
        if (!QFileInfo::exists(zt))
            return outcome;
        try {
            db::Connection list;
            db::ConnectParams params = AccountSetFiles::FileParams(zt);
            list.open(params);
            AccountSetList sets(list);
            sets.Load();
            bool any = false;
            for (const AccountSetRow& r : sets.rows()) {
                // The first match wins; the row is copied because the list goes out of scope
                // before the dump.
                if (r.DBType == 1 && r.Default == 1) {
                    found = r;
                    any = true;
                    break;
                }
            }
            list.close();
            if (!any)
                return outcome;
        } catch (const db::DbError&) {
            return outcome;
        }
    }
    // Set before the attempt, so a Failed outcome names its file too.
    outcome.file = NightlyBackupFile(programFolder, found.MC, now);
    try {
        QDir().mkpath(QFileInfo(outcome.file).path());
        db::Connection set;
        set.open(AccountSetFiles::ServerParams(found, found.DBName2));
        BackupRestore::BackupSet(set, outcome.file, {QSysInfo::machineHostName(), QString()}, dump);
        set.close();
        // Reached only after close(), so an error while closing counts as a failure.
        outcome.kind = NightlyOutcome::Done;
    } catch (const db::DbError& e) {
        outcome.kind = NightlyOutcome::Failed;
        outcome.error = e.message();
    } catch (const std::exception& e) {
        outcome.kind = NightlyOutcome::Failed;
        outcome.error = QString::fromUtf8(e.what());
    }
    return outcome;
}

}  // namespace brenlow
