// A posting killed between two of its lines: the test program runs itself again as a child that
// approves a document and halts before a given stock line, and the parent kills it there (SIGKILL,
// the process gone with its transaction open), so that a test can show nothing of it stays.
#pragma once

#include "StockPosting.h"

#include "db/Db.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace testkit {

inline const char* const kKilledPostingVariable = "PHARMA_KILLED_POSTING";

// In the child: the database and document the parent passed, or nothing when this program is not
// such a child (the child's test then skips).
struct KilledPostingOrder {
    db::ConnectParams params;
    QString document;
    int haltAt = 0;
};
inline std::optional<KilledPostingOrder> KilledPostingChildOrder()
{
    const QStringList given = QString::fromUtf8(qgetenv(kKilledPostingVariable)).split(u'|');
    if (given.size() != 9)
        return std::nullopt;
    KilledPostingOrder o;
    o.params.kind = given[0] == QLatin1String("pg") ? db::Kind::PostgreSQL : db::Kind::SQLite;
    o.params.file = given[1];
    o.params.host = given[2];
    o.params.port = given[3].toInt();
    o.params.database = given[4];
    o.params.user = given[5];
    o.params.password = given[6];
    o.document = given[7];
    o.haltAt = given[8].toInt();
    return o;
}

// In the child: from the haltAt-th stock line on, the posting tells the parent and waits to be
// killed.
inline void HaltAtStockLine(int haltAt)
{
    auto seen = std::make_shared<int>(0);
    documents::SetStockLineHookForTests([seen, haltAt](const documents::StockLine&) {
        if (++*seen < haltAt)
            return;
        std::fputs("halted\n", stdout);
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
}

// In the parent: runs the child's test (its gtest name) over the database and document, waits
// until it halts before the haltAt-th stock line, and kills it.
inline ::testing::AssertionResult KillPostingMidway(const db::ConnectParams& p, const QString& document, int haltAt,
                                                   const QString& childTest)
{
    const QStringList given{p.kind == db::Kind::PostgreSQL ? QStringLiteral("pg") : QStringLiteral("sqlite"),
                            p.file,
                            p.host,
                            QString::number(p.port),
                            p.database,
                            p.user,
                            p.password,
                            document,
                            QString::number(haltAt)};
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKilledPostingVariable), given.join(u'|'));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
    if (!child.waitForStarted(10000))
        return ::testing::AssertionFailure() << "the child did not start";
    QByteArray out;
    while (!out.contains("halted") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
        out += child.readAllStandardOutput();
    if (!out.contains("halted"))
        return ::testing::AssertionFailure() << out.toStdString() << child.readAllStandardError().toStdString();
    child.kill();  // SIGKILL
    if (!child.waitForFinished(10000))
        return ::testing::AssertionFailure() << "the child was not killed";
    return ::testing::AssertionSuccess();
}

}  // namespace testkit
