// "固定资产折旧": one month of FA_Depreciation in a read-only grid (the operator's layout), with
// the month's steps over assets::GenerateMonth and its kin: generate, delete all or one row, audit
// into the assets and take back, the month's voucher; export and print; a filter in memory. The
// year and month boxes and the filter are shared with the work-quantity dialog.
#pragma once

#include "db/RowSet.h"
#include "print/TablePrint.h"
#include "ui/ChildForm.h"
#include "ui/ExcelExport.h"

#include <QWidget>

#include <functional>

class DataGrid;
class QBoxLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TFormDM;

namespace assets {

// The year box, the month's up-down box (1 to 12, no wrap) and "过滤(F1)：", both boxes starting
// at the session's month.
class MonthBar : public QWidget {
    Q_OBJECT
public:
    MonthBar(QWidget* parent, const QDate& start);
    // "yyyymm" of the boxes; empty after the box that is not filled took the focus and its message
    // (once: leaving the box for a button does not tell it twice until the box is edited).
    QString period();
    // The rows whose code or name contains the filter's text (all of them for an empty text).
    void filter(RowSet& rows) const;

    QLineEdit* Edit_Year;
    QSpinBox* Edit_Month;
    QLineEdit* Edit_Filter;

private:
    bool told_ = false;

Q_SIGNALS:
    // The year or the month box was left: the window shows the month of the boxes.
    void monthLeft();
    void filterChanged();
};

// The row under the grid's cursor (the first when none is, -1 without rows), and the cursor put
// on a row (a row that is not there leaves it).
int CurrentRow(const DataGrid& grid, const RowSet& rows);
void SetCurrentRow(DataGrid& grid, const RowSet& rows, int row, const QString& column);
// The navigator's buttons into the layout: first, prior, next, last, and "-" when given a delete.
QList<QPushButton*> AddNavigator(QWidget* owner, QBoxLayout* into, const std::function<int()>& current,
                                 const std::function<void(int)>& go, const std::function<int()>& last,
                                 const std::function<void()>& remove = {});
// The title of a month's export and print: year + "年" + month + the kind's words.
QString MonthTitle(const QString& period, const QString& words);
// The month's export ("黑体" 18, the grid's shown columns) and print (centred title, A4, no page
// header, "制表日期：" and the day in the footer).
ExcelExportOptions MonthExportOptions(const QString& title, const DataGrid& grid);
TablePrintOptions MonthPrintOptions(const QString& title, const QDate& today);

}  // namespace assets

class TFormFA_Depreciation : public TChildForm {
    Q_OBJECT
public:
    TFormFA_Depreciation(QWidget* owner, TFormDM& dm);
    ~TFormFA_Depreciation() override;

    // Shows the month of the boxes (false, with a message, when one is not filled).
    bool Edit_YearExit();
    void tbGenerateClick();
    void tbDeleteClick();
    void tbAduitClick();
    void tbNotAuditClick();
    void btCreateClick();
    void tbExportClick();
    void tbPrintClick();
    // The navigator's delete: the row under the cursor, after its question.
    void navDeleteClick();
    // The voucher of a row's number in the single-voucher dialog.
    void showVoucher(int row);

    // The month shown ("yyyymm"; empty before one is shown).
    const QString& shownPeriod() const { return shown_; }
    RowSet& rows() { return rows_; }
    int currentRow() const;
    void setCurrentRow(int row);
    ExcelExportOptions exportOptions() const;
    TablePrintOptions printOptions() const;

    assets::MonthBar* bar;
    DataGrid* DBGridEh1;
    QPushButton* tbGenerate;
    QPushButton* tbDelete;
    QPushButton* tbAudit;
    QPushButton* tbNotAudit;
    QPushButton* btCreate;
    QPushButton* tbColumns;
    QPushButton* tbExport;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    QList<QPushButton*> navigator;  // first, prior, next, last, delete

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The voucher of the number in the single-voucher dialog, modal.
    virtual void openVoucher(const QString& number);

private:
    bool monthHasRows();
    void showMonth(const QString& period);
    void refresh();
    void warn(const QString& text);
    bool ask(const QString& question);
    // Runs a step of the month; a database failure is shown with the step's failure text.
    bool run(const QString& failure, const std::function<QString()>& step);

    TFormDM& dm_;
    RowSet rows_;
    RowSetModel* model_;
    QString shown_;
};
