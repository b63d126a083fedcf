// "导入外部数据": appends the rows of an Excel sheet named Sheet1 (or of a workbook's only sheet,
// whatever its name) to the rows behind a caller's grid. The caller gives the grid and an import key; the mapping of the grid's fields onto the
// sheet's column titles is kept per key in GG_IMPORT and edited here (saved only by
// "保存定义[&S]"). The window only appends rows, each value as the target column holds it; what
// they mean is the caller's business once the window has closed.
#pragma once

#include "ui/XlsxReader.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class DataGrid;
class QLineEdit;
class QPushButton;
class RowSet;
class RowSetModel;
class TFormDM;

namespace masterdata {

// What one sheet column fills: the target column's name, and its title for messages (empty name: nothing).
struct ImportField {
    QString field;
    QString title;
};

// Appends the sheet's rows from 'position' on to 'target', each mapped cell into its column as
// that column holds it (RowSet::TrySetValue; an empty cell is null). Fields are looked up in the
// target's columns only. All or nothing: at the first value a column cannot hold, the rows
// appended are taken out again and 'position' stays. Returns the failure's text, empty when all
// rows went in; 'position' is then past the last row.
QString AppendSheetRows(RowSet& target, const XlsxTable& sheet, const QList<ImportField>& fields, int& position);

}  // namespace masterdata

class TFormImportData : public QDialog {
    Q_OBJECT
public:
    TFormImportData(QWidget* owner, DataGrid& target, const QString& key, TFormDM& dm);
    ~TFormImportData() override;

    // All mapping rows ticked ("T") or cleared ("F"), from the last row to the first.
    void Choice(bool state);
    RowSet& mapping() { return *mapping_; }
    DataGrid* mappingGrid() const { return grid_; }

    QLineEdit* edFile;
    QPushButton* spBrowse;
    QPushButton* spImport;
    QPushButton* spExit;
    QPushButton* tbSave;
    QPushButton* tbDelete;
    QPushButton* BitBtn1;  // 全选
    QPushButton* BitBtn2;  // 全撤

protected:
    void done(int result) override;

private:
    void spBrowseClick();
    void spImportClick();
    void tbSaveClick();
    void tbDeleteClick();
    void OpenWorkbook(const QString& path);
    void SQL_ZBBLChange(int row);
    void warn(const QString& text);

    TFormDM& dm_;
    DataGrid& target_;
    QString key_;
    std::unique_ptr<RowSet> mapping_;
    RowSetModel* model_ = nullptr;
    DataGrid* grid_ = nullptr;
    XlsxWorkbook book_;
    XlsxTable sheet_;
    bool sheetOpen_ = false;
    int position_ = 0;  // the next sheet row to import
};
