// The partner picker: partners of one kind by category, registering department and search text,
// page by page; partners are added, corrected and deleted in place under the rights of their
// kind, and only a stored partner is handed back.
#pragma once

#include "CodeTablePicker.h"

#include "lists/ListPaging.h"

class QRadioButton;

namespace masterdata {
CodeTableDescription PartnerPickerDescription();
// The kind the picker opens on for the caller's kind text: "GHS" suppliers (else VIP members,
// else ordinary customers, as the rights allow), "KH" VIP members (else ordinary customers); 0
// (none) for any other text.
int PickerPartnerKind(const QString& kindText, bool seeSuppliers, bool seeMembers);
// The category node's condition: enabled partners whose LB begins with the node's code ("%":
// every partner that has a category).
SqlFilter PartnerCategoryCondition(const db::Dialect& d, const QString& node);
}  // namespace masterdata

class TFormChoiceWldw : public masterdata::TCodeTablePicker {
    Q_OBJECT
public:
    TFormChoiceWldw(QWidget* owner, TFormDM& dm, const QString& kindText);

    int Kind() const { return kind_; }
    // A kind button's click: asks about unsaved edits (a failed save keeps everything), then
    // shows the kind from its root.
    void RB1Click(int kind);
    QString FilterDept() const;

    QList<QRadioButton*> RB;  // 供货商, 经销商, VIP会员, 普通客户
    QComboBox* DBLookupComboboxEh_BM;
    const MemberLevel& DefaultLevel() const { return member_; }

protected:
    SqlFilter searchCondition() override;
    void listOpened() override;
    void fillTree() override;
    void loadChildren(QTreeWidgetItem* item) override;
    bool mayAskToSave() override;
    bool mayWrite() override;

private:
    void showPersonalColumns();

    int kind_ = 0;
    RowSet depts_;
    MemberLevel member_;
    QString dept_ = QStringLiteral("%");
};
