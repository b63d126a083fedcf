// 应收应付账款分析表: one partner's running account over a period (PartnerAccount), with the
// partner entry in place of the department box. A row whose document is still open is red; a
// double click opens the document (the opening documents and the summary lines open nothing).
#pragma once

#include "ReceiptsPayments.h"
#include "report/FilterReportForm.h"

class QLabel;
class QLineEdit;

class TFormJS106 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormJS106(QWidget* owner, TFormDM& dm);

    void tbHZClick() { Run(); }
    // The balance list's double click: the open window shown with its period, else a new one
    // over 本月; the code, then the name (as given, not looked up); then Summarise.
    static TFormJS106* OpenForPartner(TFormDM& dm, const QString& code, const QString& name);
    // Each time the box is left with text in it: the partner the operator may see whose code is
    // the text or whose initials contain it (FindPartnerByText); none: both boxes emptied.
    void Edit_WLDWExit();
    void DBGridEh1DblClick(int row);
    // The template's values by name (起始日期, 截止日期, 往来余额, 往来单位).
    std::optional<QVariant> PrintValue(const QString& name) const;

    QLineEdit* Edit_WLDW;
    QPushButton* btWLDW;
    QLabel* stWLDW;
    // The partner's net balance of the last Summarise (receivables and advances paid less
    // payables and advances received).
    double FNetBalance = 0;

protected:
    // Summarise; a period across years while the end's year has an opening document is refused
    // by the read itself (inside the operation) and told afterwards.
    void Run() override;
    void summarise(const report::ReportScope& scope) override;
    QDate printDate() const override { return QDate::currentDate(); }

private:
    bool refused_ = false;
};
