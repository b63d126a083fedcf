// 收款付款情况分析表: one row per approved document whose settlement lines moved money in the
// period, filtered by kind, settlement method and the people of the department; a double click
// opens the document. The detail by method opens it at one method (openAt). The lookup boxes
// show "code name", as every lookup box does.
#pragma once

#include "ReceiptsPayments.h"
#include "report/FilterReportForm.h"

class TFormJS107 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormJS107(QWidget* owner, TFormDM& dm);

    void tbHZClick() { Run(); }
    // Opens the row's document (show only); the totals row opens nothing.
    void DBGridEh1DblClick(int row);
    // The detail's drill-down: the department first (it resets the staff boxes), then each of the
    // people given that is not "%" ("%" keeps this window's choice), the dates, the method; then
    // Summarise. A department "%" keeps this window's department and people as they are.
    // A person or method this window does not list is added to its box by the name given.
    struct Choice {
        QString code, name;
    };
    void openAt(const QDate& from, const QDate& to, const QString& department, const Choice& handler,
                const Choice& maker, const Choice& approver, const Choice& method);
    // The template's values by name (起始日期 … 审核人).
    std::optional<QVariant> PrintValue(const QString& name) const;

    QComboBox* ComboBox_DJLX;
    QComboBox* DBLookupComboBox_JSFS;

protected:
    void summarise(const report::ReportScope& scope) override;
    // The computer's date, at each print.
    QDate printDate() const override { return QDate::currentDate(); }
};
