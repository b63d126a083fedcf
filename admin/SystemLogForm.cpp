/*
 * Shows the log entries of a date range in a read-only grid, with print, export and emptying.
 * tbQueryClick loads rows_ for the chosen dates and sets queried_; without a successful last
 * query, filtering, printing and export do nothing. rows_ is the shared state: model_ presents it
 * to the grid, and applyFilter narrows it in memory as the text or the filter column changes.
 * showColumns settles which columns appear and in what order. Emptying ends in a new query, so the
 * list follows the table.
 */
#include "SystemLogForm.h"

#include "SystemLog.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("系统日志");
const QString kNotice = QStringLiteral("提示：");

struct Shown {
    const char* field;
    const char* title;
    int width;
};
// The order here is the order on screen. A column of GG_LOG that is not listed stays hidden.
const Shown kShown[] = {
    {"BM", "员工编码", 60},         {"MC", "员工名称", 90},          {"LOGIN_TIME", "操作时间", 140},
    {"CONTENT", "操作内容", 240},   {"COMPUTER_NAME", "计算机名称", 140}, {"COMPUTER_IP", "计算机IP", 110},
};

QPushButton* button(QWidget* parent, QHBoxLayout* bar, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog an auto-default button can be pressed by Enter, for instance while typing in
    // the filter box.
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

}  // namespace

TFormSystemLog::TFormSystemLog(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormSystemLog"), kCaption), dm_(dm), rows_(dm.MainConnection)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    tbQuery = button(this, bar, QStringLiteral("汇总[&H]"), "tbQuery");
    tbPrint = button(this, bar, QStringLiteral("打印[&P]"), "tbPrint");
    tbExport = button(this, bar, QStringLiteral("导出[&O]"), "tbExport");
    tbClear = button(this, bar, QStringLiteral("清空[&C]"), "tbClear");
    tbExit = button(this, bar, QStringLiteral("退出[&E]"), "tbExit");
    bar->addStretch(1);
    layout->addLayout(bar);
    // This only hides the button; tbClearClick asks for the right again.
    tbClear->setVisible(dm_.IsAdmin());

    // Without a valid session date the computer's own date is used, as in title and printOptions.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    auto* panel = new QHBoxLayout;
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
    panel->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(systemlog::FilterNames());
    panel->addWidget(ComboBox1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    panel->addWidget(Edit1);
    panel->addStretch(1);
    layout->addLayout(panel);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGridEh1, 1);

    // The columns before anything is listed.
    rows_.Open(QStringLiteral("select * from GG_LOG where 1=0"));
    // rows_ is declared before model_, so it outlives the model built on it.
    model_ = std::make_unique<RowSetModel>(rows_);
    DBGridEh1->setModel(model_.get());
    showColumns();

    connect(tbQuery, &QPushButton::clicked, this, &TFormSystemLog::tbQueryClick);
    connect(tbPrint, &QPushButton::clicked, this, &TFormSystemLog::tbPrintClick);
    connect(tbExport, &QPushButton::clicked, this, &TFormSystemLog::tbExportClick);
    connect(tbClear, &QPushButton::clicked, this, &TFormSystemLog::tbClearClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    // activated comes only from the user's choice, and also when the same preset is picked again,
    // which matters after the dates were edited by hand. Nothing is queried until "汇总" is pressed.
    connect(ComboBox_sd, &QComboBox::activated, this, [this] {
        const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
        DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
    });
    // Another column empties the text (which filters again).
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        // clear() sends textChanged, which runs applyFilter. With the text already empty no signal
        // would come, hence the direct call.
        if (Edit1->text().isEmpty())
            applyFilter();
        else
            Edit1->clear();
    });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { applyFilter(); });
}

TFormSystemLog::~TFormSystemLog() = default;

void TFormSystemLog::showColumns()
{
    for (const char* date : {"LOGIN_TIME"})
        if (const int i = rows_.columnIndex(QLatin1String(date)); i >= 0) {
            // The display settings are copied, changed in one field and set back, so the others
            // keep their values.
            RowSet::Column::Display d = rows_.columns()[i].display;
            d.format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
            rows_.SetDisplay(i, d);
        }
    // Each column starts as hidden, and only a match in kShown, in upper or lower case, makes it
    // visible again.
    for (GridColumn& g : DBGridEh1->columns()) {
        g.readOnly = true;
        g.visible = false;
        g.tag = 1;
        for (const Shown& s : kShown)
            if (g.field.compare(QLatin1String(s.field), Qt::CaseInsensitive) == 0) {
                g.title = QString::fromUtf8(s.title);
                g.width = s.width;
                g.visible = true;
                g.tag = 0;
                if (g.field.compare(QLatin1String("LOGIN_TIME"), Qt::CaseInsensitive) == 0)
                    g.alignment = Qt::AlignCenter;
            }
    }
    auto* header = DBGridEh1->view()->horizontalHeader();
    int place = 0;
    // Columns are placed from left to right. Each move takes a section from its place or further
    // right, so those already placed stay put. A field missing from the grid uses up no place, and
    // running this again changes nothing.
    for (const Shown& s : kShown)
        if (const int i = DBGridEh1->columnOf(QLatin1String(s.field)); i >= 0)
            header->moveSection(header->visualIndex(i), place++);
    DBGridEh1->applyColumns();
}

void TFormSystemLog::tbQueryClick()
{
    // The dates are kept so that the printed header names the range that was listed, even when the
    // boxes are changed afterwards.
    rq1_ = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    rq2_ = DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    {
        WaitCursor busy;
        try {
            systemlog::Read(dm_.MainConnection, DateTimePicker1->date(), DateTimePicker2->date(), rows_);
        } catch (const db::DbError& e) {
            // Blocks filter, print and export until a query succeeds again.
            queried_ = false;
            model_->refresh();
            MsgBoxWithReason(this, QStringLiteral("查询失败！"), e.message(), kNotice, mb::IconWarning);
            return;
        }
    }
    // Must be set before applyFilter, which returns at once without it. A filter text left from
    // before is applied to the new rows.
    queried_ = true;
    applyFilter();
    showColumns();
}

void TFormSystemLog::applyFilter()
{
    if (!queried_)
        return;
    // The predicate gets its own copies of both texts, so it does not depend on the widgets when
    // rows_ calls it.
    const QString column = ComboBox1->currentText();
    const QString text = Edit1->text();
    if (text.isEmpty())
        rows_.ClearFilter();
    else
        rows_.SetFilter([column, text](const RowSet& rows, int row) { return systemlog::Matches(rows, row, column, text); });
    model_->refresh();
}

QString TFormSystemLog::title() const
{
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    return windowTitle() + QStringLiteral("-") + today.toString(QStringLiteral("yyyyMMdd"));
}

TablePrintOptions TFormSystemLog::printOptions() const
{
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    TablePrintOptions options;
    options.Title = title();
    options.PageHeader = QStringLiteral("日期范围:") + rq1_ + QStringLiteral("至") + rq2_;
    options.FooterText = QStringLiteral("制表日期：") + today.toString(QStringLiteral("yyyy-MM-dd"));
    options.PaperSize = 9;
    return options;
}

void TFormSystemLog::tbPrintClick()
{
    if (!queried_)
        return;
    PrintPreviewDataSet(this, printOptions(), *DBGridEh1);
}

void TFormSystemLog::tbExportClick()
{
    if (!queried_)
        return;
    ExcelExportOptions options;
    options.Title = title();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    // The columns are taken from the view, so those hidden by showColumns are not exported.
    options.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *model_, options);
}

void TFormSystemLog::tbClearClick()
{
    // The login as it is now, not as the button was shown.
    if (!dm_.IsAdmin())
        return;
    // The second button, No, is the default, so a hasty Enter deletes nothing.
    if (MsgBox(this, QStringLiteral("您确信要清空日志吗(日志被清空后将不能再恢复)?"), kNotice,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    try {
        systemlog::Empty(dm_.MainConnection, {dm_.OperatorCode, dm_.OperatorName, dm_.ComputerName, dm_.ComputerIP},
                         TFormDM::NewLogId());
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("清空日志失败！"), e.message(), kNotice, mb::IconWarning);
        return;
    }
    // Reads with the dates now in the boxes: the entry that records the emptying is listed only if
    // its day lies in that range.
    tbQueryClick();
}

void TFormSystemLog::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same way out as the "退出" button, through close(); other keys go to the base
    // class.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TChildForm::keyPressEvent(event);
}
