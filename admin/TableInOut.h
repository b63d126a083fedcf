// Whole tables of a set to and from files in a folder, one file per table, without windows.
//  ".dat"  a SQLite file holding the one table, made from the set's GG_TB_MX by the exchange-file
//          layer and filled by column name;
//  ".xlsx" sheet "sheet1", the column names in row 1, a row per record;
//  ".dbf"  dBASE through shapelib, texts in GBK, date-times as text; a table with a column name
//          over ten characters, a text wider than 254 or a picture is refused before any file.
// An export writes every file under a temporary name and puts them in place only when all are
// done; an import is one transaction. Password hashes never reach a file nor come from one.
#pragma once

#include "db/Db.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace inout {

enum class Format { Dbf = 0, Xls = 1, Dat = 2 };

class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The folder, one separator, the table and the format's extension.
QString FileFor(const QString& folder, const QString& table, Format format);
QString Extension(Format format);
// Refused when a table may not be moved by this login: the set's system tables (class 9) and
// the staff table BM_YG only by "admin"; a name outside the set's catalogue by no one.
void CheckTables(db::Connection& c, const QStringList& tables, bool administrator);

// Writes the tables' files. Throws Refused or db::DbError; then the folder is as it was.
void Export(db::Connection& c, const QStringList& tables, const QString& folder, Format format, bool administrator);
// Reads each table's file that exists (others are skipped), in one transaction; replace
// empties a table first. Returns the tables read. Throws Refused (naming the table) or
// db::DbError; then nothing was written.
QStringList Import(db::Connection& c, const QStringList& tables, const QString& folder, Format format, bool replace,
                   bool administrator);

}  // namespace inout
