// The frame the platform's query windows share (科室信息查询 … 人员定点信息查询, 目录查询): the
// result set built from the report's column definitions of module "nation" (GG_ReportColumn, the
// report code being the transaction number), the answer's elements turned into its rows by
// member name, and the modal dialog with its input panel, required checks and 查询 button.
#pragma once

#include "db/RowSet.h"

#include <QDialog>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class TFormDM;
class TYB_NationService;

namespace nation {

// One row per element of an array answer, one row for an object answer; each column takes the
// element's member of its name, members without a column are dropped. Nothing for anything else.
void FillReportRows(const QJsonValue& answer, RowSet& rows);

// A read-only grid over the result set of one report of module "nation". The set is rebuilt for
// each report code and dropped by Close; without column definitions it stays closed after the
// missing-definitions box.
class ReportResult {
public:
    ReportResult(DataGrid* grid, db::Connection& connection) : grid_(grid), connection_(connection) { Close(); }
    ~ReportResult();
    // True when the report has columns (the set is then open and empty).
    bool Open(TFormDM& dm, const QString& reportCode, QWidget* owner);
    void Close();
    bool isOpen() const { return open_; }
    // The result set; null while closed.
    RowSet* rows() const { return open_ ? rows_.get() : nullptr; }
    RowSetModel* model() const { return model_.get(); }
    // The grid again after the rows changed.
    void Refresh();
    // The current row of the grid; -1 when there is none.
    int currentRow() const;
    void setCurrentRow(int row);

private:
    void show(std::unique_ptr<RowSet> rows);
    DataGrid* grid_;
    db::Connection& connection_;
    bool open_ = false;
    // While closed: a set without columns, so the grid always has a model.
    std::unique_ptr<RowSet> rows_;
    std::unique_ptr<RowSetModel> model_;
};

// The service of the running platform facade, or the test's; null after naming the missing module.
TYB_NationService* RunningService(TFormDM& dm, QWidget* owner, TYB_NationService* override);

}  // namespace nation

// A platform query window: Panel1 with the inputs and the buttons, DBGridEh1 on CdsReport. The
// set is made when the window opens; while it is closed (no definitions) 查询 does nothing.
class TFormYB_PlatformQuery : public QDialog {
    Q_OBJECT
public:
    TFormYB_PlatformQuery(QWidget* owner, TFormDM& dm, const QString& reportCode, const QString& caption);
    ~TFormYB_PlatformQuery() override;

    void BtnQueryClick();

    RowSet* CdsReport() const { return result_->rows(); }
    const QString& reportCode() const { return reportCode_; }
    int currentRow() const { return result_->currentRow(); }
    void setCurrentRow(int row) { result_->setCurrentRow(row); }
    // Tests: the service instead of the running facade's.
    void setService(TYB_NationService* service) { service_ = service; }

    QWidget* Panel1;
    QPushButton* BtnQuery;
    DataGrid* DBGridEh1;

protected:
    // The required inputs in order; false after the first warning.
    virtual bool CheckInputs() { return true; }
    // The window's transaction; false when no answer came (the service has said why).
    virtual bool Query(TYB_NationService& service, QJsonValue& answer) = 0;

    // Builders of the input panel: a label and its control on the next row.
    QLineEdit* AddEdit(const QString& label, const char* name);
    QComboBox* AddCombo(const QString& label, const char* name);
    // "label" DateTimePicker1 "至" DateTimePicker2 with the period presets ComboBox_sd.
    void AddPeriod(const QString& label);
    QPushButton* AddButton(const QString& caption, const char* name);
    // A code list (BM, MC) into a box; the item's data is the code.
    static void FillCodeBox(QComboBox* box, const RowSet& codes);
    static QString CodeOf(const QComboBox* box);
    // The current row's text of a column; empty without a row.
    QString RowText(const QString& column) const;
    bool HasRows() const;

    TYB_NationService* service();
    void keyPressEvent(QKeyEvent* event) override;

    TFormDM& dm_;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;

private:
    QString reportCode_;
    QGridLayout* inputs_;
    class QHBoxLayout* buttons_;
    int inputRow_ = 0;
    std::unique_ptr<nation::ReportResult> result_;
    TYB_NationService* service_ = nullptr;
};
