// Reading back what a test printed to PDF, with poppler's tools.
#pragma once

#include <QString>
#include <QStringList>

namespace testkit {
// Runs a program and returns its standard output (the test fails when it does not end with 0).
QString RunTool(const QString& program, const QStringList& args);
// The text of each page, as pdftotext lays it out. Qt's PDF text layer names a glyph that several
// code points share by the lowest one, a radical (⾏ for 行, ⻚ for 页): such are read back as the
// characters they stand for.
QStringList PdfPageTexts(const QString& path);
int PdfPageCount(const QString& path);
}  // namespace testkit
