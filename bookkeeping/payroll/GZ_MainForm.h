// "工资管理": one month's payroll sheet. Columns from the payroll items (each item's own GZ_MX
// column), lines typed, taken from the staff or pasted from a saved month; compute with income
// tax, save, approve and unapprove; the accrual and payment vouchers with their deletion and
// viewing; clears, print "GZ001" and export. Buttons by the header's state; the grid is editable,
// computing and saving allowed, only while the month is unapproved.
#pragma once

#include "payroll/Payroll.h"
#include "payroll/PayrollVouchers.h"
#include "ui/ChildForm.h"

#include <QList>
#include <memory>

class DataGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolBar;
class RowSet;
class RowSetModel;
class TFormDM;

class TFormGZ_Main : public TChildForm {
    Q_OBJECT
public:
    TFormGZ_Main(QWidget* owner, TFormDM& dm);
    ~TFormGZ_Main() override;

    void ShowDBGrid();
    // Loads the month the boxes name (after the question while changes are pending, unless forced).
    bool ShowGZ(bool ask = false);
    void SetState();
    void tbJSClick();
    bool Save(bool silent);
    void btOKClick(bool approve);
    void miCopyClick();
    void miPasteClick();
    void miQC1Click();
    void miQC2Click();
    void miQC3Click();
    void miTQClick();
    void tbPrintClick();
    void tbDCClick();
    void tbPrintFormatClick();
    void tbXMClick();
    void tbSLClick();
    void btJTClick();
    void btNotJTClick();
    void btDYJTClick();
    void btZFClick();
    void btNotZFClick();
    void btDYZFClick();
    void InsertLine();
    void DeleteLine();

    QString yearText() const;
    QString monthText() const;
    bool approved() const;
    RowSet& header() { return *header_; }
    RowSet& lines() { return *lines_; }
    const QList<payroll::Item>& items() const { return items_; }

    QToolBar* ToolBar1;
    QAction *tbSave, *tbJS, *tbDC, *tbPrint, *tbPrintFormat, *tbReport, *tbXM, *tbSL, *tbExit;
    QLineEdit* Edit1;
    QSpinBox* Edit2;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    DataGrid* DBGridEh1;
    QMenu* PopupMenu1;
    QAction *miCopy, *miPaste, *miQC1, *miQC2, *miQC3, *miTQ;
    QWidget* Panel2;
    QPushButton *btOK, *btNotOK, *btJT, *btNotJT, *btDYJT, *btZF, *btNotZF, *btDYZF;
    QComboBox* DBLookupComboboxEh_ZH;
    QLineEdit *ZBR, *SHR, *PZH_JT, *PZH_ZF;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillAccounts();
    void refreshGrid();
    payroll::TaxRule taxRule() const;
    payroll::VoucherRequest request() const;
    QString headerText(const char* column) const;
    void tell(const QString& text);
    void warn(const QString& text);
    bool ask(const QString& question);
    void monthBoxChanged();
    // Loads the month on screen again, the boxes set back to it.
    bool reloadShown();
    bool pendingEdits() const;
    // The month on screen: the loaded header's year and month (the boxes may hold an unfinished edit).
    QString shownYearText() const;
    QString shownMonthText() const;
    void goToRow(int row);

    TFormDM& dm_;
    std::unique_ptr<RowSet> header_;
    std::unique_ptr<RowSet> lines_;
    RowSetModel* model_ = nullptr;
    QList<payroll::Item> items_;        // those the sheet shown is built over
    QList<payroll::Item> latestItems_;  // as last read; the next load takes them
    QString itemsRefusal_;              // the items could not be read (two on one column)
    QList<payroll::PaymentAccount> accounts_;
    QString copiedYear_, copiedMonth_;
    QString shownYear_;
    int shownMonth_ = 0;
    int editTriggers_ = 0;
};

// The payroll windows in the window registry.
void RegisterPayrollWindows();
