// The first-time medicine approval: the sheet TFormGSP_FirstMedicine (首营品种审批表) on the
// approval-sheet window (ApprovalSheetForm.h), and its list tab TFormGSP_FirstMedicine_List
// (首营品种审批记录) on the approval-register list.
#pragma once

#include "ApprovalList.h"
#include "ApprovalSheet.h"
#include "ApprovalSheetForm.h"

#include <QVariant>

#include <optional>

class QPushButton;
class TFormDM;

namespace gsp {

class TFormGSP_FirstMedicine : public TApprovalSheetForm {
    Q_OBJECT
public:
    // code: the medicine to load (empty: an empty sheet for 新增).
    TFormGSP_FirstMedicine(QWidget* owner, TFormDM& dm, const QString& code = {});
    ~TFormGSP_FirstMedicine() override;

    void btTSClick();
    void btCaptureClick();
    void BitBtn1Click() { printAs(FirstMedicineApproval().kind); }
    // The print's variables: SHRQ (empty while not approved) and the signing dates RQ1 to RQ3,
    // each as "yyyy-MM-dd".
    std::optional<QVariant> PrintValue(const QString& name) const override;
    void BitBtn2Click();

    QPushButton* btCapture;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    // The exact code; typed also barcode, pinyin, name or approval number.
    QString codeQuery(const QString& text, bool typed, QList<QPair<QString, QVariant>>& params) const override;
    QString noMatchMessage() const override { return QStringLiteral("无符合条件的药品！"); }
    bool chooseMatch(RowSet& matches, int& row) override;
};

class TFormGSP_FirstMedicine_List : public TApprovalListForm {
    Q_OBJECT
public:
    TFormGSP_FirstMedicine_List(QWidget* owner, TFormDM& dm);
};

const ApprovalListDescription& FirstMedicineList();

}  // namespace gsp
