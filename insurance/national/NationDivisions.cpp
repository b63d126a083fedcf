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

bool DivisionTable::removeRow(int row, PendingMessage& refusal)
{
    QString text;
    const bool removed = IdTreeTable::removeRow(row, text);
    refusal = text.isEmpty() ? PendingMessage{} : PendingMessage{text, QStringLiteral("警告信息"), mb::Ok | mb::IconWarning};
    return removed;
}

}  // namespace nation
