// Shared routines of list windows, pickers and code tables: paged reads and the pager, the
// search-field box and its conditions, category trees by code, the next free code, the checks
// before a code is deleted or a barcode or approval number is entered, identity-card numbers,
// the default member level and a call made once after a delay.
#pragma once

#include "session/Rights.h"  // SqlFilter
#include "db/SqlText.h"

#include <QDate>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QTreeWidget;
struct PendingMessage;
class QWidget;
class RowSet;
class TFormDM;
namespace db {
class Connection;
class Dialect;
}

// ---- Paging -------------------------------------------------------------------------------
// Opens on rows page pageNo (1-based) of table ordered by keyField, which must be unique. Page n
// holds the first pageSize rows whose key is above the largest key of the first (n-1)*pageSize
// rows. pageSize 0 reads every row and leaves the counts alone unless the result is empty. An
// empty result sets both counts to 0; otherwise, when paging, they come from one count query.
// selectList comes from code; every value of where is bound.
// keysAtOnce above 0 (see SearchKeysAtOnce): the matching keys are first read once, in order;
// when no more than keysAtOnce match, the page and the counts come from them (one scan of the
// matches instead of one for the page and one for the count), otherwise it pages as above.
void OpenPagedQuery(RowSet& rows, const db::Name& table, const db::Name& keyField, const QString& selectList,
                    const SqlFilter& where, int pageSize, int pageNo, int& pageCount, int& recordCount,
                    int keysAtOnce = 0);
// How many matching keys a paged search reads at once for the typed text: a fragment of three
// characters or more finds few rows, which the search index hands over in no key order, so they
// are read and sorted once; shorter text finds many (0: page by the key index and count apart).
int SearchKeysAtOnce(const QString& text);
// The keys (the one column keysStatement selects, unique) in order, when no more than limit rows
// match: true. Otherwise false, keys then holds the first limit+1.
bool ReadKeysUpTo(db::Connection& c, const SqlFilter& keysStatement, int limit, QVariantList& keys);
// The statement ReadKeysUpTo runs: the first limit+1 keys in order, read serially on PostgreSQL.
SqlFilter KeysUpToStatement(const db::Dialect& d, const SqlFilter& keysStatement, int limit);
// "key IN (...)" over keys[from .. from+count) as bound values (placeholders pk_0, pk_1 ...).
SqlFilter KeysIn(const QString& keySql, const QVariantList& keys, int from, int count);
// The same by row offset; orderBy may be empty.
void OpenPagedQueryOffset(RowSet& rows, const db::Name& table, const QString& orderBy, const QString& selectList,
                          const SqlFilter& where, int pageSize, int pageNo, int& pageCount, int& recordCount);
void UpdatePager(QAbstractButton* first, QAbstractButton* prior, QAbstractButton* next, QAbstractButton* last,
                 QLabel* info, int pageSize, int pageNo, int pageCount, int recordCount);
QString PagerText(int pageNo, int pageCount, int recordCount);

// ---- Search -------------------------------------------------------------------------------
// Captions of the search-field box in order; kind 1 = member cards, 2 = members.
QStringList PartnerSearchCaptions(int kind);
QStringList DrugSearchCaptions();
void FillPartnerSearchFields(QComboBox* combo, int kind);
void FillDrugSearchFields(QComboBox* combo);
// Any of the columns contains the text (db::MatchText: A-Z in either case, its own wildcards
// escaped), the parts joined by " or " (placeholders flt_0, flt_1 ...).
SqlFilter ContainsTextFilter(const db::Dialect& dialect, const QList<db::Name>& columns, const QString& text,
                             const db::Name& tableAlias = {});
// "contains text" over the caption's column (or every column for "全部"), as ContainsTextFilter.
// Empty text or an unknown caption: empty filter.
SqlFilter BuildPartnerFilter(const db::Dialect& dialect, const QString& caption, const QString& text,
                             const db::Name& tableAlias, int kind);
// Medicines (BM_YP, or its alias): on a set with the search index (db/SearchIndex.h) the filter
// also keeps to the index's candidates, which finds the same rows sooner.
SqlFilter BuildDrugFilter(const db::Dialect& dialect, const QString& caption, const QString& text,
                          const db::Name& tableAlias = {});
// The condition trimmed, a leading "and" (any case) dropped, then " where " + the rest.
QString BuildWhereClause(const QString& condition);
// Partners of one kind (DWLX) matching the search, ordered by code.
void OpenPartnersFiltered(RowSet& rows, const QString& caption, const QString& text, int partnerKind);
// Mode 1 filters the rows already held in memory; otherwise reads at most 50 medicines by code,
// without those marked BJ='*' when lacksSeeAll, and only those in use with mode 2.
void SearchDrugs(RowSet& rows, const QString& caption, const QString& text, int mode, bool lacksSeeAll);
// Same, with the right SEE_ALL_YP of the logged-in operator (tested silently).
void SearchDrugs(TFormDM& dm, RowSet& rows, const QString& caption, const QString& text, int mode);

// ---- Category trees (by code BM and parent code FL) ---------------------------------------
inline const QString kAddNewCode = QStringLiteral("AddNewCode");
inline const QString kRefreshTreeView = QStringLiteral("RefreshTreeView");
// Node data is kept in column 0 under Qt::UserRole.
QString NodeCode(const QTreeWidget* tree, int topIndex);
void BuildCategoryTree(db::Connection& c, QTreeWidget* tree, const QString& rootCode, const QString& rootText,
                       const QString& parentCode, bool activeOnly, bool withExtras, const db::Name& table,
                       const SqlFilter& where = {});
void LoadSubCategories(db::Connection& c, bool keepChildren, QTreeWidget* tree, const QString& parentCode,
                       bool activeOnly, const db::Name& table, const SqlFilter& where = {});

// Partner categories (BM_DWLB) of one partner kind (1..4). Root data "%" for mode above 0 (then
// enabled categories only), "*" for mode 0; mode 1 adds the unclassified partners and the command
// nodes. A kind without a top-level category first gets kind digit + "01", "第一类".
void BuildPartnerCategoryTree(db::Connection& c, QTreeWidget* tree, const QString& rootText, int partnerKind,
                              int mode);
// Children (FL = parentCode) of the selected node, when it has none after the optional clearing.
void LoadPartnerSubCategories(db::Connection& c, bool keepChildren, QTreeWidget* tree, int partnerKind,
                              bool activeOnly, const QString& parentCode);

// Asks, then sets every row's initials from its name (cut to the column) and writes the set's
// pending changes.
// True when written; on failure the changes stay pending and the error is shown.
bool RegeneratePinyin(QWidget* owner, const QString& nameColumn, const QString& initialsColumn, RowSet& rows);

// ---- Codes --------------------------------------------------------------------------------
// Proposes the next free code of table within scope (see the scope words in the source). code
// comes in as the last proposal (may be empty) and goes out empty when none can be made.
void NextCode(db::Connection& c, QString& code, const QString& prefix, const QString& firstSuffix,
              const db::Name& table, const QString& scope);
// True (after telling the user) when value occurs in a column named column of any table of the
// set's catalogue GG_TB_MX but the thing's own side tables (deleted with it). Inside a posting
// pass 'pending': the message is kept there, not shown.
bool WarnIfCodeInUse(db::Connection& c, const db::Name& column, const QString& value, const QString& caption,
                     PendingMessage* pending = nullptr, const QStringList& ownSideTables = {});
// True when the code is stored in the table's BM, after telling the user "该编码已存在!" (or
// keeping that in pending).
bool CheckCodeExists(db::Connection& c, const db::Name& table, const QString& code, PendingMessage* pending = nullptr);

// The barcode library file: [Public] CodeBarStorage; a bare name lies in <program>/data, a name
// without an extension gets ".db".
QString BarcodeLibraryPath(const QString& programFolder, const QString& setting);
// row: column name (upper case) → value of the medicine being entered. Asks when another
// medicine of table already has the value (No: true); then fills the row's empty columns from the
// library (CodeBar by TM for 13 characters, BWM by PZWH for 15 or more): true when found.
// Inside a posting pass 'pending': the question is kept there, not asked, and answered No.
bool CheckBarcodeInLibrary(db::Connection& c, QMap<QString, QVariant>& row, const db::Name& table,
                           const QString& barcode, const QString& libraryFile, PendingMessage* pending = nullptr);
bool CheckApprovalNoInLibrary(db::Connection& c, QMap<QString, QVariant>& row, const db::Name& table,
                              const QString& approvalNo, const QString& libraryFile,
                              PendingMessage* pending = nullptr);
// True when the 13 digits end in their EAN-13 check digit.
bool IsValidEan13(const QString& code);
// The EAN-13 check digit of 12 digits as one character; empty for any other text.
QString Ean13CheckDigit(const QString& code);
// The shop's own barcode of a medicine: "20", the first ten characters of the code (filled with
// "0" on the right) and the check digit; the code itself when those ten hold a non-digit.
QString InStoreBarcode(const QString& medicineCode);

struct MemberLevel {
    QString levelCode, priceName, sbFlag, sjFlag, discount;
};
// The level with the highest ZK (ties: lowest code); none: price "零售价", discount "100",
// the other fields keep what they held.
void GetDefaultMemberLevel(db::Connection& c, MemberLevel& level);

// ---- Identity-card numbers ----------------------------------------------------------------
// Error text, empty when valid (a birth date after today, the caller's business date, is not).
// A character other than a digit (the 18th: the check character) is refused by its position.
QString CheckIdCardNumber(const QString& idNo, const QDate& today);

// ---- Delayed call -------------------------------------------------------------------------
// Calls back once on the GUI thread after delayMs; never when context is freed before.
void RunDelayed(int delayMs, QObject* context, std::function<void()> callback);
