// The purchase acceptance window "采购验收单" (kind YSD) on the purchase frame: the check panel of
// the current line beside the grid, the scanning box "药品条码：" under it, the GSP rule that lines
// come from a purchase order or receipt first, and an approval that sets the flag only. The
// rules of the lines live in Acceptance.h; the window gathers input and shows the outcome.
#pragma once

#include "PurchaseFrame.h"

#include <QMap>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace purchasing {

class TFormCG_YSD : public TPurchaseDocumentForm {
    Q_OBJECT
public:
    TFormCG_YSD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormCG_YSD() override;

    // Looks a medicine up, checks it and fills a line (modes 1 and 2 the current one; 3 to 5 the
    // current one while it has no medicine, else a new one at the end); true when a line was filled.
    bool AddMedicineLine(const QString& text, int mode);
    // The scanning box's Enter: a quantity or price for the current line, a trace code, an extra
    // barcode or any other text to look up; the box is cleared.
    void EntryBoxEnter();
    // The medicine picker (command 402, the code cell's "..."): each chosen code in mode 1.
    void PickMedicinesClick() override;
    bool RunCommand(int command) override;

    // Each fills only an open, unapproved acceptance, the four references of the department
    // only; the lines follow the existing ones, an empty current line taken first. 参考[&K]
    // 采购订货单 / 采购收货单: an approved one not yet taken, its supplier and lines; the save claims
    // it, and hand entry is open afterwards under GspCheck.
    void PopupMenu1_DHDClick();
    void PopupMenu1_SHDClick();
    // 时空软件上游企业出库单: a wholesaler's bill for the stock department, matched by item code; the
    // items matching no medicine listed afterwards.
    void PopupMenu1_SK_CKDClick();
    // 码上放心上游企业出库单: a bill the supplier reported to the trace platform, up to its first
    // element without medicine; the missing ones listed, the sender's partner the supplier.
    void PopupMenu1_UP_CKDClick();
    // 导入[&I]: the sheet's rows (key "YSD") completed from their medicines.
    void tbImportClick();
    // "图片": the current line's ten inspection pictures, view only once approved; what the dialog
    // changed waits in the acceptance for its save.
    void btPictureClick();
    // "签字": a second acceptor of the stock department's post "验收岗" signs the current line with
    // his password (YSR2, stored by the next save); only while unapproved.
    void btSignClick();
    // "登记<<药品拒收报告单>>(&B)": a new drug rejection report, modal; nothing is handed over.
    void btJSBGDClick();

    // Lines were taken from a purchase order or receipt since the number box last changed; under
    // GspCheck hand entry waits for it. Only those copy sources set it.
    bool LinesFromSource = false;

    QLineEdit* Edit_ZDR;
    QLineEdit* Edit_SHR;
    QLineEdit* Edit_TM;      // "药品条码："
    QLineEdit* lbYPMC;       // the current line's medicine
    QGroupBox* gbCheck;      // "当前行药品验收情况："
    QMap<QString, QWidget*> checkBoxes;  // the panel's box of each line column
    QPushButton* btSign = nullptr;     // "签字"
    QPushButton* btPicture = nullptr;  // "图片"
    QPushButton* btJSBGD;    // "登记<<药品拒收报告单>>(&B)"
    QMenu* PopupMenu1;       // "参考[&K]"
    QAction* PopupMenu1_DHD;
    QAction* PopupMenu1_SHD;
    QAction* PopupMenu1_SK_CKD;
    QAction* PopupMenu1_UP_CKD;
    QAction* tbImport;
    // A wholesaler service address is configured: its outbound bills may be a source.
    bool SkServerAvailable = false;

protected:
    void documentLeft() override;
    void refreshControls() override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    void refreshFooters() override;
    QString exportTitle() const override;
    // The stock department's (StockDept).
    QString pictureDepartment() const override;

private:
    // The GSP rule of hand entry: true after its message.
    bool gspRefuses();
    bool enterTraceCode(int row, const QString& code);
    // The current line into the panel and the name label; a panel box into the line.
    void showCurrentLine();
    void checkBoxEdited(const QString& column);
    void copyReference(RefSource source);

    bool showing_ = false;
};

}  // namespace purchasing
