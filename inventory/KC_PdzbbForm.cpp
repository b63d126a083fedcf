/*
 * Edits the count list of one department's warehouse in a grid laid over the rows of a
 * PreparationList and saves it on request. Codes arrive by typing, from the picker, by barcode,
 * from a sheet or from a device file; the list fills the lines, then the window refreshes the
 * model and moves the selection. The quantity box corrects whichever line is current, so a scan
 * has to leave its line selected. Keys and focus changes are handled in eventFilter, which is
 * installed on the whole application.
 */
#include "KC_PdzbbForm.h"
#include "FormHelpers.h"

#include "PreparationList.h"

#include "base/Prompter.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace inventory {

namespace {

using namespace helpers;

}  // namespace

// The caller owns the window through the returned pointer, but owner is also its Qt parent and
// deletes its children. Let the pointer go before owner is destroyed, or the window is deleted
// twice.
std::unique_ptr<TFormKC_Pdzbb> TFormKC_Pdzbb::CreateFor(QWidget* owner, TFormDM& dm, const QString& deptCode,
                                                        const QString& deptName, const QString& warehouseCode,
                                                        const QString& warehouseName)
{
    return std::make_unique<TFormKC_Pdzbb>(owner, dm, deptCode, deptName, warehouseCode, warehouseName);
}

// Builds the list first, then the controls, then the grid over the list's rows. The key filter and
// the starting focus come last, when the controls they use exist. The codes are kept for later
// calls; the two names only go into the title.
TFormKC_Pdzbb::TFormKC_Pdzbb(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& deptName,
                             const QString& warehouseCode, const QString& warehouseName)
    : QDialog(owner), dm_(dm), dept_(deptCode), warehouse_(warehouseCode),
      list_(std::make_unique<PreparationList>(dm, deptCode, warehouseCode))
{
    setObjectName(QStringLiteral("FormKC_Pdzbb"));
    setWindowTitle(QStringLiteral("登记盘点准备表") + QStringLiteral("  [ 部门：") + deptName +
                   QStringLiteral(" ] [ 仓库：") + warehouseName + QStringLiteral(" ]"));
    // Opened before the model wraps the rows and before the column numbers are looked up below.
    list_->Open();

    toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [this](const char* name, const char* caption, void (TFormKC_Pdzbb::*slot)()) {
        QAction* a = toolbar->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    tbSave = action("tbSave", "保存[&S]", &TFormKC_Pdzbb::tbSaveClick);
    tbImport = action("tbImport", "导入[&I]", &TFormKC_Pdzbb::tbImportClick);
    tbExport = action("tbExport", "导出[&O]", &TFormKC_Pdzbb::tbExportClick);
    tbPrint = action("tbPrint", "打印[&P]", &TFormKC_Pdzbb::tbPrintClick);
    tbHotKey = action("tbHotKey", "热键[&H]", &TFormKC_Pdzbb::tbHotKeyClick);
    // Leaving goes through close(), so closeEvent can still ask about unsaved lines.
    tbExit = toolbar->addAction(QStringLiteral("退出[&E]"));
    tbExit->setObjectName(QStringLiteral("tbExit"));
    connect(tbExit, &QAction::triggered, this, &QDialog::close);

    Edit_TM = new QLineEdit(this);
    Edit_TM->setObjectName(QStringLiteral("Edit_TM"));
    Edit_SL = new QLineEdit(QStringLiteral("1"), this);
    Edit_SL->setObjectName(QStringLiteral("Edit_SL"));
    Edit_SL->setMaximumWidth(80);
    btClear = new QPushButton(QStringLiteral("清空盘点准备表(&C)"), this);
    btClear->setObjectName(QStringLiteral("btClear"));
    btDevice = new QPushButton(QStringLiteral("导入盘点机数据(&I)"), this);
    btDevice->setObjectName(QStringLiteral("btDevice"));
    btMissed = new QPushButton(QStringLiteral("查看漏盘药品(&L)"), this);
    btMissed->setObjectName(QStringLiteral("btMissed"));
    // Push buttons in a QDialog are auto-default, so Enter in a text box could click one of them.
    // Here Enter has to scan a barcode or move the focus.
    for (QPushButton* b : {btClear, btDevice, btMissed})
        b->setAutoDefault(false);
    connect(btClear, &QPushButton::clicked, this, &TFormKC_Pdzbb::btClearClick);
    connect(btDevice, &QPushButton::clicked, this, &TFormKC_Pdzbb::btDeviceClick);
    connect(btMissed, &QPushButton::clicked, this, &TFormKC_Pdzbb::btMissedClick);
    // The box gets the filter directly as well as through the application, so its focus events
    // reach eventFilter twice. Edit_SLExit is written so that the second pass changes nothing.
    Edit_SL->installEventFilter(this);

    model_ = new RowSetModel(list_->rows(), this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    DBGridEh1->setToolTip(QStringLiteral("Ctrl+Enter 选择药品 ； 双击－显示图例、库存"));
    struct Col {
        const char* field;
        const char* title;
        int width;
        bool editable;
    };
    const Col layout[] = {
        {"NB", "序号", 36, false},      {"YPBM", "药品编码", 80, true}, {"YPTM", "药品条码", 100, false},
        {"YPMC", "药品名称", 150, false}, {"YPGG", "规格", 70, false},  {"JXMC", "剂型", 50, false},
        {"CDMC", "产地", 60, false},      {"SCCJ", "生产厂家", 120, false}, {"JLDW", "单位", 40, false},
        {"SPSL", "实盘数量", 70, true},   {"HWBH", "货位编号", 70, false},
    };
    // The list's columns come in the order shown; those not listed stay hidden.
    for (GridColumn& g : DBGridEh1->columns()) {
        // Hidden and read-only is the starting state; a column is shown only when the layout names
        // it, and only YPBM and SPSL accept typing. A field added to the list stays invisible
        // until it gets an entry in the layout.
        g.visible = false;
        g.readOnly = true;
        for (const Col& c : layout) {
            if (g.field.compare(QLatin1String(c.field), Qt::CaseInsensitive) != 0)
                continue;
            g.title = QString::fromUtf8(c.title);
            g.width = c.width;
            g.visible = true;
            g.readOnly = !c.editable;
            if (c.editable)
                g.titleColor = Qt::blue;
            if (g.field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
                g.ellipsis = true;
            // Two decimals, the same limit that beforeEdit and the quantity box check.
            if (g.field.compare(QLatin1String("SPSL"), Qt::CaseInsensitive) == 0)
                g.decimals = 2;
        }
    }
    DBGridEh1->applyColumns();
    // Looked up once and captured by value, so the order of the list's columns must not change
    // while the window lives.
    const int codeColumn = list_->rows().columnIndex(QStringLiteral("YPBM"));
    const int countColumn = list_->rows().columnIndex(QStringLiteral("SPSL"));
    // Returning false keeps the typed value out of the cell. A code is handed to typedCode, which
    // has the list fill the whole line instead.
    model_->beforeEdit = [this, codeColumn, countColumn](int row, int column, const QVariant& value) {
        if (column == codeColumn) {
            // The typed text names the medicine; it is never stored itself.
            typedCode(row, value.toString());
            return false;
        }
        // ValidateDecimalText returns true when it refuses the text, hence the negation.
        if (column == countColumn)
            return !ValidateDecimalText(this, NumericFieldInfo{QStringLiteral("实盘数量"), 2}, value.toString().trimmed(),
                                        QStringLiteral("实盘数量"));
        return true;
    };
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int, const QString&) { PickMedicines(); });
    // The row is checked against the list because it comes from the view's index, not from the
    // list itself.
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && index.row() < list_->rows().count())
            ShowDrugPicture(this, text(list_->rows().value(index.row(), QStringLiteral("YPBM"))), dept_);
    });

    navigator = new QToolBar(this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    const auto nav = [this](const char* name, const char* caption, std::function<void()> act) {
        QAction* a = navigator->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, std::move(act));
    };
    // The moves need no check for an empty list: with no rows the target is either 0 or -1, and
    // setCurrentRow ignores both.
    nav("navFirst", "首行", [this] { setCurrentRow(0); });
    nav("navPrior", "上行", [this] { setCurrentRow(std::max(0, currentRow() - 1)); });
    nav("navNext", "下行", [this] { setCurrentRow(std::min(list_->rows().count() - 1, currentRow() + 1)); });
    nav("navLast", "尾行", [this] { setCurrentRow(list_->rows().count() - 1); });
    nav("navInsert", "增加", [this] {
        // With no current row the insert position is the row count, which puts the new line at the
        // end. The code cell is then selected, ready for typing.
        const int row = list_->InsertRow(currentRow() < 0 ? list_->rows().count() : currentRow());
        refresh();
        setCurrentRow(row, QStringLiteral("YPBM"));
    });
    nav("navDelete", "删除", [this] {
        const int row = currentRow();
        if (row >= 0 && row < list_->rows().count()) {
            list_->rows().Remove(row);
            refresh();
        }
    });

    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("药品条码："), this));
    panel->addWidget(Edit_TM, 2);
    panel->addWidget(new QLabel(QStringLiteral("数量："), this));
    panel->addWidget(Edit_SL);
    panel->addWidget(btClear);
    panel->addWidget(btDevice);
    panel->addWidget(btMissed);
    panel->addStretch();
    auto* box = new QVBoxLayout(this);
    box->addWidget(toolbar);
    box->addLayout(panel);
    box->addWidget(navigator);
    box->addWidget(DBGridEh1, 1);
    resize(900, 560);
    // The window sees the keys before its controls do.
    qApp->installEventFilter(this);
    focusCode();
}

// The application outlives the window, so the filter is taken out before the list and the controls
// go.
TFormKC_Pdzbb::~TFormKC_Pdzbb() { qApp->removeEventFilter(this); }

// Gives -1 when nothing is selected, and also when the view still points past the end after rows
// were removed. Callers test for a negative row before they use it.
int TFormKC_Pdzbb::currentRow() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    return row < list_->rows().count() ? row : -1;
}

// Moves the selection to a row, and to the given field if there is one; otherwise the column
// stays. A row outside the list is ignored, so callers may pass -1 or a number computed from an
// empty list.
void TFormKC_Pdzbb::setCurrentRow(int row, const QString& field)
{
    if (row < 0 || row >= list_->rows().count())
        return;
    int column = DBGridEh1->view()->currentIndex().column();
    if (!field.isEmpty())
        column = list_->rows().columnIndex(field);
    // Without a current cell the column is -1; the first column is taken then.
    DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, column)));
}

// Shows the list's changes and puts the selection back on the same row number. The row is read
// first, so the selection survives a model refresh that drops it. After a line is deleted from the
// middle, the one that followed it becomes current.
void TFormKC_Pdzbb::refresh()
{
    const int row = currentRow();
    model_->refresh();
    if (row >= 0)
        setCurrentRow(std::min(row, list_->rows().count() - 1));
}

// Puts the focus in the grid on the code cell of the current line, or of the first line when none
// is current. An empty list only gets the focus.
void TFormKC_Pdzbb::focusCode()
{
    DBGridEh1->view()->setFocus();
    if (list_->rows().count() > 0)
        setCurrentRow(std::max(0, currentRow()), QStringLiteral("YPBM"));
}

// Runs while the grid's own edit is being refused, so the line changes only through SetDrug. When
// several medicines match, the callback lets the user choose one. Blank text leaves the line as it
// was.
void TFormKC_Pdzbb::typedCode(int row, const QString& code)
{
    if (code.trimmed().isEmpty())
        return;
    const PreparationList::Fill f = list_->SetDrug(code, PreparationList::Typed, row, [this](RowSet& m, int& r) {
        return PickFromDrugMatches(dm_, m, QString(), r);
    });
    if (f == PreparationList::Fill::Filled) {
        refresh();
        setCurrentRow(row);
        return;
    }
    // Any other unfilled result returns to the code cell without a message.
    if (f == PreparationList::Fill::NotFound)
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
    setCurrentRow(row, QStringLiteral("YPBM"));
}

void TFormKC_Pdzbb::PickMedicines()
{
    QStringList params{QString(), QString()};
    if (!PickDrug(params))
        return;
    int row = currentRow();
    bool first = true;
    for (const QString& code : std::as_const(params)) {
        // The parameters start as two empty strings, so blank entries are passed over and do not
        // use up the current line.
        if (code.trimmed().isEmpty())
            continue;
        if (!first || row < 0)
            row = list_->AppendRow();
        first = false;
        // No chooser is passed, unlike for a typed code. A code that is not found is reported and
        // the loop goes on with the next.
        if (list_->SetDrug(code, PreparationList::Picked, row, {}) == PreparationList::Fill::NotFound)
            MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
    }
    refresh();
    setCurrentRow(row);
}

// Hands the barcode to the list and selects the line it filled, because the quantity box corrects
// the current line. With an empty box, Enter just moves on to the next control.
void TFormKC_Pdzbb::Edit_TMEnter()
{
    const QString barcode = Edit_TM->text().trimmed();
    if (barcode.isEmpty()) {
        FocusNextControl(this, Edit_TM);
        return;
    }
    int row = currentRow();
    const PreparationList::Fill f =
        list_->Scan(barcode, row, [this](RowSet& m, int& r) { return PickFromDrugMatches(dm_, m, QString(), r); });
    if (f == PreparationList::Fill::NotFound)
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
    if (f == PreparationList::Fill::Filled) {
        refresh();
        setCurrentRow(row);
    }
    // Reset whatever the result, so the next scan starts with an empty barcode and a quantity of
    // 1.
    Edit_SL->setText(QStringLiteral("1"));
    Edit_TM->clear();
}

// Remembers the number that the line's count already includes, so that leaving can replace it
// instead of adding to it. Text that is not a number counts as 0.
void TFormKC_Pdzbb::Edit_SLEnter()
{
    bool ok = false;
    const double n = Edit_SL->text().trimmed().toDouble(&ok);
    enteredQuantity_ = ok ? n : 0;
}

// Replaces the remembered quantity in the current line's count with the typed one. If the count is
// 5 after a scan and the box goes from 1 to 12, the line becomes 5 - 1 + 12 = 16. Without a
// current line nothing is corrected and the result is still true.
bool TFormKC_Pdzbb::Edit_SLExit()
{
    const int row = currentRow();
    if (row < 0 || correcting_)
        return true;
    // A message box takes the focus from the box: that is no second leaving.
    correcting_ = true;
    // Cleared on every way out, including the refusal below; otherwise later corrections would be
    // skipped.
    const auto done = qScopeGuard([this] { correcting_ = false; });
    bool ok = false;
    double typed = Edit_SL->text().trimmed().toDouble(&ok);
    if (!ok)
        typed = 0;
    const double now = list_->rows().value(row, QStringLiteral("SPSL")).toDouble() - enteredQuantity_ + typed;
    // The check is made on the resulting count, not on the typed number alone.
    if (ValidateDecimalText(this, NumericFieldInfo{QStringLiteral("数量"), 2}, FloatToGeneralText(now),
                            QStringLiteral("数量"))) {
        Edit_SL->setText(FloatToGeneralText(enteredQuantity_));
        Edit_SL->setFocus();
        return false;
    }
    list_->rows().setValue(row, QStringLiteral("SPSL"), now);
    // Needed because the focus event arrives twice: the second pass computes 16 - 12 + 12 and
    // leaves 16. With the old 1 still remembered it would give 27.
    enteredQuantity_ = typed;
    refresh();
    Edit_TM->setFocus();
    return true;
}

// Commits the open cell first, so a number still being typed is saved too. An exception from Save
// becomes a message, shown only after the grid has been refreshed and its row restored.
void TFormKC_Pdzbb::tbSaveClick()
{
    DBGridEh1->commitEdit();
    const int row = currentRow();
    QString failure;
    try {
        list_->Save();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    model_->refresh();
    setCurrentRow(std::min(row, list_->rows().count() - 1));
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kHint, mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

// An unchanged row count is taken as nothing imported, which covers a cancelled import. Otherwise
// the list completes the new rows before the grid shows them.
void TFormKC_Pdzbb::tbImportClick()
{
    const int before = list_->rows().count();
    ImportSheetRows(this, *DBGridEh1, QStringLiteral("KC_Pdzbb"));
    if (list_->rows().count() == before)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list_->CompleteImportedRows();
    QApplication::restoreOverrideCursor();
    model_->refresh();
    setCurrentRow(0);
}

void TFormKC_Pdzbb::tbExportClick()
{
    ExcelExportOptions o;
    o.Title = QStringLiteral("盘点准备表");
    o.TitleFontName = QStringLiteral("黑体");
    o.TitleFontSize = 18;
    // Only the columns visible in the grid are exported.
    o.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *model_, o);
}

void TFormKC_Pdzbb::tbPrintClick()
{
    TablePrintOptions o;
    o.Title = QStringLiteral("盘点准备表");
    // The date printed is the session's, not the computer's clock.
    o.FooterText = QStringLiteral("制表日期：") + QLocale().toString(dm_.SessionDate, QLocale::ShortFormat);
    o.PaperSize = 9;
    o.TitleAlign = 1;
    PrintPreviewDataSet(this, o, *DBGridEh1);
}

void TFormKC_Pdzbb::tbHotKeyClick()
{
    MsgBox(this, QStringLiteral("F1-输入焦点定位[药品编码] F2-输入焦点定位[药品条码] F3-选择药品 F4-搜索药品"),
           QStringLiteral("[热键]提示："), mb::IconInformation);
}

// No is the default button, so a stray Enter does not empty the list.
void TFormKC_Pdzbb::btClearClick()
{
    if (MsgBox(this, QStringLiteral("您确信要清空盘点准备表吗?"), kHint,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    list_->Clear();
    model_->refresh();
}

// Only chooses the file; the reading is separate, so ImportDeviceFile can also be called with a
// known path.
void TFormKC_Pdzbb::btDeviceClick()
{
    QFileDialog dialog(this, QStringLiteral("选择盘点机文件"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Excel files (*.xlsx)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ImportDeviceFile(dialog.selectedFiles().constFirst());
}

// Reading can end badly in three ways: an exception, a result marked unread with its reason, or a
// barcode without a medicine. They are tested in that order and at most one message appears. The
// grid is refreshed in all cases, so it shows whatever the list holds afterwards.
void TFormKC_Pdzbb::ImportDeviceFile(const QString& fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PreparationList::DeviceRead r;
    QString failure;
    try {
        r = list_->ReadDeviceFile(fileName);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Restored before any message box, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    model_->refresh();
    setCurrentRow(0);
    if (!failure.isEmpty())
        MsgBoxWithReason(this, QStringLiteral("导入盘点机数据失败！"), failure, kHint, mb::IconWarning);
    else if (!r.read)
        MsgBoxWithReason(this, QStringLiteral("无法读取盘点机文件！"), r.error, kHint, mb::IconWarning);
    else if (!r.unknownBarcode.isEmpty())
        MsgBox(this, QStringLiteral("该条码(") + r.unknownBarcode + QStringLiteral(")无符合条件的药品与之对应！"), kHint,
               mb::IconWarning);
}

void TFormKC_Pdzbb::btMissedClick()
{
    if (WindowRegistry::Require(QStringLiteral("TFormKC_LPMX1"), QStringLiteral("漏盘药品明细表"), this))
        WindowRegistry::RunModal(QStringLiteral("TFormKC_LPMX1"), this, {dept_, warehouse_});
}

// The open cell is committed first, so that a value still being typed counts as a pending change.
// Unless the user answers yes, the event is ignored and the window stays open.
void TFormKC_Pdzbb::closeEvent(QCloseEvent* event)
{
    DBGridEh1->commitEdit();
    if (list_->rows().HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        event->ignore();
        return;
    }
    event->accept();
}

// Sees the events of the whole application, so it must pass on whatever is not meant for this
// window. Returning true swallows a key before its control gets it.
bool TFormKC_Pdzbb::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_SL) {
        if (event->type() == QEvent::FocusIn)
            Edit_SLEnter();
        else if (event->type() == QEvent::FocusOut && Edit_SL->isVisible())
            Edit_SLExit();
    }
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys typed in a message box or a picker opened from here belong to another window and pass
    // through.
    if (!w || w->window() != this)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_F1:
        focusCode();
        return true;
    case Qt::Key_F2:
        Edit_TM->setFocus();
        return true;
    case Qt::Key_F3:
        focusCode();
        PickMedicines();
        return true;
    case Qt::Key_F4:
        SearchDrug(this, *DBGridEh1, 0);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Tested before the barcode box, so Ctrl+Enter opens the picker there too instead of
        // scanning.
        if (key->modifiers() & Qt::ControlModifier) {
            PickMedicines();
            return true;
        }
        if (w == Edit_TM) {
            Edit_TMEnter();
            return true;
        }
        return EnterToNextControl(this, w, key->key(), 0);
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace inventory
