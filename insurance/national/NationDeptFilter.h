// The department condition of the insurance uploads and the windows that choose their department
// the same way: "%" is every department the operator may see, any other code that department and
// the departments whose codes begin with it. Every value is bound.
#pragma once

#include "db/SqlText.h"
#include "session/Rights.h"  // SqlFilter

#include <QString>

class TFormDM;

namespace nation {

// " and <column> …" (empty for the administrator under "%"); placeholders begin with prefix.
SqlFilter DepartmentCondition(const TFormDM& dm, const db::Name& column, const QString& deptId,
                              const QString& prefix = QStringLiteral("dept"));

}  // namespace nation
