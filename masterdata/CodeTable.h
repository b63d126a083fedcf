// The code-table frame without its window: one catalogue table in a row set, driven by a
// description (kind, tree, codes, checks, paging) and a few hooks for what a table adds. Category
// windows list the children of a node of the same table, item windows the rows of another table
// under a category, flat windows the whole table. Edits stay pending until save() writes them all
// in one transaction; refusals come back as messages for the window to show.
#pragma once

#include "session/Rights.h"
#include "db/RowSet.h"
#include "ui/BLL_2.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QHash>
#include <functional>
#include <optional>

namespace masterdata {

enum class CodeTableKind { Category, Item, Flat };
enum class FilterKind { None, Live, Chooser };

struct RequiredColumn {
    QString column;
    QString label;
};

// A column the list shows beside the table's own: its value derived from the row (a lookup's
// name, a choice shown as a check box), set after every read and every edit of the row, never
// written. An edit of it, where it takes one, goes into the table's own columns.
struct DisplayColumn {
    QString name;
    std::function<QVariant(const RowSet& rows, int row)> value;
    std::function<void(RowSet& rows, int row, const QVariant& value)> edit;  // empty: read-only
};

struct CodeTableDescription {
    CodeTableKind kind = CodeTableKind::Flat;
    db::Name table;
    QString caption;        // the window's: titles of export and print
    QString componentName;  // layout key and Default.ini section
    // Tree: the category table (category windows: the table itself), its root text, and whether
    // only enabled categories are shown.
    db::Name treeTable;
    QString treeCaption;
    bool treeEnabledOnly = false;
    // The menu path of the window that fills the tree table ("基础资料->地区资料"): a new row while
    // the tree has no category says where to add one.
    QString treeFilledBy;
    // Which rows of the tree table are nodes at all (rights, types): the tree, its children and
    // the item window's leaf check all see only these.
    SqlFilter treeCondition;
    db::Name categoryColumn;  // item windows: where a row keeps its category code ("LB")
    // Next code: the first suffix and NextCode's scope ("fl", "lb" …; empty for flat tables).
    QString firstSuffix = QStringLiteral("01");
    QString scope;
    QVariantMap defaults;  // a new row's values besides code, scope column and QY_FLAG
    // Checked at a save in this order; a later missing column of the same row wins.
    QList<RequiredColumn> required;
    QString requiredMessage = QStringLiteral("当前行[%1]还没有填呢！");
    // The caption of a save's row refusal, and whether a failed write is told in the error box
    // ("出错信息", "保存失败！，" + the database's text) instead of a notice with the reason.
    QString checkCaption = QStringLiteral("提示：");
    bool failureInErrorBox = false;
    // A typed code already stored is refused at once; false leaves a duplicate to the table's
    // key at the save.
    bool typedCodeUnique = true;
    // Delete checks. Item windows: the column other tables keep the code under, the thing's
    // caption, and its own side tables (deleted with it, so no use). Category windows: the item
    // table whose rows block a deletion, its category column and the message.
    db::Name inUseColumn;
    QString inUseCaption;
    QStringList ownSideTables;
    db::Name itemTable;
    db::Name itemColumn;
    QString itemInUseMessage;
    FilterKind filter = FilterKind::None;
    bool paging = false;
    // Columns whose change rewrites JP (or pinyinTarget) with the initials of their texts, in
    // order (empty: none).
    QStringList pinyinColumns;
    QString pinyinTarget = QStringLiteral("JP");
    // The live filter's columns (empty: BM from its start, MC and JP anywhere).
    QList<QPair<QString, db::TextMatch>> liveFilterColumns;
    // The columns read (empty: all); what is not read is neither shown nor written.
    QStringList columns;
    QList<DisplayColumn> displayColumns;
    // Run in the save's transaction before any row is written, with the stored codes (as read) the
    // save changes or deletes: a table that postings write too takes its rows in their lock order.
    std::function<void(db::Connection& c, const QStringList& codes)> lockRows;
    QString closeQuestion = QStringLiteral("数据还没有保存，您确信要退出吗？");
};

// What tells one category table of BM, MC, FL, CC and QY_FLAG from another.
struct CategoryTable {
    db::Name table;
    QString caption;  // also the tree's root
    QString componentName;
    // The table whose rows, by code prefix, keep a category from being deleted (empty: children
    // only), its category column and the message.
    db::Name itemTable;
    db::Name itemColumn;
    QString itemInUseMessage;
};
CodeTableDescription CategoryDescription(const CategoryTable& t);
// An item window's rows filed by LB under the enabled categories of treeTable: codes are the
// category's code and a numeric tail (scope "lb"); LB and BM (codeLabel) are required.
CodeTableDescription ItemDescription(const db::Name& table, const db::Name& treeTable, const QString& treeCaption,
                                     const QString& firstSuffix, const QString& codeLabel);

// One entry of a filter-kind box: which columns a text is looked for in (live filters).
struct FilterField {
    QString caption;
    QList<QPair<QString, db::TextMatch>> columns;
};

// The live filter over rows in memory: a row passes when any of the kind's columns matches.
void ApplyLiveFilter(RowSet& rows, const FilterField& field, const QString& text);

// The row's values among columns that are not empty, as "COLUMN=:column" assignments of an update,
// each value appended to params under the lower-case name: what a push of a table's defaults
// onto the medicines sets (an empty value leaves theirs).
QStringList NonEmptyAssignments(const RowSet& rows, int row, std::initializer_list<const char*> columns,
                                QList<QPair<QString, QVariant>>& params);

struct CodeTableHooks {
    // A refusal of a new row beyond the frame's (empty: allowed).
    std::function<QString()> beforeInsert;
    // Values of a new row after the frame's; lastRow is the row that was last before it (-1).
    std::function<void(RowSet& rows, int row, int lastRow)> afterInsert;
    // A row's own check at a save: the label of the missing value, or empty.
    std::function<QString(const RowSet& rows, int row)> checkRow;
    // Category windows: a row's own check at a save, the whole message or empty; the frame's code
    // checks are reported over it.
    std::function<QString(const RowSet& rows, int row)> rowMessage;
    // Category windows whose rows link to their parent by something else than its code (accounts
    // by ID): the code a child's code must begin with (default: the node).
    std::function<QString()> nodePrefix;
    // Values a save derives from others, run on every new or changed row before the checks.
    std::function<void(RowSet& rows, int row)> beforeSaveRow;
    // A deletion's own check before the frame's: false refuses it (refusal may stay empty when the
    // user has been told already).
    std::function<bool(const RowSet& rows, int row, PendingMessage& refusal)> beforeRemove;
    // Run in the save's transaction after the rows are written: the codes deleted by this save.
    std::function<void(db::Connection& c, const QStringList& deletedCodes)> joinSave;
    // Item windows: the condition of a node ("%" = all); default: the category column begins
    // with the code.
    std::function<SqlFilter(const QString& node)> nodeCondition;
    // Further conditions of the list (rights, marketing class …), joined with " and ".
    std::function<SqlFilter()> condition;
    // A new code's prefix and NextCode scope for the node (default: the node and the description's
    // scope; flat tables no prefix).
    std::function<QPair<QString, QString>(const QString& node)> codeStart;
    // A reader of its own in place of the frame's (a join, a mode of one row): the page size and
    // page in, the counts out.
    std::function<void(RowSet& rows, int pageSize, int page, int& pageCount, int& recordCount)> open;
};

class CodeTable {
public:
    CodeTable(db::Connection& c, CodeTableDescription description, CodeTableHooks hooks = {});

    const CodeTableDescription& description() const { return d_; }
    CodeTableHooks& hooks() { return h_; }
    RowSet& rows() { return rows_; }
    const RowSet& rows() const { return rows_; }
    db::Connection& connection() const { return c_; }

    // The selected node: category windows the parent code ("*" at the top) and its level (CC of
    // the rows shown); item windows the category code ("%" = all); text is the node's caption for
    // messages. Goes to page 1 and reopens: pending changes are dropped (the window asks first).
    void selectNode(const QString& code, int level = 0, const QString& text = {});
    const QString& node() const { return node_; }
    int level() const { return level_; }
    // Reopens on the node, the page and the search as they are.
    void reopen();

    // Paging (tables with paging): 0 reads every row. The stored size with the ForcePage rule.
    static int EffectivePageSize(int stored, bool forcePage, int pageSize1);
    // A new size makes the next read count again.
    void setPageSize(int size);
    int pageSize() const { return pageSize_; }
    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    int recordCount() const { return recordCount_; }
    // Kept within the pages, then reads that page. Under an unchanged condition the first, next,
    // previous, same and last pages are read by key from the page shown, with the counts of the
    // last full reopen; any other page, a changed condition or recount reads from the start and
    // counts.
    void goToPage(int page, bool recount = false);

    // Search: a chooser's condition (reopen to apply), or the live filter in memory over BM
    // (beginning), MC and JP (containing).
    void setSearch(const SqlFilter& search) { search_ = search; }
    void setLiveFilter(const QString& text);

    // A new row at the end with its code proposal, scope column, QY_FLAG and defaults; -1 with
    // the refusal for an item window on its root, on a category with children, or refused by the
    // hook.
    int addRow(PendingMessage& refusal);
    // A typed code: empty text is ignored; a code stored anywhere in the table is refused with
    // "该编码已存在!" (unless typedCodeUnique is off), one longer than the column with its width.
    // True when the row took the code.
    bool setCode(int row, const QString& text, PendingMessage& refusal);
    // A value edited in the list; a pinyin column also rewrites JP, a display column goes through
    // its edit, and the row's display columns follow.
    void setValue(int row, const QString& column, const QVariant& value);
    const DisplayColumn* displayColumn(const QString& name) const;
    // The width of a text column in the set's catalogue (GG_TB_MX.KD; 0: none known), and a text
    // cut to it: what is written must fit the column on both kinds.
    int width(const QString& column) const;
    QString fit(const QString& column, const QString& text) const;
    // Runs the delete checks; the row stays pending deleted until the save. False with the refusal.
    bool removeRow(int row, PendingMessage& refusal);

    struct SaveResult {
        bool saved = false;
        int row = -1;  // the failing row of a check
        QString message;
        QString reason;  // a database error
    };
    // Checks every row (category rules or required columns, then the hook), then writes all
    // pending changes and the hook's statements in one transaction.
    SaveResult save();
    bool hasPendingUpdates() const { return rows_.HasPendingUpdates(); }

private:
    QString checkCategoryRow(int row) const;
    void addDisplayColumns();
    void showDisplay(int row);
    QString selectList() const;
    SqlFilter listCondition() const;

    db::Connection& c_;
    CodeTableDescription d_;
    CodeTableHooks h_;
    RowSet rows_;
    QString node_;
    QString nodeText_;
    int level_ = 0;
    int pageSize_ = 0;
    int page_ = 1;
    int pageCount_ = 0;
    int recordCount_ = 0;
    SqlFilter search_;
    QStringList deleted_;
    // The page as read: its first and last key, and the condition it was read under.
    QString firstKey_;
    QString lastKey_;
    QString readSql_;
    QList<QPair<QString, QVariant>> readParams_;
    bool openPage(int page, bool count);

    mutable std::optional<QHash<QString, int>> widths_;
};

}  // namespace masterdata
