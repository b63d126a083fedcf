// The purchase price correction window (采购冲价单, kind CJD over CJD_ZB, CJD_MX and the
// settlement lines CJD_JS): the settled purchase frame (supplier, collection term, invoice,
// balances, settlement method and amounts) with the correction's lines (each names one stock batch with its old cost
// and new price; the batch picker, a typed batch, a typed quantity spread over the batches), the
// copy of an approved stock-in's lines, the scanning box and the settlement footer. The line rule
// and the batch fills without window are in PriceCorrectionLines.h, the posting in
// PriceCorrectionPosting.h.
#pragma once

#include "PriceCorrectionLines.h"
#include "PurchaseFrame.h"

#include "db/RowSet.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace purchasing {

class TFormCG_CJD : public TSettledPurchaseForm {
    Q_OBJECT
public:
    TFormCG_CJD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormCG_CJD() override;

    // Looks a medicine with available stock up and fills a line with its first batch (modes of
    // the frame's EntryMode); true when a line was filled.
    bool AddMedicineLine(const QString& code, int mode);
    // The header totals ZSL and ZJE, the amounts to settle and the footers.
    void CalcTotals() override;
    // The medicine column's button (command 402): the in-stock picker, each code entered in turn.
    void PickMedicinesClick() override;
    // 参考: the lines of an approved stock-in copied in.
    void tbCKClick();
    // The scanning box's Enter.
    void Edit_CodebarEnter();
    bool RunCommand(int command) override;

    QString StockDept() const { return entry_->stockDept; }

    QComboBox* DBComboBox_QX;
    QLineEdit* DBEdit_XS;  // XJS
    QLineEdit* DBEdit_HJ;  // ZJE
    QToolButton* tbCK;
    QWidget* Panel5;

protected:
    void supplierEntered() override;
    void showSettledHeader() override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void refreshControls() override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    // No trace codes ride on the lines.
    void lineRemoving(int row) override;
    // A picked batch's cost is both prices again; a typed one takes what the batch owns.
    void putLineBatch(int row, const OutgoingBatch& batch, bool known, bool typed) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    // The entry's priceLine: the chosen batch onto the filled line.
    void completeLine(int row, const RowSet& drug, int drugRow);
};

}  // namespace purchasing
