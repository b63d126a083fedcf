// "处方登记": approved delivery notes of a period that sold prescription medicines, the current
// note's lines, and a prescription chosen in the picker linked to the note afterwards
// (PrescriptionRegister's LinkPrescription).
#pragma once

#include "ui/ChildForm.h"

#include <memory>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class RowSet;
class RowSetModel;
class TFormDM;

namespace clinic {

class TFormXS_CF_BDCF : public TChildForm {
    Q_OBJECT
public:
    TFormXS_CF_BDCF(QWidget* owner, TFormDM& dm);
    ~TFormXS_CF_BDCF() override;

    void btSummaryClick();
    void ComboBox_sdChange();
    void SQL_ZBAfterScroll();
    void btCmdClick();

    RowSet& notes() { return *notes_; }
    RowSet& lines() { return *lines_; }
    int currentRow() const;
    void setCurrentRow(int row);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* DBLookupComboboxEh_BM;
    QCheckBox* CheckBox1;
    QPushButton* btSummary;
    QPushButton* btCmd;
    QPushButton* btExit;
    DataGrid* DBGridEh1;
    DataGrid* DBGridEh2;

private:
    TFormDM& dm_;
    std::unique_ptr<RowSet> depts_;
    std::unique_ptr<RowSet> pairs_;
    std::unique_ptr<RowSet> notes_;
    std::unique_ptr<RowSet> lines_;
    RowSetModel* notesModel_ = nullptr;
    RowSetModel* linesModel_ = nullptr;
};

}  // namespace clinic
