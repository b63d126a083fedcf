// The national catalogue window on each kind: one keystroke of the catalogue filter (the first 50
// entries by name, maker or approval number; goal < 20 ms), one category's page of medicines
// (goal < 1 s) and the batch match by approval number and package (goal < 2 s), over 60,000
// catalogue entries and 100,000 medicines. Half of the medicines carry an entry's approval number
// and package, so the batch match writes 50,000 rows (each run is rolled back, and on PostgreSQL
// the table vacuumed untimed before the next).
// Run by hand: build/bin/bench_nation_catalogue (PostgreSQL through PHARMA_TEST_PG*); in a kept
// PostgreSQL database (PHARMA_BENCH_PGDB) the set is made once and found again by later runs.
#include "Alternating.h"
#include "BenchDatabase.h"
#include "NationCatalogue.h"

#include "catalogue/AccountSetBuilder.h"
#include "catalogue/Catalogue.h"
#include "db/RowSet.h"
#include "db/SearchIndex.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace nation;

namespace {

constexpr int Entries = 60000;
constexpr int Medicines = 100000;
constexpr int Categories = 20;

// A name of two to four syllables of drug names and a dosage form: some thousand products, so a
// three-character fragment finds a few dozen to a few hundred entries.
QString drugName(QRandomGenerator& rng)
{
    static const QString syllables = QStringLiteral("阿莫西林头孢克肟布洛芬对乙酰氨基酚板蓝根连花清瘟复方甘草氯雷他定奥美拉唑"
                                                    "奇霉素维生六味地黄藿香正气感冒灵");
    static const QStringList forms{"胶囊", "片", "颗粒", "注射液", "口服液", "软膏", "滴丸"};
    QString name;
    const int n = 2 + int(rng.bounded(3));
    for (int i = 0; i < n; ++i)
        name += syllables.at(int(rng.bounded(qint64(syllables.size()))));
    return name + forms.at(int(rng.bounded(qint64(forms.size()))));
}

QString approval(int i) { return QStringLiteral("国药准字H%1").arg(20000000 + i * 7 % 9000000, 8, 10, QLatin1Char('0')); }
QString package(int i) { return QStringLiteral("%1mg*%2粒").arg(10 + i % 90).arg(6 + i % 24); }

struct Catalogue60k : BenchDatabase {
    explicit Catalogue60k(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        // A kept database holds the finished set, or is empty.
        if (kept && db::scalar(conn, "SELECT 1 FROM pg_tables WHERE tablename = 'bench_nation_catalogue'").isValid()) {
            ok = true;
            return;
        }
        QElapsedTimer made;
        made.start();
        AccountSetBuilder b(conn, Catalogue::builtIn(), [](const QString&) { return false; });
        if (!b.CreateSystemTables())
            return;
        // The search index is made over the rows afterwards, as the upgrade makes it for a set that has them.
        const db::SearchIndex& index = *db::SearchIndexOn(db::Name("YB_YPXX"));
        for (const QString& sql : db::DropSearchIndexSql(index, kind))
            conn.execute(sql);
        static const QStringList makers{"华北制药股份有限公司", "石药集团欧意药业有限公司", "哈药集团制药总厂",
                                        "修正药业集团股份有限公司", "云南白药集团股份有限公司", "广州白云山制药总厂",
                                        "联邦制药厂有限公司", "中美天津史克制药有限公司"};
        QRandomGenerator rng(11);
        db::Transaction t(conn);
        {
            db::Query ins(conn, "INSERT INTO YB_YPXX (ID, YbCode, YbName, YbForm, YbPackage, YbFactory, YbUnit, "
                                "YbApproval, JYBLBJ, DLMC, is_upload) "
                                "VALUES (:id, :code, :name, '片剂', :pkg, :maker, '盒', :pzwh, '甲', '西药', 0)");
            for (int i = 0; i < Entries; ++i)
                ins.bind("id", QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0')))
                    .bind("code", QStringLiteral("XA%1").arg(i, 10, 10, QLatin1Char('0')))
                    .bind("name", drugName(rng))
                    .bind("pkg", package(i))
                    .bind("maker", makers.at(int(rng.bounded(qint64(makers.size())))))
                    .bind("pzwh", approval(i))
                    .exec();
        }
        {
            db::Query ins(conn, "INSERT INTO BM_YP (BM, MC, JP, LB, QY_FLAG, PZWH, BZGG, SCCJ) "
                                "VALUES (:bm, :mc, 'X', :lb, 'T', :pzwh, :bzgg, '厂')");
            for (int i = 0; i < Medicines; ++i) {
                // Every other medicine fits an entry; the rest carry numbers no entry has.
                const int entry = i % 2 == 0 ? int(rng.bounded(Entries)) : Entries + i;
                ins.bind("bm", QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')))
                    .bind("mc", drugName(rng))
                    .bind("lb", QStringLiteral("01%1").arg(i % Categories, 2, 10, QLatin1Char('0')))
                    .bind("pzwh", approval(entry))
                    .bind("bzgg", package(entry))
                    .exec();
            }
        }
        t.commit();
        for (const QString& sql : db::CreateSearchIndexSql(index, kind))
            conn.execute(sql);
        conn.execute(kind == db::Kind::PostgreSQL ? "VACUUM ANALYZE" : "ANALYZE");
        if (kept)
            conn.execute("CREATE TABLE bench_nation_catalogue (made integer)");
        std::fprintf(stderr, "%d entries and %d medicines made in %.1f s\n", Entries, Medicines,
                     double(made.elapsed()) / 1000);
        ok = true;
    }
};

Catalogue60k* open(benchmark::State& state, db::Kind kind)
{
    Catalogue60k& d = bench::shared<Catalogue60k>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    return &d;
}

void keystroke(benchmark::State& state, db::Kind kind, const QString& name, const QString& factory,
               const QString& approvalText)
{
    Catalogue60k* d = open(state, kind);
    if (!d)
        return;
    int shown = 0;
    for (auto _ : state) {
        RowSet rows(d->conn);
        OpenCatalogueEntries(rows, name, factory, approvalText);
        shown = rows.count();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = shown;
    state.counters["load"] = bench::Alternating::loadAverage();
}

void categoryPage(benchmark::State& state, db::Kind kind)
{
    Catalogue60k* d = open(state, kind);
    if (!d)
        return;
    int shown = 0;
    for (auto _ : state) {
        RowSet rows(d->conn);
        OpenCategoryMedicines(rows, QStringLiteral("0107"), MatchState::All, false, true);
        shown = rows.count();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = shown;
    state.counters["load"] = bench::Alternating::loadAverage();
}

void batchMatch(benchmark::State& state, db::Kind kind)
{
    Catalogue60k* d = open(state, kind);
    if (!d)
        return;
    int matched = 0;
    for (auto _ : state) {
        // The versions earlier runs rolled back go first: a set that was never matched has none.
        if (kind == db::Kind::PostgreSQL) {
            state.PauseTiming();
            d->conn.execute("VACUUM BM_YP");
            state.ResumeTiming();
        }
        {
            // Left without commit: rolled back, untimed, so each run matches the same medicines.
            db::Transaction t(d->conn);
            matched = BatchMatchByApproval(d->conn);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["matched"] = matched;
    state.counters["load"] = bench::Alternating::loadAverage();
}

#define CATALOGUE_BENCH(name, body)                                                                   \
    void BM_##name##SQLite(benchmark::State& s) { body(s, db::Kind::SQLite); }                        \
    void BM_##name##PostgreSQL(benchmark::State& s) { body(s, db::Kind::PostgreSQL); }                \
    BENCHMARK(BM_##name##SQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_##name##PostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

// A two-character fragment (below a trigram: the table is read until 50 are found), a three-character
// one found in some hundred entries, a maker with an approval number, and a single character.
void commonName(benchmark::State& s, db::Kind k) { keystroke(s, k, QStringLiteral("阿莫"), {}, {}); }
void threeCharacters(benchmark::State& s, db::Kind k) { keystroke(s, k, QStringLiteral("林胶囊"), {}, {}); }
void makerAndApproval(benchmark::State& s, db::Kind k)
{
    keystroke(s, k, {}, QStringLiteral("联邦制药"), QStringLiteral("H200012"));
}
void oneCharacter(benchmark::State& s, db::Kind k) { keystroke(s, k, QStringLiteral("灵"), {}, {}); }

CATALOGUE_BENCH(FilterCommonName, commonName);
CATALOGUE_BENCH(FilterThreeCharacters, threeCharacters);
CATALOGUE_BENCH(FilterMakerApproval, makerAndApproval);
CATALOGUE_BENCH(FilterOneCharacter, oneCharacter);
CATALOGUE_BENCH(CategoryPage, categoryPage);
CATALOGUE_BENCH(BatchMatch, batchMatch);

}  // namespace
