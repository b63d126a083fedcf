/*
 * Shows and edits one department's temperature and humidity sheet for a month, with a row for each
 * day and a morning and an afternoon block of columns. MonthSheet holds the rows and the month
 * they belong to; the window displays them through a RowSetModel and passes load, save and delete
 * on to it. 汇总 reads the stored month or prepares blank days in memory, and nothing is written
 * until 保存. Save and delete act on the month that was loaded, not on what the boxes above the grid
 * say now. The column tables at the top drive the select, the row set and the grid alike, so a
 * column is added there.
 */
#include "GSP_WSDJLBForm.h"
#include "RegisterForms.h"

#include "lists/Pickers.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");

// The columns of one block, after its prefix, with their titles below 上午 or 下午 and widths.
struct BlockColumn {
    // Follows the block's prefix: SW_ and KN_WD make the column SW_KN_WD.
    const char* name;
    // A bar separates heading levels. Below 上午 the title 库内|温度℃ becomes 上午|库内|温度℃.
    const char* title;
    // Counted in digits of the grid's font: 10 with a digit 7 pixels wide gives 10 * 7 + 8 = 78
    // pixels.
    int width;
    // Marks a yes/no column, which a blank month starts with the stored value F.
    bool tick;
    Qt::Alignment alignment;
};
// The order here is the order of the select. JLR has to remain, since FillRecorder writes the
// recorder's name to it.
const BlockColumn kBlock[] = {
    {"JLSJ", "记录时间", 10, false, Qt::AlignHCenter},
    {"TQZK", "天气状况", 10, false, Qt::AlignHCenter},
    {"KN_WD", "库内|温度℃", 8, false, Qt::AlignRight},
    {"KN_SD", "库内|相对湿度%", 10, false, Qt::AlignRight},
    {"KW_WD", "库外|温度℃", 8, false, Qt::AlignRight},
    {"KW_SD", "库外|相对湿度%", 10, false, Qt::AlignRight},
    {"CS_TF", "采取措施(库内)|通风", 5, true, Qt::AlignHCenter},
    {"CS_PQ", "采取措施(库内)|排气", 5, true, Qt::AlignHCenter},
    {"CS_XS", "采取措施(库内)|吸湿", 5, true, Qt::AlignHCenter},
    {"CS_JW", "采取措施(库内)|降温", 5, true, Qt::AlignHCenter},
    {"CS_SW", "采取措施(库内)|升温", 5, true, Qt::AlignHCenter},
    {"XG_JLSJ", "采取措施后|记录时间", 10, false, Qt::AlignHCenter},
    {"XG_WD", "采取措施后|温度℃", 8, false, Qt::AlignRight},
    {"XG_SD", "采取措施后|相对湿度%", 10, false, Qt::AlignRight},
    {"JLR", "记录人", 8, false, Qt::Alignment()},
};
// Both prefixes are three characters long, and the window's dataChanged handler relies on that
// when it cuts the prefix off with left(3).
const struct {
    const char* prefix;
    const char* title;
} kBlocks[] = {{"SW_", "上午"}, {"XW_", "下午"}};

// N holds the year, Y the month and R the day. Year, month and department pick out a sheet, and
// the day orders its rows.
const char* const kKeyColumns[] = {"N", "Y", "R", "BMBM"};

// The four key columns, then both blocks in full: 4 + 2 * 15 = 34 names. Clear and Load share this
// list, so an empty sheet has the same columns as a loaded one.
QStringList sheetColumns()
{
    QStringList out;
    for (const char* k : kKeyColumns)
        out << QLatin1String(k);
    for (const auto& b : kBlocks)
        for (const BlockColumn& c : kBlock)
            out << QLatin1String(b.prefix) + QLatin1String(c.name);
    return out;
}

// The names n, y and bm must match the placeholders in the load, count and delete statements.
const QList<QPair<QString, QVariant>> monthParams(const SheetMonth& m)
{
    return {{QStringLiteral("n"), m.year}, {QStringLiteral("y"), m.month}, {QStringLiteral("bm"), m.department}};
}
}  // namespace

// Being a DbError, it is caught by tbSaveClick along with real database errors, and its text is
// shown as the reason.
MonthTaken::MonthTaken() : db::DbError(QStringLiteral("本月记录已由其他用户保存，请重新汇总！")) {}

// ---- The sheet ------------------------------------------------------------------------------------

MonthSheet::MonthSheet(db::Connection& c) : c_(c), rows_(c) { Clear(); }

// Leaves a sheet that belongs to no month and has no rows but still has its columns, which the
// grid needs before the first load.
void MonthSheet::Clear()
{
    rows_.Close();
    month_ = {};
    for (const QString& name : sheetColumns()) {
        RowSet::Column c;
        c.name = name;
        // Names with an underscore are the block columns. They are kept as text, the readings
        // included, and only N, Y and R are numbers.
        c.LX = name == QLatin1String("BMBM") || name.contains(u'_') ? QStringLiteral("varchar") : QStringLiteral("int");
        rows_.AddColumn(c);
    }
}

// Returns false when the month was stored and true when blank days were made for it. The month
// must be a valid one; the window sees to that before calling.
bool MonthSheet::Load(const SheetMonth& month)
{
    try {
        rows_.Open(QStringLiteral("select ") + sheetColumns().join(u',') +
                       QStringLiteral(" from GSP_WSDJLB where N=:n and Y=:y and BMBM=:bm order by R"),
                   monthParams(month), "GSP_WSDJLB");
    } catch (...) {
        // Nothing shown, so nothing that a later 删除 or 保存 could take for this month.
        Clear();
        throw;
    }
    // Set only after the read has succeeded, so the sheet never carries the name of a month whose
    // rows it does not hold.
    month_ = month;
    // Any stored row counts as a stored month; missing days are not added to it.
    if (rows_.count() > 0)
        return false;
    // Leap years are taken into account: February gives 29 rows in 2024 and 28 in 2023.
    const int days = QDate(month.year, month.month, 1).daysInMonth();
    for (int day = 1; day <= days; ++day) {
        // The appended days exist only in memory until Save writes them.
        const int r = rows_.Append();
        rows_.setValue(r, QStringLiteral("N"), month.year);
        rows_.setValue(r, QStringLiteral("Y"), month.month);
        rows_.setValue(r, QStringLiteral("R"), day);
        rows_.setValue(r, QStringLiteral("BMBM"), month.department);
        for (const auto& b : kBlocks)
            for (const BlockColumn& c : kBlock)
                if (c.tick)
                    rows_.setValue(r, QLatin1String(b.prefix) + QLatin1String(c.name), QStringLiteral("F"));
    }
    return true;
}

// Writes the pending rows in one transaction. An exception leaves before the commit, and the
// entries stay in rows_ for another attempt.
void MonthSheet::Save()
{
    // A month with inserted rows was blank when it was loaded. A sheet that only changes stored
    // rows does not need the check for a month already taken.
    bool inserts = false;
    for (int r = 0; r < rows_.count(); ++r)
        inserts = inserts || rows_.state(r) == RowSet::State::Inserted;
    db::Transaction t(c_);
    // One saver of a department's month at a time: the second finds the first's rows.
    db::scalar(c_, QStringLiteral("select BM from BM_BM where BM=:bm") + c_.dialect().forUpdate(),
               {{QStringLiteral("bm"), month_.department}});
    // Must come after the lock above. If two users both prepared a blank March, the first stores
    // 31 rows; the second waits at the lock, then counts 31 and gets MonthTaken instead of storing
    // the days twice.
    if (inserts &&
        db::scalar(c_, QStringLiteral("select count(*) from GSP_WSDJLB where N=:n and Y=:y and BMBM=:bm"), monthParams(month_))
                .toInt() > 0)
        throw MonthTaken();
    rows_.ApplyUpdates();
    t.commit();
}

// Deletes the month held in month_. For a blank month that was never saved the statement finds no
// rows, and the prepared days are simply dropped.
void MonthSheet::Delete()
{
    db::Transaction t(c_);
    db::exec(c_, QStringLiteral("delete from GSP_WSDJLB where N=:n and Y=:y and BMBM=:bm"), monthParams(month_));
    // The commit comes before Clear, so after a failed delete the sheet still holds its rows and
    // its month.
    t.commit();
    // The rows held are no longer stored: none of them may pass for the month any more.
    Clear();
}

// Puts the name in the recorder column of the block that the changed column belongs to, and
// returns true only if it wrote it. A change in SW_KN_WD fills an empty SW_JLR and leaves XW_JLR
// alone.
bool MonthSheet::FillRecorder(RowSet& rows, int row, const QString& column, const QString& name)
{
    for (const auto& b : kBlocks) {
        const QString prefix = QLatin1String(b.prefix);
        if (!column.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString recorder = prefix + QStringLiteral("JLR");
        // A name already there is kept, and a change to the recorder column itself is left as the
        // user made it, so the name can also be cleared by hand.
        if (column.compare(recorder, Qt::CaseInsensitive) == 0 || !rows.value(row, recorder).toString().isEmpty())
            return false;
        rows.setValue(row, recorder, name);
        return true;
    }
    // Key columns such as R belong to neither block.
    return false;
}

// ---- The window -----------------------------------------------------------------------------------

namespace {
QPushButton* toolButton(QWidget* parent, QHBoxLayout* bar, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    // Keeps Enter from pressing a tool button as the window's default.
    b->setAutoDefault(false);
    b->setMinimumWidth(75);
    bar->addWidget(b);
    return b;
}
}  // namespace

// The order matters: the columns are set up once the model has supplied them, and the change
// handler is connected before the user can type. No sheet is loaded here.
TFormGSP_WSDJLB_List::TFormGSP_WSDJLB_List(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormGSP_WSDJLB_List"), QStringLiteral("温湿度记录表")), dm_(dm),
      sheet_(dm.MainConnection), departments_(dm.MainConnection)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    tbHZ = toolButton(this, bar, QStringLiteral("汇总[&H]"));
    tbSave = toolButton(this, bar, QStringLiteral("保存[&S]"));
    tbDelete = toolButton(this, bar, QStringLiteral("删除[&D]"));
    tbDC = toolButton(this, bar, QStringLiteral("导出[&O]"));
    tbPrint = toolButton(this, bar, QStringLiteral("打印[&P]"));
    tbPrintFormat = toolButton(this, bar, QStringLiteral("格式[&G]"));
    tbSZBL = toolButton(this, bar, QStringLiteral("表栏[&B]"));
    tbExit = toolButton(this, bar, QStringLiteral("退出[&E]"));
    bar->addStretch();
    layout->addLayout(bar);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("年度："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    // Offers the session's year and the five before it, for 2024 down to 2019. The box is
    // editable, so other years can be typed.
    const int year = dm.SessionDate.year();
    for (int y = year; y > year - 6; --y)
        ComboBox1->addItem(QString::number(y));
    ComboBox1->setCurrentIndex(0);
    filter->addWidget(ComboBox1);
    RadioGroup1 = new QGroupBox(QStringLiteral("月份"), this);
    auto* monthGrid = new QGridLayout(RadioGroup1);
    months = new QButtonGroup(this);
    for (int m = 1; m <= 12; ++m) {
        auto* b = new QRadioButton(QString::number(m), RadioGroup1);
        // The button's id is the month number, which lets selectedMonth return checkedId as it is.
        months->addButton(b, m);
        monthGrid->addWidget(b, 0, m - 1);
    }
    // With one button checked from the start and the group exclusive, a month is always selected.
    months->button(dm.SessionDate.month())->setChecked(true);
    filter->addWidget(RadioGroup1);
    filter->addWidget(new QLabel(QStringLiteral("部门："), this));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setEditable(false);
    DBLookupComboboxEh_BM->setMinimumWidth(160);
    filter->addWidget(DBLookupComboboxEh_BM);
    filter->addStretch();
    layout->addLayout(filter);

    DBGridEh1 = new DataGrid(this);
    layout->addWidget(DBGridEh1, 1);
    // Before the first 汇总 the grid has the sheet's columns and no row; nothing is read.
    model_ = std::make_unique<RowSetModel>(sheet_.rows());
    DBGridEh1->setModel(model_.get());
    setUpColumns();
    // Comes after setUpColumns, because it works on the columns prepared there. The window name
    // and the empty second key are the ones tbSZBLClick uses, so both refer to the same column
    // settings.
    SetupGridColumns(dm, *DBGridEh1, objectName(), QString());
    // Any value entered into a block names its recorder.
    connect(model_.get(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // One signal may cover a range of cells, so each cell of it is looked at.
        for (int r = from.row(); r <= to.row(); ++r)
            for (int c = from.column(); c <= to.column(); ++c) {
                const QString column = sheet_.rows().columns().value(c).name;
                if (MonthSheet::FillRecorder(sheet_.rows(), r, column, dm_.OperatorName)) {
                    // Turns SW_TQZK, for example, into SW_JLR.
                    const QString recorder = column.left(3) + QStringLiteral("JLR");
                    const QModelIndex at = model_->index(r, sheet_.rows().columnIndex(recorder));
                    // FillRecorder wrote to the rows directly, so the view has to be told. The
                    // signal comes back to this handler, where the recorder column makes
                    // FillRecorder return false, and it ends there.
                    Q_EMIT model_->dataChanged(at, at);
                }
            }
    });

    lookUpFormat();
    LoadDepartmentLookup(dm, departments_, true, true, QString());
    for (int r = 0; r < departments_.count(); ++r)
        DBLookupComboboxEh_BM->addItem(departments_.value(r, "MC").toString(), departments_.value(r, "BM"));
    // If the operator's department is not in the list, findData gives -1 and nothing is selected;
    // selectionsGiven then asks for a department.
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(dm.OperatorDept));

    connect(tbHZ, &QPushButton::clicked, this, &TFormGSP_WSDJLB_List::tbHZClick);
    connect(tbSave, &QPushButton::clicked, this, &TFormGSP_WSDJLB_List::tbSaveClick);
    connect(tbDelete, &QPushButton::clicked, this, &TFormGSP_WSDJLB_List::tbDeleteClick);
    connect(tbDC, &QPushButton::clicked, this, &TFormGSP_WSDJLB_List::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TFormGSP_WSDJLB_List::tbPrintClick);
    connect(tbPrintFormat, &QPushButton::clicked, this, &TFormGSP_WSDJLB_List::tbPrintFormatClick);
    connect(tbSZBL, &QPushButton::clicked, this, &TFormGSP_WSDJLB_List::tbSZBLClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    // Installed on the application because the keys go to whichever widget inside the grid has the
    // focus. eventFilter sorts out the events that are not the grid's.
    qApp->installEventFilter(this);
}

TFormGSP_WSDJLB_List::~TFormGSP_WSDJLB_List() { qApp->removeEventFilter(this); }

void TFormGSP_WSDJLB_List::setUpColumns()
{
    QList<GridColumn>& columns = DBGridEh1->columns();
    const int charWidth = QFontMetrics(DBGridEh1->font()).horizontalAdvance(u'0');
    for (GridColumn& g : columns) {
        // Each column starts hidden, and only the day and the block columns are switched on below.
        // N and Y stay hidden but get titles, because printing uses them as captions.
        g.visible = false;
        g.tag = 1;
        if (g.field == QLatin1String("N"))
            g.title = QStringLiteral("年度");
        else if (g.field == QLatin1String("Y"))
            g.title = QStringLiteral("月份");
        else if (g.field == QLatin1String("R")) {
            g.title = QStringLiteral("日期");
            g.width = 5 * charWidth + 8;
            g.visible = true;
            g.tag = 0;
            g.alignment = Qt::AlignHCenter;
        }
        for (const auto& b : kBlocks)
            for (const BlockColumn& c : kBlock)
                if (g.field.compare(QLatin1String(b.prefix) + QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
                    g.title = QString::fromUtf8(b.title) + u'|' + QString::fromUtf8(c.title);
                    g.width = c.width * charWidth + 8;
                    g.visible = true;
                    g.tag = 0;
                    g.tick = c.tick;
                    g.alignment = c.alignment;
                    if (QLatin1String(c.name) == QLatin1String("TQZK")) {
                        g.pickList = {QStringLiteral("阴"), QStringLiteral("晴"), QStringLiteral("雨"), QStringLiteral("雪")};
                        g.pickTyped = true;
                    }
                }
    }
    DBGridEh1->applyColumns();
    DBGridEh1->setFrozenColumns(1);
}

// Runs at the start and again after the format setup, so that printing uses the format chosen
// last.
void TFormGSP_WSDJLB_List::lookUpFormat()
{
    const PrintFormats::Lookup format =
        PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, QStringLiteral("WSDJLB"));
    FormatFile = format.fileName;
    PreviewReport = format.preview;
}

int TFormGSP_WSDJLB_List::selectedMonth() const { return months->checkedId(); }

// Warns about the first missing choice and puts the focus on its box. Whether the year is a number
// is left to tbHZClick.
bool TFormGSP_WSDJLB_List::selectionsGiven()
{
    if (WarnIfEmpty(this, DBLookupComboboxEh_BM->currentData().toString(), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    if (WarnIfEmpty(this, ComboBox1->currentText(), QStringLiteral("年度"))) {
        ComboBox1->setFocus();
        return false;
    }
    return true;
}

void TFormGSP_WSDJLB_List::tbHZClick()
{
    if (!selectionsGiven())
        return;
    bool whole = false;
    // Blanks around the year are accepted, but text such as 20x4 clears the flag.
    const int year = ComboBox1->currentText().trimmed().toInt(&whole);
    // Keeps the year within four digits, and with it the date that Load builds from the year and
    // month.
    if (!whole || year < 1 || year > 9999) {
        MsgBox(this, QStringLiteral("[年度]不是有效的年份！"), kHint, mb::Ok | mb::IconWarning);
        ComboBox1->setFocus();
        return;
    }
    WaitCursor wait;
    // Whether the read succeeds or not, the grid shows what the sheet now holds.
    const auto shown = qScopeGuard([this] {
        // The guard runs when the function is left, by an exception as well. After a failed read
        // the sheet is empty, so the grid and the two texts below become empty with it.
        model_->refresh();
        DBGridEh1->applyColumns();
        const SheetMonth& m = sheet_.month();
        SheetYear = m.shown() ? QString::number(m.year) : QString();
        SheetMonthText = m.shown() ? QString::number(m.month) : QString();
    });
    // 汇总 shows the month as stored: unsaved entries go without a question.
    sheet_.Load({year, selectedMonth(), DBLookupComboboxEh_BM->currentData().toString()});
    if (sheet_.rows().count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, sheet_.rows().columnIndex(QStringLiteral("R"))));
}

void TFormGSP_WSDJLB_List::tbSaveClick()
{
    // Brings the cell still being typed into the rows; otherwise the last entry would be missing
    // from the save.
    DBGridEh1->commitEdit();
    // Before the first 汇总, or after a failed one, there is no month to save.
    if (!sheet_.month().shown())
        return;
    try {
        sheet_.Save();
    } catch (const db::DbError& e) {
        // Rolled back; every entry stays for another try.
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    model_->refresh();
    DBGridEh1->applyColumns();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

void TFormGSP_WSDJLB_List::tbDeleteClick()
{
    if (!selectionsGiven())
        return;
    // The month shown is the one deleted: its department too, whatever the box shows now.
    if (!sheet_.month().shown()) {
        MsgBox(this, QStringLiteral("请先汇总！"), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    // The second button is the default, so a hasty Enter does not delete.
    if (MsgBox(this, QStringLiteral("您确信要删除本月温湿度记录记录吗?"), kHint,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    try {
        sheet_.Delete();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    // The deleted rows leave the grid even when the 汇总 below stops or fails.
    model_->refresh();
    DBGridEh1->applyColumns();
    SheetYear.clear();
    SheetMonthText.clear();
    MsgBox(this, QStringLiteral("删除成功！"), kHint, mb::Ok);
    // Reads by the boxes as they stand now. If they were changed since the last 汇总, the month
    // shown next is not the one just deleted.
    tbHZClick();
}

void TFormGSP_WSDJLB_List::tbDCClick()
{
    if (sheet_.rows().count() == 0)
        return;
    // The year and month lead, as fields shown by no column.
    ExportRegisterTable(this, *DBGridEh1, *model_,
                        {sheet_.rows().columnIndex(QStringLiteral("N")), sheet_.rows().columnIndex(QStringLiteral("Y"))});
}

// Year and month are those of the loaded sheet, not of the boxes. A name not known here gives
// nullopt, which is distinct from an empty value.
std::optional<QVariant> TFormGSP_WSDJLB_List::reportValue(const QString& name) const
{
    if (name == QStringLiteral("年度"))
        return QVariant(SheetYear);
    if (name == QStringLiteral("月份"))
        return QVariant(SheetMonthText);
    if (name == QStringLiteral("部门"))
        return QVariant(DBLookupComboboxEh_BM->currentText());
    return std::nullopt;
}

void TFormGSP_WSDJLB_List::tbPrintClick()
{
    if (sheet_.rows().count() == 0)
        return;
    TablePrintOptions options;
    options.Title = windowTitle();
    options.TitleAlign = 1;
    options.PageHeader = QStringLiteral("年度:") + SheetYear + QStringLiteral("月份:") + SheetMonthText;
    options.HeaderAlign = 0;
    options.FooterText = QStringLiteral("制表日期：") + dm_.GetServerNow().date().toString(QStringLiteral("yyyy-MM-dd"));
    options.PaperSize = 9;
    options.Orientation = 1;
    QList<TablePrintColumn> columns;
    // The two leading columns are hidden in the grid, so they are put in by hand before the grid's
    // own.
    for (const char* field : {"N", "Y"}) {
        TablePrintColumn c;
        c.column = sheet_.rows().columnIndex(QLatin1String(field));
        // The same index is used for the row set and for the grid, so the grid's columns must stay
        // in the row set's order.
        c.caption = DBGridEh1->columns()[c.column].title;
        c.width = 40;
        c.number = true;
        columns << c;
    }
    columns += TablePrintColumns(*DBGridEh1);
    PrintRegisterTable(dm_, this, QStringLiteral("WSDJLB"), FormatFile, options, *model_, columns, sheet_.rows(),
                       [this](const QString& name) { return reportValue(name); });
}

void TFormGSP_WSDJLB_List::tbPrintFormatClick()
{
    OpenPrintFormatSetup(dm_, QStringLiteral("GSP"), QStringLiteral("WSDJLB"));
    // The setup may have changed the format, so the file name and the preview setting are read
    // again.
    lookUpFormat();
}

void TFormGSP_WSDJLB_List::tbSZBLClick() { OpenColumnStyleDialog(*DBGridEh1, objectName(), QString()); }

void TFormGSP_WSDJLB_List::keyPressEvent(QKeyEvent* event)
{
    // In the boxes above the grid, as on a register's list (the grid takes its own keys).
    if (!RegisterWindowKey(this, event))
        TChildForm::keyPressEvent(event);
}

void TFormGSP_WSDJLB_List::closeEvent(QCloseEvent* event)
{
    // An entry still open in a cell must reach the rows first, or the check for pending changes
    // would miss it.
    DBGridEh1->commitEdit();
    if (sheet_.rows().HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        // The window stays open with its entries unless the user answers yes.
        event->ignore();
        return;
    }
    TChildForm::closeEvent(event);
}

bool TFormGSP_WSDJLB_List::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TChildForm::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Sees the key presses of the whole application, so anything outside this grid is passed on. A
    // popup opened from a cell is a window of its own and keeps its keys too.
    if (!w || !DBGridEh1->isAncestorOf(w) || w->window() != window())
        return TChildForm::eventFilter(watched, event);
    // Enter goes on to the next cell, as Tab does.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The entry is stored before the move, while its cell is still the current one. Returning
        // true then keeps Enter from being handled a second time.
        DBGridEh1->commitEdit();
        DBGridEh1->moveToNextCell();
        return true;
    }
    // The month has its days: no row is added or removed in the grid.
    if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)))
        return true;
    return TChildForm::eventFilter(watched, event);
}

}  // namespace gsp
