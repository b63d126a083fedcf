// The keyboard rules every window shares: Enter moves to the next control as Tab does, and the
// hot keys of GG_KEY_HOT (bound per account set) are matched to command numbers.
#pragma once

#include "db/Db.h"

#include <QList>
#include <QObject>
#include <QString>
#include <Qt>
#include <utility>

class QAbstractButton;
class QAction;
class QKeyEvent;
class QToolBar;
class QWidget;

class QPlainTextEdit;

struct HotKey {
    int XH = 0;         // the command number windows act on
    int ModValue = 0;   // Alt 1 + Ctrl 2 + Shift 4
    int KeyValue = 0;   // the key's virtual-key code
};

namespace HotKeys {
int ModValue(Qt::KeyboardModifiers modifiers);
// The virtual-key code of a key (letters, digits, function and editing keys); 0 for others.
int VirtualKey(int qtKey);
// The Qt key of a virtual-key code; 0 when there is none.
int QtKey(int virtualKey);
// "XSD,XSD_POS," holds "XSD" (whole items only: "XSD_POS" does not).
bool RangeContains(const QString& range, const QString& kind);
// The bound hot keys that apply to a document kind (or window key).
QList<HotKey> LoadHotKeys(db::Connection& connection, const QString& range);
// The command number of a key press, 0 when it is no hot key.
int FindHotKey(const QList<HotKey>& keys, int qtKey, Qt::KeyboardModifiers modifiers);
// "Ctrl+", "Alt+", "Shift+" for the set flags in that order, then the key's name; empty without a key.
QString KeyListText(bool ctrl, bool alt, bool shift, const QString& keyName);
}  // namespace HotKeys

// What a window with hot keys installs on itself: the keys of its range are loaded once; a key
// press that matches one emits its command number (kept as the data module's HotKeyCommand until
// the next key) and is used up; Enter moves to the next control.
class HotKeyFilter : public QObject {
    Q_OBJECT
public:
    HotKeyFilter(QWidget* window, const QList<HotKey>& keys);
    void setKeys(const QList<HotKey>& keys) { keys_ = keys; }

Q_SIGNALS:
    void triggered(int command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QList<HotKey> keys_;
};

// Alt and the letter of a caption ("保存[&S]") of a button or toolbar action in the window act
// while the focus is inside it, before the main menu's own letters (which would otherwise take
// Alt+B, Alt+A, Alt+H…); a toolbar's buttons carry no mnemonic of their own. Every child window
// has one; a window adds its toolbars.
class WindowMnemonics : public QObject {
public:
    explicit WindowMnemonics(QWidget* window);
    void addToolBar(QToolBar* bar) { bars_ << bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the key would trigger: an action or a button (the other one null).
    std::pair<QAction*, QAbstractButton*> targetOf(const QKeyEvent& key) const;
    QWidget* window_;
    QList<QToolBar*> bars_;
};

// The Enter rule: a key that acted as a hot key is dropped; Enter on a control that is not a grid,
// not a multi-line text and not marked to keep it (property "Tag" 8) moves the focus to the next
// control; in a grid's open cell editor it takes the text and moves to the next cell (another item
// view's editor keeps its own Enter). Returns true when the key is used up.
bool EnterToNextControl(QWidget* window, QWidget* active, int key, int hotKeyCommand);
// Moves the focus from active to the next control of window in tab order, as Tab would.
void FocusNextControl(QWidget* window, QWidget* active);
// A memo field that keeps the Enter rule: Enter moves to the next control, Ctrl+Enter starts a
// new line.
void MemoEnterKeys(QPlainTextEdit* memo);

// Presses the given keys (virtual-key codes, 0 = none) in order, then releases them in the same
// order, on the focused control, as if typed.
void SimulateKeys(int vk1, int vk2 = 0, int vk3 = 0, int vk4 = 0);
