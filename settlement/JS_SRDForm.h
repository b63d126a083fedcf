// The income document window (收入单, TFormJS_SRD): income lines by account, the amount received
// now through one method, the rest the partner's receivable at approval. The expense window
// (支出单, TFormJS_ZCD) is the same over expense accounts, the rest a payable.
#pragma once

#include "MoneyDocumentForm.h"
#include "MoneySettlement.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFormJS_SRD : public TMoneyDocumentForm {
    Q_OBJECT
public:
    TFormJS_SRD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormJS_SRD() override;

    QLineEdit* DBEdit_ZJE;
    QLineEdit* DBEdit_XS;  // the amount settled now (DBEdit_XF in the expense)
    QComboBox* DBLookupComboboxEh_JSFS;
    QLineEdit* DBEdit_JSFSMC;

    // The income accounts (ID, BM, MC indented, QC) offered to the lines.
    const RowSet& accounts() const { return *accounts_; }
    void SQL_ZBDWBMSetText(const QString& text, bool typed = true);
    void btTSClick();
    void ReceivedEntered();
    void MethodChosen();
    bool RunCommand(int command) override;

protected:
    TFormJS_SRD(QWidget* owner, TFormDM& dm, const settlement::AccountDocument& document, bool asTab);
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void showHeader() override;
    void refreshControls() override;
    void approvalChanged(bool approved) override;
    void focusHeaderField(const QString& column) override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    void linesChanged() override;

private:
    void loadAccounts();
    const settlement::AccountDocument& account_;
    std::unique_ptr<RowSet> methods_;
    std::unique_ptr<RowSet> accounts_;
};

class TFormJS_ZCD : public TFormJS_SRD {
    Q_OBJECT
public:
    TFormJS_ZCD(QWidget* owner, TFormDM& dm, bool asTab = true);
};
