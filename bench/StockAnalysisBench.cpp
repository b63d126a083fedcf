// The stock analysis and the two stock alarms on the chain-sized set of bench/StockData.h: the
// analysis of a range from March to the year's end over every department (the opening folded from
// January, every medicine's row and the total: the whole computation the display filters and
// totals need), of one department and warehouse, and of a range ending today (the stock rows
// beside); the near-expiry alarm (each medicine's own days, and a typed 365) and the stock-level
// alarm over every department (each read whole, as the window holds them); the analysis and the
// near-expiry alarm with and without the indexes that serve them, in turn; 更新库存 beside a
// hand-written transaction of its row change (goal: ratio <= 1.5). Goals: the analysis
// < 10 s whole, each alarm < 1 s. Run by hand: build/bin/bench_stock_analysis (PostgreSQL through
// PHARMA_TEST_PG*; PHARMA_BENCH_LINES sets the number of lines).
#include "Alternating.h"
#include "PlainDb.h"
#include "StockData.h"
#include "StockLedgerCorrections.h"
#include "Kc002Form.h"
#include "Kc003Form.h"
#include "StockAnalysis.h"
#include "session/DMForm.h"

#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <string>
#include <benchmark/benchmark.h>

namespace {

bench::StockData* open(benchmark::State& state, db::Kind kind)
{
    bench::StockData& d = bench::shared<bench::StockData>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    return &d;
}

// The administrator's data module: every department counts.
TFormDM& rights()
{
    static QTemporaryDir folder;
    static TFormDM dm(folder.path());
    dm.LoginName = QStringLiteral("admin");
    return dm;
}

void analysis(benchmark::State& state, db::Kind kind, const QString& dept, const QString& warehouse, bool today)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    reports::StockAnalysisRequest r;
    r.from = QDate(bench::StockData::Year(), 3, 1);
    r.to = QDate(bench::StockData::Year(), 12, 31);
    r.department = dept;
    r.warehouse = warehouse;
    r.today = today ? r.to : QDate(2000, 1, 1);
    std::size_t rows = 0;
    for (auto _ : state)
        rows = std::size_t(reports::AnalyseStock(d->conn, rights(), r).rows.size());
    state.counters["rows"] = double(rows);
}

// The set's batches get expiry dates once, from 300 days past to 1,200 ahead, and its medicines a
// shelf life and warning days, so the alarm's windows hold rows.
void expiring(bench::StockData& d)
{
    static bool done[2] = {false, false};
    bool& once = done[d.conn.kind() == db::Kind::PostgreSQL ? 1 : 0];
    if (once)
        return;
    once = true;
    // Medicines with a shelf life, warned 90 days ahead.
    d.conn.execute("UPDATE BM_YP SET YXQX = 730, JXQX = 90");
    if (d.conn.kind() == db::Kind::PostgreSQL)
        d.conn.execute("UPDATE KC_KCDTB SET YXQZ = CAST(LOCALTIMESTAMP AS date) + "
                       "(abs(hashtext(YPBM || coalesce(SCPH, '') || BMBM || CKBM)) % 1500 - 300)");
    else
        d.conn.execute("UPDATE KC_KCDTB SET YXQZ = date('now', 'localtime', ((abs(random()) % 1500) - 300) || ' days')");
}

// The near-expiry alarm's rows, read whole as the window holds them.
int expiryRows(db::Connection& c, const reports::ExpiryAlarmRequest& r)
{
    const SqlFilter f = reports::ExpiryAlarmQuery(rights(), c.dialect(), r);
    db::Query q(c, f.sql);
    f.bindTo(q);
    q.exec();
    int rows = 0;
    while (q.next())
        ++rows;
    return rows;
}

// Drops the indexes inside a transaction that is rolled back after the call: the same set as it
// was before they were declared.
template <class F>
void without(db::Connection& c, const QStringList& indexes, F&& f)
{
    db::Transaction t(c);
    for (const QString& name : indexes)
        c.execute("DROP INDEX " + name);
    f();
}

QStringList dateIndexes()
{
    QStringList out;
    for (const char* h : {"RKD_ZB", "CLD_ZB", "ASS_ZB", "XTD_ZB", "DBD_ZB", "BYD_ZB", "XSD_ZB", "THD_ZB", "PDD_ZB",
                          "BSD_ZB", "TZD_ZB"})
        out << QStringLiteral("INDEX_%1_RQ").arg(QLatin1String(h));
    return out;
}

// The analysis and the near-expiry alarm with their new indexes (project) and without them
// (reference), call by call in turn.
void beforeAfter(benchmark::State& state, db::Kind kind, bool analysisCase, std::optional<int> limit)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    expiring(*d);
    reports::StockAnalysisRequest r;
    r.from = QDate(bench::StockData::Year(), 3, 1);
    r.to = QDate(bench::StockData::Year(), 12, 31);
    r.today = QDate(2000, 1, 1);
    reports::ExpiryAlarmRequest e;
    e.dayLimit = limit;
    int rows = 0;
    const auto run = [&] {
        if (analysisCase) {
            rows = int(reports::AnalyseStock(d->conn, rights(), r).rows.size());
            return;
        }
        rows = expiryRows(d->conn, e);
    };
    const QStringList dropped = analysisCase ? dateIndexes() : QStringList{QStringLiteral("INDEX_KC_KCDTB_YXQZ")};
    bench::Alternating a;
    for (auto _ : state)
        a.inTurn(run, [&] { without(d->conn, dropped, run); });
    a.report(state);
    state.counters["rows"] = rows;
}

// 更新库存 on one stock row of the set against a hand-written transaction of its row change: the
// same reads and locks (the rows of the key counted, the row and the medicine held, its reserved,
// lent and borrowed figures read), then the one UPDATE. Both write the same figures, so the row is
// the same whichever ran last (checked after the run).
struct OverwriteCase {
    QString dept, warehouse, medicine, batch, receipt;
    double qty = 0, amount = 0;
};

OverwriteCase overwriteCase(db::Connection& c)
{
    db::Query q(c, "SELECT BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KCJE FROM KC_KCDTB WHERE KCSL > 1 ORDER BY BMBM, CKBM, "
                   "YPBM, SCPH, RKPH" + c.dialect().limit(1));
    q.exec();
    OverwriteCase o;
    if (q.next())
        o = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
             q.value(4).toString(), q.value(5).toDouble() + 1, q.value(6).toDouble() + 7};
    return o;
}

constexpr const char* kCount = "SELECT SCPH, RKPH FROM KC_KCDTB WHERE BMBM=$1 AND CKBM=$2 AND YPBM=$3 AND RKPH=$4 AND SCPH=$5";
constexpr const char* kHold = "SELECT KCSL, YDSL, JCSL, JRSL, KYSL, KCJE, CBJJ FROM KC_KCDTB WHERE BMBM=$1 AND CKBM=$2 AND "
                              "YPBM=$3 AND SCPH=$5 AND RKPH=$4";
constexpr const char* kUpdate = "UPDATE KC_KCDTB SET KCSL=$6, KYSL=$7, KCJE=$8, CBJJ=$9 WHERE BMBM=$1 AND CKBM=$2 AND "
                                "YPBM=$3 AND SCPH=$5 AND RKPH=$4";

void overwrite(benchmark::State& state, db::Kind kind)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    const OverwriteCase o = overwriteCase(d->conn);
    if (o.dept.isEmpty()) {
        state.SkipWithError("no stock row");
        return;
    }
    reports::StockLedgerState ledger;
    ledger.department = o.dept;
    ledger.warehouse = o.warehouse;
    ledger.medicine = o.medicine;
    ledger.batch = o.batch;
    ledger.receiptBatch = o.receipt;
    ledger.closingQuantity = o.qty;
    ledger.closingAmount = o.amount;
    const auto project = [&] { reports::OverwriteStockRow(d->conn, 4, ledger, QStringLiteral("仓库")); };
    const std::string key[5] = {o.dept.toStdString(), o.warehouse.toStdString(), o.medicine.toStdString(),
                                o.receipt.toStdString(), o.batch.toStdString()};
    const auto figures = [&](double yd, double jc, double jr) {
        const double kysl = o.qty - yd - jc + jr;
        return std::array<std::string, 4>{std::to_string(o.qty), std::to_string(kysl), std::to_string(o.amount),
                                          std::to_string(std::round(o.amount / o.qty * 1e4) / 1e4)};
    };
    bench::Alternating a;
    if (kind == db::Kind::PostgreSQL) {
        plain::Pg c(d->conn.params());
        c.prepare("count", kCount);
        c.prepare("hold", (std::string(kHold) + " FOR UPDATE").c_str());
        c.prepare("medicine", "SELECT BM FROM BM_YP WHERE BM=$1 FOR UPDATE");
        c.prepare("update", kUpdate);
        const auto reference = [&] {
            plain::inTransaction(c, [&] {
                const std::vector<const char*> k{key[0].c_str(), key[1].c_str(), key[2].c_str(), key[3].c_str(),
                                                 key[4].c_str()};
                if (c.exec("count", k).rows() != 1)
                    throw plain::Error("not one row");
                const plain::PgResult h = c.exec("hold", k);
                c.exec("medicine", {key[2].c_str()});
                const auto f = figures(h.number(0, 1), h.number(0, 2), h.number(0, 3));
                std::vector<const char*> u = k;
                for (const std::string& v : f)
                    u.push_back(v.c_str());
                c.exec("update", u);
            });
        };
        for (auto _ : state)
            a.inTurn(project, reference);
    } else {
        plain::Lite c(d->conn.params());
        const auto lite = [](const char* sql) {
            std::string t(sql);
            for (char n = '1'; n <= '9'; ++n)
                for (std::size_t at; (at = t.find(std::string("$") + n)) != std::string::npos;)
                    t.replace(at, 2, std::string("?") + n);
            return t;
        };
        const auto count = c.prepare(lite(kCount));
        const auto hold = c.prepare(lite(kHold));
        const auto update = c.prepare(lite(kUpdate));
        const auto reference = [&] {
            plain::inTransaction(
                c,
                [&] {
                    for (int i = 0; i < 5; ++i)
                        count->bind(i + 1, key[i]);
                    int rows = 0;
                    while (count->step())
                        ++rows;
                    count->reset();
                    if (rows != 1)
                        throw plain::Error("not one row");
                    for (int i = 0; i < 5; ++i)
                        hold->bind(i + 1, key[i]);
                    hold->step();
                    const double yd = hold->number(1), jc = hold->number(2), jr = hold->number(3);
                    hold->reset();
                    const double kysl = o.qty - yd - jc + jr;
                    for (int i = 0; i < 5; ++i)
                        update->bind(i + 1, key[i]);
                    update->bind(6, o.qty).bind(7, kysl).bind(8, o.amount).bind(9, std::round(o.amount / o.qty * 1e4) / 1e4);
                    update->run();
                },
                [&] {
                    count->reset();
                    hold->reset();
                    update->reset();
                });
        };
        for (auto _ : state)
            a.inTurn(project, reference);
    }
    a.report(state);
    // The reference ran last or first by turns: the program once more, and the row must not move.
    const QString rowSql = QStringLiteral("SELECT KCSL, KYSL, KCJE, CBJJ FROM KC_KCDTB WHERE BMBM=:b AND CKBM=:c AND "
                                          "YPBM=:y AND SCPH=:s AND RKPH=:r");
    const QList<QPair<QString, QVariant>> k{{"b", o.dept}, {"c", o.warehouse}, {"y", o.medicine}, {"s", o.batch}, {"r", o.receipt}};
    const auto row = [&] {
        db::Query q(d->conn, rowSql);
        for (const auto& [n, v] : k)
            q.bind(n, v);
        q.exec();
        QStringList out;
        if (q.next())
            for (int i = 0; i < 4; ++i)
                out << QString::number(q.value(i).toDouble(), 'f', 4);
        return out.join(u' ');
    };
    const QString before = row();
    project();
    if (row() != before) {
        const std::string told = ("the rows differ: " + before + " / " + row()).toStdString();
        state.SkipWithError(told.c_str());
    }
}

void expiry(benchmark::State& state, db::Kind kind, std::optional<int> limit)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    expiring(*d);
    reports::ExpiryAlarmRequest r;
    r.dayLimit = limit;
    int rows = 0;
    for (auto _ : state)
        rows = expiryRows(d->conn, r);
    state.counters["rows"] = rows;
}

void level(benchmark::State& state, db::Kind kind, bool upper)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    reports::LevelAlarmRequest r;
    r.upper = upper;
    std::size_t rows = 0;
    for (auto _ : state)
        rows = std::size_t(reports::LevelAlarm(d->conn, rights(), r).size());
    state.counters["rows"] = double(rows);
}

#define ANALYSIS(kindName, kind)                                                                                     \
    void BM_Analysis##kindName(benchmark::State& s) { analysis(s, kind, "%", "%", false); }                         \
    void BM_AnalysisToday##kindName(benchmark::State& s) { analysis(s, kind, "%", "%", true); }                     \
    void BM_AnalysisDepartment##kindName(benchmark::State& s) { analysis(s, kind, "13", "131", false); }           \
    void BM_ExpiryOwnDays##kindName(benchmark::State& s) { expiry(s, kind, std::nullopt); }                         \
    void BM_Expiry365##kindName(benchmark::State& s) { expiry(s, kind, 365); }                                      \
    void BM_LevelLower##kindName(benchmark::State& s) { level(s, kind, false); }                                    \
    void BM_LevelUpper##kindName(benchmark::State& s) { level(s, kind, true); }                                     \
    void BM_Overwrite##kindName(benchmark::State& s) { overwrite(s, kind); }                                        \
    void BM_IndexedAnalysis##kindName(benchmark::State& s) { beforeAfter(s, kind, true, std::nullopt); }            \
    void BM_IndexedExpiryOwnDays##kindName(benchmark::State& s) { beforeAfter(s, kind, false, std::nullopt); }      \
    void BM_IndexedExpiry30##kindName(benchmark::State& s) { beforeAfter(s, kind, false, 30); }                     \
    BENCHMARK(BM_Analysis##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);                   \
    BENCHMARK(BM_AnalysisToday##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);              \
    BENCHMARK(BM_AnalysisDepartment##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);         \
    BENCHMARK(BM_ExpiryOwnDays##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);              \
    BENCHMARK(BM_Expiry365##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);                  \
    BENCHMARK(BM_LevelLower##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);                 \
    BENCHMARK(BM_LevelUpper##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);                 \
    BENCHMARK(BM_Overwrite##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(40);                 \
    BENCHMARK(BM_IndexedAnalysis##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(4);            \
    BENCHMARK(BM_IndexedExpiryOwnDays##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(6);       \
    BENCHMARK(BM_IndexedExpiry30##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(6)

ANALYSIS(SQLite, db::Kind::SQLite);
ANALYSIS(PostgreSQL, db::Kind::PostgreSQL);

}  // namespace
