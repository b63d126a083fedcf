// The window frame of the goods documents: a child window over a GoodsDocument with the number
// box, the toolbar, the approve buttons, the header panel (the kind's window adds its controls),
// the lines navigator and grid, the shared hot-key commands and the close guard. The frame only
// gathers input, calls the document and shows the outcome; every rule lives in the document.
//
// Control state: header controls whose property "Tag" is 5 or more, and the grid's editable
// (blue) columns, are editable only while the document is not approved; the date box also needs
// the other right "ChangeBillRQ".
#pragma once

#include "ui/ChildForm.h"
#include "DocumentKinds.h"
#include "GoodsDocument.h"
#include "docs/ScanEntry.h"
#include "print/BillPrintValues.h"
#include "print/PrintFormatForms.h"
#include "print/ReportEngine.h"
#include "ui/HotKeys.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <utility>
#include <memory>
#include <optional>

class DataGrid;
class QAction;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class RowSetModel;
class TFormDM;

class TGoodsDocumentForm : public TChildForm {
    Q_OBJECT
public:
    // The kind's window calls start() at the end of its constructor. The declaration gives the
    // document its kind and the lines their default layout.
    TGoodsDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, const DocumentKindDecl& declaration,
                       bool asTab = true);
    ~TGoodsDocumentForm() override;

    const DocumentKindDecl& declaration() const { return declaration_; }
    GoodsDocument& document() { return *doc_; }
    DataGrid& grid() { return *grid_; }
    TFormDM& dm() { return dm_; }
    int currentLine() const;
    void setCurrentLine(int row, const QString& field = {});

    // Handlers other code calls.
    void Edit_IDExit();
    // The document opener's way in: the number into the box as a change, then the box's exit, so
    // the stored document is read afresh even when it is the one shown (its unsaved edits dropped).
    void OpenNumber(const QString& id);
    // The bill opener every kind's window registers (WindowRegistry::BillOpener): the number
    // opened in the window, then for action 1 its approve button, for 2 its unapprove button.
    static void OpenBill(QWidget* window, const QString& id, int action);
    void tbSaveClick();
    void tbADDClick();
    void tbDeleteClick();
    void tbDCClick();
    void tbPrintClick();
    // Approval and unapproval: the right (after the save when the kind saves first), the header
    // written, an unapproval's refusal read from the stored document, then AuditDocument.
    virtual void btOKClick();
    virtual void btNotOKClick();
    // The approval (true) or unapproval after the right and the refusals: one save when needed
    // (an approval always, an unapproval its pending edits), documentSaved, the claim and posting;
    // a lost claim or failed posting loads the document again, a refused save stands on its line
    // or header field; then approvalChanged and the controls. Replaceable (tests).
    std::function<void(bool approve)> AuditDocument;
    void navInsertClick();
    void navDeleteClick();
    void navFirstClick();
    void navMoveClick(int step);
    void navLastClick();
    // A hot-key command; true when it was one of the frame's or the window's.
    virtual bool RunCommand(int command);
    // Commands 701 / 702: the number before or after the current one, loaded (empty: nothing).
    void LoadAdjacent(const QString& direction);

    QLineEdit* Edit_ID;
    QDateEdit* DateRQ;
    QPushButton* btOK;
    QPushButton* btNotOK;
    QAction* tbSave;
    QAction* tbADD;
    QAction* tbDelete;
    QAction* tbDC;
    QAction* tbPrint;
    QAction* tbSZBL;
    QAction* tbHotKey;
    QAction* tbExit;
    QToolBar* toolbar;
    QWidget* headerPanel;   // the kind's window puts its controls here (header())
    QToolBar* navigator;

    // The rows per printed page (the format's AllRows, 7 when 0) and a page's HJ subtotal.
    int rowsPerPage = 7;
    // The HJ subtotal of the lines first … last (a printed page).
    double PageSubtotal(int first, int last) const;
    // What a print of the document gets: SQL_ZB, SQL_MX (only the lines 'rows', in their order,
    // when given), the variables "AllRows" and "CurrentXJ" of the frame (pageVariables; the
    // subtotal of the page's printed lines), the kind's own (printVariable), then
    // GetBillPrintValue's. A master row is the printed line's row in the document. values must
    // outlive the report.
    report::ReportData PrintData(const BillPrintValues& values, const std::optional<QList<int>>& rows = std::nullopt,
                                 bool pageVariables = true) const;
    // The print format's template (or the shipped default), rowsPerPage from its AllRows (7 when
    // 0); ticketLayouts false: a file of any extension is read as a template.
    ChosenFormat LoadPrintFormat(bool ticketLayouts = true);
    // Previews or prints (then "打印完成！"); the caller has saved. A kind may print its own way.
    virtual void Print();
    // Command 421: the own-format dialog, then the format again.
    void OpenFormatSetup();

    // How a window's AddMedicineLine came by the code: picked, typed into the code cell, scanned
    // text, a scanned code (an extra barcode's medicine), a trace code.
    enum EntryMode { PickedCode = 1, TypedCode = 2, ScannedText = 3, ScannedCode = 4, TraceCode = 5 };

protected:
    // A kind's focus commands (while the document is open and not approved): the control of the
    // command gets the focus; true when the command was one of them.
    bool focusCommand(int command, std::initializer_list<std::pair<int, QWidget*>> controls);
    // A change of SCRQ or YXQZ while the guard is on: the other date from the shelf life when it
    // is empty (SyncShelfLifeDates).
    void syncShelfLifeDates(int row, const QString& field);
    // The trace platform's batch of a code (GetTraceBatchInfo) into the line's SCPH, SCRQ and
    // YXQZ; false when it did not answer (the line is unchanged).
    bool takeTraceBatch(int row, const QString& code);
    // The line's trace codes in the trace-code window (EnterTraceCodes) over the side set 'codes'
    // of the document, for the business named; what the window wrote into the line comes back
    // (dates by day, an empty text as null), a changed quantity with the line's recalculation.
    // With a split mark the outgoing line's window.
    void enterLineTraceCodes(int row, RowSet& codes, const QString& business, const QString& split = {});
    // A scanning box's text (ClassifyScanEntry) entered as every box enters it: "+n" the current
    // line's quantity and a decimal number its price (each recalculated, not once approved), a
    // trace code through 'traceCode', an extra barcode (YP_YPDM) as its medicine's code and any
    // other text as scanned through 'medicine' (exact: the code). False for an empty box.
    // A kind's own box (scan): the steps it reads, and its own way with a quantity, a price (false:
    // not written, the text read on without the price step), a settlement code and a package text.
    struct ScanHandlers {
        ScanSteps steps;
        std::function<void(int row, const ScanEntry& entry)> quantity;
        std::function<bool(int row, const ScanEntry& entry)> price;
        std::function<void(int codeRow)> settlementCode;
        std::function<void(const QString& text)> packageText;
    };
    bool enterScan(const QString& typed, const std::function<void(const QString& code)>& traceCode,
                   const std::function<void(const QString& code, bool exact)>& medicine, const ScanHandlers& scan = {});
    // How the scanning boxes look a scanned text up: the medicine of an extra barcode (YP_YPDM)
    // by its code (true), anything else as typed (false).
    std::pair<QString, bool> scannedMedicine(const QString& scanned);
    // The line as a record by upper-case column name.
    QVariantMap lineRecord(int row) const;
    // The steps every entry mode shares: the target line (the current one; the scanning modes
    // append when it has a medicine), the look-up (exact for a picked code, and for a scanned code
    // when scannedCodeExact; by trace code; else a search) and the fill, both by the window's
    // lookUpMedicine. The filled line (filledLine_) then stands current and is shown with the
    // footers, also when the picker's add-new mode entered its medicine. True when a line was filled.
    bool enterMedicineLine(const QString& code, int mode, bool scannedCodeExact = true);
    // The window's look-up and fill of a medicine into 'row' (-1: a line appended once one is
    // found); fromCell: typed into the code cell. True when it filled a line, whose fill sets
    // filledLine_. The frame's own finds nothing.
    virtual bool lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell);
    // Whether the line may be deleted (the navigator's delete); the frame's: always.
    virtual bool lineRemovable(int row);
    // Removes the line's trace codes (its UID) from 'codes' as the line goes.
    void removeLineTraceCodes(int row, RowSet& codes);
    // Books the trace code on the line in 'codes' in the state zt; the line keeps the UID it gets.
    // The new code row's index.
    // Booked under 'department' (empty: the header's BMBM).
    int bookTraceCode(int row, RowSet& codes, const QString& code, const QString& zt = QStringLiteral("1"),
                      const QString& department = {});
    int filledLine_ = -1;  // the line the last fill wrote

    // Lines kept in warehouses (the stock department's): the department's default warehouse when
    // it has one, else the one of the medicine's storage condition, else the last written on a line.
    // The stock department is the header's BMBM unless a kind resolves it otherwise.
    virtual QString stockDepartment() const;
    void lineWarehouse(const QString& storageCondition, QString& code, QString& name);
    // A line's warehouse written: it becomes the last one.
    void warehouseWritten(int row);
    // Every line with a medicine gets the warehouse (DefaultWarehouse, else the one of its storage
    // condition) and shelf location of the stock department (FillLinesWarehouse), calculators off.
    void fillLinesWarehouse(const QString& stockDept);
    // The line's shelf location in its warehouse (GetStockLocation in its mode).
    QString GetLineLocation(int row, const QString& current, int mode);
    // The changes every warehouse-keeping kind answers alike: the warehouse's name (the last
    // warehouse, and the location while recalculating) and the shelf-life dates; true when handled.
    bool stockedLineFieldChanged(int row, const QString& field);

public:
    // The warehouse picker of the stock department for the current line (a medicine first).
    void PickWarehouseClick();
    QString DefaultWarehouse;
    QString DefaultWarehouseName;
    QString LastWarehouse;
    QString LastWarehouseName;

protected:
    // Called at the end of the kind's constructor: lookups, hot keys, layout, control state.
    void start();
    // The open document loaded again as stored (after a lost claim, a refused posting, or a save
    // that found it changed by another user), so nothing stale stays on screen.
    void reload();
    // True while reload() reads the open document again.
    bool reloading() const { return leaving_; }
    // The kind's steps of AuditDocument: after its save went through; after the state changed;
    // a header column a refused save (button, print, export or approval) names (the frame
    // focuses none).
    virtual void documentSaved();
    // The shown document was closed for another number (typed, new, adjacent or opened): what the
    // kind keeps beside it goes too.
    virtual void documentLeft();
    virtual void approvalChanged(bool approved);
    virtual void focusHeaderField(const QString& column);
    // The question before a deletion (No preselected).
    virtual QString deleteQuestion() const;
    // The control a new document is typed into first, when the kind names one (the frame's: none).
    virtual QWidget* newDocumentEntry();
    // The side views of an approved document, through the picker registry: its settlement
    // history (TFormCX_JSLC, the kind and the header) and its booked voucher (TFormCX_JZPZ, PZH).
    void showSettlementHistory();
    void showVoucher();
    // The permitted departments into the rows and the box (the plain name MZ shown, the code as
    // data) and the enabled settlement methods of the kinds (BM_JSFS.LX, none given: all; "code name"), none
    // chosen. Both follow their code tables: a save of BM_BM or BM_JSFS elsewhere reads them again,
    // the header's choice kept, so a department or method added meanwhile is offered to the draft.
    void openDepartments(QComboBox* box, RowSet& rows, bool withoutClinicSections);
    void openSettlementMethods(RowSet& methods, QComboBox* box, std::initializer_list<int> kinds);
    QGridLayout* header() { return headerLayout_; }
    // Adds a labelled control to the header grid (row, column pair); tag 5 and more follow the state.
    void addHeaderField(int row, int column, const QString& label, QWidget* control, int tag = 5);
    // A partner balance of the header: a right-aligned label named 'name' with the balance's
    // name as its hint, laid out at (row, column) under the label text.
    QLabel* addBalanceField(int row, int column, const char* name, const QString& hint);
    // A read-only header box ("Edit_" + the column) showing a header column such as the maker
    // ZDR or the approver SHR, filled afresh at every refresh of the controls.
    QLineEdit* addShownHeaderField(int row, int column, const QString& label, const QString& headerColumn);
    // The current line's medicine name, read-only, following the current line and every change
    // of the lines; the kind lays it out.
    QLineEdit* lineNameBox(const QString& objectName);

    // The kind's steps. After a load: put the header into the controls.
    virtual void documentLoaded(GoodsDocument::LoadResult result);
    // A new document's number was drawn at its first save (drawn differs from offered when
    // another window took the offered one): the number box already shows it.
    virtual void numberDrawn(const QString& offered, const QString& drawn);
    // The header controls into the header row (before a save, an approval and the close
    // question), after a cell still being edited has taken its text.
    virtual void writeHeader();
    // RQ from the picker's day (a changed day starts at midnight).
    virtual void writeHeaderDate();
    virtual void refreshControls();
    // A grid edit, before it is taken: false refuses it (the cell keeps its value). The frame
    // checks decimal text (SetDecimalFieldText) and the JS rule.
    virtual bool lineTextEntered(int row, const QString& field, const QVariant& value);
    // After a grid edit was taken: the calculators and totals.
    virtual void lineFieldChanged(int row, const QString& field);
    // Refreshes the grid's row (after code wrote into it) and the footers.
    void lineUpdated(int row);
    // The title of the lines' export (the caption).
    virtual QString exportTitle() const;
    // A print variable the kind answers itself for the line (its row in the document, -1: none),
    // before GetBillPrintValue; nullopt: not one of the kind's.
    virtual std::optional<QVariant> printVariable(const QString& name, int line) const;
    // The department whose stock the medicine picture shows (double click, command 404): the
    // header's department.
    virtual QString pictureDepartment() const;
    // Before the navigator (or command 801) removes a line: what the kind keeps beside it.
    virtual void lineRemoving(int row);
    // After the navigator (or a hot key) inserted or removed a line: a kind with totals of its
    // own recomputes them (the document's generic sums already ran).
    virtual void linesChanged();
    void linesReset();
    void closeEvent(QCloseEvent* event) override;
    void resumeAfterError() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TFormDM& dm_;
    std::unique_ptr<GoodsDocument> doc_;
    DataGrid* grid_;
    RowSetModel* model_;
    HotKeyFilter* hotKeys_;
    // The footers that show the lines' sums (quantities with the quantity decimals, the rest with 2;
    // a zero sum shows nothing).
    QStringList sumColumns{QStringLiteral("SL"), QStringLiteral("JS"), QStringLiteral("SS"),
                           QStringLiteral("JE"),  QStringLiteral("SE"), QStringLiteral("HJ")};
    virtual void refreshFooters();

    // A digest of every value of the document (header, lines, side rows).
    QByteArray documentState();

private:
    // The review panel edits the current line as the grid's edits do.
    friend class LineReviewPanel;
    void codeTableSaved(const QString& table);
    void readSettlementMethods(RowSet& methods, QComboBox* box, const QList<int>& kinds);
    std::function<void()> reopenDepartments_;
    std::function<void()> reopenMethods_;
    // Lays the lines out by the declaration: the listed columns as given, every other one hidden
    // and read-only; the medicine code and the ellipsis fields get their button, the code its
    // footer label.
    void setDefaultColumns();
    void auditDocument(bool approve);
    // A changed number closes the shown document, but a number the user types over an unsaved
    // draft only once it is entered and the user agrees (Edit_IDExit asks); reload() never asks.
    void numberChanged();
    bool hasUnsavedDraft();
    void leaveDocument();
    QByteArray loadedState_;  // documentState() when the document was loaded
    // A digest of what the header's controls show (header edits reach the document only at a
    // save), taken with loadedState_.
    QByteArray controlsState() const;
    QByteArray loadedControls_;
    bool leaving_ = false;
    bool draftKept_ = false;
    // The right, then the save of print and export; true when it succeeded.
    bool saveForOutput(const QString& right);
    void focusResult(const DocResult& r);
    // After 新增: the focus where a new document is typed in (newDocumentEntry), else the grid's
    // line when it has one, else the first editable header box.
    void focusFirstEntry();
    bool takesTyping(QWidget* w) const;
    void showLineName();
    QList<std::pair<QLineEdit*, QString>> shownFields_;
    QLineEdit* lineName_ = nullptr;
    bool atLinesStart_ = false;
    bool numberDirty_ = false;
    bool inEdit_ = false;
    QGridLayout* headerLayout_;
    const DocumentKindDecl& declaration_;
};

// A document window run as a modal dialog (a request, a transfer between accounts): the window
// fills the dialog, and its exit, Escape or the close box close the dialog after the window's own
// close question (No keeps it open).
class TGoodsDocumentDialog : public QDialog {
    Q_OBJECT
public:
    TGoodsDocumentDialog(QWidget* owner, TGoodsDocumentForm* form, const QSize& size);
    void reject() override;

protected:
    TGoodsDocumentForm* window_;
};

