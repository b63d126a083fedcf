// The document print formats that ship with the program: the plain document kinds, each with a
// default template built here, laid into the shipped folder of the documents' family
// (PrintFormatDJ/<FullName>/<FullName>打印格式1.frf) where the print-format lookup finds it.
// The account set's GG_PZ rows for the same kinds come with the base data.
#pragma once

#include "print/ReportTemplate.h"

#include <QList>
#include <QString>

namespace PrintFormats {

struct ShippedFormat {
    QString shortName;  // the document kind, "XSD"
    QString fullName;   // "销售出库单"
    bool taxed = true;  // its lines carry tax (SE) and the total with tax (HJ)
    bool prescription = false;  // the patient and the dosage of each medicine instead of prices
    bool handover = false;      // the shift handover: its figures and takings per settlement method
    bool money = false;         // a money document: partner, department, handler, ZJE in figures and capitals
    bool sourceLines = false;   // a money document settling documents: its lines are those documents
    bool voucher = false;       // an accounting voucher: summary, account, debit and credit per line
    bool pricing = false;       // a price list: each medicine's old and new prices, no quantities or totals
    bool assembly = false;      // the product made in the header, its components as the lines
    QString amountField = {};   // a money document's account lines: the amount column when it is not JE
    bool correction = false;    // a price correction: each batch's old and new price, their difference and its amount
    bool costDifference = false;  // a cost-difference adjustment: each batch's leftover value, no quantities
    QString printTitle = {};      // the printed heading when it is not fullName
    bool label = false;         // barcode labels over a print buffer (DefaultLabelTemplate)
    bool tag = false;           // shelf price tags over a print buffer (DefaultTagTemplate)
    QString fileName() const;  // FullName + "打印格式1.frf"
};
const QList<ShippedFormat>& ShippedDocumentFormats();
// The till's three receipts (plain, insurance, chronic-illness insurance), over the sale's tables;
// their GG_PZ rows print without preview.
const QList<ShippedFormat>& ShippedReceiptFormats();

// The shipped format of a short name (a document kind or a receipt); null when none ships.
const ShippedFormat* FindShippedFormat(const QString& shortName);
// Where LayShippedFormats puts a shipped format's template.
QString ShippedFileName(const QString& programFolder, const ShippedFormat& format);

// A document's default layout titled with its full name: header fields of SQL_ZB (number, date,
// partner, operator), a line table of SQL_MX with page subtotals, totals with the amount in
// capitals ([DXJE], which the caller supplies) and "第N页 共M页". The totals of a taxed kind
// show the tax and the total with tax beside the amount, so the amount in capitals adds up. A
// prescription's shows the patient, the diagnosis and the staff, and each medicine's dosage.
report::ReportTemplate DefaultDocumentTemplate(const QString& title);

// The barcode labels' default layout: labels two across the page over the print buffer SQL_MX,
// each with the name, the strength and pack (规格), the retail price and the EAN-13 symbol of YPTM.
report::ReportTemplate DefaultLabelTemplate();
// The price tags' default layout: tags two across over SQL_MX, each with the name, strength and
// pack (规格), unit, maker, retail and member prices and the shelf place [HWBH] (which the caller
// supplies).
report::ReportTemplate DefaultTagTemplate();

// Writes every shipped template (TemplateStore's packed form) that is not there yet into the
// program folder. Returns the error text, empty on success.
QString LayShippedFormats(const QString& programFolder);

}  // namespace PrintFormats
