/*
 * Builds the category windows and the disease window from data: a CategoryTable becomes a
 * description through CategoryDescription, while diseases use ItemDescription, and TCodeTableForm
 * does the rest. The concrete classes only choose which description and look go in. Each window's
 * start() runs once, at the end of the constructor that completes it.
 */
#include "CategoryTrees.h"

#include "session/DMForm.h"

#include <QLabel>
#include <QVBoxLayout>

namespace masterdata {

namespace {

const QString kDiseaseCategories = QStringLiteral("疾病类别");

CategoryTable diseaseCategories()
{
    // The last three values are the table and column in which items refer to a category, and the
    // message asking for those items to be deleted first.
    return {db::Name("BM_JBLB"), kDiseaseCategories, QStringLiteral("FormZL_JBLB"),
            db::Name("BM_JB"), db::Name("LB"), QStringLiteral("请先删除该疾病类别所属的疾病资料！")};
}

CategoryTable prescriptionCategories()
{
    return {db::Name("BM_CFLB"), QStringLiteral("处方类别"), QStringLiteral("FormZL_CFLB"),
            db::Name("CF_YPXX"), db::Name("CFLB"), QStringLiteral("请先删除该处方类别所属的药品信息！")};
}

CategoryTable clinicSectionCategories()
{
    // Names no table of dependent items, hence the three empty values.
    return {db::Name("BM_KSLB"), QStringLiteral("科室类别"), QStringLiteral("FormZL_KSLB"),
            {}, {}, {}};
}

CodeTableLook categoryLook()
{
    CodeTableLook l;
    l.shownColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QY_FLAG")};
    return l;
}

CodeTableLook diseaseLook()
{
    CodeTableLook l;
    l.operatorLayout = true;
    l.shownColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP"), QStringLiteral("QY_FLAG")};
    return l;
}

}  // namespace

// The disease picker starts from this description too and changes only its component name, first
// suffix and required message, so other edits here reach both windows.
CodeTableDescription DiseaseDescription()
{
    CodeTableDescription d = ItemDescription(db::Name("BM_JB"), db::Name("BM_JBLB"), kDiseaseCategories,
                                             QStringLiteral("01"), QStringLiteral("编码"));
    d.caption = QStringLiteral("疾病资料");
    d.componentName = QStringLiteral("FormZL_JB");
    d.inUseColumn = db::Name("JBBM");
    d.inUseCaption = QStringLiteral("疾病");
    d.filter = FilterKind::Live;
    d.pinyinColumns = {QStringLiteral("MC")};
    return d;
}

TCategoryTableForm::TCategoryTableForm(QWidget* owner, TFormDM& dm, const CategoryTable& table)
    : TCodeTableForm(owner, dm, CategoryDescription(table), categoryLook())
{
    // Tells the user the code rule of the tree: a child of "01" can be "0101" but not "0201",
    // which is why child codes are to be changed before the parent's.
    auto* help = new QLabel(
        QStringLiteral("说明：右侧列出的是左侧所选类别的下级类别；选中一个类别后增加的是它的下级类别，"
                       "选中根节点[") +
            table.caption +
            QStringLiteral("]时列出并增加的是一级类别。下级类别的编码必须以上级类别的编码开头；"
                           "修改上级类别的编码前，请先修改其下级类别的编码。"),
        this);
    help->setWordWrap(true);
    bottom()->addWidget(help);
    // Started here for all derived category windows, which therefore do not call start()
    // themselves; TFormZL_JB derives from TCodeTableForm directly and has to.
    start();
}

}  // namespace masterdata

TFormZL_JBLB::TFormZL_JBLB(QWidget* owner, TFormDM& dm) : TCategoryTableForm(owner, dm, masterdata::diseaseCategories()) {}

TFormZL_CFLB::TFormZL_CFLB(QWidget* owner, TFormDM& dm)
    : TCategoryTableForm(owner, dm, masterdata::prescriptionCategories())
{
}

TFormZL_KSLB::TFormZL_KSLB(QWidget* owner, TFormDM& dm)
    : TCategoryTableForm(owner, dm, masterdata::clinicSectionCategories())
{
}

TFormZL_JB::TFormZL_JB(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, masterdata::DiseaseDescription(), masterdata::diseaseLook())
{
    start();
}
