// 业务单据查找: the headers of one document kind at a time over a date range, narrowed by
// department, medicine, category, partner, approval state and the conditions dialog; a double click
// opens the document in its own window, and the administrator approves or unapproves every listed
// document in one run, each through its kind's window (which checks, posts and reports).
#pragma once

#include "DocumentFinder.h"
#include "db/RowSet.h"
#include "report/ReportForm.h"

class DrugCodeBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

class TFormCX_FindDJ : public TReportForm {
    Q_OBJECT
public:
    TFormCX_FindDJ(QWidget* owner, TFormDM& dm);

    // A kind chosen in the list (its row): the boxes set for it, the grid empty with its columns.
    void KindChosen(int row);
    void tbTJClick();
    void tbPrintClick();
    void tbDCClick();
    void DBGridEh2DblClick();
    void btAuditALLClick() { RunBatch(true); }
    void btCancelALLClick() { RunBatch(false); }
    void Edit_WLDWExit();
    void btWLDWClick();

    const finder::FinderKind* CurrentKind() const { return kind_; }
    QString CurrentTable;
    SqlFilter ExtraCondition;
    bool HideTransferDifference = false;

    QPushButton* tbHZ;
    QPushButton* tbTJ;
    QPushButton* tbPrint;
    QPushButton* tbDC;
    QPushButton* btAuditALL;
    QPushButton* btCancelALL;
    QPushButton* tbExit;
    QTableWidget* DBGridEh1;  // the kinds
    DataGrid* DBGridEh2;      // the documents
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QLineEdit* Edit_YPBM;
    QPushButton* btYPBM;
    QLineEdit* stYPMC;
    QLineEdit* Edit_WLDW;
    QPushButton* btWLDW;
    QLabel* stWLDW;
    QLabel* lbBM1;
    QLabel* lbBM2;
    QComboBox* DBLookupComboboxEh_BM1;
    QComboBox* DBLookupComboboxEh_BM2;
    QComboBox* DBLookupComboboxEh_LB;
    QRadioButton* RadioGroup1[3];  // 全部, 已审核, 待审核

protected:
    // 汇总.
    void Run() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    finder::FinderRequest request() const;
    void RunBatch(bool approve);
    // The listed rows' numbers and states, every page.
    QList<finder::ListedDocument> listed();
    // The kind's document window can be opened; otherwise the user is told which is missing.
    bool windowProvided();

    TFormDM& dm_;
    const finder::FinderKind* kind_ = nullptr;
    DrugCodeBox* drug_;
    RowSet departments_;
    RowSet categories_;
    bool searched_ = false;
};
