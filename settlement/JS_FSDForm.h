// The prepaid-expense window (待摊费用发生单, TFormJS_FSD) on the money-document frame: lines by
// prepaid account with the amount to amortise, one settlement method in the header, and the
// amortisation history of an approved document's line. The rules are PrepaidExpense.h's.
#pragma once

#include "MoneyDocumentForm.h"
#include "PrepaidExpense.h"

class QLineEdit;

class TFormJS_FSD : public TMoneyDocumentForm {
    Q_OBJECT
public:
    TFormJS_FSD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormJS_FSD() override;

    QComboBox* DBLookupComboboxEh_JSFS;
    QLineEdit* DBEdit_JSFSMC;
    QLineEdit* DBEdit_ZJE;

    // The prepaid accounts offered to the lines (ID, BM, MC indented, QC).
    const RowSet& accounts() const { return *accounts_; }
    void MethodChosen();
    // The amortisation history of the current line (an approved document only).
    void btJSLCClick();
    bool RunCommand(int command) override;

    // The sums of DTX, ETX and WTX as last computed.
    double FLinesTotal = 0;
    double FETXTotal = 0;
    double FWTXTotal = 0;

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void showHeader() override;
    void refreshControls() override;
    void focusHeaderField(const QString& column) override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    void linesChanged() override;

private:
    std::unique_ptr<RowSet> methods_;
    std::unique_ptr<RowSet> accounts_;
};
