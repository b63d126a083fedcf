// The preparation list window (登记盘点准备表) of one department's warehouse: the counted
// quantities typed by medicine code, scanned by barcode (the quantity box corrects the last scan),
// imported from Excel or read from the counting device's workbook; kept in memory until saved.
// Modal; the rules live in PreparationList.
#pragma once

#include <QDialog>
#include <memory>

class DataGrid;
class QAction;
class QLineEdit;
class QPushButton;
class QToolBar;
class RowSetModel;
class TFormDM;

namespace inventory {

class PreparationList;

class TFormKC_Pdzbb : public QDialog {
    Q_OBJECT
public:
    // The window of the warehouse; the caller shows it modally and frees it.
    static std::unique_ptr<TFormKC_Pdzbb> CreateFor(QWidget* owner, TFormDM& dm, const QString& deptCode,
                                                    const QString& deptName, const QString& warehouseCode,
                                                    const QString& warehouseName);
    TFormKC_Pdzbb(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& deptName,
                  const QString& warehouseCode, const QString& warehouseName);
    ~TFormKC_Pdzbb() override;

    PreparationList& list() { return *list_; }
    DataGrid& grid() { return *DBGridEh1; }

    void tbSaveClick();
    void tbImportClick();
    void tbExportClick();
    void tbPrintClick();
    void tbHotKeyClick();
    void btClearClick();
    // Asks for the device's file, then ImportDeviceFile.
    void btDeviceClick();
    void ImportDeviceFile(const QString& fileName);
    void btMissedClick();
    // The medicine picker into the current row (several codes: a row appended between two).
    void PickMedicines();
    // Enter in the barcode box.
    void Edit_TMEnter();
    // The quantity box: entered (its number remembered) and left (the last scan corrected); false
    // when the typed number was refused (the remembered one is back in the box).
    void Edit_SLEnter();
    bool Edit_SLExit();

    DataGrid* DBGridEh1;
    QLineEdit* Edit_TM;
    QLineEdit* Edit_SL;
    QPushButton* btClear;
    QPushButton* btDevice;
    QPushButton* btMissed;
    QAction* tbSave;
    QAction* tbImport;
    QAction* tbExport;
    QAction* tbPrint;
    QAction* tbHotKey;
    QAction* tbExit;
    QToolBar* toolbar;
    QToolBar* navigator;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int currentRow() const;
    void setCurrentRow(int row, const QString& field = {});
    void refresh();
    void focusCode();
    void typedCode(int row, const QString& code);

    TFormDM& dm_;
    QString dept_;
    QString warehouse_;
    std::unique_ptr<PreparationList> list_;
    RowSetModel* model_;
    double enteredQuantity_ = 0;
    bool correcting_ = false;
};

}  // namespace inventory
