// "利润表": the lines of the layout GG_LRB, read afresh at every summary, with the range's and
// the year's figures (books/Statements.h). "利润表定义" (TFormZW_LRB_DY) edits the layout's rows,
// none added or deleted, and saves them in one transaction.
#pragma once

#include "report/ReportForm.h"

#include <QDialog>
#include <memory>

class DataGrid;
class QDateEdit;
class QComboBox;
class QProgressBar;
class RowSet;
class RowSetModel;

class TFormZW_LRB : public TReportForm {
    Q_OBJECT
public:
    TFormZW_LRB(QWidget* owner, TFormDM& dm, bool asTab = true);

    // Reads the layout into the rows shown, "0" cells emptied.
    void PrepareDY();
    void tbHZClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbDefineClick();

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QProgressBar* ProgressBar1;
    QPushButton* tbPrintFormat;
    QPushButton* tbDefine;

protected:
    void Run() override { tbHZClick(); }
};

class TFormZW_LRB_DY : public QDialog {
    Q_OBJECT
public:
    TFormZW_LRB_DY(QWidget* owner, TFormDM& dm);
    ~TFormZW_LRB_DY() override;

    void DBGridEh1Columns0EditButtonClick();
    // True when stored.
    bool tbSaveClick();

    RowSet& rows() { return *rows_; }
    DataGrid* DBGridEh1;
    QPushButton* tbSave;
    QPushButton* tbExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormDM& dm_;
    std::unique_ptr<RowSet> rows_;
    RowSetModel* model_ = nullptr;
};
