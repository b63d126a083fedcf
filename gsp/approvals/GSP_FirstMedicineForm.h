// The first-time medicine approval: the sheet TFormGSP_FirstMedicine (首营品种审批表) over the
// approval sheet's core (ApprovalSheet.h), and its list tab TFormGSP_FirstMedicine_List
// (首营品种审批记录) on the approval-register list.
#pragma once

#include "ApprovalList.h"
#include "ApprovalSheet.h"

#include <QDialog>
#include <QHash>
#include <QVariant>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormDM;

namespace gsp {

class TFormGSP_FirstMedicine : public QDialog {
    Q_OBJECT
public:
    // code: the medicine to load (empty: an empty sheet for 新增).
    TFormGSP_FirstMedicine(QWidget* owner, TFormDM& dm, const QString& code = {});
    ~TFormGSP_FirstMedicine() override;

    ApprovalSheet& sheet() { return sheet_; }
    void Edit_BMChange();
    // Loads the medicine the code box names: exact code, or when typed by the user also barcode,
    // pinyin, name or approval number (the chooser for more than one).
    void Edit_BMExit(bool typed);
    void btTSClick();
    void btCaptureClick();
    void BitBtn1Click();
    // The print's variables: SHRQ (empty while not approved) and the signing dates RQ1 to RQ3,
    // each as "yyyy-MM-dd".
    std::optional<QVariant> PrintValue(const QString& name) const;
    void BitBtn2Click();
    void btSaveClick() { SaveRecord(SaveMode::Save); }
    void btDeleteClick();
    void btOKClick();
    void btNotOKClick();
    void SignOpinion(int slot);  // 1 … 3
    void RefreshApprovalState();
    bool CheckRequiredFields();
    bool SaveRecord(SaveMode mode);
    // The control of a column (master or approval), null when the sheet has none.
    QWidget* control(const QString& column) const { return controls_.value(column.toUpper()); }

    QLineEdit* Edit_BM;
    QPushButton* btTS;
    QPushButton* btCapture;
    QLabel* stMessage;
    QPushButton* btQZ[3];
    QLineEdit* Edit_QZ[3];
    QLineEdit* Edit_RQ[3];
    QLineEdit* Edit_SHR;
    QLineEdit* Edit_SHRQ;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* btSave;
    QPushButton* btDelete;
    QPushButton* btOK;
    QPushButton* btNotOK;
    QPushButton* btExit;
    int EditFlag = 0;  // the code box: 0 unchanged, 1 typed, 2 set by the program

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* bind(bool master, const QString& column, QWidget* w);
    void showRow();
    void setCode(const QString& code);

    TFormDM& dm_;
    ApprovalSheet sheet_;
    QHash<QString, QWidget*> controls_;  // by upper-case column
    QHash<QWidget*, bool> masterOf_;
    bool showing_ = false;
};

class TFormGSP_FirstMedicine_List : public TApprovalListForm {
    Q_OBJECT
public:
    TFormGSP_FirstMedicine_List(QWidget* owner, TFormDM& dm);
};

const ApprovalListDescription& FirstMedicineList();

}  // namespace gsp
