/*
 * Registers sign-ins, absences and leave, and opens the shift, record and summary windows. A timer
 * reads the clock into now_ every second, and both the default shift and the stored event use that
 * time. A typed employee number is looked up when its field is left or 签到 is pressed; employee_
 * holds the result until the text changes. The flags codeChanged_ and fillingCode_ keep a lookup
 * from being repeated or undone by the window's own writing. The event filter on all controls
 * carries the function keys, Enter and the leaving of the code field.
 */
#include "attendance/KQ_MainForm.h"

#include "attendance/KQ_BCForm.h"
#include "devices/Ferrox.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kRecords = QStringLiteral("TFormKQ_MXB");
const QString kSummary = QStringLiteral("TFormKQ_HZB");

// A DbError carries its text in message(), so it is asked for that before the general what().
QString errorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const db::DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

TFormKQ_Main::TFormKQ_Main(QWidget* owner, TFormDM& dm, Clock clock)
    : QDialog(owner), dm_(dm), clock_(std::move(clock))
{
    // Without a clock from the caller the server's time is used, not the workstation's.
    if (!clock_)
        clock_ = [this] { return dm_.GetServerNow(); };
    setObjectName(QStringLiteral("FormKQ_Main"));
    setWindowTitle(QStringLiteral("考勤管理"));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("员工签到"), this);
    auto* form = new QFormLayout(group);
    top->addWidget(group);

    Edit_Time = new QLineEdit(group);
    Edit_Time->setObjectName(QStringLiteral("Edit_Time"));
    Edit_Time->setReadOnly(true);
    Edit_Time->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("签到时间："), Edit_Time);

    DBLookupComboboxEh_BC = new QComboBox(group);
    DBLookupComboboxEh_BC->setObjectName(QStringLiteral("DBLookupComboboxEh_BC"));
    // Rows are kept in the order of shifts_, so the box's index is also an index into that list.
    shiftModel_ = new QStandardItemModel(0, 4, this);
    shiftModel_->setHorizontalHeaderLabels(
        {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("上班时间"), QStringLiteral("下班时间")});
    auto* list = new QTableView(DBLookupComboboxEh_BC);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setMinimumWidth(320);
    DBLookupComboboxEh_BC->setModel(shiftModel_);
    DBLookupComboboxEh_BC->setView(list);
    // The closed box shows the name, while the open list shows all four columns.
    DBLookupComboboxEh_BC->setModelColumn(1);
    DBLookupComboboxEh_BC->setMaxVisibleItems(12);
    form->addRow(QStringLiteral("签到班次："), DBLookupComboboxEh_BC);

    Edit_BM = new QLineEdit(group);
    Edit_BM->setObjectName(QStringLiteral("Edit_BM"));
    Edit_BM->setMaxLength(10);
    form->addRow(QStringLiteral("工    号："), Edit_BM);
    Edit_MC = new QLineEdit(group);
    Edit_MC->setObjectName(QStringLiteral("Edit_MC"));
    Edit_MC->setReadOnly(true);
    Edit_MC->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("姓    名："), Edit_MC);

    auto* kinds = new QHBoxLayout;
    RB_SB = new QRadioButton(QStringLiteral("上班签到"), group);
    RB_SB->setObjectName(QStringLiteral("RB_SB"));
    RB_XB = new QRadioButton(QStringLiteral("下班签到"), group);
    RB_XB->setObjectName(QStringLiteral("RB_XB"));
    RB_SB->setChecked(true);
    CB_KG = new QCheckBox(QStringLiteral("旷工(F4)"), group);
    CB_KG->setObjectName(QStringLiteral("CB_KG"));
    CB_QJ = new QCheckBox(QStringLiteral("请假(F5)"), group);
    CB_QJ->setObjectName(QStringLiteral("CB_QJ"));
    for (QWidget* w : {static_cast<QWidget*>(RB_SB), static_cast<QWidget*>(RB_XB), static_cast<QWidget*>(CB_KG),
                       static_cast<QWidget*>(CB_QJ)})
        kinds->addWidget(w);
    form->addRow(kinds);

    ComboBox_SY = new QComboBox(group);
    ComboBox_SY->setObjectName(QStringLiteral("ComboBox_SY"));
    ComboBox_SY->setEditable(true);
    ComboBox_SY->addItems({QStringLiteral("看病"), QStringLiteral("住院"), QStringLiteral("送礼"),
                           QStringLiteral("家里来客人"), QStringLiteral("小孩过生日")});
    ComboBox_SY->setEditText(QString());
    // As wide as KQ_JL.QJSY.
    ComboBox_SY->lineEdit()->setMaxLength(50);
    form->addRow(QStringLiteral("请假事由："), ComboBox_SY);
    Edit_BZ = new QLineEdit(group);
    Edit_BZ->setObjectName(QStringLiteral("Edit_BZ"));
    Edit_BZ->setMaxLength(250);
    form->addRow(QStringLiteral("备    注："), Edit_BZ);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // No default button: Enter on a field moves on, Enter on a focused button presses it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btSignIn = button("btSignIn", QStringLiteral("签到(&Q)"));
    btRecords = button("btRecords", QStringLiteral("考勤记录"));
    btSummary = button("btSummary", QStringLiteral("考勤汇总"));
    btShifts = button("btShifts", QStringLiteral("班次设置"));
    btExit = button("btExit", QStringLiteral("退    出"));
    top->addLayout(buttons);
    // The records and the summary open only once their windows exist.
    btRecords->setEnabled(WindowRegistry::Has(kRecords));
    btSummary->setEnabled(WindowRegistry::Has(kSummary));
    // The box starts unticked and nothing is connected yet, so the reason field is disabled by a
    // direct call.
    leaveTicked(false);

    // Any change by the user makes the employee found earlier invalid and asks for a new lookup.
    // The window's own writing of the code is skipped, or it would erase the employee just found.
    connect(Edit_BM, &QLineEdit::textChanged, this, [this] {
        if (fillingCode_)
            return;
        Edit_MC->clear();
        employee_.reset();
        codeChanged_ = true;
    });
    // The two radio buttons exclude each other, so this signal alone reports a change in either
    // direction.
    connect(RB_SB, &QRadioButton::toggled, this, [this] { ChooseDefaultShift(); });
    connect(CB_QJ, &QCheckBox::toggled, this, [this](bool on) { leaveTicked(on); });
    connect(CB_KG, &QCheckBox::toggled, this, [this](bool on) { absenceTicked(on); });
    connect(btSignIn, &QPushButton::clicked, this, [this] { btSignInClick(); });
    connect(btRecords, &QPushButton::clicked, this, [this] { WindowRegistry::RunModal(kRecords, this); });
    connect(btSummary, &QPushButton::clicked, this, [this] { WindowRegistry::RunModal(kSummary, this); });
    connect(btShifts, &QPushButton::clicked, this, [this] { btShiftsClick(); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    // The window sees the keys before its controls; Alt and a button's letter press it.
    new WindowMnemonics(this);
    installEventFilter(this);
    // Only the controls existing at this point are watched; one created later needs the filter
    // installed separately.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // The default shift needs both the list and a time, so the shifts are loaded and the clock
    // read once before it is chosen.
    loadShifts(QString());
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1Timer();
    ChooseDefaultShift();
    Timer1->start();
    Edit_BM->setFocus();
}

TFormKQ_Main::~TFormKQ_Main()
{
    // The controls outlive the members: a focus change while they go must not reach the filter.
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
    removeEventFilter(this);
}

void TFormKQ_Main::Timer1Timer()
{
    // A tick that arrives while the clock is still being read is dropped, so calls do not nest.
    if (ticking_)
        return;
    ticking_ = true;
    try {
        now_ = clock_();
        // Reached only when the clock answered. After a failure now_ keeps its old value, and a
        // filled clockError_ is what marks it as stale.
        clockError_.clear();
        Edit_Time->setText(now_.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    } catch (const std::exception& e) {
        // The clock keeps trying; a sign-in meanwhile is told why it cannot go on, never given
        // the last time read.
        clockError_ = errorText(e);
    }
    ticking_ = false;
}

// Rebuilds the box and selects the shift with the code keep again, or none if that code is gone.
// After a failed read the list is empty, so a sign-in stops at the missing shift.
void TFormKQ_Main::loadShifts(const QString& keep)
{
    try {
        shifts_ = attendance::ReadShifts(dm_.MainConnection);
    } catch (const db::DbError& e) {
        shifts_.clear();
        MsgBoxWithReason(this, QStringLiteral("读取班次失败！"), e.message(), kHint, mb::IconWarning);
    }
    // The rows are removed rather than the model cleared, which would take the column headers too.
    shiftModel_->removeRows(0, shiftModel_->rowCount());
    int kept = -1;
    for (const attendance::Shift& s : shifts_) {
        // The count before appending is the index of the row about to be added: 2 for the third
        // shift.
        if (s.code == keep)
            kept = shiftModel_->rowCount();
        QList<QStandardItem*> row;
        for (const QString& v : {s.code, s.name, s.start, s.end}) {
            auto* item = new QStandardItem(v);
            item->setEditable(false);
            row << item;
        }
        shiftModel_->appendRow(row);
    }
    // Also needed for -1: QComboBox selects the first row by itself when an empty box gets one.
    DBLookupComboboxEh_BC->setCurrentIndex(kept);
}

QString TFormKQ_Main::shiftCode() const
{
    const int i = DBLookupComboboxEh_BC->currentIndex();
    return i >= 0 && i < shifts_.size() ? shifts_[i].code : QString();
}

// Does nothing until the clock has been read once. Without a fitting shift the present selection
// stays.
void TFormKQ_Main::ChooseDefaultShift()
{
    if (!now_.isValid())
        return;
    try {
        const int chosen = attendance::DefaultShift(shifts_, now_, RB_SB->isChecked());
        if (chosen >= 0)
            DBLookupComboboxEh_BC->setCurrentIndex(chosen);
    } catch (const std::invalid_argument& e) {
        // The constructor calls this before the window is shown; a message from then is kept for
        // showEvent.
        if (isVisible())
            MsgBox(this, QString::fromUtf8(e.what()), kHint, mb::IconWarning);
        else
            shiftError_ = QString::fromUtf8(e.what());
    }
}

void TFormKQ_Main::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shiftError_.isEmpty()) {
        // The text is taken out before the box opens, so another show event meanwhile does not
        // repeat it.
        const QString text = shiftError_;
        shiftError_.clear();
        MsgBox(this, text, kHint, mb::IconWarning);
    }
}

void TFormKQ_Main::leaveTicked(bool ticked)
{
    // Unticking the other box calls absenceTicked(false), which does nothing, so the two handlers
    // do not chase each other.
    if (ticked)
        CB_KG->setChecked(false);
    ComboBox_SY->setEnabled(ticked);
    QPalette p = ComboBox_SY->palette();
    p.setColor(QPalette::Base, palette().color(ticked ? QPalette::Base : QPalette::Button));
    ComboBox_SY->setPalette(p);
    // A reason belongs to leave only, so it goes with the tick.
    if (!ticked)
        ComboBox_SY->setEditText(QString());
}

void TFormKQ_Main::absenceTicked(bool ticked)
{
    if (ticked)
        CB_QJ->setChecked(false);
}

void TFormKQ_Main::emptyCode()
{
    // Clearing a filled field runs the textChanged handler, which drops the name and employee_ but
    // also raises codeChanged_; the flag is therefore lowered afterwards.
    Edit_BM->clear();
    codeChanged_ = false;
    Edit_BM->setFocus();
}

// Runs when the code field is left and at the start of a sign-in. False means the code was refused
// and emptied; an empty or already examined code gives true, so true alone does not mean that
// employee_ is set.
bool TFormKQ_Main::Edit_BMExit()
{
    const QString typed = Edit_BM->text();
    if (!codeChanged_ || typed.isEmpty())
        return true;
    // Lowered before the lookup, so that a focus change during it or its message finds nothing
    // left to do.
    codeChanged_ = false;
    std::optional<attendance::Employee> found;
    try {
        found = attendance::FindEmployee(dm_.MainConnection, typed);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("读取员工失败！"), e.message(), kHint, mb::IconWarning);
        emptyCode();
        return false;
    }
    if (!found) {
        MsgBox(this, QStringLiteral("[工号]不存在,请重新填写!"), QStringLiteral("提示"), mb::IconWarning);
        emptyCode();
        return false;
    }
    if (!found->enabled) {
        MsgBox(this, QStringLiteral("员工[") + found->name + QStringLiteral("]已停止使用!"), QStringLiteral("提示"),
               mb::IconWarning);
        emptyCode();
        return false;
    }
    // The stored code replaces the typed text. The flag keeps the textChanged handler from wiping
    // the name and asking for another lookup.
    fillingCode_ = true;
    Edit_BM->setText(found->code);
    Edit_MC->setText(found->name);
    fillingCode_ = false;
    employee_ = std::move(found);
    return true;
}

// The order is lookup, required fields, clock, fingerprint and then the write, so the employee is
// asked for a finger only when the rest is complete.
void TFormKQ_Main::btSignInClick()
{
    // A click leaves the code field: its text is looked up first; a refusal ends the click.
    if (!Edit_BMExit())
        return;
    if (WarnIfEmpty(this, DBLookupComboboxEh_BC->currentText(), QStringLiteral("班次"))) {
        DBLookupComboboxEh_BC->setFocus();
        return;
    }
    if (WarnIfEmpty(this, Edit_BM->text(), QStringLiteral("工号"))) {
        Edit_BM->setFocus();
        return;
    }
    const bool absence = CB_KG->isChecked();
    const bool leave = CB_QJ->isChecked();
    if (WarnIf(this, leave && ComboBox_SY->currentText().isEmpty(), QStringLiteral("还没有填写[事由]呢！"))) {
        ComboBox_SY->setFocus();
        return;
    }
    // A code without an employee behind it: the flag is raised again, or Edit_BMExit would return
    // at its first test without looking.
    if (!employee_) {
        codeChanged_ = true;
        if (!Edit_BMExit() || !employee_)
            return;
    }
    // No finger asked for an event that could only be stored at a stale time.
    if (!now_.isValid() || !clockError_.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("签到失败！"), clockError_, kHint, mb::IconWarning);
        return;
    }
    // Absence and leave are registered without a fingerprint.
    if (!absence && !leave) {
        bool matched = false;
        try {
            matched = VerifyFingerprint(dm_, employee_->fingerprint);
        } catch (const std::exception& e) {
            MsgBoxWithReason(this, QStringLiteral("签到失败！"), errorText(e), kHint, mb::IconWarning);
            return;
        }
        if (!matched)
            return;
    }
    attendance::SignRequest r;
    // The time of the last successful tick, the same as Edit_Time shows.
    r.now = now_;
    r.employee = *employee_;
    r.shift = shifts_.value(DBLookupComboboxEh_BC->currentIndex());
    r.signIn = RB_SB->isChecked();
    r.absence = absence;
    r.leave = leave;
    // The reason is passed on with leave only.
    r.reason = leave ? ComboBox_SY->currentText() : QString();
    r.operatorName = dm_.OperatorName;
    r.note = Edit_BZ->text();
    attendance::SignOutcome out;
    QString failure;
    try {
        out = attendance::RegisterAttendance(dm_.MainConnection, r);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // Told after the transaction ended.
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("签到失败！"), failure, kHint, mb::IconWarning);
        return;
    }
    // A repeated sign-in is not a failure: its message appears as a warning, and the code is
    // emptied as after a new one.
    MsgBox(this, out.message, kHint, out.repeated ? mb::IconWarning : mb::Ok);
    // Only the employee is cleared; shift, kind, ticks and note stay for the next one.
    emptyCode();
}

void TFormKQ_Main::btShiftsClick()
{
    // The code is remembered, not the index, because the shift window can add, delete or renumber
    // rows.
    const QString keep = shiftCode();
    {
        TFormKQ_BC shifts(this, dm_);
        shifts.exec();
    }
    loadShifts(keep);
}

bool TFormKQ_Main::windowKey(int key)
{
    switch (key) {
    // Switches between the two kinds; through the toggled signal the default shift is chosen anew.
    case Qt::Key_F1:
        (RB_SB->isChecked() ? RB_XB : RB_SB)->setChecked(true);
        return true;
    case Qt::Key_F2:
        DBLookupComboboxEh_BC->setFocus();
        return true;
    case Qt::Key_F3:
        Edit_BM->setFocus();
        return true;
    // F4 only ticks, it never unticks. The focus goes to 签到, so Enter then presses it.
    case Qt::Key_F4:
        CB_KG->setChecked(true);
        btSignIn->setFocus();
        return true;
    case Qt::Key_F5:
        // The tick comes first because it enables the reason box, and a disabled box cannot take
        // the focus.
        CB_QJ->setChecked(true);
        ComboBox_SY->setFocus();
        return true;
    case Qt::Key_F6:
        Edit_BZ->setFocus();
        return true;
    default:
        return false;
    }
}

bool TFormKQ_Main::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == Edit_BM) {
        // Left for another control; not when the window loses the keyboard (a box, a popup,
        // the window closing).
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            Edit_BMExit();
    } else if (event->type() == QEvent::KeyPress) {
        // Only keys of this window's own controls: the shift box's open list is a window of its
        // own and keeps its keys (Enter chooses the highlighted shift).
        auto* w = qobject_cast<QWidget*>(watched);
        // A key from a widget outside this window, or from an object that is no widget, is passed
        // on untouched.
        if (!w || w->window() != this)
            return QDialog::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only unmodified keys count, so Alt+F4 still closes the window instead of ticking 旷工.
        if (key->modifiers() == Qt::NoModifier && windowKey(key->key()))
            return true;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Without a default button QDialog would not press it on Enter, so the focused button is
        // clicked here. The keypad flag is ignored because the numeric Enter carries it.
        if (auto* button = qobject_cast<QPushButton*>(w);
            button && enter && !(key->modifiers() & ~Qt::KeypadModifier) && w == focusWidget()) {
            button->click();
            return true;
        }
        if (EnterToNextControl(this, focusWidget(), key->key(), 0))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
