// The stock analysis and the two stock alarms on the chain-sized set of bench/StockData.h: the
// analysis of a range from March to the year's end over every department (the opening folded from
// January, every medicine's row and the total: the whole computation the display filters and
// totals need), of one department and warehouse, and of a range ending today (the stock rows
// beside); the near-expiry alarm (each medicine's own days, and a typed 365) and the stock-level
// alarm over every department (each read whole, as the window holds them); the analysis and the
// near-expiry alarm with and without the indexes that serve them, in turn; 更新库存 beside a
// hand-written transaction of its row change, and 重摊成本 of a sales delivery's line and of a
// transfer's beside a hand-written transaction of theirs (bench/ReapportionReference.h; goal:
// ratio <= 1.5 each); the reapportioning on a small set by both sides, every table compared after
// each step (BM_SameRowReapportion…, run as a test). Goals: the analysis < 10 s whole, each alarm
// < 1 s. Run by hand: build/bin/bench_stock_analysis (PostgreSQL through
// PHARMA_TEST_PG*; PHARMA_BENCH_LINES sets the number of lines).
#include "Alternating.h"
#include "PlainDb.h"
#include "ReapportionReference.h"
#include "SameRows.h"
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

// 重摊成本 of one line of the set's first sales delivery (kindIndex 0) or first transfer (1), against
// the hand-written transaction. Each call sets the line's cost price to the other of two prices, so
// every call moves the line, the header and the stock rows. Afterwards both give the same rows from
// the same start (the state follows only from the last price asked).
void reapportionPair(benchmark::State& state, db::Kind kind)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    const bool transfer = state.range(0) == 1;
    const QString lx = transfer ? QStringLiteral("调拨单") : QStringLiteral("销售出库单");
    const QString lines = transfer ? QStringLiteral("DBD_MX") : QStringLiteral("XSD_MX");
    QString id, medicine, batch, receipt;
    double prices[2] = {0, 0};
    {
        // Finished before the runs: a read left open on SQLite would keep its connection on an old snapshot.
        db::Query q(d->conn, "SELECT ID, YPBM, SCPH, RKPH, CBJJ FROM " + lines + " ORDER BY ID, NB" + d->conn.dialect().limit(1));
        q.exec();
        if (!q.next()) {
            state.SkipWithError("no document line");
            return;
        }
        id = q.value(0).toString();
        medicine = q.value(1).toString();
        batch = q.value(2).toString();
        receipt = q.value(3).toString();
        prices[0] = q.value(4).toDouble() + 1.25;
        prices[1] = q.value(4).toDouble() + 2.5;
    }
    reports::StockLedgerState ledger;
    ledger.medicine = medicine;
    ledger.receiptBatch = receipt;
    const reports::ReapportionTarget target{lx, id, batch};
    bench::ReapportionAsk ask{lx.toStdString(), id.toStdString(), medicine.toStdString(), batch.toStdString(),
                              receipt.toStdString(), 0};
    const auto project = [&](double price) { reports::ReapportionCost(d->conn, 2, ledger, target, price); };
    std::unique_ptr<bench::PgReapportion> pg;
    std::unique_ptr<bench::LiteReapportion> lite;
    if (kind == db::Kind::PostgreSQL)
        pg = std::make_unique<bench::PgReapportion>(d->conn.params());
    else
        lite = std::make_unique<bench::LiteReapportion>(d->conn.params());
    const auto reference = [&](double price) {
        ask.cost = price;
        if (pg)
            pg->post(ask);
        else
            lite->post(ask);
    };
    int calls = 0;
    bench::Alternating a;
    try {
        for (auto _ : state)
            a.inTurn([&] { project(prices[calls++ % 2]); }, [&] { reference(prices[calls++ % 2]); });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    a.report(state);
    // The document's rows and the medicine's stock rows after each side, from the same start.
    const QString header = transfer ? QStringLiteral("DBD_ZB") : QStringLiteral("XSD_ZB");
    const auto rows = [&] {
        QStringList out;
        for (const QString& sql : {"SELECT * FROM " + header + " WHERE ID=:k", "SELECT * FROM " + lines + " WHERE ID=:k ORDER BY NB",
                                   QStringLiteral("SELECT * FROM KC_KCDTB WHERE YPBM=:m ORDER BY BMBM, CKBM, SCPH, RKPH")}) {
            db::Query r(d->conn, sql);
            if (sql.contains(QStringLiteral(":k")))
                r.bind(QStringLiteral("k"), id);
            else
                r.bind(QStringLiteral("m"), medicine);
            r.exec();
            while (r.next())
                for (int i = 0; i < r.record().count(); ++i)
                    out << r.value(i).toString();
        }
        return out.join(u'|');
    };
    project(prices[1]);
    project(prices[0]);
    const QString mine = rows();
    project(prices[1]);
    reference(prices[0]);
    if (rows() != mine)
        state.SkipWithError("the program and the reference leave different rows");
}

// A small set for both sides: two departments, a medicine with rows in two warehouses, a sale of
// it from both (and of another medicine), a transfer of it to the second department, an overflow.
struct ReapportionSet : BenchDatabase {
    explicit ReapportionSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        for (const char* sql : {
                 "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values ('Y1', '甲', 'T', 'M'), ('Y2', '乙', 'T', 'M')",
                 "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ) values "
                 "('D1', 'K1', '一号库', 'Y1', 'P1', 'R1', 10, 10, 50, 5), ('D1', 'K2', '二号库', 'Y1', 'P2', 'R2', 0, 0, 0.5, NULL), "
                 "('D2', 'K1', '一号库', 'Y1', 'P1', 'R1', 4, 4, 20, 5), ('D1', 'K1', '一号库', 'Y2', 'P1', 'R1', 3, 3, 9, 3)",
                 "insert into XSD_ZB (ID, RQ, BMBM, SH, ZCB, ZML) values ('X1', '2026-05-06 00:00:00', 'D1', 'T', 31, 9)",
                 "insert into XSD_MX (ID, NB, YPBM, SCPH, RKPH, CB, SL, CBJJ, XSCB, XSML, CKBM, CKMC) values "
                 "('X1', 1, 'Y1', 'P1', 'R1', 'M', 2, 5, 10, 4, 'K1', '一号库'), "
                 "('X1', 2, 'Y1', 'P2', 'R2', 'M', 3, 5, 15, 3, 'K2', '二号库'), "
                 "('X1', 3, 'Y2', 'P1', 'R1', 'M', 2, 3, 6, 2, 'K1', '一号库')",
                 "insert into DBD_ZB (ID, RQ, DCBMBM, DCCKBM, DCCKMC, DRBMBM, DRCKBM, DRCKMC, SH, ZCB, ZCE) values "
                 "('T1', '2026-05-06 00:00:00', 'D1', 'K1', '一号库', 'D2', 'K1', '一号库', 'T', 20, 0)",
                 "insert into DBD_MX (ID, NB, YPBM, SCPH, RKPH, CB, SL, CBJJ, DBCB, DBCE) values "
                 "('T1', 1, 'Y1', 'P1', 'R1', 'M', 4, 5, 20, 0)",
                 "insert into BYD_ZB (ID, RQ, BMBM, CKBM, CKMC, SH, ZJE) values ('O1', '2026-05-06 00:00:00', 'D1', 'K1', "
                 "'一号库', 'T', 12)",
                 "insert into BYD_MX (ID, NB, YPBM, SCPH, RKPH, CB, SL, DJ, JE) values ('O1', 1, 'Y1', 'P1', 'R1', 'M', 2, 6, 12)",
             })
            conn.execute(QString::fromUtf8(sql));
        t.commit();
        ok = true;
    }
};

// Every step on both sets, and every table alike after each: all the medicine's lines of a sale,
// one batch's, a transfer's sending and receiving rows, an overflow's, and the sale again (its first
// line already at the price: no difference there).
void sameRowReapportion(benchmark::State& state, db::Kind kind)
{
    struct Step {
        const char *lx, *id, *batch, *receipt;
        double cost;
    };
    const Step steps[] = {{"销售出库单", "X1", "", "", 5.5},   {"销售出库单", "X1", "P2", "R2", 4.13},
                          {"调拨单", "T1", "P1", "", 6.2},      {"报溢单", "O1", "P1", "R1", 7},
                          {"销售出库单", "X1", "", "", 5.5}};
    for (auto _ : state) {
        ReapportionSet project(kind), byHand(kind);
        if (!project.ok || !byHand.ok) {
            state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
            return;
        }
        try {
            std::unique_ptr<bench::PgReapportion> pg;
            std::unique_ptr<bench::LiteReapportion> lite;
            if (kind == db::Kind::PostgreSQL)
                pg = std::make_unique<bench::PgReapportion>(byHand.conn.params());
            else
                lite = std::make_unique<bench::LiteReapportion>(byHand.conn.params());
            const bench::Masked masked = bench::differing(bench::contents(project.conn), bench::contents(byHand.conn));
            for (const Step& step : steps) {
                reports::StockLedgerState ledger;
                ledger.medicine = QStringLiteral("Y1");
                ledger.receiptBatch = QString::fromUtf8(step.receipt);
                reports::ReapportionCost(project.conn, 2, ledger,
                                         {QString::fromUtf8(step.lx), QString::fromUtf8(step.id), QString::fromUtf8(step.batch)},
                                         step.cost);
                const bench::ReapportionAsk ask{step.lx, step.id, "Y1", step.batch, step.receipt, step.cost};
                if (pg)
                    pg->post(ask);
                else
                    lite->post(ask);
                const std::string diff =
                    bench::difference(bench::contents(project.conn), bench::contents(byHand.conn), masked);
                if (!diff.empty()) {
                    state.SkipWithError((std::string(step.lx) + " " + step.batch + ": " + diff).c_str());
                    return;
                }
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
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
    void BM_Reapportion##kindName(benchmark::State& s) { reapportionPair(s, kind); }                               \
    void BM_SameRowReapportion##kindName(benchmark::State& s) { sameRowReapportion(s, kind); }                      \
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
    BENCHMARK(BM_Reapportion##kindName)->Arg(0)->Arg(1)->ArgName("transfer")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(40); \
    BENCHMARK(BM_SameRowReapportion##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);         \
    BENCHMARK(BM_IndexedAnalysis##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(4);            \
    BENCHMARK(BM_IndexedExpiryOwnDays##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(6);       \
    BENCHMARK(BM_IndexedExpiry30##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(6)

ANALYSIS(SQLite, db::Kind::SQLite);
ANALYSIS(PostgreSQL, db::Kind::PostgreSQL);

}  // namespace
