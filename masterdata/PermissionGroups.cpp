/*
 * Describes the permission group table to the code-table frame, which does the listing and
 * editing; a group needs a code before it can be saved.
 */
#include "PermissionGroups.h"

namespace {

masterdata::CodeTableDescription description()
{
    masterdata::CodeTableDescription d;
    d.kind = masterdata::CodeTableKind::Flat;
    d.table = db::Name("BM_QXZ");
    d.caption = QStringLiteral("权限组定义");
    d.componentName = QStringLiteral("FormZL_QXZ");
    d.firstSuffix = QStringLiteral("01");
    d.required = {{QStringLiteral("BM"), QStringLiteral("编码")}};
    return d;
}

masterdata::CodeTableLook look()
{
    masterdata::CodeTableLook l;
    l.shownColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QY_FLAG")};
    return l;
}

}  // namespace

TFormZL_QXZ::TFormZL_QXZ(QWidget* owner, TFormDM& dm) : TCodeTableForm(owner, dm, description(), look())
{
    // The frame is started once this class is constructed over its description and look.
    start();
}
