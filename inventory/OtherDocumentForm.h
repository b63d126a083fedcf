// The window frame of the other inbound and outbound documents (其它入库单, 其它出库单): the
// inventory document frame with the partner (typed code or initials over every partner kind the
// operator may see, or the supplier picker), whose contact department and person preset the
// department and the handler 经办人, and the type's radio group (set from LX on load, kept for a
// new document, written into LX at every save). The note stays editable while approved.
#pragma once

#include "InventoryDocumentForm.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace inventory {

class TOtherDocumentForm : public TInventoryDocumentForm {
    Q_OBJECT
public:
    TOtherDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, bool inbound, bool asTab);

    // The partner box's text entered (picked: a code the picker chose, matched by code alone).
    void PartnerEntered(const QString& typed, bool picked);
    // The partner picker (the suppliers' list).
    void btTSClick();
    // The type as the radio group shows it: 0 or 1, and its text.
    int TypeIndex() const;
    QString TypeText() const;

    QLineEdit* DBEdit_DW;
    QPushButton* btTS;
    QLineEdit* DBEdit_DWMC;
    QGroupBox* RadioGroup1;
    QRadioButton* RadioItem0;
    QRadioButton* RadioItem1;

protected:
    bool inbound_;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void focusHeaderField(const QString& column) override;
    std::optional<QVariant> printVariable(const QString& name, int line) const override;

private:
    void showPartner();
    QButtonGroup* types_;
};

}  // namespace inventory
