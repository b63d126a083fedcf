// A ledger: a register of things kept over time (equipment, measuring instruments) whose list
// shows beside its current row the records kept of that piece (usage, repairs, calibrations), each
// record a row of its own register linked to the piece by the piece's ID. This header is the
// GUI-free part: the description and the reads and deletes the windows (LedgerForms.h) stand on.
//
// What they promise: every value is bound (piece IDs, departments, typed texts as escaped
// patterns); a piece that still has records is never deleted, checked and deleted in one
// statement inside one transaction; a record is deleted by its ID in one transaction.
#pragma once

#include "RegisterFrame.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;

namespace gsp {

class RegisterRows;

// The records of one kind kept beside a ledger's pieces: a sub-grid of the ledger and a register
// with its own list and record window.
struct LedgerRecords {
    const RegisterDescription* records = nullptr;  // their register (table, record window)
    db::Name link;       // the record's column holding its piece's ID ("SBID")
    QString tab;         // the sub-grid's page ("设备使用记录")
    QString gridName;    // "DBGridEh2"
    QString menuName;    // "PopupMenu1"
    QList<RegisterColumn> columns;  // of the sub-grid
    // The record window: a new record of the piece whose ID is given, or (empty ID) the current
    // row of 'rows', stepped through with 上移 and 下移.
    std::function<QDialog*(QWidget* owner, TFormDM& dm, RegisterRows* rows, const QString& ledgerId)> makeEdit;
};

struct LedgerDescription {
    const RegisterDescription* pieces = nullptr;  // the ledger's own register
    QList<LedgerRecords> records;
    // Told when a piece that has records is to be deleted.
    QString inUseMessage;
};

// How a record window chooses its piece: a department, then one of its pieces by its ID.
struct PieceChoice {
    db::Name table;  // the pieces' register ("GSP_SBXX")
    db::Name code;   // their code column ("SBBH")
    db::Name link;   // the record's column of the piece's ID ("SBID")
    QString departmentLabel;  // "部    门："
    QString codeLabel;        // "设备编号："
    QString label;            // of the check message: "设备"
    QString boxName;          // "DBLookupComboboxEh_SB"
    // The chosen piece's columns shown read-only below the box (label and column), and offered
    // beside the code in the box's drop-down.
    QList<QPair<QString, db::Name>> shown;
    // The record's employee combos, filled with the department's store keepers at each change.
    QList<db::Name> employees;
};

// The records of a piece, oldest first (by ID): the sub-grid's columns in order, then ID. A piece
// ID of 0 reads no row (the sub-grid's columns all the same).
void ReadLedgerRecords(db::Connection& c, const LedgerRecords& r, qint64 pieceId, RowSet& rows);
// The department's pieces by code (and ID, for codes that repeat); none for no department.
void ReadDepartmentPieces(db::Connection& c, const PieceChoice& p, const QString& department, RowSet& rows);
// The department of a piece; nothing when no piece has that ID (deleted meanwhile).
std::optional<QString> PieceDepartment(db::Connection& c, const PieceChoice& p, qint64 pieceId);
// The delete of a piece inside the frame's delete transaction: refused (DeleteRefused with the
// ledger's message) while any record names it.
void DeletePiece(db::Connection& c, const LedgerDescription& l, qint64 id);
// A column contains the typed text (escaped, bound as 'param'); empty text: no filter.
SqlFilter ContainsFilter(const db::Dialect& d, const db::Name& column, const QString& param, const QString& text);
// Two filters joined by " and ".
SqlFilter BothFilters(const SqlFilter& a, const SqlFilter& b);

// A record list: the records of the period (dateColumn of the records, "S.JLRQ") of pieces in the
// department (the piece's "T.BMBM": it and the codes below it, "%" the operator's departments)
// and the scope's further filter, each joined with its piece's columns, by the record's ID. The
// columns are the select's in order (the grid's), then the record's ID.
struct RecordListQuery {
    db::Name pieceTable;   // "GSP_SBXX", alias T
    db::Name recordTable;  // "GSP_SBSYJL", alias S
    db::Name link;         // "SBID"
    db::Name date;         // "S.JLRQ"
    db::Name department;   // "T.BMBM"
    QList<db::Name> select;  // "S.JLRQ", "T.BMMC", "T.SBBH" ...
    // The piece's code and name, which the list's two boxes filter on (contained).
    db::Name codeFilter;  // "T.SBBH"
    db::Name nameFilter;  // "T.SBMC"
};
void ReadRecordList(TFormDM& dm, const RecordListQuery& q, const RegisterListScope& scope, RowSet& rows);

}  // namespace gsp
