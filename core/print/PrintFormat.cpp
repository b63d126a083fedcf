/*
 * Finds the template file a print format uses and keeps the workstation's cache of published
 * templates current. A lookup reads the operator's mode and the format's row, takes a file name
 * from the ini, the cache or the caller, and drops it unless that file exists. Cache and table are
 * tied by time: publishing stores a time beside the bytes, the cached copy carries it as its
 * modification time, and a difference brings a new copy. The module itself holds only constants;
 * what changes lies in the database, the ini and the files.
 */
#include "print/PrintFormat.h"

#include "db/RowSet.h"

#include "session/AccountSetFiles.h"
#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace PrintFormats {

namespace {

// The folder and the operator column are spelled alike but are separate things, a directory and a
// column of BM_YG.
const FamilyInfo kBill{QStringLiteral("DJ"), "GG_PZ", QStringLiteral("PrintFormatDJ"), "PrintFormatDJ",
                       QStringLiteral("单据打印格式")};
const FamilyInfo kReport{QStringLiteral("BB"), "GG_BB", QStringLiteral("PrintFormatBB"), "PrintFormatBB",
                         QStringLiteral("业务报表打印格式")};
const FamilyInfo kGsp{QStringLiteral("GSP"), "GSP_BB", QStringLiteral("PrintFormatGSP"), "PrintFormatGSP",
                      QStringLiteral("GSP报表打印格式")};

QString storedToPath(const QString& fileName)
{
    return QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// "/a/b" and an old workstation's "C:/a/b".
bool isAbsolute(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) || (path.size() > 1 && path[1] == QLatin1Char(':'));
}

// A stored path: absolute as it is, relative in the program folder.
QString pathOf(const QString& fileName, const QString& programFolder)
{
    const QString path = storedToPath(fileName);
    // Without a program folder a relative path stays relative, and file checks then read it
    // against the process's working directory.
    if (path.isEmpty() || programFolder.isEmpty() || isAbsolute(path))
        return path;
    return QDir(programFolder).filePath(path);
}

bool isFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

QString iniText(const IniFile* ini, const QString& section, const QString& key, const QString& def)
{
    return ini ? ini->ReadString(section, key, def) : def;
}

// Null becomes empty text and not "0", so a field that is empty in the row is still empty after
// readOwnRowsAndCopies.
QString numberText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toInt()); }

// The own rows and copies of the lookup: a value that is not a whole number stops the step, so it
// and the values after it keep the row's; an empty value clears the field.
void readOwnRowsAndCopies(const IniFile* ini, FormatRow& row)
{
    QVariant* fields[] = {&row.allRows, &row.allCopies};
    const QString keys[] = {QStringLiteral("AllRows"), QStringLiteral("AllCopies")};
    for (int i = 0; i < 2; ++i) {
        // The row's value is the default, so a row with 12 and no ini entry stays 12. With
        // AllRows=8 and AllCopies=x the rows become 8 and the copies keep the row's value; with
        // AllRows=x neither changes.
        const QString text = iniText(ini, row.shortName, keys[i], numberText(*fields[i]));
        if (text.isEmpty()) {
            *fields[i] = QVariant();
            continue;
        }
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok)
            return;
        *fields[i] = n;
    }
}

QByteArray publishedBytes(db::Connection& c, Family family, const QString& shortName)
{
    // A table name cannot be a bound parameter, so it comes from the fixed family data, written
    // for the connection's dialect; the short name is bound.
    return db::scalar(c,
                      QStringLiteral("SELECT FileData FROM ") + Info(family).table.sql(c.dialect()) +
                          QStringLiteral(" WHERE ShortName=:sn"),
                      {{QStringLiteral("sn"), shortName}})
        .toByteArray();
}

}  // namespace

// Has XSD_MED and XSD_DIS beyond the entries of DialogRowsList.
const QString LookupRowsList = QStringLiteral("DHD,RKD,SHD,YSD,THD,DBD,DHD,XTD,XTD_POS,XSD,XSD_POS,XSD_MED,XSD_DIS");
const QString DialogRowsList = QStringLiteral("DHD,RKD,SHD,YSD,THD,DBD,DHD,XTD,XTD_POS,XSD,XSD_POS");
const QString DialogCopiesList = QStringLiteral("XSD,XSD_POS");

const FamilyInfo& Info(Family family)
{
    switch (family) {
    case Family::Bill: return kBill;
    case Family::Report: return kReport;
    // Leaves by the return below, so every path returns a value, and without a default label
    // compilers can still warn about a family that has no case.
    case Family::Gsp: break;
    }
    return kGsp;
}

bool FamilyOfKind(const QString& kind, Family& family)
{
    for (Family f : {Family::Bill, Family::Report, Family::Gsp})
        if (Info(f).kind == kind) {
            family = f;
            return true;
        }
    // family keeps the caller's value here.
    return false;
}

bool InKindList(const QString& list, const QString& shortName) { return list.contains(shortName); }

QString FamilyFolder(const QString& programFolder, Family family)
{
    // The closing slash matters: callers append names by plain concatenation.
    return QDir(programFolder).filePath(Info(family).folder) + QLatin1Char('/');
}

QString OwnFolder(const QString& programFolder, Family family)
{
    return FamilyFolder(programFolder, family) + QStringLiteral("自定义打印格式/");
}

QString CacheFolder(const QString& programFolder, Family family)
{
    return FamilyFolder(programFolder, family) + QStringLiteral("全局打印格式/");
}

bool IsBareName(const QString& fileName)
{
    return !fileName.contains(QLatin1Char('\\')) && !fileName.contains(QLatin1Char('/'));
}

QString ResolveIn(const QString& folder, const QString& fileName, const QString& programFolder)
{
    if (!IsBareName(fileName))
        return pathOf(fileName, programFolder);
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + fileName;
}

QString StoredFileName(const QString& programFolder, const QString& chosenPath)
{
    const QString path = storedToPath(chosenPath);
    if (programFolder.isEmpty() || !isAbsolute(path))
        return path;
    // A file dialog may hand back the folder's real path where the program knows a link to it.
    const QFileInfo root(programFolder), file(path);
    // Both the written and the link-resolved form of each side are compared. canonicalFilePath is
    // empty for a path that does not exist, hence the check on r. The added slash keeps
    // "/app2/x.frf" from counting as inside "/app", while "/app/own/x.frf" becomes "own/x.frf" and
    // "/app/x.frf" becomes "./x.frf".
    for (const QString& r : {QDir::cleanPath(root.absoluteFilePath()), root.canonicalFilePath()})
        for (const QString& f : {QDir::cleanPath(path), file.canonicalFilePath()})
            if (!r.isEmpty() && f.startsWith(r + QLatin1Char('/'))) {
                const QString relative = f.mid(r.size() + 1);
                // A bare name would be looked for in the format's folder.
                return relative.contains(QLatin1Char('/')) ? relative : QStringLiteral("./") + relative;
            }
    return path;
}

QString Extension(const QString& fileName)
{
    const QString path = storedToPath(fileName);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: "v1.2/list" has no extension. For a bare
    // name the slash index is -1, so its dot counts.
    if (dot < 0 || dot < path.lastIndexOf(QLatin1Char('/')))
        return {};
    return path.mid(dot);
}

FormatRow ReadRow(db::Connection& c, Family family, const QString& shortName)
{
    const bool bill = family == Family::Bill;
    // Only documents have Attribute, AllRows and AllCopies in the query; the block that reads them
    // below must stay under the same condition.
    const QString columns = bill ? QStringLiteral("ID,ShortName,FullName,Attribute,FileName,Preview,AllRows,AllCopies,AddDate")
                                 : QStringLiteral("ID,ShortName,FullName,FileName,Preview,AddDate");
    db::Query q(c, QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + Info(family).table.sql(c.dialect()) +
                       QStringLiteral(" WHERE ShortName=:sn"));
    q.bind(QStringLiteral("sn"), shortName).exec();
    FormatRow row;
    row.shortName = shortName;
    // found stays false, but the short name is set.
    if (!q.next())
        return row;
    row.found = true;
    row.id = q.value(QStringLiteral("ID")).toInt();
    row.fullName = q.value(QStringLiteral("FullName")).toString();
    row.fileName = q.value(QStringLiteral("FileName")).toString();
    row.preview = q.value(QStringLiteral("Preview")).toString() == QLatin1String("T");
    row.addDate = db::toDateTime(q.value(QStringLiteral("AddDate")));
    if (bill) {
        row.attribute = q.value(QStringLiteral("Attribute")).toString();
        const QVariant rows = q.value(QStringLiteral("AllRows"));
        const QVariant copies = q.value(QStringLiteral("AllCopies"));
        // Null is kept apart from 0, since the two give different defaults when the ini is read.
        row.allRows = rows.isNull() ? QVariant() : QVariant(rows.toInt());
        row.allCopies = copies.isNull() ? QVariant() : QVariant(copies.toInt());
    }
    return row;
}

QString OperatorMode(const Context& context, Family family)
{
    if (context.isAdmin())
        return QStringLiteral("2");
    db::Connection& c = context.connection;
    return db::scalar(c,
                      QStringLiteral("SELECT ") + Info(family).operatorColumn.sql(c.dialect()) +
                          QStringLiteral(" FROM BM_YG WHERE BM=:bm"),
                      {{QStringLiteral("bm"), context.operatorCode}})
        .toString();
}

QString CacheFileName(const QString& programFolder, Family family, const FormatRow& row)
{
    QString name = row.shortName;
    // Keeps the name a single file in the cache folder: "A/B" with a row file "x.frf" is cached as
    // "A_B.frf".
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return CacheFolder(programFolder, family) + name + Extension(row.fileName);
}

bool SameFileTime(const QDateTime& a, const QDateTime& b)
{
    // Rounds down to an even second: 10 and 11 both become 10 and match, while 11 and 12 become 10
    // and 12 and differ.
    const auto even = [](const QDateTime& t) { return t.toSecsSinceEpoch() - (t.toSecsSinceEpoch() & 1); };
    return even(a) == even(b);
}

bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, const QDateTime& time, QString& error)
{
    // Lies beside the target, so the replacement stays within one file system.
    QTemporaryFile temp(fileName + QStringLiteral(".XXXXXX"));
    // The file has to outlive this object to be moved into place; the failure path below removes
    // it by hand.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        error = temp.errorString();
        return false;
    }
    const QString tempName = temp.fileName();
    // The flush comes before the time is set, because bytes written later would change the
    // modification time again. The chain stops at the first step that fails.
    const bool written = temp.write(bytes) == bytes.size() && temp.flush() &&
                         (!time.isValid() || temp.setFileTime(time, QFileDevice::FileModificationTime));
    // Read before close, which resets the error text.
    if (!written)
        error = temp.errorString();
    temp.close();
    if (written && AccountSetFiles::AtomicReplace(tempName, fileName, error))
        return true;
    QFile::remove(tempName);
    return false;
}

Lookup LookUp(const Context& context, Family family, const QString& shortName, const QString& fileName, bool preview)
{
    Lookup result;
    result.mode = OperatorMode(context, family);
    result.row = ReadRow(context.connection, family, shortName);
    result.preview = preview;
    FormatRow& row = result.row;
    const QString& folder = context.programFolder;

    if (result.mode == QLatin1String("1")) {
        const IniFile* ini = context.printFormatIni;
        // The ini's name goes before the row's, which serves when the ini has none.
        const QString own = iniText(ini, shortName, QStringLiteral("FileName"), row.fileName);
        result.preview = ini ? ini->ReadBool(shortName, QStringLiteral("Preview"), row.preview) : row.preview;
        if (family == Family::Bill && InKindList(LookupRowsList, shortName))
            readOwnRowsAndCopies(ini, row);
        if (IsBareName(own)) {
            const QString inOwn = OwnFolder(folder, family) + row.fullName + QLatin1Char('/') + own;
            // An own template wins over the shipped one of the same name; both lie in a subfolder
            // named after the row's full name.
            result.fileName = isFile(inOwn) ? inOwn : FamilyFolder(folder, family) + row.fullName + QLatin1Char('/') + own;
        } else {
            result.fileName = pathOf(own, folder);
        }
    } else if (result.mode == QLatin1String("2")) {
        result.preview = row.preview;
        // No row means nothing was published; the file name is still empty.
        if (!row.found)
            return result;
        QDir().mkpath(CacheFolder(folder, family));
        result.fileName = CacheFileName(folder, family, row);
        const QFileInfo cached(result.fileName);
        const bool exists = cached.isFile();
        // A row without a valid AddDate gives nothing to compare, so an existing cache file is
        // then kept.
        const bool stale = !exists || (row.addDate.isValid() && !SameFileTime(cached.lastModified(), row.addDate));
        if (stale) {
            // Removed before the bytes are read, so when none come or the write fails, the
            // outdated template is not used in their place.
            if (exists)
                QFile::remove(result.fileName);
            const QByteArray bytes = publishedBytes(context.connection, family, shortName);
            QString error;
            if (!bytes.isEmpty())
                WriteFileAtomically(result.fileName, bytes, row.addDate, error);
        }
    } else {
        result.fileName = pathOf(fileName, folder);
    }
    // The one check all modes share, which keeps the promise of an existing file or none.
    if (!isFile(result.fileName))
        result.fileName.clear();
    return result;
}

bool AttachTemplateFile(RowSet& rows, int row, const QString& path, const QDateTime& now)
{
    QFile f(path);
    // Both checks come before the first setValue, so a failure leaves the row as it was.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    rows.setValue(row, QStringLiteral("FileData"), f.readAll());
    // Has to change together with the bytes: a cache file whose time still matched AddDate would
    // go on being used.
    rows.setValue(row, QStringLiteral("AddDate"), now);
    return true;
}

}  // namespace PrintFormats
