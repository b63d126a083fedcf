// Which template file a print uses. Three families (documents GG_PZ, business reports GG_BB, GSP
// reports GSP_BB) each have a table row per print format, a folder under the program folder and a
// per-operator switch in BM_YG: "1" own formats (PrintFormat.ini of the workstation), "2" global
// formats (the bytes the administrator published, cached as files), anything else neither.
//
// The promise of a lookup: the result is an existing file or empty (the caller then keeps its
// built-in template); published bytes are read only when the cache is missing or differs from the
// row's AddDate; a cache file is never seen half-written. Database errors reach the caller.
#pragma once

#include "db/Db.h"
#include "db/SqlText.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class IniFile;
class RowSet;

namespace PrintFormats {

enum class Family { Bill, Report, Gsp };

struct FamilyInfo {
    QString kind;          // "DJ", "BB", "GSP"
    db::Name table;        // GG_PZ, GG_BB, GSP_BB
    QString folder;        // "PrintFormatDJ" … under the program folder
    db::Name operatorColumn;  // BM_YG.PrintFormatDJ …
    QString messageName;   // "单据打印格式" …
};
const FamilyInfo& Info(Family family);
// "DJ", "BB" or "GSP" (exactly); false for anything else.
bool FamilyOfKind(const QString& kind, Family& family);

// The kind lists: a short name belongs to a list when it occurs anywhere in the text (stored
// formats rely on this, an empty name or "XSD_M" included).
extern const QString LookupRowsList;   // own rows and copies read by the lookup
extern const QString DialogRowsList;   // rows per page shown and written by the dialog
extern const QString DialogCopiesList; // copies shown and written by the dialog
bool InKindList(const QString& list, const QString& shortName);

// Folders of a family, ending in "/": shipped templates, own templates ("自定义打印格式") and the
// cache of published ones ("全局打印格式").
QString FamilyFolder(const QString& programFolder, Family family);
QString OwnFolder(const QString& programFolder, Family family);
QString CacheFolder(const QString& programFolder, Family family);
// A stored name that has a folder in it ("\" or "/") is a path (backslashes read as "/"): an
// absolute one is used as it is, a relative one lies in the program folder when one is given; a
// bare name lies in folder.
bool IsBareName(const QString& fileName);
QString ResolveIn(const QString& folder, const QString& fileName, const QString& programFolder = {});
// What a chosen file is stored as: relative to the program folder when it lies inside it (so the
// program folder may move), else the path as chosen.
QString StoredFileName(const QString& programFolder, const QString& chosenPath);
// ".frf" of "a\b.frf"; empty without an extension (the dot included, as the extension is kept).
QString Extension(const QString& fileName);

// What a lookup and the dialog need of the workstation and the login.
struct Context {
    db::Connection& connection;
    QString programFolder;
    QString loginName;
    QString operatorCode;
    IniFile* printFormatIni = nullptr;  // PrintFormat.ini; null reads as an empty file
    bool isAdmin() const { return loginName == QLatin1String("admin"); }
};

// One row of a family's table, without the template's bytes.
struct FormatRow {
    bool found = false;
    int id = 0;
    QString shortName;
    QString fullName;
    QString attribute;  // documents only
    QString fileName;
    bool preview = false;  // Preview "T"
    // Rows per page and copies (documents): null when empty; read as 0.
    QVariant allRows;
    QVariant allCopies;
    QDateTime addDate;
};
FormatRow ReadRow(db::Connection& connection, Family family, const QString& shortName);

struct Lookup {
    QString fileName;  // an existing file, or empty
    bool preview = false;
    // The row, with the workstation's own AllRows/AllCopies in own mode.
    FormatRow row;
    QString mode;  // the operator's switch as read ("2" for admin)
};

// The operator's switch for the family: "2" for admin without reading BM_YG.
QString OperatorMode(const Context& context, Family family);

// Chooses the template of a print format. fileName/preview are what the caller had: in a mode
// other than "1" or "2" they stay (the name emptied when no such file exists).
Lookup LookUp(const Context& context, Family family, const QString& shortName, const QString& fileName = {},
              bool preview = false);

// The cache file of a format: short name + the extension of the row's FileName, so two formats
// never share one file and a ReportMachine report keeps its own extension.
QString CacheFileName(const QString& programFolder, Family family, const FormatRow& row);

// File times are compared as the file system of the original kept them: to 2 seconds.
bool SameFileTime(const QDateTime& a, const QDateTime& b);

// Writes bytes to fileName through a temporary file in its folder and a rename, with the file's
// modification time set to time (when valid). False with error when any step failed.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, const QDateTime& time, QString& error);

// Publishes a template file into a format row: its bytes into FileData and the server's time now
// into AddDate, which every workstation's cache compares with. False (row unchanged) when path is
// no readable file.
bool AttachTemplateFile(RowSet& rows, int row, const QString& path, const QDateTime& now);

}  // namespace PrintFormats
