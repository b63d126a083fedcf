// A medicine's extra barcodes (YP_YPDM): one medicine may be sold under several, one of them the
// main barcode its caller copies into BM_YP.TM. A barcode belongs to one medicine only, so saving
// takes the listed barcodes away from any other medicine in the same transaction.
#pragma once

#include "RowSetDialog.h"

namespace masterdata {

// The save, GUI-free: a row without a barcode is refused (that row and the message back, nothing
// written); otherwise, in one transaction, the listed barcodes are deleted from other medicines
// and the rows' changes written.
CodeTable::SaveResult TakeBarcodes(db::Connection& c, RowSet& rows, const QString& medicine);
// The barcode of the last row marked main (empty when none is).
QString MainBarcodeOf(const RowSet& rows);

}  // namespace masterdata

class TFormZL_InputYPDM : public masterdata::TRowSetDialog {
    Q_OBJECT
    Q_PROPERTY(QString MainBarcode READ mainBarcode)
public:
    TFormZL_InputYPDM(QWidget* owner, TFormDM& dm, const QString& code, const QString& name);
    static TFormZL_InputYPDM* CreateFor(QWidget* owner, TFormDM& dm, const QString& code, const QString& name);

    bool Save() override;
    void AddRow() override;
    // The main barcode of the last successful save (empty before one, or when none is main).
    QString mainBarcode() const { return MainBarcode; }
    QString MainBarcode;

protected:
    void edited(int row, const QString& column) override;

private:
    QString code_;
};

namespace masterdata {
// "TFormZL_InputYPDM" in WindowRegistry; arguments: the medicine's code and name (without the
// name the stored medicine's is read).
void RegisterBarcodesDialog();
}  // namespace masterdata
