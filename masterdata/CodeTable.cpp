/*
 * Holds the rows of one code table and does the work behind its form: reading, paging, searching,
 * adding, changing, removing and saving. The description says what kind of table it is, and
 * optional hooks replace or extend single steps. Choosing a node or a page reads rows into rows_;
 * edits and removals then stay in memory until save checks each row and writes them in one
 * transaction. The node, page, first and last key and last condition are shared state, which
 * decides what is read next and whether a neighbouring page can be read by key. Reading again
 * clears the list of deleted codes, so removals have to be saved first.
 */
#include "CodeTable.h"

#include "lists/ListPaging.h"
#include "lists/Pinyin.h"

#include <algorithm>

namespace masterdata {

namespace {

const QString kHint = QStringLiteral("提示：");

PendingMessage warning(const QString& text) { return PendingMessage{text, kHint, mb::Ok | mb::IconWarning}; }

// Parts joined by " AND ", each in brackets; their placeholders are distinct by construction.
SqlFilter joined(const QList<SqlFilter>& parts)
{
    // The brackets keep an OR inside one part from swallowing its neighbours: "a=:a OR b=:b" and
    // "c=:c" become "(a=:a OR b=:b) AND (c=:c)". When each part is empty the result is empty too,
    // and callers then leave out the WHERE.
    SqlFilter out;
    for (const SqlFilter& p : parts) {
        if (p.isEmpty())
            continue;
        out.sql += (out.sql.isEmpty() ? QString() : QStringLiteral(" AND ")) + QLatin1Char('(') + p.sql + QLatin1Char(')');
        out.params += p.params;
    }
    return out;
}

}  // namespace

// treeTable stays empty here, because a category table is its own tree; the CodeTable constructor
// fills it in.
CodeTableDescription CategoryDescription(const CategoryTable& t)
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Category;
    d.table = t.table;
    d.caption = t.caption;
    d.componentName = t.componentName;
    d.treeCaption = t.caption;
    d.firstSuffix = QStringLiteral("01");
    d.scope = QStringLiteral("fl");
    d.itemTable = t.itemTable;
    d.itemColumn = t.itemColumn;
    d.itemInUseMessage = t.itemInUseMessage;
    return d;
}

// Rows belong to a category through LB, and the tree offers enabled categories only. LB and BM are
// both required, so save refuses a row that lacks either.
CodeTableDescription ItemDescription(const db::Name& table, const db::Name& treeTable, const QString& treeCaption,
                                     const QString& firstSuffix, const QString& codeLabel)
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Item;
    d.table = table;
    d.treeTable = treeTable;
    d.treeCaption = treeCaption;
    d.treeEnabledOnly = true;
    d.categoryColumn = db::Name("LB");
    d.firstSuffix = firstSuffix;
    d.scope = QStringLiteral("lb");
    d.required = {{QStringLiteral("LB"), QStringLiteral("类别")}, {QStringLiteral("BM"), codeLabel}};
    return d;
}

CodeTable::CodeTable(db::Connection& c, CodeTableDescription description, CodeTableHooks hooks)
    : c_(c), d_(std::move(description)), h_(std::move(hooks)), rows_(c)
{
    if (d_.treeTable.isEmpty() && d_.kind == CodeTableKind::Category)
        d_.treeTable = d_.table;
    // The two kinds mark the root differently: "%" means no category test at all for items, while
    // "*" is a real value that top-level category rows carry in FL.
    node_ = d_.kind == CodeTableKind::Item ? QStringLiteral("%") : QStringLiteral("*");
}

// A size of 0 stands for no paging, so under forcePage it counts as too large. With pageSize1 at
// 50 and paging forced, a stored 0 or 200 gives 50 and a stored 20 stays 20; a negative value is
// treated as 0.
int CodeTable::EffectivePageSize(int stored, bool forcePage, int pageSize1)
{
    const int size = std::max(0, stored);
    if (forcePage && pageSize1 > 0 && (size == 0 || size > pageSize1))
        return pageSize1;
    return size;
}

void CodeTable::selectNode(const QString& code, int level, const QString& text)
{
    node_ = code;
    level_ = level;
    nodeText_ = text;
    // The old page number belongs to the old node, whose list may have been longer. The level is
    // kept for the CC column written by save, the text for the refusals of addRow.
    page_ = 1;
    reopen();
}

SqlFilter CodeTable::listCondition() const
{
    QList<SqlFilter> parts;
    if (d_.kind == CodeTableKind::Item) {
        // The hook takes over the node test completely, the root included; without it the root
        // adds no condition.
        if (h_.nodeCondition) {
            parts << h_.nodeCondition(node_);
        } else if (node_ != QLatin1String("%")) {
            const db::TextCondition m = db::MatchCodePrefix(c_.dialect(), d_.categoryColumn, QStringLiteral("node"), node_);
            parts << SqlFilter{m.sql, {{m.param, m.value}}};
        }
    }
    if (h_.condition)
        parts << h_.condition();
    parts << search_;
    return joined(parts);
}

void CodeTable::reopen()
{
    const db::Dialect& dialect = c_.dialect();
    const QString table = d_.table.sql(dialect);
    const QString select = QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ");
    // Rows about to be read replace the edited ones, so removals noted but not saved are dropped
    // with them.
    deleted_.clear();
    if (h_.open) {
        h_.open(rows_, pageSize_, page_, pageCount_, recordCount_);
        addDisplayColumns();
        return;
    }
    if (d_.kind == CodeTableKind::Category) {
        // A category list shows one level, the rows whose FL is the chosen node. Neither search_
        // nor paging plays a part here.
        const SqlFilter more = h_.condition ? h_.condition() : SqlFilter{};
        QList<QPair<QString, QVariant>> params{{QStringLiteral("fl"), node_}};
        params += more.params;
        rows_.Open(select + table + QStringLiteral(" WHERE FL=:fl") +
                       (more.isEmpty() ? QString() : QStringLiteral(" AND ") + more.sql) + QStringLiteral(" ORDER BY BM"),
                   params, d_.table);
    } else if (d_.paging) {
        // Counting is asked for, so openPage takes the full query and cannot return false; its
        // result needs no check.
        openPage(page_, true);
    } else {
        const SqlFilter where = listCondition();
        QString sql = select + table;
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.sql;
        sql += d_.kind == CodeTableKind::Item
                   ? QStringLiteral(" ORDER BY ") + d_.categoryColumn.sql(dialect) + QStringLiteral(", BM")
                   : QStringLiteral(" ORDER BY BM");
        // Items are ordered by category first, so the last row is the one with the highest code
        // only within a single category.
        rows_.Open(sql, where.params, d_.table);
    }
    addDisplayColumns();
}

void CodeTable::addDisplayColumns()
{
    if (d_.displayColumns.isEmpty() || rows_.table().isEmpty())
        return;
    // A display column is added only if the query did not bring it, then filled for each row from
    // that row's other values.
    for (const DisplayColumn& c : d_.displayColumns)
        if (rows_.columnIndex(c.name) < 0)
            rows_.AddColumn({c.name, QStringLiteral("varchar")});
    for (int r = 0; r < rows_.count(); ++r)
        showDisplay(r);
}

// Computes the shown texts of one row again; setValue and addRow call it after their changes, as
// these texts may depend on the columns just set.
void CodeTable::showDisplay(int row)
{
    for (const DisplayColumn& c : d_.displayColumns)
        if (rows_.columnIndex(c.name) >= 0)
            rows_.setValue(row, c.name, c.value(rows_, row));
}

// The pointer leads into the description and is null for an ordinary column, which tells setValue
// where a value belongs.
const DisplayColumn* CodeTable::displayColumn(const QString& name) const
{
    for (const DisplayColumn& c : d_.displayColumns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void CodeTable::setPageSize(int size)
{
    size = std::max(0, size);
    if (size != pageSize_) {
        // A page count made with another size is worthless. Clearing it with the remembered
        // condition forces the next openPage to count again; this method itself reads nothing.
        readSql_.clear();
        readParams_.clear();
        pageCount_ = 0;
    }
    pageSize_ = size;
}

void CodeTable::goToPage(int page, bool recount)
{
    // Page numbers are held within the known range: with 5 pages, 9 becomes 5 and 0 becomes 1.
    // Before the first count only the lower bound applies.
    page = std::max(1, pageCount_ > 0 ? std::min(page, pageCount_) : page);
    // page_ must still name the page shown while openPage runs, since the keys it compares belong
    // to that page; it is set only after success. A jump that no key can serve returns false and
    // goes on to the full reading below.
    if (d_.paging && pageSize_ > 0 && !recount && !h_.open && openPage(page, false)) {
        deleted_.clear();
        page_ = page;
        addDisplayColumns();
        return;
    }
    page_ = page;
    reopen();
}

bool CodeTable::openPage(int page, bool count)
{
    const SqlFilter where = listCondition();
    // Key reading rests on the old counts and keys, which hold only for the very same condition
    // and values.
    const bool sameCondition = where.sql == readSql_ && where.params == readParams_ && pageCount_ > 0;
    if (count || !sameCondition || pageSize_ <= 0) {
        OpenPagedQuery(rows_, d_.table, db::Name("BM"), selectList(), where, pageSize_, page, pageCount_,
                       recordCount_);
    } else {
        // Pages next to the one shown are read by key: no count, no reading of the pages before.
        const db::Dialect& dialect = c_.dialect();
        const QString table = d_.table.sql(dialect);
        const QString cond = where.isEmpty() ? QString() : QLatin1Char('(') + where.sql + QStringLiteral(") AND ");
        QList<QPair<QString, QVariant>> params = where.params;
        QString sql;
        const QString select = QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ");
        // With "1=1" as the test for page 1, the WHERE stays valid even without another condition.
        const auto ascending = [&](const QString& keyTest) {
            return select + table + QStringLiteral(" WHERE ") + cond + keyTest +
                   QStringLiteral(" ORDER BY BM") + dialect.limit(pageSize_);
        };
        // Takes the rows nearest the end by reading backwards, then turns them round in the outer
        // query so that the page shows in ascending order.
        const auto fromTheEnd = [&](const QString& keyTest, int rows) {
            return QStringLiteral("SELECT * FROM (") + select + table + QStringLiteral(" WHERE ") + cond + keyTest +
                   QStringLiteral(" ORDER BY BM DESC") + dialect.limit(rows) + QStringLiteral(") T ORDER BY BM");
        };
        // With 20 rows a page and page 3 showing codes 0041 to 0060, page 4 is read as BM above
        // 0060 and page 2 as the last 20 below 0041. BM has to be unique for this, or rows sharing
        // a border code would be skipped.
        if (page == 1) {
            sql = ascending(QStringLiteral("1=1"));
        } else if (page == page_ && !firstKey_.isEmpty()) {
            sql = ascending(QStringLiteral("BM>=:page_key"));
            params.append({QStringLiteral("page_key"), firstKey_});
        } else if (page == page_ + 1 && !lastKey_.isEmpty()) {
            sql = ascending(QStringLiteral("BM>:page_key"));
            params.append({QStringLiteral("page_key"), lastKey_});
        } else if (page == page_ - 1 && !firstKey_.isEmpty()) {
            sql = fromTheEnd(QStringLiteral("BM<:page_key"), pageSize_);
            params.append({QStringLiteral("page_key"), firstKey_});
        } else if (page == pageCount_) {
            // The last page holds only the remainder: 95 records at 20 a page make 5 pages, and 95
            // - 4 * 20 = 15 rows are read. A full page of 20 would repeat 5 rows of page 4.
            sql = fromTheEnd(QStringLiteral("1=1"), std::max(1, recordCount_ - (pageCount_ - 1) * pageSize_));
        } else {
            return false;
        }
        rows_.Open(sql, params, d_.table);
    }
    readSql_ = where.sql;
    readParams_ = where.params;
    const int n = rows_.count();
    // The keys are taken from the rows as read, before anyone adds or edits, so paging starts from
    // stored codes. An empty page leaves both empty, which rules out reading its neighbours by
    // key.
    firstKey_ = n > 0 ? rows_.value(0, QStringLiteral("BM")).toString() : QString();
    lastKey_ = n > 0 ? rows_.value(n - 1, QStringLiteral("BM")).toString() : QString();
    return true;
}

void ApplyLiveFilter(RowSet& rows, const FilterField& field, const QString& text)
{
    if (text.isEmpty()) {
        rows.ClearFilter();
        return;
    }
    // Columns and text are copied into the test, which outlives this call. Columns the rows lack
    // are passed over; if none of them exists, no row matches and the list shows empty.
    rows.SetFilter([columns = field.columns, text](const RowSet& r, int row) {
        for (const auto& [column, how] : columns)
            if (r.columnIndex(column) >= 0 && db::TextMatches(r.value(row, column).toString(), text, how))
                return true;
        return false;
    });
}

// Builds parts such as "MC=:mc" for the columns that hold something and appends their values to
// params, leaving what is already there. Null and empty values are left out, so they never
// overwrite stored ones; the result may be empty, and then there is nothing to update.
QStringList NonEmptyAssignments(const RowSet& rows, int row, std::initializer_list<const char*> columns,
                                QList<QPair<QString, QVariant>>& params)
{
    QStringList assignments;
    for (const char* name : columns) {
        const QString column = QString::fromLatin1(name);
        const QVariant value = rows.value(row, column);
        if (value.isNull() || value.toString().isEmpty())
            continue;
        assignments << column + QStringLiteral("=:") + column.toLower();
        params.append({column.toLower(), value});
    }
    return assignments;
}

void CodeTable::setLiveFilter(const QString& text)
{
    using M = db::TextMatch;
    if (!d_.liveFilterColumns.isEmpty())
        ApplyLiveFilter(rows_, {QString(), d_.liveFilterColumns}, text);
    else
        ApplyLiveFilter(rows_, {QString(), {{"BM", M::StartsWith}, {"MC", M::Contains}, {"JP", M::Contains}}}, text);
}

// A shortened column list must still contain BM, because paging, proposing codes and saving read
// it from the rows.
QString CodeTable::selectList() const
{
    if (d_.columns.isEmpty())
        return QStringLiteral("*");
    QStringList names;
    for (const QString& c : d_.columns)
        names << db::Name::column(c_, d_.table, c).sql(c_.dialect());
    return names.join(QStringLiteral(", "));
}

// Returns the new row's index, or -1 with the reason in refusal. The checks come first, so a
// refusal leaves the rows untouched.
int CodeTable::addRow(PendingMessage& refusal)
{
    refusal = {};
    if (d_.kind == CodeTableKind::Item) {
        // The root, and the nodes of rows without a valid category ("??", "@@"), are no category.
        if (node_ == QLatin1String("%") || node_ == QLatin1String("??") || node_ == QLatin1String("@@")) {
            refusal = warning(QStringLiteral("请先在左侧窗口中选择具体的[") + nodeText_ + QStringLiteral("]！"));
            // If the tree has no usable category at all, asking the user to choose one would lead
            // nowhere; the message then names the place where categories are added.
            if (!d_.treeFilledBy.isEmpty() &&
                !db::scalar(c_, QStringLiteral("SELECT 1 FROM ") + d_.treeTable.sql(c_.dialect()) +
                                    (d_.treeEnabledOnly ? QStringLiteral(" WHERE QY_FLAG='T'") : QString()) +
                                    c_.dialect().limit(1))
                     .isValid())
                refusal = warning(QStringLiteral("还没有[") + d_.treeCaption + QStringLiteral("]，请先在[") + d_.treeFilledBy +
                                  QStringLiteral("]中添加！"));
            return -1;
        }
        QString sql = QStringLiteral("SELECT 1 FROM ") + d_.treeTable.sql(c_.dialect()) + QStringLiteral(" WHERE FL=:fl");
        if (d_.treeEnabledOnly)
            sql += QStringLiteral(" AND QY_FLAG='T'");
        QList<QPair<QString, QVariant>> params{{QStringLiteral("fl"), node_}};
        if (!d_.treeCondition.isEmpty()) {
            sql += QStringLiteral(" AND (") + d_.treeCondition.sql + QLatin1Char(')');
            params += d_.treeCondition.params;
        }
        // A row found here has the node as its parent, so the node is not a leaf and may not take
        // items.
        if (db::scalar(c_, sql + c_.dialect().limit(1), params).isValid()) {
            refusal = warning(QStringLiteral("请先在左侧窗口中选择[") + nodeText_ + QStringLiteral("]的最下一级类别！"));
            return -1;
        }
    }
    if (h_.beforeInsert) {
        const QString text = h_.beforeInsert();
        if (!text.isEmpty()) {
            refusal = warning(text);
            return -1;
        }
    }
    // The last row's code is the lower bound of the proposal, saved or not.
    const int lastRow = rows_.count() - 1;
    QString code = lastRow >= 0 ? rows_.value(lastRow, QStringLiteral("BM")).toString() : QString();
    // The hook may supply prefix and scope; otherwise a flat table has no prefix and the others
    // use the node's code. NextCode replaces code with its proposal.
    const auto [prefix, scope] = h_.codeStart ? h_.codeStart(node_)
                                              : QPair<QString, QString>(d_.kind == CodeTableKind::Flat ? QString() : node_, d_.scope);
    NextCode(c_, code, prefix, d_.firstSuffix, d_.table, scope);

    const int row = rows_.Append();
    rows_.setValue(row, QStringLiteral("BM"), code);
    if (d_.kind == CodeTableKind::Category)
        rows_.setValue(row, QStringLiteral("FL"), node_);
    else if (d_.kind == CodeTableKind::Item)
        rows_.setValue(row, d_.categoryColumn.text(), node_);
    if (rows_.columnIndex(QStringLiteral("QY_FLAG")) >= 0)
        rows_.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    // The order sets who wins: a default may override the code, category or enabled flag set
    // above, and afterInsert may override the defaults. afterInsert also gets the former last row,
    // which is -1 if the list was empty.
    for (auto it = d_.defaults.begin(); it != d_.defaults.end(); ++it)
        rows_.setValue(row, it.key(), it.value());
    if (h_.afterInsert)
        h_.afterInsert(rows_, row, lastRow);
    showDisplay(row);
    return row;
}

// An empty text returns false with an empty refusal: the code stays as it was and there is nothing
// to tell the user.
bool CodeTable::setCode(int row, const QString& text, PendingMessage& refusal)
{
    refusal = {};
    if (text.isEmpty())
        return false;
    if (d_.typedCodeUnique && CheckCodeExists(c_, d_.table, text, &refusal))
        return false;
    const int bm = rows_.columnIndex(QStringLiteral("BM"));
    if (rows_.TrySetValue(row, bm, text))
        return true;
    // Only a code longer than its column is refused here: said, not dropped.
    const RowSet::Column& c = rows_.columns()[bm];
    refusal = warning(QStringLiteral("[%1]的长度超出允许范围[最多%2个字符]！")
                          .arg(c.SM.isEmpty() ? QStringLiteral("编码") : c.SM)
                          .arg(c.KD));
    return false;
}

void CodeTable::setValue(int row, const QString& column, const QVariant& value)
{
    // A display column has no stored value of its own, so its edit function passes the input on to
    // real columns; without such a function the input is ignored.
    if (const DisplayColumn* shown = displayColumn(column)) {
        if (shown->edit)
            shown->edit(rows_, row, value);
    } else {
        rows_.setValue(row, column, value);
    }
    showDisplay(row);
    if (!d_.pinyinColumns.contains(column, Qt::CaseInsensitive))
        return;
    const int jp = rows_.columnIndex(d_.pinyinTarget);
    if (jp < 0)
        return;
    // The initials come from all source columns joined in the order described, so changing one of
    // them rebuilds the whole text and replaces initials typed by hand.
    QString text;
    for (const QString& c : d_.pinyinColumns)
        text += rows_.value(row, c).toString();
    // The column's width holds: a long name's initials are cut, not refused. The set's GG_HZ
    // gives the characters the built-in tables lack.
    rows_.setValue(row, jp, fit(d_.pinyinTarget, PinyinInitials(text, &c_)));
}

int CodeTable::width(const QString& column) const
{
    // The widths are read on first use and kept for the life of the object. Only varchar columns
    // with a positive width enter; for others the lookup gives 0, meaning no known limit.
    if (!widths_) {
        widths_.emplace();
        db::Query q(c_, QStringLiteral("SELECT MC, KD, LX FROM GG_TB_MX WHERE upper(TableName)=upper(:t)"));
        q.bind(QStringLiteral("t"), d_.table.text()).exec();
        while (q.next())
            if (q.value(2).toString() == QLatin1String("varchar") && q.value(1).toInt() > 0)
                widths_->insert(q.value(0).toString().toUpper(), q.value(1).toInt());
    }
    return widths_->value(column.toUpper(), 0);
}

QString CodeTable::fit(const QString& column, const QString& text) const
{
    const int w = width(column);
    // With a width of 10, a text of 12 characters keeps its first 10; a width of 0 leaves it
    // whole.
    return w > 0 && text.size() > w ? text.left(w) : text;
}

bool CodeTable::removeRow(int row, PendingMessage& refusal)
{
    refusal = {};
    if (h_.beforeRemove && !h_.beforeRemove(rows_, row, refusal))
        return false;
    const QString code = rows_.value(row, QStringLiteral("BM")).toString();
    const db::Dialect& dialect = c_.dialect();
    // A category goes only when nothing hangs below it: first no row may have it as parent, then
    // no item's category may begin with its code. For 01, an item filed under 0103 is enough to
    // refuse.
    if (d_.kind == CodeTableKind::Category) {
        if (db::scalar(c_, QStringLiteral("SELECT 1 FROM ") + d_.table.sql(dialect) + QStringLiteral(" WHERE FL=:fl") +
                               dialect.limit(1),
                       {{QStringLiteral("fl"), code}})
                .isValid()) {
            refusal = warning(QStringLiteral("请先删除该类别的下级类别！"));
            return false;
        }
        if (!d_.itemTable.isEmpty()) {
            const db::TextCondition m = db::MatchText(dialect, d_.itemColumn, QStringLiteral("code"), code,
                                                      db::TextMatch::StartsWith);
            if (db::scalar(c_, QStringLiteral("SELECT 1 FROM ") + d_.itemTable.sql(dialect) + QStringLiteral(" WHERE ") +
                                   m.sql + dialect.limit(1),
                           {{m.param, m.value}})
                    .isValid()) {
                refusal = warning(d_.itemInUseMessage);
                return false;
            }
        }
    } else if (!d_.inUseColumn.isEmpty() && !code.isEmpty() &&
               WarnIfCodeInUse(c_, d_.inUseColumn, code, d_.inUseCaption, &refusal, d_.ownSideTables)) {
        return false;
    }
    // A row added but not yet saved does not exist in the database, so its code is not noted for
    // lockRows and joinSave.
    if (rows_.state(row) != RowSet::State::Inserted && !code.isEmpty())
        deleted_ << code;
    rows_.Remove(row);
    return true;
}

QString CodeTable::checkCategoryRow(int row) const
{
    const QString code = rows_.value(row, QStringLiteral("BM")).toString();
    if (code == QLatin1String("*"))
        return QStringLiteral("当前行[编码]不能为[*]！");
    if (code.isEmpty())
        return QStringLiteral("当前行[编码]还没有填呢！");
    // The code must extend the chosen node: under 01, 0103 passes and 0203 is refused with the
    // length 2 and the prefix 01 in the message. At the root "*" there is no prefix to keep.
    const QString prefix = h_.nodePrefix ? h_.nodePrefix() : node_;
    if (prefix != QLatin1String("*") && !code.startsWith(prefix))
        return QStringLiteral("当前行[编码]的前%1位必须是[%2]！").arg(prefix.size()).arg(prefix);
    return {};
}

CodeTable::SaveResult CodeTable::save()
{
    SaveResult result;
    // The hook runs on added and changed rows before the checks, so that these see the values it
    // fills in.
    if (h_.beforeSaveRow)
        for (int row = 0; row < rows_.count(); ++row)
            if (rows_.state(row) == RowSet::State::Inserted || rows_.state(row) == RowSet::State::Modified)
                h_.beforeSaveRow(rows_, row);
    // Unchanged rows are checked too, and the first one refused ends the save before the database
    // is touched; its index is returned with the message.
    for (int row = 0; row < rows_.count(); ++row) {
        QString message;
        if (d_.kind == CodeTableKind::Category) {
            message = checkCategoryRow(row);
            if (message.isEmpty() && h_.rowMessage)
                message = h_.rowMessage(rows_, row);
            const QVariant level = rows_.value(row, QStringLiteral("CC"));
            // The level is written only where it differs, which spares correct rows a needless
            // change.
            if (message.isEmpty() && rows_.columnIndex(QStringLiteral("CC")) >= 0 &&
                (level.isNull() || level.toInt() != level_))
                rows_.setValue(row, QStringLiteral("CC"), level_);
        } else {
            QString label;
            // The loop does not stop at the first gap, so with several required columns empty the
            // message names the last of them. checkRow is asked only when none is missing.
            for (const RequiredColumn& r : d_.required)
                if (rows_.value(row, r.column).toString().isEmpty())
                    label = r.label;
            if (label.isEmpty() && h_.checkRow)
                label = h_.checkRow(rows_, row);
            if (!label.isEmpty())
                message = d_.requiredMessage.arg(label);
        }
        if (!message.isEmpty()) {
            result.row = row;
            result.message = message;
            return result;
        }
    }
    try {
        db::Transaction t(c_);
        // Locking comes before writing. For changed rows it uses the original code, since the
        // database still knows the row by that one even if BM was edited.
        if (d_.lockRows) {
            QStringList codes = deleted_;
            for (int row = 0; row < rows_.count(); ++row)
                if (rows_.state(row) == RowSet::State::Modified)
                    codes << rows_.originalValue(row, QStringLiteral("BM")).toString();
            d_.lockRows(c_, codes);
        }
        rows_.ApplyUpdates();
        // Writes of the hook belong to the same transaction and come after the rows themselves, so
        // it can build on the new codes and still gets the deleted ones.
        if (h_.joinSave)
            h_.joinSave(c_, deleted_);
        t.commit();
    } catch (const db::DbError& e) {
        result.message = QStringLiteral("保存失败！");
        result.reason = e.message();
        return result;
    }
    // Cleared only after the commit: when saving fails, the codes remain and the next attempt
    // passes them on again.
    deleted_.clear();
    result.saved = true;
    result.message = QStringLiteral("保存成功！");
    return result;
}

}  // namespace masterdata
