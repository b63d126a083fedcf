/*
 * Keeps the chart of accounts in BM_KM and drives the window that edits it. AccountRules hooks
 * into a CodeTable, so inserting, checking, saving and removing rows pass through the lambdas set
 * in its constructor, which read the parent account afresh through parent(). Bulk extraction and
 * clearing work on the same pending rows, with busy_ silencing the per-row rules meanwhile. The
 * free functions build the tree, tabs, menus and questions, and TFormZL_KM connects them. The tree
 * root carries the class digit and the nodes carry account IDs, so a node's data is the FL value
 * its children are found by.
 */
#include "Accounts.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/MsgUtils.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace masterdata {

namespace {

const QString kHint = QStringLiteral("提示：");
// Normal balance side for each class, in the order of AccountClassNames: index 0 (资产类) is 借, index
// 1 (负债类) is 贷. Both lists are indexed by class digit minus one, so they have to be reordered
// together.
const QStringList kClassSides{QStringLiteral("借"), QStringLiteral("贷"), QStringLiteral("贷"), QStringLiteral("借"),
                              QStringLiteral("贷")};
const QStringList kAuxiliary{QStringLiteral("FZ_DW"), QStringLiteral("FZ_BM"), QStringLiteral("FZ_YG")};

CodeTableLook accountLook()
{
    CodeTableLook l;
    l.shownColumns = {QStringLiteral("BM"),    QStringLiteral("MC"),    QStringLiteral("FX"),   QStringLiteral("LX"),
                      QStringLiteral("FZ_DW"), QStringLiteral("FZ_BM"), QStringLiteral("FZ_YG"), QStringLiteral("QY_FLAG")};
    l.checkColumns = {QStringLiteral("FZ_DW"), QStringLiteral("FZ_BM"), QStringLiteral("FZ_YG"), QStringLiteral("QY_FLAG")};
    return l;
}

// Tells whether the query finds a row. The dialect's limit clause is appended to the text, so the
// statement passed in must be able to end there. Callers select the constant 1, so a row found
// never yields a null that could be mistaken for no row.
bool used(db::Connection& c, const QString& sql, const QList<QPair<QString, QVariant>>& params)
{
    return db::scalar(c, sql + c.dialect().limit(1), params).isValid();
}

// The fill's sources: fixed statements, the caller's kind only picks one.
struct FillSource {
    QString kind, sql;
};
// Each statement ends in a WHERE clause, if need be the neutral 1=1, because fill() appends " AND
// QY_FLAG=:qy ORDER BY BM" to it. A new source must keep that form and return the code first and
// the name second.
const QList<FillSource>& fillSources()
{
    static const QList<FillSource> sources{
        {QStringLiteral("供货商"), QStringLiteral("SELECT BM, MC FROM BM_WLDW WHERE DWLX=1")},
        {QStringLiteral("客户"), QStringLiteral("SELECT BM, MC FROM BM_WLDW WHERE DWLX>1")},
        {QStringLiteral("部门"), QStringLiteral("SELECT BM, MC FROM BM_BM WHERE 1=1")},
        {QStringLiteral("员工"), QStringLiteral("SELECT BM, MC FROM BM_YG WHERE 1=1")},
        {QStringLiteral("仓库或库房"), QStringLiteral("SELECT BM, MC FROM BM_CK WHERE 1=1")}};
    return sources;
}

}  // namespace

CodeTableDescription AccountDescription(const QString& componentName)
{
    CodeTableDescription d =
        CategoryDescription({db::Name("BM_KM"), QStringLiteral("会计科目"), componentName, {}, {}, {}});
    d.firstSuffix = QStringLiteral("001");
    d.defaults = {{QStringLiteral("FZ_DW"), QStringLiteral("F")},
                  {QStringLiteral("FZ_BM"), QStringLiteral("F")},
                  {QStringLiteral("FZ_YG"), QStringLiteral("F")}};
    return d;
}

const QStringList& AccountClassNames()
{
    static const QStringList names{QStringLiteral("资产类"), QStringLiteral("负债类"), QStringLiteral("权益类"),
                                   QStringLiteral("成本类"), QStringLiteral("损益类")};
    return names;
}

QString AccountAuxKind(const QString& dw, const QString& bm, const QString& yg)
{
    QString kind;
    // The comparison ignores case, so "t" counts as set; an empty flag or any other text counts as
    // not set.
    const auto on = [](const QString& flag) { return flag.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0; };
    if (on(dw))
        kind = QStringLiteral("DW");
    if (on(bm))
        kind = QStringLiteral("BM");
    if (on(yg))
        kind = QStringLiteral("YG");
    return kind;
}

// Looks up the digits 1 to 5 one by one and inserts those not found, so running it again changes
// nothing and an existing class row keeps its name and side. The single transaction means that a
// failure leaves none of the new rows behind.
void EnsureAccountClasses(db::Connection& c)
{
    db::Transaction t(c);
    for (int i = 0; i < 5; ++i) {
        const QString digit = QString::number(i + 1);
        if (used(c, QStringLiteral("SELECT 1 FROM BM_KM WHERE ID=:id"), {{QStringLiteral("id"), digit}}))
            continue;
        // FL gets '*', which is no account's ID, so a class row never turns up as a child when
        // children are read by FL. The name is stored in double angle brackets, for example
        // "<<资产类>>".
        db::exec(c,
                 QStringLiteral("INSERT INTO BM_KM (ID, BM, MC, FL, FX, QY_FLAG) VALUES (:id, :id, :mc, '*', :fx, 'T')"),
                 {{QStringLiteral("id"), digit},
                  {QStringLiteral("mc"), QStringLiteral("<<") + AccountClassNames()[i] + QStringLiteral(">>")},
                  {QStringLiteral("fx"), kClassSides[i]}});
    }
    t.commit();
}

bool IsClassDigitRun(const QString& code)
{
    // A substring test: "23" is found in "12345" and is reserved, while "13", "21" and "1001" are
    // not. The empty check is needed because every string contains the empty one.
    return !code.isEmpty() && QStringLiteral("12345").contains(code);
}

// The tables are asked in turn and the first hit gives the message, so an account used in several
// places reports one reason at a time. Opening balances and sub-accounts refer to the ID, the
// other tables to the code, hence the two parameter lists.
QString AccountBlocksDelete(db::Connection& c, const QString& id, const QString& code)
{
    const QList<QPair<QString, QVariant>> byId{{QStringLiteral("id"), id}};
    const QList<QPair<QString, QVariant>> byCode{{QStringLiteral("bm"), code}};
    if (used(c, QStringLiteral("SELECT 1 FROM QCKMD_MX WHERE KMID=:id"), byId))
        return QStringLiteral("当前科目在[期初科目余额单]中已使用，不能删除！");
    // A payment method can name up to four accounts and a voucher line likewise, so one bound code
    // is compared with all four columns.
    if (used(c, QStringLiteral("SELECT 1 FROM BM_JSFS WHERE KMBM=:bm OR KM1BM=:bm OR KM2BM=:bm OR KM3BM=:bm"), byCode))
        return QStringLiteral("当前科目在[结算方式]中已使用，不能删除！");
    if (used(c, QStringLiteral("SELECT 1 FROM GG_KM WHERE KMBM=:bm"), byCode))
        return QStringLiteral("当前科目在[科目设置]中已使用，不能删除！");
    if (used(c, QStringLiteral("SELECT 1 FROM JZPZ_MX WHERE KMBM=:bm OR KM1BM=:bm OR KM2BM=:bm OR KM3BM=:bm"), byCode))
        return QStringLiteral("当前科目在[记账凭证]中已使用，不能删除！");
    if (used(c, QStringLiteral("SELECT 1 FROM BM_KM WHERE FL=:id"), byId))
        return QStringLiteral("请先删除当前科目所属的子科目(明细科目)！");
    return {};
}

AccountRules::AccountRules(CodeTable& table) : table_(table)
{
    // The lambdas capture this, so the rules object has to stay at its address for as long as the
    // table may call them.
    CodeTableHooks& h = table_.hooks();
    h.nodePrefix = [this] { return parent().code; };
    h.beforeInsert = [this]() -> QString {
        // The level is that of the selected node, not of the new row: under a level 2 node the row
        // becomes a third-level account and is allowed, under a level 3 node it would be a fourth.
        if (parent().level >= 3)
            return QStringLiteral("科目编码不能超过三级！");
        return {};
    };
    // Codes run on below the parent's code, by its children and the rows listed.
    h.afterInsert = [this](RowSet& rows, int row, int) {
        const Parent p = parent();
        // The highest code is sought both among the stored children and among the listed rows,
        // since rows not saved yet are unknown to the database. The new row itself is left out of
        // the comparison. Codes are compared as text, not as numbers.
        QString max = db::scalar(table_.connection(), QStringLiteral("SELECT max(BM) FROM BM_KM WHERE FL=:fl"),
                                 {{QStringLiteral("fl"), p.id}})
                          .toString();
        for (int r = 0; r < rows.count(); ++r)
            if (r != row && rows.value(r, QStringLiteral("BM")).toString() > max)
                max = rows.value(r, QStringLiteral("BM")).toString();
        QString code = p.code + QStringLiteral("001");
        // The part after the parent's code is counted up and padded to its old width: below "1001"
        // a maximum of "1001009" has the tail "009", giving "1001010". A tail of "999" grows to
        // "1000". Without a child whose code extends the parent's, the first code is the parent's
        // plus "001".
        if (max.startsWith(p.code) && max.size() > p.code.size()) {
            const QString tail = max.mid(p.code.size());
            bool ok = false;
            const qlonglong n = tail.toLongLong(&ok);
            // Codes extracted from other tables may hold letters. A tail such as "A01" cannot be
            // counted up, so the code stays empty for the user to type.
            code = ok ? p.code + QString::number(n + 1).rightJustified(tail.size(), u'0') : QString();
        }
        rows.setValue(row, QStringLiteral("BM"), code);
        rows.setValue(row, QStringLiteral("FL"), p.id);
        rows.setValue(row, QStringLiteral("FX"), p.side);
    };
    // The rules in their order; the frame's code checks are told over these.
    h.rowMessage = [](const RowSet& rows, int row) {
        QString message;
        if (rows.value(row, QStringLiteral("FX")).toString().isEmpty())
            message = QStringLiteral("当前行[余额方向]还没有填呢！");
        const QString code = rows.value(row, QStringLiteral("BM")).toString();
        // This check comes second and overwrites the message of the first, so a row with no side
        // and a reserved code reports the code.
        if (IsClassDigitRun(code))
            message = QStringLiteral("当前行[编码]不能为[") + code + QStringLiteral("]！");
        return message;
    };
    h.beforeSaveRow = [this](RowSet& rows, int row) {
        const Parent p = parent();
        const QString code = rows.value(row, QStringLiteral("BM")).toString();
        const QString name = rows.value(row, QStringLiteral("MC")).toString();
        const bool top = p.level == 0;
        // The ID is the chain of codes. An account directly below a class has its own code as ID,
        // for example "1001", without the class digit; its child "1001001" gets "1001,1001001". FL
        // takes the parent's ID, which is what links the levels.
        rows.setValue(row, QStringLiteral("ID"), top ? code : p.id + u',' + code);
        rows.setValue(row, QStringLiteral("QC"),
                      table_.fit(QStringLiteral("QC"), top ? name : p.fullName + QStringLiteral(" - ") + name));
        rows.setValue(row, QStringLiteral("FL"), p.id);
    };
    h.beforeRemove = [this](const RowSet& rows, int row, PendingMessage& refusal) {
        // While clear() runs, every row has already passed the same check, so it is not repeated
        // for each removal.
        if (busy_)
            return true;
        const QString why = AccountBlocksDelete(table_.connection(), rows.value(row, QStringLiteral("ID")).toString(),
                                                rows.value(row, QStringLiteral("BM")).toString());
        if (why.isEmpty())
            return true;
        refusal = PendingMessage{why, kHint, mb::Ok | mb::IconWarning};
        return false;
    };
}

// Reads the selected node's stored row on each call, so callers see what the database holds now.
// When no row has that ID, code, name and side stay empty while id and level are still filled in.
AccountRules::Parent AccountRules::parent() const
{
    Parent p;
    p.id = table_.node();
    db::Query q(table_.connection(), QStringLiteral("SELECT BM, QC, FX FROM BM_KM WHERE ID=:id"));
    q.bind(QStringLiteral("id"), p.id).exec();
    if (q.next()) {
        p.code = q.value(0).toString();
        p.fullName = q.value(1).toString();
        p.side = q.value(2).toString();
    }
    p.level = table_.level();
    return p;
}

void AccountRules::auxiliaryChanged(int row, int column)
{
    RowSet& rows = table_.rows();
    // busy_ stops the rule from answering its own changes below, and those made by fill().
    if (busy_ || row < 0 || column < 0 || column >= rows.columns().size())
        return;
    const QString name = rows.columns()[column].name.toUpper();
    // Only setting a flag to "T" has an effect; clearing one leaves the other two as they are, so
    // an account may have no auxiliary kind at all.
    if (!kAuxiliary.contains(name) || rows.value(row, name).toString() != QLatin1String("T"))
        return;
    busy_ = true;
    for (const QString& other : kAuxiliary)
        if (other != name)
            rows.setValue(row, other, QStringLiteral("F"));
    busy_ = false;
}

bool AccountRules::IsFillSource(const QString& kind)
{
    for (const FillSource& s : fillSources())
        if (s.kind == kind)
            return true;
    return false;
}

// An unknown kind returns an empty result with no refusal, so callers that need to tell the
// difference ask IsFillSource first. The new rows are only appended to the row set; nothing is
// written to the database here.
AccountRules::Fill AccountRules::fill(const QString& kind)
{
    Fill out;
    QString sql;
    for (const FillSource& s : fillSources())
        if (s.kind == kind)
            sql = s.sql;
    if (sql.isEmpty())
        return out;
    const Parent p = parent();
    if (p.level >= 3) {
        out.refusal = QStringLiteral("科目编码不能超过三级！");
        return out;
    }
    RowSet& rows = table_.rows();
    QSet<QString> listed;
    // Codes are collected in upper case, so "a01" and "A01" count as the same account. Each added
    // code joins the set below, which also keeps a source with repeated codes from adding two
    // rows.
    for (int r = 0; r < rows.count(); ++r)
        listed << rows.value(r, QStringLiteral("BM")).toString().toUpper();
    const int codeWidth = table_.width(QStringLiteral("BM"));
    const int idWidth = table_.width(QStringLiteral("ID"));
    busy_ = true;
    db::Query q(table_.connection(), sql + QStringLiteral(" AND QY_FLAG=:qy ORDER BY BM"));
    q.bind(QStringLiteral("qy"), QStringLiteral("T")).exec();
    while (q.next()) {
        const QString code = p.code + q.value(0).toString();
        if (listed.contains(code.toUpper()))
            continue;
        // A code or chain the columns cannot hold is left out, and counted.
        const int idSize = p.level == 0 ? code.size() : p.id.size() + 1 + code.size();
        if ((codeWidth > 0 && code.size() > codeWidth) || (idWidth > 0 && idSize > idWidth)) {
            ++out.skipped;
            continue;
        }
        // The row goes straight into the row set, so parent link, side and flags are set by hand
        // here. ID and QC are left to beforeSaveRow.
        const int row = rows.Append();
        rows.setValue(row, QStringLiteral("BM"), code);
        rows.setValue(row, QStringLiteral("MC"), table_.fit(QStringLiteral("MC"), q.value(1).toString()));
        rows.setValue(row, QStringLiteral("FL"), p.id);
        rows.setValue(row, QStringLiteral("FX"), p.side);
        for (const QString& f : kAuxiliary)
            rows.setValue(row, f, QStringLiteral("F"));
        rows.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
        listed << code.toUpper();
        ++out.added;
    }
    busy_ = false;
    return out;
}

// Works in two passes so that it is all or nothing: every row is checked before the first one is
// removed. An empty list passes both loops and returns -1.
int AccountRules::clear(QString& reason)
{
    RowSet& rows = table_.rows();
    for (int r = 0; r < rows.count(); ++r) {
        reason = AccountBlocksDelete(table_.connection(), rows.value(r, QStringLiteral("ID")).toString(),
                                     rows.value(r, QStringLiteral("BM")).toString());
        if (!reason.isEmpty())
            return r;
    }
    busy_ = true;
    PendingMessage refusal;
    // Row 0 is removed again and again because the remaining rows move up after each removal.
    while (rows.count() > 0)
        table_.removeRow(0, refusal);
    busy_ = false;
    return -1;
}

QTreeWidgetItem* FillAccountTree(db::Connection& c, QTreeWidget* tree, int classIndex, const QString& preselectName)
{
    tree->clear();
    // A tab bar without a current tab reports -1, which becomes the first class here.
    const int index = std::clamp(classIndex, 0, 4);
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("全部(") + AccountClassNames()[index] + u')'});
    root->setData(0, Qt::UserRole, QString::number(index + 1));
    LoadAccountChildren(c, root);
    QTreeWidgetItem* preselected = nullptr;
    if (!preselectName.isEmpty())
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->data(0, Qt::UserRole + 1).toString() == preselectName)
                preselected = root->child(i);
    // The root becomes current even when an account matched; the match is only returned, leaving
    // it to the caller whether to select it. If several accounts share the name, the last one is
    // returned.
    tree->setCurrentItem(root);
    return preselected;
}

// Children are compared by ID, not by their text. With keepExisting a node already there is left
// untouched, so a changed name does not show until a full reload; without it the old children are
// deleted together with everything below them.
void LoadAccountChildren(db::Connection& c, QTreeWidgetItem* item, bool keepExisting)
{
    QSet<QString> present;
    if (keepExisting) {
        for (int i = 0; i < item->childCount(); ++i)
            present << item->child(i)->data(0, Qt::UserRole).toString();
    } else {
        qDeleteAll(item->takeChildren());
    }
    db::Query q(c, QStringLiteral("SELECT BM, MC, ID FROM BM_KM WHERE FL=:fl ORDER BY BM"));
    q.bind(QStringLiteral("fl"), item->data(0, Qt::UserRole).toString()).exec();
    while (q.next()) {
        if (present.contains(q.value(2).toString()))
            continue;
        auto* child = new QTreeWidgetItem(item, {q.value(0).toString() + u'.' + q.value(1).toString()});
        child->setData(0, Qt::UserRole, q.value(2).toString());
        // The plain name is kept apart from the "code.name" text so that FillAccountTree can
        // compare it exactly.
        child->setData(0, Qt::UserRole + 1, q.value(1).toString());
    }
    item->setExpanded(true);
}

// The level is that of the selected node, and the listed rows lie one level deeper: at level 0 the
// list holds first-level accounts and shows LX, at level 1 it holds second-level accounts, the
// last to show the auxiliary flags. A column the grid lacks is skipped.
void ShapeAccountColumns(DataGrid& grid, int level)
{
    // The type is a first-level matter; third-level accounts keep no auxiliary kind.
    auto& columns = grid.columns();
    if (const int c = grid.columnOf(QStringLiteral("LX")); c >= 0) {
        columns[c].visible = level == 0;
        columns[c].pickList = {QStringLiteral("流动资产"),   QStringLiteral("长期资产"),     QStringLiteral("流动负债"),
                               QStringLiteral("长期负债"),   QStringLiteral("所有者权益"),   QStringLiteral("成本"),
                               QStringLiteral("营业收入"),   QStringLiteral("营业成本及税金"), QStringLiteral("期间费用"),
                               QStringLiteral("其它收益"),   QStringLiteral("其它损失"),     QStringLiteral("所得税"),
                               QStringLiteral("其它类型")};
    }
    if (const int c = grid.columnOf(QStringLiteral("FX")); c >= 0)
        columns[c].pickList = {QStringLiteral("借"), QStringLiteral("贷")};
    for (const QString& f : kAuxiliary)
        if (const int c = grid.columnOf(f); c >= 0)
            columns[c].visible = level <= 1;
    grid.applyColumns();
}

QTabBar* AddAccountClassTabs(QWidget* window)
{
    auto* tabs = new QTabBar(window);
    // The tab count plus one gives the number, so the tabs answer to Alt+1 to Alt+5. Index 0
    // becomes current while the tabs are added, before any caller can connect to currentChanged.
    for (const QString& name : AccountClassNames())
        tabs->addTab(QStringLiteral("&%1.").arg(tabs->count() + 1) + name);
    if (auto* box = qobject_cast<QVBoxLayout*>(window->layout()))
        box->insertWidget(1, tabs);
    return tabs;
}

void AddAccountListMenu(QWidget* owner, DataGrid& grid, const QList<QPair<QString, QString>>& fills,
                        const std::function<void(const QString& kind)>& fill, const std::function<void()>& clear)
{
    auto* menu = new QMenu(owner);
    // Each action keeps its own copy of the callback and the kind, since the lists passed in may
    // be gone when the menu is used. The init-capture is needed because C++17 does not let a
    // lambda capture a structured binding directly.
    for (const auto& [caption, kind] : fills)
        QObject::connect(menu->addAction(caption), &QAction::triggered, owner, [fill, kind = kind] { fill(kind); });
    QObject::connect(menu->addAction(QStringLiteral("清空科目(&Q)")), &QAction::triggered, owner, clear);
    QTableView* view = grid.view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports the position in viewport coordinates, so it is mapped through
    // the viewport; mapping through the view would shift the menu by the header's size.
    QObject::connect(view, &QWidget::customContextMenuRequested, owner,
                     [view, menu](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
}

void FillSubAccounts(QWidget* owner, AccountRules& rules, const QString& kind)
{
    // An unknown kind ends here without a question. Button 2, No, is the default, so pressing
    // Enter by habit extracts nothing.
    if (!AccountRules::IsFillSource(kind) ||
        MsgBox(owner, QStringLiteral("您确信要提取") + kind + QStringLiteral("吗?"), kHint,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    const AccountRules::Fill result = rules.fill(kind);
    if (!result.refusal.isEmpty())
        MsgBox(owner, result.refusal, kHint, mb::Ok | mb::IconWarning);
    else if (result.skipped > 0)
        MsgBox(owner, QStringLiteral("有%1行的编码超过科目编码的长度，未提取！").arg(result.skipped), kHint,
               mb::Ok | mb::IconWarning);
}

bool ClearAccountList(QWidget* owner, AccountRules& rules, const std::function<void(int row)>& showRow)
{
    if (MsgBox(owner, QStringLiteral("您确信要清空科目吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return false;
    QString reason;
    const int refused = rules.clear(reason);
    if (refused < 0)
        return true;
    showRow(refused);
    MsgBox(owner, reason, kHint, mb::Ok | mb::IconWarning);
    return false;
}

}  // namespace masterdata

TFormZL_KM::TFormZL_KM(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, masterdata::AccountDescription(QStringLiteral("FormZL_KM")), masterdata::accountLook()),
      rules_(table())
{
    // The class rows come first because the tree's top level and parent() both refer to them.
    masterdata::EnsureAccountClasses(dm.MainConnection);

    TabControl1 = masterdata::AddAccountClassTabs(this);
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) { setClass(index); });
    // The tree's own pop-up: the class's tree read again, as a new tab does.
    auto* treeMenu = new QMenu(this);
    connect(treeMenu->addAction(QStringLiteral("刷新(&R)")), &QAction::triggered, this,
            [this] { setClass(TabControl1->currentIndex()); });
    tv->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tv, &QWidget::customContextMenuRequested, this,
            [this, treeMenu](const QPoint& at) { treeMenu->popup(tv->viewport()->mapToGlobal(at)); });
    masterdata::AddAccountListMenu(this, *DBGridEh1,
                                   {{QStringLiteral("提取供货商(&G)"), QStringLiteral("供货商")},
                                    {QStringLiteral("提取客户(&K)"), QStringLiteral("客户")},
                                    {QStringLiteral("提取部门(&B)"), QStringLiteral("部门")},
                                    {QStringLiteral("提取员工(&Y)"), QStringLiteral("员工")}},
                                   [this](const QString& kind) { ExtractSubAccounts(kind); }, [this] { ClearAccounts(); });
    // The tabs have to exist by now, as fillTree takes the class from them. Calling this here
    // rather than in the base constructor also matters because virtual calls made there would not
    // reach this class's overrides.
    start();
    connect(DBGridEh1->model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from) {
        rules_.auxiliaryChanged(from.row(), from.column());
        DBGridEh1->view()->viewport()->update();
    });
}

// Runs for a tab change and for the refresh item. The index is not used because fillTree asks the
// tab bar itself, so the tab must already be current when this is called.
void TFormZL_KM::setClass(int index)
{
    Q_UNUSED(index);
    if (!SaveFirst()) {
        // The failed save keeps its rows: the tab goes back to their class.
        if (QTreeWidgetItem* root = tv->topLevelItem(0)) {
            // The root still holds the old class digit, for example "3", which brings back tab
            // index 2. Without the blocker, setting the tab would emit currentChanged and run
            // setClass, and with it the save, a second time.
            const QSignalBlocker quiet(TabControl1);
            TabControl1->setCurrentIndex(root->data(0, Qt::UserRole).toInt() - 1);
        }
        return;
    }
    // Asked once: what No leaves goes here, before the new tree's root would ask again.
    table().rows().CancelUpdates();
    BuildTree();
}

void TFormZL_KM::fillTree()
{
    masterdata::FillAccountTree(table().connection(), tv, TabControl1 ? TabControl1->currentIndex() : 0);
}

bool TFormZL_KM::nodeClicked(QTreeWidgetItem* item)
{
    // Deeper levels are read on the first click. A node without children is queried again on each
    // click, so accounts added since then appear.
    if (item && item->childCount() == 0)
        masterdata::LoadAccountChildren(table().connection(), item);
    return true;
}

void TFormZL_KM::saved()
{
    // Saving may have added, renamed or removed children of the selected node, so they are all
    // read again. The node itself stays, and with it the selection.
    if (QTreeWidgetItem* item = tv->currentItem())
        masterdata::LoadAccountChildren(table().connection(), item);
}

void TFormZL_KM::listOpened() { layoutChanged(); }

void TFormZL_KM::layoutChanged() { masterdata::ShapeAccountColumns(*DBGridEh1, table().level()); }

void TFormZL_KM::ExtractSubAccounts(const QString& kind)
{
    masterdata::FillSubAccounts(this, rules_, kind);
    // The rules change the row set directly, so the grid's model has to be told to read it again.
    DBGridEh1->model()->refresh();
    setCurrentRow(0);
}

void TFormZL_KM::ClearAccounts()
{
    if (masterdata::ClearAccountList(this, rules_, [this](int row) { setCurrentRow(row); }))
        DBGridEh1->model()->refresh();
}
