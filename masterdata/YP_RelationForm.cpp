/*
 * Adapts the shared code-table form to medicines, with one class serving eight modes told apart by
 * their text. In the two modes that edit the list, the boxes below the grid mirror one row:
 * currentMoved fills them, takeField writes a changed number back to the rows, and btSetClick
 * saves them. In the other six, btSetClick finds the mode in kModeTools and opens its dialog for
 * the current row. Hooks and boxes are prepared before start(), and the destructor gives back the
 * component name taken at construction.
 */
#include "YP_RelationForm.h"

#include "MedicineForm.h"

#include "docs/Rounding.h"
#include "lists/ListPaging.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// These texts and those in kModeTools are compared with the mode as it is passed in, so a change
// to a menu command's text has to be made here too.
const QString kMargins = QStringLiteral("价格生成幅度");
const QString kCommissions = QStringLiteral("提成率(额)");

// The side dialog of each other mode.
const struct {
    const char16_t* mode;
    SideToolKind tool;
} kModeTools[] = {{u"药品售价设置", SideToolKind::Prices},   {u"货位编号设置", SideToolKind::Locations},
                  {u"库存预警设置", SideToolKind::StockLimits}, {u"捆绑销售设置", SideToolKind::Bundle},
                  {u"一品多码设置", SideToolKind::Barcodes}, {u"药品图片设置", SideToolKind::Pictures}};

// The component names of the editors open now: the first is "FormYP_Relation", each further one
// open at the same time that name and "_" and the first free number (its own PageSize section).
QSet<QString>& namesInUse()
{
    // Shared by all editors of the process. No lock is needed because Qt widgets are created and
    // destroyed in the GUI thread.
    static QSet<QString> names;
    return names;
}

QString takeComponentName()
{
    const QString base = QStringLiteral("FormYP_Relation");
    QString name = base;
    // With "FormYP_Relation" and "FormYP_Relation_1" in use, the loop tries "_1", then "_2", and
    // returns the latter. A name given back by a closed window is handed out again.
    for (int n = 1; namesInUse().contains(name); ++n)
        name = base + u'_' + QString::number(n);
    namesInUse().insert(name);
    return name;
}

CodeTableDescription relationDescription(const QString& mode)
{
    CodeTableDescription d = MedicineDescription();
    d.caption = mode;
    // This reserves a name, so relationDescription must be called once per window: a second call
    // would use up another name that no destructor gives back.
    d.componentName = takeComponentName();
    d.treeEnabledOnly = true;
    d.closeQuestion.clear();
    // Only margins or commissions are written here: a medicine stored without a category is
    // no reason to refuse them.
    d.required.clear();
    return d;
}

CodeTableLook relationLook()
{
    CodeTableLook l;
    l.shownColumns = {"BM", "TM", "MC", "GG", "JXMC", "CDMC", "SCCJ", "PZWH", "JLDW"};
    l.titles = {{"BM", QStringLiteral("药品编码")}, {"TM", QStringLiteral("药品条码")}, {"MC", QStringLiteral("药品名称")},
                {"GG", QStringLiteral("规格")},     {"JXMC", QStringLiteral("剂型")},   {"CDMC", QStringLiteral("产地")},
                {"SCCJ", QStringLiteral("生产厂家")}, {"PZWH", QStringLiteral("批准文号")}, {"JLDW", QStringLiteral("单位")}};
    l.checkColumns.clear();
    return l;
}

QString twoPlaces(const QVariant& v)
{
    // NULL and empty text give an empty box and not "0.00", so a margin never set can be told from
    // one set to zero. A stored 12.5 reads "12.50".
    return v.isNull() || v.toString().isEmpty() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

}  // namespace

TFormYP_Relation::TFormYP_Relation(QWidget* owner, TFormDM& dm, const QString& mode)
    : TCodeTableForm(owner, dm, relationDescription(mode), relationLook()), mode_(mode)
{
    CodeTableHooks& h = table().hooks();
    // this->dm() is written out because the constructor's parameter dm hides the accessor of the
    // same name.
    h.nodeCondition = [this](const QString& node) { return MedicineNodeCondition(this->dm().MainConnection.dialect(), node); };
    h.condition = [this]() {
        SqlFilter f;
        // Without SEE_ALL_YP the medicines marked "*" stay hidden.
        if (CheckOtherRight(this->dm(), nullptr, QStringLiteral("SEE_ALL_YP")))
            f.sql = QStringLiteral("(BJ IS NULL OR BJ<>'*')");
        return f;
    };

    // The list is read-only: its one button is the mode's.
    tbDC->hide();
    tbPrint->hide();
    nvInsert->hide();
    nvDelete->hide();
    // Cuts whatever the base class connected to this button, so that a click runs btSetClick and
    // not the frame's own handler as well.
    tbSave->disconnect();
    tbSave->setText(editsList() ? QStringLiteral("保存[&S]") : QStringLiteral("设置[&S]"));
    connect(tbSave, &QPushButton::clicked, this, &TFormYP_Relation::btSetClick);
    btQuery = new QPushButton(QStringLiteral("查询[&Q]"), this);
    btQuery->setObjectName(QStringLiteral("btQuery"));
    btQuery->setAutoDefault(false);
    filterBar()->insertWidget(3, btQuery);
    connect(btQuery, &QPushButton::clicked, this, [this] { RefreshList(); });
    FillDrugSearchFields(ComboBox_FilterItems);

    if (editsList()) {
        PageControl1 = new QTabWidget(this);
        PageControl1->setObjectName(QStringLiteral("PageControl1"));
        tsMargins = buildPage({{"FD_PFJ", QStringLiteral("批发价")},
                               {"FD_LSJ", QStringLiteral("零售价")},
                               {"FD_HYJ", QStringLiteral("会员价")},
                               {"FD1", QStringLiteral("售价一")},
                               {"FD2", QStringLiteral("售价二")},
                               {"FD3", QStringLiteral("售价三")},
                               {"FD4", QStringLiteral("售价四")},
                               {"FD5", QStringLiteral("售价五")}},
                              false);
        tsCommissions = buildPage({{"TCL_LR", QString()}, {"TCL_JE", QString()}, {"TCL_SL", QString()}}, true);
        PageControl1->addTab(tsMargins, QStringLiteral("价格生成幅度(%)"));
        PageControl1->addTab(tsCommissions, QStringLiteral("提成率(额)"));
        // Both pages are built in either mode, so fieldEdits holds all eleven columns; only the
        // mode's tab is shown. The tab numbers follow the addTab calls: 0 for margins, 1 for
        // commissions.
        const bool margins = mode_ == kMargins;
        PageControl1->setTabVisible(margins ? 1 : 0, false);
        PageControl1->setCurrentIndex(margins ? 0 : 1);
        bottom()->addWidget(PageControl1);
    }

    // Called here and not from the base constructor, where the overrides of this class would not
    // be reached yet. The hooks and boxes must already exist, since currentMoved works on
    // fieldEdits.
    start();
    // With the edit triggers off, a double click opens no cell editor and is free to run
    // btSetClick.
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { btSetClick(); });
}

// The name is given back by objectName(), so the object name must not be changed while the window
// lives.
TFormYP_Relation::~TFormYP_Relation() { namesInUse().remove(objectName()); }

bool TFormYP_Relation::editsList() const { return mode_ == kMargins || mode_ == kCommissions; }

// Makes one box per column and enters it in fieldEdits and fieldLabels_, through which
// currentMoved and takeField reach it. For commissions the fields must come in the order of the
// sentences below, because before, after and the labels are matched by position.
QWidget* TFormYP_Relation::buildPage(const QList<QPair<QString, QString>>& fields, bool commissions)
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    // The commissions read as sentences around their boxes.
    const QStringList before{QStringLiteral("1.按药品销售毛利的"), QStringLiteral("2.按药品销售金额的"),
                             QStringLiteral("3.每销售一件(以实际计量单位为准)药品提")};
    const QStringList after{QStringLiteral("% 提成"), QStringLiteral("% 提成"), QStringLiteral("元")};
    for (int i = 0; i < fields.size(); ++i) {
        const QString& column = fields[i].first;
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("DBEdit_") + column);
        edit->setEnabled(false);
        fieldEdits.insert(column, edit);
        fieldLabels_.insert(column, commissions ? QStringList{QStringLiteral("利润(%)"), QStringLiteral("销售额(%)"),
                                                              QStringLiteral("数量")}[i]
                                                : fields[i].second);
        // editingFinished comes on Enter and when the box loses the focus. The column name is
        // captured by value, because the list it refers to is gone once the constructor's call has
        // ended.
        connect(edit, &QLineEdit::editingFinished, this, [this, column] { takeField(column); });
        if (commissions) {
            grid->addWidget(new QLabel(before[i], page), i, 0);
            grid->addWidget(edit, i, 1);
            grid->addWidget(new QLabel(after[i], page), i, 2);
        } else {
            // Four pairs of label and box to a row: field 5 (FD3) gets row 1, with its label in
            // column 2 and its box in column 3.
            grid->addWidget(new QLabel(fields[i].second, page), i / 4, (i % 4) * 2);
            grid->addWidget(edit, i / 4, (i % 4) * 2 + 1);
        }
    }
    // The empty column after the last one takes the spare width, which keeps the boxes together on
    // the left.
    grid->setColumnStretch(grid->columnCount(), 1);
    return page;
}

void TFormYP_Relation::currentMoved(int row)
{
    // Kept so that takeField writes to the row whose values the boxes show, not to whatever row
    // the grid has as current by then. Filling the boxes with setText emits no editingFinished, so
    // it causes no write back.
    shownRow_ = row;
    for (auto it = fieldEdits.begin(); it != fieldEdits.end(); ++it) {
        it.value()->setEnabled(row >= 0);
        it.value()->setText(row >= 0 ? twoPlaces(table().rows().value(row, it.key())) : QString());
    }
}

void TFormYP_Relation::takeField(const QString& column)
{
    RowSet& rows = table().rows();
    QLineEdit* edit = fieldEdits.value(column);
    // The list may have been reloaded with fewer rows since the boxes were filled.
    if (shownRow_ < 0 || shownRow_ >= rows.count() || !edit)
        return;
    const QString text = edit->text().trimmed();
    const QVariant old = rows.value(shownRow_, column);
    // Compared as shown, in two places: a stored 12.346 reads "12.35", and leaving that box
    // untouched must neither round the value nor mark the row as changed.
    if (text == twoPlaces(old))
        return;
    // Checked as the grid checks a typed number: a refusal is told and keeps the value.
    const int c = rows.columnIndex(column);
    NumericFieldInfo info;
    info.displayLabel = fieldLabels_.value(column);
    info.size = rows.columns()[c].XSW;
    if (const std::optional<QVariant> value = SetDecimalFieldText(this, info, text, QString()))
        rows.setValue(shownRow_, c, *value);
    // Runs in both cases: after a refusal it puts the old number back, after a change it shows the
    // new one in two places.
    edit->setText(twoPlaces(rows.value(shownRow_, column)));
}

void TFormYP_Relation::btSetClick()
{
    if (editsList()) {
        // A box still being typed in gives its number first.
        for (auto it = fieldEdits.cbegin(); it != fieldEdits.cend(); ++it)
            if (it.value()->hasFocus())
                takeField(it.key());
        SaveTable(this, *DBGridEh1, table());
        return;
    }
    for (const auto& t : kModeTools)
        if (mode_ == QString::fromUtf16(t.mode)) {
            // Read before the dialog opens, because the barcode that comes back belongs to this
            // row. The range test afterwards covers an empty list and one that has become shorter
            // meanwhile.
            const int row = currentRow();
            QString main;
            OpenMedicineSideTool(dm(), this, table().rows(), row, t.tool, &main);
            // The extra barcodes' main one becomes the medicine's barcode, stored at once: this
            // list has no save of its own in that mode.
            if (!main.isEmpty() && row >= 0 && row < table().rows().count()) {
                table().rows().setValue(row, QStringLiteral("TM"), table().fit(QStringLiteral("TM"), main));
                SaveTable(this, *DBGridEh1, table(), true);
            }
        }
}

SqlFilter TFormYP_Relation::searchCondition()
{
    // The field is passed by its shown text, so the entries made by FillDrugSearchFields and the
    // names BuildDrugFilter knows have to agree.
    return BuildDrugFilter(dm().MainConnection.dialect(), ComboBox_FilterItems->currentText(), Edit_FilterContent->text());
}

void TFormYP_Relation::closeEvent(QCloseEvent* event)
{
    // Closing drops unsaved margins or commissions unasked.
    table().rows().CancelUpdates();
    // Comes after the cancelling, so the frame's handler finds no pending change.
    TCodeTableForm::closeEvent(event);
}

bool TFormYP_Relation::eventFilter(QObject* watched, QEvent* event)
{
    // The list is read-only: the frame's Ctrl+Delete deletes no medicine here.
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true ends the key press here, before the view or the frame sees it; other keys
        // go on to the frame.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
            return true;
    }
    return TCodeTableForm::eventFilter(watched, event);
}

void RegisterAttributeEditor()
{
    // Must have run before the window is opened by name. FormDM is dereferenced when the editor is
    // opened, not at registration, so it has to be set by then; without an argument the mode is an
    // empty string.
    WindowRegistry::Register(QStringLiteral("TFormYP_Relation"), [](QWidget* owner, const QStringList& args) {
        return new TFormYP_Relation(owner, *FormDM, args.value(0));
    });
}

}  // namespace masterdata
