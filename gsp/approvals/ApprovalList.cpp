/*
 * Builds the list tab of an approval register and keeps its grid in step with the database. The
 * constructor lays out the controls that the description asks for, fills the department box and
 * the category tree, and ends with the first query. tbHZClick turns the chosen department,
 * category and approval state into SQL and reloads rows_, which the grid reads through model_.
 * Typing in the filter box narrows the loaded rows without another query. Adding and editing run a
 * modal sheet and then reload, so the list shows what the sheet stored.
 */
#include "ApprovalList.h"
#include "RegisterForms.h"

#include "db/Db.h"
#include "lists/ListPaging.h"  // BuildCategoryTree
#include "lists/Pickers.h"      // LoadDepartmentLookup
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gsp {

// Keeps a reference to d, not a copy, so the description must outlive the form. The order of
// building matters: rows_ gets its columns before model_ is made on it, and both must exist before
// the first tbHZClick.
TApprovalListForm::TApprovalListForm(QWidget* owner, TFormDM& dm, const ApprovalListDescription& d)
    : TChildForm(owner, d.name, d.caption), dm_(dm), d_(d), rows_(dm.MainConnection), departments_(dm.MainConnection)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    tbHZ = ListToolButton(this, bar, QStringLiteral("汇总[&H]"));
    tbAdd = ListToolButton(this, bar, QStringLiteral("新增[&A]"));
    tbEdit = ListToolButton(this, bar, QStringLiteral("编辑[&M]"));
    tbDC = ListToolButton(this, bar, QStringLiteral("导出[&O]"));
    tbPrint = ListToolButton(this, bar, QStringLiteral("打印[&P]"));
    tbSZBL = ListToolButton(this, bar, QStringLiteral("表栏[&B]"));
    tbExit = ListToolButton(this, bar, QStringLiteral("退出[&E]"));
    bar->addStretch();
    layout->addLayout(bar);
    auto* panel = new QHBoxLayout;
    // Without a department column the box stays null, and tbHZClick takes that null as the sign to
    // add no department condition.
    if (!d.departmentColumn.isEmpty()) {
        panel->addWidget(new QLabel(QStringLiteral("部门："), this));
        DBLookupComboboxEh_BM = new QComboBox(this);
        DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
        DBLookupComboboxEh_BM->setEditable(false);
        DBLookupComboboxEh_BM->setMinimumWidth(160);
        LoadDepartmentLookup(dm, departments_, false, true, QStringLiteral("ALL"));
        // Code and name, as the lookup lists them; "全部" has no code of its own to show.
        for (int r = 0; r < departments_.count(); ++r) {
            const QString code = departments_.value(r, "BM").toString();
            const QString name = departments_.value(r, "MC").toString();
            DBLookupComboboxEh_BM->addItem(code == QLatin1String("%") ? name : code + QLatin1Char(' ') + name, code);
        }
        // If no "%" row was loaded, findData gives -1 and nothing is selected; the empty code this
        // leaves is treated like "%" in tbHZClick.
        DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(QStringLiteral("%")));
        panel->addWidget(DBLookupComboboxEh_BM);
    }
    auto* stateLabel = new QLabel(QStringLiteral("审核状态："), this);
    panel->addWidget(stateLabel);
    stateLabel->setVisible(d.approvalStates);
    rb0 = new QRadioButton(QStringLiteral("全部"), this);
    rb1 = new QRadioButton(QStringLiteral("已审核"), this);
    rb2 = new QRadioButton(QStringLiteral("待审核"), this);
    // Checked before toggled is connected below: a query at this point would use model_ and the
    // grid before they exist.
    rb0->setChecked(true);
    for (QRadioButton* rb : {rb0, rb1, rb2}) {
        panel->addWidget(rb);
        // Hidden buttons are still created because tbHZClick reads rb1 and rb2; with rb0 left
        // checked no state condition is added.
        rb->setVisible(d.approvalStates);
        // Going from 全部 to 已审核 emits toggled twice, off for rb0 and on for rb1. Acting on "on"
        // alone gives one query instead of two.
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                tbHZClick();
        });
    }
    panel->addWidget(new QLabel(QStringLiteral("过滤(F1)："), this));
    Edit_FilterContent = new QLineEdit(this);
    panel->addWidget(Edit_FilterContent);
    panel->addStretch();
    layout->addLayout(panel);

    auto* split = new QSplitter(this);
    tv_lb = new QTreeWidget(split);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    auto* rowsPane = new QWidget(split);
    auto* rowsLayout = new QVBoxLayout(rowsPane);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    DBGridEh1 = new DataGrid(rowsPane);
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBNavigator1 = GridNavigator(rowsPane, *DBGridEh1, QStringLiteral("DBNavigator1"));
    rowsLayout->addWidget(DBNavigator1);
    rowsLayout->addWidget(DBGridEh1, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    // Declared before any row is read, so the grid's columns can be set up while rows_ is still
    // empty.
    for (const RegisterColumn& c : d.columns) {
        RowSet::Column col;
        col.name = c.field.text();
        col.LX = QStringLiteral("varchar");
        rows_.AddColumn(col);
    }
    model_ = std::make_unique<RowSetModel>(rows_);
    // Worked out from SHR whenever a cell is read, so it needs no column in the select and follows
    // a reload by itself. A null SHR reads as an empty string and shows 待审核.
    model_->addCalculatedColumn(QStringLiteral("SHMC"), [this](int row) {
        return QVariant(rows_.value(row, QStringLiteral("SHR")).toString().isEmpty() ? QStringLiteral("待审核")
                                                                                      : QStringLiteral("已审核"));
    });
    DBGridEh1->setModel(model_.get());
    ShowListColumns(*DBGridEh1, d.columns);
    // The model carries SHMC for both kinds of list, so a list without approval has to hide it
    // here.
    for (GridColumn& g : DBGridEh1->columns())
        if (g.field == QLatin1String("SHMC")) {
            g.title = QStringLiteral("审核状态");
            g.visible = d.approvalStates;
            if (!d.approvalStates)
                g.tag = 1;
        }
    DBGridEh1->applyColumns();
    SetupGridColumns(dm, *DBGridEh1, d.name, QString());

    if (d.partnerKind > 0)
        BuildPartnerCategoryTree(dm.MainConnection, tv_lb, d.treeRoot, d.partnerKind, 0);
    else
        BuildCategoryTree(dm.MainConnection, tv_lb, QStringLiteral("%"), d.treeRoot, QStringLiteral("*"), true, false,
                          d.tree);
    // The root is made current before currentItemChanged is connected; otherwise the form would
    // query here and again at the end of the constructor.
    if (QTreeWidgetItem* root = tv_lb->topLevelItem(0)) {
        root->setExpanded(true);
        tv_lb->setCurrentItem(root);
    }
    // Becoming current, by mouse or keyboard, runs the query. The node is null when the tree is
    // left without a current item, and category_ then keeps its last value.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (!node)
            return;
        category_ = node->data(0, Qt::UserRole).toString();
        tbHZClick();
    });
    // A click fetches the node's sub-categories, apart from the query above. Clicking the node
    // that is already current therefore loads children without reloading the rows.
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        if (!node)
            return;
        if (d_.partnerKind > 0)
            LoadPartnerSubCategories(dm_.MainConnection, false, tv_lb, d_.partnerKind, false,
                                     node->data(0, Qt::UserRole).toString());
        else
            LoadSubCategories(dm_.MainConnection, false, tv_lb, node->data(0, Qt::UserRole).toString(), true, d_.tree);
    });
    connect(tbHZ, &QPushButton::clicked, this, &TApprovalListForm::tbHZClick);
    connect(tbAdd, &QPushButton::clicked, this, &TApprovalListForm::tbAddClick);
    connect(tbEdit, &QPushButton::clicked, this, &TApprovalListForm::tbEditClick);
    connect(tbDC, &QPushButton::clicked, this, &TApprovalListForm::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TApprovalListForm::tbPrintClick);
    connect(tbSZBL, &QPushButton::clicked, this, [this] { OpenColumnStyleDialog(*DBGridEh1, d_.name, QString()); });
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TApprovalListForm::Edit_FilterContentChange);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { tbEditClick(); });
    tbHZClick();
}

// Defined here rather than in the header, where RowSetModel is only declared: unique_ptr needs the
// complete type to delete it.
TApprovalListForm::~TApprovalListForm() = default;

int TApprovalListForm::currentRow() const { return ListCurrentRow(*DBGridEh1, rows_.count()); }

void TApprovalListForm::setCurrentRow(int row) { ListSetCurrentRow(*DBGridEh1, row, rows_.count()); }

// Conditions are appended with " and ", so d_.select must already contain a where clause and must
// not end in an order by. With category "01" and 已审核, "... where F.YPBM=Y.BM" gains the prefix
// condition on "01", then "F.SHR is not null and F.SHR<>''", and last "order by Y.BM".
void TApprovalListForm::tbHZClick()
{
    WaitCursor wait;
    db::Connection& c = dm_.MainConnection;
    QString sql = d_.select;
    QList<QPair<QString, QVariant>> params;
    if (DBLookupComboboxEh_BM) {
        const db::Name column = db::Name::anyColumn(c, d_.departmentColumn);
        const QString dept = DBLookupComboboxEh_BM->currentData().toString();
        // 全部 does not mean unrestricted: the operator's department limit takes the place of a
        // chosen department.
        if (dept.isEmpty() || dept == QLatin1String("%")) {
            const SqlFilter limit = GetDepartmentFilterSql(dm_, column, QStringLiteral("and"));
            sql += limit.sql;
            params += limit.params;
        } else {
            // A prefix match, so a department brings in those whose codes begin with its own. The
            // parameter is called llbm and the category's lb, because both can stand in the same
            // statement.
            const db::TextCondition under = db::MatchCodePrefix(c.dialect(), column, QStringLiteral("llbm"), dept);
            sql += QStringLiteral(" and ") + under.sql;
            params.append({under.param, under.value});
        }
    }
    // The medicine tree's root is "%", the partner tree's "*": neither limits the rows.
    if (category_ != QLatin1String("%") && category_ != QLatin1String("*") && !category_.isEmpty()) {
        const db::TextCondition under =
            db::MatchCodePrefix(c.dialect(), db::Name::anyColumn(c, d_.categoryColumn), QStringLiteral("lb"), category_);
        sql += QStringLiteral(" and ") + under.sql;
        params.append({under.param, under.value});
    }
    // Null and the empty string both count as not approved, so the two conditions are written as
    // exact opposites.
    if (rb1->isChecked())
        sql += QStringLiteral(" and ") + d_.approverColumn + QStringLiteral(" is not null and ") + d_.approverColumn +
               QStringLiteral("<>''");
    else if (rb2->isChecked())
        sql += QStringLiteral(" and (") + d_.approverColumn + QStringLiteral(" is null or ") + d_.approverColumn +
               QStringLiteral("='')");
    // The model is refreshed on the closed set first, so the view lets go of the old rows before
    // Open replaces them.
    rows_.Close();
    model_->refresh();
    rows_.Open(sql + QStringLiteral(" order by ") + d_.orderBy, params);
    model_->refresh();
    DBGridEh1->applyColumns();
    // The text still in the filter box is applied to the new rows, and only then is the first row
    // selected.
    Edit_FilterContentChange();
    setCurrentRow(0);
}

void TApprovalListForm::Edit_FilterContentChange()
{
    const QString text = Edit_FilterContent->text();
    if (text.isEmpty()) {
        rows_.ClearFilter();
    } else {
        // The text is captured by value because the filter outlives this call. One matching column
        // is enough to keep a row; the startsWith columns are tried first, then the contains
        // columns.
        rows_.SetFilter([this, text](const RowSet& rows, int row) {
            for (const QString& c : d_.startsWith)
                if (db::TextMatches(rows.value(row, c).toString(), text, db::TextMatch::StartsWith))
                    return true;
            for (const QString& c : d_.contains)
                if (db::TextMatches(rows.value(row, c).toString(), text))
                    return true;
            return false;
        });
    }
    model_->refresh();
    DBGridEh1->applyColumns();
}

// The unique_ptr deletes the sheet as soon as exec returns, although the dialog also has a parent.
// If makeSheet gives null, nothing is shown and the callers still reload.
void TApprovalListForm::runSheet(const QString& code)
{
    std::unique_ptr<QDialog> sheet(d_.makeSheet(dm_.MainForm.data(), dm_, code));
    if (sheet)
        sheet->exec();
}

void TApprovalListForm::tbAddClick()
{
    // A true result from CheckBillRight stops the action; an empty kind skips the question.
    if (!d_.kind.isEmpty() && CheckBillRight(dm_, d_.kind, QStringLiteral("Add")))
        return;
    runSheet(QString());
    tbHZClick();
}

void TApprovalListForm::tbEditClick()
{
    if (rows_.count() == 0)
        return;
    // Taken before the sheet runs, because the reload can move or remove the row and its number
    // would then point at another record.
    const QString code = rows_.value(currentRow(), d_.key).toString();
    runSheet(code);
    tbHZClick();
    // Finds the edited record again by its key. If it has left the list, say approved while 待审核 is
    // chosen, the loop ends without a match and the first row stays selected from tbHZClick.
    for (int r = 0; r < rows_.count(); ++r)
        if (rows_.value(r, d_.key).toString().compare(code, Qt::CaseInsensitive) == 0) {
            setCurrentRow(r);
            return;
        }
}

void TApprovalListForm::tbDCClick()
{
    if (!d_.kind.isEmpty() && CheckBillRight(dm_, d_.kind, QStringLiteral("Export")))
        return;
    ExcelExportOptions options;
    options.Title = windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh1->view());
    // Exports model_ rather than rows_, since the state column SHMC exists only in the model.
    ExportDataSetToExcel(this, *model_, options);
}

void TApprovalListForm::tbPrintClick()
{
    if (!d_.kind.isEmpty() && CheckBillRight(dm_, d_.kind, QStringLiteral("Print")))
        return;
    TablePrintOptions options;
    options.Title = windowTitle();
    options.TitleAlign = 1;
    options.FooterText = QStringLiteral("制表日期：") + dm_.SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    options.PaperSize = 9;
    options.Orientation = d_.printOrientation;
    // Stored before the preview opens, so printOptions() already gives these settings while it is
    // showing.
    printOptions_ = options;
    PrintPreviewDataSet(this, options, *DBGridEh1);
}

void TApprovalListForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        Edit_FilterContent->setFocus();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    // Escape is accepted and goes no further, so the base class never sees it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TChildForm::keyPressEvent(event);
}

}  // namespace gsp
