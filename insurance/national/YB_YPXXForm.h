// 医保目录对照(对码): the local insurance drug catalogue (YB_YPXX) beside the pharmacy's
// medicines of a category, matched by hand (the catalogue's code into BM_YP.YBBM) or in bulk by
// approval number and package; the catalogue imported from a sheet, cleared, exchanged with the
// cloud page by page, the matches exported, and per configured vendor uploaded or revoked
// through the running insurance module. The reads and writes are GUI-free (NationCatalogue.h).
#pragma once

#include "db/RowSet.h"
#include "ui/ChildForm.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <optional>

class DataGrid;
class InsuranceModule;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormDM;

class TFormYB_YPXX : public TChildForm {
    Q_OBJECT
public:
    TFormYB_YPXX(QWidget* owner, TFormDM& dm);
    ~TFormYB_YPXX() override;

    RowSet& medicines() { return yd_; }
    RowSet& catalogue() { return yb_; }
    RowSet& importRows() { return import_; }
    bool CloudRunning() const { return running_ != Run::None; }

    void CategoryChosen(QTreeWidgetItem* node);
    void ReloadMedicines();
    void ReloadCatalogue();
    void btnMatchClick();
    void DisMatchClick();
    void btnBatchMatchClick();
    void btnBatchUpdateClick();
    void BtnExportCheckClick();
    void btnUploadCheckClick();
    void PopupMenu1_UploadCheckClick();
    void PopupMenu1_CancelCheckClick();
    void btnDownloadCheckClick();
    void btnDownloadDrugClick();
    void btnImportClick();
    void btnClearClick();
    void btnUploadDrugClick();
    void btnCancelClick() { StopRequested = true; }

    // The pause after each cloud page, waited on a timer while the window goes on (tests: 0).
    int PauseMs = 500;
    bool StopRequested = false;
    QString CurrentCategory;

    QTreeWidget* tv_lb;
    QPushButton* btnMatch;
    QPushButton* btnUploadCheck;
    QPushButton* btnExit;
    QPushButton* btnDisMatch;
    QPushButton* btnBatchMatch;
    QPushButton* btnBatchUpdate;
    QPushButton* btnDownloadCheck;
    QPushButton* BtnExportCheck;
    QLineEdit* Edit_FilterContent1;
    QRadioButton* rbAll;
    QRadioButton* rbMatched;
    QRadioButton* rbUnmatched;
    QCheckBox* CheckBox1;
    QLineEdit* Edit_Count;
    DataGrid* DBGridYD;
    QMenu* PopupMenu1;
    QAction* PopupMenu1_Match;
    QAction* PopupMenu1_DisMatch;
    QAction* PopupMenu1_UploadCheck;
    QAction* PopupMenu1_CancelCheck;
    QLineEdit* Edit_Name;
    QLineEdit* Edit_Factory;
    QLineEdit* Edit_Approval;
    QCheckBox* CheckBox2;
    DataGrid* DBGridYB;
    QPushButton* btnDownloadDrug;
    QPushButton* btnImport;
    QPushButton* btnClear;
    QPushButton* btnUploadDrug;
    QPushButton* btnCancel;
    DataGrid* DBGridImport;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resumeAfterError() override;

private:
    enum class Run { None, Download, Upload };
    bool ask(const QString& question);
    int currentMedicine() const;
    int currentEntry() const;
    void showMedicineRow(int row);
    void applyMedicineFilter();
    void medicineChanged();
    // The running module of the configured vendor for the catalogue actions; null once told.
    InsuranceModule* vendorModule();

    void startDownload();
    void downloadPage();
    std::optional<QJsonObject> GetCataloguePage(const QString& minId, int pageIndex, int pageSize, QString& failure);
    bool UploadCataloguePage(const QJsonArray& page, QString& failure);
    void startUpload();
    void uploadPage();
    void finishRun(bool failed, const QString& failure);
    void showProgress(int page, int pages);

    TFormDM& dm_;
    RowSet yd_;
    RowSet yb_;
    RowSet import_;
    RowSetModel* ydModel_;
    RowSetModel* ybModel_;
    RowSetModel* importModel_;
    bool categoryChosen_ = false;

    Run running_ = Run::None;
    QString minId_;
    int pageIndex_ = 0;
    int pagesTotal_ = 0;
};

// Registers the window under its class name for the menu item YB_YPXX.
void RegisterNationalCatalogueWindow();
