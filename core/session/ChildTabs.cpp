// The tab strip of the main window and the child windows it selects.
#include "session/DMForm.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTabBar>

namespace {
// A window brought forward takes the keyboard: its last focused control, else its first one.
void focusInto(QWidget* window)
{
    // Focus already inside the window stays where it is, so activating it again does not move the
    // user's cursor.
    QWidget* at = QApplication::focusWidget();
    if (at && (at == window || window->isAncestorOf(at)))
        return;
    // The widget remembered by the window may have been hidden or disabled since, or may not
    // accept Tab focus; then the search below takes over.
    QWidget* last = window->focusWidget();
    if (last && last->isVisible() && last->isEnabled() && (last->focusPolicy() & Qt::TabFocus)) {
        last->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus chain is a ring that also runs through widgets outside this window, hence the
    // ancestor test and the stop on coming back to the window.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (window->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}
}  // namespace

void TFormDM::PlaceChildForm(QWidget* window, const QString& posMode, const QString& frameMode)
{
    // Every child window fills the child area; it lives in the main window's stack of pages.
    if (ChildArea && window->parentWidget() != ChildArea)
        ChildArea->addWidget(window);
    (void)posMode;
    (void)frameMode;
}

void TFormDM::CreateChildTab(QWidget* window)
{
    if (!MainPageControl)
        return;
    // Tabs not created here, such as the navigator's, get a null entry, so that an index means the
    // same tab in both lists.
    while (tabWindows_.size() < MainPageControl->count())
        tabWindows_.append(nullptr);
    const int index = MainPageControl->addTab(window->windowTitle());
    MainPageControl->setTabData(index, QStringLiteral("ts_") + window->objectName());
    tabWindows_.insert(index, window);
}

void TFormDM::ActivateChildTab(QWidget* window)
{
    if (!MainPageControl)
        return;
    // The window's own tab, whatever its caption has become.
    for (int i = int(tabWindows_.size()) - 1; i >= 0; --i) {
        if (tabWindows_[i] == window) {
            // The page is switched directly below, so the tab strip's own change signal is held
            // back.
            QSignalBlocker block(MainPageControl);
            MainPageControl->setCurrentIndex(i);
            if (ChildArea)
                ChildArea->setCurrentWidget(window);
            // Shown before focusInto, which passes over controls that are not visible.
            window->show();
            focusInto(window);
            return;
        }
    }
}

void TFormDM::CloseChildTab(QWidget* window)
{
    if (!MainPageControl)
        return;
    // Read before the removal, because removeTab can change the current index by itself.
    const int active = MainPageControl->currentIndex();
    // Stops above 0, so the navigator's tab is never removed.
    for (int i = int(tabWindows_.size()) - 1; i > 0; --i) {
        if (tabWindows_[i] != window)
            continue;
        tabWindows_.removeAt(i);
        {
            QSignalBlocker block(MainPageControl);
            MainPageControl->removeTab(i);
            // Closing active tab 3 selects tab 2; the lower bound keeps the index from going below
            // the navigator's tab.
            MainPageControl->setCurrentIndex(std::max(0, active - 1));
        }
        break;
    }
    // Takes the window out of the stack without deleting it.
    if (ChildArea)
        ChildArea->removeWidget(window);
    // With the signals blocked above, nothing else would bring up the page of the newly selected
    // tab.
    ShowTabWindow(MainPageControl->currentIndex());
}

QWidget* TFormDM::ChildOfTab(int index) const
{
    // The entries are guarded pointers, so a destroyed window reads as null.
    return index > 0 && index < tabWindows_.size() ? tabWindows_[index].data() : nullptr;
}

void TFormDM::ShowTabWindow(int index)
{
    if (!ChildArea)
        return;
    // An index of -1, meaning no current tab, also leads to the navigator.
    if (index <= 0) {
        ChildArea->setCurrentIndex(0);  // the navigator's page
        return;
    }
    if (QWidget* w = ChildOfTab(index)) {
        ChildArea->setCurrentWidget(w);
        w->show();
        focusInto(w);
    }
}

QList<QWidget*> TFormDM::ChildWindows() const
{
    QList<QWidget*> out;
    for (int i = 1; i < tabWindows_.size(); ++i)
        if (tabWindows_[i])
            out << tabWindows_[i].data();
    return out;
}
