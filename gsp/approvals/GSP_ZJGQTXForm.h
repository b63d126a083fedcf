// 企业证件过期提预警 and 部门证件过期提预警: the partners' certificates (first-time supplier and
// purchaser approvals) and the enabled departments' certificates that are about to expire, or have
// expired, one row per certificate. Both windows list by the rule the start-up reminder counts by
// (docs/CertificatesDue.h), and keep their days in Default.ini [Public]
// Certificates_Alert_Days_QY / _BM, which the reminder reads too.
#pragma once

#include "db/RowSet.h"
#include "print/TablePrint.h"
#include "ui/ChildForm.h"

#include <QDate>
#include <memory>

class DataGrid;
class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFormDM;

namespace gsp {

class TCertificateWarningForm : public TChildForm {
    Q_OBJECT
public:
    enum class Kind { Partners, Departments };
    TCertificateWarningForm(QWidget* owner, TFormDM& dm, Kind kind);
    ~TCertificateWarningForm() override;

    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbBLClick();

    RowSet& rows() { return rows_; }
    bool queried() const { return queried_; }
    const TablePrintOptions& printOptions() const { return printOptions_; }

    QCheckBox* CheckBox1;
    QLineEdit* Edit1;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbBL;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;

    int AlertDays = 0;
    QDate QueryDate;
    QString ReportTitle;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString settingsKey() const;
    void showColumns();

    TFormDM& dm_;
    Kind kind_;
    RowSet rows_;
    std::unique_ptr<RowSetModel> model_;
    TablePrintOptions printOptions_;
    bool queried_ = false;
};

class TFormGSP_ZJGQTX_QY : public TCertificateWarningForm {
    Q_OBJECT
public:
    TFormGSP_ZJGQTX_QY(QWidget* owner, TFormDM& dm) : TCertificateWarningForm(owner, dm, Kind::Partners) {}
};

class TFormGSP_ZJGQTX_BM : public TCertificateWarningForm {
    Q_OBJECT
public:
    TFormGSP_ZJGQTX_BM(QWidget* owner, TFormDM& dm) : TCertificateWarningForm(owner, dm, Kind::Departments) {}
};

}  // namespace gsp
