// The windows of the maintenance record (药品养护记录) and the display inspection record
// (陈列药品检查记录): the family A list over the register frame and the edit window of many rows
// of one department and date over the GUI-free StockRecord (StockRecord.h).
#pragma once

#include "RegisterFrame.h"
#include "StockRecord.h"

#include <QDialog>

#include <memory>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolBar;
class RowSetModel;

namespace gsp {

class TRegisterListForm;

// The list of a record: joined with BM_YP (rows whose medicine is gone are not listed); the
// maintenance record's "养护类型：" box keeps to the key varieties (or the others) of the
// departments the department box selects.
RegisterDescription StockRecordListDescription(const StockRecordDescription& d);

class TStockRecordForm : public QDialog {
    Q_OBJECT
public:
    // list: the list whose current row is edited (and stepped through), or nullptr for new rows.
    TStockRecordForm(QWidget* owner, TFormDM& dm, const StockRecordDescription& d, TRegisterListForm* list);
    ~TStockRecordForm() override;

    StockRecord& record() { return record_; }
    void LoadRecord(qint64 id);
    bool AddYP(const QString& drugCode, int mode);
    void btSaveClick();
    void btGetDataClick();
    void btGenerateClick();  // from an approved plan
    void btRemindClick();
    void btPriorClick();
    void btNextClick();
    void EnterTypedDrug(int row, const QString& text);
    void PickDrugs();

    QComboBox* DBLookupComboboxEh_BM;
    QDateEdit* DateTimePicker_RQ;
    QToolBar* DBNavigator1;
    DataGrid* DBGridEh1;
    QWidget* Panel_Limit;
    QComboBox* DBLookupComboboxEh_LB;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QLineEdit* Edit_GQTS;
    QLineEdit* Edit_ZKTS;
    QPushButton* btGetData;
    QPushButton* btGenerate;
    QPushButton* btRemind;
    QPushButton* btPrior;
    QPushButton* btNext;
    QPushButton* btSave;
    QPushButton* btExit;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool departmentChosen();
    QString departmentName(const QString& code) const;
    int currentRow() const;
    void focusCodeCell(int row);
    void showRows();
    void step(const QString& direction);

    TFormDM& dm_;
    const StockRecordDescription& d_;
    TRegisterListForm* list_;
    StockRecord record_;
    RowSet departments_;
    RowSet categories_;
    std::unique_ptr<RowSetModel> model_;
    bool seeAll_ = false;
};

class TFormGSP_YHJL_Add : public TStockRecordForm {
    Q_OBJECT
public:
    TFormGSP_YHJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list);
};

class TFormGSP_JCJL_Add : public TStockRecordForm {
    Q_OBJECT
public:
    TFormGSP_JCJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list);
};

void RegisterStockRecordWindows();

}  // namespace gsp
