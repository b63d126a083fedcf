// The till's upload to its head office, without a window: the store's approved documents of a
// period, with their lines, settlement lines and insurance rows, straight from the store's own set
// into the head office's database, then the partners and member cards registered in the period.
// The work is the merge engine's (exchange/MergeEngine.h); this unit gives it the till's source
// and the till's profile.
//
// Promises (the engine's): one head-office transaction per table; a document the head office
// holds is skipped whole; the head office's stock and partner rows are taken under lock in the
// one key order of the stock posting, so stores uploading at once and the head office's own
// postings lose nothing; a failing table ends the upload (no later table, no partners, no cards).
// Nothing in the store's set is written.
#pragma once

#include "exchange/MergeEngine.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace frontdesk {

// The document tables the upload page lists: sales, prescriptions, returns, replenishment
// requests, splits, stock-takings, top-ups, redemptions and shift handovers.
const QStringList& UploadTableNames();

// The till's profile: which of those tables move the head office's stock and partner values.
// Sales and returns: stock by the line's warehouse at the sale's cost, the settlement columns of
// the copy, the customer's open amount and member values; stock-takings: by the header's warehouse
// at the line's amount; splits: the package out by the header, the split medicines in by the
// lines; top-ups and redemptions: the member's card and points. The other tables only travel.
exchange::MergeProfile StoreUploadProfile();

// The store's own set as the source: approved headers dated from the first day's 00:00:00 to the
// last day's 23:59:59 (bound date-times), insurance rows by flag 3, partners and cards registered
// in the period; a table the store cannot read ends the upload with its error.
exchange::MergeSource StoreUploadSource(db::Connection& store, const QDate& from, const QDate& to);

// The upload list's rows (GG_TB_ZB of the store, in ID order), each with its tick.
QList<exchange::ListedTable> UploadTables(db::Connection& store);

// The ticked 'tables' of the period into the head office; with 'partners' the new partners and
// cards after them. Shows nothing: the report's log is the window's, its failure the one box.
exchange::MergeReport UploadToHeadOffice(db::Connection& store, db::Connection& headOffice, const QList<exchange::ListedTable>& tables,
                                         const QDate& from, const QDate& to, bool partners, const exchange::MergeSettings& settings);

}  // namespace frontdesk
