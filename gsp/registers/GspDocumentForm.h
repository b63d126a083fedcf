// The edit window of a numbered GSP document (TFormGSP_YHJH_Add and its siblings): number box,
// department, date and explanation, the lines, save, approve/unapprove, print, 上移/下移. Driven by
// a GspDocumentDescription over the GUI-free GspDocument; a document's own window derives from it
// and adds its generation panel and buttons. A document without a line table (a notice) gets no
// grid: its window adds its header fields below the frame's and fills the hooks.
#pragma once

#include "GspDocument.h"
#include "RegisterFrame.h"  // RegisterDescription

#include <QDialog>

#include <memory>

class DataGrid;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolBar;
class QWidget;
class RowSetModel;
class TFormDM;

namespace gsp {

class TRegisterListForm;

// The family A list of a numbered document: the period list over its header by RQ (ordered by
// RQ, ID), the lines deleted with the header, 新增 and 编辑 opening this edit window. d outlives
// the description (it is a document's static one).
RegisterDescription DocumentListDescription(const GspDocumentDescription& d, const QString& code,
                                            const QString& caption);

class TGspDocumentForm : public QDialog {
    Q_OBJECT
public:
    // list: the list whose current row is edited (and stepped through), or nullptr for a new one.
    TGspDocumentForm(QWidget* owner, TFormDM& dm, const GspDocumentDescription& d, TRegisterListForm* list);
    ~TGspDocumentForm() override;

    GspDocument& document() { return doc_; }
    void Edit_IDChange();
    void Edit_IDExit();
    virtual void ApplyApprovalState();
    // The checks, told to the user with the focus on the control; true: the save may go on.
    virtual bool CheckHeader();
    bool CheckLines();
    // True when the document was written; a failure is told ("保存失败！" with the reason).
    bool SaveDocument(bool silent);
    void btSaveClick() { SaveDocument(false); }
    // Approve (a silent save first) and unapprove, after the kind's right where the description
    // asks for one.
    void btOKClick();
    void btNotOKClick();
    // The approval or unapproval with its messages, told after the transaction ended; approving
    // saves silently first (unless saved already). A failure leaves the window as it was. True
    // when it went through.
    bool ApproveDocument(bool approve, bool saved = false);
    void btPrintClick();
    void btFormatClick();
    void btPriorClick();
    void btNextClick();
    // The navigator's 增加 and 删除 (no question); nothing while approved.
    void navInsertClick();
    void navDeleteClick();
    void DBLookupComboboxEh_BMKeyValueChanged();
    // Stock entry of a medicine: mode 1 from the picker, 2 typed, 3 generation (no message).
    // False when nothing was added.
    bool AddYP(const QString& drugCode, int mode);
    // The typed text of the code cell: the department's medicines it names, the chooser for more
    // than one, then AddYP mode 2.
    void EnterTypedDrug(int line, const QString& text);
    // The code column's button: the stock picker, each chosen medicine in order.
    void PickDrugs();
    // The lines changed outside the grid (a generation): shown again.
    void LinesChanged();

    QLineEdit* Edit_ID;
    QComboBox* DBLookupComboboxEh_BM;
    QLineEdit* Edit_BMMC;
    QDateEdit* DateTimePicker1;
    QLineEdit* Edit_SM = nullptr;  // the explanation, when the document has one
    QWidget* Panel_Limit;          // the generation panel of a new document
    // The lines; both null for a header-only document.
    QToolBar* DBNavigator1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* btOK;
    QPushButton* btNotOK;
    QPushButton* btSave;
    QPushButton* btPrint;
    QPushButton* btFormat;
    QPushButton* btPrior;
    QPushButton* btNext;
    QPushButton* btExit;

protected:
    struct Deferred {};
    // A derived window's start: the frame's controls, nothing loaded. The derived constructor adds
    // its own controls and then calls start(), so that the hooks below are its own.
    TGspDocumentForm(QWidget* owner, TFormDM& dm, const GspDocumentDescription& d, TRegisterListForm* list, Deferred);
    // Loads the list's current document or a new one.
    void start();

    // The header's grid (number, date, department, explanation) and its first free row.
    QGridLayout* headerGrid() const { return head_; }
    int nextHeaderRow() const;
    // The buttons in this order on their row.
    void arrangeButtons(const QList<QPushButton*>& order);
    // The lookup's plain name (MZ) of a department; empty when the lookup lacks it.
    QString departmentName(const QString& code) const;

    // ---- Hooks of a document window of its own ----
    // The document of the number into the window's document (GspDocument::Load).
    virtual void loadDocument(const QString& number);
    // The header's values into the controls.
    virtual void showHeader();
    // A department other than the held one was chosen: its code and plain name.
    virtual void departmentChanged(const QString& code, const QString& name);
    // Entries of the controls not yet in the document, taken before the checks and the close question.
    virtual void takePendingEdits() {}
    // The approval itself (GspDocument::SetApproval): empty on success, else why not; throws
    // db::DbError after the rollback.
    virtual QString applyApproval(bool approve);

    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TFormDM& dm_;
    bool showing_ = false;  // controls being filled from the document: not a user's change

private:
    void step(const QString& direction);
    void focusCodeCell(int line);
    void refreshLines();
    // The department box shows a department; else told "请先选择[部门]！" and given the focus.
    bool departmentChosen();
    int currentLine() const;

    const GspDocumentDescription& d_;
    TRegisterListForm* list_;
    GspDocument doc_;
    RowSet departments_;
    std::unique_ptr<RowSetModel> model_;
    QGridLayout* head_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    bool numberChanged_ = false;  // Edit_ID's Tag 1
    bool seeAll_ = false;         // SEE_ALL_YP
};

}  // namespace gsp
