// Rows read a page at a time, in one fixed order, by whatever reads them (a statement's keyset, a
// ledger's own paging). The grid's model fetches the next page as it scrolls, jumps to the last
// page, and an export walks every row from the first with a reader of its own; none of them holds
// more than the pages it asked for.
#pragma once

#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <memory>

// One page's rows, values in the order of 'fields' (the statement's output columns).
struct ResultPage {
    QStringList fields;
    QList<QVariantList> rows;
    QSet<int> totalsRows;  // rows (by index) that are totals, kept out of the drill-downs
};

class PageSource {
public:
    virtual ~PageSource() = default;
    // The next page after the rows read so far (the whole result when small); empty at the end.
    virtual ResultPage ReadNext() = 0;
    virtual bool atEnd() const = 0;
    // The rows after the last whole page, in order; reading on from there finds nothing.
    virtual ResultPage ReadLast() = 0;
    // Back to the first row.
    virtual void Restart() = 0;
    // A reader of the same rows with a place of its own, back at the first row.
    virtual std::unique_ptr<PageSource> Reader() const = 0;
};
