// The purchase frame: the goods-document frame with the purchase header (supplier with its
// picker button, department, buyer, note) and the purchase line entry. The order, receipt and
// acceptance windows derive from it and give their kind.
#pragma once

#include "PurchaseEntry.h"

#include "docs/GoodsDocumentForm.h"

#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace purchasing {

class TPurchaseDocumentForm : public TGoodsDocumentForm {
    Q_OBJECT
public:
    TPurchaseDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, DocKind kind, bool asTab = true);
    ~TPurchaseDocumentForm() override;

    PurchaseEntry& entry() { return *entry_; }
    bool RunCommand(int command) override;

    // The supplier code's text entry, the picker button, the department and buyer boxes.
    virtual void Edit_DWBMExit();
    virtual void btTSClick();
    virtual void cbBMChange();
    void cbYGChange();
    // The medicine picker on the current line (command 402, the code cell's "...").
    virtual void PickMedicinesClick();

    QLineEdit* Edit_DWBM;
    QLineEdit* Edit_DWMC;
    QToolButton* btTS;
    QComboBox* cbBM;
    QComboBox* cbYG;
    QLineEdit* Edit_BZ;

    // A column of a kind's default line layout (before the operator's own).
    struct DefaultColumn {
        const char* field;
        const char* title;
        bool visible;
        bool editable;  // a blue title; the others are read-only
    };

protected:
    // The open document loaded again as stored (after a lost claim, a refused posting, or a save
    // that found it approved by another user), so nothing stale stays on screen.
    void reload();
    // The approve (true) and unapprove buttons of a document whose approval only sets its flag
    // (receipt, acceptance): the right; pending edits saved first (a refused save keeps them and
    // stands on its line, one that finds the document changed loads it again); then the claim,
    // whose loss loads it again.
    void approveFlagOnly(bool approve);
    // Lays the lines out: the listed columns as given, every other one hidden and read-only; the
    // medicine code and the extra ellipsis fields get their button, the code its footer label.
    void setDefaultColumns(std::initializer_list<DefaultColumn> columns, const QStringList& ellipsisFields = {});
    // A kind's focus commands (while the document is open and not approved): the control of the
    // command gets the focus; true when the command was one of them.
    bool focusCommand(int command, std::initializer_list<std::pair<int, QWidget*>> controls);
    // The enabled settlement methods of the kinds (BM_JSFS.LX) into the rows and the box ("code name",
    // the code as data), none chosen.
    void openSettlementMethods(RowSet& methods, QComboBox* box, std::initializer_list<int> kinds);
    // Typed supplier text (not the current code): true when a supplier was entered.
    virtual bool supplierTyped(const QString& typed);
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    // The header into the controls.
    void showHeader();
    // A change of SCRQ or YXQZ while the guard is on: the other date from the shelf life when it
    // is empty (SyncShelfLifeDates).
    void syncShelfLifeDates(int row, const QString& field);
    // The trace platform's batch of a code (GetTraceBatchInfo) into the line's SCPH, SCRQ and
    // YXQZ; false when it did not answer (the line is unchanged).
    bool takeTraceBatch(int row, const QString& code);
    // The codes a medicine picker returned: each entered by 'enter' (true when it filled the
    // current line), a new line inserted after the current one before each further code.
    void enterPickedCodes(const QStringList& codes, const std::function<bool(const QString&)>& enter);
    void fillBuyers();
    // The side views of an approved document, through the window registry: its settlement
    // history (TFormCX_JSLC) and its booked voucher (TFormCX_JZPZ, the header's PZH).
    void showSettlementHistory();
    void showVoucher();
    // How the scanning boxes look a scanned text up: the medicine of an extra barcode (YP_YPDM)
    // by its code (true), anything else as typed (false).
    std::pair<QString, bool> scannedMedicine(const QString& scanned);

    std::unique_ptr<PurchaseEntry> entry_;
    std::unique_ptr<RowSet> departments_;  // SQL_BM_BM
    std::unique_ptr<RowSet> buyers_;       // SQL_BM_YG
};

}  // namespace purchasing
