// The maintenance and display-inspection records (GSP_YHJL, GSP_JCJL): many rows of one
// department and one day, filled from the department's stock by conditions, from an approved
// plan or medicine by medicine, and saved together. A StockRecordDescription says what differs
// between the two; StockRecord is the GUI-free core their window (GSP_StockRecordForm.h) stands on.
//
// What it promises: a save writes every row (date, department, the operator) in one transaction
// or nothing, and the rows stay in the window either way; the maintenance record's save stamps
// YHRQ on every stock row of each saved (department, medicine, batch) in that same transaction,
// holding the rows through the stock posting's locker and writing only YHRQ, so a sale posting
// the same rows meanwhile keeps its quantity; a record's deletion never touches YHRQ. Every
// value is bound.
#pragma once

#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/MaintenanceStock.h"
#include "lists/RefDocumentQuery.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class TFormDM;

namespace gsp {

struct StockRecordDescription {
    QString code;          // "YHJL": TFormGSP_YHJL_List, TFormGSP_YHJL_Add
    QString caption;       // "药品养护记录", of the list and the edit window
    QString dateLabel;     // "养护日期："
    db::Name table;        // "GSP_YHJL"
    db::Name operatorColumn;  // "YHR": the operator's name at saving
    bool stampsMaintenance = false;  // the save stamps KC_KCDTB.YHRQ
    bool dueRules = false;           // the 30- and 15-day rules are offered
    // Findings a row filled from stock starts with; from a plan the planFindings.
    QList<QPair<db::Name, QString>> findings;
    QList<QPair<db::Name, QString>> planFindings;
    // A finding's offered values (the grid's pick lists).
    QList<QPair<db::Name, QStringList>> pickLists;
    // The edit grid's columns in order: field, title, editable.
    struct Column {
        db::Name field;
        QString title;
        bool editable;
        int width = 10;
    };
    QList<Column> columns;
    // The plan the record is filled from.
    RefSource planSource = RefSource::GSP_YHJH;
    QString planName;  // "药品养护计划单"
    db::Name planLines;  // "GSP_YHJH_MX"
    bool planOrigin = false;  // the plan's lines carry no origin: CDMC is the medicine's
    QString printShortName;   // of the list: "YPYHJL"
    QString conditionCode = QStringLiteral("GSP_BM_YP");
    QString settingsSection;  // "YHJL": GQTS and ZKTS
};

const StockRecordDescription& MaintenanceRecord();
const StockRecordDescription& InspectionRecord();

class StockRecord {
public:
    StockRecord(TFormDM& dm, const StockRecordDescription& d);

    const StockRecordDescription& description() const { return d_; }
    RowSet& rows() { return rows_; }

    // The stored row of the key, or (no row: always for 0) one new row with the operator's
    // department, and for the maintenance record YH_HL "是".
    void LoadRecord(qint64 id);
    bool isOpen() const { return rows_.columns().size() > 0; }
    // The department of the loaded row (the operator's for a new one).
    QString loadedDepartment() const { return department_; }

    // One row per stock row of 'stock' (as ReadConditionStock reads them): the current row when
    // its YPBM is empty, else a new one, with the findings. The number of rows filled.
    int AddStockRows(RowSet& stock, int currentRow);
    // The department's stock rows of the medicine (quantity above zero, hidden medicines only
    // with seeAll), added as above.
    int AddYP(const QString& department, const QString& drugCode, bool seeAll, int currentRow);
    // Generation by the conditions (hidden medicines only with seeAll).
    int Generate(const QString& department, maintenance::StockConditions conditions, bool seeAll);
    // One row per current stock row of the department with the medicine and batch of each line
    // of the plan, whatever its quantity, with the plan's findings. The plan is not marked.
    int FillFromPlan(const QString& department, const QString& planNumber);

    // Saves every row with the date, department, its plain name and the operator in one
    // transaction (and stamps YHRQ where the record does). Throws db::DbError after the
    // rollback: every row stays as it was for another try.
    void Save(const QDate& date, const QString& department, const QString& departmentName,
              const QString& operatorName);

private:
    int fill(RowSet& stock, int row, int currentRow, const QList<QPair<db::Name, QString>>& findings);
    void stampMaintenance(const QString& department, const QDateTime& when);

    TFormDM& dm_;
    const StockRecordDescription& d_;
    RowSet rows_;
    QString department_;
};

}  // namespace gsp
