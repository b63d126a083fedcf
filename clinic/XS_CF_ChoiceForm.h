// The prescription picker "处方选择" of a sale: the prescriptions of a date range (permanent ones
// always), by department and review state, filtered as typed; a sale may take only an approved one.
// New, edit and delete go through the prescription window.
#pragma once

#include "db/RowSet.h"

#include <QDialog>
#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFormDM;

namespace clinic {

class TFormXS_CF_Choice : public QDialog {
    Q_OBJECT
public:
    // incompatible: the caller's pairs, only handed on to the prescription window (not owned, may
    // be null); customerCode: the sale's customer, the patient of a new prescription.
    static TFormXS_CF_Choice* CreateFor(QWidget* owner, TFormDM& dm, const RowSet* incompatible,
                                        const QString& customerCode);
    ~TFormXS_CF_Choice() override;

    // Results: empty and 0 unless a prescription was chosen (the window then accepted).
    QString ChosenID;
    double ChosenBL = 0;
    QString ChosenMemberCode, ChosenName, ChosenAddress, ChosenPhone, ChosenIdNumber, ChosenDoctor, ChosenPharmacist,
        ChosenDiseaseCode, ChosenDiagnosis, HiRxNo, RxCheckBizSn;

    int ReviewMode = 1;
    int VerifyMode = 1;
    int StateFilter = 0;  // takes effect at the next retrieval

    RowSet& rows() { return rows_; }
    int currentRow() const;
    void setCurrentRow(int row);

    // Handlers.
    void btRetrieveClick();
    void Edit_FilterChange();
    void ComboBox_sdChange();
    void btChoiceClick();
    void btAddClick();
    void btModifyClick();
    void btDeleteClick();

    QTabWidget* PageControl1;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* DBLookupComboboxEh_BM;
    QRadioButton* RB[6];
    QLineEdit* Edit_Filter;
    QPushButton* btRetrieve;
    QPushButton* btChoice;
    QPushButton* btAdd;
    QPushButton* btModify;
    QPushButton* btDelete;
    QPushButton* btExit;
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormXS_CF_Choice(QWidget* owner, TFormDM& dm, const RowSet* incompatible, const QString& customerCode);
    void setButtons();
    // The prescription window on a number (empty: a new one), then the list again on that row.
    void openPrescription(const QString& customer, const QString& id);
    void standOn(const QString& id);

    TFormDM& dm_;
    const RowSet* incompatible_;
    QString customerCode_;
    RowSet rows_;
    RowSet depts_;
    class Model;
    Model* model_ = nullptr;
};

// Registers the window in the picker registry under "TFormXS_CF_Choice": arg "CustomerCode", the
// incompatible pairs as the request's rows.
void RegisterPrescriptionChoice();

}  // namespace clinic
