// The hot-key editor: the bindings of the commands of one document kind (or of all).
#pragma once

#include "db/Db.h"

#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

class QAbstractItemModel;

class QComboBox;
class QPushButton;
class QTableWidget;

struct HotKeyRow {
    int XH = 0;
    QString ITEM;
    bool CTRL = false;
    bool ALT = false;
    bool SHIFT = false;
    int MOD_VALUE = 0;
    std::optional<int> KEY_VALUE;
    QString KEY_LIST;
    bool changed = false;
};

// GG_KEY_HOT rows of a range, edited in memory and written together.
class HotKeyTable {
public:
    explicit HotKeyTable(db::Connection& c) : c_(c) {}
    // "%" loads every command.
    void Load(const QString& range);
    QList<HotKeyRow>& rows() { return rows_; }
    // The keys that may be bound (GG_KEY_LIST): virtual-key code and name, in their order.
    QList<QPair<int, QString>> Keys();
    // Recomputes MOD_VALUE and KEY_LIST after a change of the flags or the key.
    void SetBinding(int row, bool ctrl, bool alt, bool shift, std::optional<int> keyValue);
    bool HasChanges() const;
    // Writes every changed row in one transaction. Throws db::DbError (nothing then written).
    void Save();

private:
    QString keyName(std::optional<int> keyValue);
    db::Connection& c_;
    QList<HotKeyRow> rows_;
    QList<QPair<int, QString>> keys_;
};

class TFormHotKeyDef : public QDialog {
    Q_OBJECT
public:
    TFormHotKeyDef(QWidget* owner, const QString& range);

    void btSaveClick();
    // The rows as a plain table titled with the caption (A4), or to an Excel workbook.
    void btPrintClick();
    void btExportClick();
    HotKeyTable& table() { return table_; }
    // What print and export show: the grid's rows with the key's name and the flags as text.
    std::unique_ptr<QAbstractItemModel> RowsModel() const;

    QComboBox* ComboBox_Range;
    QTableWidget* DBGridEh1;
    QPushButton* btSave;
    QPushButton* btPrint;
    QPushButton* btExport;
    QPushButton* btExit;

protected:
    void done(int result) override;

private:
    void reload();
    void fillGrid();
    void rowEdited(int row);

    HotKeyTable table_;
    bool rightConfirmed_ = false;
    bool filling_ = false;
};

// Shows the editor for a range; the caller reloads its hot keys afterwards.
void EditHotKeys(const QString& range);
