// The prescription window "处方单": one prescription of the kind CFD, its header (patient, doctor,
// diagnosis) and its lines (medicine, dose, usage, frequency, days, total), modal. The rules live in
// Prescription, PrescriptionHeader and PrescriptionLines; the window gathers the input, shows the
// outcome and follows the review state (read-only while submitted, accepted or approved).
#pragma once

#include "Prescription.h"
#include "PrescriptionLines.h"
#include "PrescriptionReview.h"

#include <QDialog>
#include <QVariantMap>
#include <memory>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class QHBoxLayout;
class QPushButton;
class QTreeWidget;
class RowSet;
class RowSetModel;
class TFormDM;

namespace clinic {

class PrescriptionPictures;

class TFormXS_CF_Add : public QDialog {
    Q_OBJECT
public:
    // incompatible: the caller's pairs (BM1, BM2, JJJB), not owned, may be null; memberCode fills
    // the patient of a new prescription; an empty id starts a new one under the next number; mode 1
    // is the pharmacist's review. The veterinary edition (TFormXS_CF_Add_SY) shows the owner and the
    // animals instead of a patient and one usage text per line.
    static TFormXS_CF_Add* CreateFor(QWidget* owner, TFormDM& dm, const RowSet* incompatible, const QString& memberCode,
                                     const QString& id, int mode,
                                     PrescriptionEdition edition = PrescriptionEdition::Ordinary);
    ~TFormXS_CF_Add() override;

    Prescription& prescription() { return rx_; }
    PrescriptionLines& lineEntry() { return *lines_; }
    DataGrid& grid() { return *DBGridEh1; }
    QString CurrentID() { return rx_.document().currentId(); }
    int Mode() const { return mode_; }
    bool veterinary() const { return rx_.veterinary(); }
    int currentLine();
    void setCurrentLine(int row, const QString& field = {});

    // Handlers.
    void Edit_IDExit();
    bool btSave1Click();
    void btSubmitClick();
    void btDefaultClick();
    void btCancelClick();
    void btFormatClick();
    void btPrintClick();
    void btAgainClick();
    void btChoiceWLDWClick();
    void btReadHYKClick();
    void btVidioClick();
    void btReadSFZClick();
    void btChoiceJBClick();
    void Edit_CodebarEnter();
    void navInsertClick();
    void navDeleteClick();

    QLineEdit* Edit_ID;
    QDateTimeEdit* DateRQ;
    QComboBox* DBLookupComboboxEh_BM;
    QLineEdit* Edit_BMMC;
    QLineEdit* Edit_XM;
    QPushButton* btChoiceWLDW;
    QComboBox* ComboBox_XB;
    QComboBox* ComboBox_NL;
    QLineEdit* Edit_SR;
    QLineEdit* Edit_SFZH;
    QLineEdit* Edit_DZ;
    QLineEdit* Edit_DH;
    QComboBox* ComboBox_CFLY;
    QComboBox* ComboBox_CFLX;
    QComboBox* ComboBox_CFYS;
    QComboBox* ComboBox_TPRY;
    QLineEdit* Edit_SFYS;
    QLineEdit* Edit_GJBM;
    QLineEdit* Edit_JBBM;
    QPushButton* btChoiceJB;
    QPlainTextEdit* Memo_ZDJG;
    QComboBox* ComboBox_BZ;
    QComboBox* ComboBox_BL;
    QCheckBox* CheckBox_YJ;
    QLineEdit* Edit_hi_rxno;
    // The veterinary edition's own fields (null in the ordinary one): species, age, weight, number
    // of animals, the one-line diagnosis and the scope of the medication.
    QLineEdit* Edit_CB = nullptr;
    QLineEdit* Edit_NL = nullptr;
    QLineEdit* Edit_TZ = nullptr;
    QLineEdit* Edit_SL = nullptr;
    QLineEdit* Edit_ZDJG = nullptr;
    QComboBox* ComboBox_YYFW = nullptr;
    QPushButton* btReadSFZ;
    QPushButton* btReadHYK;
    QPushButton* btVidio;
    QPushButton* btSave1;
    QPushButton* btSubmit;
    QPushButton* btDefault;
    QPushButton* btCancel;
    QPushButton* btFormat;
    QPushButton* btPrint;
    QPushButton* btAgain;
    QPushButton* btExit;
    QLabel* Label_Codebar;
    QLineEdit* Edit_Codebar;
    QLineEdit* Edit_KCSL;  // the current medicine's available stock
    QPushButton* navFirst;
    QPushButton* navPrior;
    QPushButton* navNext;
    QPushButton* navLast;
    QPushButton* navInsert;
    QPushButton* navDelete;
    DataGrid* DBGridEh1;
    PrescriptionPictures* Pictures;  // the five picture slots

    // The doctor's templates of the prescription's diagnosis (hidden while locked).
    void DBLookupComboboxEh_MBKeyValueChanged();
    void btSaveTemplateClick();
    void btSaveTemplateAsClick();
    void btDeleteTemplateClick();
    QLabel* Label_MB = nullptr;
    QComboBox* DBLookupComboboxEh_MB = nullptr;
    QPushButton* btSaveTemplate = nullptr;
    QPushButton* btSaveTemplateAs = nullptr;
    QPushButton* btDeleteTemplate = nullptr;
    // The platform of [YB] RxPlatform, and the platform prescription's QR text.
    void btSubmitPrescriptionClick();
    void Edit_CFXXEnter();
    QPushButton* btSubmitPrescription = nullptr;
    QLabel* Label_CFXX = nullptr;
    QLineEdit* Edit_CFXX = nullptr;
    // The doctor's medicine lists by prescription category.
    void tv_lbChange();
    void btSave2Click();
    void btCopyClick();
    void btPaseClick();
    void BitBtn3Click();
    void btNoneClick();
    void btChoiceClick();
    void DBGridEh2DblClick();
    void Edit_FilterContentChange();
    RowSet& medicineList() { return *SQL_YPXX; }
    // The list's current row.
    void setListRow(int row);
    QString CurrentCategory = QStringLiteral("*");
    QTreeWidget* tv_lb = nullptr;
    DataGrid* DBGridEh2 = nullptr;
    QPushButton* navList[6] = {};  // first, prior, next, last, insert, delete
    QPushButton* btSave2 = nullptr;
    QPushButton* btCopy = nullptr;
    QPushButton* btPase = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* btNone = nullptr;
    QPushButton* btChoice = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void reject() override;

private:
    TFormXS_CF_Add(QWidget* owner, TFormDM& dm, const RowSet* incompatible, const QString& memberCode, int mode,
                   PrescriptionEdition edition);
    // The owner's and the animals' fields in the places of the patient's; the patient's controls,
    // the re-visit and the barcode box go.
    void veterinaryLayout(QGridLayout* head);
    // "[&3] 视频交流": the program of [CFD] VideoExe (asked for when it is not there), not waited for.
    void startVideoChat();
    void load(const QString& id);
    // The header into the controls (after a load or a rule that wrote it), signals held.
    void showHeader();
    void showLines();
    // A control's text into its header column.
    void take(const char* column, const QVariant& value);
    void departmentChosen();
    void UpdateViewState();
    void reviewOnSite();
    void reviewRemote();
    // A review write that wrote nothing: told; a lost claim shows the stored state and lock.
    void reviewRefused(const ReviewOutcome& r);
    void showStock();
    void stepBack(DataGrid& grid, int row);
    void lineEdited(int row, const QString& field);
    bool closeQuestion();
    void focusField(const QString& column);
    void afterResult(const DocResult& r);
    // The templates' row and the QR box, above the lines; the platform button beside the others.
    void buildAids(QVBoxLayout* top, QHBoxLayout* buttons);
    void updateAids(bool open, bool locked);
    // The template list of the prescription shown, read again when the prescription or its
    // diagnosis changes (the choice cleared).
    void LoadTemplateList();
    void refreshTemplateList();
    QString listedFor_;
    void buildMedicineList(QVBoxLayout* top);
    void showMedicineList();
    bool listOpen() const;
    int listRow() const;
    void listInsertClick();
    void listCodeTyped(int row, const QString& typed);
    void listPickMedicines(int row);
    void listTotal(int row);
    void SetAllChosen(int mark);
    void AddListRowToPrescription(int row);
    std::unique_ptr<RowSet> SQL_YPXX;
    RowSetModel* listModel_ = nullptr;
    QVariantMap RowBuffer;
    bool listFilling_ = false;

    TFormDM& dm_;
    const int mode_;
    int reviewMode_ = 1;  // [CFD] SFLX as the window opened
    int verifyMode_ = 1;  // [CFD] YZLX as the window opened
    Prescription rx_;
    std::unique_ptr<PrescriptionLines> lines_;
    RowSetModel* model_ = nullptr;
    bool showing_ = false;      // the controls are being filled from the header
    bool numberDirty_ = false;  // the number box changed since the last load
};

// Registers the window in the picker registry under "TFormXS_CF_Add" and its veterinary edition
// under "TFormXS_CF_Add_SY": args "MemberCode", "ID", "Mode", the incompatible pairs as the
// request's rows.
void RegisterPrescriptionWindow();

}  // namespace clinic
