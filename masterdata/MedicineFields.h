// The entry rules of single medicine fields (BM_YP), shared by the medicine window and the medicine
// picker's editor: barcode and approval number checks, the package identification codes with the
// traceability platform, the derived values, the look-up columns. Each works on one row of a code
// table of BM_YP; texts written are cut to their columns. The platform is asked outside any
// transaction, and no or a bad answer changes only gtin and JG_FLAG.
#pragma once

#include "CodeTable.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class DataGrid;
class QWidget;
class TFormDM;

namespace masterdata {

// The three package boxes (small, middle, large) of a gtin text.
QStringList PackageBoxes(const QString& gtin);
// The boxes cut to 7 characters each and joined by ","; all empty gives "".
QString JoinPackageCodes(const QStringList& boxes);
// (LSJ - JJ) / LSJ x 100 to 2 places, halves up, negatives kept; null unless both are above 0.
QVariant MarginRate(const QVariant& retail, const QVariant& cost);

// Text typed over the named whole-number columns of the grid goes through the integer entry
// check (the decimal check passes them by), after the checks the grid already had.
void SetIntegerColumnsOnSetText(DataGrid& grid, QWidget* owner, const QStringList& columns);

// What "整行复制" keeps of a medicine row: every value but the code.
QVariantMap RowValuesButCode(const RowSet& rows, int row);

class MedicineFieldRules {
public:
    MedicineFieldRules(TFormDM& dm, CodeTable& table, QWidget* owner) : dm_(dm), table_(table), owner_(owner) {}

    // TM or PZWH: the library check and its question, then the typed text stored whatever the answer.
    void EnterBarcode(int row, const QString& column, const QString& text);
    // gtin typed: a text with "," stored as typed; otherwise its first 7 characters, JG_FLAG by
    // emptiness, and the platform asked with the whole text.
    void EnterGtin(int row, const QString& text);
    // A package box left: the joined codes into gtin and JG_FLAG; a scan longer than 7 characters
    // asks the platform with the whole text.
    void ApplyPackageCodes(int row, const QStringList& boxes, const QString& leftText);
    // The platform's answer for a code fills the row's empty name, common name, package size,
    // form, producer, approval number and unit. False when it did not answer.
    bool FillFromPlatform(int row, const QString& code);
    // The medicine window's look-up columns (JXBM, CDMC, SCCJ, JLDW, GHSBM): false for others.
    bool LookUp(int row, const QString& column, const QString& text);
    // The ellipsis of JXBM, CDMC, SCCJ, JLDW: the column's picker with an empty filter.
    void PickLookUp(int row, const QString& column);

private:
    void set(int row, const QString& column, const QVariant& value);
    TFormDM& dm_;
    CodeTable& table_;
    QWidget* owner_;
};

}  // namespace masterdata
