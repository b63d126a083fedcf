// The medicine pickers' search on each kind (median of repeats): the medicine picker's page of 50
// and its count for a typed fragment under "简拼" and "全部", and the stock-aware picker's page
// over the stock rows. Medicines carry realistic texts (names, generic names, makers, barcodes,
// approval numbers) in a realistic spread (see names()). Run by hand: build/bin/bench_drug_search
// (PostgreSQL through PHARMA_TEST_PG*); PHARMA_BENCH_MEDICINES sets the number of medicines
// (100,000 by default), stock rows are one and a half times as many; PHARMA_BENCH_NO_SEARCH_INDEX
// measures a set without the search index, PHARMA_BENCH_SCAN_TWICE the page and the count read apart.
// In a kept PostgreSQL database (PHARMA_BENCH_PGDB) or SQLite file (PHARMA_BENCH_SQLITE_FILE) the set
// is made once and found again by later runs.
// The stock-aware picker runs call by call in turn with a hand-written reference in the plain C
// libraries: one statement for the page and its count (the matches by the search index once, the
// page's rows with their stock, the number of matches; "in stock" by the medicine's has-stock
// mark, as the picker reads it), which must find the same rows.
#include "catalogue/AccountSetBuilder.h"
#include "Alternating.h"
#include "BenchDatabase.h"
#include "PlainDb.h"
#include "MedicinePicking.h"
#include "lists/ListPaging.h"
#include "lists/Pinyin.h"
#include "db/RowSet.h"
#include "db/SearchIndex.h"
#include "db/StockMark.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The pickers' keys read at once for the text, or none (the page by the key index, a count beside).
int keysAtOnce(const QString& text)
{
    return qEnvironmentVariableIsSet("PHARMA_BENCH_SCAN_TWICE") ? 0 : SearchKeysAtOnce(text);
}

int medicineCount()
{
    const int n = qEnvironmentVariableIntValue("PHARMA_BENCH_MEDICINES");
    return n > 0 ? n : 100000;
}

// The medicines' names, drawn one by one. A real catalogue of 100,000 medicines holds thousands of
// products, a common one (阿莫西林) in some hundred rows, so that three typed initials find 0.1–0.5 %
// of the rows: a search must pick its few rows out of the whole table, where a handful of names
// repeated would let it stop after the first thousand rows. So: in 5 % of the rows one of the
// twenty common stems (0.25 % each), else one of 5,000 stems of two to four syllables drawn from
// the syllables of drug names, then a dosage form. "AMX" then finds 0.27 % of the rows, "AM" 1 %
// and "A" 13 %.
class Names {
public:
    explicit Names(QRandomGenerator& rng) : rng_(rng)
    {
        static const QString syllables = QStringLiteral(
            "阿莫西林头孢克肟布洛芬对乙酰氨基酚板蓝根连花清瘟复方甘草氯雷他定奥美拉唑奇霉素维生六味地黄藿香正气感冒灵"
            "蒙脱石硝苯平二甲双胍司匹银羟丙哌嗪沙星诺氟左舒必利尼胺酸钠钙锌铁丹参益母当归川芎桂枝茯苓白术金");
        for (int i = 0; i < 5000; ++i) {
            QString stem;
            for (int k = 2 + pick(3); k > 0; --k)
                stem += syllables[pick(int(syllables.size()))];
            stems_ << stem;
        }
    }
    QString next()
    {
        static const QStringList common{"阿莫西林", "头孢克肟", "布洛芬", "对乙酰氨基酚", "板蓝根", "连花清瘟", "复方甘草",
                                        "氯雷他定", "奥美拉唑", "阿奇霉素", "维生素C", "六味地黄", "藿香正气", "感冒灵",
                                        "蒙脱石", "硝苯地平", "二甲双胍", "阿司匹林", "银黄", "双黄连"};
        static const QStringList forms{"胶囊", "片", "颗粒", "口服液", "分散片", "缓释片", "注射液", "丸"};
        const QString& stem = pick(100) < 5 ? common[pick(int(common.size()))] : stems_[pick(int(stems_.size()))];
        return stem + forms[pick(int(forms.size()))];
    }

private:
    int pick(int n) { return int(rng_.bounded(qint64(n))); }
    QRandomGenerator& rng_;
    QStringList stems_;
};

struct Medicines : BenchDatabase {
    explicit Medicines(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        const int n = medicineCount();
        const bool indexed = !qEnvironmentVariableIsSet("PHARMA_BENCH_NO_SEARCH_INDEX");
        const QString keptFile = kind == db::Kind::SQLite ? qEnvironmentVariable("PHARMA_BENCH_SQLITE_FILE") : QString();
        if (!keptFile.isEmpty()) {
            db::ConnectParams p = conn.params();
            conn.close();
            p.file = keptFile;
            conn.open(p);
            kept = true;
            // A file without the finished mark is what an interrupted run left: made again.
            if (!db::scalar(conn, "SELECT 1 FROM sqlite_master WHERE name = 'bench_drug_search'").isValid()) {
                conn.close();
                QFile::remove(keptFile);
                conn.open(p);
            }
        }
        if (kept) {
            // A kept database holds a finished set of this kind, or is empty.
            const char* finished = kind == db::Kind::SQLite
                                       ? "SELECT 1 FROM sqlite_master WHERE name = 'bench_drug_search'"
                                       : "SELECT 1 FROM pg_tables WHERE tablename = 'bench_drug_search'";
            if (db::scalar(conn, finished).isValid()) {
                if (db::scalar(conn, "SELECT medicines FROM bench_drug_search").toInt() != n ||
                    db::scalar(conn, "SELECT indexed FROM bench_drug_search").toInt() != int(indexed))
                    qFatal("the kept database holds a set of another size or without the search index");
                // A set kept from before the has-stock mark gets it as the upgrade would give it.
                if (!db::HasStockMark(conn)) {
                    db::MakeStockMark(conn);
                    if (kind == db::Kind::PostgreSQL)
                        conn.execute("VACUUM ANALYZE BM_YP");
                }
                ok = true;
                return;
            }
        }
        QElapsedTimer made;
        made.start();
        AccountSetBuilder b(conn, Catalogue::builtIn(), [](const QString&) { return false; });
        if (!b.CreateSystemTables())
            return;
        // The search index is made over the rows afterwards, as the upgrade makes it for a set
        // that has them (quicker than keeping it current row by row).
        const db::SearchIndex& index = *db::SearchIndexOn(db::Name("BM_YP"));
        for (const QString& sql : db::DropSearchIndexSql(index, kind))
            conn.execute(sql);
        // So is the has-stock mark.
        db::DropStockMarkTriggers(conn);
        static const QStringList makers{"华北制药股份有限公司", "石药集团欧意药业有限公司", "哈药集团制药总厂",
                                        "修正药业集团股份有限公司", "云南白药集团股份有限公司", "广州白云山制药总厂"};
        QRandomGenerator rng(7);
        Names names(rng);
        db::Transaction t(conn);
        db::Query ins(conn,
                      "INSERT INTO BM_YP (BM, TM, MC, TYMC, GG, SCCJ, PZWH, JP, LB, QY_FLAG) "
                      "VALUES (:bm, :tm, :mc, :tymc, :gg, :sccj, :pzwh, :jp, :lb, 'T')");
        db::Query stock(conn, "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL) VALUES ('01', :ck, :yp, :ph, :rk, :sl)");
        for (int i = 0; i < n; ++i) {
            const QString name = names.next();
            const QString code = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
            ins.bind("bm", code)
                .bind("tm", QStringLiteral("69%1").arg(rng.bounded(100000000000LL), 11, 10, QLatin1Char('0')))
                .bind("mc", name)
                .bind("tymc", name)
                .bind("gg", QStringLiteral("%1mg*%2粒").arg(1 + rng.bounded(500)).arg(6 + rng.bounded(30)))
                .bind("sccj", makers[int(rng.bounded(qint64(makers.size())))])
                .bind("pzwh", QStringLiteral("国药准字H%1").arg(rng.bounded(100000000), 8, 10, QLatin1Char('0')))
                .bind("jp", PinyinInitials(name))
                .bind("lb", QStringLiteral("01%1").arg(rng.bounded(20), 2, 10, QLatin1Char('0')))
                .exec();
            // One and a half stock rows a medicine on average, over two warehouses.
            for (int k = 0; k < 1 + int(i % 2 == 0); ++k)
                stock.bind("ck", QStringLiteral("0%1").arg(k + 1))
                    .bind("yp", code)
                    .bind("ph", QStringLiteral("P%1").arg(i))
                    .bind("rk", QStringLiteral("R%1").arg(i))
                    .bind("sl", double(rng.bounded(50)))
                    .exec();
        }
        t.commit();
        if (indexed)
            for (const QString& sql : db::CreateSearchIndexSql(index, kind))
                conn.execute(sql);
        db::MakeStockMark(conn);
        if (kind == db::Kind::PostgreSQL) {
            // Vacuumed as well, as a settled set is: the stock test then reads the stock index alone,
            // whether or not the server's own vacuum came between the load and the run.
            conn.execute("VACUUM ANALYZE BM_YP");
            conn.execute("VACUUM ANALYZE KC_KCDTB");
        }
        std::fprintf(stderr, "%d medicines made in %.1f s\n", n, double(made.elapsed()) / 1000);
        if (kept)
            conn.execute(QStringLiteral("CREATE TABLE bench_drug_search AS SELECT %1 AS medicines, %2 AS indexed")
                             .arg(n)
                             .arg(int(indexed)));
        ok = true;
    }
};

Medicines* open(benchmark::State& state, db::Kind kind)
{
    Medicines& m = bench::shared<Medicines>(kind);
    if (!m.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    return &m;
}

// The medicine picker's first page of 50 and its count, as the window opens them.
void pickerPage(benchmark::State& state, db::Kind kind, const QString& caption, const QString& text)
{
    Medicines* m = open(state, kind);
    if (!m)
        return;
    masterdata::MedicineListOptions o;
    o.searchCaption = caption;
    o.searchText = text;
    const SqlFilter where = masterdata::MedicineListCondition(m->conn.dialect(), o);
    int pages = 0, records = 0;
    for (auto _ : state) {
        RowSet rows(m->conn);
        OpenPagedQuery(rows, db::Name("BM_YP"), db::Name("BM"), masterdata::MedicinePickerColumns().join(u','), where, 50,
                       1, pages, records, keysAtOnce(text));
        benchmark::DoNotOptimize(records);
    }
    state.counters["rows"] = records;
}

// The reference's page: the medicines' columns and their stock as text, and the number of matches.
struct PlainPage {
    std::vector<std::vector<std::string>> rows;
    int codeColumn = -1;  // BM's place in a row
    long long matches = 0;
};

// The stock-aware picker's page by hand: department 01, initials containing the text, enabled
// medicines with available stock, in code order.
class PlainStockPage {
public:
    explicit PlainStockPage(const db::ConnectParams& p)
    {
        if (p.kind == db::Kind::PostgreSQL) {
            pg_ = std::make_unique<plain::Pg>(p);
            // The search side table finds the medicines whose initials hold the text.
            pg_->prepare("page",
                         "WITH M AS MATERIALIZED (SELECT Y.BM FROM BM_YP Y WHERE Y.BM IN (SELECT BM FROM SEARCH_BM_YP "
                         "WHERE JP COLLATE \"C\" ILIKE $2) AND Y.JP COLLATE \"C\" ILIKE $2 AND Y.QY_FLAG='T' AND strpos(Y.KCBJ, chr(30) || $1 || chr(31)) > 0), P AS (SELECT BM FROM M ORDER BY BM LIMIT 50) "
                         "SELECT Y.*, (SELECT SUM(K.KYSL) FROM KC_KCDTB K WHERE K.YPBM=Y.BM AND K.BMBM=$1 AND K.KYSL>0) "
                         "AS SL, (SELECT count(*) FROM M) AS matches FROM P JOIN BM_YP Y ON Y.BM=P.BM ORDER BY Y.BM");
        } else {
            lite_ = std::make_unique<plain::Lite>(p);
            // The search index finds the rows whose initials hold the text (its trigrams; shorter
            // texts read the rows).
            page_ = lite_->prepare(
                "WITH M AS MATERIALIZED (SELECT Y.BM FROM BM_YP Y WHERE Y.rowid IN (SELECT rowid FROM SEARCH_BM_YP "
                "WHERE SEARCH_BM_YP MATCH ?3) AND Y.JP LIKE ?2 ESCAPE '\\' AND Y.QY_FLAG='T' AND "
                "instr(Y.KCBJ, char(30) || ?1 || char(31)) > 0), P AS (SELECT BM FROM M ORDER BY BM LIMIT 50) "
                "SELECT Y.*, (SELECT SUM(K.KYSL) FROM KC_KCDTB K WHERE K.YPBM=Y.BM AND K.BMBM=?1 AND K.KYSL>0) AS SL, "
                "(SELECT count(*) FROM M) AS matches FROM P JOIN BM_YP Y ON Y.BM=P.BM ORDER BY Y.BM");
        }
    }
    ~PlainStockPage() { page_.reset(); }  // finalized before its connection closes

    // The text is plain letters (no wildcard, no quote), three or more of them.
    PlainPage open(const std::string& text)
    {
        PlainPage out;
        const std::string like = "%" + text + "%";
        if (pg_) {
            const plain::PgResult r = pg_->exec("page", {"01", like.c_str()});
            const int columns = r.columns();
            for (int c = 0; c < columns; ++c)
                if (std::string_view(r.name(c)) == "bm")
                    out.codeColumn = c;
            for (int i = 0; i < r.rows(); ++i) {
                std::vector<std::string> row(static_cast<size_t>(columns - 1));
                for (int c = 0; c + 1 < columns; ++c)
                    row[size_t(c)].assign(r.text(i, c), size_t(r.length(i, c)));
                out.rows.push_back(std::move(row));
                out.matches = r.integer(i, columns - 1);
            }
            return out;
        }
        const std::string match = "{JP} : \"" + text + "\"";
        page_->bind(1, "01").bind(2, like).bind(3, match);
        const int columns = page_->columns();
        for (int c = 0; c < columns; ++c)
            if (QString::fromUtf8(page_->name(c)).compare(QLatin1String("BM"), Qt::CaseInsensitive) == 0)
                out.codeColumn = c;
        while (page_->step()) {
            std::vector<std::string> row(static_cast<size_t>(columns - 1));
            for (int c = 0; c + 1 < columns; ++c)
                row[size_t(c)] = page_->text(c);
            out.rows.push_back(std::move(row));
            out.matches = page_->integer(columns - 1);
        }
        page_->reset();
        return out;
    }

private:
    std::unique_ptr<plain::Pg> pg_;
    std::unique_ptr<plain::Lite> lite_;
    std::unique_ptr<plain::LiteStmt> page_;
};

// The stock-aware picker's first page of 50 and its count for a sale, in turn with the reference.
void stockPage(benchmark::State& state, db::Kind kind, const QString& text)
{
    Medicines* m = open(state, kind);
    if (!m)
        return;
    masterdata::StockListOptions o;
    o.dept = QStringLiteral("01");
    o.docKind = QStringLiteral("XSD");
    o.searchCaption = QStringLiteral("简拼");
    o.searchText = text;
    int pages = 0, records = 0;
    PlainStockPage reference(m->conn.params());
    bench::Alternating timing;
    QStringList projectCodes;
    std::vector<std::string> referenceCodes;
    long long matches = 0;
    for (auto _ : state) {
        timing.project([&] {
            RowSet rows(m->conn);
            masterdata::OpenStockPage(rows, o, 50, 1, pages, records, keysAtOnce(text));
            benchmark::DoNotOptimize(records);
            projectCodes.clear();
            for (int r = 0; r < rows.count(); ++r)
                projectCodes << rows.value(r, QStringLiteral("BM")).toString();
        });
        timing.reference([&] {
            const PlainPage page = reference.open(text.toStdString());
            matches = page.matches;
            referenceCodes.clear();
            for (const auto& row : page.rows)
                referenceCodes.push_back(row.at(size_t(page.codeColumn)));
        });
    }
    bool same = matches == records && qsizetype(referenceCodes.size()) == projectCodes.size();
    for (qsizetype i = 0; same && i < projectCodes.size(); ++i)
        same = projectCodes[i].toStdString() == referenceCodes[size_t(i)];
    if (!same) {
        state.SkipWithError("the reference found other rows than the picker");
        return;
    }
    timing.report(state);
    state.counters["rows"] = records;
}

void BM_PickerInitials3SQLite(benchmark::State& s) { pickerPage(s, db::Kind::SQLite, QStringLiteral("简拼"), "AMX"); }
void BM_PickerInitials3PostgreSQL(benchmark::State& s) { pickerPage(s, db::Kind::PostgreSQL, QStringLiteral("简拼"), "AMX"); }
void BM_PickerAll3SQLite(benchmark::State& s) { pickerPage(s, db::Kind::SQLite, QStringLiteral("全部"), "AMX"); }
void BM_PickerAll3PostgreSQL(benchmark::State& s) { pickerPage(s, db::Kind::PostgreSQL, QStringLiteral("全部"), "AMX"); }
void BM_PickerAll2SQLite(benchmark::State& s) { pickerPage(s, db::Kind::SQLite, QStringLiteral("全部"), "AM"); }
void BM_PickerAll2PostgreSQL(benchmark::State& s) { pickerPage(s, db::Kind::PostgreSQL, QStringLiteral("全部"), "AM"); }
void BM_PickerInitials2SQLite(benchmark::State& s) { pickerPage(s, db::Kind::SQLite, QStringLiteral("简拼"), "AM"); }
void BM_PickerInitials2PostgreSQL(benchmark::State& s) { pickerPage(s, db::Kind::PostgreSQL, QStringLiteral("简拼"), "AM"); }
void BM_PickerInitials1SQLite(benchmark::State& s) { pickerPage(s, db::Kind::SQLite, QStringLiteral("简拼"), "A"); }
void BM_PickerInitials1PostgreSQL(benchmark::State& s) { pickerPage(s, db::Kind::PostgreSQL, QStringLiteral("简拼"), "A"); }
void BM_StockPickerSQLite(benchmark::State& s) { stockPage(s, db::Kind::SQLite, "AMX"); }
void BM_StockPickerPostgreSQL(benchmark::State& s) { stockPage(s, db::Kind::PostgreSQL, "AMX"); }

#define PICKER_BENCH(f) BENCHMARK(f)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true)
PICKER_BENCH(BM_PickerInitials3SQLite);
PICKER_BENCH(BM_PickerInitials3PostgreSQL);
PICKER_BENCH(BM_PickerAll3SQLite);
PICKER_BENCH(BM_PickerAll3PostgreSQL);
PICKER_BENCH(BM_PickerAll2SQLite);
PICKER_BENCH(BM_PickerAll2PostgreSQL);
PICKER_BENCH(BM_PickerInitials2SQLite);
PICKER_BENCH(BM_PickerInitials2PostgreSQL);
PICKER_BENCH(BM_PickerInitials1SQLite);
PICKER_BENCH(BM_PickerInitials1PostgreSQL);
PICKER_BENCH(BM_StockPickerSQLite);
PICKER_BENCH(BM_StockPickerPostgreSQL);

}  // namespace
