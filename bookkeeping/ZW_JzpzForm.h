// "登记记账凭证": the hand-entered voucher on the goods document frame (kind JZPZ). Lines by XH;
// a line's summary resolves against the phrases (BM_ZY), its account against the chart (BM_KM)
// with the sub-ledger item the account asks for; the footers show the debit and credit totals,
// 自动找平 puts their difference on a line. The save's checks, the claims of approval,
// unapproval and deletion are the frame's over vouchers/VoucherEntry.h; a machine voucher is
// never unapproved here. The template tree stays empty until the templates are built.
#pragma once

#include "GoodsDocumentForm.h"
#include "vouchers/VoucherEntry.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TFormZW_Jzpz : public TGoodsDocumentForm {
    Q_OBJECT
public:
    TFormZW_Jzpz(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormZW_Jzpz() override;

    // The window with the number in its box; the caller then calls Edit_IDExit.
    static TFormZW_Jzpz* CreateFor(QWidget* owner, TFormDM& dm, const QString& id);

    QString CurrentID() const { return doc_->currentId(); }
    bool IsNew() const { return doc_->isNew(); }
    QString LastSummary;
    double TotalDebit = 0;
    double TotalCredit = 0;
    bool TotalsEnabled = true;

    // Checks and stores the voucher (quiet: no success notice); true when stored.
    bool SaveVoucher(bool quiet);
    void btBalanceClick();
    void btPriorClick() { LoadAdjacent(QStringLiteral("prior")); }
    void btNextClick() { LoadAdjacent(QStringLiteral("next")); }
    void btNotOKClick() override;
    bool RunCommand(int command) override;
    void Print() override;
    // The phrase picker and the account picker (with its item) for the line.
    void PickSummary(int row);
    void PickAccount(int row);
    // A typed account code: one BM_KM row applies it, any other count opens the picker.
    void ApplyAccount(int row, const QString& code);

    QComboBox* DBComboBox_PZZ;
    QLineEdit* DBEdit_FJS;
    QLineEdit* Edit_ZDR;
    QLineEdit* Edit_SHR;
    QPushButton* btBalance;
    QPushButton* btPrior;
    QPushButton* btNext;
    QTreeWidget* tv_mb;

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void documentLeft() override;
    void writeHeader() override;
    void refreshControls() override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void linesChanged() override;
    void refreshFooters() override;
    QString exportTitle() const override;
    void focusHeaderField(const QString& column) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyAccount(int row, const vouchers::Account& account);
    void setSummary(int row, const QString& summary);
    void showHeader();
    void columnLeft(const QModelIndex& current, const QModelIndex& previous);
    void attachmentsEntered();
    void ensureLine();
    bool picking_ = false;
};
