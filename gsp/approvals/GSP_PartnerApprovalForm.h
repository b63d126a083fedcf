// The partners' approval sheets (first-time supplier, purchaser qualification): one window over
// the approval sheet's core, driven by a PartnerSheetDescription that names what differs (types,
// fields, certificate rows, signers, prints, the picker's kind). The partner row of BM_WLDW, the
// approval row and the certificate pictures are saved together; the pictures open per kind in
// TFormGSP_CertificatesPic.
#pragma once

#include "ApprovalSheet.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormDM;

namespace gsp {

struct PartnerField {
    QString label;
    bool master;  // a column of BM_WLDW, else of the approval row
    QString column;
};

struct CertificateRow {
    QString kind;  // "1": ZH1, XQ1, btCapture1
    QString label;
};

struct SheetPrint {
    QString format;         // the GSP print format: "SYQYSPB"
    QString printCaption;   // "首营企业审批表打印"
    QString designCaption;  // "首营企业审批表格式"
};

struct PartnerSheetDescription {
    const ApprovalSheetDescription& (*sheet)();
    QString objectName;  // "FormGSP_FirstEnterPrise"
    QString caption;     // "首营企业审批表"
    QStringList types;   // the type list; QYLX is the position from 1
    QList<PartnerField> fields;
    QString scopeLabel;  // the business-scope memo's label
    QList<CertificateRow> certificates;  // in screen order
    bool templates = false;              // the template buttons BitBtn5 (80) and BitBtn6 (90)
    QStringList opinionLabels;           // slots 1 … 3
    QList<SheetPrint> prints;            // BitBtn1/2, then BitBtn3/4
    bool formatsAtCreation = false;      // the print format is looked up when the sheet is made
    QString pickerKind;                  // the partner picker's kind: "GHS", "KH"
};

class TPartnerApprovalForm : public QDialog {
    Q_OBJECT
public:
    TPartnerApprovalForm(QWidget* owner, TFormDM& dm, const PartnerSheetDescription& d, const QString& code = {});
    ~TPartnerApprovalForm() override;

    const PartnerSheetDescription& description() const { return d_; }
    ApprovalSheet& sheet() { return sheet_; }
    void Edit_BMChange();
    // Loads the partner the code box names: the exact code, or when typed by the user also the
    // partners whose initials contain it (the chooser for more than one).
    void Edit_BMExit(bool typed);
    void btTSClick();
    void btChoiceJyfwClick();
    // The pictures of a certificate kind ("0" … "10", "80", "90").
    void OpenPictures(const QString& kind);
    void PrintSheet(int print);   // 0: BitBtn1, 1: BitBtn3
    void DesignSheet(int print);  // 0: BitBtn2, 1: BitBtn4
    // The print's variables: SHZT, DJRQ, SHRQ, QYLX.
    std::optional<QVariant> PrintValue(const QString& name) const;
    void btSaveClick() { SaveRecord(SaveMode::Save); }
    void btDeleteClick();
    void btOKClick();
    void btNotOKClick();
    void SignOpinion(int slot);  // 1 … 3
    void RefreshApprovalState();
    bool CheckRequiredFields();
    bool SaveRecord(SaveMode mode);
    // The control of a column (partner or approval row), null when the sheet has none.
    QWidget* control(const QString& column) const { return controls_.value(column.toUpper()); }
    QPushButton* pictureButton(const QString& kind) const { return pictureButtons_.value(kind); }

    QLineEdit* Edit_BM;
    QPushButton* btTS;
    QComboBox* ComboBox_QYLX;
    QPushButton* btChoiceJyfw;
    QLineEdit* Edit_DJRQ;
    QLabel* stMessage;
    QPushButton* btQZ[3];
    QLineEdit* Edit_QZ[3];
    QLineEdit* Edit_RQ[3];
    QLineEdit* Edit_SHR;
    QLineEdit* Edit_SHRQ;
    QList<QPushButton*> BitBtn;  // BitBtn1 … (prints and designs), then the templates BitBtn5, BitBtn6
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
    void showType();
    void setCode(const QString& code);
    int typePosition() const;
    void lookUpFormat(int print);

    TFormDM& dm_;
    const PartnerSheetDescription& d_;
    ApprovalSheet sheet_;
    QHash<QString, QWidget*> controls_;  // by upper-case column
    QHash<QWidget*, bool> masterOf_;
    QHash<QString, QPushButton*> pictureButtons_;
    QList<std::optional<QString>> formats_;  // per print: the format file looked up at creation
    bool showing_ = false;
};

// Registers the supplier and purchaser approval lists with the window registry.
void RegisterPartnerApprovalWindows();

}  // namespace gsp
