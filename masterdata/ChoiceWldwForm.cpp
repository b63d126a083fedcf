/*
 * Lets the user choose a business partner of one kind and edit partners in the same grid. The
 * constructor installs the table hooks, the department box and the kind buttons first and calls
 * start() after them, because the list and the tree depend on all three. kind_ and dept_ are the
 * shared state: the hooks read them through lambdas, the tree and the personal columns follow
 * kind_. Changing either one first goes through SaveFirst, and a refusal leaves the old value in
 * force.
 */
#include "ChoiceWldwForm.h"
#include "MedicineFields.h"

#include "Partners.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>

namespace masterdata {

namespace {

const QString kSection = QStringLiteral("FormChoiceWldw");
// Columns about a person; showPersonalColumns shows them for kinds 3 and 4 and hides them for 1
// and 2.
const QStringList kPersonal = {"XB", "SR", "SFZ", "DWZY"};
// The partner window's menu item, whose right editing partners here needs too.
const QString kPartnerWindow = QStringLiteral("ZL_WLDW");
const QString kPartnerCaption = QStringLiteral("往来单位");

}  // namespace

// Starts from the shared partner description and replaces only the name and the message for a
// required field; %1 is the place for the field's caption.
CodeTableDescription PartnerPickerDescription()
{
    CodeTableDescription d = PartnerDescription();
    d.componentName = kSection;
    d.requiredMessage = QStringLiteral("当前行[%1]还没有填呢！");
    return d;
}

// The comparison is case-sensitive, so "ghs" gives 0. "GHS" without the supplier right gives 3 if
// members may be seen and 4 if not; 4 is returned without asking for a right.
int PickerPartnerKind(const QString& kindText, bool seeSuppliers, bool seeMembers)
{
    if (kindText == QLatin1String("GHS"))
        return seeSuppliers ? 1 : (seeMembers ? 3 : 4);
    if (kindText == QLatin1String("KH"))
        return seeMembers ? 3 : 4;
    return 0;
}

SqlFilter PartnerCategoryCondition(const db::Dialect& d, const QString& node)
{
    SqlFilter f{QStringLiteral("QY_FLAG='T' AND LB IS NOT NULL"), {}};
    // "%" marks the root and is no category code, so it adds no condition. Node "01" takes in LB
    // "01" and "0102" but not "10".
    if (node != QLatin1String("%")) {
        const db::TextCondition m = db::MatchText(d, db::Name("LB"), QStringLiteral("lb"), node, db::TextMatch::StartsWith);
        f.sql += QStringLiteral(" AND ") + m.sql;
        f.params.append({m.param, m.value});
    }
    return f;
}

}  // namespace masterdata

using namespace masterdata;

TFormChoiceWldw::TFormChoiceWldw(QWidget* owner, TFormDM& dm, const QString& kindText)
    : TCodeTablePicker(owner, dm, PartnerPickerDescription()), depts_(dm.MainConnection)
{
    setWindowTitle(QStringLiteral("<<往来单位>>选择"));
    pagingSection = kSection;
    pageCap = dm.Settings.PageSize4;
    treeRootText = QStringLiteral("往来单位类别");
    FillPartnerSearchFields(ComboBox_FilterItems, 0);
    GetDefaultMemberLevel(dm.MainConnection, member_);

    CodeTableHooks& h = table().hooks();
    // Kind, department and session date are passed as functions, so the hooks read the values of
    // the moment and not those at construction. member_ is passed by address and has to live as
    // long as the hooks.
    InstallPartnerHooks(h, dm, this,
                        {[this] { return kind_; }, [this] { return dept_; }, [this] { return this->dm().SessionDate; },
                         &member_});
    h.nodeCondition = [this](const QString& node) {
        return PartnerCategoryCondition(this->dm().MainConnection.dialect(), node);
    };
    // The hook installed above is kept as inner and runs first; replacing it outright would lose
    // the partner defaults. LLR is then set to the current operator, fitted to the column.
    h.afterInsert = [inner = h.afterInsert, this](RowSet& rows, int row, int last) {
        inner(rows, row, last);
        rows.setValue(row, QStringLiteral("LLR"), table().fit(QStringLiteral("LLR"), this->dm().OperatorCode));
    };

    // Departments: the permitted ones and "全部"; "%" is set before any list is read.
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    LoadDepartmentLookup(dm, depts_, false, true, QStringLiteral("ALL"));
    {
        const QSignalBlocker block(DBLookupComboboxEh_BM);
        for (int r = 0; r < depts_.count(); ++r)
            DBLookupComboboxEh_BM->addItem(depts_.value(r, QStringLiteral("MC")).toString(),
                                           depts_.value(r, QStringLiteral("BM")));
        // findData gives -1 when there is no "%" entry; max turns that into the first entry.
        DBLookupComboboxEh_BM->setCurrentIndex(std::max(0, DBLookupComboboxEh_BM->findData(QStringLiteral("%"))));
    }
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] {
        const QString chosen = FilterDept();
        if (chosen == dept_)
            return;
        // dept_ still holds the old department here, so a failed save can put the box back to it.
        // The blocker keeps that step from firing this handler again.
        if (!SaveFirst()) {
            const QSignalBlocker block(DBLookupComboboxEh_BM);
            DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(dept_));
            return;
        }
        // Pending changes are dropped before dept_ changes, so none are carried into the new
        // department's list.
        table().rows().CancelUpdates();
        dept_ = chosen;
        RefreshList();
    });

    const PartnerKindButtons buttons = MakePartnerKindButtons(this, dm, RB, [this](int k) { RB1Click(k); });
    QHBoxLayout* kinds = buttons.layout;
    kinds->addWidget(new QLabel(QStringLiteral("部门："), this));
    kinds->addWidget(DBLookupComboboxEh_BM);
    // The rights come from the button builder, so the buttons have to exist before the opening
    // kind is worked out. Kind 3 checks RB[2]; kind 0 leaves all buttons unchecked.
    kind_ = PickerPartnerKind(kindText, buttons.seeSuppliers, buttons.seeMembers);
    if (kind_ > 0)
        RB[kind_ - 1]->setChecked(true);
    toolbar()->insertLayout(toolbar()->count() - 1, kinds);

    auto* hotKeys = new QPushButton(QStringLiteral("热键[&H]"), this);
    auto* columns = new QPushButton(QStringLiteral("表栏[&B]"), this);
    // Both buttons are inserted at place 3, so the second pushes the first to the right and 表栏
    // ends up before 热键.
    for (auto* b : {hotKeys, columns}) {
        b->setAutoDefault(false);
        toolbar()->insertWidget(3, b);
    }
    connect(hotKeys, &QPushButton::clicked, this, [this] {
        MsgBox(this, QStringLiteral("[F1过滤][F2明细][F3单位类别]"), QStringLiteral("[热键]提示："),
               mb::Ok | mb::IconInformation);
    });
    connect(columns, &QPushButton::clicked, this, [this] {
        OpenColumnStyleDialog(*DBGridEh1, kSection, QString());
        // The column dialog can change which columns are visible, so the rule for the kind is
        // applied again.
        showPersonalColumns();
    });

    start();
    static const QList<QPair<QString, QString>> shown{
        {"BM", QStringLiteral("编码")},     {"MC", QStringLiteral("名称")},       {"DZ", QStringLiteral("地址")},
        {"DH", QStringLiteral("电话")},     {"SJ", QStringLiteral("手机")},       {"CZ", QStringLiteral("传真")},
        {"XB", QStringLiteral("性别")},     {"SR", QStringLiteral("生日")},       {"SFZ", QStringLiteral("身份证")},
        {"DWZY", QStringLiteral("单位职业")}, {"EMAIL", QStringLiteral("邮箱")},  {"XYTS", QStringLiteral("信用天数")},
        {"XYJE", QStringLiteral("信用金额")}, {"DJRQ", QStringLiteral("登记日期")}, {"DWLX", QStringLiteral("单位类型")},
        {"JP", QStringLiteral("简拼")},     {"LB", QStringLiteral("类别")},       {"QY_FLAG", QStringLiteral("启用")}};
    // The grid's columns stay in the row set's order (a column shows the row set's column of its
    // place); the listed order is the header's.
    for (GridColumn& c : DBGridEh1->columns()) {
        const auto it = std::find_if(shown.cbegin(), shown.cend(), [&](const auto& s) {
            return c.field.compare(s.first, Qt::CaseInsensitive) == 0;
        });
        // Columns missing from the list are hidden and keep their title. DJRQ and DWLX are listed
        // for their title and place but stay hidden as well.
        c.visible = it != shown.cend() && it->first != QLatin1String("DJRQ") && it->first != QLatin1String("DWLX");
        if (it == shown.cend())
            continue;
        c.title = it->second;
        if (it->first == QLatin1String("XB"))
            c.pickList = {QStringLiteral("男"), QStringLiteral("女")};
    }
    DBGridEh1->applyColumns();
    SetIntegerColumnsOnSetText(*DBGridEh1, this, {QStringLiteral("XYTS")});
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    int place = 0;
    for (const auto& s : shown)
        if (const int logical = DBGridEh1->columnOf(s.first); logical >= 0)
            header->moveSection(header->visualIndex(logical), place++);
    SetupGridColumns(dm, *DBGridEh1, kSection, QString());
    showPersonalColumns();
    // Choosing only: partners are added, changed and deleted with the partner window's own right.
    rowsKeptBy(kPartnerWindow, kPartnerCaption);
}

void TFormChoiceWldw::RB1Click(int kind)
{
    // A failed save keeps kind, category, page and edits.
    if (!SwitchPartnerKind(RB, kind_, kind, table().rows(), [this] { return SaveFirst(); }))
        return;
    // fillTree and showPersonalColumns both read kind_, so they run only after the switch has gone
    // through.
    BuildTree();
    showPersonalColumns();
}

QString TFormChoiceWldw::FilterDept() const { return ChosenDepartment(DBLookupComboboxEh_BM); }

// The right checks return true when the right is missing. Without the partner window's right there
// is nothing to ask about; a member kind needs HY_BJ as well.
bool TFormChoiceWldw::mayAskToSave()
{
    if (CheckMenuRight(dm(), nullptr, kPartnerWindow, kPartnerCaption))
        return false;
    return !IsMemberKind(kind_) || !CheckOtherRight(dm(), nullptr, QStringLiteral("HY_BJ"));
}

// The base class's check comes first, and HY_BJ is looked at only if that passed and the kind is a
// member kind.
bool TFormChoiceWldw::mayWrite()
{
    if (!TCodeTablePicker::mayWrite())
        return false;
    return !IsMemberKind(kind_) || !CheckOtherRight(dm(), this, QStringLiteral("HY_BJ"));
}

SqlFilter TFormChoiceWldw::searchCondition()
{
    return BuildPartnerFilter(dm().MainConnection.dialect(), ComboBox_FilterItems->currentText(),
                              Edit_FilterContent->text(), {}, 0);
}

void TFormChoiceWldw::listOpened() { showPersonalColumns(); }

void TFormChoiceWldw::fillTree()
{
    if (kind_ < 1) {
        // No kind chosen yet: no categories, an empty list.
        tv->clear();
        return;
    }
    BuildPartnerCategoryTree(dm().MainConnection, tv, PartnerKindCaption(kind_) + QStringLiteral("类别"), kind_, 2);
}

void TFormChoiceWldw::loadChildren(QTreeWidgetItem* item)
{
    // The loader is given the tree and the node's code but not the item, so the expanded item is
    // made current first.
    tv->setCurrentItem(item);
    LoadPartnerSubCategories(dm().MainConnection, true, tv, kind_, true, item->data(0, Qt::UserRole).toString());
}

void TFormChoiceWldw::showPersonalColumns()
{
    bool changed = false;
    for (GridColumn& c : DBGridEh1->columns())
        if (kPersonal.contains(c.field.toUpper()) && c.visible != (kind_ > 2)) {
            c.visible = kind_ > 2;
            changed = true;
        }
    // The grid is rebuilt only if a column really changed, as this runs after every opening of the
    // list.
    if (changed)
        DBGridEh1->applyColumns();
}
