// 追溯码上传: the approved documents of a period whose drug trace codes the traceability service has
// not yet had (TraceCodePending), and the upload of those codes, which the running insurance module
// does (only the national platform offers it). The window itself writes nothing.
#pragma once

#include "db/RowSet.h"
#include "report/ResultTable.h"

#include <QDialog>
#include <QString>

#include <memory>

class DataGrid;
class PagedResult;
class PagedResultModel;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QPushButton;
class QRadioButton;
class TFormDM;

namespace gsp {

class TFormGSP_TraceCodeUpload : public QDialog {
    Q_OBJECT
public:
    TFormGSP_TraceCodeUpload(QWidget* owner, TFormDM& dm);
    ~TFormGSP_TraceCodeUpload() override;

    // The radio group's bill kind: "all", "RKD", "THD", "XSD", "XTD", "DCD" or "DRD".
    QString ReadBillKind() const;
    void CmbJxcPeriodChange();
    void btSUMClick();
    void BtnUploadRetailClick();

    // The rows read so far: the first page after 汇总, more as the grid scrolls down.
    RowSet& rows() { return table_.rows(); }

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* CmbJxcPeriod;
    QComboBox* DBLookupComboboxEh_BM;
    QButtonGroup* RadioGroup1;
    QPushButton* btSUM;
    QPushButton* BtnUploadRetail;
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showColumns();

    TFormDM& dm_;
    ResultTable table_;
    RowSet departments_;
    std::unique_ptr<PagedResult> result_;
    std::unique_ptr<RowSetModel> model_;
};

}  // namespace gsp
