#pragma once

#include "QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TFormDM;

namespace testkit {

// A temporary program folder (where Default.ini and PrintFormat.ini live) with its own lock
// folder, and data modules made on it.
class ProgramFolder {
public:
    explicit ProgramFolder(const QByteArray& defaultIni = QByteArray());
    QString path() const { return program_.path(); }
    QString file(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& content) const;
    // A data module on this folder; the single-instance lock stays inside the test's folders.
    std::unique_ptr<TFormDM> makeDataModule() const;
    QString lockFolder() const { return locks_.path(); }

private:
    QTemporaryDir program_;
    QTemporaryDir locks_;
};

}  // namespace testkit
