// The document finder's read, without a window: the kinds it offers (the account set's GG_TB_ZB
// rows with a bill name that have a column set here), each kind's column set with its titles and
// calculated columns as one table in code, and the search over one kind's headers by date,
// department, medicine, category, partner, approval state and the conditions dialog's filter.
// Every value is bound; the tables named in the statement come from the column-set table only.
#pragma once

#include "db/SqlText.h"
#include "report/PagedResult.h"
#include "report/ResultTable.h"
#include "session/Rights.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class TFormDM;

namespace finder {

struct FinderKind {
    db::Name table;  // the header table ("RKD_ZB")
    db::Name lines;  // its lines table, empty for the kinds without medicine lines
    // The columns after RQ, ID, SHMC (JBD_ZB: all of them): "FIELD" or "FIELD=title", comma-separated.
    const char* columns;
    bool money;  // the medicine and category boxes are off
};

// The 32 kinds with a column set, in no particular order.
const QList<FinderKind>& FinderKinds();
// The kind of the header table (case-insensitive), or null.
const FinderKind* FindKind(const QString& table);
bool HasColumn(const FinderKind& kind, const QString& field);
bool IsTransfer(const FinderKind& kind);
// The header and lines both name the medicine in the header (CLD_ZB, ASS_ZB).
bool MedicineInHeader(const FinderKind& kind);
// The batch leaves these kinds alone.
bool SkippedByBatch(const FinderKind& kind);

// The grid's columns of the kind, in order: titles, two decimals for amounts, cost columns hidden
// under hideCost, the transfer difference ZCE shown exactly when seeTransferDifference (SEE_CE,
// whatever hideCost says); SH carried hidden for the batch.
QList<ResultColumn> KindColumns(const FinderKind& kind, bool hideCost, bool seeTransferDifference);
// The columns the footer sums (those the kind has).
QList<db::Name> FooterColumns(const FinderKind& kind);

// (table, bill name) of the kinds offered, by GG_TB_ZB.ID: a bill name, not GHD_ZB or CFD_ZB, and
// a column set here.
QList<QPair<QString, QString>> ListedKinds(db::Connection& c);

enum class State { All, Approved, Pending };

struct FinderRequest {
    QDate from, to;
    QString department = QStringLiteral("%");  // transfers: the sending side
    QString receiving = QStringLiteral("%");   // transfers only
    QString medicine;                          // ignored for the money kinds
    QString category = QStringLiteral("%");    // ignored for the money kinds
    QString partner;                           // only for the kinds with DWMC
    State state = State::All;
    SqlFilter extra;  // the conditions dialog's, over the header Z
};

// "请选择具体的调出部门或调入部门！" when a transfer search over all departments is refused (a
// franchise store, or allowedAll false: the operator lacks SEE_ALL_DJ); empty otherwise.
QString TransferRefusal(const FinderKind& kind, const FinderRequest& request, bool franchise, bool allowedAll);

// The search as a paged statement ordered by RQ, ID, footers of the kind's sums; each page gets
// the calculated columns.
PagedQuery Search(const TFormDM& dm, const FinderKind& kind, const FinderRequest& request);
// The calculated texts (SHMC, PJLXMC, ZZMC, QRMC, YSMC, LXMC, BJMC) added to a page of the kind.
void AddCalculated(const FinderKind& kind, ResultPage& page);

// A listed document as the batch sees it: its number and its stored approval flag SH.
struct ListedDocument {
    QString id;
    QVariant sh;
};
// The numbers the batch opens, in the listed order: those whose SH is exactly "F" to approve,
// exactly "T" to unapprove (a null or other flag is neither); none of a kind the batch leaves alone.
QStringList BatchDocuments(const FinderKind& kind, const QList<ListedDocument>& listed, bool approve);

}  // namespace finder
