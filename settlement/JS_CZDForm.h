// The member top-up window (充值单, TFormJS_CZD): a modal dialog around the top-up form, opened for
// a member by the card dialogs (CreateForMember) or for a stored number (CreateWithID).
#pragma once

#include "MoneyDocumentForm.h"

class QLineEdit;
class QPushButton;

class TTopUpForm : public TMoneyDocumentForm {
    Q_OBJECT
public:
    TTopUpForm(QWidget* owner, TFormDM& dm, const QString& memberCode);
    ~TTopUpForm() override;

    QLineEdit* DBEdit_DW = nullptr;
    QPushButton* btTS = nullptr;
    QLineEdit* DBEdit_DWMC = nullptr;
    QComboBox* DBLookupComboboxEh_CZLX = nullptr;
    QLineEdit* DBEdit_LXMC = nullptr;
    QLineEdit* DBEdit_JE = nullptr;
    QLineEdit* DBEdit_ZS = nullptr;
    QComboBox* DBLookupComboboxEh_JSFS = nullptr;
    QLineEdit* DBEdit_JSFSMC = nullptr;

    // The member code typed (typed) or given by the picker or the caller.
    void SQL_ZBDWBMSetText(const QString& text, bool typed = true);
    void btTSClick();
    // The user's choice of a top-up type or a settlement method.
    void DBLookupComboboxEh_CZLXKeyValueChanged();
    void DBLookupComboboxEh_JSFSKeyValueChanged();
    void SQL_ZBJESetText(const QString& text);
    // The member as the form read it (the partner row of the header's member).
    const RowSet& member() const { return *member_; }
    bool amountLocked() const { return amountLocked_; }
    bool RunCommand(int command) override;
    // Runs once, after the dialog made the form: the new top-up of the member, or the number.
    void setUp(const QString& id);

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void showHeader() override;
    void writeHeader() override;
    void refreshControls() override;
    void approvalChanged(bool approved) override;
    void focusHeaderField(const QString& column) override;

private:
    void lockAmount(bool locked);
    void readMember();
    void putSettlementRow(int methodRow);
    QString memberCode_;
    QString defaultTopUpType_;
    bool memberTyped_ = true;
    bool amountLocked_ = false;
    std::unique_ptr<RowSet> methods_;
    std::unique_ptr<RowSet> types_;
    std::unique_ptr<RowSet> member_;
};

class TFormJS_CZD : public TGoodsDocumentDialog {
    Q_OBJECT
public:
    static TFormJS_CZD* CreateForMember(QWidget* owner, TFormDM& dm, const QString& memberCode);
    static TFormJS_CZD* CreateWithID(QWidget* owner, TFormDM& dm, const QString& id);
    ~TFormJS_CZD() override;
    TTopUpForm& form() { return *form_; }

private:
    TFormJS_CZD(QWidget* owner, TTopUpForm* form);
    TTopUpForm* form_;
};
