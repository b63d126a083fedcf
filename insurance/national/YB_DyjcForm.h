// The platform's answer to the entitlement check (2001, 人员待遇享受检查), read-only.
#pragma once

#include <QDialog>
#include <QJsonArray>
#include <memory>

class DataGrid;
class RowSet;
class TFormDM;

class TFormYB_Dyjc : public QDialog {
    Q_OBJECT
public:
    TFormYB_Dyjc(QWidget* owner, TFormDM& dm);
    ~TFormYB_Dyjc() override;

    // One row per element of the answer's `trtinfo`, in order.
    void FillRows(const QJsonArray& trtInfo);

    DataGrid* DBGridEh1;
    std::unique_ptr<RowSet> CdsReport;

private:
    void DefineFields();
    TFormDM& dm_;
};
