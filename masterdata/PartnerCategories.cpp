/*
 * Keeps the category trees of the four partner kinds in one window, one tab per kind. The hooks
 * read kind_ when they are called, so the row condition, the start of new codes and the LX of an
 * inserted row follow the tab without being installed again. The hooks and tabs are set up before
 * start(), since fillTree and listTitle read TC. A tab change first offers to save, then drops the
 * remaining edits, sets kind_ and only then rebuilds the tree.
 */
#include "PartnerCategories.h"

#include "Partners.h"

#include "session/DMForm.h"
#include "lists/ListPaging.h"

#include <QLabel>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace masterdata {

CodeTableDescription PartnerCategoryDescription()
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Category;
    d.table = db::Name("BM_DWLB");
    d.caption = QStringLiteral("往来单位类别");
    d.componentName = QStringLiteral("FormZL_DWLB");
    d.firstSuffix = QStringLiteral("01");
    d.scope = QStringLiteral("fl");
    return d;
}

namespace {

CodeTableLook partnerCategoryLook()
{
    CodeTableLook l;
    l.shownColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QY_FLAG")};
    return l;
}

}  // namespace

}  // namespace masterdata

TFormZL_DWLB::TFormZL_DWLB(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, masterdata::PartnerCategoryDescription(), masterdata::partnerCategoryLook())
{
    masterdata::CodeTableHooks& h = table().hooks();
    h.condition = [this] { return SqlFilter{QStringLiteral("LX=:lx"), {{QStringLiteral("lx"), kind_}}}; };
    // Top-level codes run over the whole kind, lower ones over the siblings.
    h.codeStart = [this](const QString& node) {
        // With kind_ 2 the root node gives ("2", "lx"), so new codes start with 2; with node 101
        // selected it gives ("101", "fl"), so they start with 101.
        return node == QLatin1String("*") ? QPair<QString, QString>(QString::number(kind_), QStringLiteral("lx"))
                                          : QPair<QString, QString>(node, QStringLiteral("fl"));
    };
    h.afterInsert = [this](RowSet& rows, int row, int) { rows.setValue(row, QStringLiteral("LX"), kind_); };

    TC = new QTabBar(this);
    TC->setObjectName(QStringLiteral("TC"));
    for (int k = 1; k <= 4; ++k)
        TC->addTab(masterdata::PartnerKindCaption(k) + QStringLiteral("类别"));
    TC->setCurrentIndex(0);
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, TC);
    connect(TC, &QTabBar::currentChanged, this, &TFormZL_DWLB::TCChange);

    auto* help = new QLabel(
        QStringLiteral("说明：往来单位按类别归类，每种往来单位（供货商、经销商、VIP会员、普通客户）各有一棵类别树。"
                       "右侧列出左侧所选类别的下级类别：选中根节点时增加的是同一级的一级类别，选中一个类别时增加的是它的下级类别。"
                       "一级类别的编码以单位种类的数字开头（如供货商为101、102…），下级类别的编码必须以上级类别的编码开头（如10101）；"
                       "编码在全部类别中不能重复，也不能为[*]。有下级类别的类别不能删除；往来单位只能加在最下一级类别中。"),
        this);
    help->setObjectName(QStringLiteral("Memo1"));
    help->setWordWrap(true);
    bottom()->addWidget(help);
    start();
}

void TFormZL_DWLB::TCChange(int index)
{
    const int kind = index + 1;
    // Tab indexes start at 0 and kinds at 1. The current kind is left alone, so a signal for the
    // tab already shown neither asks to save nor reloads.
    if (kind == kind_ || kind < 1 || kind > 4)
        return;
    if (!SaveFirst()) {
        // The save the user asked for failed: the old kind stays with its edits.
        const QSignalBlocker block(TC);
        TC->setCurrentIndex(kind_ - 1);
        return;
    }
    // Edits still pending here were not saved by choice. They belong to the old kind, so they go
    // before kind_ changes.
    table().rows().CancelUpdates();
    kind_ = kind;
    BuildTree();
}

void TFormZL_DWLB::fillTree()
{
    BuildPartnerCategoryTree(dm().MainConnection, tv, TC->tabText(kind_ - 1), kind_, 0);
}

bool TFormZL_DWLB::nodeClicked(QTreeWidgetItem* item)
{
    // The root has no parent and stands for the whole kind, so no subcategories are loaded under
    // it by code.
    if (tv->currentItem() == item && item->parent())
        LoadPartnerSubCategories(dm().MainConnection, true, tv, kind_, false, item->data(0, Qt::UserRole).toString());
    return true;
}

void TFormZL_DWLB::reloadChildren()
{
    LoadPartnerSubCategories(dm().MainConnection, false, tv, kind_, false, table().node());
}

QString TFormZL_DWLB::listTitle() const { return windowTitle() + QStringLiteral("-") + TC->tabText(kind_ - 1); }
