/*
 * Shows split-document lines above and, for the line double-clicked, a running balance of its
 * batch below. 汇总 fills the upper set through ReadRecordRows; a double click passes the current
 * row to BuildSplitSaleRecord, which reads the sales, sorts them with the split and fills the
 * lower set in memory. Each set is shown through its own RowSetModel, so a change to a set has to
 * be followed by a refresh of that model. queried_ holds back the double click and the upper
 * export and print until a read has succeeded. Moving to another upper row empties the lower set,
 * so the two grids keep to the same line.
 */
#include "GSP_YPCLXSJLForm.h"
#include "GridDoubleClick.h"
#include "RecordFields.h"

#include "base/DateHelpers.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "lists/QueryConditionsForm.h"
#include "print/PrintFormatForms.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace gsp {

namespace {

using namespace fields;

const QString kAll = QStringLiteral("%");
const QString kSplitsTitle = QStringLiteral("药品拆零记录");
const QString kSalesTitle = QStringLiteral("药品拆零销售记录");
// These short names go to the format look-up, the format setup and the print call alike. If one
// place used another name, the setup would change a format that the print does not use.
const QString kSplitsFormat = QStringLiteral("YPCLJL");
const QString kSalesFormat = QStringLiteral("YPCLXSJL");
// The balance's places: those of the record's quantity columns.
constexpr int kQuantityScale = 4;

// The split-sale record's columns: name, caption, kind, width in characters, shown.
struct SaleColumn {
    // The key under which BuildSplitSaleRecord stores its values; it has to match the literals
    // used there.
    db::Name name;
    const char* caption;
    const char* kind;  // varchar, int, numeric, date (a date-time shown as the date)
    int width;
    bool shown;
};
// One table feeds both the in-memory set and the lower grid, so a column added here reaches both.
// RQ, LX and ID are filled for each row though not shown. CLRQ and XSRQ are varchar because they
// hold dayText's result: the first is set on the split row only, the second on sale rows only.
const SaleColumn kSaleColumns[] = {
    {"RQ", "单据日期", "date", 10, false},    {"LX", "单据类型", "int", 4, false},
    {"ID", "单据编号", "varchar", 16, false}, {"CLRQ", "起拆日期", "varchar", 10, true},
    {"XSRQ", "销售日期", "varchar", 10, true}, {"YPBM", "药品编码", "varchar", 10, true},
    {"YPMC", "药品名称", "varchar", 20, true}, {"TYMC", "通用名称", "varchar", 20, true},
    {"YPGG", "规格", "varchar", 10, true},     {"JXMC", "剂型", "varchar", 10, true},
    {"SCCJ", "生产厂家", "varchar", 20, true}, {"PZWH", "批准文号", "varchar", 20, true},
    {"SCPH", "生产批号", "varchar", 20, true}, {"YXQZ", "有效期至", "date", 10, true},
    {"JLDW", "单位", "varchar", 4, true},      {"CLSL", "拆零数量", "numeric", 10, true},
    {"XSSL", "销售数量", "numeric", 10, true}, {"KCSL", "库存数量", "numeric", 10, true},
    {"SWRQ", "售完日期", "date", 10, true},    {"CLR", "拆零人", "varchar", 10, true},
    {"JBR", "经办人", "varchar", 10, true},    {"FHR", "复核人", "varchar", 10, true},
};

QList<RegisterColumn> saleGridColumns()
{
    QList<RegisterColumn> out;
    for (const SaleColumn& s : kSaleColumns) {
        RegisterColumn c;
        c.field = s.name;
        // The captions are narrow UTF-8 literals; fromLatin1 would garble the Chinese text.
        c.title = QString::fromUtf8(s.caption);
        c.width = s.width;
        c.hidden = !s.shown;
        out << c;
    }
    return out;
}

// An invalid date-time gives an empty text, not an error.
QString dayText(const QDateTime& t) { return t.date().toString(QStringLiteral("yyyy-MM-dd")); }

// One row of the record before it is placed: its sort key and its values.
struct SaleRow {
    QDateTime date;
    int kind = 0;  // 0 the split, 1 a sale
    QString id;
    // The sale line's XH, which parts two lines of one document; it stays 0 for the split.
    int line = 0;
    // Kept without a direction: the balance loop adds it for kind 0 and subtracts it for kind 1.
    double quantity = 0;
    // Column name to value. A column missing here is simply not written, so the split row gets no
    // XSSL and a sale row no CLSL.
    QVariantMap values;
};

QDateEdit* shortDatePicker(QWidget* parent, const QDate& date)
{
    auto* p = new QDateEdit(parent);
    p->setCalendarPopup(true);
    p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    p->setDate(date);
    return p;
}

// Makes the button, appends it to the bar and names it; connecting it is left to the caller.
QPushButton* button(QWidget* parent, QHBoxLayout* bar, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog an auto-default button takes the Enter key; this turns that off.
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

}  // namespace

// Built once, on the first call, and shared from then on by the constructor, the query and the
// conditions dialog. BuildSplitSaleRecord reads its rows by these field names (BMBM, RQ, SL,
// JBRMC, SHR and the medicine's columns), so renaming a field here means changing it there as
// well.
const RecordDescription& SplitLinesRecord()
{
    static const RecordDescription r = [] {
        RecordDescription d;
        d.code = kSplitsFormat;
        d.caption = kSplitsTitle;
        d.header = "CLD_ZB";
        d.lines = "CLD_MX";
        d.printShortName = kSplitsFormat;
        d.costColumns.clear();
        d.fields = {
            text("BMBM", "Z.BMBM", "部门编码", 10, 0),
            text("BMMC", "Z.BMMC", "部门", 15, 1),
            text("ID", "Z.ID", "拆零单号", 16, 2),
            date("RQ", "Z.RQ", "起拆日期", 3),
            text("YPBM", "M.YPBM", "药品编码", 20, 4),
            text("YPMC", "M.YPMC", "药品名称", 50, 5),
            text("TYMC", "Y.TYMC", "通用名称", 50, 0),
            text("YPGG", "M.YPGG", "规格", 50, 6),
            text("JXMC", "M.JXMC", "剂型", 10, 7),
            text("SCCJ", "M.SCCJ", "生产厂家", 50, 8),
            text("PZWH", "Y.PZWH", "批准文号", 50, 9),
            text("SCPH", "M.SCPH", "产品批号", 20, 10),
            date("YXQZ", "M.YXQZ", "有效期", 11),
            text("JLDW", "M.JLDW", "单位", 4, 12, true),
            decimal("SL", "M.SL", "拆零数量", 13),
            text("JBRMC", "Z.JBRMC", "拆零人", 10, 14),
            text("SHR", "Z.SHR", "复核人", 10, 15),
        };
        return d;
    }();
    return r;
}

// The constructor calls this before it makes the model, so the lower grid has its columns even
// while there are no rows.
void AddSplitSaleColumns(RowSet& record)
{
    for (const SaleColumn& s : kSaleColumns) {
        RowSet::Column c;
        c.name = s.name.text();
        const QString kind = QString::fromLatin1(s.kind);
        if (kind == QLatin1String("date")) {
            // Stored with its time but shown as the day: a sale of 2024-05-03 14:20 appears as
            // 2024-05-03.
            c.LX = QStringLiteral("datetime");
            c.display.format = QStringLiteral("yyyy-MM-dd");
        } else if (kind == QLatin1String("numeric")) {
            c.LX = kind;
            c.KD = 16;
            // The same constant is the scale of the FixedSum below, so the column and the balance
            // keep the same four places.
            c.XSW = kQuantityScale;
        } else {
            c.LX = kind;
        }
        c.display.caption = QString::fromUtf8(s.caption);
        c.display.width = s.width;
        c.display.visible = s.shown;
        record.AddColumn(c);
    }
}

// Collects the split and its sales in a list, sorts the list, then walks it once with the running
// balance and appends the rows to keep. Values are gathered by column name first because a row's
// place and balance are known only after the sort.
void BuildSplitSaleRecord(db::Connection& c, const RowSet& splits, int row, RowSet& record)
{
    // Emptied before the row is checked: a row out of range, such as -1 for no current row, leaves
    // an empty record and not the one of an earlier line.
    record.RemoveFrom(0);
    record.MergeChangeLog();
    if (row < 0 || row >= splits.count())
        return;
    const auto split = [&](const char* field) { return splits.value(row, QString::fromLatin1(field)); };
    // The order matters: the loop over the query takes medicine[i] from result column 3 + i, so
    // YPBM is column 3 and JLDW column 12. A change to this list or to the select list has to be
    // made in both.
    const QStringList medicine{QStringLiteral("YPBM"), QStringLiteral("YPMC"), QStringLiteral("TYMC"),
                               QStringLiteral("YPGG"), QStringLiteral("JXMC"), QStringLiteral("SCCJ"),
                               QStringLiteral("PZWH"), QStringLiteral("SCPH"), QStringLiteral("YXQZ"),
                               QStringLiteral("JLDW")};

    QList<SaleRow> rows;
    // kind and line keep their 0, which marks this row as the split.
    SaleRow first;
    first.date = db::toDateTime(split("RQ"));
    first.id = split("ID").toString();
    first.quantity = split("SL").toDouble();
    for (const QString& m : medicine)
        first.values.insert(m, splits.value(row, m));
    first.values.insert(QStringLiteral("CLRQ"), dayText(first.date));
    // The shown quantity is the value as read; the double in first.quantity serves the balance and
    // the query's limit.
    first.values.insert(QStringLiteral("CLSL"), split("SL"));
    first.values.insert(QStringLiteral("CLR"), split("JBRMC"));
    first.values.insert(QStringLiteral("FHR"), split("SHR"));
    rows << first;

    // The department's approved sales of the batch from the split's moment on, none of more than
    // was split.
    db::Query q(c, QStringLiteral("select Z.ID, Z.RQ, M.XH, M.YPBM, M.YPMC, Y.TYMC, M.YPGG, M.JXMC, M.SCCJ, Y.PZWH, "
                                  "M.SCPH, M.YXQZ, M.JLDW, M.SL, Z.JBRMC, Z.SHR from XSD_ZB Z join XSD_MX M on Z.ID=M.ID "
                                  "join BM_YP Y on M.YPBM=Y.BM where Z.SH=:sh and Z.BMBM=:bm and Z.RQ>=:rq "
                                  "and M.YPBM=:yp and M.SCPH=:ph and M.SL<=:sl"));
    // The full moment of the split is bound, not its day: for a split at 10:00, a sale at 09:30
    // that day is not read. The limit on SL works per line: with 10 units split, a line of 12 is
    // not read at all, while two lines of 6 both are, and the balance deals with them.
    q.bind(QStringLiteral("sh"), QStringLiteral("T"))
        .bind(QStringLiteral("bm"), split("BMBM").toString())
        .bind(QStringLiteral("rq"), first.date)
        .bind(QStringLiteral("yp"), split("YPBM").toString())
        .bind(QStringLiteral("ph"), split("SCPH").toString())
        .bind(QStringLiteral("sl"), first.quantity)
        .exec();
    while (q.next()) {
        SaleRow s;
        s.kind = 1;
        s.id = q.value(0).toString();
        s.date = db::toDateTime(q.value(1));
        s.line = q.value(2).toInt();
        // Column 13 follows the ten medicine columns; 14 and 15 are the seller and the checker.
        s.quantity = q.value(13).toDouble();
        for (int i = 0; i < medicine.size(); ++i)
            s.values.insert(medicine[i], q.value(3 + i));
        s.values.insert(QStringLiteral("XSRQ"), dayText(s.date));
        s.values.insert(QStringLiteral("XSSL"), q.value(13));
        s.values.insert(QStringLiteral("JBR"), q.value(14));
        s.values.insert(QStringLiteral("FHR"), q.value(15));
        rows << s;
    }
    // By date and time, the split before a sale of its instant, then by number and line.
    std::stable_sort(rows.begin(), rows.end(), [](const SaleRow& a, const SaleRow& b) {
        // The query has no order by, so this comparison alone decides the order, and the balance
        // depends on it.
        if (a.date != b.date)
            return a.date < b.date;
        // At the same instant kind 0 goes first. Were a sale of 4 taken before its split of 10,
        // the balance would start at -4 and the sale would be left out.
        if (a.kind != b.kind)
            return a.kind < b.kind;
        // Numbers are compared as text, character by character.
        if (a.id != b.id)
            return a.id < b.id;
        // Two lines of one document share date, kind and number; XH keeps them in the document's
        // order.
        return a.line < b.line;
    });

    // The units left after each row, added exactly. A sale that empties the split gives its day
    // as the sold-out date and no balance; rows below zero are not part of the record. A split
    // of nothing shows its balance of 0: it has no sale day to give.
    FixedSum balance(kQuantityScale);
    // Example: a split of 10 followed by sales of 4, 6 and 1. The rows show a balance of 10, then
    // 6; the sale of 6 leaves 0 and gets the sold-out date; the sale of 1 leaves -1 and is not
    // appended.
    for (const SaleRow& s : rows) {
        if (s.kind == 0)
            balance.add(s.quantity);
        else
            balance.subtract(s.quantity);
        // Why the sum is not kept in a double: 0.3 - 0.1 - 0.2 gives a tiny negative number there,
        // and the sale that empties the split would be dropped as below zero.
        const double left = balance.value();
        // The quantity has already been subtracted, so a row left out still counts in the balance
        // of the rows after it.
        if (left < 0)
            continue;
        const int r = record.Append();
        record.setValue(r, QStringLiteral("RQ"), s.date);
        record.setValue(r, QStringLiteral("LX"), s.kind);
        record.setValue(r, QStringLiteral("ID"), s.id);
        // Only the values gathered for this row are written; the running ones, SWRQ and KCSL,
        // follow below.
        for (auto v = s.values.cbegin(); v != s.values.cend(); ++v)
            record.setValue(r, v.key(), v.value());
        if (left == 0 && s.kind == 1)
            record.setValue(r, QStringLiteral("SWRQ"), QDateTime(s.date.date(), QTime(0, 0)));
        else
            record.setValue(r, QStringLiteral("KCSL"), left);
    }
    // Takes the appended rows as the set's base state, so they do not stand as pending edits.
    record.MergeChangeLog();
}

// ---- The window -------------------------------------------------------------------------------

TFormGSP_YPCLXSJL_List::TFormGSP_YPCLXSJL_List(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormGSP_YPCLXSJL_List"), kSalesTitle), dm_(dm),
      splits_(std::make_unique<RowSet>(dm.MainConnection)), record_(std::make_unique<RowSet>(dm.MainConnection)),
      departments_(std::make_unique<RowSet>(dm.MainConnection))
{
    auto* layout = new QVBoxLayout(this);

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    // Both pickers start on the session date, so the first 汇总 covers that one day unless the user
    // changes it.
    DateTimePicker1 = shortDatePicker(this, dm.SessionDate);
    DateTimePicker2 = shortDatePicker(this, dm.SessionDate);
    period->addWidget(DateTimePicker1);
    period->addWidget(new QLabel(QStringLiteral("至"), this));
    period->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(this);
    DateHelpers::FillDatePresets(ComboBox_sd);
    period->addWidget(ComboBox_sd);
    period->addWidget(new QLabel(QStringLiteral("部门："), this));
    // Only the listed keys: no typed text can stand for a department the operator may not see.
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setEditable(false);
    DBLookupComboboxEh_BM->setMinimumWidth(160);
    period->addWidget(DBLookupComboboxEh_BM);
    btHZ = button(this, period, QStringLiteral("汇总[&H]"), "btHZ");
    btTJ = button(this, period, QStringLiteral("条件[&T]"), "btTJ");
    btExit = button(this, period, QStringLiteral("退出[&E]"), "btExit");
    period->addStretch();
    layout->addLayout(period);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    auto* upper = new QWidget(Splitter1);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar1 = new QHBoxLayout;
    lbSplits = new QLabel(kSplitsTitle, upper);
    bar1->addWidget(lbSplits);
    bar1->addWidget(new QLabel(QStringLiteral("双击当前行 => 汇总拆零销售记录"), upper));
    bar1->addStretch();
    tbDC1 = button(upper, bar1, QStringLiteral("导出"), "tbDC1");
    tbPrint1 = button(upper, bar1, QStringLiteral("打印"), "tbPrint1");
    tbPrintFormat1 = button(upper, bar1, QStringLiteral("格式"), "tbPrintFormat1");
    upperLayout->addLayout(bar1);
    DBGridEh1 = new DataGrid(upper);
    upperLayout->addWidget(DBGridEh1, 1);

    auto* lower = new QWidget(Splitter1);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar2 = new QHBoxLayout;
    lbSales = new QLabel(kSalesTitle, lower);
    bar2->addWidget(lbSales);
    bar2->addStretch();
    tbDC2 = button(lower, bar2, QStringLiteral("导出"), "tbDC2");
    tbPrint2 = button(lower, bar2, QStringLiteral("打印"), "tbPrint2");
    tbPrintFormat2 = button(lower, bar2, QStringLiteral("格式"), "tbPrintFormat2");
    lowerLayout->addLayout(bar2);
    DBGridEh2 = new DataGrid(lower);
    lowerLayout->addWidget(DBGridEh2, 1);
    layout->addWidget(Splitter1, 1);

    // Both lists are read-only and keep their order: a title click does nothing.
    for (DataGrid* g : {DBGridEh1, DBGridEh2}) {
        g->setTitleSorting(false);
        g->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    DBGridEh1->view()->setToolTip(QStringLiteral("双击当前行 => 汇总拆零销售记录"));

    // The upper list keeps the window's own columns: no operator layout.
    AddRecordColumns(SplitLinesRecord(), *splits_);
    // Made once the columns exist. The models are declared after the sets in the class and so are
    // destroyed before the rows they refer to.
    splitsModel_ = std::make_unique<RowSetModel>(*splits_);
    // A view gets a new selection model together with its model, so the connection to
    // currentRowChanged further down has to come after this line.
    DBGridEh1->setModel(splitsModel_.get());
    ShowListColumns(*DBGridEh1, RecordViewOf(SplitLinesRecord()).columns);
    SetupGridColumns(dm, *DBGridEh1, QString(), QString());
    DBGridEh1->applyColumns();

    AddSplitSaleColumns(*record_);
    recordModel_ = std::make_unique<RowSetModel>(*record_);
    DBGridEh2->setModel(recordModel_.get());
    ShowListColumns(*DBGridEh2, saleGridColumns());
    DBGridEh2->applyColumns();

    LoadDepartmentLookup(dm, *departments_, false, true, QStringLiteral("ALL"));
    // The shown text is the name; the code rides along as item data, which is what btHZClick puts
    // into the scope.
    for (int r = 0; r < departments_->count(); ++r)
        DBLookupComboboxEh_BM->addItem(departments_->value(r, "MC").toString(), departments_->value(r, "BM"));
    // Starts on the entry whose code is "%". If the loaded list has none, findData gives -1 and
    // nothing is selected.
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(kAll));

    connect(btHZ, &QPushButton::clicked, this, &TFormGSP_YPCLXSJL_List::btHZClick);
    connect(btTJ, &QPushButton::clicked, this, &TFormGSP_YPCLXSJL_List::btTJClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(tbDC1, &QPushButton::clicked, this, &TFormGSP_YPCLXSJL_List::tbDC1Click);
    connect(tbPrint1, &QPushButton::clicked, this, &TFormGSP_YPCLXSJL_List::tbPrint1Click);
    connect(tbPrintFormat1, &QPushButton::clicked, this, &TFormGSP_YPCLXSJL_List::tbPrintFormat1Click);
    connect(tbDC2, &QPushButton::clicked, this, &TFormGSP_YPCLXSJL_List::tbDC2Click);
    connect(tbPrint2, &QPushButton::clicked, this, &TFormGSP_YPCLXSJL_List::tbPrint2Click);
    connect(tbPrintFormat2, &QPushButton::clicked, this, &TFormGSP_YPCLXSJL_List::tbPrintFormat2Click);
    // activated fires on the user's choice only, so filling the box in code does not move the
    // dates.
    connect(ComboBox_sd, &QComboBox::activated, this, &TFormGSP_YPCLXSJL_List::ComboBox_sdChange);
    OnGridDoubleClick(*DBGridEh1, this, [this] { DBGridEh1DblClick(); });
    // Another split line chosen: the record shown is no longer its record.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Moving between cells of one row keeps the record. Coming from no current row
                // (-1) to row 0 counts as a change and empties it.
                if (current.row() != previous.row())
                    clearRecord();
            });
}

// Defined here because the header only forward-declares RowSet and RowSetModel, and unique_ptr
// needs the complete types to delete them.
TFormGSP_YPCLXSJL_List::~TFormGSP_YPCLXSJL_List() = default;

void TFormGSP_YPCLXSJL_List::clearRecord()
{
    // Spares the lower grid a refresh on each cursor move while there is nothing to remove.
    if (record_->count() == 0)
        return;
    record_->RemoveFrom(0);
    record_->MergeChangeLog();
    recordModel_->refresh();
    DBGridEh2->applyColumns();
}

// Reads the upper list afresh from the pickers, the department and the held conditions; the lower
// record is emptied only if rows were found.
void TFormGSP_YPCLXSJL_List::btHZClick()
{
    // Fixed at the time of the query: the print's period variables then state the period of the
    // listed rows even if the pickers are moved afterwards.
    DateFromText = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    DateToText = DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    RegisterListScope scope;
    scope.from = DateTimePicker1->date();
    scope.to = DateTimePicker2->date();
    scope.department = DBLookupComboboxEh_BM->currentData().toString();
    scope.conditions = Conditions;
    // Set back to true only after the read. If ReadRecordRows throws, the flag stays false and the
    // double click, upper export and upper print do nothing.
    queried_ = false;
    splits_->Close();
    // The grid drops the old rows before the read, so a failed read does not leave them on view.
    splitsModel_->refresh();
    ReadRecordRows(dm_, SplitLinesRecord(), scope, *splits_);
    queried_ = true;
    splitsModel_->refresh();
    DBGridEh1->applyColumns();
    // Rows found put the cursor on the first, which is not the line of the record shown; none
    // leave the record as it was.
    if (splits_->count() > 0) {
        // Called outright and not left to the cursor move: when the cursor already stands on row
        // 0, currentRowChanged need not fire.
        clearRecord();
        ListSetCurrentRow(*DBGridEh1, 0, splits_->count());
    }
}

void TFormGSP_YPCLXSJL_List::btTJClick()
{
    // Accepted conditions are only stored and take effect at the next 汇总; cancelling keeps the
    // earlier ones.
    TFormCX_TJ dialog(dm_, dm_.MainConnection, qApp->activeWindow(), SplitLinesRecord().conditionCode);
    if (dialog.exec() == QDialog::Accepted)
        Conditions = dialog.Conditions();
}

void TFormGSP_YPCLXSJL_List::DBGridEh1DblClick()
{
    if (!queried_ || splits_->count() == 0)
        return;
    const int row = ListCurrentRow(*DBGridEh1, splits_->count());
    // The record is emptied before its sales are read: the grid follows even when the read fails.
    const auto follow = qScopeGuard([this] {
        recordModel_->refresh();
        SetupGridColumns(dm_, *DBGridEh2, QString(), QString());
        DBGridEh2->applyColumns();
    });
    // Declared after the guard, so it goes out of scope first, before the guard refreshes the
    // grid.
    WaitCursor wait;
    BuildSplitSaleRecord(dm_.MainConnection, *splits_, row, *record_);
}

void TFormGSP_YPCLXSJL_List::tbDC1Click()
{
    if (!queried_)
        return;
    // The export reads the rows through the model: the cursor, and so the record below, stay.
    ExportRegisterTable(this, *DBGridEh1, *splitsModel_, {}, {}, kSplitsTitle);
}

// No check of queried_: the lower set has its columns from the constructor on, so before a double
// click this passes on a table without rows.
void TFormGSP_YPCLXSJL_List::tbDC2Click() { ExportRegisterTable(this, *DBGridEh2, *recordModel_, {}, {}, kSalesTitle); }

void TFormGSP_YPCLXSJL_List::lookUpFormat(const QString& shortName)
{
    const PrintFormats::Lookup format =
        PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, shortName);
    // Both prints share FormatFile and PreviewReport, which hold the format looked up last; each
    // print therefore looks its own up again.
    FormatFile = format.fileName;
    PreviewReport = format.preview;
}

void TFormGSP_YPCLXSJL_List::print(const QString& shortName, const QString& title, DataGrid& grid, RowSetModel& model,
                                   RowSet& rows)
{
    // Has to come first, because FormatFile is passed to PrintRegisterTable below.
    lookUpFormat(shortName);
    TablePrintOptions options;
    options.Title = title;
    options.TitleAlign = 1;
    // The footer carries the session date, not the clock of the workstation.
    options.FooterText = QStringLiteral("制表日期：") + dm_.SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    options.PaperSize = 9;
    options.Orientation = 1;
    PrintRegisterTable(dm_, this, shortName, FormatFile, options, model, TablePrintColumns(grid), rows,
                       [this](const QString& name) { return reportValue(name); });
}

void TFormGSP_YPCLXSJL_List::tbPrint1Click()
{
    if (queried_)
        print(kSplitsFormat, kSplitsTitle, *DBGridEh1, *splitsModel_, *splits_);
}

void TFormGSP_YPCLXSJL_List::tbPrint2Click() { print(kSalesFormat, kSalesTitle, *DBGridEh2, *recordModel_, *record_); }

void TFormGSP_YPCLXSJL_List::tbPrintFormat1Click()
{
    OpenPrintFormatSetup(dm_, QStringLiteral("GSP"), kSplitsFormat);
    // Looked up again after the setup, so that the two format members reflect what was chosen
    // there.
    lookUpFormat(kSplitsFormat);
}

void TFormGSP_YPCLXSJL_List::tbPrintFormat2Click()
{
    OpenPrintFormatSetup(dm_, QStringLiteral("GSP"), kSalesFormat);
    lookUpFormat(kSalesFormat);
}

void TFormGSP_YPCLXSJL_List::ComboBox_sdChange()
{
    // Works from the preset's text and the session date and writes both pickers; the lists stay as
    // they are until 汇总.
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
}

std::optional<QVariant> TFormGSP_YPCLXSJL_List::reportValue(const QString& name) const
{
    // Empty until the first 汇总; afterwards, for example, "2024-05-01 00:00:00", with 23:59:59 in
    // the closing text.
    if (name == QStringLiteral("起始日期"))
        return QVariant(DateFromText);
    if (name == QStringLiteral("截止日期"))
        return QVariant(DateToText);
    if (name == QStringLiteral("部门"))
        return QVariant(DBLookupComboboxEh_BM->currentText());
    // Tells the print that the name is not one of this window's variables, which differs from a
    // variable with an empty value.
    return std::nullopt;
}

void TFormGSP_YPCLXSJL_List::keyPressEvent(QKeyEvent* event)
{
    // The keys shared by the register windows go first; only what they leave unhandled reaches the
    // base class.
    if (!RegisterWindowKey(this, event))
        TChildForm::keyPressEvent(event);
}

}  // namespace gsp
