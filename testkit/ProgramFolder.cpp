/*
 * Keeps a program folder and a separate lock folder, both removed with the object, so a data
 * module made here must not outlive it.
 */
#include "ProgramFolder.h"

#include "session/DMForm.h"

#include <QDir>
#include <QFile>

namespace testkit {

ProgramFolder::ProgramFolder(const QByteArray& defaultIni)
{
    // Null writes no Default.ini at all; an empty but non-null array writes an empty one.
    if (!defaultIni.isNull())
        writeFile(QStringLiteral("Default.ini"), defaultIni);
}

QString ProgramFolder::file(const QString& name) const
{
    return QDir(program_.path()).filePath(name);
}

void ProgramFolder::writeFile(const QString& name, const QByteArray& content) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        throw std::runtime_error("cannot write the test file " + name.toStdString());
}

std::unique_ptr<TFormDM> ProgramFolder::makeDataModule() const
{
    auto dm = std::make_unique<TFormDM>(program_.path());
    dm->LockFolder = locks_.path();
    return dm;
}

}  // namespace testkit
