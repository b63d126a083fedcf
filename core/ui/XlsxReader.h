// Reads the cells of one worksheet of an Excel 2007+ workbook (.xlsx) as typed values, for the
// imports that bring rows in from Excel. The sheet is found by its name through the workbook's
// relations, not by its file name. Texts (shared and inline) come as strings, numbers as doubles,
// booleans as bools, and numbers whose number format shows a date or a time as QDate, QDateTime
// or QTime (1900 and 1904 date systems). Empty and missing cells are null, and so is a formula
// whose value was never calculated (an empty or missing cached value, as some libraries write).
// A file that is no .xlsx (an old .xls, any non-ZIP file) fails at Open with the reason.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct XlsxTable {
    QStringList Titles;           // row 1, as text
    QList<QVariantList> Rows;     // row 2 up to the last row holding a value; every row as wide as the widest
};

class XlsxWorkbook {
public:
    // Reads the workbook's parts that every sheet needs (sheet list, shared strings, number formats).
    bool Open(const QString& fileName, QString& error);
    bool IsOpen() const { return !file_.isEmpty(); }
    void Close();
    QStringList SheetNames() const;
    // The sheet's cells; false with the reason when the workbook has no sheet of that name or the
    // sheet cannot be read.
    bool ReadSheet(const QString& sheetName, XlsxTable& table, QString& error) const;
    // After a failed Open or ReadSheet: true when the file itself could not be opened (another
    // program holds it, no right to read it), false when its content is at fault.
    bool FileUnreadable() const { return fileUnreadable_; }

private:
    enum class CellKind { Number, Date, DateTime, Time };
    struct Sheet {
        QString name;
        QString part;  // the sheet's path inside the archive
    };
    QVariant numberCell(double value, int style) const;

    QString file_;
    QList<Sheet> sheets_;
    QStringList strings_;
    QList<CellKind> styles_;  // by cell format index
    bool date1904_ = false;
    mutable bool fileUnreadable_ = false;
};
