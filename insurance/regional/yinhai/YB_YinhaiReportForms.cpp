/*
 * Shows settlement reports and settles uncertain trades, in two window classes that share the
 * small helpers at the top. Each window keeps its data in a RowSet whose columns come from a
 * static table, shown through a model in a read-only grid. A query checks the configuration, finds
 * the running module, empties the rows, refills them and only then refreshes the model. The report
 * reads a text file that the module names; the trade window splits short strings, then confirms,
 * revokes or leaves alone each listed business according to what the database holds for it.
 */
#include "YB_YinhaiReportForms.h"

#include "ResultFile.h"
#include "YB_YinhaiForm.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kDay = QStringLiteral("yyyy-MM-dd");

// One entry of a column table. type decides the decimals and the data length, and width serves as
// display width and, for varchar, also as that length.
struct ColumnDef {
    const char* name;
    const char* caption;
    const char* type;
    int width;
};

// The order is part of the data format: fields of the result file are stored by position, and the
// number of entries is the number of fields asked for per line. Captions can change freely, the
// order cannot.
const ColumnDef kSummary[] = {
    {"XH", "序号", "int", 10},           {"XZLX", "险种类型", "varchar", 30},  {"RC", "人次", "int", 10},
    {"ZFY", "总费用", "numeric", 16},    {"ZFFY", "自费费用", "numeric", 16},  {"JBYLZF", "基本医疗支付", "numeric", 16},
    {"GRZHZF", "个人账户支付", "numeric", 16}, {"DEYLZF", "大额医疗支付", "numeric", 16},
};
// Positional like the summary table. The query also writes the totals label into the first column
// and the head count into the second.
const ColumnDef kDetail[] = {
    {"KH", "卡号", "varchar", 20},           {"GRBH", "个人编号", "varchar", 20},     {"XM", "姓名", "varchar", 20},
    {"ZFLX", "支付类别", "varchar", 20},     {"JZBH", "就诊编号", "varchar", 20},     {"ZFY", "总费用", "numeric", 16},
    {"ZFFY", "自费费用", "numeric", 16},     {"JBYLZF", "基本医疗支付", "numeric", 16},
    {"DEYLZF", "大额医疗支付", "numeric", 16}, {"GRZHZF", "个人账户支付", "numeric", 16},
    {"GRXJZF", "个人现金支付", "numeric", 16}, {"JSSJ", "结算时间", "varchar", 20},
};
// The sequence must stay first, since processing reads it from column 0.
const ColumnDef kUncertain[] = {
    {"BusinessSequence", "交易流水号", "varchar", 20},
    {"SettlementNumber", "结算编号", "varchar", 20},
};

// The array size is deduced, so a new table entry needs no count changed elsewhere.
template <size_t N>
void addColumns(RowSet& rows, const ColumnDef (&defs)[N])
{
    for (const ColumnDef& d : defs) {
        RowSet::Column c;
        c.name = QLatin1String(d.name);
        c.LX = QLatin1String(d.type);
        // ZFY (numeric, 16) gets 2 decimals and length 0; KH (varchar, 20) gets 0 decimals and
        // length 20. Both keep their width for display.
        c.XSW = c.LX == QLatin1String("numeric") ? 2 : 0;
        c.KD = c.LX == QLatin1String("varchar") ? d.width : 0;
        // Captions are Chinese and need UTF-8 decoding; names and types are plain ASCII, for which
        // Latin-1 is enough.
        c.display.caption = QString::fromUtf8(d.caption);
        c.display.width = d.width;
        rows.AddColumn(c);
    }
}

QPushButton* button(QWidget* parent, QHBoxLayout* bar, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog Enter would otherwise trigger a button, and one of them starts the processing of
    // trades.
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

DataGrid* newGrid(QWidget* parent)
{
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    // No editing in the grid: the sequences sent for confirmation or revocation are read back from
    // these rows.
    grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

// Merging the change log makes the emptied state the new base, so the removed rows do not linger
// as pending changes.
void emptyRows(RowSet& rows)
{
    if (rows.count() > 0)
        rows.RemoveFrom(0);
    rows.MergeChangeLog();
}

// The running 银海 module; otherwise the user is told it is not running.
TFormYB_Yinhai* runningModule(TFormDM& dm, QWidget* owner)
{
    // The cast gives null for another vendor's module too, and that null is what RequireRunning is
    // given to judge.
    auto* module = dynamic_cast<TFormYB_Yinhai*>(dm.Insurance());
    if (!insurance::RequireRunning(owner, insurance::kYinhai, module))
        return nullptr;
    return module;
}

// Call it after the model's refresh, as the index is asked of the model while the count comes from
// the rows. Without rows the grid is left without a current cell.
void firstRowCurrent(DataGrid* grid, RowSetModel* model, const RowSet& rows)
{
    if (rows.count() > 0)
        grid->view()->setCurrentIndex(model->index(0, 0));
}

}  // namespace

// One class serves both reports: kind fixes the object name, the title, the columns, the query and
// whether a person can be entered.
TFormYB_Yinhai_Report::TFormYB_Yinhai_Report(QWidget* owner, TFormDM& dm, Kind kind)
    : TChildForm(owner, kind == Kind::Summary ? QStringLiteral("FormYB_Yinhai_Summary") : QStringLiteral("FormYB_Yinhai_Detail"),
                 kind == Kind::Summary ? QStringLiteral("医保结算汇总表") : QStringLiteral("医保结算明细表")),
      dm_(dm), kind_(kind), rows_(dm.MainConnection)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btQuery = button(this, bar, QStringLiteral("汇总[&H]"), "btQuery");
    btExport = button(this, bar, QStringLiteral("导出[&O]"), "btExport");
    btPrint = button(this, bar, QStringLiteral("打印[&P]"), "btPrint");
    btExit = button(this, bar, QStringLiteral("退出[&E]"), "btExit");
    bar->addStretch(1);
    layout->addLayout(bar);

    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
    period->addWidget(DateTimePicker1);
    period->addWidget(new QLabel(QStringLiteral("至"), this));
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    period->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    period->addWidget(ComboBox_sd);
    // edPerson is created for the detail report only, so other code may touch it only under that
    // kind.
    if (kind_ == Kind::Detail) {
        period->addWidget(new QLabel(QStringLiteral("个人编号："), this));
        edPerson = new QLineEdit(this);
        edPerson->setObjectName(QStringLiteral("edPerson"));
        period->addWidget(edPerson);
    }
    period->addStretch(1);
    layout->addLayout(period);

    DBGridEh1 = newGrid(this);
    layout->addWidget(DBGridEh1, 1);
    // The columns go in before the model and the grid's column setup, which both work from them.
    if (kind_ == Kind::Summary)
        addColumns(rows_, kSummary);
    else
        addColumns(rows_, kDetail);
    model_ = std::make_unique<RowSetModel>(rows_);
    // The grid gets a plain pointer; the window owns the model through model_.
    DBGridEh1->setModel(model_.get());
    SetupGridColumns(dm_, *DBGridEh1, QString(), QString());

    connect(btQuery, &QPushButton::clicked, this, &TFormYB_Yinhai_Report::btQueryClick);
    connect(btExport, &QPushButton::clicked, this, &TFormYB_Yinhai_Report::btExportClick);
    connect(btPrint, &QPushButton::clicked, this, &TFormYB_Yinhai_Report::btPrintClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(ComboBox_sd, &QComboBox::activated, this, &TFormYB_Yinhai_Report::ComboBox_sdChange);
}

TFormYB_Yinhai_Report::~TFormYB_Yinhai_Report() = default;

// The checks come before the clearing, so a missing configuration or module leaves the last result
// on screen. After that the old rows are gone, even if the query itself fails.
void TFormYB_Yinhai_Report::btQueryClick()
{
    if (!dm_.CheckInsuranceConfigured(this))
        return;
    TFormYB_Yinhai* module = runningModule(dm_, this);
    if (!module)
        return;
    WaitCursor busy;
    emptyRows(rows_);
    // Kept as members because the print header uses them: it names the period that was queried,
    // even if the date boxes are changed afterwards.
    begin_ = DateTimePicker1->date().toString(kDay);
    end_ = DateTimePicker2->date().toString(kDay);
    QString file;
    const bool queried = kind_ == Kind::Summary
                             ? module->QuerySettlementSummary(this, begin_, end_, file)
                             : module->QuerySettlementDetail(this, begin_, end_, edPerson->text().trimmed(), file);
    // Also the number of fields per line; the loop below indexes values up to it and relies on
    // ReadResultFile to deliver that many.
    const int width = int(rows_.columns().size());
    if (queried) {
        QList<QStringList> lines;
        QString error;
        // An error is shown but does not end the method: lines that were delivered before it still
        // go into the grid.
        if (!regional::ReadResultFile(file, width, lines, error))
            MsgBox(this, error, kHint, mb::IconWarning);
        for (const QStringList& values : lines) {
            const int r = rows_.Append();
            // Blank fields are skipped and stay unset in the row, rather than being stored as
            // empty text.
            for (int c = 0; c < width; ++c)
                if (!values[c].trimmed().isEmpty())
                    rows_.TrySetValue(r, c, values[c].trimmed());
        }
    }
    if (kind_ == Kind::Detail) {
        // The server's last line is its totals.
        const int last = rows_.count() > 0 ? rows_.count() - 1 : rows_.Append();
        rows_.setValue(last, 0, QStringLiteral("合计"));
        // The server's count stands in the second column, so "12" becomes "人次:12".
        rows_.setValue(last, 1, QStringLiteral("人次:") + rows_.value(last, 1).toString());
    }
    // Merged first, so that the loaded rows count as unchanged data; then the model picks them up,
    // and the columns and the current cell follow from the model.
    rows_.MergeChangeLog();
    model_->refresh();
    DBGridEh1->applyColumns();
    firstRowCurrent(DBGridEh1, model_.get(), rows_);
}

void TFormYB_Yinhai_Report::btExportClick()
{
    ExcelExportOptions options;
    options.Title = windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    // The export follows the grid: columns hidden there are left out of the sheet.
    options.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *model_, options);
}

TablePrintOptions TFormYB_Yinhai_Report::printOptions() const
{
    TablePrintOptions options;
    options.Title = windowTitle();
    // Both dates are those of the last query, and they are empty until a query has been run.
    options.PageHeader = QStringLiteral("日期范围:") + begin_ + QStringLiteral("至") + end_;
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    options.FooterText = QStringLiteral("制表日期：") + today.toString(kDay);
    options.PaperSize = 9;
    return options;
}

void TFormYB_Yinhai_Report::btPrintClick() { PrintPreviewDataSet(this, printOptions(), *DBGridEh1); }

void TFormYB_Yinhai_Report::ComboBox_sdChange()
{
    // Presets are worked out from the session date, like the initial values of the date boxes.
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

// Opens with an empty list: nothing is asked of the server until the user queries, and processing
// works on the rows then listed.
TFormYB_Yinhai_Confirm::TFormYB_Yinhai_Confirm(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), rows_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormYB_Yinhai_Confirm"));
    setWindowTitle(QStringLiteral("不确定交易处理"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btQuery = button(this, bar, QStringLiteral("汇总[&H]"), "btQuery");
    btProcess = button(this, bar, QStringLiteral("处理[&C]"), "btProcess");
    btExit = button(this, bar, QStringLiteral("退出[&E]"), "btExit");
    bar->addStretch(1);
    layout->addLayout(bar);
    DBGridEh1 = newGrid(this);
    layout->addWidget(DBGridEh1, 1);
    addColumns(rows_, kUncertain);
    model_ = std::make_unique<RowSetModel>(rows_);
    DBGridEh1->setModel(model_.get());
    resize(520, 400);

    connect(btQuery, &QPushButton::clicked, this, &TFormYB_Yinhai_Confirm::btQueryClick);
    connect(btProcess, &QPushButton::clicked, this, &TFormYB_Yinhai_Confirm::btProcessClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
}

TFormYB_Yinhai_Confirm::~TFormYB_Yinhai_Confirm() = default;

void TFormYB_Yinhai_Confirm::btQueryClick()
{
    if (!dm_.CheckInsuranceConfigured(this))
        return;
    TFormYB_Yinhai* module = runningModule(dm_, this);
    if (!module)
        return;
    WaitCursor busy;
    emptyRows(rows_);
    QStringList list;
    // After a failed query the list is empty, so the grid ends up empty just as it does when no
    // trade is uncertain.
    module->QueryUncertainTrades(this, QString(), list);
    for (const QString& item : list) {
        const int r = rows_.Append();
        // "S001|J045" is split into sequence "S001" and settlement number "J045". Text without a
        // bar goes into the second column and leaves the sequence empty.
        const int bar = item.indexOf(QLatin1Char('|'));
        rows_.setValue(r, 0, bar < 0 ? QString() : item.left(bar));
        rows_.setValue(r, 1, bar < 0 ? item : item.mid(bar + 1));
    }
    rows_.MergeChangeLog();
    model_->refresh();
    firstRowCurrent(DBGridEh1, model_.get(), rows_);
}

// Finds the validation text saved with a return for this sequence. Only approved returns (SH =
// 'T') count; for any other sequence the result is empty, and btProcessClick takes that as the
// sign to revoke.
QString TFormYB_Yinhai_Confirm::GetReturnValidation(const QString& sequence) const
{
    return db::scalar(dm_.MainConnection,
                      QStringLiteral("select J.BusinessValidate from YB_JSXX J, XTD_ZB Z where J.DJLX=:kind "
                                     "and J.DJID=Z.ID and J.BusinessSequence=:seq and Z.SH=:approved"),
                      {{QStringLiteral("kind"), QStringLiteral("XTD")},
                       {QStringLiteral("seq"), sequence},
                       {QStringLiteral("approved"), QStringLiteral("T")}})
        .toString();
}

// True when a saved sale carries this sequence. Unlike the lookup for returns it does not test SH,
// so a sale that is not yet approved protects its business too.
bool TFormYB_Yinhai_Confirm::heldBySale(const QString& sequence) const
{
    if (sequence.isEmpty())
        return false;
    return db::scalar(dm_.MainConnection,
                      QStringLiteral("select count(*) from YB_JSXX J, XSD_ZB Z where J.DJLX=:kind "
                                     "and J.DJID=Z.ID and J.BusinessSequence=:seq"),
                      {{QStringLiteral("kind"), QStringLiteral("XSD")}, {QStringLiteral("seq"), sequence}})
               .toInt() > 0;
}

// Decides per row, in this order: a sequence held by a sale is left alone, one with an approved
// return is confirmed, any other is revoked. With A in a sale, B in an approved return and C in
// neither, A is reported as kept, B is confirmed and C is revoked.
void TFormYB_Yinhai_Confirm::btProcessClick()
{
    // The second button, No, is the default, so a stray Enter does not start the run.
    if (MsgBox(this,
               QStringLiteral("您确信要处理列表中的不确定交易吗?\r请务必在营业结束时执行该操作，否则可能造成数据混乱！"),
               kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    if (!dm_.CheckInsuranceConfigured(this))
        return;
    TFormYB_Yinhai* module = runningModule(dm_, this);
    if (!module)
        return;
    QStringList kept;
    {
        // The block limits the wait cursor to the loop; it is gone before the closing message
        // appears.
        WaitCursor busy;
        for (int r = 0; r < rows_.count(); ++r) {
            const QString sequence = rows_.value(r, 0).toString();
            // Revoking a saved sale's business would take back money the sale has booked.
            if (heldBySale(sequence)) {
                kept << sequence;
                continue;
            }
            const QString validate = GetReturnValidation(sequence);
            // The results are not tested: the module shows a failure itself and the loop goes on
            // with the next row.
            if (!validate.isEmpty())
                module->ConfirmBusiness(this, sequence, validate);
            else
                module->RevokeBusiness(this, sequence);
            // Lets the window repaint between calls, which otherwise hold up the event loop for
            // the whole run.
            QCoreApplication::processEvents();
        }
    }
    QString done = QStringLiteral("不确定交易处理完成！");
    if (!kept.isEmpty())
        done += QStringLiteral("\r以下交易属于已保存的销售，未处理：") + kept.join(QStringLiteral("，"));
    MsgBox(this, done, kHint, mb::IconInformation);
    // Asks the server again, so the list shows what is still uncertain, including trades whose
    // confirmation or revocation failed.
    btQueryClick();
}

// The summary and detail names both lead to TFormYB_Yinhai_Report and differ only in the kind
// passed. The session object behind FormDM is taken when a window is opened, so it need not exist
// at registration.
void RegisterYinhaiReportWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormYB_Yinhai_Summary"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_Yinhai_Report(owner, *FormDM, TFormYB_Yinhai_Report::Kind::Summary);
    });
    WindowRegistry::Register(QStringLiteral("TFormYB_Yinhai_Detail"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_Yinhai_Report(owner, *FormDM, TFormYB_Yinhai_Report::Kind::Detail);
    });
    WindowRegistry::Register(QStringLiteral("TFormYB_Yinhai_Confirm"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_Yinhai_Confirm(owner, *FormDM);
    });
}
