/*
 * Shows an income statement whose lines are defined in the table GG_LRB, and holds the dialog that
 * edits such a definition. PrepareDY loads the lines into the grid, and tbHZClick passes them to
 * IncomeStatement and writes the two amounts back by row position. TLayoutDefinition is a general
 * editor for a table of layout lines: it opens the table as a row set, shows chosen columns and
 * saves on request. TFormZW_LRB_DY supplies it with the table and columns of this statement. A
 * changed definition takes effect at the next run, which reads the lines again.
 */
#include "ZW_LRBForm.h"

#include "BookReportForm.h"

#include "books/Statements.h"
#include "base/DateHelpers.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace books;

namespace {
const QString kHint = QStringLiteral("提示：");
const QString kCaption = QStringLiteral("利润表");
ResultColumn column(const QString& field, const QString& type, const QString& title, int decimals, int width,
                    bool shown = true)
{
    ResultColumn c;
    c.field = field;
    c.type = type;
    c.title = title;
    c.decimals = decimals;
    c.width = width;
    c.shown = shown;
    return c;
}
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// A cell reading "0" is shown empty.
QVariant blankZero(const QVariant& v) { return text(v) == QLatin1String("0") ? QVariant() : v; }
// No amount gives an empty cell, whereas a computed zero remains a number.
QVariant money(const std::optional<qint64>& cents) { return cents ? QVariant(vouchers::FromCents(*cents)) : QVariant(); }
}  // namespace

TFormZW_LRB::TFormZW_LRB(QWidget* owner, TFormDM& dm, bool asTab)
    : TReportForm(owner, dm, QStringLiteral("FormZW_LRB"), kCaption, asTab)
{
    frame->run = [this] {
        Operation op(this, kOperationFailed);
        tbHZClick();
    };
    frame->exit = [this] { close(); };
    frame->printKey = QStringLiteral("ZW301");
    frame->exportTitle = kCaption;
    frame->grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The frame's own handler is removed, so a click prints once, through tbPrintClick.
    disconnect(frame->btPrint, nullptr, frame, nullptr);
    connect(frame->btPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    tbPrintFormat = new QPushButton(QStringLiteral("格式[&G]"));
    tbPrintFormat->setObjectName(QStringLiteral("tbPrintFormat"));
    tbDefine = new QPushButton(QStringLiteral("定义[&D]"));
    tbDefine->setObjectName(QStringLiteral("tbDefine"));
    frame->addButton(tbPrintFormat);
    frame->addButton(tbDefine);
    connect(tbPrintFormat, &QPushButton::clicked, this, [this] { tbPrintFormatClick(); });
    connect(tbDefine, &QPushButton::clicked, this, [this] { tbDefineClick(); });

    const DateRangeBoxes range = MakeDateRangeBoxes(this, dm, true);
    DateTimePicker1 = range.from;
    DateTimePicker2 = range.to;
    ComboBox_sd = range.presets;
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
    frame->boxes->addWidget(ProgressBar1, 1);

    // KMBM and YSF are hidden but not spare: tbHZClick reads the account code and the operator of
    // each line back from them.
    frame->table().AddColumns({
        column(QStringLiteral("XM"), QStringLiteral("varchar"), QStringLiteral("项目"), -1, 300),
        column(QStringLiteral("HC"), QStringLiteral("int"), QStringLiteral("行次"), -1, 50),
        column(QStringLiteral("BQ"), QStringLiteral("numeric"), QStringLiteral("本期数"), 2, 120),
        column(QStringLiteral("LJ"), QStringLiteral("numeric"), QStringLiteral("本年累计数"), 2, 120),
        column(QStringLiteral("KMBM"), QStringLiteral("varchar"), QStringLiteral("科目编码"), -1, 80, false),
        column(QStringLiteral("YSF"), QStringLiteral("varchar"), QStringLiteral("运算符"), -1, 40, false),
    });
    // The lines are loaded at once, so the window opens with the items of the statement and empty
    // amounts.
    PrepareDY();
    frame->showTable();
    frame->grid->setFooterVisible(false);
}

// Replaces all rows with the stored definition in ID order. BQ and LJ are not set, so amounts from
// an earlier run disappear with the old rows.
void TFormZW_LRB::PrepareDY()
{
    ResultTable& t = frame->table();
    t.Clear();
    db::Query q(frame->dm().MainConnection, QStringLiteral("select XM, HC, KMBM, YSF from GG_LRB order by ID"));
    q.exec();
    while (q.next())
        t.AppendRow({{QStringLiteral("XM"), blankZero(q.value(0))},
                     {QStringLiteral("HC"), blankZero(q.value(1))},
                     {QStringLiteral("KMBM"), blankZero(q.value(2))},
                     {QStringLiteral("YSF"), blankZero(q.value(3))}});
}

void TFormZW_LRB::tbHZClick()
{
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    // Checked before PrepareDY, so a refused range leaves the last statement standing.
    if (SpansYears(from, to)) {
        MsgBox(this, CrossYearMessage(), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor when the method is left, also if the computation throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Reading the definition again picks up changes made through tbDefineClick since the last run.
    PrepareDY();
    ResultTable& t = frame->table();
    QList<IncomeLine> lines;
    // lines[i] is built from row i, and the results go back by the same index, so rows must not be
    // added, removed or reordered in between. A blank HC becomes 0.
    for (int i = 0; i < t.count(); ++i)
        lines.append({text(t.value(i, QStringLiteral("XM"))), t.value(i, QStringLiteral("HC")).toInt(),
                      text(t.value(i, QStringLiteral("KMBM"))), text(t.value(i, QStringLiteral("YSF"))), {}, {}});
    // The computation is a single call, so the bar has no steps between: it gets its range now and
    // jumps to full once the amounts are in.
    ProgressBar1->setRange(0, int(lines.size()));
    // Works on the list itself: the two empty members at the end of each line, range and year, are
    // read from it below.
    IncomeStatement(frame->dm().MainConnection, from, to, lines);
    for (int i = 0; i < lines.size(); ++i) {
        t.rows().setValue(i, QStringLiteral("BQ"), money(lines[i].range));
        t.rows().setValue(i, QStringLiteral("LJ"), money(lines[i].year));
    }
    ProgressBar1->setValue(int(lines.size()));
    frame->showTable();
    frame->grid->setFooterVisible(false);
    const QString start = from.toString(QStringLiteral("yyyy-MM-dd")), end = to.toString(QStringLiteral("yyyy-MM-dd"));
    const QString company = frame->dm().Settings.DWMC;
    frame->printOptions.Title = kCaption;
    frame->printOptions.PageHeader = QStringLiteral("日期范围:") + start + QStringLiteral("至") + end;
    frame->printOptions.FooterText =
        QStringLiteral("打印日期：") + frame->dm().SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    // The values are copied into the function because printing calls it after this method has
    // ended. A name other than these three is answered with nullopt.
    frame->printVariables = [start, end, company](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("起始日期"))
            return start;
        if (r.name == QStringLiteral("截止日期"))
            return end;
        if (r.name == QStringLiteral("编制单位"))
            return company;
        return std::nullopt;
    };
}

void TFormZW_LRB::tbPrintClick()
{
    if (frame->Print())
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

// The same key as frame->printKey, so setup and printing deal with the same formats.
void TFormZW_LRB::tbPrintFormatClick() { OpenPrintFormatSetup(frame->dm(), QStringLiteral("BB"), QStringLiteral("ZW301")); }

void TFormZW_LRB::tbDefineClick()
{
    // The dialog is a local object run modally, so it is gone when exec returns. The statement on
    // screen is not recomputed afterwards.
    TFormZW_LRB_DY dialog(window(), frame->dm());
    dialog.exec();
}

// Opens the whole table but offers just the given columns for editing. The order of the list is
// also the order on screen, and the account flag gives a column its picker button.
TLayoutDefinition::TLayoutDefinition(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                                     const db::Name& table, const QList<Column>& columns)
    : QDialog(owner), dm_(dm), rows_(std::make_unique<RowSet>(dm.MainConnection))
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    buttons->addWidget(tbSave);
    buttons->addWidget(tbExit);
    buttons->addStretch();
    top->addLayout(buttons);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    top->addWidget(DBGridEh1);
    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);

    // The name is written in the dialect of the connection. ID sets the order of the lines and is
    // read even where the layout does not list it.
    rows_->Open(QStringLiteral("select * from ") + table.sql(dm.MainConnection.dialect()) + QStringLiteral(" order by ID"), {},
                table);
    model_ = new RowSetModel(*rows_, this);
    DBGridEh1->setModel(model_);
    // The grid has one column per row-set column: the layout's are shown, the rest hidden.
    for (GridColumn& g : DBGridEh1->columns()) {
        // Each column starts hidden and is shown if its field is in the list, compared without
        // regard to case, so a column added to the table later stays hidden until it is listed.
        g.visible = false;
        for (const Column& c : columns)
            if (g.field.compare(c.field, Qt::CaseInsensitive) == 0) {
                g.visible = true;
                g.title = c.title;
                g.width = c.width;
                g.ellipsis = c.account;
                g.pickList = c.pickList;
            }
    }
    DBGridEh1->applyColumns();
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i)
        header->moveSection(header->visualIndex(DBGridEh1->columnOf(columns[i].field)), i);
    DBGridEh1->view()->installEventFilter(this);
    // The list is copied into the handler, since the constructor's argument no longer exists when
    // a button is clicked.
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this, columns](int, const QString& field) {
        for (const Column& c : columns)
            if (c.account && field.compare(c.field, Qt::CaseInsensitive) == 0)
                PickAccountFor(c.field);
    });
    resize(760, 480);
}

TLayoutDefinition::~TLayoutDefinition() = default;

// Returning true swallows the key before the table view sees it. This covers Insert, Ctrl+Delete
// and Down on the last row: with ten rows, Down on row 9 does nothing. Delete without Ctrl and all
// other keys pass on.
bool TLayoutDefinition::eventFilter(QObject* watched, QEvent* event)
{
    // The rows are the layout's: none is added or deleted, silently.
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool insert = key->key() == Qt::Key_Insert;
        const bool remove = key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier);
        const QModelIndex current = DBGridEh1->view()->currentIndex();
        const bool pastEnd = key->key() == Qt::Key_Down && current.isValid() && current.row() == rows_->count() - 1;
        if (insert || remove || pastEnd)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Puts the picked account's code into the given field of the current row, or of the first row if
// none is current. The full name is not used. Cancelling leaves the field alone, and the change is
// stored in the database at the next save.
void TLayoutDefinition::PickAccountFor(const QString& field)
{
    const QModelIndex current = DBGridEh1->view()->currentIndex();
    const int row = current.isValid() ? current.row() : (rows_->count() > 0 ? 0 : -1);
    if (row < 0)
        return;
    QString code, fullName;
    if (!PickAccount(QStringLiteral("1"), QString(), code, fullName))
        return;
    rows_->setValue(row, field, code);
    // The value was set directly in the row set, past the model, so the grid has to be told to
    // show it.
    model_->refresh();
}

// Writes the pending changes and reports the outcome, both to the user and as the result. The
// dialog stays open either way, so after a failure the user can correct the rows and save again.
bool TLayoutDefinition::tbSaveClick()
{
    // A cell still being edited has not reached the row set yet; without this its last input would
    // be missing from the update.
    DBGridEh1->commitEdit();
    QString failure;
    try {
        rows_->ApplyUpdates();
    } catch (const db::DbError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kHint, mb::IconWarning);
        return false;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

// Adds no behaviour of its own. KMBM is the one column with an account picker, and YSF offers "+",
// "-" and "=" from a list.
TFormZW_LRB_DY::TFormZW_LRB_DY(QWidget* owner, TFormDM& dm)
    : TLayoutDefinition(owner, dm, QStringLiteral("FormZW_LRB_DY"), QStringLiteral("利润表定义"), db::Name("GG_LRB"),
                        {{QStringLiteral("KMBM"), QStringLiteral("科目编码"), 90, true, {}},
                         {QStringLiteral("XM"), QStringLiteral("项目"), 300, false, {}},
                         {QStringLiteral("HC"), QStringLiteral("行次"), 60, false, {}},
                         {QStringLiteral("YSF"), QStringLiteral("运算符"), 60, false,
                          {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("=")}}})
{
}
