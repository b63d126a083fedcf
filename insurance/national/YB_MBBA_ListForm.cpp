#include "YB_MBBA_ListForm.h"

#include "NationFilings.h"
#include "YB_MBBA_AddForm.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("人员慢特病备案");
const QString kLayoutKey = QStringLiteral("FormYB_MBBA_List");
const QString kAll = QStringLiteral("%");
const QString kStatusName = QStringLiteral("statusName");

struct Shown {
    const char* field;
    const char* title;
};
const Shown kShown[] = {
    {"psn_no", "人员编号"},
    {"psn_name", "人员姓名"},
    {"insutype", "险种类型"},
    {"opsp_dise_code", "慢特病种"},
    {"opsp_dise_name", "慢特病种名称"},
    {"tel", "联系电话"},
    {"addr", "联系地址"},
    {"insu_optins", "参保机构医保区划"},
    {"ide_fixmedins_no", "鉴定定点医药机构编号"},
    {"ide_fixmedins_name", "鉴定定点医药机构名称"},
    {"hosp_ide_date", "医院鉴定日期"},
    {"diag_dr_codg", "诊断医师编码"},
    {"diag_dr_name", "诊断医师姓名"},
    {"begndate", "开始日期"},
    {"enddate", "结束日期"},
    {"dept_name", "部门"},
    {"statusName", "状态"},
    {"reason", "撤销原因"},
    {"add_date", "备案日期"},
};

QPushButton* button(QWidget* parent, QHBoxLayout* bar, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

}  // namespace

TFormYB_MBBA_List::TFormYB_MBBA_List(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, kLayoutKey, kCaption), dm_(dm), rows_(dm.MainConnection), departments_(dm.MainConnection)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btQuery = button(this, bar, QStringLiteral("汇总[&H]"), "btQuery");
    btAdd = button(this, bar, QStringLiteral("新增[&A]"), "btAdd");
    btEdit = button(this, bar, QStringLiteral("编辑[&M]"), "btEdit");
    btDelete = button(this, bar, QStringLiteral("删除[&D]"), "btDelete");
    btExport = button(this, bar, QStringLiteral("导出[&O]"), "btExport");
    btColumns = button(this, bar, QStringLiteral("表栏[&B]"), "btColumns");
    btExit = button(this, bar, QStringLiteral("退出[&E]"), "btExit");
    bar->addStretch(1);
    layout->addLayout(bar);

    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("备案日期："), this));
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
    period->addWidget(DateTimePicker1);
    period->addWidget(new QLabel(QStringLiteral("至"), this));
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    period->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    period->addWidget(ComboBox_sd);
    period->addWidget(new QLabel(QStringLiteral("部门："), this));
    // Only the listed keys: no typed text stands for a department the operator may not see.
    cbDept = new QComboBox(this);
    cbDept->setObjectName(QStringLiteral("cbDept"));
    cbDept->setEditable(false);
    cbDept->setMinimumWidth(160);
    period->addWidget(cbDept);
    period->addStretch(1);
    layout->addLayout(period);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitleSorting(true);
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGridEh1, 1);

    // The columns before anything is listed, so that the operator's layout applies from the start.
    rows_.Open(QStringLiteral("select * from YB_MBBAXX where 1=0"), {}, db::Name("YB_MBBAXX"));
    model_ = std::make_unique<RowSetModel>(rows_);
    model_->addCalculatedColumn(kStatusName, [this](int row) {
        return QVariant(nation::FilingStatusName(rows_.value(row, QStringLiteral("status"))));
    });
    DBGridEh1->setModel(model_.get());
    showColumns();
    SetupGridColumns(dm_, *DBGridEh1, kLayoutKey, QString());

    LoadDepartmentLookup(dm_, departments_, false, true, QStringLiteral("ALL"));
    for (int r = 0; r < departments_.count(); ++r)
        cbDept->addItem(departments_.value(r, "MC").toString(), departments_.value(r, "BM"));
    cbDept->setCurrentIndex(cbDept->findData(kAll));

    connect(btQuery, &QPushButton::clicked, this, &TFormYB_MBBA_List::btQueryClick);
    connect(btAdd, &QPushButton::clicked, this, &TFormYB_MBBA_List::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &TFormYB_MBBA_List::btEditClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormYB_MBBA_List::btDeleteClick);
    connect(btExport, &QPushButton::clicked, this, &TFormYB_MBBA_List::btExportClick);
    connect(btColumns, &QPushButton::clicked, this, &TFormYB_MBBA_List::btColumnsClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(ComboBox_sd, &QComboBox::activated, this, &TFormYB_MBBA_List::ComboBox_sdChange);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { btEditClick(); });
}

TFormYB_MBBA_List::~TFormYB_MBBA_List() = default;

void TFormYB_MBBA_List::showColumns()
{
    for (const char* date : {"hosp_ide_date", "begndate", "enddate", "add_date"})
        if (const int i = rows_.columnIndex(QLatin1String(date)); i >= 0) {
            RowSet::Column::Display d = rows_.columns()[i].display;
            d.format = QStringLiteral("yyyy/MM/dd");
            rows_.SetDisplay(i, d);
        }
    for (GridColumn& g : DBGridEh1->columns()) {
        g.readOnly = true;
        g.visible = false;
        g.tag = 1;
        for (const Shown& s : kShown)
            if (g.field.compare(QLatin1String(s.field), Qt::CaseInsensitive) == 0) {
                g.title = QString::fromUtf8(s.title);
                g.visible = true;
                g.tag = 0;
            }
    }
    auto* header = DBGridEh1->view()->horizontalHeader();
    int place = 0;
    for (const Shown& s : kShown)
        if (const int i = DBGridEh1->columnOf(QLatin1String(s.field)); i >= 0)
            header->moveSection(header->visualIndex(i), place++);
    DBGridEh1->applyColumns();
}

int TFormYB_MBBA_List::currentRow() const
{
    if (rows_.count() == 0)
        return -1;
    const QModelIndex i = DBGridEh1->view()->currentIndex();
    return i.isValid() ? i.row() : 0;
}

void TFormYB_MBBA_List::setCurrentRow(int row)
{
    if (row < 0 || row >= rows_.count())
        return;
    int column = 0;
    for (int i = 0; i < DBGridEh1->columns().size(); ++i)
        if (DBGridEh1->columns()[i].visible) {
            column = i;
            break;
        }
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
}

void TFormYB_MBBA_List::btQueryClick()
{
    const QString dept = cbDept->currentIndex() < 0 ? kAll : cbDept->currentData().toString();
    {
        WaitCursor busy;
        // The rows come by date again: no sort marker stays.
        DBGridEh1->view()->horizontalHeader()->setSortIndicatorShown(false);
        rows_.Close();
        model_->refresh();
        try {
            nation::ReadFilingList(dm_, DateTimePicker1->date(), DateTimePicker2->date(), dept, rows_);
        } catch (const db::DbError& e) {
            model_->refresh();
            DBGridEh1->applyColumns();
            ShowErrorBox(this, QStringLiteral("查询失败！"), e.message());
            return;
        }
        model_->refresh();
    }
    showColumns();
    setCurrentRow(0);
}

void TFormYB_MBBA_List::runEditor(TFormYB_MBBA_List* list)
{
    // It stands over the main window as any modal window does; the list is only its row source.
    std::unique_ptr<TFormYB_MBBA_Add> editor(TFormYB_MBBA_Add::CreateFor(dm_.MainForm.data(), list, {}, {}, {}));
    if (service_)
        editor->setService(service_);
    editor->exec();
}

void TFormYB_MBBA_List::btAddClick()
{
    runEditor(nullptr);
    btQueryClick();
}

void TFormYB_MBBA_List::btEditClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString id = rows_.value(row, QStringLiteral("id")).toString();
    runEditor(this);
    btQueryClick();
    for (int r = 0; r < rows_.count(); ++r)
        if (rows_.value(r, QStringLiteral("id")).toString() == id) {
            setCurrentRow(r);
            return;
        }
}

void TFormYB_MBBA_List::btDeleteClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString id = rows_.value(row, QStringLiteral("id")).toString();
    if (rows_.value(row, QStringLiteral("status")).toInt() == nation::FilingSubmitted) {
        MsgBox(this, nation::FilingDeleteRefusal(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    if (!ConfirmDeleteRow(this))
        return;
    try {
        nation::DeleteFiling(dm_.MainConnection, id);
    } catch (const nation::FilingDeleteRefused& e) {
        // Submitted meanwhile at another workstation.
        MsgBox(this, e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    } catch (const db::DbError& e) {
        ShowDeleteFailed(this, e.message());
        return;
    }
    rows_.Remove(row);
    rows_.MergeChangeLog();
    model_->refresh();
    DBGridEh1->applyColumns();
    setCurrentRow(std::min(row, rows_.count() - 1));
}

void TFormYB_MBBA_List::btExportClick()
{
    if (rows_.count() == 0)
        return;
    ExcelExportOptions options;
    options.Title = windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *model_, options);
}

void TFormYB_MBBA_List::btColumnsClick() { OpenColumnStyleDialog(*DBGridEh1, kLayoutKey, QString()); }

void TFormYB_MBBA_List::ComboBox_sdChange()
{
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

void RegisterChronicFilingWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormYB_MBBA_List"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_MBBA_List(owner, *FormDM);
    });
    // The settlement dialog opens a new filing of the person it read.
    WindowRegistry::Register(QStringLiteral("TFormYB_MBBA_Add"), [](QWidget* owner, const QStringList& args) -> QWidget* {
        return TFormYB_MBBA_Add::CreateFor(owner, nullptr, args.value(0), args.value(1), args.value(2));
    });
}
