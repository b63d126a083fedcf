// The shift window "基础资料－考勤班次": KQ_BC in an editable grid, held until 保存[&S], which
// writes every change in one transaction. Opened from the attendance window only.
#pragma once

#include "db/RowSet.h"
#include "print/TablePrint.h"
#include "ui/ExcelExport.h"
#include "ui/RowSetDialog.h"

class QPushButton;
class TFormDM;

class TFormKQ_BC : public TRowSetFrame {
    Q_OBJECT
public:
    TFormKQ_BC(QWidget* owner, TFormDM& dm);
    ~TFormKQ_BC() override;

    // The navigator's insert: a new row with the next code after the last row's ("1" first).
    void navInsertClick() { AddRow(); }
    void navDeleteClick() { DeleteRow(); }
    void AddRow() override;
    // Every row checked for its code, then one transaction; true when saved.
    bool tbSaveClick();
    void tbExportClick();
    void tbPrintClick();
    // What the print is given: the caption as title, A4, title and header on the left, no page
    // header and no footer text (the export: exportOptions).
    TablePrintOptions printOptions() const;

    QPushButton* tbSave;
    QPushButton* tbExport;
    QPushButton* tbPrint;
    QPushButton* tbExit;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void newRow(int row) override;
    bool gridKey(const QKeyEvent& key) override;

private:
    // A typed code or time taken or refused (the cell keeps its value).
    bool mayEdit(int row, const QString& column, const QVariant& value);

    TFormDM& dm_;
};
