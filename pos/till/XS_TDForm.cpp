/*
 * Lets the cashier find one held sale and hands its number back in ChosenID. The period and the
 * two limit boxes shape the SQL query, which runs when the window is built and on 汇总; the item and
 * the typed text then narrow the loaded rows in memory without going back to the database. Query
 * and filter share rows_, which the grid shows through model_, so a change to the rows has to be
 * followed by a model refresh and a new current row.
 */
#include "XS_TDForm.h"

#include "base/DateHelpers.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace till {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The tolerance absorbs the last-digit differences of doubles. A null value counts as 0, so typing
// 0 also finds sales without a number in the column.
bool sameNumber(const QVariant& v, double n) { return std::abs(v.toDouble() - n) < 1e-9; }

const QString kPublic = QStringLiteral("Public");

}  // namespace

void LoadHeldSales(db::Connection& c, RowSet& rows, const HeldSalesQuery& query)
{
    // Whole days: the last one ends where the next begins, a fraction of a second included.
    QString sql = QStringLiteral(
        "select RQ, ID, ZY, DWMC, ZSL, ZJE, ZSE, ZHJ, ZZK, BMMC, JBRMC, ZDR, BZ from XSD_ZB "
        "where RQ>=:rq1 and RQ<:rq2 and SH=:sh");
    // Both bounds are midnights: from and to both on 5 March give RQ >= 5 March 00:00 and RQ < 6
    // March 00:00, which is that one whole day.
    QList<QPair<QString, QVariant>> params{{QStringLiteral("rq1"), query.from.startOfDay()},
                                           {QStringLiteral("rq2"), query.to.addDays(1).startOfDay()},
                                           {QStringLiteral("sh"), QStringLiteral("F")}};
    if (!query.maker.isEmpty()) {
        sql += QStringLiteral(" and ZDR=:zdr");
        params.append({QStringLiteral("zdr"), query.maker});
    }
    if (!query.department.isEmpty()) {
        sql += QStringLiteral(" and BMBM=:bmbm");
        params.append({QStringLiteral("bmbm"), query.department});
    }
    sql += QStringLiteral(" order by RQ, ID desc");
    // A filter is set after loading only when one applies, so the filter of the previous list has
    // to go here.
    rows.ClearFilter();
    // Named by its table for the catalogue's captions; the list writes nothing.
    rows.Open(sql, params, db::Name("XSD_ZB"));
}

// The returned function holds its own copies of the text and the number, so it stays valid after
// the edit box changes. Text columns go through db::TextMatches, quantity and amount are compared
// as numbers.
std::function<bool(const RowSet&, int)> HeldSalesFilter(const QString& item, const QString& typed)
{
    if (typed.isEmpty())
        return {};
    const bool number = IsNumber(typed);
    const double n = number ? typed.toDouble() : 0;
    const auto contains = [typed](const RowSet& rows, int row, const char* field) {
        return db::TextMatches(text(rows.value(row, QLatin1String(field))), typed);
    };
    if (item == QStringLiteral("客户"))
        return [contains](const RowSet& rows, int row) { return contains(rows, row, "DWMC"); };
    if (item == QStringLiteral("单号"))
        return [contains](const RowSet& rows, int row) { return contains(rows, row, "ID"); };
    if (item == QStringLiteral("经办人"))
        return [contains](const RowSet& rows, int row) { return contains(rows, row, "JBRMC"); };
    if (item == QStringLiteral("总数量") || item == QStringLiteral("总金额")) {
        // A text that is no number filters nothing out.
        if (!number)
            return {};
        const QString field = item == QStringLiteral("总数量") ? QStringLiteral("ZSL") : QStringLiteral("ZJE");
        return [field, n](const RowSet& rows, int row) { return sameNumber(rows.value(row, field), n); };
    }
    // "全部", or an item not handled above, looks in customer, number and handler together. A typed
    // number is also compared with both totals: 12.5 finds a sale whose ZSL or ZJE is 12.5 even if
    // no text matches.
    return [contains, number, n](const RowSet& rows, int row) {
        if (contains(rows, row, "DWMC") || contains(rows, row, "ID") || contains(rows, row, "JBRMC"))
            return true;
        return number && (sameNumber(rows.value(row, QStringLiteral("ZSL")), n) ||
                          sameNumber(rows.value(row, QStringLiteral("ZJE")), n));
    };
}

}  // namespace till

// Builds the widgets, presets dates and limit boxes, runs the first query, sets up the grid and
// connects the signals last. The query reads the dates, the boxes and the filter, so all of them
// must exist and hold their values before it.
TFormXS_TD::TFormXS_TD(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm), rows_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormXS_TD"));
    setWindowTitle(QStringLiteral("提单") + QStringLiteral("(操作员：") + dm_.OperatorName + QStringLiteral(")"));
    resize(900, 520);

    auto* outer = new QVBoxLayout(this);
    toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this](const char* name, const QString& caption) {
        auto* a = toolbar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    tbHZ = action("tbHZ", QStringLiteral("汇总[&H]"));
    tbChoice = action("tbChoice", QStringLiteral("选中[&O]"));
    tbSZBL = action("tbSZBL", QStringLiteral("表栏[&B]"));
    tbExit = action("tbExit", QStringLiteral("退出[&E]"));
    outer->addWidget(toolbar);

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("日期："), this));
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1");
    period->addWidget(DateTimePicker1);
    period->addWidget(new QLabel(QStringLiteral("至"), this));
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2");
    period->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    period->addWidget(ComboBox_sd);
    CheckBox_CZY = new QCheckBox(QStringLiteral("仅提取当前操作员的挂单"), this);
    CheckBox_CZY->setObjectName(QStringLiteral("CheckBox_CZY"));
    CheckBox_BM = new QCheckBox(QStringLiteral("仅提取当前操作员所在部门的挂单"), this);
    CheckBox_BM->setObjectName(QStringLiteral("CheckBox_BM"));
    period->addWidget(CheckBox_CZY);
    period->addWidget(CheckBox_BM);
    period->addStretch(1);
    outer->addLayout(period);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("过滤项目："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    ComboBox_FilterItems->addItems({QStringLiteral("全部"), QStringLiteral("单号"), QStringLiteral("客户"),
                                    QStringLiteral("经办人"), QStringLiteral("总数量"), QStringLiteral("总金额")});
    filter->addWidget(ComboBox_FilterItems);
    filter->addWidget(new QLabel(QStringLiteral("过滤内容："), this));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    // Key presses in the box come to this window's eventFilter first, which lets the cashier move
    // through the list and choose without leaving the box.
    Edit_FilterContent->installEventFilter(this);
    filter->addWidget(Edit_FilterContent, 1);
    outer->addLayout(filter);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    outer->addWidget(DBGridEh1, 1);

    // The presets first, so filling them moves no date.
    DateHelpers::FillDatePresets(ComboBox_sd);
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateTimePicker1->setDate(session);
    DateTimePicker2->setDate(session);
    if (dm_.IniDefault) {
        // Without a stored value, as without the ini file, both limits start switched on, which
        // gives the narrower list.
        CheckBox_CZY->setChecked(dm_.IniDefault->ReadBool(till::kPublic, QStringLiteral("LIMIT_CZY"), true));
        CheckBox_BM->setChecked(dm_.IniDefault->ReadBool(till::kPublic, QStringLiteral("LIMIT_BM"), true));
    } else {
        CheckBox_CZY->setChecked(true);
        CheckBox_BM->setChecked(true);
    }

    // The grid's columns by their bare names take the catalogue's captions.
    tbHZClick();
    // The query above ran while model_ was still null, so tbHZClick loaded the rows and skipped
    // the refresh. The model is made over rows that are already open.
    model_ = new RowSetModel(rows_, this);
    QList<GridColumn> columns;
    for (const char* f : {"RQ", "ID", "ZY", "DWMC", "ZSL", "ZJE", "ZSE", "ZHJ", "ZZK", "BMMC", "JBRMC", "ZDR", "BZ"}) {
        GridColumn g;
        g.field = QString::fromLatin1(f);
        g.title = g.field;
        g.readOnly = true;
        // The date shows its time of day.
        if (g.field == QLatin1String("RQ") || g.field == QLatin1String("ID"))
            g.width = 140;
        columns.append(g);
    }
    DBGridEh1->setModel(model_);
    DBGridEh1->columns() = columns;
    SetupGridColumns(dm_, *DBGridEh1, objectName(), QString());
    DBGridEh1->applyColumns();
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCurrentRow(0);

    // Connected last so that filling and presetting the boxes above runs no slot.
    // Edit_FilterContentChange uses model_ without a test and must not run before it exists.
    connect(tbHZ, &QAction::triggered, this, &TFormXS_TD::tbHZClick);
    connect(tbChoice, &QAction::triggered, this, &TFormXS_TD::tbChoiceClick);
    connect(tbSZBL, &QAction::triggered, this, &TFormXS_TD::tbSZBLClick);
    connect(tbExit, &QAction::triggered, this, &TFormXS_TD::tbExitClick);
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormXS_TD::ComboBox_sdChange);
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, &TFormXS_TD::ComboBox_FilterItemsChange);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TFormXS_TD::Edit_FilterContentChange);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TFormXS_TD::tbChoiceClick);
    Edit_FilterContent->setFocus();
}

TFormXS_TD::~TFormXS_TD() = default;

// The view's index may be missing or lie beyond the rows after a reload or a narrower filter. The
// first row then stands in, and -1 means that the list is empty.
int TFormXS_TD::currentRow() const
{
    const QModelIndex i = DBGridEh1->view()->currentIndex();
    if (i.isValid() && i.row() < rows_.count())
        return i.row();
    return rows_.count() > 0 ? 0 : -1;
}

// A row outside the list is ignored, so callers may pass 0 for an empty one. The cursor goes to
// the ID column, or to the first column if there is no ID.
void TFormXS_TD::setCurrentRow(int row)
{
    if (row < 0 || row >= rows_.count())
        return;
    const int column = rows_.columnIndex(QStringLiteral("ID"));
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column < 0 ? 0 : column));
}

// Reads the dates and limit boxes afresh; changing them does not reload the list by itself.
// LoadHeldSales drops the filter, so the one described by the filter boxes is put back before the
// grid refreshes.
void TFormXS_TD::tbHZClick()
{
    till::HeldSalesQuery q;
    q.from = DateTimePicker1->date();
    q.to = DateTimePicker2->date();
    if (CheckBox_CZY->isChecked())
        q.maker = dm_.OperatorName;
    if (CheckBox_BM->isChecked())
        q.department = dm_.OperatorDept;
    till::LoadHeldSales(dm_.MainConnection, rows_, q);
    if (const auto f = till::HeldSalesFilter(ComboBox_FilterItems->currentText(), Edit_FilterContent->text()))
        rows_.SetFilter(f);
    if (!model_)
        return;
    model_->refresh();
    DBGridEh1->applyColumns();
    setCurrentRow(0);
}

// Accepts even when the list is empty, and ChosenID is then empty. A caller has to look at the ID
// and not at the dialog's result alone.
void TFormXS_TD::tbChoiceClick()
{
    const int row = currentRow();
    ChosenID = row >= 0 ? till::text(rows_.value(row, QStringLiteral("ID"))) : QString();
    accept();
}

void TFormXS_TD::tbSZBLClick() { OpenColumnStyleDialog(*DBGridEh1, objectName(), QString()); }

void TFormXS_TD::tbExitClick() { reject(); }

// Moves the two dates, counted from the session date or from today if that is invalid. The list
// follows at the next 汇总.
void TFormXS_TD::ComboBox_sdChange()
{
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

// Clearing a filled box emits textChanged, which runs Edit_FilterContentChange. An empty box would
// emit nothing, so the slot is called directly; either way it runs once.
void TFormXS_TD::ComboBox_FilterItemsChange()
{
    if (Edit_FilterContent->text().isEmpty())
        Edit_FilterContentChange();
    else
        Edit_FilterContent->clear();
}

// Works on the rows already loaded. An empty function means no restriction, so the old filter is
// removed instead of being replaced.
void TFormXS_TD::Edit_FilterContentChange()
{
    if (const auto f = till::HeldSalesFilter(ComboBox_FilterItems->currentText(), Edit_FilterContent->text()))
        rows_.SetFilter(f);
    else
        rows_.ClearFilter();
    model_->refresh();
    DBGridEh1->refreshFooter();
    setCurrentRow(0);
}

bool TFormXS_TD::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_FilterContent && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The grid's row moves; the box keeps its text and its cursor.
            const int row = currentRow() + (key->key() == Qt::Key_Up ? -1 : 1);
            // With five rows, Down on row 4 gives 5 and is held at 4, and Up on row 0 gives -1 and
            // is held at 0. The inner max keeps the upper bound at 0 for an empty list, where
            // std::clamp would otherwise get bounds in the wrong order; setCurrentRow then ignores
            // the row.
            setCurrentRow(std::clamp(row, 0, std::max(0, int(rows_.count()) - 1)));
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            tbChoiceClick();
            // Returning true ends the key press here, so the dialog does not handle Enter a second
            // time.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// accept() and reject() both end in done(), which makes this the one place to store the limits the
// constructor reads back next time.
void TFormXS_TD::done(int result)
{
    if (dm_.IniDefault) {
        dm_.IniDefault->WriteBool(till::kPublic, QStringLiteral("LIMIT_CZY"), CheckBox_CZY->isChecked());
        dm_.IniDefault->WriteBool(till::kPublic, QStringLiteral("LIMIT_BM"), CheckBox_BM->isChecked());
    }
    QDialog::done(result);
}
