// The gift promotion schemes (赠品促销方案): a modal dialog around the flat code-table frame over
// BM_ZPCX, listing one department's enabled schemes ("全部": those of every department, "ALL").
// The current scheme's terms are edited on two pages below the list, single-item gifts or the
// three spend tiers, chosen by its LX. Everything stays pending until the save writes the list,
// and the bindings of the schemes it deletes, in one transaction.
#pragma once

#include "CodeTableForm.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFormDM;

namespace masterdata {

// The frame's description and hooks for the schemes of the department code 'dept' (of name
// 'deptName'), read when they are called.
CodeTableDescription SchemeTableDescription();
CodeTableHooks SchemeTableHooks(const QString* dept, const QString* deptName, const QDate* today);

class TFormZL_ZPCX : public QDialog {
    Q_OBJECT
public:
    TFormZL_ZPCX(QWidget* owner, TFormDM& dm);
    ~TFormZL_ZPCX() override;

    // The department list's choice: its code ("%" is every department) and shown name.
    void DepartmentChosen(const QString& code, const QString& name);
    // A gift product typed into the code box (empty: cleared without a question), or picked.
    void SetGiftText(const QString& typed);
    void btChoiceCodeClick();
    // Asked when the user pressed the button; then also empties the single-item trigger and gift.
    void btClearClick(bool asked = true);
    void tbJPClick();
    // Shows the current scheme's terms and the page of its kind.
    void showScheme();

    TCodeTableForm* form;
    RowSet& rows();
    int currentRow() const;

    QComboBox* DBLookupComboboxEh_BM;
    QPushButton* tbJP;
    QTabWidget* PC;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QLineEdit* DBEdit_Code;
    QPushButton* btChoiceCode;
    QPushButton* btClear;
    QCheckBox* DBCheckBox_YQFB;
    // The term boxes by column (MZSL, MZJE, ZSSL, ZSJE, ZSZK, ZPMC … ZPSL, JE1 … ZS3).
    QHash<QString, QLineEdit*> edits;

    QString DeptCode;
    QString DeptName;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void termEdited(const QString& column);
    void setTerm(int row, const QString& column, const QVariant& value);
    void rowChanged(int row);
    TFormDM& dm_;
    std::unique_ptr<RowSet> departments_;
    QDate today_;
    bool closing_ = false;
    bool showing_ = false;
};

}  // namespace masterdata
