// The remote review queue "远程审方": prescriptions listed by period, department, state and patient,
// moved along the review (submit, accept, review), opened, deleted, and a reminder sound while a
// submitted prescription is newer than what the operator has been shown. The rules are
// ReviewQueue's and PrescriptionReview's; the window gathers the input and shows the outcome.
#pragma once

#include "ReviewQueue.h"

#include "ui/ChildForm.h"

#include <QDateTime>
#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class RowSet;
class RowSetModel;
class TFormDM;
namespace devices {
class SoundPlayer;
}

namespace clinic {

class TFormXS_CF_Manager : public TChildForm {
    Q_OBJECT
public:
    TFormXS_CF_Manager(QWidget* owner, TFormDM& dm);
    ~TFormXS_CF_Manager() override;

    void btRetrieveClick();
    void btAddClick();
    void btSubmitClick();
    void btAcceptClick();
    void btAuditClick();
    void btModifyClick();
    void btDeleteClick();
    void btOptionClick();
    void ComboBox_sdChange();
    void Edit_FilterChange();
    void DBEdit_IDChange();
    void DBGridEh1DblClick();
    void Timer1Timer();
    void LoadReviewOptions();

    // The reminder's player (the system's by default).
    void setSoundPlayer(std::shared_ptr<devices::SoundPlayer> player);
    RowSet& list() { return *rows_; }
    int currentRow() const;
    void setCurrentRow(int row);
    const QueueOptions& options() const { return options_; }
    QDateTime LastSeenTime;

    QPushButton* btRetrieve;
    QPushButton* btAdd;
    QPushButton* btSubmit;
    QPushButton* btAccept;
    QPushButton* btAudit;
    QPushButton* btModify;
    QPushButton* btDelete;
    QPushButton* btOption;
    QPushButton* btExit;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QLineEdit* Edit_BillNo;
    QLineEdit* Edit_CustomerName;
    QComboBox* DBLookupComboboxEh_BM;
    QLineEdit* Edit_Addr;
    QLineEdit* Edit_Tele;
    QLineEdit* Edit_Filter;
    QRadioButton* RB[6];  // 审方状态: 全部状态, then the states 1 to 5
    DataGrid* DBGridEh1;
    QTimer* Timer1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The list again, standing on the row of the number (none: the last row).
    void retrieve(const QString& standOn = {});
    QString currentValue(const char* column) const;
    // The prescription window of the edition; false (after the notice) when it is not provided.
    bool openPrescription(const QString& id, int mode, QString* newId = nullptr);

    TFormDM& dm_;
    std::unique_ptr<RowSet> rows_;
    std::unique_ptr<RowSet> depts_;
    std::unique_ptr<RowSet> pairs_;
    RowSetModel* model_ = nullptr;
    QueueOptions options_;
    QString operatorTitle_, operatorPost_, operatorNationalCode_;
    bool headerEdit_ = true;  // the operator holds CFTZ: a double click edits the header
    std::shared_ptr<devices::SoundPlayer> player_;
};

}  // namespace clinic
