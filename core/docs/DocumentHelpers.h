// The small routines that the document windows of purchasing, sales, the till, transfers and the
// GSP registers share: re-reading a document's state before an action, the trace codes booked on
// document lines, last, department and promotion prices, default warehouses and shelf locations,
// SQL fragments, code lookups, fixed lists, and a few form and system helpers.
//
// Records the windows hand over (a header, a line, the trace-code rows) are plain QVariantMaps;
// their field names are matched without regard to case, as the PostgreSQL driver reports them in
// lower case. Every value goes into SQL as a bound parameter; a column or table name that a caller
// chooses must be on the routine's fixed list, anything else is refused with a db::DbError (the
// calling window's handler shows database errors). Database errors are not caught here except
// where a routine says so.
#pragma once

class RowSet;

#include "session/Rights.h"  // SqlFilter

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class QAbstractButton;
class QComboBox;
class QWidget;
class TFormDM;
namespace db {
class Connection;
class Query;
}  // namespace db

using SqlParams = QList<QPair<QString, QVariant>>;

// ---- Document state ----

// Re-reads SH, PZH (not for SHD, YSD, CLD, QCKCD, QCWLD, QCKMD, BHD, TJD, CXD, DFD) and, for DBD, QR and YS of the
// header's document (<kind>_ZB, by the header's ID) and compares them as texts with the header.
// True after a message (caption "提示：", owned by owner or else the main window) at the first
// difference; False without a message when nothing changed or the document is gone (also when it
// was never stored). A kind outside the known document kinds is refused.
bool BillStateChanged(TFormDM& dm, QWidget* owner, const QVariantMap& header, const QString& kind);

// ---- Trace codes (rows of JG_JGDTB, held by the window until it stores the document) ----

// The UID a line gets with its first trace code: the line number followed by the time "hhmmsszzz".
QString TraceLineUID(int lineNo, const QTime& at);
// Books one code on the line: gives the line a UID when it has none, then appends a row to codes
// (DJLX, DJID, UID, CODE, NB, BMBM, YPBM, RKPH, SCPH, ZT, SH "F", SJ now, CZY the operator's name,
// Upload 0). NB is one above the highest NB of the rows (their count + 1 while none was removed).
// An empty code does nothing and returns false.
bool AddTraceCodeRow(const TFormDM& dm, QVariantMap& line, QList<QVariantMap>& codes, const QString& djlx,
                     const QString& djid, const QString& bmbm, const QString& code, const QString& zt);
// The same over the document's JG_JGDTB row set: the line's codes are the rows of its UID (NB one
// above the highest of those); the new row's index is returned, -1 for an empty code.
int AddTraceCodeRow(const TFormDM& dm, QVariantMap& line, RowSet& codes, const QString& djlx, const QString& djid,
                    const QString& bmbm, const QString& code, const QString& zt);
// Removes every code of the line (same UID) and returns the removed rows, so the caller can delete
// the stored ones; a line without UID removes nothing.
QList<QVariantMap> DeleteLineTraceCodes(const QVariantMap& line, QList<QVariantMap>& codes);
// The approved incoming record of a code (ZT 1, SH "T"): the medicine and batch it came in with;
// false when there is none.
bool IncomingTraceRecord(db::Connection& c, const QString& code, QString& drug, QString& batch);

// ---- Prices ----

// The newest stock-in line (RKD) of the header's partner DWBM for the line's medicine YPBM,
// approved or not: copies YJ, YJ_HS, ZK, DJ, DJ_HS and RT into the line and returns the column
// named by the purchase pricing basis (Settings.JJ_GZFS, one of those six). 0 and the line
// unchanged when there is none.
double LoadLastPurchasePrice(TFormDM& dm, const QVariantMap& header, QVariantMap& line);
// The same over the sales delivery notes (XSD) with the sales pricing basis (Settings.SJ_GZFS).
double LoadLastSalePrice(TFormDM& dm, const QVariantMap& header, QVariantMap& line);
// One numeric column of the medicine's BM_YP row; 0 when the medicine does not exist.
double GetDrugFieldValue(TFormDM& dm, const QString& field, const QString& drug);
// The department's own price (YP_PRICE); else defaultPrice when above 0; else the medicine's
// general price (BM_YP, 0 when it does not exist). A department row without a value in that
// column counts as no department price. priceField: PFJ, LSJ, HYJ, P1 to P5.
double GetDeptPrice(TFormDM& dm, const QString& dept, const QString& drug, const QString& priceField,
                    double defaultPrice);
// The price column of the newest approved promotion (CXD) whose period contains the date (both
// ends included), that lists the medicine and that applies to the department (its BMBM begins with
// the department code or is "%", or its SYBM contains the code); 0 when there is none.
double GetPromotionPrice(TFormDM& dm, const QString& dept, const QString& drug, const QString& priceField,
                         const QDate& date);
// full_discount of the member level; 0 when the level does not exist.
double GetMemberFullDiscount(TFormDM& dm, const QString& level);
// The quantity of the medicine sold to the partner on approved delivery notes dated less than
// days days ago (empty: 30). days must be a whole number.
double GetRecentSaleQty(TFormDM& dm, const QString& partner, const QString& drug, const QString& days);
// "批发价,零售价,会员价,售价一,售价二,售价三,售价四,售价五", with "成本价," in front when withCost.
QString GetPriceNameList(bool withCost);
// The price field of a caption (成本价 CBJJ … 售价五 P5); defaultField, or "LSJ" when that is
// empty, for a caption outside the list.
QString PriceNameToField(const QString& caption, const QString& defaultField);

// ---- Warehouses and locations ----

// The department that holds the stock of deptCode: the parent FL of a section (LX "科室"), else
// the department itself. With a BM_BM row given it is used; without one the row is read, and a
// department that does not exist gives the empty text.
void ResolveStockDepartment(TFormDM& dm, QString& deptCode, const QVariantMap* row = nullptr);
// The department's only enabled warehouse (with the storage condition, when given). None and no
// storage condition: dept + "01" and "默认仓库". Otherwise (none with a condition, two or more)
// both stay empty.
void GetDefaultWarehouse(TFormDM& dm, QString& whCode, QString& whName, const QString& dept,
                         const QString& storageCondition);
// A shelf location. With department, warehouse and medicine: for mode 1 or 3 with a batch, where
// that batch lies in stock (KC_KCDTB, available quantity above 0); then the medicine's location in
// the warehouse (YP_HWBH). Failing those: current for mode 1 or 2, the medicine's general
// location (BM_YP.HWBH) for any other mode.
QString GetStockLocation(TFormDM& dm, const QString& dept, const QString& warehouse, const QString& drug,
                         const QString& batch, const QString& current, int mode);
// Gives every line with a medicine CKBM, CKMC and HWBH (all three, also when empty), from the last
// line to the first: the given warehouse, or else the default warehouse for the medicine's storage
// condition; the location by GetStockLocation from the medicine's general location.
void FillLinesWarehouse(TFormDM& dm, QList<QVariantMap>& lines, const QString& dept, const QString& whCode,
                        const QString& whName);

// ---- SQL ----

// The current date and time in the account set's SQL.
QString SqlNowFunction(const TFormDM& dm);
// The two bounds of a BETWEEN over whole days, ":<prefix>_from and :<prefix>_to", with the values
// "yyyy-mm-dd 00:00:00" and "yyyy-mm-dd 23:59:59" to bind.
SqlFilter SqlDateRange(const QDate& fromDate, const QDate& toDate, const QString& prefix = QStringLiteral("rq"));
// " where " + the condition without blanks and control characters at its ends and without a
// leading word "and"; the empty text for a condition with nothing in it.
QString MakeWhereClause(const QString& condition);
// Runs the statement through TDataSetUtils::TryExecSql; an error's text goes into errorMsg (left
// alone on success) and nothing is raised. True on success. A failure inside a transaction still
// makes its commit throw.
bool ExecSqlCatch(db::Connection& connection, const QString& sql, QString& errorMsg, const SqlParams& params = {});
// The same on the account set's connection.
bool ExecSqlDirect(TFormDM& dm, const QString& sql, QString& errorMsg, const SqlParams& params = {});

// ---- Lookups and lists ----

// The medicine of a barcode (YP_YPDM); empty when none.
QString GetDrugCodeByBarcode(TFormDM& dm, const QString& barcode);
// The incompatible medicine pairs of GG_PWJJ, each both ways (BM1, BM2, JJJB), ordered by BM1 and
// BM2: what the sales note and the prescription warn by. A set without the table gets none.
void LoadIncompatiblePairs(db::Connection& connection, RowSet& pairs);
// A scanned code text: "-" and "，" count as ","; with more than three items the third is an
// approval number and the result is the medicine that has it (BM_YP.PZWH). Three items or fewer
// give the empty text without reading the database.
QString GetDrugCodeByCodeText(TFormDM& dm, const QString& text);
// The items of a comma-separated text: blanks before an item are skipped, an item in double quotes
// is taken between its quotes (a doubled quote stands for one).
QStringList SplitDelimitedItems(const QString& text);
// Item index (from 0) of the department's external identifiers BM_BM.DWBH, else the first item;
// empty when it has none.
QString GetDeptExternalCode(TFormDM& dm, const QString& dept, int index);
QString GetInvoiceTypes();   // "收据,普通发票,增值税发票"
QString GetPayKindCodes();   // "0,1,2,3,4,5,6,8,9"
// The payment-method kind's name; empty for 7, other codes and texts that are no integer.
QString PayKindName(const QString& code);
// The enabled class names of a class kind ("药品营销分类", "药品功能分类", "特殊药品分类",
// "经营范围分类") in code order after "待定" (edit) or "全部" (filter), which is selected. Another
// kind is refused after the first item.
void FillClassComboForEdit(TFormDM& dm, QComboBox* combo, const QString& classKind);
void FillClassComboForFilter(TFormDM& dm, QComboBox* combo, const QString& classKind);
// The combo box's items become the MC values of the rows (a query is read to its end).
void FillComboWithNames(const QList<QVariantMap>& rows, QComboBox* combo);
void FillComboWithNames(db::Query& rows, QComboBox* combo);

// ---- Form routines ----

// Turns a document window into a read-only view: a normal window (not embedded, not on top)
// centred on the main window; item views with property "Tag" below 1 become read-only with their
// header titles in the window-text colour, those with Tag 1 or more are hidden; a widget with Tag
// 111 is hidden; inside one with Tag 222 the edit controls (line and text edits, combo boxes,
// check boxes, spin and date boxes) are disabled and the tool buttons (the bit buttons beside
// edits) disabled and hidden; inside one with Tag 333 the same edit controls without check boxes
// are disabled, check boxes hidden, tool buttons and push buttons with Tag 1 or more hidden.
void SetFormViewOnly(const TFormDM& dm, QWidget* form);
// Enabled: read-only off and the base colour of edits; disabled: read-only on and the button face.
void SetEditEnabled(QWidget* edit, bool enabled);
// The current row (from 0) of a row holder and its number of rows.
struct RowCursor {
    int row = 0;
    int count = 0;
};
// Prior/next buttons of a detail window: without rows both are hidden; direction "P" moves to the
// prior row, "N" to the next, anything else stays; then prior is enabled unless on the first row
// and next unless on the last (both disabled without rows). Returns the row to show (-1: none).
int MovePriorNext(QAbstractButton* btnPrior, QAbstractButton* btnNext, std::optional<RowCursor> rows,
                  const QString& direction);
// The password signature dialog "TFormSign" (registered in the window registry by its subsystem,
// made with the department code and the post as arguments), shown modally. Accepted: signerCode
// and signerName take its properties "SignerCode" and "SignerName" and the result is False.
// Cancelled, or no such dialog: True and both unchanged. The result tells whether the signature
// was refused.
bool ShowSignDialog(QString& signerCode, QString& signerName, const QString& deptCode, const QString& post,
                    QWidget* owner = nullptr);

// ---- System routines ----

// Writes the program's resource ":/<resType>/<resName>" to fileName; False when the resource is
// missing or the file cannot be written.
bool SaveResourceToFile(const QString& resType, const QString& resName, const QString& fileName);
// Extracts every entry of a ZIP archive into the folder, recreating its folders and overwriting
// files. False when the archive is missing or anything fails (entries that would land outside the
// folder count as a failure and are not written).
bool UnzipFile(const QString& zipFile, const QString& destDir);
// True for a 32-bit build running on a 64-bit x86 or Itanium system.
bool IsWindows64Bit();
// The program folder with a trailing separator.
QString GetAppDir(const TFormDM& dm);
// The first (or second) IPv4 address of this host's name; empty when there is none.
QString GetHostIPAddress(bool second);
// The computer name as the login compares it (at most 15 characters).
QString GetComputerNameText();
