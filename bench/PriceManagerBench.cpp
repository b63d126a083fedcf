// The price management's save of one department's prices for 10,000 listed medicines, on each
// kind, call by call in turn with a hand-written reference in the plain C libraries (libpq,
// sqlite3) that makes the same changes in one transaction: on PostgreSQL it holds the medicines
// and their department prices in key order as the save does, then one prepared upsert per
// medicine; on SQLite (whose write transaction holds every other writer off) the upserts alone.
// The counters are each side's median and their ratio. Run by hand: build/bin/bench_price_manager
// (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "PlainDb.h"
#include "PriceManager.h"

#include "db/RowSet.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

using namespace bench;
using namespace plain;

constexpr int kMedicines = 10000;

QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 5, 10, QLatin1Char('0')); }

// Every medicine in category 01 with its prices; department 01 prices half of them.
struct PriceSet : BenchDatabase {
    explicit PriceSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        conn.execute("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '门店', '*', 0, '自营', 'T')");
        db::Query yp(conn, "insert into BM_YP (BM, MC, LB, QY_FLAG, JJ, PFJ, LSJ, HYJ) values (:bm, :bm, '01', 'T', 5, 8, 10, 9)");
        db::Query price(conn, "insert into YP_PRICE (BMBM, YPBM, PFJ, LSJ, HYJ) values ('01', :bm, 7, 11, 10)");
        for (int m = 0; m < kMedicines; ++m) {
            yp.bind("bm", medicine(m)).exec();
            if (m % 2 == 0)
                price.bind("bm", medicine(m)).exec();
        }
        t.commit();
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;
};

// The eight prices the listed rows carry (the list of the set, raised by one cent each round).
struct Prices {
    std::vector<std::string> codes;
    std::vector<std::string> values[8];
};
Prices listedPrices(const RowSet& rows)
{
    Prices p;
    for (int r = 0; r < rows.count(); ++r) {
        p.codes.push_back(rows.value(r, "BM").toString().toStdString());
        for (int i = 0; i < 8; ++i) {
            const QVariant v = rows.value(r, QString::fromLatin1(inventory::SalePriceColumns()[i]));
            p.values[i].push_back(v.isNull() ? std::string() : QString::number(v.toDouble(), 'f', 2).toStdString());
        }
    }
    return p;
}

const char* const kUpsert =
    "insert into YP_PRICE (BMBM, YPBM, PFJ, LSJ, HYJ, P1, P2, P3, P4, P5) values ('01', $1, $2, $3, $4, $5, $6, $7, $8, $9) "
    "on conflict (BMBM, YPBM) do update set PFJ=excluded.PFJ, LSJ=excluded.LSJ, HYJ=excluded.HYJ, P1=excluded.P1, "
    "P2=excluded.P2, P3=excluded.P3, P4=excluded.P4, P5=excluded.P5";

void savePg(Pg& c, const Prices& p)
{
    inTransaction(c, [&] {
        std::string codes = "{";
        for (size_t i = 0; i < p.codes.size(); ++i)
            codes += (i ? "," : "") + p.codes[i];
        codes += "}";
        c.exec("lockMedicines", {codes.c_str()});
        c.exec("lockPrices", {codes.c_str()});
        for (size_t r = 0; r < p.codes.size(); ++r) {
            std::vector<const char*> args{p.codes[r].c_str()};
            for (int i = 0; i < 8; ++i)
                args.push_back(p.values[i][r].empty() ? nullptr : p.values[i][r].c_str());
            c.exec("upsert", args);
        }
    });
}

void saveLite(Lite& c, LiteStmt& upsert, const Prices& p)
{
    inTransaction(
        c,
        [&] {
            for (size_t r = 0; r < p.codes.size(); ++r) {
                upsert.bind(1, p.codes[r]);
                for (int i = 0; i < 8; ++i) {
                    if (p.values[i][r].empty())
                        upsert.bindNull(i + 2);
                    else
                        upsert.bind(i + 2, std::stod(p.values[i][r]));
                }
                upsert.run();
            }
        },
        [&] { upsert.reset(); });
}

void run(benchmark::State& state, db::Kind kind)
{
    PriceSet set(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    RowSet rows(set.conn);
    inventory::OpenPriceList(rows, {QStringLiteral("01"), {}, true, {}});
    if (rows.count() != kMedicines) {
        state.SkipWithError("the list is not the set's");
        return;
    }
    inventory::OverlayDepartmentPrices(rows, QStringLiteral("01"));
    const Prices listed = listedPrices(rows);
    Alternating turns;
    try {
        if (kind == db::Kind::PostgreSQL) {
            Pg plain(set.params);
            plain.prepare("lockMedicines", "select 1 from BM_YP where BM = any($1::text[]) order by BM for update");
            plain.prepare("lockPrices", "select 1 from YP_PRICE where YPBM = any($1::text[]) order by BMBM, YPBM for update");
            plain.prepare("upsert", kUpsert);
            for (auto _ : state)
                turns.inTurn([&] { inventory::SavePrices(rows, QStringLiteral("01")); }, [&] { savePg(plain, listed); });
        } else {
            Lite plain(set.params);
            std::string sql = kUpsert;
            for (int i = 9; i >= 1; --i)
                sql.replace(sql.find("$" + std::to_string(i)), 1 + std::to_string(i).size(), "?" + std::to_string(i));
            auto upsert = plain.prepare(sql);
            for (auto _ : state)
                turns.inTurn([&] { inventory::SavePrices(rows, QStringLiteral("01")); },
                             [&] { saveLite(plain, *upsert, listed); });
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    turns.report(state);
}

void BM_SaveDepartmentPricesSQLite(benchmark::State& state) { run(state, db::Kind::SQLite); }
void BM_SaveDepartmentPricesPostgreSQL(benchmark::State& state) { run(state, db::Kind::PostgreSQL); }

}  // namespace

BENCHMARK(BM_SaveDepartmentPricesSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SaveDepartmentPricesPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(6);
