// The window frame of the money documents: the goods frame with a department and a handler of the
// settlement post, the note, the maker and approver, the settlement-history and voucher buttons,
// and the lines grid only for a kind with lines. The frame starts itself (lookups, hot keys,
// control state); a kind's window adds its own header controls (header(), from row 2 on) and
// then refreshes the controls.
//
// Most windows are tabs; a modal one is a TMoneyDocumentDialog around the form.
#pragma once

#include "GoodsDocumentForm.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RowSet;

class TMoneyDocumentForm : public TGoodsDocumentForm {
    Q_OBJECT
public:
    TMoneyDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, const DocumentKindDecl& declaration,
                       bool asTab = true);
    ~TMoneyDocumentForm() override;

    QComboBox* cbBM;   // department (code as data, plain name shown)
    QComboBox* cbJBR;  // handler of the department and post
    QPlainTextEdit* Edit_BZ;
    QPushButton* btJSLC;
    QPushButton* btDYPZ;

    bool RunCommand(int command) override;
    void DepartmentChosen();
    void HandlerChosen();

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    void focusHeaderField(const QString& column) override;
    QString exportTitle() const override;
    // The header into the frame's controls.
    virtual void showHeader();

    std::unique_ptr<RowSet> departments_;
    std::unique_ptr<RowSet> handlers_;

private:
    void fillHandlers();
};

// A money document shown as a modal dialog: CreateWithID makes the form of the declaration
// around it and loads the number, or starts a new document without one. The caller shows it
// modally and frees it.
class TMoneyDocumentDialog : public TGoodsDocumentDialog {
    Q_OBJECT
public:
    static TMoneyDocumentDialog* CreateWithID(QWidget* owner, TFormDM& dm, const QString& objectName,
                                              const DocumentKindDecl& declaration, const QString& id);
    ~TMoneyDocumentDialog() override;
    TMoneyDocumentForm& form() { return *form_; }

private:
    TMoneyDocumentDialog(QWidget* owner, TMoneyDocumentForm* form);
    TMoneyDocumentForm* form_;
};
