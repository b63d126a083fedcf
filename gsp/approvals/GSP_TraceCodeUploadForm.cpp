/*
 * Shows the approved documents whose trace codes are still pending for a period, a department and
 * a bill kind, and passes the same choices to the insurance module for upload. The constructor
 * puts an empty model over table_ so the grid has its headings from the start; btSUMClick swaps in
 * a paged model that fills table_ from the query. Each change of model must be followed by
 * showColumns and then SetupGridColumns. Upload reads the controls, not the listed rows, so it
 * needs no earlier 汇总.
 */
#include "GSP_TraceCodeUploadForm.h"

#include "RegisterForms.h"  // ShowListColumns, ListSetCurrentRow
#include "TraceCodePending.h"

#include "base/DateHelpers.h"
#include "lists/Pickers.h"  // LoadDepartmentLookup
#include "report/PagedResult.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace gsp {

namespace {

// The radio items in their order: the bill kind each stands for.
const char* const kRadioKinds[][2] = {
    {"all", "全部单据"},   {"RKD", "采购入库单"}, {"THD", "采购退货单"},    {"XSD", "销售出库单"},
    {"XTD", "销售退货单"}, {"DCD", "调拨单(调出)"}, {"DRD", "调拨单(调入)"},
};

// One definition for the empty table, the grid headings and the display formats. Fields are
// matched to the result by name, so they must agree with the columns that TraceCodePendingQuery
// returns.
const QList<RegisterColumn>& columns()
{
    static const QList<RegisterColumn> c = {
        {"RQ", QStringLiteral("单据日期"), 19, false, false, QStringLiteral("yyyy-MM-dd hh:mm:ss")},
        {"DJMC", QStringLiteral("单据类型"), 12},
        {"DJID", QStringLiteral("单据编号"), 16},
        {"BMMC", QStringLiteral("部门"), 12},
        {"DWMC", QStringLiteral("往来单位"), 16},
        {"ZDR", QStringLiteral("制单人"), 8},
        {"SHR", QStringLiteral("审核人"), 8},
        {"BZ", QStringLiteral("备注"), 30},
        {"DJLX", QString(), 6, false, true},
        {"SH", QStringLiteral("选择"), 4, false, true},
    };
    return c;
}

QDateEdit* datePicker(QWidget* parent, const QDate& date)
{
    auto* p = new QDateEdit(date, parent);
    p->setCalendarPopup(true);
    p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return p;
}

}  // namespace

TFormGSP_TraceCodeUpload::TFormGSP_TraceCodeUpload(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), table_(dm.MainConnection), departments_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormGSP_TraceCodeUpload"));
    setWindowTitle(QStringLiteral("追溯码上传"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    // Both pickers start at the session date, so an untouched window covers a single day.
    DateTimePicker1 = datePicker(this, dm.SessionDate);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    bar->addWidget(DateTimePicker1);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    DateTimePicker2 = datePicker(this, dm.SessionDate);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    bar->addWidget(DateTimePicker2);
    CmbJxcPeriod = new QComboBox(this);
    CmbJxcPeriod->setObjectName(QStringLiteral("CmbJxcPeriod"));
    DateHelpers::FillDatePresets(CmbJxcPeriod);
    bar->addWidget(CmbJxcPeriod);
    bar->addWidget(new QLabel(QStringLiteral("部门："), this));
    // Listed keys only: no typed text stands for a department the operator may not see.
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setEditable(false);
    DBLookupComboboxEh_BM->setMinimumWidth(160);
    DBLookupComboboxEh_BM->setMaxVisibleItems(20);
    bar->addWidget(DBLookupComboboxEh_BM);
    btSUM = new QPushButton(QStringLiteral("汇总[&S]"), this);
    btSUM->setObjectName(QStringLiteral("btSUM"));
    BtnUploadRetail = new QPushButton(QStringLiteral("上传[&U]"), this);
    BtnUploadRetail->setObjectName(QStringLiteral("BtnUploadRetail"));
    // Buttons in a QDialog are auto-default, so Enter could press one of them; here Enter is meant
    // to move to the next control (keyPressEvent).
    for (QPushButton* b : {btSUM, BtnUploadRetail}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    layout->addLayout(bar);

    auto* group = new QGroupBox(QStringLiteral("单据类型"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QGridLayout(group);
    RadioGroup1 = new QButtonGroup(this);
    // The button id is the index into kRadioKinds, which ReadBillKind relies on. Seven items fill
    // a row: ids 0 to 6 land in row 0, and an eighth would go to row 1, column 0.
    int item = 0;
    for (const auto& k : kRadioKinds) {
        auto* radio = new QRadioButton(QString::fromUtf8(k[1]), group);
        radio->setObjectName(QStringLiteral("RadioGroup1_%1").arg(item));
        RadioGroup1->addButton(radio, item);
        radios->addWidget(radio, item / 7, item % 7);
        ++item;
    }
    RadioGroup1->button(0)->setChecked(true);
    layout->addWidget(group);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGridEh1, 1);
    // The columns without rows until 汇总.
    for (const RegisterColumn& c : columns()) {
        ResultColumn column;
        column.field = c.field.text();
        column.type = c.field.text() == QLatin1String("RQ") ? QStringLiteral("datetime") : QStringLiteral("varchar");
        table_.AddColumn(column);
    }
    model_ = std::make_unique<RowSetModel>(table_.rows());
    DBGridEh1->setModel(model_.get());
    showColumns();
    SetupGridColumns(dm, *DBGridEh1, objectName(), QString());

    LoadDepartmentLookup(dm, departments_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    // Without a "%" entry findData gives -1 and nothing is selected; currentData is then empty,
    // which both click handlers turn into "%".
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(QStringLiteral("%")));

    // Alt and a button's letter act here before any other window's letters.
    new WindowMnemonics(this);
    // activated comes from the user's choice alone, so filling the presets or setting the index in
    // code leaves the dates untouched.
    connect(CmbJxcPeriod, &QComboBox::activated, this, &TFormGSP_TraceCodeUpload::CmbJxcPeriodChange);
    connect(btSUM, &QPushButton::clicked, this, &TFormGSP_TraceCodeUpload::btSUMClick);
    connect(BtnUploadRetail, &QPushButton::clicked, this, &TFormGSP_TraceCodeUpload::BtnUploadRetailClick);
    resize(1000, 600);
}

// Defined here because the header merely forward-declares PagedResult, and unique_ptr needs the
// full type to delete it. Members go in reverse order of declaration, so model_ is destroyed
// before the result_ it reads; keep that order in the class.
TFormGSP_TraceCodeUpload::~TFormGSP_TraceCodeUpload() = default;

void TFormGSP_TraceCodeUpload::showColumns()
{
    ShowListColumns(*DBGridEh1, columns());
    for (GridColumn& g : DBGridEh1->columns())
        if (!g.visible)
            g.tag = 1;
    // The format belongs to the table's columns, not to the grid. The display is copied, changed
    // in its format alone and written back, so its other settings survive; a field the result
    // lacks gives a negative index and is skipped.
    for (const RegisterColumn& c : columns())
        if (const int i = table_.rows().columnIndex(c.field.text()); i >= 0 && !c.format.isEmpty()) {
            RowSet::Column::Display shown = table_.rows().columns()[i].display;
            shown.format = c.format;
            table_.rows().SetDisplay(i, shown);
        }
    DBGridEh1->applyColumns();
}

QString TFormGSP_TraceCodeUpload::ReadBillKind() const
{
    // checkedId is -1 when no button is checked; the clamp makes that item 0, "all". Id 3 gives
    // "XSD".
    const int item = std::max(RadioGroup1->checkedId(), 0);
    return QLatin1String(kRadioKinds[item][0]);
}

void TFormGSP_TraceCodeUpload::CmbJxcPeriodChange()
{
    DateHelpers::GetPresetDateRange(CmbJxcPeriod->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
}

void TFormGSP_TraceCodeUpload::btSUMClick()
{
    TraceCodePendingScope scope;
    scope.from = DateTimePicker1->date();
    scope.to = DateTimePicker2->date();
    scope.department = DBLookupComboboxEh_BM->currentData().toString();
    if (scope.department.isEmpty())
        scope.department = QStringLiteral("%");
    scope.kind = ReadBillKind();
    // A chain's month holds tens of thousands: the grid reads a page at a time as it scrolls.
    {
        WaitCursor wait;
        // The query is opened before anything in the window is replaced: if Open throws, the grid,
        // model_ and result_ are still the previous ones.
        auto result = std::make_unique<PagedResult>(dm_.MainConnection, TraceCodePendingQuery(dm_, scope));
        result->Open();
        auto model = std::make_unique<PagedResultModel>(table_, *result);
        model->Reload();
        // The grid must take the new model before the next line destroys the old one, or it would
        // point at a deleted model for a moment.
        DBGridEh1->setModel(model.get());
        model_ = std::move(model);
        result_ = std::move(result);  // after the model that read the previous one is gone
    }
    // A new model resets the grid's columns: ours, then the operator's layout.
    showColumns();
    SetupGridColumns(dm_, *DBGridEh1, objectName(), QString());
    // Starts at the first row; the count covers the rows read so far, not the whole result.
    ListSetCurrentRow(*DBGridEh1, 0, table_.count());
}

void TFormGSP_TraceCodeUpload::BtnUploadRetailClick()
{
    // The module may be null, hence the test inside the flag. The call at the end dereferences it,
    // which relies on Require returning false whenever the flag is false.
    InsuranceModule* module = dm_.Insurance();
    if (!insurance::Require(this, dm_.Settings.InsuranceVendor, module && module->OffersTraceCodeUpload(),
                            QStringLiteral("追溯码上传")))
        return;
    // Uses the department, kind and dates as they stand now, even if they were changed since the
    // list was last read.
    QString dept = DBLookupComboboxEh_BM->currentData().toString();
    if (dept.isEmpty())
        dept = QStringLiteral("%");
    // The list stays as it is: 汇总 shows what is still pending.
    module->UploadTraceCodeBills(this, dept, ReadBillKind(), DateTimePicker1->date(), DateTimePicker2->date());
}

void TFormGSP_TraceCodeUpload::keyPressEvent(QKeyEvent* event)
{
    // A key that was used to move the focus stops here, so QDialog does not also treat Enter as a
    // press of its default button; the rest, such as Escape, keep their usual effect.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

}  // namespace gsp
