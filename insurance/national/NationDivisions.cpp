#include "NationDivisions.h"

#include "docs/DataUtils.h"
#include "docs/Numbering.h"
#include "db/Db.h"

namespace nation {

QString DivisionCodeMessage(const QString& parentId, const QString& parentCode, const QString& code)
{
    QString message;
    if (parentId != kDivisionRoot && !code.startsWith(parentCode))
        message = QStringLiteral("当前行[编码]的前") + QString::number(parentCode.size()) + QStringLiteral("位必须是[") +
                  parentCode + QStringLiteral("]！");
    if (code.isEmpty())
        message = QStringLiteral("当前行[编码]还没有填呢！");
    if (code == QLatin1String("0"))
        message = QStringLiteral("当前行[编码]不能为[0]！");
    return message;
}

DivisionTable::DivisionTable(db::Connection& c) : c_(c), rows_(c) {}

void DivisionTable::open(const QString& parentId, int level)
{
    parentId_ = parentId;
    level_ = level;
    parentCode_.clear();
    if (parentId_ != kDivisionRoot) {
        const QVariant code =
            db::scalar(c_, QStringLiteral("SELECT code FROM BM_XZQH WHERE id=:id"), {{QStringLiteral("id"), parentId_}});
        // A parent gone meanwhile: its id is all that is known of it.
        parentCode_ = code.isValid() ? code.toString() : parentId_;
    }
    rows_.Open(QStringLiteral("SELECT * FROM BM_XZQH WHERE pid=:pid ORDER BY sn, code"), {{QStringLiteral("pid"), parentId_}},
               db::Name("BM_XZQH"));
}

int DivisionTable::addRow()
{
    const int n = rows_.count();
    const int row = rows_.Append();
    rows_.setValue(row, QStringLiteral("id"), Numbering::NewTimeKey(n + 1));
    rows_.setValue(row, QStringLiteral("pid"), parentId_);
    rows_.setValue(row, QStringLiteral("is_local"), 1);
    rows_.setValue(row, QStringLiteral("is_use"), 1);
    return row;
}

bool DivisionTable::removeRow(int row, PendingMessage& refusal)
{
    refusal = {};
    if (row < 0 || row >= rows_.count())
        return false;
    const QVariant id = rows_.value(row, QStringLiteral("id"));
    if (rows_.state(row) != RowSet::State::Inserted && HasChildRecords(c_, QStringLiteral("BM_XZQH"), id)) {
        refusal = PendingMessage{QStringLiteral("请先删除该类别的下级类别！"), QStringLiteral("警告信息"), mb::Ok | mb::IconWarning};
        return false;
    }
    rows_.Remove(row);
    return true;
}

DivisionTable::SaveResult DivisionTable::save()
{
    SaveResult result;
    for (int row = 0; row < rows_.count(); ++row) {
        const QString message = DivisionCodeMessage(parentId_, parentCode_, rows_.value(row, QStringLiteral("code")).toString());
        if (!message.isEmpty()) {
            result.row = row;
            result.message = message;
            return result;
        }
    }
    // Only once every row passed: a refused save leaves the rows as they were.
    for (int row = 0; row < rows_.count(); ++row) {
        const QVariant layer = rows_.value(row, QStringLiteral("layer"));
        if (layer.isNull() || layer.toInt() != level_)
            rows_.setValue(row, QStringLiteral("layer"), level_);
    }
    try {
        db::Transaction t(c_);
        rows_.ApplyUpdates();
        t.commit();
    } catch (const db::DbError& e) {
        result.message = QStringLiteral("保存失败！");
        result.reason = e.message();
        return result;
    }
    result.saved = true;
    result.message = QStringLiteral("保存成功！");
    return result;
}

}  // namespace nation
