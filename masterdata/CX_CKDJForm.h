// The reference-document picker: approved headers of one source table by days, department and
// partner (or by a typed number), one of which the calling document copies. The statements are
// RefDocumentQuery's; the window holds the filters, the Default.ini switch LIMIT_WLDW (read and
// written only when the caller gave a partner) and the choice. It writes nothing to the
// database: in the unreferenced-only mode the choice carries a copy mark for the caller's save.
#pragma once

#include "ListPickerForm.h"

#include "db/RowSet.h"
#include "lists/RefDocumentQuery.h"


class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TFormDM;

class TFormCX_CKDJ : public masterdata::TListPicker {
    Q_OBJECT
public:
    // Fills the list at once. Throws as RefDocumentQuery does for a column outside the table.
    TFormCX_CKDJ(QWidget* owner, TFormDM& dm, const RefPickRequest& request);

    void tbHZClick();
    void tbChoiceClick() { Choose(); }
    void Edit1Exit();
    void ComboBox_sdChange();
    bool listOpen() const { return listOpen_; }

    QString ChosenID;
    bool CopyMark = false;  // the choice was made with the unreferenced-only box ticked

    QWidget* Panel1;
    QWidget* Panel2;
    QLineEdit* Edit1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* DBLookupComboboxEh_BM;
    QLabel* lbBM;
    QPushButton* tbHZ;
    QPushButton* tbExit;

protected:
    bool takeRow(int row) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void closeList();
    void showList();
    QString chosenDept() const;

    TFormDM& dm_;
    RefDocumentQuery query_;
    RowSet rows_;
    RowSet depts_;
    bool listOpen_ = false;
};
