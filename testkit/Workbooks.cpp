/*
 * Builds .xlsx files for tests without any spreadsheet library. The row values become worksheet
 * XML, the package's relationship and workbook parts are added around it, and all parts go in one
 * list to the ZIP writer. The archive and sheet helpers also work alone, so a test can put
 * together a package with its own parts. Table models are filled separately, in memory only.
 */
#include "Workbooks.h"

#include <QFile>
#include <QStandardItemModel>
#include <minizip/zip.h>

namespace testkit {

bool WriteZip(const QString& file, const QList<QPair<QByteArray, QByteArray>>& parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(file).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    // After the first failure the && chain skips every later ZIP call, so one bad part makes the
    // whole result false.
    bool ok = true;
    for (const auto& [name, body] : parts) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, body.constData(), unsigned(body.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands before ok so that it runs even after a failed part; it writes the central
    // directory and frees the handle.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

QByteArray SheetXml(const QByteArray& rows)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

bool WriteSimpleWorkbook(const QString& file, const QString& sheetName, const QList<QVariantList>& rows)
{
    QByteArray data;
    for (int r = 0; r < rows.size(); ++r) {
        data += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (const QVariant& v : rows[r]) {
            // Cells carry no column reference, so a null still needs its empty cell: without it,
            // the values after it would move one column left.
            if (v.isNull())
                data += "<c/>";
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                data += "<c><v>" + QByteArray::number(v.toDouble(), 'g', 17) + "</v></c>";
            else
                data += "<c t=\"inlineStr\"><is><t>" + v.toString().toHtmlEscaped().toUtf8() + "</t></is></c>";
        }
        data += "</row>";
    }
    // A reader finds the sheet through two links: the package relationships lead to
    // xl/workbook.xml, and the sheet's r:id "rId1" is looked up in the workbook's own
    // relationships, giving worksheets/sheet1.xml. The ids and part names must agree.
    const QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(</Relationships>)";
    const QByteArray book =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name=")" +
        sheetName.toHtmlEscaped().toUtf8() + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const QByteArray bookRels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(</Relationships>)";
    return WriteZip(file, {{"_rels/.rels", rels},
                           {"xl/workbook.xml", book},
                           {"xl/_rels/workbook.xml.rels", bookRels},
                           {"xl/worksheets/sheet1.xml", SheetXml(data)}});
}

void AppendItemRow(QStandardItemModel& model, const QVariantList& values)
{
    QList<QStandardItem*> items;
    for (const QVariant& v : values) {
        auto* item = new QStandardItem;
        item->setData(v, Qt::EditRole);
        items << item;
    }
    // The model takes ownership of the items, so nothing is deleted here.
    model.appendRow(items);
}

}  // namespace testkit
