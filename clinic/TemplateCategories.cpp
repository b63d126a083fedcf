/*
 * Describes the two template libraries and runs one modal window over whichever it is given. A
 * radio button leads to modeChosen, which settles pending edits, switches the CategoryTable and
 * reloads the tree. The table's mode drives both the filter on the rows shown and the values a new
 * row receives, so the two stay in step. The window and its IdTreeEditor work on the same table,
 * and saving from the button, the editor or a mode change passes through tbSaveClick.
 */
#include "TemplateCategories.h"

#include "db/Db.h"
#include "docs/DataUtils.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/HotKeys.h"
#include "ui/IdTreeEditor.h"
#include "ui/MsgUtils.h"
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

namespace clinic {

const TemplateLibrary& RecordTemplateLibrary()
{
    // Built once at the first call and alive until the program ends; the window keeps a reference
    // to it and the registry a pointer, so it must not become a temporary.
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

// Returns a bare condition without a leading "where" or "and". Mode 1 with operator "007" binds 1
// and "007"; any other mode is treated as shared and ignores the operator.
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

// ---- the table

CategoryTable::CategoryTable(db::Connection& c, const TemplateLibrary& library)
    : IdTreeTable(c, {library.categoryTable, kCategoryRoot, QStringLiteral("请先删除该类别的下级类别！"), {}, {}})
{
    setMode(kPersonalMode, {});
}

void CategoryTable::setMode(int mode, const QString& operatorCode)
{
    // Any value other than the shared mode falls back to personal, the narrower view.
    mode_ = mode == kSharedMode ? kSharedMode : kPersonalMode;
    operator_ = operatorCode;
    // modeFilter reads mode_ and operator_, so both must be set before this call.
    setFilter(modeFilter());
    // New rows must satisfy the filter just set, or they would vanish at the next load. Operator
    // "007" in personal mode gives mode 1, employee_id "007" and is_use 1; shared mode gives mode
    // 2 and is_use 1, with no owner.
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
    // Buttons in a QDialog are auto-default, so Enter could click one; here Enter is meant to move
    // between controls.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TTemplateCategoryForm::TTemplateCategoryForm(QWidget* owner, TFormDM& dm, const TemplateLibrary& library)
    : QDialog(owner ? owner : dm.MainForm.data()), dm_(dm), library_(library), table_(dm.MainConnection, library)
{
    // Drops the leading "T": "TFormMZ_BLMBLB" becomes "FormMZ_BLMBLB".
    setObjectName(library.categoryClass.mid(1));
    setWindowTitle(library.categoryCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(760, 480);

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    IdTreeEditor::Setup setup;
    setup.rootText = library.categoryCaption;
    // Saves started by the editor take the same route as the button and so obey its permission
    // check. The callback reads tbSave, which is created further down, so it must not run before
    // then.
    setup.save = [this] { return tbSaveClick(); };
    setup.newRowAtCode = true;
    editor_ = new IdTreeEditor(this, table_, tv_lb, DBGridEh1, std::move(setup));

    auto* top = new QHBoxLayout;
    editor_->makeNavigator(this, top, {&nvFirst, &nvPrior, &nvNext, &nvLast, &nvInsert, &nvDelete});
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

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tv_lb);
    split->addWidget(DBGridEh1);
    // Extra width goes to the grid; the tree keeps its size.
    split->setStretchFactor(1, 1);
    split->setSizes({240, 520});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    // Replaces the empty operator the table was constructed with.
    table_.setMode(kPersonalMode, dm_.OperatorCode);
    editor_->shapeGrid({{QStringLiteral("CODE"), QStringLiteral("编码")},
                        {QStringLiteral("NAME"), QStringLiteral("名称")},
                        {QStringLiteral("IS_USE"), QStringLiteral("启用")}},
                       {QStringLiteral("is_use")});

    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbDC, &QPushButton::clicked, this, &TTemplateCategoryForm::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TTemplateCategoryForm::tbPrintClick);
    connect(tbExit, &QPushButton::clicked, this, [this] { reject(); });
    // Connected to clicked, not toggled: setChecked does not emit clicked, so checking a button
    // from code does not enter modeChosen again.
    connect(RadioButton1, &QRadioButton::clicked, this, &TTemplateCategoryForm::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TTemplateCategoryForm::RadioButton2Click);

    RadioButton1->setChecked(true);
    // setChecked alone starts nothing, so the first load is called by hand.
    RadioButton1Click();
}

void TTemplateCategoryForm::RadioButton1Click() { modeChosen(kPersonalMode); }

void TTemplateCategoryForm::RadioButton2Click() { modeChosen(kSharedMode); }

// Switches only when no wanted save has failed. Declining the offer to save lets the switch go
// ahead; accepting it and failing keeps the old mode and its pending edits.
void TTemplateCategoryForm::modeChosen(int mode)
{
    // Text still in an open cell editor must reach the table first, or hasPendingUpdates would
    // miss it.
    DBGridEh1->commitEdit();
    // The grid's edits belong to the mode they were made in: offered for saving before it changes.
    if (table_.hasPendingUpdates() && ConfirmSaveUnsaved(this) && !tbSaveClick()) {
        // The click has already moved the mark, so it goes back to the mode the table is still in.
        const QSignalBlocker hold1(RadioButton1), hold2(RadioButton2);
        (table_.mode() == kPersonalMode ? RadioButton1 : RadioButton2)->setChecked(true);
        return;
    }
    {
        // Needed when the mode is chosen from code and no click has moved the mark.
        const QSignalBlocker hold1(RadioButton1), hold2(RadioButton2);
        (mode == kPersonalMode ? RadioButton1 : RadioButton2)->setChecked(true);
    }
    // Set only after the save above, which must be judged by the old mode's permission. Disabled
    // earlier, it would stop a non-administrator from saving personal edits on the way to the
    // shared view.
    tbSave->setEnabled(mode == kPersonalMode || dm_.IsAdmin());
    // The filter must change before the reload, which otherwise would show the previous mode's
    // categories.
    table_.setMode(mode, dm_.OperatorCode);
    editor_->reloadTree();
}

bool TTemplateCategoryForm::tbSaveClick()
{
    // Shared categories are the administrator's to save.
    if (!tbSave->isEnabled())
        return false;
    // The button's enabled state is the permission itself, so callers other than the button are
    // held to it as well.
    return editor_->save();
}

void TTemplateCategoryForm::tbDCClick()
{
    ExcelExportOptions options;
    options.Title = windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    // Only the columns visible in the grid are exported.
    options.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *editor_->model(), options);
}

void TTemplateCategoryForm::tbPrintClick() { editor_->printGrid(windowTitle()); }

int TTemplateCategoryForm::currentRow() const { return editor_->currentRow(); }

void TTemplateCategoryForm::setCurrentRow(int row) { editor_->setCurrentRow(row); }

// Escape, the exit button and the title bar's close all arrive here, since QDialog turns a close
// into reject. The window stays open when the editor does not agree.
void TTemplateCategoryForm::reject()
{
    if (editor_->mayClose())
        QDialog::reject();
}

void TTemplateCategoryForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // A key the helper has used stops here, so QDialog does not also act on it.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

void RegisterTemplateCategoryWindows()
{
    for (const TemplateLibrary* library : {&RecordTemplateLibrary(), &PrescriptionTemplateLibrary()})
        WindowRegistry::Register(library->categoryClass, [library](QWidget* owner, const QStringList&) -> QWidget* {
            // FormDM is dereferenced when a window is opened, so it must exist by then but not yet
            // at registration.
            return new TTemplateCategoryForm(owner, *FormDM, *library);
        });
}

}  // namespace clinic
