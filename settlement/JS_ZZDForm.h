// The transfer between the business's own money accounts (转账单, TFormJS_ZZD): a modal dialog
// around the transfer form, from the menu (a new transfer) or the document opener (a number).
#pragma once

#include "MoneyDocumentForm.h"

class QLineEdit;

class TTransferForm : public TMoneyDocumentForm {
    Q_OBJECT
public:
    TTransferForm(QWidget* owner, TFormDM& dm);
    ~TTransferForm() override;

    QComboBox* DBLookupComboboxEh_ZCZH = nullptr;
    QLineEdit* DBEdit_ZC_KMQC = nullptr;
    QComboBox* DBLookupComboboxEh_ZRZH = nullptr;
    QLineEdit* DBEdit_ZR_KMQC = nullptr;
    QLineEdit* DBEdit_JE = nullptr;
    QLineEdit* DBEdit_ZPH = nullptr;

    // The money accounts offered: the cash accounts, then the bank accounts (ID, BM, MC indented, QC).
    const RowSet& accounts() const { return *accounts_; }
    void SQL_ZBZC_KMBMChange();
    void SQL_ZBZR_KMBMChange();
    void SQL_ZBJESetText(const QString& text);
    bool RunCommand(int command) override;
    void Print() override;
    void setUp(const QString& id);

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void showHeader() override;
    void writeHeader() override;
    void refreshControls() override;
    void focusHeaderField(const QString& column) override;

private:
    void loadAccounts();
    void accountChosen(QComboBox* box, const QString& prefix);
    std::unique_ptr<RowSet> accounts_;
};

class TFormJS_ZZD : public TGoodsDocumentDialog {
    Q_OBJECT
public:
    // An empty number starts a new transfer.
    static TFormJS_ZZD* CreateWithID(QWidget* owner, TFormDM& dm, const QString& id);
    ~TFormJS_ZZD() override;
    TTransferForm& form() { return *form_; }

private:
    TFormJS_ZZD(QWidget* owner, TTransferForm* form);
    TTransferForm* form_;
};
