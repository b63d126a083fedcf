// The receipt window (收款单, TFormJS_SKD) and the payment window (付款单, TFormJS_FKD): one
// window over the family's data, on the money-document frame. The lines come only from the
// partner's open items; the user types what each settles, or lets the automatic allocation
// spread the amount received.
#pragma once

#include "MoneyDocumentForm.h"
#include "MoneyPartnerEntry.h"
#include "OpenItems.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormJS_SKD : public TMoneyDocumentForm {
    Q_OBJECT
public:
    TFormJS_SKD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormJS_SKD() override;

    QLineEdit* DBEdit_SS;  // the amount received (DBEdit_SF in the payment)
    QLineEdit* DBEdit_TJ;
    QComboBox* DBLookupComboboxEh_JSFS;
    QLineEdit* DBEdit11;
    QLabel* stSKHJ;        // the lines' total (stFKHJ in the payment)
    QCheckBox* CheckBox1;  // advance
    QCheckBox* CheckBox2;  // on behalf
    QAction* tbAuto;
    QAction* tbRefresh;

    void SQL_ZBDWBMSetText(const QString& text, bool typed = true);
    void btTSClick();
    void GetWJSDJ();
    void tbAutoClick();
    void AmountEntered();
    void DeductionEntered();
    void MethodChosen();
    void CheckBox1Click();
    void CheckBox2Click();
    bool RunCommand(int command) override;

protected:
    TFormJS_SKD(QWidget* owner, TFormDM& dm, const settlement::SettlementFamily& family, const char* objectName,
                bool asTab);
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    void showHeader() override;
    void approvalChanged(bool approved) override;
    void focusHeaderField(const QString& column) override;
    void lineFieldChanged(int row, const QString& field) override;
    void linesChanged() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void showTotals();
    bool deductionEditable() const;
    const settlement::SettlementFamily& family_;
    std::unique_ptr<RowSet> methods_;
    bool mayDeduct_ = false;
    int refusedLine_ = 0;  // the line (XH) a refused posting named, stood on once reloaded
};

class TFormJS_FKD : public TFormJS_SKD {
    Q_OBJECT
public:
    TFormJS_FKD(QWidget* owner, TFormDM& dm, bool asTab = true);
};
