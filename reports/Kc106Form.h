// The transfer report windows (menu KC_DCHZB, KC_DCMXB, KC_DRHZB, KC_DRMXB): 调出药品汇总表,
// 调出药品明细表, 调入药品汇总表, 调入药品明细表 over the reads of TransferReports.h. The sending
// and receiving department boxes (the window's own side lists the operator's departments, the
// other every department), each warehouse box enabled only under a chosen department, the
// category; the details add the medicine, manufacturer and number boxes, 表栏 and a footer.
#pragma once

#include "TransferReports.h"

#include "db/RowSet.h"
#include "report/FilterReportForm.h"

class QLabel;
class QLineEdit;

class TTransferReportForm : public TFilterReportForm {
    Q_OBJECT
public:
    void DBLookupComboboxEh_DCBMKeyValueChanged();
    void DBLookupComboboxEh_DRBMKeyValueChanged();
    void Edit_YPBMExit();
    void btYPBMClick();
    void Edit_SCCJExit();
    void btChoiceSCCJClick();
    void tbBLClick();
    transfers::TransferFilters filters() const;

    QComboBox* DBLookupComboboxEh_DCBM;
    QComboBox* DBLookupComboboxEh_DCCK;
    QComboBox* DBLookupComboboxEh_DRBM;
    QComboBox* DBLookupComboboxEh_DRCK;
    QComboBox* DBLookupComboboxEh_LB;
    // Details only.
    QLineEdit* Edit_YPBM = nullptr;
    QPushButton* btYPBM = nullptr;
    QLabel* stYPMC = nullptr;
    QLineEdit* Edit_SCCJ = nullptr;
    QPushButton* btChoiceSCCJ = nullptr;
    QLabel* stSCCJ = nullptr;
    QLineEdit* Edit_ID = nullptr;
    QPushButton* tbBL = nullptr;

    // The period of the last run ("yyyy-mm-dd 00:00:00", "yyyy-mm-dd 23:59:59").
    QString PeriodFrom() const { return FDateFrom; }
    QString PeriodTo() const { return FDateTo; }

protected:
    TTransferReportForm(QWidget* owner, TFormDM& dm, transfers::Side side, bool detail, const QString& objectName,
                        const QString& caption, const QString& printKey);
    void Run() override;
    void summarise(const report::ReportScope& scope) override;

private:
    // The medicine lookup of the box: typed (code, barcode, initials, name) or the exact code.
    void lookUpMedicine(bool typed);

    transfers::Side side_;
    bool detail_;
    RowSet sendingDepts_, receivingDepts_, sendingStores_, receivingStores_, categories_;
};

class TFormKc106 : public TTransferReportForm {
    Q_OBJECT
public:
    TFormKc106(QWidget* owner, TFormDM& dm);
};

class TFormKc107 : public TTransferReportForm {
    Q_OBJECT
public:
    TFormKc107(QWidget* owner, TFormDM& dm);
};

class TFormKc108 : public TTransferReportForm {
    Q_OBJECT
public:
    TFormKc108(QWidget* owner, TFormDM& dm);
};

class TFormKc109 : public TTransferReportForm {
    Q_OBJECT
public:
    TFormKc109(QWidget* owner, TFormDM& dm);
};
