// The points redemption window (兑现积分单, TFormHY_DFD): a modal dialog around the redemption form,
// opened for a member (the members window, the member-card input: CreateForMember) or for a stored
// number (the bill opener: CreateWithID). The rules and the posting are in PointsRedemption.
#pragma once

#include "GoodsDocumentForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class THY_DFDForm : public TGoodsDocumentForm {
    Q_OBJECT
public:
    THY_DFDForm(QWidget* owner, TFormDM& dm, const QString& memberCode);
    ~THY_DFDForm() override;

    QComboBox* cbBM;   // department (code as data, plain name shown)
    QComboBox* cbJBR;  // handler of the department and its posts
    QLineEdit* DBEdit_DW;
    QPushButton* btTS;
    QLineEdit* DBEdit_DWMC;
    QLineEdit* DBEdit_SYJF;  // the member's remaining points, as read
    QLineEdit* DBEdit_DXJF;
    QComboBox* DBComboBox_DXNR;
    QPlainTextEdit* Edit_BZ;
    QPushButton* btDxjf;

    // The member code typed (typed: a code or initials) or given by the picker or the caller.
    void SQL_ZBDWBMSetText(const QString& text, bool typed = true);
    void btTSClick();
    void SQL_ZBDXJFSetText(const QString& text);
    void DepartmentChosen();
    void HandlerChosen();
    void btDxjfClick();
    bool RunCommand(int command) override;
    // Runs once, after the dialog made the form: a new redemption of the member, or the number.
    void setUp(const QString& id);

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    void focusHeaderField(const QString& column) override;
    void approvalChanged(bool approved) override;
    QWidget* newDocumentEntry() override;

private:
    void showHeader();
    void readMember();
    void fillHandlers();
    void fillContents();
    QString memberCode_;
    bool memberTyped_ = true;
    std::unique_ptr<RowSet> departments_;
    std::unique_ptr<RowSet> handlers_;
    std::unique_ptr<RowSet> member_;
};

class TFormHY_DFD : public TGoodsDocumentDialog {
    Q_OBJECT
public:
    static TFormHY_DFD* CreateForMember(QWidget* owner, TFormDM& dm, const QString& memberCode);
    static TFormHY_DFD* CreateWithID(QWidget* owner, TFormDM& dm, const QString& id);
    ~TFormHY_DFD() override;
    THY_DFDForm& form() { return *form_; }

private:
    TFormHY_DFD(QWidget* owner, THY_DFDForm* form);
    THY_DFDForm* form_;
};

// Registers TFormHY_DFD (arguments {number} or {"", member}) and its bill opener.
void RegisterRedemptionWindow();
