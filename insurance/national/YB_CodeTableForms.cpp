/*
 * Supplies the maintenance windows for three national insurance code tables. Medical types and
 * clearing institutions are flat lists: a description, a look and hooks built here configure a
 * shared TCodeTableForm, which a dialog hosts. Divisions form a tree, so their window lays out a
 * tree and a grid and leaves loading, saving and the close check to an IdTreeEditor. A saved
 * division change is announced through the data module's TableChanged signal. Registration at the
 * end ties window names to factories, and the division factory reuses a window that is already
 * open.
 */
#include "YB_CodeTableForms.h"

#include "docs/DataUtils.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/IdTreeEditor.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nation {

namespace {

// The name sent with TableChanged after a division save, so it has to match what listeners compare
// against.
const QString kDivisions = QStringLiteral("BM_XZQH");
const QString kDivisionCaption = QStringLiteral("医保行政区划");
const QString kMedicalTypeCaption = QStringLiteral("医保医疗类别");
const QString kClearingCaption = QStringLiteral("医保清算机构");

// An integer flag column (1/0) as a tick box.
void tickNumeric(DataGrid& grid, const QString& field)
{
    const int i = grid.columnOf(field);
    // A grid without this column is left as it is; the check also keeps a negative index out of
    // columns().
    if (i < 0)
        return;
    GridColumn& c = grid.columns()[i];
    c.tick = true;
    // The flag is a number in the table but the tick values are text, so 1 is matched as "1" and 0
    // as "0".
    c.checkedValue = QStringLiteral("1");
    c.uncheckedValue = QStringLiteral("0");
}

// Settings common to both flat lists. BM is the required field, which matters because flatHooks
// leaves it null on a new row.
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
        // The tick settings only change the column definitions; applyColumns has to follow so that
        // the grid takes them up.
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
    // A new institution starts as local: BD is 1, which ClearingFrame shows as a ticked box.
    d.defaults = {{QStringLiteral("BD"), 1}};
    // A duplicate code is the table key's to refuse, at the save.
    d.typedCodeUnique = false;
    return d;
}

QWidget* ShowXZQH(QWidget* owner)
{
    // The cast yields null for child windows of other types, so only a division window is reused.
    // In that case the owner argument goes unused.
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
    for (auto* b : {tbSave, tbDC, tbPrint, tbExit}) {
        // Enter moves between controls here (see keyPressEvent), so in a dialog it must not press
        // one of these buttons instead.
        b->setAutoDefault(false);
        toolbar->addWidget(b);
    }
    toolbar->addStretch();

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    DBGridEh1 = new DataGrid(this);
    IdTreeEditor::Setup setup;
    // Every top-level division, in use or not; lower levels only in use, read as they are opened.
    setup.rootText = QStringLiteral("行政区划");
    // The editor saves through the same path as the button. The lambda reads editor_, which is
    // assigned only after the constructor below returns, so it must not run during that
    // construction.
    setup.save = [this] { return tbSaveClick(); };
    setup.saved = [this] { Q_EMIT dm_.TableChanged(nation::kDivisions); };
    editor_ = new IdTreeEditor(this, table_, tv_lb, DBGridEh1, std::move(setup));

    auto* navigator = new QHBoxLayout;
    // The addresses of the six button members are passed so that the navigator can fill them in.
    editor_->makeNavigator(this, navigator, {&nvFirst, &nvPrior, &nvNext, &nvLast, &nvInsert, &nvDelete});
    navigator->addStretch();

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(navigator);
    rightLayout->addWidget(DBGridEh1, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tv_lb);
    split->addWidget(right);
    // Only the grid side has a stretch factor, so extra width goes to it; the split starts at 240
    // to 760.
    split->setStretchFactor(1, 1);
    split->setSizes({240, 760});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(split, 1);

    connect(tbSave, &QPushButton::clicked, this, &TFormYB_XZQH::tbSaveClick);
    connect(tbDC, &QPushButton::clicked, this, &TFormYB_XZQH::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TFormYB_XZQH::tbPrintClick);
    connect(tbExit, &QPushButton::clicked, this, &TFormYB_XZQH::tbExitClick);

    // The columns are set up before reloadTree brings in the first data.
    editor_->shapeGrid({{QStringLiteral("CODE"), QStringLiteral("编码")},
                        {QStringLiteral("NAME"), QStringLiteral("名称")},
                        {QStringLiteral("IS_LOCAL"), QStringLiteral("本地")},
                        {QStringLiteral("IS_USE"), QStringLiteral("启用")}},
                       {QStringLiteral("is_local"), QStringLiteral("is_use")});
    editor_->reloadTree();
}

bool TFormYB_XZQH::tbSaveClick() { return editor_->save(); }

void TFormYB_XZQH::tbDCClick() { masterdata::ExportGridToExcel(this, *DBGridEh1, windowTitle()); }

void TFormYB_XZQH::tbPrintClick() { editor_->printGrid(windowTitle()); }

void TFormYB_XZQH::closeEvent(QCloseEvent* event)
{
    // When the editor refuses, ignoring the event keeps the window open and the base class never
    // sees the close.
    if (!editor_->mayClose()) {
        event->ignore();
        return;
    }
    TChildForm::closeEvent(event);
}

void TFormYB_XZQH::keyPressEvent(QKeyEvent* event)
{
    // A key used to move the focus stops here; other keys go on to the base class.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TChildForm::keyPressEvent(event);
}

// ---- code-list dialogs

TFormYB_YLLB::TFormYB_YLLB(QWidget* owner, TFormDM& dm)
    : TCodeTableDialog(owner, QStringLiteral("FormYB_YLLB"), nation::kMedicalTypeCaption, [&dm](QWidget* parent) {
          // The factory holds dm by reference, so the data module must outlive any call to it.
          return new masterdata::TCodeTableForm(parent, dm, nation::MedicalTypeDescription(), nation::flatLook(),
                                                nation::flatHooks());
      })
{
}

// Uses ClearingFrame rather than the plain form, since the BD tick box is set up in its
// layoutChanged.
TFormYB_QSJG::TFormYB_QSJG(QWidget* owner, TFormDM& dm)
    : TCodeTableDialog(owner, QStringLiteral("FormYB_QSJG"), nation::kClearingCaption,
                       [&dm](QWidget* parent) { return new nation::ClearingFrame(parent, dm); })
{
}

void RegisterNationalCodeTableWindows()
{
    // FormDM is dereferenced when a window is opened, not at registration, so it must be set by
    // the first opening.
    WindowRegistry::Register(QStringLiteral("TFormYB_YLLB"),
                             [](QWidget* owner, const QStringList&) { return new TFormYB_YLLB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormYB_QSJG"),
                             [](QWidget* owner, const QStringList&) { return new TFormYB_QSJG(owner, *FormDM); });
    // The one division window: the open one, or a new one.
    const auto divisions = [](QWidget* owner, const QStringList&) { return nation::ShowXZQH(owner); };
    // Both names share one factory, so opening by either brings up the same window.
    WindowRegistry::Register(QStringLiteral("TFormYB_XZQH"), divisions);
    WindowRegistry::Register(QStringLiteral("TYB_Nation.ShowXZQH"), divisions);
}
