// "明细账": the general ledger window with one row per counting voucher line (date, voucher ID,
// then XH), its voucher and source-document columns; the voucher column's button opens the
// voucher, a double click the source document.
#pragma once

#include "ZW_ZZForm.h"

class TFormZW_MXZ : public TFormZW_ZZ {
    Q_OBJECT
public:
    TFormZW_MXZ(QWidget* owner, TFormDM& dm, bool asTab = true);

    void OpenJZPZ(int row);
    void DBGridEh1DblClick(int row);
};
