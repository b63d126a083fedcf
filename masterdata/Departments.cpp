/*
 * Describes the department table BM_BM to the code-table frame and builds the window that edits
 * it. DepartmentDescription gives the static part and DepartmentHooks the callbacks; the window
 * installs the hooks on its table and only then calls start(). Most type rules rest on one lookup,
 * DepartmentType of the tree node whose list is shown. In the window, currentMoved copies the
 * current row into the GSP editors, and their edit signals write back to the same row through
 * table().setValue. The last two free functions serve other tables, whose rows are filed under a
 * department by BMBM.
 */
#include "Departments.h"
#include "BusinessScopes.h"

#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <optional>

namespace masterdata {

namespace {

// Serves both as the root's code and as its type, so a rule can compare a parent's type with it
// just as with a stored LX value.
const QString kRoot = QStringLiteral("*");
// This text and the three below are compared with LX and some are written to it; changing one
// would stop rows already stored with the old text from matching.
const QString kHeadOffice = QStringLiteral("总部");
const QString kOwnStore = QStringLiteral("自营");
const QString kFranchise = QStringLiteral("加盟");
const QString kClinicSection = QStringLiteral("科室");

// Both kinds of store follow the same rules: a new row below them starts as a clinic section, and
// rowMessage accepts nothing else there.
bool isStore(const QString& type) { return type == kOwnStore || type == kFranchise; }

// The choices for LX are the same under every parent; whether a type fits its parent is decided
// later, by rowMessage.
QStringList departmentTypes()
{
    return {kHeadOffice, kOwnStore, kFranchise, kClinicSection, QStringLiteral("淘宝"), QStringLiteral("天猫"),
            QStringLiteral("京东"), QStringLiteral("美团"), QStringLiteral("微店"), QStringLiteral("苏宁"),
            QStringLiteral("国美"), QStringLiteral("当当"), QStringLiteral("拼多多"), QStringLiteral("唯品会"),
            QStringLiteral("人人店"), QStringLiteral("一号店"), QStringLiteral("贝贝网"), QStringLiteral("楚楚街"),
            QStringLiteral("蘑菇街"), QStringLiteral("亚马逊"), QStringLiteral("阿里健康"), QStringLiteral("阿里巴巴")};
}

QStringList transferPrices()
{
    return {QStringLiteral("成本价"), QStringLiteral("批发价"), QStringLiteral("零售价"), QStringLiteral("会员价"),
            QStringLiteral("售价一"), QStringLiteral("售价二"), QStringLiteral("售价三"), QStringLiteral("售价四"),
            QStringLiteral("售价五")};
}

// The GSP page's columns with their labels, in the page's order.
const QList<QPair<QString, QString>>& gspColumns()
{
    // The column is the key, not the label: "有效期限" stands for XQ1, XQ2 and XQ3. The column also
    // names the editor ("ed" + column) and is its key in gspEdits.
    static const QList<QPair<QString, QString>> columns{
        {QStringLiteral("ZLFZR"), QStringLiteral("质量负责人")},   {QStringLiteral("FRXM"), QStringLiteral("法人姓名")},
        {QStringLiteral("FRZJHM"), QStringLiteral("法人证件号码")}, {QStringLiteral("ZYXKZH"), QStringLiteral("执业许可证号")},
        {QStringLiteral("region_code"), QStringLiteral("行政区划代码")},
        {QStringLiteral("ZH1"), QStringLiteral("药品经营许可证")}, {QStringLiteral("XQ1"), QStringLiteral("有效期限")},
        {QStringLiteral("ZH2"), QStringLiteral("GSP认证证书")},    {QStringLiteral("XQ2"), QStringLiteral("有效期限")},
        {QStringLiteral("ZH3"), QStringLiteral("工商营业执照")},   {QStringLiteral("XQ3"), QStringLiteral("有效期限")}};
    return columns;
}

CodeTableLook departmentLook()
{
    CodeTableLook l;
    l.operatorLayout = true;
    l.secretColumns = {QStringLiteral("app_secret")};
    l.titles = {{QStringLiteral("LB"), QStringLiteral("科室类别|编码")}, {QStringLiteral("LBMC"), QStringLiteral("科室类别|名称")}};
    return l;
}

// LBMC: the name of the class LB, from the class list read once; a class met later (added
// through the class picker) is read when met.
DisplayColumn departmentClassName()
{
    // Shared, because the lambda may be copied with the description and its copies should use one
    // cache. The optional tells "not read yet" from "read, and the table was empty", so an empty
    // class table is not queried in full again for each cell.
    auto names = std::make_shared<std::optional<QHash<QString, QString>>>();
    return {QStringLiteral("LBMC"),
            [names](const RowSet& rows, int row) -> QVariant {
                db::Connection& c = rows.connection();
                if (!*names) {
                    names->emplace();
                    db::Query q(c, QStringLiteral("SELECT BM, MC FROM BM_KSLB"));
                    q.exec();
                    while (q.next())
                        (*names)->insert(q.value(0).toString(), q.value(1).toString());
                }
                const QString code = rows.value(row, QStringLiteral("LB")).toString();
                if (code.isEmpty())
                    return QString();
                auto it = (*names)->find(code);
                // A code that BM_KSLB lacks is cached too, with an empty name, so it costs one
                // query and not one for each time its cell is drawn. A name once cached is kept as
                // long as the cache lives.
                if (it == (*names)->end())
                    it = (*names)->insert(code, db::scalar(c, QStringLiteral("SELECT MC FROM BM_KSLB WHERE BM=:bm"),
                                                           {{QStringLiteral("bm"), code}})
                                                    .toString());
                return it.value();
            },
            {}};
}

}  // namespace

QString DepartmentType(db::Connection& c, const QString& code)
{
    // The root is answered without asking the table; a code without a row, or a row without a
    // type, gives an empty string.
    if (code == kRoot)
        return kRoot;
    return db::scalar(c, QStringLiteral("SELECT LX FROM BM_BM WHERE BM=:bm"), {{QStringLiteral("bm"), code}}).toString();
}

CodeTableDescription DepartmentDescription()
{
    CodeTableDescription d = CategoryDescription(
        {db::Name("BM_BM"), QStringLiteral("部门资料"), QStringLiteral("FormZL_BM"), {}, {}, {}});
    // A new row's DBJ starts as the first of the transferPrices choices.
    d.defaults = {{QStringLiteral("DBJ"), QStringLiteral("成本价")}};
    d.displayColumns = {departmentClassName()};
    d.closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗？");
    return d;
}

CodeTableHooks DepartmentHooks(CodeTable& table)
{
    CodeTableHooks h;
    // The lambdas keep this pointer by value, so the table must outlive the hooks and stay at its
    // address. In TFormZL_BM that holds because the hooks are stored in the very table they point
    // to.
    CodeTable* t = &table;
    // Below a clinic section the list stays empty and takes no rows: a section has no sections.
    h.open = [t](RowSet& rows, int, int, int& pageCount, int& recordCount) {
        // The condition "1=0" gives no rows but still returns the table's columns, so the closed
        // list has the same shape as an open one.
        const bool closed = DepartmentType(t->connection(), t->node()) == kClinicSection;
        rows.Open(QStringLiteral("SELECT * FROM BM_BM WHERE FL=:fl") + (closed ? QStringLiteral(" AND 1=0") : QString()) +
                      QStringLiteral(" ORDER BY BM"),
                  {{QStringLiteral("fl"), t->node()}}, db::Name("BM_BM"));
        // The two unnamed paging arguments are ignored: the node's children are loaded whole, so
        // there is one page and the record count is the number of rows loaded.
        pageCount = 1;
        recordCount = rows.count();
    };
    // Gives a text only below a clinic section; elsewhere the empty string means there is no
    // objection to the new row.
    h.beforeInsert = [t]() -> QString {
        if (DepartmentType(t->connection(), t->node()) == kClinicSection)
            return QStringLiteral("科室下不能再增加下级部门！");
        return {};
    };
    // Below a store the new row becomes a clinic section, elsewhere an own store. Either default
    // already passes rowMessage: under the head office, for example, "自营" is one of the three
    // accepted types.
    h.afterInsert = [t](RowSet& rows, int row, int) {
        rows.setValue(row, QStringLiteral("LX"),
                      isStore(DepartmentType(t->connection(), t->node())) ? kClinicSection : kOwnStore);
    };
    // The rules in their order; the last one that fails is the one told.
    h.rowMessage = [t](const RowSet& rows, int row) {
        // Each check is a separate if, so a later one overwrites the message of an earlier one. An
        // empty type under the head office first sets "还没有填", then ends with "应该是[自营、加盟或科室]",
        // which also tells the operator what to enter. The parent is the node of the list, not a
        // value read from the row.
        const QString type = rows.value(row, QStringLiteral("LX")).toString();
        const QString parent = DepartmentType(t->connection(), t->node());
        QString message;
        if (type.isEmpty())
            message = QStringLiteral("当前行[部门类型]还没有填呢！");
        if (parent == kRoot && type != kHeadOffice && !isStore(type))
            message = QStringLiteral("当前行[部门类型]应该是[总部、自营或加盟]");
        if (parent == kHeadOffice && !isStore(type) && type != kClinicSection)
            message = QStringLiteral("当前行[部门类型]应该是[自营、加盟或科室]");
        if (isStore(parent) && type != kClinicSection)
            message = QStringLiteral("当前行[部门类型]应该是[科室]");
        return message;
    };
    // True lets the deletion go on. Children are the rows whose FL is this code; one is enough to
    // refuse, hence the limit of 1. A row with no code yet can have no children filed under it, so
    // it passes without a query.
    h.beforeRemove = [t](const RowSet& rows, int row, PendingMessage& refusal) {
        db::Connection& c = t->connection();
        const QString code = rows.value(row, QStringLiteral("BM")).toString();
        if (code.isEmpty() ||
            !db::scalar(c, QStringLiteral("SELECT 1 FROM BM_BM WHERE FL=:fl") + c.dialect().limit(1),
                        {{QStringLiteral("fl"), code}})
                 .isValid())
            return true;
        refusal = PendingMessage{QStringLiteral("请先删除该部门的下级部门！"), QStringLiteral("提示："),
                                 mb::Ok | mb::IconWarning};
        return false;
    };
    return h;
}

CodeTableDescription DepartmentItemsDescription(const TFormDM& dm, const db::Name& table, const QString& caption,
                                                const QString& componentName)
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Item;
    d.table = table;
    d.caption = caption;
    d.componentName = componentName;
    d.treeTable = db::Name("BM_BM");
    d.treeCaption = QStringLiteral("部门");
    d.treeEnabledOnly = true;
    // Filters the tree on BM, the department's own code. PermittedDepartmentItems puts the
    // operator's filter on BMBM instead, the column in which an item row holds that code.
    d.treeCondition = GetDepartmentFilterSql(dm, db::Name("BM"), QString(), QStringLiteral("tree_dept"));
    d.categoryColumn = db::Name("BMBM");
    d.firstSuffix = QStringLiteral("01");
    d.scope = QStringLiteral("bmbm");
    return d;
}

SqlFilter PermittedDepartmentItems(const TFormDM& dm)
{
    SqlFilter f = GetDepartmentFilterSql(dm, db::Name("BMBM"), QString());
    // Only the SQL text is trimmed; whatever else the filter carries is returned as it came.
    f.sql = f.sql.trimmed();
    return f;
}

}  // namespace masterdata

TFormZL_BM::TFormZL_BM(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, masterdata::DepartmentDescription(), masterdata::departmentLook())
{
    // Must come before start(), so that the first list is already opened by the hook above and the
    // insert, type and deletion rules apply from the beginning.
    table().hooks() = masterdata::DepartmentHooks(table());

    auto* page = new QGroupBox(QStringLiteral("GSP属性"), this);
    auto* form = new QFormLayout(page);
    for (const auto& [column, label] : masterdata::gspColumns()) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("ed") + column);
        // Typing stops at the column's width; when no positive width is known, the line edit keeps
        // Qt's own limit.
        if (const int w = table().width(column); w > 0)
            edit->setMaxLength(w);
        form->addRow(label, edit);
        gspEdits.insert(column, edit);
        // textEdited fires for the operator's typing but not for setText, so filling the editor
        // does not write to the table. The row is looked up at each edit, as the editors are
        // shared by all rows.
        connect(edit, &QLineEdit::textEdited, this, [this, column](const QString& text) {
            if (const int row = currentRow(); row >= 0 && !showing_)
                table().setValue(row, column, text);
        });
    }
    edJYFW = new QPlainTextEdit(page);
    edJYFW->setObjectName(QStringLiteral("edJYFW"));
    edJYFW->setMaximumHeight(60);
    edJYFW->setPlaceholderText(QStringLiteral("[Ctrl+Enter换行]"));
    MemoEnterKeys(edJYFW);
    // QPlainTextEdit has no textEdited; textChanged also fires when currentMoved fills the box, so
    // here showing_ is essential: without it, merely moving to a row would write its text back as
    // an edit. The box has no maximum length either, so the text goes through fit() for its
    // column.
    connect(edJYFW, &QPlainTextEdit::textChanged, this, [this] {
        if (const int row = currentRow(); row >= 0 && !showing_)
            table().setValue(row, QStringLiteral("JYFW"), table().fit(QStringLiteral("JYFW"), edJYFW->toPlainText()));
    });
    btChoiceJyfw = new QPushButton(QStringLiteral("经营范围..."), page);
    form->addRow(btChoiceJyfw, edJYFW);
    btChoiceLb = new QPushButton(QStringLiteral("科室类别..."), page);
    btUpload = new QPushButton(QStringLiteral("上传"), page);
    btUpdate = new QPushButton(QStringLiteral("更新"), page);
    auto* buttons = new QHBoxLayout;
    for (auto* b : {btChoiceLb, btUpload, btUpdate}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    form->addRow(buttons);
    bottom()->addWidget(page);

    connect(btChoiceJyfw, &QPushButton::clicked, this, &TFormZL_BM::btChoiceJyfwClick);
    connect(btChoiceLb, &QPushButton::clicked, this, &TFormZL_BM::btChoiceLbClick);
    connect(btUpload, &QPushButton::clicked, this, &TFormZL_BM::btUploadClick);
    connect(btUpdate, &QPushButton::clicked, this, &TFormZL_BM::btUpdateClick);
    // The class column's "..." chooses the class of its row, as the page's button does.
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int row, const QString& field) {
        if (field.compare(QLatin1String("LB"), Qt::CaseInsensitive) != 0)
            return;
        // btChoiceLbClick works on currentRow(), so the clicked row has to become the current one
        // first.
        setCurrentRow(row);
        btChoiceLbClick();
    });
    InsuranceModule* module = dm.Insurance();
    // The module may be null when no insurance is set up; both buttons then stay disabled.
    const bool offered = module && module->OffersDepartmentUpload();
    btUpload->setEnabled(offered);
    btUpdate->setEnabled(offered);
    // Comes last, and here rather than in the base constructor: a virtual call made there would
    // not reach this class's layoutChanged and currentMoved, and currentMoved needs gspEdits and
    // edJYFW to exist.
    start();
}

// Columns are found by name and skipped when absent, as their position depends on the layout. The
// settings made here are applied by applyColumns() inside AdjustGridForOperator, so that call has
// to stay at the end.
void TFormZL_BM::layoutChanged()
{
    auto& columns = DBGridEh1->columns();
    if (const int lx = DBGridEh1->columnOf(QStringLiteral("LX")); lx >= 0)
        columns[lx].pickList = masterdata::departmentTypes();
    if (const int dbj = DBGridEh1->columnOf(QStringLiteral("DBJ")); dbj >= 0)
        columns[dbj].pickList = masterdata::transferPrices();
    if (const int jj = DBGridEh1->columnOf(QStringLiteral("JJFD")); jj >= 0)
        columns[jj].decimals = 2;
    if (const int lb = DBGridEh1->columnOf(QStringLiteral("LB")); lb >= 0)
        columns[lb].ellipsis = true;
    AdjustGridForOperator();
}

// The final applyColumns() runs for "admin" too, because layoutChanged relies on it to put its own
// column settings into effect.
void TFormZL_BM::AdjustGridForOperator()
{
    if (!dm().IsAdmin())
        for (const QString& field : {QStringLiteral("JJFD"), QStringLiteral("DWBH")})
            if (const int c = DBGridEh1->columnOf(field); c >= 0)
                DBGridEh1->columns()[c].visible = false;
    DBGridEh1->applyColumns();
}

void TFormZL_BM::currentMoved(int row)
{
    // Set while the editors are filled, so their signals do not write to the table. It must be
    // cleared on every way out, or later typing would be ignored. With no current row (-1) the
    // editors are emptied and disabled.
    showing_ = true;
    for (auto it = gspEdits.begin(); it != gspEdits.end(); ++it) {
        it.value()->setText(row >= 0 ? table().rows().value(row, it.key()).toString() : QString());
        it.value()->setEnabled(row >= 0);
    }
    edJYFW->setPlainText(row >= 0 ? table().rows().value(row, QStringLiteral("JYFW")).toString() : QString());
    edJYFW->setEnabled(row >= 0);
    showing_ = false;
}

void TFormZL_BM::btChoiceJyfwClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString text = masterdata::ChooseScopeText(table().rows().value(row, QStringLiteral("JYFW")).toString());
    // An empty text counts as nothing chosen and leaves the row alone, so JYFW is cleared by
    // editing edJYFW, not through the chooser.
    if (text.isEmpty())
        return;
    table().setValue(row, QStringLiteral("JYFW"), text);
    DBGridEh1->model()->refresh();
    // Puts the grid back on the changed row after the model's refresh.
    setCurrentRow(row);
}

void TFormZL_BM::btChoiceLbClick()
{
    const int row = currentRow();
    QString code, name;
    // The row is tested first, so the picker does not open when there is no row to take its
    // result.
    if (row < 0 || !PickDepartmentClass(code, name))
        return;
    // Only the code is stored; the name shown in LBMC is derived from it by departmentClassName,
    // which looks up a class added in the picker when it first meets it.
    table().setValue(row, QStringLiteral("LB"), code);
    DBGridEh1->model()->refresh();
    setCurrentRow(row);
}

void TFormZL_BM::btUploadClick() { sendToNationalPlatform(false); }

void TFormZL_BM::btUpdateClick() { sendToNationalPlatform(true); }

// With change set, the department is updated on the platform, otherwise uploaded as new; the
// question and the module call both follow the flag.
void TFormZL_BM::sendToNationalPlatform(bool change)
{
    InsuranceModule* module = dm().Insurance();
    const int row = currentRow();
    // Checked again although the constructor disables the buttons without a module: the click
    // methods are public, and a list may have no current row.
    if (!module || !module->OffersDepartmentUpload() || row < 0)
        return;
    if (!AskYesNo(this, change ? QStringLiteral("您确信要更新当前行科室吗？") : QStringLiteral("您确信要上传当前行科室吗？")))
        return;
    const RowSet& rows = table().rows();
    const QString code = rows.value(row, QStringLiteral("BM")).toString();
    const QString classCode = rows.value(row, QStringLiteral("LB")).toString();
    const QString name = rows.value(row, QStringLiteral("MC")).toString();
    if (change)
        module->ChangeDepartment(this, code, classCode, name);
    else
        module->UploadDepartment(this, code, classCode, name);
}
