#pragma once

#include <QString>

// Lays down what an installation ships: the shipped document print formats that are missing, the
// navigator pages when the folder has none, and data/zt.db with the catalogue and one file account
// set, built from the catalogue and marked default (nothing of these when zt.db exists). Returns
// the error text, empty on success.
QString InstallDefaultData(const QString& programFolder);
