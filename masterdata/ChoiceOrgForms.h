// The organisation pickers: a department (BM_BM), a clinic-section category (BM_KSLB), a
// warehouse of a department (BM_CK), an employee (BM_YG) and several departments at once. Each
// reads its rows once when made and never writes them: a tick or an indent lives in memory only.
// The single-choice ones hand back ChosenCode and ChosenName (names without their indent); the
// multi-department one ChosenCodes.
#pragma once

#include "ListPickerForm.h"

#include "db/RowSet.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TFormDM;

// Departments the operator may see, clinic sections too, indented by level.
class TFormChoiceBM : public masterdata::TListPicker {
    Q_OBJECT
public:
    TFormChoiceBM(QWidget* owner, TFormDM& dm);

private:
    RowSet rows_;
};

// Enabled clinic-section categories, indented by level.
class TFormChoiceKSLB : public masterdata::TListPicker {
    Q_OBJECT
public:
    TFormChoiceKSLB(QWidget* owner, TFormDM& dm);

private:
    RowSet rows_;
};

// The department's enabled warehouses; a department without one offers its default warehouse
// (department code + "01", "默认仓库"), which need not exist as a row.
class TFormChoiceCK : public masterdata::TListPicker {
    Q_OBJECT
public:
    TFormChoiceCK(QWidget* owner, TFormDM& dm, const QString& deptCode);

private:
    RowSet rows_;
};

// Enabled employees (of the department's code and below when Limit_YG is on), searched in memory.
// Only the shown columns are read: never a password, fingerprint or rights text.
class TFormChoiceYG : public masterdata::TListPicker {
    Q_OBJECT
public:
    TFormChoiceYG(QWidget* owner, TFormDM& dm, const QString& caption, const QString& deptCode,
                  const QString& searchText);

    QLineEdit* Edit_FilterContent;
    QComboBox* ComboBox_FilterItems;
    QPushButton* tbExit;

protected:
    bool entersChoose(QObject* watched) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filter();

    RowSet rows_;
};

// Several departments (enabled, no clinic sections, those the operator may see) ticked in a list;
// the given text's codes, split at ",", come ticked (whole codes only).
class TFormChoiceDepartment : public masterdata::TListPicker {
    Q_OBJECT
public:
    TFormChoiceDepartment(QWidget* owner, TFormDM& dm, const QString& chosenCodes);

    // The ticked codes in list order, joined by ","; set on OK.
    QString ChosenCodes;
    QPushButton* tbExit;

protected:
    // Confirms when at least one department is ticked; otherwise stays, silently.
    bool takeRow(int row) override;

private:
    RowSet rows_;
};
