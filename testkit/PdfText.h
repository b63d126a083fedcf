// Reading back what a test printed to PDF, with poppler's tools.
#pragma once

#include <QString>
#include <QStringList>

namespace testkit {
// Runs a program and returns its standard output (the test fails when it does not end with 0).
QString RunTool(const QString& program, const QStringList& args);
// The text of each page exactly as pdftotext reads it and lays it out (what a user's search or
// copy of the PDF finds).
QStringList PdfPageTexts(const QString& path);
int PdfPageCount(const QString& path);
}  // namespace testkit
