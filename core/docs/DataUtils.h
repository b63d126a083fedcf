// Small shared data routines of the later windows: row sets made and opened on the account set,
// statements run by text, code and dictionary lists, sets built column by column, copying between
// row sets, text files and JSON, tests for rows, the id/pid category trees and the column and
// parameter definitions of report grids (GG_ReportColumn, GG_ReportParam).
//
// Table names that a caller passes are accepted only when they are plain identifiers listed in the
// account set's catalogue copy (GG_TB_ZB); anything else raises db::DbError before any SQL runs.
// Every value goes into the SQL as a bound parameter. A row set a routine creates belongs to the
// caller; a row set built column by column has no table and keeps its rows in memory.
#pragma once

#include "session/Rights.h"  // SqlFilter: a condition with the values of its placeholders
#include "db/RowSet.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TFormDM;

// ---- DataSetUtils ----

class TDataSetUtils {
public:
    using Params = QList<QPair<QString, QVariant>>;

    // A new row set on the connection. With a statement it is opened at once; with a table it can
    // write its changes back (RowSet::ApplyUpdates). Without a statement the caller opens it.
    static std::unique_ptr<RowSet> CreateQuery(db::Connection& c, const QString& sql = {}, const Params& params = {},
                                               const QString& table = {});
    // The rows of the table whose ID is the given one, writable into that table.
    static std::unique_ptr<RowSet> OpenById(db::Connection& c, const QString& table, const QVariant& id);
    // Runs a statement; the number of rows it changed.
    static int ExecSql(db::Connection& c, const QString& sql, const Params& params = {});
    // As ExecSql, but a failure is reported instead of raised: -1, and the driver's text in
    // errorMsg (left alone on success). The one helper of its kind: ExecSqlCatch, ExecSqlDirect
    // and ExecOnConnection run through it. Inside the caller's transaction a failure still spoils
    // that transaction: its commit throws.
    static int TryExecSql(db::Connection& c, const QString& sql, QString& errorMsg, const Params& params = {});
    static int DeleteById(db::Connection& c, const QString& table, const QVariant& id);

    // Opens the code table's enabled rows (QY_FLAG "T") by BM into the caller's set. Mode "all"
    // (exactly so) adds the row BM "%" / MC "全部", sorted in by BM. Display widths BM 10, MC 30.
    // The added row is the list's own: nothing stays pending.
    static void OpenCodeList(RowSet& query, const QString& table, const QString& mode);
    // Opens the dictionary's rows in use (is_use 1) by sn, code; every name is indented by four
    // blanks per layer (in the set only). Mode "all" adds code "%" / name "全部" and sorts by code.
    // Display widths code 10, name 30.
    static void OpenDictList(RowSet& query, const QString& table, const QString& mode);

    // Adds a column to a set built in memory. DataType: "int"; "decimal" (16 digits, 4 decimals);
    // "date" (shown "yyyy-MM-dd"); "datetime" (shown "yyyy-MM-dd" when size is 10, else with the
    // time); anything else a text of at most size characters. Caption and a display width above
    // 0 are kept for the grid.
    static void AddField(RowSet& dataSet, const QString& fieldName, const QString& caption, const QString& dataType,
                         int size, int displayWidth, bool visible);
};

// The text of a value as the copying routines read it: empty for null, date-times in the column's
// display format ("yyyy-MM-dd hh:mm:ss" when it has none), numbers without trailing zeros.
QString FieldText(const RowSet& dataSet, int row, int column);

// One appended row per line of the text file (UTF-8 when isUtf8 or when it starts with the UTF-8
// byte-order mark, else GBK). A line splits at tabs and blanks, runs of them counting as one;
// a part in double quotes keeps its blanks ("" inside stands for one quote). The n-th part goes to
// the n-th column; parts beyond the columns, and values a column refuses, are skipped.
// Throws std::runtime_error when the file cannot be read.
void LoadTextFileToDataSet(const QString& fileName, RowSet& dataSet, bool isUtf8);
// One appended row per element of the array; each column takes the text of the element's member
// of the same name (the exact spelling first, else any case). Null members and refused values are
// skipped. Nothing happens when the value is not an array.
void JsonArrayToDataSet(const QJsonValue& jsonArray, RowSet& dataSet);
// Sets the row's columns from the members of the same name, as JsonArrayToDataSet does.
void JsonToCurrentRecord(const QJsonObject& json, RowSet& dataSet, int row);
// One object per row shown, one string member per column (FieldText), named as the column.
QJsonArray DataSetToJsonArray(const RowSet& dataSet);
// Appends every row shown of the source to the target; each source column goes into the target's
// column of the same name when there is one (refused values skipped).
void CopyDataSetRows(const RowSet& source, RowSet& target);

// ---- CommonUtils ----

// Runs a statement on the account-set list (target 0, ZTConnection) or the account set (1,
// MainConnection) through TryExecSql: false with the error's text in errorMsg when it failed.
// Any other target is an error too and runs nothing.
bool ExecOnConnection(TFormDM& dm, const QString& sql, int target, QString& errorMsg,
                      const TDataSetUtils::Params& params = {});

class TCommonUtils {
public:
    // True when a top-level window of this program has exactly that title (hidden ones too).
    static bool WindowExists(const QString& caption);
    // The program's folder, ending with "/".
    static QString GetAppPath();
};

// " where " + the condition trimmed, a leading word "and" (any case) removed; empty for a condition
// of blanks only. The text form is for conditions written in code; values belong in the
// parameters of the SqlFilter form, which are passed on unchanged.
QString MakeWhereText(const QString& condition);
SqlFilter MakeWhereText(const SqlFilter& condition);
// True when a row of the table has the value in the column (a column of the table's catalogue).
bool RecordExists(db::Connection& c, const QString& table, const QString& field, const QVariant& value);
// True when a row of the table has pid = id.
bool HasChildRecords(db::Connection& c, const QString& table, const QVariant& id);

// The table's name as it may stand in SQL: a plain identifier in GG_TB_ZB, in the catalogue's
// spelling. Throws db::DbError otherwise.
QString CheckedTableName(db::Connection& c, const QString& table);
// The same for a column of a catalogued table (GG_TB_MX).
QString CheckedColumnName(db::Connection& c, const QString& table, const QString& column);

// ---- DicService ----

class TDicService {
public:
    // An empty set with the text columns BM ("编码", 255, width 10) and MC ("名称", 255, width 20).
    static std::unique_ptr<RowSet> CreateDictDataSet(db::Connection& c);
    // The code table's enabled rows (BM, MC) by BM, after a first row by mode: 1 "%" / "全部",
    // 2 and above "" / "请选择", 0 (or below) none.
    static std::unique_ptr<RowSet> GetDictDataSet(db::Connection& c, const QString& table, int mode);
};

// ---- ReportColumnService, ReportParamService ----

class TReportColumnService {
public:
    TReportColumnService(db::Connection& c, const QString& moduleName) : c_(c), moduleName_(moduleName) {}
    // A set in memory whose columns are the report's columns in use, in sn order (an empty
    // column_name becomes "c" + the row's position from 1; display width 0 becomes 30; shown when
    // is_visible is 1). A report without definitions gives a set without columns, and the error box
    // MissingDefinitionText is shown over the owner (nothing without one). Repeated names throw.
    std::unique_ptr<RowSet> GetColumnDataSet(const QString& reportCode, QWidget* owner = nullptr) const;
    static QString MissingDefinitionText(const QString& reportCode);
    const QString& moduleName() const { return moduleName_; }

private:
    db::Connection& c_;
    QString moduleName_;
};

class TReportParamService {
public:
    TReportParamService(db::Connection& c, const QString& moduleName) : c_(c), moduleName_(moduleName) {}
    // An empty set with the text columns key (hidden, width 10), label ("参数名", width 30) and
    // value ("参数值", width 30), each of 255 characters.
    std::unique_ptr<RowSet> CreateParamDataSet() const;
    // That set with the report's parameters in use, in sn order.
    std::unique_ptr<RowSet> GetParamDataSet(const QString& reportCode) const;
    const QString& moduleName() const { return moduleName_; }

private:
    db::Connection& c_;
    QString moduleName_;
};

// ---- TreeUtils ----
//
// Trees over tables with id, code, name, pid, is_use and sn. Each item keeps its id as text in
// IdTreeIdRole and the original image numbers in the two image roles (the window maps them to
// icons). The routines' own placeholders are :idtree_pid and :idtree_use; a condition's
// parameters must be named otherwise.

inline constexpr int IdTreeIdRole = Qt::UserRole;
inline constexpr int IdTreeImageRole = Qt::UserRole + 1;
inline constexpr int IdTreeSelectedImageRole = Qt::UserRole + 2;
// The id of the "新增类别" item, which windows take as the command to create a category.
inline const QString IdTreeAddNodeId = QStringLiteral("AddNewCode");

// Clears the tree and builds it: a top item rootText (id rootId, image 0), under it the rows with
// pid = childPid, and with withAddNode a top-level item "新增类别". The top item is expanded and
// selected. While it loads the tree's property "Tag" is 1.
void BuildIdTree(db::Connection& c, QTreeWidget* tree, const QString& rootId, const QString& rootText,
                 const QString& childPid, const QString& table, bool withAddNode, bool activeOnly,
                 const SqlFilter& where = {});
void BuildIdTree(db::Connection& c, QTreeWidget* tree, const QString& rootId, const QString& rootText,
                 const QString& childPid, const QString& table, bool withAddNode, bool activeOnly,
                 const QString& where);
// When the current item has no children yet: loads the rows with pid = parentId under it and
// expands it.
void LoadIdTreeChildren(db::Connection& c, QTreeWidget* tree, const QString& parentId, const QString& table,
                        bool activeOnly, const SqlFilter& where = {});
void LoadIdTreeChildren(db::Connection& c, QTreeWidget* tree, const QString& parentId, const QString& table,
                        bool activeOnly, const QString& where);
// One level: the rows matching where, with pid = parentId unless that is empty, in use only with
// activeOnly, by sn, code; items "code.name" (images 3 and 4) under parentNode (the top level when
// null). With withAddNode the "新增类别" item follows at the top level.
void LoadIdTreeLevel(db::Connection& c, QTreeWidget* tree, QTreeWidgetItem* parentNode, const QString& parentId,
                     const QString& table, bool withAddNode, bool activeOnly, const SqlFilter& where = {});
void LoadIdTreeLevel(db::Connection& c, QTreeWidget* tree, QTreeWidgetItem* parentNode, const QString& parentId,
                     const QString& table, bool withAddNode, bool activeOnly, const QString& where);

// An item's id (empty for none), and how many items stand above it.
QString IdTreeNodeId(const QTreeWidgetItem* item);
int IdTreeNodeDepth(const QTreeWidgetItem* item);
// The item of the tree whose id is id, searched level by level; null when there is none.
QTreeWidgetItem* FindIdTreeNode(const QTreeWidget* tree, const QString& id);
// A window leaving a tree node whose listed children have pending edits (pending): offers the
// save. A save asked for that fails (save() false) puts previous back and answers null: the node
// and its edits stay. After a save the chosen node is found anew by its id (the save may have
// read the saved node's children again), or the saved node (savedNodeId) when it went, and made
// current. The node to list is answered. switching is set while the tree is moved here.
QTreeWidgetItem* LeaveIdTreeNode(QWidget* owner, QTreeWidget* tree, QTreeWidgetItem* current, QTreeWidgetItem* previous,
                                 bool pending, const QString& savedNodeId, const std::function<bool()>& save,
                                 bool& switching);

// FileUtils (ForceFolder, AppendTextToFile) and LogUtils (WriteDebugLog) are in FileUtils.h and
// LogUtils.h.
