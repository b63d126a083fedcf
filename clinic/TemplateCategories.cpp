#include "TemplateCategories.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/DataUtils.h"
#include "docs/Numbering.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace clinic {

const TemplateLibrary& RecordTemplateLibrary()
{
    static const TemplateLibrary library{QStringLiteral("TFormMZ_BLMBLB"), QStringLiteral("病历模板类别"), db::Name("BL_MBFL"),
                                         QStringLiteral("TFormMZ_ChoiceBLMB"), QStringLiteral("<<病历模板>>选择"),
                                         db::Name("BL_MBXX"), QStringLiteral("病历")};
    return library;
}

const TemplateLibrary& PrescriptionTemplateLibrary()
{
    static const TemplateLibrary library{QStringLiteral("TFormMZ_CFMBLB"), QStringLiteral("处方模板类别"), db::Name("CF_MBFL"),
                                         QStringLiteral("TFormMZ_ChoiceCFMB"), QStringLiteral("<<处方模板>>选择"),
                                         db::Name("CF_MBXX"), QStringLiteral("处方")};
    return library;
}

SqlFilter CategoryModeFilter(int mode, const QString& operatorCode)
{
    if (mode == kPersonalMode)
        return {QStringLiteral("mode=:tpl_mode and employee_id=:tpl_owner"),
                {{QStringLiteral("tpl_mode"), kPersonalMode}, {QStringLiteral("tpl_owner"), operatorCode}}};
    return {QStringLiteral("mode=:tpl_mode"), {{QStringLiteral("tpl_mode"), kSharedMode}}};
}

QString CategoryCodeMessage(const QString& parentId, const QString& parentCode, const QString& code)
{
    return IdTreeCodeMessage(kCategoryRoot, parentId, parentCode, code);
}

QString NodeId(const QTreeWidgetItem* item) { return item ? item->data(0, IdTreeIdRole).toString() : QString(); }

int NodeDepth(const QTreeWidgetItem* item)
{
    int depth = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

// ---- the table

CategoryTable::CategoryTable(db::Connection& c, const TemplateLibrary& library)
    : IdTreeTable(c, {library.categoryTable, kCategoryRoot, QStringLiteral("请先删除该类别的下级类别！"), {}, {}})
{
    setMode(kPersonalMode, {});
}

void CategoryTable::setMode(int mode, const QString& operatorCode)
{
    mode_ = mode == kSharedMode ? kSharedMode : kPersonalMode;
    operator_ = operatorCode;
    setFilter(modeFilter());
    QList<QPair<QString, QVariant>> values{{QStringLiteral("mode"), mode_}};
    if (mode_ == kPersonalMode)
        values << qMakePair(QStringLiteral("employee_id"), QVariant(operator_));
    values << qMakePair(QStringLiteral("is_use"), QVariant(1));
    setNewRowValues(values);
}

// ---- the window

namespace {

QPushButton* toolButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TTemplateCategoryForm::TTemplateCategoryForm(QWidget* owner, TFormDM& dm, const TemplateLibrary& library)
    : QDialog(owner ? owner : dm.MainForm.data()), dm_(dm), library_(library), table_(dm.MainConnection, library)
{
    setObjectName(library.categoryClass.mid(1));
    setWindowTitle(library.categoryCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(760, 480);

    auto* top = new QHBoxLayout;
    const struct {
        QPushButton** button;
        const char* name;
        const char* text;
        const char* hint;
    } nav[] = {{&nvFirst, "nvFirst", "|<", "首行"},   {&nvPrior, "nvPrior", "<", "上行"},
               {&nvNext, "nvNext", ">", "下行"},      {&nvLast, "nvLast", ">|", "尾行"},
               {&nvInsert, "nvInsert", "+", "增加"},  {&nvDelete, "nvDelete", "-", "删除"}};
    for (const auto& n : nav) {
        *n.button = toolButton(this, n.name, QString::fromUtf8(n.text));
        (*n.button)->setToolTip(QString::fromUtf8(n.hint));
        (*n.button)->setFixedWidth(32);
        top->addWidget(*n.button);
    }
    tbSave = toolButton(this, "tbSave", QStringLiteral("保存[&S]"));
    tbDC = toolButton(this, "tbDC", QStringLiteral("导出[&O]"));
    tbPrint = toolButton(this, "tbPrint", QStringLiteral("打印[&P]"));
    tbExit = toolButton(this, "tbExit", QStringLiteral("退出[&E]"));
    for (QPushButton* b : {tbSave, tbDC, tbPrint, tbExit})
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
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tv_lb);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 520});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    // The grid over the root's children, shaped once: its columns do not change with the node.
    table_.setMode(kPersonalMode, dm_.OperatorCode);
    table_.open(kCategoryRoot, 0);
    model_ = new RowSetModel(table_.rows(), this);
    DBGridEh1->setModel(model_);
    const QHash<QString, QString> titles{{QStringLiteral("CODE"), QStringLiteral("编码")},
                                         {QStringLiteral("NAME"), QStringLiteral("名称")},
                                         {QStringLiteral("IS_USE"), QStringLiteral("启用")}};
    for (GridColumn& c : DBGridEh1->columns()) {
        c.title = titles.value(c.field.toUpper(), c.field);
        c.visible = titles.contains(c.field.toUpper());
        if (c.field.compare(QLatin1String("is_use"), Qt::CaseInsensitive) == 0) {
            c.tick = true;
            c.checkedValue = QStringLiteral("1");
            c.uncheckedValue = QStringLiteral("0");
        }
    }
    SetFieldDisplayFormats(dm_.MainConnection, *DBGridEh1);
    DBGridEh1->applyColumns();
    DBGridEh1->view()->installEventFilter(this);

    connect(nvFirst, &QPushButton::clicked, this, [this] { setCurrentRow(0); });
    connect(nvPrior, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() - 1); });
    connect(nvNext, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() + 1); });
    connect(nvLast, &QPushButton::clicked, this, [this] { setCurrentRow(table_.rows().count() - 1); });
    connect(nvInsert, &QPushButton::clicked, this, &TTemplateCategoryForm::SQL_ZBAfterInsert);
    connect(nvDelete, &QPushButton::clicked, this, &TTemplateCategoryForm::SQL_ZBBeforeDelete);
    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbDC, &QPushButton::clicked, this, &TTemplateCategoryForm::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TTemplateCategoryForm::tbPrintClick);
    connect(tbExit, &QPushButton::clicked, this, [this] { reject(); });
    connect(RadioButton1, &QRadioButton::clicked, this, &TTemplateCategoryForm::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TTemplateCategoryForm::RadioButton2Click);
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, &TTemplateCategoryForm::tv_lbChange);
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { tv_lbClick(item); });

    RadioButton1->setChecked(true);
    RadioButton1Click();
}

void TTemplateCategoryForm::RadioButton1Click() { modeChosen(kPersonalMode); }

void TTemplateCategoryForm::RadioButton2Click() { modeChosen(kSharedMode); }

void TTemplateCategoryForm::modeChosen(int mode)
{
    DBGridEh1->commitEdit();
    // The grid's edits belong to the mode they were made in: offered for saving before it changes.
    if (table_.hasPendingUpdates() && ConfirmSaveUnsaved(this) && !tbSaveClick()) {
        const QSignalBlocker hold1(RadioButton1), hold2(RadioButton2);
        (table_.mode() == kPersonalMode ? RadioButton1 : RadioButton2)->setChecked(true);
        return;
    }
    {
        const QSignalBlocker hold1(RadioButton1), hold2(RadioButton2);
        (mode == kPersonalMode ? RadioButton1 : RadioButton2)->setChecked(true);
    }
    tbSave->setEnabled(mode == kPersonalMode || dm_.IsAdmin());
    table_.setMode(mode, dm_.OperatorCode);
    ReloadTree();
}

void TTemplateCategoryForm::ReloadTree()
{
    switching_ = true;
    BuildIdTree(dm_.MainConnection, tv_lb, kCategoryRoot, library_.categoryCaption, kCategoryRoot,
                library_.categoryTable.text(), false, false, table_.modeFilter());
    switching_ = false;
    listNode(tv_lb->currentItem());
}

void TTemplateCategoryForm::listNode(QTreeWidgetItem* item)
{
    if (!item)
        return;
    {
        const WaitCursor wait;
        table_.open(NodeId(item), NodeDepth(item));
    }
    model_->refresh();
    if (table_.rows().count() > 0)
        setCurrentRow(0);
}

void TTemplateCategoryForm::tv_lbChange(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (switching_ || !current || tv_lb->property("Tag").toInt() == 1)
        return;
    DBGridEh1->commitEdit();
    current = LeaveIdTreeNode(this, tv_lb, current, previous, table_.hasPendingUpdates(), table_.parentId(),
                              [this] { return tbSaveClick(); }, switching_);
    if (current)
        listNode(current);
}

void TTemplateCategoryForm::tv_lbClick(QTreeWidgetItem* item)
{
    if (!item || item != tv_lb->currentItem() || item->childCount() > 0)
        return;
    LoadIdTreeChildren(dm_.MainConnection, tv_lb, NodeId(item), library_.categoryTable.text(), true, table_.modeFilter());
}

QTreeWidgetItem* TTemplateCategoryForm::findNode(const QString& id) const { return FindIdTreeNode(tv_lb, id); }

void TTemplateCategoryForm::reloadChildren()
{
    QTreeWidgetItem* node = findNode(table_.parentId());
    if (!node)
        return;
    switching_ = true;
    qDeleteAll(node->takeChildren());
    // The root lists every top-level category, as the tree was built; below it those in use.
    LoadIdTreeLevel(dm_.MainConnection, tv_lb, node, NodeId(node), library_.categoryTable.text(), false,
                    node->parent() != nullptr, table_.modeFilter());
    node->setExpanded(true);
    switching_ = false;
}

bool TTemplateCategoryForm::tbSaveClick()
{
    if (!tbSave->isEnabled())
        return false;
    DBGridEh1->commitEdit();
    RowSet& rows = table_.rows();
    const int position = currentRow();
    const quint64 serial = position >= 0 ? rows.rowSerial(position) : 0;
    const CategoryTable::SaveResult result = table_.save();
    model_->refresh();
    if (!result.saved) {
        if (result.row >= 0) {
            setCurrentRow(result.row);
            ShowMessageInfo(this, result.message);
        } else {
            setCurrentRow(position);
            ShowSaveFailed(this, result.reason);
        }
        return false;
    }
    for (int r = 0; r < rows.count(); ++r)
        if (rows.rowSerial(r) == serial)
            setCurrentRow(r);
    reloadChildren();
    ShowSaveSucceeded(this);
    return true;
}

void TTemplateCategoryForm::SQL_ZBAfterInsert()
{
    DBGridEh1->commitEdit();
    const int row = table_.addRow();
    model_->refresh();
    setCurrentRow(row);
    const int code = DBGridEh1->columnOf(QStringLiteral("code"));
    if (code >= 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(row, code));
    DBGridEh1->view()->setFocus();
}

void TTemplateCategoryForm::SQL_ZBBeforeDelete()
{
    DBGridEh1->commitEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    QString refusal;
    if (!table_.removeRow(row, refusal)) {
        if (!refusal.isEmpty())
            ShowWarningBox(this, refusal);
        return;
    }
    model_->refresh();
    setCurrentRow(row);
}

void TTemplateCategoryForm::tbDCClick()
{
    ExcelExportOptions options;
    options.Title = windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *model_, options);
}

void TTemplateCategoryForm::tbPrintClick()
{
    TablePrintOptions options;
    options.Title = windowTitle();
    options.PaperSize = 9;
    PrintPreviewDataSet(this, options, *DBGridEh1);
}

int TTemplateCategoryForm::currentRow() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 && row < table_.rows().count() ? row : (table_.rows().count() > 0 ? 0 : -1);
}

void TTemplateCategoryForm::setCurrentRow(int row)
{
    const int n = table_.rows().count();
    if (n == 0)
        return;
    row = std::clamp(row, 0, n - 1);
    int column = DBGridEh1->view()->currentIndex().column();
    if (column < 0)
        column = std::max(0, DBGridEh1->columnOf(QStringLiteral("code")));
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
}

void TTemplateCategoryForm::reject()
{
    DBGridEh1->commitEdit();
    if (table_.hasPendingUpdates() && !ConfirmExitUnsaved(this))
        return;
    table_.rows().Close();
    QDialog::reject();
}

void TTemplateCategoryForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

bool TTemplateCategoryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            DBGridEh1->moveToNextCell();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RegisterTemplateCategoryWindows()
{
    for (const TemplateLibrary* library : {&RecordTemplateLibrary(), &PrescriptionTemplateLibrary()})
        WindowRegistry::Register(library->categoryClass, [library](QWidget* owner, const QStringList&) -> QWidget* {
            return new TTemplateCategoryForm(owner, *FormDM, *library);
        });
}

}  // namespace clinic
