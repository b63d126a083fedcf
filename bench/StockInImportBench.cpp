// The stock-in's 导入[&I] at a delivery sheet's size: 10,000 lines over 5,000 medicines (of 20,000),
// read from the workbook, appended through the mapping as the import dialog does it, then completed
// by the stock-in window from the medicine master (by barcode with a quantity only, by code with a
// price, with amount and tax, with packages and pieces) and totalled. The counters show the
// dialog's share (sheet read, rows appended). Goal: < 2 s on each kind.
// Run by hand: build/bin/bench_stock_in_import (PostgreSQL through PHARMA_TEST_PG*);
// PHARMA_BENCH_ROWS sets another number of lines.
#include "Alternating.h"
#include "BenchAccountSet.h"
#include "BenchDatabase.h"
#include "CG_RKDForm.h"
#include "ImportDataForm.h"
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

// Doubles as the modulus in writeWorkbook, so a medicine number drawn there has a row in BM_YP.
constexpr int kMedicines = 20000;
constexpr int kOnSheet = 5000;  // the sheet's medicines, each twice at the default size

int lineCount()
{
    // An unset, non-numeric, zero or negative value gives 10,000. The workbook is written with
    // this count and importSheet checks against it again, so it has to stay the same for the whole
    // run.
    const int n = qEnvironmentVariableIntValue("PHARMA_BENCH_ROWS");
    return n > 0 ? n : 10000;
}

// Medicine 42 becomes Y000042. The inserts and the sheet both build codes here, which is what lets
// a sheet line match its master row.
QString medicine(int m) { return QStringLiteral("Y%1").arg(m, 6, 10, QLatin1Char('0')); }
// Thirteen digits: medicine 42 becomes 6900000000042.
QString barcode(int m) { return QStringLiteral("69%1").arg(m, 11, 10, QLatin1Char('0')); }

// An account set with one department, two warehouses, one supplier and the medicine master, plus
// the delivery workbook made to match it. ok turns true only when both the tables and the workbook
// are finished.
struct ImportSet : BenchDatabase {
    QString workbook;

    explicit ImportSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        // The base left ok true once connected. Clearing it makes an early return below count as a
        // failed set, which importSheet skips.
        ok = false;
        if (!BuildAccountSetTables(conn))
            return;
        // One transaction keeps SQLite from committing each of the many inserts by itself. It must
        // be committed before importSheet runs, which reads the data through a second connection.
        db::Transaction t(conn);
        db::exec(conn, "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '采购部', '*', 0, '自营', 'T')");
        db::exec(conn, "insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('K1', '常温库', '常温', 'D1', 'T'), "
                       "('K2', '阴凉库', '阴凉', 'D1', 'T')");
        db::exec(conn, "insert into BM_WLDW (BM, MC, JP, DH, DWLX, QY_FLAG, LLBM, LLR, JYFW, YUFYE, YINFYE, YINSYE) values "
                       "('G1', '甲供货商', 'JGHS', '', 1, 'T', '', '', '', 0, 0, 0)");
        // Prepared once and bound again for each medicine. The remainders below vary the cases:
        // medicine 60 gets cost flag M, GZJ 2.2, storage 阴凉 (that of warehouse K2) and location
        // H10, while medicine 61 gets A, 0, 常温 and H11.
        db::Query drug(conn, "insert into BM_YP (BM, MC, TM, GG, JLDW, QY_FLAG, CB_FLAG, JG_FLAG, JJ, GZJ, RT, MJSL, CCTJ, "
                             "HWBH, LB, PFJ, LSJ, HYJ) values (:bm, :mc, :tm, '10片', '盒', 'T', :cb, 'F', 2.5, :gzj, 13, "
                             "10, :cctj, :hw, '01', 3, 4, 3.5)");
        db::Query shelf(conn, "insert into YP_HWBH (BMBM, CKBM, YPBM, HWBH) values ('D1', 'K1', :yp, :hw)");
        for (int m = 0; m < kMedicines; ++m) {
            drug.bind("bm", medicine(m))
                .bind("mc", QStringLiteral("药品%1").arg(m))
                .bind("tm", barcode(m))
                .bind("cb", m % 2 ? "A" : "M")
                .bind("gzj", m % 5 ? 0.0 : 2.2)
                .bind("cctj", m % 3 ? "常温" : "阴凉")
                .bind("hw", QStringLiteral("H%1").arg(m % 50))
                .exec();
            // Every fourth medicine also has a location of its own in K1, differing from the
            // master's: medicine 24 has H24 in BM_YP and S4 here.
            if (m % 4 == 0)
                shelf.bind("yp", medicine(m)).bind("hw", QStringLiteral("S%1").arg(m % 20)).exec();
        }
        t.commit();
        workbook = QDir(dir.path()).filePath("delivery.xlsx");
        ok = writeWorkbook();
    }

    // 编码, 条码, 批号, 有效期至, 数量, 件数, 散数, 单价, 金额, 税额: a supplier's delivery sheet, whose
    // lines carry what the supplier filled in (four kinds in turn).
    bool writeWorkbook() const
    {
        lxw_workbook_options options{};
        // Rows go to disk as soon as the next one starts, so the cells must be written row by row
        // in rising order; an earlier row can't be reached again.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(workbook.toUtf8().constData(), &options);
        if (!book)
            return false;
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        // A sheet stores a date as a plain day number; only this format marks the expiry column as
        // a date.
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "yyyy-mm-dd");
        const char* titles[] = {"编码", "条码", "批号", "有效期至", "数量", "件数", "散数", "单价", "金额", "税额"};
        // Titles take row 0, so line r goes to row r + 1. The column numbers used below are
        // positions in this array.
        for (int c = 0; c < 10; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], nullptr);
        const auto string = [&](lxw_row_t row, int col, const QString& s) {
            worksheet_write_string(sheet, row, lxw_col_t(col), s.toUtf8().constData(), nullptr);
        };
        const auto number = [&](lxw_row_t row, int col, double v) { worksheet_write_number(sheet, row, lxw_col_t(col), v, nullptr); };
        for (int r = 0; r < lineCount(); ++r) {
            const auto row = lxw_row_t(r + 1);
            const int m = (r * 4 + r / kOnSheet) % kMedicines;  // every fourth medicine, twice over
            const double sl = 10 + r % 7;
            // A line has either the barcode or the code, never both, so a quarter of the lines can
            // be matched by barcode alone.
            if (r % 4 == 0)
                string(row, 1, barcode(m));
            else
                string(row, 0, medicine(m));
            string(row, 2, QStringLiteral("P%1").arg(r % 97));
            worksheet_write_number(sheet, row, 3, 46568, date);  // 2027-06-30
            switch (r % 4) {
            case 0:  // barcode and quantity
                number(row, 4, sl);
                break;
            case 1:  // quantity and price
                number(row, 4, sl);
                number(row, 7, 2.4);
                break;
            case 2:  // amount and tax as invoiced
                number(row, 4, sl);
                number(row, 7, 2.4);
                number(row, 8, 2.4 * sl);
                number(row, 9, 0.31 * sl);
                break;
            default:  // packages and pieces
                number(row, 5, 1 + r % 3);
                number(row, 6, r % 10);
                number(row, 7, 2.4);
                break;
            }
        }
        // Closing is what assembles the file and frees the book, so a full disk or a bad path
        // shows up here.
        return workbook_close(book) == LXW_NO_ERROR;
    }
};

// No one answers: every box takes its default button.
class DefaultAnswers : public Prompter {
public:
    int showMessage(QWidget*, const QString& text, const QString&, unsigned flags) override
    {
        // Kept so that a failed import can report what the window last said.
        last = text;
        return DefaultButton(flags);
    }
    QString last;
};

// Times the window's import click alone. The prompter and the picker are put in place before the
// window exists and taken away after it is gone, since both refer to locals of this function.
void importSheet(benchmark::State& state, db::Kind kind)
{
    ImportSet& set = bench::shared<ImportSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    QTemporaryDir folder;
    TFormDM dm(folder.path());
    // The window works on its own connection to the same database, not on the set's.
    dm.MainConnection.open(set.conn.params());
    dm.LoginName = dm.OperatorCode = QStringLiteral("admin");
    dm.OperatorName = QStringLiteral("管理员");
    // D1 here and G1 below must be codes that ImportSet inserted.
    dm.OperatorDept = QStringLiteral("D1");
    dm.MachineCode = QStringLiteral("01");
    dm.SessionDate = QDate(2024, 1, 1);
    dm.Settings.DEFAULT_GHS = QStringLiteral("G1");
    dm.Settings.RT = 13;
    DefaultAnswers answers;
    Prompter* before = installPrompter(&answers);

    // The import dialog's work without its window: read the sheet, append it through the mapping.
    const QList<masterdata::ImportField> fields = {
        {"YPBM", "药品编码"}, {"YPTM", "条码"}, {"SCPH", "生产批号"}, {"YXQZ", "有效期至"}, {"SL", "数量"},
        {"JS", "件数"},       {"SS", "散数"},   {"DJ", "单价"},     {"JE", "金额"},     {"SE", "税额"}};
    QString failure;
    // Summed over all iterations; the counters at the end divide them.
    qint64 readMs = 0, appendMs = 0;
    Pickers::Register(QStringLiteral("TFormImportData"), [&](QWidget*, Pickers::Request& request) {
        // A local struct can't use the enclosing function's variables, so everything it needs is
        // handed over as pointers.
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
                QElapsedTimer clock;
                clock.start();
                XlsxWorkbook book;
                XlsxTable sheet;
                // The second call is skipped when the first fails, so failure keeps the text of
                // the step that went wrong. A failed read adds to neither time.
                if (!book.Open(workbook, *failure) || !book.ReadSheet(QStringLiteral("Sheet1"), sheet, *failure))
                    return false;
                *readMs += clock.restart();
                int position = 0;
                *failure = masterdata::AppendSheetRows(grid->model()->rowSet(), sheet, *fields, position);
                // Inside the append time, as the user would wait for it too.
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
        // The inner block destroys the window before its picker, prompter and connection go.
        purchasing::TFormCG_RKD w(nullptr, dm, false);
        int document = 0;
        for (auto _ : state) {
            state.PauseTiming();
            w.Edit_ID->setText(QStringLiteral("RK%1").arg(++document));
            // Setting the text doesn't move the focus, so the exit handler is called by hand. Each
            // pass uses a new number: RK1, RK2, RK3.
            w.Edit_IDExit();
            RowSet& lines = w.document().lines();
            // Lines already there are left out of the checks, which start at this row.
            const int first = lines.count();
            state.ResumeTiming();
            w.tbImportClick();
            state.PauseTiming();
            // Every line completed: named from the master, in a warehouse, with an amount.
            QString wrong;
            if (!failure.isEmpty() || lines.count() != first + lineCount())
                wrong = "not imported: " + failure + answers.last;
            // Stops at the first bad line, and does not run at all if the import itself failed.
            for (int r = first; wrong.isEmpty() && r < lines.count(); ++r)
                if (lines.value(r, "YPMC").toString().isEmpty() || lines.value(r, "CKBM").toString().isEmpty() ||
                    lines.value(r, "JE").toDouble() <= 0)
                    wrong = QStringLiteral("line %1 not completed").arg(r);
            if (wrong.isEmpty() && w.document().headerValue("ZJE").toDouble() <= 0)
                wrong = QStringLiteral("no totals");
            if (!wrong.isEmpty()) {
                // This only marks the run as failed; the loop has to be left explicitly.
                state.SkipWithError(wrong.toUtf8().constData());
                break;
            }
            lines.CancelUpdates();
            // The timer must be running when the pass ends, because the next one begins by pausing
            // it.
            state.ResumeTiming();
        }
        state.counters["lines"] = lineCount();
        // Divided by the number of iterations, so it shows milliseconds per import: 900 over three
        // passes reads as 300.
        state.counters["readMs"] = benchmark::Counter(double(readMs), benchmark::Counter::kAvgIterations);
        state.counters["appendMs"] = benchmark::Counter(double(appendMs), benchmark::Counter::kAvgIterations);
        state.counters["load"] = bench::Alternating::loadAverage();
    }
    Pickers::Unregister(QStringLiteral("TFormImportData"));
    // answers dies with this function, so the earlier prompter has to be back before it returns.
    installPrompter(before);
    dm.MainConnection.close();
}

void BM_ImportSQLite(benchmark::State& s) { importSheet(s, db::Kind::SQLite); }
void BM_ImportPostgreSQL(benchmark::State& s) { importSheet(s, db::Kind::PostgreSQL); }

// Real time includes the waiting for the database server, whose work is not in this process's CPU
// time. The fixed count keeps the number of imports the same on both kinds.
BENCHMARK(BM_ImportSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
