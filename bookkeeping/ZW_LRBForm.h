// "利润表": the lines of the layout GG_LRB, read afresh at every summary, with the range's and
// the year's figures (books/Statements.h). "利润表定义" (TFormZW_LRB_DY) edits the layout's rows,
// none added or deleted, and saves them in one transaction.
#pragma once

#include "db/SqlText.h"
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

// A layout table's definition dialog: the rows in ID order with the columns given (titled, in
// that order), none added or deleted, the account picker on the code columns, saved in one go.
class TLayoutDefinition : public QDialog {
    Q_OBJECT
public:
    struct Column {
        QString field, title;
        int width = 90;
        bool account = false;   // the "..." opens the account picker
        QStringList pickList;
    };
    TLayoutDefinition(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                      const db::Name& table, const QList<Column>& columns);
    ~TLayoutDefinition() override;

    // The account picker (class tab "1") for the current row's code column.
    void PickAccountFor(const QString& field);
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

class TFormZW_LRB_DY : public TLayoutDefinition {
    Q_OBJECT
public:
    TFormZW_LRB_DY(QWidget* owner, TFormDM& dm);
    void DBGridEh1Columns0EditButtonClick() { PickAccountFor(QStringLiteral("KMBM")); }
};
