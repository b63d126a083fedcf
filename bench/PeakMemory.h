// The process's peak resident memory, for a benchmark's counters, and a benchmark run alone in a
// fresh process of the program, so that its peak is its own.
#pragma once

#include "db/Db.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

// A line of /proc/self/status in kB (0 where there is none).
inline long statusKb(const char* field)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string name = std::string(field) + ':';
    while (std::getline(f, line))
        if (line.rfind(name, 0) == 0)
            return std::stol(line.substr(name.size()));
    return 0;
}

// kB, from VmHWM of /proc/self/status.
inline long peakKb() { return statusKb("VmHWM"); }

// Measures what one piece of work adds to the resident memory at its peak: the freed heap is
// given back first and the peak set to what is resident now (Linux: clear_refs 5).
class PeakGrowth {
public:
    PeakGrowth()
    {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = statusKb("VmRSS");
    }
    long kb() const { return peakKb() - start_; }

private:
    long start_ = 0;
};

// ---- a benchmark alone in a process ----

// Set in the child: the database it works on, as paramsText gives it.
inline constexpr const char* kAloneDatabase = "PHARMA_BENCH_ALONE_DB";
// The start of the child's line of figures.
inline constexpr const char* kAloneMark = "alone-run:";

// A connection's parameters as one line and back: kind|file|host|port|user|database.
inline QString paramsText(const db::ConnectParams& p)
{
    return QStringList{p.kind == db::Kind::PostgreSQL ? QStringLiteral("pg") : QStringLiteral("sqlite"), p.file, p.host,
                       QString::number(p.port), p.user, p.database}
        .join(u'|');
}
inline db::ConnectParams paramsFromText(const QString& text)
{
    const QStringList f = text.split(u'|');
    db::ConnectParams p;
    if (f.size() != 6)
        return p;
    p.kind = f[0] == QLatin1String("pg") ? db::Kind::PostgreSQL : db::Kind::SQLite;
    p.file = f[1];
    p.host = f[2];
    p.port = f[3].toInt();
    p.user = f[4];
    p.database = f[5];
    return p;
}

// Registers the child's side of a benchmark run alone: only in a child started by runAlone, so an
// ordinary run of the program has no such case. It reads the database of childParams() and ends
// with printAlone.
inline bool registerAlone(const char* name, void (*run)(benchmark::State&))
{
    if (qEnvironmentVariableIsSet(kAloneDatabase))
        benchmark::RegisterBenchmark(name, run)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    return true;
}
inline db::ConnectParams childParams() { return paramsFromText(qEnvironmentVariable(kAloneDatabase)); }

// The child's figures: rows read, the time of the work, the peak before it (the program and its
// connection) and the peak at its end.
inline void printAlone(int rows, double ms, long baseKb)
{
    std::printf("%s rows=%d ms=%.3f base_kB=%ld peak_kB=%ld anon_kB=%ld file_kB=%ld\n", kAloneMark, rows, ms, baseKb, peakKb(),
                statusKb("RssAnon"), statusKb("RssFile"));
    std::fflush(stdout);
}

struct AloneRun {
    bool ok = false;
    QString error;
    int rows = 0;
    double ms = 0;
    long baseKb = 0;
    long peakKb = 0;
    long anonKb = 0;  // resident at the end: the heap's …
    long fileKb = 0;  // … and files' pages (SQLite reads its file through a memory map)
};

// Runs the program again with only the named benchmark, on the database given; its figures.
inline AloneRun runAlone(const QString& name, const db::ConnectParams& params)
{
    AloneRun out;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kAloneDatabase), paramsText(params));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^") + name + QStringLiteral("(/|$)")});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        out.error = QStringLiteral("the run alone failed: ") + child.errorString() + u' ' +
                    QString::fromUtf8(child.readAllStandardError()).right(2000);
        return out;
    }
    const QString text = QString::fromUtf8(child.readAllStandardOutput());
    for (const QString& line : text.split(u'\n')) {
        if (!line.startsWith(QLatin1String(kAloneMark)))
            continue;
        for (const QString& field : line.mid(int(qstrlen(kAloneMark))).split(u' ', Qt::SkipEmptyParts)) {
            const QString key = field.section(u'=', 0, 0), value = field.section(u'=', 1);
            if (key == QLatin1String("rows"))
                out.rows = value.toInt();
            else if (key == QLatin1String("ms"))
                out.ms = value.toDouble();
            else if (key == QLatin1String("base_kB"))
                out.baseKb = value.toLong();
            else if (key == QLatin1String("peak_kB"))
                out.peakKb = value.toLong();
            else if (key == QLatin1String("anon_kB"))
                out.anonKb = value.toLong();
            else if (key == QLatin1String("file_kB"))
                out.fileKb = value.toLong();
        }
        out.ok = true;
    }
    if (!out.ok)
        out.error = QStringLiteral("the run alone printed no figures");
    return out;
}

}  // namespace bench
