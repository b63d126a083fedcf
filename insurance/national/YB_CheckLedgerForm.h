// The reconciliation window "对账" (menu 医保对账): four pages over the stored insurance
// settlements of YB_JSXX. Page 1 lists them with their filters and totals row, lets the
// administrator correct or delete a stored row, reverses one the platform still holds (2601),
// reprints (湖北), prints, exports and opens the document; page 2 totals them by clearing group
// and reconciles each group with the platform (3201), and the administrator repairs a
// department's rows from the platform's stored answers; below it the clearing applications
// (3261, 2701_A in 陕西) and their cancellation. Page 3 compares settlement by settlement with
// the centre, repairs and back-fills; page 4 (湖北) totals the local or foreign settlements and
// applies for their clearing (3202a/3204a, 1608/1618).
#pragma once

#include "NationCheckLedger.h"
#include "NationDetailLedger.h"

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
    void BtnApply1Click();     // 结算申请
    void DBGridEh4DblClick();  // cancels the current application
    // Page 3.
    void BtnDmxzClick();       // 对账
    void BtnDmxzDcClick();     // 导出
    void BtnAddClick();        // 补登医保结算信息
    // Page 4 (湖北).
    void BtnJssqCxClick();     // 查询
    void BtnApply2Click();     // 本地结算申请
    void BtnCancel2Click();    // 本地结算申请撤销
    void BtnApply3Click();     // 异地结算申请
    void BtnSettleInfo3Click();  // 异地结算信息
    void BtnJssqDcClick();     // 导出
    void DBGridEh6DblClick();  // cancels the current foreign application
    void dzzLocal4Click();
    // The applications of the department (page 2's or page 4's box).
    void RefreshClearingApplications(const QString& department);

    // The plain table's title, header and footer when no "YB103" format is set; the report's
    // variables "起始日期" and "截止日期".
    TablePrintOptions printOptions() const;
    std::optional<QVariant> PrintValue(const QString& name) const;

    RowSet& CdsJsmx() { return jsmx_; }
    RowSet& CdsDzzResult() { return dzz_; }
    RowSet& storedRow() { return stored_; }
    RowSet& CdsDmxzResult() { return dmxz_; }
    RowSet& CdsJssqResult() { return jssq_; }
    RowSet& SQL_YB_JSSQ() { return applications_; }
    int currentDetail() const;
    void setCurrentDetail(int row);
    int currentApplication() const;  // of the grid of the district's page
    void setCurrentApplication(int row);
    // The colour a list row of page 3 is drawn in (invalid: the default).
    QVariant detailRowColour(int row) const;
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
    QPushButton* BtnApply1;
    DataGrid* DBGridEh4;
    QLineEdit* Edit_BS;
    QRadioButton *dmxzLocal, *dmxzForeign, *dmxzAll;
    QPushButton *BtnDmxz, *BtnDmxzDc, *BtnAdd;
    QCheckBox *CheckBox2, *CheckBox3;
    DataGrid* DBGridEh3;
    QRadioButton *dzzLocal4, *dzzForeign4;
    QPushButton *BtnJssqCx, *BtnApply2, *BtnCancel2, *BtnApply3, *BtnSettleInfo3, *BtnJssqDc;
    DataGrid *DBGridEh5, *DBGridEh6;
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
    void buildPage3();
    void buildPage4();
    DataGrid* applicationGrid(QWidget* page, const char* name, const QString& hint);
    void showApplications();
    // An application the platform accepted, stored at once; a failed write is told with its number.
    bool keepApplication(const nation::Application& application, const QString& number);
    void cancelStored(const QString& id, const QString& number);
    int currentOf(const DataGrid* grid, const RowSet& rows) const;
    nation::DetailFilter detailFilter() const;
    LedgerPeriod periodRow(QWidget* page, class QGridLayout* grid, int row, const char* prefix);
    nation::LedgerLookups lookups() const;
    TYB_NationService* service();
    bool includeCashDefault() const;

    TFormDM& dm_;
    RowSet departments_, divisions_, clearing_, medicalTypes_, personTypes_, insuranceTypes_;
    RowSet jsmx_, dzz_, stored_, dmxz_, jssq_, applications_;
    std::unique_ptr<RowSetModel> jsmxModel_, dzzModel_, dmxzModel_, jssqModel_, applications4Model_,
        applications6Model_;
    bool filling_ = false;
    Reverser reverser_;
    TYB_NationService* service_ = nullptr;
};

// Registers the window under the menu's procedure name TYB_Nation.ShowCheckLedger.
void RegisterCheckLedgerWindow();
