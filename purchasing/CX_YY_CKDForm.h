// The upstream outbound-bill pickers: the bills an upstream wholesaler's ERP issued to one
// department in a date range, as the cloud service hands them on, one of which the stock-in
// copies. TFormCX_YY_CKD lists the bills kept in 用友软件; its twin TFormCX_DS_CKD
// (CX_DS_CKDForm.h) those of 舵手软件. The list is fetched only when the user presses 汇总 and
// each answer replaces it (an empty or refused one leaves it); nothing is written anywhere.
#pragma once

#include "db/RowSet.h"

#include <QDate>
#include <QDialog>
#include <functional>

class DataGrid;
class QComboBox;
class QDateEdit;
class QPushButton;
class RowSetModel;
class TFormDM;

namespace purchasing {

class TUpstreamBillPicker : public QDialog {
    Q_OBJECT
public:
    // The service's list of the department's bills from one day to another (the reply text).
    using ListCall = std::function<QString(const QString& dept, const QDate& from, const QDate& to)>;

    void tbHZClick();
    void ComboBox_sdChange();
    // Chooses the current row when it has a number; otherwise nothing happens.
    void tbChoiceClick();
    void tbExitClick() { reject(); }

    QString DeptCode;
    QString ChosenBillNo;

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QPushButton* tbHZ;
    QPushButton* tbChoice;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;
    RowSet& bills() { return rows_; }

protected:
    TUpstreamBillPicker(QWidget* owner, TFormDM& dm, const QString& caption, const QString& objectName,
                        const QString& deptCode, ListCall list);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormDM& dm_;
    ListCall list_;
    RowSet rows_;  // ClientDataSet1: RQ, ID in date, then number order
    RowSetModel* model_ = nullptr;
};

class TFormCX_YY_CKD : public TUpstreamBillPicker {
    Q_OBJECT
public:
    TFormCX_YY_CKD(QWidget* owner, TFormDM& dm, const QString& deptCode);
};

// Registers both pickers under their class names (argument "DeptCode", result "ID").
void RegisterUpstreamBillPickers();

}  // namespace purchasing
