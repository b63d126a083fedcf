// The partners' approval sheets (first-time supplier, purchaser qualification): one window on
// the approval-sheet window (ApprovalSheetForm.h), driven by a PartnerSheetDescription that names what differs (types,
// fields, certificate rows, signers, prints, the picker's kind). The partner row of BM_WLDW, the
// approval row and the certificate pictures are saved together; the pictures open per kind in
// TFormGSP_CertificatesPic.
#pragma once

#include "ApprovalSheet.h"
#include "ApprovalSheetForm.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <optional>

class QComboBox;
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

class TPartnerApprovalForm : public TApprovalSheetForm {
    Q_OBJECT
public:
    TPartnerApprovalForm(QWidget* owner, TFormDM& dm, const PartnerSheetDescription& d, const QString& code = {});
    ~TPartnerApprovalForm() override;

    const PartnerSheetDescription& description() const { return d_; }
    void btTSClick();
    void btChoiceJyfwClick();
    // The pictures of a certificate kind ("0" … "10", "80", "90").
    void OpenPictures(const QString& kind);
    void PrintSheet(int print) { printAs(d_.prints[print].format); }  // 0: BitBtn1, 1: BitBtn3
    void DesignSheet(int print);                                      // 0: BitBtn2, 1: BitBtn4
    // The print's variables: SHZT, DJRQ, SHRQ, QYLX.
    std::optional<QVariant> PrintValue(const QString& name) const override;
    QPushButton* pictureButton(const QString& kind) const { return pictureButtons_.value(kind); }

    QComboBox* ComboBox_QYLX;
    QPushButton* btChoiceJyfw;
    QLineEdit* Edit_DJRQ;
    QList<QPushButton*> BitBtn;  // BitBtn1 … (prints and designs), then the templates BitBtn5, BitBtn6

protected:
    // The exact code; typed also the partners whose initials contain the text.
    QString codeQuery(const QString& text, bool typed, QList<QPair<QString, QVariant>>& params) const override;
    QString noMatchMessage() const override { return QStringLiteral("无符合条件的往来单位！"); }
    bool chooseMatch(RowSet& matches, int& row) override;
    QString emptyCodeMessage() const override { return QStringLiteral("请先选择企业编码！"); }
    // The type list's position into QYLX.
    void takeOverControls() override;
    void loaded() override;
    void showExtras() override;
    void lockExtras(bool approved) override;
    QWidget* focusFor(const QString& column) const override;
    QString printFormatFile(const QString& format) override;

private:
    void lookUpFormat(int print);

    const PartnerSheetDescription& d_;
    QHash<QString, QPushButton*> pictureButtons_;
    QList<std::optional<QString>> formats_;  // per print: the format file looked up at creation
};

// Registers the supplier and purchaser approval lists with the window registry.
void RegisterPartnerApprovalWindows();

}  // namespace gsp
