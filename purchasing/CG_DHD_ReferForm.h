// What the order's four proposal windows share: a modal window over one ProposalQuery with the
// department box (no clinic sections, the operator's departments, "%" 全部), the category box
// where the generator has one (enabled categories indented, "%" 全部), the toolbar 生成[&G]
// (a new list in place of the old), 确定[&O] (OK) and 退出[&E] (Cancel, as the close box), and a
// read-only grid of the list with its two-level titles. The caller reads result() after OK.
// Each generator's window adds its inputs and builds its query from them.
#pragma once

#include "OrderProposals.h"

#include <QDialog>

#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QPushButton;
class RowSet;
class RowSetModel;
class TFormDM;

namespace purchasing {

class TProposalForm : public QDialog {
    Q_OBJECT
public:
    ~TProposalForm() override;

    void tbGenerateClick();
    void tbOKClick();
    void tbExitClick();

    // ClientDataSet1: the list shown, empty until a run.
    RowSet& result() { return *result_; }

    QPushButton* tbGenerate;
    QPushButton* tbOK;
    QPushButton* tbExit;
    QComboBox* DBLookupComboboxEh_BM;
    QComboBox* DBLookupComboboxEh_LB = nullptr;
    DataGrid* DBGridEh1;

protected:
    TProposalForm(QWidget* owner, TFormDM& dm, const QString& caption, const QString& deptCode,
                  const QString& supplierCode, bool withCategory);
    // The inputs above the grid (row 0: the department, and the category when there is one).
    QGridLayout* inputs() { return inputs_; }
    // The query of the inputs as they are now.
    virtual std::unique_ptr<ProposalQuery> query(ProposalScope scope) = 0;
    // Before the run's wait cursor: inputs put right.
    virtual void beforeGenerate() {}
    // On closing: the inputs that the next window starts from.
    virtual void saveOptions() {}
    // The empty list laid out; the constructor of each window calls it once its inputs exist.
    void start();
    // A date pair with its period box (FillDatePresets) in the inputs' row.
    void addPeriod(int row, QDateEdit*& from, QDateEdit*& to, QComboBox*& presets, const QDate& fromDate);
    QDate today() const;
    void done(int result) override;

    TFormDM& dm_;

private:
    ProposalScope scope() const;
    void show(std::unique_ptr<RowSet> rows);

    QString supplier_;
    QGridLayout* inputs_;
    std::unique_ptr<RowSet> depts_;       // SQL_BM_BM
    std::unique_ptr<RowSet> categories_;  // SQL_BM_LB
    std::unique_ptr<RowSet> result_;
    RowSetModel* model_ = nullptr;
    bool closed_ = false;
};

}  // namespace purchasing
