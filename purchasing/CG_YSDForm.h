// The purchase acceptance window "采购验收单" (kind YSD) on the purchase frame: the check panel of
// the current line beside the grid, the scanning box "药品条码：" under it, the GSP rule that lines
// come from a purchase order or receipt first, and an approval that sets the flag only. The
// rules of the lines live in Acceptance.h; the window gathers input and shows the outcome.
#pragma once

#include "PurchaseFrame.h"

#include <QMap>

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

    // Lines were taken from a purchase order or receipt since the number box last changed; under
    // GspCheck hand entry waits for it. Only those copy sources set it.
    bool LinesFromSource = false;

    QLineEdit* Edit_ZDR;
    QLineEdit* Edit_SHR;
    QLineEdit* Edit_TM;      // "药品条码："
    QLineEdit* lbYPMC;       // the current line's medicine
    QGroupBox* gbCheck;      // "当前行药品验收情况："
    QMap<QString, QWidget*> checkBoxes;  // the panel's box of each line column
    QPushButton* btSign;     // "签字"
    QPushButton* btPicture;  // "图片"
    QPushButton* btJSBGD;    // "登记<<药品拒收报告单>>(&B)"
    QMenu* PopupMenu1;       // "参考[&K]"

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
    // The document again from the database (after a failed approval or unapproval).

    bool showing_ = false;
};

}  // namespace purchasing
