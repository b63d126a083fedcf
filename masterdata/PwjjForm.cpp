/*
 * Edits the pairs of medicines that must not be used together, stored in GG_PWJJ, with a category
 * tree on the left and a filtered grid on the right. Choosing a category loads rows_, the one set
 * that the grid model, the filter, the checks and the save all work on. A code typed or picked in
 * the grid is looked up among the enabled medicines, and the match is copied into that side of the
 * pair. Edits stay pending in rows_ until tbSaveClick() has checked and written them. Code that
 * changes rows_ directly has to call model_->refresh() afterwards.
 */
#include "PwjjForm.h"

#include "CodeTableForm.h"
#include "RowSetDialog.h"

#include "db/SqlText.h"
#include "db/SearchIndex.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace masterdata {

namespace {

const QString kCaption = QStringLiteral("配伍禁忌");
const QString kHint = QStringLiteral("提示：");
// The medicine's columns and the pair's column (after the side's prefix) they are copied to.
const std::pair<const char*, const char*> kCopies[] = {{"BM", "BM"},     {"MC", "MC"},   {"GG", "GG"},
                                                       {"JXMC", "JX"},   {"CDMC", "CD"}, {"SCCJ", "CJ"},
                                                       {"PZWH", "PW"},   {"JLDW", "DW"}, {"LB", "LB"}};
// The grid's columns in order with their titles; YPLB and JPLB stay hidden.
const std::pair<const char*, const char*> kShown[] = {
    {"YPBM", "药品编码"}, {"YPMC", "药品名称"}, {"YPGG", "规格"}, {"YPJX", "剂型"}, {"YPCD", "产地"},
    {"YPCJ", "生产厂家"}, {"YPPW", "批准文号"}, {"YPDW", "单位"},
    {"JPBM", "配伍禁忌药品|编码"}, {"JPMC", "配伍禁忌药品|名称"}, {"JPGG", "配伍禁忌药品|规格"},
    {"JPJX", "配伍禁忌药品|剂型"}, {"JPCD", "配伍禁忌药品|产地"}, {"JPCJ", "配伍禁忌药品|生产厂家"},
    {"JPPW", "配伍禁忌药品|批准文号"}, {"JPDW", "配伍禁忌药品|单位"}, {"JJJB", "禁忌警告级别"}};
// Suggestions for JJJB. The text itself is the value, which is why shapeGrid() can also allow
// typed levels.
const QStringList kLevels{QStringLiteral("提示"), QStringLiteral("严重警告"), QStringLiteral("通常禁止"),
                          QStringLiteral("绝对禁止")};
// The filter kinds and the columns each looks in (anywhere in the text).
const QList<FilterField>& filterFields()
{
    // Built once, on first use. The order matters: the constructor fills the combo box from this
    // list and applyFilter() uses the combo's index to find the entry again, so index 2 (药品名称)
    // looks in YPMC.
    static const QList<FilterField> fields = [] {
        const auto anywhere = [](std::initializer_list<const char*> columns) {
            QList<QPair<QString, db::TextMatch>> out;
            for (const char* c : columns)
                out.append({QString::fromLatin1(c), db::TextMatch::Contains});
            return out;
        };
        return QList<FilterField>{{QStringLiteral("全部"), anywhere({"YPBM", "YPMC", "JPBM", "JPMC", "JJJB"})},
                                  {QStringLiteral("药品编码"), anywhere({"YPBM"})},
                                  {QStringLiteral("药品名称"), anywhere({"YPMC"})},
                                  {QStringLiteral("配伍禁忌药品编码"), anywhere({"JPBM"})},
                                  {QStringLiteral("配伍禁忌药品名称"), anywhere({"JPMC"})},
                                  {QStringLiteral("禁忌警告级别"), anywhere({"JJJB"})}};
    }();
    return fields;
}

// Cuts a text to the width (KD) of the column it goes into, because the medicine's columns may be
// wider than the pair's. With KD 4, "阿莫西林胶囊" becomes "阿莫西林": characters are counted, not bytes. A
// missing column or a width of 0 leaves the text whole.
QString fitted(const RowSet& rows, const QString& column, const QVariant& value)
{
    const QString text = value.toString();
    const int c = rows.columnIndex(column);
    const int width = c >= 0 ? rows.columns()[c].KD : 0;
    return width > 0 ? text.left(width) : text;
}

}  // namespace

// Loads the pairs in which either medicine belongs to the category or to one below it.
void OpenIncompatiblePairs(RowSet& pairs, const QString& category)
{
    QString sql = QStringLiteral("select * from GG_PWJJ");
    QList<QPair<QString, QVariant>> params;
    // "%" is the root of the tree and stands for all pairs, so no condition is added.
    if (category != QLatin1String("%")) {
        const db::Dialect& d = pairs.connection().dialect();
        // Category codes are matched by their beginning: "01" also finds "0102". Each side has its
        // own parameter name, since both conditions end up in one statement.
        const db::TextCondition yp = db::MatchText(d, db::Name("YPLB"), QStringLiteral("yplb"), category, db::TextMatch::StartsWith);
        const db::TextCondition jp = db::MatchText(d, db::Name("JPLB"), QStringLiteral("jplb"), category, db::TextMatch::StartsWith);
        sql += QStringLiteral(" where ") + yp.sql + QStringLiteral(" or ") + jp.sql;
        params = {{yp.param, yp.value}, {jp.param, jp.value}};
    }
    pairs.Open(sql + QStringLiteral(" order by YPBM, JPBM"), params, db::Name("GG_PWJJ"));
}

// Looks the text up by code and in JP, among enabled medicines only. The number of rows found,
// none, one or several, decides what EnterMedicine() does next.
void FindEnabledMedicines(RowSet& found, const QString& text)
{
    const db::SearchCondition jp = db::CodeOrColumnsContain(found.connection().dialect(), db::Name("BM_YP"), {db::Name("BM")},
                                                            QStringLiteral("bm"), {db::Name("JP")}, {}, QStringLiteral("jp"), text);
    // The condition refers to :bm by the name passed above, so its value is bound here, next to
    // the parameters that the condition brings along.
    found.Open(QStringLiteral("select * from BM_YP where QY_FLAG=:qy and ") + jp.sql + QStringLiteral(" order by LB, BM"),
               QList<QPair<QString, QVariant>>{{QStringLiteral("qy"), QStringLiteral("T")}, {QStringLiteral("bm"), text}} +
                   jp.params);
}

// Fills one side of a pair, 'prefix' being "YP" or "JP". The target name is the prefix plus the
// second name in kCopies: JXMC goes to YPJX for "YP" and to JPJX for "JP". The category is copied
// too, though the grid hides it, because OpenIncompatiblePairs() selects by it.
void CopyPairMedicine(RowSet& pairs, int row, const QString& prefix, const RowSet& found, int d)
{
    for (const auto& [from, to] : kCopies) {
        const QString column = prefix + QString::fromLatin1(to);
        const QVariant value = found.value(d, QString::fromLatin1(from));
        // A null stays null; passing it through fitted() would turn it into an empty string.
        pairs.setValue(row, column, value.isNull() ? QVariant() : QVariant(fitted(pairs, column, value)));
    }
}

// Prepares the rows for saving: removes those without either medicine, then reports the first one
// that lacks a code or a level. It changes the set, and it is meant to run with the filter cleared
// so that every row is seen.
PairCheck CheckPairs(RowSet& pairs)
{
    // Spaces alone count as empty.
    const auto empty = [&pairs](int row, const char* column) {
        return pairs.value(row, QString::fromLatin1(column)).toString().trimmed().isEmpty();
    };
    // Runs from the end because Remove() moves the later rows up. Going forward with rows 1 and 2
    // blank, removing row 1 would put the other one in its place and the loop would step over it.
    // A row that holds nothing but a level is removed as well.
    for (int row = pairs.count() - 1; row >= 0; --row)
        if (empty(row, "YPBM") && empty(row, "JPBM"))
            pairs.Remove(row);
    for (int row = 0; row < pairs.count(); ++row) {
        if (empty(row, "YPBM"))
            return {row, QStringLiteral("药品编码")};
        if (empty(row, "JPBM"))
            return {row, QStringLiteral("配伍禁忌药品编码")};
        if (empty(row, "JJJB"))
            return {row, QStringLiteral("禁忌警告级别")};
    }
    // Means that nothing is missing; the caller takes a row of 0 or more as a failure.
    return {};
}

}  // namespace masterdata

using namespace masterdata;

TFormPwjj::TFormPwjj(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormPwjj"), kCaption), dm_(dm), rows_(dm.MainConnection)
{
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbDC = new QPushButton(QStringLiteral("导出[&O]"), this);
    tbPrint = new QPushButton(QStringLiteral("打印[&P]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    nvInsert = new QPushButton(QStringLiteral("增加"), this);
    nvDelete = new QPushButton(QStringLiteral("删除"), this);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {tbSave, tbDC, tbPrint, tbExit}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    for (QPushButton* b : {nvInsert, nvDelete}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }

    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    for (const FilterField& f : filterFields())
        ComboBox_FilterItems->addItem(f.caption);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("过滤(F1)："), this));
    filter->addWidget(ComboBox_FilterItems);
    filter->addWidget(Edit_FilterContent);
    filter->addStretch();

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    // The list stays empty until a category is chosen.
    rows_.Open(QStringLiteral("select * from GG_PWJJ where 1=0"), {}, db::Name("GG_PWJJ"));
    // The query above returns no rows but does return the columns, so the grid can be laid out
    // before anything is loaded.
    model_ = new RowSetModel(rows_, this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    // Works on the grid's columns, so it has to follow setModel().
    shapeGrid();

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(filter);
    rightLayout->addWidget(DBGridEh1, 1);
    auto* split = new QSplitter(this);
    split->addWidget(tv_lb);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    // A typed code names the medicine; the text itself is never stored.
    model_->beforeEdit = [this](int row, int column, const QVariant& value) {
        // The first two letters of the field name tell the side: "YPBM" gives "YP", "JPBM" gives
        // "JP". Other columns return true and are stored as typed.
        const QString field = rows_.columns()[column].name.toUpper();
        if (field != QLatin1String("YPBM") && field != QLatin1String("JPBM"))
            return true;
        EnterMedicine(row, field.left(2), value.toString());
        return false;
    };
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this,
            [this](int row, const QString& field) { PickMedicine(row, field.left(2).toUpper()); });
    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbDC, &QPushButton::clicked, this, &TFormPwjj::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TFormPwjj::tbPrintClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    connect(nvInsert, &QPushButton::clicked, this, &TFormPwjj::AddRow);
    connect(nvDelete, &QPushButton::clicked, this, &TFormPwjj::DeleteRow);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    // Text meant for one column makes little sense for the next, so it is dropped. Clearing it
    // raises textChanged, which runs the filter again.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });
    BuildCategoryTree(dm.MainConnection, tv_lb, QStringLiteral("%"), QStringLiteral("药品类别"), QStringLiteral("*"), true,
                      false, db::Name("BM_YPLB"));
    if (QTreeWidgetItem* root = tv_lb->topLevelItem(0))
        root->setExpanded(true);
    // No node is chosen yet: the list stays empty until the user picks one.
    tv_lb->setCurrentItem(nullptr);
    // Subcategories are fetched on a click, and only while the node has no children, so an opened
    // branch is not filled twice.
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        if (node && node->childCount() == 0)
            LoadSubCategories(dm_.MainConnection, false, tv_lb, node->data(0, Qt::UserRole).toString(), true,
                              db::Name("BM_YPLB"));
    });
    // Connected after the tree is built and its current item removed, so that neither step loads a
    // category.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { CategoryChosen(node); });
    resize(1000, 600);
}

// Decides which columns are seen, their titles and how each is edited. All are hidden first, so a
// column of GG_PWJJ that is not in kShown stays out of sight.
void TFormPwjj::shapeGrid()
{
    for (GridColumn& c : DBGridEh1->columns()) {
        c.visible = false;
        for (const auto& [field, title] : kShown)
            if (c.field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
                c.visible = true;
                c.title = QString::fromUtf8(title);
            }
        const QString f = c.field.toUpper();
        // The names come from the chosen medicine. Typing over one would leave it at odds with its
        // code.
        c.readOnly = f == QLatin1String("YPMC") || f == QLatin1String("JPMC");
        c.ellipsis = f == QLatin1String("YPBM") || f == QLatin1String("JPBM");
        if (f == QLatin1String("JJJB")) {
            c.pickList = kLevels;
            c.pickTyped = true;  // a level of the set's own may be typed
        }
    }
    // The columns in the order listed.
    // Each grid column stands for its model column: the order is the header's, not the list's.
    DBGridEh1->applyColumns();
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    int place = 0;
    // Moves the listed columns to the front one after the other; those already placed lie to the
    // left and keep their position. Only the visual order changes, so model column numbers, as
    // used in backToCell(), remain valid. A field the grid lacks takes up no place.
    for (const auto& [field, title] : kShown) {
        const int logical = DBGridEh1->columnOf(QLatin1String(field));
        if (logical >= 0)
            header->moveSection(header->visualIndex(logical), place++);
    }
}

// Loads the pairs of the node's category code. Having no node, as after the selection is removed,
// leaves the list alone.
void TFormPwjj::CategoryChosen(QTreeWidgetItem* node)
{
    if (!node)
        return;
    OpenIncompatiblePairs(rows_, node->data(0, Qt::UserRole).toString());
    // The set has just been opened anew, so the filter text still standing in the box has to be
    // applied to it.
    applyFilter();
    model_->refresh();
}

// Puts the cursor on a cell and gives the grid the focus. A row outside the set is ignored, so
// callers may pass the -1 that an emptied list gives them.
void TFormPwjj::backToCell(int row, const QString& column)
{
    const int c = rows_.columnIndex(column);
    if (row >= 0 && row < rows_.count() && c >= 0) {
        DBGridEh1->view()->setCurrentIndex(model_->index(row, c));
        DBGridEh1->view()->setFocus();
    }
}

// Looks up the typed text and fills the given side of the pair with the medicine found. Blank
// text, no match or an abandoned choice leaves the pair as it was.
void TFormPwjj::EnterMedicine(int row, const QString& prefix, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || row < 0 || row >= rows_.count())
        return;
    RowSet found(dm_.MainConnection);
    FindEnabledMedicines(found, text);
    int d = 0;
    if (found.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        backToCell(row, prefix + QStringLiteral("BM"));
        return;
    }
    // One match is taken without asking. With several the user chooses, and a true return or a
    // negative index means no choice.
    if (found.count() > 1 && (PickFromDrugMatches(dm_, found, QString(), d) || d < 0)) {
        backToCell(row, prefix + QStringLiteral("BM"));
        return;
    }
    // Overwrites every copied column of this side, so nothing of the former medicine remains. The
    // other side and the level are not touched.
    CopyPairMedicine(rows_, row, prefix, found, d);
    model_->refresh();
    backToCell(row, prefix + QStringLiteral("BM"));
}

// Chooses a medicine in the product dialog instead of typing it. The code then takes the same way
// as a typed one, so it too must belong to an enabled medicine.
void TFormPwjj::PickMedicine(int row, const QString& prefix)
{
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty() || params.first().trimmed().isEmpty())
        return;
    // The row is added only once a medicine has been chosen; leaving the dialog earlier does not
    // produce a blank row.
    if (row < 0 || row >= rows_.count()) {
        row = rows_.Append();
        model_->refresh();
    }
    EnterMedicine(row, prefix, params.first());
}

// The new row is blank and only pending. If it is left without either medicine, CheckPairs()
// removes it at the next save.
void TFormPwjj::AddRow()
{
    const int row = rows_.Append();
    model_->refresh();
    backToCell(row, QStringLiteral("YPBM"));
}

void TFormPwjj::DeleteRow()
{
    const int row = DBGridEh1->view()->currentIndex().row();
    if (row < 0 || row >= rows_.count())
        return;
    rows_.Remove(row);
    model_->refresh();
    // The cursor goes to the row that moved up, or to the new last one: after deleting row 2 of
    // three, min(2, 1) gives 1. With the list empty the result is -1 and nothing is selected.
    backToCell(std::min(row, rows_.count() - 1), QStringLiteral("YPBM"));
}

// Checks all rows, then writes them. Returns true only when the save went through; on a failure
// the edits stay pending in the list.
bool TFormPwjj::tbSaveClick()
{
    // Brings the cell still being edited into the set, which would otherwise be checked and saved
    // without it.
    DBGridEh1->commitEdit();
    const int current = DBGridEh1->view()->currentIndex().row();
    // Every row is checked, those the filter hides too.
    rows_.ClearFilter();
    const PairCheck check = CheckPairs(rows_);
    // The row number found counts unfiltered rows, so the filter text is emptied for good: the row
    // becomes visible and the number still fits. When nothing is missing, the user's filter is put
    // back.
    if (check.row >= 0)
        Edit_FilterContent->clear();
    else
        applyFilter();
    model_->refresh();
    if (check.row >= 0) {
        MsgBox(this, QStringLiteral("当前行的[") + check.label + QStringLiteral("]还没有填呢！"), kHint, mb::IconWarning);
        // The cursor goes to the medicine's code whichever field is missing; the message names the
        // field.
        backToCell(check.row, QStringLiteral("YPBM"));
        return false;
    }
    const CodeTable::SaveResult r = SaveRows(dm_.MainConnection, [this] { rows_.ApplyUpdates(); });
    if (!r.saved) {
        MsgBoxWithReason(this, r.message, r.reason, kHint, mb::IconWarning);
        return false;
    }
    model_->refresh();
    // CheckPairs() may have removed blank rows, so the former row number is limited to the last
    // row there is.
    backToCell(std::min(current, rows_.count() - 1), QStringLiteral("YPBM"));
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

// Filters the rows already loaded, without a new query. The combo's index is -1 when nothing is
// selected, and the first kind, 全部, is then used.
void TFormPwjj::applyFilter()
{
    const int kind = std::max(0, ComboBox_FilterItems->currentIndex());
    ApplyLiveFilter(rows_, filterFields().value(kind), Edit_FilterContent->text());
    model_->refresh();
}

// Exports from the grid, as printing does below, not from the rows directly.
void TFormPwjj::tbDCClick()
{
    masterdata::ExportGridToExcel(this, *DBGridEh1, windowTitle());
}

void TFormPwjj::tbPrintClick()
{
    TablePrintOptions options;
    options.Title = windowTitle();
    PrintPreviewDataSet(this, options, *DBGridEh1);
}

// Every way of closing comes through here, including the exit button and Escape.
void TFormPwjj::closeEvent(QCloseEvent* event)
{
    // Must precede the test for pending updates, or a change still open in a cell would be lost
    // without the question.
    DBGridEh1->commitEdit();
    if (rows_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        // Ignoring the event keeps the window open, with rows_ and its pending edits intact.
        event->ignore();
        return;
    }
    rows_.Close();
    TChildForm::closeEvent(event);
}

// Escape uses close(), so it cannot bypass the question about unsaved edits. F1 goes to the filter
// box, as its label says.
void TFormPwjj::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        Edit_FilterContent->setFocus();
        return;
    }
    TChildForm::keyPressEvent(event);
}
