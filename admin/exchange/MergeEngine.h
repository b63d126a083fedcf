// The merge of a store's approved documents into the head office's set: from the store's exchange
// file (the head office receives) or straight from the store's own set (the store uploads), with
// no window. What the documents did at the store is done again at the target: stock rows, the open
// amounts of the items they settle, the settlement columns of the copied header and the partner's
// balances and member values.
//
// Promises:
// - One transaction per table and source on the target: a table of a source lands whole or not at
//   all, whatever stops the run; tables committed before a failure stay.
// - A document the target holds (by ID) is never written or applied again, so merging the same
//   data twice changes nothing; a held copy that differs from the source's is reported, not revised.
// - The target rows a batch changes (settled items, stock rows, medicines, partners) are taken
//   under lock in the one order of documents/StockPosting.h and each read and written once, so
//   merges running at once and the head office's own postings never lose an update.
// - Kinds that settle or amortise are merged after every other ticked kind of the same source.
// - Nothing of an exchange file is merged unless the file layer verified it whole.
#pragma once

#include "exchange/BaseDataTransfer.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class PartnerRow;

namespace exchange {

// Rows of one table in memory: the column names once, the values per row.
struct MergeRows {
    QStringList columns;           // as the source names them
    QHash<QString, int> index;     // by upper-case name
    QList<QVariantList> rows;
    // A name given in upper case (as the rules name columns) is found without making a copy:
    // every line of a batch asks a dozen of them.
    int columnOf(const QString& name) const
    {
        if (const auto it = index.constFind(name); it != index.constEnd())
            return *it;
        return index.value(name.toUpper(), -1);
    }
    void setColumns(const QStringList& names);
};

// One row of a MergeRows. value() of a column the row lacks throws db::DbError (it fails the
// table's batch, as a missing column must).
class MergeRow {
public:
    MergeRow(const MergeRows& rows, QVariantList& values) : rows_(&rows), values_(&values) {}
    bool has(const QString& column) const { return rows_->columnOf(column) >= 0; }
    QVariant value(const QString& column) const;
    QString text(const QString& column) const { return value(column).toString(); }
    double number(const QString& column) const { return value(column).toDouble(); }
    // A column the row lacks is left as it is.
    void set(const QString& column, const QVariant& value);

private:
    const MergeRows* rows_;
    QVariantList* values_;
};

// What a batch needs of the target's settings.
struct MergeSettings {
    int priceDecimals = 0;   // of CBJJ
    int pointsDecimals = 0;  // of a member's points
    QDate sessionDate;
};

// A stock movement of a document: the kinds "JS" (decrease), "ZJ" (increase), "RKD_ZB" (increase
// with receipt data), "DBD_JS"/"DBD_ZJ" (decrease/increase with transfer data) and "TZD_ZB"
// (value only). The location's three columns are read from the header or the row.
struct StockMovement {
    enum class From { Header, Row };
    struct Column {
        From from;
        QString name;
    };
    QString kind;
    Column BMBM, CKBM, CKMC;
    QString amount;  // the row's column of the value: JE, XSCB, DBCB
};

// What a kind's lines are besides copies.
enum class LineRule { None, Stock, Settlement, Amortisation };

// The partner step's view of the batch.
struct PartnerStep {
    db::Connection& target;
    const MergeSettings& settings;
};

// How one header table is merged. Everything not given is copied and applies nothing.
struct KindRules {
    QList<StockMovement> headerMoves;  // the header's own movements (split, assembly), before its lines
    LineRule lines = LineRule::None;
    QList<StockMovement> lineMoves;    // LineRule::Stock: per line, in this order
    // LineRule::Settlement: the kind of balance a line settles ("应收账款" …), empty for none.
    std::function<QString(const MergeRow& header, const MergeRow& line)> balanceKind;
    // Step A: the copied header's settlement columns, before it is written (tables with DWBM).
    std::function<void(MergeRow& target)> settlementColumns;
    // Step B: the target's partner row moved by the source header (tables with DWBM, partner held).
    std::function<void(const MergeRow& source, PartnerRow& partner, const PartnerStep& step)> partnerValues;
};

// Which kinds move stock, settle, amortise and move partner values. An open description: a caller
// with other kinds adds its own entries.
struct MergeProfile {
    QHash<QString, KindRules> kinds;  // by upper-case header table
    const KindRules* rulesOf(const QString& table) const;
    // Settling and amortising kinds go after the others.
    bool settles(const QString& table) const;
    // The store documents of the head office's own catalogue.
    static MergeProfile StoreDocuments();
};

// A source read whole ahead of its merge (the receive reads the next store's file while the
// current one is written); defined with the engine.
struct PreparedSource;

// Where the documents come from. Headers are the rows of a listed table that 'where' picks (with
// its bound values); lines, settlement lines and insurance rows follow them by ID.
struct MergeSource {
    db::Connection* connection = nullptr;
    QString where;
    QList<QPair<QString, QVariant>> params;
    bool insuranceRows = true;      // flag 3 of UpDownFlag is read
    bool missingTableEnds = false;  // a table that cannot be read ends the run with its error
    // Partners and cards offered with the documents, by their condition (empty: all).
    QString partnersWhere, cardsWhere;
    QList<QPair<QString, QVariant>> partnerParams;
    // A file verified by the file layer: only its tables are read.
    const ExchangeReader* file = nullptr;
    // Read ahead: every row the merge takes of the source, in memory (no connection is used).
    std::shared_ptr<const PreparedSource> prepared;

    static MergeSource FromFile(ExchangeReader& verified);
    // A store's own set: its approved headers dated in the range's whole days, partners and cards
    // registered in it, no insurance rows.
    static MergeSource FromStoreSet(db::Connection& store, const DayRange& range);
};

// What a merge of one source did.
struct MergeReport {
    QStringList log;
    // The batch that ended the source: its name ("销售出库单", "往来单位资料" …) and the problem
    // ("上传销售出库单失败！" with the reason).
    std::optional<Problem> failure;
    QString failedName;
    QHash<QString, qint64> copied;  // documents per header table
    qint64 partnersAdded = 0, cardsAdded = 0;
    QStringList differing;         // held documents whose copy differs, by number
    QStringList unknownMedicines;  // codes the target's BM_YP lacks
    qint64 withoutPartner = 0;     // copied documents whose partner the target lacks
    qint64 withoutSettledItem = 0; // settlement and amortisation lines whose item the target lacks
    bool ok() const { return !failure; }
};

// Merges the ticked 'tables' of the source into 'target', then (with 'partners') its new partners
// and cards. Never shows anything; the report says what happened.
MergeReport MergeDocuments(const MergeSource& source, db::Connection& target, const MergeProfile& profile,
                           const QList<ListedTable>& tables, bool partners, const MergeSettings& settings);

// A store of the head office's list, as the receive takes it.
struct StoreFile {
    QString code;         // BM
    QString listName;     // MC as the list shows it (indented)
    QString dataFile;     // the store's exchange file
    QString label() const { return code + u'-' + listName.trimmed(); }
};

// Head office: each store in turn, its file verified as that store's business data and merged.
// Outcome::failed names each store (and table) that did not merge whole.
Outcome ReceiveStoreData(db::Connection& headOffice, const QList<StoreFile>& stores, const QList<ListedTable>& tables,
                         bool partners, const QString& key, const MergeSettings& settings);

// Store: the approved documents of the range straight into the head office's database. A failure
// ends the run (Outcome::stop).
Outcome UploadStoreData(db::Connection& store, db::Connection& headOffice, const QList<ListedTable>& tables,
                        const DayRange& range, bool partners, const MergeSettings& settings);

// For tests: called inside a table's transaction after each document's rows were written, with
// the header table and the documents written so far.
void SetMergeHookForTests(std::function<void(const QString& table, int written)> hook);

}  // namespace exchange
