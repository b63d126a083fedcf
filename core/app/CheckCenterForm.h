// The approval centre: the unapproved documents of one kind within a period and department, from
// which a reviewer opens one after another in the kind's review view (registered by the subsystem
// that builds the document window). The list reloads whenever a review view closes, so approved
// documents drop out. The approval itself is the review view's work.
#pragma once

#include "ui/ChildForm.h"

#include <QString>
#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QPushButton;
class RowSet;
class RowSetModel;
class TFormDM;
struct ApprovalListKind;

class TFormCheckCenter : public TChildForm {
    Q_OBJECT
public:
    // billKind: "DHD", "THD", "XDD", "XSD", "DBD" or "XTD". The list is loaded at once.
    TFormCheckCenter(QWidget* owner, TFormDM& dm, const QString& billKind, const QString& title,
                     const QString& actionCaption);
    ~TFormCheckCenter() override;

    // The document window class whose review view opens documents of the kind; empty for others.
    static QString ReviewClassOf(const QString& billKind);

    void btRetrieveClick();
    // Opens the current row's document in its review view; nothing on an empty list.
    void btCheckClick();
    void ComboBox_sdChange();

    const QString BillKind;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* DBLookupComboboxEh_BM;
    QPushButton* btRetrieve;
    QPushButton* btCheck;
    QPushButton* btExit;
    DataGrid* DBGridEh1;
    RowSet& rows() { return *rows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRows();

    TFormDM& dm_;
    const ApprovalListKind* kind_;
    std::unique_ptr<RowSet> depts_;
    std::unique_ptr<RowSet> rows_;
    RowSetModel* model_ = nullptr;
};

// Registers the centre for the approval menu's items (arguments: kind, title, action caption).
void RegisterCheckCenterWindow();
