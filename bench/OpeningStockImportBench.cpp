// The opening stock's Excel import at size: a sheet of 100,000 lines (20,000 medicines, five
// batches each, in a department of two warehouses) read from its workbook, appended to the lines
// and completed by the opening stock window's import button, as the import dialog does it (its
// own steps: the workbook read and AppendSheetRows, whose shares the counters show). Goal: < 10 s
// on each kind.
// Run by hand: build/bin/bench_opening_stock_import (PostgreSQL through PHARMA_TEST_PG*);
// PHARMA_BENCH_ROWS sets another number of lines.
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "ImportDataForm.h"
#include "QC_KCDForm.h"
#include "base/Prompter.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

// Lines take their medicine by remainder and their batch by division with this number, so no pair
// of medicine and batch repeats in the sheet. With fewer lines than this, the later medicines get
// no line.
constexpr int kMedicines = 20000;

// The workbook's writer, the check after each import and the counter all call this, so the
// variable must keep its value for the whole run, or the check expects a count the sheet was not
// written with.
int lineCount()
{
    // An unset variable or one that is no number reads as 0, so it falls back to 100,000 just as
    // zero and negative values do.
    const int n = qEnvironmentVariableIntValue("PHARMA_BENCH_ROWS");
    return n > 0 ? n : 100000;
}

// Pads to six digits, so 42 gives Y000042. The drug table and the sheet both take their codes from
// here, which is what lets an imported line find its medicine.
QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 6, 10, QLatin1Char('0')); }

struct ImportSet : BenchDatabase {
    QString workbook;

    explicit ImportSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        // Cleared until the tables, the master data and the workbook all stand, so that every
        // early return leaves a set importSheet skips.
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        // One transaction holds all the inserts; on SQLite each of the 25,000 rows would otherwise
        // be a commit of its own.
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn, "insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('K1', '常温库', '常温', 'D1', 'T'), "
                       "('K2', '阴凉库', '阴凉', 'D1', 'T')");
        db::Query drug(conn, "insert into BM_YP (BM, MC, TM, GG, QY_FLAG, CB_FLAG, JG_FLAG, JJ, MJSL, CCTJ, HWBH) values "
                             "(:bm, :mc, :tm, '10片', 'T', :cb, 'F', 2.5, 10, :cctj, :hw)");
        db::Query shelf(conn, "insert into YP_HWBH (BMBM, CKBM, YPBM, HWBH) values ('D1', 'K1', :yp, :hw)");
        for (int m = 0; m < kMedicines; ++m) {
            // The remainders mix the kinds of medicine: number 7 gets CB_FLAG A, 常温, the code H7
            // and the 13-digit TM 6900000000007.
            drug.bind("bm", medicine(m))
                .bind("mc", QStringLiteral("药品%1").arg(m))
                .bind("tm", QStringLiteral("69%1").arg(m, 11, 10, QLatin1Char('0')))
                .bind("cb", m % 2 ? "A" : "M")
                .bind("cctj", m % 3 ? "常温" : "阴凉")
                .bind("hw", QStringLiteral("H%1").arg(m % 50))
                .exec();
            // Every fourth medicine, 5,000 in all, also has a row for K1. As m is a multiple of 4
            // here, the codes are only S0, S4, S8, S12 and S16.
            if (m % 4 == 0)
                shelf.bind("yp", medicine(m)).bind("hw", QStringLiteral("S%1").arg(m % 20)).exec();
        }
        t.commit();
        workbook = QDir(dir.path()).filePath("opening.xlsx");
        ok = writeWorkbook();
    }

    // 编码, 批号, 有效期至, 数量, 单价, 金额: a shop's stock list as a spreadsheet program keeps it.
    bool writeWorkbook() const
    {
        lxw_workbook_options options{};
        // In this mode the library writes a row out once the next one begins, so cells must come
        // in row order, as the loop below gives them.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(workbook.toUtf8().constData(), &options);
        if (!book)
            return false;
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        lxw_format* date = workbook_add_format(book);
        // A sheet stores a date as a plain day number; only this format marks the cell as a date.
        format_set_num_format(date, "yyyy-mm-dd");
        const char* titles[] = {"编码", "批号", "有效期至", "数量", "单价", "金额"};
        for (int c = 0; c < 6; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], nullptr);
        for (int r = 0; r < lineCount(); ++r) {
            const auto row = lxw_row_t(r + 1);
            // All medicines come once before the next batch starts: r = 20001 is Y000001 in batch
            // P1.
            worksheet_write_string(sheet, row, 0, medicine(r % kMedicines).toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 1, QStringLiteral("P%1").arg(r / kMedicines).toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, row, 2, 46568, date);  // 2027-06-30
            worksheet_write_number(sheet, row, 3, 10 + r % 7, nullptr);
            worksheet_write_number(sheet, row, 4, 2.5, nullptr);
            // Quantity times price, so the three columns agree: r = 3 gives 13 pieces at 2.5,
            // which is 32.5.
            worksheet_write_number(sheet, row, 5, 2.5 * (10 + r % 7), nullptr);
        }
        // Closing is what assembles the file, so a full disk, for one, shows up here; it also
        // frees the book and its formats.
        return workbook_close(book) == LXW_NO_ERROR;
    }
};

// No one answers: every box takes its default button.
class DefaultAnswers : public Prompter {
public:
    int showMessage(QWidget*, const QString& text, const QString&, unsigned flags) override
    {
        last = text;
        return DefaultButton(flags);
    }
    // The text of the latest box, which a failed import adds to its error.
    QString last;
};

void importSheet(benchmark::State& state, db::Kind kind)
{
    ImportSet& set = bench::shared<ImportSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    // Declared before dm, so the folder is removed only after dm is gone.
    QTemporaryDir folder;
    TFormDM dm(folder.path());
    dm.MainConnection.open(set.conn.params());
    dm.LoginName = dm.OperatorCode = QStringLiteral("admin");
    dm.OperatorName = QStringLiteral("管理员");
    dm.OperatorDept = QStringLiteral("D1");
    dm.MachineCode = QStringLiteral("01");
    dm.SessionDate = QDate(2024, 1, 1);
    DefaultAnswers answers;
    // answers is a local object, so the former prompter must be back in place before this function
    // returns.
    Prompter* before = installPrompter(&answers);

    // The import dialog's work without its window: read the sheet, append it through the mapping.
    const QList<masterdata::ImportField> fields = {
        {"YPBM", "药品编码"}, {"SCPH", "生产批号"}, {"YXQZ", "有效期至"}, {"SL", "数量"}, {"DJ", "单价"}, {"JE", "金额"}};
    QString failure;
    qint64 readMs = 0, appendMs = 0;  // the dialog's share: the sheet read, its rows appended
    Pickers::Register(QStringLiteral("TFormImportData"), [&](QWidget*, Pickers::Request& request) {
        // A local class cannot use the variables of the function around it, so the results go out
        // through pointers set below.
        struct Dialog : Pickers::Picker {
            Pickers::Request* request = nullptr;
            const QList<masterdata::ImportField>* fields = nullptr;
            QString workbook;
            QString* failure = nullptr;
            qint64* readMs = nullptr;
            qint64* appendMs = nullptr;
            bool Run() override
            {
                auto* grid = qobject_cast<DataGrid*>(request->args.value(QStringLiteral("Grid")).value<QObject*>());
                // restart() returns the time so far and begins again, which keeps reading and
                // appending apart.
                QElapsedTimer clock;
                clock.start();
                XlsxWorkbook book;
                XlsxTable sheet;
                if (!book.Open(workbook, *failure) || !book.ReadSheet(QStringLiteral("Sheet1"), sheet, *failure))
                    return false;
                *readMs += clock.restart();
                int position = 0;
                *failure = masterdata::AppendSheetRows(grid->model()->rowSet(), sheet, *fields, position);
                // The rows went into the row set beneath the model, so the model is told
                // afterwards; this counts as appending.
                grid->model()->refresh();
                *appendMs += clock.elapsed();
                return failure->isEmpty();
            }
        };
        auto d = std::make_unique<Dialog>();
        d->request = &request;
        d->fields = &fields;
        d->workbook = set.workbook;
        d->failure = &failure;
        d->readMs = &readMs;
        d->appendMs = &appendMs;
        return d;
    });

    {
        // The inner block destroys the window before its picker is unregistered and its connection
        // closed.
        purchasing::TFormQC_KCD w(nullptr, dm, false);
        int document = 0;
        for (auto _ : state) {
            state.PauseTiming();
            w.Edit_ID->setText(QStringLiteral("QC%1").arg(++document));
            w.Edit_IDExit();
            // Counted before the import, so the check below measures only what the import added.
            const int first = w.document().lines().count();
            state.ResumeTiming();
            w.tbImportClick();
            state.PauseTiming();
            if (!failure.isEmpty() || w.document().lines().count() != first + lineCount()) {
                state.SkipWithError(("not imported: " + failure + answers.last).toUtf8().constData());
                // SkipWithError does not leave the loop by itself. Breaking out, rather than
                // returning, still runs the clean-up below.
                break;
            }
            w.document().lines().CancelUpdates();
            state.ResumeTiming();
        }
        state.counters["lines"] = lineCount();
        // The sum over all iterations, which the counter divides by their number.
        state.counters["readMs"] = benchmark::Counter(double(readMs), benchmark::Counter::kAvgIterations);
        state.counters["appendMs"] = benchmark::Counter(double(appendMs), benchmark::Counter::kAvgIterations);
    }
    Pickers::Unregister(QStringLiteral("TFormImportData"));
    installPrompter(before);
    dm.MainConnection.close();
}

void BM_ImportSQLite(benchmark::State& s) { importSheet(s, db::Kind::SQLite); }
void BM_ImportPostgreSQL(benchmark::State& s) { importSheet(s, db::Kind::PostgreSQL); }

// Real time is measured because work done in a PostgreSQL server does not show in this process's
// CPU time.
BENCHMARK(BM_ImportSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
