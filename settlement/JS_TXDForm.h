// The amortisation window (待摊费用摊销单, TFormJS_TXD) on the money-document frame: the expense
// account charged in the header, the lines filled only from the department's open prepaid lines
// (again at every change of department), the amount amortised now typed on each. The rules and
// the posting are PrepaidExpense.h's.
#pragma once

#include "MoneyDocumentForm.h"
#include "PrepaidExpense.h"

class QLineEdit;

class TFormJS_TXD : public TMoneyDocumentForm {
    Q_OBJECT
public:
    TFormJS_TXD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormJS_TXD() override;

    QComboBox* DBLookupComboboxEh_KM;
    QLineEdit* DBEdit_KMQC;

    // The expense accounts offered (ID, BM, MC indented, QC).
    const RowSet& accounts() const { return *accounts_; }
    // The lines afresh from the department's open prepaid lines (amounts typed are lost).
    void GetFSDJ();
    void AccountChosen();
    // Approval: lines without an amount dropped, one above its open amount refused, then the posting.
    void btOKClick() override;
    bool RunCommand(int command) override;

    double FLinesTotal = 0;
    bool FFillingLines = false;

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void showHeader() override;
    void focusHeaderField(const QString& column) override;
    void lineFieldChanged(int row, const QString& field) override;
    void linesChanged() override;

private:
    void departmentActivated();
    std::unique_ptr<RowSet> accounts_;
    QString linesDepartment_;  // the department the lines were filled for
};
