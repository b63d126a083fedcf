// The Ferrox stand-in built with the tests (core/tests/sim/FerroxSimulator.cpp), put into a
// program folder as "Ferrox/ferrox", told what to answer and read back.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace testkit {

class FakeFerrox {
public:
    explicit FakeFerrox(const QString& programFolder) : folder_(QDir(programFolder).filePath(QStringLiteral("Ferrox")))
    {
        QDir().mkpath(folder_);
        const QString built = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ferrox-simulator"));
        if (!QFile::copy(built, program()))
            throw std::runtime_error("cannot copy the Ferrox stand-in " + built.toStdString());
    }
    QString program() const { return file(QStringLiteral("ferrox")); }
    QString file(const QString& name) const { return QDir(folder_).filePath(name); }
    // control.txt's lines, "key=value".
    void control(const QStringList& lines) const { write(QStringLiteral("control.txt"), lines.join(u'\n').toUtf8()); }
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
    // The arguments of its last run; empty when it never ran.
    QStringList arguments() const
    {
        QStringList args = QString::fromUtf8(read(QStringLiteral("arguments.txt"))).split(u'\n');
        args.removeLast();
        return args;
    }
    // What it found of the exchange file: "absent", or the octal mode, a line break and the content.
    QByteArray seen() const { return read(QStringLiteral("seen.txt")); }

private:
    QString folder_;
};

}  // namespace testkit
