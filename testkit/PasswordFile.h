// Points the PostgreSQL password file at a file of the test for as long as it lives.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace testkit {

struct PasswordFile {
    QTemporaryDir dir;
    QByteArray before = qgetenv("PGPASSFILE");
    bool hadBefore = qEnvironmentVariableIsSet("PGPASSFILE");
    PasswordFile() { qputenv("PGPASSFILE", QDir(dir.path()).filePath("pgpass").toUtf8()); }
    ~PasswordFile()
    {
        if (hadBefore)
            qputenv("PGPASSFILE", before);
        else
            qunsetenv("PGPASSFILE");
    }
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;
};

}  // namespace testkit
