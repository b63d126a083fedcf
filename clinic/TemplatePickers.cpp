/*
 * Lets a user find, edit and choose clinic templates, either medical records or prescriptions, in
 * a modal window, and hands the choice back through the Pickers registry. The base frame reads a
 * category tree and a template list for the current mode, and its hooks let the prescription form
 * hang a grid of lines under the list. Row sets hold the edits until a save writes templates and
 * lines in one transaction. Selection drives the rest: a changed template row calls
 * templateChanged, which filters the lines. Each derived constructor shapes its grids first and
 * calls start last.
 */
#include "TemplatePickers.h"

#include "ClinicPrescription.h"
#include "PrescriptionLines.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"
#include "docs/DataUtils.h"
#include "docs/Numbering.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace clinic {

namespace {

// Null and blank values both come out empty, so the isEmpty tests on names, ids and codes below
// also catch cells holding only spaces.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Auto-default is turned off because Return in a QDialog would otherwise press such a button,
// while here Return moves between cells and controls or chooses.
QPushButton* toolButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Fills buttons in the fixed order first, prior, next, last, insert, delete; both constructors
// pick them out by index, so the three arrays and those assignments must keep the same order. The
// object name is prefix plus name, for example "nv2" and "Insert" give "nv2Insert".
void navigator(QWidget* parent, QHBoxLayout* row, QPushButton** buttons, const char* prefix)
{
    const char* texts[] = {"|<", "<", ">", ">|", "+", "-"};
    const char* hints[] = {"首行", "上行", "下行", "尾行", "增加", "删除"};
    const char* names[] = {"First", "Prior", "Next", "Last", "Insert", "Delete"};
    for (int i = 0; i < 6; ++i) {
        buttons[i] = toolButton(parent, (QByteArray(prefix) + names[i]).constData(), QString::fromLatin1(texts[i]));
        buttons[i]->setToolTip(QString::fromUtf8(hints[i]));
        buttons[i]->setFixedWidth(32);
        // Without a focus policy a click leaves the focus in the grid, so the current cell stays
        // where the user was working.
        buttons[i]->setFocusPolicy(Qt::NoFocus);
        row->addWidget(buttons[i]);
    }
}

// Column names are compared without regard to case, since the spelling a database reports may
// differ from the one written here.
bool isField(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

}  // namespace

// The clinic's own rule is asked first and wins whenever it gives a positive number; the four
// Latin codes are only a fallback. They match in lower case after trimming, so " bid " gives 2,
// while "BID" gives 0 unless the clinic rule knows it. A result of 0 means the frequency is
// unknown.
int TemplateTimesPerDay(const QString& code)
{
    const int clinic = ClinicTimesPerDay(code);
    if (clinic > 0)
        return clinic;
    const QString c = code.trimmed();
    if (c == QLatin1String("qd"))
        return 1;
    if (c == QLatin1String("bid"))
        return 2;
    if (c == QLatin1String("tid"))
        return 3;
    if (c == QLatin1String("qid"))
        return 4;
    return 0;
}

// An empty result tells CalcTotal to leave ZL as it stands. With "tid" the frequency test finds 3
// and the sum goes to PrescriptionLines, which is handed the same times-per-day function so that
// both steps agree on the code.
std::optional<double> TemplateLineTotal(const QVariant& yl, const QString& frequency, const QVariant& ts, const QVariant& jl)
{
    // A frequency the rule does not know leaves a typed total alone rather than making it 0.
    if (TemplateTimesPerDay(frequency) == 0)
        return std::nullopt;
    return PrescriptionLines::TotalQuantity(yl, frequency, ts, jl, TemplateTimesPerDay);
}

// ---- the frame

TTemplatePickerForm::TTemplatePickerForm(QWidget* owner, TFormDM& dm, const TemplateLibrary& library)
    : QDialog(owner ? owner : dm.MainForm.data()), dm_(dm), library_(library), SQL_ZB(std::make_unique<RowSet>(dm.MainConnection))
{
    // The object name is the picker's class name without its first character.
    setObjectName(library.pickerClass.mid(1));
    setWindowTitle(library.pickerCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(900, 600);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("过滤："), this));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    top->addWidget(Edit_FilterContent);
    QPushButton* nav[6];
    navigator(this, top, nav, "nv");
    nvFirst = nav[0];
    nvPrior = nav[1];
    nvNext = nav[2];
    nvLast = nav[3];
    nvInsert = nav[4];
    nvDelete = nav[5];
    tbSave = toolButton(this, "tbSave", QStringLiteral("保存[&S]"));
    tbChoice = toolButton(this, "tbChoice", QStringLiteral("选中[&O]"));
    tbExit = toolButton(this, "tbExit", QStringLiteral("退出[&E]"));
    for (QPushButton* b : {tbSave, tbChoice, tbExit})
        top->addWidget(b);
    RadioButton1 = new QRadioButton(QStringLiteral("个人"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("公用"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    top->addWidget(RadioButton1);
    top->addWidget(RadioButton2);
    top->addStretch(1);

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setToolTip(QStringLiteral("双击选中"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    auto* right = new QWidget(this);
    body_ = new QVBoxLayout(right);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(DBGridEh1, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tv_lb);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // The two widths add up to the 900 of the window; only the right pane has a stretch factor, so
    // it takes the extra room when the window grows.
    split->setSizes({220, 680});

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("双击或+ => 选中；Ctrl+C => 复制 ；Ctrl+V => 粘贴"), this));
    bottom->addStretch(1);
    CheckBox1 = new QCheckBox(QStringLiteral("双击选中"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    bottom->addWidget(CheckBox1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    // The list's columns come from its first reading; the grid is shaped over them once.
    SQL_ZB->Open(QStringLiteral("select * from ") + library_.templateTable.sql(dm_.MainConnection.dialect()) +
                     QStringLiteral(" where 1=0"),
                 {}, library_.templateTable);
    model_ = new RowSetModel(*SQL_ZB, this);
    DBGridEh1->setModel(model_);

    // The buttons may ask for a row outside the list, as prior does on row 0, because
    // setCurrentTemplate brings the number back into range.
    connect(nvFirst, &QPushButton::clicked, this, [this] { setCurrentTemplate(0); });
    connect(nvPrior, &QPushButton::clicked, this, [this] { setCurrentTemplate(currentTemplate() - 1); });
    connect(nvNext, &QPushButton::clicked, this, [this] { setCurrentTemplate(currentTemplate() + 1); });
    connect(nvLast, &QPushButton::clicked, this, [this] { setCurrentTemplate(SQL_ZB->count() - 1); });
    connect(nvInsert, &QPushButton::clicked, this, &TTemplatePickerForm::SQL_ZBAfterInsert);
    connect(nvDelete, &QPushButton::clicked, this, &TTemplatePickerForm::SQL_ZBDelete);
    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbChoice, &QPushButton::clicked, this, &TTemplatePickerForm::tbChoiceClick);
    connect(tbExit, &QPushButton::clicked, this, [this] { reject(); });
    // clicked comes from the user and not from setChecked, so code that sets a radio button has to
    // call the handler or modeChosen itself.
    connect(RadioButton1, &QRadioButton::clicked, this, &TTemplatePickerForm::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TTemplatePickerForm::RadioButton2Click);
    // Two signals share the tree's work: a change of the current node lists its templates, while a
    // click loads child nodes or runs the command node.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, &TTemplatePickerForm::tv_lbChange);
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { tv_lbClick(item); });
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TTemplatePickerForm::Edit_FilterContentChange);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] {
        if (CheckBox1->isChecked())
            tbChoiceClick();
    });
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int row, const QString& field) { templateEllipsis(row, field); });
    DBGridEh1->view()->installEventFilter(this);
    Edit_FilterContent->installEventFilter(this);
    // "+" chooses wherever it is typed in the window.
    qApp->installEventFilter(this);
}

// The deletions are explicit because Qt would delete child widgets only in the QObject destructor,
// after the members of this class, SQL_ZB among them, are gone.
TTemplatePickerForm::~TTemplatePickerForm()
{
    // The application-wide filter goes first, so key presses no longer come to this window while
    // it is being taken apart.
    qApp->removeEventFilter(this);
    // The grid and its model go before the rows they show.
    delete DBGridEh1;
    delete model_;
}

// Hides each column, then shows the listed ones in the order given. It has to run after setModel,
// because the columns and the selection model used here come from the model.
void TTemplatePickerForm::shapeTemplateGrid(std::initializer_list<Column> columns)
{
    QList<GridColumn>& grid = DBGridEh1->columns();
    for (GridColumn& c : grid)
        c.visible = false;
    SetFieldDisplayFormats(dm_.MainConnection, *DBGridEh1);
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    int place = 0;
    for (const Column& lc : columns) {
        const int i = DBGridEh1->columnOf(QString::fromLatin1(lc.field));
        // A field the table lacks is skipped without using up a place: if the second of three is
        // missing, the third moves to place 1.
        if (i < 0)
            continue;
        GridColumn& c = grid[i];
        c.title = QString::fromUtf8(lc.title);
        c.visible = true;
        c.ellipsis = lc.ellipsis;
        if (lc.tick) {
            c.tick = true;
            c.checkedValue = QStringLiteral("1");
            c.uncheckedValue = QStringLiteral("0");
        }
        // moveSection works on visual positions, so the column's present position is looked up
        // again on each pass, as earlier moves may have shifted it.
        header->moveSection(header->visualIndex(i), place++);
    }
    DBGridEh1->applyColumns();
    // A move between cells of the same row is no change of template. lastTemplate_ holds the row
    // last announced, so templateChanged isn't run twice for one selection.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (currentTemplate() != lastTemplate_) {
            lastTemplate_ = currentTemplate();
            templateChanged();
        }
    });
}

// Called as the last step of each derived constructor, once the grids and models its hooks use
// exist. The handler is called by hand since setChecked doesn't emit clicked.
void TTemplatePickerForm::start()
{
    RadioButton1->setChecked(true);
    RadioButton1Click();
    Edit_FilterContent->setFocus();
}

void TTemplatePickerForm::RadioButton1Click() { modeChosen(kPersonalMode); }

void TTemplatePickerForm::RadioButton2Click() { modeChosen(kSharedMode); }

// Switches between personal and shared templates and rereads tree and list. It is also called with
// the unchanged mode, to reload after the category window. The open cell is committed first, so
// that its text counts as pending.
void TTemplatePickerForm::modeChosen(int mode)
{
    DBGridEh1->commitEdit();
    // Going on without a save is possible, and the reload then replaces the rows. If the save was
    // wanted but failed, mode_ is still the old one, so the radio buttons are set back from it and
    // nothing is reloaded.
    if (hasPending() && ConfirmSaveUnsaved(this) && !tbSaveClick()) {
        const QSignalBlocker hold1(RadioButton1), hold2(RadioButton2);
        (mode_ == kPersonalMode ? RadioButton1 : RadioButton2)->setChecked(true);
        return;
    }
    {
        const QSignalBlocker hold1(RadioButton1), hold2(RadioButton2);
        (mode == kPersonalMode ? RadioButton1 : RadioButton2)->setChecked(true);
    }
    mode_ = mode;
    // Shared templates can be saved by an administrator only. tbSaveClick tests this enabled state
    // too, so it is more than a matter of looks.
    tbSave->setEnabled(mode == kPersonalMode || dm_.IsAdmin());
    {
        // The signal is held back because the list is about to be read again; otherwise clearing
        // the text would filter and announce the rows of the old mode first.
        const QSignalBlocker hold(Edit_FilterContent);
        Edit_FilterContent->clear();
    }
    ReloadTree();
}

// Rebuilds the category tree for the current mode and starts again at the root. switching_ keeps
// tv_lbChange quiet meanwhile, as a rebuild can change the current item several times.
void TTemplatePickerForm::ReloadTree()
{
    switching_ = true;
    BuildIdTree(dm_.MainConnection, tv_lb, kCategoryRoot, QStringLiteral("全部"), kCategoryRoot,
                library_.categoryTable.text(), true, false, CategoryModeFilter(mode_, dm_.OperatorCode));
    switching_ = false;
    // shownNode_ points at an item of the tree, so it must be taken anew after each rebuild. It is
    // the node whose templates are listed, which may differ from the current item while the
    // command node is selected.
    shownNode_ = tv_lb->currentItem();
    CurrentCategory = kCategoryRoot;
    listTemplates();
}

// Reads the templates of the current mode and category, lays the filter text over them, lets the
// derived class read what belongs to them, then announces the first row.
void TTemplatePickerForm::listTemplates()
{
    {
        const WaitCursor wait;
        const db::Dialect& d = dm_.MainConnection.dialect();
        QString sql = QStringLiteral("select * from ") + library_.templateTable.sql(d) + QStringLiteral(" where mode=:mode");
        QList<QPair<QString, QVariant>> params{{QStringLiteral("mode"), mode_}};
        // At the root the category condition is left out, so the mode alone decides what is
        // listed.
        if (CurrentCategory != kCategoryRoot) {
            sql += QStringLiteral(" and category_id=:category");
            params << qMakePair(QStringLiteral("category"), QVariant(CurrentCategory));
        }
        SQL_ZB->Open(sql + QStringLiteral(" order by sn, id"), params, library_.templateTable);
        Edit_FilterContentChange();
    }
    // The filter step above may already have announced a template while the lines of the former
    // listing were still loaded. That is why the hook is followed by a forced second announcement.
    templatesListed();
    // currentTemplate returns -1 or a row number, so -2 equals neither and the comparison below
    // must find a difference. This holds for an empty list as well, where -1 against -2 still runs
    // templateChanged and empties the lines.
    lastTemplate_ = -2;
    model_->refresh();
    if (SQL_ZB->count() > 0)
        setCurrentTemplate(0);
    // When the selection signal has already announced the row, the numbers are equal and nothing
    // more happens. When the current row did not move, no signal came and the call is made here.
    if (currentTemplate() != lastTemplate_) {
        lastTemplate_ = currentTemplate();
        templateChanged();
    }
}

// Lists the templates of the newly selected category, after offering to save edits that the new
// reading would replace.
void TTemplatePickerForm::tv_lbChange(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    Q_UNUSED(previous)
    if (switching_ || !current || tv_lb->property("Tag").toInt() == 1)
        return;
    // The command node lists nothing of its own: the click on it asks.
    if (IdTreeNodeId(current) == IdTreeAddNodeId)
        return;
    DBGridEh1->commitEdit();
    if (hasPending() && ConfirmSaveUnsaved(this) && !tbSaveClick()) {
        // The save asked for failed: the node stays, and so do the edits.
        switching_ = true;
        tv_lb->setCurrentItem(shownNode_);
        switching_ = false;
        return;
    }
    // Set before listTemplates, which builds its query from CurrentCategory; the derived class
    // does the same for the lines.
    CurrentCategory = IdTreeNodeId(current);
    shownNode_ = current;
    listTemplates();
}

// Comes after tv_lbChange, which passes over the command node. A refused command puts the
// selection back on shownNode_ with switching_ set, so that going back doesn't read the list
// again.
void TTemplatePickerForm::tv_lbClick(QTreeWidgetItem* item)
{
    if (!item || item != tv_lb->currentItem())
        return;
    if (IdTreeNodeId(item) == IdTreeAddNodeId) {
        if (!AskYesNo(this, QStringLiteral("您确信要新增") + library_.word + QStringLiteral("模板类别吗?"))) {
            // Back to the node the list shows.
            switching_ = true;
            tv_lb->setCurrentItem(shownNode_);
            switching_ = false;
            return;
        }
        if (!WindowRegistry::Require(library_.categoryClass, library_.categoryCaption, this))
            return;
        WindowRegistry::RunModal(library_.categoryClass, this);
        // The category window may have altered the tree, so it is rebuilt through modeChosen,
        // which also asks about pending edits first.
        modeChosen(mode_);
        return;
    }
    // Children are loaded when a node without any is clicked, under the same mode condition that
    // ReloadTree uses.
    if (item->childCount() == 0)
        LoadIdTreeChildren(dm_.MainConnection, tv_lb, IdTreeNodeId(item), library_.categoryTable.text(), true,
                           CategoryModeFilter(mode_, dm_.OperatorCode));
}

// Gives the current row, or -1 when there is none. The row is checked against the row set as well,
// because the view can still hold an index from before rows were removed or filtered out.
int TTemplatePickerForm::currentTemplate() const
{
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    return at.isValid() && at.row() < SQL_ZB->count() ? at.row() : -1;
}

void TTemplatePickerForm::refreshTemplates(int row)
{
    model_->refresh();
    if (row >= 0 && row < SQL_ZB->count())
        setCurrentTemplate(row);
}

// Brings the row into range and keeps the current column. With five rows, -1 becomes 0 and 5
// becomes 4; an empty list is left alone, since clamp needs an upper bound not below the lower
// one. When no cell was current, the name column is taken.
void TTemplatePickerForm::setCurrentTemplate(int row)
{
    const int n = SQL_ZB->count();
    if (n == 0)
        return;
    row = std::clamp(row, 0, n - 1);
    int column = DBGridEh1->view()->currentIndex().column();
    if (column < 0)
        column = std::max(0, DBGridEh1->columnOf(QStringLiteral("name")));
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
}

// Appends a template to the category shown. The root is refused because the new row takes its
// category_id from CurrentCategory.
void TTemplatePickerForm::SQL_ZBAfterInsert()
{
    DBGridEh1->commitEdit();
    if (CurrentCategory == kCategoryRoot) {
        ShowMessageInfo(this, QStringLiteral("请先在左侧窗口中选择具体的[") + library_.word + QStringLiteral("类别]！"));
        return;
    }
    const int row = SQL_ZB->Append();
    // The id is given now and not on saving, because new prescription lines take it as their pid
    // and the line grid stays disabled while it is empty.
    SQL_ZB->setValue(row, QStringLiteral("id"), Numbering::NewTimeKey(SQL_ZB->count()));
    SQL_ZB->setValue(row, QStringLiteral("category_id"), CurrentCategory);
    SQL_ZB->setValue(row, QStringLiteral("mode"), mode_);
    SQL_ZB->setValue(row, QStringLiteral("is_use"), 1);
    model_->refresh();
    // Makes the comparison below announce the new template even if its row number equals the one
    // announced before.
    lastTemplate_ = -2;
    setCurrentTemplate(row);
    const int name = DBGridEh1->columnOf(QStringLiteral("name"));
    if (name >= 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(row, name));
    DBGridEh1->view()->setFocus();
    if (currentTemplate() != lastTemplate_) {
        lastTemplate_ = currentTemplate();
        templateChanged();
    }
}

// Removes the current template from the row set; the database follows on the next save.
void TTemplatePickerForm::SQL_ZBDelete()
{
    DBGridEh1->commitEdit();
    const int row = currentTemplate();
    if (row < 0)
        return;
    SQL_ZB->Remove(row);
    model_->refresh();
    // After a removal the next template has the same row number: take out row 2 of five and the
    // former row 3 is now row 2. Without the reset the lines of the removed template would stay on
    // show. Removing the last row selects the new last one through the clamp.
    lastTemplate_ = -2;
    setCurrentTemplate(row);
    if (currentTemplate() != lastTemplate_) {
        lastTemplate_ = currentTemplate();
        templateChanged();
    }
}

// Narrows the list by name as the user types, then announces the first match. From here on row
// numbers and count() refer to the filtered rows.
void TTemplatePickerForm::Edit_FilterContentChange()
{
    const QString typed = Edit_FilterContent->text();
    if (typed.isEmpty())
        SQL_ZB->ClearFilter();
    else
        SQL_ZB->SetFilter([typed](const RowSet& rows, int r) { return db::TextMatches(text(rows.value(r, QStringLiteral("name"))), typed); });
    if (model_) {
        model_->refresh();
        lastTemplate_ = -2;
        if (SQL_ZB->count() > 0)
            setCurrentTemplate(0);
        if (currentTemplate() != lastTemplate_) {
            lastTemplate_ = currentTemplate();
            templateChanged();
        }
    }
}

// Templates and lines are asked together, so a change in a line alone is enough to bring up the
// questions on switching and leaving.
bool TTemplatePickerForm::hasPending() const { return SQL_ZB->HasPendingUpdates() || hasPendingLines(); }

// Checks names and lines, writes both and returns true only when everything was stored. A disabled
// button counts as a failed save, so callers that asked for one keep the edits and stay where they
// are.
bool TTemplatePickerForm::tbSaveClick()
{
    if (!tbSave->isEnabled())
        return false;
    DBGridEh1->commitEdit();
    const int position = currentTemplate();
    for (int r = 0; r < SQL_ZB->count(); ++r)
        if (text(SQL_ZB->value(r, QStringLiteral("name"))).isEmpty()) {
            setCurrentTemplate(r);
            ShowMessageInfo(this, QStringLiteral("当前行[名称]还没有填呢！"));
            return false;
        }
    // On failure checkLines has already moved the selection to the faulty line, so the old
    // position is not restored before returning.
    if (!checkLines())
        return false;
    // Checking the lines takes their filter off and on again and may move the selection, so the
    // user's template is selected once more.
    setCurrentTemplate(position);
    QString failure;
    try {
        // Both tables share one transaction, and commit is reached only after the templates and
        // their lines have been applied without an error.
        db::Transaction t(dm_.MainConnection);
        SQL_ZB->ApplyUpdates();
        applyLines();
        t.commit();
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    model_->refresh();
    // The refresh can drop the view's current cell, so the position is set again whether the save
    // worked or not, and only then is the outcome shown.
    setCurrentTemplate(position);
    if (!failure.isEmpty()) {
        ShowSaveFailed(this, failure);
        return false;
    }
    afterSave();
    ShowSaveSucceeded(this);
    return true;
}

bool TTemplatePickerForm::canChoose() const { return currentTemplate() >= 0; }

// The result is taken before accept, because accept runs done, which closes the row set. If the
// user declines to leave with unsaved edits there, the window stays open and can be used again.
void TTemplatePickerForm::tbChoiceClick()
{
    DBGridEh1->commitEdit();
    if (!canChoose())
        return;
    takeResult(currentTemplate());
    accept();
}

// accept, reject and the close button of a QDialog come through here, so the question about
// unsaved edits needs to stand in this one place.
void TTemplatePickerForm::done(int result)
{
    DBGridEh1->commitEdit();
    // Unsaved lines count as much as unsaved templates: both would be lost.
    if (hasPending() && !ConfirmExitUnsaved(this))
        return;
    SQL_ZB->Close();
    QDialog::done(result);
}

// Sees key presses of the whole application, so the window test matters: a plus typed in another
// dialog passes through. Inside this window a plus chooses the template instead of being entered,
// also in the filter field and in cell editors.
bool TTemplatePickerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && isVisible() && key->text() == QLatin1String("+")) {
            tbChoiceClick();
            return true;
        }
        if (watched == Edit_FilterContent) {
            // The arrow keys move through the list while the focus stays in the filter field, so
            // the user can type, step and choose without the mouse.
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                setCurrentTemplate(currentTemplate() + (key->key() == Qt::Key_Up ? -1 : 1));
                return true;
            }
            // With an empty filter Return is not taken here and goes on to the normal handling, so
            // a stray Return doesn't choose the first template.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !Edit_FilterContent->text().isEmpty()) {
                tbChoiceClick();
                return true;
            }
        }
        if (watched == DBGridEh1->view() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            DBGridEh1->moveToNextCell();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape goes through reject and thus through the unsaved-edits question in done. Return is
// offered to EnterToNextControl before QDialog sees it.
void TTemplatePickerForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

// ---- the medical-record picker

TFormMZ_ChoiceBLMB::TFormMZ_ChoiceBLMB(QWidget* owner, TFormDM& dm) : TTemplatePickerForm(owner, dm, RecordTemplateLibrary())
{
    shapeTemplateGrid({{"name", "名称"},
                       {"chief_complaint", "主述", true},
                       {"present_illness", "现病史"},
                       {"past_history", "既往史", true},
                       {"physical_examination", "体检", true},
                       {"diagnose", "诊断", true},
                       {"is_use", "启用", false, true}});
    start();
}

// Copies the texts into members of the form, because the row set is closed by the time the
// registry asks for the result.
void TFormMZ_ChoiceBLMB::takeResult(int row)
{
    ChiefComplaint = text(SQL_ZB->value(row, QStringLiteral("chief_complaint")));
    PresentIllness = text(SQL_ZB->value(row, QStringLiteral("present_illness")));
    PastHistory = text(SQL_ZB->value(row, QStringLiteral("past_history")));
    PhysicalExamination = text(SQL_ZB->value(row, QStringLiteral("physical_examination")));
    Diagnose = text(SQL_ZB->value(row, QStringLiteral("diagnose")));
}

// Fills one cell from a picker suited to its field. A cancelled picker, an unknown field or an
// empty choice leaves the cell as it was.
void TFormMZ_ChoiceBLMB::columnButton(int row, const QString& field)
{
    if (row < 0 || row >= SQL_ZB->count())
        return;
    QString chosen;
    if (isField(field, "diagnose")) {
        if (!Pickers::Require(QStringLiteral("TFormChoiceJB"), QStringLiteral("疾病"), this))
            return;
        QString code;
        // The disease code is not kept; only the text in chosen goes into the cell.
        if (!PickDisease(code, chosen, QString()))
            return;
    } else {
        static const struct {
            const char* field;
            const char* picker;
            const char* name;
        } phrases[] = {{"chief_complaint", "TFormMZ_ChoiceZS", "主述"},
                       {"past_history", "TFormMZ_ChoiceJWS", "既往史"},
                       {"physical_examination", "TFormMZ_ChoiceTJ", "体检"}};
        const auto* p = std::find_if(std::begin(phrases), std::end(phrases), [&](const auto& e) { return isField(field, e.field); });
        if (p == std::end(phrases))
            return;
        const QString picker = QString::fromLatin1(p->picker);
        if (!Pickers::Require(picker, QString::fromUtf8(p->name), this))
            return;
        Pickers::Request request;
        // The present text goes into the picker and the new one comes back under the same key, so
        // the user can build on what the cell already holds.
        request.args[QStringLiteral("Text")] = text(SQL_ZB->value(row, field));
        QVariantMap result;
        if (!Pickers::Run(picker, request, &result))
            return;
        chosen = result.value(QStringLiteral("Text")).toString();
    }
    if (chosen.isEmpty())
        return;
    SQL_ZB->setValue(row, field, chosen);
    refreshTemplates(row);
}

// ---- the prescription picker

namespace {

// The order here is the order on screen, and editable decides which cells can be typed into.
// stepBack relies on a visible column standing to the left of YPBM.
const struct {
    const char* field;
    const char* title;
    bool editable;
} kLineColumns[] = {
    {"XH", "序号", false},       {"YPBM", "药品编码", true},  {"YPMC", "药品名称", false}, {"YPGG", "规格", false},
    {"JXMC", "剂型", false},     {"CDMC", "产地", false},     {"SCCJ", "生产厂家", false}, {"JLDW", "单位", false},
    {"YL", "一次用量", true},    {"DW", "用量单位", true},    {"YF", "用法", true},        {"PCBM", "频次|编码", true},
    {"PCMC", "频次|名称", true}, {"TS", "天数", true},        {"JL", "计量", true},        {"ZL", "总量", true},
};

// The code tables behind the line cells.
struct CodeCell {
    const char* field;
    const char* table;
    const char* caption;
    const char* nameField;  // the frequency's PCMC, or null: the cell takes the name
};
const CodeCell kCells[] = {{"DW", "BM_JLDW", "计量单位", nullptr}, {"YF", "BM_YF", "用法", nullptr}, {"PCBM", "BM_PC", "频次", "PCMC"}};

// Returns null for a field without a code table, so it also serves as the test for whether a cell
// is looked up.
const CodeCell* cellOf(const QString& field)
{
    for (const CodeCell& c : kCells)
        if (isField(field, c.field))
            return &c;
    return nullptr;
}

}  // namespace

// Adds the line grid and its wiring below the template list. SQL_MX is opened without rows first
// to get its columns, then model, shape and signals follow, and start comes last because it lists
// templates and lines at once.
TFormMZ_ChoiceCFMB::TFormMZ_ChoiceCFMB(QWidget* owner, TFormDM& dm)
    : TTemplatePickerForm(owner, dm, PrescriptionTemplateLibrary()), SQL_MX(std::make_unique<RowSet>(dm.MainConnection))
{
    shapeTemplateGrid({{"name", "名称"}, {"function", "功用"}, {"indication", "主治"}, {"source", "来源"}, {"is_use", "启用", false, true}});

    auto* box = new QGroupBox(QStringLiteral("处方模板明细"), this);
    auto* boxLayout = new QVBoxLayout(box);
    auto* nav = new QHBoxLayout;
    QPushButton* buttons[6];
    navigator(box, nav, buttons, "nv2");
    nv2First = buttons[0];
    nv2Prior = buttons[1];
    nv2Next = buttons[2];
    nv2Last = buttons[3];
    nv2Insert = buttons[4];
    nv2Delete = buttons[5];
    nav->addStretch(1);
    boxLayout->addLayout(nav);
    DBGridEh2 = new DataGrid(box);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    boxLayout->addWidget(DBGridEh2, 1);
    body()->addWidget(box, 1);

    SQL_MX->Open(QStringLiteral("select * from ") + db::Name("CF_MBMX").sql(dm_.MainConnection.dialect()) + QStringLiteral(" where 1=0"),
                 {}, db::Name("CF_MBMX"));
    lineModel_ = new RowSetModel(*SQL_MX, this);
    DBGridEh2->setModel(lineModel_);
    shapeLineGrid();
    // Codes typed into the medicine and code cells are looked up instead of stored.
    lineModel_->beforeEdit = [this](int row, int column, const QVariant& value) {
        const QString field = SQL_MX->columns()[column].name;
        const QString typed = value.toString().trimmed();
        if (isField(field, "YPBM")) {
            if (!typed.isEmpty())
                medicineTyped(row, typed);
            return false;
        }
        if (cellOf(field)) {
            if (typed.isEmpty() && !isField(field, "PCBM"))
                return false;
            codeEntered(row, field, typed, true);
            return false;
        }
        return true;
    };
    // A typed dose, number of days or JL brings a new total. The frequency is not in the list
    // because codeEntered calls CalcTotal itself, and filling_ keeps this out while code is
    // writing fields.
    connect(lineModel_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex&) {
        if (filling_ || !from.isValid() || from.column() >= SQL_MX->columns().size())
            return;
        const QString field = SQL_MX->columns()[from.column()].name.toUpper();
        if (field == QLatin1String("YL") || field == QLatin1String("TS") || field == QLatin1String("JL"))
            CalcTotal(from.row());
    });
    connect(DBGridEh2, &DataGrid::ellipsisClicked, this, [this](int row, const QString& field) {
        if (isField(field, "YPBM"))
            pickMedicines(row);
        else if (cellOf(field))
            codeEntered(row, field, QString(), false);
    });
    connect(nv2First, &QPushButton::clicked, this, [this] { setCurrentLine(0); });
    // setCurrentLine ignores a row out of range instead of bringing it back, so prior is held at 0
    // here; next on the last line simply does nothing.
    connect(nv2Prior, &QPushButton::clicked, this, [this] { setCurrentLine(std::max(0, currentLine() - 1)); });
    connect(nv2Next, &QPushButton::clicked, this, [this] { setCurrentLine(currentLine() + 1); });
    connect(nv2Last, &QPushButton::clicked, this, [this] { setCurrentLine(SQL_MX->count() - 1); });
    connect(nv2Insert, &QPushButton::clicked, this, [this] { SQL_MXAfterInsert(); });
    connect(nv2Delete, &QPushButton::clicked, this, &TFormMZ_ChoiceCFMB::lineDelete);
    DBGridEh2->view()->installEventFilter(this);
    start();
}

// SQL_MX is destroyed after this body, so the grid and model that read it are deleted here. The
// pointers are cleared because eventFilter and templateChanged test them.
TFormMZ_ChoiceCFMB::~TFormMZ_ChoiceCFMB()
{
    delete DBGridEh2;
    DBGridEh2 = nullptr;
    delete lineModel_;
    lineModel_ = nullptr;
}

// Works like shapeTemplateGrid but starts with each column hidden and read-only, then opens the
// editable ones. Columns not named in kLineColumns, such as pid, stay out of sight.
void TFormMZ_ChoiceCFMB::shapeLineGrid()
{
    QList<GridColumn>& columns = DBGridEh2->columns();
    for (GridColumn& c : columns) {
        c.visible = false;
        c.readOnly = true;
    }
    QHeaderView* header = DBGridEh2->view()->horizontalHeader();
    int place = 0;
    for (const auto& lc : kLineColumns) {
        const int i = DBGridEh2->columnOf(QString::fromLatin1(lc.field));
        if (i < 0)
            continue;
        GridColumn& c = columns[i];
        c.title = QString::fromUtf8(lc.title);
        c.visible = true;
        c.readOnly = !lc.editable;
        const QString f = c.field.toUpper();
        if (f == QLatin1String("YL") || f == QLatin1String("JL") || f == QLatin1String("ZL"))
            c.decimals = 4;
        if (f == QLatin1String("YPBM") || f == QLatin1String("DW") || f == QLatin1String("YF") || f == QLatin1String("PCBM"))
            c.ellipsis = true;
        if (f == QLatin1String("YPBM"))
            c.footer = QStringLiteral("合  计");
        if (f == QLatin1String("PCBM")) {
            // The list offers three common codes, but others can still be typed; what is entered
            // goes through codeEntered.
            c.pickList = {QStringLiteral("bid"), QStringLiteral("tid"), QStringLiteral("qid")};
            c.pickTyped = true;
        }
        if (f == QLatin1String("TS"))
            c.upDown = true;
        header->moveSection(header->visualIndex(i), place++);
    }
    DBGridEh2->setFooterVisible(true);
    DBGridEh2->applyColumns();
}

// Empty when no template is current, which the line methods take as the sign that there is nothing
// to add lines to.
QString TFormMZ_ChoiceCFMB::currentId() const
{
    const int row = currentTemplate();
    return row >= 0 ? text(SQL_ZB->value(row, QStringLiteral("id"))) : QString();
}

void TFormMZ_ChoiceCFMB::takeResult(int row) { ChosenTemplateId = text(SQL_ZB->value(row, QStringLiteral("id"))); }

// The mode and category conditions must match those in listTemplates, or templates would be shown
// without their lines. The name filter isn't part of the query, so typing in it needs no new
// reading.
void TFormMZ_ChoiceCFMB::templatesListed()
{
    // The lines of every template listed, in one reading; the grid shows those of the current one.
    const db::Dialect& d = dm_.MainConnection.dialect();
    QString sql = QStringLiteral("select * from ") + db::Name("CF_MBMX").sql(d) + QStringLiteral(" where pid in (select id from ") +
                  library_.templateTable.sql(d) + QStringLiteral(" where mode=:mode");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("mode"), mode_}};
    if (CurrentCategory != kCategoryRoot) {
        sql += QStringLiteral(" and category_id=:category");
        params << qMakePair(QStringLiteral("category"), QVariant(CurrentCategory));
    }
    SQL_MX->Open(sql + QStringLiteral(") order by pid, XH"), params, db::Name("CF_MBMX"));
}

// Shows the lines of the current template by filtering the ones already read. With no template the
// id is empty, no line passes, and the grid and its buttons are disabled. The open cell is
// committed first, while its row is still among the visible ones.
void TFormMZ_ChoiceCFMB::templateChanged()
{
    if (!lineModel_)
        return;
    DBGridEh2->commitEdit();
    const QString id = currentId();
    SQL_MX->SetFilter([id](const RowSet& rows, int r) { return !id.isEmpty() && text(rows.value(r, QStringLiteral("pid"))) == id; },
                      false);
    lineModel_->refresh();
    DBGridEh2->refreshFooter();
    const bool open = !id.isEmpty();
    nv2Insert->setEnabled(open);
    nv2Delete->setEnabled(open);
    DBGridEh2->setEnabled(open);
}

bool TFormMZ_ChoiceCFMB::hasPendingLines() const { return SQL_MX && SQL_MX->HasPendingUpdates(); }

int TFormMZ_ChoiceCFMB::currentLine() const
{
    const QModelIndex at = DBGridEh2->view()->currentIndex();
    return at.isValid() && at.row() < SQL_MX->count() ? at.row() : -1;
}

// Redraws the lines and footer and goes back to the given row. The column is read before the
// refresh, since that can drop the current cell.
void TFormMZ_ChoiceCFMB::refreshLines(int row)
{
    const int column = DBGridEh2->view()->currentIndex().column();
    lineModel_->refresh();
    DBGridEh2->refreshFooter();
    if (row >= 0 && row < SQL_MX->count())
        DBGridEh2->view()->setCurrentIndex(lineModel_->index(row, std::max(0, column)));
}

// A row out of range is ignored. An empty or unknown field keeps the current column, or takes the
// first when there is none.
void TFormMZ_ChoiceCFMB::setCurrentLine(int row, const QString& field)
{
    if (row < 0 || row >= SQL_MX->count())
        return;
    int column = field.isEmpty() ? -1 : DBGridEh2->columnOf(field);
    if (column < 0)
        column = std::max(0, DBGridEh2->view()->currentIndex().column());
    DBGridEh2->view()->setCurrentIndex(lineModel_->index(row, column));
}

// Appends a line to the current template and returns its row, or -1 when no template is current.
// The number is taken from the visible lines, so with three lines shown the new one gets XH 4.
int TFormMZ_ChoiceCFMB::SQL_MXAfterInsert()
{
    DBGridEh2->commitEdit();
    const QString id = currentId();
    if (id.isEmpty())
        return -1;
    filling_ = true;
    const int xh = SQL_MX->count() + 1;
    const int row = SQL_MX->Append();
    SQL_MX->setValue(row, QStringLiteral("XH"), xh);
    SQL_MX->setValue(row, QStringLiteral("ID"), Numbering::NewTimeKey(xh));
    // pid ties the line to its template and must be set before the view is refreshed, as the
    // filter compares it with the current id.
    SQL_MX->setValue(row, QStringLiteral("pid"), id);
    filling_ = false;
    lineModel_->refresh();
    setCurrentLine(row, QStringLiteral("YPBM"));
    DBGridEh2->view()->setFocus();
    return row;
}

void TFormMZ_ChoiceCFMB::lineDelete()
{
    DBGridEh2->commitEdit();
    const int row = currentLine();
    if (row < 0)
        return;
    SQL_MX->Remove(row);
    lineModel_->refresh();
    DBGridEh2->refreshFooter();
    // The following line moves up into the same row; after the last one is removed the new last is
    // taken, and with no lines left the result is -1, which setCurrentLine ignores.
    setCurrentLine(std::min(row, SQL_MX->count() - 1));
}

void TFormMZ_ChoiceCFMB::stepBack(int row)
{
    // Nothing taken for a typed code: one field back, as Shift+Tab would.
    QTableView* view = DBGridEh2->view();
    QHeaderView* header = view->horizontalHeader();
    const int code = DBGridEh2->columnOf(QStringLiteral("YPBM"));
    for (int visual = header->visualIndex(code) - 1; visual >= 0; --visual) {
        const int logical = header->logicalIndex(visual);
        if (!view->isColumnHidden(logical)) {
            // The move is queued because this can run from beforeEdit, while the grid is still
            // finishing the edit and would move the cell itself. The row is tested again when the
            // call finally runs, since lines may have gone by then.
            QMetaObject::invokeMethod(
                this,
                [view, row, logical] {
                    if (view->model() && row < view->model()->rowCount())
                        view->setCurrentIndex(view->model()->index(row, logical));
                },
                Qt::QueuedConnection);
            return;
        }
    }
}

// Looks up a medicine by typed code or text among those whose QY_FLAG is T and copies it into the
// line. With no match, or nothing taken from the matches, the line keeps its values and the cursor
// steps back one field.
bool TFormMZ_ChoiceCFMB::medicineTyped(int row, const QString& typed)
{
    if (row < 0 || row >= SQL_MX->count() || typed.isEmpty())
        return false;
    db::Connection& c = dm_.MainConnection;
    const db::Dialect& d = c.dialect();
    const db::SearchCondition jp = db::CodeOrColumnsContain(d, db::Name("BM_YP"), {db::Name("TM"), db::Name("BM")}, QStringLiteral("t"), {db::Name("JP")},
                                                            db::Name("Y"), QStringLiteral("jp"), typed);
    RowSet found(c);
    found.Open(QStringLiteral("select BM, MC, JP, GG, JXMC, CDMC, SCCJ, JLDW, LSJ, LB from ") + db::Name("BM_YP").sql(d) +
                   QStringLiteral(" Y where QY_FLAG=:qy and ") + jp.sql + QStringLiteral(" order by LB, BM"),
               QList<QPair<QString, QVariant>>{{QStringLiteral("qy"), QStringLiteral("T")}, {QStringLiteral("t"), typed}} +
                   jp.params);
    if (found.count() == 0) {
        ShowMessageInfo(this, QStringLiteral("无符合条件的药品！"));
        stepBack(row);
        return false;
    }
    int chosen = 0;
    if (PickFromDrugMatches(dm_, found, QStringLiteral("LSJ"), chosen) || chosen < 0) {
        stepBack(row);
        return false;
    }
    // filling_ holds off the dataChanged handler while several fields are written, so the total is
    // worked out once, below, from the finished line.
    filling_ = true;
    for (const auto& [column, source] : {std::pair{"YPBM", "BM"}, std::pair{"YPMC", "MC"}, std::pair{"YPGG", "GG"},
                                         std::pair{"JXMC", "JXMC"}, std::pair{"CDMC", "CDMC"}, std::pair{"SCCJ", "SCCJ"},
                                         std::pair{"JLDW", "JLDW"}})
        SQL_MX->setValue(row, QLatin1String(column), found.value(chosen, QLatin1String(source)));
    // Set with each medicine taken, so a number of days entered earlier is replaced by 3.
    SQL_MX->setValue(row, QStringLiteral("TS"), 3);
    filling_ = false;
    CalcTotal(row);
    refreshLines(row);
    return true;
}

// Puts the chosen medicines into the lines: the first code fills the line whose button was pressed
// and each further one gets a new line. With three codes on row 1, row 1 is filled and two lines
// are appended.
void TFormMZ_ChoiceCFMB::pickMedicines(int row)
{
    if (currentId().isEmpty())
        return;
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP"), QStringLiteral("药品"), this))
        return;
    QStringList codes{QString(), QStringLiteral("1")};
    if (!PickDrug(codes))
        return;
    int at = row >= 0 && row < SQL_MX->count() ? row : currentLine();
    bool first = true;
    for (const QString& code : std::as_const(codes)) {
        if (code.trimmed().isEmpty())
            continue;
        // Without a current line the first code needs a new line too. Blank codes are skipped
        // before this point and so don't use up the pressed line.
        if (!first || at < 0)
            at = SQL_MXAfterInsert();
        first = false;
        if (at >= 0)
            medicineTyped(at, code.trimmed());
    }
    refreshLines(at);
}

// Settles a code cell in one of three ways: typed empty it is cleared, typed text is searched for,
// and the button opens the picker. Returns false when the line was left unchanged.
bool TFormMZ_ChoiceCFMB::codeEntered(int row, const QString& field, const QString& typed, bool typedIn)
{
    const CodeCell* cell = cellOf(field);
    if (!cell || row < 0 || row >= SQL_MX->count())
        return false;
    const QString cellField = QString::fromLatin1(cell->field);
    QString code, name;
    if (typedIn && typed.isEmpty()) {
        // An emptied frequency empties its name too.
        filling_ = true;
        SQL_MX->setValue(row, cellField, QVariant());
        if (cell->nameField)
            SQL_MX->setValue(row, QString::fromLatin1(cell->nameField), QVariant());
        filling_ = false;
        refreshLines(row);
        return true;
    }
    if (typedIn) {
        db::Connection& c = dm_.MainConnection;
        const db::Name table = db::Name::table(c, QString::fromLatin1(cell->table));
        const db::TextCondition mc = db::MatchText(c.dialect(), db::Name("MC"), QStringLiteral("mc"), typed);
        const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), typed);
        RowSet found(c);
        found.Open(QStringLiteral("select BM, MC from ") + table.sql(c.dialect()) + QStringLiteral(" where BM=:bm or ") + mc.sql +
                       QStringLiteral(" or ") + jp.sql + QStringLiteral(" order by BM"),
                   {{QStringLiteral("bm"), typed}, {mc.param, mc.value}, {jp.param, jp.value}});
        // Only a single match is taken without asking. None or several leave code empty, and the
        // picker below opens with the typed text.
        if (found.count() == 1) {
            code = text(found.value(0, QStringLiteral("BM")));
            name = text(found.value(0, QStringLiteral("MC")));
        }
    }
    if (code.isEmpty()) {
        if (!Pickers::Require(QStringLiteral("TFormChoiceCode"), QString::fromUtf8(cell->caption), this))
            return false;
        if (!PickCode(code, name, QString::fromUtf8(cell->caption), QString::fromLatin1(cell->table), typed))
            return false;
    }
    filling_ = true;
    if (cell->nameField) {
        SQL_MX->setValue(row, cellField, code);
        SQL_MX->setValue(row, QString::fromLatin1(cell->nameField), name);
    } else {
        SQL_MX->setValue(row, cellField, name);
    }
    filling_ = false;
    // Of the looked-up cells only the frequency enters the total.
    if (cell->nameField)
        CalcTotal(row);
    // Still needed after CalcTotal, which returns without refreshing when the frequency is
    // unknown.
    refreshLines(row);
    return true;
}

// Writes ZL from dose, frequency, days and JL of the line. When the frequency gives no total, ZL
// and the view are left untouched.
void TFormMZ_ChoiceCFMB::CalcTotal(int row)
{
    if (row < 0 || row >= SQL_MX->count())
        return;
    const std::optional<double> total =
        TemplateLineTotal(SQL_MX->value(row, QStringLiteral("YL")), text(SQL_MX->value(row, QStringLiteral("PCBM"))),
                          SQL_MX->value(row, QStringLiteral("TS")), SQL_MX->value(row, QStringLiteral("JL")));
    if (!total)
        return;
    filling_ = true;
    SQL_MX->setValue(row, QStringLiteral("ZL"), *total);
    filling_ = false;
    refreshLines(row);
}

// Makes sure that each line read has a medicine code before anything is written. The filter is
// taken off so that lines of other templates are checked too, and templateChanged puts it back on
// both ways out.
bool TFormMZ_ChoiceCFMB::checkLines()
{
    DBGridEh2->commitEdit();
    const QString shown = currentId();
    SQL_MX->ClearFilter();
    QString failing;
    int failingXh = -1;
    for (int r = 0; r < SQL_MX->count(); ++r)
        if (text(SQL_MX->value(r, QStringLiteral("YPBM"))).isEmpty()) {
            // pid and XH are remembered instead of the row number, because row numbers change once
            // the filter is on again.
            failing = text(SQL_MX->value(r, QStringLiteral("pid")));
            failingXh = SQL_MX->value(r, QStringLiteral("XH")).toInt();
            break;
        }
    if (failing.isEmpty()) {
        templateChanged();
        return true;
    }
    // The template of the failing line is shown, standing on that line.
    for (int t = 0; t < SQL_ZB->count(); ++t)
        if (text(SQL_ZB->value(t, QStringLiteral("id"))) == failing)
            setCurrentTemplate(t);
    // Called directly because selecting the template that is already current gives no signal, and
    // the filter removed above must come back before the line is looked for by XH.
    templateChanged();
    for (int r = 0; r < SQL_MX->count(); ++r)
        if (SQL_MX->value(r, QStringLiteral("XH")).toInt() == failingXh)
            setCurrentLine(r, QStringLiteral("YPBM"));
    Q_UNUSED(shown)
    ShowMessageInfo(this, QStringLiteral("当前行[药品编码]还没有填呢！"));
    return false;
}

// Runs inside the transaction opened by tbSaveClick, after the templates; an error here leaves
// before the commit.
void TFormMZ_ChoiceCFMB::applyLines() { SQL_MX->ApplyUpdates(); }

// Takes Return in the line grid to move to the next cell and leaves other keys to the base. The
// base constructor hooks the application before the line grid is created, hence the null test.
bool TFormMZ_ChoiceCFMB::eventFilter(QObject* watched, QEvent* event)
{
    if (DBGridEh2 && watched == DBGridEh2->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            DBGridEh2->moveToNextCell();
            return true;
        }
    }
    return TTemplatePickerForm::eventFilter(watched, event);
}

// ---- the registry

namespace {

// Fits a template form to the registry's Picker interface. The form is a member and outlives Run,
// so Result can read the chosen values after the window has closed. FormDM must be set before one
// is created, as the constructor dereferences it.
template <class Form>
class TemplatePicker : public Pickers::Picker {
public:
    explicit TemplatePicker(QWidget* owner) : window_(std::make_unique<Form>(owner, *FormDM)) {}
    bool Run() override { return window_->exec() == QDialog::Accepted; }
    // Has no general body: each form supplies its own specialisation, and one without it fails to
    // link.
    QVariantMap Result() const override;

private:
    std::unique_ptr<Form> window_;
};

// The keys are what callers look up in the result map, so renaming one breaks them without a
// compile error.
template <>
QVariantMap TemplatePicker<TFormMZ_ChoiceBLMB>::Result() const
{
    const TFormMZ_ChoiceBLMB& w = *window_;
    return {{QStringLiteral("ChiefComplaint"), w.ChiefComplaint},
            {QStringLiteral("PresentIllness"), w.PresentIllness},
            {QStringLiteral("PastHistory"), w.PastHistory},
            {QStringLiteral("PhysicalExamination"), w.PhysicalExamination},
            {QStringLiteral("Diagnose"), w.Diagnose}};
}

// Only the template's id is returned; reading its lines is left to the caller.
template <>
QVariantMap TemplatePicker<TFormMZ_ChoiceCFMB>::Result() const
{
    return {{QStringLiteral("ChosenTemplateId"), window_->ChosenTemplateId}};
}

}  // namespace

// Enters both pickers under the class names held by their libraries, so it has to run before
// either is asked for by name. A new window is made for each request, and the request's arguments
// are not used.
void RegisterTemplatePickers()
{
    Pickers::Register(RecordTemplateLibrary().pickerClass, [](QWidget* owner, Pickers::Request&) {
        return std::unique_ptr<Pickers::Picker>(new TemplatePicker<TFormMZ_ChoiceBLMB>(owner));
    });
    Pickers::Register(PrescriptionTemplateLibrary().pickerClass, [](QWidget* owner, Pickers::Request&) {
        return std::unique_ptr<Pickers::Picker>(new TemplatePicker<TFormMZ_ChoiceCFMB>(owner));
    });
}

}  // namespace clinic
