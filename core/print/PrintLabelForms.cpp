/*
 * Keeps an operator's list of medicines and prints it as barcode labels or as shelf price tags.
 * One form serves both: tags_ picks the table, the print format, the layout and the rule for
 * quantities. Rows arrive from the code cell, the scanning box, the picker, a stock extract or a
 * stock-in document, and end up in fill(), which writes them into SQL_TMDY. Code that changes
 * SQL_TMDY in bulk must call shown() afterwards so that grid, footer and name box follow. Printing
 * saves the list first, expands it into a buffer of single copies, takes out rows whose barcode
 * cannot be drawn and passes the rest to the report layer.
 */
#include "print/PrintLabelForms.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "docs/PrintLists.h"
#include "lists/Pickers.h"
#include "print/BillPrintValues.h"
#include "print/PreviewForm.h"
#include "print/PrintFormatForms.h"
#include "print/ReportEngine.h"
#include "print/ShippedFormats.h"
#include "ui/GridSetup.h"
#include "ui/HotKeyDefForm.h"
#include "ui/HotKeys.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QRegularExpression>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kHint = QStringLiteral("提示：");

// Copies the rows into the box once, so rows has to be loaded before the call and later changes to
// it do not show. MC becomes the text and BM the item data, which is what currentData() and
// findData() work with.
QComboBox* lookupBox(QWidget* parent, const char* name, RowSet& rows)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (int r = 0; r < rows.count(); ++r)
        box->addItem(rows.value(r, QStringLiteral("MC")).toString(), rows.value(r, QStringLiteral("BM")));
    return box;
}

}  // namespace

// Builds both windows. format_ is the key they are told apart by afterwards: the print format, the
// column layout and the hot keys are all looked up under it.
TPrintListForm::TPrintListForm(QWidget* owner, TFormDM& dm, bool tags)
    : TChildForm(owner, tags ? QStringLiteral("FormPrintJQ") : QStringLiteral("FormPrintTM"),
                 tags ? QStringLiteral("药品价签打印") : QStringLiteral("药品条码打印")),
      SQL_TMDY(dm.MainConnection), tags_(tags), format_(tags ? QStringLiteral("YPJQ") : QStringLiteral("YPTM")), dm_(dm),
      departments_(dm.MainConnection), categories_(dm.MainConnection)
{
    auto* layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this](const char* name, const QString& caption) {
        QAction* a = ToolBar1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    tbSave = action("tbSave", QStringLiteral("保存[&S]"));
    tbDelete = action("tbDelete", QStringLiteral("删除[&D]"));
    tbPrint = action("tbPrint", QStringLiteral("打印[&P]"));
    tbPrintFormat = action("tbPrintFormat", QStringLiteral("格式[&G]"));
    tbGenerate = action("tbGenerate", QStringLiteral("生成[&G]"));
    tbGenerate->setVisible(!tags_);  // price tags never touch barcodes
    tbSZBL = action("tbSZBL", QStringLiteral("表栏[&B]"));
    tbHotKey = action("tbHotKey", QStringLiteral("热键[&H]"));
    tbExit = action("tbExit", QStringLiteral("退出[&E]"));
    layout->addWidget(ToolBar1);
    mnemonics()->addToolBar(ToolBar1);

    auto* filter = new QHBoxLayout;
    LoadDepartmentLookup(dm_, departments_, true, true, QString());
    filter->addWidget(new QLabel(tags_ ? QStringLiteral("部    门：") : QStringLiteral("部门："), this));
    DBLookupComboboxEh_BM = lookupBox(this, "DBLookupComboboxEh_BM", departments_);
    // findData gives -1 when the operator's department is not in the list; the first entry is then
    // taken.
    DBLookupComboboxEh_BM->setCurrentIndex(std::max(0, DBLookupComboboxEh_BM->findData(dm_.OperatorDept)));
    filter->addWidget(DBLookupComboboxEh_BM);
    IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"), QStringLiteral("ALL"));
    filter->addWidget(new QLabel(QStringLiteral("药品类别："), this));
    DBLookupComboboxEh_LB = lookupBox(this, "DBLookupComboboxEh_LB", categories_);
    // Starts on the entry whose data is "%", or on the first one when there is none.
    DBLookupComboboxEh_LB->setCurrentIndex(std::max(0, DBLookupComboboxEh_LB->findData(QStringLiteral("%"))));
    filter->addWidget(DBLookupComboboxEh_LB);
    CheckBox1 = new QCheckBox(tags_ ? QStringLiteral("库存数量大于零") : QStringLiteral("仅提取没有条码(即值为空)或条码是以20开头的药品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The labels keep the box's state; the tags' box starts ticked every time.
    CheckBox1->setChecked(tags_ || !dm_.IniDefault || dm_.IniDefault->ReadBool(QStringLiteral("YPTM"), QStringLiteral("Limit"), true));
    filter->addWidget(CheckBox1);
    btGenerate = new QPushButton(tags_ ? QStringLiteral("根据条件从库存中提取药品[&K]") : QStringLiteral("根据条件从库存中提取药品[&T]"), this);
    btGenerate->setObjectName(QStringLiteral("btGenerate"));
    btReference = new QPushButton(tags_ ? QStringLiteral("从[采购入库单]中提取药品[&T]") : QStringLiteral("从[采购入库单]中提取药品[&K]"), this);
    btReference->setObjectName(QStringLiteral("btReference"));
    // The tags keep the extract beside their filter and the navigator on the tool bar; the labels
    // have a row of their own for both.
    QHBoxLayout* actions = tags_ ? nullptr : new QHBoxLayout;
    // For tags actions is null, which the navigator loop and the block after it test. The tags'
    // btReference is placed later, in the row under the grid.
    if (tags_) {
        filter->addWidget(btGenerate);
    } else {
        actions->addWidget(btGenerate);
        actions->addWidget(btReference);
    }
    filter->addStretch();
    layout->addLayout(filter);
    // The order matters: the connections below address the buttons by position, 0 first, 1
    // previous, 2 next, 3 last, 4 insert, 5 delete.
    for (const char* hint : {"首行", "上行", "下行", "尾行", "插入", "删除"}) {
        auto* b = new QPushButton(QString::fromUtf8(hint), this);
        b->setObjectName(QStringLiteral("DBNavigator1_") + QString::fromUtf8(hint));
        b->setToolTip(QString::fromUtf8(hint));
        // A click must not take the focus from the grid.
        b->setFocusPolicy(Qt::NoFocus);
        if (actions)
            actions->addWidget(b);
        else
            ToolBar1->addWidget(b);
        DBNavigator1 << b;
    }
    if (actions) {
        actions->addStretch();
        layout->addLayout(actions);
    }

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("双击－显示药品图例(片) "));
    layout->addWidget(DBGridEh1, 1);

    // These two edits exist for tags alone, so code shared with the labels tests DBEdit_YPMC
    // before using it.
    if (tags_) {
        // The scanning box under the grid, and the current row's name.
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(new QLabel(QStringLiteral("药品条码："), this));
        Edit_TM = new QLineEdit(this);
        Edit_TM->setObjectName(QStringLiteral("Edit_TM"));
        Edit_TM->setProperty("Tag", 8);
        bottom->addWidget(Edit_TM);
        DBEdit_YPMC = new QLineEdit(this);
        DBEdit_YPMC->setObjectName(QStringLiteral("DBEdit_YPMC"));
        DBEdit_YPMC->setReadOnly(true);
        bottom->addWidget(DBEdit_YPMC, 1);
        bottom->addWidget(btReference);
        layout->addLayout(bottom);
        connect(Edit_TM, &QLineEdit::returnPressed, this, &TPrintListForm::Edit_TMReturn);
        Edit_TM->installEventFilter(this);
    }
    // Comes before the model, the grid columns and the columnIndex calls below, which all need the
    // opened list.
    if (tags_)
        printlists::OpenList(SQL_TMDY, "YP_JQDY", dm_.OperatorCode);
    else
        printlists::OpenList(SQL_TMDY, "YP_TMDY", dm_.OperatorCode);
    model_ = new RowSetModel(SQL_TMDY, this);
    DBGridEh1->setModel(model_);
    // Fields that the grid shows, in no way the full set of the table. Code and barcode are marked
    // editable, but beforeEdit below decides what becomes of a value typed there; the quantity is
    // a plain edit.
    const struct {
        const char* field;
        const char* title;
        int width;
        bool editable;
    } columns[] = {{"XH", "序号", 40, false},       {"YPBM", "药品编码", 90, true}, {"YPTM", "药品条码", 110, true},
                   {"YPMC", "药品名称", 150, false}, {"YPGG", "规格", 90, false},     {"JXMC", "剂型", 60, false},
                   {"SCCJ", "生产厂家", 150, false}, {"JLDW", "单位", 40, false},     {"SL", "打印数量", 60, true},
                   {"PFJ", "批发价", 60, false},     {"LSJ", "零售价", 60, false},    {"HYJ", "会员价", 60, false}};
    for (GridColumn& g : DBGridEh1->columns())
        g.visible = false;
    for (const auto& c : columns) {
        // A field that the opened table lacks is passed over.
        const int i = DBGridEh1->columnOf(QString::fromLatin1(c.field));
        if (i < 0)
            continue;
        GridColumn& g = DBGridEh1->columns()[i];
        g.visible = true;
        g.title = QString::fromUtf8(c.title);
        g.width = c.width;
        g.readOnly = !c.editable;
        if (QLatin1String(c.field) == QLatin1String("YPBM")) {
            g.ellipsis = true;
            g.footer = QStringLiteral("合  计");
        } else if (QLatin1String(c.field) == QLatin1String("SL")) {
            g.footer = QStringLiteral("sum");
        } else if (QLatin1String(c.field).endsWith(QLatin1String("J"))) {
            g.decimals = 2;
        }
    }
    DBGridEh1->applyColumns();
    // The operator's layout of the list; the prices keep the list's two places.
    SetupGridColumns(dm_, *DBGridEh1, format_, QString());
    for (const char* price : {"PFJ", "LSJ", "HYJ"})
        if (const int i = DBGridEh1->columnOf(QString::fromLatin1(price)); i >= 0)
            DBGridEh1->columns()[i].decimals = 2;
    DBGridEh1->applyColumns();
    DBGridEh1->setFooterVisible(true);
    // Taken once and captured by value in the handler. Should a column be absent, its index of -1
    // matches no edited column.
    const int codeField = SQL_TMDY.columnIndex(QStringLiteral("YPBM"));
    const int barcodeField = SQL_TMDY.columnIndex(QStringLiteral("YPTM"));
    // The return value tells the model whether to store the typed value itself. For the code it is
    // false, because FillRow has by then written the code of the medicine it found, and the typed
    // search text must not replace it. An empty code leaves the row as it was. A barcode goes into
    // the cell when TakeBarcode accepts it.
    model_->beforeEdit = [this, codeField, barcodeField](int row, int column, const QVariant& value) {
        // The code fills the row itself; the barcode goes to the medicine first.
        if (column == codeField) {
            const QString text = value.toString().trimmed();
            if (!text.isEmpty())
                FillRow(row, text, false);
            return false;
        }
        if (column == barcodeField)
            return TakeBarcode(row, value.toString().trimmed());
        return true;
    };

    connect(tbSave, &QAction::triggered, this, [this] { SaveList(false); });
    connect(tbDelete, &QAction::triggered, this, &TPrintListForm::tbDeleteClick);
    connect(tbGenerate, &QAction::triggered, this, &TPrintListForm::tbGenerateClick);
    connect(tbExit, &QAction::triggered, this, &QWidget::close);
    connect(btGenerate, &QPushButton::clicked, this, &TPrintListForm::btGenerateClick);
    connect(btReference, &QPushButton::clicked, this, &TPrintListForm::btReferenceClick);
    connect(tbPrint, &QAction::triggered, this, [this] { tbPrintClick(); });
    connect(tbPrintFormat, &QAction::triggered, this, [this] { OpenPrintFormatSetup(dm_, QStringLiteral("DJ"), format_); });
    connect(tbSZBL, &QAction::triggered, this, [this] { OpenColumnStyleDialog(*DBGridEh1, format_, QString()); });
    connect(tbHotKey, &QAction::triggered, this, [this] { EditHotKeys(format_); });
    // Ignores rows out of range, so callers can pass count() - 1 for an empty list, which is -1.
    auto go = [this](int row) {
        if (row >= 0 && row < SQL_TMDY.count())
            DBGridEh1->view()->setCurrentIndex(model_->index(row, codeColumn()));
    };
    // Has to follow setModel, which gives the view a new selection model. A change of row clears
    // bof_, the mark that the list stands at its beginning.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        bof_ = false;
        if (DBEdit_YPMC)
            DBEdit_YPMC->setText(currentRow() < 0 ? QString() : SQL_TMDY.value(currentRow(), QStringLiteral("YPMC")).toString());
    });
    // go(0) may fire currentRowChanged, which clears bof_, so the flag is set after it.
    connect(DBNavigator1[0], &QPushButton::clicked, this, [this, go] {
        go(0);
        bof_ = true;
    });
    connect(DBNavigator1[1], &QPushButton::clicked, this, [this, go] {
        // A step before the first row leaves the list at its beginning; stepping onto it does not.
        if (currentRow() <= 0)
            bof_ = true;
        else
            go(currentRow() - 1);
    });
    // On the last row the target is the row itself, so nothing moves.
    connect(DBNavigator1[2], &QPushButton::clicked, this, [this, go] { go(std::min(SQL_TMDY.count() - 1, currentRow() + 1)); });
    connect(DBNavigator1[3], &QPushButton::clicked, this, [this, go] { go(SQL_TMDY.count() - 1); });
    // Commits the open editor first, so its value lands in its own row before the rows shift. The
    // new row goes in front of the current one, or at the end when there is none, and XH takes the
    // new total: inserting into 3 rows gives 4. shown() runs before go(), because the model must
    // know the row before it can be made current.
    connect(DBNavigator1[4], &QPushButton::clicked, this, [this, go] {
        DBGridEh1->commitEdit();
        const int row = SQL_TMDY.Insert(currentRow() < 0 ? SQL_TMDY.count() : currentRow());
        SQL_TMDY.setValue(row, QStringLiteral("XH"), SQL_TMDY.count());
        shown();
        go(row);
    });
    connect(DBNavigator1[5], &QPushButton::clicked, this, [this, go] {
        const int row = currentRow();
        if (row < 0)
            return;
        SQL_TMDY.Remove(row);
        shown();
        // Stays on the same position, which now holds the next row. Deleting the last of 3 rows
        // gives min(2, 1) = 1; deleting a sole row gives -1, which go() ignores.
        go(std::min(row, SQL_TMDY.count() - 1));
    });
    // The column is checked by name, since the grid's layout can be changed by the operator.
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
            PickMedicines();
    });
    // Double click runs the same command as the hot key for the medicine's picture.
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] { HotKey(404); });
    DBGridEh1->view()->installEventFilter(this);
    auto* keys = new HotKeyFilter(this, HotKeys::LoadHotKeys(dm_.MainConnection, format_));
    connect(keys, &HotKeyFilter::triggered, this, &TPrintListForm::HotKey);
    // A second handler on the same action. Qt calls handlers in the order they were connected, so
    // the keys are reloaded after the EditHotKeys call above has returned.
    connect(tbHotKey, &QAction::triggered, keys, [this, keys] {
        keys->setKeys(HotKeys::LoadHotKeys(dm_.MainConnection, format_));
    });
    // Opens at the beginning: go(0) may clear bof_, so it is set last. Until the operator moves to
    // another row, the delete hot key does nothing.
    shown();
    go(0);
    bof_ = true;
    DBGridEh1->view()->setFocus();
}

bool TPrintListForm::eventFilter(QObject* watched, QEvent* event)
{
    // Insert and Ctrl+Delete would add or remove rows behind the navigator's back.
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        // Returning true swallows the key. Delete without Ctrl still reaches the table.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)))
            return true;
    }
    return TChildForm::eventFilter(watched, event);
}

void TPrintListForm::HotKey(int command)
{
    // Taken before the branches, since 402 commits the editor and 801 removes the row. Commands
    // other than the four below are ignored.
    const int row = currentRow();
    if (command == 402) {
        DBGridEh1->view()->setFocus();
        if (row >= 0)
            DBGridEh1->view()->setCurrentIndex(model_->index(row, codeColumn()));
        PickMedicines();
    } else if (command == 404) {
        if (row >= 0)
            ShowDrugPicture(this, SQL_TMDY.value(row, QStringLiteral("YPBM")).toString(), Department());
    } else if (command == 409) {
        SearchDrug(this, *DBGridEh1, 0);
    } else if (command == 801) {
        // bof_ blocks the delete while the list stands at its beginning, even though the first row
        // is current then.
        if (row < 0 || bof_)
            return;
        SQL_TMDY.Remove(row);
        shown();
        // After the last row was removed the new last one becomes current; an emptied list has
        // nothing to select.
        if (SQL_TMDY.count() > 0)
            DBGridEh1->view()->setCurrentIndex(model_->index(std::min(row, SQL_TMDY.count() - 1),
                                                             codeColumn()));
    }
}

void TPrintListForm::PickMedicines()
{
    // An open editor would otherwise write its value after the row has been refilled.
    DBGridEh1->commitEdit();
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP"), QStringLiteral("药品选择"), this))
        return;
    // Serves both ways: it goes in as the picker's arguments and comes back as the chosen codes.
    QStringList codes{QString(), QStringLiteral("1")};
    if (!PickDrug(codes))
        return;
    int row = currentRow();
    // The first code overwrites the current row, the others are appended. With the third of 5 rows
    // current, three codes replace that row and add two, for 7 rows. With no current row the first
    // code is appended too.
    for (int i = 0; i < codes.size(); ++i) {
        if (row < 0 || i > 0) {
            row = SQL_TMDY.Append();
            SQL_TMDY.setValue(row, QStringLiteral("XH"), SQL_TMDY.count());
        }
        // byCode is true, as the picker returned codes, so a failed look-up does not send the
        // cursor back to the code cell.
        FillRow(row, codes[i], true);
    }
    shown();
}

void TPrintListForm::shown()
{
    // The model is refreshed first, so the footer and the name box read the rows as they now are.
    model_->refresh();
    DBGridEh1->refreshFooter();
    if (DBEdit_YPMC)
        DBEdit_YPMC->setText(currentRow() < 0 ? QString() : SQL_TMDY.value(currentRow(), QStringLiteral("YPMC")).toString());
}

int TPrintListForm::currentRow() const
{
    const QModelIndex i = DBGridEh1->view()->currentIndex();
    // The view can still point at a row that SQL_TMDY no longer has, between a removal and the
    // refresh; that counts as no row.
    return i.isValid() && i.row() < SQL_TMDY.count() ? i.row() : -1;
}

QString TPrintListForm::Department() const
{
    // Read afresh at each call, so changing the department affects rows filled from then on, while
    // rows already in the list keep their prices and quantities.
    return DBLookupComboboxEh_BM->currentData().toString();
}

// The one place where a medicine's values enter a row. The map uses the medicine table's names,
// such as MC, and the list its own, such as YPMC; the pairs below translate between them. The
// caller refreshes the grid.
void TPrintListForm::fill(int row, const QVariantMap& m, const QVariant& quantity)
{
    const QString code = m.value(QStringLiteral("BM")).toString();
    SQL_TMDY.setValue(row, QStringLiteral("YPBM"), code);
    // Tags leave the barcode column alone.
    if (!tags_)
        SQL_TMDY.setValue(row, QStringLiteral("YPTM"), m.value(QStringLiteral("TM")));
    // Texts are cut to KD characters when KD is above zero, else to 255, so with KD at 20 a text
    // of 25 loses its last 5. The index is used unchecked, so the five target columns must exist
    // in both lists.
    for (const auto& [to, from] : {std::pair{"YPMC", "MC"}, std::pair{"YPGG", "GG"}, std::pair{"JXMC", "JXMC"},
                                   std::pair{"SCCJ", "SCCJ"}, std::pair{"JLDW", "JLDW"}})
        SQL_TMDY.setValue(row, QString::fromLatin1(to), m.value(QString::fromLatin1(from)).toString().left(
                                                            SQL_TMDY.columns()[SQL_TMDY.columnIndex(QString::fromLatin1(to))].KD > 0
                                                                ? SQL_TMDY.columns()[SQL_TMDY.columnIndex(QString::fromLatin1(to))].KD
                                                                : 255));
    // The medicine's own prices go in together with the department and the code; the row takes the
    // three that come back.
    const printlists::Prices p = printlists::DepartmentPrices(
        dm_.MainConnection, Department(), code,
        {m.value(QStringLiteral("PFJ")), m.value(QStringLiteral("LSJ")), m.value(QStringLiteral("HYJ"))});
    SQL_TMDY.setValue(row, QStringLiteral("PFJ"), p.PFJ);
    SQL_TMDY.setValue(row, QStringLiteral("LSJ"), p.LSJ);
    SQL_TMDY.setValue(row, QStringLiteral("HYJ"), p.HYJ);
    SQL_TMDY.setValue(row, QStringLiteral("SL"), quantity);
}

void TPrintListForm::append(const QVariantMap& medicine, const QVariant& quantity)
{
    const int row = SQL_TMDY.Append();
    // Set after Append, so the new row is counted: the first row gets 1.
    SQL_TMDY.setValue(row, QStringLiteral("XH"), SQL_TMDY.count());
    fill(row, medicine, quantity);
}

// Looks the text up and fills the row with the one match, or with the one picked among several.
// Returns false with the row untouched when the text is empty, nothing matches or the choice is
// abandoned. For typed text (byCode false) the cursor also goes back to the code cell, so the
// entry can be corrected at once.
bool TPrintListForm::FillRow(int row, const QString& text, bool byCode)
{
    if (text.isEmpty() || row < 0)
        return false;
    // The match list offers exactly what the look-up found.
    RowSet found(dm_.MainConnection);
    printlists::OpenMedicines(found, text, byCode);
    if (found.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        if (!byCode)
            backToCodeCell(row);
        return false;
    }
    // Stays 0 for a single match, which needs no question. With more, the picker must be available
    // before it is opened, and a true result from PickFromDrugMatches counts as no choice here, as
    // does a negative index.
    int chosen = 0;
    if (found.count() > 1 && (!Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), this) ||
                              PickFromDrugMatches(dm_, found, QStringLiteral("LSJ"), chosen) || chosen < 0)) {
        if (!byCode)
            backToCodeCell(row);
        return false;
    }
    const QVariantMap m = printlists::RowOf(found, chosen);
    // A tag is one per row; a label row prints the department's available stock.
    const double stock = tags_ ? 0 : printlists::AvailableStock(dm_.MainConnection, Department(), m.value(QStringLiteral("BM")).toString());
    // A stock of 7.6 gives 7 labels, and a stock of zero or less gives 1. For tags stock is fixed
    // at 0, so they get 1 without a stock query.
    fill(row, m, stock > 0 ? int(std::floor(stock)) : 1);
    DBGridEh1->refreshFooter();
    // Refilling the current row does not fire currentRowChanged, so the name box is updated by
    // hand.
    if (DBEdit_YPMC && row == currentRow())
        DBEdit_YPMC->setText(SQL_TMDY.value(row, QStringLiteral("YPMC")).toString());
    return true;
}

void TPrintListForm::backToCodeCell(int row)
{
    // The cell's editor moves on as it closes (Enter, Tab); the code cell is taken once it has.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            // The call is queued, so rows may have gone by the time it runs; the range is checked
            // again then. With this as its context, Qt drops the call if the window is destroyed
            // first.
            if (row >= 0 && row < SQL_TMDY.count())
                DBGridEh1->view()->setCurrentIndex(model_->index(row, codeColumn()));
        },
        Qt::QueuedConnection);
}

int TPrintListForm::codeColumn() const
{
    // Falls back to the first column, so callers get an index they can use.
    return std::max(0, DBGridEh1->columnOf(QStringLiteral("YPBM")));
}

// Writes the barcode to the medicine and tells beforeEdit whether the cell may keep it. False
// leaves the old barcode in the cell, so list and medicine do not drift apart.
bool TPrintListForm::TakeBarcode(int row, const QString& barcode)
{
    // A row without a code has no medicine to write to; the barcode then stays in the list alone.
    const QString code = SQL_TMDY.value(row, QStringLiteral("YPBM")).toString();
    if (code.isEmpty())
        return true;
    QString refusal;
    try {
        // Two ways to fail: a returned text is a refusal with its reason, an exception a database
        // error. An empty text means that it was written.
        refusal = printlists::WriteBarcode(dm_.MainConnection, code, barcode);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存条码失败！"), e.message(), kHint, mb::IconWarning);
        return false;
    }
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kHint, mb::IconWarning);
        return false;
    }
    return true;
}

// Returns whether the list was stored; printing stops when it was not. silent holds back the
// success message but not the failure.
bool TPrintListForm::SaveList(bool silent)
{
    // Brings a value still in the cell editor into the row, or it would be missing from the save.
    DBGridEh1->commitEdit();
    QString failure;
    try {
        printlists::SaveList(SQL_TMDY, dm_.OperatorCode);
    } catch (const db::DbError& e) {
        // The text is kept and shown after shown(), so the grid is up to date behind the message
        // box.
        failure = e.message();
    }
    shown();
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kHint, mb::IconWarning);
        return false;
    }
    if (!silent)
        MsgBox(this, QStringLiteral("保存成功！"), kHint, 0);
    return true;
}

void TPrintListForm::tbDeleteClick()
{
    // No is the default button, so a stray Enter deletes nothing.
    if (MsgBox(this, QStringLiteral("您确信要删除全部药品吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QString failure;
    try {
        // The table depends on the window, and the operator's code goes along with it, as it did
        // when the list was opened.
        printlists::DeleteAll(SQL_TMDY, tags_ ? db::Name("YP_JQDY") : db::Name("YP_TMDY"), dm_.OperatorCode);
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        shown();
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), failure, kHint, mb::IconWarning);
        return;
    }
    shown();
    MsgBox(this, QStringLiteral("删除成功！"), kHint, 0);
}

bool TPrintListForm::tbPrintClick()
{
    // The list is stored before the buffer is filled, so an edit still open in the grid is printed
    // too. A failed save has shown its message already.
    if (!SaveList(true))
        return false;
    // The buffer holds SL copies of each row and lives only for this print.
    RowSet buffer(dm_.MainConnection);
    // A row with 3 in SL becomes three buffer rows, so one buffer row is one label or tag.
    printlists::FillPrintBuffer(SQL_TMDY, buffer);
    const ChosenFormat chosen = ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Bill, format_,
                                                  tags_ ? PrintFormats::DefaultTagTemplate() : PrintFormats::DefaultLabelTemplate());
    // Must run before the buffer is handed to the values and the dataset, since it can remove
    // rows.
    if (!keepEncodable(chosen.report, buffer))
        return false;
    // The shared document values over the buffer, with no header; a tag's HWBH is its medicine's
    // shelf place in the department.
    RowSet noHeader(dm_.MainConnection);
    // There is no header row, hence the empty set and -1. values and the callbacks refer to locals
    // of this function, which is sound because ShowReport is called before it returns.
    const BillPrintValues values(BillPrintContextOf(dm_), noHeader, -1, &buffer, QString(), 0);
    const report::VariableCallback shared = values.Callback();
    // Answers HWBH for tags itself and passes other names to the shared callback. Outside the
    // buffer's rows it gives an empty text instead of asking the shared callback.
    const report::VariableCallback variables = [this, &buffer, shared](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (tags_ && r.name == QLatin1String("HWBH")) {
            if (r.masterRow < 0 || r.masterRow >= buffer.count())
                return QString();
            return printlists::ShelfPlace(dm_.MainConnection, Department(), buffer.value(r.masterRow, QStringLiteral("YPBM")).toString());
        }
        return shared(r);
    };
    // Filled in by ShowReport. It is what this method returns, so a report that was shown but not
    // printed counts as false.
    bool printed = false;
    report::ShowReport(this, chosen.report, {{QStringLiteral("SQL_MX"), report::Dataset::FromRowSet(buffer)}}, variables,
                       chosen.lookup.preview, chosen.copies(), chosen.rowsPerPage(), &printed);
    // In preview mode the closing message is left out.
    if (printed && !chosen.lookup.preview)
        MsgBox(this, QStringLiteral("打印完成！"), kHint, 0);
    return printed;
}

// Checks the buffer against the barcode objects of the chosen format and returns whether to print.
// It may remove rows from buffer; SQL_TMDY is not touched, so the operator's list keeps them.
bool TPrintListForm::keepEncodable(const report::ReportTemplate& format, RowSet& buffer)
{
    // The barcode objects that print a column of the buffer: [SQL_MX."YPTM"].
    static const QRegularExpression field(QStringLiteral("^\\[SQL_MX\\.\"?([A-Za-z0-9_]+)\"?\\]$"));
    // The pattern is anchored at both ends, so [SQL_MX.YPTM] and [SQL_MX."YPTM"] are checked,
    // while an object with other text around the field, such as 20[SQL_MX.YPTM], is not.
    QList<QPair<QString, QString>> bars;  // kind, column
    for (const report::Band& b : format.bands)
        for (const report::ReportObject& o : b.objects)
            if (o.kind == report::ObjectKind::Barcode)
                if (const QRegularExpressionMatch m = field.match(o.text.trimmed()); m.hasMatch())
                    bars.append({o.barcode, m.captured(1)});
    // A format that draws no column as bars can print every row.
    if (bars.isEmpty())
        return true;
    QStringList names;
    // Row numbers in rising order, which the removal below depends on.
    QList<int> blank;
    for (int r = 0; r < buffer.count(); ++r)
        for (const auto& [kind, column] : bars)
            if (buffer.columnIndex(column) >= 0 && !report::CanEncodeBarcode(kind, buffer.value(r, column).toString())) {
                // The break after this keeps a row from being entered twice when two of its
                // barcode objects fail. A column that the buffer lacks is not held against the
                // row.
                blank << r;
                const QString name = buffer.value(r, QStringLiteral("YPMC")).toString() + QStringLiteral("（") +
                                     buffer.value(r, column).toString() + QStringLiteral("）");
                // The buffer repeats a medicine once per copy, so three failing labels of one
                // medicine are named once.
                if (!names.contains(name))
                    names << name;
                break;
            }
    if (blank.isEmpty())
        return true;
    // A label without its bars is no label: name them, and print the rest only when asked to.
    const bool rest = blank.size() < buffer.count();
    const QString text = QStringLiteral("下列药品的条码无法打印：\r\n") + names.join(QStringLiteral("\r\n")) +
                         (rest ? QStringLiteral("\r\n\r\n是否打印其余药品？") : QString());
    // With every row failing there is nothing left to offer, so this is a plain message. With 2 of
    // 5 failing the operator is asked about the other 3.
    if (!rest) {
        MsgBox(this, text, kHint, mb::IconWarning);
        return false;
    }
    if (MsgBox(this, text, kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return false;
    // Runs from the back, so a removal does not shift the rows still to go. For {1, 3} it removes
    // 3, then 1; from the front, the old row 3 would have moved to 2 and the wrong row would be
    // removed.
    for (int i = int(blank.size()) - 1; i >= 0; --i)
        buffer.Remove(blank[i]);
    buffer.MergeChangeLog();
    return true;
}

void TPrintListForm::tbGenerateClick()
{
    DBGridEh1->commitEdit();
    // By the rule in this text a code of 12345 is filled up to 1234500000, and 20 plus these 10
    // digits plus one check digit make 13.
    const QString text = QStringLiteral(
        "条码生成规则：\r\r    1.条码由“20+药品编码+校验码”构成，共13位。\r\r    2.“药品编码”不足10位时，从右侧以“0”补齐；超过10位时，"
        "从左侧截取10位。\r\r    3.“药品编码”必须由数字构成，中间不能有除0-9以外的字符，否则自动以该[药品编码]作为条码。\r\r    "
        "4.“校验码”共1位，是由软件依据相关算法生成。\r\r您确信要依据该规则生成条码吗?");
    if (MsgBox(this, text, kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // Medicines that were passed over, as opposed to failure, which is a database error for the
    // run. The first still leaves the other barcodes generated.
    QStringList refused;
    QString failure;
    try {
        refused = printlists::GenerateBarcodes(SQL_TMDY, dm_.OperatorCode);
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    // Before both messages, so the grid shows the rows as the run left them, after a failure too.
    shown();
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("生成条码失败！"), failure, kHint, mb::IconWarning);
        return;
    }
    if (!refused.isEmpty())
        MsgBox(this, QStringLiteral("以下药品的条码已被其它药品使用，没有生成：\r") + refused.join(QStringLiteral("\r")), kHint,
               mb::IconWarning);
}

void TPrintListForm::btGenerateClick()
{
    // Commits the open cell before rows are added.
    DBGridEh1->commitEdit();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString category = DBLookupComboboxEh_LB->currentData().toString();
    // The tick box means something different in each window, as its caption says: stock above zero
    // for tags, and for labels just medicines with no barcode or with one beginning with 20.
    const QList<QVariantMap> rows = tags_ ? printlists::TagStockRows(dm_.MainConnection, Department(), category, CheckBox1->isChecked())
                                          : printlists::LabelStockRows(dm_.MainConnection, Department(), category, CheckBox1->isChecked());
    QApplication::restoreOverrideCursor();
    // Adds to the list as it stands, without looking for medicines already in it. Tags get one
    // each; a label row takes the whole part of the stock, so 12.9 gives 12.
    for (const QVariantMap& m : rows)
        append(m, tags_ ? 1 : int(std::floor(m.value(QStringLiteral("SL")).toDouble())));
    shown();
    // Moves to the first row, which need not be one of the new ones.
    if (SQL_TMDY.count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, codeColumn()));
}

void TPrintListForm::btReferenceClick()
{
    // The stock-in line chooser ticks the chosen lines of its document (RKD_MX.FLAG).
    if (!Pickers::Require(QStringLiteral("TFormCX_RKD"), QStringLiteral("采购入库单选择"), this))
        return;
    Pickers::Request request;
    // Cancelling the chooser and choosing no document both end without a change to the list.
    QVariantMap result;
    if (!Pickers::Run(QStringLiteral("TFormCX_RKD"), request, &result))
        return;
    const QString number = result.value(QStringLiteral("ChosenID")).toString();
    if (number.isEmpty())
        return;
    // The same quantities as in the stock extract: one per tag, the whole part of the line's SL
    // for labels.
    for (const QVariantMap& m : printlists::StockInLines(dm_.MainConnection, number))
        append(m, tags_ ? 1 : int(std::floor(m.value(QStringLiteral("SL")).toDouble())));
    shown();
}

// Puts one medicine into the list and makes its row current. Modes from 3 up are scans and may add
// a row; lower modes refill the current row. Modes 1 and 4 take the text as a code, the others
// search for it.
bool TPrintListForm::AddDrug(const QString& text, int mode)
{
    if (text.isEmpty())
        return false;
    int row = currentRow();
    // A scan fills an empty current row, else a new one.
    if (mode >= 3 && (row < 0 || !SQL_TMDY.value(row, QStringLiteral("YPBM")).toString().isEmpty())) {
        row = SQL_TMDY.Append();
        SQL_TMDY.setValue(row, QStringLiteral("XH"), SQL_TMDY.count());
    }
    // The row is passed on even when it is -1, which FillRow turns down.
    const bool filled = FillRow(row, text, mode == 1 || mode == 4);
    // The row goes only if it was newly inserted and is still without a code. The mode is tested
    // before state(row), since row may be -1 in the lower modes but is a real row in a scan.
    if (!filled && mode >= 3 && SQL_TMDY.state(row) == RowSet::State::Inserted &&
        SQL_TMDY.value(row, QStringLiteral("YPBM")).toString().isEmpty())
        SQL_TMDY.Remove(row);  // nothing found: the list stays as it was
    shown();
    // Comes after shown(), so the model already knows an added row; the test covers a row that was
    // just removed.
    if (row < SQL_TMDY.count())
        DBGridEh1->view()->setCurrentIndex(model_->index(row, codeColumn()));
    return filled;
}

void TPrintListForm::Edit_TMReturn()
{
    const QString text = Edit_TM->text().trimmed();
    // Enter in an empty box moves on to the next control, as Tab would.
    if (text.isEmpty()) {
        focusNextChild();
        return;
    }
    // When the text is known as an extra barcode, the medicine's code comes back and is added by
    // code (mode 4). Otherwise the scanned text itself is searched for (mode 3).
    const QString extra = printlists::ExtraBarcodeMedicine(dm_.MainConnection, text);
    if (extra.isEmpty())
        AddDrug(text, 3);
    else
        AddDrug(extra, 4);
    // Cleared whether or not something was found, so the next scan starts in an empty box.
    Edit_TM->clear();
}

void TPrintListForm::closeEvent(QCloseEvent* event)
{
    // Unsaved rows are dropped without a question; the labels' box state is kept.
    if (dm_.IniDefault && !tags_) {
        // A failed write loses just the state of the tick box, so it must not keep the window from
        // closing and is passed over without a message.
        try {
            dm_.IniDefault->WriteBool(QStringLiteral("YPTM"), QStringLiteral("Limit"), CheckBox1->isChecked());
        } catch (const IniError&) {
        }
    }
    TChildForm::closeEvent(event);
}

// FormDM is dereferenced when a window is opened, not at registration, so it has to be set by
// then.
void RegisterPrintLabelWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormPrintTM"), [](QWidget* owner, const QStringList&) { return new TFormPrintTM(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormPrintJQ"), [](QWidget* owner, const QStringList&) { return new TFormPrintJQ(owner, *FormDM); });
}
