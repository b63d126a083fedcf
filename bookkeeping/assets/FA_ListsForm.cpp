/*
 * Builds the two asset list tabs on a common base that owns the buttons, the category box, the
 * filter and the path from query to grid. The base constructor only creates the category and
 * filter boxes; the derived constructor puts the category box in the row and calls finishBoxes()
 * last. A query runs from tbHZClick() through the derived read(), which fills the frame's table,
 * then through the in-memory filter to the grid. The flag queried_ is shared by filtering, export,
 * print and currentCode(), which do nothing or return empty until a read has succeeded.
 */
#include "FA_ListsForm.h"

#include "BookReportForm.h"
#include "FA_ChangeForm.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace {

QPushButton* toolButton(QWidget* owner, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, owner);
    b->setObjectName(QLatin1String(name));
    // Enter moves between the boxes here (keyPressEvent), so no button may become a dialog's
    // default and take the key.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Must not call read(): it is pure virtual, and the derived part with its boxes does not exist yet
// while this constructor runs.
TAssetListForm::TAssetListForm(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                               const QList<ResultColumn>& columns, const QString& codeColumn,
                               const QStringList& filterColumns)
    : TReportForm(owner, dm, objectName, caption), dm_(dm), caption_(caption), codeColumn_(codeColumn),
      filterColumns_(filterColumns)
{
    frame->layoutKey = objectName;
    frame->exportTitle = caption;
    frame->grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->btRun->setObjectName(QStringLiteral("tbHZ"));
    frame->btExport->setObjectName(QStringLiteral("tbOut"));
    frame->btPrint->setObjectName(QStringLiteral("tbDY"));
    // The frame's own handlers are cut first. Otherwise one click would run them as well as
    // tbDYClick() or tbOutClick(), and the check of queried_ there would be bypassed.
    disconnect(frame->btPrint, nullptr, frame, nullptr);
    disconnect(frame->btExport, nullptr, frame, nullptr);
    connect(frame->btPrint, &QPushButton::clicked, this, [this] { tbDYClick(); });
    connect(frame->btExport, &QPushButton::clicked, this, [this] { tbOutClick(); });

    tbAdd = toolButton(this, QStringLiteral("增加[&A]"), "tbAdd");
    tbCut = toolButton(this, QStringLiteral("减少[&C]"), "tbCut");
    tbEdit = toolButton(this, QStringLiteral("修改[&M]"), "tbEdit");
    tbColumns = toolButton(this, QStringLiteral("表栏[&B]"), "tbColumns");
    for (QPushButton* b : {tbAdd, tbCut, tbEdit, tbColumns})
        frame->addButton(b);
    connect(tbAdd, &QPushButton::clicked, this, [this] { OpenCard(QStringLiteral("增加"), QString()); });
    connect(tbCut, &QPushButton::clicked, this, [this] { OpenCard(QStringLiteral("减少"), QString()); });
    connect(tbEdit, &QPushButton::clicked, this, [this] { tbEditClick(); });
    connect(tbColumns, &QPushButton::clicked, this,
            [this] { OpenColumnStyleDialog(*frame->grid, frame->layoutKey, QString()); });
    // A double click makes the clicked row current, so tbEditClick() finds its code through
    // currentCode().
    connect(frame->grid->view(), &QAbstractItemView::doubleClicked, this, [this] { tbEditClick(); });

    ComboBox_Type = new QComboBox(this);
    ComboBox_Type->setObjectName(QStringLiteral("ComboBox_Type"));
    // The first part of a choice is the code kept as item data, the second the text shown;
    // category() reads the code back.
    for (const auto& c : assets::CategoryChoices(dm.MainConnection))
        ComboBox_Type->addItem(c.second, c.first);
    ComboBox_Type->setCurrentIndex(0);

    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    connect(Edit_Filter, &QLineEdit::textChanged, this, [this] { FilterChange(); });

    // The columns go in before showTable(), so the grid has its headings while there are no rows
    // yet.
    frame->table().AddColumns(columns);
    frame->showTable();
    frame->grid->setFooterVisible(false);
}

// Call it last in a derived constructor: the stretch takes the spare width, and a box added later
// would stand beyond it at the far right.
void TAssetListForm::finishBoxes()
{
    frame->addBox(QStringLiteral("过滤："), Edit_Filter);
    frame->boxes->addStretch();
}

// An entry without a code, or no entry selected at all, gives an empty text and so means all
// categories.
QString TAssetListForm::category() const
{
    const QString code = ComboBox_Type->currentData().toString();
    return code.isEmpty() ? assets::kAllCategories : code;
}

void TAssetListForm::tbHZClick()
{
    Operation op(this, kOperationFailed);
    WaitCursor wait;
    read();
    // Set only after read() has returned: when the first read throws, export, print and filter
    // stay shut.
    queried_ = true;
    // A filter text typed before the query narrows the new rows at once, without another
    // keystroke.
    assets::FilterRows(frame->table(), filterColumns_, Edit_Filter->text());
    frame->showTable();
    frame->grid->setFooterVisible(false);
}

void TAssetListForm::FilterChange()
{
    if (!queried_)
        return;
    assets::FilterRows(frame->table(), filterColumns_, Edit_Filter->text());
    frame->showTable();
    frame->grid->setFooterVisible(false);
}

void TAssetListForm::tbOutClick()
{
    if (queried_)
        frame->Export();
}

void TAssetListForm::tbDYClick()
{
    if (!queried_)
        return;
    // Filled in at each print, so the footer carries the session's date and not the computer's
    // clock.
    frame->printOptions.Title = caption_;
    frame->printOptions.PageHeader.clear();
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + dm_.SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    frame->printOptions.PaperSize = 9;
    frame->printOptions.TitleAlign = 1;
    frame->Print();
}

// The column is looked up by its field because the operator may rearrange the grid; a field not
// found in it gives an empty code. Without a current cell the first row counts: with the cursor on
// row 3 the code of row 3 is returned, with no cursor that of row 0.
QString TAssetListForm::currentCode() const
{
    if (!queried_)
        return {};
    const QAbstractItemModel* model = frame->grid->view()->model();
    const int column = frame->grid->columnOf(codeColumn_);
    if (!model || column < 0 || model->rowCount() == 0)
        return {};
    const QModelIndex at = frame->grid->view()->currentIndex();
    return model->index(at.isValid() ? at.row() : 0, column).data(Qt::EditRole).toString();
}

void TAssetListForm::tbEditClick()
{
    // Before a read or in an empty list the code is empty, and the card is still requested with
    // it.
    OpenCard(QStringLiteral("修改"), currentCode());
}

// CreateFor() may give no card, and then nothing opens. The card lives until exec() returns, and
// the list keeps the rows it had.
void TAssetListForm::OpenCard(const QString& modeWord, const QString& code)
{
    std::unique_ptr<TFormFA_Change> card(TFormFA_Change::CreateFor(window(), modeWord, code));
    if (card)
        card->exec();
}

void TAssetListForm::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out so that Enter on the numeric keypad works like the main one;
    // with Ctrl, Alt or Shift held the key goes to the base class. Returning here leaves the event
    // accepted, so it travels no further.
    if (!(event->modifiers() & ~Qt::KeypadModifier) && EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportForm::keyPressEvent(event);
}

// ---- the change list

TFormFA_Changes::TFormFA_Changes(QWidget* owner, TFormDM& dm)
    : TAssetListForm(owner, dm, QStringLiteral("FormFA_Changes"), QStringLiteral("固定资产变动情况"),
                     assets::ChangeListColumns(), QStringLiteral("FaCode"),
                     {QStringLiteral("FaCode"), QStringLiteral("FaName"), QStringLiteral("ChangeType")})
{
    const DateRangeBoxes range = MakeDateRangeBoxes(this, dm, false);
    DateTimePicker1 = range.from;
    DateTimePicker2 = range.to;
    ComboBox_sd = range.presets;
    const QDate today = DateTimePicker2->date();
    // The period starts on 1 January of the end date's year: an end of 2024-05-17 gives
    // 2024-01-01.
    DateTimePicker1->setDate(QDate(today.year(), 1, 1));
    CheckBox_WJZ = new QCheckBox(QStringLiteral("未记账"), this);
    CheckBox_WJZ->setObjectName(QStringLiteral("CheckBox_WJZ"));
    frame->addBox(QStringLiteral("变动日期："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
    frame->addBox(QStringLiteral("资产类别："), ComboBox_Type);
    frame->boxes->addWidget(CheckBox_WJZ);
    finishBoxes();
}

// Only fills the table; the filter text and the grid are dealt with by tbHZClick() afterwards.
void TFormFA_Changes::read()
{
    assets::ChangeListFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.category = category();
    f.withoutVoucher = CheckBox_WJZ->isChecked();
    assets::ReadChanges(dm_.MainConnection, f, frame->table());
}

// ---- the asset list

TFormFA_List::TFormFA_List(QWidget* owner, TFormDM& dm)
    : TAssetListForm(owner, dm, QStringLiteral("FormFA_List"), QStringLiteral("固定资产清单"), assets::AssetListColumns(),
                     QStringLiteral("Code"), {QStringLiteral("Code"), QStringLiteral("Name")})
{
    ComboBox_UseState = new QComboBox(this);
    ComboBox_UseState->setObjectName(QStringLiteral("ComboBox_UseState"));
    ComboBox_UseState->addItems(assets::UseStateChoices());
    ComboBox_Dept = new QComboBox(this);
    ComboBox_Dept->setObjectName(QStringLiteral("ComboBox_Dept"));
    ComboBox_Dept->setEditable(true);
    // A typed department is used for the query but not added to the choices when Enter is pressed.
    ComboBox_Dept->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_Dept->addItems(assets::DepartmentNames(dm.MainConnection));
    ComboBox_Dept->setCurrentIndex(0);
    CheckBox_ZC = new QCheckBox(QStringLiteral("在册"), this);
    CheckBox_ZC->setObjectName(QStringLiteral("CheckBox_ZC"));
    // The first query thus asks for registered assets and leaves the retired ones out.
    CheckBox_ZC->setChecked(true);
    CheckBox_TY = new QCheckBox(QStringLiteral("退役"), this);
    CheckBox_TY->setObjectName(QStringLiteral("CheckBox_TY"));
    frame->addBox(QStringLiteral("资产类别："), ComboBox_Type);
    frame->addBox(QStringLiteral("使用情况："), ComboBox_UseState);
    frame->addBox(QStringLiteral("使用部门："), ComboBox_Dept);
    frame->boxes->addWidget(CheckBox_ZC);
    frame->boxes->addWidget(CheckBox_TY);
    finishBoxes();
}

void TFormFA_List::read()
{
    assets::AssetListFilter f;
    f.category = category();
    f.useState = ComboBox_UseState->currentText();
    f.department = ComboBox_Dept->currentText().trimmed();
    // An emptied box, or one holding only blanks, means all departments and not a department
    // without a name.
    if (f.department.isEmpty())
        f.department = assets::kAllText;
    f.registered = CheckBox_ZC->isChecked();
    f.retired = CheckBox_TY->isChecked();
    assets::ReadAssets(dm_.MainConnection, f, frame->table());
}
