#pragma once

#include <QString>

// Lays down what an installation ships: data/zt.db with the catalogue and one file account set,
// built from the catalogue and marked default. Does nothing when zt.db exists. Returns the error
// text, empty on success.
QString InstallDefaultData(const QString& programFolder);
