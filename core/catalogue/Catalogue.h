// The schema catalogue: every table of an account set with its columns, as rows of the
// table catalogue TB_ZB and the column catalogue TB_MX. Each subsystem ships the rows of the
// tables it owns in its schema/ folder; the build joins them into the built-in catalogue, which
// the account-set list file (zt.db) carries and from which every account set is built.
#pragma once

#include "base/Tsv.h"
#include "db/Db.h"
#include "db/SqlText.h"

#include <QMap>
#include <QString>
#include <optional>

struct CatalogueTable {
    int ID = 0;
    QString TableName;
    QString DisplayName;
    QString IsType;
    QString IsUse;
    QString IsExecute;
    QString IsEnd;
    QString UpDownFlag;
    QString BillName;

    bool used() const { return IsUse == QLatin1String("T"); }
};

struct CatalogueColumn {
    QString TableName;
    int XH = 0;
    QString MC;
    QString LX;
    int KD = 0;
    int XSW = 0;
    QString AllowNull;
    QString MR;
    QString SM;
    int KD_BAK = 0;

    // Read as a truth value: a value beginning with T, t, Y or y. Not null means key column.
    bool nullable() const;
};

class Catalogue {
public:
    // The catalogue built into the program from every subsystem's schema/ folder.
    static const Catalogue& builtIn();
    // The rows of schema folders (each with tables.tsv, columns.tsv and data/<table>.tsv).
    static Catalogue fromFolders(const QStringList& folders);
    // The catalogue kept in the account-set list file (TB_ZB, TB_MX). Carries no base data. The
    // builder puts its names and defaults into DDL, so one that breaks checkRules() is refused
    // (db::DbError naming every problem).
    static Catalogue fromDatabase(db::Connection& zt);

    void addTable(const CatalogueTable& table);
    void addColumn(const CatalogueColumn& column);
    void setBaseData(const QString& table, const TsvTable& rows);

    QList<CatalogueTable> tables() const;                   // in ID order
    const CatalogueTable* table(const QString& name) const;  // case-insensitive
    QList<CatalogueColumn> columns(const QString& table) const;  // in XH order
    QList<CatalogueColumn> allColumns() const;               // by table name, then XH
    const CatalogueColumn* column(const QString& table, const QString& name) const;

    std::optional<TsvTable> baseData(const QString& table) const;
    QStringList baseDataTables() const;

    // Problems found while reading the rows (duplicate tables, bad numbers, …); the lint reports them.
    const QStringList& loadProblems() const { return problems_; }
    // The rules every catalogue keeps before a set is built from it, one text per breach: plain
    // names, known types with fitting widths, T/F flags, one ID per table, a key column per table
    // and none with a default, defaults only in the portable forms ("default <number>",
    // "default '<text>'", "@@datetime" on a datetime), at most one identity column.
    QStringList checkRules() const;

    // A table or column of this catalogue as a name for SQL text; std::invalid_argument otherwise.
    db::Name nameOf(const QString& table) const;
    db::Name nameOf(const QString& table, const QString& column) const;

private:
    void readFolder(const QString& folder);
    QMap<QString, CatalogueTable> tables_;                 // by upper-case name
    QMap<QString, QList<CatalogueColumn>> columns_;        // by upper-case table name
    QMap<QString, TsvTable> baseData_;                     // by upper-case table name
    QStringList problems_;
};

enum class CatalogueCopy { ListFile, AccountSet };
// Inserts the catalogue rows: into TB_ZB/TB_MX of the list file, or GG_TB_ZB/GG_TB_MX of a set.
void InsertCatalogueRows(db::Connection& target, const Catalogue& catalogue, CatalogueCopy copy);

// Writes the catalogue into TB_ZB and TB_MX of the account-set list file, replacing what is there,
// in one transaction.
void WriteCatalogue(db::Connection& zt, const Catalogue& catalogue);
