// The payroll's two lists, each a modal dialog on one frame: the items "工资项目" (TFormGZ_XM:
// sequence, name, deduction and shown ticks; each item bound to its own GZ_MX column at its first
// save) and the income-tax brackets "个人所得税税率" (TFormGZ_SL). Grid, navigator, save in one
// transaction, export, print, and the close question while changes are pending.
#pragma once

#include "db/RowSet.h"
#include "ui/RowSetDialog.h"

class QKeyEvent;
class QPushButton;
class TFormDM;

class TPayrollListDialog : public TRowSetFrame {
    Q_OBJECT
public:
    struct Column {
        QString field, title;
        int width = 80;
        bool check = false;
        int decimals = -1;
    };
    TPayrollListDialog(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                       const QString& sql, const db::Name& table, const QList<Column>& columns);

    // An open editor's text taken first; the new row's first cell gets the focus.
    void AddRow() override;
    // The row after the removed one (or the new last one) current.
    void DeleteRow() override;
    // True when stored.
    bool tbSaveClick();
    void tbDCClick();
    void tbPrintClick();

    QPushButton *tbSave, *tbDC, *tbPrint, *tbExit;

protected:
    // Before the write: a refusal's text and the row it names (-1: none); empty passes.
    virtual QString check(int& row) { row = -1; return {}; }
    // The write of the pending rows: empty when stored, else the refusal (nothing written).
    virtual QString store() { rows_.ApplyUpdates(); return {}; }
    // An open editor's text counts as a pending change for the close question.
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Enter takes an open editor's text (its key climbs here too) and moves to the next cell.
    bool gridKey(const QKeyEvent& key) override;

    TFormDM& dm_;
};

class TFormGZ_XM : public TPayrollListDialog {
    Q_OBJECT
public:
    TFormGZ_XM(QWidget* owner, TFormDM& dm);

protected:
    void newRow(int row) override;
    QString check(int& row) override;
    QString store() override;
};

class TFormGZ_SL : public TPayrollListDialog {
    Q_OBJECT
public:
    TFormGZ_SL(QWidget* owner, TFormDM& dm);

protected:
    void newRow(int row) override;
};
