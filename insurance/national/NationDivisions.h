// The insurance divisions (BM_XZQH) as the division window edits them: the children of one node
// of the division tree in a row set, kept pending until save() checks every row and writes them
// all in one transaction. A child's code begins with its parent's code, so a division added here
// (whose id is a time key) can have children of its own.
#pragma once

#include "docs/IdTreeTable.h"

#include <QString>

namespace nation {

// The tree's root: no row, the parent of the top-level divisions.
inline const QString kDivisionRoot = QStringLiteral("0");

// The message a row's code fails with under a parent (root or the parent's code); empty when
// the code passes.
QString DivisionCodeMessage(const QString& parentId, const QString& parentCode, const QString& code);

// The divisions as an id tree: every row added local and in use.
class DivisionTable : public IdTreeTable {
public:
    explicit DivisionTable(db::Connection& c);
};

}  // namespace nation
