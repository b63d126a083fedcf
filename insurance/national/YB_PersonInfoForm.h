// The insured-person dialog: the operator chooses the document, the service identifies the
// person (TYB_NationService::GetPersonInfo) and the dialog shows the person and the insurance
// rows; the row left selected is the insurance the visit is settled under. OK means a person was
// read and confirmed; the caller then reads RadioButton3 and edt_mdtrt_cert_no.
#pragma once

#include <QDialog>
#include <QJsonObject>
#include <memory>

class DataGrid;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RowSet;
class TFormDM;
class TYB_NationService;

class TFormYB_PersonInfo : public QDialog {
    Q_OBJECT
public:
    // The dialog works for the service; it does not own it.
    TFormYB_PersonInfo(QWidget* owner, TFormDM& dm, TYB_NationService& service);
    ~TFormYB_PersonInfo() override;

    void BtnGetPersionInfoClick();
    void ReadPerson();
    // Shows an identified person: the base fields and one grid row per insurance row.
    void ShowPerson(const QJsonObject& output);
    // The insurance row now selected onto the service.
    void cds_insuinfoAfterScroll();
    // The document kind of the radio buttons (0, 1, 2, 3, else 9).
    int CardKind() const;

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;
    QLineEdit* edt_mdtrt_cert_no;
    QComboBox* DBLookupComboboxEh_XZQH;
    QPushButton* BtnGetPersionInfo;
    QGroupBox* GroupBox1;
    QLineEdit* edt_psn_no;
    QComboBox* DBLookupComboboxEh_psn_cert_type;
    QLineEdit* edt_certno;
    QLineEdit* edt_psn_name;
    QLineEdit* edt_gend;
    QLineEdit* edt_naty;
    QLineEdit* edt_brdy;
    QLineEdit* edt_age;
    DataGrid* DBGridEh1;
    QLineEdit* edt_psn_type;
    QLineEdit* edt_psn_unit;
    QPushButton* BtnConfirm;
    QPushButton* BtnCancel;
    std::unique_ptr<RowSet> cds_insuinfo;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DefineInsuranceFields();
    // Empties the grid and the fields a read fills, so that two persons never mix.
    void clearPerson();
    static void setKey(QComboBox* box, const QString& key);

    TFormDM& dm_;
    TYB_NationService& service_;
};
