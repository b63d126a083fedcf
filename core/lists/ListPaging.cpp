/*
 * Builds and runs the SQL behind list forms: paged reads, text searches, category trees and code
 * checks, with the small pieces of UI that show them. Conditions travel as a SqlFilter, SQL text
 * beside its bound values, so a step that adds a placeholder must add its parameter too, under a
 * name not yet used in that statement. A caption and a search text become a filter, a paged open
 * reads one page into a RowSet and reports the counts, and UpdatePager turns those into a label
 * and buttons. The tree builders put the root's categories in place, and the load methods add the
 * children of the current node later, through the same category condition.
 */
#include "lists/ListPaging.h"

#include "ui/BLL_2.h"
#include "lists/Pinyin.h"
#include "db/RowSet.h"
#include "db/Db.h"
#include "db/SearchIndex.h"
#include "db/SqlText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <QSet>
#include <QStringEncoder>
#include <algorithm>
#include <stdexcept>

namespace {

// The same filter once more under other placeholder names, for a statement that needs it twice.
SqlFilter renamed(const SqlFilter& f, const QString& suffix)
{
    // Works on copies, so the caller's filter stays usable beside the result. With suffix "_pg",
    // ":flt_0" becomes ":flt_0_pg" in the text and "flt_0_pg" in the parameters.
    SqlFilter out{f.sql, {}};
    QList<QPair<QString, QVariant>> params = f.params;
    // Longest names first, so ":a_1" is not hit by ":a".
    std::sort(params.begin(), params.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& p : params) {
        const QString bare = p.first.startsWith(u':') ? p.first.mid(1) : p.first;
        // The lookahead demands that the name ends here. It keeps ":flt_1" from matching inside
        // ":flt_10", and a placeholder that already has its suffix from being changed again.
        out.sql.replace(QRegularExpression(":" + QRegularExpression::escape(bare) + "(?![A-Za-z0-9_])"),
                        ":" + bare + suffix);
        out.params.append({bare + suffix, p.second});
    }
    return out;
}

QList<QPair<QString, QVariant>> joined(const QList<QPair<QString, QVariant>>& a, const QList<QPair<QString, QVariant>>& b)
{
    auto out = a;
    out.append(b);
    return out;
}

// Must run after the page is opened, because an empty page sets both totals to 0 without a count
// query. With no page size the two outputs keep the values the caller gave them. The filter has to
// be the one the page was read with, or the totals belong to another list.
void countRows(RowSet& rows, const db::Name& table, const SqlFilter& where, int pageSize, int& pageCount,
               int& recordCount)
{
    if (rows.count() == 0) {
        pageCount = 0;
        recordCount = 0;
        return;
    }
    if (pageSize <= 0)
        return;
    QString sql = "SELECT count(*) FROM " + table.sql(rows.connection().dialect());
    if (!where.isEmpty())
        sql += " WHERE " + where.sql;
    recordCount = db::scalar(rows.connection(), sql, where.params).toInt();
    // Rounds up: 41 records at 20 a page give (41 + 19) / 20 = 3 pages, and 40 give 2.
    pageCount = (recordCount + pageSize - 1) / pageSize;
}

// One searchable column with the caption shown for it. The caption is the lookup key in
// buildFilter, so the text offered to the user and the text stored here must be identical.
struct Field {
    QString caption;
    db::Name column;
};

// Holds the columns of all partner kinds together; PartnerSearchCaptions decides which of them a
// kind is offered. A caption added there needs an entry here, otherwise choosing it gives an empty
// filter.
const QList<Field>& partnerFields()
{
    static const QList<Field> f{{"编码", "BM"}, {"名称", "MC"}, {"地址", "DZ"}, {"电话", "DH"}, {"手机", "SJ"},
                                {"传真", "CZ"}, {"简拼", "JP"}, {"卡号", "CARD"}, {"状态", "STATE"}, {"生日", "SR"}};
    return f;
}

// DrugSearchCaptions, BuildDrugFilter and the in-memory search all read this list, so a column
// added here is offered, searched by "全部" and filtered in memory without further changes.
const QList<Field>& drugFields()
{
    static const QList<Field> f{{"编码", "BM"}, {"条码", "TM"}, {"名称", "MC"}, {"简拼", "JP"},
                                {"规格", "GG"}, {"剂型", "JXMC"}, {"通用名称", "TYMC"}, {"生产厂家", "SCCJ"},
                                {"批准文号", "PZWH"}, {"货位编号", "HWBH"}};
    return f;
}

// Columns of "全部" for a partner list kind: the first seven, then the kind's own.
QList<db::Name> partnerAllColumns(int kind)
{
    QList<db::Name> cols{"BM", "MC", "DZ", "DH", "SJ", "CZ", "JP"};
    if (kind == 1)
        cols << "CARD" << "STATE";
    else if (kind == 2)
        cols << "SR";
    return cols;
}

// An empty text and a caption that is not in the list both give an empty filter, which the callers
// take as "no restriction", so the list then shows all its rows rather than none.
SqlFilter buildFilter(const db::Dialect& d, const QList<Field>& fields, const QList<db::Name>& allColumns,
                      const QString& caption, const QString& text, const db::Name& alias)
{
    if (text.isEmpty())
        return {};
    if (caption == QStringLiteral("全部"))
        return ContainsTextFilter(d, allColumns, text, alias);
    for (const Field& f : fields)
        if (f.caption == caption)
            return ContainsTextFilter(d, {f.column}, text, alias);
    return {};
}

// Numbers are written with up to 15 significant digits and no trailing zeros, so 95.0 becomes
// "95". A value that is already text is kept as it stands, even if it looks like a number, so
// "095" keeps its leading zero.
QString textOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && v.typeId() != QMetaType::QString)
        return QString::number(d, 'g', 15);
    return v.toString();
}

// With a parent the tree argument is ignored; without one the node becomes a top-level item. In
// both cases the tree ends up owning the item. The code lies under UserRole, where NodeCode reads
// it, and the two picture numbers follow in the next two roles.
QTreeWidgetItem* addNode(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text, const QString& data,
                         int image, int selected)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, data);
    item->setData(0, Qt::UserRole + 1, image);
    item->setData(0, Qt::UserRole + 2, selected);
    return item;
}

// " and FL=:fl" and " and QY_FLAG=:qy" after the caller's condition, as one bound filter.
SqlFilter categoryCondition(const SqlFilter& where, const QString& parentCode, bool withParent, bool activeOnly)
{
    // The result is a chain in which each part starts with "and", made for BuildWhereClause.
    // "LX=:dw_lx" with both options becomes " and (LX=:dw_lx) and FL=:cat_fl and QY_FLAG=:cat_qy".
    // A condition that already starts with "and" is taken as such a chain and not wrapped.
    SqlFilter f = where;
    if (!f.sql.trimmed().isEmpty() && !f.sql.trimmed().startsWith(QStringLiteral("and"), Qt::CaseInsensitive))
        f.sql = " and (" + f.sql + ")";
    if (withParent) {
        // The "cat_" names keep these placeholders apart from those in the caller's condition,
        // such as dw_lx.
        f.sql += QStringLiteral(" and FL=:cat_fl");
        f.params.append({"cat_fl", parentCode});
    }
    if (activeOnly) {
        f.sql += QStringLiteral(" and QY_FLAG=:cat_qy");
        f.params.append({"cat_qy", QStringLiteral("T")});
    }
    return f;
}

// Appends to whatever the parent already holds, so a caller that reloads must empty the node
// first. A row with BM "01" and MC "X" is shown as "01.X" and carries "01" as its code.
void addCategoryRows(db::Connection& c, QTreeWidgetItem* parent, const db::Name& table, const SqlFilter& cond)
{
    db::Query q(c, "SELECT BM, MC FROM " + table.sql(c.dialect()) + BuildWhereClause(cond.sql) + " ORDER BY BM");
    cond.bindTo(q);
    q.exec();
    while (q.next()) {
        const QString bm = q.value(0).toString();
        addNode(parent, nullptr, bm + "." + q.value(1).toString(), bm, 3, 4);
    }
}

}  // namespace

// Each column gets its own placeholder: two columns use flt_0 and flt_1, both bound for the same
// text. The parts are joined by "or" with no brackets around the whole, so whoever adds an "and"
// must bracket the result first. No columns give an empty filter.
SqlFilter ContainsTextFilter(const db::Dialect& d, const QList<db::Name>& columns, const QString& text,
                             const db::Name& alias)
{
    SqlFilter f;
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i) {
        const db::TextCondition m = db::MatchText(d, columns[i].qualified(alias), QStringLiteral("flt_%1").arg(i), text);
        parts << m.sql;
        f.params.append({m.param, m.value});
    }
    f.sql = parts.join(" or ");
    return f;
}

// ---- Paging -------------------------------------------------------------------------------

int SearchKeysAtOnce(const QString& text)
{
    // Up to some 20,000 short keys cost a few milliseconds to read; more and the page by the key
    // index with a count beside it is as quick.
    return text.toUcs4().size() >= 3 ? 20000 : 0;
}

SqlFilter KeysUpToStatement(const db::Dialect& d, const SqlFilter& keysStatement, int limit)
{
    // Materialised, so that the planner reads the matches (by the search index) and sorts them
    // rather than walking the key index in order and testing row after row.
    // On PostgreSQL the read stays serial: current_schema() is a function the server marks unsafe
    // in parallel, so no part of the statement goes to workers. Their start-up costs more than the
    // few thousand index look-ups of a search, yet a high estimate of its matches would choose them.
    const QString serial =
        d.kind() == db::Kind::PostgreSQL ? QStringLiteral(" WHERE current_schema() IS NOT NULL") : QString();
    // Asks for one key more than the limit, so that ReadKeysUpTo can tell a complete set from a
    // cut one: a limit of 20000 reads at most 20001 keys. Column 1 is the key, and the order
    // matters because KeysIn later picks a page by position.
    return {QStringLiteral("WITH M AS MATERIALIZED (") + keysStatement.sql + QStringLiteral(") SELECT * FROM M") + serial +
                QStringLiteral(" ORDER BY 1") + d.limit(limit + 1),
            keysStatement.params};
}

// False means there are more matches than the limit. The list then holds only the lowest limit + 1
// keys and must not be counted or paged as if it were the whole result.
bool ReadKeysUpTo(db::Connection& c, const SqlFilter& keysStatement, int limit, QVariantList& keys)
{
    keys.clear();
    const SqlFilter statement = KeysUpToStatement(c.dialect(), keysStatement, limit);
    db::Query q(c, statement.sql);
    statement.bindTo(q);
    q.exec();
    while (q.next())
        keys.append(q.value(0));
    return keys.size() <= limit;
}

// Takes the keys of one page by position. Of 45 keys, from 40 with a count of 20 leaves five,
// bound as pk_0 to pk_4. The start must not be negative; one beyond the end yields the condition
// that matches nothing, so the statement stays valid SQL.
SqlFilter KeysIn(const QString& keySql, const QVariantList& keys, int from, int count)
{
    SqlFilter f;
    QStringList names;
    for (int i = from; i < std::min<qsizetype>(keys.size(), from + qsizetype(count)); ++i) {
        const QString name = QStringLiteral("pk_%1").arg(i - from);
        names << u':' + name;
        f.params.append({name, keys[i]});
    }
    // No key: a list that matches nothing.
    f.sql = names.isEmpty() ? QStringLiteral("1=0") : keySql + QStringLiteral(" IN (") + names.join(u',') + u')';
    return f;
}

// Pages by key in one of two ways. If keysAtOnce allows it and the matches fit, all matching keys
// are read once and give both the page and the count. Otherwise the database finds the page and
// countRows asks for the total. Both ways select rows by key value, so the key must be unique and
// not null, or pages would overlap or lose rows. A page size of 0 reads the whole list.
void OpenPagedQuery(RowSet& rows, const db::Name& table, const db::Name& keyField, const QString& selectList,
                    const SqlFilter& where, int pageSize, int pageNo, int& pageCount, int& recordCount, int keysAtOnce)
{
    const db::Dialect& d = rows.connection().dialect();
    const QString t = table.sql(d), key = keyField.sql(d);
    if (pageSize > 0 && keysAtOnce > 0) {
        QVariantList keys;
        const SqlFilter matching{"SELECT " + key + " FROM " + t + (where.isEmpty() ? QString() : " WHERE (" + where.sql + ")"),
                                 where.params};
        if (ReadKeysUpTo(rows.connection(), matching, keysAtOnce, keys)) {
            // A page number below 1 counts as the first. Page 3 at 20 a page starts at position
            // 40.
            const SqlFilter page = KeysIn(key, keys, (std::max(pageNo, 1) - 1) * pageSize, pageSize);
            rows.Open("SELECT " + selectList + " FROM " + t + " WHERE " + page.sql + " ORDER BY " + key, page.params, table);
            // The key list already holds the total, so no count query is needed. An empty page
            // reports 0, the same rule as in countRows.
            recordCount = rows.count() == 0 ? 0 : int(keys.size());
            pageCount = (recordCount + pageSize - 1) / pageSize;
            return;
        }
    }
    // Reached without a page size, without a key limit, or when the matches exceeded it. When
    // paging, this text becomes the inner key query and the select list is added around it further
    // down.
    QString sql = pageSize > 0 ? "SELECT " + key : "SELECT " + selectList;
    sql += " FROM " + t;
    QList<QPair<QString, QVariant>> params = where.params;
    if (!where.isEmpty())
        sql += " WHERE (" + where.sql + ")";
    if (pageSize > 0 && pageNo > 1) {
        // Keyset paging: the keys above the largest key of the pages before.
        const SqlFilter inner = renamed(where, "_pg");
        // For page 3 at 20 a page the inner query takes the first 40 matching keys and their
        // maximum; the outer one goes on above it. The caller's filter must stand in both, since
        // without it inside, the 40 would include rows that are not in the list.
        sql += (where.isEmpty() ? " WHERE " : " AND ") + key + " > (SELECT max(ID) FROM (SELECT " + key +
               " AS ID FROM " + t + (inner.isEmpty() ? QString() : " WHERE (" + inner.sql + ")") +
               " ORDER BY " + key + d.limit((pageNo - 1) * pageSize) + ") T)";
        // The filter's values are now needed twice, once under the original names and once under
        // the "_pg" names.
        params = joined(params, inner.params);
    }
    sql += " ORDER BY " + key;
    if (pageSize > 0) {
        // The page's keys first, then its rows: the keys can come from an index alone (the
        // condition's columns beside the key), where reading whole rows in key order until a page
        // is full would visit every row of the categories before.
        sql = "SELECT " + selectList + " FROM " + t + " WHERE " + key + " IN (" + sql + d.limit(pageSize) +
              ") ORDER BY " + key;
    }
    rows.Open(sql, params, table);
    countRows(rows, table, where, pageSize, pageCount, recordCount);
}

// For lists sorted by something other than the key. The order should end in a unique column, as
// rows with equal sort values may otherwise come in a different order for each page and show up
// twice or not at all. The order and the select list go into the statement as they are, so they
// must be SQL written by the program, not typed text.
void OpenPagedQueryOffset(RowSet& rows, const db::Name& table, const QString& orderBy, const QString& selectList,
                          const SqlFilter& where, int pageSize, int pageNo, int& pageCount, int& recordCount)
{
    QString sql = "SELECT " + selectList + " FROM " + table.sql(rows.connection().dialect());
    if (!where.isEmpty())
        sql += " WHERE " + where.sql;
    if (!orderBy.isEmpty())
        sql += " ORDER BY " + orderBy;
    // Pages 0 and 1 both start at offset 0; page 3 at 20 a page skips 40 rows. The database still
    // walks over the skipped rows, so late pages cost more than early ones.
    if (pageSize > 0)
        sql += rows.connection().dialect().limit(pageSize) +
               QStringLiteral(" OFFSET %1").arg(qMax(0, pageNo - 1) * pageSize);
    rows.Open(sql, where.params);
    countRows(rows, table, where, pageSize, pageCount, recordCount);
}

QString PagerText(int pageNo, int pageCount, int recordCount)
{
    return QStringLiteral("第%1页 共%2页 记录总数：%3").arg(pageNo).arg(pageCount).arg(recordCount);
}

// Takes the counts that a paged open has just returned, so it belongs after it. On page 1 of 3
// only next and last work, on page 2 all four, on page 3 only first and prior. With no page or a
// single one, none do. A page size of 0 means an unpaged list and hides the label as well.
void UpdatePager(QAbstractButton* first, QAbstractButton* prior, QAbstractButton* next, QAbstractButton* last,
                 QLabel* info, int pageSize, int pageNo, int pageCount, int recordCount)
{
    auto set = [&](bool back, bool forward) {
        first->setEnabled(back);
        prior->setEnabled(back);
        next->setEnabled(forward);
        last->setEnabled(forward);
    };
    if (pageSize == 0) {
        set(false, false);
        info->setVisible(false);
        return;
    }
    info->setVisible(true);
    info->setText(PagerText(pageNo, pageCount, recordCount));
    if (pageCount < 2)
        set(false, false);
    else if (pageNo == 1)
        set(false, true);
    else if (pageNo == pageCount)
        set(true, false);
    else
        set(true, true);
}

// ---- Search -------------------------------------------------------------------------------

QStringList PartnerSearchCaptions(int kind)
{
    // The captions must be spelt as in partnerFields, and the extra ones per kind must agree with
    // partnerAllColumns, so that "全部" covers the same columns as the single choices.
    QStringList out{"全部", "编码", "名称", "地址", "电话", "手机", "传真", "简拼"};
    if (kind == 1)
        out << "卡号" << "状态";
    else if (kind == 2)
        out << "生日";
    return out;
}

QStringList DrugSearchCaptions()
{
    QStringList out{"全部"};
    for (const Field& f : drugFields())
        out << f.caption;
    return out;
}

// Leaves the first entry selected. Both caption lists start with "全部", so a freshly filled box
// searches all columns.
static void fillCombo(QComboBox* combo, const QStringList& items)
{
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(0);
}

void FillPartnerSearchFields(QComboBox* combo, int kind) { fillCombo(combo, PartnerSearchCaptions(kind)); }
void FillDrugSearchFields(QComboBox* combo) { fillCombo(combo, DrugSearchCaptions()); }

// The kind matters only for "全部". A single caption is looked up among the fields of all kinds.
SqlFilter BuildPartnerFilter(const db::Dialect& dialect, const QString& caption, const QString& text,
                             const db::Name& tableAlias, int kind)
{
    return buildFilter(dialect, partnerFields(), partnerAllColumns(kind), caption, text, tableAlias);
}

// Collects the columns the caption covers beside the full list, because the narrowing must cover
// the same columns as the condition it is joined to. With fewer columns, the AND would drop rows
// that match.
SqlFilter BuildDrugFilter(const db::Dialect& dialect, const QString& caption, const QString& text,
                          const db::Name& tableAlias)
{
    QList<db::Name> all, searched;
    for (const Field& f : drugFields()) {
        all << f.column;
        if (caption == QStringLiteral("全部") || f.caption == caption)
            searched << f.column;
    }
    SqlFilter f = buildFilter(dialect, drugFields(), all, caption, text, tableAlias);
    // The set's search index narrows the candidates; the plain condition still decides.
    const db::TextCondition n = db::SearchNarrowing(dialect, db::Name("BM_YP"), searched, tableAlias, QStringLiteral("flt_ss"), text);
    // The brackets hold the "or" parts together before the AND. The name flt_ss cannot meet the
    // numbered names flt_0, flt_1 and so on. Without a condition there is nothing to narrow, so
    // the filter stays empty.
    if (!f.isEmpty() && !n.sql.isEmpty()) {
        f.sql = u'(' + f.sql + QStringLiteral(") AND ") + n.sql;
        f.params.append({n.param, n.value});
    }
    return f;
}

// Lets callers collect parts that each begin with "and" without caring which comes first: " and
// A=:a and B=:b" becomes a where clause from which only the first "and" is gone. A blank condition
// gives no clause at all.
QString BuildWhereClause(const QString& condition)
{
    QString rest = condition.trimmed();
    if (rest.isEmpty())
        return {};
    if (rest.startsWith(QStringLiteral("and"), Qt::CaseInsensitive))
        rest = rest.mid(3);
    return " where " + rest;
}

void OpenPartnersFiltered(RowSet& rows, const QString& caption, const QString& text, int partnerKind)
{
    // Kind 0 is passed on purpose of neither extra set, so "全部" searches the seven shared columns
    // here whatever the partner kind; the kind itself restricts the rows in the statement below.
    const SqlFilter f = BuildPartnerFilter(rows.connection().dialect(), caption, text, {}, 0);
    QString sql = QStringLiteral("SELECT * FROM BM_WLDW WHERE DWLX=:dwlx");
    // AND binds tighter than OR, so without the brackets a match in the second or a later column
    // would bring in partners of other kinds.
    if (!f.isEmpty())
        sql += " AND (" + f.sql + ")";
    sql += " ORDER BY BM";
    rows.Open(sql, joined({{"dwlx", partnerKind}}, f.params), "BM_WLDW");
}

// Mode 1 filters the rows already loaded; the other modes read again from the database, and mode 2
// adds the condition on QY_FLAG. The mode 1 path uses neither lacksSeeAll nor the limit of 50, so
// it shows whatever the set already held.
void SearchDrugs(RowSet& rows, const QString& caption, const QString& text, int mode, bool lacksSeeAll)
{
    if (mode == 1) {
        // In memory: the same columns and the same "contains" as the query, no query.
        QList<db::Name> cols;
        if (caption == QStringLiteral("全部")) {
            for (const Field& f : drugFields())
                cols << f.column;
        } else {
            for (const Field& f : drugFields())
                if (f.caption == caption)
                    cols << f.column;
        }
        // Matches the query path, where an empty text or an unknown caption gives an empty filter
        // and hence no restriction by text.
        if (text.isEmpty() || cols.isEmpty()) {
            rows.ClearFilter();
            return;
        }
        // Every row is tested, also those appended in memory (a report's result is nothing else).
        rows.SetFilter(
            [cols, text](const RowSet& set, int row) {
                // A column the set does not have is passed over, so a result with only some of
                // these columns can still be searched by them. The lambda holds copies of the
                // columns and the text, so it does not depend on this method's locals.
                for (const db::Name& col : cols)
                    if (set.columnIndex(col.text()) >= 0 && db::TextMatches(set.value(row, col.text()).toString(), text))
                        return true;
                return false;
            },
            false);
        return;
    }
    const SqlFilter f = BuildDrugFilter(rows.connection().dialect(), caption, text, {});
    // Collects parts that start with "and" for BuildWhereClause. The values go into params in step
    // with them, starting from those of the text filter.
    QString extra;
    auto params = f.params;
    if (!f.isEmpty())
        extra += " and (" + f.sql + ")";
    if (lacksSeeAll) {
        // The test for null is needed because in SQL a comparison with null is not true: without
        // it, rows with no BJ would vanish along with those marked "*".
        extra += QStringLiteral(" and (BJ is null or BJ<>:bj)");
        params.append({"bj", QStringLiteral("*")});
    }
    if (mode == 2) {
        extra += QStringLiteral(" and QY_FLAG=:qy");
        params.append({"qy", QStringLiteral("T")});
    }
    // Reads at most the first 50 matches by BM, so a set of 50 rows may stand for a longer result.
    rows.Open("SELECT * FROM BM_YP" + BuildWhereClause(extra) + " ORDER BY BM" + rows.connection().dialect().limit(50),
              params, "BM_YP");
}

// Mode 1 makes no use of the flag, so the right is not looked up for it.
void SearchDrugs(TFormDM& dm, RowSet& rows, const QString& caption, const QString& text, int mode)
{
    const bool lacks = mode == 1 ? false : CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP"));
    SearchDrugs(rows, caption, text, mode, lacks);
}

// ---- Category trees -----------------------------------------------------------------------

QString NodeCode(const QTreeWidget* tree, int topIndex)
{
    // An index outside the tree gives a null item and so an empty code, which also covers a tree
    // that has not been filled yet.
    const QTreeWidgetItem* item = tree->topLevelItem(topIndex);
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

namespace {

// The rows whose category code (first column) is missing or unknown, as nodes "code.请归类"
// ("??" for none, "@@" for "%"), then the tree's two command nodes.
void addUnclassifiedAndCommands(db::Query& q, QTreeWidgetItem* root, QTreeWidget* tree)
{
    QStringList codes;
    while (q.next()) {
        QString lb = q.value(0).toString();
        if (lb.isEmpty())
            lb = QStringLiteral("??");
        else if (lb == QStringLiteral("%"))
            lb = QStringLiteral("@@");
        if (!codes.contains(lb))
            codes << lb;
    }
    std::sort(codes.begin(), codes.end());
    for (const QString& lb : codes)
        addNode(root, nullptr, lb + QStringLiteral(".请归类"), lb, 3, 4);
    // Without a parent these two stand beside the root rather than under it. Their data role holds
    // a command constant where the other nodes hold a category code.
    addNode(nullptr, tree, QStringLiteral("新增类别"), kAddNewCode, 0, 0);
    addNode(nullptr, tree, QStringLiteral("刷新列表"), kRefreshTreeView, 0, 0);
}

// Prepares a tree for refilling and puts it back however the fill ends.
struct TreeFill {
    QTreeWidget* t;
    // Does not own the tree, which must outlive this object. Clearing happens here, so pointers to
    // items from an earlier fill are invalid from now on.
    explicit TreeFill(QTreeWidget* tree) : t(tree)
    {
        t->setProperty("tag", 1);  // callers skip their change handlers while the tree fills
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setRootIsDecorated(false);
        t->setIndentation(19);
        t->setHeaderHidden(true);
        t->setUpdatesEnabled(false);
        t->clear();
    }
    // Also runs when a query throws during the fill. Otherwise the tree would stay frozen and its
    // tag would stay 1.
    ~TreeFill()
    {
        t->setUpdatesEnabled(true);
        t->setProperty("tag", 0);
    }
    // A copy would run the destructor twice and release the tree while it is still being filled.
    TreeFill(const TreeFill&) = delete;
    TreeFill& operator=(const TreeFill&) = delete;
};

}  // namespace

// Empties the tree and builds it anew: root, its categories, then the extras on request. Only one
// level is read; LoadSubCategories brings in deeper ones for the current node.
void BuildCategoryTree(db::Connection& c, QTreeWidget* tree, const QString& rootCode, const QString& rootText,
                       const QString& parentCode, bool activeOnly, bool withExtras, const db::Name& table,
                       const SqlFilter& where)
{
    // Must come first. It is then destroyed last, so the selection of the root at the end still
    // happens with the tag at 1.
    TreeFill fill(tree);
    QTreeWidgetItem* root = addNode(nullptr, tree, rootText, rootCode, 0, 0);
    // An empty parent code drops the FL condition, so the root gets the rows of all levels in one
    // flat list.
    addCategoryRows(c, root, table, categoryCondition(where, parentCode, !parentCode.isEmpty(), activeOnly));
    if (withExtras) {
        // Medicines whose category is missing or unknown, whatever the table of the tree.
        db::Query q(c, QStringLiteral("SELECT DISTINCT LB FROM BM_YP WHERE NOT EXISTS(SELECT 1 FROM BM_YPLB WHERE "
                                      "BM_YPLB.BM=BM_YP.LB) OR LB IS NULL"));
        q.exec();
        addUnclassifiedAndCommands(q, root, tree);
    }
    root->setExpanded(true);
    tree->setCurrentItem(root);
}

// Works on the current node, so the caller must select it first. If keepChildren is set and the
// node has children, nothing is read and it is only expanded. A node without children is queried
// on each call, as the tree does not record that a load found none.
void LoadSubCategories(db::Connection& c, bool keepChildren, QTreeWidget* tree, const QString& parentCode,
                       bool activeOnly, const db::Name& table, const SqlFilter& where)
{
    QTreeWidgetItem* node = tree->currentItem();
    if (!node)
        return;
    // takeChildren hands the items over to the caller, so they have to be deleted here.
    if (!keepChildren)
        qDeleteAll(node->takeChildren());
    if (node->childCount() == 0)
        addCategoryRows(c, node, table, categoryCondition(where, parentCode, true, activeOnly));
    node->setExpanded(true);
}

// Mode 0 uses the root code "*" and lists stopped categories too. A mode above 0 uses "%" and
// lists active ones only, and mode 1 also adds the unclassified and command nodes.
void BuildPartnerCategoryTree(db::Connection& c, QTreeWidget* tree, const QString& rootText, int partnerKind,
                              int mode)
{
    TreeFill fill(tree);

    QTreeWidgetItem* root =
        addNode(nullptr, tree, rootText, mode > 0 ? QStringLiteral("%") : QStringLiteral("*"), 0, 0);
    SqlFilter kind{QStringLiteral("LX=:dw_lx"), {{"dw_lx", partnerKind}}};
    // The same condition serves the count and the listing below, so the first category is made
    // exactly when the list would come out empty.
    const SqlFilter top = categoryCondition(kind, QStringLiteral("*"), true, mode > 0);
    // Partners can only be classified once their kind has a category: the first one is made here.
    const QString first = QString::number(partnerKind) + QStringLiteral("01");
    // For kind 2 the new code is "201". After a successful insert no node is added here, since the
    // listing further down reads the new row; adding one as well would show it twice.
    if (db::scalar(c, QStringLiteral("SELECT count(*) FROM BM_DWLB") + BuildWhereClause(top.sql), top.params).toInt() == 0) {
        try {
            db::exec(c, QStringLiteral("INSERT INTO BM_DWLB (BM, MC, FL, LX, QY_FLAG) VALUES (:bm, :mc, :fl, :lx, :qy)"),
                     {{"bm", first}, {"mc", QStringLiteral("第一类")}, {"fl", QStringLiteral("*")}, {"lx", partnerKind},
                      {"qy", QStringLiteral("T")}});
        } catch (const db::DbError&) {
            // Not saved (the code is taken by a stopped category): it is still offered.
            addNode(root, tree, first + QStringLiteral(".第一类"), first, 3, 4);
        }
    }
    addCategoryRows(c, root, "BM_DWLB", top);
    if (mode == 1) {
        // Partners of the kind whose category is missing or unknown.
        db::Query q(c, QStringLiteral("SELECT DISTINCT LB FROM BM_WLDW WHERE DWLX=:lx AND (LB IS NULL OR NOT EXISTS("
                                      "SELECT 1 FROM BM_DWLB WHERE BM_DWLB.BM=BM_WLDW.LB AND BM_DWLB.LX=:lb_lx))"));
        // The kind is bound twice because the statement names it in two places. The inner one
        // makes a code that exists only under another kind count as unknown.
        q.bind(QStringLiteral("lx"), partnerKind).bind(QStringLiteral("lb_lx"), partnerKind);
        q.exec();
        addUnclassifiedAndCommands(q, root, tree);
    }
    root->setExpanded(true);
    tree->setCurrentItem(root);
}

// The partner counterpart of LoadSubCategories: the table is fixed, and the kind is always part of
// the condition, so categories of other kinds under the same parent code stay out.
void LoadPartnerSubCategories(db::Connection& c, bool keepChildren, QTreeWidget* tree, int partnerKind,
                              bool activeOnly, const QString& parentCode)
{
    QTreeWidgetItem* node = tree->currentItem();
    if (!node)
        return;
    if (!keepChildren)
        qDeleteAll(node->takeChildren());
    if (node->childCount() == 0) {
        SqlFilter kind{QStringLiteral("LX=:dw_lx"), {{"dw_lx", partnerKind}}};
        addCategoryRows(c, node, "BM_DWLB", categoryCondition(kind, parentCode, true, activeOnly));
    }
    node->setExpanded(true);
}

// Returns true only after the new values are saved; a refusal or a failed save gives false. It
// works on the rows loaded in the set, not on the whole table.
bool RegeneratePinyin(QWidget* owner, const QString& nameColumn, const QString& initialsColumn, RowSet& rows)
{
    if (MsgBox(owner, QStringLiteral("您确信要重新生成简拼吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return false;
    // Both columns are checked before the first row is changed, so a wrong name throws with the
    // set still untouched.
    const int name = rows.columnIndex(nameColumn);
    const int initials = rows.columnIndex(initialsColumn);
    if (name < 0 || initials < 0)
        throw std::invalid_argument(("no such column: " + (name < 0 ? nameColumn : initialsColumn)).toStdString());
    // Cut to the column, as the initials built while typing a name are: a long name must not stop the save.
    const RowSet::Column& column = rows.columns()[initials];
    // A width of 0 means "do not cut" and is used for columns of other types. With a width of 10,
    // initials of 12 characters keep their first 10.
    const int width = column.LX == QLatin1String("varchar") ? column.KD : 0;
    for (int r = 0; r < rows.count(); ++r) {
        const QString text = PinyinInitials(rows.value(r, name).toString(), &rows.connection());
        rows.setValue(r, initials, width > 0 && text.size() > width ? text.left(width) : text);
    }
    try {
        rows.ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(owner, QStringLiteral("生成简拼失败！"), e.message(), QStringLiteral("提示："),
                         mb::Ok | mb::IconWarning);
        return false;
    }
    MsgBox(owner, QStringLiteral("生成简拼成功！"), QStringLiteral("提示："), mb::Ok);
    return true;
}

// ---- Codes --------------------------------------------------------------------------------

void NextCode(db::Connection& c, QString& code, const QString& prefix, const QString& firstSuffix,
              const db::Name& table, const QString& scope)
{
    // The scope picks a fixed column from these two maps, so its text never enters the SQL; an
    // unknown scope throws. The first map compares the column with the prefix for equality, the
    // second by its beginning. An empty scope looks at the whole table.
    static const QMap<QString, db::Name> equalTo{{"lx", db::Name("LX")},   {"dwlx", db::Name("DWLX")}, {"fl", db::Name("FL")},   {"ck", db::Name("CK")},
                                                 {"dq", db::Name("DQ")},   {"smz", db::Name("SMZ")},   {"cmz", db::Name("CMZ")}, {"ssks", db::Name("SSKS")}};
    static const QMap<QString, db::Name> startsWith{{"ssbm", db::Name("SSBM")}, {"bmbm", db::Name("BMBM")}, {"ckbm", db::Name("CKBM")}, {"lb", db::Name("LB")}};
    const QString s = scope.toLower();
    const db::Dialect& d = c.dialect();
    QString sql = "SELECT max(BM) FROM " + table.sql(d);
    QList<QPair<QString, QVariant>> params;
    if (s.isEmpty()) {
    } else if (equalTo.contains(s)) {
        sql += " WHERE " + equalTo[s].sql(d) + "=:scope";
        bool isNumber = false;
        const int n = prefix.toInt(&isNumber);
        // The partner kinds are integer columns.
        params.append({"scope", (s == "lx" || s == "dwlx") && isNumber ? QVariant(n) : QVariant(prefix)});
    } else if (startsWith.contains(s)) {
        const db::TextCondition m = db::MatchText(d, startsWith[s], "scope", prefix, db::TextMatch::StartsWith);
        sql += " WHERE " + m.sql;
        params.append({m.param, m.value});
    } else {
        throw std::invalid_argument(("unknown code scope: " + scope).toStdString());
    }
    QString max = db::scalar(c, sql, params).toString();
    // The code passed in counts as well, so one not yet saved is not handed out again. The length
    // test is there because text order puts "999" above "1000".
    if (code > max || code.size() > max.size())
        max = code;
    // First code of the scope. Prefix "01" with suffix "001" gives "01001"; the prefix "*" stands
    // for the top level and is left out.
    if (max.isEmpty()) {
        code = prefix == QStringLiteral("*") ? firstSuffix : prefix + firstSuffix;
        return;
    }
    auto increment = [](const QString& digits) -> QString {
        // At most 15 digits, which always fit a 64-bit integer. Anything else, an empty remainder
        // included, gives an empty result instead of a guess.
        static const QRegularExpression re(QStringLiteral("^[0-9]{1,15}$"));
        if (!re.match(digits).hasMatch())
            return {};
        const QString next = QString::number(digits.toLongLong() + 1);
        // Keeps leading zeros: "009" becomes "010". When the digits run out the code grows, so
        // "99" becomes "100".
        return next.rightJustified(std::max(digits.size(), next.size()), u'0');
    };
    QString result;
    // Only the part after the prefix is counted up, so a prefix with letters does not stop it:
    // with prefix "A1", "A109" becomes "A110".
    if (!prefix.isEmpty() && max.startsWith(prefix)) {
        const QString n = increment(max.mid(prefix.size()));
        result = n.isEmpty() ? QString() : prefix + n;
    } else {
        result = increment(max);
        if (result == max)
            result.clear();
    }
    code = result;
    // The maximum came from one scope only, while this looks through the whole table. A code
    // already taken elsewhere leaves the result empty, so callers must be ready for an empty code
    // here.
    if (!code.isEmpty() &&
        db::scalar(c, "SELECT 1 FROM " + table.sql(d) + " WHERE BM=:bm" + d.limit(1), {{"bm", code}}).isValid())
        code.clear();
}

// A valid scalar means that a row was found. The message is part of the check, so callers need not
// show their own.
bool CheckCodeExists(db::Connection& c, const db::Name& table, const QString& code, PendingMessage* pending)
{
    const bool exists =
        db::scalar(c, "SELECT 1 FROM " + table.sql(c.dialect()) + " WHERE BM=:bm" + c.dialect().limit(1), {{"bm", code}})
            .isValid();
    if (exists)
        MsgBoxOrKeep(nullptr, pending, QStringLiteral("该编码已存在!"), QStringLiteral("提示："), mb::IconWarning);
    return exists;
}

// Goes through the tables that the catalogue lists for this column and stops at the first one
// holding the value, so the message names one table even if several use it. True means that the
// value must not be deleted.
bool WarnIfCodeInUse(db::Connection& c, const db::Name& column, const QString& value, const QString& caption,
                     PendingMessage* pending, const QStringList& ownSideTables)
{
    QStringList tables;
    {
        // The names are collected first and the block ends this query, so that it is no longer
        // open while the loop below runs its own.
        db::Query q(c, QStringLiteral("SELECT DISTINCT TableName FROM GG_TB_MX WHERE upper(MC)=upper(:mc) ORDER BY TableName"));
        q.bind("mc", column.text()).exec();
        while (q.next())
            tables << q.value(0).toString();
    }
    // The catalogue copy also lists tables this set does not build (the account-set list's own).
    QSet<QString> existing;
    for (const QString& t : c.tables())
        existing.insert(t.toUpper());
    for (const QString& table : tables) {
        // Names are compared without regard to case. The caller's own side tables are passed over,
        // so entries there do not count as use.
        if (!existing.contains(table.toUpper()) || ownSideTables.contains(table, Qt::CaseInsensitive))
            continue;
        const db::Name t = db::Name::table(c, table);
        if (!db::scalar(c, "SELECT 1 FROM " + t.sql(c.dialect()) + " WHERE " + column.sql(c.dialect()) + "=:v" +
                               c.dialect().limit(1),
                        {{"v", value}})
                 .isValid())
            continue;
        const QString name =
            db::scalar(c, QStringLiteral("SELECT DisplayName FROM GG_TB_ZB WHERE TableName=:t"), {{"t", table}}).toString();
        MsgBoxOrKeep(nullptr, pending, "该[" + caption + "]在[" + name + "]中已使用，不能删除！",
                     QStringLiteral("提示："), mb::IconWarning);
        return true;
    }
    return false;
}

// A bare name goes into the data folder, a relative path is taken from the program folder, and an
// absolute path stays as it is. An empty setting gives "data/DB_Codebar.db", and "lib\codes" gives
// "lib/codes.db", both under the program folder. The suffix is added only if the file name has no
// dot.
QString BarcodeLibraryPath(const QString& programFolder, const QString& setting)
{
    QString name = setting.isEmpty() ? QStringLiteral("DB_Codebar.db") : setting;
    name.replace(u'\\', u'/');
    if (!name.contains(u'/'))
        name = QDir(programFolder).filePath("data/" + name);
    else if (QFileInfo(name).isRelative())
        name = QDir(programFolder).filePath(name);
    if (!QFileInfo(name).fileName().contains(u'.'))
        name += QStringLiteral(".db");
    return name;
}

namespace {

// True has two meanings: the user rejected a value that another medicine already has, or the
// library knew the value and the row was filled from it. False covers all the rest, including a
// missing library. The row must use upper-case keys, as the library's field names are raised to
// upper case before the lookup.
bool checkInLibrary(db::Connection& c, QMap<QString, QVariant>& row, const db::Name& table, const db::Name& column,
                    const QString& value, const QString& libraryFile, bool lengthOk, const db::Name& libTable,
                    const QString& usedText, PendingMessage* pending)
{
    const QString bm = row.value(QStringLiteral("BM")).toString();
    // A row without a code skips the search for duplicates and goes straight to the library.
    if (!bm.isEmpty()) {
        // Another medicine with the value (the row itself does not count).
        db::Query q(c, "SELECT BM, MC FROM " + table.sql(c.dialect()) + " WHERE " + column.sql(c.dialect()) +
                           "=:v AND BM<>:bm ORDER BY BM" + c.dialect().limit(1));
        q.bind("v", value).bind("bm", bm).exec();
        if (q.next()) {
            const int answer = MsgBoxOrKeep(nullptr, pending,
                                            usedText + q.value(1).toString() + "(" + q.value(0).toString() +
                                                ")]使用，您确信输入正确吗?",
                                            QStringLiteral("提示："), mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
            if (answer == mb::IdNo)
                return true;
        }
    }
    if (!lengthOk || !QFileInfo::exists(libraryFile))
        return false;
    // The library is optional: one that cannot be read finds nothing.
    try {
        db::Connection lib;
        db::ConnectParams p;
        p.file = libraryFile;
        p.readOnly = true;
        lib.open(p);
        db::Query q(lib, "SELECT * FROM " + libTable.sql(lib.dialect()) + " WHERE " + column.sql(lib.dialect()) + "=:v");
        q.bind("v", value).exec();
        if (!q.next())
            return false;
        const db::Record rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            const QString key = rec.fieldName(i).toUpper();
            auto it = row.find(key);
            // Only keys the row already has are filled, and only where they are empty, so what the
            // user typed is kept and no new fields appear.
            if (it != row.end() && it.value().toString().isEmpty() && !q.value(i).isNull())
                it.value() = q.value(i);
        }
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

}  // namespace

// Lengths as the original counted them: bytes of the GBK text.
static int gbkLength(const QString& text)
{
    // The encoder may not be available on every system. The fallback counts ASCII as one byte and
    // the rest as two, as GBK does for its Chinese characters: "国药准字H12345678" is 4 × 2 + 9 = 17.
    QStringEncoder gbk("GBK");
    if (!gbk.isValid()) {
        int n = 0;
        for (const QChar ch : text)
            n += ch.unicode() < 0x80 ? 1 : 2;
        return n;
    }
    return int(QByteArray(gbk(text)).size());
}

// A barcode that is not 13 bytes long is still checked for duplicates but never looked up in the
// library.
bool CheckBarcodeInLibrary(db::Connection& c, QMap<QString, QVariant>& row, const db::Name& table,
                           const QString& barcode, const QString& libraryFile, PendingMessage* pending)
{
    return checkInLibrary(c, row, table, "TM", barcode, libraryFile, gbkLength(barcode) == 13, "CodeBar",
                          QStringLiteral("该条码已被["), pending);
}

// Takes the same path as the barcode check, with 15 bytes as the least length for the library
// lookup.
bool CheckApprovalNoInLibrary(db::Connection& c, QMap<QString, QVariant>& row, const db::Name& table,
                              const QString& approvalNo, const QString& libraryFile, PendingMessage* pending)
{
    return checkInLibrary(c, row, table, "PZWH", approvalNo, libraryFile, gbkLength(approvalNo) >= 15, "BWM",
                          QStringLiteral("该批准文号已被["), pending);
}

// Needs exactly 12 digits, otherwise the result is empty. For "690123456789" the odd places sum to
// 26 and the even ones to 34, so 26 + 3 × 34 = 128 and the check digit is 2.
QString Ean13CheckDigit(const QString& code)
{
    if (code.size() != 12)
        return {};
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const char16_t c = code[i].unicode();
        if (c < u'0' || c > u'9')
            return {};
        // Positions 2, 4, … 12 (from 1 at the left) weigh three.
        sum += (c - u'0') * (i % 2 ? 3 : 1);
    }
    // The second remainder turns 10 into 0 when the sum is a multiple of ten, which keeps the
    // result a single digit.
    return QString(QChar(u'0' + (10 - sum % 10) % 10));
}

// The test for an empty digit must come first: a character that is not a digit among the first
// twelve leaves nothing to index.
bool IsValidEan13(const QString& code)
{
    if (code.size() != 13)
        return false;
    const QString digit = Ean13CheckDigit(code.left(12));
    return !digit.isEmpty() && code[12] == digit[0];
}

// Cuts the code to ten characters or fills it up with zeros on the right, behind the lead "20".
// "00001" gives the base "200000100000", whose sum is 3, so the barcode is "2000001000007". A code
// with other characters than digits in that part is returned unchanged.
QString InStoreBarcode(const QString& medicineCode)
{
    const QString base = QStringLiteral("20") + (medicineCode + QStringLiteral("0000000000")).left(10);
    const QString digit = Ean13CheckDigit(base);
    return digit.isEmpty() ? medicineCode : base + digit;
}

// Takes the level with the highest ZK, and the lowest BM among equals. The CASE puts nulls last
// explicitly, because databases differ in where they sort them.
void GetDefaultMemberLevel(db::Connection& c, MemberLevel& level)
{
    // Levels without a discount last on both kinds, as on the original server.
    db::Query q(c, "SELECT BM, JG, ZK, SB_FLAG, SJ_FLAG FROM BM_HYJB ORDER BY CASE WHEN ZK IS NULL THEN 1 ELSE 0 END, "
                   "ZK DESC, BM" + c.dialect().limit(1));
    q.exec();
    if (q.next()) {
        level.levelCode = q.value(0).toString();
        level.priceName = q.value(1).toString();
        level.discount = textOf(q.value(2));
        level.sbFlag = q.value(3).toString();
        level.sjFlag = q.value(4).toString();
    } else {
        // With no level on record only the price name and the discount are set; the other members
        // keep what the caller had in them.
        level.priceName = QStringLiteral("零售价");
        level.discount = QStringLiteral("100");
    }
}

// ---- Identity-card numbers ----------------------------------------------------------------

QString CheckIdCardNumber(const QString& idNo, const QDate& today)
{
    // An empty result means the number is valid; otherwise it is the message for the first rule
    // broken. The tests build on each other: length before any position is read, digits before
    // numbers are formed, and month before the table of days is indexed.
    const int len = int(idNo.size());
    if (len != 15 && len != 18)
        return QStringLiteral("身份证号不是15位或18位(%1, 实际位数:%2)").arg(idNo).arg(len);
    // Every character is a digit, also where no field is read; the 18th is the check character.
    for (int i = 0; i < (len == 18 ? 17 : len); ++i)
        if (idNo[i] < u'0' || idNo[i] > u'9')
            return QStringLiteral("身份证号码无效:第%1位不是数字(%2)").arg(i + 1).arg(idNo);
    auto number = [&](int from, int count) { return idNo.mid(from, count).toInt(); };
    // A 15-digit number holds a two-digit year at position 6 and no century, so 19 is assumed. In
    // the 18-digit form the century stands there, and the rest of the date moves on by two places.
    int century = 19, year, month, day;
    QString monthText, dayText;
    if (len == 18) {
        century = number(6, 2);
        if (century < 18 || century > 20)
            return QStringLiteral("身份证号码无效:18位证号的年份前两位必须在18-20之间(%1)").arg(idNo.mid(6, 2));
        year = number(8, 2);
        monthText = idNo.mid(10, 2);
        dayText = idNo.mid(12, 2);
    } else {
        year = number(6, 2);
        monthText = idNo.mid(8, 2);
        dayText = idNo.mid(10, 2);
    }
    month = number(len == 18 ? 10 : 8, 2);
    day = number(len == 18 ? 12 : 10, 2);
    if (month < 1 || month > 12)
        return QStringLiteral("身份证号码无效:月份必须在01-12之间(%1)").arg(monthText);
    const int fullYear = century * 100 + year;
    // The century must be part of this test: 1900 has no 29 February, while 2000 has one.
    const bool leap = (fullYear % 4 == 0 && fullYear % 100 != 0) || fullYear % 400 == 0;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int maxDay = month == 2 ? (leap ? 29 : 28) : days[month - 1];
    if (day < 1 || day > maxDay)
        return QStringLiteral("身份证号码无效:日期无效,不能为零或超出当月最大值(%1)").arg(dayText);
    const QDate birth(fullYear, month, day);
    if (birth > today)
        return QStringLiteral("身份证号码无效:出生日期不能晚于今天(%1)").arg(birth.toString(QStringLiteral("yyyyMMdd")));
    if (len == 18) {
        static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
        static const char checks[] = "10X98765432";
        int sum = 0;
        for (int i = 0; i < 17; ++i)
            sum += number(i, 1) * weights[i];
        // The remainder picks the character: a sum of 167 leaves 2, which is "X". Only the capital
        // letter matches.
        if (idNo[17] != QChar(checks[sum % 11]))
            return QStringLiteral("身份证号码无效:校验位(第18位)错:(%1)").arg(idNo);
    }
    return {};
}

// ---- Delayed call -------------------------------------------------------------------------

void RunDelayed(int delayMs, QObject* context, std::function<void()> callback)
{
    // Calling an empty std::function would throw later from the event loop, so nothing is
    // scheduled for it.
    if (!callback)
        return;
    // A timer of the GUI thread: no thread to free, and a freed context cancels the call.
    QTimer::singleShot(std::max(0, delayMs), context ? context : QCoreApplication::instance(), std::move(callback));
}
