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
    QString all = RunTool("pdftotext", {"-layout", path, "-"});
    for (auto& c : all)
        if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF)  // Kangxi radicals
            c = QString(c).normalized(QString::NormalizationForm_KC).at(0);
    all.replace(QChar(0x2EDA), QChar(0x9875)).replace(QChar(0x2EC6), QChar(0x89D2));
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
