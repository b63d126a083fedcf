/*
 * Lets the operator bind keys to commands: rows of GG_KEY_HOT are read into memory, shown in a
 * grid, changed there and written back together. A grid row and the HotKeyTable row of the same
 * index stand for the same command, so the grid is refilled after each load. An edit runs from the
 * cell through rowEdited to SetBinding, which marks the row changed; Save writes the marked rows,
 * and done asks before closing while marks remain.
 */
#include "ui/HotKeyDefForm.h"

#include "ui/BLL_2.h"
#include "session/DMForm.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "session/Rights.h"
#include "print/TablePrint.h"
#include "ui/ExcelExport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
bool flag(const QVariant& v) { return v.toString() == QLatin1String("T"); }
QString flagText(bool b) { return b ? QStringLiteral("T") : QStringLiteral("F"); }
}  // namespace

// The old rows are dropped before the query runs: when it throws, the list holds only what was
// read up to then, not the former range.
void HotKeyTable::Load(const QString& range)
{
    rows_.clear();
    db::Query q(c_, QStringLiteral("SELECT * FROM GG_KEY_HOT ORDER BY XH"));
    q.exec();
    while (q.next()) {
        if (range != QLatin1String("%") && !HotKeys::RangeContains(q.value(QStringLiteral("RANGE")).toString(), range))
            continue;
        HotKeyRow r;
        r.XH = q.value(QStringLiteral("XH")).toInt();
        r.ITEM = q.value(QStringLiteral("ITEM")).toString();
        r.CTRL = flag(q.value(QStringLiteral("CTRL")));
        r.ALT = flag(q.value(QStringLiteral("ALT")));
        r.SHIFT = flag(q.value(QStringLiteral("SHIFT")));
        r.MOD_VALUE = q.value(QStringLiteral("MOD_VALUE")).toInt();
        // A NULL key stays an empty optional, the state of a command with no key, and is kept
        // apart from a key value of 0.
        const QVariant key = q.value(QStringLiteral("KEY_VALUE"));
        if (!key.isNull())
            r.KEY_VALUE = key.toInt();
        r.KEY_LIST = q.value(QStringLiteral("KEY_LIST")).toString();
        rows_ << r;
    }
}

// The list is read at the first call and then kept; an empty result is not remembered, so the next
// call queries again.
QList<QPair<int, QString>> HotKeyTable::Keys()
{
    if (keys_.isEmpty()) {
        db::Query q(c_, QStringLiteral("SELECT KEY_VALUE, KEY_NAME FROM GG_KEY_LIST ORDER BY XH"));
        q.exec();
        while (q.next())
            keys_ << qMakePair(q.value(0).toInt(), q.value(1).toString());
    }
    return keys_;
}

QString HotKeyTable::keyName(std::optional<int> keyValue)
{
    if (!keyValue)
        return {};
    for (const auto& k : Keys())
        if (k.first == *keyValue)
            return k.second;
    return {};
}

// Keeps the flags, MOD_VALUE and KEY_LIST in step. The row must be a valid index of rows().
// Ctrl+Alt with the key named S gives MOD_VALUE 2 + 1 = 3 and the text Ctrl+Alt+S; without a key
// the flags and MOD_VALUE are still stored, but KEY_LIST is empty.
void HotKeyTable::SetBinding(int row, bool ctrl, bool alt, bool shift, std::optional<int> keyValue)
{
    HotKeyRow& r = rows_[row];
    r.CTRL = ctrl;
    r.ALT = alt;
    r.SHIFT = shift;
    r.KEY_VALUE = keyValue;
    // The weights must stay those of HotKeys::ModValue, since FindHotKey compares this stored sum
    // with that of the pressed keys.
    r.MOD_VALUE = (ctrl ? 2 : 0) + (alt ? 1 : 0) + (shift ? 4 : 0);
    r.KEY_LIST = HotKeys::KeyListText(ctrl, alt, shift, keyName(keyValue));
    r.changed = true;
}

bool HotKeyTable::HasChanges() const
{
    return std::any_of(rows_.begin(), rows_.end(), [](const HotKeyRow& r) { return r.changed; });
}

void HotKeyTable::Save()
{
    db::Transaction t(c_);
    for (const HotKeyRow& r : rows_) {
        if (!r.changed)
            continue;
        // A missing key is written as a NULL integer; LoadHotKeys leaves such rows out, so the
        // command then has no hot key.
        db::exec(c_,
                 QStringLiteral("UPDATE GG_KEY_HOT SET CTRL=:c, ALT=:a, SHIFT=:s, MOD_VALUE=:m, KEY_VALUE=:k, KEY_LIST=:l WHERE XH=:xh"),
                 {{QStringLiteral("c"), flagText(r.CTRL)}, {QStringLiteral("a"), flagText(r.ALT)},
                  {QStringLiteral("s"), flagText(r.SHIFT)}, {QStringLiteral("m"), r.MOD_VALUE},
                  {QStringLiteral("k"), r.KEY_VALUE ? QVariant(*r.KEY_VALUE) : QVariant(QMetaType(QMetaType::Int))},
                  {QStringLiteral("l"), r.KEY_LIST}, {QStringLiteral("xh"), r.XH}});
    }
    t.commit();
    // The marks are cleared only after the commit. When an update throws they stay set, so a
    // second save writes the same rows and closing still asks.
    for (HotKeyRow& r : rows_)
        r.changed = false;
}

// Needs FormDM to exist, since the table works on its MainConnection.
TFormHotKeyDef::TFormHotKeyDef(QWidget* owner, const QString& range) : QDialog(owner), table_(FormDM->MainConnection)
{
    setObjectName(QStringLiteral("FormHotKeyDef"));
    setWindowTitle(QStringLiteral("热键(快捷键)定义"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    ComboBox_Range = new QComboBox(this);
    layout->addWidget(ComboBox_Range);
    DBGridEh1 = new QTableWidget(this);
    DBGridEh1->setColumnCount(7);
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("命令"), QStringLiteral("CTRL"),
                                          QStringLiteral("ALT"), QStringLiteral("SHIFT"), QStringLiteral("其它"),
                                          QStringLiteral("热键")});
    // Blue titles mark the columns that can be edited: the three flags and the key.
    for (int c : {2, 3, 4, 5})
        DBGridEh1->horizontalHeaderItem(c)->setForeground(Qt::blue);
    DBGridEh1->verticalHeader()->hide();
    layout->addWidget(DBGridEh1, 1);
    auto* buttons = new QHBoxLayout;
    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    btPrint = new QPushButton(QStringLiteral("打印[&P]"), this);
    btExport = new QPushButton(QStringLiteral("导出[&O]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btPrint);
    buttons->addWidget(btExport);
    buttons->addWidget(btExit);
    layout->addLayout(buttons);
    connect(btSave, &QPushButton::clicked, this, &TFormHotKeyDef::btSaveClick);
    connect(btPrint, &QPushButton::clicked, this, &TFormHotKeyDef::btPrintClick);
    connect(btExport, &QPushButton::clicked, this, &TFormHotKeyDef::btExportClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    // Range choices: the document kinds of the print formats, and four of the editor's own.
    struct Choice { int id; QString code; QString name; };
    QList<Choice> choices = {{0, QStringLiteral("%"), QStringLiteral("全部")},
                             {2, QStringLiteral("QCKCD"), QStringLiteral("期初库存单")},
                             {3, QStringLiteral("QCWLD"), QStringLiteral("期初往来单")},
                             {4, QStringLiteral("QCKMD"), QStringLiteral("期初科目单")}};
    // If this query fails, the fixed choices remain, so the list is never empty.
    try {
        db::Query q(FormDM->MainConnection, QStringLiteral("SELECT ID, ShortName, FullName, Attribute FROM GG_PZ WHERE ID<80"));
        q.exec();
        while (q.next()) {
            QString code = q.value(1).toString();
            // When the editor is opened for CLD_POS, the entry of CLD takes over that code, so
            // that findData below finds it and Load filters by CLD_POS.
            if (range == QLatin1String("CLD_POS") && code == QLatin1String("CLD"))
                code = range;
            choices << Choice{q.value(0).toInt(), code, q.value(2).toString() + q.value(3).toString()};
        }
    } catch (const db::DbError&) {
    }
    // The sort is stable, so a fixed choice stays ahead of a queried one with the same ID.
    std::stable_sort(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) { return a.id < b.id; });
    for (const Choice& c : choices)
        ComboBox_Range->addItem(c.name, c.code);
    const int at = ComboBox_Range->findData(range);
    ComboBox_Range->setCurrentIndex(at >= 0 ? at : 0);
    // Connected only after the list is filled and the index set, as both change the current index;
    // the first load is the single call below.
    connect(ComboBox_Range, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    reload();
}

void TFormHotKeyDef::reload()
{
    try {
        table_.Load(ComboBox_Range->currentData().toString());
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("读取失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
    }
    fillGrid();
}

void TFormHotKeyDef::fillGrid()
{
    // Setting items emits itemChanged, which is already connected from the second fill on; the
    // flag keeps rowEdited from taking the fill for edits by the operator.
    filling_ = true;
    const QList<QPair<int, QString>> keys = table_.Keys();
    DBGridEh1->setRowCount(int(table_.rows().size()));
    for (int i = 0; i < table_.rows().size(); ++i) {
        const HotKeyRow& r = table_.rows()[i];
        auto* xh = new QTableWidgetItem(QString::number(r.XH));
        xh->setFlags(Qt::ItemIsEnabled);
        auto* item = new QTableWidgetItem(r.ITEM);
        item->setFlags(Qt::ItemIsEnabled);
        DBGridEh1->setItem(i, 0, xh);
        DBGridEh1->setItem(i, 1, item);
        const bool flags[] = {r.CTRL, r.ALT, r.SHIFT};
        for (int c = 0; c < 3; ++c) {
            auto* check = new QTableWidgetItem;
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            check->setCheckState(flags[c] ? Qt::Checked : Qt::Unchecked);
            DBGridEh1->setItem(i, 2 + c, check);
        }
        auto* keyBox = new QComboBox(DBGridEh1);
        keyBox->setMaxVisibleItems(20);
        // The blank first entry carries an invalid QVariant, which rowEdited reads as no key.
        keyBox->addItem(QString(), QVariant());
        for (const auto& k : keys)
            keyBox->addItem(k.second, k.first);
        // findData gives -1 for a key outside the list, which max turns into the blank entry 0.
        // The index is set before the connection is made, so this choice does not mark the row
        // changed.
        keyBox->setCurrentIndex(r.KEY_VALUE ? std::max(0, keyBox->findData(*r.KEY_VALUE)) : 0);
        connect(keyBox, &QComboBox::currentIndexChanged, this, [this, i] { rowEdited(i); });
        DBGridEh1->setCellWidget(i, 5, keyBox);
        auto* list = new QTableWidgetItem(r.KEY_LIST);
        list->setFlags(Qt::ItemIsEnabled);
        DBGridEh1->setItem(i, 6, list);
    }
    filling_ = false;
    // Without this, each fill would add one more connection and one click would run rowEdited
    // several times.
    disconnect(DBGridEh1, &QTableWidget::itemChanged, this, nullptr);
    connect(DBGridEh1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (it->column() >= 2 && it->column() <= 4)
            rowEdited(it->row());
    });
}

// Whichever cell changed, the whole row is read back from the grid, because SetBinding replaces
// the flags and the key together.
void TFormHotKeyDef::rowEdited(int row)
{
    if (filling_)
        return;
    auto checked = [this, row](int c) { return DBGridEh1->item(row, c)->checkState() == Qt::Checked; };
    auto* keyBox = qobject_cast<QComboBox*>(DBGridEh1->cellWidget(row, 5));
    const QVariant key = keyBox ? keyBox->currentData() : QVariant();
    table_.SetBinding(row, checked(2), checked(3), checked(4), key.isValid() ? std::optional<int>(key.toInt()) : std::nullopt);
    filling_ = true;
    DBGridEh1->item(row, 6)->setText(table_.rows()[row].KEY_LIST);
    filling_ = false;
}

void TFormHotKeyDef::btSaveClick()
{
    // A true result of CheckOtherRight stops the save. Once passed, the right is not asked for
    // again while this dialog lives.
    if (!rightConfirmed_) {
        if (CheckOtherRight(*FormDM, this, QStringLiteral("SetupHotKey")))
            return;
        rightConfirmed_ = true;
    }
    try {
        table_.Save();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), QStringLiteral("提示："), mb::Ok);
}

// Returning without calling QDialog::done keeps the dialog open; the second button, No, is the
// default answer, so a stray Enter does not drop edits.
void TFormHotKeyDef::done(int result)
{
    if (table_.HasChanges() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QDialog::done(result);
}

void EditHotKeys(const QString& range)
{
    TFormHotKeyDef editor(nullptr, range);
    editor.exec();
}

// Builds a new model that the caller owns. The key column holds a combo box and no item, so the
// cell widget is asked first; a set flag becomes a check mark and a clear one an empty text.
std::unique_ptr<QAbstractItemModel> TFormHotKeyDef::RowsModel() const
{
    const int columns = DBGridEh1->columnCount();
    auto model = std::make_unique<QStandardItemModel>(DBGridEh1->rowCount(), columns);
    for (int c = 0; c < columns; ++c)
        model->setHeaderData(c, Qt::Horizontal, DBGridEh1->horizontalHeaderItem(c)->text());
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            QString text;
            if (auto* box = qobject_cast<QComboBox*>(DBGridEh1->cellWidget(r, c)))
                text = box->currentText();
            else if (const QTableWidgetItem* item = DBGridEh1->item(r, c))
                text = (item->flags() & Qt::ItemIsUserCheckable) ? (item->checkState() == Qt::Checked ? QStringLiteral("√") : QString())
                                                                 : item->text();
            model->setData(model->index(r, c), text);
        }
    return model;
}

void TFormHotKeyDef::btPrintClick()
{
    // Takes the grid as it stands, so bindings not yet saved are printed too.
    const auto model = RowsModel();
    TablePrintOptions options;
    options.Title = windowTitle();
    QList<TablePrintColumn> columns = TablePrintColumns(*DBGridEh1);
    PrintPreviewDataSet(this, options, *model, columns);
}

void TFormHotKeyDef::btExportClick()
{
    const auto model = RowsModel();
    ExcelExportOptions options;
    options.Title = windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh1);
    ExportDataSetToExcel(this, *model, options);
}
