/*
 * Finds the document next to a given one in two stages. A query first looks for the nearest stored
 * ID on the wanted side, narrowed by maker and department, and a hit is returned at once.
 * Otherwise the number is worked out from today's prefix without asking the database, so the
 * result may be a number that is not stored.
 */
#include "docs/AdjacentBills.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "db/SqlText.h"
#include "ui/BLL_2.h"

QString FindAdjacentBill(TFormDM& dm, const QString& billType, const QString& currentId, const QString& direction)
{
    if (currentId.isEmpty())
        return {};
    const bool prior = direction == QLatin1String("prior");
    db::Connection& c = dm.MainConnection;
    const db::Name table = db::Name::table(c, billType + QStringLiteral("_ZB"));
    QString sql = QStringLiteral("select ID from ") + table.sql(c.dialect()) + QStringLiteral(" where ID") +
                  (prior ? QStringLiteral("<") : QStringLiteral(">")) + QStringLiteral(":id");
    const bool ownOnly = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_DJ"));
    if (ownOnly)
        sql += QStringLiteral(" and ZDR=:zdr");
    // The department column depends on the kind: DBD is filtered by DCBMBM, JZPZ by no department
    // at all, the others by BMBM.
    SqlFilter depts;
    if (billType == QLatin1String("DBD"))
        depts = GetDepartmentFilterSql(dm, db::Name("DCBMBM"), QStringLiteral("and"));
    else if (billType != QLatin1String("JZPZ"))
        depts = GetDepartmentFilterSql(dm, db::Name("BMBM"), QStringLiteral("and"));
    // The sort direction makes the one row the nearest: from 0005 with 0001 and 0003 stored,
    // "prior" must sort descending to get 0003, not 0001.
    sql += depts.sql + QStringLiteral(" order by ID") + (prior ? QStringLiteral(" desc") : QString()) +
           c.dialect().limit(1);
    {
        db::Query q(c, sql);
        q.bind(QStringLiteral("id"), currentId);
        if (ownOnly)
            q.bind(QStringLiteral("zdr"), dm.OperatorName);
        depts.bindTo(q);
        q.exec();
        if (q.next())
            return q.value(0).toString();
    }
    // None stored: step along the operator's own numbering of today.
    if (dm.OperatorId.isEmpty())
        dm.OperatorId = dm.OperatorCode.right(4);
    // An OperatorId filled in just above stays on dm for later callers.
    const QString prefix = dm.GetSessionDateText().right(6) + dm.OperatorId + dm.MachineCode;
    if (currentId.startsWith(prefix)) {
        bool number = false;
        int n = currentId.right(4).toInt(&number);
        // The length test keeps right(4) from reading digits of the prefix as the running number
        // when the ID is short.
        if (!number || currentId.size() < prefix.size() + 4)
            return prefix + QStringLiteral("0001");
        if (prior)
            n = n <= 1 ? 9999 : n - 1;
        else
            n = n >= 9999 ? 1 : n + 1;
        return prefix + QString::number(n).rightJustified(4, u'0');
    }
    if (!prior)
        return prefix + QStringLiteral("0001");
    MsgBox(nullptr, QStringLiteral("不好意思，前面已经没有单据了！"), QStringLiteral("提示"), mb::Ok);
    return currentId;
}
