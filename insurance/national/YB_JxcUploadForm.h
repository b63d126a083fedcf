// "进销存上传" (TFormYB_JxcUpload): the uploads of the invoicing data to the national platform for
// a department and a date range, over three routes (the platform client's transactions, the
// Dispatcher's "MiBusinessService" actions of Ferrox, and 广州's own messages), the deletion of an
// upload by its batch number, the upload status of the local service's records with its
// corrections, the platform's rejected lines, and the switch of the hourly automatic upload
// ([JxcUpload] AutoUpload, read by the main window's timer).
#pragma once

#include "db/RowSet.h"

#include <QDialog>
#include <QJsonObject>
#include <memory>

class DataGrid;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TFormDM;
class TYB_NationService;

class TFormYB_JxcUpload : public QDialog {
    Q_OBJECT
public:
    TFormYB_JxcUpload(QWidget* owner, TFormDM& dm);
    ~TFormYB_JxcUpload() override;

    // Page 数据上传.
    void BtnBeginStockUploadClick();
    void BtnChangeStockUploadClick();
    void BtnPurchaseInUploadClick();
    void BtnPurchaseReturnUploadClick();
    void BtnSalesOutUploadClick();
    void BtnSalesReturnUploadClick();
    void BtnCurrentStockUploadClick();
    void BtnSupplierUploadClick();
    void BtnFundUploadClick();
    void BtnCashPayUploadClick();
    void BtnUploadAllClick();
    void BtnBaseInfoUploadClick();
    void BtnUploadRetailClick();
    void BtnUploadUDIClick();
    void BtnDeleteClick();
    // Page 查询数据上传状态.
    void BtnGetUploadedInfoClick();
    void BtnUploadClick();
    void BtnReUploadClick();
    void BtnRemoveClick();
    void BtnSwitchClick();
    void RadioGroup2Click();
    // Page 查询已上传异常数据.
    void BtnGetInvalidInfoClick();
    void BtnExportClick();

    // Configured, interface open and signed in; false once the failing step has told why.
    bool PrepareInterface();
    void ShowUploadResult(int count, const QString& error);
    // RKD, THD, XSD or XTD after 单据类型.
    QString SelectedBillKind() const;
    void UploadBills(const QString& billMode, const QString& billNo);

    RowSet& CdsUploadInfo() { return uploadInfo_; }
    RowSet& CdsInvalidInfo() { return invalidInfo_; }
    QString departmentCode() const;
    int currentUploadRow() const;
    void setCurrentUploadRow(int row);
    // Tests: the service instead of the running facade's.
    void setService(TYB_NationService* service) { service_ = service; }

    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QComboBox *CmbJxcPeriod, *DBLookupComboboxEh_BM;
    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    QPushButton *BtnBeginStockUpload, *BtnChangeStockUpload, *BtnPurchaseInUpload, *BtnPurchaseReturnUpload,
        *BtnSalesOutUpload, *BtnSalesReturnUpload, *BtnCurrentStockUpload, *BtnSupplierUpload, *BtnFundUpload,
        *BtnCashPayUpload, *BtnUploadAll, *BtnBaseInfoUpload, *BtnUploadRetail, *BtnUploadUDI, *BtnDelete;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    QLineEdit* EdtBatchNo;
    QCheckBox* CheckBox1;
    QButtonGroup *RadioGroup1, *RadioGroup2;
    QLineEdit *Edit_ID1, *Edit_ID2;
    QPushButton *BtnGetUploadedInfo, *BtnUpload, *BtnReUpload, *BtnRemove, *BtnSwitch, *BtnGetInvalidInfo,
        *BtnExport;
    DataGrid *DBGridEh1, *DBGridEh2;

protected:
    void keyPressEvent(class QKeyEvent* event) override;
    void done(int result) override;

private:
    TYB_NationService* service();
    bool isGuangzhou();
    // A Dispatcher answer: code "0" shows its message in the error box (true: it failed).
    bool refused(const QJsonObject& answer);
    QString dayText(const QDate& date) const;

    TFormDM& dm_;
    RowSet departments_, uploadInfo_, invalidInfo_;
    std::unique_ptr<RowSetModel> uploadModel_, invalidModel_;
    TYB_NationService* service_ = nullptr;
};

// Registers the window under the menu's procedure name TYB_Nation.ShowJxcUpload.
void RegisterJxcUploadWindow();
