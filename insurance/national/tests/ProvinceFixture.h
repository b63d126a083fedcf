// The platform client over the real province interfaces, loading the simulators of
// insurance/national/tests/sim/ copied into the test's program folder.
#pragma once

#include "NationFixture.h"
#include "ProvinceLibraries.h"

#include "base/IniFile.h"
#include "devices/VendorLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringConverter>
#include <QWidget>

namespace nationtest {

class ProvinceTest : public NationTest {
protected:
    void SetUp() override
    {
        NationTest::SetUp();
        window = std::make_unique<QWidget>();
        libraries = std::make_shared<nation::ProvinceLibraries>();
        api = std::make_unique<TYB_NationApi>(*dm, libraries);
    }
    void TearDown() override
    {
        NationTest::TearDown();
        libraries.reset();
        window.reset();
    }
    // A fresh client on the same interfaces (what they loaded stays loaded).
    void renewOnLibraries() { api = std::make_unique<TYB_NationApi>(*dm, libraries); }

    // The library file of a vendor name ("SSCard.dll") or a server's identifier.
    static QString fileOf(const QString& name)
    {
        return cardreaders::LibraryFile(name.endsWith(QLatin1String(".dll")) ? name
                                                                               : nation::ServerLibraryFile(name));
    }
    void install(const QString& name)
    {
        const QString file = fileOf(name);
        const QString built = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("nationsim/") + file);
        const QString target = folder.file(file);
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(built, target)) << built.toStdString();
    }
    QString stateFile(const QString& name, const QString& state) const
    {
        return folder.file(fileOf(name) + u'.' + state);
    }
    static QByteArray gbk(const QString& text) { return QStringEncoder("GBK").encode(text); }
    // A state file's text, written as GBK (the simulator hands the bytes on as they are).
    void script(const QString& name, const QString& state, const QString& text) const
    {
        QFile f(stateFile(name, state));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(gbk(text));
    }
    void scriptBytes(const QString& name, const QString& state, const QByteArray& bytes) const
    {
        QFile f(stateFile(name, state));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The entry answers code, its error text in error.<entry>.
    void fail(const QString& name, const QString& entry, int code, const QString& error = {}) const
    {
        script(name, QStringLiteral("fail"), entry + u' ' + QString::number(code) + u'\n');
        script(name, QStringLiteral("error.") + entry, error);
    }
    void clearState(const QString& name) const
    {
        for (const QString& f : QDir(folder.path()).entryList({fileOf(name) + QStringLiteral(".*")}))
            QFile::remove(folder.file(f));
    }
    QStringList calls(const QString& name) const
    {
        QFile f(stateFile(name, QStringLiteral("calls.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The JSON message a logged call carried: its last argument, from its first "{".
    static QJsonObject messageOf(const QString& callLine)
    {
        QString args = callLine.mid(callLine.indexOf(u'{'));
        args.chop(1);
        return QJsonDocument::fromJson(args.toUtf8()).object();
    }
    // The message of the first call of entry.
    QJsonObject sentMessage(const QString& name, const QString& entry) const
    {
        for (const QString& line : calls(name))
            if (line.startsWith(entry + u'('))
                return messageOf(line);
        return {};
    }
    // Opens the district's reader as the flows do.
    bool open(const QString& district)
    {
        settings().YB_District = district;
        renewOnLibraries();
        return api->InitInterface(window.get(), true);
    }
    void testMode(bool on)
    {
        dm->IniDefault->WriteBool(QStringLiteral("YB"), QStringLiteral("IsTest"), on);
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("CertNo"), QStringLiteral("420105199001011234"));
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("CardNo"), QStringLiteral("K0001"));
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("CardSn"), QStringLiteral("SN0001"));
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("PsnName"), QStringLiteral("测试王"));
    }

    std::shared_ptr<nation::ProvinceLibraries> libraries;
    std::unique_ptr<QWidget> window;
};

}  // namespace nationtest
