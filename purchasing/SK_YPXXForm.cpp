/*
 * Shows the SK_YPXX item list in a grid where it can be edited, filtered, linked to medicines and
 * filled by download. rows_ holds the data and model_ presents it, so code that changes rows_
 * refreshes the model before moving the current row. Edits wait in rows_ until tbSaveClick applies
 * them, while the medicine's side of a link is written at once. A download runs inside
 * btStartClick and keeps the window responsive through processEvents; downloading_ and
 * stopRequested_ carry its state to the other handlers, and endDownload returns the window to
 * normal use.
 */
#include "SK_YPXXForm.h"

#include "BLL_3.h"
#include "WholesalerItems.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace purchasing {

namespace {

const QString kHint = QStringLiteral("提示：");
// SetupGridColumns and the column style dialog must get the same key, or they would not refer to
// the same layout.
const QString kLayoutKey = QStringLiteral("FormSK_YPXX");

// The grid's columns in order with their titles.
const struct {
    // Matched by name against the grid's columns; shapeGrid passes over a name the grid does not
    // have.
    const char* field;
    const char* title;
} kColumns[] = {
    {"spid", "商品内码"},      {"spbh", "商品编号"},   {"sptm", "商品条码"},     {"spmch", "商品名称"},
    {"jx", "剂型编码"},        {"jixing", "剂型名称"}, {"shpgg", "规格"},        {"shpchd", "产地"},
    {"changjbh", "生产厂家编码"}, {"shengccj", "生产厂家名称"}, {"huaxm", "化学名"}, {"tongym", "通用名"},
    {"pizhwh", "批准文号"},    {"bzgg", "包装规格"},   {"youxq", "有效期"},      {"jj", "进价"},
    {"shj", "售价"},           {"lshj", "零售价"},     {"pifj", "批发价"},       {"bzqts", "保质期天数"},
    {"yujts", "预警天数"},     {"is_mhj", "是否麻黄碱"}, {"is_jgsp", "是否监管药品"}, {"xgshl", "限购数量"},
    {"zjm", "助记码"},         {"leibie", "类别"},     {"ypbm", "药店药品编码"},
};

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog, Qt lets Enter press an auto-default button; with this off, Enter in a text box
    // does not set one off.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFormSK_YPXX::TFormSK_YPXX(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormSK_YPXX"), QStringLiteral("时空软件药品信息表")), dm_(dm),
      rows_(std::make_unique<RowSet>(dm.MainConnection))
{
    tbSave = button(this, "tbSave", QStringLiteral("保存[&S]"));
    tbClear = button(this, "tbClear", QStringLiteral("清空[&C]"));
    tbSZBL = button(this, "tbSZBL", QStringLiteral("表栏[&B]"));
    tbExit = button(this, "tbExit", QStringLiteral("退出[&E]"));
    auto* toolbar = new QHBoxLayout;
    for (auto* b : {tbSave, tbClear, tbSZBL, tbExit})
        toolbar->addWidget(b);
    toolbar->addStretch();

    auto* filterBar = new QHBoxLayout;
    filterBar->addWidget(new QLabel(QStringLiteral("过滤(F1)："), this));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    filterBar->addWidget(Edit_FilterContent);
    const struct {
        // Address of the member pointer, so the loop below can both create the button and store it
        // in the class.
        QPushButton** button;
        const char* name;
        const char* text;
        const char* hint;
    } nav[] = {{&nvFirst, "nvFirst", "|<", "首行"}, {&nvPrior, "nvPrior", "<", "上行"},
               {&nvNext, "nvNext", ">", "下行"},    {&nvLast, "nvLast", ">|", "尾行"},
               {&nvInsert, "nvInsert", "+", "增加"}, {&nvDelete, "nvDelete", "-", "删除"}};
    for (const auto& n : nav) {
        *n.button = button(this, n.name, QString::fromUtf8(n.text));
        (*n.button)->setToolTip(QString::fromUtf8(n.hint));
        (*n.button)->setFixedWidth(32);
        filterBar->addWidget(*n.button);
    }
    filterBar->addStretch();

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));

    auto* footer = new QHBoxLayout;
    Label_Progress = new QLabel(QStringLiteral("下载进度：0%"), this);
    Label_Progress->setObjectName(QStringLiteral("Label_Progress"));
    Label_Progress->hide();
    btStart = button(this, "btStart", QStringLiteral("下载时空软件药品信息"));
    btStop = button(this, "btStop", QStringLiteral("停止下载"));
    btStop->setEnabled(false);
    Edit_ServerAddr = new QLineEdit(this);
    Edit_ServerAddr->setObjectName(QStringLiteral("Edit_ServerAddr"));
    btSave = button(this, "btSave", QStringLiteral("保存设置"));
    footer->addWidget(Label_Progress);
    footer->addWidget(btStart);
    footer->addWidget(btStop);
    footer->addSpacing(16);
    footer->addWidget(new QLabel(QStringLiteral("数据交换平台服务地址："), this));
    footer->addWidget(Edit_ServerAddr, 1);
    footer->addWidget(btSave);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(filterBar);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(footer);

    connect(tbSave, &QPushButton::clicked, this, &TFormSK_YPXX::tbSaveClick);
    connect(tbClear, &QPushButton::clicked, this, &TFormSK_YPXX::tbClearClick);
    connect(tbSZBL, &QPushButton::clicked, this, &TFormSK_YPXX::tbSZBLClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btStart, &QPushButton::clicked, this, &TFormSK_YPXX::btStartClick);
    connect(btStop, &QPushButton::clicked, this, &TFormSK_YPXX::btStopClick);
    connect(btSave, &QPushButton::clicked, this, &TFormSK_YPXX::btSaveClick);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TFormSK_YPXX::Edit_FilterContentChange);
    connect(nvFirst, &QPushButton::clicked, this, [this] { setCurrentRow(0); });
    // No range check is needed here: on row 0 this asks for -1, and on the last of five rows the
    // next button asks for 5, both of which setCurrentRow ignores.
    connect(nvPrior, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() - 1); });
    connect(nvNext, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() + 1); });
    connect(nvLast, &QPushButton::clicked, this, [this] { setCurrentRow(rows_->count() - 1); });
    connect(nvInsert, &QPushButton::clicked, this, [this] {
        DBGridEh1->commitEdit();
        const int row = rows_->Append();
        // The model must know the appended row before setCurrentRow builds an index for it.
        refresh();
        setCurrentRow(row);
    });
    connect(nvDelete, &QPushButton::clicked, this, [this] {
        const int row = currentRow();
        if (row < 0)
            return;
        rows_->Remove(row);
        refresh();
        // Deleting the last of five rows gives min(4, 3) = 3, the new last row; deleting the only
        // row gives -1, which is ignored.
        setCurrentRow(std::min(row, rows_->count() - 1));
    });
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("ypbm"), Qt::CaseInsensitive) == 0)
            DBGridEh1Columns26EditButtonClick();
    });

    // Opening: the address as stored; without one the download stays off while the window lives.
    if (dm_.IniDefault) {
        Edit_ServerAddr->setText(dm_.IniDefault->ReadString(QStringLiteral("SK"), QStringLiteral("ServerAddr"), QString()));
        canDownload_ = BLL_3::HasSkServerAddr(*dm_.IniDefault);
    }
    btStart->setEnabled(canDownload_);
    // openList does not touch model_, so it can run before the model exists; the model is then
    // built over rows that are already loaded.
    openList();
    model_ = new RowSetModel(*rows_, this);
    // Text typed into ypbm is a search text and not yet a code, so it is kept out of the normal
    // edit path and SQL_ZBypbmSetText stores the code found. Other columns are edited as usual.
    model_->beforeEdit = [this](int row, int column, const QVariant& value) {
        if (rows_->columns().value(column).name.compare(QLatin1String("ypbm"), Qt::CaseInsensitive) != 0)
            return true;
        // The link may open the match list: after the cell's editor has closed.
        QMetaObject::invokeMethod(this, [this, serial = rows_->rowSerial(row), text = value.toString()] {
            // The row is looked up again by its serial, since its index can change before the
            // queued call runs, for example from 4 to 3 when row 2 is deleted. If the row has
            // gone, nothing happens.
            for (int r = 0; r < rows_->count(); ++r)
                if (rows_->rowSerial(r) == serial)
                    SQL_ZBypbmSetText(r, text);
        }, Qt::QueuedConnection);
        return false;
    };
    DBGridEh1->setModel(model_);
    shapeGrid();
    if (rows_->count() > 0)
        setCurrentRow(0);
}

TFormSK_YPXX::~TFormSK_YPXX() = default;

void TFormSK_YPXX::openList()
{
    rows_->Open(QStringLiteral("SELECT * FROM SK_YPXX ORDER BY spbh"), {}, db::Name("SK_YPXX"));
    // A download works on the whole list: with the filter applied, items it hides could be missed
    // when downloaded items are written into rows_.
    if (!downloading_)
        FilterItemList(*rows_, Edit_FilterContent->text());
}

void TFormSK_YPXX::shapeGrid()
{
    QList<GridColumn>& columns = DBGridEh1->columns();
    // Hiding everything first means that a table column not named in kColumns stays hidden.
    for (GridColumn& c : columns)
        c.visible = false;
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    int place = 0;
    for (const auto& k : kColumns) {
        const int i = DBGridEh1->columnOf(QLatin1String(k.field));
        if (i < 0)
            continue;
        columns[i].title = QString::fromUtf8(k.title);
        columns[i].visible = true;
        if (columns[i].field.compare(QLatin1String("ypbm"), Qt::CaseInsensitive) == 0) {
            columns[i].ellipsis = true;
            columns[i].ellipsisReadOnly = true;
        }
        // Each move shifts the sections it passes, so the visual index is read afresh for each
        // column. place advances only for columns that were found, which leaves no gaps in the
        // order.
        header->moveSection(header->visualIndex(i), place++);
    }
    DBGridEh1->applyColumns();
    SetupGridColumns(dm_, *DBGridEh1, kLayoutKey, QString());
    SetBcdFieldsOnSetText(*DBGridEh1, this);
}

void TFormSK_YPXX::refresh()
{
    // Read before the model refresh, which may lose the current cell. Afterwards -1 becomes 0, and
    // a former row 5 in a list of three becomes 2; the count check is needed because clamp
    // requires a valid range.
    const int row = currentRow();
    model_->refresh();
    if (rows_->count() > 0)
        setCurrentRow(std::clamp(row, 0, rows_->count() - 1));
}

int TFormSK_YPXX::currentRow() const
{
    const QModelIndex i = DBGridEh1->view()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TFormSK_YPXX::setCurrentRow(int row)
{
    // Callers rely on this to ignore rows out of range, including any row of an empty list.
    if (row < 0 || row >= rows_->count())
        return;
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    // Keeps the user's column when moving between rows. Without a current cell it takes the column
    // in the first visual place, which need not be logical column 0 because shapeGrid moves
    // sections.
    const int column = at.isValid() ? at.column() : DBGridEh1->view()->horizontalHeader()->logicalIndex(0);
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
}

void TFormSK_YPXX::btStartClick()
{
    // Checked again although the button is normally disabled in both cases, as a second run would
    // share rows_ and the flags with the first.
    if (downloading_ || !canDownload_)
        return;
    DBGridEh1->commitEdit();
    // The list is read again for the download: edits not saved would be dropped unseen.
    if (rows_->HasPendingUpdates()) {
        MsgBox(this, QStringLiteral("数据还没有保存，请先保存！"), kHint, mb::IconWarning);
        return;
    }
    btStart->setEnabled(false);
    stopRequested_ = false;
    btStop->setEnabled(true);
    // Must be set before openList, which leaves the filter out only while this flag is on.
    downloading_ = true;
    // processEvents lets user input in during the loop, so the controls that edit, filter or save
    // rows_ are disabled. btStop stays usable, and closing the window is handled in closeEvent.
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridEh1, tbSave, tbClear, tbSZBL, Edit_FilterContent, nvFirst,
                                                      nvPrior, nvNext, nvLast, nvInsert, nvDelete, btSave})
        w->setEnabled(false);
    openList();
    Label_Progress->clear();
    Label_Progress->show();
    try {
        DownloadWholesalerItems(
            WholesalerItemPages(), WriteIntoItemList(*rows_),
            [this] {
                // The stop button is pressed between items.
                QCoreApplication::processEvents();
                return stopRequested_;
            },
            [this](const ItemDownload& d) { Label_Progress->setText(DownloadProgressText(d)); });
    } catch (...) {
        // A failed request: the items written stay, the window is idle again, the error is told.
        endDownload();
        throw;
    }
    endDownload();
}

void TFormSK_YPXX::endDownload()
{
    // Cleared before openList, so that the reloaded list is filtered again by the text still in
    // the filter box.
    downloading_ = false;
    openList();
    model_->refresh();
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridEh1, tbSave, tbClear, tbSZBL, Edit_FilterContent, nvFirst,
                                                      nvPrior, nvNext, nvLast, nvInsert, nvDelete, btSave})
        w->setEnabled(true);
    btStart->setEnabled(canDownload_);
    btStop->setEnabled(false);
    if (rows_->count() > 0)
        setCurrentRow(0);
}

void TFormSK_YPXX::resumeAfterError()
{
    // When btStartClick has already cleaned up, the flag is off and this does nothing.
    if (downloading_)
        endDownload();
}

// Only raises the flag. The download's stop callback returns it at its next turn, and btStartClick
// then goes on to endDownload.
void TFormSK_YPXX::btStopClick() { stopRequested_ = true; }

void TFormSK_YPXX::btSaveClick()
{
    if (!dm_.IniDefault)
        return;
    dm_.IniDefault->WriteString(QStringLiteral("SK"), QStringLiteral("ServerAddr"), Edit_ServerAddr->text());
    // The settings file keeps the text as typed, while the address held in memory is the
    // normalised form; both are set here so that the new address is in use without a restart.
    BLL_3::SkServerAddr = BLL_3::NormaliseSkAddress(Edit_ServerAddr->text());
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

void TFormSK_YPXX::tbSaveClick()
{
    // Brings the cell still being edited into rows_, so it is both checked and saved.
    DBGridEh1->commitEdit();
    QString label;
    // A negative result means no item is incomplete. Otherwise nothing is written, and the cursor
    // goes to the row whose missing field the message names.
    if (const int row = FirstIncompleteItem(*rows_, label); row >= 0) {
        setCurrentRow(row);
        MsgBox(this, QStringLiteral("当前行[") + label + QStringLiteral("]还没有填呢！"), kHint, mb::IconWarning);
        return;
    }
    try {
        rows_->ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    refresh();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

void TFormSK_YPXX::tbClearClick()
{
    DBGridEh1->commitEdit();
    // The second button is the default, so pressing Enter by reflex does not clear the list.
    if (MsgBox(this, QStringLiteral("您确信要清空时空药品信息吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    // The rows shown: with a filter in force, only those.
    rows_->RemoveFrom(0);
    // The model has to match the emptied rows_ before ApplyUpdates, because a failure opens a
    // message box and the grid may be repainted behind it.
    refresh();
    try {
        rows_->ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("清空失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    refresh();
    MsgBox(this, QStringLiteral("清空成功！"), kHint, mb::Ok);
}

void TFormSK_YPXX::tbSZBLClick() { OpenColumnStyleDialog(*DBGridEh1, kLayoutKey, QString()); }

void TFormSK_YPXX::Edit_FilterContentChange()
{
    if (downloading_)
        return;
    DBGridEh1->commitEdit();
    // Unlike openList, this does not read the table again; it filters the rows already loaded.
    FilterItemList(*rows_, Edit_FilterContent->text());
    model_->refresh();
    // The former row may be hidden by the new filter, so the cursor starts again at the top.
    if (rows_->count() > 0)
        setCurrentRow(0);
}

void TFormSK_YPXX::DBGridEh1Columns26EditButtonClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Passed to the picker and read back: after a choice the first entry holds the medicine's
    // code.
    QStringList params{QString(), QStringLiteral("0")};
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP"), QStringLiteral("药品选择"), this))
        return;
    // A cancelled picker or a blank code leaves the item's link as it was.
    if (!PickDrug(params) || params.isEmpty() || params.first().trimmed().isEmpty())
        return;
    // The picker returns a complete code, so an exact match is asked for; text typed into the cell
    // goes through the wider search.
    SQL_ZBypbmSetText(row, params.first(), true);
}

// Turns typed text or a picked code into a medicine, stores its code in the item's row, then
// writes the link on the medicine's side. Each early return before the setValue call leaves the
// row unchanged.
void TFormSK_YPXX::SQL_ZBypbmSetText(int row, const QString& text, bool exactCode)
{
    // An emptied cell ends here, so it does not remove an existing code.
    if (text.isEmpty() || row < 0 || row >= rows_->count())
        return;
    RowSet medicines(dm_.MainConnection);
    FindMedicinesForItem(dm_.MainConnection, medicines, text, exactCode);
    if (medicines.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        return;
    }
    int chosen = 0;
    // A single match is taken without asking, with chosen still 0. With several, a true result or
    // a negative choice from the match list abandons the link.
    if (medicines.count() > 1 && (PickFromDrugMatches(dm_, medicines, QString(), chosen) || chosen < 0))
        return;
    const QString code = medicines.value(chosen, QStringLiteral("BM")).toString();
    // The code stored is the medicine's BM, not the text typed. It waits in rows_ for tbSaveClick,
    // unlike the write further down.
    rows_->setValue(row, QStringLiteral("ypbm"), code);
    refresh();
    // The cursor may have left this row while the queued call or the match list was pending, so it
    // is brought back.
    setCurrentRow(row);
    // The medicine's side of the link is written at once; an item without its id links nothing.
    const QString spid = rows_->value(row, QStringLiteral("spid")).toString();
    if (spid.trimmed().isEmpty())
        return;
    QString error;
    // If this write fails, the reason is shown and the code set above stays in the row.
    if (!LinkMedicineToItem(dm_.MainConnection, code, spid, error))
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), error, kHint, mb::IconWarning);
}

void TFormSK_YPXX::closeEvent(QCloseEvent* event)
{
    if (downloading_) {
        // Closing waits for the download: it stops after the item under way.
        stopRequested_ = true;
        // The download loop in btStartClick is still on the call stack and uses rows_, so the
        // window must outlive it. It does not close by itself afterwards; the user has to close it
        // again.
        event->ignore();
        return;
    }
    // Done before the pending check, so that a value still in the cell editor counts as unsaved.
    DBGridEh1->commitEdit();
    if (rows_->HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
            mb::IdYes) {
        event->ignore();
        return;
    }
    TChildForm::closeEvent(event);
}

void TFormSK_YPXX::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through closeEvent, so Escape also asks about unsaved edits and is refused during a
        // download.
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        Edit_FilterContent->setFocus();
        return;
    }
    TChildForm::keyPressEvent(event);
}

}  // namespace purchasing
