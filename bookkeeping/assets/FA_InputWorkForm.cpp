/*
 * Lets the operator type the month's work quantity and department for the assets depreciated by
 * work, on the same FA_Depreciation rows as the depreciation window. Edit_YearExit takes the month
 * from the bar, generates it when it has no rows, and showMonth loads its kWorkLoad rows. Typed
 * values pass through mayEdit into rows_ and stay in memory until SaveWork writes them under the
 * month's lock. Export and print save first and stop when that fails. An event filter on the
 * application makes Enter run down the grid's rows.
 */
#include "FA_InputWorkForm.h"

#include "AssetCard.h"
#include "Depreciation.h"
#include "FA_DepreciationForm.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using namespace assets;

namespace {

const QString kHint = QStringLiteral("提示：");
const db::Name kTable("FA_Depreciation");

// The grid's columns in order; only the work and the department are typed into.
const std::pair<const char*, const char*> kShown[] = {
    {"Period", "会计期间"}, {"FaCode", "资产编号"},   {"FaName", "资产名称"}, {"Specs", "型号规格"},
    {"Factory", "生产厂家"}, {"WorkUnit", "工作量单位"}, {"CurWork", "本期工作量"}, {"UseDept", "使用部门"},
    {"VoucherNumber", "记账凭证号"}};

// Compares column names without regard to case, so "CurWork" also matches "CURWORK".
bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

TFormFA_InputWork::TFormFA_InputWork(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm), rows_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormFA_InputWork"));
    setWindowTitle(QStringLiteral("月工作量输入"));
    auto* tools = new QHBoxLayout;
    const auto tool = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        tools->addWidget(b);
        return b;
    };
    tbSave = tool("tbSave", QStringLiteral("保存[&S]"));
    tbExport = tool("tbExport", QStringLiteral("导出[&O]"));
    tbPrint = tool("tbPrint", QStringLiteral("打印[&P]"));
    tbExit = tool("tbExit", QStringLiteral("退出[&E]"));
    tools->addStretch();

    bar = new MonthBar(this, dm.SessionDate);
    auto* nav = new QHBoxLayout;
    nav->addWidget(bar, 1);
    // No delete is passed, so the navigator has only the four moving buttons.
    navigator = AddNavigator(
        this, nav, [this] { return currentRow(); }, [this](int row) { setCurrentRow(row); },
        [this] { return rows_.count() - 1; });

    // Reads no rows, only the columns that the model and the grid below are built from.
    rows_.Open(QStringLiteral("SELECT * FROM FA_Depreciation WHERE 1=0"), {}, kTable);
    model_ = new RowSetModel(rows_, this);
    // The model reports a column by its index; mayEdit decides by name, so the index is translated
    // here.
    model_->beforeEdit = [this](int row, int column, const QVariant& value) {
        return mayEdit(row, rows_.columns()[column].name, value);
    };
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    // Every column starts hidden and read-only, and only those listed in kShown are brought back.
    // A column added to the table later therefore stays out of sight until it is listed.
    for (GridColumn& g : DBGridEh1->columns()) {
        g.visible = false;
        g.readOnly = true;
        for (const auto& [field, title] : kShown)
            if (same(g.field, field)) {
                g.visible = true;
                g.title = QString::fromUtf8(title);
            }
        if (same(g.field, "CurWork") || same(g.field, "UseDept")) {
            g.readOnly = false;
            if (same(g.field, "CurWork"))
                g.titleColor = Qt::blue;
        }
    }
    SetFieldDisplayFormats(dm_.MainConnection, *DBGridEh1);
    DBGridEh1->applyColumns();
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    // Puts the shown columns into the order of kShown. Each is moved to the next place from the
    // left, so those already placed do not shift; a column the grid lacks uses up no place.
    int place = 0;
    for (const auto& [field, title] : kShown)
        if (const int logical = DBGridEh1->columnOf(QLatin1String(field)); logical >= 0)
            header->moveSection(header->visualIndex(logical), place++);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(nav);
    layout->addWidget(DBGridEh1, 1);

    connect(tbSave, &QPushButton::clicked, this, [this] { SaveWork(false); });
    connect(tbExport, &QPushButton::clicked, this, &TFormFA_InputWork::tbExportClick);
    connect(tbPrint, &QPushButton::clicked, this, &TFormFA_InputWork::tbPrintClick);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(bar, &MonthBar::monthLeft, this, [this] { Edit_YearExit(); });
    connect(bar, &MonthBar::filterChanged, this, [this] {
        bar->filter(rows_);
        model_->refresh();
    });
    // A cell's editor is made anew for each edit: the Enter rule is watched for the whole program.
    qApp->installEventFilter(this);
    new WindowMnemonics(this);
    resize(900, 500);
    // Opening the dialog can already write to the database, since a session month without rows is
    // generated here.
    Edit_YearExit();
}

// Qt drops a destroyed object from the event filters of the application, so the filter set in the
// constructor needs no removal.
TFormFA_InputWork::~TFormFA_InputWork() = default;

int TFormFA_InputWork::currentRow() const
{
    return CurrentRow(*DBGridEh1, rows_);
}

void TFormFA_InputWork::setCurrentRow(int row)
{
    SetCurrentRow(*DBGridEh1, rows_, row, QStringLiteral("CurWork"));
}

// True lets the model store the value itself, as for UseDept. False means either that the edit is
// refused or that the work has already been put into the row here.
bool TFormFA_InputWork::mayEdit(int row, const QString& column, const QVariant& value)
{
    // An audited row is in its asset already: its work stays as it was audited.
    if (rows_.value(row, QStringLiteral("Audit")).toString() == QLatin1String("T"))
        return false;
    if (!same(column, "CurWork"))
        return true;
    const QString typed = value.toString().trimmed();
    // Stays null for an emptied cell, so "no work entered" is kept apart from 0. "12.5" is passed
    // on as the number 12.5, and "abc" ends with the message and leaves the row unchanged.
    QVariant work;
    if (!typed.isEmpty()) {
        bool ok = false;
        const double w = typed.toDouble(&ok);
        if (!ok) {
            MsgBox(this, QStringLiteral("[本期工作量]不是正确的数字！"), kHint, mb::Ok | mb::IconWarning);
            return false;
        }
        work = w;
    }
    // ApplyWork takes the number into the row, so the false below keeps the model from storing the
    // typed text over it. The refresh draws the row as it is now.
    ApplyWork(rows_, row, work);
    model_->refresh();
    return false;
}

void TFormFA_InputWork::showMonth(const QString& period)
{
    rows_.Open(QStringLiteral("SELECT * FROM FA_Depreciation WHERE Period=:p AND DepMode=:m ORDER BY UseDept, FaCode"),
               {{QStringLiteral("p"), period}, {QStringLiteral("m"), kWorkLoad}}, kTable);
    // Follows Open, so a failed reading leaves shown_ at the former month and Edit_YearExit will
    // try the new one again.
    shown_ = period;
    bar->filter(rows_);
    model_->refresh();
    setCurrentRow(0);
}

// Differs from the depreciation window in not reading the shown month again: that would replace
// rows whose typed work has not been saved yet.
bool TFormFA_InputWork::Edit_YearExit()
{
    const QString period = bar->period();
    if (period.isEmpty())
        return false;
    if (period == shown_)
        return true;
    QString error;
    try {
        // The month is generated as the depreciation window generates it; a month another
        // workstation generated meanwhile is simply shown.
        if (MonthRows(dm_.MainConnection, period) == 0)
            GenerateMonth(dm_.MainConnection, period, dm_.SessionDate);
        showMonth(period);
    } catch (const db::DbError& e) {
        error = e.message();
    }
    if (!error.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("生成折旧失败！"), error, kHint, mb::Ok | mb::IconWarning);
        return false;
    }
    return true;
}

// The order matters: the open cell's text is taken into the rows first, then the month is locked,
// tested for an audit and written in one transaction. Testing before the lock would leave a gap in
// which an audit could slip in.
bool TFormFA_InputWork::SaveWork(bool silent)
{
    DBGridEh1->commitEdit();
    QString failure;
    try {
        db::Transaction t(dm_.MainConnection);
        // An audit from another workstation since the rows were read holds their work.
        LockMonth(dm_.MainConnection, shown_);
        // Only a set with changes is refused, so an audited month without edits can still be
        // exported and printed, both of which call this method. The refusal is thrown as a DbError
        // to leave the transaction without a commit and share the failure message.
        if (rows_.HasPendingUpdates() && MonthAudited(dm_.MainConnection, shown_))
            throw db::DbError(kAuditedNoEdit);
        rows_.ApplyUpdates();
        t.commit();
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kHint, mb::Ok | mb::IconWarning);
        return false;
    }
    model_->refresh();
    if (!silent)
        MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

ExcelExportOptions TFormFA_InputWork::exportOptions() const
{
    return MonthExportOptions(MonthTitle(shown_, QStringLiteral("固定资产工作量记录")), *DBGridEh1);
}

TablePrintOptions TFormFA_InputWork::printOptions() const
{
    return MonthPrintOptions(MonthTitle(shown_, QStringLiteral("固定资产工作量记录")), QDate::currentDate());
}

// Silent saving leaves out only the success message; a failure is still shown, and nothing is
// exported then.
void TFormFA_InputWork::tbExportClick()
{
    if (!shown_.isEmpty() && SaveWork(true))
        ExportDataSetToExcel(this, *model_, exportOptions());
}

void TFormFA_InputWork::tbPrintClick()
{
    if (!shown_.isEmpty() && SaveWork(true))
        PrintPreviewDataSet(this, printOptions(), *DBGridEh1);
}

// Enter inside a grid with rows does not get this far, because eventFilter takes it first; the
// Enter handled here comes from the other controls.
void TFormFA_InputWork::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        bar->Edit_Filter->setFocus();
        return;
    }
    if (!(event->modifiers() & ~Qt::KeypadModifier) && EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

// Sees the events of the whole program, so it must pass on everything that is not its own. The
// watched object may be no widget at all, hence the test of w before it is used.
bool TFormFA_InputWork::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Enter in the grid or in a cell's editor takes the text and goes down a row, from the last
    // back to the first.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && w && DBGridEh1->isAncestorOf(w) &&
        w->window() == this && rows_.count() > 0) {
        // The text is committed before the cursor moves, so that it goes to the row it was typed
        // in.
        DBGridEh1->commitEdit();
        const int row = currentRow();
        // With three rows the cursor goes 0, 1, 2 and back to 0. It stays in its column, so work
        // can be typed straight down.
        setCurrentRow(row + 1 < rows_.count() ? row + 1 : 0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
