/*
 * Runs the dialog in which an operator fetches upstream bills for a date range and chooses one. A
 * derived class supplies the fields and fetch(); tbHZClick calls it and hands the bills to fill,
 * which sorts them into rows_, the list shown by the grid's model. tbChoiceClick takes the number
 * from the current row, lets the derived class read the rest through chosen, and accepts.
 * RegistryBillPicker wraps the finished window so that the registry can run it and read its
 * results.
 */
#include "UpstreamBillPicker.h"
#include "UpstreamBills.h"

#include "base/DateHelpers.h"
#include "lists/Pickers.h"
#include "net/Http.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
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

// Without focus, a click on a button leaves the focus where it was. Auto-default is off because a
// QDialog would otherwise let Enter press one of these buttons.
QPushButton* toolButton(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

// Adapts the dialog to the registry's interface. It owns the window, so the window and its chosen
// values are still there when Result reads them after Run has returned.
class BillPicker : public Pickers::Picker {
public:
    BillPicker(std::unique_ptr<TUpstreamBillPicker> w, std::function<QVariantMap(const TUpstreamBillPicker&)> read)
        : w_(std::move(w)), read_(std::move(read))
    {
    }
    bool Run() override { return w_->exec() == QDialog::Accepted && !w_->ChosenBillNo.isEmpty(); }
    QVariantMap Result() const override { return read_(*w_); }

private:
    std::unique_ptr<TUpstreamBillPicker> w_;
    std::function<QVariantMap(const TUpstreamBillPicker&)> read_;
};

}  // namespace

// A Field holds bare pointers and the list copies just those, so the names, members and captions
// passed in must outlive the window, as string literals do. At least two fields are needed:
// sorting and choosing use the first two by position.
TUpstreamBillPicker::TUpstreamBillPicker(QWidget* owner, TFormDM& dm, const QString& caption, const QString& objectName,
                                         QList<Field> fields, bool emptiedByNothing)
    : QDialog(owner), dm_(dm), fields_(std::move(fields)), emptiedByNothing_(emptiedByNothing), rows_(dm.MainConnection)
{
    // The name does more than label the widget: fill passes it to SetupGridColumns when the
    // operator's layout is applied.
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
    tbHZ = toolButton("tbHZ", QStringLiteral("汇总[&H]"), this);
    tbChoice = toolButton("tbChoice", QStringLiteral("选中[&O]"), this);
    tbExit = toolButton("tbExit", QStringLiteral("退出[&E]"), this);
    top->addWidget(tbHZ);
    top->addWidget(tbChoice);
    top->addWidget(tbExit);
    top->addStretch(1);
    outer->addLayout(top);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("Ctrl+Enter 或 双击 选中"));
    outer->addWidget(DBGridEh1, 1);

    // The presets are filled before the box's signal is connected below, so filling them does not
    // run ComboBox_sdChange and both dates start at today.
    DateHelpers::FillDatePresets(ComboBox_sd);
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : dm_.GetServerNow().date();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);

    // The in-memory list: text columns, shown in date, then number order.
    QList<GridColumn> columns;
    for (const Field& f : fields_) {
        // Every column is text, so a date or number is listed just as the source sent it, with no
        // conversion that could fail.
        RowSet::Column c{QLatin1String(f.name), QStringLiteral("varchar")};
        c.KD = 255;
        c.display.caption = QString::fromUtf16(f.caption);
        rows_.AddColumn(c);
        GridColumn g;
        g.field = c.name;
        g.title = c.display.caption;
        g.width = f.width;
        g.readOnly = true;
        columns << g;
    }
    model_ = new RowSetModel(rows_, this);
    DBGridEh1->setModel(model_);
    DBGridEh1->columns() = columns;
    DBGridEh1->applyColumns();
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(tbHZ, &QPushButton::clicked, this, &TUpstreamBillPicker::tbHZClick);
    connect(tbChoice, &QPushButton::clicked, this, &TUpstreamBillPicker::tbChoiceClick);
    connect(tbExit, &QPushButton::clicked, this, &TUpstreamBillPicker::tbExitClick);
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TUpstreamBillPicker::ComboBox_sdChange);
    // The clicked index is dropped: tbChoiceClick reads the grid's current row, which the double
    // click has already set.
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { tbChoiceClick(); });
    // Every key passes the window first.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The size set above counts here: for a 686 x 432 window rect().center() is (342, 215), so an
    // owner centred at (960, 540) puts the top left corner at (618, 325).
    if (owner && owner->window())
        move(owner->window()->geometry().center() - rect().center());
}

void TUpstreamBillPicker::ComboBox_sdChange()
{
    // The first entry and an empty selection (-1) leave the two dates as they are.
    if (ComboBox_sd->currentIndex() <= 0)
        return;
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

void TUpstreamBillPicker::tbHZClick()
{
    Fetched fetched;
    // The text is kept and shown after the inner block, so the wait cursor is gone before the
    // message box opens. Exceptions other than HttpError pass on to the caller.
    QString failure;
    {
        WaitCursor busy;
        try {
            fetched = fetch();
        } catch (const net::HttpError& e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        MsgBox(this, failure, QStringLiteral("提示"), mb::IconWarning);
        return;
    }
    // An empty array still counts as bills and clears the list. Just a fetch without a value keeps
    // the old rows, unless emptiedByNothing_ is set.
    if (fetched.bills)
        fill(*fetched.bills);
    else if (emptiedByNothing_)
        fill({});
    if (!fetched.refusal.isEmpty())
        MsgBox(this, fetched.refusal, QStringLiteral("提示"), mb::IconWarning);
}

void TUpstreamBillPicker::fill(const QJsonArray& bills)
{
    QList<QJsonObject> rows;
    for (const QJsonValue& b : bills)
        rows << b.toObject();
    const char* date = fields_.value(0).member;
    const char* number = fields_.value(1).member;
    // Both keys compare as text: number "10" comes before "9", and dates fall in calendar order
    // when the source writes them year first with fixed widths. Bills equal in both keep the order
    // they arrived in.
    std::stable_sort(rows.begin(), rows.end(), [&](const QJsonObject& a, const QJsonObject& b) {
        const QString da = ReplyText(a, date), db = ReplyText(b, date);
        return da != db ? da < db : ReplyText(a, number) < ReplyText(b, number);
    });
    // Only rows go; the columns were added once in the constructor and are used again for every
    // fetch.
    rows_.RemoveFrom(0);
    for (const QJsonObject& o : rows) {
        const int r = rows_.Append();
        for (const Field& f : fields_)
            rows_.setValue(r, QLatin1String(f.name), ReplyText(o, f.member));
    }
    rows_.MergeChangeLog();
    // The rows were changed behind the model's back, so it must refresh before the grid is laid
    // out and an index is taken from it.
    model_->refresh();
    DBGridEh1->applyColumns();
    // The operator's own layout of the picker's grid.
    SetupGridColumns(dm_, *DBGridEh1, objectName(), QString());
    // With the first row current, Ctrl+Enter can choose it straight after a fetch.
    if (rows_.count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
}

void TUpstreamBillPicker::tbChoiceClick()
{
    // The row is -1 while the grid has no current cell, for instance before the first fetch.
    const int row = DBGridEh1->view()->currentIndex().row();
    if (rows_.count() == 0 || row < 0 || row >= rows_.count())
        return;
    const QString number = rows_.value(row, QLatin1String(fields_.value(1).name)).toString().trimmed();
    if (number.isEmpty())
        return;
    // Set before chosen, so an override can already use it, and before accept, because
    // BillPicker::Run treats an accepted window with an empty number as cancelled.
    ChosenBillNo = number;
    chosen(row);
    accept();
}

// Sees the keys of the child widgets that existed when the constructor installed it; a widget
// added later needs its own installEventFilter. Returning true ends the key there.
bool TUpstreamBillPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Tested before the plain Enter below, so that Ctrl+Enter chooses from the date boxes too
        // instead of moving the focus.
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

std::unique_ptr<Pickers::Picker> RegistryBillPicker(std::unique_ptr<TUpstreamBillPicker> window,
                                                    std::function<QVariantMap(const TUpstreamBillPicker&)> results)
{
    return std::make_unique<BillPicker>(std::move(window), std::move(results));
}

}  // namespace purchasing
