// The borrowed-in and lent-out records of one medicine, twin modal windows on the report frame:
// 药品借入记录 (TFormKc103) and 药品借出记录 (TFormKc104), filled at once, read-only, with export,
// A4 print and exit.
#pragma once

#include "StockRecords.h"
#include "report/ReportForm.h"

// Common base of the two windows, which differ only in the kind they pass. The constructor leaves
// the window filled, so there is no separate load call to make.
class TLendingRecordsForm : public TReportDialog {
    Q_OBJECT
public:
    // args names the stock row: the codes and the batch select the records, the names serve the
    // caption.
    TLendingRecordsForm(QWidget* owner, TFormDM& dm, LendingKind kind, const RecordArguments& args);

    LendingKind kind() const { return kind_; }
    // A reference into the frame, valid only as long as the window lives.
    ResultTable& table() { return frame->table(); }

    // These four are the frame's own controls under other names, set in the constructor; the frame
    // made them, so they must not be deleted through these pointers.
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;

private:
    // Fixed at construction, since columns and rows were chosen by it.
    LendingKind kind_;
};

class TFormKc103 : public TLendingRecordsForm {
    Q_OBJECT
public:
    TFormKc103(QWidget* owner, TFormDM& dm, const RecordArguments& args)
        : TLendingRecordsForm(owner, dm, LendingKind::BorrowedIn, args)
    {
    }
    static TFormKc103* CreateFor(QWidget* owner, const QString& deptCode, const QString& deptName,
                                 const QString& warehouseCode, const QString& warehouseName,
                                 const QString& medicineCode, const QString& medicineName, const QString& batch);
};

class TFormKc104 : public TLendingRecordsForm {
    Q_OBJECT
public:
    TFormKc104(QWidget* owner, TFormDM& dm, const RecordArguments& args)
        : TLendingRecordsForm(owner, dm, LendingKind::LentOut, args)
    {
    }
    static TFormKc104* CreateFor(QWidget* owner, const QString& deptCode, const QString& deptName,
                                 const QString& warehouseCode, const QString& warehouseName,
                                 const QString& medicineCode, const QString& medicineName, const QString& batch);
};
