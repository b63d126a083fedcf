// The consultation desk "就诊": the day's registrations and prescriptions on two pages, from which
// the clinic registers, prescribes and sends an approved prescription to the till. A child window;
// it writes nothing itself, and queries its list again after every dialog.
#pragma once

#include "ClinicDesk.h"

#include "ui/ChildForm.h"

#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RowSet;
class RowSetModel;
class TFormDM;

namespace clinic {

class TFormMZ_JZ : public TChildForm {
    Q_OBJECT
public:
    TFormMZ_JZ(QWidget* owner, TFormDM& dm);
    ~TFormMZ_JZ() override;

    RowSet& registrations() { return *ghd_; }
    RowSet& prescriptions() { return *cfd_; }
    // The current row of a list (-1: none).
    int currentRow(DeskList list) const;

    void PageControl1Change();
    void btRetrieve1Click();
    void btRetrieve2Click();
    void btAddGHDClick();
    void btModifyGHDClick();
    void btAddCFD1Click();
    void btAddCFD2Click();
    void btModifyCFDClick();
    void btSaleOutClick();

    QTabWidget* PageControl1;
    // Page 1 "挂号信息" (registrations), page 2 "开方信息" (prescriptions): index 0 and 1.
    QDateEdit* DateFrom[2];
    QDateEdit* DateTo[2];
    QComboBox* ComboBox_sd[2];
    QComboBox* DBLookupComboboxEh_BM[2];
    QComboBox* DBLookupComboboxEh_KS[2];
    QLineEdit* Edit_BillNo[2];
    QLineEdit* Edit_CustomerName[2];
    QLineEdit* Edit_Addr[2];
    QLineEdit* Edit_Tele[2];
    QComboBox* ComboBox_SHZT[2];
    QComboBox* ComboBox_KFZT1;
    QComboBox* ComboBox_YYZT2;
    QPushButton* btAddGHD;
    QPushButton* btModifyGHD;
    QPushButton* btAddCFD1;
    QPushButton* btRetrieve1;
    QPushButton* btExit1;
    QPushButton* btAddCFD2;
    QPushButton* btModifyCFD;
    QPushButton* btSaleOut;
    QPushButton* btRetrieve2;
    QPushButton* btExit2;
    DataGrid* DBGridEh1;
    DataGrid* DBGridEh2;

private:
    void departmentChanged(int page);
    void retrieve(int page, const QString& keep = {});
    void rowChanged(int page);
    DataGrid* gridOf(int page) const { return page == 0 ? DBGridEh1 : DBGridEh2; }
    RowSet& rowsOf(int page) { return page == 0 ? *ghd_ : *cfd_; }
    QString currentId(int page) const;

    TFormDM& dm_;
    std::unique_ptr<RowSet> ghd_;
    std::unique_ptr<RowSet> cfd_;
    std::unique_ptr<RowSet> depts_;
    std::unique_ptr<RowSet> sections_[2];
    RowSetModel* models_[2] = {nullptr, nullptr};
};

}  // namespace clinic
