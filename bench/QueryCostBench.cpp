// The database layer's own cost per statement, against plain libpq or sqlite3 doing the same: for
// each document one row updated (as a posting's claim comes first), its header read by key and its
// 20 lines read by its number (every cell taken), inside a transaction, the two sides in turn (on
// PostgreSQL on one set, on SQLite each on its own copy of the file). Besides the wall-clock times,
// each side's processor time per round.
// Run by hand: build/bin/bench_query_cost (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "BenchDatabase.h"
#include "PlainDb.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kDocuments = 200, kLines = 20;

struct QuerySet : BenchDatabase {
    explicit QuerySet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        conn.execute("create table T_ZB (ID varchar(20) primary key, BMBM varchar(10), CKBM varchar(10), "
                     "CKMC varchar(40), SH char(1))");
        conn.execute("create table T_MX (ID varchar(20), NB integer, YPBM varchar(20), SCPH varchar(20), "
                     "RKPH varchar(20), CB char(1), SL numeric(14,4), JE numeric(14,2), ZMSL numeric(14,4), "
                     "SCRQ timestamp, YXQX integer, YXQZ timestamp, HWBH varchar(20), primary key (ID, NB))");
        db::Transaction t(conn);
        for (int d = 0; d < kDocuments; ++d) {
            const QString id = QStringLiteral("D%1").arg(d, 6, 10, QLatin1Char('0'));
            db::exec(conn, "insert into T_ZB values (:id, '01', 'K1', '主库', 'F')", {{"id", id}});
            for (int n = 1; n <= kLines; ++n)
                db::exec(conn,
                         "insert into T_MX values (:id, :nb, :y, 'B1', 'R1', 'M', :sl, 12.5, 3, "
                         "'2024-05-06 00:00:00', 24, '2026-05-06 00:00:00', 'H1')",
                         {{"id", id}, {"nb", n}, {"y", QStringLiteral("Y%1").arg(n, 5, 10, QLatin1Char('0'))}, {"sl", n * 1.5}});
        }
        t.commit();
        conn.execute("ANALYZE");
    }
};

const char* kLinesSql = "select NB, YPBM, SCPH, RKPH, CB, SL, JE, ZMSL, SCRQ, YXQX, YXQZ, HWBH from T_MX where ID=$1 order by NB";
const char* kHeaderSql = "select ID, BMBM, CKBM, CKMC from T_ZB where ID=$1";
const char* kWriteSql = "update T_ZB set SH=$1 where ID=$2";

// The calling thread's processor time in microseconds: the client's own work, whatever the load.
double threadMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

QString named(const char* sql)
{
    QString s = QString::fromUtf8(sql);
    s.replace(QStringLiteral("$1"), QStringLiteral(":a")).replace(QStringLiteral("$2"), QStringLiteral(":b"));
    return s;
}

// Each side's round timed in turn, its processor time kept beside.
template <class Project, class Reference>
void timeInTurn(benchmark::State& state, int statements, int& doc, Project& project, Reference& byHand)
{
    bench::Alternating timing;
    std::vector<double> projectCpu, referenceCpu;
    const auto cpu = [](auto& f, std::vector<double>& into) {
        return [&f, &into] {
            const double from = threadMicroseconds();
            f();
            into.push_back(threadMicroseconds() - from);
        };
    };
    for (auto _ : state) {
        timing.inTurn(cpu(project, projectCpu), cpu(byHand, referenceCpu));
        doc = (doc + statements) % kDocuments;
    }
    timing.report(state);
    // The client's processor time per round, each side's median.
    state.counters["project_cpu_us"] = median(projectCpu);
    state.counters["reference_cpu_us"] = median(referenceCpu);
}

QString documentId(int doc) { return QStringLiteral("D%1").arg(doc % kDocuments, 6, 10, QLatin1Char('0')); }

// The program's round: the same three statements through db::Query, every cell read as a value.
void projectRound(db::Connection& conn, int doc, int statements, double& sink)
{
    const QString lines = named(kLinesSql), header = named(kHeaderSql), write = named(kWriteSql);
    db::Transaction t(conn);
    for (int i = 0; i < statements; ++i) {
        const QString id = documentId(doc + i);
        db::Query w(conn, write);
        w.bind(QStringLiteral(":a"), QStringLiteral("F")).bind(QStringLiteral(":b"), id).exec();
        db::Query h(conn, header);
        h.bind(QStringLiteral(":a"), id).exec();
        while (h.next())
            for (int c = 0; c < 4; ++c)
                sink += h.value(c).toString().size();
        db::Query l(conn, lines);
        l.bind(QStringLiteral(":a"), id).exec();
        while (l.next())
            for (int c = 0; c < 12; ++c) {
                const QVariant v = l.value(c);
                sink += v.typeId() == QMetaType::QString ? v.toString().size() : v.toDouble();
            }
    }
    t.commit();
}

void BM_QueryCostPostgreSQL(benchmark::State& state)
{
    QuerySet& set = bench::shared<QuerySet>(db::Kind::PostgreSQL);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    const int statements = int(state.range(0));
    plain::Pg pg(set.conn.params());
    pg.prepare("lines", kLinesSql);
    pg.prepare("header", kHeaderSql);
    pg.prepare("write", kWriteSql);
    int doc = 0;
    double sink = 0;
    const auto project = [&] { projectRound(set.conn, doc, statements, sink); };
    const auto byHand = [&] {
        pg.run("BEGIN");
        for (int i = 0; i < statements; ++i) {
            const std::string id = documentId(doc + i).toStdString();
            pg.exec("write", {"F", id.c_str()});
            const plain::PgResult h = pg.exec("header", {id.c_str()});
            for (int r = 0; r < h.rows(); ++r)
                for (int c = 0; c < 4; ++c)
                    sink += QString::fromUtf8(h.text(r, c), h.length(r, c)).size();
            const plain::PgResult l = pg.exec("lines", {id.c_str()});
            for (int r = 0; r < l.rows(); ++r)
                for (int c = 0; c < 12; ++c) {
                    if (c == 1 || c == 2 || c == 3 || c == 4 || c == 11)
                        sink += QString::fromUtf8(l.text(r, c), l.length(r, c)).size();
                    else if (c != 8 && c != 10)
                        sink += std::strtod(l.text(r, c), nullptr);
                }
        }
        pg.run("COMMIT");
    };
    timeInTurn(state, statements, doc, project, byHand);
    benchmark::DoNotOptimize(sink);
}

// SQLite: the program on the set's file, plain sqlite3 on a copy of its own (a shared file would
// drop each side's page cache at the other's commit).
void BM_QueryCostSQLite(benchmark::State& state)
{
    QuerySet& set = bench::shared<QuerySet>(db::Kind::SQLite);
    const int statements = int(state.range(0));
    plain::Lite lite(set.referenceParams());
    const auto sqlite = [](const char* sql) {
        std::string s = sql;
        for (std::string::size_type at; (at = s.find('$')) != std::string::npos;)
            s[at] = '?';
        return s;
    };
    const auto lines = lite.prepare(sqlite(kLinesSql)), header = lite.prepare(sqlite(kHeaderSql)),
               write = lite.prepare(sqlite(kWriteSql));
    int doc = 0;
    double sink = 0;
    const auto project = [&] { projectRound(set.conn, doc, statements, sink); };
    const auto byHand = [&] {
        lite.run("BEGIN IMMEDIATE");
        for (int i = 0; i < statements; ++i) {
            const std::string id = documentId(doc + i).toStdString();
            write->bind(1, std::string_view("F")).bind(2, std::string_view(id)).run();
            header->bind(1, std::string_view(id));
            while (header->step())
                for (int c = 0; c < 4; ++c) {
                    const std::string_view t = header->text(c);
                    sink += QString::fromUtf8(t.data(), qsizetype(t.size())).size();
                }
            header->reset();
            lines->bind(1, std::string_view(id));
            while (lines->step())
                for (int c = 0; c < 12; ++c) {
                    if (c == 1 || c == 2 || c == 3 || c == 4 || c == 11) {
                        const std::string_view t = lines->text(c);
                        sink += QString::fromUtf8(t.data(), qsizetype(t.size())).size();
                    } else if (c != 8 && c != 10) {
                        sink += lines->number(c);
                    }
                }
            lines->reset();
        }
        lite.run("COMMIT");
    };
    timeInTurn(state, statements, doc, project, byHand);
    benchmark::DoNotOptimize(sink);
}

// Binding alone: one statement of a stock line's values (five key texts, two numbers, a date),
// bound and run row after row, as a posting binds its lines; the statement reads no table, so
// what is left beside sqlite3's own work is the layer's binding. Names are given both ways
// callers write them: QStringLiteral and plain literals.
const char* kBindSql = "select :bmbm, :ckbm, :ypbm, :scph, :rkph, :sl, :je, :rq";

void BM_BindSQLite(benchmark::State& state)
{
    QuerySet& set = bench::shared<QuerySet>(db::Kind::SQLite);
    constexpr int kRows = 200;
    const bool literals = state.range(0) == 1;
    plain::Lite lite(set.referenceParams());
    std::string text = kBindSql;
    const auto stmt = lite.prepare(text);
    std::vector<QString> keys;
    for (int r = 0; r < kRows; ++r)
        keys.push_back(QStringLiteral("Y%1").arg(r, 5, 10, QLatin1Char('0')));
    const QDate day(2026, 5, 6);
    int doc = 0;
    double sink = 0;
    const auto project = [&] {
        db::Query q(set.conn, QString::fromUtf8(kBindSql));
        for (int r = 0; r < kRows; ++r) {
            if (literals)
                q.bind(":bmbm", QStringLiteral("01")).bind(":ckbm", QStringLiteral("K1")).bind(":ypbm", keys[size_t(r)])
                    .bind(":scph", QStringLiteral("B1")).bind(":rkph", QStringLiteral("R1")).bind(":sl", r * 1.5)
                    .bind(":je", r).bind(":rq", day);
            else
                q.bind(QStringLiteral(":bmbm"), QStringLiteral("01")).bind(QStringLiteral(":ckbm"), QStringLiteral("K1"))
                    .bind(QStringLiteral(":ypbm"), keys[size_t(r)]).bind(QStringLiteral(":scph"), QStringLiteral("B1"))
                    .bind(QStringLiteral(":rkph"), QStringLiteral("R1")).bind(QStringLiteral(":sl"), r * 1.5)
                    .bind(QStringLiteral(":je"), r).bind(QStringLiteral(":rq"), day);
            q.exec();
            sink += q.next() ? 1 : 0;
        }
    };
    const std::string rq = day.toString(Qt::ISODate).toStdString();
    const auto byHand = [&] {
        for (int r = 0; r < kRows; ++r) {
            const QByteArray key = keys[size_t(r)].toUtf8();
            stmt->bind(1, std::string_view("01")).bind(2, std::string_view("K1")).bind(3, std::string_view(key.constData(), size_t(key.size())))
                .bind(4, std::string_view("B1")).bind(5, std::string_view("R1")).bind(6, r * 1.5).bind(7, r)
                .bind(8, std::string_view(rq));
            sink += stmt->step() ? 1 : 0;
            stmt->reset();
        }
    };
    timeInTurn(state, 0, doc, project, byHand);
    benchmark::DoNotOptimize(sink);
}

BENCHMARK(BM_QueryCostPostgreSQL)->Arg(1)->Arg(10)->ArgName("documents")->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_QueryCostSQLite)->Arg(1)->Arg(10)->ArgName("documents")->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_BindSQLite)->Arg(0)->Arg(1)->ArgName("literals")->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace
