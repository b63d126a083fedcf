// The device simulators of bin/devsim as a test puts them into its program folder, and their
// state files beside them (core/tests/sim/CardSim.h): a fixture mixes this in and names its folder.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace testkit {

class DeviceSims {
protected:
    virtual ~DeviceSims() = default;
    virtual QString simFolder() const = 0;

    // The simulator of the library file as the program loads it ("Fingerprint/libZAZAPIt.so").
    void install(const QString& file) const
    {
        const QString built = QDir(QCoreApplication::applicationDirPath()).filePath("devsim/" + file);
        const QString target = QDir(simFolder()).filePath(file);
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::exists(target)) {
            ASSERT_TRUE(QFile::copy(built, target)) << built.toStdString();
        }
    }
    QString state(const QString& file, const QString& name) const { return QDir(simFolder()).filePath(file) + '.' + name; }
    void write(const QString& file, const QString& name, const QByteArray& content) const
    {
        QFile f(state(file, name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QStringList calls(const QString& file) const
    {
        QFile f(state(file, "calls.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
    }
};

}  // namespace testkit
