/*
 * Runs a dialog that edits voucher templates and their lines in two row sets held in memory.
 * Moving to another template row reaches templateRowChanged, which may ask about edited lines and
 * then has showLines read the new lines. Typed cells pass through templateEntered and lineEntered,
 * which check or resolve the value and often write it themselves. The shown template is remembered
 * by row serial, so its place is found again after rows are removed. While code moves the current
 * row itself, switching_ and picking_ silence the handlers of the left and right grids. Deletions
 * gather in deleted_ until tbSaveClick stores everything.
 */
#include "ZW_JzpzMBForm.h"

#include "db/Db.h"
#include "docs/Rounding.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "session/AsyncFunc.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/ChildForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "vouchers/VoucherEntry.h"
#include "vouchers/VoucherTemplates.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using namespace vouchers;

namespace {
const QString kHint = QStringLiteral("提示：");
// Null and blank-only values both come out empty, so the tests for a missing code or account need
// just isEmpty.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Shows none but the listed columns (each as its layout leaves it), titled, in the order listed.
void shapeGrid(DataGrid& grid, std::initializer_list<std::pair<const char*, const char*>> shown)
{
    for (GridColumn& c : grid.columns()) {
        bool listed = false;
        for (const auto& [field, title] : shown)
            if (c.field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
                listed = true;
                c.title = QString::fromUtf8(title);
            }
        // A column the layout has hidden stays hidden even when it is listed; listing can keep a
        // column but does not bring one back.
        c.visible = c.visible && listed;
    }
    grid.applyColumns();
    QHeaderView* header = grid.view()->horizontalHeader();
    int place = 0;
    // place advances only for fields the grid has, so a missing one leaves no gap: if the second
    // of four is absent, the third takes position 1.
    for (const auto& [field, title] : shown)
        if (const int logical = grid.columnOf(QLatin1String(field)); logical >= 0)
            header->moveSection(header->visualIndex(logical), place++);
}

QPushButton* button(const QString& caption, QWidget* parent, QHBoxLayout* bar)
{
    auto* b = new QPushButton(caption, parent);
    // In a QDialog push buttons are auto-default, and Enter in another control would press one.
    // Here Enter has to move between controls instead.
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}
}  // namespace

TFormZW_JzpzMB::TFormZW_JzpzMB(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), templates_(dm.MainConnection), lines_(dm.MainConnection), accounts_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormZW_JzpzMB"));
    setWindowTitle(QStringLiteral("记账凭证模板管理"));
    auto* bar = new QHBoxLayout;
    tbSave = button(QStringLiteral("保存[&S]"), this, bar);
    tbAdd = button(QStringLiteral("增加[&A]"), this, bar);
    tbDelete = button(QStringLiteral("删除[&D]"), this, bar);
    tbExit = button(QStringLiteral("退出[&E]"), this, bar);
    bar->addStretch();
    auto* nav = new QHBoxLayout;
    nvFirst = button(QStringLiteral("|<"), this, nav);
    nvPrior = button(QStringLiteral("<"), this, nav);
    nvNext = button(QStringLiteral(">"), this, nav);
    nvLast = button(QStringLiteral(">|"), this, nav);
    nvInsert = button(QStringLiteral("+"), this, nav);
    nvDelete = button(QStringLiteral("-"), this, nav);
    nav->addStretch();
    nvInsert->setObjectName(QStringLiteral("nvInsert"));
    nvDelete->setObjectName(QStringLiteral("nvDelete"));

    OpenTemplates(templates_);
    // Opened with no template code before any template is current, so that the line model and grid
    // below have the columns to build on.
    OpenTemplateLines(lines_, QString());
    LoadAccountOpeningBalances(accounts_, QStringLiteral("select ID,BM,MC,QC,CC from BM_KM where CC>=0 order by BM"),
                               QStringLiteral("fc"), QString());

    templateModel_ = new RowSetModel(templates_, this);
    // The flag column is drawn as a check box; tbAddClick writes "T" into it to start a new
    // template enabled.
    templateModel_->setCheckColumn(templates_.columnIndex(QStringLiteral("QY_FLAG")), true);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(templateModel_);
    DBGridEh1->setTitleSorting(false);
    for (GridColumn& c : DBGridEh1->columns())
        c.ellipsis = c.field.compare(QLatin1String("ZY"), Qt::CaseInsensitive) == 0;
    shapeGrid(*DBGridEh1, {{"BM", "模板编码"}, {"MC", "模板名称"}, {"ZY", "摘要"}, {"QY_FLAG", "启用"}});

    lineModel_ = new RowSetModel(lines_, this);
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setModel(lineModel_);
    DBGridEh2->setTitleSorting(false);
    DBGridEh2->setToolTip(QStringLiteral("双击 = > 选择科目"));
    for (GridColumn& c : DBGridEh2->columns()) {
        const QString f = c.field.toUpper();
        if (f == QLatin1String("KMBM")) {
            // pickList and pickNames run in parallel, one entry each per account, so both must be
            // appended in the same pass. lineEntered later matches the chosen code against these
            // same accounts_ rows.
            for (int r = 0; r < accounts_.count(); ++r) {
                c.pickList << text(accounts_.value(r, QStringLiteral("BM")));
                // The indented name as the list loaded it.
                c.pickNames << accounts_.value(r, QStringLiteral("MC")).toString();
            }
            c.width = 120;
        }
        if (f == QLatin1String("KMQC"))
            c.width = 240;
    }
    // The operator's widths and hidden columns; the titles, the full name's lock and the amounts'
    // places stay the lines' own whatever the layout says.
    SetupGridColumns(dm_, *DBGridEh2, objectName(), QString());
    for (GridColumn& c : DBGridEh2->columns()) {
        const QString f = c.field.toUpper();
        c.readOnly = f == QLatin1String("KMQC");
        if (f == QLatin1String("JFJE") || f == QLatin1String("DFJE"))
            c.decimals = 2;
    }
    shapeGrid(*DBGridEh2, {{"KMBM", "科目编码"}, {"KMQC", "科目全称"}, {"JFJE", "借方金额"}, {"DFJE", "贷方金额"}});

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(nav);
    rightLayout->addWidget(DBGridEh2, 1);
    auto* split = new QSplitter(this);
    split->addWidget(DBGridEh1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    // The result tells the model whether to store the typed value itself. take starts false, so an
    // error inside the check, which guarded reports in a box, also refuses the edit.
    templateModel_->beforeEdit = [this](int row, int column, const QVariant& value) {
        bool take = false;
        guarded([&] { take = templateEntered(row, templates_.columns()[column].name.toUpper(), value); });
        return take;
    };
    // Runs without guarded, unlike the template side: account codes are looked up in accounts_,
    // already in memory.
    lineModel_->beforeEdit = [this](int row, int column, const QVariant& value) {
        return lineEntered(row, lines_.columns()[column].name.toUpper(), value);
    };
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int row, const QString& field) {
        if (field.compare(QLatin1String("ZY"), Qt::CaseInsensitive) != 0 || row < 0 || row >= templates_.count())
            return;
        QString code, name;
        bool picked = false;
        // The picker may be left without a choice or fail; in both cases picked stays false and
        // the summary is not touched.
        guarded([&] { picked = PickCode(code, name, QStringLiteral("摘要"), QStringLiteral("BM_ZY"), QString()); });
        if (picked) {
            templates_.setValue(row, QStringLiteral("ZY"), name);
            templateModel_->refresh();
            DBGridEh1->view()->setCurrentIndex(templateModel_->index(row, templates_.columnIndex(QStringLiteral("ZY"))));
        }
    });
    // QAbstractItemView::setModel gives the view a new selection model, so this and the next
    // connection have to come after the setModel calls above. Giving a grid another model later
    // would leave them on the old one.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    templateRowChanged(current.row());
            });
    connect(DBGridEh2->view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) { lineColumnLeft(current, previous); });
    connect(DBGridEh2->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            guarded([&] { ShowKM(index.row()); });
    });
    connect(tbSave, &QPushButton::clicked, this, [this] { guarded([this] { tbSaveClick(); }); });
    connect(tbAdd, &QPushButton::clicked, this, [this] { guarded([this] { tbAddClick(); }); });
    connect(tbDelete, &QPushButton::clicked, this, [this] { guarded([this] { tbDeleteClick(); }); });
    connect(tbExit, &QPushButton::clicked, this, [this] { reject(); });
    connect(nvFirst, &QPushButton::clicked, this, [this] { setCurrentLine(0); });
    // With no current line currentLine is -1, and max(0, -2) gives 0, the first line. The next
    // button's min gives -1 when there are no lines, which setCurrentLine ignores.
    connect(nvPrior, &QPushButton::clicked, this, [this] { setCurrentLine(std::max(0, currentLine() - 1)); });
    connect(nvNext, &QPushButton::clicked, this,
            [this] { setCurrentLine(std::min(lines_.count() - 1, currentLine() + 1)); });
    connect(nvLast, &QPushButton::clicked, this, [this] { setCurrentLine(lines_.count() - 1); });
    connect(nvInsert, &QPushButton::clicked, this, [this] { navInsertClick(); });
    connect(nvDelete, &QPushButton::clicked, this, [this] { navDeleteClick(); });
    // The buttons' letters before the main menu's.
    new WindowMnemonics(this);
    // Enter takes a cell's text and moves to the next cell, and outside the grids to the next control.
    qApp->installEventFilter(this);

    resize(960, 560);
    if (owner)
        move(owner->window()->geometry().center() - rect().center());
    // Comes last because it works through the connections made above: the change of current row is
    // what reads the first template's lines.
    if (templates_.count() > 0)
        setCurrentTemplate(0);
}

TFormZW_JzpzMB::~TFormZW_JzpzMB() = default;

// Finds the row by serial on each call, since a row number would go stale when a template above is
// removed. If the shown template itself was removed, the serial is not found and the result is -1.
int TFormZW_JzpzMB::shownTemplate() const
{
    if (!hasShown_)
        return -1;
    for (int r = 0; r < templates_.count(); ++r)
        if (templates_.rowSerial(r) == shownSerial_)
            return r;
    return -1;
}

// Goes through the same path as a click, question about unsaved lines included. The result is
// therefore read back from shownTemplate: it is false as well when the row is out of range or its
// lines could not be read.
bool TFormZW_JzpzMB::setCurrentTemplate(int row)
{
    if (row < 0 || row >= templates_.count())
        return false;
    // Setting an index that is current already emits no currentChanged, so that case has to call
    // templateRowChanged directly.
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    // Pointed at already (by a refused save) without its lines read.
    if (at.isValid() && at.row() == row)
        templateRowChanged(row);
    else
        DBGridEh1->view()->setCurrentIndex(templateModel_->index(row, at.isValid() ? at.column() : 0));
    return shownTemplate() == row;
}

// Returns early for moves made under switching_ and for a move between columns of the shown
// template, so neither rereads the lines nor asks anything.
void TFormZW_JzpzMB::templateRowChanged(int row)
{
    if (switching_ || row < 0 || row >= templates_.count())
        return;
    if (hasShown_ && templates_.rowSerial(row) == shownSerial_)
        return;
    // Text still in an open cell editor becomes part of the row set first; otherwise
    // HasPendingUpdates below would miss it and the edit would be lost without a question.
    DBGridEh2->commitEdit();
    // The lines of the template left would be dropped: the user says so first.
    if (shownTemplate() >= 0 && lines_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要放弃修改吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        // The user keeps the edits: the current row goes back to the shown template. switching_
        // stops that move from entering this method again, and lines_ has not been touched.
        const int back = shownTemplate();
        switching_ = true;
        const QModelIndex at = DBGridEh1->view()->currentIndex();
        DBGridEh1->view()->setCurrentIndex(templateModel_->index(back, at.isValid() ? at.column() : 0));
        switching_ = false;
        return;
    }
    showLines(row);
}

bool TFormZW_JzpzMB::guarded(const std::function<void()>& run)
{
    // Catches what derives from std::exception. Callers that need to know the outcome read the
    // result, as showLines does; the click handlers ignore it.
    try {
        run();
        return true;
    } catch (const std::exception&) {
        // Inside a save the rest of it is on the stack still: no box, nothing goes on from here.
        if (db::OpenTransactions() > 0)
            throw;
        MsgBoxWithReason(this, TChildForm::kOperationFailed, ExceptionText(std::current_exception()), kHint,
                         mb::IconWarning);
        return false;
    }
}

void TFormZW_JzpzMB::showLines(int row)
{
    // A read that failed leaves no lines and no template shown: none to be edited or saved.
    const bool wasClosed = lines_.columns().isEmpty();
    // Cleared before the read so that shownTemplate answers -1 until the new lines are in. Row -1
    // reads with an empty code and leaves no template shown, which in turn makes navInsertClick do
    // nothing.
    hasShown_ = false;
    // Reads by the stored code, not the one in the cell: a template whose code was retyped but not
    // saved still has its lines under the old code.
    const bool read =
        guarded([&] { OpenTemplateLines(lines_, row >= 0 ? StoredTemplateCode(templates_, row) : QString()); });
    hasShown_ = read && row >= 0;
    shownSerial_ = hasShown_ ? templates_.rowSerial(row) : 0;
    refreshLines();
    // If the row set had no columns before this read, the grid has not laid them out yet, so its
    // columns are applied now.
    if (read && wasClosed)
        DBGridEh2->applyColumns();
}

void TFormZW_JzpzMB::refreshLines()
{
    // The line is noted before the model is refreshed and restored afterwards, clamped to what is
    // left: after removing row 4 of five lines, clamp(4, 0, 3) selects row 3. With no line
    // current, -1 becomes 0.
    const int line = currentLine();
    picking_ = true;
    lineModel_->refresh();
    picking_ = false;
    if (lines_.count() > 0)
        setCurrentLine(std::clamp(line, 0, lines_.count() - 1));
}

int TFormZW_JzpzMB::currentLine() const
{
    const QModelIndex at = DBGridEh2->view()->currentIndex();
    return at.isValid() ? at.row() : -1;
}

void TFormZW_JzpzMB::setCurrentLine(int row, const QString& field)
{
    if (row < 0 || row >= lines_.count())
        return;
    const QModelIndex at = DBGridEh2->view()->currentIndex();
    // Without a named field the current column is kept, so the navigation buttons move straight up
    // and down; with no current cell the account column is taken.
    const int column = field.isEmpty() ? (at.isValid() ? at.column() : lines_.columnIndex(QStringLiteral("KMBM")))
                                       : lines_.columnIndex(field);
    // Keeps lineColumnLeft from treating this move as the user leaving an empty account cell and
    // opening the picker.
    picking_ = true;
    DBGridEh2->view()->setCurrentIndex(lineModel_->index(row, column));
    picking_ = false;
}

bool TFormZW_JzpzMB::templateEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("BM")) {
        const QString code = value.toString().trimmed();
        // An emptied or unchanged code is refused without a query. The unchanged case matters
        // because a stored template's own code would be found in BM_PZMB and count as taken.
        if (code.isEmpty() || code == text(templates_.value(row, QStringLiteral("BM"))))
            return false;
        return !CheckCodeExists(dm_.MainConnection, db::Name("BM_PZMB"), code);
    }
    if (field == QLatin1String("ZY")) {
        // An emptied cell leaves the summary as it was.
        const QString typed = value.toString().trimmed();
        if (typed.isEmpty())
            return false;
        // The resolved summary may differ from the typed text, so it is written here and false is
        // returned; true would let the model store the raw text over it.
        const QString summary =
            ResolveTypedSummary(dm_.MainConnection, typed, text(templates_.value(row, QStringLiteral("ZY"))));
        templates_.setValue(row, QStringLiteral("ZY"), summary);
        DBGridEh1->view()->viewport()->update();
        return false;
    }
    return true;
}

// Account and amount cells return false whatever happens, because the accepted value is written
// here, and the viewport is repainted to show it. Other columns return true and are stored by the
// model.
bool TFormZW_JzpzMB::lineEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("KMBM")) {
        const QString code = value.toString().trimmed();
        // The code must match a listed account exactly. If none matches, nothing is written and
        // the line keeps the account it had.
        for (int a = 0; a < accounts_.count(); ++a)
            if (text(accounts_.value(a, QStringLiteral("BM"))) == code) {
                Account account;
                account.code = code;
                account.path = text(accounts_.value(a, QStringLiteral("ID")));
                account.fullName = text(accounts_.value(a, QStringLiteral("QC")));
                // Writes the whole account, not just the code, so that the code and the full name
                // shown beside it cannot drift apart.
                WriteAccount(lines_, row, ColumnsFor(account));
                break;
            }
        DBGridEh2->view()->viewport()->update();
        return false;
    }
    if (field == QLatin1String("JFJE") || field == QLatin1String("DFJE")) {
        const std::optional<QVariant> v = SetDecimalFieldText(
            this, NumericFieldInfo{field == QLatin1String("JFJE") ? QStringLiteral("借方金额") : QStringLiteral("贷方金额"), 2},
            value.toString().trimmed(), QString());
        // No value means the text was not accepted as an amount with two decimals; the old amount
        // then stays.
        if (v)
            lines_.setValue(row, field, *v);
        DBGridEh2->view()->viewport()->update();
        return false;
    }
    return true;
}

void TFormZW_JzpzMB::ShowKM(int row)
{
    if (row < 0 || row >= lines_.count())
        return;
    Account account;
    // Leaving the picker without an account ends here with the line as it was.
    if (!PickListedAccount(account))
        return;
    // Template lines carry no item: the kind the picker names is ignored.
    WriteAccount(lines_, row, ColumnsFor(account));
    refreshLines();
    // refreshLines restores the line that is current, which may be the one the user was moving to
    // when lineColumnLeft called. This brings the cursor back to the line that got the account.
    setCurrentLine(row);
}

// For example, moving from an empty KMBM cell to JFJE opens the picker for that line, while
// leaving a filled one does not. The row check covers a previous index whose line has since been
// removed, and the focus check skips moves made while the user is elsewhere.
void TFormZW_JzpzMB::lineColumnLeft(const QModelIndex& current, const QModelIndex& previous)
{
    // Only the user's own move off the account column of a line without one asks for it.
    if (picking_ || !previous.isValid() || !DBGridEh2->view()->hasFocus() || previous.row() >= lines_.count() ||
        (current.isValid() && current.row() == previous.row() && current.column() == previous.column()))
        return;
    if (lines_.columns().value(previous.column()).name.compare(QLatin1String("KMBM"), Qt::CaseInsensitive) != 0 ||
        !text(lines_.value(previous.row(), QStringLiteral("KMBM"))).isEmpty())
        return;
    picking_ = true;
    guarded([&] { ShowKM(previous.row()); });
    picking_ = false;
}

void TFormZW_JzpzMB::navInsertClick()
{
    // Lines belong to the shown template, so without one there is nothing to add to.
    if (shownTemplate() < 0)
        return;
    DBGridEh2->commitEdit();
    const int at = currentLine();
    // The new line takes the current line's position, or goes to the end when no line is current.
    // Its number is settled at the save by NumberTemplateLines.
    const int row = at < 0 ? lines_.Append() : lines_.Insert(at);
    refreshLines();
    setCurrentLine(row, QStringLiteral("KMBM"));
    DBGridEh2->view()->setFocus();
}

void TFormZW_JzpzMB::navDeleteClick()
{
    const int row = currentLine();
    if (row < 0 || row >= lines_.count())
        return;
    // Closes an open editor before the row goes, so its text is not written to the line that moves
    // up into this position.
    DBGridEh2->commitEdit();
    lines_.Remove(row);
    refreshLines();
}

void TFormZW_JzpzMB::tbAddClick()
{
    DBGridEh1->commitEdit();
    // The next code follows the last template's.
    if (templates_.count() > 0) {
        // Leaving edited lines for the last template asks the user; false stops the addition with
        // everything as it was.
        if (!setCurrentTemplate(templates_.count() - 1))
            return;
        // Kept in a member, so when the list has become empty the next code still follows the last
        // one seen here.
        LastCode = text(templates_.value(templates_.count() - 1, QStringLiteral("BM")));
    }
    DBGridEh2->commitEdit();
    // Needed besides the question in templateRowChanged: if the last template was shown already,
    // setCurrentTemplate changed nothing and asked nothing, yet showLines below will drop its line
    // edits.
    if (shownTemplate() >= 0 && lines_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要放弃修改吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QString code = LastCode;
    // code goes in as the last code and comes back as the next one; if it comes back empty the
    // cell is left for the user, and tbSaveClick insists on it.
    NextCode(dm_.MainConnection, code, QString(), QStringLiteral("01"), db::Name("BM_PZMB"), QString());
    const int row = templates_.Append();
    if (!code.isEmpty())
        templates_.setValue(row, QStringLiteral("BM"), code);
    templates_.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    // The question has been answered above, so the move to the new row must not raise it again;
    // showLines is called directly instead.
    switching_ = true;
    templateModel_->refresh();
    DBGridEh1->view()->setCurrentIndex(templateModel_->index(row, templates_.columnIndex(QStringLiteral("MC"))));
    switching_ = false;
    showLines(row);
    DBGridEh1->view()->setFocus();
}

void TFormZW_JzpzMB::tbDeleteClick()
{
    DBGridEh1->commitEdit();
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    const int row = at.isValid() ? at.row() : -1;
    if (row < 0 || row >= templates_.count())
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除当前行模板吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    // Its lines go with the header at the next save.
    if (templates_.state(row) != RowSet::State::Inserted)
        deleted_ << StoredTemplateCode(templates_, row);
    // Must be asked before Remove; afterwards the serial is gone and shownTemplate could not tell
    // this case apart.
    const bool wasShown = shownTemplate() == row;
    templates_.Remove(row);
    switching_ = true;
    templateModel_->refresh();
    // Another template's lines shown (a refused save pointed elsewhere): they stay, with their edits.
    if (!wasShown && shownTemplate() >= 0) {
        DBGridEh1->view()->setCurrentIndex(templateModel_->index(shownTemplate(), at.column()));
        switching_ = false;
        return;
    }
    // The template that moves up is shown next, or the new last one: deleting row 2 of three gives
    // min(2, 1) = 1. Deleting the only template gives -1, and showLines(-1) empties the line grid.
    const int next = std::min(row, templates_.count() - 1);
    if (next >= 0)
        DBGridEh1->view()->setCurrentIndex(templateModel_->index(next, at.column()));
    switching_ = false;
    showLines(next);
}

bool TFormZW_JzpzMB::tbSaveClick()
{
    DBGridEh1->commitEdit();
    DBGridEh2->commitEdit();
    const int shown = shownTemplate();
    // The shown template first; another one is only pointed at: its lines are not read, so the
    // shown template's line edits stay to be saved.
    const auto codeless = [this](int r) { return text(templates_.value(r, QStringLiteral("BM"))).isEmpty(); };
    // Starts from the shown template if its code is blank; otherwise the loop takes the first
    // blank one. The loop is skipped once missing is set.
    int missing = shown >= 0 && codeless(shown) ? shown : -1;
    for (int r = 0; r < templates_.count() && missing < 0; ++r)
        if (codeless(r))
            missing = r;
    if (missing >= 0) {
        MsgBox(this, QStringLiteral("当前行[编码]还没有填呢！"), kHint, mb::IconWarning);
        const QModelIndex at = DBGridEh1->view()->currentIndex();
        switching_ = true;
        DBGridEh1->view()->setCurrentIndex(templateModel_->index(missing, at.isValid() ? at.column() : 0));
        switching_ = false;
        DBGridEh1->view()->setFocus();
        return false;
    }
    // Lines get the code now in the cell, which may be newly typed, while SaveTemplates is also
    // given the stored code under which the old lines are found.
    if (shown >= 0)
        NumberTemplateLines(lines_, text(templates_.value(shown, QStringLiteral("BM"))));
    refreshLines();
    // On a database error the row sets and deleted_ stay as they are, so the user can correct the
    // cause and save again. Other exceptions pass on to guarded in the button's handler.
    try {
        SaveTemplates(templates_, lines_, shown >= 0 ? StoredTemplateCode(templates_, shown) : QString(), deleted_);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return false;
    }
    // Emptied only after success: a code dropped earlier would leave its template in the database
    // after a failed save.
    deleted_.clear();
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    switching_ = true;
    templateModel_->refresh();
    if (at.isValid() && at.row() < templates_.count())
        DBGridEh1->view()->setCurrentIndex(templateModel_->index(at.row(), at.column()));
    switching_ = false;
    // Nothing is pending now: the template pointed at by a refused save shows its own lines.
    if (at.isValid() && at.row() < templates_.count() && at.row() != shownTemplate())
        showLines(at.row());
    else
        refreshLines();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

bool TFormZW_JzpzMB::pending() const
{
    // deleted_ counts by itself, so closing after nothing but a deletion still asks.
    return templates_.HasPendingUpdates() || lines_.HasPendingUpdates() || !deleted_.isEmpty();
}

void TFormZW_JzpzMB::reject()
{
    // close runs closeEvent with its question and returns false when the user stays;
    // QDialog::reject follows only when the window has closed.
    if (close())
        QDialog::reject();
}

void TFormZW_JzpzMB::closeEvent(QCloseEvent* event)
{
    // Open editors are committed first so that text still being typed counts as unsaved.
    DBGridEh1->commitEdit();
    DBGridEh2->commitEdit();
    if (!closing_ && pending() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        event->ignore();
        return;
    }
    // Asked once: the dialog's own reject closes again.
    closing_ = true;
    event->accept();
}

bool TFormZW_JzpzMB::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The filter sits on the application and sees events of every window, so keys are taken
        // only for widgets of this dialog. Enter with a modifier, or one EnterToNextControl does
        // not handle, goes on as usual.
        if (w && w->window() == this && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && EnterToNextControl(this, w, key, 0))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
