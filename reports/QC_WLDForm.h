// The opening partner balances window (期初往来余额单, kind QCWLD): the goods document frame with
// the number list (the latest document loaded at opening), the note, maker and approver, and lines
// of partner, kind of balance, amounts, due date, department and handling employee. Save, delete
// and approval follow the kind's rules (OpeningPartnerBalances.h).
#pragma once

#include "OpeningBalanceForm.h"

class QCompleter;
class QLineEdit;
class QPlainTextEdit;
class QStringListModel;

class TFormQC_WLD : public TOpeningBalanceForm {
    Q_OBJECT
public:
    TFormQC_WLD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormQC_WLD() override;

    // The partner cell: a typed code or initials (picked: a code from the picker) into the line:
    // code, name, kind by the partner's type, its usual handling employee. A typed text that
    // matches nothing empties the line's partner and sends Shift+Tab.
    void PartnerEntered(int row, const QString& text, bool picked);
    // The partner picker (suppliers first) for the current line.
    void PickPartnerClick();
    void DepartmentEntered(int row, const QString& text);
    void PickDepartmentClick();
    // A typed employee code (empty: the picker without filter); the department comes first.
    void EmployeeEntered(int row, const QString& text, bool picker);
    bool RunCommand(int command) override;

    QPlainTextEdit* DBMemo_BZ;
    QPlainTextEdit* Memo_Note;  // the fixed three-line note under the grid
    QLineEdit* Edit_ZDR;
    QLineEdit* Edit_SHR;
    // The number box's list: every stored number by date, then number; a saved new one added.
    QStringListModel* numbers;
    QCompleter* numberList;

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    QString exportTitle() const override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    void refreshFooters() override;

private:
    void fillNumbers();
    void noteStoredNumber();
    void writeLine(int row, const QString& field, const QVariant& value);
};
