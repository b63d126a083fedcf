// The pickers of one upstream supplier's outbound bill: a date range with its period box,
// 汇总[&H] fetching the bills into an in-memory list (sorted by date, then number), 选中[&O],
// Ctrl+Enter or a double click choosing the current bill, 退出[&E] or Esc closing without one.
// TFormCX_SK_CKD lists the bills of the 时空软件 wholesaler to a department; TFormCX_UperBill
// (CX_UperBillForm.h) those reported to the trace platform 码上放心 by a supplier.
#pragma once

#include <QDialog>
#include <QJsonArray>
#include <optional>
#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QPushButton;
class RowSet;
class RowSetModel;
class TFormDM;

namespace purchasing {

class TOutboundBillPicker : public QDialog {
    Q_OBJECT
public:
    ~TOutboundBillPicker() override;

    void btHZClick();
    void btOKClick();

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QComboBox* cbPeriod;
    QPushButton* btHZ;
    QPushButton* btOK;
    QPushButton* btExit;
    DataGrid* DBGridEh1;
    RowSet& list() { return *list_; }

protected:
    struct Field {
        const char* name;     // the list's column, filled from the answer's member of that name
        const char* member;
        const char16_t* caption;
        int width;
    };
    TOutboundBillPicker(QWidget* owner, TFormDM& dm, const QString& caption, QList<Field> fields);
    // The bills of the range; nothing: the list is left as fetch() says.
    virtual std::optional<QJsonArray> fetch() = 0;
    // Whether an empty answer empties the list.
    virtual bool emptiedByNothing() const = 0;
    // The chosen row's keys into the results; false when the row names no bill.
    virtual bool choose(int row) = 0;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TFormDM& dm_;

private:
    void fill(const QJsonArray& bills);

    QList<Field> fields_;
    std::unique_ptr<RowSet> list_;
    RowSetModel* model_ = nullptr;
};

// "参考时空软件上游企业出库单": GetSkBills for the department (the caller's stock department).
class TFormCX_SK_CKD : public TOutboundBillPicker {
    Q_OBJECT
public:
    TFormCX_SK_CKD(QWidget* owner, TFormDM& dm, const QString& dept);
    QString ChosenID;  // the wholesaler's bill number (djbh)

protected:
    std::optional<QJsonArray> fetch() override;
    bool emptiedByNothing() const override { return false; }
    bool choose(int row) override;

private:
    QString dept_;
};

// Both pickers in the picker registry: "TFormCX_SK_CKD" (argument "Dept"; result "ID") and
// "TFormCX_UperBill" (argument "SupplierId"; results "BillNo", "FromUserId").
void RegisterOutboundBillPickers();

}  // namespace purchasing
