// A modal dialog over the rows of one table: a grid, the navigator, room for buttons, the save's
// messages and the close question while edits are pending. The medicine side dialogs and the
// pinyin table are made of it; each gives its query, columns and save.
#pragma once

#include "CodeTable.h"

#include "db/RowSet.h"
#include "ui/RowSetDialog.h"

class TFormDM;

namespace masterdata {

class TRowSetDialog : public TRowSetFrame {
    Q_OBJECT
public:
    TRowSetDialog(QWidget* owner, TFormDM& dm, const QString& componentName, const QString& caption,
                  const QString& closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗"));

    virtual bool Save() = 0;
    // Every row removed (pending until the save).
    void DeleteAll();
    // Rows keyed by a lookup's code (warehouses, departments): the code set and the lookup's name
    // copied (emptied for a code the lookup lacks); AddAll adds a row (AddRow) for each code no
    // row has yet, then goes to the first row.
    void SetKey(int row, const QString& code);
    virtual void AddAll();

    QPushButton* btSave = nullptr;
    QPushButton* btExit = nullptr;

protected:
    // Shapes the grid: the listed columns visible with their titles, in that order; those not in
    // editable read-only (the editable ones get blue titles).
    void showColumns(const QList<QPair<QString, QString>>& shown, const QStringList& editable);
    void keyBy(const RowSet& lookup, const QString& codeColumn, const QString& nameColumn, const QString& lookupName);
    // The save's outcome told ("保存成功！" or the failure); the grid on the failing row.
    bool tell(const CodeTable::SaveResult& result);
    // Insert in the grid adds a row, as the navigator's "+" does.
    bool gridKey(const QKeyEvent& key) override;
    // After an edit of a cell from the grid.
    virtual void edited(int row, const QString& column);

    TFormDM& dm_;

private:
    const RowSet* keyLookup_ = nullptr;
    QString keyColumn_, keyNameColumn_, keyLookupName_;
};

// Every pending change of the rows written in one transaction (joining the caller's).
CodeTable::SaveResult SaveRows(db::Connection& c, const std::function<void()>& write);

}  // namespace masterdata
