// The prescription picker "处方选择" of a sale: the prescriptions of a date range (permanent ones
// always), by department and review state, filtered as typed; a sale may take only an approved one.
// New, edit and delete go through the prescription window. The page "电子处方" takes a national
// e-prescription: query the authorisations, download, verify, review (or submit), choose; the
// online sources import a 苓语堂 prescription, fetch 鹤汀云诊 pictures at choosing and show 杏联's
// prescribing code.
#pragma once

#include "db/RowSet.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class DataGrid;
class InsuranceModule;
class QComboBox;
class QLabel;
class QPlainTextEdit;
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
    QPushButton* btLoadLyt;
    QPushButton* btShowImg;
    DataGrid* DBGridEh1;

    // Online sources.
    void btLoadLytClick();
    void btShowImgClick();

    // The page "电子处方": its values (tokens are never shown), lists and handlers.
    QString EpcToken, RxFile, RxTraceCode, RxSignVerifySn;
    QStringList RxImageFiles;
    RowSet& authorisations() { return CdsAuth; }
    RowSet& downloadedHeader() { return SQL_CFD_ZB; }
    RowSet& downloadedLines() { return SQL_CFD_MX; }
    void btnQueryDzcfClick();
    void btnDownloadDzcfClick();
    void btnDownloadVerifyDzcfClick();
    void btnAuthDzcfClick();
    void btnSelectDzcfClick();
    QPushButton* btnQueryDzcf;
    QPushButton* btnDownloadDzcf;
    QPushButton* btnDownloadVerifyDzcf;
    QPushButton* btnAuthDzcf;
    QPushButton* btnSelectDzcf;
    DataGrid* DBGridEh3;
    DataGrid* DBGridEh2;
    QLabel* WebBrowser1;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormXS_CF_Choice(QWidget* owner, TFormDM& dm, const RowSet* incompatible, const QString& customerCode);
    void setButtons();
    // The prescription window on a number (empty: a new one), then the list again on that row.
    void openPrescription(const QString& customer, const QString& id);
    void standOn(const QString& id);
    // The choice of a prescription row for the sale (both pages): the used-flag check, the
    // 鹤汀云诊 pictures fetched once, the results; true when chosen (the window then accepted).
    bool ChoosePrescription(RowSet& rows, int row);
    bool fetchPlatformPictures(RowSet& rows, int row);

    void buildElectronicPage(QWidget* page);
    void SetupAuthListFields();
    InsuranceModule* electronicModule();
    bool QueryRxAuthByPerson(InsuranceModule& m, QString& token, QString& regSn);
    bool QueryRxAuthByEcQrcode(InsuranceModule& m, QString& token);
    bool DownloadElectronicPrescription();
    bool SaveDownloadedPrescription();
    void SubmitForRemoteReview();
    void ReviewAndUploadCheck();
    void showDownloadedPicture();
    void removeRenderedPictures();

    TFormDM& dm_;
    const RowSet* incompatible_;
    QString customerCode_;
    RowSet rows_;
    RowSet depts_;
    class Model;
    Model* model_ = nullptr;
    RowSet CdsAuth;
    RowSet SQL_CFD_ZB;
    RowSet SQL_CFD_MX;
    RowSetModel* authModel_ = nullptr;
    RowSetModel* linesModel_ = nullptr;
    // The platform accepted the review (RxCheckBizSn) but the local save has not succeeded yet.
    bool reviewAwaitingSave_ = false;
};

// Registers the window in the picker registry under "TFormXS_CF_Choice": arg "CustomerCode", the
// incompatible pairs as the request's rows.
void RegisterPrescriptionChoice();

}  // namespace clinic
