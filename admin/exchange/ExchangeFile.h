// Exchange files between a head office and its stores: a SQLite file that holds copies of catalogue
// tables and a manifest that seals them.
//
// What a reader can rely on: a file under its own name was sealed whole (it is written under a
// temporary name and renamed into place only after its manifest is in), and a file that Verify
// accepts holds exactly the rows its sender wrote, in the order written, under the chain's exchange
// key. Nothing is read from a file before Verify accepted it.
#pragma once

#include "db/Db.h"
#include "db/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace exchange {

// A failure as the window shows it: the text, "原因：" and the reason.
struct Problem {
    QString text;
    QString reason;
};

enum class FileKind { BaseData, BusinessData };

// The manifest's table (catalogue rows of admin/, built into no account set).
inline constexpr char kManifestTable[] = "JK_MANIFEST";
// The installation's key that seals exchange files, the same at every site of a chain.
inline constexpr char kKeySection[] = "Install";
inline constexpr char kKeyName[] = "ExchangeKey";

// The reasons of a refused file.
QString DamagedReason();       // "文件不完整或已损坏"
QString ChangedReason();       // "文件内容已被改动"
QString WrongKindReason();     // "文件种类不符"
QString OtherStoreReason();    // "不是本门店的数据文件"
QString VerifyFailedText();    // "数据文件校验失败！"

// An empty key would seal a file anyone can seal again after editing it: no file is made or
// taken without one. The problem names the setting; nothing otherwise.
std::optional<Problem> MissingKey(const QString& key);

// What the sender says of its file.
struct FileHead {
    FileKind kind = FileKind::BaseData;
    QString department;  // the sender's department code
    QDate from, to;      // the date range of a business-data file (empty for base data)
    QDateTime made;
};

struct TableSummary {
    QString table;
    qint64 rows = 0;
    QString digest;  // SHA-256 hex over the rows in write order
};

// The columns of a table's exchange copy as the statement that makes it: built from the set's own
// GG_TB_MX (text widths capped at 255, numeric (KD,XSW), no defaults, the not-null columns as the
// key). A table without key columns, or without catalogue rows, gives the reason in 'error'.
QString ExchangeTableSql(db::Connection& set, const QString& table, QString& error);

// Copies every row of an executed source query into 'table' of 'target' by column name: the
// columns both have, values bound as read, several rows per statement. Returns the rows written.
qint64 CopyRows(db::Query& source, db::Connection& target, const db::Name& table);
// For tests: called after each statement of CopyRows with the rows it has written so far.
void SetCopyHookForTests(std::function<void(qint64 written)> hook);

// A new exchange file being written. Nothing lies under the file's name until Seal renamed it in;
// a writer dropped unsealed removes its temporary file.
class ExchangeWriter {
public:
    explicit ExchangeWriter(QString fileName);
    ~ExchangeWriter();
    ExchangeWriter(const ExchangeWriter&) = delete;
    ExchangeWriter& operator=(const ExchangeWriter&) = delete;

    // "创建数据库失败！" with the reason.
    std::optional<Problem> Create();
    // "创建" + table + "失败！" with the reason; a table already in the file fails too.
    std::optional<Problem> CreateTable(db::Connection& set, const QString& table);
    bool hasTable(const QString& table) const;
    db::Connection& file() { return file_; }
    // Writes the manifest (counts, digests, the key's HMAC), closes the file and renames it over
    // the target. "创建数据库失败！" with the reason when any step fails (the target is left as it was).
    std::optional<Problem> Seal(const FileHead& head, const QString& key);

    const QString& fileName() const { return fileName_; }
    QString partName() const { return fileName_ + QStringLiteral(".part"); }

private:
    QString fileName_;
    db::Connection file_;
    QStringList tables_;
    bool sealed_ = false;
};

// An exchange file opened read-only.
class ExchangeReader {
public:
    ExchangeReader() = default;
    // "数据库链接失败！" with the reason.
    std::optional<Problem> Open(const QString& fileName);
    // "数据文件校验失败！" with the reason, before anything is read: the file's integrity, its
    // manifest and HMAC under 'key', its kind, its sender (when 'department' is given) and every
    // table's count and digest.
    std::optional<Problem> Verify(FileKind kind, const QString& key, const std::optional<QString>& department = {});

    db::Connection& file() { return file_; }
    const FileHead& head() const { return head_; }
    bool hasTable(const QString& table) const;
    void close() { file_.close(); }

private:
    db::Connection file_;
    FileHead head_;
    QList<TableSummary> tables_;
    bool verified_ = false;
};

}  // namespace exchange
