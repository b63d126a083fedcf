// The split of what a document settles now over the settlement methods, without a window: one
// row per method, the amount (and bill number) typed on each, and from them the header's settled
// and open amounts. For the till's return it also works out the insurance refund of the returned
// sale and prepares the return's insurance row. It edits the caller's row sets in memory and
// writes no table: the caller saves them with its document.
//
// Promises: every accepted amount ends in one recalculation, so the header's XJS, EJS and WJS are
// those of the rows as they stand; a refused entry leaves every row as it was; an approved
// document is never changed; closing without OK leaves no row and nothing settled. The only read
// is the returned sale's insurance row (bound values, the header's connection); no insurance
// vendor is called here but the national platform's person dialog at OK, and no transaction is
// opened. Boxes go to the owner given. GUI thread only.
#pragma once

#include <QString>
#include <memory>

class QWidget;
class RowSet;

namespace settlement {

struct AllocationSettings {
    QString defaultMethod;  // [Public] JSFS
    QString vendor;         // [YB] InterfaceType
    QString district;       // [YB] District
};

class SettlementAllocation {
public:
    // header: the document's header row (row 0: RKD_ZB, THD_ZB, CJD_ZB or XTD_ZB); rows: its
    // settlement rows; insurance: the return's YB_JSXX rows, or null; methods: the enabled
    // BM_JSFS rows in code order. docKind: "RKD", "THD", "CJD", "XTD" or "XTD_POS"; sourceId:
    // the returned sale's number for "XTD_POS", else empty. All stay the caller's.
    SettlementAllocation(QWidget* owner, RowSet& header, RowSet& rows, RowSet* insurance, const RowSet& methods,
                         QString docKind, QString sourceId, AllocationSettings settings);
    ~SettlementAllocation();

    // Opening. An approved document is only looked at. Otherwise the refund is worked out, a
    // document without rows gets one per method but the multi-account ones (the refund on the
    // insurance-card row, else the cursor on the header's method, the default one for none or the
    // multi-account one), and the totals follow.
    void Open();

    bool readOnly() const { return approved_; }
    // From opening to OK or closing no row may be added or removed from the grid.
    bool rowsLocked() const { return locked_; }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);

    // The text typed into a row's JSJE: refused (told, the row unchanged) when it is no amount
    // and, while a refund is set, on the insurance-card row. Accepted, the totals follow.
    bool SetAmountText(int row, const QString& text);
    // XJS = EJS = the rows' sum, WJS = what is due less it.
    void Recalculate();
    // F2: one empty row per method again (the refund back on its row), the cursor on the
    // header's method.
    void Reset();
    // OK: at the till's return refused (told) while the rows settle more than is due. Else the
    // rows of no amount go, the others are numbered 1, 2 …, the till's return names its method in
    // the header and, when the sale had an insurance settlement, the return's insurance row is
    // prepared (refused when the national platform in 山西 gets no confirmed person, or when the
    // row cannot be prepared, told). An approved document is confirmed as it is.
    bool Confirm();
    bool confirmed() const { return confirmed_; }
    // Closing, never refused: without OK every row goes and nothing is settled.
    void Close();
    // Enter in the grid: the cursor to the next row; on the last it stays once, then goes to the
    // first.
    void Enter();

    double amountDue() const { return due_; }
    double allocated() const { return allocated_; }
    double remaining() const { return remaining_; }
    double refund() const { return refund_; }
    bool refundPending() const { return refundPending_; }

private:
    void workOutRefund();
    void fillRows();
    void putRefundOnItsRow();
    void prepareReturnRecord();
    int kindOf(int row) const;
    int rowOfMethod(const QString& code) const;
    int rowOfKind(int kind) const;
    bool tillReturn() const;
    void warn(const QString& text) const;

    QWidget* owner_;
    RowSet& header_;
    RowSet& rows_;
    RowSet* insurance_;
    const RowSet& methods_;
    QString docKind_;
    QString sourceId_;
    AllocationSettings settings_;

    double due_ = 0;
    QString documentId_;
    QString methodCode_;
    QString multiCode_;
    bool approved_ = false;
    bool locked_ = false;
    bool confirmed_ = false;
    bool closed_ = false;
    int current_ = 0;
    bool atEnd_ = false;
    double allocated_ = 0;
    double remaining_ = 0;
    double refund_ = 0;
    bool refundPending_ = false;
    std::unique_ptr<RowSet> sale_;  // the returned sale's insurance row, held until closing
};

}  // namespace settlement
