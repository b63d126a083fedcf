/*
 * Provides two grid windows on a common frame: one lists the settled sales of the local journal,
 * the other downloads the centre's reconciliation records and puts the matching local sale beside
 * them. The base class makes the buttons and the grid and handles cancelling, export and printing,
 * while the query button runs the derived window's tbHZClick. Both fill rows_, which the grid
 * shows through model_. A derived constructor has to call buildFrame before it touches the grid or
 * a button. Cancelling and downloading need the running vendor module; the local list reads the
 * database alone.
 */
#include "YB_NeuSoftReportForms.h"

#include "YB_NeuSoftForm.h"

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
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kVendor = QStringLiteral("东软(重庆)");
// Also the format of the trade date sent to the centre, so a change made for the printout would
// change the request.
const QString kDay = QStringLiteral("yyyy-MM-dd");
// The journal's document kinds and states (YB_JSXX.DJLX, Status).
namespace kind {
const QString Sale = QStringLiteral("XSD");
const QString SaleReturn = QStringLiteral("XTD");
}  // namespace kind
namespace status {
// The local list accepts Settled, and Pending when the document is approved. Reversed is what a
// cancellation writes, which takes the sale out of that list.
const QString Pending = QStringLiteral("0");
const QString Settled = QStringLiteral("1");
const QString Reversed = QStringLiteral("2");
}  // namespace status

// A column's field name with the caption shown for it. The captions are UTF-8 and go through
// fromUtf8.
struct Shown {
    const char* name;
    const char* caption;
};
// The names are put into the select as they stand, so each must be a column of YB_JSXX. Their
// order is the order of the select list.
const Shown kDetailColumns[] = {
    {"VisitNumber", "门诊号"},     {"PersonNumber", "医保卡号"}, {"PersonName", "姓名"},   {"PersonSex", "性别"},
    {"PersonAge", "年龄"},         {"InsuranceType", "参保类别"}, {"HJ", "总金额"},       {"TCZF", "统筹支付"},
    {"GRZF", "账户支付"},          {"GWYBZ", "公务员补助"},       {"DETC", "大额理赔"},   {"JGDZ", "机构垫支"},
    {"ZFZF", "自费支付"},          {"SettlementDate", "交易日期"}, {"SettlementNumber", "交易流水号"},
    {"DJID", "销售单编号"},
};
// Columns held in memory, not selected. YBFYHJ takes the centre's amount and BDFYHJ the local
// journal's, side by side for comparison.
const Shown kCheckColumns[] = {
    {"VisitNumber", "门诊号"}, {"PersonNumber", "医保卡号"}, {"PersonName", "姓名"},   {"PersonSex", "性别"},
    {"PersonAge", "年龄"},     {"YBFYHJ", "医保费用合计"},   {"BDFYHJ", "本地费用合计"}, {"SettlementNumber", "交易流水号"},
    {"DJID", "销售单编号"},
};
// Copied by name from the local sale into the check grid, so each name must appear both in
// kCheckColumns and in the select of tbHZClick.
const QStringList kLocalColumns = {"VisitNumber", "PersonNumber", "PersonName", "PersonSex", "PersonAge", "DJID"};

QPushButton* button(QWidget* parent, QHBoxLayout* bar, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog, Enter in an input field would otherwise press an auto-default button.
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

QComboBox* itemsBox(QWidget* parent, const char* name, const QStringList& items, int current)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentIndex(current);
    return box;
}

// The column names carry the alias J, so whatever from clause is appended must name the journal J.
QString selectColumns()
{
    QStringList columns;
    for (const Shown& s : kDetailColumns)
        columns << QStringLiteral("J.") + QLatin1String(s.name);
    return QStringLiteral("select ") + columns.join(QStringLiteral(", "));
}

// Needed after each Open of the detail list, both the empty one and the real one. The display
// settings are copied, given a caption and put back, so the column's other settings stay. A name
// the result lacks is skipped.
void showCaptions(RowSet& rows)
{
    for (const Shown& s : kDetailColumns) {
        const int i = rows.columnIndex(QLatin1String(s.name));
        if (i < 0)
            continue;
        RowSet::Column::Display d = rows.columns()[i].display;
        d.caption = QString::fromUtf8(s.caption);
        rows.SetDisplay(i, d);
    }
}

// Falls back to the computer's date when the session has none.
QDate sessionDate(const TFormDM& dm) { return dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate(); }

}  // namespace

TFormYB_NeuSoft_Base::TFormYB_NeuSoft_Base(QWidget* owner, TFormDM& dm, const QString& name, const QString& caption)
    : TChildForm(owner, name, caption), dm_(dm), rows_(dm.MainConnection)
{
}

TFormYB_NeuSoft_Base::~TFormYB_NeuSoft_Base() = default;

// The derived window fills its filter panel first and passes it in, and the panel is placed
// between the button bar and the grid. The buttons and the grid do not exist before this call.
void TFormYB_NeuSoft_Base::buildFrame(QLayout* panel)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    tbHZ = button(this, bar, QStringLiteral("汇总[&H]"), "tbHZ");
    tbCancel = button(this, bar, QStringLiteral("取消交易[&C]"), "tbCancel");
    tbDC = button(this, bar, QStringLiteral("导出[&O]"), "tbDC");
    tbPrint = button(this, bar, QStringLiteral("打印[&P]"), "tbPrint");
    tbExit = button(this, bar, QStringLiteral("退出[&E]"), "tbExit");
    bar->addStretch(1);
    layout->addLayout(bar);
    layout->addLayout(panel);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid is for reading, and whole rows are selected because cancelling acts on a row.
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGridEh1, 1);
    // Resolved at the click, when the derived window is complete, so its own query runs.
    connect(tbHZ, &QPushButton::clicked, this, [this] { tbHZClick(); });
    connect(tbCancel, &QPushButton::clicked, this, &TFormYB_NeuSoft_Base::tbCancelClick);
    connect(tbDC, &QPushButton::clicked, this, &TFormYB_NeuSoft_Base::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TFormYB_NeuSoft_Base::tbPrintClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
}

TFormYB_NeuSoft* TFormYB_NeuSoft_Base::module()
{
    if (!dm_.CheckInsuranceConfigured(this))
        return nullptr;
    // The cast gives null when no module or another vendor's module is active. RequireRunning gets
    // that null and decides, and callers stop on the null returned here.
    auto* running = dynamic_cast<TFormYB_NeuSoft*>(dm_.Insurance());
    if (!insurance::RequireRunning(this, kVendor, running))
        return nullptr;
    return running;
}

// -1 means there are no rows. With rows but no current cell, the first row counts as the current
// one.
int TFormYB_NeuSoft_Base::currentRow() const
{
    if (rows_.count() == 0)
        return -1;
    const QModelIndex i = DBGridEh1->view()->currentIndex();
    return i.isValid() ? i.row() : 0;
}

void TFormYB_NeuSoft_Base::tbCancelClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The second button is the default, so a hasty Enter does not cancel a settlement.
    if (MsgBox(this, QStringLiteral("您确信要取消交易吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    TFormYB_NeuSoft* neusoft = module();
    if (!neusoft)
        return;
    // The centre comes first and the journal is marked after it agreed. In the other order a
    // failed reversal would leave a sale marked as reversed that is still settled. Reverse tells
    // its own failures.
    if (!neusoft->Reverse(this, rows_.value(row, QStringLiteral("SettlementNumber")).toString(), QString()))
        return;
    // In the check window a record without a local sale has no DJID. It is reversed at the centre
    // and there is nothing to mark here.
    const QString saleId = rows_.value(row, QStringLiteral("DJID")).toString();
    if (saleId.isEmpty())
        return;
    // The kind is part of the condition because DJID alone does not say which kind of document a
    // journal row belongs to. The row stays in the grid until the next query.
    db::exec(dm_.MainConnection, QStringLiteral("update YB_JSXX set Status=:reversed where DJLX=:kind and DJID=:id"),
             {{QStringLiteral("reversed"), status::Reversed}, {QStringLiteral("kind"), kind::Sale}, {QStringLiteral("id"), saleId}});
}

void TFormYB_NeuSoft_Base::tbDCClick()
{
    if (!ready())
        return;
    ExcelExportOptions options;
    options.Title = windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    // Takes the columns from the grid's view, so the export leaves out those not visible there.
    options.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *model_, options);
}

void TFormYB_NeuSoft_Base::tbPrintClick()
{
    if (!ready())
        return;
    PrintPreviewDataSet(this, printOptions(), *DBGridEh1);
}

TFormYB_NeuSoft_Detail::TFormYB_NeuSoft_Detail(QWidget* owner, TFormDM& dm)
    : TFormYB_NeuSoft_Base(owner, dm, QStringLiteral("FormYB_NeuSoft_Detail"), QStringLiteral("医保本地结算明细表"))
{
    auto* panel = new QHBoxLayout;
    const QDate today = sessionDate(dm_);
    panel->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
    panel->addWidget(DateTimePicker1);
    panel->addWidget(new QLabel(QStringLiteral("至"), this));
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    panel->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    panel->addWidget(ComboBox_sd);
    panel->addWidget(new QLabel(QStringLiteral("医保卡号："), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    panel->addWidget(Edit1);
    panel->addWidget(new QLabel(QStringLiteral("参保类别："), this));
    ComboBox1 = itemsBox(this, "ComboBox1", {QStringLiteral("0.全部"), QStringLiteral("1.职工医保"),
                                             QStringLiteral("2.居民医保"), QStringLiteral("3.离休干部")}, 0);
    panel->addWidget(ComboBox1);
    panel->addStretch(1);
    buildFrame(panel);
    // activated fires when the user picks an entry, also the same one again, but not when code
    // fills the box, so loading the presets does not alter the dates.
    connect(ComboBox_sd, &QComboBox::activated, this, &TFormYB_NeuSoft_Detail::ComboBox_sdChange);

    // The columns before anything is listed.
    rows_.Open(selectColumns() + QStringLiteral(" from YB_JSXX J where 1=0"));
    // The result has no rows but does have its columns, so the captions can be set and the grid
    // has its headings from the start.
    showCaptions(rows_);
    // The model stays bound to rows_ for the window's life. Later queries refill rows_ and refresh
    // this model instead of making a new one.
    model_ = std::make_unique<RowSetModel>(rows_);
    DBGridEh1->setModel(model_.get());
}

void TFormYB_NeuSoft_Detail::ComboBox_sdChange()
{
    // Writes both date boxes but does not run the query; the user starts that with the button.
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), sessionDate(dm_), DateTimePicker1, DateTimePicker2);
}

void TFormYB_NeuSoft_Detail::tbHZClick()
{
    // The configuration is enough here. The vendor module is not asked for, since the list comes
    // from the database.
    if (!dm_.CheckInsuranceConfigured(this))
        return;
    WaitCursor busy;
    // Both chosen days count in full, from 00:00:00 to 23:59:59, so the same date in both boxes
    // covers one day.
    const QDateTime from(DateTimePicker1->date(), QTime(0, 0, 0));
    const QDateTime to(DateTimePicker2->date(), QTime(23, 59, 59));
    // Kept for the print heading, so a printout names the range that was queried even if the date
    // boxes were changed afterwards.
    begin_ = from.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    end_ = to.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A sale in state "1" is listed, one in state "0" only if its XSD_ZB row has SH "T", and one
    // in state "2" not at all. A sale also drops out when a return with the same visit number is
    // settled or approved by the same rule.
    QString sql = selectColumns() + QStringLiteral(" from YB_JSXX J where J.DJLX=:sale and J.SettlementDate between :from and :to");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("sale"), kind::Sale},
                                           {QStringLiteral("from"), from},
                                           {QStringLiteral("to"), to},
                                           {QStringLiteral("settled"), status::Settled},
                                           {QStringLiteral("pending"), status::Pending},
                                           {QStringLiteral("approved"), QStringLiteral("T")},
                                           {QStringLiteral("returned"), kind::SaleReturn}};
    // The card filter is an exact match; left empty, it adds no condition.
    const QString card = Edit1->text().trimmed();
    if (!card.isEmpty()) {
        sql += QStringLiteral(" and J.PersonNumber=:card");
        params.append({QStringLiteral("card"), card});
    }
    // Entry 0 means no filter. For the others the position is the stored code, as in "2." at
    // position 2, so the entries must keep their order.
    if (ComboBox1->currentIndex() > 0) {
        sql += QStringLiteral(" and J.InsuranceType=:type");
        params.append({QStringLiteral("type"), QString::number(ComboBox1->currentIndex())});
    }
    // Settled: the row says so, or the till left it pending ("0", as it keeps every regional
    // vendor's) and its document is stored approved. not exists: a return row without a visit
    // number must not hide every sale, as "not in" would.
    // The two states listed first, so that each is one range of the journal's date index.
    sql += QStringLiteral(" and J.Status in (:settled, :pending) and (J.Status=:settled or exists (select 1 from XSD_ZB S "
                          "where S.ID=J.DJID and S.SH=:approved)) and not exists (select 1 from YB_JSXX R "
                          "where R.DJLX=:returned and R.VisitNumber=J.VisitNumber and R.Status in (:settled, :pending) "
                          "and (R.Status=:settled or exists (select 1 from XTD_ZB T where T.ID=R.DJID and T.SH=:approved))) "
                          "order by J.VisitNumber");
    // After reopening, the order counts: captions go onto the new columns, the model is refreshed,
    // then the grid takes over the columns and the footer sums are set up on them.
    rows_.Close();
    rows_.Open(sql, params);
    showCaptions(rows_);
    model_->refresh();
    DBGridEh1->applyColumns();
    SetupGridFooter(*DBGridEh1, QStringLiteral("VisitNumber"), QStringLiteral("HJ,TCZF,GRZF,GWYBZ,DETC,JGDZ,ZFZF"));
    if (rows_.count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
}

TablePrintOptions TFormYB_NeuSoft_Detail::printOptions() const
{
    TablePrintOptions options;
    options.Title = windowTitle();
    // begin_ and end_ are filled by tbHZClick, so the heading follows the last query.
    options.PageHeader = QStringLiteral("日期范围:") + begin_ + QStringLiteral("至") + end_;
    options.FooterText = QStringLiteral("制表日期：") + sessionDate(dm_).toString(kDay);
    options.PaperSize = 9;
    return options;
}

TFormYB_NeuSoft_Check::TFormYB_NeuSoft_Check(QWidget* owner, TFormDM& dm)
    : TFormYB_NeuSoft_Base(owner, dm, QStringLiteral("FormYB_NeuSoft_Check"), QStringLiteral("医保对账明细下载"))
{
    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("交易日期："), this));
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", sessionDate(dm_));
    panel->addWidget(DateTimePicker1);
    panel->addWidget(new QLabel(QStringLiteral("对账类型："), this));
    ComboBox1 = itemsBox(this, "ComboBox1",
                         {QStringLiteral("1.职工对账"), QStringLiteral("2.居民对账"), QStringLiteral("3.离休对账"),
                          QStringLiteral("4.生育对账"), QStringLiteral("5.工伤对账"), QStringLiteral("6.异地职工对账"),
                          QStringLiteral("7.异地居民对账")},
                         0);
    panel->addWidget(ComboBox1);
    panel->addWidget(new QLabel(QStringLiteral("下载类型："), this));
    ComboBox2 = itemsBox(this, "ComboBox2", {QStringLiteral("1.疑点数据下载"), QStringLiteral("2.全量下载")}, 1);
    panel->addWidget(ComboBox2);
    panel->addWidget(new QLabel(QStringLiteral("末笔流水号："), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    panel->addWidget(Edit1);
    panel->addStretch(1);
    buildFrame(panel);
    // buildFrame gives the button the summary caption. Here it starts a download, and tbHZClick
    // later switches it between starting and continuing.
    tbHZ->setText(QStringLiteral("开始查询[&H]"));

    // No query supplies the columns, so they are defined by hand from the table above.
    for (const Shown& s : kCheckColumns) {
        RowSet::Column c;
        c.name = QLatin1String(s.name);
        // The two amounts are numeric with XSW 4 and KD 16; the rest are text with KD 20.
        const bool amount = c.name == QLatin1String("YBFYHJ") || c.name == QLatin1String("BDFYHJ");
        c.LX = amount ? QStringLiteral("numeric") : QStringLiteral("varchar");
        c.XSW = amount ? 4 : 0;
        c.KD = amount ? 16 : 20;
        c.display.caption = QString::fromUtf8(s.caption);
        c.display.width = amount ? 16 : 20;
        rows_.AddColumn(c);
    }
    model_ = std::make_unique<RowSetModel>(rows_);
    DBGridEh1->setModel(model_.get());
}

void TFormYB_NeuSoft_Check::tbHZClick()
{
    // Asked for before anything is cleared, so without a running module the rows already shown
    // remain.
    TFormYB_NeuSoft* neusoft = module();
    if (!neusoft)
        return;
    WaitCursor busy;
    // Each click shows one page: the rows of the previous page are removed and not added to.
    if (rows_.count() > 0)
        rows_.RemoveFrom(0);
    rows_.MergeChangeLog();
    QList<TFormYB_NeuSoft::CheckDetail> page;
    QString state;
    // The centre's codes count from 1 and the boxes from 0, so the first entry is sent as "1". An
    // empty serial in Edit1 asks for the first page.
    neusoft->DownloadCheckDetail(this, QString::number(ComboBox1->currentIndex() + 1),
                                 QString::number(ComboBox2->currentIndex() + 1), DateTimePicker1->date().toString(kDay),
                                 Edit1->text().trimmed(), page, state);
    // The failure has already been told. The grid is refreshed because its rows are gone, and
    // Edit1 keeps its serial so that the same page can be asked for again.
    if (state == QLatin1String("error")) {
        model_->refresh();
        return;
    }
    for (const TFormYB_NeuSoft::CheckDetail& d : page) {
        // A page without records still brings its one empty record.
        if (d.SettlementNumber.isEmpty() && d.YBFYHJ.trimmed().isEmpty())
            continue;
        const int r = rows_.Append();
        rows_.setValue(r, QStringLiteral("SettlementNumber"), d.SettlementNumber);
        // A blank amount leaves the cell unset, so it does not read as zero.
        if (!d.YBFYHJ.trimmed().isEmpty())
            rows_.TrySetValue(r, rows_.columnIndex(QStringLiteral("YBFYHJ")), d.YBFYHJ.trimmed());
        // An amount without a number stays in the list, but there is nothing to look up a local
        // sale by.
        if (d.SettlementNumber.isEmpty())
            continue;
        RowSet local(dm_.MainConnection);
        local.Open(QStringLiteral("select VisitNumber, PersonNumber, PersonName, PersonSex, PersonAge, DJID, HJ "
                                  "from YB_JSXX where DJLX=:sale and SettlementNumber=:number"),
                   {{QStringLiteral("sale"), kind::Sale}, {QStringLiteral("number"), d.SettlementNumber}});
        // The centre's record stays with empty local columns, which shows that the journal has no
        // sale for it.
        if (local.count() == 0)
            continue;
        // If several sales carry the number, the first row returned is used.
        for (const QString& c : kLocalColumns)
            rows_.setValue(r, c, local.value(0, c).toString());
        // The journal's HJ goes under another name, next to the centre's YBFYHJ.
        rows_.setValue(r, QStringLiteral("BDFYHJ"), local.value(0, QStringLiteral("HJ")));
    }
    rows_.MergeChangeLog();
    // After the last page the empty box makes the next click start over. Otherwise state is the
    // page's last number: with "S2" the box shows S2 and the next click asks for what follows it.
    if (state == QLatin1String("finish")) {
        Edit1->clear();
        tbHZ->setText(QStringLiteral("开始查询[&H]"));
    } else {
        Edit1->setText(state);
        tbHZ->setText(QStringLiteral("继续查询[&H]"));
    }
    model_->refresh();
    DBGridEh1->applyColumns();
    if (rows_.count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
}

TablePrintOptions TFormYB_NeuSoft_Check::printOptions() const
{
    TablePrintOptions options;
    options.Title = windowTitle();
    // Reads the date box at printing time, unlike the detail window, which prints the range it
    // kept from its query.
    options.PageHeader = QStringLiteral("交易日期:") + DateTimePicker1->date().toString(kDay);
    options.FooterText = QStringLiteral("制表日期：") + sessionDate(dm_).toString(kDay);
    options.PaperSize = 9;
    return options;
}

// Registers both windows under their class names. The data module is dereferenced when a window is
// created, not here, so FormDM has to be set by then but not yet at registration.
void RegisterNeuSoftReportWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormYB_NeuSoft_Detail"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_NeuSoft_Detail(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormYB_NeuSoft_Check"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_NeuSoft_Check(owner, *FormDM);
    });
}
