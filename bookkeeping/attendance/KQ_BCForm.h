// The shift window "基础资料－考勤班次": KQ_BC in an editable grid, held until 保存[&S], which
// writes every change in one transaction. Opened from the attendance window only.
#pragma once

#include "db/RowSet.h"
#include "print/TablePrint.h"
#include "ui/ExcelExport.h"

#include <QDialog>

class DataGrid;
class QPushButton;
class TFormDM;

class TFormKQ_BC : public QDialog {
    Q_OBJECT
public:
    TFormKQ_BC(QWidget* owner, TFormDM& dm);
    ~TFormKQ_BC() override;

    RowSet& rows() { return rows_; }
    int currentRow() const;
    void setCurrentRow(int row);

    // The navigator's insert: a new row with the next code after the last row's ("1" first).
    void navInsertClick();
    void navDeleteClick();
    // Every row checked for its code, then one transaction; true when saved.
    bool tbSaveClick();
    void tbExportClick();
    void tbPrintClick();
    // What the export and the print are given: the caption as title ("黑体" 18 in the workbook),
    // A4, title and header on the left, no page header and no footer text.
    ExcelExportOptions exportOptions() const;
    TablePrintOptions printOptions() const;

    DataGrid* DBGridEh1;
    QPushButton* tbSave;
    QPushButton* tbExport;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    QList<QPushButton*> navigator;  // first, prior, next, last, insert, delete

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A typed code or time taken or refused (the cell keeps its value).
    bool mayEdit(int row, const QString& column, const QVariant& value);
    void refresh();

    TFormDM& dm_;
    RowSet rows_;
    RowSetModel* model_;
    bool closing_ = false;
};
