// The children of one node of an id/pid tree table (id, pid, code, layer, sn) in a row set, kept
// pending until save() checks every row and writes them all in one transaction. A child's code
// begins with its parent's code, so a row added here (whose id is a time key) can have children
// of its own. The insurance divisions and the clinic's template categories are kept this way.
#pragma once

#include "session/Rights.h"  // SqlFilter
#include "db/RowSet.h"
#include "db/SqlText.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The message a row's code fails with under a parent (the root, or the parent's code): blank,
// "0", or not beginning with the parent's code; empty when the code passes.
QString IdTreeCodeMessage(const QString& rootId, const QString& parentId, const QString& parentCode, const QString& code);

class IdTreeTable {
public:
    struct Setup {
        db::Name table;
        QString rootId = QStringLiteral("0");
        // What removeRow() answers for a row that still has children.
        QString childRefusal;
        // What save() answers when it wrote the rows / when the database refused them (none when empty).
        QString savedMessage;
        QString failedMessage;
    };
    IdTreeTable(db::Connection& c, Setup setup);

    RowSet& rows() { return rows_; }
    const RowSet& rows() const { return rows_; }
    db::Connection& connection() const { return c_; }
    const db::Name& table() const { return setup_.table; }
    const QString& rootId() const { return setup_.rootId; }

    // Rows outside the filter are neither listed nor counted as the node's (none when empty).
    void setFilter(const SqlFilter& filter) { filter_ = filter; }
    const SqlFilter& filter() const { return filter_; }
    // Values every added row takes besides its id and parent.
    void setNewRowValues(const QList<QPair<QString, QVariant>>& values) { newRowValues_ = values; }

    // Lists the children of the node (its id; level 0 for the root), by sn and code. Pending
    // changes are dropped (the window asks first).
    void open(const QString& parentId, int level);
    const QString& parentId() const { return parentId_; }
    int level() const { return level_; }
    // What the children's codes must begin with: the parent's code (empty for the root).
    const QString& parentCode() const { return parentCode_; }

    // A new row at the end: a time key as id, the node as parent, the new-row values.
    int addRow();
    // Refused (with the setup's refusal) while any row of the table has the row as its parent.
    bool removeRow(int row, QString& refusal);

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
    Setup setup_;
    RowSet rows_;
    SqlFilter filter_;
    QList<QPair<QString, QVariant>> newRowValues_;
    QString parentId_;
    QString parentCode_;
    int level_ = 0;
};
