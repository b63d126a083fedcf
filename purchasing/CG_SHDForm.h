// The purchase receipt window "采购收货单" (kind SHD over SHD_ZB, SHD_MX): the purchase frame with
// the receipt's transport fields (carrier, means of transport, shipping place, departure and
// arrival time), its three receiving checks with their notes and the receiver of the post
// "收货岗". A receipt moves no stock and no money: approval and unapproval only claim the header
// (SH and SHR), at any time for an operator with the right; a failed one loads the receipt again.
// Its print's total is ZJE; the lines' export is titled with the company's name.
#pragma once

#include "PurchaseFrame.h"
#include "PurchaseKinds.h"

class QAction;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace purchasing {

class TFormCG_SHD : public TPurchaseDocumentForm {
    Q_OBJECT
public:
    TFormCG_SHD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormCG_SHD() override;

    bool RunCommand(int command) override;
    // "登记<<药品拒收报告单>>(&B)": a new drug rejection report, modal; enabled once that window
    // is registered.
    void btJSBGClick();
    // The toolbar's temperature boxes (left non-empty): the number into every line's QYWD
    // (departure) or DHWD (arrival), only while the receipt is open and not approved; a text that
    // is no number is refused and the focus goes back to its box.
    void ApplyTemperature(const QString& text, bool departure);
    // The code box's Enter: a quantity or price for the current line, a trace code (with the
    // platform's batch), an extra barcode or any other text to look up; the box is cleared.
    void EntryBoxEnter();

    // 参考[&K] 采购订货单: an approved order not yet taken, chosen in the reference picker, its
    // supplier and its lines (what is still to come) into the open receipt; the receipt's save
    // claims it. Hand entry is open afterwards under GspCheck.
    void PopupMenu1_DHDClick();
    // 参考[&K] 时空软件上游企业出库单: a bill of the wholesaler picked for the stock department,
    // its lines matched by the wholesaler's item code; the items matching no medicine listed.
    void PopupMenu1_SK_CKDClick();
    // 参考[&K] 码上放心上游企业出库单: a bill the supplier reported to the trace platform, its
    // elements matched by approval number and trace code; the missing medicines listed.
    void PopupMenu1_UP_CKDClick();
    // 导入[&I]: the sheet's rows through the import dialog (key "SHD"), every line with a code
    // completed from its medicine; nothing when no row came.
    void tbImportClick();
    // The medicine picker (command 402) under the GSP rule, with only the supplier required and
    // no options; each code in mode 1.
    void PickMedicinesClick() override;

    // Lines were copied from a purchase order since the number box last changed; under GspCheck
    // hand entry waits for it. Only that copy source sets it.
    bool LinesFromSource = false;

    // A wholesaler service address is configured: its outbound bills may be a copy source.
    bool SkServerAvailable = false;

    QLineEdit* Edit_ZDR;  // "制 单 人："
    QLineEdit* Edit_SHR;  // "审 核 人："
    QLineEdit* Edit_YSDW;
    QComboBox* cbYSGJ;
    QLineEdit* Edit_FHDD;
    QDateTimeEdit* DateQYSJ;
    QDateTimeEdit* DateDHSJ;
    QComboBox* cbSHTX_JL;
    QLineEdit* Edit_SHTX_BZ;
    QComboBox* cbYSGJ_JL;
    QLineEdit* Edit_YSGJ_BZ;
    QComboBox* cbDHYP_JL;
    QLineEdit* Edit_DHYP_BZ;
    QPushButton* btJSBG;
    QLineEdit* Edit_TM;  // "药品条码："
    QLineEdit* lbYPMC;   // the current line's medicine
    QLineEdit* Edit_QYWD;  // "起运温度"
    QLineEdit* Edit_DHWD;  // "到货温度"
    QAction* tbImport;
    QMenu* PopupMenu1;
    QAction* PopupMenu1_DHD;
    QAction* PopupMenu1_SK_CKD;
    QAction* PopupMenu1_UP_CKD;

protected:
    void documentLeft() override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    QString exportTitle() const override;
    // Hand entry (typed, scanned, picked) waits under GspCheck for a copy from an order.
    bool lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell) override;
    // The code cell: a trace code (20 characters or more) in mode 5 with the platform's batch,
    // other text in mode 2; a batch kept only on an "A" line, an expiry only with a shelf life.
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    // A production or expiry date fills the other from the shelf life.
    void lineFieldChanged(int row, const QString& field) override;

private:
    // The GSP rule of hand entry: true after its message.
    bool gspRefuses();
    void showReceiptHeader();
};

}  // namespace purchasing
