/*
 * Turns key presses into commands and focus moves. Two filters sit on the application, and each
 * acts only for widgets inside its own window: HotKeyFilter compares a press with the bound keys
 * by virtual-key code and modifier sum and hands what does not match to EnterToNextControl, while
 * WindowMnemonics looks for an Alt letter among toolbar actions and buttons. Each returns true
 * when it has used the key, which ends its delivery. SimulateKeys sends its events through the
 * application, so these filters can see them like typed ones.
 */
#include "ui/HotKeys.h"

#include "session/DMForm.h"
#include "db/SqlText.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QWidget>

namespace HotKeys {

// Ctrl+Shift gives 2 + 4 = 6. Other modifiers, such as that of the keypad, add nothing, so they
// make no difference to a match.
int ModValue(Qt::KeyboardModifiers m)
{
    return (m & Qt::ControlModifier ? 2 : 0) + (m & Qt::AltModifier ? 1 : 0) + (m & Qt::ShiftModifier ? 4 : 0);
}

namespace {

struct Pair { int qt; int vk; };
// Both directions take the first match, so the order matters: Return and Enter both map to 13, and
// 13 maps back to Return, which is listed first.
const Pair kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18}, {Qt::Key_Escape, 27}, {Qt::Key_Space, 32}, {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34}, {Qt::Key_End, 35}, {Qt::Key_Home, 36}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38},
    {Qt::Key_Right, 39}, {Qt::Key_Down, 40}, {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46}, {Qt::Key_Asterisk, 106},
    {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109}, {Qt::Key_Slash, 111},
};

}  // namespace

int VirtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;  // the same codes
    // The function keys run in sequence in both numberings: F5 gives 112 + 4 = 116, and QtKey
    // turns 116 back into F5.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    for (const Pair& p : kKeys)
        if (p.qt == qtKey)
            return p.vk;
    return 0;
}

int QtKey(int vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= 112 && vk <= 135)
        return Qt::Key_F1 + (vk - 112);
    for (const Pair& p : kKeys)
        if (p.vk == vk)
            return p.qt;
    return 0;
}

// Spaces around an item are trimmed, and the empty piece after a closing comma is skipped, so it
// does not match an empty kind.
bool RangeContains(const QString& range, const QString& kind)
{
    for (const QString& item : range.split(u','))
        if (!item.isEmpty() && item.trimmed() == kind)
            return true;
    return false;
}

// Unlike HotKeyTable::Load, this gives % no special meaning: it is compared as an item like any
// other.
QList<HotKey> LoadHotKeys(db::Connection& c, const QString& range)
{
    QList<HotKey> out;
    db::Query q(c, QStringLiteral("SELECT XH, MOD_VALUE, KEY_VALUE, ") + db::Name("RANGE").sql(c.dialect()) +
                       QStringLiteral(" FROM GG_KEY_HOT WHERE KEY_VALUE IS NOT NULL ORDER BY MOD_VALUE, KEY_VALUE"));
    q.exec();
    while (q.next())
        if (RangeContains(q.value(3).toString(), range))
            out << HotKey{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    return out;
}

// If two commands share a combination, the first in the list wins. A key without a virtual-key
// code stops early, so it cannot match a stored key value of 0.
int FindHotKey(const QList<HotKey>& keys, int qtKey, Qt::KeyboardModifiers modifiers)
{
    const int vk = VirtualKey(qtKey);
    const int mod = ModValue(modifiers);
    if (vk == 0)
        return 0;
    for (const HotKey& k : keys)
        if (k.KeyValue == vk && k.ModValue == mod)
            return k.XH;
    return 0;
}

QString KeyListText(bool ctrl, bool alt, bool shift, const QString& keyName)
{
    if (keyName.isEmpty())
        return {};
    return QString(ctrl ? QStringLiteral("Ctrl+") : QString()) + (alt ? QStringLiteral("Alt+") : QString()) +
           (shift ? QStringLiteral("Shift+") : QString()) + keyName;
}

}  // namespace HotKeys

// The window is the parent and so deletes the filter with itself. The keys are held in a list of
// its own, so changed bindings take effect only through setKeys.
HotKeyFilter::HotKeyFilter(QWidget* window, const QList<HotKey>& keys) : QObject(window), window_(window), keys_(keys)
{
    // Key presses of every control inside the window pass here first.
    QApplication::instance()->installEventFilter(this);
}

bool HotKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // The application filter sees the keys of every window. isAncestorOf holds only within one
    // window, so keys typed in a dialog opened from this one are left alone.
    if (!w || (w != window_ && !window_->isAncestorOf(w)))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int command = HotKeys::FindHotKey(keys_, key->key(), key->modifiers());
    // Written for each press inside the window, so a key without a command resets it to 0.
    if (FormDM)
        FormDM->HotKeyCommand = command;
    if (command > 0) {
        Q_EMIT triggered(command);
        return true;
    }
    // A key its control left alone climbs to the control's parents: only the control itself moves on
    // (Enter in the scanning box would jump on from its panel).
    if (QWidget* focused = w->window()->focusWidget(); focused && focused != w && w->isAncestorOf(focused))
        return false;
    return EnterToNextControl(window_, w, key->key(), 0);
}

WindowMnemonics::WindowMnemonics(QWidget* window) : QObject(window), window_(window)
{
    QApplication::instance()->installEventFilter(this);
}

// Only plain Alt counts: with Ctrl or Shift held nothing is found. The caption 保存[&S] has the
// mnemonic Alt+S and is matched by it. Toolbar actions are searched before buttons, and the first
// visible and enabled match wins.
std::pair<QAction*, QAbstractButton*> WindowMnemonics::targetOf(const QKeyEvent& key) const
{
    if (key.modifiers() != Qt::AltModifier || key.key() < Qt::Key_0 || key.key() > Qt::Key_Z)
        return {};
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, Qt::Key(key.key())));
    for (QToolBar* bar : bars_)
        for (QAction* a : bar->actions())
            if (bar->isVisibleTo(window_) && a->isVisible() && a->isEnabled() &&
                QKeySequence::mnemonic(a->text()) == wanted)
                return {a, nullptr};
    // findChildren also reaches into dialogs owned by the window; comparing the windows leaves
    // their buttons out.
    for (QAbstractButton* b : window_->findChildren<QAbstractButton*>())
        if (b->window() == window_->window() && b->isVisible() && b->isEnabled() &&
            QKeySequence::mnemonic(b->text()) == wanted)
            return {nullptr, b};
    return {};
}

// Qt offers the key first as ShortcutOverride and then as KeyPress. Both are taken, but the target
// is triggered only on the press, so it acts once.
bool WindowMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !window_->isVisible() || (w != window_ && !window_->isAncestorOf(w)))
        return false;
    const auto [action, button] = targetOf(*static_cast<QKeyEvent*>(event));
    if (!action && !button)
        return false;
    // Taken as the control's key, so no shortcut (the menu's letter) claims it; its press acts.
    event->accept();
    if (type == QEvent::KeyPress) {
        if (action)
            action->trigger();
        else
            button->click();
    }
    return true;
}

bool EnterToNextControl(QWidget* window, QWidget* active, int key, int hotKeyCommand)
{
    if (hotKeyCommand >= 1)
        return true;
    if (!active || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    // A cell's open editor belongs to its grid: Enter takes the text and moves on to the next cell
    // there, as Tab would, instead of leaving the grid for the window's next control.
    for (QWidget* p = active->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto* grid = qobject_cast<DataGrid*>(p)) {
            grid->commitEdit();
            grid->moveToNextCell();
            return true;
        }
    }
    // The walk starts at the parent, so it finds views that hold an open editor; a view that has
    // the focus itself is covered by the next check.
    for (QWidget* p = active->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p))
            return false;
    if (active->property("Tag").toInt() == 8 || qobject_cast<QAbstractItemView*>(active) ||
        qobject_cast<QTextEdit*>(active) || qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QPushButton*>(active))
        return false;
    FocusNextControl(window, active);
    // The key is used up even when no other control can take the focus, so Enter does not go on to
    // a dialog's default button.
    return true;
}

void FocusNextControl(QWidget* window, QWidget* active)
{
    // The next control in tab order, as Tab would choose it. An editable list's or a spin box's
    // own text box comes next in the chain and hands the focus back to its control: it is part of
    // the active control, not the next one.
    const auto partOfActive = [active](QWidget* w) {
        QWidget* proxy = w;
        while (proxy->focusProxy())
            proxy = proxy->focusProxy();
        return proxy == active || active->isAncestorOf(w);
    };
    // The focus chain is a ring: coming back to active means that no other control qualifies, and
    // the focus then stays where it is.
    QWidget* next = active->nextInFocusChain();
    while (next && next != active &&
           (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled() || !window->isAncestorOf(next) ||
            partOfActive(next)))
        next = next->nextInFocusChain();
    // The tab reason makes a line edit select its text, as the Tab key does.
    if (next && next != active)
        next->setFocus(Qt::TabFocusReason);
}

namespace {

class MemoKeys : public QObject {
public:
    explicit MemoKeys(QPlainTextEdit* memo) : QObject(memo), memo_(memo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != memo_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Only Ctrl is tested, so Shift+Enter moves on like plain Enter.
        if (key->modifiers() & Qt::ControlModifier)
            memo_->insertPlainText(QStringLiteral("\n"));
        else
            FocusNextControl(memo_->window(), memo_);
        return true;
    }

private:
    QPlainTextEdit* memo_;
};

}  // namespace

// The memo is the parent of its filter, so both are deleted together.
void MemoEnterKeys(QPlainTextEdit* memo)
{
    memo->installEventFilter(new MemoKeys(memo));
}

// SimulateKeys(17, 83) presses Ctrl, then S with Ctrl held, then releases Ctrl and S in that
// order. The focused widget is looked up again for each event, since a press can move the focus.
void SimulateKeys(int vk1, int vk2, int vk3, int vk4)
{
    QList<int> keys;
    for (int vk : {vk1, vk2, vk3, vk4})
        if (vk != 0)
            keys << HotKeys::QtKey(vk & 0xFF);
    Qt::KeyboardModifiers held;
    auto modifierOf = [](int k) {
        return k == Qt::Key_Control ? Qt::ControlModifier : k == Qt::Key_Alt ? Qt::AltModifier
                                                          : k == Qt::Key_Shift ? Qt::ShiftModifier
                                                                               : Qt::NoModifier;
    };
    for (int k : keys) {
        held |= modifierOf(k);
        if (QWidget* w = QApplication::focusWidget()) {
            // Letters carry text only when nothing but Shift is held: S gives 83 + 32 = 115, a
            // small s, and with Shift 83 itself. Digits carry text only with no modifier held, and
            // other keys carry none.
            const QString text = (k >= Qt::Key_A && k <= Qt::Key_Z && !(held & ~Qt::ShiftModifier))
                                     ? QString(QChar(held & Qt::ShiftModifier ? k : k + 32))
                                     : (k >= Qt::Key_0 && k <= Qt::Key_9 && !held ? QString(QChar(k)) : QString());
            QKeyEvent press(QEvent::KeyPress, k, held, text);
            QApplication::sendEvent(w, &press);
        }
    }
    for (int k : keys) {
        held &= ~modifierOf(k);
        if (QWidget* w = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, k, held);
            QApplication::sendEvent(w, &release);
        }
    }
}
