// The consistency check of a set's medicine data, without windows: codes in tables with a YPBM
// column that BM_YP lacks, and medicines sharing a barcode. It only reads.
#pragma once

#include "db/Db.h"

#include <QStringList>
#include <functional>

namespace medicinecheck {

// The tables of the set's catalogue with a YPBM column that the set has, by name.
QStringList TablesToScan(db::Connection& c);
// The report's lines (none for a clean set). progress(n, total) after each table scanned.
QStringList Check(db::Connection& c, const std::function<void(int, int)>& progress = {});

}  // namespace medicinecheck
