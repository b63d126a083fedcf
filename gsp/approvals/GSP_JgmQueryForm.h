// 追溯码查询: every document line on which one drug trace code was booked (JG_JGDTB rows of that
// code exactly), with medicine, batch, document kind and number, department and operator, by
// medicine and scan time. A double click opens the document.
#pragma once

#include "db/RowSet.h"
#include "print/TablePrint.h"
#include "ui/ChildForm.h"

#include <memory>

class DataGrid;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class TFormDM;

namespace gsp {

// The name of a trace-code document kind ("RKD" → "采购入库单"); empty for any other kind.
QString TraceCodeKindName(const QString& kind);
// The rows of the code (compared exactly, bound): SJ, YPBM, YPMC, YPGG, JXMC, SCCJ, SCPH, DJLX,
// LXMC, DJID, BMMC, CZY; rows whose medicine or department is gone are not read.
void ReadTraceCodeRows(db::Connection& c, const QString& code, RowSet& rows);

class TFormGSP_JgmQuery : public TChildForm {
    Q_OBJECT
public:
    TFormGSP_JgmQuery(QWidget* owner, TFormDM& dm);
    ~TFormGSP_JgmQuery() override;

    void tbHZClick();
    void tbPrintClick();
    void tbDCClick();
    void DBGridEh1DblClick();

    RowSet& rows() { return rows_; }
    bool queried() const { return queried_; }
    const TablePrintOptions& printOptions() const { return printOptions_; }

    QLineEdit* LabeledEdit_CODE;
    QPushButton* tbHZ;
    QPushButton* tbPrint;
    QPushButton* tbDC;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showColumns();

    TFormDM& dm_;
    RowSet rows_;
    std::unique_ptr<RowSetModel> model_;
    TablePrintOptions printOptions_;
    bool queried_ = false;
};

}  // namespace gsp
