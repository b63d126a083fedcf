// What completing the lines of an Excel import reads, read for a block of lines at once instead
// of a few statements per line (a sheet of 100,000 lines): the medicines by code, or by barcode
// for a line without code, and the department's shelf locations of those medicines. The answers
// are those of the line-by-line reads (BM_YP by BM or TM; GetStockLocation in mode 1 without a
// current location); the default warehouse of a storage condition is read once per condition.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class RowSet;
class TFormDM;
namespace db {
class Connection;
class Query;
}  // namespace db

namespace purchasing {

// Runs 'sql' once per chunk of 'values' (500 a statement), with " in (:k0, :k1 …)" appended and
// the values bound; each row read goes to 'row'. For reads keyed by many codes at once.
void ReadInChunks(db::Connection& c, const QString& sql, const QList<QPair<QString, QVariant>>& params,
                  const QStringList& values, const std::function<void(db::Query&)>& row);

class ImportLookups {
public:
    // The medicine columns read, in this order.
    static const QStringList& MedicineColumns();

    ImportLookups(TFormDM& dm, QString department);
    // Reads the medicines that the lines from 'first' to before 'last' name (YPBM, else YPTM)
    // and were not read before.
    void Read(RowSet& lines, int first, int last);
    // Reads the locations of those lines' medicines in their warehouses (YPBM, CKBM: once the
    // lines have them) that were not read before.
    void ReadLocations(RowSet& lines, int first, int last);
    // The medicine's values in MedicineColumns' order: by its code when given, else by its
    // barcode; null when there is none.
    const QVector<QVariant>* Medicine(const QString& code, const QString& barcode) const;
    // The location of a medicine and batch in a warehouse of the department: a stock row's with
    // something available, else the medicine's own there; empty when none (or a part is empty).
    QString Location(const QString& warehouse, const QString& drug, const QString& batch) const;
    // The lines' column of that name, found once: a name is otherwise looked for column by column,
    // many times a line.
    int Column(const RowSet& lines, const QString& name);
    // GetDefaultWarehouse for the department and a storage condition (nothing without a department).
    void DefaultWarehouse(const QString& storageCondition, QString& code, QString& name);

private:
    void readMedicines(const QStringList& keys, bool byBarcode);
    void readLocations(const QString& warehouse, const QStringList& drugs);

    TFormDM& dm_;
    QString department_;
    QVector<QVector<QVariant>> medicines_;
    QHash<QString, int> byCode_, byBarcode_;  // index into medicines_, -1: read, none found
    QHash<QString, bool> locationsRead_;      // warehouse, medicine
    QHash<QString, QString> stockLocations_;  // warehouse, medicine, batch
    QHash<QString, QString> ownLocations_;    // warehouse, medicine
    QHash<QString, QPair<QString, QString>> warehouses_;  // by storage condition
    QHash<QString, int> columns_;
};

}  // namespace purchasing
