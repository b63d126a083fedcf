// The clinic registration window "挂号单": one registration (kind GHD) of a patient at a clinic
// section with its fee and how it was paid, modal. The rules live in Registration; the window
// gathers the input, shows the outcome and handles its own hot keys.
#pragma once

#include "Registration.h"
#include "ui/HotKeys.h"

#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFormDM;

namespace clinic {

class TFormMZ_GH : public QDialog {
    Q_OBJECT
public:
    // A new registration.
    static TFormMZ_GH* Create(QWidget* owner, TFormDM& dm);
    // The registration of the number.
    static TFormMZ_GH* CreateWithID(QWidget* owner, TFormDM& dm, const QString& id);

    Registration& registration() { return reg_; }

    void Edit_IDExit();
    bool tbSaveClick();
    void tbADDClick();
    void tbDeleteClick();
    void tbPrintClick();
    void tbHotKeyClick();
    void btOKClick();
    void btNotOKClick();
    void btDYPZClick();
    void btChoiceWLDWClick();
    void btReadHYKClick();
    void btReadYBKClick();
    // The patient code typed (Enter or leaving the box).
    void patientTyped();

    QLineEdit* Edit_ID;
    QDateTimeEdit* DateTimePicker_RQ;
    QPushButton* tbSave;
    QPushButton* tbADD;
    QPushButton* tbDelete;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    QLineEdit* DBEdit_BM;
    QPushButton* btChoiceWLDW;
    QLineEdit* DBEdit_XM;
    QComboBox* DBComboBox_XB;
    QComboBox* DBComboBox_NL;
    QLineEdit* DBEdit_DH;
    QLineEdit* DBEdit_DZ;
    QComboBox* DBLookupComboboxEh_BM;
    QLineEdit* DBEdit_BMMC;
    QComboBox* DBLookupComboboxEh_KS;
    QLineEdit* DBEdit_KSMC;
    QComboBox* DBLookupComboboxEh_YS;
    QLineEdit* DBEdit_YSMC;
    QLineEdit* DBEdit_JE;
    QComboBox* DBLookupComboboxEh_JSFS;
    QLineEdit* DBEdit_JSFSMC;
    QComboBox* DBLookupComboboxEh_JBR;
    QLineEdit* DBEdit_JBRMC;
    QPlainTextEdit* DBMemo_BZ;
    QLineEdit* DBEdit_ZDR;
    QLineEdit* DBEdit_SHR;
    QPushButton* btReadHYK;
    QPushButton* btReadYBK;
    QPushButton* tbHotKey;
    QPushButton* btOK;
    QPushButton* btNotOK;
    QPushButton* btDYPZ;

public:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The registration's hot keys, before any control takes the key.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormMZ_GH(QWidget* owner, TFormDM& dm, const QString& id);
    void load(const QString& id);
    void showHeader();
    void SetButtonStates();
    void take(const char* column, const QVariant& value);
    void focusField(const QString& column);
    void fillPatient(const QString& code);
    bool hotKey(int command);
    bool closeQuestion();
    // The controls' pending values into the header before a save.
    void gather();

    TFormDM& dm_;
    Registration reg_;
    QList<HotKey> keys_;
    bool showing_ = false;
    bool numberDirty_ = false;
};

}  // namespace clinic
