#include "docs/Numbering.h"

#include <QDateTime>
#include <QMutex>
#include <QRandomGenerator>

#include <cstdlib>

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
    // One statement, so the counter row is locked only while it runs and the first draws of a day
    // cannot race on making the row: it is made at 1, starts again at 1 when its day is not the
    // session day, and counts on otherwise. The same SQL serves both kinds (SQLite 3.35 or later).
    qint64 n = 0;
    {
        db::Query q(ctx.connection,
                    QStringLiteral("INSERT INTO GG_LSH (YGBM, DJLX, RQ, LSH) VALUES (:y, :k, :d, 1) "
                                   "ON CONFLICT (YGBM, DJLX) DO UPDATE SET RQ=excluded.RQ, "
                                   "LSH=CASE WHEN GG_LSH.RQ=excluded.RQ THEN COALESCE(GG_LSH.LSH, 0)+1 ELSE 1 END "
                                   "RETURNING LSH"));
        q.bind(QStringLiteral("y"), ctx.operatorCode)
            .bind(QStringLiteral("k"), billType)
            .bind(QStringLiteral("d"), dayText(ctx.sessionDate))
            .exec();
        if (!q.next())
            throw db::DbError(QStringLiteral("the document counter returned no number"));
        n = q.value(0).toLongLong();
    }
    return head + sequenceText(n);
}

QString NextBillNumber(NumberingContext& ctx, const QString& billType)
{
    const QString head = prefix(ctx);
    const QVariant stored =
        db::scalar(ctx.connection, QStringLiteral("SELECT LSH FROM GG_LSH WHERE YGBM=:y AND DJLX=:k AND RQ=:d"),
                   {{QStringLiteral("y"), ctx.operatorCode}, {QStringLiteral("k"), billType},
                    {QStringLiteral("d"), dayText(ctx.sessionDate)}});
    // No row of the day (none at all, or an older day's): the draw starts at 1.
    return head + sequenceText((stored.isValid() && !stored.isNull() ? stored.toLongLong() : 0) + 1);
}

void SaveBillNumber(NumberingContext& ctx, const QString& billType, const QString& number)
{
    const QString head = prefix(ctx);
    QString sequence = number.startsWith(head) ? number.mid(head.size()) : number.right(4);
    bool ok = false;
    const qint64 n = sequence.toLongLong(&ok);
    if (!ok || sequence.isEmpty())
        return;
    // Made when the day has no row yet: a number typed by hand may be the day's first save now
    // that offering a number writes nothing.
    db::exec(ctx.connection,
             QStringLiteral("INSERT INTO GG_LSH (YGBM, DJLX, RQ, LSH) VALUES (:y, :k, :d, :n) "
                            "ON CONFLICT (YGBM, DJLX) DO UPDATE SET RQ=excluded.RQ, "
                            "LSH=CASE WHEN GG_LSH.RQ=excluded.RQ AND GG_LSH.LSH>=excluded.LSH THEN GG_LSH.LSH "
                            "ELSE excluded.LSH END"),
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
    // The local clock's minutes and seconds. The zone's offset costs far more to read than the
    // clock (a document of many lines takes a key per line), so it is read once a second at most.
    static thread_local qint64 offsetReadAt = -1;
    static thread_local int offsetSeconds = 0;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (offsetReadAt < 0 || ms < offsetReadAt || ms - offsetReadAt >= 1000) {
        offsetSeconds = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
        offsetReadAt = ms;
    }
    const qint64 local = ms / 1000 + offsetSeconds;
    const int minutes = int((local / 60) % 60), seconds = int(local % 60);
    return (minutes * 100 + seconds) * 100000 + std::abs(n) % 100000;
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
