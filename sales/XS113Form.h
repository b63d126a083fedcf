// 药品售价分析: the ten latest sales lines of one medicine to one customer, approved or not, so the
// seller can quote the price paid before. The customer is fixed at creation; the medicine can be
// changed in the window (typed, or through the picker).
#pragma once

#include "report/ReportForm.h"
#include "report/ResultTable.h"

class DrugCodeBox;
class QLineEdit;

namespace sales {

// The history's columns and its read: newest date first, then number descending, at most ten.
QList<ResultColumn> PriceHistoryColumns();
void ReadPriceHistory(db::Connection& c, ResultTable& out, const QString& customer, const QString& medicine);

class TFormXS113 : public TReportDialog {
    Q_OBJECT
public:
    TFormXS113(QWidget* owner, TFormDM& dm, const QString& customer, const QString& medicine);
    static TFormXS113* CreateFor(QWidget* owner, const QString& customer, const QString& medicine);

    // Loads the code box's medicine: typed (byUser) also by barcode, initials, name or approval
    // number, and told when nothing matches.
    void LoadDrug(bool byUser);
    void btTSClick();
    const QString& customer() const { return customer_; }
    ResultTable& history() { return frame->table(); }

    QLineEdit* Edit_YPBM;
    QPushButton* btTS;
    QLineEdit* Edit_YPMC;
    QLineEdit* Edit_YPGG;
    QLineEdit* Edit_JXMC;
    QLineEdit* Edit_SCCJ;
    QLineEdit* Edit_CDMC;
    QLineEdit* Edit_JLDW;
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showHistory(const QString& medicine);

    TFormDM& dm_;
    const QString customer_;
    DrugCodeBox* drug_;
};

}  // namespace sales
