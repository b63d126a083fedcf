// Builds the tables of an account-set database from the schema catalogue, loads the shipped
// base data and copies the catalogue into the set (GG_TB_ZB, GG_TB_MX). GUI-free: where the user
// must decide whether to go on after a failure, the builder asks through a callback.
#pragma once

#include "catalogue/Catalogue.h"
#include "db/Db.h"
#include "db/SearchIndex.h"

#include <QMap>
#include <functional>

class AccountSetBuilder {
public:
    // Gets the question's text; true means go on.
    using AskContinue = std::function<bool(const QString& question)>;

    AccountSetBuilder(db::Connection& target, const Catalogue& catalogue, AskContinue ask);

    // Extra columns of the installation ([Public] CM_MAX): CMFB and C1..CN on the line tables.
    void setExtraColumns(int count) { extraColumns_ = count; }
    // Where the shipped base data comes from (the built-in catalogue unless set).
    void setBaseDataSource(const Catalogue& source) { baseData_ = source; }
    // Whether LoadBaseData loads the starting rows of StartingTables() (on unless switched off).
    void setStartingRows(bool on) { startingRows_ = on; }

    // Drops and creates every catalogue table in use, then the fixed indexes, the search indexes
    // and the extra columns. False when the user stopped at a failed table.
    bool CreateSystemTables();
    // Creates the named tables only (the account-set list file's own tables).
    bool CreateTables(const QStringList& tableNames);
    // The create statement of one table for the target's database kind.
    QString BuildCreateTableSql(const QString& table) const;
    // Loads the shipped base data (a production set skips the medicine and partner code tables),
    // then copies the catalogue. False when the user stopped at a failed table.
    bool LoadBaseData(bool demonstration);
    // Loads the shipped rows of one table; with onlyMissing only rows whose key the table lacks.
    // Throws db::DbError.
    void LoadTableBaseData(const QString& table, bool onlyMissing);
    // Copies every catalogue row into GG_TB_ZB and GG_TB_MX, in one transaction.
    void CopyCatalogue();

    static QString BuildCreateTableSql(const Catalogue& catalogue, const QString& table, db::Kind kind);
    // One column's clause of the create statement: name, type, null, default or not null.
    static QString BuildColumnSql(const Catalogue& catalogue, const QString& table, const CatalogueColumn& column,
                                  db::Kind kind);
    // SQLite only: triggers that keep numbers to their column's scale, date-times in the text
    // form "yyyy-mm-dd hh:nn:ss" and number identity columns that are not the sole key.
    static QStringList BuildSupportSql(const Catalogue& catalogue, const QString& table, db::Kind kind);

    static const QStringList& FixedIndexes();
    // The indexes built on a set of this kind: the shared ones, then the kind's own.
    static QStringList FixedIndexes(db::Kind kind);
    // What the movement indexes carry on the server beside the ledger's columns (table → columns).
    static const QMap<QString, QStringList>& MovementIndexExtras();
    // True when the catalogue builds the index's table and every one of its columns.
    static bool FixedIndexBuilt(const Catalogue& catalogue, const QString& indexSql, QString* table = nullptr);
    // A fixed index's statement taken apart: its name, table, key items ("COL", "COL COLLATE x",
    // "(expression)") and carried (INCLUDE) columns, each trimmed.
    struct IndexParts {
        QString name, table;
        QStringList keys, included;
    };
    static IndexParts ParseFixedIndex(const QString& indexSql);
    // True when the catalogue builds the search index's table and every one of its columns; such an
    // index is made after the fixed ones (db/SearchIndex.h).
    static bool SearchIndexBuilt(const Catalogue& catalogue, const db::SearchIndex& index);
    // True when the catalogue builds the tables and columns of the has-stock mark (db/StockMark.h),
    // which a set then gets after its tables.
    static bool StockMarkBuilt(const Catalogue& catalogue);
    static const QStringList& ExtraColumnTables();
    // Code tables whose shipped rows only a demonstration set receives.
    static const QStringList& DemonstrationOnlyTables();
    // Code tables a new set gets a few starting rows of (a department, settlement methods, units,
    // a region), so that a first stock-in can be entered without a code table left empty.
    static const QStringList& StartingTables();

private:
    bool createTable(const QString& table);
    void loadTable(const QString& table, const TsvTable& rows, bool onlyMissing);

    db::Connection& target_;
    Catalogue catalogue_;  // copies share their data
    Catalogue baseData_;
    AskContinue ask_;
    int extraColumns_ = 0;
    bool startingRows_ = true;
};
