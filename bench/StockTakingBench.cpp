// The stock-taking on each kind. Of one warehouse of 100,000 stock rows (PHARMA_BENCH_ROWS to
// change it): opening and saving its preparation list, generating the lines from the list and from
// the book stock (goal: each under 2 s on PostgreSQL), approving the 100,000-line document with its
// silent save and unapproving it (goal: under 5 s each). Posting: a stored stock-taking of 20 or 200
// lines approved and unapproved through its posting (the claim, then PostStockTaking with the book
// check), call by call in turn with a skilled reference in the plain C libraries (libpq, sqlite3):
// the same reads (header, lines, department) and row locks (the stock rows, then the medicines whose
// has-stock mark changes), the book and negative checks, then on PostgreSQL one statement that makes
// the missing stock rows, one that locks them and one that writes them all; on SQLite each row read
// and written by statements prepared once (goal: a ratio of at most 1.15). BM_Whole times the
// 100,000-line document's posting alone beside the reference's too. SameRowChanges runs both sides on two fresh sets (approve, unapprove, approve)
// and fails when any table differs. Run by hand: build/bin/bench_stock_taking (PostgreSQL through
// PHARMA_TEST_PG*). The SQLite pairs run at synchronous FULL (2, what the programs use) and NORMAL (1).
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "BenchPosting.h"
#include "PlainDb.h"
#include "PostingRuns.h"
#include "SameRows.h"
#include "GoodsDocument.h"
#include "PreparationList.h"
#include "StockTaking.h"
#include "base/Prompter.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>
#include <chrono>
#include <ctime>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace bench;

int rowCount() { return qEnvironmentVariableIsSet("PHARMA_BENCH_ROWS") ? qEnvironmentVariableIntValue("PHARMA_BENCH_ROWS") : 100000; }

// Medicines M000000 …, one moving-average stock row each in D1/K1 (10 units at 5) and the
// warehouse's preparation list counting each 9 (so every medicine differs).
struct StockTakingSet : BenchDatabase {
    int rows = rowCount();
    explicit StockTakingSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        const bool pg = kind == db::Kind::PostgreSQL;
        const QString series = pg ? QStringLiteral(" from generate_series(0, :n - 1) x")
                                  : QStringLiteral(" from (with recursive g(x) as (select 0 union all select x + 1 from g "
                                                   "where x < :n - 1) select x from g)");
        const QString code = pg ? QStringLiteral("'M' || lpad(x::text, 6, '0')") : QStringLiteral("printf('M%06d', x)");
        const QString place = pg ? QStringLiteral("'A-' || (x % 100)::text") : QStringLiteral("'A-' || (x % 100)");
        db::exec(conn, "insert into BM_YP (BM, MC, LB, QY_FLAG, CB_FLAG, YXQX) select " + code + ", " + code +
                           ", '01', 'T', 'M', 0" + series,
                 {{"n", rows}});
        db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH) select "
                       "'D1', 'K1', '主库', " + code + ", '', '', 10, 10, 50, 5, " + place + series,
                 {{"n", rows}});
        db::exec(conn, "insert into PDD_FB (CKBM, NB, XH, YPBM, YPMC, CB, SPSL, HWBH) select 'K1', x + 1, x + 1, " + code + ", " +
                           code + ", 'M', 9, " + place + series,
                 {{"n", rows}});
        t.commit();
        ok = true;
    }
};

// No one answers: every box takes its default button (a failure's text kept for the report).
class DefaultAnswers : public Prompter {
public:
    int showMessage(QWidget*, const QString& text, const QString&, unsigned flags) override
    {
        last = text;
        return DefaultButton(flags);
    }
    QString last;
};

// A data module logged in to the set, as the windows have it.
struct Module {
    QTemporaryDir folder;
    TFormDM dm;
    DefaultAnswers answers;
    Prompter* before;
    explicit Module(StockTakingSet& set) : dm(folder.path()), before(installPrompter(&answers))
    {
        dm.MainConnection.open(set.conn.params());
        dm.LoginName = dm.OperatorCode = QStringLiteral("admin");
        dm.OperatorName = QStringLiteral("张三");
        dm.OperatorDept = QStringLiteral("D1");
        dm.Settings.PriceDecimals = 2;
        dm.MachineCode = QStringLiteral("01");
        dm.SessionDate = QDate(2024, 5, 6);
        dm.ShowPostMessages = false;
    }
    ~Module()
    {
        installPrompter(before);
        dm.MainConnection.close();
    }
};

StockTakingSet* setOf(benchmark::State& state, db::Kind kind)
{
    StockTakingSet& set = bench::shared<StockTakingSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    return &set;
}

DocKind stockTaking(TFormDM& dm)
{
    DocKind k(inventory::StockTakingKind());
    inventory::UseStockTakingRules(k, inventory::MakeStockTakingRules(dm.Settings));
    return k;
}

std::unique_ptr<GoodsDocument> newDocument(TFormDM& dm, const QString& id)
{
    auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(dm, nullptr), stockTaking(dm));
    d->Load(id);
    d->setHeaderValue(QStringLiteral("BMBM"), QStringLiteral("D1"));
    d->setHeaderValue(QStringLiteral("CKBM"), QStringLiteral("K1"));
    d->setHeaderValue(QStringLiteral("CKMC"), QStringLiteral("主库"));
    d->setHeaderValue(QStringLiteral("JBRBM"), QStringLiteral("E0"));
    return d;
}

void BM_OpenAndSaveList(benchmark::State& state, db::Kind kind)
{
    StockTakingSet* set = setOf(state, kind);
    if (!set)
        return;
    Module m(*set);
    double opened = 0, saved = 0;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        inventory::PreparationList list(m.dm, QStringLiteral("D1"), QStringLiteral("K1"));
        list.Open();
        const auto read = std::chrono::steady_clock::now();
        // Every count changed (a device file read again), and saved.
        for (int r = 0; r < list.rows().count(); ++r)
            list.rows().setValue(r, QStringLiteral("SPSL"), n % 2 ? 9 : 8);
        list.Save();
        const auto end = std::chrono::steady_clock::now();
        opened += std::chrono::duration<double>(read - start).count();
        saved += std::chrono::duration<double>(end - read).count();
        ++n;
    }
    // Back to the counts the set was made with.
    db::exec(set->conn, "update PDD_FB set SPSL=9");
    state.counters["open_s"] = opened / n;
    state.counters["save_s"] = saved / n;
}

void BM_Generate(benchmark::State& state, db::Kind kind, bool fromList)
{
    StockTakingSet* set = setOf(state, kind);
    if (!set)
        return;
    Module m(*set);
    const inventory::StockTakingScope scope = inventory::MakeStockTakingScope(m.dm, "D1", "K1", "CBJJ");
    for (auto _ : state) {
        auto d = newDocument(m.dm, QStringLiteral("G1"));
        if (fromList)
            inventory::GenerateFromPreparationList(*d, scope);
        else
            inventory::GenerateFromBookStock(*d, scope, QStringLiteral("%"), QString(), false);
        if (d->lines().count() != set->rows)
            state.SkipWithError("not a line per stock row");
    }
}

// The posting pair's set: department D1 (a store), medicines M000 … M199 (moving average), each with a
// stock row in warehouse K2 of 10 units at 5 except every tenth (M009, M019 …: none, counted in new),
// and for each size a document the posting approves (P20, P200) and one the reference approves (H20,
// H200), over the same medicines and so the same rows: each side leaves them as it found them.
constexpr int kPostingMedicines = 200;
constexpr int kSizes[] = {20, 200};

struct PostingSet : BenchDatabase {
    explicit PostingSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        for (int m = 0; m < kPostingMedicines; ++m) {
            db::exec(conn, "insert into BM_YP (BM, MC, LB, QY_FLAG, CB_FLAG, YXQX) values (:bm, :bm, '01', 'T', 'M', 0)",
                     {{"bm", medicine(m)}});
            if (stocked(m))
                db::exec(conn, "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, HWBH) "
                               "values ('D1', 'K2', '主库', :yp, '', '', 10, 10, 50, 5, 'A-9')",
                         {{"yp", medicine(m)}});
        }
        for (const int n : kSizes) {
            store(projectDocument(n), n);
            store(referenceDocument(n), n);
        }
        t.commit();
        params = conn.params();
        ok = true;
    }
    db::ConnectParams params;
    static bool stocked(int m) { return m % 10 != 9; }
    static QString medicine(int m) { return QStringLiteral("M%1").arg(m, 3, 10, QLatin1Char('0')); }
    static QString projectDocument(int lines) { return QStringLiteral("P%1").arg(lines); }
    static QString referenceDocument(int lines) { return QStringLiteral("H%1").arg(lines); }
    // Gains of 2 and losses of 1 at 5.37 on the stocked rows, 3 counted where there is none; every
    // other line with an expiry date.
    void store(const QString& id, int lines)
    {
        db::exec(conn, "insert into PDD_ZB (ID, RQ, BMBM, BMMC, CKBM, CKMC, JBRBM, SH) values (:id, "
                       "'2024-05-06 00:00:00', 'D1', '门店', 'K2', '主库', 'E0', 'F')",
                 {{"id", id}});
        for (int m = 0; m < lines; ++m) {
            const double book = stocked(m) ? 10 : 0, sl = !stocked(m) ? 3 : m % 2 ? -1 : 2;
            db::exec(conn, "insert into PDD_MX (ID, NB, XH, YPBM, YPMC, CB, SCPH, RKPH, ZMSL, SPSL, SL, DJ, JE, HWBH, "
                           "YXQX, YXQZ, FLAG) values (:id, :nb, :nb, :yp, :yp, 'M', '', '', :zm, :sp, :sl, 5.37, :je, 'A-1', "
                           "0, :yx, 'T')",
                     {{"id", id}, {"nb", m + 1}, {"yp", medicine(m)}, {"zm", book}, {"sp", book + sl}, {"sl", sl},
                      {"je", rounded(sl * 5.37, 2)},
                      {"yx", m % 2 ? QVariant() : QVariant(QDateTime(QDate(2026, 1, 31), QTime(0, 0)))}});
        }
    }
};

documents::PostingSettings postingSettings()
{
    SystemSettings s;
    s.PriceDecimals = 2;
    return documents::PostingSettingsOf(s);
}

// The program's side: the claim and the posting with the book check, in one transaction.
void post(db::Connection& c, const QString& id, bool approve)
{
    static const documents::PostingSettings settings = postingSettings();
    db::Transaction t(c);
    claimDocument(c, "PDD_ZB", id, approve);
    inventory::PostStockTaking(c, settings, id, approve, approve);
    t.commit();
}

// What both references do to a stock row's figures for one line: the book check on approval (a
// missing row counts 0), the movement at the stock scale, the average cost at the price decimals
// while stock is left (none: the stored one stays), and the negative check.
struct RowFigures {
    double KCSL = 0, KYSL = 0, KCJE = 0, CBJJ = 0;
    bool costWritten = false;
};
void moveRow(RowFigures& f, bool approve, double zmsl, double sl, double je)
{
    if (approve && std::fabs(f.KCSL - zmsl) >= 0.000001)
        throw plain::Error("the book quantity changed");
    const int sign = approve ? 1 : -1;
    const double available = f.KYSL;
    f.KCSL = rounded(f.KCSL + sign * sl, 4);
    f.KYSL = rounded(f.KYSL + sign * sl, 4);
    f.KCJE = rounded(f.KCJE + sign * je, 4);
    f.costWritten = f.KCSL > 0;
    if (f.costWritten)
        f.CBJJ = rounded(f.KCJE / f.KCSL, 2);
    if (f.KYSL < 0)
        throw plain::Error("available stock below 0 (" + std::to_string(available) + ")");
}

// The stock department of a department row (BM, FL, LX): a clinic section's parent.
std::string stockDepartment(const std::string& bm, const std::string& fl, const std::string& lx)
{
    return lx == "科室" ? fl : bm;
}

// The stock-taking through libpq: the same reads and locks, then one statement per table.
class PgReference {
public:
    explicit PgReference(const db::ConnectParams& p) : c_(p)
    {
        c_.prepare("claim", "update PDD_ZB set SH=$1, SHR=$2 where ID=$3 and SH=$4");
        c_.prepare("header", "select BMBM, CKBM, CKMC from PDD_ZB where ID=$1");
        c_.prepare("lines", "select YPBM, SCPH, RKPH, SL, JE, ZMSL, SCRQ, YXQX, YXQZ, HWBH from PDD_MX where ID=$1 "
                            "order by NB");
        c_.prepare("department", "select BM, FL, LX from BM_BM where BM=$1");
        c_.prepare("make", "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) select $1, $2, $3, U.y, U.s, U.r "
                           "from unnest($4::text[], $5::text[], $6::text[]) with ordinality as U(y, s, r, o) order by U.o "
                           "on conflict do nothing");
        // The department and warehouse travel as arrays beside the rest of the key, so the planner
        // joins the arrays to the key's index.
        c_.prepare("lock", "select K.YPBM, K.SCPH, K.RKPH, K.KCSL, K.KYSL, K.KCJE, K.CBJJ from KC_KCDTB K join "
                           "unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[]) as U(b, c, y, s, r) on "
                           "K.BMBM=U.b and K.CKBM=U.c and K.YPBM=U.y and K.SCPH=U.s and K.RKPH=U.r "
                           "order by K.BMBM, K.CKBM, K.YPBM, K.SCPH, K.RKPH for update of K");
        // The medicines whose has-stock mark the writes change, held after the stock rows as the
        // program holds them (the mark's trigger then waits for nothing out of that order).
        c_.prepare("medicines", "select BM from BM_YP where BM = any($1::text[]) order by BM for update");
        c_.prepare("write", "update KC_KCDTB K set KCSL=U.q, KYSL=U.k, KCJE=U.je, CBJJ=coalesce(U.cb, K.CBJJ), "
                            "SCRQ=U.scrq, YXQX=U.yxqx, YXQZ=U.yxqz, HWBH=U.hw from unnest($1::text[], $2::text[], "
                            "$3::text[], $4::text[], $5::text[], $6::numeric[], $7::numeric[], $8::numeric[], "
                            "$9::numeric[], $10::timestamp[], $11::integer[], $12::timestamp[], $13::text[]) as U(b, c, y, "
                            "s, r, q, k, je, cb, scrq, yxqx, yxqz, hw) where K.BMBM=U.b and K.CKBM=U.c and K.YPBM=U.y and "
                            "K.SCPH=U.s and K.RKPH=U.r");
    }

    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); });
    }

private:
    using Key = std::tuple<std::string, std::string, std::string>;  // medicine, batch, receipt batch
    struct Row {
        RowFigures figures;
        // The descriptive columns as the earliest line of the row leaves them (null: NULL).
        const char* values[4] = {};
    };
    // One element of an array literal: the text quoted, or NULL.
    static std::string element(const char* value)
    {
        if (!value)
            return "NULL";
        const std::string quoted = pgArray({value});
        return quoted.substr(1, quoted.size() - 2);
    }

    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(c_, id, approve);
        const plain::PgResult h = plain::header(c_, id, "stock-taking");
        const std::string ckbm = trimmed(h.text(0, 1)), ckmc = trimmed(h.text(0, 2));
        const plain::PgResult l = c_.exec("lines", {id.c_str()});
        const plain::PgResult d = c_.exec("department", {trimmed(h.text(0, 0)).c_str()});
        if (d.rows() != 1)
            throw plain::Error("no department");
        const std::string dept = stockDepartment(trimmed(d.text(0, 0)), trimmed(d.text(0, 1)), trimmed(d.text(0, 2)));
        std::map<Key, Row> rows;
        for (int r = 0; r < l.rows(); ++r)
            rows[Key{trimmed(l.text(r, 0)), trimmed(l.text(r, 1)), trimmed(l.text(r, 2))}];
        std::vector<std::string> keys[3];
        for (const auto& [k, row] : rows) {
            keys[0].push_back(std::get<0>(k));
            keys[1].push_back(std::get<1>(k));
            keys[2].push_back(std::get<2>(k));
        }
        const std::string y = pgArray(keys[0]), s = pgArray(keys[1]), rk = pgArray(keys[2]),
                          depts = pgArray(std::vector<std::string>(rows.size(), dept)),
                          warehouses = pgArray(std::vector<std::string>(rows.size(), ckbm));
        c_.exec("make", {dept.c_str(), ckbm.c_str(), ckmc.c_str(), y.c_str(), s.c_str(), rk.c_str()});
        const plain::PgResult locked = c_.exec("lock", {depts.c_str(), warehouses.c_str(), y.c_str(), s.c_str(), rk.c_str()});
        for (int r = 0; r < locked.rows(); ++r) {
            RowFigures& f = rows.at(Key{locked.text(r, 0), locked.text(r, 1), locked.text(r, 2)}).figures;
            f.KCSL = locked.number(r, 3);
            f.KYSL = locked.number(r, 4);
            f.KCJE = locked.number(r, 5);
            f.CBJJ = locked.number(r, 6);
        }
        std::map<Key, bool> hadStock;  // each row's available stock above 0 as locked
        for (const auto& [k, row] : rows)
            hadStock[k] = row.figures.KYSL > 0;
        for (int r = l.rows() - 1; r >= 0; --r) {
            Row& row = rows.at(Key{trimmed(l.text(r, 0)), trimmed(l.text(r, 1)), trimmed(l.text(r, 2))});
            moveRow(row.figures, approve, l.number(r, 5), l.number(r, 3), l.number(r, 4));
            for (int c = 0; c < 4; ++c)
                row.values[c] = l.isNull(r, 6 + c) ? nullptr : l.text(r, 6 + c);
        }
        std::vector<std::string> marked;  // in code order, as the map holds the keys
        for (const auto& [k, row] : rows)
            if (hadStock.at(k) != (row.figures.KYSL > 0) && (marked.empty() || marked.back() != std::get<0>(k)))
                marked.push_back(std::get<0>(k));
        if (!marked.empty())
            c_.exec("medicines", {pgArray(marked).c_str()});
        // Each column's values as one array literal, a row's after another.
        std::string arrays[8];
        for (std::string& a : arrays)
            a = "{";
        for (const auto& [k, row] : rows) {
            const RowFigures& f = row.figures;
            const std::string items[8] = {decimal(f.KCSL, 4), decimal(f.KYSL, 4), decimal(f.KCJE, 4),
                                          f.costWritten ? decimal(f.CBJJ, 4) : std::string("NULL"),
                                          element(row.values[0]), element(row.values[1]), element(row.values[2]),
                                          element(row.values[3])};
            for (int c = 0; c < 8; ++c)
                arrays[c] += (arrays[c].size() > 1 ? "," : "") + items[c];
        }
        for (std::string& a : arrays)
            a += '}';
        std::vector<const char*> values{depts.c_str(), warehouses.c_str(), y.c_str(), s.c_str(), rk.c_str()};
        for (const std::string& a : arrays)
            values.push_back(a.c_str());
        c_.exec("write", values);
    }

    plain::Pg c_;
};

// The same through sqlite3 in one write transaction: each row read and written by statements
// prepared once.
class LiteReference {
public:
    explicit LiteReference(const db::ConnectParams& p) : c_(p)
    {
        claim_ = c_.prepare("update PDD_ZB set SH=?1, SHR=?2 where ID=?3 and SH=?4");
        header_ = c_.prepare("select BMBM, CKBM, CKMC from PDD_ZB where ID=?1");
        lines_ = c_.prepare("select YPBM, SCPH, RKPH, SL, JE, ZMSL, SCRQ, YXQX, YXQZ, HWBH from PDD_MX where ID=?1 "
                            "order by NB");
        department_ = c_.prepare("select BM, FL, LX from BM_BM where BM=?1");
        read_ = c_.prepare("select KCSL, KYSL, KCJE from KC_KCDTB where BMBM=?1 and CKBM=?2 and YPBM=?3 and SCPH=?4 "
                           "and RKPH=?5");
        make_ = c_.prepare("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH) values (?1, ?2, ?6, ?3, ?4, ?5) "
                           "on conflict do nothing");
        write_ = c_.prepare("update KC_KCDTB set KCSL=?6, KYSL=?7, KCJE=?8, SCRQ=?9, YXQX=?10, YXQZ=?11, HWBH=?12, "
                            "CBJJ=coalesce(?13, CBJJ) where BMBM=?1 and CKBM=?2 and YPBM=?3 and SCPH=?4 and RKPH=?5");
    }
    void setSynchronous(int level) { c_.run(level == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL"); }

    void post(const std::string& id, bool approve)
    {
        inTransaction(c_, [&] { postInTransaction(id, approve); },
                      [&] {
                          for (auto* s : {claim_.get(), header_.get(), lines_.get(), department_.get(), read_.get(), make_.get(),
                                          write_.get()})
                              s->reset();
                      });
    }

private:
    struct Line {
        std::string ypbm, scph, rkph;
        double sl, je, zmsl;
        plain::LiteValue scrq, yxqx, yxqz, hwbh;
    };
    static std::string textOf(const plain::LiteStmt& s, int col) { return trimmed(std::string(s.text(col)).c_str()); }

    void postInTransaction(const std::string& id, bool approve)
    {
        plain::claim(*claim_, id, approve);
        plain::header(*header_, id, "stock-taking");
        const std::string bmbm = textOf(*header_, 0), ckbm = textOf(*header_, 1), ckmc = textOf(*header_, 2);
        header_->reset();
        std::vector<Line> lines;
        lines_->bind(1, id);
        while (lines_->step())
            lines.push_back(Line{textOf(*lines_, 0), textOf(*lines_, 1), textOf(*lines_, 2), lines_->number(3),
                                 lines_->number(4), lines_->number(5), plain::keep(*lines_, 6), plain::keep(*lines_, 7),
                                 plain::keep(*lines_, 8), plain::keep(*lines_, 9)});
        lines_->reset();
        department_->bind(1, bmbm);
        if (!department_->step())
            throw plain::Error("no department");
        const std::string dept = stockDepartment(textOf(*department_, 0), textOf(*department_, 1), textOf(*department_, 2));
        department_->reset();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            const auto key = [&](plain::LiteStmt& s) {
                s.bind(1, dept).bind(2, ckbm).bind(3, line->ypbm).bind(4, line->scph).bind(5, line->rkph);
            };
            key(*read_);
            if (!read_->step()) {
                read_->reset();
                key(*make_);
                make_->bind(6, ckmc);
                make_->run();
                key(*read_);
                if (!read_->step())
                    throw plain::Error("the stock row just made cannot be read");
            }
            RowFigures f;
            f.KCSL = read_->number(0);
            f.KYSL = read_->number(1);
            f.KCJE = read_->number(2);
            read_->reset();
            moveRow(f, approve, line->zmsl, line->sl, line->je);
            key(*write_);
            write_->bind(6, f.KCSL).bind(7, f.KYSL).bind(8, f.KCJE);
            write_->bind(9, line->scrq.get()).bind(10, line->yxqx.get()).bind(11, line->yxqz.get()).bind(12, line->hwbh.get());
            if (f.costWritten)
                write_->bind(13, f.CBJJ);
            else
                write_->bindNull(13);
            if (write_->run() != 1)
                throw plain::Error("the stock row was not written");
        }
    }

    plain::Lite c_;
    std::unique_ptr<plain::LiteStmt> claim_, header_, lines_, department_, read_, make_, write_;
};

using Reference = EitherReference<PgReference, LiteReference>;

// The whole document approved (its silent save included) and unapproved, each timed on its own;
// then the stored document's posting alone (the claim and PostStockTaking) approved and unapproved,
// and the same by the skilled reference: what the posting itself costs at this size, and its floor.
void BM_ApproveWhole(benchmark::State& state, db::Kind kind)
{
    StockTakingSet* set = setOf(state, kind);
    if (!set)
        return;
    Module m(*set);
    const inventory::StockTakingScope scope = inventory::MakeStockTakingScope(m.dm, "D1", "K1", "CBJJ");
    double approving = 0, unapproving = 0, posted[4] = {};
    // This process's CPU time beside the wall time: on a loaded machine the rest is waiting (for
    // a core, for the disk's flush, for the server).
    double approvingCpu = 0, unapprovingCpu = 0;
    int n = 0;
    for (auto _ : state) {
        const QString id = QStringLiteral("W%1").arg(n);
        auto d = newDocument(m.dm, id);
        inventory::GenerateFromPreparationList(*d, scope);
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        if (!d->Approve(nullptr).ok) {
            state.SkipWithError(("approval failed: " + m.answers.last).toStdString().c_str());
            return;
        }
        const auto approved = std::chrono::steady_clock::now();
        const std::clock_t cpuApproved = std::clock();
        GoodsDocument back(MakeDocumentContext(m.dm, nullptr), stockTaking(m.dm));
        back.Load(id);
        if (!back.Unapprove(nullptr).ok) {
            state.SkipWithError(("unapproval failed: " + m.answers.last).toStdString().c_str());
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        const std::clock_t cpuEnd = std::clock();
        approvingCpu += double(cpuApproved - cpuStart) / CLOCKS_PER_SEC;
        unapprovingCpu += double(cpuEnd - cpuApproved) / CLOCKS_PER_SEC;
        approving += std::chrono::duration<double>(approved - start).count();
        unapproving += std::chrono::duration<double>(end - approved).count();
        try {
            Reference reference(kind, set->conn.params());
            const auto timed = [](const auto& f) {
                const auto from = std::chrono::steady_clock::now();
                f();
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
            };
            posted[0] += timed([&] { post(set->conn, id, true); });
            posted[1] += timed([&] { post(set->conn, id, false); });
            posted[2] += timed([&] { reference.post(id, true); });
            posted[3] += timed([&] { reference.post(id, false); });
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        ++n;
    }
    state.counters["approve_s"] = approving / n;
    state.counters["unapprove_s"] = unapproving / n;
    state.counters["approve_cpu_s"] = approvingCpu / n;
    state.counters["unapprove_cpu_s"] = unapprovingCpu / n;
    state.counters["posting_approve_s"] = posted[0] / n;
    state.counters["posting_unapprove_s"] = posted[1] / n;
    state.counters["reference_approve_s"] = posted[2] / n;
    state.counters["reference_unapprove_s"] = posted[3] / n;
    state.counters["load"] = Alternating::loadAverage();
    // The set as it was made: the documents go, and on PostgreSQL the statistics follow, as a live
    // database's do. Otherwise one 100,000-line document among three steers the plans of the
    // benchmarks after this one (a stored statement's generic plan then scans every line).
    db::exec(set->conn, "delete from PDD_MX where ID like 'W%'");
    db::exec(set->conn, "delete from PDD_ZB where ID like 'W%'");
    if (kind == db::Kind::PostgreSQL)
        set->conn.execute(QStringLiteral("analyze PDD_MX"));
}

void BM_StockTakingSQLite(benchmark::State& s) { PostPair<PostingSet, Reference>(s, db::Kind::SQLite, post); }
void BM_StockTakingPostgreSQL(benchmark::State& s) { PostPair<PostingSet, Reference>(s, db::Kind::PostgreSQL, post); }
void BM_SameRowChangesSQLite(benchmark::State& s)
{
    SameRowChanges<PostingSet, Reference>(s, db::Kind::SQLite, post, PostingSet::projectDocument(200));
}
void BM_SameRowChangesPostgreSQL(benchmark::State& s)
{
    SameRowChanges<PostingSet, Reference>(s, db::Kind::PostgreSQL, post, PostingSet::projectDocument(200));
}
void sqliteSizes(benchmark::internal::Benchmark* b) { DocumentSizes(b, kSizes, true); }
void postgresSizes(benchmark::internal::Benchmark* b) { DocumentSizes(b, kSizes, false); }

void BM_ListSQLite(benchmark::State& s) { BM_OpenAndSaveList(s, db::Kind::SQLite); }
void BM_ListPostgreSQL(benchmark::State& s) { BM_OpenAndSaveList(s, db::Kind::PostgreSQL); }
void BM_FromListSQLite(benchmark::State& s) { BM_Generate(s, db::Kind::SQLite, true); }
void BM_FromListPostgreSQL(benchmark::State& s) { BM_Generate(s, db::Kind::PostgreSQL, true); }
void BM_FromStockSQLite(benchmark::State& s) { BM_Generate(s, db::Kind::SQLite, false); }
void BM_FromStockPostgreSQL(benchmark::State& s) { BM_Generate(s, db::Kind::PostgreSQL, false); }
void BM_WholeSQLite(benchmark::State& s) { BM_ApproveWhole(s, db::Kind::SQLite); }
void BM_WholePostgreSQL(benchmark::State& s) { BM_ApproveWhole(s, db::Kind::PostgreSQL); }

BENCHMARK(BM_ListSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ListPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FromListSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FromListPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FromStockSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FromStockPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WholeSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WholePostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SameRowChangesSQLite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameRowChangesPostgreSQL)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockTakingSQLite)->Apply(sqliteSizes)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_StockTakingPostgreSQL)->Apply(postgresSizes)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
