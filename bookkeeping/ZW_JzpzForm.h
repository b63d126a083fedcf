// "登记记账凭证": the hand-entered voucher on the goods document frame (kind JZPZ). Lines by XH;
// a line's summary resolves against the phrases (BM_ZY), its account against the chart (BM_KM)
// with the sub-ledger item the account asks for; the footers show the debit and credit totals,
// 自动找平 puts their difference on a line. The save's checks, the claims of approval,
// unapproval and deletion are the frame's over vouchers/VoucherEntry.h; a machine voucher is
// never unapproved here. The template tree at the left lists the enabled templates; a click fills
// the voucher from one (vouchers/VoucherTemplates.h), unsaved. As one voucher's dialog
// (TFormZW_JzpzShow, mode Single) the window has no tree and keeps the last summary across
// numbers.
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
    enum class Mode { Entry, Single };
    TFormZW_Jzpz(QWidget* owner, TFormDM& dm, bool asTab = true, Mode mode = Mode::Entry);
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

    // The template tree: root "凭证模版" (key "*"), the enabled templates (key their code), then
    // "新增模板" (opens the manager) and "刷新列表" (rebuilds).
    void RefreshTemplateTree();
    // Acts on the selected node's key.
    void tv_mbClick();
    // Fills the voucher from the template (a new voucher first when none is open; not an
    // approved one; a template without lines asks nothing); nodeText names it in the question.
    void FillFromTemplate(const QString& code, const QString& nodeText);
    Mode mode() const { return mode_; }

    QComboBox* DBComboBox_PZZ;
    QLineEdit* DBEdit_FJS;
    QLineEdit* Edit_ZDR;
    QLineEdit* Edit_SHR;
    QPushButton* btBalance;
    QPushButton* btPrior;
    QPushButton* btNext;
    QTreeWidget* tv_mb = nullptr;  // none in mode Single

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
    QString deleteQuestion() const override;

private:
    void applyAccount(int row, const vouchers::Account& account);
    void setSummary(int row, const QString& summary);
    void showHeader();
    void columnLeft(const QModelIndex& current, const QModelIndex& previous);
    void attachmentsEntered();
    void ensureLine();
    bool picking_ = false;
    const Mode mode_;
};
