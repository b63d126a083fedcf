/*
 * Shows one staging table in a read-only grid that can be loaded, filtered, exported and printed;
 * a StagingTable value tells the shared form which table, columns and filter to use. The
 * constructor opens the table without rows to get its columns, and tbHZClick loads the data and
 * sets loaded_, which export and print wait for. The grid's model reads rows_, so the methods that
 * change or filter the rows refresh the model afterwards. Adding and deleting rows alters only
 * what the window holds, and the next load brings back the table's content.
 */
#include "StagingForms.h"

#include "CodeTableForm.h"

#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace masterdata {

using M = db::TextMatch;

// Typing "A1" finds codes that begin with A1, but names, memos and makers that contain it
// anywhere. The orderBy column, dspcode, sorts the load.
StagingTable ProductStaging()
{
    return {db::Name("sp_info_erp"), QStringLiteral("商品信息"), QStringLiteral("FormTemp_Product"), QStringLiteral("dspcode"),
            {QStringLiteral("dspid"), QStringLiteral("dspname")},
            {{QStringLiteral("dspcode"), M::StartsWith},
             {QStringLiteral("dspname"), M::Contains},
             {QStringLiteral("sp_mmemo"), M::Contains},
             {QStringLiteral("manu_name"), M::Contains}}};
}

StagingTable SupplierStaging()
{
    return {db::Name("dw_info_erp"), QStringLiteral("供货商信息"), QStringLiteral("FormTemp_Supplier"), QStringLiteral("ddwcode"),
            {QStringLiteral("ddwid"), QStringLiteral("dw_mmemo")},
            {{QStringLiteral("ddwcode"), M::StartsWith},
             {QStringLiteral("ddwname"), M::Contains},
             {QStringLiteral("dw_mmemo"), M::Contains}}};
}

// dspid is hidden from the grid yet still sorts and filters the rows, so a match on it can keep a
// row whose visible cells do not show the typed text.
StagingTable BatchStaging()
{
    // The batch window has no filter of its own: its code column from the start, the batch number
    // and the supplier anywhere.
    return {db::Name("sp_inv_batch_erp"), QStringLiteral("批次信息"), QStringLiteral("FormTemp_Batch"), QStringLiteral("dspid"),
            {QStringLiteral("dspid")},
            {{QStringLiteral("dspid"), M::StartsWith}, {QStringLiteral("batch_no"), M::Contains}, {QStringLiteral("ddwid"), M::Contains}}};
}

}  // namespace masterdata

namespace {

const QString kHint = QStringLiteral("提示：");

}  // namespace

// The base class is initialised before the members, so it reads the name and caption from table
// before t_ moves them away. Later code must use t_, not table.
TStagingForm::TStagingForm(QWidget* owner, TFormDM& dm, masterdata::StagingTable table)
    : TChildForm(owner, table.componentName, table.caption), dm_(dm), t_(std::move(table)), rows_(dm.MainConnection)
{
    tbHZ = new QPushButton(QStringLiteral("汇总[&H]"), this);
    tbDC = new QPushButton(QStringLiteral("导出[&O]"), this);
    tbPrint = new QPushButton(QStringLiteral("打印[&P]"), this);
    tbSZBL = new QPushButton(QStringLiteral("表栏[&B]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    nvInsert = new QPushButton(QStringLiteral("增加"), this);
    nvDelete = new QPushButton(QStringLiteral("删除"), this);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {tbHZ, tbDC, tbPrint, tbSZBL, tbExit}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("过滤(F1)："), this));
    bar->addWidget(Edit_FilterContent);
    for (QPushButton* b : {nvInsert, nvDelete}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }

    // The columns without a row until "汇总[&H]"; no table named, so nothing can be written.
    rows_.Open(QStringLiteral("select * from ") + t_.table.sql(dm.MainConnection.dialect()) + QStringLiteral(" where 1=0"));
    model_ = new RowSetModel(rows_, this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    // Needs the columns that the empty open and the model provide, so it comes after both;
    // captions and hidden columns are then right before any row is loaded.
    shapeGrid();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);

    DBGridEh1->view()->installEventFilter(this);
    connect(tbHZ, &QPushButton::clicked, this, &TStagingForm::tbHZClick);
    connect(tbDC, &QPushButton::clicked, this, &TStagingForm::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TStagingForm::tbPrintClick);
    connect(tbSZBL, &QPushButton::clicked, this, &TStagingForm::tbSZBLClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    connect(nvInsert, &QPushButton::clicked, this, &TStagingForm::AddRow);
    connect(nvDelete, &QPushButton::clicked, this, &TStagingForm::DeleteRow);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    resize(1000, 600);
}

void TStagingForm::shapeGrid()
{
    const QHash<QString, QString> captions = masterdata::CatalogueTitles(dm_.MainConnection, t_.table);
    for (GridColumn& c : DBGridEh1->columns()) {
        // The captions are looked up by upper-case field name; a field without one is titled with
        // its own name.
        c.title = captions.value(c.field.toUpper(), c.field);
        c.visible = !t_.hidden.contains(c.field, Qt::CaseInsensitive);
        c.readOnly = true;
    }
    SetFieldDisplayFormats(dm_.MainConnection, *DBGridEh1);
    // tbSZBLClick passes the same component name and empty text, so the column dialog and this
    // setup refer to the same grid. Change both together.
    SetupGridColumns(dm_, *DBGridEh1, t_.componentName, QString());
}

void TStagingForm::tbHZClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    try {
        const db::Dialect& d = dm_.MainConnection.dialect();
        rows_.Open(QStringLiteral("select * from ") + t_.table.sql(d) + QStringLiteral(" order by ") +
                   db::Name::column(dm_.MainConnection, t_.table, t_.orderBy).sql(d));
        // Reached only when the query succeeded. A later failed load does not reset it, so export
        // and print stay enabled after one success.
        loaded_ = true;
    } catch (const db::DbError& e) {
        error = e.message();
    }
    // The error is kept until here so that the message box does not appear under the wait cursor.
    // The model is refreshed after a failure too, to match whatever rows_ then holds.
    QApplication::restoreOverrideCursor();
    // A filter typed before takes effect when its text changes again.
    model_->refresh();
    if (!error.isEmpty())
        ShowErrorBox(this, error);
}

void TStagingForm::applyFilter()
{
    masterdata::ApplyLiveFilter(rows_, {QString(), t_.filter}, Edit_FilterContent->text());
    model_->refresh();
}

void TStagingForm::AddRow()
{
    const int row = rows_.Append();
    // Folds the new row into the loaded ones, so it does not linger as a pending insert; DeleteRow
    // does the same with its removal.
    rows_.MergeChangeLog();
    model_->refresh();
    // The index is taken after the refresh, when the model knows the appended row.
    DBGridEh1->view()->setCurrentIndex(model_->index(row, 0));
}

void TStagingForm::DeleteRow()
{
    const int row = DBGridEh1->view()->currentIndex().row();
    // Without a current cell the row is -1, and the question is not asked. "No" is the default
    // button, so a stray Enter deletes nothing.
    if (row < 0 || row >= rows_.count())
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除当前行吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    rows_.Remove(row);
    rows_.MergeChangeLog();
    model_->refresh();
}

void TStagingForm::tbDCClick()
{
    if (!loaded_)
        return;
    masterdata::ExportGridToExcel(this, *DBGridEh1, windowTitle());
}

void TStagingForm::tbPrintClick()
{
    if (!loaded_)
        return;
    TablePrintOptions options;
    options.Title = windowTitle();
    options.TitleAlign = 1;
    // The date comes from the server, so a wrong workstation clock does not show on the print.
    options.FooterText = QStringLiteral("制表日期：") + dm_.GetServerNow().date().toString(QStringLiteral("yyyy-MM-dd"));
    PrintPreviewDataSet(this, options, *DBGridEh1);
}

void TStagingForm::tbSZBLClick()
{
    OpenColumnStyleDialog(*DBGridEh1, t_.componentName, QString());
}

bool TStagingForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the grid moves to the next cell.
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Enter without modifiers is taken; returning true keeps the key from the grid. Other
        // keys go on to the base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            DBGridEh1->moveToNextCell();
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TStagingForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        Edit_FilterContent->setFocus();
        return;
    case Qt::Key_Escape:
        // Esc does nothing here.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the filter box leaves the focus there, so typing can go on; from any other
        // control it moves to the next.
        if (QApplication::focusWidget() != Edit_FilterContent)
            focusNextChild();
        return;
    default:
        TChildForm::keyPressEvent(event);
    }
}

void TStagingForm::closeEvent(QCloseEvent* event)
{
    // No question about unsaved work is needed, since added and deleted rows were never meant for
    // the table.
    rows_.Close();
    TChildForm::closeEvent(event);
}
