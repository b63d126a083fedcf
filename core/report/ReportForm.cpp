/*
 * Shows a report's result in a grid with its buttons and footers, and prints, exports or charts
 * it. The rows sit in table_, and model_ presents them to the grid, either as a plain RowSetModel
 * or as a PagedResultModel that pulls further pages from pages_. pages_ is set just while the
 * result is paged, and showTable, Export and WriteExport branch on it. The model refers to both
 * the table and the source, so each swap puts the new model in the grid first, then drops the old
 * model, then the source it read. TReportForm and TReportDialog wrap the same view as a child form
 * and as a dialog.
 */
#include "report/ReportForm.h"

#include "session/DMForm.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "ui/ChartForm.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QPushButton* toolButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog a push button is otherwise an auto default, and Enter in an input box could
    // press it.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TReportView::TReportView(QWidget* parent, TFormDM& dm)
    : QWidget(parent), dm_(dm), table_(std::make_unique<ResultTable>(dm.MainConnection))
{
    btRun = toolButton(this, QStringLiteral("汇总[&H]"), "btRun");
    btPrint = toolButton(this, QStringLiteral("打印[&P]"), "btPrint");
    btExport = toolButton(this, QStringLiteral("导出[&O]"), "btExport");
    btExit = toolButton(this, QStringLiteral("退出[&E]"), "btExit");
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGridEh1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new QHBoxLayout;
    for (QPushButton* b : {btRun, btPrint, btExport, btExit})
        toolbar_->addWidget(b);
    toolbar_->addStretch();
    boxes = new QHBoxLayout;
    layout->addLayout(toolbar_);
    layout->addLayout(boxes);
    layout->addWidget(grid, 1);

    // run, like exit below, is looked up at the click, so the owner may set it after construction;
    // unset, the button does nothing.
    connect(btRun, &QPushButton::clicked, this, [this] {
        if (run)
            run();
    });
    connect(btPrint, &QPushButton::clicked, this, &TReportView::Print);
    connect(btExport, &QPushButton::clicked, this, &TReportView::Export);
    connect(btExit, &QPushButton::clicked, this, [this] {
        if (exit)
            exit();
    });
}

// Members are destroyed before QWidget deletes its children, so left to Qt the grid would outlive
// model_ and table_.
TReportView::~TReportView()
{
    // The grid lets go of the model before the model and its rows go.
    delete grid;
}

void TReportView::addButton(QPushButton* button, QPushButton* before)
{
    button->setParent(this);
    button->setAutoDefault(false);
    // Without a button to stand before, the new one goes just ahead of btExit, which so stays
    // last.
    toolbar_->insertWidget(toolbar_->indexOf(before ? before : btExit), button);
}

void TReportView::addBox(const QString& label, QWidget* box)
{
    boxes->addWidget(new QLabel(label, this));
    boxes->addWidget(box);
}

void TReportView::setModel(std::unique_ptr<RowSetModel> model)
{
    // The grid takes the new model while the old one is still alive; the assignment to model_ then
    // destroys the old one, which nothing shows any more. The column layout is applied last, to a
    // grid that already has its model.
    grid->setModel(model.get());
    model_ = std::move(model);
    table_->ApplyTo(*grid, dm_, layoutKey);
    grid->setFooterVisible(true);
}

void TReportView::showTable()
{
    // A plain model over the same table stays, and just has to notice the changed rows. After a
    // paged result, or the first time, a new plain model is needed.
    if (model_ && !pages_) {
        model_->refresh();
        grid->refreshFooter();
        return;
    }
    // The paged model goes before the result it reads.
    setModel(std::make_unique<RowSetModel>(table_->rows()));
    pages_.reset();
}

void TReportView::ResetColumns(const QList<ResultColumn>& columns)
{
    table_->ResetColumns(columns);
    // A new model over the new columns; the result the old one read goes after it.
    setModel(std::make_unique<RowSetModel>(table_->rows()));
    pages_.reset();
}

void TReportView::showPaged(const PagedQuery& query)
{
    auto result = std::make_unique<PagedResult>(dm_.MainConnection, query);
    // Runs before the view is touched, so if the statement fails with an exception the previous
    // result stays on show.
    result->Open();
    QVariantMap totals;
    for (const db::Name& t : query.totals)
        totals.insert(t.text(), result->total(t.text()));
    showPages(std::move(result), totals);
}

void TReportView::showPages(std::unique_ptr<PageSource> source, const QVariantMap& footers)
{
    // The model keeps a reference to the source object itself, which stays where it is when its
    // unique_ptr moves into pages_.
    auto model = std::make_unique<PagedResultModel>(*table_, *source);
    PagedResultModel* paged = model.get();
    setModel(std::move(model));
    pages_ = std::move(source);  // after the model that read the previous one is gone
    // Reads the first page, and clears whatever rows the table held from the result before. The
    // raw pointer is needed because model was moved away.
    paged->Reload();
    setFooters(footers);
}

void TReportView::showLastPage()
{
    // With a plain model or none the cast gives null and nothing happens.
    if (auto* paged = dynamic_cast<PagedResultModel*>(model_.get()))
        paged->ShowLast();
}

void TReportView::setFooters(const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Values for fields the grid does not show are skipped, and columns not named in values
        // keep the footer they had.
        const int i = grid->columnOf(it.key());
        if (i < 0)
            continue;
        GridColumn& g = grid->columns()[i];
        const QVariant& v = it.value();
        const ResultColumn* r = table_->column(it.key());
        // Three cases: a number is formatted, a text in a numeric column is parsed first, and
        // anything else is shown as its own text. With two places "1234.5" becomes 1234.50; a text
        // that does not parse leaves number false and appears unchanged.
        bool number = report::IsNumberValue(v);
        double x = v.toDouble();
        if (!number && r && r->type == QLatin1String("numeric") && !v.isNull())
            x = v.toString().toDouble(&number);  // a sum the driver hands over as text
        const int places = g.decimals >= 0 ? g.decimals : 2;
        // Adding 0.0 turns a rounded negative zero into plain zero, so the footer does not read
        // -0.00.
        g.footer = number ? QString::number(RoundShown(x, places) + 0.0, 'f', places) : v.toString();
    }
    grid->applyColumns();
}

QString TReportView::printTitle() const
{
    if (!printOptions.Title.isEmpty())
        return printOptions.Title;
    return window() ? window()->windowTitle() : QString();
}

QList<TablePrintColumn> TReportView::printColumns() const
{
    QList<TablePrintColumn> out;
    if (!model_)
        return out;
    for (const TablePrintColumn& c : TablePrintColumns(*grid)) {
        // c.column is a position in the model's row set, so the field name is looked up there and
        // then in the table. A column the table does not know is kept; one it knows must pass the
        // HideCost setting.
        const ResultColumn* r = table_->column(model_->rowSet().columns()[c.column].name);
        if (!r || ResultTable::Visible(*r, dm_.Settings.HideCost))
            out << c;
    }
    return out;
}

bool TReportView::Print()
{
    if (!model_)
        return false;
    // A print shows every row: a paged result is read from its first row to its end first.
    if (auto* paged = dynamic_cast<PagedResultModel*>(model_.get()); paged && !paged->fromFirst())
        paged->Reload();
    // The rows are fetched into the grid's own table, so the whole result is held from here on,
    // after the print as well.
    while (model_->canFetchMore({}))
        model_->fetchMore({});
    const QList<TablePrintColumn> columns = printColumns();
    TablePrintOptions options = printOptions;
    options.Title = printTitle();
    // A stored format for printKey is used when the lookup gives a file name; otherwise the plain
    // preview at the end is shown. The result is true just when PrintWithFormat succeeds and the
    // format is not a preview.
    if (!printKey.isEmpty()) {
        const PrintFormats::Lookup format =
            PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Report, printKey);
        if (!format.fileName.isEmpty()) {
            report::ReportData data;
            data.datasets.insert(QStringLiteral("DATA"), TablePrintDataset(*model_, columns));
            data.variables = printVariables;
            return PrintWithFormat(dm_, PrintFormats::Family::Report, printKey, TablePrintTemplate(options, columns),
                                   data) &&
                   !format.preview;
        }
    }
    PrintPreviewDataSet(this, options, *model_, columns);
    return false;
}

QList<TReportView::Exported> TReportView::exported() const
{
    QList<Exported> out;
    if (!model_)
        return out;
    // Keeps the order VisibleColumns gives, and the titles come from the model's headers. A column
    // without a grid entry gets decimals of -1, which exportOptions takes as no setting.
    for (int column : VisibleColumns(*grid->view())) {
        const QString field = model_->rowSet().columns()[column].name;
        const ResultColumn* r = table_->column(field);
        if (r && !ResultTable::Visible(*r, dm_.Settings.HideCost))
            continue;
        const int g = grid->columnOf(field);
        const GridColumn* gc = g >= 0 ? &grid->columns()[g] : nullptr;
        out << Exported{column, field, model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                        gc ? gc->decimals : -1};
    }
    return out;
}

// byPosition says what the keys of Decimals mean. Rows from exportRows are already cut to the
// exported columns, so the position in that list counts; a model export still has all its columns
// and uses their own numbers. If model columns 0, 2 and 5 are exported, the decimals of column 5
// go under 2 in the first case and under 5 in the second, where Columns also names the three.
ExcelExportOptions TReportView::exportOptions(const QList<Exported>& columns, bool byPosition) const
{
    ExcelExportOptions options;
    options.Title = !exportTitle.isEmpty() ? exportTitle : printTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    QList<int> shown;
    for (int i = 0; i < columns.size(); ++i) {
        shown << columns[i].column;
        const ResultColumn* r = table_->column(columns[i].field);
        if (r && r->type == QLatin1String("numeric") && columns[i].decimals >= 0)
            options.Decimals.insert(byPosition ? i : columns[i].column, columns[i].decimals);
    }
    if (!byPosition)
        options.Columns = shown;
    return options;
}

XlsxRows TReportView::exportRows(const QList<Exported>& columns, std::shared_ptr<PageSource> reader) const
{
    XlsxRows rows;
    for (const Exported& e : columns)
        rows.titles << e.title;
    // Each page goes through a scratch table of the report's columns (its date patterns) and is
    // dropped once written, so no more than a page is held.
    auto scratch = std::make_shared<ResultTable>(dm_.MainConnection);
    scratch->AddColumns(table_->columns());
    reader->Restart();
    // The callback holds shares of reader and scratch and a copy of columns, so it keeps working
    // after this method has returned. Each call reads one page; at the end of the result ReadNext
    // gives an empty page and the batch is empty too.
    rows.nextBatch = [reader, scratch, columns]() {
        QList<QVariantList> batch;
        scratch->Clear();
        AppendPage(*scratch, reader->ReadNext());
        for (int r = 0; r < scratch->count(); ++r) {
            QVariantList values;
            for (const Exported& e : columns)
                values << scratch->value(r, e.field);
            batch << values;
        }
        return batch;
    };
    return rows;
}

bool TReportView::WriteExport(const QString& fileName, QString& error)
{
    const QList<Exported> columns = exported();
    // showPages sets the model before pages_, so a paged result has a model as well, and the test
    // for none can come after this branch.
    if (pages_) {
        // Its own reader, so that the grid's place in the result stays.
        std::shared_ptr<PageSource> reader = pages_->Reader();
        return WriteRowsToXlsx(exportRows(columns, reader), exportOptions(columns, true), fileName, error);
    }
    if (!model_) {
        error = QStringLiteral("no result");
        return false;
    }
    return WriteModelToXlsx(*model_, exportOptions(columns, false), fileName, error);
}

void TReportView::Export()
{
    if (!model_)
        return;
    const QList<Exported> columns = exported();
    if (pages_) {
        // A reader of its own here too: the export walks from the first row while the grid can go
        // on fetching from where it was.
        std::shared_ptr<PageSource> reader = pages_->Reader();
        ExportRowsToExcel(this, exportRows(columns, reader), exportOptions(columns, true));
        return;
    }
    ExportDataSetToExcel(this, *model_, exportOptions(columns, false));
}

void TReportView::ShowChart(const QString& title, const QString& categoryField, const QString& valueField,
                            const QString& filter)
{
    if (!model_)
        return;
    // The chart gets the grid's own model, not a copy, and is gone when exec returns, so it does
    // not outlive the model through this call.
    TFormChart chart(this, title, categoryField, valueField, filter, model_.get());
    chart.exec();
}

// ---- the two shapes

TReportForm::TReportForm(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption, bool asTab)
    : TChildForm(owner, objectName, caption, asTab)
{
    frame = new TReportView(this, dm);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    // The view is a child of this form, so the captured pointer is good for as long as the view
    // can call it. Run is called at the click, not during construction.
    frame->run = [this] { Run(); };
    frame->exit = [this] { close(); };
}

TReportDialog::TReportDialog(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption)
    : QDialog(owner)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    frame = new TReportView(this, dm);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    frame->run = [this] { Run(); };
    // Leaving by the button rejects the dialog, so exec returns Rejected, where the form above
    // closes itself.
    frame->exit = [this] { reject(); };
}
