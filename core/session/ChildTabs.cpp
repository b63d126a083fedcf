// The tab strip of the main window and the child windows it selects.
#include "session/DMForm.h"

#include <QStackedWidget>
#include <QTabBar>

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
            QSignalBlocker block(MainPageControl);
            MainPageControl->setCurrentIndex(i);
            if (ChildArea)
                ChildArea->setCurrentWidget(window);
            window->show();
            return;
        }
    }
}

void TFormDM::CloseChildTab(QWidget* window)
{
    if (!MainPageControl)
        return;
    const int active = MainPageControl->currentIndex();
    for (int i = int(tabWindows_.size()) - 1; i > 0; --i) {
        if (tabWindows_[i] != window)
            continue;
        tabWindows_.removeAt(i);
        {
            QSignalBlocker block(MainPageControl);
            MainPageControl->removeTab(i);
            MainPageControl->setCurrentIndex(std::max(0, active - 1));
        }
        break;
    }
    if (ChildArea)
        ChildArea->removeWidget(window);
    ShowTabWindow(MainPageControl->currentIndex());
}

QWidget* TFormDM::ChildOfTab(int index) const
{
    return index > 0 && index < tabWindows_.size() ? tabWindows_[index].data() : nullptr;
}

void TFormDM::ShowTabWindow(int index)
{
    if (!ChildArea)
        return;
    if (index <= 0) {
        ChildArea->setCurrentIndex(0);  // the navigator's page
        return;
    }
    if (QWidget* w = ChildOfTab(index)) {
        ChildArea->setCurrentWidget(w);
        w->show();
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
