// The Paxlo stand-in built with the tests (settlement/tests/sim/PaxloSimulator.cpp), put into a
// program folder as "Paxlo/paxlo", told what to answer and read back.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace testkit {

class FakePaxlo {
public:
    // install false: the folder alone, without the program.
    explicit FakePaxlo(const QString& programFolder, bool install = true)
        : folder_(QDir(programFolder).filePath(QStringLiteral("Paxlo")))
    {
        QDir().mkpath(folder_);
        const QString built = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("paxlo-simulator"));
        if (install && !QFile::copy(built, program()))
            throw std::runtime_error("cannot copy the Paxlo stand-in " + built.toStdString());
    }
    QString folder() const { return folder_; }
    QString program() const { return file(QStringLiteral("paxlo")); }
    QString file(const QString& name) const { return QDir(folder_).filePath(name); }
    // answer: "1", "0", "empty", "nocode", "garbage" or "none".
    void answer(const QString& how, const QString& message = QStringLiteral("ok")) const
    {
        write(QStringLiteral("control.txt"), ("answer=" + how + "\nmessage=" + message + "\n").toUtf8());
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + name.toStdString());
    }
    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList arguments() const
    {
        QStringList args = QString::fromUtf8(read(QStringLiteral("arguments.txt"))).split(u'\n');
        args.removeLast();
        return args;
    }
    // The request it found: the octal mode, a line break and the document; "absent"; empty when it never ran.
    QByteArray request() const { return read(QStringLiteral("request.txt")); }
    void forget() const
    {
        QFile::remove(file(QStringLiteral("request.txt")));
        QFile::remove(file(QStringLiteral("arguments.txt")));
    }

private:
    QString folder_;
};

}  // namespace testkit
