/*
 * Runs command-line tools and turns their output into page texts and a page count; a tool that
 * fails marks the test failed but still returns what it printed.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace testkit {

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList PdfPageTexts(const QString& path)
{
    const QString all = RunTool("pdftotext", {"-layout", path, "-"});
    // A form feed ends each page: "A\fB\f" splits into "A", "B" and an empty rest, which is
    // dropped.
    auto pages = all.split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

int PdfPageCount(const QString& path)
{
    static const QRegularExpression pagesLine("Pages:\\s+(\\d+)");
    return pagesLine.match(RunTool("pdfinfo", {path})).captured(1).toInt();
}

}  // namespace testkit
