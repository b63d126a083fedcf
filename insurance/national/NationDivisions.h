// The insurance divisions (BM_XZQH) as the division window edits them: the children of one node
// of the division tree in a row set, kept pending until save() checks every row and writes them
// all in one transaction. A child's code begins with its parent's code, so a division added here
// (whose id is a time key) can have children of its own.
#pragma once

#include "base/Prompter.h"
#include "db/RowSet.h"

#include <QString>

namespace nation {

// The tree's root: no row, the parent of the top-level divisions.
inline const QString kDivisionRoot = QStringLiteral("0");

// The message a row's code fails with under a parent (root or the parent's code), the last
// rule that applies winning; empty when the code passes.
QString DivisionCodeMessage(const QString& parentId, const QString& parentCode, const QString& code);

class DivisionTable {
public:
    explicit DivisionTable(db::Connection& c);

    RowSet& rows() { return rows_; }
    const RowSet& rows() const { return rows_; }
    db::Connection& connection() const { return c_; }

    // Lists the children of the node (its id; level 0 for the root), by sn and code. Pending
    // changes are dropped (the window asks first).
    void open(const QString& parentId, int level);
    const QString& parentId() const { return parentId_; }
    int level() const { return level_; }
    // What the children's codes must begin with: the parent's code (empty for the root).
    const QString& parentCode() const { return parentCode_; }

    // A new row at the end: a time key as id, the node as parent, local and in use.
    int addRow();
    // Refused while any division has the row as its parent, in use or not.
    bool removeRow(int row, PendingMessage& refusal);

    struct SaveResult {
        bool saved = false;
        int row = -1;  // the failing row of a check
        QString message;
        QString reason;  // a database error
    };
    // Checks every row from the first (the first failing one stops the save, nothing written),
    // gives each row the node's level as layer, then writes every pending change in one
    // transaction; a database error rolls it back and keeps the edits.
    SaveResult save();
    bool hasPendingUpdates() const { return rows_.HasPendingUpdates(); }

private:
    db::Connection& c_;
    RowSet rows_;
    QString parentId_ = kDivisionRoot;
    QString parentCode_;
    int level_ = 0;
};

}  // namespace nation
