/*
 * Turns a department choice into SQL with its bound value: "%" goes to GetDepartmentFilterSql,
 * while "02" with prefix "dept" gives "like :dept_like", bound to "02%".
 */
#include "NationDeptFilter.h"

#include "session/DMForm.h"

namespace nation {

SqlFilter DepartmentCondition(const TFormDM& dm, const db::Name& column, const QString& deptId,
                              const QString& prefix)
{
    if (deptId == QLatin1String("%"))
        return GetDepartmentFilterSql(dm, column, QStringLiteral("and"), prefix);
    SqlFilter f;
    const QString name = u':' + prefix + QStringLiteral("_like");
    f.sql = QStringLiteral(" and ") + column.sql(dm.MainConnection.dialect()) + QStringLiteral(" like ") + name;
    f.params.append({name, deptId + u'%'});
    return f;
}

}  // namespace nation
