/*
 * Lists stock that a stock-taking has missed, in two dialogs over one base: medicines absent from
 * the preparation list, and stock rows absent from a stock-taking document. The base owns filter,
 * grid, export and print, and each derived dialog supplies its query through read() and its
 * columns through layout(). btSumClick builds the filter, calls read() to fill rows_, sets read_
 * and has laidOut() rebuild the model and columns. Export and print do nothing until read_ is set.
 * CreateFor calls laidOut() once after construction, so the headings stand before the first read.
 */
#include "KC_LPMXForm.h"
#include "FormHelpers.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/HotKeys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace inventory {

namespace {

using namespace helpers;

// Window title, and through windowTitle() also the heading of the export and the printout.
const QString kCaption = QStringLiteral("漏盘药品明细表");

// The category and location conditions, bound.
void addFilter(QString& sql, QList<QPair<QString, QVariant>>& params, const MissedItemsFilter& f,
               const QString& locationColumn)
{
    // A prefix match: "A1" finds A1 and also A10. The value is bound, but locationColumn goes into
    // the SQL text itself, so callers pass a fixed column name.
    if (!f.location.isEmpty()) {
        sql += QStringLiteral(" and ") + locationColumn + QStringLiteral(" like :hw");
        params.append({QStringLiteral("hw"), f.location + u'%'});
    }
    // Empty and "%" both mean every category, so no condition is added. The condition names Y.LB,
    // so the calling query must give BM_YP the alias Y.
    if (!f.category.isEmpty() && f.category != QLatin1String("%")) {
        sql += QStringLiteral(" and Y.LB like :lb");
        params.append({QStringLiteral("lb"), f.category + u'%'});
    }
}

}  // namespace

// Adds up stock per medicine and location: batches of 30 and 20 at one location and 5 at another
// give two rows, 50 and 5. A medicine counts as listed when PDD_FB has it for the warehouse; the
// department is not compared there.
void OpenMissedOfPreparationList(RowSet& rows, const QString& dept, const QString& warehouse,
                                 const MissedItemsFilter& filter)
{
    QString sql = QStringLiteral(
        "select Y.BM, Y.MC, Y.GG, Y.JXMC, Y.SCCJ, Y.JLDW, sum(K.KCSL) as KCSL, K.HWBH from BM_YP Y "
        "join KC_KCDTB K on Y.BM=K.YPBM where K.BMBM=:bm and K.CKBM=:ck");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), dept}, {QStringLiteral("ck"), warehouse}};
    addFilter(sql, params, filter, QStringLiteral("K.HWBH"));
    // Appended after the filter, because conditions must stand before "group by". Y.LB is grouped
    // though not selected, since the order uses it.
    sql += QStringLiteral(" and not exists (select 1 from PDD_FB F where F.CKBM=:fck and F.YPBM=Y.BM) "
                          "group by Y.LB, Y.BM, Y.MC, Y.GG, Y.JXMC, Y.SCCJ, Y.JLDW, K.HWBH order by Y.LB, Y.BM, K.HWBH");
    params.append({QStringLiteral("fck"), warehouse});
    rows.Open(sql, params);
}

// Gives one line per stock row, without adding up. K.* brings in the batch, date and cost columns
// that the second dialog's layout shows.
void OpenMissedOfStockTaking(RowSet& rows, const QString& docNumber, const QString& stockDept,
                             const QString& warehouse, const MissedItemsFilter& filter)
{
    QString sql = QStringLiteral("select Y.BM, Y.MC, Y.GG, Y.JXMC, Y.SCCJ, Y.JLDW, K.* from BM_YP Y "
                                 "join KC_KCDTB K on Y.BM=K.YPBM where K.BMBM=:bm and K.CKBM=:ck");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), stockDept}, {QStringLiteral("ck"), warehouse}};
    // The medicine's own location, not the stock row's.
    addFilter(sql, params, filter, QStringLiteral("Y.HWBH"));
    // The receipt batch is not compared.
    sql += QStringLiteral(" and not exists (select 1 from PDD_MX M where M.ID=:id and M.YPBM=K.YPBM "
                          "and coalesce(M.SCPH, '')=coalesce(K.SCPH, '')) order by Y.LB, Y.BM, K.SCPH, K.RKPH");
    params.append({QStringLiteral("id"), docNumber});
    rows.Open(sql, params);
}

// Leaves the grid without columns: they depend on layout(), and a call from a base constructor
// does not reach the derived class. CreateFor calls laidOut() afterwards for that reason.
TMissedItemsForm::TMissedItemsForm(QWidget* owner, TFormDM& dm, const QString& objectName)
    : QDialog(owner), dm_(dm), rows_(std::make_unique<RowSet>(dm.MainConnection)),
      categories_(std::make_unique<RowSet>(dm.MainConnection))
{
    setObjectName(objectName);
    setWindowTitle(kCaption);
    cbLB = new QComboBox(this);
    cbLB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    IndentTreeLookup(*categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"),
                     QStringLiteral("ALL"));
    FillLookupBox(cbLB, *categories_, QStringLiteral("BM"), QStringLiteral("MC"));
    cbLB->setCurrentIndex(0);
    Edit_HWBH = new QLineEdit(this);
    Edit_HWBH->setObjectName(QStringLiteral("Edit_HWBH"));
    Edit_HWBH->setMaxLength(15);
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Return in the filter fields from pressing a button, so that keyPressEvent can move
        // to the next control.
        b->setAutoDefault(false);
        return b;
    };
    btSum = button("btSum", "汇总[&H]");
    btExport = button("btExport", "导出[&O]");
    btPrint = button("btPrint", "打印[&P]");
    btExit = button("btExit", "退出[&E]");
    connect(btSum, &QPushButton::clicked, this, &TMissedItemsForm::btSumClick);
    connect(btExport, &QPushButton::clicked, this, &TMissedItemsForm::btExportClick);
    connect(btPrint, &QPushButton::clicked, this, &TMissedItemsForm::btPrintClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("药品类别："), this));
    bar->addWidget(cbLB, 1);
    bar->addWidget(new QLabel(QStringLiteral("货位编号："), this));
    bar->addWidget(Edit_HWBH);
    for (QPushButton* b : {btSum, btExport, btPrint, btExit})
        bar->addWidget(b);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    model_ = new RowSetModel(*rows_, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);
    new WindowMnemonics(this);
    resize(900, 560);
}

TMissedItemsForm::~TMissedItemsForm() = default;

// Runs once before a read and again after each one. It fits the grid to the columns rows_ then
// has, so it must follow read().
void TMissedItemsForm::laidOut()
{
    // The derived dialog's field and title pairs, not the widget's QLayout.
    const auto fields = layout();
    // True before the first read: empty columns are added so that the grid can show its headings
    // without data. After a read the query's own columns are used.
    if (rows_->columns().isEmpty())
        for (const auto& [field, title] : fields)
        {
            RowSet::Column c;
            c.name = QString::fromLatin1(field);
            rows_->AddColumn(c);
        }
    // A fresh model over the rows as read: their columns may be new.
    RowSetModel* old = model_;
    // The grid is switched to the new model before the old one is released, so it does not point
    // at a deleted model.
    model_ = new RowSetModel(*rows_, this);
    DBGridEh1->setModel(model_);
    if (old)
        old->deleteLater();
    for (GridColumn& g : DBGridEh1->columns()) {
        // Hidden until a layout entry matches, which keeps out the further columns that K.*
        // brings, such as BMBM and CKBM.
        g.visible = false;
        g.readOnly = true;
        for (const auto& [field, title] : fields) {
            if (g.field.compare(QLatin1String(field), Qt::CaseInsensitive) != 0)
                continue;
            g.title = QString::fromUtf8(title);
            g.visible = true;
            const QString f = g.field.toUpper();
            if (f == QLatin1String("KCSL") || f == QLatin1String("KCJE"))
                g.decimals = 2;
        }
    }
    // The shown columns in the layout's order.
    DBGridEh1->applyColumns();
    QHeaderView* h = DBGridEh1->view()->horizontalHeader();
    int to = 0;
    for (const auto& [field, title] : fields) {
        const int logical = DBGridEh1->columnOf(QString::fromLatin1(field));
        // A field the rows lack takes no position, so the next one found moves up into its place.
        if (logical < 0)
            continue;
        // If the first field stands at position 3 it moves to 0, the next one to 1, and so on; the
        // hidden columns end up behind them.
        h->moveSection(h->visualIndex(logical), to++);
    }
}

// With nothing selected the category is "%", which addFilter treats as no condition.
void TMissedItemsForm::btSumClick()
{
    MissedItemsFilter f;
    f.category = cbLB->currentIndex() >= 0 ? cbLB->currentData().toString() : QStringLiteral("%");
    f.location = Edit_HWBH->text().trimmed();
    read(f);
    // Set after read() returns, so a first read that throws leaves export and print switched off.
    read_ = true;
    laidOut();
}

void TMissedItemsForm::btExportClick()
{
    if (!read_)
        return;
    ExcelExportOptions o;
    o.Title = windowTitle();
    o.TitleFontName = QStringLiteral("黑体");
    o.TitleFontSize = 18;
    // Taken from the view, so the export follows the columns that laidOut() left visible.
    o.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *model_, o);
}

void TMissedItemsForm::btPrintClick()
{
    // Until a read the grid holds headings only, so there is nothing to print.
    if (!read_)
        return;
    TablePrintOptions o;
    o.Title = windowTitle();
    o.FooterText = QStringLiteral("制表日期：") + QLocale().toString(dm_.SessionDate, QLocale::ShortFormat);
    o.PaperSize = 9;
    o.TitleAlign = 0;
    PrintPreviewDataSet(this, o, *DBGridEh1);
}

void TMissedItemsForm::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter go to the next control first; if that is declined, QDialog handles them
    // like other keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

// laidOut() needs the complete object, because it calls the layout() defined in this class.
TFormKC_LPMX1* TFormKC_LPMX1::CreateFor(QWidget* owner, TFormDM& dm, const QString& deptCode,
                                        const QString& warehouseCode)
{
    auto* w = new TFormKC_LPMX1(owner, dm, deptCode, warehouseCode);
    w->laidOut();
    return w;
}

// Department and warehouse stay fixed for the dialog's life; only category and location can differ
// from one read to the next.
TFormKC_LPMX1::TFormKC_LPMX1(QWidget* owner, TFormDM& dm, const QString& dept, const QString& warehouse)
    : TMissedItemsForm(owner, dm, QStringLiteral("FormKC_LPMX1")), dept_(dept), warehouse_(warehouse)
{
}

void TFormKC_LPMX1::read(const MissedItemsFilter& filter) { OpenMissedOfPreparationList(*rows_, dept_, warehouse_, filter); }

// Pairs of field and title; their order is the order on screen. The fields are those the summing
// query selects, so one added here must be added to its select and group lists too.
QList<std::pair<const char*, const char*>> TFormKC_LPMX1::layout() const
{
    return {{"BM", "药品编码"}, {"MC", "药品名称"}, {"GG", "规格"},        {"JXMC", "剂型"},
            {"SCCJ", "生产厂家"}, {"JLDW", "单位"},   {"KCSL", "库存数量"}, {"HWBH", "货位编号"}};
}

// Like the first dialog, it is laid out here and opens with headings but no rows until btSumClick
// reads them.
TFormKC_LPMX2* TFormKC_LPMX2::CreateFor(QWidget* owner, TFormDM& dm, const QString& docNumber,
                                        const QString& stockDept, const QString& warehouseCode)
{
    auto* w = new TFormKC_LPMX2(owner, dm, docNumber, stockDept, warehouseCode);
    w->laidOut();
    return w;
}

TFormKC_LPMX2::TFormKC_LPMX2(QWidget* owner, TFormDM& dm, const QString& number, const QString& stockDept,
                             const QString& warehouse)
    : TMissedItemsForm(owner, dm, QStringLiteral("FormKC_LPMX2")), number_(number), stockDept_(stockDept),
      warehouse_(warehouse)
{
}

// The document number takes part only in the "not exists" test; the stock rows themselves are
// chosen by department, warehouse and filter.
void TFormKC_LPMX2::read(const MissedItemsFilter& filter)
{
    OpenMissedOfStockTaking(*rows_, number_, stockDept_, warehouse_, filter);
}

// Shows batch, dates and cost as well, because its rows are single stock rows and not sums. SCPH
// to HWBH, apart from JLDW, come from K.*, so the location shown is the stock row's.
QList<std::pair<const char*, const char*>> TFormKC_LPMX2::layout() const
{
    return {{"BM", "药品编码"},   {"MC", "药品名称"},   {"GG", "规格"},       {"JXMC", "剂型"},
            {"SCCJ", "生产厂家"}, {"SCPH", "生产批号"}, {"SCRQ", "生产日期"}, {"YXQZ", "有效期至"},
            {"JLDW", "单位"},     {"KCSL", "库存数量"}, {"CBJJ", "成本均价"}, {"KCJE", "库存金额"},
            {"HWBH", "货位编号"}};
}

}  // namespace inventory
