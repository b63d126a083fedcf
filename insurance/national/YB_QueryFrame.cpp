#include "YB_QueryFrame.h"

#include "YB_Nation.h"
#include "YB_NationService.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "docs/DataUtils.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace nation {

void FillReportRows(const QJsonValue& answer, RowSet& rows)
{
    if (answer.isArray()) {
        JsonArrayToDataSet(answer, rows);
    } else if (answer.isObject()) {
        const int row = rows.Append();
        JsonToCurrentRecord(answer.toObject(), rows, row);
    }
    rows.MergeChangeLog();
}

ReportResult::~ReportResult() = default;

void ReportResult::show(std::unique_ptr<RowSet> rows)
{
    // The grid takes the new model before the old one goes, so it never holds a freed one.
    auto model = std::make_unique<RowSetModel>(*rows);
    grid_->setModel(model.get());
    std::swap(model_, model);
    std::swap(rows_, rows);
}

bool ReportResult::Open(TFormDM& dm, const QString& reportCode, QWidget* owner)
{
    Close();
    std::unique_ptr<RowSet> rows =
        TReportColumnService(dm.MainConnection, QStringLiteral("nation")).GetColumnDataSet(reportCode, owner);
    if (!rows || rows->columns().isEmpty())
        return false;
    show(std::move(rows));
    open_ = true;
    for (int i = 0; i < grid_->columns().size() && i < rows_->columns().size(); ++i) {
        GridColumn& g = grid_->columns()[i];
        const RowSet::Column::Display& d = rows_->columns()[i].display;
        g.title = d.caption.isEmpty() ? g.field : d.caption;
        g.width = qMax(d.width, 1) * 8;
        g.visible = d.visible;
        g.readOnly = true;
    }
    grid_->applyColumns();
    return true;
}

void ReportResult::Close()
{
    if (!open_ && model_)
        return;
    open_ = false;
    show(std::make_unique<RowSet>(connection_));
}

void ReportResult::Refresh()
{
    if (model_)
        model_->refresh();
    if (rows_ && rows_->count() > 0)
        setCurrentRow(0);
}

int ReportResult::currentRow() const
{
    if (!rows_ || rows_->count() == 0)
        return -1;
    const int row = grid_->view()->currentIndex().row();
    return row >= 0 && row < rows_->count() ? row : 0;
}

void ReportResult::setCurrentRow(int row)
{
    if (model_ && row >= 0 && row < rows_->count())
        grid_->view()->setCurrentIndex(model_->index(row, 0));
}

TYB_NationService* RunningService(TFormDM& dm, QWidget* owner, TYB_NationService* override)
{
    if (override)
        return override;
    if (TYB_Nation* nation = NationInsurance(dm))
        return &nation->Service();
    MsgBox(owner, QStringLiteral("[") + insurance::kNational + QStringLiteral("]医保接口尚未提供！"),
           QStringLiteral("提示："), mb::IconWarning);
    return nullptr;
}

}  // namespace nation

TFormYB_PlatformQuery::TFormYB_PlatformQuery(QWidget* owner, TFormDM& dm, const QString& reportCode,
                                             const QString& caption)
    : QDialog(owner), dm_(dm), reportCode_(reportCode)
{
    setWindowTitle(caption);
    setModal(true);
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    inputs_ = new QGridLayout;
    panel->addLayout(inputs_);
    buttons_ = new QHBoxLayout;
    panel->addLayout(buttons_);
    BtnQuery = AddButton(QStringLiteral("查询"), "BtnQuery");
    layout->addWidget(Panel1);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGridEh1, 1);
    result_ = std::make_unique<nation::ReportResult>(DBGridEh1, dm_.MainConnection);
    connect(BtnQuery, &QPushButton::clicked, this, &TFormYB_PlatformQuery::BtnQueryClick);
    // The definitions are read once; without them the window stays without columns.
    result_->Open(dm_, reportCode_, this);
}

TFormYB_PlatformQuery::~TFormYB_PlatformQuery() = default;

void TFormYB_PlatformQuery::BtnQueryClick()
{
    if (!result_->isOpen())
        return;
    if (!CheckInputs())
        return;
    RowSet& rows = *result_->rows();
    rows.RemoveFrom(0);
    rows.MergeChangeLog();
    result_->Refresh();
    TYB_NationService* s = service();
    if (!s)
        return;
    QJsonValue answer;
    if (!Query(*s, answer))
        return;
    DBGridEh1->setEnabled(false);
    nation::FillReportRows(answer, rows);
    result_->Refresh();
    DBGridEh1->setEnabled(true);
}

QLineEdit* TFormYB_PlatformQuery::AddEdit(const QString& label, const char* name)
{
    auto* e = new QLineEdit(Panel1);
    e->setObjectName(QLatin1String(name));
    inputs_->addWidget(new QLabel(label, Panel1), inputRow_, 0);
    inputs_->addWidget(e, inputRow_++, 1);
    return e;
}

QComboBox* TFormYB_PlatformQuery::AddCombo(const QString& label, const char* name)
{
    auto* c = new QComboBox(Panel1);
    c->setObjectName(QLatin1String(name));
    inputs_->addWidget(new QLabel(label, Panel1), inputRow_, 0);
    inputs_->addWidget(c, inputRow_++, 1);
    return c;
}

void TFormYB_PlatformQuery::AddPeriod(const QString& label)
{
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateTimePicker1 = DateHelpers::NewDateBox(Panel1, "DateTimePicker1", today);
    DateTimePicker2 = DateHelpers::NewDateBox(Panel1, "DateTimePicker2", today);
    ComboBox_sd = new QComboBox(Panel1);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    auto* range = new QHBoxLayout;
    range->addWidget(DateTimePicker1);
    range->addWidget(new QLabel(QStringLiteral("至"), Panel1));
    range->addWidget(DateTimePicker2);
    range->addWidget(ComboBox_sd);
    inputs_->addWidget(new QLabel(label, Panel1), inputRow_, 0);
    inputs_->addLayout(range, inputRow_++, 1);
    connect(ComboBox_sd, &QComboBox::activated, this, [this] {
        const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
        DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
    });
}

QPushButton* TFormYB_PlatformQuery::AddButton(const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, Panel1);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    buttons_->addWidget(b);
    return b;
}

void TFormYB_PlatformQuery::FillCodeBox(QComboBox* box, const RowSet& codes)
{
    box->clear();
    for (int r = 0; r < codes.count(); ++r)
        box->addItem(codes.value(r, QStringLiteral("MC")).toString().trimmed(), codes.value(r, QStringLiteral("BM")).toString());
}

QString TFormYB_PlatformQuery::CodeOf(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

QString TFormYB_PlatformQuery::RowText(const QString& column) const
{
    const int row = currentRow();
    RowSet* rows = CdsReport();
    if (row < 0 || !rows || rows->columnIndex(column) < 0)
        return {};
    return FieldText(*rows, row, rows->columnIndex(column));
}

bool TFormYB_PlatformQuery::HasRows() const { return CdsReport() && CdsReport()->count() > 0; }

TYB_NationService* TFormYB_PlatformQuery::service() { return nation::RunningService(dm_, this, service_); }

void TFormYB_PlatformQuery::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}
