#include "docs/Numbering.h"

#include <QDateTime>
#include <QMutex>
#include <QRandomGenerator>

namespace Numbering {

namespace {

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

QString prefix(NumberingContext& ctx)
{
    if (ctx.operatorId.isEmpty())
        ctx.operatorId = ctx.operatorCode.right(4);
    return dayText(ctx.sessionDate).right(6) + ctx.operatorId + ctx.machineCode;
}

// Four digits, more once a day passes 9,999 documents (never a number that repeats).
QString sequenceText(qint64 n)
{
    const QString s = QString::number(n);
    return s.size() >= 4 ? s : s.rightJustified(4, u'0');
}

}  // namespace

QString NewBillNumber(NumberingContext& ctx, const QString& billType)
{
    const QString head = prefix(ctx);
    const QString day = dayText(ctx.sessionDate);
    db::Connection& c = ctx.connection;
    for (int attempt = 0;; ++attempt) {
        try {
            db::Transaction t(c);
            qint64 last = 0;
            QString storedDay;
            bool found = false;
            {
                db::Query q(c, QStringLiteral("SELECT RQ, LSH FROM GG_LSH WHERE YGBM=:y AND DJLX=:k") + c.dialect().forUpdate());
                q.bind(QStringLiteral("y"), ctx.operatorCode).bind(QStringLiteral("k"), billType).exec();
                if (q.next()) {
                    found = true;
                    storedDay = q.value(0).toString();
                    last = q.value(1).toLongLong();
                }
            }
            // The first number of a day starts the day's counter afresh. The row is changed in place,
            // so a second drawer waiting on its lock sees the new day's count.
            if (!found) {
                db::exec(c, QStringLiteral("INSERT INTO GG_LSH (YGBM, DJLX, RQ, LSH) VALUES (:y, :k, :d, 0)"),
                         {{QStringLiteral("y"), ctx.operatorCode}, {QStringLiteral("k"), billType}, {QStringLiteral("d"), day}});
                last = 0;
            } else if (storedDay != day) {
                db::exec(c, QStringLiteral("UPDATE GG_LSH SET RQ=:d, LSH=0 WHERE YGBM=:y AND DJLX=:k"),
                         {{QStringLiteral("d"), day}, {QStringLiteral("y"), ctx.operatorCode}, {QStringLiteral("k"), billType}});
                last = 0;
            }
            const qint64 n = last + 1;
            db::exec(c, QStringLiteral("UPDATE GG_LSH SET LSH=:n WHERE YGBM=:y AND DJLX=:k"),
                     {{QStringLiteral("n"), n}, {QStringLiteral("y"), ctx.operatorCode}, {QStringLiteral("k"), billType}});
            t.commit();
            return head + sequenceText(n);
        } catch (const db::DbError&) {
            // Two first numbers of a day at once: one insert loses; the next attempt finds its row.
            if (attempt >= 3 || c.transactionDepth() > 0)
                throw;
        }
    }
}

void SaveBillNumber(NumberingContext& ctx, const QString& billType, const QString& number)
{
    const QString head = prefix(ctx);
    QString sequence = number.startsWith(head) ? number.mid(head.size()) : number.right(4);
    bool ok = false;
    const qint64 n = sequence.toLongLong(&ok);
    if (!ok || sequence.isEmpty())
        return;
    db::exec(ctx.connection,
             QStringLiteral("UPDATE GG_LSH SET LSH=:n WHERE YGBM=:y AND DJLX=:k AND RQ=:d AND (LSH IS NULL OR LSH<:n)"),
             {{QStringLiteral("n"), n}, {QStringLiteral("y"), ctx.operatorCode}, {QStringLiteral("k"), billType},
              {QStringLiteral("d"), dayText(ctx.sessionDate)}});
}

QString NewTimeKey(int n)
{
    static QMutex mutex;
    static qint64 lastMs = 0;
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    {
        QMutexLocker lock(&mutex);
        if (ms <= lastMs)
            ms = lastMs + 1;  // never twice the same instant in this process
        lastMs = ms;
    }
    if (n < 1)
        n = int(QRandomGenerator::global()->bounded(99999));
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyMMddhhmmsszzz")) +
           QString::number(n).rightJustified(5, u'0').right(5);
}

int NewIntegerKey(int n)
{
    return (QDateTime::currentDateTime().toString(QStringLiteral("mmss")) + QString::number(n).rightJustified(5, u'0').right(5))
        .toInt();
}

QString DefaultInboundBatchNo(const QString& billType, const QString& docNumber, const QString& current, const QString& mode,
                              bool automatic)
{
    if (!current.isEmpty())
        return current;
    if (mode == QLatin1String("A") && automatic)
        return billType + docNumber;
    return {};
}

}  // namespace Numbering
