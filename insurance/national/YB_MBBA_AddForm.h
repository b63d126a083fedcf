// One chronic-disease filing ("慢特病备案"): kept, submitted to the platform (2503) and cancelled
// there (2504). Opened modally by the filing list (its current row, with 上移/下移) and by the
// settlement dialog (a new filing of the person it read). No platform call leaves while the
// editor's transaction is open: the row is committed before each call, and what the answer
// leaves is written in a short transaction of its own after it.
#pragma once

#include "NationFilings.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TFormDM;
class TFormYB_MBBA_List;
class TYB_NationService;

class TFormYB_MBBA_Add : public QDialog {
    Q_OBJECT
public:
    // list: the list window whose current row is edited; null for a new filing of the person given.
    TFormYB_MBBA_Add(QWidget* owner, TFormDM& dm, TFormYB_MBBA_List* list, const nation::FilingPerson& person);
    ~TFormYB_MBBA_Add() override;
    static TFormYB_MBBA_Add* CreateFor(QWidget* owner, TFormYB_MBBA_List* list, const QString& psnNo,
                                       const QString& psnName, const QString& insutype);

    // The service the platform calls go through; unset: the running national module's.
    void setService(TYB_NationService* service) { service_ = service; }

    void LoadRecord(const QString& id);
    void DiseaseCodeSetText();  // the text typed into 慢特病种
    void btDiseaseClick();      // "…": the picker without a filter
    void DeptChanged();
    bool CheckRequired();
    // The row with the status and the pickers' dates, in one transaction; the error's text, empty
    // on success.
    QString SaveRecord(int status);
    void btSaveClick();
    void btSubmitClick();
    void btCancelFilingClick();
    void btPriorClick();
    void btNextClick();

    nation::ChronicFiling& filing() { return filing_; }
    QLineEdit* edit(const QString& column) const { return edits_.value(column); }

    QLineEdit* Edit_psn_no;
    QLineEdit* Edit_psn_name;
    QComboBox* cbInsutype;
    QLineEdit* Edit_opsp_dise_code;
    QPushButton* btDisease;
    QLineEdit* Edit_opsp_dise_name;
    QLineEdit* Edit_tel;
    QLineEdit* Edit_addr;
    QLineEdit* Edit_insu_optins;
    QLineEdit* Edit_ide_fixmedins_no;
    QLineEdit* Edit_ide_fixmedins_name;
    QDateEdit* dtHospIdeDate;
    QLineEdit* Edit_diag_dr_codg;
    QLineEdit* Edit_diag_dr_name;
    QDateEdit* dtBegnDate;
    QDateEdit* dtEndDate;
    QComboBox* cbDept;
    QDateEdit* dtAddDate;
    QPushButton* btPrior;
    QPushButton* btNext;
    QPushButton* btSave;
    QPushButton* btSubmit;
    QPushButton* btCancelFiling;
    QPushButton* btExit;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRow();
    void setControlsByStatus();
    void step(const QString& direction);
    nation::FilingDates pickerDates() const;
    TYB_NationService* service();

    TFormDM& dm_;
    TFormYB_MBBA_List* list_;
    nation::FilingPerson person_;
    nation::ChronicFiling filing_;
    RowSet departments_;
    RowSet insutypes_;
    TYB_NationService* service_ = nullptr;
    QHash<QString, QLineEdit*> edits_;  // the text edits by their column
    bool showing_ = false;
    bool lookingUp_ = false;
};
