// The Halvyn stand-in (sim/HalvynSimulator.cpp) installed under a program folder's word folder,
// scripted through its control.txt and read back through its runs and kept requests.
#pragma once

#include "RegionalText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

namespace halvyntest {

class StandIn {
public:
    StandIn(const QString& programFolder, const QString& word, const QString& programName = QStringLiteral("Halvyn"))
        : folder_(QDir(programFolder).filePath(word))
    {
        QDir().mkpath(folder_);
        program_ = QDir(folder_).filePath(programName);
        install();
    }
    void install() const
    {
        QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("halvyn-simulator")), program_);
    }
    void remove() const { QFile::remove(program_); }
    QString folder() const { return folder_; }
    QString file(const QString& name) const { return QDir(folder_).filePath(name); }

    // key: "" for every run, "#<n>" for the n-th run, or a transaction code ("9100").
    void answer(const QString& key, const QString& mode, const QString& line = QString())
    {
        const QString suffix = key.isEmpty() ? QString() : QLatin1Char('.') + key;
        control_[QStringLiteral("mode") + suffix] = regional::ToGbk(mode);
        control_[QStringLiteral("line") + suffix] = regional::ToGbk(line);
        write();
    }
    // A success whose retData is data; "retCode" as given.
    void answerData(const QString& key, const QString& data, const QString& code = QStringLiteral("0"))
    {
        answer(key, QStringLiteral("ok"), Line(code, QString(), data));
    }
    static QString Line(const QString& code, const QString& message, const QString& data)
    {
        QJsonObject o{{QStringLiteral("retCode"), code},
                      {QStringLiteral("retMessage"), message},
                      {QStringLiteral("retData"), data}};
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    // "<arguments> <octal mode of input.txt>" per run.
    QStringList runs() const
    {
        QFile f(file(QStringLiteral("runs.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QByteArray rawInput(int run) const
    {
        QFile f(file(QStringLiteral("input.%1.txt").arg(run)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString input(int run) const { return regional::FromGbk(rawInput(run)); }
    QStringList inputs() const
    {
        QStringList all;
        for (int i = 1; i <= runs().size(); ++i)
            all << input(i);
        return all;
    }

private:
    void write() const
    {
        QByteArray bytes;
        for (auto it = control_.begin(); it != control_.end(); ++it)
            bytes += it.key().toUtf8() + '=' + it.value() + '\n';
        QFile f(file(QStringLiteral("control.txt")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }

    QString folder_;
    QString program_;
    QMap<QString, QByteArray> control_;
};

}  // namespace halvyntest
