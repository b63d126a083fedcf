// Emptying an account set before it is rebuilt, without windows: the tables the user ticked, and
// the disabled medicines nothing uses. Both run in one transaction or not at all.
#pragma once

#include "db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace clearing {

// A refusal: nothing was changed.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

inline const QString kBooksEnabled = QStringLiteral("该账套已启用，不能再执行数据清理操作！");

struct ClearableTable {
    QString table;    // GG_TB_ZB.TableName
    QString display;  // DisplayName
    QString type;     // IsType
};

// The set's GG_TB_ZB tables that may be emptied, by IsType and ID: neither the list file's
// tables (class 5) nor the set's system tables (class 9: its catalogue copy, options, rights,
// logs), whose loss would break the set.
QList<ClearableTable> ClearableTables(db::Connection& c);

// Empties the tables in one transaction (none: nothing changes). Throws Refused when the books
// of the set are enabled (read inside the transaction) or a name is not a clearable table of
// the set's catalogue; db::DbError when a table cannot be emptied: then every table is as it was.
// progress(n) before the n-th table (from 1) is emptied.
void ClearTables(db::Connection& c, const QStringList& tables, const std::function<void(int)>& progress = {});

// The seven tables a deleted medicine leaves: BM_YP (by BM) and its side tables (by YPBM).
const QStringList& MedicineTables();
// The disabled medicines (QY_FLAG "F") that no other table of the set's catalogue with a YPBM
// column names, deleted with their side rows in one transaction. Returns how many. Throws
// db::DbError (then nothing was deleted).
int DeleteUnusedMedicines(db::Connection& c);

}  // namespace clearing
