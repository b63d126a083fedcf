// The opening stock window (期初药品库存单, kind QCKCD): the goods document frame with the
// department, note, maker and approver, and lines by department, warehouse and batch with what is
// lent out and borrowed in. Save, delete and approval follow the opening stock's rules
// (OpeningStock.h); no hot key unapproves.
#pragma once

#include "db/RowSet.h"
#include "GoodsDocumentForm.h"

#include <memory>

class QAction;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStringListModel;

namespace purchasing {

class ImportLookups;

class TFormQC_KCD : public TGoodsDocumentForm {
    Q_OBJECT
public:
    TFormQC_KCD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormQC_KCD() override;

    // Looks a medicine up and fills a line (modes 1, 2: the current one; the scanning modes: the
    // current one when it has no medicine, else an appended one); true when a line was filled.
    bool AddMedicineLine(const QString& text, int mode);
    // The medicine column's button (command 402): the picker, the first code on the current line,
    // a new line for each further one.
    void PickMedicinesClick();
    // Enter in the code box "药品条码：": nothing moves the focus on, "+n" the current line's
    // quantity, a decimal number its unit cost, a trace code (once per document) or a barcode a
    // line; the box is emptied after each entry.
    void Edit_CodebarKeyPress();
    // 导入: the Excel import dialog (key "QCKCD") appends lines; each line with a code or barcode
    // is completed from the medicine, its warehouse and location, packages or quantity, the new
    // lines under a progress dialog whose cancel takes every new line back. The amounts stay as
    // imported.
    void tbImportClick();
    // The quantity column's button (command 405): the current line's trace codes in the
    // trace-code window ("PurchaseWareHouseIn"; only viewed once approved).
    void TraceCodesClick();

    // The department box chose a department: its code and name into the header, the default
    // warehouse found, and every line's warehouse and location refilled.
    void cbBMChange();
    bool RunCommand(int command) override;


    QAction* tbImport;
    QComboBox* cbBM;
    QLineEdit* Edit_Codebar;
    QPlainTextEdit* Memo_BZ;
    QLabel* stZDR;  // 制单人
    QLabel* stSHR;  // 审核人
    // The number box's list: every stored number, a saved new one added; the box's arrow drops
    // it down, a number chosen is entered as if typed.
    QStringListModel* numbers;
    QCompleter* numberList;
    QAction* tbNumbers;

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    QString exportTitle() const override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    // The entry modes' look-up and fill: the purchase entry without supplier.
    bool lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell) override;

private:
    void showHeader();
    void fillNumbers();
    void noteStoredNumber();
    // The department's default warehouse and the warehouse columns; refill: every line again.
    void departmentChanged(bool refill);
    void completeLine(int row, const RowSet& drug, int drugRow);
    bool requireDepartment();
    // False when cancelled (the lines already there are then as they were).
    bool completeImport(int before);
    // The lines from 'first' to before 'last', their look-ups read together; a line without code
    // and barcode is left as it is (completeImportedLine is then false). The location comes last.
    void completeImportedLines(int first, int last, ImportLookups& lookups);
    bool completeImportedLine(int row, ImportLookups& lookups);
    std::unique_ptr<RowSet> departments_;
    std::unique_ptr<class PurchaseEntry> entry_;
};

}  // namespace purchasing
