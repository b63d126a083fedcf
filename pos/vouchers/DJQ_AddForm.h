// One voucher batch ("代金券信息"): a new batch writes its numbered vouchers and the batch in one
// transaction; an existing one changes only name, face value, dates, note and operator.
#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class RowSet;
class TFormDM;

class TFormDJQ_Add : public QDialog {
    Q_OBJECT
public:
    // batches null: a new batch; else the batch of its current row (row), with 上移/下移 moving
    // through the set's rows.
    TFormDJQ_Add(QWidget* owner, TFormDM& dm, RowSet* batches = nullptr, int row = 0);

    void Edit_PHExit();  // a typed batch number
    void Edit_SLChange();  // a typed count
    void Edit_QHExit();  // a typed first number
    void btSaveClick();
    void MovePriorNext(int step);  // -1 上移, +1 下移

    bool isNew() const { return isNew_; }
    bool saved() const { return saved_; }
    int row() const { return row_; }

    QLineEdit* Edit_PH;
    QLineEdit* Edit_MC;
    QComboBox* Edit_MZ;
    QLineEdit* Edit_SL;
    QLineEdit* Edit_QH;
    QLineEdit* Edit_ZH;
    QDateEdit* DateTimePicker_RQ;
    QDateEdit* DateTimePicker_QQ;
    QDateEdit* DateTimePicker_ZQ;
    QLineEdit* Edit_CZY;
    QLineEdit* Edit_BZ;
    QLabel* Label_Hint;
    QPushButton* btPrior;
    QPushButton* btNext;
    QPushButton* btSave;
    QPushButton* btExit;

    void reject() override;  // the close question while the batch is being edited

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();
    void markEdited() { edited_ = true; }
    bool mayLeave();

    TFormDM& dm_;
    RowSet* batches_;
    int row_;
    bool isNew_;
    bool edited_ = false;
    bool saved_ = false;
    bool loading_ = false;
};
