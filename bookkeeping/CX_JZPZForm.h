// "调阅记账凭证": the vouchers a booked document carries (its PZH; a document booked into two
// vouchers has "-1" and "-2"), the chosen one's lines by XH with their sums, read-only. The
// document windows reach it through the picker registry (TFormCX_JZPZ, "VoucherNumber").
#pragma once

#include "report/ReportForm.h"

class QComboBox;

class TFormCX_JZPZ : public TReportDialog {
    Q_OBJECT
public:
    static TFormCX_JZPZ* CreateForVoucher(QWidget* owner, TFormDM& dm, const QString& voucherNumber);
    TFormCX_JZPZ(QWidget* owner, TFormDM& dm, const QString& voucherNumber);

    void ComboBox_IDChange();

    QComboBox* ComboBox_ID;
};

void RegisterVoucherViewer();
