// The storewide discount (全场打折方案): a modal dialog over the account set's GG_XTBL columns of
// Storewide::Settings: enabled, rate, members only, weekdays, days of the month, points multiplier
// and the departments ticked in a list (in memory only). The save writes these columns alone, in
// one transaction; departments the operator is not shown keep their place.
#pragma once

#include <QDialog>

#include <array>
#include <memory>

class DataGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;
class RowSet;
class RowSetModel;
class TFormDM;

namespace inventory {

class TFormZpcx_All : public QDialog {
    Q_OBJECT
public:
    TFormZpcx_All(QWidget* owner, TFormDM& dm);
    ~TFormZpcx_All() override;

    // Tag 1 ticks every listed department, any other clears them.
    void btSelectALLClick(int tag);
    void btSaveClick();
    RowSet& departments() { return *departments_; }

    QCheckBox* DBCheckBox1;
    QLineEdit* DBEdit_DZL;
    QCheckBox* DBCheckBox2;
    std::array<QCheckBox*, 7> weekDays;  // CheckBox1 (Monday) .. CheckBox7 (Sunday)
    QLineEdit* DBEdi1;
    QLineEdit* DBEdit_JFBS;
    DataGrid* DBGridEh1;
    QPushButton* btSelectALL;
    QPushButton* btUnSelect;
    QPushButton* btSave;
    QPushButton* btExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
    std::unique_ptr<RowSet> departments_;
    RowSetModel* model_;
    QString storedDepartments_;
};

}  // namespace inventory
