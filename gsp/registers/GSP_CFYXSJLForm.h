// 处方药销售记录: one row per approved sale that carries an existing prescription, with the
// prescription's patient, doctor, reviewing pharmacist and dispenser. In place of the conditions
// dialog it has its own filters (three staff boxes offered by post, a medicine box, and the
// prescription's number, patient, address, telephone and outpatient number); an empty one adds
// nothing, every value is bound.
#pragma once

#include "RecordView.h"

class QLabel;
class QLineEdit;

namespace gsp {

struct PrescriptionFilters {
    QString doctor;      // C.CFYS equal
    QString pharmacist;  // C.SFYS equal
    QString dispenser;   // C.TPRY equal
    QString outpatient;  // C.hi_rxno equal
    QString drug;        // the sale has a line of this medicine code
    QString number;      // C.ID equal
    QString name;        // C.XM contains
    QString address;     // C.DZ contains
    QString telephone;   // C.DH contains
};
SqlFilter PrescriptionFilter(const db::Dialect& d, const PrescriptionFilters& f);

// The names of the employees whose posts contain the post, of that department exactly ("%": of
// every department), by department and code.
QStringList PrescriptionStaff(db::Connection& c, const QString& post, const QString& department);
// The medicines a text names: its exact code; typed by the user, also those whose pinyin initials
// contain it. By category, then code.
void FindPrescriptionDrugs(db::Connection& c, const QString& text, bool typed, RowSet& matches);

const RecordDescription& PrescriptionRecord();

class TFormGSP_CFYXSJL_List : public TRecordViewForm {
    Q_OBJECT
public:
    TFormGSP_CFYXSJL_List(QWidget* owner, TFormDM& dm);

    // The three staff lists of the chosen department (after each change of the box).
    void DBLookupComboboxEh_BMKeyValueChanged();
    // Leaving the medicine box: the medicine its text names (several: the user chooses).
    void Edit_YPBMExit();
    // The medicine picker; the picked code is then looked up as a code alone.
    void btCodeClick();
    void tbBLClick() { tbSZBLClick(); }
    // The medicine lookup of a text: typed into the box, or the picker's code.
    void LookupDrug(const QString& text, bool typed);
    PrescriptionFilters filters() const;

    QComboBox* ComboBox_CFYS;
    QComboBox* ComboBox_SFYS;
    QComboBox* ComboBox_TPRY;
    QLineEdit* Edit_YPBM;
    QPushButton* btCode;
    QLabel* stYPMC;
    QLineEdit* Edit_BillNo;
    QLineEdit* Edit_CustomerName;
    QLineEdit* Edit_Addr;
    QLineEdit* Edit_Tele;
    QLineEdit* Edit_hi_rxno;
    QPushButton* tbBL;  // the frame's column button under its name here
};

}  // namespace gsp
