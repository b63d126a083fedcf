// The medicine picker: medicines by category, marketing class and search, page by page, ticked
// into the caller's list of codes; a small editor of the medicine catalogue for an operator with
// the right (add in a leaf category, change, copy, delete, save in one transaction).
#pragma once

#include "CodeTablePicker.h"

#include <QHash>
#include <QVariantMap>

class QMenu;

namespace masterdata {

class MedicineEditModel;

// A look-up column's typed text: the rows of table whose code is the text or whose name or
// initials contain it.
QList<QPair<QString, QString>> LookUpCodes(db::Connection& c, const db::Name& table, const QString& text);

// What the medicine pickers share: category tree, marketing class, search fields, ticks in the
// caller's list, select all and none, choosing, the drill-down menu.
class TMedicinePicker : public TCodeTablePicker {
    Q_OBJECT
public:
    TMedicinePicker(QWidget* owner, TFormDM& dm, CodeTableDescription description, QStringList& codes, bool single);

    QStringList& codes() { return codes_; }
    bool single() const { return single_; }
    void SelectAll();
    void ClearAll();
    // The drill-down of the current medicine (its item's text); nothing without a code.
    void DrillDown(const QString& item);

    QPushButton* tbSelectAll;
    QPushButton* tbClearAll;
    QPushButton* tbBL;
    QPushButton* tbHelp;
    QComboBox* ComboBox_YXFL;
    QMenu* PopupMenu1;

protected:
    CodeTableModel* makeModel() override;
    bool takeRow(int row) override;
    QString marketingClass() const;
    // Single select, cost and franchise rules on the grid (again after the layout dialog).
    virtual void applyColumnRules();
    QString hiddenColumns;

private:
    QStringList& codes_;
    bool single_;
};

}  // namespace masterdata

class TFormChoiceYP : public masterdata::TMedicinePicker {
    Q_OBJECT
public:
    // options: supplier code or "@@AddNewCode@@", single, stopped only (as PickDrug passes them).
    TFormChoiceYP(QWidget* owner, TFormDM& dm, const QString& supplier, bool single, bool stoppedOnly,
                  QStringList& codes);

    bool addMode() const { return addMode_; }
    void CopyRow();
    void PasteRow();
    // The upstream item of the current row (its picker's choice); linked in SK_YPXX by the save.
    void SetUpstreamCode(int row, const QString& spid);
    // A look-up column's typed text (JXMC, CDMC, SCCJ, JLDW).
    void LookUp(int row, const QString& column, const QString& text);

    bool Save(bool silent = false) override;

    QPushButton* sbCopy;
    QPushButton* sbPaste;

protected:
    masterdata::CodeTableModel* makeModel() override;
    bool mayWrite() override;
    void applyColumnRules() override;

private:
    friend class masterdata::MedicineEditModel;
    // A typed value of the columns with rules of their own; false: the plain setter takes it.
    bool edit(int row, const QString& column, const QVariant& value);

    bool addMode_;
    bool stoppedOnly_;
    QString supplier_;
    QVariantMap copied_;
    QHash<quint64, QString> upstream_;  // row serial → spid, linked when the row is saved
};
