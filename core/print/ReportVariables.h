// Names a caller answers through its variable callback (a document's print values …), listed in the
// designer's field list beside the datasets' columns. Each subsystem registers its own group once at
// start-up; registering a heading again replaces its names.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace report {

struct VariableGroup {
    QString heading;    // e.g. "单据"
    QStringList names;  // as written in brackets, e.g. "DXJE"
};

void RegisterVariables(const QString& heading, const QStringList& names);
QList<VariableGroup> RegisteredVariables();

}  // namespace report
