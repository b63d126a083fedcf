#include "YB_CodeTableForms.h"

#include "docs/DataUtils.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nation {

namespace {

const QString kDivisions = QStringLiteral("BM_XZQH");
const QString kDivisionCaption = QStringLiteral("医保行政区划");
const QString kMedicalTypeCaption = QStringLiteral("医保医疗类别");
const QString kClearingCaption = QStringLiteral("医保清算机构");

int depthOf(const QTreeWidgetItem* item)
{
    int depth = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

QString idOf(const QTreeWidgetItem* item) { return item ? item->data(0, IdTreeIdRole).toString() : QString(); }

// An integer flag column (1/0) as a tick box.
void tickNumeric(DataGrid& grid, const QString& field)
{
    const int i = grid.columnOf(field);
    if (i < 0)
        return;
    GridColumn& c = grid.columns()[i];
    c.tick = true;
    c.checkedValue = QStringLiteral("1");
    c.uncheckedValue = QStringLiteral("0");
}

masterdata::CodeTableDescription flatDescription(const db::Name& table, const QString& caption, const char* component)
{
    masterdata::CodeTableDescription d;
    d.kind = masterdata::CodeTableKind::Flat;
    d.table = table;
    d.caption = caption;
    d.componentName = QString::fromLatin1(component);
    d.required = {{QStringLiteral("BM"), QStringLiteral("编码")}};
    d.requiredMessage = QStringLiteral("请先选择[%1]");
    d.checkCaption = QStringLiteral("提示信息");
    d.failureInErrorBox = true;
    return d;
}

// A new row's code is the user's to type: no code is proposed.
masterdata::CodeTableHooks flatHooks()
{
    masterdata::CodeTableHooks h;
    h.afterInsert = [](RowSet& rows, int row, int) { rows.setValue(row, QStringLiteral("BM"), QVariant()); };
    return h;
}

masterdata::CodeTableLook flatLook()
{
    masterdata::CodeTableLook l;
    l.asTab = false;
    return l;
}

// The clearing institutions' grid shows the local flag (1/0) as a tick box.
class ClearingFrame : public masterdata::TCodeTableForm {
public:
    ClearingFrame(QWidget* parent, TFormDM& dm)
        : TCodeTableForm(parent, dm, ClearingInstitutionDescription(), flatLook(), flatHooks())
    {
    }

protected:
    void layoutChanged() override
    {
        tickNumeric(*DBGridEh1, QStringLiteral("BD"));
        DBGridEh1->applyColumns();
    }
};

}  // namespace

masterdata::CodeTableDescription MedicalTypeDescription()
{
    return flatDescription(db::Name("BM_YLLB"), kMedicalTypeCaption, "FormYB_YLLB");
}

masterdata::CodeTableDescription ClearingInstitutionDescription()
{
    masterdata::CodeTableDescription d = flatDescription(db::Name("BM_QSJG"), kClearingCaption, "FormYB_QSJG");
    d.defaults = {{QStringLiteral("BD"), 1}};
    // A duplicate code is the table key's to refuse, at the save.
    d.typedCodeUnique = false;
    return d;
}

QWidget* ShowXZQH(QWidget* owner)
{
    for (QWidget* w : FormDM->ChildWindows())
        if (auto* open = qobject_cast<TFormYB_XZQH*>(w)) {
            open->show();
            FormDM->ActivateChildTab(open);
            return open;
        }
    auto* w = new TFormYB_XZQH(owner, *FormDM);
    w->show();
    FormDM->ActivateChildTab(w);
    return w;
}

}  // namespace nation

// ---- division window

TFormYB_XZQH::TFormYB_XZQH(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormYB_XZQH"), nation::kDivisionCaption), dm_(dm), table_(dm.MainConnection)
{
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbDC = new QPushButton(QStringLiteral("导出[&O]"), this);
    tbPrint = new QPushButton(QStringLiteral("打印[&P]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    auto* toolbar = new QHBoxLayout;
    for (auto* b : {tbSave, tbDC, tbPrint, tbExit})
        toolbar->addWidget(b);
    toolbar->addStretch();

    const struct {
        QPushButton** button;
        const char* text;
        const char* hint;
    } nav[] = {{&nvFirst, "|<", "首行"}, {&nvPrior, "<", "上行"},   {&nvNext, ">", "下行"},
               {&nvLast, ">|", "尾行"},  {&nvInsert, "+", "增加"}, {&nvDelete, "-", "删除"}};
    auto* navigator = new QHBoxLayout;
    for (const auto& n : nav) {
        *n.button = new QPushButton(QString::fromUtf8(n.text), this);
        (*n.button)->setToolTip(QString::fromUtf8(n.hint));
        (*n.button)->setFixedWidth(32);
        navigator->addWidget(*n.button);
    }
    navigator->addStretch();

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    DBGridEh1 = new DataGrid(this);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(navigator);
    rightLayout->addWidget(DBGridEh1, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tv_lb);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 760});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(split, 1);

    for (auto* b : {tbSave, tbDC, tbPrint, tbExit, nvFirst, nvPrior, nvNext, nvLast, nvInsert, nvDelete})
        b->setAutoDefault(false);
    connect(tbSave, &QPushButton::clicked, this, &TFormYB_XZQH::tbSaveClick);
    connect(tbDC, &QPushButton::clicked, this, &TFormYB_XZQH::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TFormYB_XZQH::tbPrintClick);
    connect(tbExit, &QPushButton::clicked, this, &TFormYB_XZQH::tbExitClick);
    connect(nvFirst, &QPushButton::clicked, this, [this] { setCurrentRow(0); });
    connect(nvPrior, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() - 1); });
    connect(nvNext, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() + 1); });
    connect(nvLast, &QPushButton::clicked, this, [this] { setCurrentRow(table_.rows().count() - 1); });
    connect(nvInsert, &QPushButton::clicked, this, &TFormYB_XZQH::SQL_ZBAfterInsert);
    connect(nvDelete, &QPushButton::clicked, this, &TFormYB_XZQH::SQL_ZBBeforeDelete);

    // The grid over the root's children, shaped once: its columns do not change with the node.
    table_.open(nation::kDivisionRoot, 0);
    model_ = new RowSetModel(table_.rows(), this);
    DBGridEh1->setModel(model_);
    const QHash<QString, QString> titles{{QStringLiteral("CODE"), QStringLiteral("编码")},
                                         {QStringLiteral("NAME"), QStringLiteral("名称")},
                                         {QStringLiteral("IS_LOCAL"), QStringLiteral("本地")},
                                         {QStringLiteral("IS_USE"), QStringLiteral("启用")}};
    for (GridColumn& c : DBGridEh1->columns()) {
        c.title = titles.value(c.field.toUpper(), c.field);
        c.visible = titles.contains(c.field.toUpper());
    }
    SetFieldDisplayFormats(dm_.MainConnection, *DBGridEh1);
    nation::tickNumeric(*DBGridEh1, QStringLiteral("is_local"));
    nation::tickNumeric(*DBGridEh1, QStringLiteral("is_use"));
    DBGridEh1->applyColumns();
    DBGridEh1->view()->installEventFilter(this);

    connect(tv_lb, &QTreeWidget::currentItemChanged, this, &TFormYB_XZQH::tv_lbChange);
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { tv_lbClick(item); });
    buildTree();
}

void TFormYB_XZQH::buildTree()
{
    switching_ = true;
    // Every top-level division, in use or not; lower levels only in use, read as they are opened.
    BuildIdTree(dm_.MainConnection, tv_lb, nation::kDivisionRoot, QStringLiteral("行政区划"), nation::kDivisionRoot,
                nation::kDivisions, false, false);
    switching_ = false;
    listNode(tv_lb->currentItem());
}

void TFormYB_XZQH::listNode(QTreeWidgetItem* item)
{
    if (!item)
        return;
    {
        const WaitCursor wait;
        table_.open(nation::idOf(item), nation::depthOf(item));
    }
    model_->refresh();
    if (table_.rows().count() > 0)
        setCurrentRow(0);
}

void TFormYB_XZQH::tv_lbChange(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (switching_ || !current || tv_lb->property("Tag").toInt() == 1)
        return;
    current = LeaveIdTreeNode(this, tv_lb, current, previous, table_.hasPendingUpdates(), table_.parentId(),
                              [this] { return tbSaveClick(); }, switching_);
    if (current)
        listNode(current);
}

void TFormYB_XZQH::tv_lbClick(QTreeWidgetItem* item)
{
    if (!item || item != tv_lb->currentItem() || item->childCount() > 0)
        return;
    LoadIdTreeChildren(dm_.MainConnection, tv_lb, nation::idOf(item), nation::kDivisions, true);
}

QTreeWidgetItem* TFormYB_XZQH::findNode(const QString& id) const { return FindIdTreeNode(tv_lb, id); }

void TFormYB_XZQH::reloadChildren()
{
    // The node whose children were saved: when leaving it, the tree's current node is another.
    QTreeWidgetItem* node = findNode(table_.parentId());
    if (!node)
        return;
    switching_ = true;
    qDeleteAll(node->takeChildren());
    // The root lists every top-level division, as the tree was built; below it those in use.
    LoadIdTreeLevel(dm_.MainConnection, tv_lb, node, nation::idOf(node), nation::kDivisions, false, node->parent() != nullptr);
    node->setExpanded(true);
    switching_ = false;
}

bool TFormYB_XZQH::tbSaveClick()
{
    DBGridEh1->commitEdit();
    RowSet& rows = table_.rows();
    const int position = currentRow();
    const quint64 serial = position >= 0 ? rows.rowSerial(position) : 0;
    const nation::DivisionTable::SaveResult result = table_.save();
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
    Q_EMIT dm_.TableChanged(nation::kDivisions);
    ShowSaveSucceeded(this);
    return true;
}

void TFormYB_XZQH::SQL_ZBAfterInsert()
{
    const int row = table_.addRow();
    model_->refresh();
    setCurrentRow(row);
    DBGridEh1->view()->setFocus();
}

void TFormYB_XZQH::SQL_ZBBeforeDelete()
{
    const int row = currentRow();
    if (row < 0)
        return;
    PendingMessage refusal;
    if (!table_.removeRow(row, refusal)) {
        MsgBox(this, refusal);
        return;
    }
    model_->refresh();
    setCurrentRow(row);
}

void TFormYB_XZQH::tbDCClick() { masterdata::ExportGridToExcel(this, *DBGridEh1, windowTitle()); }

void TFormYB_XZQH::tbPrintClick()
{
    TablePrintOptions options;
    options.Title = windowTitle();
    options.PaperSize = 9;
    PrintPreviewDataSet(this, options, *DBGridEh1);
}

int TFormYB_XZQH::currentRow() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 ? row : (table_.rows().count() > 0 ? 0 : -1);
}

void TFormYB_XZQH::setCurrentRow(int row)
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

void TFormYB_XZQH::closeEvent(QCloseEvent* event)
{
    DBGridEh1->commitEdit();
    if (table_.hasPendingUpdates() && !ConfirmExitUnsaved(this)) {
        event->ignore();
        return;
    }
    table_.rows().Close();
    TChildForm::closeEvent(event);
}

void TFormYB_XZQH::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TChildForm::keyPressEvent(event);
}

bool TFormYB_XZQH::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            DBGridEh1->moveToNextCell();
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

// ---- code-list dialogs

TFormYB_YLLB::TFormYB_YLLB(QWidget* owner, TFormDM& dm)
    : TCodeTableDialog(owner, QStringLiteral("FormYB_YLLB"), nation::kMedicalTypeCaption, [&dm](QWidget* parent) {
          return new masterdata::TCodeTableForm(parent, dm, nation::MedicalTypeDescription(), nation::flatLook(),
                                                nation::flatHooks());
      })
{
}

TFormYB_QSJG::TFormYB_QSJG(QWidget* owner, TFormDM& dm)
    : TCodeTableDialog(owner, QStringLiteral("FormYB_QSJG"), nation::kClearingCaption,
                       [&dm](QWidget* parent) { return new nation::ClearingFrame(parent, dm); })
{
}

void RegisterNationalCodeTableWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormYB_YLLB"),
                             [](QWidget* owner, const QStringList&) { return new TFormYB_YLLB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormYB_QSJG"),
                             [](QWidget* owner, const QStringList&) { return new TFormYB_QSJG(owner, *FormDM); });
    // The one division window: the open one, or a new one.
    const auto divisions = [](QWidget* owner, const QStringList&) { return nation::ShowXZQH(owner); };
    WindowRegistry::Register(QStringLiteral("TFormYB_XZQH"), divisions);
    WindowRegistry::Register(QStringLiteral("TYB_Nation.ShowXZQH"), divisions);
}
