#include "CX_SK_CKDForm.h"
#include "CX_UperBillForm.h"

#include "BLL_3.h"

#include "base/DateHelpers.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace purchasing {

namespace {

QString member(const QJsonObject& o, const char* name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toVariant().toString();
}

}  // namespace

TOutboundBillPicker::TOutboundBillPicker(QWidget* owner, TFormDM& dm, const QString& caption, QList<Field> fields)
    : QDialog(owner), dm_(dm), fields_(std::move(fields)), list_(std::make_unique<RowSet>(dm.MainConnection))
{
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    const QDate today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    auto dateBox = [&](const char* name) {
        auto* d = new QDateEdit(today, this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    DateFrom = dateBox("DateTimePicker1");
    DateTo = dateBox("DateTimePicker2");
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("ComboBox1"));
    DateHelpers::FillDatePresets(cbPeriod);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btHZ = button("btHZ", QStringLiteral("汇总[&H]"));
    btOK = button("btOK", QStringLiteral("选中[&O]"));
    btExit = button("btExit", QStringLiteral("退出[&E]"));
    top->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    top->addWidget(DateFrom);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(DateTo);
    top->addWidget(cbPeriod);
    top->addWidget(btHZ);
    top->addWidget(btOK);
    top->addWidget(btExit);
    top->addStretch(1);
    v->addLayout(top);

    for (const Field& f : fields_) {
        RowSet::Column c;
        c.name = QLatin1String(f.name);
        c.LX = QStringLiteral("varchar");
        c.KD = 255;
        c.display.caption = QString::fromUtf16(f.caption);
        c.display.width = f.width;
        list_->AddColumn(c);
    }
    model_ = new RowSetModel(*list_, this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    DBGridEh1->setToolTip(QStringLiteral("Ctrl+Enter 或 双击 选中"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->installEventFilter(this);
    v->addWidget(DBGridEh1, 1);

    connect(btHZ, &QPushButton::clicked, this, [this] { btHZClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { btOKClick(); });
    connect(cbPeriod, &QComboBox::activated, this, [this, today] {
        DateHelpers::GetPresetDateRange(cbPeriod->currentText(), today, DateFrom, DateTo);
    });
    resize(720, 420);
}

TOutboundBillPicker::~TOutboundBillPicker() = default;

void TOutboundBillPicker::btHZClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<QJsonArray> bills;
    QString failure;
    try {
        bills = fetch();
    } catch (const net::HttpError& e) {
        failure = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        MsgBox(this, failure, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    if (bills)
        fill(*bills);
    else if (emptiedByNothing())
        fill({});
}

void TOutboundBillPicker::fill(const QJsonArray& bills)
{
    // A second fetch replaces the rows; equal dates go by bill number.
    QList<QJsonObject> rows;
    for (const QJsonValue& b : bills)
        rows << b.toObject();
    const char* date = fields_.value(0).member;
    const char* number = fields_.value(1).member;
    std::stable_sort(rows.begin(), rows.end(), [&](const QJsonObject& a, const QJsonObject& b) {
        const QString da = member(a, date), db = member(b, date);
        return da != db ? da < db : member(a, number) < member(b, number);
    });
    list_->RemoveFrom(0);
    for (const QJsonObject& o : rows) {
        const int r = list_->Append();
        for (const Field& f : fields_)
            list_->setValue(r, QLatin1String(f.name), member(o, f.member));
    }
    model_->refresh();
    if (list_->count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
}

void TOutboundBillPicker::btOKClick()
{
    const int row = DBGridEh1->view()->currentIndex().row();
    if (list_->count() == 0)
        return;
    if (choose(row >= 0 && row < list_->count() ? row : 0))
        accept();
}

void TOutboundBillPicker::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        btOKClick();
        return;
    }
    if (enter) {
        // Enter moves on, as in every dialog of the system.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TOutboundBillPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            btOKClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- The wholesaler's bills ----

TFormCX_SK_CKD::TFormCX_SK_CKD(QWidget* owner, TFormDM& dm, const QString& dept)
    : TOutboundBillPicker(owner, dm, QStringLiteral("参考时空软件上游企业出库单"),
                          {{"RQ", "rq", u"单据日期", 50}, {"ID", "djbh", u"单据号码", 50}}),
      dept_(dept)
{
    setObjectName(QStringLiteral("FormCX_SK_CKD"));
}

std::optional<QJsonArray> TFormCX_SK_CKD::fetch()
{
    const QString answer = BLL_3::GetSkBills(dm_, dept_, DateFrom->date().toString(QStringLiteral("yyyy-MM-dd")),
                                             DateTo->date().toString(QStringLiteral("yyyy-MM-dd")));
    if (answer.trimmed().isEmpty())
        return std::nullopt;
    return QJsonDocument::fromJson(answer.toUtf8()).array();
}

bool TFormCX_SK_CKD::choose(int row)
{
    ChosenID = list().value(row, QStringLiteral("ID")).toString().trimmed();
    return !ChosenID.isEmpty();
}

// ---- Registry ----

namespace {

template <class W>
class BillPicker : public Pickers::Picker {
public:
    using Read = std::function<QVariantMap(const W&)>;
    BillPicker(std::unique_ptr<W> w, Read read) : w_(std::move(w)), read_(std::move(read)) {}
    bool Run() override { return w_->exec() == QDialog::Accepted; }
    QVariantMap Result() const override { return read_(*w_); }

private:
    std::unique_ptr<W> w_;
    Read read_;
};

}  // namespace

void RegisterOutboundBillPickers()
{
    Pickers::Register(QStringLiteral("TFormCX_SK_CKD"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        if (!FormDM)
            return nullptr;
        return std::make_unique<BillPicker<TFormCX_SK_CKD>>(
            std::make_unique<TFormCX_SK_CKD>(owner, *FormDM, r.args.value(QStringLiteral("Dept")).toString()),
            [](const TFormCX_SK_CKD& w) { return QVariantMap{{QStringLiteral("ID"), w.ChosenID}}; });
    });
    Pickers::Register(QStringLiteral("TFormCX_UperBill"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        if (!FormDM)
            return nullptr;
        return std::make_unique<BillPicker<TFormCX_UperBill>>(
            std::make_unique<TFormCX_UperBill>(owner, *FormDM, r.args.value(QStringLiteral("SupplierId")).toString()),
            [](const TFormCX_UperBill& w) {
                return QVariantMap{{QStringLiteral("BillNo"), w.ChosenBillNo}, {QStringLiteral("FromUserId"), w.ChosenFromUserId}};
            });
    });
}

}  // namespace purchasing
