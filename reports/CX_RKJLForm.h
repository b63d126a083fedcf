// The document records of one medicine, a family of three modal windows on the report frame:
// 药品采购入库记录 (TFormCX_RKJL), 药品销售出库记录 (TFormCX_XSJL) and 药品预订记录 (TFormCX_YDJL).
// Each is filled at once for the current year up to the session date; 汇总 reads again for the
// dates chosen, the presets only set the dates, the partner box filters the rows in memory.
#pragma once

#include "StockRecords.h"
#include "report/ReportForm.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

class TDocumentRecordsForm : public TReportDialog {
    Q_OBJECT
public:
    TDocumentRecordsForm(QWidget* owner, TFormDM& dm, RecordKind kind, const RecordArguments& args);

    RecordKind kind() const { return kind_; }
    const RecordRequest& request() const { return request_; }
    ResultTable& table() { return frame->table(); }

    void tbHZClick();
    void Edit1Change();
    void ComboBox_sdChange();

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QLabel* Label_Filter;
    QLineEdit* Edit1;
    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;

protected:
    void Run() override { tbHZClick(); }

private:
    TFormDM& dm_;
    RecordKind kind_;
    RecordRequest request_;
};

class TFormCX_RKJL : public TDocumentRecordsForm {
    Q_OBJECT
public:
    TFormCX_RKJL(QWidget* owner, TFormDM& dm, const RecordArguments& args)
        : TDocumentRecordsForm(owner, dm, RecordKind::Purchase, args)
    {
    }
    static TFormCX_RKJL* CreateFor(QWidget* owner, const QString& deptCode, const QString& deptName,
                                   const QString& warehouseCode, const QString& warehouseName,
                                   const QString& medicineCode, const QString& medicineName, const QString& batch);
};

class TFormCX_XSJL : public TDocumentRecordsForm {
    Q_OBJECT
public:
    TFormCX_XSJL(QWidget* owner, TFormDM& dm, const RecordArguments& args)
        : TDocumentRecordsForm(owner, dm, RecordKind::Sales, args)
    {
    }
    static TFormCX_XSJL* CreateFor(QWidget* owner, const QString& deptCode, const QString& deptName,
                                   const QString& warehouseCode, const QString& warehouseName,
                                   const QString& medicineCode, const QString& medicineName, const QString& batch);
};

class TFormCX_YDJL : public TDocumentRecordsForm {
    Q_OBJECT
public:
    // No warehouse; the batch is an order's number, or "%" for every open order.
    TFormCX_YDJL(QWidget* owner, TFormDM& dm, const RecordArguments& args)
        : TDocumentRecordsForm(owner, dm, RecordKind::Reservation, args)
    {
    }
    static TFormCX_YDJL* CreateFor(QWidget* owner, const QString& deptCode, const QString& deptName,
                                   const QString& medicineCode, const QString& medicineName, const QString& orderKey);
};
