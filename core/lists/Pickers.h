// The single door to the modal pickers and to the lookup lists that fill drop-down boxes.
// The pickers themselves are registered by the subsystem that builds them, under their class
// name; each wrapper here owns one picker's life and copies its result back only on OK.
#pragma once

#include "base/NamedRegistry.h"
#include "db/SqlText.h"
#include "lists/RefDocumentQuery.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class DataGrid;
class QComboBox;
class QWidget;
class RowSet;
class TFormDM;
namespace db {
class Connection;
}

namespace Pickers {

// What a wrapper hands to a picker: named arguments, and for the list-based medicine pickers the
// caller's code list, which the picker edits while the user ticks rows.
struct Request {
    QVariantMap args;
    QStringList* codes = nullptr;
    RowSet* rows = nullptr;  // the several-match lists work over the caller's rows
    int* row = nullptr;      // and the row they stand on, in and out (a row set has no cursor)
    QVariantMap* record = nullptr;  // a record the picker edits in place (a document line)
    QList<RowSet*> sets = {};       // several of the caller's sets, in the order the window names them
};

class Picker {
public:
    virtual ~Picker() = default;
    // Shows the picker modally; true when it closed with OK.
    virtual bool Run() = 0;
    // The chosen values by name (read only after OK).
    virtual QVariantMap Result() const { return {}; }
};

using Factory = std::function<std::unique_ptr<Picker>(QWidget* owner, Request& request)>;
void Register(const QString& className, Factory factory);
void Unregister(const QString& className);
bool Has(const QString& className);
// True when the picker is registered; otherwise the user is told that the window of that name is
// not provided (WindowRegistry::SayMissing).
bool Require(const QString& className, const QString& name, QWidget* owner);

// Runs the registered picker: false when none is registered or it was not confirmed; result is
// filled only on OK. The picker is freed and pending events processed once before returning.
bool Run(const QString& className, Request& request, QVariantMap* result = nullptr);

}  // namespace Pickers

struct StockDrugOptions {
    QString dept, warehouse, priceColumn, docKind, single;
};

// The batch picker's record; fields other than these are left as they are.
struct BatchChoice {
    double KYSL = 0;
    double CBJJ = 0;
    QString SCPH, RKPH, SCRQ, YXQZ, CKBM, CKMC, HWBH, DWBM, DWMC;
};

// Picker wrappers: true on OK with the variables filled; otherwise false and nothing changed.
bool PickDrug(QStringList& params);
bool PickStockDrug(const StockDrugOptions& options, QStringList& codes);
bool PickPartner(QString& code, QString& name, const QString& kind);
bool PickManufacturer(QString& code, QString& name, const QString& searchText);
bool PickDepartment(QString& code, QString& name);
bool PickDepartmentClass(QString& code, QString& name);
bool PickWarehouse(QString& code, QString& name, const QString& deptCode);
bool PickCode(QString& code, QString& name, const QString& caption, const QString& tableName,
              const QString& searchText);
bool PickEmployee(QString& code, QString& name, const QString& caption, const QString& deptCode,
                  const QString& searchText);
bool PickDisease(QString& code, QString& name, const QString& searchText);
bool PickAuxItem(QString& code, QString& name, const QString& kind, const QString& currentCode);
bool PickAccount(const QString& accountClass, const QString& searchText, QString& code, QString& fullName);
bool PickAccountFromList(const QString& accountClass, QStringList& idList, QString& fullName, QString& auxKind);
bool PickBatch(BatchChoice& batch, const QString& deptCode, const QString& drugCode, const QString& docKind,
               const QDateTime& docDate, bool showTotals);
bool InputMemberCard(QString& memberCode, QString& cardNo);
// The prescription picker of a sale (TFormXS_CF_Choice) over the caller's incompatible pairs (may be
// null); customerCode is the patient of a prescription made there. True when a prescription was
// chosen. The choice is written either way: empty and 0 when nothing was chosen (or no picker), so
// a caller that copies it clears its sale's link.
struct PrescriptionChoice {
    QString ChosenID;
    double ChosenBL = 0;
    QString ChosenMemberCode, ChosenName, ChosenAddress, ChosenPhone, ChosenIdNumber, ChosenDoctor, ChosenPharmacist,
        ChosenDiseaseCode, ChosenDiagnosis, HiRxNo, RxCheckBizSn;
};
bool ChoosePrescription(RowSet* incompatible, const QString& customerCode, PrescriptionChoice& choice);
// The veterinary edition: a product title that holds "兽". Every caller that opens the prescription
// window opens the class named here ("TFormXS_CF_Add_SY" in that edition, else "TFormXS_CF_Add"),
// with the same arguments.
bool VeterinaryEdition(const TFormDM& dm);
QString PrescriptionWindowClass(const TFormDM& dm);
// The reference-document picker (TFormCX_CKDJ): an approved document of the source to copy
// from. Nothing chosen (or no picker registered): an empty chosenId. The copy mark, when there
// is one, is for the caller's document to write in its save.
RefPickResult PickReferenceDocument(QWidget* owner, const RefPickRequest& request);

// Several-match lists: true = cancelled. False when the user picked a row (row = its index) or
// when there were fewer than 2 rows (row = 0 for one, -1 for none). The drug list closes the
// rows when nothing was chosen.
bool PickFromDrugMatches(TFormDM& dm, RowSet& matches, const QString& priceColumns, int& row);
// The medicines a window's code box finds (the medicine panels of the drill-downs and histories):
// BM equal to the text; typed by the user also TM equal, or JP, MC or PZWH containing it
// (db::MatchText). The columns the panels show, ordered by category and code.
void FindCodeBoxDrugs(db::Connection& c, RowSet& matches, const QString& text, bool typed);
// Afterwards (picked or cancelled) the rows are reread as the one full partner of the current row.
// Drops the partners the operator may not see (members without HY_SEE, suppliers without
// SEE_GHS) from a read-only list of BM_WLDW rows.
void DropHiddenPartners(TFormDM& dm, RowSet& partners);
bool PickFromPartnerMatches(TFormDM& dm, RowSet& matches, int& row);
// Whether a lookup leaves out the partners the operator may not see (DropHiddenPartners).
enum class HiddenPartners { Found, Dropped };
// The partner a typed text names: those whose code is the text or whose initials JP contain it
// (with Dropped, but for the partners the operator may not see); several go to
// PickFromPartnerMatches (a cancel keeps the list's current one). False after the notice
// 'notFound' (caption "提示：") when none matches; code and name are then empty. Database errors
// reach the caller.
bool FindPartnerByText(TFormDM& dm, QWidget* owner, const QString& text, const QString& notFound, QString& code,
                       QString& name, HiddenPartners hidden = HiddenPartners::Found);
// The same search with its choices spelled out: the columns that may contain the text (only
// when typed; else the exact code alone), enabled partners only, and whether a cancelled match
// list takes its current row (as above) or finds nothing. 'partner' ends as the one full BM_WLDW
// row found, or closed.
struct PartnerLookup {
    QList<db::Name> contains{db::Name("JP")};
    bool typed = true;
    bool enabledOnly = false;
    bool cancelTakesRow = true;
    bool tellNone = true;  // the notice when none matches
    HiddenPartners hidden = HiddenPartners::Found;
};
enum class PartnerFound { Found, None, Cancelled };
PartnerFound FindPartnerByText(TFormDM& dm, QWidget* owner, const QString& text, const QString& notFound,
                               const PartnerLookup& how, RowSet& partner);

// Lookup loaders: read into the caller's rows (on its connection), never to be written back.
// Mode "ALL" adds the row "%"/"全部" first.
void LoadEmployeeLookup(TFormDM& dm, RowSet& rows, const QString& deptCode, const QString& posts,
                        const QString& mode);
void LoadDepartmentLookup(TFormDM& dm, RowSet& rows, bool excludeClinicDepts, bool onlyPermitted,
                          const QString& mode);
void LoadClinicDeptLookup(RowSet& rows, const QString& parentDept, const QString& mode);
void LoadWarehouseLookup(RowSet& rows, const QString& deptCode, const QString& mode);
void IndentTreeLookup(RowSet& rows, const QString& sql, const QString& mode);
void LoadCarrierLookup(RowSet& rows, const QString& mode);
void LoadMemberLevelLookup(RowSet& rows, const QString& mode);
// Reopens 'accounts' on the caller's chart query; mode "fc" indents names by two blanks a level.
// With a year (four digits; empty or 0: none) adds the figures of the approved opening-balance
// documents of that year in the working columns NC_JF, NC_DF, LJ_JF, LJ_DF, NC and YE (added to
// the set when its query has none), appending a row for a line that is no account of the query.
// Nothing is written back; a year that is no number throws std::invalid_argument.
void LoadAccountOpeningBalances(RowSet& accounts, const QString& sql, const QString& mode, const QString& year);

// One-value lookups. Table and column names are those of the set's catalogue (db::Name::table,
// db::Name::column), written as the dialect quotes them.
// The name of a code; the code itself when no row, no name, a table outside the catalogue or a
// database error; empty for null. A table text that is no plain name throws std::invalid_argument.
QString GetNameByCode(db::Connection& c, const QString& table, const QVariant& code);
// Empty when no row; db::DbError for a table or column outside the catalogue. (A row's existence:
// RecordExists of DataUtils.h.)
QString GetFieldValue(db::Connection& c, const QString& table, const QString& field, const QString& keyField,
                      const QVariant& keyValue);
QString GetAccountCodeByName(db::Connection& c, const QString& roleName);


// Pickers that work on the caller's own rows and return nothing: the caller reads the rows after.
// Always false for the batch assignment (as its callers expect); nothing happens without the window.
// row: the batch the list stands on, in and out (the one chosen after OK).
bool AssignLineBatches(QWidget* owner, RowSet& batches, const QString& docKind, bool showTotals, const QDateTime& docDate,
                       int& row);
// The same dialog for a caller that tells a choice from a closed dialog: true when a batch was
// chosen (row then names it); false when closed or while no dialog is registered.
bool ChooseLineBatch(QWidget* owner, RowSet& batches, const QString& docKind, bool showTotals, const QDateTime& docDate,
                     int& row);
// Finds a medicine's lines in the caller's grid (mode 0), or scans into them (1 stock-taking,
// 2 scan check): the grid's current line moves, and typed quantities go into its rows.
void SearchDrug(QWidget* owner, DataGrid& grid, int mode);
void ShowDrugPicture(QWidget* owner, const QString& drugCode, const QString& deptCode);
// The trace codes of one incoming line (TFormInputJGBM1) over the document's JG_JGDTB rows; header:
// ID, BMBM, SH; line: NB, UID, YPBM, RKPH, SCPH, SCRQ, YXQZ; usedUids: those of the other lines.
// Codes are added to and removed from 'codes' as they are scanned, and every close writes the line
// (UID and RKPH; with codes also the count as quantity and the batch), so the caller copies the line
// back whatever the answer. True when closed with OK; without the window nothing changes.
// The allocation dialog over a document's settlement lines: header, settlement lines, the
// return's insurance rows (null: none) and the settlement methods, the document kind and its source
// number (the returned sale of the till's return). True when it closed with OK; false also while no
// such dialog is registered.
bool AssignSettlementAmounts(QWidget* owner, RowSet& header, RowSet& settlement, RowSet* insurance, RowSet& methods,
                             const QString& docKind, const QString& sourceId);
// The checkout payment dialog (TFormAssignJE2) of a back-office sale: header, lines, settlement
// lines, trace codes, insurance row and the enabled methods, no till options; remainingPoints: a
// member's points (0 otherwise). It writes the settlement lines and header amounts itself. True
// when it closed with OK; false also while no such dialog is registered.
bool TakeCheckoutPayment(QWidget* owner, RowSet& header, RowSet* lines, RowSet& settlement, RowSet* traceCodes,
                         RowSet* insurance, RowSet& methods, double remainingPoints);
// The trace codes of one line over the document's trace-code rows: an incoming line's window
// (TFormInputJGBM1, for the business named), or with a split mark the outgoing line's
// (TFormInputJGBM2: the codes leave with the line's batch).
bool EnterTraceCodes(QWidget* owner, const QVariantMap& header, QVariantMap& line, RowSet& codes, const QString& docKind,
                     const QString& business, const QStringList& usedUids = {}, const QString& split = {});
// The Excel import dialog (TFormImportData) over the rows behind the caller's grid, with the
// import key of its column mapping: the sheet's rows are appended there. Nothing without the dialog.
void ImportSheetRows(QWidget* owner, DataGrid& grid, const QString& key);
// A lookup's rows into a combo box as "code name" with the code as data, none chosen.
void FillLookupBox(QComboBox* box, const RowSet& rows, const QString& codeField, const QString& nameField);
// The distinct non-empty values of one column of one table into a combo box ("全部" first when
// withAll); with a filter column, only of the rows where it equals the (bound) value.
void FillDistinctValues(db::Connection& c, const db::Name& table, const db::Name& column, QComboBox* combo,
                        bool withAll = false, const db::Name& filterColumn = {}, const QVariant& filterValue = {});

