/*
 * Lists, edits and saves the children of one tree node. open() fixes the node, its level and its
 * code; addRow() and save() then work from these three, so a node must be opened before rows are
 * added or saved. Edits stay in the row set until save() has checked each code against the
 * parent's and writes them together.
 */
#include "IdTreeTable.h"

#include "docs/DataUtils.h"
#include "docs/Numbering.h"
#include "db/Db.h"

// Under a parent coded "01", "0103" passes and "0203" is refused. Only the first two tests trim: a
// code with a leading blank fails the prefix test.
QString IdTreeCodeMessage(const QString& rootId, const QString& parentId, const QString& parentCode, const QString& code)
{
    if (code.trimmed().isEmpty())
        return QStringLiteral("当前行[编码]还没有填呢！");
    if (code.trimmed() == QLatin1String("0"))
        return QStringLiteral("当前行[编码]不能为[0]！");
    // The parent is known by its code: a generated id says nothing a child's code could begin with.
    if (parentId != rootId && !code.startsWith(parentCode))
        return QStringLiteral("当前行[编码]的前") + QString::number(parentCode.size()) + QStringLiteral("位必须是[") +
               parentCode + QStringLiteral("]！");
    return {};
}

IdTreeTable::IdTreeTable(db::Connection& c, Setup setup)
    : c_(c), setup_(std::move(setup)), rows_(c), parentId_(setup_.rootId)
{
}

void IdTreeTable::open(const QString& parentId, int level)
{
    parentId_ = parentId;
    level_ = level;
    parentCode_.clear();
    const QString table = setup_.table.sql(c_.dialect());
    if (parentId_ != setup_.rootId) {
        const QVariant code =
            db::scalar(c_, QStringLiteral("SELECT code FROM ") + table + QStringLiteral(" WHERE id=:id"), {{QStringLiteral("id"), parentId_}});
        // A parent gone meanwhile: its id is all that is known of it.
        parentCode_ = code.isValid() ? code.toString().trimmed() : parentId_;
    }
    QList<QPair<QString, QVariant>> params = filter_.params;
    params << qMakePair(QStringLiteral("pid"), QVariant(parentId_));
    // The filter's text follows AND without brackets, so a filter with an OR at its top level must
    // bring its own.
    rows_.Open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE pid=:pid") +
                   (filter_.isEmpty() ? QString() : QStringLiteral(" AND ") + filter_.sql) + QStringLiteral(" ORDER BY sn, code"),
               params, setup_.table);
}

int IdTreeTable::addRow()
{
    const int n = rows_.count();
    const int row = rows_.Append();
    rows_.setValue(row, QStringLiteral("id"), Numbering::NewTimeKey(n + 1));
    rows_.setValue(row, QStringLiteral("pid"), parentId_);
    // Set last, so an id or pid among these values would replace the one just given.
    for (const auto& [column, value] : newRowValues_)
        rows_.setValue(row, column, value);
    return row;
}

bool IdTreeTable::removeRow(int row, QString& refusal)
{
    refusal.clear();
    // A row out of range returns false with an empty refusal, which tells it apart from a row with
    // children.
    if (row < 0 || row >= rows_.count())
        return false;
    const QVariant id = rows_.value(row, QStringLiteral("id"));
    // A row still to be inserted is not in the table yet, so the child query is skipped.
    if (rows_.state(row) != RowSet::State::Inserted && HasChildRecords(c_, setup_.table.text(), id)) {
        refusal = setup_.childRefusal;
        return false;
    }
    rows_.Remove(row);
    return true;
}

IdTreeTable::SaveResult IdTreeTable::save()
{
    SaveResult result;
    for (int row = 0; row < rows_.count(); ++row) {
        const QString message =
            IdTreeCodeMessage(setup_.rootId, parentId_, parentCode_, rows_.value(row, QStringLiteral("code")).toString());
        if (!message.isEmpty()) {
            result.row = row;
            result.message = message;
            return result;
        }
    }
    // Only once every row passed: a refused save leaves the rows as they were.
    for (int row = 0; row < rows_.count(); ++row) {
        const QVariant layer = rows_.value(row, QStringLiteral("layer"));
        // The null test matters at level 0: a null layer also reads as 0 and would otherwise stay
        // null.
        if (layer.isNull() || layer.toInt() != level_)
            rows_.setValue(row, QStringLiteral("layer"), level_);
    }
    try {
        db::Transaction t(c_);
        rows_.ApplyUpdates();
        t.commit();
    } catch (const db::DbError& e) {
        // row stays -1 here, which separates a database error from a failed check.
        result.message = setup_.failedMessage;
        result.reason = e.message();
        return result;
    }
    result.saved = true;
    result.message = setup_.savedMessage;
    return result;
}
