// "总账": one account's general ledger (optionally of one sub-ledger item) over a range in one year:
// the opening row, one row per day, the range's movement and the cumulative totals with the
// closing balance (books/Ledgers.h). The detail ledger (ZW_MXZForm.h) is the same window with one
// row per voucher line.
#pragma once

#include "books/Ledgers.h"
#include "BookReportForm.h"

#include <functional>

class QLabel;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

class TFormZW_ZZ : public TBookReportForm {
    Q_OBJECT
public:
    TFormZW_ZZ(QWidget* owner, TFormDM& dm, bool asTab = true);

    void tv_kmClick(QTreeWidgetItem* node);
    void tv_kmChange(QTreeWidgetItem* node);
    void tbFzhsClick();
    void tbHZClick();

    QTreeWidget* tv_km;
    QLabel* lbKMMC;
    QProgressBar* ProgressBar1;
    QPushButton* tbFzhs;

    QString SelectedCode;
    QString ItemCode, ItemName, ItemKind;  // the chosen sub-ledger item ("DW", "BM", "YG")
    QString Title, AccountName;
    // Opens a document by the opener's key and number (OpenBillForm with action 0; tests replace it).
    std::function<void(const QString& key, const QString& id)> OpenBill;

protected:
    TFormZW_ZZ(QWidget* owner, TFormDM& dm, bool asTab, bool perLine);
    void Run() override { tbHZClick(); }
    bool perLine_;
};
