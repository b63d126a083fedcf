// The GSP documents a stock-in's approval writes after the fact: an approved purchase order
// (DHD), receiving note (SHD) and acceptance (YSD) under the stock-in's own number, copied from
// the stock-in as stored, the checks of the note and the acceptance recorded as passed.
//
// Promises: it runs inside the approval's transaction (the stock-in posting's backFill hook), so
// a lost claim or a failed posting leaves none of it. Every document it writes carries the
// stock-in's number in ID_RKD and says in its remark that it was generated; it removes only such
// documents, so one entered by hand under the same number is never deleted nor overwritten (that
// kind is skipped and named in the result). It asks nothing and shows nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Connection;
}

namespace purchasing {

// The workstation's choices (Default.ini, section GSP).
struct GspBackFillOptions {
    bool order = false;       // GenerateDHD
    bool receipt = false;     // GenerateSHD
    bool acceptance = false;  // GenerateYSD
    // How many days the order is dated before the stock-in (GenerateDHD_Days); empty: the day
    // count was not an integer and the order step is left out (nothing removed or written).
    std::optional<int> orderDaysEarlier = 0;
};

// The day count's text as the option holds it: an integer, else nothing.
std::optional<int> GspOrderDays(const QString& text);

// What the back-fill did not write: one sentence per kind whose number a document entered by
// hand holds ("采购订货单R1已存在，未自动生成").
struct GspBackFillResult {
    QStringList kept;
};

// Approve: removes the documents an earlier approval of the stock-in generated and writes them
// anew (order, receipt, acceptance, each under its option); unapprove: removes them only.
// Throws db::DbError.
GspBackFillResult BackFillGspChain(db::Connection& connection, const QString& stockInId, bool approve,
                                   const GspBackFillOptions& options);

}  // namespace purchasing
