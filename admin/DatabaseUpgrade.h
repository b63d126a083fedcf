// Bringing an account set written by an older program to this program's schema, on both kinds.
// What a run promises: the catalogue step and every version step are one transaction each; a step
// that fails is rolled back whole and ends the run, the steps before it staying done with their
// tags; each finished step stamps GG_XTBL.SoftVersion with its tag, never with an older one, and a
// set newer than this program is refused untouched, as is a server set other sessions are connected
// to. Script lines run one by one outside any transaction; a failed line is listed and the run goes
// on (older scripts rely on it).
#pragma once

#include "catalogue/Catalogue.h"
#include "db/Db.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace DatabaseUpgrade {

// The tag of this program's schema.
QString TargetVersion();
// Tags compare as texts, ordinally; an empty version is older than every tag.
bool VersionBefore(const QString& version, const QString& tag);

enum class Section { ZT, DB };
struct ScriptLine {
    Section section;
    QString sql;
    int line;  // 1-based, in its script
};
// The statements of a script: "[ZT]"/"[DB]" switch the target (carried in and out through
// `section`), empty lines and lines starting "--" or "//" are skipped, the first "dbo." of a line
// (any case) is removed.
QList<ScriptLine> ParseScript(const QString& text, Section& section);
// The scripts that ship with the program: our own history (set names of old lists, the right 1B).
QStringList BuiltInScripts();

struct Context {
    db::Connection& set;
    db::Connection* zt = nullptr;  // the account-set list; its lines are skipped when absent or closed
    const Catalogue& catalogue;
    QString operatorCode;
    QString operatorName;
    QString computerName;
    // Tests: runs inside each step's transaction just before its commit, with the step's number
    // (0 = catalogue step); a throw makes the step fail.
    std::function<void(int step)> beforeCommit;
    // Where the navigator pages are unpacked ("Navigator" inside it); empty: not done.
    QString programFolder;
};

struct Result {
    bool ok = false;
    QString failedStep;          // empty when ok
    QString reason;
    QStringList failedLines;     // "第N行：sql：error" of the script lines that failed
    QStringList stepsRun;        // the version steps run (by tag) and "目录"
    QString versionBefore;
    QString versionAfter;
    // The message the window shows.
    QString message() const;
};

// The navigator pages (the resource MyRes/Navigator, a ZIP archive) unpacked into
// <programFolder>/Navigator and, the same set, <programFolder>/WholeSale through temp.zip. False
// when there is no such resource or it fails.
bool UnpackNavigator(const QString& programFolder);
// The version stamped in the set (empty for null or a missing row).
QString ReadVersion(db::Connection& set);
// The whole run. Writes one GG_LOG row (none when other sessions stop it). Never throws for a database failure: the result tells.
Result Run(Context& context, const QStringList& scripts);

// The catalogue step alone: tables missing in the set are made (with their base data), missing
// columns added, narrower texts widened and keys brought to the catalogue's (a SQLite table is
// rebuilt for that), missing base rows added by key, the kinds of each shipped hot key added to
// its stored range, fixed indexes made, GG_TB_ZB/GG_TB_MX
// rewritten (Run writes the list file's TB_ZB/TB_MX after it). Throws db::DbError. The caller
// holds the transaction.
void ApplyCatalogue(db::Connection& set, const Catalogue& catalogue);

}  // namespace DatabaseUpgrade
