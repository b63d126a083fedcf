#include "CX_YY_CKDForm.h"

#include "CX_DS_CKDForm.h"
#include "UpstreamBills.h"

#include "base/DateHelpers.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace purchasing {

namespace {

const QString kHint = QStringLiteral("提示");

QPushButton* toolButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TUpstreamBillPicker::TUpstreamBillPicker(QWidget* owner, TFormDM& dm, const QString& caption, const QString& objectName,
                                         const QString& deptCode, ListCall list)
    : QDialog(owner), DeptCode(deptCode), dm_(dm), list_(std::move(list)), rows_(dm.MainConnection)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(686, 432);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1");
    top->addWidget(DateTimePicker1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2");
    top->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    top->addWidget(ComboBox_sd);
    tbHZ = toolButton(QStringLiteral("汇总[&H]"), this);
    tbHZ->setObjectName(QStringLiteral("tbHZ"));
    tbChoice = toolButton(QStringLiteral("选中[&O]"), this);
    tbChoice->setObjectName(QStringLiteral("tbChoice"));
    tbExit = toolButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    top->addWidget(tbHZ);
    top->addWidget(tbChoice);
    top->addWidget(tbExit);
    top->addStretch(1);
    outer->addLayout(top);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("Ctrl+Enter 或 双击 选中"));
    outer->addWidget(DBGridEh1, 1);

    DateHelpers::FillDatePresets(ComboBox_sd);
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : dm_.GetServerNow().date();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);

    // The in-memory list: two text columns, shown in date, then number order.
    for (const auto& [name, title] : {std::pair{"RQ", "单据日期"}, std::pair{"ID", "单据号码"}}) {
        RowSet::Column c{QString::fromLatin1(name), QStringLiteral("varchar")};
        c.KD = 50;
        c.display.caption = QString::fromUtf8(title);
        rows_.AddColumn(c);
    }
    model_ = new RowSetModel(rows_, this);
    DBGridEh1->setModel(model_);
    QList<GridColumn> columns;
    for (const auto& [name, title] : {std::pair{"RQ", "单据日期"}, std::pair{"ID", "单据号码"}}) {
        GridColumn g;
        g.field = QString::fromLatin1(name);
        g.title = QString::fromUtf8(title);
        g.width = 160;
        g.readOnly = true;
        columns << g;
    }
    DBGridEh1->columns() = columns;
    DBGridEh1->applyColumns();
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(tbHZ, &QPushButton::clicked, this, &TUpstreamBillPicker::tbHZClick);
    connect(tbChoice, &QPushButton::clicked, this, &TUpstreamBillPicker::tbChoiceClick);
    connect(tbExit, &QPushButton::clicked, this, &TUpstreamBillPicker::tbExitClick);
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TUpstreamBillPicker::ComboBox_sdChange);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { tbChoiceClick(); });
    // Every key passes the window first.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    if (owner && owner->window())
        move(owner->window()->geometry().center() - rect().center());
}

void TUpstreamBillPicker::ComboBox_sdChange()
{
    if (ComboBox_sd->currentIndex() <= 0)
        return;
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

void TUpstreamBillPicker::tbHZClick()
{
    QString reply, failure;
    {
        WaitCursor busy;
        try {
            reply = list_(DeptCode, DateTimePicker1->date(), DateTimePicker2->date());
        } catch (const net::HttpError& e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        MsgBox(this, failure, kHint, mb::IconWarning);
        return;
    }
    const UpstreamReply r = ReadSalesOutReply(reply);
    if (r.status == UpstreamReply::Status::Empty)
        return;
    if (r.status != UpstreamReply::Status::Items) {
        MsgBox(this, r.message, kHint, mb::IconWarning);
        return;
    }
    QList<std::pair<QString, QString>> bills;
    for (const QJsonValue& v : r.items) {
        const QJsonObject o = v.toObject();
        const auto text = [&o](const char* key) {
            const QJsonValue f = o.value(QLatin1String(key));
            return f.isDouble() ? QString::number(f.toDouble(), 'g', 15) : f.toString();
        };
        bills.append({text("bill_date"), text("bill_no")});
    }
    std::stable_sort(bills.begin(), bills.end());
    rows_.RemoveFrom(0);
    for (const auto& [date, number] : bills) {
        const int row = rows_.Append();
        rows_.setValue(row, QStringLiteral("RQ"), date);
        rows_.setValue(row, QStringLiteral("ID"), number);
    }
    rows_.MergeChangeLog();
    model_->refresh();
    DBGridEh1->applyColumns();
    if (rows_.count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
}

void TUpstreamBillPicker::tbChoiceClick()
{
    const int row = DBGridEh1->view()->currentIndex().row();
    if (rows_.count() == 0 || row < 0 || row >= rows_.count())
        return;
    const QString number = rows_.value(row, QStringLiteral("ID")).toString();
    if (number.isEmpty())
        return;
    ChosenBillNo = number;
    accept();
}

bool TUpstreamBillPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (enter && (key->modifiers() & Qt::ControlModifier)) {
            tbChoiceClick();
            return true;
        }
        // Enter moves on outside the grid, as Tab does.
        auto* w = qobject_cast<QWidget*>(watched);
        if (enter && w && !DBGridEh1->isAncestorOf(w)) {
            FocusNextControl(this, w);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TFormCX_YY_CKD::TFormCX_YY_CKD(QWidget* owner, TFormDM& dm, const QString& deptCode)
    : TUpstreamBillPicker(owner, dm, QStringLiteral("参考用友软件上游企业出库单"), QStringLiteral("FormCX_YY_CKD"), deptCode,
                          &GetYonyouSalesOutList)
{
}

namespace {

// The picker as the registry runs it: OK once a bill was chosen.
template <class W>
class BillPicker : public Pickers::Picker {
public:
    explicit BillPicker(W* w) : w_(w) {}
    bool Run() override { return w_->exec() == QDialog::Accepted && !w_->ChosenBillNo.isEmpty(); }
    QVariantMap Result() const override { return {{QStringLiteral("ID"), w_->ChosenBillNo}}; }

private:
    std::unique_ptr<W> w_;
};

}  // namespace

void RegisterUpstreamBillPickers()
{
    Pickers::Register(QStringLiteral("TFormCX_YY_CKD"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        return std::make_unique<BillPicker<TFormCX_YY_CKD>>(
            new TFormCX_YY_CKD(owner, *FormDM, r.args.value(QStringLiteral("DeptCode")).toString()));
    });
    Pickers::Register(QStringLiteral("TFormCX_DS_CKD"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        return std::make_unique<BillPicker<TFormCX_DS_CKD>>(
            new TFormCX_DS_CKD(owner, *FormDM, r.args.value(QStringLiteral("DeptCode")).toString()));
    });
}

}  // namespace purchasing
