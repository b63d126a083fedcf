// The window of an approval sheet (first-time medicine, supplier, purchaser): the code box that
// loads the master row, the bound fields, the three signed opinions, save, approve, unapprove,
// delete, the print after a silent save, the close question and the keys. A sheet window lays out
// its own fields and says through its hooks how a code is looked up and chosen, what it takes
// over from controls of its own before a check or a save, and what its print shows.
#pragma once

#include "ApprovalSheet.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QVariant>

#include <optional>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class RowSet;
class TFormDM;

namespace gsp {

class TApprovalSheetForm : public QDialog {
    Q_OBJECT
public:
    ~TApprovalSheetForm() override;

    ApprovalSheet& sheet() { return sheet_; }
    void Edit_BMChange();
    // Loads the master row the code box names: the exact code, or when typed by the user also
    // what the sheet's lookup matches (the chooser for more than one).
    void Edit_BMExit(bool typed);
    void btSaveClick() { SaveRecord(SaveMode::Save); }
    void btDeleteClick();
    void btOKClick();
    void btNotOKClick();
    void SignOpinion(int slot);  // 1 … 3
    void RefreshApprovalState();
    bool CheckRequiredFields();
    bool SaveRecord(SaveMode mode);
    // The print's variables.
    virtual std::optional<QVariant> PrintValue(const QString& name) const = 0;
    // The control of a column (master or approval row), null when the sheet has none.
    QWidget* control(const QString& column) const { return controls_.value(column.toUpper()); }

    QLineEdit* Edit_BM;
    QPushButton* btTS;
    QLabel* stMessage;
    QPushButton* btQZ[3] = {};
    QLineEdit* Edit_QZ[3] = {};
    QLineEdit* Edit_RQ[3] = {};
    QLineEdit* Edit_SHR = nullptr;
    QLineEdit* Edit_SHRQ = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btNotOK = nullptr;
    QPushButton* btExit = nullptr;
    int EditFlag = 0;  // the code box: 0 unchanged, 1 typed, 2 set by the program

protected:
    TApprovalSheetForm(QWidget* owner, TFormDM& dm, const ApprovalSheetDescription& d);

    // ---- Building the window (from the sheet window's constructor) ----
    // The code box with its chooser button "...", for the basic group.
    QWidget* codeBox(QWidget* parent);
    // A control bound to a column of the master or the approval row; edits go to the row at once.
    QWidget* bind(bool master, const QString& column, QWidget* w);
    // The opinions group: the three slots with their buttons, signers and dates, then the approver
    // row (row 3); its grid for rows the sheet adds below.
    QGroupBox* opinionGroup(const QStringList& labels, const QString& approverLabel, QGridLayout** grid);
    // 保存, 删除, 审核通过, 取消审核 and 退出, appended to the row.
    void addSheetButtons(QHBoxLayout* row);
    // Connects the code box, the state shown, and the code's row loaded (empty: an empty sheet).
    void finishSetup(const QString& code);

    // ---- Hooks ----
    // The query of the rows the code box's text names (the exact code; typed: also the sheet's
    // further matches), with its bound values.
    virtual QString codeQuery(const QString& text, bool typed, QList<QPair<QString, QVariant>>& params) const = 0;
    virtual QString noMatchMessage() const = 0;
    // One of several matches chosen by the user: false when none was.
    virtual bool chooseMatch(RowSet& matches, int& row) = 0;
    // Told when save, approval, unapproval or the print meet an empty code box (empty: nothing).
    virtual QString emptyCodeMessage() const { return {}; }
    // What the sheet's own controls hold (not bound to a column) into the rows.
    virtual void takeOverControls() {}
    // A code's rows were (re)loaded.
    virtual void loaded() {}
    virtual void showExtras() {}
    virtual void lockExtras(bool /*approved*/) {}
    // Where the focus goes when the check of a column fails.
    virtual QWidget* focusFor(const QString& column) const { return control(column); }
    // The format file of a print, looked up after the silent save (empty: nothing is printed).
    virtual QString printFormatFile(const QString& format);

    // The code loaded as if typed by the user, without the typed matches (a chooser's result).
    void loadChosen(const QString& code);
    // Saves silently, then prints the approval row in the format when one is set up.
    void printAs(const QString& format);
    void showRow();
    void setCode(const QString& code);
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

    TFormDM& dm_;
    ApprovalSheet sheet_;

private:
    QHash<QString, QWidget*> controls_;  // by upper-case column
    QHash<QWidget*, bool> masterOf_;
    bool showing_ = false;
};

QString SheetDateText(const QVariant& v);  // "yyyy-MM-dd", empty for no date

}  // namespace gsp
