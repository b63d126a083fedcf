// 药品运输记录 and 药品运输单: the drug transport note, one approved row of GSP_YSD a shipment (no
// lines), numbered from the daily counter of "YPYSD", with the rights of that kind. Its list is
// the register frame's by note date, receiving department and carrier; the note's window is the
// header-only numbered-document frame with the note's own fields.
#pragma once

#include "GSP_CYDWForm.h"  // TCarrierMemberList
#include "GspDocumentForm.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace gsp {

const GspDocumentDescription& TransportNoteDocument();
const RegisterDescription& TransportNoteList();

class TFormGSP_YSD_List : public TCarrierMemberList {
    Q_OBJECT
public:
    TFormGSP_YSD_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_YSD_Add : public TGspDocumentForm {
    Q_OBJECT
public:
    // list: the list whose current note is edited (and stepped through), or nullptr for a new one.
    TFormGSP_YSD_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list);

    // The receiving-unit lookup of a text: typed into the code edit, or the picker's exact code.
    void SQL_ZBDWBMSetText(const QString& text, bool typed);
    void btChoiceWLDWClick();
    void DBLookupComboboxEh_DWKeyValueChanged();
    // The pickers into the row and the required checks in order, each told with its focus.
    bool ValidateNote();

    QLineEdit* Edit_YSSX;
    QLineEdit* Edit_YSFS;
    QDateEdit* DateTimePicker11;
    QTimeEdit* DateTimePicker12;
    QLineEdit* Edit_FHDZ;
    QLineEdit* DBEdit_DWBM;
    QPushButton* btChoiceWLDW;
    QLineEdit* Edit_SHDW;
    QLineEdit* Edit_SHDZ;
    QDateEdit* DateTimePicker21;
    QTimeEdit* DateTimePicker22;
    QComboBox* DBLookupComboboxEh_DW;
    QLineEdit* Edit_JBR;
    QComboBox* DBComboBox_JSY;
    QComboBox* DBComboBox_CPH;
    QLineEdit* Edit_YPJS;
    QLineEdit* Edit_BZ;
    QLineEdit* Edit_CZY;
    QLineEdit* Edit_SHR;

    bool CheckHeader() override;
    void ApplyApprovalState() override;

protected:
    void loadDocument(const QString& number) override;
    void showHeader() override;
    void takePendingEdits() override;

private:
    // The carrier's drivers and plates offered in their boxes; what they show stays.
    void offerCarrierMembers(const QString& carrierId);
    void showUnit();

    RowSet carriers_;  // SQL_BM_DW
};

}  // namespace gsp
