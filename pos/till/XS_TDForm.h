// The held sales list "提单": the unapproved sales of a period (the operator's own and the
// operator's department's when the two boxes say so), filtered in memory as typed; the chosen
// number goes back to the till sale window, which loads it afresh.
#pragma once

#include "db/RowSet.h"

#include <QDate>
#include <QDialog>
#include <functional>

class DataGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolBar;
class TFormDM;

namespace till {

// Which held sales are listed: the whole days from..to, only those made by 'maker' and only those
// of 'department' when given (empty: any).
struct HeldSalesQuery {
    QDate from, to;
    QString maker;
    QString department;
};
// The unapproved sales (XSD_ZB, SH "F") of the query into rows, by RQ ascending and ID descending.
void LoadHeldSales(db::Connection& c, RowSet& rows, const HeldSalesQuery& query);
// The in-memory filter of the list's item ("全部", "单号", "客户", "经办人", "总数量", "总金额") and
// the typed text; an empty function lets every row through.
std::function<bool(const RowSet&, int)> HeldSalesFilter(const QString& item, const QString& typed);

}  // namespace till

class TFormXS_TD : public QDialog {
    Q_OBJECT
public:
    TFormXS_TD(QWidget* owner, TFormDM& dm);
    ~TFormXS_TD() override;

    // The ID of the chosen sale; empty when nothing was chosen.
    QString ChosenID;

    RowSet& rows() { return rows_; }
    int currentRow() const;
    void setCurrentRow(int row);

    void tbHZClick();
    void tbChoiceClick();
    void tbSZBLClick();
    void tbExitClick();
    void ComboBox_sdChange();
    void ComboBox_FilterItemsChange();
    void Edit_FilterContentChange();

    QToolBar* toolbar;
    QAction* tbHZ;
    QAction* tbChoice;
    QAction* tbSZBL;
    QAction* tbExit;
    QComboBox* ComboBox_sd;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QCheckBox* CheckBox_CZY;  // 仅提取当前操作员的挂单
    QCheckBox* CheckBox_BM;   // 仅提取当前操作员所在部门的挂单
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    DataGrid* DBGridEh1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every way out (choice, exit, Esc, the close box) keeps the two boxes in Default.ini.
    void done(int result) override;

private:
    TFormDM& dm_;
    RowSet rows_;
    RowSetModel* model_ = nullptr;
};
