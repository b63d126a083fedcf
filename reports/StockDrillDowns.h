// The reads behind the small windows that show one medicine's stock in detail: its stock rows
// (batch detail), its available quantity per department and warehouse (distribution), and its
// trace codes booked in and not out. No window here: each window calls these, and so do tests.
// Every value is bound; the department "%" means every department the operator may see.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ResultTable;
class RowSet;
class TFormDM;
struct ResultColumn;

// The batch detail's columns (BMBM and CKBM carried without a column).
QList<ResultColumn> BatchDetailColumns();
// Every stock row of the medicine: department "%" within the operator's departments, else that
// department alone (not those under it); warehouse "%" all of them, else that one. Ordered by
// department, warehouse, batch.
void ReadBatchDetail(TFormDM& dm, ResultTable& out, const QString& dept, const QString& warehouse,
                     const QString& drugCode);

// The distribution's columns: department name, warehouse name and the summed available quantity.
QList<ResultColumn> StockDistributionColumns();
// KYSL summed per department and warehouse; department "%" is narrowed to the operator's
// departments only when allStockDenied (no SEE_ALL_KC), another department is that one alone.
// Sums of 0 or below are listed too.
void ReadStockDistribution(TFormDM& dm, ResultTable& out, const QString& dept, const QString& drugCode,
                           bool allStockDenied);
// The medicines the distribution's box finds: BM equal to the text; typed by the user also TM
// equal, or JP, MC or PZWH containing it. Ordered by category and code.
void FindDistributionDrugs(TFormDM& dm, RowSet& matches, const QString& text, bool typed);

// The trace codes of the medicine booked in (ZT 1) and never booked out (ZT 2) under the same
// condition: the department (or, for "%", every department, whatever the operator's) and the
// warehouse, where a code row that names no warehouse counts under every warehouse. In code order.
QStringList ReadTraceCodesInStock(TFormDM& dm, const QString& dept, const QString& warehouse, const QString& drugCode);
// One line per code ("code\t"), then "共 n 个".
QString TraceCodeListText(const QStringList& codes);
