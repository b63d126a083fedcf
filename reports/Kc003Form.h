// 药品库存报警表: the active medicines whose stock is below their minimum (下限报警) or above their
// maximum (上限报警), with the quantity missing or in excess, and below them the batches of the
// current medicine with each batch's supplier. It reads only; the result is held in memory.
#pragma once

#include "StockReportFilters.h"
#include "db/RowSet.h"
#include "session/Rights.h"  // SqlFilter
#include "report/ReportForm.h"
#include "report/ResultTable.h"

#include <memory>

class QComboBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TFormDM;

namespace reports {

struct LevelAlarmRequest {
    QString department = QStringLiteral("%");  // "%": the operator's departments; else that one alone
    QString warehouse = QStringLiteral("%");
    QString category = QStringLiteral("%");
    QString supplier;  // GHSBM; empty: any
    bool upper = false;
};

struct LevelAlarmRow {
    QString YPBM, YPMC, YPGG, JXMC, SCCJ, JLDW;
    double MAXSL = 0, MINSL = 0, KCSL = 0, CYSL = 0;
};

// The stock rows' department and warehouse condition over K (BMBM, CKBM); empty for the
// administrator with "%".
SqlFilter LevelDeptCondition(const TFormDM& rights, const LevelAlarmRequest& request);
// The medicines outside their limits, by category and code: a medicine's own limits (its MAX_KC
// above 0 lets it in at all), a chosen department's limits above 0 replacing them.
QList<LevelAlarmRow> LevelAlarm(db::Connection& connection, const TFormDM& rights, const LevelAlarmRequest& request);
// The batches of a medicine under the condition, with the supplier of each (SCPH, SCRQ, YXQZ,
// KCSL, BM, MC, DZ, DH, SJ), zero and negative rows too, by batch.
SqlFilter BatchDetailQuery(const QString& medicine, const SqlFilter& deptCondition);

}  // namespace reports

class TFormKc003 : public TReportForm {
    Q_OBJECT
public:
    TFormKc003(QWidget* owner, TFormDM& dm);
    ~TFormKc003() override;

    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    QComboBox* DBLookupComboboxEh_BM;
    QComboBox* DBLookupComboboxEh_CK;
    QTreeWidget* tv_lb;
    reports::SupplierBox supplier;
    QRadioButton* RB1;
    QRadioButton* RB2;
    DataGrid* DBGridEh1;
    DataGrid* DBGridEh2;  // the current row's batches
    ResultTable SQL_MX;
    QString ReportTitle;
    SqlFilter DeptCondition;

protected:
    // 汇总.
    void Run() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void departmentChanged();
    void currentRowChanged();
    QString currentCode() const;

    TFormDM& dm_;
    RowSet departments_;
    RowSet warehouses_;
    std::unique_ptr<RowSetModel> detailModel_;
    QString category_ = QStringLiteral("%");
    bool filling_ = false;
    bool computed_ = false;
};
