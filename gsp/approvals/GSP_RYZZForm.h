// 供货方人员资质: one row per person of a supplier authorised to deal with the business (GSP_RYZZ),
// approved by whoever holds the menu item; and the one-row edit window that it and the supplier
// varieties (GSP_JYPZForm.h) share: a row of a GSP table keyed by ID with its supplier.
//
// What it promises: the list's filters and the row's key reach SQL bound; a save writes the row in
// one transaction; an approval or its cancellation is a claim on the stored SHR, so a second
// workstation's claim fails with "单据已被其他用户修改或删除。" and writes nothing.
#pragma once

#include "RegisterForms.h"

#include "db/RowSet.h"

#include <QDialog>
#include <QHash>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QGridLayout;

namespace gsp {

const RegisterDescription& SupplierStaffRegister();

// The enabled partners a supplier text names: code equal, or pinyin, telephone or mobile number
// containing it (bound, escaped); by code.
void FindSupplierMatches(db::Connection& c, const QString& text, RowSet& matches);

// Approves the row (SHR := the operator, SHRQ := the day) when it is still unapproved, or cancels
// the approval held by 'heldBy'. False when the stored row is no longer as the list showed it
// (nothing written).
bool ApproveStaff(db::Connection& c, qint64 id, const QString& operatorName, const QDate& day);
bool CancelStaffApproval(db::Connection& c, qint64 id, const QString& heldBy);

// A modal window over one row of a GSP table keyed by ID, with the supplier DWBM/DWMC entered by
// code or a match list, 上移/下移 through the list, 保存 and the close question.
class TSupplierRecordForm : public QDialog {
    Q_OBJECT
public:
    TSupplierRecordForm(QWidget* owner, TFormDM& dm, const db::Name& table, const QString& objectName,
                        const QString& caption, TRegisterListForm* list);
    ~TSupplierRecordForm() override;

    void LoadRecord(qint64 id);
    // The supplier of a text: typed (sender) or the choose button's code (no sender).
    void DWBMSetText(const QString& text, bool typed);
    void btTSClick();
    void btSaveClick();
    void btPriorClick();
    void btNextClick();

    RowSet& record() { return record_; }
    bool editing() const { return changed_ || (record_.count() > 0 && record_.state(0) == RowSet::State::Inserted); }
    // Puts the row's values into the bound boxes.
    void showRow();
    void markChanged() { changed_ = true; }

    QLineEdit* DBEdit_DW;
    QPushButton* btTS;
    QLineEdit* DBEdit_DWMC;
    QPushButton* btPrior;
    QPushButton* btNext;
    QPushButton* btSave;
    QPushButton* btExit;

protected:
    // A line of the form: label and box bound to the column.
    QLineEdit* addEdit(const QString& label, const char* column, const char* name);
    QPlainTextEdit* addMemo(const QString& label, const char* column, const char* name, QPushButton* choose = nullptr);
    void addButtons();
    // The checks of 保存 (false after the message); the values the row takes before it is written.
    virtual bool checks() = 0;
    virtual void beforeSave() {}
    virtual void afterLoad() {}
    virtual void afterSupplier() {}

    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TFormDM& dm_;
    TRegisterListForm* list_;
    RowSet record_;
    QGridLayout* grid_;
    QHash<QString, QWidget*> boxes_;  // by upper-case column

private:
    void step(const QString& direction);

    db::Name table_;
    bool changed_ = false;
    bool showing_ = false;
};

class TFormGSP_RYZZ_List : public TRegisterListForm {
    Q_OBJECT
public:
    TFormGSP_RYZZ_List(QWidget* owner, TFormDM& dm);

    void Edit_WLDWExit(bool typed = true);
    void btWLDWClick();
    void btAuditClick();
    void SQL_ZBAfterScroll();
    void printList();

    QLineEdit* Edit_WLDW;
    QPushButton* btWLDW;
    QLabel* stWLDW;
    QLineEdit* Edit_XM;
    QPushButton* btAudit;
    TablePrintOptions printOptions;
};

class TFormGSP_RYZZ_Add : public TSupplierRecordForm {
    Q_OBJECT
public:
    TFormGSP_RYZZ_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list);

    void btChoice1Click();
    void btChoice2Click();

    QLineEdit* DBEdit_XM;
    QPlainTextEdit* DBMemo1;
    QPlainTextEdit* DBMemo2;
    QPlainTextEdit* DBMemo3;
    QPushButton* btChoice1;
    QPushButton* btChoice2;

protected:
    bool checks() override;
};

// A list tab's filter box of a supplier: the code exact, or typed also contained in the pinyin (the
// staff list, any partner) or in the pinyin, telephone or mobile (the varieties, enabled partners);
// the name beside it. A cancelled match list changes nothing.
enum class SupplierFilter { AnyByCodeOrPinyin, EnabledByCodePinyinOrPhone };
bool ListSupplierLookup(TFormDM& dm, QWidget* owner, QLineEdit* code, QLabel* name, bool typed, SupplierFilter filter);
// The frame list's print replaced by the plain table of these lists: caption as title, no page
// header, "制表日期：" and the business day, A4 landscape, title centred.
void PrintPlainList(TRegisterListForm& list, TablePrintOptions& options);

void RegisterSupplierStaffWindows();

}  // namespace gsp
