// The purchase frame: the goods-document frame with the purchase header (supplier with its
// picker button, department, buyer, note) and the purchase line entry. The order, receipt and
// acceptance windows derive from it and give their kind.
#pragma once

#include "PurchaseEntry.h"

#include "GoodsDocumentForm.h"

#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace purchasing {

class TPurchaseDocumentForm : public TGoodsDocumentForm {
    Q_OBJECT
public:
    // Which departments the header's box offers: the stock-in's also lists the clinic sections.
    enum class Departments { WithoutClinicSections, WithClinicSections };
    TPurchaseDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, const DocumentKindDecl& declaration,
                          bool asTab = true, Departments departments = Departments::WithoutClinicSections);
    ~TPurchaseDocumentForm() override;

    PurchaseEntry& entry() { return *entry_; }
    bool RunCommand(int command) override;

    // The supplier code's text entry, the picker button, the department and buyer boxes.
    virtual void Edit_DWBMExit();
    virtual void btTSClick();
    virtual void cbBMChange();
    void cbYGChange();
    // The medicine picker on the current line (command 402, the code cell's "...").
    virtual void PickMedicinesClick();

    QLineEdit* Edit_DWBM;
    QLineEdit* Edit_DWMC;
    QToolButton* btTS;
    QComboBox* cbBM;
    QComboBox* cbYG;
    QLineEdit* Edit_BZ;

protected:
    // The entry modes' look-up and fill: the purchase entry, whose fill goes through the kind's
    // priceLine, which sets filledLine_ (entry().addedNew tells that the picker's add-new mode
    // entered the medicine).
    bool lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell) override;
    // Typed supplier text (not the current code): true when a supplier was entered.
    virtual bool supplierTyped(const QString& typed);
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    // A refused save's supplier, department or buyer gets the focus.
    void focusHeaderField(const QString& column) override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    // The header into the controls.
    void showHeader();
    // The codes a medicine picker returned: each entered by 'enter' (true when it filled the
    // current line), a new line inserted after the current one before each further code.
    void enterPickedCodes(const QStringList& codes, const std::function<bool(const QString&)>& enter);
    void fillBuyers();
    // The order, receipt and acceptance: a red, read-only line under the header names the
    // stock-in a document was generated from (its ID_RKD), so nobody takes it for a real check.
    void showGeneratedMark();
    QLabel* lbGenerated = nullptr;

    std::unique_ptr<PurchaseEntry> entry_;
    std::unique_ptr<RowSet> departments_;  // SQL_BM_BM
    std::unique_ptr<RowSet> buyers_;       // SQL_BM_YG

};

}  // namespace purchasing
