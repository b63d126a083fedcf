// The promotion price window (促销单, kind CXD): the pricing frame with a validity period (whole
// days; a new document keeps the period last shown), the special days as free text, and the
// departments it serves beside its own (typed, or ticked in the department picker); "%" "全部"
// heads the department list. Its lines' prices start from the department's list (unless "%").
// Approval only puts it in force for the sales' promotion price (GetPromotionPrice).
#pragma once

#include "PricingDocumentForm.h"

class QDateEdit;

namespace inventory {

class TFormKC_CXD : public TPricingDocumentForm {
    Q_OBJECT
public:
    TFormKC_CXD(QWidget* owner, TFormDM& dm, bool asTab = true);

    // The department picker; a non-empty choice replaces SYBM.
    void btChoiceDepartmentClick();
    bool RunCommand(int command) override;

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QLineEdit* DBEdit3;  // TS
    QPlainTextEdit* DBMemo_SYBM;
    QPushButton* btChoiceDepartment;

protected:
    QList<QVariant> startingPrices(const QString& drug, const QList<QVariant>& catalogue) override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
};

}  // namespace inventory
