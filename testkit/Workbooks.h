// Workbooks written part by part, the way a program other than ours may write them, for the
// tests of what reads .xlsx files.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QStandardItemModel;

namespace testkit {

// A ZIP archive of the given parts (name, body), deflated.
bool WriteZip(const QString& file, const QList<QPair<QByteArray, QByteArray>>& parts);

// The XML of a worksheet around the given rows.
QByteArray SheetXml(const QByteArray& rows);

// A workbook of one sheet: texts as inline strings, numbers as numbers, nulls left out.
bool WriteSimpleWorkbook(const QString& file, const QString& sheetName, const QList<QVariantList>& rows);

// Appends one row of values (as their edit role) to a model that an export or a chart is given.
void AppendItemRow(QStandardItemModel& model, const QVariantList& values);

}  // namespace testkit
