// The clinic prescription window "处方单": a prescription (kind CFD) written with the patient's
// medical record, often for a registration, modal. The rules live in ClinicPrescription; the window
// gathers the input, shows the outcome and follows the approval (locked while approved).
#pragma once

#include "ClinicPrescription.h"

#include <QDialog>

class DataGrid;
class QGridLayout;
class QComboBox;
class QDateTimeEdit;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RowSetModel;
class TFormDM;

namespace clinic {

// The window edits the document inside rx_ and redraws from it. A template handler, for instance,
// returns at once if nothing is open or the document is locked, writes to the document, then calls
// showHeader or showLines. Code that changes the document must do the same, or the editors keep
// showing the old values.
class TFormMZ_KF : public QDialog {
    Q_OBJECT
public:
    // The constructor is private, so a window is made through one of these factories. The TFormDM
    // is kept by reference and must outlive the window.
    static TFormMZ_KF* Create(QWidget* owner, TFormDM& dm);
    static TFormMZ_KF* CreateWithID(QWidget* owner, TFormDM& dm, const QString& id);
    // A new prescription for the registration (an empty number: one without registration).
    static TFormMZ_KF* CreateForRegistration(QWidget* owner, TFormDM& dm, const QString& registrationId);
    ~TFormMZ_KF() override;

    // A reference into the window itself, valid only while the window exists.
    ClinicPrescription& prescription() { return rx_; }
    DataGrid& grid() { return *DBGridEh1; }
    QString RegistrationID() const { return registrationId_; }
    int currentLine() const;
    // Choosing a prescription template ends here with row 0, after showLines, so the new lines are
    // shown before one of them becomes current.
    void setCurrentLine(int row, const QString& field = {});

    void Edit_IDExit();
    bool btSaveClick();
    void btADDClick();
    void btPrintClick();
    void btFormatClick();
    void btOKClick();
    void btNotOKClick();
    void btChoiceWLDWClick();
    void btReadHYKClick();
    void btReadYBKClick();
    void btChoiceJBClick();
    void patientTyped();
    void diseaseTyped();
    void navInsertClick();
    void navDeleteClick();
    // The templates (MZ_KFTemplates.cpp): the record texts, and the lines replaced by a template's.
    void btnChoiceBLMBClick();
    void btnChoiceCFMBClick();
    // The re-visit, the record's phrase and advice pickers and the upload.
    void btAgainClick();
    void btnChoiceZSClick();
    void btnChoiceJWSClick();
    void btnChoiceTJClick();
    void btnChoiceYZClick();
    void adviceTyped();
    void btUploadClick();

    // None of these pointers has an initial value here, so a control must be created before
    // anything reads it. The two template buttons get theirs in buildTemplateButtons.
    QLineEdit* Edit_ID;
    QDateTimeEdit* DateTimePicker_RQ;
    QPushButton* btSave;
    QPushButton* btADD;
    QPushButton* btPrint;
    QPushButton* btFormat;
    QPushButton* btExit;
    QPushButton* btReadHYK;
    QPushButton* btReadYBK;
    QLineEdit* DBEdit_BM;
    QPushButton* btChoiceWLDW;
    QLineEdit* DBEdit_XM;
    QComboBox* DBComboBox_XB;
    QComboBox* DBComboBox_NL;
    QLineEdit* DBEdit_DH;
    QLineEdit* DBEdit_DZ;
    QComboBox* DBLookupComboboxEh_med_type;
    QPlainTextEdit* DBMemo_ZS;
    QPlainTextEdit* DBMemo_XBS;
    QPlainTextEdit* DBMemo_JWS;
    QPlainTextEdit* DBMemo_TJ;
    QLineEdit* DBEdit_JBBM;
    QPushButton* btChoiceJB;
    QPlainTextEdit* DBMemo_ZDJG;
    QComboBox* DBLookupComboboxEh_BM;
    QLineEdit* DBEdit_BMMC;
    QComboBox* DBLookupComboboxEh_KS;
    QLineEdit* DBEdit_KSMC;
    QComboBox* DBLookupComboboxEh_YS;
    QLineEdit* DBEdit_YSMC;
    QComboBox* DBComboBox_BZ;
    QPushButton* navFirst;
    QPushButton* navPrior;
    QPushButton* navNext;
    QPushButton* navLast;
    QPushButton* navInsert;
    QPushButton* navDelete;
    QLineEdit* Edit_KCSL;
    DataGrid* DBGridEh1;
    QLineEdit* DBEdit_YZ;
    QPushButton* btOK;
    QPushButton* btNotOK;
    QPushButton* btnChoiceBLMB;
    QPushButton* btnChoiceCFMB;
    QPushButton* btAgain;
    QPushButton* btUpload;
    QPushButton* btnChoiceZS;
    QPushButton* btnChoiceJWS;
    QPushButton* btnChoiceTJ;
    QPushButton* btnChoiceYZ;

public:
    // In Qt, Escape reaches a dialog as reject() without a close event, while the title bar's
    // close button arrives as a close event. A check made on leaving has to cover both paths.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TFormMZ_KF(QWidget* owner, TFormDM& dm, const QString& id, const QString& registrationId);
    void load(const QString& id);
    void showHeader();
    void showLines();
    void showStock();
    void SetButtonStates();
    void take(const char* column, const QVariant& value);
    void gather();
    void focusField(const QString& column);
    void afterResult(const DocResult& r);
    void fillPatient(const QString& code);
    void stepBack(int row);
    bool closeQuestion();
    // The row must already exist. The click connections use the window as their context, so they
    // end with it.
    void buildTemplateButtons(QHBoxLayout* row);
    void addRecordAids(QHBoxLayout* bar, QGridLayout* grid, QHBoxLayout* advice);
    void choosePhrase(const QString& picker, const QString& label, const char* column, QPlainTextEdit* memo);
    void takeAdvice(const QString& advice);

    TFormDM& dm_;
    // Declared after dm_ and therefore initialised after it; keep that order if rx_ is to be built
    // from dm_.
    ClinicPrescription rx_;
    RowSetModel* model_ = nullptr;
    QString registrationId_;
    // True while code, not the user, is changing the lines. Replacing them by a template sets it
    // before the first removal and clears it before the totals and the redraw.
    bool showing_ = false;
    bool numberDirty_ = false;
};

}  // namespace clinic
