/*
 * Shows one month of FA_Depreciation in a grid that refuses typing, and runs the month's steps on
 * it from the tool buttons. Leaving the year or month box leads through Edit_YearExit and
 * MonthBar::period to showMonth, which reads the rows and sets shown_; the later steps work on
 * shown_, not on the boxes. A step that changes the month goes through run, which reads the month
 * again before it reports a refusal or a failure. The filter and the cursor work on the loaded
 * rows alone. The free functions in assets carry the row, navigator, title and export logic so
 * that another month window can use them.
 */
#include "FA_DepreciationForm.h"

#include "AssetVouchers.h"
#include "Depreciation.h"
#include "ZW_JzpzShowForm.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace assets {

namespace {

const QString kHint = QStringLiteral("提示：");

}  // namespace

// The start values are set before the signals are connected, so building the bar calls none of its
// own handlers. The window that owns the bar has to read its first month itself.
MonthBar::MonthBar(QWidget* parent, const QDate& start) : QWidget(parent)
{
    Edit_Year = new QLineEdit(this);
    Edit_Year->setObjectName(QStringLiteral("Edit_Year"));
    Edit_Year->setMaxLength(4);
    Edit_Year->setFixedWidth(60);
    Edit_Year->setText(QString::number(start.year()));
    Edit_Month = new QSpinBox(this);
    Edit_Month->setObjectName(QStringLiteral("Edit_Month"));
    Edit_Month->setRange(1, 12);
    Edit_Month->setWrapping(false);
    Edit_Month->setValue(start.month());
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("年度："), this));
    layout->addWidget(Edit_Year);
    layout->addWidget(new QLabel(QStringLiteral("月份："), this));
    layout->addWidget(Edit_Month);
    layout->addSpacing(20);
    layout->addWidget(new QLabel(QStringLiteral("过滤(F1)："), this));
    layout->addWidget(Edit_Filter);
    layout->addStretch();
    // Any edit of either box allows the message again. The month listens to the text and not to
    // the value, because emptying a spin box changes its text but leaves its value as it was.
    connect(Edit_Year, &QLineEdit::textChanged, this, [this] { told_ = false; });
    connect(Edit_Month, &QSpinBox::textChanged, this, [this] { told_ = false; });
    // editingFinished comes on Enter as well as on leaving the box, so monthLeft can be emitted
    // again for a month that has not changed.
    connect(Edit_Year, &QLineEdit::editingFinished, this, &MonthBar::monthLeft);
    connect(Edit_Month, &QSpinBox::editingFinished, this, &MonthBar::monthLeft);
    connect(Edit_Filter, &QLineEdit::textChanged, this, &MonthBar::filterChanged);
}

// Checks the year before the month, so with both wrong only the year is told. The year 2024 with
// month 3 gives "202403", the form that MonthTitle cuts apart and the queries compare with.
QString MonthBar::period()
{
    // The digits are compared with '0' to '9' directly and not with QChar::isDigit, so full-width
    // digits are refused too. What passes is within 1000 to 9999, and toInt below cannot fail.
    const QString year = Edit_Year->text().trimmed();
    const QString month = Edit_Month->cleanText().trimmed();
    // Four digits from 1000 up: a sign, a leading zero or another length names no period.
    const bool yearOk = year.size() == 4 && year.front() != u'0' &&
                        std::all_of(year.begin(), year.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    // Moves the focus on every refusal but shows the text only while told_ is false. The empty
    // string it returns is what period hands to its caller as "no month".
    const auto refuse = [this](QWidget* box, const QString& text) {
        box->setFocus();
        if (!told_)
            MsgBox(window(), text, kHint, mb::Ok | mb::IconWarning);
        told_ = true;
        return QString();
    };
    if (!yearOk)
        return refuse(Edit_Year, QStringLiteral("请输入年度！"));
    // The text is tested because value() still gives the last number while the box is empty.
    if (month.isEmpty())
        return refuse(Edit_Month, QStringLiteral("请输入月份！"));
    return PeriodOf(year.toInt(), Edit_Month->value());
}

// Expects a "yyyymm" period. "202403" gives "2024年3月" and the words after it: going through toInt
// drops the month's leading zero.
QString MonthTitle(const QString& period, const QString& words)
{
    return period.left(4) + QStringLiteral("年") + QString::number(period.mid(4, 2).toInt()) + QStringLiteral("月") +
           words;
}

// Sets the filter on the rows already loaded, without reading the database. The caller must
// refresh its model afterwards, or the grid goes on showing the former rows.
void MonthBar::filter(RowSet& rows) const
{
    const QString text = Edit_Filter->text();
    if (text.isEmpty()) {
        rows.ClearFilter();
        return;
    }
    // The text is captured by value, so the filter keeps the text it was set with until this
    // method runs again. It is not trimmed: a typed blank has to occur in the code or the name.
    rows.SetFilter([text](const RowSet& r, int row) {
        return r.value(row, QStringLiteral("FaCode")).toString().contains(text, Qt::CaseInsensitive) ||
               r.value(row, QStringLiteral("FaName")).toString().contains(text, Qt::CaseInsensitive);
    });
}

// The grid's row number is used unchanged as the row number in the set, so it holds only until the
// next filtering or reading. Callers that touch the row must test for -1 first.
int CurrentRow(const DataGrid& grid, const RowSet& rows)
{
    const QModelIndex at = grid.view()->currentIndex();
    return at.isValid() ? at.row() : (rows.count() > 0 ? 0 : -1);
}

// Ignoring a row out of range is what lets the navigator pass its sums on unchecked. The cursor
// keeps its column when it has one; the named column serves only when there is no cursor yet.
void SetCurrentRow(DataGrid& grid, const RowSet& rows, int row, const QString& column)
{
    if (row < 0 || row >= rows.count())
        return;
    const QModelIndex at = grid.view()->currentIndex();
    grid.view()->setCurrentIndex(grid.model()->index(row, at.isValid() ? at.column() : grid.columnOf(column)));
}

// The functions are called at the click and not while the buttons are built, so they see the rows
// as they are then. The buttons come back in the order they were added.
QList<QPushButton*> AddNavigator(QWidget* owner, QBoxLayout* into, const std::function<int()>& current,
                                 const std::function<void(int)>& go, const std::function<int()>& last,
                                 const std::function<void()>& remove)
{
    struct Button {
        const char* text;
        const char* hint;
        std::function<void()> act;
    };
    // On the first of five rows "<" asks for row -1 and ">" for row 1; on the last, ">" asks for
    // row 5. The go function has to ignore -1 and 5, as SetCurrentRow does.
    QList<Button> buttons{{"|<", "首行", [go] { go(0); }},
                          {"<", "上行", [go, current] { go(current() - 1); }},
                          {">", "下行", [go, current] { go(current() + 1); }},
                          {">|", "尾行", [go, last] { go(last()); }}};
    // An empty std::function tests false, so a window that passes no delete gets the four moving
    // buttons alone.
    if (remove)
        buttons.append({"-", "删除", remove});
    QList<QPushButton*> out;
    for (const Button& n : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(n.text), owner);
        b->setToolTip(QString::fromUtf8(n.hint));
        b->setFixedWidth(32);
        // In a dialog a push button is auto-default unless told otherwise, and Enter would press
        // it instead of moving on.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, owner, n.act);
        into->addWidget(b);
        out << b;
    }
    return out;
}

// The columns are taken at the time of the call, so the export follows what the operator shows or
// hides at that moment.
ExcelExportOptions MonthExportOptions(const QString& title, const DataGrid& grid)
{
    ExcelExportOptions options;
    options.Title = title;
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*grid.view());
    return options;
}

TablePrintOptions MonthPrintOptions(const QString& title, const QDate& today)
{
    TablePrintOptions options;
    options.Title = title;
    options.TitleAlign = 1;
    options.PaperSize = 9;
    options.FooterText = QStringLiteral("制表日期：") + today.toString(QStringLiteral("yyyy-MM-dd"));
    return options;
}

}  // namespace assets

using namespace assets;

// The order matters: the row set is opened for its columns, then the model and the grid are built
// on it, then the columns are set up, and the signals are connected last. The month is read only
// when all of that stands.
TFormFA_Depreciation::TFormFA_Depreciation(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormFA_Depreciation"), QStringLiteral("固定资产折旧")),
      dm_(dm),
      rows_(dm.MainConnection)
{
    auto* tools = new QHBoxLayout;
    const auto tool = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        tools->addWidget(b);
        return b;
    };
    tbGenerate = tool("tbGenerate", QStringLiteral("生成折旧"));
    tbDelete = tool("tbDelete", QStringLiteral("全部删除"));
    tbAudit = tool("tbAduit", QStringLiteral("审核通过"));
    tbNotAudit = tool("tbNotAudit", QStringLiteral("取消审核"));
    btCreate = tool("btCreate", QStringLiteral("生成凭证"));
    tbColumns = tool("tbColumns", QStringLiteral("表栏[&B]"));
    tbExport = tool("tbExport", QStringLiteral("导出[&D]"));
    tbPrint = tool("tbPrint", QStringLiteral("打印[&P]"));
    tbExit = tool("tbExit", QStringLiteral("退出[&E]"));
    tools->addStretch();

    bar = new MonthBar(this, dm.SessionDate);
    auto* nav = new QHBoxLayout;
    nav->addWidget(bar, 1);
    navigator = AddNavigator(
        this, nav, [this] { return currentRow(); }, [this](int row) { setCurrentRow(row); },
        [this] { return rows_.count() - 1; }, [this] { navDeleteClick(); });

    // The condition is never true, so this reads no rows but gives the set its columns, which the
    // Audit check column and the grid setup need before any month is shown.
    rows_.Open(QStringLiteral("SELECT * FROM FA_Depreciation WHERE 1=0"), {}, db::Name("FA_Depreciation"));
    model_ = new RowSetModel(rows_, this);
    model_->setCheckColumn(rows_.columnIndex(QStringLiteral("Audit")), true);
    // Refuses every edit at the model, whatever the column settings say.
    model_->beforeEdit = [](int, int, const QVariant&) { return false; };
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    // TypeCode is hidden before SetupGridColumns runs, while the read-only flags follow it, so
    // that no layout can leave a column open for typing.
    for (GridColumn& g : DBGridEh1->columns())
        g.visible = g.field.compare(QLatin1String("TypeCode"), Qt::CaseInsensitive) != 0;
    SetupGridColumns(dm_, *DBGridEh1, objectName(), QString());
    for (GridColumn& g : DBGridEh1->columns()) {
        g.readOnly = true;
        // The cell's button leads to showVoucher, so it has to work although the column is
        // read-only.
        if (g.field.compare(QLatin1String("VoucherNumber"), Qt::CaseInsensitive) == 0)
            g.ellipsis = g.ellipsisReadOnly = true;
    }
    DBGridEh1->applyColumns();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(nav);
    layout->addWidget(DBGridEh1, 1);

    connect(tbGenerate, &QPushButton::clicked, this, &TFormFA_Depreciation::tbGenerateClick);
    connect(tbDelete, &QPushButton::clicked, this, &TFormFA_Depreciation::tbDeleteClick);
    connect(tbAudit, &QPushButton::clicked, this, &TFormFA_Depreciation::tbAduitClick);
    connect(tbNotAudit, &QPushButton::clicked, this, &TFormFA_Depreciation::tbNotAuditClick);
    connect(btCreate, &QPushButton::clicked, this, &TFormFA_Depreciation::btCreateClick);
    connect(tbColumns, &QPushButton::clicked, this, [this] { OpenColumnStyleDialog(*DBGridEh1, objectName(), QString()); });
    connect(tbExport, &QPushButton::clicked, this, &TFormFA_Depreciation::tbExportClick);
    connect(tbPrint, &QPushButton::clicked, this, &TFormFA_Depreciation::tbPrintClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    connect(bar, &MonthBar::monthLeft, this, [this] { Edit_YearExit(); });
    // Filtering changes which rows the set gives out, so the model is refreshed after it and the
    // cursor is checked again.
    connect(bar, &MonthBar::filterChanged, this, [this] {
        bar->filter(rows_);
        refresh();
    });
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int row, const QString&) { showVoucher(row); });
    resize(1000, 600);
    // The bar starts at the session's month, so the window opens with that month on show.
    Edit_YearExit();
}

TFormFA_Depreciation::~TFormFA_Depreciation() = default;

int TFormFA_Depreciation::currentRow() const
{
    return CurrentRow(*DBGridEh1, rows_);
}

void TFormFA_Depreciation::setCurrentRow(int row)
{
    SetCurrentRow(*DBGridEh1, rows_, row, QStringLiteral("FaCode"));
}

// Puts the cursor on the first row when filtering has left the grid without one; a cursor that is
// still valid stays.
void TFormFA_Depreciation::refresh()
{
    model_->refresh();
    if (rows_.count() > 0 && !DBGridEh1->view()->currentIndex().isValid())
        setCurrentRow(0);
}

void TFormFA_Depreciation::warn(const QString& text)
{
    MsgBox(this, text, kHint, mb::Ok | mb::IconWarning);
}

// The second button, No, is the default, so a hasty Enter does not delete or audit anything.
bool TFormFA_Depreciation::ask(const QString& question)
{
    return MsgBox(this, question, kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

// A step returns an empty string when it is done or the text of its refusal, and throws DbError
// when the database fails. Success, refusal and failure then give true, a warning with false, and
// the failure text with its reason and false.
bool TFormFA_Depreciation::run(const QString& failure, const std::function<QString()>& step)
{
    QString refusal, error;
    try {
        refusal = step();
    } catch (const db::DbError& e) {
        error = e.message();
    }
    // The month is read again whatever the outcome and before any message, so the grid behind the
    // message already shows what the database holds.
    if (!shown_.isEmpty())
        showMonth(shown_);
    if (!error.isEmpty()) {
        MsgBoxWithReason(this, failure, error, kHint, mb::Ok | mb::IconWarning);
        return false;
    }
    if (!refusal.isEmpty()) {
        warn(refusal);
        return false;
    }
    return true;
}

void TFormFA_Depreciation::showMonth(const QString& period)
{
    // The row number is taken before Open replaces the rows.
    const int row = currentRow();
    rows_.Open(QStringLiteral("SELECT * FROM FA_Depreciation WHERE Period=:p ORDER BY UseDept, FaCode"),
               {{QStringLiteral("p"), period}}, db::Name("FA_Depreciation"));
    // Set only after Open has succeeded: when the reading throws, shown_ still names the former
    // month.
    shown_ = period;
    bar->filter(rows_);
    model_->refresh();
    // Keeps the cursor at the same place as far as the rows reach. With the last of five rows
    // deleted, row 4 becomes min(4, 3) = 3; without rows the result is -1, which SetCurrentRow
    // ignores.
    setCurrentRow(std::min(std::max(row, 0), rows_.count() - 1));
}

// When a box is not filled, shown_ and the rows stay at the former month.
bool TFormFA_Depreciation::Edit_YearExit()
{
    const QString period = bar->period();
    if (period.isEmpty())
        return false;
    // Read again on every exit: another workstation may have changed the month meanwhile.
    showMonth(period);
    return true;
}

// The steps that delete, audit and take back the audit of the whole month end here without a
// message when it has no rows.
bool TFormFA_Depreciation::monthHasRows()
{
    // The database's month, not the rows the filter leaves.
    return !shown_.isEmpty() && MonthRows(dm_.MainConnection, shown_) > 0;
}

// The boxes are read first, so the month generated is the one they name, even if another was on
// show until now.
void TFormFA_Depreciation::tbGenerateClick()
{
    if (!Edit_YearExit())
        return;
    run(QStringLiteral("生成折旧失败！"), [this] { return GenerateMonth(dm_.MainConnection, shown_, dm_.SessionDate); });
}

// The audit is tested before the question, so the operator is not asked about something that will
// be refused. DeleteMonth can still refuse on its own, and run shows that text.
void TFormFA_Depreciation::tbDeleteClick()
{
    if (!monthHasRows())
        return;
    if (MonthAudited(dm_.MainConnection, shown_)) {
        warn(kAuditedNoDelete);
        return;
    }
    if (!ask(QStringLiteral("您确信要删除本期固定资产折旧记录吗?")))
        return;
    run(QStringLiteral("删除失败！"), [this] { return DeleteMonth(dm_.MainConnection, shown_); });
}

// Unlike the deletion of the whole month, this tests the Audit mark of the loaded row and not of
// the database.
void TFormFA_Depreciation::navDeleteClick()
{
    const int row = currentRow();
    if (shown_.isEmpty() || row < 0)
        return;
    if (rows_.value(row, QStringLiteral("Audit")).toString() == QLatin1String("T")) {
        warn(kRowAuditedNoDelete);
        return;
    }
    if (!ask(QStringLiteral("您确信要删除当前行固定资产折旧记录吗?")))
        return;
    // The row is named to DeleteRow by its code, because its number in the grid depends on the
    // filter.
    const QString code = rows_.value(row, QStringLiteral("FaCode")).toString();
    run(QStringLiteral("删除失败！"), [this, code] { return DeleteRow(dm_.MainConnection, shown_, code); });
}

void TFormFA_Depreciation::tbAduitClick()
{
    if (!monthHasRows())
        return;
    if (MonthAudited(dm_.MainConnection, shown_)) {
        warn(kAuditedTwice);
        return;
    }
    if (!ask(QStringLiteral("您确信要审核通过本期的固定资产折旧记录吗?")))
        return;
    run(QStringLiteral("审核失败！"), [this] { return AuditMonth(dm_.MainConnection, shown_, dm_.OperatorName); });
}

// An audit can be taken back only while the month is audited and has no voucher; the missing audit
// is told first.
void TFormFA_Depreciation::tbNotAuditClick()
{
    if (!monthHasRows())
        return;
    if (!MonthAudited(dm_.MainConnection, shown_)) {
        warn(kNotAudited);
        return;
    }
    if (MonthVouchered(dm_.MainConnection, shown_)) {
        warn(kVouchered);
        return;
    }
    if (!ask(QStringLiteral("您确信要取消审核本期的固定资产折旧记录吗?")))
        return;
    run(QStringLiteral("取消审核失败！"), [this] { return UnauditMonth(dm_.MainConnection, shown_); });
}

// Works in three steps: the voucher is made and its number returned in number, the dialog shows
// it, and then it is settled by what the operator did there. A refusal, a failure or an empty
// number ends it before the dialog.
void TFormFA_Depreciation::btCreateClick()
{
    if (shown_.isEmpty())
        return;
    const QString failure = QStringLiteral("生成记账凭证失败！");
    QString number;
    if (!run(failure, [this, &number] {
            return MakeDepreciationVoucher(dm_.MainConnection, shown_,
                                           {dm_.SessionDate, dm_.OperatorCode, dm_.OperatorName}, number);
        }) ||
        number.isEmpty())
        return;
    // The dialog's error is only kept here, because the voucher must be settled even then; its
    // message follows at the end.
    QString error;
    try {
        openVoucher(number);
    } catch (const db::DbError& e) {
        error = e.message();
    }
    // Kept only when approved there; otherwise (also after a failed dialog) its number is free again.
    run(failure, [this, &number] {
        QString refusal;
        SettleDepreciationVoucher(dm_.MainConnection, shown_, number, &refusal);
        return refusal;
    });
    if (!error.isEmpty())
        MsgBoxWithReason(this, failure, error, kHint, mb::Ok | mb::IconWarning);
}

// exec returns only when the dialog is closed, and btCreateClick relies on that: it settles the
// voucher right after this call.
void TFormFA_Depreciation::openVoucher(const QString& number)
{
    std::unique_ptr<TFormZW_JzpzShow> voucher(TFormZW_JzpzShow::CreateFor(this, number));
    voucher->exec();
}

// A row without a number, or with blanks only, opens nothing.
void TFormFA_Depreciation::showVoucher(int row)
{
    if (row < 0 || row >= rows_.count())
        return;
    const QString number = rows_.value(row, QStringLiteral("VoucherNumber")).toString().trimmed();
    if (number.isEmpty())
        return;
    try {
        openVoucher(number);
    } catch (const db::DbError& e) {
        warn(e.message());
    }
}

// The title is made from shown_, so it fits the rows in the grid even when the boxes have been
// edited since.
ExcelExportOptions TFormFA_Depreciation::exportOptions() const
{
    return MonthExportOptions(MonthTitle(shown_, QStringLiteral("固定资产折旧记录")), *DBGridEh1);
}

// The footer carries the computer's current date, not the session's date that the month's steps
// use.
TablePrintOptions TFormFA_Depreciation::printOptions() const
{
    return MonthPrintOptions(MonthTitle(shown_, QStringLiteral("固定资产折旧记录")), QDate::currentDate());
}

void TFormFA_Depreciation::tbExportClick()
{
    if (!shown_.isEmpty())
        ExportDataSetToExcel(this, *model_, exportOptions());
}

void TFormFA_Depreciation::tbPrintClick()
{
    if (!shown_.isEmpty())
        PrintPreviewDataSet(this, printOptions(), *DBGridEh1);
}

// Enter on the numeric keypad arrives with KeypadModifier, so that modifier is masked out and both
// Enter keys move to the next control. With Ctrl, Shift or Alt held, the key goes to the base
// class.
void TFormFA_Depreciation::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        bar->Edit_Filter->setFocus();
        return;
    }
    if (!(event->modifiers() & ~Qt::KeypadModifier) && EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TChildForm::keyPressEvent(event);
}
