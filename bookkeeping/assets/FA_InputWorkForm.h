// "月工作量输入": the month's work-load rows of FA_Depreciation, the month generated first when it
// has no rows. The work ("本期工作量") and the department are typed in; the work gives the month's
// figures (assets::ApplyWork). Held until 保存[&S], one transaction; an audited row stays as it
// is. Closing drops what was not saved, without a question.
#pragma once

#include "db/RowSet.h"
#include "print/TablePrint.h"
#include "ui/ExcelExport.h"

#include <QDialog>

class DataGrid;
class QPushButton;
class TFormDM;

namespace assets {
class MonthBar;
}

class TFormFA_InputWork : public QDialog {
    Q_OBJECT
public:
    TFormFA_InputWork(QWidget* owner, TFormDM& dm);
    ~TFormFA_InputWork() override;

    // The month of the boxes: generated when it has no rows, its work-load rows shown. False, with
    // a message, when a box is not filled.
    bool Edit_YearExit();
    // Writes the edited rows in one transaction; "保存成功！" unless silent. True when written.
    bool SaveWork(bool silent);
    void tbExportClick();
    void tbPrintClick();

    const QString& shownPeriod() const { return shown_; }
    RowSet& rows() { return rows_; }
    int currentRow() const;
    void setCurrentRow(int row);
    ExcelExportOptions exportOptions() const;
    TablePrintOptions printOptions() const;

    assets::MonthBar* bar;
    DataGrid* DBGridEh1;
    QPushButton* tbSave;
    QPushButton* tbExport;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    QList<QPushButton*> navigator;  // first, prior, next, last

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool mayEdit(int row, const QString& column, const QVariant& value);
    void showMonth(const QString& period);

    TFormDM& dm_;
    RowSet rows_;
    RowSetModel* model_;
    QString shown_;
};
