// The local copy of the insurance drug catalogue (YB_YPXX) and the medicines' matches to it
// (BM_YP.YBBM): the reads of the catalogue-matching window and its writes, each one statement
// or one row at a time with every value bound, on both database kinds. Nothing here shows a box:
// a failed statement raises db::DbError for the window to tell.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class RowSet;
namespace db {
class Connection;
}

namespace nation {

// A column of one of the window's lists and its caption.
using CaptionedColumn = QPair<QString, QString>;
// The medicine list's columns, the catalogue list's, the import sheet's (in the import's order)
// and the export's (ZXH … XGZD; YPMC is carried but not listed).
const QList<CaptionedColumn>& MedicineListColumns();
const QList<CaptionedColumn>& CatalogueListColumns();
const QList<CaptionedColumn>& CatalogueImportColumns();
const QList<CaptionedColumn>& MatchExportColumns();

enum class MatchState { All, Matched, Unmatched };

// The enabled medicines whose category begins with category ("%": all), by LB and BM. An empty
// YBBM counts as unmatched; inStockOnly keeps those with a stock row above 0; lacksSeeAll drops
// the hidden ones (BJ "*").
void OpenCategoryMedicines(RowSet& rows, const QString& category, MatchState state, bool inStockOnly,
                           bool lacksSeeAll);
// The in-memory filter of the medicine list: BM begins with the text, or MC or JP contains it.
bool MedicineMatchesFilter(const RowSet& rows, int row, const QString& text);
// The first 50 catalogue entries whose name, maker and approval number contain the texts given
// (an empty text: no condition).
void OpenCatalogueEntries(RowSet& rows, const QString& name, const QString& factory, const QString& approval);

// One medicine's match: set, or cleared (null). Raise on a failed statement.
void MatchMedicine(db::Connection& c, const QString& drugCode, const QString& code);
void UnmatchMedicine(db::Connection& c, const QString& drugCode);
// Every unmatched medicine whose PZWH and BZGG equal an entry's approval number and package
// takes that entry's code; of several fitting entries the one with the lowest ID, so both kinds
// agree. The medicines changed.
int BatchMatchByApproval(db::Connection& c);
// Every matched medicine takes name, dosage form, pack size (GG), maker, unit and class from its entry
// (the lowest ID of a code held twice). The medicines changed.
int UpdateMedicinesFromCatalogue(db::Connection& c);
// Every medicine's JXBM from the dosage form (BM_JX) named as its JXMC.
int UpdateDosageFormCodes(db::Connection& c);

// The import sheet's rows appended to the catalogue one by one: a code already held (any case,
// rows of this run included) is skipped; a new row gets a time key and is_upload 0, FBZQY is not
// taken. A row that cannot be written ends the run with the database's text in error; the rows
// written before stay. The rows added.
int ImportCatalogueRows(db::Connection& c, const RowSet& sheet, QString& error);
void ClearCatalogue(db::Connection& c);

// The export's pairs: the medicines matched to an entry of class 甲 or 乙, by the entry's DLMC,
// with ZXH and FXH left 0.
void OpenMatchExport(RowSet& rows);
// Numbers the pairs (ZXH over all, FXH per DLMC), fills an empty TYMC from YPMC, and gives the
// summary lines "DLMC：n个品种" (each ended by a carriage return); empty when there is no pair.
QString NumberMatchExport(RowSet& rows);

// The cloud's catalogue exchange. The largest ID held, as text (empty for an empty table).
QString LargestCatalogueId(db::Connection& c);
// The downloaded entries merged by ID: each member named as a column sets it; a row that cannot
// be written is skipped. The rows written.
int MergeCatalogueEntries(db::Connection& c, const QJsonArray& list);
// The next page to send: the first 50 rows not yet uploaded, by ID, every column a text member.
QJsonArray NextUploadPage(db::Connection& c, QStringList& ids);
int CountNotUploaded(db::Connection& c);
void FlagUploaded(db::Connection& c, const QStringList& ids);

}  // namespace nation
