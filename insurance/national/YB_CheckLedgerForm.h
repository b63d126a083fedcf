// The reconciliation window "对账" (menu 医保对账): four pages over the stored insurance
// settlements of YB_JSXX. Page 1 lists them with their filters and totals row, lets the
// administrator correct or delete a stored row, reverses one the platform still holds (2601),
// reprints (湖北), prints, exports and opens the document; page 2 totals them by clearing group
// and reconciles each group with the platform (3201), and the administrator repairs a
// department's rows from the platform's stored answers. Pages 3 and 4 hold their period and
// department filters (LedgerPeriod) for the detail reconciliation and the clearing applications.
#pragma once

#include "NationCheckLedger.h"

#include "db/RowSet.h"
#include "print/TablePrint.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TFormDM;
class TYB_NationService;

// A page's date range, preset box and department box (the shared department list).
struct LedgerPeriod {
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
    QComboBox* period = nullptr;
    QComboBox* department = nullptr;
    QString departmentCode() const;
};

class TFormYB_CheckLedger : public QDialog {
    Q_OBJECT
public:
    TFormYB_CheckLedger(QWidget* owner, TFormDM& dm);
    ~TFormYB_CheckLedger() override;

    // Page 1.
    void BtnJsmxCxClick();   // 查询
    void BtnSaveClick();     // 保存
    void BtnDeleteClick();   // 删除
    void BtnJsmxDcClick();   // 导出
    void BtnJsmxCzClick();   // 冲正
    void BtnPrintBillClick();  // 补打
    void BtnJsmxGSClick();   // 格式
    void BtnJsmxDYClick();   // 打印
    void DBGridEh1DblClick();
    void CdsJsmxAfterScroll();
    // Page 2.
    void BtnDzzCxClick();    // 查询
    void BtnDzzHdClick();    // 对账
    void BtnDzzDcClick();    // 导出
    void BtnRestoreClick();  // 修复
    void CdsDzzResultAfterScroll();

    // The plain table's title, header and footer when no "YB103" format is set; the report's
    // variables "起始日期" and "截止日期".
    TablePrintOptions printOptions() const;
    std::optional<QVariant> PrintValue(const QString& name) const;

    RowSet& CdsJsmx() { return jsmx_; }
    RowSet& CdsDzzResult() { return dzz_; }
    RowSet& storedRow() { return stored_; }
    int currentRow() const;  // of page 1; -1 on an empty list
    void setCurrentRow(int row);
    int currentGroup() const;
    void setCurrentGroup(int row);

    // Tests: the reversal and the service instead of the running facade's.
    using Reverser = std::function<bool(QWidget* owner, const QString& personCode, const QString& msgId,
                                        const QString& infno)>;
    void setReverser(Reverser reverser) { reverser_ = std::move(reverser); }
    void setService(TYB_NationService* service) { service_ = service; }

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;
    QCheckBox* CheckBox1;
    LedgerPeriod jsmxPeriod, dzzPeriod, dmxzPeriod, jssqPeriod;
    QComboBox *ComboBox_PZLX, *ComboBox_JSLX, *ComboBox_JSZT;
    QComboBox *DBLookupComboboxEh_med_type, *DBLookupComboboxEh_XZQH1, *DBLookupComboboxEh_psn_type,
        *DBLookupComboboxEh_QSJG, *DBLookupComboboxEh_XZQH2;
    QLineEdit *Edt_QSLB, *Edit_JSID, *Edit_PersonNumber, *Edit_DJID, *Edit_PersonName;
    QRadioButton *jsmxLocal, *jsmxForeign, *jsmxAll, *dzzLocal2, *dzzForeign2, *dzzAll2;
    QPushButton *BtnJsmxCx, *BtnJsmxDc, *BtnJsmxCz, *BtnPrintBill, *BtnJsmxGS, *BtnJsmxDY;
    QPushButton *BtnDzzHd, *BtnDzzCx, *BtnDzzDc, *BtnRestore;
    DataGrid *DBGridEh1, *DBGridEh2;
    QTabWidget* PageControl2;
    QLineEdit *edt_clr_year, *edt_clr_type;
    QComboBox* cmb_clr_month;
    QWidget* PanelEdit;
    QList<QLineEdit*> edits;  // the editor's fields, in the order of their captions
    QPlainTextEdit* memoSettlementData;
    QPushButton *BtnSave, *BtnDelete;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void buildPage1();
    void buildPage2();
    LedgerPeriod periodRow(QWidget* page, class QGridLayout* grid, int row, const char* prefix);
    nation::LedgerLookups lookups() const;
    TYB_NationService* service();
    bool includeCashDefault() const;

    TFormDM& dm_;
    RowSet departments_, divisions_, clearing_, medicalTypes_, personTypes_, insuranceTypes_;
    RowSet jsmx_, dzz_, stored_;
    std::unique_ptr<RowSetModel> jsmxModel_, dzzModel_;
    bool filling_ = false;
    Reverser reverser_;
    TYB_NationService* service_ = nullptr;
};

// Registers the window under the menu's procedure name TYB_Nation.ShowCheckLedger.
void RegisterCheckLedgerWindow();
