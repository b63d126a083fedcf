/*
 * Sets up the shared code-table form for BM_CK by taking the department items' description and
 * narrowing it. The description filters the tree, while a condition hook filters the rows by the
 * operator's departments.
 */
#include "Warehouses.h"

#include "Departments.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"

namespace masterdata {

namespace {

CodeTableLook warehouseLook()
{
    CodeTableLook l;
    l.shownColumns = {QStringLiteral("BM"),   QStringLiteral("MC"),   QStringLiteral("DZ"),
                      QStringLiteral("DH"),   QStringLiteral("LXR"),  QStringLiteral("CCTJ"),
                      QStringLiteral("BMBM"), QStringLiteral("QY_FLAG")};
    return l;
}

}  // namespace

CodeTableDescription WarehouseDescription(const TFormDM& dm)
{
    CodeTableDescription d = DepartmentItemsDescription(dm, db::Name("BM_CK"), QStringLiteral("仓库资料"),
                                                        QStringLiteral("FormZL_CK"));
    // A clinic section keeps no stock, so it has no warehouse and no node here.
    d.treeCondition.sql = (d.treeCondition.isEmpty() ? QString() : d.treeCondition.sql + QStringLiteral(" AND")) +
                          QStringLiteral(" COALESCE(LX, '')<>:tree_lx");
    // Binds :tree_lx used above. COALESCE keeps a department whose LX is NULL: a plain
    // LX<>:tree_lx would not be true for it and would drop it from the tree.
    d.treeCondition.params.append({QStringLiteral("tree_lx"), QStringLiteral("科室")});
    d.required = {{QStringLiteral("BM"), QStringLiteral("编码")}};
    return d;
}

}  // namespace masterdata

TFormZL_CK::TFormZL_CK(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, masterdata::WarehouseDescription(dm), masterdata::warehouseLook())
{
    // Has to be set before start(). As a lambda it works the permitted departments out anew
    // whenever it is called.
    table().hooks().condition = [&dm] { return masterdata::PermittedDepartmentItems(dm); };
    start();
}

void TFormZL_CK::layoutChanged()
{
    if (const int c = DBGridEh1->columnOf(QStringLiteral("CCTJ")); c >= 0) {
        // The choices reach the grid only with applyColumns() below.
        DBGridEh1->columns()[c].pickList = {QStringLiteral("常温"), QStringLiteral("阴凉"), QStringLiteral("冷藏"),
                                            QStringLiteral("冷冻")};
        DBGridEh1->applyColumns();
    }
}
