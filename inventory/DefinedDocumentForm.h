// The frame of the split and assembly windows: the inventory document frame with one medicine in
// the header (its code typed or picked, name, form, spec, maker, unit, batch, expiry and
// quantity), whose definition makes the lines, and the 定义 button opening that definition. A
// kind's window lays the boxes out, wires what is entered in them (whenEdited, whenClicked) and
// adds its own boxes.
#pragma once

#include "InventoryDocumentForm.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace inventory {

class TDefinedDocumentForm : public TInventoryDocumentForm {
    Q_OBJECT
public:
    // The medicine picker of the header (command 402 where the kind has it).
    virtual void btTSClick() = 0;

    QLineEdit* DBEdit_BM;
    QPushButton* btTS;
    QLineEdit* DBEdit_YPMC;
    QLineEdit* DBEdit_YPGG;
    QLineEdit* DBEdit_JXMC;
    QLineEdit* DBEdit_SCCJ;
    QLineEdit* DBEdit_JLDW;
    QLineEdit* DBEdit_PH;
    QLineEdit* DBEdit_YXQZ;
    QLineEdit* DBEdit_SL;

protected:
    TDefinedDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, const DocumentKindDecl& declaration,
                         const InventoryPostingDecl& posting, bool asTab);

    static QLineEdit* box(const char* name, bool readOnly = false);
    // A stored day as a date-time (null for none).
    static QVariant dateOf(const QVariant& v);
    // A header figure as shown: empty for 0.
    static QString number(double v, int decimals);

    // A box's text once it was edited and left; guarded: failures told as an operation's.
    void whenEdited(QLineEdit* box, bool guarded, std::function<void(const QString& text)> entered);
    void whenClicked(QPushButton* button, std::function<void()> clicked);
    // The 定义 button on the lines' bar, opening the header medicine's definition.
    QPushButton* addDefinitionButton(const char* name, std::function<void(const QString& medicine)> open);
    void definitionClick();

    // The row of 'drugs' the header takes: the only one, or the one picked among several; -1 when
    // none was found (told) or the pick was cancelled, the header shown again and its code box
    // focused (after none found only when focusWhenNone).
    int chooseMedicine(RowSet& drugs, bool focusWhenNone);
    // The medicine's fields into the header.
    void takeMedicine(const RowSet& drugs, int d);
    // The header's medicine is costed by batch and the document may be edited.
    bool batchCosted() const;
    // The header into the boxes.
    virtual void showMedicine();

    void documentLoaded(GoodsDocument::LoadResult result) override;
    void refreshControls() override;
    void focusHeaderField(const QString& column) override;
    // A new document is typed in from the header's medicine.
    QWidget* newDocumentEntry() override;
    bool purchasePriceForZeroCost() const override;

private:
    QPushButton* definition_ = nullptr;
    std::function<void(const QString& medicine)> openDefinition_;
};

}  // namespace inventory
