/*
 * Looks up where one trace code was booked and shows the bookings in a grid that can be printed,
 * exported or opened document by document. The window keeps a single RowSet, rows_:
 * ReadTraceCodeRows rebuilds it on each query, model_ presents it to the grid, and the double
 * click reads the document's kind and number back from it. The list in columns() shapes both the
 * set and the grid, so the two stay in step. Print, export and double click do nothing until a
 * first query has set queried_.
 */
#include "GSP_JgmQueryForm.h"

#include "GridDoubleClick.h"
#include "RegisterForms.h"  // ExportRegisterTable, ListToolButton, ShowListColumns

#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace gsp {

namespace {

// Code and name of each document kind. The codes are plain ASCII and compared as Latin-1; the
// names are not, so they have to go through fromUtf8.
const char* const kKinds[][2] = {
    {"QCKCD", "期初库存单"}, {"RKD", "采购入库单"},    {"THD", "采购退货单"},    {"XSD", "销售出库单"},
    {"XTD", "销售退货单"},   {"DCD", "调拨单(调出)"}, {"DRD", "调拨单(调入)"}, {"BSD", "报损单"},
    {"BYD", "报溢单"},       {"PDD", "盘点单"},
};

const QList<RegisterColumn>& columns()
{
    // ReadTraceCodeRows creates its columns from this list and fetches values by field name, so a
    // field has to match a column or alias of the select. LXMC is the exception: it is worked out
    // from DJLX, which is carried without a heading for the double click.
    static const QList<RegisterColumn> c = {
        {"SJ", QStringLiteral("扫描时间"), 19, false, false, QStringLiteral("yyyy-MM-dd hh:mm:ss")},
        {"YPBM", QStringLiteral("药品编码"), 10},
        {"YPMC", QStringLiteral("药品名称"), 16},
        {"YPGG", QStringLiteral("规格"), 10},
        {"JXMC", QStringLiteral("剂型"), 6},
        {"SCCJ", QStringLiteral("生产厂家"), 16},
        {"SCPH", QStringLiteral("生产批号"), 10},
        {"DJLX", QString(), 6, false, true},
        {"LXMC", QStringLiteral("单据类型"), 12},
        {"DJID", QStringLiteral("单据编号"), 16},
        {"BMMC", QStringLiteral("部门"), 10},
        {"CZY", QStringLiteral("操作员"), 8},
    };
    return c;
}

}  // namespace

QString TraceCodeKindName(const QString& kind)
{
    for (const auto& k : kKinds)
        if (kind == QLatin1String(k[0]))
            return QString::fromUtf8(k[1]);
    return {};
}

void ReadTraceCodeRows(db::Connection& c, const QString& code, RowSet& rows)
{
    // Read into a set of its own first: LXMC is no column of the select, so the result is copied
    // into a set that has room for it.
    RowSet read(c);
    read.Open(QStringLiteral("select J.SJ,J.YPBM,Y.MC as YPMC,Y.GG as YPGG,Y.JXMC,Y.SCCJ,J.SCPH,J.DJLX,J.DJID,B.MC as BMMC,J.CZY "
                             "from JG_JGDTB J, BM_YP Y, BM_BM B where J.YPBM=Y.BM and J.BMBM=B.BM and J.CODE=:code "
                             "order by J.YPBM,J.SJ"),
              {{QStringLiteral("code"), code}});
    rows.Close();
    for (const RegisterColumn& col : columns()) {
        RowSet::Column column;
        column.name = col.field.text();
        const int i = read.columnIndex(column.name);
        // Types follow the select; LXMC is not found there (index below 0) and becomes varchar.
        column.LX = i >= 0 ? read.columns()[i].LX : QStringLiteral("varchar");
        rows.AddColumn(column);
    }
    for (int r = 0; r < read.count(); ++r) {
        const int row = rows.Append();
        for (const RegisterColumn& col : columns()) {
            const QString name = col.field.text();
            rows.setValue(row, name, name == QLatin1String("LXMC") ? QVariant(TraceCodeKindName(read.value(r, "DJLX").toString()))
                                                                   : read.value(r, name));
        }
    }
    // Folds the appended rows into the set's data, so they do not stand as edits.
    rows.MergeChangeLog();
}

TFormGSP_JgmQuery::TFormGSP_JgmQuery(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormGSP_JgmQuery"), QStringLiteral("追溯码查询")), dm_(dm), rows_(dm.MainConnection)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("追溯码(&T)："), this));
    LabeledEdit_CODE = new QLineEdit(this);
    LabeledEdit_CODE->setObjectName(QStringLiteral("LabeledEdit_CODE"));
    LabeledEdit_CODE->setMinimumWidth(240);
    // The label was added first and so is item 0 of the bar; as its buddy the box is reached with
    // Alt+T.
    static_cast<QLabel*>(bar->itemAt(0)->widget())->setBuddy(LabeledEdit_CODE);
    bar->addWidget(LabeledEdit_CODE);
    tbHZ = ListToolButton(this, bar, QStringLiteral("汇总[&H]"));
    tbPrint = ListToolButton(this, bar, QStringLiteral("打印[&P]"));
    tbDC = ListToolButton(this, bar, QStringLiteral("导出[&O]"));
    tbExit = ListToolButton(this, bar, QStringLiteral("退出[&E]"));
    bar->addStretch();
    layout->addLayout(bar);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("双击－打开单据"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGridEh1, 1);

    // The columns without rows until a code is queried.
    ReadTraceCodeRows(dm.MainConnection, QString(), rows_);
    // Made once the set has its columns. Later queries refill rows_ in place, so tbHZClick only
    // has to refresh the model.
    model_ = std::make_unique<RowSetModel>(rows_);
    DBGridEh1->setModel(model_.get());
    showColumns();
    SetupGridColumns(dm, *DBGridEh1, objectName(), QString());

    connect(tbHZ, &QPushButton::clicked, this, &TFormGSP_JgmQuery::tbHZClick);
    connect(tbPrint, &QPushButton::clicked, this, &TFormGSP_JgmQuery::tbPrintClick);
    connect(tbDC, &QPushButton::clicked, this, &TFormGSP_JgmQuery::tbDCClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    connect(LabeledEdit_CODE, &QLineEdit::returnPressed, this, &TFormGSP_JgmQuery::tbHZClick);
    OnGridDoubleClick(*DBGridEh1, this, [this] { DBGridEh1DblClick(); });
    resize(1000, 600);
}

TFormGSP_JgmQuery::~TFormGSP_JgmQuery() = default;

// Runs again after each query, because ReadTraceCodeRows rebuilds the set's columns and the
// display format given here, such as the date and time pattern of SJ, has to be set anew.
void TFormGSP_JgmQuery::showColumns()
{
    ShowListColumns(*DBGridEh1, columns());
    for (GridColumn& g : DBGridEh1->columns())
        if (!g.visible)
            g.tag = 1;
    for (const RegisterColumn& c : columns())
        if (const int i = rows_.columnIndex(c.field.text()); i >= 0 && !c.format.isEmpty()) {
            RowSet::Column::Display shown = rows_.columns()[i].display;
            shown.format = c.format;
            rows_.SetDisplay(i, shown);
        }
    DBGridEh1->applyColumns();
}

void TFormGSP_JgmQuery::tbHZClick()
{
    // An empty box leaves the last result on screen and queried_ as it was.
    const QString code = LabeledEdit_CODE->text().trimmed();
    if (code.isEmpty())
        return;
    {
        WaitCursor wait;
        ReadTraceCodeRows(dm_.MainConnection, code, rows_);
    }
    // Set after the read, so a first query that throws does not turn on printing, export and
    // opening.
    queried_ = true;
    model_->refresh();
    showColumns();
    ListSetCurrentRow(*DBGridEh1, 0, rows_.count());
}

void TFormGSP_JgmQuery::DBGridEh1DblClick()
{
    const int row = ListCurrentRow(*DBGridEh1, rows_.count());
    if (!queried_ || row < 0)
        return;
    const QString kind = rows_.value(row, QStringLiteral("DJLX")).toString();
    const QString number = rows_.value(row, QStringLiteral("DJID")).toString();
    if (kind.isEmpty() || number.isEmpty())
        return;
    // A kind nobody opens here is named, never passed over in silence.
    if (!WindowRegistry::CanOpenBill(kind)) {
        // A kind outside kKinds has no name, so its bare code is shown instead.
        const QString name = rows_.value(row, QStringLiteral("LXMC")).toString();
        WindowRegistry::SayMissing(this, name.isEmpty() ? kind : name);
        return;
    }
    WindowRegistry::OpenBillForm(kind, number, 0);
}

void TFormGSP_JgmQuery::tbPrintClick()
{
    if (!queried_)
        return;
    printOptions_ = {};
    printOptions_.Title = windowTitle();
    printOptions_.PageHeader = QStringLiteral("追溯码：") + LabeledEdit_CODE->text();
    printOptions_.PaperSize = 8;
    printOptions_.Orientation = 1;
    printOptions_.TitleAlign = 1;
    printOptions_.HeaderAlign = 0;
    PrintPreviewDataSet(this, printOptions_, *DBGridEh1);
}

void TFormGSP_JgmQuery::tbDCClick()
{
    if (!queried_)
        return;
    ExportRegisterTable(this, *DBGridEh1, *model_);
}

void TFormGSP_JgmQuery::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Enter in the code box is 汇总 (its returnPressed), not a move.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == LabeledEdit_CODE) {
        // QLineEdit lets Return travel on to its parent after emitting returnPressed. Without this
        // stop the same key press would also go to EnterToNextControl.
        event->accept();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TChildForm::keyPressEvent(event);
}

}  // namespace gsp
