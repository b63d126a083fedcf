/*
 * Searches the stored advice texts and runs the dialog in which a user filters, edits and chooses
 * one. The window works on a single row set, SQL_ZB, shown in the grid through model_, which the
 * first ReloadList creates. Edits stay pending there until tbSaveClick writes them; switching
 * lists or leaving without a choice asks about them first. Code that changes the row set directly
 * has to tell the model afterwards, or the grid shows old values. A choice puts the advice name
 * into ChosenAdvice and closes with Accepted, which the picker at the end passes on to its caller.
 */
#include "AdvicePicker.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "lists/Pinyin.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace clinic {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog, push buttons are auto-default and Enter would press one; here Enter is used for
    // choosing and for moving between controls.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

QStringList FindAdvice(db::Connection& c, const QString& typed)
{
    const QString t = typed.trimmed();
    // Blank text finds nothing instead of listing the whole table.
    if (t.isEmpty())
        return {};
    const db::TextCondition mc = db::MatchText(c.dialect(), db::Name("MC"), QStringLiteral("mc"), t);
    const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), t);
    // The code has to equal the text in full, while the window's filter accepts a beginning: "01"
    // does not find code "012" by code here, but the filter keeps that row.
    db::Query q(c, QStringLiteral("select MC from BM_YZ where BM=:bm or ") + mc.sql + QStringLiteral(" or ") + jp.sql +
                       QStringLiteral(" order by BM"));
    q.bind(QStringLiteral("bm"), t).bind(mc.param, mc.value).bind(jp.param, jp.value).exec();
    QStringList out;
    while (q.next())
        out << text(q.value(0));
    return out;
}

bool AdviceRowMatches(const RowSet& rows, int row, const QString& item, const QString& typed)
{
    // The item texts must stay equal to the entries of ComboBox_FilterItems; with any other text
    // no test applies and no row matches.
    const bool all = item == QStringLiteral("全部");
    if ((all || item == QStringLiteral("编码")) &&
        db::TextMatches(text(rows.value(row, QStringLiteral("BM"))), typed, db::TextMatch::StartsWith))
        return true;
    if ((all || item == QStringLiteral("名称")) && db::TextMatches(text(rows.value(row, QStringLiteral("MC"))), typed))
        return true;
    if ((all || item == QStringLiteral("简拼")) && db::TextMatches(text(rows.value(row, QStringLiteral("JP"))), typed))
        return true;
    return false;
}

TFormMZ_ChoiceYZ* TFormMZ_ChoiceYZ::Create(QWidget* owner, TFormDM& dm) { return new TFormMZ_ChoiceYZ(owner, dm); }

TFormMZ_ChoiceYZ::TFormMZ_ChoiceYZ(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), SQL_ZB(std::make_unique<RowSet>(dm.MainConnection))
{
    setWindowTitle(QStringLiteral("<<医嘱>>选择窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* top = new QVBoxLayout(this);
    auto* panel = new QHBoxLayout;
    top->addLayout(panel);
    auto* filterLabel = new QLabel(QStringLiteral("过滤："), this);
    panel->addWidget(filterLabel);
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    ComboBox_FilterItems->addItems({QStringLiteral("全部"), QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("简拼")});
    panel->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    filterLabel->setBuddy(Edit_FilterContent);
    panel->addWidget(Edit_FilterContent);
    RadioButton1 = new QRadioButton(QStringLiteral("个人"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("公用"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    panel->addWidget(RadioButton1);
    panel->addWidget(RadioButton2);
    navFirst = button(this, "navFirst", QStringLiteral("|<"));
    navPrior = button(this, "navPrior", QStringLiteral("<"));
    navNext = button(this, "navNext", QStringLiteral(">"));
    navLast = button(this, "navLast", QStringLiteral(">|"));
    navInsert = button(this, "navInsert", QStringLiteral("+"));
    navDelete = button(this, "navDelete", QStringLiteral("-"));
    for (QPushButton* b : {navFirst, navPrior, navNext, navLast, navInsert, navDelete}) {
        // A click on these buttons leaves the focus where it is, in the grid or the filter box.
        b->setFocusPolicy(Qt::NoFocus);
        panel->addWidget(b);
    }
    panel->addStretch(1);
    tbSave = button(this, "tbSave", QStringLiteral("保存[&S]"));
    tbChoice = button(this, "tbChoice", QStringLiteral("选中[&O]"));
    tbJP = button(this, "tbJP", QStringLiteral("简拼[&J]"));
    tbExit = button(this, "tbExit", QStringLiteral("退出[&E]"));
    for (QPushButton* b : {tbSave, tbChoice, tbJP, tbExit})
        panel->addWidget(b);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    top->addWidget(DBGridEh1, 1);
    auto* bottom = new QHBoxLayout;
    top->addLayout(bottom);
    bottom->addWidget(new QLabel(QStringLiteral("双击或+ => 选中；Ctrl+C => 复制 ；Ctrl+V => 粘贴"), this), 1);
    CheckBox1 = new QCheckBox(QStringLiteral("双击选中"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    bottom->addWidget(CheckBox1);

    // A switch toggles both radio buttons; reacting only to the one turned on gives one reload per
    // switch.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            modeChosen();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            modeChosen();
    });
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] {
        Edit_FilterContent->clear();
        // Clearing an already empty box emits no textChanged, so the changed filter item is
        // applied explicitly.
        filterChanged();
    });
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbChoice, &QPushButton::clicked, this, [this] { tbChoiceClick(); });
    connect(tbJP, &QPushButton::clicked, this, [this] { tbJPClick(); });
    connect(tbExit, &QPushButton::clicked, this, [this] { reject(); });
    connect(navFirst, &QPushButton::clicked, this, [this] { setCurrentRow(0); });
    connect(navPrior, &QPushButton::clicked, this, [this] { setCurrentRow(std::max(0, currentRow() - 1)); });
    // No upper bound is needed: setCurrentRow ignores a row past the end.
    connect(navNext, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() + 1); });
    connect(navLast, &QPushButton::clicked, this, [this] { setCurrentRow(SQL_ZB->count() - 1); });
    connect(navInsert, &QPushButton::clicked, this, [this] { navInsertClick(); });
    connect(navDelete, &QPushButton::clicked, this, [this] { navDeleteClick(); });
    // "+" chooses from anywhere in the window, the grid's cells included.
    qApp->installEventFilter(this);

    // Kept last because it triggers the first load through modeChosen and ReloadList, which need
    // the widgets and connections above.
    RadioButton1->setChecked(true);
}

TFormMZ_ChoiceYZ::~TFormMZ_ChoiceYZ()
{
    qApp->removeEventFilter(this);
    // The grid goes before the model it shows, and the model before the row set it reads. SQL_ZB
    // is a member and dies right after this body, whereas child objects left to the base class
    // would be deleted later and outlive it.
    delete DBGridEh1;
    delete model_;
}

// The value serves both as the LX the list is loaded by and as the LX given to new rows.
int TFormMZ_ChoiceYZ::mode() const { return RadioButton2->isChecked() ? 2 : 1; }

int TFormMZ_ChoiceYZ::currentRow() const
{
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    // Without a current cell the first row counts as current, so choosing works before anything
    // was clicked; -1 means there is no row.
    return at.isValid() ? at.row() : (SQL_ZB->count() > 0 && model_ ? 0 : -1);
}

void TFormMZ_ChoiceYZ::setCurrentRow(int row)
{
    // Out-of-range rows are ignored, which callers rely on: on an empty list they pass count() -
    // 1, which is -1.
    if (!model_ || row < 0 || row >= model_->rowCount())
        return;
    // Keeps the current column while moving between rows; with no current cell column() is -1,
    // hence the lower bound.
    const int column = std::max(0, DBGridEh1->view()->currentIndex().column());
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
}

void TFormMZ_ChoiceYZ::modeChosen()
{
    tbSave->setEnabled(true);
    {
        // Blocked so that clearing the box does not filter the list about to be replaced;
        // ReloadList applies the filter itself at its end.
        const QSignalBlocker hold(Edit_FilterContent);
        Edit_FilterContent->clear();
    }
    ReloadList();
}

void TFormMZ_ChoiceYZ::ReloadList()
{
    // The text in an open cell editor has to reach the row set before it is asked for pending
    // updates.
    if (model_)
        DBGridEh1->commitEdit();
    // A failed save keeps the list being left (and its mode) on screen rather than dropping its edits.
    if (SQL_ZB->HasPendingUpdates() && ConfirmSaveUnsaved(this) && !tbSaveClick()) {
        // The radio buttons already show the new mode, so the old one is restored from
        // loadedMode_. Without the blockers, setting it back would call modeChosen again and start
        // another reload.
        const QSignalBlocker a(RadioButton1), b(RadioButton2);
        (loadedMode_ == 2 ? RadioButton2 : RadioButton1)->setChecked(true);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SQL_ZB->Open(QStringLiteral("select * from BM_YZ where LX=:lx order by BM"), {{QStringLiteral("lx"), mode()}},
                 db::Name("BM_YZ"));
    QApplication::restoreOverrideCursor();
    // Set only once the list is open, so it names the list on screen even while the radio buttons
    // are ahead of it.
    loadedMode_ = mode();
    // Model, columns and connections are set up once; later loads reuse them. Connecting again on
    // each load would run the handlers several times per change.
    if (!model_) {
        model_ = new RowSetModel(*SQL_ZB, this);
        DBGridEh1->setModel(model_);
        QList<GridColumn>& columns = DBGridEh1->columns();
        const std::pair<const char*, const char*> shown[] = {
            {"BM", "编码"}, {"MC", "名称"}, {"JP", "简拼"}, {"QY_FLAG", "启用"}};
        for (GridColumn& c : columns) {
            // Hidden unless its field is among those shown, so further columns of the table do not
            // appear.
            c.visible = false;
            for (const auto& [field, title] : shown)
                if (c.field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
                    c.visible = true;
                    c.title = QString::fromUtf8(title);
                    c.tick = c.field.compare(QLatin1String("QY_FLAG"), Qt::CaseInsensitive) == 0;
                }
        }
        DBGridEh1->applyColumns();
        connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex&) {
            // held_ is set while code in this class writes initials, so those changes are not
            // taken for the user's typing.
            if (held_ || !from.isValid() || from.column() >= SQL_ZB->columns().size())
                return;
            if (SQL_ZB->columns()[from.column()].name.compare(QLatin1String("MC"), Qt::CaseInsensitive) == 0)
                afterMcChange(from.row());
        });
        connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] {
            if (CheckBox1->isChecked())
                tbChoiceClick();
        });
    }
    // Also refreshes the model and moves to the first row, which a reload needs even with an empty
    // filter.
    filterChanged();
}

// Derives the initials anew whenever the name changes, replacing any typed by hand.
void TFormMZ_ChoiceYZ::afterMcChange(int row)
{
    const RowSet::Column& column = SQL_ZB->columns()[SQL_ZB->columnIndex(QStringLiteral("JP"))];
    QString jp = PinyinInitials(text(SQL_ZB->value(row, QStringLiteral("MC"))), &dm_.MainConnection);
    // Cuts the initials to the column's limit: with KD 10, twelve letters keep the first ten. A KD
    // of 0 or less sets no limit.
    if (column.KD > 0 && jp.size() > column.KD)
        jp = jp.left(column.KD);
    held_ = true;
    SQL_ZB->setValue(row, QStringLiteral("JP"), jp);
    held_ = false;
    const QModelIndex at = model_->index(row, SQL_ZB->columnIndex(QStringLiteral("JP")));
    // The value was written past the model, so the grid has to be told. The signal names the JP
    // column, which the handler for MC passes over, so this does not call itself again.
    Q_EMIT model_->dataChanged(at, at);
}

void TFormMZ_ChoiceYZ::filterChanged()
{
    if (!model_)
        return;
    const QString typed = Edit_FilterContent->text();
    const QString item = ComboBox_FilterItems->currentText();
    if (typed.isEmpty())
        SQL_ZB->ClearFilter();
    else
        SQL_ZB->SetFilter([typed, item](const RowSet& rows, int r) { return AdviceRowMatches(rows, r, item, typed); });
    model_->refresh();
    // The first hit becomes current, so Enter in the filter box chooses it straight away.
    setCurrentRow(0);
}

void TFormMZ_ChoiceYZ::navInsertClick()
{
    if (!model_)
        return;
    // Ends the open edit while the rows still stand as the editor knows them.
    DBGridEh1->commitEdit();
    const int row = SQL_ZB->Append();
    // Puts the new row in the list being shown; a later load selects by this value.
    SQL_ZB->setValue(row, QStringLiteral("LX"), mode());
    SQL_ZB->setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    model_->refresh();
    // Puts the cursor on the code cell, or on the first column if the grid has no such column,
    // ready for typing.
    DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, DBGridEh1->columnOf(QStringLiteral("BM")))));
    DBGridEh1->view()->setFocus();
}

void TFormMZ_ChoiceYZ::navDeleteClick()
{
    const int row = currentRow();
    if (!model_ || row < 0 || row >= SQL_ZB->count())
        return;
    DBGridEh1->commitEdit();
    SQL_ZB->Remove(row);
    model_->refresh();
    // The row after the deleted one moves up into its place; after deleting the last row the one
    // before it becomes current.
    setCurrentRow(std::min(row, SQL_ZB->count() - 1));
}

// True only when the changes were committed. ReloadList depends on this to decide whether the list
// may be replaced.
bool TFormMZ_ChoiceYZ::tbSaveClick()
{
    if (!model_)
        return false;
    DBGridEh1->commitEdit();
    const int remembered = currentRow();
    for (int r = 0; r < SQL_ZB->count(); ++r) {
        QString missing;
        if (text(SQL_ZB->value(r, QStringLiteral("MC"))).isEmpty())
            missing = QStringLiteral("名称");
        // Tested second, so a row lacking both name and code asks for the code.
        if (text(SQL_ZB->value(r, QStringLiteral("BM"))).isEmpty())
            missing = QStringLiteral("编码");
        if (!missing.isEmpty()) {
            // Stops at the first incomplete row and puts the cursor there; nothing has been
            // written yet.
            setCurrentRow(r);
            PromptFillIn(this, missing, true);
            return false;
        }
    }
    setCurrentRow(remembered);
    try {
        db::Transaction t(dm_.MainConnection);
        SQL_ZB->ApplyUpdates();
        t.commit();
    } catch (const db::DbError& e) {
        ShowSaveFailed(this, e.message());
        return false;
    }
    model_->refresh();
    // Returns to the row that was current before the save, after the refresh of the model.
    setCurrentRow(remembered);
    ShowSaveSucceeded(this);
    return true;
}

void TFormMZ_ChoiceYZ::tbChoiceClick()
{
    const int row = currentRow();
    // A row without a code cannot be chosen, such as one just inserted and not yet filled in.
    if (!model_ || row < 0 || row >= SQL_ZB->count() || text(SQL_ZB->value(row, QStringLiteral("BM"))).isEmpty())
        return;
    ChosenAdvice = text(SQL_ZB->value(row, QStringLiteral("MC")));
    // Does not go through reject, so choosing asks no question about pending edits.
    done(QDialog::Accepted);
}

void TFormMZ_ChoiceYZ::tbJPClick()
{
    if (!model_)
        return;
    DBGridEh1->commitEdit();
    // Keeps afterMcChange from answering while the initials of the list are rewritten; the refresh
    // below then shows the result in one go.
    held_ = true;
    RegeneratePinyin(this, QStringLiteral("MC"), QStringLiteral("JP"), *SQL_ZB);
    held_ = false;
    model_->refresh();
}

bool TFormMZ_ChoiceYZ::closeQuestion()
{
    // Text still in a cell editor counts as an unsaved change as well.
    if (model_)
        DBGridEh1->commitEdit();
    // The question appears only when something is pending; true means the window may go.
    return !SQL_ZB->HasPendingUpdates() || ConfirmExitUnsaved(this);
}

void TFormMZ_ChoiceYZ::reject()
{
    // Escape and the exit button both arrive here; a refusal leaves the window open.
    if (closeQuestion())
        QDialog::reject();
}

void TFormMZ_ChoiceYZ::closeEvent(QCloseEvent* event)
{
    // An accepted choice closes without the question.
    if (result() != QDialog::Accepted && !closeQuestion()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TFormMZ_ChoiceYZ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Installed on the application, the filter sees the keys of every window. Prompts opened from
    // here are windows of their own, so their keys pass untouched.
    if (!widget || widget->window() != this || !isVisible())
        return QDialog::eventFilter(watched, event);
    // Compares the text, not the key code, so the plus of the number pad works too. The key is
    // consumed even if no row could be chosen, so a plus cannot be typed in the filter box or a
    // cell.
    if (key->text() == QLatin1String("+")) {
        tbChoiceClick();
        return true;
    }
    if (watched == Edit_FilterContent) {
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // Moves through the list while the focus stays in the filter box. Up on the first row
            // stays at 0, and Down on the last row is ignored by setCurrentRow.
            setCurrentRow(std::max(0, currentRow() + (key->key() == Qt::Key_Up ? -1 : 1)));
            return true;
        }
        // Enter chooses only when a filter text is present; with an empty box it goes on to the
        // usual handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !Edit_FilterContent->text().isEmpty()) {
            tbChoiceClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormMZ_ChoiceYZ::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // When this returns true the key has been dealt with, and QDialog does not see it.
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

namespace {

// Adapts the window to the picker interface: Run shows it modally, and Result hands over the
// chosen name.
class AdvicePicker : public Pickers::Picker {
public:
    // The window has owner as parent but is held by the unique_ptr. Deleting it here also takes it
    // off the parent's child list, so it is not deleted twice as long as this object goes before
    // the owner.
    explicit AdvicePicker(QWidget* owner) : window_(TFormMZ_ChoiceYZ::Create(owner, *FormDM)) {}
    bool Run() override { return window_->exec() == QDialog::Accepted; }
    QVariantMap Result() const override { return {{QStringLiteral("ChosenAdvice"), window_->ChosenAdvice}}; }

private:
    std::unique_ptr<TFormMZ_ChoiceYZ> window_;
};

}  // namespace

void RegisterAdvicePicker()
{
    // The request is not used, so nothing in it affects the window. Each call builds a new one,
    // which loads its list afresh.
    Pickers::Register(QStringLiteral("TFormMZ_ChoiceYZ"), [](QWidget* owner, Pickers::Request&) {
        return std::unique_ptr<Pickers::Picker>(new AdvicePicker(owner));
    });
}

}  // namespace clinic
