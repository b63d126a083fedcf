/*
 * Fits the generic id tree to the divisions table by handing it the root, the message texts and
 * the new-row defaults, and delegates the code check likewise.
 */
#include "NationDivisions.h"

namespace nation {

QString DivisionCodeMessage(const QString& parentId, const QString& parentCode, const QString& code)
{
    return IdTreeCodeMessage(kDivisionRoot, parentId, parentCode, code);
}

DivisionTable::DivisionTable(db::Connection& c)
    : IdTreeTable(c, {db::Name("BM_XZQH"), kDivisionRoot, QStringLiteral("请先删除该类别的下级类别！"), QStringLiteral("保存成功！"),
                      QStringLiteral("保存失败！")})
{
    setNewRowValues({{QStringLiteral("is_local"), 1}, {QStringLiteral("is_use"), 1}});
}

}  // namespace nation
