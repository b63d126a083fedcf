// The opening account balances window (期初会计科目余额单, kind QCKMD): the goods document frame
// over the lines of the chart, with the number list (the latest document loaded at opening), the
// roll-up of every typed amount to the parent accounts, the balance test, the extraction of the
// partner and stock openings and the account tree at the right. Approval only sets the state
// (OpeningAccountBalances.h).
#pragma once

#include "OpeningBalanceForm.h"

class QCompleter;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class QTreeWidget;
class QTreeWidgetItem;

class TFormQC_KMD : public TOpeningBalanceForm {
    Q_OBJECT
public:
    TFormQC_KMD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormQC_KMD() override;

    // The balance test into the four boxes; with the button's messages when asked.
    void ButtonTestClick(bool withMessage = true);
    // The extraction the current line offers (its caption says which).
    void btGetDataClick();
    // A click on the tree's selected node: its child accounts, once.
    void tv_kmClick(QTreeWidgetItem* node);
    // A node chosen: the grid to its account's line (added from the chart when missing).
    void tv_kmChange(QTreeWidgetItem* node);
    void btOKClick() override;
    bool RunCommand(int command) override;

    QPlainTextEdit* DBMemo_BZ;
    QLineEdit* Edit_ZDR;
    QLineEdit* Edit_SHR;
    QPushButton* btGetData;
    QPushButton* ButtonTest;
    QLineEdit* LabeledEdit1;  // 资产合计
    QLineEdit* LabeledEdit2;  // 负债合计
    QLineEdit* LabeledEdit3;  // 权益合计
    QLineEdit* LabeledEdit4;  // 资产－负债－权益
    QTreeWidget* tv_km;
    QStringListModel* numbers;
    QCompleter* numberList;

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    QString exportTitle() const override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    void lineRemoving(int row) override;
    void refreshFooters() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillNumbers();
    void noteStoredNumber();
    void buildTree();
    void offerExtraction();
    // The lines shown again, the grid on that line.
    void showLine(int row, const QString& field = {});
    int documentYear() const;
};
