/*
 * Runs the shared list and edit windows of the registers, driven by a RegisterDescription. The
 * list reads its rows on 汇总 into rows_, which feeds the grid, the filter, the export and the
 * print; adding or editing opens a modal dialog and normally reads the list again afterwards. The
 * edit form builds its controls from the description, loads one record, writes most entries into
 * it as they are made and saves it after the required checks. The flag showing_ keeps the form's
 * own filling of controls from counting as input, and editing_ marks unsaved work. The free
 * functions print, export and move through a grid for any window that hands them one, and the last
 * function registers the window classes.
 */
#include "RegisterForms.h"
#include "GspRegisterWindows.h"
#include "GSP_CYDWForm.h"
#include "GSP_WSDJLBForm.h"
#include "GSP_YSDForm.h"
#include "GSP_ZYYPZDFHJLForm.h"
#include "GSP_YPJSBGDForm.h"
#include "LedgerForms.h"
#include "QualityBooks.h"
#include "RecordView.h"

#include "base/DateHelpers.h"
#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"  // MovePriorNext
#include "lists/Pickers.h"
#include "print/PreviewForm.h"
#include "print/PrintFormatForms.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");
// The department value that stands for no particular one: the item the department box starts on,
// and the scope of a register that has no department column.
const QString kAll = QStringLiteral("%");

// The year, month and day signs stand in quotes so that the format takes them as plain text. The
// calendar popup must stay on: BlankDateKeys asks the box for its calendar, which Qt gives only to
// a popup box.
QDateEdit* datePicker(QWidget* parent, const QDate& date)
{
    auto* p = new QDateEdit(parent);
    p->setCalendarPopup(true);
    p->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    p->setDate(date);
    return p;
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A date box that may hold no date (its first day stands for none). Blank, it shows no sections
// to step through: Tab and Backtab leave it at once, as they leave a filled one after its last
// section; Delete and Backspace keep it blank; a step key, a typed digit or the calendar starts
// from the session's day, not from the box's first day. Filled, Delete or Backspace over the
// whole text makes it blank again.
class BlankDateKeys : public QObject {
public:
    // The box is the parent, so the filter is deleted with it and callers need not keep the
    // pointer. The start day comes as a function, not a date, so that it is asked for at the
    // moment of the key press.
    BlankDateKeys(QDateEdit* box, std::function<QDate()> start) : QObject(box), box_(box), start_(std::move(start))
    {
        box->installEventFilter(this);
        // The calendar is made when first asked for; it opens on the box's date.
        box->calendarWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Worked out anew for each event instead of being kept as a flag, so a date set from code
        // is always taken into account.
        const bool blank = box_->date() == box_->minimumDate();
        if (watched != box_) {
            // The calendar would otherwise open on the far-off first day. Opening it therefore
            // already fills the box, even if no day is picked afterwards.
            if (event->type() == QEvent::Show && blank)
                box_->setDate(start_());
            return QObject::eventFilter(watched, event);
        }
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        const bool erase = key == Qt::Key_Delete || key == Qt::Key_Backspace;
        if (!blank) {
            auto* text = box_->findChild<QLineEdit*>();
            // Only a selection of the whole text blanks the box. With just one section selected,
            // the key goes on to the box and edits that section as usual.
            if (erase && text && text->hasSelectedText() && text->selectedText() == text->text()) {
                box_->setDate(box_->minimumDate());
                return true;
            }
            return QObject::eventFilter(watched, event);
        }
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // Looks along the focus chain for the next widget that is visible, enabled and takes
            // Tab, passing over the box's own children. The walk ends when it comes round to the
            // box again; then the focus stays where it is, but the key is still used up.
            QWidget* next = key == Qt::Key_Tab ? box_->nextInFocusChain() : box_->previousInFocusChain();
            // The box's own editor stands in the chain too.
            while (next && next != box_ &&
                   (box_->isAncestorOf(next) || !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus))))
                next = key == Qt::Key_Tab ? next->nextInFocusChain() : next->previousInFocusChain();
            if (next && next != box_)
                next->setFocus(key == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        // Swallowed, so that the editor cannot delete the blank text that stands for no date.
        if (erase)
            return true;
        // A step key is used up by filling in the start day: the first Down on a blank box shows
        // that day, the second one steps from it. With Alt held the key is left to the box.
        const bool step = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        if (step && !(press->modifiers() & Qt::AltModifier)) {
            box_->setDate(start_());
            return true;
        }
        // Unlike a step key, the digit still reaches the box after the start day is set, so it is
        // typed into a filled date and not lost.
        if (press->text().size() == 1 && press->text()[0].isDigit())
            box_->setDate(start_());
        return QObject::eventFilter(watched, event);
    }

private:
    QDateEdit* box_;
    std::function<QDate()> start_;
};

// A memo without the line-break hint: Enter moves on, with Ctrl as without.
class EnterMovesOn : public QObject {
public:
    // Owned by the memo it watches, so it lives exactly as long and the caller may drop the
    // pointer.
    explicit EnterMovesOn(QPlainTextEdit* memo) : QObject(memo), memo_(memo) { memo->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != memo_ || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and the keypad's Enter are separate keys in Qt, so both are tested. The modifiers
        // are not looked at, which is why Ctrl makes no difference.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return QObject::eventFilter(watched, event);
        FocusNextControl(memo_->window(), memo_);
        return true;
    }

private:
    QPlainTextEdit* memo_;
};

// Fifteen significant digits keep the binary rounding tail out of sight: a stored 0.1+0.2 shows as
// 0.3, and 12.50 as 12.5. A null gives an empty text, so a missing number never looks like a zero.
QString numberText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15); }
}  // namespace

// ---- The list ---------------------------------------------------------------------------------

void PrintRegisterTable(TFormDM& dm, QWidget* owner, const QString& shortName, const QString& formatFile,
                        const TablePrintOptions& options, const QAbstractItemModel& model,
                        const QList<TablePrintColumn>& columns, RowSet& rows,
                        std::function<std::optional<QVariant>(const QString&)> variables, const QString& costFields,
                        const QStringList& unprinted)
{
    // Without a format file there is nothing to fill in, so the table is previewed as the grid
    // shows it and the report variables are not used.
    if (formatFile.isEmpty()) {
        PrintPreviewDataSet(owner, options, model, columns);
        return;
    }
    report::ReportData data;
    // The format gets two data sets: DATA is the table with the columns handed in, SQL_ZB the rows
    // with all fields that may be seen.
    data.datasets.insert(QStringLiteral("DATA"), TablePrintDataset(model, columns));
    report::Dataset all = report::Dataset::FromRowSet(rows);
    // A format names any field of the rows: those the grid keeps from the operator stay out.
    const QString costs = dm.Settings.HideCost ? kCostColumns + costFields : QString();
    // Runs from the last column to the first, so that removing one does not shift the indexes
    // still to be visited. Every row loses the value at the same position, which keeps rows and
    // columns aligned.
    for (qsizetype c = all.columns.size() - 1; c >= 0; --c) {
        // The brackets make the search match whole names: "[DJ][JE]" holds "[DJ]" but not "[D]".
        // When costs are not hidden the text is empty and matches nothing, so only the unprinted
        // fields go.
        if (!costs.contains(u'[' + all.columns[c] + u']', Qt::CaseInsensitive) &&
            !unprinted.contains(all.columns[c], Qt::CaseInsensitive))
            continue;
        all.columns.removeAt(c);
        for (QVariantList& row : all.rows)
            row.removeAt(c);
    }
    data.datasets.insert(QStringLiteral("SQL_ZB"), all);
    data.variables = [variables](const report::VariableRequest& r) { return variables(r.name); };
    // The format as chosen for this print decides whether it was previewed or printed.
    const ChosenFormat chosen = ChoosePrintFormat(dm.MainForm, PrintFormats::ContextOf(dm), PrintFormats::Family::Gsp,
                                                  shortName, TablePrintTemplate(options, columns), false);
    // The message below is for paper only: after a preview, or when ShowReport answers false,
    // nothing is said.
    const bool printed = report::ShowReport(dm.MainForm, chosen.report, data.datasets, data.variables,
                                            chosen.lookup.preview, chosen.copies(), chosen.rowsPerPage());
    if (printed && !chosen.lookup.preview)
        MsgBox(owner, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void ExportRegisterTable(QWidget* owner, DataGrid& grid, const QAbstractItemModel& model, const QList<int>& leading,
                         const QStringList& unexported, const QString& title, const QList<int>& trailing)
{
    ExcelExportOptions options;
    options.Title = title.isEmpty() ? owner->windowTitle() : title;
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    // The sheet's columns run in this order: the leading ones, the visible ones as VisibleColumns
    // gives them, then the trailing ones. Unexported fields are taken out of the joined list, so
    // they are dropped wherever they came from.
    QList<int> columns = leading + VisibleColumns(*grid.view()) + trailing;
    columns.removeIf([&](int c) {
        // The range test comes first because the numbers handed in may lie outside the grid's
        // columns; those stay in the list, having no field name to compare.
        return c >= 0 && c < grid.columns().size() && unexported.contains(grid.columns()[c].field, Qt::CaseInsensitive);
    });
    options.Columns = columns;
    // Decimals are filed under the column's index in the grid, not its place on the sheet. A
    // negative count means none is set, so the column gets no entry.
    for (int i = 0; i < grid.columns().size(); ++i)
        if (grid.columns()[i].decimals >= 0)
            options.Decimals.insert(i, grid.columns()[i].decimals);
    ExportDataSetToExcel(owner, model, options);
}

QPushButton* ListToolButton(QWidget* parent, QHBoxLayout* bar, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    b->setMinimumWidth(75);
    bar->addWidget(b);
    return b;
}

// Without a current cell the first row stands in, so a fresh list of five rows answers 0. An empty
// list answers -1, which callers must not use as a row.
int ListCurrentRow(const DataGrid& grid, int rows)
{
    const QModelIndex i = grid.view()->currentIndex();
    return i.isValid() ? i.row() : (rows > 0 ? 0 : -1);
}

void ListSetCurrentRow(DataGrid& grid, int row, int rows)
{
    // A row out of range is ignored, so callers may pass "count - 1" for an empty list, or the row
    // after a deletion, without testing it themselves.
    if (row < 0 || row >= rows || !grid.model())
        return;
    // The current cell goes to the first visible column, because column 0 may well be a hidden
    // one.
    int column = 0;
    for (int i = 0; i < grid.columns().size(); ++i)
        if (grid.columns()[i].visible) {
            column = i;
            break;
        }
    grid.view()->setCurrentIndex(grid.model()->index(row, column));
}

// The buttons keep a pointer to the grid, so the grid must live as long as the bar. The insert and
// delete buttons appear only when their functions are given.
QToolBar* GridNavigator(QWidget* parent, DataGrid& grid, const QString& name, std::function<void()> insert,
                        std::function<void()> remove)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(name);
    auto nav = [bar](const char* objectName, const QString& hint, std::function<void()> f) {
        QAction* a = bar->addAction(hint);
        a->setObjectName(QString::fromLatin1(objectName));
        a->setToolTip(hint);
        QObject::connect(a, &QAction::triggered, bar, std::move(f));
    };
    DataGrid* g = &grid;
    // Wraps a rule for the target row into a click handler. The row count is read at each click,
    // so the buttons stay right after the list has been read again or filtered.
    auto move = [g](std::function<int(int current, int rows)> to) {
        return [g, to] {
            const int rows = g->model() ? g->model()->rowCount() : 0;
            if (rows == 0)
                return;
            const QModelIndex at = g->view()->currentIndex();
            // The clamp holds the move inside the list: from row 0 of 5, 上行 asks for -1 and stays
            // at 0; from row 4, 下行 asks for 5 and stays at 4. With no current cell, counting
            // starts from row 0.
            const int row = std::clamp(to(at.isValid() ? at.row() : 0, rows), 0, rows - 1);
            // Keeps the operator's column when there is one; otherwise ListSetCurrentRow picks a
            // visible one.
            if (at.isValid())
                g->view()->setCurrentIndex(g->model()->index(row, at.column()));
            else
                ListSetCurrentRow(*g, row, rows);
        };
    };
    nav("navFirst", QStringLiteral("首行"), move([](int, int) { return 0; }));
    nav("navPrior", QStringLiteral("上行"), move([](int current, int) { return current - 1; }));
    nav("navNext", QStringLiteral("下行"), move([](int current, int) { return current + 1; }));
    nav("navLast", QStringLiteral("尾行"), move([](int, int rows) { return rows - 1; }));
    if (insert)
        nav("navInsert", QStringLiteral("增加"), std::move(insert));
    if (remove)
        nav("navDelete", QStringLiteral("删除"), std::move(remove));
    return bar;
}

// Starts by hiding each grid column and then shows those the description names, so a field that is
// only fetched stays out of sight. It changes the column settings alone: the caller applies them
// to the view, as showColumns does.
void ShowListColumns(DataGrid& grid, const QList<RegisterColumn>& columns)
{
    const int charWidth = QFontMetrics(grid.font()).horizontalAdvance(u'0');
    for (GridColumn& g : grid.columns()) {
        g.readOnly = true;
        g.visible = false;
        for (const RegisterColumn& c : columns)
            if (c.field.text().compare(g.field, Qt::CaseInsensitive) == 0) {
                g.title = c.title;
                // Characters become pixels with a small margin: at 7 pixels a digit, a width of 10
                // gives 10 * 7 + 8 = 78.
                g.width = c.width * charWidth + 8;
                // A listOnly column is hidden here as well, but it is added again when the list is
                // exported or printed.
                g.visible = !c.hidden && !c.listOnly;
                g.alignment = c.centred ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::Alignment();
            }
    }
}

TRegisterListForm::TRegisterListForm(QWidget* owner, TFormDM& dm, const RegisterDescription& d)
    : TChildForm(owner, d.listName(), d.caption), dm_(dm), d_(d), rows_(dm.MainConnection),
      departments_(dm.MainConnection)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    tbHZ = ListToolButton(this, bar, QStringLiteral("汇总[&H]"));
    tbTJ = ListToolButton(this, bar, QStringLiteral("条件[&T]"));
    tbAdd = ListToolButton(this, bar, QStringLiteral("新增[&A]"));
    tbEdit = ListToolButton(this, bar, QStringLiteral("编辑[&M]"));
    tbDelete = ListToolButton(this, bar, QStringLiteral("删除[&D]"));
    tbDC = ListToolButton(this, bar, QStringLiteral("导出[&O]"));
    tbPrint = ListToolButton(this, bar, QStringLiteral("打印[&P]"));
    tbPrintFormat = ListToolButton(this, bar, QStringLiteral("格式[&G]"));
    tbSZBL = ListToolButton(this, bar, QStringLiteral("表栏[&B]"));
    tbExit = ListToolButton(this, bar, QStringLiteral("退出[&E]"));
    bar->addStretch();
    layout->addLayout(bar);

    auto* period = new QHBoxLayout;
    periodBar_ = period;
    lbDate = new QLabel(d.dateLabel, this);
    DateTimePicker1 = datePicker(this, dm.SessionDate);
    DateTimePicker2 = datePicker(this, dm.SessionDate);
    ComboBox_sd = new QComboBox(this);
    DateHelpers::FillDatePresets(ComboBox_sd);
    // Only the listed keys: no typed text can stand for a department the operator may not see.
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setEditable(false);
    DBLookupComboboxEh_BM->setMinimumWidth(160);
    period->addWidget(lbDate);
    period->addWidget(DateTimePicker1);
    auto* to = new QLabel(QStringLiteral("至"), this);
    period->addWidget(to);
    period->addWidget(DateTimePicker2);
    period->addWidget(ComboBox_sd);
    lbDepartment = new QLabel(QStringLiteral("部门："), this);
    period->addWidget(lbDepartment);
    period->addWidget(DBLookupComboboxEh_BM);
    period->addStretch();
    layout->addLayout(period);
    // The pickers are hidden, not left out, because 汇总 reads their dates whether or not the
    // register has a date column.
    if (d.dateColumn.isEmpty())
        for (QWidget* w : {static_cast<QWidget*>(lbDate), static_cast<QWidget*>(DateTimePicker1),
                           static_cast<QWidget*>(to), static_cast<QWidget*>(DateTimePicker2),
                           static_cast<QWidget*>(ComboBox_sd)})
            w->hide();
    if (d.departmentColumn.isEmpty()) {
        lbDepartment->hide();
        DBLookupComboboxEh_BM->hide();
    }

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setTitleSorting(d.titleSorting);
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGridEh1, 1);
    // Without filter columns no filter box is made, which is why applyFilter tests the pointer
    // before it reads the text.
    if (!d.filterColumns.isEmpty()) {
        Edit_FilterContent = new QLineEdit(this);
        Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
        Edit_FilterContent->setProperty("Tag", 8);
        DBNavigator1 = GridNavigator(this, *DBGridEh1, QStringLiteral("DBNavigator1"));
        addToPeriodBar(new QLabel(QStringLiteral("过滤(F1)："), this));
        addToPeriodBar(Edit_FilterContent);
        addToPeriodBar(DBNavigator1);
        connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TRegisterListForm::Edit_FilterContentChange);
        // F1 from anywhere in the list, the grid included.
        auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(f1, &QShortcut::activated, Edit_FilterContent, [this] { Edit_FilterContent->setFocus(); });
    }

    // The grid's columns before anything is queried: the description's, typed as the catalogue
    // has them, so the operator's layout applies from the start.
    QHash<QString, QPair<QString, int>> types;
    {
        // Read once into a map under upper-case names, so each column below finds its type without
        // a query of its own and whatever the case of the description's name.
        db::Query q(dm.MainConnection, QStringLiteral("select MC, LX, XSW from GG_TB_MX where TableName=:t"));
        q.bind(QStringLiteral("t"), d.table.text()).exec();
        while (q.next())
            types.insert(q.value(0).toString().toUpper(), {q.value(1).toString(), q.value(2).toInt()});
    }
    auto addColumn = [&](const QString& name) {
        RowSet::Column c;
        c.name = name;
        // A field the catalogue does not know, such as one computed by the select, counts as text
        // without decimals.
        const auto t = types.value(name.toUpper(), {QStringLiteral("varchar"), 0});
        c.LX = t.first;
        c.XSW = t.second;
        rows_.AddColumn(c);
    };
    // A register that reads its own rows lays out its own columns here and must bring the ID
    // itself if its edit and delete are to find the row.
    if (d.listColumns) {
        d.listColumns(rows_);
    } else {
        for (const RegisterColumn& c : d.columns)
            addColumn(c.field.text());
        // The key the edit and delete stand on, unless the grid shows it (a plan's or a note's number).
        if (rows_.columnIndex(QStringLiteral("ID")) < 0)
            addColumn(QStringLiteral("ID"));
    }
    // The model comes after the columns, and the description's titles and widths come before
    // SetupGridColumns, so that the operator's saved layout is put on top of the defaults and not
    // the other way round.
    model_ = std::make_unique<RowSetModel>(rows_);
    DBGridEh1->setModel(model_.get());
    showColumns();
    SetupGridColumns(dm, *DBGridEh1, d.listName(), d.costColumns);

    lookUpFormat();
    LoadDepartmentLookup(dm, departments_, !d.withClinics, true, QStringLiteral("ALL"));
    for (int r = 0; r < departments_.count(); ++r)
        DBLookupComboboxEh_BM->addItem(departments_.value(r, "MC").toString(), departments_.value(r, "BM"));
    // If the operator's list has no item for all departments, findData gives -1 and the box starts
    // with nothing chosen.
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(kAll));

    connect(tbHZ, &QPushButton::clicked, this, &TRegisterListForm::tbHZClick);
    connect(tbTJ, &QPushButton::clicked, this, &TRegisterListForm::tbTJClick);
    connect(tbAdd, &QPushButton::clicked, this, &TRegisterListForm::tbAddClick);
    connect(tbEdit, &QPushButton::clicked, this, &TRegisterListForm::tbEditClick);
    connect(tbDelete, &QPushButton::clicked, this, &TRegisterListForm::tbDeleteClick);
    connect(tbDC, &QPushButton::clicked, this, &TRegisterListForm::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TRegisterListForm::tbPrintClick);
    connect(tbPrintFormat, &QPushButton::clicked, this, &TRegisterListForm::tbPrintFormatClick);
    connect(tbSZBL, &QPushButton::clicked, this, &TRegisterListForm::tbSZBLClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    connect(ComboBox_sd, &QComboBox::activated, this, &TRegisterListForm::ComboBox_sdChange);
    // Comes last, so a register's additions find each control, the model and the department list
    // in place. It still runs inside this constructor: members of a derived window do not exist
    // yet.
    if (d.listExtras)
        d.listExtras(*this);
}

TRegisterListForm::~TRegisterListForm() = default;

void TRegisterListForm::showColumns()
{
    ShowListColumns(*DBGridEh1, d_.columns);
    // The fetched-only columns are never offered in the layout dialog either: the key ID among
    // them unless the description gives it a place of its own (a record's document number).
    for (GridColumn& g : DBGridEh1->columns())
        if (!g.visible)
            g.tag = 1;
    DBGridEh1->applyColumns();
}

// Kept in fields so that printing need not ask again; it is therefore run once more after the
// format window may have changed the choice.
void TRegisterListForm::lookUpFormat()
{
    const PrintFormats::Lookup format =
        PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, d_.printShortName);
    FormatFile = format.fileName;
    PreviewReport = format.preview;
}

int TRegisterListForm::currentRow() const { return ListCurrentRow(*DBGridEh1, rows_.count()); }

void TRegisterListForm::addToPeriodBar(QWidget* w)
{
    // Before the stretch that closes the bar.
    periodBar_->insertWidget(periodBar_->count() - 1, w);
}

void TRegisterListForm::setCurrentRow(int row) { ListSetCurrentRow(*DBGridEh1, row, rows_.count()); }

// The period's texts are kept as they were at this 汇总, so a later print names the period that was
// asked for even if the pickers have moved since. For 2024-03-05 with day bounds they read
// "2024-03-05 00:00:00" and "2024-03-05 23:59:59".
void TRegisterListForm::tbHZClick()
{
    // A register of bare dates shows them so; whole days show their first and last moments.
    DateFromText = dateText(DateTimePicker1->date()) + (d_.dayBounds ? QStringLiteral(" 00:00:00") : QString());
    DateToText = dateText(DateTimePicker2->date()) + (d_.dayBounds ? QStringLiteral(" 23:59:59") : QString());
    if (d_.beforeSummary && !d_.beforeSummary(*this))
        return;
    WaitCursor wait;
    RegisterListScope scope;
    scope.list = this;
    scope.from = DateTimePicker1->date();
    scope.to = DateTimePicker2->date();
    // The key behind the shown item is used, not its text. A register without a department column
    // asks for all.
    scope.department = d_.departmentColumn.isEmpty() ? kAll : DBLookupComboboxEh_BM->currentData().toString();
    scope.conditions = Conditions;
    if (d_.listFilter)
        scope.extra = d_.listFilter(*this);
    // Stays false until the rows are in. If the read throws, the filter box does nothing until a
    // later 汇总 succeeds.
    queried_ = false;
    // The rows come by ID again: no sort marker stays.
    DBGridEh1->view()->horizontalHeader()->setSortIndicatorShown(false);
    rows_.Close();
    // The model is told at once that the rows are gone, so the view does not ask for old rows
    // while the new ones are being read.
    model_->refresh();
    ReadRegisterList(dm_, d_, scope, rows_);
    // The read may have built the columns anew, so the description's display formats are put on
    // again each time. A field the rows do not have is passed over.
    for (const RegisterColumn& c : d_.columns)
        if (const int i = rows_.columnIndex(c.field.text()); i >= 0 && !c.format.isEmpty()) {
            RowSet::Column::Display shown = rows_.columns()[i].display;
            shown.format = c.format;
            rows_.SetDisplay(i, shown);
        }
    queried_ = true;
    // The filter text left in the box applies to the new rows too, and it is set before the
    // refresh so that the view sees only the narrowed list.
    applyFilter();
    model_->refresh();
    // A reset model shows every column again: the layout goes back on.
    DBGridEh1->applyColumns();
    setCurrentRow(0);
}

void TRegisterListForm::applyFilter()
{
    const QString text = Edit_FilterContent ? Edit_FilterContent->text() : QString();
    if (text.isEmpty()) {
        rows_.ClearFilter();
        return;
    }
    // The filter is kept by the row set and outlives this call, so the columns and the text are
    // copied into it.
    const QList<db::Name> columns = d_.filterColumns;
    rows_.SetFilter([columns, text](const RowSet& rows, int row) {
        // One matching column is enough. The first must start with the text, the others may hold
        // it anywhere: "12" finds a first column "1203" but not "0123", while "0123" in the second
        // column counts.
        for (int i = 0; i < columns.size(); ++i)
            if (db::TextMatches(rows.value(row, columns[i].text()).toString(), text,
                                i == 0 ? db::TextMatch::StartsWith : db::TextMatch::Contains))
                return true;
        return false;
    });
}

void TRegisterListForm::Edit_FilterContentChange()
{
    // Only rows already fetched are narrowed; before the first 汇总 there are none.
    if (!queried_)
        return;
    applyFilter();
    model_->refresh();
    DBGridEh1->applyColumns();
    setCurrentRow(0);
}

// The conditions are only held here; the list changes at the next 汇总. Cancelling keeps the ones
// set before.
void TRegisterListForm::tbTJClick()
{
    TFormCX_TJ dialog(dm_, dm_.MainConnection, qApp->activeWindow(), d_.conditionCode);
    if (dialog.exec() == QDialog::Accepted)
        Conditions = dialog.Conditions();
}

// The most special maker wins: a document's own window, then the register's own, then the general
// form. A null parent means a new row. The caller owns the dialog that comes back.
QDialog* TRegisterListForm::CreateEdit(TRegisterListForm* parent)
{
    // It stands over the main window as any modal window does; the list is only its row source.
    QWidget* owner = dm_.MainForm.data();
    if (d_.makeDocumentEdit)
        return d_.makeDocumentEdit(owner, dm_, parent);
    if (d_.makeEdit)
        return d_.makeEdit(owner, dm_, parent);
    return new TRegisterEditForm(owner, dm_, d_, parent);
}

// The inner block destroys the dialog before the list is read again. The reading does not depend
// on whether anything was saved; only requeryAfterEdit can hold it back, and without that hook it
// always happens.
void TRegisterListForm::tbAddClick()
{
    {
        std::unique_ptr<QDialog> edit(CreateEdit(nullptr));
        edit->exec();
    }
    if (d_.requeryAfterEdit && !d_.requeryAfterEdit(*this))
        return;
    tbHZClick();
    // Goes to the last row, which is the new one where the list runs by ID and the period and
    // filter let it in.
    setCurrentRow(rows_.count() - 1);
}

void TRegisterListForm::tbEditClick()
{
    if (!hasRows())
        return;
    // Noted before the dialog opens, because the dialog moves the list's current row as the
    // operator steps through the records.
    CurrentId = rows_.value(currentRow(), QStringLiteral("ID")).toString();
    {
        std::unique_ptr<QDialog> edit(CreateEdit(this));
        edit->exec();
    }
    if (d_.requeryAfterEdit && !d_.requeryAfterEdit(*this))
        return;
    tbHZClick();
    // Row numbers may have changed with the new reading, so the record is found by its ID. If it
    // is no longer listed, say because its date was moved out of the period, the first row is
    // taken.
    for (int r = 0; r < rows_.count(); ++r)
        if (rows_.value(r, QStringLiteral("ID")).toString().compare(CurrentId, Qt::CaseInsensitive) == 0) {
            setCurrentRow(r);
            return;
        }
    setCurrentRow(0);
}

void TRegisterListForm::tbDeleteClick()
{
    if (!hasRows())
        return;
    const int row = currentRow();
    CurrentId = rows_.value(row, QStringLiteral("ID")).toString();
    // CheckBillRight answers true when the right is missing, so true ends the action. The right
    // and the register's own rule are tested before the question, so nobody confirms a deletion
    // that cannot happen.
    if (!d_.deleteRightKind.isEmpty() && CheckBillRight(dm_, d_.deleteRightKind, QStringLiteral("Delete")))
        return;
    if (d_.beforeDelete && !d_.beforeDelete(*this, row))
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除当前行吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    try {
        // A numbered document is deleted by its ID as text; other rows have an integer key, and
        // their deletion is given the operator's name as well.
        if (!d_.numberedDocument())
            DeleteRegisterRow(dm_.MainConnection, d_, CurrentId.toLongLong(), dm_.OperatorName);
        else
            DeleteRegisterDocument(dm_.MainConnection, d_, CurrentId);
    } catch (const DeleteRefused& e) {
        MsgBox(this, e.message(), kHint, mb::Ok | mb::IconWarning);
        return;
    } catch (const db::DbError& e) {
        // The row stays in the list, as it stays in the database.
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    // The row is taken out of the list without another query. MergeChangeLog then settles the
    // removal, so it is not left standing as a change still to be written.
    rows_.Remove(row);
    rows_.MergeChangeLog();
    model_->refresh();
    DBGridEh1->applyColumns();
    // The row that moved up takes the place. After deleting row 4 of five, min(4, 3) gives 3;
    // after deleting the only row the result is -1, which setCurrentRow ignores.
    setCurrentRow(std::min(row, rows_.count() - 1));
}

void TRegisterListForm::tbDCClick()
{
    if (!hasRows())
        return;
    if (!d_.exportRightKind.isEmpty() && CheckBillRight(dm_, d_.exportRightKind, QStringLiteral("Export")))
        return;
    // The listOnly columns go to the end of the sheet, and the fields named by unprintedFields are
    // left out even if the grid shows them.
    ExportRegisterTable(this, *DBGridEh1, *model_, {}, unprintedFields(), {}, listOnlyColumns());
}

// Gives the columns' positions in the row set, in the description's order. A field missing from
// the rows is skipped, so the list can be shorter than the description's.
QList<int> TRegisterListForm::listOnlyColumns() const
{
    QList<int> out;
    for (const RegisterColumn& c : d_.columns)
        if (c.listOnly)
            if (const int i = rows_.columnIndex(c.field.text()); i >= 0)
                out << i;
    return out;
}

// The register's own hook is asked first and can therefore replace one of the standard names. No
// value means the name is unknown here; a register without listValues answers that for the three
// standard names as well.
std::optional<QVariant> TRegisterListForm::reportValue(const QString& name) const
{
    if (d_.reportValue)
        if (std::optional<QVariant> v = d_.reportValue(*this, name))
            return v;
    if (!d_.listValues)
        return std::nullopt;
    if (name == QStringLiteral("起始日期"))
        return QVariant(DateFromText);
    if (name == QStringLiteral("截止日期"))
        return QVariant(DateToText);
    if (name == QStringLiteral("部门"))
        return QVariant(DBLookupComboboxEh_BM->currentText());
    return std::nullopt;
}

void TRegisterListForm::tbPrintClick()
{
    if (!hasRows())
        return;
    TablePrintOptions options;
    options.Title = windowTitle();
    options.TitleAlign = 1;
    if (d_.listValues)
        options.PageHeader = QStringLiteral("日期范围:") + DateFromText + QStringLiteral("至") + DateToText;
    options.HeaderAlign = 0;
    // The date printed is the server's, so it does not hang on the workstation's clock.
    options.FooterText = QStringLiteral("制表日期：") + dateText(dm_.GetServerNow().date());
    options.PaperSize = 9;
    options.Orientation = 1;
    const QStringList unprinted = unprintedFields();
    QList<TablePrintColumn> columns = TablePrintColumns(*DBGridEh1);
    const int charWidth = QFontMetrics(DBGridEh1->font()).horizontalAdvance(u'0');
    // Columns hidden in the grid have no layout to copy, so title and width come from the
    // description, with the same width sum as in ShowListColumns. They follow after the grid's own
    // columns.
    for (const int i : listOnlyColumns())
        for (const RegisterColumn& c : d_.columns)
            if (c.field.text().compare(rows_.columns()[i].name, Qt::CaseInsensitive) == 0)
                columns.append({i, c.title, double(c.width * charWidth + 8)});
    // Covers a field that has a column in the grid but must not reach paper. The same names go to
    // PrintRegisterTable, which removes them from the full rows a format can read.
    columns.removeIf([&](const TablePrintColumn& c) {
        return c.column >= 0 && c.column < DBGridEh1->columns().size() &&
               unprinted.contains(DBGridEh1->columns()[c.column].field, Qt::CaseInsensitive);
    });
    PrintRegisterTable(dm_, this, d_.printShortName, FormatFile, options, *model_, columns, rows_,
                       [this](const QString& name) { return reportValue(name); }, d_.costColumns, unprinted);
}

void TRegisterListForm::tbPrintFormatClick()
{
    OpenPrintFormatSetup(dm_, QStringLiteral("GSP"), d_.printShortName);
    // The setup may have chosen another format or switched the preview, so the kept values are
    // read again before the next print.
    lookUpFormat();
}

void TRegisterListForm::tbSZBLClick() { OpenColumnStyleDialog(*DBGridEh1, d_.listName(), d_.costColumns); }

void TRegisterListForm::ComboBox_sdChange()
{
    // The preset is reckoned from the session's day, and only the two pickers are set: the rows
    // change with the next 汇总.
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
}

// Answers true when the key is dealt with, so the caller must not pass it on. Escape is accepted
// for that reason: left alone, it would travel on to the parent widgets.
bool RegisterWindowKey(QWidget* window, QKeyEvent* event)
{
    // Enter moves on; no other key is the window's (Esc closes nothing here).
    if (EnterToNextControl(window, window->focusWidget(), event->key(), 0))
        return true;
    if (event->key() != Qt::Key_Escape)
        return false;
    event->accept();
    return true;
}

void TRegisterListForm::keyPressEvent(QKeyEvent* event)
{
    if (!RegisterWindowKey(this, event))
        TChildForm::keyPressEvent(event);
}

// ---- The edit window --------------------------------------------------------------------------

TRegisterEditForm::TRegisterEditForm(QWidget* owner, TFormDM& dm, const RegisterDescription& d,
                                     RegisterRows* parent)
    : QDialog(owner), dm_(dm), d_(d), parent_(parent), record_(dm, d), departments_(dm.MainConnection)
{
    // A null parent means a new row throughout this form: it gives the title its ending, leaves
    // the step buttons without a row to step from, and makes the record load with ID 0.
    setObjectName(d.editName());
    setWindowTitle(d.editCaption + (parent ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    auto* layout = new QVBoxLayout(this);
    // One column of sections, or two when a control stands on the right; each section a grid of
    // label and control lines: the column's plain part, a group box, or a page of a page control.
    auto* columnsRow = new QHBoxLayout;
    layout->addLayout(columnsRow);
    QVBoxLayout* sides[2] = {new QVBoxLayout, nullptr};
    columnsRow->addLayout(sides[0]);
    // The right-hand column is made only if some control asks for it; otherwise each section goes
    // to the left, whatever its side says.
    if (std::any_of(d.controls.begin(), d.controls.end(), [](const EditControl& c) { return c.side == 1; })) {
        sides[1] = new QVBoxLayout;
        columnsRow->addLayout(sides[1]);
    }
    struct Section {
        QGridLayout* grid;
        int line = 0;
    };
    std::map<QString, Section> sections;
    QHash<QString, QTabWidget*> pageControls;
    auto sectionFor = [&](const EditControl& c) -> Section& {
        const int sideIndex = c.side == 1 && sides[1] ? 1 : 0;
        // The side is part of the key, so the same group name on both sides makes two boxes. An
        // empty group is the plain part of its side.
        const QString key = QString::number(sideIndex) + u'|' + c.group;
        if (auto it = sections.find(key); it != sections.end())
            return it->second;
        QVBoxLayout* side = sides[sideIndex];
        auto* grid = new QGridLayout;
        if (c.group.isEmpty()) {
            side->addLayout(grid);
        } else if (!c.group.contains(u'|')) {
            auto* box = new QGroupBox(c.group, this);
            box->setLayout(grid);
            side->addWidget(box);
        } else {
            // A group written as "name|title" is a page: "Pages|First" and "Pages|Second" make one
            // page control called Pages with two tabs. The control is made with its first page and
            // found by name after that.
            const QString name = c.group.section(u'|', 0, 0);
            QTabWidget*& tabs = pageControls[name];
            if (!tabs) {
                tabs = new QTabWidget(this);
                tabs->setObjectName(name);
                side->addWidget(tabs);
            }
            auto* page = new QWidget(tabs);
            page->setLayout(grid);
            tabs->addTab(page, c.group.section(u'|', 1));
        }
        return sections.emplace(key, Section{grid, 0}).first->second;
    };
    for (const EditControl& c : d.controls) {
        Section& section = sectionFor(c);
        QGridLayout* grid = section.grid;
        const int line = section.line;
        grid->addWidget(new QLabel(c.label, this), line, 0);
        QWidget* w = nullptr;
        const QString column = c.column.text();
        switch (c.kind) {
        case ControlKind::Department: {
            DBLookupComboboxEh_BM = new QComboBox(this);
            DBLookupComboboxEh_BM->setEditable(false);
            Edit_BMMC = new QLineEdit(this);
            Edit_BMMC->setReadOnly(true);
            Edit_BMMC->setEnabled(false);
            Edit_BMMC->setFocusPolicy(Qt::NoFocus);
            grid->addWidget(DBLookupComboboxEh_BM, line, 1);
            grid->addWidget(Edit_BMMC, line, 2);
            // activated comes only from the operator's choice, not from setCurrentIndex, so
            // filling the box writes nothing into the row.
            connect(DBLookupComboboxEh_BM, &QComboBox::activated, this, [this] {
                DBLookupComboboxEh_BMKeyValueChanged();
            });
            w = DBLookupComboboxEh_BM;
            break;
        }
        case ControlKind::MedicineCode: {
            medicineEdit_ = new QLineEdit(this);
            btChoice = new QPushButton(QStringLiteral("..."), this);
            btChoice->setAutoDefault(false);
            // The button takes no focus, so clicking it does not make the code box finish its
            // editing: a half-typed code is not looked up just before the selection window opens.
            btChoice->setFocusPolicy(Qt::NoFocus);
            btChoice->setMaximumWidth(28);
            auto* row = new QHBoxLayout;
            row->addWidget(medicineEdit_);
            row->addWidget(btChoice);
            grid->addLayout(row, line, 1);
            connect(medicineEdit_, &QLineEdit::editingFinished, this, [this] { postMedicineCode(); });
            connect(btChoice, &QPushButton::clicked, this, &TRegisterEditForm::btChoiceClick);
            w = medicineEdit_;
            break;
        }
        case ControlKind::Text:
        case ControlKind::Number: {
            auto* e = new QLineEdit(this);
            if (c.kind == ControlKind::Number) {
                auto* v = new QDoubleValidator(e);
                v->setNotation(QDoubleValidator::StandardNotation);
                e->setValidator(v);
            }
            const bool number = c.kind == ControlKind::Number;
            // textEdited fires for typing only, not for setText, so unlike the combo and memo
            // handlers this one needs no test of showing_.
            connect(e, &QLineEdit::textEdited, this, [this, e, column, number](const QString& text) {
                const db::Name name = db::Name::column(dm_.MainConnection, d_.table, column);
                if (!number) {
                    record_.setValue(name, text);
                } else if (!record_.trySetValue(name, text.isEmpty() ? QVariant() : QVariant(text))) {
                    // A number the column cannot hold goes back to what the row holds; a number
                    // being begun ("-", ".") holds none yet. The edit never shows a value the row lacks.
                    QString typed = text;
                    // validate may change the text and the position it is given, so it works on a
                    // copy. Digits too large for the column are Acceptable to the validator and
                    // return to the stored number; a lone "-" is not, so the row takes null and
                    // the typing goes on.
                    int at = 0;
                    if (e->validator()->validate(typed, at) == QValidator::Acceptable)
                        e->setText(numberText(record_.value(name)));
                    else
                        record_.setValue(name, QVariant());
                }
                changed();
            });
            grid->addWidget(e, line, 1, 1, 2);
            w = e;
            break;
        }
        case ControlKind::Combo: {
            auto* box = new QComboBox(this);
            box->setEditable(true);
            // Without fixed items the box offers the values already used in this column. Either
            // way other text may be typed, since the box is editable.
            if (c.items.isEmpty())
                FillDistinctValues(dm.MainConnection, d.table, c.column, box);
            else
                box->addItems(c.items);
            connect(box, &QComboBox::editTextChanged, this, [this, column](const QString& text) {
                // editTextChanged also fires when showRow sets the text; without this test merely
                // loading a record would count as a change.
                if (showing_)
                    return;
                record_.setValue(db::Name::column(dm_.MainConnection, d_.table, column), text);
                changed();
            });
            grid->addWidget(box, line, 1, 1, 2);
            w = box;
            break;
        }
        case ControlKind::Date: {
            auto* p = datePicker(this, dm.SessionDate);
            if (c.optional) {
                // Its first day stands for no date.
                p->setMinimumDate(QDate(1900, 1, 1));
                p->setSpecialValueText(QStringLiteral(" "));
                new BlankDateKeys(p, [this] { return dm_.SessionDate; });
            }
            // The date is not written to the record here: btSaveClick collects the dates from the
            // pickers. Only the change is noted, so that leaving asks first.
            connect(p, &QDateEdit::dateChanged, this, [this] {
                if (!showing_)
                    changed();
            });
            grid->addWidget(p, line, 1, 1, 2);
            w = p;
            break;
        }
        case ControlKind::Lookup: {
            auto* box = new QComboBox(this);
            box->setEditable(false);
            auto rows = std::make_shared<RowSet>(dm.MainConnection);
            if (c.lookup)
                c.lookup(dm, *rows);
            // The key is kept as text, and showRow looks for it as text too; keys of different
            // types could miss each other.
            for (int r = 0; r < rows->count(); ++r)
                box->addItem(rows->value(r, "MC").toString(), rows->value(r, "BM").toString());
            // Qt chooses the first item of a filled box by itself. With the choice taken away, the
            // operator has to make one, and a required check can notice when it is missing.
            box->setCurrentIndex(-1);
            lookups_.insert(column.toUpper(), rows);
            connect(box, &QComboBox::activated, this, [this, box, column] {
                if (showing_ || box->currentIndex() < 0)
                    return;
                record_.setValue(db::Name::column(dm_.MainConnection, d_.table, column), box->currentData());
                changed();
            });
            grid->addWidget(box, line, 1, 1, 2);
            w = box;
            break;
        }
        case ControlKind::Memo: {
            auto* m = new QPlainTextEdit(this);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Tab moves to the next control and is not typed into the memo as a character.
            m->setTabChangesFocus(true);
            m->setMaximumHeight(QFontMetrics(m->font()).lineSpacing() * 4 + 12);
            if (!c.hint.isEmpty()) {
                m->setToolTip(c.hint);
                MemoEnterKeys(m);
            } else {
                new EnterMovesOn(m);
            }
            connect(m, &QPlainTextEdit::textChanged, this, [this, m, column] {
                if (showing_)
                    return;
                record_.setValue(db::Name::column(dm_.MainConnection, d_.table, column), m->toPlainText());
                changed();
            });
            grid->addWidget(m, line, 1, 1, 2);
            w = m;
            break;
        }
        case ControlKind::Choice: {
            auto* box = new QComboBox(this);
            box->setEditable(false);
            box->addItems(c.items);
            box->setCurrentIndex(-1);
            // Stores the text that is shown, where a Lookup box stores the key behind it.
            connect(box, &QComboBox::activated, this, [this, box, column] {
                if (showing_ || box->currentIndex() < 0)
                    return;
                record_.setValue(db::Name::column(dm_.MainConnection, d_.table, column), box->currentText());
                changed();
            });
            grid->addWidget(box, line, 1, 1, 2);
            w = box;
            break;
        }
        case ControlKind::DateTime: {
            auto* p = datePicker(this, dm.SessionDate);
            auto* time = new QTimeEdit(this);
            time->setDisplayFormat(QStringLiteral("HH:mm"));
            time->setProperty("Tag", c.tag);
            times_.insert(column.toUpper(), time);
            auto* row = new QHBoxLayout;
            row->addWidget(p);
            row->addWidget(time);
            grid->addLayout(row, line, 1, 1, 2);
            // The row holds what both pickers show, so a save writes exactly that.
            const bool asText = c.asText;
            // One handler serves both pickers, since the row has a single value for day and time.
            // Unlike a Date control it writes at once, as text or as a date-time according to the
            // column.
            auto take = [this, p, time, column, asText] {
                if (showing_)
                    return;
                const QDateTime at(p->date(), time->time());
                record_.setValue(db::Name::column(dm_.MainConnection, d_.table, column),
                                 asText ? QVariant(DateTimeUtils::DateTimeText(at)) : QVariant(at));
                changed();
            };
            connect(p, &QDateEdit::dateChanged, this, take);
            connect(time, &QTimeEdit::timeChanged, this, take);
            w = p;
            break;
        }
        }
        // Each control is filed under its upper-case column name, so two controls on the same
        // column would leave only the later one to be found.
        w->setProperty("Tag", c.tag);
        controls_.insert(column.toUpper(), w);
        ++section.line;
    }
    for (QVBoxLayout* side : sides)
        if (side)
            side->addStretch();
    auto* buttons = new QHBoxLayout;
    btPrior = new QPushButton(QStringLiteral("上移(&U)"), this);
    btNext = new QPushButton(QStringLiteral("下移(&D)"), this);
    btSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    // A dialog's buttons are auto-default in Qt, and Enter would press one of them. Here Enter is
    // to move on through the controls.
    for (QPushButton* b : {btPrior, btNext, btSave, btExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btPrior, &QPushButton::clicked, this, &TRegisterEditForm::btPriorClick);
    connect(btNext, &QPushButton::clicked, this, &TRegisterEditForm::btNextClick);
    connect(btSave, &QPushButton::clicked, this, &TRegisterEditForm::btSaveClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // Must follow the making of the controls and the buttons, because the order is set between
    // widgets that exist.
    orderTabs();
    // Alt and a button's letter act here before any other window's letters.
    new WindowMnemonics(this);

    std::optional<RowCursor> rows;
    if (parent_)
        rows = RowCursor{parent_->currentRow(), parent_->rows().count()};
    MovePriorNext(btPrior, btNext, rows, QString());
    // CheckOtherRight answers true when the right is missing, so the result is turned round. It
    // matters only to registers that take their medicines from stock.
    if (d.stockEntry())
        seeAll_ = !CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP"));
    // The departments have to be in the box before LoadRecord, which looks for the row's
    // department among them. The register's extra controls come before it too, so that afterLoad
    // can use them.
    LoadDepartmentLookup(dm, departments_, !d.withClinics, true, QString());
    if (DBLookupComboboxEh_BM)
        FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    if (d.editExtras)
        d.editExtras(*this);
    const qint64 id = parent_ ? parent_->rows().value(parent_->currentRow(), QStringLiteral("ID")).toLongLong() : 0;
    LoadRecord(id);
}

TRegisterEditForm::~TRegisterEditForm() = default;

QLineEdit* TRegisterEditForm::edit(const QString& column) const { return qobject_cast<QLineEdit*>(control(column)); }

QDateEdit* TRegisterEditForm::picker(const QString& column) const { return qobject_cast<QDateEdit*>(control(column)); }

// Fills the form for one record, at opening and again at each step. The date pickers and the
// department box are set here; the other controls follow in showRow, and the register's afterLoad
// sees the finished form.
void TRegisterEditForm::LoadRecord(qint64 id)
{
    record_.Load(id);
    // A new row counts as unsaved from the start, so leaving it asks first even if nothing was
    // typed. An existing one starts without changes.
    editing_ = record_.isNew();
    showing_ = true;
    for (const db::Name& column : d_.dateColumns()) {
        const QDate date = record_.value(column).toDate();
        QDateEdit* p = picker(column.text());
        if (!p)
            continue;
        // An optional date without a value goes to the box's first day, which shows as blank. A
        // required one goes to the session's day, also for an old row whose date is missing, and
        // the next save then writes that day.
        if (d_.control(column.text())->optional)
            p->setDate(!record_.isNew() && date.isValid() ? date : p->minimumDate());
        else
            p->setDate(record_.isNew() || !date.isValid() ? dm_.SessionDate : date);
    }
    for (const EditControl& c : d_.controls) {
        if (c.kind != ControlKind::DateTime)
            continue;
        // A new row starts at the server's moment, which the row takes at once.
        const QVariant stored = record_.value(c.column);
        QDateTime at = c.asText ? DateTimeUtils::ParseDateTimeText(stored.toString()).value_or(QDateTime())
                                : stored.toDateTime();
        // An existing row whose moment is missing or cannot be read is treated like a new one and
        // takes the server's time.
        if (record_.isNew() || !at.isValid()) {
            at = dm_.GetServerNow();
            // At 14:05:37 the text becomes that of 14:05:00. With the seconds left in, the row
            // would hold something the pickers do not show.
            if (c.asText) {
                // The pickers show minutes: the text holds what they show.
                at.setTime(QTime(at.time().hour(), at.time().minute()));
                record_.setValue(c.column, DateTimeUtils::DateTimeText(at));
            } else {
                record_.setValue(c.column, at);
            }
        }
        picker(c.column.text())->setDate(at.date());
        timePicker(c.column.text())->setTime(at.time());
    }
    showing_ = false;
    // The box takes the row's department; a listed one writes its plain name. A department the box
    // does not list keeps the row's key and stored name. Either way a row with one counts as a change.
    const QString dept = d_.departmentColumn.isEmpty() ? QString() : record_.value(d_.departmentColumn).toString();
    if (DBLookupComboboxEh_BM) {
        if (showDepartment(dept))
            DBLookupComboboxEh_BMKeyValueChanged();
        if (!dept.isEmpty())
            changed();
    }
    showRow();
    if (d_.afterLoad)
        d_.afterLoad(*this);
}

// Copies the record into the line edits, the editable boxes, the memos, and the choice and lookup
// boxes. Date pickers and the department box match none of the branches and keep what LoadRecord
// gave them. At the end showing_ is cleared, not restored, so this must not be called in the
// middle of another filling.
void TRegisterEditForm::showRow()
{
    showing_ = true;
    for (const EditControl& c : d_.controls) {
        const QVariant v = record_.value(c.column);
        QWidget* w = control(c.column.text());
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            QString text = v.toString();
            if (c.kind == ControlKind::Number)
                text = numberText(v);
            e->setText(text);
        } else if (auto* box = qobject_cast<QComboBox*>(w); box && box->isEditable()) {
            box->setEditText(v.toString());
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            // Setting the same text again would throw the cursor to the start and empty the undo
            // history, so an unchanged memo is left alone.
            if (m->toPlainText() != v.toString())
                m->setPlainText(v.toString());
        } else if (box && c.kind == ControlKind::Choice) {
            // A value that is none of the items shows no choice.
            box->setCurrentIndex(v.toString().isEmpty() ? -1 : box->findText(v.toString()));
        } else if (box && c.kind == ControlKind::Lookup) {
            // A key the box does not list (a deleted carrier) shows an empty box.
            box->setCurrentIndex(v.isNull() ? -1 : box->findData(v.toString()));
        }
    }
    if (Edit_BMMC)
        Edit_BMMC->setText(record_.value(d_.departmentNameColumn).toString());
    showing_ = false;
}

bool TRegisterEditForm::showDepartment(const QString& code)
{
    // An empty or unlisted code clears the box and gives false. Setting the index does not fire
    // activated, so the caller decides whether the row is written.
    const int index = code.isEmpty() ? -1 : DBLookupComboboxEh_BM->findData(code);
    DBLookupComboboxEh_BM->setCurrentIndex(index);
    return index >= 0;
}

void TRegisterEditForm::DBLookupComboboxEh_BMKeyValueChanged()
{
    // Only a listed key is written: an empty box never blanks the row's department.
    if (DBLookupComboboxEh_BM->currentIndex() < 0)
        return;
    const QString code = DBLookupComboboxEh_BM->currentData().toString();
    record_.setValue(d_.departmentColumn, code);
    for (int r = 0; r < departments_.count(); ++r)
        if (departments_.value(r, "BM").toString() == code) {
            // The name stored is the department's MZ, not the MC that the list windows show in
            // their department box.
            record_.setValue(d_.departmentNameColumn, departments_.value(r, "MZ"));
            break;
        }
    if (Edit_BMMC)
        Edit_BMMC->setText(record_.value(d_.departmentNameColumn).toString());
    changed();
}

// Runs when the code box is left and once more before a save. An unchanged code does nothing, so
// passing through the box never starts a lookup.
void TRegisterEditForm::postMedicineCode()
{
    if (!medicineEdit_ || showing_)
        return;
    const QString text = medicineEdit_->text();
    const QString stored = record_.value(d_.medicineColumn()).toString();
    if (text == stored)
        return;
    // showRow then puts the record's code back into the box. After a failed or cancelled lookup
    // the old code returns, and so it does when the box was emptied: clearing the text does not
    // clear the medicine.
    LookupDrug(text, true);
    showRow();
}

// Finds medicines by a text and puts one into the record. A stock register needs the department
// first and searches its stock, the others search the medicines at large. No match ends with a
// message, and several need the selection window.
void TRegisterEditForm::LookupDrug(const QString& text, bool typed)
{
    if (text.isEmpty())
        return;
    if (d_.beforeDrugLookup && !d_.beforeDrugLookup(*this))
        return;
    const bool fromStock = d_.stockEntry();
    if (fromStock && DBLookupComboboxEh_BM &&
        WarnIfNotChosen(this, DBLookupComboboxEh_BM->currentText(), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    RowSet matches(dm_.MainConnection);
    if (fromStock)
        record_.FindStockDrugs(text, seeAll_, matches);
    else
        record_.FindDrugs(text, typed, matches);
    if (matches.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    // The selection window is asked for only when there is a choice to make; a single match gets
    // by without it.
    if (matches.count() > 1 && !Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), this))
        return;
    int row = 0;
    // A true answer ends the lookup and leaves the record as it was. The row may come back
    // negative, so the uses below take at least row 0.
    if (PickFromDrugMatches(dm_, matches, QString(), row))
        return;
    if (fromStock) {
        // Mode 2 marks a typed code, mode 1 one that was picked; AddYP uses the difference to
        // decide where the focus goes after a failure.
        AddYP(matches.value(std::max(row, 0), QStringLiteral("BM")).toString(), typed ? 2 : 1);
        return;
    }
    record_.TakeDrug(matches, std::max(row, 0));
    changed();
    // The hook comes before showRow, so whatever it changes in the record is on the screen at
    // once.
    if (d_.afterDrug)
        d_.afterDrug(*this);
    showRow();
}

// If the stock has no such medicine, mode 1 shows a message, mode 2 also puts the focus back into
// the code box, and mode 3 fails in silence for the caller to handle. The controls are refreshed
// in each case, so a rejected code does not stay in the box.
bool TRegisterEditForm::AddYP(const QString& drugCode, int mode)
{
    const bool added = record_.AddYP(drugCode) > 0;
    if (added)
        changed();
    showRow();
    if (!added && mode != 3)
        MsgBox(this, QStringLiteral("该药品在库存中不存在！"), kHint, mb::Ok | mb::IconWarning);
    if (!added && mode == 2 && medicineEdit_)
        medicineEdit_->setFocus();
    return added;
}

void TRegisterEditForm::btChoiceClick()
{
    if (d_.stockEntry()) {
        // The stock belongs to a department, so without one there is nothing to choose from, and
        // the focus goes to the box that is missing its choice.
        if (DBLookupComboboxEh_BM && WarnIfNotChosen(this, DBLookupComboboxEh_BM->currentText(), QStringLiteral("部门"))) {
            DBLookupComboboxEh_BM->setFocus();
            return;
        }
        if (!Pickers::Require(QStringLiteral("TFormChoiceYP_KC"), QStringLiteral("库存药品选择"), this))
            return;
        StockDrugOptions options;
        options.dept = record_.value(d_.departmentColumn).toString();
        QStringList codes;
        // A record holds one medicine: the first chosen.
        if (PickStockDrug(options, codes) && !codes.isEmpty())
            AddYP(codes.first(), 1);
        return;
    }
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP"), QStringLiteral("药品选择"), this))
        return;
    QStringList params{QString(), QStringLiteral("0")};
    // The code picked goes through the same lookup as a typed one, marked as not typed, so the
    // record is filled in one place for both.
    if (PickDrug(params) && !params.isEmpty())
        LookupDrug(params.first(), false);
    showRow();
}

// Moves the list's current row along with the form, so list and form stay on the same record. A
// negative answer from MovePriorNext means there is no row to go to, and the form keeps the record
// it has.
void TRegisterEditForm::step(const QString& direction)
{
    if (!parent_)
        return;
    const int row = MovePriorNext(btPrior, btNext, RowCursor{parent_->currentRow(), parent_->rows().count()}, direction);
    if (row < 0)
        return;
    parent_->setCurrentRow(row);
    LoadRecord(parent_->rows().value(row, QStringLiteral("ID")).toLongLong());
}

// Tab follows the order of the description, with a time box right behind its date, then the four
// buttons, then the controls marked afterButtons. The order is chained pair by pair: a, b, c gives
// a to b, then b to c.
void TRegisterEditForm::orderTabs()
{
    QList<QWidget*> order;
    QList<QWidget*> after;
    for (const EditControl& c : d_.controls) {
        QList<QWidget*>& to = c.afterButtons ? after : order;
        to << control(c.column.text());
        if (QTimeEdit* time = timePicker(c.column.text()))
            to << time;
    }
    order << btPrior << btNext << btSave << btExit << after;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TRegisterEditForm::btPriorClick() { step(QStringLiteral("P")); }

void TRegisterEditForm::btNextClick() { step(QStringLiteral("N")); }

void TRegisterEditForm::btSaveClick()
{
    // A code may still be in the box without having been looked up, for instance when the save
    // comes by its key while the box has the focus.
    postMedicineCode();
    // What is checked and saved is what the controls show.
    showRow();
    // The checks run in the description's order and the first failure ends the save, so the
    // operator gets one message at a time. A check whose condition does not hold is passed over.
    for (const RequiredCheck& check : d_.checks) {
        if (check.when && !check.when(*this))
            continue;
        // The department is judged by the box. A row may hold one the box does not list; the box
        // is then empty and the check fails, unless the check asks for the stored value.
        const bool department = check.column == d_.departmentColumn && DBLookupComboboxEh_BM && !check.stored;
        const EditControl* own = d_.control(check.column.text());
        // A lookup box is checked by what it shows: a key it does not list is no choice.
        const bool lookup = own && own->kind == ControlKind::Lookup && !check.stored;
        const QVariant v = department ? DBLookupComboboxEh_BM->currentData()
                           : lookup   ? qobject_cast<QComboBox*>(control(check.column.text()))->currentData()
                                      : record_.value(check.column);
        bool failed = false;
        switch (check.kind) {
        case CheckKind::NotChosen:
            failed = WarnIfNotChosen(this, v.toString(), check.label);
            break;
        case CheckKind::Empty:
            failed = WarnIfEmpty(this, v.toString(), check.label);
            break;
        case CheckKind::Zero:
            failed = WarnIfZero(this, check.label, v.toDouble());
            break;
        }
        if (failed) {
            // The check may name another control to go to; otherwise the column's own gets the
            // focus. With neither, only the message is shown.
            if (QWidget* w = check.focus ? check.focus(*this) : control(check.column.text()))
                w->setFocus();
            return;
        }
    }
    // Dates reach the record only here. An optional picker on its first day gives a null date, so
    // 1900-01-01 stands for blank on the screen and is not saved as a day. Columns without a
    // picker are left out.
    QList<QPair<db::Name, QDate>> dates;
    for (const db::Name& column : d_.dateColumns())
        if (QDateEdit* p = picker(column.text()))
            dates.append({column, d_.control(column.text())->optional && p->date() == p->minimumDate() ? QDate() : p->date()});
    try {
        record_.Save(dm_.OperatorName, dates);
    } catch (const db::DbError& e) {
        // Rolled back already; the entries stay for another try.
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    // Cleared only after Save has returned: a failed save leaves the form marked as unsaved, and
    // leaving still asks. The row is then shown again, so whatever the save filled in becomes
    // visible.
    editing_ = false;
    showRow();
    if (d_.afterSave)
        d_.afterSave(*this);
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

// The button, Escape and the window's close box all end here through reject, so this one place
// guards unsaved entries. Any answer but yes keeps the dialog open with everything in it.
void TRegisterEditForm::done(int result)
{
    if (editing_ && MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                           mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QDialog::done(result);
}

void TRegisterEditForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter is offered to the focus step first, because QDialog's own handling would press the
    // default button with it.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

}  // namespace gsp

// ---- Registration -----------------------------------------------------------------------------

void RegisterGspRegisterWindows()
{
    using namespace gsp;
    // The descriptions are captured by address, so each of these functions must return an object
    // that lives as long as the registry uses it. The data module is looked up only when a window
    // is opened.
    for (const RegisterDescription* d : {&DestructionRegister(), &LossApprovalRegister(), &HandlingRegister(),
                                         &RecallRegister(), &RetrievalRegister(), &CollectionRegister(),
                                         &RejectionReport(), &CarrierRegister(), &DriverRegister(),
                                         &VehicleRegister(), &TransportNoteList(),
                                         &BinFillingRegister(), &BinClearingRegister()}) {
        WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
            TFormDM& dm = *FormDM;
            return d->makeList ? d->makeList(owner, dm) : new TRegisterListForm(owner, dm, *d);
        });
        // Other windows open an edit window of a register for a new row.
        WindowRegistry::Register(d->editClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
            TFormDM& dm = *FormDM;
            // Keeps to the same order as CreateEdit: the document's window, the register's own,
            // then the general form. The null parent makes the window start on a new row.
            if (d->makeDocumentEdit)
                return d->makeDocumentEdit(owner, dm, nullptr);
            return d->makeEdit ? d->makeEdit(owner, dm, nullptr) : new TRegisterEditForm(owner, dm, *d, nullptr);
        });
    }
    // The monthly temperature and humidity sheet: a window of its own, no edit window.
    WindowRegistry::Register(QStringLiteral("TFormGSP_WSDJLB_List"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_WSDJLB_List(owner, *FormDM);
    });
    RegisterQualityBookWindows();
    RegisterLedgerWindows();
    RegisterRecordViewWindows();
}
