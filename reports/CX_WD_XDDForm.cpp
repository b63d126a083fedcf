#include "CX_WD_XDDForm.h"

#include "StockRecords.h"
#include "SupplierPickers.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/RowSet.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "report/ResultTable.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormCX_WD_XDD::TFormCX_WD_XDD(QWidget* owner, TFormDM& dm, const QString& departmentCode, const QString& departmentName)
    : QDialog(owner), dm_(dm), department_(departmentCode.trimmed()), orders_(std::make_unique<ResultTable>(dm.MainConnection))
{
    setObjectName(QStringLiteral("FormCX_WD_XDD"));
    setWindowTitle(QStringLiteral("网店接单") + QStringLiteral(" (") + departmentName + QStringLiteral(")"));
    resize(640, 420);
    const QDate today = RecordsDay(dm);
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    tbHZ = new QPushButton(QStringLiteral("汇总[&H]"), this);
    tbHZ->setObjectName(QStringLiteral("tbHZ"));
    tbChoice = new QPushButton(QStringLiteral("选中[&O]"), this);
    tbChoice->setObjectName(QStringLiteral("tbChoice"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    for (QPushButton* b : {tbHZ, tbChoice, tbExit})
        b->setAutoDefault(false);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("Ctrl+Enter 或 双击 选中"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    top->addWidget(DateTimePicker1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(DateTimePicker2);
    top->addWidget(ComboBox_sd);
    top->addStretch();
    top->addWidget(tbHZ);
    top->addWidget(tbChoice);
    top->addWidget(tbExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1);

    orders_->AddColumns({MakeResultColumn(QStringLiteral("RQ"), QStringLiteral("varchar"), QStringLiteral("下单日期"), -1, 140),
                         MakeResultColumn(QStringLiteral("ID"), QStringLiteral("varchar"), QStringLiteral("订单号码"), -1, 160),
                         MakeResultColumn(QStringLiteral("JE"), QStringLiteral("numeric"), QStringLiteral("订单金额"), 2, 90),
                         MakeResultColumn(QStringLiteral("LX"), QStringLiteral("varchar"), QStringLiteral("网店类型"), -1, 100)});
    model_ = new RowSetModel(orders_->rows(), DBGridEh1);
    DBGridEh1->setModel(model_);
    orders_->ApplyTo(*DBGridEh1, dm, QString());

    connect(ComboBox_sd, &QComboBox::currentTextChanged, this, [this] { ComboBox_sdChange(); });
    connect(tbHZ, &QPushButton::clicked, this, [this] { tbHZClick(); });
    connect(tbChoice, &QPushButton::clicked, this, [this] { tbChoiceClick(); });
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] { tbChoiceClick(); });
    tbHZClick();
}

TFormCX_WD_XDD::~TFormCX_WD_XDD() = default;

TFormCX_WD_XDD* TFormCX_WD_XDD::CreateFor(QWidget* owner, const QString& departmentCode, const QString& departmentName)
{
    return new TFormCX_WD_XDD(owner, *FormDM, departmentCode, departmentName);
}

void TFormCX_WD_XDD::ComboBox_sdChange()
{
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), RecordsDay(dm_), DateTimePicker1, DateTimePicker2);
}

void TFormCX_WD_XDD::tbHZClick()
{
    PushOrdersReply reply;
    {
        const WaitCursor wait;
        try {
            reply = ReadPushOrders(GetStorePushOrders(department_, DateTimePicker1->date(), DateTimePicker2->date(), 0));
        } catch (const net::HttpError& e) {
            reply.status = PushOrdersReply::Status::Unreadable;
            reply.message = e.message();
        }
    }
    switch (reply.status) {
    case PushOrdersReply::Status::Empty:
        return;
    case PushOrdersReply::Status::Refused:
        MsgBox(this, reply.message, QStringLiteral("提示"), mb::Ok | mb::IconWarning);
        return;
    case PushOrdersReply::Status::Unreadable:
        MsgBox(this, reply.message, QStringLiteral("提示"), mb::Ok | mb::IconError);
        return;
    case PushOrdersReply::Status::Orders:
        break;
    }
    orders_->Clear();
    for (const PushOrder& o : reply.orders)
        orders_->AppendRow({{QStringLiteral("RQ"), o.date},
                            {QStringLiteral("ID"), o.id},
                            {QStringLiteral("JE"), o.total},
                            {QStringLiteral("LX"), o.platform}});
    model_->refresh();
    if (orders_->count() > 0)
        DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 0));
}

void TFormCX_WD_XDD::tbChoiceClick()
{
    if (orders_->count() == 0)
        return;
    if (MsgBox(this, QStringLiteral("您确信要接单吗?"), QStringLiteral("提示："),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    const QModelIndex current = DBGridEh1->view()->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    ChosenOrderID = orders_->value(row, QStringLiteral("ID")).toString().trimmed();
    ChosenPlatform = orders_->value(row, QStringLiteral("LX")).toString().trimmed();
    if (!ChosenOrderID.isEmpty())
        accept();
}

void TFormCX_WD_XDD::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        tbChoiceClick();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

void TFormCX_WD_XDD::done(int result)
{
    // Closing empties the list.
    orders_->Clear();
    model_->refresh();
    QDialog::done(result);
}
