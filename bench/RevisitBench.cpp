// The clinic re-visit's source on each kind: a patient's latest approved prescription among a
// chain's 1,000,000 prescriptions of 100,000 patients (goal < 20 ms, through CFD_ZB(BM, SH, RQ)).
// And the prescription-template picker over 100,000 templates (half personal, half shared) of
// 3 lines each in 500 categories: a category's page listed as a click on its node lists it
// (goal < 1 s, through CF_MBXX(mode, category_id, sn)), and the picker opened on its root, which
// lists every template of the mode.
// Run by hand: build/bin/bench_revisit (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "ClinicRevisit.h"

#include "TemplatePickers.h"

#include "catalogue/AccountSetBuilder.h"
#include "catalogue/Catalogue.h"
#include "session/DMForm.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// Ten prescriptions for each patient, as patient() wraps the row number round.
constexpr int Prescriptions = 1000000;
constexpr int Patients = 100000;

// The number wraps at Patients and is padded to six digits: 5 and 100005 both give K000005.
QString patient(int i) { return QStringLiteral("K%1").arg(i % Patients, 6, 10, QLatin1Char('0')); }

// Loads the prescriptions once in the constructor; ok tells the benchmark whether the data can be
// used.
struct RevisitSet : BenchDatabase {
    explicit RevisitSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        // Cleared until the load has finished, so an early return leaves the set marked as not
        // usable.
        ok = false;
        AccountSetBuilder b(conn, Catalogue::builtIn(), [](const QString&) { return false; });
        if (!b.CreateSystemTables())
            return;
        // One prescription a minute from here: the last, number 999,999, falls on 25 November 2025
        // at 18:39.
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
        db::Transaction t(conn);
        {
            // The inner block ends the statement's life before the commit.
            db::Query ins(conn, "INSERT INTO CFD_ZB (ID, RQ, BM, SH) VALUES (:id, :rq, :bm, :sh)");
            // SH is F when the row number divides by 3. A patient's newest row is 900000 + p, so
            // for p = 3 it carries F and the one before it, 800003, carries T: for a third of the
            // patients the newest row is not enough.
            for (int i = 0; i < Prescriptions; ++i)
                ins.bind("id", QStringLiteral("CF%1").arg(i, 10, 10, QLatin1Char('0')))
                    .bind("rq", start.addSecs(qint64(i) * 60))
                    .bind("bm", patient(i))
                    .bind("sh", i % 3 == 0 ? QStringLiteral("F") : QStringLiteral("T"))
                    .exec();
        }
        t.commit();
        // Gives the planner statistics on the rows just loaded. It has to follow the commit,
        // because PostgreSQL refuses VACUUM inside a transaction.
        conn.execute(kind == db::Kind::PostgreSQL ? "VACUUM ANALYZE" : "ANALYZE");
        ok = true;
    }
};

void latestApproved(benchmark::State& state, db::Kind kind)
{
    RevisitSet& d = bench::shared<RevisitSet>(kind);
    if (!d.ok) {
        // SkipWithError only marks the run and does not leave the function, so the return must
        // follow.
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    // Steps of 7919 share no factor with 100,000, so the lookups jump about the patients instead
    // of reading neighbours: first K007919, then K015838, and the thirteenth wraps to K002947.
    int n = 0;
    QString found;
    for (auto _ : state) {
        // As the window asks: the prescription being written is never its own source.
        found = clinic::LatestApprovedPrescription(d.conn, patient(++n * 7919), QStringLiteral("CF-NEW"));
        benchmark::DoNotOptimize(found);
    }
    // Tells only whether the last lookup found a prescription.
    state.counters["found"] = found.isEmpty() ? 0 : 1;
    state.counters["load"] = bench::Alternating::loadAverage();
}

// BENCHMARK registers a function that takes the state alone, so these wrappers fix the database
// kind.
void BM_LatestApprovedSQLite(benchmark::State& s) { latestApproved(s, db::Kind::SQLite); }
void BM_LatestApprovedPostgreSQL(benchmark::State& s) { latestApproved(s, db::Kind::PostgreSQL); }
constexpr int Templates = 100000;
// Templates divides evenly by this, which gives each category 200 templates.
constexpr int Categories = 500;

struct TemplateSet : BenchDatabase {
    explicit TemplateSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        // The window's row sets read the column types from the set's own catalogue.
        if (!BuildAccountSetTables(conn))
            return;
        db::Transaction t(conn);
        {
            // The categories of both modes at the root, the personal ones the operator's.
            db::Query ins(conn, "INSERT INTO CF_MBFL (id, sn, code, name, employee_id, pid, layer, mode, is_use) "
                                "VALUES (:id, :sn, :code, :name, :emp, '0', 0, :mode, 1)");
            // Even numbers become the 250 categories of mode 1 with an employee, odd ones the 250
            // of mode 2 with a null employee.
            for (int i = 0; i < Categories; ++i)
                ins.bind("id", QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')))
                    .bind("sn", i)
                    .bind("code", QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')))
                    .bind("name", QStringLiteral("类别%1").arg(i))
                    .bind("emp", i % 2 == 0 ? QStringLiteral("0000") : QString())
                    .bind("mode", i % 2 == 0 ? 1 : 2)
                    .exec();
        }
        {
            db::Query head(conn, "INSERT INTO CF_MBXX (id, sn, name, function, indication, source, mode, category_id, is_use) "
                                 "VALUES (:id, :sn, :name, '清热', '感冒', '经验方', :mode, :cat, 1)");
            db::Query line(conn, "INSERT INTO CF_MBMX (ID, XH, pid, YPBM, YPMC, YL, DW, YF, PCBM, TS, JL, ZL) "
                                 "VALUES (:id, :xh, :pid, :bm, '药品', 2, '粒', '口服', 'tid', 3, 10, 2)");
            for (int i = 0; i < Templates; ++i) {
                // Templates are dealt to the categories in turn, and sn counts them within a
                // category from 0 to 199. Template 1203 goes to category 203 with sn 2, and its
                // mode 2 comes from the category's parity, so it agrees with the category row
                // above.
                const int category = i % Categories;
                const QString id = QStringLiteral("T%1").arg(i, 8, 10, QLatin1Char('0'));
                head.bind("id", id)
                    .bind("sn", i / Categories)
                    .bind("name", QStringLiteral("模板%1").arg(i))
                    .bind("mode", category % 2 == 0 ? 1 : 2)
                    .bind("cat", QStringLiteral("C%1").arg(category, 5, 10, QLatin1Char('0')))
                    .exec();
                // The line's id is the template's fixed-width id plus one digit, so it stays
                // unique. Template 1203 gets T000012031 to T000012033 with medicines Y3610 to
                // Y3612.
                for (int x = 1; x <= 3; ++x)
                    line.bind("id", id + QString::number(x))
                        .bind("xh", x)
                        .bind("pid", id)
                        .bind("bm", QStringLiteral("Y%1").arg((i * 3 + x) % 5000))
                        .exec();
            }
        }
        t.commit();
        conn.execute(kind == db::Kind::PostgreSQL ? "VACUUM ANALYZE" : "ANALYZE");
        ok = true;
    }
};

TFormDM& dataModule(db::Connection& c)
{
    // Static objects are destroyed in reverse order, so the folder declared first outlives the
    // data module that was given its path.
    static QTemporaryDir folder;
    static TFormDM dm(folder.path());
    dm.LoginName = QStringLiteral("admin");
    // The same code as the employee of the mode 1 categories loaded by TemplateSet; the two must
    // change together.
    dm.OperatorCode = QStringLiteral("0000");
    if (!dm.MainConnection.isOpen())
        dm.MainConnection.open(c.params());
    return dm;
}

// The window is built before the loop, so the time covers changing the category and reading the
// list, not opening the picker.
void templatePage(benchmark::State& state, db::Kind kind)
{
    TemplateSet& d = bench::shared<TemplateSet>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    clinic::TFormMZ_ChoiceCFMB w(nullptr, dataModule(d.conn));
    QTreeWidgetItem* root = w.tv_lb->topLevelItem(0);
    // Two children are the least that work: Qt does not signal a change when the current item is
    // set again, so with a single child later iterations would list nothing new, and with none the
    // remainder below would divide by zero.
    if (!root || root->childCount() < 2) {
        state.SkipWithError("the category tree was not built");
        return;
    }
    // The first click goes to child 1, and child 0 comes up when the count wraps round. listed
    // keeps the last category's number of templates.
    int n = 0, listed = 0;
    for (auto _ : state) {
        // A click on another category's node.
        w.tv_lb->setCurrentItem(root->child(++n % root->childCount()));
        listed = w.templates().count();
    }
    state.counters["listed"] = listed;
    state.counters["load"] = bench::Alternating::loadAverage();
}

// The window is created and destroyed within each iteration, so both are timed, along with the
// data module's creation if this is its first use.
void pickerOpened(benchmark::State& state, db::Kind kind)
{
    TemplateSet& d = bench::shared<TemplateSet>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    int listed = 0;
    for (auto _ : state) {
        clinic::TFormMZ_ChoiceCFMB w(nullptr, dataModule(d.conn));
        listed = w.templates().count();
    }
    state.counters["listed"] = listed;
    state.counters["load"] = bench::Alternating::loadAverage();
}

void BM_TemplatePageSQLite(benchmark::State& s) { templatePage(s, db::Kind::SQLite); }
void BM_TemplatePagePostgreSQL(benchmark::State& s) { templatePage(s, db::Kind::PostgreSQL); }
void BM_TemplatePickerOpenedSQLite(benchmark::State& s) { pickerOpened(s, db::Kind::SQLite); }
void BM_TemplatePickerOpenedPostgreSQL(benchmark::State& s) { pickerOpened(s, db::Kind::PostgreSQL); }

// Each repetition calls the function anew, so n restarts at 0 and the same sequence of patients is
// asked; only the aggregates of the three are printed.
BENCHMARK(BM_LatestApprovedSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_LatestApprovedPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK(BM_TemplatePageSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_TemplatePagePostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
// An iteration here is a whole window, so a fixed count of three replaces the library's own search
// for one.
BENCHMARK(BM_TemplatePickerOpenedSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TemplatePickerOpenedPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
