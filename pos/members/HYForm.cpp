/*
 * Shows members in an editable grid beside a category tree, with search, department and birthday
 * filters, paging and buttons for related windows. Tree, filter and pager events lead to
 * tbHZClick, which offers to save pending edits, builds the condition and refills rows_; its first
 * full run also creates the model and shapes the grid. Edits, new rows and deletions stay in rows_
 * until tbSaveClick applies them. The functions in the members namespace hold the row rules, so
 * that grid edits, new rows and imports share them. TFormHY_POS wraps the same form in a modal
 * dialog.
 */
#include "HYForm.h"

#include "HY_Card_ListForm.h"
#include "MemberFilter.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "lists/Pinyin.h"
#include "lists/QueryConditionsForm.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kTip = QStringLiteral("提示：");
const QString kSums = QStringLiteral("LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE,YUSYE,YINSYE");
// The totals only the till, top-ups and redemptions keep (and "admin" by hand).
const QStringList kAdminColumns{"LJXF", "LJJF", "DXJF", "SYJF", "CARD_CZ", "CARD_XF", "CARD_YE"};
// Locked for "admin" as well: shapeGrid makes these read-only without asking who is signed in.
const QStringList kBalanceColumns{"YUSYE", "YINSYE"};

// How one column looks in the grid. An entry with visible false still takes its place in the
// column order, so it appears there if it is shown later.
struct ColumnLook {
    const char* field;
    const char* title;
    int width;
    bool visible;
};
// The grid's columns in order; every other column of the row is hidden.
const ColumnLook kColumns[] = {
    {"BM", "编码", 90, true},           {"MC", "名称", 120, true},
    {"DZ", "地址", 160, true},          {"DH", "电话", 100, true},
    {"SJ", "手机", 100, false},         {"CZ", "传真", 100, false},
    {"XB", "性别", 40, false},          {"SR", "生日", 80, true},
    {"SFZ", "身份证", 140, false},      {"DWZY", "单位职业", 100, false},
    {"JWBS", "既往病史", 100, true},    {"HYJB", "会员级别|编码", 60, true},
    {"HYJBMC", "会员级别|名称", 80, true}, {"SYJG", "适用价格", 70, true},
    {"SYZK", "适用折扣(%)", 80, true},  {"LJXF", "累计消费", 80, true},
    {"LJJF", "累计积分", 80, true},     {"DXJF", "兑现积分", 80, true},
    {"SYJF", "剩余积分", 80, true},     {"CARD_CZ", "会员卡|累计充值", 80, true},
    {"CARD_XF", "会员卡|累计消费", 80, true}, {"CARD_YE", "会员卡|当前余额", 80, true},
    {"YUSYE", "往来余额|预收账款", 80, true}, {"YINSYE", "往来余额|应收账款", 80, true},
    {"ZJXFRQ", "最近一次消费日期", 110, true}, {"DJRQ", "登记日期", 90, false},
    {"SB_FLAG", "双倍积分", 60, true},  {"SJ_FLAG", "自动升级", 60, true},
    {"LLBM", "所在部门|编码", 60, true}, {"BMMC", "所在部门|名称", 90, true},
    {"LB", "类别", 60, true},           {"QY_FLAG", "启用", 40, true},
};
// Shown with two decimals, and text typed into them passes through SetDecimalFieldText in
// MemberModel::setData.
const QStringList kDecimalColumns{"SYZK", "LJXF", "LJJF", "DXJF", "SYJF", "CARD_CZ", "CARD_XF", "CARD_YE", "YUSYE", "YINSYE"};

// Column names are compared without regard to letter case, so the rules below hold whichever case
// the row set reports them in.
bool same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The till's list shows the kind and credit days as well, and names the hidden initials.
QList<ColumnLook> columnsOf(bool till)
{
    // The till's extra columns go right behind their neighbours because shapeGrid moves the header
    // sections into the order of this list.
    QList<ColumnLook> out;
    for (const ColumnLook& l : kColumns) {
        out << l;
        if (till && same(QLatin1String(l.field), "DJRQ"))
            out << ColumnLook{"DWLX", "单位类型", 60, true} << ColumnLook{"XYTS", "信用天数", 60, true};
        if (till && same(QLatin1String(l.field), "BMMC"))
            out << ColumnLook{"JP", "简拼", 60, false};
    }
    return out;
}

// A null value reads as 0, so a difference of two columns still works when one of them has not
// been filled.
double number(const RowSet& rows, int row, const char* column) { return rows.value(row, QLatin1String(column)).toDouble(); }

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog a push button is auto-default unless told otherwise, and Enter would then click
    // it; the form is also hosted in TFormHY_POS, where Enter moves between controls.
    b->setAutoDefault(false);
    // A click leaves the focus where it was, so it does not end an open cell edit by itself; that
    // is why handlers that read or store the rows call commitEdit() first.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A null item gives an empty string, which matches neither command node, so callers can pass the
// tree's current item unchecked.
QString nodeData(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toString() : QString(); }

bool isCommand(const QTreeWidgetItem* item)
{
    const QString d = nodeData(item);
    return d == kAddNewCode || d == kRefreshTreeView;
}

}  // namespace

namespace members {

// Builds the list's WHERE condition with bound parameters. The parameter names written here start
// with "hy_" and differ from each other, so the joined parts do not overwrite each other's values.
SqlFilter MemberListCondition(const db::Dialect& d, const MemberListQuery& q)
{
    SqlFilter f{QStringLiteral("DWLX=:hy_dwlx and QY_FLAG=:hy_qy"),
                {{QStringLiteral("hy_dwlx"), 3}, {QStringLiteral("hy_qy"), QStringLiteral("T")}}};
    AndFilter(f, GroupFilter(d, q.category, db::Name("LB"), QStringLiteral("hy_lb")));
    // With no department or "%", the operator's permitted departments limit the list. A chosen
    // department takes the place of that limit and matches by code prefix, so the departments
    // below it are included.
    if (q.dept.isEmpty() || q.dept == QLatin1String("%")) {
        AndFilter(f, q.permittedDepts);
    } else {
        const db::TextCondition m = db::MatchCodePrefix(d, db::Name("LLBM"), QStringLiteral("hy_llbm"), q.dept);
        AndFilter(f, {m.sql, {{m.param, m.value}}});
    }
    if (q.birthday)
        AndFilter(f, BirthdayFilter(d, q.birthdayDay, db::Name("SR"), QStringLiteral("hy_sr")));
    AndFilter(f, q.search);
    AndFilter(f, q.kept);
    return f;
}

// 0 means unpaged. When paging is forced, a stored size of 0 or one above the cap becomes the cap:
// with a cap of 50, 0 and 200 both give 50 while 20 stays 20. When it is not forced, a negative
// size becomes 0 and other sizes are kept.
int MemberPageSize(int stored, bool forcePage, int cap)
{
    if (forcePage && (stored <= 0 || stored > cap))
        return cap;
    return std::max(0, stored);
}

// Recalculates what depends on the column just changed, so the new value must already be in the
// row. With LJJF 120 and DXJF 20, a change to either sets SYJF to 100; CARD_YE follows CARD_CZ and
// CARD_XF in the same way. Columns not named here change nothing else.
void MemberEdited(db::Connection& c, RowSet& rows, int row, const QString& column)
{
    if (same(column, "LJJF") || same(column, "DXJF"))
        rows.setValue(row, QStringLiteral("SYJF"),
                      RoundChecked(nullptr, 2, {}, number(rows, row, "LJJF") - number(rows, row, "DXJF")));
    else if (same(column, "CARD_CZ") || same(column, "CARD_XF"))
        rows.setValue(row, QStringLiteral("CARD_YE"),
                      RoundChecked(nullptr, 2, {}, number(rows, row, "CARD_CZ") - number(rows, row, "CARD_XF")));
    else if (same(column, "MC"))
        rows.setValue(row, QStringLiteral("JP"), PinyinInitials(rows.value(row, QStringLiteral("MC")).toString(), &c).left(10));
    else if (same(column, "HYJB")) {
        // An empty or unknown level leaves the row's price, discount and flags as they were, so
        // clearing the level does not clear its terms.
        const QString level = rows.value(row, QStringLiteral("HYJB")).toString();
        if (level.isEmpty())
            return;
        db::Query q(c, QStringLiteral("select JG, ZK, SB_FLAG, SJ_FLAG from BM_HYJB where upper(BM)=:bm order by BM"));
        // The level code is put in upper case on both sides of the comparison, so a code typed in
        // small letters finds its level.
        q.bind(QStringLiteral("bm"), level.toUpper()).exec();
        if (!q.next())
            return;
        rows.setValue(row, QStringLiteral("SYJG"), q.value(0));
        rows.setValue(row, QStringLiteral("SYZK"), q.value(1));
        rows.setValue(row, QStringLiteral("SB_FLAG"), q.value(2));
        rows.setValue(row, QStringLiteral("SJ_FLAG"), q.value(3));
    }
}

// Fills a row just appended. DWLX 3 and QY_FLAG "T" are the two values MemberListCondition asks
// for; without them the saved member would be absent from the list after the next query.
void SetNewMemberValues(db::Connection& c, RowSet& rows, int row, const NewMember& m)
{
    QString code = m.lastCode;
    // NextCode starts from the last code in the list and leaves the new one in the same variable,
    // so code has to be read after this call.
    NextCode(c, code, m.category, QStringLiteral("0001"), db::Name("BM_WLDW"), QStringLiteral("lb"));
    // Empty text is stored as null, so a missing sex, department or level does not become an empty
    // string in the table.
    const auto text = [](const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v); };
    rows.setValue(row, QStringLiteral("BM"), text(code));
    rows.setValue(row, QStringLiteral("LB"), m.category);
    rows.setValue(row, QStringLiteral("XB"), text(m.sex));
    rows.setValue(row, QStringLiteral("DH"), QString());
    rows.setValue(row, QStringLiteral("SJ"), QString());
    rows.setValue(row, QStringLiteral("LLBM"), text(m.dept));
    rows.setValue(row, QStringLiteral("DWLX"), 3);
    // The level has to be in the row before MemberEdited runs, because that function reads it from
    // there.
    rows.setValue(row, QStringLiteral("HYJB"), text(m.level));
    // The level's price, discount and flags come with it, as choosing it in the grid does.
    MemberEdited(c, rows, row, QStringLiteral("HYJB"));
    rows.setValue(row, QStringLiteral("XYTS"), 360);
    rows.setValue(row, QStringLiteral("DJRQ"), QDateTime(m.today, QTime(0, 0)));
    rows.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
}

// Finishes one imported row. Columns the sheet left null are passed over, so a row without a name
// or level does not start the lookups for them. Naming one column of each pair is enough: LJJF
// brings SYJF up to date, CARD_CZ brings CARD_YE.
void MarkImportedMember(db::Connection& c, RowSet& rows, int row, const QString& category)
{
    // An imported row keeps the rules a typed one keeps: initials, the level's terms, the balances.
    for (const char* column : {"MC", "HYJB", "LJJF", "CARD_CZ"})
        if (!rows.value(row, QString::fromLatin1(column)).isNull())
            MemberEdited(c, rows, row, QString::fromLatin1(column));
    // The root and the nodes of unclassified members are no category to file under.
    if (!category.isEmpty() && category != QLatin1String("%") && category != QLatin1String("??") &&
        category != QLatin1String("@@"))
        rows.setValue(row, QStringLiteral("LB"), category);
    // Set whatever the sheet held, since the list asks for just these two values.
    rows.setValue(row, QStringLiteral("DWLX"), 3);
    rows.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
}

// Returns true when the member must stay, with the reason in refusal for the caller to show. An
// empty code is let through without a query, as nothing can be recorded under it.
bool MemberDeleteRefused(db::Connection& c, const QString& code, PendingMessage& refusal)
{
    if (code.isEmpty())
        return false;
    // A balance not yet stored counts as none; the four are added exactly, in cents.
    db::Query q(c, QStringLiteral("select YUSYE, YUFYE, YINSYE, YINFYE from BM_WLDW where BM=:bm"));
    q.bind(QStringLiteral("bm"), code).exec();
    if (q.next()) {
        qint64 cents = 0;
        // Rounding each value to whole cents keeps binary fractions out of the sum: 19.99 * 100
        // comes to slightly less than 1999 as a double, and llround makes it 1999.
        for (int i = 0; i < 4; ++i)
            cents += std::llround(q.value(i).toDouble() * 100);
        if (cents != 0) {
            refusal = {QStringLiteral("当前行VIP会员往来金额不为零，不能删除！"), kTip, mb::Ok | mb::IconWarning};
            return true;
        }
    }
    return WarnIfCodeInUse(c, db::Name("DWBM"), code, QStringLiteral("VIP会员"), &refusal);
}

// Returns the index of the first row without a code or category, and names the lacking field in
// label; -1 means the rows can be stored, and label is then untouched. The code is tested first,
// so a row lacking both reports the code.
int FirstIncompleteMember(const RowSet& rows, QString& label)
{
    for (int r = 0; r < rows.count(); ++r) {
        if (rows.value(r, QStringLiteral("BM")).toString().isEmpty()) {
            label = QStringLiteral("编码");
            return r;
        }
        if (rows.value(r, QStringLiteral("LB")).toString().isEmpty()) {
            label = QStringLiteral("类别");
            return r;
        }
    }
    return -1;
}

}  // namespace members

using namespace members;

// Edits from the grid: a typed code must be new, numbers go through the numeric-entry checks,
// and the row's rules follow every edit.
class MemberModel : public RowSetModel {
public:
    MemberModel(RowSet& rows, QWidget* owner) : RowSetModel(rows, owner), owner_(owner) {}

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Calculated columns are turned away before their index is used on rows.columns(), since
        // they are added to the grid and are not columns of the row set.
        if (!index.isValid() || gone() || isCalculated(index.column()))
            return false;
        RowSet& rows = rowSet();
        const QString column = rows.columns()[index.column()].name;
        QVariant v = value;
        if (role == Qt::EditRole && same(column, "BM")) {
            const QString code = value.toString().trimmed();
            // Leaving the cell with the same code counts as success. Without this test the
            // member's own stored code would be found in the table and refused as a duplicate.
            if (code == rows.value(index.row(), index.column()).toString())
                return true;
            if (!code.isEmpty() && CheckCodeExists(rows.connection(), db::Name("BM_WLDW"), code))
                return false;
            // A cleared code becomes null; FirstIncompleteMember then stops the save until one is
            // typed.
            v = code.isEmpty() ? QVariant() : QVariant(code);
        } else if (role == Qt::EditRole && kDecimalColumns.contains(column, Qt::CaseInsensitive) &&
                   value.typeId() == QMetaType::QString) {
            // This branch is for text from an editor. A value that arrives as a number goes to the
            // base class as it is.
            NumericFieldInfo info;
            info.displayLabel = headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
            info.size = 2;
            const std::optional<QVariant> typed = SetDecimalFieldText(owner_, info, value.toString(), QString());
            // No result means the entry was refused; returning false here leaves the old value in
            // the row.
            if (!typed)
                return false;
            v = *typed;
        }
        if (!RowSetModel::setData(index, v, role))
            return false;
        // Runs after the base class has stored the value, because the row rules read the row and
        // not the argument v.
        MemberEdited(rows.connection(), rows, index.row(), column);
        // The whole row is announced: one edit can change several stored columns, and the
        // calculated level name depends on HYJB.
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        return true;
    }

private:
    QWidget* owner_;
};

// The tab version is not hosted; TFormHY_POS uses the other constructor with asTab false, which
// sets hosted_ and so changes the tree, the columns and the way the form closes.
TFormHY::TFormHY(QWidget* owner, TFormDM& dm) : TFormHY(owner, dm, QStringLiteral("FormHY"), true) {}

TFormHY::TFormHY(QWidget* owner, TFormDM& dm, const QString& name, bool asTab)
    : TChildForm(owner, name, QStringLiteral("VIP会员管理"), asTab),
      hosted_(!asTab),
      dm_(dm),
      rows_(dm.MainConnection),
      depts_(dm.MainConnection)
{
    tbSave = button(this, "tbSave", QStringLiteral("保存[&S]"));
    tbImport = button(this, "tbImport", QStringLiteral("导入[&I]"));
    tbExcel = button(this, "tbExcel", QStringLiteral("导出[&O]"));
    tbPrint = button(this, "tbPrint", QStringLiteral("打印[&P]"));
    tbBL = button(this, "tbBL", QStringLiteral("表栏[&B]"));
    tbTJ = button(this, "tbTJ", QStringLiteral("条件[&T]"));
    tbHZ = button(this, "tbHZ", QStringLiteral("汇总[&H]"));
    tbCard_Sale = button(this, "tbCard_Sale", QStringLiteral("发卡[&F]"));
    tbCZ = button(this, "tbCZ", QStringLiteral("充值[&C]"));
    tbDF = button(this, "tbDF", QStringLiteral("兑分[&D]"));
    tbCard_List = button(this, "tbCard_List", QStringLiteral("清单[&L]"));
    tbExit = button(this, "tbExit", QStringLiteral("退出[&E]"));
    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {tbSave, tbImport, tbExcel, tbPrint, tbBL, tbTJ, tbHZ, tbCard_Sale, tbCZ, tbDF, tbCard_List, tbExit})
        toolbar->addWidget(b);
    toolbar->addStretch(1);

    nvFirst = toolButton(this, "nvFirst", QStringLiteral("|<"));
    nvPrior = toolButton(this, "nvPrior", QStringLiteral("<"));
    nvNext = toolButton(this, "nvNext", QStringLiteral(">"));
    nvLast = toolButton(this, "nvLast", QStringLiteral(">|"));
    nvInsert = toolButton(this, "nvInsert", QStringLiteral("+"));
    nvDelete = toolButton(this, "nvDelete", QStringLiteral("-"));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    CheckBox_Birthday = new QCheckBox(QStringLiteral("过生日的会员(提前"), this);
    CheckBox_Birthday->setObjectName(QStringLiteral("CheckBox_Birthday"));
    Edit_Birthdy_Alert_Dates = new QLineEdit(this);
    Edit_Birthdy_Alert_Dates->setObjectName(QStringLiteral("Edit_Birthdy_Alert_Dates"));
    Edit_Birthdy_Alert_Dates->setMaximumWidth(40);
    CheckBox_Sum = new QCheckBox(QStringLiteral("显示合计"), this);
    CheckBox_Sum->setObjectName(QStringLiteral("CheckBox_Sum"));
    auto* filter = new QHBoxLayout;
    for (QToolButton* b : {nvFirst, nvPrior, nvNext, nvLast, nvInsert, nvDelete})
        filter->addWidget(b);
    filter->addWidget(new QLabel(QStringLiteral("过滤："), this));
    filter->addWidget(ComboBox_FilterItems);
    filter->addWidget(Edit_FilterContent, 1);
    filter->addWidget(new QLabel(QStringLiteral("部门："), this));
    filter->addWidget(DBLookupComboboxEh_BM);
    filter->addWidget(CheckBox_Birthday);
    filter->addWidget(Edit_Birthdy_Alert_Dates);
    filter->addWidget(new QLabel(QStringLiteral("天)"), this));
    filter->addWidget(CheckBox_Sum);

    Edit_PageSize = new QLineEdit(this);
    Edit_PageSize->setObjectName(QStringLiteral("Edit_PageSize"));
    Edit_PageSize->setToolTip(QStringLiteral("值为[0]时不分页"));
    Edit_PageSize->setMaximumWidth(60);
    btFirstPage = button(this, "btFirstPage", QStringLiteral("首页"));
    btPriorPage = button(this, "btPriorPage", QStringLiteral("上页"));
    btNextPage = button(this, "btNextPage", QStringLiteral("下页"));
    btLastPage = button(this, "btLastPage", QStringLiteral("尾页"));
    lbPageTotal = new QLabel(this);
    lbPageTotal->setObjectName(QStringLiteral("lbPageTotal"));
    auto* pager = new QHBoxLayout;
    pager->addWidget(new QLabel(QStringLiteral("每页显示行数："), this));
    pager->addWidget(Edit_PageSize);
    for (QPushButton* b : {btFirstPage, btPriorPage, btNextPage, btLastPage})
        pager->addWidget(b);
    pager->addWidget(lbPageTotal, 1);

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("双击－查询客户消费记录"));
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(filter);
    rightLayout->addWidget(DBGridEh1, 1);
    rightLayout->addLayout(pager);
    auto* split = new QSplitter(this);
    split->addWidget(tv_lb);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(toolbar);
    top->addWidget(split, 1);

    // The department box: all departments the operator may see, "%" first and chosen.
    LoadDepartmentLookup(dm_, depts_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, depts_, QStringLiteral("BM"), QStringLiteral("MC"));
    // findData gives -1 when "%" is not in the box; the first entry is chosen then.
    DBLookupComboboxEh_BM->setCurrentIndex(std::max(0, DBLookupComboboxEh_BM->findData(QStringLiteral("%"))));
    // These names serve the calculated BMMC column. A member whose department is not in this list
    // shows an empty name there, while its code still appears.
    for (int r = 0; r < depts_.count(); ++r)
        deptNames_.insert(depts_.value(r, QStringLiteral("BM")).toString(), depts_.value(r, QStringLiteral("MC")).toString().trimmed());
    {
        // The level names are read once for the calculated HYJBMC column, so drawing the grid
        // needs no query per row.
        db::Query q(dm_.MainConnection, QStringLiteral("select BM, MC from BM_HYJB order by BM"));
        q.exec();
        while (q.next())
            levelNames_.insert(q.value(0).toString(), q.value(1).toString());
    }

    // The key is the object name, so the tab ("FormHY") and the till's dialog ("FormHY_POS")
    // remember separate page sizes, while the birthday days below are shared under "Public".
    const int stored = dm_.IniDefault ? dm_.IniDefault->ReadInteger(objectName(), QStringLiteral("PageSize"), 0) : 0;
    pageSize_ = MemberPageSize(stored, dm_.Settings.ForcePage, dm_.Settings.PageSize5);
    Edit_PageSize->setText(QString::number(pageSize_));
    Edit_Birthdy_Alert_Dates->setText(
        dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"), QStringLiteral("0"))
                       : QStringLiteral("0"));
    FillPartnerSearchFields(ComboBox_FilterItems, 2);
    MemberLevel level;
    GetDefaultMemberLevel(dm_.MainConnection, level);
    // AddMember falls back on this level until a row with a level of its own has been visited.
    defaultLevel_ = level.levelCode;

    // The handlers are connected after the boxes have got their first contents, so filling them
    // starts no queries. The tree is built last, because selecting its first node runs the first
    // query with the filters read here.
    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbImport, &QPushButton::clicked, this, [this] { tbImportClick(); });
    connect(tbExcel, &QPushButton::clicked, this, [this] { tbExcelClick(); });
    connect(tbPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    connect(tbBL, &QPushButton::clicked, this, [this] { tbBLClick(); });
    connect(tbTJ, &QPushButton::clicked, this, [this] { tbTJClick(); });
    connect(tbHZ, &QPushButton::clicked, this, [this] { tbHZClick(); });
    connect(tbCard_Sale, &QPushButton::clicked, this, [this] { tbCard_SaleClick(); });
    connect(tbCZ, &QPushButton::clicked, this, [this] { tbCZClick(); });
    connect(tbDF, &QPushButton::clicked, this, [this] { tbDFClick(); });
    connect(tbCard_List, &QPushButton::clicked, this, [this] { tbCard_ListClick(); });
    connect(tbExit, &QPushButton::clicked, this, [this] { requestClose(); });
    connect(nvInsert, &QToolButton::clicked, this, [this] { AddMember(); });
    connect(nvDelete, &QToolButton::clicked, this, [this] { DeleteMember(); });
    connect(nvFirst, &QToolButton::clicked, this, [this] { setCurrentRow(0); });
    connect(nvPrior, &QToolButton::clicked, this, [this] { setCurrentRow(currentRow() - 1); });
    connect(nvNext, &QToolButton::clicked, this, [this] { setCurrentRow(currentRow() + 1); });
    connect(nvLast, &QToolButton::clicked, this, [this] { setCurrentRow(rows_.count() - 1); });
    connect(btFirstPage, &QPushButton::clicked, this, [this] { toPage(1); });
    connect(btPriorPage, &QPushButton::clicked, this, [this] { toPage(pageNo_ - 1); });
    connect(btNextPage, &QPushButton::clicked, this, [this] { toPage(pageNo_ + 1); });
    connect(btLastPage, &QPushButton::clicked, this, [this] { toPage(pageCount_); });
    connect(Edit_PageSize, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int size = Edit_PageSize->text().trimmed().toInt(&ok);
        // Text that is not a whole number, and a negative number, both mean 0, which is unpaged.
        pageSize_ = ok ? std::max(0, size) : 0;
        toPage(1);
    });
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] {
        // Unpaged, the list follows the text as it is typed; paged, it waits for Enter, which
        // eventFilter handles.
        if (!loading_ && pageSize_ == 0)
            toPage(1);
    });
    // Text typed for one field is not carried over to another. Clearing text in an unpaged list
    // also reloads it through the handler above; a box already empty sends no signal.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_)
            toPage(1);
    });
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, &TFormHY::nodeChanged);
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeClicked(item); });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { GridDoubleClick(); });
    DBGridEh1->view()->installEventFilter(this);
    Edit_FilterContent->installEventFilter(this);

    buildTree();
}

TFormHY::~TFormHY() = default;

// Rebuilds the category tree and reloads the list for the node that ends up current.
void TFormHY::buildTree()
{
    // Filling the tree changes its current item, and nodeChanged would run a query for it. The
    // flag holds that back, and the one call below does the work when the tree is complete.
    loading_ = true;
    // Hosted at the till there is no main window for the category window: no command nodes.
    BuildPartnerCategoryTree(dm_.MainConnection, tv_lb, QStringLiteral("VIP会员类别"), 3, hosted_ ? 2 : 1);
    loading_ = false;
    nodeChanged(tv_lb->currentItem(), nullptr);
}

// Moving to a category, by mouse or keys, loads its members from page 1. The change is ignored
// while the tree is being filled or has its "tag" property set to 1.
void TFormHY::nodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (loading_ || !current || tv_lb->property("tag").toInt() == 1)
        return;
    if (isCommand(current)) {
        // A command is run by its click; the list stays on the category it shows.
        if (previous) {
            // Blocked, or going back to the earlier node would call this function again and reload
            // the list.
            const QSignalBlocker block(tv_lb);
            tv_lb->setCurrentItem(previous);
        }
        return;
    }
    category_ = nodeData(current);
    // The page reached in the former category may not exist in the new one.
    pageNo_ = 1;
    tbHZClick();
}

// Runs the two command nodes after a question whose default answer is the second button. For a
// category it reads the sub-categories; the list itself is loaded by nodeChanged, which follows
// the current item.
void TFormHY::nodeClicked(QTreeWidgetItem* item)
{
    const QString data = nodeData(item);
    if (data == kAddNewCode) {
        if (MsgBox(this, QStringLiteral("您确信要新增类别吗?"), kTip, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
                mb::IdYes ||
            !WindowRegistry::Require(QStringLiteral("TFormZL_DWLB"), QStringLiteral("往来单位类别"), this))
            return;
        // One category window: an open one comes to the front.
        for (QWidget* w : dm_.ChildWindows())
            if (QString::fromLatin1(w->metaObject()->className()).section(QStringLiteral("::"), -1) ==
                QLatin1String("TFormZL_DWLB")) {
                w->show();
                dm_.ActivateChildTab(w);
                return;
            }
        if (QWidget* w = WindowRegistry::Create(QStringLiteral("TFormZL_DWLB"), dm_.MainForm)) {
            w->show();
            dm_.ActivateChildTab(w);
        }
        return;
    }
    if (data == kRefreshTreeView) {
        if (MsgBox(this, QStringLiteral("您确信要刷新列表吗?"), kTip, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) ==
            mb::IdYes)
            buildTree();
        return;
    }
    // The root is left out, and so is a null item.
    if (item && item != tv_lb->topLevelItem(0))
        LoadPartnerSubCategories(dm_.MainConnection, true, tv_lb, 3, true, data);
}

// With nothing chosen the box has no data; "%" then stands for no particular department, as
// MemberListCondition reads it.
QString TFormHY::chosenDept() const
{
    const QVariant v = DBLookupComboboxEh_BM->currentData();
    return v.isValid() ? v.toString() : QStringLiteral("%");
}

// Brings the page into the range known from the last query before reloading. With 5 pages, 9
// becomes 5 and 0 becomes 1; with no pages yet it is 1. The page buttons can therefore add or
// subtract 1 without checking.
void TFormHY::toPage(int page)
{
    pageNo_ = std::max(1, std::min(page, std::max(1, pageCount_)));
    if (page <= 1)
        pageNo_ = 1;
    tbHZClick();
}

// Reloads the list with the current filters; a true result from CheckOtherRight ends it, here as
// elsewhere in this form. Without the HY_SEE right nothing is loaded and no model is created,
// which is why other handlers test model_ first.
void TFormHY::tbHZClick()
{
    if (CheckOtherRight(dm_, this, QStringLiteral("HY_SEE")))
        return;
    // Puts an open cell edit into the rows before HasPendingUpdates looks at them; otherwise the
    // last typed value would be missed.
    DBGridEh1->commitEdit();
    // The question is put just to operators who may edit. Answering no goes on to the query below,
    // and that refills rows_.
    if (!CheckOtherRight(dm_, nullptr, QStringLiteral("HY_BJ")) && rows_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("提示"), mb::YesNo | mb::IconQuestion) == mb::IdYes &&
        !tbSaveClick())
        return;  // a failed save keeps the edits on screen
    const WaitCursor wait;
    DBGridEh1->setFooterVisible(false);
    db::Connection& c = dm_.MainConnection;
    MemberListQuery q;
    q.category = category_;
    q.dept = chosenDept();
    if (dm_.Settings.LimitMembersToDepts)
        q.permittedDepts = GetDepartmentFilterSql(dm_, db::Name("LLBM"), QString(), QStringLiteral("hy_dept"));
    q.birthday = CheckBox_Birthday->isChecked();
    // Counted from the session date and not from the computer's clock.
    q.birthdayDay = BirthdayDay(dm_.SessionDate, BirthdayDays(Edit_Birthdy_Alert_Dates->text()));
    q.search = BuildPartnerFilter(c.dialect(), ComboBox_FilterItems->currentText(), Edit_FilterContent->text(), {}, 2);
    q.kept = kept_;
    OpenPagedQuery(rows_, db::Name("BM_WLDW"), db::Name("BM"), QStringLiteral("*"), MemberListCondition(c.dialect(), q),
                   pageSize_, pageNo_, pageCount_, recordCount_);
    if (pageSize_ == 0) {
        // Unpaged: one page of every row.
        recordCount_ = rows_.count();
        pageCount_ = recordCount_ > 0 ? 1 : 0;
    }
    // The grid can be shaped only after a query, since its columns come from the rows. This
    // happens once; later runs refresh the same model and keep the columns as arranged.
    if (!model_)
        shapeGrid();
    else
        model_->refresh();
    UpdatePager(btFirstPage, btPriorPage, btNextPage, btLastPage, lbPageTotal, pageSize_, pageNo_, pageCount_, recordCount_);
    if (CheckBox_Sum->isChecked())
        SetupGridFooter(*DBGridEh1, QStringLiteral("MC"), kSums);
    // Takes the sex and level from the row now current. On an empty list currentRow() is -1 and
    // the values remembered earlier stay.
    rowMoved(currentRow());
}

// Sets up the model and columns, called once from tbHZClick. The steps depend on their order:
// model, calculated columns, looks, header order, then SetupGridColumns.
void TFormHY::shapeGrid()
{
    model_ = new MemberModel(rows_, this);
    DBGridEh1->setModel(model_);
    // Added before the loop over columns(), so the loop finds both name columns and gives them
    // their titles, widths and read-only state.
    DBGridEh1->addCalculatedColumn(QStringLiteral("HYJBMC"), QStringLiteral("会员级别|名称"), [this](int row) -> QVariant {
        return levelNames_.value(rows_.value(row, QStringLiteral("HYJB")).toString());
    });
    DBGridEh1->addCalculatedColumn(QStringLiteral("BMMC"), QStringLiteral("所在部门|名称"), [this](int row) -> QVariant {
        return deptNames_.value(rows_.value(row, QStringLiteral("LLBM")).toString());
    });
    for (const char* flag : {"SB_FLAG", "SJ_FLAG", "QY_FLAG"})
        model_->setCheckColumn(rows_.columnIndex(QLatin1String(flag)), true);
    // The grid's columns stay in the model's order; the list shows them in its own by the header.
    const bool admin = dm_.IsAdmin();
    const QList<ColumnLook> looks = columnsOf(hosted_);
    for (GridColumn& col : DBGridEh1->columns()) {
        const ColumnLook* look = nullptr;
        for (const ColumnLook& l : looks)
            if (same(col.field, l.field))
                look = &l;
        // Columns of the table that the list does not name stay in the grid, hidden; the code can
        // still read and set their values through rows_.
        if (!look) {
            col.visible = false;
            col.tag = 1;
            continue;
        }
        col.title = QString::fromUtf8(look->title);
        col.width = look->width;
        col.visible = look->visible;
        if (kDecimalColumns.contains(col.field, Qt::CaseInsensitive))
            col.decimals = 2;
        if (same(col.field, "XB"))
            col.pickList = {QStringLiteral("男"), QStringLiteral("女")};
        if (same(col.field, "SYJG"))
            col.pickList = GetPriceNameList(false).split(u',');
        if (kBalanceColumns.contains(col.field, Qt::CaseInsensitive) || same(col.field, "HYJBMC") || same(col.field, "BMMC"))
            col.readOnly = true;
        if (kAdminColumns.contains(col.field, Qt::CaseInsensitive)) {
            // Setting read-only here guards typing in the grid; MemberEdited still updates SYJF
            // and CARD_YE, because it writes to the row set directly.
            col.readOnly = !admin;
            if (admin)
                col.titleColor = palette().color(QPalette::WindowText);
        }
    }
    DBGridEh1->applyColumns();
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    int shownAt = 0;
    for (const ColumnLook& look : looks) {
        // Each move shifts other sections, so the visual position is looked up afresh each time.
        // Placing the fields from the left leaves those already placed alone, and fields the grid
        // lacks use up no position; unlisted columns end at the right.
        const int logical = DBGridEh1->columnOf(QLatin1String(look.field));
        if (logical >= 0)
            header->moveSection(header->visualIndex(logical), shownAt++);
    }
    SetupGridColumns(dm_, *DBGridEh1, objectName(), QString());
    // Connected here because a view gets its selection model together with its model; a connection
    // made in the constructor would be to another object or none.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowMoved(current.row()); });
}

// Remembers the sex and level of the row last visited; AddMember offers them for the next new
// member. A row out of range changes nothing.
void TFormHY::rowMoved(int row)
{
    if (row < 0 || row >= rows_.count())
        return;
    lastSex_ = rows_.value(row, QStringLiteral("XB")).toString();
    lastLevel_ = rows_.value(row, QStringLiteral("HYJB")).toString();
}

// Returns -1 without a model or rows. If rows exist but the view has no current one, row 0 is
// taken, so commands then act on the first member.
int TFormHY::currentRow() const
{
    if (!model_ || rows_.count() == 0)
        return -1;
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 && row < rows_.count() ? row : 0;
}

// Accepts any number and brings it into range: in a list of 5 rows, -1 goes to row 0 and 5 to row
// 4. The current column is kept, or column 0 if there is none.
void TFormHY::setCurrentRow(int row)
{
    if (!model_ || rows_.count() == 0)
        return;
    row = std::clamp(row, 0, rows_.count() - 1);
    const int column = std::max(0, DBGridEh1->view()->currentIndex().column());
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
}

// Empty when there is no row or the code is not filled in yet.
QString TFormHY::currentCode() const
{
    const int row = currentRow();
    return row >= 0 ? rows_.value(row, QStringLiteral("BM")).toString() : QString();
}

// Adds a row for the selected category on screen; it reaches the database with tbSaveClick. The
// category must be a real one without sub-categories, since the new code is derived within it.
void TFormHY::AddMember()
{
    if (!model_)
        return;
    QTreeWidgetItem* node = tv_lb->currentItem();
    const QString text = node ? node->text(0) : QString();
    if (category_.isEmpty() || category_ == QLatin1String("%") || category_ == QLatin1String("??") ||
        category_ == QLatin1String("@@")) {
        MsgBox(this, QStringLiteral("请先在左侧窗口中选择具体的[") + text + QStringLiteral("]！"), kTip, mb::Ok);
        return;
    }
    // A category reached by the arrow keys has not read its sub-categories yet: they are read now,
    // so a member never lands in a category that has some.
    if (node && node->childCount() == 0)
        LoadPartnerSubCategories(dm_.MainConnection, true, tv_lb, 3, true, category_);
    if (node && node->childCount() > 0) {
        MsgBox(this, QStringLiteral("请先在左侧窗口中选择[") + text + QStringLiteral("]的最下一级类别！"), kTip, mb::Ok);
        return;
    }
    DBGridEh1->commitEdit();
    // The code in the last row shown is where NextCode starts; an empty list passes an empty code.
    const QString last = rows_.count() > 0 ? rows_.value(rows_.count() - 1, QStringLiteral("BM")).toString() : QString();
    const int row = rows_.Append();
    SetNewMemberValues(dm_.MainConnection, rows_, row,
                       {category_, last, lastSex_, lastLevel_.isEmpty() ? defaultLevel_ : lastLevel_, dm_.OperatorDept,
                        dm_.SessionDate});
    // The model must know of the new row before an index into it is made for the cursor.
    model_->refresh();
    const int name = DBGridEh1->columnOf(QStringLiteral("MC"));
    DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, name)));
    DBGridEh1->view()->setFocus();
}

// Marks the current row as deleted in the row set after checking the right, the balances and the
// code's use elsewhere. The deletion is stored with the next save.
void TFormHY::DeleteMember()
{
    const int row = currentRow();
    if (row < 0 || CheckOtherRight(dm_, this, QStringLiteral("HY_Delete")))
        return;
    PendingMessage refusal;
    // The code as loaded is checked, not one typed over it since: balances and documents are
    // recorded under the stored code.
    const QString stored = rows_.originalValue(row, QStringLiteral("BM")).toString();
    if (MemberDeleteRefused(dm_.MainConnection, stored, refusal)) {
        MsgBox(this, refusal);
        return;
    }
    rows_.Remove(row);
    model_->refresh();
    // The same number now means the row that moved up, and setCurrentRow falls back to the new
    // last row when the last one was deleted.
    setCurrentRow(row);
}

// Returns true only when the updates were applied; tbHZClick relies on this to keep the list as it
// is after a missing right, an incomplete row or a database error.
bool TFormHY::tbSaveClick()
{
    if (CheckOtherRight(dm_, this, QStringLiteral("HY_BJ")) || !model_)
        return false;
    DBGridEh1->commitEdit();
    // Taken before the refresh below, so the cursor can be put back on the same row afterwards.
    const int at = currentRow();
    QString label;
    const int bad = FirstIncompleteMember(rows_, label);
    if (bad >= 0) {
        MsgBox(this, QStringLiteral("当前行的[") + label + QStringLiteral("]还没有填呢！"), kTip, mb::Ok | mb::IconWarning);
        setCurrentRow(at);
        return false;
    }
    try {
        // Sends the collected inserts, changes and deletions together; on an error the handler
        // returns before the refresh and before TableChanged is sent.
        rows_.ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kTip, mb::Ok | mb::IconWarning);
        return false;
    }
    model_->refresh();
    setCurrentRow(at);
    Q_EMIT dm_.TableChanged(QStringLiteral("BM_WLDW"));
    MsgBox(this, QStringLiteral("保存成功！"), kTip, mb::Ok);
    return true;
}

void TFormHY::tbImportClick()
{
    if (!model_ || !Pickers::Require(QStringLiteral("TFormImportData"), QStringLiteral("导入外部数据"), this))
        return;
    // Imported rows come after the existing ones, so this count marks where they begin. The state
    // is checked as well, so that other rows do not get the category and flags.
    const int before = rows_.count();
    ImportSheetRows(this, *DBGridEh1, QStringLiteral("WLDW"));
    for (int r = before; r < rows_.count(); ++r)
        if (rows_.state(r) == RowSet::State::Inserted)
            MarkImportedMember(dm_.MainConnection, rows_, r, category_);
    model_->refresh();
}

void TFormHY::tbExcelClick()
{
    if (CheckOtherRight(dm_, this, QStringLiteral("HY_DY_DC")) || !model_)
        return;
    ExcelExportOptions o;
    o.Title = QStringLiteral("会员清单");
    o.TitleFontName = QStringLiteral("黑体");
    o.TitleFontSize = 18;
    QList<int> shown;
    for (const GridColumn& col : DBGridEh1->columns())
        if (col.visible && rows_.columnIndex(col.field) >= 0)
            shown << rows_.columnIndex(col.field);
    o.Columns = shown;
    ExportDataSetToExcel(this, *model_, o);
}

void TFormHY::tbPrintClick()
{
    if (CheckOtherRight(dm_, this, QStringLiteral("HY_DY_DC")) || !model_)
        return;
    TablePrintOptions o;
    o.Title = QStringLiteral("会员清单");
    o.PaperSize = 9;
    PrintPreviewDataSet(this, o, *DBGridEh1);
}

void TFormHY::tbBLClick()
{
    if (model_)
        OpenColumnStyleDialog(*DBGridEh1, objectName(), QString());
}

// Keeps the condition from the dialog; cancelling leaves the earlier one in force. The list takes
// it up at the next tbHZClick, and tbCard_ListClick hands it to the card list.
void TFormHY::tbTJClick()
{
    TFormCX_TJ d(dm_, dm_.MainConnection, this, QStringLiteral("HYGL"));
    if (d.exec() == QDialog::Accepted)
        kept_ = d.Condition;
}

// Opens a window for the current member, once the right is granted and the class is registered.
// With no row the member argument is empty and the window opens all the same.
void TFormHY::openForMember(const QString& className, const QString& right, const QString& caption)
{
    if (CheckOtherRight(dm_, this, right) || !WindowRegistry::Require(className, caption, this))
        return;
    // The windows' arguments: no document number, then the member.
    if (!WindowRegistry::RunModal(className, this, {QString(), currentCode()}))
        WindowRegistry::SayMissing(this, caption);
}

void TFormHY::tbCard_SaleClick() { openForMember(QStringLiteral("TFormHY_Card_Sale"), QStringLiteral("HY_FK"), QStringLiteral("会员发卡")); }
void TFormHY::tbCZClick() { openForMember(QStringLiteral("TFormJS_CZD"), QStringLiteral("HY_CZ"), QStringLiteral("会员充值单")); }
void TFormHY::tbDFClick() { openForMember(QStringLiteral("TFormHY_DFD"), QStringLiteral("HY_DXJF"), QStringLiteral("兑现积分单")); }

void TFormHY::tbCard_ListClick()
{
    if (CheckOtherRight(dm_, this, QStringLiteral("HY_FK")))
        return;
    // The kept condition names the member's columns bare; the card list reads them as B's.
    std::unique_ptr<TFormHY_Card_List> d(TFormHY_Card_List::CreateFor(this, dm_, kept_));
    // Held by a unique_ptr, the dialog is destroyed when this handler ends and does not stay until
    // the member window goes.
    d->exec();
}

// A row without a code, such as a new one whose code was cleared, opens nothing.
void TFormHY::GridDoubleClick()
{
    const QString code = currentCode();
    if (!model_ || code.isEmpty() || !WindowRegistry::Require(QStringLiteral("TFormCX_XFJL"), QStringLiteral("客户消费记录"), this))
        return;
    if (!WindowRegistry::RunModal(QStringLiteral("TFormCX_XFJL"), this, {code}))
        WindowRegistry::SayMissing(this, QStringLiteral("客户消费记录"));
}

// Asks before unsaved edits are dropped, with "no" as the default. Ignoring the event makes
// close() return false, which TFormHY_POS::reject needs to keep the dialog open.
void TFormHY::closeEvent(QCloseEvent* event)
{
    DBGridEh1->commitEdit();
    if (rows_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        event->ignore();
        return;
    }
    // The settings are written only after the close is certain, so a cancelled exit stores
    // nothing.
    if (dm_.IniDefault) {
        dm_.IniDefault->WriteInteger(objectName(), QStringLiteral("PageSize"), pageSize_);
        dm_.IniDefault->WriteString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"), Edit_Birthdy_Alert_Dates->text());
    }
    rows_.Close();
    TChildForm::closeEvent(event);
}

void TFormHY::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        return;
    }
    TChildForm::keyPressEvent(event);
}

// Handles keys of the filter box and the grid before the widgets see them. Returning true uses the
// key up; everything else goes on to the base class.
bool TFormHY::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TChildForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == Edit_FilterContent && enter) {
        // Paged, Enter searches; unpaged the list follows the text already, Enter moves on.
        if (pageSize_ > 0)
            toPage(1);
        else
            FocusNextControl(this, Edit_FilterContent);
        return true;
    }
    if (watched == DBGridEh1->view()) {
        if (enter) {
            DBGridEh1->moveToNextCell();
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            AddMember();
            return true;
        }
        // Delete alone is passed on to the grid; it takes Ctrl with it to remove a member.
        if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
            DeleteMember();
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

// For the hosted form, closing the dialog leads QDialog to call reject(), which closes this form
// and so reaches closeEvent. Closing the form directly would leave an empty dialog on the screen.
void TFormHY::requestClose()
{
    // Hosted in a dialog, the dialog closes (and asks this window first).
    if (hosted_)
        window()->close();
    else
        close();
}

TFormHY_POS::TFormHY_POS(QWidget* owner, TFormDM& dm) : QDialog(owner)
{
    form_ = new TFormHY(this, dm, QStringLiteral("FormHY_POS"), false);
    // The dialog takes the form's name, "FormHY_POS", so both go by the same key.
    setObjectName(form_->objectName());
    setWindowTitle(QStringLiteral("VIP会员管理"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    resize(1000, 640);
}

TFormHY_POS::~TFormHY_POS() = default;

// The form is closed first, so its question about unsaved edits comes up; if the operator stays,
// close() returns false and the dialog remains open.
void TFormHY_POS::reject()
{
    if (form_->close())
        QDialog::reject();
}

void TFormHY_POS::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter are the member window's: no default button of the dialog takes them.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter that no child has used moves to the next control, as it does in the form's filter
        // box when the list is unpaged.
        FocusNextControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

// Makes both windows available by class name. FormDM is read when a window is created, not here,
// so registering may come before it is set. The argument list is ignored, because neither window
// takes a member to start with.
void RegisterMembersWindow()
{
    WindowRegistry::Register(QStringLiteral("TFormHY_POS"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormHY_POS(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormHY"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormHY(owner, *FormDM);
    });
}
